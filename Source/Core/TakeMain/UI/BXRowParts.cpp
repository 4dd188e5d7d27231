/*
 * Creates the white main view and the faint bottom rule that search and subscription rows share,
 * and stretches a row and its content view to the screen's width at a given height.
 */
#include "Source/Core/TakeMain/UI/BXRowParts.h"

#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIView.h"

#include <QColor>

namespace BXRowParts {

UIView *addRowMain(UIView *content)
{
    auto *main = new UIView(content);
    main->setObjectName(QStringLiteral("mainview_"));
    main->setBackgroundColor(Qt::white);
    return main;
}

UIView *addRowLine(UIView *content, const QString &name)
{
    auto *line = new UIView(content);
    line->setObjectName(name);
    QColor lc(177, 177, 177);
    // Grey 177 at 40% opacity keeps the rule faint against the white row.
    lc.setAlphaF(0.4);
    line->setBackgroundColor(lc);
    return line;
}

void fitRow(UITableViewCell *cell, double height)
{
    const double W = UI::screenWidth();
    UI::setFrame(cell, QRectF(UI::frame(cell).topLeft(), QSizeF(W, height)));
    UI::setFrame(cell->contentView(), QRectF(0, 0, W, height));
}
}
