// The print window a client opens: a form set of four documents of the sample form
// PDR-1 (each filled with the example return the engine calculated) made through the
// form-filling interface, then NewPrintWindow_ver1_3 and Show in mode 0, measured to the
// first paint of a page panel of the preview. Checks that every run shows the same
// preview with the form drawn on it. Prints LATENCY printwindow_firstpaint_ms, the median
// wall time from the new window object to the first paint of a page panel, offscreen;
// that first paint may still be the empty sheet, so the line is not the time to the drawn
// form a user waits for (the outside probe's printwindow_ms is).
#include "bench/support.h"
#include "core/base/automation.h"
#include "core/base/interfacedobject.h"
#include "core/startup.h"
#include "model/older/filleddata.h"
#include "model/startup.h"
#include "modules/tecla3dll.h"
#include "platform/os/library.h"
#include "platform/runtime/services.h"
#include "print/dialog/printwindow.h"
#include "print/engine/printerclasses.h"
#include "print/engine/printpreview.h"
#include "print/module/formsets.h"
#include "print/module/mainobject.h"
#include "print/module/printwindowobject.h"
#include "print/views/pagepanel.h"
#include "samples/showform/exampledocument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPwbDocuments = 4;
constexpr int kPwbRuns = 15;

// Notes the first paint of any page panel of a preview.
class PwbPaintWatch : public QObject
{
public:
    bool Painted = false;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint && dynamic_cast<print::TVKD2VCLCustomPagePanel*>(Watched))
            Painted = true;
        return false;
    }
};

// Dark pixels: the form's lines and texts on the painted preview (the grey around the
// sheet is lighter).
int PwbDarkPixels(const QImage& Image)
{
    int dark = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            dark += qGray(Image.pixel(x, y)) < 110 ? 1 : 0;
    return dark;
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
        // The print system is not asked: two printers of the benchmark's own.
        platform::ScopedService<print::PrinterListService> printers{[] {
            return print::TPrinterListing{{QStringLiteral("Biuro"), QStringLiteral("Kadry")}, QStringLiteral("Kadry")};
        }};
        platform::SetAllowedLibraryFolders(QStringLiteral("forms"), {QStringLiteral(FZ_FORM_MODULE_DIR)});
        auto adapter = core::New<modules::TTecla3DLL>();
        adapter->SetLibFileName(QStringLiteral(FZ_FORM_MODULE_DIR "/PDR1.Q3M"));
        adapter->SetMode(interfaces::f3m_VKD2);
        adapter->SetActive(true);
        const QString definition = adapter->GetXML();
        QString error;
        const auto engine = showform::TypeIntoEngine(*adapter, showform::ExampleInput(), error);
        if (!engine) {
            std::fprintf(stderr, "bench_printwindow: PDR-1 does not open: %s\n", qPrintable(error));
            return 1;
        }
        const showform::TExampleValues values = showform::EngineValues(*engine);

        // The client's side: the definition registered, four filled documents.
        auto main = core::NewIntf<print::TMain_ver1_2>();
        const core::TAutoVariantHolder data{platform::Variant(definition)};
        auto set = platform::IntfPtr<interfaces::ISetForms_ver1_2>::Adopt(
            main->RegisterFormsDefinitionsFromData(data.Get()) == 1 ? main->NewSetForms_ver1_2() : nullptr);
        std::vector<platform::IntfPtr<interfaces::IForm_ver1_1>> forms;
        for (int d = 0; set && d < kPwbDocuments; ++d) {
            const core::TAutoVariantHolder symbol{platform::Variant(adapter->GetFormulSymbol())};
            forms.push_back(platform::IntfPtr<interfaces::IForm_ver1_1>::Adopt(set->NewForm(symbol.Get())));
            auto* document = forms.back() ? static_cast<print::TForm_ver1_1*>(forms.back().Get())->Document() : nullptr;
            if (!document)
                break;
            showform::FillOlderDocument(*document, values);
            const core::TAutoVariantHolder title{platform::Variant(QStringLiteral("Zeznanie %1").arg(d + 1))};
            forms.back()->Set_Title(title.Get());
        }
        if (int(forms.size()) != kPwbDocuments || !forms.back()) {
            std::fprintf(stderr, "bench_printwindow: the form set was not made\n");
            return 1;
        }

        PwbPaintWatch watch;
        app.installEventFilter(&watch);
        std::vector<double> times;
        QImage first;
        bool same = true;
        int dark = 0;
        for (int run = 0; run <= kPwbRuns && rc == 0; ++run) {
            watch.Painted = false;
            QElapsedTimer clock;
            clock.start();
            auto window = platform::IntfPtr<interfaces::IPrintWindow_ver1_3>::Adopt(set->NewPrintWindow_ver1_3());
            window->Set_ShowMode(0);
            window->Show();
            for (int spin = 0; !watch.Painted && spin < 1000; ++spin)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            print::TPrintForm* form = static_cast<print::TFormPrintWindow_ver1_1*>(window.Get())->PrintForm();
            if (!watch.Painted || !form) {
                std::fprintf(stderr, "bench_printwindow: no preview page was painted\n");
                rc = 1;
                break;
            }
            if (run > 0) // the first run warms up
                times.push_back(ms);
            if (run == 0 || run == kPwbRuns) {
                const QImage image = form->PrinterFrame->Preview->grab().toImage();
                if (run == 0) {
                    first = image;
                    dark = PwbDarkPixels(image);
                } else
                    same = image == first;
            }
            window = nullptr;
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        app.removeEventFilter(&watch);
        if (rc == 0 && (!same || dark < 800)) {
            std::fprintf(stderr, "bench_printwindow: the previews differ (%d) or show no form (%d dark pixels)\n",
                         int(!same), dark);
            rc = 1;
        }
        if (rc == 0) {
            std::sort(times.begin(), times.end());
            std::printf("LATENCY printwindow_firstpaint_ms %.3f\n", times[times.size() / 2]);
        }
        forms.clear();
        set = nullptr;
        main = nullptr;
    }
    platform::ResetAllowedLibraryFolders();
    model::ShutDownModel();
    core::ShutDownCore();
    (void)argc;
    (void)argv;
    return rc;
}
