/*
 * Holds the settings a form module reads and writes and converts them between QString members and
 * the wide strings, length-prefixed short strings and plain pointers the module deals in. The wide
 * and 8-bit accessors of a text share one member, so a value set through one is read through the
 * other. Guarded turns an exception in a slot's body into an error entry and a fallback value.
 * Precision, rounding and amount ending are stored here first and then passed to the owner; the
 * tax scale goes the other way, pulled from the owner's streams on demand and kept as a raw block.
 */
#include "calc/settings/robjectpolaformul.h"

#include "calc/settings/robjectowner.h"
#include "core/base/diagnostics.h"
#include "interfaces/enginedocument.h"
#include "platform/runtime/text.h"
#include "platform/runtime/widetext.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace calc {

using interfaces::TShortString;
using interfaces::TWideStr;

namespace {

using platform::FromWide;

TWideStr ToWide(const QString& text) noexcept
{
    // The length counts UTF-16 units, so a character outside the basic plane counts as two.
    return FzWideStrAlloc(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

QString FromShort(const TShortString* text)
{
    // The length byte alone bounds the text, so no terminating zero is needed; a null pointer
    // reads as an empty text.
    return text ? platform::DecodeCp1250(QByteArrayView(text->Text, text->Length)) : QString();
}

TShortString ToShort(const QString& text)
{
    TShortString result{};
    const QByteArray bytes = platform::EncodeCp1250(text);
    // Length is a single byte: without the cap a 300-byte text would be stored with length 44 (300
    // - 256). Longer texts keep their first 255 bytes.
    result.Length = uint8_t(std::min<qsizetype>(bytes.size(), 255));
    std::memcpy(result.Text, bytes.constData(), result.Length);
    return result;
}

} // namespace

TRObjectPolaFormul_Implement::TRObjectPolaFormul_Implement(IRObjectOwner* Owner) : FOwner(Owner)
{ }

TRObjectPolaFormul_Implement::~TRObjectPolaFormul_Implement()
{
    // Setting 0 frees a held block through the setter; with none held the values are equal and the
    // setter returns at once.
    Set_hStrukPodDoch(0);
}

// Runs one slot's body; a failure goes to the module's error list (or the log when
// there is no owner) and the slot answers the fallback.
template <class R, class F>
R TRObjectPolaFormul_Implement::Guarded(const char* slot, R fallback, F&& body) noexcept
{
    QString message;
    try {
        return body();
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("unknown exception");
    }
    message = QString::fromLatin1(slot) + QStringLiteral(": ") + message;
    try {
        if (FOwner) {
            // If recording the error throws too, the catch below swallows it and control goes on
            // to the log, so the failure still leaves a trace.
            FOwner->AddModuleError(message);
            return fallback;
        }
    } catch (...) { }
    core::LogFailure(core::lcCore(), message);
    return fallback;
}

// --- Texts ------------------------------------------------------------------------------

const char16_t* TRObjectPolaFormul_Implement::Get_alias() noexcept
{
    // The pointer leads into Falias itself, not to a copy, so it must not be used after the next
    // change of the alias.
    return reinterpret_cast<const char16_t*>(Falias.utf16());
}

void TRObjectPolaFormul_Implement::Set_alias(const char16_t* Value) noexcept
{
    // The comma makes the body answer 0 after the assignment, because Guarded needs a result of
    // the same type as its fallback.
    Guarded("alias", 0, [&] { return Falias = FromWide(Value), 0; });
}

const char16_t* TRObjectPolaFormul_Implement::Get_bufTx() noexcept
{
    return reinterpret_cast<const char16_t*>(FbufTx.utf16());
}

void TRObjectPolaFormul_Implement::Set_bufTx(const char16_t* Value) noexcept
{
    Guarded("bufTx", 0, [&] { return FbufTx = FromWide(Value), 0; });
}

TWideStr TRObjectPolaFormul_Implement::Get_formatDaty() noexcept
{
    return ToWide(FformatDaty);
}

void TRObjectPolaFormul_Implement::Set_formatDaty(const char16_t* Value) noexcept
{
    Guarded("formatDaty", 0, [&] { return FformatDaty = FromWide(Value), 0; });
}

TWideStr TRObjectPolaFormul_Implement::Get_formatDatyFormul() noexcept
{
    return ToWide(FformatDatyFormul);
}

void TRObjectPolaFormul_Implement::Set_formatDatyFormul(const char16_t* Value) noexcept
{
    Guarded("formatDatyFormul", 0, [&] { return FformatDatyFormul = FromWide(Value), 0; });
}

char16_t TRObjectPolaFormul_Implement::Get_separatorDaty() noexcept
{
    return FseparatorDaty;
}

void TRObjectPolaFormul_Implement::Set_separatorDaty(char16_t Value) noexcept
{
    FseparatorDaty = Value;
}

QString TRObjectPolaFormul_Implement::ZnakDziesietny() const
{
    // The default is only answered, never stored: FznakDziesietny stays empty, and ZnakTysiecy
    // compares with that stored value.
    return FznakDziesietny.isEmpty() ? QStringLiteral(",") : FznakDziesietny;
}

// A thousands sign equal to the stored decimal sign is replaced for good by "," (after
// a decimal ".") or "."; the read that finds the clash already answers the new sign.
QString TRObjectPolaFormul_Implement::ZnakTysiecy()
{
    QString result = FznakTysiecy;
    // A sign that was never set reads as one character of code 0, not as an empty text; being one
    // character long, it does not match an empty decimal sign below.
    if (result.isEmpty() && !FjestZnaktysiecy)
        result = QString(QChar(0));
    if (result == FznakDziesietny) {
        // With "," stored for both signs the thousands sign becomes "."; with "." for both it
        // becomes ",".
        FznakTysiecy = FznakDziesietny == u"." ? QStringLiteral(",") : QStringLiteral(".");
        result = FznakTysiecy;
    }
    return result;
}

TWideStr TRObjectPolaFormul_Implement::Get_znakDziesietny() noexcept
{
    return Guarded("znakDziesietny", TWideStr(nullptr), [&] { return ToWide(ZnakDziesietny()); });
}

void TRObjectPolaFormul_Implement::Set_znakDziesietny(const char16_t* Value) noexcept
{
    Guarded("znakDziesietny", 0, [&] { return FznakDziesietny = FromWide(Value), 0; });
}

TWideStr TRObjectPolaFormul_Implement::Get_znakTysiecy() noexcept
{
    return Guarded("znakTysiecy", TWideStr(nullptr), [&] { return ToWide(ZnakTysiecy()); });
}

void TRObjectPolaFormul_Implement::Set_znakTysiecy(const char16_t* Value) noexcept
{
    Guarded("znakTysiecy", 0, [&] {
        FznakTysiecy = FromWide(Value);
        // The flag tells an empty sign set on purpose from one never set: after setting "" with
        // "," as the decimal sign, the read answers "" and not the zero character.
        FjestZnaktysiecy = true;
        return 0;
    });
}

const char* TRObjectPolaFormul_Implement::Get_aliasA() noexcept
{
    return Guarded("alias", static_cast<const char*>(""), [&] {
        // The bytes are kept in a member because the caller gets a bare pointer; a local array
        // would be gone on return.
        FaliasA = platform::EncodeCp1250(Falias);
        return FaliasA.constData();
    });
}

void TRObjectPolaFormul_Implement::Set_aliasA(const char* Value) noexcept
{
    Guarded("alias", 0, [&] { return Falias = Value ? platform::DecodeCp1250(Value) : QString(), 0; });
}

const char* TRObjectPolaFormul_Implement::Get_bufTxA() noexcept
{
    return Guarded("bufTx", static_cast<const char*>(""), [&] {
        FbufTxA = platform::EncodeCp1250(FbufTx);
        return FbufTxA.constData();
    });
}

void TRObjectPolaFormul_Implement::Set_bufTxA(const char* Value) noexcept
{
    Guarded("bufTx", 0, [&] { return FbufTx = Value ? platform::DecodeCp1250(Value) : QString(), 0; });
}

TShortString TRObjectPolaFormul_Implement::Get_formatDatyA() noexcept
{
    return Guarded("formatDaty", TShortString{}, [&] { return ToShort(FformatDaty); });
}

void TRObjectPolaFormul_Implement::Set_formatDatyA(const TShortString* Value) noexcept
{
    Guarded("formatDaty", 0, [&] { return FformatDaty = FromShort(Value), 0; });
}

TShortString TRObjectPolaFormul_Implement::Get_formatDatyFormulA() noexcept
{
    return Guarded("formatDatyFormul", TShortString{}, [&] { return ToShort(FformatDatyFormul); });
}

void TRObjectPolaFormul_Implement::Set_formatDatyFormulA(const TShortString* Value) noexcept
{
    Guarded("formatDatyFormul", 0, [&] { return FformatDatyFormul = FromShort(Value), 0; });
}

char TRObjectPolaFormul_Implement::Get_separatorDatyA() noexcept
{
    // Only the low byte is kept, with no code page conversion: "." (0x2E) passes unchanged.
    return char(uint8_t(FseparatorDaty & 0xFF));
}

void TRObjectPolaFormul_Implement::Set_separatorDatyA(char Value) noexcept
{
    // The step through uint8_t prevents sign extension where char is signed: byte 0x96 becomes
    // 0x0096, not 0xFF96.
    FseparatorDaty = char16_t(uint8_t(Value));
}

TShortString TRObjectPolaFormul_Implement::Get_znakDziesietnyA() noexcept
{
    return Guarded("znakDziesietny", TShortString{}, [&] { return ToShort(ZnakDziesietny()); });
}

void TRObjectPolaFormul_Implement::Set_znakDziesietnyA(const TShortString* Value) noexcept
{
    Guarded("znakDziesietny", 0, [&] { return FznakDziesietny = FromShort(Value), 0; });
}

TShortString TRObjectPolaFormul_Implement::Get_znakTysiecyA() noexcept
{
    return Guarded("znakTysiecy", TShortString{}, [&] { return ToShort(ZnakTysiecy()); });
}

void TRObjectPolaFormul_Implement::Set_znakTysiecyA(const TShortString* Value) noexcept
{
    Guarded("znakTysiecy", 0, [&] {
        FznakTysiecy = FromShort(Value);
        FjestZnaktysiecy = true;
        return 0;
    });
}

// --- Precision, rounding, amount ending -----------------------------------------------------

void TRObjectPolaFormul_Implement::SetCalculatedField(bool setRound, uint8_t dec, long double round)
{
    if (!FOwner)
        return;
    // Outside a calculation the type is -1, so the value stays in this object and no field is
    // touched; fields other than float and currency are left alone too.
    const int32_t type = FOwner->CalculatedFieldValueType();
    if (type != interfaces::vt_Float && type != interfaces::vt_Currency)
        return;
    // One call passes on either the rounding step or the decimals; the argument not chosen is
    // ignored.
    if (setRound)
        FOwner->SetCalculatedFieldRound(round);
    else
        FOwner->SetCalculatedFieldDec(dec);
}

void TRObjectPolaFormul_Implement::Set_dokladnoscKwot(uint8_t Value) noexcept
{
    // Stored before the guarded call, so the getter answers the new value even when the owner
    // fails.
    FdokladnoscKwot = Value;
    Guarded("dokladnoscKwot", 0, [&] { return SetCalculatedField(false, Value, 0), 0; });
}

void TRObjectPolaFormul_Implement::Set_dokladnoscProc(uint8_t Value) noexcept
{
    FdokladnoscProc = Value;
    Guarded("dokladnoscProc", 0, [&] { return SetCalculatedField(false, Value, 0), 0; });
}

void TRObjectPolaFormul_Implement::Set_zaokraglenieKwot(long double Value) noexcept
{
    FzaokraglenieKwot = Value;
    Guarded("zaokraglenieKwot", 0, [&] { return SetCalculatedField(true, 0, Value), 0; });
}

void TRObjectPolaFormul_Implement::Set_zakanczanieKwotBezDec(bool Value) noexcept
{
    FzakanczanieKwotBezDec = Value;
    Guarded("zakanczanieKwotBezDec", 0, [&] {
        if (FOwner)
            FOwner->SetTerminatesAmountWithoutDecimal(Value);
        return 0;
    });
}

// --- The income-tax scale -----------------------------------------------------------------

intptr_t TRObjectPolaFormul_Implement::Get_hStrukPodDoch() noexcept
{
    // A held handle, built here or set by the module, is answered without a search. Setting 0
    // drops it, and the next read builds the block anew.
    if (FhStrukPodDoch != 0 || !FOwner)
        return FhStrukPodDoch;
    return Guarded("hStrukPodDoch", intptr_t(0), [&]() -> intptr_t {
        const int32_t count = FOwner->DataStreamCount();
        for (int32_t i = 0; i < count; ++i) {
            // Letter case of the symbol is ignored and the first matching stream wins. Without a
            // match nothing is remembered, so the next read searches again.
            if (platform::UpperCase(FOwner->DataStreamSymbol(i)) != u"PROGRESSIVEPIT")
                continue;
            QString text = FOwner->DataStreamScaleText(i);
            // The scale takes the decimal sign valid at this moment: "17.5" becomes "17,5" under
            // the default. A later change of the sign does not alter a block already built.
            const QString sign = ZnakDziesietny();
            if (sign != u".")
                text.replace(QChar(u'.'), sign);
            void* block = nullptr;
            if (FOwner->ModuleUsesWideText()) {
                // The extra element is never written: the copy covers the text only and the
                // allocator's zeroing supplies the terminator. A text of 10 units takes 11
                // elements, 22 bytes.
                block = FzArrayAlloc(int32_t(text.size()) + 1, int32_t(sizeof(char16_t)));
                if (block)
                    std::memcpy(block, text.utf16(), size_t(text.size()) * sizeof(char16_t));
            } else {
                const QByteArray bytes = platform::EncodeCp1250(text);
                // Sized from the encoded bytes, not from the QString, since those bytes are what
                // is copied.
                block = FzArrayAlloc(int32_t(bytes.size()) + 1, 1);
                if (block)
                    std::memcpy(block, bytes.constData(), size_t(bytes.size()));
            }
            // Thrown inside Guarded, so the module gets 0 and an error entry; the handle stays 0
            // and a later read tries again.
            if (!block)
                throw std::bad_alloc();
            FhStrukPodDoch = reinterpret_cast<intptr_t>(block);
            return FhStrukPodDoch;
        }
        return 0;
    });
}

void TRObjectPolaFormul_Implement::Set_hStrukPodDoch(intptr_t Value) noexcept
{
    if (Value == FhStrukPodDoch)
        return; // setting the held block again must not free it
    FzArrayFree(reinterpret_cast<void*>(FhStrukPodDoch));
    // Ownership passes to this object here, so the caller must not free the block afterwards.
    FhStrukPodDoch = Value;
}

// --- String lists ---------------------------------------------------------------------------

namespace {

interfaces::IStringList* Handed(const platform::IntfPtr<interfaces::IStringList>& list) noexcept
{
    // This reference belongs to the caller, who must release it; Get alone would lend the pointer
    // without one. With no list set the answer is null and nothing is counted.
    if (list)
        list->_AddRef();
    return list.Get();
}

} // namespace

interfaces::IStringList* TRObjectPolaFormul_Implement::Get_tabNumPol() noexcept
{
    return Handed(FtabNumPol);
}

void TRObjectPolaFormul_Implement::Set_tabNumPol(interfaces::IStringList* Value) noexcept
{
    // The list object itself is kept, not a copy of its lines, so later changes to it show through
    // the getter.
    FtabNumPol = Value;
}

interfaces::IStringList* TRObjectPolaFormul_Implement::Get_tabPodpol() noexcept
{
    return Handed(FtabPodpol);
}

void TRObjectPolaFormul_Implement::Set_tabPodpol(interfaces::IStringList* Value) noexcept
{
    FtabPodpol = Value;
}

interfaces::IStringList* TRObjectPolaFormul_Implement::Get_tabPodpol2() noexcept
{
    return Handed(FtabPodpol2);
}

void TRObjectPolaFormul_Implement::Set_tabPodpol2(interfaces::IStringList* Value) noexcept
{
    FtabPodpol2 = Value;
}

} // namespace calc
