#pragma once
#include "Platform/UI/UIControls.h"
#include <QPointer>
#include <functional>

#include <QMenu>

// A label whose text the user copies from a menu that a long press opens.
class XLabel : public UILabel
{
    Q_OBJECT
public:
    explicit XLabel(QWidget *parent = nullptr);

    void setOnCopyStringCallBack(std::function<void(const QString &)> cb) { m_onCopy = std::move(cb); }

    // The long press: takes focus and shows the menu with the single item "复制".
    void handleTap();
    // Puts the whole text on the clipboard and tells the owner.
    void copy();

    // The menu of the last long press (tests).
    QMenu *copyMenu() const { return m_menu; }
    static constexpr double kPressDuration = 0.5;

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void attachTapHandler();
    std::function<void(const QString &)> m_onCopy;
    QPointer<QMenu> m_menu;
    quint64 m_pressTicket = 0;
};
