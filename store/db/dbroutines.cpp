/*
 * Text helpers that build and return a new value: reversal, checksum, and the compared form of a
 * dictionary phrase.
 */
#include "store/db/dbroutines.h"

#include "core/text/crc32.h"
#include "platform/runtime/text.h"

#include <QBuffer>
#include <QByteArray>

namespace store {

QString ReverseText(const QString& Text)
{
    QString result;
    result.reserve(Text.size());
    for (qsizetype i = Text.size(); i > 0;) {
        --i;
        // Going backwards, a low surrogate that follows its high one is copied as a pair in the
        // original order; swapping the two would break the character.
        if (i > 0 && Text[i].isLowSurrogate() && Text[i - 1].isHighSurrogate()) {
            result += Text[i - 1];
            result += Text[i];
            --i;
        } else {
            result += Text[i];
        }
    }
    return result;
}

uint32_t TextCRC32(const QString& Text)
{
    QByteArray bytes = platform::EncodeCp1250(Text);
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    core::TCRC32 crc;
    crc.SetStream(&stream);
    return crc.CRC();
}

QString CleanDictionaryWord(const QString& Text)
{
    QString s = platform::Trim(Text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QChar(0x02D9), u' ');
    s.replace(QChar(0x0163), u' ');
    // One pass only halves a run, so it repeats: four spaces become two, then one.
    while (s.contains(QStringLiteral("  ")))
        s.replace(QStringLiteral("  "), QStringLiteral(" "));
    return platform::Trim(s);
}

} // namespace store
