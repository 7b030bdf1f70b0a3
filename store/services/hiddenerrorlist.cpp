/*
 * Offers the hidden-error IDs of the user's profile through one shared object, made on first
 * request. Each operation fetches the ID list from the profile anew and does nothing, or returns
 * an empty result, when there is none. The profile comes from the database manager, so the object
 * must be freed before the manager's service.
 */
#include "store/services/hiddenerrorlist.h"

#include "interfaces/documentstore.h"
#include "platform/runtime/diagnostics.h"
#include "store/services/appservices.h"

namespace store {

namespace {

platform::IntfPtr<TGlobalnaListaUkrytychBledow>& Instance()
{
    static platform::IntfPtr<TGlobalnaListaUkrytychBledow> instance;
    return instance;
}

} // namespace

TGlobalnaListaUkrytychBledow::TGlobalnaListaUkrytychBledow(
    platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile> UserProfile)
    : FUserProfile(std::move(UserProfile))
{ }

platform::IntfPtr<interfaces::IFormularzeZUV_HiddenInfoIDs> TGlobalnaListaUkrytychBledow::IDs()
{
    // Null without a profile; the callers test for that before they use the list.
    return FUserProfile ? FUserProfile->HiddenInfoIDs() : platform::IntfPtr<interfaces::IFormularzeZUV_HiddenInfoIDs>();
}

void TGlobalnaListaUkrytychBledow::Add(const QString& ID)
{
    if (const auto ids = IDs())
        ids->Add(ID);
}

bool TGlobalnaListaUkrytychBledow::Remove(const QString& ID)
{
    const auto ids = IDs();
    return ids && ids->Remove(ID);
}

bool TGlobalnaListaUkrytychBledow::IsID(const QString& ID)
{
    const auto ids = IDs();
    return ids && ids->IsID(ID);
}

int32_t TGlobalnaListaUkrytychBledow::Count()
{
    const auto ids = IDs();
    return ids ? ids->Count() : 0;
}

QString TGlobalnaListaUkrytychBledow::GetAsText()
{
    const auto ids = IDs();
    return ids ? ids->GetAsString() : QString();
}

void TGlobalnaListaUkrytychBledow::SetAsText(const QString& Value)
{
    if (const auto ids = IDs())
        ids->SetAsString(Value);
}

platform::IntfPtr<TGlobalnaListaUkrytychBledow> GetGlobalnaListaUkrytychBledow()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    auto& instance = Instance();
    // Shutdown only stops the making of a new object; one that still exists is returned.
    if (!instance && !AppServicesShuttingDown()) {
        platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile> profile;
        // Without a manager the object is made all the same and acts as an empty list until it is
        // freed.
        if (const auto manager = CurrentDBManager())
            profile = manager->GetUserProfile(GetCurrentUserID());
        instance = core::NewIntf<TGlobalnaListaUkrytychBledow>(std::move(profile));
    }
    return instance;
}

platform::IntfPtr<interfaces::IGlobalnaListaUkrytychBledow> GlobalnaListaUkrytychBledowService()
{
    return GetGlobalnaListaUkrytychBledow();
}

void FreeGlobalnaListaUkrytychBledow()
{
    // Drops only the shared reference: a caller that still holds the object keeps it and its
    // profile alive.
    Instance() = nullptr;
}

} // namespace store
