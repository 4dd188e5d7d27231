#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include "Platform/Foundation/DebugLog.h"
#include "Platform/UI/UIViewController.h"

#include "Platform/Network/HttpClient.h"
#include "Source/Views/BXChangeNotice.h"

#include <QEvent>
#include <QHash>
#include <QPointer>

// ---------------------------------------------------------------- cell classes

namespace {
QHash<QString, const BXCellClass *> &cellClasses()
{
    static QHash<QString, const BXCellClass *> m;
    return m;
}

// The bindings hang on the table as a child object, so they die with it. They also keep the
// table's records true to every change announced while it lives, whichever screen made it: a
// new state is written into the rows at once, deleted records leave, and a change that cannot be
// written in loads the list again, at once while it shows, else when it is next shown.
class Bindings : public QObject
{
public:
    explicit Bindings(UITableView *table)
        : QObject(table), m_table(table), m_watched(table)
    {
        BXChanges::observe(this, {}, [this](const BXChange &c) { follow(c); });
        table->installEventFilter(this);
    }
    QList<BXModelAryPtr> sections;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Compared as an object: while the table is destroyed it is no longer a table.
        if (watched == m_watched && event->type() == QEvent::Show && m_stale)
            // After the show has finished: a screen's own appearance steps come first.
            QMetaObject::invokeMethod(this, [this] { reloadIfStale(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void follow(const BXChange &c)
    {
        if (sections.isEmpty())
            return;
        BXChanges::Applied all;
        for (const BXModelAryPtr &ary : std::as_const(sections)) {
            if (!ary)
                continue;
            const BXChanges::Applied rows = BXChanges::apply(ary->rows, c);
            const BXChanges::Applied head =
                ary->p_SectionModel ? BXChanges::apply(BXModelList{ary->p_SectionModel}, c, false) : BXChanges::Applied();
            all.patched |= rows.patched || head.patched;
            all.removed |= rows.removed;
            all.needsReload |= rows.needsReload || head.needsReload;
        }
        if (all.shown())
            m_table->reloadData();
        if (!all.needsReload)
            return;
        auto *source = dynamic_cast<PullingTableKitDataSource *>(m_table->dataSource());
        if (source && source->reloadsItselfAfter(c.kind))
            return;
        m_stale = true;
        if (m_table->isVisible())
            QMetaObject::invokeMethod(this, [this] { reloadIfStale(); }, Qt::QueuedConnection);
    }

    void reloadIfStale()
    {
        if (!m_stale || !m_table || !m_table->isVisible())
            return;
        auto *source = dynamic_cast<PullingTableKitDataSource *>(m_table->dataSource());
        if (!source)
            return;
        if (source->reloadTableAfterChanges(m_table))
            m_stale = false;
    }

    QPointer<UITableView> m_table;
    const QObject *m_watched;
    bool m_stale = false;
};

QString className(const BXModelPtr &m) { return m ? m->meta().className : QString(); }

// A section's record, replaced; the table shows it at once.
void setSectionModel(UITableView *table, const BXModelAryPtr &ary, const BXModelPtr &sectionModel)
{
    if (!ary)
        return;
    if (!sectionModel) {
        BXLog(QStringLiteral("sectionModel cant't be nil"));
        return;
    }
    ary->p_SectionModel = sectionModel;
    if (table)
        table->reloadData();
}
}

const BXCellClass *BXCellClass::named(const QString &name) { return cellClasses().value(name); }
void BXCellClass::registerClass(const BXCellClass *cls)
{
    if (cls)
        cellClasses().insert(cls->name, cls);
}

// ---------------------------------------------------------------- bindings

QList<BXModelAryPtr> &PullingTable::p_dataAry() const
{
    static QList<BXModelAryPtr> none;
    if (!m_table) {
        none.clear();
        return none;
    }
    auto *b = m_table->findChild<Bindings *>(QStringLiteral("_bx_bindings"), Qt::FindDirectChildrenOnly);
    if (!b) {
        b = new Bindings(m_table);
        b->setObjectName(QStringLiteral("_bx_bindings"));
    }
    return b->sections;
}

void PullingTable::bindCell(const BXCellClass *cellClass, const BXModelAryPtr &modelAry, const BXModelPtr &sectionModel,
                            const QString &sectionTag)
{
    if (!cellClass) {
        BXLog(QStringLiteral("bind must have cellClass"));
        return;
    }
    if (!modelAry) {
        BXLog(QStringLiteral("bind must have modleAry"));
        return;
    }
    if (sectionTag.isEmpty()) {
        BXLog(QStringLiteral("bind must have sectionTag"));
        return;
    }
    modelAry->p_CellClassStr = cellClass->name;
    modelAry->p_SectionModel = sectionModel;
    modelAry->p_SectionTag = sectionTag;
    QList<BXModelAryPtr> &sections = p_dataAry();
    int at = -1;
    for (int i = 0; i < sections.size(); ++i)
        if (sections.at(i)->p_SectionTag == sectionTag) {
            at = i;
            break;
        }
    if (at >= 0)
        sections[at] = modelAry;
    else
        sections.append(modelAry);
    if (auto *pulling = qobject_cast<UIPullingTableView *>(m_table))
        pulling->setReachedTheEnd(false);
    if (m_table)
        m_table->reloadData();
}

void PullingTable::appendRows(const BXModelAryPtr &target, const BXModelAryPtr &rows)
{
    if (!rows || rows->isEmpty()) {
        BXLog(QStringLiteral("add modelAry.count must > 0"));
        return;
    }
    if (!target->isEmpty() && className(rows->at(0)) != className(target->at(0))) {
        BXLog(QStringLiteral("add subCellClass can‘t match old"));
        return;
    }
    target->rows.append(rows->rows);
    if (m_table)
        m_table->reloadData();
}

void PullingTable::addCellModelAry(const BXModelAryPtr &modelAry, const QString &sectionTag)
{
    if (BXModelAryPtr target = getDataAryInSectionTag(sectionTag))
        appendRows(target, modelAry);
}

void PullingTable::addCellModelAry(const BXModelAryPtr &modelAry, int section)
{
    if (BXModelAryPtr target = getDataAryInSection(section))
        appendRows(target, modelAry);
}

void PullingTable::replaceSectionData(const BXModelPtr &sectionModel, const QString &sectionTag)
{
    setSectionModel(m_table, getDataAryInSectionTag(sectionTag), sectionModel);
}

void PullingTable::replaceSectionData(const BXModelPtr &sectionModel, int section)
{
    setSectionModel(m_table, getDataAryInSection(section), sectionModel);
}


bool PullingTable::isAnySection() const { return !p_dataAry().isEmpty(); }

bool PullingTable::isIncludeSectionTag(const QString &sectionTag) const
{
    for (const BXModelAryPtr &a : p_dataAry())
        if (a->p_SectionTag == sectionTag)
            return true;
    return false;
}

bool PullingTable::isIncludeSection(int section) const { return section >= 0 && section < p_dataAry().size(); }

BXModelAryPtr PullingTable::getDataAryInSectionTag(const QString &sectionTag) const
{
    for (const BXModelAryPtr &a : p_dataAry())
        if (a->p_SectionTag == sectionTag)
            return a;
    BXLog(QStringLiteral("-------have not find aryData in sectionTag:%1").arg(sectionTag));
    return nullptr;
}

BXModelAryPtr PullingTable::getDataAryInSection(int section) const
{
    if (section >= 0 && section < p_dataAry().size())
        return p_dataAry().at(section);
    BXLog(QStringLiteral("------have not find aryData in section:%1 ,  beyond").arg(section));
    return nullptr;
}

BXModelPtr PullingTable::getSectionDataInSectionTag(const QString &sectionTag) const
{
    for (const BXModelAryPtr &a : p_dataAry())
        if (a->p_SectionTag == sectionTag && a->p_SectionModel)
            return a->p_SectionModel;
    BXLog(QStringLiteral("-------have not find SectionData in sectionTag:%1").arg(sectionTag));
    return nullptr;
}

BXModelPtr PullingTable::getSectionDataInSection(int section) const
{
    if (section >= 0 && section < p_dataAry().size())
        return p_dataAry().at(section)->p_SectionModel;
    BXLog(QStringLiteral("------have not find SectionData in section:%1 ,  beyond").arg(section));
    return nullptr;
}

QString PullingTable::getSectionTagInSection(int section) const
{
    BXModelAryPtr a = getDataAryInSection(section);
    return a ? a->p_SectionTag : QString();
}

QString PullingTable::getCellClassStrInSection(int section) const
{
    BXModelAryPtr a = getDataAryInSection(section);
    return a ? a->p_CellClassStr : QString();
}

QString PullingTable::getCellClassStrSectionTag(const QString &sectionTag) const
{
    BXModelAryPtr a = getDataAryInSectionTag(sectionTag);
    return a ? a->p_CellClassStr : QString();
}

const BXCellClass *PullingTable::getBindCellClassInSection(int section) const
{
    if (section < 0 || section >= p_dataAry().size())
        return nullptr;
    return BXCellClass::named(p_dataAry().at(section)->p_CellClassStr);
}

void PullingTable::reInitAllData() { p_dataAry().clear(); }

void PullingTable::reInitDataInSection(int section, bool isRemoveSection)
{
    BXModelAryPtr a = getDataAryInSection(section);
    if (!a)
        return;
    a->rows.clear();
    // Taken out by place: another empty section is not the same section.
    if (isRemoveSection)
        p_dataAry().removeAt(section);
}

void PullingTable::reInitDataInSectionTag(const QString &sectionTag, bool isRemoveSection)
{
    BXModelAryPtr a = getDataAryInSectionTag(sectionTag);
    if (!a || a->isEmpty())
        return;
    a->rows.clear();
    if (isRemoveSection) {
        QList<BXModelAryPtr> &sections = p_dataAry();
        for (int i = 0; i < sections.size(); ++i)
            if (sections.at(i) == a) {
                sections.removeAt(i);
                break;
            }
    }
}

void PullingTable::move(const BXModelAryPtr &ary, int toSection)
{
    QList<BXModelAryPtr> &sections = p_dataAry();
    if (toSection < 0 || toSection >= sections.size()) {
        BXLog(QStringLiteral("toSectionIndex is beyond"));
        return;
    }
    const int from = int(sections.indexOf(ary));
    if (from < 0)
        return;
    sections.move(from, toSection);
}

void PullingTable::bringSection(int section, int toSection)
{
    if (BXModelAryPtr a = getDataAryInSection(section))
        move(a, toSection);
}

void PullingTable::bringSectionByTag(const QString &sectionTag, int toSection)
{
    if (BXModelAryPtr a = getDataAryInSectionTag(sectionTag))
        move(a, toSection);
}

// ---------------------------------------------------------------- data source

int PullingTableKitDataSource::numberOfSectionsInTableView(UITableView *table)
{
    if (!m_kitOn)
        return 0;
    return int(PullingTable(table).p_dataAry().size());
}

int PullingTableKitDataSource::tableViewNumberOfRowsInSection(UITableView *table, int section)
{
    if (!m_kitOn)
        return 0;
    BXModelAryPtr a = PullingTable(table).getDataAryInSection(section);
    return a ? a->count() : 0;
}

double PullingTableKitDataSource::tableViewHeightForRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    if (!m_kitOn)
        return -1;
    PullingTable kit(table);
    BXModelAryPtr a = kit.getDataAryInSection(indexPath.section);
    if (!a)
        return -1;
    BXModelPtr record = a->at(indexPath.row);
    const BXCellClass *cls = BXCellClass::named(a->p_CellClassStr);
    BXModelPtr shown = willConfigureCellModel(record, indexPath, table);
    if (!shown) {
        // Screens and plain views log under their own function names.
        const bool isScreen = dynamic_cast<const UIViewController *>(this) != nullptr;
        DebugLog::write(__FILE__, isScreen ? "p_VC_heightForRowAtIndexPath" : "p_V_heightForRowAtIndexPath", __LINE__,
                        QStringLiteral("-------willConfigureCellModel can't return nil"));
    } else if (shown != record) {
        const int at = int(a->rows.indexOf(record));
        if (at >= 0)
            a->rows[at] = shown;
    }
    return cls && cls->heightWithModel ? cls->heightWithModel(shown) : -1;
}

UITableViewCell *PullingTableKitDataSource::tableViewCellForRowAtIndexPath(UITableView *table, const IndexPath &indexPath)
{
    PullingTable kit(table);
    BXModelAryPtr a = m_kitOn ? kit.getDataAryInSection(indexPath.section) : nullptr;
    const BXCellClass *cls = a ? BXCellClass::named(a->p_CellClassStr) : nullptr;
    const QString id = a ? a->p_CellClassStr : QString();
    BXBindableCell *cell = qobject_cast<BXBindableCell *>(table->dequeueReusableCellWithIdentifier(id));
    if (!cell && cls && cls->create)
        cell = cls->create(id);
    if (!cell)
        return new UITableViewCell(UITableViewCell::Style::Default, QString());
    cell->setIndex_Path(indexPath);
    cell->setModel_source(a->at(indexPath.row));
    configureCell(cell, indexPath, table);
    return cell;
}

bool PullingTableKitDataSource::reloadTableAfterChanges(UITableView *table)
{
    auto *pulling = qobject_cast<UIPullingTableView *>(table);
    // One load at a time: a list on its way in is asked again once it is next shown.
    return pulling && pulling->refreshInPlace();
}

void PullingTableKitDataSource::loadInTable(UIPullingTableView *table, bool isReStartLoading)
{
    if (table)
        bindReads(table, [this, table, isReStartLoading] { requestInTable(table, isReStartLoading); });
}

void PullingTableKitDataSource::bindReads(QObject *owner, const std::function<void()> &load)
{
    if (!owner) {
        load();
        return;
    }
    QPointer<QObject> guard(owner);
    // Writes go through when their list goes; their answers are still announced.
    const QMetaObject::Connection started =
        QObject::connect(HttpClient::shared(), &HttpClient::requestStarted, owner, [guard](HttpRequest *request) {
            if (guard && request && request->method() == QByteArrayLiteral("GET"))
                QObject::connect(guard, &QObject::destroyed, request, [request] { request->cancel(); });
        });
    load();
    QObject::disconnect(started);
}
