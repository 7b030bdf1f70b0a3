/*
 * Imports containers of forms into a temporary database through ImportDataFormsToDB and checks the
 * stored documents, the reports and the progress texts. A test fills a container, by calls or from
 * XML, and hands it to Import(), which gathers the outcome in an ImportRun. The documents are then
 * read back by symbol and ID from the table of their form. Several tests import twice into one
 * database, because what is already stored decides whether a document is skipped or replaced.
 */
#include "store/exchange/dataformrw.h"
#include "store/import/xmlimport.h"
#include "tests/store/manager/manager_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using platform::IntfPtr;
using store::TDataFormReadWrite;
using store::TDataFormRW;
using VT = interfaces::TDataFormReadWrite_ValueType;
using platform::TDateTime;

// The outcome of one import. Success and IDs are filled by the import itself, Reports and Progress
// by its callbacks in the order of the calls. Success starts as false, so a run that was ended by
// an exception does not pass for a good one.
struct ImportRun
{
    bool Success = false;
    QStringList IDs;
    QStringList Reports;
    QStringList Progress;
};

class XmlImportTest : public testsupport::ManagerTest
{
protected:
    ImportRun Import(interfaces::IFormularzeZUV_DBManager& db, TDataFormReadWrite& c, bool alwaysReplace = false)
    {
        ImportRun run;
        // The callbacks write into the local run while the call is under way. The bool& of the
        // progress callback is left as it comes.
        store::ImportDataFormsToDB(
            {&c}, &db, QString(), alwaysReplace,
            [&](int pos, int max, const QString& text, store::TProgressPositionStatus, bool&) {
                // The text goes in last, so a percent sign in it cannot be taken for a place
                // marker by a later arg().
                run.Progress.append(QStringLiteral("%1/%2 %3").arg(pos).arg(max).arg(text));
            },
            [&](const QString& text, bool) { run.Reports.append(text); }, run.Success, run.IDs);
        return run;
    }

    // The returned pointer must be kept while forms are added and imported, since the TDataFormRW
    // pointers that NewFormObject gives out hold no reference of their own.
    static IntfPtr<TDataFormReadWrite> Container()
    {
        return IntfPtr<TDataFormReadWrite>(core::New<TDataFormReadWrite>(false, 3));
    }
};

// Runs one container three times against one database: the first run stores the form and its
// attachment, the second skips both, and the third, with alwaysReplace, stores both again.
TEST_F(XmlImportTest, FormsWithAttachmentsBecomeDocumentsOnce)
{
    auto db = Manager();
    auto c = Container();
    const TDateTime created = platform::EncodeDateTime(2024, 3, 5, 10, 0, 0, 0);
    TDataFormRW* form = c->NewFormObject(QStringLiteral("DOC-1"), created, 3);
    form->SetFormSymbol(QStringLiteral("PIT-37"));
    form->SetTxID(QStringLiteral("OBSZAR"));
    form->SetUserCaption(QStringLiteral("Zeznanie"));
    // Only the first point is taken as the decimal one: "1.234.5" is stored as "1·234.5", with the
    // second point left as it was.
    form->AddField(QStringLiteral("P1"), QString(), QStringLiteral("1.234.5"), VT::vt_Currency);
    // Dates in the container are written day first, so this is 5 March and is stored as
    // 2024-03-05.
    form->AddField(QStringLiteral("P2"), QString(), QStringLiteral("05-03-2024"), VT::vt_Date);
    // Text that is no date does not fail the run: it is stored as it stands, a report names it,
    // and Success stays true.
    form->AddField(QStringLiteral("P3"), QString(), QStringLiteral("jutro!"), VT::vt_Date);
    auto text = form->AddField(QStringLiteral("P4"), QString(), QStringLiteral("a\r\nb"), VT::vt_Text);
    // The output text differs from the value, so the record keeps both: the CR LF of the value
    // becomes one U+02D9 and the output text follows as a quoted O part.
    text->SetOutputText(QStringLiteral("a b"));
    auto child = form->NewChildForm(QStringLiteral("ZAL-1"), created);
    child->SetFormSymbol(QStringLiteral("PIT/O"));
    child->AddField(QStringLiteral("C1"), QString(), QStringLiteral("x"), VT::vt_Text);

    ImportRun first = Import(*db, *c);
    EXPECT_TRUE(first.Success);
    // The parent comes before its attachment, and the attachment counts as a document of its own,
    // hence 2 in the closing report.
    EXPECT_EQ(first.IDs, (QStringList{QStringLiteral("DOC-1"), QStringLiteral("ZAL-1")}));
    EXPECT_EQ(first.Reports.last(), QStringLiteral("Importowano 2 dokumentów"));
    // The unreadable date is kept and named.
    EXPECT_TRUE(first.Reports.join(u'|').contains(QStringLiteral("jutro!")));

    // The "*" in place of a data area finds the document although it was stored under OBSZAR, the
    // form's TxID.
    auto doc =
        db->GetDataFile(QStringLiteral("PIT-37"), QString(), QStringLiteral("*"))->DataDocByID(QStringLiteral("DOC-1"));
    ASSERT_TRUE(doc);
    const QString data = doc->GetData();
    EXPECT_TRUE(data.contains(QStringLiteral("P1=V=1·234.5"))) << data.toStdString();
    EXPECT_TRUE(data.contains(QStringLiteral("P2=V=2024-03-05"))) << data.toStdString();
    EXPECT_TRUE(data.contains(QStringLiteral("P3=V=jutro!"))) << data.toStdString();
    EXPECT_TRUE(data.contains(QStringLiteral("P4=V=a") + QChar(0x02D9) + QStringLiteral("b,\"O=a b\"")))
        << data.toStdString();
    EXPECT_EQ(doc->GetChildDataDocsID(), QStringLiteral("ZAL-1"));
    EXPECT_EQ(doc->GetUserCaption(), QStringLiteral("Zeznanie"));
    // An attachment is stored in the table of its own symbol and not with its parent. The two
    // records are tied only by the IDs each keeps of the other.
    auto attachment =
        db->GetDataFile(QStringLiteral("PIT/O"), QString(), QStringLiteral("*"))->DataDocByID(QStringLiteral("ZAL-1"));
    ASSERT_TRUE(attachment);
    EXPECT_EQ(attachment->GetDataAreaID(), QStringLiteral("OBSZAR")); // the parent's
    EXPECT_EQ(attachment->GetParentDataDocsID(), QStringLiteral("DOC-1"));
    // An attachment's lines are indented; its caption is made from its symbol and date.
    EXPECT_TRUE(
        first.Progress.join(u'|').contains(QStringLiteral("2/2    OK! PIT/O[0001] data dok.: 05-03-2024 10:00:00")))
        << first.Progress.join(u'|').toStdString();

    // Nothing has changed since the first run, so each document is skipped with a report. A run
    // that stores nothing for this reason still counts as a success.
    ImportRun second = Import(*db, *c);
    EXPECT_TRUE(second.Success);
    EXPECT_TRUE(second.IDs.isEmpty());
    EXPECT_EQ(second.Reports.filter(QStringLiteral("Pominięty import dokumentu")).size(), 2);
    EXPECT_EQ(second.Reports.last(), QStringLiteral("Importowano 0 dokumentów"));

    ImportRun forced = Import(*db, *c, true);
    EXPECT_EQ(forced.IDs.size(), 2);
}

// None of the forms has a caption, so the import makes one from the symbol, a running number for
// that symbol and the date: ID-2 is the third PIT-11 and gets 0003. A date at midnight is shown
// without a time. Only the start is compared, because the day of the import follows it.
TEST_F(XmlImportTest, GeneratedCaptionsCountPerSymbol)
{
    auto db = Manager();
    auto c = Container();
    const TDateTime created = platform::EncodeDate(2024, 1, 2);
    for (int i = 0; i < 3; ++i) {
        TDataFormRW* form = c->NewFormObject(QStringLiteral("ID-%1").arg(i), created, 3);
        form->SetFormSymbol(QStringLiteral("PIT-11"));
        form->AddField(QStringLiteral("P1"), QString(), QStringLiteral("1"), VT::vt_Int);
    }
    ImportRun run = Import(*db, *c);
    EXPECT_TRUE(run.Success);
    auto third =
        db->GetDataFile(QStringLiteral("PIT-11"), QString(), QStringLiteral("*"))->DataDocByID(QStringLiteral("ID-2"));
    ASSERT_TRUE(third);
    EXPECT_TRUE(
        third->GetUserCaption().startsWith(QStringLiteral("PIT-11[0003] data dok.: 02-01-2024 import w dniu: ")))
        << third->GetUserCaption().toStdString();
}

// Both attachments lie in the same table, ZAL, so the test also shows that dropping OLD does not
// take NEW with it. The parent must end up listing NEW alone.
TEST_F(XmlImportTest, ReplacedDocumentDropsOldAttachmentsAfterTheNewOnesAreSaved)
{
    auto db = Manager();
    auto c = Container();
    TDataFormRW* form = c->NewFormObject(QStringLiteral("DOC"), platform::EncodeDate(2024, 1, 1), 3);
    form->SetFormSymbol(QStringLiteral("VAT-7"));
    form->NewChildForm(QStringLiteral("OLD"), platform::EncodeDate(2024, 1, 1))->SetFormSymbol(QStringLiteral("ZAL"));
    ASSERT_TRUE(Import(*db, *c).Success);

    // The same ID with a later date, 1 February against 1 January, is enough to replace the stored
    // document; alwaysReplace stays false.
    auto newer = Container();
    TDataFormRW* again = newer->NewFormObject(QStringLiteral("DOC"), platform::EncodeDate(2024, 2, 1), 3);
    again->SetFormSymbol(QStringLiteral("VAT-7"));
    again->NewChildForm(QStringLiteral("NEW"), platform::EncodeDate(2024, 2, 1))->SetFormSymbol(QStringLiteral("ZAL"));
    ImportRun run = Import(*db, *newer);
    EXPECT_TRUE(run.Success);
    auto zal = db->GetDataFile(QStringLiteral("ZAL"), QString(), QStringLiteral("*"));
    EXPECT_FALSE(zal->DataDocByID(QStringLiteral("OLD")));
    EXPECT_TRUE(zal->DataDocByID(QStringLiteral("NEW")));
    EXPECT_EQ(db->GetDataFile(QStringLiteral("VAT-7"), QString(), QStringLiteral("*"))
                  ->DataDocByID(QStringLiteral("DOC"))
                  ->GetChildDataDocsID(),
              QStringLiteral("NEW"));
}

// The exchange file of a return with a second form whose ID or symbol the database
// cannot store: that form is refused with a report naming it, the others are imported,
// nothing raises (it used to end the program from the save).
TEST_F(XmlImportTest, AFormWhoseIDOrSymbolCannotBeStoredIsRefusedAndTheOthersImported)
{
    // One form to be refused. The text in named must turn up in the reports; it differs from id
    // where the XML reader decodes the ID first.
    struct Case
    {
        const char* symbol;
        const char* id;
        const char* named;
        const char* child = nullptr; // the refused name in an attachment instead
    };
    // In the fifth row "&#10;" is read as a line feed, so the report names "a\nb". In the last row
    // the form's own ID is fine and its attachment's is not, and the whole form is refused: PARENT
    // is missing from the imported IDs as well.
    const Case cases[] = {
        {"PDR-0", "I=-2", "I=-2"},
        {"PDR-0", ";x", ";x"},
        {"PDR-0", " x", " x"},
        {"PDR-0", "[x]", "[x]"},
        {"PDR-0", "a&#10;b", "a\nb"},
        {"S=1", "OK-ID", "S=1"},
        {"../../../poza", "OK-ID", "../../../poza"},
        {"PDR-0", "PARENT", "I=-3", "I=-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The pointer difference is the row's index, so the rows use the folders Dane0 to Dane7.
        // In a shared database GOOD-1 would be skipped from the second row on, as already stored.
        auto db = Manager(QStringLiteral("Dane") + QString::number(&c - cases));
        const QString child =
            c.child ? QStringLiteral("<child_forms><form id=\"%1\"/></child_forms>").arg(c.child) : QString();
        // The refused form stands between two good ones, so the import has to go on past it to
        // reach GOOD-2. All three values are put in by one arg() call, which does not search them
        // for further place markers.
        const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                           "<root creation_date=\"05-03-2024 10:20:30\" version_xml=\"3\">"
                                           "<form form_symbol=\"PDR-1\" id=\"GOOD-1\"><data_fields>"
                                           "<field symbol=\"P1\" type=\"vt_Text\" value_exists=\"1\"><value>a</value>"
                                           "</field></data_fields></form>"
                                           "<form form_symbol=\"%1\" id=\"%2\">%3</form>"
                                           "<form form_symbol=\"PDR-1\" id=\"GOOD-2\"/></root>")
                                .arg(QString::fromUtf8(c.symbol), QString::fromUtf8(c.id), child);
        auto container = Container();
        container->SetAsXML(xml);
        // All three forms must come out of the XML; otherwise a form missing later could be the
        // reader's doing and not a refusal by the import.
        ASSERT_EQ(container->FormCount(), 3);
        ImportRun run;
        // run is declared outside the macro so that the checks below can use it. If the import
        // throws, run stays empty and those checks fail too.
        EXPECT_NO_THROW(run = Import(*db, *container));
        EXPECT_FALSE(run.Success) << "a refused form is no full success";
        EXPECT_EQ(run.IDs, (QStringList{QStringLiteral("GOOD-1"), QStringLiteral("GOOD-2")}));
        const QString reports = run.Reports.join(u'|');
        EXPECT_TRUE(reports.contains(QString::fromUtf8(c.named))) << reports.toStdString();
        EXPECT_EQ(run.Reports.last(), QStringLiteral("Importowano 2 dokumentów"));
        EXPECT_TRUE(db->GetDataFile(QStringLiteral("PDR-1"), QString(), QStringLiteral("*"))
                        ->DataDocByID(QStringLiteral("GOOD-2")));
        // Taken as a file name, "../../../poza" climbs out of the data folder; these are two
        // places where such a table could land.
        EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("poza.dta"))));
        EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("root/poza.dta"))));
    }
}

// Each table is written once per import, not once per form: a thousand forms import in
// about the time of one write per form. A table that cannot be written fails the run
// with a report naming it; the forms of the other tables are imported.
TEST_F(XmlImportTest, EachTableIsWrittenOnceAndOneThatFailsIsReported)
{
    auto db = Manager();
    auto c = Container();
    // With this many forms in one table, a write per form would show in the time measured below.
    const int count = 1000;
    for (int i = 0; i < count; ++i) {
        TDataFormRW* form = c->NewFormObject(QStringLiteral("DOC-%1").arg(i), platform::EncodeDate(2024, 1, 1), 3);
        form->SetFormSymbol(QStringLiteral("PDR-1"));
        form->AddField(QStringLiteral("P1"), QString(), QStringLiteral("wartość %1").arg(i), VT::vt_Text);
    }
    TDataFormRW* bad = c->NewFormObject(QStringLiteral("BAD-1"), platform::EncodeDate(2024, 1, 1), 3);
    bad->SetFormSymbol(QStringLiteral("PDR-2"));
    // A folder where the table's file would go: its save fails, nothing else does, and
    // the question to try again is cancelled.
    ASSERT_TRUE(QDir().mkpath(QDir(db->GetDataPath()).filePath(QStringLiteral("D_PDR-2.dta"))));
    // The failed save asks a question, so the recording UI and its answers must be in place before
    // the import. Twenty cancels leave room for more than one question.
    testsupport::RecordingUI ui;
    ui.BoxAnswers = QList<int>(20, platform::IDCANCEL);

    QElapsedTimer clock;
    clock.start();
    ImportRun run = Import(*db, *c);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_FALSE(run.Success);
    // An ID is reported only when the table of its form was written, so BAD-1 is missing both here
    // and in the closing count.
    EXPECT_EQ(run.IDs.size(), count);
    EXPECT_FALSE(run.IDs.contains(QStringLiteral("BAD-1")));
    const QString reports = run.Reports.join(u'|');
    EXPECT_TRUE(reports.contains(QStringLiteral("Wystąpił błąd zapisu tabeli PDR-2."))) << reports.toStdString();
    EXPECT_EQ(run.Reports.last(), QStringLiteral("Importowano %1 dokumentów").arg(count));
    // Lets go of the first manager, so that the next one has to read the table from disk. This
    // shows that the single write held all the forms, up to DOC-999.
    db.Reset();

    auto again = Manager();
    const auto file = again->GetDataFile(QStringLiteral("PDR-1"), QString(), QStringLiteral("*"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->DataDocCount(), count);
    EXPECT_TRUE(file->DataDocByID(QStringLiteral("DOC-999")));
}

} // namespace
