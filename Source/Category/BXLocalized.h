#pragma once
#include <QString>

// The application's localized texts by key (the default table); a key without
// an entry gives the empty text.
QString BXLocalizedString(const char *key);
