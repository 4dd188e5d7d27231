/*
 * Builds the two row types of the message lists. The recommendation cell has a fixed layout 100
 * high and fills its head image, badge, name, "time 推荐" and article title from one model. The
 * system message cell sizes itself to its text and takes part in swipe-to-delete through a
 * BXSwipeMenuHost. The host slides two helper widgets of no height, and the cell's event filter
 * turns each move or resize of those helpers into a new frame for the white card and the delete
 * button (placeSlid). setModel_source must compute the row height before laying out, reset the
 * helpers to the closed place unless the host holds this model open, and then report the row to
 * the host.
 */
#include "Source/Core/MineMain/Message/BXMessageCells.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIGeometry.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIView.h"
#include "Source/Core/LoginAndRegister/UI/BXAccountViews.h"
#include "Source/Views/SwipeMenu/BXSwipeMenu.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <cmath>

namespace {
// Width of the delete button and the distance the card slides aside; the closed helpers sit at x 0
// and x 70.
const double kDeleteWidth = 70;

// Empty when there is no user or no image info; every caller passes the "icon_touxiang" image
// along with it for that case.
QString headSrc(const BXUserPtr &u)
{
    return u && u->img_info() ? u->img_info()->src() : QString();
}
}

BXFriendRecommendCell::BXFriendRecommendCell(UITableViewCell::Style style, const QString &reuseIdentifier)
    : BXBindableCell(style, reuseIdentifier)
{
    setSelectionStyleNone(true);
    setBackgroundColor(Qt::white);
    // Frames follow the screen width, not the cell's own width.
    const double W = UI::screenWidth();
    headImg_ = new UIImageView(this);
    headImg_->setObjectName(QStringLiteral("headImg_"));
    headImg_->setFrame(QRectF(10, 10, 36, 36));
    // A radius of half the 36-point side makes the head image round.
    BXAccountViews::roundCorners(headImg_, 18);
    icon_v = new UIImageView(UIImage::named(QStringLiteral("icon_v")), this);
    icon_v->setObjectName(QStringLiteral("icon_v"));
    // The badge sits on the head image's lower right corner: 34 + 12 = 46 = 10 + 36.
    icon_v->setFrame(QRectF(34, 34, 12, 12));
    // Width W - 180 keeps the name clear of the time label, which starts at W - 130.
    name_ = BXAccountViews::label(this, QString(), QRectF(56, 10, W - 180, 18), 14, QColor(51, 51, 51));
    name_->setObjectName(QStringLiteral("name_"));
    time_ = BXAccountViews::label(this, QString(), QRectF(W - 130, 10, 120, 18), 11, QColor(153, 153, 153));
    time_->setObjectName(QStringLiteral("time_"));
    time_->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    content_ = BXAccountViews::label(this, QString(), QRectF(56, 34, W - 66, 56), 14, QColor(77, 77, 77));
    content_->setObjectName(QStringLiteral("content_"));
    content_->setNumberOfLines(0);
    // The separator fills the last half point of the fixed 100-point row (99.5 + 0.5).
    auto *line = new UIView(QRectF(0, 99.5, W, 0.5), this);
    line->setBackgroundColor(QColor(177, 177, 177, 102));
}

double BXFriendRecommendCell::heightWithModel(const BXModelPtr &)
{
    return 100;
}

void BXFriendRecommendCell::setModel_source(const BXModelPtr &model)
{
    BXBindableCell::setModel_source(model);
    // A model of another type casts to null, and configView then blanks every field.
    configView(std::dynamic_pointer_cast<BXRecommendMessageModel>(model));
}

void BXFriendRecommendCell::configView(const BXRecommendMessageModelPtr &m)
{
    BXUserPtr user = m ? m->user() : nullptr;
    UIImageCache::shared().setImage(headImg_, headSrc(user), UIImage::named(QStringLiteral("icon_touxiang")));
    // The badge shows only for a user whose title has a non-zero int value.
    icon_v->setVisible(user && user->title().intValue() != 0);
    name_->setText(user ? user->nickname() : QString());
    time_->setText(m ? QStringLiteral("%1 推荐").arg(m->create_time()) : QString());
    BXArticleModelPtr article = m ? m->article() : nullptr;
    content_->setText(article ? article->title() : QString());
}

BXMessageSysTableCell::BXMessageSysTableCell(UITableViewCell::Style style, const QString &reuseIdentifier)
    : BXBindableCell(style, reuseIdentifier)
{
    setSelectionStyleNone(true);
    const double W = UI::screenWidth();
    // Starts at x = W, just off the right edge; placeSlid moves it in as the menu helper slides.
    m_delete = BXAccountViews::button(this, QStringLiteral("deleteBtn"), QStringLiteral("删除"),
                                      QRectF(W, 0, kDeleteWidth, 70), QColor(255, 70, 70));
    // The host's open menu is closed first; the callback runs only for a BXMessageContent model
    // and only when one was set.
    m_delete->addAction([this]() {
        auto m = std::dynamic_pointer_cast<BXMessageContent>(model_source());
        if (m_host)
            m_host->closeOpenMenu(false);
        if (m && m_onDelete)
            m_onDelete(m);
    });
    MainView_ = new UIView(QRectF(0, 0, W, 70), this);
    MainView_->setObjectName(QStringLiteral("MainView_"));
    MainView_->setBackgroundColor(Qt::white);
    headImg_ = new UIImageView(MainView_);
    headImg_->setObjectName(QStringLiteral("headImg_"));
    headImg_->setFrame(QRectF(8, 10, 22, 22));
    BXAccountViews::roundCorners(headImg_, 11);
    contentLab_ = BXAccountViews::label(MainView_, QString(), QRectF(10, 8, W - 20, 21), 15, QColor(51, 51, 51));
    contentLab_->setObjectName(QStringLiteral("contentLab_"));
    contentLab_->setNumberOfLines(0);
    timeLab_ = BXAccountViews::label(MainView_, QString(), QRectF(10, 34, W - 20, 16), 11, QColor(153, 153, 153));
    timeLab_->setObjectName(QStringLiteral("timeLab_"));
    line_label_ = new UIView(QRectF(0, 59.5, W, 0.5), MainView_);
    line_label_->setBackgroundColor(QColor(177, 177, 177, 102));
    // The helpers start in the closed layout (card 0, menu 70). Their event filter lets every move
    // made by the host reach placeSlid.
    m_slideCard = new QWidget(this);
    m_slideCard->setGeometry(0, 0, int(kDeleteWidth), 0);
    m_slideMenu = new QWidget(this);
    m_slideMenu->setGeometry(int(kDeleteWidth), 0, int(kDeleteWidth), 0);
    for (QWidget *w : {m_slideCard.data(), m_slideMenu.data()}) {
        w->installEventFilter(this);
        w->show();
    }
    // A leftward swipe on the card asks for the menu; a rightward swipe on the delete button
    // closes it.
    new BXSwipeRecognizer(MainView_, [this](BXSwipeRecognizer::Direction d) {
        if (d == BXSwipeRecognizer::Left)
            openMenu();
    });
    new BXSwipeRecognizer(m_delete, [this](BXSwipeRecognizer::Direction d) {
        if (d == BXSwipeRecognizer::Right && m_host)
            m_host->closeOpenMenu();
    });
}

void BXMessageSysTableCell::openMenu()
{
    // The host gets the model and both helpers and decides whether to open this row.
    if (m_host)
        m_host->requestOpen(model_source(), m_slideCard, m_slideMenu);
}

bool BXMessageSysTableCell::eventFilter(QObject *o, QEvent *e)
{
    // Only moves and resizes of the two helpers re-place the card; every event still goes on to
    // the base filter.
    if ((o == m_slideCard || o == m_slideMenu) && (e->type() == QEvent::Move || e->type() == QEvent::Resize))
        placeSlid();
    return BXBindableCell::eventFilter(o, e);
}

void BXMessageSysTableCell::placeSlid()
{
    const double W = UI::screenWidth();
    // The card is 10 points shorter than the row, which leaves a gap below it.
    const double cardH = m_rowHeight - 10;
    if (MainView_ && m_slideCard)
        MainView_->setFrame(QRectF(m_slideCard->x(), 0, W, cardH + 1));
    if (m_delete && m_slideMenu)
        UI::setFrame(m_delete, QRectF(W - kDeleteWidth + m_slideMenu->x(), 0, kDeleteWidth, cardH + 1));
}

double BXMessageSysTableCell::textHeight(const QString &text, double width)
{
    const QFontMetricsF fm(UIFont::systemFont(15));
    // Wraps the text at the given width in the 15-point system font inside a 10000-point box and
    // rounds the height up.
    return std::ceil(fm.boundingRect(QRectF(0, 0, width, 10000), Qt::TextWordWrap, text).height());
}

double BXMessageSysTableCell::textX(const BXModelPtr &model)
{
    auto m = std::dynamic_pointer_cast<BXMessageContent>(model);
    // 35 clears the 22-point head image at x 8; without a sender the text starts at 10.
    return m && m->send_user() ? 35 : 10;
}

// One line: 70; more: at least 81, and as tall as the text needs, so no text is cut.
double BXMessageSysTableCell::heightWithModel(const BXModelPtr &model)
{
    auto m = std::dynamic_pointer_cast<BXMessageContent>(model);
    const double h = textHeight(m ? m->content() : QString(), UI::screenWidth() - textX(model) - 10);
    // For example, h = 18 gives 70; h = 35 gives max(81, 80) = 81; h = 40 gives 8 + 40 + 1 + 16 +
    // 10 + 10 = 85.
    if (h <= 34)
        return 70;
    return std::max(81.0, 8 + h + 1 + 16 + 10 + 10);
}

QString BXMessageSysTableCell::shortTime(const QString &createTime)
{
    // Anchored at the start only: it skips the four-digit year and keeps month, day, hour and
    // minute; seconds and anything after them are ignored.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-(\\d{2}-\\d{2} \\d{2}:\\d{2})"));
    const QRegularExpressionMatch m = form.match(createTime);
    return m.hasMatch() ? m.captured(1) : QString();
}

void BXMessageSysTableCell::setModel_source(const BXModelPtr &model)
{
    BXBindableCell::setModel_source(model);
    auto m = std::dynamic_pointer_cast<BXMessageContent>(model);
    const double W = UI::screenWidth();
    BXUserPtr sender = m ? m->send_user() : nullptr;
    double x = 10;
    if (sender) {
        headImg_->show();
        UIImageCache::shared().setImage(headImg_, headSrc(sender), UIImage::named(QStringLiteral("icon_touxiang")));
        x = 35;
    } else {
        headImg_->hide();
    }
    const QString text = m ? m->content() : QString();
    contentLab_->setText(text);
    // Computed first, because the card, time label and separator positions all derive from it.
    m_rowHeight = heightWithModel(model);
    const double cardH = m_rowHeight - 10; // 60 or 71 and more
    const double timeY = cardH - 26;       // 34 or 45 and more
    // At least 21 high, so a single line keeps its original frame.
    UI::setFrame(contentLab_, QRectF(x, 8, W - x - 10, std::max(21.0, textHeight(text, W - x - 10))));
    UI::setFrame(timeLab_, QRectF(10, timeY, W - 20, 16));
    timeLab_->setText(m ? shortTime(m->create_time()) : QString());
    line_label_->setFrame(QRectF(0, cardH - 0.5, W, 0.5));
    // Cells are reused, so a row the host does not hold open must not keep another row's slid
    // offsets.
    if (!(m_host && m_host->isOpen(model_source().get()))) {
        m_slideCard->setGeometry(0, 0, int(kDeleteWidth), 0);
        m_slideMenu->setGeometry(int(kDeleteWidth), 0, int(kDeleteWidth), 0);
    }
    // Called directly because setting an unchanged geometry sends no move event, while the row
    // height may have changed.
    placeSlid();
    // Tells the host this model's row is on screen with these helpers.
    if (m_host)
        m_host->rowWillShow(model_source(), m_slideCard, m_slideMenu);
}
