#pragma once
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIView.h"

#include <QPicture>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

class UIButton;

// One intro page: its picture is held only while the page is on screen. A vector
// picture is kept as its drawing (a few kilobytes) and drawn onto the window at each
// paint (a full-window copy would only repeat the window's own pixels); other pictures
// are made at the pixels shown.
class BXIntroPage : public UIView
{
    Q_OBJECT
public:
    BXIntroPage(const QString &name, QWidget *parent = nullptr);
    void setShown(bool shown);
    bool holdsPicture() const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void makePixmap();
    QString m_name;
    QString m_vectorPath;
    QPicture m_drawing;
    QSizeF m_drawingSize;
    QPixmap m_pixmap;
    bool m_shown = false;
};

// The intro pages shown once per intro version: full-window images, one page at
// a time; a drag, a click or the arrow keys turn pages. The last page carries a clear
// button over its whole area; dragging past the last page also ends the intro.
class BXIntroView : public UIView
{
    Q_OBJECT
public:
    BXIntroView(const QStringList &imageNames, QWidget *parent = nullptr);

    int pageCount() const { return int(m_pages.size()); }
    int currentPage() const { return m_current; }
    void setCurrentPage(int index);
    // Moves one page on; past the last page the intro is finished.
    void nextPage();
    UIButton *lastPageButton() const { return m_lastButton; }
    // Pages holding a picture now: the one on screen, none once closed.
    int pagesHoldingPictures() const;
    // Fades out, lets go of its pictures and removes itself.
    void fadeOut(double seconds);

Q_SIGNALS:
    void lastPageTapped();
    void swipedPastEnd();
    // Off the screen for good (the end of fadeOut).
    void closed();

protected:
    void layoutSubviews() override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void showPictures();
    QList<BXIntroPage *> m_pages;
    QPointer<UIButton> m_lastButton;
    int m_current = 0;
    double m_pressX = 0;
    bool m_finished = false;
    bool m_closed = false;
};
