// The sub-field table of a generated 1,500-field module (6,000 lines): the sub-fields of
// every field and 200 checks for a changed table, against splitting the same text once
// into a hash map of fields.
#include "bench/support.h"
#include "modules/queries/subfields.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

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

// What the engine does: the sub-fields of every field, then a check after each run
// whether the module's table changed (the module answers the same text each time).
int Ours()
{
    auto table = std::make_unique<TSubfieldTable>(TableText());
    int found = 0;
    for (int field = 1; field <= kFields; ++field)
        found += int(table->Subfields(uint16_t(field)).size());
    for (int check = 0; check < kChecks; ++check) {
        // A fresh memory block, as a module's answer is; compared where it lies, as the
        // adapter does, and read into a new table only when it changed.
        const size_t size = size_t(TableText().size());
        auto* answer = static_cast<char16_t*>(std::calloc(size + 1, sizeof(char16_t)));
        std::memcpy(answer, TableText().utf16(), size * sizeof(char16_t));
        if (!table->SameText(QStringView(answer)))
            table = std::make_unique<TSubfieldTable>(QString::fromUtf16(answer));
        std::free(answer);
    }
    return found;
}

// Splitting the text once into a hash map of field number to its sub-field lines.
int Reference()
{
    QHash<QString, QStringList> fields;
    QString current;
    const QStringList lines = TableText().split(QStringLiteral("\r\n"));
    for (const QString& line : lines) {
        const int eq = int(line.indexOf(u'='));
        const QString name = line.left(eq);
        if (!name.isEmpty() && name[0].isDigit()) {
            current = name;
            fields[current];
        } else {
            fields[current].append(line);
        }
    }
    int found = 0;
    for (int field = 1; field <= kFields; ++field)
        found += fields.contains(QString::number(field)) ? 1 : 0;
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

} // namespace

int main(int argc, char** argv)
{
    if (Ours() != Reference() || Ours() != kFields) {
        std::fprintf(stderr, "subfields: the two readings differ\n");
        return 1;
    }
    bench::AddRatio("subfields", "BM_SubfieldsOurs", "BM_SubfieldsHashMap");
    return bench::RunAndReport(argc, argv);
}
