#pragma once
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIView.h"

#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <functional>

class BXLaunchView;

// The launch animation drawn frame by frame when shown: only the frame on screen
// exists as a picture, and it is dropped when the next one is drawn.
class BXLaunchAnimationView : public UIView
{
    Q_OBJECT
public:
    BXLaunchAnimationView(const QStringList &frameNames, double frameSeconds, QWidget *parent = nullptr);
    ~BXLaunchAnimationView() override;
    // Plays the frames once and stays on the last one.
    void startAnimating();
    bool isAnimating() const { return m_ticket != 0; }
    int currentFrame() const { return m_index; }
    int frameCount() const { return int(m_names.size()); }
    // Frames drawn so far (each at most once while it shows).
    int framesDrawn() const { return m_drawn; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QStringList m_names;
    double m_frameSeconds;
    int m_index = 0;
    quint64 m_ticket = 0;
    QPixmap m_current;
    int m_currentIndex = -1;
    int m_drawn = 0;
};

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
    // The same drawn when shown (frames named as for UIImage::named); returns the view, not yet started.
    BXLaunchAnimationView *InstallDefaultAnimation(const QStringList &frameNames, double frameSeconds = 0.05);
    // The 22 launch frames' names.
    static QStringList launchFrameNames();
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
