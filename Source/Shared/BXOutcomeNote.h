#pragma once
#include <QList>
#include <functional>

class QString;
class QWidget;

// A write of a form whose outcome is unknown (its answer never came, or an identical earlier one's
// did not): the request road's sentence (the outcome is unknown, and where it will show) in a band of
// its own across `view` at `top` (under the screen's bar), named "outcomeNote", taking no input.
// The form makes room for it: each of `form` (the views that hold the form's fields, choices and
// buttons, children of `view` below `top`) moves down by the band's height, and a scroll view among
// them gets shorter by as much, so its bottom stays where it was and everything in it can still be
// scrolled to; the note lies over nothing. Shown again it says the new text and makes room in views
// added to `form` since (a form built again); hidden, the form goes back where it was.
namespace BXOutcomeNote {
QWidget *show(QWidget *view, const QString &text, const QList<QWidget *> &form, double top = 64);
// A sheet (a panel over a screen: its title, a list of choices, its buttons) says it the same way
// under its title, at `top`: each of the sheet's own views below `top` moves down by the band's
// height and the sheet grows by as much, so its list keeps the room of every row. Its owner places
// it again from its new height. Hidden, they go back where they were and the sheet's height with them.
QWidget *showInSheet(QWidget *sheet, const QString &text, double top);
// Under the sentence shown in `view`, a choice the user may make: `why` it is offered, and a button
// reading `label` (named "outcomeChoice") that runs `chosen`; an empty `label` takes it away. The
// band grows by its row and the form follows.
void offer(QWidget *view, const QString &why, const QString &label, std::function<void()> chosen);
void hide(QWidget *view);
// The sentence shown in `view`, empty when none shows.
QString said(const QWidget *view);
}
