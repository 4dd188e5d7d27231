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

    void requestdataLoad(const QString &showSpinner);
    void clearmenuscroll();
    void timerScrollview();

    void configureCell(BXBindableCell *cell, const IndexPath &indexPath, UITableView *table) override;

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;

private:
    QList<BXActionPtr> answerActions() const { return m_model ? m_model->actions() : QList<BXActionPtr>(); }
    void bindSections();
    void removeArticle(const QJsonValue &id);

    int m_type = 0;
    QString m_titleStr;
    QVariantMap m_params;
    BXMyArticleListModelPtr m_model;
    QPointer<BXMagazineTableView> m_table;
};
