// The document window's printing: the error gate, the form sets handed to the print
// manager with the documents' display texts and edit fonts, the print window over the
// window, the print type with its commands, tool bar and pop-up items, and the sending
// commands, which this window leaves without behaviour.
#include "app/dialogs/errorsexistsqueryform.h"
#include "app/main/applog.h"
#include "app/main/documentsform.h"
#include "app/main/errorpanel.h"
#include "app/main/fendozuvform.h"
#include "app/main/pagesviewer.h"
#include "app/main/windowcommands.h"
#include "core/base/automation.h"
#include "core/ui/messages.h"
#include "editor/classes/editorroutines.h"
#include "editor/windows/errorbox.h"
#include "abi/printmodule.h"
#include "interfaces/enginedocument.h"
#include "model/newer/fieldformat.h"
#include "platform/os/uiservices.h"
#include "platform/os/windowhandles.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/services.h"
#include "store/feedback/feedback.h"
#include "store/services/appservices.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <optional>

namespace app {

namespace {

const QString kPrintTitle = QStringLiteral("Wydruk formularzy");

// A failing result of the print manager becomes the exception the command reports.
void PrintCheck(interfaces::HRESULT Code, const char* Operation)
{
    // The code is cast to unsigned and padded to eight hex digits, so a negative result such as
    // E_FAIL reads as 80004005 in the message. The callers further down catch the exception and
    // show it.
    if (interfaces::Failed(Code))
        throw platform::Exception(QStringLiteral("Błąd menadżera wydruku w %1 (kod 0x%2).")
                                      .arg(QString::fromLatin1(Operation))
                                      .arg(uint32_t(Code), 8, 16, QLatin1Char('0')));
}

core::TAutoVariantHolder PrintText(const QString& Text)
{
    // The holder is a temporary at each call below: it lives until the end of the full expression,
    // so what Get() hands out stays valid for the length of that one print manager call and must
    // not be kept after it.
    return core::TAutoVariantHolder(platform::Variant(Text));
}

interfaces::WordBool PrintBool(bool Value)
{
    // Automation's true has all bits set, which is -1 and not 1.
    return Value ? interfaces::WordBool(-1) : interfaces::WordBool(0);
}

// One document to print: its definition and its data.
struct TPrintDocument
{
    // May be null; the symbol and the short title are then empty texts.
    platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza> Def;
    // Never null here: Print collects only documents that have data, and the form-filling code
    // dereferences it without a check.
    platform::IntfPtr<model::IVKD5DaneDokumentu> Dane;
    QString Symbol() const { return Def ? Def->GetSymbol() : QString(); }
};

// The document's visible fields into the print manager's form: the texts as the
// document shows them (switches as their mark codes, a switch group without its
// leading character, none for a Boolean) and the document's edit font.
void FillPrintFields(interfaces::IForm_ver1_1* Form, model::IVKD5DaneDokumentu* Dane)
{
    // The document's engine may be absent; crossed fields then count as not blank and the cross
    // type is ct_none.
    const auto engine = Dane->GetFormularzeZUV_Doc();
    const bool crossedBlank = engine && engine->GetCrossedFieldsBlank();
    const interfaces::TCrossType cross = engine ? engine->GetDefaultCrossType() : interfaces::ct_none;
    const int32_t color = int32_t(Dane->GetFontColorForEdit());
    const QString fontName = Dane->GetFontNameForEdit();
    const uint8_t styles = Dane->GetFontStylesForEdit();
    for (int32_t i = 0; i < Dane->DataFieldCount(); ++i) {
        const auto field = Dane->GetDataField(i);
        if (!field || !field->Visible())
            continue;
        // A failing result throws and ends the printing, while a success that yields no field
        // means the form has no such symbol, and only that field is passed over.
        platform::IntfPtr<interfaces::IField_ver1_1> printed;
        PrintCheck(Form->Get_Field(PrintText(field->Symbol()).Get(), printed.Receive()), "Get_Field");
        if (!printed)
            continue;
        const auto value = field->GetFieldValue();
        // A field without a value object is handled as text, so it still goes through the
        // shown-text branch.
        const interfaces::TFormularzeZUV_ValueType type = value ? value->ValueType() : interfaces::vt_Text;
        // Only the text depends on the value type. A switch group whose output text is "X12" is
        // sent as "12", and an empty text stays empty. A Boolean field gets no text call at all
        // but still takes the colour and font set below.
        if (type == interfaces::vt_Bits)
            PrintCheck(printed->Set_VisibleText(PrintText(field->GetOutputText().mid(1)).Get()), "SetVisibleText");
        else if (type != interfaces::vt_Bool)
            PrintCheck(
                printed->Set_VisibleText(
                    PrintText(editor::CheckBoxMarkText(model::ShownFieldText(Dane, field.Get()), crossedBlank, cross))
                        .Get()),
                "SetVisibleText");
        PrintCheck(printed->Set_Color(color), "SetColor");
        PrintCheck(printed->Set_FontName(PrintText(fontName).Get()), "SetFontName");
        // Bit 0 of the styles is bold and bit 1 italic, so a value of 3 sets both; other bits are
        // not passed on.
        PrintCheck(printed->Set_FontBold(PrintBool(styles & 1)), "SetFontBold");
        PrintCheck(printed->Set_FontItalic(PrintBool(styles & 2)), "SetFontItalic");
    }
}

// A form of the document in the set, titled and filled; none when the print manager
// does not know the form.
platform::IntfPtr<interfaces::IForm_ver1_1> AddPrintForm(interfaces::ISetForms_ver1_2* Set,
                                                         const TPrintDocument& Document, bool ShortTitle)
{
    // The form is found by the definition's symbol. When none comes back the null is returned and
    // the callers carry on, so that document is left out of the set while the others still print.
    auto form = platform::AdoptIntf(Set->NewForm(PrintText(Document.Symbol()).Get()));
    if (!form)
        return form;
    // The short title is set when a document prints alone, in a set of its own, or in a joint set
    // without a selected document; the full title is set in every case.
    if (ShortTitle)
        PrintCheck(form->Set_TitleShort(PrintText(Document.Def ? Document.Def->GetShortCaption() : QString()).Get()),
                   "SetTitleShort");
    PrintCheck(form->Set_Title(PrintText(Document.Dane->GetTitle()).Get()), "SetTitle");
    FillPrintFields(form.Get(), Document.Dane.Get());
    return form;
}

platform::IntfPtr<interfaces::ISetForms_ver1_2> NewPrintSet(interfaces::IMain_ver1_2* Manager)
{
    // Unlike a missing form, a missing set leaves nothing to print into, so it throws, and callers
    // may use the result without a check.
    auto set = platform::AdoptIntf(Manager->NewSetForms_ver1_2());
    if (!set)
        throw platform::Exception(QStringLiteral("Menadżer wydruku nie utworzył zestawu formularzy."));
    return set;
}

// The window state as the print manager's feedback keeps it: 0 normal, 1 minimised,
// 2 maximised.
int32_t PrintWindowState(const QWidget* Window)
{
    // Minimised is tested first because a Qt window can carry both states at once; a maximised
    // window that was then minimised gives 1.
    if (Window->isMinimized())
        return 1;
    return Window->isMaximized() ? 2 : 0;
}

} // namespace

// Lets printing go on when the detailed checks find no errors or the user accepts those found. It
// switches the viewer to detailed checks if they were off and leaves them on afterwards, whatever
// the answer.
bool TDocumentsForm::PrintErrorsAccepted()
{
    IWindowPagesViewer& viewer = ActiveViewer();
    if (!viewer.DetailedErrors()) {
        {
            // The check box is only brought in line with the viewer. With its signals blocked its
            // handlers do not run, and the recalculation happens once, in the explicit call below.
            const QSignalBlocker block(FErrorPanel->cAllErrors);
            FErrorPanel->cAllErrors->setChecked(true);
        }
        {
            const core::TWaitCursor wait;
            viewer.SetDetailedErrors(true);
        }
        // The panel is refilled after the recalculation, since the count below is taken from its
        // error box.
        FErrorPanel->Fill(true);
    }
    editor::TFMErrorBox* box = FErrorPanel->ErrorBox;
    if (box->ErrorCount(true, {interfaces::er_Low, interfaces::er_Mid, interfaces::er_High}) == 0)
        return true;
    if (ErrorsExistQuery(QStringLiteral("Uwaga błędy"), QStringLiteral("Wystąpiły komunikaty o błędach:"), box))
        return true;
    // On refusal the window is brought forward and the error box opened, unless its button is
    // already checked; printing is refused either way.
    if (!FErrorPanel->bOpenErrorBox->isChecked()) {
        show();
        raise();
        OpenErrorBox(true);
    }
    return false;
}

// Prints the active viewer's documents: all in one set, or one set each when SeparateForms is
// given without a SelID. Returns true only when the print window was not cancelled; false also
// covers a print already running, no documents, a refusing editor, a refused error check and a
// missing print manager. Print manager failures leave as exceptions, which the callers must catch.
bool TDocumentsForm::Print(const QString& SelID, bool ErrorDetection, bool Silent, bool SeparateForms)
{
    if (FStayPrinted || MojeDokumentyCount() == 0)
        return false;
    IWindowPagesViewer& viewer = ActiveViewer();
    // The open editor is stopped before the error check and before any field is read, because
    // stopping it stores the typed text; otherwise both would work on the old value.
    if (viewer.IsEditingField() && !viewer.StopEditor())
        return false;
    if (ErrorDetection && !PrintErrorsAccepted())
        return false;
    // Both the getter and the interface it is asked for may be missing; either way there is no
    // manager and nothing is printed.
    const auto getter = platform::Service<PrintManagerGetterService>();
    platform::IntfPtr<interfaces::IMain_ver1_2> manager;
    if (getter)
        manager = getter().Query<interfaces::IMain_ver1_2>();
    if (!manager)
        return false;
    // A list of its own, so the separate printing below can erase from it without touching the
    // viewer's documents.
    std::vector<TPrintDocument> documents;
    for (const TViewerDocument& shown : ActiveViewerDocuments())
        if (shown.DaneDokumentu)
            documents.push_back({shown.DefFormul, shown.DaneDokumentu});
    if (documents.empty())
        return false;
    FStayPrinted = true;
    // Clears the flag on every way out, exceptions included. Were it left set, each later call
    // would return false at its first test.
    struct TPrintingMark
    {
        bool& Flag;
        ~TPrintingMark() { Flag = false; }
    } printing{FStayPrinted};
    auto set = NewPrintSet(manager.Get());

    // One print window over the set; the window is released when it returns.
    const auto runPrintWindow = [this](interfaces::ISetForms_ver1_2* Set, bool AsSilent,
                                       interfaces::IForm_ver1_1* Selected) {
        // Written anew before each print window is made, so the feedback holds this window's
        // current place and state even when several print windows follow one another.
        store::PrintWindowPlacement() = {x(), y(), width(), height(), PrintWindowState(this)};
        auto printWindow = platform::AdoptIntf(Set->NewPrintWindow_ver1_3());
        if (!printWindow)
            throw platform::Exception(QStringLiteral("Menadżer wydruku nie utworzył okna wydruku."));
        // A print type beyond the three offered ones is not passed on, and no default action is
        // set for the window.
        if (FPrintType <= pt_ToPDFViaEmail)
            PrintCheck(printWindow->Set_DefaultAction(int32_t(FPrintType)), "SetDefaultAction");
        PrintCheck(printWindow->Set_ParentWindowHandle(platform::RegisterNativeWindow(window())),
                   "SetParentWindowHandle");
        PrintCheck(printWindow->Set_PrintTitle(PrintText(kPrintTitle).Get()), "SetPrintTitle");
        PrintCheck(printWindow->Set_ShowMode(AsSilent ? 4 : 1), "SetShowMode");
        if (Selected)
            PrintCheck(printWindow->Set_Selectedform(Selected), "SetSelectedform");
        {
            // The wait cursor is made only for silent printing and goes at the end of this block,
            // also when Show fails.
            std::optional<core::TWaitCursor> wait;
            if (AsSilent)
                wait.emplace();
            PrintCheck(printWindow->Show(), "Show");
        }
        // Asked only after Show has returned. Any non-zero value counts as cancelled, so the
        // lambda's true means the window was not cancelled.
        interfaces::WordBool cancel = 0;
        PrintCheck(printWindow->Get_IsCancel(&cancel), "GetIsCancel");
        return cancel == 0;
    };

    // With a single document neither SelID nor SeparateForms matters: one set, one window, no
    // preselected form.
    if (documents.size() == 1) {
        AddPrintForm(set.Get(), documents.front(), true);
        return runPrintWindow(set.Get(), Silent, nullptr);
    }
    // A SelID overrides SeparateForms. With documents A, B and C and SelID of B, all three forms
    // go into one set and B's is preselected; if no document matches, nothing is preselected.
    if (!SeparateForms || !SelID.isEmpty()) {
        platform::IntfPtr<interfaces::IForm_ver1_1> selected;
        for (const TPrintDocument& document : documents) {
            auto form = AddPrintForm(set.Get(), document, SelID.isEmpty());
            if (form && !SelID.isEmpty() && document.Dane->GetID() == SelID)
                selected = form;
        }
        return runPrintWindow(set.Get(), Silent, selected.Get());
    }
    // Separately: the documents of the first remaining one's form, each in a set and a
    // print window of its own (all but the first silent), then the next form's. A
    // cancelled print window ends all printing of this call.
    bool result = false;
    // For documents with form symbols A, B, A the first A prints with the caller's Silent, B is
    // skipped, the second A prints silently, and the next round prints B with the caller's Silent
    // again. Every round removes at least the front document, so the loop ends.
    while (!documents.empty()) {
        const QString symbol = documents.front().Symbol();
        bool first = true;
        for (auto it = documents.begin(); it != documents.end();) {
            if (it->Symbol() != symbol) {
                ++it;
                continue;
            }
            // The first document uses the set made above; for later ones it is null here and a
            // fresh set is made.
            if (!set)
                set = NewPrintSet(manager.Get());
            AddPrintForm(set.Get(), *it, true);
            result = runPrintWindow(set.Get(), first ? Silent : true, nullptr);
            // Dropping the set keeps this document's form out of the next print window.
            set = nullptr;
            first = false;
            it = documents.erase(it);
            if (!result)
                return false;
        }
    }
    // Reached only when no window was cancelled, so the result is true here.
    return result;
}

void TDocumentsForm::SetPrintType(TPrintType Value)
{
    FPrintType = Value;
    UpdatePrintTypeMarks();
}

void TDocumentsForm::UpdatePrintTypeMarks()
{
    // The print type may be set before BuildPrintControls has made the actions; the value is kept
    // and the marks are brought up to date when the controls are built.
    if (!mPrint)
        return;
    // For a type beyond the three items the button shows the printer's text, while the loop below
    // compares with FPrintType itself and so gives no item the shortcut.
    const TPrintType shown = FPrintType <= pt_ToPDFViaEmail ? FPrintType : pt_ToPrinter;
    // Indexed by the print type, so the order must follow the enumeration's values from
    // pt_ToPrinter to pt_ToPDFViaEmail. Ctrl+P moves to the chosen item and is cleared on the
    // others, because Qt triggers no action normally when two share a shortcut.
    QAction* const items[] = {mPrint, mPDF, mPDFVIAreEmail};
    for (int type = pt_ToPrinter; type <= pt_ToPDFViaEmail; ++type)
        items[type]->setShortcut(type == FPrintType ? QKeySequence(Qt::CTRL | Qt::Key_P) : QKeySequence());
    bPrint->setText(PrintTypeText(shown));
    bPrint->setToolTip(PrintTypeText(shown));
}

void TDocumentsForm::bPrintClick()
{
    // Exceptions must not pass into Qt's event handling, so they end here as a message box. The
    // program's own exceptions carry a QString message; for others what() is read as UTF-8.
    try {
        Print(QString(), true, false, false);
    } catch (const std::exception& e) {
        const auto* own = dynamic_cast<const platform::Exception*>(&e);
        platform::UIServices().MessageBox(own ? own->Message() : QString::fromUtf8(e.what()), QStringLiteral("UWAGA!"),
                                          platform::MB_OK | platform::MB_ICONERROR);
    }
}

void TDocumentsForm::PrintTypeClick(TPrintType Type)
{
    ClosePrintToolBar();
    // The type is stored before printing starts, since Print takes the print window's default
    // action from it.
    SetPrintType(Type);
    UpdateErrorStatusPanel();
    bPrintClick();
}

void TDocumentsForm::pmPrintTypeClick(TPrintType Type)
{
    // The chosen type stays in force even when the pop-up was opened over no page and nothing is
    // printed below.
    SetPrintType(Type);
    UpdateErrorStatusPanel();
    const auto document = MojDokumentByDaneDokumentuID(FPopupDokID);
    if (FPopupDokID.isEmpty() || !document || !document->GetDaneDokumentu())
        return;
    try {
        // The ID only preselects the form of the page under the pointer; the other shown documents
        // go into the same set.
        Print(FPopupDokID, true, false, false);
    } catch (const std::exception& e) {
        const auto* own = dynamic_cast<const platform::Exception*>(&e);
        platform::UIServices().MessageBox(own ? own->Message() : QString::fromUtf8(e.what()), QStringLiteral("UWAGA!"),
                                          platform::MB_OK | platform::MB_ICONERROR);
    }
}

void TDocumentsForm::bPrintMenuClick()
{
    // The arrow button works as a toggle: a second click closes the bar, and opening it first
    // closes the other tool bars.
    if (PrintToolBar->isVisible()) {
        ClosePrintToolBar();
        return;
    }
    CloseToolBars();
    SzybkoZamknijPrintToolBar = false;
    OpenPopupToolBar(PrintToolBar, bPrintMenu);
}

void TDocumentsForm::ClosePrintToolBar()
{
    // The bar does not exist until BuildPrintControls has run.
    if (PrintToolBar)
        ClosePopupToolBar(PrintToolBar);
}

void TDocumentsForm::pmOpenEPPClick()
{
    platform::LogNeverThrow(lcApp(), "starting the sending program", [] { store::RunSendingProgram(); });
}

void TDocumentsForm::BuildPrintControls()
{
    // The print button and its arrow beside the layout button of the status row.
    auto* row = qobject_cast<QHBoxLayout*>(ViewToolButtons->layout());
    // The row and bRealignMenu must exist before this runs. With bRealignMenu at index 3 the print
    // button goes to 4 and its arrow to 5, pushing later widgets to the right.
    const int at = row->indexOf(bRealignMenu) + 1;
    bPrint = FCommands->ButtonAs<QToolButton>(QStringLiteral("bPrint"), ViewToolButtons);
    bPrintMenu = FCommands->ButtonAs<QToolButton>(QStringLiteral("bPrintMenu"), ViewToolButtons);
    row->insertWidget(at, bPrint);
    row->insertWidget(at + 1, bPrintMenu);

    // A child of the window and in no layout of the status row, so it can open over the pages; it
    // stays hidden until bPrintMenuClick.
    PrintToolBar = new QFrame(this);
    PrintToolBar->setObjectName(QStringLiteral("PrintToolBar"));
    PrintToolBar->setFrameShape(QFrame::StyledPanel);
    PrintToolBar->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(PrintToolBar);
    bar->setContentsMargins(4, 4, 4, 4);
    for (const char* name : {"bToPrint", "bToPDF", "bToPDFViaEmail"})
        bar->addWidget(FCommands->Button(QString::fromLatin1(name), PrintToolBar));
    PrintToolBar->hide();
    mPrint = FCommands->Action(QStringLiteral("mPrint"));
    mPDF = FCommands->Action(QStringLiteral("mPDF"));
    mPDFVIAreEmail = FCommands->Action(QStringLiteral("mPDFVIAreEmail"));
    // Comes last because it needs the three actions and bPrint, and it applies a print type that
    // was set before they existed.
    UpdatePrintTypeMarks();
}

} // namespace app
