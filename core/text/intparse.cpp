/*
 * Turns text into integers, with a leading "#" sending the rest through the hexadecimal reader and
 * anything else to the runtime's own parser.
 */
#include "core/text/intparse.h"

#include "platform/runtime/numbers.h"

namespace core {

bool TryHexToInt64(QStringView text, int64_t& value)
{
    // Unsigned accumulation: overflow wraps as the design lets it.
    uint64_t acc = 0;
    bool ok = true;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        int digit;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else {
            // The digits read so far stay in acc, so "1G2" ends as 18 with false.
            ok = false;
            continue;
        }
        acc = acc * 16 + uint64_t(digit);
    }
    value = int64_t(acc);
    return ok;
}

bool TryStrToIntOrHex(QStringView text, int32_t& value)
{
    if (text.startsWith(u'#')) {
        int64_t v = 0;
        const bool ok = TryHexToInt64(text.mid(1), v);
        // Only the low 32 bits survive, so "#FFFFFFFF" gives -1 and still true.
        value = int32_t(uint32_t(uint64_t(v)));
        return ok;
    }
    return platform::TryStrToInt(text, value);
}

} // namespace core
