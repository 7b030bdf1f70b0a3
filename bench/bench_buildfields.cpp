// Building a document's fields from its module's pages: UpdatePolaFormul on a module
// of 30,000 field frames against one of 3,000, per frame. The module answers from
// memory (its pages hold 100 frames each, every frame with a type record; every tenth
// field has an alias of itself and a sub-field of its own, every twentieth a switch
// group of two boxes; every field has a field symbol and the module a tab queue), so
// that the time is the build's own. Prints "SCALING buildfields <t30000/(10*t3000)>".
#include "bench/support.h"
#include "calc/document/tecla3document.h"
#include "core/startup.h"
#include "interfaces/formmoduleadapter.h"
#include "platform/runtime/stringlist.h"
#include "tests/support/null_moduleadapter.h"

#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <map>
#include <vector>

namespace {

using platform::IntfPtr;

constexpr int kFramesPerPage = 100;

// A module adapter that answers from generated pages.
class TGeneratedModule : public testsupport::TNullModuleAdapter
{
public:
    explicit TGeneratedModule(int frames)
    {
        const int pages = frames / kFramesPerPage;
        const int firstSub = frames + 1;
        const int firstGroup = frames + frames / 10 + 1;
        fieldRecs.resize(size_t(pages));
        typeRecs.resize(size_t(pages));
        boxRecs.resize(size_t(pages));
        headers.resize(size_t(pages));
        for (int page = 0; page < pages; ++page) {
            for (int k = 0; k < kFramesPerPage; ++k) {
                const int n = page * kFramesPerPage + k + 1;
                interfaces::tRekTekstowWPolach f{};
                f.nrp = uint16_t(n);
                f.xl = 100;
                f.xp = 900;
                f.xs = 100;
                f.y1 = int16_t(100 + 50 * k);
                f.maxLin = 1;
                f.maxZn = 20;
                fieldRecs[size_t(page)].push_back(f);
                interfaces::tRTypowPol t{};
                t.nrPola = uint16_t(n);
                t.typ = interfaces::tTypPola(n % 5);
                t.dokl = t.typ == interfaces::tp_kwota ? 2 : 0;
                typeRecs[size_t(page)].push_back(t);
                symbols.Add(QString::number(n) + QStringLiteral("=P_") + QString::number(n));
                queue << QString::number(n);
                if (n % 10 == 0) {
                    const int sub = firstSub + n / 10 - 1;
                    interfaces::TTecla3SubFieldsArray& records = subfields[uint16_t(n)];
                    records.push_back({uint16_t(n), QStringLiteral("Powtórzenie"), 0, QString(), false, 0, 0, {}});
                    records.push_back({uint16_t(sub), QStringLiteral("Dopisek"), 0, QString(), false, 0, 0, {}});
                }
                if (n % 20 == 0) {
                    const int group = firstGroup + n / 20 - 1;
                    for (uint8_t box = 1; box <= 2; ++box) {
                        interfaces::tRekProstokatow r{};
                        r.nrp = uint16_t(group);
                        r.nrRamki = box;
                        r.x1 = int16_t(100 * box);
                        r.y1 = int16_t(100 + 50 * k);
                        boxRecs[size_t(page)].push_back(r);
                    }
                    queue << QString::number(group);
                }
            }
            auto& h = headers[size_t(page)];
            h.pola = {fieldRecs[size_t(page)].data(), kFramesPerPage, 900, 40, 0, 0, 0, -1, uint16_t(page + 1)};
            h.typy = {typeRecs[size_t(page)].data(), kFramesPerPage, uint8_t(page + 1)};
            h.ramki = {
                boxRecs[size_t(page)].data(), int32_t(boxRecs[size_t(page)].size()), 40, 40, 0, uint16_t(page + 1)};
        }
        for (int s = 0; s < 4; ++s)
            sections.AddObject(QStringLiteral("Sekcja%1").arg(s), nullptr);
    }

    interfaces::TRProjectArr GetProjectArrItems(int32_t PageIndex, int32_t Index) override
    {
        auto& h = headers.at(size_t(PageIndex));
        interfaces::TRProjectArr item;
        item.IdType = Index == 0 ? interfaces::pat_TypyPol : Index == 1 ? interfaces::pat_Pola : interfaces::pat_Ramki;
        item.InfoHdr = Index == 0 ? static_cast<void*>(&h.typy)
            : Index == 1          ? static_cast<void*>(&h.pola)
                                  : static_cast<void*>(&h.ramki);
        return item;
    }
    int32_t ProjectArrCount(int32_t) override { return 3; }
    int32_t PageCount(bool) override { return int32_t(headers.size()); }
    interfaces::TTecla3SubFieldsArray GetSubfields(interfaces::IPolaFormulEx*, uint16_t n) override
    {
        const auto it = subfields.find(n);
        return it == subfields.end() ? interfaces::TTecla3SubFieldsArray() : it->second;
    }
    QString DajOpisPola(uint16_t n, uint16_t) override { return QStringLiteral("Opis pola ") + QString::number(n); }
    QString DajTekstowyNumerPola(uint16_t n, uint16_t) override { return QString::number(n); }
    bool AutoWchodzenieWPodpola(interfaces::IPolaFormulEx*) override { return true; }
    QString GetFieldTabsQueue(interfaces::IPolaFormulEx*) override { return queue.join(QStringLiteral("\r\n")); }
    const platform::TStringList* ListaSymboliPol() override { return &symbols; }
    const platform::TStringList* ListaSekcjiFormularza() override { return &sections; }

    // Its identity and formats; the rest answers nothing.
    int32_t ModuleVersion() override { return 1; }
    bool GetActive() override { return true; }
    QString GetFormatDaty() override { return QStringLiteral("dd-mm-yyyy"); }
    QString GetFormulSymbol() override { return QStringLiteral("GEN"); }
    int32_t GetFormulVersion() override { return 1; }
    interfaces::TMode GetMode() override { return interfaces::f3m_VKD5; }
    QChar GetSeparatorDaty() override { return u'-'; }
    QChar GetSeparatorDec() override { return u','; }
    QChar GetSeparatorTh() override { return u' '; }
    bool GetUseSeparatorTh() override { return true; }
    QString GetXML() override { return QStringLiteral("<root/>"); }
    QString GetXMLUseRes() override { return GetXML(); }

private:
    struct THeaders
    {
        interfaces::TRInfoHdrPola pola{};
        interfaces::TRInfoHdrTypyPol typy{};
        interfaces::TRInfoHdrRamki ramki{};
    };
    std::vector<std::vector<interfaces::tRekTekstowWPolach>> fieldRecs;
    std::vector<std::vector<interfaces::tRTypowPol>> typeRecs;
    std::vector<std::vector<interfaces::tRekProstokatow>> boxRecs;
    std::vector<THeaders> headers;
    std::map<uint16_t, interfaces::TTecla3SubFieldsArray> subfields;
    platform::TStringList symbols;
    platform::TStringList sections;
    QStringList queue;
};

// CPU seconds of building a fresh document's fields (binding and freeing the document
// are outside the time).
double SecondsOfBuild(TGeneratedModule& module, int32_t& fieldCount)
{
    IntfPtr<calc::document::TTecla3Fields> doc(core::New<calc::document::TTecla3Fields>());
    doc->SetTecla3DLL(&module);
    const std::clock_t start = std::clock();
    doc->UpdatePolaFormul();
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    fieldCount = doc->FieldCount();
    return seconds;
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int, char**)
{
    // The allocator keeps what is freed, so that the larger document does not pay for
    // giving its memory back to the system after every build (see bench_stringlist).
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    core::StartUpCore();
    {
        // The two sizes take turns, so that both meet the same load of a shared machine.
        IntfPtr<TGeneratedModule> small(core::New<TGeneratedModule>(3000));
        IntfPtr<TGeneratedModule> large(core::New<TGeneratedModule>(30000));
        int32_t smallCount = 0;
        int32_t largeCount = 0;
        std::vector<double> smallTimes;
        std::vector<double> largeTimes;
        SecondsOfBuild(*small, smallCount);
        SecondsOfBuild(*large, largeCount);
        for (int run = 0; run < 9; ++run) {
            for (int i = 0; i < 3; ++i)
                smallTimes.push_back(SecondsOfBuild(*small, smallCount));
            largeTimes.push_back(SecondsOfBuild(*large, largeCount));
        }
        const double t1 = Median(smallTimes);
        const double t10 = Median(largeTimes);
        std::printf("build: %.2f ms for 3,000 frames (%d fields), %.2f ms for 30,000 frames (%d fields); "
                    "%.2f us and %.2f us per frame\n",
                    t1 * 1e3, smallCount, t10 * 1e3, largeCount, t1 / 3000 * 1e6, t10 / 30000 * 1e6);
        if (smallCount * 10 != largeCount) {
            std::fprintf(stderr, "the two builds differ in more than their size\n");
            return 1;
        }
        bench::PrintScaling("buildfields", t1, t10);
    }
    core::ShutDownCore();
    return 0;
}
