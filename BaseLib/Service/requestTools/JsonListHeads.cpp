/*
 * Checks that bytes form one well-formed JSON value and, in the same pass, marks where lists run
 * past a cap, then rebuilds the text with those tails dropped. Scanner walks the text with one
 * cursor, recursing into each object and array up to a fixed depth. Lists are cut only when they
 * are direct member values of the object found under "data" in the outermost object. Cuts are
 * recorded in text order, so result copies the kept spans between them in one sweep. cut gives
 * empty bytes and false for malformed text.
 */
#include "BaseLib/Service/requestTools/JsonListHeads.h"

#include <QList>

#include <cstring>

namespace {
// As deep as Qt's own JSON reader goes.
constexpr int kMaxDepth = 1024;

class Scanner
{
public:
    Scanner(const QByteArray &json, qsizetype cap)
        : m_begin(json.constData()), m_p(json.constData()), m_end(json.constData() + json.size()), m_cap(cap)
    {
    }

    // Walks the whole text; true when it is one well-formed JSON value.
    bool run()
    {
        space();
        // Only a top-level object gets the envelope level; a top-level array or scalar is checked
        // but never cut.
        if (m_p < m_end && *m_p == '{') {
            if (!object(0, Level::Envelope))
                return false;
        } else if (!value(0)) {
            return false;
        }
        space();
        // Anything but whitespace after the value makes the whole text malformed.
        return m_p == m_end;
    }

    // The text with the cut lists, or the original when nothing was cut.
    QByteArray result(const QByteArray &json) const
    {
        if (m_cuts.isEmpty())
            return json;
        QByteArray out;
        qsizetype size = json.size();
        // Each cut removes to−from bytes and adds one ']'. Example: "[1,2,3]" with cap 2 cuts
        // ",3]", so the size becomes 7−(3−1)=5, which is "[1,2]".
        for (const Cut &c : m_cuts)
            size -= c.to - c.from - 1;
        out.reserve(size);
        const char *from = m_begin;
        for (const Cut &c : m_cuts) {
            out.append(from, c.from - from);
            out.append(']');
            from = c.to;
        }
        out.append(from, m_end - from);
        return out;
    }

private:
    enum class Level { Envelope, Data, Other };
    // A list's tail left out: [from, to) is replaced by "]".
    struct Cut {
        const char *from;
        const char *to;
    };

    void space()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }
    bool take(char c)
    {
        space();
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }

    bool value(int depth)
    {
        space();
        if (m_p >= m_end)
            return false;
        switch (*m_p) {
        case '{': return object(depth, Level::Other);
        case '[': return array(depth, false);
        case '"': return string(nullptr);
        case 't': return literal("true");
        case 'f': return literal("false");
        case 'n': return literal("null");
        default: return number();
        }
    }

    bool literal(const char *word)
    {
        const size_t n = std::strlen(word);
        // The whole word must match; "tru" fails here, and "trueX" fails at the caller's next
        // expected token.
        if (size_t(m_end - m_p) < n || std::memcmp(m_p, word, n) != 0)
            return false;
        m_p += n;
        return true;
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }
    bool digits()
    {
        const char *start = m_p;
        while (m_p < m_end && digit(*m_p))
            ++m_p;
        return m_p > start;
    }
    bool number()
    {
        if (m_p < m_end && *m_p == '-')
            ++m_p;
        // A leading zero stands alone: in "01" the '0' is taken, and the caller then fails on the
        // '1'. Any other byte reaching here fails because a digit is required.
        if (m_p < m_end && *m_p == '0')
            ++m_p;
        else if (!digits())
            return false;
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            if (!digits())
                return false;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digits())
                return false;
        }
        return true;
    }

    static bool hex(char c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
    // A string; `isData` (when given) says whether it is exactly "data".
    bool string(bool *isData)
    {
        if (m_p >= m_end || *m_p != '"')
            return false;
        const char *start = ++m_p;
        while (m_p < m_end) {
            const uchar c = uchar(*m_p);
            if (c == '"') {
                if (isData)
                    *isData = m_p - start == 4 && std::memcmp(start, "data", 4) == 0;
                ++m_p;
                return true;
            }
            // As lenient as Qt's reader that reads the kept part: any character escaped, control
            // characters taken; only a \u needs its four hex digits.
            if (c == '\\') {
                if (++m_p >= m_end)
                    return false;
                if (*m_p == 'u') {
                    if (m_end - m_p < 5 || !hex(m_p[1]) || !hex(m_p[2]) || !hex(m_p[3]) || !hex(m_p[4]))
                        return false;
                    // Skips the four hex digits; the ++m_p below then steps past the last one,
                    // just as it steps past any single escaped character.
                    m_p += 4;
                }
            }
            ++m_p;
        }
        return false;
    }

    bool object(int depth, Level level)
    {
        // Too deep a nesting counts as malformed, so recursion never goes past the depth limit.
        if (depth >= kMaxDepth)
            return false;
        ++m_p; // '{'
        if (take('}'))
            return true;
        do {
            space();
            bool isData = false;
            if (!string(&isData) || !take(':'))
                return false;
            space();
            // Only an object under "data" in the envelope becomes the data level. Inside it, each
            // array member value is a head list, while arrays nested deeper are ordinary values.
            if (level == Level::Envelope && isData && m_p < m_end && *m_p == '{') {
                if (!object(depth + 1, Level::Data))
                    return false;
            } else if (level == Level::Data && m_p < m_end && *m_p == '[') {
                if (!array(depth + 1, true))
                    return false;
            } else if (!value(depth + 1)) {
                return false;
            }
        } while (take(','));
        return take('}');
    }

    // A list; a kept one (`head`) past `m_cap` entries is cut after its last kept entry.
    bool array(int depth, bool head)
    {
        if (depth >= kMaxDepth)
            return false;
        ++m_p; // '['
        if (take(']'))
            return true;
        qsizetype n = 0;
        const char *cutFrom = nullptr;
        do {
            if (!value(depth + 1))
                return false;
            if (head && ++n == m_cap)
                cutFrom = m_p;
        } while (take(','));
        if (!take(']'))
            return false;
        if (cutFrom && n > m_cap)
            m_cuts.append(Cut{cutFrom, m_p});
        return true;
    }

    const char *m_begin;
    const char *m_p;
    const char *m_end;
    qsizetype m_cap;
    QList<Cut> m_cuts;
};
}

namespace JsonListHeads {
QByteArray cut(const QByteArray &json, qsizetype cap, bool *ok)
{
    // A cap of zero or less is treated as 1.
    Scanner s(json, cap > 0 ? cap : 1);
    *ok = s.run();
    // Malformed text gives empty bytes together with ok set to false.
    return *ok ? s.result(json) : QByteArray();
}
}
