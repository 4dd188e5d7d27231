#pragma once

#include "Platform/UI/UIProgressHUD.h"

#include <QObject>
#include <QStringList>

// Notes the text of every brief message that was up, however briefly: a busy machine may
// look only after it is gone. Any event the message gets (its hiding included) counts.
class HudRecorder : public QObject
{
public:
    QStringList seen;

protected:
    bool eventFilter(QObject *o, QEvent *) override
    {
        if (auto *h = qobject_cast<UIProgressHUD *>(o))
            if (!h->labelText().isEmpty() && !seen.contains(h->labelText()))
                seen << h->labelText();
        return false;
    }
};
