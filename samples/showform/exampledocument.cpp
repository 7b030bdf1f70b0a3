#include "exampledocument.h"

#include "core/base/interfacedobject.h"
#include "modules/tecla3dll.h"
#include "samples/forms/pdr1.h"
#include "samples/support/nullpolaformul.h"

#include <QStringList>

namespace showform {

namespace {

// The document as the module sees it during a calculation: values by field number;
// a result goes to the field being calculated.
class TExampleCallBack : public samples::TNullPolaFormul
{
public:
    modules::TTecla3DLL* Adapter = nullptr;
    TExampleValues* Values = nullptr;
    uint16_t Current = 0;

    void* GetProcObliczenia() noexcept override
    {
        if (!ProcObliczenia)
            ProcObliczenia = Adapter->GetProcObliczenia();
        return ProcObliczenia;
    }
    void* GetProcInfo() noexcept override
    {
        if (!ProcInfo)
            ProcInfo = Adapter->GetProcInfo();
        return ProcInfo;
    }
    long double GetKwota(uint16_t nr) noexcept override
    {
        const auto it = Values->amounts.find(nr);
        return it == Values->amounts.end() ? 0 : it->second;
    }
    int32_t GetNumer(uint16_t nr) noexcept override
    {
        const auto it = Values->numbers.find(nr);
        return it == Values->numbers.end() ? 0 : it->second;
    }
    bool GetPuste(uint16_t nr) noexcept override
    {
        return !Values->amounts.count(nr) && !Values->numbers.count(nr) && !Values->choices.count(nr)
            && !Values->texts.count(nr) && !Values->dates.count(nr);
    }
    TWideStr GetTekst(uint16_t nr) noexcept override
    {
        const auto it = Values->texts.find(nr);
        if (it == Values->texts.end())
            return nullptr;
        return FzWideStrAlloc(reinterpret_cast<const char16_t*>(it->second.utf16()), int32_t(it->second.size()));
    }
    long double Suma(const uint16_t* pola, int32_t polaHigh) noexcept override
    {
        long double sum = 0;
        for (int32_t i = 0; i <= polaHigh; ++i)
            sum += GetKwota(pola[i]);
        return sum;
    }
    bool Tak(uint16_t nr, const uint8_t* wybory, int32_t wyboryHigh) noexcept override
    {
        const auto it = Values->choices.find(nr);
        if (it == Values->choices.end())
            return false;
        for (int32_t i = 0; i <= wyboryHigh; ++i)
            if (wybory[i] != 0 && it->second.count(wybory[i]))
                return true;
        return false;
    }
    void SetWynikKwota(long double value) noexcept override { Values->amounts[Current] = value; }
    void SetWynikProcent(long double value) noexcept override { Values->amounts[Current] = value; }
};

} // namespace

TExampleValues ExampleInput()
{
    using namespace pdr1;
    TExampleValues v;
    v.texts = {
        {fRok, QStringLiteral("2026")},
        {fPesel, QStringLiteral("85031512344")},
        {fNip, QStringLiteral("5261040828")},
        {fUrzad, QStringLiteral("Drugi Urząd Skarbowy w Lublinie")},
        {fNazwisko, QStringLiteral("Wiśniewska")},
        {fImie, QStringLiteral("Małgorzata")},
        {fKraj, QStringLiteral("Polska")},
        {fWojewodztwo, QStringLiteral("lubelskie")},
        {fPowiat, QStringLiteral("Lublin")},
        {fGmina, QStringLiteral("Lublin")},
        {fUlica, QStringLiteral("Źródlana")},
        {fNrDomu, QStringLiteral("12")},
        {fNrLokalu, QStringLiteral("4")},
        {fMiejscowosc, QStringLiteral("Lublin")},
        {fKodPocztowy, QStringLiteral("20-001")},
        {fPoczta, QStringLiteral("Lublin")},
        {fKrs, QStringLiteral("0000012345")},
        {fCelOpp, QStringLiteral("Hospicjum dziecięce")},
        {fRachunek, QStringLiteral("12102031470000123456789012")},
        {fTelefon, QStringLiteral("601 234 567")},
        {fEmail, QStringLiteral("m.wisniewska@example.pl")},
    };
    v.numbers = {{ChildField(0, 2), 12}};
    v.dates = {{fDataUrodzenia, 19850315}, {fDataWypelnienia, 20270412}};
    v.choices = {{fCel, {1}}, {fSposob, {1}}, {fZgodaOpp, {1}}, {fZwrot, {1}}};
    // Two sources of income: a job and a contract of mandate.
    v.amounts = {
        {TableField(0, 0), 148350.00L}, {TableField(0, 1), 3000.00L}, {TableField(0, 4), 14200.00L},
        {TableField(1, 0), 12800.00L},  {TableField(1, 1), 2560.00L}, {TableField(1, 4), 1024.00L},
        {fSkladki, 4120.35L},           {fInternet, 660.00L},         {fDarowizny, 500.00L},
    };
    v.texts[ChildField(0, 0)] = QStringLiteral("Zofia Wiśniewska");
    v.texts[ChildField(0, 1)] = QStringLiteral("15281012347");
    return v;
}

bool Calculate(modules::TTecla3DLL& AAdapter, TExampleValues& AValues, QString& AError)
{
    platform::IntfPtr<TExampleCallBack> callBack(core::New<TExampleCallBack>());
    callBack->Adapter = &AAdapter;
    callBack->Values = &AValues;
    uint16_t next = 0;
    AAdapter.StartObliczenia(callBack.Get());
    bool ok = AAdapter.ObliczPole(callBack.Get(), 0, 0, next);
    const QStringList queue =
        AAdapter.GetFieldCalcQueue(callBack.Get()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : queue) {
        if (!ok)
            break;
        callBack->Current = uint16_t(line.toUInt());
        ok = AAdapter.ObliczPole(callBack.Get(), callBack->Current, 0, next);
        if (!ok)
            AError = QStringLiteral("moduł nie obliczył pola %1").arg(line);
    }
    AAdapter.StopObliczenia(callBack.Get());
    if (!ok && AError.isEmpty())
        AError = QStringLiteral("moduł nie rozpoczął obliczeń");
    return ok;
}

} // namespace showform
