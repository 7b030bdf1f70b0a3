// The document as XML for outside use: the form and each field with its type,
// symbols, caption, state, data link and texts, sub-fields nested under their main
// field as well.

#include "calc/document/tecla3document.h"
#include "calc/fields/tecla3field_.h"
#include "calc/fields/tecla3fieldalias.h"
#include "core/xml/simplexml.h"
#include "core/xml/xmltext.h"
#include "platform/runtime/text.h"

namespace calc::document {

using core::ITarn2LIBSimpleXMLNode;
using platform::IntfPtr;

namespace {

// The field whose data link a field shows: an alias shows its parent's.
TTecla3Field& LinkOwner(TTecla3Field& Field)
{
    // Climbs from alias to alias until it reaches a field that is no alias. An alias without a
    // parent field stands for itself, so the caller gets a field in each case. The chain of
    // parents must not loop.
    if (auto* alias = dynamic_cast<TTecla3FieldAlias*>(&Field); alias && alias->ParentDataField())
        return LinkOwner(*alias->ParentDataField());
    return Field;
}

void WriteDataLinkElement(interfaces::IFormularzeZUV_DataLink& Link, ITarn2LIBSimpleXMLNode& Parent)
{
    IntfPtr<ITarn2LIBSimpleXMLNode> node = Parent.AddChildNode(QStringLiteral("DATALINK"));
    node->AddAttribute(QStringLiteral("SECTIONID"), Link.GetSectionID());
    node->AddAttribute(QStringLiteral("SECTIONNAME"), Link.GetSectionName());
    const int32_t count = Link.LinkSymbolCount();
    for (int32_t i = 0; i < count; ++i)
        node->AddChildNode(QStringLiteral("SYMBOL"), platform::DecodeCp1250(Link.GetLinkSymbols(i)));
}

void WriteFieldElement(TTecla3Field& Field, ITarn2LIBSimpleXMLNode& Parent)
{
    IntfPtr<ITarn2LIBSimpleXMLNode> node = Parent.AddChildNode(QStringLiteral("FIELD"));
    node->AddAttribute(QStringLiteral("TYPE"), int32_t(Field.ValueType()));
    const QString symbol = Field.Symbol();
    node->AddAttribute(QStringLiteral("SYMBOL"), symbol);
    // A missing USERSYMBOL means that it equals SYMBOL. CAPTION, NOEDIT and HIDDEN are likewise
    // left out when there is nothing to tell.
    if (const QString user = Field.UserSymbol(); user != symbol)
        node->AddAttribute(QStringLiteral("USERSYMBOL"), user);
    if (const QString caption = Field.Caption(); !caption.isEmpty())
        node->AddAttribute(QStringLiteral("CAPTION"), caption);
    if (Field.DoNoEdit())
        node->AddAttribute(QStringLiteral("NOEDIT"), QStringLiteral("1"));
    if (!Field.Visible())
        node->AddAttribute(QStringLiteral("HIDDEN"), QStringLiteral("1"));
    // Only the link comes from the owner; symbol, caption, state and texts are asked of the field
    // itself. The link is tested before use, so a null one writes no DATALINK.
    if (TTecla3Field& owner = LinkOwner(Field); owner.HasDefaultDataLink())
        if (const auto link = owner.DefaultDataLink())
            WriteDataLinkElement(*link, *node);
    const QString value = Field.GetTextValue();
    if (!value.isEmpty())
        node->AddChildNode(QStringLiteral("VALUE"), value);
    if (const QString input = Field.GetInputText(); input != value && !input.isEmpty())
        node->AddChildNode(QStringLiteral("INTEXT"), input);
    // Unlike INTEXT, an empty displayed text is written when it differs from the value. With value
    // "5", input "5" and an empty displayed text, the field gets VALUE and OUTTEXT but no INTEXT.
    if (Field.GetJestTekstWyswietlany())
        if (const QString output = Field.GetOutputText(); output != value)
            node->AddChildNode(QStringLiteral("OUTTEXT"), output);
    // An alias has no sub-fields of its own (its list is its parent's).
    const int32_t subs = Field.SubFieldCount(false);
    // The list is asked for only when the count is above zero, so a field without sub-fields ends
    // the recursion here.
    for (int32_t i = 0; i < subs; ++i)
        WriteFieldElement(*Field.GetSubFieldList()->Items(i), *node);
}

} // namespace

void TTecla3Fields::WriteFormElement(const QString& Name, ITarn2LIBSimpleXMLNode& Parent)
{
    IntfPtr<ITarn2LIBSimpleXMLNode> node = Parent.AddChildNode(Name);
    node->AddAttribute(QStringLiteral("SYMBOL"), GetSymbol());
    if (const QString alias = GetAlias(); !alias.isEmpty())
        node->AddAttribute(QStringLiteral("ALIAS"), alias);
    // A true flag is -1 here, while the flags of a field are "1" or missing.
    node->AddAttribute(QStringLiteral("EDEKLARACJE"), DigXExists() ? -1 : 0);
    const int32_t count = FieldCount();
    for (int32_t i = 0; i < count; ++i)
        WriteFieldElement(*Field(i), *node);
    // This engine has no child documents nor their descriptions.
}

QString TTecla3Fields::GetSpecification()
{
    UpdatePolaFormul();
    IntfPtr<core::ITarn2LIBSimpleXMLParser> parser = core::GetSimpleXMLParser(true);
    // Without a parser from the call above one is made here, as the root node is taken from it
    // below.
    if (!parser)
        parser = core::NewIntf<core::ITarn2LIBSimpleXMLParser, core::TTarn2LIBSimpleXMLParser>(QString(), true, true);
    // The form hangs under the parser's root node and must be complete before the text is taken.
    WriteFormElement(QStringLiteral("FORM"), *parser->GetNode());
    return core::FormatXMLText(parser->GetXML(), true);
}

} // namespace calc::document
