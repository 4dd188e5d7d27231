#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <optional>

class BXKeptComment;
class UIButton;
class UIKeyboardWatcher;
class UILabel;
class UITextView;
class UIView;

// The comments of one article, page by page, with a box to add one and "删除" on the
// signed-in user's own. Opened with the article.comments action and {"id": article id}.
class BXWenZhangCommentViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXWenZhangCommentViewController(QObject *parent = nullptr);
    ~BXWenZhangCommentViewController() override;
    // Rows made of one answer's list: more than a page ever shows; the rest of a longer list is left
    // unread. Whoever reads the same comments reads as far, so the two reads are one.
    static constexpr qsizetype kPageRows = 200;

    QVariantMap params() const { return m_params; }
    void setParams(const QVariantMap &p) { m_params = p; }
    // The last answer the screen kept (only answers with api_status 1 replace it).
    BXArticleCommentsModelPtr commentsModel() const { return m_model; }
    UIPullingTableView *tableView() const { return m_table; }
    // The comment the bar keeps while the service has not said what became of it.
    const BXKeptComment *keptComment() const { return m_kept; }

    void requestInTable(UIPullingTableView *table, bool isReStartLoading) override;
    void configureCell(BXBindableCell *cell, const IndexPath &indexPath, UITableView *table) override;

    void doDeleteMyComment(const BXCommentModelPtr &comment);
    void openCommenter(const BXCommentModelPtr &comment);
    Q_INVOKABLE void onClickSubmitComment();
    Q_INVOKABLE void onClickComment();
    Q_INVOKABLE void finishEdit();

signals:
    // The service said the article is no longer there (its sentence), or it was deleted here: the
    // screen says so in place of its list and box; the article's own screen hears it too.
    void articleGone(const QString &text);

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void keyboardChanged(bool showing, double duration);
    void restart();
    void removeSpinner();
    void say(const QString &text);
    void noteUnknownComment(const QString &text);
    void showOwnCommentIn(const BXModelList &rows, int generation);
    // True, and the screen says the article is gone, when `apiStatus` is the service's word for it.
    bool goneBy(int apiStatus, const QString &info);
    void showGone(const QString &text);
    bool m_gone = false;

    QVariantMap m_params;
    BXArticleCommentsModelPtr m_model;
    int m_generation = 0;
    // A comment sent whose answer never came: the first page asked after it shows it at the top
    // when it holds it (the user's, with that text, not among the rows held when it was sent).
    struct UnknownComment {
        QString text;
        int generation = 0;
        QSet<QString> held;
    };
    std::optional<UnknownComment> m_unknownComment;
    bool m_keyboardWatching = false;
    bool m_spinner = false;
    QPointer<UIPullingTableView> m_table;
    QPointer<UIView> m_strip;
    QPointer<UILabel> m_stripTitle;
    QPointer<UIButton> m_stripBtn;
    QPointer<UIView> m_commentBar;
    QPointer<UITextView> m_text;
    QPointer<UIButton> m_submitBtn;
    BXKeptComment *m_kept = nullptr;
    QPointer<UIView> m_bgControl;
    QPointer<UIKeyboardWatcher> m_keyboard;
};
