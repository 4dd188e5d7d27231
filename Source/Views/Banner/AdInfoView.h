#pragma once
#include <QLabel>
#include <QWidget>

// The caption band of the banner: one line of white text.
class AdInfoView : public QWidget
{
    Q_OBJECT
public:
    AdInfoView(const QRect &frame, QWidget *parent = nullptr);
    void setText(const QString &text) { m_infoLabel->setText(text); }
    QString text() const { return m_infoLabel->text(); }
    QLabel *infoLabel() const { return m_infoLabel; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QLabel *m_infoLabel;
};
