#pragma once
// Form sets, forms and fields of the form-filling interface. A form set is one working
// copy of the older form model (a TVKD2VCLFormuls); a form stands for one filled
// document of the set, a field for one field value of that document. Forms and fields
// are views: releasing them leaves the document and its values in the set.
#include "print/module/mainobject.h"

#include <QString>
#include <memory>

namespace model {
class TVKD2CustomFieldData;
class TVKD2FormulData;
class TVKD2FormulDefinition;
} // namespace model

namespace print {

class TVKD2VCLFormuls;

// The process-wide definition provider the print dialog's correction editor asks for
// the definitions of its own copies of documents: the form set made last, withdrawn
// when that set goes.
class IFormDefinitionProvider
{
public:
    virtual model::TVKD2FormulDefinition* ProvideFormulDefinition(const QString& Symbol, const QString& Version) = 0;

protected:
    ~IFormDefinitionProvider() = default;
};

class TFormObject;

// What the three versions of a form set share.
class TSetFormsObject : public core::TTarn2MainObjectNOCOM, public IFormDefinitionProvider
{
public:
    // Version: 10, 11 or 12.
    TSetFormsObject(TMainObject* Main, int Version);
    ~TSetFormsObject() override;

    int Version() const { return FVersion; }
    TMainObject* Main() const { return FMain; }
    TVKD2VCLFormuls* VCLFormuls() const { return FVCLFormuls.get(); }
    uintptr_t ModuleHandle() const { return FHInstance; }

    // The definition call-back of the set's model: from the registry, else after
    // asking the client; a failure status of the client raises.
    model::TVKD2FormulDefinition* GetFormulDefinition(const QString& Symbol, const QString& Version);
    model::TVKD2FormulDefinition* ProvideFormulDefinition(const QString& Symbol, const QString& Version) override
    {
        return GetFormulDefinition(Symbol, Version);
    }

    // NewForm's steps; null when nothing was made. Raises what the model raises.
    TFormObject* MakeForm(const QString& FormSymbol, const platform::Variant& SymbolAsGiven);
    // The plain NewForm of every version: exceptions become "100=" lines and null.
    TFormObject* NewFormGuarded(const interfaces::TAutoVariant& AFormSymbol) noexcept;

private:
    TMainObject* FMain;
    std::unique_ptr<TVKD2VCLFormuls> FVCLFormuls;
    uintptr_t FHInstance = 0;
    int FVersion;
};

class TSetForms_ver1_0 : public core::ImplementsDispatch<TSetFormsObject, interfaces::ISetForms_ver1_0>
{
public:
    explicit TSetForms_ver1_0(TMainObject* Main);
    interfaces::IForm_ver1_0* NewForm(const interfaces::TAutoVariant& AFormSymbol) noexcept override;
    interfaces::IPrintWindow_ver1_0* NewPrintWindow() noexcept override;
};

// Versions 1.1 and 1.2. ISetForms_ver1_1 does not derive from 1.0, so the set answers
// ISetForms_ver1_0 through a face of its own.
class TSetForms_ver1_1 : public core::ImplementsDispatch<TSetFormsObject, interfaces::ISetForms_ver1_2>
{
public:
    explicit TSetForms_ver1_1(TMainObject* Main, int Version = 11);
    ~TSetForms_ver1_1() override;
    interfaces::HRESULT QueryInterface(const interfaces::TGUID& iid, void** obj) noexcept override;
    interfaces::IForm_ver1_1* NewForm(const interfaces::TAutoVariant& AFormSymbol) noexcept override;
    interfaces::IPrintWindow_ver1_1* NewPrintWindow() noexcept override;
    interfaces::IPrintWindow_ver1_2* NewPrintWindow_ver1_2() noexcept override;
    // Only a 1.2 set answers it.
    interfaces::IPrintWindow_ver1_3* NewPrintWindow_ver1_3() noexcept override;
    interfaces::ISetForms_ver1_0* AsSetForms10() noexcept;
    interfaces::IPrintWindow_ver1_0* NewPrintWindow10() noexcept;

private:
    class Face10;
    std::unique_ptr<Face10> FFace10;
};

class TSetForms_ver1_2 : public TSetForms_ver1_1
{
public:
    explicit TSetForms_ver1_2(TMainObject* Main);
};

// --- Forms --------------------------------------------------------------------------

class TFormObject : public core::TTarn2MainObjectNOCOM
{
public:
    TFormObject(TSetFormsObject* SetForms, const platform::Variant& FormSymbol);

    TSetFormsObject* SetForms() const { return FSetForms; }
    const QString& ID() const { return FID; }
    const platform::Variant& FormSymbol() const { return FFormSymbol; }
    // The set's document of this form; null when it is gone.
    model::TVKD2FormulData* Document() const;
    virtual interfaces::IForm_ver1_0* AsForm10() noexcept = 0;

private:
    platform::Variant FFormSymbol;
    QString FID;
    TSetFormsObject* FSetForms;
};

template <class Intf>
class TFormOperations : public core::ImplementsDispatch<TFormObject, Intf>
{
public:
    using core::ImplementsDispatch<TFormObject, Intf>::ImplementsDispatch;
    using Intf::Get_Field;
    interfaces::HRESULT Get_FormSymbol(interfaces::TAutoVariant* Value) noexcept override;
    interfaces::HRESULT Get_Title(interfaces::TAutoVariant* Value) noexcept override;
    interfaces::HRESULT Set_Title(const interfaces::TAutoVariant& Value) noexcept override;
    interfaces::HRESULT Get_TitleShort(interfaces::TAutoVariant* Value) noexcept override;
    interfaces::HRESULT Set_TitleShort(const interfaces::TAutoVariant& Value) noexcept override;
    interfaces::HRESULT Get_Field(const interfaces::TAutoVariant& Symbol,
                                  interfaces::IField_ver1_0** Value) noexcept override;
    interfaces::IForm_ver1_0* AsForm10() noexcept override { return this; }
};

class TForm_ver1_0 : public TFormOperations<interfaces::IForm_ver1_0>
{
public:
    using TFormOperations::TFormOperations;
};

class TForm_ver1_1 : public TFormOperations<interfaces::IForm_ver1_1>
{
public:
    using TFormOperations::Get_Field;
    using TFormOperations::TFormOperations;
    interfaces::HRESULT Get_MainSetForms(interfaces::ISetForms_ver1_1** Value) noexcept override;
    interfaces::HRESULT Get_Field(const interfaces::TAutoVariant& Symbol,
                                  interfaces::IField_ver1_1** Value) noexcept override;
};

// --- Fields -------------------------------------------------------------------------

class TFieldObject : public core::TTarn2MainObjectNOCOM
{
public:
    // Finds the field value of Symbol in the form's document (none: a field without data).
    TFieldObject(TFormObject* Form, const QString& Symbol);
    ~TFieldObject() override;

    TFormObject* Form() const { return FForm; }
    model::TVKD2CustomFieldData* FieldData() const { return FFieldData; }

private:
    model::TVKD2CustomFieldData* FFieldData = nullptr;
    TFormObject* FForm;
};

template <class Intf>
class TFieldOperations : public core::ImplementsDispatch<TFieldObject, Intf>
{
public:
    using core::ImplementsDispatch<TFieldObject, Intf>::ImplementsDispatch;
    interfaces::HRESULT Get_FieldValue(interfaces::TAutoVariant* Value) noexcept override;
    interfaces::HRESULT Set_FieldValue(const interfaces::TAutoVariant& Value) noexcept override;
    interfaces::HRESULT Get_AsDateTime(interfaces::TAutoVariant* Value) noexcept override;
    interfaces::HRESULT Set_AsDateTime(const interfaces::TAutoVariant& Value) noexcept override;
    interfaces::HRESULT Get_VisibleText(interfaces::TAutoVariant* Value) noexcept override;
    interfaces::HRESULT Set_VisibleText(const interfaces::TAutoVariant& Value) noexcept override;
    interfaces::HRESULT Get_Color(int32_t* Value) noexcept override;
    interfaces::HRESULT Set_Color(int32_t Value) noexcept override;
    interfaces::HRESULT Get_FontName(interfaces::TAutoVariant* Value) noexcept override;
    interfaces::HRESULT Set_FontName(const interfaces::TAutoVariant& Value) noexcept override;
    void Symbol(interfaces::TAutoVariant* Result) noexcept override;
    interfaces::HRESULT Get_FontItalic(interfaces::WordBool* Value) noexcept override;
    interfaces::HRESULT Set_FontItalic(interfaces::WordBool Value) noexcept override;
    interfaces::HRESULT Get_FontBold(interfaces::WordBool* Value) noexcept override;
    interfaces::HRESULT Set_FontBold(interfaces::WordBool Value) noexcept override;
};

class TField_ver1_0 : public TFieldOperations<interfaces::IField_ver1_0>
{
public:
    using TFieldOperations::TFieldOperations;
};

class TField_ver1_1 : public TFieldOperations<interfaces::IField_ver1_1>
{
public:
    using TFieldOperations::TFieldOperations;
    interfaces::HRESULT Get_MainForm(interfaces::IForm_ver1_1** Value) noexcept override;
};

} // namespace print
