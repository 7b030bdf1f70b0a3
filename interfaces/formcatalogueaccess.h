#pragma once

// The part of the forms-module manager's catalogue that the form model reads today:
// which forms exist, their default data streams and their sections. An in-process
// interface of its own; the manager's interfaces that separately built libraries see
// are binary contracts of their own.

#include "platform/runtime/datetime.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <cstdint>

namespace interfaces {

// One named data stream with its value.
class IDataStreamAccess : public IInterface
{
    FZ_INTERFACE(IDataStreamAccess, IInterface)
public:
    virtual QString GetDataStream() = 0;
    virtual QString GetDataStreamSymbol() = 0;
};

// A section of a form in the catalogue, with its subsections.
class IFormSectionAccess : public IInterface
{
    FZ_INTERFACE(IFormSectionAccess, IInterface)
public:
    virtual QString Get_Name() = 0;
    virtual int32_t Get_SubsectionsCount() = 0;
    virtual platform::IntfPtr<IFormSectionAccess> Get_Subsections(int32_t Index) = 0;
};

// One entry of the catalogue: a form.
class IFormEntryAccess : public IInterface
{
    FZ_INTERFACE(IFormEntryAccess, IInterface)
public:
    virtual QString Get_Symbol() = 0;
    virtual int32_t DataStreamDefaultCount() = 0;
    virtual platform::IntfPtr<IDataStreamAccess> Get_DataStream(int32_t Index) = 0;
    virtual bool Get_Current() = 0;
    // 0 when the form has no end date.
    virtual platform::TDateTime Get_EndDate() = 0;
    virtual bool Get_OffLine() = 0;
    virtual int32_t Get_SectionsCount() = 0;
    virtual platform::IntfPtr<IFormSectionAccess> Get_Sections(int32_t Index) = 0;
    virtual bool Get_TestVersion() = 0;
    // The day the form becomes valid; 0 when it has none (entries that know no start
    // date keep this answer).
    virtual platform::TDateTime Get_StartDate() { return 0; }
};

// The forms catalogue of the application's forms-module manager.
class IFormCatalogueAccess : public IInterface
{
    FZ_INTERFACE(IFormCatalogueAccess, IInterface)
public:
    virtual int32_t Get_FormsCount() = 0;
    virtual platform::IntfPtr<IFormEntryAccess> Get_Forms(int32_t Index) = 0;
};

// The application's forms catalogue, made on first call; none on failure.
using TGetFormManagerModule = platform::IntfPtr<IFormCatalogueAccess> (*)();
// The process-wide service (platform/runtime/services.h) that the application installs.
struct FormCatalogueService
{
    using ServiceType = TGetFormManagerModule;
};

} // namespace interfaces
