#pragma once
// What the form design, its painters and the form set ask of field definitions,
// field values and correction sets, gathered in one place so that the callers stay
// independent of those classes' layout.
#include "model/older/graph.h"

#include <QString>
#include <vector>

namespace model {

class TVKD2CustomFieldData;
class TVKD2CustomFormulData;

struct TVKD2FieldAccess
{
    // FIELDSDEF sections and field definitions.
    static bool IsFieldsSection(const TVKD2Basic* AObject);
    static bool IsFieldDefinition(const TVKD2Basic* AObject);
    static void ClearFieldsSection(TVKD2BasicGraph* ASection);
    static int FieldCount(TVKD2BasicGraph* ASection);
    static TVKD2BasicGraph* FieldAt(TVKD2BasicGraph* ASection, int AIndex);
    static TVKD2BasicGraph* FieldByElementID(TVKD2BasicGraph* ASection, int AElementID);
    static QString FieldSymbol(TVKD2BasicGraph* AField);
    // The main field of a sub-field, nil for a main field.
    static TVKD2BasicGraph* MainField(TVKD2BasicGraph* AField);
    static int IndexOfSubField(TVKD2BasicGraph* AMainField, int ASubFieldID);
    static std::vector<int> FieldElementIDs(TVKD2BasicGraph* AField);

    // Correction sets and corrections.
    static bool IsCorrectionSet(const TVKD2Basic* AObject);
    static QString CorrectionSetID(TVKD2BasicGraph* ASet);
    // The rectangle of the set's first correction of that field symbol; false when none.
    static bool CorrectionRect(TVKD2BasicGraph* ASet, const QString& AFieldSymbol, TRect& ARect);
    // The process-wide user sets of all forms, and a set's form symbol and version.
    static int UserSetCount();
    static TVKD2BasicGraph* UserSet(int AIndex);
    static QString SetFormulSymbol(TVKD2BasicGraph* ASet);
    static QString SetFormulVersion(TVKD2BasicGraph* ASet);

    // A new value of the field for a document.
    static TVKD2CustomFieldData* CreateDataField(TVKD2BasicGraph* AField, TVKD2CustomFormulData* AData);
};

} // namespace model
