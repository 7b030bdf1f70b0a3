// A document's text form and exchange record on a real PDR-1 document: the text form's
// exact keys, order and quoting, its round trip, the readers' edge cases, a stored
// record or a text turned into an exchange record, the window's exchange-data loading
// and the data-as-text hook.
#include "tests/app/formsfixture.h"

#include "app/main/documentrecords.h"
#include "app/main/mojdokument.h"
#include "interfaces/documentstore.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"
#include "store/exchange/dataformrw.h"

namespace {

using apptest::FormsWindowTest;
using platform::IntfPtr;

// A window that keeps a list of the short messages it shows and answers the data-as-text hook from
// two tables filled by the test, so loading can be steered for each document by its identifier.
class RecordsWindow : public app::TFendoZUVForm
{
public:
    RecordsWindow() : TFendoZUVForm(nullptr, true) { }
    QStringList FastInfos;
    // Records the text and then passes it on, so the window behaves as usual and the test can
    // still read what was shown.
    void ShowFastInfo(const QString& Text, bool Ok, int ATimeLen) override
    {
        FastInfos << Text;
        TFendoZUVForm::ShowFastInfo(Text, Ok, ATimeLen);
    }
    // The data-as-text hook answers from here: a text, or a failure.
    QHash<QString, QString> Texts;
    QStringList Failing;
    // The return value says whether a text was supplied, and Failed is reported separately. An
    // identifier listed only in Failing thus gives false with Failed set, while one in neither
    // table gives false twice. ErrorText is left empty, so the message expected in the last test
    // has to come from the window.
    bool DataAsTextHook(const QString& ID, QString& Text, bool& Failed, QString& ErrorText) override
    {
        ErrorText.clear();
        Failed = Failing.contains(ID);
        Text = Texts.value(ID);
        return Texts.contains(ID);
    }
};

// Every call makes a separate container. Several tests drop the container at once and keep only
// the record that NewForm returned, so a record has to remain usable without a handle to its
// container.
IntfPtr<store::TDataFormReadWrite> RecordsContainer(bool SysFormat)
{
    return IntfPtr<store::TDataFormReadWrite>(core::New<store::TDataFormReadWrite>(SysFormat, 3));
}

// The entries of a text form in their order.
QStringList RecordsEntryNames(const QString& Text)
{
    platform::TStringList list;
    // Strict mode must be on before the text is parsed. With it only the delimiter separates
    // entries, so DataAreaID=Firma A stays one entry instead of being split at the blank.
    list.SetStrictDelimiter(true);
    list.SetDelimitedText(Text);
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.Names(i);
    return names;
}

// Returns the value as parsed, without the quoting: the entry "UserCaption=Zeznanie, 2025" gives
// Zeznanie, 2025. Comparisons made through it therefore do not test the quoting; the exact tail in
// the first test does.
QString RecordsEntry(const QString& Text, const QString& Name)
{
    platform::TStringList list;
    list.SetStrictDelimiter(true);
    list.SetDelimitedText(Text);
    return list.Values(Name);
}

class DocumentRecords : public FormsWindowTest
{
protected:
    RecordsWindow* Window()
    {
        auto* form = new RecordsWindow;
        form->FormInitialize(false, false, false);
        return form;
    }
    // Creates a document from the fixture's form symbol and refreshes the window only if that
    // worked. The result may be null, so callers assert it first.
    IntfPtr<app::IMojDokument> NewPdr(RecordsWindow* Form)
    {
        const auto document = Form->AddNewFormul({symbol, QString()}, QString(), {});
        if (document)
            Form->UpdateAll(nullptr);
        return document;
    }
    // Every property of the text form set to something that shows it.
    static void Fill(model::IVKD5DaneDokumentu& Dane)
    {
        // The comma is deliberate: it is also the delimiter of the text form, so this entry has to
        // be quoted to survive.
        Dane.SetUserCaption(QStringLiteral("Zeznanie, 2025"));
        // The line breaks show the difference between the two formats: the text form replaces each
        // CR LF pair with a single mark character, while the exchange record keeps the pair.
        Dane.SetNotes(QStringLiteral("pierwsza\r\ndruga\r\ntrzecia"));
        Dane.AddHideError(Dane.GetID() + QStringLiteral("#E1"));
        Dane.SetDecimalChar(u',');
        // A null character means that no separator is set. The writers must then leave the entry
        // out altogether instead of writing an empty one.
        Dane.SetThousadChar(QChar());
        Dane.SetDateChar(u'-');
        Dane.SetDateFormat(QStringLiteral("yyyy-MM-dd"));
        Dane.SetUseThousandChar(false);
        Dane.SetTerminatesAmountWithoutDecimal(true);
        Dane.SetUpperCaseOutputText(false);
        Dane.SetFontNameForEdit(QStringLiteral("Arial"));
        // Written in decimal by both formats: 0x00FF0080 is 255 * 65536 + 128 = 16711808.
        Dane.SetFontColorForEdit(0x00FF0080u);
        Dane.SetFontStylesForEdit(3);
        // This option and the next one get opposite values, so that a writer or reader that mixed
        // the two up would be noticed.
        Dane.SetAlwaysNullVisibleInCurrencyResult(true);
        Dane.SetAlwaysNullVisibleInNumbersResult(false);
        Dane.SetZakKwotBezDec(true);
        Dane.SetDateCreate(45000.25);
        // A third has no finite decimal form, so this date shows the precision of the writers: 15
        // significant digits, five before the point and ten after it, give 45001.3333333333. The
        // creation date above is exact and comes out as 45000.25.
        Dane.SetDateModify(45001.0 + 1.0 / 3.0);
        Dane.SetDataArea(QStringLiteral("Firma A"));
        // Both relation lists get contents so that the tests can see them emptied: saving clears
        // them in the document itself and writes empty entries.
        Dane.SetParentDataDocsID(QStringLiteral("P1;P2"));
        Dane.SetChildDataDocsID(QStringLiteral("C1"));
        Dane.SetAlias(QStringLiteral("ALIAS1"));
        Dane.SetDataEx(QStringLiteral("a"), QStringLiteral("x,y"));
        Dane.SetDataEx(QStringLiteral("b"), QStringLiteral("z"));
    }
};

// --- The text form ----------------------------------------------------------------------------

TEST_F(DocumentRecords, TheTextFormHasTheKeysInOrderStrictlyDelimited)
{
    RecordsWindow* form = Window();
    const auto document = NewPdr(form);
    ASSERT_TRUE(document);
    const auto dane = document->GetDaneDokumentu();
    Fill(*dane);
    // Reset after Fill, which has changed the document, so that the flag checked at the end can
    // only come from the save.
    dane->SetIsModified(false);
    const QString hidden = dane->GetHideErrorList(true);
    ASSERT_TRUE(hidden.contains(QStringLiteral("E1")));
    // The data text is taken before the save and serves as the expected value of the first entry,
    // so the test does not have to spell out the engine's own format.
    const QString dataText = dane->GetAsString({}, {});

    const QString text = app::SaveToDataString(dane.Get());

    // The order is part of the format and is compared as a whole. The count of extra items stands
    // before the numbered name and value pairs that it announces.
    EXPECT_EQ(RecordsEntryNames(text),
              (QStringList{QStringLiteral("Data"),
                           QStringLiteral("UserCaption"),
                           QStringLiteral("Notes"),
                           QStringLiteral("HiddenInfoIDs"),
                           QStringLiteral("DecimalSeparator"),
                           QStringLiteral("DateSeparator"),
                           QStringLiteral("DateFormat"),
                           QStringLiteral("UseThousandSeparator"),
                           QStringLiteral("TerminatesAmountWithoutDecimal"),
                           QStringLiteral("UpperCaseOutputText"),
                           QStringLiteral("FontName"),
                           QStringLiteral("FontColor"),
                           QStringLiteral("FontStyles"),
                           QStringLiteral("AlwaysNullVisibleInCurrencyResult"),
                           QStringLiteral("AlwaysNullVisibleInNumbersResult"),
                           QStringLiteral("ZakKwotBezDec"),
                           QStringLiteral("DateCreate"),
                           QStringLiteral("DateModify"),
                           QStringLiteral("DataAreaID"),
                           QStringLiteral("ParentDataDocsIDAsDelimitedText"),
                           QStringLiteral("ChildDataDocsIDAsDelimitedText"),
                           QStringLiteral("Alias"),
                           QStringLiteral("DataExCount"),
                           QStringLiteral("DataExName0"),
                           QStringLiteral("DataEx0"),
                           QStringLiteral("DataExName1"),
                           QStringLiteral("DataEx1")}))
        << "no thousands separator entry: it is not set";
    EXPECT_EQ(RecordsEntry(text, QStringLiteral("Data")), dataText);
    // Everything after the data text, exactly: blanks stay unquoted (strict), entries
    // holding a comma are quoted, line breaks of the notes are one mark each.
    const QString mark(QChar(app::kLineBreakMark));
    // The expected text is built by hand and not by a string list, so quoting and order are
    // checked character by character. The decimal separator is itself a comma, so its whole entry
    // stands in quotes, and so does the extra value x,y; Firma A holds only a blank and has none.
    const QString tail = QStringLiteral(",\"UserCaption=Zeznanie, 2025\",Notes=pierwsza") + mark
        + QStringLiteral("druga") + mark + QStringLiteral("trzecia,HiddenInfoIDs=") + hidden
        + QStringLiteral(",\"DecimalSeparator=,\",DateSeparator=-,DateFormat=yyyy-MM-dd,UseThousandSeparator=0,"
                         "TerminatesAmountWithoutDecimal=1,UpperCaseOutputText=0,FontName=Arial,FontColor=16711808,"
                         "FontStyles=3,AlwaysNullVisibleInCurrencyResult=1,AlwaysNullVisibleInNumbersResult=0,"
                         "ZakKwotBezDec=1,DateCreate=45000.25,DateModify=45001.3333333333,DataAreaID=Firma A,"
                         "ParentDataDocsIDAsDelimitedText=,ChildDataDocsIDAsDelimitedText=,Alias=ALIAS1,"
                         "DataExCount=2,DataExName0=a,\"DataEx0=x,y\",DataExName1=b,DataEx1=z");
    // Compares the end only, as the data text before it has been checked separately. On failure it
    // prints the end of the actual text with 40 characters more, to show where the two begin to
    // differ.
    EXPECT_TRUE(text.endsWith(tail)) << text.right(tail.size() + 40).toStdString();
    EXPECT_TRUE(dane->GetParentDataDocsID().isEmpty() && dane->GetChildDataDocsID().isEmpty())
        << "the relation lists are cleared";
    EXPECT_TRUE(dane->GetIsModified()) << "clearing the lists changed the document";
}

// Writes one document, reads the text into a second one and writes that again. Comparing the two
// texts entry by entry covers every property in the format without naming them one by one, and the
// direct checks afterwards confirm that values arrived in the document and not only in the text.
TEST_F(DocumentRecords, TheTextFormReadsBackIntoAnotherDocument)
{
    RecordsWindow* form = Window();
    const auto source = NewPdr(form);
    const auto target = NewPdr(form);
    ASSERT_TRUE(source && target);
    Fill(*source->GetDaneDokumentu());
    const QString text = app::SaveToDataString(source->GetDaneDokumentu().Get());
    const auto dane = target->GetDaneDokumentu();
    const QString oldID = dane->GetID();
    // Given a value beforehand, so that an empty list at the end proves the empty entry in the
    // text was applied and not skipped.
    dane->SetParentDataDocsID(QStringLiteral("X"));
    dane->SetThousadChar(QChar()); // a separator the text lacks stays as it was

    app::LoadFromDataString(dane.Get(), text, false);

    // Every entry comes back the same; the data text is the engine's to settle (an
    // uncalculated document writes its results differently).
    const QString again = app::SaveToDataString(dane.Get());
    // The names are compared first; the loop below goes by the first text's names and would not
    // notice an additional entry in the second.
    EXPECT_EQ(RecordsEntryNames(again), RecordsEntryNames(text));
    for (const QString& name : RecordsEntryNames(text)) {
        if (name == u"Data")
            continue;
        EXPECT_EQ(RecordsEntry(again, name), RecordsEntry(text, name)) << name.toStdString();
    }
    EXPECT_EQ(dane->GetNotes(), QStringLiteral("pierwsza\r\ndruga\r\ntrzecia"));
    EXPECT_EQ(dane->GetUserCaption(), QStringLiteral("Zeznanie, 2025"));
    EXPECT_EQ(dane->GetDataEx(QStringLiteral("a")), QStringLiteral("x,y"));
    EXPECT_EQ(dane->GetFontColorForEdit(), 0x00FF0080u);
    // The exact comparison is right here: the value comes from parsing the same 15 digits that the
    // literal holds. The source document's date differs from it slightly, because the digits
    // beyond those were lost in writing.
    EXPECT_EQ(dane->GetDateModify(), 45001.3333333333) << "15 significant digits";
    EXPECT_TRUE(dane->GetParentDataDocsID().isEmpty());
    EXPECT_NE(dane->GetID(), oldID) << "a text form without \"ID\" leaves no identifier";
}

// The readers' edge cases, each on a fresh document whose options are all on.
TEST_F(DocumentRecords, ReadersTakeMissingKeysAsThePartSays)
{
    RecordsWindow* form = Window();
    // Each case pairs one call of a reader with the checks that belong to it. The checks rely on
    // the values the loop at the end sets on each new document: caption "przed", both options on,
    // the extra item k with "stare", and the dates 44000 and 44001.
    struct Case
    {
        const char* name;
        std::function<void(model::IVKD5DaneDokumentu&)> read;
        std::function<void(model::IVKD5DaneDokumentu&)> check;
    };
    // Holds one entry, so the reader does not treat the text as empty, and yet lacks all the
    // others. What happens to the options is then purely the rule for missing keys.
    const QString fontOnly = QStringLiteral("FontName=Courier");
    const std::vector<Case> cases = {
        {"a text without UseThousandSeparator sets it off",
         [&](model::IVKD5DaneDokumentu& Dane) { app::LoadFromDataString(&Dane, fontOnly, false); },
         [](model::IVKD5DaneDokumentu& Dane) {
             EXPECT_FALSE(Dane.GetUseThousandChar());
             EXPECT_EQ(Dane.GetFontNameForEdit(), QStringLiteral("Courier"));
         }},
        {"an exchange record without UseThousandSeparator keeps it",
         [](model::IVKD5DaneDokumentu& Dane) {
             const auto container = RecordsContainer(false);
             const auto rw = container->NewForm(QStringLiteral("R1"), 0, 0, 0);
             rw->SetFormParam(QStringLiteral("FontName"), QStringLiteral("Courier"));
             app::LoadFromDataRW(&Dane, rw.Get(), false);
         },
         [](model::IVKD5DaneDokumentu& Dane) {
             // The opposite of the case before: the text reader takes a missing key as off, while
             // this reader leaves the option alone. Unifying the two readers would break one of
             // the two cases.
             EXPECT_TRUE(Dane.GetUseThousandChar());
             EXPECT_TRUE(Dane.GetZakKwotBezDec());
             EXPECT_EQ(Dane.GetFontNameForEdit(), QStringLiteral("Courier"));
             // The identifier is the one given to NewForm; this reader takes it over from the
             // record itself and not from a parameter.
             EXPECT_EQ(Dane.GetID(), QStringLiteral("R1"));
         }},
        {"(\"*\") keeps every extra item of the document (text)",
         [](model::IVKD5DaneDokumentu& Dane) {
             // The last list names the extra items that must not be loaded, and "*" stands for all
             // of them. The text offers k=nowe, so finding "stare" afterwards shows the item was
             // left out.
             app::LoadFromDataString(&Dane, QStringLiteral("DataExCount=1,DataExName0=k,DataEx0=nowe"), false, {}, {},
                                     {QStringLiteral("*")});
         },
         [](model::IVKD5DaneDokumentu& Dane) {
             EXPECT_EQ(Dane.GetDataEx(QStringLiteral("k")), QStringLiteral("stare"));
         }},
        {"(\"*\") keeps every extra item of the document (exchange record)",
         [](model::IVKD5DaneDokumentu& Dane) {
             const auto container = RecordsContainer(false);
             const auto rw = container->NewForm(QStringLiteral("R1"), 0, 0, 0);
             rw->SetDataExByName(QStringLiteral("k"), QStringLiteral("nowe"));
             app::LoadFromDataRW(&Dane, rw.Get(), false, {}, {}, {QStringLiteral("*")});
         },
         [](model::IVKD5DaneDokumentu& Dane) {
             EXPECT_EQ(Dane.GetDataEx(QStringLiteral("k")), QStringLiteral("stare"));
         }},
        {"(\"*\") keeps every extra item of the document (stored record)",
         [this](model::IVKD5DaneDokumentu& Dane) {
             const auto file = apptest::TDatabaseFake::Manager->GetDataFile(symbol, QString(), QString());
             // A failed ASSERT leaves only this lambda, since it returns from the function it
             // stands in; the checks of the case still run afterwards.
             ASSERT_TRUE(file);
             const auto record = file->NewDataDoc(QStringLiteral("REK-X"), symbol);
             // The record gets the document's own data, so loading it has valid field contents to
             // read and the outcome depends on the extra items alone.
             record->SetData(Dane.GetAsString({}, {}));
             record->SetDataEx(QStringLiteral("k"), QStringLiteral("nowe"));
             app::LoadFromDataDoc(&Dane, record.Get(), false, {}, {}, {QStringLiteral("*")});
         },
         [](model::IVKD5DaneDokumentu& Dane) {
             EXPECT_EQ(Dane.GetDataEx(QStringLiteral("k")), QStringLiteral("stare"));
             // The identifier did change, which proves the record was really loaded and that only
             // the extra items were held back.
             EXPECT_EQ(Dane.GetID(), QStringLiteral("REK-X"));
         }},
        {"a listed name is left out in any case",
         [](model::IVKD5DaneDokumentu& Dane) {
             // The excluded name is given as K and the item is called k: they have to match
             // without regard to case. The second item m is not listed and must come through, so
             // the exclusion covers the named item only.
             app::LoadFromDataString(&Dane,
                                     QStringLiteral("DataExCount=2,DataExName0=k,DataEx0=nowe,DataExName1=m,DataEx1=1"),
                                     false, {}, {}, {QStringLiteral("K")});
         },
         [](model::IVKD5DaneDokumentu& Dane) {
             EXPECT_EQ(Dane.GetDataEx(QStringLiteral("k")), QStringLiteral("stare"));
             EXPECT_EQ(Dane.GetDataEx(QStringLiteral("m")), QStringLiteral("1"));
         }},
        {"a text without entries changes nothing",
         [](model::IVKD5DaneDokumentu& Dane) { app::LoadFromDataString(&Dane, QString(), false); },
         [](model::IVKD5DaneDokumentu& Dane) {
             EXPECT_EQ(Dane.GetUserCaption(), QStringLiteral("przed"));
             // An empty text has to be recognised before the entries are read. Otherwise the rule
             // that a missing UseThousandSeparator means off would switch the option off here.
             EXPECT_TRUE(Dane.GetUseThousandChar());
         }},
        {"a claimed count beyond the entries reads what is there",
         [](model::IVKD5DaneDokumentu& Dane) {
             // Two billion items are announced and one is present. The reader must stop at the
             // entries that exist and not let the announced number drive its loop or its memory
             // use.
             app::LoadFromDataString(&Dane, QStringLiteral("DataExCount=2000000000,DataExName0=k,DataEx0=nowe"), false);
         },
         [](model::IVKD5DaneDokumentu& Dane) {
             EXPECT_EQ(Dane.GetDataEx(QStringLiteral("k")), QStringLiteral("nowe"));
         }},
        {"dates only",
         [](model::IVKD5DaneDokumentu& Dane) {
             // The last argument is true here and limits reading to the two dates. The caption in
             // the text is there to prove that everything else is ignored.
             app::LoadFromDataString(&Dane, QStringLiteral("UserCaption=po,DateCreate=40000.5,DateModify=40001"), true);
         },
         [](model::IVKD5DaneDokumentu& Dane) {
             EXPECT_EQ(Dane.GetUserCaption(), QStringLiteral("przed"));
             EXPECT_EQ(Dane.GetDateCreate(), 40000.5);
             EXPECT_EQ(Dane.GetDateModify(), 40001.0);
         }},
        {"an undo step being restored keeps the dates",
         [](model::IVKD5DaneDokumentu& Dane) {
             // This is shared state reached through a reference and not a parameter of the reader.
             // It has to be set back right after the call, or later loads would go on keeping
             // their old dates.
             app::RestoringFromUndo() = true;
             app::LoadFromDataString(&Dane, QStringLiteral("UserCaption=po,DateCreate=40000.5,DateModify=40001"),
                                     false);
             app::RestoringFromUndo() = false;
         },
         [](model::IVKD5DaneDokumentu& Dane) {
             // The caption is taken over, so the text was read; just the dates are held back while
             // an undo step is restored.
             EXPECT_EQ(Dane.GetUserCaption(), QStringLiteral("po"));
             EXPECT_EQ(Dane.GetDateCreate(), 44000.0);
             EXPECT_EQ(Dane.GetDateModify(), 44001.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for every case keeps them independent: what one reader changes cannot
        // reach the next check.
        const auto document = NewPdr(form);
        ASSERT_TRUE(document);
        const auto dane = document->GetDaneDokumentu();
        // From here on the starting values differ from everything the readers offer, so an
        // untouched property and a loaded one can be told apart in each check.
        dane->SetUserCaption(QStringLiteral("przed"));
        dane->SetUseThousandChar(true);
        dane->SetZakKwotBezDec(true);
        dane->SetDataEx(QStringLiteral("k"), QStringLiteral("stare"));
        dane->SetDateCreate(44000);
        dane->SetDateModify(44001);
        c.read(*dane);
        c.check(*dane);
    }
}

// --- The exchange record ----------------------------------------------------------------------

TEST_F(DocumentRecords, TheExchangeRecordCarriesTheDocumentBothWays)
{
    RecordsWindow* form = Window();
    const auto source = NewPdr(form);
    const auto target = NewPdr(form);
    ASSERT_TRUE(source && target);
    const auto dane = source->GetDaneDokumentu();
    Fill(*dane);
    ASSERT_GT(dane->DataFieldCount(), 0);
    // Fill sets properties of the document only. A note on a field is added to show that the
    // contents of the fields travel in the record too.
    dane->GetDataField(0)->SetNotes(QStringLiteral("uwaga pola"));
    const auto container = RecordsContainer(false);
    // The record is given an identifier different from the document's own. Loading it into the
    // target later must bring this one along.
    const auto rw = container->NewForm(QStringLiteral("WYMIANA-1"), 0, 0, 0);

    // The last argument chooses whose separators become the record's defaults: false takes the
    // document's own, true the system ones checked further down.
    EXPECT_TRUE(app::SaveToDataRW(dane.Get(), rw.Get(), false));

    EXPECT_EQ(rw->GetFormSymbol(), symbol);
    EXPECT_EQ(rw->GetUserCaption(), QStringLiteral("Zeznanie, 2025"));
    EXPECT_EQ(rw->GetNotes(), QStringLiteral("pierwsza\r\ndruga\r\ntrzecia")) << "line breaks as they are";
    EXPECT_EQ(rw->GetDataExByName(QStringLiteral("a")), QStringLiteral("x,y"));
    EXPECT_GT(rw->DataFieldCount(), 0);
    const auto param = [&rw](const char* Name) { return rw->GetFormParam(QString::fromLatin1(Name)); };
    EXPECT_EQ(param("DecimalSeparator"), QStringLiteral(","));
    EXPECT_TRUE(param("ThousandSeparator").isEmpty()) << "a separator that is not set is not written";
    EXPECT_EQ(param("FontColor"), QStringLiteral("16711808"));
    EXPECT_EQ(param("DateModify"), QStringLiteral("45001.3333333333"));
    EXPECT_EQ(param("DataAreaID"), QStringLiteral("Firma A"));
    EXPECT_EQ(param("ZakKwotBezDec"), QStringLiteral("1"));
    EXPECT_TRUE(param("ParentDataDocsIDAsDelimitedText").isEmpty());
    EXPECT_TRUE(dane->GetParentDataDocsID().isEmpty());
    // Apart from the parameters of the form, the record has its own default separators and date
    // format, and they must agree with the document's: a comma, a dash and yyyy-MM-dd.
    EXPECT_EQ(rw->GetDefaultDecimalSeparator(), QChar(u','));
    EXPECT_EQ(rw->GetDefaultDateSeparator(), QChar(u'-'));
    EXPECT_EQ(rw->GetDefaultDateFormat(), QStringLiteral("yyyy-MM-dd"));

    const auto back = target->GetDaneDokumentu();
    app::LoadFromDataRW(back.Get(), rw.Get(), false);
    EXPECT_EQ(back->GetID(), QStringLiteral("WYMIANA-1"));
    EXPECT_EQ(back->GetDataField(0)->GetNotes(), QStringLiteral("uwaga pola"));
    // The fields pass: written again, every field holds the input and notes it held
    // (results are the engine's to settle: an uncalculated document writes them anew).
    const auto again = RecordsContainer(false)->NewForm(QString(), 0, 0, 0);
    app::SaveToDataRW(back.Get(), again.Get(), false);
    // Equal counts have to be asserted first: the loop goes over the first record's fields and
    // would not notice additional ones in the second.
    ASSERT_EQ(again->DataFieldCount(), rw->DataFieldCount());
    for (int32_t i = 0; i < rw->DataFieldCount(); ++i) {
        const auto field = rw->GetDataField(i);
        // Matched by the field's own key and not by position, so the two records may hold their
        // fields in different orders.
        const auto other = again->FindDataField(field->GetnrP());
        ASSERT_TRUE(other) << field->GetnrP().toStdString();
        EXPECT_EQ(other->GetNotes(), field->GetNotes()) << field->GetnrP().toStdString();
        // Only inputs and notes are compared. Calculated results may change when a document is
        // written again, so comparing them would make the test depend on the engine's calculation.
        EXPECT_EQ(other->GetInputText(), field->GetInputText()) << field->GetnrP().toStdString();
    }
    EXPECT_EQ(back->GetNotes(), dane->GetNotes());
    EXPECT_EQ(back->GetAlias(), QStringLiteral("ALIAS1"));
    EXPECT_EQ(back->GetDateCreate(), 45000.25);
    EXPECT_EQ(back->GetFontStylesForEdit(), 3);
    EXPECT_TRUE(back->GetTerminatesAmountWithoutDecimal());
    EXPECT_EQ(back->GetDataArea(), QStringLiteral("Firma A"));
    EXPECT_EQ(back->GetHideErrorList(true), dane->GetHideErrorList(true));

    // An exchange record in the system format gets the engine's own defaults.
    const auto sys = RecordsContainer(true)->NewForm(QString(), 0, 0, 0);
    app::SaveToDataRW(dane.Get(), sys.Get(), true);
    // The document's own separators are still a comma and a dash, so these values can only come
    // from the system format: the middle dot U+00B7 for decimals and a tilde for dates.
    EXPECT_EQ(sys->GetDefaultDecimalSeparator(), QChar(0x00B7));
    EXPECT_EQ(sys->GetDefaultDateSeparator(), QChar(u'~'));
    EXPECT_EQ(sys->GetDefaultDateFormat(), QStringLiteral("yyyy-MM-dd"));
    // Without a document the save reports false instead of failing, so callers can test the
    // result.
    EXPECT_FALSE(app::SaveToDataRW(nullptr, sys.Get(), true));
}

// Works on a record of the fake database with no window and no document, so the conversion has to
// interpret the stored text by itself. The three fields cover different sets of parts.
TEST_F(DocumentRecords, AStoredRecordBecomesAnExchangeRecordWithoutOpening)
{
    const auto file = apptest::TDatabaseFake::Manager->GetDataFile(symbol, QString(), QString());
    ASSERT_TRUE(file);
    const auto record = file->NewDataDoc(QStringLiteral("REK-1"), symbol);
    const QString mark(QChar(app::kLineBreakMark));
    // Four lines: a version line and three fields. K1 has a value, an input and a note with a line
    // break mark. K2 has a quoted value with a mark, followed by the bare parts OT and CL. K3 has
    // an input only. The checks below follow these parts one by one.
    record->SetData(QStringLiteral("#DataVersion=1\r\nK1=V=12,I=12,N=x") + mark + QStringLiteral("y\r\nK2=\"V=a") + mark
                    + QStringLiteral("b\",OT,CL\r\nK3=I=abc\r\n"));
    record->SetUserCaption(QStringLiteral("Zapisany"));
    record->SetNotes(QStringLiteral("raz") + mark + QStringLiteral("dwa"));
    record->SetAlias(QStringLiteral("AL"));
    record->SetDataEx(QStringLiteral("e"), QStringLiteral("1"));
    record->SetDateFormat(QString());
    // All 32 bits are set, which shows that the colour is written without a sign: 4294967295 and
    // not -1.
    record->SetFontColor(0xFFFFFFFFu);
    record->SetUseThousandSeparator(false);
    const auto rw = RecordsContainer(false)->NewForm(QString(), 0, 0, 0);

    app::ConvertDataDocToDataRW(record.Get(), rw.Get());

    EXPECT_EQ(rw->GetID(), QStringLiteral("REK-1"));
    EXPECT_EQ(rw->GetFormSymbol(), symbol);
    EXPECT_EQ(rw->GetAlias(), QStringLiteral("AL"));
    EXPECT_EQ(rw->GetUserCaption(), QStringLiteral("Zapisany"));
    // Here the mark survives, whereas in the notes of a field it becomes a CR LF pair, as the
    // check on K1 shows. The two kinds of notes are converted by different rules.
    EXPECT_EQ(rw->GetNotes(), QStringLiteral("raz") + mark + QStringLiteral("dwa")) << "notes as stored";
    EXPECT_EQ(rw->GetDataExByName(QStringLiteral("e")), QStringLiteral("1"));
    EXPECT_TRUE(rw->GetFormParam(QStringLiteral("DateFormat")).isEmpty());
    EXPECT_EQ(rw->GetFormParam(QStringLiteral("FontColor")), QStringLiteral("4294967295"));
    EXPECT_EQ(rw->GetFormParam(QStringLiteral("UseThousandSeparator")), QStringLiteral("0"));
    ASSERT_EQ(rw->DataFieldCount(), 3) << "the version line is no field";
    EXPECT_FALSE(rw->FindDataField(QStringLiteral("#DataVersion")));
    const auto k1 = rw->FindDataField(QStringLiteral("K1"));
    const auto k2 = rw->FindDataField(QStringLiteral("K2"));
    const auto k3 = rw->FindDataField(QStringLiteral("K3"));
    ASSERT_TRUE(k1 && k2 && k3);
    EXPECT_EQ(k1->GetAsText(), QStringLiteral("12"));
    EXPECT_EQ(k1->GetInputText(), QStringLiteral("12"));
    // K1 has no OT part, so no output text is reported, although it has a value.
    EXPECT_FALSE(k1->GetOutputTextExists());
    EXPECT_EQ(k1->GetNotes(), QStringLiteral("x\r\ny"));
    EXPECT_FALSE(k1->GetCalcLock());
    EXPECT_EQ(k2->GetAsText(), QStringLiteral("a\r\nb"));
    EXPECT_EQ(k2->GetOutputText(), QStringLiteral("a\r\nb")) << "OT takes the value";
    // The bare CL part sets the lock; K1 lacks it and stays unlocked.
    EXPECT_TRUE(k2->GetCalcLock());
    // An input without a V part must not pass for a value: having no value is kept apart from
    // having an empty one.
    EXPECT_FALSE(k3->GetValueExists());
    EXPECT_EQ(k3->GetInputText(), QStringLiteral("abc"));
}

TEST_F(DocumentRecords, ATextFormBecomesAnExchangeRecord)
{
    const QString mark(QChar(app::kLineBreakMark));
    // The whole Data entry is quoted because it holds commas and line ends of its own. Two levels
    // have to be taken apart: first the entries of the text form, then the lines of the data text,
    // where real CR LF pairs separate the fields and marks stand for breaks inside a value or a
    // note.
    const QString text = QStringLiteral("ID=TX-1,Symbol=PDR-1,Alias=AL,UserCaption=Z tekstu,Notes=a") + mark
        + QStringLiteral("b,\"Data=#DataVersion=1\r\nK1=V=a") + mark + QStringLiteral("b,N=n") + mark
        + QStringLiteral("m\r\nK2=V=5\",FontColor=-1,FontStyles=257,UseThousandSeparator=tak,ZakKwotBezDec=1,"
                         "DataExCount=1,DataExName0=e,DataEx0=w");
    const auto rw = RecordsContainer(false)->NewForm(QString(), 0, 0, 0);

    app::ConvertDataStringToDataRW(text, rw.Get());

    EXPECT_EQ(rw->GetID(), QStringLiteral("TX-1"));
    EXPECT_EQ(rw->GetFormSymbol(), QStringLiteral("PDR-1"));
    EXPECT_EQ(rw->GetUserCaption(), QStringLiteral("Z tekstu"));
    EXPECT_EQ(rw->GetNotes(), QStringLiteral("a") + mark + QStringLiteral("b"));
    EXPECT_EQ(rw->GetDataExByName(QStringLiteral("e")), QStringLiteral("w"));
    const auto param = [&rw](const char* Name) { return rw->GetFormParam(QString::fromLatin1(Name)); };
    // The text says -1. The colour is an unsigned 32-bit number, so the same bits are written as
    // 4294967295.
    EXPECT_EQ(param("FontColor"), QStringLiteral("4294967295"));
    // Only the low byte of the font styles is kept: 257 is 256 + 1, which leaves 1.
    EXPECT_EQ(param("FontStyles"), QStringLiteral("1"));
    // Options are on only for a recognised value: "tak" does not count and gives 0, while the "1"
    // of the next option does.
    EXPECT_EQ(param("UseThousandSeparator"), QStringLiteral("0"));
    EXPECT_EQ(param("ZakKwotBezDec"), QStringLiteral("1"));
    // The text has no DateCreate, and the conversion writes 0 for it instead of leaving the
    // parameter out.
    EXPECT_EQ(param("DateCreate"), QStringLiteral("0"));
    ASSERT_EQ(rw->DataFieldCount(), 2);
    const auto k1 = rw->FindDataField(QStringLiteral("K1"));
    ASSERT_TRUE(k1);
    // Differs from the stored record above, where the mark inside the value of K2 was turned into
    // a CR LF pair. In this conversion the value keeps the mark and only the note of the field is
    // converted.
    EXPECT_EQ(k1->GetAsText(), QStringLiteral("a") + mark + QStringLiteral("b")) << "taken as it stands";
    EXPECT_EQ(k1->GetNotes(), QStringLiteral("n\r\nm"));

    // No entries: nothing is written.
    const auto empty = RecordsContainer(false)->NewForm(QStringLiteral("PUSTY"), 0, 0, 0);
    app::ConvertDataStringToDataRW(QString(), empty.Get());
    // The record keeps the identifier it was created with; an empty text must not overwrite it
    // with an empty one.
    EXPECT_EQ(empty->GetID(), QStringLiteral("PUSTY"));
    EXPECT_EQ(empty->DataFieldCount(), 0);
}

// --- The window -------------------------------------------------------------------------------

TEST_F(DocumentRecords, LoadFormsFromExchangeDataReloadsInPlaceOrOpens)
{
    RecordsWindow* form = Window();
    const auto document = NewPdr(form);
    ASSERT_TRUE(document);
    const auto dane = document->GetDaneDokumentu();
    const auto container = RecordsContainer(false);
    // The record carries the identifier of the open document, and that is what makes the window
    // reload the document instead of opening another.
    const auto same = container->NewForm(dane->GetID(), 0, 0, 0);
    ASSERT_TRUE(app::SaveToDataRW(dane.Get(), same.Get(), false));
    // Changed after the save, so the record differs from the document in one visible property. If
    // the caption arrives, the record was really loaded.
    same->SetUserCaption(QStringLiteral("Z wymiany"));

    EXPECT_TRUE(form->LoadForms(container.Get(), QString(), true, false, false, false, true));
    ASSERT_EQ(form->MojeDokumentyCount(), 1);
    EXPECT_EQ(form->GetMojeDokumenty(0), document.Get()) << "the same set reloads in place";
    // dane was fetched before loading and still shows the new caption, so the data object was
    // refilled and not exchanged for another.
    EXPECT_EQ(dane->GetUserCaption(), QStringLiteral("Z wymiany"));
    EXPECT_TRUE(dane->GetIsModified());

    // A further form opens as a new document with its identifier.
    const auto added = container->NewForm(QStringLiteral("XML-2"), 0, 0, 0);
    ASSERT_TRUE(app::SaveToDataRW(dane.Get(), added.Get(), false));
    added->SetUserCaption(QStringLiteral("Druga"));
    // The container now holds both records. The first matches the open document again and must not
    // open a second copy, so the count rises by just one.
    EXPECT_TRUE(form->LoadForms(container.Get(), QString(), true, false, false, false, true));
    ASSERT_EQ(form->MojeDokumentyCount(), 2);
    const auto opened = form->MojDokumentByDaneDokumentuID(QStringLiteral("XML-2"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->GetDaneDokumentu()->GetUserCaption(), QStringLiteral("Druga"));

    // A form without a symbol is damaged data; the window stays as it was.
    container->NewForm(QStringLiteral("XML-3"), 0, 0, 0);
    // The container still holds the two good records besides the one without a symbol. One damaged
    // record makes the whole load fail with an exception, and the number of open documents has to
    // stay at two.
    try {
        form->LoadForms(container.Get(), QString(), true, false, false, false, true);
        // Reached only when nothing was thrown; without this line a load that quietly succeeded
        // would pass the test.
        ADD_FAILURE() << "no exception";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Dane XML są uszkodzone. Brakuje symbolu formularza."));
    }
    EXPECT_EQ(form->MojeDokumentyCount(), 2);
    // The cast gives the null pointer the exchange container's type and so fixes which LoadForms
    // is meant. Null is answered with false, not with an exception like damaged data.
    EXPECT_FALSE(form->LoadForms(static_cast<interfaces::IDataFormReadWrite*>(nullptr), QString(), true, false, false,
                                 false, true));
}

// One load of three documents mixes a supplied text with two failures. It shows that a failure
// leaves its document unchanged, does not hold up the others and ends up in a common message.
TEST_F(DocumentRecords, TheDataAsTextHookSuppliesOrFailsBeforeTheDatabase)
{
    RecordsWindow* form = Window();
    const auto supplied = NewPdr(form);
    const auto failing = NewPdr(form);
    const auto failing2 = NewPdr(form);
    ASSERT_TRUE(supplied && failing && failing2);
    const QString id = supplied->GetDaneDokumentu()->GetID();
    // The text repeats the document's own identifier on purpose: reading a text form without an ID
    // entry would leave the document without one, and the checks below look it up by the old
    // identifier.
    form->Texts.insert(id, QStringLiteral("ID=") + id + QStringLiteral(",UserCaption=Z haka,Alias=H"));
    const QString failedID = failing->GetDaneDokumentu()->GetID();
    const QString failedID2 = failing2->GetDaneDokumentu()->GetID();
    form->Failing << failedID << failedID2;
    // Set only in the first failing document, as a marker: if loading had touched it in spite of
    // the failure, the caption would be gone.
    failing->GetDaneDokumentu()->SetUserCaption(QStringLiteral("bez zmian"));

    form->LoadDaneDokumentow({supplied, failing, failing2}, {});

    EXPECT_EQ(supplied->GetDaneDokumentu()->GetUserCaption(), QStringLiteral("Z haka"));
    EXPECT_EQ(supplied->GetDaneDokumentu()->GetID(), id);
    // A document supplied by the hook is entered in the history of opened data.
    EXPECT_TRUE(form->UserProfile()->HistoryOpenedData()->Exists(id));
    EXPECT_EQ(failing->GetDaneDokumentu()->GetUserCaption(), QStringLiteral("bez zmian"));
    const QString title = failing->GetDefFormul()->GetCaption();
    const QString error =
        QStringLiteral("Wystąpił błąd wczytania danych formularza \"%1\". Dane nie zostały wczytane").arg(title);
    // Both failing documents use the same form, so the same sentence is expected twice, joined by
    // a CR LF pair in the first message shown and not spread over two messages. value(0) gives an
    // empty text when no message was recorded, so the comparison fails without an invalid access.
    EXPECT_EQ(form->FastInfos.value(0), error + QStringLiteral("\r\n") + error) << "one line per document";
}

} // namespace
