/*
 * Declares the my-magazines controller on top of BXArticleListScreen. It overrides the list
 * screen's hooks for loading, filling cells, section headers and scrolling, and these serve two
 * pulling tables, one of magazines and one of articles. Getters expose its models, tables, search
 * field, share view, guide view and article menu host. The view lifecycle overrides are protected,
 * while page switching, placeholder frames, the share sheet and the action lists are private
 * helpers. Widgets are held in QPointer, so each reads as null once its widget is destroyed.
 */
#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "Source/Views/BXBaseView.h"
#include "Source/Views/Navigation/BXCustomNaviBarView.h"
#include "Source/Core/EditMagazine/Controller/BXArticleListScreen.h"
#include "Platform/UI/UITextInput.h"
#include "Platform/UI/UIControls.h"
#include "Source/Views/Share/BXShareView.h"

#include <QPointer>
#include <QVariantMap>

// Forward declarations are enough here, since these types appear only as pointers in this header.
class UIButton;
class UIImageView;
class UILabel;
class UIView;

// The my-magazines tab: the signed-in user's magazines and their own articles
// (grouped by date, filtered by a keyword) on two paged pages, with swipe menus
// on both lists and the rows' actions.
class BXMyHuiYeViewController : public BXArticleListScreen
{
    Q_OBJECT
public:
    explicit BXMyHuiYeViewController(QObject *parent = nullptr);
    ~BXMyHuiYeViewController() override;
    // The instance whose view loaded last (kept for callers that name it; rows use their own host).
    static BXMyHuiYeViewController *sharedInstance();

    BXMymagazinePtr bxMymagazine() const { return m_mag; }
    BXMyArticleListModelPtr bxMyArticleListModel() const { return m_wz; }
    // Returns the QPointer as a raw pointer, which is null once the table widget has been
    // destroyed, so callers check it before use.
    UIPullingTableView *tableView() const { return m_table; }
    UIPullingTableView *tableView_wenzhang() const { return m_tableWz; }
    BXSwipeMenuHost *wzMenuHost() const { return m_wzMenus; }
    UITextField *wenzhang_serch_textfield_() const { return m_search; }
    BXShareView *bxshareview() const { return m_shareView; }
    QWidget *yindaoImgView() const { return m_guide; }
    bool magazinesPageShown() const;

    // The records of the magazines table and of every date section of the articles table.
    QList<BXMagazineModelPtr> getSectionTableview() const;
    QList<BXArticleModelPtr> getwenzhangSectionTableview() const;
    QList<BXArticleModelPtr> getSectionTableview(int section) const;

    // Q_INVOKABLE lets these handlers be called by name through Qt's meta-object system; `sender`
    // defaults to null so they can also be called directly.
    Q_INVOKABLE void OnHuiYeClick(QObject *sender = nullptr);
    Q_INVOKABLE void OnWenZhangClick(QObject *sender = nullptr);
    Q_INVOKABLE void createHuiYeOnClick(QObject *sender = nullptr);
    bool textFieldShouldReturn();

    void clearmenuscroll();
    void clearWenzhangmenuscroll();
    void timerScrollview();
    void timerwenzhangScrollview();
    void NotifMyHuiYeYinDao();
    void NotifMyWenZhangYinDao();
    void removeyindaoview();

    // Row actions.
    void openMagazine(const BXMagazineModelPtr &m);
    void shareMagazine(const BXMagazineModelPtr &m);
    void editMagazine(const BXMagazineModelPtr &m);
    void confirmDeleteMagazine(const BXMagazineModelPtr &m);
    void deleteMagazine(const BXMagazineModelPtr &m);
    void openArticle(const BXArticleModelPtr &a);
    void shareArticle(const BXArticleModelPtr &a);
    void editArticle(const BXArticleModelPtr &a);

    // Overrides the list screen's load hook; the two request methods below take the same table and
    // restart flag, one for each table.
    void requestInTable(UIPullingTableView *table, bool isReStartLoading) override;
    void requestHuiYeData(UIPullingTableView *table, bool isReStartLoading);
    void requestWenZhangData(UIPullingTableView *table, bool isReStartLoading);
    // Overrides of the list screen's table hooks; each receives the table it serves, since one
    // controller answers for both the magazines and the articles table.
    void configureCell(BXBindableCell *cell, const IndexPath &indexPath, UITableView *table) override;
    double tableViewHeightForHeaderInSection(UITableView *table, int section) override;
    QWidget *tableViewViewForHeaderInSection(UITableView *table, int section) override;
    // Left empty, so a table selection does nothing; article rows open their record through the
    // button laid over their whole content.
    void tableViewDidSelectRowAtIndexPath(UITableView *, const IndexPath &) override {}
    void scrollViewDidScroll(UIScrollView *scrollView) override;

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    bool signedIn() const;
    void showMagazinesPage();
    void showArticlesPage();
    void moveIndicator(double x);
    void emptyTable(UIPullingTableView *table);
    bool hasRows(UITableView *table) const;
    void removeMagazine(const QJsonValue &id);
    void removeArticle(const QJsonValue &id);
    // The guide over the window, its frame around the first row of `list`.
    void showGuide(const QString &flag, UITableView *list);
    void openShareSheet(const BXSharePtr &share, const QString &rel, const QList<BXActionPtr> &actions,
                        const QJsonValue &id);
    QRectF magazinesPlaceholderFrame() const;
    QRectF articlesPlaceholderFrame() const;
    QList<BXActionPtr> magazineActions() const;
    QList<BXActionPtr> articleActionList() const;

    BXMymagazinePtr m_mag;
    BXMyArticleListModelPtr m_wz;
    QList<BXMyArticleModelPtr> m_myWenZhangArr;
    int m_index = 0;
    int m_magGeneration = 0;
    int m_wzGeneration = 0;
    bool m_deletingMagazine = false;

    // Every widget below is held through QPointer, so a destroyed widget reads as null rather than
    // as a stale address.
    QPointer<UIView> m_header;
    QPointer<UIButton> m_huiyeBtn;
    QPointer<UIButton> m_wenzhangBtn;
    QPointer<UILabel> m_huiyeLabel;
    QPointer<UILabel> m_wenzhangLabel;
    QPointer<UIView> m_indicator;
    QPointer<UIView> m_mainview;
    QPointer<UIView> m_wzView;
    QPointer<UIView> m_createBar;
    QPointer<UIView> m_searchBar;
    QPointer<UITextField> m_search;
    QPointer<UIPullingTableView> m_table;
    QPointer<UIPullingTableView> m_tableWz;
    QPointer<BXShareView> m_shareView;
    QPointer<QWidget> m_guide;
    // A raw pointer, unlike the QPointer widgets above, so destroying the host does not reset it
    // to null.
    BXSwipeMenuHost *m_wzMenus = nullptr;
};
