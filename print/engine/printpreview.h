#pragma once
// The print preview: one printed sheet drawn at a zoom that fits the control, with page
// panels placed by the print document's sheet layout, so the preview shows the sheet
// as it will print. It owns the basic page setups derived from the form definitions
// (single-page and dual-page) and answers which form page belongs to which sheet. The
// print dialog hosts it and implements moving, rotating and scaling through its events.
#include "print/engine/pagesetup.h"
#include "print/engine/printdocument.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QPainter;
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace model {
class TVKD2BasicGraph;
class TVKD2PageDefinition;
} // namespace model

namespace print {

class TVKD2VCLCustomPagePanel;

// One sheet of the form set: its document, its ordinal there (1-based), the form and
// its page IDs (0: the empty half of a dual sheet).
struct TFormulListSheet
{
    int Ordinal = 0;
    QString FormulDataID;
    QString Symbol;
    QString Version;
    std::vector<int> PageIDs;
    std::vector<int> PageNums;
};

// The sheets of the set's documents in order (only document AFormulDataIndex when it
// is not -1), per document its definition's dual-page pairs or default pages.
std::vector<TFormulListSheet> FormulSheets(const TVKD2VCLFormuls& AFormuls, bool ADualMode, int AFormulDataIndex);

// Brings a basic setup up to date with the documents of the set: sheets of documents
// still there stay, a new document shares the n-th sheet of its form's other documents
// or gets a sheet from its definition's defaults, documents gone lose their sheets.
void UpdateBasicPagesSetup(const TVKD2VCLFormuls& AFormuls, bool ADualMode, TPagesSetup& ABasic);

using TGetPageToPrintEvent = std::function<void(QObject* Sender, int& APageNum, int& APageIndex)>;
using TGetPagesSetupEvent = std::function<void(QObject* Sender, TPagesSetup*& APagesSetup)>;
using TMouseClickEvent = std::function<void(QObject* Sender, QPoint ClickPoint, bool& Used)>;
using TMouseScrollEvent = std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TGetPageAngleEvent = std::function<void(QObject* Sender, int smallPageIndex, int& AAngle)>;
using TGetPageMarginsEvent = std::function<void(QObject* Sender, int smallPageIndex, int& ALeft, int& ATop)>;
using TGetPageFontScaleEvent = std::function<void(QObject* Sender, int smallPageIndex, int& AFontScale)>;
using TGetPageBlackFonts = std::function<void(QObject* Sender, int smallPageIndex, bool& BlackFonts)>;
using TGetLargePageAngleEvent = std::function<void(QObject* Sender, int& AAngle)>;
using TGetLargePageScaleEvent = std::function<void(QObject* Sender, TScaleXY& AScale)>;
// Raised after the sheet is painted; the host draws on with the control's painter.
using TPreviewPaintEvent = std::function<void(QObject* Sender, QPainter& Canvas)>;
using TPreviewNotifyEvent = std::function<void(QObject* Sender)>;

class TVKD2VCLCustomPrintDocumentViewer : public QWidget
{
    Q_OBJECT
public:
    explicit TVKD2VCLCustomPrintDocumentViewer(QWidget* AOwner = nullptr);
    ~TVKD2VCLCustomPrintDocumentViewer() override;

    TPagesSetup& BasicPagesSetup() { return *FBasicPagesSetup[FDualPagesMode ? 1 : 0]; }
    // The host's setup, else the basic setup of the current mode.
    TPagesSetup& PagesSetup();
    void ClearBasicPagesSetup();
    bool IsModifiedBasicPagesSetup() { return BasicPagesSetup().Modified(); }
    bool DualPagesMode() const { return FDualPagesMode; }
    void SetDualPagesMode(bool Value) { FDualPagesMode = Value; }
    int FormulDataIndex() const { return FFormulDataIndex; }
    void SetFormulDataIndex(int Value) { FFormulDataIndex = Value; }
    QString FieldCorrectID() const { return FFieldCorrectID; }
    void SetFieldCorrectID(const QString& Value);
    TVKD2VCLFormuls* VCLFormuls() const { return FVCLFormuls; }
    void SetVCLFormuls(TVKD2VCLFormuls* Value);
    QString VisibleLayersSymbols() const { return FVisibleLayersSymbols; }
    void SetVisibleLayersSymbols(const QString& Value);
    bool OnlyDataLayer() const;
    int PanelsMarginX() const { return FPanelsMarginX; }
    int PanelsMarginY() const { return FPanelsMarginY; }
    void SetPanelsMarginX(int Value) { FPanelsMarginX = Value; }
    void SetPanelsMarginY(int Value) { FPanelsMarginY = Value; }
    // Made on the default queue when none is set.
    TTARN2LIBCustomPrinter* Printer();
    void SetPrinter(TTARN2LIBCustomPrinter* Value);
    // All zero when the printer fails.
    TPrinterMargins PrinterMargins();
    double PrintScaleX() const { return FPrintScaleX; }
    double PrintScaleY() const { return FPrintScaleY; }
    void SetPrintScaleX(double Value) { FPrintScaleX = Value; }
    void SetPrintScaleY(double Value) { FPrintScaleY = Value; }
    double ScaleX() const { return FScaleX; }
    double ScaleY() const { return FScaleY; }
    // The screen's pixels per inch for the zoom (tests set their own).
    int ScreenDpi() const { return FScreenDpi; }
    void SetScreenDpi(int Value) { FScreenDpi = Value; }
    const TPagePanelList& PagePanels() const { return FPagePanels; }
    // Replaces the panel at Index: the old one unhooked (freed when the viewer made it,
    // else handed back without a parent), the new one parented and routed here (freed
    // with the viewer unless its host frees it first). A freed panel leaves the list.
    void SetPagePanels(int Index, TVKD2VCLCustomPagePanel* Value);
    TPrinterOrientation PrinterOrientation();
    void SetPrinterOrientation(TPrinterOrientation Value);
    // The sheet's corner in the control (the centring margins).
    QPoint SheetCorner() const { return FSheetCorner; }

    void SetOnGetPageToPrint(TGetPageToPrintEvent Value) { FOnGetPageToPrint = std::move(Value); }
    void SetOnGetPagesSetup(TGetPagesSetupEvent Value) { FOnGetPagesSetup = std::move(Value); }
    void SetOnMouseClick(TMouseClickEvent Value) { FOnMouseClick = std::move(Value); }
    void SetOnMouseScroll(TMouseScrollEvent Value) { FOnMouseScroll = std::move(Value); }
    // Per-page values asked of the host; without a handler they come from PagesSetup().
    void SetOnGetPageAngle(TGetPageAngleEvent Value) { FOnGetPageAngle = std::move(Value); }
    void SetOnGetPageMargins(TGetPageMarginsEvent Value) { FOnGetPageMargins = std::move(Value); }
    void SetOnGetPageMarginsCorrect(TGetPageMarginsEvent Value) { FOnGetPageMarginsCorrect = std::move(Value); }
    void SetOnGetPageFontScale(TGetPageFontScaleEvent Value) { FOnGetPageFontScale = std::move(Value); }
    void SetOnGetPageBlackFonts(TGetPageBlackFonts Value) { FOnGetPageBlackFonts = std::move(Value); }
    void SetOnGetLargePageAngle(TGetLargePageAngleEvent Value) { FOnGetLargePageAngle = std::move(Value); }
    void SetOnGetLargePageScale(TGetLargePageScaleEvent Value) { FOnGetLargePageScale = std::move(Value); }
    // Paint: after the sheet and its printable area. DblClick: on the control or any panel.
    void SetOnPaint(TPreviewPaintEvent Value) { FOnPaint = std::move(Value); }
    void SetOnDblClick(TPreviewNotifyEvent Value) { FOnDblClick = std::move(Value); }
    // Kept for the host; the layout itself places the sheet's pages as the print does.
    int ColumnPageCount() const { return FColumnPageCount; }
    void SetColumnPageCount(int Value) { FColumnPageCount = Value; }
    bool PageLabelsVisible() const { return FPageLabelsVisible; }
    // Refreshes the panels and their layout.
    void SetPageLabelsVisible(bool Value);
    QStringList& PageLabels() { return FPageLabels; }
    Qt::CursorShape MovePageCursor() const { return FMovePageCursor; }
    void SetMovePageCursor(Qt::CursorShape Value) { FMovePageCursor = Value; }

    int GetMaxPageNum() const;
    // The sheet APageNum (1-based) as text: format 0 one line "ID=<comma text of
    // pageID=number>", format 1 the ordinal, the ID, "symbol=version" and
    // "pageID=1"("pageID=2"), with the page definitions in AObjects.
    // A page number of format 0 may list several numbers separated by ";": the page
    // then shows once per number (a descendant may answer such lists).
    virtual bool GetFormulList(int APageNum, bool ADualModePage, int OutFormat, int AFormulDataIndex,
                               QStringList& FormulList,
                               std::vector<model::TVKD2PageDefinition*>* AObjects = nullptr) const;
    // The basic setup brought up to date, and a new setup of the listed sheets
    // (counted from the first sheet of FormulDataIndex) sharing its sheet objects.
    std::unique_ptr<TPagesSetup> CreateOrgPagesSetup(const std::vector<int>& Pages);
    void GetLayers(QStringList& LayerList, bool VisiblePanelsOnly);

    void UpdateAndRepaint(bool ARepaint);
    void UpdatePanels();
    virtual void UpdatePanelsPosition();
    void UpdatePrinter();
    void UpdateSize();
    // Every panel's painter drops its recording, then the panels repaint.
    void RepaintAll();
    // The control and every panel, now.
    void Repaint();
    // The given elements of every panel.
    void RepaintElements(const std::vector<model::TVKD2BasicGraph*>& AElements);
    // The debounced layout after resizes (the 50 ms timer's handler).
    void OnUpdateTimer();
    QTimer& UpdateTimer() { return FUpdateTimer; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CurrentSheet(int& APageNum, int& APageIndex) const;
    void RemovePanel(int Index);
    void PressAt(QPoint At);
    void ReleaseAt(QPoint At);
    void ResetPainters();
    void HookPanel(TVKD2VCLCustomPagePanel* Panel);
    // The page ID showing the n-th further number of a page (a clone, made once).
    int ClonedPageID(const QString& Symbol, const QString& Version, int SourceID, int Occurrence);

    std::array<std::unique_ptr<TPagesSetup>, 2> FBasicPagesSetup;
    QTimer FCursorTimer;
    bool FDualPagesMode = false;
    QString FFieldCorrectID;
    int FFormulDataIndex = -1;
    struct
    {
        bool Pressed = false;
        QPoint Last;
        QPoint Press;
    } FMouseData;
    TGetPageToPrintEvent FOnGetPageToPrint;
    TGetPagesSetupEvent FOnGetPagesSetup;
    TMouseClickEvent FOnMouseClick;
    TMouseScrollEvent FOnMouseScroll;
    TGetPageAngleEvent FOnGetPageAngle;
    TGetPageMarginsEvent FOnGetPageMargins;
    TGetPageMarginsEvent FOnGetPageMarginsCorrect;
    TGetPageFontScaleEvent FOnGetPageFontScale;
    TGetPageBlackFonts FOnGetPageBlackFonts;
    TGetLargePageAngleEvent FOnGetLargePageAngle;
    TGetLargePageScaleEvent FOnGetLargePageScale;
    TPreviewPaintEvent FOnPaint;
    TPreviewNotifyEvent FOnDblClick;
    QStringList FPageLabels;
    bool FPageLabelsVisible = false;
    QHash<QString, int> FClonePageIDs;
    int FColumnPageCount = 1;
    Qt::CursorShape FMovePageCursor = Qt::SizeAllCursor;
    TPagePanelList FPagePanels;
    std::vector<std::unique_ptr<TVKD2VCLCustomPagePanel>> FOwnedPanels;
    int FPanelsMarginX = 0;
    int FPanelsMarginY = 0;
    TTARN2LIBCustomPrinter* FPrinter = nullptr;
    double FPrintScaleX = 100;
    double FPrintScaleY = 100;
    double FScaleX = 100;
    double FScaleY = 100;
    QTimer FUpdateTimer;
    QPointer<TVKD2VCLFormuls> FVCLFormuls;
    QString FVisibleLayersSymbols;
    QPoint FSheetCorner;
    int FScreenDpi = 0;
    QImage FMeasureDevice; // a pixel at the zoom's resolution, for the panels' measures
};

class TVKD2VCLPrintDocumentViewer : public TVKD2VCLCustomPrintDocumentViewer
{
    Q_OBJECT
public:
    using TVKD2VCLCustomPrintDocumentViewer::TVKD2VCLCustomPrintDocumentViewer;
};

} // namespace print
