/*
 * Translates a placeable Windows metafile into enhanced-metafile records, so that one conversion
 * serves both formats. PlaceableMetafileToEnhanced writes a header from the placeable box, then
 * walks the 16-bit records and passes each to Translate, which appends its counterpart to a
 * TEmfOut. A TObjectTable follows creations and deletions, because Windows-metafile records do not
 * state the slot a new object gets. The field reads share the bounds checks of TEmfRecord, with
 * offsets counted from the start of the 6-byte record prefix.
 */
#include "modules/emf/wmfreader.h"

#include "modules/emf/emfreader.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

#include <QtEndian>
#include <set>

namespace modules {

namespace {

constexpr qsizetype kPlaceableSize = 22;
constexpr qsizetype kHeaderSize = 18; // the metafile header after the placeable one
constexpr uint32_t kParams = 6; // a record's parameters follow its size and function

// The enhanced records being written.
class TEmfOut
{
public:
    void Record(uint32_t Type, std::initializer_list<uint32_t> Words)
    {
        Begin(Type);
        for (uint32_t w : Words)
            Put(w);
        End();
    }
    // Starts a record with a size of 0, which End overwrites once the length is known. Only one
    // start is remembered, so each Begin needs its End before the next Begin.
    void Begin(uint32_t Type)
    {
        FStart = FBytes.size();
        Put(Type);
        Put(0);
    }
    void Put(uint32_t Value)
    {
        char b[4];
        qToLittleEndian(Value, b);
        FBytes.append(b, 4);
    }
    // X goes into the low half and Y into the high half. The casts through uint16_t keep the sign
    // of X out of Y: (-1, 2) becomes 0x0002FFFF.
    void PutPoint16(int16_t X, int16_t Y) { Put(uint32_t(uint16_t(X)) | uint32_t(uint16_t(Y)) << 16); }
    // The size includes the 8 bytes of type and size, so a record of two words gets 16.
    void End() { qToLittleEndian(quint32(FBytes.size() - FStart), FBytes.data() + FStart + 4); }
    QByteArray FBytes;

private:
    qsizetype FStart = 0;
};

// The slots of the object table. A new object takes the lowest free slot, as Windows
// does: the slots below the high-water mark that were freed are kept ordered, so a file
// of many objects costs n log n, not n squared.
class TObjectTable
{
public:
    // The object index of the enhanced metafile for a new object.
    uint32_t Take()
    {
        uint32_t slot = FHigh;
        if (!FFree.empty()) {
            slot = *FFree.begin();
            FFree.erase(FFree.begin());
        } else {
            ++FHigh;
        }
        return slot + 1;
    }
    void Free(uint16_t Slot)
    {
        // A slot that was never taken is ignored, as listing it would let Take hand it out twice.
        // Freeing a slot twice has no further effect, because the set holds it once.
        if (Slot < FHigh)
            FFree.insert(Slot);
    }

private:
    std::set<uint32_t> FFree; // freed slots below FHigh
    uint32_t FHigh = 0; // slots from here on were never taken
};

void Polygon(TEmfOut& out, const TEmfRecord& r)
{
    const int16_t count = r.I16(kParams);
    if (count < 0)
        r.Fail(QStringLiteral("ma ujemną liczbę punktów"));
    // The count is a signed 16-bit word and the points follow it directly, 4 bytes each. They are
    // checked together before anything is written.
    r.Need(kParams + 2, uint64_t(count), 4);
    out.Begin(EMR_POLYGON16);
    for (int i = 0; i < 4; ++i)
        out.Put(0); // bounds, not read
    out.Put(uint32_t(count));
    for (uint32_t i = 0; i < uint32_t(count); ++i)
        out.PutPoint16(r.I16(kParams + 2 + i * 4), r.I16(kParams + 4 + i * 4));
    out.End();
}

void PolyPolygon(TEmfOut& out, const TEmfRecord& r)
{
    const uint32_t polygons = r.U16(kParams);
    r.Need(kParams + 2, polygons, 2);
    // 32 bits are enough: at most 65535 polygons of 65535 points make 4294836225, just below 2^32.
    // Writing this sum as the point total also satisfies the reader, which refuses counts that do
    // not add up to it.
    uint32_t points = 0;
    for (uint32_t i = 0; i < polygons; ++i)
        points += r.U16(kParams + 2 + i * 2);
    // The points start after the counts, which are 2 bytes each here: with two polygons at 6 + 2 +
    // 4 = 12.
    const uint32_t pointsAt = kParams + 2 + polygons * 2;
    r.Need(pointsAt, points, 4);
    out.Begin(EMR_POLYPOLYGON16);
    for (int i = 0; i < 4; ++i)
        out.Put(0);
    out.Put(polygons);
    out.Put(points);
    for (uint32_t i = 0; i < polygons; ++i)
        out.Put(r.U16(kParams + 2 + i * 2));
    for (uint32_t i = 0; i < points; ++i)
        out.PutPoint16(r.I16(pointsAt + i * 4), r.I16(pointsAt + 2 + i * 4));
    out.End();
}

void CreateFont(TEmfOut& out, const TEmfRecord& r, uint32_t Index)
{
    // LOGFONT with 16-bit numbers, then up to 32 bytes of face name.
    r.Need(kParams, 1, 18);
    QByteArray face;
    // The name may stop at a zero byte, at 32 bytes or at the end of the record, so a record cut
    // short after the name is accepted.
    for (uint32_t at = kParams + 18; at < r.Size && face.size() < 32; ++at) {
        const char ch = char(r.U8(at));
        if (ch == 0)
            break;
        face.append(ch);
    }
    // At most 31 characters are kept, so the 32-character field written below ends with a zero.
    const QString wide = platform::DecodeCp1250(face).left(31);
    out.Begin(EMR_EXTCREATEFONTINDIRECTW);
    out.Put(Index);
    // Sign-extended to 32 bits, because heights and angles may be negative.
    for (uint32_t i = 0; i < 5; ++i) // height, width, escapement, orientation, weight
        out.Put(uint32_t(int32_t(r.I16(kParams + i * 2))));
    out.Put(r.U32(kParams + 10)); // italic, underline, strike-out, charset
    out.Put(r.U32(kParams + 14)); // precisions, quality, pitch and family
    // Two characters go into each word, the first in the low half, and zeros fill the rest. With
    // the 40 bytes before it the record is 104 bytes long, exactly what the conversion requires of
    // a font.
    for (int i = 0; i < 32; i += 2) {
        const uint32_t lo = i < wide.size() ? wide[i].unicode() : 0;
        const uint32_t hi = i + 1 < wide.size() ? wide[i + 1].unicode() : 0;
        out.Put(lo | hi << 16);
    }
    out.End();
}

// Translates one record; false at the end-of-file record.
bool Translate(TEmfOut& out, TObjectTable& objects, const TEmfRecord& r)
{
    switch (r.Type) {
    case META_EOF:
        return false;
    case META_POLYGON:
        Polygon(out, r);
        break;
    case META_POLYPOLYGON:
        PolyPolygon(out, r);
        break;
    case META_SETWINDOWEXT:
        // y comes before x.
        out.Record(EMR_SETWINDOWEXTEX, {uint32_t(int32_t(r.I16(kParams + 2))), uint32_t(int32_t(r.I16(kParams)))});
        break;
    case META_SETWINDOWORG:
        out.Record(EMR_SETWINDOWORGEX, {uint32_t(int32_t(r.I16(kParams + 2))), uint32_t(int32_t(r.I16(kParams)))});
        break;
    case META_SETTEXTALIGN:
        out.Record(EMR_SETTEXTALIGN, {r.U16(kParams)});
        break;
    case META_SETTEXTCOLOR:
        out.Record(EMR_SETTEXTCOLOR, {r.U32(kParams)});
        break;
    case META_SELECTOBJECT:
        // Moves from slot numbers, which start at 0, to the object indexes that Take returned,
        // which start at 1.
        out.Record(EMR_SELECTOBJECT, {uint32_t(r.U16(kParams)) + 1});
        break;
    case META_DELETEOBJECT: {
        const uint16_t slot = r.U16(kParams);
        out.Record(EMR_DELETEOBJECT, {uint32_t(slot) + 1});
        // The slot becomes available to the next creation, which then reuses the same object
        // index.
        objects.Free(slot);
        break;
    }
    case META_CREATEPENINDIRECT: {
        const uint32_t style = r.U16(kParams);
        const int32_t widthX = r.I16(kParams + 2);
        const int32_t widthY = r.I16(kParams + 4);
        const uint32_t colour = r.U32(kParams + 6);
        // A slot is taken for each pen, even one with a style that the conversion will leave out,
        // so that the numbers of later objects stay right.
        out.Record(EMR_CREATEPEN, {objects.Take(), style, uint32_t(widthX), uint32_t(widthY), colour});
        break;
    }
    case META_CREATEBRUSHINDIRECT: {
        const uint32_t style = r.U16(kParams);
        const uint32_t colour = r.U32(kParams + 2);
        const uint32_t hatch = r.U16(kParams + 6);
        out.Record(EMR_CREATEBRUSHINDIRECT, {objects.Take(), style, colour, hatch});
        break;
    }
    case META_CREATEFONTINDIRECT:
        CreateFont(out, r, objects.Take());
        break;
    case META_CREATEPALETTE:
    case META_CREATEPATTERNBRUSH:
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEREGION:
        // Objects the conversion does not read still hold their slot.
        objects.Take();
        break;
    default:
        break;
    }
    return true;
}

uint16_t Word(const QByteArray& Data, qsizetype At)
{
    return qFromLittleEndian<quint16>(Data.constData() + At);
}

} // namespace

bool IsPlaceableMetafile(const QByteArray& Data)
{
    // Room for both headers, 40 bytes, is required here so that the translation can read them
    // without further checks.
    if (Data.size() < kPlaceableSize + kHeaderSize)
        return false;
    if (qFromLittleEndian<quint32>(Data.constData()) != PLACEABLE_KEY)
        return false;
    // The checksum is the exclusive or of the ten words before it. The resolution at byte 14 must
    // not be zero because the box is later divided by it.
    uint16_t checksum = 0;
    for (qsizetype at = 0; at < 20; at += 2)
        checksum ^= Word(Data, at);
    return checksum == Word(Data, 20) && Word(Data, 14) != 0;
}

QByteArray PlaceableMetafileToEnhanced(const QByteArray& Data)
{
    const auto coordinate = [&](qsizetype at) { return int32_t(qint16(Word(Data, at))); };
    // Units per inch. An inch is 2540 hundredths of a millimetre, so a box 720 units wide at 1440
    // per inch gives a frame of 1270.
    const int32_t inch = Word(Data, 14);
    const int32_t width = platform::MulDiv(coordinate(10) - coordinate(6), 2540, inch);
    const int32_t height = platform::MulDiv(coordinate(12) - coordinate(8), 2540, inch);

    TEmfRecord r;
    r.Data = Data.constData() + kPlaceableSize;
    r.Size = uint32_t(kHeaderSize);
    const uint16_t type = Word(Data, kPlaceableSize);
    r.Type = type;
    // The header states its own length in 16-bit words, so 18 bytes appear as 9.
    if ((type != 1 && type != 2) || Word(Data, kPlaceableSize + 2) != kHeaderSize / 2)
        r.Fail(QStringLiteral("nie jest nagłówkiem metapliku"));

    TEmfOut out;
    // After the 8 bytes of type and size come four words of bounds and then the frame from byte
    // 24. Its left and top are 0, so width and height serve as right and bottom, and the signature
    // lands at byte 40, where the reader looks for it.
    out.Record(EMR_HEADER, {0, 0, 0, 0, 0, 0, uint32_t(width), uint32_t(height), ENHMETA_SIGNATURE, 0x10000, 0, 0, 0, 0,
                            0, 0, 0, 0, 0, 0});
    TObjectTable objects;
    qsizetype pos = kPlaceableSize + kHeaderSize;
    // The metafile header counts as record 0, so the numbers in error messages start at 1 here.
    for (int32_t index = 1; pos < Data.size(); ++index) {
        r.Index = index;
        r.Data = Data.constData() + pos;
        const qsizetype left = Data.size() - pos;
        r.Size = uint32_t(left);
        // The type is set before the check so that the error can name it, and is 0 when too few
        // bytes remain to hold one.
        r.Type = left >= 6 ? Word(Data, pos + 4) : 0;
        if (left < 6)
            r.Fail(QStringLiteral("jest ucięty"));
        // Sizes are in 16-bit words. Doubling in 64 bits keeps a size of 0x80000000 from wrapping
        // to 0. The minimum of 6 bytes also guarantees that the loop moves forward.
        const uint64_t size = uint64_t(qFromLittleEndian<quint32>(r.Data)) * 2;
        if (size < 6)
            r.Fail(QStringLiteral("ma niewłaściwą długość"));
        if (size > uint64_t(left))
            r.Fail(QStringLiteral("jest ucięty"));
        r.Size = uint32_t(size);
        if (!Translate(out, objects, r))
            break;
        pos += qsizetype(size);
    }
    // Written whether the loop met an end-of-file record or ran out of data. Bytes after an
    // end-of-file record are ignored.
    out.Record(EMR_EOF, {0, 16, 20});
    return out.FBytes;
}

} // namespace modules
