/*
 * Turns a module's drawing calls into entries of the recording in FProjectArr. A drawing call ends
 * in Record, which adds an entry and stamps it with the font and colours the record object holds
 * at that moment, so a module has to set these before it draws. The caller's array is then copied
 * into the recording and described in the entry's header. Calls about field numbers, symbols and
 * field texts bypass the recording and fill text lists instead. Entry points taking "high" get the
 * last index of an array, those ending in 0 or 0A its record count.
 */
#include "modules/drawing/drukformularz.h"

#include "modules/diagnostics.h"
#include "modules/drawing/robject.h"
#include "modules/moduleunit.h"
#include "modules/records/projectarr.h"
#include "modules/tecla3dll.h"
#include "platform/os/codepage.h"
#include "platform/runtime/text.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace modules {

namespace {

using namespace interfaces;

// Every entry point runs its body here: nothing may throw back into a module.
template <class F>
void Guard(F&& body) noexcept
{
    // Out of memory while recording: the call is dropped, as a module cannot be told.
    platform::LogNeverThrow(lcModules(), "recording a drawing call of a module", body);
}

// Copies the pointer's bytes instead of dereferencing a typed address, so a record field that is
// not aligned for P can still be read.
template <class P>
P ReadPointer(const void* record, size_t offset)
{
    P p{};
    std::memcpy(&p, static_cast<const char*>(record) + offset, sizeof p);
    return p;
}

// Counterpart of ReadPointer. It is used on copied records, to exchange the module's text pointer
// for one to the recording's own copy of the text.
template <class P>
void WritePointer(void* record, size_t offset, P p)
{
    std::memcpy(static_cast<char*>(record) + offset, &p, sizeof p);
}

// Records a module passes with a null array or a count below one hold nothing.
int32_t CountOf(const void* tab, int32_t ile)
{
    // An empty array arrives as high = -1, hence ile = 0, and gives 0. Callers put the result in
    // the header and also copy by it, so the count in the header matches the records copied.
    return tab && ile > 0 ? ile : 0;
}

// The sorted position of a line in the field-number list (the list's text order).
int LowerBound(const platform::TStringList& list, QStringView line)
{
    // Binary search over the half-open range lo to hi. For "2=b" in the list "1=a", "3=c": mid 1
    // is not less, so hi = 1; mid 0 is less, so lo = 1, the place to insert. When every line is
    // less, the answer is Count().
    int lo = 0;
    int hi = list.Count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (platform::AnsiCompareText(list.Strings(mid), line) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// 1 << 22, the bit of the record object's param that ClearParamBit22 masks out.
constexpr int32_t kParamBit22 = 0x00400000;
// Bytes 11 to 14 of a data-field record: maxZn, paramPola and maskaHi.
constexpr size_t kFieldExtraOffset = 11;
// Offset 11 and size 4 reach up to byte 14 inclusive; a change in the layout of the field record
// has to be followed here.
constexpr size_t kFieldExtraSize = 4;

} // namespace

TDruk_Formularz_implement::TDruk_Formularz_implement() = default;
TDruk_Formularz_implement::~TDruk_Formularz_implement() = default;

// --- Record object --------------------------------------------------------------------------

IRObject* TDruk_Formularz_implement::RObject()
{
    // Made on first use, and again after a setter has left FrObject nil. The pointer answered is
    // borrowed from FrObject, so a method handing it to a module must add a reference itself.
    if (!FrObject)
        FrObject = core::NewIntf<IRObject, tRObject_implement>();
    return FrObject.Get();
}

// The caller receives a reference of its own and has to release it. When the object cannot be
// made, Guard drops the exception and the answer stays nil.
IRObject* TDruk_Formularz_implement::GetrObject() noexcept
{
    IRObject* result = nullptr;
    Guard([&] {
        result = RObject();
        result->_AddRef();
    });
    return result;
}

// Gives the narrow interface of the same record object that GetrObject hands out, so settings made
// through one are seen through the other.
IRObjectA* TDruk_Formularz_implement::GetrObjectA() noexcept
{
    IRObjectA* result = nullptr;
    Guard([&] {
        IRObject* object = RObject();
        if (tRObject_implement* own = tRObject_implement::FromW(object)) {
            result = own;
            result->_AddRef();
        } else {
            // An object implemented elsewhere is asked for the interface. By the COM rules
            // QueryInterface adds the caller's reference itself, which is why no _AddRef follows
            // here.
            object->QueryInterface(IRObjectA::IID, reinterpret_cast<void**>(&result));
        }
    });
    return result;
}

// Any implementation of the interface is accepted, so Record cannot assume that FrObject is a
// tRObject_implement. A nil Value makes the next use create a fresh object with its initial
// settings.
void TDruk_Formularz_implement::SetrObject(IRObject* Value) noexcept
{
    FrObject = Value;
}

void TDruk_Formularz_implement::SetrObjectA(IRObjectA* Value) noexcept
{
    // Only the program's own record objects are taken; the next GetrObject makes a new
    // one in place of anything else.
    tRObject_implement* own = tRObject_implement::FromA(Value);
    FrObject = own ? static_cast<IRObject*>(own) : nullptr;
}

// --- Recording ------------------------------------------------------------------------------

TRProjectArr* TDruk_Formularz_implement::Record(TProjectArrTypeId Kind, TFont Font)
{
    // Without a recording there is no place for an entry; callers take nullptr as the sign to drop
    // the call.
    if (!FProjectArr)
        return nullptr;
    // Fetched before the entry is added: if making the object fails, the recording is left without
    // a half-filled entry.
    IRObject* object = RObject();
    TRProjectArr* entry = FProjectArr->Add(Kind);
    if (Font != TFont::None) {
        // Wide and Ansi name the font buffer outright, ByMode leaves the choice to FModeW. With
        // ByMode and FModeW false the narrow buffer is read.
        const bool wide = Font == TFont::Wide || (Font == TFont::ByMode && FModeW);
        tRObject_implement* own = tRObject_implement::FromW(object);
        QString name;
        if (wide) {
            // The buffer size is given in bytes, so half of it is the limit in UTF-16 units. The
            // scan ends at a NUL or at that limit, and a nil buffer gives an empty name.
            const char16_t* buffer = object->Get_czcionka();
            qsizetype n = 0;
            while (buffer && n < tRObject_implement::kFontBufferBytes / 2 && buffer[n])
                ++n;
            name = QString::fromUtf16(buffer, n);
        } else {
            const char* buffer = nullptr;
            // Declared outside the branch so that the interface stays held until the name has been
            // decoded from its buffer below.
            platform::IntfPtr<IRObjectA> ansi;
            if (own) {
                buffer = own->Get_czcionkaA();
            } else if (object->QueryInterface(IRObjectA::IID, reinterpret_cast<void**>(ansi.Receive())) == S_OK
                       && ansi) {
                buffer = ansi->Get_czcionkaA();
            }
            // Here one unit is one byte, so the full buffer size is the limit; a name that fills
            // the buffer needs no terminator.
            qsizetype n = 0;
            while (buffer && n < tRObject_implement::kFontBufferBytes && buffer[n])
                ++n;
            // The font name is decoded as Windows-1250 whatever character set the record object
            // reports; that set goes only into the entry.
            name = platform::DecodeCp1250(QByteArrayView(buffer, n));
        }
        // The name is a local string, so the entry needs a copy that belongs to the recording.
        entry->FontName = FProjectArr->CopyText(QStringView(name));
        const int32_t charSet = object->Get_strKodowa();
        // A record object that names no character set (0) is recorded with 238; any other value is
        // kept as it is.
        entry->CharSet = charSet != 0 ? charSet : 238;
    }
    entry->nrKoloru = object->Get_nrKoloru();
    // Only filled shapes take the brush settings; for the other kinds the entry's brush fields are
    // left as Add made them.
    if (Kind == pat_Obszary || Kind == pat_Rectangle) {
        entry->nrKoloruBrush = object->Get_nrKoloruBrush();
        entry->StylBrush = object->Get_stylBrush();
    }
    return entry;
}

// The unnamed last argument is accepted for the interface but not recorded. No font is stored
// either, since lines do not use one.
void TDruk_Formularz_implement::RysujKreski0(const tRekKreski* tab, int32_t ile, uint8_t) noexcept
{
    Guard([&] {
        if (TRProjectArr* entry = Record(pat_Kreski, TFont::None)) {
            // The header's type follows from the kind given to Record. The two must be changed
            // together, because the cast is not checked.
            auto* hdr = static_cast<TRInfoHdrKreski*>(entry->InfoHdr);
            hdr->ile = CountOf(tab, ile);
            hdr->tab = FProjectArr->CopyRecords(tab, hdr->ile, sizeof(tRekKreski));
        }
    });
}

// high = 2 stands for three records and high = -1 for an empty array.
void TDruk_Formularz_implement::RysujKreski(const tRekKreski* tab, int32_t high, uint8_t str) noexcept
{
    RysujKreski0(tab, high + 1, str);
}

void TDruk_Formularz_implement::RysujRectangle0(const tRekRectangle* tab, int32_t ile, uint8_t) noexcept
{
    Guard([&] {
        if (TRProjectArr* entry = Record(pat_Rectangle, TFont::None)) {
            // Rectangles use the same header type as lines. Only the entry's kind tells that tab
            // holds tRekRectangle records, so a reader must choose the record size by the kind.
            auto* hdr = static_cast<TRInfoHdrKreski*>(entry->InfoHdr);
            hdr->ile = CountOf(tab, ile);
            hdr->tab = FProjectArr->CopyRecords(tab, hdr->ile, sizeof(tRekRectangle));
        }
    });
}

void TDruk_Formularz_implement::RysujRectangle(const tRekRectangle* tab, int32_t high, uint8_t str) noexcept
{
    RysujRectangle0(tab, high + 1, str);
}

void TDruk_Formularz_implement::RysujObszary0(const tRekObszarow* tab, int32_t ile, uint8_t wzor, uint8_t) noexcept
{
    Guard([&] {
        if (TRProjectArr* entry = Record(pat_Obszary, TFont::None)) {
            auto* hdr = static_cast<TRInfoHdrObszary*>(entry->InfoHdr);
            hdr->ile = CountOf(tab, ile);
            hdr->tab = FProjectArr->CopyRecords(tab, hdr->ile, sizeof(tRekObszarow));
            // Areas have a header type of their own because wzor has to be kept beside the count
            // and the records.
            hdr->wzor = wzor;
        }
    });
}

void TDruk_Formularz_implement::RysujObszary(const tRekObszarow* tab, int32_t high, uint8_t wzor, uint8_t str) noexcept
{
    RysujObszary0(tab, high + 1, wzor, str);
}

// Frames differ from lines, rectangles and areas in two ways: the entry carries a font, picked by
// FModeW, and str is kept in the header.
void TDruk_Formularz_implement::RysujRamki0(const tRekProstokatow* tab, int32_t ile, uint16_t szer, uint16_t wys,
                                            uint8_t nrf, uint8_t str) noexcept
{
    Guard([&] {
        if (TRProjectArr* entry = Record(pat_Ramki, TFont::ByMode)) {
            auto* hdr = static_cast<TRInfoHdrRamki*>(entry->InfoHdr);
            hdr->ile = CountOf(tab, ile);
            hdr->tab = FProjectArr->CopyRecords(tab, hdr->ile, sizeof(tRekProstokatow));
            hdr->szer = szer;
            hdr->wys = wys;
            hdr->nrf = nrf;
            hdr->str = str;
        }
    });
}

void TDruk_Formularz_implement::RysujRamki(const tRekProstokatow* tab, int32_t high, uint16_t szer, uint16_t wys,
                                           uint8_t nrf, uint8_t str) noexcept
{
    RysujRamki0(tab, high + 1, szer, wys, nrf, str);
}

// --- Texts and field descriptions -------------------------------------------------------------

void TDruk_Formularz_implement::RecordTexts(TProjectArrTypeId Kind, const void* tab, int32_t ile, bool wide,
                                            uint16_t szer, uint16_t wys, uint16_t gr, uint16_t kat)
{
    // Field descriptions follow FModeW, while plain texts follow the entry point that was called,
    // whatever the mode is.
    const TFont font = Kind == pat_OpisyPol ? TFont::ByMode : (wide ? TFont::Wide : TFont::Ansi);
    TRProjectArr* entry = Record(Kind, font);
    if (!entry)
        return;
    auto* hdr = static_cast<TRInfoHdrTeksty*>(entry->InfoHdr);
    hdr->ile = CountOf(tab, ile);
    // Wide and narrow records are separate types, so stride and pointer offset are both derived
    // from the same flag; mixing them would read pointers from the wrong bytes.
    const size_t size = wide ? sizeof(tRekTekstow) : sizeof(tRekTekstowA);
    const size_t txOffset = wide ? offsetof(tRekTekstow, tx) : offsetof(tRekTekstowA, tx);
    auto* copy = static_cast<char*>(FProjectArr->CopyRecords(tab, hdr->ile, size));
    // The copied records still hold the module's text pointers, which need not be valid after the
    // call. Each one is replaced by a copy kept in the recording. Record i starts at byte i *
    // size, and with a count of 0 the loop does not touch copy.
    for (int32_t i = 0; i < hdr->ile; ++i) {
        void* record = copy + size_t(i) * size;
        if (wide)
            WritePointer(record, txOffset, FProjectArr->CopyText(ReadPointer<const char16_t*>(record, txOffset)));
        else
            WritePointer(record, txOffset, FProjectArr->CopyText(ReadPointer<const char*>(record, txOffset)));
    }
    hdr->tab = copy;
    hdr->szer = szer;
    hdr->wys = wys;
    hdr->gr = gr;
    hdr->kat = kat;
}

// tab is untyped because its records depend on the mode: tRekTekstow when FModeW is set,
// tRekTekstowA otherwise. A module has to pass the kind that fits the mode.
void TDruk_Formularz_implement::RysujOpisyPol0(const void* tab, int32_t ile, uint16_t szer, uint16_t wys, uint16_t gr,
                                               uint16_t kat, uint8_t) noexcept
{
    Guard([&] { RecordTexts(pat_OpisyPol, tab, ile, FModeW, szer, wys, gr, kat); });
}

// This form has no kat argument; it takes the value that the record object's kt holds at the time
// of the call.
void TDruk_Formularz_implement::RysujOpisyPol(const void* tab, int32_t high, uint16_t szer, uint16_t wys, uint16_t gr,
                                              uint8_t str) noexcept
{
    Guard([&] { RysujOpisyPol0(tab, high + 1, szer, wys, gr, RObject()->Get_kt(), str); });
}

// Passes kat by way of the record object: kt is set, the form without kat reads it back, and kt is
// cleared.
void TDruk_Formularz_implement::RysujOpisyPol1(const void* tab, int32_t high, uint16_t szer, uint16_t wys, uint16_t gr,
                                               uint16_t kat, uint8_t str) noexcept
{
    Guard([&] {
        RObject()->Set_kt(kat);
        RysujOpisyPol(tab, high, szer, wys, gr, str);
        // kt returns to 0, not to its earlier value: with kt 30 before and kat 90, the entry gets
        // 90 and kt ends as 0. The call above is noexcept, so a failure in it does not skip this
        // line.
        RObject()->Set_kt(0);
    });
}

// Takes wide records even when FModeW is off, unlike the field descriptions.
void TDruk_Formularz_implement::RysujTeksty0(const tRekTekstow* tab, int32_t ile, uint16_t szer, uint16_t wys,
                                             uint16_t gr, uint16_t kat, uint8_t) noexcept
{
    Guard([&] { RecordTexts(pat_Teksty, tab, ile, true, szer, wys, gr, kat); });
}

// Converts the last index to a count and supplies kat from the record object's kt.
void TDruk_Formularz_implement::RysujTeksty(const tRekTekstow* tab, int32_t high, uint16_t szer, uint16_t wys,
                                            uint16_t gr, uint8_t str) noexcept
{
    Guard([&] { RysujTeksty0(tab, high + 1, szer, wys, gr, RObject()->Get_kt(), str); });
}

// Works through kt like RysujOpisyPol1, so a kt set earlier by the module is lost here as well.
void TDruk_Formularz_implement::RysujTeksty1(const tRekTekstow* tab, int32_t high, uint16_t szer, uint16_t wys,
                                             uint16_t gr, uint16_t kat, uint8_t str) noexcept
{
    Guard([&] {
        RObject()->Set_kt(kat);
        RysujTeksty(tab, high, szer, wys, gr, str);
        RObject()->Set_kt(0);
    });
}

// Narrow twin of RysujTeksty0: the texts are copied as bytes and the font name comes from the
// narrow buffer.
void TDruk_Formularz_implement::RysujTeksty0A(const tRekTekstowA* tab, int32_t ile, uint16_t szer, uint16_t wys,
                                              uint16_t gr, uint16_t kat, uint8_t) noexcept
{
    Guard([&] { RecordTexts(pat_Teksty, tab, ile, false, szer, wys, gr, kat); });
}

void TDruk_Formularz_implement::RysujTekstyA(const tRekTekstowA* tab, int32_t high, uint16_t szer, uint16_t wys,
                                             uint16_t gr, uint8_t str) noexcept
{
    Guard([&] { RysujTeksty0A(tab, high + 1, szer, wys, gr, RObject()->Get_kt(), str); });
}

// Leaves kt at 0 afterwards, as the wide form does.
void TDruk_Formularz_implement::RysujTeksty1A(const tRekTekstowA* tab, int32_t high, uint16_t szer, uint16_t wys,
                                              uint16_t gr, uint16_t kat, uint8_t str) noexcept
{
    Guard([&] {
        RObject()->Set_kt(kat);
        RysujTekstyA(tab, high, szer, wys, gr, str);
        RObject()->Set_kt(0);
    });
}

// --- Data fields ------------------------------------------------------------------------------

void TDruk_Formularz_implement::ClearParamBit22()
{
    // The other bits of param are kept: 0x00400005 becomes 0x00000005.
    IRObject* object = RObject();
    object->Set_param(object->Get_param() & ~kParamBit22);
}

void TDruk_Formularz_implement::RecordFields(void* tab, int32_t ile, bool wide, int32_t szer, int32_t wys, uint8_t wyr,
                                             uint8_t nrf, uint8_t rowno, int8_t grKratki, uint8_t str)
{
    // One stride serves both record types below, which holds only while their sizes are equal; the
    // build stops if they drift apart.
    static_assert(sizeof(tRekTekstowWPolach) == sizeof(tRekTekstowWPolachA));
    constexpr size_t size = sizeof(tRekTekstowWPolach);
    // Done before Record, so the bit is cleared even when there is no recording and the call is
    // dropped.
    ClearParamBit22();
    TRProjectArr* entry = Record(pat_Pola, wide ? TFont::Wide : TFont::Ansi);
    if (!entry)
        return;
    auto* hdr = static_cast<TRInfoHdrPola*>(entry->InfoHdr);
    hdr->ile = CountOf(tab, ile);
    // The records are copied as bytes; no pointer in them is exchanged, in contrast to
    // RecordTexts.
    auto* copy = static_cast<char*>(FProjectArr->CopyRecords(tab, hdr->ile, size));
    hdr->tab = copy;
    hdr->szer = szer;
    hdr->wys = wys;
    hdr->wyr = wyr;
    hdr->nrf = nrf;
    hdr->rowno = rowno;
    hdr->grKratki = grKratki;
    hdr->str = str;
    // Modules built before maxZn, paramPola and maskaHi existed leave garbage there: such
    // fields have no maximum and no parameters, in the module's records and in ours.
    if (RObject()->Get_wersjaDIG() == 0) {
        // A count above 0 implies that tab is not null, so both writes have a target. For record 1
        // the bytes cleared are size + 11 to size + 14. Because the module's own array is written
        // too, tab is not const in the entry points.
        for (int32_t i = 0; i < hdr->ile; ++i) {
            std::memset(static_cast<char*>(tab) + size_t(i) * size + kFieldExtraOffset, 0, kFieldExtraSize);
            std::memset(copy + size_t(i) * size + kFieldExtraOffset, 0, kFieldExtraSize);
        }
    }
}

// The plain form is stored like the Ex form, with rowno 0 and grKratki -1 as fixed values.
void TDruk_Formularz_implement::RysujTekstyWPolach0(tRekTekstowWPolach* tab, int32_t ile, int32_t szer, int32_t wys,
                                                    uint8_t wyr, uint8_t nrf, uint8_t str) noexcept
{
    Guard([&] { RecordFields(tab, ile, true, szer, wys, wyr, nrf, 0, -1, str); });
}

void TDruk_Formularz_implement::RysujTekstyWPolach(tRekTekstowWPolach* tab, int32_t high, int32_t szer, int32_t wys,
                                                   uint8_t wyr, uint8_t nrf, uint8_t str) noexcept
{
    Guard([&] {
        RysujTekstyWPolach0(tab, high + 1, szer, wys, wyr, nrf, str);
        ClearParamBit22();
    });
}

// Same as the plain form, except that rowno and grKratki come from the module.
void TDruk_Formularz_implement::RysujTekstyWPolachEx0(tRekTekstowWPolach* tab, int32_t ile, int32_t szer, int32_t wys,
                                                      uint8_t wyr, uint8_t nrf, uint8_t rowno, int8_t grKratki,
                                                      uint8_t str) noexcept
{
    Guard([&] { RecordFields(tab, ile, true, szer, wys, wyr, nrf, rowno, grKratki, str); });
}

void TDruk_Formularz_implement::RysujTekstyWPolachEx(tRekTekstowWPolach* tab, int32_t high, int32_t szer, int32_t wys,
                                                     uint8_t wyr, uint8_t nrf, uint8_t rowno, int8_t grKratki,
                                                     uint8_t str) noexcept
{
    Guard([&] {
        RysujTekstyWPolachEx0(tab, high + 1, szer, wys, wyr, nrf, rowno, grKratki, str);
        ClearParamBit22();
    });
}

// The A forms differ only in the font buffer used for the entry, because both record types have
// the same size.
void TDruk_Formularz_implement::RysujTekstyWPolach0A(tRekTekstowWPolachA* tab, int32_t ile, int32_t szer, int32_t wys,
                                                     uint8_t wyr, uint8_t nrf, uint8_t str) noexcept
{
    Guard([&] { RecordFields(tab, ile, false, szer, wys, wyr, nrf, 0, -1, str); });
}

void TDruk_Formularz_implement::RysujTekstyWPolachA(tRekTekstowWPolachA* tab, int32_t high, int32_t szer, int32_t wys,
                                                    uint8_t wyr, uint8_t nrf, uint8_t str) noexcept
{
    Guard([&] {
        RysujTekstyWPolach0A(tab, high + 1, szer, wys, wyr, nrf, str);
        ClearParamBit22();
    });
}

void TDruk_Formularz_implement::RysujTekstyWPolachEx0A(tRekTekstowWPolachA* tab, int32_t ile, int32_t szer, int32_t wys,
                                                       uint8_t wyr, uint8_t nrf, uint8_t rowno, int8_t grKratki,
                                                       uint8_t str) noexcept
{
    Guard([&] { RecordFields(tab, ile, false, szer, wys, wyr, nrf, rowno, grKratki, str); });
}

void TDruk_Formularz_implement::RysujTekstyWPolachExA(tRekTekstowWPolachA* tab, int32_t high, int32_t szer, int32_t wys,
                                                      uint8_t wyr, uint8_t nrf, uint8_t rowno, int8_t grKratki,
                                                      uint8_t str) noexcept
{
    Guard([&] {
        RysujTekstyWPolachEx0A(tab, high + 1, szer, wys, wyr, nrf, rowno, grKratki, str);
        ClearParamBit22();
    });
}

// --- Field types and pictures ------------------------------------------------------------------

void TDruk_Formularz_implement::RecordTypes(const tRTypowPol* tab, int32_t ile, uint8_t str, bool wide)
{
    // wide selects just the font buffer here. The records are copied with a single size for both
    // entry points.
    TRProjectArr* entry = Record(pat_TypyPol, wide ? TFont::Wide : TFont::Ansi);
    if (!entry)
        return;
    auto* hdr = static_cast<TRInfoHdrTypyPol*>(entry->InfoHdr);
    hdr->ile = CountOf(tab, ile);
    hdr->tab = FProjectArr->CopyRecords(tab, hdr->ile, sizeof(tRTypowPol));
    hdr->str = str;
}

// str is kept in the header of this kind, as it is for frames and data fields.
void TDruk_Formularz_implement::PrzegladajTypyPol0(const tRTypowPol* tab, int32_t ile, uint8_t str) noexcept
{
    Guard([&] { RecordTypes(tab, ile, str, true); });
}

void TDruk_Formularz_implement::PrzegladajTypyPol(const tRTypowPol* tab, int32_t high, uint8_t str) noexcept
{
    PrzegladajTypyPol0(tab, high + 1, str);
}

void TDruk_Formularz_implement::PrzegladajTypyPol0A(const tRTypowPolA* tab, int32_t ile, uint8_t str) noexcept
{
    Guard([&] { RecordTypes(tab, ile, str, false); });
}

void TDruk_Formularz_implement::PrzegladajTypyPolA(const tRTypowPolA* tab, int32_t high, uint8_t str) noexcept
{
    PrzegladajTypyPol0A(tab, high + 1, str);
}

// Two choices are made separately: the entry's font follows FModeW, whereas the encoding of the
// picture names follows the entry point, given in wide.
void TDruk_Formularz_implement::RecordPictures(const tRekRysunkow* tab, int32_t ile, uint8_t tlo, int32_t dane,
                                               bool wide)
{
    TRProjectArr* entry = Record(pat_Rysunki, TFont::ByMode);
    if (!entry)
        return;
    auto* hdr = static_cast<TRInfoHdrRysunki*>(entry->InfoHdr);
    hdr->ile = CountOf(tab, ile);
    auto* copy = static_cast<tRekRysunkow*>(FProjectArr->CopyRecords(tab, hdr->ile, sizeof(tRekRysunkow)));
    constexpr size_t nameOffset = offsetof(tRekRysunkow, nazwa);
    for (int32_t i = 0; i < hdr->ile; ++i) {
        // Both entry points use the same record type, so only the flag says whether nazwa points
        // to UTF-16 or to narrow text. The matching CopyText then replaces it by the recording's
        // own copy.
        void* record = copy + i;
        if (wide)
            WritePointer(record, nameOffset, FProjectArr->CopyText(ReadPointer<const char16_t*>(record, nameOffset)));
        else
            WritePointer(record, nameOffset, FProjectArr->CopyText(ReadPointer<const char*>(record, nameOffset)));
    }
    hdr->tab = copy;
    hdr->tlo = tlo;
    hdr->dane = dane;
}

// Picture calls have no form taking a count, so the step from last index to count is made here.
void TDruk_Formularz_implement::RysujRysunki(const tRekRysunkow* tab, int32_t high, uint8_t tlo, int32_t dane,
                                             uint8_t) noexcept
{
    Guard([&] { RecordPictures(tab, high + 1, tlo, dane, true); });
}

void TDruk_Formularz_implement::RysujRysunkiA(const tRekRysunkow* tab, int32_t high, uint8_t tlo, int32_t dane,
                                              uint8_t) noexcept
{
    Guard([&] { RecordPictures(tab, high + 1, tlo, dane, false); });
}

// --- Field lists ------------------------------------------------------------------------------

QString TDruk_Formularz_implement::ModeText(const void* p) const
{
    // The list records hold untyped text pointers, and FModeW alone decides how they are read. It
    // therefore has to match the module before any list is passed in.
    return FModeW ? WideModuleText(static_cast<const char16_t*>(p)) : AnsiModuleText(static_cast<const char*>(p));
}

// Adds lines "name=text" and makes repeated names distinct. With "12=B" and "12=A" the sorted list
// holds A before B, so they become "12_1=A" and "12_2=B": the suffix follows the text order, not
// the order of the records.
void TDruk_Formularz_implement::AddNumbers(const tRekNumerowPol* tab, int32_t high)
{
    // The list stays sorted between calls, so a call costs its own records, not the
    // whole list. Names made by renaming are looked at again by the next call, which
    // renames a run they form with names already there, as a full sort would.
    std::set<QString> check(FNumerySprawdzic.cbegin(), FNumerySprawdzic.cend());
    // Its names have moved into check; from here on it collects the names that this call makes.
    FNumerySprawdzic.clear();
    for (int32_t i = 0; tab && i <= high; ++i) {
        // A record without a text is left out altogether, and its name is not checked for repeats.
        if (!tab[i].tx)
            continue;
        const QString name = NrPolaPodpolaTx(tab[i].nrPola, tab[i].podnumer);
        const QString line = name + u'=' + ModeText(tab[i].tx);
        FListaNumerowPol.Insert(LowerBound(FListaNumerowPol, line), line);
        check.insert(name);
    }
    // The runs of equal names, all taken before any is renamed.
    std::vector<std::pair<QString, QStringList>> runs;
    // Only names added now or made by the previous call's renaming are examined. A single "12"
    // from an earlier call still counts, because the whole run is looked up in the list.
    for (const QString& name : check) {
        const QString prefix = name + u'=';
        // "12=" sorts ahead of "12=A", so its position is the start of the run of lines named 12.
        int first = LowerBound(FListaNumerowPol, prefix);
        int last = first;
        while (last < FListaNumerowPol.Count() && platform::AnsiSameText(FListaNumerowPol.Names(last), name))
            ++last;
        // A lone name stays as it is. If "12" comes again after an earlier pair was renamed, it is
        // alone and remains "12".
        if (last - first < 2)
            continue;
        QStringList values;
        for (int i = first; i < last; ++i)
            values.append(FListaNumerowPol.ValueFromIndex(i));
        // Deleting from the end keeps the lower indexes of the run valid; the values were saved
        // just before.
        for (int i = last - 1; i >= first; --i)
            FListaNumerowPol.Delete(i);
        runs.emplace_back(name, values);
    }
    for (const auto& [name, values] : runs) {
        for (int k = 0; k < values.size(); ++k) {
            // Suffixes count from 1 within each run, so k = 0 gives "_1".
            const QString renamed = name + u'_' + QString::number(k + 1);
            const QString line = renamed + u'=' + values[k];
            FListaNumerowPol.Insert(LowerBound(FListaNumerowPol, line), line);
            // Remembered for the next call: if that brings another "12_1", the two become "12_1_1"
            // and "12_1_2".
            FNumerySprawdzic.append(renamed);
        }
    }
}

// Both entry points run the same code, because the text encoding comes from FModeW and not from
// the function called.
void TDruk_Formularz_implement::PrzegladajNumeryPol(const tRekNumerowPol* tab, int32_t high, uint8_t) noexcept
{
    Guard([&] { AddNumbers(tab, high); });
}

void TDruk_Formularz_implement::PrzegladajNumeryPolA(const tRekNumerowPol* tab, int32_t high, uint8_t) noexcept
{
    Guard([&] { AddNumbers(tab, high); });
}

// Does two jobs per record: it registers the section with the owning module, then joins the
// field's symbols into one line per field.
void TDruk_Formularz_implement::AddSymbols(const tRekSymboliPol* tab, int32_t high)
{
    for (int32_t i = 0; tab && i <= high; ++i) {
        const tRekSymboliPol& record = tab[i];
        const QString section = ModeText(record.sekcja);
        int sectionIndex = -1;
        if (FTecla3DLL) {
            platform::TStringList& sections = FTecla3DLL->FListaSekcjiFormularza;
            sectionIndex = sections.IndexOf(section);
            // A section already listed keeps the value it was first added with; later records only
            // take its index.
            if (sectionIndex < 0) {
                // The value comes in two halves, the high one shifted by 16 bits: 5 and 1 give 5 +
                // 65536 = 65541.
                const intptr_t value = intptr_t(record.sekcjaWartosc) + (intptr_t(record.sekcjaWartoscHi) << 16);
                // The object slot carries a plain number cast to a pointer, so it must not be
                // dereferenced or deleted as an object.
                sectionIndex = sections.AddObject(section, reinterpret_cast<platform::TObject*>(value));
            }
        }
        const QString key = NrPolaPodpolaTx(record.nrPola, record.podnumer);
        const QString symbol = ModeText(record.symbol);
        // A symbol of "-" adds no line, but its section has already been registered above.
        if (symbol == u"-")
            continue;
        // FSymbolIndex finds the field's line without a search. A second symbol turns "12=A" into
        // "12=A,B"; the section index written with the first symbol is not set again here.
        if (const auto found = FSymbolIndex.constFind(key); found != FSymbolIndex.cend()) {
            FListaSymboli.Put(found.value(), FListaSymboli.Strings(found.value()) + u',' + symbol);
        } else {
            const int index = FListaSymboli.AddObject(key + u'=' + symbol,
                                                      reinterpret_cast<platform::TObject*>(intptr_t(sectionIndex)));
            // The stored index stays right only while lines are appended to FListaSymboli;
            // inserting, deleting or sorting would make it point to another field.
            FSymbolIndex.insert(key, index);
        }
    }
}

void TDruk_Formularz_implement::PrzegladajSymbolePol(const tRekSymboliPol* tab, int32_t high, uint8_t) noexcept
{
    Guard([&] { AddSymbols(tab, high); });
}

void TDruk_Formularz_implement::PrzegladajSymbolePolA(const tRekSymboliPol* tab, int32_t high, uint8_t) noexcept
{
    Guard([&] { AddSymbols(tab, high); });
}

// Here the entry point, not FModeW, tells whether tekst refers to a wide or a narrow text record.
void TDruk_Formularz_implement::AddTextsOfFields(const tRekTekstowDoPol* tab, int32_t high, bool wide)
{
    for (int32_t i = 0; tab && i <= high; ++i) {
        const tRekTekstowDoPol& record = tab[i];
        QString text;
        if (wide) {
            if (const auto* t = static_cast<const tRekTekstow*>(record.tekst))
                text = WideModuleText(t->tx);
        } else if (const auto* t = static_cast<const tRekTekstowA*>(record.tekst); t && t->tx) {
            // The code page is the record's own field; nothing past the terminator is read.
            const int32_t codePage = record.strKodowa == 0 ? 1250 : CharsetToCodePage(record.strKodowa);
            // The length is measured up to the terminator first, since the decoder takes a counted
            // range of bytes. A strKodowa of 0 is decoded as Windows-1250.
            text = platform::DecodeCodePage(QByteArrayView(t->tx, qsizetype(std::strlen(t->tx))), codePage);
        }
        // A record with a nil tekst still gives a line, "name=" with nothing after it. Repeated
        // names are neither joined nor renamed in this list.
        FTekstyDoPol.Add(NrPolaPodpolaTx(record.nrPola, record.podnumer) + u'=' + text);
    }
}

void TDruk_Formularz_implement::PrzegladajTekstyDoPol(const tRekTekstowDoPol* tab, int32_t high, uint8_t) noexcept
{
    Guard([&] { AddTextsOfFields(tab, high, true); });
}

// Narrow twin of PrzegladajTekstyDoPol; each record may name its own character set, so one call
// can mix code pages.
void TDruk_Formularz_implement::PrzegladajTekstyDoPolA(const tRekTekstowDoPol* tab, int32_t high, uint8_t) noexcept
{
    Guard([&] { AddTextsOfFields(tab, high, false); });
}

} // namespace modules
