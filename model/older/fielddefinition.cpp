/*
 * Keeps a form's field definitions and answers which field shows a given graphic element. A
 * section reads its definitions through ReadContainer, whose Accept callback adds them to
 * FFieldList, and it writes them back with their parameters. Lookups by element ID use a hash that
 * GetFieldByElementID builds on demand by walking each definition and its sub-fields. Definitions
 * don't know which hash holds them, so a change to their links only raises a shared counter, and a
 * section rebuilds when its recorded value differs. Code that edits FGraphicElementsID or an ID
 * must therefore call FieldLinksChanged.
 */
#include "model/older/fielddefinition.h"

#include "model/older/classesregister.h"
#include "model/older/classinfo_p.h"
#include "model/older/paramtext.h"
#include "model/older/vocabulary.h"
#include "model/older/xmlnode.h"
#include "model/older/xmlparser.h"

#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

#include <algorithm>

namespace model {

VKD2_ABSTRACT_IMPL(TVKD2FieldDefinition)

VKD2_GRAPH_IMPL(TVKD2DataFieldsDefinitions)

namespace {

// Bumped by every change of a definition's links; an index built under another
// value is stale. Main thread only, as the whole model is.
uint64_t gFieldLinksGeneration = 1;

// Sub-fields name each other by ID; a chain longer than this is a loop in a
// damaged definition.
constexpr int kMaxSubFieldDepth = 64;

} // namespace

void TVKD2FieldDefinition::FieldLinksChanged()
{
    // The counter is shared by the sections of all designs, so a change in one design also makes
    // the others rebuild at their next lookup.
    ++gFieldLinksGeneration;
}

TVKD2DataFieldsDefinitions* TVKD2FieldDefinition::DataFieldsDefinitions() const
{
    return FFormulDesign ? FFormulDesign->DataFieldsDefinitions() : nullptr;
}

TVKD2FieldDefinition* TVKD2FieldDefinition::GetDataFieldByID(int AID) const
{
    TVKD2DataFieldsDefinitions* section = DataFieldsDefinitions();
    return section ? section->FieldByID(AID) : nullptr;
}

int TVKD2FieldDefinition::GetGraphicElementID(int index) const
{
    if (index < 0 || size_t(index) >= FGraphicElementsID.size())
        return 0;
    return FGraphicElementsID[size_t(index)].ID;
}

int TVKD2FieldDefinition::AddGraphicElementID(int AID, bool ATemporary)
{
    // Duplicates aren't checked: adding 7 twice stores two links, and GraphicElementIDRemove(7)
    // later drops both.
    FGraphicElementsID.push_back({AID, ATemporary});
    FieldLinksChanged();
    return int(FGraphicElementsID.size()) - 1;
}

bool TVKD2FieldDefinition::GraphicElementIDRemove(int AID)
{
    const auto removed = std::erase_if(FGraphicElementsID, [AID](const TRGraphicElementsID& e) { return e.ID == AID; });
    // A miss leaves the counter alone, so the indexes aren't rebuilt for nothing.
    if (removed == 0)
        return false;
    FieldLinksChanged();
    return true;
}

void TVKD2FieldDefinition::SetID(int Value)
{
    // Sub-fields are found by definition ID, so a new ID can change which definitions the index
    // reaches, even though no element link moved.
    TVKD2BasicGraph::SetID(Value);
    FieldLinksChanged();
}

bool TVKD2FieldDefinition::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    if (TVKD2BasicGraph::AddParamValues(ASymbol, Values))
        return true;
    // Read before the key is known, so once the base class declines the name, Values must hold at
    // least one entry, whatever the key.
    const QString first = Values.front().AsString();
    switch (KeyCode(ASymbol)) {
    case kFieldSymbolKey:
        FSymbol = first;
        return true;
    case kFieldSymbolVisibleKey:
        FDisplaySymbol = first;
        return true;
    case kFieldGraphicIDKey:
        // The stored links are replaced, not extended, and temporary ones go too. The new links
        // are permanent, so they are written on saving.
        FGraphicElementsID.clear();
        for (const platform::Variant& v : Values)
            FGraphicElementsID.push_back({v.AsInteger(), false});
        FieldLinksChanged();
        return true;
    case kFieldCaptionKey:
        FCaption = first;
        return true;
    case kFieldNoEditKey:
        FNoEditing = Values.front().AsBoolean();
        return true;
    case kFieldTextVisibleKey:
    case kFieldValueKey:
        // Registered for every field and read by none.
        return true;
    default:
        return false;
    }
}

bool TVKD2FieldDefinition::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    // Within 1 to 20 the answer is true even where this class has nothing to give: index 7 comes
    // back with IsNull set. A gap between keys thus doesn't look like the end of the list.
    if (Index < 1 || Index > kLastFieldParamIndex)
        return TVKD2BasicGraph::GetParamValues(Index, ASymbol, Values, IsNull);
    ASymbol = KeyName(Index);
    Values.clear();
    IsNull = false;
    switch (Index) {
    case kFieldSymbolKey:
        Values.emplace_back(FSymbol);
        IsNull = FSymbol.isEmpty();
        break;
    case kFieldSymbolVisibleKey:
        Values.emplace_back(FDisplaySymbol);
        IsNull = FDisplaySymbol.isEmpty();
        break;
    case kFieldGraphicIDKey:
        for (const TRGraphicElementsID& e : FGraphicElementsID)
            if (!e.Temporary)
                Values.emplace_back(int32_t(e.ID));
        // Links {12, permanent} and {90, temporary} give just 12; with temporary links alone the
        // parameter counts as empty.
        IsNull = Values.empty();
        break;
    case kFieldCaptionKey:
        Values.emplace_back(FCaption);
        IsNull = FCaption.isEmpty();
        break;
    case kFieldNoEditKey:
        Values.emplace_back(FNoEditing);
        // False is the default, so only true is reported as a value.
        IsNull = !FNoEditing;
        break;
    default:
        // Keys of the kinds of field, or none.
        IsNull = true;
        break;
    }
    return true;
}

TVKD2BasicGraph* TVKD2FieldDefinition::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2BasicGraph::GetDuplicate(ACopy);
    // The base class may answer this same object, which then needs no copying.
    if (result != this)
        if (auto* copy = dynamic_cast<TVKD2FieldDefinition*>(result)) {
            copy->FCaption = FCaption;
            copy->FDisplaySymbol = FDisplaySymbol;
            copy->FNoEditing = FNoEditing;
            copy->FSubType = FSubType;
            copy->FSymbol = FSymbol;
            copy->FGraphicElementsID = FGraphicElementsID;
            // The links were assigned straight to the vector, past AddGraphicElementID, so the
            // change has to be announced here.
            FieldLinksChanged();
        }
    return result;
}

bool TVKD2FieldDefinition::LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode)
{
    TVKD2BasicGraph::LoadFromNode(XMLParser, ActualNode);
    if (ActualNode.HasAttribute(QStringLiteral("SYMBOL")))
        FSymbol = ActualNode.Attribute(QStringLiteral("SYMBOL"));
    else if (ActualNode.HasAttribute(QStringLiteral("S")))
        FSymbol = ActualNode.Attribute(QStringLiteral("S"));
    // Parameter names are resolved in the design's register, or in the general one while the
    // definition has no design.
    TVKD2ClassesRegister* reg = FFormulDesign ? FFormulDesign->GraphRegister() : GraphClassesRegister();
    for (TXMLNode child = ActualNode.FirstElement(); child; child = child.NextElement())
        LoadParamsFromNode(child, reg);
    return true;
}

// ---------------------------------------------------------------------------
// TVKD2DataFieldsDefinitions

TVKD2DataFieldsDefinitions::TVKD2DataFieldsDefinitions(IVKD2GraphDesign* ADesigner) : TVKD2BasicGraph(ADesigner)
{ }

TVKD2DataFieldsDefinitions::~TVKD2DataFieldsDefinitions() = default;

TVKD2FieldDefinition* TVKD2DataFieldsDefinitions::FieldDefinition(int Index) const
{
    // The cast relies on the list holding nothing but field definitions, which AddFieldDefinition
    // ensures by its parameter type.
    return static_cast<TVKD2FieldDefinition*>(FFieldList.GetItems(Index));
}

// A linear scan; if two definitions share an ID, the first in list order wins.
TVKD2FieldDefinition* TVKD2DataFieldsDefinitions::FieldByID(int AID) const
{
    // Found by the definition's present ID, so a definition whose ID changed after
    // it was listed is still found.
    for (int i = 0; i < FFieldList.Count(); ++i)
        if (FFieldList.GetItems(i)->ID() == AID)
            return FieldDefinition(i);
    return nullptr;
}

int TVKD2DataFieldsDefinitions::AddFieldDefinition(TVKD2FieldDefinition* ADefinition)
{
    // Only this section's list changed, so its own flag is enough and other sections keep their
    // indexes.
    FIndexBuilt = false;
    return FFieldList.Add(ADefinition);
}

int TVKD2DataFieldsDefinitions::RemoveFieldDefinition(TVKD2FieldDefinition* ADefinition)
{
    // The hash may still hold a plain pointer to the removed definition; clearing the flag forces
    // a rebuild before the next lookup can return it.
    FIndexBuilt = false;
    return FFieldList.Remove(ADefinition);
}

void TVKD2DataFieldsDefinitions::Clear()
{
    TVKD2BasicGraph::Clear();
    FFieldList.Clear();
    FFieldListForElements.clear();
    FIndexBuilt = false;
}

// Works depth first: a definition enters its own elements, then those of its sub-fields, so a main
// field takes precedence over its sub-fields for a shared element.
void TVKD2DataFieldsDefinitions::AddToIndex(TVKD2FieldDefinition* ADefinition, int ADepth)
{
    if (!ADefinition || ADepth > kMaxSubFieldDepth)
        return;
    // An element shown by several fields points to the first one added.
    for (int i = 0; i < ADefinition->GraphicElementCount(); ++i) {
        const int id = ADefinition->GetGraphicElementID(i);
        if (!FFieldListForElements.contains(id))
            FFieldListForElements.insert(id, ADefinition);
    }
    // A sub-field ID that matches no definition gives nil, which the nested call ignores.
    for (int i = 0; i < ADefinition->SubFieldCount(); ++i)
        AddToIndex(FieldByID(ADefinition->GetSubFieldID(i)), ADepth + 1);
}

void TVKD2DataFieldsDefinitions::BuildIndex()
{
    FFieldListForElements.clear();
    // Sub-fields listed on their own are visited again, and the first entry stays. If A shows 5
    // and its sub-field B shows 5 and 6, listing A first gives 5 to A and 6 to B; listing B first
    // gives both to B.
    for (int i = 0; i < Count(); ++i)
        AddToIndex(FieldDefinition(i), 0);
    FIndexBuilt = true;
    FIndexGeneration = gFieldLinksGeneration;
}

TVKD2FieldDefinition* TVKD2DataFieldsDefinitions::GetFieldByElementID(int AElementID)
{
    // The flag covers changes to this list, the generation covers changes inside definitions;
    // either one makes the hash stale.
    if (!FIndexBuilt || FIndexGeneration != gFieldLinksGeneration)
        BuildIndex();
    return FFieldListForElements.value(AElementID, nullptr);
}

void TVKD2DataFieldsDefinitions::Paint(TPaintParams* APaintParams)
{
    for (int i = 0; i < Count(); ++i)
        FieldDefinition(i)->UpdateTextAndParam(APaintParams);
}

bool TVKD2DataFieldsDefinitions::LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode)
{
    TVKD2ClassesRegister* reg = FFormulDesign ? FFormulDesign->GraphRegister() : GraphClassesRegister();
    TContainerRules rules;
    rules.ClassRegister = reg;
    rules.ParamRegister = reg;
    // A definition finds both its register and its section through FFormulDesign, so it must be
    // given this section's design.
    rules.Prepare = [this](TVKD2Basic* AChild) {
        if (auto* graph = dynamic_cast<TVKD2BasicGraph*>(AChild))
            graph->SetFormulDesign(FFormulDesign);
    };
    rules.Accept = [this](TVKD2Basic* AChild, const TXMLNode&) {
        auto* definition = dynamic_cast<TVKD2FieldDefinition*>(AChild);
        if (!definition)
            return false;
        AddFieldDefinition(definition);
        return true;
    };
    rules.MisplacedMessage = QStringLiteral("Niewłaściwe miejsce elementu %s.");
    rules.UnknownMessage = QStringLiteral("Nieznany element %s.");
    ReadContainer(XMLParser, ActualNode, *this, rules);
    return true;
}

void TVKD2DataFieldsDefinitions::SaveToStrings(platform::TStringList& AStrings, bool, bool)
{
    TVKD2ClassesRegister* reg = FFormulDesign ? FFormulDesign->GraphRegister() : GraphClassesRegister();
    TVKD2XMLParser parser;
    parser.SetXML(QStringLiteral("<FIELDSDEF></FIELDSDEF>"));
    TXMLNode root = parser.DocumentElement();
    // Without a register no definition is written, and the result is an empty section element.
    if (reg)
        for (int i = 0; i < Count(); ++i)
            WriteObjectElement(root, *FieldDefinition(i), *reg);
    // The XML is split into lines so that it joins AStrings as separate entries after what is
    // already there.
    platform::TStringList lines;
    lines.SetText(root.XML());
    for (int i = 0; i < lines.Count(); ++i)
        AStrings.Add(lines.Strings(i));
}

} // namespace model
