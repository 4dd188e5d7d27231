/*
 * Enforces a length limit on inputs: the "limit" value stored on a text field or text view is
 * checked on each text-change notification, and longer text is cut down to it. The shared instance
 * is made at application start, so its observers are in place before any typing.
 */
#include "Source/Category/LimitInput.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/UITextInput.h"

#include <QCoreApplication>

namespace {
const QString kLimit = QStringLiteral("limit");
void makeAtStart() { LimitInput::sharedInstance(); }
}
Q_COREAPP_STARTUP_FUNCTION(makeAtStart)

LimitInput *LimitInput::sharedInstance()
{
    static LimitInput *instance = new LimitInput();
    return instance;
}

LimitInput::LimitInput()
{
    NotificationCenter &nc = NotificationCenter::defaultCenter();
    nc.addObserver(this, QString::fromLatin1(UITextFieldTextDidChangeNotification),
                   [this](const QVariant &o, const QVariantMap &) { textFieldViewDidChange(o.value<QObject *>()); });
    nc.addObserver(this, QString::fromLatin1(UITextViewTextDidChangeNotification),
                   [this](const QVariant &o, const QVariantMap &) { textViewDidChange(o.value<QObject *>()); });
}

void LimitInput::setValueForKey(QObject *input, const QString &key, const QVariant &value)
{
    // Only the limit key on a text field or text view is stored, and other keys or objects are
    // ignored.
    if (key == kLimit && (qobject_cast<UITextField *>(input) || qobject_cast<UITextView *>(input)))
        UIKeyValue::setValue(input, kLimit, value);
}

QVariant LimitInput::valueForKey(const QObject *input, const QString &key)
{
    // Any other key reads as an invalid QVariant.
    if (key != kLimit)
        return {};
    return UIKeyValue::value(input, kLimit);
}

void LimitInput::textFieldViewDidChange(QObject *input) { apply(input); }
void LimitInput::textViewDidChange(QObject *input) { apply(input); }

void LimitInput::apply(QObject *input)
{
    // When switched off, given a null sender, or given an input with no limit set, the method
    // leaves the text as it is.
    if (!m_enable || !input)
        return;
    const QVariant limit = valueForKey(input, kLimit);
    if (!limit.isValid() || limit.isNull())
        return;
    bool ok = false;
    qint64 n = limit.toLongLong(&ok);
    if (!ok)
        n = limit.toString().trimmed().toLongLong(); // a text limit reads its leading integer
    auto *field = qobject_cast<UITextField *>(input);
    auto *view = qobject_cast<UITextView *>(input);
    const QString text = field ? field->text() : view ? view->text() : QString();
    // Compared as unsigned numbers: a negative limit never cuts.
    if (quint64(text.size()) <= quint64(n))
        return;
    // While the input has marked text nothing is cut, and the next change after that applies the
    // limit.
    if ((field && field->hasMarkedText()) || (view && view->hasMarkedText()))
        return;
    // Never inside a surrogate pair: the pair goes whole.
    if (field)
        field->setText(UIText::cut(text, n));
    else if (view)
        view->truncate(int(UIText::cutLength(text, n)));
}
