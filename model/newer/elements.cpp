/*
 * Reads values out of typed holder nodes, gives elements their ID and their way up to the form
 * definition, and stores the children of composites. A node passed to a composite's AddElement()
 * ends up in its TElementList, which holds a counted reference and points the child's parent link
 * at the owner. Searches and removals run down the tree through those lists, while
 * DefinicjaFormularza() climbs the parent links. Both directions depend on one canonical pointer
 * per object, since list lookups compare pointers.
 */
#include "model/newer/elements.h"

#include "core/text/intparse.h"
#include "model/newer/formdefinition.h"
#include "platform/runtime/stringlist.h"

#include <algorithm>

namespace model {

using platform::IntfPtr;

// --- holders ------------------------------------------------------------------------

bool HolderText(StructureXML* AElement, QString& Value)
{
    // Value is written only when the node is a holder of the right type. Callers can therefore
    // pass a member directly and keep its present value on false; the three readers below work the
    // same way.
    auto* h = CachedCast<core::ITarn2LIBString>(AElement);
    if (!h)
        return false;
    Value = h->GetValue();
    return true;
}

bool HolderInteger(StructureXML* AElement, int32_t& Value)
{
    auto* h = CachedCast<core::ITarn2LIBInteger>(AElement);
    if (!h)
        return false;
    Value = h->GetValue();
    return true;
}

bool HolderBoolean(StructureXML* AElement, bool& Value)
{
    auto* h = CachedCast<core::ITarn2LIBBoolean>(AElement);
    if (!h)
        return false;
    Value = h->GetValue();
    return true;
}

bool HolderDouble(StructureXML* AElement, double& Value)
{
    auto* h = CachedCast<core::ITarn2LIBDouble>(AElement);
    if (!h)
        return false;
    Value = h->GetValue();
    return true;
}

QStringList CommaTextItems(const QString& AText)
{
    platform::TStringList list;
    list.SetCommaText(AText);
    QStringList items;
    items.reserve(list.Count());
    for (int i = 0; i < list.Count(); ++i)
        items.append(list.Strings(i));
    return items;
}

// --- TVKD5ElementFormularza ------------------------------------------------------------

bool TVKD5ElementFormularza::AddAttribute(const QString& AName, const QString& AValue)
{
    // The name must match exactly. Decimal and hexadecimal text are both accepted; text that is
    // not a number gives false and leaves FID as it was.
    if (AName == u"ID") {
        int32_t id = 0;
        if (!core::TryStrToIntOrHex(AValue, id))
            return false;
        FID = id;
        return true;
    }
    return ImplementsStructureXML::AddAttribute(AName, AValue);
}

void TVKD5ElementFormularza::Assign(TVKD5ElementFormularza* Source)
{
    // Copying the link does not enter this object in the parent's list. It does let
    // DefinicjaFormularza() work on the copy at once.
    if (Source)
        FParent = Source->FParent;
}

IntfPtr<IVKD5ElementFormularza> TVKD5ElementFormularza::FindByID(int32_t AID)
{
    // An element that never received an ID holds 0, so it answers a search for 0.
    if (AID == FID)
        return IntfPtr<IVKD5ElementFormularza>(this);
    return nullptr;
}

TVKD5DefinicjaFormularza* TVKD5ElementFormularza::DefinicjaFormularza()
{
    // The climb starts at the parent, so an element never returns itself. It ends with null at the
    // top of the chain or at the first ancestor that is not an element of this model.
    core::TTarn2LIBInterfacedObjectForStructureXML* p = FParent;
    while (p) {
        if (auto* def = CachedCast<TVKD5DefinicjaFormularza>(p))
            return def;
        auto* element = CachedCast<TVKD5ElementFormularza>(p);
        if (!element)
            return nullptr;
        p = element->FParent;
    }
    return nullptr;
}

// --- TVKD5Layer ----------------------------------------------------------------------

int32_t TVKD5Layer::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    QString text;
    // A matching name with a node that is no text holder is not consumed here; it goes on to the
    // base class.
    if ((AXMLName == u"CP" || AXMLName == u"CAPTION") && HolderText(AElement, text)) {
        FCaption = text;
        return 0;
    }
    if ((AXMLName == u"S" || AXMLName == u"SYMBOL") && HolderText(AElement, text)) {
        FSymbol = text;
        return 0;
    }
    return ImplementsElement::AddElement(AElement, AXMLName);
}

// --- TElementList --------------------------------------------------------------------

namespace {

core::TTarn2LIBInterfacedObjectForStructureXML* StructureObject(StructureXML* AElement)
{
    return AElement ? CachedCast<core::TTarn2LIBInterfacedObjectForStructureXML>(AElement->MainObject()) : nullptr;
}

} // namespace

StructureXML* CanonicalStructure(StructureXML* AElement)
{
    // An object of another class has no structure interface to ask for, so its pointer comes back
    // unchanged.
    auto* obj = StructureObject(AElement);
    return obj ? obj->AsStructureXML() : AElement;
}

TVKD5ElementFormularza* ElementObject(StructureXML* AElement)
{
    return AElement ? CachedCast<TVKD5ElementFormularza>(AElement->MainObject()) : nullptr;
}

TElementList::~TElementList()
{
    // Children may outlive the list through other references, and a link left in place would lead
    // them to a destroyed owner. A child whose parent is someone else, as Append() allows, keeps
    // its link.
    for (const StructureXMLPtr& item : FItems)
        if (auto* obj = StructureObject(item.Get()); obj && obj->Parent() == FOwner)
            obj->SetParent(nullptr);
}

StructureXML* TElementList::Item(int32_t Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return FItems[size_t(Index)].Get();
}

IntfPtr<IVKD5ElementFormularza> TElementList::Element(int32_t Index) const
{
    // Children that are not elements still occupy a position, so null can come back for an index
    // within range.
    TVKD5ElementFormularza* element = ElementObject(Item(Index));
    return IntfPtr<IVKD5ElementFormularza>(element ? element->AsElement() : nullptr);
}

int32_t TElementList::Add(StructureXML* AElement)
{
    if (!AElement)
        return -1;
    auto* obj = StructureObject(AElement);
    // Storing the canonical pointer is what lets IndexOf() find the child later, whichever
    // interface the caller holds.
    FItems.emplace_back(obj ? obj->AsStructureXML() : AElement);
    if (obj)
        obj->SetParent(FOwner);
    return Count() - 1;
}

int32_t TElementList::Insert(StructureXML* AElement, int32_t Index)
{
    if (!ElementObject(AElement))
        return -1;
    // Out-of-range positions move to the nearest end: with three children, -5 inserts at 0 and 9
    // inserts at 3, after the last.
    Index = std::clamp(Index, 0, Count());
    FItems.insert(FItems.begin() + Index, StructureXMLPtr(CanonicalStructure(AElement)));
    StructureObject(AElement)->SetParent(FOwner);
    return Index;
}

void TElementList::Append(StructureXML* AElement)
{
    if (AElement)
        FItems.emplace_back(CanonicalStructure(AElement));
}

IntfPtr<IVKD5ElementFormularza> TElementList::FindByID(int32_t AID) const
{
    // A composite child checks its own ID and then its children, so the search goes depth first
    // and the earliest match wins.
    for (const StructureXMLPtr& item : FItems)
        if (TVKD5ElementFormularza* element = ElementObject(item.Get()))
            if (IntfPtr<IVKD5ElementFormularza> found = element->FindByID(AID))
                return found;
    return nullptr;
}

int32_t TElementList::IndexOf(const StructureXML* AElement) const
{
    // Compares bare pointers, so callers should pass the result of CanonicalStructure().
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Get() == AElement)
            return int32_t(i);
    return -1;
}

void TElementList::Delete(int32_t Index)
{
    if (Index < 0 || Index >= Count())
        return;
    FItems.erase(FItems.begin() + Index);
}

int32_t TElementList::Remove(IVKD5ElementFormularza* AElement)
{
    if (!AElement)
        return -1;
    // By reference first.
    if (int32_t index = IndexOf(CanonicalStructure(AElement)); index >= 0) {
        // The extra reference delays a possible destruction of the child until the vector has
        // finished closing the gap.
        StructureXMLPtr keep = FItems[size_t(index)];
        Delete(index);
        return index;
    }
    // Then by identity, and in nested composites, from the last child to the first.
    platform::TObject* target = AElement->MainObject();
    for (int32_t i = Count() - 1; i >= 0; --i) {
        StructureXML* child = FItems[size_t(i)].Get();
        if (child->MainObject() == target) {
            StructureXMLPtr keep = FItems[size_t(i)];
            Delete(i);
            return i;
        }
        TVKD5ElementFormularza* element = ElementObject(child);
        if (IVKD5ElementZlozony* composite = element ? element->AsComposite() : nullptr) {
            // The position returned is the one in the nested list, not in this one. With children
            // A and G, where G holds X first, removing X returns 0 although position 0 here is A.
            int32_t result = composite->RemoveElement(AElement);
            if (result >= 0)
                return result;
        }
    }
    return -1;
}

// --- TVKD5ElementZlozony ------------------------------------------------------------

int32_t TVKD5ElementZlozony::AddElement(StructureXML* AElement, const QString&)
{
    // The node name plays no part: any non-null node becomes a child, and the result is its
    // position.
    return FListaElementow.Add(AElement);
}

IntfPtr<IVKD5ElementFormularza> TVKD5ElementZlozony::FindByID(int32_t AID)
{
    // The qualified call tests only this object's ID, so a composite wins over a descendant with
    // the same ID.
    if (IntfPtr<IVKD5ElementFormularza> own = TVKD5ElementFormularza::FindByID(AID))
        return own;
    return FListaElementow.FindByID(AID);
}

IntfPtr<IVKD5ElementFormularza> TVKD5ElementZlozony::GetElementy(int32_t Index)
{
    return FListaElementow.Element(Index);
}

int32_t TVKD5ElementZlozony::RemoveElement(IVKD5ElementFormularza* AElement)
{
    return FListaElementow.Remove(AElement);
}

} // namespace model
