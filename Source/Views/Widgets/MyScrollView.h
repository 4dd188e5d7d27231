#pragma once
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIView.h"

#include <QPointer>

class MyScrollView;

class ImageScrollViewDelegate
{
public:
    virtual ~ImageScrollViewDelegate() = default;
    virtual void tapImageViewTappedObject(MyScrollView *page) = 0;
};

// A zoomable image page (zoom 1 to 2): a single tap tells the delegate, a
// double tap zooms in or back out, a pinch that ends outside the range settles
// back into it. On the desktop Ctrl + wheel zooms like a pinch.
class MyScrollView : public UIView
{
    Q_OBJECT
public:
    explicit MyScrollView(const QRectF &frame, QWidget *parent = nullptr);
    ~MyScrollView() override;

    UIImageView *imageView() const { return m_imageView; }
    QPixmap image() const { return m_image; }
    void setImage(const QPixmap &image) { m_image = image; }
    void setImagepath(const QString &url);
    QString imagePath() const { return m_imagePath; }

    void setScr_delegate(ImageScrollViewDelegate *d);
    ImageScrollViewDelegate *scr_delegate() const;

    double minimumZoomScale() const { return 1.0; }
    double maximumZoomScale() const { return 2.0; }
    double zoomScale() const { return m_zoom; }
    // Sets the zoom as a pinch does: without limits.
    void setZoomScale(double scale);
    void setZoomScale(double scale, bool animated);

    void fun1(); // single tap
    void fun2(); // double tap
    // The end of a pinch: settles the zoom back into 1…2.
    void scrollViewDidEndZooming(double atScale);
    UIImageView *viewForZoomingInScrollView() const { return m_imageView; }

protected:
    void layoutSubviews() override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    bool event(QEvent *e) override;

private:
    void placeImage();
    UIImageView *m_imageView;
    QPixmap m_image;
    QString m_imagePath;
    ImageScrollViewDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateGuard;
    bool m_delegateIsObject = false;
    double m_zoom = 1.0;
    QPointF m_pan; // offset of the zoomed picture's centre
    quint64 m_singleTapTicket = 0;
    quint64 m_settleTicket = 0;
    bool m_afterDouble = false;
    bool m_dragged = false;
    QPointF m_pressPos;
    QPointF m_pressPan;
};
