#pragma once
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIView.h"

#include <QPointer>
#include <functional>

// The window's launch surface until the shared launch view takes over: the
// launch animation, then (when the start-up cannot go on) the network-error
// layer with its "重新载入" button.
class BXStartupOverlay : public UIView
{
    Q_OBJECT
public:
    explicit BXStartupOverlay(const QRectF &frame, QWidget *parent = nullptr);

    // The animating image view (not yet started): a square at y 80, the last frame stays.
    UIImageView *InstallDefaultAnimationImages(const QList<QPixmap> &frames);
    void RemoveDefaultImage();
    void RemoveNullListView();
    void RemoveHttpErrorImage();
    void addHttpErrorImage(const QString &text, std::function<void()> action);

private:
    QPointer<UIView> m_animationLayer;
    QPointer<UIView> m_errorLayer;
};
