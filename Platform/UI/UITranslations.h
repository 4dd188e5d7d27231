#pragma once

// Qt's own texts (file dialogs, the context menus of text fields, standard
// buttons) in the interface's language, Simplified Chinese. Loads the catalogues
// that the system's Qt translations provide; returns how many were installed
// (0 when none are there: Qt's English texts stay).
namespace UITranslations {
int installQtTranslations();
}
