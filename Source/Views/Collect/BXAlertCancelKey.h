#pragma once

class UIButtonPanel;

// Escape on an alert or sheet picks the given button (its "取消"), whatever the
// button's index, so that no key press ever confirms a report or a deletion.
namespace BXAlertCancelKey {
void install(UIButtonPanel *panel, int cancelIndex);
}
