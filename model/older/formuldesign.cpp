/*
 * Reads the graphics of one form into lists of pages, figures and correction sets, and writes its
 * pages back as XML. Loading creates an object for a child element through the class register,
 * lets it read itself and files it by type; the lists hold counted references, and an object
 * nobody took is deleted. Saving walks the pages and puts a figure before the definition that
 * draws it, because the reader takes references in document order. While pages are painted, the
 * design finds the field bound to an element and passes the question to its event handlers.
 */
#include "model/older/formuldesign.h"

#include "core/ini/fastinifile.h"
#include "core/ui/messages.h"
#include "model/older/classesregister.h"
#include "model/older/classinfo_p.h"
#include "model/older/fieldbridge_p.h"
#include "model/older/fielddefinition.h"
#include "model/older/pagepainter.h"
#include "model/older/paramtext.h"
#include "model/older/xmlnode.h"
#include "model/older/xmlparser.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace model {

VKD2_GRAPH_IMPL(TVKD2FormulDesign)

namespace {

// Plain text replacement, not printf formatting, so a percent sign inside the name does no harm:
// "Nieznany element %s." with the name ABC gives "Nieznany element ABC."
QString WithName(const char* AMessage, const QString& AName)
{
    return QString::fromUtf8(AMessage).replace(QStringLiteral("%s"), AName);
}

// Drops an object that nobody took.
void DropUnheld(TVKD2Basic* AObject)
{
    // A list that takes an object adds a reference, so a count of zero after filing means that
    // nothing refers to it. Call this after the last use of the object.
    if (AObject && AObject->RefCount() <= 0)
        delete AObject;
}

// One GRAPHICS writing: what was written and which attribute of each class is
// current, as the reader will see them in document order.
class TGraphicsWriter
{
public:
    TGraphicsWriter(TVKD2FormulDesign& ADesign, TXMLNode ARoot) : FDesign(ADesign), FRoot(ARoot) { }

    // Writes a definition depth first: the figures it draws, then its own node, parameters and
    // elements. A definition already written, or marked bgs_noSave, is passed over together with
    // the figures below it.
    void WriteDefinition(TVKD2FigureDefinition* ADefinition)
    {
        if (!ADefinition || FWrittenDefinitions.contains(ADefinition) || ADefinition->Has(bgs_noSave))
            return;
        // Marked before the recursion so that figures drawing each other come to an end: A marks
        // itself and visits B, B finds A marked and writes itself, then A is written. Marking
        // afterwards would recurse without end.
        FWrittenDefinitions.insert(ADefinition);
        // Every figure an element draws goes first, so that the reader knows it.
        for (int i = 0; i < ADefinition->ElementCount(); ++i) {
            auto* element = dynamic_cast<TVKD2GraphicElement*>(ADefinition->GetElements(i));
            if (!element)
                continue;
            for (const int figureID : element->GetIDUsedFigures()) {
                TVKD2FigureDefinition* figure = FDesign.GetFigureDefinitionByID(figureID);
                if (figure && figure != ADefinition)
                    WriteDefinition(figure);
            }
        }
        const QString key = Register().KeyNameByClass(ADefinition->ClassType());
        if (key.isEmpty())
            return; // a clone page has no element of its own: its source is written
        // The node is added after the recursion has returned; this order is what places the drawn
        // figures ahead of their user in the document.
        TXMLNode node = FRoot.AddChild(platform::UpperCase(key));
        if (ADefinition->ID() != 0)
            node.SetAttribute(QStringLiteral("ID"), platform::IntToStr(ADefinition->ID()));
        // The page's own parameters (margins, clone limit, rotation) travel with it.
        WriteParams(node, *ADefinition);
        for (int i = 0; i < ADefinition->ElementCount(); ++i) {
            TVKD2BasicGraph* element = ADefinition->GetElements(i);
            // The attributes go just before the element that uses them. WriteObject leaves out
            // those already current, so a run of elements sharing one attribute gets it once,
            // ahead of the first.
            if (auto* graphic = dynamic_cast<TVKD2GraphicElement*>(element))
                for (int a = 0; a < graphic->AttributeCount(); ++a)
                    WriteObject(node, graphic->Attributes(a));
            WriteObject(node, element);
        }
    }

private:
    TVKD2ClassesRegister& Register() { return *FDesign.GraphRegister(); }

    static bool IsAttribute(const TVKD2BasicGraph* AObject)
    {
        return dynamic_cast<const TVKD2GraphicAttribute*>(AObject) != nullptr;
    }

    TVKD2BasicGraph*& Current(const TVKD2BasicGraph* AAttribute)
    {
        // The entry is returned by reference so that callers can read and replace it. A class not
        // met before gets a null entry, which equals no attribute and so forces the first one to
        // be written.
        return FCurrent[QByteArray(AAttribute->ClassType()->ClassName)];
    }

    // Writes an object in full, as a reference by ID, or not at all. With attributes 5 and 6 of
    // one class used in the order 5, 5, 6, 5, the output is 5 in full, nothing, 6 in full, then a
    // node with just ID 5. An element met again always gets its reference node, since leaving it
    // out would lose a drawing.
    void WriteObject(TXMLNode ADefinitionNode, TVKD2BasicGraph* AObject)
    {
        if (!AObject || AObject->Has(bgs_noSave))
            return;
        const QString key = platform::UpperCase(Register().KeyNameByClass(AObject->ClassType()));
        if (key.isEmpty())
            return;
        const bool attribute = IsAttribute(AObject);
        if (AObject->ID() != 0) {
            // Attributes and elements keep separate sets, so an attribute and an element with the
            // same number do not pass for each other.
            QSet<int>& written = attribute ? FWrittenAttributes : FWrittenElements;
            if (written.contains(AObject->ID())) {
                // A reference: the reader takes the object it already holds.
                if (!attribute || Current(AObject) != AObject) {
                    ADefinitionNode.AddChild(key).SetAttribute(QStringLiteral("ID"), platform::IntToStr(AObject->ID()));
                    if (attribute)
                        Current(AObject) = AObject;
                }
                return;
            }
            written.insert(AObject->ID());
            if (attribute)
                Current(AObject) = AObject;
            TXMLNode node = ADefinitionNode.AddChild(key);
            node.SetAttribute(QStringLiteral("ID"), platform::IntToStr(AObject->ID()));
            WriteParams(node, *AObject);
            return;
        }
        // Without an ID there is nothing to refer to later, so the object is written in full
        // again; an attribute is spared that just while it is still the current one of its class.
        if (attribute) {
            if (Current(AObject) == AObject)
                return;
            Current(AObject) = AObject;
        }
        WriteParams(ADefinitionNode.AddChild(key), *AObject);
    }

    // Parameters with values; one without any would not read back.
    static void WriteParams(TXMLNode AElement, TVKD2Basic& AObject)
    {
        // Parameter numbers start at 1 and run until GetParamValues answers false. A class whose
        // numbering has gaps must therefore answer true with a null value for them, or the
        // parameters after the gap are lost.
        for (int index = 1;; ++index) {
            QString key;
            TVariants values;
            bool isNull = false;
            if (!AObject.GetParamValues(index, key, values, isNull))
                break;
            if (isNull || key.isEmpty() || values.empty())
                continue;
            QString text;
            // These keys are read back as one text, not as a list, so the values are joined first.
            // A null keeps its place as an empty part: a, null, b becomes "a,,b" before it is
            // passed on.
            if (IsUnsplitKey(key)) {
                QStringList parts;
                for (const platform::Variant& v : values)
                    parts << (v.Type() == platform::varNull ? QString() : v.AsString());
                text = UnsplitParamText(parts.join(u','));
            } else {
                text = ParamValuesToText(values);
            }
            AElement.AddChild(platform::UpperCase(key)).SetText(text);
        }
    }

    TVKD2FormulDesign& FDesign;
    TXMLNode FRoot;
    // Kept by address and not by ID, so that definitions without an ID are told apart as well.
    std::set<const TVKD2FigureDefinition*> FWrittenDefinitions;
    QSet<int> FWrittenElements;
    QSet<int> FWrittenAttributes;
    // The attribute a reader would hold for each class at this point of the text, by class name.
    // It carries over from one definition to the next, so the order of writing must stay the order
    // of the nodes.
    QHash<QByteArray, TVKD2BasicGraph*> FCurrent;
};

} // namespace

TVKD2FormulDesign::TVKD2FormulDesign(TVKD2BasicComponent* AOwner)
    : TVKD2BasicManager(AOwner), FTempData(std::make_unique<core::TFastMemIniFile>(QString()))
{ }

// Clear leaves the correction sets and temporary texts alone, so they are dropped here. The field
// section is released last because Clear still empties it through FFieldsDefinitions.
TVKD2FormulDesign::~TVKD2FormulDesign()
{
    FFieldsCorrectList.Clear();
    FTempData.reset();
    Clear();
    SetFieldsDefinitions(nullptr);
}

// A painter leaves the list and loses its notification link before it is deleted, so its
// destruction does not come back into Notification while the list is being emptied.
void TVKD2FormulDesign::FreePainters()
{
    while (!FPagePainterList.empty()) {
        TVKD2PagePainter* painter = FPagePainterList.back();
        FPagePainterList.pop_back();
        painter->RemoveFreeNotification(this);
        delete painter;
    }
}

// Painters go first because they were created for pages in the list emptied next. The field
// section is emptied but stays held, and the correction sets and temporary texts survive.
void TVKD2FormulDesign::Clear()
{
    FreePainters();
    FPageDefsList.Clear();
    FFigureDefsList.Clear();
    FAttributesList.Clear();
    ErrorsList().Clear();
    FActualAttributes.Clear();
    if (FFieldsDefinitions)
        TVKD2FieldAccess::ClearFieldsSection(FFieldsDefinitions);
}

// The new section gains its reference before the old one loses its own; in the other order,
// setting the same section again could free it. Passing nullptr lets the held section go.
void TVKD2FormulDesign::SetFieldsDefinitions(TVKD2BasicGraph* ASection)
{
    BasicAddRef(ASection);
    TVKD2BasicGraph* old = FFieldsDefinitions;
    FFieldsDefinitions = ASection;
    BasicRelease(old, true);
}

TVKD2ClassesRegister* TVKD2FormulDesign::GraphRegister()
{
    return GraphClassesRegister();
}

// Kept as well as passed to the base, because LoadFromNode hands it to the objects it creates. It
// has to be set before loading to reach them.
void TVKD2FormulDesign::SetResInstance(uintptr_t ResInstance)
{
    TVKD2BasicManager::SetResInstance(ResInstance);
    FResInstance = ResInstance;
}

// A painter freed by its holder is taken off the list here. Without this, FreePainters would later
// delete it a second time.
void TVKD2FormulDesign::Notification(TVKD2BasicComponent* AComponent, TOperation Operation)
{
    TVKD2BasicManager::Notification(AComponent, Operation);
    if (Operation != TOperation::opRemove)
        return;
    const auto it = std::find(FPagePainterList.begin(), FPagePainterList.end(), AComponent);
    if (it != FPagePainterList.end())
        FPagePainterList.erase(it);
}

// Always answers true: unknown, misplaced and duplicate elements are recorded as errors and
// reading goes on, so callers must look at the error list to learn of them.
bool TVKD2FormulDesign::LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode)
{
    TVKD2ClassesRegister* reg = GraphRegister();
    TUnknownElements unknown;
    for (TXMLNode child = ActualNode.FirstElement(); child; child = child.NextElement()) {
        const QString name = child.NodeName();
        // 1.
        TVKD2Basic* object = reg ? reg->CreateByKeyName(name) : nullptr;
        // A name that yields no object may still be a plain parameter of the design; it counts as
        // unknown after that reading fails too.
        if (!object) {
            if (!LoadParamsFromNode(child, reg))
                unknown.Add(name);
            continue;
        }
        // 2.
        object->SetResInstance(FResInstance);
        auto* graph = dynamic_cast<TVKD2BasicGraph*>(object);
        // The link is set before the object reads itself, so that it can already reach the design
        // and its lists while loading.
        if (graph)
            graph->SetFormulDesign(this);
        bool read = false;
        try {
            read = object->LoadFromNode(XMLParser, child);
        } catch (...) {
            DropUnheld(object);
            throw;
        }
        // An object that refuses its node is discarded without an error from here, and its
        // siblings are still read.
        if (!read) {
            DropUnheld(object);
            continue;
        }
        // The order of these tests matters. Saving treats pages as figure definitions, so the page
        // test stands before the figure test; otherwise pages would land among the figures. A
        // second field section is reported and then replaces the first.
        if (graph && TVKD2FieldAccess::IsFieldsSection(graph)) {
            // 3.
            if (FFieldsDefinitions)
                AddErr(QStringLiteral("Zdublowana sekcja FIELDSDEF"));
            SetFieldsDefinitions(graph);
        } else if (graph && TVKD2FieldAccess::IsCorrectionSet(graph)) {
            // 4.
            FFieldsCorrectList.Add(graph);
        } else if (auto* page = dynamic_cast<TVKD2PageDefinition*>(object)) {
            FPageDefsList.Add(page);
        } else if (auto* figure = dynamic_cast<TVKD2FigureDefinition*>(object)) {
            FFigureDefsList.Add(figure);
        } else {
            // 5.
            AddErr(WithName("Niewłaściwe miejsce elementu %s.", name));
        }
        // Objects taken by a list have a reference by now and stay; this deletes the misplaced
        // ones.
        DropUnheld(object);
    }
    unknown.Report([&](const QString& name) { return WithName("Nieznany element %s.", name); },
                   [&](const QString& text) { AddErr(text); });
    return true;
}

void TVKD2FormulDesign::SaveToStrings(platform::TStringList& AStrings, bool, bool)
{
    // Nothing is appended in design mode, so a caller that merges further text into the result has
    // to accept an empty list.
    if (ComponentState() & csDesigning)
        return;
    const core::TWaitCursor wait;
    // 1.
    QString rootName = QStringLiteral("GRAPH");
    // The definition's reader looks elements up in this same register, so the root takes its name
    // from there. GRAPH serves when there is no register or no name for the class.
    if (TVKD2ClassesRegister* formul = FormulClassesRegister()) {
        const QString name = formul->KeyNameByClass(StaticClass());
        if (!name.isEmpty())
            rootName = platform::UpperCase(name);
    }
    TVKD2XMLParser parser;
    // An empty root such as "<GRAPH></GRAPH>" is parsed to get a tree to which the writer can add
    // nodes.
    parser.SetXML(QStringLiteral("<%1></%1>").arg(rootName));
    // 2.
    TGraphicsWriter writer(*this, parser.DocumentElement());
    for (int i = 0; i < FPageDefsList.Count(); ++i)
        writer.WriteDefinition(static_cast<TVKD2FigureDefinition*>(FPageDefsList.Items(i)));
    // 3.
    platform::TStringList lines;
    lines.SetText(parser.DocumentElement().XML());
    for (int i = 0; i < lines.Count(); ++i)
        AStrings.Add(lines.Strings(i));
}

TVKD2PageDefinition* TVKD2FormulDesign::PageDefByID(int APageID) const
{
    // The cast is unchecked, here and in PageDefinition, so this list must hold page definitions
    // alone. PagesList hands it out for changes, and callers have to keep to that.
    return static_cast<TVKD2PageDefinition*>(FPageDefsList.ItemByID(APageID));
}

int TVKD2FormulDesign::PageDefCount() const
{
    return FPageDefsList.Count();
}

int TVKD2FormulDesign::PageDefIndex(const TVKD2PageDefinition* APageDef) const
{
    return FPageDefsList.IndexOf(APageDef);
}

TVKD2PageDefinition* TVKD2FormulDesign::PageDefinition(int index) const
{
    if (index < 0 || index >= FPageDefsList.Count())
        return nullptr;
    return static_cast<TVKD2PageDefinition*>(FPageDefsList.Items(index));
}

TVKD2FigureDefinition* TVKD2FormulDesign::GetFigureDefinitionByID(int AID) const
{
    return static_cast<TVKD2FigureDefinition*>(FFigureDefsList.ItemByID(AID));
}

int TVKD2FormulDesign::FigureDefCount() const
{
    return FFigureDefsList.Count();
}

TVKD2FigureDefinition* TVKD2FormulDesign::FigureDefinition(int Index) const
{
    if (Index < 0 || Index >= FFigureDefsList.Count())
        return nullptr;
    return static_cast<TVKD2FigureDefinition*>(FFigureDefsList.Items(Index));
}

TVKD2DataFieldsDefinitions* TVKD2FormulDesign::DataFieldsDefinitions()
{
    // Null when there is no section, and also when the section held is of another type.
    return dynamic_cast<TVKD2DataFieldsDefinitions*>(FFieldsDefinitions);
}

TVKD2BasicGraph* TVKD2FormulDesign::GetElementByID(int AID)
{
    for (const TVKD2BasicGraphList* list : {&FFigureDefsList, &FPageDefsList})
        for (int i = 0; i < list->Count(); ++i)
            if (TVKD2BasicGraph* found = list->Items(i)->ElementByID(AID))
                return found;
    return nullptr;
}

// Unlike GetElementByID, this does not stop at the first match: the search goes on through the
// remaining figures and pages, taking one matching element from each.
void TVKD2FormulDesign::RemoveElementByID(int AID)
{
    for (const TVKD2BasicGraphList* list : {&FFigureDefsList, &FPageDefsList})
        for (int i = 0; i < list->Count(); ++i) {
            TVKD2BasicGraph* holder = list->Items(i);
            if (TVKD2BasicGraph* element = holder->ElementByID(AID))
                holder->ElementRemove(element);
        }
}

// The source's CloneMax decides: 0 forbids clones, a negative number sets no limit, and a positive
// one is compared with the clones already listed. With CloneMax 2, two requests succeed and a
// third finds 2 >= 2 and answers 0. The result 0 thus means that nothing was added.
int TVKD2FormulDesign::ClonePageDefinition(int ASourcePageDefID, int AClonePageDefID, int index)
{
    // 1.
    TVKD2PageDefinition* source = PageDefByID(ASourcePageDefID);
    if (!source)
        return 0;
    // 2.
    if (source->CloneMax() == 0)
        return 0;
    if (source->CloneMax() > 0 && ClonePageDefCount(ASourcePageDefID) >= source->CloneMax())
        return 0;
    // 3.
    auto* clone = new TVKD2ClonePageDefinition(this);
    clone->SetSourcePageDefinition(source);
    clone->SetID(AClonePageDefID != 0 ? AClonePageDefID : NewID());
    // 4.
    if (index < 0)
        FPageDefsList.Add(clone);
    else
        FPageDefsList.Insert(index, clone);
    // 5.
    return clone->ID();
}

// Counts by the source's ID and not by address. A clone that has no source is passed over.
int TVKD2FormulDesign::ClonePageDefCount(int ASourcePageDefID) const
{
    int count = 0;
    for (int i = 0; i < FPageDefsList.Count(); ++i)
        if (const auto* clone = dynamic_cast<const TVKD2ClonePageDefinition*>(FPageDefsList.Items(i)))
            if (clone->SourcePageDefinition() && clone->SourcePageDefinition()->ID() == ASourcePageDefID)
                ++count;
    return count;
}

// False when no page has that ID. Clones made from the page are entries of their own and are not
// removed here.
bool TVKD2FormulDesign::DeletePageDefinition(int APageDefID)
{
    TVKD2BasicGraph* page = FPageDefsList.ItemByID(APageDefID);
    return page && FPageDefsList.Remove(page) >= 0;
}

// The filter here must stay the same as in FieldsCorrect, because callers run an index from 0 up
// to this count.
int TVKD2FormulDesign::FieldsCorrectCount() const
{
    int count = FFieldsCorrectList.Count();
    for (int i = 0; i < TVKD2FieldAccess::UserSetCount(); ++i) {
        TVKD2BasicGraph* set = TVKD2FieldAccess::UserSet(i);
        if (TVKD2FieldAccess::SetFormulSymbol(set) == FFormulSymbol
            && TVKD2FieldAccess::SetFormulVersion(set) == FFormulVersion)
            ++count;
    }
    return count;
}

TVKD2BasicGraph* TVKD2FormulDesign::FieldsCorrect(int Index) const
{
    if (Index < 0)
        return nullptr;
    if (Index < FFieldsCorrectList.Count())
        return FFieldsCorrectList.Items(Index);
    // Own sets come first, so the rest counts matching user sets. With two own sets and user sets
    // of forms A, B, A for a design of form A, index 3 leaves a rest of 1: the first A lowers it
    // to 0, B is passed over, and the last A is returned.
    int rest = Index - FFieldsCorrectList.Count();
    for (int i = 0; i < TVKD2FieldAccess::UserSetCount(); ++i) {
        TVKD2BasicGraph* set = TVKD2FieldAccess::UserSet(i);
        if (TVKD2FieldAccess::SetFormulSymbol(set) != FFormulSymbol
            || TVKD2FieldAccess::SetFormulVersion(set) != FFormulVersion)
            continue;
        if (rest-- == 0)
            return set;
    }
    return nullptr;
}

// Searches in the order of FieldsCorrect, so an own set wins over a user's set with the same ID.
TVKD2BasicGraph* TVKD2FormulDesign::FieldsCorrectByID(const QString& AID) const
{
    const int count = FieldsCorrectCount();
    for (int i = 0; i < count; ++i) {
        TVKD2BasicGraph* set = FieldsCorrect(i);
        if (set && TVKD2FieldAccess::CorrectionSetID(set) == AID)
            return set;
    }
    return nullptr;
}

TVKD2PagePainter* TVKD2FormulDesign::NewPagePainter(int APageDefID, const QString&)
{
    TVKD2PageDefinition* page = PageDefByID(APageDefID);
    if (!page)
        return nullptr;
    auto* painter = new TVKD2PagePainter(this, page);
    painter->SetID(NewID());
    FPagePainterList.push_back(painter);
    // Asks to be told when the painter is freed, which is what lets a holder delete it directly
    // while the design still lists it.
    painter->FreeNotification(this);
    return painter;
}

void TVKD2FormulDesign::GetDefaultParams(TVKD2BasicGraph* AElement, const QString& AFormulDataID,
                                         TRDefaultParams& RDefaultParams)
{
    RDefaultParams = {};
    TVKD2BasicGraph* element = AElement;
    // The handler is given the field bound to the element where there is one, since that is where
    // field settings are found. An element with ID 0 cannot be looked up and is passed as it is.
    if (AElement && !TVKD2FieldAccess::IsFieldDefinition(AElement) && AElement->ID() != 0 && FFieldsDefinitions)
        if (TVKD2BasicGraph* field = TVKD2FieldAccess::FieldByElementID(FFieldsDefinitions, AElement->ID()))
            element = field;
    if (FOnGetDefaultParams)
        FOnGetDefaultParams(this, element, AFormulDataID, RDefaultParams);
}

bool TVKD2FormulDesign::GetVisibleTextAndParamForElement(TVKD2BasicGraph* AElement, const QString& AFormulDataID,
                                                         QString& AText, TRParamForFieldData& AParamForFieldData)
{
    return AElement && GetVisibleTextAndParamForElement(AElement->ID(), AFormulDataID, AText, AParamForFieldData);
}

// Answers false and leaves the outputs alone when there is no handler, section or field; otherwise
// both outputs are reset before the handler runs, and its exist flag is the answer.
bool TVKD2FormulDesign::GetVisibleTextAndParamForElement(int AElementID, const QString& FormulDataID, QString& AText,
                                                         TRParamForFieldData& AParam)
{
    // 1.
    if (!FOnGetTextForField || !FFieldsDefinitions)
        return false;
    TVKD2BasicGraph* field = TVKD2FieldAccess::FieldByElementID(FFieldsDefinitions, AElementID);
    if (!field)
        return false;
    // 2.
    int subField = 0;
    // Documents store a sub-field under its main field's symbol. The handler therefore gets the
    // main symbol and a number from 1, with 0 kept for the field itself: where IndexOfSubField
    // gives 1, sub-field 2 is asked for.
    if (TVKD2BasicGraph* main = TVKD2FieldAccess::MainField(field)) {
        subField = TVKD2FieldAccess::IndexOfSubField(main, field->ID()) + 1;
        field = main;
    }
    // 3.
    AText.clear();
    AParam = {};
    bool exist = false;
    FOnGetTextForField(this, TVKD2FieldAccess::FieldSymbol(field), subField, FormulDataID, exist, AText, AParam);
    return exist;
}

namespace {
QString TempSection(const TVKD2BasicGraph* AElement, const QString& AFormulDataID, int APanelID)
{
    // Document DOC, panel 2 and element 15 give the section "DOC_2_15". Reader and writer both
    // build it here, so a text is found again under the same three values.
    return AFormulDataID + u'_' + platform::IntToStr(APanelID) + u'_' + platform::IntToStr(AElement->ID());
}
} // namespace

bool TVKD2FormulDesign::GetTempTextForElement(TVKD2BasicGraph* AElement, const QString& AFormulDataID, int APanelID,
                                              QString& AText) const
{
    if (!AElement)
        return false;
    const QString section = TempSection(AElement, AFormulDataID, APanelID);
    // Presence is decided by the section and not by the text, so an empty text read from it still
    // answers true.
    if (!FTempData->SectionExists(section))
        return false;
    AText = FTempData->ReadString(section, QStringLiteral("text"), QString());
    return true;
}

void TVKD2FormulDesign::SetTempTextForElement(TVKD2BasicGraph* AElement, const QString& AFormulDataID, int APanelID,
                                              const QString& AText)
{
    if (AElement)
        FTempData->WriteString(TempSection(AElement, AFormulDataID, APanelID), QStringLiteral("text"), AText);
}

} // namespace model
