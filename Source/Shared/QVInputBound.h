#pragma once

class UITextField;
class UITextView;

// The longest text a form's field takes, so that every write it sends can be kept with its fields
// before it goes (the account store keeps a write of at most OutboxStore::kMaxRowBytes): a title or
// any other one-line field, and a longer text (a recommendation, a description, a comment). Longer
// input is cut as it comes (typed or pasted; never while an input method composes, never inside a
// surrogate pair), and a text set from code is cut the same way.
namespace QVInputBound {
constexpr int kTitle = 500;
constexpr int kText = 5000;
void bound(UITextField *field, int units = kTitle);
void bound(UITextView *view, int units = kText);
}
