#pragma once

#include "lookup/records/recordfields.h"
#include "lookup/xml/xmldom.h"

namespace lookup {

// The search result: a document element "root" holding any number of "dane" records
// with the ten search elements. A missing element reads as empty text.

class IXMLSzukajRoot_dane : public IXMLNode
{
    FZ_INTERFACE(IXMLSzukajRoot_dane, IXMLNode)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{4F1CD41B-77CB-484F-AC10-C82D8F9C14D2}");
    FZ_GUS_SEARCH_FIELDS(FZ_GUS_DECLARE_GET)
    FZ_GUS_SEARCH_FIELDS(FZ_GUS_DECLARE_SET)
};

// The records as a collection of the "dane" children.
class IXMLSzukajRoot : public IXMLNode
{
    FZ_INTERFACE(IXMLSzukajRoot, IXMLNode)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{E8A36A2C-09A4-4A44-8FD7-67F1A64CF1FD}");
    // The collection operations.
    virtual int32_t Count() = 0;
    // Raises platform::EListError for a position outside the records.
    virtual platform::IntfPtr<IXMLNode> Get(int32_t Index) = 0;
    virtual void Clear() = 0;
    virtual void Delete(int32_t Index) = 0;
    // The removed record's former position; -1 when Node is not a record here.
    virtual int32_t Remove(IXMLNode* Node) = 0;
    // The record at a 0-based position; raises platform::EListError outside them.
    virtual platform::IntfPtr<IXMLSzukajRoot_dane> Get_dane(int32_t Index) = 0;
    // A new empty record at the end.
    virtual platform::IntfPtr<IXMLSzukajRoot_dane> Add() = 0;
    // A new empty record at the position (at the end when the position is past it).
    virtual platform::IntfPtr<IXMLSzukajRoot_dane> Insert(int32_t Index) = 0;
};

// The document element bound as the search result ("root" is made when the document
// has no element).
platform::IntfPtr<IXMLSzukajRoot> BindSzukajRoot(IXMLDocument* Doc);

} // namespace lookup
