#pragma once

// The program's call-back objects for the forms-module manager and the print manager.
// Both reach the document database through the database manager service and do
// nothing while there is none.

#include "core/base/interfacedobject.h"
#include "interfaces/managerfeedback.h"

#include <QString>

namespace store {

// Catalogue texts to and from the forms list table, module streams to the data area's
// stream table.
class TVovuVOZOviagerFeedBack
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IMainVovuVOZOvi_Events_ver1_0>
{
public:
    bool LoadData(const platform::Variant& Path, platform::Variant& Data) override;
    // Exceptions are logged and reach the caller.
    bool SaveData(const platform::Variant& Path, const platform::Variant& Data) override;
    void SaveDataStream(interfaces::IFormularzeZUV_DataStream* ADataStream,
                        const platform::Variant& ADataArea) override;
};

// Printer profiles and print setups in the current user's profile, field corrections
// in the form parameters, and the placement of the window that started printing.
class TPrintManagerFeedBack : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IMainEvents_v1_1>
{
public:
    bool LoadData(const platform::Variant& DataID, int32_t DataType, platform::Variant& Data) override;
    bool SaveData(const platform::Variant& DataID, int32_t DataType, const platform::Variant& Data) override;
    interfaces::HRESULT DeleteData(const platform::Variant& DataID, int32_t DataType) override;
    interfaces::HRESULT RegisterFormDefinition(interfaces::IPrintDefinitionRegistry* Main,
                                               const platform::Variant& Symbol) override;
    interfaces::HRESULT PrintWindowCloseQuery(QObject* PrintWindow, bool& CanClose) override;
    interfaces::HRESULT PrintWindowClose(QObject* PrintWindow) override;
};

// The placement of the document window about to print (its window state as a small
// integer). Set by the document window just before printing.
struct TPrintWindowPlacement
{
    int32_t left = 0, top = 0, width = 0, height = 0, state = 0;
};
TPrintWindowPlacement& PrintWindowPlacement();

// A definition's XML made fit for the print manager: the elements DTF, DTC and
// DATASECTIONS removed (the first of each), every graphics section closed before its
// page part, doubled quotes beside tags made single, and the first line break removed.
QString PrepareFormDefinitionForPrint(const QString& Xml);

} // namespace store
