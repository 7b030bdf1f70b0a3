// End to end: a form definition and a filled document from files, one page drawn by
// the page-drawing tool into a PNG image and a PDF file.
#include "tests/support/filesizelimit.h"
#include "tests/support/testdata.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdint>
#include <gtest/gtest.h>

#ifdef FZ_PAGERENDER

namespace {

// Dark pixels (text) inside the rectangle.
int DarkPixels(const QImage& image, const QRect& r)
{
    int dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    return dark;
}

QString Data(const char* name)
{
    return testsupport::TestDataPath(QStringLiteral("older/") + QString::fromUtf8(name));
}

struct Outcome
{
    int code = -1;
    QString out;
    QString err;
};

// The program run to its end; with a file-size limit when fileSizeLimit > 0, and
// without a display (nor a platform chosen) when noDisplay.
Outcome Start(const QString& program, const QStringList& args, int64_t fileSizeLimit = 0, bool noDisplay = false)
{
    QProcess process;
    if (noDisplay) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(env);
    }
    if (fileSizeLimit > 0)
        testsupport::LimitFileSize(process, fileSizeLimit);
    process.start(program, args);
    Outcome run;
    if (!process.waitForFinished(60000))
        return run;
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

Outcome Tool(const QStringList& args, int64_t fileSizeLimit = 0, bool noDisplay = false)
{
    return Start(QStringLiteral(FZ_PAGERENDER), args, fileSizeLimit, noDisplay);
}

} // namespace

// Where no display is, the help and the drawing alike: the tool draws off screen.
TEST(PageRender, HelpExplainsTheToolWithoutADisplay)
{
    const Outcome run = Tool({QStringLiteral("--help")}, 0, true);
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("DEFINITION"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("--png")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("--pdf")));

    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("page1.png"));
    const Outcome drawn = Tool({QStringLiteral("--dpi"), QStringLiteral("50"), QStringLiteral("--png"), png,
                                Data("pagerender_form.xml"), Data("pagerender_doc.xml")},
                               0, true);
    EXPECT_EQ(drawn.code, 0) << drawn.err.toStdString();
    EXPECT_EQ(QImage(png).size(), QSize(413, 585));
}

TEST(PageRender, RefusesBadArguments)
{
    const QString form = Data("pagerender_form.xml");
    const QString doc = Data("pagerender_doc.xml");
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("x.png"));
    const struct
    {
        QStringList args;
        const char* message;
    } cases[] = {
        {{form}, "podaj plik definicji i plik dokumentu"},
        {{form, doc}, "podaj --png lub --pdf"},
        {{QStringLiteral("--page"), QStringLiteral("3"), QStringLiteral("--png"), png, form, doc}, "nie ma strony 3"},
        {{QStringLiteral("--dpi"), QStringLiteral("0"), QStringLiteral("--png"), png, form, doc}, "rozdzielczość"},
        {{QStringLiteral("--png"), png, form, dir.filePath(QStringLiteral("none.xml"))}, "Nie można otworzyć pliku"},
        {{QStringLiteral("--png"), png, doc, doc}, "Nie znaleziono definicji formularza TEST-1 ver.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Outcome run = Tool(c.args);
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(png));
}

TEST(PageRender, FirstPageAsImageAndPdf)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("page1.png"));
    const QString pdf = dir.filePath(QStringLiteral("page1.pdf"));
    const Outcome run = Tool({QStringLiteral("--page"), QStringLiteral("1"), QStringLiteral("--dpi"),
                              QStringLiteral("100"), QStringLiteral("--png"), png, QStringLiteral("--pdf"), pdf,
                              Data("pagerender_form.xml"), Data("pagerender_doc.xml")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();

    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    // A4 at 100 dpi.
    EXPECT_EQ(image.size(), QSize(827, 1169));
    const struct
    {
        int x, y;
        QColor color;
        const char* what;
    } points[] = {
        {100, 80, QColor(0, 255, 255), "rectangle filled with the brush"},
        {295, 79, QColor(0, 255, 255), "ellipse"},
        {60, 300, QColor(255, 0, 0), "bitmap, top left"},
        {100, 340, QColor(0, 0, 0), "bitmap, bottom right"},
        {216, 315, QColor(255, 0, 255), "SVG picture"},
        {700, 1000, QColor(255, 255, 255), "empty paper"},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(image.pixelColor(p.x, p.y), p.color);
    }
    // The document's name field is written into its label; the empty band below
    // the labels stays empty.
    EXPECT_GT(DarkPixels(image, QRect(39, 433, 315, 24)), 100);
    EXPECT_EQ(DarkPixels(image, QRect(39, 520, 315, 24)), 0);

    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    ASSERT_FALSE(qpdf.isEmpty()) << "qpdf is installed by scripts/setup";
    const Outcome check = Start(qpdf, {QStringLiteral("--check"), pdf});
    EXPECT_EQ(check.code, 0) << check.out.toStdString() << check.err.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("No syntax or stream encoding errors")));
    const Outcome pages = Start(qpdf, {QStringLiteral("--show-npages"), pdf});
    EXPECT_EQ(pages.out.trimmed(), QStringLiteral("1"));

    // The labels draw in the face the definition names, not in a fallback.
    const QString pdffonts = QStandardPaths::findExecutable(QStringLiteral("pdffonts"));
    ASSERT_FALSE(pdffonts.isEmpty()) << "pdffonts is installed by scripts/setup";
    const Outcome fonts = Start(pdffonts, {pdf});
    EXPECT_TRUE(fonts.out.contains(QStringLiteral("LiberationSans"))) << fonts.out.toStdString();
    EXPECT_FALSE(fonts.out.contains(QStringLiteral("DejaVu"))) << fonts.out.toStdString();

    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    ASSERT_FALSE(pdftoppm.isEmpty()) << "pdftoppm is installed by scripts/setup";
    const Outcome render = Start(pdftoppm,
                                 {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"),
                                  QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("back"))});
    ASSERT_EQ(render.code, 0) << render.err.toStdString();
    const QImage back(dir.filePath(QStringLiteral("back.png")));
    // pdftoppm rounds the page size up.
    ASSERT_NEAR(back.width(), image.width(), 1);
    ASSERT_NEAR(back.height(), image.height(), 1);
    // The PDF shows the same page.
    EXPECT_EQ(back.pixelColor(100, 80), QColor(0, 255, 255));
    EXPECT_EQ(back.pixelColor(216, 315), QColor(255, 0, 255));
    EXPECT_EQ(back.pixelColor(700, 1000), QColor(255, 255, 255));
}

// On a full disk (the page's PNG takes some 30 KB, its PDF some 10 KB): the tool says
// which file it could not write and why, fails, and leaves no file at all, neither
// under the name nor beside it.
TEST(PageRender, AFullDiskFailsWithoutAPartialFile)
{
    const struct
    {
        const char* option;
        int64_t limit;
    } cases[] = {{"--png", 16384}, {"--pdf", 4096}, {"--png", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + std::to_string(c.limit));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("strona"));
        const Outcome run = Tool(
            {QString::fromLatin1(c.option), file, Data("pagerender_form.xml"), Data("pagerender_doc.xml")}, c.limit);
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(
            run.err.contains(QStringLiteral("Nie można zapisać pliku ") + file + QStringLiteral(": File too large")))
            << run.err.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList());
    }
}

TEST(PageRender, SecondPage)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("page2.png"));
    const Outcome run =
        Tool({QStringLiteral("--page"), QStringLiteral("2"), QStringLiteral("--dpi"), QStringLiteral("50"),
              QStringLiteral("--png"), png, Data("pagerender_form.xml"), Data("pagerender_doc.xml")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QImage image(png);
    EXPECT_EQ(image.size(), QSize(413, 585));
    // The frame (2000..19000 x 2000..27000) in the first page's pen and brush, which
    // carry on into the second page as they were read.
    bool red = false;
    for (int x = 36; x <= 42; ++x)
        red = red || (image.pixelColor(x, 300).red() > 200 && image.pixelColor(x, 300).green() < 100);
    EXPECT_TRUE(red);
    EXPECT_EQ(image.pixelColor(200, 300), QColor(0, 255, 255));
    EXPECT_EQ(image.pixelColor(20, 300), QColor(255, 255, 255));
    // The amount field's visible text in its label.
    EXPECT_GT(DarkPixels(image, QRect(59, 79, 177, 12)), 20);
}

#endif
