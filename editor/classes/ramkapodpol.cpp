/*
 * Shows a sub-field frame under the field being edited and lets its sub-fields be edited in place.
 * TRamkaPodpol takes a field editor through SetFieldEditor, and Build asks the field's element for
 * a drawing and gives it to a child drawer. That drawer opens the sub-field editors after making
 * the main editor keep its text and hide, and passes value and menu changes back to the main
 * editor's callbacks. Replaced drawers are hidden at once and deleted later from a queue.
 * TTempCanvas supplies text measurements while the drawing is being defined.
 */
#include "editor/classes/ramkapodpol.h"

#include "editor/classes/dokument.h"
#include "editor/classes/fieldeditor.h"
#include "editor/controls/timersource.h"
#include "model/newer/fieldrectangle.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace editor {

using platform::IntfPtr;

// --- the container ------------------------------------------------------------------

TPodrysownik::TPodrysownik(TFMRysownik* Owner) : QGraphicsObject(Owner), FOwner(Owner)
{
    if (Owner)
        Owner->AddPodrysownik(this);
}

TPodrysownik::~TPodrysownik()
{
    // Undoes the registration made in the constructor; a container built without an owner has
    // nothing to undo.
    if (FOwner)
        FOwner->RemovePodrysownik(this);
}

void TPodrysownik::SetSize(QSizeF Value)
{
    if (FSize == Value)
        return;
    // Qt needs this call before the bounding rectangle changes, or the scene's index keeps the old
    // area.
    prepareGeometryChange();
    FSize = Value;
}

// --- the measuring canvas -------------------------------------------------------------

core::TRect TTempCanvas::GetTextRect(const QString& tx)
{
    if (!FHasCanvas)
        return {};
    const QFontMetricsF metrics(FFont);
    const QRectF r =
        metrics.boundingRect(QRectF(0, 0, 1000, 1000), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, tx);
    return {int32_t(std::lround(r.left())), int32_t(std::lround(r.top())), int32_t(std::lround(r.right())),
            int32_t(std::lround(r.bottom()))};
}

void TTempCanvas::SetFontHeight(int32_t AFontHeight)
{
    // Qt accepts only positive point sizes, so zero or less leaves the font as it was.
    if (AFontHeight > 0)
        FFont.setPointSizeF(AFontHeight);
}

void TTempCanvas::SetFontName(const QString& AFontName)
{
    FFont.setFamily(AFontName);
}

// --- the frame's drawer -----------------------------------------------------------------

TFMRysownikForRamkaPodpol::TFMRysownikForRamkaPodpol(TRamkaPodpol* Frame) : TFMRysownik(Frame), FFrame(Frame)
{
    TFMRysownik::SetFieldRectVisible(true);
    TFMRysownik::SetPreciseFitText(true);
}

// The argument is ignored: field rectangles stay visible in this drawer whatever the caller asks.
// SetPreciseFitText keeps its setting the same way.
void TFMRysownikForRamkaPodpol::SetFieldRectVisible(bool)
{
    TFMRysownik::SetFieldRectVisible(true);
}

void TFMRysownikForRamkaPodpol::SetPreciseFitText(bool)
{
    TFMRysownik::SetPreciseFitText(true);
}

TFMRysownik* TFMRysownikForRamkaPodpol::ParentEditorControler() const
{
    return FFrame ? FFrame->OwnerRysownik() : nullptr;
}

bool TFMRysownikForRamkaPodpol::StartEditor(TFieldRectangle* Rectangle, bool StartByMouse, bool OpenContextMenu)
{
    // A focused editor in this frame skips the block; otherwise the main editor may still hold
    // unsaved text and has to be dealt with first.
    if (!FieldEditor() || !FieldEditor()->IsEditFocused())
        if (TFMRysownik* parent = ParentEditorControler())
            if (TMainFieldEditor* editor = parent->FieldEditor()) {
                // The main field's text is kept before its editor steps aside.
                if (editor->Modified())
                    editor->Save(false, true);
                else if (editor->FieldRectangle())
                    editor->FieldRectangle()->UpdateText(false, true);
                editor->SetHideMode(true);
            }
    // When the open sub-field editor refuses to stop, no new one is created and the caller gets
    // false.
    if (!TFMRysownik::StopEditor(false))
        return false;
    return CreateFieldEditor(Rectangle, StartByMouse, OpenContextMenu);
}

bool TFMRysownikForRamkaPodpol::StopEditor(bool Always)
{
    return TFMRysownik::StopEditor(Always);
}

void TFMRysownikForRamkaPodpol::SubFieldRectangleClick(TFieldRectangle* Rectangle)
{
    if (StopEditor(false))
        StartEditor(Rectangle, true, false);
}

// --- the frame ----------------------------------------------------------------------

TRamkaPodpol::TRamkaPodpol(TFMRysownik* Owner) : TPodrysownik(Owner)
{
    setObjectName(QStringLiteral("RamkaPodpol"));
    fb.setStartValue(0.0);
    fb.setEndValue(0.95);
    fb.setDuration(300);
    // Each animation step stores the background's opacity and asks for a repaint; paint reads it
    // from FOpacity.
    connect(&fb, &QVariantAnimation::valueChanged, this, [this](const QVariant& Value) {
        FOpacity = Value.toDouble();
        update();
    });
    setVisible(false);
}

TRamkaPodpol::~TRamkaPodpol()
{
    fb.stop();
    SetFieldEditor(nullptr);
    // Deletes what the queue still holds, including a drawer just added by SetFieldEditor, without
    // waiting for the timer. The guarded pointers turn null for drawers already destroyed.
    for (const QPointer<TFMRysownikForRamkaPodpol>& drawer : FRysownikiDoUsuniecia)
        delete drawer.data();
}

QRectF TRamkaPodpol::boundingRect() const
{
    return TPodrysownik::boundingRect();
}

void TRamkaPodpol::paint(QPainter* Painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // The background: white to pale yellow, faded in when shown.
    QLinearGradient gradient(boundingRect().topLeft(), boundingRect().bottomLeft());
    gradient.setColorAt(0, QColor::fromRgba(0xFFFFFFFF));
    gradient.setColorAt(1, QColor::fromRgba(0xFFFFFFB2));
    Painter->save();
    // Multiplies with the inherited opacity: an item at 0.5 ends its fade at 0.5 * 0.95 = 0.475.
    // Save and restore keep this from affecting later painting.
    Painter->setOpacity(Painter->opacity() * FOpacity);
    Painter->fillRect(boundingRect(), gradient);
    Painter->restore();
}

void TRamkaPodpol::SetFrameVisible(bool Value)
{
    setVisible(Value);
    if (Value) {
        // Starting a running animation does nothing in Qt, so it is stopped first to fade from 0
        // again.
        fb.stop();
        fb.start();
    }
}

void TRamkaPodpol::Clear()
{
    TPodrysownik::Clear();
    SetFieldEditor(nullptr);
}

// Retires the current drawer: hidden now, deleted by the timer about a second later, so code still
// running inside it does not lose its object. FRysownik becomes null, which makes the next Build
// create a new one.
void TRamkaPodpol::QueueChildDrawer()
{
    if (!FRysownik)
        return;
    FRysownik->setVisible(false);
    FRysownikiDoUsuniecia.push_back(FRysownik);
    FRysownik = nullptr;
    if (!FTimer1)
        FTimer1 = NewEditorTimer(true, [this] {
            // The queue is emptied before the deletions, so the loop runs over its own copy.
            for (const QPointer<TFMRysownikForRamkaPodpol>& drawer : std::exchange(FRysownikiDoUsuniecia, {}))
                delete drawer.data();
        });
    FTimer1->Start(1000);
}

void TRamkaPodpol::SetFieldEditor(TMainFieldEditor* Value)
{
    if (FFieldEditor == Value)
        return;
    if (FFieldEditor) {
        FFieldEditor->SetRamkaPodpol(nullptr);
        // Without this, the old editor's later destruction would clear the pointer to its
        // successor.
        disconnect(FEditorGone);
    }
    QueueChildDrawer();
    FFieldEditor = Value;
    if (Value) {
        Value->SetRamkaPodpol(this);
        // Forgets an editor destroyed elsewhere, so that no later call reaches it through
        // FFieldEditor.
        FEditorGone = connect(Value, &QObject::destroyed, this, [this] { FFieldEditor = nullptr; });
        Build();
    }
}

void TRamkaPodpol::Build()
{
    TMainFieldEditor* editor = FFieldEditor;
    TFieldRectangle* rectangle = editor ? editor->FieldRectangle() : nullptr;
    TFMRysownik* main = OwnerRysownik();
    // Without an editor, field rectangle, owning drawer or data field there is nothing to build,
    // and the frame keeps its size and position.
    if (!rectangle || !main || !rectangle->DataField())
        return;
    auto* element = model::ObjectAs<model::TVKD5FieldRectangle>(rectangle->SourceElement);
    if (!element)
        return;
    if (!FRysownik) {
        FRysownik = new TFMRysownikForRamkaPodpol(this);
        FRysownik->SetFontForEditor(main->FontForEditor());
        FRysownik->SetDokument(main->Dokument());
        FRysownik->OnChangeEditorValue = [this](TFMRysownik*) {
            // The editor is looked up when the change happens, not captured, so a change arriving
            // after it has gone is ignored.
            if (FFieldEditor && FFieldEditor->OnAcceptValue)
                FFieldEditor->OnAcceptValue(FFieldEditor);
        };
        FRysownik->OnEditorMenuUpdate = [this](TFMRysownik*) {
            if (FFieldEditor && FFieldEditor->OnMenuUpdate)
                FFieldEditor->OnMenuUpdate(FFieldEditor);
        };
        // These callbacks are copied once, when the drawer is created; the editing flags and
        // document below are refreshed on every Build.
        FRysownik->OnGetDictionaryStrings = main->OnGetDictionaryStrings;
        FRysownik->OnDeleteDictionaryStrings = main->OnDeleteDictionaryStrings;
        FRysownik->OnSaveNewDictionaryStrings = main->OnSaveNewDictionaryStrings;
        FRysownik->OnGetDataLinkSymbols = main->OnGetDataLinkSymbols;
    }
    const IntfPtr<TTempCanvas> canvas = core::NewIntf<TTempCanvas>();
    const IntfPtr<interfaces::IVKD5ElementGraficznyZlozony> drawing =
        element->GetDefinicjaRamkiPodpol(rectangle->DataField(), canvas.Get());
    FRysownik->setData(0, 1); // tag 1: the drawer of a sub-field frame
    FRysownik->SetFieldRectCreating(main->FieldRectCreating());
    FRysownik->SetEditing(main->Editing());
    FRysownik->SetEditingReadOnly(main->EditingReadOnly());
    FRysownik->SetDokument(main->Dokument());
    FRysownik->SetDefinicjaRysunku(drawing.Get());
    FRysownik->TworzRysunek();
    FRysownik->setOpacity(1);
    FRysownik->setPos(kMargin, kMargin);
    // Leaves the margin on both sides of the drawing, matching the drawer's offset of one margin.
    SetSize(QSizeF(FRysownik->OriginalWidth() + 2 * kMargin, FRysownik->OriginalHeight() + 2 * kMargin));
    FRysownik->SetActiveLayersList(main->ActiveLayers());
    // Under the field, moved left to stay within the page, never left of it.
    const QRectF bounds = rectangle->DrawerRect;
    double x = bounds.left() - kMargin;
    // With a page 600 wide and a frame 200 wide, x = 500 would end at 700, so x becomes 400. A
    // frame 700 wide gives -100, which setPos raises to 0.
    if (x + Size().width() > main->OriginalWidth())
        x = main->OriginalWidth() - Size().width();
    setPos(std::max(0.0, x), bounds.bottom() + 5);
}

} // namespace editor
