/*
 * Checks how enhanced metafiles turn into TTecla3 figures, by building the metafiles in memory and
 * comparing the lines that come out. EmfWriter appends records to Bytes in the order its methods
 * are called, and its constructor puts the header first, so a test goes straight on to objects and
 * shapes. Convert passes the bytes to MetafileToFigure and returns the figure's lines, while tests
 * of ownership, errors and partial results call MetafileToFigure themselves. The last test goes
 * through WMFToXML with files on disk, where a file that is no metafile gives an empty string but
 * a damaged metafile raises EMetafileError.
 */
#include "modules/emf/emfreader.h"
#include "modules/emf/metafiletofigure.h"
#include "modules/graph/definitionlines.h"
#include "modules/graph/tecla3graph.h"
#include "platform/runtime/stringlist.h"
#include "tests/support/testkit.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

using namespace modules;
using testsupport::MessageOf;

namespace {

// Writes enhanced-metafile records as Windows lays them out.
class EmfWriter
{
public:
    // The header with the picture frame in hundredths of a millimetre.
    explicit EmfWriter(int32_t left = 0, int32_t top = 0, int32_t right = 1000, int32_t bottom = 1000)
    {
        // These twenty words make an 88-byte record. The byte and record totals that follow the
        // version 0x10000 stay zero, yet the conversions below succeed, so the reader must not
        // come to depend on them.
        Record(EMR_HEADER,
               {0,
                0,
                100,
                100,
                uint32_t(left),
                uint32_t(top),
                uint32_t(right),
                uint32_t(bottom),
                ENHMETA_SIGNATURE,
                0x10000,
                0,
                0,
                8,
                0,
                0,
                0,
                800,
                600,
                210,
                297});
    }
    // The explicit vector picks the other overload; passing the list on as it is would call this
    // one again without end.
    void Record(uint32_t type, std::initializer_list<uint32_t> words) { Record(type, std::vector<uint32_t>(words)); }
    void Record(uint32_t type, const std::vector<uint32_t>& words)
    {
        Put(type);
        // The size includes the 8 bytes of the type and the size itself: a polygon of one 32-bit
        // point has seven words and says 36.
        Put(uint32_t(8 + 4 * words.size()));
        for (uint32_t w : words)
            Put(w);
    }
    void Polygon(const std::vector<core::TPoint>& pts, bool Short = false)
    {
        // Four zeros stand for the bounding rectangle, then comes the point count. The damaged
        // polygons further down are written by hand in this same layout.
        std::vector<uint32_t> w = {0, 0, 0, 0, uint32_t(pts.size())};
        AddPoints(w, pts, Short);
        Record(Short ? EMR_POLYGON16 : EMR_POLYGON, w);
    }
    void PolyPolygon(const std::vector<std::vector<core::TPoint>>& polys, bool Short = false)
    {
        std::vector<core::TPoint> all;
        // The counts of the single polygons come before the points, and the points follow in one
        // run. The total is not known yet, so w[5] holds a zero until the loop has gathered them.
        std::vector<uint32_t> w = {0, 0, 0, 0, uint32_t(polys.size()), 0};
        for (const auto& p : polys) {
            w.push_back(uint32_t(p.size()));
            all.insert(all.end(), p.begin(), p.end());
        }
        w[5] = uint32_t(all.size());
        AddPoints(w, all, Short);
        Record(Short ? EMR_POLYPOLYGON16 : EMR_POLYPOLYGON, w);
    }
    void Pen(uint32_t index, uint32_t style, int32_t width, uint32_t colour, int32_t widthY = 0)
    {
        // The record keeps the width as an x and y pair with the colour after both. widthY differs
        // from zero just in the case where the two add up to nothing.
        Record(EMR_CREATEPEN, {index, style, uint32_t(width), uint32_t(widthY), colour});
    }
    void Brush(uint32_t index, uint32_t style, uint32_t colour, uint32_t hatch)
    {
        Record(EMR_CREATEBRUSHINDIRECT, {index, style, colour, hatch});
    }
    void Font(uint32_t index, const QString& face, int32_t weight, uint8_t charset)
    {
        // The charset sits in the top byte of its word, above the italic, underline and strikeout
        // bytes, so 238 is written as 0xEE000000.
        std::vector<uint32_t> w = {index, uint32_t(-120), 0, 0, 0, uint32_t(weight), uint32_t(charset) << 24, 0};
        // The face field holds 32 UTF-16 units, two to a word with the first in the low half.
        // Shorter names are filled up with zeros; a name of exactly 32 leaves no terminating zero,
        // which the reader has to cope with.
        for (int i = 0; i < 32; i += 2) {
            const uint32_t lo = i < face.size() ? face[i].unicode() : 0;
            const uint32_t hi = i + 1 < face.size() ? face[i + 1].unicode() : 0;
            w.push_back(lo | hi << 16);
        }
        // The rest of ENUMLOGFONTEXDV that Windows writes; not read.
        w.resize(w.size() + 20, 0);
        Record(EMR_EXTCREATEFONTINDIRECTW, w);
    }
    void Select(uint32_t index) { Record(EMR_SELECTOBJECT, {index}); }
    void Delete(uint32_t index) { Record(EMR_DELETEOBJECT, {index}); }
    void Eof() { Record(EMR_EOF, {0, 16, 20}); }

    QByteArray Bytes;

private:
    void Put(uint32_t v)
    {
        char b[4];
        qToLittleEndian(v, b);
        Bytes.append(b, 4);
    }
    static void AddPoints(std::vector<uint32_t>& w, const std::vector<core::TPoint>& pts, bool Short)
    {
        for (const core::TPoint& p : pts) {
            if (Short) {
                // The casts through 16 bits keep the sign of x out of the upper half, where y
                // belongs: (-1, -2) becomes 0xFFFEFFFF.
                w.push_back(uint32_t(uint16_t(int16_t(p.X))) | uint32_t(uint16_t(int16_t(p.Y))) << 16);
            } else {
                w.push_back(uint32_t(p.X));
                w.push_back(uint32_t(p.Y));
            }
        }
    }
};

// The lines of a figure converted into Rect, without the figure's own lines.
QStringList Convert(const QByteArray& emf, core::TRect rect = {0, 0, 1000, 1000},
                    std::function<void(TTecla3Figure&, platform::TStringList&)> prepare = {})
{
    // The list owns the figure as well as the objects the conversion adds, so nothing is deleted
    // by hand and the figure lives until the lines have been saved.
    platform::TStringList elements(true);
    auto* figure = new TTecla3Figure(interfaces::f3m_VKD2);
    elements.AddObject(QString(), figure);
    if (prepare)
        prepare(*figure, elements);
    MetafileToFigure(emf, rect, *figure, elements, interfaces::f3m_VKD2);
    TDefinitionLines out;
    figure->SaveContentToStrings(out, false);
    return out.Lines();
}

} // namespace

TEST(MetafileToFigure, PolygonsTakeTheSelectedObjectsAndPointsRoundHalvesToEven)
{
    EmfWriter w(0, 0, 1000, 2000); // into 500 x 500: scale 0.5 and 0.25
    w.Pen(1, 0, 10, 0xFF);
    w.Brush(2, 0, 0x0000FF, 0);
    w.Polygon({{1, 2}, {3, 6}}); // before any selection: no attributes
    w.Select(1);
    w.Select(2);
    w.Polygon({{5, 10}, {-1, -2}}, true);
    w.PolyPolygon({{{0, 0}, {2, 4}, {4, 8}}, {{6, 12}, {8, 16}}});
    w.Delete(1);
    w.Select(1); // deleted: found no more
    w.Polygon({{10, 20}});
    w.Eof();
    w.Polygon({{99, 99}}); // after the end: not played
    EXPECT_EQ(Convert(w.Bytes, {100, 200, 600, 700}),
              (QStringList{"<PEN><C>255</C><W>5</W><S>SOLID</S></PEN>", "<BRUSH><C>255</C><S>SOLID</S></BRUSH>",
                           "<PG><XY>100,200,102,202</XY></PG>", "<PG><XY>102,202,100,200</XY></PG>",
                           "<PPG><PC>3,2</PC><XY>100,200,101,201,102,202,103,203,104,204</XY></PPG>",
                           "<PG><XY>105,205</XY></PG>"}));
}

TEST(MetafileToFigure, ElementsAndAttributesAreOwnedByTheListAndCarryTheMode)
{
    EmfWriter w;
    w.Pen(1, 0, 10, 0xFF);
    w.Select(1);
    w.Polygon({{1, 1}});
    w.Eof();
    // The list is declared before the figure, so the figure is destroyed first and does not
    // outlive the objects it refers to.
    platform::TStringList elements(true);
    TTecla3Figure figure(interfaces::f3m_VKD5);
    EXPECT_TRUE(MetafileToFigure(w.Bytes, {0, 0, 1000, 1000}, figure, elements, interfaces::f3m_VKD5));
    // One pen and one polygon. The figure stands on the stack here and is not in the list, unlike
    // in Convert.
    ASSERT_EQ(elements.Count(), 2);
    for (int i = 0; i < elements.Count(); ++i)
        EXPECT_EQ(static_cast<TTecla3Graph*>(elements.Objects(i))->mode(), interfaces::f3m_VKD5);
    ASSERT_EQ(figure.Elements().size(), 1u);
    // The polygon got the figure's attributes of the moment it was drawn.
    EXPECT_EQ(figure.Elements()[0]->Attributes(), figure.Attributes());
}

// An empty frame gives nothing to divide by, so (7,9) passes unchanged. After the window records
// the scale is 5 and 10 from the origin (10,-10): (20,-5) lands on 50,50. A zero extent then
// leaves x at 5 while y becomes 1000 / 400, so (11,-9) gives 5 and 2.5, rounded to 2.
TEST(MetafileToFigure, ZeroSizeKeepsScaleOneUntilTheWindowExtentAndOriginMove)
{
    EmfWriter w(0, 0, 0, 0);
    w.Polygon({{7, 9}});
    w.Record(EMR_SETWINDOWEXTEX, {200, 100}); // 1000 / 200 and 1000 / 100
    w.Record(EMR_SETWINDOWORGEX, {10, uint32_t(-10)});
    w.Polygon({{10, -10}, {20, -5}});
    w.Record(EMR_SETWINDOWEXTEX, {0, 400}); // x stays, y 2.5
    w.Polygon({{11, -9}});
    w.Eof();
    EXPECT_EQ(Convert(w.Bytes, {0, 0, 1000, 1000}),
              (QStringList{"<PG><XY>7,9</XY></PG>", "<PG><XY>0,0,50,50</XY></PG>", "<PG><XY>5,2</XY></PG>"}));
}

// No polygon is drawn, so the lines compared are the attributes selected into the figure. A record
// that creates nothing leaves index 3 empty, and selecting it must then give no line at all.
TEST(MetafileToFigure, PensBrushesAndFontsByTheirRecords)
{
    struct Case
    {
        const char* name;
        std::function<void(EmfWriter&)> create;
        const char* line; // null: nothing created
    };
    // At scale 0.5 the width 7 becomes 3.5 and is rounded to 4. Widths 5 and -5 add up to zero and
    // count as no width, which turns even a dotted pen into CLEAR. Charset 0 leaves out the CS
    // element, and the text alignment does not show in the font's line.
    const Case cases[] = {
        {"zero width", [](EmfWriter& w) { w.Pen(3, 0, 0, 0xFF); }, "<PEN><C>255</C><W>0</W><S>CLEAR</S></PEN>"},
        {"zero width sum", [](EmfWriter& w) { w.Pen(3, 2, 5, 0xFF, -5); }, "<PEN><C>255</C><W>0</W><S>CLEAR</S></PEN>"},
        {"dotted, width scaled", [](EmfWriter& w) { w.Pen(3, 2, 7, 1); }, "<PEN><C>1</C><W>4</W><S>DOT</S></PEN>"},
        {"alternate style", [](EmfWriter& w) { w.Pen(3, 8, 2, 1); }, "<PEN><C>1</C><W>1</W><S>SOLID</S></PEN>"},
        {"style 9", [](EmfWriter& w) { w.Pen(3, 9, 2, 1); }, nullptr},
        {"geometric flag bits", [](EmfWriter& w) { w.Pen(3, 0x00010000, 2, 1); }, nullptr},
        {"solid brush", [](EmfWriter& w) { w.Brush(3, 0, 7, 0); }, "<BRUSH><C>7</C><S>SOLID</S></BRUSH>"},
        {"hollow brush", [](EmfWriter& w) { w.Brush(3, 1, 7, 0); }, "<BRUSH><C>7</C><S>CLEAR</S></BRUSH>"},
        {"hatched brush", [](EmfWriter& w) { w.Brush(3, 2, 7, 5); }, "<BRUSH><C>7</C><S>SOLID</S></BRUSH>"},
        {"solid brush with hatch", [](EmfWriter& w) { w.Brush(3, 0, 7, 1); }, nullptr},
        {"hatch 6", [](EmfWriter& w) { w.Brush(3, 2, 7, 6); }, nullptr},
        {"pattern brush", [](EmfWriter& w) { w.Brush(3, 3, 7, 0); }, nullptr},
        {"font with the text colour",
         [](EmfWriter& w) {
             w.Record(EMR_SETTEXTCOLOR, {0x123456});
             w.Record(EMR_SETTEXTALIGN, {24});
             w.Font(3, QStringLiteral("Arial CE"), 700, 238);
         },
         "<FONT><NAME>\"Arial CE\"</NAME><COLOR>1193046</COLOR><WEIGHT>700</WEIGHT><CS>238</CS></FONT>"},
        {"font with a full face", [](EmfWriter& w) { w.Font(3, QString(32, u'x'), 400, 0); },
         "<FONT><NAME>\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\"</NAME><COLOR>0</COLOR><WEIGHT>400</WEIGHT></FONT>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfWriter w(0, 0, 2000, 2000); // scale 0.5
        c.create(w);
        w.Select(3);
        // The high bit marks a stock object. Selecting one must leave the object chosen just
        // before in force, or its line would be gone.
        w.Select(0x80000000 | 5); // a stock object: ignored
        w.Eof();
        const QStringList lines = Convert(w.Bytes);
        if (c.line)
            EXPECT_EQ(lines, QStringList{QString::fromUtf8(c.line)});
        else
            EXPECT_TRUE(lines.isEmpty());
    }
}

// The cases spoil either the framing of a record or the counts inside it. Both must be checked
// against the bytes really there before anything is read through them.
TEST(MetafileToFigure, DamagedRecordsStopWithAnErrorInsideTheBuffer)
{
    struct Case
    {
        const char* name;
        std::function<QByteArray()> make;
    };
    // Sound records come first, so most cases fail in the middle of a conversion that has already
    // made a pen.
    const auto base = [] {
        EmfWriter w;
        w.Pen(1, 0, 10, 0xFF);
        w.Select(1);
        return w;
    };
    const Case cases[] = {
        {"no header", [] { return QByteArray(); }},
        {"not a header",
         [] {
             EmfWriter w;
             // Without its first four bytes the header's size, 88, is read as the type and the
             // zero behind it as the size.
             return w.Bytes.mid(4);
         }},
        {"record cut short",
         [&] {
             auto w = base();
             w.Polygon({{1, 1}, {2, 2}});
             return w.Bytes.left(w.Bytes.size() - 4);
         }},
        {"trailing bytes",
         [&] {
             auto w = base();
             return w.Bytes + QByteArray("\x03\x00\x00", 3);
         }},
        {"size below 8",
         [&] {
             auto w = base();
             w.Record(EMR_POLYGON, {});
             // A record without words ends with its size field, so the last four bytes are the
             // ones to overwrite. A size of 4 would not even cover the type and size.
             qToLittleEndian<quint32>(4, w.Bytes.data() + w.Bytes.size() - 4);
             return w.Bytes;
         }},
        {"size not a multiple of 4",
         [&] {
             auto w = base();
             w.Record(EMR_POLYGON, {0, 0, 0, 0, 0, 0});
             // Six words make a 32-byte record whose size field starts 28 bytes before the end. 30
             // stays within the buffer, so the length is refused for its alignment and not for its
             // reach.
             qToLittleEndian<quint32>(30, w.Bytes.data() + w.Bytes.size() - 28);
             return w.Bytes;
         }},
        {"more points than the record holds",
         [&] {
             auto w = base();
             w.Record(EMR_POLYGON, {0, 0, 0, 0, 3, 1, 1, 2, 2});
             return w.Bytes;
         }},
        {"point count overflowing",
         [&] {
             auto w = base();
             // Four bytes a point times 0x40000001 wraps to 4 in 32 bits, exactly the one word
             // present. The check must therefore not multiply in 32 bits.
             w.Record(EMR_POLYGON16, {0, 0, 0, 0, 0x40000001, 0});
             return w.Bytes;
         }},
        {"polygon counts not matching",
         [&] {
             auto w = base();
             // The three points are there in full, but the two counts of 1 add up to 2 and not to
             // the stated 3.
             w.Record(EMR_POLYPOLYGON, {0, 0, 0, 0, 2, 3, 1, 1, 1, 1, 2, 2, 3, 3});
             return w.Bytes;
         }},
        {"polygon counts beyond the record",
         [&] {
             auto w = base();
             w.Record(EMR_POLYPOLYGON16, {0, 0, 0, 0, 0x7FFFFFFF, 0});
             return w.Bytes;
         }},
        {"pen record too short",
         [&] {
             auto w = base();
             w.Record(EMR_CREATEPEN, {2, 0});
             return w.Bytes;
         }},
        {"font without its face",
         [&] {
             auto w = base();
             // Eight words end just where the face would start.
             w.Record(EMR_EXTCREATEFONTINDIRECTW, {2, 0, 0, 0, 0, 400, 0, 0});
             return w.Bytes;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.make();
        platform::TStringList elements(true);
        TTecla3Figure figure(interfaces::f3m_VKD2);
        try {
            MetafileToFigure(bytes, {0, 0, 1000, 1000}, figure, elements, interfaces::f3m_VKD2);
            ADD_FAILURE() << "no error";
        } catch (const EMetafileError& e) {
            // Just the start of the message is compared, as the record number and the reason
            // differ from case to case; the next test checks one in full.
            EXPECT_TRUE(e.Message().startsWith(u"Uszkodzony metaplik: rekord ")) << e.what();
        }
    }
}

// Records are numbered from 0 with the header, so the fifth one is number 4. It claims two points
// and holds one. The pen and the first polygon stay in the list and the figure, since a failure
// does not undo earlier records.
TEST(MetafileToFigure, ErrorNamesTheRecordAndKeepsWhatWasMade)
{
    EmfWriter w;
    w.Pen(1, 0, 10, 0xFF);
    w.Select(1);
    w.Polygon({{1, 1}});
    w.Record(EMR_POLYGON, {0, 0, 0, 0, 2, 5, 5});
    platform::TStringList elements(true);
    TTecla3Figure figure(interfaces::f3m_VKD2);
    EXPECT_EQ(MessageOf<EMetafileError>([&] {
                  MetafileToFigure(w.Bytes, {0, 0, 1000, 1000}, figure, elements, interfaces::f3m_VKD2);
              }),
              u"Uszkodzony metaplik: rekord 4 (typ 3) jest krótszy niż jego dane.");
    EXPECT_EQ(elements.Count(), 2);
    EXPECT_EQ(figure.Elements().size(), 1u);
}

TEST(MetafileToFigure, OtherRecordsAreSkipped)
{
    EmfWriter w;
    w.Record(70, {1, 2, 3}); // a comment
    w.Record(2, {0, 0, 0, 0, 1, 5, 5}); // a poly-Bézier
    w.Record(EMR_SELECTOBJECT, {77}); // never created
    w.Polygon({{4, 4}});
    EXPECT_EQ(Convert(w.Bytes), QStringList{"<PG><XY>4,4</XY></PG>"}); // no end record is needed
}

TEST(WMFToXML, WritesTheFigureOfAPictureFile)
{
    EXPECT_EQ(WMFToXML(QString(), interfaces::f3m_VKD2), QString());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(WMFToXML(dir.filePath(QStringLiteral("brak.emf")), interfaces::f3m_VKD2), QString());

    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The file is closed when f goes out of scope here, so the bytes are on disk before
        // WMFToXML opens it.
        return f.fileName();
    };
    EXPECT_EQ(WMFToXML(write(QStringLiteral("tekst.emf"), "nie metaplik"), interfaces::f3m_VKD2), QString());

    EmfWriter w(0, 0, 100000, 100000); // into 50000: scale 0.5
    w.Brush(1, 1, 0, 0);
    w.Select(1);
    w.Polygon({{1000, 2000}, {3000, 4000}});
    w.Eof();
    // WMFToXML writes the figure's own lines too: a CLEAR pen appears although the metafile has
    // none, which Convert leaves out.
    EXPECT_EQ(WMFToXML(write(QStringLiteral("obraz.emf"), w.Bytes), interfaces::f3m_VKD2),
              u"<BRUSH><C>0</C><S>CLEAR</S></BRUSH>\r\n<PEN><C>0</C><W>0</W><S>CLEAR</S></PEN>\r\n"
              u"<PG><XY>500,1000,1500,2000</XY></PG>\r\n");

    // The header is still good, so the file counts as a metafile and the cut must raise an error
    // instead of giving an empty string.
    w.Bytes.chop(4); // the end record cut short
    EXPECT_THROW(WMFToXML(write(QStringLiteral("zly.emf"), w.Bytes), interfaces::f3m_VKD2), EMetafileError);
}
