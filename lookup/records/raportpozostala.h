#pragma once

#include "lookup/records/recordfields.h"
#include "lookup/xml/xmldom.h"

namespace lookup {

// The other-activity report of a natural person ("PublDaneRaportDzialalnoscFizycznejPozostala"):
// the 35 common elements and the 6 of the other register.
// The document element "root" holds one "dane" record; a missing element reads as
// empty text.

class IXMLPozostalaRoot_dane : public IXMLNode
{
    FZ_INTERFACE(IXMLPozostalaRoot_dane, IXMLNode)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{68D9FB6B-AD10-47CB-A01D-B8AB309A535D}");
    FZ_GUS_REPORT_COMMON_FIELDS(FZ_GUS_DECLARE_GET)
    FZ_GUS_REPORT_POZOSTALA_FIELDS(FZ_GUS_DECLARE_GET)
    FZ_GUS_REPORT_COMMON_FIELDS(FZ_GUS_DECLARE_SET)
    FZ_GUS_REPORT_POZOSTALA_FIELDS(FZ_GUS_DECLARE_SET)
};

class IXMLPozostalaRoot : public IXMLNode
{
    FZ_INTERFACE(IXMLPozostalaRoot, IXMLNode)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{4674B72C-469F-4A32-BAB7-BB4C9E359EC9}");
    // The "dane" child, made empty when the report has none.
    virtual platform::IntfPtr<IXMLPozostalaRoot_dane> Get_dane() = 0;
};

// The document element bound as this report ("root" is made when the document has no
// element).
platform::IntfPtr<IXMLPozostalaRoot> BindPozostalaRoot(IXMLDocument* Doc);

} // namespace lookup
