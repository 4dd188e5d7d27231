#pragma once
#include "BaseLib/BXModel/BXModel.h"

#include <QJsonObject>
#include <QString>

// Base of the small local records: keyed coding and a numeric tag.
class SSObjectBase : public BXModel
{
    BX_MODEL(SSObjectBase)
public:
    qint64 tag() const { return m_tag; }
    void setTag(qint64 tag) { m_tag = tag; }

    template<class T> static std::shared_ptr<T> create() { return std::make_shared<T>(); }
    // Reads back a record written with saveToFile; nothing on failure.
    template<class T> static std::shared_ptr<T> loadFromFile(const QString &path)
    {
        BXModelPtr r = BXModel::loadFromFile(T::staticMeta(), path);
        return r && r->meta().inherits(T::staticMeta()) ? std::static_pointer_cast<T>(r) : nullptr;
    }

private:
    qint64 m_tag = 0;
};

// A record filled from a dictionary by its field names ("base_id" from "id")
// and written back as a dictionary or JSON text.
class BaseModle : public SSObjectBase
{
    BX_MODEL(BaseModle)
public:
    BaseModle &init(const QJsonObject &dictionary)
    {
        setAttributes(dictionary);
        return *this;
    }
    void loadData(const QJsonObject &dictionary) { setAttributes(dictionary); }
    // Sets every field whose key the dictionary holds; other fields stay untouched.
    void setAttributes(const QJsonObject &dictionary);

    // Field name -> value of every field that has a value (empty texts included).
    QJsonObject getObjDictionary() const;
    QString getObjJsonStr() const;
};
