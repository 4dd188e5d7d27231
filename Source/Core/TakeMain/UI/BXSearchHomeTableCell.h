/*
 * Declares the search home row that shows up to three magazine covers; the host passes each group
 * to loadCellWithdata and gets cover taps through the magazine callback.
 */
#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "Platform/UI/UITableView.h"

#include <functional>

// One row of the search home grid: up to three magazine covers.
class BXSearchHomeTableCell : public UITableViewCell
{
    Q_OBJECT
public:
    BXSearchHomeTableCell(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    QList<BXMagazineModelPtr> magazineList() const { return m_group; }
    void loadCellWithdata(const QList<BXMagazineModelPtr> &group);
    using MagazineCallBack = std::function<void(const BXMagazineModelPtr &)>;
    void setOnClickMagazineCallBack(MagazineCallBack cb) { m_onMagazine = std::move(cb); }
    void onClickMagazineBtn(int tag);

private:
    QList<BXMagazineModelPtr> m_group;
    MagazineCallBack m_onMagazine;
    // Views the last load added, removed at the start of the next load.
    QList<QWidget *> m_added;
};
