// The preview's basic page setup (CreateOrgPagesSetup) for 1,000 against 100 documents
// of a four-page form, made anew each time: per sheet the work should stay the same.
// Both sizes must give one entry per sheet, the n-th sheets of all documents shared.
// Prints SCALING orgpagesetup <t(1000)/(10 t(100))>.
#include "bench/support.h"
#include "core/startup.h"
#include "model/older/formuls.h"
#include "model/startup.h"
#include "platform/runtime/stringlist.h"
#include "print/engine/printpreview.h"
#include "tests/support/testdata.h"

#include <QApplication>
#include <QFile>
#include <cstdio>

namespace {

QString OpsReadData(const QString& name)
{
    QFile file(testsupport::TestDataPath(QStringLiteral("older/") + name));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

void OpsLoad(model::TVKD2Formuls& set, const QString& text)
{
    platform::TStringList lines;
    lines.SetText(text);
    set.LoadFromStrings(lines);
}

// A set of the test form printed as four pages, with the documents.
std::unique_ptr<print::TVKD2VCLFormuls> OpsSet(int documents)
{
    auto formuls = std::make_unique<print::TVKD2VCLFormuls>();
    auto* set = new model::TVKD2Formuls;
    formuls->SetFormuls(set);
    // The replacement makes the four pages: it lengthens the form's DP list from two entries to
    // four before loading. QString::replace changes nothing when the fragment is not found, so the
    // test file must hold it in exactly this spelling.
    OpsLoad(*set,
            OpsReadData(QStringLiteral("pagerender_form.xml"))
                .replace(QStringLiteral("<DP>\"1,1\",\"2,2\"</DP>"),
                         QStringLiteral("<DP>\"1,1\",\"2,2\",\"1,3\",\"2,4\"</DP>")));
    const QString document = OpsReadData(QStringLiteral("pagerender_doc.xml"));
    for (int d = 0; d < documents; ++d) {
        // The template is copied because replace works in place. Each document gets its own ID: d
        // = 4 turns DOC-1 into DOC-5.
        QString one = QString(document).replace(QStringLiteral("DOC-1"), QStringLiteral("DOC-%1").arg(d + 1));
        OpsLoad(*set, one);
    }
    return formuls;
}

bool OpsCheck(print::TVKD2VCLFormuls& formuls, int documents)
{
    print::TVKD2VCLPrintDocumentViewer viewer;
    viewer.SetVCLFormuls(&formuls);
    // Sheets are numbered from 1 straight through all documents: 100 documents give 1 to 400, and
    // document d (from 0) has 4d+1 to 4d+4.
    std::vector<int> pages(size_t(documents) * 4);
    for (size_t i = 0; i < pages.size(); ++i)
        pages[i] = int(i) + 1;
    const auto setup = viewer.CreateOrgPagesSetup(pages);
    // The count is tested first, so index 4 exists when it is read. Entries 0 and 4 are the first
    // sheets of the first two documents and must be one object; its expected count of two per
    // document, 200 for 100, covers the rest.
    return setup->Count() == documents * 4 && setup->GetLargePage(0) == setup->GetLargePage(4)
        && setup->GetLargePage(0)->RefCount == 2 * documents;
}

double OpsTime(print::TVKD2VCLFormuls& formuls, int documents)
{
    print::TVKD2VCLPrintDocumentViewer viewer;
    viewer.SetVCLFormuls(&formuls);
    std::vector<int> pages(size_t(documents) * 4);
    for (size_t i = 0; i < pages.size(); ++i)
        pages[i] = int(i) + 1;
    return bench::MedianSeconds(
        [&] {
            // Without clearing first, a later run could find the setup of the run before it.
            viewer.ClearBasicPagesSetup();
            (void)viewer.CreateOrgPagesSetup(pages);
        },
        5);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform while QApplication is constructed, so the variable must be set before
    // that. A value already given is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    core::StartUpCore();
    model::StartUpModel();
    int rc = 0;
    {
        // The inner block destroys both sets before the model and the core are shut down.
        auto small = OpsSet(100);
        auto large = OpsSet(1000);
        if (!OpsCheck(*small, 100) || !OpsCheck(*large, 1000)) {
            std::fprintf(stderr, "bench_orgpagesetup: the setups are not one entry per sheet\n");
            rc = 1;
        } else {
            const double t1 = OpsTime(*small, 100);
            const double t10 = OpsTime(*large, 1000);
            bench::PrintScaling("orgpagesetup", t1, t10);
        }
    }
    model::ShutDownModel();
    core::ShutDownCore();
    (void)argc;
    (void)argv;
    return rc;
}
