/*
 * Describes the XML form of a form definition and turns the parsed elements into a linked
 * definition. Creating a loader registers the schema, which maps long and short element names to
 * the classes to create. While the text is read, pens, brushes, fonts and layers are kept out of
 * the tree as current attributes, equal ones being shared, and are set on the graphic elements
 * that follow. When loading ends, the collected elements and layers go to the definition, and only
 * then are fields linked to their graphics.
 */
#include "model/newer/xmlloader.h"

#include "model/newer/datasections.h"
#include "model/newer/fielddefs.h"
#include "model/newer/fieldrectangle.h"
#include "model/newer/formdefinition.h"
#include "model/newer/graphics.h"

namespace model {

using core::CreateStructureXML;
using core::TTarn2LibXMLStructureNode;
using platform::IntfPtr;

namespace {

// Passed to AddXMLAttribute as the value type of an attribute. The ID attributes are integers,
// except that of DATASECTION, which is a string.
constexpr int32_t kVarInteger = 3;
constexpr int32_t kVarString = 256;

// The element names of the schema table below, written as ASCII literals.
class Names
{
public:
    Names(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            list_.append(QString::fromLatin1(name));
    }
    // Lets a braced list of literals stand where the structure calls take a QStringList.
    operator const QStringList&() const { return list_; }

private:
    QStringList list_;
};

// A definition element's node: it also takes "ID" written as a child element.
template <class T>
TTarn2LibXMLStructureNode* Element(TTarn2LibXMLStructureNode* parent, const Names& names, int32_t min, int32_t max)
{
    // The maximum of 0 is no ban: pens, fonts and fields are registered with the pair 0, 0 and are
    // still loaded.
    TTarn2LibXMLStructureNode* node = parent->AddXMLStructureNode(CreateStructureXML<T>, names, min, max);
    node->AddXMLAttribute({QStringLiteral("ID")}, {kVarInteger}, 0, 1);
    return node;
}

// Adds one child node for each row, all with the value type T. An element with values of several
// types therefore needs one call for each type, and the rows of a call differ only in names and
// count range.
template <class T>
void Values(TTarn2LibXMLStructureNode* parent,
            std::initializer_list<std::pair<Names, std::pair<int32_t, int32_t>>> values)
{
    for (const auto& [names, range] : values)
        parent->AddXMLStructureNode(CreateStructureXML<T>, names, range.first, range.second);
}

const std::pair<int32_t, int32_t> kOptional{0, 1};
const std::pair<int32_t, int32_t> kRequired{1, 1};
const std::pair<int32_t, int32_t> kAny{0, 0};

using String = core::TTarn2LIBString;
using Integer = core::TTarn2LIBInteger;
using Double = core::TTarn2LIBDouble;
using Boolean = core::TTarn2LIBBoolean;
using DateTime = core::TTarn2LIBTDateTime;
using PointHolder = core::TTarn2LIBPoint;
using Integers = core::TTarn2LIBIntegerDynArray;
using Strings = core::TTarn2LIBStringDynArray;
using PointList = core::TTarn2LIBPointDynArray;

// Shared by DRAW and the three label elements, so that a filter name added here reaches all four.
void Filters(TTarn2LibXMLStructureNode* node)
{
    Values<String>(node, {{{"HIDEFILTER", "HF"}, kOptional}, {{"VISIBLEFILTER", "VF"}, kOptional}});
}

// Number settings of the float and currency fields.
void NumberValues(TTarn2LibXMLStructureNode* node)
{
    Values<Double>(node,
                   {{{"VALUE", "V"}, kOptional},
                    {{"MIN", "N"}, kOptional},
                    {{"MAX", "X"}, kOptional},
                    {{"ROUND", "R"}, kOptional}});
    Values<Integer>(node, {{{"DEC", "D"}, kOptional}, {{"ROUNDTYPE", "RT"}, kOptional}});
    Values<String>(node, {{{"THOUSANDCHAR", "TC"}, kOptional}, {{"DECCHAR", "DC"}, kOptional}});
}

// The hash keys of the compared values of each attribute kind.
QString LayerKey(TVKD5Layer* layer)
{
    // The zero character keeps the two parts apart: symbol "AB" with caption "C" and symbol "A"
    // with caption "BC" would otherwise give the same key and be merged into one layer.
    return layer->GetSymbol() + QChar(0) + layer->GetCaption();
}

QString PenKey(TVKD5Pen* pen)
{
    // The slashes keep neighbouring numbers apart: colour 1 with width 23 gives "1/23/...", colour
    // 12 with width 3 gives "12/3/...".
    return QStringLiteral("%1/%2/%3").arg(pen->GetColor()).arg(pen->Width()).arg(pen->GetStyle());
}

QString BrushKey(TVKD5Brush* brush)
{
    return QStringLiteral("%1/%2").arg(brush->GetColor()).arg(brush->GetStyle());
}

QString FontKey(TVKD5Font* font)
{
    // The name goes last because it is free text: whatever it contains, the three numbers before
    // it can still be told apart.
    return QStringLiteral("%1/%2/%3/").arg(font->GetColor()).arg(font->GetStyle()).arg(font->GetWeight())
        + font->GetName();
}

// The shared object of an attribute: the first equal one met, or the attribute itself.
template <class I, class T>
IntfPtr<I> Shared(T* attribute, const QString& key, std::vector<IntfPtr<I>>& list, QHash<QString, int32_t>& keys)
{
    // The hash holds positions in the list, not objects. For a known key the attribute just read
    // is not stored, and the caller gets the earlier object instead.
    if (auto it = keys.constFind(key); it != keys.constEnd())
        return list[size_t(it.value())];
    // The size is taken before the append, so it is the position the new entry will get: the first
    // attribute of a list is stored under 0. Swapping the two steps would make every position one
    // too high.
    keys.insert(key, int32_t(list.size()));
    list.emplace_back(static_cast<I*>(attribute));
    return list.back();
}

} // namespace

// Registers the graphic attributes and elements under one parent. It runs three times for the
// definition schema: for the figures of the drawing, for the figures of a page and for the page
// itself, so an element added here is accepted in all three places.
void RegisterGraphicElementsSchema(TTarn2LibXMLStructureNode* ANode)
{
    auto* pen = Element<TVKD5Pen>(ANode, {"PEN"}, 0, 0);
    Values<Integer>(pen, {{{"WIDTH", "W"}, kOptional}, {{"COLOR", "C"}, kRequired}});
    Values<Strings>(pen, {{{"STYLE", "S"}, kOptional}});

    auto* brush = Element<TVKD5Brush>(ANode, {"BRUSH"}, 0, 0);
    Values<Integer>(brush, {{{"COLOR", "C"}, kRequired}});
    Values<Strings>(brush, {{{"STYLE", "S"}, kOptional}});

    auto* font = Element<TVKD5Font>(ANode, {"FONT", "FN"}, 0, 0);
    Values<String>(font, {{{"NAME", "N"}, kRequired}});
    Values<Integer>(font, {{{"COLOR", "C"}, kOptional}, {{"WEIGHT", "W"}, kOptional}, {{"Charset", "CS"}, kOptional}});
    Values<Strings>(font, {{{"STYLE", "S"}, kOptional}});

    auto* repeat = Element<TVKD5Repeat>(ANode, {"REPEAT", "RT"}, 0, 0);
    Values<Integers>(repeat, {{{"ELEMENTS", "E"}, kRequired}});
    Values<PointList>(repeat, {{{"XY"}, kRequired}});

    auto* draw = Element<TVKD5Draw>(ANode, {"DRAW", "DW"}, 0, 0);
    Values<Integer>(draw, {{{"ELEMENT", "E"}, kRequired}, {{"ANGLE", "AE"}, kOptional}});
    Values<PointList>(draw, {{{"RECT", "RC"}, kRequired}});
    Filters(draw);

    auto* layer = Element<TVKD5Layer>(ANode, {"LAYER", "LY"}, 0, 0);
    Values<String>(layer, {{{"CAPTION", "CP"}, kOptional}, {{"SYMBOL", "S"}, kRequired}});

    Values<PointList>(Element<TVKD5Ellipse>(ANode, {"ELLIPSE", "EL"}, 0, 0), {{{"XY"}, kRequired}});
    // RC means RECTANGLE here but RECT inside DRAW, and R means RECT here but ROUND in number
    // fields. A short name has a meaning only under its parent, so it must be distinct among its
    // siblings, not in the whole schema.
    Values<PointList>(Element<TVKD5Rectangle>(ANode, {"RECTANGLE", "RC"}, 0, 0), {{{"RECT", "R"}, kRequired}});

    auto* round = Element<TVKD5RoundRectangle>(ANode, {"ROUNDRECT", "RR"}, 0, 0);
    Values<PointList>(round, {{{"RECT", "R"}, kRequired}});
    Values<PointHolder>(round, {{{"RADIUS", "RA"}, kRequired}});

    auto* svg = Element<TVKD5SVG>(ANode, {"SVG"}, 0, 0);
    Values<PointList>(svg, {{{"XY"}, kRequired}});
    Values<String>(svg, {{{"RESNAME", "RES"}, kOptional}, {{"RESMODULESYMBOL", "RMS"}, kOptional}});
    Values<core::TTarn2LIBAnsiString>(svg, {{{"SVGHEX", "SH"}, kOptional}});

    auto* field = Element<TVKD5FieldRectangle>(ANode, {"FIELDRECTANGLE", "FRC"}, 0, 0);
    Values<PointList>(field, {{{"RECT", "R"}, kRequired}});
    Values<String>(field, {{{"FIELDSYMBOL", "FS"}, kRequired}});

    Values<PointList>(Element<TVKD5PolyLine>(ANode, {"POLYLINE", "PL"}, 0, 0), {{{"XY"}, kRequired}});
    Values<PointList>(Element<TVKD5Polygon>(ANode, {"POLYGON", "PG"}, 0, 0), {{{"XY"}, kRequired}});
    auto* polyPolygon = Element<TVKD5PolyPolygon>(ANode, {"POLYPOLYGON", "PPG"}, 0, 0);
    Values<PointList>(polyPolygon, {{{"XY"}, kRequired}});
    Values<Integers>(polyPolygon, {{{"PC"}, kRequired}});

    auto* label = Element<TVKD5Label>(ANode, {"LABEL", "LL"}, 0, 0);
    Values<PointList>(label, {{{"RECT", "R"}, kRequired}});
    Values<String>(label, {{{"TEXT", "TX"}, kOptional}});
    Values<Integer>(label, {{{"ANGLE", "AE"}, kOptional}});
    Filters(label);

    auto* cell = Element<TVKD5CellLabel>(ANode, {"CELLLABEL", "CL"}, 0, 0);
    Values<PointList>(cell, {{{"XY"}, kRequired}});
    Values<String>(cell, {{{"TEXT", "TX"}, kOptional}, {{"ALIGN", "AL"}, kOptional}});
    Values<Integer>(cell, {{{"ANGLE", "AE"}, kOptional}});
    Filters(cell);

    auto* memo = Element<TVKD5MemoLabel>(ANode, {"MEMOLABEL", "ML"}, 0, 0);
    Values<PointList>(memo, {{{"RECT", "R"}, kRequired}});
    Values<String>(memo,
                   {{{"TEXT", "TX"}, kOptional},
                    {{"ALIGN", "AL"}, kOptional},
                    {{"MARGINLEFTTYPE", "MGLT"}, kOptional},
                    {{"MARGINRIGHTTYPE", "MGRT"}, kOptional},
                    {{"DECCHAR", "DC"}, kOptional}});
    Values<Integer>(memo,
                    {{{"ANGLE", "AE"}, kOptional},
                     {{"LINESCOUNT", "LC"}, kOptional},
                     {{"MAXLINES", "MXL"}, kOptional},
                     {{"MAXCHARS", "MXC"}, kOptional},
                     {{"MARGINLEFT", "MGL"}, kOptional},
                     {{"MARGINRIGHT", "MGR"}, kOptional}});
    Filters(memo);
}

// Adds the values that all six field kinds have in common. It is called on a field's node after
// the node's own values have been registered, so a name used here must not clash with those of any
// field kind.
void RegisterDataFieldCommonSchema(TTarn2LibXMLStructureNode* ANode)
{
    Values<String>(ANode,
                   {{{"SYMBOL", "S"}, kOptional},
                    {{"SYMBOLVISIBLE", "SV"}, kAny},
                    {{"TEXTVISIBLE", "TV"}, kAny},
                    {{"CAPTION", "CP"}, kAny},
                    {{"DATALINKSYMBOLS", "LS"}, kAny},
                    {{"DATASECTION", "DS"}, kAny}});
    Values<Integers>(ANode, {{{"GRAPHICID", "GID"}, kAny}});
    Values<Boolean>(ANode, {{{"NOEDIT", "NE"}, kAny}});
}

void RegisterDefinitionSchema()
{
    // Every loader calls this function, so an existing root ends it at once and the schema is not
    // added twice. With no global structure, or one without this root, registration goes ahead.
    if (core::TTarn2LibXMLStructure* global = core::GlobalXMLStructure();
        global && global->FindXMLName(QStringLiteral("FORMULDEFINITION")))
        return;
    TTarn2LibXMLStructureNode* root = core::RegisterXMLStructureNode(CreateStructureXML<TVKD5DefinicjaFormularza>,
                                                                     Names{"FORMULDEFINITION", "FDEF"}, 1, 1);
    root->AddXMLAttribute(Names{"S", "SYMBOL"}, {kVarString}, 1, 1);
    root->AddXMLAttribute(Names{"V", "VERSION"}, {kVarString}, 0, 1);
    root->AddXMLAttribute(Names{"ID"}, {kVarInteger}, 0, 1);

    Values<String>(root,
                   {{{"DECIMALCHAR", "DC"}, kRequired},
                    {{"THOUSANDCHAR", "TC"}, kRequired},
                    {{"DATECHAR", "DTC"}, kRequired},
                    {{"DATEFORMAT", "DTF"}, kRequired},
                    {{"FORMULCAPTION", "C"}, kOptional},
                    {{"FORMULSHORTCAPTION", "SC"}, kOptional},
                    {{"FORMULFAMILYSHORTCAPTION", "FFSC"}, kOptional},
                    {{"FORMULFAMILYSYMBOL", "FFS"}, kOptional},
                    {{"DEFPAGESNUM", "DP"}, kOptional},
                    {{"DEFPAGESNUMDUALMODE", "DPL"}, kAny}});
    Values<Integer>(root, {{{"FORMULVERSION", "FV"}, kOptional}, {{"TESTVERSION", "TV"}, kOptional}});

    auto* graphics = Element<TVKD5DefinicjaRysunkuFormularza>(root, {"GRAPHICS"}, 0, 1);
    // Figures occur at two levels, directly in the drawing and within a page. Each level has its
    // own node and so needs its own set of graphic elements.
    RegisterGraphicElementsSchema(Element<TVKD5Figure>(graphics, {"FIGUREDEF", "FD"}, 0, 0));
    auto* page = Element<TVKD5DefinicjaRysunkuStrony>(graphics, {"PAGEDEF", "PD"}, 0, 0);
    Values<PointHolder>(page, {{{"MARGINS", "M"}, kOptional}, {{"MARGINSDUALMODE", "MDM"}, kOptional}});
    RegisterGraphicElementsSchema(Element<TVKD5Figure>(page, {"FIGUREDEF", "FD"}, 0, 0));
    RegisterGraphicElementsSchema(page);

    auto* sections = Element<TVKD5ListaDefinicjiSekcjiDanych>(root, {"DATASECTIONS"}, 0, 0);
    // This node is added without the Element helper because its ID is a required string, while the
    // helper would register an optional integer ID.
    sections->AddXMLStructureNode(CreateStructureXML<TVKD5DefinicjaSekcjiDanych>, Names{"DATASECTION", "DS"}, 0, 0)
        ->AddXMLAttribute(Names{"ID"}, {kVarString}, 1, 1);

    auto* fields = Element<TVKD5DefinicjaPolDanych>(root, {"FIELDSDEF"}, 0, 0);
    auto* text = Element<TVKD5StringField>(fields, {"STRINGFIELD", "SF"}, 0, 0);
    Values<String>(text, {{{"VALUE", "V"}, kOptional}, {{"MASK", "M"}, kOptional}});
    Values<Integer>(text, {{{"MAXLENGTH", "ML"}, kOptional}});
    // The nodes of the currency and float fields are not kept in variables, which is why they are
    // looked up by name at the end of the function.
    NumberValues(Element<TVKD5CurrencyField>(fields, {"CURRENCYFIELD", "CF"}, 0, 0));
    NumberValues(Element<TVKD5FloatField>(fields, {"FLOATFIELD", "FF"}, 0, 0));
    auto* ordinal = Element<TVKD5OrdinalField>(fields, {"ORDINALFIELD", "OF"}, 0, 0);
    Values<Integer>(ordinal,
                    {{{"VALUE", "V"}, kOptional},
                     {{"MIN", "N"}, kOptional},
                     {{"MAX", "X"}, kOptional},
                     {{"ROUND", "R"}, kOptional}});
    Values<String>(ordinal, {{{"THOUSANDCHAR", "TC"}, kOptional}});
    auto* date = Element<TVKD5DateField>(fields, {"DATEFIELD", "DF"}, 0, 0);
    Values<DateTime>(date, {{{"VALUE", "V"}, kOptional}, {{"MIN", "N"}, kOptional}, {{"MAX", "X"}, kOptional}});
    Values<String>(date, {{{"DATECHAR", "DC"}, kOptional}, {{"DATEFORMAT", "F"}, kOptional}});
    auto* flag = Element<TVKD5BooleanField>(fields, {"BOOLEANFIELD", "BF"}, 0, 0);
    Values<Boolean>(flag, {{{"VALUE", "V"}, kOptional}});
    Values<Integer>(flag, {{{"GROUP", "G"}, kOptional}, {{"BITSID", "BI"}, kRequired}});
    for (TTarn2LibXMLStructureNode* node : {text, ordinal, date, flag})
        RegisterDataFieldCommonSchema(node);
    // Finds the two number fields registered above by their long names. The literals must match
    // those registrations, since the result is passed on without a check.
    for (const char* name : {"CURRENCYFIELD", "FLOATFIELD"})
        RegisterDataFieldCommonSchema(fields->XMLStructure()->FindXMLName(QString::fromLatin1(name)));
}

// --- TVKD5XMLLoader -------------------------------------------------------------------------

TVKD5XMLLoader::TVKD5XMLLoader(IntfPtr<core::ITarn2LIBSimpleXMLParser> AXMLParser)
    : TTarn2LibXMLLoader(std::move(AXMLParser))
{
    // The schema has to be in place before any element is read, and doing it here means that
    // callers need no separate step.
    RegisterDefinitionSchema();
}

TVKD5XMLLoader::~TVKD5XMLLoader() = default;

// Takes each element as it is attached to its parent. The four shared attribute kinds only change
// the loader's current state and return 0 without reaching the base class; everything else goes
// into the tree through the base class, is collected for AfterLoad and, if graphic, gets the
// current attributes.
int32_t TVKD5XMLLoader::AddChildElement(IElement* AParent, IElement* AChild, const QString& AXMLName)
{
    TVKD5ElementFormularza* element = ElementObject(AChild);
    // Counted before the attribute branches return, so the ID of a duplicate attribute that is
    // then dropped still raises the maximum. IDs 7 and then 3 leave it at 7.
    if (element)
        FMaxID = std::max(FMaxID, element->ID());
    // The first parent that is a definition is kept for AfterLoad; later parents do not replace
    // it.
    if (!FDefinicjaFormularza)
        if (auto* def = ObjectAs<TVKD5DefinicjaFormularza>(AParent))
            FDefinicjaFormularza = def->AsDefinition();

    // An attribute holds for the graphic elements attached after it until another of its kind
    // arrives. With pen A, a rectangle, pen B and an ellipse, the rectangle gets A and the ellipse
    // B. Nothing here resets the current attributes when a new page or figure begins, so the order
    // of the elements in the text matters.
    if (TVKD5AtrybutGraficzny* attribute = element ? element->AsAttribute() : nullptr) {
        if (auto* layer = CachedCast<TVKD5Layer>(attribute)) {
            // The current layer is the shared object, not necessarily the one just read, so all
            // graphics on equal layers point to a single layer.
            FCurrentLayer = Shared(layer, LayerKey(layer), LayerList, FLayerKeys);
            return 0;
        }
        if (auto* pen = CachedCast<TVKD5Pen>(attribute)) {
            FCurrentPen = Shared(pen, PenKey(pen), PenList, FPenKeys);
            return 0;
        }
        if (auto* brush = CachedCast<TVKD5Brush>(attribute)) {
            FCurrentBrush = Shared(brush, BrushKey(brush), BrushList, FBrushKeys);
            return 0;
        }
        if (auto* font = CachedCast<TVKD5Font>(attribute)) {
            FCurrentFont = Shared(font, FontKey(font), FontList, FFontKeys);
            return 0;
        }
    }

    const int32_t result = TTarn2LibXMLLoader::AddChildElement(AParent, AChild, AXMLName);
    // An element the base class refuses, with a negative result, is not collected and so is never
    // handed to the definition.
    if (element && result >= 0)
        ElementList.emplace_back(element->AsElement());
    if (TVKD5ElementGraficzny* graphic = element ? element->AsGraphicElement() : nullptr) {
        // A current attribute is null until the first of its kind has been read, and the setters
        // are then called with null.
        graphic->SetLayer(FCurrentLayer.Get());
        graphic->SetPen(FCurrentPen.Get());
        graphic->SetBrush(FCurrentBrush.Get());
        graphic->SetFont(FCurrentFont.Get());
    }
    return result;
}

// Completes the definition once the whole tree exists. Without a definition nothing more is done,
// and the collected elements stay with the loader.
void TVKD5XMLLoader::AfterLoad()
{
    TTarn2LibXMLLoader::AfterLoad();
    auto* def = ObjectAs<TVKD5DefinicjaFormularza>(FDefinicjaFormularza);
    if (!def)
        return;
    // Set before the missing field rectangles are created below, so the definition already knows
    // the highest ID read from the text by then.
    def->SetMaxID(FMaxID);
    // Makes room for the elements already there plus the collected ones, so that the loop need not
    // grow the storage step by step.
    def->ReserveElements(def->AllElementsCount() + int32_t(ElementList.size()));
    for (const IntfPtr<IVKD5ElementFormularza>& element : ElementList)
        def->AddElement(element.Get());
    // Layers never entered the tree, so the drawing receives them here, without duplicates and in
    // order of first appearance.
    if (TVKD5DefinicjaRysunkuFormularza* drawing = def->Drawing())
        drawing->AssignLayers(LayerList);
    if (TVKD5DefinicjaPolDanych* fields = def->FieldDefinitions()) {
        // Linking comes before the creation of missing rectangles, while the definition holds only
        // the rectangles read from the text. Both steps need all elements to have been added
        // above.
        fields->LinkAllGraphicElements();
        def->CreateMissingFieldRectangles();
    }
}

} // namespace model
