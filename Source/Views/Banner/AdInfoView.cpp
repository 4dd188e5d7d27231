#include "Source/Views/Banner/AdInfoView.h"

AdInfoView::AdInfoView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setGeometry(frame);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_infoLabel = new QLabel(this);
    m_infoLabel->setObjectName(QStringLiteral("infoLabel"));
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
