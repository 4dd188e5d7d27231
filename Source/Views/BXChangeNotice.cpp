#include "Source/Views/BXChangeNotice.h"

#include "BaseLib/BXModel/BXContentRecords.h"
#include "BaseLib/BXModel/BXSpecialRecords.h"
#include "BaseLib/BXModel/BXUser.h"
#include "BaseLib/BXModel/BXValue.h"
#include "Platform/Foundation/NotificationCenter.h"

namespace {
const QString kNotice = QStringLiteral("BXRecordChanged");
int g_announced = 0;
}

namespace BXChanges {

void announce(BXChangeKind kind, qint64 id, const QVariantMap &info)
{
    ++g_announced;
    QVariantMap all = info;
    all.insert(QStringLiteral("kind"), int(kind));
    all.insert(QStringLiteral("id"), id);
    NotificationCenter::defaultCenter().postNotification(kNotice, QVariant(), all);
}

void announce(BXChangeKind kind, const QJsonValue &id, const QVariantMap &info)
{
    announce(kind, BXValue(id).longLongValue(), info);
}

void observe(QObject *owner, const QList<BXChangeKind> &kinds, std::function<void(const BXChange &)> handler)
{
    if (!owner || !handler)
        return;
    NotificationCenter::defaultCenter().addObserver(
        owner, kNotice, [kinds, handler](const QVariant &, const QVariantMap &all) {
            BXChange change;
            change.kind = BXChangeKind(all.value(QStringLiteral("kind")).toInt());
            if (!kinds.contains(change.kind))
                return;
            change.id = all.value(QStringLiteral("id")).toLongLong();
            change.info = all;
            change.info.remove(QStringLiteral("kind"));
            change.info.remove(QStringLiteral("id"));
            handler(change);
        });
}

bool patch(const BXModelList &rows, const BXChange &change)
{
    QString field;
    std::function<bool(const BXModelPtr &)> about;
    switch (change.kind) {
    case BXChangeKind::Subscription:
        field = QStringLiteral("is_subscribed");
        if (change.info.value(QStringLiteral("special")).toBool())
            about = [](const BXModelPtr &r) { return bool(std::dynamic_pointer_cast<BXSpecialModel>(r)); };
        else
            about = [](const BXModelPtr &r) { return bool(std::dynamic_pointer_cast<BXMagazineModel>(r)); };
        break;
    case BXChangeKind::Follow:
        field = QStringLiteral("following_status");
        about = [](const BXModelPtr &r) { return bool(std::dynamic_pointer_cast<BXUser>(r)); };
        break;
    case BXChangeKind::Like:
        field = QStringLiteral("is_like");
        about = [](const BXModelPtr &r) { return bool(std::dynamic_pointer_cast<BXArticleModel>(r)); };
        break;
    default:
        return false;
    }
    if (!change.info.contains(field))
        return false;
    const int value = change.info.value(field).toInt();
    bool found = false;
    for (const BXModelPtr &r : rows)
        if (r && about(r) && !r->fieldValue(QStringLiteral("base_id")).isNull()
            && r->fieldNumber(QStringLiteral("base_id")).longLongValue() == change.id) {
            r->setFieldValue(field, value);
            found = true;
        }
    return found;
}

int announced()
{
    return g_announced;
}

}
