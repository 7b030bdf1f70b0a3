// Writing 30 recorded form pages through the PDF printer (its BeginDoc, NewPage and
// EndDoc: the file named and reserved, each page started at the printable area with
// its clip, the document written whole) against the same recordings played into one
// plain QPdfWriter with the same page set-up, whose file is made as durable as ours
// (the platform's atomic replace: a temporary file flushed to the disk, renamed, the
// folder flushed). Both documents must hold the same pages with the same text. Both are
// timed by the wall clock, since most of a durable save is waiting for the disk. Prints
// RATIO pdfprinter <ours/plain QPdfWriter>.
#include "bench/support.h"
#include "core/files/fileutils.h"
#include "core/startup.h"
#include "model/startup.h"
#include "platform/os/fileio.h"
#include "print/engine/printerclasses.h"
#include "print/page/filledform.h"
#include "print/page/pagerenderer.h"
#include "tests/support/testdata.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kPages = 30;

print::TFilledForm* gForm = nullptr;
QString gFolder;

void PlayPages(QPainter& painter, const std::function<void()>& nextPage)
{
    for (int i = 0; i < kPages; ++i) {
        if (i > 0)
            nextPage();
        gForm->Renderer(1)->Replay(painter, print::TPageDevice::Printer);
    }
}

QString WriteOurs(int n)
{
    print::TTARN2LIBPDFPrinter printer;
    printer.SetOpenFolderAfterSave(false);
    printer.SetTempFolderPDF(false);
    printer.SetFolderPDF(gFolder);
    printer.SetPDFFileName(QStringLiteral("ours%1").arg(n));
    printer.BeginDoc();
    PlayPages(*printer.Canvas(), [&] { printer.NewPage(); });
    printer.EndDoc();
    return printer.CurrentFileName();
}

QString WritePlain(int n)
{
    // The same page set-up as the PDF printer's: the sheet at the screen's resolution,
    // the origin moved to the printable area and clipped to it.
    const print::TPrinterMargins m =
        print::PdfPageGeometry(print::TTARN2LIBPDFPrinter().StoredSheet(), print::TPrinterOrientation::poPortrait,
                               print::ScreenPixelsPerInch());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(m.lpx);
    writer.setPageLayout(QPageLayout(QPageSize(QSizeF(m.sheetWidth / 100.0, m.sheetHeight / 100.0),
                                               QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    const auto px = [](int v, int dpi) { return qRound(double(v) * dpi / 2540.0); };
    const QRect area(QPoint(px(m.LeftMarg, m.lpx), px(m.TopMarg, m.lpy)),
                     QPoint(px(m.sheetWidth - m.RightMarg, m.lpx) - 1, px(m.sheetHeight - m.BottomMarg, m.lpy) - 1));
    const auto start = [&] {
        painter.resetTransform();
        painter.setClipRect(area);
        painter.translate(area.topLeft());
    };
    start();
    PlayPages(painter, [&] {
        painter.resetTransform();
        painter.setClipping(false);
        writer.newPage();
        start();
    });
    painter.end();
    const QString file = QDir(gFolder).filePath(QStringLiteral("plain%1.pdf").arg(n));
    if (platform::ReplaceFile(file, buffer.data(), 0644) != 0)
        std::abort();
    return file;
}

void BM_PdfPrinter(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        const QString file = WriteOurs(n++);
        state.PauseTiming();
        QFile::remove(file);
        state.ResumeTiming();
    }
}

void BM_PlainPdfWriter(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        const QString file = WritePlain(n++);
        state.PauseTiming();
        QFile::remove(file);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_PdfPrinter)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainPdfWriter)->Unit(benchmark::kMillisecond)->UseRealTime();

QString PdfText(const QString& file)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
                  {QStringLiteral("-layout"), file, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    core::StartUpCore();
    model::StartUpModel();
    int rc = 0;
    {
        QTemporaryDir dir;
        gFolder = dir.path();
        core::SetTempFolder(dir.path());
        print::TFilledForm form;
        const QString data = testsupport::TestDataPath(QStringLiteral("older/"));
        if (!form.Load(data + QStringLiteral("pagerender_form.xml"), data + QStringLiteral("pagerender_doc.xml"))) {
            std::fprintf(stderr, "bench_pdfprinter: %s\n", qPrintable(form.Error()));
            return 1;
        }
        gForm = &form;

        // The same result both ways: as many pages, the same text on them.
        const QString ours = WriteOurs(-1);
        const QString plain = WritePlain(-1);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            std::fprintf(stderr, "bench_pdfprinter: pdftotext missing (scripts/setup)\n");
            return 1;
        }
        const QString oursText = PdfText(ours), plainText = PdfText(plain);
        if (oursText.isEmpty() || oursText != plainText || oursText.count(u'\f') != kPages) {
            std::fprintf(stderr, "bench_pdfprinter: the two documents differ\n");
            return 1;
        }

        bench::AddRatio("pdfprinter", "BM_PdfPrinter", "BM_PlainPdfWriter");
        rc = bench::RunAndReport(argc, argv);
        gForm = nullptr;
    }
    model::ShutDownModel();
    core::ShutDownCore();
    return rc;
}
