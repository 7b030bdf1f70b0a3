// PDR-1, the sample form module of the program: an annual personal income-tax return
// of three pages and ninety fields, built with the module kit. It answers the query
// protocol, describes its pages through the drawing call-backs (drawing.cpp, layout in
// layout.cpp) and calculates its dependent fields (calculation.cpp). The module works
// in wide mode. Its logo is the SVG resource logo_svg; its correction file PDR1.KOR is
// installed next to it.

#include "pdr1.h"

#include "sdk/modulekit/modulekit.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <type_traits>

namespace {

using namespace interfaces;
using namespace pdr1;

std::u16string g_fileName; // told by the program right after loading

intptr_t Text(const char16_t* text)
{
    return reinterpret_cast<intptr_t>(text);
}

std::u16string Lines(const std::vector<uint16_t>& numbers)
{
    std::u16string text;
    for (uint16_t nr : numbers)
        text += modulekit::Utf8ToUtf16(std::to_string(nr)) + u"\r\n";
    return text;
}

// Every field the user fills in, in page order.
std::u16string TabsQueue()
{
    const std::vector<uint16_t> calculated = CalculationQueue();
    std::vector<uint16_t> inputs;
    for (const TFieldDef* field : AllFields())
        if (std::find(calculated.begin(), calculated.end(), field->nr) == calculated.end())
            inputs.push_back(field->nr);
    return Lines(inputs);
}

// "Surname First name, year", from the document when the program hands it over.
intptr_t ProposedDescription(TPolaFormulArg fields)
{
    if (!fields)
        return 0;
    auto* f = static_cast<IPolaFormul*>(fields);
    auto text = [f](uint16_t nr) {
        WideStrHolder value(f->GetTekst(nr));
        return value.Get() ? std::u16string(value.Get(), size_t(value.Length())) : std::u16string();
    };
    std::u16string description = text(fNazwisko);
    if (const std::u16string name = text(fImie); !name.empty())
        description += (description.empty() ? u"" : u" ") + name;
    if (const std::u16string year = text(fRok); !year.empty())
        description += (description.empty() ? u"" : u", ") + year;
    return description.empty() ? 0 : modulekit::NewHandleW(description);
}

// Colours: black, the grey of section headers, the green of the office's part and the
// dark blue of the title.
constexpr int32_t kColours[] = {0x000000, 0xE6E6E6, 0xDDEEDD, 0x803000};

intptr_t Answer(TPolaFormulArg fields, uint8_t code, intptr_t param)
{
    switch (code) {
    case dpf::ModuleVersion:
        return 2;
    case dpf::PageCount:
        return param == 0 ? kPageCount : 0;
    case dpf::TextMode:
        return 1;
    case dpf::SetFontName1:
        SetFontName(reinterpret_cast<const char16_t*>(param));
        return 0;
    case dpf::DefaultFontName1:
    case dpf::DefaultFontName2:
        return Text(u"Arial CE");
    case dpf::ProponowanyOpis:
        return ProposedDescription(fields);
    case dpf::ColorCountMinusOne:
        return std::size(kColours) - 1;
    case dpf::ColorValue:
        return param >= 1 && size_t(param) <= std::size(kColours) ? kColours[param - 1] : 0;
    case dpf::FormulSymbol:
        return Text(u"PDR-1");
    case dpf::FormulFamilySymbol:
        return Text(u"PDR");
    case dpf::FormulShortCaption:
        return Text(u"PDR-1 zeznanie roczne");
    case dpf::FormulCaption:
        return Text(u"PDR-1 Zeznanie roczne o dochodzie osoby fizycznej (wzór przykładowy)");
    case dpf::FieldCalcQueue: {
        std::vector<uint16_t> queue = CalculationQueue();
        const std::vector<uint16_t> checked = CheckedIdentifiers();
        queue.insert(queue.end(), checked.begin(), checked.end());
        return modulekit::NewHandleW(Lines(queue));
    }
    case dpf::FieldTabsQueue:
        return modulekit::NewHandleW(TabsQueue());
    case dpf::EmptyFieldsCrossedOut:
        return 1;
    case dpf::FormulGroups:
        return Text(u"Podatki dochodowe");
    case dpf::FormulSubgroups:
        return Text(u"Zeznania roczne");
    case dpf::FormulVersion:
        return 1;
    case dpf::StopienKontroli:
        return 3;
    case dpf::DataWaznosciOd:
        return PackDate(2026, 1, 1);
    case dpf::DataWaznosciDo:
        return PackDate(2027, 12, 31);
    case dpf::DefaultColors:
        return 1;
    case dpf::FormulFamilyCaption:
        return Text(u"Zeznania roczne o dochodzie (wzory przykładowe)");
    case dpf::DateFormat:
        return modulekit::NewHandleW(u"dd-mm-yyyy");
    case dpf::Separators:
        // Polish amounts: a decimal comma and a blank between thousands (packed below 65536,
        // so thousands are separated and amounts keep their decimals).
        return intptr_t(u',') | intptr_t(u' ') << 8;
    case dpf::KontrolaUjemnychWartosci:
        return 1;
    case dpf::ProcObliczenia:
        return reinterpret_cast<intptr_t>(&Oblicz);
    case dpf::ProcInfo:
        return reinterpret_cast<intptr_t>(&Info);
    case dpf::ModuleFileName:
        g_fileName = param ? std::u16string(reinterpret_cast<const char16_t*>(param)) : std::u16string();
        return 0;
    }
    return 0;
}

static_assert(std::is_same_v<decltype(&Oblicz), TProcObliczenia>);
static_assert(std::is_same_v<decltype(&Info), TProcInfo>);

} // namespace

FZ_MODULE_EXPORT intptr_t DajParamF(TPolaFormulArg PolaFormul, uint8_t nrParam, intptr_t paramWej) noexcept
{
    try {
        return Answer(PolaFormul, nrParam, paramWej);
    } catch (...) {
        return 0;
    }
}

FZ_MODULE_EXPORT TPageProc GetPageProc(uint16_t PageNum) noexcept
{
    return PageProc(PageNum);
}

FZ_MODULE_EXPORT void ZerujDruk(IInterface* RObject) noexcept
{
    try {
        ResetDrawing(RObject);
    } catch (...) { }
}

// The form keeps no state per calculation run; the program's call-back object comes
// with every call of the calculation procedure.
FZ_MODULE_EXPORT void SetPolaFormul(TPolaFormulArg /*APolaFormul*/, bool /*AInit*/) noexcept
{ }

static_assert(std::is_same_v<decltype(&DajParamF), tDajParamF>);
static_assert(std::is_same_v<decltype(&GetPageProc), TGetPageProc>);
static_assert(std::is_same_v<decltype(&ZerujDruk), TZerujDruk>);
static_assert(std::is_same_v<decltype(&SetPolaFormul), TSetPolaFormul>);
