/*
 * Pins how a data file object loads, checks, saves and removes its records, and what the tables
 * hold afterwards. A test usually opens a file over a hand-written table or an empty folder,
 * changes records through their setters, calls Post() and then looks at raw keys or opens the file
 * again. Post(true) stores the dates the records carry, while Post(false) manages the dates
 * itself. The SK ties a record's two dates to its data, so many tests judge a save by the
 * LastError() of the record loaded next. The whole DataFileTest suite runs twice, once for each
 * kind of database.
 */
#include "store/data/datadoc.h"
#include "store/data/datafile.h"
#include "store/db/dbroutines.h"

#include "core/text/packedstring.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/datetime.h"
#include "tests/store/datafile_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <functional>

namespace {

using platform::IntfPtr;
using store::TFormularzeZUV_DataFile;

// This is the table behind the default ID of Open(): "D_" + "PIT11" + ".dta". The constant and
// that default have to change together, or tests would copy one table and open another.
const QString kTable = QStringLiteral("D_PIT11.dta");
const QString kTableIndex = QStringLiteral("DIndex.dta");

// The SK is the CRC of creation date, modification date and data joined in that order, written as
// upper-case hex and read backwards. With empty dates the data alone counts: 0x33680243 becomes
// "33680243" and then "34208633".
TEST(DataFileSK, IsTheRegisterInHexWithoutLeadingZerosReversed)
{
    // Register values worked out apart from the code (zlib's CRC-32, inverted).
    EXPECT_EQ(store::TextCRC32(QStringLiteral("abc")), 0xCADBBE3Du);
    EXPECT_EQ(store::TextCRC32(QStringLiteral("Zażółć")), 0x33680243u) << "over the Windows-1250 bytes";
    EXPECT_EQ(store::DataDocSK(QString(), QString(), QStringLiteral("Zażółć")), QStringLiteral("34208633"));
    // These are the dates and data of DOC1 in the fixture table, so the value is also the SK that
    // record must hold to load without an error.
    EXPECT_EQ(store::DataDocSK(QStringLiteral("01-02-2025 10:20:30"), QStringLiteral("03-04-2025 11:22:33"),
                               QStringLiteral("Pole1=Żółć gęślą\r\nPole2=12 345,67\r\n")),
              QStringLiteral("33EA1BE8"));
    // An odd number of digits is possible because leading zeros are dropped: 0x0001A2F3 gives five
    // digits, not eight.
    EXPECT_EQ(store::ReverseText(QStringLiteral("1A2F3")), QStringLiteral("3F2A1"));
}

// The data is converted piece by piece: a long text, with a pair of surrogates at
// every place around the pieces' edges, gives the SK of the whole text's bytes.
TEST(DataFileSK, LongDataGivesTheSKOfItsWholeText)
{
    // The pair takes the two UTF-16 units at and at + 1, so with at = 4095 its halves are units
    // 4095 and 4096. Moving the start one unit at a time covers both neighbours of such an edge.
    for (int at = 4090; at < 4100; ++at) {
        SCOPED_TRACE(at);
        QString data = QString(at, u'ż') + QStringLiteral("😀") + QString(5000, u'a');
        const QString created = QStringLiteral("01-02-2025 10:20:30");
        const QString modified = QStringLiteral("03-04-2025 11:22:33");
        const uint32_t whole = store::TextCRC32(created + modified + data);
        // The expected value joins the three texts first and then repeats the last steps of the
        // SK: hex without padding, upper case, reversed.
        EXPECT_EQ(store::DataDocSK(created, modified, data), store::ReverseText(QString::number(whole, 16).toUpper()));
    }
}

// Run over the core database and over the facade, which writes characters bare.
class DataFileTest : public testsupport::StoreDbTest, public ::testing::WithParamInterface<bool>
{
protected:
    // The test parameter picks the database: false for the core one, true for the facade.
    bool UseFacade() const override { return GetParam(); }

    // The ID decides which table is used. Tests call this again after Reopen() to see what was
    // stored rather than what the earlier object still had in memory.
    IntfPtr<TFormularzeZUV_DataFile> Open(const QString& ID = QStringLiteral("PIT11"))
    {
        return IntfPtr<TFormularzeZUV_DataFile>(core::New<TFormularzeZUV_DataFile>(ID, QStringLiteral("user"), Db()));
    }
    // Flushes before letting go, so a failed write shows up here and not unnoticed during release.
    // ASSERT_TRUE needs a void function and leaves only this one: on failure the pointer is not
    // reset and the calling test goes on.
    static void Close(IntfPtr<TFormularzeZUV_DataFile>& file)
    {
        ASSERT_TRUE(file->flush());
        file.Reset();
    }
};

TEST_P(DataFileTest, LoadsEveryFieldOfAHandWrittenTable)
{
    CopyFixture(kTable);
    auto file = Open();
    EXPECT_EQ(file->DataDocCount(), 5);
    EXPECT_EQ(file->GetTitle(), QStringLiteral("PIT-11 informacja"));
    // The flag speaks for the whole file: it is false although DOC1, checked below, loads without
    // an error.
    EXPECT_FALSE(file->DataOK()) << "one record fails its check";
    EXPECT_FALSE(file->IsModified());
    EXPECT_EQ(file->GetDataAreaID(), QString());
    EXPECT_EQ(file->GetUserID(), QStringLiteral("user"));

    auto doc = file->DataDocByID(QStringLiteral("DOC1"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->LastError(), interfaces::dderr_none);
    EXPECT_EQ(doc->GetFormulSymbol(), QStringLiteral("PIT11"));
    EXPECT_EQ(doc->GetDataAreaID(), QStringLiteral("2025,FIRMA"));
    EXPECT_EQ(doc->GetParentDataDocsID(), QStringLiteral("P1;P2"));
    EXPECT_EQ(doc->GetChildDataDocsID(), QStringLiteral("C1"));
    EXPECT_EQ(doc->GetUserCaption(), QStringLiteral("Zeznanie łódzkie")) << "Windows-1250 text";
    EXPECT_EQ(doc->GetAlias(), QStringLiteral("Kopia"));
    EXPECT_EQ(doc->GetDateSeparator(), QChar(u'-'));
    EXPECT_EQ(doc->GetDateFormat(), QStringLiteral("dd-MM-yyyy"));
    EXPECT_EQ(doc->GetDecimalSeparator(), QChar(u',')) << "a quoted character";
    // A separator that is not set is the null character, which callers must tell apart from a real
    // one.
    EXPECT_EQ(doc->GetThousandSeparator(), QChar(0)) << "an empty value";
    EXPECT_TRUE(doc->GetUpperCaseOutputText());
    EXPECT_EQ(doc->GetFontName(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(doc->GetFontStyles(), 0x05);
    EXPECT_EQ(doc->GetFontColor(), 0xFF112233u);
    EXPECT_TRUE(doc->GetAlwaysNullVisibleInCurrencyResult());
    EXPECT_FALSE(doc->GetAlwaysNullVisibleInNumbersResult());
    EXPECT_TRUE(doc->GetZakKwotBezDec());
    EXPECT_FALSE(doc->GetUseThousandSeparator());
    EXPECT_TRUE(doc->GetTerminatesAmountWithoutDecimal());
    EXPECT_EQ(doc->GetNotes(), QStringLiteral("Uwagi: zapłacić do 20."));
    EXPECT_EQ(doc->GetData(), QStringLiteral("Pole1=Żółć gęślą\r\nPole2=12 345,67\r\n"));
    EXPECT_EQ(doc->GetDataEx(QStringLiteral("Zal")), QStringLiteral("załącznik"));
    EXPECT_EQ(doc->GetDataExName(1), QStringLiteral("Podpis"));
    // The list ends every ID with a line break, the last one included.
    EXPECT_EQ(doc->HiddenInfoIDs()->GetAsString(), QStringLiteral("INFO1\r\nINFO2\r\n"));
    // Stored dates are day first: "01-02-2025" is 1 February and "03-04-2025" is 3 April. Reading
    // them month first would still give valid dates, so only values like these expose a swap.
    EXPECT_EQ(doc->GetDateCreate(), platform::EncodeDateTime(2025, 2, 1, 10, 20, 30, 0));
    EXPECT_EQ(doc->GetDateModify(), platform::EncodeDateTime(2025, 4, 3, 11, 22, 33, 0));
}

TEST_P(DataFileTest, ADamagedRecordIsListedAndFlaggedAmongGoodOnes)
{
    CopyFixture(kTable);
    auto file = Open();
    // One row for each record, in the order of the table. A null data pointer means the text is
    // not compared, whereas "" demands that it is empty.
    struct Expect
    {
        const char* id;
        interfaces::TDataDocError error;
        const char* data;
    };
    const Expect expected[] = {
        {"DOC1", interfaces::dderr_none, nullptr},
        {"DOC2", interfaces::dderr_SKError, "Pole1=Łódź\r\n"}, // its DateCreate was edited by hand
        {"DOC3", interfaces::dderr_none, "Pole1=stare\r\nPole2=dane\r\n"}, // the older [Data_] section
        {"DOC4", interfaces::dderr_DataError, ""}, // packed data that does not unpack
        {"DOC5", interfaces::dderr_none, ""}, // no data, no SK
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].id);
        auto doc = file->GetDataDocs(i);
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->GetID(), QString::fromLatin1(expected[i].id)) << "load order";
        EXPECT_EQ(doc->LastError(), expected[i].error);
        if (expected[i].data) {
            EXPECT_EQ(doc->GetData(), QString::fromUtf8(expected[i].data));
        }
    }
    // An index past the end gives a null pointer, so callers can test the result instead of
    // comparing with the count first.
    EXPECT_FALSE(file->GetDataDocs(5));
    auto quoted = file->DataDocByID(QStringLiteral("DOC5"));
    EXPECT_EQ(quoted->GetDateSeparator(), QChar(0)) << "three double quotes keep the defaults";
    EXPECT_EQ(quoted->GetDecimalSeparator(), QChar(0));
}

TEST_P(DataFileTest, ALowerCaseSKFailsTheExactComparison)
{
    CopyFixture(kTable);
    // The stored SK is 33EA1BE8, so only the case of its letters changes. It has to be written
    // before Open(), because the check is made while loading.
    Db()->WriteString(kTable, QStringLiteral("Doc_DOC1"), QStringLiteral("SK"), QStringLiteral("33ea1be8"));
    auto file = Open();
    EXPECT_EQ(file->DataDocByID(QStringLiteral("DOC1"))->LastError(), interfaces::dderr_SKError);
}

TEST_P(DataFileTest, EveryFieldSurvivesASaveAndALoad)
{
    // There is no table for this ID yet: the file starts empty and the first Post() creates it.
    auto file = Open(QStringLiteral("VAT7"));
    file->SetTitle(QStringLiteral("Deklaracja VAT-7"));
    auto doc = file->NewDataDoc(QStringLiteral("N1"), QStringLiteral("VAT7"));
    // A new record can be found by its ID at once, before anything is saved.
    EXPECT_FALSE(file->DataDocByID(QStringLiteral("N1")).Get() == nullptr);
    doc->SetAlwaysNullVisibleInCurrencyResult(true);
    doc->SetAlwaysNullVisibleInNumbersResult(true);
    doc->SetZakKwotBezDec(true);
    doc->SetData(QStringLiteral("Pole=ąęśćżź\r\nDruga=\"x\"\r\n"));
    doc->SetDateFormat(QStringLiteral("yyyy-MM-dd"));
    doc->SetDateSeparator(u'/');
    doc->SetDecimalSeparator(u'.');
    doc->SetThousandSeparator(QChar(0x00A0));
    doc->SetFontColor(0x80FF0000u);
    doc->SetFontName(QStringLiteral("Courier New"));
    doc->SetFontStyles(0x0F);
    doc->SetNotes(QStringLiteral("Notatka\r\nw dwóch wierszach"));
    doc->SetParentDataDocsID(QStringLiteral("R1"));
    doc->SetChildDataDocsID(QStringLiteral("K1;K2"));
    doc->SetTerminatesAmountWithoutDecimal(true);
    doc->SetUpperCaseOutputText(true);
    doc->SetUseThousandSeparator(false);
    doc->SetUserCaption(QStringLiteral("Deklaracja za styczeń"));
    doc->SetDataAreaID(QStringLiteral("Z,A"));
    doc->SetAlias(QStringLiteral("Styczeń"));
    doc->SetDataEx(QStringLiteral("Zal"), QStringLiteral("dane\r\nzałącznika"));
    doc->HiddenInfoIDs()->Add(QStringLiteral("H1"));
    // Milliseconds are zero because the stored date text ends at seconds; any other value could
    // not come back equal.
    const platform::TDateTime created = platform::EncodeDateTime(2024, 1, 2, 3, 4, 5, 0);
    const platform::TDateTime modified = platform::EncodeDateTime(2024, 6, 7, 8, 9, 10, 0);
    doc->SetDateCreate(created);
    doc->SetDateModify(modified);
    // True keeps the two dates set above. With false the creation and modification dates would be
    // stamped by the save, and the comparisons after reloading would fail.
    ASSERT_TRUE(file->Post(true));
    EXPECT_FALSE(file->IsModified());
    file.Reset();

    Reopen();
    auto again = Open(QStringLiteral("VAT7"));
    ASSERT_EQ(again->DataDocCount(), 1);
    EXPECT_TRUE(again->DataOK());
    EXPECT_EQ(again->GetTitle(), QStringLiteral("Deklaracja VAT-7"));
    auto d = again->GetDataDocs(0);
    EXPECT_EQ(d->LastError(), interfaces::dderr_none);
    EXPECT_TRUE(d->GetAlwaysNullVisibleInCurrencyResult());
    EXPECT_TRUE(d->GetAlwaysNullVisibleInNumbersResult());
    EXPECT_TRUE(d->GetZakKwotBezDec());
    EXPECT_EQ(d->GetData(), QStringLiteral("Pole=ąęśćżź\r\nDruga=\"x\"\r\n"));
    EXPECT_EQ(d->GetDateFormat(), QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(d->GetDateSeparator(), QChar(u'/'));
    EXPECT_EQ(d->GetDecimalSeparator(), QChar(u'.'));
    EXPECT_EQ(d->GetThousandSeparator(), QChar(0x00A0));
    EXPECT_EQ(d->GetFontColor(), 0x80FF0000u);
    EXPECT_EQ(d->GetFontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(d->GetFontStyles(), 0x0F);
    EXPECT_EQ(d->GetNotes(), QStringLiteral("Notatka\r\nw dwóch wierszach"));
    EXPECT_EQ(d->GetParentDataDocsID(), QStringLiteral("R1"));
    EXPECT_EQ(d->GetChildDataDocsID(), QStringLiteral("K1;K2"));
    EXPECT_TRUE(d->GetTerminatesAmountWithoutDecimal());
    EXPECT_TRUE(d->GetUpperCaseOutputText());
    EXPECT_FALSE(d->GetUseThousandSeparator());
    EXPECT_EQ(d->GetUserCaption(), QStringLiteral("Deklaracja za styczeń"));
    // Set as "Z,A" and returned as "A,Z": the list of areas is put in order, so callers must not
    // rely on getting back the exact text they gave.
    EXPECT_EQ(d->GetDataAreaID(), QStringLiteral("A,Z"));
    EXPECT_EQ(d->GetAlias(), QStringLiteral("Styczeń"));
    EXPECT_EQ(d->GetDataEx(QStringLiteral("Zal")), QStringLiteral("dane\r\nzałącznika"));
    EXPECT_TRUE(d->HiddenInfoIDs()->IsID(QStringLiteral("H1")));
    EXPECT_EQ(d->GetDateCreate(), created);
    EXPECT_EQ(d->GetDateModify(), modified);

    // The stored forms of the table.
    const QString s = QStringLiteral("Doc_N1");
    const QString t = QStringLiteral("D_VAT7.dta");
    // Styles are stored as two hex digits, so 15 becomes "0F" with its leading zero, unlike the
    // SK, which drops leading zeros.
    EXPECT_EQ(Read(t, s, QStringLiteral("FontStyles")), QStringLiteral("0F"));
    EXPECT_EQ(Read(t, s, QStringLiteral("FontColor")), QStringLiteral("80FF0000"));
    // An untouched flag leaves this key out, as the next test shows, so false has to be written
    // explicitly.
    EXPECT_EQ(Read(t, s, QStringLiteral("UseThSep")), QStringLiteral("0"));
    EXPECT_EQ(Read(t, s, QStringLiteral("DataExNames")), QStringLiteral("Zal"));
    // The SK is worked out from the date texts exactly as they stand in the table and from the
    // unpacked data, not from the packed Data value.
    EXPECT_EQ(Read(t, s, QStringLiteral("SK")),
              store::DataDocSK(Read(t, s, QStringLiteral("DateCreate")), Read(t, s, QStringLiteral("DateModify")),
                               d->GetData()));
    // DocList maps each record's ID to its form symbol and is what makes the record part of the
    // table; its fields are in the Doc_ section.
    EXPECT_EQ(Read(t, QStringLiteral("DocList"), QStringLiteral("N1")), QStringLiteral("VAT7"));
    EXPECT_EQ(Read(t, QStringLiteral("Params"), QStringLiteral("ID")), QStringLiteral("VAT7"));
    EXPECT_EQ(Lines(t, QStringLiteral("HiddenInfo_N1")), QStringList{QStringLiteral("H1")});
}

// Flags at their defaults, empty notes, alias and parents get no key, while separators, format and
// font are written even when unset. The lists are compared in order, so a moved key fails just
// like an added one.
TEST_P(DataFileTest, DefaultFlagsLeaveTheirKeysOutAndTheKeysKeepTheirOrder)
{
    auto file = Open(QStringLiteral("X"));
    auto doc = file->NewDataDoc(QStringLiteral("R"), QStringLiteral("X"));
    doc->SetData(QStringLiteral("a=1"));
    ASSERT_TRUE(file->Post(false));
    QStringList names;
    // Cuts at the first equals sign, since a value may contain more of them.
    for (const QString& line : Lines(QStringLiteral("D_X.dta"), QStringLiteral("Doc_R")))
        names.append(line.left(line.indexOf(u'=')));
    const QStringList expected{QStringLiteral("Symbol"),     QStringLiteral("ID"),        QStringLiteral("DataArea"),
                               QStringLiteral("Name"),       QStringLiteral("DateSep"),   QStringLiteral("DateFormat"),
                               QStringLiteral("DecSep"),     QStringLiteral("ThSep"),     QStringLiteral("FontName"),
                               QStringLiteral("FontStyles"), QStringLiteral("FontColor"), QStringLiteral("DateCreate"),
                               QStringLiteral("DateModify"), QStringLiteral("SK"),        QStringLiteral("Data")};
    EXPECT_EQ(names, expected);
}

TEST_P(DataFileTest, PostWithoutChangesWritesNothing)
{
    CopyFixture(kTable);
    const QFileInfo before(DataDir() + kTable);
    auto file = Open();
    // Having nothing to save counts as success, so callers need not ask IsModified() first. The
    // index table is not created either.
    EXPECT_TRUE(file->Post(false));
    Reopen();
    const QFileInfo after(DataDir() + kTable);
    EXPECT_EQ(after.lastModified(), before.lastModified());
    EXPECT_EQ(after.size(), before.size());
    EXPECT_FALSE(QFileInfo::exists(DataDir() + kTableIndex));
}

TEST_P(DataFileTest, OnlyTheChangedRecordIsRewritten)
{
    CopyFixture(kTable);
    // Taken before the file is opened, so the comparison covers the effects of both loading and
    // saving.
    const QStringList untouched = Lines(kTable, QStringLiteral("Doc_DOC5"));
    auto file = Open();
    file->DataDocByID(QStringLiteral("DOC1"))->SetUserCaption(QStringLiteral("Nowy podpis"));
    ASSERT_TRUE(file->Post(false));
    Reopen();
    EXPECT_EQ(Lines(kTable, QStringLiteral("Doc_DOC5")), untouched);
    EXPECT_EQ(Read(kTable, QStringLiteral("Doc_DOC1"), QStringLiteral("Name")), QStringLiteral("Nowy podpis"));
    EXPECT_EQ(Read(kTable, QStringLiteral("Doc_DOC1"), QStringLiteral("DateCreate")),
              QStringLiteral("01-02-2025 10:20:30"))
        << "an existing creation date stays";
    EXPECT_EQ(Read(kTableIndex, QStringLiteral("Names"), QStringLiteral("DOC1")), QStringLiteral("Nowy podpis"));
    // The index gets entries for the records that were written, not for the whole table: DOC5 was
    // not changed and stays out.
    EXPECT_EQ(Read(kTableIndex, QStringLiteral("Names"), QStringLiteral("DOC5")), QStringLiteral("<missing>"));
    // DOC1 has the parents "P1;P2", yet the index holds "1": neither the list nor its length.
    EXPECT_EQ(Read(kTableIndex, QStringLiteral("Parents"), QStringLiteral("DOC1")), QStringLiteral("1"));
    // Two entries belong to the file and not to a record: its title under its ID, and its ID under
    // the table name.
    EXPECT_EQ(Read(kTableIndex, QStringLiteral("ShortNames"), QStringLiteral("PIT11")),
              QStringLiteral("PIT-11 informacja"));
    EXPECT_EQ(Read(kTableIndex, QStringLiteral("DocIndex"), kTable), QStringLiteral("PIT11"));
    auto again = Open();
    // Saving a sound record renews its SK along with the dates, so it passes the check on the next
    // load.
    EXPECT_EQ(again->DataDocByID(QStringLiteral("DOC1"))->LastError(), interfaces::dderr_none);
}

TEST_P(DataFileTest, ARenameByAliasIsSaved)
{
    CopyFixture(kTable);
    auto file = Open();
    // The alias alone must mark the record as changed. Otherwise Post(false) would find nothing to
    // write and the new name would be lost.
    file->DataDocByID(QStringLiteral("DOC5"))->SetAlias(QStringLiteral("Inna nazwa"));
    ASSERT_TRUE(file->Post(false));
    Reopen();
    EXPECT_EQ(Open()->DataDocByID(QStringLiteral("DOC5"))->GetAlias(), QStringLiteral("Inna nazwa"));
}

TEST_P(DataFileTest, ARecordFailingItsCheckKeepsItsSKUnlessSavedWithItsDates)
{
    CopyFixture(kTable);
    const QString s = QStringLiteral("Doc_DOC2");
    const QString storedSK = Read(kTable, s, QStringLiteral("SK"));
    auto file = Open();
    auto doc = file->DataDocByID(QStringLiteral("DOC2"));
    doc->SetUserCaption(QStringLiteral("Zmieniony"));
    ASSERT_TRUE(file->Post(false));
    // The old SK stays although the record was rewritten. A fresh one would match the edited
    // creation date and hide the damage at the next load.
    EXPECT_EQ(Read(kTable, s, QStringLiteral("SK")), storedSK);
    EXPECT_EQ(Read(kTable, s, QStringLiteral("DateCreate")), QStringLiteral("05-06-2025 08:00:00"));
    EXPECT_NE(Read(kTable, s, QStringLiteral("DateModify")), QStringLiteral("05-06-2025 09:00:00"));
    Reopen();
    file = Open();
    doc = file->DataDocByID(QStringLiteral("DOC2"));
    EXPECT_EQ(doc->LastError(), interfaces::dderr_SKError) << "reported again";
    EXPECT_EQ(doc->GetUserCaption(), QStringLiteral("Zmieniony"));

    doc->SetNotes(QStringLiteral("naprawione"));
    // Saving with the record's own dates accepts them as they are, so a new SK is written and the
    // error is gone after reloading.
    ASSERT_TRUE(file->Post(true));
    Reopen();
    file = Open();
    EXPECT_EQ(file->DataDocByID(QStringLiteral("DOC2"))->LastError(), interfaces::dderr_none);
    EXPECT_TRUE(file->DataDocByID(QStringLiteral("DOC3"))->LastError() == interfaces::dderr_none);
}

// A record whose data did not unpack: nobody changed it, its section stays as stored;
// a changed caption or alias is written while the damaged data, its dates and SK stay;
// new data from the caller is written with the rest and the record is sound again.
TEST_P(DataFileTest, ARecordThatDidNotUnpackIsWrittenOnlyWithWhatTheCallerChanged)
{
    // One way of changing the damaged record and what its section must hold afterwards.
    struct Case
    {
        const char* name;
        std::function<void(interfaces::IFormularzeZUV_DataDoc&)> change; // empty: untouched
        const char* caption; // Name after the save
        bool dataGiven;
    };
    const Case cases[] = {
        {"untouched", {}, "Nie do odczytu", false},
        {"new caption and alias",
         [](interfaces::IFormularzeZUV_DataDoc& doc) {
             doc.SetUserCaption(QStringLiteral("Nowa nazwa"));
             doc.SetAlias(QStringLiteral("Alias"));
         },
         "Nowa nazwa", false},
        {"new data", [](interfaces::IFormularzeZUV_DataDoc& doc) { doc.SetData(QStringLiteral("Pole1=nowe\r\n")); },
         "Nie do odczytu", true},
    };
    const QString s = QStringLiteral("Doc_DOC4");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case needs the damaged record in its first state. The table is removed and the
        // database reopened before the fixture is copied, so nothing from the previous case
        // remains on disk or in memory.
        QFile::remove(DataDir() + kTable);
        Reopen();
        CopyFixture(kTable);
        const QStringList stored = Lines(kTable, s);
        auto file = Open();
        auto doc = file->DataDocByID(QStringLiteral("DOC4"));
        ASSERT_EQ(doc->LastError(), interfaces::dderr_DataError);
        if (c.change)
            c.change(*doc);
        ASSERT_TRUE(file->Post(false));
        Close(file);
        Reopen();
        // An empty std::function tests as false, which marks the untouched case: the whole section
        // must equal the stored lines, so the later checks are skipped.
        if (!c.change) {
            EXPECT_EQ(Lines(kTable, s), stored);
            continue;
        }
        EXPECT_EQ(Read(kTable, s, QStringLiteral("Name")), QString::fromUtf8(c.caption));
        // The file object is gone after this line, but the record is held by its own reference and
        // stays usable.
        auto again = Open()->DataDocByID(QStringLiteral("DOC4"));
        if (c.dataGiven) {
            EXPECT_EQ(again->LastError(), interfaces::dderr_none);
            EXPECT_EQ(again->GetData(), QStringLiteral("Pole1=nowe\r\n"));
        } else {
            EXPECT_EQ(Read(kTable, s, QStringLiteral("Alias")), QStringLiteral("Alias"));
            // These four belong together: writing new dates or a new SK next to data that could
            // not be read would make the damage look like a different fault.
            for (const char* key : {"Data", "SK", "DateCreate", "DateModify"})
                EXPECT_EQ(Read(kTable, s, QString::fromLatin1(key)),
                          stored.filter(QString::fromLatin1(key) + u'=').value(0).section(u'=', 1))
                    << key << " stays as stored";
            EXPECT_EQ(again->LastError(), interfaces::dderr_DataError);
        }
    }
}

TEST_P(DataFileTest, ExtraDataThatDoesNotUnpackMarksTheRecordReadInPart)
{
    CopyFixture(kTable);
    // The text is not packed data, so unpacking this one name fails. It is written before Open(),
    // which reads it while loading.
    Db()->WriteString(kTable, QStringLiteral("Doc_DOC1"), QStringLiteral("DataEx_Zal"), QStringLiteral("zepsute"));
    auto file = Open();
    auto doc = file->DataDocByID(QStringLiteral("DOC1"));
    // The error belongs to this record alone; DOC3 in the same file loads without one.
    EXPECT_EQ(doc->LastError(), interfaces::dderr_DataError);
    EXPECT_EQ(doc->GetDataEx(QStringLiteral("Podpis")), QStringLiteral("Jan Kowalski")) << "the other names load";
    EXPECT_EQ(file->DataDocByID(QStringLiteral("DOC3"))->LastError(), interfaces::dderr_none);
    doc->SetNotes(QStringLiteral("zmiana"));
    ASSERT_TRUE(file->Post(false));
    EXPECT_EQ(Read(kTable, QStringLiteral("Doc_DOC1"), QStringLiteral("DataEx_Zal")), QStringLiteral("zepsute"))
        << "the extra data that did not unpack stays as stored";
    // Notes are stored packed, so the expected text goes through the same packing.
    EXPECT_EQ(Read(kTable, QStringLiteral("Doc_DOC1"), QStringLiteral("Notes")),
              QString::fromLatin1(core::PackString(QStringLiteral("zmiana"), false)))
        << "the caller's change is written";
}

TEST_P(DataFileTest, RefreshReloadsRecordsAnotherProgramWrote)
{
    if (UseFacade())
        GTEST_SKIP() << "the facade reloads nothing";
    CopyFixture(kTable);
    auto file = Open();
    auto old = file->DataDocByID(QStringLiteral("DOC5"));
    {
        // Another program's database saves a new caption a second later.
        auto other = NewDb();
        other->WriteString(kTable, QStringLiteral("Doc_DOC5"), QStringLiteral("Name"), QStringLiteral("Z zewnątrz"));
        other->Flush();
    }
    QThread::msleep(1100);
    // Refresh() puts new record objects into the file and leaves the old ones as they were.
    // Callers must fetch a record again by its ID to see the new values.
    file->Refresh();
    EXPECT_EQ(file->DataDocByID(QStringLiteral("DOC5"))->GetUserCaption(), QStringLiteral("Z zewnątrz"));
    EXPECT_EQ(old->GetUserCaption(), QStringLiteral("Pusty")) << "holders keep the old record";
}

TEST_P(DataFileTest, TheOlderDataSectionGivesWayToTheDataKey)
{
    CopyFixture(kTable);
    auto file = Open();
    file->DataDocByID(QStringLiteral("DOC3"))->SetUserCaption(QStringLiteral("Nowy"));
    ASSERT_TRUE(file->Post(false));
    Reopen();
    // Changing only the caption is enough to move the data: the old section is dropped and its
    // text goes packed into the Data key. Leaving both would give the record two sources of data.
    EXPECT_TRUE(Lines(kTable, QStringLiteral("Data_DOC3")).isEmpty());
    EXPECT_EQ(core::UnpackString(Read(kTable, QStringLiteral("Doc_DOC3"), QStringLiteral("Data")).toLatin1(), false),
              QStringLiteral("Pole1=stare\r\nPole2=dane\r\n"));
    EXPECT_EQ(Open()->DataDocByID(QStringLiteral("DOC3"))->LastError(), interfaces::dderr_none);
}

TEST_P(DataFileTest, SavingTwiceWithoutTheRecordsDatesKeepsTheFirstCreationDate)
{
    auto file = Open(QStringLiteral("X"));
    auto doc = file->NewDataDoc(QStringLiteral("R"), QStringLiteral("X"));
    doc->SetData(QStringLiteral("a"));
    ASSERT_TRUE(file->Post(false));
    const QString first = Read(QStringLiteral("D_X.dta"), QStringLiteral("Doc_R"), QStringLiteral("DateCreate"));
    // A date far from today makes a wrong save easy to see: Post(false) must keep the stored
    // creation date and ignore this one. The new data below gives the second save something to
    // write.
    doc->SetDateCreate(platform::EncodeDateTime(2000, 1, 1, 0, 0, 0, 0));
    doc->SetData(QStringLiteral("b"));
    ASSERT_TRUE(file->Post(false));
    EXPECT_EQ(Read(QStringLiteral("D_X.dta"), QStringLiteral("Doc_R"), QStringLiteral("DateCreate")), first);
}

TEST_P(DataFileTest, RemovingARecordDropsItsSectionsAndIndexEntries)
{
    CopyFixture(kTable);
    auto file = Open();
    // Only saved changes bring a record into the index, so this save is needed first; without it
    // the checks for missing index entries would pass with nothing to remove.
    file->DataDocByID(QStringLiteral("DOC1"))->SetUserCaption(QStringLiteral("w indeksie"));
    ASSERT_TRUE(file->Post(false));
    auto doc = file->DataDocByID(QStringLiteral("DOC1"));
    // The result is the position the record had in the list, here 0. No Post() follows: removal
    // reaches the table by itself.
    EXPECT_EQ(file->RemoveDataDoc(doc.Get()), 0);
    EXPECT_EQ(file->DataDocCount(), 4);
    Reopen();
    EXPECT_EQ(Read(kTable, QStringLiteral("DocList"), QStringLiteral("DOC1")), QStringLiteral("<missing>"));
    EXPECT_TRUE(Lines(kTable, QStringLiteral("Doc_DOC1")).isEmpty());
    EXPECT_TRUE(Lines(kTable, QStringLiteral("HiddenInfo_DOC1")).isEmpty());
    for (const char* section : {"Symbols", "Names", "DataAreas", "CreationDates", "ModificationDates", "Parents"})
        EXPECT_EQ(Read(kTableIndex, QString::fromLatin1(section), QStringLiteral("DOC1")), QStringLiteral("<missing>"))
            << section;

    // A record that is not in the list still loses its stored keys.
    auto stranger = IntfPtr<store::TFormularzeZUV_DataDoc>(
        core::New<store::TFormularzeZUV_DataDoc>(QStringLiteral("DOC3"), QString()));
    file = Open();
    // The object was made outside the file and shares only its ID with a stored record. The result
    // is -1, yet the stored sections go, including the older data section, so the ID alone decides
    // what is erased.
    EXPECT_EQ(file->RemoveDataDoc(stranger.Get()), -1);
    Reopen();
    EXPECT_TRUE(Lines(kTable, QStringLiteral("Doc_DOC3")).isEmpty());
    EXPECT_TRUE(Lines(kTable, QStringLiteral("Data_DOC3")).isEmpty());
}

TEST_P(DataFileTest, AFailedWriteKeepsTheChangesForTheNextPost)
{
    auto file = Open(QStringLiteral("X"));
    file->NewDataDoc(QStringLiteral("R"), QStringLiteral("X"))->SetData(QStringLiteral("a"));
    // The data folder becomes a plain file: nothing can be written under it.
    ASSERT_TRUE(QDir(DataDir()).removeRecursively());
    {
        QFile blocker(dir_.filePath(QStringLiteral("dane")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    ui_.BoxAnswers = {2, 2, 2}; // cancel the question to retry
    EXPECT_FALSE(file->Post(false));
    // The record stays marked as changed, so the Post() further down succeeds without a new edit.
    // Clearing the mark before the write was confirmed would lose the record.
    EXPECT_TRUE(file->IsModified());
    EXPECT_FALSE(file->GetErrors().isEmpty());

    ASSERT_TRUE(QFile::remove(dir_.filePath(QStringLiteral("dane"))));
    ASSERT_TRUE(QDir().mkpath(DataDir()));
    EXPECT_TRUE(file->Post(false));
    EXPECT_FALSE(file->IsModified());
    Reopen();
    EXPECT_EQ(Read(QStringLiteral("D_X.dta"), QStringLiteral("DocList"), QStringLiteral("R")), QStringLiteral("X"));
}

// Neither the table nor a recovery copy can be written: the database has nothing to
// report, and the failed Post still says why.
TEST_P(DataFileTest, AFailedPostAlwaysCarriesItsMessage)
{
    auto file = Open(QStringLiteral("X"));
    file->NewDataDoc(QStringLiteral("R"), QStringLiteral("X"))->SetData(QStringLiteral("a"));
    // Blocks the recovery folder as well as the data folder, one step further than the test above.
    for (const QString& folder : {QStringLiteral("dane"), QStringLiteral("tmp")}) {
        QDir(dir_.filePath(folder)).removeRecursively();
        QFile blocker(dir_.filePath(folder));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    ui_.BoxAnswers = {2, 2, 2, 2};
    EXPECT_FALSE(file->Post(false));
    const QString errors = file->GetErrors();
    // The message has to name the table, as it is all the caller learns about the failure.
    EXPECT_TRUE(errors.contains(QStringLiteral("D_X.dta"))) << errors.toStdString();
    EXPECT_TRUE(file->IsModified());
    for (const QString& folder : {QStringLiteral("dane"), QStringLiteral("tmp")})
        ASSERT_TRUE(QFile::remove(dir_.filePath(folder)));
    // Only the data folder is made again; a save that works does not need the recovery folder.
    ASSERT_TRUE(QDir().mkpath(DataDir()));
    EXPECT_TRUE(file->Post(false));
}

TEST_P(DataFileTest, ImportModeWritesEvenWithoutChangesAndMoveToReordersInMemory)
{
    CopyFixture(kTable);
    auto file = Open();
    auto last = file->GetDataDocs(4);
    // Moves DOC5 from the last place to the first. This changes the order in the object only, as
    // the last check shows with DOC1 still leading the stored list.
    file->MoveTo(last.Get(), 0);
    EXPECT_EQ(file->GetDataDocs(0)->GetID(), QStringLiteral("DOC5"));
    file->SetImportMode(true);
    EXPECT_TRUE(file->GetImportMode());
    ASSERT_TRUE(file->Post(false));
    Reopen();
    // No record was edited, so the new date in Params comes from import mode forcing the write.
    EXPECT_NE(Read(kTable, QStringLiteral("Params"), QStringLiteral("DateModify")),
              QStringLiteral("03-04-2025 11:22:33"));
    EXPECT_EQ(Lines(kTable, QStringLiteral("DocList")).first(), QStringLiteral("DOC1=PIT11")) << "stored order stays";
}

TEST_P(DataFileTest, ReleaseSavesWhatIsLeft)
{
    {
        auto file = Open(QStringLiteral("X"));
        file->NewDataDoc(QStringLiteral("R"), QStringLiteral("X"))->SetData(QStringLiteral("a"));
    }
    Reopen();
    EXPECT_EQ(Read(QStringLiteral("D_X.dta"), QStringLiteral("DocList"), QStringLiteral("R")), QStringLiteral("X"));
}

TEST_P(DataFileTest, AnEmptyIDBecomesAUniqueOne)
{
    auto file = Open(QString());
    EXPECT_FALSE(file->GetID().isEmpty());
    // The generated ID also names the table, so two files opened without an ID do not end up in
    // the same one.
    EXPECT_EQ(file->TableName(), QStringLiteral("D_") + file->GetID() + QStringLiteral(".dta"));
}

// The function gives the two runs readable names, as in
// "Databases/DataFileTest.ReleaseSavesWhatIsLeft/Core". GoogleTest requires such names to be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Databases, DataFileTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Facade" : "Core"; });

} // namespace
