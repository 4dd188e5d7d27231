#pragma once
#include <QObject>
#include <QVariant>

// Cuts text fields and text views to their "limit" (UTF-16 units) after each
// change the user makes, but never while an input method is composing.
// One instance lives for the whole process, made when the application starts.
class LimitInput : public QObject
{
    Q_OBJECT
public:
    static LimitInput *sharedInstance();
    bool enableLimitCount() const { return m_enable; }
    void setEnableLimitCount(bool on) { m_enable = on; }

    // Key-value access on text fields and text views: "limit" is stored with the
    // input; any other key is accepted and ignored (reads as empty).
    static void setValueForKey(QObject *input, const QString &key, const QVariant &value);
    static QVariant valueForKey(const QObject *input, const QString &key);

private:
    LimitInput();
    void textFieldViewDidChange(QObject *input);
    void textViewDidChange(QObject *input);
    void apply(QObject *input);
    bool m_enable = true;
};
