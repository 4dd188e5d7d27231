/*
 * Describes the account table in three forms that must agree column by column: the names used to
 * select, the CREATE statement, and the default values a new row starts with. The constructor
 * hands the table name, the names and one default per column to BXCDataRow.
 */
#include "BaseLib/Tool/DataStore/ATAccount.h"

const char *ATAccount::tableName()
{
    return "ATAccount";
}

QStringList ATAccount::columnNames()
{
    // The order here is the Column enum's order in the header and the order of the constructor's
    // defaults. A new column must go in at the same index in all three.
    return {QStringLiteral("active"),      QStringLiteral("base_id"),          QStringLiteral("username"),
            QStringLiteral("mobile"),      QStringLiteral("nickname"),         QStringLiteral("sex"),
            QStringLiteral("head_url"),    QStringLiteral("file_id"),          QStringLiteral("title"),
            QStringLiteral("title_text"),  QStringLiteral("status"),           QStringLiteral("status_text"),
            QStringLiteral("base_description"), QStringLiteral("create_time"), QStringLiteral("change_time"),
            QStringLiteral("token"),       QStringLiteral("login_type")};
}

QString ATAccount::createStatement()
{
    // The four NOT NULL DEFAULT 0 columns (active, base_id, status, login_type) get qint64(0) as
    // constructor defaults. The other columns are nullable, which is how texts read as nil and
    // sex, file_id and title read as unset.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"ATAccount\" ("
                          "\"active\" INTEGER NOT NULL DEFAULT 0, \"base_id\" INTEGER NOT NULL DEFAULT 0, "
                          "\"username\" TEXT, \"mobile\" TEXT, \"nickname\" TEXT, \"sex\" INTEGER, "
                          "\"head_url\" TEXT, \"file_id\" INTEGER, \"title\" INTEGER, \"title_text\" TEXT, "
                          "\"status\" INTEGER NOT NULL DEFAULT 0, \"status_text\" TEXT, \"base_description\" TEXT, "
                          "\"create_time\" TEXT, \"change_time\" TEXT, \"token\" TEXT, "
                          "\"login_type\" INTEGER NOT NULL DEFAULT 0)");
}

// A new row is the signed-out account.
ATAccount::ATAccount()
    : BXCDataRow(QString::fromLatin1(tableName()), columnNames(),
                 {qint64(0), qint64(0), {}, {}, {}, {}, {}, {}, {}, {}, qint64(0), {}, {}, {}, {}, {}, qint64(0)})
{
}
