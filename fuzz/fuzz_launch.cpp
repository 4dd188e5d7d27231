// The launch document (both stages) and the launch cache file.
#include "BaseLib/BXModel/BXBaseRecords.h"
#include "BaseLib/Tool/LaunchCache/BXLunchDatabase.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/UserDefaults.h"
#include "fuzz/FuzzRecords.h"
#include "fuzz/FuzzSupport.h"

#include <QFile>
#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::setUp();
    const QByteArray bytes = FuzzSupport::bytes(data, size);

    // As a launch document.
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // Only an object is tried as a launch document; arrays and invalid JSON become a null value.
    const QJsonValue value = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue();
    if (const BXLunchPtr lunch = BXLunch::fromJson(value)) {
        FuzzRecords::readEverything(*lunch, 0);
        if (const BXActionPtr launch = lunch->launch())
            (void)launch->href();
        for (const BXActionPtr &a : lunch->actions())
            if (a)
                (void)a->rel();
    }

    // As the cache file, flagged valid.
    const QString path = BXLunchDatabase::databasePath();
    // Both the cache file and its .corrupt file are removed, so nothing from the previous input is
    // left.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".corrupt"));
    {
        QFile f(path);
        // If the file cannot be opened, the input ends here, after the document half has run.
        if (!f.open(QIODevice::WriteOnly))
            return 0;
        // The bytes are written raw in their own scope, so the file is closed before the database
        // reads it.
        f.write(bytes);
    }
    // The cache is flagged valid for every input before lunchFromDatabase and the load are tried.
    UserDefaults::standard().setBool(true, BXLunchDatabase::kLunchFromDatabaseKey);
    if (BXLunchDatabase::lunchFromDatabase()) {
        BXLunchDatabase db;
        if (db.createDB()) {
            if (const BXLunchPtr cached = db.loadDataFromDB(nullptr))
                FuzzRecords::readEverything(*cached, 0);
        }
    }
    return 0;
}
