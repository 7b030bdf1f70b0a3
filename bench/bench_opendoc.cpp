// What a user waits for when documents are opened from a large text database:
//  - opendoc: one document opened by ID from a database of 100,000 documents of one
//    form: the data file opened over the text database and the record read (found by
//    ID, unpacked, checked), in a fresh process of this program with the file in the
//    system's cache (LATENCY, milliseconds of CPU time; the wall time beside it).
//    MEMORY opendoc is that process's peak resident size over the data file's size.
//    Beside it, the same through the manager as the program asks (the document index
//    opened first to find the form), and the reading of the file's bytes alone;
//  - docsbyid: GetDataDocs of every document, in shuffled order, through a fresh
//    manager, over a database of 20,000 documents against one of 2,000 (SCALING, per ID).
// The databases are written once per run into a temporary folder, in the form the
// program's save gives them.

#include "bench/support.h"
#include "core/base/interfacedobject.h"
#include "core/text/packedstring.h"
#include "interfaces/documentstore.h"
#include "store/data/datafile.h"
#include "store/manager/dbmanager.h"
#include "store/settings/inidatabasefacade.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

namespace {

using DocPtr = platform::IntfPtr<interfaces::IFormularzeZUV_DataDoc>;

constexpr int kOpenDocDocuments = 100000;
// Distinct data texts the records take in turn: packing each record's own text would
// make writing the database take longer than every measurement together, and what an
// opening costs depends on the bytes, not on their variety.
constexpr int kTexts = 1024;
const QString kDatabaseName = QStringLiteral("Dane");
const QString kSymbol = QStringLiteral("PIT11");

QTemporaryDir& Dir()
{
    static QTemporaryDir* dir = new QTemporaryDir;
    return *dir;
}

// The data of text number Index: about a hundred fields of a filled return (some 2,500
// characters), the same in every process.
QString RecordData(int Index)
{
    static const char16_t* const words[] = {u"Kowalski", u"Łódź",    u"ulica", u"Żółta",    u"podatek",
                                            u"dochód",   u"składka", u"gęśla", u"zaliczka", u"urząd"};
    std::mt19937 rng(uint32_t(Index) * 7919u + 17u);
    QString text;
    for (int line = 0; text.size() < 2500; ++line) {
        text += QStringLiteral("P_%1=").arg(line * 3 + 1);
        if (line % 3 == 0)
            text += QString::fromUtf16(words[rng() % 10]) + u' ' + QString::fromUtf16(words[rng() % 10]);
        else
            text += QStringLiteral("%1,%2").arg(rng() % 1000000).arg(rng() % 100, 2, 10, QChar(u'0'));
        text += QStringLiteral("\r\n");
    }
    return text;
}

// A document ID as the program makes them (a GUID's text), the same in every process.
QString DocumentID(int Index)
{
    std::mt19937_64 rng(uint64_t(Index) + 1);
    const uint64_t a = rng(), b = rng();
    return QStringLiteral("{%1-%2-%3-%4-%5}")
        .arg(uint32_t(a >> 32), 8, 16, QChar(u'0'))
        .arg(uint32_t(a >> 16) & 0xFFFF, 4, 16, QChar(u'0'))
        .arg(uint32_t(a) & 0xFFFF, 4, 16, QChar(u'0'))
        .arg(uint32_t(b >> 48), 4, 16, QChar(u'0'))
        .arg(b & 0xFFFFFFFFFFFFull, 12, 16, QChar(u'0'))
        .toUpper();
}

void WriteFile(const QString& Path, const QByteArray& Bytes)
{
    QFile file(Path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(Bytes) != Bytes.size())
        std::abort();
}

// The database folder root/Dane of Count documents of one form: its data file and the
// document index, as the program's saves write them. Answers root.
QString MakeDatabase(int Count)
{
    const QString root = Dir().filePath(QStringLiteral("db%1").arg(Count));
    const QString folder = root + u'/' + kDatabaseName + u'/';
    QDir().mkpath(folder);
    const QByteArray created = "01-02-2025 10:20:30";
    const QByteArray modified = "03-04-2025 11:22:33";
    std::vector<QByteArray> packed, sks;
    for (int t = 0; t < std::min(kTexts, Count); ++t) {
        const QString data = RecordData(t);
        packed.push_back(core::PackString(data, false));
        sks.push_back(store::DataDocSK(QString::fromLatin1(created), QString::fromLatin1(modified), data).toLatin1());
    }
    QByteArray list = "\xEF\xBB\xBF[DocList]\r\n";
    QByteArray sections, symbols, names, areas, creations, modifications;
    for (int i = 0; i < Count; ++i) {
        const QByteArray id = DocumentID(i).toLatin1();
        const QByteArray name = "Zeznanie " + QByteArray::number(i);
        list += id + "=PIT11\r\n";
        sections += "[Doc_" + id + "]\r\nSymbol=PIT11\r\nID=" + id + "\r\nDataArea=2025\r\nName=" + name
            + "\r\nDateSep=-\r\nDateFormat=dd-MM-yyyy\r\nDecSep=,\r\nThSep=\r\nFontName=Arial\r\nFontStyles=00\r\n"
              "FontColor=FF000080\r\nDateCreate="
            + created + "\r\nDateModify=" + modified + "\r\nSK=" + sks[size_t(i % kTexts)]
            + "\r\nData=" + packed[size_t(i % kTexts)] + "\r\n\r\n";
        symbols += id + "=PIT11\r\n";
        names += id + '=' + name + "\r\n";
        areas += id + "=2025\r\n";
        creations += id + '=' + created + "\r\n";
        modifications += id + '=' + modified + "\r\n";
    }
    WriteFile(folder + QStringLiteral("D_PIT11.dta"),
              list + "\r\n" + sections + "[Params]\r\nID=PIT11\r\nTitle=PIT-11\r\n\r\n");
    WriteFile(folder + QStringLiteral("DIndex.dta"),
              "\xEF\xBB\xBF[Params]\r\nVersion=6\r\n\r\n[Symbols]\r\n" + symbols + "\r\n[Names]\r\n" + names
                  + "\r\n[DataAreas]\r\n" + areas + "\r\n[CreationDates]\r\n" + creations
                  + "\r\n[ModificationDates]\r\n" + modifications
                  + "\r\n[ShortNames]\r\nPIT11=PIT-11\r\n\r\n[DocIndex]\r\nD_PIT11.dta=PIT11\r\n\r\n");
    return root;
}

platform::IntfPtr<store::TFormularzeZUV_DBManager> NewManager(const QString& Root)
{
    return platform::IntfPtr<store::TFormularzeZUV_DBManager>(core::New<store::TFormularzeZUV_DBManager>(
        kDatabaseName, Root, kDatabaseName, Root, kDatabaseName, Root, false, false, false));
}

// --- opendoc --------------------------------------------------------------------------

// The child process that opens one document gets the database, the document's number
// and the way (kDataFile, kManager or kBytes) in these variables.
constexpr char kRootVariable[] = "FZ_BENCH_OPENDOC_ROOT";
constexpr char kIndexVariable[] = "FZ_BENCH_OPENDOC_INDEX";
constexpr char kWayVariable[] = "FZ_BENCH_OPENDOC_WAY";
const QString kDataFile = QStringLiteral("datafile");
const QString kManager = QStringLiteral("manager");
const QString kBytes = QStringLiteral("bytes");

// In the child: opens the document the given way, checks it and prints "opendoc <CPU
// ms> <wall ms> <peak bytes>".
int OpenOneDocument(const QString& Root, int Index, const QString& Way)
{
    const QString id = DocumentID(Index);
    const QString folder = Root + u'/' + kDatabaseName + u'/';
    platform::IntfPtr<store::TIniDataBase> db;
    platform::IntfPtr<store::TFormularzeZUV_DataFile> file;
    platform::IntfPtr<store::TFormularzeZUV_DBManager> manager;
    DocPtr doc;
    QByteArray bytes;
    const std::clock_t cpu = std::clock();
    QElapsedTimer wall;
    wall.start();
    if (Way == kDataFile) {
        db = core::New<store::TIniDataBase>();
        db->SetDir(folder);
        file = core::New<store::TFormularzeZUV_DataFile>(kSymbol, QString(), db.Get());
        doc = file->DataDocByID(id);
    } else if (Way == kManager) {
        manager = NewManager(Root);
        std::vector<DocPtr> docs;
        if (manager->GetDataDocs({id}, docs, QString(), QStringLiteral("*")) && docs.size() == 1)
            doc = docs[0];
    } else {
        QFile data(folder + QStringLiteral("D_PIT11.dta"));
        if (data.open(QIODevice::ReadOnly))
            bytes = data.readAll();
    }
    const QString data = doc ? doc->GetData() : QString();
    const double cpuMs = double(std::clock() - cpu) * 1000 / CLOCKS_PER_SEC;
    const double wallMs = double(wall.nsecsElapsed()) / 1e6;
    const bool right = Way == kBytes
        ? bytes.contains(id.toLatin1())
        : doc && doc->GetID() == id && doc->LastError() == interfaces::dderr_none && data == RecordData(Index % kTexts);
    if (!right) {
        std::fprintf(stderr, "opendoc: the document read is not the one stored\n");
        return 1;
    }
    std::printf("opendoc %.3f %.3f %lld\n", cpuMs, wallMs, bench::PeakResidentBytes());
    std::fflush(stdout);
    // The process ends here: tearing down 100,000 records is no part of the figure.
    std::_Exit(0);
}

struct TOpenRun
{
    double cpuMs = 0, wallMs = 0;
    qint64 peak = 0;
};

TOpenRun RunOpenChild(const QString& Root, int Index, const QString& Way)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kRootVariable), Root);
    environment.insert(QString::fromLatin1(kIndexVariable), QString::number(Index));
    environment.insert(QString::fromLatin1(kWayVariable), Way);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    TOpenRun run;
    const QList<QByteArray> words =
        child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
        ? child.readAllStandardOutput().trimmed().split(' ')
        : QList<QByteArray>();
    if (words.size() != 4 || words[0] != "opendoc") {
        std::fprintf(stderr, "opendoc: the child process failed\n");
        std::exit(1);
    }
    run.cpuMs = words[1].toDouble();
    run.wallMs = words[2].toDouble();
    run.peak = words[3].toLongLong();
    return run;
}

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

void ReportOpenDoc()
{
    QElapsedTimer made;
    made.start();
    const QString root = MakeDatabase(kOpenDocDocuments);
    const qint64 fileBytes = QFileInfo(root + u'/' + kDatabaseName + QStringLiteral("/D_PIT11.dta")).size();
    std::printf("(opendoc: %d documents, data file %lld bytes, written in %.1f s)\n", kOpenDocDocuments,
                static_cast<long long>(fileBytes), double(made.elapsed()) / 1000);
    // Medians of CPU time, wall time and peak size; the first run brings the files into
    // the system's cache and is not counted, and each run opens another document.
    auto measure = [&](const QString& Way, int Runs) {
        std::vector<double> cpu, wall, peak;
        for (int run = 0; run <= Runs; ++run) {
            const TOpenRun r = RunOpenChild(root, (run * 37591 + 12345) % kOpenDocDocuments, Way);
            if (run == 0)
                continue;
            cpu.push_back(r.cpuMs);
            wall.push_back(r.wallMs);
            peak.push_back(double(r.peak));
        }
        return TOpenRun{Median(cpu), Median(wall), qint64(Median(peak))};
    };
    const TOpenRun opened = measure(kDataFile, 5);
    std::printf("LATENCY opendoc_ms %.3f\n", opened.cpuMs);
    std::printf("(opendoc: wall %.3f ms)\n", opened.wallMs);
    std::printf("MEMORY opendoc %.3f\n", double(opened.peak) / double(fileBytes));
    const TOpenRun managed = measure(kManager, 3);
    std::printf("(opendoc through the manager, the document index opened first: CPU %.3f ms, wall %.3f ms, peak "
                "%.3f of the data file)\n",
                managed.cpuMs, managed.wallMs, double(managed.peak) / double(fileBytes));
    const TOpenRun read = measure(kBytes, 3);
    std::printf("(opendoc: reading the data file's bytes alone: CPU %.3f ms, wall %.3f ms)\n", read.cpuMs, read.wallMs);
    std::fflush(stdout);
}

// --- docsbyid -------------------------------------------------------------------------

double DocsByIDSeconds(int Count)
{
    const QString root = MakeDatabase(Count);
    QStringList ids;
    for (int i = 0; i < Count; ++i)
        ids.append(DocumentID(i));
    std::vector<int> order(static_cast<size_t>(Count));
    for (int i = 0; i < Count; ++i)
        order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    QStringList asked;
    for (int i : order)
        asked.append(ids[i]);
    std::vector<QString> texts;
    for (int t = 0; t < std::min(kTexts, Count); ++t)
        texts.push_back(RecordData(t));

    std::vector<double> times;
    for (int run = 0; run < 6; ++run) {
        auto manager = NewManager(root);
        std::vector<DocPtr> docs;
        const std::clock_t start = std::clock();
        const bool found = manager->GetDataDocs(asked, docs, QString(), QStringLiteral("*"));
        const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
        if (!found || docs.size() != size_t(Count))
            std::abort();
        for (int i = 0; i < Count; ++i) {
            const int number = order[size_t(i)];
            if (docs[size_t(i)]->GetID() != ids[number]
                || docs[size_t(i)]->GetData() != texts[size_t(number % kTexts)]) {
                std::fprintf(stderr, "docsbyid: document %d is not the one asked for\n", i);
                std::exit(1);
            }
        }
        if (run > 0) // the first run warms up
            times.push_back(seconds);
    }
    return Median(times);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString root = qEnvironmentVariable(kRootVariable);
    if (!root.isEmpty())
        return OpenOneDocument(root, qEnvironmentVariableIntValue(kIndexVariable), qEnvironmentVariable(kWayVariable));
    ReportOpenDoc();
    bench::PrintScaling("docsbyid", DocsByIDSeconds(2000), DocsByIDSeconds(20000));
    Dir().remove(); // held for the whole run, never destroyed: the databases go here
    return 0;
}
