/*
 * Turns graph elements into the tagged text lines of a form definition, appended to one
 * TDefinitionLines. A layer or figure writes its own line and then walks its elements;
 * TAttributeRule puts the pens, brushes and fonts an element needs ahead of it, leaving out those
 * that already stand. Elements read their values by index from the parameters given at
 * construction, from their point list or from fields set later. The lists hold plain pointers, so
 * elements and attributes must outlive the writing; a data field can also own attributes, by
 * adopting them.
 */
#include "modules/graph/tecla3graph.h"

#include "core/files/resourceloader.h"
#include "core/text/intparse.h"
#include "modules/graph/definitionlines.h"
#include "modules/graph/elementpool.h"
#include "modules/moduleunit.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace modules {

namespace {

// One shared empty value, static so that Param can return a reference to it for a missing index.
const platform::Variant& EmptyVariant()
{
    static const platform::Variant empty;
    return empty;
}

QString Num(int64_t v)
{
    return platform::IntToStr(v);
}

// Appends " ID="id"" when id is not 0 (positive only when OnlyPositive).
void AppendId(TDefinitionLines& S, int64_t id, bool OnlyPositive = false)
{
    if (id == 0 || (OnlyPositive && id < 0))
        return;
    S.Append(QLatin1StringView(" ID=\"")).AppendNum(id).Append(u'"');
}

} // namespace

// A pen, brush or font line is written only when it differs from the last one of its
// class written in the same layer or figure. The last one of each class is kept (it
// lives as long as the elements being written); an attribute object written again in
// a row is known to be equal, and the parameters are compared only when two objects
// of a class meet.
class TAttributeRule
{
public:
    void Write(TTecla3Graph* A, TDefinitionLines& S, bool SaveRes)
    {
        const std::u16string_view name = A->ClassName();
        for (TWritten& w : FWritten) {
            if (w.name != name)
                continue;
            if (w.attribute == A)
                return;
            const bool same = A->SameSignature(*w.attribute);
            // Taken over even when the texts are equal, so that a further element with this same
            // object is settled by the pointer test above.
            w.attribute = A;
            if (!same)
                A->SaveToStrings(S, SaveRes);
            return;
        }
        FWritten.push_back(TWritten{name, A});
        A->SaveToStrings(S, SaveRes);
    }

    // Attributes go first because a written pen, brush or font holds for the elements after it
    // until another of its class is written.
    void WriteElement(TTecla3Graph* E, TDefinitionLines& S, bool SaveRes)
    {
        for (TTecla3Graph* a : E->FAttributes)
            Write(a, S, SaveRes);
        E->SaveToStrings(S, SaveRes);
    }

private:
    struct TWritten
    {
        // A view without a copy: the characters that ClassName returns must stay valid while the
        // rule lives.
        std::u16string_view name;
        TTecla3Graph* attribute; // the last of its class, the one whose line stands
    };
    std::vector<TWritten> FWritten; // one per attribute class, a handful
};

// ---------------------------------------------------------------------------
// TTecla3Graph

TTecla3Graph::TTecla3Graph(interfaces::TMode Mode, std::initializer_list<platform::Variant> Params)
    : Fmode(Mode), FParams(Params)
{ }

TTecla3Graph::~TTecla3Graph() = default;

void* TTecla3Graph::operator new(size_t Size)
{
    return AllocateElement(Size);
}

// Size selects the free list the block joins, so it must be the size given to operator new.
// Deleting through a base pointer passes the real size only when the destructor is virtual.
void TTecla3Graph::operator delete(void* Block, size_t Size) noexcept
{
    ReleaseElement(Block, Size);
}

// Keeps the pointer without owning it and without looking for duplicates; the order of adding is
// the order of writing. TTecla3Figure replaces by class instead.
TTecla3Graph* TTecla3Graph::AddGraphAttributes(TTecla3Graph* ga)
{
    FAttributes.push_back(ga);
    return ga;
}

TTecla3Graph* TTecla3Graph::AddGraphElement(TTecla3Graph* ga)
{
    FElements.push_back(ga);
    return ga;
}

void TTecla3Graph::SaveToStrings(TDefinitionLines&, bool)
{ }

QString TTecla3Graph::Signature() const
{
    // Joined without a separator, colour 1 with width 23 and colour 12 with width 3
    // looked alike and the second pen was never written. NUL cannot occur in the
    // zero-terminated texts that parameters come from.
    QString result;
    for (size_t i = 0; i < FParams.size(); ++i) {
        if (i > 0)
            result += QChar(0);
        result += platform::VarToStr(FParams[i]);
    }
    return result;
}

namespace {

// An ordinal whose text is its signed value (not a boolean, not an unsigned 64-bit
// value, which AsInt64 may refuse).
bool IsWholeNumber(const platform::Variant& v)
{
    return platform::VarIsOrdinal(v) && v.Type() != platform::varBoolean && v.Type() != platform::varUInt64;
}

// Whether two parameters have the same text, without making the texts where their
// kinds tell: whole numbers have equal decimal texts exactly when they are equal.
bool SameText(const platform::Variant& a, const platform::Variant& b)
{
    if (IsWholeNumber(a) && IsWholeNumber(b))
        return a.AsInt64() == b.AsInt64();
    if (platform::VarIsStr(a) && platform::VarIsStr(b))
        return a.AsString() == b.AsString();
    // Mixed kinds fall back to their texts, so the number 12 and the string 12 count as equal,
    // just as they would be written alike.
    return platform::VarToStr(a) == platform::VarToStr(b);
}

} // namespace

// Stops at the first difference. A differing parameter count makes the objects different even
// where the extra parameter is an empty text, which the joined Signature does not show for none
// against one.
bool TTecla3Graph::SameSignature(const TTecla3Graph& Other) const
{
    if (FParams.size() != Other.FParams.size())
        return false;
    for (size_t i = 0; i < FParams.size(); ++i) {
        if (!SameText(FParams[i], Other.FParams[i]))
            return false;
    }
    return true;
}

// Shared line of the polyline, polygon and ellipse: key names the outer tag and pointsTag the
// inner one holding the coordinates.
void TTecla3Graph::AppendShape(TDefinitionLines& S, QLatin1StringView key, QLatin1StringView pointsTag) const
{
    S.Append(u'<').Append(key);
    AppendId(S, FID);
    S.Append(QLatin1StringView("><")).Append(pointsTag).Append(u'>');
    AppendPoints(S);
    S.Append(QLatin1StringView("</")).Append(pointsTag).Append(QLatin1StringView("></")).Append(key).Append(u'>');
    S.EndLine();
}

// The points (0,0) and (10,20) become 0,0,10,20. Without points nothing is added, and the caller's
// tag pair stays empty.
void TTecla3Graph::AppendPoints(TDefinitionLines& S) const
{
    for (size_t i = 0; i < FPointsLog.size(); ++i) {
        if (i > 0)
            S.Append(u',');
        S.AppendNum(FPointsLog[i].X).Append(u',').AppendNum(FPointsLog[i].Y);
    }
}

// The opening tag as a string of its own, for the SVG line, which is put together whole. A
// negative ID is written too; only 0 leaves the attribute out.
QString TTecla3Graph::MakeKey(const QString& key) const
{
    QString result = u'<' + key;
    if (FID != 0)
        result += QLatin1StringView(" ID=\"") + Num(FID) + u'"';
    return result + u'>';
}

// A missing parameter reads as the shared empty value, which lets callers ask for optional ones
// without testing first.
const platform::Variant& TTecla3Graph::Param(int i) const
{
    return HasParam(i) ? FParams[size_t(i)] : EmptyVariant();
}

int64_t TTecla3Graph::IntParam(int i) const
{
    return Param(i).AsInt64();
}

QString TTecla3Graph::IntParamText(int i) const
{
    return Num(IntParam(i));
}

QString TTecla3Graph::TextParam(int i) const
{
    return platform::VarToStr(Param(i));
}

// An index outside the list, negative ones included, gives a default point instead of reading past
// the end.
core::TPoint TTecla3Graph::PointAt(int i) const
{
    return i >= 0 && i < int(FPointsLog.size()) ? FPointsLog[size_t(i)] : core::TPoint{};
}

// ---------------------------------------------------------------------------
// Attributes

void TTecla3Pen::SaveToStrings(TDefinitionLines& S, bool)
{
    // The parameters are colour, width and style. Style 2 is written as DOT and 5 as CLEAR; any
    // other number, 0 included, becomes SOLID.
    const int64_t style = IntParam(2);
    S.Append(QLatin1StringView("<PEN><C>")).AppendNum(IntParam(0));
    S.Append(QLatin1StringView("</C><W>")).AppendNum(IntParam(1)).Append(QLatin1StringView("</W><S>"));
    S.Append(style == 2       ? QLatin1StringView("DOT")
                 : style == 5 ? QLatin1StringView("CLEAR")
                              : QLatin1StringView("SOLID"));
    S.Append(QLatin1StringView("</S></PEN>"));
    S.EndLine();
}

void TTecla3Brush::SaveToStrings(TDefinitionLines& S, bool)
{
    S.Append(QLatin1StringView("<BRUSH><C>")).AppendNum(IntParam(0)).Append(QLatin1StringView("</C><S>"));
    S.Append(IntParam(1) == 1 ? QLatin1StringView("CLEAR") : QLatin1StringView("SOLID"));
    S.Append(QLatin1StringView("</S></BRUSH>"));
    S.EndLine();
}

// Parameter 1 is not written, but SameSignature compares it, so of two fonts in a row that differ
// only there both still get a line.
void TTecla3Font::SaveToStrings(TDefinitionLines& S, bool)
{
    int64_t w = IntParam(4);
    bool italic = false;
    // Italics are packed into the weight as an added 0x8000: 33468 is 32768 + 700, so it is
    // written as weight 700 with the italic mark. A plain 700 passes through unchanged.
    if (w < 0 || std::llabs(w) > 0x7FFF) {
        italic = true;
        w = std::llabs(w) - 0x8000;
    }
    // A weight outside 1 to 900 after unpacking, such as 0, is written as 100.
    if (w < 1 || w > 900)
        w = 100;
    const int64_t charset = IntParam(3);
    S.Append(QLatin1StringView("<FONT><NAME>\"")).AppendXML(TextParam(0));
    S.Append(QLatin1StringView("\"</NAME><COLOR>")).AppendNum(IntParam(2));
    S.Append(QLatin1StringView("</COLOR><WEIGHT>")).AppendNum(w).Append(QLatin1StringView("</WEIGHT>"));
    if (italic)
        S.Append(QLatin1StringView("<S>\"I\"</S>"));
    if (charset != 0)
        S.Append(QLatin1StringView("<CS>")).AppendNum(charset).Append(QLatin1StringView("</CS>"));
    S.Append(QLatin1StringView("</FONT>"));
    S.EndLine();
}

// ---------------------------------------------------------------------------
// Shapes

void TTecla3Polyline::SaveToStrings(TDefinitionLines& S, bool)
{
    AppendShape(S, QLatin1StringView("PL"), QLatin1StringView("XY"));
}

void TTecla3Polygon::SaveToStrings(TDefinitionLines& S, bool)
{
    AppendShape(S, QLatin1StringView("PG"), QLatin1StringView("XY"));
}

void TTecla3Ellipse::SaveToStrings(TDefinitionLines& S, bool)
{
    AppendShape(S, QLatin1StringView("EL"), QLatin1StringView("XY"));
}

// The points of all polygons run on in one list, so the counts written first are what separates
// them: counts 3,4 mean that points 1 to 3 form the first polygon and 4 to 7 the second. The
// counts must add up to the number of points.
void TTecla3PolyPolygon::SaveToStrings(TDefinitionLines& S, bool)
{
    S.Append(u'<').Append(QLatin1StringView("PPG"));
    AppendId(S, FID);
    S.Append(QLatin1StringView("><PC>")).AppendNums(FPolygonPointsCount.data(), FPolygonPointsCount.size());
    S.Append(QLatin1StringView("</PC><XY>"));
    AppendPoints(S);
    S.Append(QLatin1StringView("</XY></PPG>"));
    S.EndLine();
}

void TTecla3RoundRect::SaveToStrings(TDefinitionLines& S, bool)
{
    S.Append(QLatin1StringView("<RR"));
    AppendId(S, FID);
    S.Append(QLatin1StringView("><R>"));
    AppendPoints(S);
    S.Append(QLatin1StringView("</R><RA>")).AppendNum(RadiusX).Append(u',').AppendNum(RadiusY);
    S.Append(QLatin1StringView("</RA></RR>"));
    S.EndLine();
}

// Carries parameter 0 and the points; an ID set on the object is not written.
void TTecla3Repeat::SaveToStrings(TDefinitionLines& S, bool)
{
    S.Append(QLatin1StringView("<RT><E>")).AppendNum(IntParam(0)).Append(QLatin1StringView("</E><XY>"));
    AppendPoints(S);
    S.Append(QLatin1StringView("</XY></RT>"));
    S.EndLine();
}

void TTecla3StdLabel::SaveToStrings(TDefinitionLines& S, bool)
{
    // The far corner is summed before rounding.
    const long double x = Param(0).AsExtended();
    const long double y = Param(1).AsExtended();
    const long double w = Param(2).AsExtended();
    const long double h = Param(3).AsExtended();
    S.Append(QLatin1StringView("<LL"));
    AppendId(S, FID);
    S.Append(QLatin1StringView("><R>")).AppendNum(platform::Round(x)).Append(u',').AppendNum(platform::Round(y));
    // With x 10.4 and width 5.4 the corner is 15.8, written as 16, where rounding both first would
    // give 10 + 5 = 15. A label that starts at 15.8 thus meets this one at the same edge.
    S.Append(u',').AppendNum(platform::Round(x + w)).Append(u',').AppendNum(platform::Round(y + h));
    S.Append(QLatin1StringView("</R><TX>\"")).AppendXML(TextParam(4));
    S.Append(QLatin1StringView("\"</TX><AE>")).AppendNum(IntParam(5)).Append(QLatin1StringView("</AE></LL>"));
    S.EndLine();
}

void TTecla3Draw::SaveToStrings(TDefinitionLines& S, bool)
{
    S.Append(QLatin1StringView("<DRAW"));
    AppendId(S, FID);
    S.Append(QLatin1StringView("><E>")).AppendNum(IntParam(0)).Append(QLatin1StringView("</E><RC>"));
    for (int i = 1; i <= 4; ++i) {
        if (i > 1)
            S.Append(u',');
        S.AppendNum(IntParam(i));
    }
    S.Append(QLatin1StringView("</RC>"));
    // The filter is optional: an empty text leaves out the whole tag rather than writing an empty
    // one.
    if (const QString filter = TextParam(5); !filter.isEmpty())
        S.Append(QLatin1StringView("<VF>\"")).AppendXML(filter).Append(QLatin1StringView("\"</VF>"));
    S.Append(QLatin1StringView("</DRAW>"));
    S.EndLine();
}

// Takes its rectangle from the whole-number parameters 0 to 3, not from the point list. Parameter
// 4 is an optional symbol, written without quotes, unlike the filter of TTecla3Draw.
void TTecla3FieldRect::SaveToStrings(TDefinitionLines& S, bool)
{
    S.Append(QLatin1StringView("<FRC"));
    AppendId(S, FID);
    S.Append(QLatin1StringView("><R>"));
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            S.Append(u',');
        S.AppendNum(IntParam(i));
    }
    S.Append(QLatin1StringView("</R>"));
    if (const QString symbol = TextParam(4); !symbol.isEmpty())
        S.Append(QLatin1StringView("<FS>")).AppendXML(symbol).Append(QLatin1StringView("</FS>"));
    S.Append(QLatin1StringView("</FRC>"));
    S.EndLine();
}

namespace {

// Appends "<HF>"text"</HF>" or "<VF>"text"</VF>" (from the optional parameters 0 and
// 1) unless the text is empty.
void AppendFilter(TDefinitionLines& S, QLatin1StringView t, const QString& text)
{
    if (text.isEmpty())
        return;
    S.Append(u'<').Append(t).Append(QLatin1StringView(">\"")).AppendXML(text);
    S.Append(QLatin1StringView("\"</")).Append(t).Append(u'>');
}

QLatin1StringView AlignName(TTextAlignment a)
{
    switch (a) {
    case taRightJustify:
        return QLatin1StringView("right");
    case taCenter:
        return QLatin1StringView("center");
    // taComma lands here too: a cell label writes it as left, whereas TTecla3EditLabel has its own
    // decimal alignment.
    default:
        return QLatin1StringView("left");
    }
}

} // namespace

// Stores the row of cells as its first corner, cell size and count; the single positions are
// worked out by SaveToStrings.
void TTecla3SquareLabel::AutoAdd(int32_t AX, int32_t AY, int32_t ACellWidth, int32_t ACellHeight, int32_t ACellCount)
{
    X = AX;
    Y = AY;
    CellWidth = ACellWidth;
    CellHeight = ACellHeight;
    CellCount = ACellCount;
}

void TTecla3SquareLabel::SaveToStrings(TDefinitionLines& S, bool)
{
    S.Append(QLatin1StringView("<CL"));
    // A negative ID is left out here, unlike for the shapes above.
    AppendId(S, FID, true);
    S.Append(QLatin1StringView("><XY>")).AppendNum(CellWidth).Append(u',').AppendNum(CellHeight);
    // The list starts with the cell size, then one pair per cell in a single row: X 100, width 20
    // and count 3 give 100, 120 and 140 with the same Y. Adding in 64 bits keeps a far cell from
    // overflowing.
    for (int32_t i = 0; i < CellCount; ++i)
        S.Append(u',').AppendNum(int64_t(X) + int64_t(i) * CellWidth).Append(u',').AppendNum(Y);
    S.Append(QLatin1StringView("</XY><AL>")).Append(AlignName(TextAlignment)).Append(QLatin1StringView("</AL>"));
    AppendFilter(S, QLatin1StringView("HF"), TextParam(0));
    AppendFilter(S, QLatin1StringView("VF"), TextParam(1));
    S.Append(QLatin1StringView("</CL>"));
    S.EndLine();
}

void TTecla3EditLabel::SaveToStrings(TDefinitionLines& S, bool)
{
    // Point 0 is the top left corner; point 1 holds the width and height, not a second corner.
    const core::TPoint p = PointAt(0);
    const core::TPoint size = PointAt(1);
    S.Append(QLatin1StringView("<ML"));
    AppendId(S, FID, true);
    S.Append(QLatin1StringView("><R>"));
    S.AppendNum(p.X);
    S.Append(u',');
    S.AppendNum(p.Y);
    S.Append(u',');
    // The far corner is inclusive, hence the 1 taken off: X 100 with width 50 ends at 149.
    S.AppendNum(int64_t(p.X) + size.X - 1);
    S.Append(u',');
    S.AppendNum(int64_t(p.Y) + size.Y - 1);
    S.Append(QLatin1StringView("</R>"));
    if (!Text.isEmpty()) {
        S.Append(QLatin1StringView("<TX>\""));
        S.AppendXML(Text);
        S.Append(QLatin1StringView("\"</TX>"));
    }
    if (MaxLines > 0) {
        S.Append(QLatin1StringView("<MXL>"));
        S.AppendNum(MaxLines);
        S.Append(QLatin1StringView("</MXL>"));
    }
    // Multi-line text fields carry no MaxLines, only their line count.
    if (LinesCount > 0) {
        S.Append(QLatin1StringView("<LC>"));
        S.AppendNum(LinesCount);
        S.Append(QLatin1StringView("</LC>"));
    }
    // The alignment, then the margin on the side the text keeps to.
    QLatin1StringView align, marginTag, marginType;
    // A centred text keeps to no side, so its empty marginTag suppresses the margin below. Decimal
    // alignment uses the right margin but gets no fixed-margin mark, whatever MarginFixed says.
    switch (TextAlignment) {
    case taLeftJustify:
        align = QLatin1StringView("left");
        marginTag = QLatin1StringView("MGL");
        if (MarginFixed)
            marginType = QLatin1StringView("<MGLT>MFX</MGLT>");
        break;
    case taRightJustify:
        align = QLatin1StringView("right");
        marginTag = QLatin1StringView("MGR");
        if (MarginFixed)
            marginType = QLatin1StringView("<MGRT>MFX</MGRT>");
        break;
    case taCenter:
        align = QLatin1StringView("center");
        break;
    case taComma:
        align = QLatin1StringView("decimal");
        marginTag = QLatin1StringView("MGR");
        break;
    }
    S.Append(QLatin1StringView("<AL>"));
    S.Append(align);
    S.Append(QLatin1StringView("</AL>"));
    if (!marginTag.isEmpty()) {
        S.Append(u'<');
        S.Append(marginTag);
        S.Append(u'>');
        S.AppendNum(Margin);
        S.Append(QLatin1StringView("</"));
        S.Append(marginTag);
        S.Append(u'>');
    }
    // Holds a finished tag pair or nothing, and appending an empty view changes nothing.
    S.Append(marginType);
    AppendFilter(S, QLatin1StringView("HF"), TextParam(0));
    AppendFilter(S, QLatin1StringView("VF"), TextParam(1));
    S.Append(QLatin1StringView("</ML>"));
    S.EndLine();
}

void TTecla3SVG::SaveToStrings(TDefinitionLines& S, bool SaveRes)
{
    const core::TPoint p0 = PointAt(0);
    const core::TPoint p1 = PointAt(1);
    QString hex, res, module;
    // Any failure stops here: what was built so far is written, the rest stays empty.
    if (!SVGResName.isEmpty()) {
        // A resource name takes precedence over a file name. It and its module symbol are written
        // whether or not the data is asked for or can be loaded.
        res = QStringLiteral("<RES>") + TextToXML(SVGResName) + QStringLiteral("</RES>");
        module = QStringLiteral("<RMS>") + TextToXML(SVGResModuleSymbol) + QStringLiteral("</RMS>");
        if (SaveRes) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            // The data goes in as upper-case hex, two characters per byte; a failed load leaves
            // its tag out.
            if (core::LoadResourceToStream(SVGResName, buffer, DLLInstance))
                hex = QStringLiteral("<SH>") + QString::fromLatin1(bytes.toHex().toUpper()) + QStringLiteral("</SH>");
        }
    } else {
        QFile file(SVGFileName);
        // For a file the name is written only once the file opens, and without its folder. A file
        // that cannot be opened leaves the line with its coordinates alone.
        if (!SVGFileName.isEmpty() && file.open(QIODevice::ReadOnly)) {
            res = QStringLiteral("<RES>") + TextToXML(QFileInfo(SVGFileName).fileName()) + QStringLiteral("</RES>");
            if (SaveRes) {
                const QByteArray bytes = file.readAll();
                // A read error drops the data, which may be cut short, while the name already set
                // stays.
                if (file.error() == QFileDevice::NoError)
                    hex =
                        QStringLiteral("<SH>") + QString::fromLatin1(bytes.toHex().toUpper()) + QStringLiteral("</SH>");
            }
            file.close();
        }
    }
    S.Add(MakeKey(QStringLiteral("SVG")) + QStringLiteral("<XY>") + Num(p0.X) + u',' + Num(p0.Y) + u',' + Num(p1.X)
          + u',' + Num(p1.Y) + QStringLiteral("</XY>") + hex + res + module + QStringLiteral("</SVG>"));
}

// ---------------------------------------------------------------------------
// Layers and figures

void TTecla3Layer::SaveToStrings(TDefinitionLines& S, bool SaveRes)
{
    S.Append(QLatin1StringView("<LY><CP>\"")).AppendXML(AnsiToXML(Caption));
    S.Append(QLatin1StringView("\"</CP><S>\"")).AppendXML(AnsiToXML(Symbol)).Append(QLatin1StringView("\"</S></LY>"));
    S.EndLine();
    // A new rule per layer: nothing written in an earlier layer counts, so the first element here
    // gets its pen, brush and font lines again.
    TAttributeRule rule;
    for (TTecla3Graph* e : FElements)
        rule.WriteElement(e, S, SaveRes);
}

// Keeps at most one attribute per class: a second pen takes the first one's place in the list, so
// the order of the classes stays. The replaced object is not deleted here.
TTecla3Graph* TTecla3Figure::AddGraphAttributes(TTecla3Graph* ga)
{
    const QString name = QString::fromUtf16(ga->ClassName());
    for (TTecla3Graph*& a : FAttributes) {
        if (a == ga)
            return ga;
    }
    for (TTecla3Graph*& a : FAttributes) {
        if (QString::fromUtf16(a->ClassName()) == name) {
            a = ga;
            return ga;
        }
    }
    FAttributes.push_back(ga);
    return ga;
}

void TTecla3Figure::SaveToStrings(TDefinitionLines& S, bool SaveRes)
{
    // The ID is written even when it is 0, unlike with AppendId.
    S.Append(QLatin1StringView("<FD ID=\"")).AppendNum(FID).Append(QLatin1StringView("\">"));
    S.EndLine();
    SaveContentToStrings(S, SaveRes);
    S.Add(QLatin1StringView("</FD>"));
}

void TTecla3Figure::SaveContentToStrings(TDefinitionLines& S, bool SaveRes)
{
    if (!FIntXML.isEmpty()) {
        QStringView text = FIntXML;
        // Add ends the line itself, so line ends left on the text would show up as empty lines.
        // Breaks inside the text stay.
        while (text.endsWith(u"\r\n"))
            text.chop(2);
        S.Add(text);
    }
    // The figure's own attributes go through the same rule as its elements, so an element whose
    // pen equals the figure's adds no line until a different pen has come between.
    TAttributeRule rule;
    for (TTecla3Graph* a : FAttributes)
        rule.Write(a, S, SaveRes);
    for (TTecla3Graph* e : FElements)
        rule.WriteElement(e, S, SaveRes);
}

// ---------------------------------------------------------------------------
// Data fields

TTecla3Graph* TTecla3DataField::AdoptGraphAttributes(std::unique_ptr<TTecla3Graph> ga)
{
    // Registered before the move, since ga is empty afterwards. The field owns the object from
    // here on.
    TTecla3Graph* attribute = AddGraphAttributes(ga.get());
    FOwnedAttributes.push_back(std::move(ga));
    return attribute;
}

// Splits DisplaySymbol into a finished no-edit tag and a finished shown-symbol tag. With Symbol
// abc, -abc gives just the no-edit mark, xyz just the shown symbol, and -xyz both. The strings are
// set only when they apply, so callers pass them in empty.
void TTecla3DataField::ShownAndNoEdit(QString& shown, QString& noEdit) const
{
    QString s = DisplaySymbol;
    if (s.startsWith(u'-')) {
        noEdit = QStringLiteral("<NE>1</NE>");
        s.remove(0, 1);
    }
    if (!s.isEmpty() && s != Symbol)
        shown = QStringLiteral("<SV>") + TextToXML(s) + QStringLiteral("</SV>");
}

void TTecla3DataField::SaveToStrings(TDefinitionLines& S, bool)
{
    QLatin1StringView tag;
    switch (FieldType) {
    case ft_string:
        tag = QLatin1StringView("SF");
        break;
    case ft_boolean:
        tag = QLatin1StringView("BF");
        break;
    case ft_currency:
        tag = QLatin1StringView("CF");
        break;
    case ft_percent:
    case ft_float:
        tag = QLatin1StringView("FF");
        break;
    case ft_num:
        tag = QLatin1StringView("OF");
        break;
    case ft_DateTime:
        tag = QLatin1StringView("DF");
        break;
    // These types have no line of their own; returning here, before the first Append, keeps a
    // half-written one out of S.
    case ft_none:
    case ft_bits:
        return;
    }
    QString shown, noEdit;
    ShownAndNoEdit(shown, noEdit);
    S.Append(u'<');
    S.Append(tag);
    AppendId(S, FID);
    S.Append(QLatin1StringView("><S>"));
    S.AppendXML(Symbol);
    S.Append(QLatin1StringView("</S>"));
    // Already escaped and tagged, so it is appended as it is; AppendXML would escape its brackets.
    S.Append(shown);
    if (!IDElements.empty()) {
        S.Append(QLatin1StringView("<GID>"));
        S.AppendNums(IDElements.data(), IDElements.size());
        S.Append(QLatin1StringView("</GID>"));
    }
    switch (FieldType) {
    case ft_boolean:
        if (Group != 0) {
            S.Append(QLatin1StringView("<G>"));
            S.AppendNum(Group);
            S.Append(QLatin1StringView("</G>"));
        }
        break;
    case ft_currency:
    case ft_percent:
    case ft_float: {
        // Made once: the settings hold every month and day name.
        static const platform::TFormatSettings fs = [] {
            platform::TFormatSettings settings = platform::TFormatSettings::Invariant();
            settings.DecimalSeparator = u'.';
            // With a fixed decimal point and no thousand separator, a rounding step of 0.01 reads
            // the same under any system locale.
            settings.ThousandSeparator = QChar();
            return settings;
        }();
        S.Append(QLatin1StringView("<D>"));
        S.AppendNum(Decimal);
        S.Append(QLatin1StringView("</D><R>"));
        S.Append(platform::FloatToStrF(ToRound, platform::TFloatFormat::ffGeneral, 10, 0, fs));
        S.Append(QLatin1StringView("</R>"));
        break;
    }
    case ft_DateTime:
        S.Append(QLatin1StringView("<F>\""));
        S.AppendXML(DateFormat);
        S.Append(QLatin1StringView("\"</F>"));
        break;
    default:
        break;
    }
    // Value is written for boolean fields only; with other types it does not reach the text.
    if (FieldType == ft_boolean) {
        if (!Value.isEmpty()) {
            S.Append(QLatin1StringView("<V>"));
            S.AppendXML(Value);
            S.Append(QLatin1StringView("</V>"));
        }
        if (BitsID != 0) {
            S.Append(QLatin1StringView("<BI>"));
            S.AppendNum(BitsID);
            S.Append(QLatin1StringView("</BI>"));
        }
    }
    S.Append(noEdit);
    // In modes other than these two, links and section are left out even when set.
    if (Fmode == interfaces::f3m_VKD5 || Fmode == interfaces::f3m_VKD5Res) {
        if (!DataLinkSymbols.isEmpty()) {
            S.Append(QLatin1StringView("<LS>"));
            S.AppendXML(DataLinkSymbols);
            S.Append(QLatin1StringView("</LS>"));
        }
        if (!DataSectionSymbol.isEmpty()) {
            S.Append(QLatin1StringView("<DS>"));
            S.AppendXML(DataSectionSymbol);
            S.Append(QLatin1StringView("</DS>"));
        }
    }
    S.Append(QLatin1StringView("</"));
    S.Append(tag);
    S.Append(u'>');
    S.EndLine();
}

void TTecla3MultiDataField::SaveToStrings(TDefinitionLines& S, bool)
{
    std::vector<int32_t> ids;
    ids.reserve(FDataFields.size());
    // The IDs are read now, in list order, so the member fields must have theirs before this line
    // is written.
    for (const TTecla3DataField* f : FDataFields)
        ids.push_back(f->ID());
    QString shown, noEdit;
    ShownAndNoEdit(shown, noEdit);
    S.Append(QLatin1StringView("<BIF"));
    AppendId(S, FID);
    S.Append(QLatin1StringView("><S>")).AppendXML(Symbol).Append(QLatin1StringView("</S><BI>"));
    S.AppendNums(ids.data(), ids.size()).Append(QLatin1StringView("</BI>")).Append(shown).Append(noEdit);
    S.Append(QLatin1StringView("</BIF>"));
    S.EndLine();
}

// The field is referred to, not owned, and one added twice is listed twice.
void TTecla3MultiDataField::AddDataField(TTecla3DataField* DataField)
{
    FDataFields.push_back(DataField);
}

bool TTecla3MultiDataField::RamkaExists(int32_t nrRamki) const
{
    return std::any_of(FDataFields.begin(), FDataFields.end(), [nrRamki](const TTecla3DataField* f) {
        // Fields of other types give null from the cast and are passed over.
        const auto* bit = dynamic_cast<const TTecla3BitDataField*>(f);
        return bit && bit->nrRamki == nrRamki;
    });
}

// Places boolean fields by bit number, which sets the order of the ID list in SaveToStrings.
// Number N goes to position N - 1, or to the end while the list is shorter: arriving as 2, 1, 3
// the fields end up as 1, 2, 3. Other types, and symbols without a readable number, go to the end.
void TTecla3BitsDataField::AddDataField(TTecla3DataField* DataField)
{
    if (DataField->FieldType != ft_boolean) {
        TTecla3MultiDataField::AddDataField(DataField);
        return;
    }
    // The number follows the first underscore, AB_12 giving 12; without an underscore the whole
    // symbol is tried.
    const qsizetype underscore = DataField->Symbol.indexOf(u'_');
    const QString numberText = underscore < 0 ? DataField->Symbol : DataField->Symbol.mid(underscore + 1);
    int32_t number = 0;
    if (!core::TryStrToIntOrHex(numberText, number)) {
        TTecla3MultiDataField::AddDataField(DataField);
        return;
    }
    // Bit numbers start at 1. After the message the field counts as bit 1 and its own symbol is
    // rewritten, AB_0 becoming AB_1, so the changed symbol is the one written later. Without an
    // underscore the part kept is empty and the symbol becomes plain 1.
    if (number == 0) {
        platform::UIServices().MessageBox(QStringLiteral("Niewłaściwy symbol pola ") + DataField->Symbol + u'!',
                                          QStringLiteral("Błąd w definicji formularza."),
                                          platform::MB_OK | platform::MB_ICONERROR);
        number = 1;
        DataField->Symbol = DataField->Symbol.left(underscore + 1) + u'1';
    }
    // A negative bit number goes to the front rather than before the list's start.
    const int64_t p = std::max<int64_t>(int64_t(number) - 1, 0);
    // A taken position is not overwritten: the insert moves the field there and those after it one
    // place on.
    if (p < int64_t(FDataFields.size()))
        FDataFields.insert(FDataFields.begin() + p, DataField);
    else
        FDataFields.push_back(DataField);
}

} // namespace modules
