#pragma once
// One printer abstraction for the print engine, with two implementations: a printer of
// the desktop's print system (Qt Print Support over CUPS) and a writer of PDF files that
// can show its files in their folder or hand the last one to the mail program. The print
// document and the preview see only TTARN2LIBCustomPrinter; the print dialog chooses the
// implementation by class name and keeps its settings text in the print profiles.
//
// Geometry is in hundredths of a millimetre (2540 units per inch) unless pixels are
// named. Main thread only.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QImage;
class QPainter;
class QPdfWriter;
class QPrinter;
class QWidget;
class QBuffer;

namespace print {

// The sheet of a printer: unprintable margins, the physical sheet, the printable area
// and the device's pixels per inch. lpx 0 means "not computed yet".
struct TPrinterMargins
{
    int32_t LeftMarg = 0;
    int32_t TopMarg = 0;
    int32_t RightMarg = 0;
    int32_t BottomMarg = 0;
    int32_t sheetWidth = 0;
    int32_t sheetHeight = 0;
    int32_t sheetAreaW = 0;
    int32_t sheetAreaH = 0;
    int32_t lpx = 0;
    int32_t lpy = 0;

    bool operator==(const TPrinterMargins&) const = default;
};

// The margins record from a device's capabilities (pixels and millimetres as the device
// reports them): left and top margins and the sheet rounded, the right and bottom
// margins computed with the offsets truncated.
TPrinterMargins MarginsFromDeviceCaps(int LogPixelsX, int LogPixelsY, int PhysicalOffsetX, int PhysicalOffsetY,
                                      int PhysicalWidth, int PhysicalHeight, int HorzSizeMM, int VertSizeMM);

// The same sheet turned by a quarter: width and height, left and top, right and bottom
// swap (landscape to its portrait form and back).
TPrinterMargins TransposedMargins(const TPrinterMargins& M);

enum TPrinterCapability : uint32_t {
    pcCopies = 1u << 0,
    pcOrientation = 1u << 1,
    pcCollation = 1u << 2,
};
using TPrinterCapabilities = uint32_t;

enum class TPrinterOrientation { poPortrait, poLandscape };

// The printer seen by the print engine. Printers are shared by a plain count, not by
// interfaces: a creator that keeps one calls AddRef once; every holder calls AddRef when
// it takes the printer and ReleaseRef when it lets it go; the release that takes the
// count from 1 to 0 frees it.
class TTARN2LIBCustomPrinter
{
public:
    TTARN2LIBCustomPrinter();
    virtual ~TTARN2LIBCustomPrinter();
    TTARN2LIBCustomPrinter(const TTARN2LIBCustomPrinter&) = delete;
    TTARN2LIBCustomPrinter& operator=(const TTARN2LIBCustomPrinter&) = delete;

    void AddRef() { ++RefCount; }
    void ReleaseRef();
    int RefCount = 0;

    // The painter of the current page (device pixels, origin at the printable area);
    // nil outside a document, except in IC mode.
    virtual QPainter* Canvas() = 0;
    virtual TPrinterCapabilities Capabilities() = 0;
    virtual bool Collate() = 0;
    virtual int Copies() = 0;
    virtual QString ID() = 0;
    virtual TPrinterOrientation Orientation() = 0;
    // The printer's settings text (8-bit, hexadecimal), kept in the print profiles.
    virtual QByteArray PrinterData() = 0;
    virtual TPrinterMargins PrinterMargins() = 0;
    virtual void SetCollate(bool Value) = 0;
    virtual void SetCopies(int Value) = 0;
    virtual void SetID(const QString& Value) = 0;
    virtual void SetOrientation(TPrinterOrientation Value) = 0;
    virtual void SetPrinterData(const QByteArray& Value) = 0;
    virtual void BeginDoc() = 0;
    virtual QString DriverID() = 0;
    virtual void EndDoc() = 0;
    // Drops the job being printed after a failure: a printer's job is cancelled, a PDF
    // file is not written (its reserved name removed) and nothing is opened or
    // mailed.
    virtual void Abort() = 0;
    virtual void NewPage() = 0;
    // True when the output may stop between pages for the user.
    virtual bool PauseInclude() = 0;
    virtual bool Printing() = 0;
    // The printer's own setup dialog over Parent; true when it was accepted.
    virtual bool SetupDialogExecute(QWidget* Parent) = 0;
    // Copies the settings into another printer: the settings text, copies, collation,
    // orientation, in this order.
    virtual void AssignTo(TTARN2LIBCustomPrinter& Dest);

    bool ICMode() const { return FICMode; }
    virtual void SetICMode(bool Value) { FICMode = Value; }
    QString Title() const { return FTitle; }
    void SetTitle(const QString& Value) { FTitle = Value; }

protected:
    bool FICMode = false;
    QString FTitle;
};

// --- Classes by name --------------------------------------------------------------

// Makes a new printer (count 0) of one class.
using TTARN2LIBPrinterClass = std::function<TTARN2LIBCustomPrinter*()>;

// The class registered under the name (letter case ignored); empty when none. The two
// names "TTARN2LIBPrinter" and "TTARN2LIBPDFPrinter" are always there.
TTARN2LIBPrinterClass FindPrinterClass(const QString& ClassName);
// A new printer of the named class; nil for an unknown name.
TTARN2LIBCustomPrinter* CreatePrinterByClassName(const QString& ClassName);
// Tests add printers of their own and take them away again.
void RegisterPrinterClass(const QString& ClassName, TTARN2LIBPrinterClass Class);
void UnregisterPrinterClass(const QString& ClassName);

// --- The installed printers ---------------------------------------------------------

struct TPrinterListing
{
    QStringList Names; // the print queues, in the print system's order
    QString DefaultName; // the default queue, empty when none
};
// The seam of printer enumeration (InstallService): empty means the print system's
// queues (QPrinterInfo); tests list printers of their own.
struct PrinterListService
{
    using ServiceType = std::function<TPrinterListing()>;
};
TPrinterListing InstalledPrinters();

// --- A printer of the print system ----------------------------------------------------

// What a printer wrapper works on: the Qt printer and the queue chosen in the list.
// The process has one shared device (the framework's "global printer"); a dialog may
// keep one of its own, so that its choice does not change the program's.
struct TPrinterDevice
{
    TPrinterDevice();
    ~TPrinterDevice();
    std::unique_ptr<QPrinter> Printer;
    QString Name; // the selected queue, empty when none
};
TPrinterDevice& GlobalPrinterDevice();
void ResetGlobalPrinterDeviceForTests();

class TTARN2LIBPrinter : public TTARN2LIBCustomPrinter
{
public:
    // Works on the device given, or on the global device when nil.
    explicit TTARN2LIBPrinter(TPrinterDevice* ADevice = nullptr);
    ~TTARN2LIBPrinter() override;

    TPrinterDevice& Device() const { return FDevice ? *FDevice : GlobalPrinterDevice(); }
    QPrinter& Printer() const { return *Device().Printer; }
    void SetDevice(TPrinterDevice* ADevice);
    // The index of the selected queue in InstalledPrinters(), -1 when none.
    int PrinterIndex();
    void SetPrinterIndex(int Value);

    QPainter* Canvas() override;
    TPrinterCapabilities Capabilities() override;
    bool Collate() override;
    int Copies() override;
    QString ID() override;
    TPrinterOrientation Orientation() override;
    QByteArray PrinterData() override;
    TPrinterMargins PrinterMargins() override;
    void SetCollate(bool Value) override;
    void SetCopies(int Value) override;
    void SetID(const QString& Value) override;
    void SetOrientation(TPrinterOrientation Value) override;
    void SetPrinterData(const QByteArray& Value) override;
    void BeginDoc() override;
    QString DriverID() override;
    void EndDoc() override;
    void Abort() override;
    void NewPage() override;
    bool PauseInclude() override { return true; }
    bool Printing() override;
    bool SetupDialogExecute(QWidget* Parent) override;
    void AssignTo(TTARN2LIBCustomPrinter& Dest) override;
    void SetICMode(bool Value) override;

    // The settings record's Format and Driver, which DriverID joins.
    static QString RecordFormat();
    QString RecordDriver() const;

private:
    void DropICCanvas();
    void ClearMargins() { FPrinterMargins = {}; }

    TPrinterDevice* FDevice = nullptr;
    TPrinterMargins FPrinterMargins;
    std::unique_ptr<QPainter> FPainter; // the job's painter between BeginDoc and EndDoc
    std::unique_ptr<QImage> FICImage; // the measuring device of IC mode
    std::unique_ptr<QPainter> FICCanvas;
};

// --- The settings record of a printer ---------------------------------------------------

// What a printer's settings text holds: key=value lines in UTF-8, CR LF between, written
// as hexadecimal. The header Format says which fields there are, Driver which print
// driver wrote them: both equal, everything is taken; only Format equal, the public
// fields (paper, orientation, copies, collation, duplex, colour, page order); else
// nothing.
struct TPrinterSettingsRecord
{
    QString Format;
    QString Driver;
    QList<std::pair<QString, QString>> Fields; // in text order, the header included
    QString Value(const QString& Key) const; // empty when absent
    bool Has(const QString& Key) const;
};
// nullopt for a text that is not hexadecimal UTF-8 key=value lines with a Format.
std::optional<TPrinterSettingsRecord> ParsePrinterSettingsRecord(const QByteArray& Hex);
QByteArray WritePrinterSettingsRecord(const QList<std::pair<QString, QString>>& Fields);

// --- The PDF writer ---------------------------------------------------------------------

// The screen's logical pixels per inch (96 without a screen).
int ScreenPixelsPerInch();

class TTARN2LIBPDFPrinter : public TTARN2LIBCustomPrinter
{
public:
    TTARN2LIBPDFPrinter();
    ~TTARN2LIBPDFPrinter() override;

    QPainter* Canvas() override;
    TPrinterCapabilities Capabilities() override { return pcOrientation; }
    bool Collate() override { return false; }
    int Copies() override { return 1; }
    QString ID() override { return FID; }
    TPrinterOrientation Orientation() override { return FOrientation; }
    QByteArray PrinterData() override;
    TPrinterMargins PrinterMargins() override;
    void SetCollate(bool) override { }
    void SetCopies(int) override { }
    void SetID(const QString& Value) override { FID = Value; }
    void SetOrientation(TPrinterOrientation Value) override;
    void SetPrinterData(const QByteArray& Value) override;
    void BeginDoc() override;
    QString DriverID() override { return QStringLiteral("400"); }
    void EndDoc() override;
    void Abort() override;
    void NewPage() override;
    bool PauseInclude() override { return false; }
    bool Printing() override { return FPrinting; }
    bool SetupDialogExecute(QWidget* Parent) override;

    bool AutoLaunch() const { return FAutoLaunch; }
    void SetAutoLaunch(bool Value) { FAutoLaunch = Value; }
    QString FolderPDF() const { return FFolderPDF; }
    void SetFolderPDF(const QString& Value) { FFolderPDF = Value; }
    bool TempFolderPDF() const { return FTempFolderPDF; }
    void SetTempFolderPDF(bool Value) { FTempFolderPDF = Value; }
    bool OpenFolderAfterSave() const { return FOpenFolderAfterSave; }
    void SetOpenFolderAfterSave(bool Value) { FOpenFolderAfterSave = Value; }
    bool SendEmail() const { return FSendEmail; }
    void SetSendEmail(bool Value) { FSendEmail = Value; }
    QString FileNameMask() const { return FFileNameMask; }
    void SetFileNameMask(const QString& Value) { FFileNameMask = Value; }
    // The name set, or the file of the last document when none is set.
    QString PDFFileName() const;
    void SetPDFFileName(const QString& Value);
    bool PDFFileNameLock() const { return FPDFFileNameLock; }
    void SetPDFFileNameLock(bool Value) { FPDFFileNameLock = Value; }
    // Takes sheet, orientation and settings of a real printer as the pattern.
    void SetSourcePrinter(TTARN2LIBPrinter* Value);

    // The pattern printer and the stored sheet (portrait form), as the settings text
    // and the settings dialog see them.
    bool UsePrinter() const { return FUsePrinter; }
    void SetUsePrinter(bool Value) { FUsePrinter = Value; }
    QString PrinterID() const { return FPrinterID; }
    QString PrinterDriverID() const { return FPrinterDriverID; }
    QByteArray PatternPrinterData() const { return FPrinterData; }
    TPrinterMargins StoredSheet() const { return FPrinterMargins2; }
    void SetStoredSheet(const TPrinterMargins& Value);
    void ClearMarginsCache() { FPrinterMargins = {}; }
    // Every file written since the list was last emptied.
    const QStringList& PDFFilesCreated() const { return FPDFFilesCreatedList; }
    // The file of the current (or last) document.
    QString CurrentFileName() const { return FCurrentFileName; }

private:
    QString ChooseFileName();
    QString TargetFolder() const;
    void StartPage();
    void FinishPage();
    void SendMailOfFile(const QString& FileName);

    bool FAutoLaunch = false;
    QString FFileNameMask;
    QString FFolderPDF;
    QString FID;
    bool FOpenFolderAfterSave = true;
    TPrinterOrientation FOrientation = TPrinterOrientation::poPortrait;
    std::unique_ptr<QBuffer> FBuffer; // the document being written
    std::unique_ptr<QPdfWriter> FPDF;
    std::unique_ptr<QPainter> FPainter;
    QString FPDFFileName;
    QString FCurrentFileName;
    QByteArray FPrinterData;
    QString FPrinterDriverID;
    QString FPrinterID;
    TPrinterMargins FPrinterMargins;
    TPrinterMargins FPrinterMargins2;
    bool FPrinting = false;
    bool FSendEmail = false;
    bool FTempFolderPDF = true;
    bool FUsePrinter = false;
    QStringList FPDFFilesCreatedList;
    bool FPDFFileNameLock = false;
};

// The geometry of a PDF page from the stored portrait sheet: transposed for landscape, a
// sheet side not above 0 taking the default (210 × 297 mm, turned in landscape), margins
// that are negative or leave no printable width (height) counting as 0 on that axis.
TPrinterMargins PdfPageGeometry(const TPrinterMargins& Stored, TPrinterOrientation Orientation, int ScreenDpi);

// The time stamp of generated PDF names: "dd-mm-yyyy hh:mm" (no time at midnight) with
// ":" as "m" and " " as "g".
QString PdfTimeStamp(double Now);

// The message of a mail hand-off's result code (Simple MAPI's numbers); empty for the
// silent code 1.
QString MailErrorText(int Code);
// xdg-email's exit status as that code: 0 none (sent), 2 → 11, 3 → 2, 5 → 12, other → 0
// with -1 for success.
int MailErrorCodeOfExitStatus(int ExitStatus);

// Files that stay until the program ends (a mailed PDF the mail program reads later):
// removed when the application object goes, or by the call below.
void KeepUntilExit(const QString& FileName);
QStringList FilesKeptUntilExit();
void RemoveFilesKeptUntilExit();

} // namespace print
