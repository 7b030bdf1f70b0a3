#pragma once

// Builds small newer-model definitions in code, the way the XML loader hands values
// to elements: attributes first, then value holders by name, then child elements.

#include "core/xml/valueholders.h"
#include "model/newer/fielddefs.h"
#include "model/newer/fieldrectangle.h"
#include "model/newer/formdefinition.h"
#include "model/newer/graphics.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <vector>

namespace builders {

using platform::IntfPtr;
using Holder = IntfPtr<core::ITarn2LIBInterfacedObjectForStructureXML>;

inline Holder Text(const QString& value)
{
    auto* h = core::New<core::TTarn2LIBString>();
    h->SetValue(value);
    return Holder(h->AsStructureXML());
}

inline Holder Int(int32_t value)
{
    auto* h = core::New<core::TTarn2LIBInteger>();
    h->SetValue(value);
    return Holder(h->AsStructureXML());
}

inline Holder Bool(bool value)
{
    auto* h = core::New<core::TTarn2LIBBoolean>();
    h->SetValue(value);
    return Holder(h->AsStructureXML());
}

inline Holder Double(double value)
{
    auto* h = core::New<core::TTarn2LIBDouble>();
    h->SetValue(value);
    return Holder(h->AsStructureXML());
}

inline Holder Point(core::TPoint value)
{
    auto* h = core::New<core::TTarn2LIBPoint>();
    h->SetValue(value);
    return Holder(h->AsStructureXML());
}

inline Holder Points(std::initializer_list<core::TPoint> points)
{
    auto* h = core::New<core::TTarn2LIBPointDynArray>(core::TPoints(points));
    return Holder(h->AsStructureXML());
}

inline Holder Ints(std::initializer_list<int32_t> items)
{
    auto* h = core::New<core::TTarn2LIBIntegerDynArray>();
    for (int32_t i : items)
        h->Add(i);
    return Holder(h->AsStructureXML());
}

// A text list read from comma text, as the loader reads one.
inline Holder Texts(const QString& commaText)
{
    auto* h = core::New<core::TTarn2LIBStringDynArray>();
    h->AddValue(commaText);
    return Holder(h->AsStructureXML());
}

// A new element of class T with an optional ID, kept alive by the returned pointer.
template <class T>
T* Make(std::vector<Holder>& keep, int32_t id = 0)
{
    T* element = core::New<T>();
    keep.emplace_back(element->AsStructureXML());
    if (id != 0)
        element->AddAttribute(QStringLiteral("ID"), QString::number(id));
    return element;
}

// Hands a loaded child to its parent as the loader does.
inline int32_t Add(core::TTarn2LIBInterfacedObjectForStructureXML* parent,
                   core::TTarn2LIBInterfacedObjectForStructureXML* child, const QString& name = {})
{
    child->SetParent(parent);
    return parent->AddElement(child->AsStructureXML(), name);
}

inline int32_t Value(core::TTarn2LIBInterfacedObjectForStructureXML* element, const QString& name, const Holder& value)
{
    return element->AddElement(value.Get(), name);
}

// A form definition with a drawing and a field container, each element registered.
struct TFormFixture
{
    std::vector<Holder> keep;
    model::TVKD5DefinicjaFormularza* def = nullptr;
    model::TVKD5DefinicjaRysunkuFormularza* drawing = nullptr;
    model::TVKD5DefinicjaPolDanych* fields = nullptr;

    TFormFixture()
    {
        def = Make<model::TVKD5DefinicjaFormularza>(keep);
        drawing = Make<model::TVKD5DefinicjaRysunkuFormularza>(keep);
        Add(def, drawing, QStringLiteral("GRAPHICS"));
        fields = Make<model::TVKD5DefinicjaPolDanych>(keep);
        Add(def, fields, QStringLiteral("FIELDSDEF"));
    }

    // Registers every element below the drawing and the field container, as the
    // loader does after reading.
    void RegisterAll()
    {
        RegisterTree(drawing);
        RegisterTree(fields);
    }
    void RegisterTree(model::TVKD5ElementFormularza* element)
    {
        def->AddElement(element->AsElement());
        if (model::IVKD5ElementZlozony* composite = element->AsComposite())
            for (int32_t i = 0; i < composite->ElementyCount(); ++i)
                if (auto* child = model::ObjectAs<model::TVKD5ElementFormularza>(composite->GetElementy(i)))
                    RegisterTree(child);
    }

    template <class T>
    T* Field(const QString& symbol, std::initializer_list<int32_t> graphicIds = {})
    {
        T* field = Make<T>(keep);
        Value(field, QStringLiteral("S"), Text(symbol));
        if (graphicIds.size() > 0)
            Value(field, QStringLiteral("GID"), Ints(graphicIds));
        Add(fields, field);
        return field;
    }
};

} // namespace builders
