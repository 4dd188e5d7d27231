// The answer envelope as the request road reads it, through every kind of parse hook and a
// record hook for every record class.
#include "BaseLib/BXModel/BXDataParse.h"
#include "BaseLib/Service/requestTools/BXApiHelper.h"
#include "fuzz/FuzzRecords.h"
#include "fuzz/FuzzSupport.h"

#include <QJsonDocument>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::setUp();
    // Built once per process: three generic hooks, then for each record class a whole-result hook
    // and one for each of three members.
    static const std::vector<BXParseHook> hooks = [] {
        std::vector<BXParseHook> h{BXDataParse::firstImage(), BXDataParse::raw(), BXDataParse::nothing()};
        for (const BXMeta *m : FuzzRecords::allMetas()) {
            h.push_back(BXDataParse::record(*m));
            for (const char *key : {"user", "account", "img_info"})
                h.push_back(BXDataParse::recordFromMember(*m, QString::fromLatin1(key)));
        }
        return h;
    }();
    const QJsonDocument doc = QJsonDocument::fromJson(FuzzSupport::bytes(data, size));
    // Anything but a JSON object or array, invalid JSON included, becomes a null value and still
    // goes through the envelope reader.
    const QJsonValue value = doc.isObject() ? QJsonValue(doc.object())
                             : doc.isArray() ? QJsonValue(doc.array())
                                             : QJsonValue();
    const BXResPtr res = BXApiHelper::defaultBXApiHelper()->resFromApiResponseDic(
        value, [](int, const QString &) {}, [](const QString &) {});
    if (!res)
        return 0;
    (void)res->api_status().statusValue();
    (void)res->sys_status().statusValue();
    (void)res->info();
    // The hooks run only on validated results, while the status and info readers above run on
    // every result.
    if (!res->is_validation())
        return 0;
    // Every hook reads the same result, and a model it yields is read from depth zero so the
    // archive round trip runs too.
    for (const BXParseHook &hook : hooks) {
        const BXData d = hook(res);
        if (const BXModelPtr m = d.model())
            FuzzRecords::readEverything(*m, 0);
    }
    return 0;
}
