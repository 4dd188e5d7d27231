#pragma once
#include "BaseLib/BXModel/BXModel.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>
#include <memory>

class QWidget;

// The open swipe menu of one list screen. The screen that binds the rows owns
// one host and hands it to its rows; a row never reaches another screen's host.
// The open row is known by its record (cells are reused), so a reused cell that
// shows another record is never steered by a close meant for the open one.
// While no menu is open, scrolling does nothing at all.
class BXSwipeMenuHost : public QObject
{
    Q_OBJECT
public:
    explicit BXSwipeMenuHost(QObject *owner);

    bool hasOpenMenu() const { return !m_open.expired(); }
    bool isOpen(const BXModel *record) const;
    BXModelPtr openRecord() const { return m_open.lock(); }

    // A row asks to open its menu. With another menu open that one is closed
    // instead (and false returned); otherwise the row is recorded as open. A row
    // of a table that holds its picture (UITableView::holdPicture) stays shut,
    // and an open menu closes when its table begins to hold.
    bool requestOpen(const BXModelPtr &record, QWidget *content, QWidget *menu);
    // Slides the open row shut over 0.2 s; 0.3 s after the start the host
    // forgets it and reports the closed record. Nothing happens when none is open.
    void closeOpenMenu(bool animated = true);
    // The list moved: closes the open menu; nothing when none is open.
    void listDidScroll();
    // A cell shows `record` with these views: the open record takes them over,
    // any other record drops them if they were the open row's.
    void rowWillShow(const BXModelPtr &record, QWidget *content, QWidget *menu);

    // Heard after a close has ended and the record is no longer open (the screen
    // clears its marks and reloads).
    void setOnMenuClosed(std::function<void(const BXModelPtr &)> cb) { m_onClosed = std::move(cb); }
    // How many closing slides were started (tests: nothing animates while closed).
    int closingsStarted() const { return m_closings; }

    // Slides a row: content to x = open ? -width : 0, menu to x = open ? 0 : width.
    static void slide(QObject *owner, QWidget *content, QWidget *menu, bool open, bool animated);

private:
    // Escape closes the open menu while this menu view shows it.
    void closeOnEscape(QWidget *menu);

    std::weak_ptr<BXModel> m_open;
    const BXModel *m_openRaw = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_menu;
    bool m_closing = false;
    int m_closings = 0;
    QMetaObject::Connection m_closeOnHold;
    std::function<void(const BXModelPtr &)> m_onClosed;
};

// Recognises horizontal swipes on a row: a mouse (or touchpad button) drag or a
// touch (delivered as a mouse drag) of at least 30 points that is more
// horizontal than vertical, a sideways touchpad scroll (or shift+wheel) of as
// much, and a right click (a leftward swipe). A child pressed at the start of a
// swipe lets go without a click.
class BXSwipeRecognizer : public QObject
{
    Q_OBJECT
public:
    static constexpr double kMinimumDistance = 30;
    enum Direction { Left = 2, Right = 1 };

    // Watches `view` and all its descendants (also ones added later).
    BXSwipeRecognizer(QWidget *view, std::function<void(Direction)> handler);
    QWidget *view() const { return m_view; }
    // What a swipe does, for code and tests without a mouse.
    void simulateSwipe(Direction d);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void watch(QWidget *w);
    void fire(Direction d);
    QPointer<QWidget> m_view;
    std::function<void(Direction)> m_handler;
    QPointer<QWidget> m_pressed;
    QPointF m_start;
    bool m_down = false;
    bool m_fired = false;
    bool m_synthetic = false;
    double m_wheelDx = 0;
    qint64 m_wheelAt = 0;
    bool m_wheelFired = false;
};
