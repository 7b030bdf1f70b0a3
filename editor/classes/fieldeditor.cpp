/*
 * Ties a field's data to the rectangle that shows it on the page and to the editor opened over
 * that rectangle. Load turns the engine's value into text with the user's separators through
 * ShownText and hands it to the rectangle's text shapes; Save takes the rectangle's text back
 * through MakeInputText, stores it and has the document recalculated. Both directions meet in the
 * rectangle's FShownText. A living editor keeps its rectangle selected, and selection, hover,
 * errors and notes decide the fill. Tab moves and menu choices that may close the editor go
 * through RunDeferred, so they run after the event that asked for them.
 */
#include "editor/classes/fieldeditor.h"

#include "core/text/dateutils.h"
#include "core/text/numberutils.h"
#include "core/text/textutils.h"
#include "editor/classes/dokument.h"
#include "editor/classes/editorroutines.h"
#include "editor/classes/mainlayout.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/panels.h"
#include "editor/classes/rysownik.h"
#include "editor/controls/resourceform.h"
#include "editor/controls/timersource.h"
#include "interfaces/enginevalues.h"
#include "model/newer/documentdata.h"
#include "model/newer/fielddefs.h"
#include "model/newer/fieldformat.h"
#include "model/newer/fieldrectangle.h"
#include "platform/runtime/formatsettings.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace editor {

using namespace interfaces;
using platform::IntfPtr;

TFieldRectangle::TFieldRectangle(QWidget* Parent, IFormularzeZUV_DataField* Field, model::IVKD5DaneDokumentu* Document)
    : QWidget(Parent), FDataField(Field), FDocument(Document)
{ }

TFieldRectangle::~TFieldRectangle() = default;

QString TFieldRectangle::FieldSymbol() const
{
    const auto* element = model::ObjectAs<model::TVKD5FieldRectangle>(SourceElement);
    if (!element)
        return {};
    // A rectangle bound to a field definition by the definition's list of elements
    // carries no symbol of its own.
    if (element->FieldSymbol().isEmpty() && element->DefinicjaPolaDanych())
        return element->DefinicjaPolaDanych()->GetSymbol();
    return element->FieldSymbol();
}

// Null both when the source element is no field rectangle and when no definition is bound to it,
// so the result has to be tested.
interfaces::IVKD5DefinicjaPolaDanych* TFieldRectangle::GetFieldDefinition() const
{
    const auto* element = model::ObjectAs<model::TVKD5FieldRectangle>(SourceElement);
    return element && element->DefinicjaPolaDanych() ? element->DefinicjaPolaDanych()->AsFieldDefinition() : nullptr;
}

void TFieldRectangle::SetDataField(IFormularzeZUV_DataField* Field, model::IVKD5DaneDokumentu* Document)
{
    FDataField = Field;
    FDocument = Document;
    // FShownText still holds the previous field's text; clearing this flag makes the next
    // UpdateText refresh the shapes even when the new field shows the same text.
    FTextShown = false;
}

void TFieldRectangle::AddGraphicElement(TMainShape* Shape)
{
    // Null and repeated shapes are dropped; a shape listed twice would be given its text, and
    // fitted, twice by UpdateText and PutText. The order of adding counts, since text fitted by
    // one shape is passed on to the next.
    if (Shape && std::find(FGraphicElements.begin(), FGraphicElements.end(), Shape) == FGraphicElements.end())
        FGraphicElements.emplace_back(Shape);
}

void TFieldRectangle::ApplyEditorFont(const QString& Name, uint8_t Styles, TAlphaColor Color)
{
    // Shapes that draw no text, such as boxes and lines among the field's elements, keep their own
    // style.
    for (const TMainShapePtr& shape : FGraphicElements) {
        if (!dynamic_cast<ITextShape*>(shape.Get()))
            continue;
        shape->SetFontFamily(Name);
        shape->SetFontStyle(Styles);
        shape->SetColor(Color);
    }
}

// Chooses the fill in layers: a hidden field gets the default fill, a field being edited or
// hovered gets the editing colours and returns, and the rest get the resting colours, where a
// later test overrides an earlier one.
TFieldFill FieldFillFor(const TFieldFillState& S)
{
    TFieldFill fill;
    if (!S.Visible)
        return fill;
    // A selected field that has lost the focus and has errors drops out of this branch. With
    // Selected set, Hover and Focused clear and ErrorCount 2, the code goes on to the resting
    // colours, where the error range sets the stronger tint.
    if (S.Editing && (S.Hover || (S.Selected && (S.Focused || S.ErrorCount == 0)))) {
        if (S.Resulting)
            fill.Color = S.Selected ? 0x3F808080 : (S.HasSubFields ? 0x3FFFFF00 : 0x1F808080);
        else
            fill.Color = 0x3FFFFF00;
        fill.Solid = true;
        // The error tint replaces the editing colour on hover alone; a selected field keeps the
        // colour chosen above, so selection stays recognisable on a field with errors.
        if (!S.Selected) {
            switch (S.HighestRange) {
            case er_info:
                fill.Color = 0x1F00A2E8;
                break;
            case er_Low:
                fill.Color = 0x07FF0000;
                break;
            case er_Mid:
                fill.Color = 0x1FFF8000;
                break;
            case er_High:
                fill.Color = 0x3FFF3200;
                break;
            default:
                break;
            }
        }
        return fill;
    }
    // From here the last match wins: a field to fill that also has notes and an er_Mid error is
    // first set to 0x3F90EE90, then to 0x3F00A2E8, and ends as 0x3FFF8000.
    if (S.ToFill) {
        fill.Color = 0x3F90EE90;
        fill.Solid = true;
    }
    if (S.HasNotes) {
        fill.Color = 0x3F00A2E8;
        fill.Solid = true;
    }
    switch (S.HighestRange) {
    case er_info:
        fill = {0x3F00A2E8, true};
        break;
    case er_Low:
        fill = {0x0EFF0000, true};
        break;
    case er_Mid:
        fill = {0x3FFF8000, true};
        break;
    case er_High:
        fill = {0x7FFF3200, true};
        break;
    default:
        break;
    }
    return fill;
}

namespace {

// Signs that stand in the engine's input text for the decimal, thousand and date separators,
// whatever the user's own are. ShownText converts from them and MakeInputText converts to them, so
// the two have to change together.
constexpr QChar kInternalDecimal(0x00B7);
constexpr QChar kInternalThousand(0x00A0);
constexpr QChar kInternalDateSeparator(u'~');

// Falls back to ct_x without a document, without an engine document, or when the type lies outside
// ct_x to ct_backslash. The range test depends on the order of the enumeration's members.
TCrossType FieldRectCrossType(model::IVKD5DaneDokumentu* Document)
{
    if (Document)
        if (const IntfPtr<IFormularzeZUV_Doc> engine = Document->GetFormularzeZUV_Doc())
            if (const TCrossType type = engine->GetDefaultCrossType(); type >= ct_x && type <= ct_backslash)
                return type;
    return ct_x;
}

} // namespace

// Gives an empty text for a missing or hidden field, and treats a field without a value object as
// plain text.
QString TFieldRectangle::DisplayText() const
{
    if (!FDataField || !FDataField->Visible())
        return {};
    const auto value = FDataField->GetFieldValue();
    const TFormularzeZUV_ValueType type = value ? value->ValueType() : vt_Text;
    if (type == vt_Bool) {
        // A set switch shows the mark of the document's cross type; this engine gives a
        // set switch no shown text, so its value decides.
        bool set = false;
        if (IntfPtr<IFormularzeZUV_BoolValue> on; platform::Supports(value, on)) {
            set = on->GetValue();
        } else {
            // Reached when the value claims to be a switch but offers no switch interface: "1", a
            // mark code, or "x" in either case then counts as set, anything else as clear.
            const QString v = FDataField->GetValueAsText();
            set = v == u"1" || IsMarkCode(v) || v.compare(u"X", Qt::CaseInsensitive) == 0;
        }
        return set ? CheckBoxMarkText(QString(), true, FieldRectCrossType(FDocument.Get())) : QString();
    }
    return CheckBoxMarkText(model::ShownFieldText(FDocument.Get(), FDataField.Get()), false, ct_none);
}

// The drawer's editor counts when it stands on this very rectangle; otherwise the rectangle's own
// editor is given, which also serves a rectangle without a drawer.
TMainFieldEditor* TFieldRectangle::EditorOnIt() const
{
    if (TFMRysownik* drawer = Rysownik())
        if (TMainFieldEditor* editor = drawer->FieldEditor(); editor && editor->FieldRectangle() == this)
            return editor;
    return OwnEditor();
}

// Force rewrites the shapes even when the text is the same. UseInputText prefers what the editor
// shows over the field's shown text.
void TFieldRectangle::UpdateText(bool Force, bool UseInputText)
{
    // NoEdit can be raised here but not lowered: once the field has refused editing, a later
    // DoNoEdit of false does not open the rectangle again.
    if (FDataField)
        NoEdit = NoEdit || FDataField->DoNoEdit();
    QString text = DisplayText();
    if (UseInputText && FDataField && FDataField->Visible()) {
        // What was typed, in the signs the open editor shows it with: the page agrees with
        // the editor over it and never shows the engine's internal separators. A switch
        // keeps its mark; without an editor on the rectangle the field's shown text stays.
        const auto value = FDataField->GetFieldValue();
        if (!value || value->ValueType() != vt_Bool)
            if (TMainFieldEditor* editor = EditorOnIt()) {
                QString typed = editor->ShownText();
                typed.replace(kInternalThousand, u' ');
                text = CheckBoxMarkText(typed, false, ct_none);
            }
    }
    // With the same text the shapes are left alone, which spares a new fitting, but errors, notes
    // or selection may have changed, so the frame is still refreshed.
    if (!Force && FTextShown && text == FShownText) {
        UpdateFrame();
        return;
    }
    FShownText = text;
    FTextShown = true;
    QString current = text;
    const bool isLong = IsLongText(text);
    // The text fitted by one shape becomes the input of the next through current, so the shapes
    // end up with the same line breaks.
    for (const TMainShapePtr& shape : FGraphicElements) {
        auto* textShape = dynamic_cast<ITextShape*>(shape.Get());
        if (!textShape)
            continue;
        textShape->SetTextShapeText(current);
        if (!isLong || !textShape->Multiline())
            continue;
        int32_t line = 0, column = 0;
        // There is no caret to follow here; line and column exist because FitText takes them by
        // reference, and what it leaves in them is dropped.
        textShape->FitText(line, column, true, true);
        const QString fitted = textShape->GetTextShapeText();
        if (fitted == text)
            continue;
        current = fitted;
        if (FDataField && fitted != FDataField->GetOutputText()) {
            // The fitted text is what the page shows and what is saved; fitting is no edit.
            const bool modified = FDataField->GetModified();
            FDataField->SetOutputText(fitted);
            FDataField->SetModified(modified);
        }
    }
    UpdateFrame();
}

// Takes text from the editor into the shapes. Text is changed for the caller too: it comes back
// without its check mark and with the breaks that fitting put in. A text equal to the shown one
// returns before anything is touched.
void TFieldRectangle::PutText(QString& Text, bool Fit, int32_t CaretLine, int32_t CaretColumn, bool Typing)
{
    if (Text == FShownText)
        return;
    Text = StripCheckBoxMark(Text);
    if (Fit && CaretLine != 0 && CaretColumn <= 0)
        Fit = false;
    // Has to be worked out before FShownText is overwritten. Going from 10 to 12 characters counts
    // as growth, going from 10 to 11 does not, so a single typed character is not taken for
    // inserted text.
    const bool grew = Text.size() >= FShownText.size() + 2;
    FShownText = Text;
    FTextShown = true;
    for (const TMainShapePtr& shape : FGraphicElements) {
        auto* textShape = dynamic_cast<ITextShape*>(shape.Get());
        if (!textShape)
            continue;
        // FShownText rather than Text is written, because an earlier shape in this loop may have
        // refitted it.
        textShape->SetTextShapeText(FShownText);
        if (!Fit)
            continue;
        int32_t line = CaretLine, column = CaretColumn;
        if (textShape->FitText(line, column, grew, Typing) && textShape->GetTextShapeText() != Text)
            FShownText = textShape->GetTextShapeText();
    }
    Text = FShownText;
}

bool TFieldRectangle::IsMultiLine() const
{
    // The first memo shape decides; further ones are not looked at, and a field without a memo
    // counts as single-line.
    for (const TMainShapePtr& shape : FGraphicElements)
        if (auto* memo = dynamic_cast<TMemoLabel*>(shape.Get()))
            return memo->DefLinesCount > 1;
    return false;
}

void TFieldRectangle::SetSelected(bool Value)
{
    if (FSelected == Value)
        return;
    FSelected = Value;
    UpdateFrame();
    UpdatePanels(false);
}

void TFieldRectangle::SetHover(bool Value)
{
    if (FHover == Value)
        return;
    FHover = Value;
    UpdateFrame();
    UpdatePanels(false);
}

void TFieldRectangle::MouseDown(Qt::MouseButton Button, QPointF ScreenPoint)
{
    // Kept in screen coordinates because MouseMove measures the drag from this point and replays
    // the press there.
    FMouseDownPoint = ScreenPoint;
    // A press of another button clears the flag, so the following move and release are ignored by
    // MouseMove and MouseUp.
    FPressed = Button == Qt::LeftButton;
    // The right button asks for the field's menu, which comes with its editor. Not as a
    // mouse start: that would turn a switch over on the way to its menu.
    if (Button == Qt::RightButton && Editing)
        if (TFMRysownik* drawer = Rysownik())
            drawer->TopDrawer()->StartEditor(this, false, true);
}

void TFieldRectangle::MouseMove(QPointF ScreenPoint)
{
    if (!FPressed)
        return;
    const QPointF d = ScreenPoint - FMouseDownPoint;
    // Up to 3 units on both axes is still a click: a shift of (3, -3) waits on, a shift of (4, 0)
    // turns the press into a drag.
    if (std::abs(d.x()) <= 3 && std::abs(d.y()) <= 3)
        return;
    // The press ends here without a click; the drag belongs to whoever shows the pages.
    FPressed = false;
    IFMEditorController* controller = EditorControler();
    IFMEditorController* top = controller ? controller->GetTopEditorControler() : nullptr;
    auto* target = qobject_cast<QWidget*>(top ? top->GetControllerObject() : nullptr);
    if (!target)
        return;
    // A scroll area receives its mouse events on the viewport, so the press has to go there, with
    // its local position mapped for that widget.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(target))
        target = area->viewport();
    // The press is sent with the point where the button went down, not the current one, so the
    // receiver starts from the true beginning of the drag.
    QMouseEvent press(QEvent::MouseButtonPress, target->mapFromGlobal(FMouseDownPoint), FMouseDownPoint, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

void TFieldRectangle::MouseUp(Qt::MouseButton Button)
{
    // A press that turned into a drag has already cleared the flag, so its release does not open
    // the field.
    if (!FPressed)
        return;
    FPressed = false;
    if (Button != Qt::LeftButton)
        return;
    if (TFMRysownik* drawer = Rysownik())
        drawer->TopDrawer()->FieldRectangleClick(this);
}

void TFieldRectangle::UpdateFrame()
{
    // Set before the early return below, because PaintOwn draws this outline also for a rectangle
    // that has no fill shape.
    FFrameShown = FHover && !FSelected && Editing;
    if (!FFillRect || !FDataField)
        return;
    TFieldFillState state;
    state.Visible = FDataField->Visible();
    // A field that refuses editing is passed on as not edited, so hover and selection leave its
    // resting colour in place.
    state.Editing = Editing && !NoEdit;
    state.Hover = FHover;
    state.Selected = FSelected;
    state.Focused = FSelected && hasFocus();
    state.ErrorCount = FDataField->ErrorCount();
    state.Resulting = FDataField->IsResultingField();
    state.HasSubFields = FDataField->SubFieldCount(false) > 0;
    state.HighestRange = MaxErrorRange(FDataField.Get());
    state.ToFill = IsFieldToFill(FDataField.Get(), nullptr, true);
    state.HasNotes = !FieldNotes(FDataField.Get()).isEmpty();
    const TFieldFill fill = FieldFillFor(state);
    TFill& target = FFillRect->Fill();
    const TBrushKind kind = fill.Solid ? TBrushKind::Solid : TBrushKind::None;
    // This runs on many occasions that change nothing, such as an UpdateText with equal text, so
    // the shape is repainted just when its colour or kind differs.
    if (target.Color != fill.Color || target.Kind != kind) {
        target.Color = fill.Color;
        target.Kind = kind;
        FFillRect->Repaint();
    }
}

void TFieldRectangle::PaintOwn(QPainter& Painter) const
{
    if (NoEdit && !FDataField)
        return;
    const QRectF r = DrawerRect;
    if (IsMarkCode(FShownText)) {
        // A switch shown by its box alone (no text shape to draw the mark) gets it here.
        const bool shown = std::any_of(FGraphicElements.begin(), FGraphicElements.end(),
                                       [](const TMainShapePtr& s) { return dynamic_cast<ITextShape*>(s.Get()); });
        if (!shown) {
            Painter.save();
            Painter.setRenderHint(QPainter::Antialiasing);
            PaintMarkCode(Painter, r, FShownText, 0xFF000080);
            Painter.restore();
        }
    }
    // The inset of 1 in the next step is half of the pen width of 2; a stroke is centred on its
    // path, so the outline stays within the rectangle.
    if (FFrameShown && !NoEdit) {
        // Outlined twice inside the rectangle: white under a grey dash, visible on any fill.
        const QRectF inner = r.adjusted(1, 1, -1, -1);
        Painter.save();
        Painter.setBrush(Qt::NoBrush);
        Painter.setPen(QPen(Qt::white, 2, Qt::SolidLine));
        Painter.drawRect(inner);
        Painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 2, Qt::DashLine));
        Painter.drawRect(inner);
        Painter.restore();
    }
}

// The layout widget takes the input and this object handles it: the event filter brings in keys
// and mouse, the callbacks let the layout ask for focus, menu and screen area. The callbacks are
// set before UpdateVisible, which shows and focuses the layout.
TMainFieldEditor::TMainFieldEditor(QWidget* AParent, TFieldRectangle* AFieldRectangle, QChar ADecimalSeparator,
                                   QChar AThousandSeparator, const QString& ADateFormat, QChar ADateSeparator)
    : QObject(AParent),
      DecimalSeparator(ADecimalSeparator),
      ThousandSeparator(AThousandSeparator),
      DateSeparator(ADateSeparator),
      DateFormat(ADateFormat),
      FFieldRectangle(AFieldRectangle),
      FLayout(new TMainLayout(AParent))
{
    FLayout->setObjectName(QStringLiteral("EditorLayout"));
    FLayout->setFocusPolicy(Qt::StrongFocus);
    if (AFieldRectangle)
        FLayout->setGeometry(AFieldRectangle->geometry());
    FLayout->installEventFilter(this);
    TMainLayout* layout = MainLayout();
    layout->IsOwnerFocused = [this] { return IsEditFocused(); };
    layout->OnContextMenu = [this] { UpdateMenu(); };
    layout->GetMenu = [this] { return FPopupMenu.data(); };
    layout->ScreenArea = [this]() -> QRect {
        // The field as its page shows it, when a view shows the page.
        TFieldRectangle* rect = FFieldRectangle;
        if (!rect || !rect->PanelParent())
            return QRect(FLayout->mapToGlobal(QPoint(0, 0)), FLayout->size());
        return rect->PlacedScreenRect();
    };
    layout->OnPopupMenu = [this](QPointF ScreenPosition, bool& Popup) {
        if (OnPopupMenu)
            OnPopupMenu(this, ScreenPosition, Popup);
    };
    if (AFieldRectangle)
        FOrgRect = QRectF(AFieldRectangle->DrawerRect);
    CreateBackground();
    UpdateVisible();
    // Refreshed from a timer so that the constructors have finished: a derived editor sets the
    // layout's cursor after this one, as TMainCheckBoxEditor does.
    FCursorTimer = NewEditorTimer(true, [this] { ApplyPointerCursor(); });
    FCursorTimer->Start(1);
}

void TMainFieldEditor::ApplyPointerCursor()
{
    // Stopped first, so the pointer is refreshed once for an opened editor and not on further
    // ticks.
    FCursorTimer->Stop();
    TFMRysownik* drawer = FFieldRectangle ? FFieldRectangle->Rysownik() : nullptr;
    QGraphicsScene* scene = drawer ? drawer->scene() : nullptr;
    if (!scene)
        return;
    for (QGraphicsView* view : scene->views())
        if (auto* viewer = qobject_cast<TFMPagesViewer*>(view))
            viewer->UpdatePointerCursor();
}

TMainFieldEditor::~TMainFieldEditor()
{
    // Set before anything else: deselecting the rectangle below refreshes frame and panels, and a
    // call that comes back to UpdateVisible or UpdateFillRect has to return without acting on a
    // half-destroyed editor.
    FDestroying = true;
    if (FFieldRectangle)
        FFieldRectangle->SetSelected(false);
    // The drawer remembered at creation is used, since the field rectangle may have been exchanged
    // by SetFieldRect. The shape leaves the paint list before this object gives up its reference.
    if (FBackground && FBackgroundDrawer)
        FBackgroundDrawer->RemovePaintShape(FBackground.Get());
    delete FLayout;
}

namespace {
// Takes the colour of the field's fill with some bits of the top byte cleared, which thins it:
// 0x3FFFFF00 becomes 0x10FFFF00, since 0x3F and 0xD0 share just the bit 0x10. Without a fill shape
// the result is 0, fully transparent.
TAlphaColor FieldEditorBackgroundColor(TFieldRectangle* Rect)
{
    const TMainShape* fill = Rect ? Rect->FillRect() : nullptr;
    const TAlphaColor color = fill && fill->FillIfAny() ? fill->FillIfAny()->Color : 0;
    return color & 0xD0FFFFFF;
}
} // namespace

void TMainFieldEditor::CreateBackground()
{
    TFMRysownik* drawer = FFieldRectangle ? FFieldRectangle->Rysownik() : nullptr;
    if (!drawer)
        return;
    // Just beneath the lowest of the field's shapes in the paint list (a shape missing
    // from the list starts the search again).
    const std::vector<TElementEntry>& list = drawer->MainShapeList();
    // Shapes found at 7 and 4 give 4. With one at 4, then a missing one, then one at 7, the
    // missing one resets the search and the result is 7.
    int lowest = -1;
    for (const TMainShapePtr& shape : FFieldRectangle->GraphicElements()) {
        int at = -1;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].Shape.Get() == shape.Get()) {
                at = int(i);
                break;
            }
        if (at < 0)
            lowest = -1;
        else if (lowest < 0 || at < lowest)
            lowest = at;
    }
    // None of the shapes is in the paint list, so there is no place beneath them and the editor
    // goes without a background.
    if (lowest < 0)
        return;
    const QRectF r = FFieldRectangle->DrawerRect;
    auto background = core::NewIntf<TRectangles>();
    // The shape's position is in the drawer's coordinates, while the rectangle added to it is
    // relative to that position and so starts at (0, 0).
    background->SetPosition(r.topLeft());
    background->SetSize(r.width(), r.height());
    background->AddRect(QRectF(0, 0, r.width(), r.height()));
    background->Fill().Color = FieldEditorBackgroundColor(FFieldRectangle);
    background->Fill().Kind = TBrushKind::Solid;
    background->SetParent(drawer);
    background->SetVisible(true);
    FBackground = TMainShapePtr(background);
    FBackgroundDrawer = drawer;
    // Inserting at the index of the lowest shape pushes that shape one place up, so the background
    // is painted before it and the field's own drawing stays on top.
    drawer->InsertPaintShape(lowest, FBackground.Get());
}

void TMainFieldEditor::UpdateVisible()
{
    if (FDestroying)
        return;
    // While the editor lives its rectangle is the selected one.
    if (FLayout->parentWidget() && FFieldRectangle && DataField()) {
        FLayout->show();
        // The layout is shown first, since a hidden widget does not get the focus at once. A focus
        // policy of NoFocus lets an editor stay visible without taking the input.
        if (!IsEditFocused() && FLayout->focusPolicy() != Qt::NoFocus)
            FLayout->setFocus();
        FFieldRectangle->SetSelected(true);
    } else {
        if (FFieldRectangle)
            FFieldRectangle->SetSelected(false);
        FLayout->hide();
    }
}

void TMainFieldEditor::UpdateFillRect()
{
    if (FDestroying || !FFieldRectangle)
        return;
    // The order matters: UpdateFrame recolours the fill shape, and the background's colour is then
    // derived from that fill.
    FFieldRectangle->UpdateFrame();
    if (FBackground)
        FBackground->Fill().Color = FieldEditorBackgroundColor(FFieldRectangle);
}

void TMainFieldEditor::SetFieldRect(TFieldRectangle* Value)
{
    if (Value != FFieldRectangle) {
        // The old rectangle is deselected while it is still known; after the assignment nothing
        // here could reach it and it would stay marked as selected.
        if (FFieldRectangle)
            FFieldRectangle->SetSelected(false);
        FFieldRectangle = Value;
        if (Value)
            FOrgRect = Value->DrawerRect;
    }
    UpdateVisible();
}

IFormularzeZUV_DataField* TMainFieldEditor::DataField() const
{
    return FFieldRectangle ? FFieldRectangle->DataField() : nullptr;
}

bool TMainFieldEditor::IsHelp() const
{
    IFormularzeZUV_DataField* field = DataField();
    return field && field->HelpExists();
}

namespace {

// Null unless the value both declares itself a date and offers the date interface, so callers need
// a single test.
IntfPtr<IFormularzeZUV_DateValue> FieldDateValue(IFormularzeZUV_Value* Value)
{
    IntfPtr<IFormularzeZUV_DateValue> date;
    if (Value && Value->ValueType() == vt_Date)
        platform::Supports(Value, date);
    return date;
}
} // namespace

bool TMainFieldEditor::IsEditFocused() const
{
    return FLayout && FLayout->hasFocus();
}

// Brings the field's current value into the rectangle and refreshes frame and menu. The parameter
// is ignored. Without a rectangle or a field just the menu is updated.
void TMainFieldEditor::Load(bool)
{
    TFieldRectangle* rectangle = FFieldRectangle;
    IFormularzeZUV_DataField* field = DataField();
    if (!rectangle || !field) {
        UpdateMenu();
        return;
    }
    const IntfPtr<IFormularzeZUV_Value> value = field->GetFieldValue();
    const TFormularzeZUV_ValueType type = value ? value->ValueType() : vt_Text;
    if (type == vt_Bool) {
        // A switch shows its mark, which the rectangle derives from the value.
        rectangle->UpdateText(true, true);
        rectangle->UpdateFrame();
        UpdateMenu();
        return;
    }
    QString text = ShownText();
    // A sumator field's number is the result of its adder, so typing over it is blocked; other
    // number fields become writable again. An empty text leaves the read-only state as it was.
    if (!text.isEmpty() && (type == vt_Int || type == vt_Float || type == vt_Currency))
        SetReadOnly(model::IsSumatorField(field));
    // The "!" makes the following PutText always count as a change.
    rectangle->SetText(text + u'!');
    rectangle->PutText(text, IsLongText(text));
    // Read back because PutText may have refitted it. The no-break spaces then become plain ones
    // for editing; Save restores them for multi-line text.
    QString shown = rectangle->Text();
    shown.replace(kInternalThousand, u' ');
    rectangle->SetText(shown);
    rectangle->UpdateFrame();
    UpdateMenu();
}

// Picks the text to edit in this order: the typed input, the field's output text, the value's own
// text. It then rewrites separators and date format to those of this editor. MakeInputText does
// the reverse.
QString TMainFieldEditor::ShownText() const
{
    TFieldRectangle* rectangle = FFieldRectangle;
    IFormularzeZUV_DataField* field = DataField();
    if (!rectangle || !field)
        return {};
    const IntfPtr<IFormularzeZUV_Value> value = field->GetFieldValue();
    const TFormularzeZUV_ValueType type = value ? value->ValueType() : vt_Text;
    QString text = field->GetInputText();
    // Records which separators the text holds: typed input carries the internal ones, output and
    // value text those of the document or of the value. The conversions below choose their source
    // signs by it.
    bool typed = !text.isEmpty();
    // A value flagged as empty is left blank rather than shown by its value text.
    if (text.isEmpty() && value && !value->GetEmptyValue()) {
        const QString valueText = value->GetTextValue();
        if (!valueText.isEmpty()) {
            text = field->IsOutputText() ? field->GetOutputText() : QString();
            if (!text.isEmpty()) {
                const IntfPtr<IFormularzeZUV_Doc> doc = field->FormularzeZUV_Doc();
                // When the document prints in capitals, a value "Abc" has the output text "ABC";
                // the value's own spelling is taken, so editing does not lose the lower case.
                if (doc && doc->GetUpperCaseOutputText() && text == valueText.toUpper())
                    text = valueText;
            }
            if (text.isEmpty())
                text = valueText;
        }
        typed = false;
    }
    if (!text.isEmpty()) {
        if (type == vt_Int || type == vt_Float || type == vt_Currency) {
            QString prefix;
            bool adderError = false;
            if (model::IsSumatorField(field)) {
                const IntfPtr<IFormularzeZUV_DataFieldAdder> adder = field->GetAdder();
                // The error message is no number, so adderError keeps it away from the separator
                // conversion and the prefix.
                if (adder && adder->ErrorRange() != er_none) {
                    text = QStringLiteral("BŁĄD w sumatorze");
                    adderError = true;
                } else {
                    // The adder's text form is "sum=SUM(...)": the sum alone is shown.
                    const QString input = field->GetInputText();
                    const QString source = input.isEmpty() ? text : input;
                    const qsizetype cut = source.indexOf(u"=SUM");
                    // For an input of "30=SUM(...)" the cut is at 2, which leaves "30" and shows
                    // "suma=30". Without the marker the whole source is kept.
                    text = cut >= 0 ? source.left(cut) : source;
                    prefix = QStringLiteral("suma=");
                    typed = true;
                }
            }
            if (!adderError) {
                if (typed) {
                    text = core::ReplaceNumberSeparators(text, kInternalDecimal, kInternalThousand, DecimalSeparator,
                                                         ThousandSeparator);
                } else if (IsEditFocused()) {
                    // Text that was not typed is converted while the editor has the focus; without
                    // it the number keeps the document's separators.
                    if (model::IVKD5DaneDokumentu* data = rectangle->DaneDokumentu())
                        text = core::ReplaceNumberSeparators(text, data->GetDecimalChar(), data->GetThousadChar(),
                                                             DecimalSeparator, ThousandSeparator);
                }
                text = prefix + text;
            }
        } else if (type == vt_Date) {
            if (const IntfPtr<IFormularzeZUV_DateValue> date = FieldDateValue(value.Get())) {
                const bool digitsOnly = field->GetRemoveSeparatorsInOutputText();
                if (typed) {
                    // The search starts at the second character, so "2024~05" is converted while
                    // "~5", with its sign in front, stays as typed.
                    if (text.indexOf(kInternalDateSeparator, 1) > 0) {
                        text = core::ReplaceDateSeparator(text, kInternalDateSeparator, DateSeparator);
                        text = core::ConvertDateText(text, QString::fromUtf16(kInternalShortDateFormat), DateFormat,
                                                     digitsOnly, date->DayExists(), date->MonthExists(),
                                                     date->YearExists(), DateSeparator);
                    }
                } else {
                    // The separator is exchanged before the format is converted, because
                    // ConvertDateText is told DateSeparator as the sign in use.
                    text = core::ReplaceDateSeparator(text, date->DateSeparator(), DateSeparator);
                    text = core::ConvertDateText(text, date->DateFormat(), DateFormat, digitsOnly, date->DayExists(),
                                                 date->MonthExists(), date->YearExists(), DateSeparator);
                }
            }
        }
    }
    return text;
}

// Turns editor text into the engine's input form. An empty argument means the text now in the
// rectangle, without its check mark.
QString TMainFieldEditor::MakeInputText(const QString& Text) const
{
    IFormularzeZUV_DataField* field = DataField();
    if (!FFieldRectangle || !field)
        return {};
    QString text = Text.isEmpty() ? StripCheckBoxMark(FFieldRectangle->Text()) : Text;
    const IntfPtr<IFormularzeZUV_Value> value = field->GetFieldValue();
    const TFormularzeZUV_ValueType type = value ? value->ValueType() : vt_Text;
    switch (type) {
    case vt_Int:
    case vt_Float:
    case vt_Currency:
        // With a comma as decimal and a space as thousand separator, "1 234,5" is stored with
        // U+00A0 after the 1 and U+00B7 before the 5, independent of the user's settings.
        return core::ReplaceNumberSeparators(text, DecimalSeparator, ThousandSeparator, kInternalDecimal,
                                             kInternalThousand);
    case vt_Date: {
        const IntfPtr<IFormularzeZUV_DateValue> date = FieldDateValue(value.Get());
        if (!date)
            return text;
        // Any of these signs may be typed between the parts of a date, besides the editor's own
        // separator.
        core::TCharSet separators(u" ,-./");
        separators.Include(DateSeparator);
        const bool digitsOnly = field->GetRemoveSeparatorsInOutputText();
        const int window = platform::SystemFormatSettings().TwoDigitYearCenturyWindow;
        platform::TDateTime parsed;
        // Tried first with the full format, then with the format cut down to the parts the value
        // has, so a date of month and year alone is accepted too. Text that fits neither is
        // returned as typed instead of being lost.
        if (!core::TryStrToDateFmt(text, DateFormat, separators, parsed, digitsOnly, window)
            && !core::TryStrToDateFmt(
                text, core::DateFormatParts(DateFormat, date->YearExists(), date->MonthExists(), date->DayExists()),
                separators, parsed, digitsOnly, window))
            return text;
        // The parsed date has served as a check and is not used further; the text itself is
        // rewritten, first its separators and then its format.
        text = core::ReplaceSeparatorsBetweenDigits(text, separators, kInternalDateSeparator);
        return core::ConvertDateText(text, DateFormat, QString::fromUtf16(kInternalShortDateFormat), digitsOnly,
                                     date->DayExists(), date->MonthExists(), date->YearExists(), DateSeparator);
    }
    case vt_Bool:
        // The value cannot be null here, since a missing value was given the type vt_Text above.
        return value->GetTextValue();
    default:
        return text;
    }
}

// Without AllSave an unmodified editor neither stores nor recalculates. Calculate set to false
// stores the text and leaves the recalculation to the caller.
void TMainFieldEditor::Save(bool AllSave, bool Calculate)
{
    IFormularzeZUV_DataField* field = DataField();
    if (!FFieldRectangle || !field || FHideMode)
        return;
    if (!AllSave && !Modified())
        return;
    const IntfPtr<IFormularzeZUV_Value> value = field->GetFieldValue();
    const TFormularzeZUV_ValueType type = value ? value->ValueType() : vt_Text;
    // A switch is not stored as text: TMainCheckBoxEditor::Click has already set its value, and
    // what remains is the recalculation.
    if (type != vt_Bool) {
        QString text = MakeInputText(QString());
        // Spaces of a multi-line text are stored as no-break spaces; Load and UpdateText change
        // them back to plain ones for showing.
        if (type == vt_Text && FFieldRectangle->IsMultiLine())
            text.replace(u' ', kInternalThousand);
        field->SetInputText(text);
    }
    if (!Calculate)
        return;
    TFMRysownik* drawer = Rysownik();
    // On a page the document object calculates, and nothing happens while it has no data. The data
    // is asked directly when there is no drawer or the drawer has no document.
    if (drawer && drawer->Dokument()) {
        if (drawer->Dokument()->DaneDokumentu())
            drawer->Dokument()->Calculate(field);
    } else if (model::IVKD5DaneDokumentu* document = FFieldRectangle->DaneDokumentu()) {
        // An editor outside a page (no document to refresh) still has its data recalculated.
        document->Calculate(field, false, false, false, false);
    }
}

TFMRysownik* TMainFieldEditor::Rysownik() const
{
    return static_cast<TFMRysownik*>(FRysownik.data());
}

void TMainFieldEditor::SetRysownik(TFMRysownik* Value)
{
    FRysownik = Value;
}

// Stores and recalculates, tells the listener, then loads again, so the rectangle shows the value
// as it stands after the calculation. The listener and the reload also run when Save found nothing
// to store.
void TMainFieldEditor::AcceptValue(bool AllSave)
{
    Save(AllSave, true);
    if (OnAcceptValue)
        OnAcceptValue(this);
    Load(false);
}

void TMainFieldEditor::RunDeferred(std::function<void()> Action)
{
    // There is one slot: a second action given before the timer fires replaces the first, which is
    // then never run.
    FDeferredAction = std::move(Action);
    if (!FDeferredTimer)
        FDeferredTimer = NewEditorTimer(true, [this] {
            // The action is moved out of the member before it runs. It may therefore destroy this
            // editor or defer another action, since the callable lives in the local variable and
            // no member is touched afterwards.
            if (const std::function<void()> action = std::exchange(FDeferredAction, nullptr))
                action();
        });
    FDeferredTimer->Start(1);
}

void TMainFieldEditor::EscapeAction()
{
    // The field closes keeping what was typed: closing stores it. Undo, before Esc,
    // is how the stored text comes back.
    if (OnEscape)
        OnEscape(this);
}

bool TMainFieldEditor::KeyDown(int Key, const QString& Text, Qt::KeyboardModifiers Shift)
{
    // A key while the sub-field frame is still waiting brings the frame at once; the key
    // then belongs to whatever holds the input now.
    if (Key != Qt::Key_Tab && Key != Qt::Key_Backtab && Key != Qt::Key_Shift)
        if (TFMRysownik* drawer = Rysownik(); drawer && drawer->RamkaPodpolPending()) {
            // The focus is compared before and after to learn whether the frame took the input. If
            // it did, a copy of the key goes to the new holder and this editor does nothing more
            // with it; otherwise the key is handled below.
            QWidget* before = QApplication::focusWidget();
            drawer->RamkaPodpolTimer();
            QWidget* after = QApplication::focusWidget();
            if (after && after != before) {
                QKeyEvent again(QEvent::KeyPress, Key, Shift, Text);
                QApplication::sendEvent(after, &again);
                return true;
            }
        }
    if (Key == Qt::Key_Escape) {
        EscapeAction();
        return true;
    }
    // Tab and Shift+Tab are the page's: the move closes this editor, so it runs after
    // the key's event.
    if (Key == Qt::Key_Tab || Key == Qt::Key_Backtab) {
        // A guarded pointer, because the page may be gone when the timer fires. The action
        // captures the drawer and not this editor, whose rectangle the move leaves.
        QPointer<TFMRysownik> drawer = Rysownik();
        if (!drawer)
            return false;
        RunDeferred([drawer, Key, Shift] {
            if (drawer)
                drawer->DialogKey(Key, Shift);
        });
        return true;
    }
    return KeysToButtonsPanel(Key, Shift);
}

bool TMainFieldEditor::KeysToButtonsPanel(int Key, Qt::KeyboardModifiers Shift)
{
    if (!FFieldRectangle || Key == Qt::Key_Shift)
        return false;
    // The panel is created on demand, so its keys work before it has been shown. It may still be
    // missing afterwards, and the key then stays unhandled.
    if (!FFieldRectangle->ButtonsPanel())
        FFieldRectangle->UpdatePanels(true);
    TButtonsPanel* panel = FFieldRectangle->ButtonsPanel();
    return panel && panel->KeyDown(Key, Shift);
}

// A plain field does nothing on a click; TMainCheckBoxEditor overrides this to turn the switch
// over.
void TMainFieldEditor::LayoutClicked()
{ }

// Finds the menu's actions by their style name, since the menu comes from a resource or from the
// caller. State such as enabled and checked is set on each call, while the handlers are connected
// once per action.
void TMainFieldEditor::UpdateMenu()
{
    IFormularzeZUV_DataField* field = DataField();
    if (FPopupMenu && FFieldRectangle && field) {
        const bool readOnly = FFieldRectangle->EditingReadOnly;
        const IntfPtr<IFormularzeZUV_Value> value = field->GetFieldValue();
        for (QAction* action : FPopupMenu->actions()) {
            const QString style = StyleNameOf(action);
            if (style == u"CalcLock") {
                action->setEnabled(!readOnly);
                action->setCheckable(true);
                action->setChecked(field->GetCalcLock());
                WireMenuAction(action, &TFieldRectangle::LockClick, false);
            } else if (style == u"EditNote") {
                // A read-only field still lets an existing note be opened; what is disabled is
                // starting a new one.
                action->setEnabled(!readOnly || !field->GetNotes().isEmpty());
                WireMenuAction(action, &TFieldRectangle::NotesClick, true);
            } else if (style == u"Calendar") {
                action->setEnabled(value && value->ValueType() == vt_Date && !readOnly);
                WireMenuAction(action, &TFieldRectangle::CalendarClick, true);
            } else if (style == u"FieldHelp") {
                action->setEnabled(field->HelpExists());
                WireMenuAction(action, &TFieldRectangle::HelpClick, true);
            } else if (style == u"SpecFunction") {
                action->setEnabled(field->SpecFunctionExists() && !readOnly);
                WireMenuAction(action, &TFieldRectangle::SpecFunctionClick, true);
            } else if (style == u"CloseField" && !action->property("fzEditorWired").toBool()) {
                // Closing frees the editor: only after the menu's own event.
                action->setProperty("fzEditorWired", true);
                connect(action, &QAction::triggered, this, [this] {
                    RunDeferred([this] {
                        if (OnEscape)
                            OnEscape(this);
                    });
                });
            }
        }
    }
    // Reached also without a menu, rectangle or field, so a listener can supply or adapt its own
    // menu.
    if (OnMenuUpdate)
        OnMenuUpdate(this);
}

void TMainFieldEditor::WireMenuAction(QAction* Action, void (TFieldRectangle::*Click)(), bool DropMenu)
{
    // UpdateMenu runs on each Load and before the menu is shown; without this mark the same action
    // would be connected again and one choice would run the click several times.
    if (Action->property("fzEditorWired").toBool())
        return;
    Action->setProperty("fzEditorWired", true);
    // The rectangle's action runs after the menu's own event: it may close this editor.
    connect(Action, &QAction::triggered, this, [this, Click, DropMenu] {
        // Forgets the menu without deleting it, as its action is still delivering this signal.
        // TMainCheckBoxEditor builds a new one at its next UpdateMenu.
        if (DropMenu)
            FPopupMenu = nullptr;
        // Guarded, because the rectangle may be destroyed between the menu choice and the timer.
        QPointer<TFieldRectangle> rect = FFieldRectangle;
        RunDeferred([rect, Click] {
            if (rect)
                (rect.data()->*Click)();
        });
    });
}

TMainLayout* TMainFieldEditor::MainLayout() const
{
    return static_cast<TMainLayout*>(FLayout);
}

void TMainFieldEditor::ContextMenu()
{
    MainLayout()->StartContextMenuTimer();
}

QMenu* TMainFieldEditor::GetContextMenu()
{
    UpdateMenu();
    return FPopupMenu;
}

// Takes over the menu and deletes the one held before. Passing the same menu again is harmless, as
// the comparison keeps it from being deleted.
void TMainFieldEditor::SetPopupMenu(QMenu* Menu)
{
    if (FPopupMenu != Menu)
        delete FPopupMenu;
    FPopupMenu = Menu;
}

bool TMainFieldEditor::eventFilter(QObject* Object, QEvent* Event)
{
    if (Object != FLayout)
        return QObject::eventFilter(Object, Event);
    switch (Event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(Event);
        // A result of false lets the key go on to the layout widget, true ends it here.
        return KeyDown(key->key(), key->text(), key->modifiers());
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
            // The left release is consumed even when LayoutClicked does nothing; releases of other
            // buttons pass on to the layout.
            LayoutClicked();
            return true;
        }
        break;
    case QEvent::ContextMenu:
        MainLayout()->ContextMenuAt(static_cast<QContextMenuEvent*>(Event)->globalPos());
        return true;
    default:
        break;
    }
    return QObject::eventFilter(Object, Event);
}

TMainCheckBoxEditor::TMainCheckBoxEditor(QWidget* AParent, TFieldRectangle* AFieldRectangle, QChar ADecimalSeparator,
                                         QChar AThousandSeparator, const QString& ADateFormat, QChar ADateSeparator)
    : TMainFieldEditor(AParent, AFieldRectangle, ADecimalSeparator, AThousandSeparator, ADateFormat, ADateSeparator)
{
    Layout()->setCursor(Qt::PointingHandCursor);
}

namespace {
// Null for a missing field, a missing value, another value type or a value without the switch
// interface, so Click and UpdateMenu then leave the value alone.
IntfPtr<IFormularzeZUV_BoolValue> CheckBoxBoolValue(IFormularzeZUV_DataField* Field)
{
    IntfPtr<IFormularzeZUV_BoolValue> value;
    if (Field)
        if (const IntfPtr<IFormularzeZUV_Value> any = Field->GetFieldValue(); any && any->ValueType() == vt_Bool)
            platform::Supports(any, value);
    return value;
}
} // namespace

// Turns the switch over and sends it through the usual accept path. A read-only field or one
// without a switch value is left unchanged.
void TMainCheckBoxEditor::Click()
{
    TFieldRectangle* rectangle = FieldRectangle();
    if (!rectangle || rectangle->EditingReadOnly)
        return;
    const IntfPtr<IFormularzeZUV_BoolValue> value = CheckBoxBoolValue(DataField());
    if (!value)
        return;
    value->SetValue(!value->GetValue());
    // Raised for the time of AcceptValue, whose Save(false) would otherwise take the editor for
    // unmodified and skip the recalculation.
    FModified = true;
    AcceptValue(false);
    // Asked for again instead of using the local pointer, since the accept listener may have
    // changed the editor's rectangle.
    if (FieldRectangle())
        FieldRectangle()->UpdatePanels(false);
    FModified = false;
}

// Space, Return and Enter turn the switch over and go no further; other keys get the common
// handling, such as Esc and Tab.
bool TMainCheckBoxEditor::KeyDown(int Key, const QString& Text, Qt::KeyboardModifiers Shift)
{
    if (Text == u" " || Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Click();
        return true;
    }
    return TMainFieldEditor::KeyDown(Key, Text, Shift);
}

void TMainCheckBoxEditor::LayoutClicked()
{
    Click();
}

void TMainCheckBoxEditor::UpdateMenu()
{
    // The menu is built when none is held: at the first update, or after a chosen action dropped
    // the previous one.
    if (!PopupMenu()) {
        QMenu* menu = ResourceForm()->NewPopupMenu(QStringLiteral("pm_checkbox"), Layout());
        for (QAction* action : menu->actions())
            if (StyleNameOf(action) == u"checked") {
                action->setCheckable(true);
                // Connected right after the menu is made, so no mark against double wiring is
                // needed. The click is deferred until the menu's event is over.
                connect(action, &QAction::triggered, this, [this] { RunDeferred([this] { Click(); }); });
            }
        // Handed over before the base method is called below, because that one wires the common
        // actions in the menu it finds here.
        SetPopupMenu(menu);
    }
    // A checkable action flips its own mark when chosen, so the mark is set from the value to keep
    // the two in step.
    if (const IntfPtr<IFormularzeZUV_BoolValue> value = CheckBoxBoolValue(DataField()))
        for (QAction* action : PopupMenu()->actions())
            if (StyleNameOf(action) == u"checked")
                action->setChecked(value->GetValue());
    TMainFieldEditor::UpdateMenu();
}

} // namespace editor
