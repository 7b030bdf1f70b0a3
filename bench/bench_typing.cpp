// Typing into the page editor's objects, without the viewer or a window: the page is
// painted into an image, so these lines are not the input-to-screen times a user waits
// for (the outside probe's typing_ms and enter_ms are). "LATENCY typing_pageimage_ms":
// a generated form of 10 pages and
// 2,000 amount fields over an engine document whose calculation queue holds every field
// (as in bench_recalc: field n is the two before it plus one tenth of the first); the
// editor open on the first field. From the key event to the repainted page: the median
// over digit keys (text pushed into the shapes, the field repainted) and the median over
// Enter (saved, recalculated, texts refreshed, page repainted); both are printed, the
// line carries the larger, typing_digit_pageimage_ms and typing_enter_pageimage_ms each.
// "LATENCY memotext_fit_ms": 300 characters typed into a 10-line memo label with fitting
// and caret, nothing painted, the 99th percentile per key. The editor's 1 ms deferrals run on a
// hand-driven timer source right after each key ("after the current event"). Afterwards the typed values must be in the
// fields and every calculated field must hold the plain sums. Target 16 ms each.
#include "calc/callback/polaformul.h"
#include "calc/document/tecla3document.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/textfield.h"
#include "core/startup.h"
#include "core/xml/simplexml.h"
#include "editor/classes/dokument.h"
#include "editor/classes/numbereditors.h"
#include "editor/classes/rysownik.h"
#include "editor/classes/texteditor.h"
#include "editor/controls/timersource.h"
#include "editor/startup.h"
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
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPages = 10;
constexpr int kFieldsPerPage = 200;
constexpr int kFields = kPages * kFieldsPerPage;

QString TypingForm()
{
    QString text = QStringLiteral("<FDEF S=\"GEN\" V=\"1\">\n<C>Formularz generowany</C><SC>GEN</SC>\n<GRAPHICS>\n");
    QString fields;
    int id = 1;
    for (int page = 0; page < kPages; ++page) {
        text += QStringLiteral("<PD ID=\"%1\">\n").arg(id++);
        text += QStringLiteral("<PEN><C>0</C><W>5</W><S>SOLID</S></PEN><BRUSH><C>15790320</C><S>SOLID</S></BRUSH>\n"
                               "<FN><N>Arial</N><C>0</C><W>400</W></FN>\n");
        for (int i = 0; i < kFieldsPerPage; ++i) {
            const int y = 110 + (i % 100) * 28, x = 100 + (i / 100) * 960;
            const int nr = page * kFieldsPerPage + i + 1;
            text += QStringLiteral("<LL ID=\"%1\"><R>%2,%3,%4,%5</R><TX>\"Pozycja %6\"</TX></LL>\n")
                        .arg(id++)
                        .arg(x)
                        .arg(y)
                        .arg(x + 300)
                        .arg(y + 25)
                        .arg(nr);
            const int rect = id++, value = id++;
            text += QStringLiteral("<FRC ID=\"%1\"><R>%2,%3,%4,%5</R><FS>%6</FS></FRC>\n")
                        .arg(rect)
                        .arg(x + 320)
                        .arg(y)
                        .arg(x + 720)
                        .arg(y + 22)
                        .arg(nr);
            text += QStringLiteral("<ML ID=\"%1\"><R>%2,%3,%4,%5</R><AL>right</AL></ML>\n")
                        .arg(value)
                        .arg(x + 320)
                        .arg(y)
                        .arg(x + 720)
                        .arg(y + 22);
            fields += QStringLiteral("<SF><S>%1</S><GID>%2,%3</GID></SF>\n").arg(nr).arg(rect).arg(value);
        }
        text += QStringLiteral("</PD>\n");
    }
    text += QStringLiteral("</GRAPHICS>\n<FIELDSDEF>\n") + fields + QStringLiteral("</FIELDSDEF>\n</FDEF>\n");
    return text;
}

platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza> TypingLoad(const QString& Text)
{
    platform::IntfPtr<core::ITarn2LIBSimpleXMLParser> parser =
        core::NewIntf<core::ITarn2LIBSimpleXMLParser, core::TTarn2LIBSimpleXMLParser>(QString(), true, true);
    model::TVKD5XMLLoader loader(parser);
    platform::TStringList lines;
    lines.SetText(Text);
    loader.LoadFromXML(lines, core::GlobalXMLStructure());
    return loader.DefinicjaFormularza();
}

// The engine document of bench_recalc: field n (from the third on) is the two before it
// plus one tenth of the first.
struct TTypingEngine
{
    platform::IntfPtr<testsupport::TScriptedModule> module{core::New<testsupport::TScriptedModule>()};
    platform::IntfPtr<calc::document::TTecla3Fields> doc{core::New<calc::document::TTecla3Fields>()};

    TTypingEngine()
    {
        module->logging = false;
        doc->SetTecla3DLL(module.Get());
        doc->UpdatePolaFormul();
        for (int i = 1; i <= kFields; ++i) {
            platform::IntfPtr<calc::TKwotaField> f(core::New<calc::TKwotaField>(doc.Get()));
            f->SetnrPola(uint16_t(i));
            f->SetDec(2);
            doc->AddField(f.Get());
            module->queue.push_back(uint16_t(i));
        }
        module->calculate = [](uint16_t nr, uint16_t, interfaces::IPolaFormulEx* callBack, uint16_t&) {
            if (nr < 3)
                return true;
            auto* f = static_cast<interfaces::IPolaFormul*>(callBack);
            f->SetWynikKwota(f->GetKwota(uint16_t(nr - 1)) + f->GetKwota(uint16_t(nr - 2)) / 1000
                             + f->GetKwota(1) / 10);
            return true;
        };
    }
    bool Check(long double First)
    {
        calc::TPolaFormul_implement& pf = *doc->PolaFormul();
        std::vector<long double> expected(size_t(kFields) + 1, 0);
        expected[1] = First;
        for (int n = 3; n <= kFields; ++n)
            expected[size_t(n)] = expected[size_t(n - 1)] + expected[size_t(n - 2)] / 1000 + expected[1] / 10;
        for (int n = 1; n <= kFields; ++n) {
            calc::TTecla3Field* f = pf.FieldByNrPola(uint16_t(n), 0, false);
            if (!f || f->GetAsKwota() != expected[size_t(n)]) {
                std::fprintf(stderr, "bench_typing: field %d differs from the plain sums\n", n);
                return false;
            }
        }
        return true;
    }
};

double TypingMs(std::chrono::steady_clock::time_point Start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
}

void TypingKey(QWidget* Target, int Key, const QString& Text)
{
    QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(Target, &press);
    QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(Target, &release);
}

double TypingMedian(std::vector<double> Times)
{
    std::sort(Times.begin(), Times.end());
    return Times[Times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    core::StartUpCore();
    model::StartUpModel();
    editor::StartUpEditor();
    editor::TManualTimerSource timers;
    platform::InstallService<editor::ITimerSource>(&timers);
    int result = 0;
    {
        const auto definition = TypingLoad(TypingForm());
        TTypingEngine engine;
        const platform::IntfPtr<model::IVKD5DaneDokumentu> data = core::New<model::TVKD5DaneDokumentu>(
            static_cast<interfaces::IFormularzeZUV_Doc*>(engine.doc.Get()), definition.Get(), QString());
        editor::TFMDokument document;
        document.SetEditing(true);
        document.SetDefFormularza(definition.Get());
        document.SetDaneDokumentu(data.Get());
        editor::TFMRysownik* page = document.Rysownik(0);
        QImage image(850, 1200, QImage::Format_ARGB32_Premultiplied);
        const double scale = image.width() / page->OriginalWidth();
        auto paint = [&](const QRectF& Area) {
            QPainter painter(&image);
            painter.scale(scale, scale);
            page->PaintContent(painter, {Area});
        };
        image.fill(Qt::white);
        paint(page->boundingRect());
        paint(page->boundingRect()); // the second pass refreshes the texts
        editor::TFieldRectangle* first =
            page->FieldRectangleByDataField(engine.doc->DataFieldBySymbol(QStringLiteral("1"), false, 0).Get());
        if (!first || !page->StartEditor(first, false, false)) {
            std::fprintf(stderr, "bench_typing: no editor on the first field\n");
            return 1;
        }
        auto* editor = dynamic_cast<editor::TMainCurrencyEditor*>(page->FieldEditor());
        if (!editor) {
            std::fprintf(stderr, "bench_typing: the first field has no amount editor\n");
            return 1;
        }
        std::vector<double> digits, enters;
        long double last = 0;
        for (int run = 0; run < 12; ++run) {
            editor->Edit()->selectAll();
            const QString value = QString::number(1000 + run * 7);
            for (const QChar c : value) {
                const auto start = std::chrono::steady_clock::now();
                TypingKey(editor->Edit(), Qt::Key_0 + (c.unicode() - u'0'), QString(c));
                timers.Advance(1);
                timers.Advance(1);
                paint(first->DrawerRect);
                digits.push_back(TypingMs(start));
            }
            const auto start = std::chrono::steady_clock::now();
            TypingKey(editor->Edit(), Qt::Key_Return, QStringLiteral("\r"));
            timers.Advance(1);
            paint(page->boundingRect());
            if (run > 0)
                enters.push_back(TypingMs(start));
            last = value.toInt();
        }
        const double digit = TypingMedian(digits), enter = TypingMedian(enters);
        if (!engine.Check(last))
            result = 1;
        std::printf("# typing: digit %.3f ms, Enter %.3f ms (%d fields)\n", digit, enter, kFields);
        std::printf("LATENCY typing_pageimage_ms %.3f\n", std::max(digit, enter));
        std::printf("LATENCY typing_digit_pageimage_ms %.3f\n", digit);
        std::printf("LATENCY typing_enter_pageimage_ms %.3f\n", enter);
        page->StopEditor(true);
    }
    {
        // A 10-line memo label of a text field: 300 characters with fitting and caret.
        platform::IntfPtr<calc::document::TTecla3Fields> doc = core::New<calc::document::TTecla3Fields>();
        platform::IntfPtr<calc::TTekstField> field(core::New<calc::TTekstField>(doc.Get()));
        field->SetnrPola(1);
        field->SetRObject(&doc->Settings());
        doc->AddField(field.Get());
        const platform::IntfPtr<model::IVKD5DaneDokumentu> data =
            core::New<model::TVKD5DaneDokumentu>(doc.Get(), nullptr, QString());
        QWidget host;
        auto* rectangle = new editor::TFieldRectangle(&host, field.Get(), data.Get());
        rectangle->DrawerRect = QRectF(0, 0, 400, 200);
        auto memo = core::NewIntf<editor::TMemoLabel>();
        memo->SetSize(400, 200);
        memo->DefLinesCount = 10;
        memo->Fill().Color = 0xFF000080;
        rectangle->AddGraphicElement(memo.Get());
        std::vector<double> keys;
        {
            editor::TMainTextEditor editor(&host, rectangle, u',', u' ', QStringLiteral("dd-MM-yyyy"), u'-');
            editor.Load(true);
            const QString words = QStringLiteral("zeznanie roczne podatnika ");
            for (int i = 0; i < 300; ++i) {
                const QChar c = words[i % words.size()];
                const auto start = std::chrono::steady_clock::now();
                TypingKey(editor.Edit(), c == u' ' ? int(Qt::Key_Space) : int(Qt::Key_A), QString(c));
                timers.Advance(1);
                timers.Advance(1);
                keys.push_back(TypingMs(start));
            }
            QString flat = editor.Edit()->Text();
            flat.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            if (flat.size() != 300 || memo->Lines().size() < 2 || memo->Text() != editor.Edit()->Text()) {
                std::fprintf(stderr, "bench_typing: the memo label does not hold the typed text fitted\n");
                result = 1;
            }
        }
        delete rectangle;
        std::sort(keys.begin(), keys.end());
        const double p99 = keys[size_t(keys.size() * 99 / 100)];
        std::printf("# memo typing: median %.3f ms, 99th percentile %.3f ms\n", keys[keys.size() / 2], p99);
        std::printf("LATENCY memotext_fit_ms %.3f\n", p99);
    }
    platform::ResetServiceIf<editor::ITimerSource>(&timers);
    editor::ShutDownEditor();
    model::ShutDownModel();
    core::ShutDownCore();
    return result;
}
