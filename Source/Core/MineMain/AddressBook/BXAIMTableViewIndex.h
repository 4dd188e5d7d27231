#pragma once
#include "Platform/UI/UIView.h"

#include <QPointer>
#include <QStringList>

class BXAIMTableViewIndex;

class AIMTableViewIndexDelegate
{
public:
    virtual ~AIMTableViewIndexDelegate() = default;
    virtual void tableViewIndexBar(BXAIMTableViewIndex *bar, int index) = 0;
};

// A column of letters along a sectioned list; a press or a drag reports the
// letter under the pointer to the delegate, on every press and every move.
class BXAIMTableViewIndex : public UIView
{
    Q_OBJECT
public:
    explicit BXAIMTableViewIndex(QWidget *parent = nullptr);

    QStringList indexes() const { return m_indexes; }
    QStringList letters() const { return m_indexes; }
    void setIndexes(const QStringList &indexes);
    void setDelegate(AIMTableViewIndexDelegate *d) { m_delegate = d; }
    AIMTableViewIndexDelegate *delegate() const { return m_delegate; }

    double letterHeight() const { return m_letterHeight; }
    double lettery() const { return m_lettery; }
    // The position in indexes of the letter at y (in the bar), -1 without letters.
    int indexAtY(double y) const;

protected:
    void layoutSubviews() override;
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    void sendEventToDelegate(double y);
    QStringList m_indexes;
    AIMTableViewIndexDelegate *m_delegate = nullptr;
    double m_letterHeight = 25;
    double m_lettery = 0;
    bool isLayedOut = false;
};
