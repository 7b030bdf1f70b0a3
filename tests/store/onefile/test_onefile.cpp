/*
 * Checks the store that keeps documents of several forms in one file, together with the reader of
 * several such files and the store that can switch between them. Tests save through a store opened
 * for writing or plant raw bytes, then judge the outcome from the file's sections, its bytes or a
 * store opened for reading. A main manager stands behind every store and supplies what is not a
 * document. Writers are released before a reader opens the same file, so what the reader finds was
 * really stored.
 */
#include "core/files/fileutils.h"
#include "core/ini/inidatabase.h"
#include "core/lists/stringlistintf.h"
#include "interfaces/userprofile.h"
#include "platform/runtime/stringlist.h"
#include "store/data/datadoc.h"
#include "store/onefile/onefile.h"
#include "store/onefile/readonlydb.h"
#include "tests/store/manager/manager_fixture.h"

#include <QFile>
#include <csignal>
#include <sys/resource.h>

namespace {

using platform::IntfPtr;
using store::TFormularzeZUVOneFile_DBManager;

// Two different days, so the date found after a second save tells which save it came from.
const platform::TDateTime kDay1 = platform::EncodeDate(2025, 2, 1);
const platform::TDateTime kDay2 = platform::EncodeDate(2025, 2, 2);

// Names given to the helpers are relative to the test folder. Lines and Bytes look at the file
// without the store's own classes, so a mistake shared by its reading and writing cannot hide
// itself.
class OneFileTest : public testsupport::ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        // Comes after the base SetUp, as Manager() belongs to that fixture.
        main_ = Manager();
    }
    // ToSave decides whether the store may change its file; with false, posting and flushing leave
    // it untouched.
    IntfPtr<TFormularzeZUVOneFile_DBManager> Open(const QString& Name, bool ToSave)
    {
        IntfPtr<TFormularzeZUVOneFile_DBManager> m(
            core::New<TFormularzeZUVOneFile_DBManager>(Path(Name), ToSave, main_.Get()));
        // Set before the store is used, so that temporary files stay inside the test folder too.
        m->Database()->SetDirTemp(Path(QStringLiteral("tmp/")));
        return m;
    }
    // Saves documents (symbol, ID, data) into a store as the window does.
    void Save(const QString& Name, std::initializer_list<std::array<const char*, 3>> Docs,
              platform::TDateTime When = kDay1, bool Replace = false)
    {
        // Without Replace the documents join those already in the file. Clearing has to come
        // before the first Store call, or it would concern the new documents as well.
        auto store = Open(Name, true);
        if (Replace)
            store->ClearForReplace();
        // The texts pass through Latin-1, so the literals in the tests must keep to it. Each
        // document's short name is built from its form symbol, which lets a test tell the forms'
        // names apart.
        for (const auto& d : Docs)
            Store(*store, QString::fromLatin1(d[0]), QString::fromLatin1(d[1]), QString::fromLatin1(d[2]), When,
                  QString(), QStringLiteral("Skrót ") + QString::fromLatin1(d[0]));
        store->Flush();
    }
    QStringList Lines(const QString& Name, const QString& Section)
    {
        // A plain INI database reads the section, giving its lines as name=value in the order of
        // the file.
        IntfPtr<core::TINIDataBase> db(core::New<core::TINIDataBase>(QString()));
        platform::TStringList lines;
        db->ReadSectionValues(Path(Name), Section, lines);
        return lines.ToStringArray();
    }
    QByteArray Bytes(const QString& Name)
    {
        QFile file(Path(Name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Keeps the order of the file and repeated IDs, which the tests on appending and on several
    // files rely on.
    static QStringList DocIDs(interfaces::IFormularzeZUV_DataFile& File)
    {
        QStringList ids;
        for (int i = 0; i < File.DataDocCount(); ++i)
            ids.append(File.GetDataDocs(i)->GetID());
        return ids;
    }

    // Passed to every store a test opens and held until its end, so a file can be closed and
    // reopened over the same manager.
    IntfPtr<store::TFormularzeZUV_DBManager> main_;
};

TEST_F(OneFileTest, DocumentsOfThreeFormsShareOneTable)
{
    Save(QStringLiteral("a.FENDZUV"), {{{"PIT11", "D1", "a=1"}}, {{"VAT7", "D2", "b=2"}}, {{"PIT37", "D3", "c=3"}}});
    // The list maps each ID to its form, in the order of saving.
    EXPECT_EQ(Lines(QStringLiteral("a.FENDZUV"), QStringLiteral("DocList")),
              (QStringList{QStringLiteral("D1=PIT11"), QStringLiteral("D2=VAT7"), QStringLiteral("D3=PIT37")}));
    // Each form under its own short name, never the store's title.
    EXPECT_EQ(Lines(QStringLiteral("a.FENDZUV"), QStringLiteral("ShortNames")),
              (QStringList{QStringLiteral("PIT11=Skrót PIT11"), QStringLiteral("VAT7=Skrót VAT7"),
                           QStringLiteral("PIT37=Skrót PIT37")}));
    // The title belongs to the store as a whole, and no line of the section may mention a version.
    const QStringList params = Lines(QStringLiteral("a.FENDZUV"), QStringLiteral("Params"));
    EXPECT_TRUE(params.contains(QStringLiteral("Title=One file")));
    EXPECT_FALSE(params.filter(QStringLiteral("Version=")).size());
    // One line for the whole file, under the file's own name, holding PIT37, the form saved last.
    EXPECT_EQ(Lines(QStringLiteral("a.FENDZUV"), QStringLiteral("DocIndex")),
              QStringList{QStringLiteral("a.FENDZUV=PIT37")});
    // One entry for each of the three forms.
    EXPECT_EQ(Lines(QStringLiteral("a.FENDZUV"), QStringLiteral("Symbols")).size(), 3);
    // Nothing reached the main database.
    EXPECT_FALSE(QFile::exists(core::AddPathDelimiter(main_->GetDataPath()) + QStringLiteral("DIndex.dta")));

    auto read = Open(QStringLiteral("a.FENDZUV"), false);
    EXPECT_TRUE(read->IsDataFileValid());
    // The symbol passed here matches none of the forms, yet all three documents are listed: the
    // symbol does not filter.
    auto file = read->GetDataFile(QStringLiteral("anything"), QString(), QString());
    EXPECT_EQ(DocIDs(*file), (QStringList{QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3")}));
    EXPECT_EQ(file->DataDocByID(QStringLiteral("D2"))->GetData(), QStringLiteral("b=2"));
    EXPECT_EQ(read->GetDataFileIndex(QString(), QStringLiteral("*"))->GetFormSymbol(QStringLiteral("D3")),
              QStringLiteral("PIT37"));
}

TEST_F(OneFileTest, OnlyAFileWithADocListIsAStore)
{
    // No content, content without a document list, and a bare list. The last one is valid although
    // no section exists for the document it names.
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty.FENDZUV", QByteArray()},
        {"other.FENDZUV", "[Params]\r\nTitle=x\r\n"},
        {"store.FENDZUV", "[DocList]\r\nD1=PIT11\r\n"},
    };
    for (const auto& [name, bytes] : cases) {
        QFile file(Path(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    EXPECT_FALSE(Open(QStringLiteral("empty.FENDZUV"), false)->IsDataFileValid());
    EXPECT_FALSE(Open(QStringLiteral("other.FENDZUV"), false)->IsDataFileValid());
    EXPECT_TRUE(Open(QStringLiteral("store.FENDZUV"), false)->IsDataFileValid());
    // An invalid store still hands out a data file, only with no documents, so callers get an
    // empty list instead of null.
    EXPECT_EQ(
        Open(QStringLiteral("other.FENDZUV"), false)->GetDataFile(QString(), QString(), QString())->DataDocCount(), 0);
}

TEST_F(OneFileTest, SavingADocumentTwiceKeepsOneSectionWithTheLastDate)
{
    Save(QStringLiteral("a.FENDZUV"), {{{"PIT11", "D1", "first"}}}, kDay1);
    // The second save opens the existing file and changes D1 while adding D2, so replacing and
    // appending happen in one go.
    Save(QStringLiteral("a.FENDZUV"), {{{"PIT11", "D1", "second"}}, {{"VAT7", "D2", "x"}}}, kDay2);
    const QByteArray bytes = Bytes(QStringLiteral("a.FENDZUV"));
    // Counted in the raw bytes, because a second section of the same name could go unnoticed when
    // reading by name.
    EXPECT_EQ(bytes.count("[Doc_D1]"), 1);
    auto read = Open(QStringLiteral("a.FENDZUV"), false);
    auto file = read->GetDataFile(QString(), QString(), QString());
    EXPECT_EQ(DocIDs(*file), (QStringList{QStringLiteral("D1"), QStringLiteral("D2")})) << "appending keeps D1";
    EXPECT_EQ(file->DataDocByID(QStringLiteral("D1"))->GetData(), QStringLiteral("second"));
    EXPECT_EQ(file->DataDocByID(QStringLiteral("D1"))->GetDateModify(), kDay2);
}

TEST_F(OneFileTest, AReadOnlyStoreNeverWrites)
{
    Save(QStringLiteral("a.FENDZUV"), {{{"PIT11", "D1", "a=1"}}});
    const QByteArray before = Bytes(QStringLiteral("a.FENDZUV"));
    {
        auto read = Open(QStringLiteral("a.FENDZUV"), false);
        auto file = read->GetDataFile(QString(), QString(), QString());
        file->DataDocByID(QStringLiteral("D1"))->SetData(QStringLiteral("changed"));
        // Posting reports success although the file stays as it was, so callers cannot use the
        // result to tell that a store is read-only.
        EXPECT_TRUE(file->Post(false));
        read->Flush();
        // Goes past the manager straight to its database with a forced update; the refusal to
        // write has to hold there too.
        read->Database()->UpdateFiles(true);
    }
    EXPECT_EQ(Bytes(QStringLiteral("a.FENDZUV")), before);
}

TEST_F(OneFileTest, ReplacingAStoreKeepsTheOldFileUntilTheNewOneIsWhole)
{
    // The old record has an ID of its own, so the final list shows whether it was replaced or
    // merely joined.
    Save(QStringLiteral("a.FENDZUV"), {{{"PIT11", "OLD", "old"}}});
    const QByteArray before = Bytes(QStringLiteral("a.FENDZUV"));
    {
        auto store = Open(QStringLiteral("a.FENDZUV"), true);
        ASSERT_TRUE(store->IsDataFileValid());
        store->ClearForReplace();
        // The 4000 numbers all differ, since 10007 is prime and does not divide 7919:
        // 0;7919;5831;3743; and so on. That makes over 18000 characters, far more than the 64
        // bytes of room allowed below.
        QString big;
        for (int i = 0; i < 4000; ++i)
            big += QString::number(i * 7919 % 10007) + u';';
        // The disk is full: the new store cannot be written whole, neither by the
        // record's post nor by the flush.
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        // Writing beyond the size limit raises SIGXFSZ, which by default ends the process.
        // Ignored, it lets the write fail with an error that the store can handle, so this must
        // precede lowering the limit.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Only the soft limit is lowered, as a lowered hard limit could not be raised again by an
        // ordinary process. It applies to each file: one of the old size still fits, the new one
        // does not.
        small.rlim_cur = rlim_t(before.size() + 64);
        ::setrlimit(RLIMIT_FSIZE, &small);
        for (int i = 0; i < 4; ++i)
            ui_.BoxAnswers.append(platform::IDCANCEL); // no retry on the full disk
        const auto file = store->GetDataFile(QStringLiteral("PIT11"), QString(), QString());
        file->NewDataDoc(QStringLiteral("NEW"), QStringLiteral("PIT11"))->SetData(big);
        // The result is kept and checked only after the limit is lifted, because the limit applies
        // to every file this process writes, including a log of failed checks.
        const bool posted = file->Post(false);
        store->Flush();
        ::setrlimit(RLIMIT_FSIZE, &old);
        // Restored after the limit, so there is no moment when the low limit meets the default
        // handler.
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(posted);
        EXPECT_EQ(Bytes(QStringLiteral("a.FENDZUV")), before) << "the old store is whole";
        EXPECT_TRUE(file->Post(false)) << "room again: the kept changes are written";
    }
    auto read = Open(QStringLiteral("a.FENDZUV"), false);
    // OLD is gone and NEW is there: clearing took effect, but only with the write that succeeded.
    EXPECT_EQ(DocIDs(*read->GetDataFile(QString(), QString(), QString())), QStringList{QStringLiteral("NEW")});
}

TEST_F(OneFileTest, EverythingButDocumentsIsTheMainManagers)
{
    auto store = Open(QStringLiteral("a.FENDZUV"), true);
    // Compared by pointer: the store passes on the main manager's own object, not a copy with
    // equal content.
    EXPECT_EQ(store->GetUserProfile(QStringLiteral("u")).Get(), main_->GetUserProfile(QStringLiteral("u")).Get());
    EXPECT_EQ(store->GetDataPath(), main_->GetDataPath());
    EXPECT_EQ(store->GetFormsParams().Get(), main_->GetFormsParams().Get());
    // Users and data areas are not passed on; the store reports none of its own.
    EXPECT_EQ(store->UserIDCount(), 0);
    EXPECT_EQ(store->DataAreaIDCount(QString()), 0);
    std::vector<IntfPtr<interfaces::IFormularzeZUV_DataDoc>> docs;
    EXPECT_FALSE(store->GetDataDocs({QStringLiteral("D1")}, docs, QString(), QString()));
    QString params;
    EXPECT_FALSE(store->OpenParamsWindow(0, params, false));
    // Two form symbols lead to the same object, since one data file serves the whole store.
    EXPECT_EQ(store->GetDataFile(QStringLiteral("PIT11"), QString(), QString()).Get(),
              store->GetDataFile(QStringLiteral("VAT7"), QString(), QString()).Get());
}

TEST_F(OneFileTest, AStoreImportsTheMainDatabase)
{
    // Saved into the main manager under two forms, so the import has to gather documents from more
    // than one form.
    Store(*main_, QStringLiteral("PIT11"), QStringLiteral("M1"), QStringLiteral("m"), kDay1);
    Store(*main_, QStringLiteral("VAT7"), QStringLiteral("M2"), QStringLiteral("n"), kDay1);
    {
        auto store = Open(QStringLiteral("all.FENDZUV"), true);
        // Takes a reference of its own under the interface type that ImportFrom expects; main_
        // keeps its hold.
        IntfPtr<interfaces::IFormularzeZUV_DBManager> source(main_.Get());
        store->ImportFrom(source, nullptr);
        store->Flush();
    }
    EXPECT_EQ(Lines(QStringLiteral("all.FENDZUV"), QStringLiteral("DocList")),
              (QStringList{QStringLiteral("M1=PIT11"), QStringLiteral("M2=VAT7")}));
}

// A damaged store with a record whose ID starts with "[" and whose caption ends in "]"
// (the index line "[a=c]" would read back as a section header) and a hidden-info
// line with a control character: saving refuses that record with a message naming it
// and saves the other, which loses only the line it could not write back.
TEST_F(OneFileTest, ARecordOfADamagedStoreWithAnUnwritableNameIsRefusedOnSave)
{
    {
        QFile file(Path(QStringLiteral("bad.FENDZUV")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // For the ID "[a" the section is named Doc_[a, hence the header with two opening brackets,
        // and "Name=c]" supplies the caption. Under R2's hidden info, "ok" is a good line and the
        // one starting with a tab is not.
        file.write("[DocList]\r\n[a=PIT11\r\nR2=PIT11\r\n[Doc_[a]\r\nSymbol=PIT11\r\nID=[a\r\nName=c]\r\n"
                   "[Doc_R2]\r\nSymbol=PIT11\r\nID=R2\r\n[HiddenInfo_R2]\r\nok\r\n\tx\r\n");
    }
    {
        auto store = Open(QStringLiteral("bad.FENDZUV"), true);
        auto file = store->GetDataFile(QString(), QString(), QString());
        // Loading accepts both records; the refusal belongs to saving alone.
        ASSERT_EQ(DocIDs(*file), (QStringList{QStringLiteral("[a"), QStringLiteral("R2")}));
        // A bare pointer, valid only as long as the data file holds the record. The concrete class
        // is needed for the modified mark cleared below.
        auto* bad = dynamic_cast<store::TFormularzeZUV_DataDoc*>(file->DataDocByID(QStringLiteral("[a")).Get());
        ASSERT_TRUE(bad);
        EXPECT_EQ(bad->GetUserCaption(), QStringLiteral("c]"));
        // Both records are changed, so a single post meets the bad one and the good one together.
        bad->SetData(QStringLiteral("zly"));
        file->DataDocByID(QStringLiteral("R2"))->SetData(QStringLiteral("dobry"));
        // Starts as true, so the check for false cannot pass merely because Post threw before
        // giving a result.
        bool saved = true;
        EXPECT_NO_THROW(saved = file->Post(false));
        EXPECT_FALSE(saved);
        EXPECT_TRUE(file->GetErrors().contains(QStringLiteral("\"[a\""))) << "named";
        // A data file writes its modified records when it is released. Clearing the mark keeps the
        // refused record out of that second attempt.
        bad->SetIsModified(false);
    }
    auto read = Open(QStringLiteral("bad.FENDZUV"), false);
    auto file = read->GetDataFile(QString(), QString(), QString());
    ASSERT_TRUE(file->DataDocByID(QStringLiteral("R2")));
    // The post answered false, yet R2 carries its new data: false means that some record failed,
    // not that nothing was saved.
    EXPECT_EQ(file->DataDocByID(QStringLiteral("R2"))->GetData(), QStringLiteral("dobry"));
    EXPECT_EQ(file->DataDocByID(QStringLiteral("R2"))->HiddenInfoIDs()->GetAsString(), QStringLiteral("ok\r\n"));
}

// A store holding a record whose ID the table cannot take as a key ("y=f"), listed as
// the documents chooser lists it: documents saved into the store afterwards are saved
// and the save says so; the record stays as stored.
TEST_F(OneFileTest, AStoredRecordWithAnUnwritableIDFailsNoLaterSave)
{
    {
        QFile file(Path(QStringLiteral("y.FENDZUV")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The list names the section by R while the record calls itself "y=f": the line "ID=y=f"
        // splits at its first equals sign, leaving the rest as the value.
        file.write("[DocList]\r\nR=PDR-1\r\n[Doc_R]\r\nSymbol=PDR-1\r\nID=y=f\r\nName=stary\r\n");
    }
    {
        auto store = Open(QStringLiteral("y.FENDZUV"), true);
        auto file = store->GetDataFile(QStringLiteral("PDR-1"), QString(), QString());
        // The ID comes from the record's own section, not from the key R in the list.
        ASSERT_EQ(DocIDs(*file), QStringList{QStringLiteral("y=f")});
        // The store has one data file for all forms, so this save runs through the object held
        // above, and its errors can be read there.
        Store(*store, QStringLiteral("PDR-1"), QStringLiteral("D1"), QStringLiteral("P1=V=1"), kDay1);
        EXPECT_TRUE(file->GetErrors().isEmpty()) << file->GetErrors().toStdString();
        store->Flush();
    }
    // Both lines are looked for together, so the old section must still have them side by side and
    // unchanged.
    EXPECT_TRUE(Bytes(QStringLiteral("y.FENDZUV")).contains("ID=y=f\r\nName=stary"));
    auto read = Open(QStringLiteral("y.FENDZUV"), false);
    auto file = read->GetDataFile(QString(), QString(), QString());
    ASSERT_TRUE(file->DataDocByID(QStringLiteral("D1")));
    // The data holds a second equals sign as well; as a value, unlike as a key, it comes back
    // whole.
    EXPECT_EQ(file->DataDocByID(QStringLiteral("D1"))->GetData(), QStringLiteral("P1=V=1"));
    EXPECT_TRUE(file->DataDocByID(QStringLiteral("y=f")));
}

// Adds nothing to the helpers; it only groups the tests on several files under a name of their
// own.
class MultiFileTest : public OneFileTest
{ };

TEST_F(MultiFileTest, TwoStoresReadAsOneWithTheFirstFileWinning)
{
    // X is in both files, first in one and last in the other, so its place within a file cannot
    // explain which copy wins.
    Save(QStringLiteral("a.FENDZUV"), {{{"PIT11", "X", "from a"}}, {{"PIT11", "A1", "a"}}});
    Save(QStringLiteral("b.FENDZUV"), {{{"VAT7", "B1", "b"}}, {{"PIT11", "X", "from b"}}});
    const QByteArray a = Bytes(QStringLiteral("a.FENDZUV")), b = Bytes(QStringLiteral("b.FENDZUV"));
    {
        // The order of the paths sets the priority: the first file that has an ID answers for it.
        IntfPtr<store::TFormularzeZUVOneFile_DBManagerForReadMultipleFiles> read(
            core::New<store::TFormularzeZUVOneFile_DBManagerForReadMultipleFiles>(
                QStringList{Path(QStringLiteral("a.FENDZUV")), Path(QStringLiteral("b.FENDZUV"))}, main_.Get()));
        auto file = read->GetDataFile(QString(), QString(), QString());
        // Listing and lookup differ here: the list runs through both files and shows X twice,
        // while a lookup by ID returns only the copy from the first.
        EXPECT_EQ(DocIDs(*file),
                  (QStringList{QStringLiteral("X"), QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("X")}));
        EXPECT_EQ(file->DataDocByID(QStringLiteral("X"))->GetData(), QStringLiteral("from a"));
        EXPECT_EQ(file->DataDocByID(QStringLiteral("B1"))->GetData(), QStringLiteral("b"));
        EXPECT_EQ(read->GetDataFileIndex(QString(), QStringLiteral("*"))->GetFormSymbol(QStringLiteral("B1")),
                  QStringLiteral("VAT7"));
        // A change in memory, a post and a flush must leave both files as they were, which the
        // byte comparison below confirms.
        file->DataDocByID(QStringLiteral("B1"))->SetData(QStringLiteral("changed"));
        file->Post(false);
        read->Flush();
    }
    EXPECT_EQ(Bytes(QStringLiteral("a.FENDZUV")), a);
    EXPECT_EQ(Bytes(QStringLiteral("b.FENDZUV")), b);
}

TEST_F(MultiFileTest, TheKeysOfASetAreIndexedOnce)
{
    Save(QStringLiteral("a.FENDZUV"), {{{"PIT11", "A1", "a"}}});
    Save(QStringLiteral("b.FENDZUV"), {{{"PIT11", "B1", "b"}}});
    IntfPtr<store::TIniDataBaseForReadOnly> db(core::New<store::TIniDataBaseForReadOnly>());
    // A set of files travels as a single table name, its paths joined by line feeds.
    const QString set = Path(QStringLiteral("a.FENDZUV")) + u'\n' + Path(QStringLiteral("b.FENDZUV"));
    for (int i = 0; i < 50; ++i) {
        // Fifty rounds of two reads make 100 lookups over both files, after which a single index
        // build is allowed.
        EXPECT_EQ(db->ReadString(set, QStringLiteral("Doc_B1"), QStringLiteral("ID"), QString()), QStringLiteral("B1"));
        // Section and key are written in other letter case than in the file and are still found.
        EXPECT_EQ(db->ReadString(set, QStringLiteral("doc_a1"), QStringLiteral("id"), QString()), QStringLiteral("A1"));
    }
    EXPECT_EQ(db->IndexBuilds(), 1);
    EXPECT_TRUE(db->ValueExists(set, QStringLiteral("Doc_B1"), QStringLiteral("Data")));
    EXPECT_FALSE(db->ValueExists(set, QStringLiteral("Doc_B1"), QStringLiteral("None")));
    EXPECT_FALSE(db->SectionExists(set, QStringLiteral("Doc_C1")));
    // A missing section gives the caller's default, here 7.
    EXPECT_EQ(db->ReadInteger(set, QStringLiteral("Doc_C1"), QStringLiteral("X"), 7), 7);
    // Section lines of every file, appended after what the caller's list holds.
    platform::TStringList docList;
    docList.Add(QStringLiteral("kept=1"));
    db->ReadSectionValues(set, QStringLiteral("DocList"), docList);
    EXPECT_EQ(docList.ToStringArray(),
              (QStringList{QStringLiteral("kept=1"), QStringLiteral("A1=PIT11"), QStringLiteral("B1=PIT11")}));
    platform::TStringList sections;
    db->ReadSections(set, sections);
    EXPECT_EQ(sections.ToStringArray().count(QStringLiteral("DocList")), 2) << "names may repeat";
    // Another set is indexed anew.
    EXPECT_EQ(db->ReadString(Path(QStringLiteral("b.FENDZUV")), QStringLiteral("Doc_A1"), QStringLiteral("ID"),
                             QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_EQ(db->IndexBuilds(), 2);
    EXPECT_TRUE(db->GetMemoryMode());
    EXPECT_TRUE(db->GetDir().isEmpty());
}

TEST_F(MultiFileTest, TheSwitchableStoreRemembersEachDocumentsFile)
{
    Save(QStringLiteral("one.FENDZUV"), {{{"PIT11", "P1", "one"}}});
    Save(QStringLiteral("two.FENDZUV"), {{{"VAT7", "P2", "two"}}});
    QString params;
    // Starts without a file. What concerns the main manager, such as the data path, works already,
    // while the index is null until a file is chosen.
    IntfPtr<store::TFormularzeZUVDBFiles> files(
        core::New<store::TFormularzeZUVDBFiles>(QStringLiteral("FILES"), main_.Get(), params));
    EXPECT_FALSE(files->GetDataFileIndex(QString(), QString())) << "no current file yet";
    EXPECT_EQ(files->GetDataPath(), main_->GetDataPath());

    files->SetCurrentFileName(Path(QStringLiteral("one.FENDZUV")));
    std::vector<IntfPtr<interfaces::IFormularzeZUV_DataDoc>> docs;
    EXPECT_TRUE(files->GetDataDocs({QStringLiteral("P1")}, docs, QString(), QStringLiteral("*")));
    EXPECT_EQ(docs[0]->GetData(), QStringLiteral("one"));
    // Fetching a document records the file it came from, so a caller can find it again after the
    // current file has changed.
    EXPECT_EQ(files->GetFileNameByDocID(QStringLiteral("P1")), Path(QStringLiteral("one.FENDZUV")));

    files->SetCurrentFileName(Path(QStringLiteral("two.FENDZUV")));
    // P1 is not in the second file: its slot is null and the whole call answers false, yet P2 is
    // still delivered.
    EXPECT_FALSE(
        files->GetDataDocs({QStringLiteral("P1"), QStringLiteral("P2")}, docs, QString(), QStringLiteral("*")));
    EXPECT_FALSE(docs[0]);
    EXPECT_EQ(docs[1]->GetData(), QStringLiteral("two"));
    EXPECT_EQ(files->GetFileNameByDocID(QStringLiteral("P1")), QString()) << "not found: forgotten";
    EXPECT_EQ(files->GetFileNameByDocID(QStringLiteral("P2")), Path(QStringLiteral("two.FENDZUV")));

    // The data file follows a switch of its file.
    auto file = files->GetDataFile(QString(), QString(), QString());
    // Switching files is not done through the interface here, hence the cast to the concrete data
    // file.
    auto* oneFile = dynamic_cast<store::TFormularzeZUVOneFile_DataFile*>(file.Get());
    ASSERT_TRUE(oneFile);
    oneFile->SetFileName(Path(QStringLiteral("one.FENDZUV")));
    // The switch made on the data file reaches the manager as well, and the object already held
    // lists the documents of the new file without being asked for again.
    EXPECT_EQ(files->GetCurrentFileName(), Path(QStringLiteral("one.FENDZUV")));
    EXPECT_EQ(DocIDs(*file), QStringList{QStringLiteral("P1")});
}

} // namespace
