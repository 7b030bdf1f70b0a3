#pragma once

// The sample form module PDR-1: an annual personal income-tax return of three pages
// (a made-up form of the program, not an official one). What its parts share: the
// field numbers, the layout of the pages and the calculation.

#include "abi/formmodule.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pdr1 {

// Field numbers. The income table holds six rows of five columns (23 + 5·row + column),
// the child table three rows of three columns (69 + 3·row + column).
enum : uint16_t {
    fPesel = 1,
    fNip,
    fRok,
    fUrzad,
    fCel,
    fNazwisko,
    fImie,
    fDataUrodzenia,
    fKraj,
    fWojewodztwo,
    fPowiat,
    fGmina,
    fUlica,
    fNrDomu,
    fNrLokalu,
    fMiejscowosc,
    fKodPocztowy,
    fPoczta,
    fSposob,
    fPeselMalzonka,
    fNazwiskoMalzonka,
    fImieMalzonka,
    fTabela = 23,
    fRazem = 53, // the five column sums
    fSkladki = 58,
    fInternet,
    fDarowizny,
    fOdliczenia,
    fPodstawa = 62,
    fPodatekSkala,
    fStawka,
    fUlgaDzieci,
    fPodatekNalezny,
    fDoZaplaty,
    fNadplata,
    fDzieci = 69,
    fKrs = 78,
    fKwotaOpp,
    fCelOpp,
    fZgodaOpp,
    fZwrot = 82,
    fRachunek,
    fTelefon = 84,
    fEmail,
    fDataWypelnienia,
    fZalaczniki,
    fUwagi = 88,
    fDataWplywu,
    fPrzyjmujacy,
    kLastField = 90
};

inline constexpr int kTableRows = 6;
inline constexpr int kTableColumns = 5; // revenue, costs, income, loss, advances
inline constexpr int kChildRows = 3;
inline constexpr int kPageCount = 3;

constexpr uint16_t TableField(int row, int column)
{
    return uint16_t(fTabela + kTableColumns * row + column);
}

constexpr uint16_t ChildField(int row, int column)
{
    return uint16_t(fDzieci + 3 * row + column);
}

// Coordinates are tenths of a millimetre on an A4 page (2100 by 2970).
struct TBox
{
    int16_t x1, y1, x2, y2;
};

enum class TFieldKind : uint8_t { Field, Comb, Bits };

// One choice of a bit field: its frame number and the caption beside the box.
struct TChoice
{
    uint8_t frame;
    std::u16string caption;
    int16_t x, y; // top-left corner of the box
};

struct TFieldDef
{
    uint16_t nr = 0;
    int page = 0;
    TFieldKind kind = TFieldKind::Field;
    interfaces::tTypPola typ = interfaces::tp_tekst;
    long double zaokr = 0;
    uint8_t dokl = 0;
    interfaces::tSkladnikiDaty skladDaty = 0;
    std::u16string caption; // the description printed in the field's box
    std::u16string symbol; // the symbol of the electronic declaration
    int section = 0; // index into Sections()
    TBox box{};
    int16_t dataX1 = 0; // where the input starts when not at the box's left edge
    uint8_t cells = 0; // comb fields: one character per cell
    uint8_t maxLin = 1;
    uint8_t wyr = 0; // 0 left, 1 right, 2 centred
    uint8_t frameKind = 0; // bit fields: 0 a choice of one, 1 independent boxes
    std::vector<TChoice> choices;
    // The caption as printed: the position number, a full stop and the description.
    std::u16string label;
};

// A text printed on a page; nrRes names a string resource when tx is empty.
struct TTextItem
{
    int16_t x1, y1, x2;
    uint16_t wys, gr;
    std::u16string tx;
    int16_t nrRes = 0;
    uint8_t colour = 0;
};

struct TArea
{
    TBox box;
    uint8_t wzor; // 1 the shade of sections, 2 that of the office's part
};

struct TPageDef
{
    std::vector<TFieldDef> fields;
    std::vector<TTextItem> texts;
    std::vector<TArea> areas;
    std::vector<interfaces::tRekKreski> lines;
    std::vector<TBox> boxes; // hollow rectangles around the fields and the table
    bool logo = false;
};

// The data sections of the electronic declaration, by index.
const std::vector<std::u16string>& Sections();
// Page 1 to kPageCount.
const TPageDef& Page(int page);
// Every field of the form, in page order.
std::vector<const TFieldDef*> AllFields();

// The drawing procedure of a page (null beyond the last page).
interfaces::TPageProc PageProc(uint16_t page);
// The font the pages are drawn with (code 9 changes it; "Arial CE" by default).
void SetFontName(const char16_t* name);
void ResetDrawing(interfaces::IInterface* rObject);

// The calculation procedure (code 211) and the information procedure (code 213).
void Oblicz(uint16_t nrPola, uint16_t nrPolaZmienianego, interfaces::TPolaFormulArg polaFormul) noexcept;
const char* Info(uint8_t nr, interfaces::TPolaFormulArg polaFormul, uint16_t nrPola) noexcept;
// The fields the module calculates, in the order they depend on each other.
std::vector<uint16_t> CalculationQueue();
// The identifiers the module checks when the program tests the form; they follow the
// calculated fields in the queue the program is given.
std::vector<uint16_t> CheckedIdentifiers();
// Tax on a yearly base by the two-bracket scale, in grosze (both ways).
int64_t ScaleTax(int64_t baseGrosze);

} // namespace pdr1
