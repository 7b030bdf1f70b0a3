// The document window's clipboard copy and paste over real PDR-1 documents: a copied
// document pastes into a new one, a paste writes only visible editable fields, and a
// text without a form symbol asks for the form.
#include "tests/app/formsfixture.h"

#include "app/dialogs/importclipboardform.h"
#include "app/dialogs/wyborformularzyform.h"
#include "app/exchange/exchangetext.h"
#include "app/main/mojdokument.h"
#include "model/newer/documentdata.h"
#include "platform/runtime/exception.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>

namespace {

using apptest::FormsWindowTest;

// Helpers for tests that drive the real document window: make a window, add a document of the
// sample form, pick a field by its kind and read its value back.
class ClipExchange : public FormsWindowTest
{
protected:
    app::TFendoZUVForm* Window()
    {
        auto* form = new app::TFendoZUVForm(nullptr, true);
        form->FormInitialize(false, false, false);
        return form;
    }
    platform::IntfPtr<app::IMojDokument> NewPdr(app::TFendoZUVForm* Form)
    {
        const auto document = Form->AddNewFormul({symbol, QString()}, QString(), {});
        // Refreshes the window so that it knows the new document, which a paste then finds as its
        // target. NewPdr can return an empty pointer, so the tests assert on it.
        if (document)
            Form->UpdateAll(nullptr);
        return document;
    }
    // The first visible, editable text field, and the first field that is not
    // editable or not visible.
    static interfaces::IFormularzeZUV_DataField* FirstField(model::IVKD5DaneDokumentu* Dane, bool Editable)
    {
        for (int32_t i = 0; i < Dane->DataFieldCount(); ++i) {
            const auto field = Dane->GetDataField(i);
            if (!field)
                continue;
            // Editable here means all three at once: visible, not barred from editing and not a
            // calculated result.
            const bool editable = field->Visible() && !field->DoNoEdit() && !field->IsResultingField();
            const auto value = field->GetFieldValue();
            // An editable field must also hold text, because the tests write names into it; for
            // the opposite case the type does not matter. The raw pointer is usable only while the
            // document keeps the field.
            if (editable == Editable && (!Editable || (value && value->ValueType() == interfaces::vt_Text)))
                return field.Get();
        }
        return nullptr;
    }
    static QString ValueOf(model::IVKD5DaneDokumentu* Dane, const QString& Symbol)
    {
        // The false argument asks for no field to be created. A missing field gives an empty
        // string, and a value such as "V=Kowalski,VT=0" gives "Kowalski".
        const auto field = Dane->DataFieldBySymbol(Symbol, false);
        return field ? app::ExchangeItem(app::ExchangeSplitCommaText(field->GetAsString()), u"V") : QString();
    }
};

// A round trip: the copy is taken apart to check its format, then the same text is pasted back and
// must make a second document with the same value.
TEST_F(ClipExchange, ACopiedDocumentPastesIntoANewOne)
{
    auto* form = Window();
    const auto source = NewPdr(form);
    ASSERT_TRUE(source);
    const auto dane = source->GetDaneDokumentu();
    // Quotes inside the caption test how the section header is quoted.
    dane->SetUserCaption(QStringLiteral("Zeznanie \"Kowalskiego\""));
    auto* field = FirstField(dane.Get(), true);
    ASSERT_TRUE(field);
    const QString fieldSymbol = field->Symbol();
    field->SetAsString(QStringLiteral("V=Kowalski"));
    form->UpdateAll(nullptr);

    form->mClipBrdCopyClick();
    const QString copied = QGuiApplication::clipboard()->text();
    app::TExchangeIni ini;
    ini.SetText(copied);
    // PDR-1's fields carry data links: their list stands before the document.
    ASSERT_EQ(ini.Sections().size(), 2) << qPrintable(copied);
    EXPECT_TRUE(ini.Sections().front().startsWith(QStringLiteral("SECTIONS_ID=")));
    // The document's section is the last one, after the list of sections.
    const QString section = ini.Sections().back();
    const QStringList items = app::ExchangeSplitCommaText(section);
    EXPECT_EQ(app::ExchangeItem(items, u"ID"), dane->GetID());
    EXPECT_EQ(app::ExchangeItem(items, u"SYM"), symbol);
    // The header wraps the caption in one more pair of quotes and leaves the inner ones as they
    // are, without doubling them.
    EXPECT_EQ(app::ExchangeItem(items, u"CAPT"), QStringLiteral("\"Zeznanie \"Kowalskiego\"\""));
    EXPECT_EQ(app::ExchangeItem(items, u"EXT"), QStringLiteral("1"));
    const QString line = ini.ReadString(section, fieldSymbol);
    EXPECT_TRUE(line.startsWith(QStringLiteral("V=Kowalski,")) && line.contains(QStringLiteral("VT=0")))
        << qPrintable(line);

    QString ids;
    // The text is passed as an argument; the clipboard is not read again here.
    EXPECT_TRUE(form->ImportFromClip(copied, false, false, ids));
    ASSERT_EQ(form->MojeDokumentyCount(), 2) << "a new document of the copied form";
    const auto pasted = form->GetMojeDokumenty(1)->GetDaneDokumentu();
    // The pasted document gets an identifier of its own, so both can stay open side by side.
    EXPECT_NE(pasted->GetID(), dane->GetID());
    // Each created document adds its identifier and a line end, so a caller can split the list by
    // lines.
    EXPECT_EQ(ids, pasted->GetID() + QStringLiteral("\r\n"));
    EXPECT_EQ(ValueOf(pasted.Get(), fieldSymbol), QStringLiteral("Kowalski"));
    EXPECT_TRUE(pasted->GetIsModified());
    // The paste changes this flag and the conversion setting below for the time of its work and
    // has to put both back.
    EXPECT_FALSE(pasted->GetTrwaWpisywanieDanych()) << "restored";
    const auto doc = pasted->GetFormularzeZUV_Doc();
    EXPECT_TRUE(doc->GetConvert32To160()) << "restored";
}

// Pastes twice into the same open document through the import dialog: first with replacing on,
// then with it off. The second half depends on the value left by the first.
TEST_F(ClipExchange, APasteWritesOnlyVisibleEditableFieldsAndKeepsFilledOnesWhenAsked)
{
    auto* form = Window();
    const auto target = NewPdr(form);
    ASSERT_TRUE(target);
    const auto dane = target->GetDaneDokumentu();
    auto* editable = FirstField(dane.Get(), true);
    ASSERT_TRUE(editable);
    // PDR-1 has no read-only field: a line naming no field stands for one.
    auto* locked = FirstField(dane.Get(), false);
    const QString lockedSymbol = locked ? locked->Symbol() : QStringLiteral("BRAK_1");
    // Empty when there is no such field, and the comparison after the paste then expects it to
    // stay empty.
    const QString lockedBefore = ValueOf(dane.Get(), lockedSymbol);
    // The identifier is foreign but the form symbol matches, and it is the symbol that lets this
    // text go into the open document. The two lines after the header aim at one field that may be
    // written and one that may not.
    const QString text = QStringLiteral("[ID=OBCY,SYM=") + symbol + QStringLiteral(",CAPT=obcy]\r\n#DataVersion=1\r\n")
        + editable->Symbol() + QStringLiteral("=V=Nowak\r\n") + lockedSymbol + QStringLiteral("=V=zmienione\r\n");
    // Into the open document, through the dialog: the target is the only document.
    form->SetTextToImportAsClip(text);
    ui.ModalAnswers << [](QDialog* Dialog) {
        auto* dialog = qobject_cast<app::TImportClipboardForm*>(Dialog);
        EXPECT_TRUE(dialog);
        // EXPECT_TRUE does not stop the function, so the null case returns before the pointer is
        // used.
        if (!dialog)
            return int(QDialog::Rejected);
        EXPECT_EQ(dialog->cbDoFormularza->currentIndex(), 1) << "the viewer's only document";
        // Both lines are selected in the dialog, so the second one is turned down when it is
        // written and not beforehand by the list.
        EXPECT_EQ(dialog->lb_dane->selectedItems().size(), 2);
        dialog->BitBtn1->click();
        return dialog->result();
    };
    bool added = false, changed = false;
    QString ids;
    EXPECT_TRUE(form->ClipBrdPasteOpen(true, added, changed, false, ids));
    // The outputs tell the two outcomes apart: a paste into an open document changes it and adds
    // none.
    EXPECT_FALSE(added);
    EXPECT_TRUE(changed);
    EXPECT_EQ(form->MojeDokumentyCount(), 1);
    EXPECT_EQ(ValueOf(dane.Get(), editable->Symbol()), QStringLiteral("Nowak"));
    EXPECT_EQ(ValueOf(dane.Get(), lockedSymbol), lockedBefore) << "a read-only, hidden or missing field is not written";
    if (!locked) {
        EXPECT_FALSE(dane->DataFieldBySymbol(lockedSymbol, false)) << "no field made for it";
    }

    // "Zastąp niepuste" off: the filled field keeps its value.
    form->SetTextToImportAsClip(QString(text).replace(QStringLiteral("Nowak"), QStringLiteral("Zieliński")));
    ui.ModalAnswers << [](QDialog* Dialog) {
        auto* dialog = qobject_cast<app::TImportClipboardForm*>(Dialog);
        // Only this option differs from the first round; the same two fields are addressed.
        dialog->cZastepuj->setChecked(false);
        dialog->BitBtn1->click();
        return dialog->result();
    };
    EXPECT_TRUE(form->ClipBrdPasteOpen(true, added, changed, false, ids));
    // The paste counts as done although the filled field was passed over: "Nowak" stays and
    // "Zieliński" is dropped.
    EXPECT_EQ(ValueOf(dane.Get(), editable->Symbol()), QStringLiteral("Nowak"));
}

// A section without SYM does not say which form to create, so the user has to choose one.
TEST_F(ClipExchange, NewWithoutAFormSymbolOpensTheFormsChooserAndACancelCreatesNothing)
{
    auto* form = Window();
    QString ids;
    bool chooserShown = false;
    // The function captures local variables by reference, which works because it runs while
    // ImportFromClip is still on the stack.
    ui.ModalAnswers << [&](QDialog* Dialog) {
        chooserShown = qobject_cast<app::TWyborFormularzyForm*>(Dialog) != nullptr;
        return int(QDialog::Rejected);
    };
    // The result is true even though the user cancelled, so callers have to look at the
    // identifiers to learn whether something was created.
    EXPECT_TRUE(form->ImportFromClip(QStringLiteral("[ID=X,CAPT=bez symbolu]\r\n#DataVersion=1\r\nP_1=V=a\r\n"), false,
                                     false, ids));
    EXPECT_TRUE(chooserShown);
    EXPECT_EQ(form->MojeDokumentyCount(), 0);
    EXPECT_TRUE(ids.isEmpty());
}

// No dialog answer is queued in this test, and it counts on the dialog then ending without being
// accepted.
TEST_F(ClipExchange, ACancelledDialogChangesNothing)
{
    auto* form = Window();
    const auto target = NewPdr(form);
    ASSERT_TRUE(target);
    // The whole document as text, so that a change in any field it writes out would show.
    const QString before = target->GetDaneDokumentu()->GetAsString({}, {});
    form->SetTextToImportAsClip(QStringLiteral("[ID=X,SYM=") + symbol + QStringLiteral(",CAPT=x]\r\nP_1=V=a\r\n"));
    bool added = false, changed = false;
    QString ids;
    EXPECT_FALSE(form->ClipBrdPasteOpen(true, added, changed, false, ids));
    // The window remembers how the dialog ended, and this must agree with the false result above.
    EXPECT_FALSE(form->ISImportClipboardFormOK());
    EXPECT_FALSE(changed);
    EXPECT_EQ(target->GetDaneDokumentu()->GetAsString({}, {}), before);
}

} // namespace

namespace {

// The line has no section header above it, so there is no document to create. This differs from a
// section without a form symbol, which does open the chooser.
TEST_F(ClipExchange, ATextWithoutDocumentSectionsPastesNothingAndAsksNothing)
{
    auto* form = Window();
    QString ids;
    form->ImportFromClip(QStringLiteral("p1=Kowalski\r\n"), false, false, ids);
    EXPECT_EQ(ui.CountOf(QStringLiteral("ExecModal")), 0) << "no forms chooser";
    EXPECT_EQ(form->MojeDokumentyCount(), 0);
    EXPECT_TRUE(ids.isEmpty());
}

} // namespace

namespace {

// The internal formats of an engine document, as one comparable value.
struct ClipFormats
{
    QChar Decimal, Thousand, Date;
    QString DateFormat;
    bool SysValues = false;
    // The defaulted comparison covers all five members, so one that is added later is compared
    // too.
    bool operator==(const ClipFormats&) const = default;
    static ClipFormats Of(interfaces::IFormularzeZUV_Doc* Doc)
    {
        // The order must follow the members' declaration. The first three share a type, so
        // swapping two of them would still compile and only confuse the results.
        return {Doc->GetInternalDecimalSeparator_(), Doc->GetInternalThousandSeparator_(),
                Doc->GetInternalDateSeparator_(), Doc->GetInternalDateFormat_(), Doc->GetSysValues()};
    }
};

// crs_Load raises right after the whole text is loaded; crs_FieldLookup raises later, at the first
// lookup of a field by symbol after the recalculation.
enum ClipRaiseStep { crs_Load, crs_FieldLookup };

// The real document data over the real engine document, raising at one step of a
// paste's load (the whole text, or the field-by-field pass that runs under the
// source's formats): nothing in a real form makes the engine raise there on demand.
class ClipRaisingDane : public model::TVKD5DaneDokumentu
{
public:
    // FDoc is a plain pointer that holds no reference, so the engine document must outlive this
    // object.
    ClipRaisingDane(interfaces::IFormularzeZUV_Doc* Doc, interfaces::IVKD5DefinicjaFormularza* Def, ClipRaiseStep Step)
        : TVKD5DaneDokumentu(Doc, Def, QString()), FStep(Step), FDoc(Doc)
    { }
    ClipFormats SeenAtRaise;
    bool Raised = false;

    void SetAsString(const QStringList& Only, const QStringList& Exclude, const QString& Value) override
    {
        // The real load runs first, so the error strikes a document that already holds the new
        // data.
        TVKD5DaneDokumentu::SetAsString(Only, Exclude, Value);
        if (FStep == crs_Load)
            Raise();
        // Reached only when the load did not raise.
        FLoaded = true;
    }
    void Calculate(interfaces::IFormularzeZUV_DataField* Sender, bool TestOnly, bool CheckingDetailed, bool FormatOnly,
                   bool FullCalc) override
    {
        TVKD5DaneDokumentu::Calculate(Sender, TestOnly, CheckingDetailed, FormatOnly, FullCalc);
        // The whole-document recalculation after the load ends the load step.
        FCalculated = FCalculated || (FLoaded && !Sender);
    }
    FieldPtr DataFieldBySymbol(const QString& Symbol, bool CreateNotExists) override
    {
        // Checked before the real lookup, and only from the recalculation on, so lookups made
        // while the test is being prepared work as usual.
        if (FCalculated && FStep == crs_FieldLookup)
            Raise();
        return TVKD5DaneDokumentu::DataFieldBySymbol(Symbol, CreateNotExists);
    }

private:
    void Raise()
    {
        // The formats are noted before the throw, because by the time the test catches the
        // exception they have been restored.
        SeenAtRaise = ClipFormats::Of(FDoc);
        Raised = true;
        throw platform::Exception(QStringLiteral("Błąd wczytywania"));
    }
    ClipRaiseStep FStep;
    interfaces::IFormularzeZUV_Doc* FDoc;
    bool FLoaded = false;
    bool FCalculated = false;
};

// Runs a paste that fails at either step and checks that the exception reaches the caller while
// formats and flags return to their former values.
TEST_F(ClipExchange, FormatsAndFlagsAreRestoredWhenTheLoadRaises)
{
    struct
    {
        ClipRaiseStep Step;
        bool SourceFormatsApplied; // the source's formats were in force when it raised
    } const cases[] = {{crs_Load, false}, {crs_FieldLookup, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Step));
        auto* form = Window();
        const auto document = form->AddNewFormul({symbol, QString()}, QString(), {});
        ASSERT_TRUE(document);
        const auto real = document->GetDaneDokumentu();
        const auto doc = real->GetFormularzeZUV_Doc();
        // Built over the same engine document as the real data, so the formats the paste changes
        // can be watched through doc.
        auto raising = core::NewIntf<ClipRaisingDane>(doc.Get(), document->GetDefFormul().Get(), c.Step);
        // Takes over the identifier, so that after the exchange the window still meets the
        // document under the same one.
        raising->SetID(real->GetID());
        document->SetDaneDokumentu(raising.Get());
        // The paste's target is the active viewer's only document.
        form->UpdateAll(nullptr);
        auto* field = FirstField(raising.Get(), true);
        ASSERT_TRUE(field);

        // Each value differs from what the pasted text declares, such as a comma against a point
        // or "-" against "/", so a format that was not restored cannot go unnoticed. SysValues and
        // the conversion flag get known values for the same reason.
        doc->SetInternalDecimalSeparator_(u',');
        doc->SetInternalThousandSeparator_(u' ');
        doc->SetInternalDateSeparator_(u'-');
        doc->SetInternalDateFormat_(QStringLiteral("dd-MM-yyyy"));
        doc->SetSysValues(false);
        doc->SetConvert32To160(true);
        const ClipFormats before = ClipFormats::Of(doc.Get());
        const QString text = QStringLiteral("[ID=OBCY,SYM=") + symbol
            + QStringLiteral(",CAPT=obcy]\r\n#DataVersion=1\r\n#DecChar=.\r\n#ThChar=_\r\n#DateChar=/\r\n"
                             "#DateFormat=yyyy/MM/dd\r\n")
            + field->Symbol() + QStringLiteral("=V=Nowak\r\n");
        QString ids;
        // The error must leave ImportFromClip; swallowing it after the clean-up would fail here.
        EXPECT_THROW(form->ImportFromClip(text, false, false, ids), platform::Exception);
        // Makes sure the exception came from the chosen step and not from somewhere earlier.
        ASSERT_TRUE(raising->Raised);
        if (c.SourceFormatsApplied) {
            // Proves that the source's formats really were in force, without which the restore
            // check below would say little. SysValues is true although the text has no line for
            // it, so the paste itself turns it on.
            EXPECT_EQ(raising->SeenAtRaise, (ClipFormats{u'.', u'_', u'/', QStringLiteral("yyyy/MM/dd"), true}));
        }
        EXPECT_EQ(ClipFormats::Of(doc.Get()), before);
        EXPECT_TRUE(doc->GetConvert32To160());
        EXPECT_FALSE(raising->GetTrwaWpisywanieDanych());
        // A document whose load failed is not listed among the pasted ones.
        EXPECT_TRUE(ids.isEmpty());
    }
}

} // namespace
