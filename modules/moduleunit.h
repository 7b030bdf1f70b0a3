#pragma once

#include "core/base/types.h"
#include "core/files/resourceloader.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/format.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace modules {

// Small routines shared by the module adapter, the drawing call-backs, the element
// writers and the page conversion: code pages of font charsets, the packed dates of
// modules, XML escaping, texts that modules hand over, field keys, and finding a
// loaded module with its resources by form symbol.

// The Windows code page of a font charset: 0 → 1252, 1 and 238 → 1250, 2 (symbol) → 0,
// the Asian, Greek, Turkish, Hebrew, Arabic, Baltic, Russian and Thai charsets to
// their code pages, any other value up to 255 (negative ones too) → 1250, 256 to 999
// → 1252, 1000 and above: the value itself.
int32_t CharsetToCodePage(int32_t Charset);

// A module's packed date (year << 16 | month << 8 | day). Valid is false, and the
// result 0, for a month outside 1..12, a day outside 1..31 or a day the month lacks.
platform::TDateTime PackedDateToDate(uint32_t Packed, bool& Valid);

// "&", the double quote, "<" and ">" as the character references &#38; &#34; &#60; &#62;.
QString TextToXML(const QString& Text);

// A Windows-1250 text as UTF-16 with "&", "<", ">" and the double quote escaped as
// &amp; &lt; &gt; &quot;; a text without them comes back unchanged.
QString QuoteToXML(const QByteArray& Text);

// Copies of zero-terminated texts that a module returned (Windows-1250 or UTF-16);
// null gives an empty text.
QString AnsiModuleText(const char* P);
QString WideModuleText(const char16_t* P);
// A text-pointer answer in the module's text mode.
QString ModuleText(intptr_t P, bool ModeW);
// A memory-handle answer in the module's text mode: the text is copied and the block
// freed; a zero handle gives an empty text.
QString ModuleHandleText(intptr_t Handle, bool ModeW);

// The key of a field and sub-field: "5", or "5_2" for sub-field 2.
QString NrPolaPodpolaTx(uint16_t nrPola, uint16_t nrPodpola);

// The runtime's Format (see platform::Format) under the name module code uses.
inline QString FormatText(const QString& Format, std::initializer_list<platform::Variant> Args)
{
    return platform::Format(Format, Args);
}

core::TPoint MakePoint(int32_t X, int32_t Y);

// The library of a loaded module of that form symbol (letter case ignored): the first
// one in the register (of equal symbols, the one registered last), or, when Version is
// given, the first whose form version equals it. False when no loaded module carries
// the symbol.
bool FindLoadedModule(const QString& Symbol, core::TModuleHandle& Handle,
                      std::optional<int32_t> Version = std::nullopt);

// A data resource of the loaded module of that symbol, read through the program's
// resource loader (first "." as "_", packed payloads inflated). 1 when it was read,
// otherwise 0 with an empty result; nothing throws. Text is decoded as Windows-1250.
int32_t GetModuleResourceText(const QString& Symbol, const QString& ResName, QString& Text,
                              std::optional<int32_t> Version = std::nullopt);
int32_t GetModuleResourceBytes(const QString& Symbol, const QString& ResName, QByteArray& Bytes,
                               std::optional<int32_t> Version = std::nullopt);

// Start-up of the module layer: installs its services (the reader of module resources
// behind the core's resource loader, the pictures' resource hooks of
// interfaces/moduleresourcehooks.h, the screen canvas over the installed fonts, the
// module loader of interfaces/formmoduleloader.h) and makes the font cache. Shut-down
// unloads nothing but frees the process-wide registers, empties the font cache,
// removes the services and switches temporary module copies off.
// Main thread only.
void StartUpModules();
void ShutDownModules();

} // namespace modules
