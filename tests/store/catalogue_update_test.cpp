/*
 * Runs the catalogue's Update over a temporary forms folder filled with small text files that play
 * the modules. Each test writes files, scans, changes something on the disk or in an item, and
 * scans again. The results are read from the items, from the short lines Items() gives (symbol,
 * version, then flags such as absent, nc and last), and from the loader, which counts loads and
 * records switches of temporary copies. Since the catalogue keeps its items between scans, the
 * order of the steps inside a test matters.
 */
#include "platform/runtime/datetime.h"
#include "platform/runtime/interface.h"
#include "store/catalogue/dosdatetime.h"
#include "store/sections/formsection.h"
#include "tests/store/catalogue_fixture.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

using store::TROffLineFile;
using testsupport::CatalogueFixture;
using testsupport::RecordingUpdateProgress;

namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class CatalogueUpdate : public CatalogueFixture
{ };

TEST_F(CatalogueUpdate, ReadsEveryAttributeOfANewModule)
{
    // The version -10005 carries two marks: the minus sign makes it a test version, and the 10000
    // on top makes it no longer current, leaving 5. Each group in GR is paired with the subgroup
    // in SG, giving two section paths, and the bars in DS become line ends.
    WriteModule(u"PIT11.Q3M"_qs,
                u"SY=PIT-11\nGS=P.I,T/1\\1\nGN=PIT roczne\nST=PIT-11 (29)\nTI=Informacja PIT-11\n"
                u"IV=-10005\nOD=2024-01-01\nDO=2024-12-31\nGR=Podatki,Kadry\nSG=Roczne\n"
                u"DS=SKALA=1|PROG=2\nMV=7\n"_qs,
                1714979289);
    FullUpdate();
    ASSERT_EQ(files.Count(), 1);
    const TROffLineFile* item = files.GetItems(0);
    EXPECT_EQ(item->FFileName, u"PIT11.Q3M"_qs);
    EXPECT_TRUE(item->FileExists());
    EXPECT_EQ(item->FSymbol, u"PIT-11"_qs);
    EXPECT_EQ(item->FGroupSymbol, u"PIT11"_qs) << "\",\", \".\", \"/\" and \"\\\" are removed";
    EXPECT_EQ(item->FGroupName, u"PIT roczne"_qs);
    EXPECT_EQ(item->FShortTitle, u"PIT-11 (29)"_qs);
    EXPECT_EQ(item->FTitle, u"Informacja PIT-11"_qs);
    EXPECT_TRUE(item->TestVersion()) << "a negative version is a test version";
    EXPECT_EQ(item->FIntVersion, 5);
    EXPECT_TRUE(item->FIsNotCurrent) << "versions above 10000 are no longer current";
    EXPECT_TRUE(item->FIsLastCurrent) << "the only one of its family";
    EXPECT_EQ(item->FDateStart, platform::EncodeDate(2024, 1, 1));
    EXPECT_EQ(item->FDateEnd, platform::EncodeDate(2024, 12, 31));
    EXPECT_EQ(item->FDataStreamDefault, u"SKALA=1\r\nPROG=2"_qs);
    EXPECT_EQ(item->FModuleVersion, 7);
    // The file's time ends in second 9, and the packed form holds only even seconds, so 8 is
    // expected.
    EXPECT_EQ(item->FFileTime, store::PackDosDateTime(2024, 5, 6, 7, 8, 8));
    // The size is taken from the file on the disk, so the module text above can be edited without
    // changing this check.
    EXPECT_EQ(item->FFileSize, int32_t(QFile(QDir(forms).filePath(u"PIT11.Q3M"_qs)).size()));
    EXPECT_EQ(item->FSections->AsString(), u"<SE>Podatki<SE>Roczne</SE></SE><SE>Kadry<SE>Roczne</SE></SE>"_qs);
    EXPECT_EQ(loader.copiesSeen, (QList<bool>{false, false})) << "copies off during the scan, then as they were";
}

TEST_F(CatalogueUpdate, SwitchesTemporaryCopiesOffOnlyWhileItScans)
{
    loader.copies = true;
    FullUpdate();
    // The second entry is true because copies were on before the scan; a scan that simply ended by
    // switching them off would fail here.
    EXPECT_EQ(loader.copiesSeen, (QList<bool>{false, true}));
    int freed = 0;
    // Set after the first scan, so only the second one can raise the count.
    files.SetFreeModuleBuffer([&freed] { ++freed; });
    FullUpdate();
    EXPECT_EQ(freed, 1) << "the manager's module buffer is freed first";
}

TEST_F(CatalogueUpdate, LoadsAgainOnlyWhatChangedInTimeOrSize)
{
    const QString path = WriteModule(u"A.Q3M"_qs, u"SY=A\nIV=1\n"_qs);
    FullUpdate();
    ASSERT_EQ(loader.loads, 1);

    FullUpdate();
    EXPECT_EQ(loader.loads, 1) << "same time, same size, known version";

    // The cast makes the multiplication 64 bits wide; the number of nanoseconds does not fit in
    // 32.
    ASSERT_TRUE(platform::SetFileModificationTime(path, int64_t(1700000010) * 1000000000));
    FullUpdate();
    EXPECT_EQ(loader.loads, 2) << "touched without change of size";

    // IV=12 makes the file one byte longer, and the time is set to the one it already had, so only
    // the size can give the change away.
    WriteModule(u"A.Q3M"_qs, u"SY=A\nIV=12\n"_qs, 1700000010);
    FullUpdate();
    EXPECT_EQ(loader.loads, 3) << "same time, other size";
    EXPECT_EQ(files.GetItems(0)->FIntVersion, 12);

    // Copied back with its time and size: the catalogue text carries what it needs.
    store::TOffLineFiles reread;
    reread.SetAsString(files.AsString());
    reread.Update(forms, temp, QString(), true, false, nullptr);
    EXPECT_EQ(loader.loads, 3);
    EXPECT_EQ(reread.AsString(), files.AsString());
}

TEST_F(CatalogueUpdate, AnItemOfAnUnreadModuleVersionIsLoaded)
{
    WriteModule(u"A.Q3M"_qs, u"SY=A\nIV=1\n"_qs);
    FullUpdate();
    // Time and size still match the file, so the zero module version alone has to cause the second
    // load.
    files.GetItems(0)->FModuleVersion = 0;
    FullUpdate();
    EXPECT_EQ(loader.loads, 2);
}

TEST_F(CatalogueUpdate, KeepsVanishedModulesAsServerOffersUnlessReplaced)
{
    WriteModule(u"A.Q3M"_qs, u"SY=A\nIV=1\n"_qs);
    WriteModule(u"B.Q3M"_qs, u"SY=B\nIV=1\n"_qs);
    FullUpdate();
    ASSERT_TRUE(QFile::remove(QDir(forms).filePath(u"A.Q3M"_qs)));
    ASSERT_TRUE(QFile::remove(QDir(forms).filePath(u"B.Q3M"_qs)));
    // B2.Q3M takes over the symbol of the vanished B.Q3M, so the old item goes. Nothing replaces
    // A, so its item stays, marked absent.
    WriteModule(u"B2.Q3M"_qs, u"SY=B\nIV=2\n"_qs);
    FullUpdate();
    // The newest-version flag of an absent item is what the last scan that saw it set.
    EXPECT_EQ(Items(), (QStringList{u"A:1 absent last"_qs, u"B:2 last"_qs}));
    EXPECT_EQ(files.DataOfFileName(u"B.Q3M"_qs), nullptr) << "another present module has its symbol";
    // The item of A still exists, but a lookup by symbol passes over absent items.
    EXPECT_EQ(files.DataOfSymbol(u"A"_qs), nullptr);
}

TEST_F(CatalogueUpdate, TheFirstItemInCatalogueOrderAnswersForItsSymbol)
{
    WriteModule(u"A.Q3M"_qs, u"SY=X\nIV=1\n"_qs);
    WriteModule(u"B.Q3M"_qs, u"SY=X\nIV=2\n"_qs);
    // Reading the text first fixes the order, B before A, whatever order the folder is listed in.
    files.SetAsString(u"B.Q3M=SY=X\r\nA.Q3M=SY=X\r\n"_qs); // known, never read: both load
    FullUpdate();
    ASSERT_EQ(files.Count(), 2);
    EXPECT_EQ(files.DataOfSymbol(u"x"_qs), files.DataOfFileName(u"B.Q3M"_qs)) << "whichever file the scan met first";

    ASSERT_TRUE(QFile::remove(QDir(forms).filePath(u"B.Q3M"_qs)));
    FullUpdate();
    EXPECT_EQ(Items(), QStringList{u"X:1 last"_qs}) << "the vanished file's item goes: A carries its symbol";
    EXPECT_EQ(files.DataOfSymbol(u"X"_qs), files.DataOfFileName(u"a.q3m"_qs));
}

TEST_F(CatalogueUpdate, AModuleThatDoesNotLoadLosesItsItem)
{
    WriteModule(u"A.Q3M"_qs, u"SY=A\nIV=1\n"_qs);
    // The content FAIL makes the loader refuse the file, and a file that was never in the
    // catalogue then gets no item.
    WriteModule(u"BAD.Q3M"_qs, u"FAIL"_qs);
    FullUpdate();
    EXPECT_EQ(Items(), QStringList{u"A:1 last"_qs});

    // The new time is what makes the scan load A.Q3M again; with unchanged time and size the old
    // item would have stayed.
    WriteModule(u"A.Q3M"_qs, u"FAIL"_qs, 1700000100);
    FullUpdate();
    EXPECT_EQ(files.Count(), 0) << "a changed file that no longer loads";
}

TEST_F(CatalogueUpdate, AnExistingItemKeepsItsSymbol)
{
    WriteModule(u"A.Q3M"_qs, u"SY=A\nIV=1\n"_qs);
    FullUpdate();
    // The version moves from 1 to 2, so the file was read again, yet the symbol from the first
    // reading stays.
    WriteModule(u"A.Q3M"_qs, u"SY=OTHER\nIV=2\n"_qs, 1700000100);
    FullUpdate();
    EXPECT_EQ(Items(), QStringList{u"A:2 last"_qs});
}

TEST_F(CatalogueUpdate, MarksTheNewestVersionOfEachFamily)
{
    // A file name and the module text written into it; the families are formed by GS.
    struct Row
    {
        const char16_t* file;
        const char16_t* content;
    };
    // A-3 has the smallest symbol of all: it still belongs to its family. A withdrawn
    // version (above 10000) counts with its number less 10000 and is never current.
    const Row modules[] = {
        {u"A3.Q3M", u"SY=A-3\nGS=A\nIV=3\n"},     {u"A5.Q3M", u"SY=A-5\nGS=A\nIV=5\n"},
        {u"B1.Q3M", u"SY=B-1\nGS=B\nIV=1\n"},     {u"B2.Q3M", u"SY=B-2\nGS=B\nIV=10002\n"},
        {u"C1.Q3M", u"SY=C-1\nGS=C\nIV=10001\n"}, {u"Z.Q3M", u"SY=Z\nGS=Z\nIV=4\n"},
    };
    for (const Row& m : modules)
        WriteModule(QString::fromUtf16(m.file), QString::fromUtf16(m.content));
    FullUpdate();
    QStringList items = Items();
    // Sorted because this test is not about the order in which the folder is scanned.
    items.sort();
    // In family B the withdrawn 10002 counts as 2 and beats 1, so B-2 is the last version and B-1
    // is not current either. C-1 is withdrawn but alone, hence both nc and last.
    EXPECT_EQ(items,
              (QStringList{u"A-3:3 nc"_qs, u"A-5:5 last"_qs, u"B-1:1 nc"_qs, u"B-2:2 nc last"_qs, u"C-1:1 nc last"_qs,
                           u"Z:4 last"_qs}));
}

TEST_F(CatalogueUpdate, ReportsProgressAndStopsWhenAsked)
{
    for (int i = 0; i < 4; ++i)
        WriteModule(QStringLiteral("M%1.Q3M").arg(i), QStringLiteral("SY=M%1\nIV=1\n").arg(i));
    RecordingUpdateProgress progress;
    FullUpdate(&progress);
    EXPECT_EQ(progress.calls, (QStringList{u"S- 1/4"_qs, u"S- 2/4"_qs, u"S- 3/4"_qs, u"S- 4/4"_qs, u"S- 4/4 break"_qs}))
        << "the last report carries the break";

    // A new catalogue, because files already knows all four modules and its count could not show
    // where the scan stopped.
    store::TOffLineFiles fresh;
    RecordingUpdateProgress stopping;
    stopping.breakAfter = 1;
    fresh.Update(forms, temp, QString(), true, false, &stopping);
    // The break is asked for at the second report. That file is still taken in, and the closing
    // report repeats its number.
    EXPECT_EQ(stopping.calls, (QStringList{u"S- 1/4"_qs, u"S- 2/4"_qs, u"S- 2/4 break"_qs}));
    EXPECT_EQ(fresh.Count(), 2) << "the scan stopped after the second file";
}

TEST_F(CatalogueUpdate, ScansOnlyFilesOfTheMask)
{
    WriteModule(u"a.q3m"_qs, u"SY=A\nIV=1\n"_qs);
    WriteModule(u"B.Q3X"_qs, u"SY=B\nIV=1\n"_qs);
    // A folder whose name fits the mask; it must not be taken for a module.
    ASSERT_TRUE(QDir(forms).mkdir(u"C.Q3M"_qs));
    FullUpdate();
    EXPECT_EQ(Items(), QStringList{u"A:1 last"_qs}) << "any letter case; folders are no modules";
    // a.q3m still lies in the folder, but a scan with this mask does not meet it, so its item
    // becomes absent. The empty mask used elsewhere stands for *.Q3M.
    files.Update(forms, temp, u"*.Q3X"_qs, true, false, nullptr);
    EXPECT_EQ(Items(), (QStringList{u"A:1 absent last"_qs, u"B:1 last"_qs}));
}

TEST_F(CatalogueUpdate, MakesAMissingFolderAndRefusesARelativeOne)
{
    const QString deeper = root.filePath(u"new/forms"_qs);
    files.Update(deeper, temp, QString(), true, false, nullptr);
    EXPECT_TRUE(QDir(deeper).exists());

    // The item is marked present without a file behind it. A scan would mark it absent, so the
    // unchanged text proves that the relative folder was refused before any item was touched.
    files.SetAsString(u"A.Q3M=SY=A,OL=1\r\n"_qs);
    const QString before = files.AsString();
    files.Update(u"relative/forms"_qs, temp, QString(), true, false, nullptr);
    EXPECT_FALSE(QDir(u"relative"_qs).exists()) << "nothing is made in the current folder";
    EXPECT_EQ(files.AsString(), before);
}

TEST_F(CatalogueUpdate, WithoutFullUpdateOrArchivesNothingIsScanned)
{
    WriteModule(u"A.Q3M"_qs, u"SY=A\nIV=1\n"_qs);
    // Only archives are asked for and there are none. The loose module is neither loaded nor
    // listed.
    files.Update(forms, temp, QString(), false, true, nullptr);
    EXPECT_EQ(files.Count(), 0);
    EXPECT_EQ(loader.loads, 0);
}

} // namespace
