/*
 * Runs the catalogue's update over real 7-Zip and ZIP archives placed in a throwaway forms folder,
 * then compares what is left on disk with what the catalogue lists. A typical test packs fake
 * modules with Archive(), calls Update() and checks three places: the forms folder, the items and
 * the temporary folder. The cases cover damaged archives, entries that must be left out, replacing
 * a loaded module, failing moves and a stop on request. Two further tests call the store's
 * extraction and error text functions directly.
 */
#include "platform/os/fileio.h"
#include "platform/runtime/winerror.h"
#include "store/catalogue/archive.h"
#include "tests/store/catalogue_archives.h"
#include "tests/store/catalogue_fixture.h"
#include "tests/support/testkit.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using testsupport::ArchiveEntry;
using testsupport::CatalogueFixture;
using testsupport::RecordingUpdateProgress;
using testsupport::WriteArchive;

namespace {

// Builds the key=value text the fake loader parses: Module("A", 2) gives "SY=A\nIV=2\n", later
// listed as "A:2". The same bytes serve as the expected content when a file is read back.
QByteArray Module(const char* symbol, int version)
{
    return QByteArray("SY=") + symbol + "\nIV=" + QByteArray::number(version) + "\n";
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

class CatalogueArchives : public CatalogueFixture
{
protected:
    QString Archive(const QString& name, const std::vector<ArchiveEntry>& entries, bool zip = false)
    {
        const QString path = QDir(forms).filePath(name);
        // A failed write is only recorded, and the path is still returned: the ASSERT macros
        // cannot be used in a function that returns a value.
        EXPECT_TRUE(WriteArchive(path, entries, zip));
        return path;
    }
    QStringList FormsFolder() const
    {
        return QDir(forms).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Nothing of an archive stays in the temporary folder.
    QStringList TempLeftovers() const
    {
        // Hidden entries count here, unlike in FormsFolder(), so a leftover lock file with a dot
        // name would show. SetUp() names this folder without creating it, and a folder that does
        // not exist also lists as empty.
        return QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
};

TEST_F(CatalogueArchives, APartialUpdateUnpacksScansAndDeletesTheArchive)
{
    Archive(
        u"PAKIET.Q3P"_qs,
        {{u"A.Q3M"_qs, Module("A", 1)}, {u"sub/B.Q3M"_qs, Module("B", 2)}, {u"czytaj.txt"_qs, QByteArray("tekst")}});
    RecordingUpdateProgress progress;
    files.Update(forms, temp, QString(), false, true, &progress);
    // sub/B.Q3M lands directly in the forms folder, without its subfolder. The text file is
    // unpacked as well but gives no item below.
    EXPECT_EQ(FormsFolder(), (QStringList{u"A.Q3M"_qs, u"B.Q3M"_qs, u"czytaj.txt"_qs})) << "the archive is gone";
    EXPECT_EQ(Items(), (QStringList{u"A:1"_qs, u"B:2"_qs})) << "a partial update marks no versions";
    // Each record holds S for OffLineUpdate, Z for UnZIP, then progress/maximum, so unpacking is
    // reported before scanning. The recorder notes BreakAll before it could set it, and breakAfter
    // is -1 here, so the last call arrived with the flag already set.
    EXPECT_EQ(progress.calls,
              (QStringList{u"-Z 0/2"_qs, u"-Z 1/2"_qs, u"-Z 2/2"_qs, u"-Z 2/2"_qs, u"S- 1/2"_qs, u"S- 2/2"_qs,
                           u"S- 2/2 break"_qs}));
    EXPECT_EQ(TempLeftovers(), QStringList());
    EXPECT_EQ(files.ErrorCount(), 0);
}

TEST_F(CatalogueArchives, AFullUpdateUnpacksFirstThenScansTheWholeFolder)
{
    WriteModule(u"OLD.Q3M"_qs, QString::fromUtf8(Module("OLD", 1)));
    Archive(u"p.q3p"_qs, {{u"NEW.Q3M"_qs, Module("NEW", 1)}});
    FullUpdate();
    EXPECT_EQ(FormsFolder(), (QStringList{u"NEW.Q3M"_qs, u"OLD.Q3M"_qs}));
    // Items() keeps the catalogue's own order, so OLD comes first although the sorted folder
    // listing puts NEW first.
    EXPECT_EQ(Items(), (QStringList{u"OLD:1 last"_qs, u"NEW:1 last"_qs}));
}

TEST_F(CatalogueArchives, ADamagedArchiveIsSkippedAndLeavesNothing)
{
    const QString damaged = Archive(u"ZLE.Q3P"_qs, {{u"Z.Q3M"_qs, QByteArray(4000, 'z')}}, true);
    QByteArray bytes = ReadAll(damaged);
    // XOR with a mask that is not zero changes the byte whatever its value was.
    bytes[60] = char(bytes[60] ^ 0x5a); // inside the deflated data: the entry no longer reads
    ASSERT_EQ(platform::ReplaceFile(damaged, bytes, 0644), 0);
    // A good archive beside the damaged one shows that one failure does not end the update.
    Archive(u"DOBRE.Q3P"_qs, {{u"D.Q3M"_qs, Module("D", 1)}});
    files.Update(forms, temp, QString(), false, true, nullptr);
    EXPECT_EQ(FormsFolder(), (QStringList{u"D.Q3M"_qs, u"ZLE.Q3P"_qs})) << "only an archive that read whole is deleted";
    EXPECT_EQ(Items(), QStringList{u"D:1"_qs});
    EXPECT_EQ(TempLeftovers(), QStringList());
}

TEST_F(CatalogueArchives, LeavesOutLinksFoldersAndNamesOutsideTheFolder)
{
    // Of the six entries only the last may arrive, and without its folder. The third looks local
    // but climbs out: sub/../.. ends one level above the start.
    Archive(u"ZLY.Q3P"_qs,
            {{u"../UCIECZKA.Q3M"_qs, Module("X", 1)},
             {u"/tmp/ABS.Q3M"_qs, Module("Y", 1)},
             {u"sub/../../W.Q3M"_qs, Module("W", 1)},
             {u"LINK.Q3M"_qs, {}, ArchiveEntry::Symlink, u"/etc/passwd"_qs},
             {u"katalog"_qs, {}, ArchiveEntry::Folder},
             {u"in/OK.Q3M"_qs, Module("OK", 1)}},
            true);
    QStringList listed;
    // Listing has to come before the update, which deletes the archive.
    ASSERT_TRUE(store::ListArchive(QDir(forms).filePath(u"ZLY.Q3P"_qs), listed));
    EXPECT_EQ(listed, QStringList{u"OK.Q3M"_qs});
    files.Update(forms, temp, QString(), false, true, nullptr);
    EXPECT_EQ(FormsFolder(), QStringList{u"OK.Q3M"_qs});
    // The forms and temporary folders both lie directly under root, so "../" followed from either
    // one would put the file here.
    EXPECT_FALSE(QFile::exists(root.filePath(u"UCIECZKA.Q3M"_qs)));
    EXPECT_EQ(Items(), QStringList{u"OK:1"_qs});
}

TEST_F(CatalogueArchives, ReplacesAModuleInAnyLetterCaseByRenameNeverInPlace)
{
    const QString old = WriteModule(u"a.q3m"_qs, QString::fromUtf8(Module("A", 1)));
    FullUpdate();
    QFile loaded(old); // a module the program has loaded keeps its open file
    ASSERT_TRUE(loaded.open(QIODevice::ReadOnly));
    // Read-only on purpose: a rename needs write permission on the folder, not on the file it
    // replaces.
    ASSERT_TRUE(QFile::setPermissions(old, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    Archive(u"NOWY.Q3P"_qs, {{u"A.Q3M"_qs, Module("A", 2)}});
    FullUpdate();
    // A.Q3M from the archive has to match a.q3m on disk; on a case-sensitive file system a plain
    // move would leave two files.
    EXPECT_EQ(FormsFolder(), QStringList{u"a.q3m"_qs}) << "the old name, one file";
    EXPECT_EQ(ReadAll(old), Module("A", 2));
    // The open handle still refers to the file that was replaced, so it reads version 1 while the
    // path already gives version 2.
    EXPECT_EQ(loaded.readAll(), Module("A", 1)) << "the loaded file was not written over";
    EXPECT_EQ(Items(), QStringList{u"A:2 last"_qs});
    EXPECT_EQ(files.ErrorCount(), 0);
}

TEST_F(CatalogueArchives, AMoveThatFailsKeepsTheOldFileAndRecordsItsText)
{
    ASSERT_TRUE(QDir(forms).mkdir(u"X.Q3M"_qs)); // nothing can be renamed over a folder
    Archive(u"X.Q3P"_qs, {{u"X.Q3M"_qs, Module("X", 1)}, {u"Y.Q3M"_qs, Module("Y", 1)}});
    files.Update(forms, temp, QString(), false, true, nullptr);
    ASSERT_EQ(files.ErrorCount(), 1);
    const QString text = files.GetErrorText(0);
    // The text is checked from both ends because the extraction folder between the temporary
    // folder and the file name is not known beforehand.
    EXPECT_TRUE(text.startsWith(u"Pobranie pliku "_qs + temp + u'/')) << text.toStdString();
    EXPECT_TRUE(text.endsWith(u"/X.Q3M nie powiodło się. Plik jest w użyciu i nie może być nadpisany."_qs))
        << text.toStdString();
    EXPECT_TRUE(QFileInfo(QDir(forms).filePath(u"X.Q3M"_qs)).isDir());
    EXPECT_EQ(Items(), QStringList{u"Y:1"_qs}) << "the other module went on";
    EXPECT_EQ(TempLeftovers(), QStringList());
}

TEST_F(CatalogueArchives, AStopWhileUnpackingFailsThisArchiveAndEveryLaterOne)
{
    Archive(u"1.Q3P"_qs, {{u"A.Q3M"_qs, Module("A", 1)}, {u"B.Q3M"_qs, Module("B", 1)}});
    Archive(u"2.Q3P"_qs, {{u"C.Q3M"_qs, Module("C", 1)}});
    RecordingUpdateProgress progress;
    // Work() compares the count after adding the call: the first call makes 1 > 1, which is false,
    // and the second makes 2 > 1 and sets BreakAll.
    progress.breakAfter = 1; // the first file asks to stop
    files.Update(forms, temp, QString(), false, true, &progress);
    // Both archives stay and no module arrives, not even one unpacked before the stop.
    EXPECT_EQ(FormsFolder(), (QStringList{u"1.Q3P"_qs, u"2.Q3P"_qs}));
    EXPECT_EQ(files.Count(), 0);
    EXPECT_EQ(TempLeftovers(), QStringList());
}

TEST_F(CatalogueArchives, ExtractsThroughAPrivateFolder)
{
    const QString archive = Archive(u"P.Q3P"_qs, {{u"A.Q3M"_qs, Module("A", 1)}});
    const QString dest = root.filePath(u"dest"_qs);
    ASSERT_TRUE(QDir().mkpath(dest));
    store::TArchiveHooks hooks;
    QStringList seen;
    // Runs while the extracted file is still in its private folder under temp, the only time that
    // folder can be examined.
    hooks.FileExtracted = [&](const QString& name) {
        const QStringList folders = QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_EQ(folders.size(), 1);
        // EXPECT_EQ does not leave the lambda, so the index below needs its own guard.
        if (!folders.isEmpty()) {
            const QString folder = QDir(temp).filePath(folders[0]);
            EXPECT_TRUE(platform::IsPrivateFolder(folder));
            seen << name + u' ' + QString::fromUtf8(ReadAll(QDir(folder).filePath(name)));
        }
        return true;
    };
    QStringList names;
    ASSERT_TRUE(store::ExtractArchive(archive, dest, temp, false, names, hooks));
    EXPECT_EQ(names, QStringList{u"A.Q3M"_qs});
    // The content recorded by the hook shows that the file was already complete when the hook ran.
    EXPECT_EQ(seen, QStringList{u"A.Q3M SY=A\nIV=1\n"_qs});
    EXPECT_EQ(ReadAll(QDir(dest).filePath(u"A.Q3M"_qs)), Module("A", 1));
    EXPECT_TRUE(QFile::exists(archive)) << "kept without the delete flag";
    EXPECT_FALSE(store::ExtractArchive(QDir(forms).filePath(u"BRAK.Q3P"_qs), dest, temp, true, names, hooks));
}

TEST(CatalogueMoveErrors, NameTheFileAndTheCause)
{
    EXPECT_EQ(store::MoveErrorText(u"/t/A.Q3M"_qs, platform::ERROR_FILE_NOT_FOUND),
              u"Plik /t/A.Q3M jest niedostępny. Prawdopodobnie jest to wynikiem działania używanego programu "
              u"antywirusowego."_qs);
    // The same wording that the failed move onto a folder records in the test above.
    EXPECT_EQ(store::MoveErrorText(u"/t/A.Q3M"_qs, platform::ERROR_ACCESS_DENIED),
              u"Pobranie pliku /t/A.Q3M nie powiodło się. Plik jest w użyciu i nie może być nadpisany."_qs);
    // A code without a sentence of its own, here 28, is reported by its number.
    EXPECT_EQ(store::MoveErrorText(u"/t/A.Q3M"_qs, 28),
              u"Wystąpił nieznany program z użyciem pliku /t/A.Q3M. Kod błędu 28."_qs);
}

} // namespace
