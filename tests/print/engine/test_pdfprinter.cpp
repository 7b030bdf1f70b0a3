// The PDF printer: naming its files in a private folder, the page geometry and the file
// it writes (checked with qpdf and poppler), its settings text, and what it does after
// writing (folders shown, the mail hand-off and its answers).
#include "platform/runtime/clock.h"
#include "platform/runtime/datetime.h"
#include "print/engine/printerclasses.h"
#include "tests/print/engine/print_fixture.h"
#include "tests/support/testkit.h"

#include <QFileInfo>
#include <QPainter>

namespace {

using print::TPrinterMargins;
using print::TPrinterOrientation;
using print::TTARN2LIBPDFPrinter;

// Writes one document of the given pages, each filled black edge to edge.
void PdfWriteBlackPages(TTARN2LIBPDFPrinter& printer, int pages)
{
    // BeginDoc already opens the first page, so NewPage is called only between pages: not at all
    // for one page, once for two.
    printer.BeginDoc();
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer.NewPage();
        // An ASSERT in a helper leaves only the helper: EndDoc is then skipped and the calling
        // test goes on with its next line.
        ASSERT_NE(printer.Canvas(), nullptr);
        // The rectangle reaches far beyond the page on all sides, so whatever stays white was kept
        // clear by the printer and not by the drawing.
        printer.Canvas()->fillRect(QRect(-5000, -5000, 10000, 10000), Qt::black);
    }
    printer.EndDoc();
}

// One byte is enough to make a name taken, and a later test reads it back to see that the file was
// left alone.
void PdfTouch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// A printer that only writes: no folder shown, no mail.
void PdfQuiet(TTARN2LIBPDFPrinter& printer)
{
    // Showing the folder is on in a new printer, so it has to be switched off before EndDoc, where
    // the steps after writing run. A test that wants mail must switch it on after this call.
    printer.SetOpenFolderAfterSave(false);
    printer.SetAutoLaunch(false);
    printer.SetSendEmail(false);
}

class PdfPrinterTest : public printtest::PrintEngineTest
{ };

// --- Naming -------------------------------------------------------------------------------

TEST_F(PdfPrinterTest, NamedFilesGetTheExtensionAndTheNextFreeNumber)
{
    struct Row
    {
        const char* name;
        // Files put into the folder beforehand, so that their names are taken.
        QStringList existing;
        const char* written;
    };
    // An ending .pdf is accepted in lower case, while another ending stays part of the name and
    // gets .PDF added. Numbers are tried upwards from 1 and the first free one wins: with (1) and
    // (2) taken it is (3), with only (2) taken it is (1). A numbered name ends in .PDF even where
    // .pdf was asked for.
    const Row rows[] = {
        {"Zeznanie", {}, "Zeznanie.PDF"},
        {"Zeznanie.pdf", {}, "Zeznanie.pdf"},
        {"Zeznanie.txt", {}, "Zeznanie.txt.PDF"},
        {"Zeznanie", {"Zeznanie.PDF", "Zeznanie(1).PDF", "Zeznanie(2).PDF"}, "Zeznanie(3).PDF"},
        {"Zeznanie.pdf", {"Zeznanie.pdf"}, "Zeznanie(1).PDF"},
        {"Zeznanie", {"Zeznanie.PDF", "Zeznanie(2).PDF"}, "Zeznanie(1).PDF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh folder, removed at the end of the round; a shared one would let
        // files of earlier rows take the names the later rows expect.
        QTemporaryDir folder(Path(QStringLiteral("named-XXXXXX")));
        for (const QString& file : row.existing)
            PdfTouch(QDir(folder.path()).filePath(file));
        TTARN2LIBPDFPrinter printer;
        PdfQuiet(printer);
        // The name carries its full folder, so the rule that picks a folder for bare names does
        // not come into play.
        printer.SetPDFFileName(QDir(folder.path()).filePath(QString::fromUtf8(row.name)));
        PdfWriteBlackPages(printer, 1);
        EXPECT_EQ(printer.CurrentFileName(), QDir(folder.path()).filePath(QString::fromUtf8(row.written)));
        // A file created only to claim the name would be empty, so the size shows that the
        // document itself was written.
        EXPECT_GT(QFileInfo(printer.CurrentFileName()).size(), 100);
    }
}

TEST_F(PdfPrinterTest, ANameWithoutFolderGoesIntoTheFolderOfTheRule)
{
    TTARN2LIBPDFPrinter printer;
    PdfQuiet(printer);
    printer.SetPDFFileName(QStringLiteral("Wniosek"));
    PdfWriteBlackPages(printer, 1);
    // A new printer uses the temporary folder, so a bare name lands there.
    EXPECT_EQ(printer.CurrentFileName(), TempPath(QStringLiteral("Wniosek.PDF")));

    const QString chosen = Path(QStringLiteral("wybrany"));
    printer.SetTempFolderPDF(false);
    printer.SetFolderPDF(chosen); // missing: made, one level
    PdfWriteBlackPages(printer, 1);
    // The same name needs no number here, because only files in the target folder count as taken.
    EXPECT_EQ(printer.CurrentFileName(), chosen + QStringLiteral("/Wniosek.PDF"));
    // With folder showing off nothing empties this list, so it holds the files of both documents.
    EXPECT_EQ(printer.PDFFilesCreated().size(), 2);
}

TEST_F(PdfPrinterTest, MailedNamesLoseSeparatorsAndStayInTheTemporaryFolder)
{
    TTARN2LIBPDFPrinter printer;
    PdfQuiet(printer);
    // Must come after PdfQuiet, which switches mail off. With mail on, the temporary folder wins
    // over the folder chosen below.
    printer.SetSendEmail(true);
    printer.SetTempFolderPDF(false);
    printer.SetFolderPDF(Path(QStringLiteral("elsewhere")));
    printer.SetPDFFileName(QStringLiteral("PIT,11;ZUS ąę"));
    PdfWriteBlackPages(printer, 1);
    // Comma and semicolon each turn into an underscore; the space and the Polish letters stay.
    EXPECT_EQ(printer.CurrentFileName(), TempPath(QStringLiteral("PIT_11_ZUS ąę.PDF")));
    // Kept for the mail program until the program ends.
    EXPECT_TRUE(QFileInfo::exists(printer.CurrentFileName()));
    EXPECT_EQ(print::FilesKeptUntilExit(), QStringList{printer.CurrentFileName()});
    // Called by hand here to stand for the end of the program, which the test cannot wait for.
    print::RemoveFilesKeptUntilExit();
    EXPECT_FALSE(QFileInfo::exists(printer.CurrentFileName()));
}

TEST_F(PdfPrinterTest, GeneratedNamesCarryTheClocksStamp)
{
    // The time part is left out only at exactly midnight: 00:00 gives the bare date, while one
    // minute later gives g00m01. Seconds do not appear, so files made within one minute share a
    // stamp.
    EXPECT_EQ(print::PdfTimeStamp(platform::EncodeDateTime(2024, 3, 15, 14, 5, 0, 0)), u"15-03-2024g14m05");
    EXPECT_EQ(print::PdfTimeStamp(platform::EncodeDateTime(2024, 3, 15, 0, 0, 0, 0)), u"15-03-2024");
    EXPECT_EQ(print::PdfTimeStamp(platform::EncodeDateTime(2024, 3, 15, 0, 1, 0, 0)), u"15-03-2024g00m01");

    platform::ScopedClock clock(platform::EncodeDateTime(2024, 3, 15, 14, 5, 30, 0));
    TTARN2LIBPDFPrinter printer;
    PdfQuiet(printer);
    PdfWriteBlackPages(printer, 1);
    EXPECT_EQ(printer.CurrentFileName(), TempPath(QStringLiteral("PDFFormul_15-03-2024g14m05.PDF")));
    // Generated names count from 2, unlike named files: the second file within the minute is (2),
    // not (1).
    PdfWriteBlackPages(printer, 1);
    EXPECT_EQ(printer.CurrentFileName(), TempPath(QStringLiteral("PDFFormul_15-03-2024g14m05(2).PDF")));
    PdfWriteBlackPages(printer, 1);
    EXPECT_EQ(printer.CurrentFileName(), TempPath(QStringLiteral("PDFFormul_15-03-2024g14m05(3).PDF")));

    // This second clock takes over from the first while both are in scope. Locals are destroyed in
    // reverse order, so it goes before the one it covers.
    platform::ScopedClock midnight(platform::EncodeDateTime(2024, 3, 16, 0, 0, 0, 0));
    PdfWriteBlackPages(printer, 1);
    EXPECT_EQ(printer.CurrentFileName(), TempPath(QStringLiteral("PDFFormul_16-03-2024.PDF")));
}

TEST_F(PdfPrinterTest, APlantedLinkIsNotWrittenThrough)
{
    const QString victim = Path(QStringLiteral("victim.txt"));
    PdfTouch(victim);
    ASSERT_TRUE(QFile::link(victim, TempPath(QStringLiteral("Deklaracja.PDF"))));
    // This link leads nowhere. QFileInfo::exists follows links and reports such a name as absent,
    // so a check for existence alone would take it as free, and writing would create the target.
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("nothing-here")), TempPath(QStringLiteral("Deklaracja(1).PDF"))));

    TTARN2LIBPDFPrinter printer;
    PdfQuiet(printer);
    printer.SetPDFFileName(QStringLiteral("Deklaracja"));
    PdfWriteBlackPages(printer, 1);
    // The plain name and (1) are both held by links, so the first free number is 2.
    EXPECT_EQ(printer.CurrentFileName(), TempPath(QStringLiteral("Deklaracja(2).PDF")));
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The linked file still holds its single byte, so the document did not go through the link.
    EXPECT_EQ(file.readAll(), QByteArray("x"));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("nothing-here"))));
}

TEST_F(PdfPrinterTest, ALockedNameIsKeptAndInvalidCharactersGo)
{
    TTARN2LIBPDFPrinter printer;
    printer.SetPDFFileName(QStringLiteral("a|b?c"));
    // Characters not allowed in file names are dropped, not replaced: a|b?c becomes abc.
    EXPECT_EQ(printer.PDFFileName(), u"abc");
    printer.SetPDFFileNameLock(true);
    // While the lock is on the setter does nothing, so the earlier name stays until the lock is
    // released.
    printer.SetPDFFileName(QStringLiteral("inny"));
    EXPECT_EQ(printer.PDFFileName(), u"abc");
    printer.SetPDFFileNameLock(false);
    printer.SetPDFFileName(QString());
    EXPECT_EQ(printer.PDFFileName(), QString());
}

// --- Geometry and the file ------------------------------------------------------------------

TEST_F(PdfPrinterTest, PageGeometryFollowsTheStoredPortraitSheet)
{
    struct Row
    {
        TPrinterMargins stored; // width, height, left, top, right, bottom as stored
        TPrinterOrientation orientation;
        TPrinterMargins page;
    };
    // Sizes are in hundredths of a millimetre, so 21000 x 29700 is A4. The printable area is
    // derived here, not given: 21000 - 100 - 300 = 20600 wide.
    const auto sheet = [](int w, int h, int l, int t, int r, int b) {
        TPrinterMargins m;
        m.sheetWidth = w;
        m.sheetHeight = h;
        m.LeftMarg = l;
        m.TopMarg = t;
        m.RightMarg = r;
        m.BottomMarg = b;
        m.sheetAreaW = w - l - r;
        m.sheetAreaH = h - t - b;
        m.lpx = m.lpy = 96;
        return m;
    };
    const auto P = TPrinterOrientation::poPortrait;
    const auto L = TPrinterOrientation::poLandscape;
    // Landscape swaps the sides and moves each margin: stored top 200 becomes left, left 100 top,
    // bottom 400 right and right 300 bottom. Margins are judged in pairs: a left of -100 clears
    // the right one too but leaves top and bottom alone. A pair that uses up the whole side also
    // counts as 0, as in 20000 + 9700 = 29700.
    const Row rows[] = {
        {sheet(21000, 29700, 100, 200, 300, 400), P, sheet(21000, 29700, 100, 200, 300, 400)},
        {sheet(21000, 29700, 100, 200, 300, 400), L, sheet(29700, 21000, 200, 100, 400, 300)},
        {sheet(0, 29700, 500, 500, 500, 500), P, sheet(21000, 29700, 500, 500, 500, 500)},
        {sheet(0, 0, 500, 500, 500, 500), L, sheet(29700, 21000, 500, 500, 500, 500)},
        // A sheet not above 0 takes the default; margins that make no sense count as 0.
        {sheet(-15000, -100, 500, 500, 500, 500), P, sheet(21000, 29700, 500, 500, 500, 500)},
        {sheet(21000, 29700, -100, 500, 500, 500), P, sheet(21000, 29700, 0, 500, 0, 500)},
        {sheet(21000, 29700, 500, 20000, 500, 9700), P, sheet(21000, 29700, 500, 0, 500, 0)},
        {sheet(21000, 29700, 15000, 500, 6000, 500), P, sheet(21000, 29700, 0, 500, 0, 500)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.stored.sheetWidth << " x " << row.stored.sheetHeight << " "
                                        << row.stored.LeftMarg << "/" << row.stored.TopMarg);
        EXPECT_EQ(print::PdfPageGeometry(row.stored, row.orientation, 96), row.page);
    }
}

TEST_F(PdfPrinterTest, ANewPrinterHasTheDefaultsOfTheDesign)
{
    TTARN2LIBPDFPrinter printer;
    EXPECT_EQ(printer.ID(), u"WPPDFPrinter");
    EXPECT_EQ(printer.DriverID(), u"400");
    EXPECT_TRUE(printer.TempFolderPDF());
    EXPECT_FALSE(printer.AutoLaunch());
    EXPECT_TRUE(printer.OpenFolderAfterSave());
    EXPECT_FALSE(printer.SendEmail());
    EXPECT_EQ(printer.Capabilities(), print::pcOrientation);
    // The capabilities list orientation only, so copies and collation are accepted by the setters
    // but have no effect: the reads stay at 1 and false.
    printer.SetCopies(4);
    printer.SetCollate(true);
    EXPECT_EQ(printer.Copies(), 1);
    EXPECT_FALSE(printer.Collate());
    EXPECT_FALSE(printer.PauseInclude());
    const TPrinterMargins m = printer.PrinterMargins();
    EXPECT_EQ(m.sheetWidth, 21000);
    // 21000 less the two default side margins of 500 each.
    EXPECT_EQ(m.sheetAreaW, 20000);
    EXPECT_EQ(m.lpx, print::ScreenPixelsPerInch());
    printer.SetOrientation(TPrinterOrientation::poLandscape);
    EXPECT_EQ(printer.PrinterMargins().sheetWidth, 29700);
}

TEST_F(PdfPrinterTest, TheFileHasTheSheetAndNothingOutsideThePrintableArea)
{
    TTARN2LIBPDFPrinter printer;
    PdfQuiet(printer);
    printer.SetTitle(QStringLiteral("Zeznanie roczne"));
    printer.SetPDFFileName(Path(QStringLiteral("portrait")));
    EXPECT_FALSE(printer.Printing());
    // Written out instead of calling the helper, so that Printing can be checked while the
    // document is open.
    printer.BeginDoc();
    EXPECT_TRUE(printer.Printing());
    printer.Canvas()->fillRect(QRect(-5000, -5000, 10000, 10000), Qt::black);
    printer.NewPage();
    printer.Canvas()->fillRect(QRect(-5000, -5000, 10000, 10000), Qt::black);
    printer.EndDoc();
    EXPECT_FALSE(printer.Printing());
    const QString portrait = Path(QStringLiteral("portrait.PDF"));

    const printtest::ToolRun check =
        printtest::RunPdfTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), portrait});
    // Skipping here leaves out the rest of the test as well, the landscape part included.
    if (!check.Ran)
        GTEST_SKIP() << "qpdf is not installed";
    EXPECT_EQ(check.ExitCode, 0) << check.Output.toStdString();
    EXPECT_EQ(printtest::PdfInfoValue(portrait, QStringLiteral("Pages")), u"2");
    // Qt writes the media box in whole points: A4 is 595 x 842.
    EXPECT_TRUE(printtest::PdfInfoValue(portrait, QStringLiteral("Page size")).startsWith(u"595 x 842"))
        << printtest::PdfInfoValue(portrait, QStringLiteral("Page size")).toStdString();
    EXPECT_EQ(printtest::PdfInfoValue(portrait, QStringLiteral("Title")), u"Zeznanie roczne");

    // At 254 dpi one pixel is 0.1 mm: the 5 mm margins are 50 pixels wide.
    const QImage image = printtest::RenderFirstPage(portrait, 254, Path(QStringLiteral("portrait-page")));
    ASSERT_FALSE(image.isNull());
    EXPECT_NEAR(image.width(), 2100, 1);
    // 0 is black and 255 white; the limits of 200 and 50 leave room for smoothing by the renderer.
    // The lambda refers to the portrait image, which is why the landscape checks below call qGray
    // themselves.
    const auto grey = [&image](int x, int y) { return qGray(image.pixel(x, y)); };
    EXPECT_GT(grey(20, 20), 200);
    // 45 lies five pixels inside the white margin and 56, used below, six pixels inside the black
    // area, so a rounding of a pixel or two at the edge does no harm.
    EXPECT_GT(grey(45, 1000), 200);
    EXPECT_GT(grey(2100 - 45, 1000), 200);
    EXPECT_GT(grey(1000, 2970 - 45), 200);
    EXPECT_LT(grey(56, 56), 50);
    EXPECT_LT(grey(2100 - 56, 2970 - 56), 50);

    printer.SetOrientation(TPrinterOrientation::poLandscape);
    // This is a copy: the new margins reach the printer only through SetStoredSheet. They are
    // given for the upright sheet even though the printer is already set to landscape.
    TPrinterMargins stored = printer.StoredSheet();
    stored.LeftMarg = 100;
    stored.TopMarg = 200;
    stored.RightMarg = 300;
    stored.BottomMarg = 400;
    printer.SetStoredSheet(stored);
    printer.SetPDFFileName(Path(QStringLiteral("landscape")));
    PdfWriteBlackPages(printer, 1);
    const QString landscape = Path(QStringLiteral("landscape.PDF"));
    EXPECT_TRUE(printtest::PdfInfoValue(landscape, QStringLiteral("Page size")).startsWith(u"842 x 595"));
    const QImage wide = printtest::RenderFirstPage(landscape, 254, Path(QStringLiteral("landscape-page")));
    ASSERT_FALSE(wide.isNull());
    EXPECT_NEAR(wide.width(), 2970, 1);
    // Landscape margins: left 2 mm, top 1 mm, right 4 mm, bottom 3 mm.
    EXPECT_GT(qGray(wide.pixel(15, 500)), 200);
    // The left margin is the stored top of 200, which is 2 mm or 20 pixels: white at 15, black at
    // 25. The other three sides are checked in the same way, five pixels to either side of the
    // edge.
    EXPECT_LT(qGray(wide.pixel(25, 500)), 50);
    EXPECT_GT(qGray(wide.pixel(500, 5)), 200);
    EXPECT_LT(qGray(wide.pixel(500, 15)), 50);
    EXPECT_GT(qGray(wide.pixel(2970 - 35, 500)), 200);
    EXPECT_LT(qGray(wide.pixel(2970 - 45, 500)), 50);
    EXPECT_GT(qGray(wide.pixel(500, 2100 - 25)), 200);
    EXPECT_LT(qGray(wide.pixel(500, 2100 - 35)), 50);
}

TEST_F(PdfPrinterTest, AFileThatCannotBeWrittenFailsTheEnd)
{
    TTARN2LIBPDFPrinter printer;
    PdfQuiet(printer);
    // Two folder levels are missing, and the printer makes no more than one.
    printer.SetPDFFileName(Path(QStringLiteral("missing/parent/Zeznanie")));
    printer.BeginDoc();
    // The failure shows at EndDoc, not at BeginDoc, and its message must not be empty. The printer
    // has to leave its printing state even so.
    EXPECT_FALSE(testsupport::MessageOf([&] { printer.EndDoc(); }).isEmpty());
    EXPECT_FALSE(printer.Printing());
}

// --- The settings text ----------------------------------------------------------------------

TEST_F(PdfPrinterTest, TheSettingsTextOfANewPrinter)
{
    // The expected text below holds for this resolution, so a different screen stops the test here
    // instead of giving a puzzling mismatch.
    ASSERT_EQ(print::ScreenPixelsPerInch(), 96);
    TTARN2LIBPDFPrinter printer;
    EXPECT_EQ(printer.PrinterData(),
              QByteArray("6C70783D39360D0A6C70793D39360D0A57696474683D32313030300D0A4865696768743D32393730300D0A4D6172"
                         "674C6566743D3530300D0A4D617267546F703D3530300D0A4D61726752696768743D3530300D0A4D617267426F"
                         "74746F6D3D3530300D0A4175746F4C61756E63683D300D0A4F70656E466F6C6465723D310D0A53656E64456D61"
                         "696C3D300D0A54656D70466F6C6465723D310D0A466F6C6465725044463D0D0A46696C654E616D654D61736B3D"
                         "0D0A"));
}

TEST_F(PdfPrinterTest, TheSettingsTextReadsBackAndFillsGaps)
{
    TTARN2LIBPDFPrinter source;
    // These values differ from those of a new printer, so a setting that is not carried over
    // cannot pass by matching a default.
    source.SetOrientation(TPrinterOrientation::poLandscape);
    source.SetAutoLaunch(true);
    source.SetOpenFolderAfterSave(false);
    source.SetSendEmail(true);
    source.SetTempFolderPDF(false);
    source.SetFolderPDF(QStringLiteral("/srv/pdf/Źródła"));
    source.SetFileNameMask(QStringLiteral("%s"));
    TPrinterMargins sheet = source.StoredSheet();
    sheet.sheetWidth = 14800;
    source.SetStoredSheet(sheet);

    TTARN2LIBPDFPrinter copy;
    copy.SetPrinterData(source.PrinterData());
    // Comparing the two texts covers the settings in one go; the reads below confirm that values
    // really arrived and were not lost on both sides alike.
    EXPECT_EQ(copy.PrinterData(), source.PrinterData());
    EXPECT_EQ(copy.Orientation(), TPrinterOrientation::poLandscape);
    EXPECT_EQ(copy.FolderPDF(), u"/srv/pdf/Źródła");
    EXPECT_EQ(copy.StoredSheet().sheetWidth, 14800);

    // Keys that are absent: open the folder, use the temporary folder; bad numbers keep
    // what was there.
    const QString text = QStringLiteral("lpx=abc\r\nWidth=\r\nHeight=12x\r\nMargLeft=700\r\nSendEmail=1\r\n");
    // Read into a printer that already has other values, to tell two cases apart. An absent key
    // goes to its default: AutoLaunch was true and becomes false, the folder becomes empty. An
    // unusable number keeps the old value: the empty Width leaves 14800 and 12x leaves 29700,
    // while MargLeft=700 is taken.
    copy.SetPrinterData(core::StrToUTF8Hex(text));
    EXPECT_TRUE(copy.OpenFolderAfterSave());
    EXPECT_TRUE(copy.TempFolderPDF());
    EXPECT_TRUE(copy.SendEmail());
    EXPECT_FALSE(copy.AutoLaunch());
    EXPECT_EQ(copy.Orientation(), TPrinterOrientation::poPortrait);
    EXPECT_EQ(copy.StoredSheet().lpx, source.StoredSheet().lpx);
    EXPECT_EQ(copy.StoredSheet().sheetWidth, 14800);
    EXPECT_EQ(copy.StoredSheet().sheetHeight, 29700);
    EXPECT_EQ(copy.StoredSheet().LeftMarg, 700);
    EXPECT_EQ(copy.FolderPDF(), QString());
}

TEST_F(PdfPrinterTest, APatternPrinterTravelsWithTheText)
{
    TTARN2LIBPDFPrinter printer;
    // Only the first comma separates the printer's own hex text from the pattern printer's data.
    // That data may hold commas itself, so ABCDEF,12 comes back whole.
    printer.SetPrinterData(core::StrToUTF8Hex(QStringLiteral(
                               "UsePrinter=1\r\nPrinterID=Kadry\r\nPrinterDriverID=1_PDF\r\nOpenFolder=0\r\n"))
                           + ",ABCDEF,12");
    EXPECT_TRUE(printer.UsePrinter());
    EXPECT_EQ(printer.PrinterID(), u"Kadry");
    EXPECT_EQ(printer.PrinterDriverID(), u"1_PDF");
    EXPECT_EQ(printer.PatternPrinterData(), QByteArray("ABCDEF,12"));
    EXPECT_FALSE(printer.OpenFolderAfterSave());
    // Writing puts the comma and the pattern data back behind the printer's own settings
    // unchanged.
    EXPECT_TRUE(printer.PrinterData().endsWith(",ABCDEF,12"));
}

// --- After writing ----------------------------------------------------------------------------

TEST_F(PdfPrinterTest, FilesOfOneRunAreShownOncePerFolder)
{
    const QString upper = Path(QStringLiteral("Beta"));
    const QString lower = Path(QStringLiteral("alfa"));
    TTARN2LIBPDFPrinter printer;
    PdfQuiet(printer);
    printer.SetTempFolderPDF(false);
    // The folders alternate on purpose, so the grouping asserted below cannot come from the order
    // of writing alone.
    for (const QString& name :
         {upper + QStringLiteral("/one"), lower + QStringLiteral("/two"), upper + QStringLiteral("/three")}) {
        printer.SetPDFFileName(name);
        PdfWriteBlackPages(printer, 1);
    }
    // Files are still collected while showing is off; they wait for the first document written
    // with it on.
    EXPECT_EQ(ui.CountOf(QStringLiteral("ShowItemsInFolder")), 0);
    printer.SetOpenFolderAfterSave(true);
    printer.SetPDFFileName(lower + QStringLiteral("/four"));
    PdfWriteBlackPages(printer, 1);

    const QList<testsupport::UICall> shown = ui.CallsNamed(QStringLiteral("ShowItemsInFolder"));
    // Four files in two folders give two calls, with the files of each folder in the order
    // written. The folders are sorted without regard to case: alfa comes before Beta although Beta
    // was used first and a capital B sorts before a small a by character code.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].Args.value(0), lower);
    EXPECT_EQ(shown[0].Args.mid(1),
              (QStringList{lower + QStringLiteral("/two.PDF"), lower + QStringLiteral("/four.PDF")}));
    EXPECT_EQ(shown[1].Args.value(0), upper);
    EXPECT_EQ(shown[1].Args.mid(1),
              (QStringList{upper + QStringLiteral("/one.PDF"), upper + QStringLiteral("/three.PDF")}));
    // Showing the files empties the list, so the next document starts a new run.
    EXPECT_TRUE(printer.PDFFilesCreated().isEmpty());

    // Opened in the viewer when asked.
    printer.SetAutoLaunch(true);
    PdfWriteBlackPages(printer, 1);
    // The name is still the one ending in /four, which is now taken, so the file gets a number;
    // the check asks the printer for the name instead of spelling it out.
    EXPECT_EQ(ui.CallsNamed(QStringLiteral("OpenDocument")).value(0).Args.value(0), printer.CurrentFileName());
}

TEST_F(PdfPrinterTest, TheMailCarriesTitleBodyAndTheLastFile)
{
    TTARN2LIBPDFPrinter printer;
    PdfQuiet(printer);
    printer.SetSendEmail(true);
    printer.SetTitle(QStringLiteral("PIT-37 za 2024"));
    printer.SetPDFFileName(QStringLiteral("PIT-37"));
    PdfWriteBlackPages(printer, 1);
    const QList<testsupport::UICall> mails = ui.CallsNamed(QStringLiteral("SendMail"));
    ASSERT_EQ(mails.size(), 1);
    // The document title serves as the subject and the file is passed by its full path; the first
    // argument stays empty.
    EXPECT_EQ(mails[0].Args,
              (QStringList{QString(), QStringLiteral("PIT-37 za 2024"),
                           QStringLiteral("To jest plik PDF z formularzem utworzony programem "
                                          "\"Formularze\"."),
                           TempPath(QStringLiteral("PIT-37.PDF"))}));
    // A mail handed over without an error brings up no message box.
    EXPECT_TRUE(ui.Boxes.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(TempPath(QStringLiteral("PIT-37.PDF"))));
}

TEST_F(PdfPrinterTest, EachMailAnswerHasItsBox)
{
    struct Row
    {
        int status;
        const char16_t* text; // nullptr: no box
    };
    const Row rows[] = {
        {0, nullptr},
        {1, u"Nieznany błąd."},
        {2,
         u"An attachment could not be located at the specified path. Either the drive letter was invalid, the "
         u"path was not found on that drive, or the file was not found in that path."},
        {3, u"Nie udało się otworzyć programu pocztowego."},
        {4, u"Nieznany błąd."},
        {5, u"The specified attachment could not be opened."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.status);
        // A recorder of its own for each row takes the place of the fixture's while it lives, so
        // the boxes of earlier rows are not counted again.
        testsupport::RecordingUI local;
        local.MailResults = {row.status};
        TTARN2LIBPDFPrinter printer;
        PdfQuiet(printer);
        printer.SetSendEmail(true);
        PdfWriteBlackPages(printer, 1);
        if (!row.text) {
            EXPECT_TRUE(local.Boxes.isEmpty());
            // Success has no box to inspect, so the checks below are for failed mails only.
            continue;
        }
        ASSERT_EQ(local.Boxes.size(), 1);
        EXPECT_EQ(local.Boxes[0].Text, QString::fromUtf16(row.text));
        EXPECT_EQ(local.Boxes[0].Caption, u"UWAGA!");
        // Only the icon bits are compared; the mask leaves out the other flags, such as those for
        // the buttons.
        EXPECT_EQ(local.Boxes[0].Flags & platform::MB_ICONMASK, platform::MB_ICONERROR);
        // Failed or not, the file waits for the mail program until the program ends.
        EXPECT_TRUE(QFileInfo::exists(printer.CurrentFileName()));
    }
    // Status 1 has no text of its own, yet its row above expects a box with the general message,
    // so the caller fills in for the empty text. An unknown status such as 99 gets that message
    // from this function directly.
    EXPECT_EQ(print::MailErrorText(1), QString());
    EXPECT_EQ(print::MailErrorText(23), u"Błąd sieciowy");
    EXPECT_EQ(print::MailErrorText(99), u"Nieznany błąd.");
}

} // namespace
