#pragma once

class UILabel;

// A label lays its text out (fits the font, elides, shapes) once, and keeps the result while its
// text, font, size and options stay the same.
namespace UILabelLayout {
// How many times the label's text was laid out since it was made.
int layoutCount(const UILabel *label);
}
