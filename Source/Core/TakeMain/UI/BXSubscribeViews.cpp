/*
 * Implements the shared subscription helpers. The account checks read BXCDataHelper's current
 * account on every call, and the id helpers accept a JSON number or string. The remaining
 * functions scale design frames, style the subscribe toggle and phrase elapsed time.
 */
#include "Source/Core/TakeMain/UI/BXSubscribeViews.h"

#include "BaseLib/Tool/DataStore/BXCDataHelper.h"
#include "Platform/UI/UIControls.h"
#include "Platform/UI/UIImage.h"

#include <cmath>

// Outside any namespace, as resource initialisation requires.
static void initSubscriptionImages()
{
    Q_INIT_RESOURCE(subscriptions);
}

namespace BXSubscribeViews {

void loadImages()
{
    // The static's initialiser runs only on the first call, so the resource is registered once
    // however many cells call this.
    static const bool done = (initSubscriptionImages(), true);
    Q_UNUSED(done);
}

qint64 accountId()
{
    ATAccountPtr a = BXCDataHelper::sharedInstance()->account();
    return a ? a->base_id() : 0;
}

bool isSignedIn()
{
    ATAccountPtr a = BXCDataHelper::sharedInstance()->account();
    return a && a->active();
}

bool isOwnMagazine(const QJsonValue &userId)
{
    const qint64 me = accountId();
    // Signed out, the id is 0, so an owner id of 0 or an unreadable one can never match here.
    if (me == 0)
        return false;
    qint64 owner = 0;
    // JSON numbers arrive as doubles and are truncated. A string that does not parse as a number
    // gives 0.
    if (userId.isDouble())
        owner = qint64(userId.toDouble());
    else if (userId.isString())
        owner = userId.toString().trimmed().toLongLong();
    return owner == me;
}

QString idText(const QJsonValue &id)
{
    if (id.isDouble())
        return QString::number(qint64(id.toDouble()));
    if (id.isString())
        return id.toString();
    return QString();
}

QRectF scaled(const QRectF &r, double k)
{
    return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
}

void styleToggle(UIButton *b)
{
    if (!b)
        return;
    b->setBackgroundImage(UIImage::named(QStringLiteral("yi_dingyue_btn")), UIButton::Normal);
    b->setTitle(QStringLiteral("已订阅"), UIButton::Normal);
    b->setTitleColor(QColor(127, 127, 127), UIButton::Normal);
    b->setBackgroundImage(UIImage::named(QStringLiteral("dingyue_btn")), UIButton::Selected);
    b->setTitleColor(QColor(Qt::black), UIButton::Selected);
    b->setTitle(QStringLiteral("订阅"), UIButton::Selected);
}

QString relativeTime(const QString &text, const QDateTime &now)
{
    const QString t = text.trimmed();
    if (t.size() < 19)
        return QString();
    // Only the first 19 characters are read, so trailing fractions of a second or a zone suffix
    // are ignored.
    const QDateTime when = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!when.isValid())
        return QString();
    const qint64 d = when.secsTo(now);
    if (d < 0)
        return QStringLiteral("刚刚");
    // Division truncates. For example, 59 seconds gives "0分钟前", 3599 gives "59分钟前", 3600 gives
    // "1小时前" and 90000 gives "1天前".
    if (d < 3600)
        return QStringLiteral("%1分钟前").arg(d / 60);
    if (d < 86400)
        return QStringLiteral("%1小时前").arg(d / 3600);
    return QStringLiteral("%1天前").arg(d / 86400);
}

}
