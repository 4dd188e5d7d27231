#include "Source/Core/Public/UI/BXCommentBar.h"
#include "Source/Shared/QVInputBound.h"

#include "BaseLib/Service/requestTools/BXOutbox.h"
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "Platform/UI/Input/UIKeyboardWatcher.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Views/PublicController/BXHeldSend.h"
#include "Source/Views/PublicController/BXSendAgain.h"

#include <algorithm>

namespace {
// The bar's, the box's and 发送's frames without a note, as the bar was made.
const char *const kBarFrame = "commentBarFrame";
const char *const kTextFrame = "commentTextFrame";
const char *const kSendFrame = "commentSendFrame";
const double kNoteHeight = 16;
const QColor kNoteColor(230, 80, 60);
const QString kRel = QStringLiteral("article.comment_add");
// The note of a waiting comment that nothing the comments show can settle.
const QString kUndecidedNote = QStringLiteral("评论结果未知，无法确认是否已送达");
}

BXCommentBar BXCommentBar::make(QWidget *parent, const QRectF &frame, double textY, double sendY,
                                std::function<void()> onSend)
{
    BXCommentBar c;
    const double W = frame.width();
    c.bar = new UIView(frame, parent);
    c.bar->setObjectName(QStringLiteral("commentBarView_"));
    c.bar->setBackgroundColor(QColor(248, 248, 248));
    c.text = new UITextView(c.bar);
    c.text->setObjectName(QStringLiteral("textViewComment_"));
    // A comment as long as it can be kept with before it goes.
    QVInputBound::bound(c.text);
    const QRectF textFrame(10, textY, W - 80, frame.height() - 2 * textY);
    UI::setFrame(c.text, textFrame);
    c.text->setProperty(kTextFrame, textFrame);
    c.text->setStyleSheet(QStringLiteral("border: 0.5px solid rgb(129,129,129); border-radius: 5px;"));
    auto *note = new UILabel(QRectF(10, 0, W - 80, kNoteHeight), c.bar);
    note->setObjectName(QStringLiteral("commentNote_"));
    note->setTextColor(kNoteColor);
    QFont f = note->font();
    f.setPixelSize(11);
    note->setFont(f);
    note->hide();
    c.send = new UIButton(c.bar);
    c.send->setObjectName(QStringLiteral("btnSubmitCommemt_"));
    c.send->setTitle(QStringLiteral("发送"));
    c.send->setTitleColor(Qt::white);
    UI::setBackgroundColor(c.send, QColor(68, 121, 250));
    c.send->setStyleSheet(QStringLiteral("border-radius: 5px;"));
    const QRectF sendFrame(W - 62, sendY, 52, 32);
    c.send->setFrame(sendFrame);
    c.send->setProperty(kSendFrame, sendFrame);
    c.bar->setProperty(kBarFrame, QRectF(QPointF(), frame.size()));
    c.send->addAction(std::move(onSend));
    c.bar->hide();
    return c;
}

void BXCommentBar::setNote(UIView *bar, const QString &note)
{
    if (!bar)
        return;
    auto *label = bar->findChild<UILabel *>(QStringLiteral("commentNote_"));
    auto *text = bar->findChild<UITextView *>(QStringLiteral("textViewComment_"));
    auto *send = bar->findChild<UIButton *>(QStringLiteral("btnSubmitCommemt_"));
    if (!label || !text || !send)
        return;
    label->setText(note);
    label->setVisible(!note.isEmpty());
    // The note takes a line of its own over the box (at least the note's height from the bar's
    // top): the bar grows upwards by what the note needs, so the box keeps its height and, with
    // 发送, its place over the bar's bottom edge.
    QRectF textFrame = text->property(kTextFrame).toRectF(), sendFrame = send->property(kSendFrame).toRectF();
    const double grow = note.isEmpty() ? 0 : std::max(0.0, kNoteHeight + 1 - textFrame.top());
    textFrame.translate(0, grow);
    sendFrame.translate(0, grow);
    QRectF f = UI::frame(bar);
    const double bottom = f.bottom();
    f.setHeight(bar->property(kBarFrame).toRectF().height() + grow);
    f.moveBottom(bottom);
    UI::setFrame(bar, f);
    UI::setFrame(text, textFrame);
    send->setFrame(sendFrame);
}

void BXCommentBar::placeAbove(UIView *bar, double y)
{
    if (!bar)
        return;
    QRectF f = UI::frame(bar);
    f.moveBottom(y);
    UI::setFrame(bar, f);
}

UIKeyboardWatcher *BXCommentBar::followKeyboard(QObject *owner, QWidget *text, std::function<bool()> active,
                                                std::function<void(bool shown, double seconds)> changed)
{
    auto *keyboard = new UIKeyboardWatcher(owner);
    keyboard->watch(text);
    auto follow = [active, changed](bool shown) {
        if (active())
            changed(shown, UIKeyboard::animationDuration());
    };
    QObject::connect(keyboard, &UIKeyboardWatcher::keyboardWillShow, owner, [follow](QWidget *) { follow(true); });
    QObject::connect(keyboard, &UIKeyboardWatcher::keyboardWillHide, owner, [follow](QWidget *) { follow(false); });
    return keyboard;
}

BXKeptComment::BXKeptComment(QObject *owner, UIView *bar, UITextView *text)
    : QObject(owner)
    , m_bar(bar)
    , m_text(text)
{
    // Another text is another comment: 发送 sends it.
    if (text)
        connect(text, &UITextView::textChanged, this, [this] { redraw(); });
    BXUnknownWrites::observeAll(this, [this](const QList<BXUnknownWrites::Told> &told) {
        bool redrawn = false;
        for (const BXUnknownWrites::Told &t : told) {
            const BXChange &record = t.record;
            // Still unknown, and perhaps now known to stay so.
            if (!t.known && m_waiting) {
                if (!std::exchange(redrawn, true))
                    redraw();
                continue;
            }
            if (!t.known || !m_waiting || record.kind != BXChangeKind::Comment || record.id != m_article
                || !record.info.value(QStringLiteral("created")).toBool()
                || record.info.value(QStringLiteral("match")).toMap().value(QStringLiteral("content")).toString()
                       != m_words.trimmed())
                continue;
            m_waiting = false;
            redraw();
            if (!record.info.value(QStringLiteral("made")).toBool())
                continue;
            // In the list: the box is emptied as after its answer (unless the user has written on).
            if (m_text && m_text->text() == m_words)
                m_text->setText(QString());
            forget();
        }
    });
}

void BXKeptComment::lost(qint64 article, const QString &words, const QString &note)
{
    m_article = article;
    m_words = words;
    m_keeps = true;
    m_waiting = true;
    m_note = note;
    redraw();
}

bool BXKeptComment::takeUnknown(qint64 article)
{
    if (!article || m_waiting)
        return false;
    // The newest of them, as the user wrote it.
    const QList<QVariantMap> keys = BXUnknownWrites::unknownCreates(kRel);
    const QList<QVariantMap> sent = BXUnknownWrites::unknownCreatesSent(kRel);
    for (qsizetype i = std::min(keys.size(), sent.size()) - 1; i >= 0; --i) {
        if (keys.at(i).value(QStringLiteral("article")).toLongLong() != article)
            continue;
        const QString words = sent.at(i).value(QStringLiteral("content")).toString();
        if (m_text && m_text->text().isEmpty())
            m_text->setText(words);
        lost(article, words, BXUnknownWrites::outcomeText(kRel));
        return true;
    }
    return false;
}

void BXKeptComment::failed(const QString &words)
{
    // A comment still waiting for the service's word stays what the box keeps.
    if (m_waiting)
        return;
    m_words = words;
    m_keeps = true;
}

void BXKeptComment::forget()
{
    m_keeps = false;
    m_waiting = false;
    m_words.clear();
    redraw();
}

void BXKeptComment::showWhenClosed(UILabel *title)
{
    if (!title)
        return;
    m_closedTitle = title;
    m_closedText = title->text();
    m_closedColor = title->textColor();
    // A note shrinks to the narrow bar of a small screen rather than lose its end.
    title->setMinimumScaleFactor(0.7);
    drawClosed();
}

void BXKeptComment::drawClosed()
{
    if (!m_closedTitle)
        return;
    const bool waits = m_waiting && !m_note.isEmpty();
    m_closedTitle->setText(waits ? QStringLiteral("  ") + (m_undecided ? kUndecidedNote : m_note) : m_closedText);
    m_closedTitle->setTextColor(waits ? kNoteColor : m_closedColor);
    m_closedTitle->setAdjustsFontSizeToFitWidth(waits);
}

void BXKeptComment::drawNote()
{
    BXCommentBar::setNote(m_bar, !m_waiting ? QString() : m_undecided ? kUndecidedNote : m_note);
}

UIButton *BXKeptComment::sendButton() const
{
    return m_bar ? m_bar->findChild<UIButton *>(QStringLiteral("btnSubmitCommemt_")) : nullptr;
}

BXParamDic BXKeptComment::boxComment() const
{
    BXParamDic params;
    params.insert(QStringLiteral("id"), m_article);
    params.insert(QStringLiteral("content"), m_text ? m_text->text() : QString());
    return params;
}

void BXKeptComment::redraw()
{
    drawSend();
    drawNote();
    drawClosed();
}

void BXKeptComment::drawSend()
{
    UIButton *send = sendButton();
    if (!send || !m_text)
        return;
    const BXParamDic params = boxComment();
    const bool held = m_waiting && m_article && !BXOutbox::heldNote(kRel, params).isEmpty();
    m_undecided = held && BXOutbox::undecidable(kRel, params);
    if (held && !m_undecided) {
        send->setEnabled(false);
        m_sendOff = true;
    } else if (m_sendOff) {
        m_sendOff = false;
        send->setEnabled(true);
    }
    send->setTitle(m_undecided ? BXHeldSend::sendAgainText() : QStringLiteral("发送"));
    // The longer title in a smaller font, clear of the button's edges.
    if (!m_sendFont)
        m_sendFont = send->font();
    QFont font = *m_sendFont;
    if (m_undecided)
        font.setPixelSize(12);
    send->setTitleFont(font);
    UI::setBackgroundColor(send, held && !m_undecided ? QColor(0xC7, 0xC7, 0xC7) : QColor(68, 121, 250));
    send->update();
}

bool BXKeptComment::askToSendAgain()
{
    if (!m_undecided)
        return false;
    QPointer<BXKeptComment> self(this);
    BXconfirmSendAgain([self] {
        if (!self || !self->m_text)
            return;
        const BXParamDic params = self->boxComment();
        // Only while it is still the comment nothing can settle: the comments may have said
        // meanwhile, and the bar shows what they said.
        if (!BXOutbox::undecidable(kRel, params))
            return;
        BXOutbox::sendAnyway(kRel, params);
        self->m_waiting = false;
        self->redraw();
        if (UIButton *send = self->sendButton())
            send->click();
    });
    return true;
}
