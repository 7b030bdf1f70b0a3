// The sub-field table of a generated 1,500-field module (6,000 lines): the sub-fields of
// every field and 200 checks for a changed table, against a plain reading of the same
// text that does the same work: every line split once into a hash map of sub-field
// records with their captions tidied, and the same 200 checks of a fresh answer
// against the text kept. Then "SCALING pagetexts": recording the field texts of
// 1,600 pages against 160.
#include "bench/support.h"
#include "modules/queries/subfields.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using namespace modules;

constexpr int kFields = 1500;
constexpr int kChecks = 200;

const QString& TableText()
{
    static const QString text = [] {
        QStringList lines;
        for (int field = 1; field <= kFields; ++field) {
            lines.append(QString::number(field) + QStringLiteral("=1"));
            lines.append(QStringLiteral("o1=Podpole pola ") + QString::number(field) + QStringLiteral("˙drugi wiersz"));
            lines.append(QStringLiteral("p1=") + QString::number(field % 7));
            lines.append(QStringLiteral("t1=S") + QString::number(field));
        }
        return lines.join(QStringLiteral("\r\n"));
    }();
    return text;
}

// The module's answer: a fresh memory block each time, as the adapter receives it.
struct TAnswer
{
    TAnswer() : size(size_t(TableText().size())), text(static_cast<char16_t*>(std::calloc(size + 1, sizeof(char16_t))))
    {
        std::memcpy(text, TableText().utf16(), size * sizeof(char16_t));
    }
    ~TAnswer() { std::free(text); }
    TAnswer(const TAnswer&) = delete;
    TAnswer& operator=(const TAnswer&) = delete;

    size_t size;
    char16_t* text;
};

// The sub-fields of every field, as (caption, params, symbol) in order.
using TFound = std::vector<std::tuple<QString, int, QString>>;

// What the engine does: the sub-fields of every field, then a check after each run
// whether the module's table changed (compared where it lies, and read into a new table
// only when it changed).
TFound Ours()
{
    auto table = std::make_unique<TSubfieldTable>(TableText());
    TFound found;
    for (int field = 1; field <= kFields; ++field)
        for (const TTecla3SubFieldsRecord& r : table->Subfields(uint16_t(field)))
            found.emplace_back(r.caption, r.params, r.userSymbol);
    for (int check = 0; check < kChecks; ++check) {
        const TAnswer answer;
        if (!table->SameText(QStringView(answer.text)))
            table = std::make_unique<TSubfieldTable>(QString::fromUtf16(answer.text));
    }
    return found;
}

// The plain reading: split once, each "N=v" line starting a record of field N that the
// following "o"/"p"/"t" + v lines fill; captions tidied as the engine's are.
TFound Reference()
{
    const QString crLf = QStringLiteral("\r\n");
    QHash<int, std::vector<TTecla3SubFieldsRecord>> fields;
    const QString kept = TableText();
    TTecla3SubFieldsRecord* current = nullptr;
    const QStringList lines = kept.split(crLf);
    for (const QString& line : lines) {
        const int eq = int(line.indexOf(u'='));
        const QStringView name = QStringView(line).left(eq);
        const QStringView value = QStringView(line).mid(eq + 1);
        if (!name.isEmpty() && name[0].isDigit()) {
            auto& records = fields[name.toInt()];
            records.emplace_back();
            current = &records.back();
            current->nrPola = uint16_t(value.toInt());
        } else if (current && name.size() > 1) {
            switch (name[0].unicode()) {
            case u'o':
                current->caption = value.toString().replace(QChar(0x02D9), crLf);
                if (current->caption.size() > 23) {
                    current->caption.remove(QStringLiteral("wybierz właściwe podpole"), Qt::CaseInsensitive);
                    current->caption.remove(QStringLiteral("()"));
                    current->caption.remove(QStringLiteral("(!)"));
                    if (current->caption.endsWith(crLf))
                        current->caption.chop(2);
                }
                break;
            case u'p':
                current->params = uint8_t(value.toInt());
                break;
            case u't':
                current->userSymbol = value.toString();
                break;
            }
        }
    }
    TFound found;
    for (int field = 1; field <= kFields; ++field)
        for (const TTecla3SubFieldsRecord& r : fields.value(field))
            found.emplace_back(r.caption, r.params, r.userSymbol);
    for (int check = 0; check < kChecks; ++check) {
        const TAnswer answer;
        if (QStringView(answer.text) != kept)
            std::abort(); // the module's table does not change here
    }
    return found;
}

void BM_SubfieldsOurs(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Ours());
}

void BM_SubfieldsHashMap(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Reference());
}

BENCHMARK(BM_SubfieldsOurs)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(false);
BENCHMARK(BM_SubfieldsHashMap)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(false);

// Two lists of 250 lines per page ("N=text"), as the drawing passes report them.
std::vector<platform::TStringList> PageLines(int pages)
{
    std::vector<platform::TStringList> lists(size_t(pages) * 2);
    for (int page = 0; page < pages; ++page)
        for (int i = 0; i < 250; ++i) {
            const QString field = QString::number(page * 250 + i + 1);
            lists[size_t(page) * 2].Add(field + QStringLiteral("=") + QString::number(i % 50 + 1));
            lists[size_t(page) * 2 + 1].Add(field + QStringLiteral("=opis pola ") + field);
        }
    return lists;
}

void RecordTexts(const std::vector<platform::TStringList>& lists)
{
    TFieldTexts numbers;
    TFieldTexts descriptions;
    for (size_t page = 0; page < lists.size() / 2; ++page) {
        numbers.SetPage(int32_t(page + 1), lists[page * 2]);
        descriptions.SetPage(int32_t(page + 1), lists[page * 2 + 1]);
    }
    benchmark::DoNotOptimize(descriptions.Values(QStringLiteral("1")));
}

void ReportScaling()
{
    // The allocator keeps what is freed, so that the larger run does not pay for giving
    // its memory back to the system after every repetition (see bench_stringlist).
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const auto small = PageLines(160);
    const auto large = PageLines(1600);
    const double t1 = bench::MedianSeconds([&] { RecordTexts(small); }, 5);
    const double t10 = bench::MedianSeconds([&] { RecordTexts(large); }, 3);
    bench::PrintScaling("pagetexts", t1, t10);
}

} // namespace

int main(int argc, char** argv)
{
    if (Ours() != Reference() || Ours().size() != size_t(kFields)) {
        std::fprintf(stderr, "subfields: the two readings differ\n");
        return 1;
    }
    bench::AddRatio("subfields", "BM_SubfieldsOurs", "BM_SubfieldsHashMap");
    const int result = bench::RunAndReport(argc, argv);
    ReportScaling();
    return result;
}
