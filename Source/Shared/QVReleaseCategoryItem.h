#pragma once
#include "Platform/UI/UIControls.h"

#include <QPointer>
#include <QString>
#include <optional>

// The pill that stands for one category in a publish form: its title inside a rounded,
// light grey border; the selected state shows in its colours. Its user sizes it to the name
// (+25, +15), tags it with the category, adds a touch-up-inside action and switches the
// selected state; a tap changes nothing by itself.
class QVReleaseCategoryItem : public UIButton
{
    Q_OBJECT
public:
    explicit QVReleaseCategoryItem(const QRectF &frame = QRectF(), QWidget *parent = nullptr);

    QString titleText() const { return m_titleText; }
    void setTitleText(const QString &text);
    UILabel *titleLable() const { return m_titleLable; }
    void setTitleLable(UILabel *label) { m_titleLable = label; }

    void setSelected(bool on);
    bool isSelected() const { return UIButton::isSelected(); }
    // The background shown now; none until the selected state was first set.
    std::optional<QColor> fillColor() const { return m_fill; }

    // The item's size for a name in the item's font.
    static QSizeF sizeForName(const QString &name);
    static QFont itemFont();

protected:
    // The background of an item that is not selected.
    virtual QColor unselectedBackground() const = 0;
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void settingView();
    void layoutSubviews();
    QString m_titleText;
    QPointer<UILabel> m_titleLable;
    std::optional<QColor> m_fill;
};
