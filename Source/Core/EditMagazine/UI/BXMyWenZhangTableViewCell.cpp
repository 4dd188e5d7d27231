#include "Source/Core/EditMagazine/UI/BXMyWenZhangTableViewCell.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Source/Core/EditMagazine/UI/BXRowMenuParts.h"
#include "Source/Views/SwipeMenu/BXSwipeMenu.h"

// Outside any namespace, as resource initialisation requires.
static void initMyMagazinesImages()
{
    Q_INIT_RESOURCE(mymagazines);
}

namespace {
using BXRowMenuParts::label;
using BXRowMenuParts::multiLineTitle;

[[maybe_unused]] const bool kImagesLoaded = (initMyMagazinesImages(), true);

const char *kPanelNames[5][3] = {
    {"Menuv_dianzan_view_", "Menuv_dianzan_image_", "Menuv_dianzan_btn_"},
    {"Menuv_shouru_view_", "Menuv_shouru_image_", "Menuv_shouru_btn_"},
    {"Menu_share_view_", "Menu_share_image_", "Menu_share_btn_"},
    {"Menu_edit_view_", "Menu_edit_image_", "Menu_edit_btn_"},
    {"Menu_delete_view_", "Menu_delete_image_", "Menu_delete_btn_"},
};
const char *kCaptions[5] = {"推荐", "收入", "分享", "编辑", "删除"};
const QColor kPanelColors[5] = {QColor(255, 177, 64), QColor(91, 160, 235), QColor(64, 190, 140),
                                QColor(150, 150, 160), QColor(240, 80, 70)};
}

BXMyWenZhangTableViewCell::BXMyWenZhangTableViewCell(UITableViewCell::Style style, const QString &reuseIdentifier)
    : BXBindableCell(style, reuseIdentifier)
{
    setSelectionStyleNone(true);
    UIView *c = contentView();
    c->setBackgroundColor(Qt::white);

    m_main = new UIView(c);
    m_main->setObjectName(QStringLiteral("mainview_"));
    m_tuijian = label(m_main, "tuijian_label_", 13, QColor(88, 88, 88));
    m_zhuanzi = label(m_main, "zhuanzi_label_", 13, QColor(122, 122, 122));
    m_title = label(m_main, "content_label_", 16, Qt::black);
    m_title->setWordWrap(true);
    m_title->setNumberOfLines(0);
    m_redLine = new UIView(m_main);
    m_redLine->setObjectName(QStringLiteral("red_line_label_"));
    m_redLine->setBackgroundColor(QColor(255, 70, 70));
    m_shouru = label(m_main, "shouru_label_", 13, QColor(160, 160, 160));
    m_time = label(m_main, "time_label_", 12, QColor(160, 160, 160));
    m_time->setTextAlignment(Qt::AlignRight);
    m_line = new UIView(m_main);
    m_line->setObjectName(QStringLiteral("line_label_"));
    m_line->setBackgroundColor(QColor(177, 177, 177, int(0.4 * 255)));
    m_listBtn = new UIButton(m_main);
    m_listBtn->setObjectName(QStringLiteral("list_btn_"));
    m_listBtn->addAction([this] { call(m_onOpen); });

    m_menu = new UIView(c);
    m_menu->setObjectName(QStringLiteral("Menuview_"));
    m_menu->setBackgroundColor(QColor(245, 245, 245));
    for (int i = 0; i < 5; ++i) {
        m_panels[i] = BXRowMenuParts::addPanel(m_menu, kPanelNames[i], kPanelColors[i], kCaptions[i]);
    }
    m_panels[1].image->setImage(UIImage::named(QStringLiteral("icon_wz_menu_shouru")));
    m_panels[2].image->setImage(UIImage::named(QStringLiteral("icon_wz_menu_share")));
    m_panels[3].image->setImage(UIImage::named(QStringLiteral("icon_wz_menu_edit")));
    m_panels[4].image->setImage(UIImage::named(QStringLiteral("icon_wz_menu_delete")));
    m_panels[0].button->addAction([this] { call(m_onStar); });
    m_panels[1].button->addAction([this] { call(m_onCollect); });
    m_panels[2].button->addAction([this] { call(m_onShare); });
    m_panels[3].button->addAction([this] { call(m_onEdit); });
    m_panels[4].button->addAction([this] { call(m_onDelete); });
    m_menuLine = new UIView(m_menu);
    m_menuLine->setObjectName(QStringLiteral("Menu_line_view_"));
    m_menuLine->setBackgroundColor(QColor(177, 177, 177, int(0.4 * 255)));

    m_star = new UIImageView(c);
    m_star->setObjectName(QStringLiteral("icon_star_"));
    m_star->setImage(UIImage::named(QStringLiteral("icon_magazine_star")));

    m_mainSwipe = new BXSwipeRecognizer(m_main, [this](BXSwipeRecognizer::Direction d) {
        if (d == BXSwipeRecognizer::Left)
            handleLeftSwipes();
        else
            MainhandleRightSwipes();
    });
    m_menuSwipe = new BXSwipeRecognizer(m_menu, [this](BXSwipeRecognizer::Direction d) {
        if (d == BXSwipeRecognizer::Right)
            handleRightSwipes();
    });
}

double BXMyWenZhangTableViewCell::heightWithModel(const BXModelPtr &model)
{
    auto a = std::dynamic_pointer_cast<BXArticleModel>(model);
    double h = a && multiLineTitle(a->title()) ? 121 : 101;
    if (!a || a->base_description().isEmpty())
        h -= 20;
    if (!a || !a->source_magazine())
        h -= 20;
    return h;
}

void BXMyWenZhangTableViewCell::setModel_source(const BXModelPtr &model)
{
    BXBindableCell::setModel_source(model);
    m_article = std::dynamic_pointer_cast<BXArticleModel>(model);
    layoutForRecord();
}

void BXMyWenZhangTableViewCell::setMenuHost(BXSwipeMenuHost *host, int articleListType)
{
    m_host = host;
    m_listType = articleListType;
    layoutForRecord();
}

void BXMyWenZhangTableViewCell::layoutForRecord()
{
    const double W = UI::screenWidth();
    const double k = UI::designScale();
    const double h = heightWithModel(m_article);
    UI::setFrame(this, QRectF(UI::frame(this).topLeft(), QSizeF(W, h)));
    UI::setFrame(contentView(), QRectF(0, 0, W, h));
    m_main->setVisible(m_article != nullptr);
    m_menu->setVisible(m_article != nullptr);
    m_star->setVisible(m_article && m_article->author_recommend().intValue() == 1);
    const QSize starSize = m_star->image().size();
    UI::setFrame(m_star, QRectF(W - starSize.width(), 0, starSize.width(), starSize.height()));
    m_star->raise();
    if (!m_article)
        return;

    // Closed: content at 0, menu just right of the screen.
    UI::setFrame(m_main, QRectF(0, 0, W, h));
    UI::setFrame(m_menu, QRectF(W, 0, W, h + 1));
    setcontrollerdate(m_article);
    double y = 10;
    const bool hasDesc = !m_article->base_description().isEmpty();
    const bool hasSource = m_article->source_magazine() != nullptr;
    m_tuijian->setVisible(hasDesc);
    m_zhuanzi->setVisible(hasSource);
    if (hasDesc) {
        UI::setFrame(m_tuijian, QRectF(15 * k, y, W - 30, 20));
        y += 20;
    }
    const double markerTop = y;
    if (hasSource) {
        UI::setFrame(m_zhuanzi, QRectF(15 * k, y, W - 30, 20));
        y += 20;
    }
    const bool twoLines = multiLineTitle(m_article->title());
    // Tall enough for the CJK font's lines; the rows keep their heights.
    UI::setFrame(m_title, QRectF(15 * k, y + 1, W - 30, twoLines ? 43 : 22));
    y += twoLines ? 40 : 20;
    UI::setFrame(m_redLine, QRectF(6 * k, markerTop + 2, 2, y - markerTop - 2));
    UI::setFrame(m_shouru, QRectF(15 * k, y + 6, 200 * k, 15));
    UI::setFrame(m_time, QRectF(W - 15 - 90 * k, y + 6, 90 * k, 15));
    UI::setFrame(m_listBtn, QRectF(0, 0, W, h));
    UI::setFrame(m_line, QRectF(0, h - 0.5, W, 0.5));
    m_listBtn->raise();
    layoutMenu();
    if (m_host)
        m_host->rowWillShow(m_article, m_main, m_menu);
}

void BXMyWenZhangTableViewCell::layoutMenu()
{
    const double W = UI::screenWidth();
    const double h = UI::frame(m_menu).height();
    m_panels[0].image->setImage(UIImage::named(m_article && m_article->author_recommend().boolValue()
                                                   ? QStringLiteral("icon_wz_add_star")
                                                   : QStringLiteral("icon_wz_not_add_star")));
    // A user's article list offers collect and share in two halves.
    const QList<int> shown = m_listType == 1 ? QList<int>{1, 2} : QList<int>{0, 1, 2, 3, 4};
    const double pw = W / shown.size();
    for (int i = 0; i < 5; ++i)
        m_panels[i].view->setVisible(shown.contains(i));
    for (int n = 0; n < shown.size(); ++n) {
        BXRowMenuParts::placePanel(m_panels[shown.at(n)], n * pw, pw, h, h);
    }
    UI::setFrame(m_menuLine, QRectF(0, h - 0.5, W, 0.5));
}

void BXMyWenZhangTableViewCell::setcontrollerdate(const BXArticleModelPtr &a)
{
    m_tuijian->setText(a->base_description().isEmpty() ? QString()
                                                         : QStringLiteral("推荐语：“%1”").arg(a->base_description()));
    // An article held by no magazine shows an empty title between the marks.
    m_shouru->setText(QStringLiteral("收入《%1》").arg(a->magazine() ? a->magazine()->title() : QString()));
    m_time->setText(QStringLiteral("浏览 %1").arg(a->view_count().intValue()));
    const BXMagazineModelPtr source = a->source_magazine();
    m_zhuanzi->setText(source ? QStringLiteral("转自《%1》").arg(source->title()) : QString());
    m_title->setText(a->title());
}

void BXMyWenZhangTableViewCell::call(const ArticleCallback &cb)
{
    // A copy: the screen may rebind this row before it is done with the record.
    const BXArticleModelPtr a = m_article;
    if (a && cb)
        cb(a);
}

void BXMyWenZhangTableViewCell::handleLeftSwipes()
{
    if (!m_article || !m_host)
        return;
    if (m_host->requestOpen(m_article, m_main, m_menu))
        m_article->setIs_menu_select(true);
}

void BXMyWenZhangTableViewCell::closeMenuScrollview()
{
    // Only an open menu is closed; with none open nothing moves and nothing is reported.
    if (m_host && m_host->hasOpenMenu())
        m_host->closeOpenMenu();
}

void BXMyWenZhangTableViewCell::MainhandleRightSwipes()
{
    closeMenuScrollview();
}

void BXMyWenZhangTableViewCell::handleRightSwipes()
{
    closeMenuScrollview();
}
