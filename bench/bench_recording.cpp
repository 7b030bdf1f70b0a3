// Recording a generated page (3,000 line records, 400 texts, 250 data fields) in five
// drawing passes through the drawing call-backs, against copying the same record bytes
// with memcpy into a vector.
#include "bench/support.h"
#include "modules/drawing/drukformularz.h"
#include "modules/drawing/robject.h"
#include "modules/records/projectarr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace interfaces;
using namespace modules;

constexpr int kPasses = 5;
constexpr int kLinesPerCall = 50; // 60 calls
constexpr int kTextsPerCall = 10; // 40 calls
constexpr int kFieldsPerCall = 10; // 25 calls

struct TPage
{
    std::vector<tRekKreski> lines;
    std::vector<std::u16string> strings;
    std::vector<tRekTekstow> texts;
    std::vector<tRekTekstowWPolach> fields;
};

const TPage& Page()
{
    static const TPage page = [] {
        TPage p;
        uint32_t seed = 1;
        auto next = [&] {
            seed = seed * 1664525u + 1013904223u;
            return int16_t(seed >> 20);
        };
        for (int i = 0; i < 3000; ++i)
            p.lines.push_back(tRekKreski{next(), next(), next(), next(), int16_t(i % 7)});
        p.strings.reserve(400);
        for (int i = 0; i < 400; ++i)
            p.strings.push_back(u"Pole " + std::u16string(1, char16_t(u'A' + i % 26)) + u" przychód zwolniony "
                                + std::u16string(size_t(i % 9), u'x'));
        for (int i = 0; i < 400; ++i) {
            tRekTekstow t{};
            t.x1 = next();
            t.y1 = next();
            t.x2 = next();
            t.tx = p.strings[size_t(i)].c_str();
            p.texts.push_back(t);
        }
        for (int i = 0; i < 250; ++i) {
            tRekTekstowWPolach f{};
            f.nrp = uint16_t(i + 1);
            f.xl = next();
            f.xp = next();
            f.y1 = next();
            f.maxLin = 1;
            f.maxZn = uint16_t(10 + i % 20);
            p.fields.push_back(f);
        }
        return p;
    }();
    return page;
}

// One pass of the page procedure as a module draws it.
void DrawPass(IDruk_Formularz* druk, TPage& page)
{
    for (size_t i = 0; i < page.lines.size(); i += kLinesPerCall)
        druk->RysujKreski0(&page.lines[i], kLinesPerCall, 1);
    for (size_t i = 0; i < page.texts.size(); i += kTextsPerCall)
        druk->RysujTeksty0(&page.texts[i], kTextsPerCall, 20, 30, 400, 0, 1);
    for (size_t i = 0; i < page.fields.size(); i += kFieldsPerCall)
        druk->RysujTekstyWPolach0(&page.fields[i], kFieldsPerCall, 100, 50, 0, 0, 1);
}

void CopyPass(std::vector<char>& out, const TPage& page)
{
    auto append = [&out](const void* p, size_t bytes) {
        const size_t at = out.size();
        out.resize(at + bytes);
        std::memcpy(out.data() + at, p, bytes);
    };
    for (size_t i = 0; i < page.lines.size(); i += kLinesPerCall)
        append(&page.lines[i], kLinesPerCall * sizeof(tRekKreski));
    for (size_t i = 0; i < page.texts.size(); i += kTextsPerCall)
        append(&page.texts[i], kTextsPerCall * sizeof(tRekTekstow));
    for (size_t i = 0; i < page.fields.size(); i += kFieldsPerCall)
        append(&page.fields[i], kFieldsPerCall * sizeof(tRekTekstowWPolach));
}

struct TOurs
{
    TOurs() : druk(core::New<TDruk_Formularz_implement>())
    {
        druk->SetModeW(true);
        druk->SetProjectArr(&list);
        IRObject* object = druk->GetrObject();
        object->Set_wersjaDIG(1);
        std::memcpy(object->Get_czcionka(), u"Arial CE", 18);
        object->_Release();
    }

    void Record()
    {
        list.Clear();
        for (int pass = 0; pass < kPasses; ++pass)
            DrawPass(druk.Get(), page);
    }

    TPage page = Page();
    TProjectArr list;
    platform::IntfPtr<TDruk_Formularz_implement> druk;
};

// The recorded records, their count and texts must be those of the page, five times.
bool SameResult(const TProjectArr& list, const std::vector<char>& reference)
{
    size_t offset = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const TRProjectArr* entry = list.Items(i);
        const auto* hdr = static_cast<const TRInfoHdrKreski*>(entry->InfoHdr);
        const size_t size = entry->IdType == pat_Kreski ? sizeof(tRekKreski)
            : entry->IdType == pat_Teksty               ? sizeof(tRekTekstow)
                                                        : sizeof(tRekTekstowWPolach);
        for (int r = 0; r < hdr->ile; ++r, offset += size) {
            const char* ours = static_cast<const char*>(hdr->tab) + size_t(r) * size;
            if (offset + size > reference.size())
                return false;
            if (entry->IdType == pat_Teksty) {
                tRekTekstow a, b;
                std::memcpy(&a, ours, size);
                std::memcpy(&b, reference.data() + offset, size);
                if (std::u16string(a.tx) != std::u16string(b.tx) || a.x1 != b.x1 || a.x2 != b.x2)
                    return false;
            } else if (std::memcmp(ours, reference.data() + offset, size) != 0) {
                return false;
            }
        }
    }
    return offset == reference.size();
}

void BM_RecordingCallBacks(benchmark::State& state)
{
    TOurs ours;
    for (auto _ : state) {
        ours.Record();
        benchmark::DoNotOptimize(ours.list.Count());
    }
}

void BM_RecordingMemcpy(benchmark::State& state)
{
    const TPage& page = Page();
    std::vector<char> out;
    for (auto _ : state) {
        out.clear();
        for (int pass = 0; pass < kPasses; ++pass)
            CopyPass(out, page);
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(BM_RecordingCallBacks)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(false);
BENCHMARK(BM_RecordingMemcpy)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(false);

} // namespace

int main(int argc, char** argv)
{
    {
        TOurs ours;
        ours.Record();
        std::vector<char> reference;
        for (int pass = 0; pass < kPasses; ++pass)
            CopyPass(reference, Page());
        if (!SameResult(ours.list, reference)) {
            std::fprintf(stderr, "recording: the recorded page differs from its records\n");
            return 1;
        }
    }
    bench::AddRatio("recording", "BM_RecordingCallBacks", "BM_RecordingMemcpy");
    return bench::RunAndReport(argc, argv);
}
