#pragma once

// The call-back objects the host program gives the forms-module manager and the print
// manager, through which both keep their data in the document database; and what the
// print manager's call-back needs of the rest of the program.

#include "interfaces/abi/datastream.h"
#include "platform/runtime/interface.h"
#include "platform/runtime/variant.h"

#include <QString>

class QObject;
#include <cstdint>

namespace interfaces {

// The forms-module manager's call-back: its catalogue text per forms folder and the
// data streams of its modules.
class IMainVovuVOZOvi_Events_ver1_0 : public IInterface
{
    FZ_INTERFACE(IMainVovuVOZOvi_Events_ver1_0, IInterface)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{609C8311-68AB-47E4-965E-3C64D4028C63}");
    virtual bool LoadData(const platform::Variant& Path, platform::Variant& Data) = 0;
    virtual bool SaveData(const platform::Variant& Path, const platform::Variant& Data) = 0;
    virtual void SaveDataStream(IFormularzeZUV_DataStream* ADataStream, const platform::Variant& ADataArea) = 0;
};

// The kinds of data the print manager keeps through its call-back.
enum TDataTransferType : int32_t {
    dtt_PrinterProfile = 0,
    dtt_FormulPrintSetup = 1,
    dtt_FormulFieldsCorrect = 2,
    dtt_WindowParam = 3,
};

// What the call-back uses of the print manager's main interface.
class IPrintDefinitionRegistry : public IInterface
{
    FZ_INTERFACE(IPrintDefinitionRegistry, IInterface)
public:
    virtual void RegisterFormsDefinitionsFromData(const QString& Data) = 0;
};

class IFeedBack : public IInterface
{
    FZ_INTERFACE(IFeedBack, IInterface)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{A598E4A2-5A28-44D2-BFF7-5F0BFA85135C}");
};

// The print manager's call-back. The status operations answer S_OK, or E_FAIL when
// an exception ended them.
class IMainEvents_v1_1 : public IFeedBack
{
    FZ_INTERFACE(IMainEvents_v1_1, IFeedBack)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{E4114261-5484-4C16-BC12-645FE059221D}");
    virtual bool LoadData(const platform::Variant& DataID, int32_t DataType, platform::Variant& Data) = 0;
    virtual bool SaveData(const platform::Variant& DataID, int32_t DataType, const platform::Variant& Data) = 0;
    virtual HRESULT DeleteData(const platform::Variant& DataID, int32_t DataType) = 0;
    virtual HRESULT RegisterFormDefinition(IPrintDefinitionRegistry* Main, const platform::Variant& Symbol) = 0;
    virtual HRESULT PrintWindowCloseQuery(QObject* PrintWindow, bool& CanClose) = 0;
    virtual HRESULT PrintWindowClose(QObject* PrintWindow) = 0;
};

// The XML text of a form's definition: the one loaded for the symbol, else the one
// built from the forms-module manager's entry; empty when neither exists.
using TFormDefinitionXmlSource = QString (*)(const QString& Symbol);
// The process-wide service (platform/runtime/services.h) that the form model installs.
struct FormDefinitionXmlService
{
    using ServiceType = TFormDefinitionXmlSource;
};

} // namespace interfaces
