/*
 * Drives a bottom sheet that collects an article into one of the user's magazines.
 * OnClickShouruHuiYe checks the account, builds the hidden picker and dim backdrop inside the
 * container once, and asks the service for the user's magazine list. If the list has entries,
 * WenzhangOpenMagazinelistview fills one row per magazine and moveTo slides the picker up; confirm
 * sends article.add_to_magazine, and only a status of 1 closes the picker. The confirm button's
 * selected flag is the open state, while m_adding, m_listing and m_offWhileUnknown stop repeated
 * sends. A collect whose outcome is unknown keeps confirm off and shows a note; a BXUnknownWrites
 * report settles it, or the held sheet resends it.
 */
#include "Source/Views/Collect/BXCollectRoutine.h"
#include "Source/Views/PublicController/BXHeldSend.h"

#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "BaseLib/Service/requestTools/BXOutcomeText.h"
#include "BaseLib/Service/requestTools/BXUnknownWrites.h"
#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/UI/UIAlertView.h"
#include "Platform/UI/UIKeyCommands.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGesture.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIScrollView.h"
#include "Source/Category/UIViewBUIView.h"
#include "Source/Shared/BXOutcomeNote.h"
#include "Source/Core/EditMagazine/Controller/BXCreateHuiYeViewController.h"
#include "Source/Views/BXUnknownState.h"
#include "Source/Views/Collect/BXAlertCancelKey.h"
#include "Source/Views/PublicController/BXCustomViewController.h"
#include "Source/Views/TabBarController/BXTabBarController.h"

namespace {
// Hairline separator in black at alpha 0.1 × 255 ≈ 25.
UIView *line(QWidget *parent, const QRectF &frame)
{
    auto *l = new UIView(frame, parent);
    l->setBackgroundColor(QColor(0, 0, 0, int(0.1 * 255)));
    return l;
}

// Bold 16-point caption button; its object name lets it be found by name.
UIButton *captionButton(QWidget *parent, const QRectF &frame, const QString &text, const QColor &color,
                        const QString &name)
{
    auto *b = new UIButton(parent);
    b->setObjectName(name);
    b->setFrame(frame);
    b->setTitle(text);
    b->setTitleColor(color);
    b->setTitleFont(UIFont::boldSystemFont(16));
    return b;
}
}

// ---------------------------------------------------------------- panel

BXCollectPickerPanel::BXCollectPickerPanel(bool newMagazineButton, QWidget *parent)
    : UIView(parent)
{
    // The panel starts at y = screen height, fully below the screen, so moveTo can slide it up
    // into place.
    setObjectName(QStringLiteral("collectPicker"));
    const double W = UI::screenWidth();
    const double k = UI::designScale();
    setFrame(QRectF(0, UI::screenHeight(), W, kHeight));
    setBackgroundColor(Qt::white);

    auto *title = new UILabel(QRectF(0, 0, W, 40), this);
    title->setObjectName(QStringLiteral("collectTitle"));
    title->setText(QStringLiteral("收入到我的荟页"));
    title->setFont(UIFont::systemFont(16));
    title->setTextAlignment(Qt::AlignHCenter);
    line(this, QRectF(0, 40, W, 0.5));

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("collectContent"));
    // The content area fills the space between the title band and the bottom strip, which is 44.5
    // tall: 44 for the buttons and 0.5 for their top line.
    UI::setFrame(m_content, QRectF(0, kTitleHeight, W, kHeight - kTitleHeight - 44.5));
    m_scroll = new UIScrollView(QRectF(0, 0, W, UI::frame(m_content).height()), m_content);
    m_scroll->setObjectName(QStringLiteral("myMagazinescrollview"));
    m_scroll->setShowsScrollIndicators(false);

    line(this, QRectF(0, kHeight - 44.5, W, 0.5));
    // Cancel and confirm sit side by side, 160 × k wide each, and the 0.5-wide line at x = 160 × k
    // divides them.
    m_cancel = captionButton(this, QRectF(0, kHeight - 44, 160 * k, 44), QStringLiteral("取消"), QColor(68, 121, 250),
                             QStringLiteral("collectCancelBtn"));
    m_confirm = captionButton(this, QRectF(160 * k, kHeight - 44, 160 * k, 44), QStringLiteral("确定"),
                              QColor(220, 61, 52), QStringLiteral("collectConfirmBtn"));
    line(this, QRectF(160 * k, kHeight - 44, 0.5, 44));

    // The header button is made only on request; the routine asks for it only when the list will
    // not carry its own "新建荟页" row.
    if (newMagazineButton) {
        m_new = new UIButton(this);
        m_new->setObjectName(QStringLiteral("collectNewBtn"));
        m_new->setFrame(QRectF(W - 70 - 10, 8, 70, 24));
        m_new->setTitle(QStringLiteral("新建荟页"));
        m_new->setTitleColor(QColor(255, 70, 70));
        m_new->setTitleFont(UIFont::systemFont(14));
    }
}

// ---------------------------------------------------------------- routine

BXCollectRoutine::BXCollectRoutine(BXCustomViewController *host, QWidget *container, double containerY, Options options)
    : QObject(host)
    , m_host(host)
    , m_container(container)
    , m_containerY(containerY)
    , m_options(options)
{
    // The picker goes with its page: whenever the page is hidden (another page of the
    // host, a screen pushed or presented over it) an open picker closes.
    if (container)
        container->installEventFilter(this);
    // A collect whose answer never came is settled by a read of the user's articles, on any screen:
    // made, the picker closes as after its answer; not made, it may be sent again.
    BXUnknownWrites::observeAll(this, [this](const QList<BXUnknownWrites::Told> &told) {
        // Tracks whether any report was a known collect, so confirm is refreshed once after the
        // loop rather than once per report.
        bool collects = false;
        for (const BXUnknownWrites::Told &t : told) {
            const BXChange &record = t.record;
            // Skips writes whose outcome is still unknown, and writes of any other kind.
            if (!t.known || record.info.value(QStringLiteral("rel")).toString() != QLatin1String("article.add_to_magazine"))
                continue;
            collects = true;
            const QVariantMap key = record.info.value(QStringLiteral("key")).toMap();
            // Only a report for the exact article and magazine shown in the open picker can close
            // it; other collects only refresh confirm.
            const bool shown = isOpen() && m_article && m_selected
                               && key.value(QStringLiteral("article")).toLongLong() == m_article->base_id().longLongValue()
                               && key.value(QStringLiteral("magazine")).toLongLong() == m_selected->base_id().longLongValue();
            // A made collect closes the picker as a success would, but not while a send is in
            // flight; that send's own callback decides then.
            if (shown && record.info.value(QStringLiteral("made")).toBool() && !m_adding)
                CloseWzMagazinelistview();
        }
        if (collects)
            updateConfirm();
    });
    // While the picker is open and its collect held, the user's articles are asked; where they cannot
    // say, the picker offers to send it again, and 确定 does.
    m_held = new BXHeldSheet(
        this,
        [this]() -> std::optional<BXHeldSend::Write> {
            // Nothing is held without an article and a chosen magazine that has an id; the "新建荟页"
            // placeholder row has a null id.
            if (!m_article || !m_selected || m_selected->base_id().isNull())
                return std::nullopt;
            // Built from the current selection each time it is asked, so a change of row changes
            // the held write.
            return BXHeldSend::Write{QStringLiteral("article.add_to_magazine"), collectParams(), QString(), QString()};
        },
        [this] { return isOpen(); },
        [this] {
            // Refreshing first means the click below happens only if the button comes out enabled,
            // for example once the unknown outcome is cleared.
            updateConfirm();
            if (m_picker && m_picker->confirmButton()->isEnabled())
                m_picker->confirmButton()->click();
        });
}

// Sends the article as "id" and the chosen magazine as "magazine"; the magazine is left out when
// its id is null.
BXParamDic BXCollectRoutine::collectParams() const
{
    BXParamDic params;
    if (m_article)
        params.insert(QStringLiteral("id"), m_article->base_id().json().toVariant());
    if (m_selected && !m_selected->base_id().isNull())
        params.insert(QStringLiteral("magazine"), m_selected->base_id().json().toVariant());
    return params;
}

// Uses the same params as a send, so the lookup matches that exact article and magazine pair and
// no other.
bool BXCollectRoutine::collectUnknown() const
{
    return m_article && m_selected && !m_selected->base_id().isNull()
           && BXUnknownWrites::outcomeUnknown(QStringLiteral("article.add_to_magazine"), collectParams(), QString());
}

// Records the article's URL next to the pending collect, so the unknown-outcome handling can
// describe it.
void BXCollectRoutine::describeCollect() const
{
    // The copy in the magazine shows the article's own address, which names the article (its title
    // may be one the service gives every link of a host).
    if (m_article)
        BXUnknownWrites::describe(QStringLiteral("article.add_to_magazine"), collectParams(),
                                  {{QStringLiteral("url"), m_article->url()}});
}

void BXCollectRoutine::updateConfirm()
{
    // While the collect of the chosen magazine has an outcome nobody knows, 确定 would send it again.
    // Only what it turned off for that is turned on again.
    if (!m_picker || m_adding)
        return;
    // And says why in a band of its own under the picker's title, until the service says.
    const QString note = collectUnknown() ? BXUnknownWrites::outcomeText(QStringLiteral("article.add_to_magazine")) : QString();
    // The confirm button shows a waiting state for as long as an outcome note is shown.
    BXChanges::showWaiting(m_picker->confirmButton(), !note.isEmpty());
    // The height before the note changes, compared below to tell whether the panel grew or shrank.
    const double height = UI::frame(m_picker).height();
    if (note.isEmpty())
        BXOutcomeNote::hide(m_picker);
    else
        BXOutcomeNote::showInSheet(m_picker, note, BXCollectPickerPanel::kTitleHeight);
    if (m_held)
        m_held->update(m_picker);
    // The picker up rests on its container's bottom edge at its new height.
    if (m_up && UI::frame(m_picker).height() != height)
        moveTo(true, false);
    // m_offWhileUnknown marks that this path turned confirm off, so only that disable is undone; a
    // button left off after a failure with confirmOffAfterFailure stays off.
    if (collectUnknown()) {
        m_picker->confirmButton()->setEnabled(false);
        m_offWhileUnknown = true;
    } else if (m_offWhileUnknown) {
        m_offWhileUnknown = false;
        m_picker->confirmButton()->setEnabled(true);
    }
}

bool BXCollectRoutine::eventFilter(QObject *watched, QEvent *event)
{
    // A minimised window hides its widgets spontaneously; the picker stays for its return.
    if (event->type() == QEvent::Hide && !event->spontaneous() && watched == m_container && isOpen())
        close(false);
    return QObject::eventFilter(watched, event);
}

// True only when the host is both the root and the top of the navigation controller that the tab
// bar controller currently shows.
bool BXCollectRoutine::hostIsShownTabRoot() const
{
    UITabBarController *tabs = m_host ? m_host->bx_tabBarController() : nullptr;
    UINavigationController *nav = m_host ? m_host->navigationController() : nullptr;
    return tabs && nav && tabs->selectedViewController() == nav && nav->viewControllers().value(0) == m_host &&
           nav->topViewController() == m_host;
}

void BXCollectRoutine::setTabBarHiddenForPicker(bool hidden)
{
    // Pushed hosts have no tab bar to move; a host under another screen leaves it to that screen.
    if (hostIsShownTabRoot())
        m_host->bx_tabBarController()->setTabBarHidden(hidden, true);
}

double BXCollectRoutine::rowHeight()
{
    // Scales with the screen width: 34 on a 320-wide screen, about 39.8 on a 375-wide one.
    return UI::screenWidth() * 34.0 / 320.0;
}

bool BXCollectRoutine::isOpen() const
{
    // The confirm button's selected flag is the open state; WenzhangOpenMagazinelistview sets it
    // and close clears it.
    return m_picker && m_picker->confirmButton()->isSelected();
}

QList<UIImageView *> BXCollectRoutine::select_imagearray() const
{
    // Drops null entries, so callers only touch marks that still exist.
    QList<UIImageView *> out;
    for (const auto &m : m_marks)
        if (m)
            out << m;
    return out;
}

void BXCollectRoutine::createShouruMagazinelist()
{
    // The picker and backdrop are built once per routine; later calls return at once.
    if (m_picker || !m_container)
        return;
    // The backdrop covers the whole container and stays hidden until moveTo(true) shows it.
    auto *dim = new UIView(QRectF(QPointF(0, 0), QSizeF(m_container->size())), m_container);
    dim->setObjectName(QStringLiteral("collectDim"));
    dim->setBackgroundColor(QColor(0, 0, 0, int(0.6 * 255)));
    dim->hide();
    // A tap on the backdrop closes the picker; the escape action holds it as a QPointer and does
    // nothing once it is gone.
    QPointer<UITapGestureRecognizer> tap = new UITapGestureRecognizer(dim, [this](UITapGestureRecognizer *) { CloseWzMagazinelistview(); });
    m_dim = dim;
    // Escape cancels as a tap on the backdrop does; Enter confirms as the confirm button does
    // (whoever answers that button: this routine or the screen that took it over).
    UIKeyCommands::Actions keys;
    keys.escape = [tap] {
        if (tap)
            tap->simulateTap();
    };
    keys.enter = [this] {
        if (m_picker && m_picker->confirmButton()->isEnabled())
            m_picker->confirmButton()->click();
    };
    UIKeyCommands::setEscapeAction(dim, std::move(keys));

    // The header "新建荟页" button appears only when the option is on and the list has no new row of
    // its own.
    m_picker = new BXCollectPickerPanel(m_options.newMagazineButton && !m_options.newMagazineRow, m_container);
    // Placed below the screen; it becomes visible only when moveTo raises it.
    UI::setFrame(m_picker, QRectF(0, UI::screenHeight(), UI::screenWidth(), BXCollectPickerPanel::kHeight));
    m_picker->show();
    m_picker->raise();
    // Actions are wired only here, and this runs once, so each button has one handler.
    m_picker->confirmButton()->addAction([this] { OnShouRuQuedingClick(); });
    m_picker->cancelButton()->addAction([this] { OnShouRuQuxiaoClick(); });
    if (UIButton *b = m_picker->newMagazineButton())
        b->addAction([this] { OnClickNewQuiv(); });
}

void BXCollectRoutine::say(const QString &text)
{
    // Empty texts are not shown.
    if (m_host && !text.isEmpty())
        m_host->showProgressHUDString(text);
}

void BXCollectRoutine::OnClickShouruHuiYe(const QList<BXActionPtr> &actions, const BXArticleModelPtr &article)
{
    // Ignored with no host, with the picker open, or with a list request in flight, so a double
    // tap sends one request.
    if (!m_host || isOpen() || m_listing)
        return;
    // An inactive account goes to the login gate, and the picker is not built.
    if (!BXCDataHelper::sharedInstance()->account()->active()) {
        BXTabBarController::showLoginGate(m_host);
        return;
    }
    // The picker is built before the request; without a list action it stays built but closed.
    createShouruMagazinelist();
    m_actions = actions;
    m_article = article;
    const BXActionPtr action = BXApiHelper::actionWithRel(QStringLiteral("magazine.user_magazine_list"), actions);
    if (!action)
        return;
    // Cleared in each of the three callbacks, whatever the outcome.
    m_listing = true;
    QPointer<BXCollectRoutine> self(this);
    BXApiHelper::defaultBXApiHelper()->apiMagazine_user_magazine_list(
        action, BXParamDic(), BXParamDic(),
        [self](int status, const QString &info, const BXData &data) {
            // The routine may be deleted before the answer arrives; the QPointer catches that.
            if (!self)
                return;
            self->m_listing = false;
            if (status == 1) {
                // Resets the old marks; WenzhangOpenMagazinelistview rebuilds them for the new
                // list.
                for (UIImageView *mark : self->select_imagearray())
                    mark->setImage(UIImage::named(QStringLiteral("icon_select_magzine_n")));
                self->m_marks.clear();
                self->m_list = data.as<BXMagazine_list>();
                if (self->m_list) {
                    // A non-empty list opens the picker. An empty one shows an alert: button 0 is
                    // 确定, button 1 is 取消.
                    if (!self->m_list->magazine_list().isEmpty()) {
                        self->WenzhangOpenMagazinelistview();
                    } else {
                        auto *alert = new UIAlertView(QString(), QStringLiteral("你还未创建荟页，前去创建荟页"), nullptr,
                                                      QStringLiteral("确定"), {QStringLiteral("取消")});
                        alert->setObjectName(QStringLiteral("noMagazineAlert"));
                        // Escape picks 取消 (index 1), so no key press leads to the create screen.
                        BXAlertCancelKey::install(alert, 1);
                        showWithCompletionHandler(alert, [self](int index) {
                            // Only 确定 (index 0) opens the create screen.
                            if (self && index == 0)
                                self->pushCreateScreen();
                        });
                    }
                }
            }
            // The service's info is shown for any status, including ones other than 1.
            self->say(info);
        },
        [self](int, const QString &info) {
            if (!self)
                return;
            self->m_listing = false;
            self->say(info);
        },
        [self](const QString &text) {
            if (!self)
                return;
            self->m_listing = false;
            self->say(text);
        });
}

void BXCollectRoutine::WenzhangOpenMagazinelistview()
{
    // Makes sure the picker exists; the call returns if it is already open or there is no list
    // yet.
    createShouruMagazinelist();
    if (!m_picker || !m_list || isOpen())
        return;
    m_picker->confirmButton()->setSelected(true);
    UIScrollView *scroll = m_picker->scrollView();
    // Removes rows from an earlier opening, found by tags of 700 and up; other children of the
    // content view stay.
    for (QWidget *w : scroll->contentView()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (UI::tag(w) >= 700) {
            w->hide();
            UI::removeFromSuperview(w);
        }
    m_marks.clear();
    m_entries = m_list->magazine_list();
    // The placeholder has no id, so confirming it goes to the create screen instead of sending.
    if (m_options.newMagazineRow)
        m_entries.append(std::make_shared<BXMagazineModel>()); // the "新建荟页" row
    // The first entry is preselected, matching the highlighted mark at i == 0; on an empty list
    // value(0) gives null.
    m_selected = m_entries.value(0);

    const double h = rowHeight();
    const double rowW = UI::frame(m_picker->contentArea()).width();
    const double H = UI::screenHeight();
    // 14-point titles on screens 568 tall or at most 480 tall, 16-point otherwise.
    const QFont font = UIFont::systemFont((H == 568 || H <= 480) ? 14 : 16);
    for (int i = 0; i < m_entries.size(); ++i) {
        auto *row = new UIView(QRectF(0, i * h, rowW, h), scroll->contentView());
        row->setObjectName(QStringLiteral("magazineRow%1").arg(i));
        // Row tags start at 700, so the next opening can find and remove them; each button's tag
        // is its plain index.
        UI::setTag(row, 700 + i);
        auto *mark = new UIImageView(row);
        mark->setObjectName(QStringLiteral("magazineRowMark%1").arg(i));
        // An 11 × 11 mark, centred vertically: with h = 34 its top is at 11.5.
        UI::setFrame(mark, QRectF(15, (h - 11) / 2, 11, 11));
        mark->setImage(UIImage::named(i == 0 ? QStringLiteral("icon_select_magzine_h")
                                             : QStringLiteral("icon_select_magzine_n")));
        m_marks << mark;
        auto *label = new UILabel(QRectF(37, 0, rowW - 37, h), row);
        label->setObjectName(QStringLiteral("magazineRowTitle%1").arg(i));
        // When the option is on, the new row is always the last entry.
        const bool isNewRow = m_options.newMagazineRow && i == m_entries.size() - 1;
        label->setText(isNewRow ? QStringLiteral("新建荟页") : m_entries.at(i)->title());
        label->setTextColor(QColor(77, 77, 77));
        label->setFont(font);
        label->setTextAlignment(Qt::AlignLeft);
        auto *sep = new UIView(QRectF(0, h - 0.5, rowW, 0.5), row);
        sep->setBackgroundColor(QColor(0, 0, 0, int(0.1 * 255)));
        auto *button = new UIButton(row);
        button->setObjectName(QStringLiteral("magazineRowBtn%1").arg(i));
        button->setFrame(QRectF(0, 0, rowW, h));
        UI::setTag(button, i);
        button->addAction([this, i] { OnSelectWenzhangShouRuHuiYeClick(i); });
        row->show(); // with its children, made while it was not yet shown
    }
    // Rows plus 20 of bottom padding: 5 rows of 34 give a height of 190.
    scroll->setContentSize(QSizeF(0, m_entries.size() * h + 20));
    scroll->setContentOffset(QPointF(0, 0));
    // The tab bar is hidden before the slide starts.
    setTabBarHiddenForPicker(true);
    // Its note (and so its height) first, as it moves up.
    updateConfirm();
    moveTo(true);
}

void BXCollectRoutine::moveTo(bool up, bool animated)
{
    // Needs both the picker and the backdrop, which are built together.
    if (!m_picker || !m_dim)
        return;
    const double H = UI::screenHeight();
    // The open picker rests on its container's bottom edge, whole, whatever the container's height
    // and its own (a note under its title makes it taller); where the container reaches past the
    // window's bottom, on the window's.
    double containerH = m_container ? UI::frame(m_container).height() : H - m_containerY;
    // For a nested container, the height is clipped to the distance from its top to the window's
    // bottom: a container 800 tall at y 100 in a window 700 tall gives 600.
    if (m_container && m_container->window() != m_container)
        containerH = std::min(containerH, double(m_container->window()->height() - m_container->mapTo(m_container->window(), QPoint(0, 0)).y()));
    // The slide starts from the current y, so reversing mid-slide continues from where the panel
    // is.
    const double fromY = UI::frame(m_picker).y();
    m_up = up;
    QPointer<BXCollectPickerPanel> picker = m_picker;
    QPointer<QWidget> dim = m_dim;
    if (up) {
        // The backdrop is raised, then the picker, so the picker sits above the backdrop.
        dim->show();
        dim->raise();
        picker->raise();
    }
    UI::animate(
        picker, animated ? 0.3 : 0,
        [picker, fromY, up, containerH, H](double t) {
            if (picker) {
                QRectF f = UI::frame(picker);
                // The target is recomputed each frame from the current height, so a height change
                // from the note during the slide is followed. Down always ends at the screen
                // height.
                const double toY = up ? containerH - f.height() : H;
                f.moveTop(fromY + (toY - fromY) * t);
                UI::setFrame(picker, f);
            }
        },
        [dim, up] {
            // The backdrop is hidden only when a close finishes, not when an open finishes.
            if (dim && !up)
                dim->hide();
        });
}

void BXCollectRoutine::OnSelectWenzhangShouRuHuiYeClick(int index)
{
    // Out-of-range indexes are ignored.
    if (index < 0 || index >= m_entries.size())
        return;
    m_selected = m_entries.at(index);
    const QList<UIImageView *> marks = select_imagearray();
    for (UIImageView *mark : marks)
        mark->setImage(UIImage::named(QStringLiteral("icon_select_magzine_n")));
    // Guards the case of fewer live marks than entries.
    if (index < marks.size())
        marks.at(index)->setImage(UIImage::named(QStringLiteral("icon_select_magzine_h")));
    updateConfirm();
}

void BXCollectRoutine::OnShouRuQuedingClick()
{
    // Ignored while a send is in flight.
    if (!m_host || m_adding)
        return;
    // No selection, or the placeholder row: with newMagazineRow the picker closes and the create
    // screen opens; without it, nothing happens.
    if (!m_selected || (m_options.newMagazineRow && m_selected->base_id().isNull())) {
        if (m_options.newMagazineRow) {
            CloseWzMagazinelistview();
            pushCreateScreen();
        }
        return;
    }
    const BXActionPtr action = BXApiHelper::actionWithRel(QStringLiteral("article.add_to_magazine"), m_actions);
    // With no action or no article nothing is sent and the picker stays as it is.
    if (!action || !m_article)
        return;
    const BXParamDic params = collectParams();
    // Described before sending, so an outcome that turns out unknown already has the URL.
    describeCollect();
    m_host->showLoadingClearcolorWithTitle(QString(), QStringLiteral("收入中..."));
    m_adding = true;
    // Turned off for the send; the done callback decides whether it comes back on.
    m_picker->confirmButton()->setEnabled(false);
    QPointer<BXCollectRoutine> self(this);
    auto done = [self](bool closeIt, bool failed, const QString &text) {
        if (!self)
            return;
        self->m_adding = false;
        // After a failure with confirmOffAfterFailure the button stays off while the picker is
        // open; in every other case, and whenever the picker is closed, it comes back on.
        if (self->m_picker)
            self->m_picker->confirmButton()->setEnabled(!(failed && self->m_options.confirmOffAfterFailure) ||
                                                        !self->isOpen());
        // The road hands a collect with no answer as one whose outcome is unknown: 确定 stays off.
        self->updateConfirm();
        if (self->m_host)
            self->m_host->removLoadingMessage();
        // Closes only when the send succeeded, that is, status 1.
        if (closeIt)
            self->CloseWzMagazinelistview();
        self->say(text);
    };
    const QJsonValue target = m_selected->base_id().json();
    auto collected = [done, target](int status, const QString &info, const BXData &) {
        // A status other than 1 leaves the picker open but is not treated as a failure, so confirm
        // comes back on.
        done(status == 1, false, info);
    };
    BXApiHelper::defaultBXApiHelper()->apiPublicRequest(
        action, params, BXParamDic(), collected,
        [done](int, const QString &info) { done(false, true, info); },
        [done](const QString &text) { done(false, true, text); });
}

void BXCollectRoutine::OnClickNewQuiv()
{
    // Closes the picker, then opens the create screen.
    CloseWzMagazinelistview();
    pushCreateScreen();
}

void BXCollectRoutine::CloseWzMagazinelistview() { close(true); }

void BXCollectRoutine::close(bool animated)
{
    if (!m_picker)
        return;
    // Read before the flag is cleared, so the tab bar is restored only if opening had hidden it.
    const bool wasOpen = isOpen();
    m_picker->confirmButton()->setSelected(false);
    // While a send is in flight its callback sets the button; otherwise confirm is on unless the
    // collect's outcome is unknown.
    if (!m_adding)
        m_picker->confirmButton()->setEnabled(!collectUnknown());
    if (wasOpen)
        setTabBarHiddenForPicker(false);
    moveTo(false, animated);
}

void BXCollectRoutine::pushCreateScreen()
{
    // The create screen is pushed through the host, so nothing happens once the host is gone.
    if (m_host)
        m_host->BXpushViewController(new BXCreateHuiYeViewController());
}
