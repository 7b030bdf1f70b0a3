// Converting a metafile of 20,000 polygons and 500 object selections into a figure,
// against drawing the same polygons from the same bytes into a QPainterPath.
#include "bench/support.h"
#include "modules/emf/emfreader.h"
#include "modules/emf/metafiletofigure.h"
#include "modules/graph/tecla3graph.h"
#include "platform/runtime/stringlist.h"

#include <QPainterPath>
#include <QtEndian>
#include <cstdlib>
#include <vector>

namespace {

void Put(QByteArray& b, uint32_t v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

void Record(QByteArray& b, uint32_t type, const std::vector<uint32_t>& words)
{
    Put(b, type);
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
            if (i % 40 == 0) {
                Record(b, modules::EMR_CREATEPEN, {1, 0, uint32_t(i % 7), 0, uint32_t(i)});
                Record(b, modules::EMR_SELECTOBJECT, {1});
                Record(b, modules::EMR_DELETEOBJECT, {1});
            }
            const uint32_t x = uint32_t(i % 200) * 100, y = uint32_t(i / 200) * 100;
            Record(b, modules::EMR_POLYGON, {0, 0, 0, 0, 4, x, y, x + 90, y, x + 90, y + 90, x, y + 90});
        }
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
        const double sx = 50000.0 / 21000, sy = 50000.0 / 29700;
        polygons = 0;
        for (qsizetype pos = 0; pos + 8 <= b.size();) {
            const char* p = b.constData() + pos;
            const uint32_t type = qFromLittleEndian<quint32>(p);
            const uint32_t size = qFromLittleEndian<quint32>(p + 4);
            if (type == modules::EMR_POLYGON) {
                const uint32_t n = qFromLittleEndian<quint32>(p + 24);
                QPolygonF poly;
                poly.reserve(n);
                for (uint32_t i = 0; i < n; ++i)
                    poly << QPointF(qFromLittleEndian<qint32>(p + 28 + i * 8) * sx,
                                    qFromLittleEndian<qint32>(p + 32 + i * 8) * sy);
                path.addPolygon(poly);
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

} // namespace

BENCHMARK(BM_MetafileToFigure)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterPath)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    bench::AddRatio("emf", "BM_MetafileToFigure", "BM_QPainterPath");
    return bench::RunAndReport(argc, argv);
}
