#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "Source/Core/EditMagazine/UI/BXRowMenuParts.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <QPointer>
#include <functional>

class BXSwipeMenuHost;
class BXSwipeRecognizer;
class UIButton;
class UIImageView;
class UILabel;
class UIView;

// The row of one article of a magazine (detail screen, category list), or the
// expand / collapse row of a category (a record without id). A left swipe slides
// the menu in: star, collect, share, edit and delete for the magazine's owner,
// collect and share for a visitor. The screen that binds the rows hands each row
// its menu host and menu kind; the row only reports taps.
class BXMagazineInfoArticleCell : public BXBindableCell
{
    Q_OBJECT
    BX_CELL_CLASS(BXMagazineInfoArticleCell)
public:
    using ArticleCallback = std::function<void(const BXArticleModelPtr &)>;

    BXMagazineInfoArticleCell(UITableViewCell::Style style, const QString &reuseIdentifier);
    static double heightWithModel(const BXModelPtr &model);

    void setModel_source(const BXModelPtr &model) override;
    BXArticleModelPtr bxArticleModel() const { return m_article; }

    // The screen's open-menu host and whether the row shows the visitor's menu.
    void setMenuHost(BXSwipeMenuHost *host, bool visitorMenu);
    bool isVisitorMenu() const { return m_visitor; }

    void setOnClickWenZhangListCallBack(ArticleCallback cb) { m_onOpen = std::move(cb); }
    void setOnClickWenzhangDianZanCallBack(ArticleCallback cb) { m_onStar = std::move(cb); }
    void setOnClickWenzhanShouRuCallBack(ArticleCallback cb) { m_onCollect = std::move(cb); }
    void setOnClickWenzhanShareCallBack(ArticleCallback cb) { m_onShare = std::move(cb); }
    void setOnClickWenzhanEditCallBack(ArticleCallback cb) { m_onEdit = std::move(cb); }
    void setOnClickWenzhanDeleteCallBack(ArticleCallback cb) { m_onDelete = std::move(cb); }
    void setOnClickLoadingMoreListCallBack(std::function<void(const BXArticleModelPtr &, const IndexPath &)> cb)
    {
        m_onMore = std::move(cb);
    }

    // Gesture actions.
    void handleLeftSwipes();
    void MainhandleRightSwipes();
    void handleRightSwipes();
    void handleTapToMore();

    UIView *mainview_() const { return m_main; }
    UIView *Menuview_() const { return m_menu; }
    UIView *Moreview_() const { return m_more; }
    BXSwipeRecognizer *mainSwipe() const { return m_mainSwipe; }
    BXSwipeRecognizer *menuSwipe() const { return m_menuSwipe; }

private:
    void layoutForRecord();
    void layoutMenu();
    void setcontrollerdate(const BXArticleModelPtr &a);
    void setlabelrgb();
    void call(const ArticleCallback &cb);

    BXArticleModelPtr m_article;
    QPointer<BXSwipeMenuHost> m_host;
    bool m_visitor = false;

    UIView *m_main = nullptr;
    UIView *m_menu = nullptr;
    UIView *m_more = nullptr;
    UILabel *m_tuijian = nullptr;
    UILabel *m_zhuanzi = nullptr;
    UILabel *m_title = nullptr;
    UIView *m_redLine = nullptr;
    UILabel *m_time = nullptr;
    UILabel *m_look = nullptr;
    UIButton *m_listBtn = nullptr;
    UIView *m_line = nullptr;
    UIImageView *m_star = nullptr;
    UILabel *m_moreLabel = nullptr;
    UIView *m_moreLine = nullptr;
    using Panel = BXRowMenuParts::Panel;
    Panel m_panels[5]; // star, collect, share, edit, delete
    UIView *m_menuLine = nullptr;
    BXSwipeRecognizer *m_mainSwipe = nullptr;
    BXSwipeRecognizer *m_menuSwipe = nullptr;

    ArticleCallback m_onOpen, m_onStar, m_onCollect, m_onShare, m_onEdit, m_onDelete;
    std::function<void(const BXArticleModelPtr &, const IndexPath &)> m_onMore;
};
