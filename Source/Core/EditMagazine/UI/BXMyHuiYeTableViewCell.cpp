/*
 * Builds the swipeable row of one magazine. The front part holds the cover, title, description and
 * counts; behind it sits a three-panel menu with share, edit and delete. Binding a record, or
 * handing over the menu host, re-runs one layout pass. That pass places everything closed, fills
 * the texts and then tells the host the row is about to show. Each tap is passed to the matching
 * callback through call, which needs both a bound record and a set callback. Delete also receives
 * the row's index path.
 */
#include "Source/Core/EditMagazine/UI/BXMyHuiYeTableViewCell.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Platform/UI/UIImageCache.h"
#include "Source/Core/EditMagazine/UI/BXRowMenuParts.h"
#include "Source/Core/TakeMain/UI/BXRowParts.h"
#include "Source/Views/SwipeMenu/BXSwipeMenu.h"

namespace {
// Object names for each panel's view, image and button. The row order matches kCaptions, kImages,
// kColors and m_items: share, edit, delete.
const char *kItemNames[3][3] = {
    {"Menu_share_view_", "Menu_share_image_", "Menu_share_btn_"},
    {"Menu_edit_view_", "Menu_edit_image_", "Menu_edit_btn_"},
    {"Menu_delete_view_", "Menu_delete_image_", "Menu_delete_btn_"},
};
const char *kCaptions[3] = {"分享", "编辑", "删除"};
const char *kImages[3] = {"icon_wz_menu_share", "icon_wz_menu_edit", "icon_wz_menu_delete"};
const QColor kColors[3] = {QColor(64, 190, 140), QColor(150, 150, 160), QColor(240, 80, 70)};

using BXRowMenuParts::label;
}

BXMyHuiYeTableViewCell::BXMyHuiYeTableViewCell(UITableViewCell::Style style, const QString &reuseIdentifier)
    : BXSwipeRowCell(style, reuseIdentifier)
{
    m_cover = new UIImageView(m_main);
    m_cover->setObjectName(QStringLiteral("hunye_imageview_"));
    m_title = label(m_main, "title_label_", 16, Qt::black);
    m_desc = label(m_main, "take_description_label_", 13, QColor(88, 88, 88));
    m_count = label(m_main, "dingyue_number_label_", 11, QColor(45, 45, 45));
    // The full-row open button reports through m_onOpen.
    addOpenButtonAndMenu([this] { call(m_onOpen); });
    for (int i = 0; i < 3; ++i) {
        m_items[i] = BXRowMenuParts::addPanel(m_menu, kItemNames[i], kColors[i], kCaptions[i]);
        m_items[i].image->setImage(UIImage::named(QString::fromLatin1(kImages[i])));
    }
    m_items[0].button->addAction([this] { call(m_onShare); });
    m_items[1].button->addAction([this] { call(m_onEdit); });
    // Delete carries the index path as well, so it cannot go through call.
    m_items[2].button->addAction([this] {
        // A copy: the screen may rebind this row before it is done with the record.
        const BXMagazineModelPtr m = m_magazine;
        if (m && m_onDelete)
            m_onDelete(m, index_Path());
    });
    m_menuLine = new UIView(m_menu);
    m_menuLine->setObjectName(QStringLiteral("Menu_line_label_"));
    m_menuLine->setBackgroundColor(QColor(177, 177, 177, int(0.4 * 255)));

    watchSwipes();
}

double BXMyHuiYeTableViewCell::heightWithModel(const BXModelPtr &)
{
    // The record is not used: every row is the same height. At a scale of 1.5 this gives 117.
    return 78 * UI::designScale();
}

void BXMyHuiYeTableViewCell::setModel_source(const BXModelPtr &model)
{
    // The base binding runs first. A model that is not a magazine leaves m_magazine null; the
    // layout then only sets frames and fills nothing.
    BXBindableCell::setModel_source(model);
    m_magazine = std::dynamic_pointer_cast<BXMagazineModel>(model);
    layoutForRecord();
}

void BXMyHuiYeTableViewCell::setMenuHost(BXSwipeMenuHost *host)
{
    m_host = host;
    layoutForRecord();
}

void BXMyHuiYeTableViewCell::layoutForRecord()
{
    const double W = UI::screenWidth();
    const double k = UI::designScale();
    const double h = heightWithModel(m_magazine);
    BXRowParts::fitRow(this, h);
    // Closed after every layout: content at 0, menu just right of the screen.
    UI::setFrame(m_main, QRectF(0, 0, W, h));
    // The menu is one point taller than the row and starts at x = W, so it is off screen until a
    // swipe moves it.
    UI::setFrame(m_menu, QRectF(W, 0, W, h + 1));
    UI::setFrame(m_cover, QRectF(10 * k, 9 * k, 60 * k, 60 * k));
    UI::setFrame(m_title, QRectF(80 * k, 8 * k, W - 90 * k, 22 * k));
    UI::setFrame(m_desc, QRectF(80 * k, 31 * k, W - 90 * k, 20 * k));
    UI::setFrame(m_count, QRectF(80 * k, 53 * k, W - 90 * k, 16 * k));
    UI::setFrame(m_listBtn, QRectF(0, 0, W, h));
    UI::setFrame(m_line, QRectF(0, h - 0.5, W, 0.5));
    // Kept above the labels and cover so that taps anywhere on the row reach the open button.
    m_listBtn->raise();
    // Three equal panels. With W = 375 each is 125 wide, at x 0, 125 and 250.
    const double iw = W / 3;
    for (int i = 0; i < 3; ++i) {
        BXRowMenuParts::placePanel(m_items[i], i * iw, iw, h, h + 1);
    }
    UI::setFrame(m_menuLine, QRectF(0, h - 0.5, W, 0.5));
    if (!m_magazine)
        return;
    setcontrollerdate(m_magazine);
    // The host hears about the row only after its frames and texts are set. It receives both the
    // content view and the menu.
    if (m_host)
        m_host->rowWillShow(m_magazine, m_main, m_menu);
}

void BXMyHuiYeTableViewCell::setcontrollerdate(const BXMagazineModelPtr &m)
{
    const BXPicturePtr img = m->img_info();
    // With no picture the cache gets an empty source together with the default image.
    UIImageCache::shared().setImage(m_cover, img ? img->src() : QString(), UIImage::named(QStringLiteral("image_default")));
    m_title->setText(m->title());
    m_desc->setText(m->base_description());
    m_count->setText(QStringLiteral("订阅 %1    文章 %2")
                         .arg(m->subscribe_count().stringValue(), m->article_count().stringValue()));
}

void BXMyHuiYeTableViewCell::call(const MagazineCallback &cb)
{
    // A copy: the screen may rebind this row before it is done with the record.
    const BXMagazineModelPtr m = m_magazine;
    if (m && cb)
        cb(m);
}
