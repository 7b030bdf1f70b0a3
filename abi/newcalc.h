#pragma once

// The binding to an outside calculation library that calculates whole form sets by
// field symbols: its entry table, the value record passed both ways, the records in
// which it describes fields and errors, and the form-set context's start. Declared
// only: no library of this kind ships with the program and nothing loads one, so
// these shapes fix the contract for the day one is bound (see the checks below).

#include "abi/formmodule.h"
#include "abi/iinterface.h"
#include "abi/widestring.h"

#include <cstddef>
#include <cstdint>

namespace interfaces::newcalc {

enum TFieldType : uint8_t {
    ft_undefined,
    ft_default,
    ft_string,
    ft_boolean,
    ft_integer,
    ft_currency,
    ft_float,
    ft_Date
};
enum TFieldParam : uint8_t { fp_NegativeAccept, fp_0AsEmpty, fp_FillRequired };
using TFieldParams = uint8_t; // bit (1 << TFieldParam)
enum TAnalyticType : uint8_t { at_pm, at_index };
using TAnalyticTypes = uint8_t; // bit (1 << TAnalyticType)
enum TRoundType : uint8_t { rtNone, rtNearest, rtUp, rtDown };
enum TErrorLevel : uint8_t { err_None, err_default, err_info, err_Low, err_Mid, err_High };
enum TErrorType : uint8_t {
    et_Default,
    et_Any,
    et_AllNotEmpty,
    et_AllNotFilled,
    et_NonNegative,
    et_CalculatedLocked,
    et_NotSynchro
};
enum TValidateTime : uint8_t { vt_OnLine, vt_Full };

// Keeps the buffer of a string value alive; released with the value.
class IDataMan : public IInterface
{
    FZ_INTERFACE(IDataMan, IInterface)
public:
    virtual const char16_t* Str() noexcept = 0;
};

// A value passed to and from the library: the kind, then the value in one place.
struct TDataRec
{
    IDataMan* FDataMan; // owns the text of an ft_string value; null otherwise
    TFieldType FFieldType;
    union
    {
        void* fUndef;
        void* fDef;
        const char16_t* fStr;
        bool fBool;
        int64_t fInt;
        int64_t fCurr; // ten-thousandths
        long double fFloat;
        double fDate; // days from 30 December 1899
    };
};
static_assert(offsetof(TDataRec, FFieldType) == sizeof(void*));
static_assert(offsetof(TDataRec, fInt) == 16 && sizeof(TDataRec) == 32, "x86-64 layout of the value record");

// The library's own definitions; the program only passes pointers to them back.
struct TDefField;
struct TDefForm;

struct TSymbolsListRec
{
    const char16_t* FieldSymbol;
    void* PartForm;
    const TDefField* DefField;
    int32_t FieldIndex;
};

struct TCalculateError
{
    const char16_t* ErrTextEx_;
    const char16_t* ErrID;
    void* CalcElement;
    const TDefField* DefField;
    int32_t FieldIndex;
    const char16_t* ErrText;
    TErrorType ErrType;
    TErrorLevel ErrLevel;
    TValidateTime ErrValidTime;
};

struct TFieldInfo
{
    const TDefField* DefField;
    uint8_t ErrorLevels; // bit (1 << TErrorLevel)
    TValidateTime ErrorValidateTime;
    const TCalculateError* Errors;
    int32_t ErrorCount;
    bool CalcLock;
    bool ResultField;
};

// The library's entry points, in this order, then reserved room up to 117 entries.
struct TDLLMethods
{
    void* (*GetFormRegList)(int32_t* count) noexcept;
    void* (*ZestawNew)(const char16_t* zestawSymbol) noexcept;
    int32_t (*LoadXMLFile)(void* zestaw, const char16_t* fileName) noexcept;
    int32_t (*LoadFromVesmar)(void* zestaw, const char16_t* text) noexcept;
    int32_t (*GetRolaNames)(void* form, TWideStr* names) noexcept;
    void* (*FormNew)(const char16_t* formSymbol, void* zestaw, intptr_t parent) noexcept;
    void (*FormFree)(void* handle) noexcept;
    int32_t (*GetChilds)(void* form, void** childs, int32_t capacity) noexcept;
    int32_t (*Calculate)(void* zestaw) noexcept;
    int32_t (*GetInfo)(void* handle, TWideStr* info) noexcept;
    bool (*GetFieldInfo)(void* partForm, const TDefField* field, int32_t fieldIndex, TFieldInfo* info) noexcept;
    int32_t (*GetSymbolsList)(void* form, const char16_t* analyticPrefix, const TSymbolsListRec** list) noexcept;
    bool (*SetValue)(void* partForm, const TDefField* field, int32_t fieldIndex, const TDataRec* value) noexcept;
    bool (*GetValue)(void* partForm, const TDefField* field, int32_t fieldIndex, TDataRec* value, TWideStr* outputText,
                     bool* outputTextExists) noexcept;
    bool (*SetCalcLock)(void* partForm, const TDefField* field, int32_t fieldIndex, bool lock) noexcept;
    TWideStr (*GetCalcDebugAsJSON)(void* zestaw) noexcept;
    void* (*GetParent)(void* form) noexcept;
    void* Zapasy[100];
};
static_assert(sizeof(TDLLMethods) == 117 * sizeof(void*), "the entry table keeps its reserved room");
static_assert(offsetof(TDLLMethods, GetParent) == 16 * sizeof(void*));

// A form-set context: maps the library's symbols to the fields of a form module.
// InitZestaw starts it once (the set, the form, the symbol list, the field map);
// false when the library cannot start the set or a symbol has no field.
class INewCalcForm : public IInterface
{
    FZ_INTERFACE(INewCalcForm, IInterface)
public:
    static constexpr TGUID IID = IID_NewCalcForm;

    virtual bool InitZestaw(IPolaFormulEx* Polaformul) noexcept = 0;
};

} // namespace interfaces::newcalc
