#pragma once

// The application-wide list of hidden error IDs, kept in the current user's profile.

#include "platform/runtime/interface.h"

#include <QString>
#include <cstdint>

namespace interfaces {

// Without a user profile Add and Remove do nothing, IsID is false, Count 0 and the
// text empty.
class IGlobalnaListaUkrytychBledow : public IInterface
{
    FZ_INTERFACE(IGlobalnaListaUkrytychBledow, IInterface)
public:
    virtual void Add(const QString& ID) = 0;
    // True when the ID was present and is removed.
    virtual bool Remove(const QString& ID) = 0;
    virtual bool IsID(const QString& ID) = 0;
    virtual int32_t Count() = 0;
    // One ID per line.
    virtual QString GetAsText() = 0;
};

// The application-wide list, made on first call; none without a user profile.
using TGetGlobalnaListaUkrytychBledow = platform::IntfPtr<IGlobalnaListaUkrytychBledow> (*)();
// The process-wide service (platform/runtime/services.h) that the application installs.
struct HiddenErrorListService
{
    using ServiceType = TGetGlobalnaListaUkrytychBledow;
};

} // namespace interfaces
