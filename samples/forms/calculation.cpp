// The calculation of PDR-1. The program calls the calculation procedure once per field
// of the calculation queue; the procedure reads the fields it needs through the
// document's call-back object and delivers the field's value as the result. Amounts
// are worked out in grosze, so that no rounding depends on binary fractions. When the
// program tests the form, the same procedure checks the identifiers' check digits.

#include "pdr1.h"

#include <algorithm>
#include <cmath>

namespace pdr1 {

namespace {

using namespace interfaces;

constexpr int64_t kThreshold = 12'000'000; // 120 000 zł: the end of the first bracket
constexpr int64_t kReducingAmount = 360'000; // 3 600 zł taken off the first bracket's tax
constexpr int64_t kFirstBracketTax = 1'080'000; // the tax on the whole first bracket
constexpr int64_t kInternetLimit = 76'000; // 760 zł
constexpr int64_t kChildMonth = 9'267; // 92,67 zł per child and month

int64_t Grosze(long double amount)
{
    return int64_t(std::llroundl(amount * 100));
}

long double Amount(int64_t grosze)
{
    return static_cast<long double>(grosze) / 100;
}

// Half a grosz and more rounds up, as amounts on tax forms do.
int64_t PercentOf(int64_t grosze, int64_t percentTimes10)
{
    return (grosze * percentTimes10 + 500) / 1000;
}

int64_t FullZloty(int64_t grosze)
{
    return (grosze + 50) / 100 * 100;
}

int64_t NotNegative(int64_t grosze)
{
    return std::max<int64_t>(grosze, 0);
}

class TForm
{
public:
    explicit TForm(IPolaFormul* fields) : f_(fields) { }

    int64_t Get(uint16_t nr) const { return Grosze(f_->GetKwota(nr)); }
    int64_t GetPositive(uint16_t nr) const { return NotNegative(Get(nr)); }

    int64_t ColumnSum(int column) const
    {
        uint16_t fields[kTableRows];
        for (int r = 0; r < kTableRows; ++r)
            fields[r] = TableField(r, column);
        return Grosze(f_->Suma(fields, kTableRows - 1));
    }

    bool Chosen(uint16_t nr, uint8_t frame) const { return f_->Tak(nr, &frame, 0); }

    int64_t ChildMonths() const
    {
        int64_t months = 0;
        for (int c = 0; c < kChildRows; ++c)
            months += std::clamp<int32_t>(f_->GetNumer(ChildField(c, 2)), 0, 12);
        return months;
    }

    bool Empty(uint16_t nr) const { return f_->GetPuste(nr); }

    void Result(int64_t grosze) const { f_->SetWynikKwota(Amount(grosze)); }
    void ResultPercent(long double percent) const { f_->SetWynikProcent(percent); }

private:
    IPolaFormul* f_;
};

void Calculate(const TForm& form, uint16_t nr)
{
    if (nr >= fTabela && nr < fRazem) {
        const int row = (nr - fTabela) / kTableColumns;
        const int column = (nr - fTabela) % kTableColumns;
        const int64_t revenue = form.GetPositive(TableField(row, 0));
        const int64_t costs = form.GetPositive(TableField(row, 1));
        if (column == 2)
            form.Result(NotNegative(revenue - costs));
        else if (column == 3)
            form.Result(NotNegative(costs - revenue));
        return;
    }
    if (nr >= fRazem && nr < fRazem + kTableColumns) {
        form.Result(form.ColumnSum(nr - fRazem));
        return;
    }
    switch (nr) {
    case fOdliczenia: {
        const int64_t income = form.GetPositive(fRazem + 2);
        const int64_t contributions = form.GetPositive(fSkladki);
        const int64_t internet = std::min(form.GetPositive(fInternet), kInternetLimit);
        const int64_t donationLimit = PercentOf(NotNegative(income - contributions), 60);
        const int64_t donations = std::min(form.GetPositive(fDarowizny), donationLimit);
        form.Result(std::min(income, contributions + internet + donations));
        break;
    }
    case fPodstawa:
        form.Result(FullZloty(NotNegative(form.GetPositive(fRazem + 2) - form.GetPositive(fOdliczenia))));
        break;
    case fPodatekSkala: {
        const int64_t base = form.GetPositive(fPodstawa);
        const bool joint = form.Chosen(fSposob, 2);
        form.Result(joint ? 2 * ScaleTax(base / 2) : ScaleTax(base));
        break;
    }
    case fStawka: {
        const int64_t base = form.GetPositive(fPodstawa);
        const int64_t tax = form.GetPositive(fPodatekSkala);
        // Hundredths of a per cent, rounded half up.
        form.ResultPercent(base ? static_cast<long double>((tax * 10'000 + base / 2) / base) / 100 : 0);
        break;
    }
    case fUlgaDzieci:
        form.Result(std::min(form.ChildMonths() * kChildMonth, form.GetPositive(fPodatekSkala)));
        break;
    case fPodatekNalezny:
        form.Result(FullZloty(NotNegative(form.GetPositive(fPodatekSkala) - form.GetPositive(fUlgaDzieci))));
        break;
    case fDoZaplaty:
        form.Result(FullZloty(NotNegative(form.GetPositive(fPodatekNalezny) - form.GetPositive(fRazem + 4))));
        break;
    case fNadplata:
        form.Result(NotNegative(form.GetPositive(fRazem + 4) - form.GetPositive(fPodatekNalezny)));
        break;
    case fKwotaOpp:
        // Nothing goes to an organisation that is not named; otherwise 1.5%, down to 10 groszy.
        form.Result(form.Empty(fKrs) ? 0 : form.GetPositive(fPodatekNalezny) * 15 / 1000 / 10 * 10);
        break;
    default:
        break;
    }
}

// The check digit of a PESEL (eleven digits) or a NIP (ten digits); an empty field
// is no error, the form leaves it to the one who files it.
bool CheckDigitFits(const std::u16string& text, const int* weights, int count, int modulus, bool complement)
{
    if (text.empty())
        return true;
    if (text.size() != size_t(count) + 1
        || !std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
        return false;
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += (text[size_t(i)] - u'0') * weights[i];
    int digit = sum % modulus;
    if (complement)
        digit = (10 - digit) % 10;
    return digit < 10 && digit == text.back() - u'0';
}

std::u16string Text(IPolaFormul* f, uint16_t nr)
{
    WideStrHolder value(f->GetTekst(nr));
    return value.Get() ? std::u16string(value.Get(), size_t(value.Length())) : std::u16string();
}

// Checking a form (not calculating it): the identifiers carry valid check digits.
void CheckIdentifier(IPolaFormul* f, uint16_t nr)
{
    static constexpr int kPeselWeights[] = {1, 3, 7, 9, 1, 3, 7, 9, 1, 3};
    static constexpr int kNipWeights[] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    if (nr == fNip) {
        if (!CheckDigitFits(Text(f, nr), kNipWeights, 9, 11, false))
            f->SetBlad1(u"Niepoprawny numer NIP");
    } else if (!CheckDigitFits(Text(f, nr), kPeselWeights, 10, 10, true))
        f->SetBlad1(u"Niepoprawny numer PESEL");
}

} // namespace

int64_t ScaleTax(int64_t baseGrosze)
{
    if (baseGrosze <= kThreshold)
        return NotNegative(PercentOf(baseGrosze, 120) - kReducingAmount);
    return kFirstBracketTax + PercentOf(baseGrosze - kThreshold, 320);
}

std::vector<uint16_t> CalculationQueue()
{
    std::vector<uint16_t> queue;
    for (int r = 0; r < kTableRows; ++r) {
        queue.push_back(TableField(r, 2));
        queue.push_back(TableField(r, 3));
    }
    for (int c = 0; c < kTableColumns; ++c)
        queue.push_back(uint16_t(fRazem + c));
    for (uint16_t nr : {fOdliczenia, fPodstawa, fPodatekSkala, fStawka, fUlgaDzieci, fPodatekNalezny, fDoZaplaty,
                        fNadplata, fKwotaOpp})
        queue.push_back(nr);
    return queue;
}

std::vector<uint16_t> CheckedIdentifiers()
{
    std::vector<uint16_t> fields{fPesel, fNip};
    for (int c = 0; c < kChildRows; ++c)
        fields.push_back(ChildField(c, 1));
    return fields;
}

void Oblicz(uint16_t nrPola, uint16_t /*nrPolaZmienianego*/, TPolaFormulArg polaFormul) noexcept
{
    try {
        // Field 0 is the whole-form step; this form keeps nothing of its own for it.
        if (!polaFormul || nrPola == 0)
            return;
        auto* fields = static_cast<IPolaFormul*>(polaFormul);
        const std::vector<uint16_t> identifiers = CheckedIdentifiers();
        if (std::find(identifiers.begin(), identifiers.end(), nrPola) != identifiers.end()) {
            if (fields->GetCzyTest())
                CheckIdentifier(fields, nrPola);
        } else
            Calculate(TForm(fields), nrPola);
    } catch (...) {
        // Nothing crosses the boundary; the field keeps its value.
    }
}

// The form keeps no globals of its own, so refreshing them (40) has nothing to do; it
// answers no information texts.
const char* Info(uint8_t /*nr*/, TPolaFormulArg /*polaFormul*/, uint16_t /*nrPola*/) noexcept
{
    return "";
}

} // namespace pdr1
