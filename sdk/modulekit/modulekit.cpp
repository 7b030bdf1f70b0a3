/*
 * Gives a form module its text conversions, its embedded resources and its access to the program's
 * allocator. Resource lookups go through FindResourceData and FindStringResource, and the two
 * extern "C" exports wrap them for the program, turning exceptions into a plain failure answer.
 * The allocator works the other way round: the program passes a table through FzSetHostFunctions,
 * and the Fz alloc and free functions look their entry up in it at every call. The string map is
 * built once, on first use, while the host table pointer can be replaced at any time.
 */
#include "sdk/modulekit/modulekit.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <type_traits>

namespace modulekit {

namespace {

// Unicode of the bytes 0x80 to 0xFF in Windows-1250; the five undefined bytes stand for
// the control characters of the same value, as Windows maps them.
constexpr char16_t kCp1250High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Changes only a to z; any other character, accented letters included, comes back as it is.
char16_t AsciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

// The numbered strings, read from the embedded text on first use.
const std::map<uint32_t, std::u16string>& Strings()
{
    // A function-local static is built once even when several threads arrive together; if building
    // throws, the next call tries again.
    static const std::map<uint32_t, std::u16string> strings = [] {
        std::map<uint32_t, std::u16string> result;
        const std::string_view text(reinterpret_cast<const char*>(kStringTableText), size_t(kStringTableSize));
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            // Split at the first "=", so the text may hold more of them: "12=a=b" gives number 12
            // and text "a=b". A line with no "=" or with nothing before it is passed over.
            const size_t eq = line.find('=');
            if (eq != std::string_view::npos && eq > 0) {
                uint32_t id = 0;
                bool digits = true;
                for (char c : line.substr(0, eq)) {
                    // One character that is no digit spoils the whole number, and the line is then
                    // dropped whatever id has become. When a number occurs twice, the later line
                    // wins.
                    digits = digits && c >= '0' && c <= '9';
                    id = id * 10 + uint32_t(c - '0');
                }
                if (digits)
                    result[id] = Utf8ToUtf16(line.substr(eq + 1));
            }
            // For a last line without a newline this lands past the end of the text, which ends
            // the loop.
            start = end + 1;
        }
        return result;
    }();
    return strings;
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The replacement character stands unless a branch below fits. A byte that starts no
        // sequence, or a sequence cut off by the end of the text, gives one U+FFFD and moves on by
        // a single byte.
        uint32_t cp = 0xFFFD;
        size_t length = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6 && i + 1 < text.size()) {
            // For example 0xC4 0x85: 0x04 shifted left by 6 is 0x100, and with the low bits 0x05
            // that makes U+0105.
            cp = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            length = 2;
        } else if ((c >> 4) == 0xE && i + 2 < text.size()) {
            cp = (c & 0x0Fu) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6
                | (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            length = 3;
        } else if ((c >> 3) == 0x1E && i + 3 < text.size()) {
            cp = (c & 0x07u) << 18 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12
                | (static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6
                | (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
            length = 4;
        }
        if (cp >= 0x10000) {
            // Above U+FFFF a surrogate pair is needed. U+1F600 less 0x10000 is 0xF600; its upper
            // bits 0x3D give 0xD83D and its low ten bits 0x200 give 0xDE00.
            cp -= 0x10000;
            result += char16_t(0xD800 + (cp >> 10));
            result += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            result += char16_t(cp);
        }
        i += length;
    }
    return result;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // Joins a high and a low surrogate: 0xD83D 0xDE00 becomes 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The extra step of i keeps the low half from being encoded again.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            result += char(cp);
        } else if (cp < 0x800) {
            result += char(0xC0 | (cp >> 6));
            result += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            result += char(0xE0 | (cp >> 12));
            result += char(0x80 | ((cp >> 6) & 0x3F));
            result += char(0x80 | (cp & 0x3F));
        } else {
            result += char(0xF0 | (cp >> 18));
            result += char(0x80 | ((cp >> 12) & 0x3F));
            result += char(0x80 | ((cp >> 6) & 0x3F));
            result += char(0x80 | (cp & 0x3F));
        }
    }
    return result;
}

std::string Utf16ToCp1250(std::u16string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (const char16_t c : text) {
        char byte = '?';
        if (c < 0x80) {
            byte = char(c);
        } else {
            for (int i = 0; i < 128; ++i)
                if (kCp1250High[i] == c) {
                    byte = char(0x80 + i);
                    break;
                }
        }
        result += byte;
    }
    return result;
}

std::u16string Cp1250ToUtf16(std::string_view text)
{
    std::u16string result;
    result.reserve(text.size());
    for (const char c : text) {
        // char may be signed, so the byte is made unsigned first; otherwise the high bytes would
        // be negative and index outside the table.
        const unsigned char byte = static_cast<unsigned char>(c);
        result += byte < 0x80 ? char16_t(byte) : kCp1250High[byte - 0x80];
    }
    return result;
}

intptr_t NewHandleW(std::u16string_view text)
{
    // calloc clears the extra unit, which is the terminating zero. The block belongs to the C
    // library's heap and has to be released with free, not through FzWideStrFree or FzArrayFree.
    void* block = std::calloc(text.size() + 1, sizeof(char16_t));
    if (block)
        std::memcpy(block, text.data(), text.size() * sizeof(char16_t));
    return reinterpret_cast<intptr_t>(block);
}

intptr_t NewHandleA(std::string_view text)
{
    void* block = std::calloc(text.size() + 1, 1);
    if (block)
        std::memcpy(block, text.data(), text.size());
    return reinterpret_cast<intptr_t>(block);
}

// Lengths are compared first, so name needs no terminator and the letter loop stays inside both
// texts. On success data points at the embedded bytes themselves, not at a copy; on failure data
// and size are left as they were. Of two equal names the first in the table is found.
bool FindResourceData(std::u16string_view name, const uint8_t*& data, int64_t& size)
{
    for (const TResourceEntry* entry = kResourceTable; entry->Name; ++entry) {
        const std::u16string_view stored(entry->Name);
        if (stored.size() != name.size())
            continue;
        bool same = true;
        for (size_t i = 0; same && i < name.size(); ++i)
            same = AsciiUpper(stored[i]) == AsciiUpper(name[i]);
        if (same) {
            data = entry->Data;
            size = entry->Size;
            return true;
        }
    }
    return false;
}

bool FindStringResource(uint32_t id, std::u16string& text)
{
    const auto& strings = Strings();
    const auto found = strings.find(id);
    if (found == strings.end())
        return false;
    text = found->second;
    return true;
}

std::string ModuleFileName()
{
    Dl_info info{};
    // Asks the loader which library holds the address of this very function, so the answer is the
    // module's file and not the program's. Empty when the loader cannot tell.
    if (!::dladdr(reinterpret_cast<void*>(&ModuleFileName), &info) || !info.dli_fname)
        return {};
    return info.dli_fname;
}

} // namespace modulekit

FZ_MODULE_EXPORT bool FzModuleResourceData(const char16_t* name, const uint8_t** data, int64_t* size) noexcept
{
    if (!name || !data || !size)
        return false;
    // An exception leaving a noexcept function would end the whole process, so it is caught here
    // and reported as "not found".
    try {
        return modulekit::FindResourceData(name, *data, *size);
    } catch (...) {
        return false;
    }
}

// Returns the length without the terminator, or -1 when there is no such string. The text is
// written only if it fits with its zero: five characters need a capacity of 6. With a null or too
// small buffer nothing is written but the length still comes back, so a caller can ask first and
// allocate afterwards.
FZ_MODULE_EXPORT int32_t FzModuleResourceString(uint32_t id, char16_t* buffer, int32_t capacity) noexcept
{
    try {
        std::u16string text;
        if (!modulekit::FindStringResource(id, text))
            return -1;
        const int32_t length = int32_t(text.size());
        if (buffer && capacity > length) {
            std::memcpy(buffer, text.data(), text.size() * sizeof(char16_t));
            buffer[length] = 0;
        }
        return length;
    } catch (...) {
        return -1;
    }
}

// Ties the exports to the function types in the interfaces, so a changed signature stops the build
// instead of failing at a call through the pointer.
static_assert(std::is_same_v<decltype(&FzModuleResourceData), interfaces::TFzModuleResourceData>);
static_assert(std::is_same_v<decltype(&FzModuleResourceString), interfaces::TFzModuleResourceString>);

// --- The program's allocator ---------------------------------------------------------
//
// Strings and arrays the program hands over are freed, and those handed to it are
// allocated, by the program's allocator, which reaches the module as a table at load
// time. Before that (or under a program that hands none over) nothing is allocated and
// nothing is freed.

namespace {

// Only the pointer is kept, so the table has to stay valid as long as the functions below may be
// called.
const interfaces::TFzHostFunctions* g_host = nullptr;

template <class Entry>
Entry HostEntry(Entry interfaces::TFzHostFunctions::*entry) noexcept
{
    const interfaces::TFzHostFunctions* host = g_host;
    if (!host)
        return nullptr;
    // An entry past the end of an older program's table is missing.
    static const interfaces::TFzHostFunctions probe{};
    // The entry counts as present only if it lies wholly within the size the program reports. With
    // 8-byte pointers, an entry at offset 16 needs a size of at least 24; with less, the null
    // result makes the callers do nothing. The offset is measured on an empty table of the
    // module's own, so the program's memory is not read beyond its size.
    const size_t end =
        size_t(reinterpret_cast<const char*>(&(probe.*entry)) - reinterpret_cast<const char*>(&probe)) + sizeof(Entry);
    return host->size >= end ? host->*entry : nullptr;
}

} // namespace

FZ_MODULE_EXPORT void FzSetHostFunctions(const interfaces::TFzHostFunctions* host) noexcept
{
    // A later call replaces the table, and null brings back the state in which nothing is
    // allocated or freed.
    g_host = host;
}

static_assert(std::is_same_v<decltype(&FzSetHostFunctions), interfaces::TFzSetHostFunctions>);

interfaces::TWideStr FzWideStrAlloc(const char16_t* text, int32_t length) noexcept
{
    const auto alloc = HostEntry(&interfaces::TFzHostFunctions::WideStrAlloc);
    // Null therefore has to be expected by every caller, as it is also the answer when the program
    // offers no such entry.
    return alloc ? alloc(text, length) : nullptr;
}

void FzWideStrFree(interfaces::TWideStr s) noexcept
{
    // The local name free is the table's entry and hides the C library's function of the same
    // name.
    if (const auto free = HostEntry(&interfaces::TFzHostFunctions::WideStrFree))
        free(s);
}

void* FzArrayAlloc(int32_t count, int32_t elementSize) noexcept
{
    const auto alloc = HostEntry(&interfaces::TFzHostFunctions::ArrayAlloc);
    return alloc ? alloc(count, elementSize) : nullptr;
}

void FzArrayFree(void* array) noexcept
{
    if (const auto free = HostEntry(&interfaces::TFzHostFunctions::ArrayFree))
        free(array);
}

void FzWideStrArrayFree(interfaces::TWideStr* array) noexcept
{
    // Uses an entry of its own, not that of FzArrayFree, so the caller has to pick the function
    // that suits the array.
    if (const auto free = HostEntry(&interfaces::TFzHostFunctions::WideStrArrayFree))
        free(array);
}
