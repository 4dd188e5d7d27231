#pragma once
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIView.h"

#include <QPointer>
#include <functional>

class BXLaunchView;

class TapLaunchDelegate
{
public:
    virtual ~TapLaunchDelegate() = default;
    virtual void tapviewTappedObject(BXLaunchView *view) = 0;
};

// A full-size view with three exchangeable layers, each a subview with a fixed
// tag: 1002 launch animation, 1003 empty-list placeholder, 1001 network error.
class BXLaunchView : public UIView
{
    Q_OBJECT
public:
    enum LayerTag { DefaultImageTag = 1002, NullListTag = 1003, HttpErrorTag = 1001 };

    explicit BXLaunchView(const QRectF &frame, QWidget *parent = nullptr);
    BXLaunchView(const QRectF &frame, int launchType, QWidget *parent = nullptr);
    int launchType() const { return m_type; }

    TapLaunchDelegate *tapdelegate() const { return m_tapDelegate; }
    void setTapdelegate(TapLaunchDelegate *d) { m_tapDelegate = d; }

    // The launch animation layer; returns the animating image view, not yet started.
    UIImageView *InstallDefaultAnimationImages(const QList<QPixmap> &frames);
    // A still launch image of the screen's size.
    void InstallDefaultImage(const QPixmap &image);
    void addNullListView(const QPixmap &image, const QString &text);
    // The image argument is not used; the reload button sends action to target
    // (or up the responder chain when target is null).
    void addHttpErrorImage(const QPixmap &unused, const QString &text, QObject *target, const char *action);
    // The same with a plain callback for the reload button.
    void addHttpErrorImage(const QString &text, std::function<void()> reload);
    void RemoveDefaultImage();
    void RemoveNullListView();
    void RemoveHttpErrorImage();
    // Background "eff3f8" and a clear overlay whose single tap tells tapdelegate.
    void Initialization();

private:
    UIButton *buildHttpError(const QString &text);
    void removeLayer(int tag);
    int m_type = 0;
    TapLaunchDelegate *m_tapDelegate = nullptr;
};
