// "SCALING duplicates": setting the value of a field whose printed number 20 fields
// share, on a document of 2,000 fields against one of 20,000 fields with the same
// shares, per set (1.0: the set does not depend on the document's size). Both runs set
// values on 50 shared numbers spread over the document. The document finds the fields
// of a printed number through an index, as the engine's document must; walking the
// field list would make the ratio about 10.
#include "bench/support.h"
#include "calc/fields/numerfield.h"
#include "calc/fields/tecla3fields.h"
#include "core/startup.h"

#include <QHash>
#include <QString>
#include <cstdio>
#include <vector>

namespace {

constexpr int kShare = 20;
constexpr int kSetsPerRun = 20000;

class TIndexedFields : public calc::TTecla3Fields
{
public:
    std::vector<platform::IntfPtr<calc::TNumerField>> fields;
    QHash<QString, std::vector<calc::TTecla3Field*>> byUser;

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
    bool CallBackModified() override { return false; }
    void SetCallBackModified(bool) override { }
    void SetOrgValue(bool) override { }
    bool FormattingDisplayedTexts() override { return false; }
    void UpdatePolaFormul() override { }
    int32_t FieldCount() override { return int32_t(fields.size()); }
    calc::TTecla3Field* Field(int32_t Index) override { return fields[size_t(Index)].Get(); }
    int32_t FieldsByUserSymbolCount(const QString& UserSymbol) override
    {
        const auto it = byUser.constFind(UserSymbol);
        return it == byUser.cend() ? 0 : int32_t(it->size());
    }
    calc::TTecla3Field* FieldsByUserSymbol(const QString& UserSymbol, int32_t Index) override
    {
        return byUser[UserSymbol][size_t(Index)];
    }
    void SetModifiedFlag(bool) override { }
    bool UpperCaseOutputText() override { return false; }
    interfaces::IFormularzeZUV_Doc* Document() override { return nullptr; }
    void AddModuleError(const QString&) override { }

    explicit TIndexedFields(int count)
    {
        for (int i = 0; i < count; ++i) {
            platform::IntfPtr<calc::TNumerField> f(core::New<calc::TNumerField>(this));
            f->SetnrPola(uint16_t(i % 60000 + 1));
            f->SetPodnumer(uint16_t(i / 60000));
            const QString user = QStringLiteral("P_") + QString::number(i / kShare);
            f->SetNrPolaUzytkownika(user);
            f->SetIsDuplicateField(true);
            byUser[user].push_back(f.Get());
            fields.push_back(f);
        }
    }
};

double SecondsPerSet(TIndexedFields& document)
{
    // The same number of shared numbers touched in both documents, spread over the
    // document (so the two differ only in size, not in the memory the sets touch);
    // each set a new value, so every copy is stored.
    constexpr size_t kGroupsTouched = 50;
    const size_t groups = document.fields.size() / kShare;
    std::vector<calc::TNumerField*> targets;
    for (size_t g = 0; g < kGroupsTouched; ++g)
        targets.push_back(document.fields[(g * groups / kGroupsTouched) * kShare + g % kShare].Get());
    int64_t value = 0;
    const double seconds = bench::MedianSeconds(
        [&] {
            for (int i = 0; i < kSetsPerRun; ++i)
                targets[size_t(i) % targets.size()]->SetAsNumer(++value);
        },
        9);
    return seconds / kSetsPerRun;
}

} // namespace

int main(int, char**)
{
    core::StartUpCore();
    {
        TIndexedFields small(2000);
        TIndexedFields large(20000);
        const double t1 = SecondsPerSet(small);
        const double t2 = SecondsPerSet(large);
        if (small.fields[0]->GetAsNumer() != small.fields[1]->GetAsNumer()) {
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
