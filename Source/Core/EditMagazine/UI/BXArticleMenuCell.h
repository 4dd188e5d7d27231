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

// A row whose content slides aside on a left swipe to uncover a menu. The screen that binds
// the rows hands each row its menu host, which keeps at most one menu open.
class BXSwipeRowCell : public BXBindableCell
{
public:
    void handleLeftSwipes();
    void MainhandleRightSwipes();
    void handleRightSwipes();
    // Only an open menu is closed; with none open nothing moves and nothing is reported.
    void closeMenuScrollview();

    UIView *mainview_() const { return m_main; }
    UIView *Menuview_() const { return m_menu; }
    BXSwipeRecognizer *mainSwipe() const { return m_mainSwipe; }
    BXSwipeRecognizer *menuSwipe() const { return m_menuSwipe; }

protected:
    // A white row without selection, with its content view (`m_main`) made.
    BXSwipeRowCell(UITableViewCell::Style style, const QString &reuseIdentifier);
    // The foot line and the button over the content that opens the record (after the row's own
    // content, so the button lies on top), then the empty menu under the content.
    void addOpenButtonAndMenu(std::function<void()> open);
    // The record whose menu a left swipe opens, or none when this row has no menu.
    virtual BXModelPtr swipeRecord() const = 0;
    virtual void menuOpened() = 0;
    // Listens for swipes on the content and the menu; called once both exist.
    void watchSwipes();

    QPointer<BXSwipeMenuHost> m_host;
    UIView *m_main = nullptr;
    UIView *m_menu = nullptr;
    UIView *m_line = nullptr;
    UIButton *m_listBtn = nullptr;
    BXSwipeRecognizer *m_mainSwipe = nullptr;
    BXSwipeRecognizer *m_menuSwipe = nullptr;
};

// The article row of a magazine's list and of a user's article list: recommendation, source
// magazine, title and a footer line of two labels. Its menu holds star, collect, share, edit
// and delete, or only collect and share. The row only reports taps.
class BXArticleMenuCell : public BXSwipeRowCell
{
public:
    using ArticleCallback = std::function<void(const BXArticleModelPtr &)>;

    BXArticleModelPtr bxArticleModel() const { return m_article; }

    void setOnClickWenZhangListCallBack(ArticleCallback cb) { m_onOpen = std::move(cb); }
    void setOnClickWenzhangDianZanCallBack(ArticleCallback cb) { m_onStar = std::move(cb); }
    void setOnClickWenzhanShouRuCallBack(ArticleCallback cb) { m_onCollect = std::move(cb); }
    void setOnClickWenzhanShareCallBack(ArticleCallback cb) { m_onShare = std::move(cb); }
    void setOnClickWenzhanEditCallBack(ArticleCallback cb) { m_onEdit = std::move(cb); }
    void setOnClickWenzhanDeleteCallBack(ArticleCallback cb) { m_onDelete = std::move(cb); }

    // How one kind of row draws its footer, title and menu.
    struct Look {
        const char *leftName;
        double leftPt;
        double leftWidth;
        const char *rightName;
        double rightPt;
        double rightWidth;
        QColor footColor;
        double footGap;     // below the title
        double titleDrop;   // the title's offset inside its line
        double menuExtra;   // the menu's height beyond the row's
        QColor menuLineColor;
    };

protected:
    BXArticleMenuCell(UITableViewCell::Style style, const QString &reuseIdentifier, const Look &look);

    BXModelPtr swipeRecord() const override { return isArticleRow() ? m_article : nullptr; }
    void menuOpened() override { m_article->setIs_menu_select(true); }

    void bindRecord(const BXModelPtr &model);
    void bindMenuHost(BXSwipeMenuHost *host, bool twoPanels);
    void layoutForRecord();

    virtual double rowHeight() const = 0;
    virtual bool isArticleRow() const { return m_article != nullptr; }
    // Lays out what the row shows instead of an article; only rows that have such a state.
    virtual void layoutOtherRow(double) {}
    virtual void fillFooter(const BXArticleModelPtr &a) = 0;

    BXArticleModelPtr m_article;
    UILabel *m_title = nullptr;
    UILabel *m_footLeft = nullptr;
    UILabel *m_footRight = nullptr;
    UIImageView *m_star = nullptr;

private:
    void layoutMenu();
    void setcontrollerdate(const BXArticleModelPtr &a);
    void call(const ArticleCallback &cb);

    Look m_look;
    bool m_twoPanels = false;
    UILabel *m_tuijian = nullptr;
    UILabel *m_zhuanzi = nullptr;
    UIView *m_redLine = nullptr;
    using Panel = BXRowMenuParts::Panel;
    Panel m_panels[5]; // star, collect, share, edit, delete
    UIView *m_menuLine = nullptr;

    ArticleCallback m_onOpen, m_onStar, m_onCollect, m_onShare, m_onEdit, m_onDelete;
};
