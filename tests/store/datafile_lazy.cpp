// A data file keeps its records packed in the table until they are used: what opening
// leaves untouched, what a record reports when it is first used, and the look-up by ID.

#include "store/data/datadoc.h"
#include "store/data/datafile.h"

#include "core/ini/fastinifile.h"
#include "core/ini/inidatabase.h"
#include "core/text/packedstring.h"
#include "tests/store/datafile_fixture.h"

#include <QFile>
#include <algorithm>

namespace {

using platform::IntfPtr;
using store::TFormularzeZUV_DataFile;

const QString kLazyTable = QStringLiteral("D_PIT11.dta");

// The bytes of one section as the file holds them: its header up to the next header.
QByteArray LazySectionBytes(QByteArray File, const QByteArray& Name)
{
    if (File.startsWith("\xEF\xBB\xBF"))
        File.remove(0, 3);
    File.prepend('\n');
    const qsizetype from = File.indexOf("\n[" + Name + "]\r\n");
    if (from < 0)
        return QByteArray();
    const qsizetype to = File.indexOf("\n[", from + 1);
    return File.mid(from, to < 0 ? -1 : to - from);
}

class DataFileLazyTest : public testsupport::StoreDbTest, public ::testing::WithParamInterface<bool>
{
protected:
    bool UseFacade() const override { return GetParam(); }

    IntfPtr<TFormularzeZUV_DataFile> Open()
    {
        return IntfPtr<TFormularzeZUV_DataFile>(
            core::New<TFormularzeZUV_DataFile>(QStringLiteral("PIT11"), QStringLiteral("user"), Db()));
    }
    QByteArray FileBytes() const
    {
        QFile file(DataDir() + kLazyTable);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_P(DataFileLazyTest, OpeningUnpacksNothingAndEachRecordReportsItsFaultWhenUsed)
{
    CopyFixture(kLazyTable);
    auto file = Open();
    EXPECT_EQ(file->DataDocCount(), 5);
    EXPECT_EQ(file->UnpackedDocCount(), 0);
    EXPECT_FALSE(file->IsModified());

    // Damaged after opening, before its first use: the check still catches it.
    Db()->WriteString(kLazyTable, QStringLiteral("Doc_DOC1"), QStringLiteral("Data"),
                      QString::fromLatin1(core::PackString(QStringLiteral("Pole1=podmienione\r\n"), false)));

    struct Expect
    {
        const char* id;
        interfaces::TDataDocError error;
    };
    const Expect expected[] = {
        {"DOC4", interfaces::dderr_DataError}, // packed data that does not unpack
        {"DOC2", interfaces::dderr_SKError}, // its DateCreate was edited by hand
        {"DOC1", interfaces::dderr_SKError},
        {"DOC3", interfaces::dderr_none},
    };
    int used = 0;
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.id);
        auto doc = file->DataDocByID(QString::fromLatin1(e.id));
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->LastError(), e.error);
        EXPECT_EQ(file->UnpackedDocCount(), ++used) << "only the record asked for";
        EXPECT_EQ(file->DataDocByID(QString::fromLatin1(e.id)).Get(), doc.Get()) << "read once";
    }
    EXPECT_EQ(file->DataDocByID(QStringLiteral("DOC1"))->GetData(), QStringLiteral("Pole1=podmienione\r\n"));
    EXPECT_FALSE(file->IsModified()) << "reading a record changes nothing";
    EXPECT_FALSE(file->DataOK());
    EXPECT_EQ(file->UnpackedDocCount(), 5) << "DataOK answers for every record";
}

// Such a record reads as damaged: like any record whose data did not unpack, a save of
// it writes what the caller changed and brings back no data, dates or SK.
TEST_P(DataFileLazyTest, ARecordWhoseSectionWasErasedAfterOpeningGetsNoStoredDataBack)
{
    CopyFixture(kLazyTable);
    auto file = Open();
    // The table is being replaced under the file (a store cleared for a new one).
    Db()->EraseSection(kLazyTable, QStringLiteral("Doc_DOC5"));
    auto doc = file->GetDataDocs(4);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetID(), QStringLiteral("DOC5"));
    EXPECT_EQ(doc->LastError(), interfaces::dderr_DataError);
    doc->SetUserCaption(QStringLiteral("x"));
    ASSERT_TRUE(file->Post(false));
    const QStringList lines = Lines(kLazyTable, QStringLiteral("Doc_DOC5"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Name=x"))) << lines.join(u'|').toStdString();
    for (const char* key : {"Data=", "SK=", "DateCreate=", "DateModify=", "DataExNames="}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                                 [&](const QString& line) { return line.startsWith(QLatin1String(key)); }));
    }
}

// Untouched records, the damaged ones too, keep their bytes through a save of the file,
// also one that writes every record's list line (import mode, the records' dates).
TEST_P(DataFileLazyTest, UntouchedRecordsAreSavedBackByteForByte)
{
    CopyFixture(kLazyTable);
    const QByteArray before = FileBytes();
    auto file = Open();
    file->DataDocByID(QStringLiteral("DOC1"))->SetUserCaption(QStringLiteral("Zmieniony"));
    file->SetImportMode(true);
    ASSERT_TRUE(file->Post(true));
    file->SetImportMode(false);
    file.Reset();
    Reopen();
    const QByteArray after = FileBytes();
    ASSERT_FALSE(after.isEmpty());
    for (const char* section : {"Doc_DOC2", "Doc_DOC3", "Data_DOC3", "Doc_DOC4", "Doc_DOC5", "DocList"}) {
        SCOPED_TRACE(section);
        const QByteArray stored = LazySectionBytes(before, section);
        ASSERT_FALSE(stored.isEmpty());
        EXPECT_EQ(LazySectionBytes(after, section), stored);
    }
    EXPECT_NE(LazySectionBytes(after, "Doc_DOC1"), LazySectionBytes(before, "Doc_DOC1"));
}

TEST_P(DataFileLazyTest, LookUpByIDFollowsAddsRemovalsAndMoves)
{
    CopyFixture(kLazyTable);
    auto file = Open();
    auto stored = file->DataDocByID(QStringLiteral("DOC3"));
    ASSERT_TRUE(stored);
    EXPECT_FALSE(file->DataDocByID(QStringLiteral("N1")));

    auto added = file->NewDataDoc(QStringLiteral("N1"), QStringLiteral("PIT11"));
    EXPECT_EQ(file->DataDocByID(QStringLiteral("N1")).Get(), added.Get());
    EXPECT_EQ(file->GetDataDocs(5).Get(), added.Get());

    // A second record of one ID: the first in the list's order answers.
    auto twin = file->NewDataDoc(QStringLiteral("DOC3"), QStringLiteral("PIT11"));
    EXPECT_EQ(file->DataDocByID(QStringLiteral("DOC3")).Get(), stored.Get());
    file->MoveTo(twin.Get(), 0);
    EXPECT_EQ(file->DataDocByID(QStringLiteral("DOC3")).Get(), twin.Get());
    EXPECT_EQ(file->RemoveDataDoc(twin.Get()), 0);
    EXPECT_EQ(file->DataDocByID(QStringLiteral("DOC3")).Get(), stored.Get());

    EXPECT_EQ(file->RemoveDataDoc(added.Get()), 5);
    EXPECT_FALSE(file->DataDocByID(QStringLiteral("N1")));
    EXPECT_EQ(file->RemoveDataDoc(stored.Get()), 2);
    EXPECT_FALSE(file->DataDocByID(QStringLiteral("DOC3")));

    // The untouched records are still found where they are.
    auto last = file->DataDocByID(QStringLiteral("DOC5"));
    ASSERT_TRUE(last);
    EXPECT_EQ(file->GetDataDocs(3).Get(), last.Get());
    file->MoveTo(last.Get(), 0);
    EXPECT_EQ(file->GetDataDocs(0)->GetID(), QStringLiteral("DOC5"));
    EXPECT_EQ(file->GetDataDocs(1)->GetID(), QStringLiteral("DOC1"));
    EXPECT_EQ(file->DataDocByID(QStringLiteral("DOC5")).Get(), last.Get());
    EXPECT_EQ(file->DataDocCount(), 4);
}

// The ID is the record's own key, not its list key; a list key whose section holds no ID
// gives a record with an empty ID, and one without a section an empty record, as a full
// read always did.
TEST_P(DataFileLazyTest, RecordsAreFoundByTheIDTheirSectionHolds)
{
    QFile table(DataDir() + kLazyTable);
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("\xEF\xBB\xBF[DocList]\r\nK1=PIT11\r\nK2=PIT11\r\nK3=PIT11\r\n\r\n"
                "[Doc_K1]\r\nSymbol=PIT11\r\nID=INNY\r\nName=Pierwszy\r\n\r\n"
                "[Doc_K2]\r\nSymbol=PIT11\r\nName=Drugi\r\n\r\n");
    table.close();
    auto file = Open();
    EXPECT_FALSE(file->DataDocByID(QStringLiteral("K1")));
    auto doc = file->DataDocByID(QStringLiteral("INNY"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetUserCaption(), QStringLiteral("Pierwszy"));
    auto noID = file->DataDocByID(QString());
    ASSERT_TRUE(noID);
    EXPECT_EQ(noID->GetUserCaption(), QStringLiteral("Drugi"));
    auto empty = file->GetDataDocs(2);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetID(), QString());
    EXPECT_EQ(empty->LastError(), interfaces::dderr_none);
}

// A data file of many records (larger than the size from which the database lists a
// file by its section headers) over the core database, whose table can be asked what
// it holds in memory.
class LargeDataFileTest : public testsupport::StoreDbTest
{
protected:
    static constexpr int kRecords = 18000;
    static QString ID(int I) { return QStringLiteral("{C0A80000-1111-2222-3333-444455556666}.%1").arg(I); }

    // Records of one packed text and its check value, each with a name of its own; Tail
    // is put at the end of the file as it stands.
    QByteArray Write(const QByteArray& Tail = QByteArray(), const QByteArray& MoreListed = QByteArray())
    {
        const QString data = QStringLiteral("P_1=Kowalski Łódź\r\nP_2=%1\r\n").arg(QString(700, u'9'));
        const QByteArray packed = core::PackString(data, false);
        const QByteArray created = "01-02-2024 10:00:00", modified = "02-02-2024 11:00:00";
        const QByteArray sk = store::DataDocSK(QString::fromLatin1(created), QString::fromLatin1(modified), data).toLatin1();
        QByteArray list = "[DocList]\r\n", docs;
        for (int i = 0; i < kRecords; ++i) {
            const QByteArray id = ID(i).toLatin1();
            list += id + "=PIT11\r\n";
            docs += "[Doc_" + id + "]\r\nSymbol=PIT11\r\nID=" + id + "\r\nName=Zeznanie " + QByteArray::number(i)
                + "\r\nDateCreate=" + created + "\r\nDateModify=" + modified + "\r\nSK=" + sk + "\r\nData=" + packed
                + "\r\nPad=" + QByteArray(600, 'z') + "\r\n\r\n[HiddenInfo_" + id + "]\r\nH" + QByteArray::number(i) + "\r\n\r\n";
        }
        const QByteArray bytes = "\xEF\xBB\xBF" + list + MoreListed + "\r\n" + docs
            + "[Params]\r\nID=PIT11\r\nTitle=PIT-11\r\n\r\n" + Tail;
        QFile file(DataDir() + kLazyTable);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        EXPECT_GT(bytes.size(), 16 << 20);
        return bytes;
    }
    IntfPtr<TFormularzeZUV_DataFile> Open()
    {
        return IntfPtr<TFormularzeZUV_DataFile>(
            core::New<TFormularzeZUV_DataFile>(QStringLiteral("PIT11"), QStringLiteral("user"), db_.Get()));
    }
    core::TFastMemIniFile& Table() { return dynamic_cast<core::TFastMemIniFile&>(*db_->IniFile(kLazyTable)); }
    QByteArray FileBytes() const
    {
        QFile file(DataDir() + kLazyTable);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(LargeDataFileTest, OpeningOneRecordReadsTheListAndThatRecordOnly)
{
    Write();
    auto file = Open();
    EXPECT_EQ(file->DataDocCount(), kRecords);
    EXPECT_EQ(Table().ParsedSectionCount(), 2) << "[DocList] and [Params]";
    auto doc = file->DataDocByID(ID(12345));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetUserCaption(), QStringLiteral("Zeznanie 12345"));
    EXPECT_TRUE(doc->GetData().startsWith(QStringLiteral("P_1=Kowalski Łódź")));
    EXPECT_EQ(doc->LastError(), interfaces::dderr_none);
    EXPECT_EQ(doc->HiddenInfoIDs()->GetAsString(), QStringLiteral("H12345\r\n"));
    EXPECT_EQ(file->UnpackedDocCount(), 1);
    EXPECT_EQ(Table().ParsedSectionCount(), 4) << "and the record's own two sections";
    EXPECT_EQ(file->GetDataDocs(7)->GetUserCaption(), QStringLiteral("Zeznanie 7"));
    EXPECT_EQ(Table().ParsedSectionCount(), 6);
}

// A save after such an opening writes the changed record and keeps every other one as
// the file held it; what it wrote reads back.
TEST_F(LargeDataFileTest, ASaveKeepsEveryOtherRecordByteForByte)
{
    const QByteArray before = Write();
    {
        auto file = Open();
        auto doc = file->DataDocByID(ID(77));
        ASSERT_TRUE(doc);
        doc->SetUserCaption(QStringLiteral("Zmieniony"));
        doc->SetData(QStringLiteral("P_1=nowe\r\n"));
        ASSERT_TRUE(file->Post(false)) << file->GetErrors().toStdString();
    }
    Reopen();
    const QByteArray after = FileBytes();
    for (int i : {0, 76, 78, 12345, kRecords - 1}) {
        SCOPED_TRACE(i);
        for (const QByteArray& section : {"Doc_" + ID(i).toLatin1(), "HiddenInfo_" + ID(i).toLatin1()})
            EXPECT_EQ(LazySectionBytes(after, section), LazySectionBytes(before, section));
    }
    EXPECT_EQ(LazySectionBytes(after, "DocList"), LazySectionBytes(before, "DocList"));
    // Everything before the changed record is the file's own first bytes.
    const qsizetype changed = before.indexOf("[Doc_" + ID(77).toLatin1() + "]");
    EXPECT_TRUE(after.first(changed) == before.first(changed));
    auto file = Open();
    EXPECT_EQ(file->DataDocCount(), kRecords);
    auto doc = file->DataDocByID(ID(77));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetUserCaption(), QStringLiteral("Zmieniony"));
    EXPECT_EQ(doc->GetData(), QStringLiteral("P_1=nowe\r\n"));
    EXPECT_EQ(doc->LastError(), interfaces::dderr_none);
    EXPECT_EQ(file->DataDocByID(ID(78))->LastError(), interfaces::dderr_none);
}

// A damaged large file: a record cut short at the end of the file, a list line naming a
// record the file does not hold, a record given twice. Each record reports what the store reports
// of such records, and a save of another record loses none of it.
TEST_F(LargeDataFileTest, ADamagedFileReportsItsRecordsAndASaveLosesNothing)
{
    const QByteArray tail = "[Doc_TWICE]\r\nSymbol=PIT11\r\nID=TWICE\r\nName=pierwszy\r\n\r\n"
                            "[Doc_TWICE]\r\nSymbol=PIT11\r\nID=TWICE\r\nName=drugi\r\n\r\n"
                            "[Doc_CUT]\r\nSymbol=PIT11\r\nID=CUT\r\nName=ucięty\r\nData=eNqrVkrOz0lNUbJSS";
    const QByteArray before = Write(tail, "CUT=PIT11\r\nGONE=PIT11\r\nTWICE=PIT11\r\n");
    {
        auto file = Open();
        EXPECT_EQ(file->DataDocCount(), kRecords + 3);
        auto cut = file->DataDocByID(QStringLiteral("CUT"));
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->GetUserCaption(), QStringLiteral("ucięty"));
        EXPECT_EQ(cut->LastError(), interfaces::dderr_DataError);
        EXPECT_FALSE(file->DataDocByID(QStringLiteral("GONE-NOT-LISTED")));
        auto gone = file->DataDocByID(QStringLiteral("GONE"));
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->GetData(), QString());
        EXPECT_EQ(gone->LastError(), interfaces::dderr_DataError) << "nothing stored to trust";
        auto twice = file->DataDocByID(QStringLiteral("TWICE"));
        ASSERT_TRUE(twice);
        EXPECT_EQ(twice->GetUserCaption(), QStringLiteral("drugi"));
        twice->SetAlias(QStringLiteral("A"));
        ASSERT_TRUE(file->Post(false)) << file->GetErrors().toStdString();
    }
    Reopen();
    const QByteArray after = FileBytes();
    const qsizetype body = before.indexOf("[Params]");
    EXPECT_TRUE(after.first(body) == before.first(body)) << "every record before the damaged part";
    EXPECT_TRUE(after.contains("[Doc_CUT]\r\nSymbol=PIT11\r\nID=CUT\r\nName=ucięty\r\nData=eNqrVkrOz0lNUbJSS\r\n"));
    EXPECT_TRUE(after.contains("[Doc_TWICE]\r\nSymbol=PIT11\r\nID=TWICE\r\nName=pierwszy\r\n"));
    auto file = Open();
    EXPECT_EQ(file->DataDocByID(QStringLiteral("TWICE"))->GetAlias(), QStringLiteral("A"));
    EXPECT_EQ(file->DataDocByID(QStringLiteral("CUT"))->LastError(), interfaces::dderr_DataError);
}

INSTANTIATE_TEST_SUITE_P(Databases, DataFileLazyTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Facade" : "Core"; });

} // namespace
