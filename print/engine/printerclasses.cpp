/*
 * Supplies the printers a print run draws on: one backed by a QPrinter and one that writes PDF
 * files, both behind one interface and created by class name. A job runs BeginDoc, then drawing on
 * Canvas with NewPage between sheets, then EndDoc or, on failure, Abort. Margins are computed on
 * demand in 0.01 mm and kept until a setting they depend on changes. Settings travel as hex-coded
 * key=value lines, written by PrinterData and read back by SetPrinterData. The PDF writer reserves
 * its file name first, builds the document in memory and fills the file only in EndDoc, after
 * which it may open, show or mail it.
 */
#include "print/engine/printerclasses.h"

#include "core/files/fileutils.h"
#include "core/text/textutils.h"
#include "core/ui/messages.h"
#include "core/ui/shellutils.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"
#include "print/diagnostics.h"
#include "print/engine/pdfprintersetupform.h"
#include "print/output/wholefile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

namespace print {

namespace {

// The runtime's Round: half to even.
int32_t RoundToInt(double value)
{
    // nearbyint follows the current rounding mode, half to even by default: 2.5 gives 2 and 3.5
    // gives 4.
    return int32_t(std::nearbyint(value));
}

// 0.01 mm to device pixels, rounded.
int ToPixels(int32_t value, int dpi)
{
    // An inch is 2540 units of 0.01 mm, so a 5 mm margin (500) at 96 dpi is 18.9 and becomes 19
    // pixels.
    return RoundToInt(double(value) * dpi / 2540.0);
}

} // namespace

// --- Margins ----------------------------------------------------------------------------

TPrinterMargins MarginsFromDeviceCaps(int LogPixelsX, int LogPixelsY, int PhysicalOffsetX, int PhysicalOffsetY,
                                      int PhysicalWidth, int PhysicalHeight, int HorzSizeMM, int VertSizeMM)
{
    TPrinterMargins m;
    m.lpx = LogPixelsX;
    m.lpy = LogPixelsY;
    // The resolutions are divisors below, so a device that reports none gets a default record
    // instead of a division by zero.
    if (LogPixelsX <= 0 || LogPixelsY <= 0)
        return {};
    const double offX = double(PhysicalOffsetX) / LogPixelsX * 2540.0;
    const double offY = double(PhysicalOffsetY) / LogPixelsY * 2540.0;
    m.LeftMarg = RoundToInt(offX);
    m.TopMarg = RoundToInt(offY);
    m.sheetWidth = RoundToInt(double(PhysicalWidth) / LogPixelsX * 2540.0);
    m.sheetHeight = RoundToInt(double(PhysicalHeight) / LogPixelsY * 2540.0);
    // The device gives its printable area in whole millimetres, which is coarser than the pixel
    // figures; the right and bottom margins take up the difference.
    m.sheetAreaW = HorzSizeMM * 100;
    m.sheetAreaH = VertSizeMM * 100;
    // The right margin is what the sheet has left after the area and the left offset. At 600 dpi a
    // sheet of 4960 pixels is 20997, an offset of 100 pixels is 423 and an area of 201 mm is
    // 20100, which leaves 474. The offset is truncated here but rounded in LeftMarg, so the parts
    // can add up to one unit more than the sheet.
    m.RightMarg = m.sheetWidth - m.sheetAreaW - int32_t(std::trunc(offX));
    m.BottomMarg = m.sheetHeight - m.sheetAreaH - int32_t(std::trunc(offY));
    return m;
}

TPrinterMargins TransposedMargins(const TPrinterMargins& M)
{
    // Swaps the axes, left with top and right with bottom; it does not turn the margins round the
    // sheet. Applying it twice gives the first record back, which lets the PDF printer use it in
    // both directions. The resolutions stay as they were.
    TPrinterMargins t = M;
    t.sheetWidth = M.sheetHeight;
    t.sheetHeight = M.sheetWidth;
    t.LeftMarg = M.TopMarg;
    t.TopMarg = M.LeftMarg;
    t.RightMarg = M.BottomMarg;
    t.BottomMarg = M.RightMarg;
    t.sheetAreaW = M.sheetAreaH;
    t.sheetAreaH = M.sheetAreaW;
    return t;
}

// --- The custom printer -------------------------------------------------------------------

TTARN2LIBCustomPrinter::TTARN2LIBCustomPrinter() = default;
TTARN2LIBCustomPrinter::~TTARN2LIBCustomPrinter() = default;

void TTARN2LIBCustomPrinter::ReleaseRef()
{
    // The object deletes itself when the last reference goes, so it must have been made with new,
    // and the caller must not touch it after this call.
    --RefCount;
    if (RefCount == 0)
        delete this;
}

void TTARN2LIBCustomPrinter::AssignTo(TTARN2LIBCustomPrinter& Dest)
{
    // The record goes first because SetPrinterData may itself change the copies, collation and
    // orientation; the explicit calls after it then have the last word. A queue printer ignores a
    // PDF printer's record, which has no Format field, but still takes these three values.
    Dest.SetPrinterData(PrinterData());
    Dest.SetCopies(Copies());
    Dest.SetCollate(Collate());
    Dest.SetOrientation(Orientation());
}

// --- Classes by name ------------------------------------------------------------------------

namespace {

QHash<QString, TTARN2LIBPrinterClass>& PrinterClasses()
{
    // Built on first use, so a class can be registered during static initialisation of another
    // unit without depending on the order. The built-in keys are written in lower case, as
    // ClassKey makes them.
    static QHash<QString, TTARN2LIBPrinterClass> classes = [] {
        QHash<QString, TTARN2LIBPrinterClass> builtIn;
        builtIn.insert(QStringLiteral("ttarn2libprinter"), [] { return new TTARN2LIBPrinter; });
        builtIn.insert(QStringLiteral("ttarn2libpdfprinter"), [] { return new TTARN2LIBPDFPrinter; });
        return builtIn;
    }();
    return classes;
}

QString ClassKey(const QString& name)
{
    // Lookup, registration and removal all pass through this, so the letter case of a class name
    // makes no difference.
    return platform::LowerCase(name);
}

} // namespace

TTARN2LIBPrinterClass FindPrinterClass(const QString& ClassName)
{
    // An unknown name yields an empty maker, which CreatePrinterByClassName turns into a null
    // pointer; callers have to test for it.
    return PrinterClasses().value(ClassKey(ClassName));
}

TTARN2LIBCustomPrinter* CreatePrinterByClassName(const QString& ClassName)
{
    const TTARN2LIBPrinterClass make = FindPrinterClass(ClassName);
    return make ? make() : nullptr;
}

void RegisterPrinterClass(const QString& ClassName, TTARN2LIBPrinterClass Class)
{
    // An insert under a key already present replaces the maker, built-in names included.
    PrinterClasses().insert(ClassKey(ClassName), std::move(Class));
}

void UnregisterPrinterClass(const QString& ClassName)
{
    // The two built-in entries cannot be removed, so settings that name them can still be turned
    // into a printer.
    const QString key = ClassKey(ClassName);
    if (key != u"ttarn2libprinter" && key != u"ttarn2libpdfprinter")
        PrinterClasses().remove(key);
}

// --- Installed printers ---------------------------------------------------------------------

TPrinterListing InstalledPrinters()
{
    // A registered list service replaces the print system's answer completely. Names from here
    // therefore need not be real queues, which is why IsSystemQueue is asked before a name is
    // handed to QPrinter.
    if (const auto fake = platform::Service<PrinterListService>())
        return fake();
    TPrinterListing listing;
    listing.Names = QPrinterInfo::availablePrinterNames();
    listing.DefaultName = QPrinterInfo::defaultPrinterName();
    return listing;
}

namespace {

// True for a queue the print system knows (not a name a test listed).
bool IsSystemQueue(const QString& name)
{
    return !name.isEmpty() && !QPrinterInfo::printerInfo(name).isNull();
}

std::unique_ptr<TPrinterDevice>& GlobalDeviceCell()
{
    // The one holder behind GlobalPrinterDevice and its reset. As a function-local static it
    // exists before its first use, wherever that comes from.
    static std::unique_ptr<TPrinterDevice> device;
    return device;
}

} // namespace

TPrinterDevice::TPrinterDevice() : Printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // Takes the default queue if it is in the list, else the first listed one, else leaves the
    // name empty. An empty name is a valid state here; BeginDoc refuses to print natively with it.
    const TPrinterListing listing = InstalledPrinters();
    if (listing.Names.contains(listing.DefaultName))
        Name = listing.DefaultName;
    else if (!listing.Names.isEmpty())
        Name = listing.Names.first();
    // A listed name the print system does not know stays in Name only, and the QPrinter keeps the
    // queue it started with.
    if (IsSystemQueue(Name))
        Printer->setPrinterName(Name);
}

TPrinterDevice::~TPrinterDevice() = default;

TPrinterDevice& GlobalPrinterDevice()
{
    // The cell below has no lock, so creation and use are confined to the main thread.
    platform::CheckMainThread("GlobalPrinterDevice");
    auto& cell = GlobalDeviceCell();
    if (!cell)
        cell = std::make_unique<TPrinterDevice>();
    return *cell;
}

void ResetGlobalPrinterDeviceForTests()
{
    // References handed out earlier by GlobalPrinterDevice dangle after this. The next call builds
    // a new device and reads the printer list again.
    GlobalDeviceCell().reset();
}

// --- The settings record ------------------------------------------------------------------

QString TPrinterSettingsRecord::Value(const QString& Key) const
{
    // The first field with the key wins when a key is repeated. A missing key and an empty value
    // both give an empty string; use Has to tell them apart.
    for (const auto& [key, value] : Fields)
        if (key == Key)
            return value;
    return {};
}

bool TPrinterSettingsRecord::Has(const QString& Key) const
{
    return std::any_of(Fields.begin(), Fields.end(), [&](const auto& field) { return field.first == Key; });
}

std::optional<TPrinterSettingsRecord> ParsePrinterSettingsRecord(const QByteArray& Hex)
{
    // Two hex digits make one byte, so an odd length cannot be a whole record.
    if (Hex.isEmpty() || Hex.size() % 2 != 0)
        return std::nullopt;
    // This also refuses a PDF printer's data with a pattern printer attached, since the comma
    // between its two parts is not a hex digit.
    for (char c : Hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    const QString text = core::UTF8HexToStr(Hex);
    TPrinterSettingsRecord record;
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // Lines without an equals sign, or with nothing before it, are skipped and do not spoil
        // the rest of the record.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        // Only the first equals sign separates, so a value may contain more: "Driver=A=B" gives
        // the key Driver and the value "A=B".
        record.Fields.append({line.left(eq), line.mid(eq + 1)});
    }
    record.Format = record.Value(QStringLiteral("Format"));
    record.Driver = record.Value(QStringLiteral("Driver"));
    // Format is the one mandatory field. Without it there is no telling what the other fields
    // mean, so the whole text is refused.
    if (record.Format.isEmpty())
        return std::nullopt;
    return record;
}

QByteArray WritePrinterSettingsRecord(const QList<std::pair<QString, QString>>& Fields)
{
    QString text;
    // Nothing is escaped: a key must hold no equals sign, and neither part may hold a line break,
    // or the parser would split the record elsewhere.
    for (const auto& [key, value] : Fields)
        text += key + u'=' + value + QStringLiteral("\r\n");
    return core::StrToUTF8Hex(text);
}

// --- A printer of the print system ------------------------------------------------------------

TTARN2LIBPrinter::TTARN2LIBPrinter(TPrinterDevice* ADevice) : FDevice(ADevice)
{ }

TTARN2LIBPrinter::~TTARN2LIBPrinter()
{
    // A destructor must not let an exception out, so ending a job still open is wrapped. The
    // painter has to end while the printer it paints on still exists.
    platform::LogNeverThrow(lcPrint(), "closing a print job", [this] {
        if (FPainter && FPainter->isActive())
            FPainter->end();
    });
    // The measuring painter goes before its image, whatever order the members are declared in.
    FICCanvas.reset();
}

void TTARN2LIBPrinter::SetDevice(TPrinterDevice* ADevice)
{
    FDevice = ADevice;
    // Margins and the measuring canvas were derived from the previous device and are made again on
    // demand.
    ClearMargins();
    DropICCanvas();
}

void TTARN2LIBPrinter::DropICCanvas()
{
    // The painter must be destroyed before the image it is open on.
    FICCanvas.reset();
    FICImage.reset();
}

void TTARN2LIBPrinter::SetICMode(bool Value)
{
    // In this mode the printer only measures: BeginDoc sets the names and stops, and NewPage,
    // EndDoc and Abort do nothing.
    FICMode = Value;
    DropICCanvas();
}

QPainter* TTARN2LIBPrinter::Canvas()
{
    // Outside measuring mode there is a canvas only between a successful BeginDoc and EndDoc or
    // Abort; at other times callers get null.
    if (!FICMode)
        return FPainter && FPainter->isActive() ? FPainter.get() : nullptr;
    if (!FICCanvas) {
        // An information context: a device of the printer's resolution that measures
        // text as the printer would and prints nothing.
        const int dpi = std::max(1, Printer().resolution());
        // One pixel is enough, because text measuring depends on the image's resolution and not on
        // its size.
        FICImage = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32_Premultiplied);
        // QImage keeps its resolution in dots per metre: 600 dpi / 0.0254 gives 23622.
        FICImage->setDotsPerMeterX(RoundToInt(dpi / 0.0254));
        FICImage->setDotsPerMeterY(RoundToInt(dpi / 0.0254));
        FICCanvas = std::make_unique<QPainter>(FICImage.get());
    }
    return FICCanvas.get();
}

TPrinterCapabilities TTARN2LIBPrinter::Capabilities()
{
    // Orientation is reported in every case; copies and collation come together or not at all. The
    // getters and setters below go through this set, so an ability that is lacking reads as one
    // copy, uncollated, and setting it has no effect.
    TPrinterCapabilities caps = pcOrientation;
    // Where the print system makes the copies itself, it also collates them.
    if (Printer().supportsMultipleCopies())
        caps |= pcCopies | pcCollation;
    return caps;
}

bool TTARN2LIBPrinter::Collate()
{
    return (Capabilities() & pcCollation) && Printer().collateCopies();
}

int TTARN2LIBPrinter::Copies()
{
    return (Capabilities() & pcCopies) ? Printer().copyCount() : 1;
}

QString TTARN2LIBPrinter::ID()
{
    return Device().Name;
}

TPrinterOrientation TTARN2LIBPrinter::Orientation()
{
    return Printer().pageLayout().orientation() == QPageLayout::Landscape ? TPrinterOrientation::poLandscape
                                                                          : TPrinterOrientation::poPortrait;
}

void TTARN2LIBPrinter::SetCollate(bool Value)
{
    if (Capabilities() & pcCollation)
        Printer().setCollateCopies(Value);
}

void TTARN2LIBPrinter::SetCopies(int Value)
{
    // Zero and negative counts are raised to one copy.
    if (Capabilities() & pcCopies)
        Printer().setCopyCount(std::max(1, Value));
}

void TTARN2LIBPrinter::SetID(const QString& Value)
{
    const TPrinterListing listing = InstalledPrinters();
    // A name not in the list has the index -1, which SetPrinterIndex takes as no printer chosen.
    SetPrinterIndex(int(listing.Names.indexOf(Value)));
}

int TTARN2LIBPrinter::PrinterIndex()
{
    const QString name = Device().Name;
    // The result is -1 both when no printer is chosen and when the chosen name has dropped out of
    // the list since. The list is read again for each call, so an index should not be kept for
    // long.
    return name.isEmpty() ? -1 : int(InstalledPrinters().Names.indexOf(name));
}

void TTARN2LIBPrinter::SetPrinterIndex(int Value)
{
    const TPrinterListing listing = InstalledPrinters();
    // An index outside the list, -1 included, clears the name. The QPrinter itself keeps its last
    // queue, so the empty name is what makes BeginDoc refuse a native job.
    const QString name = Value >= 0 && Value < listing.Names.size() ? listing.Names.at(Value) : QString();
    Device().Name = name;
    if (IsSystemQueue(name))
        Printer().setPrinterName(name);
    ClearMargins();
    DropICCanvas();
}

void TTARN2LIBPrinter::SetOrientation(TPrinterOrientation Value)
{
    Printer().setPageOrientation(Value == TPrinterOrientation::poLandscape ? QPageLayout::Landscape
                                                                           : QPageLayout::Portrait);
    // Turning the page swaps the sheet's sides and moves its margins, so the cached record no
    // longer holds.
    ClearMargins();
    DropICCanvas();
}

QString TTARN2LIBPrinter::RecordFormat()
{
    // The number of the field layout. SetPrinterData ignores a record with another number and
    // DriverID contains it, so change it whenever the meaning of a stored field changes.
    return QStringLiteral("1");
}

QString TTARN2LIBPrinter::RecordDriver() const
{
    QPrinter& printer = Printer();
    // PDF output has no queue to ask for a model, so it gets a fixed name of its own.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return QStringLiteral("PDF");
    const QString model = QPrinterInfo(printer).makeAndModel();
    // Queues that report no make and model share this name and so count as the same driver when a
    // record is read back.
    return model.isEmpty() ? QStringLiteral("CUPS") : model;
}

QString TTARN2LIBPrinter::DriverID()
{
    // For a printer set to PDF output this gives "1_PDF".
    return RecordFormat() + u'_' + RecordDriver();
}

namespace {

QString Num(qint64 value)
{
    return QString::number(value);
}

// The page size id of a key QPageSize writes, nullopt for an unknown key.
std::optional<QPageSize::PageSizeId> PageSizeIdOfKey(const QString& key)
{
    // Searches the ids by the key each would write, so reading stays the exact reverse of
    // PrinterData.
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id)
        if (QPageSize::key(QPageSize::PageSizeId(id)) == key)
            return QPageSize::PageSizeId(id);
    return std::nullopt;
}

// A decimal integer in the range, nullopt for anything else.
std::optional<int> IntIn(const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // A field missing from the record arrives as empty text, fails the conversion and gives
    // nullopt. The caller then leaves that setting alone; values out of range are dropped, not
    // clamped.
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

QByteArray TTARN2LIBPrinter::PrinterData()
{
    QPrinter& printer = Printer();
    const QPageLayout layout = printer.pageLayout();
    // QPageSize gives the paper as defined, without the orientation. Landscape A4 is therefore
    // stored as 21000 × 29700 with Orientation 1.
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    QList<std::pair<QString, QString>> fields{
        {QStringLiteral("Format"), RecordFormat()},
        {QStringLiteral("Driver"), RecordDriver()},
        {QStringLiteral("PageSize"),
         layout.pageSize().id() == QPageSize::Custom ? QStringLiteral("Custom") : layout.pageSize().key()},
        {QStringLiteral("PaperWidth"), Num(qRound64(size.width() * 100))},
        {QStringLiteral("PaperHeight"), Num(qRound64(size.height() * 100))},
        {QStringLiteral("Orientation"), Num(Orientation() == TPrinterOrientation::poLandscape ? 1 : 0)},
        {QStringLiteral("Copies"), Num(Copies())},
        {QStringLiteral("Collate"), Num(Collate() ? 1 : 0)},
        {QStringLiteral("Duplex"), Num(int(printer.duplex()))},
        {QStringLiteral("ColorMode"), Num(int(printer.colorMode()))},
        {QStringLiteral("PageOrder"), Num(int(printer.pageOrder()))},
        {QStringLiteral("PaperSource"), Num(int(printer.paperSource()))},
        {QStringLiteral("Resolution"), Num(printer.resolution())},
        {QStringLiteral("FullPage"), Num(printer.fullPage() ? 1 : 0)},
        {QStringLiteral("MarginLeft"), Num(qRound64(margins.left() * 100))},
        {QStringLiteral("MarginTop"), Num(qRound64(margins.top() * 100))},
        {QStringLiteral("MarginRight"), Num(qRound64(margins.right() * 100))},
        {QStringLiteral("MarginBottom"), Num(qRound64(margins.bottom() * 100))},
    };
    return WritePrinterSettingsRecord(fields);
}

void TTARN2LIBPrinter::SetPrinterData(const QByteArray& Value)
{
    // Done before the early returns, so even an empty or refused record leaves no cached figures
    // behind.
    ClearMargins();
    DropICCanvas();
    if (Value.isEmpty())
        return;
    const std::optional<TPrinterSettingsRecord> record = ParsePrinterSettingsRecord(Value);
    if (!record || record->Format != RecordFormat())
        return; // a record of another layout changes nothing
    QPrinter& printer = Printer();
    // A real queue is asked what it supports before a setting is passed on; PDF output takes the
    // values without that check.
    const bool native = printer.outputFormat() == QPrinter::NativeFormat;
    const QPrinterInfo info(printer);
    // Compared before anything is changed. It decides at the end whether the driver's own fields
    // apply.
    const bool sameDriver = record->Driver == RecordDriver();

    // Public fields: the paper first, since orientation and margins refer to it.
    const QString sizeKey = record->Value(QStringLiteral("PageSize"));
    std::optional<QPageSize> pageSize;
    // Custom is left to the next branch, because its id says nothing about the dimensions.
    if (const auto id = PageSizeIdOfKey(sizeKey); id && *id != QPageSize::Custom) {
        pageSize = QPageSize(*id);
    } else if (sizeKey == u"Custom") {
        // Both sides must lie between 10 mm and 10 m. A stored 21000 becomes 210 mm, and if either
        // side is missing the paper stays as it is.
        const auto w = IntIn(record->Value(QStringLiteral("PaperWidth")), 1000, 1000000);
        const auto h = IntIn(record->Value(QStringLiteral("PaperHeight")), 1000, 1000000);
        if (w && h && (!native || info.supportsCustomPageSizes()))
            pageSize =
                QPageSize(QSizeF(*w / 100.0, *h / 100.0), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    }
    // A named size the queue does not offer is dropped, and the current paper stays. Custom sizes
    // were already checked against the queue above.
    if (pageSize && native && pageSize->id() != QPageSize::Custom) {
        const QList<QPageSize> supported = info.supportedPageSizes();
        if (!std::any_of(supported.begin(), supported.end(),
                         [&](const QPageSize& s) { return s.id() == pageSize->id(); }))
            pageSize.reset();
    }
    if (pageSize)
        printer.setPageSize(*pageSize);
    if (const auto o = IntIn(record->Value(QStringLiteral("Orientation")), 0, 1))
        SetOrientation(*o == 1 ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait);
    // A stored 0 is out of range and leaves the current count, although SetCopies would have
    // raised it to 1.
    if (const auto copies = IntIn(record->Value(QStringLiteral("Copies")), 1, 9999))
        SetCopies(*copies);
    if (const auto collate = IntIn(record->Value(QStringLiteral("Collate")), 0, 1))
        SetCollate(*collate == 1);
    if (const auto duplex = IntIn(record->Value(QStringLiteral("Duplex")), 0, 3)) {
        const auto mode = QPrinter::DuplexMode(*duplex);
        // One-sided printing is accepted even when the queue does not list it, so a record can
        // always turn duplex off.
        if (!native || mode == QPrinter::DuplexNone || info.supportedDuplexModes().contains(mode))
            printer.setDuplex(mode);
    }
    if (const auto color = IntIn(record->Value(QStringLiteral("ColorMode")), 0, 1))
        printer.setColorMode(QPrinter::ColorMode(*color));
    if (const auto order = IntIn(record->Value(QStringLiteral("PageOrder")), 0, 1))
        printer.setPageOrder(QPrinter::PageOrder(*order));
    // A record from another driver stops here, with the paper, orientation, copies, duplex, colour
    // and page order already taken over.
    if (!sameDriver)
        return;

    // The driver's own fields: trays, resolutions and margins mean something only to
    // the driver that wrote them.
    if (const auto source = IntIn(record->Value(QStringLiteral("PaperSource")), 0, int(QPrinter::LastPaperSource))) {
        // The same driver wrote it: its trays are this printer's.
        printer.setPaperSource(QPrinter::PaperSource(*source));
    }
    if (const auto dpi = IntIn(record->Value(QStringLiteral("Resolution")), 1, 9600)) {
        if (!native || info.supportedResolutions().contains(*dpi))
            printer.setResolution(*dpi);
    }
    // Set before the margins: in full page mode QPageLayout accepts margins smaller than the
    // printer's minimum, which it would refuse otherwise.
    if (const auto full = IntIn(record->Value(QStringLiteral("FullPage")), 0, 1))
        printer.setFullPage(*full == 1);
    // Read after the paper and orientation were set, so the margins are measured against the sheet
    // they will be used on.
    const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    const auto left = IntIn(record->Value(QStringLiteral("MarginLeft")), 0, int(paper.width() * 100));
    const auto top = IntIn(record->Value(QStringLiteral("MarginTop")), 0, int(paper.height() * 100));
    const auto right = IntIn(record->Value(QStringLiteral("MarginRight")), 0, int(paper.width() * 100));
    const auto bottom = IntIn(record->Value(QStringLiteral("MarginBottom")), 0, int(paper.height() * 100));
    // The four margins are applied together or not at all, and they must leave some printable
    // area. On a sheet 21000 wide, 12000 on the left with 10000 on the right is refused.
    if (left && top && right && bottom && *left + *right < paper.width() * 100 && *top + *bottom < paper.height() * 100)
        printer.setPageMargins(QMarginsF(*left / 100.0, *top / 100.0, *right / 100.0, *bottom / 100.0),
                               QPageLayout::Millimeter);
    ClearMargins();
}

TPrinterMargins TTARN2LIBPrinter::PrinterMargins()
{
    // A resolution of 0 marks an empty cache. Each setter that changes the paper, the queue or the
    // orientation must clear it, or sheets are laid out for the old setting.
    if (FPrinterMargins.lpx == 0) {
        QPrinter& printer = Printer();
        const int dpi = printer.resolution();
        // The distance between the corners of the paper and page rectangles is the unprintable
        // offset. Both are in device pixels, as MarginsFromDeviceCaps expects.
        const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
        const QRectF page = printer.pageRect(QPrinter::DevicePixel);
        FPrinterMargins =
            MarginsFromDeviceCaps(dpi, dpi, qRound(page.left() - paper.left()), qRound(page.top() - paper.top()),
                                  qRound(paper.width()), qRound(paper.height()), printer.widthMM(), printer.heightMM());
    }
    return FPrinterMargins;
}

void TTARN2LIBPrinter::BeginDoc()
{
    QPrinter& printer = Printer();
    if (Capabilities() & pcCopies)
        printer.setCopyCount(Copies());
    printer.setDocName(FTitle);
    // The job's document (a PDF for the print system) names the program that made it.
    printer.setCreator(platform::UIServices().ApplicationTitle());
    // Measuring mode has no job to start, so the checks for a usable printer are passed over as
    // well.
    if (FICMode)
        return;
    // Without a queue Qt falls back to writing PDF, with no file to write to.
    const bool noQueue =
        printer.outputFormat() == QPrinter::NativeFormat ? Device().Name.isEmpty() : printer.outputFileName().isEmpty();
    // Checked before a painter exists, so after this exception Printing is false and there is
    // nothing to abort.
    if (noQueue || !printer.isValid())
        throw platform::Exception(QStringLiteral("Wybrana drukarka jest nieprawidłowa"));
    FPainter = std::make_unique<QPainter>();
    // A painter that failed to start is dropped before the throw; otherwise EndDoc would try to
    // end a job that never began.
    if (!FPainter->begin(&printer)) {
        FPainter.reset();
        throw platform::Exception(QStringLiteral("Nie można rozpocząć wydruku na drukarce \"%1\".").arg(ID()));
    }
}

void TTARN2LIBPrinter::NewPage()
{
    if (FICMode)
        return;
    // Without a running job there is no page to finish, and the call does nothing.
    if (FPainter && FPainter->isActive())
        Printer().newPage();
}

void TTARN2LIBPrinter::EndDoc()
{
    if (FICMode)
        return;
    if (!FPainter)
        return;
    // The painter is released before the result is looked at, so after a failed end a following
    // Abort finds nothing left to do.
    const bool done = FPainter->end();
    FPainter.reset();
    if (!done)
        throw platform::Exception(QStringLiteral("Nie można zakończyć wydruku na drukarce \"%1\".").arg(ID()));
}

void TTARN2LIBPrinter::Abort()
{
    if (FICMode || !FPainter)
        return;
    // Qt's print engines for CUPS and PDF cannot cancel a started job: what was drawn
    // so far is still handed over when the painter ends.
    if (!Printer().abort())
        qCWarning(lcPrint) << "the print system could not cancel the job on" << ID();
    // The painter is ended even when cancelling failed, as the printer cannot start another job
    // while a painter is active on it.
    if (FPainter->isActive())
        FPainter->end();
    FPainter.reset();
}

bool TTARN2LIBPrinter::Printing()
{
    return !FICMode && FPainter && FPainter->isActive();
}

bool TTARN2LIBPrinter::SetupDialogExecute(QWidget* Parent)
{
    // The dialog edits the device's own QPrinter, so accepted choices are in force at once. Only
    // the name kept beside it and the cached figures have to follow.
    QPrintDialog dialog(&Printer(), Parent);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    if (platform::UIServices().ExecModal(&dialog) != QDialog::Accepted)
        return false;
    const QString chosen = Printer().printerName();
    // A name that is not in the list is not taken over, since PrinterIndex could not find it; the
    // previous name then stays.
    if (!chosen.isEmpty() && InstalledPrinters().Names.contains(chosen))
        Device().Name = chosen;
    ClearMargins();
    DropICCanvas();
    return true;
}

void TTARN2LIBPrinter::AssignTo(TTARN2LIBCustomPrinter& Dest)
{
    // The queue is switched first, because SetPrinterData checks the record against the target's
    // driver and abilities. Assigning afterwards would filter the settings by the wrong printer.
    if (auto* printer = dynamic_cast<TTARN2LIBPrinter*>(&Dest))
        printer->SetPrinterIndex(PrinterIndex());
    TTARN2LIBCustomPrinter::AssignTo(Dest);
}

// --- The PDF writer -----------------------------------------------------------------------------

int ScreenPixelsPerInch()
{
    // A screen can be asked only under a GUI application. A console program, or one without a
    // screen, gets 96.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return std::max(1, qRound(screen->logicalDotsPerInchX()));
    return 96;
}

TPrinterMargins PdfPageGeometry(const TPrinterMargins& Stored, TPrinterOrientation Orientation, int ScreenDpi)
{
    // The stored sheet is upright and the result is as printed. For landscape, 21000 × 29700 with
    // margins of 500 gives a sheet of 29700 × 21000 and an area of 28700 × 20000.
    TPrinterMargins m = Stored;
    if (m.sheetWidth <= 0)
        m.sheetWidth = 21000;
    if (m.sheetHeight <= 0)
        m.sheetHeight = 29700;
    // The axes are swapped after the default size is filled in, so a landscape sheet without
    // dimensions becomes A4 on its side. The margin checks below then work on the final axes.
    if (Orientation == TPrinterOrientation::poLandscape)
        m = TransposedMargins(m);
    // Margins the dialog's unbounded edits let through count as none on their axis.
    if (m.LeftMarg < 0 || m.RightMarg < 0 || qint64(m.LeftMarg) + m.RightMarg >= m.sheetWidth)
        m.LeftMarg = m.RightMarg = 0;
    // Each axis is judged on its own: bad vertical margins are zeroed without touching the
    // horizontal ones. The sum is taken in 64 bits because two large values could overflow an int.
    if (m.TopMarg < 0 || m.BottomMarg < 0 || qint64(m.TopMarg) + m.BottomMarg >= m.sheetHeight)
        m.TopMarg = m.BottomMarg = 0;
    m.sheetAreaW = m.sheetWidth - m.LeftMarg - m.RightMarg;
    m.sheetAreaH = m.sheetHeight - m.TopMarg - m.BottomMarg;
    // The stored resolution is replaced, so the geometry follows the screen of this computer and
    // not the one the settings were saved on.
    m.lpx = ScreenDpi;
    m.lpy = ScreenDpi;
    return m;
}

QString PdfTimeStamp(double Now)
{
    platform::TFormatSettings fs = platform::TFormatSettings::Invariant();
    fs.ShortDateFormat = QStringLiteral("dd-mm-yyyy");
    fs.LongTimeFormat = QStringLiteral("hh:mm");
    fs.DateSeparator = u'-';
    fs.TimeSeparator = u':';
    QString stamp = platform::DateTimeToStr(Now, fs);
    // The stamp goes into a file name, so the colon and the space are replaced: " 14:07" becomes
    // "g14m07". It has no seconds, and two documents made in the same minute get the same stamp.
    stamp.replace(u':', u'm');
    stamp.replace(u' ', u'g');
    return stamp;
}

QString MailErrorText(int Code)
{
    static const char16_t* const texts[] = {
        u"Nieznany błąd.",
        u"",
        u"Nie udało się otworzyć programu pocztowego.",
        u"There was no default logon, and the user failed to log on successfully when the logon dialog box was "
        u"displayed.",
        u"Za mało miejsca na dysku na zapisanie załacznika.",
        u"There was insufficient memory to proceed.",
        u"Dostęp zabroniony.",
        u"Nieznany błąd.",
        u"The user had too many sessions open simultaneously.",
        u"There were too many file attachments in the message.",
        u"There were too many recipients of the message.",
        u"An attachment could not be located at the specified path. Either the drive letter was invalid, the path "
        u"was not found on that drive, or the file was not found in that path.",
        u"The specified attachment could not be opened.",
        u"An attachment could not be written to a temporary file. Check directory permissions.",
        u"The recipient could not be resolved to any address. The recipient might not exist or might be unknown.",
        u"The recipient type in the message was invalid.",
        u"A matching message could not be found.",
        u"An invalid message identifier.",
        u"The text in the message was too large.",
        u"An invalid session handle.",
        u"Type not supported.",
        u"The recipient requested has not been or could not be resolved to a unique address list entry.",
        u"Message in use.",
        u"Błąd sieciowy",
        u"The value of the EditFields parameter was outside the range of 0 through 4.",
        u"One or more of the recipients in the address list was not valid.",
        u"The operation was not supported by the underlying messaging system.",
    };
    // The code is the index into the table, so the order of the texts must not change. Codes
    // outside it get the first text, the unknown error.
    if (Code < 0 || Code >= int(std::size(texts)))
        return QString::fromUtf16(texts[0]);
    return QString::fromUtf16(texts[Code]);
}

int MailErrorCodeOfExitStatus(int ExitStatus)
{
    // Translates the mail tool's exit status into an index of MailErrorText, with -1 for success.
    // Status 2 becomes 11 (attachment not found), 5 becomes 12 (attachment not opened), and a
    // status not listed becomes 0, the unknown error.
    switch (ExitStatus) {
    case 0:
        return -1;
    case 2:
        return 11;
    case platform::MailToolMissing:
        return 2;
    case 5:
        return 12;
    default:
        return 0;
    }
}

namespace {

QStringList& KeptFiles()
{
    static QStringList files;
    return files;
}

} // namespace

void KeepUntilExit(const QString& FileName)
{
    static bool hooked = false;
    // The clean-up can be hooked only once an application object exists. A file named earlier
    // still goes into the list and is covered as soon as a later call installs the hook.
    if (!hooked && QCoreApplication::instance()) {
        qAddPostRoutine(RemoveFilesKeptUntilExit);
        hooked = true;
    }
    if (!KeptFiles().contains(FileName))
        KeptFiles().append(FileName);
}

QStringList FilesKeptUntilExit()
{
    return KeptFiles();
}

void RemoveFilesKeptUntilExit()
{
    // A file that is already gone is not reported; only one that still exists after the attempt is
    // logged.
    for (const QString& file : std::as_const(KeptFiles()))
        if (!QFile::remove(file) && QFileInfo::exists(file))
            qCWarning(lcPrint) << "cannot remove" << file;
    // The list is emptied whatever happened, so a file that could not be removed is not tried
    // again.
    KeptFiles().clear();
}

TTARN2LIBPDFPrinter::TTARN2LIBPDFPrinter() : FID(QStringLiteral("WPPDFPrinter"))
{
    // The default is an upright A4 sheet with margins of 5 mm on each side.
    FPrinterMargins2.sheetWidth = 21000;
    FPrinterMargins2.sheetHeight = 29700;
    FPrinterMargins2.LeftMarg = FPrinterMargins2.TopMarg = FPrinterMargins2.RightMarg = FPrinterMargins2.BottomMarg =
        500;
    FPrinterMargins2.lpx = FPrinterMargins2.lpy = ScreenPixelsPerInch();
}

TTARN2LIBPDFPrinter::~TTARN2LIBPDFPrinter()
{
    // The painter must end before the writer it paints on is destroyed. The output goes to the
    // memory buffer, so closing here writes nothing to disk.
    platform::LogNeverThrow(lcPrint(), "closing a PDF document", [this] {
        if (FPainter && FPainter->isActive())
            FPainter->end();
    });
    FPainter.reset();
    FPDF.reset();
}

QPainter* TTARN2LIBPDFPrinter::Canvas()
{
    return FPainter && FPainter->isActive() ? FPainter.get() : nullptr;
}

void TTARN2LIBPDFPrinter::SetOrientation(TPrinterOrientation Value)
{
    // Only the flag changes. The stored sheet stays upright, and PrinterMargins turns it when it
    // is next asked.
    FOrientation = Value;
    ClearMarginsCache();
}

void TTARN2LIBPDFPrinter::SetStoredSheet(const TPrinterMargins& Value)
{
    FPrinterMargins2 = Value;
    ClearMarginsCache();
}

TPrinterMargins TTARN2LIBPDFPrinter::PrinterMargins()
{
    // As in the queue printer, a resolution of 0 means the figures have to be worked out again.
    if (FPrinterMargins.lpx == 0)
        FPrinterMargins = PdfPageGeometry(FPrinterMargins2, FOrientation, ScreenPixelsPerInch());
    return FPrinterMargins;
}

QString TTARN2LIBPDFPrinter::PDFFileName() const
{
    // With a requested name this is the name as it was set; the path a job really writes, which
    // may carry a number, is in FCurrentFileName.
    return FPDFFileName.isEmpty() ? FCurrentFileName : FPDFFileName;
}

void TTARN2LIBPDFPrinter::SetPDFFileName(const QString& Value)
{
    // The lock protects only a name that is already there: the first name set is accepted even
    // while locked.
    if (!FPDFFileName.isEmpty() && FPDFFileNameLock)
        return;
    FPDFFileName = core::RemoveInvalidPathChars(Value);
}

QString TTARN2LIBPDFPrinter::TargetFolder() const
{
    // A file wanted for mailing alone, neither opened nor shown in its folder, goes to the
    // temporary folder even when another folder is configured.
    const bool onlyMailed = FSendEmail && !FAutoLaunch && !FOpenFolderAfterSave;
    QString folder = FTempFolderPDF || onlyMailed ? core::GetTempFolder() : FFolderPDF;
    // The current folder is never a target: no folder, or a relative one, is taken in
    // the documents folder.
    if (folder.isEmpty())
        folder = core::GetPersonalDir();
    else if (QDir::isRelativePath(folder))
        folder = core::AddPathDelimiter(core::GetPersonalDir()) + folder;
    // The result ends with a delimiter, so callers can append a file name directly.
    return core::AddPathDelimiter(folder);
}

namespace {

// True when something (a file, a folder, a link, even a dangling one) has the name.
bool NameTaken(const QString& path)
{
    // QFileInfo::exists follows links and says no for a dangling one, hence the second test.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Taken sends the caller on to the next number. Failed means the name is free but cannot be
// created, which another number would not cure.
enum class TReserve { Reserved, Taken, Failed };

// Reserves the name by creating the file exclusively: a link planted there, or a file
// made meanwhile, makes the creation fail and the caller go to the next name.
TReserve ReserveName(const QString& path)
{
    if (NameTaken(path))
        return TReserve::Taken;
    QFile file(path);
    // The empty file stays behind to hold the name until EndDoc fills it; Abort recognises it by
    // its zero size.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return TReserve::Reserved;
    // Asking again separates losing a race for the name from a folder that cannot be written to.
    return NameTaken(path) ? TReserve::Taken : TReserve::Failed;
}

// Makes the folder of the file when it is missing, one level only.
void MakeFolderOf(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // The result of mkdir is not looked at: if the folder could not be made, the reservation that
    // follows fails as well.
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
}

QString ChangeExtension(const QString& name, const QString& ext)
{
    // Cuts at the last dot only: "Umowa.v2.PDF" with "(1).PDF" becomes "Umowa.v2(1).PDF".
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot >= 0 ? name.left(dot) : name) + ext;
}

} // namespace

QString TTARN2LIBPDFPrinter::ChooseFileName()
{
    const QString folder = TargetFolder();
    if (!FPDFFileName.isEmpty()) {
        QString name = FPDFFileName;
        // A requested name may carry its own folder, which then takes the place of the target
        // folder. The slash stays with the folder part, so the two can simply be joined again.
        const qsizetype slash = name.lastIndexOf(u'/');
        QString base = name.mid(slash + 1);
        QString dir = slash >= 0 ? name.left(slash + 1) : folder;
        if (QDir::isRelativePath(dir))
            dir = core::AddPathDelimiter(core::AddPathDelimiter(core::GetPersonalDir()) + dir);
        const qsizetype dot = base.lastIndexOf(u'.');
        // The check ignores letter case: "Umowa.pdf" stays as it is, while "Umowa.v2" becomes
        // "Umowa.v2.PDF".
        if (dot < 0 || platform::UpperCase(base.mid(dot)) != u".PDF")
            base += QStringLiteral(".PDF");
        // Applies to the file's own name only: "a;b.PDF" becomes "a_b.PDF", and the folder is left
        // alone because the file must still be found there.
        if (FSendEmail)
            for (QChar& c : base)
                if (c == u',' || c == u':' || c == u';' || c == u'\\')
                    c = u'_';
        MakeFolderOf(dir + base);
        // The numbers run in the file's own name, never in its folder.
        for (int attempt = 0;; ++attempt) {
            // The first try is the plain name, then "Umowa(1).PDF", then "Umowa(2).PDF" and so on
            // until one is free.
            if (attempt == 1)
                base = ChangeExtension(base, QStringLiteral("(1).PDF"));
            else if (attempt > 1) {
                const QString from = QStringLiteral("(%1).PDF").arg(attempt - 1);
                const qsizetype at = base.indexOf(from);
                if (at < 0)
                    break;
                base.replace(at, from.size(), QStringLiteral("(%1).PDF").arg(attempt));
            }
            switch (ReserveName(dir + base)) {
            case TReserve::Reserved:
                return dir + base;
            case TReserve::Failed:
                // The write at the end names the reason (a missing parent folder).
                return dir + base;
            case TReserve::Taken:
                // Leaves only the switch; the loop goes on with the next number.
                break;
            }
        }
        return dir + base;
    }
    for (int attempt = 1;; ++attempt) {
        // The stamp is read again for each try, so when the minute turns during the search the
        // name follows it. Numbering starts at (2), since the unnumbered name counts as the first.
        const QString stamp = PdfTimeStamp(platform::Now());
        const QString name = attempt == 1 ? QStringLiteral("PDFFormul_%1.PDF").arg(stamp)
                                          : QStringLiteral("PDFFormul_%1(%2).PDF").arg(stamp).arg(attempt);
        const QString path = folder + name;
        if (attempt == 1)
            MakeFolderOf(path);
        const TReserve reserved = ReserveName(path);
        // A failed reservation also ends the search, as otherwise the loop would never finish in a
        // folder that cannot be written to.
        if (reserved != TReserve::Taken)
            return path;
    }
}

void TTARN2LIBPDFPrinter::StartPage()
{
    const TPrinterMargins m = PrinterMargins();
    if (!FPainter->isActive())
        return;
    // The clip rectangle is taken in the painter's current coordinates, so the shift left from the
    // previous sheet has to go first.
    FPainter->resetTransform();
    FPainter->setClipping(false);
    // The printable area, in device pixels, is the clip; drawing starts at its
    // top-left corner as on a printer whose origin is the printable area.
    const QRect area(
        QPoint(ToPixels(m.LeftMarg, m.lpx), ToPixels(m.TopMarg, m.lpy)),
        QPoint(ToPixels(m.sheetWidth - m.RightMarg, m.lpx) - 1, ToPixels(m.sheetHeight - m.BottomMarg, m.lpy) - 1));
    // QRect includes its last pixel, hence the -1 on the far edges. On A4 with margins of 500 at
    // 96 dpi the clip runs from pixel 19 to 774. It is set before the shift below, or it would be
    // moved a second time.
    FPainter->setClipRect(area);
    FPainter->translate(area.topLeft());
}

void TTARN2LIBPDFPrinter::BeginDoc()
{
    const QString fileName = ChooseFileName();
    // Remembered apart from the requested name, because EndDoc and Abort need the exact path that
    // was reserved.
    FCurrentFileName = fileName;
    FPDFFilesCreatedList.append(fileName);

    const TPrinterMargins m = PrinterMargins();
    FBuffer = std::make_unique<QBuffer>();
    FBuffer->open(QIODevice::WriteOnly);
    FPDF = std::make_unique<QPdfWriter>(FBuffer.get());
    FPDF->setCreator(platform::UIServices().ApplicationTitle());
    FPDF->setTitle(FTitle);
    // The writer gets the same resolution that StartPage uses to turn millimetres into pixels; a
    // different one would scale the margins and the drawing.
    FPDF->setResolution(m.lpx);
    const QPageSize size(QSizeF(m.sheetWidth / 100.0, m.sheetHeight / 100.0), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    // Portrait is right for landscape sheets too: the width and height are already swapped, and
    // Landscape would swap them back. The margins are zero because StartPage applies them through
    // its clip and shift.
    FPDF->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    FPainter = std::make_unique<QPainter>();
    // On failure the objects are released from the painter down to the buffer, each before the one
    // it writes to.
    if (!FPainter->begin(FPDF.get())) {
        FPainter.reset();
        FPDF.reset();
        FBuffer.reset();
        throw platform::Exception(QStringLiteral("Nie można utworzyć pliku PDF \"%1\".").arg(fileName));
    }
    // Set only once the painter runs; NewPage, EndDoc and Abort act only while it is on.
    FPrinting = true;
    StartPage();
}

void TTARN2LIBPDFPrinter::NewPage()
{
    if (!FPrinting || !FPainter)
        return;
    FPainter->resetTransform();
    FPainter->setClipping(false);
    FPDF->newPage();
    // The new sheet needs its own clip and origin, since the previous ones were just cleared.
    StartPage();
}

void TTARN2LIBPDFPrinter::SendMailOfFile(const QString& FileName)
{
    const QString body = QStringLiteral("To jest plik PDF z formularzem utworzony programem \"%1\".")
                             .arg(platform::UIServices().ApplicationTitle());
    // The recipient is left empty for the user to fill in; the document title becomes the subject.
    const int status = platform::UIServices().SendMail(QString(), FTitle, body, FileName);
    // The mail program reads the file after the hand-off: it stays in the private
    // temporary folder until the program ends, whether the hand-off worked or not.
    if (!FOpenFolderAfterSave && !FAutoLaunch)
        KeepUntilExit(FileName);
    const int code = MailErrorCodeOfExitStatus(status);
    // -1 is success, and code 1 has an empty text, so there would be nothing to show.
    if (code < 0 || code == 1)
        return;
    core::AppMessageBox(MailErrorText(code), QStringLiteral("UWAGA!"), platform::MB_ICONERROR);
}

void TTARN2LIBPDFPrinter::EndDoc()
{
    if (!FPrinting)
        return;
    // Cleared first, so that a second EndDoc, or an Abort after an error below, does not touch
    // objects already released.
    FPrinting = false;
    const QString fileName = FCurrentFileName;
    // Ending the painter is what completes the PDF in the buffer; the bytes are complete only
    // after this.
    FPainter->end();
    FPainter.reset();
    FPDF.reset();
    const QByteArray bytes = FBuffer->data();
    FBuffer.reset();
    QString error;
    // A failed save throws here, so a file that was not written is never opened, shown or mailed.
    if (!SaveWholeFile(fileName, bytes, error))
        throw platform::Exception(error);

    if (FAutoLaunch)
        platform::UIServices().OpenDocument(fileName);
    // The list also holds files of earlier jobs that ended while this option was off, so one job
    // with it on can show a whole series at once.
    if (FOpenFolderAfterSave) {
        if (FPDFFilesCreatedList.isEmpty()) {
            core::OpenFolderAndSelectFile(fileName);
        } else {
            // Each folder once, in an order that ignores letter case, with all its files.
            std::map<QString, QStringList> byFolder;
            QStringList folders;
            for (const QString& file : std::as_const(FPDFFilesCreatedList)) {
                const QString folder = QFileInfo(file).absolutePath();
                // Must come before the lookup below, which creates the entry; the other way round
                // no folder would ever be listed.
                if (!byFolder.count(folder))
                    folders.append(folder);
                if (!byFolder[folder].contains(file))
                    byFolder[folder].append(file);
            }
            // The map's own order depends on letter case, so the folders are kept and sorted in a
            // separate list. The sort is stable, so folders that compare equal stay in the order
            // they were first met.
            std::stable_sort(folders.begin(), folders.end(),
                             [](const QString& a, const QString& b) { return platform::AnsiCompareText(a, b) < 0; });
            for (const QString& folder : std::as_const(folders))
                core::OpenFolderAndSelectFiles(folder, byFolder[folder]);
        }
    }
    if (FSendEmail)
        SendMailOfFile(fileName);
    // The files have been shown, so the next series starts with an empty list.
    if (FOpenFolderAfterSave)
        FPDFFilesCreatedList.clear();
}

void TTARN2LIBPDFPrinter::Abort()
{
    if (!FPrinting)
        return;
    FPrinting = false;
    // Ending the painter finishes the PDF in the buffer only, and the buffer is then thrown away.
    if (FPainter && FPainter->isActive())
        FPainter->end();
    FPainter.reset();
    FPDF.reset();
    FBuffer.reset();
    // The name was reserved by an empty file of our own; a file with content is not ours.
    const QFileInfo reserved(FCurrentFileName);
    if (reserved.isFile() && !reserved.isSymLink() && reserved.size() == 0)
        QFile::remove(FCurrentFileName);
    // Otherwise a later job would ask the file manager to select a file that is not there.
    FPDFFilesCreatedList.removeAll(FCurrentFileName);
}

QByteArray TTARN2LIBPDFPrinter::PrinterData()
{
    // The upright stored sheet is written, not the turned and corrected PrinterMargins, so saving
    // and loading do not turn the sheet again.
    const TPrinterMargins& s = FPrinterMargins2;
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    QString text;
    const auto line = [&text](const QString& key, const QString& value) {
        text += key + u'=' + value + QStringLiteral("\r\n");
    };
    line(QStringLiteral("lpx"), QString::number(s.lpx));
    line(QStringLiteral("lpy"), QString::number(s.lpy));
    line(QStringLiteral("Width"), QString::number(s.sheetWidth));
    line(QStringLiteral("Height"), QString::number(s.sheetHeight));
    line(QStringLiteral("MargLeft"), QString::number(s.LeftMarg));
    line(QStringLiteral("MargTop"), QString::number(s.TopMarg));
    line(QStringLiteral("MargRight"), QString::number(s.RightMarg));
    line(QStringLiteral("MargBottom"), QString::number(s.BottomMarg));
    line(QStringLiteral("AutoLaunch"), flag(FAutoLaunch));
    line(QStringLiteral("OpenFolder"), flag(FOpenFolderAfterSave));
    line(QStringLiteral("SendEmail"), flag(FSendEmail));
    // Written for landscape only; SetPrinterData reads a missing line as portrait.
    if (FOrientation == TPrinterOrientation::poLandscape)
        line(QStringLiteral("Orientation"), QStringLiteral("1"));
    line(QStringLiteral("TempFolder"), flag(FTempFolderPDF));
    line(QStringLiteral("FolderPDF"), FFolderPDF);
    line(QStringLiteral("FileNameMask"), FFileNameMask);
    if (FUsePrinter) {
        line(QStringLiteral("UsePrinter"), QStringLiteral("1"));
        line(QStringLiteral("PrinterID"), FPrinterID);
        line(QStringLiteral("PrinterDriverID"), FPrinterDriverID);
    }
    QByteArray data = core::StrToUTF8Hex(text);
    // The pattern printer's record follows in its own coding. Hex digits contain no comma, so the
    // first comma marks the border when reading.
    if (FUsePrinter)
        data += ',' + FPrinterData;
    return data;
}

void TTARN2LIBPDFPrinter::SetPrinterData(const QByteArray& Value)
{
    // The part before the first comma is this printer's own record; what follows is the pattern
    // printer's, kept as it came.
    const qsizetype comma = Value.indexOf(',');
    const QString text = core::UTF8HexToStr(comma >= 0 ? Value.left(comma) : Value);
    platform::TStringList lines;
    lines.SetText(text);
    const auto has = [&lines](const QString& key) { return lines.IndexOfName(key) >= 0; };
    const auto value = [&lines](const QString& key) { return lines.Values(key); };
    const auto number = [&value](const QString& key, int32_t& field) {
        bool ok = false;
        const int n = value(key).trimmed().toInt(&ok);
        // A missing or unreadable number leaves the field at its present value, unlike the flags
        // below, which fall back to fixed defaults.
        if (ok)
            field = n;
    };
    SetOrientation(value(QStringLiteral("Orientation")) == u"1" ? TPrinterOrientation::poLandscape
                                                                : TPrinterOrientation::poPortrait);
    TPrinterMargins& s = FPrinterMargins2;
    number(QStringLiteral("lpx"), s.lpx);
    number(QStringLiteral("lpy"), s.lpy);
    number(QStringLiteral("Width"), s.sheetWidth);
    number(QStringLiteral("Height"), s.sheetHeight);
    number(QStringLiteral("MargLeft"), s.LeftMarg);
    number(QStringLiteral("MargTop"), s.TopMarg);
    number(QStringLiteral("MargRight"), s.RightMarg);
    number(QStringLiteral("MargBottom"), s.BottomMarg);
    FAutoLaunch = value(QStringLiteral("AutoLaunch")) == u"1";
    FSendEmail = value(QStringLiteral("SendEmail")) == u"1";
    const QString temp = value(QStringLiteral("TempFolder"));
    // A missing or empty line counts as yes, so the temporary folder is left only when the record
    // says so.
    FTempFolderPDF = temp == u"1" || temp.isEmpty();
    // A missing line means yes, but a line with an empty value means no. That is why the presence
    // of the key is tested separately here.
    FOpenFolderAfterSave = !has(QStringLiteral("OpenFolder")) || value(QStringLiteral("OpenFolder")) == u"1";
    FFolderPDF = value(QStringLiteral("FolderPDF"));
    FFileNameMask = value(QStringLiteral("FileNameMask"));
    FUsePrinter = value(QStringLiteral("UsePrinter")) == u"1";
    // When no pattern printer is used, the three pattern fields keep their previous values;
    // PrinterData does not write them then.
    if (FUsePrinter) {
        FPrinterID = value(QStringLiteral("PrinterID"));
        FPrinterDriverID = value(QStringLiteral("PrinterDriverID"));
        if (comma >= 0)
            FPrinterData = Value.mid(comma + 1);
    }
    ClearMarginsCache();
}

void TTARN2LIBPDFPrinter::SetSourcePrinter(TTARN2LIBPrinter* Value)
{
    if (!Value)
        return;
    // A printer that cannot answer leaves what was taken before the failure.
    platform::LogNeverThrow(lcPrint(), "taking a pattern printer", [&] {
        // Only the pattern is copied here. FUsePrinter is not switched on, and PrinterData leaves
        // the pattern out until it is.
        FPrinterID = Value->ID();
        FPrinterDriverID = Value->DriverID();
        FPrinterMargins2 = Value->PrinterMargins();
        FPrinterData = Value->PrinterData();
        FOrientation = Value->Orientation();
        // A printer in landscape reports its sheet turned, while the stored one must be upright:
        // 29700 × 21000 is put back to 21000 × 29700. PdfPageGeometry turns it again from
        // FOrientation.
        if (FOrientation == TPrinterOrientation::poLandscape)
            FPrinterMargins2 = TransposedMargins(FPrinterMargins2);
    });
    // Outside the guarded block, so the cache is dropped even when the pattern was taken only in
    // part.
    ClearMarginsCache();
}

bool TTARN2LIBPDFPrinter::SetupDialogExecute(QWidget* Parent)
{
    return ExecutePdfPrinterSetup(*this, Parent);
}

} // namespace print
