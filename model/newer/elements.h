#pragma once

// The element base of the newer form model, layers and composite elements.

#include "interfaces/vkd5intf.h"
#include "model/newer/cachedcast.h"

#include <QString>
#include <vector>

namespace model {

// The form definition's interfaces, which the model implements.
using interfaces::IVKD5Brush;
using interfaces::IVKD5DefinicjaFormularza;
using interfaces::IVKD5DefinicjaPolaDanych;
using interfaces::IVKD5DefinicjaPolDanych;
using interfaces::IVKD5DefinicjaRysunkuFormularza;
using interfaces::IVKD5DefinicjaRysunkuStrony;
using interfaces::IVKD5DefinicjaSekcjiDanych;
using interfaces::IVKD5ElementFormularza;
using interfaces::IVKD5ElementGraficzny;
using interfaces::IVKD5ElementGraficznyZlozony;
using interfaces::IVKD5ElementZlozony;
using interfaces::IVKD5FieldRectangle;
using interfaces::IVKD5Figure;
using interfaces::IVKD5Font;
using interfaces::IVKD5Layer;
using interfaces::IVKD5ListaDefinicjiSekcjiDanych;
using interfaces::IVKD5Pen;

using StructureXML = core::ITarn2LIBInterfacedObjectForStructureXML;
using StructureXMLPtr = platform::IntfPtr<core::ITarn2LIBInterfacedObjectForStructureXML>;

class TVKD5DefinicjaFormularza;
class TVKD5ElementGraficzny;
class TVKD5AtrybutGraficzny;

// The object behind an interface of this model, as class T; null when it is none or
// of another class.
template <class T, class I>
T* ObjectAs(I* intf)
{
    if (!intf)
        return nullptr;
    if constexpr (requires { intf->MainObject(); })
        return CachedCast<T>(intf->MainObject());
    else
        return CachedCast<T>(intf); // the marker interfaces of composites
}
template <class T, class I>
T* ObjectAs(const platform::IntfPtr<I>& intf)
{
    return ObjectAs<T>(intf.Get());
}

// Implements for classes of this model whose new interfaces bring a second copy of
// the element operations: the copies go to Base's implementation, so a class
// overrides each operation once for all its interfaces.
template <class Base, class... Intfs>
class ImplementsElement : public core::ImplementsStructureXML<Base, Intfs...>
{
public:
    using core::ImplementsStructureXML<Base, Intfs...>::ImplementsStructureXML;
    platform::IntfPtr<IVKD5ElementFormularza> FindByID(int32_t AID) override { return Base::FindByID(AID); }
    int32_t GetID() override { return Base::GetID(); }
};

// The same for classes below a composite.
template <class Base, class... Intfs>
class ImplementsComposite : public ImplementsElement<Base, Intfs...>
{
public:
    using ImplementsElement<Base, Intfs...>::ImplementsElement;
    int32_t ElementyCount() override { return Base::ElementyCount(); }
    platform::IntfPtr<IVKD5ElementFormularza> GetElementy(int32_t Index) override { return Base::GetElementy(Index); }
    int32_t RemoveElement(IVKD5ElementFormularza* AElement) override { return Base::RemoveElement(AElement); }
};

class TVKD5InterfacedObject : public core::TTarn2LIBInterfacedObjectForStructureXML
{ };

// Every definition element: an ID read from the "ID" attribute (0 = none).
class TVKD5ElementFormularza : public core::ImplementsStructureXML<TVKD5InterfacedObject, IVKD5ElementFormularza>
{
public:
    bool AddAttribute(const QString& AName, const QString& AValue) override;
    // Copies the parent link only; descendants add their own values.
    virtual void Assign(TVKD5ElementFormularza* Source);
    platform::IntfPtr<IVKD5ElementFormularza> FindByID(int32_t AID) override;
    int32_t GetID() override { return FID; }
    int32_t ID() const { return FID; }
    void SetID(int32_t Value) { FID = Value; }

    // The form definition above this element, through the chain of parents.
    TVKD5DefinicjaFormularza* DefinicjaFormularza();

    // This object as the element interface (the class may implement it several times).
    IVKD5ElementFormularza* AsElement() { return this; }
    // The composite interface of composites of either kind; null for other elements.
    virtual IVKD5ElementZlozony* AsComposite() { return nullptr; }
    // Cheap class checks for the loader, which asks them of every element read.
    virtual TVKD5ElementGraficzny* AsGraphicElement() { return nullptr; }
    virtual TVKD5AtrybutGraficzny* AsAttribute() { return nullptr; }

protected:
    int32_t FID = 0;
};

class TVKD5AtrybutGraficzny : public TVKD5ElementFormularza
{
public:
    TVKD5AtrybutGraficzny* AsAttribute() override { return this; }
};

class TVKD5Layer : public ImplementsElement<TVKD5AtrybutGraficzny, IVKD5Layer>
{
public:
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    QString GetCaption() override { return FCaption; }
    QString GetSymbol() override { return FSymbol; }
    void SetCaption(const QString& Value) { FCaption = Value; }
    void SetSymbol(const QString& Value) { FSymbol = Value; }

private:
    QString FCaption;
    QString FSymbol;
};

// The children of a composite: counted references, each child's parent link set to
// the owner. Shared by the composite element and the composite graphic element.
class TElementList
{
public:
    explicit TElementList(core::TTarn2LIBInterfacedObjectForStructureXML* AOwner) : FOwner(AOwner) { }
    // Clears the parent link of every child; children referenced elsewhere live on.
    ~TElementList();

    int32_t Count() const { return int32_t(FItems.size()); }
    StructureXML* Item(int32_t Index) const;
    platform::IntfPtr<IVKD5ElementFormularza> Element(int32_t Index) const;
    // Appends; -1 for none.
    int32_t Add(StructureXML* AElement);
    // Inserts a definition element at Index; -1 for none or another kind of object.
    int32_t Insert(StructureXML* AElement, int32_t Index);
    // Appends without changing the child's parent link.
    void Append(StructureXML* AElement);
    // The first child answering AID, searching subtrees in list order.
    platform::IntfPtr<IVKD5ElementFormularza> FindByID(int32_t AID) const;
    // Removes AElement from the list or from a nested composite; its position, or -1.
    int32_t Remove(IVKD5ElementFormularza* AElement);
    void Delete(int32_t Index);
    int32_t IndexOf(const StructureXML* AElement) const;

private:
    core::TTarn2LIBInterfacedObjectForStructureXML* FOwner;
    std::vector<StructureXMLPtr> FItems;
};

// An element with children (the form definition, its drawing, the field-definition
// container, the data-section list).
class TVKD5ElementZlozony : public ImplementsElement<TVKD5ElementFormularza, IVKD5ElementZlozony>
{
public:
    TVKD5ElementZlozony() : FListaElementow(this) { }

    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    platform::IntfPtr<IVKD5ElementFormularza> FindByID(int32_t AID) override;
    int32_t ElementyCount() override { return FListaElementow.Count(); }
    platform::IntfPtr<IVKD5ElementFormularza> GetElementy(int32_t Index) override;
    int32_t RemoveElement(IVKD5ElementFormularza* AElement) override;

    TElementList& Elementy() { return FListaElementow; }
    IVKD5ElementZlozony* AsComposite() override { return static_cast<ImplementsElement*>(this); }

protected:
    TElementList FListaElementow;
};

// The object's own structure interface: one pointer per object, whatever interface
// it arrived through (null stays null).
StructureXML* CanonicalStructure(StructureXML* AElement);
// The element class behind an interface, or null.
TVKD5ElementFormularza* ElementObject(StructureXML* AElement);

// Helpers for reading value holders by name.
bool HolderText(StructureXML* AElement, QString& Value);
bool HolderInteger(StructureXML* AElement, int32_t& Value);
bool HolderBoolean(StructureXML* AElement, bool& Value);
bool HolderDouble(StructureXML* AElement, double& Value);

// Comma text split with the runtime's rule (items separated by commas or by any
// character up to the blank; double quotes keep both).
QStringList CommaTextItems(const QString& AText);

} // namespace model
