#pragma once

// The binary interface between the program and a compiled form module.
//
// A form module is a native x86-64 ELF shared library whose file name ends in ".Q3M"
// (any letter case), built by the project's own tool chain (sdk/modulekit helps).
// It holds one form: the drawing code of its pages and its calculation code. This
// header is the whole contract; both sides are compiled against it, so nothing in it
// may change its layout once modules exist.
//
// Calling convention. The x86-64 System V convention takes the place of both calling
// conventions of the original modules; every procedure keeps its parameter order.
// Exports are extern "C"; procedures handed over are plain C function pointers;
// interfaces are abstract C++ classes (virtual tables in slot order, see
// platform/interface.h).
//
// Types at the boundary.
//   Byte, Word, Integer, Cardinal  uint8_t, uint16_t, int32_t, uint32_t
//   SmallInt, ShortInt             int16_t, int8_t
//   Boolean                        bool (one byte, 0 or 1)
//   WordBool                       int16_t (0 false, -1 true)
//   Extended                       long double (80-bit x87; 16 bytes, also inside packed records)
//   TDateTime                      double, days since 30 December 1899
//   Char / AnsiChar                char16_t / char (a Windows-1250 byte)
//   pointer, handle, procedure     a pointer type, or intptr_t where an integer carries one
//                                  (results of DajParamF, its parameter, window handles)
//   WideString in                  const char16_t*, zero-terminated; null is the empty text
//   WideString out                 interfaces::TWideStr of the program's allocator
//                                  (interfaces/widestring.h); the receiver frees it
//   ShortString                    TShortString: a length byte and 255 Windows-1250 bytes,
//                                  passed by pointer, returned by value
//   open array                     a pointer to the first element and the highest index
//                                  (count minus one)
//   method pointer                 a struct of code and object pointers
//   interface                      a pointer to the interface; arguments are lent (no
//                                  reference is added on the receiver's behalf); a result
//                                  carries one reference for the caller
//
// Memory handles. The original modules handed texts over in global memory blocks.
// Here a memory handle is a block of the C library heap (malloc/calloc) cast to
// intptr_t: the program and its modules share that heap, so "locking" a handle is
// the identity and the program frees (free) every handle a module hands over, right
// after copying its text. A zero handle is the empty text.
//
// Text modes. Right after loading, the program asks code 4 (dpf::TextMode); the
// answer 1 puts the module in wide mode for its whole life, anything else in ANSI
// mode. Wide: texts are zero-terminated UTF-16 and the module gets the interfaces
// IPolaFormul, IDruk_Formularz, IRObject, IRObjectPolaFormul. ANSI: texts are
// zero-terminated Windows-1250 bytes and the module gets the twins whose names end
// in A. A text answer is either a text pointer (the text stays the module's; the
// program copies it and never frees it; null is the empty text) or a memory handle
// (above); the table of query codes says which.
//
// Exceptions. Nothing throws across the boundary in either direction: every export,
// procedure and interface operation below is noexcept. A module reports failure
// through its answers, the program through its result codes.
//
// Twins. An operation of an A interface whose argument or result types differ from
// its wide twin carries the suffix A (the original name where it had one), so that
// one class can implement both interfaces; operations of identical shape keep their
// name and are shared.

#include "abi/iinterface.h"
#include "abi/stringlist.h"
#include "abi/widestring.h"

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace interfaces {

static_assert(sizeof(void*) == 8 && sizeof(intptr_t) == 8, "form modules are 64-bit libraries");
static_assert(sizeof(bool) == 1, "Boolean is one byte at the module boundary");
static_assert(sizeof(long double) == 16 && LDBL_MANT_DIG == 64, "Extended is the 80-bit x87 format");

class IPolaFormul;
class IPolaFormulA;
class IPolaFormulEx;
class IRObject;
class IRObjectA;
class IRObjectPolaFormul;
class IRObjectPolaFormulA;
class IDruk_Formularz;
class IDruk_FormularzA;
class IFormulField;

// ===================================================================================
// Small types
// ===================================================================================

// A ShortString: Length bytes of Text are the text (Windows-1250), the rest is unused.
struct TShortString
{
    uint8_t Length;
    char Text[255];
};
static_assert(sizeof(TShortString) == 256);

// A set of the byte values 0 to 255: bit n of byte n / 8 stands for the value n.
struct tTakNie
{
    uint8_t Bits[32];
};
static_assert(sizeof(tTakNie) == 32);

struct TPoint
{
    int32_t X;
    int32_t Y;
};

struct TRect
{
    int32_t Left;
    int32_t Top;
    int32_t Right;
    int32_t Bottom;
};

// The kind of a data field: text, amount, percent, number, date, switch.
enum tTypPola : uint8_t { tp_tekst, tp_kwota, tp_procent, tp_numer, tp_data, tp_przel };

// The kind of a recorded drawing call.
enum TProjectArrTypeId : uint8_t {
    pat_Kreski,
    pat_Obszary,
    pat_Rectangle,
    pat_Ramki,
    pat_Teksty,
    pat_OpisyPol,
    pat_Pola,
    pat_TypyPol,
    pat_Rysunki
};

// A set of date parts, bit n for element n.
using tSkladnikiDaty = uint8_t;
enum tSkladnikDaty : uint8_t { rok, mies, dzien, rok3, rok2, rok1 };

// Kinds of social-insurance contributions and of contribution results.
enum TRodzUbezpZUS : uint8_t { uEmerytalne, uRentowe, uChorobowe, uWypadkowe, uFP, uFGSP, uZdrowotne };
enum TWynikZUS : uint8_t {
    procSkl,
    sklUbezpieczony,
    procUbezpieczony,
    sklPlatnik,
    procPlatnik,
    sklBudzet,
    procBudzet,
    sklPFRON,
    procPFRON,
    sklKosciol,
    procKosciol
};

// The answer of a request to save the documents.
enum TSaveFormulsResult : uint8_t { sfr_NoSave, sfr_Saved, sfr_Cancel };

// An Extended stored in the 10 bytes a packed record gives it.
inline long double ReadExtended10(const uint8_t (&bytes)[10]) noexcept
{
    long double value = 0;
    std::memcpy(&value, bytes, 10);
    return value;
}

inline void WriteExtended10(uint8_t (&bytes)[10], long double value) noexcept
{
    std::memcpy(bytes, &value, 10);
}

// ===================================================================================
// Method pointers and procedure types
// ===================================================================================

// The program's question method: answers the question pytanie into *odp (see the
// question protocol below). Code is called with Data as its first argument.
// pytanie is UTF-16 for a module in wide mode and Windows-1250 bytes in ANSI mode.
struct TClassProcPytanieDoProg
{
    void (*Code)(void* Data, int32_t id, const char16_t* pytanie, intptr_t* odp) noexcept;
    void* Data;
};

// The host-question procedure handed to a field function: calls the question method
// with (id, pytanie, a result variable) and returns that variable.
using TProcPytanieDoProg = intptr_t (*)(TClassProcPytanieDoProg classProcPytanieDoProg, int32_t id,
                                        const char16_t* pytanie) noexcept;

// A method the modules keep in their record objects; the program only stores it.
struct TClassProcDlaDLL
{
    void (*Code)(void* Data, int32_t danaWej, const char16_t* aliasSymbolu, int32_t rozkaz, int32_t param,
                 bool pelneDane, void** odp, bool* ok) noexcept;
    void* Data;
};

// The fields interface argument of the procedures below is IPolaFormul* for a module
// in wide mode and IPolaFormulA* in ANSI mode (a module casts it to its mode's twin);
// null when no calculation call-back object is bound.
using TPolaFormulArg = IInterface*;

// The drawing procedure of one page; Druk is IDruk_Formularz* (wide) or
// IDruk_FormularzA* (ANSI). Which passes come in which order belongs to the page
// converter.
using TPageProc = void (*)(IInterface* Druk, uint8_t Pass) noexcept;

// Export GetPageProc: the drawing procedure of page PageNum (from 1), or null.
using TGetPageProc = TPageProc (*)(uint16_t PageNum) noexcept;
// Export ZerujDruk: resets the module's drawing state into the record object
// (IRObject* in wide mode, IRObjectA* in ANSI mode).
using TZerujDruk = void (*)(IInterface* RObject) noexcept;
// Export DajParamF: the numeric query protocol (codes in namespace dpf).
using tDajParamF = intptr_t (*)(TPolaFormulArg PolaFormul, uint8_t nrParam, intptr_t paramWej) noexcept;
// Export SetPolaFormul (optional): hands the module the fields interface for a
// calculation run; null withdraws it.
using TSetPolaFormul = void (*)(TPolaFormulArg APolaFormul, bool AInit) noexcept;

// The calculation procedure (code 211): calculate field nrPola after field
// nrPolaZmienianego changed.
using TProcObliczenia = void (*)(uint16_t nrPola, uint16_t nrPolaZmienianego, TPolaFormulArg polaFormul) noexcept;
// The formatting procedure (code 212).
using TProcFormatowanie = void (*)(uint16_t nrPola, uint16_t nrPolaZmienianego, TPolaFormulArg polaFormul) noexcept;
// The information procedure (code 213); returns an 8-bit text that stays the module's.
using TProcInfo = const char* (*)(uint8_t nr, TPolaFormulArg polaFormul, uint16_t nrPola) noexcept;
// A field function (its export name answers code 90): a dialog or action of a field.
// param is an empty text.
using TFunkcjaPola = void (*)(TProcPytanieDoProg procPytanieDoProg, TClassProcPytanieDoProg classProcPytanieDoProg,
                              int32_t id, uint16_t nrPola, const char16_t* param) noexcept;

// ===================================================================================
// Exports
// ===================================================================================

// Required (unless the program loads the module for queries only: then only DajParamF).
inline constexpr const char* kExportGetPageProc = "GetPageProc";
inline constexpr const char* kExportZerujDruk = "ZerujDruk";
inline constexpr const char* kExportDajParamF = "DajParamF";
// Optional.
inline constexpr const char* kExportSetPolaFormul = "SetPolaFormul";

// Optional initialisation, called by the program right after the library is loaded
// and before anything else:
//     extern "C" bool FzModuleInitialize() noexcept;
// false refuses: the program unloads the module at once and reports the Windows error
// 1114 (a library whose initialisation failed). It is called once while the library
// stays loaded: loading a module that the program already holds loaded (for another
// form entry) does not call it again.
inline constexpr const char* kExportInitialize = "FzModuleInitialize";
using TFzModuleInitialize = bool (*)() noexcept;

// Optional data resources by name (what the original modules held as raw-data
// resources):
//     extern "C" bool FzModuleResourceData(const char16_t* name, const uint8_t** data,
//                                          int64_t* size) noexcept;
// name is the stored name: the requested name with its first "." replaced by "_",
// compared without regard to ASCII letter case. True and the bytes when the module
// has such a resource; the bytes stay the module's, valid while it is loaded. A
// payload that begins with "ziP" and the byte 1 is a zlib stream, which the program's
// resource loader inflates.
inline constexpr const char* kExportResourceData = "FzModuleResourceData";
using TFzModuleResourceData = bool (*)(const char16_t* name, const uint8_t** data, int64_t* size) noexcept;

// Optional string resources by number:
//     extern "C" int32_t FzModuleResourceString(uint32_t id, char16_t* buffer,
//                                               int32_t capacity) noexcept;
// The text's length in UTF-16 code units, or -1 when there is no string of that
// number. When buffer is not null and capacity exceeds the length, the text and a
// terminating zero are copied into it; otherwise nothing is written.
inline constexpr const char* kExportResourceString = "FzModuleResourceString";
using TFzModuleResourceString = int32_t (*)(uint32_t id, char16_t* buffer, int32_t capacity) noexcept;

// A module answers its version through the version export of every shared library
// of ours (interfaces/versionexport.h).

// ===================================================================================
// The question protocol
// ===================================================================================
//
// A field function may call the host-question procedure it was given with a question
// text (UTF-16 in wide mode, Windows-1250 in ANSI mode); the answer is:
//   "DPF", "GPF"  the fields interface of the bound calculation call-back object
//                 (IPolaFormul* in wide mode, IPolaFormulA* in ANSI mode), lent; 0 when
//                 none is bound;
//   "GFWH"        the parent window handle the program gave when it started the field
//                 function run (the last run's outside a run; 0 before any run);
//   other         0.
// The id argument is not looked at.
inline constexpr const char* kQuestionDPF = "DPF";
inline constexpr const char* kQuestionGPF = "GPF";
inline constexpr const char* kQuestionGFWH = "GFWH";

// ===================================================================================
// DajParamF: the numeric query protocol
// ===================================================================================
//
// DajParamF(first, code, param). first is null or "fields" (the fields interface of
// the bound call-back object, null when none is bound). A module answers 0 to a code
// it does not serve; the program reads 0 as "none", "no" or the empty text. Result
// forms: integer, T (text pointer), H (memory handle), address (a procedure).
namespace dpf {
//                                            first   param                          result
inline constexpr uint8_t ModuleVersion = 0; // nil  0                        interface version of the module
inline constexpr uint8_t PrintMargins = 1; // nil  page | two-page flag<<16  X<<16 | Y, default print margins
inline constexpr uint8_t PageCount = 2; // nil  1 spreads, 0 pages       number of pages
inline constexpr uint8_t TextMode = 4; // nil  0                        1 = wide mode
inline constexpr uint8_t DualPagePages = 8; // nil  spread number            page 1 | page 2<<16 (0 none)
inline constexpr uint8_t SetFontName1 = 9; // nil  text pointer             sets the first font face name
inline constexpr uint8_t SetFontName2 = 10; // nil  text pointer             sets the second font face name
inline constexpr uint8_t DefaultFontName1 = 11; // nil  0                        T first default font face name
inline constexpr uint8_t ProponowanyOpis = 41; // fields 0                      H proposed document description
inline constexpr uint8_t ColorCountMinusOne = 42; // nil  0                        colour-table length minus one
inline constexpr uint8_t ColorValue = 43; // nil  colour number from 1     colour value
inline constexpr uint8_t DefaultFontName2 = 47; // nil  0                        T second default font face name
inline constexpr uint8_t FormulSymbol = 51; // fields 0                      T form symbol
inline constexpr uint8_t FormulFamilySymbol = 52; // nil  0                        T form family symbol
inline constexpr uint8_t FormulShortCaption = 53; // nil  0                        T short form title
inline constexpr uint8_t FormulCaption = 54; // nil  0                        T form title
inline constexpr uint8_t FieldCalcQueue = 57; // fields 0                      H calculation queue
inline constexpr uint8_t FieldTabsQueue = 65; // fields 0                      H tab-order queue
inline constexpr uint8_t EmptyFieldsCrossedOut = 66; // nil  0                        non-zero = yes
inline constexpr uint8_t PageOrientation = 67; // nil  0                        H lines "page=1" per turned page
inline constexpr uint8_t TabPomocy = 75; // nil  0                        H help table
inline constexpr uint8_t TabWyboru = 76; // fields field<<16              H choice table of a field
inline constexpr uint8_t Subfields = 81; // fields 0                      H sub-field table
inline constexpr uint8_t AutoWchodzenieWPodpola = 82; // fields 0                     non-zero = yes
inline constexpr uint8_t TabAliasowSymboli = 83; // fields 0                      H symbol alias table
inline constexpr uint8_t TabZaleznosciPol = 84; // fields 0                      H field dependency table
inline constexpr uint8_t FormulGroups = 86; // nil  0                        T groups, ";" or "\" between
inline constexpr uint8_t FormulSubgroups = 87; // nil  0                        T subgroups, ";" between
inline constexpr uint8_t FormulVersion = 88; // nil  0                        signed; < 0 test, > 10000 withdrawn
inline constexpr uint8_t FieldFunctionName = 90; // fields field<<16              T export name of the field function
inline constexpr uint8_t TabPolZwiazanych = 92; // fields 0                      H related fields
inline constexpr uint8_t StopienKontroli = 93; // nil  0                        1 none, 2 basic, 3+ extended
inline constexpr uint8_t DataWaznosciDo = 94; // nil  0                        packed date, last day of validity
inline constexpr uint8_t DataWaznosciOd = 95; // nil  0                        packed date, first day of validity
inline constexpr uint8_t DefaultColors = 96; // nil  1..4                     default colour number (1 lines, 3 texts)
inline constexpr uint8_t FormulFamilyCaption = 97; // nil  0                        T form family title
inline constexpr uint8_t DateFormat = 104; // nil  0                        H date format
inline constexpr uint8_t Separators = 109; // nil  0                        packed separators
inline constexpr uint8_t StrictDependencies = 115; // fields 0                      non-zero = yes
inline constexpr uint8_t ProcObliczenia = 211; // fields 0                      address of TProcObliczenia
inline constexpr uint8_t ProcFormatowanie = 212; // fields 0                      address of TProcFormatowanie
inline constexpr uint8_t ProcInfo = 213; // fields 0                      address of TProcInfo
inline constexpr uint8_t DataStreamDefault = 214; // nil  0                        H default data-stream text
inline constexpr uint8_t DataStream = 215; // fields 0                      H data-stream text of the document
inline constexpr uint8_t DigXName = 216; // fields 0                      H name of the e-declaration package
inline constexpr uint8_t KontrolaUjemnychWartosci = 217; // nil 0                     1 = negative values are controlled
inline constexpr uint8_t DigXPackID = 218; // fields 0                      H identifier of that package
inline constexpr uint8_t ModuleFileName = 219; // nil  memory handle            ignored; the module's own file
inline constexpr uint8_t Scripts = 220; // nil  0                        T scripts text
inline constexpr uint8_t ZalacznikDolaczony = 222; // attachment's IPolaFormulEx 0  ignored; an attachment was joined
inline constexpr uint8_t ZalacznikOdlaczony = 223; // attachment's IPolaFormulEx 0  ignored; an attachment was detached
inline constexpr uint8_t TrybObliczen = 224; // fields 0                      byte, calculation mode
inline constexpr uint8_t ToCalculate = 225; // fields 0                      non-zero = calculate the document
inline constexpr uint8_t InitValues = 226; // fields 0                      ignored; initialise field values
inline constexpr uint8_t UpdateBeforeClose = 227; // fields 0                      ignored; document about to close
inline constexpr uint8_t UpdateBeforeSave = 228; // fields 0                      ignored; document about to be saved
} // namespace dpf

// Code 219: the program hands the module a zero-filled heap block of 4 bytes per
// character of the module's file name, holding the full file name as UTF-16 in both
// modes (paths with "/"); the program frees it right after the call.
//
// Packed values:
//   packed date        year << 16 | month << 8 | day (0 = no date);
//   packed separators  byte 0 decimal character, byte 1 thousands character (8-bit
//                      codes), byte 2 thousands separator used + 1, byte 3 amounts end
//                      without decimals + 1; below 65536: the thousands separator is
//                      used and amounts end with decimals;
//   margins, spreads   two 16-bit halves as stated in the table.
constexpr uint32_t PackDate(uint32_t year, uint32_t month, uint32_t day) noexcept
{
    return year << 16 | month << 8 | day;
}

// ===================================================================================
// Records that modules pass to the drawing call-backs
// ===================================================================================
//
// Packed (no alignment gaps), little-endian; coordinates are signed 16-bit values in
// the module's units (tenths of a millimetre). Text pointers point into the module's
// memory: UTF-16 for a module in wide mode (which draws through IDruk_Formularz),
// Windows-1250 for one in ANSI mode (IDruk_FormularzA); where a record has no A twin,
// its text pointers are const void* and the module's text mode decides. Pointers are
// 8 bytes here, so records that hold one are larger than in the original 32-bit
// modules.
#pragma pack(push, 1)

struct tRekKreski
{
    int16_t x1, y1, x2, y2;
    int16_t gr; // width and style bits
};
using tRekRectangle = tRekKreski;

struct tRekObszarow
{
    int16_t x1, y1, x2, y2;
};

struct tRekTekstow
{
    int16_t x1, y1, x2;
    char16_t tw;
    uint16_t akapit;
    int16_t szerZnaku;
    const char16_t* tx;
    int16_t nrRes;
};

struct tRekTekstowA
{
    int16_t x1, y1, x2;
    char tw;
    uint16_t akapit;
    int16_t szerZnaku;
    const char* tx;
    int16_t nrRes;
};

// The frame of a bit field.
struct tRekProstokatow
{
    uint16_t nrp;
    uint8_t nrRamki;
    int16_t x1, y1, gr;
    uint8_t p;
    uint8_t typ;
};

// A data field. The 8 bytes from offset 11 are read in two views: the text pointer
// tx, or maxZn followed by zapas or by paramPola and maskaHi (the last four bytes
// are then unused). The program zeroes maxZn, paramPola and maskaHi of modules whose
// record object reports wersjaDIG 0.
struct tRekTekstowWPolach
{
    uint16_t nrp;
    int16_t xl, xp, xs, y1;
    uint8_t maxLin;
    union
    {
        const char16_t* tx;
        struct
        {
            uint16_t maxZn;
            union
            {
                uint16_t zapas;
                struct
                {
                    uint8_t paramPola;
                    uint8_t maskaHi; // also zapas2
                };
            };
        };
    };
};

struct tRekTekstowWPolachA
{
    uint16_t nrp;
    int16_t xl, xp, xs, y1;
    uint8_t maxLin;
    union
    {
        const char* tx;
        struct
        {
            uint16_t maxZn;
            union
            {
                uint16_t zapas;
                struct
                {
                    uint8_t paramPola;
                    uint8_t maskaHi;
                };
            };
        };
    };
};

// The type of a field. zaokr is the rounding step, an Extended held as a whole
// long double (its 80 bits and 6 bytes of padding) so that modules write it directly.
struct tRTypowPol
{
    uint16_t nrPola;
    tTypPola typ;
    long double zaokr;
    uint8_t dokl;
    uint8_t obcGr;
    tSkladnikiDaty skladDaty;
};
using tRTypowPolA = tRTypowPol;

// A field-number text; tx null means no entry.
struct tRekNumerowPol
{
    uint16_t nrPola;
    uint8_t podnumer; // 0 = main field
    const void* tx;
};

// A text belonging to a field: tekst points at a tRekTekstow (IDruk_Formularz) or a
// tRekTekstowA (IDruk_FormularzA) whose tx is the text. strKodowa names the code page
// of an 8-bit text: 0 for Windows-1250, otherwise a Windows character-set number (238,
// 204, ...) or, from 1000 on, the code page itself. Wide texts ignore it. The program
// reads nothing past a text's terminating zero.
struct tRekTekstowDoPol
{
    uint16_t nrPola;
    uint8_t podnumer;
    const void* tekst;
    int32_t strKodowa;
};

// A field symbol ("-" means none) and the form section it belongs to; the section
// value is sekcjaWartosc | sekcjaWartoscHi << 16.
struct tRekSymboliPol
{
    uint16_t nrPola;
    uint8_t podnumer;
    const void* symbol;
    const void* sekcja;
    uint16_t sekcjaWartosc;
    uint8_t sekcjaWartoscHi;
};

// A picture; nazwa is its file name. The two single bytes are never read.
struct tRekRysunkow
{
    int16_t x1, y1, x2, y2;
    uint8_t reserved1;
    const void* nazwa;
    uint8_t reserved2;
};

#pragma pack(pop)

// Not packed: a number buffer entry of the record objects.
struct tRBufDlaNr
{
    uint16_t nrPola;
    int32_t offset;
};

// One page-procedure entry of the settings object's page table.
struct tRProcStron
{
    void* proc;
};

static_assert(sizeof(tRekKreski) == 10 && sizeof(tRekObszarow) == 8);
static_assert(sizeof(tRekTekstow) == 22 && offsetof(tRekTekstow, tx) == 12 && offsetof(tRekTekstow, nrRes) == 20);
static_assert(sizeof(tRekTekstowA) == 21 && offsetof(tRekTekstowA, tx) == 11);
static_assert(sizeof(tRekProstokatow) == 11 && offsetof(tRekProstokatow, typ) == 10);
static_assert(sizeof(tRekTekstowWPolach) == 19 && offsetof(tRekTekstowWPolach, tx) == 11);
static_assert(sizeof(tRekTekstowWPolachA) == 19);
static_assert(sizeof(tRTypowPol) == 22 && offsetof(tRTypowPol, zaokr) == 3 && offsetof(tRTypowPol, dokl) == 19
              && offsetof(tRTypowPol, skladDaty) == 21);
static_assert(sizeof(tRekNumerowPol) == 11 && offsetof(tRekNumerowPol, tx) == 3);
static_assert(sizeof(tRekTekstowDoPol) == 15 && offsetof(tRekTekstowDoPol, tekst) == 3
              && offsetof(tRekTekstowDoPol, strKodowa) == 11);
static_assert(sizeof(tRekSymboliPol) == 22 && offsetof(tRekSymboliPol, sekcjaWartosc) == 19);
static_assert(sizeof(tRekRysunkow) == 18 && offsetof(tRekRysunkow, nazwa) == 9);
static_assert(sizeof(tRBufDlaNr) == 8);

// Capacities of the modules' fixed arrays.
inline constexpr int32_t kTabRekCapacity = 2000; // tTabRekKreski, tTabRekTekstow, ...
inline constexpr int32_t kBufNrCapacity = 1001; // tBufNr
inline constexpr int32_t kTabKolorCapacity = 10; // tTabKolor
inline constexpr int32_t kTabProcStronCapacity = 1000; // tTabProcStron

using pBufNr = tRBufDlaNr*;
using pTabKolor = int32_t*;
using pTabProcStron = tRProcStron*;

// ===================================================================================
// Record object: the drawing state a module keeps in the program while it draws
// ===================================================================================
//
// 69 properties; after the reference-counting operations one getter per property in
// this order, then one setter per property but czcionka in the same order. Text
// pointers that a getter returns stay the object's (valid until the property changes
// or, for the A twin's copies, until the next read). czcionka is a 50-byte buffer of
// the object's own (25 UTF-16 code units, or 50 bytes in the A twin) into which the
// module writes a zero-terminated font name; each twin has its own buffer.
// listaSw: the getter's result carries a reference for the caller; the setter keeps
// its own reference.
class IRObject : public IInterface
{
    FZ_INTERFACE(IRObject, IInterface)
public:
    virtual bool Get_bezBlokady() noexcept = 0;
    virtual bool Get_blokadaRysowania() noexcept = 0;
    virtual uintptr_t Get_bufGlobal() noexcept = 0;
    virtual pBufNr Get_bufNr() noexcept = 0;
    virtual const char16_t* Get_bufTx() noexcept = 0;
    virtual const char16_t* Get_bufTxGr() noexcept = 0;
    virtual TClassProcDlaDLL Get_classProc() noexcept = 0;
    virtual uint8_t Get_coIlePetla() noexcept = 0;
    virtual char16_t* Get_czcionka() noexcept = 0;
    virtual bool Get_czyLiczenie() noexcept = 0;
    virtual bool Get_czyMnozenie() noexcept = 0;
    virtual bool Get_czySzukaniePola() noexcept = 0;
    virtual bool Get_czySzukaniePoleWgPoz() noexcept = 0;
    virtual intptr_t Get_DCIn() noexcept = 0;
    virtual intptr_t Get_DCOut() noexcept = 0;
    virtual const char16_t* Get_dlaSekcji() noexcept = 0;
    virtual uint8_t Get_dokl() noexcept = 0;
    virtual void* Get_exportProc() noexcept = 0;
    virtual int32_t Get_grPodstawowa_kratka() noexcept = 0;
    virtual int32_t Get_grPodstawowa_kreski() noexcept = 0;
    virtual uint16_t Get_ilePol() noexcept = 0;
    virtual bool Get_jestPole() noexcept = 0;
    virtual uint16_t Get_kt() noexcept = 0;
    virtual int32_t Get_licznikPetliMessage() noexcept = 0;
    virtual IStringList* Get_listaSw() noexcept = 0;
    virtual int32_t Get_maxKolorow() noexcept = 0;
    virtual uint8_t Get_maxLin() noexcept = 0;
    virtual uint16_t Get_maxPol() noexcept = 0;
    virtual int32_t Get_maxX() noexcept = 0;
    virtual int32_t Get_maxY() noexcept = 0;
    virtual int32_t Get_minX() noexcept = 0;
    virtual int32_t Get_minY() noexcept = 0;
    virtual const char16_t* Get_nPlFont() noexcept = 0;
    virtual const char16_t* Get_nPlfont2() noexcept = 0;
    virtual uint8_t Get_nrKoloru() noexcept = 0;
    virtual uint8_t Get_nrKoloruBrush() noexcept = 0;
    virtual uint8_t Get_nrKoloruGlownego_kratki() noexcept = 0;
    virtual uint8_t Get_nrKoloruGlownego_kreski() noexcept = 0;
    virtual uint8_t Get_nrKoloruGlownego_napisow() noexcept = 0;
    virtual uint8_t Get_nrKoloruGlownego_ramki() noexcept = 0;
    virtual uint16_t Get_nrPolaDoOdsw() noexcept = 0;
    virtual uint16_t Get_nrStronicy() noexcept = 0;
    virtual bool Get_obcGr() noexcept = 0;
    virtual bool Get_odstepPrzedGroszami() noexcept = 0;
    virtual int32_t Get_param() noexcept = 0;
    virtual int32_t Get_przesX() noexcept = 0;
    virtual uint8_t Get_rodzajPola() noexcept = 0;
    virtual TRect Get_rysRect() noexcept = 0;
    virtual char16_t Get_separatorDaty() noexcept = 0;
    virtual tSkladnikiDaty Get_skladDaty() noexcept = 0;
    virtual int32_t Get_strKodowa() noexcept = 0;
    virtual int32_t Get_strKodowaFont() noexcept = 0;
    virtual uint16_t Get_stylBrush() noexcept = 0;
    virtual int32_t Get_szerStopki() noexcept = 0;
    virtual TPoint Get_szukanaPoz() noexcept = 0;
    virtual uint16_t Get_szukanyNumerPola() noexcept = 0;
    virtual uint8_t Get_szukanyPodnumer() noexcept = 0;
    virtual pTabKolor Get_tabKolor() noexcept = 0;
    virtual uint32_t Get_tekstDlaPola() noexcept = 0;
    virtual const char16_t* Get_trescStopki() noexcept = 0;
    virtual bool Get_tworzListeNumerowPol() noexcept = 0;
    virtual bool Get_tworzListeSekcji() noexcept = 0;
    virtual bool Get_tworzListeSymboli() noexcept = 0;
    virtual tTypPola Get_typPola() noexcept = 0;
    virtual uint8_t Get_wersjaDIG() noexcept = 0;
    virtual intptr_t Get_wnd() noexcept = 0;
    virtual bool Get_zakonczRys() noexcept = 0;
    virtual long double Get_zaokr() noexcept = 0;
    virtual char16_t Get_znakDec() noexcept = 0;

    virtual void Set_bezBlokady(bool Value) noexcept = 0;
    virtual void Set_blokadaRysowania(bool Value) noexcept = 0;
    virtual void Set_bufGlobal(uintptr_t Value) noexcept = 0;
    virtual void Set_bufNr(pBufNr Value) noexcept = 0;
    virtual void Set_bufTx(const char16_t* Value) noexcept = 0;
    virtual void Set_bufTxGr(const char16_t* Value) noexcept = 0;
    virtual void Set_classProc(TClassProcDlaDLL Value) noexcept = 0;
    virtual void Set_coIlePetla(uint8_t Value) noexcept = 0;
    virtual void Set_czyLiczenie(bool Value) noexcept = 0;
    virtual void Set_czyMnozenie(bool Value) noexcept = 0;
    virtual void Set_czySzukaniePola(bool Value) noexcept = 0;
    virtual void Set_czySzukaniePoleWgPoz(bool Value) noexcept = 0;
    virtual void Set_DCIn(intptr_t Value) noexcept = 0;
    virtual void Set_DCOut(intptr_t Value) noexcept = 0;
    virtual void Set_dlaSekcji(const char16_t* Value) noexcept = 0;
    virtual void Set_dokl(uint8_t Value) noexcept = 0;
    virtual void Set_exportProc(void* Value) noexcept = 0;
    virtual void Set_grPodstawowa_kratka(int32_t Value) noexcept = 0;
    virtual void Set_grPodstawowa_kreski(int32_t Value) noexcept = 0;
    virtual void Set_ilePol(uint16_t Value) noexcept = 0;
    virtual void Set_jestPole(bool Value) noexcept = 0;
    virtual void Set_kt(uint16_t Value) noexcept = 0;
    virtual void Set_licznikPetliMessage(int32_t Value) noexcept = 0;
    virtual void Set_listaSw(IStringList* Value) noexcept = 0;
    virtual void Set_maxKolorow(int32_t Value) noexcept = 0;
    virtual void Set_maxLin(uint8_t Value) noexcept = 0;
    virtual void Set_maxPol(uint16_t Value) noexcept = 0;
    virtual void Set_maxX(int32_t Value) noexcept = 0;
    virtual void Set_maxY(int32_t Value) noexcept = 0;
    virtual void Set_minX(int32_t Value) noexcept = 0;
    virtual void Set_minY(int32_t Value) noexcept = 0;
    virtual void Set_nPlFont(const char16_t* Value) noexcept = 0;
    virtual void Set_nPlfont2(const char16_t* Value) noexcept = 0;
    virtual void Set_nrKoloru(uint8_t Value) noexcept = 0;
    virtual void Set_nrKoloruBrush(uint8_t Value) noexcept = 0;
    virtual void Set_nrKoloruGlownego_kratki(uint8_t Value) noexcept = 0;
    virtual void Set_nrKoloruGlownego_kreski(uint8_t Value) noexcept = 0;
    virtual void Set_nrKoloruGlownego_napisow(uint8_t Value) noexcept = 0;
    virtual void Set_nrKoloruGlownego_ramki(uint8_t Value) noexcept = 0;
    virtual void Set_nrPolaDoOdsw(uint16_t Value) noexcept = 0;
    virtual void Set_nrStronicy(uint16_t Value) noexcept = 0;
    virtual void Set_obcGr(bool Value) noexcept = 0;
    virtual void Set_odstepPrzedGroszami(bool Value) noexcept = 0;
    virtual void Set_param(int32_t Value) noexcept = 0;
    virtual void Set_przesX(int32_t Value) noexcept = 0;
    virtual void Set_rodzajPola(uint8_t Value) noexcept = 0;
    virtual void Set_rysRect(const TRect* Value) noexcept = 0;
    virtual void Set_separatorDaty(char16_t Value) noexcept = 0;
    virtual void Set_skladDaty(tSkladnikiDaty Value) noexcept = 0;
    virtual void Set_strKodowa(int32_t Value) noexcept = 0;
    virtual void Set_strKodowaFont(int32_t Value) noexcept = 0;
    virtual void Set_stylBrush(uint16_t Value) noexcept = 0;
    virtual void Set_szerStopki(int32_t Value) noexcept = 0;
    virtual void Set_szukanaPoz(const TPoint* Value) noexcept = 0;
    virtual void Set_szukanyNumerPola(uint16_t Value) noexcept = 0;
    virtual void Set_szukanyPodnumer(uint8_t Value) noexcept = 0;
    virtual void Set_tabKolor(pTabKolor Value) noexcept = 0;
    virtual void Set_tekstDlaPola(uint32_t Value) noexcept = 0;
    virtual void Set_trescStopki(const char16_t* Value) noexcept = 0;
    virtual void Set_tworzListeNumerowPol(bool Value) noexcept = 0;
    virtual void Set_tworzListeSekcji(bool Value) noexcept = 0;
    virtual void Set_tworzListeSymboli(bool Value) noexcept = 0;
    virtual void Set_typPola(tTypPola Value) noexcept = 0;
    virtual void Set_wersjaDIG(uint8_t Value) noexcept = 0;
    virtual void Set_wnd(intptr_t Value) noexcept = 0;
    virtual void Set_zakonczRys(bool Value) noexcept = 0;
    virtual void Set_zaokr(long double Value) noexcept = 0;
    virtual void Set_znakDec(char16_t Value) noexcept = 0;
};

// The ANSI twin of IRObject, over the same properties: texts are Windows-1250 bytes,
// characters single bytes.
class IRObjectA : public IInterface
{
    FZ_INTERFACE(IRObjectA, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{C004F63B-86F9-4103-BFEE-350B440E03BE}");

    virtual bool Get_bezBlokady() noexcept = 0;
    virtual bool Get_blokadaRysowania() noexcept = 0;
    virtual uintptr_t Get_bufGlobal() noexcept = 0;
    virtual pBufNr Get_bufNr() noexcept = 0;
    virtual const char* Get_bufTxA() noexcept = 0;
    virtual const char* Get_bufTxGrA() noexcept = 0;
    virtual TClassProcDlaDLL Get_classProc() noexcept = 0;
    virtual uint8_t Get_coIlePetla() noexcept = 0;
    virtual char* Get_czcionkaA() noexcept = 0;
    virtual bool Get_czyLiczenie() noexcept = 0;
    virtual bool Get_czyMnozenie() noexcept = 0;
    virtual bool Get_czySzukaniePola() noexcept = 0;
    virtual bool Get_czySzukaniePoleWgPoz() noexcept = 0;
    virtual intptr_t Get_DCIn() noexcept = 0;
    virtual intptr_t Get_DCOut() noexcept = 0;
    virtual const char* Get_dlaSekcjiA() noexcept = 0;
    virtual uint8_t Get_dokl() noexcept = 0;
    virtual void* Get_exportProc() noexcept = 0;
    virtual int32_t Get_grPodstawowa_kratka() noexcept = 0;
    virtual int32_t Get_grPodstawowa_kreski() noexcept = 0;
    virtual uint16_t Get_ilePol() noexcept = 0;
    virtual bool Get_jestPole() noexcept = 0;
    virtual uint16_t Get_kt() noexcept = 0;
    virtual int32_t Get_licznikPetliMessage() noexcept = 0;
    virtual IStringList* Get_listaSw() noexcept = 0;
    virtual int32_t Get_maxKolorow() noexcept = 0;
    virtual uint8_t Get_maxLin() noexcept = 0;
    virtual uint16_t Get_maxPol() noexcept = 0;
    virtual int32_t Get_maxX() noexcept = 0;
    virtual int32_t Get_maxY() noexcept = 0;
    virtual int32_t Get_minX() noexcept = 0;
    virtual int32_t Get_minY() noexcept = 0;
    virtual const char* Get_nPlFontA() noexcept = 0;
    virtual const char* Get_nPlfont2A() noexcept = 0;
    virtual uint8_t Get_nrKoloru() noexcept = 0;
    virtual uint8_t Get_nrKoloruBrush() noexcept = 0;
    virtual uint8_t Get_nrKoloruGlownego_kratki() noexcept = 0;
    virtual uint8_t Get_nrKoloruGlownego_kreski() noexcept = 0;
    virtual uint8_t Get_nrKoloruGlownego_napisow() noexcept = 0;
    virtual uint8_t Get_nrKoloruGlownego_ramki() noexcept = 0;
    virtual uint16_t Get_nrPolaDoOdsw() noexcept = 0;
    virtual uint16_t Get_nrStronicy() noexcept = 0;
    virtual bool Get_obcGr() noexcept = 0;
    virtual bool Get_odstepPrzedGroszami() noexcept = 0;
    virtual int32_t Get_param() noexcept = 0;
    virtual int32_t Get_przesX() noexcept = 0;
    virtual uint8_t Get_rodzajPola() noexcept = 0;
    virtual TRect Get_rysRect() noexcept = 0;
    virtual char Get_separatorDatyA() noexcept = 0;
    virtual tSkladnikiDaty Get_skladDaty() noexcept = 0;
    virtual int32_t Get_strKodowa() noexcept = 0;
    virtual int32_t Get_strKodowaFont() noexcept = 0;
    virtual uint16_t Get_stylBrush() noexcept = 0;
    virtual int32_t Get_szerStopki() noexcept = 0;
    virtual TPoint Get_szukanaPoz() noexcept = 0;
    virtual uint16_t Get_szukanyNumerPola() noexcept = 0;
    virtual uint8_t Get_szukanyPodnumer() noexcept = 0;
    virtual pTabKolor Get_tabKolor() noexcept = 0;
    virtual uint32_t Get_tekstDlaPola() noexcept = 0;
    virtual const char* Get_trescStopkiA() noexcept = 0;
    virtual bool Get_tworzListeNumerowPol() noexcept = 0;
    virtual bool Get_tworzListeSekcji() noexcept = 0;
    virtual bool Get_tworzListeSymboli() noexcept = 0;
    virtual tTypPola Get_typPola() noexcept = 0;
    virtual uint8_t Get_wersjaDIG() noexcept = 0;
    virtual intptr_t Get_wnd() noexcept = 0;
    virtual bool Get_zakonczRys() noexcept = 0;
    virtual long double Get_zaokr() noexcept = 0;
    virtual char Get_znakDecA() noexcept = 0;

    virtual void Set_bezBlokady(bool Value) noexcept = 0;
    virtual void Set_blokadaRysowania(bool Value) noexcept = 0;
    virtual void Set_bufGlobal(uintptr_t Value) noexcept = 0;
    virtual void Set_bufNr(pBufNr Value) noexcept = 0;
    virtual void Set_bufTxA(const char* Value) noexcept = 0;
    virtual void Set_bufTxGrA(const char* Value) noexcept = 0;
    virtual void Set_classProc(TClassProcDlaDLL Value) noexcept = 0;
    virtual void Set_coIlePetla(uint8_t Value) noexcept = 0;
    virtual void Set_czyLiczenie(bool Value) noexcept = 0;
    virtual void Set_czyMnozenie(bool Value) noexcept = 0;
    virtual void Set_czySzukaniePola(bool Value) noexcept = 0;
    virtual void Set_czySzukaniePoleWgPoz(bool Value) noexcept = 0;
    virtual void Set_DCIn(intptr_t Value) noexcept = 0;
    virtual void Set_DCOut(intptr_t Value) noexcept = 0;
    virtual void Set_dlaSekcjiA(const char* Value) noexcept = 0;
    virtual void Set_dokl(uint8_t Value) noexcept = 0;
    virtual void Set_exportProc(void* Value) noexcept = 0;
    virtual void Set_grPodstawowa_kratka(int32_t Value) noexcept = 0;
    virtual void Set_grPodstawowa_kreski(int32_t Value) noexcept = 0;
    virtual void Set_ilePol(uint16_t Value) noexcept = 0;
    virtual void Set_jestPole(bool Value) noexcept = 0;
    virtual void Set_kt(uint16_t Value) noexcept = 0;
    virtual void Set_licznikPetliMessage(int32_t Value) noexcept = 0;
    virtual void Set_listaSw(IStringList* Value) noexcept = 0;
    virtual void Set_maxKolorow(int32_t Value) noexcept = 0;
    virtual void Set_maxLin(uint8_t Value) noexcept = 0;
    virtual void Set_maxPol(uint16_t Value) noexcept = 0;
    virtual void Set_maxX(int32_t Value) noexcept = 0;
    virtual void Set_maxY(int32_t Value) noexcept = 0;
    virtual void Set_minX(int32_t Value) noexcept = 0;
    virtual void Set_minY(int32_t Value) noexcept = 0;
    virtual void Set_nPlFontA(const char* Value) noexcept = 0;
    virtual void Set_nPlfont2A(const char* Value) noexcept = 0;
    virtual void Set_nrKoloru(uint8_t Value) noexcept = 0;
    virtual void Set_nrKoloruBrush(uint8_t Value) noexcept = 0;
    virtual void Set_nrKoloruGlownego_kratki(uint8_t Value) noexcept = 0;
    virtual void Set_nrKoloruGlownego_kreski(uint8_t Value) noexcept = 0;
    virtual void Set_nrKoloruGlownego_napisow(uint8_t Value) noexcept = 0;
    virtual void Set_nrKoloruGlownego_ramki(uint8_t Value) noexcept = 0;
    virtual void Set_nrPolaDoOdsw(uint16_t Value) noexcept = 0;
    virtual void Set_nrStronicy(uint16_t Value) noexcept = 0;
    virtual void Set_obcGr(bool Value) noexcept = 0;
    virtual void Set_odstepPrzedGroszami(bool Value) noexcept = 0;
    virtual void Set_param(int32_t Value) noexcept = 0;
    virtual void Set_przesX(int32_t Value) noexcept = 0;
    virtual void Set_rodzajPola(uint8_t Value) noexcept = 0;
    virtual void Set_rysRect(const TRect* Value) noexcept = 0;
    virtual void Set_separatorDatyA(char Value) noexcept = 0;
    virtual void Set_skladDaty(tSkladnikiDaty Value) noexcept = 0;
    virtual void Set_strKodowa(int32_t Value) noexcept = 0;
    virtual void Set_strKodowaFont(int32_t Value) noexcept = 0;
    virtual void Set_stylBrush(uint16_t Value) noexcept = 0;
    virtual void Set_szerStopki(int32_t Value) noexcept = 0;
    virtual void Set_szukanaPoz(const TPoint* Value) noexcept = 0;
    virtual void Set_szukanyNumerPola(uint16_t Value) noexcept = 0;
    virtual void Set_szukanyPodnumer(uint8_t Value) noexcept = 0;
    virtual void Set_tabKolor(pTabKolor Value) noexcept = 0;
    virtual void Set_tekstDlaPola(uint32_t Value) noexcept = 0;
    virtual void Set_trescStopkiA(const char* Value) noexcept = 0;
    virtual void Set_tworzListeNumerowPol(bool Value) noexcept = 0;
    virtual void Set_tworzListeSekcji(bool Value) noexcept = 0;
    virtual void Set_tworzListeSymboli(bool Value) noexcept = 0;
    virtual void Set_typPola(tTypPola Value) noexcept = 0;
    virtual void Set_wersjaDIG(uint8_t Value) noexcept = 0;
    virtual void Set_wnd(intptr_t Value) noexcept = 0;
    virtual void Set_zakonczRys(bool Value) noexcept = 0;
    virtual void Set_zaokr(long double Value) noexcept = 0;
    virtual void Set_znakDecA(char Value) noexcept = 0;
};

// ===================================================================================
// Drawing call-backs: how a module describes a page
// ===================================================================================
//
// The program passes one of these to a page's drawing procedure. Each Rysuj operation
// and PrzegladajTypyPol records the call (the program copies the records and the
// texts they point at during the call, so arrays need to live only that long); the
// other Przegladaj operations collect field numbers, symbols and texts. Open-array
// forms take the array and its highest index; forms ending in 0 take the array and
// the record count.
class IDruk_Formularz : public IInterface
{
    FZ_INTERFACE(IDruk_Formularz, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{DF51FAAB-7ECC-4FF7-9EFA-B212BD9732C9}");

    // The record object (created empty on first use); carries a reference for the caller.
    virtual IRObject* GetrObject() noexcept = 0;
    virtual void PrzegladajNumeryPol(const tRekNumerowPol* tab, int32_t high, uint8_t unused) noexcept = 0;
    virtual void PrzegladajSymbolePol(const tRekSymboliPol* tab, int32_t high, uint8_t unused) noexcept = 0;
    virtual void PrzegladajTekstyDoPol(const tRekTekstowDoPol* tab, int32_t high, uint8_t unused) noexcept = 0;
    virtual void PrzegladajTypyPol(const tRTypowPol* tab, int32_t high, uint8_t str) noexcept = 0;
    virtual void PrzegladajTypyPol0(const tRTypowPol* tab, int32_t ile, uint8_t str) noexcept = 0;
    virtual void RysujKreski(const tRekKreski* tab, int32_t high, uint8_t str) noexcept = 0;
    virtual void RysujKreski0(const tRekKreski* tab, int32_t ile, uint8_t str) noexcept = 0;
    virtual void RysujObszary(const tRekObszarow* tab, int32_t high, uint8_t wzor, uint8_t str) noexcept = 0;
    virtual void RysujObszary0(const tRekObszarow* tab, int32_t ile, uint8_t wzor, uint8_t str) noexcept = 0;
    // Field descriptions: tRekTekstow records in wide mode, tRekTekstowA in ANSI mode.
    virtual void RysujOpisyPol(const void* tab, int32_t high, uint16_t szer, uint16_t wys, uint16_t gr,
                               uint8_t str) noexcept = 0;
    virtual void RysujOpisyPol0(const void* tab, int32_t ile, uint16_t szer, uint16_t wys, uint16_t gr, uint16_t kat,
                                uint8_t str) noexcept = 0;
    virtual void RysujOpisyPol1(const void* tab, int32_t high, uint16_t szer, uint16_t wys, uint16_t gr, uint16_t kat,
                                uint8_t str) noexcept = 0;
    virtual void RysujRamki(const tRekProstokatow* tab, int32_t high, uint16_t szer, uint16_t wys, uint8_t nrf,
                            uint8_t str) noexcept = 0;
    virtual void RysujRamki0(const tRekProstokatow* tab, int32_t ile, uint16_t szer, uint16_t wys, uint8_t nrf,
                             uint8_t str) noexcept = 0;
    virtual void RysujRectangle(const tRekRectangle* tab, int32_t high, uint8_t str) noexcept = 0;
    virtual void RysujRectangle0(const tRekRectangle* tab, int32_t ile, uint8_t str) noexcept = 0;
    virtual void RysujRysunki(const tRekRysunkow* tab, int32_t high, uint8_t tlo, int32_t dane,
                              uint8_t unused) noexcept = 0;
    virtual void RysujTeksty(const tRekTekstow* tab, int32_t high, uint16_t szer, uint16_t wys, uint16_t gr,
                             uint8_t str) noexcept = 0;
    virtual void RysujTeksty0(const tRekTekstow* tab, int32_t ile, uint16_t szer, uint16_t wys, uint16_t gr,
                              uint16_t kat, uint8_t str) noexcept = 0;
    virtual void RysujTeksty1(const tRekTekstow* tab, int32_t high, uint16_t szer, uint16_t wys, uint16_t gr,
                              uint16_t kat, uint8_t str) noexcept = 0;
    // Data fields; the program may zero bytes of the records in place (see tRekTekstowWPolach).
    virtual void RysujTekstyWPolach(tRekTekstowWPolach* tab, int32_t high, int32_t szer, int32_t wys, uint8_t wyr,
                                    uint8_t nrf, uint8_t str) noexcept = 0;
    virtual void RysujTekstyWPolach0(tRekTekstowWPolach* tab, int32_t ile, int32_t szer, int32_t wys, uint8_t wyr,
                                     uint8_t nrf, uint8_t str) noexcept = 0;
    virtual void RysujTekstyWPolachEx(tRekTekstowWPolach* tab, int32_t high, int32_t szer, int32_t wys, uint8_t wyr,
                                      uint8_t nrf, uint8_t rowno, int8_t grKratki, uint8_t str) noexcept = 0;
    virtual void RysujTekstyWPolachEx0(tRekTekstowWPolach* tab, int32_t ile, int32_t szer, int32_t wys, uint8_t wyr,
                                       uint8_t nrf, uint8_t rowno, int8_t grKratki, uint8_t str) noexcept = 0;
    virtual void SetrObject(IRObject* Value) noexcept = 0;
};

// The ANSI twin: same slots; texts in the records are Windows-1250.
class IDruk_FormularzA : public IInterface
{
    FZ_INTERFACE(IDruk_FormularzA, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{72A29584-9B7A-4C42-9306-BDE0AD2085D5}");

    virtual IRObjectA* GetrObjectA() noexcept = 0;
    virtual void PrzegladajNumeryPolA(const tRekNumerowPol* tab, int32_t high, uint8_t unused) noexcept = 0;
    virtual void PrzegladajSymbolePolA(const tRekSymboliPol* tab, int32_t high, uint8_t unused) noexcept = 0;
    virtual void PrzegladajTekstyDoPolA(const tRekTekstowDoPol* tab, int32_t high, uint8_t unused) noexcept = 0;
    virtual void PrzegladajTypyPolA(const tRTypowPolA* tab, int32_t high, uint8_t str) noexcept = 0;
    virtual void PrzegladajTypyPol0A(const tRTypowPolA* tab, int32_t ile, uint8_t str) noexcept = 0;
    virtual void RysujKreski(const tRekKreski* tab, int32_t high, uint8_t str) noexcept = 0;
    virtual void RysujKreski0(const tRekKreski* tab, int32_t ile, uint8_t str) noexcept = 0;
    virtual void RysujObszary(const tRekObszarow* tab, int32_t high, uint8_t wzor, uint8_t str) noexcept = 0;
    virtual void RysujObszary0(const tRekObszarow* tab, int32_t ile, uint8_t wzor, uint8_t str) noexcept = 0;
    virtual void RysujOpisyPol(const void* tab, int32_t high, uint16_t szer, uint16_t wys, uint16_t gr,
                               uint8_t str) noexcept = 0;
    virtual void RysujOpisyPol0(const void* tab, int32_t ile, uint16_t szer, uint16_t wys, uint16_t gr, uint16_t kat,
                                uint8_t str) noexcept = 0;
    virtual void RysujOpisyPol1(const void* tab, int32_t high, uint16_t szer, uint16_t wys, uint16_t gr, uint16_t kat,
                                uint8_t str) noexcept = 0;
    virtual void RysujRamki(const tRekProstokatow* tab, int32_t high, uint16_t szer, uint16_t wys, uint8_t nrf,
                            uint8_t str) noexcept = 0;
    virtual void RysujRamki0(const tRekProstokatow* tab, int32_t ile, uint16_t szer, uint16_t wys, uint8_t nrf,
                             uint8_t str) noexcept = 0;
    virtual void RysujRectangle(const tRekRectangle* tab, int32_t high, uint8_t str) noexcept = 0;
    virtual void RysujRectangle0(const tRekRectangle* tab, int32_t ile, uint8_t str) noexcept = 0;
    virtual void RysujRysunkiA(const tRekRysunkow* tab, int32_t high, uint8_t tlo, int32_t dane,
                               uint8_t unused) noexcept = 0;
    virtual void RysujTekstyA(const tRekTekstowA* tab, int32_t high, uint16_t szer, uint16_t wys, uint16_t gr,
                              uint8_t str) noexcept = 0;
    virtual void RysujTeksty0A(const tRekTekstowA* tab, int32_t ile, uint16_t szer, uint16_t wys, uint16_t gr,
                               uint16_t kat, uint8_t str) noexcept = 0;
    virtual void RysujTeksty1A(const tRekTekstowA* tab, int32_t high, uint16_t szer, uint16_t wys, uint16_t gr,
                               uint16_t kat, uint8_t str) noexcept = 0;
    virtual void RysujTekstyWPolachA(tRekTekstowWPolachA* tab, int32_t high, int32_t szer, int32_t wys, uint8_t wyr,
                                     uint8_t nrf, uint8_t str) noexcept = 0;
    virtual void RysujTekstyWPolach0A(tRekTekstowWPolachA* tab, int32_t ile, int32_t szer, int32_t wys, uint8_t wyr,
                                      uint8_t nrf, uint8_t str) noexcept = 0;
    virtual void RysujTekstyWPolachExA(tRekTekstowWPolachA* tab, int32_t high, int32_t szer, int32_t wys, uint8_t wyr,
                                       uint8_t nrf, uint8_t rowno, int8_t grKratki, uint8_t str) noexcept = 0;
    virtual void RysujTekstyWPolachEx0A(tRekTekstowWPolachA* tab, int32_t ile, int32_t szer, int32_t wys, uint8_t wyr,
                                        uint8_t nrf, uint8_t rowno, int8_t grKratki, uint8_t str) noexcept = 0;
    virtual void SetrObjectA(IRObjectA* Value) noexcept = 0;
};

// ===================================================================================
// Calculation settings object: the document's formats and exchange state
// ===================================================================================
//
// 57 properties; after the reference-counting operations the 57 getters in this
// order, then the 57 setters. Text pointers returned stay the object's. WideString
// getters return a new TWideStr that the caller frees; the A twin passes those texts
// as ShortStrings. IStringList getters carry a reference for the caller.
class IRObjectPolaFormul : public IInterface
{
    FZ_INTERFACE(IRObjectPolaFormul, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{CF2885A2-8A30-498A-B22F-1727D274A153}");

    virtual const char16_t* Get_alias() noexcept = 0;
    virtual uint8_t Get_bladSys() noexcept = 0;
    virtual bool Get_blad_read() noexcept = 0;
    virtual intptr_t Get_bufGlobal() noexcept = 0;
    virtual pBufNr Get_bufNr() noexcept = 0;
    virtual const char16_t* Get_bufTx() noexcept = 0;
    virtual bool Get_bylBlad() noexcept = 0;
    virtual bool Get_bylZapisWyniku() noexcept = 0;
    virtual TClassProcDlaDLL Get_classProc() noexcept = 0;
    virtual bool Get_czyKoniec() noexcept = 0;
    virtual bool Get_czyTest() noexcept = 0;
    virtual bool Get_czyTest0() noexcept = 0;
    virtual bool Get_czyZeraKwotWidoczne() noexcept = 0;
    virtual bool Get_czyZeraNumerowWidoczne() noexcept = 0;
    virtual bool Get_czyZnakKwoty() noexcept = 0;
    virtual uint8_t Get_dokladnoscKwot() noexcept = 0;
    virtual uint8_t Get_dokladnoscProc() noexcept = 0;
    virtual void* Get_exportProc() noexcept = 0;
    virtual TWideStr Get_formatDaty() noexcept = 0;
    virtual TWideStr Get_formatDatyFormul() noexcept = 0;
    virtual intptr_t Get_hStawkiZUS() noexcept = 0;
    virtual intptr_t Get_hStrukPodDoch() noexcept = 0;
    virtual intptr_t Get_hWynik() noexcept = 0;
    virtual uint16_t Get_ilePol() noexcept = 0;
    virtual void* Get_Init_Druk_Formul() noexcept = 0;
    virtual bool Get_jestZnaktysiecy() noexcept = 0;
    virtual uint16_t Get_maxStron() noexcept = 0;
    virtual bool Get_nieDajBleduNiezgodnosci() noexcept = 0;
    virtual bool Get_niePokazujBleduPola() noexcept = 0;
    virtual uint16_t Get_nrPolaZmienianego() noexcept = 0;
    virtual uint16_t Get_nrStronicy() noexcept = 0;
    virtual uint16_t Get_nrStronicyEdytowanej() noexcept = 0;
    virtual uint16_t Get_numerPola() noexcept = 0;
    virtual bool Get_obcinanieGroszy() noexcept = 0;
    virtual bool Get_OrgValue() noexcept = 0;
    virtual bool Get_orgValueWrite() noexcept = 0;
    virtual int32_t Get_ostIndexBledu() noexcept = 0;
    virtual int32_t Get_param() noexcept = 0;
    virtual void* Get_procDajRObject() noexcept = 0;
    virtual void* Get_procDisposeDruk() noexcept = 0;
    virtual pTabProcStron Get_procStronFormul() noexcept = 0;
    virtual void* Get_procZerujDruk() noexcept = 0;
    virtual uint8_t Get_resultOblPodDoch() noexcept = 0;
    virtual char16_t Get_separatorDaty() noexcept = 0;
    virtual tSkladnikiDaty Get_skladnikiDaty() noexcept = 0;
    virtual bool Get_sprawdzanieBledow() noexcept = 0;
    virtual IStringList* Get_tabNumPol() noexcept = 0;
    virtual IStringList* Get_tabPodpol() noexcept = 0;
    virtual IStringList* Get_tabPodpol2() noexcept = 0;
    virtual tTypPola Get_typPola() noexcept = 0;
    virtual uint8_t Get_wersjaDIG() noexcept = 0;
    virtual bool Get_wszystkieKwotyNZ() noexcept = 0;
    virtual long double Get_WynikKwota() noexcept = 0;
    virtual bool Get_zakanczanieKwotBezDec() noexcept = 0;
    virtual long double Get_zaokraglenieKwot() noexcept = 0;
    virtual TWideStr Get_znakDziesietny() noexcept = 0;
    virtual TWideStr Get_znakTysiecy() noexcept = 0;

    virtual void Set_alias(const char16_t* Value) noexcept = 0;
    virtual void Set_bladSys(uint8_t Value) noexcept = 0;
    virtual void Set_blad_read(bool Value) noexcept = 0;
    virtual void Set_bufGlobal(intptr_t Value) noexcept = 0;
    virtual void Set_bufNr(pBufNr Value) noexcept = 0;
    virtual void Set_bufTx(const char16_t* Value) noexcept = 0;
    virtual void Set_bylBlad(bool Value) noexcept = 0;
    virtual void Set_bylZapisWyniku(bool Value) noexcept = 0;
    virtual void Set_classProc(TClassProcDlaDLL Value) noexcept = 0;
    virtual void Set_czyKoniec(bool Value) noexcept = 0;
    virtual void Set_czyTest(bool Value) noexcept = 0;
    virtual void Set_czyTest0(bool Value) noexcept = 0;
    virtual void Set_czyZeraKwotWidoczne(bool Value) noexcept = 0;
    virtual void Set_czyZeraNumerowWidoczne(bool Value) noexcept = 0;
    virtual void Set_czyZnakKwoty(bool Value) noexcept = 0;
    virtual void Set_dokladnoscKwot(uint8_t Value) noexcept = 0;
    virtual void Set_dokladnoscProc(uint8_t Value) noexcept = 0;
    virtual void Set_exportProc(void* Value) noexcept = 0;
    virtual void Set_formatDaty(const char16_t* Value) noexcept = 0;
    virtual void Set_formatDatyFormul(const char16_t* Value) noexcept = 0;
    virtual void Set_hStawkiZUS(intptr_t Value) noexcept = 0;
    virtual void Set_hStrukPodDoch(intptr_t Value) noexcept = 0;
    virtual void Set_hWynik(intptr_t Value) noexcept = 0;
    virtual void Set_ilePol(uint16_t Value) noexcept = 0;
    virtual void Set_Init_Druk_Formul(void* Value) noexcept = 0;
    virtual void Set_jestZnaktysiecy(bool Value) noexcept = 0;
    virtual void Set_maxStron(uint16_t Value) noexcept = 0;
    virtual void Set_nieDajBleduNiezgodnosci(bool Value) noexcept = 0;
    virtual void Set_niePokazujBleduPola(bool Value) noexcept = 0;
    virtual void Set_nrPolaZmienianego(uint16_t Value) noexcept = 0;
    virtual void Set_nrStronicy(uint16_t Value) noexcept = 0;
    virtual void Set_nrStronicyEdytowanej(uint16_t Value) noexcept = 0;
    virtual void Set_numerPola(uint16_t Value) noexcept = 0;
    virtual void Set_obcinanieGroszy(bool Value) noexcept = 0;
    virtual void Set_OrgValue(bool Value) noexcept = 0;
    virtual void Set_orgValueWrite(bool Value) noexcept = 0;
    virtual void Set_ostIndexBledu(int32_t Value) noexcept = 0;
    virtual void Set_param(int32_t Value) noexcept = 0;
    virtual void Set_procDajRObject(void* Value) noexcept = 0;
    virtual void Set_procDisposeDruk(void* Value) noexcept = 0;
    virtual void Set_procStronFormul(pTabProcStron Value) noexcept = 0;
    virtual void Set_procZerujDruk(void* Value) noexcept = 0;
    virtual void Set_resultOblPodDoch(uint8_t Value) noexcept = 0;
    virtual void Set_separatorDaty(char16_t Value) noexcept = 0;
    virtual void Set_skladnikiDaty(tSkladnikiDaty Value) noexcept = 0;
    virtual void Set_sprawdzanieBledow(bool Value) noexcept = 0;
    virtual void Set_tabNumPol(IStringList* Value) noexcept = 0;
    virtual void Set_tabPodpol(IStringList* Value) noexcept = 0;
    virtual void Set_tabPodpol2(IStringList* Value) noexcept = 0;
    virtual void Set_typPola(tTypPola Value) noexcept = 0;
    virtual void Set_wersjaDIG(uint8_t Value) noexcept = 0;
    virtual void Set_wszystkieKwotyNZ(bool Value) noexcept = 0;
    virtual void Set_WynikKwota(long double Value) noexcept = 0;
    virtual void Set_zakanczanieKwotBezDec(bool Value) noexcept = 0;
    virtual void Set_zaokraglenieKwot(long double Value) noexcept = 0;
    virtual void Set_znakDziesietny(const char16_t* Value) noexcept = 0;
    virtual void Set_znakTysiecy(const char16_t* Value) noexcept = 0;
};

// The ANSI twin of IRObjectPolaFormul.
class IRObjectPolaFormulA : public IInterface
{
    FZ_INTERFACE(IRObjectPolaFormulA, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{A2E7968E-4DA2-4B21-BC5A-5FDA805C9BD0}");

    virtual const char* Get_aliasA() noexcept = 0;
    virtual uint8_t Get_bladSys() noexcept = 0;
    virtual bool Get_blad_read() noexcept = 0;
    virtual intptr_t Get_bufGlobal() noexcept = 0;
    virtual pBufNr Get_bufNr() noexcept = 0;
    virtual const char* Get_bufTxA() noexcept = 0;
    virtual bool Get_bylBlad() noexcept = 0;
    virtual bool Get_bylZapisWyniku() noexcept = 0;
    virtual TClassProcDlaDLL Get_classProc() noexcept = 0;
    virtual bool Get_czyKoniec() noexcept = 0;
    virtual bool Get_czyTest() noexcept = 0;
    virtual bool Get_czyTest0() noexcept = 0;
    virtual bool Get_czyZeraKwotWidoczne() noexcept = 0;
    virtual bool Get_czyZeraNumerowWidoczne() noexcept = 0;
    virtual bool Get_czyZnakKwoty() noexcept = 0;
    virtual uint8_t Get_dokladnoscKwot() noexcept = 0;
    virtual uint8_t Get_dokladnoscProc() noexcept = 0;
    virtual void* Get_exportProc() noexcept = 0;
    virtual TShortString Get_formatDatyA() noexcept = 0;
    virtual TShortString Get_formatDatyFormulA() noexcept = 0;
    virtual intptr_t Get_hStawkiZUS() noexcept = 0;
    virtual intptr_t Get_hStrukPodDoch() noexcept = 0;
    virtual intptr_t Get_hWynik() noexcept = 0;
    virtual uint16_t Get_ilePol() noexcept = 0;
    virtual void* Get_Init_Druk_Formul() noexcept = 0;
    virtual bool Get_jestZnaktysiecy() noexcept = 0;
    virtual uint16_t Get_maxStron() noexcept = 0;
    virtual bool Get_nieDajBleduNiezgodnosci() noexcept = 0;
    virtual bool Get_niePokazujBleduPola() noexcept = 0;
    virtual uint16_t Get_nrPolaZmienianego() noexcept = 0;
    virtual uint16_t Get_nrStronicy() noexcept = 0;
    virtual uint16_t Get_nrStronicyEdytowanej() noexcept = 0;
    virtual uint16_t Get_numerPola() noexcept = 0;
    virtual bool Get_obcinanieGroszy() noexcept = 0;
    virtual bool Get_OrgValue() noexcept = 0;
    virtual bool Get_orgValueWrite() noexcept = 0;
    virtual int32_t Get_ostIndexBledu() noexcept = 0;
    virtual int32_t Get_param() noexcept = 0;
    virtual void* Get_procDajRObject() noexcept = 0;
    virtual void* Get_procDisposeDruk() noexcept = 0;
    virtual pTabProcStron Get_procStronFormul() noexcept = 0;
    virtual void* Get_procZerujDruk() noexcept = 0;
    virtual uint8_t Get_resultOblPodDoch() noexcept = 0;
    virtual char Get_separatorDatyA() noexcept = 0;
    virtual tSkladnikiDaty Get_skladnikiDaty() noexcept = 0;
    virtual bool Get_sprawdzanieBledow() noexcept = 0;
    virtual IStringList* Get_tabNumPol() noexcept = 0;
    virtual IStringList* Get_tabPodpol() noexcept = 0;
    virtual IStringList* Get_tabPodpol2() noexcept = 0;
    virtual tTypPola Get_typPola() noexcept = 0;
    virtual uint8_t Get_wersjaDIG() noexcept = 0;
    virtual bool Get_wszystkieKwotyNZ() noexcept = 0;
    virtual long double Get_WynikKwota() noexcept = 0;
    virtual bool Get_zakanczanieKwotBezDec() noexcept = 0;
    virtual long double Get_zaokraglenieKwot() noexcept = 0;
    virtual TShortString Get_znakDziesietnyA() noexcept = 0;
    virtual TShortString Get_znakTysiecyA() noexcept = 0;

    virtual void Set_aliasA(const char* Value) noexcept = 0;
    virtual void Set_bladSys(uint8_t Value) noexcept = 0;
    virtual void Set_blad_read(bool Value) noexcept = 0;
    virtual void Set_bufGlobal(intptr_t Value) noexcept = 0;
    virtual void Set_bufNr(pBufNr Value) noexcept = 0;
    virtual void Set_bufTxA(const char* Value) noexcept = 0;
    virtual void Set_bylBlad(bool Value) noexcept = 0;
    virtual void Set_bylZapisWyniku(bool Value) noexcept = 0;
    virtual void Set_classProc(TClassProcDlaDLL Value) noexcept = 0;
    virtual void Set_czyKoniec(bool Value) noexcept = 0;
    virtual void Set_czyTest(bool Value) noexcept = 0;
    virtual void Set_czyTest0(bool Value) noexcept = 0;
    virtual void Set_czyZeraKwotWidoczne(bool Value) noexcept = 0;
    virtual void Set_czyZeraNumerowWidoczne(bool Value) noexcept = 0;
    virtual void Set_czyZnakKwoty(bool Value) noexcept = 0;
    virtual void Set_dokladnoscKwot(uint8_t Value) noexcept = 0;
    virtual void Set_dokladnoscProc(uint8_t Value) noexcept = 0;
    virtual void Set_exportProc(void* Value) noexcept = 0;
    virtual void Set_formatDatyA(const TShortString* Value) noexcept = 0;
    virtual void Set_formatDatyFormulA(const TShortString* Value) noexcept = 0;
    virtual void Set_hStawkiZUS(intptr_t Value) noexcept = 0;
    virtual void Set_hStrukPodDoch(intptr_t Value) noexcept = 0;
    virtual void Set_hWynik(intptr_t Value) noexcept = 0;
    virtual void Set_ilePol(uint16_t Value) noexcept = 0;
    virtual void Set_Init_Druk_Formul(void* Value) noexcept = 0;
    virtual void Set_jestZnaktysiecy(bool Value) noexcept = 0;
    virtual void Set_maxStron(uint16_t Value) noexcept = 0;
    virtual void Set_nieDajBleduNiezgodnosci(bool Value) noexcept = 0;
    virtual void Set_niePokazujBleduPola(bool Value) noexcept = 0;
    virtual void Set_nrPolaZmienianego(uint16_t Value) noexcept = 0;
    virtual void Set_nrStronicy(uint16_t Value) noexcept = 0;
    virtual void Set_nrStronicyEdytowanej(uint16_t Value) noexcept = 0;
    virtual void Set_numerPola(uint16_t Value) noexcept = 0;
    virtual void Set_obcinanieGroszy(bool Value) noexcept = 0;
    virtual void Set_OrgValue(bool Value) noexcept = 0;
    virtual void Set_orgValueWrite(bool Value) noexcept = 0;
    virtual void Set_ostIndexBledu(int32_t Value) noexcept = 0;
    virtual void Set_param(int32_t Value) noexcept = 0;
    virtual void Set_procDajRObject(void* Value) noexcept = 0;
    virtual void Set_procDisposeDruk(void* Value) noexcept = 0;
    virtual void Set_procStronFormul(pTabProcStron Value) noexcept = 0;
    virtual void Set_procZerujDruk(void* Value) noexcept = 0;
    virtual void Set_resultOblPodDoch(uint8_t Value) noexcept = 0;
    virtual void Set_separatorDatyA(char Value) noexcept = 0;
    virtual void Set_skladnikiDaty(tSkladnikiDaty Value) noexcept = 0;
    virtual void Set_sprawdzanieBledow(bool Value) noexcept = 0;
    virtual void Set_tabNumPol(IStringList* Value) noexcept = 0;
    virtual void Set_tabPodpol(IStringList* Value) noexcept = 0;
    virtual void Set_tabPodpol2(IStringList* Value) noexcept = 0;
    virtual void Set_typPola(tTypPola Value) noexcept = 0;
    virtual void Set_wersjaDIG(uint8_t Value) noexcept = 0;
    virtual void Set_wszystkieKwotyNZ(bool Value) noexcept = 0;
    virtual void Set_WynikKwota(long double Value) noexcept = 0;
    virtual void Set_zakanczanieKwotBezDec(bool Value) noexcept = 0;
    virtual void Set_zaokraglenieKwot(long double Value) noexcept = 0;
    virtual void Set_znakDziesietnyA(const TShortString* Value) noexcept = 0;
    virtual void Set_znakTysiecyA(const TShortString* Value) noexcept = 0;
};

// ===================================================================================
// Fields of a document, as a module sees them
// ===================================================================================
class IFormulField : public IInterface
{
    FZ_INTERFACE(IFormulField, IInterface)
public:
    virtual TWideStr Caption() noexcept = 0;
    virtual void Clear() noexcept = 0;
    virtual int32_t ErrorCount() noexcept = 0;
    virtual TWideStr GetAsString() noexcept = 0;
    virtual bool GetCalcLock() noexcept = 0;
    virtual TWideStr GetHelpURL() noexcept = 0;
    virtual TWideStr GetInputText() noexcept = 0;
    virtual TWideStr GetOutputText() noexcept = 0;
    virtual bool GetIsEmpty() noexcept = 0;
    virtual TWideStr GetNotes() noexcept = 0;
    virtual bool HelpExists() noexcept = 0;
    virtual bool IsAdder() noexcept = 0;
    virtual bool IsResultingField() noexcept = 0;
    virtual bool ListOfTextsToChooseExists(const char16_t* InParams) noexcept = 0;
    virtual int32_t OrderIndex() noexcept = 0;
    virtual void SetAsString(const char16_t* Value) noexcept = 0;
    virtual void SetCalcLock(bool Value) noexcept = 0;
    virtual void SetHelpURL(const char16_t* Value) noexcept = 0;
    virtual void SetInputText(const char16_t* Value) noexcept = 0;
    virtual void SetOutputText(const char16_t* Value) noexcept = 0;
    virtual void SetIsEmpty(bool Value) noexcept = 0;
    virtual void SetNotes(const char16_t* Value) noexcept = 0;
    virtual bool SpecFunctionExecute(intptr_t ParentWindowHandle) noexcept = 0;
    virtual bool SpecFunctionExists() noexcept = 0;
    virtual int32_t SubFieldCount(bool AsReal) noexcept = 0;
    virtual TWideStr Symbol() noexcept = 0;
    virtual TWideStr SymbolAbsolute() noexcept = 0;
    virtual bool DoTabStop() noexcept = 0;
    virtual bool DoNoEdit() noexcept = 0;
    virtual bool Visible() noexcept = 0;
    virtual TWideStr UserSymbol() noexcept = 0;
    virtual TWideStr GetValueAsText() noexcept = 0;
    virtual void SetValueAsText(const char16_t* Value) noexcept = 0;
    virtual bool GetModified() noexcept = 0;
    virtual void SetModified(bool Value) noexcept = 0;
};

// ===================================================================================
// Calculation call-backs: how a module reads and writes the document
// ===================================================================================
//
// The program's call-back object of a document. IPolaFormul, IPolaFormulEx and
// IPolaFormulNewCalc are one table (one pointer answers all three identifiers);
// IPolaFormulA and IPolaFormulInt are tables of their own. Dates are TDateTime,
// amounts and percents Extended. Field numbers are Words. alias names a related
// document.
class IPolaFormul : public IInterface
{
    FZ_INTERFACE(IPolaFormul, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{6B967093-C223-451F-9C7B-CA51F29E0F97}");

    virtual int32_t Version() noexcept = 0;
    virtual void AssignFile(int32_t* pl, const char16_t* FileName) noexcept = 0;
    virtual void CloseFile(int32_t pl) noexcept = 0;
    virtual long double CompExt(long double e1, long double e2) noexcept = 0;
    virtual bool CzyJestAlias(const char16_t* Alias) noexcept = 0;
    virtual bool CzyWlasnyAlias(const char16_t* AAlias) noexcept = 0;
    virtual int32_t DajStanFormul() noexcept = 0;
    virtual void DodajCzcionke(const char16_t* nPl) noexcept = 0;
    virtual bool Eof(int32_t pl) noexcept = 0;
    virtual void Free() noexcept = 0;
    virtual TWideStr GetBlad0() noexcept = 0;
    virtual TWideStr GetBlad1() noexcept = 0;
    virtual TWideStr GetBlad2() noexcept = 0;
    virtual TWideStr GetBladSys() noexcept = 0;
    virtual bool GetBylBlad() noexcept = 0;
    virtual bool GetBylZapisWyniku() noexcept = 0;
    virtual bool GetCzyTest() noexcept = 0;
    virtual bool GetCzyTest0() noexcept = 0;
    virtual double GetData(uint16_t nrPola) noexcept = 0;
    virtual double GetDataEx(const char16_t* alias, uint16_t nrPola) noexcept = 0;
    virtual uint16_t GetData_SkladnikEx(const char16_t* alias, uint16_t nrPola, int32_t czesc) noexcept = 0;
    virtual int32_t GetDataStream(const TShortString* ASymbol, char* buf, int32_t maxLen) noexcept = 0;
    virtual uint16_t GetData_Skladnik(uint16_t nrPola, int32_t czesc) noexcept = 0;
    virtual uint16_t GetData_dzien(uint16_t nrPola) noexcept = 0;
    virtual uint16_t GetData_dzienEx(const char16_t* alias, uint16_t nrPola) noexcept = 0;
    virtual uint16_t GetData_mies(uint16_t nrPola) noexcept = 0;
    virtual uint16_t GetData_miesEx(const char16_t* alias, uint16_t nrPola) noexcept = 0;
    virtual uint16_t GetData_Rok(uint16_t nrPola) noexcept = 0;
    virtual uint16_t GetData_RokEx(const char16_t* alias, uint16_t nrPola) noexcept = 0;
    virtual TWideStr GetInfo0() noexcept = 0;
    virtual bool GetIsModified() noexcept = 0;
    virtual long double GetKwota(uint16_t nrPola) noexcept = 0;
    virtual long double GetKwotaEx(const char16_t* alias, uint16_t nrPola) noexcept = 0;
    virtual bool GetModuleDestroyed() noexcept = 0;
    virtual bool GetNieDajBleduNiezgodnosci() noexcept = 0;
    virtual bool GetniePokazujBleduPola() noexcept = 0;
    virtual uint8_t GetNrBladSys() noexcept = 0;
    virtual uint16_t GetNrStronicy() noexcept = 0;
    virtual uint16_t GetNrStronicyEdytowanej() noexcept = 0;
    virtual int32_t GetNumer(uint16_t nrPola) noexcept = 0;
    virtual int32_t GetNumerEx(const char16_t* alias, uint16_t nrPola) noexcept = 0;
    virtual int32_t GetNumerPolaOstBledu() noexcept = 0;
    virtual bool GetOrgValue() noexcept = 0;
    virtual long double GetProcent(uint16_t nrPola) noexcept = 0;
    virtual long double GetProcentEx(const char16_t* alias, uint16_t nrPola) noexcept = 0;
    virtual bool GetPuste(uint16_t nrPola) noexcept = 0;
    virtual uint8_t GetresultOblPodDoch() noexcept = 0;
    virtual IRObjectPolaFormul* GetRObject() noexcept = 0;
    virtual bool GetsprawdzanieBledow() noexcept = 0;
    virtual TWideStr GetTekst(uint16_t nrPola) noexcept = 0;
    virtual char16_t* GetTekstBuf(uint16_t nrPola, char16_t* buf, int32_t maxLen) noexcept = 0;
    virtual TWideStr GetTekstEx(const char16_t* alias, uint16_t nrPola) noexcept = 0;
    virtual bool GetUseData0() noexcept = 0;
    virtual bool GetWszystkieKwotyNZ() noexcept = 0;
    virtual int32_t IoResult() noexcept = 0;
    virtual TWideStr KwotaNaTekst(long double AKwota) noexcept = 0;
    virtual TWideStr NrPolaTx(uint16_t nrPola) noexcept = 0;
    virtual bool JestPole(uint16_t nrPola) noexcept = 0;
    virtual void ObliczajPola(uint16_t nrOdPola, uint16_t nrDoPola) noexcept = 0;
    virtual long double OblPodDoch(long double kwota, uint16_t rok) noexcept = 0;
    virtual long double OblSkladkeZUS(long double podstawa, uint16_t rok, uint16_t mies, TRodzUbezpZUS rodzUbezp,
                                      TWynikZUS typWyniku, uint16_t LpPrac) noexcept = 0;
    // *tx receives the line (a string already there is freed first).
    virtual void ReadLn(int32_t pl, TWideStr* tx) noexcept = 0;
    virtual void Reset(int32_t pl) noexcept = 0;
    virtual void Rewrite(int32_t pl) noexcept = 0;
    virtual void SetBlad0(const char16_t* Value) noexcept = 0;
    virtual void SetBlad1(const char16_t* Value) noexcept = 0;
    virtual void SetBlad2(const char16_t* Value) noexcept = 0;
    virtual void SetBladSys(const char16_t* Value) noexcept = 0;
    virtual void SetBylBlad(bool Value) noexcept = 0;
    virtual int32_t SetDataStream(const TShortString* ASymbol, const char* buf) noexcept = 0;
    virtual void SetInfo0(const char16_t* Value) noexcept = 0;
    virtual void SetIsModified(bool Value) noexcept = 0;
    virtual void SetKwota(uint16_t nrPola, long double Value) noexcept = 0;
    virtual void SetKwotaEx(const char16_t* alias, uint16_t nrPola, long double Value) noexcept = 0;
    virtual void SetModuleDestroyed(bool Value) noexcept = 0;
    virtual void SetNieDajBleduNiezgodnosci(bool Value) noexcept = 0;
    virtual void SetniePokazujBleduPola(bool Value) noexcept = 0;
    virtual void SetNrStronicy(uint16_t Value) noexcept = 0;
    virtual void SetNumerPolaOstBledu(int32_t Value) noexcept = 0;
    virtual void SetOrgValue(bool Value) noexcept = 0;
    virtual void SetRObject(IRObjectPolaFormul* Value) noexcept = 0;
    virtual void SetTekst(uint16_t nrPola, const char16_t* Value) noexcept = 0;
    virtual void SetUseData0(bool Value) noexcept = 0;
    virtual void SetWszystkieKwotyNZ(bool Value) noexcept = 0;
    virtual void SetWynikData(double Value) noexcept = 0;
    virtual void SetWynikKwota(long double Value) noexcept = 0;
    virtual long double GetWynikKwota() noexcept = 0;
    virtual void SetWynikKwotaNZ(long double Value) noexcept = 0;
    virtual void SetWynikNumer(int32_t Value) noexcept = 0;
    virtual void SetWynikProcent(long double Value) noexcept = 0;
    virtual void SetWynikProcentNZ(long double Value) noexcept = 0;
    virtual void SetWynikTak(const tTakNie* Value) noexcept = 0;
    virtual void SetWynikTekst(const char16_t* Value) noexcept = 0;
    virtual void SetWynikWzor(const char16_t* Value) noexcept = 0;
    virtual void SprPESEL(IPolaFormul* APolaformul, uint16_t nrPolaPESEL, uint16_t nrPolaDataUr, const char16_t* kogo,
                          bool testWypelnienia) noexcept = 0;
    virtual long double Suma(const uint16_t* pola, int32_t polaHigh) noexcept = 0;
    virtual long double SumaEx(const char16_t* alias, const uint16_t* pola, int32_t polaHigh) noexcept = 0;
    virtual TWideStr SumaTx(const uint16_t* pola, int32_t polaHigh) noexcept = 0;
    virtual TWideStr SumaTxEx(const char16_t* alias, const uint16_t* pola, int32_t polaHigh) noexcept = 0;
    virtual bool Tak(uint16_t nrPola, const uint8_t* wybory, int32_t wyboryHigh) noexcept = 0;
    virtual bool TakEx(const char16_t* alias, uint16_t nrPola, const uint8_t* wybory, int32_t wyboryHigh) noexcept = 0;
    virtual long double TekstNaKwote(const char16_t* tx, int32_t* code, bool* ZKwotBezDec) noexcept = 0;
    virtual void Writeln(int32_t pl, const char16_t* tx) noexcept = 0;
    virtual void WypelnijTabPol(const uint16_t* pola, int32_t polaHigh, uint16_t* tab, int32_t tabHigh,
                                const tTakNie* skreslone, uint16_t przesuniecie) noexcept = 0;
    virtual void WylaczPolaSkreslen(const uint16_t* pola, int32_t polaHigh, uint8_t ile, tTakNie* skreslone,
                                    uint16_t przesuniecie) noexcept = 0;
    virtual int32_t IleWypelnionych(const uint16_t* pola, int32_t polaHigh) noexcept = 0;
    virtual bool SprMozliwosciSkr(const uint16_t* pola, int32_t polaHigh, uint8_t ile, const char16_t* tx) noexcept = 0;
    virtual bool SprWybory(const uint16_t* pola, int32_t polaHigh, uint8_t ile, const char16_t* tx) noexcept = 0;
    virtual long double Zaokraglij(long double ex) noexcept = 0;
    virtual void ZmianaKolPoruszania() noexcept = 0;
    virtual void ZmianaPodpol() noexcept = 0;
    virtual void Koniec() noexcept = 0;
    virtual bool Obliczanie() noexcept = 0;
    virtual IPolaFormulEx* PolaFormulEx() noexcept = 0;
    virtual long double GetKwotaMax(uint16_t nrPola) noexcept = 0;
    virtual long double GetKwotaMin(uint16_t nrPola) noexcept = 0;
    virtual void SetKwotaMax(uint16_t nrPola, long double Value) noexcept = 0;
    virtual void SetKwotaMin(uint16_t nrPola, long double Value) noexcept = 0;
    virtual TWideStr KwotaSlownie(long double kwota, uint8_t dec, const char16_t* symbolWaluty,
                                  const char16_t* symbolWalutyDec) noexcept = 0;
};

// The ANSI twin of IPolaFormul: ShortStrings in place of WideStrings, 8-bit aliases.
// Texts longer than 255 characters come back cut to 255.
class IPolaFormulA : public IInterface
{
    FZ_INTERFACE(IPolaFormulA, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{6FDA1BD9-3AD1-420B-8DED-3A0DEC6808C0}");

    virtual int32_t Version() noexcept = 0;
    virtual void AssignFileA(int32_t* pl, const TShortString* FileName) noexcept = 0;
    virtual void CloseFile(int32_t pl) noexcept = 0;
    virtual long double CompExt(long double e1, long double e2) noexcept = 0;
    virtual bool CzyJestAliasA(const TShortString* Alias) noexcept = 0;
    virtual bool CzyWlasnyAliasA(const char* AAlias) noexcept = 0;
    virtual int32_t DajStanFormul() noexcept = 0;
    virtual void DodajCzcionkeA(const TShortString* nPl) noexcept = 0;
    virtual bool Eof(int32_t pl) noexcept = 0;
    virtual void Free() noexcept = 0;
    virtual TShortString GetBlad0A() noexcept = 0;
    virtual TShortString GetBlad1A() noexcept = 0;
    virtual TShortString GetBlad2A() noexcept = 0;
    virtual TShortString GetBladSysA() noexcept = 0;
    virtual bool GetBylBlad() noexcept = 0;
    virtual bool GetBylZapisWyniku() noexcept = 0;
    virtual bool GetCzyTest() noexcept = 0;
    virtual bool GetCzyTest0() noexcept = 0;
    virtual double GetData(uint16_t nrPola) noexcept = 0;
    virtual double GetDataExA(const char* alias, uint16_t nrPola) noexcept = 0;
    virtual uint16_t GetData_SkladnikExA(const char* alias, uint16_t nrPola, int32_t czesc) noexcept = 0;
    virtual int32_t GetDataStream(const TShortString* ASymbol, char* buf, int32_t maxLen) noexcept = 0;
    virtual uint16_t GetData_Skladnik(uint16_t nrPola, int32_t czesc) noexcept = 0;
    virtual uint16_t GetData_dzien(uint16_t nrPola) noexcept = 0;
    virtual uint16_t GetData_dzienExA(const char* alias, uint16_t nrPola) noexcept = 0;
    virtual uint16_t GetData_mies(uint16_t nrPola) noexcept = 0;
    virtual uint16_t GetData_miesExA(const char* alias, uint16_t nrPola) noexcept = 0;
    virtual uint16_t GetData_Rok(uint16_t nrPola) noexcept = 0;
    virtual uint16_t GetData_RokExA(const char* alias, uint16_t nrPola) noexcept = 0;
    virtual TShortString GetInfo0A() noexcept = 0;
    virtual bool GetIsModified() noexcept = 0;
    virtual long double GetKwota(uint16_t nrPola) noexcept = 0;
    virtual long double GetKwotaExA(const char* alias, uint16_t nrPola) noexcept = 0;
    virtual bool GetModuleDestroyed() noexcept = 0;
    virtual bool GetNieDajBleduNiezgodnosci() noexcept = 0;
    virtual bool GetniePokazujBleduPola() noexcept = 0;
    virtual uint8_t GetNrBladSys() noexcept = 0;
    virtual uint16_t GetNrStronicy() noexcept = 0;
    virtual uint16_t GetNrStronicyEdytowanej() noexcept = 0;
    virtual int32_t GetNumer(uint16_t nrPola) noexcept = 0;
    virtual int32_t GetNumerExA(const char* alias, uint16_t nrPola) noexcept = 0;
    virtual int32_t GetNumerPolaOstBledu() noexcept = 0;
    virtual bool GetOrgValue() noexcept = 0;
    virtual long double GetProcent(uint16_t nrPola) noexcept = 0;
    virtual long double GetProcentExA(const char* alias, uint16_t nrPola) noexcept = 0;
    virtual bool GetPuste(uint16_t nrPola) noexcept = 0;
    virtual uint8_t GetresultOblPodDoch() noexcept = 0;
    virtual IRObjectPolaFormulA* GetRObjectA() noexcept = 0;
    virtual bool GetsprawdzanieBledow() noexcept = 0;
    virtual TShortString GetTekstA(uint16_t nrPola) noexcept = 0;
    virtual char* GetTekstBufA(uint16_t nrPola, char* buf, int32_t maxLen) noexcept = 0;
    virtual TShortString GetTekstExA(const char* alias, uint16_t nrPola) noexcept = 0;
    virtual bool GetUseData0() noexcept = 0;
    virtual bool GetWszystkieKwotyNZ() noexcept = 0;
    virtual int32_t IoResult() noexcept = 0;
    virtual TShortString KwotaNaTekstA(long double AKwota) noexcept = 0;
    virtual TShortString NrPolaTxA(uint16_t nrPola) noexcept = 0;
    virtual bool JestPole(uint16_t nrPola) noexcept = 0;
    virtual void ObliczajPola(uint16_t nrOdPola, uint16_t nrDoPola) noexcept = 0;
    virtual long double OblPodDoch(long double kwota, uint16_t rok) noexcept = 0;
    virtual long double OblSkladkeZUS(long double podstawa, uint16_t rok, uint16_t mies, TRodzUbezpZUS rodzUbezp,
                                      TWynikZUS typWyniku, uint16_t LpPrac) noexcept = 0;
    // tx is a ShortString of the caller's size: a length byte and capacity characters.
    virtual void ReadLnA(int32_t pl, uint8_t* tx, int32_t capacity) noexcept = 0;
    virtual void Reset(int32_t pl) noexcept = 0;
    virtual void Rewrite(int32_t pl) noexcept = 0;
    virtual void SetBlad0A(const TShortString* Value) noexcept = 0;
    virtual void SetBlad1A(const TShortString* Value) noexcept = 0;
    virtual void SetBlad2A(const TShortString* Value) noexcept = 0;
    virtual void SetBladSysA(const TShortString* Value) noexcept = 0;
    virtual void SetBylBlad(bool Value) noexcept = 0;
    virtual int32_t SetDataStream(const TShortString* ASymbol, const char* buf) noexcept = 0;
    virtual void SetInfo0A(const TShortString* Value) noexcept = 0;
    virtual void SetIsModified(bool Value) noexcept = 0;
    virtual void SetKwota(uint16_t nrPola, long double Value) noexcept = 0;
    virtual void SetKwotaExA(const char* alias, uint16_t nrPola, long double Value) noexcept = 0;
    virtual void SetModuleDestroyed(bool Value) noexcept = 0;
    virtual void SetNieDajBleduNiezgodnosci(bool Value) noexcept = 0;
    virtual void SetniePokazujBleduPola(bool Value) noexcept = 0;
    virtual void SetNrStronicy(uint16_t Value) noexcept = 0;
    virtual void SetNumerPolaOstBledu(int32_t Value) noexcept = 0;
    virtual void SetOrgValue(bool Value) noexcept = 0;
    virtual void SetRObjectA(IRObjectPolaFormulA* Value) noexcept = 0;
    virtual void SetTekstA(uint16_t nrPola, const TShortString* Value) noexcept = 0;
    virtual void SetUseData0(bool Value) noexcept = 0;
    virtual void SetWszystkieKwotyNZ(bool Value) noexcept = 0;
    virtual void SetWynikData(double Value) noexcept = 0;
    virtual void SetWynikKwota(long double Value) noexcept = 0;
    virtual long double GetWynikKwota() noexcept = 0;
    virtual void SetWynikKwotaNZ(long double Value) noexcept = 0;
    virtual void SetWynikNumer(int32_t Value) noexcept = 0;
    virtual void SetWynikProcent(long double Value) noexcept = 0;
    virtual void SetWynikProcentNZ(long double Value) noexcept = 0;
    virtual void SetWynikTak(const tTakNie* Value) noexcept = 0;
    virtual void SetWynikTekstA(const TShortString* Value) noexcept = 0;
    virtual void SetWynikWzorA(const TShortString* Value) noexcept = 0;
    virtual void SprPESELA(IPolaFormulA* APolaformul, uint16_t nrPolaPESEL, uint16_t nrPolaDataUr,
                           const TShortString* kogo, bool testWypelnienia) noexcept = 0;
    virtual long double Suma(const uint16_t* pola, int32_t polaHigh) noexcept = 0;
    virtual long double SumaExA(const TShortString* alias, const uint16_t* pola, int32_t polaHigh) noexcept = 0;
    virtual TShortString SumaTxA(const uint16_t* pola, int32_t polaHigh) noexcept = 0;
    virtual TShortString SumaTxExA(const TShortString* alias, const uint16_t* pola, int32_t polaHigh) noexcept = 0;
    virtual bool Tak(uint16_t nrPola, const uint8_t* wybory, int32_t wyboryHigh) noexcept = 0;
    virtual bool TakExA(const TShortString* alias, uint16_t nrPola, const uint8_t* wybory,
                        int32_t wyboryHigh) noexcept = 0;
    virtual long double TekstNaKwoteA(const TShortString* tx, int32_t* code, bool* ZKwotBezDec) noexcept = 0;
    virtual void WritelnA(int32_t pl, const TShortString* tx) noexcept = 0;
    virtual void WypelnijTabPol(const uint16_t* pola, int32_t polaHigh, uint16_t* tab, int32_t tabHigh,
                                const tTakNie* skreslone, uint16_t przesuniecie) noexcept = 0;
    virtual void WylaczPolaSkreslen(const uint16_t* pola, int32_t polaHigh, uint8_t ile, tTakNie* skreslone,
                                    uint16_t przesuniecie) noexcept = 0;
    virtual int32_t IleWypelnionych(const uint16_t* pola, int32_t polaHigh) noexcept = 0;
    virtual bool SprMozliwosciSkrA(const uint16_t* pola, int32_t polaHigh, uint8_t ile,
                                   const TShortString* tx) noexcept = 0;
    virtual bool SprWyboryA(const uint16_t* pola, int32_t polaHigh, uint8_t ile, const TShortString* tx) noexcept = 0;
    virtual long double Zaokraglij(long double ex) noexcept = 0;
    virtual void ZmianaKolPoruszania() noexcept = 0;
    virtual void ZmianaPodpol() noexcept = 0;
    virtual void Koniec() noexcept = 0;
    virtual bool Obliczanie() noexcept = 0;
    virtual IPolaFormulEx* PolaFormulEx() noexcept = 0;
    virtual long double GetKwotaMax(uint16_t nrPola) noexcept = 0;
    virtual long double GetKwotaMin(uint16_t nrPola) noexcept = 0;
    virtual void SetKwotaMax(uint16_t nrPola, long double Value) noexcept = 0;
    virtual void SetKwotaMin(uint16_t nrPola, long double Value) noexcept = 0;
    virtual TShortString KwotaSlownieA(long double kwota, uint8_t dec, const TShortString* symbolWaluty,
                                       const TShortString* symbolWalutyDec) noexcept = 0;
};

// What IPolaFormul adds for newer modules: related documents, fields as objects,
// objects kept in the document, procedures of outside libraries, the module's
// procedure pointers and the window's services.
class IPolaFormulEx : public IPolaFormul
{
    FZ_INTERFACE(IPolaFormulEx, IPolaFormul)
public:
    static constexpr TGUID IID = TGUID::Parse("{667B0D73-938E-4AC6-88BB-9669EE01F5E0}");

    virtual int32_t ZalacznikiCount() noexcept = 0;
    virtual IPolaFormulEx* GetZalacznik(int32_t index) noexcept = 0;
    virtual IPolaFormul* GetPolaFormulEx(const char16_t* Alias) noexcept = 0;
    virtual int32_t ParentsCount() noexcept = 0;
    virtual IPolaFormulEx* GetParent(int32_t index) noexcept = 0;
    virtual TWideStr Symbol() noexcept = 0;
    virtual TWideStr Alias() noexcept = 0;
    virtual int32_t FieldCount() noexcept = 0;
    virtual IFormulField* GetField(int32_t index) noexcept = 0;
    virtual IFormulField* GetFieldBySymbol(const char16_t* symbol) noexcept = 0;
    virtual void ZmianaKolObliczen() noexcept = 0;
    // WordBool; *OutText receives a new string (a string already there is freed first).
    virtual int16_t KanalKomunikacji(const char16_t* id, const char16_t* Text, TWideStr* OutText) noexcept = 0;
    virtual void AddObject(const char16_t* id, IInterface* obj) noexcept = 0;
    virtual void AddObjectEx(const char16_t* alias, const char16_t* id, IInterface* obj) noexcept = 0;
    virtual IInterface* GetObject(const char16_t* id) noexcept = 0;
    virtual IInterface* GetObjectEx(const char16_t* alias, const char16_t* id) noexcept = 0;
    virtual void RemoveObject(const char16_t* id) noexcept = 0;
    virtual void RemoveObjectEx(const char16_t* alias, const char16_t* id) noexcept = 0;
    virtual void ClearObjects() noexcept = 0;
    virtual void* GetProc(const char16_t* ModuleName, const char16_t* ProcName) noexcept = 0;
    virtual void SetProcDajParamF(void* Value) noexcept = 0;
    virtual void SetProcFormatowanie(void* Value) noexcept = 0;
    virtual void SetProcInfo(void* Value) noexcept = 0;
    virtual void SetProcObliczenia(void* Value) noexcept = 0;
    virtual void* GetProcDajParamF() noexcept = 0;
    virtual void* GetProcFormatowanie() noexcept = 0;
    virtual void* GetProcInfo() noexcept = 0;
    virtual void* GetProcObliczenia() noexcept = 0;
    virtual bool GetNoSaveField(const char16_t* Symbol) noexcept = 0;
    virtual void SetNoSaveField(const char16_t* Symbol, bool Value) noexcept = 0;
    virtual void RefreshUserinterface(bool Allways) noexcept = 0;
    virtual void CloseUserinterface() noexcept = 0;
    virtual intptr_t WindowHandleUserInterface() noexcept = 0;
    virtual intptr_t AppHandle() noexcept = 0;
    virtual TSaveFormulsResult SaveFormuls(bool SaveAs, uintptr_t ParentWindowHandle) noexcept = 0;
    virtual int32_t MessageBox(const char16_t* Text, const char16_t* Caption, uint32_t uType) noexcept = 0;
    virtual void OpenWWW(const char16_t* url) noexcept = 0;
};

// One operation for the new-calculation form sets; the program answers 0.
class IPolaFormulNewCalc : public IPolaFormulEx
{
    FZ_INTERFACE(IPolaFormulNewCalc, IPolaFormulEx)
public:
    static constexpr TGUID IID = TGUID::Parse("{86EE6E3F-678B-45AC-B7D0-75B388C45733}");

    virtual int32_t NewCalcCall(intptr_t Arg1, intptr_t Arg2, intptr_t Arg3, intptr_t Arg4) noexcept = 0;
};

// The program's own view of its call-back object; only the program's call-back
// objects answer it.
class IPolaFormulInt : public IPolaFormulEx
{
    FZ_INTERFACE(IPolaFormulInt, IPolaFormulEx)
public:
    static constexpr TGUID IID = TGUID::Parse("{4F2A51BE-9F99-4A98-BBAD-3333D113D436}");

    virtual void ObliczajPolaJakoSender(uint16_t nrOdPola, uint16_t nrDoPola) noexcept = 0;
    // ClearObjects again, in a slot of this table (a C++ name of its own, since the
    // same name would only override the slot of IPolaFormulEx).
    virtual void ClearObjectsInt() noexcept = 0;
};

// ===================================================================================
// Objects that modules keep in a document (IPolaFormulEx::AddObject)
// ===================================================================================

// Told by an object that it is being destroyed. Modules receive it only through
// IInterfaceEventsSource, never by asking for it, so it carries no identifier here.
class ITarn2LibInterfaceEvents : public IInterface
{
    FZ_INTERFACE(ITarn2LibInterfaceEvents, IInterface)
public:
    virtual void OnDestroyEvent(IInterface* Sender) noexcept = 0;
};

// An object that announces its destruction: the document hands it its
// ITarn2LibInterfaceEvents through the first operation.
class IInterfaceEventsSource : public IInterface
{
    FZ_INTERFACE(IInterfaceEventsSource, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{B61377B6-1AA3-4AAE-8FB6-F57E2718D28C}");

    virtual void SetEventsReceiver(ITarn2LibInterfaceEvents* Receiver) noexcept = 0;
};

// A module object that takes messages from the program. The call-back object only
// keeps such objects in one process-wide list and, when it goes, tells each of them
// through the second operation with a nil argument; the rest of its contract is not
// used here, so it is declared only this far and its identifier is the program's own.
class IMsgClient : public IInterface
{
    FZ_INTERFACE(IMsgClient, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{C48AFE4F-0C7A-4E33-ACC0-5733B626F622}");

    virtual void Reserved() noexcept = 0;
    virtual void Message(IInterface* Msg) noexcept = 0;
};

// The identifier a module's new-calculation form object answers.
inline constexpr TGUID IID_NewCalcForm = TGUID::Parse("{CE561FED-64F1-4C91-897B-482589850347}");

} // namespace interfaces
