/*
 * Writes a bit set as zeros and ones, bit 0 first and ending at the highest set bit: bits 0 and 2
 * give "101".
 */
#include "calc/text/bitstext.h"

namespace calc {

QString BitsToText(const interfaces::TBits& Bits)
{
    // Has to come first: with no bit set, the search below would run past bit 0.
    if (Bits.none())
        return QStringLiteral("00");
    int highest = int(Bits.size()) - 1;
    while (!Bits.test(size_t(highest)))
        --highest;
    QString text(highest + 1, u'0');
    for (int bit = 0; bit <= highest; ++bit)
        if (Bits.test(size_t(bit)))
            text[bit] = u'1';
    return text;
}

} // namespace calc
