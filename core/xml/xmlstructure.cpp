/*
 * Keeps a registry of element names and builds a tree of objects from parsed XML by it.
 * Registration ties names to a factory, attributes and a nested structure for the children.
 * LoadFromXML feeds the parser, then LoadNode recurses: it creates an object, gives it text,
 * attributes and children in that order, and the finished object is offered to its parent. Unknown
 * or refused names do not stop the load but are gathered as error texts. The global registry is
 * for the main thread and must be filled before a load that uses it.
 */
#include "core/xml/xmlstructure.h"

#include "platform/runtime/diagnostics.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

namespace core {

using platform::IntfPtr;

// ---------------------------------------------------------------------------
// Schema

TTarn2LibXMLStructureAttribute::TTarn2LibXMLStructureAttribute(const QStringList& AXMLNames,
                                                               const std::vector<int32_t>& AVTypes, int32_t AMin,
                                                               int32_t AMax)
    : FMax(AMax), FMin(AMin), FVTypes(AVTypes), FXMLNames(AXMLNames)
{
    // Upper-cased once here, so that HasUpperName can compare exactly without folding case at each
    // lookup.
    FUpperNames.reserve(FXMLNames.size());
    for (const QString& name : FXMLNames)
        FUpperNames.append(platform::UpperCase(name));
}

bool TTarn2LibXMLStructureAttribute::HasUpperName(const QString& AUpperName) const
{
    // The caller must pass an upper-cased name: "id" does not match a name registered as "id", but
    // "ID" does.
    return FUpperNames.contains(AUpperName);
}

TTarn2LibXMLStructureNode::TTarn2LibXMLStructureNode(TStructureXMLClass AObjectClass, const QStringList& AXMLNames,
                                                     int32_t AMin, int32_t AMax)
    : FMax(AMax), FMin(AMin), FObjectClass(AObjectClass), FXMLNames(AXMLNames)
{ }

TTarn2LibXMLStructureNode::~TTarn2LibXMLStructureNode() = default;

TTarn2LibXMLStructureNode* TTarn2LibXMLStructureNode::AddXMLStructureNode(TStructureXMLClass AObjectClass,
                                                                          const QStringList& AXMLNames, int32_t AMin,
                                                                          int32_t AMax)
{
    // The nested structure appears with the first child definition. A leaf keeps none, and
    // LoadNode then finds no definition for elements below it.
    if (!FXMLStructure)
        FXMLStructure = std::make_unique<TTarn2LibXMLStructure>();
    return FXMLStructure->RegisterNode(AObjectClass, AXMLNames, AMin, AMax);
}

bool TTarn2LibXMLStructureNode::AddXMLAttribute(const QStringList& AXMLNames, const std::vector<int32_t>& AVTypes,
                                                int32_t AMin, int32_t AMax)
{
    FAttributes.push_back(std::make_unique<TTarn2LibXMLStructureAttribute>(AXMLNames, AVTypes, AMin, AMax));
    return true;
}

bool TTarn2LibXMLStructureNode::XMLAttributeExists(const QString& AXMLName) const
{
    // Equal once upper-cased (a to z) is equal without regard to the case of a to z.
    for (const auto& attribute : FAttributes)
        for (const QString& name : attribute->XMLNames())
            if (platform::SameText(name, AXMLName))
                return true;
    return false;
}

TTarn2LibXMLStructure::TTarn2LibXMLStructure() : FFindList(std::make_unique<platform::TStringList>())
{
    // Sorting serves the Find in FindXMLName. With dupError a name already registered at this
    // level is refused, so a name leads to one definition.
    FFindList->SetSorted(true);
    FFindList->SetDuplicates(platform::TDuplicates::dupError);
}

TTarn2LibXMLStructure::~TTarn2LibXMLStructure() = default;

TTarn2LibXMLStructureNode* TTarn2LibXMLStructure::RegisterNode(TStructureXMLClass AObjectClass,
                                                               const QStringList& AXMLNames, int32_t AMin, int32_t AMax)
{
    // FList owns the node, while FFindList and FFound hold plain pointers to it. The node is
    // allocated separately, so its address stays valid as FList grows.
    FList.push_back(std::make_unique<TTarn2LibXMLStructureNode>(AObjectClass, AXMLNames, AMin, AMax));
    TTarn2LibXMLStructureNode* node = FList.back().get();
    // The cache also remembers misses; without this, a name looked up before its registration
    // would stay unknown.
    FFound.clear();
    // Alternative names lead to the same node: two names give two entries with one definition.
    for (const QString& name : AXMLNames)
        FFindList->AddObject(name, node);
    return node;
}

// Although const, a call may write to the FFound cache, so calls on one structure must not overlap
// between threads.
TTarn2LibXMLStructureNode* TTarn2LibXMLStructure::FindXMLName(const QString& AXMLName) const
{
    // Compared with the end rather than with null, because a stored null is a remembered miss.
    if (auto it = FFound.constFind(AXMLName); it != FFound.constEnd())
        return it.value();
    int index = 0;
    TTarn2LibXMLStructureNode* node =
        FFindList->Find(AXMLName, index) ? static_cast<TTarn2LibXMLStructureNode*>(FFindList->Objects(index)) : nullptr;
    // Bounded: a document of made-up names cannot grow it without end.
    if (FFound.size() < 4096)
        FFound.insert(AXMLName, node);
    // Null means the name is not registered at this level. Once the cache is full, lookups still
    // work through the sorted list.
    return node;
}

namespace {

TTarn2LibXMLStructure* gGlobalXMLStructure = nullptr;

} // namespace

TTarn2LibXMLStructure* GlobalXMLStructure()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    // Null before the first registration and after DoneGlobalXMLStructure; LoadFromXML answers a
    // null structure with a null result.
    return gGlobalXMLStructure;
}

TTarn2LibXMLStructureNode* RegisterXMLStructureNode(TStructureXMLClass AObjectClass, const QStringList& AXMLNames,
                                                    int32_t AMin, int32_t AMax)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    // Created on demand, so whichever registration runs first sets it up. There is no lock; the
    // thread check above guards this step.
    if (!gGlobalXMLStructure)
        gGlobalXMLStructure = new TTarn2LibXMLStructure();
    return gGlobalXMLStructure->RegisterNode(AObjectClass, AXMLNames, AMin, AMax);
}

void DoneGlobalXMLStructure()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    // The pointer is cleared before the destructor runs, so a second call deletes null and a later
    // registration starts afresh. Node pointers handed out earlier become invalid here.
    delete std::exchange(gGlobalXMLStructure, nullptr);
}

// ---------------------------------------------------------------------------
// Loader

bool TTarn2LibXMLLoader::CaseInsensitiveLess::operator()(const QString& a, const QString& b) const
{
    // Texts differing in letter case alone count as equal, so a set with this order keeps just the
    // first of them.
    return platform::AnsiCompareText(a, b) < 0;
}

TTarn2LibXMLLoader::TTarn2LibXMLLoader(IntfPtr<ITarn2LIBSimpleXMLParser> AXMLParser)
    : FErrors(std::make_unique<platform::TStringList>()), FXMLParser(std::move(AXMLParser))
{ }

TTarn2LibXMLLoader::~TTarn2LibXMLLoader() = default;

IntfPtr<TTarn2LibXMLLoader::IElement> TTarn2LibXMLLoader::LoadFromXML(const platform::TStringList& AStrings,
                                                                      TTarn2LibXMLStructure* AXMLStructure)
{
    IntfPtr<IElement> result;
    // Leaves before the parser is touched, and without an error text, so the null result is the
    // only sign.
    if (!FXMLParser || !AXMLStructure)
        return result;
    FXMLParser->SetAllTreeVisible(false);
    FXMLParser->SetRootAutoAppend(true);
    // Our own parser takes the lines as they are.
    if (auto* own = dynamic_cast<TTarn2LIBSimpleXMLParser*>(FXMLParser.Get()))
        own->SetXMLLines(AStrings);
    else
        FXMLParser->SetXML(AStrings.Text());
    // This counted reference keeps the root alive during the walk, since LoadNode works with plain
    // pointers.
    IntfPtr<ITarn2LIBSimpleXMLNode> root = FXMLParser->GetNode();
    result = LoadNode(nullptr, root.Get(), AXMLStructure);
    AfterLoad();
    return result;
}

int32_t TTarn2LibXMLLoader::AddChildElement(IElement* AParent, IElement* AChild, const QString& AXMLName)
{
    // A child that LoadNode could not build counts as not accepted, so an unknown child element
    // gives two errors: the unknown name and the undefined branch.
    if (!AChild)
        return -1;
    return AParent->AddElement(AChild, AXMLName);
}

IntfPtr<TTarn2LibXMLLoader::IElement> TTarn2LibXMLLoader::LoadNode(IElement* AParent, ITarn2LIBSimpleXMLNode* ANode,
                                                                   TTarn2LibXMLStructure* AXMLStructure)
{
    if (!ANode)
        return nullptr;
    const QString nodeName = ANode->GetName();
    // The lookup comes before the test for "root", so a registered definition of that name wins
    // over the transparent wrapper.
    TTarn2LibXMLStructureNode* definition = AXMLStructure ? AXMLStructure->FindXMLName(nodeName) : nullptr;

    if (!definition) {
        // The wrapping root element is transparent: its first element is the top one.
        if (platform::LowerCase(nodeName) == u"root") {
            // An empty wrapper gives null without an error. NextChildNode runs once, so for a root
            // holding a and b, a is loaded and b is passed over silently.
            if (!ANode->NextChildNode())
                return nullptr;
            IntfPtr<ITarn2LIBSimpleXMLNode> first = ANode->GetChildNode();
            return LoadNode(nullptr, first.Get(), AXMLStructure);
        }
        // The whole subtree of an unknown element is skipped, so names inside it are not reported.
        AddError(QStringLiteral("Nieznana nazwa \"%1\".").arg(ANode->GetFullName()));
        return nullptr;
    }

    // ObjectClass() returns the factory function and the second pair of parentheses calls it.
    TTarn2LIBInterfacedObjectForStructureXML* object = definition->ObjectClass()();
    IntfPtr<IElement> result(object->AsStructureXML());
    // Set before the text and attributes arrive, so the object's hooks can already use Parent().
    // The link needs the class, hence the way through MainObject and the cast.
    object->SetParent(AParent ? dynamic_cast<TTarn2LIBInterfacedObjectForStructureXML*>(AParent->MainObject())
                              : nullptr);

    // An empty text does not reach AddValue, so the object keeps its initial value, such as 0 in
    // an integer holder.
    const QString value = ANode->GetValue();
    if (!value.isEmpty())
        result->AddValue(value); // a value that does not parse is the object's concern

    // NextAttribute moves the cursor and must succeed before GetAttribute is read; the child loop
    // below works the same way.
    while (ANode->NextAttribute()) {
        IntfPtr<ITarn2LIBSimpleXMLAttribute> attribute = ANode->GetAttribute();
        if (!attribute)
            continue;
        const QString name = attribute->GetName();
        // Objects receive the name upper-cased and can compare it exactly; the error shows the
        // spelling in the document. The definition's attribute list is not consulted here.
        if (!result->AddAttribute(platform::UpperCase(name), attribute->GetValue()))
            AddError(QStringLiteral("Nieznany atrybut \"%1\" w gałęzi \"%2\".").arg(name, ANode->GetFullName()));
    }

    // Children come last, so the object already has its text and attributes when AddElement is
    // called.
    while (ANode->NextChildNode()) {
        IntfPtr<ITarn2LIBSimpleXMLNode> child = ANode->GetChildNode();
        if (!child)
            continue;
        // A name registered as an attribute is first offered as one. If the object refuses it, the
        // element goes on to be loaded as an ordinary child.
        const QString childName = child->GetName();
        // An attribute written as a child element.
        if (definition->XMLAttributeExists(childName)
            && result->AddAttribute(platform::UpperCase(childName), child->GetValue()))
            continue;
        // The child is complete with its own subtree before the parent sees it. Its name is looked
        // up in this definition's nested structure, so one name can mean different classes at
        // different levels.
        IntfPtr<IElement> loaded = LoadNode(result.Get(), child.Get(), definition->XMLStructure());
        // The local reference ends with this pass of the loop, so a child that nobody kept is
        // freed then.
        const int32_t r = AddChildElement(result.Get(), loaded.Get(), childName);
        if (r == -1)
            AddError(QStringLiteral("Niezdefiniowana gałąź \"%1\" w elemencie \"%2\".").arg(childName, nodeName));
        else if (r < -1)
            AddError(QStringLiteral("Wystąpił problem z załadowaniem do elementu: \"%1\" gałęzi \"%2\".")
                         .arg(nodeName, childName));
    }
    return result;
}

// LoadFromXML calls this after the walk even when the result is null.
void TTarn2LibXMLLoader::AfterLoad()
{ }

void TTarn2LibXMLLoader::AddError(const QString& AErrText)
{
    // The insertion tells whether the text is new: a hundred equal complaints give one entry.
    // LoadFromXML does not empty the list, so a reused loader adds to its earlier errors.
    if (FErrorSet.insert(AErrText).second)
        FErrors->Add(AErrText);
}

int32_t TTarn2LibXMLLoader::ErrorCount() const
{
    return FErrors->Count();
}

QString TTarn2LibXMLLoader::GetErrors(int32_t index) const
{
    // Valid indexes run from 0 to ErrorCount() - 1; the index is passed on without a check here.
    return FErrors->Strings(index);
}

} // namespace core
