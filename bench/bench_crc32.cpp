// CRC-32 of 1 MB: through a memory stream against zlib's crc32 over the same bytes
// (crc32), and through a file stream against the memory stream (crc32_file).
#include "bench/support.h"
#include "core/text/crc32.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <zlib.h>

namespace {

// A fixed seed gives the same bytes in every run. They are made once, on the first call.
const QByteArray& Data()
{
    static const QByteArray data = [] {
        QByteArray bytes(1024 * 1024, Qt::Uninitialized);
        uint32_t seed = 1;
        for (char& b : bytes) {
            // The product wraps modulo 2^32, and the top byte is taken because the low bits of
            // such a generator repeat after short periods. The first step gives 1015568748, whose
            // top byte is 60.
            seed = seed * 1664525u + 1013904223u;
            b = char(seed >> 24);
        }
        return bytes;
    }();
    return data;
}

// The same bytes in a file (in the page cache after writing, as a file just saved).
const QString& DataFile()
{
    // Must stay ahead of path, whose initialiser uses it.
    static QTemporaryDir* dir = new QTemporaryDir;
    static const QString path = [] {
        const QString p = dir->filePath(QStringLiteral("data.bin"));
        QFile file(p);
        if (!file.open(QIODevice::WriteOnly) || file.write(Data()) != Data().size())
            std::abort();
        // Leaving the lambda destroys the QFile, which closes it, so the bytes are written out
        // before a reader gets the path.
        return p;
    }();
    return path;
}

// zlib's value in the class's register convention.
uint32_t Expected()
{
    const QByteArray& data = Data();
    // zlib inverts the register at the end, and ~ undoes that: for no bytes zlib gives 0, the
    // register 0xFFFFFFFF. The cast comes first because uLong can be 64 bits wide.
    return ~uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

void BM_TCRC32Stream(benchmark::State& state)
{
    QBuffer buffer;
    buffer.setData(Data());
    buffer.open(QIODevice::ReadOnly);
    core::TCRC32 crc;
    for (auto _ : state) {
        // Each pass starts at byte 0 with a cleared sum, since the check after the loop expects
        // the CRC of the data taken once.
        buffer.seek(0);
        crc.Clear();
        crc.SetStream(&buffer);
        benchmark::DoNotOptimize(crc.CRC());
    }
    if (crc.CRC() != Expected())
        state.SkipWithError("wrong CRC through the memory stream");
}

void BM_TCRC32File(benchmark::State& state)
{
    // Opened once, outside the loop, so the timing covers reading and summing but not opening.
    QFile file(DataFile());
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("cannot open the data file");
        return;
    }
    core::TCRC32 crc;
    for (auto _ : state) {
        file.seek(0);
        crc.Clear();
        crc.SetStream(&file);
        benchmark::DoNotOptimize(crc.CRC());
    }
    if (crc.CRC() != Expected())
        state.SkipWithError("wrong CRC through the file stream");
}

void BM_ZlibCrc32(benchmark::State& state)
{
    const QByteArray& data = Data();
    for (auto _ : state) {
        const uLong value = crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
        // Keeps the otherwise unused result, so the call cannot be optimised away.
        benchmark::DoNotOptimize(value);
    }
}

BENCHMARK(BM_TCRC32Stream)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(false);
BENCHMARK(BM_TCRC32File)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(false);
BENCHMARK(BM_ZlibCrc32)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(false);

} // namespace

int main(int argc, char** argv)
{
    bench::AddRatio("crc32", "BM_TCRC32Stream", "BM_ZlibCrc32");
    // The memory stream is the reference here but the measured side above, so this ratio shows
    // only what reading from a file adds.
    bench::AddRatio("crc32_file", "BM_TCRC32File", "BM_TCRC32Stream");
    return bench::RunAndReport(argc, argv);
}
