// The print engine's dialogs on a real display: the PDF settings dialog as it opens, with
// a pattern printer and with a chosen folder, and the question of one or several PDF
// files. The pictures go to <build>/screenshots/ for a person to look at.
#include "core/startup.h"
#include "model/startup.h"
#include "platform/runtime/services.h"
#include "print/engine/pdfprintersetupform.h"
#include "print/engine/savepdfquery.h"
#include "tests/support/screenshots.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

class PrintDialogsOnScreen : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        core::StartUpCore();
        model::StartUpModel();
    }
    static void TearDownTestSuite()
    {
        print::ResetSavePDFQueryForTests();
        print::ResetGlobalPrinterDeviceForTests();
        model::ShutDownModel();
        core::ShutDownCore();
    }
    platform::ScopedService<print::PrinterListService> printers{[] {
        return print::TPrinterListing{{QStringLiteral("Biuro – drukarka laserowa"), QStringLiteral("Księgowość")},
                                      QStringLiteral("Księgowość")};
    }};
};

TEST_F(PrintDialogsOnScreen, ThePdfSettingsDialog)
{
    print::TPDFPrinterSetupForm form;
    form.adjustSize();
    EXPECT_FALSE(testsupport::SaveScreenshot(form, QStringLiteral("print_pdfsettings_new")).isEmpty());

    form.Printer().Printer().setOutputFormat(QPrinter::PdfFormat);
    form.Printer().SetOrientation(print::TPrinterOrientation::poLandscape);
    form.SetUsePrinter(true);
    form.rb_Folder->setChecked(true);
    form.e_FolderName->setText(QStringLiteral("/home/użytkownik/Dokumenty/Zeznania PDF"));
    EXPECT_EQ(form.c_PrinterList->currentText(), u"Księgowość");
    EXPECT_FALSE(testsupport::SaveScreenshot(form, QStringLiteral("print_pdfsettings_pattern")).isEmpty());
}

TEST_F(PrintDialogsOnScreen, TheSaveQuery)
{
    print::TVKD2SavePDFQuery& query = print::SavePDFQuery();
    query.adjustSize();
    EXPECT_FALSE(testsupport::SaveScreenshot(query, QStringLiteral("print_savepdfquery")).isEmpty());
    query.hide();
}

} // namespace
