// fz-showform: a compiled form module shown as its pages. The module is loaded through
// the module adapter, which writes its form definition; an example return is typed
// into the engine's document of the module and recalculated by the engine, whose
// values fill the pages; every page is drawn into a PNG image, and all of them are
// printed into one PDF file through the print document on the PDF printer.
#include "exampledocument.h"
#include "storedcopies.h"

#include "app/startup.h"
#include "core/base/interfacedobject.h"
#include "model/older/filleddata.h"
#include "model/older/formuls.h"
#include "modules/tecla3dll.h"
#include "platform/os/library.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/variant.h"
#include "print/engine/printdocument.h"
#include "print/engine/printpreview.h"
#include "print/output/pngfile.h"
#include "print/output/wholefile.h"
#include "print/page/filledform.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

int Fail(const QString& AMessage)
{
    std::fprintf(stderr, "fz-showform: %s\n", qPrintable(AMessage));
    return 1;
}

// Every output is written whole or not at all: a failure (a full disk) is reported and
// leaves no partial file.
bool WriteText(const QString& AFileName, const QString& AText, int& AResult)
{
    QString error;
    if (print::SaveWholeFile(AFileName, AText.toUtf8(), error))
        return true;
    AResult = Fail(error);
    return false;
}

// The saved definition and document printed as a user prints them: every sheet of the
// form in order, placed by the definition at the automatic scale, through the print
// document into one PDF file.
bool PrintPdf(const QStringList& AFiles, const QString& APdfFile, int& AResult)
{
    print::TVKD2VCLFormuls formuls;
    auto* set = new model::TVKD2Formuls;
    formuls.SetFormuls(set);
    for (const QString& name : AFiles) {
        QFile file(name);
        platform::TStringList lines;
        if (!file.open(QIODevice::ReadOnly)) {
            AResult = Fail(QStringLiteral("nie można otworzyć pliku %1").arg(name));
            return false;
        }
        lines.SetText(QString::fromUtf8(file.readAll()));
        if (!set->LoadFromStrings(lines)) {
            AResult = Fail(set->ErrorsList().Text().trimmed());
            return false;
        }
    }
    print::TPagesSetup sheets;
    print::UpdateBasicPagesSetup(formuls, false, sheets);
    print::TPagesToPrint list;
    for (int i = 0; i < sheets.Count(); ++i) {
        print::TRPagesToPrint entry;
        entry.PageNo = i + 1;
        entry.PageSetupIndex = i;
        list.push_back(entry);
    }
    auto* printer = new print::TTARN2LIBPDFPrinter;
    printer->SetTempFolderPDF(false);
    printer->SetOpenFolderAfterSave(false);
    // The file is written anew: the printer numbers names that are taken.
    QFile::remove(APdfFile);
    printer->SetPDFFileName(APdfFile);
    printer->SetPDFFileNameLock(true);
    print::TVKD2VCLPrintDocument document;
    document.SetPrinter(printer);
    document.SetFormuls(&formuls);
    document.SetPagesSetup(sheets);
    document.SetPagesToPrint(list);
    document.SetTitle(QFileInfo(APdfFile).completeBaseName());
    try {
        document.PrintPagesToPrinter();
    } catch (const std::exception& e) {
        AResult = Fail(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

} // namespace

// Saves the document's text form into both stores under Out/zapisane, reads each copy
// back into a new document of the module and checks that it gives the same text form;
// the document read back from the one-file store, or none after a failure.
platform::IntfPtr<calc::document::TTecla3Fields> SaveAndReopen(calc::document::TTecla3Fields& ADocument,
                                                               modules::TTecla3DLL& AAdapter, const QString& ASymbol,
                                                               const QDir& AOut, int& AResult)
{
    const showform::TStoredDocument stored{ASymbol, ADocument.GetID(), ADocument.DefaultCaption(false),
                                           ADocument.GetAsString({}, {}), ADocument.GetNotes()};
    platform::IntfPtr<calc::document::TTecla3Fields> reopened;
    for (const showform::TStoredCopy& copy :
         showform::SaveAndReadBack(AOut.filePath(QStringLiteral("zapisane")), stored)) {
        if (!copy.Ok) {
            AResult = Fail(QStringLiteral("zapis do %1 (%2): %3").arg(copy.Path, copy.Kind, copy.Error));
            return nullptr;
        }
        reopened = core::New<calc::document::TTecla3Fields>();
        reopened->SetTecla3DLL(&AAdapter);
        reopened->SetAsString({}, {}, copy.Text);
        if (reopened->GetAsString({}, {}) != stored.Text) {
            AResult = Fail(QStringLiteral("dokument odczytany z %1 różni się od zapisanego").arg(copy.Path));
            return nullptr;
        }
        std::printf("zapisano i odczytano (%s): %s\n", qPrintable(copy.Kind),
                    qPrintable(QDir::toNativeSeparators(QFileInfo(copy.Path).absoluteFilePath())));
    }
    return reopened;
}

int main(int argc, char** argv)
{
    // It draws off screen only: neither its work nor its --help needs a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("fz-showform"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Shows a compiled form module as its pages. The module is loaded through the module adapter,\n"
                       "which writes the module's form definition; an example taxpayer's return is typed into the\n"
                       "calculation engine's document of the module and recalculated by the engine; then every page\n"
                       "is drawn from the engine's values into a PNG image and all pages into one PDF file. Written "
                       "into FOLDER: the definition (<symbol>.xml), the document\n"
                       "(<symbol>-dokument.xml), strona-N.png for each page and <symbol>.pdf.\n"
                       "Example: fz-showform --out pages build/formmodules/PDR1.Q3M"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("MODULE"), QStringLiteral("The form module file (.Q3M)."));
    const QCommandLineOption outOption(QStringLiteral("out"),
                                       QStringLiteral("The folder to write into (made when missing)."),
                                       QStringLiteral("FOLDER"));
    const QCommandLineOption dpiOption(QStringLiteral("dpi"),
                                       QStringLiteral("Resolution of the PNG pages (default 100)."),
                                       QStringLiteral("DPI"), QStringLiteral("100"));
    parser.addOptions({outOption, dpiOption});
    parser.process(app);

    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        return Fail(QStringLiteral("podaj plik modułu formularza (--help)"));
    if (!parser.isSet(outOption))
        return Fail(QStringLiteral("podaj folder wyników: --out FOLDER (--help)"));
    bool ok = false;
    const int dpi = parser.value(dpiOption).toInt(&ok);
    if (!ok || dpi < 1 || dpi > 1200)
        return Fail(QStringLiteral("niepoprawna rozdzielczość (1 do 1200)"));
    const QFileInfo module(files[0]);
    if (!module.isFile())
        return Fail(QStringLiteral("nie ma pliku modułu %1").arg(files[0]));
    const QDir out(parser.value(outOption));
    // A folder made here and left empty by a failure is taken away again.
    const bool madeOut = !out.exists();
    if (!out.mkpath(QStringLiteral(".")))
        return Fail(QStringLiteral("nie można utworzyć folderu %1").arg(out.path()));

    // Modules load only from allowed folders; here that is the module's own folder.
    platform::SetAllowedLibraryFolders(QStringLiteral("forms"), {module.absolutePath()});
    app::StartUp();
    int result = 0;
    {
        platform::IntfPtr<modules::TTecla3DLL> adapter(core::New<modules::TTecla3DLL>());
        QString symbol;
        QString definitionFile;
        QString documentFile;
        try {
            adapter->SetLibFileName(module.absoluteFilePath());
            // The dialect the page drawing reads.
            adapter->SetMode(interfaces::f3m_VKD2);
            adapter->SetActive(true);
            symbol = adapter->GetFormulSymbol();
            const QString base = QString(symbol).replace(u'/', u'_');
            definitionFile = out.filePath(base + QStringLiteral(".xml"));
            documentFile = out.filePath(base + QStringLiteral("-dokument.xml"));
            const QString definition = adapter->GetXML();
            WriteText(definitionFile, definition, result);
            const QString empty = showform::EmptyOlderDocumentText(definition, symbol, QStringLiteral("1"));
            if (result == 0)
                WriteText(documentFile, empty, result);
        } catch (const std::exception& e) {
            result = Fail(
                QStringLiteral("nie można wczytać modułu %1: %2").arg(module.filePath(), QString::fromUtf8(e.what())));
        }
        // The example typed into the engine's document of the module and recalculated
        // by the engine; the pages show the document's values.
        showform::TExampleValues values;
        if (result == 0) {
            QString error;
            const auto engineDocument = showform::TypeIntoEngine(*adapter, showform::ExampleInput(), error);
            if (!engineDocument)
                result = Fail(error);
            else {
                for (const QString& message : showform::EngineErrors(*engineDocument))
                    std::fprintf(stderr, "fz-showform: błąd formularza: %s\n", qPrintable(message));
                // The calculated return saved into a text database and a one-file store
                // under the output folder and opened again into a new document of the
                // module; the pages show the document read back.
                const auto readBack = SaveAndReopen(*engineDocument, *adapter, symbol, out, result);
                if (readBack)
                    values = showform::EngineValues(*readBack);
            }
        }
        print::TFilledForm form;
        if (result == 0 && !form.Load(definitionFile, documentFile))
            result = Fail(form.Error());
        if (result == 0) {
            for (const QString& warning : form.Warnings())
                std::fprintf(stderr, "fz-showform: uwaga: %s\n", qPrintable(warning));
            showform::FillOlderDocument(*form.Document(), values);
            platform::TStringList lines;
            form.Document()->SaveToStrings(lines, false, true);
            const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n") + lines.Text()
                + QStringLiteral("</root>\n");
            WriteText(documentFile, text, result);
        }
        for (int page = 1; result == 0 && page <= form.PageCount(); ++page) {
            const QString png = out.filePath(QStringLiteral("strona-%1.png").arg(page));
            QString error;
            if (!print::SavePng(form.RenderImage(page, dpi), png, error))
                result = Fail(error);
        }
        const QString pdf = out.filePath(QString(symbol).replace(u'/', u'_') + QStringLiteral(".pdf"));
        if (result == 0)
            PrintPdf({definitionFile, documentFile}, pdf, result);
        if (result == 0)
            std::printf("%s: stron %d, w folderze %s\n  %s\n", qPrintable(symbol), form.PageCount(),
                        qPrintable(QDir::toNativeSeparators(out.absolutePath())),
                        qPrintable(QDir::toNativeSeparators(QFileInfo(pdf).absoluteFilePath())));
    }
    if (result != 0 && madeOut)
        QDir().rmdir(out.absolutePath()); // only when nothing was written into it
    app::ShutDown();
    platform::ResetAllowedLibraryFolders();
    return result;
}
