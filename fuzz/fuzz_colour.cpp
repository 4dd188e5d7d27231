// Colour strings from the service ("#RRGGBB", "0xRRGGBB" and whatever else arrives).
#include "Source/Category/UIcolortool.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const QColor a = UIcolortool::colorWithHexString(text);
    const QColor b = BXColorUtil::colorWithHexString(text);
    if (!a.isValid() || !b.isValid() || a.alpha() != 255 || b.alpha() != 255)
        __builtin_trap();
    return 0;
}
