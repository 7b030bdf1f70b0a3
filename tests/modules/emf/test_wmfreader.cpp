/*
 * Checks the reading of placeable Windows metafiles, whose records are first turned into enhanced
 * ones and then into a figure. WmfWriter writes both headers in its constructor and then appends
 * records to Bytes in call order. The tests built on WMFToXMLTest save those bytes to a temporary
 * file and compare the lines or the error from WMFToXML. The slot tests instead look at the output
 * of PlaceableMetafileToEnhanced directly, because these metafiles do not store an object's
 * number: it follows from which slots are free when the object is created.
 */
#include "modules/emf/emfreader.h"
#include "modules/emf/metafiletofigure.h"
#include "modules/emf/wmfreader.h"
#include "tests/support/testkit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

using namespace modules;
using testsupport::MessageOf;

namespace {

// Writes a placeable Windows metafile as Windows lays it out: the placeable header
// (box in units of 1/inch), the metafile header, then records whose sizes count
// 16-bit words.
class WmfWriter
{
public:
    explicit WmfWriter(int16_t right = 1000, int16_t bottom = 1000, uint16_t inch = 2540)
    {
        // Ten words go into the checksum: the key with its low half first, an unused handle, the
        // box from (0,0) to right and bottom, the resolution and two reserved words. The defaults
        // make a box of 1000 by 1000 hundredths of a millimetre.
        const uint16_t header[10] = {uint16_t(PLACEABLE_KEY & 0xFFFF),
                                     uint16_t(PLACEABLE_KEY >> 16),
                                     0,
                                     0,
                                     0,
                                     uint16_t(right),
                                     uint16_t(bottom),
                                     inch,
                                     0,
                                     0};
        // The checksum is the exclusive or of the ten words before it. It is worked out while they
        // are written, and a file where it does not match is not taken for a placeable metafile.
        uint16_t checksum = 0;
        for (uint16_t w : header) {
            Put16(w);
            checksum ^= w;
        }
        Put16(checksum);
        for (uint16_t w : {1, 9, 0x300, 0, 0, 4, 0, 0, 0}) // size and counts are not read
            Put16(w);
    }
    void Record(uint16_t function, const std::vector<uint16_t>& words)
    {
        // The size counts words, with three for the size and function themselves. A polygon of one
        // point has a count and two coordinates, so it says 6.
        Put32(uint32_t(3 + words.size()));
        Put16(function);
        for (uint16_t w : words)
            Put16(w);
    }
    void Polygon(const std::vector<std::pair<int16_t, int16_t>>& pts)
    {
        std::vector<uint16_t> w{uint16_t(pts.size())};
        for (const auto& [x, y] : pts)
            w.insert(w.end(), {uint16_t(x), uint16_t(y)});
        Record(META_POLYGON, w);
    }
    void Pen(uint16_t style, int16_t width, uint32_t colour)
    {
        Record(META_CREATEPENINDIRECT, {style, uint16_t(width), 0, uint16_t(colour), uint16_t(colour >> 16)});
    }
    void Brush(uint16_t style, uint32_t colour, uint16_t hatch)
    {
        Record(META_CREATEBRUSHINDIRECT, {style, uint16_t(colour), uint16_t(colour >> 16), hatch});
    }
    // The face in Windows-1250 bytes, as short as Windows writes it.
    void Font(const QByteArray& face, int16_t weight, uint8_t charset)
    {
        // The charset is the high byte of the seventh word, above the strikeout flag. Nine words
        // come before the face.
        std::vector<uint16_t> w{uint16_t(-120), 0, 0, 0, uint16_t(weight), 0, uint16_t(charset << 8), 0, 0};
        // This adds one zero to an odd length and two to an even one, so the face ends with a zero
        // and still fills whole words: four letters become six bytes.
        QByteArray padded = face + QByteArray(2 - face.size() % 2, '\0');
        for (qsizetype i = 0; i < padded.size(); i += 2)
            w.push_back(uint16_t(uint8_t(padded[i]) | uint8_t(padded[i + 1]) << 8));
        Record(META_CREATEFONTINDIRECT, w);
    }
    void Select(uint16_t slot) { Record(META_SELECTOBJECT, {slot}); }
    void Delete(uint16_t slot) { Record(META_DELETEOBJECT, {slot}); }
    void Eof() { Record(META_EOF, {}); }

    QByteArray Bytes;

private:
    void Put16(uint16_t v)
    {
        char b[2];
        qToLittleEndian(v, b);
        Bytes.append(b, 2);
    }
    void Put32(uint32_t v)
    {
        // The low half goes first, which keeps the whole 32-bit value little-endian.
        Put16(uint16_t(v));
        Put16(uint16_t(v >> 16));
    }
};

// Gives each test its own temporary directory, removed together with the fixture.
class WMFToXMLTest : public ::testing::Test
{
protected:
    QString Write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QStringList Lines(const QByteArray& bytes)
    {
        // Each line ends with a line break, so the split would leave an empty last piece if empty
        // parts were kept.
        return WMFToXML(Write(QStringLiteral("obraz.wmf"), bytes), interfaces::f3m_VKD2)
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
};

} // namespace

// The figure is 50000 units wide and high, so the window extents give 50000 / 1000 = 50 for x and
// 50000 / 500 = 100 for y. With the origin at (10,-2) the point (11,-1) lands on 50,100, and the
// pen's width 3 becomes 150.
TEST_F(WMFToXMLTest, PlaceableMetafileBecomesTheFigureOfItsObjectsAndPolygons)
{
    WmfWriter w;
    // Window records hold y before x, while the points of a polygon hold x before y.
    w.Record(META_SETWINDOWEXT, {500, 1000}); // y, x: scale 50 and 100
    w.Record(META_SETWINDOWORG, {uint16_t(-2), 10});
    // The colour is split with its low word first: 0x3456 and 0x12 make 0x123456, or 1193046.
    w.Record(META_SETTEXTCOLOR, {0x3456, 0x12});
    w.Record(META_SETTEXTALIGN, {24, 0});
    w.Pen(2, 3, 0x0000FF); // slot 0
    w.Brush(2, 0x00FF00, 3); // slot 1
    w.Select(0);
    w.Select(1);
    w.Polygon({{10, -2}, {11, -1}, {12, 0}});
    // Deleting frees the slot for the font, but the pen already selected stays in force and still
    // appears among the figure's lines.
    w.Delete(0);
    // The literal is split because the letter d would otherwise be read as another digit of the
    // hexadecimal escape.
    w.Font("\xA3\xF3"
           "d\x9F",
           700, 238); // "Łódź" in Windows-1250, into the free slot 0
    w.Select(0);
    w.Record(META_POLYPOLYGON, {2, 1, 2, 10, uint16_t(-2), 11, uint16_t(-2), 12, uint16_t(-1)});
    w.Eof();
    w.Polygon({{99, 99}}); // after the end: not read
    EXPECT_EQ(
        Lines(w.Bytes),
        (QStringList{"<BRUSH><C>65280</C><S>SOLID</S></BRUSH>", "<PEN><C>255</C><W>150</W><S>DOT</S></PEN>",
                     u"<FONT><NAME>\"Łódź\"</NAME><COLOR>1193046</COLOR><WEIGHT>700</WEIGHT><CS>238</CS></FONT>"_qs,
                     "<PG><XY>0,0,50,100,100,200</XY></PG>", "<PPG><PC>1,2</PC><XY>0,0,50,0,100,100</XY></PPG>"}));
}

// If the palette or the pattern brush took no slot, the pen would sit in slot 0 and the first
// polygon would already be drawn with colour 255. Both pens are CLEAR with width 0, so the colour
// alone tells them apart.
TEST_F(WMFToXMLTest, ObjectsTheFigureDoesNotReadStillTakeTheirSlot)
{
    WmfWriter w;
    w.Record(META_CREATEPALETTE, {0x300, 0}); // slot 0
    w.Pen(0, 0, 0x0000FF); // slot 1
    w.Brush(3, 0x00FF00, 0); // a pattern brush: slot 2, nothing made
    w.Select(0);
    w.Select(2);
    w.Select(7); // never created
    w.Polygon({{1, 1}});
    w.Select(1);
    w.Polygon({{2, 2}});
    // The figure's own attributes first (the pen selected last), then each polygon's
    // pen where it differs.
    EXPECT_EQ(Lines(w.Bytes),
              (QStringList{"<BRUSH><C>0</C><S>SOLID</S></BRUSH>", "<PEN><C>255</C><W>0</W><S>CLEAR</S></PEN>",
                           "<PEN><C>0</C><W>0</W><S>CLEAR</S></PEN>", "<PG><XY>50,50</XY></PG>",
                           "<PEN><C>255</C><W>0</W><S>CLEAR</S></PEN>", "<PG><XY>100,100</XY></PG>"}))
        << "no end record is needed";
}

namespace {

// The object index of each pen the enhanced records create, in order.
std::vector<uint32_t> PenIndices(const QByteArray& wmf)
{
    // The enhanced index is the slot plus one, as index 0 belongs to the metafile itself; slot 1
    // is therefore expected as 2 in the tests below.
    const QByteArray emf = PlaceableMetafileToEnhanced(wmf);
    std::vector<uint32_t> pens;
    for (qsizetype pos = 0; pos + 8 <= emf.size();) {
        const uint32_t type = qFromLittleEndian<quint32>(emf.constData() + pos);
        const uint32_t size = qFromLittleEndian<quint32>(emf.constData() + pos + 4);
        if (type == EMR_CREATEPEN)
            pens.push_back(qFromLittleEndian<quint32>(emf.constData() + pos + 8));
        // A size below 8 could leave pos where it is, and the loop would not end.
        if (size < 8)
            break;
        pos += size;
    }
    return pens;
}

} // namespace

TEST(PlaceableMetafileObjects, NewObjectsTakeTheLowestFreeSlot)
{
    WmfWriter w;
    for (int i = 0; i < 5; ++i)
        w.Record(META_CREATEPALETTE, {0x300, 0}); // slots 0 to 4
    w.Delete(3);
    w.Delete(1);
    // Were the slot freed twice, the third pen would get slot 1 again instead of slot 3.
    w.Delete(1); // twice: still one free slot
    // Were this slot counted as free, the last pen would go to 40 instead of 5.
    w.Delete(40); // never taken
    w.Pen(0, 0, 0); // slot 1
    w.Delete(0);
    w.Pen(0, 0, 0); // slot 0
    w.Pen(0, 0, 0); // slot 3
    w.Pen(0, 0, 0); // slot 5, the first never taken
    EXPECT_EQ(PenIndices(w.Bytes), (std::vector<uint32_t>{2, 1, 4, 6}));
}

TEST(PlaceableMetafileObjects, ManyObjectsStillTakeTheLowestFreeSlot)
{
    // Two hundred thousand objects: a search from slot 0 for each would take minutes.
    WmfWriter w;
    for (int i = 0; i < 200000; ++i)
        w.Record(META_CREATEPALETTE, {0x300, 0});
    // One gap deep inside the taken slots: the first pen must fill it, and the second must go
    // behind the last slot, 199999.
    w.Delete(54321);
    w.Pen(0, 0, 0);
    w.Pen(0, 0, 0);
    EXPECT_EQ(PenIndices(w.Bytes), (std::vector<uint32_t>{54322, 200001}));
}

// 625 units at 1270 to the inch are 625 * 2540 / 1270 = 1250 hundredths of a millimetre, and 50000
// / 1250 = 40. The height gives 2500 and so 20, which takes (3,5) to 120,100.
TEST_F(WMFToXMLTest, PictureSizeComesFromTheBoxAndItsResolution)
{
    WmfWriter w(625, 1250, 1270); // 1250 by 2500 hundredths of a millimetre: scale 40 and 20
    w.Polygon({{1, 2}, {3, 5}});
    EXPECT_EQ(Lines(w.Bytes).last(), "<PG><XY>40,40,120,100</XY></PG>");
}

TEST_F(WMFToXMLTest, FilesThatAreNoPlaceableMetafileGiveNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(QByteArray&)> spoil;
    };
    const Case cases[] = {
        {"wrong checksum", [](QByteArray& b) { b[20] = char(b[20] ^ 1); }},
        {"no resolution",
         [](QByteArray& b) {
             // Bytes 14 and 15 hold the resolution. The checksum at byte 20 is worked out anew, so
             // that the zero resolution is the one reason left to refuse the file.
             b[14] = b[15] = 0;
             uint16_t sum = 0;
             for (int i = 0; i < 20; i += 2)
                 sum ^= qFromLittleEndian<quint16>(b.constData() + i);
             qToLittleEndian(sum, b.data() + 20);
         }},
        {"plain metafile without the placeable header", [](QByteArray& b) { b.remove(0, 22); }},
        {"header cut short", [](QByteArray& b) { b.truncate(30); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WmfWriter w;
        w.Polygon({{1, 1}});
        c.spoil(w.Bytes);
        EXPECT_FALSE(IsPlaceableMetafile(w.Bytes));
        EXPECT_EQ(WMFToXML(Write(QStringLiteral("inny.wmf"), w.Bytes), interfaces::f3m_VKD2), QString());
    }
}

// The metafile header is record 0 and the good polygon record 1, so a record added by a case is
// number 2. The type in the message is the function number in decimal, such as 804 for
// META_POLYGON.
TEST_F(WMFToXMLTest, DamagedRecordsStopWithAnErrorInsideTheData)
{
    struct Case
    {
        const char* name;
        std::function<void(WmfWriter&)> add;
        const char* message;
    };
    // Byte 24 is the low byte of the header's own size, 9 words, right after the 22-byte placeable
    // header. Two trailing bytes are too few to hold a function, so that case reports type 0.
    const Case cases[] = {
        {"metafile header of another size", [](WmfWriter& w) { w.Bytes[24] = 8; },
         "Uszkodzony metaplik: rekord 0 (typ 1) nie jest nagłówkiem metapliku."},
        {"record below three words", [](WmfWriter& w) { w.Bytes += QByteArray("\x02\0\0\0\x24\x03", 6); },
         "Uszkodzony metaplik: rekord 2 (typ 804) ma niewłaściwą długość."},
        {"record beyond the end", [](WmfWriter& w) { w.Bytes.chop(2); },
         "Uszkodzony metaplik: rekord 1 (typ 804) jest ucięty."},
        {"trailing bytes", [](WmfWriter& w) { w.Bytes += QByteArray("\x03\0", 2); },
         "Uszkodzony metaplik: rekord 2 (typ 0) jest ucięty."},
        {"more points than the record holds",
         [](WmfWriter& w) {
             w.Record(META_POLYGON, {3, 1, 1, 2, 2});
         },
         "Uszkodzony metaplik: rekord 2 (typ 804) jest krótszy niż jego dane."},
        {"negative point count",
         [](WmfWriter& w) {
             // The count is a signed word, so 0xFFFF means -1 and gets its own message; read as
             // 65535 it would be reported as a short record.
             w.Record(META_POLYGON, {uint16_t(-1), 1, 1});
         },
         "Uszkodzony metaplik: rekord 2 (typ 804) ma ujemną liczbę punktów."},
        {"polygon counts beyond the record",
         [](WmfWriter& w) {
             w.Record(META_POLYPOLYGON, {3, 1, 1});
         },
         "Uszkodzony metaplik: rekord 2 (typ 1336) jest krótszy niż jego dane."},
        {"points beyond the record",
         [](WmfWriter& w) {
             // The single count of 2 fits in the record, but one point follows it. The case before
             // fails earlier, at the counts themselves.
             w.Record(META_POLYPOLYGON, {1, 2, 1, 1});
         },
         "Uszkodzony metaplik: rekord 2 (typ 1336) jest krótszy niż jego dane."},
        {"pen record too short",
         [](WmfWriter& w) {
             w.Record(META_CREATEPENINDIRECT, {0, 1});
         },
         "Uszkodzony metaplik: rekord 2 (typ 762) jest krótszy niż jego dane."},
        {"font without its numbers",
         [](WmfWriter& w) {
             w.Record(META_CREATEFONTINDIRECT, {0, 0, 0});
         },
         "Uszkodzony metaplik: rekord 2 (typ 763) jest krótszy niż jego dane."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WmfWriter w;
        w.Polygon({{1, 1}});
        c.add(w);
        const QString file = Write(QStringLiteral("zly.wmf"), w.Bytes);
        EXPECT_EQ(MessageOf<EMetafileError>([&] { WMFToXML(file, interfaces::f3m_VKD2); }),
                  QString::fromUtf8(c.message));
    }
}
