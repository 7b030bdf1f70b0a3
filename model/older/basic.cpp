/*
 * Carries out the common groundwork of the older model: reading parameters from XML, counting
 * references, linking components and issuing IDs. LoadFromStrings parses a text and hands the
 * first child under the root to LoadFromNode; LoadParamsFromNode turns one element's text into
 * typed values for AddParamValues. Failures on both paths end in AddErr, which keeps the text only
 * where a class such as the manager overrides it. Components hold paired lists, receivers on one
 * side and senders on the other, and both sides must change together because the destructor walks
 * them.
 */
#include "model/older/basic.h"

#include "model/diagnostics.h"
#include "model/older/classesregister.h"
#include "model/older/classinfo_p.h"
#include "model/older/paramtext.h"
#include "model/older/xmlparser.h"

#include "platform/runtime/exception.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/variant.h"

#include <algorithm>

namespace model {

namespace {

// The type message of the first item that the key's type does not accept; the
// reader's own text when every item converts.
QString BadParamMessage(const QStringList& Items, uint16_t ValueType, const QString& Name, const QString& Fallback)
{
    // Runs the conversions a second time, after AddParamValues has thrown. Items that passed the
    // first time as value names are converted here too, so their type message comes out.
    for (const QString& item : Items) {
        platform::Variant value;
        QString error;
        ParamTextToVariant(item, ValueType, Name, value, error);
        if (!error.isEmpty())
            return error;
    }
    return Fallback;
}

} // namespace

// ---------------------------------------------------------------------------
// TVKD2Basic

VKD2_CLASS_IMPL(TVKD2Basic)

void TVKD2Basic::AddErr(const QString&)
{ }

bool TVKD2Basic::AddParamValues(const QString&, const TVariants&)
{
    return true;
}

void TVKD2Basic::Clear()
{ }

bool TVKD2Basic::GetParamValues(int, QString&, TVariants& Values, bool&)
{
    // ASymbol and IsNull stay as the caller set them, so a caller must give them a value
    // beforehand.
    Values.clear();
    return true;
}

bool TVKD2Basic::LoadFromNode(TVKD2XMLParser&, const TXMLNode&)
{
    return true;
}

bool TVKD2Basic::LoadFromStrings(const platform::TStringList& AStrings)
{
    // 1.
    TVKD2XMLParser parser;
    try {
        parser.CheckXML(AStrings);
        // 2.
        const TXMLNode root = parser.FindNode(QStringLiteral("ROOT"));
        // Thrown inside the try on purpose of sharing the handler below: a missing root is
        // reported with the same prefix as malformed XML.
        if (!root)
            throw platform::Exception(QStringLiteral("Brak elementu ROOT"));
        // 3.
        if (root.HasChildNodes())
            return LoadFromNode(parser, root.FirstChild());
        // A root without children answers false with no message through AddErr.
        return false;
    } catch (const platform::Exception& e) {
        // 4. Only the runtime's exceptions are reading errors; anything else passes.
        AddErr(QStringLiteral("XML Parser: Błąd w pliku XML: \r\n\r\n") + e.Message());
        return false;
    }
}

bool TVKD2Basic::LoadParamsFromNode(const TXMLNode& XMLNode, TVKD2ClassesRegister* RegisterList)
{
    // 1.
    if (!XMLNode.IsTextElement())
        return false;
    const QString name = XMLNode.NodeName();
    const TVKD2BasicClass cls = ClassType();
    // 2.
    const QStringList items = SplitParamText(XMLNode.Text());
    // 3.
    const uint16_t valueType = RegisterList ? RegisterList->ValueTypeByName(cls, name) : 0;
    // One value per item, in the same order; a type of 0 stands for no register or an unknown key.
    TVariants values;
    values.reserve(size_t(items.size()));
    for (const QString& item : items) {
        // Tested before converting, since a value name would otherwise be forced into the key's
        // type and reported as an error.
        if (RegisterList && RegisterList->IsValueKeyName(cls, item)) {
            values.emplace_back(item);
            continue;
        }
        platform::Variant value;
        QString error;
        // An item that fails is still pushed below, so positions hold: "1,x,3" gives three values
        // and the third stays third.
        ParamTextToVariant(item, valueType, name, value, error);
        if (!error.isEmpty())
            AddErr(error);
        values.push_back(std::move(value));
    }
    // 4. The answer is not looked at: a key the class does not have is ignored.
    // A value name standing where the key takes a number reaches the reader as
    // text, which it cannot convert: that parameter is reported and skipped, and
    // reading goes on.
    try {
        AddParamValues(name, values);
    } catch (const platform::EVariantError& e) {
        AddErr(BadParamMessage(items, valueType, name, e.Message()));
    }
    // 5.
    return true;
}

void TVKD2Basic::SaveToStrings(platform::TStringList&, bool, bool)
{ }

void TVKD2Basic::SetResInstance(uintptr_t)
{ }

int64_t TVKD2Basic::_AddRef()
{
    return ++FRef;
}

int64_t TVKD2Basic::_ReleaseRef()
{
    return --FRef;
}

void BasicAddRef(TVKD2Basic* obj)
{
    if (obj)
        obj->_AddRef();
}

TVKD2Basic* BasicRelease(TVKD2Basic* obj, bool AFree)
{
    if (!obj)
        return nullptr;
    // Only a fall to exactly 0 frees. An object nobody took a reference of goes from 0 to -1 and
    // stays alive. Without AFree an object at 0 is handed back, and the caller is then responsible
    // for it.
    if (obj->_ReleaseRef() == 0 && AFree) {
        delete obj;
        return nullptr;
    }
    return obj;
}

// ---------------------------------------------------------------------------
// TVKD2IDBasic

VKD2_CLASS_IMPL(TVKD2IDBasic)

void TVKD2IDBasic::SetID(int Value)
{
    FID = Value;
}

bool TVKD2IDBasic::LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode)
{
    const bool result = TVKD2Basic::LoadFromNode(XMLParser, ActualNode);
    // Without the attribute the present ID stays; text that is not a number gives 0. SetID is
    // virtual, so an override sees the ID that was read.
    if (ActualNode.HasAttribute(QStringLiteral("ID")))
        SetID(platform::StrToIntDef(ActualNode.Attribute(QStringLiteral("ID")), 0));
    return result;
}

// ---------------------------------------------------------------------------
// TVKD2BasicComponent

TVKD2BasicComponent::TVKD2BasicComponent(TVKD2BasicComponent* AOwner) : FOwner(AOwner)
{
    // The owner later frees its components with delete, so an owned component must have been
    // created with new.
    if (FOwner)
        FOwner->FComponents.push_back(this);
}

TVKD2BasicComponent::~TVKD2BasicComponent()
{
    FComponentState |= csDestroying;
    // Derived parts of this object are already gone here, so whoever is told may use only what the
    // base classes hold. Step 4 stands outside the try so that the owner's list loses this pointer
    // even when an observer throws.
    try {
        // 1.
        if (FOwner)
            FOwner->Notification(this, TOperation::opRemove);
        // 2.
        if (FFreeNotifies) {
            // Both sides of the link are undone before the receiver is told, and the end of the
            // list is read afresh each round, so a receiver may change the lists while it is being
            // told.
            while (!FFreeNotifies->empty()) {
                TVKD2BasicComponent* receiver = FFreeNotifies->back();
                FFreeNotifies->pop_back();
                Unlist(receiver->FNotifiedBy, this);
                receiver->Notification(this, TOperation::opRemove);
            }
            FFreeNotifies.reset();
        }
        // Senders this one listens to forget it.
        while (!FNotifiedBy.empty()) {
            TVKD2BasicComponent* sender = FNotifiedBy.back();
            FNotifiedBy.pop_back();
            if (sender->FFreeNotifies)
                Unlist(*sender->FFreeNotifies, this);
        }
        // 3. Each owned component leaves this list as it goes.
        while (!FComponents.empty()) {
            TVKD2BasicComponent* component = FComponents.back();
            // The component's own destructor tells its owner anyway; dropping the owner from its
            // receivers keeps it from being told twice.
            component->RemoveFreeNotification(this);
            delete component;
            // Normally the component has unlisted itself. One that was also a receiver of this
            // object's free notifications has already set its FOwner to null, so it skips that
            // step; without this pop the loop would delete the same pointer again.
            if (!FComponents.empty() && FComponents.back() == component)
                FComponents.pop_back();
        }
    } catch (...) {
        // An observer that throws must not take the destructor with it.
        platform::LogCurrentException(lcModel(), "TVKD2BasicComponent: freeing the owned components");
    }
    // 4.
    if (FOwner)
        Unlist(FOwner->FComponents, this);
}

VKD2_CLASS_IMPL(TVKD2BasicComponent)

void TVKD2BasicComponent::Unlist(std::vector<TVKD2BasicComponent*>& list, TVKD2BasicComponent* item)
{
    // Searches from the end, where the destructor's last-first order finds its item at once. In a,
    // b, c with item b, the base of the reverse iterator points at c, and the base of the next one
    // at b, which is the element to erase.
    const auto it = std::find(list.rbegin(), list.rend(), item);
    if (it != list.rend())
        list.erase(std::next(it).base());
}

void TVKD2BasicComponent::Notification(TVKD2BasicComponent* AComponent, TOperation Operation)
{
    // The handler runs before any link is cut, so it can still read Owner.
    if (FOnNotification)
        FOnNotification(this, AComponent, Operation);
    if (Operation == TOperation::opRemove) {
        if (AComponent == FOwner)
            FOwner = nullptr;
        RemoveFreeNotification(AComponent);
    }
}

void TVKD2BasicComponent::FreeNotification(TVKD2BasicComponent* AComponent)
{
    if (!AComponent)
        return;
    if (!FFreeNotifies)
        FFreeNotifies = std::make_unique<std::vector<TVKD2BasicComponent*>>();
    // A receiver is listed once however often it asks, so it is told once.
    if (std::find(FFreeNotifies->begin(), FFreeNotifies->end(), AComponent) != FFreeNotifies->end())
        return;
    FFreeNotifies->push_back(AComponent);
    AComponent->FNotifiedBy.push_back(this);
}

void TVKD2BasicComponent::RemoveFreeNotification(TVKD2BasicComponent* AComponent)
{
    if (!FFreeNotifies || !AComponent)
        return;
    const auto it = std::find(FFreeNotifies->begin(), FFreeNotifies->end(), AComponent);
    if (it == FFreeNotifies->end())
        return;
    FFreeNotifies->erase(it);
    Unlist(AComponent->FNotifiedBy, this);
}

// ---------------------------------------------------------------------------
// TVKD2BasicManager

TVKD2BasicManager::TVKD2BasicManager(TVKD2BasicComponent* AOwner)
    : TVKD2BasicComponent(AOwner), FErrors(std::make_unique<platform::TStringList>())
{ }

TVKD2BasicManager::~TVKD2BasicManager() = default;

VKD2_CLASS_IMPL(TVKD2BasicManager)

void TVKD2BasicManager::AddErr(const QString& AErrText)
{
    FErrors->Add(AErrText);
}

int TVKD2BasicManager::NewID()
{
    // 0 means no ID is known yet. With the base's empty UpdateMaxID the first ID is 1; after
    // RegisterID(7) on a fresh manager the next is 8.
    if (FMaxID == 0)
        UpdateMaxID();
    return ++FMaxID;
}

void TVKD2BasicManager::RegisterID(int AID)
{
    if (AID > FMaxID)
        FMaxID = AID;
}

void TVKD2BasicManager::UpdateMaxID()
{ }

void TUnknownElements::Add(const QString& AName)
{
    const auto it = FIndex.constFind(AName);
    if (it != FIndex.constEnd()) {
        ++FNames[*it].second;
        return;
    }
    // The size before the append is the position the new name is about to take.
    FIndex.insert(AName, FNames.size());
    FNames.emplace_back(AName, 1);
}

void TUnknownElements::Report(const std::function<QString(const QString&)>& AMessage,
                              const std::function<void(const QString&)>& AReport) const
{
    // The arg call applies to the suffix alone, so a percent sign in the message is left as it is.
    // A name met three times ends in "(razy: 3)".
    for (const auto& [name, count] : FNames)
        AReport(count == 1 ? AMessage(name) : AMessage(name) + QStringLiteral(" (razy: %1)").arg(count));
}

} // namespace model
