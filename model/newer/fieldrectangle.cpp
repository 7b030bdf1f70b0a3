/*
 * Keeps the link between a rectangle on the form and its data field, and builds on request a
 * composite graphic that shows the field's sub-fields. GetDefinicjaRamkiPodpol first takes back
 * what the previous frame added to the form, then runs a TSubFieldFrameBuilder, which stacks
 * captions, copied template graphics and check boxes downwards along a running y. The builder
 * records new field definitions in FFrameFields and links in FFrameLinks of the owning rectangle;
 * the next request relies on these lists to undo the build. CreateMissingFieldRectangles
 * separately gives a rectangle to fields that are drawn only by other graphics.
 */
#include "model/newer/fieldrectangle.h"

#include "interfaces/enginedocument.h"
#include "interfaces/tempcanvas.h"
#include "model/newer/fielddefs.h"
#include "model/newer/formdefinition.h"
#include "model/newer/vkd5geometry.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

#include <algorithm>
#include <typeinfo>

namespace model {

using core::TPoint;
using core::TPoints;
using core::TRect;
using interfaces::IFormularzeZUV_DataField;
using platform::IntfPtr;

int32_t TVKD5FieldRectangle::AddElement(StructureXML* AElement, const QString& AXMLName)
{
    // A symbol element whose text cannot be read is not rejected here but falls through to the
    // base class.
    if (AXMLName == u"FS" || AXMLName == u"FIELDSYMBOL") {
        if (HolderText(AElement, FFieldSymbol))
            return 0;
    }
    // The rectangle is stored as ordinary points, so its element is handed to the base class under
    // the name it uses for points.
    if (AXMLName == u"R" || AXMLName == u"RECT")
        return ImplementsElement::AddElement(AElement, QStringLiteral("XY"));
    return ImplementsElement::AddElement(AElement, AXMLName);
}

void TVKD5FieldRectangle::Assign(TVKD5ElementFormularza* Source)
{
    ImplementsElement::Assign(Source);
    // A source of another class gives only its base part. The frame ID is copied, while the lists
    // of what a frame added stay with the rectangle that built it.
    if (auto* source = CachedCast<TVKD5FieldRectangle>(Source)) {
        FDefinicjaPolaDanych = source->FDefinicjaPolaDanych;
        FFieldSymbol = source->FFieldSymbol;
        FIDDefinicjiRamkiPodpol = source->FIDDefinicjiRamkiPodpol;
    }
}

void TVKD5FieldRectangle::SetRect(const TRect& r)
{
    SetXY({{r.Left, r.Top}, {r.Right, r.Bottom}});
}

bool TVKD5FieldRectangle::IsDefinicjaRamkiPodpol(IFormularzeZUV_DataField* ADataField)
{
    // True when a frame exists already, or when one could be built: that takes at least one
    // sub-field and a bound definition.
    return FIDDefinicjiRamkiPodpol != 0 || (ADataField && ADataField->SubFieldCount(false) > 0 && FDefinicjaPolaDanych);
}

// --- the sub-field frame ----------------------------------------------------------------

namespace {

// Left edge of captions, check boxes and copied graphics inside the frame.
constexpr int32_t kX = 10;

int32_t Height(const TRect& r)
{
    return r.Bottom - r.Top;
}

TRect Inflated(const TRect& r, int32_t d)
{
    return {r.Left - d, r.Top - d, r.Right + d, r.Bottom + d};
}

// The part of a sub-field symbol before its first "~"; empty when it has none.
QString TemplateSymbol(const QString& symbol)
{
    // "P_12~3" gives "P_12"; "P_12" has no "~" and gives an empty text, which callers take as no
    // template.
    const qsizetype tilde = symbol.indexOf(u'~');
    return tilde < 0 ? QString() : symbol.left(tilde);
}

IntfPtr<IVKD5Pen> MakePen(TVKD5PenStyles style, int32_t width)
{
    auto* pen = core::New<TVKD5Pen>();
    pen->SetStyle(style);
    pen->SetWidth(width);
    return IntfPtr<IVKD5Pen>(pen->AsPen());
}

TVKD5DefinicjaPolaDanych* NewFieldOfType(interfaces::TFormularzeZUV_ValueType type)
{
    switch (type) {
    case interfaces::vt_Text:
        return core::New<TVKD5StringField>();
    case interfaces::vt_Int:
        return core::New<TVKD5OrdinalField>();
    case interfaces::vt_Float:
        return core::New<TVKD5FloatField>();
    case interfaces::vt_Currency:
        return core::New<TVKD5CurrencyField>();
    case interfaces::vt_Date:
        return core::New<TVKD5DateField>();
    case interfaces::vt_Bool:
        return core::New<TVKD5BooleanField>();
    // Switch groups have no definition of their own here: NewDefinition makes one Boolean field
    // per switch instead.
    case interfaces::vt_Bits:
        break;
    }
    return nullptr;
}

} // namespace

// One build of a sub-field frame, step by step.
class TSubFieldFrameBuilder
{
public:
    // Keeps references to its arguments, so it must not outlive them. Groups and cached pens are
    // not reset by SetUp, so each build needs a new builder.
    TSubFieldFrameBuilder(TVKD5FieldRectangle& AOwner, TVKD5DefinicjaFormularza& ADefinition,
                          TVKD5DefinicjaRysunkuFormularza& ADrawing, TVKD5DefinicjaPolDanych& AFields,
                          interfaces::IVKD5TempCanvas& ACanvas)
        : owner(AOwner), definition(ADefinition), drawing(ADrawing), fields(AFields), canvas(ACanvas)
    { }

    IntfPtr<IVKD5ElementGraficznyZlozony> Build(IFormularzeZUV_DataField* ADataField);

private:
    void SetUp(IFormularzeZUV_DataField* ADataField);
    void SubField(IFormularzeZUV_DataField* s);
    // Makes the definition of a pass; null when the pass makes no entry.
    TVKD5DefinicjaPolaDanych* NewDefinition(IFormularzeZUV_DataField* s, interfaces::IFormularzeZUV_BitsValue* bits,
                                            int32_t& k, QString& caption, bool& last);
    void CopyTemplateGraphics(IFormularzeZUV_DataField* s, TVKD5DefinicjaPolaDanych* def,
                              TVKD5DefinicjaPolaDanych* templ, int32_t& minX, int32_t& minY);
    void MakeCheckBox(TVKD5DefinicjaPolaDanych* def, int32_t k, QString& caption);
    TVKD5ElementGraficzny* MakeFrameElement(TVKD5ElementGraficzny* element, TVKD5DefinicjaPolaDanych* def,
                                            const QString& filter);
    void Link(TVKD5DefinicjaPolaDanych* def, TVKD5ElementGraficzny* element);
    TVKD5Label* MakeLabel(const TRect& r, const QString& text, IVKD5Font* font);
    IVKD5Font* CaptionFont();
    void CloseGroups();

    TVKD5FieldRectangle& owner;
    TVKD5DefinicjaFormularza& definition;
    TVKD5DefinicjaRysunkuFormularza& drawing;
    TVKD5DefinicjaPolDanych& fields;
    interfaces::IVKD5TempCanvas& canvas;

    IntfPtr<IVKD5Layer> layer;
    // Plain pointer for calls on the concrete class; frameRef owns the object.
    TVKD5ElementGraficznyZlozony* frame = nullptr;
    IntfPtr<IVKD5ElementGraficznyZlozony> frameRef;
    // One outline per captioned sub-field. The outlines are drawn last, when the widest one is
    // known.
    std::vector<TRect> groups;
    IntfPtr<IVKD5Pen> outlinePen;
    IntfPtr<IVKD5Brush> clearBrush;
    IntfPtr<IVKD5Font> captionFont;
    IntfPtr<IVKD5Pen> borderPen;
    IntfPtr<IVKD5Pen> tickPen;
    // Top of the next item; each step moves it down by the height it used plus a gap.
    int32_t y = 5;
    // The last rectangle laid out. It carries over from one SubField pass to the next.
    TRect r;
    // The elements linked to each definition by this build, in order.
    std::vector<TVKD5ElementGraficzny*> linkedThisPass;
};

void TSubFieldFrameBuilder::SetUp(IFormularzeZUV_DataField* ADataField)
{
    // The frame goes on the form's "cf" layer; a drawing without one gets a separate layer made
    // for this build.
    layer = drawing.LayerBySymbol(QStringLiteral("cf"));
    if (!layer) {
        auto* own = core::New<TVKD5Layer>();
        own->SetCaption(QStringLiteral("Opisy podpól"));
        own->SetSymbol(QStringLiteral("cfpp"));
        layer = static_cast<IVKD5Layer*>(own);
    }

    frame = core::New<TVKD5ElementGraficznyZlozony>();
    frameRef = frame;
    // The ID is set before the frame is added anywhere, and the owner remembers it so that the
    // next request can find and remove this frame.
    frame->SetID(definition.NewID());
    owner.FIDDefinicjiRamkiPodpol = frame->ID();
    frame->SetLayer(layer.Get());
    // The frame goes into both the drawing and the form definition, so taking it back means
    // removing it from both.
    drawing.AddElement(frame->AsStructureXML(), QString());
    definition.AddElement(frame->AsElement());

    outlinePen = MakePen(TVKD5PenStyles(StyleBit(psSolid)), 10);
    auto* brush = core::New<TVKD5Brush>();
    brush->SetStyle(TVKD5BrushStyles(StyleBit(bsClear)));
    clearBrush = brush->AsBrush();

    y = 5;
    canvas.SetFontName(QStringLiteral("Arial"));
    canvas.SetFontHeight(260);

    QString heading = QStringLiteral("Dane uzupełniające:");
    const int32_t count = ADataField->SubFieldCount(false);
    for (int32_t i = 0; i < count; ++i) {
        IntfPtr<IFormularzeZUV_DataField> s = ADataField->GetSubFields(i);
        // The comparison is in lower case, and one sub-field whose caption contains the phrase is
        // enough to change the heading.
        if (s && platform::AnsiLowerCase(s->Caption()).contains(QStringLiteral("wybierz właściwe podpole"))) {
            heading = QStringLiteral("Dane uzupełniające (należy wybrać właściwe podpole):");
            break;
        }
    }
    r = OffsetRect(canvas.GetTextRect(heading), kX, y);
    auto* font = core::New<TVKD5Font>();
    font->SetName(QStringLiteral("Arial"));
    font->SetStyle(TVKD5FontStyles(StyleBit(fsItalic)));
    font->SetWeight(400);
    font->SetColor(16711680);
    IntfPtr<IVKD5Font> headingFont(font->AsFont());
    MakeLabel(r, heading, headingFont.Get());
    // The first sub-field starts 150 below the heading.
    y += Height(r) + 150;
}

TVKD5Label* TSubFieldFrameBuilder::MakeLabel(const TRect& rect, const QString& text, IVKD5Font* font)
{
    auto* label = core::New<TVKD5Label>(TPoints{{rect.Left, rect.Top}, {rect.Right, rect.Bottom}}, nullptr, nullptr);
    // Labels get no ID here and are not linked to a field; a caller that wants the label to belong
    // to a definition calls Link itself.
    label->SetLayer(layer.Get());
    label->SetTextDefault(text);
    label->SetFont(font);
    frame->Elementy().Add(label->AsStructureXML());
    return label;
}

IVKD5Font* TSubFieldFrameBuilder::CaptionFont()
{
    // Made on first use and then handed to each caption label of the build. The member keeps
    // ownership, so the returned pointer is valid as long as the builder.
    if (!captionFont) {
        auto* font = core::New<TVKD5Font>();
        font->SetName(QStringLiteral("Arial"));
        font->SetWeight(400);
        captionFont = font->AsFont();
    }
    return captionFont.Get();
}

void TSubFieldFrameBuilder::Link(TVKD5DefinicjaPolaDanych* def, TVKD5ElementGraficzny* element)
{
    // Each link is noted twice: linkedThisPass serves the layout of the current pass, FFrameLinks
    // lets a later request undo the link. The latter holds references, so both objects still exist
    // then.
    def->LinkElement(element->AsElement());
    linkedThisPass.push_back(element);
    owner.FFrameLinks.emplace_back(IntfPtr<IVKD5ElementFormularza>(def->AsElement()),
                                   IntfPtr<IVKD5ElementFormularza>(element->AsElement()));
}

TVKD5ElementGraficzny* TSubFieldFrameBuilder::MakeFrameElement(TVKD5ElementGraficzny* element,
                                                               TVKD5DefinicjaPolaDanych* def, const QString& filter)
{
    if (!filter.isEmpty())
        element->AddVisibleFilter(filter);
    // The ID must be set before it is added to the definition's graphic IDs below.
    element->SetID(definition.NewID());
    element->SetLayer(layer.Get());
    frame->Elementy().Add(element->AsStructureXML());
    def->GetTempGraphicsID()->Add(element->ID());
    Link(def, element);
    return element;
}

TVKD5DefinicjaPolaDanych* TSubFieldFrameBuilder::NewDefinition(IFormularzeZUV_DataField* s,
                                                               interfaces::IFormularzeZUV_BitsValue* bits, int32_t& k,
                                                               QString& caption, bool& last)
{
    // Stays true for a plain sub-field, which takes one pass; only a switch group with more
    // switches to come sets it to false.
    last = true;
    TVKD5DefinicjaPolaDanych* def = nullptr;
    if (bits) {
        // A switch group: one Boolean definition per switch; only the first switch
        // shows the sub-field's caption.
        if (k >= 0)
            caption.clear();
        // k starts at -1, so a group of three switches runs with k = 0, 1 and 2, and the pass with
        // 2 is the last. A group without switches ends here with null.
        ++k;
        const int32_t count = bits->CountBits();
        if (k >= count)
            return nullptr;
        IntfPtr<IFormularzeZUV_DataField> bit = bits->GetBit(k);
        auto* field = core::New<TVKD5BooleanField>();
        if (bit) {
            field->SetSymbol(bit->Symbol());
            field->SetSymbolForUser(bit->UserSymbol());
            field->SetCaptionForUser(bit->Caption());
        }
        def = field;
        last = k == count - 1;
    } else {
        IntfPtr<interfaces::IFormularzeZUV_Value> value = s->GetFieldValue();
        // No value, or a type without a field class, gives null, and SubField then leaves out the
        // whole sub-field without using any height.
        def = value ? NewFieldOfType(value->ValueType()) : nullptr;
        if (!def)
            return nullptr;
    }
    // Applies to each plain sub-field, as its definition is new, and to a switch that is null or
    // has no symbol.
    if (def->Symbol().isEmpty()) {
        def->SetSymbol(s->Symbol());
        def->SetSymbolForUser(s->UserSymbol());
    }
    fields.AddElement(def->AsStructureXML(), QString());
    // Only definitions made here are recorded. Those found by symbol belong to the form and must
    // survive the removal of the frame.
    owner.FFrameFields.emplace_back(def->AsElement());
    // A sub-field "A~1" takes over the data link and section of field "A", if the form has one.
    if (const QString main = TemplateSymbol(s->Symbol()); !main.isEmpty())
        if (TVKD5DefinicjaPolaDanych* link = fields.FieldBySymbol(main)) {
            def->SetDataLinkSymbols(link->GetDataLinkSymbols());
            def->SetDataSectionSymbol(link->GetDataSectionSymbol());
        }
    return def;
}

void TSubFieldFrameBuilder::CopyTemplateGraphics(IFormularzeZUV_DataField* s, TVKD5DefinicjaPolaDanych* def,
                                                 TVKD5DefinicjaPolaDanych* templ, int32_t& minX, int32_t& minY)
{
    if (!templ)
        return;
    // The list may grow while copying when the template is the definition itself.
    const auto templateElements = templ->GetListaSkojarzonychElementow();
    for (const IntfPtr<IVKD5ElementFormularza>& element : templateElements) {
        auto* t = ObjectAs<TVKD5ElementGraficzny>(element);
        if (!t)
            continue;
        // Makes an object of the template's own class, so Assign can copy all that class holds;
        // keep owns it until the frame does.
        TVKD5ElementGraficzny* c = t->NewInstance();
        IntfPtr<IVKD5ElementGraficzny> keep(c->AsGraphic());
        c->Assign(t);
        c->SetID(definition.NewID());
        // Assign has just copied the template's symbol, definition and frame ID, so all three are
        // replaced. The frame ID matters most: the template can be the owner itself, and a copy
        // with its ID would take this frame for its own and remove it when asked for one.
        if (auto* rectangle = CachedCast<TVKD5FieldRectangle>(c)) {
            rectangle->FIDDefinicjiRamkiPodpol = 0;
            rectangle->SetFieldSymbol(s->Symbol());
            rectangle->SetDefinicjaPolaDanych(def);
        }
        if (IntfPtr<core::ITarn2LIBPointDynArray> xy = t->GetXY(); xy && xy->Count() > 0) {
            const TPoint p = xy->GetItem(0);
            // Both at 0 means that no point has been seen yet. Only the first point of each
            // graphic counts, not its full bounds.
            if (minX == 0 && minY == 0) {
                minX = p.X;
                minY = p.Y;
            } else {
                minX = std::min(minX, p.X);
                minY = std::min(minY, p.Y);
            }
        }
        // Half of the move: SubField later shifts by -minX and -minY. A graphic at (500, 1200)
        // with y = 400 goes to (510, 1600) and ends at (10, 400), and the graphics keep their
        // distances to each other.
        c->Offset(kX, y);
        def->GetTempGraphicsID()->Add(c->ID());
        Link(def, c);
        frame->Elementy().Add(c->AsStructureXML());
    }
}

void TSubFieldFrameBuilder::MakeCheckBox(TVKD5DefinicjaPolaDanych* def, int32_t k, QString& caption)
{
    // Overwrites the caller's caption with the switch's own. The mark U+02D9 becomes a line break
    // before measuring, so that the height covers all lines.
    caption = def->GetCaptionForUser();
    caption.replace(QChar(0x02D9), QStringLiteral("\r\n"));
    TRect t = canvas.GetTextRect(caption);
    // Extra space between the group's caption and its first switch.
    if (k == 0)
        y += 75;
    TRect box;
    const int32_t h = Height(t);
    // The box is 400 square, and the shorter of box and text is centred on the other. A text 260
    // high moves down by 200 - 130 = 70 beside a box that starts at y.
    if (h < 400) {
        box = {kX, y, kX + 400, y + 400};
        t = OffsetRect(t, 0, int32_t(platform::Round(200.0L - h / 2.0L)));
    } else {
        // For a text 600 high the box starts at y + 300 - 200 = y + 100, and the text stays at y.
        const int32_t top = int32_t(platform::Round(h / 2.0L - 200.0L)) + y;
        box = {kX, top, kX + 400, top + 400};
    }

    // This rectangle only binds the area to the field and has no pen or brush; the visible border
    // is a separate rectangle with the same corners.
    auto* rectangle =
        core::New<TVKD5FieldRectangle>(TPoints{{box.Left, box.Top}, {box.Right, box.Bottom}}, nullptr, nullptr);
    MakeFrameElement(rectangle, def, QString());
    rectangle->FIDDefinicjiRamkiPodpol = 0;
    rectangle->SetFieldSymbol(def->Symbol());
    rectangle->SetDefinicjaPolaDanych(def);

    // The text starts 100 to the right of the box.
    t = OffsetRect(t, kX + 400 + 100, y);
    TVKD5Label* label = MakeLabel(t, caption, CaptionFont());
    // Linked so that the label counts in the height and bounds of this pass.
    Link(def, label);

    const TPoint first{box.Left, box.Top};
    const TPoint second{box.Right, box.Bottom};
    if (!borderPen)
        borderPen = MakePen(TVKD5PenStyles(StyleBit(psSolid)), 30);
    MakeFrameElement(core::New<TVKD5Rectangle>(TPoints{first, second}, borderPen.Get(), clearBrush.Get()), def,
                     QString());
    if (!tickPen)
        tickPen = MakePen(TVKD5PenStyles(StyleBit(psSolid)), 10);
    // The two diagonals form the cross. They carry the visibility filter "1", which the border
    // does not.
    MakeFrameElement(core::New<TVKD5PolyLine>(TPoints{first, second}, tickPen.Get(), nullptr), def,
                     QStringLiteral("1"));
    MakeFrameElement(
        core::New<TVKD5PolyLine>(TPoints{{second.X, first.Y}, {first.X, second.Y}}, tickPen.Get(), nullptr), def,
        QStringLiteral("1"));
}

void TSubFieldFrameBuilder::SubField(IFormularzeZUV_DataField* s)
{
    // -1 means no switch has been handled; it is also what allows the search by symbol on the
    // first pass.
    int32_t k = -1;
    QString caption = s->Caption();
    IntfPtr<interfaces::IFormularzeZUV_BitsValue> bits;
    // bits stays null unless the value is a switch group, and then the loop runs once.
    if (IntfPtr<interfaces::IFormularzeZUV_Value> value = s->GetFieldValue())
        platform::Supports(value, bits);
    bool last = true;
    do {
        // 1-2. The definition: found by symbol, or made for this sub-field or switch.
        TVKD5DefinicjaPolaDanych* def = k < 0 ? fields.FieldBySymbol(s->Symbol()) : nullptr;
        if (!def) {
            def = NewDefinition(s, bits.Get(), k, caption, last);
            if (!def)
                return;
        }
        // Cleared for each pass, so that the shift and the height below cover this switch or
        // sub-field alone.
        linkedThisPass.clear();

        // 3. The caption.
        if (!caption.isEmpty()) {
            // The font is set before measuring, because the text rectangle depends on it.
            canvas.SetFontName(QStringLiteral("Arial"));
            canvas.SetFontHeight(250);
            r = OffsetRect(canvas.GetTextRect(caption), kX, y);
            MakeLabel(r, caption, CaptionFont());
            y += Height(r) + 3;
        }
        // 4-6.
        TRect g = r;
        // g now holds the caption's rectangle, or without a caption the one the previous pass
        // left; r starts again to gather this pass's graphics.
        r = {};
        TVKD5DefinicjaPolaDanych* templ = nullptr;
        if (const QString main = TemplateSymbol(s->Symbol()); !main.isEmpty())
            templ = fields.FieldBySymbol(main);
        // With no template of its own, the sub-field is drawn like the owner's field. A Boolean
        // definition copies graphics only from a template of the same class and gets a check box
        // otherwise.
        if (!templ)
            templ = owner.FDefinicjaPolaDanych;
        // These stay 0 for a check box, which is placed at its final position at once.
        int32_t minX = 0;
        int32_t minY = 0;
        // 7.
        if (CachedCast<TVKD5BooleanField>(def) && (!templ || typeid(*def) != typeid(*templ)))
            MakeCheckBox(def, k, caption);
        else
            CopyTemplateGraphics(s, def, templ, minX, minY);
        // 8. Only what this frame linked moves and counts: a definition found by
        // symbol may also be linked to the form's own page graphics.
        bool first = true;
        for (TVKD5ElementGraficzny* element : linkedThisPass) {
            element->Offset(-minX, -minY);
            const TRect er = element->GetRect();
            r = first ? er : UnionRect(r, er);
            first = false;
        }
        // 9.
        g = Inflated(UnionRect(g, r), 75);
        // Asks the sub-field for its caption, since the local one may now hold a switch's text.
        // Only the first pass of a captioned sub-field opens an outline.
        if ((k == -1 || k == 0) && !s->Caption().isEmpty())
            groups.push_back(g);
        else if (!groups.empty()) {
            // Further switches, and sub-fields without a caption, extend the last outline; its
            // left and top edges stay.
            groups.back().Right = g.Right;
            groups.back().Bottom = g.Bottom;
        }
        // 10.
        y += Height(r) + 150;
    } while (bits && !last);
}

void TSubFieldFrameBuilder::CloseGroups()
{
    // All outlines get the right edge of the widest one, so that they form one column.
    int32_t m = 0;
    for (const TRect& g : groups)
        m = std::max(m, g.Right);
    for (size_t i = 0; i < groups.size(); ++i) {
        TRect& g = groups[i];
        g.Right = m;
        TPoints outline;
        // Later groups leave out their top edge: it lies on the previous bottom edge.
        if (i == 0)
            outline = {{g.Left, g.Top}, {g.Right, g.Top}, {g.Right, g.Bottom}, {g.Left, g.Bottom}, {g.Left, g.Top}};
        else
            outline = {{g.Right, g.Top}, {g.Right, g.Bottom}, {g.Left, g.Bottom}, {g.Left, g.Top}};
        auto* line = core::New<TVKD5PolyLine>(outline, outlinePen.Get(), nullptr);
        frame->Elementy().Add(line->AsStructureXML());
    }
}

IntfPtr<IVKD5ElementGraficznyZlozony> TSubFieldFrameBuilder::Build(IFormularzeZUV_DataField* ADataField)
{
    // Must come first: it makes the frame and the layer and sets the y on which the sub-fields
    // build.
    SetUp(ADataField);
    const int32_t count = ADataField->SubFieldCount(false);
    for (int32_t i = 0; i < count; ++i)
        if (IntfPtr<IFormularzeZUV_DataField> s = ADataField->GetSubFields(i))
            SubField(s.Get());
    CloseGroups();
    return frameRef;
}

IntfPtr<IVKD5ElementGraficznyZlozony> TVKD5FieldRectangle::GetDefinicjaRamkiPodpol(IFormularzeZUV_DataField* ADataField,
                                                                                   interfaces::IVKD5TempCanvas* ACanvas)
{
    TVKD5DefinicjaFormularza* definition = DefinicjaFormularza();
    if (!definition)
        return nullptr;
    // Holds a reference to the form definition while its contents are removed and rebuilt.
    IntfPtr<IVKD5ElementFormularza> keepDefinition(definition->AsElement());
    TVKD5DefinicjaPolDanych* fields = definition->FieldDefinitions();
    TVKD5DefinicjaRysunkuFormularza* drawing = definition->Drawing();

    // Take back what the previous frame added: its field definitions and the elements
    // it linked to definitions of the form, then the frame itself.
    if (fields)
        for (const IntfPtr<IVKD5ElementFormularza>& field : FFrameFields)
            fields->RemoveElement(field.Get());
    // Cleared at once, so that a request that ends early below leaves nothing to be removed a
    // second time.
    FFrameFields.clear();
    for (const auto& [field, element] : FFrameLinks)
        if (auto* def = ObjectAs<TVKD5DefinicjaPolaDanych>(field))
            def->UnlinkElement(element.Get());
    FFrameLinks.clear();
    // ID 0 stands for no frame, so an element found under 0 must not be removed.
    if (IntfPtr<IVKD5ElementFormularza> previous = definition->FindByID(FIDDefinicjiRamkiPodpol);
        previous && FIDDefinicjiRamkiPodpol != 0) {
        if (drawing)
            drawing->RemoveElement(previous.Get());
        definition->RemoveElement(previous.Get());
    }
    FIDDefinicjiRamkiPodpol = 0;

    // These tests follow the removal on purpose: a call without a field, a canvas or sub-fields
    // still takes the old frame away and then returns null.
    if (!ADataField || !ACanvas || !fields || !drawing || ADataField->SubFieldCount(false) <= 0
        || !FDefinicjaPolaDanych)
        return nullptr;
    TSubFieldFrameBuilder builder(*this, *definition, *drawing, *fields, *ACanvas);
    return builder.Build(ADataField);
}

// --- fields without a rectangle ---------------------------------------------------------

void TVKD5DefinicjaFormularza::CreateMissingFieldRectangles()
{
    // Gives each field without a linked field rectangle one that covers its other graphics.
    // Graphics at (100, 100, 300, 200) and (250, 150, 500, 260) give (100, 100, 500, 260).
    TVKD5DefinicjaPolDanych* container = FieldDefinitions();
    if (!container)
        return;
    for (int32_t i = 0; i < container->ElementyCount(); ++i) {
        auto* field = CachedCast<TVKD5DefinicjaPolaDanych>(ElementObject(container->Elementy().Item(i)));
        if (!field)
            continue;
        bool hasRectangle = false;
        bool first = true;
        TRect bounds;
        core::TTarn2LIBInterfacedObjectForStructureXML* parent = nullptr;
        for (const IntfPtr<IVKD5ElementFormularza>& element : field->GetListaSkojarzonychElementow()) {
            if (ObjectAs<TVKD5FieldRectangle>(element)) {
                hasRectangle = true;
                break;
            }
            auto* graphic = ObjectAs<TVKD5ElementGraficzny>(element);
            if (!graphic)
                continue;
            const TRect er = graphic->GetRect();
            // Empty graphics are passed over, so they neither stretch the bounds nor choose the
            // parent.
            if (IsRectEmpty(er))
                continue;
            // The new rectangle goes where the first non-empty graphic is.
            if (first)
                parent = graphic->Parent();
            bounds = first ? er : UnionRect(bounds, er);
            first = false;
        }
        // A field with no visible area or no parent to hold the rectangle is left as it is.
        if (hasRectangle || IsRectEmpty(bounds) || !parent)
            continue;
        auto* rectangle = core::New<TVKD5FieldRectangle>();
        // Owns the rectangle until the parent and the field hold it.
        IntfPtr<IVKD5ElementFormularza> keep(rectangle->AsElement());
        rectangle->SetRect(bounds);
        rectangle->SetParent(parent);
        rectangle->SetDefinicjaPolaDanych(field);
        parent->AddElement(rectangle->AsStructureXML(), QString());
        // Done after the loop over the linked elements, because it extends that list. A second run
        // finds this link and adds no further rectangle.
        field->LinkElement(rectangle->AsElement());
    }
}

} // namespace model
