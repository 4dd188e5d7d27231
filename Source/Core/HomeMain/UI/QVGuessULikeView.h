#pragma once
#include "BaseLib/BXModel/BXContentRecords.h"
#include "Platform/UI/UIView.h"

#include <QPointer>

class UIButton;
class UILabel;
class UIImageView;

class QVGuessULikeViewDelegate
{
public:
    virtual ~QVGuessULikeViewDelegate() = default;
    virtual void clickCloseBtn() = 0;
};

// The "猜你喜欢" strip of suggested magazines inside a feed row.
class QVGuessULikeView : public UIView
{
    Q_OBJECT
public:
    explicit QVGuessULikeView(QWidget *parent = nullptr);
    QList<BXMagazineModelPtr> quivArray() const { return m_quivArray; }
    void setQuivArray(const QList<BXMagazineModelPtr> &list);
    void setDelegate(QVGuessULikeViewDelegate *d) { m_delegate = d; }

    UILabel *titleLabel() const { return m_titleLabel; }
    UIButton *closeBtn() const { return m_closeBtn; }
    UIView *itemView() const { return m_itemView; }
    // A tap at x in itemView (what the tap recogniser does).
    void clickImageView(const QPointF &at);
    // The magazine a tap at x opens, or none past the last picture.
    BXMagazineModelPtr magazineAt(const QPointF &at) const;

protected:
    void layoutSubviews() override;

private:
    void clickClose();
    QList<BXMagazineModelPtr> m_quivArray;
    QVGuessULikeViewDelegate *m_delegate = nullptr;
    UILabel *m_titleLabel;
    UIButton *m_closeBtn;
    UIView *m_lineView;
    UIView *m_itemView;
    QList<UIImageView *> m_pictures;
    QList<UILabel *> m_titles;
};
