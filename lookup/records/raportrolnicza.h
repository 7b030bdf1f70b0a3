#pragma once

#include "lookup/records/recordfields.h"
#include "lookup/xml/xmldom.h"

namespace lookup {

// The farming-activity report of a natural person ("PublDaneRaportDzialalnoscFizycznejRolnicza"):
// the 35 common elements.
// The document element "root" holds one "dane" record; a missing element reads as
// empty text.

class IXMLRolniczaRoot_dane : public IXMLNode
{
    FZ_INTERFACE(IXMLRolniczaRoot_dane, IXMLNode)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{D7873D97-639B-4B5D-987C-3CFCA0DC5923}");
    FZ_GUS_REPORT_COMMON_FIELDS(FZ_GUS_DECLARE_GET)
    FZ_GUS_REPORT_COMMON_FIELDS(FZ_GUS_DECLARE_SET)
};

class IXMLRolniczaRoot : public IXMLNode
{
    FZ_INTERFACE(IXMLRolniczaRoot, IXMLNode)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{AD08666F-BF50-4CAD-9376-B9CB48B46CCF}");
    // The "dane" child, made empty when the report has none.
    virtual platform::IntfPtr<IXMLRolniczaRoot_dane> Get_dane() = 0;
};

// The document element bound as this report ("root" is made when the document has no
// element).
platform::IntfPtr<IXMLRolniczaRoot> BindRolniczaRoot(IXMLDocument* Doc);

} // namespace lookup
