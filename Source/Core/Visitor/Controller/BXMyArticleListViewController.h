#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "BaseLib/BXModel/BXUser.h"
#include "Platform/UI/UITextInput.h"
#include "Source/Core/EditMagazine/Controller/BXArticleListScreen.h"
#include "Source/Views/Share/BXShareView.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

class UIView;

// A user's articles by date, opened with user.article as m_action: one section
// per date group, page by page, filtered by a keyword; each row's menu collects
// the article into one of the visitor's magazines or shares (and reports) it.
class BXMyArticleListViewController : public BXArticleListScreen
{
    Q_OBJECT
public:
    explicit BXMyArticleListViewController(QObject *parent = nullptr);
    ~BXMyArticleListViewController() override;
    // The instance whose view loaded last (kept for callers that name it; rows use their own host).
    static BXMyArticleListViewController *sharedInstance();

    BXUserPtr bxUser() const { return m_bxUser; }
    void setBxUser(const BXUserPtr &u) { m_bxUser = u; }
    BXMyArticleListModelPtr bxMyArticleListModel() const { return m_model; }

    UIPullingTableView *tableView() const { return m_table; }
    UITextField *keywordField() const { return m_keyword; }
    BXShareView *bxshareview() const { return m_share; }

    // The row records of the section tagged n (nullptr when none).
    BXModelAryPtr getSectionTableview(int n) const;
    void clearWenzhangmenuscroll();
    void requestWenZhangData(UIPullingTableView *table, bool isReStartLoading);

    // Row actions.
    void openArticle(const BXArticleModelPtr &a);
    void collectArticle(const BXArticleModelPtr &a);
    void shareArticle(const BXArticleModelPtr &a);
    void likeArticle(const BXArticleModelPtr &a);
    void BtnClickArticle_like(const BXArticleModelPtr &a);
    void BtnClickArticle_Unlike(const BXArticleModelPtr &a);

    void requestInTable(UIPullingTableView *table, bool isReStartLoading) override
    {
        requestWenZhangData(table, isReStartLoading);
    }
    void configureCell(BXBindableCell *cell, const IndexPath &indexPath, UITableView *table) override;
    void scrollViewDidScroll(UIScrollView *scrollView) override;

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QList<BXActionPtr> answerActions() const { return m_model ? m_model->actions() : QList<BXActionPtr>(); }
    void searchKeyword();
    void clearMarks();
    void sendLike(const BXArticleModelPtr &a, bool like);

    BXUserPtr m_bxUser;
    BXMyArticleListModelPtr m_model;
    QList<BXMyArticleModelPtr> m_myWenZhangArr;
    int m_index = 0;
    int m_generation = 0;
    QPointer<UIView> m_page;
    QPointer<UIView> m_keywordBar;
    QPointer<UITextField> m_keyword;
    QPointer<UIPullingTableView> m_table;
    QPointer<BXShareView> m_share;
    bool m_liking = false;
};
