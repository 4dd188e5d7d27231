#pragma once
// BXColorUtil lives with UIcolortool: the two differ only in what they accept.
#include "Source/Category/UIcolortool.h"
