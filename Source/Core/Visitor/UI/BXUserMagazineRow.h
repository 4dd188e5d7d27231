/*
 * Declares the magazine row cell. It holds the bound magazine and two callbacks: one for a tap on
 * the row and one for the subscribe button.
 */
#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <functional>

class UIButton;
class UIImageView;
class UILabel;
class UIView;

// One magazine of a user's home page: cover, title, description, counts and a
// subscribe button. Reports the row tap and the button through its callbacks.
class BXUserMagazineRow : public BXBindableCell
{
    Q_OBJECT
    BX_CELL_CLASS(BXUserMagazineRow)
public:
    using MagazineCallback = std::function<void(const BXMagazineModelPtr &)>;
    BXUserMagazineRow(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    // Gives the same design height for every model.
    static double heightWithModel(const BXModelPtr &model);
    void setModel_source(const BXModelPtr &model) override;
    BXMagazineModelPtr magazine() const { return m_magazine; }

    // Called with the magazine when the row is tapped outside the subscribe button. Setting it
    // again replaces the earlier callback.
    void setOnClickRecommendListCallBack(MagazineCallback cb) { m_onOpen = std::move(cb); }
    // Called with the magazine when the subscribe button is tapped.
    void setOnClickDingYueListCallBack(MagazineCallback cb) { m_onSubscribe = std::move(cb); }

    UIButton *dingyueBtn_() const { return m_subscribe; }
    UIButton *listBtn_() const { return m_open; }
    UILabel *titleLabel_() const { return m_title; }

protected:
    void layoutSubviews() override;

private:
    void fill();
    // This is null whenever the bound record is not a BXMagazineModel.
    BXMagazineModelPtr m_magazine;
    MagazineCallback m_onOpen, m_onSubscribe;
    UIView *m_line;
    UIImageView *m_cover;
    UILabel *m_title;
    UILabel *m_des;
    UILabel *m_counts;
    UIButton *m_open;
    UIButton *m_subscribe;
};
