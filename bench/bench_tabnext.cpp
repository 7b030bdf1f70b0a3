// Tab through the fields of ten documents in one pages viewer: each document a
// generated form of two pages and 200 switches (each its own group) in the engine's
// movement order, the editor on the first; Tab on the open editor moves it through
// every field of every document (editor stopped and started, across pages and
// documents, the field's page scrolled into view and the viewport painted). Checks
// that the walk visits every switch once, in the engine's order, and comes back to the
// first. Prints "LATENCY tabnext_ms", the median wall time of one move; the target is
// 16 ms. The switch stands for every editable field: it is the one editor of every
// type the editor has yet.
#include "bench/support.h"
#include "calc/document/tecla3document.h"
#include "calc/fields/switchfields.h"
#include "core/startup.h"
#include "core/xml/simplexml.h"
#include "editor/classes/dokument.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/rysownik.h"
#include "editor/controls/timersource.h"
#include "model/newer/documentdata.h"
#include "model/newer/xmlloader.h"
#include "model/startup.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"
#include "tests/calc/document/scriptedmodule.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <cstdio>
#include <vector>

namespace {

constexpr int kDocuments = 10;
constexpr int kPages = 2;
constexpr int kPerPage = 100;
constexpr int kFields = kPages * kPerPage;

QString TabForm()
{
    QString text = QStringLiteral("<FDEF S=\"GEN\" V=\"1\">\n<C>Formularz generowany</C><SC>GEN</SC>\n<GRAPHICS>\n");
    QString fields;
    int id = 1;
    for (int page = 0; page < kPages; ++page) {
        text += QStringLiteral("<PD ID=\"%1\">\n<FN><N>Arial</N><C>0</C><W>400</W></FN>\n").arg(id++);
        for (int i = 0; i < kPerPage; ++i) {
            const int y = 110 + (i % 50) * 56, x = 300 + (i / 50) * 960;
            const int nr = page * kPerPage + i + 1;
            text += QStringLiteral("<LL ID=\"%1\"><R>%2,%3,%4,%5</R><TX>\"Pole %6\"</TX></LL>\n")
                        .arg(id++)
                        .arg(x - 250)
                        .arg(y)
                        .arg(x - 20)
                        .arg(y + 40)
                        .arg(nr);
            const int rect = id++;
            text += QStringLiteral("<FRC ID=\"%1\"><R>%2,%3,%4,%5</R><FS>%6_1</FS></FRC>\n")
                        .arg(rect)
                        .arg(x)
                        .arg(y)
                        .arg(x + 40)
                        .arg(y + 40)
                        .arg(nr);
            fields += QStringLiteral("<SF><S>%1_1</S><GID>%2</GID></SF>\n").arg(nr).arg(rect);
        }
        text += QStringLiteral("</PD>\n");
    }
    return text + QStringLiteral("</GRAPHICS>\n<FIELDSDEF>\n") + fields + QStringLiteral("</FIELDSDEF>\n</FDEF>\n");
}

platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza> TabLoad(const QString& Text)
{
    platform::IntfPtr<core::ITarn2LIBSimpleXMLParser> parser =
        core::NewIntf<core::ITarn2LIBSimpleXMLParser, core::TTarn2LIBSimpleXMLParser>(QString(), true, true);
    model::TVKD5XMLLoader loader(parser);
    platform::TStringList lines;
    lines.SetText(Text);
    loader.LoadFromXML(lines, core::GlobalXMLStructure());
    return loader.DefinicjaFormularza();
}

struct TTabEngine
{
    platform::IntfPtr<testsupport::TScriptedModule> module{core::New<testsupport::TScriptedModule>()};
    platform::IntfPtr<calc::document::TTecla3Fields> doc{core::New<calc::document::TTecla3Fields>()};
    std::vector<platform::IntfPtr<calc::TPrzelacznikiField>> groups;
    std::vector<platform::IntfPtr<calc::TPrzelacznikField>> boxes;

    TTabEngine()
    {
        module->logging = false;
        doc->SetTecla3DLL(module.Get());
        doc->UpdatePolaFormul();
        for (int nr = 1; nr <= kFields; ++nr) {
            platform::IntfPtr<calc::TPrzelacznikiField> group(core::New<calc::TPrzelacznikiField>(doc.Get()));
            group->SetnrPola(uint16_t(nr));
            group->SetRObject(&doc->Settings());
            platform::IntfPtr<calc::TPrzelacznikField> box(core::New<calc::TPrzelacznikField>(doc.Get()));
            box->SetnrPola(uint16_t(nr));
            box->SetRObject(&doc->Settings());
            group->AddBit(box.Get());
            doc->AddField(box.Get());
            doc->AddField(group.Get());
            groups.push_back(group);
            boxes.push_back(box);
            module->tabs.push_back(uint16_t(nr));
        }
        doc->KolejkaPoruszaniaClear();
        doc->BuildMovementOrder();
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    core::StartUpCore();
    model::StartUpModel();
    int rc = 0;
    {
        // Deferred moves run when the bench says so.
        editor::TManualTimerSource timers;
        platform::InstallService<editor::ITimerSource>(&timers);
        const auto definition = TabLoad(TabForm());
        std::vector<std::unique_ptr<TTabEngine>> engines;
        std::vector<platform::IntfPtr<model::IVKD5DaneDokumentu>> data;
        editor::TFMPagesViewer viewer;
        viewer.resize(900, 700);
        for (int d = 0; d < kDocuments; ++d) {
            engines.push_back(std::make_unique<TTabEngine>());
            data.emplace_back(
                core::New<model::TVKD5DaneDokumentu>(engines.back()->doc.Get(), definition.Get(), QString()));
            editor::TFMDokument* document = viewer.DodajNowyDokument();
            document->SetEditing(true);
            document->SetDefFormularza(definition.Get());
            document->SetDaneDokumentu(data.back().Get());
        }
        viewer.show();
        viewer.Realign();
        for (int p = 0; p < viewer.RysownikCount(); ++p) {
            viewer.Rysownik(p)->TworzRysunek();
            viewer.Rysownik(p)->TworzRysunek();
        }
        QImage image(viewer.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        editor::TFMRysownik* first = viewer.Rysownik(0);
        if (viewer.RysownikCount() != kDocuments * kPages || !first->FieldRectangleCount()
            || !viewer.StartEditor(first->GetFieldRectangle(0), false, false)) {
            std::fprintf(stderr, "bench_tabnext: the first editor does not open (%d pages)\n", viewer.RysownikCount());
            return 1;
        }
        std::vector<QString> visited;
        const auto step = [&] {
            editor::TFMRysownik* page = viewer.FocusedRysownik();
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(page->FieldEditor()->Layout(), &tab);
            timers.Advance(1);
            editor::TFMRysownik* now = viewer.FocusedRysownik();
            editor::TFieldRectangle* rect = now ? now->FieldEditor()->FieldRectangle() : nullptr;
            if (!rect)
                return;
            viewer.ensureVisible(QRectF(now->mapToScene(rect->DrawerRect).boundingRect()));
            QPainter painter(&image);
            viewer.render(&painter);
            int index = 0;
            for (int p = 0; p < viewer.RysownikCount(); ++p)
                if (viewer.Rysownik(p) == now)
                    index = p;
            visited.push_back(QStringLiteral("%1:%2").arg(index / kPages).arg(rect->FieldSymbol()));
        };
        // One walk round every field of every document, checked.
        for (int i = 0; i < kDocuments * kFields; ++i)
            step();
        bool right = int(visited.size()) == kDocuments * kFields;
        for (int i = 0; right && i < int(visited.size()); ++i) {
            const int at = (i + 1) % (kDocuments * kFields);
            right = visited[size_t(i)] == QStringLiteral("%1:%2_1").arg(at / kFields).arg(at % kFields + 1);
        }
        if (!right) {
            std::fprintf(stderr, "bench_tabnext: the walk missed its order (%zu moves, first %s, last %s)\n",
                         visited.size(), visited.empty() ? "" : qPrintable(visited.front()),
                         visited.empty() ? "" : qPrintable(visited.back()));
            rc = 1;
        } else {
            std::printf("LATENCY tabnext_ms %.3f\n", bench::MedianWallMs(step, 201));
        }
        platform::ResetServiceIf<editor::ITimerSource>(&timers);
    }
    model::ShutDownModel();
    core::ShutDownCore();
    return rc;
}
