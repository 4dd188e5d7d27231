/*
 * Declares an article row that keeps a QVSpecialDetailsItemFrameModel beside the labels, picture,
 * line and buttons its frames are measured for. It also declares the delegate interface that hears
 * the row's two taps, told apart by tag.
 */
#pragma once
#include "Source/Core/TakeMain/UI/QVSpecialDetailsItemFrameModel.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <QPointer>

class QVSpecialDetailsItemCell;
class UIButton;
class UIImageView;
class UILabel;
class UIView;

// Told when a row's magazine strip (tag 8019) or contributor name (tag 8020) is tapped.
class QVSpecialDetailsItemCellDelegate
{
public:
    virtual ~QVSpecialDetailsItemCellDelegate() = default;
    virtual void clickCellBtnsActionWithCell(QVSpecialDetailsItemCell *cell, int tag) = 0;
};

// One article of a special topic: recommendation, title with its picture, and a strip
// with the view count and the contributor's name; placed at the frame model's frames.
class QVSpecialDetailsItemCell : public BXBindableCell
{
    Q_OBJECT
    BX_CELL_CLASS(QVSpecialDetailsItemCell)
public:
    // These are the two tag values a delegate can receive; it compares against them to tell a
    // strip tap from a name tap.
    static constexpr int kStripTag = 8019;
    static constexpr int kUserNameTag = 8020;

    QVSpecialDetailsItemCell(UITableViewCell::Style style, const QString &reuseIdentifier, QWidget *parent = nullptr);
    // Static, so a row's height can be asked for from a record before any cell is built.
    static double heightWithModel(const BXModelPtr &model);

    void setDelegate(QVSpecialDetailsItemCellDelegate *d);
    QVSpecialDetailsItemCellDelegate *delegate() const;

    QVSpecialDetailsItemFrameModelPtr model() const { return m_model; }
    void setModel(const QVSpecialDetailsItemFrameModelPtr &model);
    void setModel_source(const BXModelPtr &model) override;

    UILabel *recommendLabel() const { return m_recommend; }
    UILabel *titleLabel() const { return m_title; }
    UIImageView *picView() const { return m_pic; }
    UIButton *toQuivPageView() const { return m_strip; }
    UIButton *userNameBtn() const { return m_userName; }
    UILabel *tuijianStrLabel() const { return m_tuijian; }
    UILabel *seeNumberLabel() const { return m_seeNumber; }
    UIView *maginView() const { return m_magin; }

protected:
    void layoutSubviews() override;

private:
    void specialDetailsItemCellActions(int tag);
    QVSpecialDetailsItemFrameModelPtr m_model;
    QVSpecialDetailsItemCellDelegate *m_delegate = nullptr;
    // QPointer clears itself when its QObject is destroyed. The flag beside it records whether a
    // QObject was given at all, so a cleared pointer can be told apart from a delegate that was
    // never a QObject.
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    UILabel *m_recommend;
    UILabel *m_title;
    UIImageView *m_pic;
    UIView *m_line;
    UIButton *m_strip;
    UIButton *m_userName;
    UILabel *m_tuijian;
    UILabel *m_seeNumber;
    UIView *m_magin;
};
