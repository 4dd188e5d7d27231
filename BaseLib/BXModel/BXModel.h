#pragma once
#include "BaseLib/BXModel/BXValue.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

class BXModel;
using BXModelPtr = std::shared_ptr<BXModel>;
using BXModelList = QList<BXModelPtr>;

// The kind a record field is declared with.
enum class BXKind {
    Text,   // a string (kept as sent: a number stays a number)
    Number, // a numeric value (kept as sent)
    Any,    // whatever JSON value stands under the key
    Flag,   // a plain boolean, false unless set
    Dict,   // a JSON object of switches
    Record, // a nested record of a declared class
    List,   // a list of records of a declared element class
};

struct BXMeta;
using BXMetaFn = const BXMeta &(*)();

struct BXFieldSpec {
    QString name;
    BXKind kind;
    BXMetaFn cls = nullptr; // for Record and List
};

// The field table of one record class, with its base's fields first.
struct BXMeta {
    BXMeta(const QString &className, const BXMeta *base, std::function<BXModelPtr()> create,
           std::initializer_list<BXFieldSpec> fields, const QHash<QString, QString> &replacedKeys = {});

    QString className;
    const BXMeta *base;
    std::function<BXModelPtr()> create;
    std::vector<BXFieldSpec> fields;   // all fields, base first
    std::vector<QString> jsonKeys;     // the JSON key of each field
    std::vector<QByteArray> latin1Keys; // the same as bytes: JSON objects store keys that way
    QHash<QString, int> indexByName;

    int indexOf(const QString &name) const { return indexByName.value(name, -1); }
    bool inherits(const BXMeta &other) const;
};

// Base of every server record. One generic mapper fills any record from its
// field table; typed accessors read the stored JSON leniently.
class BXModel
{
public:
    BXModel() = default;
    virtual ~BXModel() = default;
    BXModel(const BXModel &) = default;
    BXModel &operator=(const BXModel &) = default;

    static const BXMeta &staticMeta();
    virtual const BXMeta &meta() const { return staticMeta(); }
    // Records a row keeps outside its fields (a measured card keeps its article), so that a change
    // to one of them reaches the row.
    virtual QList<std::shared_ptr<BXModel>> wrappedRecords() const { return {}; }

    // Filling: no record unless the value is a JSON object.
    static BXModelPtr fill(const BXMeta &meta, const QJsonValue &value);
    // Dictionary form under the JSON keys; empty fields are left out, flags always kept.
    QJsonObject toDictionary() const;
    QString keyValuesjson() const;

    // Keyed coding of every field under its field name.
    QByteArray dataFromModel() const;
    static BXModelPtr loadFromData(const BXMeta &meta, const QByteArray &data);
    bool saveToFile(const QString &path) const;
    static BXModelPtr loadFromFile(const BXMeta &meta, const QString &path);

    // Generic field access by field name.
    bool hasField(const QString &field) const;
    QJsonValue fieldValue(const QString &field) const;
    QString fieldText(const QString &field) const { return BXValue(fieldValue(field)).stringValue(); }
    BXValue fieldNumber(const QString &field) const { return BXValue(fieldValue(field)); }
    bool fieldFlag(const QString &field) const;
    QJsonObject fieldDict(const QString &field) const { return fieldValue(field).toObject(); }
    BXModelPtr fieldRecord(const QString &field) const;
    BXModelList fieldList(const QString &field) const;
    // The first `limit` records of a list field and (in `total`) how many it holds, without making
    // records of the rest: for screens that show a bounded part of a list an answer may make huge.
    // Once the list was read whole these are its own records; before, fresh ones that are not
    // kept (edits to them are lost).
    BXModelList fieldListHead(const QString &field, qsizetype limit, qsizetype *total = nullptr) const;
    void setFieldValue(const QString &field, const QJsonValue &v);
    void setFieldFlag(const QString &field, bool on);
    void setFieldRecord(const QString &field, BXModelPtr r);
    void setFieldList(const QString &field, const BXModelList &l);
    void clearField(const QString &field);

    template<class T> std::shared_ptr<T> recordAs(const QString &field) const
    {
        BXModelPtr r = fieldRecord(field);
        return r && r->meta().inherits(T::staticMeta()) ? std::static_pointer_cast<T>(r) : nullptr;
    }
    template<class T> QList<std::shared_ptr<T>> listAs(const QString &field) const
    {
        QList<std::shared_ptr<T>> out;
        for (const BXModelPtr &r : fieldList(field))
            if (r && r->meta().inherits(T::staticMeta()))
                out.append(std::static_pointer_cast<T>(r));
        return out;
    }
    template<class T> QList<std::shared_ptr<T>> listHeadAs(const QString &field, qsizetype limit,
                                                           qsizetype *total = nullptr) const
    {
        QList<std::shared_ptr<T>> out;
        for (const BXModelPtr &r : fieldListHead(field, limit, total))
            if (r && r->meta().inherits(T::staticMeta()))
                out.append(std::static_pointer_cast<T>(r));
        return out;
    }
    // A template, so that a record class may name a nested class that is declared later.
    template<class T> void setRecordAs(const QString &field, std::shared_ptr<T> v)
    {
        setFieldRecord(field, BXModelPtr(std::move(v)));
    }
    template<class T> static QList<BXModelPtr> upcast(const QList<std::shared_ptr<T>> &l)
    {
        return QList<BXModelPtr>(l.begin(), l.end());
    }

private:
    using Slot = std::variant<std::monostate, QJsonValue, BXModelPtr, BXModelList, bool>;
    Slot *slot(const QString &field);
    const Slot *slot(const QString &field) const;
    void ensureSlots() const;
    // A filled record reads each field from its source object on first use, so a
    // page of records costs little more than its JSON until rows are shown.
    void materialize(size_t index) const;
    void materializeAll() const;
    static void assign(Slot &slot, const BXFieldSpec &field, QJsonValue v);
    mutable std::vector<Slot> m_slots;
    mutable QJsonObject m_source;
    mutable std::vector<bool> m_pending;
    mutable size_t m_pendingCount = 0;
};

// Declares the record plumbing inside a record class.
#define BX_MODEL(Class)                                                                              \
public:                                                                                              \
    static const BXMeta &staticMeta();                                                               \
    const BXMeta &meta() const override { return staticMeta(); }                                     \
    static std::shared_ptr<Class> fromJson(const QJsonValue &v)                                      \
    {                                                                                                \
        return std::static_pointer_cast<Class>(BXModel::fill(staticMeta(), v));                      \
    }                                                                                                \
    static QList<std::shared_ptr<Class>> listFromJson(const QJsonValue &v)                           \
    {                                                                                                \
        QList<std::shared_ptr<Class>> out;                                                           \
        const QJsonArray a = v.toArray();                                                            \
        for (const QJsonValue &e : a)                                                                \
            if (auto r = fromJson(e))                                                                \
                out.append(r);                                                                       \
        return out;                                                                                  \
    }

// Typed accessors; the getter keeps the field's name, the setter its Objective-C style name.
#define BX_TEXT(name, setter)                                                                        \
    QString name() const { return fieldText(QStringLiteral(#name)); }                                     \
    void setter(const QJsonValue &v) { setFieldValue(QStringLiteral(#name), v); }
#define BX_NUMBER(name, setter)                                                                      \
    BXValue name() const { return fieldNumber(QStringLiteral(#name)); }                                   \
    void setter(const QJsonValue &v) { setFieldValue(QStringLiteral(#name), v); }
#define BX_ANY(name, setter)                                                                         \
    QJsonValue name() const { return fieldValue(QStringLiteral(#name)); }                                 \
    void setter(const QJsonValue &v) { setFieldValue(QStringLiteral(#name), v); }
#define BX_FLAG(name, setter)                                                                        \
    bool name() const { return fieldFlag(QStringLiteral(#name)); }                                        \
    void setter(bool v) { setFieldFlag(QStringLiteral(#name), v); }
#define BX_DICT(name, setter)                                                                        \
    QJsonObject name() const { return fieldDict(QStringLiteral(#name)); }                                 \
    void setter(const QJsonObject &v) { setFieldValue(QStringLiteral(#name), v); }
#define BX_RECORD(Type, name, setter)                                                                \
    std::shared_ptr<Type> name() const { return recordAs<Type>(QStringLiteral(#name)); }             \
    void setter(std::shared_ptr<Type> v) { setRecordAs(QStringLiteral(#name), std::move(v)); }
#define BX_LIST(Type, name, setter)                                                                  \
    QList<std::shared_ptr<Type>> name() const { return listAs<Type>(QStringLiteral(#name)); }        \
    void setter(const QList<std::shared_ptr<Type>> &v) { setFieldList(QStringLiteral(#name), upcast(v)); }

// Field-table entries for BX_DEFINE_MODEL.
#define BXF_TEXT(n) BXFieldSpec{QStringLiteral(#n), BXKind::Text, nullptr}
#define BXF_NUMBER(n) BXFieldSpec{QStringLiteral(#n), BXKind::Number, nullptr}
#define BXF_ANY(n) BXFieldSpec{QStringLiteral(#n), BXKind::Any, nullptr}
#define BXF_FLAG(n) BXFieldSpec{QStringLiteral(#n), BXKind::Flag, nullptr}
#define BXF_DICT(n) BXFieldSpec{QStringLiteral(#n), BXKind::Dict, nullptr}
#define BXF_RECORD(n, T) BXFieldSpec{QStringLiteral(#n), BXKind::Record, &T::staticMeta}
#define BXF_LIST(n, T) BXFieldSpec{QStringLiteral(#n), BXKind::List, &T::staticMeta}

// Defines the field table of a record class (in its .cpp).
#define BX_DEFINE_MODEL(Class, Base, ...)                                                            \
    const BXMeta &Class::staticMeta()                                                                \
    {                                                                                                \
        static const BXMeta m(QStringLiteral(#Class), &Base::staticMeta(),                           \
                              [] { return BXModelPtr(std::make_shared<Class>()); }, {__VA_ARGS__});  \
        return m;                                                                                    \
    }
