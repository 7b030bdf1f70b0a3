#pragma once

// Small services of the page editor's unit: the receiver of the outside HTML viewer's
// window events, and the in-place editor's font as a reference-counted holder.

#include "core/base/interfacedobject.h"
#include "editor/classes/rysownik.h"
#include "abi/htmlviewer.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace editor {

// Every viewer window reports to one object of this class: a closing window leaves
// the list of open viewer windows; the other events are left to the viewer.
class THTMLViewerEvents : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IHTMLEvent>
{
public:
    std::function<void(THTMLViewerEvents* Sender, intptr_t Handle)> OnBeforeCloseWindow;
    std::function<void(THTMLViewerEvents* Sender, interfaces::IHTMLViewerForm* Viewer)> OnBeforeOpenWindow;

    void OnCloseWindow(intptr_t Handle) noexcept override;
    void OnHotspotClick(intptr_t, const char16_t*, const char16_t*, interfaces::WordBool*) noexcept override { }
    void OnStreamRequest(intptr_t, const char16_t*, interfaces::IInterface*, interfaces::WordBool*) noexcept override {
    }
    void OnFormSubmit(intptr_t, const char16_t*, const char16_t*, interfaces::WordBool*) noexcept override { }
};

// The unit's one events object while the editor runs (none before start-up and after
// shut-down).
THTMLViewerEvents* EditorHTMLViewerEvents();

// The in-place editor's font.
class IUserFontForEditorHolder : public platform::IInterface
{
    FZ_INTERFACE(IUserFontForEditorHolder, platform::IInterface)
public:
    virtual TAlphaColor GetColor() = 0;
    virtual QString GetName() = 0;
    virtual uint8_t GetStyles() = 0;
    virtual void SetColor(TAlphaColor Value) = 0;
    virtual void SetName(const QString& Value) = 0;
    virtual void SetStyles(uint8_t Value) = 0;
};

class TUserFontForEditor : public platform::Implements<core::TTarn2LibInterfacedObject, IUserFontForEditorHolder>
{
public:
    TUserFontForEditor(const QString& AName, uint8_t AStyles, TAlphaColor AColor)
        : FColor(AColor), FName(AName), FStyles(AStyles)
    { }
    TAlphaColor GetColor() override { return FColor; }
    QString GetName() override { return FName; }
    uint8_t GetStyles() override { return FStyles; }
    void SetColor(TAlphaColor Value) override { FColor = Value; }
    void SetName(const QString& Value) override { FName = Value; }
    void SetStyles(uint8_t Value) override { FStyles = Value; }
    // The font as the drawers and documents take it.
    IUserFontForEditor Value() const { return {FName, FStyles, FColor}; }

private:
    TAlphaColor FColor;
    QString FName;
    uint8_t FStyles;
};

} // namespace editor
