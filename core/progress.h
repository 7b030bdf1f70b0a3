#pragma once

#include "core/interfacedobject.h"
#include "platform/interface.h"
#include "platform/uiservices.h"

#include <QString>
#include <QtGlobal>
#include <cstdint>

namespace core {

// A two-level progress receiver (A the outer bar, B the inner) that long operations
// report to; also handed to separately built modules, so it is a binary contract
// (no Qt or STL types, nothing throws out of it).
class ITarn2LIBProgress : public platform::IInterface
{
    FZ_INTERFACE(ITarn2LIBProgress, platform::IInterface)
public:
    // Bar A takes the range AMinA..AMaxA at AValueA, bar B likewise. Errors is a
    // zero-terminated UTF-16 text of the error lines of the last step (null or empty
    // when none). The receiver sets Break to ask the caller to stop; it leaves it
    // alone otherwise.
    virtual void OnProgress(int32_t AMinA, int32_t AMaxA, int32_t AValueA, int32_t AMinB,
                            int32_t AMaxB, int32_t AValueB, bool& Break,
                            const char16_t* Errors) noexcept = 0;
};

// The receiver served by the UI services (platform::IUIServices::Progress).
class TUIServicesProgress : public platform::Implements<TTarn2LibInterfacedObject, ITarn2LIBProgress>
{
public:
    void OnProgress(int32_t AMinA, int32_t AMaxA, int32_t AValueA, int32_t AMinB, int32_t AMaxB,
                    int32_t AValueB, bool& Break, const char16_t* Errors) noexcept override
    {
        try {
            const QString errors = Errors ? QString::fromUtf16(Errors) : QString();
            platform::UIServices().Progress(AMinA, AMaxA, AValueA, AMinB, AMaxB, AValueB, errors, Break);
        } catch (const std::exception& e) {
            // Nothing may leave a receiver; a failed display does not stop the work.
            qWarning("progress display failed: %s", e.what());
        } catch (...) {
            qWarning("progress display failed");
        }
    }
};

} // namespace core
