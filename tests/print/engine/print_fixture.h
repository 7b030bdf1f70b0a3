#pragma once
// Shared by the print engine's tests: a private temporary folder, the recording UI
// services, a list of printers of the tests' own (no print system needed), and the PDF
// tools of poppler and qpdf.
#include "core/files/fileutils.h"
#include "core/text/textutils.h"
#include "platform/runtime/services.h"
#include "print/engine/printerclasses.h"
#include "print/engine/savepdfquery.h"
#include "tests/support/recording_ui.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace printtest {

inline print::TPrinterListing FakePrinters()
{
    return {{QStringLiteral("Biuro"), QStringLiteral("Kadry"), QStringLiteral("Ącki")}, QStringLiteral("Kadry")};
}

class PrintEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        temp = root.filePath(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkdir(temp));
        QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        core::SetTempFolder(temp);
    }
    void TearDown() override
    {
        print::RemoveFilesKeptUntilExit();
        print::ResetSavePDFQueryForTests();
        print::ResetGlobalPrinterDeviceForTests();
        core::SetTempFolder(QString());
    }
    QString Path(const QString& name) const { return root.filePath(name); }
    QString TempPath(const QString& name) const { return QDir(temp).filePath(name); }

    QTemporaryDir root;
    QString temp;
    testsupport::RecordingUI ui;
    platform::ScopedService<print::PrinterListService> printers{FakePrinters};
};

// A tool of poppler or qpdf: its standard output, and whether it ran and ended with 0.
struct ToolRun
{
    bool Ran = false;
    int ExitCode = -1;
    QString Output;
};

inline ToolRun RunPdfTool(const QString& tool, const QStringList& args)
{
    ToolRun run;
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return run;
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return run;
    run.Ran = true;
    run.ExitCode = process.exitCode();
    run.Output = QString::fromUtf8(process.readAllStandardOutput());
    return run;
}

// The value of one "Key: value" line of pdfinfo.
inline QString PdfInfoValue(const QString& file, const QString& key)
{
    const ToolRun run = RunPdfTool(QStringLiteral("pdfinfo"), {file});
    for (const QString& line : run.Output.split(u'\n'))
        if (line.startsWith(key + u':'))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

// The first page rendered grey at the resolution, or a null image without pdftoppm.
inline QImage RenderFirstPage(const QString& file, int dpi, const QString& outBase)
{
    const ToolRun run = RunPdfTool(QStringLiteral("pdftoppm"),
                                   {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                    QStringLiteral("-png"), QStringLiteral("-singlefile"), file, outBase});
    if (!run.Ran || run.ExitCode != 0)
        return {};
    return QImage(outBase + QStringLiteral(".png"));
}

} // namespace printtest
