#pragma once
#include "Platform/UI/UIView.h"

#include <QPointer>

class UIButton;
class UILabel;

// Told when a section's "more" button is tapped, with the header's tag.
class BXDiscoverHomeHeaderViewDelegate
{
public:
    virtual ~BXDiscoverHomeHeaderViewDelegate() = default;
    virtual void clickMoreBtn(int tag) = 0;
};

// The head of a discovery section: its title and a "more" button.
class BXDiscoverHomeHeaderView : public UIView
{
    Q_OBJECT
public:
    explicit BXDiscoverHomeHeaderView(const QRectF &frame, QWidget *parent = nullptr);
    QString title() const { return m_titleText; }
    void setTitle(const QString &t);
    void setDelegate(BXDiscoverHomeHeaderViewDelegate *d, QObject *owner);

    UILabel *leftText() const { return m_left; }
    UIButton *more() const { return m_more; }
    UIView *mainview() const { return m_main; }
    UIView *lineVidew() const { return m_line; }

protected:
    void layoutSubviews() override;

private:
    QString m_titleText;
    BXDiscoverHomeHeaderViewDelegate *m_delegate = nullptr;
    QPointer<QObject> m_owner;
    UIView *m_main;
    UILabel *m_left;
    UIButton *m_more;
    UIView *m_line;
    UIView *m_bar;
};
