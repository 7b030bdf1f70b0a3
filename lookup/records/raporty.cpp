/*
 * Turns a parsed report document into typed records for three kinds of activity report. A Bind
 * function wraps the document element as the report's root, Get_dane wraps its record child, and
 * the record's accessors, generated from the shared field lists, read and write child elements by
 * name. The record classes add no storage for field values, so the XML tree stays the one copy.
 */
#include "lookup/records/raportceidg.h"
#include "lookup/records/raportpozostala.h"
#include "lookup/records/raportrolnicza.h"

#include "lookup/xml/xmldom_p.h"

namespace lookup {

using platform::IntfPtr;

namespace {

class TXMLCeidgRoot_dane : public TXMLNodeImpl<IXMLCeidgRoot_dane>
{
public:
    using TXMLNodeImpl::TXMLNodeImpl;
    FZ_GUS_REPORT_COMMON_FIELDS(FZ_GUS_IMPLEMENT_GET)
    FZ_GUS_REPORT_CEIDG_FIELDS(FZ_GUS_IMPLEMENT_GET)
    FZ_GUS_REPORT_COMMON_FIELDS(FZ_GUS_IMPLEMENT_SET)
    FZ_GUS_REPORT_CEIDG_FIELDS(FZ_GUS_IMPLEMENT_SET)
};

class TXMLRolniczaRoot_dane : public TXMLNodeImpl<IXMLRolniczaRoot_dane>
{
public:
    using TXMLNodeImpl::TXMLNodeImpl;
    FZ_GUS_REPORT_COMMON_FIELDS(FZ_GUS_IMPLEMENT_GET)
    FZ_GUS_REPORT_COMMON_FIELDS(FZ_GUS_IMPLEMENT_SET)
};

class TXMLPozostalaRoot_dane : public TXMLNodeImpl<IXMLPozostalaRoot_dane>
{
public:
    using TXMLNodeImpl::TXMLNodeImpl;
    FZ_GUS_REPORT_COMMON_FIELDS(FZ_GUS_IMPLEMENT_GET)
    FZ_GUS_REPORT_POZOSTALA_FIELDS(FZ_GUS_IMPLEMENT_GET)
    FZ_GUS_REPORT_COMMON_FIELDS(FZ_GUS_IMPLEMENT_SET)
    FZ_GUS_REPORT_POZOSTALA_FIELDS(FZ_GUS_IMPLEMENT_SET)
};

// A report's "root": one "dane" child of the unit's record class.
template <class RootIntf, class DaneIntf, class DaneClass>
class TXMLReportRoot : public TXMLNodeImpl<RootIntf>
{
public:
    using TXMLNodeImpl<RootIntf>::TXMLNodeImpl;

    // Gives a new wrapper on each call, over the child element itself, so writes through it land
    // in the report. Asking for a missing record adds an empty one to the document.
    IntfPtr<DaneIntf> Get_dane() override
    {
        xmlNodePtr dane = xmldom_detail::FindChildElement(this->FNode, "dane");
        if (!dane)
            dane = xmldom_detail::NewChildElement(this->FNode, "dane");
        return IntfPtr<DaneIntf>(core::New<DaneClass>(this->Document(), dane));
    }
};

template <class Root, class RootIntf>
IntfPtr<RootIntf> Bind(IXMLDocument* Doc)
{
    // A null document, or one of another implementation, gives null here, so the result has to be
    // tested before use.
    auto* doc = dynamic_cast<TXMLDocument*>(Doc);
    if (!doc)
        return nullptr;
    // Has to come first: in a document without elements xmlDocGetRootElement returns null and the
    // wrapper would have no node.
    doc->EnsureDocumentElement(QStringLiteral("root"));
    return IntfPtr<RootIntf>(core::New<Root>(doc, xmlDocGetRootElement(doc->Doc())));
}

} // namespace

IntfPtr<IXMLCeidgRoot> BindCeidgRoot(IXMLDocument* Doc)
{
    return Bind<TXMLReportRoot<IXMLCeidgRoot, IXMLCeidgRoot_dane, TXMLCeidgRoot_dane>, IXMLCeidgRoot>(Doc);
}

IntfPtr<IXMLRolniczaRoot> BindRolniczaRoot(IXMLDocument* Doc)
{
    return Bind<TXMLReportRoot<IXMLRolniczaRoot, IXMLRolniczaRoot_dane, TXMLRolniczaRoot_dane>, IXMLRolniczaRoot>(Doc);
}

IntfPtr<IXMLPozostalaRoot> BindPozostalaRoot(IXMLDocument* Doc)
{
    return Bind<TXMLReportRoot<IXMLPozostalaRoot, IXMLPozostalaRoot_dane, TXMLPozostalaRoot_dane>, IXMLPozostalaRoot>(
        Doc);
}

} // namespace lookup
