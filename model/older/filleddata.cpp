/*
 * Holds field values, keeps them in an ordered list with a hash by symbol beside it, and supplies
 * the shared parts of the document and form definition. A value carries a stored variant and,
 * optionally, a visible text and a formula; state flags, not the texts themselves, decide which
 * one is shown. The list writes each entry to both its containers, so adding and deleting must
 * always update the pair. Definitions, listed values and external data are held by counted
 * references, while the form's calculation is deleted directly.
 */
#include "model/older/filleddata.h"

#include "core/files/fileutils.h"
#include "model/older/classinfo_p.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

namespace model {

bool FieldValueDiffers(const platform::Variant& a, const platform::Variant& b)
{
    try {
        return a != b;
    } catch (const platform::EVariantError&) {
        // A text that is no number against a number: they are not the same value.
        return true;
    }
}

// ---------------------------------------------------------------------------
// TVKD2CustomFieldData

VKD2_ABSTRACT_IMPL(TVKD2CustomFieldData)

TVKD2CustomFieldData::TVKD2CustomFieldData(TVKD2BasicGraph* AFieldDef, TVKD2CustomFormulData* AFormulData)
    : FFormulData(AFormulData)
{
    // FFieldDef is still null here, so this only takes the first reference. The document is kept
    // as a plain pointer without a reference, so it must stay alive as long as the value uses it.
    SetFieldDef(AFieldDef);
}

TVKD2CustomFieldData::~TVKD2CustomFieldData()
{
    BasicRelease(FFieldDef, true);
}

void TVKD2CustomFieldData::SetFieldDef(TVKD2BasicGraph* Value)
{
    if (Value == FFieldDef)
        return;
    // The new reference is taken and the member switched before the old one is released, so
    // FFieldDef never points at a definition that the release may have destroyed.
    BasicAddRef(Value);
    TVKD2BasicGraph* old = FFieldDef;
    FFieldDef = Value;
    BasicRelease(old, true);
}

platform::Variant TVKD2CustomFieldData::GetValue(int)
{
    return FValue;
}

QString TVKD2CustomFieldData::GetValueVisible(int)
{
    if (!Has(ds_SetValueVisible))
        return platform::VarToStr(FValue);
    // With symbol A1, the visible text "@A1" is answered as "OK!@A1", while "A1" or "@B2" comes
    // back unchanged. The stored text itself is not altered.
    if (FValueVisible.startsWith(u'@') && FValueVisible.contains(QLatin1Char('@') + FSymbol))
        return QStringLiteral("OK!") + FValueVisible;
    return FValueVisible;
}

void TVKD2CustomFieldData::SetValue(int, const platform::Variant& NewValue)
{
    // Setting an equal value leaves ds_Modified as it was, yet the visible text is still dropped
    // below, so the value shows again either way.
    if (FieldValueDiffers(NewValue, FValue)) {
        FValue = NewValue;
        Include(ds_Modified);
    }
    Exclude(ds_SetValueVisible);
    FValueVisible.clear();
}

void TVKD2CustomFieldData::SetValueVisible(int, const QString& NewValue)
{
    // Setting an empty text while none is stored returns here without raising ds_SetValueVisible,
    // so the value stays on display.
    if (NewValue == FValueVisible)
        return;
    FValueVisible = NewValue;
    Include(ds_SetValueVisible);
    Include(ds_ModifiedVisible);
}

QString TVKD2CustomFieldData::FormatValueVisible(const platform::Variant&)
{
    return platform::VarToStr(FValue);
}

void TVKD2CustomFieldData::AddErr(const QString& AErrText)
{
    // Only the latest error is kept; each call replaces the one before.
    FErrTx = AErrText;
}

QString TVKD2CustomFieldData::Formula(int Index)
{
    return Has(ds_SetFormula) ? FFormula : GetValueVisible(Index);
}

void TVKD2CustomFieldData::SetFormula(int, const QString& Value)
{
    FFormula = Value;
    // The flag marks the formula as set, so even an empty formula is answered by Formula instead
    // of the visible text.
    Include(ds_SetFormula);
}

void TVKD2CustomFieldData::ClearModified()
{
    Exclude(ds_Modified);
    Exclude(ds_ModifiedVisible);
}

bool TVKD2CustomFieldData::Modified() const
{
    // Setting a formula raises neither of these flags, so it does not count as a modification.
    return (FState & (ds_Modified | ds_ModifiedVisible)) != 0;
}

// ---------------------------------------------------------------------------
// TVKD2DataList

TVKD2DataList::TVKD2DataList() : FIDList(std::make_unique<platform::TStringList>()) { }

TVKD2DataList::~TVKD2DataList()
{
    TVKD2DataList::Clear();
}

QString TVKD2DataList::SymbolKey(QStringView ASymbol)
{
    QString key;
    key.reserve(ASymbol.size());
    platform::FoldedUnits units(ASymbol);
    for (int unit = units.Next(); unit >= 0; unit = units.Next())
        key.append(QChar(char16_t(unit)));
    return key;
}

void TVKD2DataList::AddToIndex(const QString& ASymbol, TVKD2CustomFieldData* AItem)
{
    // A multi-hash finds the value inserted last first, as the sorted list did.
    FIDIndex.insert(SymbolKey(ASymbol), AItem);
}

int TVKD2DataList::Add(TVKD2CustomFieldData* AItem)
{
    // The symbol is read once, here: a later SetSymbol on the value does not move it in the
    // look-up. A null item is filed under the empty symbol.
    const QString symbol = AItem ? AItem->Symbol() : QString();
    BasicAddRef(AItem);
    AddToIndex(symbol, AItem);
    return FIDList->AddObject(symbol, AItem);
}

void TVKD2DataList::Insert(int Index, TVKD2CustomFieldData* AItem)
{
    const QString symbol = AItem ? AItem->Symbol() : QString();
    BasicAddRef(AItem);
    // The look-up goes by time of insertion, not by position: a second A1 inserted at index 0 is
    // the one ItemBySymbol then finds, even with an older A1 further down.
    AddToIndex(symbol, AItem);
    FIDList->InsertObject(Index, symbol, AItem);
}

void TVKD2DataList::Clear()
{
    // Both lists are emptied at once and the values released last first, as deleting
    // them one by one would: looking each up in the sorted list made freeing a large
    // document quadratic.
    std::vector<TVKD2CustomFieldData*> items;
    items.reserve(size_t(FIDList->Count()));
    for (int i = 0; i < FIDList->Count(); ++i)
        items.push_back(Items(i));
    FIDList->Clear();
    FIDIndex.clear();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        BasicRelease(*it, true);
}

TVKD2CustomFieldData* TVKD2DataList::Items(int Index) const
{
    return static_cast<TVKD2CustomFieldData*>(FIDList->Objects(Index));
}

int TVKD2DataList::Count() const
{
    return FIDList->Count();
}

void TVKD2DataList::Delete(int Index)
{
    // The item and its stored symbol are read before the entry goes. The key comes from the list's
    // string, not from the item, because the item's symbol may have changed since it was added.
    // The release comes last, as it may destroy the item.
    TVKD2CustomFieldData* item = Items(Index);
    // One entry only: the same value may have been added twice.
    const auto entry = FIDIndex.find(SymbolKey(FIDList->Strings(Index)), item);
    if (entry != FIDIndex.end())
        FIDIndex.erase(entry);
    FIDList->Delete(Index);
    BasicRelease(item, true);
}

int TVKD2DataList::IndexOf(const TVKD2CustomFieldData* AItem) const
{
    return FIDList->IndexOfObject(AItem);
}

TVKD2CustomFieldData* TVKD2DataList::ItemBySymbol(const QString& ASymbol) const
{
    // The caller gets a borrowed pointer: no reference is added for it.
    return FIDIndex.value(SymbolKey(ASymbol), nullptr);
}

int TVKD2DataList::Remove(TVKD2CustomFieldData* AItem)
{
    const int index = IndexOf(AItem);
    // Deleting drops the list's reference, so AItem may be gone on return unless the caller holds
    // its own.
    if (index >= 0)
        Delete(index);
    return index;
}

// ---------------------------------------------------------------------------
// TVKD2CustomExternalData

VKD2_CLASS_IMPL(TVKD2CustomExternalData)

TVKD2CustomExternalData::TVKD2CustomExternalData() : FObjects(std::make_unique<platform::TStringList>())
{
    FObjects->SetDuplicates(platform::TDuplicates::dupIgnore);
    // Find, used by both accessors below, depends on the names being sorted.
    FObjects->SetSorted(true);
}

TVKD2CustomExternalData::~TVKD2CustomExternalData() = default;

platform::TObject* TVKD2CustomExternalData::Objects(const QString& AName) const
{
    int index = -1;
    return FObjects->Find(AName, index) ? FObjects->Objects(index) : nullptr;
}

void TVKD2CustomExternalData::SetObjects(const QString& AName, platform::TObject* AObject)
{
    int index = -1;
    if (FObjects->Find(AName, index))
        FObjects->PutObject(index, AObject);
    else
        FObjects->AddObject(AName, AObject);
}

// ---------------------------------------------------------------------------
// TVKD2CustomFormulData

VKD2_ABSTRACT_IMPL(TVKD2CustomFormulData)

TVKD2CustomFormulData::TVKD2CustomFormulData(TVKD2BasicComponent* AOwner) : TVKD2BasicManager(AOwner)
{
    // Each document starts with an empty set of its own, so ExternalData is null only after null
    // has been set.
    SetExternalData(new TVKD2CustomExternalData);
}

TVKD2CustomFormulData::~TVKD2CustomFormulData()
{
    BasicRelease(FExternalData, true);
}

QString TVKD2CustomFormulData::ID()
{
    // Reading can therefore change the document: after SetID with an empty text, the next read
    // makes a new identifier, which later reads repeat.
    if (FID.isEmpty())
        FID = core::NewUniqueID(true);
    return FID;
}

void TVKD2CustomFormulData::SetExternalData(TVKD2CustomExternalData* Value)
{
    if (Value == FExternalData)
        return;
    BasicAddRef(Value);
    TVKD2CustomExternalData* old = FExternalData;
    FExternalData = Value;
    BasicRelease(old, true);
}

// ---------------------------------------------------------------------------
// Calculation and definition bases

VKD2_CLASS_IMPL(TVKD2CustomFormulCalculate)

VKD2_CLASS_IMPL(TVKD2CustomFormulDefinition)

TVKD2CustomFormulDefinition::~TVKD2CustomFormulDefinition()
{
    // The calculation is deleted outright rather than released, so nothing else may delete it; a
    // null pointer is harmless.
    delete FFormulCalculate;
}

} // namespace model
