/*
 * Checks the copying of one document database into another: which records cross over, how damaged
 * ones are treated, what the progress receiver is told and what a break leaves behind. Each test
 * fills a source and a target manager through Store, runs the import either through the target's
 * ImportFrom or through ImportDataBase, and then looks at the result. Stored results are mostly
 * read through a further manager opened on the target's name, so they show what reached the disk
 * and not what the importing manager holds in memory. Tests with damaged records edit the data
 * files beneath the managers and then open new ones.
 */
#include "core/ini/inidatabase.h"
#include "core/text/packedstring.h"
#include "interfaces/userprofile.h"
#include "store/manager/dbimport.h"
#include "tests/store/manager/manager_fixture.h"

namespace {

using platform::IntfPtr;
using testsupport::ManagerTest;
using testsupport::RecordingDbProgress;

// Store uses one date for both creation and modification, so choosing between these two settles
// which side of a pair counts as newer.
const platform::TDateTime kOld = platform::EncodeDate(2024, 1, 10);
const platform::TDateTime kNew = platform::EncodeDate(2025, 1, 10);

class ImportTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        // The base goes first: it checks the temporary folder, redirects the registry and resets
        // the manager settings, all before a manager is created.
        ManagerTest::SetUp();
        source_ = Manager(QStringLiteral("Zrodlo"));
        target_ = Manager(QStringLiteral("Cel"));
    }
    QString TargetData(const QString& Symbol, const QString& ID, const QString& Area = QString())
    {
        const auto doc = target_->GetDataFile(Symbol, QString(), Area)->DataDocByID(ID);
        return doc ? doc->GetData() : QStringLiteral("<none>");
    }

    // Being members of the derived class, these are released before the base destroys the
    // temporary folder their databases are in.
    IntfPtr<store::TFormularzeZUV_DBManager> source_, target_;
};

TEST_F(ImportTest, ADocumentIsCopiedOnlyWhenTheSourceIsNewer)
{
    // Four cases: NEWER is 2025 against 2024 and is copied, OLDER is the reverse and stays, EQUAL
    // has 2024 on both sides and the tie keeps the target, and ABSENT has no counterpart in the
    // target, so even an old date is enough.
    Store(*source_, QStringLiteral("PIT11"), QStringLiteral("NEWER"), QStringLiteral("source"), kNew);
    Store(*source_, QStringLiteral("PIT11"), QStringLiteral("OLDER"), QStringLiteral("source"), kOld);
    Store(*source_, QStringLiteral("PIT11"), QStringLiteral("EQUAL"), QStringLiteral("source"), kOld);
    Store(*source_, QStringLiteral("VAT7"), QStringLiteral("ABSENT"), QStringLiteral("source"), kOld);
    Store(*target_, QStringLiteral("PIT11"), QStringLiteral("NEWER"), QStringLiteral("target"), kOld);
    Store(*target_, QStringLiteral("PIT11"), QStringLiteral("OLDER"), QStringLiteral("target"), kNew);
    Store(*target_, QStringLiteral("PIT11"), QStringLiteral("EQUAL"), QStringLiteral("target"), kOld);
    {
        const auto doc =
            source_->GetDataFile(QStringLiteral("PIT11"), QString(), QString())->DataDocByID(QStringLiteral("NEWER"));
        // Store has already posted this record, so the extras set here need the second Post below
        // to be saved.
        doc->SetDataEx(QStringLiteral("Zal"), QStringLiteral("extra"));
        doc->HiddenInfoIDs()->Add(QStringLiteral("H1"));
        doc->SetNotes(QStringLiteral("notatka"));
        ASSERT_TRUE(source_->GetDataFile(QStringLiteral("PIT11"), QString(), QString())->Post(true));
    }

    auto progress = IntfPtr<RecordingDbProgress>(core::New<RecordingDbProgress>());
    IntfPtr<interfaces::IFormularzeZUV_DBManager> source(source_.Get());
    EXPECT_TRUE(target_->ImportFrom(source, progress.Get()));
    // The import has to leave neither manager in import mode once it returns.
    EXPECT_FALSE(target_->GetImportMode());
    EXPECT_FALSE(source_->GetImportMode());

    EXPECT_EQ(TargetData(QStringLiteral("PIT11"), QStringLiteral("NEWER")), QStringLiteral("source"));
    EXPECT_EQ(TargetData(QStringLiteral("PIT11"), QStringLiteral("OLDER")), QStringLiteral("target"));
    EXPECT_EQ(TargetData(QStringLiteral("PIT11"), QStringLiteral("EQUAL")), QStringLiteral("target"));
    EXPECT_EQ(TargetData(QStringLiteral("VAT7"), QStringLiteral("ABSENT")), QStringLiteral("source"));

    // Read back from disk: the copied record keeps its dates and its extras.
    auto fresh = Manager(QStringLiteral("Cel"));
    const auto copied =
        fresh->GetDataFile(QStringLiteral("PIT11"), QString(), QString())->DataDocByID(QStringLiteral("NEWER"));
    ASSERT_TRUE(copied);
    // The date is the source's own, not the time of the import; otherwise a repeated import would
    // compare against the wrong date.
    EXPECT_EQ(copied->GetDateModify(), kNew);
    EXPECT_EQ(copied->GetDataEx(QStringLiteral("Zal")), QStringLiteral("extra"));
    EXPECT_TRUE(copied->HiddenInfoIDs()->IsID(QStringLiteral("H1")));
    EXPECT_EQ(copied->GetNotes(), QStringLiteral("notatka"));
    EXPECT_EQ(copied->LastError(), interfaces::dderr_none);

    // Every record counts, copied or not: done reaches the total of four.
    ASSERT_FALSE(progress->Reports.empty());
    EXPECT_EQ(progress->Reports.back().MaxA, 4);
    EXPECT_EQ(progress->Reports.back().ValueA, 4);
}

// Records whose stored data did not unpack: one in the target gets the source's newer
// data (written, not dropped by the save); one in the source never carries its empty
// data over the target's.
TEST_F(ImportTest, RecordsWhoseDataDidNotUnpackLoseNothingInACopy)
{
    Store(*source_, QStringLiteral("PIT11"), QStringLiteral("DAMAGED"), QStringLiteral("source"), kNew);
    Store(*target_, QStringLiteral("PIT11"), QStringLiteral("DAMAGED"), QStringLiteral("target"), kOld);
    Store(*source_, QStringLiteral("PIT11"), QStringLiteral("BROKEN"), QStringLiteral("source"), kNew);
    Store(*target_, QStringLiteral("PIT11"), QStringLiteral("BROKEN"), QStringLiteral("target"), kOld);
    source_->Flush();
    target_->Flush();
    // Overwrites just the Data value in the record's section, Doc_DAMAGED for the ID DAMAGED. The
    // dates stay as stored, so the comparison by date still finds the source newer.
    const auto damage = [](const QString& Folder, const QString& ID) {
        IntfPtr<core::TINIDataBase> db(core::New<core::TINIDataBase>());
        db->SetDir(Folder);
        db->WriteString(QStringLiteral("D_PIT11.dta"), QStringLiteral("Doc_") + ID, QStringLiteral("Data"),
                        QStringLiteral("AAAAnotzlib"));
        db->Flush();
    };
    // The damage is mirrored: DAMAGED is unreadable in the target, BROKEN in the source. By date
    // alone both would be copied.
    damage(target_->GetDataPath(), QStringLiteral("DAMAGED"));
    damage(source_->GetDataPath(), QStringLiteral("BROKEN"));

    // Opened after the damage, because source_ and target_ existed before the files were changed.
    auto source = Manager(QStringLiteral("Zrodlo"));
    auto target = Manager(QStringLiteral("Cel"));
    // Confirms that the damage took effect; without this the test could pass as an ordinary
    // overwrite of an older record.
    ASSERT_EQ(target->GetDataFile(QStringLiteral("PIT11"), QString(), QString())
                  ->DataDocByID(QStringLiteral("DAMAGED"))
                  ->LastError(),
              interfaces::dderr_DataError);
    IntfPtr<interfaces::IFormularzeZUV_DBManager> from(source.Get());
    // The import also runs without a progress receiver, and an unreadable source record does not
    // turn its result into false.
    EXPECT_TRUE(target->ImportFrom(from, nullptr));
    target->Flush();

    auto fresh = Manager(QStringLiteral("Cel"));
    const auto file = fresh->GetDataFile(QStringLiteral("PIT11"), QString(), QString());
    EXPECT_EQ(file->DataDocByID(QStringLiteral("DAMAGED"))->GetData(), QStringLiteral("source"));
    EXPECT_EQ(file->DataDocByID(QStringLiteral("DAMAGED"))->LastError(), interfaces::dderr_none);
    EXPECT_EQ(file->DataDocByID(QStringLiteral("BROKEN"))->GetData(), QStringLiteral("target"));
}

// A source record refused for what it unpacks to (a value packed a thousand times over)
// is left out and named to the progress receiver; the table's other records are copied.
TEST_F(ImportTest, ARefusedSourceRecordIsNamedAndTheOthersAreCopied)
{
    Store(*source_, QStringLiteral("PIT11"), QStringLiteral("BOMB"), QStringLiteral("source"), kNew);
    Store(*source_, QStringLiteral("PIT11"), QStringLiteral("SOUND"), QStringLiteral("source"), kNew);
    source_->Flush();
    {
        IntfPtr<core::TINIDataBase> db(core::New<core::TINIDataBase>());
        db->SetDir(source_->GetDataPath());
        // About a million equal letters pack into a tiny fraction of their size. Unlike the
        // damaged value in the previous test, this one is properly packed and is refused for its
        // ratio.
        db->WriteString(QStringLiteral("D_PIT11.dta"), QStringLiteral("Doc_BOMB"), QStringLiteral("Data"),
                        QString::fromLatin1(core::PackString(QString(1024 * 1024, u'a'), false)));
        db->Flush();
    }
    auto source = Manager(QStringLiteral("Zrodlo"));
    IntfPtr<interfaces::IFormularzeZUV_DBManager> from(source.Get());
    auto progress = IntfPtr<RecordingDbProgress>(core::New<RecordingDbProgress>());
    // A refused record is reported, yet the import as a whole still succeeds.
    EXPECT_TRUE(target_->ImportFrom(from, progress.Get()));
    target_->Flush();

    auto fresh = Manager(QStringLiteral("Cel"));
    const auto file = fresh->GetDataFile(QStringLiteral("PIT11"), QString(), QString());
    // A count of one shows that BOMB was not created in the target, not even as an empty record.
    EXPECT_EQ(file->DataDocCount(), 1);
    EXPECT_EQ(file->DataDocByID(QStringLiteral("SOUND"))->GetData(), QStringLiteral("source"));
    QStringList errors;
    for (const auto& report : progress->Reports)
        if (!report.Errors.isEmpty())
            errors << report.Errors;
    // Comparing the whole list demands exactly one error across all reports. The quoted name is
    // the caption set by Store, "Dokument " plus the ID, so the user sees the caption and the
    // file.
    EXPECT_EQ(errors, QStringList{QStringLiteral("Dokument \"Dokument BOMB\" z pliku D_PIT11.dta nie został wczytany. "
                                                 "Spakowana wartość rozpakowuje się do ponad 200-krotności swojego "
                                                 "rozmiaru. Plik może być uszkodzony.")});
}

TEST_F(ImportTest, OneDataAreaGivesNoAreaBar)
{
    Store(*source_, QStringLiteral("PIT11"), QStringLiteral("D1"), QStringLiteral("x"), kOld);
    auto progress = IntfPtr<RecordingDbProgress>(core::New<RecordingDbProgress>());
    // Called directly, the import takes the source first and the target second.
    ASSERT_TRUE(store::ImportDataBase(source_.Get(), target_.Get(), progress.Get()));
    for (const auto& r : progress->Reports) {
        EXPECT_EQ(r.MaxB, 0);
        EXPECT_EQ(r.ValueB, 0);
    }
}

TEST_F(ImportTest, ThreeDataAreasMoveTheAreaBarByTheirIndex)
{
    // The empty area and two named ones.
    Store(*source_, QStringLiteral("PIT11"), QStringLiteral("A0"), QStringLiteral("x"), kOld);
    // Store passes the area both to the data file lookup and to the document, so each named area
    // gets its own PIT11 record.
    Store(*source_, QStringLiteral("PIT11"), QStringLiteral("A1"), QStringLiteral("x"), kOld, QStringLiteral("2024"));
    Store(*source_, QStringLiteral("PIT11"), QStringLiteral("A2"), QStringLiteral("x"), kOld, QStringLiteral("2025"));
    auto progress = IntfPtr<RecordingDbProgress>(core::New<RecordingDbProgress>());
    ASSERT_TRUE(store::ImportDataBase(source_.Get(), target_.Get(), progress.Get()));
    ASSERT_FALSE(progress->Reports.empty());
    const auto& first = progress->Reports.front();
    EXPECT_EQ(first.MaxB, 3);
    EXPECT_EQ(first.ValueB, 0);
    // The first report arrives while the record total is still zero, though the number of areas is
    // already known.
    EXPECT_EQ(first.MaxA, 0);
    int previous = 0;
    for (const auto& r : progress->Reports) {
        EXPECT_EQ(r.MaxB, 3);
        EXPECT_GE(r.ValueB, previous) << "the area bar never goes back";
        previous = r.ValueB;
    }
    EXPECT_EQ(progress->Reports.back().ValueB, 2) << "the index of the last area, not the count";
}

TEST_F(ImportTest, ABreakStopsAfterTheCurrentDataFileIsSaved)
{
    for (int i = 0; i < 5; ++i)
        Store(*source_, QStringLiteral("PIT11"), QStringLiteral("D%1").arg(i), QStringLiteral("x"), kOld);
    Store(*source_, QStringLiteral("VAT7"), QStringLiteral("V1"), QStringLiteral("x"), kOld);
    // Break is set at report 3, counted from zero: 0 and 1 are the counting ones, 2 is the first
    // record and 3 the second. Two of the six records are therefore copied.
    auto progress = IntfPtr<RecordingDbProgress>(core::New<RecordingDbProgress>());
    // Reports: two counting ones (one per form), then one per record.
    progress->BreakAt = 3;
    EXPECT_FALSE(store::ImportDataBase(source_.Get(), target_.Get(), progress.Get()));
    // A break must clear import mode just as a completed import does.
    EXPECT_FALSE(target_->GetImportMode());
    auto fresh = Manager(QStringLiteral("Cel"));
    const auto symbols = {QStringLiteral("PIT11"), QStringLiteral("VAT7")};
    // Summing over both forms makes the check independent of which form is imported first.
    int stored = 0;
    for (const QString& s : symbols)
        stored += fresh->GetDataFile(s, QString(), QString())->DataDocCount();
    EXPECT_EQ(stored, 2) << "the records copied before the break were saved, nothing after";
}

TEST_F(ImportTest, ProfilesAndDictionariesAreCopied)
{
    auto from = source_->GetUserProfile(QString());
    from->SetFontName(QStringLiteral("Verdana"));
    from->SetZakKwotBezDec(true);
    from->HistoryOpenedData()->Add(QStringLiteral("D9"));
    // Set in the source so that its absence from the target below proves the print setup is left
    // out of the copy.
    from->SetFormulPrintSetup(QStringLiteral("S"), QStringLiteral("not copied"));
    source_->GetDictionaryFile(QString(), QString())->AddStrings(QStringLiteral("Miasta"), QStringLiteral("Kraków"));

    // The target is not flushed here, so what the new manager finds below was written by the
    // import itself.
    ASSERT_TRUE(store::ImportDataBase(source_.Get(), target_.Get(), nullptr));
    auto fresh = Manager(QStringLiteral("Cel"));
    auto to = fresh->GetUserProfile(QString());
    EXPECT_EQ(to->GetFontName(), QStringLiteral("Verdana"));
    EXPECT_TRUE(to->GetZakKwotBezDec());
    EXPECT_TRUE(to->HistoryOpenedData()->Exists(QStringLiteral("D9")));
    EXPECT_EQ(to->GetFormulPrintSetup(QStringLiteral("S")), QString());
    bool separate = false;
    EXPECT_TRUE(fresh->GetDictionaryFile(QString(), QString())
                    ->GetStrings(QStringLiteral("Miasta"), separate)
                    .contains(QStringLiteral("Kraków")));
}

} // namespace
