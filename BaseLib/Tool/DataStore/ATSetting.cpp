/*
 * Describes the settings table: its column names, its schema and the defaults a new row starts
 * with. The defaults follow the schema's DEFAULT values (push switch 1, Wi-Fi download and play 1,
 * both times 0) and add app_version "5".
 */
#include "BaseLib/Tool/DataStore/ATSetting.h"

const char *ATSetting::tableName()
{
    return "ATSetting";
}

QStringList ATSetting::columnNames()
{
    // The order here is the Column enum's order in the header and the constructor's defaults
    // order, one entry per column.
    return {QStringLiteral("token"),          QStringLiteral("pushtoken"),    QStringLiteral("pushswitch"),
            QStringLiteral("app_version"),    QStringLiteral("backgroundtime"), QStringLiteral("current_time"),
            QStringLiteral("wifidownload"),   QStringLiteral("videowifiplay"), QStringLiteral("pastboard")};
}

QString ATSetting::createStatement()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"ATSetting\" ("
                          "\"token\" TEXT, \"pushtoken\" BLOB, \"pushswitch\" INTEGER NOT NULL DEFAULT 1, "
                          "\"app_version\" TEXT, \"backgroundtime\" INTEGER NOT NULL DEFAULT 0, "
                          "\"current_time\" INTEGER NOT NULL DEFAULT 0, \"wifidownload\" INTEGER NOT NULL DEFAULT 1, "
                          "\"videowifiplay\" INTEGER NOT NULL DEFAULT 1, \"pastboard\" TEXT)");
}

// A new row carries the defaults.
ATSetting::ATSetting()
    : BXCDataRow(QString::fromLatin1(tableName()), columnNames(),
                 {{}, {}, qint64(1), QStringLiteral("5"), qint64(0), qint64(0), qint64(1), qint64(1), {}})
{
}
