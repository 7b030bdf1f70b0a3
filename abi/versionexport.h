#pragma once

// The version export of our shared libraries.
//
// Linux files carry no version resource, so every shared library of the program
// (form modules, plug-ins) exports one C function that answers its version fields
// by name:
//
//     extern "C" int32_t FzGetVersionValue(const char16_t* name, char16_t* buffer,
//                                          int32_t capacity) noexcept;
//
// - name: a zero-terminated UTF-16 field name, compared without regard to ASCII case.
//   The string-table names of a Windows version resource are answered as they are
//   ("FileVersion", "ProductName", "CompanyName", ...). Three names starting with "\"
//   stand for the resource's binary parts, written as text:
//     "\FileVersion", "\ProductVersion": the fixed version numbers "1.2.3.4";
//     "\Translation": language and code page as 8 hexadecimal digits ("041504E2").
// - result: the value's length in UTF-16 code units without the terminator, or -1
//   when the library has no such field (or name is null).
// - buffer, capacity: when buffer is not null and capacity exceeds the length, the
//   value and a terminating zero are copied into it; otherwise nothing is written,
//   so a caller with too small a buffer asks again with length + 1.
// Nothing is allocated across the boundary and nothing throws out of the function.
//
// The same fields are written into the file as an ELF note, so that the program reads
// a library's version from the file without loading it (loading runs its code): a
// note of the section ".note.fz.version" named "FzVersion", type 1, whose content is
// the UTF-16LE texts name, 0, value, 0 of every field in table order (padded to 4
// bytes with zeros).
//
// A library declares its fields in a constexpr table and lets the macro define the
// export and the note:
//
//     static constexpr interfaces::TVersionField kVersion[] = {
//         {u"\\FileVersion", u"1.2.0.7"},
//         {u"FileVersion", u"1.2.0.7"},
//         {u"ProductName", u"Formularze"},
//     };
//     FZ_VERSION_EXPORT(kVersion)

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace interfaces {

inline constexpr const char* kVersionExportName = "FzGetVersionValue";
inline constexpr const char* kVersionNoteName = "FzVersion";
inline constexpr uint32_t kVersionNoteType = 1;

using TFzGetVersionValue = int32_t (*)(const char16_t* name, char16_t* buffer, int32_t capacity);

// One field of a library's version data; both texts zero-terminated.
struct TVersionField
{
    const char16_t* name;
    const char16_t* value;
};

namespace versionexport_detail {

inline char16_t AsciiUpper(char16_t c) noexcept
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

inline bool SameName(const char16_t* a, const char16_t* b) noexcept
{
    for (; *a && *b; ++a, ++b)
        if (AsciiUpper(*a) != AsciiUpper(*b))
            return false;
    return *a == *b;
}

constexpr size_t TextLength(const char16_t* s) noexcept
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

// The code units of a note's content for a table, without padding.
template <size_t N>
constexpr size_t NoteUnits(const TVersionField (&fields)[N]) noexcept
{
    size_t units = 0;
    for (const TVersionField& field : fields)
        units += TextLength(field.name) + 1 + TextLength(field.value) + 1;
    return units;
}

// One ELF note as the file holds it (little-endian x86-64).
template <size_t Units>
struct TVersionNote
{
    uint32_t namesz;
    uint32_t descsz;
    uint32_t type;
    char name[12];
    char16_t desc[(Units + 1) / 2 * 2];
};

template <size_t Units, size_t N>
constexpr TVersionNote<Units> MakeVersionNote(const TVersionField (&fields)[N]) noexcept
{
    TVersionNote<Units> note{10, uint32_t(Units * 2), kVersionNoteType, "FzVersion", {}};
    size_t at = 0;
    for (const TVersionField& field : fields) {
        for (const char16_t* text : {field.name, field.value}) {
            for (size_t i = 0; text[i]; ++i)
                note.desc[at++] = text[i];
            note.desc[at++] = 0;
        }
    }
    return note;
}

} // namespace versionexport_detail

// The body of FzGetVersionValue over a table of fields (first match wins).
template <int32_t N>
int32_t AnswerVersionValue(const TVersionField (&fields)[N], const char16_t* name, char16_t* buffer,
                           int32_t capacity) noexcept
{
    if (!name)
        return -1;
    for (const TVersionField& field : fields) {
        if (!field.name || !field.value || !versionexport_detail::SameName(field.name, name))
            continue;
        int32_t length = 0;
        while (field.value[length])
            ++length;
        if (buffer && capacity > length) {
            for (int32_t i = 0; i < length; ++i)
                buffer[i] = field.value[i];
            buffer[length] = 0;
        }
        return length;
    }
    return -1;
}

} // namespace interfaces

#define FZ_VERSION_EXPORT(fieldTable)                                                                                  \
    __attribute__((section(".note.fz.version"), used, aligned(4))) static constexpr auto fz_version_note_ =            \
        ::interfaces::versionexport_detail::MakeVersionNote<::interfaces::versionexport_detail::NoteUnits(             \
            fieldTable)>(fieldTable);                                                                                  \
    extern "C" __attribute__((visibility("default"))) int32_t FzGetVersionValue(                                       \
        const char16_t* name, char16_t* buffer, int32_t capacity) noexcept                                             \
    {                                                                                                                  \
        return ::interfaces::AnswerVersionValue(fieldTable, name, buffer, capacity);                                   \
    }
