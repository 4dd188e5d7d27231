#pragma once
#include <QRectF>
#include <functional>

class QWidget;
class UIButton;
class UITextView;
class UIKeyboardWatcher;
class QObject;
class UIView;

// The comment input bar of the comment list and of the article: a text box and "发送",
// hidden until a comment is begun.
struct BXCommentBar
{
    UIView *bar = nullptr;
    UITextView *text = nullptr;
    UIButton *send = nullptr;

    // The box keeps `textY` above and below it; the button stands `sendY` from the bar's top.
    static BXCommentBar make(QWidget *parent, const QRectF &frame, double textY, double sendY,
                             std::function<void()> onSend);
    // A watcher of the keyboard over `text` (it lives as long as `owner`): `changed(shown)` runs
    // with the keyboard's animation time while `active()` holds.
    static UIKeyboardWatcher *followKeyboard(QObject *owner, QWidget *text, std::function<bool()> active,
                                             std::function<void(bool shown, double seconds)> changed);
};
