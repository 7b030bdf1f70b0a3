#pragma once

// The user-interface services a document window offers its engine documents: the
// call-back object passes a module's requests (refresh, close, save, message box, web
// address, window handles) on through it. The document window implements it; a
// document without a window has none.

#include "platform/runtime/interface.h"

#include <QString>
#include <cstdint>

namespace interfaces {

// The window's answer to a save request; a byte at the boundary (scoped: the module
// contract has its own sfr_ names).
enum class TOnSaveFormulsResult : uint8_t { sfr_NoSave, sft_Saved, sfr_Cancel };

class IAppEvents : public platform::IInterface
{
    FZ_INTERFACE(IAppEvents, platform::IInterface)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{57135CCA-8C33-44CE-9E6E-58A405EECD31}");

    virtual void OnRefreshUserinterface(bool Allways) noexcept = 0;
    virtual void OnCloseUserinterface(const QString& DaneDokumentuID) noexcept = 0;
    virtual TOnSaveFormulsResult OnSaveFormuls(bool SaveAs, uintptr_t ParentWindowHandle) noexcept = 0;
    virtual int32_t OnMessageBox(const QString& Text, const QString& Caption, uint32_t uType) noexcept = 0;
    virtual void OnOpenWWW(const QString& url, const QString& params) noexcept = 0;
    virtual intptr_t OnGetWindowHandle() noexcept = 0;
    virtual intptr_t OnGetAppHandle() noexcept = 0;
};

} // namespace interfaces
