#pragma once

// The user's editing settings that decide which separators and date format a field
// shows while it is edited. The application windows answer them from the user profile.

#include "platform/runtime/interface.h"

namespace interfaces {

class IEditingSettings : public IInterface
{
    FZ_INTERFACE(IEditingSettings, IInterface)
public:
    // The process-wide separators replace those of the form and document.
    virtual bool UseSystemSeparators() = 0;
    // The process-wide date separator and short date format replace the form's.
    virtual bool UseSystemDateFormat() = 0;
    // False drops the thousand separator while editing.
    virtual bool UseThousandSeparator() = 0;
};

// The settings as a process-wide service (platform/runtime/services.h); none answers
// as a profile that keeps the form's separators and date format and uses the
// thousand separator.
struct EditingSettingsService
{
    using ServiceType = platform::IntfPtr<IEditingSettings>;
};

} // namespace interfaces
