/*
 * Fills field definitions from named nodes and ties each field to the form elements that belong to
 * it. A typed field tries its own node names first and passes the rest to the common field class,
 * which passes what it does not know further down. Element IDs met while reading are only stored;
 * LinkGraphicElements() turns them into references later, once the field can reach the form
 * definition and the elements exist. The links live in a list without duplicates, backed by a hash
 * index when the list grows long.
 */
#include "model/newer/fielddefs.h"

#include "model/newer/fieldrectangle.h"
#include "model/newer/formdefinition.h"

namespace model {

using platform::IntfPtr;

namespace {

bool Named(const QString& AXMLName, const char16_t* shortName, const char16_t* longName)
{
    // Whole names are compared, case included, so short names that begin alike, such as S and SV,
    // do not collide.
    return AXMLName == QStringView(shortName) || AXMLName == QStringView(longName);
}

bool HolderDateTime(StructureXML* AElement, platform::TDateTime& Value)
{
    auto* h = CachedCast<core::ITarn2LIBTDateTime>(AElement);
    if (!h)
        return false;
    Value = h->GetValue();
    return true;
}

// A float setting as currency: the value times 10,000, rounded half to even.
bool HolderCurrency(StructureXML* AElement, platform::Currency& Value)
{
    double value = 0;
    platform::Currency result;
    // The conversion goes through a local, so a number that does not fit the currency range leaves
    // Value untouched. A setting of 2.5 is held as 25,000 units.
    if (!HolderDouble(AElement, value) || !platform::Currency::TryFromExtended(value, result))
        return false;
    Value = result;
    return true;
}

} // namespace

// --- TVKD5DefinicjaPolaDanych -------------------------------------------------------------

int32_t TVKD5DefinicjaPolaDanych::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    struct TextName
    {
        const char16_t* shortName;
        const char16_t* longName;
        QString* target;
    };
    // The table holds addresses of this object's members, so it is built anew on each call.
    const TextName texts[] = {
        {u"SV", u"SYMBOLVISIBLE", &FSymbolForUser},   {u"TV", u"TEXTVISIBLE", &FDefaultText},
        {u"CP", u"CAPTION", &FCaptionForUser},        {u"LS", u"DATALINKSYMBOLS", &FDataLinkSymbols},
        {u"DS", u"DATASECTION", &FDataSectionSymbol},
    };
    QString text;
    // The symbol is kept out of the table because it has to pass through SetSymbol(), which
    // informs the container.
    if (Named(AXMLName, u"S", u"SYMBOL") && HolderText(AElement, text)) {
        SetSymbol(text);
        return 0;
    }
    // The holder check writes straight into the member and leaves it alone on a type mismatch;
    // such a node then falls through to the base class.
    for (const TextName& n : texts)
        if (Named(AXMLName, n.shortName, n.longName) && HolderText(AElement, *n.target))
            return 0;
    if (Named(AXMLName, u"NE", u"NOEDIT") && HolderBoolean(AElement, FNoEdit))
        return 0;
    if (Named(AXMLName, u"GID", u"GRAPHICID")) {
        if (auto* ids = CachedCast<core::ITarn2LIBIntegerDynArray>(AElement)) {
            // Keeps a reference to the array that was read, not a copy. A later node of this name
            // replaces it.
            FTempGraphicsID = ids;
            return 0;
        }
    }
    return ImplementsElement::AddElement(AElement, AXMLName);
}

void TVKD5DefinicjaPolaDanych::Assign(TVKD5ElementFormularza* Source)
{
    // Runs first because it takes over the source's parent link, and SetSymbol() below uses that
    // link to find the container to notify.
    ImplementsElement::Assign(Source);
    auto* source = CachedCast<TVKD5DefinicjaPolaDanych>(Source);
    if (!source)
        return;
    FCaptionForUser = source->FCaptionForUser;
    FDefaultText = source->FDefaultText;
    FNoEdit = source->FNoEdit;
    SetSymbol(source->FSymbol);
    FSymbolForUser = source->FSymbolForUser;
    // Adds to the links already present instead of replacing them; LinkElement() skips elements
    // that are linked already.
    for (const IntfPtr<IVKD5ElementFormularza>& element : source->FListaSkojarzonychElementow)
        LinkElement(element.Get());
    FTempGraphicsID = nullptr;
    if (source->FTempGraphicsID) {
        // The copy needs an array of its own, because UnlinkElement() edits the array in place and
        // would otherwise change the source's IDs too.
        FTempGraphicsID = core::New<core::TTarn2LIBIntegerDynArray>();
        FTempGraphicsID->Assign(source->FTempGraphicsID.Get());
    }
}

IntfPtr<IVKD5DefinicjaSekcjiDanych> TVKD5DefinicjaPolaDanych::GetDataSection()
{
    // Only the section's symbol is stored, and the section is looked up on each call. The result
    // is null without a symbol, outside a form definition, or when the definition has no section
    // list.
    if (FDataSectionSymbol.isEmpty())
        return nullptr;
    TVKD5DefinicjaFormularza* def = DefinicjaFormularza();
    if (!def)
        return nullptr;
    IntfPtr<IVKD5ListaDefinicjiSekcjiDanych> sections = def->GetListaDefinicjiSekcjiDanych();
    return sections ? sections->FindByIDSection(FDataSectionSymbol) : nullptr;
}

IntfPtr<IVKD5ElementFormularza> TVKD5DefinicjaPolaDanych::GetElementSkojarzony(int32_t Index)
{
    if (Index < 0 || Index >= ElementSkojarzonyCount())
        return nullptr;
    return FListaSkojarzonychElementow[size_t(Index)];
}

void TVKD5DefinicjaPolaDanych::SetSymbol(const QString& Value)
{
    // Setting the same symbol again does not disturb the container. On a real change the member is
    // written first, so the container already sees the new symbol when it is called.
    if (Value == FSymbol)
        return;
    FSymbol = Value;
    if (auto* container = CachedCast<TVKD5DefinicjaPolDanych>(FParent))
        container->SymbolChanged();
}

core::ITarn2LIBIntegerDynArray* TVKD5DefinicjaPolaDanych::GetTempGraphicsID()
{
    // Created on first request, so callers get an array even if none was read. The field keeps the
    // reference; the caller receives a plain pointer.
    if (!FTempGraphicsID)
        FTempGraphicsID = core::New<core::TTarn2LIBIntegerDynArray>();
    return FTempGraphicsID.Get();
}

void TVKD5DefinicjaPolaDanych::LinkElement(IVKD5ElementFormularza* AElement)
{
    if (!AElement)
        return;
    // One object can be reached through several interface pointers, so links are told apart by the
    // object behind them.
    const platform::TObject* identity = AElement->MainObject();
    if (LinkedPosition(identity) >= 0)
        return;
    FListaSkojarzonychElementow.emplace_back(AElement);
    // A filled index must learn of each new link, because lookups then no longer scan the list. An
    // empty one is built when the list first passes the limit: if that were 8, the ninth link
    // would build it.
    if (!FLinked.isEmpty())
        FLinked.insert(identity, int32_t(FListaSkojarzonychElementow.size() - 1));
    else if (FListaSkojarzonychElementow.size() > kLinkedScanLimit)
        IndexLinked();
}

int32_t TVKD5DefinicjaPolaDanych::LinkedPosition(const platform::TObject* AIdentity) const
{
    // An empty index means the list is short enough to scan. Both ways return the position in the
    // list, or -1.
    if (!FLinked.isEmpty())
        return FLinked.value(AIdentity, -1);
    for (size_t i = 0; i < FListaSkojarzonychElementow.size(); ++i)
        if (FListaSkojarzonychElementow[i]->MainObject() == AIdentity)
            return int32_t(i);
    return -1;
}

void TVKD5DefinicjaPolaDanych::IndexLinked()
{
    // Rebuilds from scratch. At or below the limit the index stays empty, which sends
    // LinkedPosition() back to scanning.
    FLinked.clear();
    if (FListaSkojarzonychElementow.size() <= kLinkedScanLimit)
        return;
    FLinked.reserve(qsizetype(FListaSkojarzonychElementow.size()));
    for (size_t i = 0; i < FListaSkojarzonychElementow.size(); ++i)
        FLinked.insert(FListaSkojarzonychElementow[i]->MainObject(), int32_t(i));
}

void TVKD5DefinicjaPolaDanych::UnlinkElement(IVKD5ElementFormularza* AElement)
{
    if (!AElement)
        return;
    const int32_t position = LinkedPosition(AElement->MainObject());
    if (position < 0)
        return;
    FListaSkojarzonychElementow.erase(FListaSkojarzonychElementow.begin() + position);
    // The erase moved each later element down by one, so the positions in the index no longer
    // hold.
    IndexLinked();
    const int32_t id = AElement->GetID();
    // An ID of 0 stands for none, so there is no stored entry to take out.
    if (id == 0 || !FTempGraphicsID)
        return;
    IntfPtr<core::ITarn2LIBIntegerDynArray> kept(core::New<core::TTarn2LIBIntegerDynArray>());
    bool dropped = false;
    for (int32_t i = 0; i < FTempGraphicsID->Count(); ++i) {
        const int32_t item = FTempGraphicsID->GetItem(i);
        // Only the first occurrence goes: unlinking ID 5 from 5, 7, 5 leaves 7, 5.
        if (!dropped && item == id)
            dropped = true;
        else
            kept->Add(item);
    }
    // Refilling the existing array, not swapping it, keeps pointers handed out by
    // GetTempGraphicsID() valid.
    FTempGraphicsID->Assign(kept.Get());
}

void TVKD5DefinicjaPolaDanych::LinkGraphicElements()
{
    // Call this when the field has its parent and the elements are in the tree, since the search
    // starts at the form definition. Without stored IDs or a definition nothing happens. The IDs
    // stay stored afterwards, and a repeated call adds no second link.
    if (!FTempGraphicsID)
        return;
    TVKD5DefinicjaFormularza* def = DefinicjaFormularza();
    if (!def)
        return;
    const int32_t count = FTempGraphicsID->Count();
    for (int32_t i = 0; i < count; ++i) {
        IntfPtr<IVKD5ElementFormularza> element = def->FindByID(FTempGraphicsID->GetItem(i));
        // An ID that no element answers is passed over, and the remaining ones are still linked.
        if (!element)
            continue;
        LinkElement(element.Get());
        // A field rectangle also gets a link back to this field; other elements are linked in one
        // direction only.
        if (auto* rectangle = ObjectAs<TVKD5FieldRectangle>(element))
            rectangle->SetDefinicjaPolaDanych(this);
    }
}

TVKD5DefinicjaPolaDanych* TVKD5DefinicjaPolaDanych::NewInstance() const
{
    return core::New<TVKD5DefinicjaPolaDanych>();
}

// --- typed fields -------------------------------------------------------------------------

int32_t TVKD5StringField::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    // As in the other typed fields, a node counts as read only if both name and holder type fit.
    // Otherwise it reaches the common field class, and the member keeps its value.
    if (Named(AXMLName, u"V", u"VALUE") && HolderText(AElement, FDefaultValue))
        return 0;
    if (Named(AXMLName, u"M", u"MASK") && HolderText(AElement, FMask))
        return 0;
    if (Named(AXMLName, u"ML", u"MAXLENGTH") && HolderInteger(AElement, FMaxLength))
        return 0;
    return TVKD5DefinicjaPolaDanych::AddElement(AElement, AXMLName);
}

int32_t TVKD5NumberSettings::Read(StructureXML* AElement, const QString& AXMLName, bool& named)
{
    // The flag reports whether the name belongs to these settings, separately from success. A
    // ROUND node without a double holder gives -1 with named true; a MIN node gives -1 with named
    // false.
    named = true;
    if (Named(AXMLName, u"R", u"ROUND"))
        return HolderDouble(AElement, Round) ? 0 : -1;
    if (Named(AXMLName, u"D", u"DEC"))
        return HolderInteger(AElement, Dec) ? 0 : -1;
    if (Named(AXMLName, u"RT", u"ROUNDTYPE")) {
        int32_t value = 0;
        if (!HolderInteger(AElement, value))
            return -1;
        RoundType = TVKD5RoundType(value);
        return 0;
    }
    if (Named(AXMLName, u"TC", u"THOUSANDCHAR"))
        return HolderText(AElement, ThousandChar) ? 0 : -1;
    if (Named(AXMLName, u"DC", u"DECCHAR"))
        return HolderText(AElement, DecimalChar) ? 0 : -1;
    named = false;
    return -1;
}

int32_t TVKD5FloatField::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    if (Named(AXMLName, u"V", u"VALUE") && HolderDouble(AElement, FDefaultValue))
        return 0;
    if (Named(AXMLName, u"N", u"MIN") && HolderDouble(AElement, FMin))
        return 0;
    if (Named(AXMLName, u"X", u"MAX") && HolderDouble(AElement, FMax))
        return 0;
    bool named = false;
    // Only the result decides here, so a settings node with an unsuitable holder is offered to the
    // base class as well.
    if (FSettings.Read(AElement, AXMLName, named) == 0)
        return 0;
    return TVKD5DefinicjaPolaDanych::AddElement(AElement, AXMLName);
}

int32_t TVKD5CurrencyField::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    // The three amounts arrive as doubles. One outside the currency range is treated like a wrong
    // holder, so the earlier amount stays.
    if (Named(AXMLName, u"V", u"VALUE") && HolderCurrency(AElement, FDefaultValue))
        return 0;
    if (Named(AXMLName, u"N", u"MIN") && HolderCurrency(AElement, FMin))
        return 0;
    if (Named(AXMLName, u"X", u"MAX") && HolderCurrency(AElement, FMax))
        return 0;
    bool named = false;
    if (FSettings.Read(AElement, AXMLName, named) == 0)
        return 0;
    return TVKD5DefinicjaPolaDanych::AddElement(AElement, AXMLName);
}

int32_t TVKD5OrdinalField::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    if (Named(AXMLName, u"V", u"VALUE") && HolderInteger(AElement, FDefaultValue))
        return 0;
    if (Named(AXMLName, u"N", u"MIN") && HolderInteger(AElement, FMin))
        return 0;
    if (Named(AXMLName, u"X", u"MAX") && HolderInteger(AElement, FMax))
        return 0;
    // The thousands character is the one number setting stored here, so the field reads it itself
    // instead of using TVKD5NumberSettings.
    if (Named(AXMLName, u"TC", u"THOUSANDCHAR") && HolderText(AElement, FThousandChar))
        return 0;
    // Definitions may carry a rounding step for whole numbers; it means nothing here.
    int32_t ignored = 0;
    // Returning 0 marks the node as handled, so it does not travel on to the base class. This
    // applies to integer holders only.
    if (Named(AXMLName, u"R", u"ROUND") && HolderInteger(AElement, ignored))
        return 0;
    return TVKD5DefinicjaPolaDanych::AddElement(AElement, AXMLName);
}

int32_t TVKD5DateField::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    if (Named(AXMLName, u"V", u"VALUE") && HolderDateTime(AElement, FDefaultValue))
        return 0;
    if (Named(AXMLName, u"N", u"MIN") && HolderDateTime(AElement, FMin))
        return 0;
    if (Named(AXMLName, u"X", u"MAX") && HolderDateTime(AElement, FMax))
        return 0;
    // DC means the date separator here, while number fields read the same short name as the
    // decimal character. The meaning of a short name depends on the field type.
    if (Named(AXMLName, u"DC", u"DATECHAR") && HolderText(AElement, FDateChar))
        return 0;
    if (Named(AXMLName, u"F", u"DATEFORMAT") && HolderText(AElement, FDateFormat))
        return 0;
    return TVKD5DefinicjaPolaDanych::AddElement(AElement, AXMLName);
}

int32_t TVKD5BooleanField::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    if (Named(AXMLName, u"V", u"VALUE") && HolderBoolean(AElement, FDefaultValue))
        return 0;
    // G is matched as a whole name, so a GID node still reaches the common field class and its
    // list of element IDs.
    if (Named(AXMLName, u"G", u"GROUP") && HolderInteger(AElement, FGroup))
        return 0;
    if (Named(AXMLName, u"BI", u"BITSID") && HolderInteger(AElement, FBitsID))
        return 0;
    return TVKD5DefinicjaPolaDanych::AddElement(AElement, AXMLName);
}

} // namespace model
