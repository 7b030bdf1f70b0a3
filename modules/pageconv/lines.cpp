// Lines, filled areas, rectangles and ellipses of a page. Lines and rectangles that
// differ from an earlier one only by their place become offsets of a repeat of it.
#include "modules/pageconv/pageconversion_p.h"
#include "modules/tecla3dll.h"

#include <unordered_map>

namespace modules {

using namespace interfaces;

namespace {

constexpr int kPenSolid = 0;
constexpr int kPenDotted = 2;
constexpr int kPenNone = 5;

// Coordinates are narrowed to 32 bits here, so each caller must keep the scaled value within that
// range.
core::TPoint Pt(int64_t X, int64_t Y)
{
    return core::TPoint{int32_t(X), int32_t(Y)};
}

// The corners go round the outline in order: (x1, y1), (x2, y1), (x2, y2), (x1, y2). Swapping two
// of them would make the sides cross. Each coordinate is multiplied by 10 on the way, so callers
// pass the units of the records.
void AddCorners(TTecla3Graph& Shape, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    Shape.ReservePoints(4);
    Shape.AddPointLog(Pt(10 * x1, 10 * y1));
    Shape.AddPointLog(Pt(10 * x2, 10 * y1));
    Shape.AddPointLog(Pt(10 * x2, 10 * y2));
    Shape.AddPointLog(Pt(10 * x1, 10 * y2));
}

struct TLineStyle
{
    int32_t width;
    int32_t style;
};

// The low four bits of gr give the width in steps of 10, and bit 0x80 selects the dotted pen. A
// width of 0 becomes 1, so a line always has a pen that draws. For example, gr 0x83 gives width 30
// dotted, and gr 0 gives width 1 solid.
TLineStyle LineStyle(int16_t gr)
{
    const int32_t width = 10 * (gr & 15);
    return TLineStyle{width == 0 ? 1 : width, (gr & 0x80) != 0 ? kPenDotted : kPenSolid};
}

// Lines are equal but for their place when vector, width and style agree.
uint64_t LineKey(const tRekKreski& line)
{
    const TLineStyle s = LineStyle(line.gr);
    // Adding 65536 keeps the difference positive for 16-bit coordinates, so a line running left or
    // up doesn't spill sign bits into the other parts of the key. The vector has a direction: the
    // same line with its ends swapped gets another key.
    const auto dx = uint64_t(int64_t(line.x2) - line.x1 + 65536);
    const auto dy = uint64_t(int64_t(line.y2) - line.y1 + 65536);
    // The parts don't overlap: the style takes the lowest 4 bits, the width is at most 150 and
    // ends below bit 12, dy starts at bit 20 and dx at bit 40. Equal keys therefore mean equal
    // lines, and no further comparison is made.
    return dx << 40 | dy << 20 | uint64_t(s.width) << 4 | uint64_t(s.style);
}

} // namespace

void TPageConversion::Kreski(const TRProjectArr& Record)
{
    const auto* hdr = static_cast<const TRInfoHdrKreski*>(Record.InfoHdr);
    const auto* lines = static_cast<const tRekKreski*>(hdr->tab);
    const int32_t count = lines ? hdr->ile : 0;
    // The colour is looked up before the count is tested, so a bad colour number is reported even
    // when the record has no lines.
    const int32_t colour = Colour(Record.nrKoloru, Adapter.Color_KreskiDef,
                                  QStringLiteral("W pat_Kreski nrKoloru spoza zakresu tablicy kolorów."));
    if (count <= 0)
        return;

    // The lines equal to each one that comes later, in table order, found through a
    // hash of (vector, width, style) rather than by comparing every pair.
    std::vector<int32_t> nextEqual(size_t(count), -1);
    std::vector<bool> isCopy(size_t(count), false);
    {
        std::unordered_map<uint64_t, int32_t> lastOfKey;
        lastOfKey.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            // try_emplace leaves a stored index alone when the key is known, so it->second is
            // still the latest equal line. That line is linked to i, and i takes its place. Equal
            // lines at 0, 2 and 5 give nextEqual[0] = 2, nextEqual[2] = 5 and nextEqual[5] = -1,
            // with 2 and 5 marked as copies.
            const auto [it, inserted] = lastOfKey.try_emplace(LineKey(lines[i]), i);
            if (!inserted) {
                nextEqual[size_t(it->second)] = i;
                isCopy[size_t(i)] = true;
                it->second = i;
            }
        }
    }

    // Pens of one colour by width and style, shared by the record's lines.
    std::unordered_map<uint32_t, TTecla3Pen*> pens;
    TTecla3Layer* layer = Layer(TLayerKind::Drawing);
    for (int32_t i = 0; i < count; ++i) {
        // A copy has already been drawn by the repeat of its first line, which comes earlier in
        // the table.
        if (isCopy[size_t(i)])
            continue;
        const tRekKreski& line = lines[i];
        const TLineStyle s = LineStyle(line.gr);
        // A key seen for the first time gets a null slot, which is filled through the reference.
        // The style is at most 5 and fits below the shifted width.
        TTecla3Pen*& pen = pens[uint32_t(s.width) << 4 | uint32_t(s.style)];
        if (!pen)
            pen = NewElement<TTecla3Pen>({colour, s.width, s.style});
        auto* polyline = NewElement<TTecla3Polyline>();
        polyline->ReservePoints(2);
        polyline->AddPointLog(Pt(10 * line.x1, 10 * line.y1));
        polyline->AddPointLog(Pt(10 * line.x2, 10 * line.y2));
        polyline->AddGraphAttributes(pen);
        layer->AddGraphElement(polyline);
        if (nextEqual[size_t(i)] < 0)
            continue;
        // The ID has to be set before the repeat is made, because the repeat receives it as a
        // construction parameter.
        polyline->SetID(NextID());
        auto* repeat = NewElement<TTecla3Repeat>({polyline->ID()});
        // The chain is followed to its end at -1. Offsets are measured from the start of the first
        // line, not from the previous copy: a first line at (10, 20) with a copy at (10, 50) gives
        // the offset (0, 300).
        for (int32_t j = nextEqual[size_t(i)]; j >= 0; j = nextEqual[size_t(j)])
            repeat->AddPointLog(Pt(10 * (int32_t(lines[j].x1) - line.x1), 10 * (int32_t(lines[j].y1) - line.y1)));
        layer->AddGraphElement(repeat);
    }
}

void TPageConversion::Obszary(const TRProjectArr& Record)
{
    const auto* hdr = static_cast<const TRInfoHdrObszary*>(Record.InfoHdr);
    const auto* areas = static_cast<const tRekObszarow*>(hdr->tab);
    int32_t colour = 0;
    if (Record.nrKoloru != 0) {
        colour = Colour(Record.nrKoloru, Adapter.Color_KreskiDef,
                        QStringLiteral("W pat_Obszary nrKoloru spoza zakresu tablicy kolorów."));
    } else {
        // The pattern chooses the second or third colour of the table; a table too
        // short for it gives black, as an unknown pattern does.
        const QString message = QStringLiteral("W pat_Obszary BrushColor ") + QString::number(hdr->wzor)
            + QStringLiteral(" spoza zakresu.");
        if (hdr->wzor == 1 || hdr->wzor == 2)
            colour = ColourEntry(hdr->wzor + 1, message);
        else
            AddError(message);
    }
    const int32_t count = areas ? hdr->ile : 0;
    if (count <= 0)
        return;
    // With the style kPenNone the areas have no outline, only their fill. One pen and one brush
    // serve all polygons of the record.
    auto* pen = NewElement<TTecla3Pen>({colour, 0, kPenNone});
    auto* brush = NewElement<TTecla3Brush>({colour, 0});
    TTecla3Layer* layer = Layer(TLayerKind::Background);
    for (int32_t i = 0; i < count; ++i) {
        auto* polygon = NewElement<TTecla3Polygon>();
        AddCorners(*polygon, areas[i].x1, areas[i].y1, areas[i].x2, areas[i].y2);
        polygon->AddGraphAttributes(pen);
        polygon->AddGraphAttributes(brush);
        layer->AddGraphElement(polygon);
    }
}

// Unlike Kreski, this joins only rectangles that follow one another in the table: each is compared
// with the current template alone. Ellipses are drawn one by one and leave an open run as it is.
void TPageConversion::Rectangles(const TRProjectArr& Record)
{
    const auto* hdr = static_cast<const TRInfoHdrKreski*>(Record.InfoHdr);
    // Our own copy of the module's table: the ellipse bit and bits 12 to 15 are
    // cleared in it as the shapes are read.
    auto* rects = static_cast<tRekRectangle*>(const_cast<void*>(hdr->tab));
    const int32_t brushColour = Colour(Record.nrKoloruBrush, Adapter.Color_KreskiDef,
                                       QStringLiteral("W pat_Rectangle nrKoloruBrush spoza zakresu tablicy kolorów."));
    const int32_t penColour = Colour(Record.nrKoloru, Adapter.Color_KreskiDef,
                                     QStringLiteral("W pat_Kreski nrKoloru spoza zakresu tablicy kolorów."));
    // Styles 0 and 1 are taken as given; another value is reported and the shapes are still drawn,
    // with style 0.
    int32_t brushStyle = 0;
    if (Record.StylBrush == 1)
        brushStyle = 1;
    else if (Record.StylBrush != 0)
        AddError(QStringLiteral("W pat_Rectangle StylBrush spoza zakresu"));
    const int32_t count = rects ? hdr->ile : 0;
    if (count <= 0)
        return;

    TTecla3Brush* brush = NewElement<TTecla3Brush>({brushColour, brushStyle});
    std::unordered_map<uint32_t, TTecla3Pen*> pens;
    const auto penOf = [&](int32_t width, int32_t style) {
        TTecla3Pen*& pen = pens[uint32_t(width) << 4 | uint32_t(style)];
        if (!pen)
            pen = NewElement<TTecla3Pen>({penColour, width, style});
        return pen;
    };

    TTecla3Layer* layer = Layer(TLayerKind::Drawing);
    // The run: its template's corner, size and attributes, and its open repeat.
    TTecla3Polygon* tpl = nullptr;
    int32_t tplX = 0, tplY = 0, tplW = 0, tplH = 0;
    int32_t tplPenColour = 0, tplPenStyle = 0, tplBorder = 1, tplBrushColour = 0, tplBrushStyle = 0;
    TTecla3Repeat* repeat = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        tRekRectangle& r = rects[i];
        // The ellipse bit must be read before the next statement clears it. The cleared value goes
        // back into the table, so a second reading of the same record would take its ellipses for
        // rectangles.
        const bool ellipse = (r.gr & 0x4000) != 0;
        r.gr = int16_t(r.gr & 0x0FFF);
        // After the mask gr lies between 0 and 4095. For example, 0x4003 is an ellipse with a
        // solid border of 30, and 0x4000 an ellipse without a border.
        const int32_t border = 10 * r.gr;
        const int32_t penStyle = r.gr <= 0 ? kPenNone : kPenSolid;
        if (ellipse) {
            auto* shape = NewElement<TTecla3Ellipse>();
            shape->AddPointLog(Pt(10 * r.x1, 10 * r.y1));
            shape->AddPointLog(Pt(10 * r.x2, 10 * r.y2));
            shape->AddGraphAttributes(penOf(border, penStyle));
            shape->AddGraphAttributes(brush);
            layer->AddGraphElement(shape);
            continue;
        }
        const int32_t w = int32_t(r.x2) - r.x1;
        const int32_t h = int32_t(r.y2) - r.y1;
        // Colours and brush style are fixed for the record, so size and border decide. A template
        // without a border never starts a run, and such rectangles are each written as a polygon
        // of their own.
        if (tpl && w == tplW && h == tplH && penColour == tplPenColour && border == tplBorder
            && brushColour == tplBrushColour && brushStyle == tplBrushStyle && tplPenStyle == kPenSolid) {
            if (!repeat) {
                tpl->SetID(NextID());
                repeat = NewElement<TTecla3Repeat>({tpl->ID()});
            }
            // The offset is taken from the template's corner: with a template at (10, 10),
            // rectangles at (10, 25) and (10, 40) add (0, 150) and (0, 300).
            repeat->AddPointLog(Pt(10 * (int32_t(r.x1) - tplX), 10 * (int32_t(r.y1) - tplY)));
            continue;
        }
        // The repeat of the finished run joins the layer only now, when its offsets are complete
        // and before the next template is added.
        if (repeat) {
            layer->AddGraphElement(repeat);
            repeat = nullptr;
        }
        tpl = NewElement<TTecla3Polygon>();
        AddCorners(*tpl, r.x1, r.y1, r.x2, r.y2);
        tpl->AddGraphAttributes(penOf(border, penStyle));
        tpl->AddGraphAttributes(brush);
        layer->AddGraphElement(tpl);
        tplX = r.x1;
        tplY = r.y1;
        tplW = w;
        tplH = h;
        tplPenColour = penColour;
        tplPenStyle = penStyle;
        tplBorder = border;
        tplBrushColour = brushColour;
        tplBrushStyle = brushStyle;
    }
    // A run that lasts to the end of the table has no later rectangle to close it; without this
    // its copies would be lost.
    if (repeat)
        layer->AddGraphElement(repeat);
}

} // namespace modules
