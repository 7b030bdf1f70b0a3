#pragma once
// The print-window object of the form-filling interface: one print window over the
// documents of a form set. The client sets the default action, title, PDF folder, show
// mode and owner window and calls Show; the dialog's stored texts and the window's
// placement go through the client's call-back while the window lives.
#include "print/dialog/printwindow.h"
#include "print/module/formsets.h"

#include <QPointer>

namespace print {

class TPrintWindowObject : public core::TTarn2MainObjectNOCOM
{
public:
    // Version: 10, 11, 12 or 13.
    TPrintWindowObject(TSetFormsObject* SetForms, int Version);
    ~TPrintWindowObject() override;

    int Version() const { return FVersion; }
    TPrintForm* PrintForm() const { return FPrintForm; }
    virtual interfaces::IPrintWindow_ver1_0* AsPrintWindow10() noexcept = 0;

    // The window of the version 1.0 way, made when missing.
    TPrintForm* GetPrintForm();
    // The show mode as read: 0 without a parent handle.
    int ShowMode() const { return FParentWindowHandle == 0 ? 0 : FShowMode; }

    // The shared operations; they raise, the interface answers a status.
    void Show10(bool Modal);
    void Show11();
    intptr_t WindowHandleOf();
    void SetDefaultAction(int32_t Value);
    void SetPrintTitle(const QString& Value);
    void SetPDFDir(const QString& Value);
    interfaces::IForm_ver1_1* SelectedForm() const;
    void SetSelectedForm(interfaces::IForm_ver1_1* Value);
    void SaveWindowPosition();

    int32_t FDefaultAction = 0;
    QString FPrintTitle;
    QString FPDFDir;
    int32_t FShowMode = 0;
    intptr_t FParentWindowHandle = 0;
    bool FIsCancel = false;

private:
    void CreatePrintForm11();
    void HookPrintForm();
    void ApplySettings();
    void PrintFormDestroyed(TPrintForm* Form);
    bool CloseQuery(bool CanClose);
    void DataTransfer(const QString& DataID, QByteArray& Data, int DataType, int Action);
    void DestroyPrintForm(bool Tell);

    int FVersion;
    TSetFormsObject* FSetForms;
    QPointer<TPrintForm> FPrintForm;
    platform::IntfPtr<interfaces::IForm_ver1_1> FSelectedForm;
    bool FCloseRef = false;
};

class TFormPrintWindow_ver1_0 : public core::ImplementsDispatch<TPrintWindowObject, interfaces::IPrintWindow_ver1_0>
{
public:
    explicit TFormPrintWindow_ver1_0(TSetFormsObject* SetForms);
    interfaces::IPrintWindow_ver1_0* AsPrintWindow10() noexcept override { return this; }
    interfaces::HRESULT Show(interfaces::WordBool Modal) noexcept override;
    intptr_t WindowHandle() noexcept override;
    interfaces::HRESULT Get_DefaultAction(int32_t* Value) noexcept override;
    interfaces::HRESULT Set_DefaultAction(int32_t Value) noexcept override;
    interfaces::HRESULT Get_PrintTitle(interfaces::TAutoVariant* Value) noexcept override;
    interfaces::HRESULT Set_PrintTitle(const interfaces::TAutoVariant& Value) noexcept override;
};

// Versions 1.1 to 1.3; IPrintWindow_ver1_1 does not derive from 1.0, so the object
// answers IPrintWindow_ver1_0 through a face of its own.
class TFormPrintWindow_ver1_1 : public core::ImplementsDispatch<TPrintWindowObject, interfaces::IPrintWindow_ver1_3>
{
public:
    TFormPrintWindow_ver1_1(TSetFormsObject* SetForms, int Version);
    ~TFormPrintWindow_ver1_1() override;
    interfaces::HRESULT QueryInterface(const interfaces::TGUID& iid, void** obj) noexcept override;
    interfaces::IPrintWindow_ver1_0* AsPrintWindow10() noexcept override;
    interfaces::HRESULT Show() noexcept override;
    intptr_t WindowHandle() noexcept override;
    interfaces::HRESULT Get_DefaultAction(int32_t* Value) noexcept override;
    interfaces::HRESULT Set_DefaultAction(int32_t Value) noexcept override;
    interfaces::HRESULT Get_PrintTitle(interfaces::TAutoVariant* Value) noexcept override;
    interfaces::HRESULT Set_PrintTitle(const interfaces::TAutoVariant& Value) noexcept override;
    interfaces::HRESULT Get_ShowMode(int32_t* Value) noexcept override;
    interfaces::HRESULT Set_ShowMode(int32_t Value) noexcept override;
    interfaces::HRESULT Get_ParentWindowHandle(intptr_t* Value) noexcept override;
    interfaces::HRESULT Set_ParentWindowHandle(intptr_t Value) noexcept override;
    interfaces::HRESULT Get_IsCancel(interfaces::WordBool* Value) noexcept override;
    interfaces::HRESULT Get_Selectedform(interfaces::IForm_ver1_1** Value) noexcept override;
    interfaces::HRESULT Set_Selectedform(interfaces::IForm_ver1_1* Value) noexcept override;
    interfaces::TWideStr Get_PDFDir() noexcept override;
    void Set_PDFDir(const char16_t* Value) noexcept override;

private:
    class Face10;
    std::unique_ptr<Face10> FFace10;
};

} // namespace print
