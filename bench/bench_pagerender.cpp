// Drawing a page of a filled form into a 150 dpi PNG, whole process against whole
// process: fz-pagerender from the definition and document files against pdftoppm and
// against mutool draw, each drawing the one-page PDF that fz-pagerender wrote of the
// same page. Every program starts afresh for every run and pays for its own start,
// reading and encoding; the time of a run is the CPU time of the child process. Two
// pages: the sample form's page 1 (few elements, where start-up counts most) and a
// generated page of 2,000 filled fields in framed cells. "RATIO pagerender_pdftoppm"
// and "RATIO pagerender_mutool" give the larger of the two pages' ratios of medians.
#include "platform/os/processtimes.h"
#include "print/output/wholefile.h"
#include "tests/support/testdata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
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
    // The arguments that draw the page into the PNG file.
    QStringList (*arguments)(const TPage&, const QString& APng);
    std::vector<double> cpu, wall;
};

QStringList OursArguments(const TPage& APage, const QString& APng)
{
    return {QStringLiteral("--page"), QStringLiteral("1"),     QStringLiteral("--dpi"),
            QString::number(kDpi),    QStringLiteral("--png"), APng,
            APage.definition,         APage.document};
}

QStringList PdftoppmArguments(const TPage& APage, const QString& APng)
{
    // pdftoppm adds ".png" to the name it is given.
    return {
        QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"), QStringLiteral("-singlefile"), APage.pdf,
        APng.chopped(4)};
}

QStringList MutoolArguments(const TPage& APage, const QString& APng)
{
    return {QStringLiteral("draw"),
            QStringLiteral("-q"),
            QStringLiteral("-r"),
            QString::number(kDpi),
            QStringLiteral("-o"),
            APng,
            APage.pdf,
            QStringLiteral("1")};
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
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
    TProgram programs[] = {
        {"fz-pagerender", QStringLiteral(FZ_PAGERENDER), OursArguments, {}, {}},
        {"pdftoppm", QStandardPaths::findExecutable(QStringLiteral("pdftoppm")), PdftoppmArguments, {}, {}},
        {"mutool", QStandardPaths::findExecutable(QStringLiteral("mutool")), MutoolArguments, {}, {}},
    };
    for (const TProgram& program : programs)
        if (program.path.isEmpty()) {
            std::fprintf(stderr, "bench_pagerender: %s missing (scripts/setup)\n", program.name);
            return 1;
        }

    double ratio[2] = {0, 0}; // pdftoppm, mutool: the larger over the pages
    for (TPage& page : pages) {
        if (!Run(programs[0].path,
                 {QStringLiteral("--page"), QStringLiteral("1"), QStringLiteral("--pdf"), page.pdf, page.definition,
                  page.document}))
            return 1;
        // Every program draws the same page: the same size (to the pixel that the
        // rounding of the page size may add), ink on it, and the same pixels.
        std::vector<QImage> images;
        for (TProgram& program : programs) {
            const QString png = dir.filePath(QString::fromUtf8(program.name) + QStringLiteral(".png"));
            QFile::remove(png);
            if (!Run(program.path, program.arguments(page, png)))
                return 1;
            images.emplace_back(png);
            program.cpu.clear();
            program.wall.clear();
        }
        const int64_t inked = InkedPixels(images[0]);
        std::printf("pagerender %s: fz-pagerender %dx%d, %lld inked pixels", page.name, images[0].width(),
                    images[0].height(), static_cast<long long>(inked));
        for (size_t i = 1; i < images.size(); ++i)
            std::printf("; %s %dx%d, %.1f %% of blocks agree", programs[i].name, images[i].width(), images[i].height(),
                        Agreement(images[0], images[i]) * 100);
        std::printf("\n");
        for (size_t i = 1; i < images.size(); ++i)
            if (inked < 1000 || std::abs(images[0].width() - images[i].width()) > 1
                || std::abs(images[0].height() - images[i].height()) > 1 || InkedPixels(images[i]) < inked / 2
                || Agreement(images[0], images[i]) < 0.97) {
                std::fprintf(stderr, "bench_pagerender: %s and %s draw different pages\n", programs[0].name,
                             programs[i].name);
                return 1;
            }

        // Rounds of one run of each program in turn, so that a change of the
        // machine's load falls on all of them.
        for (int round = 0; round < kRounds; ++round)
            for (TProgram& program : programs) {
                double cpu = 0, wall = 0;
                if (!Run(program.path,
                         program.arguments(page,
                                           dir.filePath(QStringLiteral("timed_") + QString::fromUtf8(program.name)
                                                        + QStringLiteral(".png"))),
                         &cpu, &wall))
                    return 1;
                program.cpu.push_back(cpu);
                program.wall.push_back(wall);
            }
        std::printf("pagerender %s, medians of %d runs:", page.name, kRounds);
        for (const TProgram& program : programs)
            std::printf(" %s %.1f ms CPU (%.1f ms wall);", program.name, Median(program.cpu) * 1e3,
                        Median(program.wall) * 1e3);
        std::printf("\n");
        for (int i = 0; i < 2; ++i)
            ratio[i] = std::max(ratio[i], Median(programs[0].cpu) / Median(programs[i + 1].cpu));
    }
    std::printf("RATIO pagerender_pdftoppm %.3f\n", ratio[0]);
    std::printf("RATIO pagerender_mutool %.3f\n", ratio[1]);
    return 0;
}
