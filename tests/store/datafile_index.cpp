/*
 * Checks the document index kept in DIndex.dta against the data files it describes, then a few
 * small classes stored beside it. The index tests put raw lines into the index or a data file,
 * create an index object, and compare its answers, or the stored sections, with expected values.
 * Creating the object does work of its own: it rebuilds an index of another version, catches up
 * with a newer data file, or moves an older section. Tests that check what reached the disk
 * therefore create the index first and call Reopen before reading. The last tests cover the
 * history list, the application profile, the parameter record and the progress shown during a
 * rebuild.
 */
#include "store/data/datafile.h"
#include "store/data/datafileindex.h"

#include "core/lists/stringlistintf.h"
#include "platform/os/fileio.h"
#include "platform/runtime/datetime.h"
#include "tests/store/datafile_fixture.h"
#include "tests/support/crashsafety.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <functional>
#include <unistd.h>

namespace {

using platform::IntfPtr;
using store::TFormularzeZUV_DataFileIndex;

const QString kIndex = QStringLiteral("DIndex.dta");

// Unwraps the list interface into plain strings for comparison. A null pointer or another
// implementation makes the cast give null, and the marker entry then shows up in the failed
// comparison instead of a crash.
QStringList Items(const IntfPtr<interfaces::IStringList>& List)
{
    auto* list = dynamic_cast<core::TStringList_*>(List.Get());
    return list ? list->StringList().ToStringArray() : QStringList{QStringLiteral("<no list>")};
}

class DataFileIndexTest : public testsupport::StoreDbTest
{
protected:
    // Gives a new index object over the current db_, so whatever opening does to the stored index
    // has happened by the time this returns. Some tests call it for that effect alone and drop the
    // result.
    IntfPtr<TFormularzeZUV_DataFileIndex> Index(const QString& DataArea = QStringLiteral("*"))
    {
        return IntfPtr<TFormularzeZUV_DataFileIndex>(
            core::New<TFormularzeZUV_DataFileIndex>(QStringLiteral("u"), db_.Get(), DataArea));
    }
    // Sections and keys are read as Latin-1 but values as UTF-8, so Polish letters may stand in a
    // value and not in a section or key.
    void WriteIndex(const char* Section, std::initializer_list<std::pair<const char*, const char*>> Lines)
    {
        for (const auto& [key, value] : Lines)
            db_->WriteString(kIndex, QString::fromLatin1(Section), QString::fromLatin1(key), QString::fromUtf8(value));
    }
    void FillIndex()
    {
        // Version 6 is the current one: with it the lines below stay as written. Another version,
        // or no [Params] at all, would make opening the index rebuild it from data files that
        // these tests do not have.
        WriteIndex("Params", {{"Version", "6"}});
        WriteIndex("Names", {{"D1", "Pierwszy"}, {"D2", "Drugi"}, {"D3", "Trzeci"}, {"D4", "Czwarty"}});
        WriteIndex("Symbols", {{"D1", "PIT11"}, {"D2", "VAT7"}, {"D3", "PIT11"}, {"D4", "PIT11"}});
        // D2 has the area AB to show that areas are compared as whole comma-separated parts: a
        // filter of A takes "A" and "A,B" but not "AB".
        WriteIndex("DataAreas", {{"D1", "A"}, {"D2", "AB"}, {"D3", "A,B"}, {"D4", "B"}});
        // D4 has no creation date and D3 has one with a time of day; both matter to the date
        // ranges in the tests.
        WriteIndex("CreationDates", {{"D1", "01-01-2025"}, {"D2", "01-02-2025"}, {"D3", "01-03-2025 12:00:00"}});
        WriteIndex("ModificationDates", {{"D1", "10-06-2025"}, {"D2", "zła data"}, {"D4", "01-01-2024"}});
        WriteIndex("Parents", {{"D3", "1"}});
    }
};

TEST_F(DataFileIndexTest, ListsDocumentsThroughEveryFilter)
{
    FillIndex();
    const platform::TDateTime feb = platform::EncodeDate(2025, 2, 1);
    const platform::TDateTime mar = platform::EncodeDate(2025, 3, 1);
    struct Case
    {
        const char* name;
        const char* area;
        QStringList symbols;
        platform::TDateTime from, to;
        // Selects the date that from and to apply to: 1 is the creation date, 2 the modification
        // date. A bound of 0 leaves that side open.
        uint8_t kind;
        bool skipChildren;
        QStringList ids;
    };
    const QStringList pit{QStringLiteral("PIT11")};
    // Both bounds are inclusive: "created up to February" still takes D2, dated exactly 1
    // February, but leaves out D4, which has no date. A TDateTime counts days, so mar + 1 is
    // midnight of 2 March; D3, created at noon on 1 March, would fall outside a range ending at
    // mar.
    const Case cases[] = {
        {"all", "*", {}, 0, 0, 0, false, {"D1", "D2", "D3", "D4"}},
        {"all without children", "*", {}, 0, 0, 0, true, {"D1", "D2", "D4"}},
        {"one symbol", "*", pit, 0, 0, 0, false, {"D1", "D3", "D4"}},
        {"comma parts are whole", "A", {}, 0, 0, 0, false, {"D1", "D3"}},
        {"area and symbol", "B", pit, 0, 0, 0, false, {"D3", "D4"}},
        {"created from February", "*", {}, feb, 0, 1, false, {"D2", "D3"}},
        {"created up to February", "*", {}, 0, feb, 1, false, {"D1", "D2"}},
        {"created in a range", "*", pit, feb, mar + 1, 1, false, {"D3"}},
        {"modified, a bad date reads as 0", "*", {}, platform::EncodeDate(2020, 1, 1), 0, 2, false, {"D1", "D4"}},
        {"a date filter of kind 0 keeps nothing", "*", {}, feb, 0, 0, false, {}},
        {"an area nobody has", "C", {}, 0, 0, 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto index = Index(QString::fromLatin1(c.area));
        // A last argument of -1 leaves out documents that have a line in [Parents], here D3; 0
        // keeps them.
        const QStringList lines = Items(index->GetDocsNames(c.symbols, c.from, c.to, c.kind, c.skipChildren ? -1 : 0));
        QStringList ids;
        // Keeps the ID in front of the first equals sign. A line without one stays whole, so the
        // marker from Items remains readable in a failure.
        for (const QString& line : lines)
            ids.append(line.left(line.indexOf(u'=')));
        EXPECT_EQ(ids, c.ids);
    }
    EXPECT_EQ(Items(Index()->GetDocsNames({}, 0, 0, 0, 0)).first(), QStringLiteral("D1=Pierwszy"));
    EXPECT_EQ(Items(Index()->GetDocsNames(pit, 0, 0, 0, 0)).last(), QStringLiteral("D4=Czwarty"));
}

// One index object answers again after each change of its sections exactly as a new
// one does: what it keeps between answers must follow the database.
TEST_F(DataFileIndexTest, AnIndexAnswersAgainAfterEveryChangeAsANewOneDoes)
{
    FillIndex();
    const platform::TDateTime feb = platform::EncodeDate(2025, 2, 1);
    struct Query
    {
        const char* name;
        QStringList symbols;
        platform::TDateTime from, to;
        uint8_t kind;
    };
    const QStringList pit{QStringLiteral("PIT11")};
    // The queries cover both date kinds, the symbol filter and no filter, so a change in any of
    // the four sections touched below can reach at least one answer.
    const Query queries[] = {
        {"all", {}, 0, 0, 0},
        {"created from February", {}, feb, 0, 1},
        {"modified up to February", {}, 0, feb, 2},
        {"one symbol created from February", pit, feb, 0, 1},
    };
    // Flattens the four answers into labelled lines, so two index objects can be compared at once
    // and a difference names the query it came from.
    const auto answers = [&](TFormularzeZUV_DataFileIndex& Index) {
        QStringList all;
        for (const Query& q : queries)
            all << QString::fromLatin1(q.name) + u':'
                    + Items(Index.GetDocsNames(q.symbols, q.from, q.to, q.kind, 0)).join(u'|');
        return all;
    };
    struct Step
    {
        const char* name;
        std::function<void()> change;
    };
    // The steps build on one another and their order matters. Under area A the index first lists
    // D1 and D3; D4 and then D2 are moved into that area. Only after that can the new modification
    // date of D2 show, replacing a text that is no date and had kept D2 out of "modified up to
    // February". The areas are erased last, because that leaves nothing to list.
    const Step steps[] = {
        {"a record renamed",
         [&] {
             WriteIndex("Names", {{"D1", "Pierwszy poprawiony"}});
         }},
        {"a record moved to another area",
         [&] {
             WriteIndex("DataAreas", {{"D4", "A"}});
         }},
        {"a record gets a second area",
         [&] {
             WriteIndex("DataAreas", {{"D2", "B,A"}});
         }},
        {"a creation date changed",
         [&] {
             WriteIndex("CreationDates", {{"D1", "01-04-2025"}});
         }},
        {"a modification date written",
         [&] {
             WriteIndex("ModificationDates", {{"D2", "01-01-2025"}});
         }},
        {"a record added",
         [&] {
             WriteIndex("Names", {{"D5", "Piąty"}});
             WriteIndex("Symbols", {{"D5", "PIT11"}});
             WriteIndex("DataAreas", {{"D5", "A"}});
             WriteIndex("CreationDates", {{"D5", "01-05-2025"}});
         }},
        {"a record's lines deleted",
         [&] {
             for (const char* section : {"Names", "Symbols", "DataAreas", "CreationDates"})
                 db_->DeleteKey(kIndex, QString::fromLatin1(section), QStringLiteral("D3"));
         }},
        {"the dates erased", [&] { db_->EraseSection(kIndex, QStringLiteral("CreationDates")); }},
        {"the areas erased", [&] { db_->EraseSection(kIndex, QStringLiteral("DataAreas")); }},
    };
    // This object lives through all the steps, while a new one is created after each step for
    // comparison. Creating it anew inside the loop would no longer test what it keeps between
    // answers.
    auto kept = Index(QStringLiteral("A"));
    QStringList before = answers(*kept);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const QStringList after = answers(*kept);
        EXPECT_EQ(after, answers(*Index(QStringLiteral("A"))));
        // Without this check a step that altered nothing visible would pass, since a stale answer
        // and a new one would be equal.
        EXPECT_NE(after, before) << "the change must show in one of the answers";
        before = after;
    }
}

// A record's lines written under another letter case of its ID are found as the
// database finds names; a record listed by its form but missing from the names is
// named as the database reads it.
TEST_F(DataFileIndexTest, ARecordWrittenUnderAnotherCaseOfItsIDIsStillDatedAndNamed)
{
    WriteIndex("Params", {{"Version", "6"}});
    WriteIndex("Names", {{"Doc1", "Pierwszy"}, {"Doc2", "Drugi"}});
    WriteIndex("Symbols", {{"Doc1", "PIT11"}, {"Doc2", "PIT11"}, {"Doc3", "PIT11"}});
    WriteIndex("DataAreas", {{"Doc1", ""}, {"Doc2", ""}, {"Doc3", ""}});
    // The date of Doc1 is stored under DOC1, so it is found only if letter case is ignored. Doc2
    // is dated before February 2025 and must drop out of both answers.
    WriteIndex("CreationDates", {{"DOC1", "01-03-2025"}, {"Doc2", "01-01-2020"}, {"Doc3", "01-03-2025"}});
    const platform::TDateTime feb = platform::EncodeDate(2025, 2, 1);
    auto index = Index(QString());
    EXPECT_EQ(Items(index->GetDocsNames({}, feb, 0, 1, 0)), QStringList{QStringLiteral("Doc1=Pierwszy")});
    // Doc3 has a fitting date but no line in [Names], so it is missing from the unfiltered answer
    // above. The symbol filter finds it through [Symbols] and lists it with an empty name. The
    // symbol is given in lower case and still matches PIT11.
    EXPECT_EQ(Items(index->GetDocsNames({QStringLiteral("pit11")}, feb, 0, 1, 0)),
              (QStringList{QStringLiteral("Doc1=Pierwszy"), QStringLiteral("Doc3=")}));
}

TEST_F(DataFileIndexTest, AnswersSymbolsTitlesAndSingleDocuments)
{
    FillIndex();
    WriteIndex("DocIndex", {{"D_PIT11.dta", "PIT11"}, {"D_VAT7.dta", "VAT7"}});
    WriteIndex("ShortNames", {{"PIT11", "PIT-11"}});
    auto index = Index();
    // Three of the four documents are PIT11, yet the symbol is listed once.
    EXPECT_EQ(Items(index->GetAllFormSymbols()), (QStringList{QStringLiteral("PIT11"), QStringLiteral("VAT7")}));
    EXPECT_EQ(Items(index->GetAllFormShortTitles()), QStringList{QStringLiteral("PIT11=PIT-11")});
    EXPECT_EQ(index->GetFormSymbol(QStringLiteral("D2")), QStringLiteral("VAT7"));
    EXPECT_EQ(index->GetFormDataArea(QStringLiteral("D3")), QStringLiteral("A,B"));
    // An ID the index does not know gives an empty string, which the later tests use to tell that
    // a document has no entry.
    EXPECT_EQ(index->GetFormSymbol(QStringLiteral("brak")), QString());
    EXPECT_TRUE(index->ParentsExists(QStringLiteral("D3")));
    EXPECT_FALSE(index->ParentsExists(QStringLiteral("D1")));
}

TEST_F(DataFileIndexTest, AnOldIndexIsRebuiltFromTheDataFiles)
{
    CopyFixture(QStringLiteral("D_PIT11.dta"));
    WriteIndex("Params", {{"Version", "5"}});
    // A leftover line for a document that no data file holds: the rebuild has to clear the old
    // sections, not merely add to them.
    WriteIndex("DataAreas", {{"STALE", "X"}});
    auto index = Index();
    // Flushes and reads through a new database object, so the checks below see what the rebuild
    // stored in the file and not what was held in memory.
    Reopen();
    EXPECT_EQ(Read(kIndex, QStringLiteral("Params"), QStringLiteral("Version")), QStringLiteral("6"));
    EXPECT_EQ(Read(kIndex, QStringLiteral("DocIndex"), QStringLiteral("D_PIT11.dta")), QStringLiteral("PIT11"));
    EXPECT_EQ(Read(kIndex, QStringLiteral("ShortNames"), QStringLiteral("PIT11")), QStringLiteral("PIT-11 informacja"));
    EXPECT_EQ(Read(kIndex, QStringLiteral("Names"), QStringLiteral("DOC1")), QStringLiteral("Zeznanie łódzkie"));
    EXPECT_EQ(Read(kIndex, QStringLiteral("Symbols"), QStringLiteral("DOC5")), QStringLiteral("PIT11"));
    EXPECT_EQ(Read(kIndex, QStringLiteral("DataAreas"), QStringLiteral("DOC1")), QStringLiteral("2025,FIRMA"));
    EXPECT_EQ(Read(kIndex, QStringLiteral("DataAreas"), QStringLiteral("STALE")), QStringLiteral("<missing>"));
    EXPECT_EQ(Read(kIndex, QStringLiteral("Parents"), QStringLiteral("DOC1")), QStringLiteral("1"));
    EXPECT_EQ(Read(kIndex, QStringLiteral("Parents"), QStringLiteral("DOC2")), QStringLiteral("<missing>"));
    EXPECT_EQ(db_->ReadDateTime(kIndex, QStringLiteral("CreationDates"), QStringLiteral("DOC1"), 0),
              platform::EncodeDateTime(2025, 2, 1, 10, 20, 30, 0));
    // The default of -1 tells the two cases apart: a result of 0 comes from what the index stores
    // for DOC5, while a missing line would give -1.
    EXPECT_EQ(db_->ReadDateTime(kIndex, QStringLiteral("CreationDates"), QStringLiteral("DOC5"), -1), 0)
        << "a record without dates";
}

// Adds a document to form KILL and posts it as the window does.
bool IndexTestAddDocument(interfaces::IIniDataBase* Db, const QString& ID, const QString& Caption)
{
    IntfPtr<store::TFormularzeZUV_DataFile> file(
        core::New<store::TFormularzeZUV_DataFile>(QStringLiteral("KILL"), QStringLiteral("u"), Db));
    // Looks the document up before adding it, so a second call with the same ID changes the data
    // and caption of the existing record instead of making a twin.
    auto doc = file->DataDocByID(ID);
    if (!doc)
        doc = file->NewDataDoc(ID, QStringLiteral("KILL"));
    doc->SetData(QStringLiteral("Pole=") + ID);
    doc->SetUserCaption(Caption);
    return file->Post(false);
}

// A save cut after the data file was replaced and before its index was: the index
// kept from before is older than the data file, and at its next opening it takes in
// the new document and the new caption, and drops a document the file no longer has.
TEST_F(DataFileIndexTest, AnIndexLeftBehindItsDataFileCatchesUpWhenItOpens)
{
    const QString table = QStringLiteral("D_KILL.dta");
    ASSERT_TRUE(IndexTestAddDocument(db_.Get(), QStringLiteral("A"), QStringLiteral("stary")));
    ASSERT_TRUE(IndexTestAddDocument(db_.Get(), QStringLiteral("GONE"), QStringLiteral("usunięty")));
    Reopen();
    {
        auto index = Index();
    } // a current index stays as it is
    Reopen();
    // The bytes are taken after Reopen has flushed, so they are the index as it stood with A under
    // its old caption, GONE present and B not yet added. A file that cannot be opened gives an
    // empty array, which the next check rejects.
    const QByteArray before = [&] {
        QFile f(DataDir() + kIndex);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(before.isEmpty());
    const int64_t indexTime = platform::FileStamp(DataDir() + kIndex).mtimeNs;
    ASSERT_TRUE(IndexTestAddDocument(db_.Get(), QStringLiteral("B"), QStringLiteral("nowy")));
    ASSERT_TRUE(IndexTestAddDocument(db_.Get(), QStringLiteral("A"), QStringLiteral("zmieniony")));
    {
        IntfPtr<store::TFormularzeZUV_DataFile> file(
            core::New<store::TFormularzeZUV_DataFile>(QStringLiteral("KILL"), QStringLiteral("u"), db_.Get()));
        file->RemoveDataDoc(file->DataDocByID(QStringLiteral("GONE")).Get());
    }
    // Everything must be written out and the database released before the old index is put back; a
    // later flush could otherwise overwrite the restored file.
    Close();
    // The index as the cut save left it: its text and time from before.
    {
        QFile f(DataDir() + kIndex);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(before), before.size());
    }
    // Writing the file gave it the current time, so the old one is set again. The data file is
    // then dated 1000000000 ns, one second, later, which makes the index the older of the two
    // whatever the resolution of the clock during the test.
    ASSERT_TRUE(platform::SetFileModificationTime(DataDir() + kIndex, indexTime));
    ASSERT_TRUE(platform::SetFileModificationTime(DataDir() + table, indexTime + 1000000000));
    Open();
    // Confirms the starting point: read straight from the database, with no index object created,
    // B is still unknown. The entries found below must therefore come from the opening of the
    // index.
    ASSERT_EQ(Read(kIndex, QStringLiteral("Symbols"), QStringLiteral("B")), QStringLiteral("<missing>"));
    Reopen();
    auto index = Index();
    EXPECT_EQ(index->GetFormSymbol(QStringLiteral("B")), QStringLiteral("KILL"));
    EXPECT_EQ(Read(kIndex, QStringLiteral("Names"), QStringLiteral("A")), QStringLiteral("zmieniony"));
    EXPECT_EQ(index->GetFormSymbol(QStringLiteral("GONE")), QString());
    EXPECT_EQ(Read(kIndex, QStringLiteral("Names"), QStringLiteral("GONE")), QStringLiteral("<missing>"));
}

// A writer killed at random moments while it adds documents: after every kill, the
// index as the next program opens it lists every document the data file holds.
TEST_F(DataFileIndexTest, NoDocumentIsLeftWithoutItsIndexEntryAfterAKill)
{
    const QString table = QStringLiteral("D_KILL.dta");
    testsupport::TKillLoopOptions options;
    options.kills = 30;
    options.budget = std::chrono::seconds(6);
    options.maxDelay = std::chrono::microseconds(60000);
    options.seed = 62;
    const auto problems = testsupport::KillWhileSaving(
        options,
        [&](int iteration) {
            auto db = NewDb();
            // The second document takes the first number of the same block of a million: iteration
            // 2000005 adds D2000005 and gives D2000001 a new caption. A kill can thus fall between
            // a changed caption and its index line as well as between a new record and its entry.
            const QString id = QStringLiteral("D%1").arg(iteration);
            IndexTestAddDocument(db.Get(), id, QStringLiteral("Dokument ") + id);
            // An earlier document gets a new caption too.
            IndexTestAddDocument(db.Get(), QStringLiteral("D%1").arg(iteration - iteration % 1000000 + 1),
                                 QStringLiteral("Poprawiony ") + id);
            db->Flush();
        },
        [&]() -> std::string {
            auto db = NewDb();
            std::string problem;
            {
                // Creating the index comes first, since that is when it catches up with the data
                // file; the sections are compared afterwards. The inner block releases it before
                // the database is flushed.
                IntfPtr<TFormularzeZUV_DataFileIndex> index(
                    core::New<TFormularzeZUV_DataFileIndex>(QStringLiteral("u"), db.Get(), QStringLiteral("*")));
                platform::TStringList listed;
                db->ReadSection(table, QStringLiteral("DocList"), listed);
                // The data file is the reference: its [DocList] gives the IDs and each [Doc_...]
                // section the caption. The loop ends at the first mismatch, so one message is
                // returned per check.
                for (int i = 0; i < listed.Count() && problem.empty(); ++i) {
                    const QString id = listed.Strings(i);
                    const QString caption =
                        db->ReadString(table, QStringLiteral("Doc_") + id, QStringLiteral("Name"), {});
                    if (index->GetFormSymbol(id) != QStringLiteral("KILL"))
                        problem = "no index entry for " + id.toStdString();
                    else if (db->ReadString(kIndex, QStringLiteral("Names"), id, {}) != caption)
                        problem = "an old caption for " + id.toStdString();
                }
            }
            db->Flush();
            return problem;
        });
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(DataFileIndexTest, ARecoveryCopyWithoutItsTableIsIndexedToo)
{
    const QString copy = db_->RecoveryCopyFileName(QStringLiteral("D_VAT7.dta"));
    const QString root = TempDir() + QStringLiteral("FendoZUV.TEMP");
    // The folders are made from the outermost inwards, ending with the one that holds the copy.
    ASSERT_TRUE(platform::MakePrivateFolder(TempDir()));
    ASSERT_TRUE(platform::MakePrivateFolder(root));
    ASSERT_TRUE(platform::MakePrivateFolder(QFileInfo(copy).path()));
    {
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xEF\xBB\xBF[DocList]\r\nV1=VAT7\r\n\r\n[Doc_V1]\r\nName=Niezapisany\r\n\r\n");
    }
    // With no table in the data folder, the name and form read below can come only from the
    // recovery copy.
    ASSERT_FALSE(QFileInfo::exists(DataDir() + QStringLiteral("D_VAT7.dta")));
    Index();
    EXPECT_EQ(Read(kIndex, QStringLiteral("Names"), QStringLiteral("V1")), QStringLiteral("Niezapisany"));
    EXPECT_EQ(Read(kIndex, QStringLiteral("DocIndex"), QStringLiteral("D_VAT7.dta")), QStringLiteral("VAT7"));
}

TEST_F(DataFileIndexTest, TheOlderDocsIndexMovesIntoDocIndex)
{
    // The current version keeps a rebuild out of this test, so the line has to arrive in
    // [DocIndex] by being moved.
    WriteIndex("Params", {{"Version", "6"}});
    WriteIndex("DocsIndex", {{"D_A.dta", "A"}});
    Index();
    EXPECT_EQ(Read(kIndex, QStringLiteral("DocIndex"), QStringLiteral("D_A.dta")), QStringLiteral("A"));
    EXPECT_TRUE(Lines(kIndex, QStringLiteral("DocsIndex")).isEmpty());
}

TEST(HistoryList, KeepsTheMostRecentEntriesUpToMaxCount)
{
    IntfPtr<store::TFormularzeZUV_HistoryList> list(core::New<store::TFormularzeZUV_HistoryList>());
    list->SetMaxCount(3);
    for (const char* s : {"A", "B", "C", "D"})
        list->Add(QString::fromLatin1(s));
    EXPECT_EQ(list->GetAsString(), QStringLiteral("B,C,D"));
    EXPECT_FALSE(list->Exists(QStringLiteral("A")));
    // Adding an entry that is already there moves it to the end, so B,C,D becomes C,D,B and
    // nothing is dropped.
    list->Add(QStringLiteral("B"));
    EXPECT_EQ(list->GetAsString(), QStringLiteral("C,D,B"));
    EXPECT_TRUE(list->Exists(QStringLiteral("B")));
    list->Remove(QStringLiteral("D"));
    EXPECT_EQ(list->GetAsString(), QStringLiteral("C,B"));
    EXPECT_FALSE(list->Exists(QStringLiteral("D")));

    // Four entries go in although the limit is 3. The next Add makes five and removes one from the
    // front, leaving four, so a list set too long stays over the limit. The quotes keep "z y"
    // together as one entry.
    list->SetAsString(QStringLiteral("\"z y\",x,w,v"));
    EXPECT_TRUE(list->Exists(QStringLiteral("z y")));
    EXPECT_EQ(list->GetAsString(), QStringLiteral("\"z y\",x,w,v")) << "not cut before the next Add";
    list->Add(QStringLiteral("u"));
    EXPECT_EQ(list->GetAsString(), QStringLiteral("x,w,v,u")) << "one entry dropped per Add";
    EXPECT_FALSE(list->Exists(QStringLiteral("z y")));
}

TEST_F(DataFileIndexTest, ApplicationProfilesOfOneDatabaseShareTheUniqueID)
{
    IntfPtr<store::TFormularzeZUV_AppProfile> first(
        core::New<store::TFormularzeZUV_AppProfile>(QStringLiteral("E"), db_.Get()));
    const QString id = first->UniqueID();
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(first->AppSymbol(), QStringLiteral("E"));
    // Writes the ID out and drops the database object, so the second profile, with another
    // application symbol, has to find it in the stored files.
    Reopen();
    IntfPtr<store::TFormularzeZUV_AppProfile> second(
        core::New<store::TFormularzeZUV_AppProfile>(QStringLiteral("K"), db_.Get()));
    EXPECT_EQ(second->UniqueID(), id);
}

// A parameter record of the tests: counts its loads and saves.
class CountingParams : public store::TFormularzeZUV_CustomParams
{
public:
    CountingParams(const QString& AID, interfaces::IIniDataBase* AIniDB, TOnDestroy AOnDestroy, int* Saves)
        : TFormularzeZUV_CustomParams(AID, AIniDB, std::move(AOnDestroy)), saves_(Saves)
    { }
    // Create has to call this after construction: a virtual call from the base constructor would
    // not reach this override, and loads would stay 0.
    void Load() override { ++loads; }
    void Save() override { ++*saves_; }
    int loads = 0;

private:
    // Not owned. The counter belongs to the test and must outlive the record, because a save may
    // come as late as the release.
    int* saves_;
};

TEST(CustomParams, LoadsOnCreationSavesOnFlushAndTellsItsRelease)
{
    int saves = 0;
    int released = 0;
    // The arguments after the callback are passed on to the constructor of the record. The
    // database may be null here because the overridden Load and Save do not use it.
    auto* params = store::TFormularzeZUV_CustomParams::Create<CountingParams>(
        QStringLiteral("okno"), nullptr, [&](store::TFormularzeZUV_CustomParams*) { ++released; }, &saves);
    IntfPtr<CountingParams> hold(params);
    EXPECT_EQ(params->loads, 1);
    params->flush();
    EXPECT_EQ(saves, 0) << "nothing modified";
    params->SetModified(true);
    params->flush();
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(params->Modified());
    // Gives up the last reference, which destroys the record and runs the callback once. Both
    // counters are declared before hold, so they are still alive if the test ends early.
    hold.Reset();
    EXPECT_EQ(released, 1);
}

} // namespace

namespace {

// A data file of Count records written as the program writes them, and no index.
void WriteRecords(const QString& DataDir, int Count)
{
    // The list lines and the record sections grow in one loop but are joined only at the end,
    // since [DocList] stands before all the records in the file.
    QByteArray list = "\xEF\xBB\xBF[DocList]\r\n", docs;
    for (int i = 0; i < Count; ++i) {
        const QByteArray id = "{C0A80000-1111-2222-3333-444455556666}." + QByteArray::number(i);
        list += id + "=PIT11\r\n";
        docs += "[Doc_" + id + "]\r\nSymbol=PIT11\r\nID=" + id + "\r\nName=Zeznanie " + QByteArray::number(i)
            + "\r\nDataArea=A\r\nDateCreate=01-02-2024 10:00:00\r\nDateModify=02-02-2024\r\n\r\n";
    }
    QFile file(DataDir + QStringLiteral("D_PIT11.dta"));
    // A failed assertion leaves only this helper, not the test that called it; the caller then
    // fails on its own checks of the records.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(list + "\r\n" + docs + "[Params]\r\nID=PIT11\r\nTitle=PIT-11\r\n\r\n");
}

} // namespace

// An index without [Params] is rebuilt from the data files when it is opened; a table
// of many records shows how far the rebuild is through the progress window, which the
// last report closes (its outer bar at the end).
TEST_F(DataFileIndexTest, ARebuildOfManyRecordsShowsItsProgressAndListsThemAll)
{
    WriteRecords(DataDir(), 2500);
    auto index = Index();
    QStringList reports;
    for (const testsupport::UICall& call : ui_.CallsNamed(QStringLiteral("Progress")))
        reports << call.Args.mid(0, 6).join(u' ');
    // The sixth number is the position, reported at every thousandth record: 2500 records give 0,
    // 1000 and 2000. The closing report differs in its third number, which has reached the 1 of
    // the second.
    EXPECT_EQ(reports, QStringList({"0 1 0 0 2500 0", "0 1 0 0 2500 1000", "0 1 0 0 2500 2000", "0 1 1 0 1 1"}));
    const QStringList names = Items(index->GetDocsNames({}, 0, 0, 0, 0));
    EXPECT_EQ(names.size(), 2500);
    // Record 2499 lies after the last position reported, so finding it shows that the rebuild went
    // on to the end of the table.
    const QString last = QStringLiteral("{C0A80000-1111-2222-3333-444455556666}.2499");
    EXPECT_EQ(Read(kIndex, QStringLiteral("Names"), last), QStringLiteral("Zeznanie 2499"));
    EXPECT_EQ(Read(kIndex, QStringLiteral("Symbols"), last), QStringLiteral("PIT11"));
    EXPECT_EQ(Read(kIndex, QStringLiteral("CreationDates"), last), QStringLiteral("01-02-2024 10:00:00"));
    EXPECT_EQ(Read(kIndex, QStringLiteral("ModificationDates"), last), QStringLiteral("02-02-2024"));
    EXPECT_EQ(Read(kIndex, QStringLiteral("Params"), QStringLiteral("Version")), QStringLiteral("6"));
}

TEST_F(DataFileIndexTest, ARebuildOfAFewRecordsShowsNoProgress)
{
    WriteRecords(DataDir(), 3);
    auto index = Index();
    // Three records still cause a rebuild, as the list of three below shows, but not even the
    // opening report at position 0 is made.
    EXPECT_TRUE(ui_.CallsNamed(QStringLiteral("Progress")).isEmpty());
    EXPECT_EQ(Items(index->GetDocsNames({}, 0, 0, 0, 0)).size(), 3);
}
