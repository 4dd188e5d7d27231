#pragma once
#include "BaseLib/BXModel/BXModel.h"
#include "BaseLib/Service/requestTools/BXWriteChanges.h"
#include "Platform/UI/UITableView.h"

#include <functional>
#include <memory>

class BXBindableCell;

// A bindable cell class: its name (the reuse identifier), how to make a cell and
// how tall a row is for a record, without a cell. Declare with BX_CELL_CLASS.
struct BXCellClass {
    QString name;
    std::function<BXBindableCell *(const QString &reuseIdentifier)> create;
    std::function<double(const BXModelPtr &model)> heightWithModel;

    // The class registered under a name (nullptr when none).
    static const BXCellClass *named(const QString &name);
    static void registerClass(const BXCellClass *cls);

    template<class T> static const BXCellClass &of(const char *name)
    {
        static const BXCellClass *c = [name] {
            auto *cls = new BXCellClass{QString::fromLatin1(name),
                                        [](const QString &id) -> BXBindableCell * { return new T(UITableViewCell::Style::Default, id); },
                                        [](const BXModelPtr &m) { return double(T::heightWithModel(m)); }};
            registerClass(cls);
            return cls;
        }();
        return *c;
    }
};

// Inside a cell class deriving from BXBindableCell, which also declares
//   static double heightWithModel(const BXModelPtr &model);
// and a constructor (UITableViewCell::Style, const QString &reuseIdentifier).
#define BX_CELL_CLASS(Class)                                                                         \
public:                                                                                              \
    static const BXCellClass &cellClass() { return BXCellClass::of<Class>(#Class); }

// A cell that shows one row record.
class BXBindableCell : public UITableViewCell
{
    Q_OBJECT
public:
    using UITableViewCell::UITableViewCell;
    BXModelPtr model_source() const { return m_model; }
    // Cells draw themselves here; the base only stores the record.
    virtual void setModel_source(const BXModelPtr &model) { m_model = model; }
    IndexPath index_Path() const { return m_indexPath; }
    void setIndex_Path(const IndexPath &p) { m_indexPath = p; }

private:
    BXModelPtr m_model;
    IndexPath m_indexPath;
};

// The row array a screen binds to a section, with the section's attributes.
// The table keeps the same array (shared), so the screen's later edits show at
// the next reload.
class BXModelAry
{
public:
    BXModelAry() = default;
    explicit BXModelAry(BXModelList rows)
        : rows(std::move(rows))
    {
    }
    BXModelList rows;
    QString p_SectionTag;
    BXModelPtr p_SectionModel;
    QString p_CellClassStr;

    int count() const { return int(rows.size()); }
    bool isEmpty() const { return rows.isEmpty(); }
    BXModelPtr at(int i) const { return rows.value(i); }
};
using BXModelAryPtr = std::shared_ptr<BXModelAry>;
inline BXModelAryPtr BXModelAryMake(const BXModelList &rows = {}) { return std::make_shared<BXModelAry>(rows); }
template<class T> BXModelAryPtr BXModelAryMake(const QList<std::shared_ptr<T>> &rows)
{
    return std::make_shared<BXModelAry>(BXModel::upcast(rows));
}

// The bindings of one table (they live as long as the table).
class PullingTable
{
public:
    explicit PullingTable(UITableView *table)
        : m_table(table)
    {
    }

    QList<BXModelAryPtr> &p_dataAry() const;

    void bindCell(const BXCellClass *cellClass, const BXModelAryPtr &modelAry, const BXModelPtr &sectionModel,
                  const QString &sectionTag);
    void addCellModelAry(const BXModelAryPtr &modelAry, const QString &sectionTag);
    void addCellModelAry(const BXModelAryPtr &modelAry, int section);
    void replaceSectionData(const BXModelPtr &sectionModel, const QString &sectionTag);
    void replaceSectionData(const BXModelPtr &sectionModel, int section);
    bool isAnySection() const;
    bool isIncludeSectionTag(const QString &sectionTag) const;
    bool isIncludeSection(int section) const;
    BXModelAryPtr getDataAryInSectionTag(const QString &sectionTag) const;
    BXModelAryPtr getDataAryInSection(int section) const;
    BXModelPtr getSectionDataInSectionTag(const QString &sectionTag) const;
    BXModelPtr getSectionDataInSection(int section) const;
    QString getSectionTagInSection(int section) const;
    QString getCellClassStrInSection(int section) const;
    QString getCellClassStrSectionTag(const QString &sectionTag) const;
    const BXCellClass *getBindCellClassInSection(int section) const;
    void reInitAllData();
    void reInitDataInSection(int section, bool isRemoveSection);
    void reInitDataInSectionTag(const QString &sectionTag, bool isRemoveSection);
    void bringSection(int section, int toSection);
    void bringSectionByTag(const QString &sectionTag, int toSection);
    // Loads the list's first page again where it stands (at once while shown, else when next shown),
    // keeping the rows it had loaded and the row at the top of the view; the rows it shows stay drawn
    // and usable until every page has come again.
    void reloadInPlace();
    // Shows the row of `record` (by what it shows and its id) at the top of the view: at once, or,
    // while the list loads again in place, as the rows that came take the picture's place.
    void showAtTop(const BXModelPtr &record);

private:
    void appendRows(const BXModelAryPtr &target, const BXModelAryPtr &rows);
    void move(const BXModelAryPtr &ary, int toSection);
    UITableView *m_table;
};

// What a screen (or a view) that owns kit-bound tables offers. The kit answers
// the four data-source questions from the bindings once switched on; a class may
// override any of them. The pull-to-refresh events become requestInTable.
class PullingTableKitDataSource : public PullingRefreshTableViewDelegate
{
public:
    void setP_PullingTableKit_Enable(bool on)
    {
        if (on)
            m_kitOn = true;
    }
    bool p_PullingTableKit_Enable() const { return m_kitOn; }

    int numberOfSectionsInTableView(UITableView *table) override;
    int tableViewNumberOfRowsInSection(UITableView *table, int section) override;
    double tableViewHeightForRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;
    UITableViewCell *tableViewCellForRowAtIndexPath(UITableView *table, const IndexPath &indexPath) override;

    // The record to show in a row (it replaces the row's record); must not be null.
    virtual BXModelPtr willConfigureCellModel(const BXModelPtr &model, const IndexPath &indexPath, UITableView *table)
    {
        return model;
    }
    virtual void configureCell(BXBindableCell *cell, const IndexPath &indexPath, UITableView *table) {}
    // Loads a page of `table` (the first again when `isReStartLoading`); a screen whose table loads
    // nothing this way lets the pull end at once, so no list says it loads with nothing on its way.
    virtual void requestInTable(UIPullingTableView *table, bool isReStartLoading)
    {
        if (table)
            table->tableViewDidFinishedLoading();
    }

    // A change announced elsewhere that the rows cannot take in place: the list loads its first page
    // again, where it stands. A screen that reloads itself for a kind of change says so.
    // False when it cannot now (a load on its way, a list that is not a pulling table).
    virtual bool reloadTableAfterChanges(UITableView *table);
    virtual bool reloadsItselfAfter(BXChangeKind) const { return false; }

    void pullingTableViewDidStartRefreshing(UIPullingTableView *table) override { loadInTable(table, true); }
    void pullingTableViewDidStartLoading(UIPullingTableView *table) override { loadInTable(table, false); }
    // requestInTable, with the reads it starts bound to the table: a list that goes (its screen
    // left) drops what it was still loading.
    void loadInTable(UIPullingTableView *table, bool isReStartLoading);
    // Runs `load` with the reads (GET) it starts bound to `owner`: they are cancelled when it goes
    // (a list, or a screen whose build starts its loads).
    // The reads (their keys) sent under bindReads for `owner`, so a write that makes them stale finds it.
    static void bindReads(QObject *owner, const std::function<void()> &load);
    static QList<BXReadKey> readsShownBy(QObject *owner);
    // The place of the newest of them in the order of writes (BXReads::writesAccepted when it went).
    static quint64 newestReadOf(QObject *owner);

private:
    // The line a row of `cls` showing `record` (at `height`) takes for what it says while its write
    // waits, where its texts leave no place for it (BXChanges::noteRoom); 0 for any other row.
    static double noteRoom(UITableView *table, const BXCellClass *cls, const BXModelPtr &record, double height);
    bool m_kitOn = false;
};
