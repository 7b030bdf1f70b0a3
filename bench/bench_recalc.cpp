// Recalculation of a document after one change, as the page editor starts it: a
// generated module of N amount fields whose calculation queue holds every field; its
// procedure reads three fields and writes the result through the call-back object, as
// a compiled module does. The time runs from typing one value to the end of the
// calculation, formatting and test passes (and the movement order rebuilt after them).
// "LATENCY recalc_ms": the median of one change on 2,000 fields (one screen frame is
// 16 ms); "LATENCY recalc20k_ms" the same on 20,000 fields. "SCALING recalc": the time
// per queue entry with 20,000 fields against 2,000 (1.0 is linear). After the runs every
// field must hold what the same sums give in plain arithmetic, with no error, and the
// movement order must be the one a full rebuild gives.
#include "bench/support.h"
#include "calc/callback/polaformul.h"
#include "calc/document/tecla3document.h"
#include "calc/fields/kwotafield.h"
#include "core/startup.h"
#include "tests/calc/document/scriptedmodule.h"

#include <cstdio>
#include <vector>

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

    // Every field holds the module's sums as plain arithmetic gives them, no field has an
    // error, and the movement indexes are those a full rebuild sets.
    bool Check(int fields)
    {
        calc::TPolaFormul_implement& pf = *doc->PolaFormul();
        std::vector<long double> expected(size_t(fields) + 1, 0);
        expected[1] = input->GetAsKwota();
        for (int n = 3; n <= fields; ++n)
            expected[size_t(n)] = expected[size_t(n - 1)] + expected[size_t(n - 2)] / 1000 + expected[1] / 10;
        std::vector<int32_t> order;
        for (int n = 1; n <= fields; ++n) {
            calc::TTecla3Field* f = pf.FieldByNrPola(uint16_t(n), 0, false);
            if (!f || f->GetAsKwota() != expected[size_t(n)] || f->ErrorCount() != 0) {
                std::fprintf(stderr, "field %d differs from the plain sums\n", n);
                return false;
            }
            order.push_back(f->GetKolPorIndex());
        }
        if (doc->ErrorCount() != 0)
            return false;
        doc->KolejkaPoruszaniaClear();
        doc->BuildMovementOrder();
        for (int n = 1; n <= fields; ++n)
            if (pf.FieldByNrPola(uint16_t(n), 0, false)->GetKolPorIndex() != order[size_t(n - 1)]) {
                std::fprintf(stderr, "field %d moves otherwise after a full rebuild\n", n);
                return false;
            }
        return order.front() == 1 && order.back() == fields;
    }
};

double SecondsPerChange(int fields, int runs, bool& right)
{
    TGeneratedDocument document(fields);
    int step = 0;
    const double seconds = bench::MedianSeconds([&] { document.Change(++step); }, runs);
    right = right && document.Check(fields);
    return seconds;
}

} // namespace

int main(int, char**)
{
    core::StartUpCore();
    bool right = true;
    {
        const double small = SecondsPerChange(2000, 15, right);
        const double large = SecondsPerChange(20000, 7, right);
        std::printf("one change: %.2f ms (2,000 fields), %.2f ms (20,000 fields)\n", small * 1000, large * 1000);
        std::printf("LATENCY recalc_ms %.3f\n", small * 1000);
        std::printf("LATENCY recalc20k_ms %.3f\n", large * 1000);
        bench::PrintScaling("recalc", small, large);
    }
    core::ShutDownCore();
    if (!right) {
        std::fprintf(stderr, "the recalculated document is not right\n");
        return 1;
    }
    return 0;
}
