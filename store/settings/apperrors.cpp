/*
 * Keeps error objects in a vector and finds them by comparing full identifiers one after another.
 * StoredID builds the identifier for adding and removing alike, so both take the bare ID:
 * AddAppError with "7" answers "errGlobal!7", but RemoveAppError wants "7" again.
 */
#include "store/settings/apperrors.h"

#include "core/base/interfacedobject.h"
#include "interfaces/errorobject.h"
#include "platform/runtime/exception.h"

namespace store {

namespace {

QString StoredID(const QString& ID)
{
    return QStringLiteral("errGlobal!") + ID;
}

} // namespace

QString TAppErrorList::AddAppError(const QString& ID, interfaces::TFormularzeZUV_ErrorRange ErrorRange,
                                   const QString& AText, const QString& ATextExt, const QString& ALink)
{
    const QString id = StoredID(ID);
    auto error = core::NewIntf<interfaces::TFormularzeZUV_Error>();
    error->SetID(id);
    error->SetFirstLine(AText);
    error->SetExtended(ATextExt);
    error->SetRange(ErrorRange);
    error->SetURL(ALink);
    platform::IntfPtr<interfaces::IFormularzeZUV_Error> item(error.Get());
    for (auto& existing : FErrorList)
        if (existing->ID() == id) {
            existing = item;
            return id;
        }
    FErrorList.push_back(item);
    return id;
}

void TAppErrorList::RemoveAppError(const QString& ID)
{
    const QString id = StoredID(ID);
    // Runs from the end, so an erase moves only items already checked and none is skipped.
    for (auto i = FErrorList.size(); i > 0; --i)
        if (FErrorList[i - 1]->ID() == id)
            FErrorList.erase(FErrorList.begin() + std::ptrdiff_t(i - 1));
}

platform::IntfPtr<interfaces::IFormularzeZUV_Error> TAppErrorList::Errors(int32_t Index) const
{
    // The sign is tested first, as a negative index would turn into a huge size_t.
    if (Index < 0 || size_t(Index) >= FErrorList.size())
        throw platform::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FErrorList[size_t(Index)];
}

} // namespace store
