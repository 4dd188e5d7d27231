#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "Source/Core/EditMagazine/Controller/BXArticleListScreen.h"
#include "Source/Core/EditMagazine/UI/BXMagazineTableView.h"

#include <QPointer>
#include <QVariantMap>

// All articles of one category of a magazine, grouped by date, with the article
// rows and actions of the magazine detail screen. Opened by that screen's
// "查看更多" with m_action magazine.category_article, params {"id", "category"},
// the title and the menu kind.
class BXMoreQuivViewController : public BXArticleListScreen
{
    Q_OBJECT
public:
    explicit BXMoreQuivViewController(QObject *parent = nullptr);
    ~BXMoreQuivViewController() override;
    // The instance whose view loaded last (kept for callers that name it; rows use their own host).
    static BXMoreQuivViewController *sharedInstance();

    int moreMagazineListType() const { return m_type; }
    void setMoreMagazineListType(int t) { m_type = t; }
    QString titleStr() const { return m_titleStr; }
    void setTitleStr(const QString &t) { m_titleStr = t; }
    QVariantMap params() const { return m_params; }
    void setParams(const QVariantMap &p) { m_params = p; }

    BXMyArticleListModelPtr listModel() const { return m_model; }
    BXMagazineTableView *tableView() const { return m_table; }

    // False when nothing could be asked (its magazine gone, no category action).
    bool requestdataLoad(const QString &showSpinner);
    void clearmenuscroll();
    void timerScrollview();

    void configureCell(BXBindableCell *cell, const IndexPath &indexPath, UITableView *table) override;
    // F5 reads the category again.
    void requestInTable(UIPullingTableView *table, bool isReStartLoading) override;

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;

private:
    QList<BXActionPtr> answerActions() const { return m_model ? m_model->actions() : QList<BXActionPtr>(); }
    void bindSections();
    void removeArticle(const QJsonValue &id);
    // Its magazine is gone (the service said so, `byService`: the lists that show it are told; or it
    // was deleted here): the screen says so in place of its articles and asks nothing more.
    void showGone(const QString &text, bool byService);
    bool m_gone = false;

    int m_type = 0;
    QString m_titleStr;
    QVariantMap m_params;
    BXMyArticleListModelPtr m_model;
    QPointer<BXMagazineTableView> m_table;
};
