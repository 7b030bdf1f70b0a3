// Drawing a page of a filled form at 150 dpi, ours against pdftoppm and mutool draw,
// each reference drawing the one-page PDF that fz-pagerender wrote of the same page.
// Two pages: the sample form's page 1 (few elements, where start-up counts most) and a
// generated page of 2,000 filled fields in framed cells.
//  - Drawing alone ("RATIO drawonly_mutool", the generated page): ours records the page
//    from the document and replays it into a QImage in this process (CPU time, median
//    of warm runs, the recording dropped before each); mutool draw loads, interprets and
//    rasterises the page without writing anything, its time per drawing taken as the
//    difference of the CPU time of one process drawing the page 11 times and of one
//    drawing it once, over 10 (so its start-up and first reading fall out).
//  - The whole process ("RATIO pagerender_pdftoppm", "RATIO pagerender_mutool", the
//    larger of the two pages' ratios of medians): every program starts afresh, reads its
//    input, draws and writes a PNG of 8 bits a channel. The time of a run is the CPU
//    time of the child process. The settings of each side, read back from the files
//    and checked before anything is timed:
//    - ours, fz-pagerender as shipped (Qt's PNG writer at its default, zlib's level 6):
//      a grey page as 8-bit indices into a table of greys, every row unfiltered (libpng
//      filters no palette rows); a page in colour as RGB with libpng's choice of filter
//      for every row (Qt's writer has no filter setting, and libpng filters RGB rows);
//    - mutool draw, asked for the same colours (-c gray on a grey page): grey or RGB,
//      every row unfiltered, zlib's level 6. On the grey page both sides write the same
//      bytes a pixel, unfiltered, at the same level; on the colour page ours pays for
//      the filters, which mutool leaves out, and no setting of Qt's writer avoids them;
//    - pdftoppm: RGB even when asked for grey, libpng's choice of filter for every row,
//      zlib's level 9; compared with ours writing RGB at level 9 (this program as a
//      child, drawing as fz-pagerender does and writing through the same Qt writer,
//      asked for its strongest compression), the same settings on both sides.
// Every side's picture is checked against ours: the same size, ink, the same blocks.
#include "bench/support.h"
#include "core/startup.h"
#include "model/startup.h"
#include "platform/os/memory.h"
#include "platform/os/processtimes.h"
#include "print/output/wholefile.h"
#include "print/page/filledform.h"
#include "tests/support/testdata.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

constexpr int kDpi = 150;
constexpr int kRounds = 7;

struct TPage
{
    const char* name;
    QString definition;
    QString document;
    QString pdf; // written by fz-pagerender
};

struct TProgram
{
    const char* name;
    QString path;
    // The arguments that draw the page into the PNG file, grey or RGB.
    QStringList (*arguments)(const TPage&, const QString& APng, bool AGrey);
    std::vector<double> cpu, wall;
};

// Ours as shipped: grey or RGB as the picture is, which the check below compares with
// what the references are told.
QStringList OursArguments(const TPage& APage, const QString& APng, bool)
{
    return {QStringLiteral("--page"), QStringLiteral("1"),     QStringLiteral("--dpi"),
            QString::number(kDpi),    QStringLiteral("--png"), APng,
            APage.definition,         APage.document};
}

// Ours writing RGB whatever the page: this program as a child (ChildDrawRgbPng).
QStringList OursRgbArguments(const TPage& APage, const QString& APng, bool)
{
    return {QStringLiteral("--draw-rgb-png"), APage.definition, APage.document, APng};
}

QStringList PdftoppmArguments(const TPage& APage, const QString& APng, bool)
{
    // pdftoppm adds ".png" to the name it is given.
    return {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"), QStringLiteral("-singlefile"),
            APage.pdf,            APng.chopped(4)};
}

QStringList MutoolArguments(const TPage& APage, const QString& APng, bool AGrey)
{
    QStringList args = {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"), QString::number(kDpi)};
    if (AGrey)
        args << QStringLiteral("-c") << QStringLiteral("gray");
    return args << QStringLiteral("-o") << APng << APage.pdf << QStringLiteral("1");
}

// The colour type of a PNG file: 0 grey, 2 RGB, 3 palette, 6 RGBA; -1 when unreadable.
int PngColourType(const QString& AFile)
{
    QFile file(AFile);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(26) : QByteArray();
    return head.size() == 26 ? int(uint8_t(head.at(25))) : -1;
}

// How a PNG file of 8 bits a channel was written: its colour type, the deflate level
// its zlib header tells (0 fastest, 1 fast, 2 zlib's default, 6; 3 strongest, 7 to 9)
// and how many of its rows are filtered; colour type -1 when unreadable.
struct TPngSettings
{
    int colourType = -1, level = -1, filteredRows = 0, rows = 0;
};

TPngSettings PngSettings(const QString& AFile)
{
    TPngSettings settings;
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly))
        return settings;
    const QByteArray bytes = file.readAll();
    QByteArray compressed;
    int width = 0, height = 0, colourType = -1;
    for (qsizetype at = 8; at + 12 <= bytes.size();) {
        const auto length = qsizetype(qFromBigEndian<quint32>(bytes.constData() + at));
        const QByteArray type = bytes.mid(at + 4, 4);
        if (type == "IHDR" && length == 13 && uint8_t(bytes.at(at + 16)) == 8) {
            width = int(qFromBigEndian<quint32>(bytes.constData() + at + 8));
            height = int(qFromBigEndian<quint32>(bytes.constData() + at + 12));
            colourType = uint8_t(bytes.at(at + 17));
        } else if (type == "IDAT") {
            compressed += bytes.mid(at + 8, length);
        }
        at += 12 + length;
    }
    const int channels = colourType == 2 ? 3 : colourType == 6 ? 4 : 1;
    const qsizetype stride = qsizetype(width) * channels + 1;
    QByteArray sized(4, '\0'); // qUncompress wants the inflated size first
    qToBigEndian<quint32>(quint32(stride * height), sized.data());
    const QByteArray rows = compressed.size() > 2 ? qUncompress(sized + compressed) : QByteArray();
    if (width < 1 || rows.size() != stride * height)
        return settings;
    settings.colourType = colourType;
    settings.level = uint8_t(compressed.at(1)) >> 6;
    settings.rows = height;
    for (int y = 0; y < height; ++y)
        settings.filteredRows += rows.at(y * stride) != 0 ? 1 : 0;
    return settings;
}

const char* LevelName(int ALevel)
{
    static const char* const names[] = {"fastest", "fast", "6", "7-9"};
    return ALevel >= 0 && ALevel <= 3 ? names[ALevel] : "?";
}

// Whether a PNG file holds 8 bits of grey a pixel: as grey, or as indices into a table
// of greys (ours, for a grey page).
bool GreyPng(const QString& AFile)
{
    const int type = PngColourType(AFile);
    return type == 0 || (type == 3 && QImage(AFile).allGray());
}

// Runs the program to its end; false (with what it said) when it failed.
bool Run(const QString& AProgram, const QStringList& AArguments, double* ACpu = nullptr, double* AWall = nullptr)
{
    QProcess process;
    const double before = platform::ChildProcessesCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    process.start(AProgram, AArguments);
    const bool finished = process.waitForFinished(300000);
    if (AWall)
        *AWall = double(timer.nsecsElapsed()) / 1e9;
    if (ACpu)
        *ACpu = platform::ChildProcessesCpuSeconds() - before;
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_pagerender: %s failed: %s\n", qPrintable(AProgram),
                     process.readAllStandardError().constData());
        return false;
    }
    return true;
}

// A page of 80 rows of 25 framed cells, each holding a filled text field.
bool WriteDensePage(const QString& ADefinition, const QString& ADocument)
{
    constexpr int kRows = 80, kColumns = 25;
    QByteArray form = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n<FDEF SYMBOL=\"GESTA-1\" VERSION=\"1\">\n"
                      "<C>\"Gęsta strona\"</C><SC>GESTA-1</SC><FV>1</FV><DC>\",\"</DC><TC>\" \"</TC>\n"
                      "<DP>\"1,1\"</DP><DPL>\"1=1\"</DPL>\n<GRAPH>\n<PD ID=\"1\"><R>0,0,21000,29700</R><CLX>0</CLX>\n"
                      "  <LY ID=\"2\"><S>Main</S><CP>Warstwa</CP></LY>\n  <PN ID=\"3\"><C>0</C><W>10</W></PN>\n"
                      "  <FN ID=\"4\"><C>0</C><N>\"Liberation Sans\"</N><W>400</W><CS>238</CS></FN>\n";
    QByteArray fields = "<FIELDSDEF>\n";
    QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n<DOCDATA ID=\"DOC-G\">\n"
                          "<FDS>\"GESTA-1\"</FDS><FDV>\"1\"</FDV><A>\"Gęsta\"</A><DC>\",\"</DC><TC>\" \"</TC>"
                          "<DTC>\"-\"</DTC><DTF>\"dd-MM-yyyy\"</DTF>\n";
    int id = 10;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column, id += 2) {
            const int x = 1000 + column * 760, y = 1000 + row * 346;
            const int n = row * kColumns + column + 1;
            form += QStringLiteral("  <RC ID=\"%1\"><R>%2,%3,%4,%5</R></RC>\n")
                        .arg(id)
                        .arg(x)
                        .arg(y)
                        .arg(x + 760)
                        .arg(y + 346)
                        .toUtf8();
            form += QStringLiteral("  <LL ID=\"%1\"><R>%2,%3,%4,%5</R><TX>x</TX></LL>\n")
                        .arg(id + 1)
                        .arg(x + 30)
                        .arg(y + 30)
                        .arg(x + 730)
                        .arg(y + 316)
                        .toUtf8();
            fields += QStringLiteral("  <SF ID=\"%1\"><S>P%2</S><GID>%3</GID><ML>20</ML></SF>\n")
                          .arg(100000 + n)
                          .arg(n)
                          .arg(id + 1)
                          .toUtf8();
            document += QStringLiteral("<S S=\"P%1\"><V>\"%2,%3\"</V></S>\n")
                            .arg(n)
                            .arg(n * 37 % 100000)
                            .arg(n % 100, 2, 10, QLatin1Char('0'))
                            .toUtf8();
        }
    form += "</PD>\n" + fields + "</FIELDSDEF>\n</GRAPH>\n</FDEF>\n</root>\n";
    document += "</DOCDATA>\n</root>\n";
    QString error;
    return print::SaveWholeFile(ADefinition, form, error) && print::SaveWholeFile(ADocument, document, error);
}

// Pixels that are not paper.
int64_t InkedPixels(const QImage& AImage)
{
    int64_t inked = 0;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            inked += qGray(AImage.pixel(x, y)) < 224 ? 1 : 0;
    return inked;
}

// The share of 6x6-pixel blocks of about the same mean grey. Blocks rather than single
// pixels: renderers differ in how dark they draw a hairline, not in where it lies.
double Agreement(const QImage& a, const QImage& b)
{
    constexpr int kBlock = 6;
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8), gb = b.convertToFormat(QImage::Format_Grayscale8);
    const auto mean = [](const QImage& g, int x0, int y0) {
        int sum = 0;
        for (int y = y0; y < y0 + kBlock; ++y)
            for (int x = x0; x < x0 + kBlock; ++x)
                sum += g.constScanLine(y)[x];
        return sum / (kBlock * kBlock);
    };
    int same = 0, all = 0;
    for (int y = 0; y + kBlock <= std::min(a.height(), b.height()); y += kBlock)
        for (int x = 0; x + kBlock <= std::min(a.width(), b.width()); x += kBlock) {
            ++all;
            same += std::abs(mean(ga, x, y) - mean(gb, x, y)) < 48 ? 1 : 0;
        }
    return all ? double(same) / all : 0;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The child of the comparison with pdftoppm: draws page 1 as fz-pagerender does and
// writes it through Qt's PNG writer at zlib's level 9, always RGB.
int ChildDrawRgbPng(const QString& ADefinition, const QString& ADocument, const QString& APng)
{
    core::StartUpCore();
    model::StartUpModel();
    int result = 0;
    {
        print::TFilledForm form;
        if (!form.Load(ADefinition, ADocument)) {
            std::fprintf(stderr, "bench_pagerender: %s\n", qPrintable(form.Error()));
            result = 1;
        } else {
            QImageWriter writer(APng, "png");
            writer.setCompression(100); // level 9, as pdftoppm
            if (!writer.write(form.RenderImage(1, kDpi).convertToFormat(QImage::Format_RGB32))) {
                std::fprintf(stderr, "bench_pagerender: cannot write %s\n", qPrintable(APng));
                result = 1;
            }
        }
    }
    model::ShutDownModel();
    core::ShutDownCore();
    return result;
}

// Ours and mutool drawing the page into memory, each warm: CPU seconds of one drawing.
// AImage gets our picture, for the check.
bool DrawOnly(const TPage& APage, const QString& AMutool, double& AOurs, double& AMutoolDraw, QImage& AImage)
{
    constexpr int kRuns = 7;
    {
        print::TFilledForm form;
        if (!form.Load(APage.definition, APage.document)) {
            std::fprintf(stderr, "bench_pagerender: %s\n", qPrintable(form.Error()));
            return false;
        }
        AOurs = bench::MedianSeconds(
            [&] {
                form.DocumentChanged(); // recorded again from the document
                AImage = form.RenderImage(1, kDpi);
            },
            kRuns);
    }
    constexpr int kDraws = 10;
    QStringList once = {
        QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"), QString::number(kDpi), APage.pdf,
        QStringLiteral("1")};
    QStringList more = once;
    QString pages = QStringLiteral("1");
    for (int i = 0; i < kDraws; ++i)
        pages += QStringLiteral(",1");
    more.last() = pages;
    std::vector<double> single, many;
    for (int round = 0; round < kRuns; ++round) {
        double cpu = 0;
        if (!Run(AMutool, once, &cpu))
            return false;
        single.push_back(cpu);
        if (!Run(AMutool, more, &cpu))
            return false;
        many.push_back(cpu);
    }
    AMutoolDraw = (Median(many) - Median(single)) / kDraws;
    return AMutoolDraw > 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool child = argc == 5 && std::strcmp(argv[1], "--draw-rgb-png") == 0;
    if (child) // starts as fz-pagerender does
        platform::GrowHeapInHugePages(size_t(30) << 20);
    QGuiApplication app(argc, argv);
    if (child)
        return ChildDrawRgbPng(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                               QString::fromLocal8Bit(argv[4]));
    const QTemporaryDir dir;
    const QString data = testsupport::TestDataPath(u"older/");
    std::vector<TPage> pages = {
        {"sample page 1", data + QStringLiteral("pagerender_form.xml"), data + QStringLiteral("pagerender_doc.xml"),
         dir.filePath(QStringLiteral("sample.pdf"))},
        {"2,000 fields", dir.filePath(QStringLiteral("dense_form.xml")), dir.filePath(QStringLiteral("dense_doc.xml")),
         dir.filePath(QStringLiteral("dense.pdf"))},
    };
    if (!WriteDensePage(pages[1].definition, pages[1].document)) {
        std::fprintf(stderr, "bench_pagerender: cannot write the generated page\n");
        return 1;
    }
    const QString shipped = QStringLiteral(FZ_PAGERENDER);
    TProgram programs[] = {
        {"ours", shipped, OursArguments, {}, {}},
        {"ours RGB", QCoreApplication::applicationFilePath(), OursRgbArguments, {}, {}},
        {"pdftoppm", QStandardPaths::findExecutable(QStringLiteral("pdftoppm")), PdftoppmArguments, {}, {}},
        {"mutool", QStandardPaths::findExecutable(QStringLiteral("mutool")), MutoolArguments, {}, {}},
    };
    for (const TProgram& program : programs)
        if (program.path.isEmpty()) {
            std::fprintf(stderr, "bench_pagerender: %s missing (scripts/setup)\n", program.name);
            return 1;
        }
    // Every picture is compared with ours: the same size (to the pixel that the
    // rounding of the page size may add), ink on it, and the same blocks.
    const auto same = [](const QImage& AOurs, const QImage& AOther, const char* AName) {
        const int64_t inked = InkedPixels(AOurs);
        if (inked < 1000 || std::abs(AOurs.width() - AOther.width()) > 1
            || std::abs(AOurs.height() - AOther.height()) > 1 || InkedPixels(AOther) < inked / 2
            || Agreement(AOurs, AOther) < 0.97) {
            std::fprintf(stderr, "bench_pagerender: ours and %s draw different pages\n", AName);
            return false;
        }
        return true;
    };

    double ratio[2] = {0, 0}; // pdftoppm, mutool: the larger over the pages
    for (TPage& page : pages) {
        if (!Run(shipped,
                 {QStringLiteral("--page"), QStringLiteral("1"), QStringLiteral("--pdf"), page.pdf, page.definition,
                  page.document}))
            return 1;
        // Ours first: whether it wrote grey tells what the references are asked for.
        std::vector<QImage> images;
        bool grey = false;
        for (TProgram& program : programs) {
            const QString png =
                dir.filePath(QString::fromUtf8(program.name).replace(u' ', u'_') + QStringLiteral(".png"));
            QFile::remove(png);
            if (!Run(program.path, program.arguments(page, png, grey)))
                return 1;
            if (&program == &programs[0])
                grey = GreyPng(png);
            const bool greyHere = grey && (&program == &programs[0] || &program == &programs[3]);
            if (greyHere ? !GreyPng(png) : PngColourType(png) != 2) {
                std::fprintf(stderr, "bench_pagerender: %s did not write an 8-bit %s PNG\n", program.name,
                             greyHere ? "grey" : "RGB");
                return 1;
            }
            images.emplace_back(png);
            program.cpu.clear();
            program.wall.clear();
        }
        // The settings each side wrote with; the sides compared must agree on the level,
        // and on the grey page (where Qt's writer can) on unfiltered rows as well.
        TPngSettings settings[std::size(programs)];
        std::printf("pagerender %s, PNG settings:", page.name);
        for (size_t i = 0; i < std::size(programs); ++i) {
            settings[i] = PngSettings(
                dir.filePath(QString::fromUtf8(programs[i].name).replace(u' ', u'_') + QStringLiteral(".png")));
            std::printf(" %s colour type %d, level %s, %d of %d rows filtered;", programs[i].name,
                        settings[i].colourType, LevelName(settings[i].level), settings[i].filteredRows,
                        settings[i].rows);
        }
        std::printf("\n");
        if (settings[0].level != settings[3].level || settings[1].level != settings[2].level
            || (grey && (settings[0].filteredRows != 0 || settings[3].filteredRows != 0))) {
            std::fprintf(stderr, "bench_pagerender: the sides compared wrote with different settings\n");
            return 1;
        }
        std::printf("pagerender %s: ours %dx%d, %lld inked pixels", page.name, images[0].width(), images[0].height(),
                    static_cast<long long>(InkedPixels(images[0])));
        for (size_t i = 1; i < images.size(); ++i)
            std::printf("; %s %dx%d, %.1f %% of blocks agree", programs[i].name, images[i].width(), images[i].height(),
                        Agreement(images[0], images[i]) * 100);
        std::printf("\n");
        for (size_t i = 1; i < images.size(); ++i)
            if (!same(images[0], images[i], programs[i].name))
                return 1;

        // Rounds of one run of each program in turn, so that a change of the
        // machine's load falls on all of them.
        for (int round = 0; round < kRounds; ++round)
            for (TProgram& program : programs) {
                double cpu = 0, wall = 0;
                if (!Run(program.path,
                         program.arguments(page,
                                           dir.filePath(QStringLiteral("timed_")
                                                        + QString::fromUtf8(program.name).replace(u' ', u'_')
                                                        + QStringLiteral(".png")),
                                           grey),
                         &cpu, &wall))
                    return 1;
                program.cpu.push_back(cpu);
                program.wall.push_back(wall);
            }
        std::printf("pagerender %s, whole process to a PNG (ours and mutool %s at level 6, ours RGB and pdftoppm "
                    "at level 9), medians of %d runs:",
                    page.name, grey ? "grey" : "RGB", kRounds);
        for (const TProgram& program : programs)
            std::printf(" %s %.1f ms CPU (%.1f ms wall);", program.name, Median(program.cpu) * 1e3,
                        Median(program.wall) * 1e3);
        std::printf("\n");
        const double pdftoppm = Median(programs[1].cpu) / Median(programs[2].cpu);
        const double mutool = Median(programs[0].cpu) / Median(programs[3].cpu);
        std::printf("pagerender %s: ours RGB / pdftoppm %.3f, ours / mutool %.3f\n", page.name, pdftoppm, mutool);
        ratio[0] = std::max(ratio[0], pdftoppm);
        ratio[1] = std::max(ratio[1], mutool);
    }

    // The drawing alone, on the generated page.
    core::StartUpCore();
    model::StartUpModel();
    double ours = 0, mutool = 0;
    QImage drawn;
    const bool drew = DrawOnly(pages[1], programs[3].path, ours, mutool, drawn);
    model::ShutDownModel();
    core::ShutDownCore();
    if (!drew)
        return 1;
    const QString pnm = dir.filePath(QStringLiteral("mutool.pnm"));
    if (!Run(programs[3].path,
             {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"), QString::number(kDpi),
              QStringLiteral("-o"), pnm, pages[1].pdf, QStringLiteral("1")})
        || !same(drawn, QImage(pnm), "mutool (drawing alone)"))
        return 1;
    std::printf("drawonly %s: ours %.1f ms CPU, mutool draw %.1f ms CPU a drawing\n", pages[1].name, ours * 1e3,
                mutool * 1e3);
    std::printf("RATIO drawonly_mutool %.3f\n", ours / mutool);
    std::printf("RATIO pagerender_pdftoppm %.3f\n", ratio[0]);
    std::printf("RATIO pagerender_mutool %.3f\n", ratio[1]);
    return 0;
}
