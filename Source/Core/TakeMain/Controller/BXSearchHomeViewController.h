/*
 * Declares a search entry screen: a panel with a background image, logo, text field and search
 * button above a one-section table of magazines taken from m_model. rows() returns those magazines
 * in groups, one list per table row, for the cell and height callbacks.
 */
#pragma once
#include "BaseLib/BXModel/BXPageRecords.h"
#include "Source/Views/PublicController/BXCustomViewController.h"

#include <QPointer>

class UIButton;
class UIImageView;
class UITableView;
class UITextField;
class UIView;

// A search entry: a keyword field with a search button over the magazines
// everybody is reading ("大家都在看", from search.home), three covers a row.
class BXSearchHomeViewController : public BXCustomViewController
{
    Q_OBJECT
public:
    explicit BXSearchHomeViewController(QObject *parent = nullptr);
    ~BXSearchHomeViewController() override;

    BXMagazineListModelPtr bxMagazineListModel() const { return m_model; }
    UITableView *tableView() const { return m_table; }

    void loadSearhHomeData();
    void SerchBtnClick();

    // There is always exactly one section; its header height is fixed at 43 and its footer height
    // at 1.
    int numberOfSectionsInTableView(UITableView *) override { return 1; }
    int tableViewNumberOfRowsInSection(UITableView *table, int section) override;
    UITableViewCell *tableViewCellForRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;
    double tableViewHeightForRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;
    double tableViewHeightForHeaderInSection(UITableView *, int) override { return 43; }
    double tableViewHeightForFooterInSection(UITableView *, int) override { return 1; }
    QWidget *tableViewViewForHeaderInSection(UITableView *table, int section) override;
    QWidget *tableViewViewForFooterInSection(UITableView *table, int section) override;
    void scrollViewDidScroll(UIScrollView *scrollView) override;

protected:
    void viewDidLoad() override;
    void viewHasBeenLoad() override;

private:
    // Groups the model's magazines into one list per table row, so the row count and each cell
    // come from the same grouping.
    QList<QList<BXMagazineModelPtr>> rows() const;
    // The list shown in the table, returned unchanged by bxMagazineListModel().
    BXMagazineListModelPtr m_model;
    // The widgets are held through QPointer, so each reads as null once its widget is destroyed.
    QPointer<UIView> mainview_;
    QPointer<UIView> serchview_;
    QPointer<UIImageView> serchimageview_bg_;
    QPointer<UIImageView> serchlogo_;
    QPointer<UITextField> serchtextfield_;
    QPointer<UIButton> serch_btn_;
    QPointer<UITableView> m_table;
};
