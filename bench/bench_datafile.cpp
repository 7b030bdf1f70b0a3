// The document store on its own tables:
//  - dataload: a data file of 100,000 records, as a tax office keeps them, with about
//    1 KB of packed data each (about 150 MB), loaded and every record's data unpacked
//    and checked (SK), against GLib's GKeyFile loading the same file plus
//    g_base64_decode and zlib's uncompress of every record's Data value (both checked
//    to give the texts written), each side in a fresh process of this program;
//  - docsnames: GetDocsNames with a symbol and a date filter over an index of 50,000
//    documents against one of 5,000 (SCALING, per document);
//  - dictionary_ms: GetStrings then AddStrings of one phrase on a dictionary of 20,000
//    phrases, the database written to disk by the add as the program does (LATENCY,
//    milliseconds of CPU time); dictionary_wall_ms: the same in wall time, which adds
//    the waits of the safe save (the new file flushed to the disk before it replaces
//    the old one).

#include "bench/support.h"
#include "core/base/interfacedobject.h"
#include "core/ini/inidatabase.h"
#include "core/text/packedstring.h"
#include "platform/runtime/datetime.h"
#include "store/data/datafile.h"
#include "store/data/datafileindex.h"
#include "store/data/dictionaryfile.h"
#include "store/data/streamtables.h"
#include "store/storelimits.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <glib.h>
#include <random>
#include <vector>
#include <zlib.h>

namespace {

constexpr int kRecords = 100000;
// Distinct data texts the records take in turn: packing each record's own text would
// make writing the file take longer than both sides' loads, and a load's work depends
// on the bytes, not on their variety.
constexpr int kTexts = 1024;

QTemporaryDir& Dir()
{
    static QTemporaryDir* dir = new QTemporaryDir;
    return *dir;
}

QString Folder(const QString& name)
{
    const QString path = Dir().filePath(name) + u'/';
    QDir().mkpath(path);
    return path;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

// Data text number Index: field lines with values that compress about as filled
// forms do, about 1 KB once packed; the same in every process.
QString RecordData(int Index)
{
    static const char16_t* const words[] = {u"Kowalski", u"Łódź",    u"ulica", u"Żółta",    u"podatek",
                                            u"dochód",   u"składka", u"gęśla", u"zaliczka", u"urząd"};
    std::mt19937 rng(4921u + uint32_t(Index));
    QString text;
    for (int line = 0; text.size() < 1800; ++line) {
        text += QStringLiteral("P%1=").arg(line);
        text += QString::fromUtf16(words[rng() % 10]);
        text += QStringLiteral(" %1,%2\r\n").arg(rng() % 1000000).arg(rng() % 100);
    }
    return text;
}

// The data file lies in its own folder; the parent writes it once, and each side's
// process finds it there and knows every record's text (record r holds text r % kTexts).
struct DataFileFixture
{
    QString dir;
    std::vector<QString> texts;
    qint64 bytes = 0;

    explicit DataFileFixture(const QString& ADir) : dir(ADir)
    {
        for (int t = 0; t < kTexts; ++t)
            texts.push_back(RecordData(t));
        bytes = QFileInfo(dir + QStringLiteral("D_PIT11.dta")).size();
    }
    const QString& Text(int Record) const { return texts[size_t(Record % kTexts)]; }
};

void WriteDataFile(const QString& Dir)
{
    const QString created = QStringLiteral("01-02-2025 10:20:30");
    const QString modified = QStringLiteral("03-04-2025 11:22:33");
    std::vector<QByteArray> packed, sks;
    for (int t = 0; t < kTexts; ++t) {
        const QString data = RecordData(t);
        packed.push_back(core::PackString(data, false));
        sks.push_back(store::DataDocSK(created, modified, data).toLatin1());
    }
    QByteArray file = "\xEF\xBB\xBF[DocList]\r\n";
    QByteArray sections;
    for (int r = 0; r < kRecords; ++r) {
        const QByteArray id = "DOC" + QByteArray::number(r);
        file += id + "=PIT11\r\n";
        sections += "[Doc_" + id + "]\r\nSymbol=PIT11\r\nID=" + id + "\r\nDataArea=2025\r\nName=Zeznanie " + id
            + "\r\nDateSep=-\r\nDateFormat=dd-MM-yyyy\r\nDecSep=,\r\nThSep=\r\nFontName=Arial\r\n"
              "FontStyles=00\r\nFontColor=FF000080\r\nDateCreate="
            + created.toLatin1() + "\r\nDateModify=" + modified.toLatin1() + "\r\nSK=" + sks[size_t(r % kTexts)]
            + "\r\nData=" + packed[size_t(r % kTexts)] + "\r\n\r\n";
    }
    file += "\r\n" + sections + "[Params]\r\nID=PIT11\r\nTitle=PIT-11\r\n\r\n";
    WriteFile(Dir + QStringLiteral("D_PIT11.dta"), file);
}

// The folder of the data file, for the sides' processes.
constexpr char kDirVariable[] = "FZ_BENCH_DATALOAD_DIR";

DataFileFixture& DataFixture()
{
    static DataFileFixture* fixture = new DataFileFixture(qEnvironmentVariable(kDirVariable));
    return *fixture;
}

void BM_DataLoad_Ours(benchmark::State& state)
{
    DataFileFixture& f = DataFixture();
    for (auto _ : state) {
        platform::IntfPtr<core::TINIDataBase> db(core::New<core::TINIDataBase>());
        db->SetDir(f.dir);
        platform::IntfPtr<store::TFormularzeZUV_DataFile> file(
            core::New<store::TFormularzeZUV_DataFile>(QStringLiteral("PIT11"), QString(), db.Get()));
        if (file->DataDocCount() != kRecords)
            state.SkipWithError("records missing");
        for (int r = 0; r < file->DataDocCount(); ++r) {
            const auto doc = file->GetDataDocs(r);
            if (doc->LastError() != interfaces::dderr_none || doc->GetData() != f.Text(r)) {
                state.SkipWithError("data differs");
                break;
            }
        }
        if (!file->DataOK())
            state.SkipWithError("records damaged");
        file.Reset();
        db.Reset();
    }
}

void BM_DataLoad_GKeyFile(benchmark::State& state)
{
    DataFileFixture& f = DataFixture();
    const QByteArray path = QFile::encodeName(f.dir + QStringLiteral("D_PIT11.dta"));
    for (auto _ : state) {
        GKeyFile* file = g_key_file_new();
        GError* error = nullptr;
        // GKeyFile does not skip a byte-order mark: read the bytes and load after it.
        gchar* contents = nullptr;
        gsize length = 0;
        if (!g_file_get_contents(path.constData(), &contents, &length, &error)
            || !g_key_file_load_from_data(file, contents + 3, length - 3, G_KEY_FILE_NONE, &error)) {
            state.SkipWithError("GKeyFile failed");
            break;
        }
        gsize count = 0;
        gchar** keys = g_key_file_get_keys(file, "DocList", &count, nullptr);
        for (gsize k = 0; k < count; ++k) {
            const std::string group = std::string("Doc_") + keys[k];
            gchar* value = g_key_file_get_value(file, group.c_str(), "Data", nullptr);
            gsize packedSize = 0;
            guchar* packed = g_base64_decode(value, &packedSize);
            const QString& expected = f.Text(int(k));
            QByteArray raw(expected.size() * 2, Qt::Uninitialized);
            uLongf rawSize = uLongf(raw.size());
            if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize, packed, uLong(packedSize)) != Z_OK
                || QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), qsizetype(rawSize / 2))
                    != expected)
                state.SkipWithError("data differs");
            g_free(packed);
            g_free(value);
        }
        g_strfreev(keys);
        g_free(contents);
        g_key_file_free(file);
    }
}

// An index of Count documents, one in ten of the symbol asked for.
QString MakeIndex(int Count)
{
    const QString dir = Folder(QStringLiteral("index%1").arg(Count));
    QByteArray names, symbols, areas, created;
    for (int i = 0; i < Count; ++i) {
        const QByteArray id = "D" + QByteArray::number(i);
        names += id + "=Dokument " + QByteArray::number(i) + "\r\n";
        symbols += id + (i % 10 == 0 ? "=PIT11\r\n" : "=VAT7\r\n");
        areas += id + "=2025\r\n";
        created += id + "=" + QByteArray::number(1 + i % 28) + "-0" + QByteArray::number(1 + i % 9) + "-2025\r\n";
    }
    WriteFile(dir + QStringLiteral("DIndex.dta"),
              "\xEF\xBB\xBF[Params]\r\nVersion=6\r\n\r\n[Names]\r\n" + names + "\r\n[Symbols]\r\n" + symbols
                  + "\r\n[DataAreas]\r\n" + areas + "\r\n[CreationDates]\r\n" + created + "\r\n");
    return dir;
}

double DocsNamesSeconds(int Count)
{
    const QString dir = MakeIndex(Count);
    platform::IntfPtr<core::TINIDataBase> db(core::New<core::TINIDataBase>());
    db->SetDir(dir);
    platform::IntfPtr<store::TFormularzeZUV_DataFileIndex> index(
        core::New<store::TFormularzeZUV_DataFileIndex>(QString(), db.Get(), QStringLiteral("*")));
    const QStringList symbols{QStringLiteral("PIT11")};
    const platform::TDateTime from = platform::EncodeDate(2025, 3, 1);
    platform::TStringList result;
    const double seconds = bench::MedianSeconds(
        [&] {
            index->DocsNames(symbols, from, 0, 1, false, result);
            if (result.Count() == 0)
                std::abort();
        },
        7);
    return seconds;
}

void ReportDocsNames()
{
    bench::PrintScaling("docsnames", DocsNamesSeconds(5000), DocsNamesSeconds(50000));
}

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

// Where the dictionary's time goes: the listing, the add without its save, and the
// save on its own (the whole table replaced on the disk, fsyncs included), each as CPU
// time (what the figure counts) and wall time (which adds the waits for the disk).
void ReportDictionarySteps(store::TFormularzeZUV_DictionaryFile& Dict, core::TINIDataBase& Db, int& Round)
{
    struct TStep
    {
        std::vector<double> cpu, wall;
    };
    TStep listing, adding, saving;
    auto timed = [](TStep& step, const std::function<void()>& f) {
        const std::clock_t cpu = std::clock();
        const auto wall = std::chrono::steady_clock::now();
        f();
        step.wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count());
        step.cpu.push_back(double(std::clock() - cpu) * 1000 / CLOCKS_PER_SEC);
    };
    Dict.SetAutoSave(false);
    for (int i = 0; i < 15; ++i) {
        timed(listing, [&] {
            bool ws = false;
            if (Dict.GetStrings(QStringLiteral("MIASTA"), ws).isEmpty())
                std::abort();
        });
        timed(adding,
              [&] { Dict.AddStrings(QStringLiteral("MIASTA"), QStringLiteral("Nowa miejscowość %1").arg(++Round)); });
        timed(saving, [&] {
            if (!Db.UpdateFiles(true))
                std::abort();
        });
    }
    Dict.SetAutoSave(true);
    std::printf("(dictionary_ms, median CPU / wall ms: listing %.3f / %.3f, adding without saving %.3f / %.3f, "
                "saving %.3f / %.3f)\n",
                Median(listing.cpu), Median(listing.wall), Median(adding.cpu), Median(adding.wall), Median(saving.cpu),
                Median(saving.wall));
}

void ReportDictionary()
{
    const QString dir = Folder(QStringLiteral("dictionary"));
    QByteArray section = "\xEF\xBB\xBF[MIASTA]\r\n";
    for (int i = 0; i < 20000; ++i)
        section += core::PackString(QStringLiteral("Miejscowość numer %1").arg(i), true) + "=1\r\n";
    WriteFile(dir + QStringLiteral("Slownik.dta"), section + "\r\n");
    platform::IntfPtr<core::TINIDataBase> db(core::New<core::TINIDataBase>());
    db->SetDir(dir);
    platform::IntfPtr<store::TFormularzeZUV_DataStreamDefaultFile> defaults(
        core::New<store::TFormularzeZUV_DataStreamDefaultFile>(db.Get(), QString()));
    platform::IntfPtr<store::TFormularzeZUV_DictionaryFile> dict(
        core::New<store::TFormularzeZUV_DictionaryFile>(defaults.Get(), nullptr, QString(), QString(), db.Get()));
    int round = 0;
    auto addOne = [&] {
        bool ws = false;
        const QString phrases = dict->GetStrings(QStringLiteral("MIASTA"), ws);
        if (phrases.isEmpty())
            std::abort();
        dict->AddStrings(QStringLiteral("MIASTA"), QStringLiteral("Nowa miejscowość %1").arg(++round));
    };
    // Each add measured in CPU time and in wall time at once (after one add not counted).
    addOne();
    std::vector<double> cpu, wall;
    for (int i = 0; i < 9; ++i) {
        const std::clock_t cpuStart = std::clock();
        const auto wallStart = std::chrono::steady_clock::now();
        addOne();
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count());
        cpu.push_back(double(std::clock() - cpuStart) * 1000 / CLOCKS_PER_SEC);
    }
    bool ws = false;
    if (!dict->GetStrings(QStringLiteral("MIASTA"), ws).contains(QStringLiteral("Nowa miejscowość %1").arg(round)))
        std::abort();
    std::printf("LATENCY dictionary_ms %.3f\n", Median(cpu));
    std::printf("LATENCY dictionary_wall_ms %.3f\n", Median(wall));
    ReportDictionarySteps(*dict, *db, round);
    dict->SetAutoSave(false);
    db->Flush();
}

// Each side of "dataload" is measured in a fresh process of this program, started with
// the side's name in this variable: a load of 45 MB first touches as much memory as it
// works on, and in one process either side would find the pages the other left behind
// (which side gained depended on the allocator's state, by up to half the time).
constexpr char kSideVariable[] = "FZ_BENCH_DATALOAD_SIDE";

// Runs this program for one side, passes its report on and answers its median CPU time
// in milliseconds.
double SideMilliseconds(const QString& Side)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kSideVariable), Side);
    environment.insert(QString::fromLatin1(kDirVariable), Dir().filePath(QStringLiteral("data")) + u'/');
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Three runs of a load of 150 MB are steady enough (the default of five is not
    // worth its half a minute).
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_repetitions=3")});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "dataload: the run of %s failed\n", qPrintable(Side));
        std::exit(1);
    }
    const QByteArray report = child.readAllStandardOutput();
    std::fwrite(report.constData(), 1, size_t(report.size()), stdout);
    const QRegularExpression median(QStringLiteral("^BM_DataLoad_%1\\S*_median\\s+\\S+ ms\\s+(\\S+) ms").arg(Side),
                                    QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = median.match(QString::fromUtf8(report));
    bool ok = false;
    const double ms = match.hasMatch() ? match.captured(1).toDouble(&ok) : 0;
    if (!ok || ms <= 0) {
        std::fprintf(stderr, "dataload: no median in the run of %s\n", qPrintable(Side));
        std::exit(1);
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString side = qEnvironmentVariable(kSideVariable);
    if (!side.isEmpty()) {
        // Every record of 100,000 unpacked at once passes the default budget of one
        // table (the program would refuse such a file once all of it is read, see the
        // notes); the benchmark measures the reading, so its budget holds them all.
        store::StoreLimits().UnpackBudgetBytes = qsizetype(4) << 30;
        DataFixture();
        if (side == QStringLiteral("Ours")) {
            std::printf("(data file %lld bytes, %d records)\n", static_cast<long long>(DataFixture().bytes), kRecords);
            bench::Steady(benchmark::RegisterBenchmark("BM_DataLoad_Ours", BM_DataLoad_Ours), 1);
        } else {
            bench::Steady(benchmark::RegisterBenchmark("BM_DataLoad_GKeyFile", BM_DataLoad_GKeyFile), 1);
        }
        const int result = bench::RunAndReport(argc, argv);
        Dir().remove(); // held for the whole run, never destroyed
        return result;
    }
    WriteDataFile(Folder(QStringLiteral("data")));
    const double ours = SideMilliseconds(QStringLiteral("Ours"));
    const double reference = SideMilliseconds(QStringLiteral("GKeyFile"));
    std::printf("RATIO dataload %.3f\n", ours / reference);
    ReportDocsNames();
    ReportDictionary();
    Dir().remove();
    return 0;
}
