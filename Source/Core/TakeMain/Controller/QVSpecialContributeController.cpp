/*
 * A screen where the user searches their own articles by keyword, picks one row and sends it to
 * the delegate with ✓. Each search gets a sequence number, so only the answer to the latest
 * keyword is drawn, and a repeat of the keyword on screen asks nothing. The chosen article's id
 * (m_baseId) drives the row marks, ✓'s look and the BXHeldSend built in setWriteOf. That held-send
 * asks the opener what a contribution of the current choice would write. A change record showing
 * that this exact contribution was made closes the screen. viewDidLoad builds the navigation
 * buttons and viewHasBeenLoad builds the table and search field; the methods that draw guard
 * against either being absent.
 */
#include "Source/Core/TakeMain/Controller/QVSpecialContributeController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIExtras.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Core/TakeMain/UI/QVSpecialContributeCell.h"

namespace {
// Height of the table header holding the search field, the hint label and the divider; the divider
// takes its last 0.5 point.
const double kMainViewHeight = 62;

QString idText(const QJsonValue &v)
{
    if (v.isDouble())
        return QString::number(qint64(v.toDouble()));
    return v.toString();
}
}

QVSpecialContributeController::QVSpecialContributeController(QObject *parent)
    : BXCustomViewController(parent)
{
    setTitle(QStringLiteral("投稿"));
}

QVSpecialContributeController::~QVSpecialContributeController() = default;

// A delegate that is a QObject is also tracked through a QPointer, so delegate() can tell that it
// was destroyed. A plain delegate is kept as a raw pointer only.
void QVSpecialContributeController::setDelegate(QVSpecialContributeControllerDelegate *d)
{
    m_delegate = d;
    QObject *o = dynamic_cast<QObject *>(d);
    m_delegateObject = o;
    m_delegateIsObject = o != nullptr;
}

// Null once a QObject delegate is gone, so the raw pointer is never used after its object died.
QVSpecialContributeControllerDelegate *QVSpecialContributeController::delegate() const
{
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

// Only the first call builds the BXHeldSend; later calls just replace the function it consults.
// The held-send's first callback returns what would be written for the current choice, and its
// second callback redraws ✓ whenever the held state changes.
void QVSpecialContributeController::setWriteOf(std::function<std::optional<BXHeldSend::Write>(const QJsonValue &)> writeOf)
{
    m_writeOf = std::move(writeOf);
    if (m_held)
        return;
    // The callbacks can fire after the screen is destroyed; each one checks this guard first.
    QPointer<QVSpecialContributeController> self(this);
    m_held = new BXHeldSend(
        this,
        [self]() -> std::optional<BXHeldSend::Write> {
            // With no choice or no function there is nothing to compare, so nothing is held.
            if (!self || !self->m_writeOf || idText(self->m_baseId).isEmpty())
                return std::nullopt;
            return self->m_writeOf(self->m_baseId);
        },
        [self](bool) {
            if (self)
                self->drawDone();
        });
    // Sent all the same at the user's word, when nothing the topic shows can say whether it was made.
    m_held->setSendAgain([self] {
        if (self)
            self->backAction(kDoneTag);
    });
    // The topic's list says the chosen article was contributed: the screen leaves as after its answer.
    BXUnknownWrites::observe(this, [self](const BXChange &record, bool known) {
        // Only changes that are known, marked made and of rel "special.commit" are considered.
        if (!self || !known || !record.info.value(QStringLiteral("made")).toBool()
            || record.info.value(QStringLiteral("rel")).toString() != QLatin1String("special.commit"))
            return;
        // What ✓ would send right now, used to tell whether the recorded contribution is the one
        // on screen.
        const std::optional<BXHeldSend::Write> chosen = self->m_writeOf ? self->m_writeOf(self->m_baseId) : std::nullopt;
        const QVariantMap key = record.info.value(QStringLiteral("key")).toMap();
        // Both ids must match: the record key's article against the choice, and its special
        // against the write's "id" parameter. A contribution of another article or to another
        // topic leaves the screen open.
        if (chosen && key.value(QStringLiteral("article")).toString() == idText(self->m_baseId)
            && key.value(QStringLiteral("special")).toString() == chosen->params.value(QStringLiteral("id")).toString())
            self->BXpopView();
    });
}

// The table, which carries the search field in its header, is the only form view.
QList<QWidget *> QVSpecialContributeController::formViews() const
{
    return {m_tableView.data()};
}

// ✓ shows once an article is chosen, and is drawn live only when a tap sends it: not while an
// identical contribution's outcome is unknown.
void QVSpecialContributeController::drawDone()
{
    // Before viewDidLoad there is no button to draw.
    if (!m_doneButton)
        return;
    const bool chosen = !idText(m_baseId).isEmpty();
    const bool held = contributeHeld();
    m_doneButton->setVisible(chosen);
    m_doneButton->setEnabled(chosen && !held);
    m_doneButton->setImage(UIImage::named(held ? QStringLiteral("huiduihao") : QStringLiteral("导航确认")));
}

void QVSpecialContributeController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    hideNaviBar(false);
    setNaviBarTitle(QStringLiteral("投稿"));
    setNarLineLabelColor(QColor(156, 156, 156));

    auto *back = new UIButton();
    back->setObjectName(QStringLiteral("backBtn"));
    UI::setTag(back, kBackTag);
    back->setImage(UIImage::named(QStringLiteral("icon_fanhui")));
    UI::setFrame(back, QRectF(0, 20, 66, 44));
    // Back leaves without telling the delegate anything.
    back->addAction([this] { backAction(kBackTag); });
    setNaviBarLeftBtn(back, back);

    auto *done = new UIButton();
    done->setObjectName(QStringLiteral("doneButton"));
    UI::setTag(done, kDoneTag);
    done->setImage(UIImage::named(QStringLiteral("导航确认")));
    // Pinned to the right edge of the navigation bar; it stays hidden until drawDone sees a
    // choice.
    UI::setFrame(done, QRectF(UI::screenWidth() - 66, 20, 66, 44));
    done->addAction([this] { backAction(kDoneTag); });
    setNaviBarRightBtn(done, done);
    done->hide();
    m_doneButton = done;
}

// The table sits below the 64-point navigation bar. Its header view holds the search field, so the
// field scrolls with the list.
void QVSpecialContributeController::viewHasBeenLoad()
{
    const double W = UI::screenWidth();
    const double H = UI::screenHeight();
    m_tableView = new UIPullingTableView(QRectF(0, 64, W, H - 64), this, view());
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setSeparatorStyle(UITableView::SeparatorStyle::None);
    m_tableView->setHeaderOnly(false);
    m_tableView->setFooterOnly(true);
    UI::setBackgroundColor(m_tableView, Qt::transparent);
    // Scrolling stays off until the first search turns it on.
    m_tableView->setScrollEnabled(false);

    auto *main = new UIView();
    main->setObjectName(QStringLiteral("mainView"));
    main->setBackgroundColor(Qt::white);
    UI::setFrame(main, QRectF(0, 0, W, kMainViewHeight));
    m_searchBar = new UITextField(main);
    m_searchBar->setObjectName(QStringLiteral("searchBar"));
    m_searchBar->setPlaceholder(QStringLiteral("搜索我的文章"));
    m_searchBar->setFont(UIFont::systemFont(14));
    m_searchBar->setStyleSheet(QStringLiteral("QLineEdit { background: #F2F2F2; border: none; border-radius: 5px; padding: 0 8px; }"));
    UI::setFrame(m_searchBar, QRectF(10, 7, W - 20, 30));
    m_headerLabel = new UILabel(main);
    m_headerLabel->setObjectName(QStringLiteral("headerLabel"));
    m_headerLabel->setText(QStringLiteral("选择一篇你的文章投稿"));
    m_headerLabel->setFont(UIFont::systemFont(11));
    m_headerLabel->setTextColor(QColor(150, 150, 150));
    UI::setFrame(m_headerLabel, QRectF(15, 41, W - 30, 18));
    m_lineView = new UIView(main);
    m_lineView->setObjectName(QStringLiteral("lineView"));
    m_lineView->setBackgroundColor(QColor(211, 211, 211));
    UI::setFrame(m_lineView, QRectF(0, kMainViewHeight - 0.5, W, 0.5));
    m_searchBar->show();
    m_headerLabel->hide();
    m_lineView->hide();
    m_mainView = main;
    m_tableView->setTableHeaderView(main);
    main->show();
    m_tableView->show();

    // Every change of the text searches, as the return key does.
    connect(m_searchBar, &QLineEdit::textChanged, this, [this] { textFieldShouldReturn(); });
    // The return key searches through the same path as a text change.
    connect(m_searchBar, &QLineEdit::returnPressed, this, [this] { textFieldShouldReturn(); });
    // Without a search action nothing could be asked.
    if (!m_action()) {
        // This special topic takes no contributions: say so rather than show an empty list.
        m_searchBar->setEnabled(false);
        createListNullview(QStringLiteral("该专题暂不接受投稿"), QRectF(0, 64, W, H - 64),
                           UIImage::named(QStringLiteral("icon_jiazai_logo")));
    }
}

void QVSpecialContributeController::viewDidAppear(bool animated)
{
    BXCustomViewController::viewDidAppear(animated);
    // Focus goes to the field on each appearance, so typing can start at once.
    if (m_searchBar)
        m_searchBar->setFocus();
}

void QVSpecialContributeController::scrollViewWillBeginDragging(UIScrollView *)
{
    // Dragging the list ends editing and drops the keyboard.
    UIKeyboard::endEditing(view());
}

// Non-empty text searches. Empty text resets the screen: it drops any answer still on its way,
// forgets the keyword and the model, clears the choice and empties the table. It always returns
// true.
bool QVSpecialContributeController::textFieldShouldReturn()
{
    if (!m_searchBar)
        return true;
    const QString text = m_searchBar->text();
    if (!text.isEmpty()) {
        m_headerLabel->show();
        m_lineView->show();
        search(text);
    } else {
        m_headerLabel->hide();
        m_lineView->hide();
        // Answers still on their way belong to a keyword that is gone.
        ++m_searchSeq;
        m_lastKeyword.clear();
        m_model = nullptr;
        clearChoice();
        RemoveListNullview();
        PullingTable(m_tableView).reInitAllData();
        m_tableView->reloadData();
    }
    return true;
}

// Spaces are stripped before comparing and sending, so " ab c " asks for "abc", and adding a space
// repeats the keyword on screen.
void QVSpecialContributeController::search(const QString &text)
{
    m_tableView->setScrollEnabled(true);
    if (!m_action()) {
        // With no action the spinner ends and the list is marked at its end.
        m_tableView->tableViewDidFinishedLoading();
        m_tableView->setReachedTheEnd(true);
        return;
    }
    QString keyword = text;
    keyword.remove(QLatin1Char(' '));
    if (keyword.isEmpty()) {
        // Nothing to look for: an answer still on its way is for a keyword that is gone.
        ++m_searchSeq;
        m_lastKeyword.clear();
        m_tableView->tableViewDidFinishedLoading();
        return;
    }
    // The return key after typing, or a space added, asks the same again: the list and
    // the choice on screen stay.
    if (keyword == m_lastKeyword)
        return;
    m_lastKeyword = keyword;
    // Every later search, and every clearing of the field, bumps the counter. An answer carrying
    // an older number is then ignored.
    const quint64 seq = ++m_searchSeq;
    QPointer<QVSpecialContributeController> self(this);
    // Shared by the error-status and transport-failure paths.
    auto failed = [self, seq](const QString &text) {
        if (!self || seq != self->m_searchSeq)
            return;
        self->m_lastKeyword.clear(); // the same keyword may be tried again
        self->m_tableView->tableViewDidFinishedLoading();
        self->Removehttperrorview();
        // When the failure is shown inside the list, its placeholder is moved below the search
        // field; otherwise any text goes to a brief message.
        if (self->showFailureInEmptyList(text, self->m_tableView))
            self->keepSearchBarClear();
        else if (!text.isEmpty())
            self->showProgressHUDString(text);
    };
    BXApiHelper::defaultBXApiHelper()->apiHomeCategoryArticle(
        m_action(), {{QStringLiteral("keyword"), keyword}}, {},
        [self, seq](int apiStatus, const QString &info, const BXData &data) {
            // Only the answer to the latest keyword is shown.
            if (!self || seq != self->m_searchSeq)
                return;
            self->RemoveListNullview();
            const BXCategoryArticleModelPtr m = data.as<BXCategoryArticleModel>();
            // A result needs status 1 and an article-list model; anything else is treated as
            // refused.
            if (apiStatus == 1 && m) {
                self->showResult(m);
            } else {
                self->m_lastKeyword.clear(); // a refused keyword may be asked again
                if (!info.isEmpty())
                    self->showProgressHUDString(info);
            }
            // The spinner ends for every answer that is still current.
            self->m_tableView->tableViewDidFinishedLoading();
        },
        [failed](int, const QString &info) { failed(info); }, failed);
}

// The list's empty view starts below the search field, which stays in reach.
void QVSpecialContributeController::keepSearchBarClear()
{
    // The placeholder is the view tagged 1000. Its frame becomes the table's bounds moved down 45
    // points.
    if (QWidget *placeholder = UI::viewWithTag(m_tableView, 1000))
        UI::setFrame(placeholder, UI::bounds(m_tableView).adjusted(0, 45, 0, 0));
}

// A new answer replaces the model and rebinds the single section tagged "1". The tap handler reads
// that section back by the same tag.
void QVSpecialContributeController::showResult(const BXCategoryArticleModelPtr &m)
{
    m_model = m;
    // A new list: the choice starts over, so what is sent is always on screen.
    clearChoice();
    const QList<BXArticleModelPtr> rows = m->article_list();
    PullingTable kit(m_tableView);
    kit.reInitAllData();
    m_tableView->reloadData();
    if (!rows.isEmpty()) {
        kit.bindCell(&QVSpecialContributeCell::cellClass(), BXModelAryMake(rows), nullptr, QStringLiteral("1"));
        // The list holds one page only.
        m_tableView->setReachedTheEnd(true);
    } else {
        const QRectF f = UI::frame(m_tableView);
        // The empty view starts 45 points below the table's top, so the search field above it
        // stays tappable.
        createListNullview(QStringLiteral("暂无数据"), QRectF(0, f.y() + 45, f.width(), f.height() - 45),
                           UIImage::named(QStringLiteral("icon_jiazai_logo")));
        m_tableView->setReachedTheEnd(true);
    }
}

// Pulling for more ends at once: results come as one page.
void QVSpecialContributeController::requestInTable(UIPullingTableView *table, bool)
{
    // One page only.
    table->tableViewDidFinishedLoading();
    table->setReachedTheEnd(true);
}

// Compares ids as text. With no choice nothing matches, so a row whose base_id is empty is never
// marked.
bool QVSpecialContributeController::isChosen(const BXModelPtr &record) const
{
    return record && !idText(m_baseId).isEmpty() && idText(record->fieldValue(QStringLiteral("base_id"))) == idText(m_baseId);
}

void QVSpecialContributeController::clearChoice()
{
    // Undefined is the "nothing chosen" value that base_id() reports.
    m_baseId = QJsonValue(QJsonValue::Undefined);
    m_beforRow = -1;
    // The held-send is refreshed before ✓ is redrawn, so contributeHeld() already reflects the
    // empty choice.
    if (m_held)
        m_held->update();
    drawDone();
    // Reloading lets configureCell remove the mark from every row.
    if (m_tableView)
        m_tableView->reloadData();
}

// Marks come from m_baseId rather than from the cell, so reused cells show the current choice.
void QVSpecialContributeController::configureCell(BXBindableCell *cell, const IndexPath &, UITableView *)
{
    if (auto *row = qobject_cast<QVSpecialContributeCell *>(cell))
        row->setSelected(isChosen(row->model_source()));
}

// Tapping the chosen row clears the choice; tapping another row chooses it in place of the old
// one.
void QVSpecialContributeController::tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    const BXModelAryPtr rows = PullingTable(table).getDataAryInSectionTag(QStringLiteral("1"));
    // With no section "1" bound there are no rows, and the tap does nothing.
    const BXModelPtr record = rows ? rows->at(indexPath.row) : nullptr;
    if (!record)
        return;
    if (isChosen(record)) {
        clearChoice();
        return;
    }
    m_baseId = record->fieldValue(QStringLiteral("base_id"));
    m_beforRow = indexPath.row;
    // The held-send is updated first, so drawDone sees whether the new choice's contribution is
    // held.
    if (m_held)
        m_held->update();
    drawDone();
    // Only visible cells are redrawn here; others pick up their mark in configureCell when shown.
    for (UITableViewCell *c : table->visibleCells())
        if (auto *row = qobject_cast<QVSpecialContributeCell *>(c))
            row->setSelected(isChosen(row->model_source()));
}

// Done hands the choice to the delegate, and both tags then leave the screen. Done does nothing at
// all while there is no choice or the contribution is held.
void QVSpecialContributeController::backAction(int tag)
{
    if (tag == kDoneTag) {
        // Drawn off, a tap sends nothing.
        if (idText(m_baseId).isEmpty() || contributeHeld())
            return;
        // The id is copied before the delegate call; the screen is popped right after.
        const QJsonValue chosen = m_baseId;
        // A destroyed delegate gives null here, and then the screen just leaves.
        if (QVSpecialContributeControllerDelegate *d = delegate())
            d->specialContributeBackWithBaseID(chosen);
    }
    BXpopView();
}
