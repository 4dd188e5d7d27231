#pragma once
// cjkFirstLetter(char16_t): the generated first-letter lookup of the address book.
#include "Platform/Services/FirstLetterTable.h"
