#pragma once

// The registry of loaded form definitions: one definition object per form symbol,
// shared by every document of the form while anyone holds it; the default data
// streams of the database; the version-history list.

#include "interfaces/vkd5intf.h"

namespace interfaces {
class IFormEntryAccess;
class IFormularzeZUV_Doc;
} // namespace interfaces
namespace core {
class TListVersions;
}

namespace model {

using interfaces::IVKD5DefinicjaFormularza;

// The first live definition whose symbol is exactly ASymbol; none otherwise.
platform::IntfPtr<IVKD5DefinicjaFormularza> FindFormDefinition(const QString& ASymbol);
// The definition of the entry's form: the live one, or loaded from the definition
// text of the document's compiled module and bound to the entry and the document's
// help. None when the text holds no definition (load errors are not reported).
platform::IntfPtr<IVKD5DefinicjaFormularza> GetFormDefinition(interfaces::IFormEntryAccess* AFormParam,
                                                              interfaces::IFormularzeZUV_Doc* ADoc);
// Fills the database's default data streams from "DataStreamDef.dta" next to the
// program, then from the default streams of every catalogue entry (later ones win).
void LoadDataStreamDefaults();
// The process-wide version-history list, made on first call.
core::TListVersions* GetListVersions();
// Frees the version-history list (process shutdown and tests).
void DoneListVersions();

} // namespace model
