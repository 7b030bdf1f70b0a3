#pragma once

// The interface identifier of the binary contracts: the system's 16-byte GUID record.
// Qt-free, so that separately built libraries compile against it alone.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace interfaces {

// A 16-byte interface identifier laid out as the system's GUID record, so that it can
// cross into separately built libraries by reference. Constants are written from
// their text form: static constexpr TGUID IID = TGUID::Parse("{1EF4779A-...}").
struct TGUID
{
    uint32_t D1;
    uint16_t D2;
    uint16_t D3;
    uint8_t D4[8];

    // Reads "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits of either case,
    // braces required). False for any other text; out is then unchanged.
    static constexpr bool TryParse(std::string_view text, TGUID& out) noexcept;

    // Compile-time form of TryParse: malformed text fails the build.
    static consteval TGUID Parse(std::string_view text);

    friend constexpr bool operator==(const TGUID& a, const TGUID& b) noexcept
    {
        if (a.D1 != b.D1 || a.D2 != b.D2 || a.D3 != b.D3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.D4[i] != b.D4[i])
                return false;
        return true;
    }
};

static_assert(sizeof(TGUID) == 16);
static_assert(std::is_standard_layout_v<TGUID> && std::is_trivially_copyable_v<TGUID>);

namespace guid_detail {

constexpr int HexDigit(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads count hex digits at pos; false when any is not a hex digit.
constexpr bool ReadHex(std::string_view text, std::size_t pos, int count, uint32_t& value) noexcept
{
    value = 0;
    for (int i = 0; i < count; ++i) {
        const int d = HexDigit(text[pos + i]);
        if (d < 0)
            return false;
        value = value * 16 + uint32_t(d);
    }
    return true;
}

// Deliberately not constexpr: reaching it during constant evaluation is the
// compile-time error that names the problem.
void MalformedGuidText();

} // namespace guid_detail

constexpr bool TGUID::TryParse(std::string_view text, TGUID& out) noexcept
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text[0] != '{' || text[37] != '}' || text[9] != '-' || text[14] != '-' || text[19] != '-'
        || text[24] != '-')
        return false;
    TGUID g{};
    uint32_t v = 0;
    if (!guid_detail::ReadHex(text, 1, 8, v))
        return false;
    g.D1 = v;
    if (!guid_detail::ReadHex(text, 10, 4, v))
        return false;
    g.D2 = uint16_t(v);
    if (!guid_detail::ReadHex(text, 15, 4, v))
        return false;
    g.D3 = uint16_t(v);
    constexpr std::size_t bytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!guid_detail::ReadHex(text, bytePos[i], 2, v))
            return false;
        g.D4[i] = uint8_t(v);
    }
    out = g;
    return true;
}

consteval TGUID TGUID::Parse(std::string_view text)
{
    TGUID g{};
    if (!TryParse(text, g))
        guid_detail::MalformedGuidText();
    return g;
}

} // namespace interfaces
