/*
 * Plays the records of an enhanced metafile into a figure and loads the picture files that supply
 * them. WMFToXML gets enhanced records from LoadMetafile for either kind of metafile, and
 * MetafileToFigure then walks them and hands each to PlayRecord. A TConversion carries the window,
 * scale, text colour and object map from record to record, so the result depends on their order.
 * Created objects belong to the element list; the object map only points at them.
 */
#include "modules/emf/metafiletofigure.h"

#include "modules/emf/emfreader.h"
#include "modules/emf/wmfreader.h"
#include "modules/graph/definitionlines.h"
#include "modules/graph/tecla3graph.h"
#include "platform/runtime/stringlist.h"

#include <QFile>
#include <QtEndian>
#include <cmath>
#include <unordered_map>

namespace modules {

namespace {

// What the record call-back works with during one conversion.
struct TConversion
{
    core::TRect Rect;
    // Figure units per metafile unit. The header's frame sets the first value and a window extent
    // record replaces it; a zero extent leaves it as it was.
    double ScaleX = 1.0;
    double ScaleY = 1.0;
    int32_t OriginX = 0;
    int32_t OriginY = 0;
    uint32_t TextColor = 0;
    uint32_t TextAlign = 0;
    TTecla3Figure* Figure = nullptr;
    platform::TStringList* Elements = nullptr;
    interfaces::TMode Mode = interfaces::f3m_VKD2;
    // Metafile object index to the pen, brush or font created for it.
    std::unordered_map<uint32_t, TTecla3Graph*> ObjectMap;
};

// Puts a new object into the owning list at once, so that it is still freed when a later record
// raises.
template <class T>
T* Enter(TConversion& c, T* g)
{
    c.Elements->AddObject(QString(), g);
    return g;
}

// A new element with the figure's current attributes, added to the figure.
template <class T>
T* CreateFigureElement(TConversion& c)
{
    // The element takes the attributes the figure has at this moment, so a pen or brush must be
    // selected before the polygon that uses it.
    T* e = Enter(c, new T(c.Mode));
    for (TTecla3Graph* a : c.Figure->Attributes())
        e->AddGraphAttributes(a);
    c.Figure->AddGraphElement(e);
    return e;
}

template <class T>
T* CreateFigureAttribute(TConversion& c, std::initializer_list<platform::Variant> params)
{
    return Enter(c, new T(c.Mode, params));
}

// Nearest whole number, halves to even, of a value below 2^51 in magnitude: adding and
// taking away 1.5 * 2^52 leaves no fraction, rounded as the default mode rounds (to the
// nearest, ties to even), as nearbyint does, without a library call per coordinate.
double RoundHalfEven(double x)
{
    constexpr double kShift = 6755399441055744.0;
    return (x + kShift) - kShift;
}

// One coordinate mapped, or false when it falls outside the integers a point holds.
bool MapCoordinate(int32_t v, int32_t origin, double scale, int32_t offset, int32_t& out)
{
    // The origin is taken off before scaling and the offset added after rounding. With v 250,
    // origin 50, scale 50 and offset 10 the result is 200 * 50 + 10 = 10010. The subtraction is
    // done in doubles, as two 32-bit integers could overflow.
    const double scaled = (double(v) - double(origin)) * scale;
    constexpr double kLimit = 2251799813685248.0; // 2^51: far beyond any coordinate kept
    const double mapped = (scaled > -kLimit && scaled < kLimit ? RoundHalfEven(scaled) : scaled) + double(offset);
    // Written as a negated range test so that a NaN is refused too. A value beyond 2^51 skipped
    // the rounding above and is refused here, before the cast to an integer that could not hold
    // it.
    if (!(mapped >= double(INT32_MIN) && mapped <= double(INT32_MAX)))
        return false;
    out = int32_t(mapped);
    return true;
}

// Appends Count points from Offset, 32-bit or 16-bit coordinates, to an element made
// as a T (so its own AddPointLog is known without a virtual call per point).
template <class T>
void AppendPoints(TConversion& c, const TEmfRecord& r, T& e, uint32_t Offset, uint32_t Count, bool Short)
{
    const uint32_t item = Short ? 4 : 8;
    // One check covers the whole run, so the loop can read through a raw pointer without testing
    // each point.
    r.Need(Offset, Count, item);
    const char* p = r.Data + Offset;
    e.ReservePoints(e.PointCount() + Count);
    for (uint32_t i = 0; i < Count; ++i, p += item) {
        int32_t x, y;
        if (Short) {
            x = qFromLittleEndian<qint16>(p);
            y = qFromLittleEndian<qint16>(p + 2);
        } else {
            x = qFromLittleEndian<qint32>(p);
            y = qFromLittleEndian<qint32>(p + 4);
        }
        core::TPoint mapped;
        if (!MapCoordinate(x, c.OriginX, c.ScaleX, c.Rect.Left, mapped.X)
            || !MapCoordinate(y, c.OriginY, c.ScaleY, c.Rect.Top, mapped.Y))
            r.Fail(QStringLiteral("ma punkt poza zakresem"));
        e.T::AddPointLog(mapped);
    }
}

void Polygon(TConversion& c, const TEmfRecord& r, bool Short)
{
    const uint32_t count = r.U32(24);
    // Checked before the element is created, so a record too short for its count leaves no empty
    // polygon in the figure. The count follows the 16 bytes of bounds at offset 8, which are not
    // read.
    r.Need(28, count, Short ? 4 : 8);
    auto* pg = CreateFigureElement<TTecla3Polygon>(c);
    AppendPoints(c, r, *pg, 28, count, Short);
}

// The record holds the number of polygons at 24, the number of points at 28, one count per polygon
// from 32, and then the points of all the polygons in one run. Two polygons of 3 and 4 points have
// their counts at 32 and 36 and their 7 points from 40.
void PolyPolygon(TConversion& c, const TEmfRecord& r, bool Short)
{
    const uint32_t polygons = r.U32(24);
    const uint32_t points = r.U32(28);
    r.Need(32, polygons, 4);
    // Cannot wrap, because the check above has shown that the counts lie inside a record whose
    // size is itself 32-bit.
    const uint32_t pointsAt = 32 + polygons * 4;
    r.Need(pointsAt, points, Short ? 4 : 8);
    std::vector<int32_t> counts;
    counts.reserve(polygons);
    // Summed in 64 bits so that huge counts cannot wrap round to the expected number. Once the sum
    // matches, each count is also small enough for the int32_t it was stored as, since that many
    // points fit in the record.
    uint64_t total = 0;
    for (uint32_t i = 0; i < polygons; ++i) {
        const uint32_t n = r.U32(32 + i * 4);
        total += n;
        counts.push_back(int32_t(n));
    }
    if (total != points)
        r.Fail(QStringLiteral("ma liczby punktów niezgodne z ich sumą"));
    auto* ppg = CreateFigureElement<TTecla3PolyPolygon>(c);
    ppg->FPolygonPointsCount = std::move(counts);
    AppendPoints(c, r, *ppg, pointsAt, points, Short);
}

void Enroll(TConversion& c, uint32_t index, TTecla3Graph* object)
{
    // A slot that is created again without being deleted names the newer object.
    c.ObjectMap[index] = object;
}

void CreatePen(TConversion& c, const TEmfRecord& r)
{
    const uint32_t index = r.U32(8);
    const uint32_t style = r.U32(12);
    const int32_t widthX = r.I32(16);
    const int32_t widthY = r.I32(20);
    const uint32_t colour = r.U32(24);
    TTecla3Graph* pen = nullptr;
    // A pen with no width gets the fixed parameters 0 and 5 whatever its style. The sum is 64-bit
    // as both widths come from the file.
    if (int64_t(widthX) + widthY == 0)
        pen = CreateFigureAttribute<TTecla3Pen>(c, {colour, 0, 5});
    else if (style <= 8)
        pen = CreateFigureAttribute<TTecla3Pen>(
            c, {colour, int64_t(std::nearbyint(double(widthX) * c.ScaleX)), int32_t(style)});
    if (pen)
        Enroll(c, index, pen);
}

void CreateBrush(TConversion& c, const TEmfRecord& r)
{
    const uint32_t index = r.U32(8);
    const uint32_t style = r.U32(12);
    const uint32_t colour = r.U32(16);
    const uint32_t hatch = r.U32(20);
    // Solid (0) and null (1) brushes keep their number and the six hatches follow from 2, so style
    // 2 with hatch 3 becomes 5. Other combinations stay at -1 and create nothing.
    int32_t brushStyle = -1;
    if (style == 0 && hatch == 0)
        brushStyle = 0;
    else if (style == 1 && hatch == 0)
        brushStyle = 1;
    else if (style == 2 && hatch <= 5)
        brushStyle = int32_t(hatch) + 2;
    if (brushStyle >= 0)
        Enroll(c, index, CreateFigureAttribute<TTecla3Brush>(c, {colour, brushStyle}));
}

void CreateFont(TConversion& c, const TEmfRecord& r)
{
    // LOGFONTW after the object index: height, width, escapement, orientation, weight,
    // italic, underline, strike-out, charset, four bytes, then 32 characters of face.
    const uint32_t index = r.U32(8);
    const int32_t weight = r.I32(28);
    const uint8_t charset = r.U8(35);
    // The face is 32 characters of 2 bytes, so the record must reach byte 104 even when the name
    // is short.
    r.Need(40, 32, 2);
    QString face;
    for (uint32_t i = 0; i < 32; ++i) {
        const char16_t ch = qFromLittleEndian<quint16>(r.Data + 40 + i * 2);
        if (ch == 0)
            break;
        face += QChar(ch);
    }
    // The font takes the text colour current at its creation; a later colour record affects only
    // fonts created after it.
    Enroll(c, index, CreateFigureAttribute<TTecla3Font>(c, {face, 0, c.TextColor, int32_t(charset), weight}));
}

void SelectObject(TConversion& c, const TEmfRecord& r)
{
    const auto it = c.ObjectMap.find(r.U32(8)); // stock objects are never in the map
    if (it == c.ObjectMap.end())
        return;
    // Attributes join the figure's attribute list, from which later polygons are given theirs; an
    // object of another class is added to the figure as an element of its own.
    if (dynamic_cast<TTecla3Attributes*>(it->second))
        c.Figure->AddGraphAttributes(it->second);
    else
        c.Figure->AddGraphElement(it->second);
}

// Plays one record; false stops the enumeration.
bool PlayRecord(TConversion& c, const TEmfRecord& r)
{
    switch (r.Type) {
    case EMR_POLYGON:
        Polygon(c, r, false);
        break;
    case EMR_POLYGON16:
        Polygon(c, r, true);
        break;
    case EMR_POLYPOLYGON:
        PolyPolygon(c, r, false);
        break;
    case EMR_POLYPOLYGON16:
        PolyPolygon(c, r, true);
        break;
    case EMR_SETWINDOWEXTEX: {
        const int32_t cx = r.I32(8);
        const int32_t cy = r.I32(12);
        // Widened before subtracting, since the difference of two 32-bit edges may not fit in 32
        // bits. An extent of 1000 across a 50000 wide Rect gives a scale of 50; a negative extent
        // mirrors the axis.
        if (cx != 0)
            c.ScaleX = double(int64_t(c.Rect.Right) - c.Rect.Left) / cx;
        if (cy != 0)
            c.ScaleY = double(int64_t(c.Rect.Bottom) - c.Rect.Top) / cy;
        break;
    }
    case EMR_SETWINDOWORGEX:
        c.OriginX = r.I32(8);
        c.OriginY = r.I32(12);
        break;
    case EMR_EOF:
        return false;
    case EMR_SETTEXTALIGN:
        c.TextAlign = r.U32(8);
        break;
    case EMR_SETTEXTCOLOR:
        c.TextColor = r.U32(8);
        break;
    case EMR_SELECTOBJECT:
        SelectObject(c, r);
        break;
    case EMR_CREATEPEN:
        CreatePen(c, r);
        break;
    case EMR_CREATEBRUSHINDIRECT:
        CreateBrush(c, r);
        break;
    case EMR_DELETEOBJECT:
        // Only the index is forgotten. The object stays in the element list, as the figure may
        // already use it.
        c.ObjectMap.erase(r.U32(8));
        break;
    case EMR_EXTCREATEFONTINDIRECTW:
        CreateFont(c, r);
        break;
    default:
        break;
    }
    return true;
}

} // namespace

bool MetafileToFigure(const QByteArray& Metafile, const core::TRect& Rect, TTecla3Figure& Figure,
                      platform::TStringList& Elements, interfaces::TMode Mode)
{
    TConversion c;
    c.Rect = Rect;
    c.Figure = &Figure;
    c.Elements = &Elements;
    c.Mode = Mode;

    TEmfReader reader(Metafile);
    TEmfRecord r;
    // Empty data also ends here: Next returns false and the untouched record reports index 0 and
    // type 0. A header shorter than 44 bytes raises from U32.
    if (!reader.Next(r) || r.Type != EMR_HEADER || r.U32(40) != ENHMETA_SIGNATURE)
        r.Fail(QStringLiteral("nie jest nagłówkiem metapliku"));
    // The picture's size is its frame, in hundredths of a millimetre.
    const int64_t width = int64_t(r.I32(32)) - r.I32(24);
    const int64_t height = int64_t(r.I32(36)) - r.I32(28);
    if (width != 0)
        c.ScaleX = double(int64_t(Rect.Right) - Rect.Left) / double(width);
    if (height != 0)
        c.ScaleY = double(int64_t(Rect.Bottom) - Rect.Top) / double(height);

    // The first pass plays the header itself, which PlayRecord ignores. Data that ends without an
    // end-of-file record is accepted as well.
    do {
        if (!PlayRecord(c, r))
            return true;
    } while (reader.Next(r));
    return true;
}

bool LoadMetafile(const QString& FileName, QByteArray& Enhanced)
{
    Enhanced.clear();
    QFile file(FileName);
    if (FileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = file.readAll();
    // If the translation raises, Enhanced stays empty, as it was cleared above.
    if (IsPlaceableMetafile(data))
        Enhanced = PlaceableMetafileToEnhanced(data);
    else if (IsEnhancedMetafile(data))
        Enhanced = std::move(data);
    else
        return false;
    return true;
}

QString WMFToXML(const QString& ImageFileName, interfaces::TMode Mode)
{
    QByteArray data;
    if (!LoadMetafile(ImageFileName, data))
        return QString();

    platform::TStringList elements(true);
    TDefinitionLines output;
    // The figure and its two starting attributes are entered in the list by hand, as
    // MetafileToFigure enters only what it creates. Polygons that come before the first selection
    // are given this brush and pen.
    auto* figure = new TTecla3Figure(Mode);
    elements.AddObject(QString(), figure);
    auto* brush = new TTecla3Brush(Mode, {0, 0});
    elements.AddObject(QString(), brush);
    figure->AddGraphAttributes(brush);
    auto* pen = new TTecla3Pen(Mode, {0, 0, 5});
    elements.AddObject(QString(), pen);
    figure->AddGraphAttributes(pen);
    MetafileToFigure(data, core::TRect{0, 0, 50000, 50000}, *figure, elements, Mode);
    figure->SaveContentToStrings(output, true);
    // The text is taken out before the list goes out of scope along with the figure and its
    // elements.
    return output.TakeText();
}

} // namespace modules
