// Recording a generated page (3,000 line records, 400 texts, 250 data fields) in five
// drawing passes through the drawing call-backs, against copying the same record bytes
// with memcpy into a vector and each text into a buffer of its own (the copied record
// pointing at it), as the recording keeps the texts. Then "SCALING projectarr": appending 1,600,000 entries to
// a page list against 160,000.
#include "bench/support.h"
#include "modules/drawing/drukformularz.h"
#include "modules/drawing/robject.h"
#include "modules/records/projectarr.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace interfaces;
using namespace modules;

// Times the recording of drawing calls against a plain copy of the same records. Page builds one
// fixed set of records; TOurs sends it through the drawing object into a TProjectArr, while
// CopyPass lays the same batches end to end in a byte vector. SameResult walks both in step, so
// DrawPass and CopyPass must keep the same order: lines, texts, fields, pass by pass. main makes
// that comparison first and ends with exit code 1 on a mismatch, so only equal results are timed.
constexpr int kPasses = 5;
// A batch size must divide its record count exactly, because the loops hand over a full batch from
// each start index: 3,000 / 50, 400 / 10 and 250 / 10 leave no remainder.
constexpr int kLinesPerCall = 50; // 60 calls
constexpr int kTextsPerCall = 10; // 40 calls
constexpr int kFieldsPerCall = 10; // 25 calls

struct TPage
{
    std::vector<tRekKreski> lines;
    std::vector<std::u16string> strings;
    // Each tx points into strings. A copied page keeps pointing into the strings of the page it
    // came from, so that page must outlive the copy.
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
            // The top 12 bits of the seed give 0 to 4095, which always fits int16_t. The fixed
            // start seed makes the page the same in every run.
            return int16_t(seed >> 20);
        };
        for (int i = 0; i < 3000; ++i)
            p.lines.push_back(tRekKreski{next(), next(), next(), next(), int16_t(i % 7)});
        p.strings.reserve(400);
        for (int i = 0; i < 400; ++i)
            p.strings.push_back(u"Pole " + std::u16string(1, char16_t(u'A' + i % 26)) + u" przychód zwolniony "
                                + std::u16string(size_t(i % 9), u'x'));
        // Pointers are taken only after strings is complete. Returning the page moves the vector
        // at most, which leaves its elements, and so these pointers, in place.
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

// Room for the texts of every pass, so that the copies never move.
size_t TextChars(const TPage& page)
{
    size_t n = 0;
    for (const std::u16string& text : page.strings)
        n += text.size() + 1;
    // The texts hold 11,990 characters; with 400 terminators that is 12,390 a pass and 61,950 for
    // five passes.
    return n * kPasses;
}

// Appends one pass to out, and its text characters to texts. The caller must reserve TextChars for
// texts beforehand, since the records in out hold raw pointers into it.
void CopyPass(std::vector<char>& out, std::vector<char16_t>& texts, const TPage& page)
{
    auto append = [&out](const void* p, size_t bytes) {
        // An offset is returned rather than a pointer, as a later resize may move the buffer.
        const size_t at = out.size();
        out.resize(at + bytes);
        std::memcpy(out.data() + at, p, bytes);
        return at;
    };
    for (size_t i = 0; i < page.lines.size(); i += kLinesPerCall)
        append(&page.lines[i], kLinesPerCall * sizeof(tRekKreski));
    for (size_t i = 0; i < page.texts.size(); i += kTextsPerCall) {
        const size_t at = append(&page.texts[i], kTextsPerCall * sizeof(tRekTekstow));
        for (size_t t = 0; t < kTextsPerCall; ++t) {
            const char16_t* text = page.texts[i + t].tx;
            const size_t n = std::char_traits<char16_t>::length(text) + 1;
            const size_t to = texts.size();
            texts.resize(to + n);
            std::memcpy(texts.data() + to, text, n * sizeof(char16_t));
            const char16_t* copy = texts.data() + to;
            // Overwrites tx inside the copied bytes, so that the record refers to the copied text
            // and no longer to the page's.
            std::memcpy(out.data() + at + t * sizeof(tRekTekstow) + offsetof(tRekTekstow, tx), &copy, sizeof copy);
        }
    }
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
        // 18 bytes are eight characters and the terminator, two bytes each.
        std::memcpy(object->Get_czcionka(), u"Arial CE", 18);
        object->_Release();
    }

    void Record()
    {
        // Without this the passes of earlier iterations would pile up in the list.
        list.Clear();
        for (int pass = 0; pass < kPasses; ++pass)
            DrawPass(druk.Get(), page);
    }

    TPage page = Page();
    TProjectArr list;
    // Declared after list, so it is destroyed first, while the list it was given still exists.
    platform::IntfPtr<TDruk_Formularz_implement> druk;
};

// The recorded records, their count and texts must be those of the page, five times.
bool SameResult(const TProjectArr& list, const std::vector<char>& reference)
{
    size_t offset = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const TRProjectArr* entry = list.Items(i);
        // The header of every kind is read through the line type, so ile and tab must lie at the
        // same place in all of them.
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
                // The two sides keep their own text copies, so tx differs and the records cannot
                // be compared byte by byte; the characters are compared instead.
                if (std::u16string(a.tx) != std::u16string(b.tx) || a.x1 != b.x1 || a.x2 != b.x2)
                    return false;
            } else if (std::memcmp(ours, reference.data() + offset, size) != 0) {
                return false;
            }
        }
    }
    // Catches a recording that stops short of the reference.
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
    std::vector<char16_t> texts;
    texts.reserve(TextChars(page));
    for (auto _ : state) {
        out.clear();
        // clear keeps the capacity, so the reserved room still holds for the next five passes.
        texts.clear();
        for (int pass = 0; pass < kPasses; ++pass)
            CopyPass(out, texts, page);
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(BM_RecordingCallBacks)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(false);
BENCHMARK(BM_RecordingMemcpy)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(false);

// A fresh page list takes N entries of the commonest kinds, as a page's call-backs add.
void AddEntries(int n)
{
    TProjectArr list;
    // Two line entries follow each text entry. n must be at least 1 for the Items(n - 1) below.
    for (int i = 0; i < n; ++i)
        list.Add(i % 3 ? pat_Kreski : pat_Teksty);
    benchmark::DoNotOptimize(list.Items(n - 1));
}

void ReportScaling()
{
    // Ten times the entries should take about ten times as long if appending is linear; quadratic
    // growth would show as about a hundred.
    const double t1 = bench::MedianSeconds([] { AddEntries(160000); }, 5);
    const double t10 = bench::MedianSeconds([] { AddEntries(1600000); }, 3);
    bench::PrintScaling("projectarr", t1, t10);
}

} // namespace

int main(int argc, char** argv)
{
    {
        TOurs ours;
        ours.Record();
        std::vector<char> reference;
        std::vector<char16_t> texts;
        texts.reserve(TextChars(Page()));
        for (int pass = 0; pass < kPasses; ++pass)
            CopyPass(reference, texts, Page());
        if (!SameResult(ours.list, reference)) {
            std::fprintf(stderr, "recording: the recorded page differs from its records\n");
            return 1;
        }
    }
    bench::AddRatio("recording", "BM_RecordingCallBacks", "BM_RecordingMemcpy");
    const int result = bench::RunAndReport(argc, argv);
    ReportScaling();
    return result;
}
