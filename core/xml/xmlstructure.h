#pragma once

#include "core/xml/simplexml.h"
#include "core/xml/valueholders.h"
#include "platform/runtime/object.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace platform {
class TStringList;
}

namespace core {

class TTarn2LibXMLStructure;

// One attribute that an element may carry, by its names (a long and a short one,
// typically). Counts and value types are declared for readers; nothing enforces them.
class TTarn2LibXMLStructureAttribute : public platform::TObject
{
public:
    TTarn2LibXMLStructureAttribute(const QStringList& AXMLNames, const std::vector<int32_t>& AVTypes, int32_t AMin,
                                   int32_t AMax);

    const QStringList& XMLNames() const { return FXMLNames; }
    // Variant type codes (256: string).
    const std::vector<int32_t>& VTypes() const { return FVTypes; }
    int32_t Min() const { return FMin; }
    int32_t Max() const { return FMax; }
    // True when one of the names equals AUpperName once upper-cased (a to z).
    bool HasUpperName(const QString& AUpperName) const;

private:
    int32_t FMax;
    int32_t FMin;
    std::vector<int32_t> FVTypes;
    QStringList FXMLNames;
    QStringList FUpperNames;
};

// One element definition: the class created for each occurrence, the names that
// select it, the attributes that may also be written as child elements, and the
// schema of its own children.
class TTarn2LibXMLStructureNode : public platform::TObject
{
public:
    TTarn2LibXMLStructureNode(TStructureXMLClass AObjectClass, const QStringList& AXMLNames, int32_t AMin,
                              int32_t AMax);
    ~TTarn2LibXMLStructureNode() override;

    // Registers a child element in this element's schema (made on first use).
    TTarn2LibXMLStructureNode* AddXMLStructureNode(TStructureXMLClass AObjectClass, const QStringList& AXMLNames,
                                                   int32_t AMin, int32_t AMax);
    virtual bool AddXMLAttribute(const QStringList& AXMLNames, const std::vector<int32_t>& AVTypes, int32_t AMin,
                                 int32_t AMax);
    // True when an attribute definition lists the name (compared upper-cased, a to z).
    bool XMLAttributeExists(const QString& AXMLName) const;
    // The definition itself, for chained registrations.
    TTarn2LibXMLStructureNode* MainObject() { return this; }

    TStructureXMLClass ObjectClass() const { return FObjectClass; }
    const QStringList& XMLNames() const { return FXMLNames; }
    int32_t Min() const { return FMin; }
    int32_t Max() const { return FMax; }
    // The schema of the children; null while no child is registered.
    TTarn2LibXMLStructure* XMLStructure() const { return FXMLStructure.get(); }
    int32_t AttributeCount() const { return int32_t(FAttributes.size()); }
    TTarn2LibXMLStructureAttribute* Attributes(int32_t index) const { return FAttributes.at(size_t(index)).get(); }

private:
    std::vector<std::unique_ptr<TTarn2LibXMLStructureAttribute>> FAttributes;
    int32_t FMax;
    int32_t FMin;
    TStructureXMLClass FObjectClass;
    QStringList FXMLNames;
    std::unique_ptr<TTarn2LibXMLStructure> FXMLStructure;
};

// One level of a schema: element names (found without regard to case) to their
// definitions, which the level owns.
class TTarn2LibXMLStructure : public platform::TObject
{
public:
    TTarn2LibXMLStructure();
    ~TTarn2LibXMLStructure() override;

    // Adds a definition under every given name. A name already registered at this
    // level raises EListError; the definition and the names before it stay.
    virtual TTarn2LibXMLStructureNode* RegisterNode(TStructureXMLClass AObjectClass, const QStringList& AXMLNames,
                                                    int32_t AMin, int32_t AMax);
    // Null when the name is not registered at this level.
    TTarn2LibXMLStructureNode* FindXMLName(const QString& AXMLName) const;

    // The definitions in registration order.
    int32_t Count() const { return int32_t(FList.size()); }
    TTarn2LibXMLStructureNode* Nodes(int32_t index) const { return FList.at(size_t(index)).get(); }

private:
    std::unique_ptr<platform::TStringList> FFindList;
    std::vector<std::unique_ptr<TTarn2LibXMLStructureNode>> FList;
    // Names looked up before, as written, with what was found: a document repeats a
    // few names many times. Emptied when a name is registered.
    mutable QHash<QString, TTarn2LibXMLStructureNode*> FFound;
};

// The process-wide schema: null until the first RegisterXMLStructureNode creates it.
TTarn2LibXMLStructure* GlobalXMLStructure();
// Registers a top-level element in the process-wide schema.
TTarn2LibXMLStructureNode* RegisterXMLStructureNode(TStructureXMLClass AObjectClass, const QStringList& AXMLNames,
                                                    int32_t AMin, int32_t AMax);
// Shutdown (and reset for tests): frees the process-wide schema.
void DoneGlobalXMLStructure();

// Builds objects from an XML text by a schema: one object per recognised element,
// made by its definition's class, given its text, its attributes and its completed
// children in document order. Content errors never raise: each Polish message is
// collected once (without regard to case); errors of the parser and of the objects'
// hooks pass to the caller. A loader may be reused; its errors accumulate.
class TTarn2LibXMLLoader : public platform::TObject
{
public:
    using IElement = ITarn2LIBInterfacedObjectForStructureXML;

    explicit TTarn2LibXMLLoader(platform::IntfPtr<ITarn2LIBSimpleXMLParser> AXMLParser);
    ~TTarn2LibXMLLoader() override;

    // Loads the whole text of the lines; the object of the top element, or null (also
    // when the parser or the schema is null).
    virtual platform::IntfPtr<IElement> LoadFromXML(const platform::TStringList& AStrings,
                                                    TTarn2LibXMLStructure* AXMLStructure);
    // Attaches a loaded child: -1 for a null child, else the parent's AddElement.
    virtual int32_t AddChildElement(IElement* AParent, IElement* AChild, const QString& AXMLName);
    // Loads one element and everything under it; null when it is not recognised.
    virtual platform::IntfPtr<IElement> LoadNode(IElement* AParent, ITarn2LIBSimpleXMLNode* ANode,
                                                 TTarn2LibXMLStructure* AXMLStructure);
    // Runs once at the end of every LoadFromXML; does nothing here.
    virtual void AfterLoad();

    // Appends the text unless the list holds it already.
    void AddError(const QString& AErrText);
    int32_t ErrorCount() const;
    // Raises EListError outside 0 .. ErrorCount - 1.
    QString GetErrors(int32_t index) const;

    const platform::IntfPtr<ITarn2LIBSimpleXMLParser>& XMLParser() const { return FXMLParser; }

private:
    struct CaseInsensitiveLess
    {
        bool operator()(const QString& a, const QString& b) const;
    };

    std::unique_ptr<platform::TStringList> FErrors;
    std::set<QString, CaseInsensitiveLess> FErrorSet;
    platform::IntfPtr<ITarn2LIBSimpleXMLParser> FXMLParser;
};

} // namespace core
