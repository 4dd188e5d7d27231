#pragma once
#include "BaseLib/BXModel/BXSpecialRecords.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <QPointer>
#include <functional>

#include "Source/Views/SwipeMenu/BXSwipeMenu.h"
class UIButton;
class UIImageView;
class UILabel;
class UIView;

// A recommendation from a followed user: head, badge, name, "time 推荐", the article title.
class BXFriendRecommendCell : public BXBindableCell
{
    Q_OBJECT
    BX_CELL_CLASS(BXFriendRecommendCell)
public:
    BXFriendRecommendCell(UITableViewCell::Style style, const QString &reuseIdentifier);
    static double heightWithModel(const BXModelPtr &model);
    void setModel_source(const BXModelPtr &model) override;

private:
    void configView(const BXRecommendMessageModelPtr &m);
    QPointer<UIImageView> headImg_;
    QPointer<UIImageView> icon_v;
    QPointer<UILabel> name_;
    QPointer<UILabel> time_;
    QPointer<UILabel> content_;
};

// A system message on a white card; a leftward swipe shows its delete button.
class BXMessageSysTableCell : public BXBindableCell
{
    Q_OBJECT
    BX_CELL_CLASS(BXMessageSysTableCell)
public:
    BXMessageSysTableCell(UITableViewCell::Style style, const QString &reuseIdentifier);
    static double heightWithModel(const BXModelPtr &model);
    void setModel_source(const BXModelPtr &model) override;
    // "MM-DD HH:MM" of "YYYY-MM-DD HH:MM:SS"; empty for a short or unreadable time.
    static QString shortTime(const QString &createTime);
    static double textHeight(const QString &text, double width);
    // Where the text starts: after the sender's picture when there is one.
    static double textX(const BXModelPtr &model);

    void setSwipeHost(BXSwipeMenuHost *host) { m_host = host; }
    void setOnDelete(std::function<void(const BXMessageContentPtr &)> cb) { m_onDelete = std::move(cb); }
    UIButton *deleteButton() const { return m_delete; }
    void openMenu();

private:
    QPointer<UIView> MainView_;
    QPointer<UIImageView> headImg_;
    QPointer<UILabel> contentLab_;
    QPointer<UILabel> timeLab_;
    QPointer<UIView> line_label_;
    QPointer<UIButton> m_delete;
    // What the swipe host slides: two lines of no height, whose moves place the card and
    // the delete button, so the card moves aside by the button's width only.
    QPointer<QWidget> m_slideCard;
    QPointer<QWidget> m_slideMenu;
    double m_rowHeight = 70;
    void placeSlid();
    bool eventFilter(QObject *o, QEvent *e) override;
    QPointer<BXSwipeMenuHost> m_host;
    std::function<void(const BXMessageContentPtr &)> m_onDelete;
};
