/*
 * Free functions with no shared state: text reversal, a checksum over encoded bytes, and the form
 * in which dictionary phrases are compared.
 */
#include "store/data/dbroutines.h"

#include "core/text/crc32.h"
#include "platform/runtime/text.h"

#include <QBuffer>
#include <algorithm>

namespace store {

QString ReverseText(const QString& Text)
{
    QString result = Text;
    std::reverse(result.begin(), result.end());
    return result;
}

uint32_t TextCRC32(const QString& Text)
{
    QByteArray bytes = platform::EncodeCp1250(Text);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    core::TCRC32 crc;
    crc.SetStream(&buffer);
    return crc.CRC();
}

QString CleanDictionaryWord(const QString& Text)
{
    QString s = platform::Trim(Text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QChar(0x02D9), QChar(u' '));
    s.replace(QChar(0x0163), QChar(u' '));
    // One pass is not enough: four blanks become two, so it repeats until no pair is left.
    while (s.contains(QStringLiteral("  ")))
        s.replace(QStringLiteral("  "), QStringLiteral(" "));
    return platform::Trim(s);
}

} // namespace store
