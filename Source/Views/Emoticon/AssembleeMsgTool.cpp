/*
 * Holds the fixed table of bracketed face codes, an index from each code to its position, and a
 * splitter that cuts text into plain runs and bracketed runs. A code's position in the table gives
 * its image name, so reordering the table changes which image each code shows.
 */
#include "Source/Views/Emoticon/AssembleeMsgTool.h"

#include <QHash>

const QStringList &AssembleeMsgTool::getFaceArray()
{
    // Built once, on the first call. The codes are UTF-8 literals, which is why each one is read
    // with fromUtf8.
    static const QStringList faces = [] {
        const char *codes[] = {
            "[微笑]", "[撇嘴]", "[色]", "[发呆]", "[得意]", "[流泪]", "[害羞]", "[闭嘴]", "[睡]", "[大哭]",
            "[尴尬]", "[发怒]", "[调皮]", "[呲牙]", "[惊讶]", "[难过]", "[酷]", "[冷汗]", "[抓狂]", "[吐]",
            "[偷笑]", "[愉快]", "[白眼]", "[傲慢]", "[饥饿]", "[困]", "[惊恐]", "[流汗]", "[憨笑]", "[大兵]",
            "[奋斗]", "[咒骂]", "[疑问]", "[嘘]", "[晕]", "[折磨]", "[衰]", "[骷髅]", "[敲打]", "[再见]",
            "[擦汗]", "[抠鼻]", "[鼓掌]", "[糗大了]", "[坏笑]", "[左哼哼]", "[右哼哼]", "[哈欠]", "[鄙视]", "[委屈]",
            "[快哭了]", "[阴险]", "[亲亲]", "[吓]", "[可怜]", "[菜刀]", "[西瓜]", "[啤酒]", "[篮球]", "[乒乓]",
            "[咖啡]", "[饭]", "[猪头]", "[玫瑰]", "[凋谢]", "[示爱]", "[爱心]", "[心碎]", "[蛋糕]", "[闪电]",
            "[炸弹]", "[刀]", "[足球]", "[瓢虫]", "[便便]", "[月亮]", "[太阳]", "[礼物]", "[拥抱]", "[强]",
            "[弱]", "[握手]", "[胜利]", "[抱拳]", "[勾引]", "[拳头]", "[差劲]", "[爱你]", "[NO]", "[OK]",
            "[爱情]", "[飞吻]", "[跳跳]", "[发抖]", "[怄火]", "[转圈]", "[磕头]", "[回头]", "[跳绳]", "[挥手]",
            "[激动]", "[街舞]", "[献吻]", "[左太极]", "[右太极]",
        };
        QStringList l;
        for (const char *c : codes)
            l << QString::fromUtf8(c);
        return l;
    }();
    return faces;
}

namespace {
// Code -> index, so that looking up each chunk of a long comment costs the same whatever its place.
const QHash<QString, int> &faceIndex()
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const QStringList &faces = AssembleeMsgTool::getFaceArray();
        for (int i = 0; i < faces.size(); ++i)
            h.insert(faces[i], i);
        return h;
    }();
    return index;
}
}

bool AssembleeMsgTool::isFaceStr(const QString &str)
{
    return faceIndex().contains(str);
}

QString AssembleeMsgTool::getFaceImageWithStr(const QString &str)
{
    const int i = faceIndex().value(str, -1);
    // The first code, [微笑], maps to 0 and so to smiley_0.png; the second maps to smiley_1.png.
    return i < 0 ? QString() : QStringLiteral("smiley_%1.png").arg(i);
}

std::optional<QStringList> AssembleeMsgTool::getAssembleArrayWithStr(const QString &str)
{
    // An empty text gives no list. Any other text gives at least one chunk.
    if (str.isEmpty())
        return std::nullopt;
    QStringList chunks;
    getFaceRange(str, chunks);
    return chunks;
}

void AssembleeMsgTool::getFaceRange(const QString &str, QStringList &array)
{
    // One pass with a moving start: server text may be long, and copying the rest after
    // every chunk would make the split quadratic.
    const qsizetype n = str.size();
    qsizetype from = 0;
    while (from < n) {
        const qsizetype open = str.indexOf(QLatin1Char('['), from);
        const qsizetype close = open < 0 ? -1 : str.indexOf(QLatin1Char(']'), open);
        // With no '[' left, or a '[' with no later ']', the rest of the text becomes one plain
        // chunk. For "a[微笑]b[x" the chunks are "a", "[微笑]" and "b[x".
        if (open < 0 || close < 0) {
            array << str.mid(from);
            return;
        }
        // No empty chunk is added between two adjacent codes.
        if (open > from)
            array << str.mid(from, open - from);
        // Any bracketed run becomes a chunk, whether or not it is a known code. "[[微笑]" is one
        // chunk, running from the first '[' to the ']', and isFaceStr later rejects it.
        array << str.mid(open, close - open + 1);
        from = close + 1;
    }
}
