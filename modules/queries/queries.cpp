// The adapter's queries, calculation entry points and field texts that the catalogue,
// the calculation engine and the form-definition writer read from a module.
#include "modules/tecla3dll.h"

#include "modules/moduleunit.h"
#include "modules/pageconv/pageconversion.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/text.h"

#include <QStringList>
#include <cstdlib>
#include <map>
#include <mutex>

namespace modules {

using namespace interfaces;

namespace {

// The program's field functions that a module may name (code 90) when it does not
// export one of that name itself. Only what is entered here can be called.
std::map<QByteArray, TFunkcjaPola>& ProgramFieldFunctions()
{
    // Made at the first call, so a registration that runs during static initialisation already
    // finds a constructed table.
    static std::map<QByteArray, TFunkcjaPola> table;
    return table;
}

// Zero and negative levels have no name and show as "?"; every level from 3 up shares the last
// one.
QString StopienKontroliText(int32_t level)
{
    if (level <= 0)
        return QStringLiteral("?");
    if (level == 1)
        return QStringLiteral("brak");
    if (level == 2)
        return QStringLiteral("podstawowy");
    return QStringLiteral("rozszerzony");
}

// The row "label: value" when the value, without line breaks at its ends, is not empty.
void AddInfoRow(QStringList& rows, const QString& label, const QString& value)
{
    // The stripped copy only decides whether there is a row; the row itself takes the value with
    // its line breaks. A value of nothing but CR LF gives no row.
    QString trimmed = value;
    while (trimmed.startsWith(u'\r') || trimmed.startsWith(u'\n'))
        trimmed.remove(0, 1);
    while (trimmed.endsWith(u'\r') || trimmed.endsWith(u'\n'))
        trimmed.chop(1);
    if (!trimmed.isEmpty())
        rows.append(label + QStringLiteral(": ") + value);
}

} // namespace

// A second registration under the same name replaces the first, and a null function withdraws the
// name, so the table holds no null entries.
void RegisterProgramFieldFunction(const QByteArray& Name, TFunkcjaPola Function)
{
    if (Function)
        ProgramFieldFunctions()[Name] = Function;
    else
        ProgramFieldFunctions().erase(Name);
}

TFunkcjaPola FindProgramFieldFunction(const QByteArray& Name)
{
    // Uses find because the index operator would enter a null function for each unknown name.
    const auto& table = ProgramFieldFunctions();
    const auto it = table.find(Name);
    return it == table.end() ? nullptr : it->second;
}

// --- Queries ------------------------------------------------------------------------------

QString TTecla3DLL::GetScripts()
{
    return QueryText(dpf::Scripts, false);
}

uint32_t TTecla3DLL::GetFormulDataWaznosciOd_short()
{
    return uint32_t(Query(dpf::DataWaznosciOd, false));
}

uint32_t TTecla3DLL::GetFormulDataWaznosciDo_short()
{
    return uint32_t(Query(dpf::DataWaznosciDo, false));
}

bool TTecla3DLL::AutoWchodzenieWPodpola(IPolaFormulEx* APolaFormul)
{
    // Binding comes first so that the query is answered for this document; the other methods here
    // that take a document and ask the module keep the same order.
    Bind(APolaFormul);
    return int32_t(Query(dpf::AutoWchodzenieWPodpola, true)) != 0;
}

bool TTecla3DLL::DajPareStrony(int32_t DualPageNum, uint16_t& pageNum1, uint16_t& pageNum2)
{
    // Past the last page the two outputs are left as the caller set them.
    if (DualPageNum > PageCount(true))
        return false;
    // One answer carries both pages, the first in the low 16 bits: 0x00030002 gives pages 2 and 3.
    const uint32_t answer = uint32_t(Query(dpf::DualPagePages, false, DualPageNum));
    pageNum1 = uint16_t(answer & 0xFFFF);
    pageNum2 = uint16_t(answer >> 16);
    return true;
}

int32_t TTecla3DLL::GetPageOrientation(int32_t PageNum)
{
    // Only the entry "1" turns the page by 900; any other answer, an empty one included, leaves it
    // at 0.
    return TabOrientation().Values(QString::number(PageNum)) == u"1" ? 900 : 0;
}

QString TTecla3DLL::GetTabZaleZnosciPol(IPolaFormulEx* APolaFormul, bool& CzyPowiazaniaScisle)
{
    Bind(APolaFormul);
    const QString text = QueryHandleText(dpf::TabZaleznosciPol, true);
    // Strictness is asked for only when there is a dependency text; without one the flag is set to
    // false and the second query is not made.
    CzyPowiazaniaScisle = !text.isEmpty() && int32_t(Query(dpf::StrictDependencies, true)) != 0;
    return text;
}

QString TTecla3DLL::GetTabPolZwiazanych(IPolaFormulEx* APolaFormul)
{
    Bind(APolaFormul);
    return QueryHandleText(dpf::TabPolZwiazanych, true);
}

QString TTecla3DLL::GetTabAliasowSymboli(IPolaFormulEx* APolaFormul)
{
    Bind(APolaFormul);
    return QueryHandleText(dpf::TabAliasowSymboli, true);
}

QString TTecla3DLL::GetDigXPackID(IPolaFormulEx* APolaFormul)
{
    Bind(APolaFormul);
    return QueryHandleTextInProgramFolder(dpf::DigXPackID, true);
}

void TTecla3DLL::InfoDolaczonyZalacznik(IPolaFormulEx* PolaFormulChild)
{
    // A module without this entry point is simply not told. The cast hands over the base interface
    // pointer rather than the extended one.
    if (const tDajParamF proc = DajParamFW())
        proc(static_cast<IPolaFormul*>(PolaFormulChild), dpf::ZalacznikDolaczony, 0);
}

void TTecla3DLL::InfoOdlaczonyZalacznik(IPolaFormulEx* PolaFormulChild)
{
    if (const tDajParamF proc = DajParamFW())
        proc(static_cast<IPolaFormul*>(PolaFormulChild), dpf::ZalacznikOdlaczony, 0);
}

int32_t TTecla3DLL::DataFieldCount()
{
    return listaDataField.Count();
}

platform::TObject* TTecla3DLL::GetDataFieldItems(int32_t Index)
{
    return listaDataField.Objects(Index);
}

// Builds the description row by row in a fixed order, and AddInfoRow drops rows without a value.
// The family row is always there, since its brackets and comma keep it from being empty.
QString TTecla3DLL::MakeformulInfo()
{
    QStringList rows;
    AddInfoRow(rows, QStringLiteral("Symbol"), GetFormulSymbol());
    AddInfoRow(rows, QStringLiteral("Nazwa"), GetFormulCaption());
    AddInfoRow(rows, QStringLiteral("Skrót"), GetFormulShortCaption());
    // Several values of a row are joined with a comma and a blank.
    AddInfoRow(rows, QStringLiteral("Rodzina"),
               GetFormulFamilySymbol() + QStringLiteral(", (") + GetFormulFamilyCaption() + u')');
    {
        // Groups lose their quotes and stand one to a line.
        QStringList groups = GetFormulGroups()->ToStringArray();
        for (QString& group : groups)
            group = platform::AnsiDequotedStr(group, u'"');
        AddInfoRow(rows, QStringLiteral("Grupy"), groups.join(QStringLiteral("\r\n")));
    }
    {
        // Sorting and the duplicate rule are set before the strings go in, so each subgroup is
        // listed once and in order.
        platform::TStringList subgroups;
        subgroups.SetSorted(true);
        subgroups.SetDuplicates(platform::TDuplicates::dupIgnore);
        subgroups.AddStrings(*GetFormulSubgroups());
        AddInfoRow(rows, QStringLiteral("Podgrupy"), subgroups.CommaText());
    }
    // One number carries three facts: a negative one marks a test version, and one from 10001 up a
    // withdrawn version with 10000 added. So -3 shows as test version 3, 10005 as version 5
    // withdrawn, and 10000 itself as plain 10000.
    const int32_t version = GetFormulVersion();
    AddInfoRow(rows, QStringLiteral("Wersja testowa"), version < 0 ? QStringLiteral("Tak") : QStringLiteral("Nie"));
    AddInfoRow(rows, QStringLiteral("Wersja"),
               QString::number(version < 10001 ? std::abs(version) : std::abs(version - 10000)));
    if (version >= 10001)
        AddInfoRow(rows, QStringLiteral("Wycofany"), QStringLiteral("Tak"));
    // A zero date means no limit is given, so the row is left out; the end date below works the
    // same way.
    if (const platform::TDateTime od = GetFormulDataWaznosciOd(); od != 0)
        AddInfoRow(rows, QStringLiteral("Aktualny od"), platform::DateToStr(od));
    if (const platform::TDateTime to = GetFormulDataWaznosciDo(); to != 0)
        AddInfoRow(rows, QStringLiteral("Aktualny do"), platform::DateToStr(to));
    AddInfoRow(rows, QStringLiteral("Stopień kontroli"), StopienKontroliText(GetFormulStopienKontroli()));
    return rows.join(QStringLiteral("\r\n"));
}

void TTecla3DLL::LoadFormulPages(bool SaveRes)
{
    // Pages are numbered from 1, so the last one is included in the loop.
    const int32_t pages = PageCount(false);
    for (int32_t page = 1; page <= pages; ++page)
        PageToXML(*this, page, SaveRes);
}

// --- Calculation entry points ----------------------------------------------------------------

void* TTecla3DLL::GetProcObliczenia()
{
    // The answer is the entry point's address carried as an integer; an answer of zero becomes a
    // null pointer.
    return reinterpret_cast<void*>(Query(dpf::ProcObliczenia, true));
}

void* TTecla3DLL::GetProcFormatowanie()
{
    return reinterpret_cast<void*>(Query(dpf::ProcFormatowanie, true));
}

void* TTecla3DLL::GetProcInfo()
{
    return reinterpret_cast<void*>(Query(dpf::ProcInfo, true));
}

// Calculates one field through the entry point of the bound document. Field 0 has to come first
// for a document, because it alone binds; a later field asked for another document is refused with
// false and a next field of 0.
bool TTecla3DLL::ObliczPole(IPolaFormulEx* APolaFormul, uint16_t nrPola, uint16_t nrPolaZmienianego,
                            uint16_t& nrPolaDoObliczenia)
{
    if (nrPola == 0) {
        // A calculation of a document begins with field 0: the module is rebound to
        // that document and refreshes its globals, with the commands it posts blocked
        // when the document changes.
        const bool blocked = FTrwaBlokadaRozkazow;
        // Puts the flag back on every way out of this block, an exception included. The block ends
        // before the calculation below, which therefore runs with the flag as it was on entry.
        struct TRestore
        {
            bool& flag;
            bool value;
            ~TRestore() { flag = value; }
        } restore{FTrwaBlokadaRozkazow, blocked};
        // Compared before Bind, since afterwards the two documents would no longer differ.
        if (APolaFormul != FPolaformul.Get())
            FTrwaBlokadaRozkazow = true;
        Bind(APolaFormul);
        OdswierzGlobalne(APolaFormul);
    } else if (APolaFormul != FPolaformul.Get()) {
        nrPolaDoObliczenia = 0;
        return false;
    }
    // With no document bound there is nothing to calculate, and that counts as done.
    if (!FPolaformul)
        return true;
    if (auto proc = reinterpret_cast<TProcObliczenia>(FPolaformul->GetProcObliczenia()))
        proc(nrPola, nrPolaZmienianego, FieldsArg());
    return true;
}

// Works on the bound document and ignores its argument, so the caller must bind first, as
// ObliczPole does. The flag turns away a call that arrives while the module's procedure is still
// running.
void TTecla3DLL::OdswierzGlobalne(IPolaFormulEx*)
{
    if (trwaOdswierzGlobalne || !FPolaformul)
        return;
    trwaOdswierzGlobalne = true;
    // Created only after the early return above: a nested call that is turned away must not clear
    // the flag of the outer one. It also clears the flag when the procedure throws.
    struct TClear
    {
        bool& flag;
        ~TClear() { flag = false; }
    } clear{trwaOdswierzGlobalne};
    if (auto proc = reinterpret_cast<TProcInfo>(FPolaformul->GetProcInfo()))
        proc(40, FieldsArg(), 0);
}

void TTecla3DLL::FormatujPole(IPolaFormulEx* APolaFormul, uint16_t nrPola, uint16_t nrPolaZmienianego)
{
    // Bind comes before the null test, so a null document reaches it too.
    Bind(APolaFormul);
    if (!APolaFormul)
        return;
    if (auto proc = reinterpret_cast<TProcFormatowanie>(APolaFormul->GetProcFormatowanie()))
        proc(nrPola, nrPolaZmienianego, FieldsArg());
}

QString TTecla3DLL::GetFieldCalcQueue(IPolaFormulEx* APolaFormul)
{
    Bind(APolaFormul);
    return QueryHandleText(dpf::FieldCalcQueue, true);
}

QString TTecla3DLL::GetFieldTabsQueue(IPolaFormulEx* APolaFormul)
{
    Bind(APolaFormul);
    return QueryHandleText(dpf::FieldTabsQueue, true);
}

uint8_t TTecla3DLL::TrybObliczen(IPolaFormulEx* APolaFormul)
{
    Bind(APolaFormul);
    return uint8_t(Query(dpf::TrybObliczen, true));
}

bool TTecla3DLL::ToCalculate(IPolaFormulEx* APolaFormul)
{
    Bind(APolaFormul);
    return int32_t(Query(dpf::ToCalculate, true)) != 0;
}

void TTecla3DLL::InitValues(IPolaFormulEx* APolaFormul)
{
    Bind(APolaFormul);
    // Asked for its effect in the module; the answer is not used.
    Query(dpf::InitValues, true);
}

// --- Sub-field table and field texts ----------------------------------------------------------

TTecla3SubFieldsArray TTecla3DLL::GetSubfields(IPolaFormulEx* APolaFormul, uint16_t FieldNum)
{
    Bind(APolaFormul);
    // The text is fetched and parsed once and serves later calls. PodpolaRefresh drops the table,
    // and CzyZmianaPodpol replaces it when the module's text differs.
    if (!ListaPodpol)
        ListaPodpol = std::make_unique<TSubfieldTable>(QueryHandleText(dpf::Subfields, true));
    // Field 0 only makes sure the table is loaded, which is how PodpolaRefresh uses it.
    if (FieldNum == 0)
        return {};
    return ListaPodpol->Subfields(FieldNum);
}

// Asks the module for its sub-field text again, renews the table when the text differs, and tells
// whether the lines changed. On the first call, with no table yet, any answer that has a line
// counts as a change.
bool TTecla3DLL::CzyZmianaPodpol(IPolaFormulEx* APolaFormul)
{
    Bind(APolaFormul);
    const intptr_t handle = Query(dpf::Subfields, true);
    // An unchanged text keeps the table and its index. Engines ask after every run, so
    // a wide answer is compared where the module left it and copied only when it changed.
    if (ListaPodpol && FModeW && handle
        && ListaPodpol->SameText(QStringView(reinterpret_cast<const char16_t*>(handle)))) {
        // The answer's memory belongs to this side once returned; this path does not pass it on to
        // ModuleHandleText, so it is freed here.
        std::free(reinterpret_cast<void*>(handle));
        return false;
    }
    const QString text = ModuleHandleText(handle, FModeW);
    if (ListaPodpol && ListaPodpol->RawText() == text)
        return false;
    // Taken before the old table goes. The comparison uses Text, which writes each line end as CR
    // LF, so an answer that differs only in its line ends renews the table but reports no change.
    const QString before = ListaPodpol ? ListaPodpol->Text() : QString();
    ListaPodpol = std::make_unique<TSubfieldTable>(text);
    return ListaPodpol->Text() != before;
}

bool TTecla3DLL::PodpolaRefresh(IPolaFormulEx* APolaFormul)
{
    // Dropping the table makes GetSubfields query the module again.
    ListaPodpol.reset();
    GetSubfields(APolaFormul, 0);
    return true;
}

QString TTecla3DLL::DajOpisPola(uint16_t nrPola, uint16_t nrPodpola)
{
    // A field described several times has its texts joined line by line; TidyDescription then
    // moves the number to the front and drops repeats.
    const QStringList values = FListaOpisowPol.Values(NrPolaPodpolaTx(nrPola, nrPodpola));
    return TidyDescription(values.join(QStringLiteral("\r\n")), nrPola);
}

QString TTecla3DLL::DajTekstowyNumerPola(uint16_t nrPola, uint16_t nrPodpola)
{
    // With several entries the one from the lowest page wins, as Values returns them in page
    // order.
    const QStringList values = FListaTekstowychNumerPol.Values(NrPolaPodpolaTx(nrPola, nrPodpola));
    return values.isEmpty() ? QString() : values.first();
}

} // namespace modules
