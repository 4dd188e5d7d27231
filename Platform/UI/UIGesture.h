#pragma once
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>

class QWidget;

// Tap and long press on any widget (an event filter owned by the widget).
// The handler runs on the main loop; nothing fires after the widget is gone.
class UITapGestureRecognizer : public QObject
{
    Q_OBJECT
public:
    UITapGestureRecognizer(QWidget *view, std::function<void(UITapGestureRecognizer *)> handler);
    QWidget *view() const { return m_view; }
    QPointF location() const { return m_location; }
    void setEnabled(bool on) { m_enabled = on; }
    // What a tap does, for code that taps without a mouse.
    void simulateTap(const QPointF &at = QPointF());

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QPointer<QWidget> m_view;
    std::function<void(UITapGestureRecognizer *)> m_handler;
    QPointF m_press;
    QPointF m_location;
    bool m_down = false;
    bool m_enabled = true;
};

class UILongPressGestureRecognizer : public QObject
{
    Q_OBJECT
public:
    // Fires once when the press has lasted minimumPressDuration (seconds of app time).
    UILongPressGestureRecognizer(QWidget *view, std::function<void(UILongPressGestureRecognizer *)> handler,
                                 double minimumPressDuration = 0.5);
    QWidget *view() const { return m_view; }
    QPointF location() const { return m_location; }
    void simulateLongPress(const QPointF &at = QPointF());

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QPointer<QWidget> m_view;
    std::function<void(UILongPressGestureRecognizer *)> m_handler;
    double m_duration;
    quint64 m_ticket = 0;
    QPointF m_location;
};
