#pragma once
// The screen base class with the complete types its inline accessors need.
#if __has_include("Source/Views/BXBaseView.h")
#include "Source/Views/BXBaseView.h"
#endif
#if __has_include("Source/Views/Navigation/BXCustomNaviBarView.h")
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#endif
#include "Source/Views/PublicController/BXCustomViewController.h"
