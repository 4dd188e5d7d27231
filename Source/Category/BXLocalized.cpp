/*
 * Maps a key to its text through a one-entry table built on the first call.
 */
#include "Source/Category/BXLocalized.h"

#include <QHash>

QString BXLocalizedString(const char *key)
{
    static const QHash<QString, QString> table{
        {QStringLiteral("no_login_title"), QStringLiteral("您还没有登录，请先登录")},
    };
    return table.value(QString::fromUtf8(key));
}
