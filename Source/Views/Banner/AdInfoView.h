#pragma once
#include "Source/Views/Banner/BannerCover.h"

#include <QHash>
#include <QLabel>
#include <QWidget>

// The caption band of the banner: one line of white text.
class AdInfoView : public QWidget, public BannerCover
{
    Q_OBJECT
public:
    AdInfoView(const QRect &frame, QWidget *parent = nullptr);
    void setText(const QString &text) { m_infoLabel->setText(text); }
    QString text() const { return m_infoLabel->text(); }
    QLabel *infoLabel() const { return m_infoLabel; }
    // The band as drawn, kept for each caption it has shown: the banner's pages share a few.
    QPixmap picture() override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QLabel *m_infoLabel;
    QHash<QString, QPixmap> m_pictures;
};
