#include "Source/Shared/BXOutcomeNote.h"

#include "Platform/UI/UIProgressHUD.h"

#include <QWidget>

namespace BXOutcomeNote {

UIProgressHUD *show(QWidget *view, const QString &text)
{
    auto *hud = view ? view->findChild<UIProgressHUD *>(QStringLiteral("unknownOutcomeHUD"), Qt::FindDirectChildrenOnly) : nullptr;
    if (!hud) {
        hud = UIProgressHUD::showHUDAddedTo(view, true);
        hud->setObjectName(QStringLiteral("unknownOutcomeHUD"));
        hud->setMode(UIProgressHUD::Mode::Text);
    }
    hud->setLabelText(text);
    return hud;
}

void hide(QWidget *view)
{
    if (auto *hud = view ? view->findChild<UIProgressHUD *>(QStringLiteral("unknownOutcomeHUD"), Qt::FindDirectChildrenOnly) : nullptr) {
        hud->setObjectName(QString());
        hud->hide(false);
    }
}

}
