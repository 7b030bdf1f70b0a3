#pragma once
// The print document: the pages of a form set's documents printed in order on a
// printer (a print queue or the PDF writer). For every sheet it places hidden page
// panels with the sheet layout (shared with the preview) and paints them on the
// printer's canvas; it decides where one document ends and the next begins: a job
// per document on a printer, one PDF with each document on an odd page or one PDF per
// document named after it.
//
// Lengths on the sheet in 0.01 mm, angles in tenths of a degree, scales in per cent.
#include "print/engine/formsetcomponents.h"
#include "print/engine/pagesetup.h"
#include "print/engine/printerclasses.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QWidget;

namespace print {

class TVKD2VCLCustomPagePanel;

// One entry of the print list, in print order.
struct TRPagesToPrint
{
    int32_t PageNo = 0; // the page number the user sees
    int32_t PageIndex = 0; // filled by the pages syntax; unused by the run
    int32_t PageSetupIndex = 0; // the sheet in the page setup
    bool StopBeforePrint = false; // wait for the user before this sheet
    bool EmptyPage = false; // a blank sheet
};
using TPagesToPrint = std::vector<TRPagesToPrint>;

using TStopBeforePrintPageEvent =
    std::function<void(QObject* Sender, const TRPagesToPrint& PageToPrint, bool& CanStop)>;

// --- The sheet layout, shared by the print run and the preview ----------------------

// The scale of a sheet by its method: 100 × 100 (auto, original), the stored scale,
// -1 × -1 (fill each axis) or -2 × -2 (fill keeping proportions).
TScaleXY SheetScaleOf(TPageScaleMethod Method, TScaleXY Stored);

// One small page of the sheet as the layout sees it.
struct TSheetLayoutPage
{
    bool HasDefinition = false; // false: takes no part
    bool Placeholder = false; // laid out, never shown or painted
    int32_t SmallAngle = 0;
    TPoint PagePos;
    TPoint PagePosCorrect;
    // The page's pixel size at the panel scale (per cent of actual size on the device)
    // and rotation, as the panel measures it.
    std::function<QSize(double ScaleX, double ScaleY, int32_t Angle)> Measure;
};

struct TSheetLayoutInput
{
    TPrinterMargins M;
    TPageScaleMethod Method = psm_auto;
    TScaleXY StoredScale{100, 100};
    int32_t SheetAngle = 0;
    bool DualMode = false;
    bool OnlyDataLayer = false;
    // Device pixels per inch, the zoom of the sheet (100 in print) and the sheet's
    // corner on the device (the preview's margins).
    int DpiX = 96;
    int DpiY = 96;
    double ZoomX = 100;
    double ZoomY = 100;
    QPoint Offset;
    // Asked instead of the method's scale when set (the preview's event).
    std::optional<TScaleXY> ScaleOverride;
};

struct TSheetPlacement
{
    bool LaidOut = false;
    bool Visible = false;
    double ScaleX = 100; // the panel's scale (sheet scale × zoom)
    double ScaleY = 100;
    int32_t Angle = 0;
    QRect Bounds; // device pixels from the sheet's physical corner (plus the offset)
};

// Places the small pages of one sheet: rotation, scale (fitted or given), position,
// the group rules of dual sheets and the automatic shrink or nudge.
std::vector<TSheetPlacement> LayoutSheet(const TSheetLayoutInput& In, const std::vector<TSheetLayoutPage>& Pages);

// --- The print document --------------------------------------------------------------

class TVKD2VCLCustomPrintDocument : public QObject
{
    Q_OBJECT
public:
    explicit TVKD2VCLCustomPrintDocument(QObject* AOwner = nullptr);
    ~TVKD2VCLCustomPrintDocument() override;

    bool Collate() const { return FCollate; }
    void SetCollate(bool Value) { FCollate = Value; }
    int Copies() const { return FCopies; }
    void SetCopies(int Value) { FCopies = Value; }
    bool DualPagesMode() const { return FDualPagesMode; }
    void SetDualPagesMode(bool Value) { FDualPagesMode = Value; }
    TVKD2VCLFormuls* Formuls() const { return FFormuls; }
    void SetFormuls(TVKD2VCLFormuls* Value) { FFormuls = Value; }
    bool FormulsSeparate() const { return FFormulsSeparate; }
    void SetFormulsSeparate(bool Value) { FFormulsSeparate = Value; }
    TPagesSetup& PagesSetup() { return *FPagesSetup; }
    // The entries are copied, the sheets shared.
    void SetPagesSetup(const TPagesSetup& Value);
    const TPagesToPrint& PagesToPrint() const { return FPagesToPrint; }
    void SetPagesToPrint(TPagesToPrint Value) { FPagesToPrint = std::move(Value); }
    // Made on the default queue when none is set; nil when that fails.
    TTARN2LIBCustomPrinter* Printer();
    void SetPrinter(TTARN2LIBCustomPrinter* Value);
    TPrinterMargins PrinterMargins();
    double PrintScaleX() const { return FPrintScaleX; }
    double PrintScaleY() const { return FPrintScaleY; }
    void SetPrintScaleX(double Value) { FPrintScaleX = Value; }
    void SetPrintScaleY(double Value) { FPrintScaleY = Value; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString& Value) { FTitle = Value; }
    QString VisibleLayersSymbols() const { return FVisibleLayersSymbols; }
    void SetVisibleLayersSymbols(const QString& Value) { FVisibleLayersSymbols = Value; }
    void SetOnStopBeforePrintPage(TStopBeforePrintPageEvent Value) { FOnStopBeforePrintPage = std::move(Value); }

    // Prints the list. False when the user cancelled the one-file question or the save
    // dialog, or declined a stop-and-flip prompt. A failure of the printer or of
    // painting aborts the job (no file is left, nothing is opened or mailed) and passes
    // on.
    bool PrintPagesToPrinter();

protected:
    virtual void UpdatePrinter() { }
    // Paints one laid-out panel at its place on the printer's canvas (origin at the
    // printable area).
    virtual void PaintPanel(TVKD2VCLCustomPagePanel& Panel, QPainter& Canvas, QPoint At);

private:
    bool Run();
    void PrintSheet(const TRPagesToPrint& Entry);
    QString DocumentTitle(const QString& AFormulDataID) const;

    bool FCollate = false;
    int FCopies = 1;
    bool FDualPagesMode = false;
    QPointer<TVKD2VCLFormuls> FFormuls;
    bool FFormulsSeparate = false;
    QString FLastFormulDataID;
    TStopBeforePrintPageEvent FOnStopBeforePrintPage;
    std::unique_ptr<TPagesSetup> FPagesSetup;
    TPagesToPrint FPagesToPrint;
    std::unique_ptr<QWidget> FParentWindow; // hosts the hidden panels
    TTARN2LIBCustomPrinter* FPrinter = nullptr;
    double FPrintScaleX = 100;
    double FPrintScaleY = 100;
    QString FTitle;
    QString FVisibleLayersSymbols;
};

class TVKD2VCLPrintDocument : public TVKD2VCLCustomPrintDocument
{
    Q_OBJECT
public:
    using TVKD2VCLCustomPrintDocument::TVKD2VCLCustomPrintDocument;
};

// True when the comma list of layer symbols is exactly the data layer "dt".
bool OnlyDataLayer(const QString& ALayersSymbols);

} // namespace print
