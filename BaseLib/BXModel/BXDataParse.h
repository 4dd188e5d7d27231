#pragma once
#include "BaseLib/Service/requestTools/BXApiTypes.h"

// The five ways a typed request turns an answer's `data` into what its
// success callback receives. Data of another shape than expected gives
// success no data, never a failure.
namespace BXDataParse {
// A record of the class filled from `data` itself; nothing unless `data` is an object.
BXParseHook record(const BXMeta &meta);
template<class T> BXParseHook record() { return record(T::staticMeta()); }
// A record filled from the object under `key` of `data`.
BXParseHook recordFromMember(const BXMeta &meta, const QString &key);
template<class T> BXParseHook recordFromMember(const QString &key) { return recordFromMember(T::staticMeta(), key); }
// The first element of the list under "imgs" of `data`, as it came.
BXParseHook firstImage();
// `data` as it came, whatever its kind.
BXParseHook raw();
// No data, even when the answer carries some.
BXParseHook nothing();
}
