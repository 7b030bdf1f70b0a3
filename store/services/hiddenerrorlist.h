#pragma once

// The application-wide list of hidden message IDs over the current user's profile.

#include "core/base/interfacedobject.h"
#include "interfaces/hiddenerrors.h"
#include "interfaces/userprofile.h"

namespace store {

// Works on the profile's hidden IDs (sorted, no duplicates, letter case ignored). The
// profile is the one current when the list was made and stays so for the run.
// Without one Add and SetAsText do nothing, Remove and IsID are false, Count 0 and the
// text empty.
class TGlobalnaListaUkrytychBledow
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IGlobalnaListaUkrytychBledow>
{
public:
    explicit TGlobalnaListaUkrytychBledow(platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile> UserProfile);

    void Add(const QString& ID) override;
    bool Remove(const QString& ID) override;
    bool IsID(const QString& ID) override;
    int32_t Count() override;
    QString GetAsText() override;
    void SetAsText(const QString& Value);

    bool HasUserProfile() const { return bool(FUserProfile); }

private:
    platform::IntfPtr<interfaces::IFormularzeZUV_HiddenInfoIDs> IDs();

    platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile> FUserProfile;
};

// The single list, made on first call from the database manager service (the profile
// of the current user; none when no manager can be had). None after the shutdown
// has begun. Main thread only.
platform::IntfPtr<TGlobalnaListaUkrytychBledow> GetGlobalnaListaUkrytychBledow();
// The getter as the hidden-error list service takes it.
platform::IntfPtr<interfaces::IGlobalnaListaUkrytychBledow> GlobalnaListaUkrytychBledowService();
// Drops the single list (shutdown, tests).
void FreeGlobalnaListaUkrytychBledow();

} // namespace store
