/*
 * Installs Qt's Simplified Chinese catalogues once, after the application object exists, and
 * returns the same count on every later call.
 */
#include "Platform/UI/UITranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int UITranslations::installQtTranslations()
{
    static bool done = false;
    static int installed = 0;
    // A call made before the application exists does not set done, so a later call still tries.
    if (done || !QCoreApplication::instance())
        return installed;
    done = true;
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char *catalogue : {"qtbase", "qtwebengine"}) {
        auto *t = new QTranslator(QCoreApplication::instance());
        if (t->load(chinese, QString::fromLatin1(catalogue), QStringLiteral("_"), dir)
            && QCoreApplication::installTranslator(t)) {
            ++installed;
        } else {
            // The application owns each translator that loads and installs; one that fails either
            // step is deleted at once.
            delete t;
        }
    }
    return installed;
}
