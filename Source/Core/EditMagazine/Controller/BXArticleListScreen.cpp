/*
 * Base behaviour shared by the article list screens. A static registry maps each screen class to
 * the instance that last ran viewDidLoad; the lifecycle hooks log page views and close any open
 * swipe menu. loadList sends a request through a BXApiHelper member pointer and routes the answer,
 * failures going through the callback built by listLoadFailed. guideOnce shows a one-time
 * full-screen guide image, frameFirstRow repaints it around the list's first row whenever the list
 * scrolls or a containing view moves, and fadeAway removes it.
 */
#include "Source/Core/EditMagazine/Controller/BXArticleListScreen.h"
#include "BaseLib/Service/requestTools/BXRecordGone.h"
#include "Source/Core/HomeMain/Controller/BXHomeGuide.h"

#include "Platform/Foundation/Scheduler.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Services/AnalyticsClient.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include "BaseLib/BXModel/BXContentRecords.h"
#include "Source/Core/EditMagazine/Controller/BXMagazineArticleActions.h"
#include "Source/Views/SwipeMenu/BXSwipeMenu.h"

#include <QHash>
#include <QEvent>
#include <QPainter>
#include <QtMath>
#include <algorithm>

BXHttpFailureBlock listLoadFailed(BXCustomViewController *screen, UIPullingTableView *list, BXListFailure how)
{
    // Guarded pointers make a callback that fires after the screen or list is destroyed do
    // nothing; `current` is asked at failure time, not when the callback is built.
    QPointer<BXCustomViewController> self(screen);
    QPointer<UIPullingTableView> guard(list);
    return [self, guard, how](const QString &text) {
        if (!self || !guard || (how.current && !how.current()))
            return;
        if (how.endSpinner)
            self->removLoadingMessage();
        guard->tableViewDidFinishedLoading();
        self->RemoveListNullview();
        // A HUD appears only when the list's empty view did not take the text, `sayOthers` is set
        // and there is text to say.
        if (!self->showFailureInEmptyList(text, guard) && how.sayOthers && !text.isEmpty())
            self->showProgressHUDString(text);
    };
}

namespace {
QHash<const QMetaObject *, QPointer<BXArticleListScreen>> &lastLoadedScreens()
{
    // Keyed by the dynamic class, so each subclass has its own slot; the guarded pointer empties
    // when that screen is destroyed, and a class never loaded reads as null.
    static QHash<const QMetaObject *, QPointer<BXArticleListScreen>> screens;
    return screens;
}
}

BXArticleListScreen::BXArticleListScreen(QObject *parent)
    : BXCustomViewController(parent)
{
}

BXArticleListScreen::~BXArticleListScreen() = default;

BXArticleListScreen *BXArticleListScreen::lastLoadedOf(const QMetaObject *screenClass)
{
    return lastLoadedScreens().value(screenClass);
}

void BXArticleListScreen::viewDidLoad()
{
    BXCustomViewController::viewDidLoad();
    lastLoadedScreens()[metaObject()] = this;
    // The host exists only from here on, which is why the scroll and disappear hooks check it for
    // null.
    m_menus = new BXSwipeMenuHost(this);
}

void BXArticleListScreen::viewWillAppear(bool animated)
{
    BXCustomViewController::viewWillAppear(animated);
    if (!m_pageName.isEmpty())
        AnalyticsClient::shared().beginLogPageView(m_pageName);
}

void BXArticleListScreen::viewWillDisappear(bool animated)
{
    BXCustomViewController::viewWillDisappear(animated);
    if (!m_pageName.isEmpty())
        AnalyticsClient::shared().endLogPageView(m_pageName);
    // A menu never stays open behind another screen.
    if (m_menus && m_menus->hasOpenMenu())
        m_menus->closeOpenMenu(false);
}

void BXArticleListScreen::scrollViewDidScroll(UIScrollView *)
{
    if (m_menus)
        m_menus->listDidScroll();
}

void BXArticleListScreen::createCollect(QWidget *container, double containerY, BXCollectRoutine::Options options)
{
    m_collect = new BXCollectRoutine(this, container, containerY, options);
    QPointer<BXArticleListScreen> self(this);
    // The picker's magazine list is asked for a tenth of a second later; a screen or picker gone
    // by then skips it.
    MainQueue::after(0.1, this, [self] {
        if (self && self->m_collect)
            self->m_collect->createShouruMagazinelist();
    });
}

void BXArticleListScreen::createArticleActions(UITableView *table, BXSwipeMenuHost *menus,
                                               std::function<QList<BXActionPtr>()> actions,
                                               std::function<void(const QJsonValue &)> removeArticle)
{
    // The actions receive m_collect as it is now, so they get the picker only if createCollect ran
    // before.
    m_articleActions = new BXMagazineArticleActions(this, table, menus, m_collect);
    m_articleActions->actions = std::move(actions);
    m_articleActions->removeArticle = std::move(removeArticle);
}

void BXArticleListScreen::loadList(BXApiCall call, const BXActionPtr &action, const QVariantMap &params, bool spinner,
                                   UIPullingTableView *list, std::function<void(const BXData &)> accepted, bool quiet,
                                   std::function<void(const QString &, bool gone)> notLoaded)
{
    if (spinner)
        showLoadingClearcolorWithTitle(QString(), QStringLiteral("加载中..."));
    BXParamDic sent;
    for (auto it = params.begin(); it != params.end(); ++it)
        sent.insert(it.key(), it.value());
    QPointer<BXArticleListScreen> self(this);
    QPointer<UIPullingTableView> guard(list);
    BXListFailure how;
    how.sayOthers = !quiet;
    auto listFailed = listLoadFailed(this, list, how);
    // Serves both failure routes: the list's loading ends through listFailed, then `notLoaded`
    // hears the text with gone false, since no status came.
    auto failed = [self, listFailed, notLoaded](const QString &text) {
        listFailed(text);
        if (self && notLoaded)
            notLoaded(text, false);
    };
    (BXApiHelper::defaultBXApiHelper()->*call)(
        action, sent, BXParamDic(),
        [self, guard, accepted, quiet, notLoaded](int status, const QString &info, const BXData &data) {
            if (!self)
                return;
            self->removLoadingMessage();
            self->RemoveListNullview();
            if (status == 1)
                accepted(data);
            const bool gone = BXRecordGone::says(status);
            // The answer's text shows unless it is the record-gone refusal, and a quiet load shows
            // it only when accepted: status 0 with text under `quiet` stays silent, status 1 with
            // text shows.
            if (!info.isEmpty() && !gone && (status == 1 || !quiet))
                self->showProgressHUDString(info);
            if (guard)
                guard->tableViewDidFinishedLoading();
            // Runs last, after the spinner, empty view and list loading are all settled.
            if (status != 1 && notLoaded)
                notLoaded(info, gone);
        },
        [failed](int, const QString &info) { failed(info); }, failed);
}

void BXArticleListScreen::showListGone(const QString &text, UIPullingTableView *list, QWidget *covered)
{
    if (m_menus && m_menus->hasOpenMenu())
        m_menus->closeOpenMenu(false);
    if (m_collect && m_collect->isOpen())
        m_collect->CloseWzMagazinelistview();
    removLoadingMessage();
    if (list) {
        // The data is reset, then the table redrawn empty, and any refresh or load-more still
        // running is ended.
        PullingTable(list).reInitAllData();
        list->reloadData();
        if (list->isRefreshing() || list->isLoadingMore())
            list->tableViewDidFinishedLoading();
    }
    if (covered) {
        covered->hide();
        showRecordGone(text, UI::frame(covered));
    }
}

double BXArticleListScreen::tableViewHeightForHeaderInSection(UITableView *table, int section)
{
    // A date whose rows have all left (deleted here or elsewhere) heads nothing.
    const BXModelAryPtr rows = PullingTable(table).getDataAryInSection(section);
    // Matches the 25-point band dateHeader builds; a missing or empty row array gives 0.
    return rows && !rows->isEmpty() ? 25 : 0;
}

QWidget *BXArticleListScreen::tableViewViewForHeaderInSection(UITableView *table, int section)
{
    const BXModelAryPtr rows = PullingTable(table).getDataAryInSection(section);
    if (!rows || rows->isEmpty())
        return nullptr;
    const auto group = std::dynamic_pointer_cast<BXMyArticleModel>(PullingTable(table).getSectionDataInSection(section));
    // A section without a BXMyArticleModel record gets an empty date; with pointed dates the
    // section title replaces the date.
    const QString date = !group ? QString() : m_pointedDates ? group->sectionTitle() : group->date();
    return dateHeader(table, section, date, m_pointedDates);
}

QWidget *BXArticleListScreen::dateHeader(UITableView *table, int section, const QString &date, bool point)
{
    const double W = UI::frame(table).width();
    // A white band the table's width, its last half point a grey rule: 24.5 plus 0.5 ends at 25.
    auto *v = new UIView(QRectF(0, 0, W, 25));
    v->setObjectName(QStringLiteral("dateHeader%1").arg(section));
    v->setBackgroundColor(Qt::white);
    auto *line = new UIView(QRectF(0, 24.5, W, 0.5), v);
    line->setBackgroundColor(QColor(156, 156, 156));
    double x = 10;
    if (point) {
        auto *dot = new UIImageView(UIImage::named(QStringLiteral("icon_huiye_point")), v);
        const QSizeF s = dot->image().size();
        UI::setFrame(dot, QRectF(10, (25 - s.height()) / 2, s.width(), s.height()));
        // The label starts after the dot and a 5-point gap: a dot 8 wide puts it at 23.
        x += s.width() + 5;
    }
    auto *label = new UILabel(QRectF(x, 0, W - 20, 25), v);
    label->setObjectName(QStringLiteral("dateLabel"));
    label->setFont(UIFont::systemFont(12));
    if (!point)
        label->setTextColor(Qt::black);
    label->setText(date);
    return v;
}

UIImageView *BXArticleListScreen::guideOnce(const QString &flag, const QString &image, const QString &name)
{
    UserDefaults &defaults = UserDefaults::standard();
    // No window means no guide: the flag is already set or BXHomeGuide says the screen is not
    // showing.
    QWidget *window = defaults.boolForKey(flag) || !BXHomeGuide::screenShows(view()) ? nullptr : view()->window();
    if (!window)
        return nullptr;
    auto *guide = new UIImageView(UIImage::named(image));
    guide->setObjectName(name);
    UI::setFrame(guide, QRectF(QPointF(0, 0), QSizeF(UI::screenSize())));
    UI::addSubview(window, guide);
    guide->show();
    guide->raise();
    BXHomeGuide::belongTo(guide, view());
    // The flag is written only after the guide is on the window, and synchronised straight away.
    defaults.setBool(true, flag);
    defaults.synchronize();
    return guide;
}

namespace {
// Calls `again` whenever a view it watches moves or changes size.
class MoveWatch : public QObject
{
public:
    MoveWatch(QObject *owner, std::function<void()> again) : QObject(owner), m_again(std::move(again)) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            m_again();
        return false;
    }

private:
    std::function<void()> m_again;
};
}

void BXArticleListScreen::frameFirstRow(UIImageView *guide, const QString &image, const QRectF &frame, const QRectF &words,
                                        UITableView *table)
{
    // The row moves while the guide shows (a refresh's header folding away after the answer that
    // brought the guide, a push still sliding the screen in): the frame goes with it.
    if (guide && table && !guide->property("_bx_frames_row").toBool()) {
        // The marker makes the hookup happen once per guide; the re-run calls come back here and
        // go straight to drawing.
        guide->setProperty("_bx_frames_row", true);
        QPointer<UIImageView> g(guide);
        QPointer<UITableView> t(table);
        auto again = [g, t, image, frame, words] {
            if (g && t)
                frameFirstRow(g, image, frame, words, t);
        };
        // With the guide as context, the connection ends when the guide is destroyed; the watcher
        // is its child too.
        QObject::connect(table, &UIScrollView::didScroll, guide, again);
        auto *watch = new MoveWatch(guide, again);
        // The filter goes on the table and each ancestor below the window, so a move or resize of
        // any container redraws.
        for (QWidget *w = table; w && !w->isWindow(); w = w->parentWidget())
            w->installEventFilter(watch);
    }
    const QSize own = UIImage::named(image).size();
    // A guide tapped away (off the window) or a list off the guide's window frames nothing.
    if (!guide || !table || own.isEmpty() || guide->width() <= 0 || guide->height() <= 0 || table->numberOfSections() == 0
        || table->numberOfRowsInSection(0) == 0 || !guide->parentWidget() || guide->window() != table->window())
        return;
    // The row where the window shows it: the row itself, or where the list lays it out.
    QRect row;
    QWidget *window = guide->window();
    // A visible cell is mapped directly; otherwise the layout rectangle is shifted by the content
    // view's window position. Either way it then becomes relative to the guide.
    if (UITableViewCell *cell = table->cellForRowAtIndexPath({0, 0}))
        row = QRect(cell->mapTo(window, QPoint(0, 0)), cell->size());
    else
        row = table->rectForRowAtIndexPath({0, 0}).toAlignedRect().translated(table->contentView()->mapTo(window, QPoint(0, 0)));
    row.translate(-guide->mapTo(window, QPoint(0, 0)));

    const double dpr = guide->devicePixelRatioF();
    // The output covers the guide in device pixels: a 375 by 667 guide at ratio 2 gives 750 by
    // 1334.
    const QSize pixels(qRound(guide->width() * dpr), qRound(guide->height() * dpr));
    // The requested box is 16 times as tall as it is wide, so with the aspect kept the width is
    // what limits the scale.
    const QPixmap picture = UIImage::named(image, QSize(pixels.width(), pixels.width() * 16), Qt::KeepAspectRatio);
    if (picture.isNull() || picture.width() <= 0)
        return;
    // Example: a picture 375 points wide loaded at 750 pixels gives k 2, so the frame line is 4
    // pixels.
    const double k = double(picture.width()) / own.width(); // picture pixels per own point
    auto scaled = [k](const QRectF &r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k).toAlignedRect(); };
    const double stroke = 2 * k; // the picture's frame line
    // The frame: the row whole, as the window shows it.
    const QRectF around(row.left() * dpr, row.top() * dpr, row.width() * dpr, row.height() * dpr);
    // Inside the frame, what fits between its lines, centred.
    QRect inside = scaled(frame).adjusted(qCeil(2 * stroke), qCeil(2 * stroke), -qCeil(2 * stroke), -qCeil(2 * stroke));
    // Whatever overshoots the row less four strokes is cut, half from the top and the odd pixel
    // from the bottom: 100 inside against an 80 row with stroke 2 cuts 28, 14 each side.
    const int cut = std::max(0, inside.height() - int(around.height() - 4 * stroke));
    inside.adjust(0, cut / 2, 0, -(cut - cut / 2));
    const int cutSides = std::max(0, inside.width() - int(around.width() - 4 * stroke));
    inside.adjust(cutSides / 2, 0, -(cutSides - cutSides / 2), 0);
    const QRect said = scaled(words);
    // The picture's gap between frame and words is kept below the drawn row; words that would run
    // off the bottom go the same gap above it, then are clamped inside.
    const int gap = std::max(0, said.top() - scaled(frame).bottom());
    int saidTop = qRound(around.bottom()) + gap;
    if (saidTop + said.height() > pixels.height())
        saidTop = qRound(around.top()) - gap - said.height();
    saidTop = std::clamp(saidTop, 0, std::max(0, pixels.height() - said.height()));

    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    // The picture's own dimming, from its corner, where it draws nothing else.
    out.fill(picture.toImage().pixelColor(0, 0));
    QPainter p(&out);
    // Source mode copies the picture's pixels, alpha included, over the fill instead of blending;
    // the dashed line then blends normally.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawPixmap(QPoint(qRound(around.center().x() - inside.width() / 2.0), qRound(around.center().y() - inside.height() / 2.0)),
                 picture, inside);
    p.drawPixmap(QPoint(0, saidTop), picture, said);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing);
    QPen line(Qt::white, stroke);
    line.setDashPattern({3, 2}); // 6 points drawn, 4 left, as the picture's
    p.setPen(line);
    p.setBrush(Qt::NoBrush);
    // Inset by half the stroke so the whole line stays inside the row's rectangle; the corner
    // radius is 8 of the picture's points.
    p.drawRoundedRect(around.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2), 8 * k, 8 * k);
    p.end();
    guide->setImage(QPixmap::fromImage(out));
}

void BXArticleListScreen::fadeAway(const QPointer<QWidget> &g)
{
    if (!g)
        return;
    // Taps stop reaching the guide at once; over 0.4 seconds its alpha goes from 1 to 0, and it is
    // removed at the end if it still exists.
    UI::setUserInteractionEnabled(g, false);
    UI::animate(
        g, 0.4, [g](double t) { if (g) UI::setAlpha(g, 1 - t); },
        [g] {
            if (g)
                UI::removeFromSuperview(g);
        });
}
