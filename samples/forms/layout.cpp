// The layout of the three pages of PDR-1: every field with its box, type and symbol,
// the section headers, the income table and the printed texts. Coordinates are tenths
// of a millimetre; the texts are the program's own wording.

#include "pdr1.h"

#include <array>

namespace pdr1 {

namespace {

using namespace interfaces;

// Left and right edges of the printed area. The page is 1900 units wide between them, which is 190
// mm.
constexpr int16_t kLeft = 100;
constexpr int16_t kRight = 2000;
// A field's input starts 38 below the top of its box and a drawn line is 40 high, so 78 of the 90
// units are taken. A much lower row would push the input over the bottom border.
constexpr int16_t kRowHeight = 90;

// The values index the vector returned by Sections(), and ReportSymbols also sends the value plus
// one as sekcjaWartosc. Keep both lists in the same order.
enum TSection : int { sNaglowek, sPodmiot, sPozycje, sZalaczniki };

// A bit mask: the enumerators rok, mies and dzien serve as bit positions. The shifts bind tighter
// than the | operators, so no parentheses are needed.
constexpr tSkladnikiDaty kFullDate = 1 << rok | 1 << mies | 1 << dzien;

// Takes digits from the low end and inserts them in front: 61 gives "1", then "61". The loop tests
// at its end so that 0 gives "0" and not an empty text. The argument must not be negative, since
// the remainder would then be negative and fall outside the digits.
std::u16string Number(int n)
{
    std::u16string text;
    do {
        text.insert(text.begin(), char16_t(u'0' + n % 10));
        n /= 10;
    } while (n);
    return text;
}

// Collects one page in def_ and hands it over through Finish(). The field methods return a
// reference into def_.fields so that callers can adjust the new entry. Use it before the next
// field is added, because growth of the list may move the entries.
class TPageBuilder
{
public:
    explicit TPageBuilder(int page) : page_(page) { }

    // Adds a field with the defaults of its type, together with its border box. Callers replace
    // symbol, label or dataX1 through the returned reference.
    TFieldDef& Field(uint16_t nr, TBox box, std::u16string caption, tTypPola typ = tp_tekst, int section = sPozycje)
    {
        TFieldDef field;
        field.nr = nr;
        field.page = page_;
        field.typ = typ;
        field.caption = std::move(caption);
        field.section = section;
        field.box = box;
        field.symbol = u"P_" + Number(nr);
        // Reads field.caption because the parameter has already been moved from. ReportNumbers
        // takes the text before the first full stop as the printed number, so a label must begin
        // with the number and a full stop.
        field.label = Number(nr) + u". " + field.caption;
        switch (typ) {
        case tp_kwota:
            field.zaokr = 0.01L;
            field.dokl = 2;
            // With wyr 1, FieldRecord anchors the text at the right end of the input; with other
            // values it anchors it at the left end.
            field.wyr = 1;
            break;
        case tp_procent:
            field.zaokr = 0.01L;
            field.dokl = 2;
            field.wyr = 1;
            break;
        case tp_numer:
            field.zaokr = 1;
            field.wyr = 1;
            break;
        case tp_data:
            field.skladDaty = kFullDate;
            field.wyr = 2;
            break;
        default:
            break;
        }
        // DrawLines draws the borders from this list and not from the fields, so a field without
        // this entry would be printed without a frame.
        def_.boxes.push_back(box);
        def_.fields.push_back(std::move(field));
        return def_.fields.back();
    }

    // Zero decimals switches to whole units. Other values of decimals keep the two places set by
    // Field().
    TFieldDef& Amount(uint16_t nr, TBox box, std::u16string caption, int decimals = 2)
    {
        TFieldDef& field = Field(nr, box, std::move(caption), tp_kwota);
        if (decimals == 0) {
            field.zaokr = 1;
            field.dokl = 0;
        }
        return field;
    }

    // FieldRecord gives each cell 45 units from 15 inside the box, so the box must be wide enough:
    // 11 cells need 15 + 495 = 510.
    TFieldDef& Comb(uint16_t nr, TBox box, std::u16string caption, uint8_t cells, tTypPola typ = tp_tekst,
                    int section = sPozycje)
    {
        TFieldDef& field = Field(nr, box, std::move(caption), typ, section);
        field.kind = TFieldKind::Comb;
        field.cells = cells;
        // Field() may have chosen an alignment for the type; a comb starts from the left whatever
        // its type.
        field.wyr = 0;
        return field;
    }

    // A bit field: the boxes stand in one line under the caption.
    TFieldDef& Bits(uint16_t nr, TBox box, std::u16string caption, std::vector<std::u16string> choices,
                    uint8_t frameKind = 0, int section = sPozycje)
    {
        // This reference stays valid through the loop below, because Text() adds to def_.texts and
        // leaves def_.fields alone.
        TFieldDef& field = Field(nr, box, std::move(caption), tp_przel, section);
        field.kind = TFieldKind::Bits;
        field.frameKind = frameKind;
        // The first 400 units stay free and the rest is shared equally. For a box from 100 to 2000
        // with two choices, the step is (1900 - 400) / 2 = 750 and the squares start at 500 and
        // 1250. The list of choices must not be empty, or this divides by zero.
        const int16_t step = int16_t((box.x2 - box.x1 - 400) / int(choices.size()));
        for (size_t i = 0; i < choices.size(); ++i) {
            // Squares are numbered from 1. ReportNumbers turns the number into a single digit
            // character, so a field can have at most nine choices.
            const uint8_t frame = uint8_t(i + 1);
            const int16_t x = int16_t(box.x1 + 400 + int(i) * step);
            const int16_t y = int16_t(box.y1 + 40);
            field.choices.push_back({frame, choices[i], x, y});
            // The square is 40 wide, so starting at 60 leaves a gap of 20 after it; the right
            // limit keeps the same gap before the next square.
            Text(int16_t(x + 60), y, int16_t(x + step - 20), 24, 400, Number(frame) + u". " + choices[i]);
        }
        return field;
    }

    void Text(int16_t x1, int16_t y1, int16_t x2, uint16_t wys, uint16_t gr, std::u16string tx, uint8_t colour = 0)
    {
        def_.texts.push_back({x1, y1, x2, wys, gr, std::move(tx), 0, colour});
    }

    // The text is left empty on purpose: DrawTexts then passes a null pointer along with the
    // resource number, and the width is measured from the string resource.
    void ResourceText(int16_t x1, int16_t y1, int16_t x2, uint16_t wys, uint16_t gr, int16_t nrRes)
    {
        def_.texts.push_back({x1, y1, x2, wys, gr, {}, nrRes, 0});
    }

    // A shaded section header across the page.
    void Section(int16_t y, std::u16string title, uint8_t wzor = 1)
    {
        def_.areas.push_back({{kLeft, y, kRight, int16_t(y + 50)}, wzor});
        Text(int16_t(kLeft + 15), int16_t(y + 12), int16_t(kRight - 15), 28, 700, std::move(title));
    }

    void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t gr = 1)
    {
        def_.lines.push_back({x1, y1, x2, y2, gr});
    }

    // A border with no field behind it, for places that take no input from the program.
    void Box(TBox box) { def_.boxes.push_back(box); }

    void Footer()
    {
        Text(kLeft, 2880, 1200, 20, 400, u"PDR-1 – wzór przykładowy programu formularzy");
        Text(1700, 2880, kRight, 20, 400, u"strona " + Number(page_) + u" z " + Number(kPageCount));
    }

    // Call this last and once. It adds the footer and moves def_ out, so the builder has no usable
    // page afterwards.
    TPageDef Finish()
    {
        Footer();
        return std::move(def_);
    }

    TPageDef def_;

private:
    int page_;
};

// The vertical position comes first here, unlike in Text() and TBox, where x1 leads. Neighbouring
// boxes on a row share an edge: one ends at 1000 and the next starts there.
TBox Row(int16_t y, int16_t x1, int16_t x2, int16_t height = kRowHeight)
{
    return {x1, y, x2, int16_t(y + height)};
}

TPageDef BuildPage1()
{
    TPageBuilder p(1);
    // DrawLogo fills the area from 100 to 400 across, which is why the title texts start at 430.
    p.def_.logo = true;
    p.Text(430, 100, kRight, 60, 700, u"PDR-1", 4);
    p.ResourceText(430, 170, kRight, 34, 700, 1);
    p.ResourceText(430, 215, kRight, 22, 400, 2);

    // The symbols assigned on this page replace the default made of "P_" and the number; fields
    // without such an assignment keep the default.
    p.Comb(fPesel, Row(270, kLeft, 1000), u"Identyfikator podatkowy PESEL", 11, tp_tekst, sNaglowek).symbol = u"PESEL";
    p.Comb(fNip, Row(270, 1000, 1600), u"NIP (gdy nie podano PESEL)", 10, tp_tekst, sNaglowek).symbol = u"NIP";
    // The year is digits in cells, as PESEL is: a number field would group its thousands.
    p.Comb(fRok, Row(270, 1600, kRight), u"Rok podatkowy", 4, tp_tekst, sNaglowek).symbol = u"Rok";

    p.Section(380, u"A. MIEJSCE I CEL SKŁADANIA ZEZNANIA");
    p.Field(fUrzad, Row(440, kLeft, kRight), u"Urząd skarbowy, do którego kieruje się zeznanie", tp_tekst, sNaglowek)
        .symbol = u"KodUrzedu";
    p.Bits(fCel, Row(530, kLeft, kRight), u"Cel złożenia formularza (zaznaczyć jeden kwadrat)",
           {u"złożenie zeznania", u"korekta zeznania"}, 0, sNaglowek)
        .symbol = u"CelZlozenia";

    p.Section(640, u"B. DANE IDENTYFIKACYJNE I ADRES PODATNIKA");
    p.Text(kLeft, 698, kRight, 24, 700, u"B.1. Dane identyfikacyjne");
    p.Field(fNazwisko, Row(730, kLeft, 900), u"Nazwisko", tp_tekst, sPodmiot).symbol = u"Nazwisko";
    p.Field(fImie, Row(730, 900, 1500), u"Pierwsze imię", tp_tekst, sPodmiot).symbol = u"ImiePierwsze";
    p.Field(fDataUrodzenia, Row(730, 1500, kRight), u"Data urodzenia (dzień-miesiąc-rok)", tp_data, sPodmiot).symbol =
        u"DataUrodzenia";
    p.Text(kLeft, 828, kRight, 24, 700, u"B.2. Adres zamieszkania");
    p.Field(fKraj, Row(860, kLeft, 700), u"Kraj", tp_tekst, sPodmiot).symbol = u"Kraj";
    p.Field(fWojewodztwo, Row(860, 700, 1350), u"Województwo", tp_tekst, sPodmiot).symbol = u"Wojewodztwo";
    p.Field(fPowiat, Row(860, 1350, kRight), u"Powiat", tp_tekst, sPodmiot).symbol = u"Powiat";
    p.Field(fGmina, Row(950, kLeft, 700), u"Gmina", tp_tekst, sPodmiot).symbol = u"Gmina";
    p.Field(fUlica, Row(950, 700, 1600), u"Ulica", tp_tekst, sPodmiot).symbol = u"Ulica";
    p.Field(fNrDomu, Row(950, 1600, 1800), u"Nr domu", tp_tekst, sPodmiot).symbol = u"NrDomu";
    p.Field(fNrLokalu, Row(950, 1800, kRight), u"Nr lokalu", tp_tekst, sPodmiot).symbol = u"NrLokalu";
    p.Field(fMiejscowosc, Row(1040, kLeft, 900), u"Miejscowość", tp_tekst, sPodmiot).symbol = u"Miejscowosc";
    p.Field(fKodPocztowy, Row(1040, 900, 1300), u"Kod pocztowy", tp_tekst, sPodmiot).symbol = u"KodPocztowy";
    p.Field(fPoczta, Row(1040, 1300, kRight), u"Poczta", tp_tekst, sPodmiot).symbol = u"Poczta";

    p.Section(1150, u"C. SPOSÓB OPODATKOWANIA DOCHODÓW");
    p.Bits(fSposob, Row(1210, kLeft, kRight), u"Sposób opodatkowania (zaznaczyć jeden kwadrat)",
           {u"indywidualnie", u"wspólnie z małżonkiem"});
    // Position numbers inside printed texts are plain literals. Renumbering the fields does not
    // change them, so these texts have to be updated by hand.
    p.Text(kLeft, 1310, kRight, 22, 400, u"Dane małżonka – wypełnia się tylko przy zaznaczeniu kwadratu 2 w poz. 19.");
    p.Comb(fPeselMalzonka, Row(1340, kLeft, 1000), u"Identyfikator PESEL małżonka", 11);
    p.Field(fNazwiskoMalzonka, Row(1340, 1000, 1600), u"Nazwisko małżonka");
    p.Field(fImieMalzonka, Row(1340, 1600, kRight), u"Imię małżonka");

    p.Text(kLeft, 1480, kRight, 26, 700, u"Objaśnienia");
    const std::array<const char16_t*, 4> notes = {
        u"Formularz wypełnia się na komputerze lub pismem drukowanym, w polach jasnych.",
        u"Kwoty podaje się w złotych i groszach; podstawę i podatek należny zaokrągla się do pełnych złotych.",
        u"Pola, których nie wypełniono, program przekreśla na wydruku.",
        u"Niniejszy wzór służy wyłącznie do pokazania działania programu.",
    };
    // The notes stand 35 apart, from 1520 to 1625. Keep the array size equal to the number of
    // texts: a missing entry would be a null pointer, which cannot be turned into a string.
    for (size_t i = 0; i < notes.size(); ++i)
        p.Text(kLeft, int16_t(1520 + 35 * int(i)), kRight, 22, 400, notes[i]);
    return p.Finish();
}

TPageDef BuildPage2()
{
    TPageBuilder p(2);
    p.Section(100, u"D. PRZYCHODY, KOSZTY, DOCHODY I ZALICZKI");

    // The income table: a header row, six source rows and the row of sums.
    const std::array<int16_t, 7> columns = {kLeft, 700, 960, 1220, 1480, 1740, kRight};
    // Head c lies between columns[c] and columns[c + 1], so six heads need seven edges.
    const std::array<const char16_t*, 6> heads = {
        u"Źródło przychodów", u"Przychód", u"Koszty uzyskania", u"Dochód", u"Strata", u"Zaliczki pobrane"};
    constexpr int16_t headTop = 160;
    constexpr int16_t rowTop = 260;
    // Seven rows of 80 from 260 end at 820, above the next section header at 850. A row still
    // holds the 78 units that a field's input takes.
    constexpr int16_t rowHeight = 80;
    p.Box({kLeft, headTop, kRight, rowTop});
    for (size_t c = 0; c < heads.size(); ++c) {
        p.Text(int16_t(columns[c] + 15), headTop + 20, int16_t(columns[c + 1] - 10), 22, 700, heads[c]);
        // The column of sources has no letter and no divider on its left. The other five get "a"
        // to "e".
        if (c > 0) {
            p.Text(int16_t(columns[c] + 15), headTop + 60, int16_t(columns[c + 1] - 10), 20, 400,
                   std::u16string(1, char16_t(u'a' + c - 1)));
            // The divider covers the header alone; further down, the borders of the cells form the
            // columns.
            p.Line(columns[c], headTop, columns[c], rowTop);
        }
    }
    const std::array<const char16_t*, kTableRows> sources = {
        u"Wynagrodzenia ze stosunku pracy",  u"Umowy zlecenia", u"Umowy o dzieło", u"Prawa autorskie i pokrewne",
        u"Działalność wykonywana osobiście", u"Inne źródła",
    };
    const std::array<const char16_t*, kTableColumns> columnCaptions = {u"Przychód", u"Koszty uzyskania", u"Dochód",
                                                                       u"Strata", u"Zaliczki pobrane"};
    // The loop runs one step past the sources. That last pass, with r equal to kTableRows, builds
    // the row of sums.
    for (int r = 0; r <= kTableRows; ++r) {
        const int16_t y = int16_t(rowTop + r * rowHeight);
        const bool sums = r == kTableRows;
        p.Box({kLeft, y, columns[1], int16_t(y + rowHeight)});
        // The conditional also guards the index: sources has no entry for the row of sums and is
        // not read there.
        p.Text(kLeft + 15, y + 30, columns[1] - 10, 24, sums ? 700 : 400,
               sums ? std::u16string(u"Razem (suma wierszy 1–6)") : Number(r + 1) + u". " + sources[size_t(r)]);
        for (int c = 0; c < kTableColumns; ++c) {
            // The sums take consecutive numbers from fRazem on, in column order, so the fields of
            // that row must stay together in the numbering.
            const uint16_t nr = sums ? uint16_t(fRazem + c) : TableField(r, c);
            const std::u16string what = sums ? u"Razem – " + std::u16string(columnCaptions[size_t(c)])
                                             : std::u16string(sources[size_t(r)]) + u" – " + columnCaptions[size_t(c)];
            // Column 0 holds the source names, so amount c lies between edges c + 1 and c + 2.
            TFieldDef& field = p.Amount(nr, Row(y, columns[size_t(c) + 1], columns[size_t(c) + 2], rowHeight), what);
            // The row and column heads already name the cell, so the number alone is printed in
            // it. The full name stays in caption, while the description pass reports this short
            // label.
            field.label = Number(nr) + u".";
        }
    }

    // Rows of one amount: the description on the left, the amount on the right.
    auto amountRow = [&](uint16_t nr, int16_t y, const char16_t* caption, int decimals = 2) {
        // With dataX1 at 1500 the caption may run to 1490 and the input lies between 1515 and
        // 1985.
        p.Amount(nr, Row(y, kLeft, kRight), caption, decimals).dataX1 = 1500;
    };
    p.Section(850, u"E. ODLICZENIA OD DOCHODU");
    amountRow(fSkladki, 910, u"Składki na ubezpieczenia społeczne zapłacone w roku podatkowym");
    amountRow(fInternet, 1000, u"Wydatki na internet (odlicza się najwyżej 760 zł)");
    amountRow(fDarowizny, 1090, u"Darowizny (odlicza się najwyżej 6% dochodu pomniejszonego o składki)");
    amountRow(fOdliczenia, 1180, u"Razem odliczenia (nie więcej niż dochód z poz. 55)");

    p.Section(1290, u"F. OBLICZENIE PODATKU");
    amountRow(fPodstawa, 1350, u"Podstawa obliczenia podatku (poz. 55 – poz. 61, po zaokrągleniu do pełnych złotych)",
              0);
    amountRow(fPodatekSkala, 1440,
              u"Podatek według skali (przy opodatkowaniu wspólnym – dwukrotność podatku od połowy podstawy)");
    // A percentage cannot go through amountRow, which makes amounts, so the same split at 1500 is
    // set by hand.
    p.Field(fStawka, Row(1530, kLeft, kRight), u"Efektywna stopa podatku (poz. 63 : poz. 62)", tp_procent).dataX1 =
        1500;
    amountRow(fUlgaDzieci, 1620, u"Ulga na dzieci (z części G, nie więcej niż poz. 63)");
    amountRow(fPodatekNalezny, 1710, u"Podatek należny (poz. 63 – poz. 65, po zaokrągleniu do pełnych złotych)", 0);
    amountRow(fDoZaplaty, 1800, u"Do zapłaty (poz. 66 – poz. 57, gdy różnica jest dodatnia)", 0);
    amountRow(fNadplata, 1890, u"Nadpłata (poz. 57 – poz. 66, gdy różnica jest dodatnia)");

    p.Text(kLeft, 2010, kRight, 24, 700, u"Skala podatkowa");
    // The scale is only printed here; no calculation reads these texts. Both lines agree at the
    // threshold: 12% of 120 000 is 14 400, less 3 600 gives 10 800.
    p.Text(kLeft, 2050, kRight, 22, 400, u"do 120 000 zł – 12% podstawy minus 3 600 zł;");
    p.Text(kLeft, 2085, kRight, 22, 400, u"ponad 120 000 zł – 10 800 zł plus 32% nadwyżki ponad 120 000 zł.");
    return p.Finish();
}

TPageDef BuildPage3()
{
    TPageBuilder p(3);
    p.Section(100, u"G. ULGA NA DZIECI");
    // There is room for three rows: 160 + 3 * 90 = 430, just above the header at 450. A larger
    // kChildRows means moving everything below.
    for (int c = 0; c < kChildRows; ++c) {
        const int16_t y = int16_t(160 + c * kRowHeight);
        const std::u16string child = u" dziecka " + Number(c + 1);
        p.Field(ChildField(c, 0), Row(y, kLeft, 1000), u"Imię i nazwisko" + child);
        p.Comb(ChildField(c, 1), Row(y, 1000, 1650), u"PESEL" + child, 11);
        TFieldDef& months = p.Field(ChildField(c, 2), Row(y, 1650, kRight), u"Liczba miesięcy (0–12)", tp_numer);
        months.zaokr = 1;
    }

    p.Section(450, u"H. PRZEKAZANIE 1,5% PODATKU ORGANIZACJI POŻYTKU PUBLICZNEGO");
    p.Comb(fKrs, Row(510, kLeft, 700), u"Numer KRS", 10);
    p.Amount(fKwotaOpp, Row(510, 700, 1200), u"Kwota (1,5% poz. 66, w dół do 10 groszy)");
    p.Field(fCelOpp, Row(510, 1200, kRight), u"Cel szczegółowy");
    // One choice gets the whole remaining width: the square stands at 500 and its text may run
    // from 560 to 1980.
    p.Bits(fZgodaOpp, Row(600, kLeft, kRight), u"Dane dla organizacji",
           {u"wyrażam zgodę na przekazanie organizacji imienia, nazwiska i adresu"}, 1);

    p.Section(710, u"I. ZWROT NADPŁATY");
    p.Bits(fZwrot, Row(770, kLeft, kRight), u"Sposób zwrotu (zaznaczyć jeden kwadrat)",
           {u"na rachunek bankowy", u"w kasie urzędu"});
    // 26 cells take 1170 units, from 115 to 1285, and so fit the box that ends at 1400.
    p.Comb(fRachunek, Row(860, kLeft, 1400), u"Numer rachunku bankowego", 26);

    p.Section(970, u"J. KONTAKT I PODPIS PODATNIKA");
    p.Field(fTelefon, Row(1030, kLeft, 700), u"Telefon");
    p.Field(fEmail, Row(1030, 700, 1400), u"Adres poczty elektronicznej");
    p.Field(fDataWypelnienia, Row(1030, 1400, kRight), u"Data wypełnienia (dzień-miesiąc-rok)", tp_data);
    p.Field(fZalaczniki, Row(1120, kLeft, 700), u"Liczba załączników", tp_numer, sZalaczniki).zaokr = 1;
    // A place for a handwritten signature, so it has a border but no field number.
    p.Box(Row(1120, 700, kRight));
    // Height 17, weight 400 and the offset of 8 from the top of the box match the captions that
    // CaptionRecords makes for real fields.
    p.Text(715, 1128, kRight - 10, 17, 400, u"Podpis podatnika");

    p.Section(1230, u"K. UWAGI PODATNIKA");
    TFieldDef& notes = p.Field(fUwagi, Row(1290, kLeft, kRight, 220), u"Uwagi");
    // Four lines of 40 below the offset of 38 end at 198, within the box height of 220.
    notes.maxLin = 4;

    // The second pattern sets the office's part apart; DrawBackground draws the areas of each
    // pattern in a call of their own.
    p.Section(1540, u"L. ADNOTACJE URZĘDU", 2);
    p.Field(fDataWplywu, Row(1600, kLeft, 700), u"Data wpływu (dzień-miesiąc-rok)", tp_data, sZalaczniki);
    p.Field(fPrzyjmujacy, Row(1600, 700, kRight), u"Identyfikator przyjmującego", tp_tekst, sZalaczniki);
    return p.Finish();
}

} // namespace

// Indexed by TSection. The strings are static because ReportSymbols passes raw pointers to their
// characters to the program.
const std::vector<std::u16string>& Sections()
{
    static const std::vector<std::u16string> sections = {u"Naglowek", u"Podmiot1", u"PozycjeSzczegolowe",
                                                         u"Zalaczniki"};
    return sections;
}

// Pages count from 1 and the number is not checked: 0 would wrap to a huge index. Callers must
// stay within 1 to kPageCount.
const TPageDef& Page(int page)
{
    // Built on the first call and kept until the program ends, so pointers to the fields and their
    // texts remain valid between calls.
    static const std::array<TPageDef, kPageCount> pages = {BuildPage1(), BuildPage2(), BuildPage3()};
    return pages[size_t(page - 1)];
}

// Lists the fields in page order and, within a page, in the order of the builder calls. TabsQueue
// takes the tab order from this, so moving a Field() call also moves its tab stop. The pointers
// refer to the static pages and are not the caller's to delete.
std::vector<const TFieldDef*> AllFields()
{
    std::vector<const TFieldDef*> fields;
    for (int page = 1; page <= kPageCount; ++page)
        for (const TFieldDef& field : Page(page).fields)
            fields.push_back(&field);
    return fields;
}

} // namespace pdr1
