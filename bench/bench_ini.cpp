// The INI engine on a document table as the document database keeps it: 2,500
// sections of about 25 keys, some holding packed documents (Base64 up to 60 KB),
// about 25 MB in UTF-8 with a byte-order mark.
//  - iniload: a cold load with every index built, against libinih's ini_parse_string
//    over the same bytes with a handler that copies section, key and value;
//  - inisave: one section changed and saved (lock, merge, write), against writing the
//    same bytes to a file with one write call.
// Also prints the memory the loaded object holds per byte of the file.

#include "bench/support.h"
#include "core/ini/fastinifile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <ini.h>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    QString path;
    QByteArray bytes;  // the file's bytes, NUL-terminated for libinih
};

QByteArray Base64Text(std::mt19937& rng, int size)
{
    QByteArray raw(size * 3 / 4, Qt::Uninitialized);
    for (char& c : raw)
        c = char(rng());
    return raw.toBase64();
}

// The document table: every section a document's index entry; about one in three
// carries its packed data.
QByteArray MakeDocumentTable()
{
    std::mt19937 rng(20240917);
    std::uniform_int_distribution<int> big(1024, 60 * 1024);
    std::uniform_int_distribution<int> percent(0, 99);
    QByteArray out("\xEF\xBB\xBF");
    out.reserve(26 * 1024 * 1024);
    const QByteArray polish = QStringLiteral("Zażółć gęślą jaźń, Łódź").toUtf8();
    for (int s = 0; s < 2500; ++s) {
        out += "[DOC" + QByteArray::number(100000 + s) + "]\r\n";
        out += "Symbol=PIT-37(" + QByteArray::number(20 + s % 10) + ")\r\n";
        out += "Nazwa=" + polish + " " + QByteArray::number(s) + "\r\n";
        out += "Data=" + QByteArray::number(1 + s % 28) + "-0" + QByteArray::number(1 + s % 9) + "-2024\r\n";
        out += "Kwota=" + QByteArray::number(s * 37.25, 'f', 2) + "\r\n";
        out += "Status=" + QByteArray::number(s % 4) + "\r\n";
        for (int k = 0; k < 19; ++k)
            out += "Pole" + QByteArray::number(k) + "=" + Base64Text(rng, 12 + (rng() % 60)) + "\r\n";
        if (percent(rng) < 30)
            out += "Dane=" + Base64Text(rng, big(rng)) + "\r\n";
        out += "\r\n";
    }
    return out;
}

Fixture& TheFixture()
{
    static Fixture* fixture = [] {
        auto* f = new Fixture;
        f->path = f->dir.filePath("DIndex.dta");
        f->bytes = MakeDocumentTable();
        QFile file(f->path);
        if (!file.open(QIODevice::WriteOnly) || file.write(f->bytes) != f->bytes.size())
            std::abort();
        return f;
    }();
    return *fixture;
}

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_IniLoad_Ours(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        auto ini = std::make_unique<core::TFastMemIniFile>(f.path);
        benchmark::DoNotOptimize(ini.get());
        state.PauseTiming();
        ini.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes.size());
}

struct Entry
{
    std::string section, key, value;
};

int CopyEntry(void* user, const char* section, const char* name, const char* value)
{
    static_cast<std::vector<Entry>*>(user)->push_back({section, name, value});
    return 1;
}

void BM_IniLoad_Inih(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        auto entries = std::make_unique<std::vector<Entry>>();
        ini_parse_string(f.bytes.constData(), CopyEntry, entries.get());
        benchmark::DoNotOptimize(entries->data());
        state.PauseTiming();
        entries.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes.size());
}

void BM_IniSave_Ours(benchmark::State& state)
{
    Fixture& f = TheFixture();
    const QString path = f.dir.filePath("save.dta");
    QFile::remove(path);
    QFile::copy(f.path, path);
    core::TFastMemIniFile ini(path);
    std::mt19937 rng(7);  // any section of the table may be the changed one
    int n = 0;
    for (auto _ : state) {
        ini.WriteString(QStringLiteral("DOC%1").arg(100000 + rng() % 2500), QStringLiteral("Status"),
                        QString::number(n++));
        ini.UpdateFile();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes.size());
}

void BM_IniSave_Write(benchmark::State& state)
{
    Fixture& f = TheFixture();
    const QByteArray path = QFile::encodeName(f.dir.filePath("plain.dta"));
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, f.bytes.constData(), size_t(f.bytes.size())) != f.bytes.size())
            std::abort();
        ::close(fd);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes.size());
}

BENCHMARK(BM_IniLoad_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_IniLoad_Inih)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_IniSave_Ours)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_IniSave_Write)->Unit(benchmark::kMillisecond)->Repetitions(5);

void ReportMemory()
{
    Fixture& f = TheFixture();
    malloc_trim(0);
    const size_t before = HeapInUse();
    auto ini = std::make_unique<core::TFastMemIniFile>(f.path);
    const size_t after = HeapInUse();
    std::printf("MEMORY iniload %.3f\n", double(after - before) / double(f.bytes.size()));
    std::printf("(file %lld bytes, %lld sections)\n", (long long)f.bytes.size(), 2500LL);
}

} // namespace

int main(int argc, char** argv)
{
    bench::AddRatio("iniload", "BM_IniLoad_Ours", "BM_IniLoad_Inih");
    bench::AddRatio("inisave", "BM_IniSave_Ours", "BM_IniSave_Write");
    const int result = bench::RunAndReport(argc, argv);
    ReportMemory();
    return result;
}
