/*
 * A BXCDataRow with a single text column, read and written through its Column index 0.
 */
#pragma once
#include "BaseLib/Tool/DataStore/BXCDataRow.h"

// One search keyword.
class ATSerchHistory : public BXCDataRow
{
public:
    ATSerchHistory();

    QString serchname() const { return text(SerchName); }
    void setSerchname(const QString &v) { setText(SerchName, v); }

    static const char *tableName();
    static QStringList columnNames();
    static QString createStatement();

private:
    enum Column { SerchName };
};
