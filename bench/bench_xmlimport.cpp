// Importing exchanged forms into the document store: "SCALING xmlimport" compares
// importing 1,000 forms with importing 100, per form, each into a database of its own
// (1.0 is linear; writing a whole table again for every form gives about 10).
// "MEMORY xmlimport_empty" is the peak resident size of a fresh process of this program
// that reads an exchange file of 98 MB of empty forms (more than the store reads from
// one file), over the file's size.

#include "bench/support.h"
#include "core/base/interfacedobject.h"
#include "platform/runtime/datetime.h"
#include "store/exchange/dataformrw.h"
#include "store/import/xmlimport.h"
#include "store/manager/dbmanager.h"
#include "store/storelimits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

using VT = interfaces::TDataFormReadWrite_ValueType;

QTemporaryDir& Dir()
{
    static QTemporaryDir* dir = new QTemporaryDir;
    return *dir;
}

// Forms of two symbols with a few filled fields each, as an exchange file brings them.
platform::IntfPtr<store::TDataFormReadWrite> Container(int Forms)
{
    platform::IntfPtr<store::TDataFormReadWrite> c(core::New<store::TDataFormReadWrite>(true, 3));
    for (int i = 0; i < Forms; ++i) {
        store::TDataFormRW* form =
            c->NewFormObject(QStringLiteral("DOC-%1").arg(i), platform::EncodeDate(2024, 1, 1 + i % 28), 3);
        form->SetFormSymbol(i % 2 ? QStringLiteral("PIT-37") : QStringLiteral("VAT-7"));
        form->SetUserCaption(QStringLiteral("Dokument %1").arg(i));
        for (int f = 1; f <= 20; ++f)
            form->AddField(QStringLiteral("P%1").arg(f), QString(), QStringLiteral("wartość %1 pola %2").arg(i).arg(f),
                           VT::vt_Text);
    }
    return c;
}

double SecondsPerForm(int Forms)
{
    const platform::IntfPtr<store::TDataFormReadWrite> c = Container(Forms);
    static int run = 0;
    const double seconds = bench::MedianSeconds(
        [&] {
            const QString root = Dir().filePath(QStringLiteral("baza%1").arg(++run));
            QDir().mkpath(root);
            platform::IntfPtr<store::TFormularzeZUV_DBManager> db(core::New<store::TFormularzeZUV_DBManager>(
                QStringLiteral("Dane"), root, QStringLiteral("Dane"), root, QStringLiteral("Dane"), root, false,
                false, false));
            bool success = false;
            QStringList ids;
            store::ImportDataFormsToDB({c.Get()}, db.Get(), QString(), false, {}, {}, success, ids);
            if (!success || ids.size() != Forms)
                std::abort();
        },
        5);
    return seconds / Forms;
}

constexpr char kEmptyFileVariable[] = "FZ_BENCH_XMLIMPORT_EMPTY";

// The process's peak resident size in bytes (Linux), 0 when it cannot be read.
qint64 PeakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return 0;
}

// In the child: reads the file and prints "xmlimport_empty <forms read> <peak bytes>".
int ReadEmptyForms(const QString& Path)
{
    platform::IntfPtr<store::TDataFormReadWrite> c(core::New<store::TDataFormReadWrite>(true, 3));
    const int32_t forms = c->LoadFromFile(Path);
    std::printf("xmlimport_empty %d %lld\n", forms, static_cast<long long>(PeakResidentBytes()));
    std::fflush(stdout);
    std::_Exit(0);
}

// A file of Forms empty forms, as "<form/>" each.
QString EmptyFormsFile(qint64 Forms)
{
    const QString path = Dir().filePath(QStringLiteral("puste%1.xml").arg(Forms));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    file.write("<?xml version=\"1.0\"?>\n<root version_xml=\"3\">");
    const QByteArray block = QByteArray("<form/>").repeated(10000);
    for (qint64 i = 0; i < Forms / 10000; ++i)
        file.write(block);
    file.write(QByteArray("<form/>").repeated(int(Forms % 10000)));
    file.write("</root>");
    return path;
}

void ReportEmptyForms(qint64 Forms, bool Figure)
{
    const QString path = EmptyFormsFile(Forms);
    const qint64 bytes = QFileInfo(path).size();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kEmptyFileVariable), path);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    const QList<QByteArray> words =
        child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
        ? child.readAllStandardOutput().trimmed().split(' ')
        : QList<QByteArray>();
    QFile::remove(path);
    if (words.size() != 3 || words[0] != "xmlimport_empty") {
        std::fprintf(stderr, "xmlimport_empty: the child process failed\n");
        std::exit(1);
    }
    const double peak = words[2].toDouble();
    if (Figure)
        std::printf("MEMORY xmlimport_empty %.3f\n", peak / double(bytes));
    std::printf("(xmlimport_empty: %lld empty forms, %.1f MB, %s forms read, peak %.1f MB)\n",
                static_cast<long long>(Forms), double(bytes) / 1e6, words[1].constData(), peak / 1e6);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString emptyFile = qEnvironmentVariable(kEmptyFileVariable);
    if (!emptyFile.isEmpty())
        return ReadEmptyForms(emptyFile);
    // 98 MB: the store reads at most 128 MB of one file, and not so many forms.
    ReportEmptyForms(14000000, true);
    // As many as the store reads from one file.
    ReportEmptyForms(store::StoreLimits().ExchangeForms, false);
    const double small = SecondsPerForm(100);
    const double large = SecondsPerForm(1000);
    bench::PrintScaling("xmlimport", small * 100, large * 1000);
    std::printf("(%.3f ms per form of 100, %.3f ms per form of 1,000)\n", small * 1e3, large * 1e3);
    Dir().remove();
    return 0;
}
