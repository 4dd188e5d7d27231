#pragma once
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIScrollView.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UITextInput.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <functional>

#include <memory>

class QVReleaseCategoryItem;

// The form of the publish screen and of sendToQuiv's sheet, in one scroll view: title, link and
// recommendation on top, the magazine table, then the category items. Its host answers the
// magazine table, fills the fields and sends what was chosen; the form keeps the sections in
// place as the recommendation grows and puts the keyboard away on a tap beside the inputs.
class QVPublishForm : public QObject
{
    Q_OBJECT
public:
    using SameId = bool (*)(const QJsonValue &, const QJsonValue &);
    // Where the two hosts' forms differ.
    struct Look
    {
        bool whiteSections = false; // white sections and table, or the backdrop showing through
        bool paletteInputs = false; // the inputs' clear ground by palette instead of a style sheet
        bool strips = false;        // thin dark strips between the sections
        QString tableName;          // the magazine table's and the category area's object names
        QString categoryAreaName;
        SameId sameId = nullptr;    // whether two ids name the same record
    };
    struct Category
    {
        QJsonValue id;
        QString idText; // in the item's object name
        QString name;
        int tag = 0;
    };
    using ItemFactory = std::function<QVReleaseCategoryItem *(const QRectF &frame, QWidget *area)>;

    explicit QVPublishForm(const Look &look, QObject *parent = nullptr);

    // Builds the form in a new scroll view on `host` at `frame` (shown by the host), the items
    // made by `make`, each tap on one given to `tapped`.
    void build(QWidget *host, const QRectF &frame, UITableViewDataSource *source, UITableViewDelegate *delegate,
               const QList<Category> &categories, const ItemFactory &make,
               const std::function<void(QVReleaseCategoryItem *)> &tapped);
    // Takes the form off the screen.
    void remove();

    UIScrollView *scrollView() const { return m_scroll; }
    UIView *topView() const { return m_top; }
    UITextField *titleField() const { return m_title; }
    UITextField *linkField() const { return m_link; }
    UITextView *recommendTextView() const { return m_rec; }
    UILabel *recommendPlaceholder() const { return m_placeholder; }
    UIView *middleView() const { return m_middle; }
    UITableView *table() const { return m_table; }
    UIView *bottomView() const { return m_bottom; }
    UIView *categoryArea() const { return m_area; }

    // The item that stands for a category id; none for an unset id.
    QVReleaseCategoryItem *itemForCategory(const QJsonValue &id) const;
    static QJsonValue categoryIdOf(const QVReleaseCategoryItem *item);
    // Said where a post's answer never came: the link may have been added, the user looks in Quiv.
    static QString unknownOutcomeText() { return QStringLiteral("发布结果未知，请转到荟页查看"); }
    // A tap on a category item: it becomes the chosen one, or none when it was the chosen one.
    void toggleCategory(QVReleaseCategoryItem *item, QJsonValue &chosen) const;
    // A tap on the magazine row `row`: its record becomes the chosen one, or none when it was the
    // chosen one; the records' marks and the visible rows follow. A record without a usable id
    // cannot be chosen.
    template<class M>
    static void toggleMagazine(const QList<std::shared_ptr<M>> &list, int row, QJsonValue &chosen,
                               const std::function<QJsonValue(const M &)> &idOf,
                               const std::function<bool(const QJsonValue &)> &usable, SameId sameId, UITableView *table)
    {
        if (row < 0 || row >= list.size())
            return;
        const std::shared_ptr<M> tapped = list[row];
        const QJsonValue id = idOf(*tapped);
        if (!usable(id))
            return;
        const bool again = sameId(id, chosen);
        for (const std::shared_ptr<M> &m : list)
            m->setIsSelected(false);
        if (again) {
            chosen = QJsonValue(QJsonValue::Null);
        } else {
            tapped->setIsSelected(true);
            chosen = id;
        }
        refreshMarks(table);
    }
    // The visible magazine rows show their records' marks again.
    static void refreshMarks(UITableView *table);

    // Where the category items stand: a cursor from (0, 10); each item 10 points after it; the
    // next item starts a new row when it would come closer than 10 points to the edge. Returns
    // the frames; *areaHeight is the lowest bottom + 10 (10 without items).
    static QList<QRectF> flowFrames(const QList<QSizeF> &sizes, double areaWidth, double *areaHeight = nullptr);
    // The height of a text in a font, wrapped at a width.
    static double textHeight(const QString &text, const QFont &font, double width);

    // The recommendation changed: line breaks become blanks, the placeholder shows on an empty
    // text, the text view grows with its lines and the sections below move with it.
    void textDidChange();
    void layoutSections(bool animated);
    void endEditing();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void clearGround(QWidget *w) const;

    Look m_look;
    bool m_inTextChange = false;
    double m_fontHeight = 0;
    double m_topViewHeight = 0;
    int m_beforHeight = 0;
    QPointer<UIScrollView> m_scroll;
    QPointer<UIView> m_top;
    QPointer<UITextField> m_title;
    QPointer<UITextField> m_link;
    QPointer<UIView> m_line2;
    QPointer<UITextView> m_rec;
    QPointer<UILabel> m_placeholder;
    QPointer<UIView> m_strip1;
    QPointer<UIView> m_middle;
    QPointer<UITableView> m_table;
    QPointer<UIView> m_strip2;
    QPointer<UIView> m_bottom;
    QPointer<UIView> m_area;
};
