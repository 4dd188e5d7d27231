#pragma once
#include <QAbstractButton>

// The on/off switch. A tap flips it and emits valueChanged(); setOn() from code
// changes the state without the signal, as the phone's switch does.
class UISwitch : public QAbstractButton
{
    Q_OBJECT
public:
    explicit UISwitch(QWidget *parent = nullptr);
    bool isOn() const { return isChecked(); }
    void setOn(bool on, bool animated = false);
    void setOnTintColor(const QColor &c);
    QSize sizeHint() const override { return QSize(51, 31); }

signals:
    void valueChanged(bool on);

protected:
    void paintEvent(QPaintEvent *e) override;
    void nextCheckState() override;

private:
    QColor m_onTint = QColor(76, 217, 100);
    bool m_quiet = false;
};
