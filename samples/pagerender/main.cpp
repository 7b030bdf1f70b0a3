// fz-pagerender: draws one page of a filled form into a PNG image and a PDF file.
#include "core/startup.h"
#include "model/startup.h"
#include "platform/os/memory.h"
#include "print/output/pngfile.h"
#include "print/page/filledform.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <cstdio>

namespace {

// The fixed return value of 1 lets a caller report and set the exit code in one statement: "return
// Fail(...)" before start-up, "result = Fail(...)" after it, when the shutdown calls still have to
// run.
int Fail(const QString& AMessage)
{
    std::fprintf(stderr, "fz-pagerender: %s\n", qPrintable(AMessage));
    return 1;
}

} // namespace

// Arguments are checked before the core and the model start, so a bad argument can return at once.
// After start-up an error only sets result, and control still runs down to the shutdown calls.
int main(int argc, char** argv)
{
    // The form's tree and the page's recording are built once and dropped at the end.
    platform::GrowHeapInHugePages(size_t(30) << 20);
    // It draws off screen only: neither its work nor its --help needs a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The constructor picks the platform plugin, so QT_QPA_PLATFORM has to be set before this
    // line.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("fz-pagerender"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Draws one page of a filled form. DEFINITION is a form-definition XML file (root with an FDEF element),\n"
        "DOCUMENT an XML file with the filled document (root with a DOCDATA element) of that definition.\n"
        "The page is recorded once for the document and written as a PNG image and/or a one-page PDF file.\n"
        "Example: fz-pagerender --page 1 --dpi 150 --png page1.png --pdf page1.pdf form.xml document.xml"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("DEFINITION"), QStringLiteral("The form definition file."));
    parser.addPositionalArgument(QStringLiteral("DOCUMENT"), QStringLiteral("The filled document file."));
    const QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("Page number, from 1 (default 1)."),
                                        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption dpiOption(QStringLiteral("dpi"), QStringLiteral("Resolution of the PNG (default 150)."),
                                       QStringLiteral("DPI"), QStringLiteral("150"));
    const QCommandLineOption pngOption(QStringLiteral("png"), QStringLiteral("Write the page as a PNG image."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption pdfOption(QStringLiteral("pdf"), QStringLiteral("Write the page as a one-page PDF."),
                                       QStringLiteral("FILE"));
    parser.addOptions({pageOption, dpiOption, pngOption, pdfOption});
    // For --help or an unknown option process() prints its text and ends the program itself, so
    // nothing that needs shutting down may be started above.
    parser.process(app);

    const QStringList files = parser.positionalArguments();
    if (files.size() != 2)
        return Fail(QStringLiteral("podaj plik definicji i plik dokumentu (--help)"));
    if (!parser.isSet(pngOption) && !parser.isSet(pdfOption))
        return Fail(QStringLiteral("podaj --png lub --pdf (--help)"));
    bool ok = false;
    // "--page x" is caught by ok, "--page 0" by the range test. The upper limit is known only once
    // the form is loaded.
    const int page = parser.value(pageOption).toInt(&ok);
    if (!ok || page < 1)
        return Fail(QStringLiteral("niepoprawny numer strony"));
    const int dpi = parser.value(dpiOption).toInt(&ok);
    if (!ok || dpi < 1 || dpi > 2400)
        return Fail(QStringLiteral("niepoprawna rozdzielczość (1 do 2400)"));

    // The core starts before the model and stops after it.
    core::StartUpCore();
    model::StartUpModel();
    int result = 0;
    {
        // The inner block destroys the form before the model and the core are shut down.
        print::TFilledForm form;
        if (!form.Load(files[0], files[1])) {
            result = Fail(form.Error());
        } else if (!form.Page(page)) {
            result = Fail(QStringLiteral("formularz ma %1 stron(y), nie ma strony %2").arg(form.PageCount()).arg(page));
        } else {
            // Warnings go to stderr and leave the exit code alone.
            for (const QString& warning : form.Warnings())
                std::fprintf(stderr, "fz-pagerender: uwaga: %s\n", qPrintable(warning));
            QString error;
            // The PNG comes first. If it fails, result is 1 and the PDF is skipped; if only the
            // PDF fails, the PNG already written stays.
            if (parser.isSet(pngOption) && !print::SavePng(form.RenderImage(page, dpi), parser.value(pngOption), error))
                result = Fail(error);
            if (result == 0 && parser.isSet(pdfOption) && !form.WritePdf(page, parser.value(pdfOption)))
                result = Fail(form.Error());
        }
    }
    model::ShutDownModel();
    core::ShutDownCore();
    return result;
}
