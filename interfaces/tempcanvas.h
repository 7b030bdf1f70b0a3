#pragma once

// The text-measuring canvas that the page editor lends the form model while it builds
// sub-field frames.

#include "core/base/types.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <cstdint>

namespace interfaces {

class IVKD5TempCanvas : public IInterface
{
    FZ_INTERFACE(IVKD5TempCanvas, IInterface)
public:
    // The extent of tx in the current font, with its origin at (0, 0); measured in a
    // 1000 x 1000 box with word wrap.
    virtual core::TRect GetTextRect(const QString& tx) = 0;
    // The font size of later measurements.
    virtual void SetFontHeight(int32_t AFontHeight) = 0;
    // The font family of later measurements.
    virtual void SetFontName(const QString& AFontName) = 0;
};

} // namespace interfaces
