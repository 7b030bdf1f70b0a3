#pragma once

// The program's call-back objects for the forms-module manager and the print manager.
// Both reach the document database through the database manager service and do
// nothing while there is none. Nothing throws out of them: a failure is logged and
// answers false or a failure status.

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
    interfaces::WordBool LoadData(const interfaces::TAutoVariant& Path, interfaces::TAutoVariant* Data) noexcept override;
    interfaces::WordBool SaveData(const interfaces::TAutoVariant& Path,
                                  const interfaces::TAutoVariant& Data) noexcept override;
    void SaveDataStream(interfaces::IFormularzeZUV_DataStream* ADataStream,
                        const interfaces::TAutoVariant& ADataArea) noexcept override;
};

// Printer profiles and print setups in the current user's profile, field corrections
// in the form parameters, and the placement of the window that started printing.
class TPrintManagerFeedBack : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IMainEvents_v1_1>
{
public:
    interfaces::WordBool LoadData(const interfaces::TAutoVariant& DataID, int32_t DataType,
                                  interfaces::TAutoVariant* Data) noexcept override;
    interfaces::WordBool SaveData(const interfaces::TAutoVariant& DataID, int32_t DataType,
                                  const interfaces::TAutoVariant& Data) noexcept override;
    interfaces::HRESULT DeleteData(const interfaces::TAutoVariant& DataID, int32_t DataType) noexcept override;
    interfaces::HRESULT RegisterFormDefinition(interfaces::IMain_ver1_0* Main,
                                               const interfaces::TAutoVariant& Symbol) noexcept override;
    interfaces::HRESULT PrintWindowCloseQuery(interfaces::IPrintWindow_ver1_0* PrintWindow,
                                              interfaces::WordBool* CanClose) noexcept override;
    interfaces::HRESULT PrintWindowClose(interfaces::IPrintWindow_ver1_0* PrintWindow) noexcept override;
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
