/*
 * Builds one tile of the user's magazine grid and turns its taps into callbacks. loadView makes
 * either the add tile or the cover tile, with an info button and, unless hidden, a menu icon and
 * open button. CreatemenuView lays a dimmed overlay with four entries over the tile and hides the
 * menu icon; closing or any entry shows the icon again. The tile stores the magazine record and
 * passes it, with itself, to each callback.
 */
#include "Source/Core/EditMagazine/UI/BXMyMagazineView.h"

#include "Platform/Foundation/DebugLog.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"

#include <QGraphicsDropShadowEffect>

BXMyMagazineView::BXMyMagazineView(const QRectF &frame, QWidget *parent)
    : UIView(frame, parent)
{
    setBackgroundColor(Qt::white);
}

BXMyMagazineView::MenuMetrics BXMyMagazineView::menuMetrics(double H)
{
    // Example: H = 667 gives top 24 with entry 30 and font 17; H = 568 gives top 15 with entry 26
    // and font 14; H = 800 gives top 38, entry 30 and font 17.
    const double top = H >= 736 ? 38 : (H == 667 ? 24 : 15);
    const bool small = H == 568 || H <= 480;
    return {top, small ? 26.0 : 30.0, small ? 14.0 : 17.0};
}

void BXMyMagazineView::loadView(const BXMagazineModelPtr &magazine, bool addStatus, int tagIndex, bool hiddenMenuView)
{
    // Each call adds fresh children on top of any from an earlier call.
    const double w = UI::frame(this).width();
    const double h = UI::frame(this).height();
    // A null magazine keeps the record from an earlier call.
    if (magazine)
        m_magazine = magazine;
    auto *picture = new UIImageView(this);
    picture->setObjectName(QStringLiteral("pictureView"));
    UI::setFrame(picture, QRectF(0, 0, w, h));
    // Every button is tagged with tagIndex and takes exclusive touch.
    auto button = [this, tagIndex](const QString &name, const QRectF &r) {
        auto *b = new UIButton(this);
        b->setObjectName(name);
        UI::setFrame(b, r);
        UI::setTag(b, tagIndex);
        b->setExclusiveTouch(true);
        return b;
    };
    // The add tile has only its picture and one full-size button. It returns before any
    // record-based part is built.
    if (addStatus) {
        picture->setImage(UIImage::named(QStringLiteral("添加框")));
        UIButton *add = button(QStringLiteral("addButton"), QRectF(0, 0, w, h));
        add->addAction([this] {
            if (onClickAddMagazineViewBack)
                onClickAddMagazineViewBack();
        });
        return;
    }
    const BXPicturePtr img = m_magazine ? m_magazine->img_info() : nullptr;
    UIImageCache::shared().setImage(picture, img ? img->src() : QString(), UIImage::named(QStringLiteral("image_default")));
    // The info button covers the top half plus 20 points.
    UIButton *info = button(QStringLiteral("infoButton"), QRectF(0, 0, w, h / 2 + 20));
    info->addAction([this, tagIndex] {
        BXLog(QString::number(tagIndex - 6000));
        if (m_magazine && onClickMagazineInfoBack)
            onClickMagazineInfoBack(m_magazine);
    });
    // With the menu hidden, m_menuimageview stays unset, so later show and hide calls on it do
    // nothing.
    if (hiddenMenuView)
        return;
    auto *icon = new UIImageView(this);
    icon->setObjectName(QStringLiteral("menuImageView"));
    icon->setImage(UIImage::named(QStringLiteral("icon_menu")));
    const QSize s = icon->image().size();
    // The icon sits 10 points from the right and 7 from the bottom, at its image's own size.
    UI::setFrame(icon, QRectF(w - 10 - s.width(), h - 7 - s.height(), s.width(), s.height()));
    UI::setTag(icon, tagIndex);
    m_menuimageview = icon;
    UIButton *open = button(QStringLiteral("openMenuButton"), QRectF(0, h / 2 + 25, w, h - (h / 2 + 20)));
    open->addAction([this, tagIndex] {
        BXLog(QString::number(tagIndex - 6000));
        if (m_magazine && onClickMagazineOpenMenuViewBack)
            onClickMagazineOpenMenuViewBack(m_magazine, this);
    });
}

// The cover fills the given rect and dims it. A light panel covers its right half from m.top down.
// The left half is a close button, and the four entries stack on the right.
void BXMyMagazineView::CreatemenuView(const QRectF &rect, int tagIndex)
{
    const double w = rect.width();
    const double r = rect.height();
    const MenuMetrics m = menuMetrics(UI::screenHeight());
    auto *cover = new UIView(QRectF(0, 0, w, r), this);
    cover->setObjectName(QStringLiteral("menuCover"));
    cover->setBackgroundColor(QColor(0, 0, 0, int(0.3 * 255)));
    UI::setTag(cover, tagIndex);
    auto *panel = new UIView(QRectF(w / 2, m.top, w / 2, r - m.top), cover);
    panel->setObjectName(QStringLiteral("menuPanel"));
    panel->setBackgroundColor(QColor(255, 255, 255, int(0.6 * 255)));
    auto *close = new UIButton(cover);
    close->setObjectName(QStringLiteral("closeMenuButton"));
    UI::setFrame(close, QRectF(0, 0, w / 2, UI::frame(this).height()));
    UI::setTag(close, tagIndex);
    close->setExclusiveTouch(true);
    close->addAction([this, tagIndex] {
        BXLog(QString::number(tagIndex - 6000));
        // With no record or no close callback, the tap leaves the icon hidden and does nothing.
        if (!m_magazine || !onClickMagazineCloseMenuViewBack)
            return;
        if (m_menuimageview)
            m_menuimageview->show();
        onClickMagazineCloseMenuViewBack(m_magazine, this);
    });
    cover->show();
    const char *titles[4] = {"分享", "编辑", "置顶", "删除"};
    const char *names[4] = {"shareButton", "editButton", "moveFirstButton", "deleteButton"};
    // Pointers to the members, read at tap time, so callbacks assigned after the menu is built
    // still fire.
    TileCallback *callbacks[4] = {&onClickMagazineShareViewBack, &onClickMagazineEditViewBack,
                                  &onClickMagazineMoveOneViewBack, &onClickMagazineDeleteViewBack};
    for (int n = 0; n < 4; ++n) {
        // Entries are children of the tile, not the cover, and are created after it, so they sit
        // above it.
        auto *b = new UIButton(this);
        b->setObjectName(QString::fromLatin1(names[n]));
        // Entries are stacked with a one-point gap. With top 24 and entry 30, entry n = 2 starts
        // at 24 + 2 * 31 = 86.
        UI::setFrame(b, QRectF(w / 2, m.top + n * (m.entry + 1), w / 2, m.entry));
        // Entry tags run tagIndex + 100 to tagIndex + 103 in the order share, edit, move first,
        // delete.
        UI::setTag(b, tagIndex + 100 + n);
        b->setTitle(QString::fromUtf8(titles[n]));
        b->setTitleColor(Qt::white);
        b->setTitleFont(UIFont::systemFont(m.font));
        auto *shadow = new QGraphicsDropShadowEffect(b);
        shadow->setOffset(0, -1);
        shadow->setBlurRadius(0);
        shadow->setColor(Qt::black);
        b->setGraphicsEffect(shadow);
        b->setExclusiveTouch(true);
        TileCallback *cb = callbacks[n];
        b->addAction([this, cb] { fire(*cb, false); });
        b->show();
    }
    // The icon stays hidden while the menu is open; close and fire show it again.
    if (m_menuimageview)
        m_menuimageview->hide();
}

void BXMyMagazineView::fire(const TileCallback &cb, bool)
{
    // An empty callback leaves the icon hidden.
    if (!cb)
        return;
    if (m_menuimageview)
        m_menuimageview->show();
    cb(m_magazine, this);
}
