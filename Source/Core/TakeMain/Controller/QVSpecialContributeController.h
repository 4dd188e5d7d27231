#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "Source/Views/PublicController/BXCustomViewController.h"
#include "Source/Views/PublicController/BXHeldSend.h"

#include <QJsonValue>
#include <QPointer>

class UIButton;
class UILabel;
#include "Platform/UI/UITextInput.h"
class UIView;

// Hears which article the user chose to contribute.
class QVSpecialContributeControllerDelegate
{
public:
    virtual ~QVSpecialContributeControllerDelegate() = default;
    virtual void specialContributeBackWithBaseID(const QJsonValue &articleId) = 0;
};

// "投稿": searches the user's own articles and hands the one chosen back to the special's screen.
class QVSpecialContributeController : public BXCustomViewController
{
    Q_OBJECT
public:
    static constexpr int kBackTag = 8311;
    static constexpr int kDoneTag = 8312;

    explicit QVSpecialContributeController(QObject *parent = nullptr);
    ~QVSpecialContributeController() override;

    // Held weakly when the delegate is a QObject.
    void setDelegate(QVSpecialContributeControllerDelegate *d);
    QVSpecialContributeControllerDelegate *delegate() const;
    // What the delegate would send for a chosen article: while an identical contribution's outcome
    // is unknown, the screen says so and ✓ is drawn off (BXHeldSend), and where nothing can settle
    // it the note offers to send it all the same.
    void setWriteOf(std::function<std::optional<BXHeldSend::Write>(const QJsonValue &articleId)> writeOf);
    // Whether the contribution ✓ would send now is held back.
    bool contributeHeld() const { return m_held && m_held->held(); }
    QList<QWidget *> formViews() const override;

    BXCategoryArticleModelPtr model() const { return m_model; }
    // The chosen article's id (undefined when nothing is chosen).
    QJsonValue base_id() const { return m_baseId; }
    UIPullingTableView *tableView() const { return m_tableView; }
    UIButton *doneButton() const { return m_doneButton; }
    UITextField *searchBar() const { return m_searchBar; }
    UILabel *headerLabel() const { return m_headerLabel; }
    UIView *mainView() const { return m_mainView; }

    void backAction(int tag);
    bool textFieldShouldReturn();

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;
    void viewDidAppear(bool animated) override;
    void requestInTable(UIPullingTableView *table, bool isReStartLoading) override;
    void configureCell(BXBindableCell *cell, const IndexPath &indexPath, UITableView *table) override;
    void tableViewDidSelectRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;
    void scrollViewWillBeginDragging(UIScrollView *scrollView) override;

private:
    void search(const QString &keyword);
    void clearChoice();
    bool isChosen(const BXModelPtr &record) const;
    void showResult(const BXCategoryArticleModelPtr &m);
    void keepSearchBarClear();
    void drawDone();

    QVSpecialContributeControllerDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    BXCategoryArticleModelPtr m_model;
    QJsonValue m_baseId = QJsonValue(QJsonValue::Undefined);
    int m_beforRow = -1;
    quint64 m_searchSeq = 0;
    QString m_lastKeyword; // the keyword of the search on screen or on its way
    QPointer<UIPullingTableView> m_tableView;
    QPointer<UIButton> m_doneButton;
    QPointer<UITextField> m_searchBar;
    QPointer<UILabel> m_headerLabel;
    QPointer<UIView> m_lineView;
    QPointer<UIView> m_mainView;
    std::function<std::optional<BXHeldSend::Write>(const QJsonValue &)> m_writeOf;
    BXHeldSend *m_held = nullptr;
};
