// Printing 30 documents of the sample form PDR-1 (90 pages), each filled with the
// example return the engine calculated, into one PDF through the print document
// (PrintPagesToPrinter on the PDF printer: hidden page panels per sheet, the sheet
// layout, the painting at the printable area, the file written whole) against the same
// pages replayed into one QPdfWriter as the page tool writes them (WritePagesPdf, also
// written whole). Both files must hold as many pages with the same words.
// Prints RATIO printrun <ours/plain QPdfWriter>.
#include "bench/support.h"
#include "core/base/interfacedobject.h"
#include "core/files/fileutils.h"
#include "core/startup.h"
#include "model/older/filleddata.h"
#include "model/older/formuldesign.h"
#include "model/older/formuls.h"
#include "model/startup.h"
#include "modules/moduleunit.h"
#include "modules/tecla3dll.h"
#include "platform/os/library.h"
#include "platform/runtime/stringlist.h"
#include "print/engine/printdocument.h"
#include "print/engine/printpreview.h"
#include "print/page/pagerenderer.h"
#include "samples/showform/exampledocument.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The check in main expects three pages for each document, so 30 documents make 90 pages.
constexpr int kDocuments = 30;

// Borrowed, not owned: it points at the object on main's stack. The benchmark functions receive
// nothing but their state, so the documents and the output folder reach them through these two
// globals, which main sets before the first write.
print::TVKD2VCLFormuls* gFormuls = nullptr;
QString gFolder;

// Loading adds to what the set already holds. LoadSampleDocuments builds on that: the definition
// goes in first, then the documents one by one.
bool LoadText(model::TVKD2Formuls& set, const QString& text)
{
    platform::TStringList lines;
    lines.SetText(text);
    return set.LoadFromStrings(lines);
}

// PDR-1's definition in the older dialect and 30 documents of it, each filled with the
// example return as the engine calculated it.
bool LoadSampleDocuments(model::TVKD2Formuls& set)
{
    // The module's folder has to be on the allowed list before the adapter is made active on a
    // file in it.
    platform::SetAllowedLibraryFolders(QStringLiteral("forms"), {QStringLiteral(FZ_FORM_MODULE_DIR)});
    auto adapter = core::New<modules::TTecla3DLL>();
    adapter->SetLibFileName(QStringLiteral(FZ_FORM_MODULE_DIR "/PDR1.Q3M"));
    adapter->SetMode(interfaces::f3m_VKD2);
    adapter->SetActive(true);
    const QString definition = adapter->GetXML();
    QString error;
    const auto engine = showform::TypeIntoEngine(*adapter, showform::ExampleInput(), error);
    if (!engine || !LoadText(set, definition)) {
        std::fprintf(stderr, "bench_printrun: PDR-1 does not open: %s\n", qPrintable(error));
        return false;
    }
    // Read from the engine once and used for all the documents, so they differ in their number and
    // not in their values.
    const showform::TExampleValues values = showform::EngineValues(*engine);
    const QString symbol = adapter->GetFormulSymbol();
    // A document is loaded empty and then filled through the last index: with d = 0 it gets number
    // "1" and sits at index 0, with d = 29 number "30" at index 29.
    for (int d = 0; d < kDocuments; ++d) {
        if (!LoadText(set, showform::EmptyOlderDocumentText(definition, symbol, QString::number(d + 1))))
            return false;
        showform::FillOlderDocument(*set.GetFormulData(set.FormulDataCount() - 1), values);
    }
    // An exact count also catches a load that reported success but added no document, or more than
    // one.
    return set.FormulDataCount() == kDocuments;
}

// Prints the whole set through the print document and returns the path of the PDF. The number goes
// into the file name, so successive runs do not write to the same file.
QString WriteOurs(int n)
{
    print::TPagesSetup sheets;
    print::UpdateBasicPagesSetup(*gFormuls, false, sheets);
    for (int i = 0; i < sheets.Count(); ++i)
        sheets.SetPageScaleMethod(i, print::psm_orginal);
    print::TPagesToPrint list;
    // Page numbers count from 1 and setup indexes from 0: the first entry is page 1 with setup 0,
    // the ninetieth page 90 with setup 89.
    for (int i = 0; i < sheets.Count(); ++i) {
        print::TRPagesToPrint entry;
        entry.PageNo = i + 1;
        entry.PageSetupIndex = i;
        list.push_back(entry);
    }
    auto* printer = new print::TTARN2LIBPDFPrinter;
    printer->SetOpenFolderAfterSave(false);
    printer->SetTempFolderPDF(false);
    printer->SetFolderPDF(gFolder);
    printer->SetPDFFileName(QStringLiteral("ours%1").arg(n));
    printer->SetPDFFileNameLock(true);
    print::TVKD2VCLPrintDocument document;
    document.SetPrinter(printer);
    document.SetFormuls(gFormuls);
    document.SetPagesSetup(sheets);
    document.SetPagesToPrint(list);
    document.PrintPagesToPrinter();
    // The name is read while the print document, which was given the printer, is still alive; it
    // goes out of scope after the return value is made.
    return printer->CurrentFileName();
}

// Writes the same pages without the print document: one renderer per page definition, document by
// document. The renderers are made anew on each call, so their cost is part of the measured time.
QString WritePlain(int n)
{
    model::TVKD2Formuls& set = *gFormuls->Formuls();
    std::vector<std::unique_ptr<print::TPageRenderer>> renderers;
    for (int d = 0; d < set.FormulDataCount(); ++d) {
        model::TVKD2FormulData* data = set.GetFormulData(d);
        model::TVKD2FormulDesign* design = data->FormulDesign();
        for (int p = 0; p < design->PageDefCount(); ++p)
            renderers.push_back(std::make_unique<print::TPageRenderer>(*data, *design->PageDefinition(p)));
    }
    // These pointers are borrowed from the renderers above, which must stay alive until
    // WritePagesPdf returns.
    std::vector<print::TPageRenderer*> pages;
    for (const auto& r : renderers)
        pages.push_back(r.get());
    const QString file = QDir(gFolder).filePath(QStringLiteral("plain%1.pdf").arg(n));
    QString error;
    print::WritePagesPdf(pages, file, QString(), error);
    return file;
}

void BM_PrintRun(benchmark::State& state)
{
    int n = 0;
    for (auto _ : state) {
        const QString file = WriteOurs(n++);
        // Deleting the file is kept out of the measured time, and the folder does not fill up over
        // many iterations.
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

// The function names become the benchmark names that main passes to AddRatio as text; a renamed
// function must be renamed there as well.
BENCHMARK(BM_PrintRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPdfWriter)->Unit(benchmark::kMillisecond);

// Runs a program found on the path and returns its standard output, waiting at most 60 seconds. If
// it cannot be started the result is empty, which the comparison in main takes as a failure.
QString Tool(const QString& tool, const QStringList& args)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(tool), args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The words of a PDF, sorted: the text extractor's reading order of neighbouring
// columns depends on a few hundredths of a millimetre of placement.
QStringList Words(const QString& file)
{
    // The "-" sends the extracted text to standard output, where Tool picks it up. Splitting on
    // runs of white space makes line breaks and spacing irrelevant.
    QStringList words = Tool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")})
                            .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Sorting keeps repeated words, so a word printed twice in one file and once in the other
    // still counts as a difference.
    words.sort();
    return words;
}

} // namespace

int main(int argc, char** argv)
{
    // The platform plugin is chosen when the application object is made, so the variable must be
    // set before that. A value given by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    core::StartUpCore();
    model::StartUpModel();
    modules::StartUpModules();
    int rc = 0;
    {
        QTemporaryDir dir;
        gFolder = dir.path();
        core::SetTempFolder(dir.path());
        print::TVKD2VCLFormuls formuls;
        auto* set = new model::TVKD2Formuls;
        formuls.SetFormuls(set);
        if (!LoadSampleDocuments(*set))
            return 1;
        gFormuls = &formuls;

        // Asked for before anything is written, so that a missing tool gets its own message and is
        // not mistaken for two differing documents.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty()) {
            std::fprintf(stderr, "bench_printrun: pdftotext or qpdf missing (scripts/setup)\n");
            return 1;
        }
        // One file of each kind is written and compared before the benchmarks, so no ratio is
        // printed for unequal work. The number -1 keeps these names apart from the runs, which
        // count from 0; the files go with the temporary folder.
        const QString ours = WriteOurs(-1);
        const QString plain = WritePlain(-1);
        const QString pagesOurs = Tool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), ours}).trimmed();
        const QString pagesPlain = Tool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), plain}).trimmed();
        const QStringList wordsOurs = Words(ours);
        // The first test pins the count to 3 * 30 = 90, as two equally short files would otherwise
        // agree. The test for no words is there for the same reason: two empty extractions would
        // compare equal.
        if (pagesOurs != QString::number(3 * kDocuments) || pagesOurs != pagesPlain || wordsOurs.isEmpty()
            || wordsOurs != Words(plain)) {
            std::fprintf(stderr, "bench_printrun: the two documents differ (%s / %s pages)\n", qPrintable(pagesOurs),
                         qPrintable(pagesPlain));
            return 1;
        }
        bench::AddRatio("printrun", "BM_PrintRun", "BM_PlainPdfWriter");
        rc = bench::RunAndReport(argc, argv);
        // Cleared before the block ends, because the object it points to is destroyed there.
        gFormuls = nullptr;
    }
    // Shut down in the reverse order of the start, after the block has destroyed the objects built
    // on these layers.
    modules::ShutDownModules();
    model::ShutDownModel();
    core::ShutDownCore();
    return rc;
}
