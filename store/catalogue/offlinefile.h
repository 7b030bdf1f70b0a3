#pragma once

// One item of the forms catalogue: a compiled form module whose file lies in the forms
// folder or that the server offers, with the attributes the form chooser shows.
// Owned by the catalogue's main list.

#include "platform/runtime/datetime.h"
#include "platform/runtime/interface.h"
#include "platform/runtime/object.h"
#include "store/sections/formsection.h"

#include <QString>

#include <cstdint>

namespace store {

class TROffLineFile : public platform::TObject
{
public:
    explicit TROffLineFile(const QString& AFileName);

    bool TestVersion() const { return (FTestVersion & 1) != 0; }
    int32_t SectionCount() const { return FSections->SubSectionCount(); }
    TFormSection_ver1_0* Sections(int32_t Index) const { return FSections->GetSubSectionObject(Index); }
    bool FileExists() const { return FFileExists; }

    int32_t FModuleVersion = 0; // interface version the module answered; 0 = never read
    int32_t FActualFileTime = 0; // packed DOS time of the newest file the server offers
    QString FDataStreamDefault; // the module's default data-stream text; memory only
    platform::TDateTime FDateEnd = 0; // last day of validity; 0 = none
    platform::TDateTime FDateStart = 0; // first day of validity; 0 = none
    bool FFileExists = false;
    QString FFileName; // without folder
    int32_t FFileSize = 0;
    int32_t FFileTime = 0; // last write, UTC, packed DOS date and time
    int32_t FFormType = 0;
    QString FGroupName; // family title
    QString FGroupSymbol; // family symbol; "-" first marks a hidden module
    int32_t FIntVersion = 0; // form version number
    bool FIsLastCurrent = false; // newest of its family; memory only
    bool FIsNotCurrent = false;
    platform::IntfPtr<TFormSection_ver1_0> FSections; // root of the section tree
    QString FShortTitle;
    QString FSymbol;
    int32_t FTechnology = 0; // 0 for compiled modules
    uint8_t FTestVersion = 0; // bit 0: test version; the other bits travel unchanged
    QString FTitle;
    QString FURL; // download address from the server catalogue; memory only
};

} // namespace store
