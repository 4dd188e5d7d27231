#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <memory>

// The extension's own records of the prepare answer. It does not link the application's
// record mapper; these few fields are read by hand, leniently (a wrong kind reads as empty).

struct QVURLContent {
    QString url;
    QString title;
    static std::shared_ptr<QVURLContent> modelFromDictionary(const QJsonObject &d);
};

struct QVCategory {
    QJsonValue base_id; // "id": kept as the service sent it
    QString name;
    static std::shared_ptr<QVCategory> modelFromDictionary(const QJsonObject &d);
};

class QVMagazine
{
public:
    QJsonValue base_id; // "id"
    QString m_title;
    bool m_isSelected = false; // the chosen mark; never from the service

    QString title() const { return m_title; }
    bool isSelected() const { return m_isSelected; }
    void setIsSelected(bool on) { m_isSelected = on; }
    static std::shared_ptr<QVMagazine> modelFromDictionary(const QJsonObject &d);
};

struct QVAction {
    QString method;
    QString params;
    QString rel;
    QString href;
    static std::shared_ptr<QVAction> modelFromDictionary(const QJsonObject &d);
};

struct QVAddPrepare {
    // Categories kept at most (the sheet lays out no more); an answer's others are never read.
    static constexpr int kMaxCategories = 300;
    std::shared_ptr<QVURLContent> url_content;
    QList<std::shared_ptr<QVCategory>> category_list;
    QList<std::shared_ptr<QVMagazine>> magazine_list;
    QList<std::shared_ptr<QVAction>> actions;
    static std::shared_ptr<QVAddPrepare> modelFromDictionary(const QJsonObject &d);
};

using QVMagazinePtr = std::shared_ptr<QVMagazine>;
using QVCategoryPtr = std::shared_ptr<QVCategory>;
using QVAddPreparePtr = std::shared_ptr<QVAddPrepare>;

namespace QVShareValue {
// A text field: strings as they are, numbers in their shortest form, anything else empty.
QString text(const QJsonValue &v);
// Whether an id is usable (a number or a non-empty text).
bool isId(const QJsonValue &v);
bool sameId(const QJsonValue &a, const QJsonValue &b);
// A number (or a number's text) as an int, truncated and clamped to the int range; anything else 0.
int toInt(const QJsonValue &v);
}
