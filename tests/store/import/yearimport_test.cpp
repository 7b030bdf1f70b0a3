/*
 * Imports the files of an old program's year into a temporary database and checks what arrives
 * there. The first tests cover the helpers alone: the date reader, the queue of documents still to
 * import and the sets that relate documents. The YearImport tests write old files with WriteOld(),
 * prepare an importer with Configure() and call ImportData(). They then read the importer's
 * errors, the documents opened by host_, the stored records, and the messages and progress kept in
 * report_ and progress_. DANEFORM.FRI leads from a form symbol to its data file, whose [spis]
 * section lists the document IDs with their dates.
 */
#include "store/import/yearimport.h"
#include "tests/store/import/yearimport_fakes.h"
#include "tests/store/manager/manager_fixture.h"

#include "core/ini/fastinifile.h"
#include "platform/runtime/text.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using platform::EncodeDate;
using platform::EncodeDateTime;
using platform::IntfPtr;
using store::OldZUVDateToDateTime;
using store::TDoImportu;
using store::TImportYearFromOldZUV;
using store::TRDoImportu;
using testsupport::TFakeYearImportHost;
using testsupport::TImportDocument;
using namespace interfaces;

// The pair the old programs write for a line break (bytes 255 and 254 of Windows-1250).
const QString BR = QStringLiteral(u"\u02D9\u0163");
// The decimal and thousand separators of stored amounts, a middle dot and a no-break space. The
// old "1 234,5" is stored with the no-break space after the 1 and the middle dot before the 5.
const QString SYS_DEC = QStringLiteral(u"\u00B7");
const QString SYS_TH = QStringLiteral(u"\u00A0");

// The text is cut by position: four characters for the year, two each for month and day, then the
// time. A day that does not exist gives 0, while a bad time costs only the time.
TEST(OldZUVDates, FourteenDigitsWithOptionalTime)
{
    struct Case
    {
        const char* text;
        platform::TDateTime expected;
    };
    // In the last row the four characters of the year are "#7E8", and hexadecimal 7E8 is 7*256 +
    // 14*16 + 8 = 2024. The row "2024030525" has 25 as its hour, so the date is kept at midnight.
    const Case cases[] = {
        {"20240305101112", EncodeDateTime(2024, 3, 5, 10, 11, 12, 0)},
        {"20240305", EncodeDate(2024, 3, 5)}, // no time: the day at midnight
        {"2024030525", EncodeDate(2024, 3, 5)}, // an invalid time: the date alone
        {"20241305101112", 0}, // month 13
        {"20240230", 0},
        {"", 0},
        {"abcd0101", 0},
        {"#7E80305", EncodeDate(2024, 3, 5)}, // a part led by "#" is hexadecimal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OldZUVDateToDateTime(QString::fromLatin1(c.text)), c.expected);
    }
}

// First and Next move a position through the queue and hand out copies of the records; Delete acts
// on the record at that position.
TEST(DoImportuQueue, KeepsEachIDOnceAndSkipsDeletedRecords)
{
    TDoImportu q;
    q.Add(QStringLiteral("A"), 2020, 1, 2, 2024, QStringLiteral("X"));
    q.Add(QStringLiteral("B"), 2021, 1, 2, 2024, QStringLiteral("X"));
    q.Add(QStringLiteral("A"), 1999, 9, 9, 1999, QStringLiteral("Y")); // already queued
    EXPECT_EQ(q.Count(), 2);
    TRDoImportu r;
    ASSERT_TRUE(q.First(r));
    // The first entry for an ID wins: the second Add of A did not change its year from 2020 to
    // 1999.
    EXPECT_EQ(r.ID, QStringLiteral("A"));
    EXPECT_EQ(r.Year, 2020);
    // Deletes A while the walk stands on it. The walk must go on with B, neither skipping it nor
    // starting again.
    q.Delete();
    ASSERT_TRUE(q.Next(r));
    EXPECT_EQ(r.ID, QStringLiteral("B"));
    EXPECT_FALSE(q.Next(r));
    EXPECT_EQ(q.Count(), 1);

    // A deleted ID may be queued again; Remove drops listed IDs only.
    TDoImportu other;
    other.Add(QStringLiteral("A"), 2022, 3, 2, 2024, QStringLiteral("X"));
    other.Add(QStringLiteral("C"), 2022, 3, 2, 2024, QStringLiteral("X"));
    // B is left in the queue and A was deleted, so both records of other are taken: 1 + 2 = 3.
    q.Append(other);
    EXPECT_EQ(q.Count(), 3);
    q.Remove({QStringLiteral("B"), QStringLiteral("nieznany")});
    QStringList ids;
    // The year is part of the text to show which A is in the queue: the new one of 2022 and not
    // the deleted one of 2020.
    for (bool ok = q.First(r); ok; ok = q.Next(r))
        ids << r.ID + QString::number(r.Year);
    EXPECT_EQ(ids, (QStringList{QStringLiteral("A2022"), QStringLiteral("C2022")}));
    q.Clear();
    EXPECT_EQ(q.Count(), 0);
    EXPECT_FALSE(q.First(r));
}

TEST(Zestawy, ParentsAndChildrenInTheFilesOrder)
{
    // Section ZESTAW_A is the set whose parent is A, and its plain keys are the members. Keys that
    // begin with "!" carry details of a member, such as its alias and year, and must not be taken
    // for members. INNE_X lacks the prefix, so C9 belongs to no set.
    std::shared_ptr<core::TFastMemIniFile> ini = core::TFastMemIniFile::CreateFromString(
        QStringLiteral("[ZESTAW_A]\r\nA=1\r\nC2=1\r\nC1=1\r\n!alias_C1=Pierwszy\r\n!rok_C1=2023\r\n"
                       "[Zestaw_B]\r\nC1=1\r\n[INNE_X]\r\nC9=1\r\n"));
    store::TZestawy sets(ini);
    QStringList ids;
    // C2 stands before C1 in the section and stays there: the order is that of the file and not
    // sorted.
    ASSERT_TRUE(sets.GetChilds(QStringLiteral("A"), ids));
    EXPECT_EQ(ids, (QStringList{QStringLiteral("C2"), QStringLiteral("C1")})) << "the parent's own line is no child";
    ASSERT_TRUE(sets.GetParents(QStringLiteral("C1"), ids));
    EXPECT_EQ(ids, QStringList{QStringLiteral("A")}) << "the parent of the first entry";
    EXPECT_FALSE(sets.GetParents(QStringLiteral("C9"), ids));
    // C1 is a member of sets but has none of its own, which gives false.
    EXPECT_FALSE(sets.GetChilds(QStringLiteral("C1"), ids));
    EXPECT_EQ(sets.GetAlias(QStringLiteral("A"), QStringLiteral("C1")), QStringLiteral("Pierwszy"));
    EXPECT_EQ(sets.GetRok(QStringLiteral("A"), QStringLiteral("C1")), 2023);
    EXPECT_EQ(sets.GetPodatnikIndex(QStringLiteral("A"), QStringLiteral("C1")), 0) << "absent reads 0";
}

// Holds the database, the folder of one taxpayer's old data and a host that knows two forms. An
// importer made in a test borrows all of these and must be gone before the fixture is.
class YearImport : public testsupport::ManagerTest
{
protected:
    void SetUp() override
    {
        // Comes first, because Manager() and Path() belong to the base fixture.
        testsupport::ManagerTest::SetUp();
        db_ = Manager();
        base_ = Path(QStringLiteral("old/DANE0001.OBS"));
        // Covers the value types the importer writes in different ways. There is no field 99 here,
        // although WriteFullYear() writes one, and that must pass without an error. VAT-7 is not
        // listed, so it acts as a form without a module.
        host_.forms[QStringLiteral("PIT-37")] = {{QStringLiteral("1"), vt_Text},     {QStringLiteral("2"), vt_Currency},
                                                 {QStringLiteral("3"), vt_Date},     {QStringLiteral("4"), vt_Text},
                                                 {QStringLiteral("5"), vt_Bool},     {QStringLiteral("6"), vt_Float},
                                                 {QStringLiteral("7"), vt_Currency}, {QStringLiteral("8"), vt_Bits},
                                                 {QStringLiteral("9"), vt_Date},     {QStringLiteral("10"), vt_Int}};
        host_.forms[QStringLiteral("PIT/O")] = {{QStringLiteral("1"), vt_Text}};
    }

    // Writes an old program's text in Windows-1250 with CR LF line ends.
    void WriteOld(const QString& relative, const QStringList& lines)
    {
        // The path hangs on base_ at the time of the call, so a test can point base_ elsewhere for
        // a moment to write another taxpayer's files.
        const QString file = base_ + u'/' + relative;
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        // A failed ASSERT leaves this helper only; the test itself goes on and then fails on the
        // missing file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(platform::EncodeCp1250(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }

    // Sets what ImportData() needs and must run before it. The year picks the folder, so 2024
    // reads ROK2024. The callbacks capture this, which is why an importer belongs inside the test
    // body.
    void Configure(TImportYearFromOldZUV& imp, uint16_t year = 2024)
    {
        imp.SetOldZUVDataBasePath(base_);
        imp.SetOldYear(year);
        imp.SetPodatnikIndex(1);
        imp.SetPodatnikOpis(QStringLiteral("Jan Kowalski"));
        imp.SetDataArea(QStringLiteral("OBSZAR"));
        imp.SetDBManager(db_.Get());
        imp.SetHost(&host_);
        imp.SetOnAddMessage([this](TImportYearFromOldZUV*, const QString& text, bool) { report_ << text; });
        imp.SetOnImportProgress(
            [this](TImportYearFromOldZUV*, int maxOne, int posOne, int maxAll, int posAll, bool& brk) {
                // Each pair is written as position/maximum, although the callback passes the
                // maximum first: "0/0 1/2" means that no document is under way and one of two
                // forms is done.
                progress_ << QStringLiteral("%1/%2 %3/%4").arg(posOne).arg(maxOne).arg(posAll).arg(maxAll);
                // The new entry is already counted. With breakAt_ = 1 the first report gives size
                // 1 and asks nothing; the second gives 2 and asks for the stop, as does each one
                // after it.
                if (breakAt_ >= 0 && progress_.size() > breakAt_)
                    brk = true;
            });
    }

    // Looks in the data area that Configure() sets; a document stored under another area is not
    // what this is meant to find. The result is null when there is no such document.
    IntfPtr<IFormularzeZUV_DataDoc> Stored(const QString& symbol, const QString& id)
    {
        return db_->GetDataFile(symbol, QString(), QStringLiteral("OBSZAR"))->DataDocByID(id);
    }

    // One form with one document full of the value kinds.
    void WriteFullYear()
    {
        // The date in [DatyFormul] becomes the document's creation date. The one in the data
        // file's own [spis] becomes its modification date.
        WriteOld(QStringLiteral("ROK2024/DANEFORM.FRI"),
                 {QStringLiteral("[spis]"), QStringLiteral("PIT-37=PIT37.DAT"), QStringLiteral("[DatyFormul]"),
                  QStringLiteral("DOC1=20240102030405")});
        // A line "pN" holds the text of field N, and p0 the notes of the whole document. The parts
        // p4/1, p4/10 and p4/2 stand out of numeric order here. The sections kwoty_DOC1,
        // wzory_DOC1 and DOC1_nota add an amount's items, a formula and a field's notes to the
        // fields they name.
        WriteOld(QStringLiteral("ROK2024/pit37.dat"), // found without regard to case
                 {QStringLiteral("[spis]"),
                  QStringLiteral("DOC1=20240305101112"),
                  QStringLiteral("[DOC1]"),
                  QStringLiteral("opis=Zeznanie roczne"),
                  QStringLiteral("p0=pierwsza") + BR + QStringLiteral("druga"),
                  QStringLiteral("p1=Jan") + BR + QStringLiteral("Kowalski"),
                  QStringLiteral("p2=1 234,5"),
                  QStringLiteral("p3=05.03.2024"),
                  QStringLiteral("p4/1=aa"),
                  QStringLiteral("p4/10=cc"),
                  QStringLiteral("p4/2=bb"),
                  QStringLiteral("p5=X"),
                  QStringLiteral("p6=2,5"),
                  QStringLiteral("p7=100,-"),
                  QStringLiteral("p8=3"),
                  QStringLiteral("p9=jutro"),
                  QStringLiteral("p10=7"),
                  QStringLiteral("p99=nieznane pole"),
                  QStringLiteral("zatw=1"),
                  QStringLiteral("bylWydruk=0"),
                  QStringLiteral("[kwoty_DOC1]"),
                  QStringLiteral("2=czynsz") + BR + QStringLiteral("1 000,5") + BR + QStringLiteral("prąd") + BR
                      + QStringLiteral("234"),
                  QStringLiteral("[wzory_DOC1]"),
                  QStringLiteral("p6=1.5+1"),
                  QStringLiteral("[DOC1_nota]"),
                  QStringLiteral("p5=uwaga") + BR + QStringLiteral("dalej")});
        // The section named after the document is taken over whole, as its lines joined by CR LF,
        // into the document's extra data under EDeklaracje.
        WriteOld(QStringLiteral("ROK2024/eTecla3.dta"),
                 {QStringLiteral("[DOC1]"), QStringLiteral("Stan=200"), QStringLiteral("Numer=ABC")});
    }

    IntfPtr<store::TFormularzeZUV_DBManager> db_;
    QString base_;
    TFakeYearImportHost host_;
    QStringList report_;
    QStringList progress_;
    // The index in progress_ of the first report that asks for a stop; a negative value asks for
    // none.
    int breakAt_ = -1;
};

// Follows one document from the old files to the stored record: first the text of each field, then
// the document's own data, then the record, and last the progress.
TEST_F(YearImport, FillsEveryFieldKindThroughItsPerFieldText)
{
    WriteFullYear();
    TImportYearFromOldZUV imp;
    Configure(imp);
    imp.ImportData(false);
    EXPECT_EQ(imp.ErrorCount(), 0) << report_.join(u'\n').toStdString();
    EXPECT_TRUE(imp.Importowane().Exists(QStringLiteral("DOC1")));
    EXPECT_EQ(report_.first(), QStringLiteral("Importowanie danych (1) dla formularza o symbolu: PIT-37"));

    ASSERT_EQ(host_.opened.size(), 1);
    TImportDocument& doc = *host_.opened.first();
    // Uses the field without a check for null, so it is good only for the symbols that SetUp()
    // lists for PIT-37.
    auto field = [&](const char* symbol) { return doc.engine->Field(QString::fromLatin1(symbol))->asString; };
    const QString brk = QStringLiteral(u"\u02D9");
    EXPECT_EQ(field("1"), QStringLiteral("V=Jan") + brk + QStringLiteral("Kowalski"));
    // The document's separators become the internal ones; the old text stays the output
    // text; the adder's amounts take "·" and U+00A0.
    EXPECT_EQ(field("2"),
              QStringLiteral("V=1") + SYS_TH + QStringLiteral("234") + SYS_DEC + QStringLiteral("5,\"O=1 234,5\",\"I=1")
                  + SYS_TH + QStringLiteral("234") + SYS_DEC + QStringLiteral("5=SUM(\"\"1") + SYS_TH
                  + QStringLiteral("000") + SYS_DEC + QStringLiteral("5=czynsz\"\",\"\"234=prąd\"\")\""));
    // The field takes this date, so the text the field itself gives back is written, without an
    // output part.
    EXPECT_EQ(field("3"), QStringLiteral("V=05.03.2024"));
    // The order is by number, 1, 2, 10. The order of the file, which is also that of plain text,
    // would give "aaccbb".
    EXPECT_EQ(field("4"), QStringLiteral("V=aabbcc")) << "parts joined by their number";
    // A switch keeps no value; its notes come with CR LF.
    EXPECT_EQ(field("5"), QStringLiteral("\"N=uwaga\r\ndalej\""));
    EXPECT_EQ(field("6"),
              QStringLiteral("V=2") + SYS_DEC + QStringLiteral("5,\"O=2,5\",I=1") + SYS_DEC + QStringLiteral("5+1"));
    // Only the comma of "100,-" is replaced and the dash stays. One such amount is enough to
    // switch the setting on for the whole document, although field 2 has a decimal place.
    EXPECT_EQ(field("7"), QStringLiteral("V=100") + SYS_DEC + QStringLiteral("-,\"O=100,-\",IT"));
    EXPECT_TRUE(doc.engine->zakKwotBezDec) << "an amount ending in \",-\"";
    EXPECT_EQ(field("8"), QStringLiteral("V=3"));
    EXPECT_EQ(field("9"), QStringLiteral("I=jutro,O=jutro")) << "a date the field does not take";
    EXPECT_EQ(field("10"), QStringLiteral("V=7,O=7,IT"));

    EXPECT_EQ(doc.caption, QStringLiteral("Zeznanie roczne"));
    // The pair for a line break becomes a single U+02D9 here, unlike in the notes of field 5,
    // which take CR LF.
    EXPECT_EQ(doc.notes, QStringLiteral("pierwsza") + brk + QStringLiteral("druga"));
    EXPECT_EQ(doc.dataEx.value(QStringLiteral("EDeklaracje")), QStringLiteral("Stan=200\r\nNumer=ABC"));
    // The lines zatw and bylWydruk are no fields: each goes into an extra data entry of its own
    // under a new name.
    EXPECT_EQ(doc.dataEx.value(QStringLiteral("UserSets")), QStringLiteral("DocApproved=1"));
    EXPECT_EQ(doc.dataEx.value(QStringLiteral("Print")), QStringLiteral("Approved=0"));
    // System values are on only around the one format-only calculation. The order matters: the
    // calculation must fall between the two switches.
    EXPECT_EQ(doc.engine->log,
              (QStringList{QStringLiteral("sys on"), QStringLiteral("calc 00010"), QStringLiteral("sys off")}));
    EXPECT_FALSE(doc.isModified);
    EXPECT_FALSE(doc.engine->modifiedFlag);

    auto stored = Stored(QStringLiteral("PIT-37"), QStringLiteral("DOC1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->GetUserCaption(), QStringLiteral("Zeznanie roczne"));
    // The times come from different files: the creation date from DANEFORM.FRI and the
    // modification date from the data file.
    EXPECT_EQ(stored->GetDateCreate(), EncodeDateTime(2024, 1, 2, 3, 4, 5, 0));
    EXPECT_EQ(stored->GetDateModify(), EncodeDateTime(2024, 3, 5, 10, 11, 12, 0));
    EXPECT_EQ(stored->GetDataAreaID(), QStringLiteral("OBSZAR"));
    // The importer decides by itself whether a document may be written and then asks the host to
    // save in any case, even when ImportData() was called with false.
    EXPECT_EQ(host_.saves, QStringList{QStringLiteral("DOC1 always")});
    EXPECT_EQ(db_->GetDataFile(QStringLiteral("PIT-37"), QString(), QStringLiteral("OBSZAR"))->GetTitle(),
              QStringLiteral("Tytuł PIT-37"));
    // One form in all: none is done at the first report and one at the last. The first pair is 0/0
    // because neither falls within a document.
    EXPECT_EQ(progress_.first(), QStringLiteral("0/0 0/1"));
    EXPECT_EQ(progress_.last(), QStringLiteral("0/0 1/1"));
}

TEST_F(YearImport, AMissingFormListIsOneErrorReportedOnce)
{
    // The year folder is made and left empty, so the error is about the missing list and not about
    // a missing folder.
    QDir().mkpath(base_ + QStringLiteral("/ROK2024"));
    TImportYearFromOldZUV imp;
    Configure(imp);
    imp.ImportData(false);
    // The second run meets the same missing file. Its error has the same text, so it neither adds
    // to the error list nor reaches the message callback.
    imp.ImportData(false);
    ASSERT_EQ(imp.ErrorCount(), 1);
    EXPECT_TRUE(imp.Error(0).startsWith(QStringLiteral("W katalogu \"")));
    EXPECT_TRUE(imp.Error(0).endsWith(QStringLiteral("ROK2024/\" podatnika \"Jan Kowalski\" brak pliku DANEFORM.FRI")))
        << imp.Error(0).toStdString();
    EXPECT_EQ(report_.size(), 1) << "the same error is not passed on again";
    EXPECT_TRUE(host_.opened.isEmpty());

    // Each level indents a message by two spaces, so two levels put four before "x". The third
    // decrease finds the level at 0 already, and "y" comes without any.
    imp.RaportLevelInc();
    imp.RaportLevelInc();
    imp.AddMessage(QStringLiteral("x"));
    imp.RaportLevelDec();
    imp.RaportLevelDec();
    imp.RaportLevelDec(); // never below 0
    imp.AddMessage(QStringLiteral("y"));
    EXPECT_EQ(report_.mid(1), (QStringList{QStringLiteral("    x"), QStringLiteral("y")}));
}

TEST_F(YearImport, ANewerStoredDocumentIsKeptUnlessReplacing)
{
    WriteFullYear();
    // Dated 1 January 2025, while the old file gives DOC1 the date 5 March 2024, so the stored
    // document is the newer one.
    Store(*db_, QStringLiteral("PIT-37"), QStringLiteral("DOC1"), QStringLiteral("1=V=stare"), EncodeDate(2025, 1, 1),
          QStringLiteral("OBSZAR"));
    {
        TImportYearFromOldZUV imp;
        Configure(imp);
        imp.ImportData(false);
        ASSERT_EQ(imp.ErrorCount(), 1);
        EXPECT_EQ(imp.Error(0),
                  QStringLiteral("Dane formularza o symbolu PIT-37 już istnieją. Nie zaimportowano ponownie danych."));
        EXPECT_FALSE(imp.Importowane().Exists(QStringLiteral("DOC1")));
        // The document kept must also be unchanged in its content, not merely still there.
        EXPECT_EQ(Stored(QStringLiteral("PIT-37"), QStringLiteral("DOC1"))->GetData(), QStringLiteral("1=V=stare"));
    }
    TImportYearFromOldZUV imp;
    Configure(imp);
    imp.ImportData(true);
    EXPECT_EQ(imp.ErrorCount(), 0);
    EXPECT_TRUE(imp.Importowane().Exists(QStringLiteral("DOC1")));
    // The data again begin with field 1, but with the text of the old file in place of "stare".
    EXPECT_TRUE(Stored(QStringLiteral("PIT-37"), QStringLiteral("DOC1"))->GetData().startsWith(QStringLiteral("1=")));
    EXPECT_NE(Stored(QStringLiteral("PIT-37"), QStringLiteral("DOC1"))->GetData(), QStringLiteral("1=V=stare"));
}

TEST_F(YearImport, AnUnreadableDateOfADatedStoredDocumentIsAnError)
{
    WriteOld(QStringLiteral("ROK2024/DANEFORM.FRI"), {QStringLiteral("[spis]"), QStringLiteral("PIT/O=ZAL.DAT")});
    // "bez daty" holds no date and reads as 0, while the document stored below is dated, and that
    // is the case that counts as an error.
    WriteOld(QStringLiteral("ROK2024/ZAL.DAT"),
             {QStringLiteral("[spis]"), QStringLiteral("Z1=bez daty"), QStringLiteral("[Z1]"), QStringLiteral("p1=x")});
    Store(*db_, QStringLiteral("PIT/O"), QStringLiteral("Z1"), QStringLiteral("1=V=stare"), EncodeDate(2020, 1, 1),
          QStringLiteral("OBSZAR"));
    TImportYearFromOldZUV imp;
    Configure(imp);
    imp.ImportData(true);
    // Only the first error is fixed by this test; later ones may follow it.
    ASSERT_GE(imp.ErrorCount(), 1);
    EXPECT_EQ(imp.Error(0), QStringLiteral("Wystąpił błąd w odczytaniu daty modyfikacji danych Z1 formularza PIT/O."));
    EXPECT_TRUE(imp.Importowane().Exists(QStringLiteral("Z1"))) << "the import goes on with date 0";
}

TEST_F(YearImport, AFormWithoutModuleIsLeftAndTheNextImported)
{
    // The form the host does not know comes first, so the import has to get past it to reach
    // PIT/O.
    WriteOld(QStringLiteral("ROK2024/DANEFORM.FRI"),
             {QStringLiteral("[spis]"), QStringLiteral("VAT-7=VAT.DAT"), QStringLiteral("PIT/O=ZAL.DAT")});
    WriteOld(QStringLiteral("ROK2024/VAT.DAT"),
             {QStringLiteral("[spis]"), QStringLiteral("V1=20240101"), QStringLiteral("V2=20240101")});
    WriteOld(QStringLiteral("ROK2024/ZAL.DAT"),
             {QStringLiteral("[spis]"), QStringLiteral("Z1=20240101"), QStringLiteral("Z2=20240101"),
              QStringLiteral("[Z1]"), QStringLiteral("p1=x")});
    // Both data files have two documents, and the list of IDs passed below names one from each. V2
    // has to be in it, for without a document to import VAT-7 would give no reason to open its
    // module.
    TImportYearFromOldZUV imp;
    Configure(imp);
    // Only Z2 is asked for.
    imp.ImportData(false, QString(), {QStringLiteral("Z2"), QStringLiteral("V2")}, 0);
    ASSERT_EQ(imp.ErrorCount(), 1);
    EXPECT_EQ(imp.Error(0), QStringLiteral("Brak modułu formularza o symbolu VAT-7. Nie zaimportowano danych."));
    EXPECT_EQ(imp.Importowane().AsStrings(), QStringList{QStringLiteral("Z2")});
    // The number in the message counts the documents asked for: Z1 is in the file but not in the
    // list, so it is 1 and not 2.
    EXPECT_TRUE(report_.contains(QStringLiteral("Importowanie danych (1) dla formularza o symbolu: PIT/O")));
}

// The old program's lists name data files and records: a symbol that names no file
// under the data folder and an ID the database cannot store (U+0011 at its end) are
// each refused with an error naming them; the other documents are imported.
TEST_F(YearImport, ANameTheDatabaseCannotStoreIsRefusedAndTheRestImported)
{
    // Both symbols lead to the same data file, so only the symbol can make the difference between
    // them.
    WriteOld(QStringLiteral("ROK2024/DANEFORM.FRI"),
             {QStringLiteral("[spis]"), QStringLiteral("../../../poza=ZAL.DAT"), QStringLiteral("PIT/O=ZAL.DAT")});
    WriteOld(QStringLiteral("ROK2024/ZAL.DAT"),
             {QStringLiteral("[spis]"), QStringLiteral("Z1\x11=20240101"), QStringLiteral("Z2=20240101"),
              QStringLiteral("[Z2]"), QStringLiteral("p1=x")});
    TImportYearFromOldZUV imp;
    Configure(imp);
    EXPECT_NO_THROW(imp.ImportData(false));
    // The symbol gives one error for the whole form, although its file lists two documents; the ID
    // gives one for that document alone.
    ASSERT_EQ(imp.ErrorCount(), 2);
    EXPECT_TRUE(imp.Error(0).contains(QStringLiteral("\"../../../poza\""))) << imp.Error(0).toStdString();
    EXPECT_TRUE(imp.Error(1).contains(QStringLiteral("\"Z1\x11\""))) << imp.Error(1).toStdString();
    EXPECT_EQ(imp.Importowane().AsStrings(), QStringList{QStringLiteral("Z2")});
    EXPECT_TRUE(Stored(QStringLiteral("PIT/O"), QStringLiteral("Z2")));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("poza.dta"))));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("root/poza.dta"))));
}

// Covers both directions of a set: a parent here with a child in another year, and children here
// whose parent is in another year. The missing documents are not errors; they go into the queue
// for a later run.
TEST_F(YearImport, SetsGiveRelationsAndQueueDocumentsOfOtherYearsOnce)
{
    WriteOld(QStringLiteral("ROK2024/DANEFORM.FRI"), {QStringLiteral("[spis]"), QStringLiteral("PIT/O=ZAL.DAT")});
    WriteOld(QStringLiteral("ROK2024/ZAL.DAT"),
             {QStringLiteral("[spis]"), QStringLiteral("P1=20240101"), QStringLiteral("C1=20240101"),
              QStringLiteral("C3=20240101"), QStringLiteral("C4=20240101")});
    // C3 and C4 each ask for P9, which is not in this year's data. The queue holds an ID once, so
    // P9 appears there a single time, with the year 2022 from the "!rok_" lines of its children.
    WriteOld(QStringLiteral("ROK2024/ZESTFORM.DTA"),
             {// P1 with C1 here and C2 kept in 2023
              QStringLiteral("[ZESTAW_P1]"), QStringLiteral("P1=1"), QStringLiteral("C1=1"), QStringLiteral("C2=1"),
              QStringLiteral("!alias_P1=Zestaw"), QStringLiteral("!alias_C1=Załącznik 1"),
              QStringLiteral("!rok_P1=2024"), QStringLiteral("!podat_P1=1"), QStringLiteral("!rok_C1=2024"),
              QStringLiteral("!podat_C1=1"), QStringLiteral("!rok_C2=2023"), QStringLiteral("!podat_C2=1"),
              // P9 of 2022 with two children here
              QStringLiteral("[zestaw_P9]"), QStringLiteral("C3=1"), QStringLiteral("C4=1"),
              QStringLiteral("!rok_C3=2022"), QStringLiteral("!podat_C3=1"), QStringLiteral("!rok_C4=2022"),
              QStringLiteral("!podat_C4=1")});
    TImportYearFromOldZUV imp;
    Configure(imp);
    imp.ImportData(false);
    EXPECT_EQ(imp.ErrorCount(), 0) << report_.join(u'\n').toStdString();
    // P1, C1, C3 and C4 are the documents of this year; C2 and P9 are only queued.
    EXPECT_EQ(imp.Importowane().Count(), 4);

    auto p1 = Stored(QStringLiteral("PIT/O"), QStringLiteral("P1"));
    ASSERT_TRUE(p1);
    // The parent lists C2 although that document is not stored yet, so the relation is already
    // there when a later run brings it.
    EXPECT_EQ(p1->GetChildDataDocsID(), QStringLiteral("C1;C2"));
    EXPECT_EQ(p1->GetAlias(), QStringLiteral("Zestaw"));
    auto c1 = Stored(QStringLiteral("PIT/O"), QStringLiteral("C1"));
    ASSERT_TRUE(c1);
    EXPECT_EQ(c1->GetParentDataDocsID(), QStringLiteral("P1"));
    EXPECT_EQ(c1->GetAlias(), QStringLiteral("Załącznik 1"));

    QStringList queued;
    TRDoImportu r;
    // Written as ID, source year/index, then target year/index and data area. The target is what
    // Configure() set for this run.
    for (bool ok = imp.DoImportu().First(r); ok; ok = imp.DoImportu().Next(r))
        queued << QStringLiteral("%1 %2/%3 -> %4/%5 %6")
                      .arg(r.ID)
                      .arg(r.Year)
                      .arg(r.PodatnikIndex)
                      .arg(r.ToYear)
                      .arg(r.ToPodatnikIndex)
                      .arg(r.ToDataArea);
    EXPECT_EQ(
        queued,
        (QStringList{QStringLiteral("C2 2023/1 -> 2024/1 OBSZAR"), QStringLiteral("P9 2022/1 -> 2024/1 OBSZAR")}));
}

TEST_F(YearImport, AStopEndsTheRunAtTheNextFormAfterTheCurrentFinishes)
{
    // PIT-37 comes second in the list, so D1 is the document that a stop in time must leave out.
    WriteOld(QStringLiteral("ROK2024/DANEFORM.FRI"),
             {QStringLiteral("[spis]"), QStringLiteral("PIT/O=ZAL.DAT"), QStringLiteral("PIT-37=PIT.DAT")});
    WriteOld(QStringLiteral("ROK2024/ZAL.DAT"),
             {QStringLiteral("[spis]"), QStringLiteral("Z1=20240101"), QStringLiteral("Z2=20240101")});
    WriteOld(QStringLiteral("ROK2024/PIT.DAT"), {QStringLiteral("[spis]"), QStringLiteral("D1=20240101")});
    breakAt_ = 1; // asked during the first document of the first form
    TImportYearFromOldZUV imp;
    Configure(imp);
    imp.ImportData(false);
    // Z2 is imported although the stop was asked for before it: a form that has been started is
    // finished. D1 belongs to the next form and is not reached.
    EXPECT_EQ(imp.Importowane().AsStrings(), (QStringList{QStringLiteral("Z1"), QStringLiteral("Z2")}));
    // The form's closing report, then the next form's first one, which ends the run.
    EXPECT_EQ(progress_.mid(progress_.size() - 2), (QStringList{QStringLiteral("0/0 1/2"), QStringLiteral("0/0 1/2")}));
}

TEST_F(YearImport, TheSetsOfAnotherTaxpayerFolderAreReadWhenNamed)
{
    WriteOld(QStringLiteral("ROK2023/DANEFORM.FRI"), {QStringLiteral("[spis]"), QStringLiteral("PIT/O=ZAL.DAT")});
    WriteOld(QStringLiteral("ROK2023/ZAL.DAT"), {QStringLiteral("[spis]"), QStringLiteral("C2=20230101")});
    const QString other = base_;
    // Moves base_ so that WriteOld() puts the sets into the second taxpayer's folder. It must be
    // put back before Configure(), which hands base_ to the importer as the source of the
    // documents.
    base_ = Path(QStringLiteral("old/DANE0002.OBS"));
    WriteOld(QStringLiteral("ROK2024/ZESTFORM.DTA"),
             {QStringLiteral("[ZESTAW_P1]"), QStringLiteral("C2=1"), QStringLiteral("!alias_C2=Z innego roku")});
    base_ = other;
    TImportYearFromOldZUV imp;
    Configure(imp, 2023);
    // The documents come from year 2023 of the first folder and the sets from year 2024 of the
    // second, which is how a queued document finds the set that asked for it.
    imp.ImportData(false, Path(QStringLiteral("old/DANE0002.OBS")), {QStringLiteral("C2")}, 2024);
    auto c2 = Stored(QStringLiteral("PIT/O"), QStringLiteral("C2"));
    ASSERT_TRUE(c2);
    // P1 itself is in neither data file; the relation comes from the set's section name alone.
    EXPECT_EQ(c2->GetParentDataDocsID(), QStringLiteral("P1"));
    EXPECT_EQ(c2->GetAlias(), QStringLiteral("Z innego roku"));
}

} // namespace
