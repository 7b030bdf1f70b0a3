/*
 * Answers questions about field sections, field definitions and correction sets for callers that
 * hold only base-class pointers. Most calls cast the argument to the concrete type, forward to it,
 * and give a neutral result (null, 0, -1, false or an empty value) when the type does not match.
 * No state is kept here; the user-set calls read the process-wide list from corrections.cpp.
 */
#include "model/older/fieldbridge_p.h"

#include "model/older/corrections.h"
#include "model/older/fielddefinition.h"
#include "model/older/graph.h"

namespace model {

namespace {

// A dynamic_cast of null gives null, so the callers of these three helpers treat a missing object
// and one of the wrong type alike.
TVKD2DataFieldsDefinitions* Section(TVKD2BasicGraph* ASection)
{
    return dynamic_cast<TVKD2DataFieldsDefinitions*>(ASection);
}

TVKD2FieldDefinition* Field(TVKD2BasicGraph* AField)
{
    return dynamic_cast<TVKD2FieldDefinition*>(AField);
}

TVKD2CustomFieldsCorrect* CorrectionSet(TVKD2BasicGraph* ASet)
{
    return dynamic_cast<TVKD2CustomFieldsCorrect*>(ASet);
}

} // namespace

bool TVKD2FieldAccess::IsFieldsSection(const TVKD2Basic* AObject)
{
    return dynamic_cast<const TVKD2DataFieldsDefinitions*>(AObject) != nullptr;
}

bool TVKD2FieldAccess::IsFieldDefinition(const TVKD2Basic* AObject)
{
    return dynamic_cast<const TVKD2FieldDefinition*>(AObject) != nullptr;
}

// Unlike its neighbours this does not check the type: whatever graph object is passed gets cleared
// through its virtual Clear.
void TVKD2FieldAccess::ClearFieldsSection(TVKD2BasicGraph* ASection)
{
    if (ASection)
        ASection->Clear();
}

// 0 stands for an empty section as well as for an object that is no section; IsFieldsSection tells
// them apart.
int TVKD2FieldAccess::FieldCount(TVKD2BasicGraph* ASection)
{
    TVKD2DataFieldsDefinitions* section = Section(ASection);
    return section ? section->Count() : 0;
}

TVKD2BasicGraph* TVKD2FieldAccess::FieldAt(TVKD2BasicGraph* ASection, int AIndex)
{
    TVKD2DataFieldsDefinitions* section = Section(ASection);
    // The index is checked here, so a position outside 0 to Count() - 1 gives null and does not
    // reach the section.
    return section && AIndex >= 0 && AIndex < section->Count() ? section->FieldDefinition(AIndex) : nullptr;
}

TVKD2BasicGraph* TVKD2FieldAccess::FieldByElementID(TVKD2BasicGraph* ASection, int AElementID)
{
    TVKD2DataFieldsDefinitions* section = Section(ASection);
    return section ? section->GetFieldByElementID(AElementID) : nullptr;
}

QString TVKD2FieldAccess::FieldSymbol(TVKD2BasicGraph* AField)
{
    TVKD2FieldDefinition* field = Field(AField);
    return field ? field->Symbol() : QString();
}

TVKD2BasicGraph* TVKD2FieldAccess::MainField(TVKD2BasicGraph* AField)
{
    TVKD2FieldDefinition* field = Field(AField);
    return field ? field->GetMainField() : nullptr;
}

int TVKD2FieldAccess::IndexOfSubField(TVKD2BasicGraph* AMainField, int ASubFieldID)
{
    TVKD2FieldDefinition* field = Field(AMainField);
    return field ? field->IndexOfSubField(ASubFieldID) : -1;
}

// Returns a snapshot in the field's own order. The IDs are not checked against a design, so an ID
// may have no element behind it.
std::vector<int> TVKD2FieldAccess::FieldElementIDs(TVKD2BasicGraph* AField)
{
    std::vector<int> ids;
    if (TVKD2FieldDefinition* field = Field(AField))
        for (int i = 0; i < field->GraphicElementCount(); ++i)
            ids.push_back(field->GetGraphicElementID(i));
    return ids;
}

bool TVKD2FieldAccess::IsCorrectionSet(const TVKD2Basic* AObject)
{
    return dynamic_cast<const TVKD2CustomFieldsCorrect*>(AObject) != nullptr;
}

QString TVKD2FieldAccess::CorrectionSetID(TVKD2BasicGraph* ASet)
{
    TVKD2CustomFieldsCorrect* set = CorrectionSet(ASet);
    // Gives the effective ID, so a set with no stored one answers with its title, blanks turned
    // into underscores.
    return set ? set->ID() : QString();
}

bool TVKD2FieldAccess::CorrectionRect(TVKD2BasicGraph* ASet, const QString& AFieldSymbol, TRect& ARect)
{
    TVKD2CustomFieldsCorrect* set = CorrectionSet(ASet);
    const TVKD2CustomFieldCorrect* correct = set ? set->FieldCorrectByFieldSymbol(AFieldSymbol) : nullptr;
    // On false ARect keeps the caller's value, so the result must be tested before the rectangle
    // is used.
    if (!correct)
        return false;
    ARect = correct->RectNew();
    return true;
}

int TVKD2FieldAccess::UserSetCount()
{
    // Creates the list if it does not exist yet and is bound to the main thread, as is UserSet
    // below.
    return UserFieldsCorrectList().Count();
}

TVKD2BasicGraph* TVKD2FieldAccess::UserSet(int AIndex)
{
    // The index goes on unchecked, unlike in FieldAt; keep it within 0 to UserSetCount() - 1.
    return UserFieldsCorrectList().FieldsCorrect(AIndex);
}

// Despite how the name reads, nothing is assigned: this and the next method read the form symbol
// and version of a correction set, both empty when the set has no design.
QString TVKD2FieldAccess::SetFormulSymbol(TVKD2BasicGraph* ASet)
{
    TVKD2CustomFieldsCorrect* set = CorrectionSet(ASet);
    return set ? set->FormulSymbol() : QString();
}

QString TVKD2FieldAccess::SetFormulVersion(TVKD2BasicGraph* ASet)
{
    TVKD2CustomFieldsCorrect* set = CorrectionSet(ASet);
    return set ? set->FormulVersion() : QString();
}

TVKD2CustomFieldData* TVKD2FieldAccess::CreateDataField(TVKD2BasicGraph* AField, TVKD2CustomFormulData* AData)
{
    TVKD2FieldDefinition* field = Field(AField);
    // AData is passed on as it is; null comes back when AField is not a field definition.
    return field ? field->CreateDataField(AData) : nullptr;
}

} // namespace model
