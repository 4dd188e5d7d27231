/*
 * Builds the bar's right item for a magazine form: an 88-by-44 view at the bar's right edge, a
 * grey label naming the action, and a 44-point button over the view's right half that runs the
 * given action.
 */
#include "Source/Core/EditMagazine/Controller/BXFormBarItem.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Source/Category/BXUtilityFunc.h"

BXFormBarItem BXFormBarItem::make(const QString &text, const QString &labelName, const QString &buttonName,
                                  Qt::Alignment labelAlignment, std::function<void()> send)
{
    BXFormBarItem item;
    // x is the screen width less 96, so the 88-wide view ends 8 points short of the right edge; y
    // is the status bar height, so it sits inside the bar.
    auto *v = new UIView(QRectF(UI::screenWidth() - 96, BXUtilityFunc::statusBarHeight(), 88, 44));
    v->setObjectName(QStringLiteral("navBarRightView"));
    auto *label = new UILabel(QRectF(15, 8, 88, 30), v);
    label->setObjectName(labelName);
    label->setText(text);
    label->setFont(UIFont::systemFont(16));
    label->setTextAlignment(labelAlignment);
    label->setTextColor(QColor(74, 74, 74));
    UI::setUserInteractionEnabled(label, false);
    auto *button = new UIButton(v);
    button->setObjectName(buttonName);
    button->setFrame(QRectF(44, 0, 44, 44));
    button->setExclusiveTouch(true);
    button->addAction(std::move(send));
    item.view = v;
    item.label = label;
    item.button = button;
    return item;
}
