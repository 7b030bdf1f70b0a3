// Printing from the document window over documents of the sample form PDR-1, against a
// print manager that records what the window asks of it: the order of form sets, forms
// and print windows in separate printing, the preselected document, the print types as
// default actions, the fields' texts and edit font, a failing call, and the error gate
// before printing ("Wróć", a link to a field).
#include "tests/app/formsfixture.h"
#include "tests/support/named.h"

#include "app/dialogs/errorsexistsqueryform.h"
#include "app/main/errorpanel.h"
#include "app/main/fendozuvform.h"
#include "app/main/mojdokument.h"
#include "app/main/pagesviewer.h"
#include "core/base/automation.h"
#include "core/base/interfacedobject.h"
#include "editor/windows/errorbox.h"
#include "abi/printmodule.h"
#include "interfaces/managerfeedback.h"
#include "model/newer/formdefinition.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <map>

namespace {

using apptest::FormsWindowTest;
using interfaces::HRESULT;
using interfaces::S_OK;
using interfaces::TAutoVariant;
using interfaces::WordBool;

QString PrnText(const TAutoVariant& Value)
{
    return Value.vt == interfaces::avString ? core::StringFromAutoStr(Value.vString) : QString();
}

// What the recording print manager was asked, shared by its objects.
struct TPrnRecord
{
    QStringList Log;
    QList<bool> Cancels; // the answers of the print windows' IsCancel, in order; none: false
    QString FailingOperation; // a field operation that answers a failure
};

class TPrnForm;

class TPrnField final : public core::ImplementsDispatch<core::TTarn2LibInterfacedObject, interfaces::IField_ver1_1>
{
public:
    TPrnField(TPrnRecord& Record, std::map<QString, QStringList>& Values, QString Symbol)
        : FRecord(Record), FValues(Values), FSymbol(std::move(Symbol))
    { }
    HRESULT Get_FieldValue(TAutoVariant*) noexcept override { return S_OK; }
    HRESULT Set_FieldValue(const TAutoVariant&) noexcept override { return S_OK; }
    HRESULT Get_AsDateTime(TAutoVariant*) noexcept override { return S_OK; }
    HRESULT Set_AsDateTime(const TAutoVariant&) noexcept override { return S_OK; }
    HRESULT Get_VisibleText(TAutoVariant*) noexcept override { return S_OK; }
    HRESULT Set_VisibleText(const TAutoVariant& Value) noexcept override { return Put(u"text", PrnText(Value)); }
    HRESULT Get_Color(int32_t*) noexcept override { return S_OK; }
    HRESULT Set_Color(int32_t Value) noexcept override { return Put(u"color", QString::number(Value, 16)); }
    HRESULT Get_FontName(TAutoVariant*) noexcept override { return S_OK; }
    HRESULT Set_FontName(const TAutoVariant& Value) noexcept override { return Put(u"font", PrnText(Value)); }
    void Symbol(TAutoVariant*) noexcept override { }
    HRESULT Get_FontItalic(WordBool*) noexcept override { return S_OK; }
    HRESULT Set_FontItalic(WordBool Value) noexcept override { return Put(u"italic", QString::number(Value)); }
    HRESULT Get_FontBold(WordBool*) noexcept override { return S_OK; }
    HRESULT Set_FontBold(WordBool Value) noexcept override { return Put(u"bold", QString::number(Value)); }
    HRESULT Get_MainForm(interfaces::IForm_ver1_1**) noexcept override { return interfaces::E_NOTIMPL; }

private:
    HRESULT Put(QStringView What, const QString& Value)
    {
        if (FRecord.FailingOperation == What)
            return interfaces::E_FAIL;
        FValues[FSymbol] << What.toString() + u'=' + Value;
        return S_OK;
    }
    TPrnRecord& FRecord;
    std::map<QString, QStringList>& FValues;
    QString FSymbol;
};

class TPrnForm final : public core::ImplementsDispatch<core::TTarn2LibInterfacedObject, interfaces::IForm_ver1_1>
{
public:
    TPrnForm(TPrnRecord& Record, QString Symbol) : FSymbol(std::move(Symbol)), FRecord(Record) { }
    HRESULT Get_FormSymbol(TAutoVariant*) noexcept override { return S_OK; }
    HRESULT Get_Title(TAutoVariant*) noexcept override { return S_OK; }
    HRESULT Set_Title(const TAutoVariant& Value) noexcept override
    {
        FRecord.Log << u"title "_qs + PrnText(Value);
        return S_OK;
    }
    HRESULT Get_TitleShort(TAutoVariant*) noexcept override { return S_OK; }
    HRESULT Set_TitleShort(const TAutoVariant& Value) noexcept override
    {
        FRecord.Log << u"short "_qs + PrnText(Value);
        return S_OK;
    }
    HRESULT Get_Field(const TAutoVariant&, interfaces::IField_ver1_0** Value) noexcept override
    {
        *Value = nullptr;
        return interfaces::E_NOTIMPL;
    }
    HRESULT Get_MainSetForms(interfaces::ISetForms_ver1_1** Value) noexcept override
    {
        *Value = nullptr;
        return interfaces::E_NOTIMPL;
    }
    HRESULT Get_Field(const TAutoVariant& Symbol, interfaces::IField_ver1_1** Value) noexcept override
    {
        interfaces::IField_ver1_1* field = core::New<TPrnField>(FRecord, Fields, PrnText(Symbol));
        field->_AddRef();
        *Value = field;
        return S_OK;
    }
    QString FSymbol;
    std::map<QString, QStringList> Fields; // symbol -> what was set, in order

private:
    TPrnRecord& FRecord;
};

class TPrnWindow final
    : public core::ImplementsDispatch<core::TTarn2LibInterfacedObject, interfaces::IPrintWindow_ver1_3>
{
public:
    explicit TPrnWindow(TPrnRecord& Record) : FRecord(Record) { }
    HRESULT Show() noexcept override
    {
        FRecord.Log << QStringLiteral("show");
        return S_OK;
    }
    intptr_t WindowHandle() noexcept override { return 0; }
    HRESULT Get_DefaultAction(int32_t*) noexcept override { return S_OK; }
    HRESULT Set_DefaultAction(int32_t Value) noexcept override
    {
        FRecord.Log << u"action "_qs + QString::number(Value);
        return S_OK;
    }
    HRESULT Get_PrintTitle(TAutoVariant*) noexcept override { return S_OK; }
    HRESULT Set_PrintTitle(const TAutoVariant& Value) noexcept override
    {
        FRecord.Log << u"window title "_qs + PrnText(Value);
        return S_OK;
    }
    HRESULT Get_ShowMode(int32_t*) noexcept override { return S_OK; }
    HRESULT Set_ShowMode(int32_t Value) noexcept override
    {
        FRecord.Log << u"mode "_qs + QString::number(Value);
        return S_OK;
    }
    HRESULT Get_ParentWindowHandle(intptr_t*) noexcept override { return S_OK; }
    HRESULT Set_ParentWindowHandle(intptr_t Value) noexcept override
    {
        Parent = Value;
        return S_OK;
    }
    HRESULT Get_IsCancel(WordBool* Value) noexcept override
    {
        *Value = !FRecord.Cancels.isEmpty() && FRecord.Cancels.takeFirst() ? -1 : 0;
        return S_OK;
    }
    HRESULT Get_Selectedform(interfaces::IForm_ver1_1**) noexcept override { return S_OK; }
    HRESULT Set_Selectedform(interfaces::IForm_ver1_1* Value) noexcept override
    {
        FRecord.Log << u"selected "_qs + static_cast<TPrnForm*>(Value)->FSymbol;
        return S_OK;
    }
    interfaces::TWideStr Get_PDFDir() noexcept override { return nullptr; }
    void Set_PDFDir(const char16_t*) noexcept override { }
    static inline intptr_t Parent = 0;

private:
    TPrnRecord& FRecord;
};

class TPrnSet final : public core::ImplementsDispatch<core::TTarn2LibInterfacedObject, interfaces::ISetForms_ver1_2>
{
public:
    TPrnSet(TPrnRecord& Record, std::vector<platform::IntfPtr<TPrnForm>>& Forms) : FRecord(Record), FForms(Forms) { }
    interfaces::IForm_ver1_1* NewForm(const TAutoVariant& Symbol) noexcept override
    {
        FRecord.Log << u"form "_qs + PrnText(Symbol);
        auto form = core::NewIntf<TPrnForm>(FRecord, PrnText(Symbol));
        FForms.push_back(form);
        interfaces::IForm_ver1_1* result = form.Get();
        result->_AddRef();
        return result;
    }
    interfaces::IPrintWindow_ver1_1* NewPrintWindow() noexcept override { return nullptr; }
    interfaces::IPrintWindow_ver1_2* NewPrintWindow_ver1_2() noexcept override { return nullptr; }
    interfaces::IPrintWindow_ver1_3* NewPrintWindow_ver1_3() noexcept override
    {
        FRecord.Log << QStringLiteral("window");
        interfaces::IPrintWindow_ver1_3* window = core::New<TPrnWindow>(FRecord);
        window->_AddRef();
        return window;
    }

private:
    TPrnRecord& FRecord;
    std::vector<platform::IntfPtr<TPrnForm>>& FForms;
};

class TPrnManager final : public core::ImplementsDispatch<core::TTarn2LibInterfacedObject, interfaces::IMain_ver1_2>
{
public:
    interfaces::ISetForms_ver1_1* NewSetForms() noexcept override { return nullptr; }
    int32_t RegisterFormsDefinitionsFromFile(const TAutoVariant&) noexcept override { return 0; }
    int32_t RegisterFormsDefinitionsFromData(const TAutoVariant&) noexcept override { return 0; }
    int32_t FormDefinitionCount() noexcept override { return 0; }
    HRESULT Get_FormDefinitionSymbols(int32_t, const char16_t**) noexcept override { return S_OK; }
    HRESULT Get_ApplicationHandle(intptr_t*) noexcept override { return S_OK; }
    HRESULT Set_ApplicationHandle(intptr_t) noexcept override { return S_OK; }
    HRESULT Get_FormsFooter(interfaces::IFormsFooter**) noexcept override { return S_OK; }
    HRESULT Get_Events(interfaces::IMainEvents_v1_1**) noexcept override { return S_OK; }
    HRESULT Set_Events(interfaces::IMainEvents_v1_1*) noexcept override { return S_OK; }
    interfaces::ISetForms_ver1_2* NewSetForms_ver1_2() noexcept override
    {
        Record.Log << QStringLiteral("set");
        interfaces::ISetForms_ver1_2* set = core::New<TPrnSet>(Record, Forms);
        set->_AddRef();
        return set;
    }
    TPrnRecord Record;
    std::vector<platform::IntfPtr<TPrnForm>> Forms;
};

struct TPrnManagerSlot
{
    static inline platform::IntfPtr<TPrnManager> Manager;
    static platform::IntfPtr<platform::IInterface> Get()
    {
        return platform::IntfPtr<platform::IInterface>(static_cast<interfaces::IMain_ver1_2*>(Manager.Get()));
    }
};

// A definition of another form: the print manager is told its symbol and short caption.
class TPrnOtherDefinition final : public model::TVKD5DefinicjaFormularza
{
public:
    QString GetSymbol() override { return QStringLiteral("B"); }
    QString GetShortCaption() override { return QStringLiteral("Formularz B"); }
};

class PrintingWindow : public app::TFendoZUVForm
{
public:
    PrintingWindow() : TFendoZUVForm(nullptr, true) { }
    app::TViewerDocuments& AllDocuments() { return FPagesViewerDocuments; }
    QMenu* FileMenu() const { return mFormularz; }
};

class Printing : public FormsWindowTest
{
protected:
    void SetUp() override
    {
        FormsWindowTest::SetUp();
        TPrnManagerSlot::Manager = core::NewIntf<TPrnManager>();
        platform::InstallService<app::PrintManagerGetterService>(&TPrnManagerSlot::Get);
    }
    void TearDown() override
    {
        FormsWindowTest::TearDown();
        TPrnManagerSlot::Manager = nullptr;
    }
    // The window with Count documents of PDR-1, all shown in the first tab's viewer.
    // Without EditorViewer the window keeps the shown documents in its own list only,
    // with no page editor's viewer (the program's wiring installs one).
    void OpenWindow(int Count, bool EditorViewer = false)
    {
        if (!EditorViewer)
            app::UninstallEditorPagesViewer();
        form = new PrintingWindow;
        form->resize(900, 700);
        form->FormInitialize(false, false, false);
        for (int i = 0; i < Count; ++i)
            ASSERT_FALSE(form->AddNewFormuls(QStringList{symbol}, QString(), false).empty());
        form->SetActivePagesViewer(-1);
        ASSERT_EQ(form->DocumentsCount(), Count);
        for (int i = 0; i < Count; ++i)
            form->GetMojeDokumenty(i)->GetDaneDokumentu()->SetTitle(QStringLiteral("dokument %1").arg(i + 1));
    }
    // The second shown document becomes one of another form, "B".
    void MakeSecondOfAnotherForm()
    {
        form->AllDocuments()[1].DefFormul =
            platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza>(core::NewIntf<TPrnOtherDefinition>().Get());
    }
    TPrnRecord& Record() { return TPrnManagerSlot::Manager->Record; }
    // A PESEL with a wrong check digit: an error of that field, linked to it.
    void MakeFieldError()
    {
        const auto dane = form->GetMojeDokumenty(0)->GetDaneDokumentu();
        const auto pesel = dane->DataFieldBySymbol(u"1"_qs, false);
        pesel->SetInputText(u"85031512345"_qs);
        dane->Calculate(pesel.Get(), false, false, false, true);
        ASSERT_GT(pesel->ErrorCount(), 0);
    }
    QAction* Item(const char* Name) const { return form->findChild<QAction*>(QString::fromLatin1(Name)); }

    PrintingWindow* form = nullptr;
};

// Three documents of forms A, B, A printed separately: both A documents first, each in
// a set and a print window of its own (the second silent), then B; every form titled.
TEST_F(Printing, SeparatePrintingTakesTheFormsInTurnEachDocumentInItsOwnWindow)
{
    OpenWindow(3);
    MakeSecondOfAnotherForm();
    const QString shortA = form->GetMojeDokumenty(0)->GetShortCaption();
    EXPECT_TRUE(form->Print(QString(), false, false, true));
    const QStringList expected{
        u"set"_qs, u"form "_qs + symbol, u"short "_qs + shortA, u"title dokument 1"_qs, u"window"_qs, u"action 0"_qs,
        u"window title Wydruk formularzy"_qs, u"mode 1"_qs, u"show"_qs,
        // the second of A: a new set, silent
        u"set"_qs, u"form "_qs + symbol, u"short "_qs + shortA, u"title dokument 3"_qs, u"window"_qs, u"action 0"_qs,
        u"window title Wydruk formularzy"_qs, u"mode 4"_qs, u"show"_qs,
        // then B, the first of its form
        u"set"_qs, u"form B"_qs, u"short Formularz B"_qs, u"title dokument 2"_qs, u"window"_qs, u"action 0"_qs,
        u"window title Wydruk formularzy"_qs, u"mode 1"_qs, u"show"_qs};
    EXPECT_EQ(Record().Log, expected);
    EXPECT_EQ(TPrnWindow::Parent, intptr_t(form->winId())) << "the print window's owner is the document window";
}

// A cancelled print window stops all printing of the call, also of the forms not yet
// taken; the result is false.
TEST_F(Printing, ACancelledWindowInSeparatePrintingStopsTheWholeCall)
{
    OpenWindow(3);
    MakeSecondOfAnotherForm();
    Record().Cancels = {false, true};
    EXPECT_FALSE(form->Print(QString(), false, false, true));
    EXPECT_EQ(Record().Log.count(u"show"_qs), 2);
    EXPECT_FALSE(Record().Log.contains(u"form B"_qs));
    // The guard is down again: the next call prints.
    Record().Log.clear();
    EXPECT_TRUE(form->Print(QString(), false, false, false));
    EXPECT_EQ(Record().Log.count(u"show"_qs), 1);
}

// With SelID all documents go into one set (also when separate printing is asked),
// without short titles, and the print window preselects the named document's form.
TEST_F(Printing, ASelectedDocumentIsPreselectedAmongAllInOneSet)
{
    OpenWindow(3);
    MakeSecondOfAnotherForm();
    const QString second = form->GetMojeDokumenty(1)->GetDaneDokumentu()->GetID();
    EXPECT_TRUE(form->Print(second, false, false, true));
    const QStringList& log = Record().Log;
    EXPECT_EQ(log.count(u"set"_qs), 1);
    EXPECT_EQ(log.count(u"window"_qs), 1);
    EXPECT_EQ((QStringList{log.filter(u"title dokument"_qs)}),
              (QStringList{u"title dokument 1"_qs, u"title dokument 2"_qs, u"title dokument 3"_qs}));
    EXPECT_TRUE(log.filter(u"short "_qs).isEmpty()) << log.join(u" | ").toStdString();
    EXPECT_TRUE(log.contains(u"selected B"_qs)) << log.join(u" | ").toStdString();
    // Without SelID and not separately: one set with short titles, nothing preselected.
    Record().Log.clear();
    EXPECT_TRUE(form->Print(QString(), false, false, false));
    EXPECT_EQ(Record().Log.filter(u"short "_qs).size(), 3);
    EXPECT_TRUE(Record().Log.filter(u"selected"_qs).isEmpty());
}

// The print type is the print window's default action; "to a file by e-mail" leaves
// the window's own. Each menu item sets its type and prints; Ctrl+P follows the type.
TEST_F(Printing, ThePrintTypeIsTheDefaultActionOfThePrintWindow)
{
    OpenWindow(1);
    struct Row
    {
        const char* Item; // the menu item, or none: the type set directly
        app::TPrintType Type;
        const char* Action; // the log line, or none
    };
    const Row rows[] = {
        {"mPDF", app::pt_ToPDF, "action 1"},
        {"mPDFVIAreEmail", app::pt_ToPDFViaEmail, "action 2"},
        {"mPrint", app::pt_ToPrinter, "action 0"},
        {nullptr, app::pt_ToFileViaEmail, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Item ? row.Item : "pt_ToFileViaEmail");
        Record().Log.clear();
        if (row.Item) {
            // Should the error gate ask, "OK" prints.
            ui.ModalAnswers << [](QDialog*) { return int(QDialog::Accepted); };
            Item(row.Item)->trigger();
            ui.ModalAnswers.clear();
            EXPECT_EQ(Item(row.Item)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        } else {
            form->SetPrintType(row.Type);
            EXPECT_TRUE(form->Print(QString(), false, false, false));
        }
        EXPECT_EQ(form->PrintType(), row.Type);
        const QStringList actions = Record().Log.filter(u"action "_qs);
        if (row.Action) {
            EXPECT_EQ(actions, QStringList{QString::fromLatin1(row.Action)});
        } else {
            EXPECT_TRUE(actions.isEmpty());
        }
        EXPECT_EQ(Record().Log.count(u"show"_qs), 1);
    }
    // pt_ToFileViaEmail has no item: none carries the shortcut.
    for (const char* name : {"mPrint", "mPDF", "mPDFVIAreEmail"})
        EXPECT_TRUE(Item(name)->shortcut().isEmpty()) << name;
}

// Every visible field is handed over with the text the document shows (a set switch as
// its mark code) and the document's edit font; a failing call raises and lets the next
// print run; through the command the failure is an error box.
TEST_F(Printing, FieldsCarryTheShownTextsAndTheEditFontAndAFailureRaises)
{
    OpenWindow(1);
    const auto dane = form->GetMojeDokumenty(0)->GetDaneDokumentu();
    dane->SetFontColorForEdit(0x123456);
    dane->SetFontNameForEdit(u"Courier New"_qs);
    dane->SetFontStylesForEdit(2); // italic only
    // The name (typed) and an empty text field: the empty one shows the cross of the
    // document when its empty fields are crossed out.
    const QString textSymbol = u"6"_qs;
    dane->DataFieldBySymbol(textSymbol, false)->SetValueAsText(u"Kowalczyk"_qs);
    dane->DataFieldBySymbol(u"23"_qs, false)->SetValueAsText(u"180000"_qs);
    dane->Calculate(nullptr, false, false, false, true);
    const QString shown = u"Kowalczyk"_qs;
    ASSERT_FALSE(shown.isEmpty());
    QString emptySymbol, boolSymbol;
    int visible = 0;
    for (int32_t i = 0; i < dane->DataFieldCount(); ++i) {
        const auto field = dane->GetDataField(i);
        if (!field->Visible())
            continue;
        ++visible;
        const auto type = field->GetFieldValue() ? field->GetFieldValue()->ValueType() : interfaces::vt_Text;
        if (type == interfaces::vt_Text && emptySymbol.isEmpty() && field->GetOutputText().isEmpty())
            emptySymbol = field->Symbol();
        if (type == interfaces::vt_Bool && boolSymbol.isEmpty())
            boolSymbol = field->Symbol();
    }
    ASSERT_FALSE(emptySymbol.isEmpty());
    const auto engine = dane->GetFormularzeZUV_Doc();
    const QString crossed = !engine->GetCrossedFieldsBlank()        ? QString()
        : engine->GetDefaultCrossType() == interfaces::ct_x         ? u"!!x"_qs
        : engine->GetDefaultCrossType() == interfaces::ct_dash      ? u"!!-"_qs
        : engine->GetDefaultCrossType() == interfaces::ct_slash     ? u"!!/"_qs
        : engine->GetDefaultCrossType() == interfaces::ct_backslash ? u"!!\\"_qs
                                                                    : QString();

    ASSERT_TRUE(form->Print(QString(), false, false, false));
    ASSERT_EQ(TPrnManagerSlot::Manager->Forms.size(), 1u);
    const auto& fields = TPrnManagerSlot::Manager->Forms[0]->Fields;
    EXPECT_EQ(int(fields.size()), visible);
    EXPECT_EQ(
        fields.at(textSymbol),
        (QStringList{u"text="_qs + shown, u"color=123456"_qs, u"font=Courier New"_qs, u"bold=0"_qs, u"italic=-1"_qs}));
    EXPECT_EQ(fields.at(emptySymbol).front(), u"text="_qs + crossed);
    // An amount as the document shows amounts.
    EXPECT_EQ(fields.at(u"23"_qs).front(), u"text=180 000,00"_qs);
    if (!boolSymbol.isEmpty()) {
        EXPECT_FALSE(fields.at(boolSymbol).front().startsWith(u"text=")) << "a Boolean field gets no text";
    }

    Record().FailingOperation = u"color"_qs;
    EXPECT_THROW(form->Print(QString(), false, false, false), platform::Exception);
    Record().FailingOperation.clear();
    Record().Log.clear();
    EXPECT_TRUE(form->Print(QString(), false, false, false)) << "the running mark is cleared after the failure";

    Record().FailingOperation = u"font"_qs;
    ui.ModalAnswers << [](QDialog*) { return int(QDialog::Accepted); };
    form->bPrintClick();
    ASSERT_FALSE(ui.Boxes.isEmpty());
    EXPECT_TRUE(ui.Boxes.back().Text.contains(u"SetFontName"_qs)) << ui.Boxes.back().Text.toStdString();
    EXPECT_TRUE(ui.Boxes.back().Flags & platform::MB_ICONERROR);
}

// Nothing to print, no print manager: nothing happens and the answer is false.
TEST_F(Printing, WithoutDocumentsOrPrintManagerNothingIsPrinted)
{
    OpenWindow(0);
    EXPECT_FALSE(form->Print(QString(), false, false, false));
    form->MenuStateRefresh();
    EXPECT_FALSE(Item("mPrint")->isEnabled());
    EXPECT_FALSE(form->findChild<QToolButton*>(u"bPrint"_qs)->isEnabled());
    platform::InstallService<app::PrintManagerGetterService>(
        []() { return platform::IntfPtr<platform::IInterface>(); });
    ASSERT_FALSE(form->AddNewFormuls(QStringList{symbol}, QString(), false).empty());
    EXPECT_FALSE(form->Print(QString(), false, false, false));
    EXPECT_TRUE(Record().Log.isEmpty());
}

// With errors present the gate asks: "Wróć" prints nothing, ticks "Wykrywaj wszystkie"
// and opens the error panel.
TEST_F(Printing, GoingBackFromTheErrorsOpensTheErrorPanelAndPrintsNothing)
{
    OpenWindow(1, true);
    MakeFieldError();
    app::TErrorPanel& panel = form->ErrorPanel();
    ASSERT_FALSE(panel.cAllErrors->isChecked());
    QString caption, text;
    int shownErrors = 0;
    ui.ModalAnswers << [&](QDialog* Dialog) {
        auto* query = qobject_cast<app::TErrorsExistsQueryForm*>(Dialog);
        if (!query)
            return int(QDialog::Accepted);
        caption = query->windowTitle();
        text = query->TopLabel->text();
        shownErrors = query->ErrorBox->ErrorCount();
        QTest::mouseClick(query->bBack, Qt::LeftButton);
        return query->result();
    };
    EXPECT_FALSE(form->Print(QString(), true, false, false));
    EXPECT_EQ(caption, u"Uwaga błędy"_qs);
    EXPECT_EQ(text, u"Wystąpiły komunikaty o błędach:"_qs);
    EXPECT_GT(shownErrors, 0);
    EXPECT_EQ(shownErrors, panel.ErrorBox->ErrorCount(true));
    EXPECT_TRUE(Record().Log.isEmpty());
    EXPECT_TRUE(panel.cAllErrors->isChecked());
    EXPECT_TRUE(form->PagesViewer().DetailedErrors());
    EXPECT_TRUE(panel.bOpenErrorBox->isChecked());
    EXPECT_FALSE(testsupport::Named<QWidget>(form, "ErrorScrollBox")->isHidden());
}

// A link clicked in the errors window closes it, prints nothing and opens the field
// editor on the linked field.
TEST_F(Printing, ALinkInTheErrorsWindowJumpsToItsField)
{
    OpenWindow(1, true);
    MakeFieldError();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QString link;
    ui.ModalAnswers << [&](QDialog* Dialog) {
        auto* query = qobject_cast<app::TErrorsExistsQueryForm*>(Dialog);
        if (!query)
            return int(QDialog::Accepted);
        query->ErrorBox->Arrange();
        for (editor::TFMErrorBox::TMainFMXHTMLLabel* label : query->ErrorBox->Labels())
            if (link.isEmpty() && label->ErrRec().Link.contains(u'#')) {
                link = label->ErrRec().Link;
                QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(5, label->height() / 2));
            }
        return query->result();
    };
    EXPECT_FALSE(form->Print(QString(), true, false, false));
    ASSERT_FALSE(link.isEmpty()) << "no linked error in the window";
    EXPECT_TRUE(Record().Log.isEmpty());
    QString dokID, field;
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->ActiveViewer().EditedField(dokID, field); }, 2000));
    EXPECT_EQ(dokID + u'#' + field, link);
}

// The print tool bar opens under its arrow and closes on the second click; its buttons
// set the type, close the bar and print; the pop-up item prints the document under it.
TEST_F(Printing, ThePrintToolBarAndThePopupItems)
{
    OpenWindow(2);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    auto* arrow = form->findChild<QToolButton*>(u"bPrintMenu"_qs);
    auto* button = form->findChild<QToolButton*>(u"bPrint"_qs);
    ASSERT_TRUE(arrow && button);
    form->MenuStateRefresh();
    EXPECT_TRUE(button->isEnabled());
    QFrame* bar = testsupport::Named<QFrame>(form, "PrintToolBar");
    QTest::mouseClick(arrow, Qt::LeftButton);
    EXPECT_TRUE(bar->isVisible());
    QTest::mouseClick(arrow, Qt::LeftButton);
    EXPECT_FALSE(bar->isVisible());
    // The shared auto-close timer: the pointer on the bar keeps it; off it, a grace of
    // 1.5 s, then the bar closes.
    QTest::mouseClick(arrow, Qt::LeftButton);
    ui.Cursor = form->mapToGlobal(bar->geometry().center());
    form->ToolBarTimerTimer();
    EXPECT_EQ(form->ToolBarTimer().interval(), 100);
    ui.Cursor = form->mapToGlobal(QPoint(form->width() - 5, form->height() - 5));
    form->ToolBarTimerTimer();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(form->ToolBarTimer().interval(), 1500);
    form->ToolBarTimerTimer();
    EXPECT_FALSE(bar->isVisible());
    QTest::mouseClick(arrow, Qt::LeftButton);
    ui.ModalAnswers << [](QDialog*) { return int(QDialog::Accepted); };
    QTest::mouseClick(bar->findChild<QPushButton*>(u"bToPDF"_qs), Qt::LeftButton);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(form->PrintType(), app::pt_ToPDF);
    EXPECT_EQ(button->text(), u"Twórz PDF"_qs);
    EXPECT_EQ(Record().Log.count(u"show"_qs), 1);
    EXPECT_TRUE(Record().Log.contains(u"action 1"_qs));

    Record().Log.clear();
    const QString second = form->GetMojeDokumenty(1)->GetDaneDokumentu()->GetID();
    form->pmDokumentBeforePopup(second);
    ui.ModalAnswers << [](QDialog*) { return int(QDialog::Accepted); };
    testsupport::Named<QMenu>(form, "pmDokument")->findChild<QAction*>(u"pmPrint"_qs)->trigger();
    EXPECT_EQ(form->PrintType(), app::pt_ToPrinter);
    EXPECT_TRUE(Record().Log.filter(u"short"_qs).isEmpty());
    EXPECT_EQ(Record().Log.filter(u"selected"_qs), QStringList{u"selected "_qs + symbol});
    // Over no page the pop-up item prints nothing.
    Record().Log.clear();
    form->pmDokumentBeforePopup(QString());
    testsupport::Named<QMenu>(form, "pmDokument")->findChild<QAction*>(u"pmToPDF"_qs)->trigger();
    EXPECT_TRUE(Record().Log.isEmpty());
    EXPECT_EQ(form->PrintType(), app::pt_ToPDF);
}

// "Otwórz e-Sendę" (menu and pop-up): without the sending program installed the
// program offers to install it; declined, nothing is opened.
TEST_F(Printing, OpeningTheSendingProgramOffersToInstallIt)
{
    OpenWindow(1);
    form->pmDokumentBeforePopup(QString());
    for (QAction* item :
         {Item("mSendEDeklaracje_OpenEPP"), testsupport::Named<QMenu>(form, "pmDokument")->findChild<QAction*>(u"pmOpenEPP"_qs)}) {
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text(), u"Otwórz e-Sendę"_qs);
        const int before = int(ui.Boxes.size());
        item->trigger();
        ASSERT_EQ(int(ui.Boxes.size()), before + 1);
        EXPECT_EQ(ui.Boxes.back().Caption, u"Brak e-Sendy Kwiry!"_qs);
    }
    EXPECT_EQ(ui.CountOf(u"OpenUrl"_qs), 0);
    EXPECT_TRUE(Record().Log.isEmpty());
}

} // namespace

namespace {

// The print manager learns a form it lacks through its call-back, which asks the
// program for the definition's XML: the catalogue's form gives its definition, also
// before any document of it is open; an unknown symbol gives nothing.
TEST_F(Printing, TheDefinitionOfACatalogueFormIsThereForThePrintManager)
{
    const interfaces::TFormDefinitionXmlSource source = platform::Service<interfaces::FormDefinitionXmlService>();
    ASSERT_NE(source, nullptr);
    const QString xml = source(symbol);
    EXPECT_TRUE(xml.contains(u"<DP>"_qs)) << xml.left(200).toStdString();
    EXPECT_TRUE(source(u"NIEMA-TAKIEGO"_qs).isEmpty());
    // With a document open, its loaded definition answers.
    OpenWindow(1);
    EXPECT_EQ(source(symbol), form->GetMojeDokumenty(0)->GetDefFormul()->DefinitionByXML());
}

} // namespace
