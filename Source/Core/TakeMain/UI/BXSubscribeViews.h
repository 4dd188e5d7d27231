#pragma once
#include "BaseLib/BXModel/BXModel.h"

#include <QDateTime>
#include <QJsonValue>
#include <QRectF>
#include <QString>

class UIButton;

// Small helpers shared by the subscription screens and their rows (the search screens read
// ids and the sign-in state through them too).
namespace BXSubscribeViews {
// Makes the subscription screens' own images known by name.
void loadImages();
// The account row's id (0 while signed out).
qint64 accountId();
// Signed in by the account row's active flag.
bool isSignedIn();
// The magazine's owner is the signed-in account (never true while signed out or without an owner).
bool isOwnMagazine(const QJsonValue &userId);
// A record's id as decimal text ("" when missing).
QString idText(const QJsonValue &id);
// A designed frame (320-point screen) scaled by k.
QRectF scaled(const QRectF &r, double k);
// The subscribe button's two looks: normal "已订阅" on grey, selected "订阅" in black.
void styleToggle(UIButton *button);
// "n分钟前", "n小时前" or "n天前" for a "yyyy-MM-dd HH:mm:ss" time in the device's zone, measured
// from `now`; a moment in the future is "刚刚" and an unreadable time an empty text.
QString relativeTime(const QString &text, const QDateTime &now = QDateTime::currentDateTime());
}
