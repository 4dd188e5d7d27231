#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "BaseLib/BXModel/BXPageRecords.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>

class BXCollectRoutine;
class BXCustomViewController;
class BXMagazineInfoArticleCell;
class BXSwipeMenuHost;
class UIPullingTableView;
class UITableView;

// The article actions of the magazine lists (detail screen, category list, my articles):
// open, star and unstar, like and unlike, collect, share and report, edit and
// delete. The screen gives its table, menu host, collect routine, its answer's
// actions and what it does after a deletion; each action takes its server
// action from those actions and sends nothing without it.
class BXMagazineArticleActions : public QObject
{
    Q_OBJECT
public:
    BXMagazineArticleActions(BXCustomViewController *screen, UITableView *table, BXSwipeMenuHost *menus,
                             BXCollectRoutine *collect);

    std::function<QList<BXActionPtr>()> actions;
    // Removes the article from the screen's lists (after the server agreed).
    std::function<void(const QJsonValue &id)> removeArticle;

    // Gives a row its menu host, menu kind and callbacks.
    void wire(BXMagazineInfoArticleCell *cell, bool visitorMenu);

    void open(const BXArticleModelPtr &a);
    void star(const BXArticleModelPtr &a);
    void articleDoAddStar(const BXArticleModelPtr &a);
    void articleCancelAddStar(const BXArticleModelPtr &a);
    void BtnClickArticle_like(const BXArticleModelPtr &a);
    void BtnClickArticle_Unlike(const BXArticleModelPtr &a);
    void collect(const BXArticleModelPtr &a);
    void share(const BXArticleModelPtr &a);
    void edit(const BXArticleModelPtr &a);
    void confirmDelete(const BXArticleModelPtr &a);
    void deleteWenzhang(const BXArticleModelPtr &a);

    // Closes the open menu at once, clears every mark and reloads.
    void clearmenuscroll();
    // Clears the marks and reloads (the menu host's close report).
    void timerScrollview();
    std::function<void()> clearMarks;

    // Pushes the article screen for a row's article.
    static void openArticle(BXCustomViewController *screen, const BXArticleModelPtr &a);

    // Binds one section of rows per group (tag "i" for group i) and reloads; the end is reached
    // when there are no groups.
    static void bindGroups(UIPullingTableView *table, const QList<BXMyArticleModelPtr> &groups);

    // The share and report sheet over the window for a share record; a share or a
    // copied link then sends `shareRel`, a confirmed report `reportRel`, each with {"id": id}.
    static void openShareSheet(BXCustomViewController *screen, const BXSharePtr &share, const QString &shareRel,
                               const QString &reportRel, std::function<QList<BXActionPtr>()> actions,
                               const QJsonValue &id);

private:
    void sendToggle(const BXArticleModelPtr &a, const QString &rel, const QString &field, int value);
    QPointer<BXCustomViewController> m_screen;
    QPointer<UITableView> m_table;
    QPointer<BXSwipeMenuHost> m_menus;
    QPointer<BXCollectRoutine> m_collect;
    QSet<const BXModel *> m_sending;
    bool m_deleting = false;
};
