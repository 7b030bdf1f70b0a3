// The page procedures of PDR-1: each page describes itself through the program's
// drawing call-backs (IDruk_Formularz; the module works in wide mode). The passes are
// the program's: 3 reports the field types, 0 draws, 4 reports the printed field
// numbers, 2 the symbols of the electronic declaration and 1 the fields' descriptions.

#include "pdr1.h"

#include "sdk/modulekit/modulekit.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace pdr1 {

namespace {

using namespace interfaces;

constexpr int16_t kFieldTop = 38;
constexpr int32_t kLineHeight = 40;
constexpr int16_t kCellWidth = 45;
constexpr uint16_t kCaptionHeight = 17;
constexpr uint16_t kFrameSize = 40;

std::u16string g_fontName = u"Arial CE";

// Holds the record object of a call-back object for the length of a page run.
class TRecordObject
{
public:
    explicit TRecordObject(IDruk_Formularz* druk) : r_(druk->GetrObject()) { }
    ~TRecordObject()
    {
        if (r_)
            r_->_Release();
    }
    TRecordObject(const TRecordObject&) = delete;
    TRecordObject& operator=(const TRecordObject&) = delete;
    IRObject* operator->() const { return r_; }
    explicit operator bool() const { return r_ != nullptr; }

private:
    IRObject* r_;
};

void WriteFont(IRObject* r, const std::u16string& name)
{
    char16_t* buffer = r->Get_czcionka();
    if (!buffer)
        return;
    std::memset(buffer, 0, 50);
    std::memcpy(buffer, name.data(), std::min<size_t>(name.size(), 24) * sizeof(char16_t));
}

tRekTekstow TextRecord(int16_t x1, int16_t y1, int16_t x2, const char16_t* tx, int16_t nrRes = 0)
{
    tRekTekstow record{};
    record.x1 = x1;
    record.y1 = y1;
    record.x2 = x2;
    record.tx = tx;
    record.nrRes = nrRes;
    return record;
}

// Advance widths of Arial in thousandths of its em, regular and bold, for the printable
// ASCII characters from the space on (the published metrics of the face).
constexpr uint16_t kRegular[95] = {278,  278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,
                                   556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
                                   1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
                                   667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
                                   333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
                                   556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};
constexpr uint16_t kBold[95] = {278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,
                                556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,
                                975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,
                                667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,
                                333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,
                                611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584};

// A Polish letter is as wide as its Latin base letter; an en dash as a digit.
char16_t WidthBase(char16_t c)
{
    static const std::pair<std::u16string_view, std::u16string_view> kBases[] = {
        {u"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ–", u"acelnoszzACELNOSZZ0"}};
    const size_t at = kBases[0].first.find(c);
    return at == std::u16string_view::npos ? c : kBases[0].second[at];
}

// The right edge of a text as the program draws it: a label's text is spread over its
// whole box, so the box ends where the text does. The font's em is 0.916 of the text
// height (the box is 1.023 heights tall and Arial's cell 1.117 ems).
int16_t FittedRight(int16_t x1, int16_t x2, uint16_t wys, uint16_t gr, std::u16string_view text)
{
    const uint16_t* widths = gr >= 600 ? kBold : kRegular;
    int64_t sum = 0;
    for (const char16_t c : text) {
        const char16_t base = WidthBase(c);
        sum += base >= 32 && base < 127 ? widths[base - 32] : 556;
    }
    const int64_t width = (sum * wys * 916 + 999999) / 1000000;
    return int16_t(std::min<int64_t>(x2, x1 + width + 1));
}

int16_t FittedRight(int16_t x1, int16_t x2, uint16_t wys, uint16_t gr, const char16_t* text, int16_t nrRes)
{
    if (text)
        return FittedRight(x1, x2, wys, gr, std::u16string_view(text));
    std::u16string resource;
    if (nrRes > 0 && modulekit::FindStringResource(uint32_t(nrRes), resource))
        return FittedRight(x1, x2, wys, gr, resource);
    return x2;
}

// Where a field's input lies in its box.
tRekTekstowWPolach FieldRecord(const TFieldDef& field)
{
    tRekTekstowWPolach record{};
    record.nrp = field.nr;
    record.xl = int16_t((field.dataX1 ? field.dataX1 : field.box.x1) + 15);
    record.xp = int16_t(field.box.x2 - 15);
    if (field.kind == TFieldKind::Comb)
        record.xp = int16_t(record.xl + field.cells * kCellWidth);
    record.xs = field.wyr == 1 ? int16_t(record.xp - 5) : int16_t(record.xl + 5);
    record.y1 = int16_t(field.box.y1 + kFieldTop);
    record.maxLin = field.maxLin;
    record.maxZn = field.cells;
    return record;
}

void DrawBackground(IDruk_Formularz* druk, IRObject* r, const TPageDef& page, uint8_t str)
{
    std::map<uint8_t, std::vector<tRekObszarow>> areas;
    for (const TArea& area : page.areas)
        areas[area.wzor].push_back({area.box.x1, area.box.y1, area.box.x2, area.box.y2});
    r->Set_nrKoloru(0);
    for (auto& [wzor, records] : areas)
        druk->RysujObszary(records.data(), int32_t(records.size()) - 1, wzor, str);
}

void DrawLines(IDruk_Formularz* druk, IRObject* r, const TPageDef& page, uint8_t str)
{
    r->Set_nrKoloru(0);
    if (!page.lines.empty())
        druk->RysujKreski0(page.lines.data(), int32_t(page.lines.size()), str);
    // Boxes: a thin border and no fill.
    std::vector<tRekRectangle> boxes;
    for (const TBox& box : page.boxes)
        boxes.push_back({box.x1, box.y1, box.x2, box.y2, 2});
    r->Set_nrKoloruBrush(255);
    r->Set_stylBrush(1);
    druk->RysujRectangle0(boxes.data(), int32_t(boxes.size()), str);
    r->Set_stylBrush(0);
    r->Set_nrKoloruBrush(0);
}

void DrawTexts(IDruk_Formularz* druk, IRObject* r, const TPageDef& page, uint8_t str)
{
    // One call per height, weight and colour, in the order they first appear.
    std::vector<std::pair<std::tuple<uint16_t, uint16_t, uint8_t>, std::vector<tRekTekstow>>> groups;
    for (const TTextItem& text : page.texts) {
        const auto key = std::make_tuple(text.wys, text.gr, text.colour);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
        if (group == groups.end()) {
            groups.push_back({key, {}});
            group = std::prev(groups.end());
        }
        const char16_t* tx = text.tx.empty() ? nullptr : text.tx.c_str();
        group->second.push_back(TextRecord(
            text.x1, text.y1, FittedRight(text.x1, text.x2, text.wys, text.gr, tx, text.nrRes), tx, text.nrRes));
    }
    for (auto& [key, records] : groups) {
        const auto [wys, gr, colour] = key;
        r->Set_nrKoloru(colour);
        druk->RysujTeksty(records.data(), int32_t(records.size()) - 1, 0, wys, gr, str);
    }
    r->Set_nrKoloru(0);
}

std::vector<tRekTekstow> CaptionRecords(const TPageDef& page)
{
    std::vector<tRekTekstow> captions;
    for (const TFieldDef& field : page.fields) {
        const auto x1 = int16_t(field.box.x1 + 10);
        const auto x2 = int16_t((field.dataX1 ? field.dataX1 : field.box.x2) - 10);
        captions.push_back(TextRecord(x1, int16_t(field.box.y1 + 8),
                                      FittedRight(x1, x2, kCaptionHeight, 400, field.label), field.label.c_str()));
    }
    return captions;
}

void DrawFields(IDruk_Formularz* druk, const TPageDef& page, uint8_t str)
{
    const std::vector<tRekTekstow> captions = CaptionRecords(page);
    druk->RysujOpisyPol(captions.data(), int32_t(captions.size()) - 1, 0, kCaptionHeight, 400, str);

    // Plain fields by alignment; every comb field on its own (its cells come with it).
    std::map<uint8_t, std::vector<tRekTekstowWPolach>> plain;
    std::vector<tRekProstokatow> frames;
    for (const TFieldDef& field : page.fields) {
        switch (field.kind) {
        case TFieldKind::Field:
            plain[field.wyr].push_back(FieldRecord(field));
            break;
        case TFieldKind::Comb: {
            tRekTekstowWPolach record = FieldRecord(field);
            druk->RysujTekstyWPolachEx(&record, 0, kCellWidth, kLineHeight, 0, 0, 1, 1, str);
            break;
        }
        case TFieldKind::Bits:
            for (const TChoice& choice : field.choices) {
                tRekProstokatow frame{};
                frame.nrp = field.nr;
                frame.nrRamki = choice.frame;
                frame.x1 = choice.x;
                frame.y1 = choice.y;
                frame.gr = 2;
                frame.typ = field.frameKind;
                frames.push_back(frame);
            }
            break;
        }
    }
    for (auto& [wyr, records] : plain)
        druk->RysujTekstyWPolach(records.data(), int32_t(records.size()) - 1, 0, kLineHeight, wyr, 0, str);
    if (!frames.empty())
        druk->RysujRamki(frames.data(), int32_t(frames.size()) - 1, kFrameSize, kFrameSize, 0, str);
}

void DrawLogo(IDruk_Formularz* druk, uint8_t str)
{
    tRekRysunkow logo{};
    logo.x1 = 100;
    logo.y1 = 100;
    logo.x2 = 400;
    logo.y2 = 250;
    logo.nazwa = u"logo.svg";
    druk->RysujRysunki(&logo, 0, 0, 0, str);
}

void ReportTypes(IDruk_Formularz* druk, const TPageDef& page, uint8_t str)
{
    std::vector<tRTypowPol> types;
    for (const TFieldDef& field : page.fields) {
        tRTypowPol type{};
        type.nrPola = field.nr;
        type.typ = field.typ;
        type.zaokr = field.zaokr;
        type.dokl = field.dokl;
        type.obcGr = 0;
        type.skladDaty = field.skladDaty;
        types.push_back(type);
    }
    druk->PrzegladajTypyPol0(types.data(), int32_t(types.size()), str);
}

// Printed numbers: the position number, and "N.k" for the boxes of a bit field.
void ReportNumbers(IDruk_Formularz* druk, const TPageDef& page)
{
    std::vector<std::u16string> texts;
    texts.reserve(64);
    std::vector<tRekNumerowPol> numbers;
    for (const TFieldDef& field : page.fields) {
        std::u16string number = field.label.substr(0, field.label.find(u'.'));
        texts.push_back(number);
        for (const TChoice& choice : field.choices)
            texts.push_back(number + u"." + std::u16string(1, char16_t(u'0' + choice.frame)));
    }
    size_t t = 0;
    for (const TFieldDef& field : page.fields) {
        numbers.push_back({field.nr, 0, texts[t++].c_str()});
        for (const TChoice& choice : field.choices)
            numbers.push_back({field.nr, choice.frame, texts[t++].c_str()});
    }
    druk->PrzegladajNumeryPol(numbers.data(), int32_t(numbers.size()) - 1, 0);
}

void ReportSymbols(IDruk_Formularz* druk, const TPageDef& page)
{
    std::vector<tRekSymboliPol> symbols;
    for (const TFieldDef& field : page.fields) {
        tRekSymboliPol symbol{};
        symbol.nrPola = field.nr;
        symbol.symbol = field.symbol.c_str();
        symbol.sekcja = Sections()[size_t(field.section)].c_str();
        symbol.sekcjaWartosc = uint16_t(field.section + 1);
        symbols.push_back(symbol);
    }
    druk->PrzegladajSymbolePol(symbols.data(), int32_t(symbols.size()) - 1, 0);
}

// The description of a field is its caption as printed.
void ReportDescriptions(IDruk_Formularz* druk, const TPageDef& page)
{
    const std::vector<tRekTekstow> captions = CaptionRecords(page);
    std::vector<tRekTekstowDoPol> texts;
    for (size_t i = 0; i < page.fields.size(); ++i)
        texts.push_back({page.fields[i].nr, 0, &captions[i], 0});
    druk->PrzegladajTekstyDoPol(texts.data(), int32_t(texts.size()) - 1, 0);
}

void DrawPage(int pageNumber, IInterface* target, uint8_t pass) noexcept
{
    try {
        auto* druk = static_cast<IDruk_Formularz*>(target);
        if (!druk)
            return;
        const TPageDef& page = Page(pageNumber);
        const uint8_t str = uint8_t(pageNumber);
        switch (pass) {
        case 3:
            ReportTypes(druk, page, str);
            break;
        case 0: {
            TRecordObject r(druk);
            if (!r)
                return;
            WriteFont(r.operator->(), g_fontName);
            DrawBackground(druk, r.operator->(), page, str);
            DrawLines(druk, r.operator->(), page, str);
            if (page.logo)
                DrawLogo(druk, str);
            DrawTexts(druk, r.operator->(), page, str);
            DrawFields(druk, page, str);
            break;
        }
        case 4:
            ReportNumbers(druk, page);
            break;
        case 2:
            ReportSymbols(druk, page);
            break;
        case 1:
            ReportDescriptions(druk, page);
            break;
        default:
            break;
        }
    } catch (...) {
        // A page that cannot be described stays empty; nothing crosses the boundary.
    }
}

void DrawPage1(IInterface* druk, uint8_t pass) noexcept
{
    DrawPage(1, druk, pass);
}
void DrawPage2(IInterface* druk, uint8_t pass) noexcept
{
    DrawPage(2, druk, pass);
}
void DrawPage3(IInterface* druk, uint8_t pass) noexcept
{
    DrawPage(3, druk, pass);
}

} // namespace

TPageProc PageProc(uint16_t page)
{
    static constexpr TPageProc procs[kPageCount] = {&DrawPage1, &DrawPage2, &DrawPage3};
    return page >= 1 && page <= kPageCount ? procs[page - 1] : nullptr;
}

void SetFontName(const char16_t* name)
{
    g_fontName = name && *name ? std::u16string(name) : std::u16string(u"Arial CE");
}

// The drawing state a page starts from: the form's font, default colours and records
// of the current layout (so the program keeps the field widths the module reports).
void ResetDrawing(IInterface* rObject)
{
    auto* r = static_cast<IRObject*>(rObject);
    if (!r)
        return;
    WriteFont(r, g_fontName);
    r->Set_nrKoloru(0);
    r->Set_nrKoloruBrush(0);
    r->Set_stylBrush(0);
    r->Set_kt(0);
    r->Set_wersjaDIG(1);
}

} // namespace pdr1
