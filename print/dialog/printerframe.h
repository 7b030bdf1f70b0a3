#pragma once
// The print dialog frame: the body of the print window over a live print preview. It
// holds the print profiles (a named printer with its settings), the pages to print and
// their order, the per-page geometry with the stored setups of each form, and runs
// the three actions print, create a PDF and mail a PDF. It keeps no file of its own:
// every text it remembers goes through its data-transfer event to the host.
//
// The controls are the frame's fields; bringing them in line with the state is the
// refresh hook's work (UpdateFrame). Main thread only.
#include "abi/printmanager.h"
#include "abi/printmodule.h"
#include "print/dialog/dialogtexts.h"
#include "print/dialog/pagestext.h"
#include "print/engine/printpreview.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QTabBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class QToolButton;

namespace model {
class TVKD2CustomFieldsCorrect;
class TVKD2FormulData;
class TVKD2FormulDefinition;
class TVKD2FormulDesign;
class TVKD2FieldsCorrectList;
} // namespace model

namespace print {

using interfaces::TDataTransferType;
using interfaces::TDefaultPrintAction;

enum TDataTransferAction : int32_t {
    dta_Load = 0,
    dta_Save = 1,
    dta_Delete = 2,
};

// The storage contract: on dta_Load the host fills Data (empty: nothing stored).
using TDataTransferEvent = std::function<void(QObject* Sender, const QString& DataID, QByteArray& Data,
                                              TDataTransferType DataType, TDataTransferAction Action)>;

// One print profile.
class TRProfileInfo
{
public:
    TRProfileInfo(const QString& AID, const QString& APrinterID, const QString& APrinterClass, bool ASimple)
        : ID(AID), PrinterClass(APrinterClass), PrinterID(APrinterID), Simple(ASimple)
    { }
    bool Hide = false;
    QString ID;
    // The printer class by its registered name ("TTARN2LIBPrinter", "TTARN2LIBPDFPrinter").
    QString PrinterClass;
    QString PrinterID;
    bool Simple = false;
};

// What the profile editor window is asked and answers (the window itself is the
// print window's, shown through the OnProfileEditor hook).
struct TProfileEditorRequest
{
    QString Caption;
    QStringList PrinterNames; // display names of the basic profiles, PDF profile first
    std::vector<TRProfileInfo*> Printers;
    int PrinterIndex = -1; // in and out
    QString Name; // in and out
};
using TProfileEditorEvent = std::function<bool(TProfileEditorRequest& Request)>;

class TVKD2VCLCustomFieldsCorrectFrame;
// A new correction-position window and the editor frame in it; both null when there is
// none. The frame shows the window modally and it frees itself when closed.
using TGetFieldsCorrectEditorFrameEvent =
    std::function<void(QObject* Sender, QDialog*& Window, TVKD2VCLCustomFieldsCorrectFrame*& Frame)>;

class TVKD2VCLCustomPrinterFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TVKD2VCLCustomPrinterFrame(QWidget* AOwner = nullptr);
    ~TVKD2VCLCustomPrinterFrame() override;

    // --- Controls the handlers read ----------------------------------------------------
    TVKD2VCLPrintDocumentViewer* Preview = nullptr;
    QComboBox* c_Printers = nullptr;
    QLineEdit* e_Pages = nullptr;
    QTimer* TimerEPages = nullptr;
    QCheckBox* c_OddFirst = nullptr;
    QCheckBox* c_EvenInReverseOrder = nullptr;
    QCheckBox* c_StopPages = nullptr;
    QCheckBox* c_DualModePage = nullptr;
    QSpinBox* e_CopiesCount = nullptr;
    QCheckBox* c_Collate = nullptr;
    QComboBox* cb_PageAngle = nullptr;
    QCheckBox* cb_AnglePageForAll = nullptr;
    QRadioButton* rb_AutoAdjust = nullptr;
    QRadioButton* rb_OrginalSize = nullptr;
    QRadioButton* rb_InScale = nullptr;
    QRadioButton* rb_fitToPages = nullptr;
    QCheckBox* c_proportional = nullptr;
    QComboBox* e_Scale = nullptr;
    QCheckBox* cb_SizePageForAll = nullptr;
    QSpinBox* e_MoveHorz = nullptr;
    QSpinBox* e_MoveVert = nullptr;
    QCheckBox* cb_PositionPageForAll = nullptr;
    QSpinBox* e_MoveHorzDuoPage = nullptr;
    QSpinBox* e_MoveVertDuoPage = nullptr;
    QSpinBox* e_FontScale = nullptr;
    QCheckBox* cb_FontScale = nullptr;
    QCheckBox* cb_BlackFonts = nullptr;
    QComboBox* e_VisiblePage = nullptr;
    // The spin button beside it: its down arrow the next page of the list, up the previous.
    QWidget* spin_VisiblePage = nullptr;
    QToolButton* spin_VisiblePageUp = nullptr;
    QToolButton* spin_VisiblePageDown = nullptr;
    QPushButton* b_Print = nullptr;
    QToolButton* b_PrintMenu = nullptr;
    QPushButton* b_Apply = nullptr;
    QPushButton* b_Cancel = nullptr;
    QMenu* PrintMenu = nullptr;
    QAction* m_Print = nullptr;
    QAction* m_SendMailPDF = nullptr;
    QAction* m_SaveToPDF = nullptr;
    QAction* m_LaunchPDF = nullptr;
    QAction* m_OpenFolderPDF = nullptr;
    QTabBar* tc_Document = nullptr;
    QWidget* Info1 = nullptr;
    QLabel* l_Info1 = nullptr;
    QRadioButton* r_Portrait = nullptr;
    QRadioButton* r_Landscape = nullptr;
    QListWidget* cb_Layers = nullptr;
    QCheckBox* c_DocsSeparate = nullptr;
    QPushButton* b_DuoPageMarg = nullptr;
    QWidget* p_DuoPageParams = nullptr;
    QPushButton* b_maximize = nullptr;
    QTimer* TimerRefresh = nullptr;
    // The field-position corrections: the choice list, its menu button, the pop-up menu
    // and the same items in the main menu's "Korekta pól" (m2_).
    QComboBox* cb_CorrectFieldList = nullptr;
    QToolButton* b_CorrectFieldListMenu = nullptr;
    QMenu* CorrectFieldListMenu = nullptr;
    QMenu* m_FieldCorrectInfo1 = nullptr;
    QAction* m_FieldCorrectSelect = nullptr;
    QAction* m_FieldCorrectNew = nullptr;
    QAction* m_FieldCorrectDuplicate = nullptr;
    QAction* m_FieldCorrectEdit = nullptr;
    QMenu* m_FieldCorrectDelete = nullptr;
    QMenu* m_CorrectFields = nullptr;
    QMenu* m2_FieldCorrectInfo1 = nullptr;
    QAction* m2_FieldCorrectSelect = nullptr;
    QAction* m2_FieldCorrectNew = nullptr;
    QAction* m2_FieldCorrectDuplicate = nullptr;
    QAction* m2_FieldCorrectEdit = nullptr;
    QMenu* m2_FieldCorrectDelete = nullptr;
    // The menu bar over the frame ("&Okno", "&Profil", "&Strona", "&Wykonaj"), the
    // profile pop-up, and the menu items whose state the refresh keeps in line.
    QMenuBar* MainMenu1 = nullptr;
    QToolButton* b_ProfileMenu = nullptr;
    QPushButton* b_printerSetup = nullptr;
    QMenu* ProfileMenu = nullptr;
    QAction* m_NewProfile = nullptr;
    QAction* m_EditProfile = nullptr; // "Edytuj aktualny profil"
    QAction* m_ResetProfile = nullptr;
    QMenu* m_DeleteProfile = nullptr;
    QMenu* m_Window = nullptr;
    QMenu* m_DocumentTab = nullptr;
    QAction* m_VisiblePage = nullptr;
    QAction* m_FullScreen = nullptr;
    QAction* m_Close = nullptr;
    QMenu* m_Profile = nullptr;
    QAction* m_SelectProfile = nullptr;
    QAction* m_EditSelectedProfile = nullptr; // "Edytuj wybrany profil"
    QAction* m_PrinterSetup = nullptr;
    QMenu* m2_DeleteProfile = nullptr;
    QAction* m_Portrait = nullptr;
    QAction* m_Landscape = nullptr;
    QAction* m_Layers = nullptr;
    QAction* m_EditPages = nullptr;
    QAction* m_DualModePage = nullptr;
    QAction* m_OddFirst = nullptr;
    QAction* m_EvenInReverseOrder = nullptr;
    QAction* m_DocsSeparate = nullptr;
    QAction* m_StopPages = nullptr;
    QMenu* m_Page = nullptr;
    QAction* m_PageVisiblePage = nullptr;
    QAction* m_Angle[4] = {};
    QAction* m_AngleForAll = nullptr;
    QAction* m_SizeAuto = nullptr;
    QAction* m_SizeOrginal = nullptr;
    QAction* m_SizeScale = nullptr;
    QAction* m_SizeJustify = nullptr;
    QAction* m_SizeProportional = nullptr;
    QAction* m_SizeForAll = nullptr;
    QAction* m_MoveHorz = nullptr;
    QAction* m_MoveVert = nullptr;
    QAction* m_PositionForAll = nullptr;
    QAction* m_MoveHorzDuoPage = nullptr;
    QAction* m_MoveVertDuoPage = nullptr;
    QAction* m_CloseDuoPage = nullptr;
    QMenu* m_Execute = nullptr;

    // --- Properties -----------------------------------------------------------------
    TDefaultPrintAction DefaultPrintAction() const { return FDefaultPrintAction; }
    void SetDefaultPrintAction(TDefaultPrintAction Value);
    QString PDFDir() const { return FPDFDir; }
    void SetPDFDir(const QString& Value) { FPDFDir = Value; }
    void SetOnDataTransfer(TDataTransferEvent Value) { FOnDataTransfer = std::move(Value); }
    void SetOnApply(std::function<void(QObject*)> Value) { FOnApply = std::move(Value); }
    void SetOnProfileEditor(TProfileEditorEvent Value) { FOnProfileEditor = std::move(Value); }
    // The refresh of the controls (UpdateFrame) and the field corrections put on the
    // preview, both built elsewhere.
    void SetOnUpdateFrame(std::function<void()> Value) { FOnUpdateFrame = std::move(Value); }
    void SetOnApplyFieldsCorrect(std::function<void()> Value) { FOnApplyFieldsCorrect = std::move(Value); }

    TRProfileInfo* ProfileInfo(int Index) const;
    int ProfileCount() const { return int(FProfileList.size()); }
    QString ProfileName(int Index) const;
    int ProfileIndex() const { return FProfileIndex; }
    void SetProfileIndex(int Value);
    QString ProfileID() const;
    void SetProfileID(const QString& Value);
    QByteArray ProfileData();
    void SetProfileData(const QByteArray& Value);
    QByteArray ProfileListData();
    void SetProfileListData(const QByteArray& Value);
    TVKD2VCLFormuls* Formuls() const;
    void SetFormuls(TVKD2VCLFormuls* Value);
    int FormulDataIndex() const;
    void SetFormulDataIndex(int Value);
    int PageIndex() const { return FPageVisible.PageIndex; }
    void SetPageIndex(int Value);
    TPagesToPrint PagesToPrint();
    void SetPagesToPrint(const TPagesToPrint& Value);
    const TRPagesToPrint& PageVisible() const { return FPageVisible; }
    bool DualPageMode() const;
    void SetDualPageMode(bool Value);
    bool CopiesCollate() const { return FCopiesCollate; }
    void SetCopiesCollate(bool Value) { FCopiesCollate = Value; }
    int CopiesNum() const { return FCopiesNum; }
    void SetCopiesNum(int Value) { FCopiesNum = Value; }
    bool EvenInReverseOrderPrint() const { return FEvenInReverseOrderPrint; }
    void SetEvenInReverseOrderPrint(bool Value) { FEvenInReverseOrderPrint = Value; }
    bool FormulsSeparate() const { return FFormulsSeparate; }
    void SetFormulsSeparate(bool Value) { FFormulsSeparate = Value; }
    bool OddFirstPrint() const { return FOddFirstPrint; }
    void SetOddFirstPrint(bool Value) { FOddFirstPrint = Value; }
    bool StopAllPages() const { return FStopAllPages; }
    void SetStopAllPages(bool Value) { FStopAllPages = Value; }
    bool PDFAutoLaunch() const { return FPDFAutoLaunch; }
    void SetPDFAutoLaunch(bool Value) { FPDFAutoLaunch = Value; }
    bool PDFOpenFolder() const { return FPDFOpenFolder; }
    void SetPDFOpenFolder(bool Value) { FPDFOpenFolder = Value; }
    QString PrintTitle() const { return FPrintTitle; }
    void SetPrintTitle(const QString& Value) { FPrintTitle = Value; }
    // True until an action's print document completed; true again after "Zamknij".
    bool IsCancel() const { return FIsCancel; }
    // The warnings of the profile loader, collected and never shown.
    const QStringList& Warnings() const { return FWarnings; }

    // --- Profiles -----------------------------------------------------------------------
    void UpdatePrinters();
    void ClearPrinters();
    void LoadProfileData();
    void SaveProfileData();
    void AddErr(const QString& ErrTx) { FWarnings.append(ErrTx); }
    void PrintersComboClick(int Item);
    void NewProfile();
    void EditProfile();
    // The items of the "Usuń profil" submenu: (caption, checked, profile index or -1).
    struct TDeleteItem
    {
        QString Caption;
        bool Checked = false;
        int ProfileIndex = -1;
    };
    std::vector<TDeleteItem> DeleteProfileItems() const;
    void DeleteProfile(int Index);
    void ResetProfile();
    void PrinterSetup();

    // --- Pages to print -------------------------------------------------------------
    int MaxPageNum() const;
    TPagesToPrint MakePagesToPrint(int AFormulDataIndex, bool UseUserPages);
    // False when the text does not read (the list is left as it was).
    bool TextToPagesToPrint(const QString& Text, TPagesToPrint& Pages);
    QString PagesToPrintToText(const TPagesToPrint& Pages) const;
    void ArrangeOrderPages(bool Always);
    bool IsPageToPrint(const TRPagesToPrint& Page) const;
    void CommitPagesEdit();
    // Applies e_Pages (leaving it, Enter, the timer).
    void ApplyPagesEdit(bool FromTimer = false);
    bool PagesEditChanged() const { return FPagesEditChanged; }
    void OddFirstClick(bool FromMenu = false);
    void EvenInReverseOrderClick(bool FromMenu = false);
    void StopPagesClick(bool FromMenu = false);
    void DualModePageClick(bool FromMenu = false);
    TOrderDisplay OrderOptionsDisplay();
    void UpdateVisiblePageList();
    void ChooseVisiblePageItem(int Item);
    void TypeVisiblePage(const QString& Text);
    void StepVisiblePage(bool Next);
    void KeepVisiblePageInPages();

    // --- Per-page settings ----------------------------------------------------------
    TPagesSetup& NewPagesSetup(bool NoDataLoad = false);
    TPagesSetup& BasicPagesSetup() { return Preview->BasicPagesSetup(); }
    void LoadFormulsPrintSetup(TPagesSetup& PagesSetup, bool NoDataLoad);
    void SaveFormulsPrintSetup();
    void PageAngleChange();
    void AutoAdjustClick();
    void OrginalSizeClick();
    void InScaleChange();
    void FitToPagesClick();
    void MovePageChange(bool Horizontal);
    void MoveDuoPageChange(bool Horizontal);
    void FontScaleChange();
    void BlackFontsClick();
    void AnglePageForAllClick();
    void SizePageForAllClick();
    void PositionPageForAllClick();
    void FontScaleForAllClick();

    // --- Actions ------------------------------------------------------------------------
    void UpdateDefaultPrintAction();
    void PrintClick();
    void PrintAction();
    void PDFAction(bool SendMail);
    void LaunchPDFClick();
    void OpenFolderPDFClick();
    void SaveAllSettings();
    void CancelClick();
    void CloseClick();
    void StopBeforePrintPage(QObject* Sender, const TRPagesToPrint& PageToPrint, bool& CanStop);
    // The proposed PDF file name in Folder (the clock's time stamp without a title).
    QString ProposedPDFFileName(const QString& Folder) const;

    // The deferred preview refresh (full: the panels are rebuilt).
    void RequestPreviewRefresh(bool Full = false);
    int PreviewRefreshRequests() const { return FPreviewRefreshRequests; }
    void UpdateFrame();
    // The deferred preview refresh: 500 ms after the last request, 600 ms while a full
    // one is pending; many quick changes thus cause one preview update.
    void RepaintViewer(bool ARepaint);
    void UpdateAndRepaint(bool ARepaint);
    bool RepaintFullPending() const { return FRepaintFull; }
    // The layer list from the preview (all ticked) and the ticked layers to the preview.
    void LoadLayers();
    void ApplyLayers();
    void LayerItemClick(int Item);
    // Refills the form tabs; the form kept chosen (null: all forms).
    model::TVKD2FormulData* UpdateDocumentTabs();
    void DocumentTabChange(int Tab);
    // The status icon of a form tab: 0 unsaved changes, 1 stored settings, -1 none.
    int DocumentTabIcon(int Tab);
    void OrientationClick(bool Landscape);
    void DocsSeparateClick();
    void DuoPageMargClick();
    void MaximizeClick();

    // --- Field-position corrections (fieldscorrects.cpp) ------------------------------
    void SetOnGetFieldsCorrectEditorFrame(TGetFieldsCorrectEditorFrameEvent Value)
    {
        FOnGetFieldsCorrectEditorFrame = std::move(Value);
    }
    // The user sets of every form definition of the set, from the host's store.
    void LoadUserFieldsCorrect();
    // Lets go of the loaded sets; a set nobody else holds leaves the process-wide list.
    void ClearLoadedUserFieldsCorrect();
    // Stores every user set of one form symbol and version (an empty block for none).
    void SaveUserFieldsCorrect(const QString& Symbol, const QString& Version);
    void Updatecb_CorrectFieldList();
    // Each preview panel gets the set chosen for its form, only when just the data
    // layer is printed.
    void UpdateFieldCorrect();
    // The editor's "Zapamiętaj".
    void FieldsCorrectSaved(QObject* Sender);
    // A new definition, of no owner, read from the frame's definition's loaded text;
    // null when the set has no such definition.
    model::TVKD2FormulDefinition* CloneFormulDefinition(const QString& Symbol, const QString& Version);
    // The choice list's change event.
    void CorrectFieldListChange(int Item);
    // "Twórz nową korektę" (a copy of the chosen set with Duplicate).
    void NewFieldsCorrect(bool Duplicate);
    // "Edytuj korektę".
    void EditFieldsCorrect();
    // The sub-items of "Usuń korektę": every user set, the chosen one checked; a set of
    // null is the inert "- Brak korekt do usunięcia -".
    struct TCorrectDeleteItem
    {
        QString Caption;
        bool Checked = false;
        model::TVKD2CustomFieldsCorrect* Set = nullptr;
    };
    std::vector<TCorrectDeleteItem> DeleteFieldsCorrectItems();
    void DeleteFieldsCorrect(model::TVKD2CustomFieldsCorrect* Set);
    // The correction menu's items and the choice list's selection (the refresh's last step).
    void UpdateCorrectControls();
    // Opens the correction menu under its button; FromMessage keeps MialBycWyborKorekty.
    void ShowCorrectFieldListMenu(bool FromMessage);
    // "Wybierz korektę pól formularza": the choice list focused, yellow and open.
    void SelectCorrectFieldList();
    // "Wskaż formularz dla korekty": a form chosen from the pop-up or the main menu.
    void ChooseFormForCorrect(int FormulDataIndex, bool FromMainMenu);
    bool MialBycWyborKorekty() const { return FMialBycWyborKorekty; }
    const model::TVKD2FieldsCorrectList& LoadedUserFieldsCorrectList() const { return *FLoadedUserFieldsCorrectList; }
    // The form the corrections are chosen for: the chosen form, else the first when
    // every form shares one design; -1 when none.
    int CorrectFormIndex() const;
    // That form's design; null without one.
    model::TVKD2FormulDesign* CorrectDesign() const;
    // The set the editor of the last new, duplicate or edit works on (a copy), and the
    // user set it stands for (null for a set not stored yet).
    model::TVKD2CustomFieldsCorrect* EditedFieldsCorrect() const { return FEditedFieldsCorrect; }
    // Deferred work the frame posts to itself: 1 shows the chosen visible page, 2 opens
    // the correction menu, 3 the action menu.
    void PostFrameMessage(int Param);
    void FrameMessage(int Param);
    // A control a menu item points at: focused when it can take the focus, coloured
    // yellow until it loses the focus, a drop-down list opened.
    void FocusControl(QWidget* Control);
    // The menu items' check marks and enabled state (the refresh's menu steps).
    void UpdateMenuItems();
    // Shows the second-page panel when hidden and focuses one of its spin edits.
    void FocusDuoPage(bool Horizontal);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

public:
signals:
    void CloseRequested();

private:
    QString PrinterClassOf(TTARN2LIBCustomPrinter* Printer) const;
    void SetPreviewPrinterClass(const QString& ClassName);
    bool Transfer(const QString& DataID, QByteArray& Data, TDataTransferType Type, TDataTransferAction Action);
    void AddProfile(TRProfileInfo* Info, const QString& Name);
    int IndexOfProfileID(const QString& ID) const;
    void SelectComboItem();
    void ClearStoredPagesTexts();
    void ClosePrintWindow();
    QString FormSetupDataID(const QString& Symbol) const;
    std::vector<int> PageSetupTargets(QCheckBox* ForAll) const;
    bool Guarded() const { return IsUpdateFrame; }
    void AfterPageChange(bool Full);
    void ApplySizeMethod();
    // The chosen form's page count and whether its last page is a filler.
    TPagesTextContext PagesContext() const;
    void ApplyLayers(const TProfileSettings& Settings);
    bool ChooseFileName(QString& FileName, const QString& Folder) const;
    void MakePrintDocument(TVKD2VCLPrintDocument& Doc, TTARN2LIBCustomPrinter* Printer, bool Rebuild);

    bool FCopiesCollate = false;
    int FCopiesNum = 1;
    TDefaultPrintAction FDefaultPrintAction = interfaces::dpa_Print;
    bool FEvenInReverseOrderPrint = false;
    bool FFormulsSeparate = true;
    QString FLastLoadProfileID;
    QStringList FLayers; // symbol=caption
    std::unique_ptr<TPagesSetup> FNewPagesSetup;
    bool FOddFirstPrint = false;
    TDataTransferEvent FOnDataTransfer;
    TPagesToPrint FPagesToPrint;
    TRPagesToPrint FPageVisible;
    bool FPDFAutoLaunch = false;
    bool FPDFOpenFolder = true;
    QString FPrintTitle;
    int FProfileIndex = -1;
    std::vector<std::pair<QString, std::unique_ptr<TRProfileInfo>>> FProfileList;
    bool FRepaintFull = false;
    bool FPreviewPainted = false; // the preview has painted its pages once
    bool FStopAllPages = false;
    bool IsUpdateFrame = false;
    bool IsUpdate_e_VisiblePage = false;
    int SelectedItemIndex = -1;
    std::function<void(QObject*)> FOnApply;
    TParyStron FParyStron;
    bool FIsCancel = true;
    QString FPDFDir;

    QString FPreviewPrinterClass; // the class the frame made the preview's printer of
    TProfileEditorEvent FOnProfileEditor;
    std::function<void()> FOnUpdateFrame;
    std::function<void()> FOnApplyFieldsCorrect;
    QStringList FWarnings;
    bool FPagesEditChanged = false;
    int FPreviewRefreshRequests = 0;
    QString FDuoPageMargCaption;
    void BuildControls(QWidget* Controls);

    void BuildCorrectControls();
    void BuildMenus();
    void FillDeleteProfileMenu(QMenu* Menu);
    void FillDocumentTabMenu(QMenu* Menu);
    void FocusPreview();
    // Enter in an edit or spin box applies its text and is swallowed.
    void InstallEnterKeys();
    std::vector<QWidget*> EnterBoxes() const;
    bool EnterInBox(QObject* Watched);
    void FillFormChoiceMenu(QMenu* Menu, bool FromMainMenu);
    void FillDeleteCorrectMenu(QMenu* Menu);
    QString NewCorrectTitle(model::TVKD2FormulDefinition* Definition) const;
    model::TVKD2CustomFieldsCorrect* LoadedUserSetByID(const QString& ID) const;
    void RunCorrectEditor(model::TVKD2CustomFieldsCorrect* Set, model::TVKD2CustomFieldsCorrect* Original,
                          bool SetFirst, QDialog* Window, TVKD2VCLCustomFieldsCorrectFrame* Frame);
    std::unique_ptr<model::TVKD2FieldsCorrectList> FLoadedUserFieldsCorrectList;
    TGetFieldsCorrectEditorFrameEvent FOnGetFieldsCorrectEditorFrame;
    bool FMialBycWyborKorekty = false;
    model::TVKD2CustomFieldsCorrect* FEditedFieldsCorrect = nullptr; // the editor's, not held here
    model::TVKD2CustomFieldsCorrect* FEditOriginal = nullptr; // held by the loaded list
    TVKD2VCLCustomFieldsCorrectFrame* FEditFrame = nullptr;
};

class TVKD2VCLPrinterFrame : public TVKD2VCLCustomPrinterFrame
{
    Q_OBJECT
public:
    using TVKD2VCLCustomPrinterFrame::TVKD2VCLCustomPrinterFrame;
};

} // namespace print
