/*
 * Shows one article's comments in a pulling table, loaded page by page, with a strip at the bottom
 * that opens an input bar above the keyboard. viewHasBeenLoad builds the table, strip, dimming
 * control and bar, then starts the first refresh; the table then calls requestInTable for each
 * page. Sending a comment posts it and restarts the list, and deleting one's own comment asks
 * first and restarts on success. m_generation numbers each restart so that answers to an earlier
 * load are dropped. m_gone, once set, hides the list and box for good. m_kept and m_unknownComment
 * follow a comment whose send got no answer until a later first page can show it.
 */
#include "Source/Core/Public/Controller/BXWenZhangCommentViewController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "BaseLib/Service/requestTools/BXRecordGone.h"
#include "BaseLib/Service/requestTools/JHttpRequest.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/Input/UIKeyboardWatcher.h"
#include "Platform/UI/UIKeyCommands.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Category/UIViewBUIView.h"
#include "Source/Core/Public/UI/BXArticleCommentCell.h"
#include "Source/Core/Public/UI/BXCommentBar.h"
#include "Source/Core/Visitor/Controller/BXFangKeMineViewController.h"
#include "Source/Views/Collect/BXAlertCancelKey.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "Source/Views/BXChangeNotice.h"
#include "Source/Views/PublicController/BXSayFailure.h"

#include <QEvent>

namespace {
// Tag of the single section that every row is bound into and read back from.
const QString kSection = QStringLiteral("1");
// Height of the bottom write strip; the table stops this far above the screen's bottom.
constexpr double kStripHeight = 36;
constexpr double kBarHeight = 50;
// Passed both to the request's list-head scope and to listHeadAs, so the raw read and the rows
// made both stop at the same count.
constexpr qsizetype kMaxPageRows = BXWenZhangCommentViewController::kPageRows;
}

BXWenZhangCommentViewController::BXWenZhangCommentViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXWenZhangCommentViewController::~BXWenZhangCommentViewController() = default;

void BXWenZhangCommentViewController::say(const QString &text)
{
    // Empty text shows nothing, so callers can pass the service's info without checking it first.
    if (!text.isEmpty())
        showProgressHUDString(text);
}

void BXWenZhangCommentViewController::removeSpinner()
{
    // Only the first load's spinner: removing the loading message also takes away a brief
    // message shown just before (a deletion's "删除成功").
    if (!m_spinner)
        return;
    // Clearing the flag first makes every later call a no-op, so the loading message shown in
    // viewHasBeenLoad is removed at most once.
    m_spinner = false;
    removLoadingMessage();
}

void BXWenZhangCommentViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    hideNaviBar(false);
    setNaviBarTitle(QStringLiteral("评论"));
    setNarLineLabelColor(QColor(156, 156, 156));
    setNaviBarLeftBtn(BXCustomNaviBarView::createLeftNavViewNormal(QStringLiteral("icon_fanhui"), nullptr,
                                                                   "BXleftNavButtonClicked"),
                      nullptr);
}

void BXWenZhangCommentViewController::viewHasBeenLoad()
{
    const double W = UI::screenWidth(), H = UI::screenHeight();
    // The table fills the space between the 64-point top and the strip: on a 667-point screen it
    // spans y 64 to 631, a height of 667 - 36 - 64 = 567.
    m_table = new UIPullingTableView(QRectF(0, 64, W, H - kStripHeight - 64), this, view());
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setSeparatorStyle(UITableView::SeparatorStyle::None);
    m_table->show();

    // The write-comment strip.
    m_strip = new UIView(QRectF(0, H - kStripHeight, W, kStripHeight), view());
    m_strip->setObjectName(QStringLiteral("btnCommentView_"));
    m_strip->setBackgroundColor(QColor(248, 248, 248));
    auto *topLine = new UIView(QRectF(0, 0, W, 0.5), m_strip);
    topLine->setBackgroundColor(QColor(0, 0, 0, 26));
    m_stripTitle = new UILabel(QRectF(10, 5, W - 20, kStripHeight - 10), m_strip);
    m_stripTitle->setObjectName(QStringLiteral("btnCommentTitle_"));
    m_stripTitle->setText(QStringLiteral("  写评论..."));
    m_stripTitle->setFont(UIFont::systemFont(13));
    m_stripTitle->setTextColor(QColor(160, 160, 160));
    m_stripTitle->setStyleSheet(QStringLiteral("border: 0.5px solid rgb(129,129,129); border-radius: 10px;"));
    // Every callback below captures this guard and does nothing once the controller is destroyed.
    QPointer<BXWenZhangCommentViewController> self(this);
    m_stripBtn = new UIButton(m_strip);
    m_stripBtn->setObjectName(QStringLiteral("btnComment_"));
    // The button covers the whole strip, so a tap anywhere on it opens the input.
    m_stripBtn->setFrame(QRectF(0, 0, W, kStripHeight));
    m_stripBtn->addAction([self] {
        if (self)
            self->onClickComment();
    });
    m_strip->show();

    // The dimming control, then the input bar above it.
    m_bgControl = new UIView(QRectF(0, 0, W, H), view());
    m_bgControl->setObjectName(QStringLiteral("bgControl"));
    m_bgControl->setBackgroundColor(QColor(0, 0, 0, 0));
    UIKeyCommands::escapeTaps(new UITapGestureRecognizer(m_bgControl, [self](UITapGestureRecognizer *) {
        if (self)
            self->finishEdit();
    }));
    m_bgControl->hide();

    // The bar starts at the view's bottom edge; placeAbove later moves it to sit on the keyboard.
    const BXCommentBar bar = BXCommentBar::make(view(), QRectF(0, UI::frame(view()).height() - kBarHeight, W, kBarHeight),
                                                7, 9, [self] {
                                                    if (self)
                                                        self->onClickSubmitComment();
                                                });
    m_commentBar = bar.bar;
    m_text = bar.text;
    m_submitBtn = bar.send;
    // Shows the kept text in the strip's title while the bar is closed, and opens the bar with any
    // comment on this article whose outcome is unknown.
    m_kept = new BXKeptComment(this, m_commentBar, m_text);
    m_kept->showWhenClosed(m_stripTitle);
    // A comment on this article whose outcome is unknown: the bar opens with it and its note.
    m_kept->takeUnknown(m_params.value(QStringLiteral("id")).toLongLong());
    // Lets eventFilter resign the text view when an event ends editing on the view.
    view()->installEventFilter(this);

    // Keyboard changes are passed on only while m_keyboardWatching is true, that is, between
    // viewWillAppear and viewWillDisappear.
    m_keyboard = BXCommentBar::followKeyboard(
        this, m_text, [this] { return m_keyboardWatching; },
        [this](bool shown, double seconds) { keyboardChanged(shown, seconds); });

    // The article deleted on another screen of this Quiv.
    BXChanges::observe(this, {BXChangeKind::Article}, [this](const BXChange &change) {
        // Only an article change that deletes this screen's own id takes the screen down.
        if (BXRecordGone::deletes(change, BXChangeKind::Article, m_params.value(QStringLiteral("id")).toLongLong()))
            showGone(QStringLiteral("这篇文章已被删除"));
    });

    showLoadingClearcolorWithTitle(QString(), QStringLiteral("加载中..."));
    // Set after the message is shown, so removeSpinner has something to remove; launchRefreshing
    // then brings the first requestInTable as a restart.
    m_spinner = true;
    m_table->launchRefreshing();
}

bool BXWenZhangCommentViewController::goneBy(int apiStatus, const QString &info)
{
    // Any other status returns false, and the caller handles the answer as usual.
    if (!BXRecordGone::says(apiStatus))
        return false;
    showGone(info);
    return true;
}

void BXWenZhangCommentViewController::showGone(const QString &text)
{
    // A second report, for instance a change notice after an api status, does nothing, so
    // articleGone is emitted once.
    if (m_gone)
        return;
    m_gone = true;
    removeSpinner();
    // Editing ends before the bar is hidden, so the keyboard closes as well.
    finishEdit();
    // No list to pull, no box to write in: nothing more is asked of it or sent about it.
    for (QWidget *w : {static_cast<QWidget *>(m_table), static_cast<QWidget *>(m_strip),
                       static_cast<QWidget *>(m_commentBar), static_cast<QWidget *>(m_bgControl)})
        if (w)
            w->hide();
    const QString said = text.isEmpty() ? QStringLiteral("这篇文章已被删除") : text;
    // The message covers everything below the 64-point top, where the hidden table was.
    showRecordGone(said, QRectF(0, 64, UI::screenWidth(), UI::screenHeight() - 64));
    emit articleGone(said);
}

void BXWenZhangCommentViewController::viewWillAppear(bool animated)
{
    BXCustomViewController::viewWillAppear(animated);
    m_keyboardWatching = true;
}

void BXWenZhangCommentViewController::viewWillDisappear(bool animated)
{
    BXCustomViewController::viewWillDisappear(animated);
    m_keyboardWatching = false;
}

bool BXWenZhangCommentViewController::eventFilter(QObject *o, QEvent *e)
{
    // The event's type first: while the view is being destroyed, it must not be read.
    if (UIKeyboard::endsEditing(e) && o == view())
        UIKeyboardWatcher::resignFirstResponder(m_text);
    return BXCustomViewController::eventFilter(o, e);
}

void BXWenZhangCommentViewController::finishEdit() { UIKeyboard::endEditing(view()); }

void BXWenZhangCommentViewController::onClickComment()
{
    if (!m_text)
        return;
    // A comment whose outcome is not known (or known not made) is still the user's to send.
    if (!m_kept || !m_kept->keeps())
        m_text->setText(QString());
    UIKeyboardWatcher::becomeFirstResponder(m_text);
}

void BXWenZhangCommentViewController::keyboardChanged(bool showing, double duration)
{
    // After the article is gone, the bar and dimming stay hidden whatever the keyboard does.
    if (m_gone)
        return;
    const double H = UI::screenHeight();
    const double keyboardY = showing ? H - UIKeyboard::height() : H;
    const ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    // Signed out: the bar is never placed or shown. Only an animated show (duration above zero)
    // also closes editing and opens the login gate on the next main-queue turn.
    if (showing && !(account && account->active())) {
        if (duration > 0) {
            finishEdit();
            QPointer<BXWenZhangCommentViewController> self(this);
            MainQueue::async(this, [self] {
                if (self)
                    BXTabBarController::showLoginGate(self);
            });
        }
        return;
    }
    BXCommentBar::placeAbove(m_commentBar, keyboardY);
    if (showing) {
        // A 10% black tint: int(0.1 * 255) gives alpha 25.
        m_bgControl->setBackgroundColor(QColor(0, 0, 0, int(0.1 * 255)));
        m_bgControl->show();
        m_bgControl->raise();
        m_commentBar->show();
        m_commentBar->raise();
    } else {
        m_bgControl->setBackgroundColor(QColor(0, 0, 0, 0));
        m_bgControl->hide();
        m_commentBar->hide();
    }
}

void BXWenZhangCommentViewController::restart()
{
    // launchRefreshing brings requestInTable as a first page, which bumps m_generation.
    if (m_table)
        m_table->launchRefreshing();
}

void BXWenZhangCommentViewController::requestInTable(UIPullingTableView *table, bool isReStartLoading)
{
    PullingTable kit(table);
    // A restart, or a table with no section yet, asks the first page through m_action; otherwise
    // the model's next_page is asked.
    const bool first = isReStartLoading || !kit.isAnySection();
    const BXActionPtr action = first ? m_action() : (m_model ? m_model->next_page() : nullptr);
    // With no action to ask or a gone article, loading stops and the table is marked at its end,
    // so it pulls no more.
    if (!action || m_gone) {
        removeSpinner();
        table->tableViewDidFinishedLoading();
        table->setReachedTheEnd(true);
        return;
    }
    BXParamDic params;
    // Null values are left out, so an absent id is not sent as an empty one.
    for (auto it = m_params.constBegin(); it != m_params.constEnd(); ++it)
        if (!it.value().isNull())
            params.insert(it.key(), it.value());
    // A restart makes earlier answers stale.
    if (first)
        ++m_generation;
    // Later pages capture the current number without bumping it, so a restart while they wait
    // makes their answers drop too.
    const int generation = m_generation;
    QPointer<BXWenZhangCommentViewController> self(this);
    QPointer<UIPullingTableView> guard(table);
    // True only while the controller and table live and no restart has happened since this request
    // was made.
    auto current = [self, guard, generation] { return self && guard && self->m_generation == generation; };
    auto failed = [self, guard, current](const QString &text) {
        if (!current())
            return;
        guard->tableViewDidFinishedLoading();
        self->removeSpinner();
        self->RemoveListNullview();
        const BXModelAryPtr rows = PullingTable(guard).getDataAryInSectionTag(kSection);
        // The failure is shown inside the empty list when there are no rows; otherwise, or when
        // that method declines, it is shown as a message.
        if (!self->showFailureInEmptyList(text, guard, !rows || rows->isEmpty()))
            self->say(text);
    };
    // Only the rows a page keeps are read of its answer, however long its list.
    const JHttpRequest::ListHeadScope readRows(kMaxPageRows);
    BXApiHelper::defaultBXApiHelper()->apiArticleCommentsRequest(
        action, params, {},
        [self, guard, first, current, generation](int status, const QString &info, const BXData &data) {
            if (!current())
                return;
            UIPullingTableView *t = guard;
            PullingTable kit(t);
            // The gone screen takes over; only the table's loading state is ended.
            if (self->goneBy(status, info)) {
                t->tableViewDidFinishedLoading();
                return;
            }
            self->RemoveListNullview();
            const BXArticleCommentsModelPtr answer = data.as<BXArticleCommentsModel>();
            // Other statuses keep the previous model and rows, and end loading without marking the
            // end.
            if (status == 1 && answer) {
                self->m_model = answer;
                // Records only for the rows a page shows, however long the answer's list.
                const BXModelList rows =
                    BXModel::upcast(answer->listHeadAs<BXCommentModel>(QStringLiteral("comment_list"), kMaxPageRows));
                if (rows.isEmpty()) {
                    // An empty first page, or an empty page on a table with no section, binds an
                    // empty section and shows "暂无数据"; an empty later page leaves the rows as they
                    // are.
                    if (first || !kit.isAnySection()) {
                        kit.bindCell(&BXArticleCommentCell::cellClass(), BXModelAryMake(), nullptr, kSection);
                        self->createListNullview(QStringLiteral("暂无数据"), UI::bounds(t), QPixmap(), t);
                    }
                } else if (first) {
                    // A first page replaces all rows; a later page is appended below them.
                    kit.bindCell(&BXArticleCommentCell::cellClass(), BXModelAryMake(rows), nullptr, kSection);
                } else {
                    kit.addCellModelAry(BXModelAryMake(rows), kSection);
                }
                t->tableViewDidFinishedLoading();
                // Only a page with no rows marks the end, so a page holding rows allows another
                // pull.
                t->setReachedTheEnd(rows.isEmpty());
                // Only a first page is checked for the unknown comment, with the generation its
                // request was made in.
                if (first)
                    self->showOwnCommentIn(rows, generation);
            } else {
                t->tableViewDidFinishedLoading();
            }
            // Runs for every current answer that did not report the article gone, whatever its
            // status.
            self->removeSpinner();
            self->say(info);
        },
        [failed](int, const QString &info) { failed(info); }, [failed](const QString &text) { failed(text); });
}

void BXWenZhangCommentViewController::configureCell(BXBindableCell *cell, const IndexPath &, UITableView *)
{
    // Other cell types get no callbacks.
    auto *row = qobject_cast<BXArticleCommentCell *>(cell);
    if (!row)
        return;
    QPointer<BXWenZhangCommentViewController> self(this);
    row->setOnClickDeleteActionCallBack([self](const BXCommentModelPtr &c) {
        if (self)
            self->doDeleteMyComment(c);
    });
    row->setOnClickHeadImgActionCallBack([self](const BXCommentModelPtr &c) {
        if (self)
            self->openCommenter(c);
    });
}

void BXWenZhangCommentViewController::openCommenter(const BXCommentModelPtr &comment)
{
    if (!comment)
        return;
    auto *home = new BXFangKeMineViewController();
    const BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    // With no lunch data the lookup gets an empty list and so no action.
    home->setM_action(BXApiHelper::actionWithRel(QStringLiteral("user.home"), lunch ? lunch->actions() : QList<BXActionPtr>()));
    home->setBxUser(comment->user());
    BXpushViewController(home);
}

void BXWenZhangCommentViewController::onClickSubmitComment()
{
    // A disabled send button means a send is already out, so a second press is dropped.
    if (!m_text || !m_submitBtn || !m_submitBtn->isEnabled())
        return;
    // The waiting comment that nothing can settle goes again only at the user's word.
    if (m_kept && m_kept->askToSendAgain())
        return;
    const QString text = m_text->text();
    if (text.isEmpty()) {
        showProgressHUDString(QStringLiteral("请输入评论内容"));
        return;
    }
    UIKeyboardWatcher::resignFirstResponder(m_text);
    // The add action comes from the last answer kept; without one the keyboard is already closed
    // and nothing is sent.
    const BXActionPtr action = m_model ? BXApiHelper::actionWithRel(QStringLiteral("article.comment_add"), m_model->actions()) : nullptr;
    if (!action)
        return;
    BXParamDic params;
    const QVariant id = m_params.value(QStringLiteral("id"));
    if (!id.isNull())
        params.insert(QStringLiteral("id"), id);
    params.insert(QStringLiteral("content"), text);
    // The button stays off until an answer or failure runs enable.
    m_submitBtn->setEnabled(false);
    QPointer<BXWenZhangCommentViewController> self(this);
    auto enable = [self] {
        if (self && self->m_submitBtn)
            self->m_submitBtn->setEnabled(true);
    };
    // Failed: the text stays in the box for the user to send again.
    auto keepFailed = [self, text] {
        if (self && self->m_kept)
            self->m_kept->failed(text);
    };
    // On failure, the handler given here keeps the text as failed and turns the button back on;
    // fail.sys and fail.http are handed to the request below.
    const BXSayFailure fail = BXSayFailure::on(this, [enable, keepFailed] {
        keepFailed();
        enable();
    });
    // No answer: the comment may be in. The list asks the service again by itself (its read is
    // stale); the comment, once it comes, shows where an answered one does. The bar keeps the text
    // with the note meanwhile (the same comment again is held back and says the note again).
    auto noAnswer = [self, text, enable, say = fail.http](const QString &failure) {
        // A failure that is not an outcome text is an ordinary failure and goes through fail.http.
        if (!BXUnknownWrites::isOutcomeText(failure)) {
            say(failure);
            return;
        }
        enable();
        if (!self)
            return;
        // A snapshot is taken only when no comment is already waiting, so a repeated lost send
        // keeps the first snapshot.
        if (!self->m_kept->waiting())
            self->noteUnknownComment(text);
        self->m_kept->lost(self->m_params.value(QStringLiteral("id")).toLongLong(), text, failure);
        if (self->isVisible())
            UIKeyboardWatcher::becomeFirstResponder(self->m_text);
    };
    BXApiHelper::defaultBXApiHelper()->apiArticleCommentAddRequest(
        action, params, {},
        [self, enable, keepFailed](int status, const QString &info, const BXData &) {
            // The button comes back on for every answer, before the gone check.
            enable();
            if (!self || self->goneBy(status, info))
                return;
            // Success lets the kept comment go; any other status keeps the text as failed.
            if (status == 1)
                self->m_kept->forget();
            else
                keepFailed();
            self->say(info);
            if (self->m_table) {
                // Rows are cleared and the table redrawn before the restart, so the fresh first
                // page is bound into an empty table.
                PullingTable(self->m_table).reInitAllData();
                self->m_table->reloadData();
            }
            self->restart();
        },
        fail.sys, noAnswer);
}

void BXWenZhangCommentViewController::noteUnknownComment(const QString &text)
{
    // Example: rows a and b held at generation 3; a later first page at generation 4 with rows c,
    // a and b, where c is the user's with the same text, shows c at the top.
    UnknownComment unknown{text, m_generation, {}};
    if (const BXModelAryPtr rows = m_table ? PullingTable(m_table).getDataAryInSectionTag(kSection) : nullptr)
        for (const BXModelPtr &row : rows->rows)
            unknown.held.insert(BXChanges::identityOf(row));
    m_unknownComment = std::move(unknown);
}

void BXWenZhangCommentViewController::showOwnCommentIn(const BXModelList &rows, int generation)
{
    // Only a page asked after the comment went out can tell; it settles it either way.
    if (!m_unknownComment || generation <= m_unknownComment->generation)
        return;
    // Taken out before the search, so it is checked once whether or not a row matches.
    const UnknownComment unknown = *std::exchange(m_unknownComment, std::nullopt);
    for (const BXModelPtr &row : rows) {
        const auto comment = std::dynamic_pointer_cast<BXCommentModel>(row);
        // Trimmed on both sides, so leading or trailing spaces do not stop a match.
        if (comment && BXArticleCommentCell::isOwnComment(comment)
            && comment->content().trimmed() == unknown.text.trimmed()
            && !unknown.held.contains(BXChanges::identityOf(row))) {
            PullingTable(m_table).showAtTop(row);
            return;
        }
    }
}

void BXWenZhangCommentViewController::doDeleteMyComment(const BXCommentModelPtr &comment)
{
    if (!comment)
        return;
    auto *alert = new UIAlertView(QString(), QStringLiteral("确认删除评论？"), nullptr, QStringLiteral("取消"),
                                  {QStringLiteral("确定")});
    alert->setObjectName(QStringLiteral("deleteCommentAlert"));
    alert->setSafeDefault(true);
    // The button order makes 取消 index 0 and 确定 index 1; the key install is given index 0.
    BXAlertCancelKey::install(alert, 0);
    QPointer<BXWenZhangCommentViewController> self(this);
    showWithCompletionHandler(alert, [self, comment](int index) {
        if (!self || index != 1)
            return;
        const BXActionPtr action =
            self->m_model ? BXApiHelper::actionWithRel(QStringLiteral("article.comment_delete"), self->m_model->actions()) : nullptr;
        // Without the delete action or the comment's id, the confirmation sends nothing.
        if (!action || comment->base_id().isNull())
            return;
        BXParamDic params;
        params.insert(QStringLiteral("id"), comment->base_id().json().toVariant());
        const BXSayFailure fail = BXSayFailure::on(self);
        BXApiHelper::defaultBXApiHelper()->apiArticleCommentDeleteRequest(
            action, params, {},
            [self](int status, const QString &info, const BXData &) {
                if (!self)
                    return;
                // Success restarts the list; the info, such as "删除成功", is said whatever the
                // status.
                if (status == 1)
                    self->restart();
                self->say(info);
            },
            fail.sys, fail.http);
    });
}
