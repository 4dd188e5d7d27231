#pragma once
#include "BaseLib/BXModel/BXBaseRecords.h"
#include "Platform/Foundation/OrderedMap.h"

#include <QJsonValue>
#include <QString>
#include <functional>

// Parameter dictionary (name -> text or number) and file dictionary (form field -> local path).
using BXParamDic = OrderedMap;

// What a success callback receives as `data`: a parsed record, the raw JSON, or nothing.
class BXData
{
public:
    BXData() = default;
    BXData(BXModelPtr model) : m_model(std::move(model)) {}
    BXData(const QJsonValue &json) : m_json(json) {}

    bool isEmpty() const { return !m_model && (m_json.isNull() || m_json.isUndefined()); }
    BXModelPtr model() const { return m_model; }
    template<class T> std::shared_ptr<T> as() const
    {
        return m_model && m_model->meta().inherits(T::staticMeta()) ? std::static_pointer_cast<T>(m_model) : nullptr;
    }
    const QJsonValue &json() const { return m_json; }

private:
    BXModelPtr m_model;
    QJsonValue m_json = QJsonValue(QJsonValue::Undefined);
};

using BXSuccessBlock = std::function<void(int apiStatus, const QString &info, const BXData &data)>;
using BXSysFailureBlock = std::function<void(int sysStatus, const QString &info)>;
using BXHttpFailureBlock = std::function<void(const QString &text)>;
using BXResInfoHook = std::function<QString(const BXResPtr &res)>;
using BXParseHook = std::function<BXData(const BXResPtr &res)>;
