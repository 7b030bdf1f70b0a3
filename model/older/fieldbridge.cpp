#include "model/older/fieldbridge_p.h"

#include "model/older/graph.h"

namespace model {

bool TVKD2FieldAccess::IsFieldsSection(const TVKD2Basic*) { return false; }
bool TVKD2FieldAccess::IsFieldDefinition(const TVKD2Basic*) { return false; }
void TVKD2FieldAccess::ClearFieldsSection(TVKD2BasicGraph* ASection)
{
    if (ASection)
        ASection->Clear();
}
int TVKD2FieldAccess::FieldCount(TVKD2BasicGraph*) { return 0; }
TVKD2BasicGraph* TVKD2FieldAccess::FieldAt(TVKD2BasicGraph*, int) { return nullptr; }
TVKD2BasicGraph* TVKD2FieldAccess::FieldByElementID(TVKD2BasicGraph*, int) { return nullptr; }
QString TVKD2FieldAccess::FieldSymbol(TVKD2BasicGraph*) { return {}; }
TVKD2BasicGraph* TVKD2FieldAccess::MainField(TVKD2BasicGraph*) { return nullptr; }
int TVKD2FieldAccess::IndexOfSubField(TVKD2BasicGraph*, int) { return -1; }
std::vector<int> TVKD2FieldAccess::FieldElementIDs(TVKD2BasicGraph*) { return {}; }

bool TVKD2FieldAccess::IsCorrectionSet(const TVKD2Basic*) { return false; }
QString TVKD2FieldAccess::CorrectionSetID(TVKD2BasicGraph*) { return {}; }
bool TVKD2FieldAccess::CorrectionRect(TVKD2BasicGraph*, const QString&, TRect&) { return false; }
int TVKD2FieldAccess::UserSetCount() { return 0; }
TVKD2BasicGraph* TVKD2FieldAccess::UserSet(int) { return nullptr; }
QString TVKD2FieldAccess::SetFormulSymbol(TVKD2BasicGraph*) { return {}; }
QString TVKD2FieldAccess::SetFormulVersion(TVKD2BasicGraph*) { return {}; }

TVKD2CustomFieldData* TVKD2FieldAccess::CreateDataField(TVKD2BasicGraph*, TVKD2CustomFormulData*) { return nullptr; }

} // namespace model
