// Building a document's fields from what its module draws: the field frames, the
// field types and the boxes of switch groups that the pages recorded, the module's
// sub-field table and its field-symbol list.

#include "calc/document/tecla3document.h"
#include "calc/fields/datefield.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/numerfield.h"
#include "calc/fields/switchfields.h"
#include "calc/fields/textfield.h"
#include "calc/fields/typedfields.h"
#include "calc/links/datalink.h"
#include "calc/text/datetext.h"
#include "platform/runtime/stringlist.h"

#include <QHash>
#include <deque>
#include <map>
#include <vector>

namespace calc::document {

using interfaces::tRekProstokatow;
using interfaces::tRekTekstowWPolach;
using interfaces::tRTypowPol;
using platform::IntfPtr;

// The working lists of one build, freed at its end. Field numbers are 16-bit, so the
// look-ups by number are arrays indexed by it.
struct TTecla3Fields::TBuildLists
{
    // Field number to its type record; a later record of a number stands before the
    // earlier ones, so it is the one found.
    std::vector<const tRTypowPol*> types = std::vector<const tRTypowPol*>(65536, nullptr);
    // Type records made from sub-field records, held for the build.
    std::deque<tRTypowPol> madeTypes;
    // The build list: one entry per registration, held in the order made; it is walked
    // in the order of the fields' numbers written with five digits (the order of the
    // numbers themselves), a later entry of a number before the earlier ones. It holds
    // the fields it names.
    std::vector<std::pair<uint16_t, IntfPtr<TTecla3Field>>> built;
    // The first entry of each number in that order: the one registered last.
    std::vector<TTecla3Field*> firstBuilt = std::vector<TTecla3Field*>(65536, nullptr);
    // Per page: the switch groups of the boxes by field number, in the order made.
    std::multimap<uint16_t, TPrzelacznikiField*> switches;
    // Per page: the numbers whose sub-field records were read (marked with the page's
    // turn, so that nothing is cleared between pages).
    std::vector<uint32_t> seen = std::vector<uint32_t>(65536, 0);
    uint32_t seenTurn = 0;

    const tRTypowPol* TypeOf(uint16_t Number) const { return types[Number]; }
    TTecla3Field* FirstBuilt(uint16_t Number) const { return firstBuilt[Number]; }
};

namespace {

// The records of one page record of a kind, with their count.
template <class Hdr, class Rec>
std::pair<const Hdr*, const Rec*> Records(const interfaces::TRProjectArr& Item)
{
    const auto* hdr = static_cast<const Hdr*>(Item.InfoHdr);
    if (!hdr || !hdr->tab || hdr->ile <= 0)
        return {hdr, nullptr};
    return {hdr, static_cast<const Rec*>(hdr->tab)};
}

// Walks the records of a kind on one page of the module.
template <class Hdr, class Rec, class F>
void ForEachRecord(interfaces::ITecla3DLL& Module, int32_t Page, interfaces::TProjectArrTypeId Kind, F&& Visit)
{
    const int32_t count = Module.ProjectArrCount(Page);
    for (int32_t i = 0; i < count; ++i) {
        const interfaces::TRProjectArr item = Module.GetProjectArrItems(Page, i);
        if (item.IdType != Kind || !item.InfoHdr)
            continue;
        const auto [hdr, rec] = Records<Hdr, Rec>(item);
        for (int32_t e = 0; rec && e < hdr->ile; ++e)
            Visit(*hdr, rec[e]);
    }
}

// 10 to the power -Decimals, as the module's rounding step.
long double StepOfDecimals(uint8_t Decimals)
{
    long double step = 1.0L;
    for (uint8_t i = 0; i < Decimals; ++i)
        step /= 10;
    return step;
}

// The printed number of a field; one beginning with "-" marks a field that cannot be
// edited (and keeps its "-").
void SetPrintedNumber(TTecla3Field& Field, const QString& Printed)
{
    Field.SetNrPolaUzytkownika(Printed);
    Field.SetNoEdit(Printed.startsWith(u'-'));
}

// The sub-fields of a field in order, held; an alias has none of its own.
std::vector<IntfPtr<TTecla3Field>> SubFieldsOf(TTecla3Field& Field)
{
    std::vector<IntfPtr<TTecla3Field>> subs;
    const int32_t count = Field.SubFieldCount(false);
    if (TSubFieldList* list = count > 0 ? Field.GetSubFieldList() : nullptr)
        for (int32_t i = 0; i < count; ++i)
            subs.emplace_back(list->Items(i));
    return subs;
}

void ClearMainFieldOfSubFields(TTecla3Field& Field)
{
    for (const auto& sub : SubFieldsOf(Field))
        sub->SetPoleGlowne(nullptr);
}

} // namespace

TTecla3Field* TTecla3Fields::FieldOfNumber(uint16_t Number)
{
    return FieldBySymbol(QString::number(Number));
}

IntfPtr<interfaces::IFormularzeZUV_DataLink> TTecla3Fields::NewDataLink(TTecla3Field&)
{
    return core::NewIntf<interfaces::IFormularzeZUV_DataLink, TDataLink>();
}

void TTecla3Fields::UpdatePolaFormul()
{
    // A field that asks for the fields while they are being built finds them so.
    if (TrwaDestroy || FBuild)
        return;
    if (FUaktualnijPodpola && FTecla3DLL && !FTecla3DLL->CzyZmianaPodpol(CallBackForModule()))
        FUaktualnijPodpola = false;
    if ((CzyPolaFormulZainicjalizowane && !FUaktualnijPodpola) || !FTecla3DLL) {
        if (!FCzyByloPierwszeObliczenia && !FByloUstawTabStop) {
            KolejkaPoruszaniaClear();
            BuildMovementOrder();
        }
        return;
    }
    const bool rebuild = FUaktualnijPodpola;
    if (rebuild)
        FKolejkaPoruszaniaAllFields.reset();
    FUaktualnijPodpola = false;
    CzyPolaFormulZainicjalizowane = true;
    if (!FPole0) {
        IntfPtr<TTecla3Field> pole0(core::New<TTekstField>(this));
        pole0->SetnrPola(0);
        TBitsValue bits;
        bits.set(1);
        pole0->SetAsBits(bits);
        FPole0 = pole0;
    }
    BuildFields(rebuild);
}

void TTecla3Fields::BuildFields(bool Rebuild)
{
    TBuildLists lists;
    FBuild = &lists;
    struct TEndBuild
    {
        TBuildLists*& build;
        ~TEndBuild() { build = nullptr; }
    } endBuild{FBuild};

    // Producing the drawing definition draws every page, which records what is read below.
    FGraph->DefinitionByXML();
    const int32_t pages = FTecla3DLL->PageCount(false);
    // Pass A: the types.
    for (int32_t page = 0; page < pages; ++page)
        ForEachRecord<interfaces::TRInfoHdrTypyPol, tRTypowPol>(
            *FTecla3DLL, page, interfaces::pat_TypyPol,
            [&](const interfaces::TRInfoHdrTypyPol&, const tRTypowPol& type) { lists.types[type.nrPola] = &type; });
    // Pass B: the fields and their sub-fields, page by page.
    for (int32_t page = 0; page < pages; ++page) {
        BuildFieldFrames(page, Rebuild);
        BuildSubFields(page, Rebuild);
    }
    // Pass C: the switch boxes.
    for (int32_t page = 0; page < pages; ++page)
        BuildSwitchBoxes(page);
    RegisterBuildList();
    if (!Rebuild || !FDataLinkSectionList)
        BuildDataLinks();
    JoinRowDescriptions();
    BuildMovementOrder();
    ReadHelpTable();
}

void TTecla3Fields::BuildFieldFrames(int32_t Page, bool Rebuild)
{
    ForEachRecord<interfaces::TRInfoHdrPola, tRekTekstowWPolach>(
        *FTecla3DLL, Page, interfaces::pat_Pola, [&](const interfaces::TRInfoHdrPola&, const tRekTekstowWPolach& rec) {
            const uint16_t number = rec.nrp;
            if (Rebuild) {
                if (TTecla3Field* existing = FieldOfNumber(number)) {
                    RegisterBuiltField(existing);
                    const std::vector<IntfPtr<TTecla3Field>> subs = SubFieldsOf(*existing);
                    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
                        const IntfPtr<TTecla3Field>& sub = *it;
                        const QString symbol = sub->Symbol();
                        sub->SetPoleGlowne(nullptr);
                        if (TTecla3Field* held = FieldBySymbol(symbol))
                            RemoveField(held);
                    }
                    return;
                }
            }
            IntfPtr<TTecla3Field> field = CreateFieldForType(number, &rec, FBuild->TypeOf(number), 0, nullptr, false);
            SetPrintedNumber(*field, FTecla3DLL->DajTekstowyNumerPola(number, 0));
            RegisterBuiltField(field.Get());
            field->SetOpisPola(FTecla3DLL->DajOpisPola(number, 0));
            ClearMainFieldOfSubFields(*field);
        });
}

void TTecla3Fields::BuildSubFields(int32_t Page, bool Rebuild)
{
    TBuildLists& lists = *FBuild;
    ++lists.seenTurn;
    ForEachRecord<interfaces::TRInfoHdrPola, tRekTekstowWPolach>(
        *FTecla3DLL, Page, interfaces::pat_Pola, [&](const interfaces::TRInfoHdrPola&, const tRekTekstowWPolach& rec) {
            if (lists.seen[rec.nrp] == lists.seenTurn)
                return;
            lists.seen[rec.nrp] = lists.seenTurn;
            const interfaces::TTecla3SubFieldsArray records = FTecla3DLL->GetSubfields(CallBackForModule(), rec.nrp);
            if (records.empty())
                return;
            IntfPtr<TTecla3Field> parent(lists.FirstBuilt(rec.nrp));
            if (!parent)
                return;
            const uint16_t parentNumber = parent->GetnrPola();
            uint16_t aliasCount = 0;
            for (const interfaces::TTecla3SubFieldsRecord& r : records) {
                if (Rebuild)
                    if (TTecla3Field* coded = FieldOfNumber(r.nrPola); coded && coded->GetCreatedInCode())
                        RemoveField(coded);
                const tRTypowPol* type = lists.TypeOf(parentNumber);
                if (r.UseSubfieldType) {
                    tRTypowPol made{};
                    made.nrPola = r.nrPola;
                    made.typ = interfaces::tTypPola(r.SubfieldType);
                    if (r.SubfieldType == interfaces::tp_kwota || r.SubfieldType == interfaces::tp_procent)
                        made.dokl = r.TypParam;
                    if (r.SubfieldType == interfaces::tp_data)
                        made.skladDaty = interfaces::tSkladnikiDaty(r.TypParam);
                    made.zaokr = StepOfDecimals(made.dokl);
                    made.obcGr = 0;
                    lists.madeTypes.push_back(made);
                    type = &lists.madeTypes.back();
                }
                IntfPtr<TTecla3Field> child;
                if (r.nrPola == parentNumber) {
                    ++aliasCount;
                    child = CreateFieldForType(r.nrPola, &rec, type, aliasCount, parent.Get(), true);
                } else if (TTecla3Field* other = lists.FirstBuilt(r.nrPola)) {
                    // A field of its own named as a sub-field: it stays, hidden, and the
                    // parent gets an alias of it in its place.
                    const tRTypowPol* otherType = lists.TypeOf(r.nrPola);
                    child = CreateFieldForType(r.nrPola, nullptr, otherType ? otherType : type, 1, other, true);
                    other->SetNoEdit(true);
                    other->SetHide(true);
                    child->SetTabStop(other->GetTabStop());
                    child->SetNoEdit(false);
                    child->SetHide(false);
                    parent->SetNoEdit(false);
                    parent->SetModified(false);
                } else {
                    child = CreateFieldForType(r.nrPola, &rec, type, 0, nullptr, false);
                }
                child->SetPoleGlowne(parent.Get());
                child->SetNrPolaUzytkownika(r.userSymbol);
                child->SetOpisPola(r.caption);
                RegisterBuiltField(child.Get());
                auto* group = dynamic_cast<TPrzelacznikiField*>(child.Get());
                if (!group)
                    continue;
                platform::TStringList captions;
                captions.SetStrictDelimiter(true);
                captions.SetDelimitedText(r.BitsCaptions);
                for (int j = 0; j < captions.Count(); ++j) {
                    IntfPtr<TPrzelacznikField> bit(core::New<TPrzelacznikField>(this));
                    bit->SetTabStop(group->GetTabStop());
                    if (r.TypParam == 1)
                        bit->SetChoiceGroup(1);
                    else if (r.TypParam == 2)
                        bit->SetChoiceGroup(0);
                    bit->SetIndex(j);
                    bit->SetnrPola(r.nrPola);
                    bit->SetNrPolaUzytkownika(FTecla3DLL->DajTekstowyNumerPola(r.nrPola, uint16_t(j)));
                    bit->SetOpisPola(captions.Strings(j));
                    group->AddBit(bit.Get());
                    RegisterBuiltField(bit.Get());
                }
            }
        });
}

void TTecla3Fields::BuildSwitchBoxes(int32_t Page)
{
    TBuildLists& lists = *FBuild;
    lists.switches.clear();
    const int32_t count = FTecla3DLL->ProjectArrCount(Page);
    for (int32_t i = 0; i < count; ++i) {
        const interfaces::TRProjectArr item = FTecla3DLL->GetProjectArrItems(Page, i);
        if (item.IdType != interfaces::pat_Ramki || !item.InfoHdr)
            continue;
        const auto [hdr, rec] = Records<interfaces::TRInfoHdrRamki, tRekProstokatow>(item);
        uint16_t previous = 0;
        TPrzelacznikiField* group = nullptr;
        for (int32_t e = 0; rec && e < hdr->ile; ++e) {
            const tRekProstokatow& box = rec[e];
            const uint16_t number = box.nrp;
            if (number != previous)
                group = nullptr;
            // Whether the call-back object held fields before this build (a rebuild).
            const bool holdsFields = FieldCount() > 0;
            bool created = false;
            if (!group) {
                group = dynamic_cast<TPrzelacznikiField*>(FieldOfNumber(number));
                if (!group) {
                    const auto [from, to] = lists.switches.equal_range(number);
                    for (auto it = from; it != to && !group; ++it) {
                        TPrzelacznikiField* candidate = it->second;
                        // A group whose box of this index is drawn already: a second
                        // group of the same number starts here.
                        if (!holdsFields && candidate->CountBits() >= box.nrRamki
                            && candidate->BitExists(int32_t(box.nrRamki) - 1))
                            continue;
                        group = candidate;
                    }
                }
                if (!group) {
                    IntfPtr<TPrzelacznikiField> made(core::New<TPrzelacznikiField>(this));
                    made->SetnrPola(number);
                    SetPrintedNumber(*made, FTecla3DLL->DajTekstowyNumerPola(number, 0));
                    made->SetParametryGrafiki(AdditionalParamsBySymbol(QString::number(number)).Get());
                    made->SetOpisPola(FTecla3DLL->DajOpisPola(number, 0));
                    RegisterBuiltField(made.Get());
                    lists.switches.emplace(number, made.Get());
                    group = made.Get();
                    created = true;
                }
            }
            if (!created && holdsFields)
                RegisterBuiltField(group);
            const QString symbol = QString::number(number) + u'_' + QString::number(box.nrRamki);
            TTecla3Field* found = FieldBySymbol(symbol);
            if (!found) {
                const uint8_t b = box.nrRamki != 0 ? box.nrRamki : 1;
                IntfPtr<TPrzelacznikField> bit(core::New<TPrzelacznikField>(this));
                bit->SetChoiceGroup((box.typ & 1) == 0 ? 1 : 0);
                bit->SetIndex(b - 1);
                bit->SetnrPola(number);
                bit->SetParametryGrafiki(
                    AdditionalParamsBySymbol(QString::number(number) + u'_' + QString::number(b)).Get());
                bit->SetNrPolaUzytkownika(FTecla3DLL->DajTekstowyNumerPola(number, box.nrRamki));
                bit->SetOpisPola(FTecla3DLL->DajOpisPola(number, box.nrRamki));
                bit->SetNoEdit(group->GetNoEdit());
                group->AddBit(bit.Get());
                RegisterBuiltField(bit.Get());
            } else {
                RegisterBuiltField(found);
            }
            previous = number;
        }
    }
}

void TTecla3Fields::RegisterBuildList()
{
    // The fields stay held while the list is emptied and filled again.
    std::vector<IntfPtr<TTecla3Field>> held;
    held.reserve(size_t(FieldCount()));
    for (int32_t i = 0; i < FieldCount(); ++i)
        held.emplace_back(Field(i));
    WyczyscListyPol();
    // A field entered several times (drawn in several frames) stands in the list as
    // often, each time after its sub-fields.
    // The entries by number, the later of one number first.
    auto& built = FBuild->built;
    std::reverse(built.begin(), built.end());
    std::stable_sort(built.begin(), built.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [number, field] : built) {
        if (field->GetPoleGlowne())
            continue;
        for (const auto& sub : SubFieldsOf(*field))
            AddField(sub.Get());
        AddField(field.Get());
    }
}

void TTecla3Fields::BuildDataLinks()
{
    const platform::TStringList* symbols = FTecla3DLL->ListaSymboliPol();
    if (!symbols || symbols->Count() == 0)
        return;
    const platform::TStringList* sections = FTecla3DLL->ListaSekcjiFormularza();
    // The first field of each symbol: a main field by its number, any other (a
    // sub-field, an alias, a switch) by its symbol.
    std::vector<TTecla3Field*> byNumber(65536, nullptr);
    QHash<QString, TTecla3Field*> bySymbol;
    for (int32_t i = 0; i < FieldCount(); ++i) {
        TTecla3Field* f = Field(i);
        const QString symbol = f->Symbol();
        if (uint32_t n = 0; PlainFieldNumber(symbol, n)) {
            if (!byNumber[n])
                byNumber[n] = f;
        } else if (!bySymbol.contains(symbol)) {
            bySymbol.insert(symbol, f);
        }
    }
    for (int line = 0; line < symbols->Count(); ++line) {
        const QString symbol = symbols->Names(line);
        uint32_t n = 0;
        TTecla3Field* field = PlainFieldNumber(symbol, n) ? byNumber[n] : bySymbol.value(symbol);
        if (!field)
            continue;
        IntfPtr<interfaces::IFormularzeZUV_DataLink> link = field->DefaultDataLink();
        auto* own = dynamic_cast<TDataLink*>(link.Get());
        if (!own)
            continue;
        platform::TStringList links;
        links.SetCommaText(symbols->ValueFromIndex(line));
        bool nrRef = false;
        for (int k = 0; k < links.Count(); ++k) {
            own->AddLinkSymbol(links.Strings(k));
            nrRef = nrRef || links.Strings(k).toUpper() == QStringLiteral("NRREF");
        }
        const auto section = reinterpret_cast<intptr_t>(symbols->Objects(line));
        if (sections && section >= 0 && section < sections->Count()) {
            own->SetSectionID(u'S' + QString::number(section + 1));
            own->SetSectionName(sections->Strings(int(section)));
            const auto value = uint32_t(reinterpret_cast<intptr_t>(sections->Objects(int(section))));
            own->SetDefaultDataSource(int32_t(value & 0xFFFFu), int32_t(value >> 16));
        }
        // Reference numbers of the e-declaration keep the letter case they were given.
        if (nrRef && own->GetSectionName().toUpper() == QStringLiteral("EDEKLARACJE"))
            field->SetNoUpperCase(true);
    }
}

IntfPtr<TTecla3Field> TTecla3Fields::CreateFieldForType(uint16_t Number, const tRekTekstowWPolach* Element,
                                                        const tRTypowPol* Type, uint16_t AliasNum, TTecla3Field* Parent,
                                                        bool AsAlias)
{
    if (!AsAlias) {
        if (TTecla3Field* existing = FieldOfNumber(Number))
            return existing;
        if (FBuild)
            if (TTecla3Field* existing = FBuild->FirstBuilt(Number))
                return existing;
    }
    uint8_t kind = interfaces::tp_tekst;
    if (Type) {
        kind = Type->typ;
        if (kind > interfaces::tp_przel) {
            AddModuleError(Number, rb_bladProgramisty,
                           QStringLiteral("Pole %1 ma nieznany typ %2; przyjęto pole tekstowe.").arg(Number).arg(kind));
            kind = interfaces::tp_tekst;
            Type = nullptr;
        }
    }
    IntfPtr<TTecla3Field> field;
    if (AsAlias) {
        field = NewTypedAlias(kind, this, Parent, AliasNum);
    } else {
        switch (kind) {
        case interfaces::tp_kwota:
        case interfaces::tp_procent: {
            IntfPtr<TKwotaField> amount(kind == interfaces::tp_kwota ? core::New<TKwotaField>(this)
                                                                     : core::New<TProcentField>(this));
            amount->SetDec(Type->dokl);
            long double step = Type->zaokr;
            if (step == 0 && Type->dokl > 0 && Type->dokl < 11)
                step = StepOfDecimals(Type->dokl);
            amount->SetRound(double(step));
            amount->SetTrunc(Type->obcGr != 0);
            field = amount;
            break;
        }
        case interfaces::tp_numer:
            field = core::New<TNumerField>(this);
            break;
        case interfaces::tp_data: {
            IntfPtr<TDataField> date(core::New<TDataField>(this));
            const QChar separator(FSettings->Get_separatorDaty());
            date->SetFormatDaty(
                DateFormatForParts(interfaces::SettingsFieldDateFormat(*FSettings), separator, Type->skladDaty));
            date->SetSeparatorDaty(separator);
            field = date;
            break;
        }
        case interfaces::tp_przel:
            field = core::New<TPrzelacznikiField>(this);
            break;
        default:
            field = core::New<TTekstField>(this);
            break;
        }
        if (Element && Element->maxZn > 0) {
            if (kind >= interfaces::tp_kwota && kind <= interfaces::tp_numer)
                field->SetRemoveSeparatorsInOutputText((Element->paramPola & 0x01) != 0);
            else if (kind == interfaces::tp_data)
                field->SetRemoveSeparatorsInOutputText((Element->paramPola & 0x02) != 0);
        }
    }
    field->SetnrPola(Number);
    field->SetParametryGrafiki(AdditionalParamsBySymbol(QString::number(Number)).Get());
    if (Element) {
        field->SetHide((Element->paramPola & 0x04) != 0);
        field->SetMaxLines(Element->maxLin);
        field->SetMaxLength(Element->maxZn);
    }
    return field;
}

void TTecla3Fields::RegisterBuiltField(TTecla3Field* Field)
{
    if (!FBuild || !Field)
        return;
    const uint16_t number = Field->GetnrPola();
    FBuild->built.emplace_back(number, IntfPtr<TTecla3Field>(Field));
    FBuild->firstBuilt[number] = Field;
}

} // namespace calc::document
