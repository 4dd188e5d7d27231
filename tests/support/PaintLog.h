#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>

// What one window paints from now on, and when (ms since start()): every paint with the
// painted widget's name, and the first time a web engine view in it is shown (a kept engine
// shows once its page is in). Application-wide, so it sees a paint whatever holds the window.
class PaintLog : public QObject
{
public:
    explicit PaintLog(QWidget *window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
        start();
    }
    ~PaintLog() override { qApp->removeEventFilter(this); }
    void start()
    {
        paints.clear();
        engineShown = -1;
        clock.start();
    }
    // The first paint before `ms`, described; empty when there is none.
    QString paintedBefore(qint64 ms) const
    {
        for (const auto &p : paints)
            if (p.first < ms)
                return QStringLiteral("%1 painted at %2 ms").arg(p.second).arg(p.first);
        return {};
    }
    qint64 firstPaintOf(const QString &name) const
    {
        for (const auto &p : paints)
            if (p.second == name)
                return p.first;
        return -1;
    }
    bool paintedSince(qint64 ms) const { return !paints.isEmpty() && paints.last().first >= ms; }

    QElapsedTimer clock;
    QList<QPair<qint64, QString>> paints;
    qint64 engineShown = -1;
    // When set, only paints made while it holds are noted (a test's screen on top, say).
    std::function<bool()> counting;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Only these reach a whole widget; others may go to one being destroyed.
        if (e->type() != QEvent::Paint && e->type() != QEvent::Show)
            return false;
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->window() != m_window)
            return false;
        if (e->type() == QEvent::Paint && (!counting || counting()))
            paints.append({clock.elapsed(), w->objectName()});
        else if (engineShown < 0 && w->inherits("QWebEngineView"))
            engineShown = clock.elapsed();
        return false;
    }

private:
    QWidget *m_window;
};
