/*
 * Builds, measures and paints the element tree of a form design. A figure reads its child nodes
 * into elements, attributes and nested figures; attributes become the design's current ones, and
 * elements read later pick them up. Painting first asks the design for the element's text, then
 * draws the element or, when its position is corrected, a moved copy. Lists hold their items by
 * reference count, so attributes and page elements can have several holders, and moving or
 * changing one calls for a duplicate first. Pages keep their measured bounds, and clone pages pass
 * most calls on to a source page.
 */
#include "model/older/graph.h"

#include "model/older/classesregister.h"
#include "model/older/classinfo_p.h"
#include "model/older/idbasiclist.h"
#include "model/older/xmlnode.h"
#include "model/older/xmlparser.h"
#include "platform/runtime/numbers.h"
#include "render/canvas/scaler.h"
#include "render/display/metagraphic.h"
#include "render/geometry/geometry.h"

#include <algorithm>
#include <cstring>

namespace model {

VKD2_ABSTRACT_IMPL(TVKD2BasicGraph)
VKD2_ABSTRACT_IMPL(TVKD2BasicGraphNoAbstract)
VKD2_ABSTRACT_IMPL(TVKD2GraphicAttribute)
VKD2_ABSTRACT_IMPL(TVKD2GraphicElement)
VKD2_GRAPH_IMPL(TVKD2FigureDefinition)
VKD2_GRAPH_IMPL(TVKD2PageDefinition)
VKD2_GRAPH_IMPL(TVKD2ClonePageDefinition)

TColorRef ColorToRGB(TColor color)
{
    // System colour indices have the high byte set; drawn without a theme they are black.
    if (color < 0)
        return 0;
    // Keeps the low 24 bits only, so 0x02112233 becomes 0x112233.
    return TColorRef(color) & 0xFFFFFFu;
}

TVKD2CustomCanvas* TPaintParams::Canvas() const
{
    // A canvas set directly takes precedence over the metagraphic's; with neither the answer is
    // null, so callers must be ready for that.
    if (FCanvas)
        return FCanvas;
    return MetaGraphic ? MetaGraphic->Canvas() : nullptr;
}

// For objects that were created but that no list or holder took a reference to. A held object is
// left alone, since its last holder releases it; null is accepted.
void FreeIfUnheld(TVKD2BasicGraph* AObject)
{
    if (AObject && AObject->RefCount() <= 0)
        delete AObject;
}

// ---------------------------------------------------------------------------
// TVKD2BasicGraph

void TVKD2BasicGraph::SetElements(int, TVKD2BasicGraph*)
{ }
TVKD2BasicGraph* TVKD2BasicGraph::GetElements(int) const
{
    return nullptr;
}
QString TVKD2BasicGraph::GetText() const
{
    return {};
}
void TVKD2BasicGraph::SetText(const QString&)
{ }
TVKD2BasicGraph* TVKD2BasicGraph::ElementByID(int)
{
    return nullptr;
}
int TVKD2BasicGraph::ElementCount() const
{
    return 0;
}
bool TVKD2BasicGraph::ElementRemove(TVKD2BasicGraph*)
{
    return false;
}
int TVKD2BasicGraph::IndexOfElement(TVKD2BasicGraph*) const
{
    return -1;
}
bool TVKD2BasicGraph::Transform(TPaintParams*)
{
    return true;
}
void TVKD2BasicGraph::UpdateDefaultParams(const QString&)
{ }

// Without ACopy the object itself comes back and no reference is added, so the caller must not
// delete it. With ACopy a new object of the same class comes back unheld, and the caller has to
// list it, reference it or free it. Only the ID is carried over here; overrides add attributes or
// child elements.
TVKD2BasicGraph* TVKD2BasicGraph::GetDuplicate(bool ACopy)
{
    if (!ACopy)
        return this;
    TVKD2BasicGraph* copy = CreateSame(FFormulDesign);
    copy->SetID(ID());
    copy->Exclude(bgs_transform);
    return copy;
}

// Looks among the direct elements of the design's figures first and then of its pages, so an
// element held by both is answered with the figure. Null without a design or when nothing lists
// the element.
TVKD2BasicGraph* TVKD2BasicGraph::GetParentElement()
{
    if (!FFormulDesign)
        return nullptr;
    for (TVKD2BasicGraphList* list : {&FFormulDesign->FiguresList(), &FFormulDesign->PagesList()}) {
        for (int i = 0; i < list->Count(); ++i)
            if (list->Items(i)->IndexOfElement(this) >= 0)
                return list->Items(i);
    }
    return nullptr;
}

// The rectangle is a cheap first test; for a rectangle from 0 to 10, coordinate 0 is inside and 10
// is not, and one without width or height contains no point. An object with elements is hit only
// where one of them is hit, so gaps between them do not count. An object without elements is
// tested against its own outline.
bool TVKD2BasicGraph::PtIn(TPaintParams* APaintParams, TPoint APoint)
{
    // 1. Left and top inclusive, right and bottom exclusive.
    const TRect r = GetRect(APaintParams, true);
    if (APoint.X < r.Left || APoint.X >= r.Right || APoint.Y < r.Top || APoint.Y >= r.Bottom)
        return false;
    // 3.
    if (ElementCount() > 0) {
        for (int i = 0; i < ElementCount(); ++i)
            if (TVKD2BasicGraph* e = GetElements(i); e && e->PtIn(APaintParams, APoint))
                return true;
        return false;
    }
    // 2.
    const TPoints p = GetPoints(APaintParams, true, true);
    return !p.empty() && PointInPolygon(APoint, p);
}

// Elements without an ID have no field to ask for. When the design has no text for the ID,
// bgs_NoTextChange is set so that later calls return at the first test instead of asking again.
void TVKD2BasicGraph::UpdateTextAndParam(TPaintParams* APaintParams)
{
    if (ID() == 0 || Has(bgs_NoTextChange) || !FFormulDesign)
        return;
    QString text;
    TRParamForFieldData param;
    if (FFormulDesign->GetVisibleTextAndParamForElement(ID(), APaintParams ? APaintParams->FormulDataID : QString(),
                                                        text, param))
        SetText(text);
    else
        Include(bgs_NoTextChange);
}

void TVKD2BasicGraph::AddErr(const QString& AErrText)
{
    // Elements report into their design's error list.
    if (FFormulDesign)
        FFormulDesign->AddErr(AErrText);
}

bool TVKD2BasicGraph::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    // Dropped before the symbol is looked at, so even a call that ends in false has cleared the
    // transform flag.
    Exclude(bgs_transform);
    if (Values.empty())
        return true;
    if (ASymbol == QLatin1String("ID")) {
        SetID(Values.front().AsInteger());
        return true;
    }
    // False tells the caller that the symbol is not handled at this level; an empty value list was
    // already accepted above as nothing to do.
    return false;
}

void TVKD2BasicGraph::Clear()
{
    TVKD2IDBasic::Clear();
    FState = 0;
}

// Index 0 is the ID and this level knows no other index. Both failures answer false, but IsNull
// tells them apart: true means the ID exists as a parameter and is 0, false means there is no
// parameter at that index.
bool TVKD2BasicGraph::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    ASymbol.clear();
    Values.clear();
    IsNull = false;
    if (Index != 0)
        return false;
    if (ID() == 0) {
        IsNull = true;
        return false;
    }
    ASymbol = QStringLiteral("ID");
    Values.emplace_back(int32_t(ID()));
    return true;
}

// The design is told of every ID set through here, including those given to duplicates, which keep
// the ID of their original.
void TVKD2BasicGraph::SetID(int Value)
{
    TVKD2IDBasic::SetID(Value);
    if (FFormulDesign)
        FFormulDesign->RegisterID(Value);
}

// The design's own register is preferred and the general one is the fallback. With neither the
// code is 0, just as KeyName answers an empty name.
int TVKD2BasicGraph::KeyCode(const QString& AName) const
{
    TVKD2ClassesRegister* reg = FFormulDesign ? FFormulDesign->GraphRegister() : nullptr;
    if (!reg)
        reg = GraphClassesRegister();
    return reg ? reg->ValueIDByName(ClassType(), AName) : 0;
}

QString TVKD2BasicGraph::KeyName(int ACode) const
{
    TVKD2ClassesRegister* reg = FFormulDesign ? FFormulDesign->GraphRegister() : nullptr;
    if (!reg)
        reg = GraphClassesRegister();
    return reg ? reg->ValueNameByID(ClassType(), ACode) : QString();
}

// ---------------------------------------------------------------------------
// TVKD2BasicGraphList

TVKD2BasicGraphList::~TVKD2BasicGraphList()
{
    Clear();
}

// The list takes a reference of its own, so a freshly created object belongs to the list from here
// on and must not be deleted by the caller.
int TVKD2BasicGraphList::Add(TVKD2BasicGraph* BasicGraphic)
{
    BasicAddRef(BasicGraphic);
    FItems.push_back(BasicGraphic);
    return Count() - 1;
}

void TVKD2BasicGraphList::Insert(int index, TVKD2BasicGraph* BasicGraphic)
{
    // Out-of-range positions are pulled to the nearest end: in a list of 3, -5 inserts at 0 and 99
    // appends at 3.
    index = std::clamp(index, 0, Count());
    BasicAddRef(BasicGraphic);
    FItems.insert(FItems.begin() + index, BasicGraphic);
}

void TVKD2BasicGraphList::SetItems(int Index, TVKD2BasicGraph* Value)
{
    TVKD2BasicGraph*& slot = FItems.at(size_t(Index));
    // Putting the same object back must leave its count untouched.
    if (slot == Value)
        return;
    // The new item is referenced before the old one is released, because releasing the old one may
    // destroy it and with it the last other reference to the new one. The slot is already updated
    // by then, so the list never shows a released item.
    BasicAddRef(Value);
    TVKD2BasicGraph* old = slot;
    slot = Value;
    BasicRelease(old, true);
}

void TVKD2BasicGraphList::Delete(int Index)
{
    TVKD2BasicGraph* item = FItems.at(size_t(Index));
    // Taken out of the list before the release, so that a destructor running inside the release
    // finds no dangling entry here.
    FItems.erase(FItems.begin() + Index);
    BasicRelease(item, true);
}

int TVKD2BasicGraphList::IndexOf(const TVKD2BasicGraph* BasicGraphic) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), BasicGraphic);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

TVKD2BasicGraph* TVKD2BasicGraphList::ItemByID(int AID) const
{
    for (TVKD2BasicGraph* item : FItems)
        if (item && item->ID() == AID)
            return item;
    return nullptr;
}

// Removes the first listing only, compared by address, and answers the index it had, or -1 when it
// was not listed. Later items move down by one, which matters to a caller looping by index.
int TVKD2BasicGraphList::Remove(TVKD2BasicGraph* BasicGraphic)
{
    const int index = IndexOf(BasicGraphic);
    if (index >= 0)
        Delete(index);
    return index;
}

void TVKD2BasicGraphList::Clear()
{
    // Each item leaves the list before it is released, so the list stays consistent even if the
    // release destroys the item and leads back here.
    while (!FItems.empty()) {
        TVKD2BasicGraph* item = FItems.back();
        FItems.pop_back();
        BasicRelease(item, true);
    }
}

void TVKD2BasicGraphList::ReleaseAll()
{
    // Releasing shared items until they went would leave other holders dangling.
    TVKD2BasicGraphList::Clear();
}

// Keeps at most one item per class. With items of classes A and B listed, adding another A
// replaces the first one, answers 0 and leaves the count at 2; an item of class C is appended and
// answers 2. The replaced item only loses this list's reference, so other holders keep it.
int TVKD2ActualAttributesList::Add(TVKD2BasicGraph* BasicGraphic)
{
    if (BasicGraphic) {
        for (int i = 0; i < Count(); ++i)
            if (Items(i) && std::strcmp(Items(i)->ClassType()->ClassName, BasicGraphic->ClassType()->ClassName) == 0) {
                SetItems(i, BasicGraphic);
                return i;
            }
    }
    return TVKD2BasicGraphList::Add(BasicGraphic);
}

TVKD2BasicGraph* TVKD2ActualAttributesList::ItemByClass(TVKD2BasicClass AClass) const
{
    // The class name has to match exactly, so an item of a derived class is not found under its
    // base class.
    for (int i = 0; i < Count(); ++i)
        if (Items(i) && std::strcmp(Items(i)->ClassType()->ClassName, AClass->ClassName) == 0)
            return Items(i);
    return nullptr;
}

// ---------------------------------------------------------------------------
// TVKD2GraphicAttribute

bool TVKD2GraphicAttribute::LoadFromNode(TVKD2XMLParser&, const TXMLNode& ActualNode)
{
    TVKD2ClassesRegister* reg = FFormulDesign ? FFormulDesign->GraphRegister() : GraphClassesRegister();
    bool result = true;
    // A child that cannot be read makes the result false but does not stop the loop, so the
    // remaining parameters are still taken.
    for (TXMLNode child = ActualNode.FirstElement(); child; child = child.NextElement())
        if (!LoadParamsFromNode(child, reg))
            result = false;
    if (ActualNode.HasAttribute(QStringLiteral("ID")))
        SetID(platform::StrToIntDef(ActualNode.Attribute(QStringLiteral("ID")), 0));
    return result;
}

// ---------------------------------------------------------------------------
// TVKD2GraphicElement

TVKD2GraphicElement::TVKD2GraphicElement(IVKD2GraphDesign* ADesigner)
    : TVKD2BasicGraph(ADesigner), FAttributesList(new TVKD2ActualAttributesList)
{ }

TVKD2GraphicElement::~TVKD2GraphicElement()
{
    delete FAttributesList;
}

// Takes a shared reference, not a copy: several elements may hold the same attribute object. An
// attribute of the same class already held is replaced.
bool TVKD2GraphicElement::AddAttribute(TVKD2GraphicAttribute* AAttribute)
{
    FAttributesList->Add(AAttribute);
    return true;
}

void TVKD2GraphicElement::PaintAttributes(TPaintParams* APaintParams)
{
    for (int i = 0; i < FAttributesList->Count(); ++i)
        FAttributesList->Items(i)->Paint(APaintParams);
}

bool TVKD2GraphicElement::TransformAttributes(TPaintParams* APaintParams)
{
    bool result = true;
    // Goes on after a failure so that the remaining attributes are transformed too; the result
    // reports whether all of them succeeded.
    for (int i = 0; i < FAttributesList->Count(); ++i)
        if (!FAttributesList->Items(i)->Transform(APaintParams))
            result = false;
    return result;
}

TVKD2GraphicAttribute* TVKD2GraphicElement::Attributes(int Index) const
{
    // The cast relies on the list being filled through AddAttribute or with duplicates of its own
    // items, which are attributes as well.
    return static_cast<TVKD2GraphicAttribute*>(FAttributesList->Items(Index));
}

TVKD2GraphicAttribute* TVKD2GraphicElement::AttributeByClass(TVKD2BasicClass AClass) const
{
    return static_cast<TVKD2GraphicAttribute*>(FAttributesList->ItemByClass(AClass));
}

TVKD2GraphicAttribute* TVKD2GraphicElement::AttributeByID(int AID) const
{
    return static_cast<TVKD2GraphicAttribute*>(FAttributesList->ItemByID(AID));
}

int TVKD2GraphicElement::AttributeCount() const
{
    return FAttributesList->Count();
}

// Replaces shared attributes by private copies in the same positions. Needed before changing them
// for this element alone, since the originals may also be held by the design's list and by other
// elements.
void TVKD2GraphicElement::DuplicateAttributes()
{
    for (int i = 0; i < FAttributesList->Count(); ++i)
        FAttributesList->SetItems(i, FAttributesList->Items(i)->GetDuplicate(true));
}

void TVKD2GraphicElement::RemoveAttributes(const std::vector<TVKD2GraphicAttribute*>& AAttributes)
{
    // An empty vector means all attributes, not none, so a caller with a filtered list must check
    // it for emptiness first.
    if (AAttributes.empty()) {
        FAttributesList->Clear();
        return;
    }
    for (TVKD2GraphicAttribute* a : AAttributes)
        if (a)
            FAttributesList->Remove(a);
}

void TVKD2GraphicElement::Clear()
{
    TVKD2BasicGraph::Clear();
    for (int i = 0; i < FAttributesList->Count(); ++i)
        FAttributesList->Items(i)->Clear();
}

TVKD2BasicGraph* TVKD2GraphicElement::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2BasicGraph::GetDuplicate(ACopy);
    // Without ACopy the result is this very element, and adding to its own attribute list would be
    // wrong. A real copy gets duplicated attributes, so moving or scaling it leaves the original's
    // attributes as they are.
    if (result != this)
        if (auto* copy = dynamic_cast<TVKD2GraphicElement*>(result))
            for (int i = 0; i < FAttributesList->Count(); ++i)
                copy->FAttributesList->Add(FAttributesList->Items(i)->GetDuplicate(true));
    return result;
}

// Passes the move on to the attributes themselves; an attribute shared with another element is
// moved for that one too, which is why painting works on a duplicate.
void TVKD2GraphicElement::MovePosition(TPoint DXY)
{
    for (int i = 0; i < FAttributesList->Count(); ++i)
        FAttributesList->Items(i)->MovePosition(DXY);
}

void TVKD2GraphicElement::Rotate(TPoint ARotatePoint, int AAngle)
{
    for (int i = 0; i < FAttributesList->Count(); ++i)
        FAttributesList->Items(i)->Rotate(ARotatePoint, AAngle);
}

void TVKD2GraphicElement::ScaleSize(const TVKD2Scaler& AScaler)
{
    for (int i = 0; i < FAttributesList->Count(); ++i)
        FAttributesList->Items(i)->ScaleSize(AScaler);
}

bool TVKD2GraphicElement::Transform(TPaintParams* APaintParams)
{
    return TVKD2BasicGraph::Transform(APaintParams) && TransformAttributes(APaintParams);
}

bool TVKD2GraphicElement::LoadFromNode(TVKD2XMLParser&, const TXMLNode& ActualNode)
{
    TVKD2ClassesRegister* reg = FFormulDesign ? FFormulDesign->GraphRegister() : GraphClassesRegister();
    if (ActualNode.HasAttribute(QStringLiteral("ID")))
        SetID(platform::StrToIntDef(ActualNode.Attribute(QStringLiteral("ID")), 0));
    for (TXMLNode child = ActualNode.FirstElement(); child; child = child.NextElement()) {
        const QString name = child.NodeName().toUpper();
        if (name == QLatin1String("ATTR") || name == QLatin1String("A")) {
            if (!FFormulDesign)
                continue;
            // The text is a comma-separated list of attribute IDs: "3, 7,x" looks up 3 and 7,
            // while x converts to 0 and is skipped. Only attributes already in the design's list
            // can be found, so they have to be read before the elements naming them; IDs without a
            // match are passed over silently.
            for (const QString& part : child.Text().split(QLatin1Char(','))) {
                const int id = platform::StrToIntDef(part.trimmed(), 0);
                if (id <= 0)
                    continue;
                if (auto* a = dynamic_cast<TVKD2GraphicAttribute*>(FFormulDesign->AttributesList().ItemByID(id)))
                    AddAttribute(a);
            }
            continue;
        }
        LoadParamsFromNode(child, reg);
    }
    return true;
}

// ---------------------------------------------------------------------------
// TVKD2FigureDefinition

TVKD2FigureDefinition::TVKD2FigureDefinition(IVKD2GraphDesign* ADesigner)
    : TVKD2BasicGraph(ADesigner), FElements(new TVKD2BasicGraphList)
{ }

TVKD2FigureDefinition::~TVKD2FigureDefinition()
{
    delete FElements;
}

int TVKD2FigureDefinition::AddElement(TVKD2BasicGraph* AElement)
{
    const int index = FElements->Add(AElement);
    // Only elements added after SetResInstance receive the value here, because that method stores
    // it without passing it to elements already listed.
    if (AElement)
        AElement->SetResInstance(FResInstance);
    return index;
}

void TVKD2FigureDefinition::SetResInstance(uintptr_t ResInstance)
{
    TVKD2BasicGraph::SetResInstance(ResInstance);
    FResInstance = ResInstance;
}

TVKD2BasicGraph* TVKD2FigureDefinition::GetElements(int index) const
{
    return FElements->Items(index);
}

void TVKD2FigureDefinition::SetElements(int index, TVKD2BasicGraph* Value)
{
    FElements->SetItems(index, Value);
}

void TVKD2FigureDefinition::Clear()
{
    TVKD2BasicGraph::Clear();
    // The elements are emptied but stay in the list, so the element count does not change.
    for (int i = 0; i < ElementCount(); ++i)
        GetElements(i)->Clear();
}

TVKD2BasicGraph* TVKD2FigureDefinition::ElementByID(int AID)
{
    // Direct elements win over nested ones; only when none matches are the children searched in
    // depth, in list order.
    if (TVKD2BasicGraph* own = FElements->ItemByID(AID))
        return own;
    for (int i = 0; i < FElements->Count(); ++i)
        if (TVKD2BasicGraph* found = FElements->Items(i)->ElementByID(AID))
            return found;
    return nullptr;
}

int TVKD2FigureDefinition::ElementCount() const
{
    return FElements->Count();
}

bool TVKD2FigureDefinition::ElementRemove(TVKD2BasicGraph* AElement)
{
    return FElements->Remove(AElement) >= 0;
}

int TVKD2FigureDefinition::IndexOfElement(TVKD2BasicGraph* AElement) const
{
    return FElements->IndexOf(AElement);
}

void TVKD2FigureDefinition::MovePosition(TPoint DXY)
{
    for (int i = 0; i < ElementCount(); ++i)
        GetElements(i)->MovePosition(DXY);
}

void TVKD2FigureDefinition::Rotate(TPoint ARotatePoint, int AAngle)
{
    for (int i = 0; i < ElementCount(); ++i)
        GetElements(i)->Rotate(ARotatePoint, AAngle);
}

void TVKD2FigureDefinition::ScaleSize(const TVKD2Scaler& AScaler)
{
    for (int i = 0; i < ElementCount(); ++i)
        GetElements(i)->ScaleSize(AScaler);
}

TVKD2BasicGraph* TVKD2FigureDefinition::GetDuplicate(bool ACopy)
{
    if (!ACopy)
        return this;
    auto* copy = new TVKD2FigureDefinition(FFormulDesign);
    copy->SetID(ID());
    copy->FResInstance = FResInstance;
    for (int i = 0; i < ElementCount(); ++i)
        copy->FElements->Add(GetElements(i)->GetDuplicate(true));
    return copy;
}

TPoints TVKD2FigureDefinition::GetPoints(TPaintParams* APaintParams, bool AUseTransformate, bool AOnlyRect)
{
    TPoints result;
    for (int i = 0; i < ElementCount(); ++i) {
        const TPoints p = GetElements(i)->GetPoints(APaintParams, AUseTransformate, AOnlyRect);
        result.insert(result.end(), p.begin(), p.end());
    }
    return result;
}

TRect TVKD2FigureDefinition::GetRect(TPaintParams* APaintParams, bool AUseTransformate)
{
    TRect result{};
    bool any = false;
    for (int i = 0; i < ElementCount(); ++i) {
        const TRect r = GetElements(i)->GetRect(APaintParams, AUseTransformate);
        // A line's rectangle has no area and does not count, as for the runtime's UnionRect.
        if (r.Left >= r.Right || r.Top >= r.Bottom)
            continue;
        // The first rectangle with an area is taken as it is. Joining it with the zero start value
        // would stretch {50,50,60,60} to {0,0,60,60}. Then {0,0,10,10} and {5,5,20,8} give
        // {0,0,20,10}; with no area at all the zero rectangle is answered.
        if (!any) {
            result = r;
            any = true;
        } else {
            result.Left = std::min(result.Left, r.Left);
            result.Top = std::min(result.Top, r.Top);
            result.Right = std::max(result.Right, r.Right);
            result.Bottom = std::max(result.Bottom, r.Bottom);
        }
    }
    return result;
}

namespace {
QString Format1(const char* message, const QString& name)
{
    return QString::fromUtf8(message).replace(QStringLiteral("%s"), name);
}
} // namespace

bool TVKD2FigureDefinition::LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode)
{
    TVKD2ClassesRegister* reg = FFormulDesign ? FFormulDesign->GraphRegister() : GraphClassesRegister();
    TUnknownElements unknown;
    for (TXMLNode child = ActualNode.FirstElement(); child; child = child.NextElement()) {
        const QString name = child.NodeName();
        // 1.
        TVKD2Basic* object = reg ? reg->CreateByKeyName(name) : nullptr;
        if (!object) {
            // A name without a registered class may still be a parameter of this figure; only when
            // that fails too is it collected as unknown, to be reported after the loop.
            if (!LoadParamsFromNode(child, reg))
                unknown.Add(name);
            continue;
        }
        // 2.
        object->SetResInstance(FResInstance);
        auto* graph = dynamic_cast<TVKD2BasicGraph*>(object);
        if (graph)
            graph->SetFormulDesign(FFormulDesign);
        try {
            object->LoadFromNode(XMLParser, child);
        } catch (...) {
            // If reading throws, nobody may hold the new object yet, and it would leak; one that
            // already has a holder is left to that holder.
            if (object->RefCount() == 0)
                delete object;
            throw;
        }
        // A nested figure goes into the design's figure list and not among this figure's elements.
        if (auto* figure = dynamic_cast<TVKD2FigureDefinition*>(object); figure && FFormulDesign) {
            // 3.
            FFormulDesign->FiguresList().Add(figure);
        } else if (auto* element = dynamic_cast<TVKD2GraphicElement*>(object)) {
            // 4.
            AddElement(element);
            if (FFormulDesign) {
                // The element shares the attributes current at this point of the text. A later
                // attribute of the same class replaces the entry in the current list, not the
                // object, so elements already read keep what they had.
                TVKD2ActualAttributesList& actual = FFormulDesign->ActualAttributes();
                for (int i = 0; i < actual.Count(); ++i)
                    element->AddAttribute(static_cast<TVKD2GraphicAttribute*>(actual.Items(i)));
            }
        } else if (auto* attribute = dynamic_cast<TVKD2GraphicAttribute*>(object); attribute && FFormulDesign) {
            // 5.
            TVKD2BasicGraphList& all = FFormulDesign->AttributesList();
            // An ID already in the design's list means the same attribute was read before: the new
            // object is dropped and the held one becomes current. ID 0 never matches, so
            // attributes without an ID are listed one by one.
            TVKD2BasicGraph* held = attribute->ID() != 0 ? all.ItemByID(attribute->ID()) : nullptr;
            if (held && held != attribute) {
                delete attribute;
                // Cleared so that the check at the end of the loop body does not touch the deleted
                // object.
                object = nullptr;
                FFormulDesign->ActualAttributes().Add(held);
            } else {
                all.Add(attribute);
                FFormulDesign->ActualAttributes().Add(attribute);
            }
        } else {
            // 6.
            AddErr(Format1("Niewłaściwe miejsce elementu %s.", name));
        }
        // Frees what no list took, such as an object reported as misplaced; a count of 0 means it
        // still has no holder.
        if (object && object->RefCount() == 0)
            delete object;
    }
    unknown.Report([&](const QString& name) { return Format1("Nieznany element %s.", name); },
                   [&](const QString& text) { AddErr(text); });
    if (ActualNode.HasAttribute(QStringLiteral("ID")))
        SetID(platform::StrToIntDef(ActualNode.Attribute(QStringLiteral("ID")), 0));
    return true;
}

void TVKD2FigureDefinition::Paint(TPaintParams* APaintParams)
{
    // 1.
    UpdateTextAndParam(APaintParams);
    if (!CheckPaint(APaintParams))
        return;
    // 2.
    for (int i = 0; i < ElementCount(); ++i) {
        TVKD2BasicGraph* element = GetElements(i);
        element->UpdateTextAndParam(APaintParams);
        auto* correction = (APaintParams && APaintParams->CorrectPositionsList && element->ID() != 0)
            ? dynamic_cast<TCorrectPositionElement*>(APaintParams->CorrectPositionsList->ItemByID(element->ID()))
            : nullptr;
        if (!correction) {
            element->Paint(APaintParams);
            continue;
        }
        // The design's element keeps its coordinates: a moved copy is painted.
        TVKD2BasicGraph* copy = element->GetDuplicate(true);
        // The copy starts unheld; this reference lets the release after painting destroy it along
        // with its duplicated attributes.
        BasicAddRef(copy);
        copy->SetID(element->ID());
        copy->UpdateTextAndParam(APaintParams);
        const TPoint org = correction->OrgPosition;
        const TPoint to = correction->NewPosition;
        if (correction->ScaleHeight != 1.0 && correction->ScaleWidth != 1.0) {
            // Moving OrgPosition to the origin first makes it the fixed point of the scaling; the
            // last move then puts that point at NewPosition. Scaling in place would shift the
            // element as well.
            copy->MovePosition({-org.X, -org.Y});
            const TVKD2Scaler scaler(float(correction->ScaleWidth), float(correction->ScaleHeight),
                                     static_cast<const TVKD2CustomCanvas*>(nullptr));
            copy->ScaleSize(scaler);
            copy->MovePosition(to);
        } else {
            // A plain shift by the difference: from {100,50} to {200,80} everything moves by
            // {100,30}.
            copy->MovePosition({to.X - org.X, to.Y - org.Y});
        }
        copy->Paint(APaintParams);
        BasicRelease(copy, true);
    }
}

// Appends to AElements without clearing it, a hit element before its own children. A figure found
// among the children is not added itself; its elements are tested by the recursive call.
void TVKD2FigureDefinition::GetElementsByPoint(TPaintParams* APaintParams, TPoint APoint,
                                               std::vector<TVKD2BasicGraph*>& AElements, bool ElementsWithIdOnly)
{
    for (int i = 0; i < ElementCount(); ++i) {
        TVKD2BasicGraph* element = GetElements(i);
        if (ElementsWithIdOnly && element->ID() == 0)
            continue;
        if (!element->PtIn(APaintParams, APoint))
            continue;
        AElements.push_back(element);
        for (int j = 0; j < element->ElementCount(); ++j) {
            TVKD2BasicGraph* sub = element->GetElements(j);
            if (auto* figure = dynamic_cast<TVKD2FigureDefinition*>(sub))
                figure->GetElementsByPoint(APaintParams, APoint, AElements, ElementsWithIdOnly);
            else if (sub && sub->PtIn(APaintParams, APoint))
                AElements.push_back(sub);
        }
    }
}

// ---------------------------------------------------------------------------
// TVKD2PageDefinition

TPoints TVKD2PageDefinition::GetPoints(TPaintParams* APaintParams, bool AUseTransformate, bool AOnlyRect)
{
    // Full points and rectangle outlines are kept in separate buffers, and a filled buffer answers
    // later calls without walking the elements. An empty buffer counts as not yet measured, so a
    // page without points is measured again on every call.
    TPoints& buffer = FPointsBuffer[AOnlyRect ? 1 : 0];
    if (buffer.empty())
        buffer = TVKD2FigureDefinition::GetPoints(APaintParams, AUseTransformate, AOnlyRect);
    return buffer;
}

TRect TVKD2PageDefinition::GetRect(TPaintParams* APaintParams, bool AUseTransformate)
{
    // The buffer holds the left-top and right-bottom corners; fewer than two points means the page
    // has not been measured.
    if (FRectBuffer.size() < 2) {
        const TRect r = TVKD2FigureDefinition::GetRect(APaintParams, AUseTransformate);
        FRectBuffer = {TPoint{r.Left, r.Top}, TPoint{r.Right, r.Bottom}};
    }
    return TRect{FRectBuffer[0].X, FRectBuffer[0].Y, FRectBuffer[1].X, FRectBuffer[1].Y};
}

// Unlike other objects, a page is a new object even without ACopy; then the elements come back as
// themselves and both pages share them by reference. With ACopy the elements are duplicated as
// well.
TVKD2BasicGraph* TVKD2PageDefinition::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = CreateSame(FFormulDesign);
    result->SetID(ID());
    auto* page = static_cast<TVKD2PageDefinition*>(result);
    for (int i = 0; i < TVKD2FigureDefinition::ElementCount(); ++i)
        page->FElements->Add(FElements->Items(i)->GetDuplicate(ACopy));
    return result;
}

// ---------------------------------------------------------------------------
// TVKD2ClonePageDefinition

TVKD2ClonePageDefinition::~TVKD2ClonePageDefinition()
{
    BasicRelease(FSourcePageDefinition, true);
}

void TVKD2ClonePageDefinition::SetSourcePageDefinition(TVKD2PageDefinition* Value)
{
    if (Value == FSourcePageDefinition)
        return;
    // A clone given as source is replaced by the page behind it, so clones never form a chain, and
    // the source is an ordinary page or null. A clone without a source therefore leaves this one
    // without a source.
    if (auto* clone = dynamic_cast<TVKD2ClonePageDefinition*>(Value))
        Value = clone->FSourcePageDefinition;
    // Referenced before the old source is released: after the step above both can be the same
    // page, which could otherwise be destroyed in between.
    BasicAddRef(Value);
    TVKD2PageDefinition* old = FSourcePageDefinition;
    FSourcePageDefinition = Value;
    BasicRelease(old, true);
}

TVKD2BasicGraph* TVKD2ClonePageDefinition::GetElements(int index) const
{
    return FSourcePageDefinition ? FSourcePageDefinition->GetElements(index) : nullptr;
}

int TVKD2ClonePageDefinition::AddElement(TVKD2BasicGraph* AElement)
{
    // The element lands on the source page and so appears on every clone of it; -1 says there is
    // no source to take it.
    return FSourcePageDefinition ? FSourcePageDefinition->AddElement(AElement) : -1;
}

void TVKD2ClonePageDefinition::Clear()
{
    // Empties the elements of the shared source page, which the source and its other clones show
    // as well.
    if (FSourcePageDefinition)
        FSourcePageDefinition->Clear();
}

TVKD2BasicGraph* TVKD2ClonePageDefinition::ElementByID(int AID)
{
    return FSourcePageDefinition ? FSourcePageDefinition->ElementByID(AID) : nullptr;
}

int TVKD2ClonePageDefinition::ElementCount() const
{
    return FSourcePageDefinition ? FSourcePageDefinition->ElementCount() : 0;
}

TRect TVKD2ClonePageDefinition::GetRect(TPaintParams* APaintParams, bool AUseTransformate)
{
    return FSourcePageDefinition ? FSourcePageDefinition->GetRect(APaintParams, AUseTransformate) : TRect{};
}

TPoints TVKD2ClonePageDefinition::GetPoints(TPaintParams* APaintParams, bool AUseTransformate, bool)
{
    // The full points are requested whatever the third argument says.
    return FSourcePageDefinition ? FSourcePageDefinition->GetPoints(APaintParams, AUseTransformate, false) : TPoints{};
}

TVKD2BasicGraph* TVKD2ClonePageDefinition::GetDuplicate(bool ACopy)
{
    auto* copy = new TVKD2ClonePageDefinition(FFormulDesign);
    copy->SetID(ID());
    if (FSourcePageDefinition) {
        // The source is duplicated too, so the new clone does not follow the old source page. That
        // new page is held by the clone alone; without ACopy it still shares its elements with the
        // old source.
        TVKD2BasicGraph* source = FSourcePageDefinition->GetDuplicate(ACopy);
        copy->SetSourcePageDefinition(static_cast<TVKD2PageDefinition*>(source));
    }
    return copy;
}

} // namespace model
