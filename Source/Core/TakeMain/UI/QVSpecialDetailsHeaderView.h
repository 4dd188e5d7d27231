#pragma once
#include "BaseLib/BXModel/BXSpecialRecords.h"
#include "Platform/UI/UIView.h"

class BXBorderButton;
class UIImageView;
class UILabel;

// The head of a special topic's page: picture, description, article and subscriber
// counts, and the contribute and subscribe buttons.
class QVSpecialDetailsHeaderView : public UIView
{
    Q_OBJECT
public:
    static constexpr int kContributeTag = 8017;
    static constexpr int kSubscribeTag = 8018;

    explicit QVSpecialDetailsHeaderView(QWidget *parent = nullptr);
    // (screen width − 60) × 25/52 + 139.
    static double headerHeight();

    // Draws the record; the subscribe button is selected exactly when it is subscribed.
    void fill(const QVSpecialDetailsHeaderModelPtr &special);
    // The subscribe button's state and border after a toggle.
    void setSubscribed(bool on);

    UIImageView *imageView() const { return m_image; }
    UILabel *titleLabel() const { return m_title; }
    UILabel *articleLabel() const { return m_articles; }
    UILabel *subscribeLabel() const { return m_subscribers; }
    BXBorderButton *contributeBtn() const { return m_contribute; }
    BXBorderButton *subscribeBtn() const { return m_subscribe; }

protected:
    void layoutSubviews() override;

private:
    UIImageView *m_image;
    UILabel *m_title;
    UILabel *m_articles;
    UILabel *m_subscribers;
    BXBorderButton *m_contribute;
    BXBorderButton *m_subscribe;
    UIView *m_band;
};
