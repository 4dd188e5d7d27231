#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// The table of the 105 bracketed face codes and the splitter that cuts a text
// into plain chunks and bracketed chunks.
class AssembleeMsgTool
{
public:
    static const QStringList &getFaceArray();
    static bool isFaceStr(const QString &str);
    // "smiley_<index>.png"; a null string for a text outside the table.
    static QString getFaceImageWithStr(const QString &str);
    // No list for an empty text; otherwise the chunks in order.
    static std::optional<QStringList> getAssembleArrayWithStr(const QString &str);
    static void getFaceRange(const QString &str, QStringList &array);
};
