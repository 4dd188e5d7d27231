#pragma once
#include <QString>

class UIView;

// Set-up the search and subscription rows share.
namespace BXRowParts {
// The white view holding a row's content ("mainview_").
UIView *addRowMain(UIView *content);
// The faint rule under a row.
UIView *addRowLine(UIView *content, const QString &name = QStringLiteral("line_label_"));
}
