// The printer of the print system over a Qt printer writing PDF (no print queue needed),
// the margins from device capabilities, its settings record, and printer classes by name.
#include "print/engine/printerclasses.h"
#include "tests/print/engine/print_fixture.h"
#include "tests/support/testkit.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace {

using print::TPrinterMargins;
using print::TPrinterOrientation;
using print::TTARN2LIBPrinter;

// A printer that records which of its setters ran, in order.
class TRecordingPrinter : public print::TTARN2LIBCustomPrinter
{
public:
    // Both pointers are borrowed and may be null, so a test passes only what it wants to observe.
    // Whatever it does pass has to outlive the printer, because the setters and the destructor
    // write through them.
    explicit TRecordingPrinter(QStringList* log = nullptr, bool* freed = nullptr) : Log(log), Freed(freed) { }
    // Raising the flag here is how a test sees the exact ReleaseRef call that destroys the object.
    // It cannot ask the printer itself once it is gone.
    ~TRecordingPrinter() override
    {
        if (Freed)
            *Freed = true;
    }
    QPainter* Canvas() override { return nullptr; }
    // pcOrientation is left out on purpose of the copy test: AssignTo still passes the orientation
    // on, so the expected log ends with Orientation=1 even for a source that does not report that
    // capability.
    print::TPrinterCapabilities Capabilities() override { return print::pcCopies | print::pcCollation; }
    bool Collate() override { return true; }
    int Copies() override { return 3; }
    QString ID() override { return QStringLiteral("rec"); }
    TPrinterOrientation Orientation() override { return TPrinterOrientation::poLandscape; }
    QByteArray PrinterData() override { return "AB"; }
    TPrinterMargins PrinterMargins() override { return {}; }
    // The bool reaches arg() as an integer, so true is logged as "Collate=1", not "Collate=true".
    void SetCollate(bool v) override { Note(QStringLiteral("Collate=%1").arg(v)); }
    void SetCopies(int v) override { Note(QStringLiteral("Copies=%1").arg(v)); }
    void SetID(const QString& v) override { Note(QStringLiteral("ID=") + v); }
    // The enum is logged as its number; poLandscape gives "Orientation=1", the text the copy test
    // compares with.
    void SetOrientation(TPrinterOrientation v) override { Note(QStringLiteral("Orientation=%1").arg(int(v))); }
    void SetPrinterData(const QByteArray& v) override { Note(QStringLiteral("PrinterData=") + QString::fromLatin1(v)); }
    void BeginDoc() override { }
    QString DriverID() override { return {}; }
    void EndDoc() override { }
    void Abort() override { }
    void NewPage() override { }
    bool PauseInclude() override { return true; }
    bool Printing() override { return false; }
    bool SetupDialogExecute(QWidget*) override { return false; }

    QStringList* Log;
    bool* Freed;

private:
    // Without a log the entry is dropped, which lets the same class serve as a silent source and
    // as a recorded target.
    void Note(const QString& s)
    {
        if (Log)
            Log->append(s);
    }
};

class PrinterTest : public printtest::PrintEngineTest
{
protected:
    void SetUp() override
    {
        PrintEngineTest::SetUp();
        device.Printer->setOutputFormat(QPrinter::PdfFormat);
        device.Printer->setOutputFileName(Path(QStringLiteral("printed.pdf")));
        // A fixed paper size keeps the expected sheet sizes independent of the defaults of the
        // machine running the tests.
        device.Printer->setPageSize(QPageSize(QPageSize::A4));
    }
    // The tests hand this device to a printer by address and also change its QPrinter directly. As
    // a fixture member it outlives the printers, which are locals of the test bodies.
    print::TPrinterDevice device;
};

TEST(PrinterMarginsOfCaps, RoundedLeftAndTopTruncatedRightAndBottom)
{
    struct Row
    {
        // Inputs: dots per inch, unprintable offset and full sheet width in pixels, printable
        // width in whole millimetres.
        int lpx, offX, physW, horzMM;
        // Expected results in hundredths of a millimetre. A pixel count converts as px * 2540 /
        // lpx, so 4960 px at 600 dpi is 20997.33 and becomes 20997, while the area is simply 201 *
        // 100 = 20100.
        int left, sheet, area, right;
    };
    // The right margin is sheet minus area minus the truncated offset, not minus the rounded left
    // margin. With 3 px at 5080 dpi the left margin is 2, but the right one is 53340 - 20900 - 1 =
    // 32439. The last row shows that a negative result is kept: 20997 - 21000 - 0 = -3.
    const Row rows[] = {
        // 600 dpi, 100 px offset: 423.33 rounds to 423; right = 20997 - 20100 - 423.
        {600, 100, 4960, 201, 423, 20997, 20100, 474},
        // 5080 dpi: 1 px is 0.5 units, rounded to even (0) but truncated to 0 as well.
        {5080, 1, 106680, 209, 0, 53340, 20900, 32440},
        // 3 px: 1.5 rounds to 2, truncates to 1.
        {5080, 3, 106680, 209, 2, 53340, 20900, 32439},
        {300, 0, 2480, 210, 0, 20997, 21000, -3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lpx);
        // Each value is passed for both axes, so the top and bottom margins can be checked against
        // the left and right columns.
        const TPrinterMargins m = print::MarginsFromDeviceCaps(row.lpx, row.lpx, row.offX, row.offX, row.physW,
                                                               row.physW, row.horzMM, row.horzMM);
        EXPECT_EQ(m.LeftMarg, row.left);
        EXPECT_EQ(m.TopMarg, row.left);
        EXPECT_EQ(m.sheetWidth, row.sheet);
        EXPECT_EQ(m.sheetAreaW, row.area);
        EXPECT_EQ(m.RightMarg, row.right);
        EXPECT_EQ(m.BottomMarg, row.right);
        EXPECT_EQ(m.lpx, row.lpx);
    }
}

TEST_F(PrinterTest, QueuesAreChosenByNameFromTheList)
{
    TTARN2LIBPrinter printer(&device);
    printer.SetID(QStringLiteral("Biuro"));
    EXPECT_EQ(printer.ID(), u"Biuro");
    EXPECT_EQ(printer.PrinterIndex(), 0);
    // Choosing by index and choosing by name move the same selection, so ID() follows the index at
    // once.
    printer.SetPrinterIndex(2);
    EXPECT_EQ(printer.ID(), u"Ącki");
    // An unknown name does not keep the previous queue: it clears the selection, leaving an empty
    // ID and index -1.
    printer.SetID(QStringLiteral("Brak"));
    EXPECT_EQ(printer.ID(), QString());
    EXPECT_EQ(printer.PrinterIndex(), -1);
    // The global device starts on the default queue of the list.
    TTARN2LIBPrinter global;
    EXPECT_EQ(global.ID(), u"Kadry");
    EXPECT_EQ(global.PrinterIndex(), 1);
}

TEST_F(PrinterTest, MarginsFollowThePaperAndTheOrientation)
{
    TTARN2LIBPrinter printer(&device);
    device.Printer->setPageMargins(QMarginsF(10, 5, 10, 5), QPageLayout::Millimeter);
    const TPrinterMargins portrait = printer.PrinterMargins();
    // Qt keeps page sizes and margins in whole points: 595 pt, 28 pt, 14 pt.
    EXPECT_EQ(portrait.lpx, device.Printer->resolution());
    // The tolerance covers the rounding to points: 595 pt is 595 * 2540 / 72 = 20990, ten units
    // short of 21000, and 28 pt is 988 instead of 1000.
    EXPECT_NEAR(portrait.sheetWidth, 21000, 15);
    EXPECT_NEAR(portrait.sheetHeight, 29700, 15);
    EXPECT_NEAR(portrait.LeftMarg, 1000, 15);
    EXPECT_NEAR(portrait.TopMarg, 500, 15);
    // The tolerance is wider here, a full millimetre. In points the area is 595 - 28 - 28 = 539
    // pt, about 19015.
    EXPECT_NEAR(portrait.sheetAreaW, 19000, 100);
    // Cached until the orientation changes.
    EXPECT_EQ(printer.PrinterMargins(), portrait);
    printer.SetOrientation(TPrinterOrientation::poLandscape);
    EXPECT_EQ(printer.Orientation(), TPrinterOrientation::poLandscape);
    const TPrinterMargins landscape = printer.PrinterMargins();
    EXPECT_NEAR(landscape.sheetWidth, 29700, 15);
    EXPECT_NEAR(landscape.sheetHeight, 21000, 15);
}

TEST_F(PrinterTest, AJobWritesItsPagesAndICModeNone)
{
    TTARN2LIBPrinter printer(&device);
    printer.SetTitle(QStringLiteral("Wydruk formularzy"));
    // In this mode BeginDoc supplies a canvas for measuring text, but the whole BeginDoc, NewPage,
    // EndDoc sequence leaves no file behind.
    printer.SetICMode(true);
    printer.BeginDoc();
    ASSERT_NE(printer.Canvas(), nullptr);
    EXPECT_GT(QFontMetrics(printer.Canvas()->font(), printer.Canvas()->device()).horizontalAdvance(u"Zeznanie"_qs), 0);
    printer.NewPage();
    printer.EndDoc();
    EXPECT_FALSE(printer.Printing());
    // This has to be checked before the real job below, which writes to the same path.
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("printed.pdf"))));

    // Leaving the mode also drops its canvas, so there is none until the next BeginDoc.
    printer.SetICMode(false);
    EXPECT_EQ(printer.Canvas(), nullptr);
    printer.BeginDoc();
    EXPECT_TRUE(printer.Printing());
    ASSERT_NE(printer.Canvas(), nullptr);
    printer.Canvas()->drawText(100, 100, QStringLiteral("strona 1"));
    // BeginDoc already opened the first page, so a single NewPage makes the two pages that pdfinfo
    // reports.
    printer.NewPage();
    printer.Canvas()->drawText(100, 100, QStringLiteral("strona 2"));
    printer.EndDoc();
    EXPECT_FALSE(printer.Printing());
    const QString file = Path(QStringLiteral("printed.pdf"));
    ASSERT_TRUE(QFileInfo::exists(file));
    // The page count and title are checked only where pdfinfo could be run; elsewhere the
    // existence of the file has to be enough.
    if (printtest::RunPdfTool(QStringLiteral("pdfinfo"), {file}).Ran) {
        EXPECT_EQ(printtest::PdfInfoValue(file, QStringLiteral("Pages")), u"2");
        EXPECT_EQ(printtest::PdfInfoValue(file, QStringLiteral("Title")), u"Wydruk formularzy");
    }
    EXPECT_TRUE(printer.PauseInclude());
}

TEST_F(PrinterTest, WithoutAPrinterTheJobDoesNotStart)
{
    // The empty list has to be in place before the device below is created, so that the device
    // finds no queue to start on.
    platform::ScopedService<print::PrinterListService> none{[] { return print::TPrinterListing{}; }};
    print::TPrinterDevice native;
    // The native format is what makes a queue necessary; a job written to PDF would not need one.
    native.Printer->setOutputFormat(QPrinter::NativeFormat);
    TTARN2LIBPrinter printer(&native);
    EXPECT_EQ(printer.ID(), QString());
    EXPECT_EQ(testsupport::MessageOf([&] { printer.BeginDoc(); }), u"Wybrana drukarka jest nieprawidłowa");
    EXPECT_FALSE(printer.Printing());
}

TEST_F(PrinterTest, CopiesAndCollationFollowTheCapabilities)
{
    TTARN2LIBPrinter printer(&device);
    printer.SetCopies(3);
    printer.SetCollate(true);
    // Whether copies are supported depends on the Qt print engine in use, so both outcomes are
    // accepted. Without the capability the setters have no effect and the getters report 1 and
    // false.
    if (printer.Capabilities() & print::pcCopies) {
        EXPECT_EQ(printer.Copies(), 3);
        EXPECT_TRUE(printer.Collate());
    } else {
        EXPECT_EQ(printer.Copies(), 1);
        EXPECT_FALSE(printer.Collate());
    }
    EXPECT_TRUE(printer.Capabilities() & print::pcOrientation);
}

TEST_F(PrinterTest, TheSettingsRecordTravelsByFormatAndDriver)
{
    TTARN2LIBPrinter source(&device);
    // The driver ID joins the format number and the driver name with an underscore; the record
    // below holds the same two parts as separate fields.
    EXPECT_EQ(source.DriverID(), u"1_PDF");
    device.Printer->setPageSize(QPageSize(QPageSize::A5));
    device.Printer->setPageOrientation(QPageLayout::Landscape);
    device.Printer->setPageMargins(QMarginsF(7, 8, 9, 10), QPageLayout::Millimeter);
    device.Printer->setPageOrder(QPrinter::LastPageFirst);
    const QByteArray data = source.PrinterData();
    const auto record = print::ParsePrinterSettingsRecord(data);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Format, u"1");
    EXPECT_EQ(record->Driver, u"PDF");
    EXPECT_EQ(record->Value(QStringLiteral("PageSize")), u"A5");

    // The starting values differ from the source's A5, landscape and 7 mm left margin, so a
    // setting that travelled can be told from one that stayed.
    const auto fresh = [this](print::TPrinterDevice& d) {
        d.Printer->setOutputFormat(QPrinter::PdfFormat);
        d.Printer->setOutputFileName(Path(QStringLiteral("other.pdf")));
        d.Printer->setPageSize(QPageSize(QPageSize::A4));
        d.Printer->setPageMargins(QMarginsF(1, 1, 1, 1), QPageLayout::Millimeter);
    };
    // The same driver: everything.
    {
        print::TPrinterDevice other;
        fresh(other);
        TTARN2LIBPrinter target(&other);
        target.SetPrinterData(data);
        EXPECT_EQ(other.Printer->pageLayout().pageSize().id(), QPageSize::A5);
        EXPECT_EQ(target.Orientation(), TPrinterOrientation::poLandscape);
        EXPECT_EQ(other.Printer->pageOrder(), QPrinter::LastPageFirst);
        EXPECT_NEAR(other.Printer->pageLayout().margins(QPageLayout::Millimeter).left(), 7, 0.01);
    }
    // Another driver of the same format: the public fields only, the margins stay.
    {
        print::TPrinterDevice other;
        fresh(other);
        TTARN2LIBPrinter target(&other);
        QList<std::pair<QString, QString>> fields = record->Fields;
        for (auto& field : fields)
            if (field.first == u"Driver")
                field.second = QStringLiteral("HP LaserJet");
        // Only the driver name differs from the source's record. Page size and orientation still
        // arrive, but the left margin stays at 1 mm instead of becoming 7.
        target.SetPrinterData(print::WritePrinterSettingsRecord(fields));
        EXPECT_EQ(other.Printer->pageLayout().pageSize().id(), QPageSize::A5);
        EXPECT_EQ(target.Orientation(), TPrinterOrientation::poLandscape);
        EXPECT_NEAR(other.Printer->pageLayout().margins(QPageLayout::Millimeter).left(), 1, 0.01);
    }
    // Another format, a text that is not a record, or bad numbers: nothing changes.
    for (const QByteArray& text : QList<QByteArray>{
             core::StrToUTF8Hex(QStringLiteral("Format=2\r\nDriver=PDF\r\nPageSize=A5\r\nOrientation=1\r\n")),
             QByteArray("zzzz"), QByteArray("ABC"),
             core::StrToUTF8Hex(QStringLiteral("Format=1\r\nDriver=PDF\r\nPageSize=Nic\r\nOrientation=7\r\n"
                                               "Copies=-4\r\nMarginLeft=x\r\nResolution=0\r\n"))}) {
        // The texts fail at different stages: a valid record with a foreign format, text that is
        // not hex, an odd number of hex digits, and a record whose format and driver match but
        // whose values are each unusable.
        SCOPED_TRACE(text.left(40).toStdString());
        print::TPrinterDevice other;
        fresh(other);
        // Read before the record is applied, so that the Resolution=0 field can be shown to have
        // been ignored.
        const int resolution = other.Printer->resolution();
        TTARN2LIBPrinter target(&other);
        target.SetPrinterData(text);
        EXPECT_EQ(other.Printer->pageLayout().pageSize().id(), QPageSize::A4);
        EXPECT_EQ(target.Orientation(), TPrinterOrientation::poPortrait);
        EXPECT_EQ(other.Printer->resolution(), resolution);
        EXPECT_NEAR(other.Printer->pageLayout().margins(QPageLayout::Millimeter).left(), 1, 0.01);
    }
}

TEST(PrinterClasses, TheTwoNamesAndTheTestsOwn)
{
    for (const char* name : {"TTARN2LIBPrinter", "ttarn2libpdfprinter"}) {
        print::TTARN2LIBCustomPrinter* printer = print::CreatePrinterByClassName(QString::fromLatin1(name));
        ASSERT_NE(printer, nullptr) << name;
        // A created printer starts with no references, so this one pair of calls also destroys it.
        printer->AddRef();
        printer->ReleaseRef();
    }
    EXPECT_EQ(print::CreatePrinterByClassName(QStringLiteral("TPrinter")), nullptr);

    bool freed = false;
    // The registered factory refers to the local flag, so the class must be unregistered before
    // this test ends.
    print::RegisterPrinterClass(QStringLiteral("TRecordingPrinter"),
                                [&freed] { return new TRecordingPrinter(nullptr, &freed); });
    print::TTARN2LIBCustomPrinter* printer = print::CreatePrinterByClassName(QStringLiteral("TRecordingPrinter"));
    ASSERT_NE(printer, nullptr);
    printer->AddRef();
    // The count goes 0, 1, 2, then back to 1 with the printer still alive, and to 0, where the
    // last ReleaseRef deletes it.
    printer->AddRef();
    printer->ReleaseRef();
    EXPECT_FALSE(freed);
    printer->ReleaseRef();
    EXPECT_TRUE(freed);
    print::UnregisterPrinterClass(QStringLiteral("TRecordingPrinter"));
    EXPECT_EQ(print::CreatePrinterByClassName(QStringLiteral("TRecordingPrinter")), nullptr);
    // Unregistering a built-in class name has no effect; it can still be found afterwards.
    print::UnregisterPrinterClass(QStringLiteral("TTARN2LIBPrinter"));
    EXPECT_TRUE(print::FindPrinterClass(QStringLiteral("TTARN2LIBPrinter")));
}

TEST(PrinterClasses, AssignToCopiesInTheDesignsOrder)
{
    QStringList log;
    TRecordingPrinter source;
    TRecordingPrinter target(&log);
    source.AssignTo(target);
    // The settings data goes first because such a record can itself carry copies and orientation;
    // the single values set afterwards then have the last word. The source's ID "rec" is not
    // passed to this kind of target.
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("PrinterData=AB"), QStringLiteral("Copies=3"), QStringLiteral("Collate=1"),
                           QStringLiteral("Orientation=1")}));
}

TEST_F(PrinterTest, AssignToAnotherPrinterTakesTheQueueFirst)
{
    TTARN2LIBPrinter source(&device);
    // This is not the default queue "Kadry", so finding it in the target proves that it was
    // copied.
    source.SetID(QStringLiteral("Ącki"));
    source.SetOrientation(TPrinterOrientation::poLandscape);
    print::TPrinterDevice other;
    other.Printer->setOutputFormat(QPrinter::PdfFormat);
    TTARN2LIBPrinter target(&other);
    source.AssignTo(target);
    EXPECT_EQ(target.ID(), u"Ącki");
    EXPECT_EQ(target.Orientation(), TPrinterOrientation::poLandscape);
}

} // namespace

TEST_F(PrinterTest, AnAbortedJobEnds)
{
    TTARN2LIBPrinter printer(&device);
    printer.BeginDoc();
    ASSERT_TRUE(printer.Printing());
    printer.Canvas()->drawText(100, 100, QStringLiteral("strona 1"));
    // Abort alone ends the job and releases the canvas; no EndDoc follows it.
    printer.Abort();
    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(printer.Canvas(), nullptr);
    printer.Abort(); // nothing printing: nothing happens
    // The next job starts as usual.
    printer.BeginDoc();
    EXPECT_TRUE(printer.Printing());
    printer.EndDoc();
}
