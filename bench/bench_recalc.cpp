// Recalculation of a document after one change, as the page editor starts it: a
// generated module of N amount fields whose calculation queue holds every field; its
// procedure reads three fields and writes the result through the call-back object, as
// a compiled module does. The time runs from typing one value to the end of the
// calculation, formatting and test passes (and the movement order rebuilt after them).
// "LATENCY recalc_ms": the median of one change on 2,000 fields (one screen frame is
// 16 ms). "SCALING recalc": the time per queue entry with 20,000 fields against 2,000
// (1.0 is linear).
#include "bench/support.h"
#include "calc/callback/polaformul.h"
#include "calc/document/tecla3document.h"
#include "calc/fields/kwotafield.h"
#include "core/startup.h"
#include "tests/calc/document/scriptedmodule.h"

#include <cstdio>

namespace {

struct TGeneratedDocument
{
    platform::IntfPtr<testsupport::TScriptedModule> module{core::New<testsupport::TScriptedModule>()};
    platform::IntfPtr<calc::document::TTecla3Fields> doc{core::New<calc::document::TTecla3Fields>()};
    platform::IntfPtr<calc::TKwotaField> input;

    explicit TGeneratedDocument(int fields)
    {
        module->logging = false;
        doc->SetTecla3DLL(module.Get());
        // The module draws no pages: the build makes field 0 alone.
        doc->UpdatePolaFormul();
        for (int i = 1; i <= fields; ++i) {
            platform::IntfPtr<calc::TKwotaField> f(core::New<calc::TKwotaField>(doc.Get()));
            f->SetnrPola(uint16_t(i));
            f->SetDec(2);
            doc->AddField(f.Get());
            if (i == 1)
                input = f;
            module->queue.push_back(uint16_t(i));
        }
        // Field n (from the third on) is the two before it plus one tenth of the first.
        module->calculate = [](uint16_t nr, uint16_t, interfaces::IPolaFormulEx* callBack, uint16_t&) {
            if (nr < 3)
                return true;
            auto* f = static_cast<interfaces::IPolaFormul*>(callBack);
            f->SetWynikKwota(f->GetKwota(uint16_t(nr - 1)) + f->GetKwota(uint16_t(nr - 2)) / 1000
                             + f->GetKwota(1) / 10);
            return true;
        };
        Change(1);
    }

    void Change(int step)
    {
        input->SetAsTekst(QString::number(100 + step % 50));
        doc->Calculate(input.Get(), false, false, false, false);
    }
};

double SecondsPerChange(int fields, int runs)
{
    TGeneratedDocument document(fields);
    int step = 0;
    return bench::MedianSeconds([&] { document.Change(++step); }, runs);
}

} // namespace

int main(int, char**)
{
    core::StartUpCore();
    {
        const double small = SecondsPerChange(2000, 15);
        const double large = SecondsPerChange(20000, 7);
        std::printf("one change: %.2f ms (2,000 fields), %.2f ms (20,000 fields)\n", small * 1000, large * 1000);
        std::printf("LATENCY recalc_ms %.3f\n", small * 1000);
        bench::PrintScaling("recalc", small, large);
    }
    core::ShutDownCore();
    return 0;
}
