#pragma once
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <QPointer>

class BXBorderButton;
class BXRoundImageView;
class QVSpecialListCell;
class UIButton;
class UIImageView;
class UILabel;
class UIView;

// Told when a row's subscribe (or follow) button is tapped; the row tests nothing itself.
class QVSpecialListCellDelegate
{
public:
    virtual ~QVSpecialListCellDelegate() = default;
    virtual void clickSubscribeBtn(UIButton *button, QVSpecialListCell *cell) = 0;
};

// One row of a list of special topics (view type 0), users (1) or magazines (2):
// picture, name, description and a small bordered toggle at the right.
class QVSpecialListCell : public BXBindableCell
{
    Q_OBJECT
    BX_CELL_CLASS(QVSpecialListCell)
public:
    QVSpecialListCell(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);

    static double heightWithModel(const BXModelPtr &model);

    int viewType() const { return m_viewType; }
    void setViewType(int t) { m_viewType = t; }
    // Held weakly when the delegate is a QObject.
    void setDelegate(QVSpecialListCellDelegate *d);
    QVSpecialListCellDelegate *delegate() const;

    BXModelPtr model() const { return m_model; }
    // Stores the record and draws it for the current view type.
    void setModel(const BXModelPtr &model);
    void setModel_source(const BXModelPtr &model) override;
    // The new subscribed (kinds 0, 2) or followed (kind 1) state after a toggle.
    void updateModelData(int value);
    // Writes the toggled state into a record of the given kind (for rows no longer on screen).
    static void writeState(const BXModelPtr &record, int viewType, int value);

    UIView *bgView_() const { return m_bg; }
    BXRoundImageView *specialImg_() const { return m_img; }
    UIImageView *user_V_() const { return m_badge; }
    UILabel *specialLab_() const { return m_name; }
    UILabel *describeLab_() const { return m_desc; }
    BXBorderButton *subscribeBtn_() const { return m_btn; }
    UIView *lineView() const { return m_line; }

protected:
    void layoutSubviews() override;

private:
    void clickSubscribeBtn();
    int m_viewType = 0;
    BXModelPtr m_model;
    QVSpecialListCellDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    UIView *m_bg;
    BXRoundImageView *m_img;
    UIImageView *m_badge;
    UILabel *m_name;
    UILabel *m_desc;
    BXBorderButton *m_btn;
    UIView *m_line;
};
