#pragma once

// The forms catalogue of the forms-module manager: which forms exist, their default
// data streams and their sections.

#include "platform/runtime/datetime.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <cstdint>

namespace interfaces {

// One named data stream with its value.
class IFormularzeZUV_DataStream : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_DataStream, IInterface)
public:
    virtual QString GetDataStream() = 0;
    virtual QString GetDataStreamSymbol() = 0;
};

// A section of a form in the catalogue, with its subsections.
class IFormSection_ver1_0 : public IInterface
{
    FZ_INTERFACE(IFormSection_ver1_0, IInterface)
public:
    virtual QString Get_Name() = 0;
    virtual int32_t Get_SubsectionsCount() = 0;
    virtual platform::IntfPtr<IFormSection_ver1_0> Get_Subsections(int32_t Index) = 0;
};

// One entry of the catalogue: a form.
class IFormParam_ver1_0 : public IInterface
{
    FZ_INTERFACE(IFormParam_ver1_0, IInterface)
public:
    virtual QString Get_Symbol() = 0;
    virtual int32_t DataStreamDefaultCount() = 0;
    virtual platform::IntfPtr<IFormularzeZUV_DataStream> Get_DataStream(int32_t Index) = 0;
    virtual bool Get_Current() = 0;
    // 0 when the form has no end date.
    virtual platform::TDateTime Get_EndDate() = 0;
    virtual bool Get_OffLine() = 0;
    virtual int32_t Get_SectionsCount() = 0;
    virtual platform::IntfPtr<IFormSection_ver1_0> Get_Sections(int32_t Index) = 0;
    virtual bool Get_TestVersion() = 0;
};

// The application's forms-module manager.
class IMainVovuVOZOvi_ver1_0 : public IInterface
{
    FZ_INTERFACE(IMainVovuVOZOvi_ver1_0, IInterface)
public:
    virtual int32_t Get_FormsCount() = 0;
    virtual platform::IntfPtr<IFormParam_ver1_0> Get_Forms(int32_t Index) = 0;
};

} // namespace interfaces
