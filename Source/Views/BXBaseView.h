#pragma once
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIView.h"

#include <QPixmap>
#include <QPointer>

class UITapGestureRecognizer;

// The root view of the screens that can show "data failed to load": below the
// bar it raises a white reload view while the network is unreachable; a tap
// retries (animating) and, when online again, reruns the launch step.
class BXBaseView : public UIView
{
    Q_OBJECT
public:
    explicit BXBaseView(const QRectF &frame, QWidget *parent = nullptr);

    QString reloadText() const { return m_reloadText; }
    void setReloadText(const QString &text);
    QList<QPixmap> reloadImages() const { return m_reloadImages; }
    void setReloadImages(const QList<QPixmap> &images) { m_reloadImages = images; }
    bool isDisplayNoInternetView() const { return m_display; }
    void setDisplayNoInternetView(bool on);

    int getReachabilityStatus();
    void animationWithImageCount(int count);
    void dataLoadingFailed();
    void dataLoadingComplete();
    // What a tap on the reload view does.
    void retry();

    UIView *reloadView() const { return m_reloadView; }
    UILabel *reloadLabel() const { return m_label; }
    UIImageView *reloadImageView() const { return m_imageView; }

    static QString waitingText() { return QStringLiteral("数据加载失败，点击重试"); }
    static QString retryingText() { return QStringLiteral("加载中..."); }

protected:
    void layoutSubviews() override;

private:
    QString m_reloadText;
    QList<QPixmap> m_reloadImages;
    bool m_display = false;
    QPointer<UIView> m_reloadView;
    QPointer<UIImageView> m_imageView;
    QPointer<UILabel> m_label;
};
