#pragma once

// The form-filling interface the program offers to modules in its process (and to its
// own print command): the main object with its definition registry, form sets, forms,
// fields and print windows. A binary contract on automation.h; Qt-free.
//
// Layout. Every interface here derives from IDispatch: slots 0-2 count references,
// 3-6 are the dispatch operations (they answer 0 and nothing else), then the
// operations below in the order written. A later version repeats the earlier one's
// operations in the same order and appends its own; IMain_ver1_1, ISetForms_ver1_1 and
// IPrintWindow_ver1_1 do not derive from their 1.0 versions (their operations answer
// the newer interfaces), and an object of a later version answers the queries of the
// earlier ones.
//
// Operations. A status operation returns an HRESULT (0 success) and delivers its value
// through the trailing out-parameter; nothing throws across. A plain operation returns
// its value directly: an interface pointer (with one reference for the caller) or null
// when nothing was made, and on an exception inside it answers null or empty and
// records the error line "100=<message>" on its object (see IBase).
//
// Ownership of what crosses:
// - In-parameters (const TAutoVariant&, const char16_t*, interfaces) are borrowed.
// - An out variant is cleared by the callee before it stores; a string in it is the
//   caller's, freed by AutoVariantClear (FzWideStrFree).
// - An out interface pointer carries one reference for the caller (null when none).
// - Get_FormDefinitionSymbols hands out a zero-terminated string that the main object
//   keeps until the next such call or its end: the caller copies, never frees it.
// - IPrintWindow_ver1_3::Get_PDFDir returns a TWideStr the caller frees (FzWideStrFree).
// - Booleans are WordBool (-1 / 0); windows are intptr_t handles (the native window id,
//   0 for none); colours are 32-bit 0x00BBGGRR values.
//
// Error lines (IBase, errorlist.h): "1=<text>" a date could not be read or written (on the
// field; the text for writing), "3=<message>" a message of the form model after a
// form's document was loaded (on the form set), "4=" the application window belongs
// to the print module (on the main object), "100=<message>" an exception inside a
// plain operation.
//
// Exports of the program (C functions of the executable, by name): each takes the
// client's call-back and stores the main interface with one reference in *Main.
//   FormZUVMainInterface         (IFeedBack)        -> IMain_ver1_0; the process's 1.0
//                                                      object, the call-back replaced
//                                                      on every call
//   FormZUVMainInterface_ver1_1  (IMainEvents_v1_1) -> IMain_ver1_1; the call-back kept
//                                                      from the call that made the object
//   FormZUVMainInterface_ver1_2  (IMainEvents_v1_1) -> IMain_ver1_2; likewise
// The object lives while referenced; the next call after its last release makes a new
// one. The call-back is queried for its interface, never cast.

#include "abi/automation.h"
#include "abi/errorlist.h"
#include "abi/iinterface.h"
#include "abi/printmanager.h"

#include <cstdint>

namespace interfaces {

class IForm_ver1_0;
class IForm_ver1_1;
class IField_ver1_0;
class IField_ver1_1;
class IPrintWindow_ver1_1;
class IPrintWindow_ver1_2;
class IPrintWindow_ver1_3;
class ISetForms_ver1_1;
class ISetForms_ver1_2;

// IBase, the error list every object of the interface answers, is in errorlist.h.

// The default action of a print window's dialog.
enum TDefaultPrintAction : int32_t {
    dpa_Print = 0,
    dpa_CreatePDF = 1,
    dpa_CreatePDFAndEmail = 2,
};

// The footer text drawn in place of the printed-by label on the pages of form sets
// made after it was set.
class IFormsFooter : public IDispatch
{
    FZ_INTERFACE(IFormsFooter, IDispatch)
public:
    static constexpr TGUID IID = TGUID::Parse("{91E850F7-AA43-407D-BB37-1A8E22F63A94}");

    virtual HRESULT Get_Text(TAutoVariant* Value) noexcept = 0;
    virtual HRESULT Set_Text(const TAutoVariant& Value) noexcept = 0;
};

// IMain_ver1_0 is in printmanager.h (the loader and the call-back name it).
class IMain_ver1_1 : public IDispatch
{
    FZ_INTERFACE(IMain_ver1_1, IDispatch)
public:
    static constexpr TGUID IID = TGUID::Parse("{B7D7DF24-B149-42D2-961F-B106BF9D35BA}");

    virtual ISetForms_ver1_1* NewSetForms() noexcept = 0;
    virtual int32_t RegisterFormsDefinitionsFromFile(const TAutoVariant& FileName) noexcept = 0;
    virtual int32_t RegisterFormsDefinitionsFromData(const TAutoVariant& Data) noexcept = 0;
    virtual int32_t FormDefinitionCount() noexcept = 0;
    virtual HRESULT Get_FormDefinitionSymbols(int32_t Index, const char16_t** Value) noexcept = 0;
    virtual HRESULT Get_ApplicationHandle(intptr_t* Value) noexcept = 0;
    virtual HRESULT Set_ApplicationHandle(intptr_t Value) noexcept = 0;
    virtual HRESULT Get_FormsFooter(IFormsFooter** Value) noexcept = 0;
    virtual HRESULT Get_Events(IMainEvents_v1_1** Value) noexcept = 0;
    virtual HRESULT Set_Events(IMainEvents_v1_1* Value) noexcept = 0;
};

// Its identifier is all zeros, as the design has it.
class IMain_ver1_2 : public IMain_ver1_1
{
    FZ_INTERFACE(IMain_ver1_2, IMain_ver1_1)
public:
    static constexpr TGUID IID = TGUID::Parse("{00000000-0000-0000-0000-000000000000}");

    virtual ISetForms_ver1_2* NewSetForms_ver1_2() noexcept = 0;
};

// --- Form sets ------------------------------------------------------------------------

class ISetForms_ver1_0 : public IDispatch
{
    FZ_INTERFACE(ISetForms_ver1_0, IDispatch)
public:
    static constexpr TGUID IID = TGUID::Parse("{36B9F094-8795-447C-89D0-61D5A5C2EE42}");

    virtual IForm_ver1_0* NewForm(const TAutoVariant& AFormSymbol) noexcept = 0;
    virtual IPrintWindow_ver1_0* NewPrintWindow() noexcept = 0;
};

class ISetForms_ver1_1 : public IDispatch
{
    FZ_INTERFACE(ISetForms_ver1_1, IDispatch)
public:
    static constexpr TGUID IID = TGUID::Parse("{DB5E4F1E-F80D-4447-9CA6-07740C7D1AE7}");

    virtual IForm_ver1_1* NewForm(const TAutoVariant& AFormSymbol) noexcept = 0;
    virtual IPrintWindow_ver1_1* NewPrintWindow() noexcept = 0;
    virtual IPrintWindow_ver1_2* NewPrintWindow_ver1_2() noexcept = 0;
};

class ISetForms_ver1_2 : public ISetForms_ver1_1
{
    FZ_INTERFACE(ISetForms_ver1_2, ISetForms_ver1_1)
public:
    static constexpr TGUID IID = TGUID::Parse("{981F51C4-0C09-403F-A691-C5A9257A201D}");

    virtual IPrintWindow_ver1_3* NewPrintWindow_ver1_3() noexcept = 0;
};

// --- Forms ----------------------------------------------------------------------------

class IForm_ver1_0 : public IDispatch
{
    FZ_INTERFACE(IForm_ver1_0, IDispatch)
public:
    static constexpr TGUID IID = TGUID::Parse("{2536C604-A170-4F89-ADF7-6D1D75849782}");

    virtual HRESULT Get_FormSymbol(TAutoVariant* Value) noexcept = 0;
    virtual HRESULT Get_Title(TAutoVariant* Value) noexcept = 0;
    virtual HRESULT Set_Title(const TAutoVariant& Value) noexcept = 0;
    virtual HRESULT Get_TitleShort(TAutoVariant* Value) noexcept = 0;
    virtual HRESULT Set_TitleShort(const TAutoVariant& Value) noexcept = 0;
    // A new field object on every call.
    virtual HRESULT Get_Field(const TAutoVariant& Symbol, IField_ver1_0** Value) noexcept = 0;
};

class IForm_ver1_1 : public IForm_ver1_0
{
    FZ_INTERFACE(IForm_ver1_1, IForm_ver1_0)
public:
    static constexpr TGUID IID = TGUID::Parse("{C491FF3A-C1E9-4777-BB93-11C0697CF3EA}");

    using IForm_ver1_0::Get_Field;
    virtual HRESULT Get_MainSetForms(ISetForms_ver1_1** Value) noexcept = 0;
    virtual HRESULT Get_Field(const TAutoVariant& Symbol, IField_ver1_1** Value) noexcept = 0;
};

// --- Fields ---------------------------------------------------------------------------

class IField_ver1_0 : public IDispatch
{
    FZ_INTERFACE(IField_ver1_0, IDispatch)
public:
    static constexpr TGUID IID = TGUID::Parse("{BDB842B5-8286-4E47-AF63-66DE5B87E64D}");

    virtual HRESULT Get_FieldValue(TAutoVariant* Value) noexcept = 0;
    virtual HRESULT Set_FieldValue(const TAutoVariant& Value) noexcept = 0;
    // "dd-mm-yyyy".
    virtual HRESULT Get_AsDateTime(TAutoVariant* Value) noexcept = 0;
    virtual HRESULT Set_AsDateTime(const TAutoVariant& Value) noexcept = 0;
    virtual HRESULT Get_VisibleText(TAutoVariant* Value) noexcept = 0;
    virtual HRESULT Set_VisibleText(const TAutoVariant& Value) noexcept = 0;
    virtual HRESULT Get_Color(int32_t* Value) noexcept = 0;
    virtual HRESULT Set_Color(int32_t Value) noexcept = 0;
    virtual HRESULT Get_FontName(TAutoVariant* Value) noexcept = 0;
    virtual HRESULT Set_FontName(const TAutoVariant& Value) noexcept = 0;
    // Plain: the field's symbol in Result (cleared first); empty without data.
    virtual void Symbol(TAutoVariant* Result) noexcept = 0;
    virtual HRESULT Get_FontItalic(WordBool* Value) noexcept = 0;
    virtual HRESULT Set_FontItalic(WordBool Value) noexcept = 0;
    virtual HRESULT Get_FontBold(WordBool* Value) noexcept = 0;
    virtual HRESULT Set_FontBold(WordBool Value) noexcept = 0;
};

class IField_ver1_1 : public IField_ver1_0
{
    FZ_INTERFACE(IField_ver1_1, IField_ver1_0)
public:
    static constexpr TGUID IID = TGUID::Parse("{4EA0D7EB-9A5E-48BF-BF3F-FB19B30C6147}");

    virtual HRESULT Get_MainForm(IForm_ver1_1** Value) noexcept = 0;
};

// --- Print windows --------------------------------------------------------------------

class IPrintWindow_ver1_0 : public IDispatch
{
    FZ_INTERFACE(IPrintWindow_ver1_0, IDispatch)
public:
    static constexpr TGUID IID = TGUID::Parse("{5C92807F-EDD0-41C4-ABFE-FFB478202637}");

    virtual HRESULT Show(WordBool Modal) noexcept = 0;
    virtual intptr_t WindowHandle() noexcept = 0;
    virtual HRESULT Get_DefaultAction(int32_t* Value) noexcept = 0;
    virtual HRESULT Set_DefaultAction(int32_t Value) noexcept = 0;
    virtual HRESULT Get_PrintTitle(TAutoVariant* Value) noexcept = 0;
    virtual HRESULT Set_PrintTitle(const TAutoVariant& Value) noexcept = 0;
};

// Not derived from version 1.0: Show takes no argument.
class IPrintWindow_ver1_1 : public IDispatch
{
    FZ_INTERFACE(IPrintWindow_ver1_1, IDispatch)
public:
    static constexpr TGUID IID = TGUID::Parse("{81FE074C-3173-4E8A-A452-B4E6368D2AB4}");

    virtual HRESULT Show() noexcept = 0;
    virtual intptr_t WindowHandle() noexcept = 0;
    virtual HRESULT Get_DefaultAction(int32_t* Value) noexcept = 0;
    virtual HRESULT Set_DefaultAction(int32_t Value) noexcept = 0;
    virtual HRESULT Get_PrintTitle(TAutoVariant* Value) noexcept = 0;
    virtual HRESULT Set_PrintTitle(const TAutoVariant& Value) noexcept = 0;
    virtual HRESULT Get_ShowMode(int32_t* Value) noexcept = 0;
    virtual HRESULT Set_ShowMode(int32_t Value) noexcept = 0;
    virtual HRESULT Get_ParentWindowHandle(intptr_t* Value) noexcept = 0;
    virtual HRESULT Set_ParentWindowHandle(intptr_t Value) noexcept = 0;
    virtual HRESULT Get_IsCancel(WordBool* Value) noexcept = 0;
};

class IPrintWindow_ver1_2 : public IPrintWindow_ver1_1
{
    FZ_INTERFACE(IPrintWindow_ver1_2, IPrintWindow_ver1_1)
public:
    static constexpr TGUID IID = TGUID::Parse("{E538189C-B918-4EFF-B202-19D9642B9C76}");

    virtual HRESULT Get_Selectedform(IForm_ver1_1** Value) noexcept = 0;
    virtual HRESULT Set_Selectedform(IForm_ver1_1* Value) noexcept = 0;
};

class IPrintWindow_ver1_3 : public IPrintWindow_ver1_2
{
    FZ_INTERFACE(IPrintWindow_ver1_3, IPrintWindow_ver1_2)
public:
    static constexpr TGUID IID = TGUID::Parse("{33AC3898-3A66-4D24-AEEA-1DB2AF6304DA}");

    // Plain: a new string for the caller to free (FzWideStrFree); null when empty.
    virtual TWideStr Get_PDFDir() noexcept = 0;
    // Plain; Value is borrowed (null is the empty text).
    virtual void Set_PDFDir(const char16_t* Value) noexcept = 0;
};

// --- Exports --------------------------------------------------------------------------

// The three exports' type (also TPrintManagerFactory of the program's loader).
using TPrintModuleExport = void (*)(IInterface* FeedBack, IInterface** Main) noexcept;

inline constexpr const char* kPrintModuleExport_ver1_0 = "FormZUVMainInterface";
inline constexpr const char* kPrintModuleExport_ver1_1 = "FormZUVMainInterface_ver1_1";
inline constexpr const char* kPrintModuleExport_ver1_2 = "FormZUVMainInterface_ver1_2";

} // namespace interfaces
