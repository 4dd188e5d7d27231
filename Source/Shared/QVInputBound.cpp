#include "Source/Shared/QVInputBound.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/UITextInput.h"

namespace QVInputBound {

void bound(UITextField *field, int units)
{
    // The field keeps surrogate pairs whole at its maximum length itself.
    if (field)
        field->setMaxLength(units);
}

void bound(UITextView *view, int units)
{
    if (!view)
        return;
    view->setMaxLength(units);
    QObject::connect(view, &QPlainTextEdit::textChanged, view, [view, units] {
        const QString text = view->text();
        if (text.size() <= units || view->hasMarkedText())
            return;
        view->truncate(int(UIText::cutLength(text, units)));
        // The watchers of the view heard the change before it was cut: they hear what it holds now.
        NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(UITextViewTextDidChangeNotification),
                                                             QVariant::fromValue<QObject *>(view));
    });
}

}
