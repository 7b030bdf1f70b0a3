#pragma once

#include "interfaces/enginedocument.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace store {

// The application's own errors, not bound to a document (a failed update check):
// kept by the settings object in the order they were added, each under the
// identifier "errGlobal!" + the caller's ID. Main thread only.
class TAppErrorList
{
public:
    // Stores an error object under "errGlobal!" + ID and answers that identifier; an
    // error of the same identifier (compared exactly) is replaced in its place.
    QString AddAppError(const QString& ID, interfaces::TFormularzeZUV_ErrorRange ErrorRange, const QString& AText,
                        const QString& ATextExt, const QString& ALink);
    // Removes every error whose identifier is exactly "errGlobal!" + ID.
    void RemoveAppError(const QString& ID);
    int32_t ErrorCount() const { return int32_t(FErrorList.size()); }
    // Positions from 0; raises EListError outside the list.
    platform::IntfPtr<interfaces::IFormularzeZUV_Error> Errors(int32_t Index) const;

private:
    std::vector<platform::IntfPtr<interfaces::IFormularzeZUV_Error>> FErrorList;
};

} // namespace store
