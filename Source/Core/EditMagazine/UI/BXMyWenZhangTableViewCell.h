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

// The row of one of a user's own articles: recommendation, source magazine,
// title, the magazine it was collected into and its view count. A left swipe
// slides in the menu: star, collect, share, edit and delete on the owner's list
// (list type 0), collect and share on a user's article list (list type 1).
// The screen that binds the row hands it its menu host and list type; the row
// only reports taps.
class BXMyWenZhangTableViewCell : public BXBindableCell
{
    Q_OBJECT
    BX_CELL_CLASS(BXMyWenZhangTableViewCell)
public:
    using ArticleCallback = std::function<void(const BXArticleModelPtr &)>;

    BXMyWenZhangTableViewCell(UITableViewCell::Style style, const QString &reuseIdentifier);
    static double heightWithModel(const BXModelPtr &model);

    void setModel_source(const BXModelPtr &model) override;
    BXArticleModelPtr bxArticleModel() const { return m_article; }

    // The binding screen's open-menu host and its list type (0 own list, 1 a user's list).
    void setMenuHost(BXSwipeMenuHost *host, int articleListType);
    int articleListType() const { return m_listType; }

    void setOnClickWenZhangListCallBack(ArticleCallback cb) { m_onOpen = std::move(cb); }
    void setOnClickWenzhangDianZanCallBack(ArticleCallback cb) { m_onStar = std::move(cb); }
    void setOnClickWenzhanShouRuCallBack(ArticleCallback cb) { m_onCollect = std::move(cb); }
    void setOnClickWenzhanShareCallBack(ArticleCallback cb) { m_onShare = std::move(cb); }
    void setOnClickWenzhanEditCallBack(ArticleCallback cb) { m_onEdit = std::move(cb); }
    void setOnClickWenzhanDeleteCallBack(ArticleCallback cb) { m_onDelete = std::move(cb); }

    // Gesture actions.
    void handleLeftSwipes();
    void MainhandleRightSwipes();
    void handleRightSwipes();
    void closeMenuScrollview();

    UIView *mainview_() const { return m_main; }
    UIView *Menuview_() const { return m_menu; }
    BXSwipeRecognizer *mainSwipe() const { return m_mainSwipe; }
    BXSwipeRecognizer *menuSwipe() const { return m_menuSwipe; }

private:
    void layoutForRecord();
    void layoutMenu();
    void setcontrollerdate(const BXArticleModelPtr &a);
    void call(const ArticleCallback &cb);

    BXArticleModelPtr m_article;
    QPointer<BXSwipeMenuHost> m_host;
    int m_listType = 0;

    UIView *m_main = nullptr;
    UIView *m_menu = nullptr;
    UILabel *m_tuijian = nullptr;
    UILabel *m_zhuanzi = nullptr;
    UILabel *m_title = nullptr;
    UIView *m_redLine = nullptr;
    UILabel *m_shouru = nullptr;
    UILabel *m_time = nullptr;
    UIButton *m_listBtn = nullptr;
    UIView *m_line = nullptr;
    UIImageView *m_star = nullptr;
    using Panel = BXRowMenuParts::Panel;
    Panel m_panels[5]; // star, collect, share, edit, delete
    UIView *m_menuLine = nullptr;
    BXSwipeRecognizer *m_mainSwipe = nullptr;
    BXSwipeRecognizer *m_menuSwipe = nullptr;

    ArticleCallback m_onOpen, m_onStar, m_onCollect, m_onShare, m_onEdit, m_onDelete;
};
