/*
 * Runs the print window: it picks a print profile, keeps the list of pages to print and their
 * per-page settings, feeds the preview, and sends the result to a printer or a PDF. A control's
 * handler applies any typed page list first, changes a field or a setup entry, then asks for a
 * preview refresh and redraws the controls. Two caches are shared: FPagesToPrint and
 * FNewPagesSetup. An empty one means "not made yet", and PagesToPrint and NewPagesSetup fill it on
 * demand. Setup entries follow the order of the page list, so code that changes the list has to
 * clear the setup too.
 */
#include "print/dialog/printerframe.h"

#include "core/files/fileutils.h"
#include "core/ui/messages.h"
#include "model/older/corrections.h"
#include "model/older/filleddata.h"
#include "model/older/formuls.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"
#include "print/dialog/dialogtexts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace print {

namespace {

// Serves as both the ID and the printer ID of the PDF profile that UpdatePrinters puts first in
// the list. Stored profile lists name the profile by this text, so a changed text would no longer
// match them.
const QString PdfProfileID = QStringLiteral("WPPDFPrinter");
const QString PdfClassName = QStringLiteral("TTARN2LIBPDFPrinter");
const QString PrinterClassName = QStringLiteral("TTARN2LIBPrinter");

// The registered name of a class name of a stored list, or empty for a name the
// printer-class factory does not know: nothing else may name the class to make.
QString PfFactoryClassName(const QString& Name)
{
    if (Name.isEmpty() || !FindPrinterClass(Name))
        return {};
    // Stored names are matched without regard to letter case and returned in the spelling of the
    // constants, so the class names kept in profiles have one form for these two printers.
    if (Name.compare(PdfClassName, Qt::CaseInsensitive) == 0)
        return PdfClassName;
    if (Name.compare(PrinterClassName, Qt::CaseInsensitive) == 0)
        return PrinterClassName;
    return Name;
}

// Gives null for a missing set, an index outside it or a form without data, so callers may pass
// -1, the index that stands for "all forms", without a test of their own.
model::TVKD2FormulDefinition* PfDefinitionOf(TVKD2VCLFormuls* Formuls, int Index)
{
    if (!Formuls || Index < 0 || Index >= Formuls->FormulDataCount())
        return nullptr;
    model::TVKD2FormulData* data = Formuls->GetFormulData(Index);
    return data ? data->FormulDefinition() : nullptr;
}

int PfPageCount(model::TVKD2FormulDefinition* Def, bool Dual)
{
    return Def ? (Dual ? Def->DualPagesCount() : Def->DefaultPageCount()) : 0;
}

// Makes one flag per page of the chosen mode, true for an empty page. A null definition counts
// zero pages, so the loop never touches it and the result is empty.
std::vector<bool> PfEmptyPages(model::TVKD2FormulDefinition* Def, bool Dual)
{
    std::vector<bool> empty;
    const int count = PfPageCount(Def, Dual);
    for (int i = 0; i < count; ++i)
        empty.push_back(Dual ? Def->GetDualPages(i).EmptyPage : Def->GetDefaultPage(i).EmptyPage);
    return empty;
}

// The entries of a form's document in a page setup, at most the form's page count.
std::vector<int> PfFormEntries(const TPagesSetup& Setup, const QString& FormulDataID, const QString& Symbol,
                               int PageCount)
{
    std::vector<int> entries;
    // The search stops once PageCount entries are found: with a page count of 2 and matches at
    // entries 0, 3 and 5, the result is 0 and 3. The order of the setup is kept, and the stored
    // page texts are matched to entries by this position.
    for (int e = 0; e < Setup.Count() && int(entries.size()) < PageCount; ++e)
        if (Setup.GetFormulDataID(e) == FormulDataID && Setup.GetFormulDefSymbol(e) == Symbol)
            entries.push_back(e);
    return entries;
}

// An order box: a click ticks or unticks it, a grey box becomes ticked. Only the
// refresh shows the grey state, when the list follows no option.
class PfOrderBox : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    // The standard three-state box would step through the grey state on clicks. Here grey goes to
    // ticked, ticked to unticked and unticked to ticked.
    void nextCheckState() override { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }
};

// Restores the two action buttons when an action ends, however it ends.
struct PfButtonsOff
{
    PfButtonsOff(QWidget* a, QWidget* b) : A(a), B(b)
    {
        A->setEnabled(false);
        B->setEnabled(false);
    }
    ~PfButtonsOff()
    {
        A->setEnabled(true);
        B->setEnabled(true);
    }
    QWidget* A;
    QWidget* B;
};

} // namespace

// Creates the controls, places them, and only then connects them. The order matters for the spin
// boxes: setRange(1, 9999) lifts the copies from 0 to 1 and emits valueChanged, which must not
// reach a handler while the frame is half built.
TVKD2VCLCustomPrinterFrame::TVKD2VCLCustomPrinterFrame(QWidget* AOwner)
    : QWidget(AOwner),
      FNewPagesSetup(std::make_unique<TPagesSetup>()),
      FLoadedUserFieldsCorrectList(std::make_unique<model::TVKD2FieldsCorrectList>())
{
    setMinimumSize(695, 616);
    Preview = new TVKD2VCLPrintDocumentViewer(this);
    // The preview holds no page choice of its own: it asks the frame through these callbacks. They
    // capture the frame, which is why the destructor deletes the preview first.
    Preview->SetOnGetPageToPrint([this](QObject*, int& num, int& index) {
        num = FPageVisible.PageNo;
        index = FPageVisible.PageSetupIndex;
    });
    // Asking for the setup may build it, because NewPagesSetup makes and loads it when the cached
    // one is empty.
    Preview->SetOnGetPagesSetup([this](QObject*, TPagesSetup*& setup) { setup = &NewPagesSetup(); });
    // The preview's first paint with its pages draws them as set up now, with painters
    // of its own: the refreshes requested while the window was set up would only draw
    // the same again half a second later (the page seen to jump). Later requests wait
    // for their timer as before.
    Preview->SetOnPaint([this](QObject*, QPainter&) {
        // A paint before any page panel exists does not count as the first one, so the pending
        // refresh stays on its timer until there is something to show.
        if (FPreviewPainted || Preview->PagePanels().Count() == 0)
            return;
        FPreviewPainted = true;
        if (TimerRefresh)
            TimerRefresh->stop();
        FRepaintFull = false;
    });

    auto* controls = new QWidget(this);
    auto make = [controls](auto* w) {
        w->setParent(controls);
        return w;
    };
    c_Printers = make(new QComboBox);
    e_Pages = make(new QLineEdit);
    e_Pages->setToolTip(QStringLiteral("np. 1..3,4,5"));
    // Each keystroke restarts this single-shot timer, so the typed page list is read half a second
    // after the last key and not on every character.
    TimerEPages = new QTimer(this);
    TimerEPages->setSingleShot(true);
    TimerEPages->setInterval(500);
    c_OddFirst = make(new PfOrderBox(QStringLiteral("Najpierw nieparzyste")));
    c_EvenInReverseOrder = make(new PfOrderBox(QStringLiteral("Parzyste w odwrotnej kolejności")));
    c_StopPages = make(new PfOrderBox(QStringLiteral("Stop po stronie")));
    c_DualModePage = make(new QCheckBox(QStringLiteral("Dwie strony razem")));
    // Without the third state the refresh could not show grey; PfOrderBox keeps clicks from ever
    // choosing it.
    for (QCheckBox* box : {c_OddFirst, c_EvenInReverseOrder, c_StopPages})
        box->setTristate(true);
    e_CopiesCount = make(new QSpinBox);
    e_CopiesCount->setRange(1, 9999);
    c_Collate = make(new QCheckBox);
    cb_PageAngle = make(new QComboBox);
    // The position of an item is its value: PageAngleChange multiplies the index by 900.
    // Reordering or inserting items would change the angle that is set.
    cb_PageAngle->addItems({QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270")});
    cb_AnglePageForAll = make(new QCheckBox(QStringLiteral("Zastosuj do wszystkich")));
    rb_AutoAdjust = make(new QRadioButton(QStringLiteral("Automatyczny")));
    rb_OrginalSize = make(new QRadioButton(QStringLiteral("Oryginalny rozmiar")));
    rb_InScale = make(new QRadioButton(QStringLiteral("Według skali:")));
    rb_fitToPages = make(new QRadioButton(QStringLiteral("Dopasowany")));
    c_proportional = make(new QCheckBox(QStringLiteral("Zachowaj proporcje")));
    e_Scale = make(new QComboBox);
    e_Scale->setEditable(true);
    e_Scale->addItems({QStringLiteral("200"), QStringLiteral("150"), QStringLiteral("100"), QStringLiteral("90"),
                       QStringLiteral("50"), QStringLiteral("30")});
    cb_SizePageForAll = make(new QCheckBox(QStringLiteral("Zastosuj do wszystkich")));
    e_MoveHorz = make(new QSpinBox);
    e_MoveVert = make(new QSpinBox);
    // MovePageChange clamps to the same -500 to 500 range, so the two have to be changed together.
    for (QSpinBox* box : {e_MoveHorz, e_MoveVert})
        box->setRange(-500, 500);
    cb_PositionPageForAll = make(new QCheckBox(QStringLiteral("Zastosuj do wszystkich")));
    e_MoveHorzDuoPage = make(new QSpinBox);
    e_MoveVertDuoPage = make(new QSpinBox);
    for (QSpinBox* box : {e_MoveHorzDuoPage, e_MoveVertDuoPage})
        box->setRange(-100000, 100000);
    e_FontScale = make(new QSpinBox);
    e_FontScale->setRange(70, 130);
    e_FontScale->setSuffix(QStringLiteral(" %"));
    e_FontScale->setValue(100);
    cb_FontScale = make(new QCheckBox(QStringLiteral("Zastosuj do wszystkich")));
    cb_FontScale->setChecked(true);
    cb_BlackFonts = make(new QCheckBox(QStringLiteral("Czarna czcionka")));
    e_VisiblePage = make(new QComboBox);
    e_VisiblePage->setEditable(true);
    // A typed number chooses a page of the list; it never becomes an item.
    e_VisiblePage->setInsertPolicy(QComboBox::NoInsert);
    e_Scale->setInsertPolicy(QComboBox::NoInsert);
    b_Print = make(new QPushButton(QStringLiteral("Wykonaj..")));
    b_PrintMenu = make(new QToolButton);
    b_Apply = make(new QPushButton(QStringLiteral("Akceptuj")));
    b_Cancel = make(new QPushButton(QStringLiteral("Zamknij")));
    PrintMenu = new QMenu(this);
    m_Print = PrintMenu->addAction(QStringLiteral("Drukowanie"));
    m_SendMailPDF = PrintMenu->addAction(QStringLiteral("Wysłanie e-mail z plikiem PDF"));
    PrintMenu->addSeparator();
    m_SaveToPDF = PrintMenu->addAction(QStringLiteral("Tworzenie pliku PDF"));
    m_LaunchPDF = PrintMenu->addAction(QStringLiteral("- w domyślnej przeglądarce"));
    m_OpenFolderPDF = PrintMenu->addAction(QStringLiteral("- pokazuj w folderze "));
    m_LaunchPDF->setCheckable(true);
    m_OpenFolderPDF->setCheckable(true);
    // A click opens the menu at once (a tool button's own menu waits for a held press).
    b_PrintMenu->setArrowType(Qt::DownArrow);

    // Placed after all controls and menu actions exist and before the signals are connected.
    BuildControls(controls);

    // The activated signal comes only from a choice by the user, so filling the list or selecting
    // an item from code does not switch the profile.
    connect(c_Printers, &QComboBox::activated, this, [this](int item) { PrintersComboClick(item); });
    // The textEdited signal is emitted for typing but not for setText, so text written by the
    // frame itself does not count as an edit.
    connect(e_Pages, &QLineEdit::textEdited, this, [this] {
        FPagesEditChanged = true;
        TimerEPages->start();
    });
    // Sent on Enter and when the box loses focus, also when nothing was typed; ApplyPagesEdit then
    // returns because FPagesEditChanged is false.
    connect(e_Pages, &QLineEdit::editingFinished, this, [this] { ApplyPagesEdit(false); });
    connect(TimerEPages, &QTimer::timeout, this, [this] { ApplyPagesEdit(true); });
    connect(c_OddFirst, &QCheckBox::clicked, this, [this] { OddFirstClick(); });
    connect(c_EvenInReverseOrder, &QCheckBox::clicked, this, [this] { EvenInReverseOrderClick(); });
    connect(c_StopPages, &QCheckBox::clicked, this, [this] { StopPagesClick(); });
    connect(c_DualModePage, &QCheckBox::clicked, this, [this] { DualModePageClick(); });
    // Unlike clicked and activated, valueChanged also fires when code sets the value, so
    // IsUpdateFrame has to stop a refresh of the controls from writing back into the settings.
    connect(e_CopiesCount, &QSpinBox::valueChanged, this, [this](int v) {
        if (IsUpdateFrame)
            return;
        FCopiesNum = v;
        UpdateFrame();
    });
    connect(c_Collate, &QCheckBox::clicked, this, [this](bool v) {
        if (IsUpdateFrame)
            return;
        FCopiesCollate = v;
        UpdateFrame();
    });
    connect(cb_PageAngle, &QComboBox::activated, this, [this] { PageAngleChange(); });
    connect(rb_AutoAdjust, &QRadioButton::clicked, this, [this] { AutoAdjustClick(); });
    connect(rb_OrginalSize, &QRadioButton::clicked, this, [this] { OrginalSizeClick(); });
    connect(rb_InScale, &QRadioButton::clicked, this, [this] { InScaleChange(); });
    // This fires for typing, for list choices and for text set from code. InScaleChange acts only
    // while rb_InScale is checked, which filters out the texts cleared by the other size modes.
    connect(e_Scale, &QComboBox::currentTextChanged, this, [this] { InScaleChange(); });
    // Choosing a scale from the list means scaling by it.
    connect(e_Scale, &QComboBox::activated, this, [this] {
        if (IsUpdateFrame)
            return;
        // Checking the button from code emits no clicked signal, so the scale has to be applied by
        // the call that follows.
        rb_InScale->setChecked(true);
        InScaleChange();
    });
    connect(rb_fitToPages, &QRadioButton::clicked, this, [this] { FitToPagesClick(); });
    connect(c_proportional, &QCheckBox::clicked, this, [this] {
        // A click on the proportions box also selects the fitting mode it belongs to. As
        // setChecked emits no clicked signal, the handler is called directly.
        rb_fitToPages->setChecked(true);
        FitToPagesClick();
    });
    connect(e_MoveHorz, &QSpinBox::valueChanged, this, [this] { MovePageChange(true); });
    connect(e_MoveVert, &QSpinBox::valueChanged, this, [this] { MovePageChange(false); });
    connect(e_MoveHorzDuoPage, &QSpinBox::valueChanged, this, [this] { MoveDuoPageChange(true); });
    connect(e_MoveVertDuoPage, &QSpinBox::valueChanged, this, [this] { MoveDuoPageChange(false); });
    connect(e_FontScale, &QSpinBox::valueChanged, this, [this] { FontScaleChange(); });
    connect(cb_BlackFonts, &QCheckBox::clicked, this, [this] { BlackFontsClick(); });
    connect(cb_AnglePageForAll, &QCheckBox::clicked, this, [this] { AnglePageForAllClick(); });
    connect(cb_SizePageForAll, &QCheckBox::clicked, this, [this] { SizePageForAllClick(); });
    connect(cb_PositionPageForAll, &QCheckBox::clicked, this, [this] { PositionPageForAllClick(); });
    connect(cb_FontScale, &QCheckBox::clicked, this, [this] { FontScaleForAllClick(); });
    connect(e_VisiblePage, &QComboBox::activated, this, [this](int item) { ChooseVisiblePageItem(item); });
    connect(b_Print, &QPushButton::clicked, this, [this] { PrintClick(); });
    connect(b_PrintMenu, &QToolButton::clicked, this, [this] { FrameMessage(3); });
    connect(b_Apply, &QPushButton::clicked, this, [this] { SaveAllSettings(); });
    connect(b_Cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(m_Print, &QAction::triggered, this, [this] { PrintAction(); });
    connect(m_SaveToPDF, &QAction::triggered, this, [this] { PDFAction(false); });
    connect(m_SendMailPDF, &QAction::triggered, this, [this] { PDFAction(true); });
    connect(m_LaunchPDF, &QAction::triggered, this, [this] { LaunchPDFClick(); });
    connect(m_OpenFolderPDF, &QAction::triggered, this, [this] { OpenFolderPDFClick(); });
    // Gives the print button its text and the menu its bold default item for the initial action;
    // PrintClick depends on that default being set.
    UpdateDefaultPrintAction();
}

TVKD2VCLCustomPrinterFrame::~TVKD2VCLCustomPrinterFrame()
{
    // The preview asks the frame for its pages; it goes before the frame's state does.
    delete Preview;
    Preview = nullptr;
    // The combo box is still alive here, since child widgets are deleted later by the QWidget
    // destructor, so clearing it together with the profiles is in order.
    ClearPrinters();
    ClearLoadedUserFieldsCorrect();
}

// --- Plumbing -----------------------------------------------------------------------------

bool TVKD2VCLCustomPrinterFrame::Transfer(const QString& DataID, QByteArray& Data, TDataTransferType Type,
                                          TDataTransferAction Action)
{
    // The result tells only that a handler exists, not that it supplied anything. After a load,
    // callers also have to look at whether Data is empty.
    if (!FOnDataTransfer)
        return false;
    FOnDataTransfer(this, DataID, Data, Type, Action);
    return true;
}

void TVKD2VCLCustomPrinterFrame::ClosePrintWindow()
{
    emit CloseRequested();
    // The form that holds the frame, which is not the top-level window when the print
    // window is embedded in a client's window: that one must stay open.
    QWidget* form = parentWidget();
    // Climbs from the parent to the nearest window or QDialog. A dialog embedded in another window
    // is not a window itself, so the cast is what stops the climb there. If neither is found, only
    // the signal is sent.
    while (form && !form->isWindow() && !qobject_cast<QDialog*>(form))
        form = form->parentWidget();
    if (form)
        form->close();
}

// Derives the class name from the actual object. For any other kind of printer, and for null, it
// falls back to the name last given to SetPreviewPrinterClass.
QString TVKD2VCLCustomPrinterFrame::PrinterClassOf(TTARN2LIBCustomPrinter* Printer) const
{
    if (dynamic_cast<TTARN2LIBPDFPrinter*>(Printer))
        return PdfClassName;
    if (dynamic_cast<TTARN2LIBPrinter*>(Printer))
        return PrinterClassName;
    return FPreviewPrinterClass;
}

void TVKD2VCLCustomPrinterFrame::SetPreviewPrinterClass(const QString& ClassName)
{
    // The printer is made before anything changes: when the factory gives none, the preview keeps
    // its printer and FPreviewPrinterClass still names the old class.
    TTARN2LIBCustomPrinter* printer = CreatePrinterByClassName(ClassName);
    if (!printer)
        return;
    FPreviewPrinterClass = ClassName;
    Preview->SetPrinter(printer);
}

// --- Profiles -----------------------------------------------------------------------------

TRProfileInfo* TVKD2VCLCustomPrinterFrame::ProfileInfo(int Index) const
{
    // The pointer belongs to FProfileList and dies when the entry is erased or the list is
    // cleared. UpdatePrinters does the latter, so a pointer must not be kept across a call to it.
    return Index >= 0 && Index < ProfileCount() ? FProfileList[size_t(Index)].second.get() : nullptr;
}

QString TVKD2VCLCustomPrinterFrame::ProfileName(int Index) const
{
    return Index >= 0 && Index < ProfileCount() ? FProfileList[size_t(Index)].first : QString();
}

QString TVKD2VCLCustomPrinterFrame::ProfileID() const
{
    const TRProfileInfo* info = ProfileInfo(FProfileIndex);
    return info ? info->ID : QString();
}

// Returns the first exact, case-sensitive match, or -1 when no profile has the ID.
int TVKD2VCLCustomPrinterFrame::IndexOfProfileID(const QString& ID) const
{
    for (int i = 0; i < ProfileCount(); ++i)
        if (FProfileList[size_t(i)].second->ID == ID)
            return i;
    return -1;
}

// An unknown ID changes nothing, so the profile chosen before stays in force.
void TVKD2VCLCustomPrinterFrame::SetProfileID(const QString& Value)
{
    const int i = IndexOfProfileID(Value);
    if (i >= 0)
        SetProfileIndex(i);
}

// Takes ownership of Info; the caller must neither delete it nor add it twice.
void TVKD2VCLCustomPrinterFrame::AddProfile(TRProfileInfo* Info, const QString& Name)
{
    FProfileList.emplace_back(Name, std::unique_ptr<TRProfileInfo>(Info));
}

// Empties the combo box and frees the profiles, but leaves FProfileIndex as it is. The index is
// read against whatever list is filled in next, and until then ProfileID gives an empty text.
void TVKD2VCLCustomPrinterFrame::ClearPrinters()
{
    {
        const QSignalBlocker block(c_Printers);
        c_Printers->clear();
    }
    FProfileList.clear();
}

void TVKD2VCLCustomPrinterFrame::SelectComboItem()
{
    const QSignalBlocker block(c_Printers);
    // While UpdatePrinters is still filling the profiles the combo box is empty, so the index is
    // past its end and -1 is selected. UpdatePrinters calls this again once the items are in.
    c_Printers->setCurrentIndex(FProfileIndex < c_Printers->count() ? FProfileIndex : -1);
}

// Drops the page texts of every form in both the dual and the single mode, so that the texts of
// one profile are not taken for those of the next.
void TVKD2VCLCustomPrinterFrame::ClearStoredPagesTexts()
{
    TVKD2VCLFormuls* formuls = Formuls();
    for (int d = 0; formuls && d < formuls->FormulDataCount(); ++d)
        if (model::TVKD2FormulDefinition* def = PfDefinitionOf(formuls, d)) {
            def->SetPagesToPrint(false, QString());
            def->SetPagesToPrint(true, QString());
        }
}

// Rebuilds the profile list in a fixed order: the PDF profile at index 0, the installed printers
// sorted by name, then the user's profiles from the stored list. Afterwards it makes sure that a
// profile is chosen and fills the combo box to match.
void TVKD2VCLCustomPrinterFrame::UpdatePrinters()
{
    // Read before the list is cleared, because ProfileID looks the ID up in that list.
    const QString remembered = ProfileID();
    ClearPrinters();
    QString defaultName;
    QStringList names;
    try {
        const TPrinterListing listing = InstalledPrinters();
        defaultName = listing.DefaultName;
        names = listing.Names;
    } catch (...) {
        // A system that cannot list its printers is no error here: the PDF profile is still added
        // and the window stays usable.
        defaultName.clear();
    }
    AddProfile(new TRProfileInfo(PdfProfileID, PdfProfileID, PdfClassName, true), QStringLiteral("=> Do pliku PDF"));
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return platform::AnsiCompareText(a, b) < 0; });
    for (const QString& name : names)
        AddProfile(new TRProfileInfo(name, name, PrinterClassName, true), name);

    QByteArray list;
    // Reading the stored list may already choose a profile through its selected ID, and with it
    // load that profile's settings.
    if (Transfer(QStringLiteral("ProfileList"), list, interfaces::dtt_PrinterProfile, dta_Load) && !list.isEmpty()) {
        SetProfileListData(list);
    } else if (ProfileID().isEmpty() && remembered.isEmpty()) {
        // Reached only when no profile is in force and none was before. The system's default
        // printer is looked for from index 1, past the PDF profile; without a match, or without a
        // default name, index 0 is taken.
        int found = -1;
        for (int i = 1; i < ProfileCount() && found < 0; ++i)
            if (ProfileInfo(i)->Simple && ProfileInfo(i)->PrinterID == defaultName && !defaultName.isEmpty())
                found = i;
        SetProfileIndex(found >= 0 ? found : 0);
    }
    {
        const QSignalBlocker block(c_Printers);
        // Items are added in the order of FProfileList, so an item's number is its profile's
        // index. PrintersComboClick and SelectComboItem depend on this.
        for (const auto& [name, info] : FProfileList)
            c_Printers->addItem(name);
    }
    // An empty ID here means that the index does not point into the new list. The profile chosen
    // before is tried first, then the first profile.
    if (ProfileID().isEmpty()) {
        if (!remembered.isEmpty())
            SetProfileID(remembered);
        if (ProfileID().isEmpty())
            SetProfileIndex(0);
    }
    SelectComboItem();
    RequestPreviewRefresh();
}

// Switches to another profile: drops the page lists of the old one, fits the preview's printer to
// the new one, loads its settings and then its per-form setups. The same index or one outside the
// list does nothing, so a call with the current index is no way to reload.
void TVKD2VCLCustomPrinterFrame::SetProfileIndex(int Value)
{
    if (Value == FProfileIndex || Value < 0 || Value >= ProfileCount())
        return;
    // Set before the loads below, since ProfileID and the IDs of the stored form setups are
    // derived from it.
    FProfileIndex = Value;
    try {
        FPagesToPrint.clear();
        FNewPagesSetup->Clear();
        ClearStoredPagesTexts();
        Preview->ClearBasicPagesSetup();
        const TRProfileInfo* info = ProfileInfo(Value);
        // The printer object is replaced only when the class differs. Two profiles on system
        // printers share one object, which just gets another printer ID.
        if (PrinterClassOf(Preview->Printer()).compare(info->PrinterClass, Qt::CaseInsensitive) != 0)
            SetPreviewPrinterClass(info->PrinterClass);
        if (TTARN2LIBCustomPrinter* printer = Preview->Printer())
            printer->SetID(info->PrinterID);
        // Has to follow the change of printer: the stored settings are applied to the printer the
        // preview holds at that moment.
        LoadProfileData();
        Preview->UpdatePrinter();
        NewPagesSetup();
        // Building the setup loaded the profile's stored pages texts of the forms; the
        // list made before them is made again from them, so that what is shown, printed
        // and stored next is the profile's own list.
        FPagesToPrint.clear();
        FNewPagesSetup->Clear();
        NewPagesSetup();
        // With false, a page text stored for the chosen form wins over the order options. Only a
        // form without such a text is arranged by them.
        ArrangeOrderPages(false);
        KeepVisiblePageInPages();
    } catch (...) {
        // A profile that fails to switch still shows as chosen; its settings stay.
    }
    SelectComboItem();
}

// Loads the settings of the current profile once: a repeated call for the same ID is skipped.
// Going from A to B and back loads A again, since only the last ID is remembered.
void TVKD2VCLCustomPrinterFrame::LoadProfileData()
{
    const QString id = ProfileID();
    if (!FOnDataTransfer || id.isEmpty() || id == FLastLoadProfileID)
        return;
    QByteArray block;
    Transfer(id, block, interfaces::dtt_PrinterProfile, dta_Load);
    // An empty block is passed on as well, so that the values read from it replace the settings of
    // the profile shown before.
    SetProfileData(block);
    FLastLoadProfileID = id;
}

// Stores two blocks: the settings under the profile's own ID, and the whole list, which also
// records which profile is selected. Without a handler or a current profile nothing is written.
void TVKD2VCLCustomPrinterFrame::SaveProfileData()
{
    const QString id = ProfileID();
    if (!FOnDataTransfer || id.isEmpty())
        return;
    QByteArray block = ProfileData();
    Transfer(id, block, interfaces::dtt_PrinterProfile, dta_Save);
    QByteArray list = ProfileListData();
    Transfer(QStringLiteral("ProfileList"), list, interfaces::dtt_PrinterProfile, dta_Save);
}

// Collects the frame's options, the visible layers and the printer's own data into one block.
// SetProfileData is the counterpart, so a setting added here has to be read there too.
QByteArray TVKD2VCLCustomPrinterFrame::ProfileData()
{
    TProfileSettings s;
    s.DualPageMode = Preview->DualPagesMode();
    s.OddFirstPrint = FOddFirstPrint;
    s.FormulsSeparate = FFormulsSeparate;
    s.StopAllPages = FStopAllPages;
    s.EvenInReverseOrderPrint = FEvenInReverseOrderPrint;
    s.CopiesNum = FCopiesNum;
    s.CopiesCollate = FCopiesCollate;
    s.PDFAutoLaunch = FPDFAutoLaunch;
    s.PDFOpenFolder = FPDFOpenFolder;
    // With no layers known the setting is left out altogether. ApplyLayers then uses its default
    // and does not read the absence as "all hidden".
    if (!FLayers.isEmpty()) {
        platform::TStringList visible;
        visible.SetCommaText(Preview->VisibleLayersSymbols());
        std::vector<std::pair<QString, bool>> layers;
        for (const QString& line : FLayers) {
            // The symbol is the part before the first equals sign: a line beginning "bg=" gives
            // "bg". Every layer is stored with its flag, the hidden ones too.
            const QString symbol = line.section(u'=', 0, 0);
            layers.emplace_back(symbol, visible.IndexOf(symbol) >= 0);
        }
        s.Layers = std::move(layers);
    }
    TTARN2LIBCustomPrinter* printer = Preview->Printer();
    // Without a printer the block carries neither printer and driver IDs nor printer data, just
    // the frame's options and layers.
    if (!printer)
        return WriteProfileData(s, {});
    s.PID = printer->ID();
    s.PDID = printer->DriverID();
    return WriteProfileData(s, printer->PrinterData());
}

// Chooses the visible layers in three steps: the profile's stored choice if it has one, a fixed
// list when the set has fewer than two layers, otherwise all layers of the set. FLayers has to be
// loaded before this runs.
void TVKD2VCLCustomPrinterFrame::ApplyLayers(const TProfileSettings& Settings)
{
    if (Settings.Layers) {
        Preview->SetVisibleLayersSymbols(PrintedLayersOf(*Settings.Layers));
        return;
    }
    if (FLayers.size() < 2) {
        Preview->SetVisibleLayersSymbols(QStringLiteral("bg,im,dt,cf"));
        return;
    }
    platform::TStringList all;
    for (const QString& line : FLayers)
        all.Add(line.section(u'=', 0, 0));
    Preview->SetVisibleLayersSymbols(all.CommaText());
}

// Puts a stored block into force. The frame's options are always taken; the printer's data only if
// the block had lines, the printer can be selected and its driver ID is the stored one.
void TVKD2VCLCustomPrinterFrame::SetProfileData(const QByteArray& Value)
{
    const TProfileData d = ReadProfileData(Value);
    const TProfileSettings& s = d.Settings;
    Preview->SetDualPagesMode(s.DualPageMode);
    FOddFirstPrint = s.OddFirstPrint;
    FFormulsSeparate = s.FormulsSeparate;
    FStopAllPages = s.StopAllPages;
    FEvenInReverseOrderPrint = s.EvenInReverseOrderPrint;
    FCopiesNum = s.CopiesNum;
    FCopiesCollate = s.CopiesCollate;
    FPDFAutoLaunch = s.PDFAutoLaunch;
    FPDFOpenFolder = s.PDFOpenFolder;
    {
        // Without the blockers each setValue or setChecked would run the handler, which writes the
        // field again and refreshes the controls in the middle of the load.
        const QSignalBlocker a(e_CopiesCount);
        const QSignalBlocker b(c_Collate);
        e_CopiesCount->setValue(FCopiesNum);
        c_Collate->setChecked(FCopiesCollate);
    }
    ApplyLayers(s);
    if (!s.HasLines)
        return;
    TTARN2LIBCustomPrinter* printer = Preview->Printer();
    if (!printer)
        return;
    const QString before = printer->ID();
    if (printer->ID() != s.PID)
        printer->SetID(s.PID);
    // The ID is read back after SetID, because that is how a name the printer did not accept
    // shows.
    if (printer->ID() != s.PID) {
        // A printer that is not installed: the printer stays the one it was.
        if (printer->ID() != before)
            printer->SetID(before);
        AddErr(
            QStringLiteral("Nie użyto zapisanych ustawień drukarki %1 ze względu na jej brak w systemie.").arg(s.DPID));
    } else if (printer->DriverID() != s.PDID) {
        AddErr(QStringLiteral(
                   "Nie użyto zapisanych ustawień drukarki %1 ze względu na niezgodność wersji serownika drukarki.")
                   .arg(printer->ID()));
    } else if (d.PrinterPart) {
        // Reached only when both the printer and the driver ID match what was stored. On a
        // mismatch a message is added and the printer's data stays as it was.
        printer->SetPrinterData(*d.PrinterPart);
    }
}

QByteArray TVKD2VCLCustomPrinterFrame::ProfileListData()
{
    TProfileListText list;
    // All profiles are written, those of the installed printers included, so that their Hide flags
    // survive the rebuild in UpdatePrinters.
    for (const auto& [name, info] : FProfileList) {
        TProfileListLine line;
        line.ID = info->ID;
        line.Hide = info->Hide;
        line.Simple = info->Simple;
        line.Name = name;
        line.ClassName = info->PrinterClass;
        line.PrinterID = info->PrinterID;
        list.Lines.push_back(std::move(line));
    }
    list.SelectID = ProfileID();
    return WriteProfileListText(list);
}

// Merges a stored list into the profiles already present. A line with a known ID changes only the
// Hide flag; a line with a new ID becomes a user profile if its class name is known to the
// factory, and is dropped otherwise.
void TVKD2VCLCustomPrinterFrame::SetProfileListData(const QByteArray& Value)
{
    const TProfileListText list = ReadProfileListText(Value);
    std::vector<std::pair<QString, std::unique_ptr<TRProfileInfo>>> users;
    for (const TProfileListLine& line : list.Lines) {
        if (const int i = IndexOfProfileID(line.ID); i >= 0) {
            ProfileInfo(i)->Hide = line.Hide;
            continue;
        }
        // Guards against a repeated ID among the new lines: two lines with the same new ID give
        // one profile, named by the first and hidden or shown by the second.
        const auto known =
            std::find_if(users.begin(), users.end(), [&](const auto& user) { return user.second->ID == line.ID; });
        if (known != users.end()) {
            known->second->Hide = line.Hide;
            continue;
        }
        const QString className = PfFactoryClassName(line.ClassName);
        if (className.isEmpty())
            continue;
        auto info = std::make_unique<TRProfileInfo>(line.ID, line.PrinterID, className, false);
        info->Hide = line.Hide;
        users.emplace_back(line.Name, std::move(info));
    }
    std::stable_sort(users.begin(), users.end(),
                     [](const auto& a, const auto& b) { return platform::AnsiCompareText(a.first, b.first) < 0; });
    // The new profiles are sorted among themselves and appended, so the indexes of the PDF and the
    // installed printers do not move.
    for (auto& user : users)
        FProfileList.push_back(std::move(user));
    // Done last, when the indexes are final, because SetProfileIndex keeps the number and not the
    // ID.
    if (!list.SelectID.isEmpty())
        SetProfileID(list.SelectID);
}

void TVKD2VCLCustomPrinterFrame::PrintersComboClick(int Item)
{
    // Runs before the switch, so that a page list still being typed is applied to the profile it
    // was typed for.
    CommitPagesEdit();
    if (IsUpdateFrame)
        return;
    if (const TRProfileInfo* info = ProfileInfo(Item))
        SetProfileID(info->ID);
    UpdateFrame();
    RequestPreviewRefresh(true);
}

// Offers the simple profiles as a base, proposes an unused name, and after the editor agrees adds
// a profile with an ID of its own. The new profile is then selected, stored, and the whole list
// rebuilt from the store.
void TVKD2VCLCustomPrinterFrame::NewProfile()
{
    TProfileEditorRequest request;
    for (const auto& [name, info] : FProfileList)
        if (info->Simple) {
            // PrinterNames and Printers are filled side by side, so PrinterIndex means the same
            // printer in both.
            request.PrinterNames << name;
            request.Printers.push_back(info.get());
        }
    const TRProfileInfo* current = ProfileInfo(FProfileIndex);
    // The search starts at 1, after the first simple profile. If nothing matches, PrinterIndex
    // keeps the value the request was created with.
    for (size_t i = 1; current && i < request.Printers.size(); ++i)
        if (request.Printers[i]->PrinterID == current->PrinterID) {
            request.PrinterIndex = int(i);
            break;
        }
    const QString printerName = request.PrinterIndex >= 0 ? request.PrinterNames[request.PrinterIndex] : QString();
    auto taken = [this](const QString& name) {
        return std::any_of(FProfileList.begin(), FProfileList.end(),
                           [&](const auto& p) { return platform::AnsiCompareText(p.first, name) == 0; });
    };
    QString suffix;
    // Counts up until the name is free, comparing without regard to case rules of its own but by
    // AnsiCompareText. With "Nowy Laser" taken the next try is "Nowy(1) Laser", then "Nowy(2)
    // Laser".
    for (int n = 1; taken(QStringLiteral("Nowy%1 %2").arg(suffix, printerName)); ++n)
        suffix = QStringLiteral("(%1)").arg(n);
    request.Name = QStringLiteral("Nowy%1 %2").arg(suffix, printerName);
    request.Caption = QStringLiteral("Tworzenie nowego profilu drukowania");
    if (!FOnProfileEditor || !FOnProfileEditor(request))
        return;
    // The editor may change the request, so the index and the name are checked again before they
    // are used.
    if (request.PrinterIndex < 0 || request.PrinterIndex >= int(request.Printers.size()) || request.Name.isEmpty())
        return;
    const TRProfileInfo* base = request.Printers[size_t(request.PrinterIndex)];
    AddProfile(new TRProfileInfo(core::NewUniqueID(true), base->PrinterID, base->PrinterClass, false), request.Name);
    SetProfileIndex(ProfileCount() - 1);
    SaveProfileData();
    // Frees every profile object, so base and the pointers in the request must not be used from
    // here on. The new profile comes back from the list that was just stored, along with its
    // selection.
    UpdatePrinters();
    UpdateFrame();
}

// Changes the name and the printer of a user's profile; the simple profiles cannot be edited. The
// ID stays the same, so the stored settings remain attached to the profile.
void TVKD2VCLCustomPrinterFrame::EditProfile()
{
    TRProfileInfo* current = ProfileInfo(FProfileIndex);
    if (!current || current->Simple)
        return;
    TProfileEditorRequest request;
    for (const auto& [name, info] : FProfileList)
        if (info->Simple) {
            request.PrinterNames << name;
            request.Printers.push_back(info.get());
        }
    for (size_t i = 0; i < request.Printers.size(); ++i)
        if (request.Printers[i]->PrinterID == current->PrinterID) {
            request.PrinterIndex = int(i);
            break;
        }
    request.Name = c_Printers->currentText();
    request.Caption = QStringLiteral("Edycja profilu drukowania");
    if (!FOnProfileEditor || !FOnProfileEditor(request))
        return;
    if (request.PrinterIndex < 0 || request.PrinterIndex >= int(request.Printers.size()) || request.Name.isEmpty())
        return;
    const TRProfileInfo* base = request.Printers[size_t(request.PrinterIndex)];
    current->PrinterID = base->PrinterID;
    current->PrinterClass = base->PrinterClass;
    FProfileList[size_t(FProfileIndex)].first = request.Name;
    // Copies are needed because UpdatePrinters frees the object that current points to.
    const QString printerID = current->PrinterID;
    const QString printerClass = current->PrinterClass;
    SaveProfileData();
    UpdatePrinters();
    SelectComboItem();
    // SetProfileIndex does nothing when the index has not changed, so a new printer chosen in the
    // editor has to be passed to the preview here.
    if (PrinterClassOf(Preview->Printer()).compare(printerClass, Qt::CaseInsensitive) != 0)
        SetPreviewPrinterClass(printerClass);
    if (TTARN2LIBCustomPrinter* printer = Preview->Printer()) {
        printer->SetID(printerID);
        const QSignalBlocker a(e_CopiesCount);
        const QSignalBlocker b(c_Collate);
        e_CopiesCount->setValue(printer->Copies());
        c_Collate->setChecked(printer->Collate());
    }
    UpdateFrame();
    RequestPreviewRefresh();
}

// Lists the profiles that may be deleted, with a mark on the current one. When there are none, a
// single explanatory item with index -1 is returned, and DeleteProfile ignores that index.
std::vector<TVKD2VCLCustomPrinterFrame::TDeleteItem> TVKD2VCLCustomPrinterFrame::DeleteProfileItems() const
{
    std::vector<TDeleteItem> items;
    for (int i = 0; i < ProfileCount(); ++i)
        if (!ProfileInfo(i)->Simple)
            items.push_back({ProfileName(i), i == FProfileIndex, i});
    if (items.empty())
        items.push_back({QStringLiteral("- Brak profili do usunięcia -"), false, -1});
    return items;
}

void TVKD2VCLCustomPrinterFrame::DeleteProfile(int Index)
{
    const TRProfileInfo* info = ProfileInfo(Index);
    if (!info || info->Simple)
        return;
    // The selection moves away before the entry is erased, as switching needs a valid list.
    // Deleting the chosen profile 3 selects profile 2, whose index the erasure does not change.
    if (Index == FProfileIndex)
        SetProfileIndex(Index > 0 ? Index - 1 : Index + 1);
    else if (Index < FProfileIndex)
        --FProfileIndex;
    FProfileList.erase(FProfileList.begin() + Index);
    SaveProfileData();
    UpdatePrinters();
    UpdateFrame();
}

// Returns the current profile to its defaults in both page modes: resets the settings, deletes the
// stored setups and page texts of the forms, and builds fresh page setups without loading. With
// one form chosen only that form's setups are deleted, otherwise those of all forms.
void TVKD2VCLCustomPrinterFrame::ResetProfile()
{
    TVKD2VCLFormuls* formuls = Formuls();
    // The single mode comes second, so it is the mode in force when the loop ends.
    for (bool dual : {true, false}) {
        Preview->SetDualPagesMode(dual);
        Preview->ClearBasicPagesSetup();
        FPagesToPrint.clear();
        FNewPagesSetup->Clear();
        SetProfileData(QByteArray());
        SaveProfileData();
        // SetProfileData has just replaced the mode with the one read from the empty block. It is
        // set again because FormSetupDataID below builds the ID from the mode.
        Preview->SetDualPagesMode(dual);
        if (FOnDataTransfer && formuls) {
            const int chosen = FormulDataIndex();
            for (int d = 0; d < formuls->FormulDataCount(); ++d) {
                if (chosen != -1 && d != chosen)
                    continue;
                model::TVKD2FormulDefinition* def = PfDefinitionOf(formuls, d);
                if (!def)
                    continue;
                QByteArray none;
                Transfer(FormSetupDataID(def->Symbol()), none, interfaces::dtt_FormulPrintSetup, dta_Delete);
                def->SetPagesToPrint(dual, QString());
            }
        }
        FPagesToPrint.clear();
        // True keeps the setup from being loaded, so the new entries start from the forms' own
        // definitions.
        NewPagesSetup(true);
    }
    ArrangeOrderPages(true);
    KeepVisiblePageInPages();
    UpdateFrame();
    RequestPreviewRefresh(true);
}

// Runs the printer's own setup dialog. The boxes' copies and collation are passed in first and
// read back afterwards, as the dialog may change them; a cancelled dialog stores nothing.
void TVKD2VCLCustomPrinterFrame::PrinterSetup()
{
    TTARN2LIBCustomPrinter* printer = Preview->Printer();
    TRProfileInfo* current = ProfileInfo(FProfileIndex);
    if (!printer || !current)
        return;
    printer->SetCopies(e_CopiesCount->value());
    printer->SetCollate(c_Collate->isChecked());
    if (!printer->SetupDialogExecute(this))
        return;
    // A profile whose ID differs from its printer ID is one of the user's, and it simply takes the
    // new printer. For an installed printer the two are equal, so choosing another printer there
    // means changing to that printer's profile.
    if (current->ID != current->PrinterID)
        current->PrinterID = printer->ID();
    else
        SetProfileID(printer->ID());
    SelectComboItem();
    {
        const QSignalBlocker a(e_CopiesCount);
        const QSignalBlocker b(c_Collate);
        e_CopiesCount->setValue(printer->Copies());
        c_Collate->setChecked(printer->Collate());
    }
    UpdateFrame();
    RequestPreviewRefresh();
    // Comes last, so that the data is stored under the profile that is current after a possible
    // change.
    SaveProfileData();
}

// --- The form set -------------------------------------------------------------------------

TVKD2VCLFormuls* TVKD2VCLCustomPrinterFrame::Formuls() const
{
    return Preview->VCLFormuls();
}

// Attaches a set of forms, or detaches it with null. On attaching, layers and corrections are read
// before the profiles, and the page list is made again once the chosen form is known.
void TVKD2VCLCustomPrinterFrame::SetFormuls(TVKD2VCLFormuls* Value)
{
    if (Value) {
        Preview->SetVCLFormuls(Value);
        // The layers first, so that a profile without LS prints every layer of the set.
        LoadLayers();
        LoadUserFieldsCorrect();
        UpdatePrinters();
        // Often does nothing, as UpdatePrinters may already have loaded this profile;
        // LoadProfileData recognises that by the ID.
        LoadProfileData();
        Preview->UpdatePrinter();
        // The form the tabs keep is the chosen one: the only form of a set of one, so
        // that its pages text and setup are its own and are stored with it.
        int chosen = -1;
        if (model::TVKD2FormulData* kept = UpdateDocumentTabs())
            for (int d = 0; d < Value->FormulDataCount(); ++d)
                if (Value->GetFormulData(d) == kept)
                    chosen = d;
        Preview->SetFormulDataIndex(chosen);
        // UpdatePrinters may have made the lists for another form index, so both are dropped and
        // built again for the chosen one.
        FPagesToPrint.clear();
        FNewPagesSetup->Clear();
        NewPagesSetup();
        UpdateVisiblePageList();
        Updatecb_CorrectFieldList();
        UpdateFrame();
    } else {
        ClearLoadedUserFieldsCorrect();
        Preview->ClearBasicPagesSetup();
        FPagesToPrint.clear();
        FNewPagesSetup->Clear();
        Preview->SetVCLFormuls(nullptr);
        // With no forms left the page list comes out empty, and the call also empties the list of
        // visible pages.
        ArrangeOrderPages(true);
    }
}

int TVKD2VCLCustomPrinterFrame::FormulDataIndex() const
{
    return Preview->FormulDataIndex();
}

// Changes to another form, or to all of them with -1. The page list and the setup belong to one
// choice of form, so both are dropped and the first page of the new list becomes the visible one.
void TVKD2VCLCustomPrinterFrame::SetFormulDataIndex(int Value)
{
    // The typed text belongs to the form being left; with the flag cleared it will not be applied
    // to the new one.
    FPagesEditChanged = false;
    Preview->SetFormulDataIndex(Value);
    FNewPagesSetup->Clear();
    FPagesToPrint.clear();
    ArrangeOrderPages(false);
    SetPagesToPrint(PagesToPrint());
    FPageVisible = FPagesToPrint.empty() ? TRPagesToPrint{} : FPagesToPrint.front();
    UpdateVisiblePageList();
    Updatecb_CorrectFieldList();
    UpdateFrame();
}

bool TVKD2VCLCustomPrinterFrame::DualPageMode() const
{
    return Preview->DualPagesMode();
}

// Changes the mode alone. The cached page list and setup still describe the other mode, so the
// caller has to clear them, as DualModePageClick does.
void TVKD2VCLCustomPrinterFrame::SetDualPageMode(bool Value)
{
    Preview->SetDualPagesMode(Value);
}

// --- Pages to print -----------------------------------------------------------------------

int TVKD2VCLCustomPrinterFrame::MaxPageNum() const
{
    return Preview->GetMaxPageNum();
}

// Gathers what reading a typed page list depends on. The page count and the empty last page are
// filled in only when a single form is chosen.
TPagesTextContext TVKD2VCLCustomPrinterFrame::PagesContext() const
{
    TPagesTextContext context;
    context.DualMode = DualPageMode();
    context.MaxPageNum = MaxPageNum();
    if (FormulDataIndex() != -1) {
        model::TVKD2FormulDefinition* def = PfDefinitionOf(Formuls(), FormulDataIndex());
        const std::vector<bool> empty = PfEmptyPages(def, context.DualMode);
        context.ChosenPageCount = int(empty.size());
        context.ChosenLastPageEmpty = !empty.empty() && empty.back();
    }
    return context;
}

// Reads with the member FParyStron, which PagesToPrintToText and OrderOptionsDisplay use later.
// MakePagesToPrint uses a local one for the separate forms of a set, so this member is not
// disturbed there.
bool TVKD2VCLCustomPrinterFrame::TextToPagesToPrint(const QString& Text, TPagesToPrint& Pages)
{
    return print::TextToPagesToPrint(Text, PagesContext(), Pages, FParyStron);
}

QString TVKD2VCLCustomPrinterFrame::PagesToPrintToText(const TPagesToPrint& Pages) const
{
    return print::PagesToPrintToText(Pages, DualPageMode(), FParyStron);
}

// Makes the page list for one form, or for the whole set with -1. A form's own page text is used
// when UseUserPages allows it and the text can be read; otherwise the form's default pages are
// taken.
TPagesToPrint TVKD2VCLCustomPrinterFrame::MakePagesToPrint(int AFormulDataIndex, bool UseUserPages)
{
    TPagesToPrint result;
    TVKD2VCLFormuls* formuls = Formuls();
    if (!formuls)
        return result;
    const bool dual = DualPageMode();
    if (AFormulDataIndex == -1) {
        int offset = 0;
        for (int d = 0; d < formuls->FormulDataCount(); ++d) {
            model::TVKD2FormulDefinition* def = PfDefinitionOf(formuls, d);
            if (!def)
                continue;
            const int count = PfPageCount(def, dual);
            const QString text = def->GetPagesToPrint(dual);
            TPagesToPrint read;
            TParyStron pairs;
            TPagesTextContext context;
            context.DualMode = dual;
            context.MaxPageNum = count;
            if (UseUserPages && !text.isEmpty() && print::TextToPagesToPrint(text, context, read, pairs)) {
                for (TRPagesToPrint page : read) {
                    // Each text counts from the start of its own form, so its pages are moved by
                    // the pages of the forms before. With a first form of 3 pages, page 1 of the
                    // second becomes page 4 of the set.
                    page.PageNo += offset;
                    page.PageIndex += offset;
                    page.PageSetupIndex = int(result.size());
                    result.push_back(page);
                }
            } else {
                AppendDefaultPages(result, offset, PfEmptyPages(def, dual), FStopAllPages);
            }
            // Grows by all pages of the form, not just those to print, so that a short page text
            // does not shift the numbers of the forms after it.
            offset += count;
        }
        return result;
    }
    model::TVKD2FormulDefinition* def = PfDefinitionOf(formuls, AFormulDataIndex);
    if (!def)
        return result;
    const QString text = def->GetPagesToPrint(dual);
    if (UseUserPages && !text.isEmpty() && TextToPagesToPrint(text, result))
        return result;
    // A text that failed to read may have left some pages in the result; they must not stand in
    // front of the default ones.
    result.clear();
    AppendDefaultPages(result, 0, PfEmptyPages(def, dual), FStopAllPages);
    return result;
}

TPagesToPrint TVKD2VCLCustomPrinterFrame::PagesToPrint()
{
    // An empty list means "not made yet", so clearing FPagesToPrint is enough to have it made
    // again. Without a form set it stays empty.
    if (FPagesToPrint.empty() && Formuls())
        SetPagesToPrint(MakePagesToPrint(FormulDataIndex(), true));
    return FPagesToPrint;
}

// Stores the list, dropping pages outside the form set and numbering the setup entries. Value must
// not be FPagesToPrint itself, because that list is cleared before Value is read.
void TVKD2VCLCustomPrinterFrame::SetPagesToPrint(const TPagesToPrint& Value)
{
    const int max = MaxPageNum();
    FPagesToPrint.clear();
    // The page setup is made from the list in its order, one entry per page that is
    // not a filler: each page points at its own entry whatever order it was read in.
    // Numbers below 1 name no page and would take no entry, so they go like those above.
    int entry = 0;
    for (TRPagesToPrint page : Value) {
        if (page.PageNo > max || (!page.EmptyPage && page.PageNo < 1))
            continue;
        // With a highest page of 5, the list 3, filler, 9, 1 gets entry 0 for page 3, -1 for the
        // filler and entry 1 for page 1; page 9 is dropped and takes no number.
        page.PageSetupIndex = page.EmptyPage ? -1 : entry++;
        FPagesToPrint.push_back(page);
    }
}

bool TVKD2VCLCustomPrinterFrame::IsPageToPrint(const TRPagesToPrint& Page) const
{
    return std::any_of(FPagesToPrint.begin(), FPagesToPrint.end(),
                       [&](const TRPagesToPrint& p) { return p.PageNo == Page.PageNo; });
}

// Puts the page list in the order the options ask for. A page text stored with the chosen form
// takes precedence unless Always is set; in that case the text is replaced by one written from the
// arranged list.
void TVKD2VCLCustomPrinterFrame::ArrangeOrderPages(bool Always)
{
    const bool dual = DualPageMode();
    model::TVKD2FormulDefinition* def =
        FormulDataIndex() != -1 ? PfDefinitionOf(Formuls(), FormulDataIndex()) : nullptr;
    if (!Always && def && !def->GetPagesToPrint(dual).isEmpty()) {
        UpdateVisiblePageList();
        return;
    }
    if (def)
        def->SetPagesToPrint(dual, QString());
    // The list in force is rearranged if there is one. Callers that want to start again from the
    // form's default pages clear FPagesToPrint first.
    const TPagesToPrint list = FPagesToPrint.empty() ? MakePagesToPrint(FormulDataIndex(), false) : FPagesToPrint;
    SetPagesToPrint(ArrangePages(list, FOddFirstPrint, FEvenInReverseOrderPrint, FStopAllPages));
    // The entries of the setup follow the old order, so the setup has to be made again for the new
    // one.
    FNewPagesSetup->Clear();
    if (def)
        def->SetPagesToPrint(dual, PagesToPrintToText(FPagesToPrint));
    UpdateVisiblePageList();
}

// Handlers call this before they change anything, so that a text still waiting for its timer is
// not applied on top of the change half a second later.
void TVKD2VCLCustomPrinterFrame::CommitPagesEdit()
{
    if (FPagesEditChanged)
        ApplyPagesEdit(false);
}

// Reads the typed page list and puts it into force, together with a new setup. FromTimer means
// that the user may still be typing.
void TVKD2VCLCustomPrinterFrame::ApplyPagesEdit(bool FromTimer)
{
    if (!FPagesEditChanged || IsUpdateFrame)
        return;
    // The text is being handled now; a timer still running would apply it a second time.
    TimerEPages->stop();
    TPagesToPrint list = FPagesToPrint;
    // A text that does not read leaves the list in force; the box keeps what was typed.
    if (!TextToPagesToPrint(e_Pages->text(), list))
        return;
    // A typed list has an order of its own, so the two order options no longer describe it.
    FOddFirstPrint = false;
    FEvenInReverseOrderPrint = false;
    FNewPagesSetup->Clear();
    SetPagesToPrint(list);
    // Only a single chosen form can keep the text. A box left empty or with just spaces stores an
    // empty text, which means the form's default pages.
    if (FormulDataIndex() != -1)
        if (model::TVKD2FormulDefinition* def = PfDefinitionOf(Formuls(), FormulDataIndex())) {
            QString typed = e_Pages->text();
            typed.remove(u' ');
            def->SetPagesToPrint(DualPageMode(), typed.isEmpty() ? QString() : PagesToPrintToText(FPagesToPrint));
        }
    NewPagesSetup();
    UpdateVisiblePageList();
    RequestPreviewRefresh();
    UpdateFrame();
    // While the box may still be edited the flag stays set, so that leaving the box or another
    // action reads the final text once more.
    FPagesEditChanged = FromTimer || e_Pages->hasFocus();
}

void TVKD2VCLCustomPrinterFrame::OddFirstClick(bool FromMenu)
{
    if (IsUpdateFrame)
        return;
    CommitPagesEdit();
    // A menu item flips the stored option, while the box has already changed its state by the time
    // the click arrives and is simply read.
    FOddFirstPrint = FromMenu ? !FOddFirstPrint : c_OddFirst->checkState() == Qt::Checked;
    // Dropping the list makes ArrangeOrderPages start from the default pages, so a typed choice of
    // pages is not kept when the order option changes.
    FPagesToPrint.clear();
    FNewPagesSetup->Clear();
    ArrangeOrderPages(true);
    NewPagesSetup();
    UpdateFrame();
    RequestPreviewRefresh();
}

void TVKD2VCLCustomPrinterFrame::EvenInReverseOrderClick(bool FromMenu)
{
    if (IsUpdateFrame)
        return;
    CommitPagesEdit();
    FEvenInReverseOrderPrint = FromMenu ? !FEvenInReverseOrderPrint : c_EvenInReverseOrder->checkState() == Qt::Checked;
    // The reversed even pages go with the odd pages first, so turning this on turns the other on
    // too. Turning it off leaves the other as it is.
    if (FEvenInReverseOrderPrint)
        FOddFirstPrint = true;
    FPagesToPrint.clear();
    FNewPagesSetup->Clear();
    ArrangeOrderPages(true);
    NewPagesSetup();
    UpdateFrame();
    RequestPreviewRefresh();
}

void TVKD2VCLCustomPrinterFrame::StopPagesClick(bool FromMenu)
{
    if (IsUpdateFrame)
        return;
    CommitPagesEdit();
    FStopAllPages = FromMenu ? !FStopAllPages : c_StopPages->checkState() == Qt::Checked;
    // Unlike the two order options, this one works on the list in force, so the pages chosen by
    // the user are kept.
    SetPagesToPrint(ArrangePages(PagesToPrint(), FOddFirstPrint, FEvenInReverseOrderPrint, FStopAllPages));
    FNewPagesSetup->Clear();
    NewPagesSetup();
    UpdateVisiblePageList();
    UpdateFrame();
    RequestPreviewRefresh();
}

void TVKD2VCLCustomPrinterFrame::DualModePageClick(bool FromMenu)
{
    if (IsUpdateFrame)
        return;
    CommitPagesEdit();
    const bool on = FromMenu ? !DualPageMode() : c_DualModePage->isChecked();
    SetDualPageMode(on);
    if (on) {
        const QSignalBlocker a(c_OddFirst);
        const QSignalBlocker b(c_EvenInReverseOrder);
        c_OddFirst->setCheckState(Qt::Unchecked);
        c_EvenInReverseOrder->setCheckState(Qt::Unchecked);
    }
    FPagesToPrint.clear();
    FNewPagesSetup->Clear();
    // Page texts are kept separately for the two modes. With false, a text already stored for the
    // new mode is used again.
    ArrangeOrderPages(false);
    NewPagesSetup();
    // The new mode may count fewer pages, and the page on view may lie beyond the last one.
    KeepVisiblePageInPages();
    RequestPreviewRefresh(true);
    UpdateFrame();
}

// Compares the list in force with the form's default list and the options, to decide how the order
// boxes are shown.
TOrderDisplay TVKD2VCLCustomPrinterFrame::OrderOptionsDisplay()
{
    return OrderDisplay(PagesToPrint(), MakePagesToPrint(FormulDataIndex(), false), DualPageMode(), FParyStron,
                        FOddFirstPrint, FEvenInReverseOrderPrint);
}

// Fills the box of visible pages from the page list and keeps FPageVisible valid. A chosen page
// that is missing, beyond the last page or no longer printed gives way to the first page of the
// list.
void TVKD2VCLCustomPrinterFrame::UpdateVisiblePageList()
{
    if (IsUpdate_e_VisiblePage)
        return;
    // While this is set ChooseVisiblePageItem returns at once, so filling the box is not taken for
    // a choice by the user.
    IsUpdate_e_VisiblePage = true;
    const TPagesToPrint pages = PagesToPrint();
    const auto same = std::find_if(pages.begin(), pages.end(),
                                   [&](const TRPagesToPrint& p) { return p.PageIndex == FPageVisible.PageIndex; });
    if (FPageVisible.PageNo == 0 || FPageVisible.PageNo > MaxPageNum() || !IsPageToPrint(FPageVisible))
        FPageVisible = pages.empty() ? TRPagesToPrint{} : pages.front();
    else if (same != pages.end())
        FPageVisible = *same; // its entry may have moved with the order
    const QSignalBlocker block(e_VisiblePage);
    e_VisiblePage->clear();
    int selected = -1;
    for (const TRPagesToPrint& page : pages) {
        // A page may be in the list more than once; the first occurrence is the one selected.
        if (page.PageIndex == FPageVisible.PageIndex && selected < 0)
            selected = e_VisiblePage->count();
        // The page index goes in as item data and is what ChooseVisiblePageItem reads back; the
        // visible number is only a label.
        e_VisiblePage->addItem(platform::IntToStr(page.PageNo), page.PageIndex);
    }
    e_VisiblePage->setCurrentIndex(selected);
    e_VisiblePage->setEditText(platform::IntToStr(FPageVisible.PageNo));
    IsUpdate_e_VisiblePage = false;
}

void TVKD2VCLCustomPrinterFrame::SetPageIndex(int Value)
{
    const auto page = std::find_if(FPagesToPrint.begin(), FPagesToPrint.end(),
                                   [&](const TRPagesToPrint& p) { return p.PageIndex == Value; });
    // An index that is not in the list gives an empty page value, which UpdateVisiblePageList then
    // replaces with the first page of the list.
    FPageVisible = page != FPagesToPrint.end() ? *page : TRPagesToPrint{};
}

void TVKD2VCLCustomPrinterFrame::ChooseVisiblePageItem(int Item)
{
    if (IsUpdate_e_VisiblePage || Item < 0 || Item >= e_VisiblePage->count())
        return;
    SetPageIndex(e_VisiblePage->itemData(Item).toInt());
    UpdateVisiblePageList();
    RequestPreviewRefresh();
    UpdateFrame();
}

// Finds the typed number among the items. With pages 1, 2 and 5 of a set of 5, typing 9 goes to
// the last item, while 4, which is not printed, or a text that is no number goes to the first.
void TVKD2VCLCustomPrinterFrame::TypeVisiblePage(const QString& Text)
{
    const int item = e_VisiblePage->findText(Text.trimmed());
    if (item >= 0) {
        ChooseVisiblePageItem(item);
        return;
    }
    if (e_VisiblePage->count() == 0)
        return;
    const int typed = platform::StrToIntDef(Text.trimmed(), 0);
    ChooseVisiblePageItem(typed > MaxPageNum() ? e_VisiblePage->count() - 1 : 0);
}

void TVKD2VCLCustomPrinterFrame::StepVisiblePage(bool Next)
{
    const int count = e_VisiblePage->count();
    if (count == 0)
        return;
    // The clamp keeps the step within the list, so going on from the last page stays there. With
    // nothing selected the index is -1, and a step either way lands on the first item.
    const int item = std::clamp(e_VisiblePage->currentIndex() + (Next ? 1 : -1), 0, count - 1);
    ChooseVisiblePageItem(item);
    Preview->setFocus();
}

// Used after the page count may have fallen. With page 6 on view and 3 pages left, page 3 is shown
// if it is to be printed; otherwise UpdateVisiblePageList takes the first page.
void TVKD2VCLCustomPrinterFrame::KeepVisiblePageInPages()
{
    const int max = MaxPageNum();
    if (max < FPageVisible.PageNo) {
        const TPagesToPrint pages = PagesToPrint();
        const auto last =
            std::find_if(pages.begin(), pages.end(), [&](const TRPagesToPrint& p) { return p.PageNo == max; });
        if (last != pages.end())
            FPageVisible = *last;
    }
    UpdateVisiblePageList();
}

// --- Per-page settings --------------------------------------------------------------------

TPagesSetup& TVKD2VCLCustomPrinterFrame::NewPagesSetup(bool NoDataLoad)
{
    if (FNewPagesSetup->Count() > 0)
        return *FNewPagesSetup;
    std::vector<int> pages;
    for (const TRPagesToPrint& page : PagesToPrint())
        if (!page.EmptyPage)
            pages.push_back(page.PageIndex + 1);
    // The setup object is replaced here, so a reference returned by an earlier call must not be
    // used after a rebuild.
    if (Formuls())
        FNewPagesSetup = Preview->CreateOrgPagesSetup(pages);
    LoadFormulsPrintSetup(BasicPagesSetup(), NoDataLoad);
    UpdateVisiblePageList();
    UpdateFieldCorrect();
    if (FOnApplyFieldsCorrect)
        FOnApplyFieldsCorrect();
    return *FNewPagesSetup;
}

// The key of a form's stored setup. Profile P and form S give "P#S" in the single mode and
// "P#DM#S" in the dual mode, so the modes are stored apart. Setups already stored are found only
// by this exact form.
QString TVKD2VCLCustomPrinterFrame::FormSetupDataID(const QString& Symbol) const
{
    return ProfileID() + (DualPageMode() ? QStringLiteral("#DM#") : QStringLiteral("#")) + Symbol;
}

// Loads the stored setup of each form into PagesSetup, along with the form's page text. Entries
// that already have their data are left alone, which protects changes the user has not saved yet.
void TVKD2VCLCustomPrinterFrame::LoadFormulsPrintSetup(TPagesSetup& PagesSetup, bool NoDataLoad)
{
    TVKD2VCLFormuls* formuls = Formuls();
    if (!formuls || !FOnDataTransfer)
        return;
    const bool dual = DualPageMode();
    QStringList handled;
    for (int d = 0; d < formuls->FormulDataCount(); ++d) {
        model::TVKD2FormulDefinition* def = PfDefinitionOf(formuls, d);
        if (!def)
            continue;
        const QString id = FormSetupDataID(def->Symbol());
        const int pageCount = def->DefaultPageCount();
        const std::vector<int> entries =
            PfFormEntries(PagesSetup, formuls->GetFormulData(d)->ID(), def->Symbol(), pageCount);
        // The test is also true for a form without entries, so nothing is requested for a form
        // that has no page in the setup.
        if (std::all_of(entries.begin(), entries.end(),
                        [&](int e) { return PagesSetup.GetLargePage(e)->IsDataLoaded; })) {
            if (!handled.contains(id))
                handled << id;
            continue;
        }
        if (handled.contains(id))
            continue;
        QByteArray block;
        // With NoDataLoad the block stays empty: the key is marked as handled and the form is
        // passed over.
        if (!NoDataLoad)
            Transfer(id, block, interfaces::dtt_FormulPrintSetup, dta_Load);
        handled << id;
        if (block.isEmpty())
            continue;
        const TFormSetupRead read = ReadFormSetup(block, pageCount);
        // The text is set even if the block has none, which then clears the form's text. The
        // second copy holds the text as last loaded or saved; SaveFormulsPrintSetup renews it.
        def->SetPagesToPrint(dual, read.PagesText.value_or(QString()));
        def->SetPagesToPrintOld(dual, read.PagesText.value_or(QString()));
        for (size_t n = 0; n < entries.size(); ++n) {
            const int e = entries[n];
            TRLargePages* sheet = PagesSetup.GetLargePage(e);
            if (sheet->IsDataLoaded)
                continue;
            // Texts are matched to entries by position. If fewer are stored than there are
            // entries, value gives an empty text for the rest.
            PagesSetup.SetPagesSetupData(e, read.PageTexts.value(qsizetype(n)));
            // Positions come from the definition; the correction keeps each total.
            const int first = PagesSetup.GetPageDefID(e, 0);
            for (int k = 0; k < PagesSetup.PageCount(e); ++k) {
                const model::TVKD2PageDefinition* page = def->PageDefByID(PagesSetup.GetPageDefID(e, k));
                if (!page)
                    continue;
                const TPoint pos = PagesSetup.GetPagePos(e, k);
                const TPoint correct = PagesSetup.GetPagePosCorrect(e, k);
                // Keeps the place where the page was stored while the base is taken from the
                // current definition. Stored position 300 with correction 200 makes 500; with a
                // base of 400 now, the correction becomes 100.
                const TPoint total{pos.X + correct.X, pos.Y + correct.Y};
                TPoint base;
                // For the further pages of a dual sheet the base depends on whether the sheet has
                // a first page. With one it is the page's dual margin; without, the difference of
                // the two margins: 1500 and 500 give 1000.
                if (dual && k > 0) {
                    const core::TRect m2 = page->DefaultPrintMarginsForDualMode();
                    const core::TRect m1 = page->DefaultPrintMargins();
                    base = first != 0 ? TPoint{m2.Left, m2.Top} : TPoint{m2.Left - m1.Left, m2.Top - m1.Top};
                } else if (!dual || first != 0) {
                    const core::TRect m = dual ? page->DefaultPrintMarginsForDualMode() : page->DefaultPrintMargins();
                    base = TPoint{m.Left, m.Top};
                } else {
                    // A dual sheet without a first page has nothing to base position 0 on, so what
                    // was read stays as it is.
                    continue;
                }
                PagesSetup.SetPagePos(e, k, base);
                PagesSetup.SetPagePosCorrect(e, k, TPoint{total.X - base.X, total.Y - base.Y});
            }
            sheet->IsDataLoaded = true;
            // Loading went through the same setters as a change by the user, so the mark is
            // removed or the sheet would count as unsaved.
            sheet->ClearLastModified();
        }
    }
}

// Stores the setups of the forms, one block for each key. The chosen form is stored in any case,
// since its page text may have changed; with all forms on view only those with a changed sheet are
// written.
void TVKD2VCLCustomPrinterFrame::SaveFormulsPrintSetup()
{
    TVKD2VCLFormuls* formuls = Formuls();
    if (!FOnDataTransfer || !formuls)
        return;
    const bool dual = DualPageMode();
    TPagesSetup& basic = BasicPagesSetup();
    const int chosen = FormulDataIndex();
    QStringList done;
    for (int d = 0; d < formuls->FormulDataCount(); ++d) {
        if (chosen != -1 && d != chosen)
            continue;
        model::TVKD2FormulDefinition* def = PfDefinitionOf(formuls, d);
        if (!def)
            continue;
        const QString id = FormSetupDataID(def->Symbol());
        // Forms with the same symbol share a key, and a second block would overwrite the first.
        if (done.contains(id))
            continue;
        done << id;
        const std::vector<int> entries =
            PfFormEntries(basic, formuls->GetFormulData(d)->ID(), def->Symbol(), def->DefaultPageCount());
        const bool changed =
            std::any_of(entries.begin(), entries.end(), [&](int e) { return basic.GetLargePage(e)->LastModified(); });
        if (!changed && d != chosen)
            continue;
        QStringList texts;
        for (int e : entries) {
            texts << basic.GetPagesSetupData(e);
            // From here on the sheet counts as saved, and as loaded too, so that a later load does
            // not replace it with the stored copy.
            basic.GetLargePage(e)->ClearLastModified();
            basic.GetLargePage(e)->IsDataLoaded = true;
        }
        if (texts.isEmpty())
            continue;
        const QString pagesText = def->GetPagesToPrint(dual);
        def->SetPagesToPrintOld(dual, pagesText);
        // An empty page text is left out of the block; on loading, a missing text is read as an
        // empty one again.
        QByteArray block = WriteFormSetup(def->Symbol(), def->Version(), texts,
                                          pagesText.isEmpty() ? std::nullopt : std::optional<QString>(pagesText));
        Transfer(id, block, interfaces::dtt_FormulPrintSetup, dta_Save);
    }
}

// Gives the entries a change applies to: all of them when the box is ticked, otherwise the one of
// the visible page. It reads FNewPagesSetup as it stands, so callers run NewPagesSetup first. A
// filler page has entry -1 and gives no target.
std::vector<int> TVKD2VCLCustomPrinterFrame::PageSetupTargets(QCheckBox* ForAll) const
{
    const TPagesSetup& setup = *FNewPagesSetup;
    std::vector<int> targets;
    if (ForAll->isChecked()) {
        for (int i = 0; i < setup.Count(); ++i)
            targets.push_back(i);
    } else if (FPageVisible.PageSetupIndex >= 0 && FPageVisible.PageSetupIndex < setup.Count()) {
        targets.push_back(FPageVisible.PageSetupIndex);
    }
    return targets;
}

void TVKD2VCLCustomPrinterFrame::AfterPageChange(bool Full)
{
    // The form tabs mark unsaved settings and the menu items follow the boxes: the
    // controls' refresh draws both.
    RequestPreviewRefresh(Full);
    UpdateFrame();
}

void TVKD2VCLCustomPrinterFrame::PageAngleChange()
{
    if (IsUpdateFrame)
        return;
    CommitPagesEdit();
    const int item = std::clamp(cb_PageAngle->currentIndex(), 0, 3);
    NewPagesSetup();
    for (int t : PageSetupTargets(cb_AnglePageForAll))
        FNewPagesSetup->SetLargePageAngle(t, item * 900);
    AfterPageChange(false);
}

void TVKD2VCLCustomPrinterFrame::AutoAdjustClick()
{
    // The test of the button lets SizePageForAllClick call all four size handlers in turn, with
    // only the checked mode taking effect.
    if (IsUpdateFrame || !rb_AutoAdjust->isChecked())
        return;
    CommitPagesEdit();
    NewPagesSetup();
    for (int t : PageSetupTargets(cb_SizePageForAll))
        FNewPagesSetup->SetPageScaleMethod(t, psm_auto);
    // Clearing the text also reaches InScaleChange through the combo box, which ignores it unless
    // rb_InScale is checked.
    e_Scale->setEditText(QString());
    UpdateFrame();
    AfterPageChange(false);
}

void TVKD2VCLCustomPrinterFrame::OrginalSizeClick()
{
    if (IsUpdateFrame || !rb_OrginalSize->isChecked())
        return;
    CommitPagesEdit();
    NewPagesSetup();
    for (int t : PageSetupTargets(cb_SizePageForAll)) {
        // The scale is set along with the method, so that no percentage from an earlier scaling
        // stays in the entry.
        FNewPagesSetup->SetLargePageScale(t, TScaleXY{100, 100});
        FNewPagesSetup->SetPageScaleMethod(t, psm_orginal);
    }
    e_Scale->setEditText(QString());
    UpdateFrame();
    AfterPageChange(false);
}

// Applies the typed or chosen percentage, the same in both directions. An empty text or one that
// is no number counts as 100; the decimal sign follows the system's format settings.
void TVKD2VCLCustomPrinterFrame::InScaleChange()
{
    if (IsUpdateFrame || !rb_InScale->isChecked())
        return;
    CommitPagesEdit();
    if (e_Scale->currentText().isEmpty()) {
        // Without the blocker, writing the 100 would call this handler again from within itself.
        const QSignalBlocker block(e_Scale);
        e_Scale->setEditText(QStringLiteral("100"));
    }
    double value = 100;
    if (!platform::TryStrToFloat(e_Scale->currentText(), value, platform::SystemFormatSettings()))
        value = 100;
    NewPagesSetup();
    for (int t : PageSetupTargets(cb_SizePageForAll)) {
        FNewPagesSetup->SetLargePageScale(t, TScaleXY{value, value});
        FNewPagesSetup->SetPageScaleMethod(t, psm_scale);
    }
    AfterPageChange(false);
    UpdateFrame();
}

void TVKD2VCLCustomPrinterFrame::FitToPagesClick()
{
    if (IsUpdateFrame || !rb_fitToPages->isChecked())
        return;
    CommitPagesEdit();
    const bool proportional = c_proportional->isChecked();
    NewPagesSetup();
    for (int t : PageSetupTargets(cb_SizePageForAll)) {
        FNewPagesSetup->SetPageScaleMethod(t, proportional ? psm_ProportionalJustify : psm_Justify);
        // The scale goes in as a negative value that is paired with the method: -2 for the
        // proportional fit, -1 for the free one. The two have to be set together.
        FNewPagesSetup->SetLargePageScale(t, proportional ? TScaleXY{-2, -2} : TScaleXY{-1, -1});
    }
    e_Scale->setEditText(QString());
    UpdateFrame();
    AfterPageChange(false);
}

// Moves the first page of the target sheets. Only the axis that was changed is replaced; the other
// half of the correction is read and written back. A value of 12 is stored as 1200.
void TVKD2VCLCustomPrinterFrame::MovePageChange(bool Horizontal)
{
    if (IsUpdateFrame)
        return;
    CommitPagesEdit();
    const int value = std::clamp((Horizontal ? e_MoveHorz : e_MoveVert)->value(), -500, 500);
    NewPagesSetup();
    for (int t : PageSetupTargets(cb_PositionPageForAll)) {
        TPoint c = FNewPagesSetup->GetPagePosCorrect(t, 0);
        (Horizontal ? c.X : c.Y) = value * 100;
        FNewPagesSetup->SetPagePosCorrect(t, 0, c);
    }
    AfterPageChange(false);
}

void TVKD2VCLCustomPrinterFrame::MoveDuoPageChange(bool Horizontal)
{
    if (IsUpdateFrame)
        return;
    CommitPagesEdit();
    const int value = (Horizontal ? e_MoveHorzDuoPage : e_MoveVertDuoPage)->value();
    TPagesSetup& setup = NewPagesSetup();
    const int i = FPageVisible.PageSetupIndex;
    if (i < 0 || i >= setup.Count())
        return;
    // Starts at 1, because the first page of the sheet is moved by MovePageChange. Only the
    // visible sheet is changed; there is no box for all pages here.
    for (int k = 1; k < setup.PageCount(i); ++k) {
        TPoint c = setup.GetPagePosCorrect(i, k);
        (Horizontal ? c.X : c.Y) = value * 100;
        setup.SetPagePosCorrect(i, k, c);
    }
    AfterPageChange(false);
}

void TVKD2VCLCustomPrinterFrame::FontScaleChange()
{
    if (IsUpdateFrame)
        return;
    CommitPagesEdit();
    const int value = std::clamp(e_FontScale->value(), 70, 130);
    NewPagesSetup();
    for (int t : PageSetupTargets(cb_FontScale)) {
        FNewPagesSetup->SetFontScale(t, 0, value);
        // In the dual mode a sheet also has a second page with a font scale of its own, which is
        // given the same value.
        if (DualPageMode())
            FNewPagesSetup->SetFontScale(t, 1, value);
    }
    // Changes of font ask for a full refresh, unlike those of angle, scale and position.
    AfterPageChange(true);
}

void TVKD2VCLCustomPrinterFrame::BlackFontsClick()
{
    if (IsUpdateFrame)
        return;
    CommitPagesEdit();
    const bool black = cb_BlackFonts->isChecked();
    NewPagesSetup();
    for (int t : PageSetupTargets(cb_FontScale)) {
        FNewPagesSetup->SetPageBlackFonts(t, 0, black);
        if (DualPageMode())
            FNewPagesSetup->SetPageBlackFonts(t, 1, black);
    }
    AfterPageChange(true);
}

// Ticking the box gives the angle on view to all pages at once. Unticking changes nothing by
// itself; later changes just go to the visible page.
void TVKD2VCLCustomPrinterFrame::AnglePageForAllClick()
{
    if (cb_AnglePageForAll->isChecked())
        PageAngleChange();
}

void TVKD2VCLCustomPrinterFrame::SizePageForAllClick()
{
    if (!cb_SizePageForAll->isChecked())
        return;
    // Each handler returns unless its own button is checked, so the calls together apply just the
    // mode in force.
    AutoAdjustClick();
    OrginalSizeClick();
    InScaleChange();
    FitToPagesClick();
}

void TVKD2VCLCustomPrinterFrame::PositionPageForAllClick()
{
    if (!cb_PositionPageForAll->isChecked())
        return;
    // One call sets one axis, so both are needed to give all pages the position shown.
    MovePageChange(true);
    MovePageChange(false);
}

void TVKD2VCLCustomPrinterFrame::FontScaleForAllClick()
{
    if (!cb_FontScale->isChecked())
        return;
    FontScaleChange();
    BlackFontsClick();
}

// --- Actions ------------------------------------------------------------------------------

void TVKD2VCLCustomPrinterFrame::SetDefaultPrintAction(TDefaultPrintAction Value)
{
    // The range check depends on the order of the enumeration, with dpa_Print first and
    // dpa_CreatePDFAndEmail last.
    if (Value == FDefaultPrintAction || Value < interfaces::dpa_Print || Value > interfaces::dpa_CreatePDFAndEmail)
        return;
    FDefaultPrintAction = Value;
    UpdateDefaultPrintAction();
}

void TVKD2VCLCustomPrinterFrame::UpdateDefaultPrintAction()
{
    QAction* item = nullptr;
    switch (FDefaultPrintAction) {
    case interfaces::dpa_Print:
        b_Print->setText(QStringLiteral("Wykonaj.."));
        item = m_Print;
        break;
    case interfaces::dpa_CreatePDF:
        b_Print->setText(QStringLiteral("Twórz PDF"));
        item = m_SaveToPDF;
        break;
    case interfaces::dpa_CreatePDFAndEmail:
        b_Print->setText(QStringLiteral("Wyślij PDF"));
        item = m_SendMailPDF;
        break;
    default:
        // Leaves before the code below uses item, which is still null for a value without a menu
        // action.
        return;
    }
    for (QAction* action : {m_Print, m_SaveToPDF, m_SendMailPDF}) {
        QFont font = action->font();
        font.setBold(action == item);
        action->setFont(font);
    }
    PrintMenu->setDefaultAction(item);
    b_Print->setIcon(item->icon());
}

// Triggers the menu's default action, so the button runs the same code as the menu item. If that
// action is disabled, the click does nothing.
void TVKD2VCLCustomPrinterFrame::PrintClick()
{
    for (QAction* action : {m_Print, m_SaveToPDF, m_SendMailPDF})
        if (action == PrintMenu->defaultAction() && action->isEnabled()) {
            action->trigger();
            return;
        }
}

void TVKD2VCLCustomPrinterFrame::SaveAllSettings()
{
    // Has to come first, so that the page list being typed is part of what is stored.
    CommitPagesEdit();
    SaveProfileData();
    SaveFormulsPrintSetup();
    if (FOnApply)
        FOnApply(this);
}

void TVKD2VCLCustomPrinterFrame::CancelClick()
{
    FIsCancel = true;
    ClosePrintWindow();
}

void TVKD2VCLCustomPrinterFrame::CloseClick()
{
    ClosePrintWindow();
}

void TVKD2VCLCustomPrinterFrame::LaunchPDFClick()
{
    FPDFAutoLaunch = !FPDFAutoLaunch;
    // The two options exclude each other: turning one on turns the other off, and both may be off.
    if (FPDFAutoLaunch)
        FPDFOpenFolder = false;
    UpdateFrame();
}

void TVKD2VCLCustomPrinterFrame::OpenFolderPDFClick()
{
    FPDFOpenFolder = !FPDFOpenFolder;
    if (FPDFOpenFolder)
        FPDFAutoLaunch = false;
    UpdateFrame();
}

// Fills a print document with what the preview shows: forms, mode, setup, pages and visible
// layers. Rebuild drops the cached setup first, so the document gets a newly made one.
void TVKD2VCLCustomPrinterFrame::MakePrintDocument(TVKD2VCLPrintDocument& Doc, TTARN2LIBCustomPrinter* Printer,
                                                   bool Rebuild)
{
    Doc.SetPrinter(Printer);
    Doc.SetFormuls(Formuls());
    Doc.SetDualPagesMode(DualPageMode());
    if (Rebuild)
        FNewPagesSetup->Clear();
    Doc.SetPagesSetup(NewPagesSetup());
    Doc.SetPagesToPrint(PagesToPrint());
    Doc.SetVisibleLayersSymbols(Preview->VisibleLayersSymbols());
}

void TVKD2VCLCustomPrinterFrame::PrintAction()
{
    CommitPagesEdit();
    TTARN2LIBCustomPrinter* printer = Preview->Printer();
    // A run may still be going on, and the same printer object must not be given a second one.
    if (!printer || printer->Printing())
        return;
    SaveAllSettings();
    TVKD2VCLPrintDocument doc;
    // The buttons stay disabled and the wait cursor on until the method ends, whichever way it
    // ends.
    const PfButtonsOff off(b_Print, b_PrintMenu);
    const core::TWaitCursor wait;
    MakePrintDocument(doc, printer, true);
    doc.SetCopies(e_CopiesCount->value());
    doc.SetCollate(c_Collate->isChecked());
    doc.SetOnStopBeforePrintPage([this](QObject* sender, const TRPagesToPrint& page, bool& canStop) {
        StopBeforePrintPage(sender, page, canStop);
    });
    // Separate printing of the forms applies just when the whole set is on view, or when the set
    // has a single form.
    const bool firstTab = FormulDataIndex() == -1 || (Formuls() && Formuls()->FormulDataCount() == 1);
    doc.SetFormulsSeparate(FFormulsSeparate && firstTab);
    doc.SetTitle(FPrintTitle);
    // Only a run that completed counts as printed; a cancelled one keeps the window.
    if (doc.PrintPagesToPrinter()) {
        FIsCancel = false;
        ClosePrintWindow();
    }
}

// Proposes a name from the print title, with characters a file name cannot hold replaced, or
// "PDF_" and a time stamp when there is no title.
QString TVKD2VCLCustomPrinterFrame::ProposedPDFFileName(const QString& Folder) const
{
    const QString name = !FPrintTitle.isEmpty()
        ? core::ReplaceInvalidFileNameChars(FPrintTitle) + QStringLiteral(".PDF")
        : QStringLiteral("PDF_%1").arg(PdfTimeStamp(platform::Now()));
    return core::AddPathDelimiter(Folder) + name;
}

// Asks for the file, starting from the proposed name. False means the dialog was cancelled, and
// FileName is then empty. A relative name is completed from the current folder.
bool TVKD2VCLCustomPrinterFrame::ChooseFileName(QString& FileName, const QString& Folder) const
{
    FileName = ProposedPDFFileName(Folder);
    if (!platform::UIServices().SaveFileDialog(QStringLiteral("Ustal nazwę tworzonego pliku PDF"),
                                               QStringLiteral("Plik PDF|*.pdf|Wszystkie pliki|*.*"),
                                               QStringLiteral("PDF"), FileName)) {
        FileName.clear();
        return false;
    }
    if (QFileInfo(FileName).isRelative())
        FileName = QDir::current().absoluteFilePath(FileName);
    return true;
}

// Writes a PDF in one of two ways: with the preview's own printer if that is the PDF printer, or
// with a temporary PDF printer when a system printer is selected. SendMail hands the file on by
// e-mail instead of asking for a name.
void TVKD2VCLCustomPrinterFrame::PDFAction(bool SendMail)
{
    CommitPagesEdit();
    // A folder that cannot be made is forgotten, and the user is asked for a file name as if none
    // had been set.
    if (!FPDFDir.isEmpty() && !QDir().mkpath(FPDFDir))
        FPDFDir.clear();
    TTARN2LIBCustomPrinter* printer = Preview->Printer();
    if (auto* pdf = dynamic_cast<TTARN2LIBPDFPrinter*>(printer)) {
        if (pdf->Printing())
            return;
        SaveProfileData();
        SaveFormulsPrintSetup();
        TVKD2VCLPrintDocument doc;
        const PfButtonsOff off(b_Print, b_PrintMenu);
        const core::TWaitCursor wait;
        MakePrintDocument(doc, pdf, true);
        doc.SetCopies(e_CopiesCount->value());
        doc.SetCollate(c_Collate->isChecked());
        const bool firstTab = FormulDataIndex() == -1 || (Formuls() && Formuls()->FormulDataCount() == 1);
        doc.SetFormulsSeparate(FFormulsSeparate && firstTab);
        // The preview keeps this printer after the run, so the options changed for this one job
        // are remembered and put back below.
        const bool sendEmail = pdf->SendEmail();
        const bool autoLaunch = pdf->AutoLaunch();
        const bool openFolder = pdf->OpenFolderAfterSave();
        const QString fileName = pdf->PDFFileName();
        const bool tempFolder = pdf->TempFolderPDF();
        pdf->SetPDFFileNameLock(false);
        if (SendMail) {
            pdf->SetSendEmail(true);
            pdf->SetAutoLaunch(false);
            pdf->SetOpenFolderAfterSave(false);
        } else {
            if (!FPDFDir.isEmpty()) {
                // With a fixed folder nobody is asked for a name, and the finished file is neither
                // opened nor shown in its folder.
                pdf->SetAutoLaunch(false);
                pdf->SetOpenFolderAfterSave(false);
                pdf->SetTempFolderPDF(false);
                pdf->SetFolderPDF(FPDFDir);
            } else {
                QString chosen;
                const bool accepted = ChooseFileName(chosen, pdf->FolderPDF());
                pdf->SetPDFFileName(chosen);
                if (!accepted)
                    return;
                pdf->SetPDFFileNameLock(true);
                pdf->SetAutoLaunch(FPDFAutoLaunch);
                pdf->SetOpenFolderAfterSave(FPDFOpenFolder);
            }
            pdf->SetSendEmail(false);
        }
        const bool done = doc.PrintPagesToPrinter();
        pdf->SetSendEmail(sendEmail);
        pdf->SetAutoLaunch(autoLaunch);
        pdf->SetOpenFolderAfterSave(openFolder);
        pdf->SetPDFFileName(fileName);
        pdf->SetTempFolderPDF(tempFolder);
        if (done) {
            FIsCancel = false;
            window()->raise();
            ClosePrintWindow();
        }
        return;
    }
    auto* system = dynamic_cast<TTARN2LIBPrinter*>(printer);
    // A printer of neither kind, or none at all, ends the action here.
    if (!system)
        return;
    const core::TWaitCursor wait;
    SaveProfileData();
    SaveFormulsPrintSetup();
    TVKD2VCLPrintDocument doc;
    auto* pdf = new TTARN2LIBPDFPrinter;
    // The reference keeps the temporary printer alive for this call, and the small struct gives it
    // back on every way out, the cancelled file dialog included.
    pdf->AddRef();
    struct Release
    {
        TTARN2LIBPDFPrinter* P;
        ~Release() { P->ReleaseRef(); }
    } release{pdf};
    QByteArray block;
    // The temporary printer has no profile of its own, so its settings are looked up under its ID
    // and driver ID joined by an underscore. Without stored data it keeps its initial ones.
    if (Transfer(pdf->ID() + u'_' + pdf->DriverID(), block, interfaces::dtt_PrinterProfile, dta_Load)
        && !block.isEmpty())
        pdf->SetPrinterData(block);
    if (!SendMail) {
        if (!FPDFDir.isEmpty()) {
            pdf->SetFolderPDF(FPDFDir);
            pdf->SetAutoLaunch(false);
            pdf->SetOpenFolderAfterSave(false);
            pdf->SetTempFolderPDF(false);
        } else {
            QString chosen;
            if (!ChooseFileName(chosen, pdf->FolderPDF()))
                return;
            pdf->SetPDFFileName(chosen);
            // The name the user chose is the name written: locked, the print document
            // does not rename a single document's file after its title.
            pdf->SetPDFFileNameLock(true);
            pdf->SetAutoLaunch(FPDFAutoLaunch);
            pdf->SetOpenFolderAfterSave(FPDFOpenFolder);
        }
        pdf->SetSendEmail(false);
    } else {
        pdf->SetSendEmail(true);
        pdf->SetAutoLaunch(false);
        pdf->SetOpenFolderAfterSave(false);
    }
    pdf->SetSourcePrinter(system);
    // False keeps the setup already in force, the one made while the system printer was selected.
    MakePrintDocument(doc, pdf, false);
    if (doc.PrintPagesToPrinter()) {
        FIsCancel = false;
        window()->raise();
        ClosePrintWindow();
    }
}

// Called by the print document before a page, to bring that page into view: the visible page, the
// controls and the preview all follow. The flag for stopping is left as it came.
void TVKD2VCLCustomPrinterFrame::StopBeforePrintPage(QObject*, const TRPagesToPrint& PageToPrint, bool&)
{
    SetPageIndex(PageToPrint.PageIndex);
    UpdateVisiblePageList();
    UpdateFrame();
    Preview->UpdateAndRepaint(true);
    Preview->Repaint();
}

} // namespace print
