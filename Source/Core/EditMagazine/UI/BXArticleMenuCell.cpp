/*
 * Builds and lays out swipeable list rows. BXSwipeRowCell supplies a white content view, a
 * full-row open button with a foot line, and a menu view placed one screen width to the right. Its
 * two swipe recognizers send a left swipe on the content to the menu host's requestOpen, and other
 * swipes to closing the open menu. BXArticleMenuCell fills the content with recommendation,
 * source, title, a red marker and two footer labels, and fills the menu with five colored panels
 * whose buttons report through callbacks. Binding either a record or a host reruns
 * layoutForRecord, which places everything and then tells the host the row will show.
 */
#include "Source/Core/EditMagazine/UI/BXArticleMenuCell.h"

#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"
#include "Source/Core/TakeMain/UI/BXRowParts.h"
#include "Source/Views/SwipeMenu/BXSwipeMenu.h"

// Turns off selection highlighting and parents m_main to the content view; the menu and the open
// button come later, so subclasses add their own labels to m_main first.
BXSwipeRowCell::BXSwipeRowCell(UITableViewCell::Style style, const QString &reuseIdentifier)
    : BXBindableCell(style, reuseIdentifier)
{
    setSelectionStyleNone(true);
    UIView *c = contentView();
    c->setBackgroundColor(Qt::white);
    m_main = new UIView(c);
    m_main->setObjectName(QStringLiteral("mainview_"));
}

// The button is created after the row's labels, so it stacks over them and takes taps across the
// content. The menu is a sibling of m_main under the content view, so the two views are framed
// independently.
void BXSwipeRowCell::addOpenButtonAndMenu(std::function<void()> open)
{
    m_line = new UIView(m_main);
    m_line->setObjectName(QStringLiteral("line_label_"));
    m_line->setBackgroundColor(QColor(177, 177, 177, int(0.4 * 255)));
    m_listBtn = new UIButton(m_main);
    m_listBtn->setObjectName(QStringLiteral("list_btn_"));
    m_listBtn->addAction(std::move(open));

    m_menu = new UIView(contentView());
    m_menu->setObjectName(QStringLiteral("Menuview_"));
    m_menu->setBackgroundColor(QColor(245, 245, 245));
}

// Needs m_menu to exist, so it runs after addOpenButtonAndMenu. On the content, a left swipe opens
// the menu and every other direction closes it; on the menu, only a right swipe closes it.
void BXSwipeRowCell::watchSwipes()
{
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

// Returns early for a row without a record, where swipeRecord gives none for non-article rows, or
// for a row without a host. menuOpened runs only when requestOpen returns true.
void BXSwipeRowCell::handleLeftSwipes()
{
    const BXModelPtr record = swipeRecord();
    if (!record || !m_host)
        return;
    if (m_host->requestOpen(record, m_main, m_menu))
        menuOpened();
}

void BXSwipeRowCell::closeMenuScrollview()
{
    if (m_host && m_host->hasOpenMenu())
        m_host->closeOpenMenu();
}

// Both right-swipe handlers close whatever menu the host has open, so the swipe closes another
// row's open menu as well as this row's.
void BXSwipeRowCell::MainhandleRightSwipes()
{
    closeMenuScrollview();
}

void BXSwipeRowCell::handleRightSwipes()
{
    closeMenuScrollview();
}

namespace {
using BXRowMenuParts::label;
using BXRowMenuParts::multiLineTitle;

// The rows of these three tables share one index with m_panels: 0 star, 1 collect, 2 share, 3
// edit, 4 delete.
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

// Order matters here. The labels go into m_main before addOpenButtonAndMenu so the button lies on
// top, the panels need m_menu, and watchSwipes comes last.
BXArticleMenuCell::BXArticleMenuCell(UITableViewCell::Style style, const QString &reuseIdentifier, const Look &look)
    : BXSwipeRowCell(style, reuseIdentifier)
    , m_look(look)
{
    m_tuijian = label(m_main, "tuijian_label_", 13, QColor(88, 88, 88));
    m_zhuanzi = label(m_main, "zhuanzi_label_", 13, QColor(122, 122, 122));
    m_title = label(m_main, "content_label_", 16, Qt::black);
    m_title->setWordWrap(true);
    m_title->setNumberOfLines(0);
    m_redLine = new UIView(m_main);
    m_redLine->setObjectName(QStringLiteral("red_line_label_"));
    m_redLine->setBackgroundColor(QColor(255, 70, 70));
    m_footLeft = label(m_main, look.leftName, look.leftPt, look.footColor);
    m_footRight = label(m_main, look.rightName, look.rightPt, look.footColor);
    m_footRight->setTextAlignment(Qt::AlignRight);
    addOpenButtonAndMenu([this] { call(m_onOpen); });
    for (int i = 0; i < 5; ++i) {
        m_panels[i] = BXRowMenuParts::addPanel(m_menu, kPanelNames[i], kPanelColors[i], kCaptions[i]);
    }
    // Panel 0 gets its image in layoutMenu instead, because that image depends on the bound
    // record's recommend flag.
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
    m_menuLine->setBackgroundColor(look.menuLineColor);

    // The corner star hangs on the content view rather than m_main, so it keeps its place when the
    // content slides aside.
    m_star = new UIImageView(contentView());
    m_star->setObjectName(QStringLiteral("icon_star_"));
    m_star->setImage(UIImage::named(QStringLiteral("icon_magazine_star")));

    watchSwipes();
}

void BXArticleMenuCell::bindRecord(const BXModelPtr &model)
{
    BXBindableCell::setModel_source(model);
    // The cast gives null for a record that is not an article; isArticleRow is then false and
    // layoutForRecord hides both the content and the menu.
    m_article = std::dynamic_pointer_cast<BXArticleModel>(model);
    layoutForRecord();
}

// Rebinding the host lays the row out again, so the panel count follows `twoPanels` and the new
// host gets rowWillShow.
void BXArticleMenuCell::bindMenuHost(BXSwipeMenuHost *host, bool twoPanels)
{
    m_host = host;
    m_twoPanels = twoPanels;
    layoutForRecord();
}

void BXArticleMenuCell::layoutForRecord()
{
    const double W = UI::screenWidth();
    const double k = UI::designScale();
    const double h = rowHeight();
    BXRowParts::fitRow(this, h);
    const bool isArticle = isArticleRow();
    m_main->setVisible(isArticle);
    m_menu->setVisible(isArticle);
    // The star shows only when author_recommend is exactly 1; it sits at its image's natural size
    // in the top-right corner and is raised over the row.
    m_star->setVisible(m_article && m_article->author_recommend().intValue() == 1);
    const QSize starSize = m_star->image().size();
    UI::setFrame(m_star, QRectF(W - starSize.width(), 0, starSize.width(), starSize.height()));
    m_star->raise();
    // Runs before the early return, so rows that show something other than an article still get
    // laid out.
    layoutOtherRow(W);
    if (!isArticle)
        return;

    // Closed: content at 0, menu just right of the screen.
    UI::setFrame(m_main, QRectF(0, 0, W, h));
    // Closed position: the menu starts at x = W, just off the right edge, and is menuExtra taller
    // than the row.
    UI::setFrame(m_menu, QRectF(W, 0, W, h + m_look.menuExtra));
    setcontrollerdate(m_article);
    // Worked case with a description, a source and a two-line title: tuijian sits at 10, zhuanzi
    // at 30 and the title line at 50, after which y becomes 90.
    double y = 10;
    const bool hasDesc = !m_article->base_description().isEmpty();
    const bool hasSource = m_article->source_magazine() != nullptr;
    m_tuijian->setVisible(hasDesc);
    m_zhuanzi->setVisible(hasSource);
    if (hasDesc) {
        UI::setFrame(m_tuijian, QRectF(15 * k, y, W - 30, 20));
        y += 20;
    }
    // Taken after the description, so the red marker starts at the source line, or at the title
    // when there is no source. In the case above it spans from 32 to 90, a height of 90 - 30 - 2 =
    // 58.
    const double markerTop = y;
    if (hasSource) {
        UI::setFrame(m_zhuanzi, QRectF(15 * k, y, W - 30, 20));
        y += 20;
    }
    const bool twoLines = multiLineTitle(m_article->title());
    // Tall enough for the CJK font's lines; the rows keep their heights.
    UI::setFrame(m_title, QRectF(15 * k, y + m_look.titleDrop, W - 30, twoLines ? 43 : 22));
    y += twoLines ? 40 : 20;
    UI::setFrame(m_redLine, QRectF(6 * k, markerTop + 2, 2, y - markerTop - 2));
    const double footY = y + m_look.footGap;
    UI::setFrame(m_footLeft, QRectF(15 * k, footY, m_look.leftWidth * k, 15));
    UI::setFrame(m_footRight, QRectF(W - 15 - m_look.rightWidth * k, footY, m_look.rightWidth * k, 15));
    // The button covers the whole row and is raised, so a tap anywhere on the closed content opens
    // the record.
    UI::setFrame(m_listBtn, QRectF(0, 0, W, h));
    UI::setFrame(m_line, QRectF(0, h - 0.5, W, 0.5));
    m_listBtn->raise();
    layoutMenu();
    if (m_host)
        m_host->rowWillShow(m_article, m_main, m_menu);
}

void BXArticleMenuCell::layoutMenu()
{
    const double W = UI::screenWidth();
    // Reads the height back from m_menu's frame, so it includes menuExtra; this only works after
    // layoutForRecord has framed the menu.
    const double h = UI::frame(m_menu).height();
    m_panels[0].image->setImage(UIImage::named(m_article && m_article->author_recommend().boolValue()
                                                   ? QStringLiteral("icon_wz_add_star")
                                                   : QStringLiteral("icon_wz_not_add_star")));
    // The two-panel menu offers collect and share in two halves.
    const QList<int> shown = m_twoPanels ? QList<int>{1, 2} : QList<int>{0, 1, 2, 3, 4};
    // The shown panels split the screen width evenly: at W = 375, two panels are 187.5 wide at x 0
    // and 187.5, and five are 75 wide each. Hidden panels are not repositioned.
    const double pw = W / shown.size();
    for (int i = 0; i < 5; ++i)
        m_panels[i].view->setVisible(shown.contains(i));
    for (int n = 0; n < shown.size(); ++n) {
        BXRowMenuParts::placePanel(m_panels[shown.at(n)], n * pw, pw, h, h);
    }
    UI::setFrame(m_menuLine, QRectF(0, h - 0.5, W, 0.5));
}

void BXArticleMenuCell::setcontrollerdate(const BXArticleModelPtr &a)
{
    m_tuijian->setText(a->base_description().isEmpty() ? QString()
                                                         : QStringLiteral("推荐语：“%1”").arg(a->base_description()));
    const BXMagazineModelPtr source = a->source_magazine();
    // With no source magazine the text is emptied, so a reused row keeps nothing from its previous
    // record.
    m_zhuanzi->setText(source ? QStringLiteral("转自《%1》").arg(source->title()) : QString());
    m_title->setText(a->title());
    fillFooter(a);
}

void BXArticleMenuCell::call(const ArticleCallback &cb)
{
    // A copy: the screen may rebind this row before it is done with the record.
    const BXArticleModelPtr a = m_article;
    // With no bound article or no callback set, a tap reports nothing.
    if (a && cb)
        cb(a);
}
