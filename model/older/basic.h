#pragma once

#include "platform/runtime/object.h"
#include "platform/runtime/variant.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class TStringList;
}

namespace model {

class TVKD2Basic;
class TVKD2ClassesRegister;
class TVKD2XMLParser;
class TXMLNode;

// The values of one parameter, in the order written.
using TVariants = std::vector<platform::Variant>;

// What a class reference of the older model carries: its name and its parameterless
// constructor. Create is null for a class known to the registers by name only. Each
// class of the model has one constant of it, answered by its static StaticClass and
// its override of ClassType.
struct TVKD2ClassInfo
{
    const char* ClassName;
    TVKD2Basic* (*Create)();
};
using TVKD2BasicClass = const TVKD2ClassInfo*;

// The unknown elements met among one element's children, counted by name, so that a
// file with a great many of them gives one message per name and not one per element.
class TUnknownElements
{
public:
    void Add(const QString& AName);
    // Hands AReport each name's message, AMessage(name) with the count after it when
    // the name came more than once, in the order the names were first met.
    void Report(const std::function<QString(const QString&)>& AMessage,
                const std::function<void(const QString&)>& AReport) const;

private:
    std::vector<std::pair<QString, int64_t>> FNames;
    QHash<QString, size_t> FIndex;
};

// The persistent base object of the older model: it reads its parameters from XML
// elements and gives them back for writing. It is shared by a count of its own (not
// atomic, 0 after construction): whoever stores it takes a reference with BasicAddRef,
// and the last BasicRelease with AFree frees it. The count is 64 bits wide: a pen or
// font shared by ID across many pages gains more holders than 16 bits can count, and
// a count that wrapped would free it while elements still use it.
class TVKD2Basic : public platform::TObject
{
public:
    TVKD2Basic() = default;
    ~TVKD2Basic() override = default;

    static TVKD2BasicClass StaticClass();
    virtual TVKD2BasicClass ClassType() const { return StaticClass(); }

    // Error hook; the base drops the text.
    virtual void AddErr(const QString& AErrText);
    // Takes one parameter (the element's name as read and its values); answers whether
    // the key belongs to the class.
    virtual bool AddParamValues(const QString& AName, const TVariants& AValues);
    virtual void Clear();
    // Gives parameter number Index for writing: its key name, its values, and in
    // IsNull whether it is to be left out. The base empties the values.
    virtual bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull);
    virtual bool LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode);
    // Reads the object from a whole text: the first child of "root". A text that is
    // not well-formed, or has no "root", is reported through AddErr ("XML Parser: Błąd
    // w pliku XML: ...") and answers false.
    virtual bool LoadFromStrings(const platform::TStringList& AStrings);
    // Reads one parameter element: false when it has no text, otherwise its comma
    // list converted by the types of the register (each failure to AddErr) goes to
    // AddParamValues, and the answer is true.
    virtual bool LoadParamsFromNode(const TXMLNode& XMLNode, TVKD2ClassesRegister* RegisterList);
    // Appends the object's text; nothing here.
    virtual void SaveToStrings(platform::TStringList& AStrings, bool AFormulsDefinitions, bool AFormulData);
    // The module from which the object loads its resources; nothing here.
    virtual void SetResInstance(uintptr_t ResInstance);

    int64_t RefCount() const { return FRef; }
    int64_t _AddRef();
    int64_t _ReleaseRef();

private:
    int64_t FRef = 0;
};

// Takes a reference when obj is not nil.
void BasicAddRef(TVKD2Basic* obj);
// Drops a reference of obj (nothing for nil). With AFree, an object whose count falls
// to 0 is freed and nil is answered; otherwise obj.
TVKD2Basic* BasicRelease(TVKD2Basic* obj, bool AFree);

template <class T>
T* BasicRelease(T* obj, bool AFree)
{
    return static_cast<T*>(BasicRelease(static_cast<TVKD2Basic*>(obj), AFree));
}

// A persistent object with an integer ID, read from the element's "ID" attribute.
class TVKD2IDBasic : public TVKD2Basic
{
public:
    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }

    int ID() const { return FID; }
    virtual void SetID(int Value);

    bool LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode) override;

protected:
    int FID = 0;
};

enum class TOperation { opInsert, opRemove };

// The framework's component states, as a set of bits.
enum TComponentStateBit : uint32_t {
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csWriting = 1u << 2,
    csDestroying = 1u << 3,
    csDesigning = 1u << 4,
};
using TComponentState = uint32_t;

class TVKD2BasicComponent;
using TVKD2NotificationEvent =
    std::function<void(platform::TObject* Sender, TVKD2BasicComponent* AComponent, TOperation Operation)>;

// A persistent object with an owner: the owner frees its components when it is
// freed, and components that asked for it are told when this one goes.
class TVKD2BasicComponent : public TVKD2IDBasic
{
public:
    explicit TVKD2BasicComponent(TVKD2BasicComponent* AOwner = nullptr);
    // In order: the owner is told; every receiver of free notifications, last first,
    // is told; every owned component, last first, is freed; it leaves its owner.
    ~TVKD2BasicComponent() override;

    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }

    // Calls OnNotification; on removal forgets the owner if AComponent is it and
    // drops AComponent from the receivers of free notifications.
    virtual void Notification(TVKD2BasicComponent* AComponent, TOperation Operation);

    // AComponent will be told (Notification with opRemove) when this one is freed.
    void FreeNotification(TVKD2BasicComponent* AComponent);
    void RemoveFreeNotification(TVKD2BasicComponent* AComponent);

    TVKD2BasicComponent* Owner() const { return FOwner; }
    int ComponentCount() const { return int(FComponents.size()); }
    TVKD2BasicComponent* Components(int Index) const { return FComponents.at(size_t(Index)); }
    TComponentState ComponentState() const { return FComponentState; }
    void SetComponentState(TComponentState Value) { FComponentState = Value; }
    const TVKD2NotificationEvent& OnNotification() const { return FOnNotification; }
    void SetOnNotification(TVKD2NotificationEvent Value) { FOnNotification = std::move(Value); }

private:
    void Unlist(std::vector<TVKD2BasicComponent*>& list, TVKD2BasicComponent* item);

    std::vector<TVKD2BasicComponent*> FComponents;
    TComponentState FComponentState = 0;
    std::unique_ptr<std::vector<TVKD2BasicComponent*>> FFreeNotifies;
    // The components whose receivers this one is: they forget it when it goes first,
    // so that none of them tells a freed component.
    std::vector<TVKD2BasicComponent*> FNotifiedBy;
    TVKD2NotificationEvent FOnNotification;
    TVKD2BasicComponent* FOwner = nullptr;
};

// A component that issues element IDs and collects error texts.
class TVKD2BasicManager : public TVKD2BasicComponent
{
public:
    explicit TVKD2BasicManager(TVKD2BasicComponent* AOwner = nullptr);
    ~TVKD2BasicManager() override;

    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }

    // Appends the text to the error list.
    void AddErr(const QString& AErrText) override;
    platform::TStringList& ErrorsList() const { return *FErrors; }
    // One above the highest ID issued or in use (asks UpdateMaxID first while none is
    // known); IDs never repeat within the manager's life.
    int NewID();
    // Raises the highest ID to AID when AID is larger.
    void RegisterID(int AID);

protected:
    // Sets FMaxID from the IDs in use; nothing here.
    virtual void UpdateMaxID();

    std::unique_ptr<platform::TStringList> FErrors;
    int FMaxID = 0;
};

} // namespace model
