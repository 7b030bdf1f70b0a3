// The INI engine on a document table as the document database keeps it: 2,500
// sections of about 25 keys, some holding packed documents (Base64 up to 60 KB),
// about 25 MB in UTF-8 with a byte-order mark.
//  - iniload: load the file and read every value once, against GLib's GKeyFile
//    loading the same bytes and reading every value once (both checked to have read
//    every key and every byte of every value);
//  - iniload_limit: the same against a plain reader of ours that does only what the
//    engine's lookups need: lines split with memchr and copied, per section a list of
//    lines and its index sorted by key name, the sections sorted by name (the engine
//    builds a section's index by value only when a search by value asks for it, which
//    no lookup of a key does);
//  - inisave: one value changed and saved (lock, merge, write), against writing the
//    very bytes our save writes the same safe way: the lock file beside the table
//    locked, the whole text written to a new temporary file beside it, flushed to the
//    disk (fsync), renamed over the table, the folder flushed. The reference keeps the
//    file's sections as views, so unchanged neighbours go out as one piece as ours do.
//    Both files are compared byte for byte at the end.
// Also prints the cold first load (COLD), the memory a loaded object holds per byte of
// the file (MEMORY, for the table and for a file of short lines) and how the cost
// grows with the input (SCALING: load by sections, writes by keys in one section).

#include "bench/support.h"
#include "core/ini/fastinifile.h"
#include "platform/runtime/stringlist.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <glib.h>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace {

// What a reader must find in a file: every key and the length of every value.
struct Expected
{
    int64_t keys = 0;
    int64_t utf8Bytes = 0; // of all values
    int64_t utf16Units = 0; // of all values
};

struct Table
{
    QByteArray bytes; // the file's bytes
    Expected expected;
    std::vector<QByteArray> sectionTexts; // each section's written text, in order
};

QByteArray Base64Text(std::mt19937& rng, int size)
{
    QByteArray raw(size * 3 / 4, Qt::Uninitialized);
    for (char& c : raw)
        c = char(rng());
    return raw.toBase64();
}

void AddKey(Table& t, QByteArray& section, const QByteArray& key, const QByteArray& value)
{
    section += key + '=' + value + "\r\n";
    ++t.expected.keys;
    t.expected.utf8Bytes += value.size();
    t.expected.utf16Units += QString::fromUtf8(value).size();
}

Table Finish(Table t)
{
    t.bytes = "\xEF\xBB\xBF";
    qsizetype size = 3;
    for (const QByteArray& s : t.sectionTexts)
        size += s.size();
    t.bytes.reserve(size);
    for (const QByteArray& s : t.sectionTexts)
        t.bytes += s;
    return t;
}

QByteArray DocName(int s)
{
    return "DOC" + QByteArray::number(100000 + s);
}

// The document table: every section a document's index entry; about one in three
// carries its packed data.
Table MakeDocumentTable(int sections = 2500)
{
    std::mt19937 rng(20240917);
    std::uniform_int_distribution<int> big(1024, 60 * 1024);
    std::uniform_int_distribution<int> percent(0, 99);
    Table t;
    const QByteArray polish = QStringLiteral("Zażółć gęślą jaźń, Łódź").toUtf8();
    for (int s = 0; s < sections; ++s) {
        QByteArray text = "[" + DocName(s) + "]\r\n";
        AddKey(t, text, "Symbol", "PIT-37(" + QByteArray::number(20 + s % 10) + ")");
        AddKey(t, text, "Nazwa", polish + " " + QByteArray::number(s));
        AddKey(t, text, "Data", QByteArray::number(1 + s % 28) + "-0" + QByteArray::number(1 + s % 9) + "-2024");
        AddKey(t, text, "Kwota", QByteArray::number(s * 37.25, 'f', 2));
        AddKey(t, text, "Status", QByteArray::number(s % 4));
        for (int k = 0; k < 19; ++k)
            AddKey(t, text, "Pole" + QByteArray::number(k), Base64Text(rng, 12 + (rng() % 60)));
        if (percent(rng) < 30)
            AddKey(t, text, "Dane", Base64Text(rng, big(rng)));
        text += "\r\n";
        t.sectionTexts.push_back(std::move(text));
    }
    return Finish(std::move(t));
}

// Settings-like lines of 20 to 40 bytes: the case where per-line overhead shows.
Table MakeShortLines(int sections, int keysPerSection)
{
    Table t;
    const QByteArray words[] = {"kwota", "podatek", "Łódź", "naleznosc", "wartość", "opis", "tak", "nie"};
    for (int s = 0; s < sections; ++s) {
        QByteArray text = "[Sekcja" + QByteArray::number(s) + "]\r\n";
        for (int k = 0; k < keysPerSection; ++k) {
            const QByteArray value =
                words[(s + k) % 8] + ' ' + QByteArray::number(s * 31 + k * 7) + ' ' + words[(s * 3 + k) % 8];
            AddKey(t, text, "Klucz" + QByteArray::number(k), value);
        }
        text += "\r\n";
        t.sectionTexts.push_back(std::move(text));
    }
    return Finish(std::move(t));
}

QTemporaryDir& Dir()
{
    static QTemporaryDir* dir = new QTemporaryDir;
    return *dir;
}

QString WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = Dir().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    return path;
}

struct Fixture
{
    Table table = MakeDocumentTable();
    QString path = WriteFile(QStringLiteral("DIndex.dta"), table.bytes);
};

Fixture& TheFixture()
{
    static Fixture* fixture = new Fixture;
    return *fixture;
}

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// ---------------------------------------------------------------------------
// The three readers, each loading and reading every value once

struct Read
{
    int64_t keys = 0;
    int64_t size = 0;
};

// Ours: the file loaded, every section listed, every key listed and read.
Read ReadOurs(const QString& path)
{
    Read r;
    core::TFastMemIniFile ini(path);
    platform::TStringList sections, keys;
    ini.ReadSections(sections);
    for (int s = 0; s < sections.Count(); ++s) {
        ini.ReadSection(sections.Strings(s), keys);
        for (int k = 0; k < keys.Count(); ++k) {
            const QString value = ini.ReadString(sections.Strings(s), keys.Strings(k));
            ++r.keys;
            r.size += value.size();
        }
    }
    return r;
}

// GKeyFile over the same bytes (after the byte-order mark, which it does not read).
Read ReadGKeyFile(const QByteArray& bytes)
{
    Read r;
    GKeyFile* file = g_key_file_new();
    GError* error = nullptr;
    if (!g_key_file_load_from_data(file, bytes.constData() + 3, gsize(bytes.size() - 3), G_KEY_FILE_NONE, &error)) {
        std::fprintf(stderr, "GKeyFile: %s\n", error ? error->message : "?");
        g_clear_error(&error);
        g_key_file_free(file);
        return r;
    }
    gchar** groups = g_key_file_get_groups(file, nullptr);
    for (gchar** g = groups; *g; ++g) {
        gchar** keys = g_key_file_get_keys(file, *g, nullptr, nullptr);
        for (gchar** k = keys; keys && *k; ++k) {
            gchar* value = g_key_file_get_value(file, *g, *k, nullptr);
            ++r.keys;
            r.size += value ? int64_t(std::strlen(value)) : 0;
            g_free(value);
        }
        g_strfreev(keys);
    }
    g_strfreev(groups);
    g_key_file_free(file);
    return r;
}

// The plain reader: what the engine's data structure costs at the least.
int CompareFoldedAscii(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        x += (x - 'A' < 26u) ? 0x20 : 0;
        y += (y - 'A' < 26u) ? 0x20 : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return int(a.size() > b.size()) - int(a.size() < b.size());
}

struct PlainSection
{
    std::string name;
    std::vector<std::string> lines;
    std::vector<int> byName;
};

std::string_view NameOf(const std::string& line)
{
    const size_t eq = line.find('=');
    return eq == std::string::npos ? std::string_view(line) : std::string_view(line).substr(0, eq);
}

std::string_view ValueOf(const std::string& line)
{
    const size_t eq = line.find('=');
    return eq == std::string::npos ? std::string_view(line) : std::string_view(line).substr(eq + 1);
}

Read ReadPlain(const QByteArray& bytes)
{
    std::vector<PlainSection> sections;
    const char* p = bytes.constData() + 3;
    const char* end = bytes.constData() + bytes.size();
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* lineEnd = nl ? nl : end;
        const char* e = (lineEnd > p && lineEnd[-1] == '\r') ? lineEnd - 1 : lineEnd;
        if (e > p) {
            if (*p == '[' && e[-1] == ']')
                sections.push_back(PlainSection{std::string(p + 1, e - 1), {}, {}});
            else if (!sections.empty())
                sections.back().lines.emplace_back(p, e);
        }
        p = lineEnd + 1;
    }
    for (PlainSection& s : sections) {
        const int n = int(s.lines.size());
        s.byName.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            s.byName[size_t(i)] = i;
        std::stable_sort(s.byName.begin(), s.byName.end(), [&](int a, int b) {
            return CompareFoldedAscii(NameOf(s.lines[size_t(a)]), NameOf(s.lines[size_t(b)])) < 0;
        });
    }
    std::vector<int> byName(sections.size());
    for (size_t i = 0; i < sections.size(); ++i)
        byName[i] = int(i);
    std::stable_sort(byName.begin(), byName.end(), [&](int a, int b) {
        return CompareFoldedAscii(sections[size_t(a)].name, sections[size_t(b)].name) < 0;
    });
    benchmark::DoNotOptimize(byName.data());
    Read r;
    for (const PlainSection& s : sections) {
        for (const std::string& line : s.lines) {
            const std::string value(ValueOf(line));
            ++r.keys;
            r.size += int64_t(value.size());
        }
    }
    return r;
}

void Check(benchmark::State& state, const Read& r, int64_t expectedSize)
{
    const Expected& e = TheFixture().table.expected;
    if (r.keys != e.keys || r.size != expectedSize)
        state.SkipWithError(("read " + std::to_string(r.keys) + " keys, " + std::to_string(r.size) + " units; expected "
                             + std::to_string(e.keys) + ", " + std::to_string(expectedSize))
                                .c_str());
}

void BM_IniLoad_Ours(benchmark::State& state)
{
    Fixture& f = TheFixture();
    static bool warm = false;
    bench::WarmUpOnce(warm, [&] { ReadOurs(f.path); });
    Read r;
    for (auto _ : state)
        r = ReadOurs(f.path);
    Check(state, r, f.table.expected.utf16Units);
    state.SetBytesProcessed(int64_t(state.iterations()) * f.table.bytes.size());
}

void BM_IniLoad_GKeyFile(benchmark::State& state)
{
    Fixture& f = TheFixture();
    static bool warm = false;
    bench::WarmUpOnce(warm, [&] { ReadGKeyFile(f.table.bytes); });
    Read r;
    for (auto _ : state)
        r = ReadGKeyFile(f.table.bytes);
    Check(state, r, f.table.expected.utf8Bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * f.table.bytes.size());
}

void BM_IniLoad_Plain(benchmark::State& state)
{
    Fixture& f = TheFixture();
    static bool warm = false;
    bench::WarmUpOnce(warm, [&] { ReadPlain(f.table.bytes); });
    Read r;
    for (auto _ : state)
        r = ReadPlain(f.table.bytes);
    Check(state, r, f.table.expected.utf8Bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * f.table.bytes.size());
}

// ---------------------------------------------------------------------------
// Saving one changed value

// The value the n-th save writes, into the section the same generator picks.
struct Change
{
    int section;
    QByteArray value;
};

class Changes
{
public:
    Change Next()
    {
        const int s = int(rng_() % 2500);
        return {s, "x" + QByteArray::number(n_++)};
    }

private:
    std::mt19937 rng_{7};
    int n_ = 0;
};

void BM_IniSave_Ours(benchmark::State& state)
{
    Fixture& f = TheFixture();
    const QString path = WriteFile(QStringLiteral("save.dta"), f.table.bytes);
    core::TFastMemIniFile ini(path);
    Changes changes;
    for (auto _ : state) {
        const Change c = changes.Next();
        ini.WriteString(QString::fromLatin1(DocName(c.section)), QStringLiteral("Status"),
                        QString::fromLatin1(c.value));
        ini.UpdateFile();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.table.bytes.size());
}

// The section's text with its Status line holding value.
QByteArray WithStatus(const QByteArray& section, const QByteArray& value)
{
    const qsizetype at = section.indexOf("\r\nStatus=") + 9;
    const qsizetype end = section.indexOf("\r\n", at);
    return section.left(at) + value + section.mid(end);
}

void BM_IniSave_Write(benchmark::State& state)
{
    Fixture& f = TheFixture();
    const QString path = WriteFile(QStringLiteral("plain.dta"), f.table.bytes);
    const QByteArray name = QFile::encodeName(path);
    const QByteArray lockName = name + ".lock";
    const QByteArray folder = QFile::encodeName(Dir().path());
    // The sections as they lie in the file's bytes (views), so that unchanged
    // neighbours are written as one piece, as our writer does.
    const QByteArray bom = f.table.bytes.first(3);
    std::vector<QByteArray> sections;
    qsizetype at = 3;
    for (const QByteArray& text : f.table.sectionTexts) {
        sections.push_back(QByteArray::fromRawData(f.table.bytes.constData() + at, text.size()));
        at += text.size();
    }
    Changes changes;
    std::vector<iovec> parts;
    for (auto _ : state) {
        const Change c = changes.Next();
        sections[size_t(c.section)] = WithStatus(sections[size_t(c.section)], c.value);
        const int lockFd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        struct flock lock
        { };
        lock.l_type = F_WRLCK;
        if (lockFd < 0 || ::fcntl(lockFd, F_OFD_SETLK, &lock) != 0)
            std::abort();
        QByteArray temp = name + ".XXXXXX";
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0 || ::fchmod(fd, 0644) != 0)
            std::abort();
        parts.clear();
        parts.push_back(iovec{const_cast<char*>(bom.constData()), size_t(bom.size())});
        for (const QByteArray& section : sections) {
            const char* data = section.constData();
            const size_t size = size_t(section.size());
            if (parts.size() > 1 && static_cast<const char*>(parts.back().iov_base) + parts.back().iov_len == data)
                parts.back().iov_len += size;
            else
                parts.push_back(iovec{const_cast<char*>(data), size});
        }
        for (size_t first = 0; first < parts.size();) {
            const int count = int(std::min<size_t>(parts.size() - first, IOV_MAX));
            ssize_t n = ::writev(fd, parts.data() + first, count);
            if (n <= 0)
                std::abort();
            while (first < parts.size() && size_t(n) >= parts[first].iov_len)
                n -= ssize_t(parts[first++].iov_len);
            if (n > 0) {
                parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + n;
                parts[first].iov_len -= size_t(n);
            }
        }
        if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.constData(), name.constData()) != 0)
            std::abort();
        const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd < 0 || ::fsync(folderFd) != 0)
            std::abort();
        ::close(folderFd);
        ::close(lockFd);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.table.bytes.size());
}

bool SameFiles(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    return fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly) && fa.readAll() == fb.readAll();
}

// ---------------------------------------------------------------------------
// Single figures

void ReportCold()
{
    Fixture& f = TheFixture();
    const std::clock_t start = std::clock(); // CPU time, as every figure here
    const Read r = ReadOurs(f.path);
    const double ms = 1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC;
    std::printf("COLD iniload %.1f\n", ms);
    if (r.keys != f.table.expected.keys)
        std::printf("COLD iniload read %lld keys of %lld\n", static_cast<long long>(r.keys),
                    static_cast<long long>(f.table.expected.keys));
    std::fflush(stdout);
}

void ReportMemory(const char* name, const QString& path, qsizetype bytes)
{
    malloc_trim(0);
    const size_t before = HeapInUse();
    auto ini = std::make_unique<core::TFastMemIniFile>(path);
    const size_t after = HeapInUse();
    std::printf("MEMORY %s %.3f\n", name, double(after - before) / double(bytes));
}

void ReportScaling()
{
    // Loading: ten times the sections.
    const Table small = MakeShortLines(2000, 20);
    const Table large = MakeShortLines(20000, 20);
    const QString smallPath = WriteFile(QStringLiteral("scale1.ini"), small.bytes);
    const QString largePath = WriteFile(QStringLiteral("scale10.ini"), large.bytes);
    const double load1 = bench::MedianSeconds([&] { benchmark::DoNotOptimize(ReadOurs(smallPath)); }, 5);
    const double load10 = bench::MedianSeconds([&] { benchmark::DoNotOptimize(ReadOurs(largePath)); }, 3);
    bench::PrintScaling("iniload", load1, load10);

    // Writing: every key of one section checked and rewritten, then one save; ten
    // times the keys.
    auto writeAll = [](int keys) {
        Table t;
        QByteArray text = "[Dane]\r\n";
        for (int k = 0; k < keys; ++k)
            AddKey(t, text, "Klucz" + QByteArray::number(k), QByteArray::number(k));
        t.sectionTexts.push_back(text + "\r\n");
        const QString path = WriteFile(QStringLiteral("write%1.ini").arg(keys), Finish(std::move(t)).bytes);
        int round = 0;
        return [path, keys, round]() mutable {
            core::TFastMemIniFile ini(path);
            const QString section = QStringLiteral("Dane");
            const QString suffix = QString::number(++round);
            for (int k = 0; k < keys; ++k) {
                const QString key = QStringLiteral("Klucz%1").arg(k);
                if (!ini.ValueExists(section, key))
                    std::abort();
                ini.WriteString(section, key, QString::number(k) + suffix);
            }
            if (!ini.SectionExists(section))
                std::abort();
            ini.UpdateFile();
        };
    };
    const double write1 = bench::MedianSeconds(writeAll(10000), 5);
    const double write10 = bench::MedianSeconds(writeAll(100000), 3);
    bench::PrintScaling("iniwrite", write1, write10);
}

} // namespace

int main(int argc, char** argv)
{
    ReportCold();
    bench::Steady(benchmark::RegisterBenchmark("BM_IniLoad_Ours", BM_IniLoad_Ours), 5);
    bench::Steady(benchmark::RegisterBenchmark("BM_IniLoad_GKeyFile", BM_IniLoad_GKeyFile), 5);
    bench::Steady(benchmark::RegisterBenchmark("BM_IniLoad_Plain", BM_IniLoad_Plain), 5);
    bench::Steady(benchmark::RegisterBenchmark("BM_IniSave_Ours", BM_IniSave_Ours), 20);
    bench::Steady(benchmark::RegisterBenchmark("BM_IniSave_Write", BM_IniSave_Write), 20);
    bench::AddRatio("iniload", "BM_IniLoad_Ours", "BM_IniLoad_GKeyFile");
    bench::AddRatio("iniload_limit", "BM_IniLoad_Ours", "BM_IniLoad_Plain");
    bench::AddRatio("inisave", "BM_IniSave_Ours", "BM_IniSave_Write");
    const int result = bench::RunAndReport(argc, argv);
    if (!SameFiles(Dir().filePath(QStringLiteral("save.dta")), Dir().filePath(QStringLiteral("plain.dta"))))
        std::printf("CHECK inisave: the two saved files differ\n");

    Fixture& f = TheFixture();
    ReportMemory("iniload", f.path, f.table.bytes.size());
    const Table shortLines = MakeShortLines(2500, 100);
    ReportMemory("iniload_short", WriteFile(QStringLiteral("short.ini"), shortLines.bytes), shortLines.bytes.size());
    std::printf("(file %lld bytes, %d sections; short-line file %lld bytes)\n",
                static_cast<long long>(f.table.bytes.size()), 2500, static_cast<long long>(shortLines.bytes.size()));
    ReportScaling();
    return result;
}
