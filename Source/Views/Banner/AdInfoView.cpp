/*
 * Draws the banner's caption as one line of white 14-pixel text in a band that ignores the mouse,
 * so taps fall through to the pager below it. The label is laid out the same way in the
 * constructor and on every resize: 10 pixels in from the left, 90 narrower than the band.
 * picture() hands the band's drawing to the pager's turn, grabbing it once per distinct look and
 * keeping the result.
 */
#include "Source/Views/Banner/AdInfoView.h"

AdInfoView::AdInfoView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_infoLabel = new QLabel(this);
    m_infoLabel->setObjectName(QStringLiteral("infoLabel"));
    // Leaves 10 pixels on the left and 80 on the right clear of text; resizeEvent repeats this
    // layout.
    m_infoLabel->setGeometry(10, 0, width() - 90, height());
    m_infoLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont f = m_infoLabel->font();
    f.setPixelSize(14);
    m_infoLabel->setFont(f);
    QPalette pal = m_infoLabel->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_infoLabel->setPalette(pal);
}

void AdInfoView::resizeEvent(QResizeEvent *)
{
    m_infoLabel->setGeometry(10, 0, width() - 90, height());
}

QPixmap AdInfoView::picture()
{
    // A hidden band yields an empty picture, which the pager's turn then leaves out of its covers.
    if (isHidden())
        return QPixmap();
    // Everything the band's drawing depends on.
    const QRect label = m_infoLabel->isHidden() ? QRect() : m_infoLabel->geometry();
    // The caption text goes after the '|' so that texts with spaces cannot blur into the numeric
    // fields before it.
    const QString key = QStringLiteral("%1x%2 %3,%4 %5x%6 %7 %8 %9 %10|")
                            .arg(width())
                            .arg(height())
                            .arg(label.x())
                            .arg(label.y())
                            .arg(label.width())
                            .arg(label.height())
                            .arg(devicePixelRatioF())
                            .arg(m_infoLabel->palette().cacheKey())
                            .arg(int(m_infoLabel->alignment()))
                            .arg(m_infoLabel->font().key())
        + m_infoLabel->text();
    if (const auto kept = m_pictures.constFind(key); kept != m_pictures.constEnd())
        return *kept;
    // A few captions at a time (a banner has a handful of pages): the oldest go all together.
    if (m_pictures.size() >= 16)
        m_pictures.clear();
    const QPixmap drawn = grab();
    m_pictures.insert(key, drawn);
    return drawn;
}
