#pragma once
#include "Platform/UI/UIView.h"

#include <QPointer>
#include <functional>

class UILabel;

// A brief message or a spinner over a view. Text mode shows only the texts,
// spinner mode an indeterminate spinner above them. The HUD covers its parent's
// bounds and draws a dark box in the middle; a spinner takes touches, a text
// message lets them through. A brief message replaces the one its window shows.
// A spinner is a screen's wait: clicks on the screen's back item go through it, and
// the requests started as it comes up are cancelled when the screen goes.
// Hidden HUDs free themselves. Delays go through the Scheduler and die with the HUD.
class UIProgressHUD : public UIView
{
    Q_OBJECT
public:
    enum class Mode { Indeterminate, Text };

    explicit UIProgressHUD(QWidget *view);
    // Creates a HUD on the view and shows it.
    static UIProgressHUD *showHUDAddedTo(QWidget *view, bool animated);
    // The topmost HUD directly on the view that is not on its way out.
    static UIProgressHUD *HUDForView(QWidget *view);
    // Hides the topmost HUD of the view; false when there is none.
    static bool hideHUDForView(QWidget *view, bool animated);
    // Every HUD on screen (not hidden yet), oldest first.
    static QList<UIProgressHUD *> visibleHUDs();

    Mode mode() const { return m_mode; }
    void setMode(Mode m);
    QString labelText() const { return m_label; }
    void setLabelText(const QString &t);
    QString detailsLabelText() const { return m_details; }
    void setDetailsLabelText(const QString &t);
    bool isSquare() const { return m_square; }
    void setSquare(bool on);
    QColor color() const { return m_boxColor; }
    void setColor(const QColor &c);
    QSizeF minSize() const { return m_minSize; }
    void setMinSize(const QSizeF &s);
    // The box's frame inside the HUD.
    QRectF boxFrame() const { return m_box; }

    void show(bool animated);
    void hide(bool animated);
    void hide(bool animated, double afterSeconds);
    bool isHiding() const { return m_hiding; }
    // Runs once the HUD has been hidden.
    void setCompletionBlock(std::function<void()> fn) { m_completion = std::move(fn); }
    // Moves the HUD into another view (keeping its state).
    void moveToView(QWidget *view);

protected:
    void paintEvent(QPaintEvent *e) override;
    void layoutSubviews() override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void relayout();
    // The spinner's middle and the square its spokes turn in (a turn repaints only that).
    QPointF spinnerCenter() const;
    QRect spinnerRect() const;
    void done();
    void replaceOtherMessages();
    void adoptRequests();
    QWidget *backItemAt(const QPointF &globalPos) const;
    void passOn(QMouseEvent *e);
    Mode m_mode = Mode::Indeterminate;
    QString m_label;
    QString m_details;
    bool m_square = false;
    QColor m_boxColor = QColor(0, 0, 0, 204);
    QSizeF m_minSize;
    QRectF m_box;
    QRectF m_labelRect;
    QRectF m_detailsRect;
    bool m_hiding = false;
    bool m_finished = false;
    quint64 m_hideTicket = 0;
    int m_spin = 0;
    class QTimer *m_spinTimer = nullptr;
    std::function<void()> m_completion;
    QPointer<QWidget> m_passing; // the back item a press went through to
};
