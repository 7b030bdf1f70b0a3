#pragma once

#include "lookup/records/recordfields.h"
#include "lookup/xml/xmldom.h"

namespace lookup {

// The CEIDG activity report of a natural person ("PublDaneRaportDzialalnoscFizycznejCeidg"):
// the 35 common elements and the 11 of the CEIDG register.
// The document element "root" holds one "dane" record; a missing element reads as
// empty text.

class IXMLCeidgRoot_dane : public IXMLNode
{
    FZ_INTERFACE(IXMLCeidgRoot_dane, IXMLNode)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{6893BBCC-1844-4A04-B743-638CAFECDC59}");
    FZ_GUS_REPORT_COMMON_FIELDS(FZ_GUS_DECLARE_GET)
    FZ_GUS_REPORT_CEIDG_FIELDS(FZ_GUS_DECLARE_GET)
    FZ_GUS_REPORT_COMMON_FIELDS(FZ_GUS_DECLARE_SET)
    FZ_GUS_REPORT_CEIDG_FIELDS(FZ_GUS_DECLARE_SET)
};

class IXMLCeidgRoot : public IXMLNode
{
    FZ_INTERFACE(IXMLCeidgRoot, IXMLNode)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{0391BB69-1BDE-4F93-8F98-98E07E765495}");
    // The "dane" child, made empty when the report has none.
    virtual platform::IntfPtr<IXMLCeidgRoot_dane> Get_dane() = 0;
};

// The document element bound as this report ("root" is made when the document has no
// element).
platform::IntfPtr<IXMLCeidgRoot> BindCeidgRoot(IXMLDocument* Doc);

} // namespace lookup
