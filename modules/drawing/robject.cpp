#include "modules/drawing/robject.h"

#include "modules/diagnostics.h"
#include "platform/runtime/text.h"

#include <QByteArray>
#include <QString>
#include <cstring>
#include <unordered_set>

namespace modules {

namespace {

using interfaces::IRObject;
using interfaces::IRObjectA;

// The record objects alive, so that an interface pointer a module hands back can be
// told apart from one it made itself. Main thread only, as all drawing.
std::unordered_set<const tRObject_implement*>& LiveObjects()
{
    static std::unordered_set<const tRObject_implement*> objects;
    return objects;
}

std::u16string WideCopy(const char16_t* Value)
{
    return Value ? std::u16string(Value) : std::u16string();
}

std::u16string FromAnsi(const char* Value)
{
    if (!Value)
        return {};
    const QString text = platform::DecodeCp1250(QByteArrayView(Value, qsizetype(std::strlen(Value))));
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

std::string ToAnsi(const std::u16string& Value)
{
    const QByteArray bytes = platform::EncodeCp1250(QStringView(Value.data(), qsizetype(Value.size())));
    return std::string(bytes.constData(), size_t(bytes.size()));
}

std::string AnsiCopy(const char* Value)
{
    return Value ? std::string(Value) : std::string();
}

char AnsiChar(char16_t Value)
{
    const int byte = platform::UnicodeToCp1250(Value);
    return char(byte < 0 ? '?' : byte);
}

// Stores what Make gives into a text field of the record; when that fails (no memory)
// the field is left empty and the failure logged, as a module cannot be told.
template <class S, class F>
void StoreText(S& Field, const char* What, F&& Make) noexcept
{
    if (!platform::LogNeverThrow(lcModules(), What, [&] { Field = Make(); }))
        Field.clear();
}

} // namespace

tRObject_implement::tRObject_implement()
{
    LiveObjects().insert(this);
}

tRObject_implement::~tRObject_implement()
{
    LiveObjects().erase(this);
}

tRObject_implement* tRObject_implement::FromA(IRObjectA* Object) noexcept
{
    for (const tRObject_implement* live : LiveObjects())
        if (static_cast<const IRObjectA*>(live) == Object)
            return const_cast<tRObject_implement*>(live);
    return nullptr;
}

tRObject_implement* tRObject_implement::FromW(IRObject* Object) noexcept
{
    for (const tRObject_implement* live : LiveObjects())
        if (static_cast<const IRObject*>(live) == Object)
            return const_cast<tRObject_implement*>(live);
    return nullptr;
}

void tRObject_implement::Set_rysRect(const interfaces::TRect* Value) noexcept
{
    F_rysRect = Value ? *Value : interfaces::TRect{};
}

void tRObject_implement::Set_szukanaPoz(const interfaces::TPoint* Value) noexcept
{
    F_szukanaPoz = Value ? *Value : interfaces::TPoint{};
}

interfaces::IStringList* tRObject_implement::Get_listaSw() noexcept
{
    if (F_listaSw)
        F_listaSw->_AddRef();
    return F_listaSw.Get();
}

void tRObject_implement::Set_listaSw(interfaces::IStringList* Value) noexcept
{
    F_listaSw = Value;
}

// --- Texts -------------------------------------------------------------------------------

void tRObject_implement::Set_bufTx(const char16_t* Value) noexcept
{
    StoreText(F_bufTx, "tRObject: Set_bufTx", [&] { return WideCopy(Value); });
}

void tRObject_implement::Set_bufTxGr(const char16_t* Value) noexcept
{
    StoreText(F_bufTxGr, "tRObject: Set_bufTxGr", [&] { return WideCopy(Value); });
}

void tRObject_implement::Set_nPlFont(const char16_t* Value) noexcept
{
    StoreText(F_nPlFont, "tRObject: Set_nPlFont", [&] { return WideCopy(Value); });
}

void tRObject_implement::Set_nPlfont2(const char16_t* Value) noexcept
{
    StoreText(F_nPlfont2, "tRObject: Set_nPlfont2", [&] { return WideCopy(Value); });
}

void tRObject_implement::Set_dlaSekcji(const char16_t* Value) noexcept
{
    StoreText(FW_dlaSekcji, "tRObject: Set_dlaSekcji", [&] { return WideCopy(Value); });
}

void tRObject_implement::Set_trescStopki(const char16_t* Value) noexcept
{
    StoreText(FW_trescStopki, "tRObject: Set_trescStopki", [&] { return WideCopy(Value); });
}

void tRObject_implement::Set_bufTxA(const char* Value) noexcept
{
    StoreText(F_bufTx, "tRObject: Set_bufTxA", [&] { return FromAnsi(Value); });
}

void tRObject_implement::Set_bufTxGrA(const char* Value) noexcept
{
    StoreText(F_bufTxGr, "tRObject: Set_bufTxGrA", [&] { return FromAnsi(Value); });
}

void tRObject_implement::Set_nPlFontA(const char* Value) noexcept
{
    StoreText(F_nPlFont, "tRObject: Set_nPlFontA", [&] { return FromAnsi(Value); });
}

void tRObject_implement::Set_nPlfont2A(const char* Value) noexcept
{
    StoreText(F_nPlfont2, "tRObject: Set_nPlfont2A", [&] { return FromAnsi(Value); });
}

void tRObject_implement::Set_dlaSekcjiA(const char* Value) noexcept
{
    StoreText(FA_dlaSekcji, "tRObject: Set_dlaSekcjiA", [&] { return AnsiCopy(Value); });
}

void tRObject_implement::Set_trescStopkiA(const char* Value) noexcept
{
    StoreText(FA_trescStopki, "tRObject: Set_trescStopkiA", [&] { return AnsiCopy(Value); });
}

const char* tRObject_implement::Get_bufTxA() noexcept
{
    StoreText(FA_bufTx, "tRObject: Get_bufTxA", [&] { return ToAnsi(F_bufTx); });
    return FA_bufTx.c_str();
}

const char* tRObject_implement::Get_bufTxGrA() noexcept
{
    StoreText(FA_bufTxGr, "tRObject: Get_bufTxGrA", [&] { return ToAnsi(F_bufTxGr); });
    return FA_bufTxGr.c_str();
}

const char* tRObject_implement::Get_nPlFontA() noexcept
{
    StoreText(FA_nPlFont, "tRObject: Get_nPlFontA", [&] { return ToAnsi(F_nPlFont); });
    return FA_nPlFont.c_str();
}

const char* tRObject_implement::Get_nPlfont2A() noexcept
{
    StoreText(FA_nPlfont2, "tRObject: Get_nPlfont2A", [&] { return ToAnsi(F_nPlfont2); });
    return FA_nPlfont2.c_str();
}

char tRObject_implement::Get_separatorDatyA() noexcept
{
    return AnsiChar(F_separatorDaty);
}

char tRObject_implement::Get_znakDecA() noexcept
{
    return AnsiChar(F_znakDec);
}

// --- Font buffers --------------------------------------------------------------------------

char16_t* tRObject_implement::Get_czcionka() noexcept
{
    if (!FCzcionkaW) {
        try {
            FCzcionkaW.reset(new char16_t[kFontBufferBytes / 2]());
        } catch (...) {
            platform::LogCurrentException(lcModules(), "tRObject: the font buffer");
            return nullptr;
        }
    }
    return FCzcionkaW.get();
}

char* tRObject_implement::Get_czcionkaA() noexcept
{
    if (!FCzcionkaA) {
        try {
            FCzcionkaA.reset(new char[kFontBufferBytes]());
        } catch (...) {
            platform::LogCurrentException(lcModules(), "tRObject: the font buffer");
            return nullptr;
        }
    }
    return FCzcionkaA.get();
}

std::u16string tRObject_implement::FontNameW() const
{
    if (!FCzcionkaW)
        return {};
    const char16_t* p = FCzcionkaW.get();
    size_t n = 0;
    while (n < kFontBufferBytes / 2 && p[n])
        ++n;
    return std::u16string(p, n);
}

std::string tRObject_implement::FontNameA() const
{
    if (!FCzcionkaA)
        return {};
    const char* p = FCzcionkaA.get();
    size_t n = 0;
    while (n < kFontBufferBytes && p[n])
        ++n;
    return std::string(p, n);
}

} // namespace modules
