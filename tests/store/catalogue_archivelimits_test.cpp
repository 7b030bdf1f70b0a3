// Module archives within bounds: a file or an archive that unpacks beyond the store's
// limits fails with a message and leaves nothing; the folders of extractions killed on
// their way are removed by the next update, those of running ones are not.

#include "platform/os/fileio.h"
#include "store/catalogue/archive.h"
#include "store/storelimits.h"
#include "tests/store/catalogue_archives.h"
#include "tests/store/catalogue_fixture.h"
#include "tests/support/testkit.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using testsupport::WriteArchive;

class CatalogueArchiveLimits : public testsupport::CatalogueFixture
{
protected:
    QStringList Names(const QString& Folder) const
    {
        return QDir(Folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    QStringList Errors() const
    {
        QStringList out;
        for (int32_t i = 0; i < files.ErrorCount(); ++i)
            out << files.GetErrorText(i);
        return out;
    }
};

TEST_F(CatalogueArchiveLimits, ArchiveUnpackingBeyondItsBoundsIsRefused)
{
    struct Case
    {
        const char* name;
        std::vector<testsupport::ArchiveEntry> entries;
        qint64 archiveLimit;
        const char* refusal;
    };
    // 2 MiB that pack into a few kilobytes, and two files of 600 KiB.
    const Case cases[] = {
        {"one file",
         {{u"A.Q3M"_qs, "SY=A\n"}, {u"BIG.Q3M"_qs, QByteArray(2 * 1024 * 1024, 'm')}},
         4 * 1024 * 1024,
         "plik BIG.Q3M po rozpakowaniu przekracza 1 MB"},
        {"the archive",
         {{u"B.Q3M"_qs, QByteArray(600 * 1024, 'b')}, {u"C.Q3M"_qs, QByteArray(600 * 1024, 'c')}},
         1024 * 1024,
         "jego pliki po rozpakowaniu przekraczają 1 MB"},
    };
    store::StoreLimits().ArchiveEntryBytes = 1024 * 1024;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store::StoreLimits().ArchiveBytes = c.archiveLimit;
        files.ClearErrors();
        const QString archive = QDir(forms).filePath(u"PAKIET.Q3P"_qs);
        ASSERT_TRUE(WriteArchive(archive, c.entries, true));
        files.Update(forms, temp, QString(), false, true, nullptr);
        EXPECT_EQ(
            Errors(),
            QStringList{
                QStringLiteral("Archiwum %1 nie zostało rozpakowane: %2.").arg(archive, QString::fromUtf8(c.refusal))});
        EXPECT_EQ(Names(forms), QStringList{u"PAKIET.Q3P"_qs}) << "nothing of it reached the folder";
        EXPECT_EQ(Names(temp), QStringList());
        ASSERT_TRUE(QFile::remove(archive));
    }
}

TEST_F(CatalogueArchiveLimits, TheNextUpdateRemovesTheFoldersOfKilledExtractions)
{
    ASSERT_TRUE(QDir().mkpath(temp));
    // Left by a killed extraction: its lock file, held by nobody, and a part of a module.
    const QString killed = platform::MakeUniquePrivateFolder(QDir(temp).filePath(u"q3p-XXXXXX"_qs));
    ASSERT_FALSE(killed.isEmpty());
    for (const QString& name : {u".q3p-lock"_qs, u"A.Q3M"_qs}) {
        QFile f(QDir(killed).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // One that another program is running now: its lock is held.
    const QString running = platform::MakeUniquePrivateFolder(QDir(temp).filePath(u"q3p-XXXXXX"_qs));
    const int lock = platform::OpenFile(QDir(running).filePath(u".q3p-lock"_qs), platform::TOpenMode::ReadWriteCreate);
    ASSERT_GE(lock, 0);
    ASSERT_TRUE(platform::TryLockFile(lock, platform::TLockKind::Exclusive));
    // A folder without a lock file, made just now: perhaps an extraction starting.
    ASSERT_TRUE(QDir(temp).mkdir(u"q3p-innego"_qs));

    files.Update(forms, temp, QString(), false, true, nullptr);
    QStringList kept{QDir(running).dirName(), u"q3p-innego"_qs};
    QStringList left = Names(temp);
    kept.sort();
    left.sort();
    EXPECT_EQ(left, kept);
    platform::CloseFile(lock);
}

} // namespace
