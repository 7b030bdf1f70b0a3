/*
 * Presents the record children of a search result's document element as an indexed collection.
 * Nothing is cached: counting, finding, adding and removing walk or change the XML tree directly,
 * so positions shift as soon as a record is inserted or deleted. Positions count records only and
 * pass over other children, such as white space between them.
 */
#include "lookup/records/xmlszukaj.h"

#include "lookup/xml/xmldom_p.h"
#include "platform/runtime/exception.h"

namespace lookup {

using platform::IntfPtr;

namespace {

const char kItemTag[] = "dane";

class TXMLSzukajRoot_dane : public TXMLNodeImpl<IXMLSzukajRoot_dane>
{
public:
    using TXMLNodeImpl::TXMLNodeImpl;
    FZ_GUS_SEARCH_FIELDS(FZ_GUS_IMPLEMENT_GET)
    FZ_GUS_SEARCH_FIELDS(FZ_GUS_IMPLEMENT_SET)
};

// The type test keeps text and comment nodes out; the name must match exactly, letter case
// included.
bool IsItem(xmlNodePtr n)
{
    return n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(kItemTag));
}

class TXMLSzukajRoot : public TXMLNodeImpl<IXMLSzukajRoot>
{
public:
    using TXMLNodeImpl::TXMLNodeImpl;

    int32_t Count() override
    {
        int32_t n = 0;
        for (xmlNodePtr c = FNode->children; c; c = c->next)
            n += IsItem(c) ? 1 : 0;
        return n;
    }
    IntfPtr<IXMLNode> Get(int32_t Index) override { return Get_dane(Index); }
    void Clear() override
    {
        // Starts again from the first record each round, so no pointer to a removed node is kept;
        // the loop relies on Detach taking the node out of the children.
        while (xmlNodePtr item = Item(0))
            Free(item);
    }
    void Delete(int32_t Index) override { Free(Checked(Index)); }
    int32_t Remove(IXMLNode* Node) override
    {
        int32_t i = 0;
        for (xmlNodePtr c = FNode->children; c; c = c->next) {
            if (!IsItem(c))
                continue;
            if (SameNode(Node, c)) {
                // Returns straight after this, because c->next must not be followed once the node
                // is detached.
                Free(c);
                return i;
            }
            ++i;
        }
        return -1;
    }
    IntfPtr<IXMLSzukajRoot_dane> Get_dane(int32_t Index) override { return Record(Checked(Index)); }
    IntfPtr<IXMLSzukajRoot_dane> Add() override { return Record(xmldom_detail::NewChildElement(FNode, kItemTag)); }
    IntfPtr<IXMLSzukajRoot_dane> Insert(int32_t Index) override
    {
        // A negative position finds no record either and so appends, unlike Get_dane and Delete,
        // which raise.
        xmlNodePtr before = Index >= 0 ? Item(Index) : nullptr;
        if (!before)
            return Add();
        xmlNodePtr n = xmlNewDocNode(FNode->doc, nullptr, reinterpret_cast<const xmlChar*>(kItemTag), nullptr);
        if (!n)
            throw std::bad_alloc();
        // The new node is unattached until this links it: Insert(1) on records A and B gives A,
        // new, B.
        return Record(xmlAddPrevSibling(before, n));
    }

private:
    // The record at the position, or null.
    xmlNodePtr Item(int32_t index) const
    {
        if (index < 0)
            return nullptr;
        // The count drops only on records, since "&&" stops at other nodes. For index 1 over text,
        // A, text, B: A lowers it to 0, and B matches.
        for (xmlNodePtr c = FNode->children; c; c = c->next)
            if (IsItem(c) && index-- == 0)
                return c;
        return nullptr;
    }
    xmlNodePtr Checked(int32_t index) const
    {
        xmlNodePtr n = Item(index);
        if (!n)
            throw platform::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
        return n;
    }
    IntfPtr<IXMLSzukajRoot_dane> Record(xmlNodePtr n)
    {
        return IntfPtr<IXMLSzukajRoot_dane>(core::New<TXMLSzukajRoot_dane>(Document(), n));
    }
    // Compares the underlying nodes, because Record makes a new wrapper each time and two wrappers
    // of one record differ as objects. A null or foreign node is no match.
    static bool SameNode(IXMLNode* node, xmlNodePtr n)
    {
        const auto* handle = dynamic_cast<const TXMLNodeHandle*>(node);
        return handle && handle->Node() == n;
    }
    void Free(xmlNodePtr n) { Document()->Detach(n); }
};

} // namespace

IntfPtr<IXMLSzukajRoot> BindSzukajRoot(IXMLDocument* Doc)
{
    auto* doc = dynamic_cast<TXMLDocument*>(Doc);
    if (!doc)
        return nullptr;
    doc->EnsureDocumentElement(QStringLiteral("root"));
    return IntfPtr<IXMLSzukajRoot>(core::New<TXMLSzukajRoot>(doc, xmlDocGetRootElement(doc->Doc())));
}

} // namespace lookup
