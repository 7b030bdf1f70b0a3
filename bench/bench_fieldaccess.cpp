// "RATIO fieldaccess": 60,000 reads and writes of amounts by printed number, made
// through the call-back object as a module makes them, on a document of 2,000 amount
// fields, against the same reads and writes on a std::unordered_map<int, double>.
// The call-back object finds a field by number through an integer index; a look-up
// through the symbol texts would make the ratio several times larger.
#include "bench/support.h"
#include "calc/callback/polaformul.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/tecla3fields.h"
#include "calc/settings/robjectpolaformul.h"
#include "core/startup.h"

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kFields = 2000;
constexpr int kOperations = 60000;

class TBenchFields : public calc::TTecla3Fields
{
public:
    QChar InternalDecimalSeparator() override { return QChar(0x00B7); }
    QChar InternalThousandSeparator() override { return QChar(0x00A0); }
    QChar InternalDateSeparator() override { return QChar(u'~'); }
    QString InternalShortDateFormat() override { return QStringLiteral("yyyy-MM-dd"); }
    void SetInternalDecimalSeparator(QChar) override { }
    void SetInternalDateSeparator(QChar) override { }
    void SetInternalShortDateFormat(const QString&) override { }
    bool HasNote(const QString&) override { return false; }
    QString Note(const QString&) override { return {}; }
    void SetNote(const QString&, const QString&) override { }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdder> NewAdder(const QString&) override { return nullptr; }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataLink> NewDataLink(calc::TTecla3Field&) override { return nullptr; }
    QString ModuleChoiceTable(uint16_t) override { return {}; }
    bool ModuleFieldFunctionExists(uint16_t) override { return false; }
    void RunModuleFieldFunction(uint16_t, intptr_t) override { }
    bool NieDajBleduNiezgodnosci() override { return false; }
    bool CallBackModified() override { return FCallBackModified; }
    void SetCallBackModified(bool Value) override { FCallBackModified = Value; }
    void SetOrgValue(bool) override { }
    bool FormattingDisplayedTexts() override { return false; }
    void UpdatePolaFormul() override { }
    int32_t FieldCount() override { return 0; }
    calc::TTecla3Field* Field(int32_t) override { return nullptr; }
    int32_t FieldsByUserSymbolCount(const QString&) override { return 0; }
    calc::TTecla3Field* FieldsByUserSymbol(const QString&, int32_t) override { return nullptr; }
    // As the engine document keeps them.
    void SetModifiedFlag(bool Value) override
    {
        FModifiedFlag = Value;
        FCallBackModified = Value;
    }
    bool UpperCaseOutputText() override { return false; }
    interfaces::IFormularzeZUV_Doc* Document() override { return nullptr; }
    void AddModuleError(const QString&) override { }
};

struct TBenchDocument
{
    TBenchFields fields;
    platform::IntfPtr<calc::TRObjectPolaFormul_Implement> settings{
        core::New<calc::TRObjectPolaFormul_Implement>(nullptr)};
    platform::IntfPtr<calc::TPolaFormul_implement> object{
        core::New<calc::TPolaFormul_implement>(&fields, settings.Get())};

    TBenchDocument()
    {
        for (int i = 0; i < kFields; ++i) {
            platform::IntfPtr<calc::TKwotaField> f(core::New<calc::TKwotaField>(&fields));
            f->SetnrPola(uint16_t(i * 7 + 1));
            f->SetDec(2);
            object->DodajPole(f.Get());
        }
    }
};

// Field numbers in a fixed scattered order.
std::vector<uint16_t> Numbers()
{
    std::vector<uint16_t> numbers;
    for (int i = 0; i < kOperations / 2; ++i)
        numbers.push_back(uint16_t(((i * 997) % kFields) * 7 + 1));
    return numbers;
}

TBenchDocument* gDocument = nullptr;

// One pass of the reads and writes: through the call-back object as a module makes them.
// The amounts read are summed in a double, as on the map: a long double sum would be
// stored and reloaded around every call, and that chain through memory would be
// timed as well.
double PassCallBack(interfaces::IPolaFormul* module, const std::vector<uint16_t>& numbers)
{
    double sink = 0;
    for (uint16_t nr : numbers) {
        const long double v = module->GetKwota(nr);
        const double read = double(v);
        module->SetKwota(nr, v + 1);
        sink += read;
    }
    return sink;
}

// The same pass on the reference map.
double PassMap(std::unordered_map<int, double>& values, const std::vector<uint16_t>& numbers)
{
    double sink = 0;
    for (uint16_t nr : numbers) {
        const double v = values[nr];
        values[nr] = v + 1;
        sink += v;
    }
    return sink;
}

std::unordered_map<int, double> ReferenceMap()
{
    std::unordered_map<int, double> values;
    for (int i = 0; i < kFields; ++i)
        values[i * 7 + 1] = 0;
    return values;
}

// Both sides, from a fresh document and a fresh map, end with the same amounts.
bool SameResults()
{
    const auto numbers = Numbers();
    TBenchDocument document;
    auto values = ReferenceMap();
    interfaces::IPolaFormul* module = document.object.Get();
    const double ours = PassCallBack(module, numbers);
    const double reference = PassMap(values, numbers);
    if (ours != reference)
        return false;
    for (int i = 0; i < kFields; ++i) {
        const uint16_t nr = uint16_t(i * 7 + 1);
        if (module->GetKwota(nr) != values.at(nr))
            return false;
    }
    return true;
}

void BM_FieldAccessCallBack(benchmark::State& state)
{
    const auto numbers = Numbers();
    interfaces::IPolaFormul* module = gDocument->object.Get();
    double sink = 0;
    for (auto _ : state)
        sink += PassCallBack(module, numbers);
    benchmark::DoNotOptimize(sink);
}

void BM_FieldAccessMap(benchmark::State& state)
{
    const auto numbers = Numbers();
    auto values = ReferenceMap();
    double sink = 0;
    for (auto _ : state) {
        sink += PassMap(values, numbers);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sink);
}

BENCHMARK(BM_FieldAccessCallBack);
BENCHMARK(BM_FieldAccessMap);

} // namespace

int main(int argc, char** argv)
{
    core::StartUpCore();
    int rc = 0;
    if (!SameResults()) {
        std::fputs("fieldaccess: the call-back object and the map disagree\n", stderr);
        std::abort();
    }
    {
        TBenchDocument document;
        gDocument = &document;
        bench::AddRatio("fieldaccess", "BM_FieldAccessCallBack", "BM_FieldAccessMap");
        rc = bench::RunAndReport(argc, argv);
        gDocument = nullptr;
    }
    core::ShutDownCore();
    return rc;
}
