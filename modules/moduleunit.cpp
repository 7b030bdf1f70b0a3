/*
 * Turns the raw values that form modules hand over (charsets, packed dates, narrow or wide texts,
 * memory blocks) into the program's own types, and gives other code its way to loaded modules. A
 * resource read by form symbol first goes through FindLoadedModule, which searches the register of
 * adapters for a library handle, and then through the core's resource loader with that handle. The
 * static service objects near the end pass calls on to these routines and to TTecla3DLL.
 * StartUpModules installs them, together with the resource reader behind the loader, and
 * ShutDownModules takes them out again.
 */
#include "modules/moduleunit.h"

#include "core/xml/xmltext.h"
#include "interfaces/formmoduleloader.h"
#include "interfaces/moduleresourcehooks.h"
#include "modules/diagnostics.h"
#include "modules/fonts/listafonts.h"
#include "modules/moduleresources.h"
#include "modules/pageconv/qtpagecanvas.h"
#include "modules/tecla3dll.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/services.h"
#include "platform/runtime/text.h"
#include "platform/runtime/widetext.h"
#include "render/text/screencanvas.h"

#include <QBuffer>

#include <cstdlib>

namespace modules {

int32_t CharsetToCodePage(int32_t Charset)
{
    // The large values are tested first, so a caller may pass a code page in place of a charset:
    // 1250 comes back as 1250. Negative values fail both tests and end in the default.
    if (Charset >= 1000)
        return Charset;
    if (Charset >= 256)
        return 1252;
    switch (Charset) {
    case 0:
        return 1252;
    case 2:
        return 0;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    default:
        return 1250; // 1 (default), 238 (East European) and every other value
    }
}

platform::TDateTime PackedDateToDate(uint32_t Packed, bool& Valid)
{
    const int day = int(Packed & 0xFF);
    const int month = int((Packed >> 8) & 0xFF);
    const int year = int(Packed >> 16);
    platform::TDateTime date = 0;
    // The range tests run first and TryEncodeDate then refuses days the month lacks: 0x07E8021E
    // splits into 2024, 2 and 30, passes the ranges and is still not valid.
    Valid = month >= 1 && month <= 12 && day >= 1 && day <= 31 && platform::TryEncodeDate(year, month, day, date);
    return Valid ? date : 0;
}

QString TextToXML(const QString& Text)
{
    return core::EscapeXML(Text, core::TXmlReferences::Numeric);
}

QString QuoteToXML(const QByteArray& Text)
{
    // Escaping only the quote let a "&" or "<" of a module text make the whole form
    // definition unreadable; the four characters that XML attribute and element text
    // cannot hold are escaped, everything else is left as it was.
    return core::EscapeXML(platform::DecodeCp1250(Text), core::TXmlReferences::Named);
}

QString AnsiModuleText(const char* P)
{
    return P ? platform::DecodeCp1250(QByteArrayView(P)) : QString();
}

QString WideModuleText(const char16_t* P)
{
    return platform::FromWide(P);
}

QString ModuleText(intptr_t P, bool ModeW)
{
    return ModeW ? WideModuleText(reinterpret_cast<const char16_t*>(P))
                 : AnsiModuleText(reinterpret_cast<const char*>(P));
}

QString ModuleHandleText(intptr_t Handle, bool ModeW)
{
    if (Handle == 0)
        return QString();
    // The handle is itself the address of the text. This routine takes the block over, so it must
    // come from the malloc family, and the caller must not use the handle afterwards.
    void* block = reinterpret_cast<void*>(Handle);
    QString text;
    try {
        text = ModuleText(Handle, ModeW);
    } catch (...) {
        // Copying the text can throw; the block is freed here too, as nobody else would release
        // it.
        std::free(block);
        throw;
    }
    std::free(block);
    return text;
}

QString NrPolaPodpolaTx(uint16_t nrPola, uint16_t nrPodpola)
{
    QString key = QString::number(nrPola);
    if (nrPodpola != 0)
        key += u'_' + QString::number(nrPodpola);
    return key;
}

core::TPoint MakePoint(int32_t X, int32_t Y)
{
    return core::TPoint{X, Y};
}

bool FindLoadedModule(const QString& Symbol, core::TModuleHandle& Handle, std::optional<int32_t> Version)
{
    platform::TStringList* reg = LoadedModuleRegister();
    if (!reg)
        return false;
    int index = -1;
    if (!reg->Find(Symbol, index))
        return false;
    // Equal symbols stand next to each other, so the walk starts at the first and stops at the
    // first different one. The list's own CompareStrings keeps the letter-case rule the same as in
    // Find.
    for (; index < reg->Count() && reg->CompareStrings(reg->Strings(index), Symbol) == 0; ++index) {
        auto* adapter = static_cast<TTecla3DLL*>(reg->Objects(index));
        // An entry without an adapter or a loaded library does not end the search; a later one of
        // the same symbol may still serve.
        if (!adapter || !adapter->LibHandle())
            continue;
        if (Version && adapter->GetFormulVersion() != *Version)
            continue;
        Handle = reinterpret_cast<core::TModuleHandle>(adapter->LibHandle());
        return true;
    }
    return false;
}

namespace {

// The resource as the loader delivers it; false when there is no such loaded module
// or resource.
bool ReadModuleResource(const QString& Symbol, const QString& ResName, QByteArray& Bytes,
                        std::optional<int32_t> Version)
{
    core::TModuleHandle handle = 0;
    if (!FindLoadedModule(Symbol, handle, Version))
        return false;
    QBuffer buffer(&Bytes);
    buffer.open(QIODevice::WriteOnly);
    return core::LoadResourceToStream(ResName, buffer, handle);
}

} // namespace

int32_t GetModuleResourceText(const QString& Symbol, const QString& ResName, QString& Text,
                              std::optional<int32_t> Version)
{
    Text.clear();
    try {
        QByteArray bytes;
        if (!ReadModuleResource(Symbol, ResName, bytes, Version))
            return 0;
        Text = platform::DecodeCp1250(bytes);
        return 1;
    } catch (...) {
        platform::LogCurrentException(lcModules(), "reading a text resource of a form module");
        Text.clear();
        return 0;
    }
}

int32_t GetModuleResourceBytes(const QString& Symbol, const QString& ResName, QByteArray& Bytes,
                               std::optional<int32_t> Version)
{
    Bytes.clear();
    try {
        // The loader writes into a local array, so a read that fails halfway leaves the caller's
        // Bytes empty and not partly filled.
        QByteArray bytes;
        if (!ReadModuleResource(Symbol, ResName, bytes, Version))
            return 0;
        Bytes = bytes;
        return 1;
    } catch (...) {
        platform::LogCurrentException(lcModules(), "reading a resource of a form module");
        Bytes.clear();
        return 0;
    }
}

namespace {

// The module layer's answer to interfaces::IFormModuleLoader.
class TFormModuleLoader final : public interfaces::IFormModuleLoader
{
public:
    platform::IntfPtr<ITecla3DLL> CreateTecla3DLL(const QString& LibFileName, TMode Mode) override
    {
        platform::IntfPtr<TTecla3DLL> adapter(core::New<TTecla3DLL>());
        adapter->SetLibFileName(LibFileName);
        adapter->SetMode(Mode);
        return adapter;
    }
    platform::IntfPtr<ITecla3DLL> CreateTecla3DLLForQueries(const QString& LibFileName) override
    {
        platform::IntfPtr<TTecla3DLL> adapter(core::New<TTecla3DLL>());
        adapter->SetLibFileName(LibFileName);
        // Set before the adapter is handed out. No mode is set on this path, so the adapter keeps
        // the one it was constructed with.
        adapter->DajParamFOnly = true;
        return adapter;
    }
    bool TempModuleCopies() override { return modules::TempModuleCopies(); }
    void SetTempModuleCopies(bool Value) override { modules::SetTempModuleCopies(Value); }
    uint32_t TakeLastError(ITecla3DLL& Module) override
    {
        // The interface may be implemented by another class; such a module yields 0 here, and the
        // two methods below answer it with an empty text or false.
        auto* adapter = dynamic_cast<TTecla3DLL*>(&Module);
        return adapter ? adapter->GetLastError() : 0;
    }
    QString MakeformulInfo(ITecla3DLL& Module) override
    {
        auto* adapter = dynamic_cast<TTecla3DLL*>(&Module);
        return adapter ? adapter->MakeformulInfo() : QString();
    }
    bool SetOnDestroy(ITecla3DLL& Module, std::function<void(ITecla3DLL*)> Handler) override
    {
        auto* adapter = dynamic_cast<TTecla3DLL*>(&Module);
        if (!adapter)
            return false;
        ITecla3DLL* self = &Module;
        // The destroy event passes a TObject, but the handler expects the interface, so that
        // pointer is captured beforehand. It is a plain pointer: a counted reference kept inside
        // the adapter would keep the adapter alive for good.
        adapter->SetOnDestroy([Handler = std::move(Handler), self](platform::TObject*) {
            if (Handler)
                Handler(self);
        });
        return true;
    }
};

TFormModuleLoader& FormModuleLoader()
{
    // One object for the whole run: ShutDownModules names the service by the same address that
    // StartUpModules installed.
    static TFormModuleLoader loader;
    return loader;
}

// The pictures' way to a loaded module's resources (SVG pictures stored in a module).
class TModuleResourceHooks final : public interfaces::IModuleResourceHooks
{
public:
    bool GetModuleInstanceBySymbol(const QString& Symbol, core::TModuleHandle& Instance) override
    {
        // No version is given, so pictures get the first loaded module of the symbol, whatever its
        // form version.
        return FindLoadedModule(Symbol, Instance);
    }
    int32_t GetModuleResourceBytes(const QString& Symbol, const QString& ResName, QByteArray& Bytes) override
    {
        return modules::GetModuleResourceBytes(Symbol, ResName, Bytes);
    }
};

TModuleResourceHooks& ModuleResourceHooks()
{
    static TModuleResourceHooks hooks;
    return hooks;
}

} // namespace

void StartUpModules()
{
    platform::InstallService<core::IModuleResources>(&ModuleResourceProvider());
    platform::InstallService<interfaces::IModuleResourceHooks>(&ModuleResourceHooks());
    ListaFonts();
    // Page conversions measure on the installed fonts; the canvas is made when a
    // conversion asks, so that start-up needs no GUI application yet.
    platform::InstallService<render::ScreenCanvasMakerService>([] { return std::make_unique<TQtPageCanvas>(); });
    platform::InstallService<interfaces::IFormModuleLoader>(&FormModuleLoader());
}

void ShutDownModules()
{
    // The services go before the registers are freed, so that no caller reaches a register through
    // them while it is being torn down.
    platform::ResetServiceIf<core::IModuleResources>(&ModuleResourceProvider());
    platform::ResetServiceIf<interfaces::IModuleResourceHooks>(&ModuleResourceHooks());
    platform::ResetServiceIf<interfaces::IFormModuleLoader>(&FormModuleLoader());
    FreeModuleRegisters();
    platform::ResetService<render::ScreenCanvasMakerService>();
    ListaFonts().Clear();
}

} // namespace modules
