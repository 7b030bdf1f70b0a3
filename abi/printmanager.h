#pragma once

// The print manager's main interface and the call-back its client supplies. The print
// manager may be the program's own or an outside library named in the settings, and
// any library in the process may be its client, so both sides are binary contracts
// with the conventions of automation.h.

#include "abi/automation.h"
#include "abi/iinterface.h"

#include <cstdint>

namespace interfaces {

class IFormsFooter;
class IPrintWindow_ver1_0;
class ISetForms_ver1_0;

// The kinds of text the print window keeps through the call-back.
enum TDataTransferType : int32_t {
    dtt_PrinterProfile = 0,
    dtt_FormulPrintSetup = 1,
    dtt_FormulFieldsCorrect = 2,
    dtt_WindowParam = 3,
};

// The print manager's main object: its form definition registry, form sets and the
// client's application window. Plain operations answer directly (an interface with a
// reference for the caller); the others are status operations.
class IMain_ver1_0 : public IDispatch
{
    FZ_INTERFACE(IMain_ver1_0, IDispatch)
public:
    static constexpr TGUID IID = TGUID::Parse("{A16D37ED-6EE4-482D-8804-CC5FAE9878AC}");

    virtual ISetForms_ver1_0* NewSetForms() noexcept = 0;
    virtual int32_t RegisterFormsDefinitionsFromFile(const TAutoVariant& FileName) noexcept = 0;
    // Registers each new form definition in the text (a string); the number registered.
    virtual int32_t RegisterFormsDefinitionsFromData(const TAutoVariant& Data) noexcept = 0;
    virtual int32_t FormDefinitionCount() noexcept = 0;
    // The symbol of entry Index, a string the main object keeps until the next call.
    virtual HRESULT Get_FormDefinitionSymbols(int32_t Index, const char16_t** Value) noexcept = 0;
    virtual HRESULT Get_ApplicationHandle(intptr_t* Value) noexcept = 0;
    virtual HRESULT Set_ApplicationHandle(intptr_t Value) noexcept = 0;
    virtual HRESULT Get_FormsFooter(IFormsFooter** Value) noexcept = 0;
};

// The client's call-back: the print window's stored texts, and the definitions of forms
// the registry lacks. Derived from IInterface only.
class IFeedBack : public IInterface
{
    FZ_INTERFACE(IFeedBack, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{A598E4A2-5A28-44D2-BFF7-5F0BFA85135C}");

    // The text kept under DataID (a string) for DataType (TDataTransferType) into Data,
    // which the callee clears first. The print manager ignores the result.
    virtual WordBool LoadData(const TAutoVariant& DataID, int32_t DataType, TAutoVariant* Data) noexcept = 0;
    virtual WordBool SaveData(const TAutoVariant& DataID, int32_t DataType, const TAutoVariant& Data) noexcept = 0;
    virtual HRESULT DeleteData(const TAutoVariant& DataID, int32_t DataType) noexcept = 0;
    // A form Symbol (a string) that the registry lacks: the client is expected to call
    // Main's RegisterFormsDefinitionsFromData with its definition.
    virtual HRESULT RegisterFormDefinition(IMain_ver1_0* Main, const TAutoVariant& Symbol) noexcept = 0;
};

// The call-back of a version 1.1 or later main object: also told when a print window
// asks to close and when it has closed.
class IMainEvents_v1_1 : public IFeedBack
{
    FZ_INTERFACE(IMainEvents_v1_1, IFeedBack)
public:
    static constexpr TGUID IID = TGUID::Parse("{E4114261-5484-4C16-BC12-645FE059221D}");

    // CanClose holds the window's answer so far and receives the client's.
    virtual HRESULT PrintWindowCloseQuery(IPrintWindow_ver1_0* PrintWindow, WordBool* CanClose) noexcept = 0;
    virtual HRESULT PrintWindowClose(IPrintWindow_ver1_0* PrintWindow) noexcept = 0;
};

} // namespace interfaces
