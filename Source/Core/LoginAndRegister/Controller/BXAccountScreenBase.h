#pragma once
// The screen base class together with the complete types that its inline
// accessors (the bar and the load-failed overlay) need.
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Views/PublicController/BXCustomViewController.h"
