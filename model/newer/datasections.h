#pragma once

// Data sections: named groups of data fields that a form definition declares under
// "DATASECTIONS", and the list that holds them.

#include "model/newer/elements.h"

namespace model {

class TVKD5DefinicjaSekcjiDanych : public ImplementsElement<TVKD5ElementFormularza, IVKD5DefinicjaSekcjiDanych>
{
public:
    // "ID" is the section's ID as text; other attributes go to the element base.
    bool AddAttribute(const QString& AName, const QString& AValue) override;
    // The element's text is the section's name.
    bool AddValue(const QString& Value) override;
    QString IDSection() override { return FIDSection; }
    QString Nazwa() override { return FName; }

private:
    QString FName;
    QString FIDSection;
};

class TVKD5ListaDefinicjiSekcjiDanych : public ImplementsComposite<TVKD5ElementZlozony, IVKD5ListaDefinicjiSekcjiDanych>
{
public:
    platform::IntfPtr<IVKD5DefinicjaSekcjiDanych> FindByIDSection(const QString& AIDSection) override;
};

} // namespace model
