// The navigation tree of ten open documents of 3,000 fields each (10 pages of 300
// field rectangles): the tree built from the documents and the view filled for a
// typed search that keeps every field ("poz"), the expansion of the kept forms and
// pages and the view's next paint included. "LATENCY navtree_ms": the median wall time
// over 9 runs. The target is 100 ms. The whole-word search "12" is checked to keep
// exactly the field of position 12 in each document.
#include "bench/support.h"
#include "core/startup.h"
#include "core/xml/simplexml.h"
#include "editor/classes/dokument.h"
#include "editor/classes/navtree.h"
#include "model/newer/documentdata.h"
#include "model/newer/xmlloader.h"
#include "model/startup.h"
#include "platform/runtime/stringlist.h"
#include "tests/support/null_enginedoc.h"
#include "tests/support/null_enginefield.h"

#include <QApplication>
#include <QHash>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Generates one form definition, fills a stand-alone set of fields for it and opens ten documents
// over both, then times building the navigation tree and filling a view from it. The ten documents
// share the one definition and the one field set, so only the window objects and their data are
// separate. The tree must outlive the view's items, which is why each pass clears the view before
// its tree goes out of scope. The item counts are checked before the timing, and these three
// constants set both the input and the expected counts.
constexpr int kDocuments = 10;
constexpr int kPages = 10;
constexpr int kFieldsPerPage = 300;

// The texts are plain members that main sets before any document uses the field. Symbol and
// UserSymbol give the same string, and whatever is not overridden comes from the base class.
class TNavBenchField : public testsupport::TNullDataField
{
public:
    QString symbol, caption, output;
    QString Symbol() override { return symbol; }
    QString UserSymbol() override { return symbol; }
    QString Caption() override { return caption; }
    QString GetOutputText() override { return output; }
    bool DoTabStop() override { return true; }
};

// Fields found by symbol through a hash, as the engine finds them.
class TNavBenchDoc : public testsupport::TNullDoc
{
public:
    QHash<QString, FieldPtr> bySymbol;
    // An unknown symbol gives a default-constructed FieldPtr, as QHash::value does, and adds
    // nothing to the hash.
    FieldPtr DataFieldBySymbol(const QString& ASymbol, bool, int32_t) override { return bySymbol.value(ASymbol); }
};

// Pages and rectangles draw their numbers from one id counter, while n counts fields alone. Page 1
// has ID 1 and its fields P1 to P300 have IDs 2 to 301; page 2 then has ID 302 and starts with
// P301. The field definitions are gathered in a second string because they follow all the graphics
// in the text but need the same IDs.
QString NavBenchForm()
{
    QString text = QStringLiteral("<FDEF S=\"NAV\" V=\"1\">\n<C>Formularz</C><SC>NAV</SC>\n<GRAPHICS>\n");
    QString fields;
    int id = 1, n = 1;
    for (int page = 0; page < kPages; ++page) {
        text += QStringLiteral("<PD ID=\"%1\">\n").arg(id++);
        for (int i = 0; i < kFieldsPerPage; ++i, ++n) {
            // Three columns of 100 rows: i = 299 gives column 2 and row 99, so x = 1300 and y =
            // 2872. Rows are 25 high in steps of 28, so rectangles do not overlap.
            const int y = 100 + (i % 100) * 28, x = 100 + (i / 100) * 600;
            text += QStringLiteral("<FRC ID=\"%1\"><R>%2,%3,%4,%5</R><FS>P%6</FS></FRC>\n")
                        .arg(id)
                        .arg(x)
                        .arg(y)
                        .arg(x + 500)
                        .arg(y + 25)
                        .arg(n);
            fields += QStringLiteral("<SF><S>P%1</S><GID>%2</GID></SF>\n").arg(n).arg(id);
            ++id;
        }
        text += QStringLiteral("</PD>\n");
    }
    return text + QStringLiteral("</GRAPHICS>\n<FIELDSDEF>\n") + fields + QStringLiteral("</FIELDSDEF>\n</FDEF>\n");
}

int NavBenchItems(QTreeWidget& View, const char* Symbol)
{
    int count = 0;
    // The iterator also visits collapsed items, so the count does not depend on what is expanded.
    // Items of another class or without a tree node add nothing.
    for (QTreeWidgetItemIterator it(&View); *it; ++it)
        if (auto* item = dynamic_cast<editor::TMainTreeViewItem*>(*it))
            count += item->TreeNode && item->TreeNode->Symbol() == QLatin1String(Symbol);
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    // The platform has to be set before the QApplication is constructed, which reads it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    core::StartUpCore();
    model::StartUpModel();
    int result = 0;
    {
        platform::IntfPtr<core::ITarn2LIBSimpleXMLParser> parser =
            core::NewIntf<core::ITarn2LIBSimpleXMLParser, core::TTarn2LIBSimpleXMLParser>(QString(), true, true);
        model::TVKD5XMLLoader loader(parser);
        platform::TStringList lines;
        lines.SetText(NavBenchForm());
        loader.LoadFromXML(lines, core::GlobalXMLStructure());
        const auto definition = loader.DefinicjaFormularza();
        platform::IntfPtr<TNavBenchDoc> doc(core::New<TNavBenchDoc>());
        for (int n = 1; n <= kPages * kFieldsPerPage; ++n) {
            platform::IntfPtr<TNavBenchField> field(core::New<TNavBenchField>());
            field->symbol = QStringLiteral("P%1").arg(n);
            // Both markers take n, so field 12 reads "P12 Pozycja 12 zeznania". "poz" is found in
            // "Pozycja" whatever the number, and 12 stands there as a word of its own, unlike in
            // P12 or 120.
            field->caption = QStringLiteral("P%1 Pozycja %1 zeznania").arg(n);
            // One field in three has an output text: field 12 gets "84,00". A multiple of 7 is
            // never 12, so these amounts add no hits to the whole-word search.
            field->output = n % 3 == 0 ? QStringLiteral("%1,00").arg(n * 7) : QString();
            // The hash and the list must hold the same fields, one for lookup by symbol and the
            // other for going through them in order.
            doc->bySymbol.insert(field->symbol, field.Get());
            doc->fields.emplace_back(field.Get());
        }
        std::vector<platform::IntfPtr<model::IVKD5DaneDokumentu>> data;
        std::vector<std::unique_ptr<editor::TFMDokument>> documents;
        std::vector<editor::TFMDokument*> open;
        for (int d = 0; d < kDocuments; ++d) {
            data.push_back(core::New<model::TVKD5DaneDokumentu>(doc.Get(), definition.Get(), QString()));
            documents.push_back(std::make_unique<editor::TFMDokument>());
            documents.back()->SetEditing(true);
            documents.back()->SetShortCaption(QStringLiteral("NAV (%1)").arg(d + 1));
            documents.back()->SetDefFormularza(definition.Get());
            documents.back()->SetDaneDokumentu(data.back().Get());
            // Plain pointers to objects owned by documents. They stay valid when that vector
            // grows, since the windows themselves do not move.
            open.push_back(documents.back().get());
        }
        QTreeWidget view;
        view.resize(400, 800);
        view.show();
        QApplication::processEvents();

        auto run = [&](const QString& Search) {
            // The tree is built afresh on each run, so its cost and that of freeing it are part of
            // the measured time.
            const auto root = editor::BuildNavigationTree(open, true, false, true);
            editor::FillNavigationTreeView(&view, root.get(), Search, true, true);
            QApplication::processEvents();
            // repaint draws at once instead of queueing a paint event, which keeps the paint
            // inside the measurement.
            view.repaint();
            view.clear(); // the items point into the tree
        };
        // Checks: every field for "poz", one field a document for the word 12.
        {
            const auto root = editor::BuildNavigationTree(open, true, false, true);
            editor::FillNavigationTreeView(&view, root.get(), QStringLiteral("poz"), true, true);
            const int all = NavBenchItems(view, editor::NavFieldSymbol);
            // This fill has to replace the items of the first: leftovers would raise the count
            // above the ten expected.
            editor::FillNavigationTreeView(&view, root.get(), QStringLiteral("12"), true, true);
            const int twelve = NavBenchItems(view, editor::NavFieldSymbol);
            view.clear();
            std::printf("# %d field items for \"poz\", %d for \"12\"\n", all, twelve);
            // 10 documents of 10 pages with 300 fields make 30,000 items for "poz", against 10 for
            // "12". A mismatch sets the exit code, and the timings are still taken and printed.
            if (all != kDocuments * kPages * kFieldsPerPage || twelve != kDocuments) {
                std::fprintf(stderr, "bench_navtree: the search kept the wrong items\n");
                result = 1;
            }
        }
        // One pass before the timing, so that first-use costs of the view do not fall into the
        // measured runs.
        run(QStringLiteral("poz"));
        const double ms = bench::MedianWallMs([&] { run(QStringLiteral("poz")); }, 9);
        const double word = bench::MedianWallMs([&] { run(QStringLiteral("12")); }, 9);
        const double build = bench::MedianWallMs([&] { editor::BuildNavigationTree(open, true, false, true); }, 9);
        std::printf("# the tree alone: %.1f ms\n", build);
        std::printf("# whole-word search \"12\": %.1f ms\n", word);
        std::printf("LATENCY navtree_ms %.1f\n", ms);
    }
    model::ShutDownModel();
    core::ShutDownCore();
    return result;
}
