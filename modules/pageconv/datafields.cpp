// The data fields of a page: the module's field-type table, and per field record a
// data-field definition with the label that shows its value (a comb of cells for
// fields written one character per box, else a text box).
#include "interfaces/fontmetrics.h"
#include "modules/pageconv/pageconversion_p.h"
#include "modules/tecla3dll.h"
#include "platform/runtime/numbers.h"

#include <cstdlib>
#include <memory>

namespace modules {

using namespace interfaces;

namespace {

// The hide filter of a field's label: the visible filters of its cross-out marks.
const QString& HideFilter()
{
    // Must list the filters that CrossOuts gives its marks; a mark added there but not here would
    // be drawn over a value that is still visible.
    static const QString filter = QStringLiteral("!!X,!!x,!!-,!!\\,!!/");
    return filter;
}

core::TPoint Pt(int64_t X, int64_t Y)
{
    return core::TPoint{int32_t(X), int32_t(Y)};
}

// A type outside the list gives ft_none, unlike a field with no entry in the type table, which
// Pola makes a string.
TTecla3FieldType FieldTypeOf(tTypPola typ)
{
    switch (typ) {
    case tp_tekst:
        return ft_string;
    case tp_kwota:
        return ft_currency;
    case tp_procent:
        return ft_percent;
    case tp_numer:
        return ft_num;
    case tp_data:
        return ft_DateTime;
    default:
        return ft_none;
    }
}

bool Has(tSkladnikiDaty parts, tSkladnikDaty part)
{
    // The enumerator is a bit number, not a mask: the part with value 2 is tested with 4.
    return (parts & (1u << part)) != 0;
}

// The module's date format (separators "-") without the parts the field leaves out.
QString DateFormatOf(QString format, tSkladnikiDaty parts)
{
    // The format is a copy, so the module's own one stays as it is. With rok1, "YYYY" loses three
    // letters and keeps one "Y"; rok1 is tested first and wins when several year parts are set.
    if (Has(parts, rok1))
        DeleteTextNoCase(format, QStringLiteral("YYY"));
    else if (Has(parts, rok2))
        DeleteTextNoCase(format, QStringLiteral("YY"));
    else if (!Has(parts, rok))
        DeleteTextNoCase(format, QStringLiteral("YYYY"));
    if (!Has(parts, mies))
        DeleteTextNoCase(format, QStringLiteral("MM"));
    if (!Has(parts, dzien))
        DeleteTextNoCase(format, QStringLiteral("DD"));
    // Removed parts leave their separators side by side: with only the year kept, "YYYY-MM-DD"
    // becomes "YYYY--DD", then "YYYY--", and here "YYYY".
    DeleteTextNoCase(format, QStringLiteral("--"));
    DeleteTextNoCase(format, QStringLiteral("--"));
    return format;
}

bool IsDecimalType(TTecla3FieldType type)
{
    return type == ft_currency || type == ft_percent || type == ft_float;
}

} // namespace

// Pola looks its fields up in this list by number, so the type table has to be read before the
// fields it describes; a field not found there becomes a string.
void TPageConversion::TypyPol(const TRProjectArr& Record)
{
    const auto* hdr = static_cast<const TRInfoHdrTypyPol*>(Record.InfoHdr);
    const auto* types = static_cast<const tRTypowPol*>(hdr->tab);
    if (!types)
        return;
    for (int32_t i = 0; i < hdr->ile; ++i)
        Adapter.TypyPolList.Add(types[i]);
}

// Each record yields a definition in module units times ten, then cross-out marks and one label,
// either a comb or a text box. A field that fails the test at 3.8 keeps its definition but gets no
// marks or label. The record has to be run with Pass 2 and once with another value to cover all
// its fields.
void TPageConversion::Pola(const TRProjectArr& Record, int Pass)
{
    // The array is stepped through with one record type for both text widths, which needs equal
    // record sizes.
    static_assert(sizeof(tRekTekstowWPolach) == sizeof(tRekTekstowWPolachA));
    const auto* hdr = static_cast<const TRInfoHdrPola*>(Record.InfoHdr);
    // Both widths share the layout of what is read here.
    const auto* fields = static_cast<const tRekTekstowWPolach*>(hdr->tab);
    // 1.
    const int32_t colour = Colour(Record.nrKoloru, Adapter.Color_KreskiDef,
                                  QStringLiteral("W pat_Pola nrKoloru spoza zakresu tablicy kolorów."));
    // 2.
    QString fontName = Record.FontName ? QString::fromUtf16(Record.FontName) : QStringLiteral("Arial");
    // A missing name has already become Arial; only a name that is present but empty takes the
    // adapter's default.
    if (fontName.isEmpty())
        fontName = Adapter.NazwaFontowDef;
    if (!fields)
        return;

    const int32_t wys = hdr->wys;
    for (int32_t i = 0; i < hdr->ile; ++i) {
        const tRekTekstowWPolach& f = fields[i];
        // 3.1
        const QString printed = Adapter.DajTekstowyNumerPola(f.nrp, 0);
        // Pass 2 takes only the fields whose printed number starts with "-", any other pass only
        // the rest, so no field is defined twice.
        if (printed.startsWith(u'-') != (Pass == 2))
            continue;
        // 3.2
        auto* field = NewDataField<TTecla3DataField>();
        field->Symbol = QString::number(f.nrp);
        field->DisplaySymbol = printed;
        Adapter.listaDataField_sort.AddObject(field->Symbol, field);
        if (const int line = SymbolLine(field->Symbol); line >= 0) {
            field->DataLinkSymbols = Adapter.FListaSymboliPol.ValueFromIndex(line);
            // The object slot holds a section number counted from 0, not a pointer to follow: 0
            // gives "S1".
            const auto section = reinterpret_cast<intptr_t>(Adapter.FListaSymboliPol.Objects(line));
            field->DataSectionSymbol = u'S' + QString::number(section + 1);
        }
        // 3.3 The font goes with the definition, which outlives the page's elements.
        auto fontOwner = std::make_unique<TTecla3Font>(
            Mode, std::initializer_list<platform::Variant>{fontName, 0, 0xFF0000, Record.CharSet, 200});
        // Stays usable after the owner is moved into the field at 3.10. A field skipped at 3.8
        // never adopts the font, which is then freed with its owner.
        TTecla3Font* font = fontOwner.get();
        const TOutlineTextMetrics* otm = nullptr;
        if (Canvas.Fonts)
            font->UpdateHandle(*Canvas.Fonts, otm);
        // Ratio of the outline ascent to the text ascent; it stays 1, meaning no vertical
        // correction, when there are no fonts or metrics.
        long double a = 1;
        if (otm && otm->tmAscent != 0)
            a = static_cast<long double>(otm->otmAscent) / otm->tmAscent;
        // 3.4
        field->ReservePoints(3);
        // Points 0 and 1 are opposite corners. With y1 100, wys 40 and three lines, the lower edge
        // is 1200 + 1000 = 2200.
        field->AddPointLog(Pt(10 * f.xl, 10 * f.y1));
        if (f.maxLin <= 1)
            field->AddPointLog(Pt(10 * f.xp, 10 * (int64_t(f.y1) + wys)));
        else
            field->AddPointLog(Pt(10 * f.xp, 10 * int64_t(wys) * f.maxLin + 10 * f.y1));
        // 3.5
        if (const tRTypowPol* type = Adapter.TypyPolList.Find(field->Symbol)) {
            field->FieldType = FieldTypeOf(type->typ);
            field->ToRound = type->zaokr;
            field->Decimal = type->dokl;
            field->RoundStyle = type->obcGr == 1 ? core::rs_Trunc : core::rs_RoundUp;
            if (field->FieldType == ft_DateTime)
                field->DateFormat = DateFormatOf(Adapter.GetFormatDaty(), type->skladDaty);
        } else {
            field->FieldType = ft_string;
        }
        // 3.6
        field->FontHeight = 10 * wys;
        field->MaxLines = f.maxLin;
        int32_t m = 0;
        // 3.7
        switch (hdr->wyr) {
        case 0:
            field->Align = taLeftJustify;
            // The margin is the distance from the aligned edge to xs: xl 100 and xs 105 give 50.
            // It goes into the third point, in X for left and in Y for right alignment, and later
            // into the text box.
            m = 10 * std::abs(int32_t(f.xs) - f.xl);
            field->AddPointLog(Pt(m, 0));
            break;
        case 1:
            field->Align = taRightJustify;
            m = 10 * std::abs(int32_t(f.xp) - f.xs);
            field->AddPointLog(Pt(0, m));
            break;
        case 2:
            field->Align = taCenter;
            field->AddPointLog(Pt(0, 0));
            break;
        default:
            break;
        }
        // 3.8
        if ((f.paramPola & 4) != 0 || f.xl >= f.xp || wys <= 0)
            continue;
        // 3.9
        CrossOuts(*field, f, wys);
        // 3.10
        field->AdoptGraphAttributes(std::move(fontOwner));
        // 3.11
        const int32_t cells = f.maxZn & 0xFF;
        if (hdr->rowno != 0 && cells != 0) {
            auto* label = NewElement<TTecla3SquareLabel>({HideFilter()});
            label->SetID(NextID());
            field->AddIdElement(label->ID());
            // The cell width is a whole number, rounded down: xl 100, xp 205 and 10 cells give
            // 1050 / 10 = 105.
            if (hdr->grKratki >= -1)
                label->AutoAdd(10 * f.xl, 10 * f.y1, 10 * (int32_t(f.xp) - f.xl) / cells, 10 * wys, cells);
            if (hdr->grKratki >= 1) {
                const float s = float(int32_t(f.xp) - f.xl) / float(cells);
                // The first divider stands one cell from the left edge: with the same numbers s is
                // 10.5 and x is 1105.
                const auto x = int32_t(platform::Round(10 * (f.xl + static_cast<long double>(s))));
                auto* divider = NewElement<TTecla3Polyline>();
                divider->SetID(NextID());
                divider->AddPointLog(Pt(x, 10 * f.y1));
                divider->AddPointLog(Pt(x, 10 * (int64_t(f.y1) + wys)));
                divider->AddGraphAttributes(NewElement<TTecla3Pen>({colour, 10 * int32_t(hdr->grKratki), 0}));
                TTecla3Layer* drawing = Layer(TLayerKind::Drawing);
                drawing->AddGraphElement(divider);
                auto* repeat = NewElement<TTecla3Repeat>({divider->ID()});
                // The divider itself is the first line, so 10 cells need 8 more, at 105, 210 and
                // so on. Each offset is computed from c, so rounding errors do not add up.
                for (int32_t c = 1; c <= cells - 2; ++c)
                    repeat->AddPointLog(Pt(platform::Round(c * static_cast<long double>(s) * 10), 0));
                drawing->AddGraphElement(repeat);
            }
            Layer(TLayerKind::Data)->AddGraphElement(label);
            label->AddGraphAttributes(font);
            label->TextAlignment = field->Align;
            continue;
        }
        auto* label = NewElement<TTecla3EditLabel>({HideFilter()});
        label->SetID(NextID());
        field->AddIdElement(label->ID());
        // Shifts the text box by the difference in ascents: wys 40 and a ratio of 0.9 give 4, and
        // the box starts 4 higher.
        const int32_t correction = int32_t(platform::Round(wys - wys * a));
        label->AddPointLog(Pt(10 * f.xl, 10 * f.y1 - correction));
        const int64_t height = f.maxLin <= 1 ? 10 * int64_t(wys) : 10 * int64_t(wys) * f.maxLin;
        label->AddPointLog(Pt(10 * (int32_t(f.xp) - f.xl), height));
        label->FontHeight = field->FontHeight;
        label->Margin = m;
        label->TextAlignment = field->Align;
        if (IsDecimalType(field->FieldType)) {
            label->MaxLines = 1;
        } else {
            label->LinesCount = f.maxLin;
            label->MaxLines = 0;
        }
        if (IsDecimalType(field->FieldType) && field->Decimal >= 1 && field->Decimal <= 4) {
            // The decimal part as it will be printed, ",00" for two places. Its width is added to
            // the margin to leave room for the digits after the comma the label aligns on.
            const QString sample = u',' + QString(field->Decimal, u'0');
            const int32_t width = Canvas.Texts ? Canvas.Texts->TextWidth(fontName, label->FontHeight, sample) : 0;
            label->TextAlignment = taComma;
            if (ModeW) {
                label->Margin += width;
            } else {
                // The field's own width: the label's second point is its size, not a corner.
                const int32_t fieldWidth = field->PointsLog()[1].X - field->PointsLog()[0].X;
                // Outside ModeW the margin grows only while the decimals take at most about two
                // thirds of the field: a width of 900 allows up to 600.
                if (width <= fieldWidth - fieldWidth / 3)
                    label->Margin += width;
            }
        }
        Layer(TLayerKind::Data)->AddGraphElement(label);
        // The label only uses the font; the field's definition owns it.
        label->AddGraphAttributes(font);
    }
}

} // namespace modules
