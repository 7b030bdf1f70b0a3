// A switch toggled in the page editor: Space on the open switch editor of a generated
// form of 2,000 amount fields on 10 pages, whose module's calculation queue holds every
// field (as bench_recalc's: field n is the two before it plus a tenth of field 1, field
// 1 follows the switch), to the page with the totals repainted. The step: the key to
// the editor, the save, the recalculation, the pages' texts refreshed and the last page
// painted into an image. Checks that the totals follow the switch both ways as plain
// arithmetic gives them and that the page shows the engine's text. Prints "LATENCY
// toggle_pageimage_ms", the median wall time of a step; the target is 16 ms. No window
// takes part, so the window's own work after a calculation and its painting on screen
// are outside the figure.
#include "bench/support.h"
#include "calc/callback/polaformul.h"
#include "calc/document/tecla3document.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/switchfields.h"
#include "core/startup.h"
#include "core/xml/simplexml.h"
#include "editor/classes/dokument.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/rysownik.h"
#include "model/newer/documentdata.h"
#include "model/newer/xmlloader.h"
#include "model/startup.h"
#include "platform/runtime/stringlist.h"
#include "tests/calc/document/scriptedmodule.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPages = 10;
constexpr int kFieldsPerPage = 200;
constexpr int kFields = kPages * kFieldsPerPage;
// One past the last amount number, here 2001, so the switch never shares a number with an amount.
// All these numbers are narrowed to uint16_t further down, which limits kFields to 65534.
constexpr int kSwitch = kFields + 1;

// Drawing elements and field definitions are collected in two strings during one pass over the
// pages, because the definitions have to follow the closed GRAPHICS block while referring to ids
// handed out inside it.
QString ToggleForm()
{
    QString text = QStringLiteral("<FDEF S=\"GEN\" V=\"1\">\n<C>Formularz generowany</C><SC>GEN</SC>\n<GRAPHICS>\n");
    QString fields;
    int id = 1;
    const auto field = [&](const QString& symbol, int x, int y, int w) {
        // Both ids come from the counter shared with pages and labels, so they are unique in the
        // whole form, and the SF entry ties the two to one symbol. On the first page the page
        // takes 1, the switch 2 and 3, the first label 4, and amount 1 takes 5 and 6.
        const int rect = id++, value = id++;
        QString t = QStringLiteral("<FRC ID=\"%1\"><R>%2,%3,%4,%5</R><FS>%6</FS></FRC>\n")
                        .arg(rect)
                        .arg(x)
                        .arg(y)
                        .arg(x + w)
                        .arg(y + 22)
                        .arg(symbol);
        t += QStringLiteral("<ML ID=\"%1\"><R>%2,%3,%4,%5</R><AL>right</AL></ML>\n")
                 .arg(value)
                 .arg(x)
                 .arg(y)
                 .arg(x + w)
                 .arg(y + 22);
        fields += QStringLiteral("<SF><S>%1</S><GID>%2,%3</GID></SF>\n").arg(symbol).arg(rect).arg(value);
        return t;
    };
    for (int page = 0; page < kPages; ++page) {
        text += QStringLiteral("<PD ID=\"%1\">\n<FN><N>Arial</N><C>0</C><W>400</W></FN>\n").arg(id++);
        // The symbol becomes 2001_1. It has to equal what the engine's switch returns from
        // Symbol(), since main finds the switch's rectangle by comparing the two.
        if (page == 0)
            text += field(QStringLiteral("%1_1").arg(kSwitch), 100, 60, 30);
        for (int i = 0; i < kFieldsPerPage; ++i) {
            // Two columns of 100 rows: i = 0 lands at x 420, y 110, i = 99 at y 2882, and i = 100
            // starts the second column at x 1380, y 110. The label ends 20 units left of its
            // amount.
            const int y = 110 + (i % 100) * 28, x = 420 + (i / 100) * 960;
            text += QStringLiteral("<LL ID=\"%1\"><R>%2,%3,%4,%5</R><TX>\"Pozycja %6\"</TX></LL>\n")
                        .arg(id++)
                        .arg(x - 320)
                        .arg(y)
                        .arg(x - 20)
                        .arg(y + 22)
                        .arg(page * kFieldsPerPage + i + 1);
            text += field(QString::number(page * kFieldsPerPage + i + 1), x, y, 400);
        }
        text += QStringLiteral("</PD>\n");
    }
    return text + QStringLiteral("</GRAPHICS>\n<FIELDSDEF>\n") + fields + QStringLiteral("</FIELDSDEF>\n</FDEF>\n");
}

// Parser, loader and line list live only for this call; the returned pointer is what keeps the
// definition for the caller.
platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza> ToggleLoad(const QString& Text)
{
    platform::IntfPtr<core::ITarn2LIBSimpleXMLParser> parser =
        core::NewIntf<core::ITarn2LIBSimpleXMLParser, core::TTarn2LIBSimpleXMLParser>(QString(), true, true);
    model::TVKD5XMLLoader loader(parser);
    platform::TStringList lines;
    lines.SetText(Text);
    loader.LoadFromXML(lines, core::GlobalXMLStructure());
    return loader.DefinicjaFormularza();
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, because Qt picks its platform plugin there. A
    // platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    core::StartUpCore();
    model::StartUpModel();
    int rc = 0;
    {
        // The engine: 2,000 amounts and a group of one switch, every field queued.
        platform::IntfPtr<testsupport::TScriptedModule> module(core::New<testsupport::TScriptedModule>());
        platform::IntfPtr<calc::document::TTecla3Fields> doc(core::New<calc::document::TTecla3Fields>());
        module->logging = false;
        doc->SetTecla3DLL(module.Get());
        doc->UpdatePolaFormul();
        platform::IntfPtr<calc::TPrzelacznikiField> group(core::New<calc::TPrzelacznikiField>(doc.Get()));
        group->SetnrPola(uint16_t(kSwitch));
        group->SetRObject(&doc->Settings());
        platform::IntfPtr<calc::TPrzelacznikField> box(core::New<calc::TPrzelacznikField>(doc.Get()));
        box->SetnrPola(uint16_t(kSwitch));
        box->SetRObject(&doc->Settings());
        // Group and box carry the same field number and both go into the document. The box is the
        // one whose value the calculation reads and whose symbol the form uses.
        group->AddBit(box.Get());
        doc->AddField(box.Get());
        doc->AddField(group.Get());
        // The switch is queued once, ahead of the amounts, and the loop then queues those in
        // ascending order, because field n reads n - 1 and n - 2 and field 1 reads the switch.
        module->queue.push_back(uint16_t(kSwitch));
        for (int i = 1; i <= kFields; ++i) {
            platform::IntfPtr<calc::TKwotaField> f(core::New<calc::TKwotaField>(doc.Get()));
            f->SetnrPola(uint16_t(i));
            f->SetDec(2);
            f->SetRObject(&doc->Settings());
            doc->AddField(f.Get());
            module->queue.push_back(uint16_t(i));
        }
        calc::TPrzelacznikField* on = box.Get();
        // Field 2 and the switch's own number get no result here, so field 2 stays at zero. With
        // the switch off, field 1 is 100, field 3 is 0 + 0.1 + 10 = 10.1 and field 4 is 10.1 + 0 +
        // 10 = 20.1. The captured pointer is not owned; box holds the object for the whole block.
        module->calculate = [on](uint16_t nr, uint16_t, interfaces::IPolaFormulEx* callBack, uint16_t&) {
            auto* f = static_cast<interfaces::IPolaFormul*>(callBack);
            if (nr == 1)
                f->SetWynikKwota(on->GetAsBool() ? 150 : 100);
            else if (nr >= 3 && nr <= kFields)
                f->SetWynikKwota(f->GetKwota(uint16_t(nr - 1)) + f->GetKwota(uint16_t(nr - 2)) / 1000
                                 + f->GetKwota(1) / 10);
            return true;
        };
        doc->Calculate(nullptr, false, false, false, true);

        const auto definition = ToggleLoad(ToggleForm());
        platform::IntfPtr<model::IVKD5DaneDokumentu> data =
            core::New<model::TVKD5DaneDokumentu>(doc.Get(), definition.Get(), QString());
        editor::TFMDokument document;
        document.SetEditing(true);
        document.SetDefFormularza(definition.Get());
        document.SetDaneDokumentu(data.Get());
        QImage image(850, 1200, QImage::Format_ARGB32_Premultiplied);
        editor::TFMRysownik* last = document.Rysownik(kPages - 1);
        const auto paintLast = [&] {
            QPainter painter(&image);
            // Both axes use the width's ratio, so the page keeps its proportions.
            painter.scale(image.width() / last->OriginalWidth(), image.width() / last->OriginalWidth());
            last->PaintContent(painter, {last->boundingRect()});
        };
        // Every page built as when it was shown once.
        for (int p = 0; p < document.RysownikCount(); ++p) {
            document.Rysownik(p)->TworzRysunek();
            document.Rysownik(p)->TworzRysunek();
        }
        editor::TFMRysownik* first = document.Rysownik(0);
        editor::TFieldRectangle* switchRect = nullptr;
        for (int i = 0; i < first->FieldRectangleCount(); ++i)
            if (first->GetFieldRectangle(i)->FieldSymbol() == on->Symbol())
                switchRect = first->GetFieldRectangle(i);
        editor::TFieldRectangle* total = nullptr;
        // The last amount stands at the end of the chain, so its value depends on field 1 through
        // all the sums between.
        for (int i = 0; i < last->FieldRectangleCount(); ++i)
            if (last->GetFieldRectangle(i)->FieldSymbol() == QString::number(kFields))
                total = last->GetFieldRectangle(i);
        // The order matters: the pointers are tested before StartEditor uses the rectangle, and
        // FieldEditor is asked only after the editor was started.
        if (!switchRect || !switchRect->DataField() || !total || !first->StartEditor(switchRect, false, false)
            || !first->FieldEditor()) {
            std::fprintf(stderr, "bench_toggle: the switch's editor does not open (%d pages)\n",
                         document.RysownikCount());
            return 1;
        }
        // sendEvent returns only after the key has been handled, so painting starts after that and
        // the event can live on the stack. Each call toggles once, leaving the switch in the
        // opposite state.
        const auto step = [&] {
            QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QApplication::sendEvent(first->FieldEditor()->Layout(), &space);
            paintLast();
        };
        calc::TPolaFormul_implement& pf = *doc->PolaFormul();
        // The comparison is exact, so the sum must keep the same terms, order and long double type
        // as the module's callback. Changing one formula means changing both. Index 0 is unused
        // and field 2 is expected to be zero.
        const auto right = [&] {
            std::vector<long double> expected(size_t(kFields) + 1, 0);
            expected[1] = on->GetAsBool() ? 150 : 100;
            for (int n = 3; n <= kFields; ++n)
                expected[size_t(n)] = expected[size_t(n - 1)] + expected[size_t(n - 2)] / 1000 + expected[1] / 10;
            for (int n = 1; n <= kFields; ++n) {
                calc::TTecla3Field* f = pf.FieldByNrPola(uint16_t(n), 0, false);
                if (!f || f->GetAsKwota() != expected[size_t(n)])
                    return false;
            }
            return !total->Text().isEmpty() && total->Text() == total->DisplayText();
        };
        step();
        // The switch has to start off: the first step must turn it on and the second off again.
        const bool onRight = on->GetAsBool() && right();
        // Kept before the second step, so that a page text left unchanged by the toggle fails the
        // check even when the engine's values are right.
        const QString onText = total->Text();
        step();
        const bool offRight = !on->GetAsBool() && right() && total->Text() != onText;
        if (!onRight || !offRight) {
            std::fprintf(stderr, "bench_toggle: the totals do not follow the switch (%d, %d)\n", onRight, offRight);
            rc = 1;
        } else {
            std::printf("LATENCY toggle_pageimage_ms %.3f\n", bench::MedianWallMs(step, 21));
            // Works whichever way the timed steps left the switch, since the expected sums start
            // from its current state.
            if (!right())
                rc = 1;
        }
    }
    // The inner block has ended by now, so document, fields and form data are released before the
    // model and then the core shut down, in reverse order of start-up.
    model::ShutDownModel();
    core::ShutDownCore();
    return rc;
}
