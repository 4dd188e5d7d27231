#pragma once
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "Source/Views/Collect/BXCollectRoutine.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <functional>

class BXMagazineArticleActions;
class BXSwipeMenuHost;
class UIImageView;

// How a list's load ends when it fails (either failure of the request road): the list's loading ends
// and the screen's empty view goes; an answer refused as too large, on a list with no rows, says so in
// the list's empty view, any other failure is said briefly when `sayOthers`. `endSpinner` ends the
// screen's spinner too; a failure that `current` calls outdated (a newer first page asked for) does nothing.
struct BXListFailure {
    bool endSpinner = true;
    bool sayOthers = true;
    std::function<bool()> current;
};
BXHttpFailureBlock listLoadFailed(BXCustomViewController *screen, UIPullingTableView *list, BXListFailure how = {});

// The base of the article list screens (a magazine's detail and category lists, my magazines, a user's
// articles): the article rows' swipe-menu host (a scroll of the list closes its open menu, and no menu
// stays open behind another screen), the collect picker, the magazine article rows' actions, the date
// group sections' headers, the page view logged while the screen shows, and each screen class's
// "last loaded" instance for the callers that name it.
class BXArticleListScreen : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXArticleListScreen(QObject *parent = nullptr);
    ~BXArticleListScreen() override;

    BXSwipeMenuHost *menuHost() const { return m_menus; }
    BXCollectRoutine *collectRoutine() const { return m_collect; }
    BXMagazineArticleActions *articleActions() const { return m_articleActions; }

    void scrollViewDidScroll(UIScrollView *scrollView) override;
    // A date group's section (the group is the section's record) has a 25-point header: the group's date
    // on a white band over a faint rule (with `m_pointedDates`, its section title after a point).
    double tableViewHeightForHeaderInSection(UITableView *table, int section) override;
    QWidget *tableViewViewForHeaderInSection(UITableView *table, int section) override;

    // A first-use guide over the window, shown once for `flag` (nullptr when shown before or no window).
    UIImageView *guideOnce(const QString &flag, const QString &image, const QString &name);
    // Draws the guide's picture `image` at the screen's width with its dashed frame (at `frame` in the
    // picture's own points, around a row) around the first row of `table` whole (its full width and
    // height) as the window shows it, what the picture draws inside the frame (its arrow) centred in
    // it, and its words (`words`) under the
    // frame, or over it where the screen ends first; the rest dimmed like the picture. Nothing without
    // a first row.
    static void frameFirstRow(UIImageView *guide, const QString &image, const QRectF &frame, const QRectF &words, UITableView *table);
    // Fades a guide away, then removes it.
    static void fadeAway(const QPointer<QWidget> &guide);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    template<class Screen> static Screen *lastLoaded()
    {
        return qobject_cast<Screen *>(lastLoadedOf(&Screen::staticMetaObject));
    }
    // The collect picker in `container` (at `containerY` on the screen); its magazine list is asked for a
    // moment after.
    void createCollect(QWidget *container, double containerY, BXCollectRoutine::Options options = {});
    // The article actions of `table`'s magazine article rows, with the answer's actions the screen keeps
    // and what it does after a deletion.
    void createArticleActions(UITableView *table, BXSwipeMenuHost *menus, std::function<QList<BXActionPtr>()> actions,
                              std::function<void(const QJsonValue &)> removeArticle);
    using BXApiCall = void (BXApiHelper::*)(const BXActionPtr &, const BXParamDic &, const BXParamDic &, BXSuccessBlock,
                                            BXSysFailureBlock, BXHttpFailureBlock);
    // Loads a list's one answer with `params`: a spinner when asked; an accepted answer's data goes to
    // `accepted`; the answer's text is said briefly and the list's loading ends either way. A load Quiv
    // asks for by itself (`quiet`: a read asked again after a write, not by the user) says no refusal.
    // `notLoaded` then hears of an answer refused or not come, with its text, and whether the refusal
    // is the service's word that the record is gone (BXRecordGone: not said briefly, the screen says it).
    void loadList(BXApiCall call, const BXActionPtr &action, const QVariantMap &params, bool spinner,
                  UIPullingTableView *list, std::function<void(const BXData &)> accepted, bool quiet = false,
                  std::function<void(const QString &, bool gone)> notLoaded = {});

    // The record the list belongs to is gone (BXRecordGone, or deleted here): no open menu or picker,
    // no spinner, no rows in `list`; `covered` (the list, or the view that holds it) gives way to the
    // view that says `text` and offers nothing.
    void showListGone(const QString &text, UIPullingTableView *list, QWidget *covered);

    BXSwipeMenuHost *m_menus = nullptr;
    BXCollectRoutine *m_collect = nullptr;
    BXMagazineArticleActions *m_articleActions = nullptr;
    // The page view logged from each appearance to the next disappearance (none when empty).
    QString m_pageName;
    bool m_pointedDates = false;

private:
    static BXArticleListScreen *lastLoadedOf(const QMetaObject *screenClass);
    static QWidget *dateHeader(UITableView *table, int section, const QString &date, bool point);
};
