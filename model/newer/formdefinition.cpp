/*
 * Collects the parts of a form as they are read and answers look-ups on them by ID, symbol or
 * position. The form definition takes over the drawing, the field definitions and the data
 * sections, while the drawing passes the latter two up to the form definition when it receives
 * them itself. Header values come in as attributes or as small text and number holders.
 * Registering an element is separate from reading it and fills a position list with two hash
 * indexes. Field definitions have their own symbol index, rebuilt at the next look-up once marked
 * stale. Live definitions sit in one process-wide list, used from the main thread.
 */
#include "model/newer/formdefinition.h"

#include "core/text/intparse.h"
#include "interfaces/formcatalogueaccess.h"
#include "model/newer/fielddefs.h"
#include "model/newer/fieldrectangle.h"
#include "model/newer/graphics.h"
#include "model/newer/vkd5geometry.h"
#include "platform/runtime/diagnostics.h"

#include <algorithm>
#include <typeinfo>

namespace model {

using platform::IntfPtr;

namespace {

// The list is a function-local static, so it exists from the first call on, whichever definition
// is constructed first.
std::vector<TVKD5DefinicjaFormularza*>& LiveList()
{
    static std::vector<TVKD5DefinicjaFormularza*> list;
    return list;
}

// The comparison is case-sensitive and treats both names alike, so it does not matter that some
// callers pass the long name first.
bool Named(const QString& AXMLName, const char16_t* shortName, const char16_t* longName)
{
    return AXMLName == QStringView(shortName) || AXMLName == QStringView(longName);
}

// The parsed value is used only when parsing succeeds, so a caller cannot tell a written 0 from
// text that is no number.
int32_t IntOrZero(const QString& text)
{
    int32_t value = 0;
    return core::TryStrToIntOrHex(text, value) ? value : 0;
}

} // namespace

// The reference is to the list itself, not a copy. Creating or destroying a definition while
// looping over it changes the vector and invalidates the loop's iterators.
const std::vector<TVKD5DefinicjaFormularza*>& LiveDefinitions()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    return LiveList();
}

void RegisterLiveDefinition(TVKD5DefinicjaFormularza* ADefinition)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    LiveList().push_back(ADefinition);
}

// The order of the remaining definitions is kept, and a definition that is not in the list changes
// nothing.
void UnregisterLiveDefinition(TVKD5DefinicjaFormularza* ADefinition)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    auto& list = LiveList();
    list.erase(std::remove(list.begin(), list.end(), ADefinition), list.end());
}

// --- TVKD5DefinicjaFormularza ---------------------------------------------------------------

TVKD5DefinicjaFormularza* TVKD5DefinicjaFormularza::FromInterface(IVKD5DefinicjaFormularza* ADef)
{
    if (!ADef)
        return nullptr;
    // An object of exactly this class is recognised by comparing types alone; a derived class
    // fails that comparison and is left to CachedCast.
    platform::TObject* object = ADef->MainObject();
    if (typeid(*object) == typeid(TVKD5DefinicjaFormularza))
        return static_cast<TVKD5DefinicjaFormularza*>(object);
    return CachedCast<TVKD5DefinicjaFormularza>(object);
}

TVKD5DefinicjaFormularza::TVKD5DefinicjaFormularza()
{
    RegisterLiveDefinition(this);
}

TVKD5DefinicjaFormularza::~TVKD5DefinicjaFormularza()
{
    // The parent is cleared only where it is still this definition, so a part that has meanwhile
    // been given another parent keeps it.
    UnregisterLiveDefinition(this);
    // Parts that outlive the definition must not point back at it.
    for (const StructureXMLPtr& part : {FDefinicjaPolDanych, FDefinicjaRysunkuFormularza})
        if (auto* element = ElementObject(part.Get()); element && element->Parent() == this)
            element->SetParent(nullptr);
}

bool TVKD5DefinicjaFormularza::AddAttribute(const QString& AName, const QString& AValue)
{
    // The base class gets the first say: a name it accepts never reaches the comparisons below.
    if (TVKD5ElementFormularza::AddAttribute(AName, AValue))
        return true;
    if (AName == u"SYMBOL" || AName == u"S") {
        FSymbol = AValue;
        return true;
    }
    if (AName == u"VERSION" || AName == u"V") {
        FVersion = AValue;
        return true;
    }
    return false;
}

// Sorts a part by its class first, then by its XML name. The drawing is both remembered and added
// to the child list; field definitions, sections and header values are only stored in their own
// members and answer 0. Whatever matches nothing goes to the composite as an ordinary child.
int32_t TVKD5DefinicjaFormularza::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    TVKD5ElementFormularza* element = ElementObject(AElement);
    if (auto* drawing = CachedCast<TVKD5DefinicjaRysunkuFormularza>(element)) {
        FDefinicjaRysunkuFormularza = drawing->AsStructureXML();
        FDrawing = drawing;
        // The page numbers may have been read before the drawing. They are applied here for that
        // order and in the DEFPAGESNUM branch for the opposite one, so either order of the text
        // works.
        ApplyDefaultPageNumbers();
        return FListaElementow.Add(AElement);
    }
    if (auto* fields = CachedCast<TVKD5DefinicjaPolDanych>(element)) {
        SetDefinicjaPolDanych(fields);
        return 0;
    }
    if (auto* sections = CachedCast<IVKD5ListaDefinicjiSekcjiDanych>(element)) {
        SetListaDefinicjiSekcjiDanych(sections);
        return 0;
    }

    QString text;
    if (HolderText(AElement, text)) {
        QChar* target = nullptr;
        if (Named(AXMLName, u"DECIMALCHAR", u"DC"))
            target = &FDefaultDecimalChar;
        else if (Named(AXMLName, u"THOUSANDCHAR", u"TC"))
            target = &FDefaultThousadChar;
        else if (Named(AXMLName, u"DATECHAR", u"DTC"))
            target = &FDefaultDateChar;
        if (target) {
            // An empty text keeps the default, such as ',' for the decimal character, and of a
            // longer text only the first character counts.
            if (!text.isEmpty())
                *target = text[0];
            return 0;
        }
        if (Named(AXMLName, u"DATEFORMAT", u"DTF")) {
            if (!text.isEmpty())
                FDefaultDateFormat = text;
            return 0;
        }
        struct TextName
        {
            const char16_t* longName;
            const char16_t* shortName;
            QString* target;
        };
        const TextName texts[] = {
            {u"FORMULCAPTION", u"C", &FCaption},
            {u"FORMULSHORTCAPTION", u"SC", &FShortCaption},
            {u"FORMULFAMILYSHORTCAPTION", u"FFSC", &FFamilyShortCaption},
            {u"FORMULFAMILYSYMBOL", u"FFS", &FFamilySymbol},
        };
        // Unlike the separator characters and the date format, an empty text here does overwrite
        // the stored value.
        for (const TextName& n : texts) {
            if (Named(AXMLName, n.longName, n.shortName)) {
                *n.target = text;
                return 0;
            }
        }
        if (Named(AXMLName, u"DEFPAGESNUM", u"DP")) {
            // A written item "12,3" stands for page drawing 12 having number 3.
            FDefPagesNum = CommaTextItems(text);
            for (QString& item : FDefPagesNum)
                item.replace(u',', u'=');
            if (FDrawing)
                ApplyDefaultPageNumbers();
            return 0;
        }
        if (Named(AXMLName, u"DEFPAGESNUMDUALMODE", u"DPL")) {
            FDefPagesNumDualMode = CommaTextItems(text);
            return 0;
        }
    }
    int32_t number = 0;
    if (HolderInteger(AElement, number)) {
        if (Named(AXMLName, u"FORMULVERSION", u"FV")) {
            FFormulInternalVersion = number;
            return 0;
        }
        if (Named(AXMLName, u"TESTVERSION", u"TV")) {
            // Only 1 marks a test version; 0, 2 or any other number gives false.
            FFormulTestVersion = number == 1;
            return 0;
        }
    }
    return ImplementsComposite::AddElement(AElement, AXMLName);
}

void TVKD5DefinicjaFormularza::SetDefinicjaPolDanych(TVKD5DefinicjaPolDanych* Value)
{
    // The plain pointer and the interface pointer must change together: the first gives direct
    // access to the class, the second refers to the same object for the destructor. Null clears
    // both.
    FFields = Value;
    FDefinicjaPolDanych = Value ? Value->AsStructureXML() : nullptr;
}

void TVKD5DefinicjaFormularza::SetListaDefinicjiSekcjiDanych(IVKD5ListaDefinicjiSekcjiDanych* Value)
{
    FListaDefinicjiSekcjiDanych = Value;
}

void TVKD5DefinicjaFormularza::ApplyDefaultPageNumbers()
{
    // Does nothing until both the drawing and the numbers are there, which lets the callers run it
    // in either order.
    if (!FDrawing || FDefPagesNum.isEmpty())
        return;
    for (const QString& item : FDefPagesNum) {
        // For "12=3" the '=' is at index 2, so the name is "12" and the value "3": the page
        // drawing with ID 12 gets number 3. An ID that is not found, or belongs to something other
        // than a page drawing, is skipped.
        const qsizetype eq = item.indexOf(u'=');
        const QString name = eq < 0 ? item : item.left(eq);
        const QString value = eq < 0 ? QString() : item.mid(eq + 1);
        IntfPtr<IVKD5ElementFormularza> found = FDrawing->FindByID(IntOrZero(name));
        if (auto* page = ObjectAs<TVKD5DefinicjaRysunkuStrony>(found))
            page->SetPageNumber(IntOrZero(value));
    }
}

int32_t TVKD5DefinicjaFormularza::AddElement(IVKD5ElementFormularza* AElement)
{
    if (!AElement)
        return -1;
    // Elements are told apart by their main object rather than by the interface pointer passed in.
    // Registering the same object again adds nothing and returns its first position.
    const platform::TObject* identity = AElement->MainObject();
    if (auto it = FPositions.constFind(identity); it != FPositions.constEnd())
        return it.value();
    const int32_t position = int32_t(FListaWszystkichElementowFormularza.size());
    const int32_t id = AElement->GetID();
    FListaWszystkichElementowFormularza.emplace_back(CanonicalStructure(AElement));
    // The ID is stored as it was at registration. RebuildPositions works from this copy, so the
    // list and the IDs must always grow and shrink together.
    FRegisteredID.push_back(id);
    FPositions.insert(identity, position);
    // An element with ID 0 gets a position but no index entry. Registering IDs 5, 0, 5 gives
    // positions 0, 1 and 2, and FindByID(5) then answers with position 2, because insert replaces
    // the earlier entry.
    if (id != 0)
        FListaSzybkiegoSzukaniaByID.insert(id, position);
    return position;
}

void TVKD5DefinicjaFormularza::ReserveElements(int32_t Count)
{
    // A negative count is raised to 0 before the conversion to size_t, which would otherwise turn
    // it into a huge size.
    const size_t n = size_t(std::max(Count, 0));
    FListaWszystkichElementowFormularza.reserve(n);
    FRegisteredID.reserve(n);
    FPositions.reserve(qsizetype(n));
    FListaSzybkiegoSzukaniaByID.reserve(qsizetype(n));
}

IntfPtr<IVKD5ElementFormularza> TVKD5DefinicjaFormularza::FindByID(int32_t AID)
{
    auto it = FListaSzybkiegoSzukaniaByID.constFind(AID);
    if (AID == 0 || it == FListaSzybkiegoSzukaniaByID.constEnd())
        return nullptr;
    // With several elements of one ID the one registered last answers.
    TVKD5ElementFormularza* element = ElementObject(FListaWszystkichElementowFormularza[size_t(it.value())].Get());
    return IntfPtr<IVKD5ElementFormularza>(element ? element->AsElement() : nullptr);
}

// Takes the element out of the child list and out of the registration. The result is that of the
// child list, even when the element was only registered.
int32_t TVKD5DefinicjaFormularza::RemoveElement(IVKD5ElementFormularza* AElement)
{
    if (!AElement)
        return -1;
    // Removal from the child list may release a reference, yet AElement is still asked for its
    // main object afterwards; this reference keeps it alive until the end.
    IntfPtr<IVKD5ElementFormularza> keep(AElement);
    const int32_t result = ImplementsComposite::RemoveElement(AElement);
    const platform::TObject* identity = AElement->MainObject();
    auto it = FPositions.constFind(identity);
    if (it == FPositions.constEnd())
        return result;
    const int32_t position = it.value();
    FListaWszystkichElementowFormularza.erase(FListaWszystkichElementowFormularza.begin() + position);
    FRegisteredID.erase(FRegisteredID.begin() + position);
    // Every element behind the erased one has moved down by one, so both hashes hold wrong
    // positions until they are rebuilt.
    RebuildPositions();
    return result;
}

void TVKD5DefinicjaFormularza::RebuildPositions()
{
    FPositions.clear();
    FListaSzybkiegoSzukaniaByID.clear();
    // Going upwards lets the last element of a repeated ID win, as at registration. With IDs 5, 0,
    // 5 and the last one removed, ID 5 leads to position 0 again.
    for (size_t i = 0; i < FListaWszystkichElementowFormularza.size(); ++i) {
        FPositions.insert(FListaWszystkichElementowFormularza[i]->MainObject(), int32_t(i));
        if (const int32_t id = FRegisteredID[i]; id != 0)
            FListaSzybkiegoSzukaniaByID.insert(id, int32_t(i));
    }
}

IntfPtr<interfaces::IFormEntryAccess> TVKD5DefinicjaFormularza::FormZUV_Param()
{
    return FFormZUV_Param;
}

void TVKD5DefinicjaFormularza::SetFormZUV_Param(interfaces::IFormEntryAccess* Value)
{
    FFormZUV_Param = Value;
}

void TVKD5DefinicjaFormularza::SetHelp(const QString& AHelpURL, bool AHelpExists)
{
    FHelpURL = AHelpURL;
    FHelpExists = AHelpExists;
}

IntfPtr<IVKD5DefinicjaPolDanych> TVKD5DefinicjaFormularza::GetDefinicjaPolDanych()
{
    return IntfPtr<IVKD5DefinicjaPolDanych>(FFields ? FFields->AsFieldDefinitions() : nullptr);
}

IntfPtr<IVKD5DefinicjaRysunkuFormularza> TVKD5DefinicjaFormularza::GetDefinicjaRysunkuFormularza()
{
    return IntfPtr<IVKD5DefinicjaRysunkuFormularza>(FDrawing ? FDrawing->AsDrawing() : nullptr);
}

IntfPtr<IVKD5ListaDefinicjiSekcjiDanych> TVKD5DefinicjaFormularza::GetListaDefinicjiSekcjiDanych()
{
    return FListaDefinicjiSekcjiDanych;
}

// Prefers the family caption, then the short caption up to its first '(', then the whole short
// caption, each in square brackets.
QString TVKD5DefinicjaFormularza::GetHeaderCaptionForErr()
{
    if (!FFamilyShortCaption.isEmpty())
        return u'[' + FFamilyShortCaption + u']';
    const qsizetype p = FShortCaption.indexOf(u'(') + 1; // 1-based, 0 for none
    // At least two characters must stand before the bracket. "AB(3)" gives p = 3 and "[AB]";
    // "A(3)" gives p = 2 and stays "[A(3)]".
    if (p > 2)
        return u'[' + FShortCaption.left(p - 1) + u']';
    return u'[' + FShortCaption + u']';
}

// --- TVKD5DefinicjaRysunkuFormularza --------------------------------------------------------

int32_t TVKD5DefinicjaRysunkuFormularza::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    TVKD5ElementFormularza* element = ElementObject(AElement);
    auto* fields = CachedCast<TVKD5DefinicjaPolDanych>(element);
    auto* sections = CachedCast<IVKD5ListaDefinicjiSekcjiDanych>(element);
    if (fields || sections) {
        // They belong to the form definition, wherever the text puts them.
        if (TVKD5DefinicjaFormularza* def = DefinicjaFormularza()) {
            // The parent is changed as well as the storage, so the part belongs to the form
            // definition and not to the drawing that received it.
            element->SetParent(def);
            if (fields)
                def->SetDefinicjaPolDanych(fields);
            else
                def->SetListaDefinicjiSekcjiDanych(sections);
        }
        return 0;
    }
    return ImplementsComposite::AddElement(AElement, AXMLName);
}

int32_t TVKD5DefinicjaRysunkuFormularza::RemoveElement(IVKD5ElementFormularza* AElement)
{
    if (!AElement)
        return -1;
    // Counterpart of AddElement: field definitions and sections are not put in the drawing's own
    // child list there, so removing them clears the form definition's member instead.
    TVKD5ElementFormularza* element = ElementObject(AElement);
    const bool fields = CachedCast<TVKD5DefinicjaPolDanych>(element) != nullptr;
    if (fields || CachedCast<IVKD5ListaDefinicjiSekcjiDanych>(element)) {
        if (TVKD5DefinicjaFormularza* def = DefinicjaFormularza()) {
            if (fields)
                def->SetDefinicjaPolDanych(nullptr);
            else
                def->SetListaDefinicjiSekcjiDanych(nullptr);
        }
        return 0;
    }
    return ImplementsComposite::RemoveElement(AElement);
}

IntfPtr<IVKD5Layer> TVKD5DefinicjaRysunkuFormularza::GetLayers(int32_t Index)
{
    // An index outside the list gives null rather than an error.
    if (Index < 0 || Index >= LayerCount())
        return nullptr;
    return FLayerList[size_t(Index)];
}

IntfPtr<IVKD5Layer> TVKD5DefinicjaRysunkuFormularza::LayerBySymbol(const QString& ASymbol)
{
    // The first layer with the symbol answers. Each entry is used without a null check, so
    // AssignLayers must be given no null layers.
    for (const IntfPtr<IVKD5Layer>& layer : FLayerList)
        if (layer->GetSymbol() == ASymbol)
            return layer;
    return nullptr;
}

void TVKD5DefinicjaRysunkuFormularza::AssignLayers(const std::vector<IntfPtr<IVKD5Layer>>& ALayers)
{
    FLayerList = ALayers;
}

// --- TVKD5DefinicjaPolDanych ------------------------------------------------------------------

int32_t TVKD5DefinicjaPolDanych::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    // The index is touched only after the child list has accepted the element, and only while it
    // is valid; a stale index picks the new field up in Reindex. A symbol already present keeps
    // its earlier field, so the first definition goes on answering.
    const int32_t result = ImplementsComposite::AddElement(AElement, AXMLName);
    if (result >= 0 && FIndexValid)
        if (auto* field = CachedCast<TVKD5DefinicjaPolaDanych>(ElementObject(AElement)))
            if (!FBySymbol.contains(field->Symbol()))
                FBySymbol.insert(field->Symbol(), field);
    return result;
}

void TVKD5DefinicjaPolDanych::Reindex()
{
    FBySymbol.clear();
    // Walking from the end lets an earlier field overwrite a later one of the same symbol, which
    // leaves the first in list order, the same rule AddElement keeps.
    for (int32_t i = FListaElementow.Count() - 1; i >= 0; --i)
        if (auto* field = CachedCast<TVKD5DefinicjaPolaDanych>(ElementObject(FListaElementow.Item(i))))
            FBySymbol.insert(field->Symbol(), field);
    FIndexValid = true;
}

TVKD5DefinicjaPolaDanych* TVKD5DefinicjaPolDanych::FieldBySymbol(const QString& ASymbol)
{
    // Rebuilding waits until a look-up needs it, so a run of removals or symbol changes costs one
    // rebuild at most.
    if (!FIndexValid)
        Reindex();
    return FBySymbol.value(ASymbol, nullptr);
}

IntfPtr<IVKD5DefinicjaPolaDanych> TVKD5DefinicjaPolDanych::FindBySymbol(const QString& ASymbol)
{
    TVKD5DefinicjaPolaDanych* field = FieldBySymbol(ASymbol);
    return IntfPtr<IVKD5DefinicjaPolaDanych>(field ? field->AsFieldDefinition() : nullptr);
}

void TVKD5DefinicjaPolDanych::Forget(StructureXML* AElement)
{
    auto* field = CachedCast<TVKD5DefinicjaPolaDanych>(ElementObject(AElement));
    // Removing a duplicate that the index does not point to leaves the index correct, so only the
    // loss of the answering field makes it stale.
    if (field && FIndexValid && FBySymbol.value(field->Symbol(), nullptr) == field)
        FIndexValid = false; // a later definition of the same symbol may answer now
}

// Removes one definition, the first of the symbol. If a second one exists, the next look-up finds
// that one.
void TVKD5DefinicjaPolDanych::RemoveBySymbol(const QString& ASymbol)
{
    TVKD5DefinicjaPolaDanych* field = FieldBySymbol(ASymbol);
    if (!field)
        return;
    const int32_t index = FListaElementow.IndexOf(field->AsStructureXML());
    // Holds the definition through Forget and the deletion, since the list may have had the last
    // reference to it.
    StructureXMLPtr keep(FListaElementow.Item(index));
    // Must come before the deletion: the index stores plain pointers, and marking it stale keeps
    // later look-ups from returning the removed field.
    Forget(keep.Get());
    FListaElementow.Delete(index);
}

int32_t TVKD5DefinicjaPolDanych::RemoveElement(IVKD5ElementFormularza* AElement)
{
    IntfPtr<IVKD5ElementFormularza> keep(AElement);
    // Any removal may concern a field of the index, directly or in a nested list.
    FIndexValid = false;
    return ImplementsComposite::RemoveElement(AElement);
}

void TVKD5DefinicjaPolDanych::LinkAllGraphicElements()
{
    // Visits direct children only; a child that is not a field definition is passed over, and
    // nested lists are not entered.
    for (int32_t i = 0; i < FListaElementow.Count(); ++i)
        if (auto* field = CachedCast<TVKD5DefinicjaPolaDanych>(ElementObject(FListaElementow.Item(i))))
            field->LinkGraphicElements();
}

} // namespace model
