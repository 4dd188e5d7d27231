/*
 * Shows a two-section grid of home columns, chosen and others, where a tap moves a column between
 * them. viewDidLoad adds a close button and calls loadData, which fetches the column model through
 * apiMyCategory. loadData takes the chosen list from the server when signed in, or from the stored
 * "category" ids otherwise, and loadCurrentView then builds the grid. touchTile moves tiles and
 * sets m_changed, and backAction then calls orderViewBack, which stores the ids and either sends
 * them through the "my.category_edit" action or hands them to the delegate. Each callback holds a
 * QPointer, so a reply that arrives after the controller is gone touches nothing.
 */
#include "Source/Core/HomeMain/Controller/OrderViewController.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Network/HttpClient.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Source/Core/HomeMain/Controller/BXHomeMainViewController.h"
#include "Source/Core/HomeMain/UI/WQChannelCell.h"

#include <QSet>

namespace {
// Height of the status bar, used to place the close button just below it.
const double kStatusBar = 20;
// True only when an account exists and is active. This decides whether the chosen columns come
// from the server and whether a change is sent back.
bool signedIn()
{
    ATAccountPtr a = BXCDataHelper::sharedInstance()->account();
    return a && a->active();
}
// A null column maps to id 0.
qint64 idOf(const BXCategoryModelPtr &c) { return c ? c->base_id().longLongValue() : 0; }

// A brief message on the screen the user sees once the chooser has gone.
void showOnHome(const QString &text)
{
    // Empty text shows nothing, and the message appears only when the home controller's
    // sharedInstance returns one.
    if (text.isEmpty())
        return;
    if (BXHomeMainViewController *home = BXHomeMainViewController::sharedInstance())
        home->showProgressHUDString(text);
}
}

OrderViewController::OrderViewController(QObject *parent)
    : BXCustomViewController(parent)
{
}

OrderViewController::~OrderViewController() = default;

void OrderViewController::setDelegate(OrderViewControllerDelegate *d)
{
    m_delegate = d;
    // dynamic_cast finds the QObject behind the delegate, so the guard turns null when that object
    // is destroyed. A delegate that is not a QObject leaves the guard null, and orderViewBack then
    // never calls it.
    m_delegateGuard = dynamic_cast<QObject *>(d);
}

void OrderViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    hideNaviBar(false);
    setNaviBarTitle(QStringLiteral("组合栏目"));
    setNarLineLabelColor(QColor(156, 156, 156));
    auto *close = new UIButton();
    close->setObjectName(QStringLiteral("closeButton"));
    close->setImage(UIImage::named(QStringLiteral("icon_x")));
    close->setFrame(QRectF(0, kStatusBar, 66, 44));
    // The close button runs backAction, which stores and sends any change before leaving.
    close->addAction([this] { backAction(); });
    setNaviBarLeftBtn(close, close);
    // Reset on each load, so closing without a tap neither stores nor sends anything.
    m_changed = false;
    loadData();
}

void OrderViewController::loadData()
{
    showLoadingClearcolorWithTitle(QString(), QStringLiteral("加载中..."));
    // Without an action there is nothing to ask for. The empty screen passes on the missing-action
    // reason only when it is the too-large text; any other reason lets showUnread use its own
    // network message.
    if (!m_action) {
        removLoadingMessage();
        showUnread(m_missingActionReason == HttpClient::tooLargeText() ? m_missingActionReason : QString());
        return;
    }
    // The request may outlive the view, so every callback checks this QPointer before touching it.
    QPointer<OrderViewController> self(this);
    auto failed = [self](const QString &text) {
        if (!self)
            return;
        self->removLoadingMessage();
        self->showUnread(text);
    };
    BXApiHelper::defaultBXApiHelper()->apiMyCategory(
        m_action, BXParamDic(), BXParamDic(),
        [self](int status, const QString &info, const BXData &data) {
            if (!self)
                return;
            self->removLoadingMessage();
            if (!info.isEmpty())
                self->showProgressHUDString(info);
            const auto model = data.as<BXMyCategoryModel>();
            // A status other than 1, or a reply that is not a BXMyCategoryModel, leaves the grid
            // unbuilt and shows the empty screen with the server text.
            if (status != 1 || !model) {
                self->showUnread(info);
                return;
            }
            self->m_model = model;
            const QList<BXCategoryModelPtr> all = model->category();
            QList<BXCategoryModelPtr> chosen;
            if (signedIn()) {
                // A column the server lists twice is chosen once.
                QSet<qint64> seen;
                for (const BXCategoryModelPtr &c : model->my_category())
                    if (c && !seen.contains(idOf(c))) {
                        seen.insert(idOf(c));
                        chosen.append(c);
                    }
            } else {
                // When not signed in, the comma-separated ids stored by orderViewBack pick columns
                // in the server's category order. A part that does not parse reads as 0. For
                // example, stored "5, 3" with all = [3,4,5] gives chosen [3,5].
                const QString stored = UserDefaults::standard().objectForKey(QStringLiteral("category")).toString();
                if (!stored.isEmpty()) {
                    // In the server's order; a column stored twice is taken once.
                    QSet<qint64> ids;
                    for (const QString &part : stored.split(QLatin1Char(',')))
                        ids.insert(part.trimmed().toLongLong());
                    for (const BXCategoryModelPtr &c : all)
                        if (c && ids.contains(idOf(c)))
                            chosen.append(c);
                } else {
                    // With nothing stored, the columns marked default are chosen. If none is
                    // marked, every column is chosen, so this branch leaves chosen empty only when
                    // the server lists no columns.
                    for (const BXCategoryModelPtr &c : all)
                        if (c && c->is_default())
                            chosen.append(c);
                    if (chosen.isEmpty())
                        chosen = all;
                }
            }
            // A chosen column is never offered again, whoever is signed in.
            QList<BXCategoryModelPtr> others;
            // taken starts with the chosen ids and grows as others are added, so a column listed
            // twice in all is offered once. For example, chosen [3] with all [3,4,4,5] gives
            // others [4,5].
            QSet<qint64> taken;
            for (const BXCategoryModelPtr &c : chosen)
                taken.insert(idOf(c));
            for (const BXCategoryModelPtr &c : all)
                if (c && !taken.contains(idOf(c))) {
                    taken.insert(idOf(c));
                    others.append(c);
                }
            self->m_selected = chosen;
            self->m_unselected = others;
            self->loadCurrentView();
        },
        [failed](int, const QString &info) { failed(info); },
        // A transport failure shows the view's own text; an answer refused as too large says so.
        [failed](const QString &text) { failed(text == HttpClient::tooLargeText() ? text : QString()); });
}

// The columns could not be read: the empty screen says why rather than staying blank.
void OrderViewController::showUnread(const QString &text)
{
    // Places the empty view below the 64-point bar and raises the navigation bar above it, so the
    // close button stays reachable.
    const double W = UI::screenWidth(), H = UI::screenHeight();
    createListNullview(text.isEmpty() ? QStringLiteral("网络异常，加载失败") : text, QRectF(0, 64, W, H - 64), QPixmap());
    bringNaviBarToTopmost();
}

void OrderViewController::loadCurrentView()
{
    const double W = UI::screenWidth(), H = UI::screenHeight();
    // Any earlier grid is deleted first, so a second successful load leaves a single list in the
    // view.
    if (m_list)
        delete m_list.data();
    auto *list = new UICollectionView(QRectF(0, 64, W, H - 64), view());
    list->setObjectName(QStringLiteral("channelsList"));
    // Four tiles fit in a row: 40 points cover the two 8-point insets and three 8-point gaps. For
    // example, a width of 320 gives a side of 70.
    const double side = (W - 40) / 4;
    list->itemSize = QSizeF(side, side);
    list->minimumInteritemSpacing = 8;
    list->minimumLineSpacing = 8;
    list->sectionInset = QMarginsF(8, 8, 8, 8);
    list->headerReferenceSize = QSizeF(W, 25);
    UI::setBackgroundColor(list, Qt::transparent);
    list->registerCell(QStringLiteral("listCell"), [](const QString &id) { return new WQChannelCell(id); });
    list->setDataSource(this);
    list->setFlowDelegate(this);
    // A tap reaches touchTile with the section and item forming the index path.
    connect(list, &UICollectionView::itemSelected, this, [this](int section, int item) { touchTile({section, item}); });
    list->show();
    m_list = list;
    list->reloadData();
    bringNaviBarToTopmost();
}

int OrderViewController::collectionViewNumberOfItemsInSection(UICollectionView *, int section)
{
    // Section 0 counts the chosen list and any other section counts the remaining columns,
    // matching the two sections declared.
    return int(section == 0 ? m_selected.size() : m_unselected.size());
}

UICollectionViewCell *OrderViewController::collectionViewCellForItemAtIndexPath(UICollectionView *view, const IndexPath &p)
{
    auto *cell = static_cast<WQChannelCell *>(view->dequeueReusableCellWithReuseIdentifier(QStringLiteral("listCell"), p));
    // QList::value returns a null pointer for an out-of-range row instead of failing.
    cell->setModel(p.section == 0 ? m_selected.value(p.row) : m_unselected.value(p.row));
    UI::setBackgroundColor(cell, QColor(180, 180, 180));
    // The only chosen column cannot be taken out: it shows dimmed.
    cell->setSelected(p.section == 0 && p.row == 0 && m_selected.size() < 2);
    return cell;
}

QWidget *OrderViewController::collectionViewViewForSupplementaryElement(UICollectionView *, const QString &kind,
                                                                        const IndexPath &p)
{
    // Only the "header" kind gets a view; every other kind gets null.
    if (kind != QLatin1String("header"))
        return nullptr;
    return p.section == 0 ? creatHeaderView(QStringLiteral("已选栏目"), QStringLiteral("点击删除"))
                          : creatHeaderView(QStringLiteral("待选栏目"), QStringLiteral("点击添加"));
}

QWidget *OrderViewController::creatHeaderView(const QString &title, const QString &describe)
{
    auto *header = new UIView();
    auto *t = new UILabel(QRectF(15, 7, 60, 20), header);
    t->setText(title);
    t->setFont(UIFont::systemFont(15));
    t->setTextColor(Qt::black);
    auto *d = new UILabel(QRectF(95, 7, 150, 20), header);
    d->setText(describe);
    d->setFont(UIFont::systemFont(14));
    d->setTextColor(Qt::lightGray);
    t->show();
    d->show();
    return header;
}

void OrderViewController::touchTile(const IndexPath &p)
{
    // A tap in section 1 appends that column to the chosen list, and a tap in section 0 appends it
    // to the others. Rows out of range are ignored. For example, with chosen [A], tapping A does
    // nothing; with chosen [A,B], tapping A leaves chosen [B] and puts A at the end of the others.
    if (p.section == 1) {
        if (p.row < 0 || p.row >= m_unselected.size())
            return;
        m_selected.append(m_unselected.takeAt(p.row));
    } else {
        if (p.row < 0 || p.row >= m_selected.size() || m_selected.size() < 2)
            return; // the only chosen column stays
        m_unselected.append(m_selected.takeAt(p.row));
    }
    // Set only after a move really happened, and the grid reloads so both sections show the move.
    m_changed = true;
    if (m_list)
        m_list->reloadData();
}

void OrderViewController::backAction()
{
    // The choice is stored only after a tap moved a column. BXleftNavButtonClicked and the
    // notification run either way.
    if (m_changed)
        orderViewBack();
    BXleftNavButtonClicked();
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("Notif_pindaoyindao_image"));
}

void OrderViewController::orderViewBack()
{
    // Without a loaded model nothing is stored and the delegate is not told.
    if (!m_model)
        return;
    m_model->setCategory(m_selected);
    QStringList parts;
    // Ids are joined in chosen order, each once, so chosen [5,3,5] stores "5,3". This is the
    // string loadData splits when the user is not signed in.
    for (const BXCategoryModelPtr &c : m_selected)
        if (!parts.contains(QString::number(idOf(c))))
            parts << QString::number(idOf(c));
    const QString ids = parts.join(QLatin1Char(','));
    UserDefaults::standard().setObject(ids, QStringLiteral("category"));
    UserDefaults::standard().synchronize();

    // Copied so the callbacks keep their own guard and plain pointer, and tell calls the delegate
    // only while its QObject still lives.
    QPointer<QObject> guard = m_delegateGuard;
    OrderViewControllerDelegate *delegate = m_delegate;
    auto tell = [guard, delegate](const std::optional<QString> &value) {
        if (guard && delegate)
            delegate->orderViewBackReloadTableViewData(value);
    };
    // When signed in with something chosen, the server keeps the choice and the delegate hears
    // nullopt only after status 1. Otherwise the ids go to the delegate at once.
    if (!m_selected.isEmpty() && signedIn()) {
        const BXActionPtr edit = BXApiHelper::actionWithRel(QStringLiteral("my.category_edit"), m_model->actions());
        // With no edit action in the model, the choice stays stored here and the delegate is not
        // told.
        if (!edit)
            return;
        showLoadingClearcolorWithTitle(QString(), QStringLiteral("加载中..."));
        BXParamDic params;
        params.insert(QStringLiteral("ids"), ids);
        QPointer<OrderViewController> self(this);
        // Runs on a request or transport failure. The message goes to the home screen because this
        // view may already be gone.
        auto failed = [self](const QString &text) {
            if (self)
                self->removLoadingMessage();
            // The choice is stored here but the server did not take it: say so.
            showOnHome(text.isEmpty() ? QStringLiteral("栏目保存失败") : text);
        };
        BXApiHelper::defaultBXApiHelper()->apiPublicRequest(
            edit, params, BXParamDic(),
            [self, tell](int status, const QString &info, const BXData &) {
                if (self)
                    self->removLoadingMessage();
                // The account is checked again when the reply arrives, so a user who signed out
                // meanwhile does not reach the delegate.
                if (status == 1 && signedIn())
                    tell(std::nullopt);
                if (!info.isEmpty())
                    showOnHome(info);
                else if (status != 1)
                    showOnHome(QStringLiteral("栏目保存失败"));
            },
            [failed](int, const QString &info) { failed(info); }, [failed](const QString &text) { failed(text); });
        return;
    }
    // When not signed in, or with nothing chosen, the delegate gets the joined ids, which are an
    // empty string when nothing is chosen.
    tell(ids);
}
