/*
 * Writes a GUID as braced upper-case hexadecimal text and hashes it over its raw bytes, so equal
 * GUIDs must also match in every byte of the structure.
 */
#include "platform/runtime/guid.h"

#include <QHashFunctions>
#include <QString>

namespace interfaces::guid_detail {
void MalformedGuidText()
{ }
} // namespace interfaces::guid_detail

namespace platform {

QString GUIDToString(const TGUID& g)
{
    auto hex = [](uint32_t v, int digits) { return QString::number(v, 16).toUpper().rightJustified(digits, u'0'); };
    QString s;
    // Two braces, four hyphens and 32 digits make 38.
    s.reserve(38);
    s += u'{';
    s += hex(g.D1, 8);
    s += u'-';
    s += hex(g.D2, 4);
    s += u'-';
    s += hex(g.D3, 4);
    s += u'-';
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            s += u'-';
        s += hex(g.D4[i], 2);
    }
    s += u'}';
    return s;
}

} // namespace platform

std::size_t interfaces::qHash(const TGUID& g, std::size_t seed) noexcept
{
    return qHashBits(&g, sizeof g, seed);
}
