#pragma once
#include "Platform/UI/UITableView.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <typeinfo>

class UIButton;
class UILabel;
class UIView;

// What the row reads of its record: a title and whether it is the chosen magazine. Any
// record type with title() and isSelected() fits, so the application's magazine records and
// the share extension's own ones use the same row.
class QVReleaseArticleCellModel
{
public:
    QVReleaseArticleCellModel() = default;
    template<class T> static QVReleaseArticleCellModel of(const std::shared_ptr<T> &record)
    {
        QVReleaseArticleCellModel m;
        if (!record)
            return m;
        m.m_record = record;
        m.m_type = &typeid(T);
        T *r = record.get();
        m.m_title = [r]() { return QString(r->title()); };
        m.m_isSelected = [r]() { return bool(r->isSelected()); };
        return m;
    }
    bool isNull() const { return !m_record; }
    QString title() const { return m_title ? m_title() : QString(); }
    bool isSelected() const { return m_isSelected && m_isSelected(); }
    // The record itself when it is of type T.
    template<class T> std::shared_ptr<T> record() const
    {
        return m_type && *m_type == typeid(T) ? std::static_pointer_cast<T>(m_record) : nullptr;
    }

private:
    std::shared_ptr<void> m_record;
    const std::type_info *m_type = nullptr;
    std::function<QString()> m_title;
    std::function<bool()> m_isSelected;
};

// A row of the magazine table in the publish forms: the choice mark, the title and a thin
// line under it. The row never changes the choice: its screen marks the record and calls
// layoutSubviews() again.
class QVReleaseArticleCell : public UITableViewCell
{
    Q_OBJECT
public:
    static constexpr const char *kReuseIdentifier = "QVSpecialContributeCell";
    explicit QVReleaseArticleCell(Style style = Style::Default, const QString &reuseIdentifier = QString(),
                                  QWidget *parent = nullptr);

    // The row `row` of a magazine table: a free one reused, else a new one.
    static QVReleaseArticleCell *dequeue(UITableView *table, int row);

    template<class T> void setModel(const std::shared_ptr<T> &record) { setModel(QVReleaseArticleCellModel::of(record)); }
    void setModel(const QVReleaseArticleCellModel &model);
    const QVReleaseArticleCellModel &model() const { return m_model; }

    UIButton *selectedBtn() const { return m_selectedBtn; }
    UILabel *titleLabel() const { return m_titleLabel; }
    UIView *lineView() const { return m_lineView; }

    // Places the views and shows the record's mark; screens call it after changing the mark.
    void layoutSubviews() override;

private:
    void settingCell();
    QVReleaseArticleCellModel m_model;
    QPointer<UIButton> m_selectedBtn;
    QPointer<UILabel> m_titleLabel;
    QPointer<UIView> m_lineView;
};
