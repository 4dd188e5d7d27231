#pragma once
#include "Source/Views/PullingTableKit/PullingTableKit.h"

class UIButton;
class UILabel;
class UIView;

// One of the user's own articles on the contribute screen: a choice mark and the title.
class QVSpecialContributeCell : public BXBindableCell
{
    Q_OBJECT
    BX_CELL_CLASS(QVSpecialContributeCell)
public:
    QVSpecialContributeCell(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    static double heightWithModel(const BXModelPtr &model) { return 50; }

    BXModelPtr model() const { return m_model; }
    void setModel(const BXModelPtr &model);
    void setModel_source(const BXModelPtr &model) override;
    // Shows or hides the choice mark; the row itself stays unhighlighted.
    void setSelected(bool on, bool animated = false) override;
    bool isMarked() const;

    UIButton *selectedBtn() const { return m_mark; }
    UILabel *titleLabel() const { return m_title; }
    UIView *lineView() const { return m_line; }

protected:
    void layoutSubviews() override;

private:
    BXModelPtr m_model;
    UIButton *m_mark;
    UILabel *m_title;
    UIView *m_line;
};
