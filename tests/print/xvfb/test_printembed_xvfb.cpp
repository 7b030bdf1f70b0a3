// The print window embedded by a client (show mode 2) on a real display: a window of
// the test with a list on the left and a native panel on the right, which it hands to
// the print-window object. The picture goes to <build>/screenshots/.
#include "core/startup.h"
#include "model/startup.h"
#include "platform/runtime/services.h"
#include "print/dialog/printwindow.h"
#include "print/engine/printerclasses.h"
#include "print/module/printwindowobject.h"
#include "tests/print/module/printmodule_fixture.h"
#include "tests/support/screenshots.h"
#include "tests/support/testdata.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class PrintWindowEmbedded : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        core::StartUpCore();
        model::StartUpModel();
    }
    static void TearDownTestSuite()
    {
        print::ResetGlobalPrinterDeviceForTests();
        model::ShutDownModel();
        core::ShutDownCore();
    }
    platform::ScopedService<print::PrinterListService> printers{[] {
        return print::TPrinterListing{{QStringLiteral("Biuro – drukarka laserowa"), QStringLiteral("Księgowość")},
                                      QStringLiteral("Księgowość")};
    }};
};

TEST_F(PrintWindowEmbedded, ModeTwoInsideTheClientsWindow)
{
    // Declared before main, so the object behind the callback outlives the one that holds it:
    // locals are destroyed in reverse order.
    auto feedBack = core::NewIntf<pmtest::TRecordingFeedBack>();
    auto main = core::NewIntf<print::TMain_ver1_2>();
    main->SetFeedBack(pmtest::AsCallBack(feedBack.Get()));
    QFile definition(testsupport::TestDataPath(QStringLiteral("print/dialog/three_pages_form.xml")));
    ASSERT_TRUE(definition.open(QIODevice::ReadOnly));
    // The result has to be exactly 1, the single form definition passed in; NewForm below asks for
    // that form by its symbol.
    ASSERT_EQ(pmtest::Register(*main, QString::fromUtf8(definition.readAll())), 1);
    auto set = platform::IntfPtr<interfaces::ISetForms_ver1_2>::Adopt(main->NewSetForms_ver1_2());
    std::vector<platform::IntfPtr<interfaces::IForm_ver1_1>> forms;
    // Both forms come from the same symbol, so the title is what tells them apart: i = 1 gives
    // "część 1", i = 2 gives "część 2".
    for (int i = 1; i <= 2; ++i) {
        // The variants sit in named holders, which keeps them alive until the calls that read them
        // have returned.
        const core::TAutoVariantHolder symbol{platform::Variant(QStringLiteral("TRZY-1"))};
        forms.push_back(platform::IntfPtr<interfaces::IForm_ver1_1>::Adopt(set->NewForm(symbol.Get())));
        ASSERT_NE(forms.back(), nullptr);
        const core::TAutoVariantHolder title{platform::Variant(QStringLiteral("Wniosek – część %1").arg(i))};
        forms.back()->Set_Title(title.Get());
    }

    // The client's window: its own list, and the panel it gives the print window.
    QWidget client;
    client.setWindowTitle(QStringLiteral("Program klienta – rozliczenia"));
    auto* row = new QHBoxLayout(&client);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Dokumenty klienta:"), &client));
    auto* list = new QListWidget(&client);
    list->addItems({QStringLiteral("Wniosek – część 1"), QStringLiteral("Wniosek – część 2"),
                    QStringLiteral("Załącznik (żółty)")});
    side->addWidget(list);
    row->addLayout(side);
    auto* panel = new QWidget(&client);
    panel->setMinimumSize(720, 660);
    // The stretch of 1 gives the panel the width left over when the window is wider than its
    // contents need.
    row->addWidget(panel, 1);
    client.resize(1000, 700);
    client.show();
    // winId() makes Qt create a native window for the panel, so there is a real handle to pass on,
    // as a client outside Qt would.
    const intptr_t handle = intptr_t(panel->winId());

    // Declared after client, so even when an ASSERT leaves the test early the print window goes
    // before the panel that contains it.
    auto window = platform::IntfPtr<interfaces::IPrintWindow_ver1_3>::Adopt(set->NewPrintWindow_ver1_3());
    const core::TAutoVariantHolder title{platform::Variant(QStringLiteral("Wydruk formularzy"))};
    window->Set_PrintTitle(title.Get());
    window->Set_DefaultAction(interfaces::dpa_CreatePDF);
    // Handle and mode are both set before Show, which is the call that builds the form inside the
    // panel.
    window->Set_ParentWindowHandle(handle);
    window->Set_ShowMode(2);
    ASSERT_EQ(window->Show(), interfaces::S_OK);
    print::TPrintForm* form = static_cast<print::TFormPrintWindow_ver1_1*>(window.Get())->PrintForm();
    ASSERT_NE(form, nullptr);
    // The integer handle has to lead back to the very QWidget it came from, not to a
    // foreign-window wrapper around it.
    EXPECT_EQ(form->parentWidget(), panel);
    // The test runs no event loop of its own here, so the frame is brought up to date by hand
    // before the picture is taken.
    form->PrinterFrame->UpdateFrame();
    form->PrinterFrame->UpdateAndRepaint(true);
    EXPECT_FALSE(testsupport::SaveScreenshot(client, QStringLiteral("print_window_embedded")).isEmpty());
    window = nullptr; // destroys its window first
    forms.clear();
    set = nullptr;
    // These settings are shared by the whole process; putting the defaults back keeps this
    // window's values from reaching a later test.
    print::PrintFormSettings() = print::TPrintFormSettings{};
}

} // namespace
