/*
 * An insertion-ordered key/value list with linear lookups. Each key appears at most once because
 * insert overwrites in place. keys(), items() and equality all follow first-insertion order.
 */
#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>

// A dictionary that keeps the order its keys were first inserted in.
// Request parameters go out in this order.
class OrderedMap
{
public:
    OrderedMap() = default;
    // Repeated keys keep their first position with the last value: {{"a",1},{"b",2},{"a",3}} gives
    // a=3, b=2 in the order a, b.
    OrderedMap(std::initializer_list<QPair<QString, QVariant>> items)
    {
        for (const auto &p : items)
            insert(p.first, p.second);
    }

    void insert(const QString &key, const QVariant &value)
    {
        // A linear scan; an existing key keeps its position, so the order of keys is not changed.
        for (auto &p : m_items)
            if (p.first == key) {
                p.second = value;
                return;
            }
        m_items.append({key, value});
    }
    QVariant value(const QString &key, const QVariant &fallback = QVariant()) const
    {
        for (const auto &p : m_items)
            if (p.first == key)
                return p.second;
        return fallback;
    }
    bool contains(const QString &key) const
    {
        for (const auto &p : m_items)
            if (p.first == key)
                return true;
        return false;
    }
    void remove(const QString &key)
    {
        // Later keys shift down one; inserting the key again puts it at the end.
        for (int i = 0; i < m_items.size(); ++i)
            if (m_items[i].first == key) {
                m_items.removeAt(i);
                return;
            }
    }
    QStringList keys() const
    {
        QStringList k;
        for (const auto &p : m_items)
            k << p.first;
        return k;
    }
    int size() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const QList<QPair<QString, QVariant>> &items() const { return m_items; }
    // Equality is order-sensitive: {a,b} and {b,a} differ even when every value matches.
    bool operator==(const OrderedMap &o) const { return m_items == o.m_items; }

private:
    QList<QPair<QString, QVariant>> m_items;
};
