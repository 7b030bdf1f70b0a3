/*
 * Drives the print window of a set of forms on behalf of an automation client. A shared base
 * object makes, hooks up, shows and destroys one TPrintForm at a time, and two interface classes
 * lead to it, a 1.0 one and one for 1.1 to 1.3, turning exceptions into a status or a recorded
 * error line. Title, default action and PDF directory are kept in the object, so they can be set
 * before a window exists and are handed over when it is made. Events of the window come back
 * through call-backs and go on to the client's feedback and events interfaces. The window may
 * disappear by itself, so FPrintForm has to be tested again after anything that runs a message
 * loop.
 */
#include "print/module/printwindowobject.h"

#include "core/text/textutils.h"
#include "core/ui/messages.h"
#include "model/older/filleddata.h"
#include "model/older/formuls.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"
#include "print/dialog/printwindow.h"
#include "print/engine/formsetcomponents.h"

#include <QApplication>
#include <QPushButton>
#include <exception>

namespace print {

using interfaces::HRESULT;
using interfaces::TAutoVariant;

namespace {

// Runs an operation that raises; a failure status (and its "100=" line) on an exception.
template <class F>
HRESULT PwGuarded(TPrintWindowObject& Object, F&& Op) noexcept
{
    // The callers are noexcept, so an exception that got past this point would end the process.
    try {
        Op();
        return interfaces::S_OK;
    } catch (...) {
        RecordCurrentException(Object);
        return interfaces::E_FAIL;
    }
}

// The placement text: "key=value" pairs; a value that is not a number counts 0.
int PwPlacementValue(const platform::TStringList& Pairs, const QString& Key)
{
    // Blanks around the number are dropped first: " 120 " gives 120, while "12px" or an empty text
    // gives 0.
    const QString value = Pairs.Values(Key);
    int result = 0;
    return platform::TryStrToInt(value.trimmed(), result) ? result : 0;
}

// The window mode 2 embeds into: any native window of this program, the client's window
// itself or a panel of it. A number that names none (another process's window, a stale
// handle) is not taken: the print window is then an ordinary one. Widgets without a
// native window are passed over without making one.
QWidget* PwEmbeddingWindowOfHandle(intptr_t Handle)
{
    if (Handle == 0)
        return nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (w->internalWinId() != 0 && intptr_t(w->internalWinId()) == Handle)
            return w;
    return nullptr;
}

} // namespace

TPrintWindowObject::TPrintWindowObject(TSetFormsObject* SetForms, int Version)
    : TTarn2MainObjectNOCOM(SetForms), FVersion(Version), FSetForms(SetForms)
{ }

TPrintWindowObject::~TPrintWindowObject()
{
    // The window's call-backs capture this object, so the window must not outlive it. Nothing is
    // told to the client here: the derived part, with the 1.0 face that the close event would pass
    // on, is already destroyed.
    DestroyPrintForm(false);
}

void TPrintWindowObject::DestroyPrintForm(bool Tell)
{
    if (!FPrintForm)
        return;
    // Tell decides whether deleting the window still runs PrintFormDestroyed, which records the
    // cancel state, raises the close event and drops the reference taken by CloseQuery.
    TPrintForm* form = FPrintForm;
    // Show destroys its window as the user's close does: the client learns of it and the
    // reference of an accepted close query goes. Only the dying object keeps quiet.
    if (!Tell) {
        // Must come before the delete, since the signal would otherwise call back into an object
        // that is being destroyed.
        QObject::disconnect(form, &TPrintForm::Destroyed, nullptr, nullptr);
        FPrintForm = nullptr;
    }
    delete form;
    FPrintForm = nullptr;
}

void TPrintWindowObject::HookPrintForm()
{
    // Called once for each new window, with FPrintForm already set, because ApplySettings at the
    // end does nothing without it. Whatever the client set before the window existed reaches it
    // here.
    TPrintForm* form = FPrintForm;
    // The form is also the context object of the connection, so the connection ends together with
    // the form.
    QObject::connect(form, &TPrintForm::Destroyed, form, [this](TPrintForm* f) { PrintFormDestroyed(f); });
    form->SetOnCloseQuery([this](bool canClose) { return CloseQuery(canClose); });
    form->PrinterFrame->SetOnDataTransfer(
        [this](QObject*, const QString& id, QByteArray& data, TDataTransferType type, TDataTransferAction action) {
            DataTransfer(id, data, int(type), int(action));
        });
    form->PrinterFrame->SetOnApply([this](QObject*) { SaveWindowPosition(); });
    form->PrinterFrame->SetFormuls(FSetForms->VCLFormuls());
    form->SetPrintTitle(FPrintTitle);
    ApplySettings();
}

TPrintForm* TPrintWindowObject::GetPrintForm()
{
    // Reuses the window while there is one. This is the way of version 1.0 and of WindowHandleOf
    // in all versions: no parent, no stored placement and no waiting selection is applied.
    if (!FPrintForm) {
        if (FSetForms->Main())
            FSetForms->Main()->EnsureApplicationHandle();
        // The form's constructor takes no arguments, so its settings are put in place beforehand.
        // Starting from defaults keeps the parent or placement of an earlier window out of this
        // one.
        PrintFormSettings() = TPrintFormSettings{};
        FPrintForm = new TPrintForm;
        HookPrintForm();
    }
    return FPrintForm;
}

void TPrintWindowObject::CreatePrintForm11()
{
    // A window that already exists is kept as it is; show mode, parent handle and stored placement
    // count only when a new one is made.
    if (FPrintForm)
        return;
    if (FSetForms->Main())
        FSetForms->Main()->EnsureApplicationHandle();
    TPrintFormSettings settings;
    settings.ParentWindow =
        ShowMode() == 2 ? PwEmbeddingWindowOfHandle(FParentWindowHandle) : PrintFormWindowOfHandle(FParentWindowHandle);
    // Embedding needs mode 2 and a handle that was found. If either is missing the window keeps
    // its normal border and is not a child.
    if (ShowMode() == 2 && settings.ParentWindow) {
        settings.Child = true;
        settings.BorderStyle = TPrintFormBorderStyle::bsNone;
    }
    QByteArray stored;
    // Asks the client for the text that SaveWindowPosition stored under the same name. Without a
    // call-back the buffer stays empty, so the state and the four measures below all come out as
    // 0.
    DataTransfer(QStringLiteral("PrintWindow"), stored, interfaces::dtt_WindowParam, dta_Load);
    platform::TStringList pairs;
    pairs.SetCommaText(core::UTF8HexToStr(stored));
    settings.WindowState = PwPlacementValue(pairs, QStringLiteral("state"));
    // An unknown state falls back to normal, and the rectangle is then read: state=5 is treated
    // like state=0.
    if (settings.WindowState < 0 || settings.WindowState > 2)
        settings.WindowState = 0;
    // The rectangle is used only for a normal window. With
    // "left=10,top=20,width=800,height=600,state=2" the state becomes 2 and the four measures keep
    // their defaults.
    if (settings.WindowState == 0) {
        settings.Left = PwPlacementValue(pairs, QStringLiteral("left"));
        settings.Top = PwPlacementValue(pairs, QStringLiteral("top"));
        settings.Width = PwPlacementValue(pairs, QStringLiteral("width"));
        settings.Height = PwPlacementValue(pairs, QStringLiteral("height"));
    }
    PrintFormSettings() = settings;
    FPrintForm = new TPrintForm;
    HookPrintForm();
    // A form chosen before the window existed was only remembered. FPrintForm is set by now, so
    // SetSelectedForm looks up its index instead of storing it again, and the remembered form can
    // be let go.
    if (FSelectedForm) {
        SetSelectedForm(FSelectedForm.Get());
        FSelectedForm = nullptr;
    }
}

void TPrintWindowObject::ApplySettings()
{
    // Runs both when a window is hooked up and after a setter; without a window the values simply
    // wait in the fields.
    if (!FPrintForm)
        return;
    TVKD2VCLCustomPrinterFrame* frame = FPrintForm->PrinterFrame;
    // A value outside 0 to 2 is kept in the field but not passed on, so the frame stays with the
    // action it has.
    if (FDefaultAction >= 0 && FDefaultAction <= 2)
        frame->SetDefaultPrintAction(TDefaultPrintAction(FDefaultAction));
    frame->SetPDFDir(FPDFDir);
}

void TPrintWindowObject::Show10(bool Modal)
{
    // The window is not destroyed afterwards, not even after a modal run: a later call shows the
    // same one again unless it has freed itself meanwhile.
    TPrintForm* form = GetPrintForm();
    if (Modal)
        platform::UIServices().ExecModal(form);
    else
        form->show();
}

void TPrintWindowObject::Show11()
{
    // Modes 0, 2 and 3 leave an open window behind and return at once; modes 1 and 4 finish their
    // work, record the cancel state and destroy the window. Any other mode is ignored without an
    // error, so the client still gets S_OK.
    const int mode = ShowMode();
    if (mode < 0 || mode > 4)
        return;
    CreatePrintForm11();
    TPrintForm* form = FPrintForm;
    switch (mode) {
    case 0:
    case 3: // no multi-document main window here: an ordinary window
        form->show();
        return;
    case 2:
        form->show();
        return;
    case 1:
        // The window may free itself when its loop ends, so the local pointer must not be used
        // after this call; the code below goes by FPrintForm.
        platform::UIServices().ExecModal(form);
        break;
    case 4:
        // Prints without showing the window first. A std::exception is shown to the user and goes
        // no further, so the client's Show still returns S_OK; an exception of another type
        // travels on to PwGuarded.
        try {
            form->PrinterFrame->PrintClick(); // the main button's click
        } catch (const std::exception& e) {
            core::ShowInfo(QString::fromUtf8(e.what()));
            FIsCancel = true;
            DestroyPrintForm(true);
            return;
        }
        break;
    }
    // If the window is already gone, PrintFormDestroyed has set FPrintForm to null and saved the
    // answer, and the destroy call below does nothing.
    if (FPrintForm)
        FIsCancel = FPrintForm->IsCancel();
    DestroyPrintForm(true);
}

intptr_t TPrintWindowObject::WindowHandleOf()
{
    // Makes the window when there is none, without showing it; winId also forces Qt to create the
    // native window, so that there is a handle to return.
    return intptr_t(GetPrintForm()->winId());
}

void TPrintWindowObject::SetDefaultAction(int32_t Value)
{
    FDefaultAction = Value;
    ApplySettings();
}

void TPrintWindowObject::SetPrintTitle(const QString& Value)
{
    FPrintTitle = Value;
    if (FPrintForm)
        FPrintForm->SetPrintTitle(Value);
}

void TPrintWindowObject::SetPDFDir(const QString& Value)
{
    FPDFDir = Value;
    ApplySettings();
}

interfaces::IForm_ver1_1* TPrintWindowObject::SelectedForm() const
{
    // Goes from the frame's index to the data's ID and from there to the form object with that ID.
    // Null means no window, no valid index or no matching 1.1 form. No reference is added here;
    // Get_Selectedform does that for the client.
    if (!FPrintForm)
        return nullptr;
    TVKD2VCLCustomPrinterFrame* frame = FPrintForm->PrinterFrame;
    TVKD2VCLFormuls* formuls = FSetForms->VCLFormuls();
    const int index = frame->FormulDataIndex();
    if (index < 0 || index >= formuls->FormulDataCount())
        return nullptr;
    const QString id = formuls->GetFormulData(index)->ID();
    for (int i = 0; i < FSetForms->ObjectCount(); ++i)
        if (auto* form = dynamic_cast<TForm_ver1_1*>(FSetForms->GetObjects(i)); form && form->ID() == id)
            return form;
    return nullptr;
}

void TPrintWindowObject::SetSelectedForm(interfaces::IForm_ver1_1* Value)
{
    // Without a window there is no frame to select in, so the form waits until CreatePrintForm11
    // applies it.
    if (!FPrintForm) {
        FSelectedForm = Value;
        return;
    }
    int index = -1;
    // Forms are matched by ID, and the first match ends the search. A null form, a foreign
    // implementation of the interface or an ID that is not in the list leaves the index at -1.
    if (auto* form = dynamic_cast<TFormObject*>(Value)) {
        TVKD2VCLFormuls* formuls = FSetForms->VCLFormuls();
        for (int d = 0; d < formuls->FormulDataCount() && index < 0; ++d)
            if (formuls->GetFormulData(d)->ID() == form->ID())
                index = d;
    }
    FPrintForm->PrinterFrame->SetFormulDataIndex(index);
}

void TPrintWindowObject::SaveWindowPosition()
{
    // Only the stand-alone modes 0 and 1 of version 1.1 and later store a placement, so an
    // embedded window or a mode 4 run cannot overwrite it.
    if (FVersion < 11 || !FPrintForm || (ShowMode() != 0 && ShowMode() != 1))
        return;
    TPrintForm* form = FPrintForm;
    // The normal geometry is preferred because it keeps the size to restore to while the window is
    // maximized or minimized.
    QRect r = form->normalGeometry().isValid() ? form->normalGeometry() : form->geometry();
    // The window is placed again by its frame's corner (move) and its inner size
    // (resize): the corner written must be the frame's, or each opening would shift the
    // window by the frame's border and title bar.
    r.moveTopLeft(r.topLeft() - (form->geometry().topLeft() - form->frameGeometry().topLeft()));
    const int state = form->isMaximized() ? 2 : (form->isMinimized() ? 1 : 0);
    const QString text = QStringLiteral("left=%1,top=%2,width=%3,height=%4,state=%5")
                             .arg(r.left())
                             .arg(r.top())
                             .arg(r.width())
                             .arg(r.height())
                             .arg(state);
    // The hex form is what CreatePrintForm11 decodes; keys and encoding have to stay the same on
    // both sides, or stored placements are no longer understood.
    QByteArray data = core::AnsiStrToUTF8Hex(text.toLatin1());
    DataTransfer(QStringLiteral("PrintWindow"), data, interfaces::dtt_WindowParam, dta_Save);
}

void TPrintWindowObject::DataTransfer(const QString& DataID, QByteArray& Data, int DataType, int Action)
{
    // Used by the frame's data requests as well as by the window's own placement. Without a
    // call-back it returns quietly and leaves Data untouched.
    interfaces::IFeedBack* feedBack = FSetForms->Main() ? FSetForms->Main()->FeedBackIntf() : nullptr;
    if (!feedBack)
        return;
    // Types outside 0 to 3 go to the client as 0.
    if (DataType < 0 || DataType > 3)
        DataType = 0;
    // Variants start empty: the client clears what it is handed before it stores (and so
    // does VariantToAuto), which must never free whatever the stack held.
    TAutoVariant id;
    AutoVariantInit(&id);
    core::VariantToAuto(platform::Variant(DataID), id);
    // A guard rather than a plain call, because the delete branch below can leave by an exception.
    const auto clear = qScopeGuard([&] { AutoVariantClear(&id); });
    // Loading replaces Data with the client's text, saving sends Data as text, and any other
    // action counts as a delete. Only a failed delete is turned into an exception.
    if (Action == dta_Load) {
        TAutoVariant text;
        AutoVariantInit(&text);
        feedBack->LoadData(id, DataType, &text);
        Data = platform::VarToStr(core::AutoToVariant(text)).toLatin1();
        AutoVariantClear(&text);
    } else if (Action == dta_Save) {
        TAutoVariant text;
        AutoVariantInit(&text);
        core::VariantToAuto(platform::Variant(QString::fromLatin1(Data)), text);
        feedBack->SaveData(id, DataType, text);
        AutoVariantClear(&text);
    } else if (interfaces::Failed(feedBack->DeleteData(id, DataType)))
        throw std::runtime_error("DeleteData failed");
}

bool TPrintWindowObject::CloseQuery(bool CanClose)
{
    // Without an events interface, or below version 1.1, the window's own answer stands and no
    // reference is taken.
    interfaces::IMainEvents_v1_1* events = FSetForms->Main() ? FSetForms->Main()->Events() : nullptr;
    if (!events || FSetForms->Main()->Version() < 11)
        return CanClose;
    // Taken before asking, so the object survives a client that drops its last reference inside
    // the event. On a yes the reference stays until the window is gone; on a no it is given back.
    _AddRef();
    // The client finds the window's own answer in the variable and may change it; anything but
    // WordFalse afterwards counts as a yes.
    interfaces::WordBool answer = CanClose ? interfaces::WordTrue : interfaces::WordFalse;
    events->PrintWindowCloseQuery(AsPrintWindow10(), &answer);
    if (answer == interfaces::WordFalse) {
        _Release();
        return false;
    }
    // After two accepted queries the count has gone up twice and down once, leaving the single
    // reference that PrintFormDestroyed gives back.
    if (FCloseRef)
        _Release(); // one reference for the window, however often it was asked
    FCloseRef = true;
    return true;
}

void TPrintWindowObject::PrintFormDestroyed(TPrintForm* Form)
{
    // A late signal from an earlier window must not clear the pointer to the current one.
    if (Form != FPrintForm && FPrintForm)
        return;
    // Always cleared: a window that freed itself on close must never be touched again.
    FPrintForm = nullptr;
    // Its answer outlives it: a modal window that frees itself when its loop ends is
    // gone before Show could ask it.
    if (Form)
        FIsCancel = Form->IsCancel();
    TMainObject* main = FSetForms->Main();
    if (!main || main->Version() < 11)
        return;
    // The client is told while the close reference is still held, so the object passed to it is
    // alive during the event.
    if (interfaces::IMainEvents_v1_1* events = main->Events())
        events->PrintWindowClose(AsPrintWindow10());
    if (FCloseRef) {
        // The flag is cleared first because the release may destroy this object; nothing may touch
        // a member after it.
        FCloseRef = false;
        _Release();
    }
}

// --- Version 1.0 ---------------------------------------------------------------------

TFormPrintWindow_ver1_0::TFormPrintWindow_ver1_0(TSetFormsObject* SetForms) : ImplementsDispatch(SetForms, 10)
{ }

HRESULT TFormPrintWindow_ver1_0::Show(interfaces::WordBool Modal) noexcept
{
    // WordBool is a number, so any value other than WordFalse asks for a modal window.
    return PwGuarded(*this, [&] { Show10(Modal != interfaces::WordFalse); });
}

intptr_t TFormPrintWindow_ver1_0::WindowHandle() noexcept
{
    // The return value is the handle itself and has no room for a status, so failure is reported
    // as 0 plus the recorded error line.
    try {
        return WindowHandleOf();
    } catch (...) {
        RecordCurrentException(*this);
        return 0;
    }
}

HRESULT TFormPrintWindow_ver1_0::Get_DefaultAction(int32_t* Value) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    *Value = FDefaultAction;
    return interfaces::S_OK;
}

HRESULT TFormPrintWindow_ver1_0::Set_DefaultAction(int32_t Value) noexcept
{
    return PwGuarded(*this, [&] { SetDefaultAction(Value); });
}

HRESULT TFormPrintWindow_ver1_0::Get_PrintTitle(TAutoVariant* Value) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    return PwGuarded(*this, [&] { core::VariantToAuto(platform::Variant(FPrintTitle), *Value); });
}

HRESULT TFormPrintWindow_ver1_0::Set_PrintTitle(const TAutoVariant& Value) noexcept
{
    return PwGuarded(*this, [&] { SetPrintTitle(platform::VarToStr(core::AutoToVariant(Value))); });
}

// --- Versions 1.1 to 1.3 ---------------------------------------------------------------

class TFormPrintWindow_ver1_1::Face10 final : public interfaces::IPrintWindow_ver1_0
{
public:
    // Gives a 1.1 to 1.3 object a 1.0 interface, whose Show has a different signature. It has no
    // reference count of its own: references and queries go to the owner, so a client holding only
    // the face keeps the whole object alive and can get back to the newer interfaces.
    explicit Face10(TFormPrintWindow_ver1_1& Owner) : FOwner(Owner) { }
    HRESULT QueryInterface(const interfaces::TGUID& iid, void** obj) noexcept override
    {
        return FOwner.QueryInterface(iid, obj);
    }
    int32_t _AddRef() noexcept override { return FOwner._AddRef(); }
    int32_t _Release() noexcept override { return FOwner._Release(); }
    HRESULT GetTypeInfoCount(uint32_t* Count) noexcept override { return FOwner.GetTypeInfoCount(Count); }
    HRESULT GetTypeInfo(uint32_t Index, uint32_t LocaleID, void** TypeInfo) noexcept override
    {
        return FOwner.GetTypeInfo(Index, LocaleID, TypeInfo);
    }
    HRESULT GetIDsOfNames(const interfaces::TGUID& iid, const char16_t* const* Names, uint32_t Count, uint32_t LocaleID,
                          int32_t* DispIDs) noexcept override
    {
        return FOwner.GetIDsOfNames(iid, Names, Count, LocaleID, DispIDs);
    }
    HRESULT Invoke(int32_t DispID, const interfaces::TGUID& iid, uint32_t LocaleID, uint16_t Flags, void* Params,
                   TAutoVariant* VarResult, void* ExcepInfo, uint32_t* ArgErr) noexcept override
    {
        return FOwner.Invoke(DispID, iid, LocaleID, Flags, Params, VarResult, ExcepInfo, ArgErr);
    }
    HRESULT Show(interfaces::WordBool Modal) noexcept override
    {
        // Through this face the window opens the 1.0 way: the Modal argument decides, and show
        // mode, parent handle and stored placement are not consulted.
        return PwGuarded(FOwner, [&] { FOwner.Show10(Modal != interfaces::WordFalse); });
    }
    intptr_t WindowHandle() noexcept override { return FOwner.WindowHandle(); }
    HRESULT Get_DefaultAction(int32_t* Value) noexcept override { return FOwner.Get_DefaultAction(Value); }
    HRESULT Set_DefaultAction(int32_t Value) noexcept override { return FOwner.Set_DefaultAction(Value); }
    HRESULT Get_PrintTitle(TAutoVariant* Value) noexcept override { return FOwner.Get_PrintTitle(Value); }
    HRESULT Set_PrintTitle(const TAutoVariant& Value) noexcept override { return FOwner.Set_PrintTitle(Value); }

private:
    TFormPrintWindow_ver1_1& FOwner;
};

// The face only stores the reference to the owner, so it can be made while the owner is still
// under construction.
TFormPrintWindow_ver1_1::TFormPrintWindow_ver1_1(TSetFormsObject* SetForms, int Version)
    : ImplementsDispatch(SetForms, Version), FFace10(std::make_unique<Face10>(*this))
{ }

// Defined here because the unique_ptr needs the complete Face10 to delete it.
TFormPrintWindow_ver1_1::~TFormPrintWindow_ver1_1() = default;

HRESULT TFormPrintWindow_ver1_1::QueryInterface(const interfaces::TGUID& iid, void** obj) noexcept
{
    if (!obj)
        return interfaces::E_POINTER;
    // The face is a separate object, so it has to be handed out by hand, with the reference
    // counted on the owner.
    if (iid == interfaces::IPrintWindow_ver1_0::IID) {
        _AddRef();
        *obj = static_cast<interfaces::IPrintWindow_ver1_0*>(FFace10.get());
        return interfaces::S_OK;
    }
    // One class serves three versions, so the newer interfaces are held back by number: version 11
    // refuses both 1.2 and 1.3, version 12 refuses only 1.3, and version 13 lets both through to
    // the base query.
    if ((iid == interfaces::IPrintWindow_ver1_2::IID && Version() < 12)
        || (iid == interfaces::IPrintWindow_ver1_3::IID && Version() < 13)) {
        *obj = nullptr;
        return interfaces::E_NOINTERFACE;
    }
    return ImplementsDispatch::QueryInterface(iid, obj);
}

interfaces::IPrintWindow_ver1_0* TFormPrintWindow_ver1_1::AsPrintWindow10() noexcept
{
    // No reference is added; the pointer is valid as long as the owner lives.
    return FFace10.get();
}

HRESULT TFormPrintWindow_ver1_1::Show() noexcept
{
    return PwGuarded(*this, [&] { Show11(); });
}

intptr_t TFormPrintWindow_ver1_1::WindowHandle() noexcept
{
    try {
        return WindowHandleOf();
    } catch (...) {
        RecordCurrentException(*this);
        return 0;
    }
}

HRESULT TFormPrintWindow_ver1_1::Get_DefaultAction(int32_t* Value) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    *Value = FDefaultAction;
    return interfaces::S_OK;
}

HRESULT TFormPrintWindow_ver1_1::Set_DefaultAction(int32_t Value) noexcept
{
    return PwGuarded(*this, [&] { SetDefaultAction(Value); });
}

HRESULT TFormPrintWindow_ver1_1::Get_PrintTitle(TAutoVariant* Value) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    return PwGuarded(*this, [&] { core::VariantToAuto(platform::Variant(FPrintTitle), *Value); });
}

HRESULT TFormPrintWindow_ver1_1::Set_PrintTitle(const TAutoVariant& Value) noexcept
{
    return PwGuarded(*this, [&] { SetPrintTitle(platform::VarToStr(core::AutoToVariant(Value))); });
}

HRESULT TFormPrintWindow_ver1_1::Get_ShowMode(int32_t* Value) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    *Value = ShowMode();
    return interfaces::S_OK;
}

HRESULT TFormPrintWindow_ver1_1::Set_ShowMode(int32_t Value) noexcept
{
    // Stored without a check, as Show sorts out unknown modes. SaveWindowPosition reads the mode
    // too, so a change made while a window is open affects whether its placement is stored.
    FShowMode = Value;
    return interfaces::S_OK;
}

HRESULT TFormPrintWindow_ver1_1::Get_ParentWindowHandle(intptr_t* Value) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    *Value = FParentWindowHandle;
    return interfaces::S_OK;
}

HRESULT TFormPrintWindow_ver1_1::Set_ParentWindowHandle(intptr_t Value) noexcept
{
    // The number is resolved to a window only when CreatePrintForm11 makes the print window; until
    // then a handle that names nothing causes no error.
    FParentWindowHandle = Value;
    return interfaces::S_OK;
}

HRESULT TFormPrintWindow_ver1_1::Get_IsCancel(interfaces::WordBool* Value) noexcept
{
    // After a modeless Show the value does not speak for the open window yet; it is updated when
    // that window is destroyed.
    if (!Value)
        return interfaces::E_POINTER;
    *Value = FIsCancel ? interfaces::WordTrue : interfaces::WordFalse;
    return interfaces::S_OK;
}

HRESULT TFormPrintWindow_ver1_1::Get_Selectedform(interfaces::IForm_ver1_1** Value) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    *Value = nullptr;
    // The result was set to null first, so a failure leaves the client no stray pointer. A form
    // that is found gets a reference, which the client has to release.
    return PwGuarded(*this, [&] {
        *Value = SelectedForm();
        if (*Value)
            (*Value)->_AddRef();
    });
}

HRESULT TFormPrintWindow_ver1_1::Set_Selectedform(interfaces::IForm_ver1_1* Value) noexcept
{
    return PwGuarded(*this, [&] { SetSelectedForm(Value); });
}

interfaces::TWideStr TFormPrintWindow_ver1_1::Get_PDFDir() noexcept
{
    // A null automation string stands for the empty text, so an unset directory needs no
    // allocation.
    return FPDFDir.isEmpty() ? nullptr : core::AutoStrFromString(FPDFDir);
}

void TFormPrintWindow_ver1_1::Set_PDFDir(const char16_t* Value) noexcept
{
    // The method returns nothing, so a failure shows only in the recorded error line. A null
    // pointer sets an empty directory.
    try {
        // Read to its terminator: a client may pass a plain zero-terminated text as well
        // as an automation string.
        SetPDFDir(Value ? QString::fromUtf16(Value) : QString());
    } catch (...) {
        RecordCurrentException(*this);
    }
}

} // namespace print
