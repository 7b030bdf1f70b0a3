// The display format of every field of a generated 3,000-field form definition
// (GetDataFieldFormat, which finds the field's definition by symbol), against a
// plain hash-map look-up of the same symbols.
#include "bench/support.h"
#include "core/xml/valueholders.h"
#include "interfaces/enginedocument.h"
#include "model/newer/fielddefs.h"
#include "model/newer/fieldformat.h"
#include "model/newer/formdefinition.h"
#include "tests/support/null_enginefield.h"

#include <QHash>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using platform::IntfPtr;

// Checks and times two ways of getting the decimal character of each field in a generated form
// definition. TFixture builds the definition, the engine fields that ask about it and a hash map
// with the expected answers, all from the same loop, so the three agree by construction. OurPass
// goes through GetDataFieldFormat and ReferencePass through the map, and each reduces its answers
// to one sum. The sums are compared before anything is timed, which also builds the shared fixture
// outside the measurements.
constexpr int kFields = 3000;

// An engine field that knows only its symbol.
class TBenchField : public testsupport::TNullDataField
{
public:
    explicit TBenchField(QString symbol) : symbol_(std::move(symbol)) { }
    QString Symbol() override { return symbol_; }
    // Both symbols are the same text, so a look-up by either one leads to the same definition.
    QString UserSymbol() override { return symbol_; }
    QString Caption() override { return {}; }
    IntfPtr<interfaces::IFormularzeZUV_Value> GetFieldValue() override { return nullptr; }
    IntfPtr<interfaces::IFormularzeZUV_DataField> GetSubFields(int32_t) override { return nullptr; }
    int32_t SubFieldCount(bool) override { return 0; }
    QString GetNotes() override { return {}; }
    void SetNotes(const QString&) override { }
    bool IsAdder() override { return false; }
    IntfPtr<interfaces::IFormularzeZUV_DataFieldAdder> GetAdder() override { return nullptr; }

private:
    QString symbol_;
};

// The letters repeat every 26 fields: field 27 gets 'b'. Neighbouring fields differ, so finding
// the wrong neighbour changes the sum.
QChar DecimalCharOf(int i)
{
    return QChar(u'a' + i % 26);
}

struct TFixture
{
    IntfPtr<model::IVKD5DefinicjaFormularza> definition;
    std::vector<IntfPtr<interfaces::IFormularzeZUV_DataField>> engineFields;
    QHash<QString, QChar> reference;

    TFixture()
    {
        auto* def = core::New<model::TVKD5DefinicjaFormularza>();
        definition = def->AsDefinition();
        auto* fields = core::New<model::TVKD5DefinicjaPolDanych>();
        fields->SetParent(def);
        // The tree must have the shape the look-up walks: FIELDSDEF under the definition, an FF
        // element per field, and in each an S with the symbol and a DC with the decimal character.
        def->AddElement(fields->AsStructureXML(), QStringLiteral("FIELDSDEF"));
        for (int i = 0; i < kFields; ++i) {
            // Field 1234 becomes P_12_1234; the running number at the end keeps every symbol
            // unique, so no entry in the map replaces another.
            const QString symbol = QStringLiteral("P_%1_%2").arg(i / 100).arg(i);
            auto* field = core::New<model::TVKD5FloatField>();
            field->SetParent(fields);
            auto* symbolHolder = core::New<core::TTarn2LIBString>();
            symbolHolder->SetValue(symbol);
            // Keeps an interface reference to the holder until the end of this turn of the loop,
            // past the AddElement call.
            IntfPtr<core::ITarn2LIBInterfacedObjectForStructureXML> keepSymbol(symbolHolder->AsStructureXML());
            field->AddElement(keepSymbol.Get(), QStringLiteral("S"));
            auto* decimal = core::New<core::TTarn2LIBString>();
            decimal->SetValue(QString(DecimalCharOf(i)));
            IntfPtr<core::ITarn2LIBInterfacedObjectForStructureXML> keepDecimal(decimal->AsStructureXML());
            field->AddElement(keepDecimal.Get(), QStringLiteral("DC"));
            fields->AddElement(field->AsStructureXML(), QStringLiteral("FF"));
            engineFields.emplace_back(core::New<TBenchField>(symbol));
            reference.insert(symbol, DecimalCharOf(i));
        }
    }
};

TFixture& Fixture()
{
    static TFixture fixture;
    return fixture;
}

// The sum of the decimal characters found, so both sides can be compared.
uint64_t OurPass()
{
    // With 3,000 fields the letters run through 115 full alphabets and ten letters more, so the
    // expected sum is 115 * 2847 + 1015 = 328420.
    TFixture& f = Fixture();
    uint64_t sum = 0;
    QString dateFormat;
    QChar dateChar, thousandChar, decimalChar;
    for (const auto& field : f.engineFields) {
        model::GetDataFieldFormat(f.definition.Get(), nullptr, field.Get(), false, dateFormat, dateChar, thousandChar,
                                  decimalChar);
        sum += decimalChar.unicode();
    }
    return sum;
}

uint64_t ReferencePass()
{
    TFixture& f = Fixture();
    uint64_t sum = 0;
    for (const auto& field : f.engineFields)
        sum += f.reference.value(field->Symbol()).unicode();
    return sum;
}

// One iteration covers all 3,000 fields, so a time of 300 microseconds means 100 nanoseconds per
// field.
void BM_GetDataFieldFormat(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(OurPass());
}

void BM_HashLookup(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ReferencePass());
}

BENCHMARK(BM_GetDataFieldFormat)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(false);
BENCHMARK(BM_HashLookup)->Unit(benchmark::kMicrosecond)->Repetitions(15)->ReportAggregatesOnly(false);

} // namespace

int main(int argc, char** argv)
{
    // A mismatch ends the program with a failure code before any ratio is registered.
    if (OurPass() != ReferencePass()) {
        std::fprintf(stderr, "fieldformat: the two passes disagree\n");
        return EXIT_FAILURE;
    }
    bench::AddRatio("fieldformat", "BM_GetDataFieldFormat", "BM_HashLookup");
    return bench::RunAndReport(argc, argv);
}
