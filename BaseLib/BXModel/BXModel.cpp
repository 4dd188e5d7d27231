/*
 * Implements the generic record. BXMeta flattens a class and its bases into one field table, with
 * base fields first and a JSON key for each field. `fill` keeps the answer's object as the source
 * and marks every field pending. Then `slot()` converts a field through `assign` on its first read
 * or write, and this turns nested objects and arrays into records. `toDictionary` converts every
 * field and writes it back under its JSON key. The CBOR coding stores fields under their field
 * names and decodes them through the setters. The slots, source, pending flags and pending count
 * are mutable, so const reads can convert fields.
 */
#include "BaseLib/BXModel/BXModel.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <algorithm>

namespace {
// Field names whose JSON key differs; these win over a subclass's own pairs.
const QHash<QString, QString> &baseKeyMap()
{
    // This is a function-local static, built once on the first call and shared by every BXMeta
    // constructor.
    static const QHash<QString, QString> m{
        {QStringLiteral("base_id"), QStringLiteral("id")},
        {QStringLiteral("base_description"), QStringLiteral("description")},
        {QStringLiteral("base_new_message_count"), QStringLiteral("new_message_count")},
        {QStringLiteral("base_template"), QStringLiteral("template")},
    };
    return m;
}
}

BXMeta::BXMeta(const QString &name, const BXMeta *baseMeta, std::function<BXModelPtr()> make,
               std::initializer_list<BXFieldSpec> own, const QHash<QString, QString> &replacedKeys)
    : className(name)
    , base(baseMeta)
    , create(std::move(make))
{
    // Copying the base tables first keeps each base field at the same index it has in the base
    // class.
    if (base) {
        fields = base->fields;
        jsonKeys = base->jsonKeys;
    }
    for (const BXFieldSpec &f : own) {
        fields.push_back(f);
        // Keys are resolved in order: the class's `replacedKeys`, then `baseKeyMap`, which
        // overrides it. For example, field "base_id" gets key "id" even if `replacedKeys` maps it
        // elsewhere. A field named in neither uses its own name.
        QString key = replacedKeys.value(f.name, f.name);
        key = baseKeyMap().value(f.name, key);
        jsonKeys.push_back(key);
    }
    // QHash::insert replaces an existing entry, so a field name declared twice maps to its last
    // index.
    for (int i = 0; i < int(fields.size()); ++i)
        indexByName.insert(fields[size_t(i)].name, i);
    // These bytes run parallel to `jsonKeys`, so `materialize` can look up a key without
    // converting the QString on every read.
    latin1Keys.reserve(jsonKeys.size());
    for (const QString &k : jsonKeys)
        latin1Keys.push_back(k.toLatin1());
}

bool BXMeta::inherits(const BXMeta &other) const
{
    // The walk starts at this meta itself, so every meta inherits itself.
    for (const BXMeta *m = this; m; m = m->base)
        if (m == &other)
            return true;
    return false;
}

const BXMeta &BXModel::staticMeta()
{
    static const BXMeta m(QStringLiteral("BXModel"), nullptr, [] { return std::make_shared<BXModel>(); }, {});
    return m;
}

// The slots are sized lazily. A default-constructed record or a created-but-unfilled record gets
// its slots on its first access.
void BXModel::ensureSlots() const
{
    const size_t n = meta().fields.size();
    if (m_slots.size() != n)
        m_slots.resize(n);
}

BXModel::Slot *BXModel::slot(const QString &field)
{
    // Writes also go through the const lookup. A setter therefore converts a pending source value
    // first and then overwrites it, and the stale source value can never be applied later.
    return const_cast<Slot *>(static_cast<const BXModel *>(this)->slot(field));
}

const BXModel::Slot *BXModel::slot(const QString &field) const
{
    const int i = meta().indexOf(field);
    if (i < 0)
        return nullptr;
    ensureSlots();
    // `m_pending` is empty for records not made by `fill`, so the count test must come before
    // indexing it.
    if (m_pendingCount && m_pending[size_t(i)])
        materialize(size_t(i));
    return &m_slots[size_t(i)];
}

static bool jsonFlag(const QJsonValue &v)
{
    // Flags are read through BXValue's lenient boolean conversion, not QJsonValue::toBool.
    return BXValue(v).boolValue();
}

BXModelPtr BXModel::fill(const BXMeta &m, const QJsonValue &value)
{
    // Arrays, strings, numbers and null never become records, so callers must handle nullptr.
    if (!value.isObject())
        return nullptr;
    BXModelPtr rec = m.create();
    rec->ensureSlots();
    const size_t n = m.fields.size();
    // A class with no fields keeps no source, and its count stays zero.
    if (n) {
        rec->m_source = value.toObject();
        // Every field starts pending. Nothing is converted until a field is touched.
        rec->m_pending.assign(n, true);
        rec->m_pendingCount = n;
    }
    return rec;
}

void BXModel::assign(Slot &s, const BXFieldSpec &f, QJsonValue v)
{
    // Null and undefined clear the slot for every kind, so a Flag given null reads false.
    if (v.isNull() || v.isUndefined()) {
        s = std::monostate{};
        return;
    }
    switch (f.kind) {
    case BXKind::Record:
        // A Record field whose value is not an object is left empty instead of failing.
        if (v.isObject())
            s = fill(f.cls(), v);
        else
            s = std::monostate{};
        break;
    case BXKind::List:
        if (v.isArray()) {
            const QJsonArray a = v.toArray();
            BXModelList list;
            list.reserve(a.size());
            const BXMeta &em = f.cls();
            // Elements that are not objects are dropped. For example, [ {a}, 7, {b} ] gives a list
            // of two records.
            for (const QJsonValue &e : a)
                if (e.isObject())
                    list.append(fill(em, e));
            s = std::move(list);
        } else {
            s = std::monostate{};
        }
        break;
    case BXKind::Flag:
        s = jsonFlag(v);
        break;
    // Text, Number, Any and Dict keep the JSON value exactly as sent. Typed reads convert it
    // later.
    default:
        s = std::move(v);
        break;
    }
}

void BXModel::materialize(size_t i) const
{
    // The field is marked done before the lookup. A key absent from the source leaves the slot
    // empty and still counts as read.
    m_pending[i] = false;
    --m_pendingCount;
    const auto it = m_source.constFind(QLatin1StringView(meta().latin1Keys[i]));
    if (it != m_source.constEnd())
        assign(m_slots[i], meta().fields[i], it.value());
    // Once the last pending field is read, the source object is released, because nothing will
    // read it again.
    if (m_pendingCount == 0)
        m_source = QJsonObject();
}

void BXModel::materializeAll() const
{
    ensureSlots();
    // The loop stops early once the pending count reaches zero.
    for (size_t i = 0; m_pendingCount && i < m_pending.size(); ++i)
        if (m_pending[i])
            materialize(i);
}

bool BXModel::hasField(const QString &field) const
{
    const Slot *s = slot(field);
    if (!s)
        return false;
    // A Record slot holding a null pointer counts as absent, and an empty list counts as present.
    if (const BXModelPtr *r = std::get_if<BXModelPtr>(s))
        return bool(*r);
    return !std::holds_alternative<std::monostate>(*s);
}

QJsonValue BXModel::fieldValue(const QString &field) const
{
    const Slot *s = slot(field);
    if (!s)
        return QJsonValue(QJsonValue::Undefined);
    if (const QJsonValue *v = std::get_if<QJsonValue>(s))
        return *v;
    if (const bool *b = std::get_if<bool>(s))
        return *b;
    if (const BXModelPtr *r = std::get_if<BXModelPtr>(s))
        return *r ? QJsonValue((*r)->toDictionary()) : QJsonValue(QJsonValue::Undefined);
    if (const BXModelList *l = std::get_if<BXModelList>(s)) {
        QJsonArray a;
        for (const BXModelPtr &r : *l)
            if (r)
                a.append(r->toDictionary());
        return a;
    }
    return QJsonValue(QJsonValue::Undefined);
}

bool BXModel::fieldFlag(const QString &field) const
{
    const Slot *s = slot(field);
    if (!s)
        return false;
    if (const bool *b = std::get_if<bool>(s))
        return *b;
    // A field holding raw JSON is read leniently as a flag, so a Text field with a truthy value
    // also answers true.
    if (const QJsonValue *v = std::get_if<QJsonValue>(s))
        return jsonFlag(*v);
    return false;
}

BXModelPtr BXModel::fieldRecord(const QString &field) const
{
    const Slot *s = slot(field);
    if (!s)
        return nullptr;
    if (const BXModelPtr *r = std::get_if<BXModelPtr>(s))
        return *r;
    return nullptr;
}

BXModelList BXModel::fieldList(const QString &field) const
{
    const Slot *s = slot(field);
    if (!s)
        return {};
    if (const BXModelList *l = std::get_if<BXModelList>(s))
        return *l;
    return {};
}

BXModelList BXModel::fieldListHead(const QString &field, qsizetype limit, qsizetype *total) const
{
    const int i = meta().indexOf(field);
    // `total` is reset first, so an unknown field or a field that is not a List reports zero.
    if (total)
        *total = 0;
    if (i < 0 || meta().fields[size_t(i)].kind != BXKind::List)
        return {};
    ensureSlots();
    // Once the list has been read, its own records are returned. `std::max` makes a negative limit
    // return an empty list.
    if (!m_pendingCount || !m_pending[size_t(i)]) {
        const BXModelList whole = fieldList(field);
        if (total)
            *total = whole.size();
        return whole.mid(0, std::max<qsizetype>(limit, 0));
    }
    // Still in the source: only the head becomes records, and the field stays unread.
    BXModelList head;
    // A missing key gives an empty array, so `total` becomes 0 and the field stays pending.
    const QJsonArray a = m_source.value(QLatin1StringView(meta().latin1Keys[size_t(i)])).toArray();
    const BXMeta &em = meta().fields[size_t(i)].cls();
    qsizetype count = 0;
    for (const QJsonValue &e : a) {
        if (!e.isObject())
            continue;
        // Every object element is counted, but only the first `limit` of them are filled. For
        // example, [ {a}, 7, {b}, {c} ] with limit 2 gives two records and a total of 3.
        if (count++ < limit)
            head.append(fill(em, e));
    }
    if (total)
        *total = count;
    return head;
}

void BXModel::setFieldValue(const QString &field, const QJsonValue &v)
{
    Slot *s = slot(field);
    if (!s)
        return;
    // `slot()` already succeeded, so `indexOf` is non-negative here. Going through `assign` means
    // an object set on a Record field becomes a record.
    assign(*s, meta().fields[size_t(meta().indexOf(field))], v);
}

void BXModel::setFieldFlag(const QString &field, bool on)
{
    if (Slot *s = slot(field))
        *s = on;
}

void BXModel::setFieldRecord(const QString &field, BXModelPtr r)
{
    if (Slot *s = slot(field)) {
        // A null record is stored as empty, so `hasField` then answers false.
        if (r)
            *s = std::move(r);
        else
            *s = std::monostate{};
    }
}

void BXModel::setFieldList(const QString &field, const BXModelList &l)
{
    // The list is stored as given. Null entries stay in it and are skipped by `toDictionary` and
    // the encoder.
    if (Slot *s = slot(field))
        *s = l;
}

void BXModel::clearField(const QString &field)
{
    if (Slot *s = slot(field))
        *s = std::monostate{};
}

QJsonObject BXModel::toDictionary() const
{
    // The slots are read directly below, bypassing `slot()`, so every pending field must be
    // converted first.
    materializeAll();
    QJsonObject out;
    const BXMeta &m = meta();
    for (size_t i = 0; i < m.fields.size(); ++i) {
        const Slot &s = m_slots[i];
        const QString &key = m.jsonKeys[i];
        // Flags are always written. A flag that is unset or holds a non-bool value is written as
        // false.
        if (m.fields[i].kind == BXKind::Flag) {
            const bool *b = std::get_if<bool>(&s);
            out.insert(key, b ? *b : false);
            continue;
        }
        if (const QJsonValue *v = std::get_if<QJsonValue>(&s)) {
            out.insert(key, *v);
        } else if (const BXModelPtr *r = std::get_if<BXModelPtr>(&s)) {
            // Null records and empty slots are left out, while an empty list is written as [].
            if (*r)
                out.insert(key, (*r)->toDictionary());
        } else if (const BXModelList *l = std::get_if<BXModelList>(&s)) {
            QJsonArray a;
            for (const BXModelPtr &e : *l)
                if (e)
                    a.append(e->toDictionary());
            out.insert(key, a);
        }
    }
    return out;
}

QString BXModel::keyValuesjson() const
{
    return QString::fromUtf8(QJsonDocument(toDictionary()).toJson(QJsonDocument::Compact));
}

namespace {
// This forward declaration lets nested records and lists recurse through `encodeSlotValue`.
QCborMap encodeFields(const BXModel &r);

QCborValue encodeSlotValue(const BXModel &r, const BXFieldSpec &f)
{
    switch (f.kind) {
    case BXKind::Record: {
        const BXModelPtr c = r.fieldRecord(f.name);
        return c ? QCborValue(encodeFields(*c)) : QCborValue();
    }
    case BXKind::List: {
        QCborArray a;
        for (const BXModelPtr &c : r.fieldList(f.name))
            if (c)
                a.append(encodeFields(*c));
        return a;
    }
    case BXKind::Flag:
        return r.fieldFlag(f.name);
    default:
        // Text, Number, Any and Dict go through Qt's JSON-to-CBOR conversion of the stored value.
        return QCborValue::fromJsonValue(r.fieldValue(f.name));
    }
}

QCborMap encodeFields(const BXModel &r)
{
    QCborMap map;
    // Only present fields are written, keyed by field name rather than JSON key, so this form
    // differs from `toDictionary`.
    for (const BXFieldSpec &f : r.meta().fields)
        if (r.hasField(f.name))
            map.insert(f.name, encodeSlotValue(r, f));
    return map;
}

void decodeFields(BXModel &r, const QCborMap &map)
{
    for (const BXFieldSpec &f : r.meta().fields) {
        // Fields missing from the map keep their default empty state.
        if (!map.contains(f.name))
            continue;
        const QCborValue v = map.value(f.name);
        switch (f.kind) {
        case BXKind::Record:
            if (v.isMap()) {
                // Nested records are built with `create`, not `fill`, so they have no pending
                // state, and each field is set directly.
                BXModelPtr c = f.cls().create();
                decodeFields(*c, v.toMap());
                r.setFieldRecord(f.name, c);
            }
            break;
        case BXKind::List: {
            BXModelList l;
            // A List field present in the map is always set. A value that is not an array yields
            // an empty list.
            for (const QCborValue &e : v.toArray())
                if (e.isMap()) {
                    BXModelPtr c = f.cls().create();
                    decodeFields(*c, e.toMap());
                    l.append(c);
                }
            r.setFieldList(f.name, l);
            break;
        }
        case BXKind::Flag:
            r.setFieldFlag(f.name, v.toBool());
            break;
        default:
            r.setFieldValue(f.name, v.toJsonValue());
        }
    }
}
}

QByteArray BXModel::dataFromModel() const
{
    QCborMap root;
    // The class name is stored so that `loadFromData` can reject data written for another class.
    root.insert(QStringLiteral("class"), meta().className);
    root.insert(QStringLiteral("fields"), encodeFields(*this));
    return QCborValue(root).toCbor();
}

BXModelPtr BXModel::loadFromData(const BXMeta &m, const QByteArray &data)
{
    QCborParserError err;
    const QCborValue v = QCborValue::fromCbor(data, &err);
    // Malformed CBOR or a top level that is not a map yields nullptr instead of an empty record.
    if (err.error != QCborError::NoError || !v.isMap())
        return nullptr;
    const QCborMap root = v.toMap();
    // Names must match exactly. Data saved from a subclass is rejected when loaded with its base
    // class's meta.
    if (root.value(QStringLiteral("class")).toString() != m.className)
        return nullptr;
    BXModelPtr r = m.create();
    // A missing "fields" entry converts to an empty map and gives a record with every field empty.
    decodeFields(*r, root.value(QStringLiteral("fields")).toMap());
    return r;
}

bool BXModel::saveToFile(const QString &path) const
{
    // QSaveFile writes to a temporary file and replaces `path` only when `commit` succeeds, so a
    // failed save leaves the old file intact.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(dataFromModel());
    return f.commit();
}

BXModelPtr BXModel::loadFromFile(const BXMeta &m, const QString &path)
{
    QFile f(path);
    // A file that cannot be opened yields nullptr, the same result as bad data.
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    return loadFromData(m, f.readAll());
}
