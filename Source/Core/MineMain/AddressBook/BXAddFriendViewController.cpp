#include "Source/Core/MineMain/AddressBook/BXAddFriendViewController.h"
#include "BaseLib/Service/requestTools/BXOutcomeText.h"

#include "AppDelegate/AppDelegate.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Platform/Foundation/AppConfig.h"
#include "Platform/Foundation/DebugLog.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/Services/Pinyin.h"
#include <thread>
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIView.h"
#include "Source/Category/BXUtilityFunc.h"
#include "Source/Category/UIViewBUIView.h"
#include "Source/Core/LoginAndRegister/UI/BXAccountViews.h"
#include "Source/Core/MineMain/AddressBook/BXAddressBookTableCell.h"
#include "Source/Views/BXChangeNotice.h"
#include "Source/Views/BXUnknownState.h"
#include "Source/Views/TabBarController/BXTabBarController.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Source/Views/Collect/BXAlertCancelKey.h"
#include "Source/Views/PublicController/BXSayFailure.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QHash>
#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <utility>

namespace {
const QString kFirstOpen = QStringLiteral("firstOpenAddressBook");
const QString kLoadTime = QStringLiteral("AddressBookLoadTime");
const QString kAccess = QStringLiteral("AddressBookAccess"); // "granted" / "denied"
const QString kFile = QStringLiteral("AddressBookFile");
std::function<QString()> &chooser()
{
    static std::function<QString()> c;
    return c;
}

// Users whose follow got no answer, with the place of that write in the order of writes. The kept
// list (and any list answered before it) still holds the state it was told before: even once a read
// on another screen has settled the follow, their rows wait until an upload asked from then on has
// answered. A follow accepted since, or another sign-in, ends the doubt.
QHash<qint64, quint64> &followDoubts()
{
    static QHash<qint64, quint64> doubts;
    return doubts;
}

void watchFollowDoubts()
{
    static QPointer<QObject> watcher;
    if (watcher || !QCoreApplication::instance())
        return;
    watcher = new QObject(QCoreApplication::instance());
    BXUnknownWrites::observe(watcher, [](const BXChange &record, bool known) {
        if (!known && record.kind == BXChangeKind::Follow)
            followDoubts().insert(record.id, BXReads::writesAccepted());
    });
    BXChanges::observe(watcher, {BXChangeKind::Follow, BXChangeKind::Account}, [](const BXChange &change) {
        if (change.kind == BXChangeKind::Account)
            followDoubts().clear();
        else if (!change.info.value(QStringLiteral("unknown")).toBool() && !change.isReplay())
            followDoubts().remove(change.id);
    });
}

qint64 userIdOf(const BXAddressBookModelPtr &m)
{
    const BXUserPtr user = m ? m->user() : nullptr;
    if (!user || user->base_id().json().isNull() || user->base_id().json().isUndefined())
        return 0;
    return user->base_id().longLongValue();
}
}

BXAddFriendViewController::BXAddFriendViewController(QObject *parent)
    : BXCustomViewController(parent)
{
    // A friend followed or not anywhere (this screen's own buttons included): its row shows it. A
    // follow whose answer never came (or a tap on a row that waits for one) may have been made: the
    // list is asked for again, unless it was asked since.
    BXChanges::observe(this, {BXChangeKind::Follow}, [this](const BXChange &change) {
        if (!applyChange(_bxAddressBookList, change).touched)
            return;
        if (_tableView)
            _tableView->reloadData();
        if (change.info.value(QStringLiteral("unknown")).toBool() && !change.isReplay() && m_uploadAsked < change.write())
            askAgainWhenShown();
    });
    watchFollowDoubts();
    BXUnknownWrites::observe(this, [this](const BXChange &record, bool known) { followUnknown(record, known); });
    m_askAgain = new BXAskWhileUnknown(this, [this] { return rowsWait(); }, [this] {
        // Hidden: it asks as it next appears.
        if (isVisible())
            askServiceAgain();
        else
            m_askOnShow = true;
    });
    m_reader = new AddressBook::Reader(this);
    // The pinyin rules take a tenth of a second to build: not on the first keystroke.
    std::thread([] { Pinyin::warmUp(); }).detach();
    _keyArr = BXAddressBookSections::keys();
}

BXAddFriendViewController::~BXAddFriendViewController() = default;

void BXAddFriendViewController::setFileChooserForTests(std::function<QString()> c)
{
    chooser() = std::move(c);
}

QString BXAddFriendViewController::contactsFile()
{
    const QString given = AppConfig::value(QStringLiteral("contacts")).toString();
    return given.isEmpty() ? UserDefaults::standard().objectForKey(kFile).toString() : given;
}

BXChanges::Applied BXAddFriendViewController::applyChange(const BXAddressBookListPtr &list, const BXChange &change)
{
    if (!list)
        return {};
    const auto data = list->data();
    return BXChanges::apply(BXModelList(data.cbegin(), data.cend()), change, false);
}

QString BXAddFriendViewController::askForFile()
{
    if (chooser())
        return chooser()();
    return QFileDialog::getOpenFileName(view(), QStringLiteral("选择通讯录"), QString(),
                                        QStringLiteral("vCard (*.vcf *.vcard);;所有文件 (*)"));
}

int BXAddFriendViewController::returnUploadTime(const QDateTime &date, const QDateTime &now)
{
    const qint64 secs = date.secsTo(now);
    if (secs < 0)
        return std::numeric_limits<int>::max(); // a date in the future is not trusted
    const double d = secs / 86400.0;
    return d <= 1 ? 0 : int(d);
}

bool BXAddFriendViewController::isSearchMode() const
{
    return _searchTextField && !_searchTextField->text().isEmpty();
}

void BXAddFriendViewController::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    AnalyticsClient::shared().event(QStringLiteral("my_contacts"));
    hideNaviBar(false);
    setNaviBarTitle(QStringLiteral("通讯录朋友"));
    setNarLineLabelColor(QColor(156, 156, 156));
    setNaviBarLeftBtn(BXCustomNaviBarView::createLeftNavViewNormal(QStringLiteral("icon_fanhui"), this,
                                                                  "BXleftNavToRootButtonClicked"),
                      nullptr);
    // Another file at any time: an old export, or someone else's, is put right here.
    auto *choose = new UIButton();
    choose->setObjectName(QStringLiteral("chooseFileBarBtn"));
    choose->setTitle(QStringLiteral("选择其他文件"));
    choose->setTitleFont(UIFont::systemFont(14));
    choose->setTitleColor(QColor(74, 74, 74));
    choose->setFrame(QRectF(UI::screenWidth() - 96, BXUtilityFunc::statusBarHeight(), 92, 44));
    QPointer<BXAddFriendViewController> self(this);
    choose->addAction([self]() {
        if (self)
            self->chooseAnotherFile();
    });
    setNaviBarRightBtn(choose, choose);
    UserDefaults::standard().setObject(QStringLiteral("1"), kFirstOpen);
}

void BXAddFriendViewController::viewHasBeenLoad()
{
    const double k = UI::designScale();
    const double W = UI::screenWidth();
    const double top = GetviewNaviBarHeight();
    auto *bar = new UIView(QRectF(0, top, W, 35 * k), view());
    bar->setObjectName(QStringLiteral("searchBar"));
    auto *barLine = new UIView(QRectF(0, 35 * k - 0.5, W, 0.5), bar);
    barLine->setBackgroundColor(QColor(117, 117, 117));
    auto *box = new UIView(QRectF((W - 305 * k) / 2, (35 * k - 23 * k) / 2, 305 * k, 23 * k), bar);
    box->setBackgroundColor(Qt::white);
    BXAccountViews::roundCorners(box, 5);
    const QPixmap icon = UIImage::named(QStringLiteral("icon_serch"));
    const QSizeF is(std::min(16.0, icon.width() / icon.devicePixelRatio()), std::min(16.0, icon.height() / icon.devicePixelRatio()));
    auto *iconView = new UIImageView(icon, box);
    iconView->setFrame(QRectF(5, (23 * k - is.height()) / 2, is.width(), is.height()));
    const double fx = 5 + is.width() + 5;
    _searchTextField = BXAccountViews::textField(box, QStringLiteral("_searchTextField"), QStringLiteral("想找好友，这里搜"),
                                                 QRectF(fx, 0, 305 * k - fx, 23 * k));
    _searchTextField->setFont(UIFont::systemFont(11.5 * k));
    _searchTextField->setClearButtonEnabled(true);
    connect(_searchTextField, &QLineEdit::returnPressed, this, [this]() { onReturnPressed(); });
    connect(_searchTextField, &QLineEdit::textChanged, this, [this](const QString &t) { onTextChanged(t); });
    bar->show();

    const double tableTop = top + 35 * k;
    _tableView = new UIPullingTableView(QRectF(0, tableTop, W, UI::screenHeight() - tableTop), this, view());
    _tableView->setObjectName(QStringLiteral("_tableView"));
    _tableView->setHeaderOnly(true);
    _tableView->setSeparatorStyle(UITableView::SeparatorStyle::None);
    _tableView->show();

    showLoadingClearcolorWithTitle(QString(), QStringLiteral("加载中..."));
    AppDelegate *app = AppDelegate::shared();
    BXAddressBookListPtr kept = app ? app->bxAddressBookList() : nullptr;
    const QVariant when = UserDefaults::standard().objectForKey(kLoadTime);
    if (kept && !kept->data().isEmpty() && when.canConvert<QDateTime>() && when.toDateTime().isValid()
        && returnUploadTime(when.toDateTime()) < 1) {
        _bxAddressBookList = kept;
        doArrangeAddressBookList();
        // The kept answer was given before a follow whose outcome nobody knows: asked for again.
        if (rowsWait())
            askServiceAgain();
    } else {
        loadSystemAddressBook();
    }
}

QRectF BXAddFriendViewController::indexBarFrame() const
{
    const double m = UI::screenHeight() / 568.0;
    const double top = GetviewNaviBarHeight();
    return QRectF(UI::screenWidth() - 30, 60 * m + top + 5, 30, UI::screenHeight() - top - 39 * m - 60 * m - 10);
}

void BXAddFriendViewController::requestInTable(UIPullingTableView *, bool isReStartLoading)
{
    if (isReStartLoading)
        tableViewRefresh();
}

void BXAddFriendViewController::tableViewRefresh()
{
    loadSystemAddressBook();
}

void BXAddFriendViewController::showOverlay(const QString &text, bool withImage)
{
    const double k = UI::designScale();
    const double top = GetviewNaviBarHeight() + 35 * k;
    createListNullview(text, QRectF(0, top, UI::screenWidth(), UI::screenHeight() - top),
                       withImage ? UIImage::named(QStringLiteral("icon_jiazai_logo")) : QPixmap());
}

void BXAddFriendViewController::endLoading()
{
    removLoadingMessage();
    if (_tableView)
        _tableView->tableViewDidFinishedLoading();
}

void BXAddFriendViewController::loadSystemAddressBook()
{
    const QString access = UserDefaults::standard().objectForKey(kAccess).toString();
    if (access == QLatin1String("denied")) {
        removeaddress();
        return;
    }
    if (access != QLatin1String("granted")) {
        askConsent();
        return;
    }
    chooseFileThenRead();
}

void BXAddFriendViewController::askConsent()
{
    auto *alert = new UIAlertView(QStringLiteral("“荟页”想访问您的通讯录"),
                                  QStringLiteral("选择一个通讯录文件（vCard），用来找到通讯录中使用荟页的好友"), nullptr,
                                  QStringLiteral("不允许"), {QStringLiteral("好")});
    alert->setObjectName(QStringLiteral("consentAlert"));
    QPointer<BXAddFriendViewController> self(this);
    showWithCompletionHandler(alert, [self](int index) {
        if (!self)
            return;
        UserDefaults::standard().setObject(index == 1 ? QStringLiteral("granted") : QStringLiteral("denied"), kAccess);
        if (index == 1)
            self->chooseFileThenRead();
        else
            self->removeaddress();
    });
}

void BXAddFriendViewController::chooseFileThenRead()
{
    // A file chosen on this screen is read until another is chosen; else the given one, else the kept one.
    QString path = m_chosenFile.isEmpty() ? contactsFile() : m_chosenFile;
    if (path.isEmpty()) {
        path = askForFile();
        if (path.isEmpty()) {
            removeaddress();
            return;
        }
        keepFile(path);
    }
    readFile(path);
}

// Choosing a file is the consent to read it.
void BXAddFriendViewController::keepFile(const QString &path)
{
    m_chosenFile = path;
    UserDefaults::standard().setObject(path, kFile);
    UserDefaults::standard().setObject(QStringLiteral("granted"), kAccess);
}

void BXAddFriendViewController::chooseAnotherFile()
{
    const QString path = askForFile();
    if (path.isEmpty())
        return; // the message and its offer stay
    keepFile(path);
    RemoveListNullview();
    showLoadingClearcolorWithTitle(QString(), QStringLiteral("加载中..."));
    readFile(path);
}

void BXAddFriendViewController::showNothingToTake(const QString &text)
{
    endLoading();
    showOverlay(text, false);
    // The overlay's own layer holds the offer, so it goes with the message.
    auto *overlay = UI::viewWithTag(view(), 1000);
    auto *layer = overlay ? overlay->findChild<QWidget *>(QStringLiteral("nullListLayer")) : nullptr;
    auto *label = layer ? layer->findChild<QWidget *>(QStringLiteral("nullListLabel")) : nullptr;
    if (!label)
        return;
    const double k = UI::designScale();
    const QSizeF size(120 * k, 31.5 * k);
    auto *button = BXAccountViews::button(layer, QStringLiteral("chooseFileBtn"), QStringLiteral("选择其他文件"),
                                          QRectF((UI::frame(layer).width() - size.width()) / 2,
                                                 UI::frame(label).bottom() + 10, size.width(), size.height()),
                                          QColor(255, 84, 84));
    button->setTitleFont(UIFont::systemFont(14));
    BXAccountViews::roundCorners(button, 5);
    QPointer<BXAddFriendViewController> self(this);
    button->addAction([self]() {
        if (self)
            self->chooseAnotherFile();
    });
}

void BXAddFriendViewController::readFile(const QString &path)
{
    QPointer<BXAddFriendViewController> self(this);
    m_reader->read(path, [self](bool ok, const QString &error, const QList<AddressBook::Entry> &entries) {
        if (!self)
            return;
        if (ok)
            BXLog(QStringLiteral("访问通讯录成功"));
        else
            BXLog(QStringLiteral("address book: %1").arg(error));
        self->m_addressBookTemp = entries;
        self->RemoveListNullview();
        if (entries.isEmpty()) {
            // A file that gave no one says why (missing, empty, not a vCard, undecodable),
            // not "no access", and offers to choose another.
            self->showNothingToTake(error.isEmpty() ? QStringLiteral("无通讯录") : error);
            return;
        }
        self->loadHuiYeAddressBook();
    });
}

void BXAddFriendViewController::removeaddress()
{
    endLoading();
    showOverlay(QStringLiteral("无法访问通讯录"), false);
    auto *alert = new UIAlertView(QStringLiteral("温馨提示"),
                                  QStringLiteral("请选择一个通讯录文件（vCard，.vcf），荟页才能找到通讯录中的好友。"), nullptr,
                                  QStringLiteral("选择文件"), {QStringLiteral("取消")});
    BXAlertCancelKey::install(alert, 1);
    QPointer<BXAddFriendViewController> self(this);
    showWithCompletionHandler(alert, [self](int index) {
        if (!self || index != 0)
            return;
        // The desktop's settings for the address book: choose the file again.
        const QString path = self->askForFile();
        if (!path.isEmpty())
            self->keepFile(path);
        self->BXpopRootView();
    });
}

// The contacts read from the file, or (a list kept from an earlier upload) those its answer names.
QJsonArray BXAddFriendViewController::contactsToUpload() const
{
    QJsonArray data;
    auto add = [&data](const QString &name, const QString &mobile) {
        data.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("mobile"), mobile}});
    };
    if (!m_addressBookTemp.isEmpty()) {
        for (const AddressBook::Entry &e : m_addressBookTemp)
            add(e.name, e.mobile);
    } else if (_bxAddressBookList) {
        for (const BXAddressBookModelPtr &m : _bxAddressBookList->data())
            if (m)
                add(m->name(), m->mobile());
    }
    return data;
}

bool BXAddFriendViewController::rowWaits(const BXAddressBookModelPtr &m)
{
    const qint64 id = userIdOf(m);
    return id && (followDoubts().contains(id) || BXChanges::stateUnknown(m->user()));
}

bool BXAddFriendViewController::rowsWait() const
{
    if (!_bxAddressBookList || (followDoubts().isEmpty() && !BXUnknownWrites::any()))
        return false;
    const auto data = _bxAddressBookList->data();
    return std::any_of(data.cbegin(), data.cend(), [](const BXAddressBookModelPtr &m) { return rowWaits(m); });
}

// A friend's follow became unknown, or the service said what it holds (this list's answer, or a read
// on another screen, a user's page say): the rows are drawn again, and the pauses run while one waits.
void BXAddFriendViewController::followUnknown(const BXChange &record, bool known)
{
    if (!applyChange(_bxAddressBookList, record).touched)
        return;
    if (_tableView)
        _tableView->reloadData();
    m_askAgain->update();
    if (!known)
        return;
    // Settled by another screen's read, this list still holds the state it was told before: it asks
    // what the service holds now. Its own answer, handed out right after the settle, makes it needless.
    const int answers = m_answers;
    QPointer<BXAddFriendViewController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, answers] {
            if (self && self->m_answers == answers)
                self->askAgainWhenShown();
        },
        Qt::QueuedConnection);
}

void BXAddFriendViewController::askAgainWhenShown()
{
    if (isVisible())
        askServiceAgain();
    else
        m_askOnShow = true;
}

void BXAddFriendViewController::viewWillAppear(bool animated)
{
    BXCustomViewController::viewWillAppear(animated);
    if (std::exchange(m_askOnShow, false))
        askServiceAgain();
}

// Quietly: the rows stay as they are until the answer comes, and a failure says nothing (the rows
// that wait keep waiting, and the next pause asks again).
void BXAddFriendViewController::askServiceAgain()
{
    if (!_bxAddressBookList || _bxAddressBookList->data().isEmpty())
        return;
    if (m_uploading) {
        m_askAfterUpload = true;
        return;
    }
    loadHuiYeAddressBook(true);
}

void BXAddFriendViewController::uploadEnded()
{
    m_uploading = false;
    m_quietUpload = false;
    m_askAgain->update();
    if (std::exchange(m_askAfterUpload, false))
        askAgainWhenShown();
}

void BXAddFriendViewController::loadHuiYeAddressBook(bool quiet)
{
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    BXActionPtr action = BXApiHelper::actionWithRel(QStringLiteral("contacts.check_data"),
                                                    lunch ? lunch->actions() : QList<BXActionPtr>());
    if (!action) {
        endLoading();
        return;
    }
    const QJsonArray data = contactsToUpload();
    m_uploading = true;
    m_quietUpload = quiet;
    m_uploadAsked = BXReads::writesAccepted();
    BXParamDic params;
    params.insert(QStringLiteral("data"), QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
    BXLog(QStringLiteral("uploading %1 address-book entries").arg(data.size()));
    QPointer<BXAddFriendViewController> self(this);
    BXApiHelper::defaultBXApiHelper()->apiContactsCheckDataRequest(
        action, params, {},
        [self](int apiStatus, const QString &info, const BXData &d) {
            if (!self)
                return;
            ++self->m_answers;
            const bool quiet = self->m_quietUpload;
            auto list = d.as<BXAddressBookList>();
            if (apiStatus != 1 || !list) {
                // A refusal keeps the list kept from an earlier upload, and its time; one asked for
                // another sign-in shows the refusal instead of the previous account's rows.
                self->endLoading();
                if (self->m_askedForNewSignIn)
                    self->showRefusalForNewSignIn(info);
                else if (!info.isEmpty() && !quiet)
                    self->showProgressHUDString(info);
                self->uploadEnded();
                return;
            }
            self->m_askedForNewSignIn = false;
            // Asked after a follow whose outcome was unknown: the answer is the service's word on it.
            for (const BXAddressBookModelPtr &m : list->data())
                if (const qint64 id = userIdOf(m); id && followDoubts().value(id, ~quint64(0)) <= self->m_uploadAsked)
                    followDoubts().remove(id);
            self->_bxAddressBookList = list;
            UserDefaults::standard().removeObjectForKey(kLoadTime);
            UserDefaults::standard().setObject(QDateTime::currentDateTimeUtc(), kLoadTime);
            if (AppDelegate *app = AppDelegate::shared())
                app->setBxAddressBookList(list);
            if (apiStatus == 1 && list && !list->data().isEmpty())
                self->doArrangeAddressBookList();
            self->endLoading();
            if (!info.isEmpty() && !quiet)
                self->showProgressHUDString(info);
            self->uploadEnded();
        },
        [self](int, const QString &info) {
            if (self)
                self->uploadFailed(info);
        },
        [self](const QString &text) {
            if (self)
                self->uploadFailed(text);
        });
}

void BXAddFriendViewController::uploadFailed(const QString &text)
{
    endLoading();
    if (m_askedForNewSignIn)
        showRefusalForNewSignIn(text);
    else if (!text.isEmpty() && !m_quietUpload)
        showProgressHUDString(text);
    uploadEnded();
}

void BXAddFriendViewController::showRefusalForNewSignIn(const QString &text)
{
    // The rows were the previous sign-in's (its follow states, its own entry): they go, and the
    // empty list says why.
    _bxAddressBookList.reset();
    _sectionDic.clear();
    iSerchABRecordRefListArray.clear();
    m_search.reset({});
    if (m_indexBar)
        m_indexBar->hide();
    if (_tableView)
        _tableView->reloadData();
    showOverlay(text.isEmpty() ? QStringLiteral("网络异常，加载失败") : text, false);
}

void BXAddFriendViewController::doArrangeAddressBookList()
{
    if (!_bxAddressBookList || _bxAddressBookList->data().isEmpty()) {
        endLoading();
        return;
    }
    const auto data = _bxAddressBookList->data();
    _sectionDic = BXAddressBookSections::arrange(data);
    m_search.reset(data);
    RemoveListNullview();
    if (!m_indexBar) {
        m_indexBar = new BXAIMTableViewIndex(view());
        m_indexBar->setObjectName(QStringLiteral("indexBar"));
        UI::setFrame(m_indexBar, indexBarFrame());
        m_indexBar->setDelegate(this);
    }
    m_indexBar->setIndexes(_keyArr);
    m_indexBar->show();
    m_indexBar->raise();
    if (_tableView)
        _tableView->reloadData();
    // A text in the field keeps the list in search mode: the new list is searched for it, so
    // the list shows its matches or says there are none rather than going blank.
    if (isSearchMode())
        searchWithString(_searchTextField->text());
    endLoading();
}

int BXAddFriendViewController::numberOfSectionsInTableView(UITableView *)
{
    if (isSearchMode())
        return 1;
    return _sectionDic.isEmpty() ? 0 : int(_keyArr.size());
}

int BXAddFriendViewController::tableViewNumberOfRowsInSection(UITableView *, int section)
{
    if (isSearchMode())
        return int(iSerchABRecordRefListArray.size());
    return int(_sectionDic.value(_keyArr.value(section)).size());
}

BXAddressBookModelPtr BXAddFriendViewController::recordAt(const IndexPath &p) const
{
    if (isSearchMode())
        return iSerchABRecordRefListArray.value(p.row);
    return _sectionDic.value(_keyArr.value(p.section)).value(p.row);
}

double BXAddFriendViewController::tableViewHeightForRowAtIndexPath(UITableView *, const IndexPath &)
{
    return 70 * UI::designScale();
}

UITableViewCell *BXAddFriendViewController::tableViewCellForRowAtIndexPath(UITableView *table, const IndexPath &p)
{
    auto *cell = qobject_cast<BXAddressBookTableCell *>(
        table->dequeueReusableCellWithIdentifier(QStringLiteral("BXAddressBookTableCell")));
    if (!cell)
        cell = new BXAddressBookTableCell();
    const BXAddressBookModelPtr m = recordAt(p);
    cell->loadCellDataWith(m);
    cell->actionButton()->setEnabled(!m || !m_sending.contains(m.get()));
    // A follow this list doubts (its own write got no answer) says the follow's sentence too.
    QString note = m ? BXChanges::waitingNote(m->user()) : QString();
    if (note.isEmpty() && rowWaits(m))
        note = BXUnknownWrites::outcomeText(QStringLiteral("user.follow"));
    BXChanges::showWaiting(cell->actionButton(), note);
    QPointer<BXAddFriendViewController> self(this);
    cell->setOnClickActionCallBack([self](const BXAddressBookModelPtr &r) {
        if (self)
            self->startAction(r);
    });
    return cell;
}

double BXAddFriendViewController::tableViewHeightForHeaderInSection(UITableView *, int section)
{
    if (isSearchMode() || _sectionDic.value(_keyArr.value(section)).isEmpty())
        return 0;
    return 15 * UI::designScale();
}

QWidget *BXAddFriendViewController::tableViewViewForHeaderInSection(UITableView *, int section)
{
    if (isSearchMode() || _sectionDic.value(_keyArr.value(section)).isEmpty())
        return nullptr;
    const double h = 15 * UI::designScale();
    auto *header = new UIView(QRectF(0, 0, UI::screenWidth(), h));
    header->setBackgroundColor(QColor(211, 211, 211));
    auto *l = BXAccountViews::label(header, _keyArr.value(section), QRectF(15, 0, h, h), 11, Qt::white);
    l->setTextAlignment(Qt::AlignCenter);
    return header;
}

void BXAddFriendViewController::tableViewDidSelectRowAtIndexPath(UITableView *, const IndexPath &)
{
    if (_searchTextField)
        _searchTextField->clearFocus();
}

void BXAddFriendViewController::scrollViewWillBeginDragging(UIScrollView *)
{
    if (_searchTextField)
        _searchTextField->clearFocus();
}

void BXAddFriendViewController::tableViewIndexBar(BXAIMTableViewIndex *, int index)
{
    if (!_tableView || isSearchMode() || index < 0 || index >= _keyArr.size())
        return;
    if (_sectionDic.value(_keyArr.at(index)).isEmpty())
        return;
    // The first row at the top, whole: below its section's header, which stays there.
    const double y = _tableView->rectForHeaderInSection(index).y() - _tableView->contentInset().top();
    _tableView->setContentOffset(
        QPointF(_tableView->contentOffset().x(),
                std::clamp(y, _tableView->minimumOffset().y(), _tableView->maximumOffset().y())),
        false);
}

void BXAddFriendViewController::onReturnPressed()
{
    _searchTextField->clearFocus();
    if (_searchTextField->text().isEmpty()) {
        (new UIAlertView(QStringLiteral("提示"), QStringLiteral("搜索内容不能为空！"), nullptr, QStringLiteral("确定"), {}))
            ->show();
        return;
    }
    iSerchABRecordRefListArray.clear();
    searchWithString(_searchTextField->text());
}

void BXAddFriendViewController::searchWithString(const QString &q)
{
    iSerchABRecordRefListArray = m_search.search(q);
    RemoveListNullview();
    if (!iSerchABRecordRefListArray.isEmpty()) {
        if (m_indexBar)
            m_indexBar->hide();
        if (_tableView)
            _tableView->reloadData();
    } else {
        if (_tableView)
            _tableView->reloadData();
        showOverlay(QStringLiteral("暂无数据"), true);
    }
}

void BXAddFriendViewController::onTextChanged(const QString &text)
{
    if (m_clearing)
        return;
    const bool deleted = text.size() < m_lastText.size();
    m_lastText = text;
    if (!deleted)
        return;
    // Any deletion empties the field and brings the whole list back.
    m_clearing = true;
    _searchTextField->clear();
    m_clearing = false;
    m_lastText.clear();
    iSerchABRecordRefListArray.clear();
    RemoveListNullview();
    doArrangeAddressBookList();
}

void BXAddFriendViewController::signInChanged()
{
    const ATAccountPtr account = BXCDataHelper::sharedInstance()->account();
    m_signedOut = !(account && account->active());
    // The account's follow states are not a guest's: the list is asked for again.
    if (_bxAddressBookList && _tableView) {
        m_askedForNewSignIn = true;
        PullingTable(_tableView).reloadInPlace();
    }
}

void BXAddFriendViewController::startAction(BXAddressBookModelPtr m)
{
    if (!m || m_sending.contains(m.get()))
        return;
    BXUserPtr user = m->user();
    if (user && m_signedOut) {
        // Signed out while the list was open: following needs an account.
        BXTabBarController::showLoginGate(this);
        return;
    }
    if (!user || user->base_id().json().isNull() || user->base_id().json().isUndefined()) {
        doInviteWith(m);
        return;
    }
    // A follow whose outcome nobody knows is not sent again, nor undone: the service is asked.
    if (rowWaits(m)) {
        askServiceAgain();
        return;
    }
    const int fr = user->follower_status().intValue();
    const int fg = user->following_status().intValue();
    if (fr != 0 && fr != 1)
        return;
    if (fg == 1)
        doFollow(m, false);
    else if (fg == 0)
        doFollow(m, true);
}

void BXAddFriendViewController::doFollow(BXAddressBookModelPtr m, bool follow)
{
    BXActionPtr action = BXApiHelper::actionWithRel(follow ? QStringLiteral("user.follow") : QStringLiteral("user.unfollow"),
                                                    _bxAddressBookList ? _bxAddressBookList->actions() : QList<BXActionPtr>());
    BXParamDic params;
    params.insert(QStringLiteral("id"), m->user()->base_id().json().toVariant());
    m_sending.insert(m.get());
    if (_tableView)
        _tableView->reloadData();
    QPointer<BXAddFriendViewController> self(this);
    auto done = [self, m]() {
        if (!self)
            return;
        self->m_sending.remove(m.get());
        if (self->_tableView)
            self->_tableView->reloadData();
    };
    // The new state reaches the rows as the follow is announced (before this answer's block).
    auto success = [self, done](int, const QString &info, const BXData &) {
        if (!self)
            return;
        done();
        if (!info.isEmpty())
            self->showProgressHUDString(info);
    };
    const BXSayFailure fail = BXSayFailure::on(this, done);
    if (follow)
        BXApiHelper::defaultBXApiHelper()->apiUserFollowRequest(action, params, {}, success, fail.sys, fail.http);
    else
        BXApiHelper::defaultBXApiHelper()->apiUserUnFollowRequest(action, params, {}, success, fail.sys, fail.http);
}

void BXAddFriendViewController::doInviteWith(const BXAddressBookModelPtr &m)
{
    BXLunchPtr lunch = BXApiHelper::defaultBXApiHelper()->bxLunch();
    BXActionPtr action = BXApiHelper::actionWithRel(QStringLiteral("contacts.invite"),
                                                    lunch ? lunch->actions() : QList<BXActionPtr>());
    if (!action)
        return;
    BXParamDic params;
    params.insert(QStringLiteral("mobile"), m->mobile());
    QPointer<BXAddFriendViewController> self(this);
    const BXSayFailure fail = BXSayFailure::on(this);
    BXApiHelper::defaultBXApiHelper()->apiContactsInviteRequest(
        action, params, {},
        [self](int, const QString &info, const BXData &) {
            if (self && !info.isEmpty())
                self->showProgressHUDString(info);
        },
        fail.sys, fail.http);
}
