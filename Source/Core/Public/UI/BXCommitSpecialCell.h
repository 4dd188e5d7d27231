#pragma once
#include "BaseLib/BXModel/BXSpecialRecords.h"
#include "Platform/UI/UITableView.h"

#include <QPointer>

class UIImageView;
class UILabel;

// A special topic that accepts contributions, as a row of the contribution sheet:
// its mark (chosen or not) and its name.
class BXCommitSpecialCell : public UITableViewCell
{
    Q_OBJECT
public:
    static constexpr double kRowHeight = 35;
    BXCommitSpecialCell(Style style = Style::Default, const QString &reuseIdentifier = QStringLiteral("BXCommitSpecialCell"),
                        QWidget *parent = nullptr);

    void loadCellDataWith(const BXSpecialModelPtr &special);
    UIImageView *selecteIcon() const { return selecteIcon_; }
    UILabel *specialName() const { return specialName_; }

private:
    QPointer<UIImageView> selecteIcon_;
    QPointer<UILabel> specialName_;
};
