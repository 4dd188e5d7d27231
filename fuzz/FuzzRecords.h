#pragma once
#include "BaseLib/BXModel/BXModel.h"

#include <vector>

// Every record class the library defines (the list is made from the sources when CMake runs).
namespace FuzzRecords {
const std::vector<const BXMeta *> &allMetas();
// Reads every field through every reader, nested records and lists included, and the
// dictionary and archive forms.
void readEverything(const BXModel &m, int depth);
}
