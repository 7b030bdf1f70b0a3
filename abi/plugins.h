#pragma once

// The exports of a plug-in library (database drivers, import modules).
//
// A plug-in lists what it offers through two C functions, plain or told which edition
// of the program asks:
//
//     extern "C" int32_t DLLManagerListCount() noexcept;
//     extern "C" int16_t DLLManagerListItem(int32_t Index, TWideStr* Kind, TWideStr* Caption,
//                                           TWideStr* ProcName, TWideStr* ProcParams) noexcept;
//     extern "C" int32_t DLLManagerListCountEx(const char16_t* AppSymbol) noexcept;
//     extern "C" int16_t DLLManagerListItemEx(const char16_t* AppSymbol, int32_t Index, TWideStr* Kind,
//                                             TWideStr* Caption, TWideStr* ProcName,
//                                             TWideStr* ProcParams) noexcept;
//
// An item counts only when the item function answers non-zero. The out strings are
// handed-over strings (widestring.h) that the program frees. Kind "DB_Fendo" is a
// database driver, "Import_Fendo" an import module (letter case ignored).
//
// ProcName names the item's factory export:
// - a driver: TDBManagerFactory; its optional extended factory is exported under
//   ProcName + "Adv" (TDBManagerAdvFactory);
// - an import module: TImportManagerFactory.
// Object pointers are the program's interfaces (interfaces/dbmanager.h and below), so a
// driver is built against the program's headers; every object comes back with one
// reference the caller releases.

#include "abi/iinterface.h"
#include "abi/widestring.h"

#include <cstdint>

namespace interfaces {

inline constexpr const char* kExportListCount = "DLLManagerListCount";
inline constexpr const char* kExportListItem = "DLLManagerListItem";
inline constexpr const char* kExportListCountEx = "DLLManagerListCountEx";
inline constexpr const char* kExportListItemEx = "DLLManagerListItemEx";

using TDLLManagerListCount = int32_t (*)() noexcept;
using TDLLManagerListItem = int16_t (*)(int32_t Index, TWideStr* Kind, TWideStr* Caption, TWideStr* ProcName,
                                        TWideStr* ProcParams) noexcept;
using TDLLManagerListCountEx = int32_t (*)(const char16_t* AppSymbol) noexcept;
using TDLLManagerListItemEx = int16_t (*)(const char16_t* AppSymbol, int32_t Index, TWideStr* Kind, TWideStr* Caption,
                                          TWideStr* ProcName, TWideStr* ProcParams) noexcept;

// Manager: out, an IFormularzeZUV_DBManager. DBSymbol: the item's database symbol.
// Params: the stored parameter text of that database, in and out (a factory that
// changes it frees the old string and puts a new one in its place; the program frees
// what it finds there and stores the text back). Internal: the
// built-in text database manager, may be null.
using TDBManagerFactory = void (*)(void** Manager, const char16_t* DBSymbol, TWideStr* Params, void* Internal) noexcept;
// ManagerAdv: out, an IFormularzeZUV_DBManagerAdv for Manager.
using TDBManagerAdvFactory = void (*)(void** ManagerAdv, void* Manager) noexcept;

// An import module's manager: one operation after the three of IInterface.
class IImportManager_Intf : public IInterface
{
    FZ_INTERFACE(IImportManager_Intf, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{06D148FA-1A99-4928-8CEE-AAE81382D570}");
    // FormsZUVMan: the program's forms-module manager (may be null). The module's
    // answer; 0 when nothing was imported.
    virtual int32_t OpenImport(intptr_t ParentWindowHandle, intptr_t ParentInstance, const char16_t* Params,
                               IInterface* FormsZUVMan) noexcept = 0;
};

// Manager: out, an IImportManager_Intf. Params: the item's ProcParams.
using TImportManagerFactory = void (*)(IImportManager_Intf** Manager, const char16_t* Params) noexcept;

} // namespace interfaces
