#pragma once

// The error objects of an engine document (identifier, range, extended text and
// address besides the text), for the editor's messages. The engine document answers
// it beside IFormularzeZUV_Doc, whose slot order stays as it is (its GetErrors answers
// the text only); ErrorObjectsOf queries it.

#include "interfaces/enginedocument.h"

namespace interfaces {

class IDocumentErrorObjects : public IInterface
{
    FZ_INTERFACE(IDocumentErrorObjects, IInterface)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{0E2B6F51-93C4-4D0A-8E57-1C7A2B9D4F60}");
    // The error at Index (as ErrorCount counts them); null outside.
    virtual platform::IntfPtr<IFormularzeZUV_Error> GetErrorObject(int32_t Index) = 0;
};

inline platform::IntfPtr<IDocumentErrorObjects> ErrorObjectsOf(IFormularzeZUV_Doc* Doc)
{
    platform::IntfPtr<IDocumentErrorObjects> objects;
    if (Doc)
        platform::Supports(Doc, objects);
    return objects;
}

} // namespace interfaces
