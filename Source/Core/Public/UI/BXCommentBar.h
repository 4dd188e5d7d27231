#pragma once
#include "BaseLib/Service/requestTools/BXApiTypes.h"
#include <QObject>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

class QWidget;
class UIButton;
class UILabel;
class UITextView;
class UIKeyboardWatcher;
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
    // A line over the text box ("commentNote_"), shown while `note` is not empty: the bar grows
    // upwards to hold it, the box keeping its height.
    static void setNote(UIView *bar, const QString &note);
    // The bar, as tall as it is (with or without its note), with its bottom edge at `y`.
    static void placeAbove(UIView *bar, double y);
};

// A comment sent from a bar whose answer never came: the service may hold it. Its text stays in the
// box with the note over it, and the same comment is not sent again (the request road holds it
// back and the note is said again) until a read of the article's comments says: shown there, the
// box is emptied as after an answered comment; not there, the note goes and the text is there to
// send.
class BXKeptComment : public QObject
{
public:
    BXKeptComment(QObject *owner, UIView *bar, UITextView *text);
    // The comment `words` on article `article` got no answer; `note` is what the user is told.
    void lost(qint64 article, const QString &words, const QString &note);
    // The comment `words` failed (refused, or never reached the service): the box keeps it for the
    // user to send again, and the bar opens with it.
    void failed(const QString &words);
    // A comment on `article` whose outcome nobody knows yet, sent from another screen or by an
    // earlier run that ended before its answer: the box takes its text (when the user has written
    // nothing) with the note, as if it had been lost here. False when there is none.
    bool takeUnknown(qint64 article);
    // The comment went through, or the box was emptied: nothing is kept.
    void forget();
    // Whether the box holds text the user wrote that has not reached the list (the bar opens with it).
    bool keeps() const { return m_keeps; }
    // Whether the service has yet to say what became of it.
    bool waiting() const { return m_waiting; }
    // The closed bar's title ("写评论..."): while a comment waits for the service's word it says so
    // with the note, whether the comment was lost here or found kept from an earlier run.
    void showWhenClosed(UILabel *title);
    // Whether the box holds the waiting comment and nothing the comments show can settle it
    // (another comment of the user's there may be it): 发送 then says "仍要发送".
    bool undecided() const { return m_undecided; }
    // A tap on 发送 while undecided(): asks the user (the outcome cannot be known, a second copy may
    // follow) and, on their word, lets the waiting comment go and taps 发送 again, so the bar's own
    // send sends what the box holds. False, and nothing asked, when the comment is not undecided.
    bool askToSendAgain();

private:
    UIButton *sendButton() const;
    // The comment the box would send now.
    BXParamDic boxComment() const;
    void redraw();
    void drawClosed();
    // 发送 is off, and drawn so, while the box holds the comment whose outcome is unknown (a tap
    // would send nothing); only what it turned off for that is turned on again. Where nothing can
    // settle it, 发送 stays on as "仍要发送" and the note says the outcome cannot be known.
    void drawSend();
    void drawNote();
    QPointer<UIView> m_bar;
    QPointer<UITextView> m_text;
    QPointer<UILabel> m_closedTitle;
    QString m_closedText;
    QColor m_closedColor;
    QString m_note;
    qint64 m_article = 0;
    QString m_words;
    bool m_keeps = false;
    bool m_waiting = false;
    bool m_sendOff = false;
    bool m_undecided = false;
    std::optional<QFont> m_sendFont;
};
