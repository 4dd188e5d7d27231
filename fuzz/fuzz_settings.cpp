// The settings files: user defaults and the group store (a QVariantMap) and the keychain items.
#include "Platform/Foundation/SettingsFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::setUp();
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    QVariantMap values;
    if (SettingsFile::decodeVariantMap(bytes, &values)) {
        // What was read is written in a form that reads back.
        QVariantMap again;
        if (!SettingsFile::decodeVariantMap(SettingsFile::encodeVariantMap(values), &again) ||
            again.size() != values.size())
            __builtin_trap();
    }
    QMap<QString, QByteArray> items;
    if (SettingsFile::decodeByteArrayMap(bytes, &items)) {
        QMap<QString, QByteArray> again;
        if (!SettingsFile::decodeByteArrayMap(SettingsFile::encodeByteArrayMap(items), &again) || again != items)
            __builtin_trap();
    }
    return 0;
}
