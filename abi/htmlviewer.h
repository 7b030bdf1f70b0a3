#pragma once

// The HTML viewer library ("ZUVHTMLViewer.dll" or the one the settings name): its two
// exports. Conventions of automation.h.

#include "abi/automation.h"
#include "abi/iinterface.h"
#include "abi/widestring.h"

#include <cstdint>

namespace interfaces {

inline constexpr const char* kHTMLViewerExportGetVersion = "GetVersion";
inline constexpr const char* kHTMLViewerExportGetMainInterface = "GetMainInterface";
// The oldest version of the library the program uses.
inline constexpr int32_t kMinHTMLViewerVersion = 4;

// The library's version.
using THTMLViewerGetVersion = int32_t (*)() noexcept;
// The viewer manager into *Manager, with one reference for the caller (null when the
// library has none).
using THTMLViewerGetMainInterface = void (*)(IInterface** Manager) noexcept;

// The library's three interfaces, as far as the program uses them. Window handles
// are intptr_t; texts in are zero-terminated UTF-16 (null is
// empty), texts out are TWideStr of the program's allocator; nothing throws.

// The stream a viewer window hands with OnStreamRequest: the receiver that takes the
// request writes the resource's bytes into it. Write answers how many bytes it took
// (fewer than Count once the viewer's limit is reached).
class IHTMLStream : public IInterface
{
    FZ_INTERFACE(IHTMLStream, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{5B0E3C24-7A44-4C6E-9D0B-2F61A8C3E701}");
    virtual int32_t Write(const void* Data, int32_t Count) noexcept = 0;
};

// What a viewer window tells its owner: closing, a clicked link, a requested stream
// (an IHTMLStream the receiver may fill), a submitted form. Each sets
// *Handled when the receiver took care of it.
class IHTMLEvent : public IInterface
{
    FZ_INTERFACE(IHTMLEvent, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{5B0E3C21-7A44-4C6E-9D0B-2F61A8C3E701}");
    virtual void OnCloseWindow(intptr_t Handle) noexcept = 0;
    virtual void OnHotspotClick(intptr_t Handle, const char16_t* Target, const char16_t* URL,
                                WordBool* Handled) noexcept = 0;
    virtual void OnStreamRequest(intptr_t Handle, const char16_t* SRC, IInterface* Stream,
                                 WordBool* Handled) noexcept = 0;
    virtual void OnFormSubmit(intptr_t Handle, const char16_t* Action, const char16_t* Method,
                              WordBool* Handled) noexcept = 0;
};

// One viewer window.
class IHTMLViewerForm : public IInterface
{
    FZ_INTERFACE(IHTMLViewerForm, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{5B0E3C22-7A44-4C6E-9D0B-2F61A8C3E701}");
    // The address shown now (the caller frees it).
    virtual TWideStr GetCurrentURL() noexcept = 0;
    // Opens Address, relative addresses against Base (null: none); false when it fails.
    virtual WordBool OpenURL(const char16_t* Address, const char16_t* Base) noexcept = 0;
    virtual intptr_t GetHandle() noexcept = 0;
    // The window's native handle, to place it.
    virtual intptr_t GetWindowHandle() noexcept = 0;
};

// The library's manager: makes viewer windows that report to a receiver.
class IHTMLViewerManager : public IInterface
{
    FZ_INTERFACE(IHTMLViewerManager, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{5B0E3C23-7A44-4C6E-9D0B-2F61A8C3E701}");
    // A new window with one reference for the caller in *Form (null when it fails).
    virtual void NewViewerForm(IHTMLEvent* Events, intptr_t ParentWindow, IHTMLViewerForm** Form) noexcept = 0;
};

} // namespace interfaces
