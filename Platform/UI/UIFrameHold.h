#pragma once
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Holds a window's repaints for a moment: whatever changes meanwhile is painted in one frame
// when the hold ends (release(), destruction, or `maxMs` at most). Input and timers go on as
// usual; only painting waits. For a screen whose content is due within a moment, so that
// the window does not paint a stand-in first and, meanwhile, keep the UI thread from the
// work that brings the content.
class UIFrameHold : public QObject
{
public:
    UIFrameHold(QWidget *window, int maxMs);
    ~UIFrameHold() override;
    void release();
    bool isHolding() const { return m_window && m_holding; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    QTimer m_timer;
    bool m_holding = false;
    bool m_held = false; // a repaint was asked for and waits
};
