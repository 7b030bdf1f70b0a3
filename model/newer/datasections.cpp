/*
 * Fills a data section from the attributes and text of its element, and finds a section in the
 * list by comparing IDs in order.
 */
#include "model/newer/datasections.h"

namespace model {

bool TVKD5DefinicjaSekcjiDanych::AddAttribute(const QString& AName, const QString& AValue)
{
    if (AName == u"ID") {
        FIDSection = AValue;
        return true;
    }
    return ImplementsElement::AddAttribute(AName, AValue);
}

bool TVKD5DefinicjaSekcjiDanych::AddValue(const QString& Value)
{
    FName = Value;
    return true;
}

// Elements that are no data section are skipped; the first match wins, and none gives null.
platform::IntfPtr<IVKD5DefinicjaSekcjiDanych>
TVKD5ListaDefinicjiSekcjiDanych::FindByIDSection(const QString& AIDSection)
{
    for (int32_t i = 0; i < FListaElementow.Count(); ++i)
        if (auto* section = CachedCast<TVKD5DefinicjaSekcjiDanych>(ElementObject(FListaElementow.Item(i))))
            if (section->IDSection() == AIDSection)
                return platform::IntfPtr<IVKD5DefinicjaSekcjiDanych>(section);
    return nullptr;
}

} // namespace model
