// The forms catalogue's full folder update over 3,000 unchanged module files (listed,
// looked up by name, found unchanged by time and size, versions marked), against a
// plain loop of stat() over the same files (catalogueupdate).
#include "bench/support.h"
#include "store/catalogue/dosdatetime.h"
#include "store/catalogue/offlinefile.h"
#include "store/catalogue/offlinefiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kFiles = 3000;

struct TFolder
{
    QTemporaryDir dir;
    QString forms;
    QStringList paths;
    QString catalogue; // the catalogue text that knows every file as it is
};

// Built once, on the first call, and shared by both benchmarks, so they work on the same files. A
// failure while building it aborts the program, since timings over a partial folder would mean
// nothing.
const TFolder& Folder()
{
    static TFolder* folder = [] {
        auto* f = new TFolder;
        f->forms = f->dir.filePath(QStringLiteral("forms"));
        if (!QDir().mkpath(f->forms))
            std::abort();
        QString text;
        for (int i = 0; i < kFiles; ++i) {
            const QString name = QStringLiteral("F%1.Q3M").arg(i, 5, 10, QLatin1Char('0'));
            const QString path = QDir(f->forms).filePath(name);
            QFile file(path);
            // Sizes cycle through 100 to 149 bytes: file 57 gets 107.
            const QByteArray content(100 + i % 50, 'm');
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                std::abort();
            // Closed before stat(), because QFile buffers writes: the size and time read below
            // must be the final ones, or the catalogue text would describe a file that still
            // changes.
            file.close();
            struct stat st
            { };
            if (::stat(QFile::encodeName(path).constData(), &st) != 0)
                std::abort();
            // Nanoseconds since the epoch, multiplied in 64 bits: 2 s and 5 ns give 2000000005.
            const int64_t mtime = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
            // FS and FT carry the size and DOS time just read from the disk, which is what makes
            // the file count as unchanged. IV and GS put three files in a group: files 3, 4 and 5
            // become IV 1, 2 and 3 of G1.
            text += QStringLiteral("%1=SY=S%2,OL=1,FS=%3,FT=%4,AFT=0,FE=0,IV=%5,GN=Rodzina,GS=G%6,TI=Tytuł,ST=T,"
                                   "SE=<SE>Grupa</SE>,MV=3\r\n")
                        .arg(name)
                        .arg(i)
                        .arg(content.size())
                        .arg(store::DosDateTimeFromFileTime(mtime))
                        .arg(1 + i % 3)
                        .arg(i / 3);
            f->paths << path;
        }
        f->catalogue = text;
        return f;
    }();
    return *folder;
}

void BM_CatalogueUpdate(benchmark::State& state)
{
    // Fetched ahead of the loop, so that creating the files is not timed.
    const TFolder& folder = Folder();
    store::TOffLineFiles files;
    // Loaded once: every iteration updates the same object, so each pass starts from what the
    // previous one left.
    files.SetAsString(folder.catalogue);
    const QString temp = folder.dir.filePath(QStringLiteral("tmp"));
    for (auto _ : state)
        files.Update(folder.forms, temp, QString(), true, false, nullptr);
    // Checked once, after the timing: an item dropped, added or marked as missing by any pass and
    // not restored makes the result an error instead of a figure.
    int present = 0;
    for (int i = 0; i < files.Count(); ++i)
        present += files.GetItems(i)->FileExists() ? 1 : 0;
    if (files.Count() != kFiles || present != kFiles)
        state.SkipWithError("the update lost or reloaded items");
}

void BM_StatLoop(benchmark::State& state)
{
    const TFolder& folder = Folder();
    // The names are encoded beforehand, so the timed loop holds little besides the stat() calls.
    std::vector<QByteArray> names;
    for (const QString& path : folder.paths)
        names.push_back(QFile::encodeName(path));
    int64_t total = 0;
    for (auto _ : state) {
        // Restarted in each pass, so it ends as the sum of one pass: 60 cycles of 6,225 bytes,
        // 373,500 in all. Zero therefore means that no file was found.
        total = 0;
        for (const QByteArray& name : names) {
            struct stat st
            { };
            if (::stat(name.constData(), &st) == 0)
                total += st.st_size;
        }
        benchmark::DoNotOptimize(total);
    }
    if (total == 0)
        state.SkipWithError("no file found");
}

BENCHMARK(BM_CatalogueUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatLoop)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::AddRatio("catalogueupdate", "BM_CatalogueUpdate", "BM_StatLoop");
    return bench::RunAndReport(argc, argv);
}
