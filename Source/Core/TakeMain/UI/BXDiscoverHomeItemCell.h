#pragma once
#include "BaseLib/BXModel/BXModel.h"
#include "Platform/UI/UICollectionView.h"
#include "Source/Core/TakeMain/UI/BXSearchViews.h"

#include <QPointer>

class BXRoundImageView;
class UIImageView;
class UILabel;

// One item of the discovery grid: a special topic (style 0), a user (1) or a magazine (2).
// It takes no touches itself; the grid finds the item under a tap.
class BXDiscoverHomeItemCell : public UICollectionViewCell
{
    Q_OBJECT
public:
    explicit BXDiscoverHomeItemCell(const QString &reuseIdentifier, QWidget *parent = nullptr);
    int cellStyle() const { return m_style; }
    void setCellStyle(int s) { m_style = s; setNeedsLayout(); }
    BXModelPtr model() const { return m_model; }
    void setModel(const BXModelPtr &m) { m_model = m; setNeedsLayout(); }

    BXRoundImageView *iconView() const { return m_icon; }
    UIImageView *v_icon() const { return m_badge; }
    UILabel *titleView() const { return m_title; }

protected:
    void layoutSubviews() override;

private:
    int m_style = 0;
    BXModelPtr m_model;
    QPointer<BXRoundImageView> m_icon;
    QPointer<UIImageView> m_badge;
    QPointer<UILabel> m_title;
};
