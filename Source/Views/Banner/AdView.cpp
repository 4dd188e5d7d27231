/*
 * Builds the picture banner: a LoopScrollView pager that asks this view for its pages, a caption
 * band along the bottom, and the pager's dots moved onto this view so they lie over both. The
 * delegate supplies the count, the pictures and the captions; a delegate that is a QObject is
 * watched and reads as none once it is deleted. reloadData resets the kept captions, reloads the
 * pager and shows the caption of index 0. Every page the pager settles on then updates the caption
 * through infoTextForIndex. Taps are passed to the delegate.
 */
#include "Source/Views/Banner/AdView.h"

#include "Platform/Foundation/DebugLog.h"
#include "Platform/UI/UIGeometry.h"

#include <QDebug>
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImageCache.h"
#include <QPixmap>

AdView::AdView(const QRect &frame, bool hiddenTransparentview, QWidget *parent)
    : QWidget(parent)
    , m_hiddenTransparentview(hiddenTransparentview)
{
    setGeometry(frame);
    m_scrollView = new LoopScrollView(rect(), this);
    m_scrollView->setObjectName(QStringLiteral("loopScrollView"));
    m_scrollView->setDelegate(this);
    m_scrollView->setPageControlPostion(1);
    m_scrollView->setPageControlCurrentColor(Qt::white);
    m_scrollView->setPageControlNormalColor(QColor(210, 210, 210));
    m_scrollView->setAutoPlay(true);

    // The band takes the bottom 30 pixels and is raised over the pager.
    m_infoView = new AdInfoView(QRect(0, height() - 30, width(), 30), this);
    m_infoView->setObjectName(QStringLiteral("infoView"));
    m_infoView->raise();

    // The dots move into the banner, 10 points lower, above the caption band.
    BXPageDots *dots = m_scrollView->pageControl();
    const QRect g = dots->geometry();
    // The pager sits at this view's origin, so its coordinates carry over unchanged. Lying on this
    // view, the dots are pictured over the sliding pages as one of the turn's covers.
    dots->setParent(this);
    dots->setGeometry(g.translated(0, 10));
    dots->show();
    dots->raise();
}

AdView::~AdView()
{
    QString description;
    QDebug(&description).nospace() << this;
    BXLog(QStringLiteral("<< %1 >>").arg(description));
}

void AdView::setDelegate(AdViewDelegate *d)
{
    m_delegate = d;
    // A delegate that is not a QObject has no guard, and delegate() returns it as it was set.
    m_delegateGuard = dynamic_cast<QObject *>(d);
    m_delegateIsObject = m_delegateGuard != nullptr;
}

AdViewDelegate *AdView::delegate() const
{
    if (m_delegateIsObject && !m_delegateGuard)
        return nullptr;
    return m_delegate;
}

void AdView::clearCache()
{
    // The pager is told to start again at index 0 and the captions are asked for again after each
    // reload.
    m_infoTextStore.clear();
    m_imageCount = 0;
    m_currentIndex = 0;
}

void AdView::reloadData()
{
    clearCache();
    AdViewDelegate *d = delegate();
    // A negative count counts as 0. With no pictures the pager is not reloaded and the caption is
    // left as it was.
    m_imageCount = d ? std::max(0, d->numberOfImagesInAdView(this)) : 0;
    if (m_imageCount == 0)
        return;
    m_scrollView->setCurrentIndex(m_currentIndex);
    m_scrollView->reloadData();
    BXPageDots *dots = m_scrollView->pageControl();
    // dealWithPageControl has just put the dots back at height minus 37, so they are lowered 10
    // again. For a 150-high banner that gives y 113, then 123.
    dots->move(dots->x(), dots->y() + 10);
    m_infoView->setText(infoTextForIndex(0));
}

QString AdView::infoTextForIndex(int index)
{
    if (m_imageCount <= 0)
        return {};
    // Pager indices wrap around the count: index 7 with 3 pictures uses key "1" and asks the
    // delegate for caption 1.
    const QString key = QString::asprintf("%d", index % m_imageCount);
    const auto it = m_infoTextStore.constFind(key);
    if (it != m_infoTextStore.constEnd())
        return *it;
    if (AdViewDelegate *d = delegate()) {
        const std::optional<QString> text = d->adViewInfoTextForIndex(this, index % m_imageCount);
        if (text) {
            // A null caption is not stored, so it is asked for again next time; an empty non-null
            // one is kept.
            if (!text->isNull())
                m_infoTextStore.insert(key, *text);
            return *text;
        }
    }
    // A delegate without captions: the band goes for good.
    m_infoView->hide();
    return {};
}

void AdView::loadImage(UIImageView *view, const QString &url, const QPixmap &placeholder)
{
    UIImageCache::shared().setImage(view, url, placeholder);
}

int AdView::numberOfPageInLoopScrollView(LoopScrollView *)
{
    return m_imageCount;
}

QWidget *AdView::viewForLoopScrollView(LoopScrollView *view, int index)
{
    QVariant source;
    // With no delegate or no pictures, source stays null and none of the branches below sets an
    // image.
    if (AdViewDelegate *d = delegate(); d && m_imageCount > 0)
        source = d->imageForAdViewe(this, index % m_imageCount);

    auto *imageView = new UIImageView;
    imageView->setObjectName(QStringLiteral("adImage"));
    imageView->setFrame(QRectF(0, 0, view->width(), view->height()));
    imageView->setContentMode(UIViewContentMode::ScaleToFill);
    // Holds the index as the pager gave it, before wrapping.
    imageView->setProperty("itemIndex", index);
    // A page never fades or takes a shape: while its picture covers it, the pager's turn
    // repaints the pictures only, not the screens behind the banner.
    imageView->setOpaqueWhenFilled(true);
    const QPixmap placeholder = m_defaultImage.isNull() ? QPixmap() : QPixmap::fromImage(m_defaultImage);
    if (source.typeId() == QMetaType::QString) {
        const QString s = source.toString();
        // Only text beginning with "http" is loaded as an address; any other text shows the
        // placeholder.
        if (s.startsWith(QLatin1String("http")))
            loadImage(imageView, s, placeholder);
        else
            imageView->setImage(placeholder);
    } else if (source.typeId() == QMetaType::QImage) {
        imageView->setImage(QPixmap::fromImage(source.value<QImage>()));
    } else if (source.typeId() == QMetaType::QPixmap) {
        imageView->setImage(source.value<QPixmap>());
    }
    if (!m_hiddenTransparentview) {
        // Because the veil is a child of the page, the pager cannot keep the page's picture and
        // grabs it again at every turn.
        auto *veil = new QWidget(imageView);
        veil->setObjectName(QStringLiteral("transparentView"));
        UI::setTag(veil, 1201);
        veil->setGeometry(imageView->rect());
        veil->setAutoFillBackground(true);
        QPalette pal = veil->palette();
        pal.setColor(QPalette::Window, QColor(255, 255, 255, int(0.7 * 255)));
        veil->setPalette(pal);
    }
    return imageView;
}

void AdView::loopScrollViewClickedAtIndex(LoopScrollView *, int index)
{
    // The pager has already wrapped this index into range (its currentIndex).
    if (AdViewDelegate *d = delegate())
        d->adViewClickedAtIndex(this, index);
}

void AdView::loopScrollViewDidScrollToIndex(LoopScrollView *, int index)
{
    // The caption follows each page the pager lands on.
    m_infoView->setText(infoTextForIndex(index));
}
