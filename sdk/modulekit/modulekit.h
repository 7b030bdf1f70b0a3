#pragma once

// Helpers for writing a form module in C++ (the module's side of
// interfaces/formmodule.h). A module built with fz_form_module links this kit and
// nothing of the program:
//
//     #include "sdk/modulekit/modulekit.h"
//
//     FZ_MODULE_EXPORT intptr_t DajParamF(interfaces::TPolaFormulArg fields, uint8_t code,
//                                         intptr_t param) noexcept
//     {
//         switch (code) {
//         case interfaces::dpf::TextMode: return 1;  // wide
//         case interfaces::dpf::FormulSymbol: return reinterpret_cast<intptr_t>(u"PIT-X");
//         case interfaces::dpf::DateFormat: return modulekit::NewHandleW(u"dd.mm.yyyy");
//         }
//         return 0;
//     }
//
// The kit defines the two resource exports over the files and strings that
// fz_form_module embeds. Every export must catch what it throws.

#include "abi/formmodule.h"
#include "abi/versionexport.h"

#include <cstdint>
#include <string>
#include <string_view>

#define FZ_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace modulekit {

// --- Texts ------------------------------------------------------------------------

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// Windows-1250, the 8-bit text of modules in ANSI mode; a character the code page
// lacks becomes "?".
std::string Utf16ToCp1250(std::u16string_view text);
std::u16string Cp1250ToUtf16(std::string_view text);

// A memory handle holding the zero-terminated text, for answers that the program
// frees; 0 when memory runs out.
intptr_t NewHandleW(std::u16string_view text);
intptr_t NewHandleA(std::string_view text);

// --- Embedded resources -----------------------------------------------------------

// One embedded data resource; the table that fz_form_module generates ends with a
// null Name.
struct TResourceEntry
{
    const char16_t* Name;
    const unsigned char* Data;
    int64_t Size;
};
extern const TResourceEntry kResourceTable[];
// The numbered strings as embedded: UTF-8 lines "number=text".
extern const unsigned char* const kStringTableText;
extern const int64_t kStringTableSize;

// The resource of that stored name (ASCII letter case ignored); false when none.
bool FindResourceData(std::u16string_view name, const uint8_t*& data, int64_t& size);
// The string of that number; false when none.
bool FindStringResource(uint32_t id, std::u16string& text);

// The module's own file (the library the kit is linked into).
std::string ModuleFileName();

} // namespace modulekit
