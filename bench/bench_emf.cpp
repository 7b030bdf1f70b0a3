// Converting a metafile of 20,000 polygons and 500 object selections into a figure,
// against drawing the same polygons from the same bytes into a QPainterPath. SCALING
// wmfobjects: a placeable Windows metafile of ten times the object records, per record.
#include "bench/support.h"
#include "modules/emf/emfreader.h"
#include "modules/emf/metafiletofigure.h"
#include "modules/emf/wmfreader.h"
#include "modules/graph/tecla3graph.h"
#include "platform/runtime/stringlist.h"

#include <QPainterPath>
#include <QtEndian>
#include <cstdlib>
#include <vector>

namespace {

// Builds metafiles byte by byte in memory and times how fast they are converted. Record frames the
// words of one enhanced metafile record, and Sample strings such records into the single drawing
// that both benchmarks read. One benchmark hands those bytes to MetafileToFigure, the other walks
// them by hand into a QPainterPath, and each aborts unless it ends with 20,000 polygons.
// ManyObjects builds a 16-bit placeable metafile instead, which ReportScaling converts at two
// sizes once the registered benchmarks have run.
void Put(QByteArray& b, uint32_t v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

void Record(QByteArray& b, uint32_t type, const std::vector<uint32_t>& words)
{
    Put(b, type);
    // The size counts the 8 bytes of type and size too: a polygon's 13 words give 8 + 52 = 60.
    // BM_QPainterPath steps by this value, so a wrong one would put it out of step with the
    // records.
    Put(b, uint32_t(8 + 4 * words.size()));
    for (uint32_t w : words)
        Put(b, w);
}

const QByteArray& Sample()
{
    static const QByteArray data = [] {
        QByteArray b;
        Record(b, modules::EMR_HEADER,
               {0, 0, 100, 100, 0,   0,   21000, 29700, modules::ENHMETA_SIGNATURE, 0x10000, 0, 0,
                8, 0, 0,   0,   800, 600, 210,   297});
        for (int i = 0; i < 20000; ++i) {
            // Every 40th polygon brings a new pen, 20000 / 40 = 500 in all. The pen is deleted
            // while still selected, which frees handle 1 for the next one.
            if (i % 40 == 0) {
                Record(b, modules::EMR_CREATEPEN, {1, 0, uint32_t(i % 7), 0, uint32_t(i)});
                Record(b, modules::EMR_SELECTOBJECT, {1});
                Record(b, modules::EMR_DELETEOBJECT, {1});
            }
            // A grid of 200 columns and 100 rows: polygon 201 starts at (100, 100). The largest
            // coordinates, 19990 and 9990, stay inside the 21000 by 29700 frame of the header.
            const uint32_t x = uint32_t(i % 200) * 100, y = uint32_t(i / 200) * 100;
            Record(b, modules::EMR_POLYGON, {0, 0, 0, 0, 4, x, y, x + 90, y, x + 90, y + 90, x, y + 90});
        }
        // The last word repeats the record's own size, 8 + 3 * 4 = 20, as the format asks of its
        // end record.
        Record(b, modules::EMR_EOF, {0, 16, 20});
        return b;
    }();
    return data;
}

void BM_MetafileToFigure(benchmark::State& state)
{
    size_t polygons = 0;
    for (auto _ : state) {
        platform::TStringList elements(true);
        modules::TTecla3Figure figure(interfaces::f3m_VKD2);
        modules::MetafileToFigure(Sample(), {0, 0, 50000, 50000}, figure, elements, interfaces::f3m_VKD2);
        polygons = figure.Elements().size();
        benchmark::DoNotOptimize(polygons);
    }
    if (polygons != 20000)
        std::abort();
}

void BM_QPainterPath(benchmark::State& state)
{
    int polygons = 0;
    for (auto _ : state) {
        QPainterPath path;
        const QByteArray& b = Sample();
        // Maps the header's frame onto the same 50000 square that the other benchmark passes as
        // its target.
        const double sx = 50000.0 / 21000, sy = 50000.0 / 29700;
        polygons = 0;
        for (qsizetype pos = 0; pos + 8 <= b.size();) {
            const char* p = b.constData() + pos;
            const uint32_t type = qFromLittleEndian<quint32>(p);
            const uint32_t size = qFromLittleEndian<quint32>(p + 4);
            if (type == modules::EMR_POLYGON) {
                // The count follows the 8-byte record head and four words of bounds, 8 + 16 = 24;
                // the points start at 28, 8 bytes each.
                const uint32_t n = qFromLittleEndian<quint32>(p + 24);
                QPolygonF poly;
                poly.reserve(n);
                for (uint32_t i = 0; i < n; ++i)
                    poly << QPointF(qFromLittleEndian<qint32>(p + 28 + i * 8) * sx,
                                    qFromLittleEndian<qint32>(p + 32 + i * 8) * sy);
                path.addPolygon(poly);
                // addPolygon leaves the outline open, so the closing edge is added here.
                path.closeSubpath();
                ++polygons;
            }
            pos += size;
        }
        benchmark::DoNotOptimize(path);
    }
    if (polygons != 20000)
        std::abort();
}

void Put16(QByteArray& b, uint16_t v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

// A placeable metafile of `objects` palettes; every fourth record also frees an
// earlier slot, so that new objects fill freed slots as well as new ones.
QByteArray ManyObjects(int objects)
{
    QByteArray b;
    // The key is split low word first, and the checksum that follows is the XOR of these ten
    // words.
    const uint16_t placeable[10] = {uint16_t(modules::PLACEABLE_KEY & 0xFFFF),
                                    uint16_t(modules::PLACEABLE_KEY >> 16),
                                    0,
                                    0,
                                    0,
                                    1000,
                                    1000,
                                    2540,
                                    0,
                                    0};
    uint16_t checksum = 0;
    for (uint16_t w : placeable) {
        Put16(b, w);
        checksum ^= w;
    }
    Put16(b, checksum);
    for (uint16_t w : {1, 9, 0x300, 0, 0, 4, 0, 0, 0})
        Put16(b, w);
    for (int i = 0; i < objects; ++i) {
        // Sizes here count 16-bit words, low half first, unlike the byte sizes in Record. The
        // casts give the braced list the single element type it needs.
        for (uint16_t w : {uint16_t(5), uint16_t(0), modules::META_CREATEPALETTE, uint16_t(0x300), uint16_t(0)})
            Put16(b, w);
        // Record 3 frees slot 1, record 7 slot 3. The index has 16 bits and wraps: record 131075
        // gives 65537, written as 1.
        if (i % 4 == 3)
            for (uint16_t w : {uint16_t(4), uint16_t(0), modules::META_DELETEOBJECT, uint16_t(i / 2)})
                Put16(b, w);
    }
    return b;
}

void ReportScaling()
{
    const QByteArray small = ManyObjects(150000);
    const QByteArray large = ManyObjects(1500000);
    const auto convert = [](const QByteArray& wmf) {
        // Holds a reference to the caller's bytes, so small and large must outlive the
        // measurement.
        return [&wmf] { benchmark::DoNotOptimize(modules::PlaceableMetafileToEnhanced(wmf)); };
    };
    const double t1 = bench::MedianSeconds(convert(small), 5);
    const double t10 = bench::MedianSeconds(convert(large), 3);
    bench::PrintScaling("wmfobjects", t1, t10);
}

} // namespace

BENCHMARK(BM_MetafileToFigure)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterPath)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    bench::AddRatio("emf", "BM_MetafileToFigure", "BM_QPainterPath");
    const int result = bench::RunAndReport(argc, argv);
    ReportScaling();
    return result;
}
