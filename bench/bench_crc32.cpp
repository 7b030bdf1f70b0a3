// CRC-32 of 1 MB through a stream against zlib's crc32 over the same bytes.
#include "bench/support.h"
#include "core/text/crc32.h"

#include <QBuffer>
#include <QByteArray>
#include <zlib.h>

namespace {

const QByteArray& Data()
{
    static const QByteArray data = [] {
        QByteArray bytes(1024 * 1024, Qt::Uninitialized);
        uint32_t seed = 1;
        for (char& b : bytes) {
            seed = seed * 1664525u + 1013904223u;
            b = char(seed >> 24);
        }
        return bytes;
    }();
    return data;
}

void BM_TCRC32Stream(benchmark::State& state)
{
    QBuffer buffer;
    buffer.setData(Data());
    buffer.open(QIODevice::ReadOnly);
    core::TCRC32 crc;
    for (auto _ : state) {
        buffer.seek(0);
        crc.Clear();
        crc.SetStream(&buffer);
        benchmark::DoNotOptimize(crc.CRC());
    }
}

void BM_ZlibCrc32(benchmark::State& state)
{
    const QByteArray& data = Data();
    for (auto _ : state) {
        const uLong value = crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
        benchmark::DoNotOptimize(value);
    }
}

BENCHMARK(BM_TCRC32Stream)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(false);
BENCHMARK(BM_ZlibCrc32)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(false);

} // namespace

int main(int argc, char** argv)
{
    bench::AddRatio("crc32", "BM_TCRC32Stream", "BM_ZlibCrc32");
    return bench::RunAndReport(argc, argv);
}
