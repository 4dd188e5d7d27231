#include "ShareExtension/QVShareViewController.h"

#include "Platform/Foundation/Scheduler.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIProgressHUD.h"
#include "ShareExtension/QVShareOutbox.h"
#include "ShareExtension/QVShareRequest.h"
#include "Source/Shared/BXOutcomeNote.h"
#include "Source/Shared/QVPublishImages.h"
#include "Source/Shared/QVReleaseArticleCell.h"
#include "Source/Shared/QVReleaseShareViewItem.h"

#include <QCloseEvent>
#include <QShortcut>
#include <limits>

// The confirm image lives with the account screens' images.
static void initShareImages() { Q_INIT_RESOURCE(accounts); }

namespace {
const int kItemTagBase = 8200;
// Items laid out at most: the first ones of a longer list; the sheet stays quick to open and close.
const int kMaxCategoryItems = QVAddPrepare::kMaxCategories;
const double kBarHeight = 64;
const QString kLoadFailed = QStringLiteral("加载失败");
const QString kPosted = QStringLiteral("发布成功！请转到荟页查看");

bool isSet(const QJsonValue &v) { return QVShareValue::isId(v); }

QColor lineGrey(double alpha)
{
    QColor c(Qt::lightGray);
    c.setAlphaF(alpha);
    return c;
}
// The light backdrop the sheet lies on.
QColor backdropColor() { return QColor(247, 247, 249); }
}

QVShareViewController::QVShareViewController(const QList<QVShareItem> &items, QObject *parent)
    : UIViewController(parent)
    , m_items(items)
{
    setTitle(QStringLiteral("发布到荟页"));
    QVPublishForm::Look look;
    look.paletteInputs = true;
    look.strips = true;
    look.tableName = QStringLiteral("_bottomTableView");
    look.categoryAreaName = QStringLiteral("_middleCollection");
    look.sameId = QVShareValue::sameId;
    m_formView = new QVPublishForm(look, this);
}

QString QVShareViewController::sendingText() { return QStringLiteral("正在发布，请稍候…"); }
QString QVShareViewController::unknownOutcomeText() { return QVPublishForm::unknownOutcomeText(); }

QVShareViewController::~QVShareViewController()
{
    // The magazine table asks this screen for rows; it goes while the screen is whole.
    releaseView();
}

// ---------------------------------------------------------------- start

void QVShareViewController::viewDidLoad()
{
    UIViewController::viewDidLoad();
    QVPublishImages::load();
    initShareImages();
    view()->setBackgroundColor(Qt::transparent);
    // Escape is the desktop's close button.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), view(), this, [this]() { cancelView(); });
    escape->setContext(Qt::WindowShortcut);

    // Every start reads the group store again; nothing is kept between runs.
    const QVShareGroupState state = QVShareGroupState::read();
    m_baseUrl = state.baseUrl();
    if (!state.active || m_baseUrl.isEmpty()) {
        refuse(HudKind::Info, QStringLiteral("您还没有登录哦，快去荟页登录一下吧！"));
        return;
    }
    _launchURL = state.launchURL;
    // A token that cannot travel as a header line is no token, as in Quiv.
    if (state.token.isEmpty() || !QVShareRequest::usableToken(state.token)) {
        refuse(HudKind::Error, QStringLiteral("用户信息错误，请到客户端重新登录"));
        return;
    }
    _user_Token = state.token;
    showHud(HudKind::Spinner, QString());
    loadText();
}

void QVShareViewController::loadText()
{
    const QVShareLink found = QVShareIntake::findLink(m_items);
    if (!found.ok()) {
        refuse(HudKind::Info, found.refusalText());
        return;
    }
    _base_url = found.link;
    initUI();
}

void QVShareViewController::refuse(HudKind kind, const QString &text)
{
    showHud(kind, text);
    dispatchTimeCancel();
}

void QVShareViewController::initUI()
{
    const QRectF screen(0, 0, UI::screenWidth(), UI::screenHeight());
    auto *shadow = new UIView(screen, view());
    shadow->setObjectName(QStringLiteral("_shadowView"));
    shadow->setBackgroundColor(backdropColor());
    UI::setAlpha(shadow, 0);
    shadow->show();
    shadow->lower();
    _shadowView = shadow;
    // A spinner shown before the backdrop moves onto it, under the top bar.
    if (m_hud)
        m_hud->moveToView(shadow);
    initMainView();
    requestReleasehttpdata();
}

void QVShareViewController::initMainView()
{
    const double W = UI::screenWidth();
    auto *bar = new UIView(QRectF(0, 0, W, kBarHeight), _shadowView);
    bar->setObjectName(QStringLiteral("_navBar"));
    bar->setBackgroundColor(Qt::white);
    _navBar = bar;

    auto *line = new UIView(QRectF(0, 63, W, 1), bar);
    line->setBackgroundColor(lineGrey(0.8));

    auto *close = new UIButton(bar);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFrame(QRectF(0, 20, 66, 44));
    close->setImage(UIImage::named(QStringLiteral("icon_x")));
    close->addAction([this]() { cancelView(); });
    _closeButton = close;

    auto *done = new UIButton(bar);
    done->setObjectName(QStringLiteral("doneButton"));
    done->setFrame(QRectF(W - 66, 20, 66, 44));
    done->setImage(UIImage::named(QStringLiteral("导航确认")), UIButton::Normal);
    done->setImage(UIImage::named(QStringLiteral("huiduihao")), UIButton::Disabled);
    done->setEnabled(false);
    done->setExclusiveTouch(true);
    done->addAction([this]() { updateToQuiv(); });
    _doneButton = done;

    auto *title = new UILabel(QRectF(66, 20, W - 132, 44), bar);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setText(QStringLiteral("发布到荟页"));
    title->setFont(UIFont::boldSystemFont(16));
    title->setTextColor(Qt::black);
    title->setTextAlignment(Qt::AlignHCenter);
    bar->show();
    bar->raise();
}

void QVShareViewController::viewDidAppear(bool animated)
{
    UIViewController::viewDidAppear(animated);
    // The window manager's close is the close button too.
    if (QWidget *w = view()->window(); w && w != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = w;
        w->installEventFilter(this);
    }
    QPointer<UIView> shadow(_shadowView);
    if (!shadow)
        return;
    UI::animate(this, 0.3, [shadow](double t) {
        if (shadow)
            UI::setAlpha(shadow, t);
    });
}

bool QVShareViewController::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::Close && o == m_watchedWindow && !m_ended) {
        // The window stays until the sheet has ended, so a post on its way is answered first.
        static_cast<QCloseEvent *>(e)->ignore();
        cancelView();
        return true;
    }
    return UIViewController::eventFilter(o, e);
}

// ---------------------------------------------------------------- messages and closing

void QVShareViewController::showHud(HudKind kind, const QString &text, double hideAfter)
{
    dismissHud();
    QWidget *host = _shadowView ? static_cast<QWidget *>(_shadowView) : static_cast<QWidget *>(view());
    UIProgressHUD *hud = UIProgressHUD::showHUDAddedTo(host, true);
    hud->setObjectName(QStringLiteral("shareHUD"));
    if (kind == HudKind::Spinner) {
        hud->setMode(UIProgressHUD::Mode::Indeterminate);
        hud->setSquare(text.isEmpty());
        hud->setLabelText(text);
    } else {
        hud->setMode(UIProgressHUD::Mode::Text);
        hud->setLabelText(text);
        if (kind == HudKind::Error)
            hud->setColor(QColor(150, 32, 32, 220));
        else if (kind == HudKind::Success)
            hud->setColor(QColor(28, 120, 64, 220));
    }
    m_hud = hud;
    m_hudKind = kind;
    m_hudText = text;
    // The top bar stays above every message: closing works in any state.
    if (_navBar)
        _navBar->raise();
    QPointer<QVShareViewController> self(this);
    QPointer<UIProgressHUD> mine(hud);
    hud->setCompletionBlock([self, mine]() {
        if (self && self->m_hud == mine) {
            self->m_hudKind = HudKind::None;
            self->m_hudText.clear();
        }
    });
    if (hideAfter >= 0)
        hud->hide(true, hideAfter);
    if (!text.isEmpty())
        emit messageShown(kind, text);
}

void QVShareViewController::sayUnknown(bool on)
{
    QWidget *host = _shadowView ? static_cast<QWidget *>(_shadowView) : static_cast<QWidget *>(view());
    const QString text = unknownOutcomeText();
    if (!on) {
        BXOutcomeNote::hide(host);
        if (m_hudText == text) {
            m_hudKind = HudKind::None;
            m_hudText.clear();
        }
        return;
    }
    // It lasts while it holds: never over a field, a magazine or the category choice.
    dismissHud();
    QList<QWidget *> form;
    if (m_formView && m_formView->scrollView())
        form << m_formView->scrollView();
    BXOutcomeNote::show(host, text, form, kBarHeight);
    if (_navBar)
        _navBar->raise();
    m_hudKind = HudKind::Info;
    m_hudText = text;
    emit messageShown(HudKind::Info, text);
}

void QVShareViewController::dismissHud()
{
    if (m_hud)
        m_hud->hide(false);
    m_hud = nullptr;
    m_hudKind = HudKind::None;
    m_hudText.clear();
}

void QVShareViewController::dispatchTimeCancel()
{
    MainQueue::after(1.5, this, [this]() { cancelView(); });
}

void QVShareViewController::cancelView()
{
    if (m_closing)
        return;
    m_formView->endEditing();
    // The post's answer decides what the close reports: it is waited for (the request ends by
    // its deadline), then shown, then the sheet closes.
    if (m_posting) {
        if (!m_closeAfterPost) {
            m_closeAfterPost = true;
            showHud(HudKind::Spinner, sendingText());
        }
        return;
    }
    m_closing = true;
    QPointer<UIView> shadow(_shadowView);
    QPointer<QVShareViewController> self(this);
    auto finish = [self]() {
        if (!self)
            return;
        self->m_ended = true;
        emit self->closed(self->m_posted);
    };
    if (!shadow) {
        MainQueue::async(this, finish);
        return;
    }
    const double from = UI::alpha(shadow);
    UI::animate(
        this, 0.3,
        [shadow, from](double t) {
            if (shadow)
                UI::setAlpha(shadow, from * (1.0 - t));
        },
        finish);
}

// ---------------------------------------------------------------- prepare

void QVShareViewController::requestReleasehttpdata()
{
    if (!m_request)
        m_request = new QVShareRequest(this);
    m_request->setBaseUrl(m_baseUrl);
    const QUrl url = QVShareRequest::join(m_baseUrl, QStringLiteral("article/add_prepare"));
    m_request->get(url, {{QStringLiteral("url"), _base_url}}, _user_Token, [this](const QVShareAnswer &a) {
        // A failure is never read as "no magazines": it shows and the sheet stays open.
        if (!a.httpOk() || !a.isJson || a.sysStatus() != 1 || a.apiStatus() != 1) {
            const QString info = a.isJson ? a.info() : QString();
            showHud(HudKind::Error, info.isEmpty() ? kLoadFailed : info);
            return;
        }
        const auto *made = std::any_cast<QVAddPreparePtr>(&a.record);
        m_addPrepare = made && *made ? *made : QVAddPrepare::modelFromDictionary(a.data());
        if (!m_addPrepare->magazine_list.isEmpty())
            dismissHud();
        else
            refuse(HudKind::Info, QStringLiteral("你还没有荟页,快去客户端创建第一个荟页吧！"));
        settingView();
        emit formShown();
    }, [](const QVShareAnswer &a) -> std::any {
        // The records are made on the thread that parsed the answer.
        return QVAddPrepare::modelFromDictionary(a.data());
    });
}

QList<QVMagazinePtr> QVShareViewController::magazines() const
{
    return m_addPrepare ? m_addPrepare->magazine_list : QList<QVMagazinePtr>();
}

// ---------------------------------------------------------------- form

void QVShareViewController::settingView()
{
    if (m_formView->scrollView())
        return; // built once
    const double W = UI::screenWidth();
    const double H = UI::screenHeight();
    QList<QVPublishForm::Category> categories;
    if (m_addPrepare)
        for (const QVCategoryPtr &c : m_addPrepare->category_list.mid(0, kMaxCategoryItems)) {
            const int id = QVShareValue::toInt(c->base_id);
            categories << QVPublishForm::Category{c->base_id, QVShareValue::text(c->base_id), c->name,
                                                  id > std::numeric_limits<int>::max() - kItemTagBase ? id : id + kItemTagBase};
        }
    m_formView->build(
        _shadowView, QRectF(0, kBarHeight, W, H - kBarHeight), this, this, categories,
        [](const QRectF &frame, QWidget *area) {
            auto *item = new QVReleaseShareViewItem(frame, area);
            item->setSelected(false);
            return item;
        },
        [this](QVReleaseCategoryItem *item) { touchBtns(qobject_cast<QVReleaseShareViewItem *>(item)); });

    // Filling: the prepared title and link; the recommendation starts empty.
    const std::shared_ptr<QVURLContent> prepared = m_addPrepare ? m_addPrepare->url_content : nullptr;
    UITextField *title = m_formView->titleField();
    title->setText(prepared ? prepared->title : QString());
    title->setCursorPosition(0);
    m_formView->linkField()->setPlaceholder(prepared ? prepared->url : QString());

    UIScrollView *scroll = m_formView->scrollView();
    scroll->setContentOffset(QPointF(0, 0));
    scroll->show();
    if (_navBar)
        _navBar->raise();
    if (m_hud)
        m_hud->raise();
    if (_navBar)
        _navBar->raise();
    m_formView->table()->reloadData();
}

// ---------------------------------------------------------------- choices

QVShareOutbox *QVShareViewController::outbox()
{
    if (!m_outbox)
        m_outbox = std::make_unique<QVShareOutbox>();
    return m_outbox.get();
}

void QVShareViewController::updateDoneButton()
{
    if (!_doneButton)
        return;
    // The same link into the same magazine, sent before (here, by another sheet or by Quiv) with no
    // answer: another post would add a second copy. Another magazine goes.
    const bool choosing = !m_posting && !m_posted && m_outcome != PostOutcome::Unknown && !m_closing && !m_closeAfterPost;
    const bool held = choosing && isSet(_base_id) && outbox()->holdsBack(_base_url, QVShareValue::text(_base_id)).value_or(false);
    if (held != m_held && m_outcome != PostOutcome::Unknown)
        sayUnknown(held);
    m_held = held;
    _doneButton->setEnabled(isSet(_base_id) && isSet(_channel_id) && choosing && !held);
}

void QVShareViewController::selectMagazineRow(int row)
{
    // A magazine without an id cannot be sent.
    QVPublishForm::toggleMagazine<QVMagazine>(
        magazines(), row, _base_id, [](const QVMagazine &m) { return m.base_id; }, isSet, QVShareValue::sameId,
        m_formView->table());
    updateDoneButton();
}

QVReleaseShareViewItem *QVShareViewController::itemForCategory(const QJsonValue &id) const
{
    return qobject_cast<QVReleaseShareViewItem *>(m_formView->itemForCategory(id));
}

void QVShareViewController::touchBtns(QVReleaseShareViewItem *item)
{
    if (!item || !isSet(QVPublishForm::categoryIdOf(item)))
        return;
    m_formView->toggleCategory(item, _channel_id);
    updateDoneButton();
}

// ---------------------------------------------------------------- table

int QVShareViewController::tableViewNumberOfRowsInSection(UITableView *, int)
{
    return int(magazines().size());
}

double QVShareViewController::tableViewHeightForRowAtIndexPath(UITableView *, const IndexPath &)
{
    return 50;
}

UITableViewCell *QVShareViewController::tableViewCellForRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    QVReleaseArticleCell *cell = QVReleaseArticleCell::dequeue(table, indexPath.row);
    const QList<QVMagazinePtr> list = magazines();
    if (indexPath.row < list.size())
        cell->setModel(list[indexPath.row]);
    return cell;
}

void QVShareViewController::tableViewDidSelectRowAtIndexPath(UITableView *, const IndexPath &indexPath)
{
    selectMagazineRow(indexPath.row);
}

// ---------------------------------------------------------------- recommendation

void QVShareViewController::textViewDidChange()
{
    m_formView->textDidChange();
}

// ---------------------------------------------------------------- post

void QVShareViewController::updateToQuiv()
{
    // Only what the button allows; a post under way, done, left unanswered or held back is never sent again.
    if (m_posting || m_posted || m_outcome == PostOutcome::Unknown || m_closing || m_held || !isSet(_base_id)
        || !isSet(_channel_id) || !m_request)
        return;
    m_formView->endEditing();
    m_posting = true;
    updateDoneButton();
    showHud(HudKind::Spinner, QString());
    const QString title = m_formView->titleField() ? m_formView->titleField()->text() : QString();
    const QString description =
        m_formView->recommendTextView() ? m_formView->recommendTextView()->text() : QString();
    const QList<QPair<QString, QString>> fields{
        {QStringLiteral("category"), QVShareValue::text(_channel_id)},
        {QStringLiteral("title"), title},
        {QStringLiteral("img_id"), QStringLiteral("0")},
        {QStringLiteral("url"), _base_url},
        {QStringLiteral("description"), description},
        {QStringLiteral("magazine"), QVShareValue::text(_base_id)},
    };
    // What the user's articles hold before the post goes, so the one it makes can be told from them
    // if its answer never comes. Without it nothing is sent.
    readArticleList([this, fields](bool read, const QUrl &articles) {
        if (!read) {
            postNotSent(kLoadFailed);
            return;
        }
        if (articles.isEmpty()) {
            post(fields, {});
            return;
        }
        m_request->get(articles, {}, _user_Token, [this, fields](const QVShareAnswer &a) {
            if (!a.httpOk() || !a.isJson || a.sysStatus() != 1 || a.apiStatus() != 1) {
                const QString info = a.isJson ? a.info() : QString();
                postNotSent(info.isEmpty() ? kLoadFailed : info);
                return;
            }
            post(fields, OutboxStore::rowIds(a.data(), QVShareOutbox::articleRowFields()));
        });
    });
}

void QVShareViewController::readArticleList(std::function<void(bool read, const QUrl &articles)> then)
{
    if (m_articleListRead) {
        then(true, m_articleList);
        return;
    }
    // The service's launch document names where the user's articles are (its action, on the base's
    // own origin); an answer that is no launch document names none, and the post goes without it.
    m_request->get(QVShareRequest::join(m_baseUrl, QStringLiteral("launch")), {}, _user_Token, [this, then](const QVShareAnswer &a) {
        if (!a.answered) {
            then(false, QUrl());
            return;
        }
        m_articleListRead = true;
        m_articleList = a.httpOk() && a.isJson && a.sysStatus() == 1 ? QVShareOutbox::articleListOf(a.data(), m_baseUrl) : QUrl();
        then(true, m_articleList);
    });
}

void QVShareViewController::postNotSent(const QString &text)
{
    m_posting = false;
    showHud(HudKind::Error, text, m_closeAfterPost ? -1 : 2.0);
    if (m_closeAfterPost)
        dispatchTimeCancel();
    updateDoneButton();
}

void QVShareViewController::post(const QList<QPair<QString, QString>> &fields, const QList<qint64> &before)
{
    const QUrl url = QVShareRequest::join(m_baseUrl, QStringLiteral("article/add"));
    // Kept before it goes: a sheet or a Quiv started after this one holds it back until its outcome
    // is known. One that cannot be kept is not sent.
    outbox()->keep(url, fields, before, this, [this, url, fields](qint64 kept) {
        if (!kept) {
            postNotSent(OutboxStore::notKeptText());
            return;
        }
        // Kept now; the same post kept by another program meanwhile (while the store could not be
        // read here) holds it back, and without reading the store nothing goes.
        const std::optional<bool> held = outbox()->holdsBack(_base_url, QVShareValue::text(_base_id), kept);
        if (!held || *held) {
            outbox()->answered(kept);
            if (held) {
                m_posting = false;
                dismissHud();
                updateDoneButton();
            } else {
                postNotSent(OutboxStore::notKeptText());
            }
            return;
        }
        send(url, fields, kept);
    });
}

void QVShareViewController::send(const QUrl &url, const QList<QPair<QString, QString>> &fields, qint64 kept)
{
    m_request->postForm(url, fields, _user_Token, [this, kept](const QVShareAnswer &a) {
        m_posting = false;
        // Asked to close meanwhile: the answer is shown and then the sheet closes, whatever it says.
        const bool closing = m_closeAfterPost;
        const double hideAfter = closing ? -1 : 2.0;
        const QString info = a.isJson ? a.info() : QString();
        // Only the service's envelope says what became of the post; an error page, {} or a status
        // of another type says no more than a lost answer.
        const bool serviceAnswered = a.httpOk() && a.isJson && OutboxStore::isEnvelope(a.json);
        if ((!a.answered && a.mayHaveArrived) || (a.answered && !serviceAnswered)) {
            // Sent, but no answer of the service's came: the link may or may not have been added. The
            // user looks in Quiv; the same link is not offered again here, where it would add a
            // second copy, nor by another sheet or Quiv's publish tab while it is kept.
            m_outcome = PostOutcome::Unknown;
            outbox()->unknown(kept);
            sayUnknown(true);
        } else {
            const bool posted = a.httpOk() && a.isJson && a.sysStatus() == 1 && a.apiStatus() == 1;
            outbox()->answered(kept, posted ? OutboxStore::recordId(a.data().value(QStringLiteral("id"))) : 0);
            if (!a.httpOk() || !a.isJson || a.sysStatus() != 1) {
                m_outcome = PostOutcome::Failed;
                showHud(HudKind::Error, info.isEmpty() ? kLoadFailed : info, hideAfter);
            } else if (a.apiStatus() == 1) {
                m_outcome = PostOutcome::Posted;
                m_posted = true;
                showHud(HudKind::Success, kPosted);
            } else if (a.apiStatus() == 2) {
                m_outcome = PostOutcome::Failed;
                if (!info.isEmpty())
                    showHud(HudKind::Info, info, hideAfter);
                else if (closing)
                    showHud(HudKind::Error, kLoadFailed);
                else
                    dismissHud();
            } else {
                m_outcome = PostOutcome::Failed;
                showHud(HudKind::Error, info.isEmpty() ? kLoadFailed : info, hideAfter);
            }
        }
        if (m_posted || closing)
            dispatchTimeCancel();
        updateDoneButton();
    });
}
