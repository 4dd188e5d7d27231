#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "Platform/UI/UICollectionView.h"

class UIImageView;

// A column tile of the chooser: the column's picture; dimmed when it is the only
// chosen column and cannot be taken out.
class WQChannelCell : public UICollectionViewCell
{
    Q_OBJECT
public:
    explicit WQChannelCell(const QString &reuseIdentifier, QWidget *parent = nullptr);
    BXCategoryModelPtr model() const { return m_model; }
    void setModel(const BXCategoryModelPtr &model);
    UIImageView *imgView() const { return m_imgView; }
    void setSelected(bool on) override;

protected:
    void layoutSubviews() override;

private:
    BXCategoryModelPtr m_model;
    UIImageView *m_imgView;
};
