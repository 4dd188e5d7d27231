/*
 * A one-column table of search keywords; a new row starts with a null keyword.
 */
#include "BaseLib/Tool/DataStore/ATSerchHistory.h"

const char *ATSerchHistory::tableName()
{
    return "ATSerchHistory";
}

QStringList ATSerchHistory::columnNames()
{
    return {QStringLiteral("serchname")};
}

QString ATSerchHistory::createStatement()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"ATSerchHistory\" (\"serchname\" TEXT)");
}

// {{}} is the one default: a null value for serchname.
ATSerchHistory::ATSerchHistory()
    : BXCDataRow(QString::fromLatin1(tableName()), columnNames(), {{}})
{
}
