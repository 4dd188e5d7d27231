#pragma once
// What the kit-bound lists of a screen hold, for tests that check every record about an object.
#include "BaseLib/BXModel/BXContentRecords.h"
#include "BaseLib/BXModel/BXSpecialRecords.h"
#include "BaseLib/BXModel/BXUser.h"
#include "Platform/UI/UITableView.h"
#include "Platform/UI/UIViewController.h"
#include "Source/Views/PullingTableKit/PullingTableKit.h"

#include <functional>

namespace HeldRecords {
enum class Entity { Magazine, Special, User, Article };

inline bool isEntity(const BXModel &r, Entity e)
{
    const BXMeta &m = r.meta();
    switch (e) {
    case Entity::Magazine:
        return m.inherits(BXMagazineModel::staticMeta()) || m.inherits(BXDingYue_Recommend::staticMeta());
    case Entity::Special:
        return m.inherits(BXSpecialModel::staticMeta());
    case Entity::User:
        return m.inherits(BXUser::staticMeta());
    case Entity::Article:
        return m.inherits(BXArticleModel::staticMeta());
    }
    return false;
}

// Every record a list holds, nested ones and the records a row wraps included.
inline void walk(const BXModelPtr &r, int depth, const std::function<void(const BXModelPtr &)> &visit)
{
    if (!r || depth > 3)
        return;
    visit(r);
    for (const BXModelPtr &w : r->wrappedRecords())
        walk(w, depth + 1, visit);
    for (const BXFieldSpec &f : r->meta().fields)
        if (f.kind == BXKind::Record)
            walk(r->fieldRecord(f.name), depth + 1, visit);
}

struct Held {
    BXModelPtr record;
    bool topRow = false;
};

// Every record the kit-bound lists under a screen's view hold, with the row it stands in.
inline void forEachHeld(UIViewController *screen, const std::function<void(const BXModelPtr &row, const BXModelPtr &)> &visit)
{
    if (!screen)
        return;
    for (UITableView *t : screen->view()->findChildren<UITableView *>())
        for (const BXModelAryPtr &ary : PullingTable(t).p_dataAry())
            for (const BXModelPtr &row : ary->rows)
                walk(row, 0, [&](const BXModelPtr &r) { visit(row, r); });
}

inline qint64 idOf(const BXModelPtr &r)
{
    return r->fieldNumber(QStringLiteral("base_id")).longLongValue();
}

// The records about (entity, id) that a screen's lists hold.
inline QList<Held> heldBy(UIViewController *screen, Entity e, qint64 id)
{
    QList<Held> out;
    forEachHeld(screen, [&](const BXModelPtr &row, const BXModelPtr &r) {
        if (isEntity(*r, e) && idOf(r) == id)
            out << Held{r, r == row || row->wrappedRecords().contains(r)};
    });
    return out;
}

// Every id of an entity a screen's lists hold.
inline QList<qint64> idsHeld(UIViewController *screen, Entity e)
{
    QList<qint64> out;
    forEachHeld(screen, [&](const BXModelPtr &, const BXModelPtr &r) {
        if (isEntity(*r, e) && idOf(r) > 0 && !out.contains(idOf(r)))
            out << idOf(r);
    });
    return out;
}

// The small "加载中..." sign of a list whose pages come again (it lies on the list's screen).
inline QWidget *reloadSign(UITableView *t)
{
    for (QWidget *s : t->window()->findChildren<QWidget *>(QStringLiteral("_bx_reload_sign")))
        if (s->property("_bx_list").value<QObject *>() == t)
            return s;
    return nullptr;
}

inline bool listsLoading(UIViewController *screen)
{
    // A list whose pages come again after a change holds its picture, with a loading sign, until all are in.
    for (UIPullingTableView *t : screen->view()->findChildren<UIPullingTableView *>())
        if (t->isRefreshing() || t->isLoadingMore() || t->isPictureHeld())
            return true;
    return false;
}
}

using namespace HeldRecords;
