// Field-position corrections on a large form: "SCALING corrections" compares a form of
// 16,000 fields with one of 1,000, per field (1.0 is linear). One run does what the
// correction editor and the painter do with a set: a correction added for every field
// (each Add refuses a symbol the set has already), then the moves of every corrected
// field's elements computed for painting (a look-up of the field's correction and of
// its elements in the design). The fields lie 250 to a page, as on a long form. Every
// move is checked after the runs.
#include "bench/support.h"
#include "core/startup.h"
#include "model/older/fielddefinition.h"
#include "model/older/fieldrectangle.h"
#include "model/older/formuldesign.h"
#include "model/older/idbasiclist.h"
#include "model/older/pageelements.h"
#include "model/older/xmlparser.h"
#include "model/startup.h"

#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <vector>

namespace {

using namespace model;

constexpr int kFieldsPerPage = 250;

struct TForm
{
    std::unique_ptr<TVKD2FormulDesign> design = std::make_unique<TVKD2FormulDesign>();
    int fields = 0;
};

// A form of AFields fields, each shown by one framed cell of its page.
std::unique_ptr<TForm> NewForm(int AFields)
{
    QString text = QStringLiteral("<GRAPH>");
    for (int first = 0; first < AFields; first += kFieldsPerPage) {
        text += QStringLiteral("<PD ID=\"%1\"><R>0,0,21000,29700</R>").arg(1000000 + first);
        for (int n = first; n < std::min(AFields, first + kFieldsPerPage); ++n) {
            const int x = 500 + (n % 25) * 800, y = 500 + (n % kFieldsPerPage) / 25 * 2000;
            text += QStringLiteral("<RC ID=\"%1\"><R>%2,%3,%4,%5</R></RC>").arg(n + 1).arg(x).arg(y).arg(x + 700).arg(
                y + 400);
        }
        text += QStringLiteral("</PD>");
    }
    text += QStringLiteral("<FIELDSDEF>");
    for (int n = 0; n < AFields; ++n)
        text += QStringLiteral("<SF ID=\"%1\"><S>K_%2</S><GID>%2</GID></SF>").arg(2000000 + n).arg(n + 1);
    text += QStringLiteral("</FIELDSDEF></GRAPH>");
    auto form = std::make_unique<TForm>();
    form->fields = AFields;
    TVKD2XMLParser parser;
    parser.SetXML(text);
    if (!form->design->LoadFromNode(parser, parser.DocumentElement()) || !form->design->DataFieldsDefinitions()
        || form->design->DataFieldsDefinitions()->Count() != AFields) {
        std::fprintf(stderr, "corrections: the generated form was not read\n");
        std::exit(1);
    }
    return form;
}

// One run: every field corrected 100 units to the right, and the moves computed.
int Correct(TForm& AForm, TVKD2IDBasicList& AEntries)
{
    TVKD2FieldsCorrect set(AForm.design.get());
    for (int n = 0; n < AForm.fields; ++n) {
        auto* correct = new TVKD2FieldCorrect(AForm.design.get());
        correct->SetFieldSymbol(QStringLiteral("K_%1").arg(n + 1));
        const int x = 500 + (n % 25) * 800, y = 500 + (n % kFieldsPerPage) / 25 * 2000;
        correct->SetRectNew(TRect{x + 100, y, x + 801, y + 401});
        if (set.Add(correct) < 0) {
            delete correct;
            return -1;
        }
    }
    AEntries.Clear();
    AddFieldCorrectPositions(*AForm.design, *AForm.design->DataFieldsDefinitions(), set, AEntries);
    return AEntries.Count();
}

bool MovesRight(TForm& AForm)
{
    TVKD2IDBasicList entries;
    if (Correct(AForm, entries) != AForm.fields)
        return false;
    for (int i = 0; i < entries.Count(); ++i) {
        auto* e = static_cast<TCorrectPositionElement*>(entries.GetItems(i));
        if (e->NewPosition.X - e->OrgPosition.X != 100 || e->NewPosition.Y != e->OrgPosition.Y
            || e->ScaleWidth != 1.0 || e->ScaleHeight != 1.0)
            return false;
    }
    return true;
}

// Writes a buffer larger than the caches, so that every timed run starts cold.
void EvictCaches()
{
    static std::vector<char> buffer(size_t(64) << 20);
    static char value = 0;
    ++value;
    for (size_t i = 0; i < buffer.size(); i += 64)
        buffer[i] = value;
    benchmark::DoNotOptimize(buffer.data());
}

// The median CPU time a field of runs that each start with cold caches: a pass over a
// form's fields comes after other work, not straight after the same pass. Warm, the
// smaller form would sit wholly in the caches and the larger not, which measures the
// caches rather than the growth of the work.
double SecondsPerField(TForm& AForm, int ARuns)
{
    TVKD2IDBasicList entries;
    benchmark::DoNotOptimize(Correct(AForm, entries)); // warm-up, not counted
    std::vector<double> runs;
    for (int i = 0; i < ARuns; ++i) {
        EvictCaches();
        const std::clock_t start = std::clock(); // CPU time, as the other benchmarks
        benchmark::DoNotOptimize(Correct(AForm, entries));
        runs.push_back(double(std::clock() - start) / CLOCKS_PER_SEC);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2] / AForm.fields;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The allocator keeps what is freed, so that the larger run does not pay for giving
    // its memory back to the system after every run (see bench_stringlist).
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    core::StartUpCore();
    model::StartUpModel();
    int result = 0;
    {
        const std::unique_ptr<TForm> small = NewForm(1000);
        const std::unique_ptr<TForm> large = NewForm(16000);
        const double t1 = SecondsPerField(*small, 15);
        const double t16 = SecondsPerField(*large, 7);
        if (!MovesRight(*small) || !MovesRight(*large)) {
            std::fprintf(stderr, "corrections: the moves are not the corrections'\n");
            result = 1;
        } else {
            std::printf("corrections: %.2f us a field (1,000 fields), %.2f us a field (16,000 fields)\n", t1 * 1e6,
                        t16 * 1e6);
            std::printf("SCALING corrections %.3f\n", t16 / t1);
            std::fflush(stdout);
        }
    }
    model::ShutDownModel();
    core::ShutDownCore();
    return result;
}
