#pragma once
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIView.h"

// The loading animation of the pull-to-refresh header: a logo with its shadow
// and a sixteen-frame animation. Its size is its own; only the origin is given.
class BEXOActivityIndicatorView : public UIView
{
    Q_OBJECT
public:
    explicit BEXOActivityIndicatorView(QWidget *parent = nullptr); // at (0, 0)
    BEXOActivityIndicatorView(const QRectF &frame, QWidget *parent = nullptr);

    static QSize ownSize() { return QSize(320, 50); }

    void startDoAnimation();
    void stopDoAnimation();
    void reset();

    bool isrunning() const { return m_isrunning; }
    double offy() const { return m_offy; }
    double yinyingAlpha() const { return m_yinyingAlpha; }
    UIImageView *imageLogo() const { return imageLogo_; }
    UIImageView *imageYinying() const { return imageYinying_; }
    UIImageView *imageAnimationView() const { return imageAnimationView_; }

    static QStringList animationImageNames();

private:
    void build(const QPointF &origin);
    UIImageView *imageLogo_ = nullptr;
    UIImageView *imageYinying_ = nullptr;
    UIImageView *imageAnimationView_ = nullptr;
    double m_yinyingAlpha = 0;
    bool m_isrunning = false;
    double m_offy = 0;
};
