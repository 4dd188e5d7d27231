#pragma once
#include <QColor>
#include <QString>

// Six hexadecimal digits to a colour. UIcolortool accepts one leading "#" and
// gives white for anything else; BXColorUtil drops every "#" and one leading
// "0X" and gives black.
class UIcolortool
{
public:
    static QColor colorWithHexString(const QString &text);
};

class BXColorUtil
{
public:
    static QColor colorWithHexString(const QString &text);
};
