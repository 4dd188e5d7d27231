// The article screen's actions: the comment bar, like, collect, forward to followers,
// subscribe, share, report and the contribution to a special topic.
#include "Source/Core/Public/Controller/BXWenZhangInfoViewController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXHeldWrites.h"
#include "BaseLib/Service/requestTools/BXOutbox.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/Input/UIKeyboardWatcher.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIKeyCommands.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Category/UIViewBUIView.h"
#include "Source/Core/Public/UI/BXCommentBar.h"
#include "Source/Views/BXUnknownState.h"
#include "Source/Core/Public/UI/BXCommitSpecialCell.h"
#include "Source/Views/BXChangeNotice.h"
#include "Source/Views/Collect/BXAlertCancelKey.h"
#include "Source/Views/Collect/BXCollectRoutine.h"
#include "Source/Views/PublicController/BXHeldSend.h"
#include "Source/Views/PublicController/BXSayFailure.h"
#include "Source/Shared/BXOutcomeNote.h"
#include "Source/Views/Share/BXShareRoutine.h"
#include "Source/Views/Share/BXShareView.h"
#include "Source/Views/TabBarController/BXTabBarController.h"

#include <QEvent>
#include <algorithm>
#include <QScrollArea>
#include <QMouseEvent>

namespace {
constexpr double kSpecialSheetHeight = 249; // rests with its bottom on the screen's bottom
constexpr double kSpecialTitleHeight = 40.5; // its title and rule; a note goes under them

// Where the special-topic sheet rests: its top where the share sheet's would be, on a page area
// at `mainY`; a note under its title makes it taller upwards.
QRectF specialSheetRest(const QWidget *sheet, double mainY)
{
    // Sheet height 249, screen 667, mainY 0: y = 667 - 184 - 0 - 0 = 483. A note that makes it 289
    // tall gives y 443, so its bottom stays put. The 184 is the share sheet's full height, cancel
    // at 140 plus 44.
    const double h = UI::frame(sheet).height();
    return QRectF(0, UI::screenHeight() - 184 - mainY - (h - kSpecialSheetHeight), UI::screenWidth(), h);
}
// Shown when a needed action is missing from the detail.
const QString kNetworkError = QStringLiteral("网络异常");

// The special-topic table's data source and delegate, on behalf of the screen.
class SpecialTableSource : public QObject, public UITableViewDataSource, public UITableViewDelegate
{
public:
    // The rows function is called each time it is needed, so the table follows m_specialList after
    // it is replaced by a new answer.
    SpecialTableSource(QObject *owner, std::function<QList<BXSpecialModelPtr>()> rows, std::function<void(int)> select)
        : QObject(owner)
        , m_rows(std::move(rows))
        , m_select(std::move(select))
    {
    }
    // Counts a fresh call to the rows function, not a stored list.
    int tableViewNumberOfRowsInSection(UITableView *, int) override { return int(m_rows().size()); }
    UITableViewCell *tableViewCellForRowAtIndexPath(UITableView *table, const IndexPath &p) override
    {
        // A dequeued cell with that identifier is reused; otherwise a new one is made.
        auto *cell = qobject_cast<BXCommitSpecialCell *>(table->dequeueReusableCellWithIdentifier(QStringLiteral("BXCommitSpecialCell")));
        if (!cell)
            cell = new BXCommitSpecialCell();
        cell->setObjectName(QStringLiteral("specialRow%1").arg(p.row));
        // value returns a null pointer for a row outside the list, rather than failing.
        cell->loadCellDataWith(m_rows().value(p.row));
        return cell;
    }
    double tableViewHeightForRowAtIndexPath(UITableView *, const IndexPath &) override { return BXCommitSpecialCell::kRowHeight; }
    // The row index is passed on as is; selectSpecial checks its range.
    void tableViewDidSelectRowAtIndexPath(UITableView *, const IndexPath &p) override { m_select(p.row); }

private:
    std::function<QList<BXSpecialModelPtr>()> m_rows;
    std::function<void(int)> m_select;
};

// A full-frame row button with a 16-point title, used for the sheets' report, cancel and confirm
// rows.
UIButton *rowButton(QWidget *parent, const QString &name, const QString &title, const QColor &color, const QRectF &frame)
{
    auto *b = new UIButton(parent);
    b->setObjectName(name);
    b->setTitle(title);
    b->setTitleColor(color);
    b->setTitleFont(UIFont::systemFont(16));
    b->setFrame(frame);
    return b;
}

// A thin line in black at alpha 26, about 10%; callers may recolour it.
UIView *hairline(QWidget *parent, const QRectF &frame)
{
    auto *l = new UIView(frame, parent);
    l->setBackgroundColor(QColor(0, 0, 0, 26));
    return l;
}

// Says over an empty sheet why there is nothing to offer; hidden until there is a reason.
UILabel *emptyNote(QWidget *parent, const QString &name, const QRectF &frame)
{
    auto *note = new UILabel(frame, parent);
    note->setObjectName(name);
    note->setFont(UIFont::systemFont(14));
    note->setTextColor(QColor(122, 122, 122));
    note->setTextAlignment(Qt::AlignCenter);
    note->setNumberOfLines(2);
    note->hide();
    return note;
}
}

// ---------------------------------------------------------------- helpers

BXActionPtr BXWenZhangInfoViewController::detailAction(const QString &rel) const
{
    // Null without a detail, so every action guarded on this refuses before the detail has come.
    return m_detail ? BXApiHelper::actionWithRel(rel, m_detail->actions()) : nullptr;
}

BXParamDic BXWenZhangInfoViewController::articleIdParams() const
{
    BXParamDic params;
    const auto article = m_detail ? m_detail->article() : nullptr;
    // No article, no "id" (rather than an empty one); the article the screen was opened for.
    if (article && m_openedId)
        params.insert(QStringLiteral("id"), m_openedId);
    else if (article && !article->base_id().isNull())
        params.insert(QStringLiteral("id"), article->base_id().json().toVariant());
    // With no article the result is empty and no id is sent.
    return params;
}

bool BXWenZhangInfoViewController::signedIn() const
{
    const ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    // Signed in means an account exists and is active.
    return account && account->active();
}

void BXWenZhangInfoViewController::say(const QString &text)
{
    // Empty text shows nothing, so callers can pass an answer's info or an empty string unchecked.
    if (!text.isEmpty())
        showProgressHUDString(text);
}

void BXWenZhangInfoViewController::finishEdit()
{
    UIKeyboard::endEditing(view());
}

bool BXWenZhangInfoViewController::eventFilter(QObject *o, QEvent *e)
{
    // The event's type first: while a watched widget is being destroyed, its pointers
    // must not be read.
    if (UIKeyboard::endsEditing(e) && o == view()) {
        // Leaving editing on the view also closes the forward popup when it is open.
        UIKeyboardWatcher::resignFirstResponder(m_commentText);
        if (m_recommendView && m_recommendView->isVisible())
            closeRecommendView();
    } else if ((e->type() == QEvent::Show || e->type() == QEvent::Hide) && m_collect && o == m_collect->dimLayer()) {
        // The magazine sheet is up while its backdrop shows.
        if (e->type() == QEvent::Show) {
            // The read button is hidden while the magazine backdrop shows and comes back when it
            // hides; the main view is raised and lowered with it.
            if (m_readBtn)
                m_readBtn->hide();
            m_mainView->raise();
        } else {
            if (m_readBtn)
                m_readBtn->show();
            m_mainView->lower();
        }
    }
    return BXCustomViewController::eventFilter(o, e);
}

// ---------------------------------------------------------------- comment bar

void BXWenZhangInfoViewController::onClickComment()
{
    if (!m_commentText)
        return;
    // A comment whose outcome is not known (or known not made) is still the user's to send.
    if (!m_kept || !m_kept->keeps())
        m_commentText->setText(QString());
    // Opening the keyboard brings keyboardChanged, which shows the bar and backdrop.
    UIKeyboardWatcher::becomeFirstResponder(m_commentText);
}

void BXWenZhangInfoViewController::keyboardChanged(bool showing, double duration)
{
    // A gone article takes no comment: its bar and backdrop stay away.
    if (m_gone)
        return;
    const double H = UI::screenHeight();
    const double keyboardY = showing ? H - UIKeyboard::height() : H;
    // Signed out: the bar is never placed. Only an animated show also closes editing and opens the
    // login gate on the next main-queue turn.
    if (showing && !signedIn()) {
        if (duration > 0) {
            finishEdit();
            QPointer<BXWenZhangInfoViewController> self(this);
            MainQueue::async(this, [self] {
                if (self)
                    BXTabBarController::showLoginGate(self);
            });
        }
        return;
    }
    BXCommentBar::placeAbove(m_commentBar, keyboardY);
    if (showing) {
        // The read button is hidden while the bar is up and shown again when it closes.
        if (m_readBtn)
            m_readBtn->hide();
        m_bgview->show();
        m_bgview->raise();
        m_commentBar->show();
        m_commentBar->raise();
    } else {
        m_bgview->hide();
        if (m_readBtn)
            m_readBtn->show();
        m_commentBar->hide();
    }
}

void BXWenZhangInfoViewController::onClickSubmitComment()
{
    // A disabled button means a send is already out, so a second press is dropped.
    if (!m_commentText || !m_submitBtn || !m_submitBtn->isEnabled())
        return;
    // The waiting comment that nothing can settle goes again only at the user's word.
    if (m_kept && m_kept->askToSendAgain())
        return;
    const QString text = m_commentText->text();
    if (text.isEmpty()) {
        showProgressHUDString(QStringLiteral("请输入评论内容"));
        return;
    }
    UIKeyboardWatcher::resignFirstResponder(m_commentText);
    // No add action (no detail yet, or none offered) closes the keyboard and sends nothing.
    const BXActionPtr action = detailAction(QStringLiteral("article.comment_add"));
    if (!action)
        return;
    BXParamDic params = articleIdParams();
    params.insert(QStringLiteral("content"), text);
    m_submitBtn->setEnabled(false);
    QPointer<BXWenZhangInfoViewController> self(this);
    auto done = buttonDone(&BXWenZhangInfoViewController::m_submitBtn);
    // Read once, so the lost record names the article the comment was sent for even if the detail
    // changes before the failure arrives.
    const qint64 id = articleIdParams().value(QStringLiteral("id")).toLongLong();
    // No answer: the comment may be in. The bar keeps the text with the note until the article's
    // comments say (the same comment again is held back and says the note again).
    // Failed: the text stays in the box for the user to send again.
    auto keepFailed = [self, text] {
        if (self && self->m_kept)
            self->m_kept->failed(text);
    };
    auto noAnswer = [self, done, id, text, keepFailed](const QString &failure) {
        // A failure that is not an outcome text is ordinary: the text stays as failed and the
        // button comes back with the message.
        if (!BXUnknownWrites::isOutcomeText(failure)) {
            keepFailed();
            done(failure);
            return;
        }
        // Empty text turns the button back on without a message; the note is shown through the
        // kept comment.
        done(QString());
        if (!self || !self->m_kept)
            return;
        self->m_kept->lost(id, text, failure);
        // Asked now and then on the schedule, quietly, until the comments say.
        if (self->isVisible())
            self->askComments();
        self->m_askComments->update();
        if (self->isVisible())
            UIKeyboardWatcher::becomeFirstResponder(self->m_commentText);
    };
    BXApiHelper::defaultBXApiHelper()->apiArticleCommentAddRequest(
        action, params, {},
        [self, done, keepFailed](int status, const QString &info, const BXData &) {
            // Counted on every answer, before the gone check.
            AnalyticsClient::shared().event(QStringLiteral("article_comment"));
            if (self && self->goneBy(status, info)) {
                done(QString());
                return;
            }
            // Success lets the kept comment go; any other status keeps the text as failed, whether
            // or not the screen still lives.
            if (self && self->m_kept && status == 1)
                self->m_kept->forget();
            else if (status != 1)
                keepFailed();
            done(info);
        },
        [done, keepFailed](int, const QString &info) {
            keepFailed();
            done(info);
        },
        noAnswer);
}

// Re-enables the button when the request ends and shows the server's text.
std::function<void(const QString &)> BXWenZhangInfoViewController::buttonDone(
    QPointer<UIButton> BXWenZhangInfoViewController::*button)
{
    QPointer<BXWenZhangInfoViewController> self(this);
    // The member is read when the request ends, so whichever button that member then holds is the
    // one turned back on. One helper serves the submit, fans and special-topic buttons.
    return [self, button](const QString &text) {
        if (!self)
            return;
        if (self->*button)
            (self->*button)->setEnabled(true);
        self->say(text);
    };
}

// ---------------------------------------------------------------- like

void BXWenZhangInfoViewController::BtnClickArticle_like() { likeRequest(true); }
void BXWenZhangInfoViewController::BtnClickArticle_Unlike() { likeRequest(false); }

void BXWenZhangInfoViewController::likeRequest(bool like)
{
    // Refused while a like is out, while the detail is being asked, or when it will be asked
    // again.
    const BXActionPtr action = detailAction(like ? QStringLiteral("article.like") : QStringLiteral("article.unlike"));
    if (!action || m_likeSending || m_detailAsking || willAskAgain())
        return;
    // The flag is cleared in done on every outcome, so the buttons can update both ways.
    m_likeSending = true;
    showStateButtons();
    QPointer<BXWenZhangInfoViewController> self(this);
    // An answer that never came leaves the heart to the detail asked again (readsChanged).
    auto done = [self](const QString &text) {
        if (!self)
            return;
        self->m_likeSending = false;
        self->showStateButtons();
        self->say(text);
    };
    BXApiHelper::defaultBXApiHelper()->apiMagazineSubscribe(
        action, articleIdParams(), {},
        [self, done, like, id = articleIdParams().value(QStringLiteral("id")).toLongLong()](
            int status, const QString &info, const BXData &) {
            if (self && self->goneBy(status, info)) {
                done(QString());
                return;
            }
            // Only a success changes the article's is_like and the heart image; other statuses
            // leave both as they were.
            if (self && status == 1 && self->m_detail && self->m_detail->article()) {
                self->m_detail->article()->setIs_like(like ? 1 : 0);
                if (self->m_likeBtn)
                    self->m_likeBtn->setImage(UIImage::named(like ? QStringLiteral("icon_article_like_h") : QStringLiteral("icon_article_like")));
            }
            done(info);
        },
        [done](int, const QString &info) { done(info); }, [done](const QString &text) { done(text); });
}

// ---------------------------------------------------------------- collect

BXCollectRoutine *BXWenZhangInfoViewController::makeCollectRoutine()
{
    return new BXCollectRoutine(this, m_mainView, UI::frame(m_mainView).y());
}

QWidget *BXWenZhangInfoViewController::magazineSheet() const
{
    return m_collect ? m_collect->picker() : nullptr;
}

void BXWenZhangInfoViewController::createMagazinelist()
{
    // The articleConfirm property marks a picker already rewired, so later calls return before
    // building it again.
    if (!m_collect || (m_collect->picker() && m_collect->picker()->property("articleConfirm").toBool()))
        return;
    m_collect->createShouruMagazinelist();
    BXCollectPickerPanel *picker = m_collect->picker();
    if (!picker)
        return;
    picker->setObjectName(QStringLiteral("magazineSheet"));
    // This screen confirms by itself: no loading message, the analytics event and the subscribe offer.
    UIButton *confirm = picker->confirmButton();
    // The confirm button's existing clicked handlers are cut off before this screen's own is
    // added, so a press runs only OnShouRuQuedingClick.
    QObject::disconnect(confirm, &QAbstractButton::clicked, confirm, nullptr);
    QPointer<BXWenZhangInfoViewController> self(this);
    confirm->addAction([self] {
        if (self)
            self->OnShouRuQuedingClick();
    });
    picker->setProperty("articleConfirm", true);
    // The backdrop's show and hide events reach eventFilter, which hides the read button and
    // raises the main view while it shows.
    if (QWidget *dim = m_collect->dimLayer())
        dim->installEventFilter(this);
}

void BXWenZhangInfoViewController::OnClickShouRuQuivBtn()
{
    // Checked in order: sign-in, then detail, then the magazine-list action; each stops with its
    // own message.
    if (!signedIn()) {
        BXTabBarController::showLoginGate(this);
        return;
    }
    if (!m_detail) {
        // Nothing to collect: say why rather than blame the network.
        showProgressHUDString(detailMissingText());
        return;
    }
    if (!detailAction(QStringLiteral("magazine.user_magazine_list"))) {
        showProgressHUDString(kNetworkError);
        return;
    }
    createMagazinelist();
    m_collect->OnClickShouruHuiYe(m_detail->actions(), m_detail->article());
}

void BXWenZhangInfoViewController::OnShouRuQuedingClick()
{
    const BXMagazineModelPtr magazine = m_collect ? m_collect->bxSelect_Magazine() : nullptr;
    UIButton *confirm = m_collect && m_collect->picker() ? m_collect->picker()->confirmButton() : nullptr;
    // A disabled confirm means a collect is already out.
    if (!magazine || !confirm || !confirm->isEnabled())
        return;
    const BXActionPtr action = detailAction(QStringLiteral("article.add_to_magazine"));
    if (!action) {
        showProgressHUDString(kNetworkError);
        return;
    }
    BXParamDic params = articleIdParams();
    if (!magazine->base_id().isNull())
        params.insert(QStringLiteral("magazine"), magazine->base_id().json().toVariant());
    // Off until the answer or a failure runs enable.
    confirm->setEnabled(false);
    QPointer<BXWenZhangInfoViewController> self(this);
    QPointer<UIButton> button(confirm);
    QPointer<BXCollectRoutine> collect(m_collect);
    auto enable = [button, collect] {
        if (button)
            button->setEnabled(true);
        // Not while the collect's outcome is unknown (its answer never came).
        if (collect)
            collect->updateConfirm();
    };
    const BXSayFailure fail = BXSayFailure::on(this, enable);
    m_collect->describeCollect();
    BXApiHelper::defaultBXApiHelper()->apiPublicRequest(
        action, params, {},
        [self, enable, into = magazine->base_id().json()](int status, const QString &info, const BXData &) {
            enable();
            AnalyticsClient::shared().event(QStringLiteral("article_quiv"));
            if (!self || self->goneBy(status, info))
                return;
            // On success the list closes and, when the magazine is not subscribed and the article
            // is not the signed-in user's, a subscribe offer follows.
            if (status == 1) {
                self->m_collect->CloseWzMagazinelistview();
                const auto detail = self->m_detail;
                const auto article = detail ? detail->article() : nullptr;
                // The article's own user is used when it has one; otherwise the detail's user.
                const auto owner = article && article->user() ? article->user() : (detail ? detail->user() : nullptr);
                const auto magazine = detail ? detail->magazine() : nullptr;
                const ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
                const qint64 me = account ? account->base_id() : 0;
                // With no account, me is 0 and mine is false. Example: owner 42 and account 42
                // makes mine true, so no offer.
                const bool mine = owner && me != 0 && owner->base_id().longLongValue() == me;
                if (magazine && !mine && !magazine->is_subscribed().boolValue()) {
                    auto *alert = new UIAlertView(QString(),
                                                  QStringLiteral("是否订阅%1的荟页《%2》")
                                                      .arg(owner ? owner->nickname() : QString(), magazine->title()),
                                                  nullptr, QStringLiteral("取消"), {QStringLiteral("确定")});
                    alert->setObjectName(QStringLiteral("subscribeOffer"));
                    showWithCompletionHandler(alert, [self](int index) {
                        if (self && index == 1)
                            self->magazineSubscribe();
                    });
                }
            }
            // The answer's info is said for every status that did not report the article gone.
            self->say(info);
        },
        fail.sys, fail.http);
}

void BXWenZhangInfoViewController::magazineSubscribe()
{
    // The offer outlived its article.
    if (m_gone)
        return;
    const BXActionPtr action = detailAction(QStringLiteral("magazine.subscribe"));
    if (!action) {
        showProgressHUDString(kNetworkError);
        return;
    }
    BXParamDic params;
    const auto magazine = m_detail ? m_detail->magazine() : nullptr;
    // Without a magazine id, the request goes out with no id.
    if (magazine && !magazine->base_id().isNull())
        params.insert(QStringLiteral("id"), magazine->base_id().json().toVariant());
    QPointer<BXWenZhangInfoViewController> self(this);
    const BXSayFailure fail = BXSayFailure::on(this);
    BXApiHelper::defaultBXApiHelper()->apiMagazineSubscribe(
        action, params, {},
        [self, magazine](int status, const QString &info, const BXData &) {
            // The captured magazine is marked subscribed on success even if the screen is gone by
            // then.
            if (status == 1 && magazine) {
                magazine->setIs_subscribed(1);
            }
            if (self)
                self->say(info);
        },
        fail.sys, fail.http);
}

// ---------------------------------------------------------------- forward

void BXWenZhangInfoViewController::OnZhuanfaButtonClicked()
{
    // Ignored while the detail is being asked or will be asked again.
    if (m_detailAsking || willAskAgain())
        return;
    if (!signedIn()) {
        BXTabBarController::showLoginGate(this);
        return;
    }
    OnRecommendBtnClick();
}

void BXWenZhangInfoViewController::closeRecommendView()
{
    if (m_recommendView)
        m_recommendView->hide();
    // The main view takes touches again, undoing OnRecommendBtnClick.
    UI::setUserInteractionEnabled(m_mainView, true);
}

void BXWenZhangInfoViewController::OnRecommendBtnClick()
{
    // A second press on forward closes the popup.
    if (m_recommendView && m_recommendView->isVisible()) {
        closeRecommendView();
        return;
    }
    // Built once at 130 by 88 and reused; each option takes one half.
    if (!m_recommendView) {
        const double w = 130, h = 88;
        m_recommendView = new UIView(view());
        m_recommendView->setObjectName(QStringLiteral("recommendVIew_"));
        m_recommendView->setBackgroundColor(QColor(51, 51, 51, 235));
        m_recommendView->setStyleSheet(QStringLiteral("border-radius: 4px;"));
        m_recommendView->setFrame(QRectF(0, 0, w, h));
        QPointer<BXWenZhangInfoViewController> self(this);
        m_fansBtn = new UIButton(m_recommendView);
        m_fansBtn->setObjectName(QStringLiteral("recommendFansBtn"));
        m_fansBtn->setImage(UIImage::named(QStringLiteral("icon_recommend_fans")));
        m_fansBtn->setTitle(QStringLiteral(" 推荐给粉丝"));
        m_fansBtn->setTitleColor(Qt::white);
        m_fansBtn->setTitleFont(UIFont::systemFont(14));
        m_fansBtn->setFrame(QRectF(0, 0, w, h / 2));
        m_fansBtn->addAction([self] {
            if (self)
                self->onClickRecommendToFans();
        });
        hairline(m_recommendView, QRectF(8, h / 2, w - 16, 0.5))->setBackgroundColor(QColor(255, 255, 255, 60));
        auto *special = new UIButton(m_recommendView);
        special->setObjectName(QStringLiteral("recommendSpecialBtn"));
        special->setImage(UIImage::named(QStringLiteral("icon_recommend_special")));
        special->setTitle(QStringLiteral(" 推荐到专题"));
        special->setTitleColor(Qt::white);
        special->setTitleFont(UIFont::systemFont(14));
        special->setFrame(QRectF(0, h / 2, w, h / 2));
        special->addAction([self] {
            if (self)
                self->onClickRecommendSpecial();
        });
        // Escape closes the popup as the forward button does, and leaves the article alone.
        UIKeyCommands::setEscapeAction(m_recommendView, [self] {
            if (self)
                self->closeRecommendView();
        });
    }
    const QSizeF s = UI::frame(m_recommendView).size();
    // Placed 10 points from the right edge, below the 64-point top: on a 375-point screen x = 375
    // - 10 - 130 = 235.
    UI::setFrame(m_recommendView, QRectF(UI::screenWidth() - 10 - s.width(), 64, s.width(), s.height()));
    m_recommendView->show();
    m_recommendView->raise();
    // The page takes no touches while the popup is up.
    UI::setUserInteractionEnabled(m_mainView, false);
}

void BXWenZhangInfoViewController::onClickRecommendToFans()
{
    if (m_recommendView && m_recommendView->isVisible())
        closeRecommendView();
    const BXActionPtr action = detailAction(QStringLiteral("article.recommend"));
    // A disabled fans button means a send is out; a detail being asked also refuses.
    if (!action || (m_fansBtn && !m_fansBtn->isEnabled()) || m_detailAsking)
        return;
    if (m_fansBtn)
        m_fansBtn->setEnabled(false);
    QPointer<BXWenZhangInfoViewController> self(this);
    auto done = buttonDone(&BXWenZhangInfoViewController::m_fansBtn);
    BXApiHelper::defaultBXApiHelper()->apiPublicRequest(
        action, articleIdParams(), {},
        [self, done](int status, const QString &info, const BXData &) {
            AnalyticsClient::shared().event(QStringLiteral("article_recommend_follow"));
            if (self && self->goneBy(status, info)) {
                done(QString());
                return;
            }
            // Only success marks the article recommended and lights the forward icon.
            if (self && status == 1 && self->m_detail && self->m_detail->article()) {
                self->m_detail->article()->setIs_recommend(1);
                self->m_forwardBtn->setImage(UIImage::named(QStringLiteral("icon_zhuanfa_h")));
            }
            done(info);
        },
        [done](int, const QString &info) { done(info); }, [done](const QString &text) { done(text); });
}

// ---------------------------------------------------------------- share and report

void BXWenZhangInfoViewController::createsharebtn()
{
    const double W = UI::screenWidth();
    QPointer<BXWenZhangInfoViewController> self(this);
    auto *title = new UILabel(QRectF(0, 0, W, 30), m_shareSheet);
    title->setObjectName(QStringLiteral("shareTitle"));
    title->setText(QStringLiteral("分享到"));
    title->setFont(UIFont::systemFont(13));
    title->setTextColor(QColor(122, 122, 122));
    title->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QWidget *row = BXShareView::createTargetRow(int(W), m_shareSheet, [self](int tag) {
        if (self)
            self->fasongshare(tag);
    });
    row->setObjectName(QStringLiteral("shareTargets"));
    UI::setFrame(row, QRectF(0, 32, W, 60));
    row->show();
    m_shareTargets = row;
    // Takes the targets' frame; layoutShareSheet shows one or the other.
    m_shareNothing = emptyNote(m_shareSheet, QStringLiteral("shareNothing"), QRectF(10, 32, W - 20, 60));
    hairline(m_shareSheet, QRectF(0, 95.5, W, 0.5));
    m_shareReportBtn = rowButton(m_shareSheet, QStringLiteral("shareReportBtn"), QStringLiteral("举报"), QColor(220, 61, 52),
                                 QRectF(0, 96, W, 44));
    m_shareReportBtn->addAction([self] {
        if (self)
            self->OnClicksharejubaoBtn();
    });
    m_shareReportLine = hairline(m_shareSheet, QRectF(0, 139.5, W, 0.5));
    m_shareCancelBtn = rowButton(m_shareSheet, QStringLiteral("shareCancelBtn"), QStringLiteral("取消"), QColor(68, 121, 250),
                                 QRectF(0, 140, W, 44));
    m_shareCancelBtn->addAction([self] {
        if (self)
            self->OnClickshareCanleBtn();
    });
}

QString BXWenZhangInfoViewController::detailMissingText() const
{
    // Empty while a detail exists; "加载中..." before the detail answer; after a failed answer its
    // text, or a default.
    if (m_detail)
        return QString();
    if (!m_detailAnswered)
        return QStringLiteral("加载中...");
    return m_detailFailure.isEmpty() ? QStringLiteral("文章未能载入") : m_detailFailure;
}

// The targets only with a share record to send, the report only when it can be sent; the
// sheet is as tall as what it shows.
void BXWenZhangInfoViewController::layoutShareSheet()
{
    if (!m_shareSheet || !m_shareCancelBtn)
        return;
    const double W = UI::screenWidth();
    const bool canShare = m_detail && m_detail->share();
    m_shareTargets->setVisible(canShare);
    m_shareNothing->setVisible(!canShare);
    if (!canShare) {
        // Three cases: a detail with no share record says only "暂无可分享的内容"; still loading says only
        // "加载中..."; a failed load says why, with that line under it.
        const QString why = detailMissingText();
        m_shareNothing->setText(why.isEmpty() ? QStringLiteral("暂无可分享的内容")
                                : !m_detailAnswered ? why
                                                    : why + QStringLiteral("\n暂无可分享的内容"));
    }
    const bool canReport = detailAction(QStringLiteral("article.report")) != nullptr;
    m_shareReportBtn->setVisible(canReport);
    m_shareReportLine->setVisible(canReport);
    // Without report, cancel moves up to 96, and the sheet is 140 tall instead of 184.
    const double cancelY = canReport ? 140 : 96;
    m_shareCancelBtn->setFrame(QRectF(0, cancelY, W, 44));
    const QRectF f = UI::frame(m_shareSheet);
    UI::setFrame(m_shareSheet, QRectF(f.x(), f.y(), W, cancelY + 44));
}

void BXWenZhangInfoViewController::OnShareButtonClicked()
{
    shareSheet();
    // Laid out before opening, so the sheet opens at the height of what it shows.
    layoutShareSheet();
    openSheet(m_shareSheet);
}
void BXWenZhangInfoViewController::OnClickshareCanleBtn() { closeSheet(m_shareSheet); }

void BXWenZhangInfoViewController::fasongshare(int tag)
{
    const BXSharePtr share = m_detail ? m_detail->share() : nullptr;
    // Without a share record nothing is sent to any target.
    if (!share)
        return;
    QPointer<BXWenZhangInfoViewController> self(this);
    BXShareRoutine::Host host = BXShareRoutine::hostForScreen(
        this,
        [self] {
            if (self)
                self->SubmitShare();
        },
        true);
    host.closeSheet = [self] {
        if (self)
            self->closeSheet(self->m_shareSheet);
    };
    BXShareRoutine::fasongshare(share, tag, host);
}

void BXWenZhangInfoViewController::SubmitShare()
{
    const BXActionPtr action = detailAction(QStringLiteral("article.share"));
    if (!action)
        return;
    // Every answer and failure is ignored.
    BXApiHelper::defaultBXApiHelper()->apiPublicRequest(
        action, articleIdParams(), {}, [](int, const QString &, const BXData &) {}, [](int, const QString &) {},
        [](const QString &) {});
    m_mainView->lower();
}

void BXWenZhangInfoViewController::OnClicksharejubaoBtn()
{
    closeSheet(m_shareSheet);
    // The buttons make 确定 index 0 and 取消 index 1.
    auto *alert = new UIAlertView(QStringLiteral("确认举报"),
                                  QStringLiteral("如果想将此内容举报为不当，请点击“确定”。此内容将提交荟页团队审核！"),
                                  nullptr, QStringLiteral("确定"), {QStringLiteral("取消")});
    alert->setObjectName(QStringLiteral("reportAlert"));
    // Escape never confirms a report.
    BXAlertCancelKey::install(alert, 1);
    QPointer<BXWenZhangInfoViewController> self(this);
    showWithCompletionHandler(alert, [self](int index) {
        // Only 确定, index 0, sends the report.
        if (!self || index != 0)
            return;
        const BXActionPtr action = self->detailAction(QStringLiteral("article.report"));
        if (!action)
            return;
        BXApiHelper::defaultBXApiHelper()->apiPublicRequest(
            action, self->articleIdParams(), {},
            [self](int status, const QString &info, const BXData &) {
                // A message shows only on success, defaulting to "举报成功"; failures are silent.
                if (self && !self->goneBy(status, info) && status == 1)
                    self->showProgressHUDString(info.isEmpty() ? QStringLiteral("举报成功") : info);
            },
            [](int, const QString &) {}, [](const QString &) {});
    });
}

// ---------------------------------------------------------------- special-topic contribution

void BXWenZhangInfoViewController::createSpecialSheet()
{
    // Built once; later calls keep the first sheet and its table.
    if (m_specialSheet)
        return;
    const double W = UI::screenWidth(), H = kSpecialSheetHeight;
    m_specialSheet = new UIView(view());
    m_specialSheet->setObjectName(QStringLiteral("recommentToSpecialView_"));
    m_specialSheet->setBackgroundColor(Qt::white);
    // Starts just below the screen, out of sight.
    m_specialSheet->setFrame(QRectF(0, UI::screenHeight(), W, H));
    auto *title = new UILabel(QRectF(0, 0, W, 40), m_specialSheet);
    title->setObjectName(QStringLiteral("specialTitle"));
    title->setText(QStringLiteral("推荐到专题"));
    title->setFont(UIFont::systemFont(16));
    title->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    hairline(m_specialSheet, QRectF(0, 40, W, 0.5));
    // The table spans from below the title to above the buttons: 249 - 40.5 - 44.5 = 164 points.
    m_specialTable = new UITableView(QRectF(0, kSpecialTitleHeight, W, H - kSpecialTitleHeight - 44.5), m_specialSheet);
    m_specialTable->setObjectName(QStringLiteral("specialTable_"));
    m_specialTable->setSeparatorStyle(UITableView::SeparatorStyle::None);
    QPointer<BXWenZhangInfoViewController> self(this);
    auto *source = new SpecialTableSource(
        m_specialTable,
        [self] { return self && self->m_specialList ? self->m_specialList->special_list() : QList<BXSpecialModelPtr>(); },
        [self](int row) {
            if (self)
                self->selectSpecial(row);
        });
    m_specialTable->setDataSource(source);
    m_specialTable->setTableDelegate(source);
    m_specialTable->show();
    m_specialNothing = emptyNote(m_specialSheet, QStringLiteral("specialNothing"), UI::frame(m_specialTable));
    hairline(m_specialSheet, QRectF(0, H - 44.5, W, 0.5));
    auto *cancel = rowButton(m_specialSheet, QStringLiteral("specialCancelBtn"), QStringLiteral("取消"), QColor(68, 121, 250),
                             QRectF(0, H - 44, W / 2, 44));
    cancel->addAction([self] {
        if (self)
            self->onClickSpecialCancel();
    });
    hairline(m_specialSheet, QRectF(W / 2 - 1, H - 44, 0.5, 44));
    m_specialDoneBtn = rowButton(m_specialSheet, QStringLiteral("specialDoneBtn"), QStringLiteral("确定"), QColor(220, 61, 52),
                                 QRectF(W / 2, H - 44, W / 2, 44));
    // The disabled title turns grey, which shows when 确定 is off while an outcome is unknown.
    m_specialDoneBtn->setTitleColor(QColor(190, 190, 190), UIButton::Disabled);
    m_specialDoneBtn->addAction([self] {
        if (self)
            self->onClickSpecialDone();
    });
    // Held with the special.commit write for the current choice, the sheet's "up" property as its
    // open check, and a release that turns 确定 back on and presses it.
    m_specialHeld = new BXHeldSheet(
        this,
        [self]() -> std::optional<BXHeldSend::Write> {
            if (!self)
                return std::nullopt;
            return BXHeldSend::Write{QStringLiteral("special.commit"), self->specialCommitParams(), QString(), QString()};
        },
        [self] { return self && self->m_specialSheet && self->m_specialSheet->property("up").toBool(); },
        [self] {
            // Let go at the user's word: 确定 is offered again, and pressed.
            if (!self)
                return;
            self->updateSpecialDone();
            self->onClickSpecialDone();
        });
    // The topic's list settles a lost contribution, on any screen: made, the sheet closes as after its
    // answer; not made, 确定 sends it again.
    BXUnknownWrites::observe(m_specialSheet, [self](const BXChange &record, bool known) {
        if (!self || record.info.value(QStringLiteral("rel")).toString() != QLatin1String("special.commit"))
            return;
        const QVariantMap key = record.info.value(QStringLiteral("key")).toMap();
        const BXParamDic chosen = self->specialCommitParams();
        // The sheet closes only for a record known as made, with no send out, whose article and
        // special both match the current choice; 确定 is updated for every special.commit record.
        if (known && record.info.value(QStringLiteral("made")).toBool() && !self->m_specialSending
            && key.value(QStringLiteral("article")).toLongLong() == chosen.value(QStringLiteral("article_id")).toLongLong()
            && key.value(QStringLiteral("special")).toLongLong() == chosen.value(QStringLiteral("id")).toLongLong())
            self->onClickSpecialCancel();
        self->updateSpecialDone();
    });
}

void BXWenZhangInfoViewController::onClickRecommendSpecial()
{
    if (m_recommendView && m_recommendView->isVisible())
        closeRecommendView();
    createSpecialSheet();
    // Without a detail there is no article to contribute: the empty list says why.
    if (m_specialNothing) {
        // The note shows only without a detail, raised above the table.
        m_specialNothing->setText(detailMissingText());
        m_specialNothing->setVisible(!m_detail);
        m_specialNothing->raise();
    }
    const double H = UI::screenHeight();
    const double mainY = UI::frame(m_mainView).y();
    // Reset below the screen on every opening, so it always slides up from there.
    UI::setFrame(m_specialSheet, QRectF(0, H, UI::screenWidth(), UI::frame(m_specialSheet).height()));
    m_specialSheet->setProperty("up", true);
    m_specialSheet->show();
    m_specialSheet->raise();
    if (m_readBtn)
        m_readBtn->hide();
    // Raise order: main view, then backdrop, then the sheet on top of both.
    m_mainView->raise();
    m_bgview->show();
    m_bgview->raise();
    m_specialSheet->raise();
    QPointer<UIView> sheet = m_specialSheet;
    UI::animate(this, 0.3, [sheet, H, mainY](double t) {
        if (sheet) {
            // The rest is recomputed each frame, so a note that changes the height mid-slide is
            // followed. Screen 667, rest 483, t 0.5: y = 667 + (483 - 667) * 0.5 = 575.
            const QRectF rest = specialSheetRest(sheet, mainY);
            UI::setFrame(sheet, QRectF(0, H + (rest.y() - H) * t, rest.width(), rest.height()));
        }
    });

    const BXActionPtr action = detailAction(QStringLiteral("special.allow_commit_list"));
    // Without the list action the sheet stays up with whatever list it held.
    if (!action)
        return;
    QPointer<BXWenZhangInfoViewController> self(this);
    const BXSayFailure fail = BXSayFailure::on(this);
    BXApiHelper::defaultBXApiHelper()->apiSpecialAllowCommitListRequest(
        action, {}, {},
        [self](int status, const QString &info, const BXData &data) {
            AnalyticsClient::shared().event(QStringLiteral("article_recommend_special"));
            if (!self)
                return;
            if (status == 1) {
                self->m_specialList = data.as<QVSpecialListModel>();
                // A contribution of this article whose outcome is unknown: the sheet shows the special
                // topic it went to (and so its note, with 确定 off); another may be chosen.
                const qint64 article = self->m_detail && self->m_detail->article()
                                           ? self->m_detail->article()->base_id().longLongValue() : 0;
                const QList<BXSpecialModelPtr> list = self->m_specialList ? self->m_specialList->special_list()
                                                                          : QList<BXSpecialModelPtr>();
                for (const QVariantMap &sent : BXHeldWrites::unknownSent(QStringLiteral("special.commit")))
                    for (qsizetype row = 0; row < list.size(); ++row)
                        if (article && sent.value(QStringLiteral("article")).toLongLong() == article
                            && sent.value(QStringLiteral("special")).toLongLong() == list.at(row)->base_id().longLongValue()
                            && std::none_of(list.begin(), list.end(), [](const BXSpecialModelPtr &s) { return s->isSelected().intValue() == 1; }))
                            list.at(row)->setIsSelected(1);
                if (self->m_specialTable)
                    self->m_specialTable->reloadData();
                self->updateSpecialDone();
            }
            self->say(info);
        },
        fail.sys, fail.http);
}

void BXWenZhangInfoViewController::selectSpecial(int row)
{
    if (!m_specialList)
        return;
    const QList<BXSpecialModelPtr> list = m_specialList->special_list();
    // Out-of-range rows change nothing.
    if (row < 0 || row >= list.size())
        return;
    // Every other row is cleared, so at most one is selected.
    for (const auto &s : list)
        s->setIsSelected(0);
    list.at(row)->setIsSelected(1);
    m_specialTable->reloadData();
    updateSpecialDone();
}

BXParamDic BXWenZhangInfoViewController::specialCommitParams() const
{
    BXParamDic params;
    BXSpecialModelPtr chosen;
    // When several rows are marked, the last wins.
    if (m_specialList)
        for (const auto &s : m_specialList->special_list())
            if (s->isSelected().intValue() == 1)
                chosen = s;
    const auto article = m_detail ? m_detail->article() : nullptr;
    if (article && !article->base_id().isNull())
        params.insert(QStringLiteral("article_id"), article->base_id().json().toVariant());
    if (chosen && !chosen->base_id().isNull())
        params.insert(QStringLiteral("id"), chosen->base_id().json().toVariant());
    return params;
}

void BXWenZhangInfoViewController::updateSpecialDone()
{
    // The contribution to the chosen special topic was sent and no answer came: 确定 would send it
    // again, so it stays off, and the sheet says why in a band under its title, until the special
    // topic's list says (another special topic may be chosen and sent). Only what it turned off for
    // that is turned on again.
    if (!m_specialDoneBtn || m_specialSending)
        return;
    const QString note = BXOutbox::heldNote(QStringLiteral("special.commit"), specialCommitParams());
    BXChanges::showWaiting(m_specialDoneBtn, !note.isEmpty());
    const double height = UI::frame(m_specialSheet).height();
    if (note.isEmpty())
        BXOutcomeNote::hide(m_specialSheet);
    else
        BXOutcomeNote::showInSheet(m_specialSheet, note, kSpecialTitleHeight);
    if (m_specialHeld)
        m_specialHeld->update(m_specialSheet);
    // The note changed the sheet's height while it is up, so it moves to its new rest with the
    // bottom kept in place.
    if (m_specialSheet->property("up").toBool() && UI::frame(m_specialSheet).height() != height)
        UI::setFrame(m_specialSheet, specialSheetRest(m_specialSheet, UI::frame(m_mainView).y()));
    const bool unknown = !note.isEmpty();
    // Enabled state changes only when an outcome is unknown now or was before: unknown turns it
    // off; settled turns it back on just once; otherwise it is left alone.
    if (unknown || m_specialOffWhileUnknown)
        m_specialDoneBtn->setEnabled(!unknown);
    m_specialOffWhileUnknown = unknown;
}

void BXWenZhangInfoViewController::onClickSpecialCancel()
{
    if (m_specialSheet && m_specialSheet->isVisible()) {
        // Cleared before closing, so the held sheet no longer counts it as up.
        m_specialSheet->setProperty("up", false);
        closeSheet(m_specialSheet, true);
    }
}

void BXWenZhangInfoViewController::onClickSpecialDone()
{
    if (!m_specialDoneBtn || !m_specialDoneBtn->isEnabled())
        return;
    BXSpecialModelPtr chosen;
    if (m_specialList)
        for (const auto &s : m_specialList->special_list())
            if (s->isSelected().intValue() == 1)
                chosen = s;
    // Nothing chosen, or a choice without an id, asks the user to choose.
    if (!chosen || chosen->base_id().isNull()) {
        showProgressHUDString(QStringLiteral("请选择专题"));
        return;
    }
    const BXActionPtr action = detailAction(QStringLiteral("special.commit"));
    if (!action)
        return;
    const BXParamDic params = specialCommitParams();
    m_specialDoneBtn->setEnabled(false);
    // While set, updateSpecialDone returns early and the outcome observer does not close the
    // sheet.
    m_specialSending = true;
    QPointer<BXWenZhangInfoViewController> self(this);
    // Sending is cleared before buttonDone and updateSpecialDone run, so the note check sees no
    // send out.
    auto done = [self, buttonDone = buttonDone(&BXWenZhangInfoViewController::m_specialDoneBtn)](const QString &text) {
        if (self)
            self->m_specialSending = false;
        buttonDone(text);
        if (self)
            self->updateSpecialDone();
    };
    BXApiHelper::defaultBXApiHelper()->apiSpecialCommitRequest(
        action, params, {},
        [self, done](int status, const QString &info, const BXData &) {
            AnalyticsClient::shared().event(QStringLiteral("article_recommentd_special_ok"));
            // Success closes the sheet; done then says the info for every outcome.
            if (self && status == 1)
                self->onClickSpecialCancel();
            done(info);
        },
        [done](int, const QString &info) { done(info); }, [done](const QString &text) { done(text); });
}
