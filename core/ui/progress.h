#pragma once

#include "core/base/diagnostics.h"
#include "core/base/interfacedobject.h"
#include "abi/progress.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/interface.h"
#include "platform/runtime/widetext.h"

#include <QString>
#include <QtGlobal>
#include <cstdint>

namespace core {

using interfaces::ITarn2LIBProgress;

// The receiver served by the UI services (platform::IUIServices::Progress).
class TUIServicesProgress : public platform::Implements<TTarn2LibInterfacedObject, ITarn2LIBProgress>
{
public:
    void OnProgress(int32_t AMinA, int32_t AMaxA, int32_t AValueA, int32_t AMinB, int32_t AMaxB, int32_t AValueB,
                    bool& Break, const char16_t* Errors) noexcept override
    {
        // Nothing may leave a receiver; a failed display does not stop the work.
        platform::LogNeverThrow(lcCore(), "progress display", [&] {
            const QString errors = platform::FromWide(Errors);
            platform::UIServices().Progress(AMinA, AMaxA, AValueA, AMinB, AMaxB, AValueB, errors, Break);
        });
    }
};

} // namespace core
