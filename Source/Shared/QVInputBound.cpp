#include "Source/Shared/QVInputBound.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/UITextInput.h"

namespace {
// The first `units` UTF-16 units, one fewer when the cut would split a surrogate pair.
int cutAt(const QString &text, int units)
{
    return units > 0 && units < text.size() && text.at(units - 1).isHighSurrogate() ? units - 1 : units;
}
}

namespace QVInputBound {

void bound(UITextField *field, int units)
{
    if (!field)
        return;
    field->setMaxLength(units);
    QObject::connect(field, &QLineEdit::textChanged, field, [field, units](const QString &text) {
        // What the field kept at its limit ends in half a pair: that half goes.
        if (text.size() >= units && !field->hasMarkedText() && cutAt(text, units) < text.size())
            field->setText(text.left(cutAt(text, units)));
    });
}

void bound(UITextView *view, int units)
{
    if (!view)
        return;
    QObject::connect(view, &QPlainTextEdit::textChanged, view, [view, units] {
        const QString text = view->text();
        if (text.size() <= units || view->hasMarkedText())
            return;
        view->truncate(cutAt(text, units));
        // The watchers of the view heard the change before it was cut: they hear what it holds now.
        NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(UITextViewTextDidChangeNotification),
                                                             QVariant::fromValue<QObject *>(view));
    });
}

}
