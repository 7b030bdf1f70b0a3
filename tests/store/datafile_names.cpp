// Names that come from outside (an exchange file, an older program's data, a damaged or
// hand-made table) and that the INI database could not read back: refused where they
// come in, with a message naming them, while the rest is stored; never an exception
// out of a save. And a data file saves into itself whatever its [Params] say.

#include "store/data/datadoc.h"
#include "store/data/datafile.h"
#include "store/data/datafileindex.h"
#include "store/data/dictionaryfile.h"
#include "store/data/streamtables.h"

#include "core/lists/stringlistintf.h"
#include "tests/store/datafile_fixture.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

namespace {

using platform::IntfPtr;
using store::TFormularzeZUV_DataFile;

// Every file under Folder, relative to it.
QStringList NamesFilesUnder(const QString& Folder)
{
    QStringList files;
    QDirIterator it(Folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QDir(Folder).relativeFilePath(it.next());
        if (!file.endsWith(QStringLiteral(".lock"))) // the database's lock files stay
            files.append(file);
    }
    files.sort();
    return files;
}

void NamesWriteFile(const QString& Path, const QByteArray& Bytes)
{
    QFile file(Path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(Bytes), Bytes.size());
}

store::TFormularzeZUV_DataDoc& NamesRecord(interfaces::IFormularzeZUV_DataFile& File, const QString& ID)
{
    auto* doc = dynamic_cast<store::TFormularzeZUV_DataDoc*>(File.DataDocByID(ID).Get());
    EXPECT_TRUE(doc);
    return *doc;
}

class DataFileNamesTest : public testsupport::StoreDbTest, public ::testing::WithParamInterface<bool>
{
protected:
    bool UseFacade() const override { return GetParam(); }

    IntfPtr<TFormularzeZUV_DataFile> Open(const QString& ID)
    {
        return IntfPtr<TFormularzeZUV_DataFile>(core::New<TFormularzeZUV_DataFile>(ID, QStringLiteral("user"), Db()));
    }
};

// The names found by fuzzing the store's readers and the exchange import: each in the
// place of the record's ID, symbol, extra-data name or hidden-info line.
TEST_P(DataFileNamesTest, ARecordHoldingANameTheTableCannotReadBackIsRefusedAndTheOthersSaved)
{
    struct Case
    {
        const char* what;
        QString id = QStringLiteral("BAD");
        QString symbol = QStringLiteral("X");
        QString dataEx;
        QString hidden;
        QString named; // the name the message must give
    };
    const Case cases[] = {
        {"an = in the ID", QStringLiteral("I=-2"), {}, {}, {}, QStringLiteral("I=-2")},
        {"a leading ; in the ID", QStringLiteral(";x"), {}, {}, {}, QStringLiteral(";x")},
        {"a leading blank in the ID", QStringLiteral(" x"), {}, {}, {}, QStringLiteral(" x")},
        {"a section header as the ID", QStringLiteral("[x]"), {}, {}, {}, QStringLiteral("[x]")},
        {"a line break in the ID", QStringLiteral("a\r\nb"), {}, {}, {}, QStringLiteral("a\r\nb")},
        {"a control character ending the ID", QStringLiteral("a\x11"), {}, {}, {}, QStringLiteral("a\x11")},
        {"an = in the symbol", QStringLiteral("BAD"), QStringLiteral("S=1"), {}, {}, QStringLiteral("S=1")},
        {"a line break in an extra-data name",
         QStringLiteral("BAD"),
         QStringLiteral("X"),
         QStringLiteral("n\nm"),
         {},
         QStringLiteral("BAD")},
        {"a section header as a hidden-info line",
         QStringLiteral("BAD"),
         QStringLiteral("X"),
         {},
         QStringLiteral("[h]"),
         QStringLiteral("[h]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = Open(QStringLiteral("X"));
        file->NewDataDoc(QStringLiteral("GOOD"), QStringLiteral("X"))->SetData(QStringLiteral("P1=V=1"));
        auto bad = file->NewDataDoc(c.id, c.symbol);
        bad->SetData(QStringLiteral("P1=V=2"));
        if (!c.dataEx.isEmpty())
            bad->SetDataEx(c.dataEx, QStringLiteral("v"));
        if (!c.hidden.isEmpty())
            bad->HiddenInfoIDs()->Add(c.hidden);
        bool saved = true;
        EXPECT_NO_THROW(saved = file->Post(false));
        EXPECT_FALSE(saved) << "a record left unsaved is no success";
        const QString errors = file->GetErrors();
        EXPECT_TRUE(errors.contains(c.named)) << errors.toStdString();
        EXPECT_TRUE(NamesRecord(*file, c.id).IsModified()) << "kept for the user";
        EXPECT_FALSE(NamesRecord(*file, QStringLiteral("GOOD")).IsModified());
        file.Reset();

        Reopen();
        auto back = Open(QStringLiteral("X"));
        ASSERT_EQ(back->DataDocCount(), 1);
        EXPECT_EQ(back->GetDataDocs(0)->GetID(), QStringLiteral("GOOD"));
        EXPECT_EQ(back->GetDataDocs(0)->GetData(), QStringLiteral("P1=V=1"));
        back->RemoveDataDoc(back->GetDataDocs(0).Get());
        back.Reset();
        Reopen();
    }
}

// A damaged or edited table whose [Params] ID is empty or names another form: the file
// opened for form A still saves into D_A.dta, answers for A, and mends the ID.
TEST_P(DataFileNamesTest, AStoredIDThatDisagreesNeitherMovesTheSaveNorTheForm)
{
    const QString foreign[] = {QString(), QStringLiteral("B"), QString(200, QChar(0x00FF))};
    for (const QString& stored : foreign) {
        SCOPED_TRACE(stored.left(8).toStdString());
        {
            auto file = Open(QStringLiteral("A"));
            file->NewDataDoc(QStringLiteral("R"), QStringLiteral("A"))->SetData(QStringLiteral("old"));
            ASSERT_TRUE(file->Post(false));
        }
        Db()->WriteString(QStringLiteral("D_A.dta"), QStringLiteral("Params"), QStringLiteral("ID"), stored);
        ASSERT_TRUE(Db()->UpdateFiles(false));
        Reopen();

        auto file = Open(QStringLiteral("A"));
        EXPECT_EQ(file->GetID(), QStringLiteral("A"));
        EXPECT_EQ(file->TableName(), QStringLiteral("D_A.dta"));
        file->DataDocByID(QStringLiteral("R"))->SetData(QStringLiteral("new"));
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(file->Post(false));
        EXPECT_LT(clock.elapsed(), 2000) << "no wait for a lock that cannot be taken";
        file.Reset();
        Reopen();

        EXPECT_EQ(Read(QStringLiteral("D_A.dta"), QStringLiteral("Params"), QStringLiteral("ID")), QStringLiteral("A"));
        auto again = Open(QStringLiteral("A"));
        ASSERT_TRUE(again->DataDocByID(QStringLiteral("R")));
        EXPECT_EQ(again->DataDocByID(QStringLiteral("R"))->GetData(), QStringLiteral("new"));
        again.Reset();
        EXPECT_EQ(NamesFilesUnder(DataDir()), (QStringList{QStringLiteral("DIndex.dta"), QStringLiteral("D_A.dta")}));
        EXPECT_TRUE(NamesFilesUnder(TempDir()).isEmpty()) << "no recovery copies";
        ASSERT_TRUE(QFile::remove(DataDir() + QStringLiteral("D_A.dta")));
        Reopen();
    }
}

// A file opened for an ID that names no file under the data folder writes nothing and
// says so at once.
TEST_P(DataFileNamesTest, ATableThatNamesNoFileIsRefusedWithoutWaiting)
{
    for (const QString& id : {QString(200, QChar(0x00FF)), QStringLiteral("../../poza"), QStringLiteral("a\x01")}) {
        auto file = Open(id);
        file->NewDataDoc(QStringLiteral("R"), id)->SetData(QStringLiteral("x"));
        QElapsedTimer clock;
        clock.start();
        bool saved = true;
        EXPECT_NO_THROW(saved = file->Post(false));
        EXPECT_FALSE(saved);
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_FALSE(file->GetErrors().isEmpty());
        file->SetIsModified(false);
    }
    EXPECT_TRUE(NamesFilesUnder(dir_.path()).isEmpty());
}

// A record read from a damaged file with a hidden-info line that cannot be stored (a
// control character) loses that line where it is read, so the record can be saved.
TEST_P(DataFileNamesTest, AnUnwritableHiddenInfoLineOfADamagedFileIsLeftOutWhenRead)
{
    if (UseFacade())
        GTEST_SKIP() << "the hand-made file is read by the core database";
    NamesWriteFile(DataDir() + QStringLiteral("D_X.dta"),
                   "[DocList]\r\nR=X\r\n[Doc_R]\r\nSymbol=X\r\nID=R\r\n[HiddenInfo_R]\r\nok\r\n\tx\r\n");
    Reopen();
    auto file = Open(QStringLiteral("X"));
    ASSERT_EQ(file->DataDocCount(), 1);
    auto doc = file->GetDataDocs(0);
    EXPECT_TRUE(doc->HiddenInfoIDs()->IsID(QStringLiteral("ok")));
    EXPECT_EQ(doc->HiddenInfoIDs()->Count(), 1) << "the line with a control character is left out";
    doc->SetData(QStringLiteral("P1=V=1"));
    EXPECT_TRUE(file->Post(false)) << file->GetErrors().toStdString();
}

// A damaged file whose record names an ID the table cannot take as a key: the record is
// never handed out before the save; the save raises nothing, keeps its section as
// stored and saves the others.
TEST_P(DataFileNamesTest, AnUntouchedRecordWithAnUnwritableIDStaysAsStoredAndTheOthersAreSaved)
{
    if (UseFacade())
        GTEST_SKIP() << "the hand-made file is read by the core database";
    const QByteArray damaged = "[DocList]\r\nR=X\r\n[Doc_R]\r\nSymbol=X\r\nID=a=b\r\n";
    NamesWriteFile(DataDir() + QStringLiteral("D_X.dta"), damaged);
    Reopen();
    auto file = Open(QStringLiteral("X"));
    file->NewDataDoc(QStringLiteral("GOOD"), QStringLiteral("X"))->SetData(QStringLiteral("P1=V=1"));
    bool saved = false;
    EXPECT_NO_THROW(saved = file->Post(false));
    EXPECT_TRUE(saved) << "nothing the user changed was left unsaved";
    file.Reset();
    QFile stored(DataDir() + QStringLiteral("D_X.dta"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.readAll().contains("ID=a=b")) << "the damaged record stays as stored";
    Reopen();
    auto back = Open(QStringLiteral("X"));
    EXPECT_TRUE(back->DataDocByID(QStringLiteral("GOOD")));
    EXPECT_EQ(back->DataDocByID(QStringLiteral("GOOD"))->GetData(), QStringLiteral("P1=V=1"));
}

// The same damaged records after the documents chooser listed them (each handed out):
// still left as stored while nobody changes them, so every later save of new records
// answers true; a change to one of them is refused, and said so.
TEST_P(DataFileNamesTest, AListedRecordWithAnUnwritableIDStaysAsStoredAndNewRecordsSave)
{
    if (UseFacade())
        GTEST_SKIP() << "the hand-made file is read by the core database";
    struct Case
    {
        const char* what;
        QByteArray id;
    };
    const Case cases[] = {{"an = in the ID", "y=f"},
                          {"a control character in the ID",
                           "a\x01"
                           "b"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray damaged = "[DocList]\r\nR=X\r\nOK=X\r\n[Doc_R]\r\nSymbol=X\r\nID=" + c.id
            + "\r\nName=zly\r\n[Doc_OK]\r\nSymbol=X\r\nID=OK\r\nName=dobry\r\n";
        NamesWriteFile(DataDir() + QStringLiteral("D_X.dta"), damaged);
        Reopen();
        auto file = Open(QStringLiteral("X"));
        QStringList listed;
        for (int32_t i = 0; i < file->DataDocCount(); ++i)
            listed << file->GetDataDocs(i)->GetID();
        ASSERT_EQ(listed, (QStringList{QString::fromLatin1(c.id), QStringLiteral("OK")}));
        for (const char* id : {"NEW1", "NEW2"}) {
            file->NewDataDoc(QString::fromLatin1(id), QStringLiteral("X"))->SetData(QStringLiteral("P1=V=1"));
            bool saved = false;
            EXPECT_NO_THROW(saved = file->Post(false));
            EXPECT_TRUE(saved) << id;
            EXPECT_TRUE(file->GetErrors().isEmpty()) << file->GetErrors().toStdString();
        }
        // Changed, it cannot be stored under that ID: refused and named.
        file->DataDocByID(QString::fromLatin1(c.id))->SetData(QStringLiteral("P1=V=2"));
        EXPECT_FALSE(file->Post(false));
        EXPECT_TRUE(file->GetErrors().contains(QString::fromLatin1(c.id)));
        file.Reset();
        QFile stored(DataDir() + QStringLiteral("D_X.dta"));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_TRUE(stored.readAll().contains("ID=" + c.id + "\r\nName=zly")) << "the damaged record stays as stored";
        Reopen();
        auto back = Open(QStringLiteral("X"));
        for (const char* id : {"NEW1", "NEW2", "OK"})
            EXPECT_TRUE(back->DataDocByID(QString::fromLatin1(id))) << id;
        EXPECT_EQ(back->DataDocByID(QStringLiteral("NEW2"))->GetData(), QStringLiteral("P1=V=1"));
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, DataFileNamesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Facade" : "Core"; });

// The index rebuilt from tables of which one gives a symbol the index cannot hold as a
// key: that entry is left out, the others are indexed.
class IndexRepairNamesTest : public testsupport::StoreDbTest
{ };

TEST_F(IndexRepairNamesTest, ANameTheIndexCannotHoldIsLeftOutOfTheRebuild)
{
    NamesWriteFile(DataDir() + QStringLiteral("D_Y.dta"), "[DocList]\r\nR1=S=1\r\n[Doc_R1]\r\nName=zly\r\n");
    NamesWriteFile(DataDir() + QStringLiteral("D_Z.dta"), "[DocList]\r\nR2=Z\r\n[Doc_R2]\r\nName=dobry\r\n");
    NamesWriteFile(DataDir() + QStringLiteral("D_a=b.dta"), "[DocList]\r\nR3=W\r\n");
    Reopen();
    IntfPtr<store::TFormularzeZUV_DataFileIndex> index;
    EXPECT_NO_THROW(
        index = core::New<store::TFormularzeZUV_DataFileIndex>(QStringLiteral("u"), db_.Get(), QStringLiteral("*")));
    ASSERT_TRUE(index);
    EXPECT_EQ(index->GetFormSymbol(QStringLiteral("R2")), QStringLiteral("Z"));
    EXPECT_EQ(Read(QStringLiteral("DIndex.dta"), QStringLiteral("Params"), QStringLiteral("Version")),
              QStringLiteral("6"));
    EXPECT_EQ(Read(QStringLiteral("DIndex.dta"), QStringLiteral("ShortNames"), QStringLiteral("S")),
              QStringLiteral("<missing>"));
}

// Dictionary names (aliases, symbols) with a line break, a control character or an "="
// name no section or key: refused, nothing raised, the other dictionaries work.
class DictionaryNamesTest : public testsupport::StoreDbTest
{
protected:
    IntfPtr<store::TFormularzeZUV_DictionaryFile> Dict()
    {
        defaults_ = core::New<store::TFormularzeZUV_DataStreamDefaultFile>(db_.Get(), QStringLiteral("A"));
        streams_ = core::New<store::TFormularzeZUV_DataStreamFile>(db_.Get(), QStringLiteral("A"));
        return core::New<store::TFormularzeZUV_DictionaryFile>(defaults_.Get(), streams_.Get(), QStringLiteral("u"),
                                                               QStringLiteral("A"), db_.Get());
    }
    IntfPtr<store::TFormularzeZUV_DataStreamDefaultFile> defaults_;
    IntfPtr<store::TFormularzeZUV_DataStreamFile> streams_;
};

TEST_F(DictionaryNamesTest, AnAliasTheTableCannotHoldIsRefused)
{
    auto dict = Dict();
    // Quoted, as the comma text of the alias lists would give them whole.
    for (const QString& alias : {QStringLiteral("\"MIASTA\r\n[X]\""), QStringLiteral("\"MIASTA\x11\""),
                                 QStringLiteral("\" MIASTA\""), QStringLiteral("\"\x01\"")}) {
        EXPECT_NO_THROW(dict->AddStrings(alias, QStringLiteral("Kraków")));
        EXPECT_NO_THROW(dict->DeleteStrings(alias, QStringLiteral("Kraków")));
    }
    for (const QString& alias : {QStringLiteral("a=b"), QStringLiteral(";a"), QStringLiteral("a\nb")}) {
        bool deleted = true;
        EXPECT_NO_THROW(deleted = dict->DeleteDict(alias));
        EXPECT_FALSE(deleted);
        EXPECT_NO_THROW(dict->AddUserDictKey(QStringLiteral("F"), QStringLiteral("P1"), alias, true));
    }
    platform::TStringList sections;
    db_->ReadSections(QStringLiteral("Slownik.dta"), sections);
    EXPECT_EQ(sections.Count(), 0) << "nothing written for a refused name: " << sections.Text().toStdString();
    dict->AddStrings(QStringLiteral("MIASTA"), QStringLiteral("Kraków"));
    bool ws = false;
    EXPECT_EQ(dict->GetStrings(QStringLiteral("MIASTA"), ws), QStringLiteral("Kraków\r\n"));
    EXPECT_TRUE(dict->flush());
}

} // namespace
