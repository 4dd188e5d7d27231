#pragma once
#include <QString>

class UITableViewCell;
class UIView;

// Set-up the search and subscription rows share.
namespace BXRowParts {
// The white view holding a row's content ("mainview_").
UIView *addRowMain(UIView *content);
// The faint rule under a row.
UIView *addRowLine(UIView *content, const QString &name = QStringLiteral("line_label_"));
// The row and its content view as wide as the screen, at `height`.
void fitRow(UITableViewCell *cell, double height);
}
