#pragma once
#include "Source/Views/Banner/AdInfoView.h"
#include "Source/Views/Banner/LoopScrollView.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QVariant>
#include <optional>

class AdView;
class UIImageView;

// Data source and tap receiver of the banner.
class AdViewDelegate
{
public:
    virtual ~AdViewDelegate() = default;
    virtual int numberOfImagesInAdView(AdView *view) = 0;
    // A text address (QString), an image (QImage or QPixmap), or nothing (a null QVariant).
    virtual QVariant imageForAdViewe(AdView *view, int index) = 0;
    virtual void adViewClickedAtIndex(AdView *view, int index) = 0;
    // Optional caption: std::nullopt means the delegate offers no captions,
    // a null string is a caption that is not there.
    virtual std::optional<QString> adViewInfoTextForIndex(AdView *view, int index)
    {
        Q_UNUSED(view);
        Q_UNUSED(index);
        return std::nullopt;
    }
};

// The picture banner: a looping pager of pictures with a caption band.
class AdView : public QWidget, public LoopScrollViewDelegate
{
    Q_OBJECT
public:
    AdView(const QRect &frame, bool hiddenTransparentview, QWidget *parent = nullptr);
    ~AdView() override;

    void setDelegate(AdViewDelegate *d);
    AdViewDelegate *delegate() const;
    void setDefaultImage(const QImage &img) { m_defaultImage = img; }
    QImage defaultImage() const { return m_defaultImage; }
    LoopScrollView *scrollView() const { return m_scrollView; }
    AdInfoView *infoView() const { return m_infoView; }
    int imageCount() const { return m_imageCount; }

    void reloadData();
    void setautoPlay(bool on) { m_scrollView->setautoPlay(on); }
    void setAutoInterval(double seconds) { m_scrollView->setAutoInterval(seconds); }
    void clearCache();

    // The caption of a picture index (asked once per reload, then kept).
    QString infoTextForIndex(int index);

    // LoopScrollViewDelegate
    int numberOfPageInLoopScrollView(LoopScrollView *view) override;
    QWidget *viewForLoopScrollView(LoopScrollView *view, int index) override;
    void loopScrollViewClickedAtIndex(LoopScrollView *view, int index) override;
    void loopScrollViewDidScrollToIndex(LoopScrollView *view, int index) override;

private:
    static void loadImage(UIImageView *view, const QString &url, const QPixmap &placeholder);
    LoopScrollView *m_scrollView;
    AdInfoView *m_infoView;
    int m_imageCount = 0;
    QHash<QString, QString> m_infoTextStore;
    int m_currentIndex = 0;
    QImage m_defaultImage;
    AdViewDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateGuard;
    bool m_delegateIsObject = false;
    bool m_hiddenTransparentview;
};
