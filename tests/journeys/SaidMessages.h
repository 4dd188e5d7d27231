#pragma once
// Every brief message shown while one lives, by its text, as the user saw it.
#include "Platform/UI/UIProgressHUD.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QStringList>

class SaidMessages : public QObject
{
public:
    SaidMessages() { qApp->installEventFilter(this); }
    QStringList said;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Its text is set just after it comes up; it is freed (later) once hidden.
        auto *hud = qobject_cast<UIProgressHUD *>(o);
        Q_UNUSED(e);
        if (hud && hud->mode() == UIProgressHUD::Mode::Text && !(hud->labelText() + hud->detailsLabelText()).isEmpty()
            && !m_seen.contains(hud)) {
            m_seen << hud;
            const void *gone = hud;
            connect(hud, &QObject::destroyed, this, [this, gone] { m_seen.removeOne(gone); });
            said << hud->detailsLabelText() + hud->labelText();
        }
        return false;
    }

private:
    QList<const void *> m_seen;
};
