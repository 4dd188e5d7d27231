#pragma once
#include "Source/Shared/BXOutcomeNote.h"

class UIViewController;

// A screen leaving by itself later than the user's tap (after a message's time): it goes as back
// does while it is on top; under another screen (a link opened meanwhile) it is taken out of the
// stack beneath it, and the screen on top stays. Gone from every stack, nothing happens.
void BXcloseSelf(UIViewController *self, bool animated = true);
// Whether the screen is the top of its stack (or stands alone) with nothing presented over it.
bool BXisOnTop(const UIViewController *self);
