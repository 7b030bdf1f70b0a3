// The print preview on a real display: a dual sheet of the test form (both pages side by
// side on a landscape sheet), as the print dialog shows it.
#include "core/startup.h"
#include "model/older/formuls.h"
#include "model/startup.h"
#include "platform/runtime/stringlist.h"
#include "print/engine/formsetcomponents.h"
#include "print/engine/printpreview.h"
#include "print/views/pagepanel.h"
#include "tests/support/screenshots.h"
#include "tests/support/testdata.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

bool PxLoad(model::TVKD2Formuls& set, const QString& name)
{
    QFile file(testsupport::TestDataPath(QStringLiteral("older/") + name));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    platform::TStringList lines;
    lines.SetText(QString::fromUtf8(file.readAll()));
    return set.LoadFromStrings(lines);
}

class PreviewOnScreen : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        core::StartUpCore();
        model::StartUpModel();
    }
    static void TearDownTestSuite()
    {
        model::ShutDownModel();
        core::ShutDownCore();
    }
};

TEST_F(PreviewOnScreen, ADualSheet)
{
    print::TVKD2VCLFormuls formuls;
    auto* set = new model::TVKD2Formuls;
    formuls.SetFormuls(set);
    ASSERT_TRUE(PxLoad(*set, QStringLiteral("pagerender_form.xml")));
    ASSERT_TRUE(PxLoad(*set, QStringLiteral("pagerender_doc.xml")));
    auto* printer = new print::TTARN2LIBPDFPrinter;
    printer->SetOrientation(print::TPrinterOrientation::poLandscape);

    print::TVKD2VCLPrintDocumentViewer viewer;
    viewer.SetPrinter(printer);
    viewer.SetDualPagesMode(true);
    viewer.SetVCLFormuls(&formuls);
    viewer.SetOnGetPageToPrint([](QObject*, int& num, int& index) {
        num = 1;
        index = 0;
    });
    viewer.CreateOrgPagesSetup({1});
    // Both pages side by side, the second 1 cm after the first, shrunk to the sheet.
    print::TPagesSetup& setup = viewer.BasicPagesSetup();
    setup.SetPagePos(0, 0, {500, 500});
    setup.SetPagePos(0, 1, {22000, 0});
    setup.SetPageScaleMethod(0, print::psm_ProportionalJustify);
    viewer.resize(900, 660);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    viewer.UpdateAndRepaint(true);
    ASSERT_EQ(viewer.PagePanels().Count(), 2);
    EXPECT_FALSE(viewer.PagePanels().GetItems(1)->isHidden());
    EXPECT_FALSE(testsupport::SaveScreenshot(viewer, QStringLiteral("print_preview_dual")).isEmpty());
}

} // namespace
