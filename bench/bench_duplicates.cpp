// "SCALING duplicates": setting the value of a field whose printed number 20 fields
// share, on a document of 2,000 fields against one of 20,000 fields with the same
// shares, per set (1.0: the set does not depend on the document's size). Both runs set
// values on 50 shared numbers spread over the document. The document is the engine's
// own, so its own index of printed numbers is what is timed; walking the field list
// would make the ratio about 10.
#include "bench/support.h"
#include "calc/document/tecla3document.h"
#include "calc/fields/numerfield.h"
#include "core/startup.h"

#include <QString>
#include <cstdio>
#include <vector>

namespace {

constexpr int kShare = 20;
constexpr int kSetsPerRun = 20000;

struct TSharedNumbers
{
    platform::IntfPtr<calc::document::TTecla3Fields> doc{core::New<calc::document::TTecla3Fields>()};
    std::vector<calc::TNumerField*> fields;

    explicit TSharedNumbers(int count)
    {
        for (int i = 0; i < count; ++i) {
            platform::IntfPtr<calc::TNumerField> f(core::New<calc::TNumerField>(doc.Get()));
            f->SetnrPola(uint16_t(i % 60000 + 1));
            f->SetPodnumer(uint16_t(i / 60000));
            f->SetRObject(&doc->Settings());
            f->SetNrPolaUzytkownika(QStringLiteral("P_") + QString::number(i / kShare));
            f->SetIsDuplicateField(true);
            doc->AddField(f.Get());
            fields.push_back(f.Get());
        }
    }
    ~TSharedNumbers()
    {
        fields.clear();
        doc = nullptr;
    }
};

double SecondsPerSet(TSharedNumbers& document)
{
    // The same number of shared numbers touched in both documents, spread over the
    // document (so the two differ only in size, not in the memory the sets touch);
    // each set a new value, so every copy is stored.
    constexpr size_t kGroupsTouched = 50;
    const size_t groups = document.fields.size() / kShare;
    std::vector<calc::TNumerField*> targets;
    for (size_t g = 0; g < kGroupsTouched; ++g)
        targets.push_back(document.fields[(g * groups / kGroupsTouched) * kShare + g % kShare]);
    int64_t value = 0;
    const double seconds = bench::MedianSeconds(
        [&] {
            for (int i = 0; i < kSetsPerRun; ++i)
                targets[size_t(i) % targets.size()]->SetAsNumer(++value);
        },
        9);
    return seconds / kSetsPerRun;
}

// Every copy of a touched number holds the last value set through any of them.
bool CopiesAgree(TSharedNumbers& document)
{
    for (size_t first = 0; first + kShare <= document.fields.size(); first += kShare) {
        const int64_t value = document.fields[first]->GetAsNumer();
        for (size_t i = first + 1; i < first + kShare; ++i)
            if (document.fields[i]->GetAsNumer() != value)
                return false;
    }
    return true;
}

} // namespace

int main(int, char**)
{
    core::StartUpCore();
    {
        TSharedNumbers small(2000);
        TSharedNumbers large(20000);
        const double t1 = SecondsPerSet(small);
        const double t2 = SecondsPerSet(large);
        if (!CopiesAgree(small) || !CopiesAgree(large) || small.fields[0]->GetAsNumer() == 0) {
            std::fprintf(stderr, "duplicates did not receive the value\n");
            return 1;
        }
        std::printf("set on a shared number: %.2f us (2,000 fields), %.2f us (20,000 fields)\n", t1 * 1e6, t2 * 1e6);
        std::printf("SCALING duplicates %.3f\n", t2 / t1);
        std::fflush(stdout);
    }
    core::ShutDownCore();
    return 0;
}
