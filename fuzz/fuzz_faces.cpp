// The face splitter over comment text from the service.
#include "Source/Views/Emoticon/AssembleeMsgTool.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const auto chunks = AssembleeMsgTool::getAssembleArrayWithStr(text);
    if (text.isEmpty() != !chunks.has_value())
        __builtin_trap();
    if (!chunks)
        return 0;
    // The chunks are the text, cut and nothing else.
    if (chunks->join(QString()) != text)
        __builtin_trap();
    for (const QString &c : *chunks) {
        if (c.isEmpty())
            __builtin_trap();
        if (AssembleeMsgTool::isFaceStr(c) && AssembleeMsgTool::getFaceImageWithStr(c).isEmpty())
            __builtin_trap();
    }
    return 0;
}
