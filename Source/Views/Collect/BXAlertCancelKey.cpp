/*
 * Passes the cancel index to the panel's escape handling; null panels are ignored.
 */
#include "Source/Views/Collect/BXAlertCancelKey.h"

#include "Platform/UI/UIAlertView.h"

void BXAlertCancelKey::install(UIButtonPanel *panel, int cancelIndex)
{
    if (panel)
        panel->setEscapeButtonIndex(cancelIndex);
}
