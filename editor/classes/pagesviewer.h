#pragma once

// The pages viewer: the graphics view that lays out the pages of its documents in rows
// and columns, scrolls and zooms them.

#include "editor/classes/editorcontroller.h"
#include "editor/classes/fieldeditor.h" // whole TFieldRectangle: its QPointers convert here
#include "editor/classes/rysownik.h"
#include "interfaces/enginedocument.h"
#include "platform/runtime/interface.h"

#include <QGraphicsView>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace interfaces {
class IFormularzeZUV_DataField;
}

class QGraphicsScene;
class QGraphicsItem;
class QWheelEvent;
class QTimer;

namespace editor {

class TFMDokument;
class TFMRysownik;

enum TPVRealignType { pvrt_HorzFitVertOrg, pvrt_HorzOrgVertOrg, pvrt_HorzFitVertFit, pvrt_HorzOrgVertFit };

// One page to lay out: its design size and the document it belongs to.
struct TPageToLayout
{
    double OriginalWidth = 0;
    double OriginalHeight = 0;
    int Document = 0;
};

struct TPagePlace
{
    double X = 0, Y = 0, Width = 0, Height = 0;
};

struct TPagesLayout
{
    std::vector<TPagePlace> Pages;
    double TotalHeight = 0;
};

// Where each page goes in a viewer of Width x Height with a vertical scroll bar of
// ScrollBarWidth: Columns pages a row (0: a row per document), Scale applied unless 1 or
// 0. Page sizes stay at 1 unit or more however narrow the viewer.
TPagesLayout LayoutPages(const std::vector<TPageToLayout>& Pages, double Width, double Height, double ScrollBarWidth,
                         int Columns, double Scale, TPVRealignType Type);

// Wheel deltas gathered into whole notches of 120 (zoom) and whole steps of 5 (scroll),
// so the small deltas of fine wheels and touchpads add up instead of being lost.
class TWheelAccumulator
{
public:
    // The whole notches the delta completes (negative: back); the rest is kept.
    int Notches(int Delta);
    // The scroll distance the delta completes (a fifth of the wheel's units).
    int ScrollSteps(int Delta);

private:
    int FZoom = 0;
    int FScroll = 0;
};

// The zoom after the given whole notches: each forward notch multiplies by 1.2 unless
// the scale is already 5 or more, each back notch divides by 1.2 unless it is 0.01 or
// less.
double ZoomedScale(double Scale, int Notches);

// Whether precise text fitting is affordable after a measured paint of PaintMs: a paint
// that took no time always is; otherwise one under 129.6 ms while fitting precisely, one
// under 17.28 ms while fitting fast (the fast paint must leave room for the slow one).
bool PreciseFitAffordable(double PaintMs, bool PreciseNow);

// How far the view moves to bring an edited field into view (viewport units; the
// scroll values decrease by them). The zone kept clear is a twentieth of the view at the
// sides and at top and bottom; a field outside it lands with its bottom a quarter of the
// view above the zone's bottom. InFrame: Field holds the field with its open sub-field
// frame, which lands whole just inside the zone's bottom.
QPointF FieldEditorScrollOffset(const QRectF& View, const QRectF& Field, bool InFrame);

class TFMPagesViewer : public QGraphicsView, public IFMEditorController
{
    Q_OBJECT
public:
    static constexpr double CaptionHeight = 23.0;
    static constexpr double PageGap = 10.0;

    explicit TFMPagesViewer(QWidget* Parent = nullptr);
    ~TFMPagesViewer() override;

    // A new document shown by the viewer (DokIndex < 0: appended).
    TFMDokument* DodajNowyDokument(int DokIndex = -1);
    void UsunDokument(int DokIndex);
    int DokumentyCount() const { return int(FDokumenty.size()); }
    TFMDokument* Dokument(int Index) const;
    int RysownikCount() const;
    // The page at a running index over the documents in order (none past the end).
    TFMRysownik* Rysownik(int Index) const;
    // The first document whose data has that ID.
    TFMDokument* DokumentByID(const QString& AID) const;
    // The first page with an open field editor.
    TFMRysownik* FocusedRysownik() const;
    bool IsEditing() const override { return FocusedRysownik() != nullptr; }

    // --- IFMEditorController
    // The first page's open editor, in running order.
    IMainFieldEditor* GetFieldEditor() const override;
    IFMEditorController* GetTopEditorControler() override;
    QObject* GetControllerObject() override { return this; }
    // The nearest parent widget that is a controller.
    IFMEditorController* GetParentEditorControler() const override;
    bool GetPreciseFitText() const override { return FPreciseFitText; }
    // Some page holds a rectangle of the field.
    bool DataFieldExists(interfaces::IFormularzeZUV_DataField* ADataField) const override;
    // Passed to every page with an open editor.
    void LoadEditor() override;
    void SaveEditor() override;
    void SetHideMode(bool Value) override;
    void UpdateEditorFormats();
    // Asks every page in order (reverse order for APrevious); an answer equal to the
    // current rectangle is skipped and the current one forgotten for the next pages.
    TFieldRectangle* GetNextFieldRectangleByDataField(TFieldRectangle* ACurrent,
                                                      interfaces::IFormularzeZUV_DataField* ADataField,
                                                      bool APrevious) const;
    // The editor on a field rectangle of one of the pages; false when none holds it.
    bool StartEditor(TFieldRectangle* AFieldRectangle, bool StartByMouse, bool OpenContextMenu) override;
    // Closes the open editor; true when none is open.
    bool StopEditor(bool Always) override;
    // Moves the editor from the page being edited to the next input stop: on that page,
    // else the next field's page of the same document, else the next document's first
    // (or last) stop; with ALoop the search wraps around the pages. ATarget (optional)
    // receives the page that took it.
    bool GoToNextEdit(TFieldRectangle* ACurrent, bool APrevious, bool ALoop,
                      platform::IntfPtr<interfaces::IFormularzeZUV_DataField>& AFound, TFMRysownik** ATarget);
    bool GoToNextEdit(TFieldRectangle* ACurrent, bool APrevious, bool ALoop,
                      platform::IntfPtr<interfaces::IFormularzeZUV_DataField>& AFound) override
    {
        return GoToNextEdit(ACurrent, APrevious, ALoop, AFound, nullptr);
    }

    // Flags copied to every document (and to documents added later).
    bool Editing() const { return FEditing; }
    void SetEditing(bool Value);
    bool EditingReadOnly() const { return FEditingReadOnly; }
    // Passed on only when it changes.
    void SetEditingReadOnly(bool Value);
    bool FieldRectCreating() const { return FFieldRectCreating; }
    void SetFieldRectCreating(bool Value);
    bool FieldRectVisible() const { return FFieldRectVisible; }
    void SetFieldRectVisible(bool Value);
    // The editor font of new documents (Arial, navy, as a document starts), passed on to
    // every document.
    const IUserFontForEditor& FontForEditor() const { return FFontForEditor; }
    void SetFontForEditor(const IUserFontForEditor& Value);
    bool DetailedErrors() const { return FDetailedErrors; }
    // A change reaches every document whose flag differs, which then tests its errors
    // and refreshes its texts.
    void SetDetailedErrors(bool Value);

    // The documents' events, raised with the viewer as sender (bound by the window;
    // documents added later are connected too).
    std::function<void(TFMPagesViewer* Sender, TFMDokument* Dokument, interfaces::IFormularzeZUV_DataField* Field)>
        OnAfterCalculate;
    std::function<void(TFMPagesViewer*Sender)> OnAfterStartEditor, OnAfterStopEditor, OnEditorMenuUpdate,
        OnErrorsUpdate, OnDictionaryEdit, OnMouseDown;
    std::function<void(TFMPagesViewer*Sender, TFMDokument*Dokument)> OnChangeEditorValue, OnLoadDaneStale;
    std::function<void(TFMPagesViewer* Sender, bool& CanStop)> OnCanStopEditor;
    std::function<void(TFMRysownik* Sender, QPointF ScreenPosition, bool& Popup)> OnPopupMenuEditor;
    // Copies the page scale, columns, layout mode, the editing flags and every event
    // handler to another viewer (a new tab's viewer takes the first one's settings).
    void AssignTo(TFMPagesViewer& Dest) const;

    // Removes the documents marked ToDelete (every one with All), last first; each
    // leaves its engine document's parents and children first.
    void RemoveMarkedDokuments(bool All, bool ACalculate);

    // The page that meets the band of 46 units either side of the view's vertical
    // middle; whether the given one does.
    TFMRysownik* FindRysownikInView() const;
    bool IsRysownikInView(const TFMRysownik* ARysownik) const;
    // Scrolls the page's top (less the caption row) to the view's top.
    void ScrollToRysownik(const TFMRysownik* ARysownik);
    // Scrolls the open editor's field into view once the page is laid out (a 1 ms
    // timer); nothing without an editor.
    void ScrollToFieldEditor();
    // The scrolling itself, at once.
    void ScrollToFieldEditorNow();
    bool ScrollToFieldEditorPending() const { return FScrollToEditorPending; }

    // Some page's open editor has its sub-field frame attached.
    bool IsEditingInRamka() const;
    // Every document tests its errors again.
    void TestingErrors();
    // The texts of every open document refreshed (Allways: also unchanged ones).
    void AktualizujTekstyWDokumentach(bool Allways);
    // The page captions written again (a new tab caption).
    void UpdateLabels() { Realign(); }
    // The notes of the page's document (nothing without a page).
    void EditNote(TFMRysownik* ARysownik);
    // The layers every page shows ("All": every layer).
    void SetActiveLayers(const QStringList& LayersSymbol);
    // Every page places its rectangles' panels, the open editor's controls and its
    // sub-drawers again (after a layout, a zoom, a scroll).
    void UpdateallControlPositionAndVisible();
    // The pointer's shape for what lies under it: the open editor's own over its field,
    // a hand over a field that takes an editor, else the arrow.
    void UpdatePointerCursor();

    // Every page takes the size of its nested pages; when one changed, the pages are laid
    // out again and the view returns to the open editor. Fast: at once, else after
    // 1000 ms of quiet (each call restarts the wait). Answers false, as the controllers
    // do.
    bool UpdateSizeWithPodrysownicy(bool Fast) override;
    bool UpdateSizePending() const;

    // --- Precise text fitting, governed by the measured paint time.
    bool AllPreciseFitText() const { return FAllPreciseFitText; }
    void SetAllPreciseFitText(bool Value) { FAllPreciseFitText = Value; }
    bool PreciseFitText() const { return FPreciseFitText; }
    // Ignored while the layout, a resize or a scroll holds the lock; turning it off
    // restarts the 150 ms wait before pages fit precisely again.
    void SetPreciseFitText(bool Value) override;
    // The precise-fit timer's tick: the next page that fits fast fits precisely again
    // (a visible one is repainted and the next tick comes after 1 ms); with none left,
    // the measured verdict holds and the timer stops.
    void PreciseFitTimerTick();
    bool PreciseFitTimerActive() const;
    // The monotonic clock of the paint measurement, in milliseconds (tests set their own).
    void SetClock(std::function<double()> Milliseconds);

    double PageScale() const { return FPageScale; }
    void SetPageScale(double Value) { FPageScale = Value; }
    int PagesColumnsCount() const { return FPagesColumnsCount; }
    void SetPagesColumnsCount(int Value) { FPagesColumnsCount = Value; }
    TPVRealignType RealignType() const { return FRealignType; }
    void SetRealignType(TPVRealignType Value) { FRealignType = Value; }
    // Lays the pages out again; the vertical scroll keeps its relative position.
    void Realign();
    // Realign with the vertical scroll position left as it is.
    void RealignPages();
    double TotalHeight() const { return FTotalHeight; }
    // The page under a point of the viewport, and the editable field rectangle there
    // (a sub-field in an open frame before the page's own fields).
    TFMRysownik* FindRysownikByPoint(QPoint ViewportPoint) const;
    TFieldRectangle* FindFieldRectangleByPoint(QPoint ViewportPoint) const;
    TFieldRectangle* HoveredFieldRectangle() const { return FHovered; }
    // The caption above each page ("<caption> #str.<n>/<count>"), in running order.
    QStringList PageCaptions() const;
    QRectF PageCaptionRect(int Index) const;
    bool Dragging() const { return FMouseMoveMode; }

    // The widget the open editors' widgets live in: a child of the viewer, so that the
    // editor's memo takes the real keyboard focus. Nothing of it is seen (the pages
    // draw the typed text and the caret).
    QWidget* EditorHost() const;
    // Where the open editor takes its keys: the memo of a text, amount or date editor,
    // the layout of a switch; none while no editor is open.
    QWidget* EditorKeyTarget() const;
    // The same for the editor open on a page (none without one).
    static QWidget* EditorKeyTargetOf(const TFMRysownik* Page);

protected:
    bool event(QEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void inputMethodEvent(QInputMethodEvent* Event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;
    void wheelEvent(QWheelEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void scrollContentsBy(int Dx, int Dy) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void leaveEvent(QEvent* Event) override;

private:
    QGraphicsScene* FScene;
    class TEditorHost* FEditorHost;
    bool FForwarding = false;
    std::vector<std::unique_ptr<TFMDokument>> FDokumenty;
    double FPageScale = 1;
    int FPagesColumnsCount = 1;
    TPVRealignType FRealignType = pvrt_HorzFitVertOrg;
    double FTotalHeight = 0;
    bool FNoRealign = false;
    bool FNoUpdateVertScrollbarValue = false;
    TWheelAccumulator FWheel;
    QPoint FMousedownPoint;
    bool FMousePressed = false;
    bool FMouseMoveMode = false;
    QPointer<TFieldRectangle> FHovered;
    // The rectangle holding a press (it hands a drag back to the viewer).
    QPointer<TFieldRectangle> FPressedRect;
    // Where the pointer was last seen over the viewport.
    QPoint FPointerAt;
    bool FPointerIn = false;
    std::vector<std::unique_ptr<QGraphicsItem>> FCaptions;
    bool FEditing = false;
    bool FEditingReadOnly = false;
    // As a document starts: rectangles made and shown.
    bool FFieldRectCreating = true;
    bool FFieldRectVisible = true;
    bool FDetailedErrors = false;
    IUserFontForEditor FFontForEditor;
    bool FScrollToEditorPending = false;
    bool FAllPreciseFitText = true;
    bool FPreciseFitText = true;
    int FPreciseFitTextLock = 0;
    bool FPrzeliczAllPreciseFitText = false;
    double FStartTime = 0, FStopTime = 0;
    std::function<double()> FClock;
    QTimer* FTimer1 = nullptr;
    QTimer* FTimer2 = nullptr;
    void UpdateSizesNow();
    void AfterPagePaint(TFMRysownik* Page);
    // Runs Work with the precise-fit lock held, the measured verdict applied before and
    // after (resizing and scrolling).
    template <class F>
    void UnderPreciseFitLock(F Work);
    void SetHovered(TFieldRectangle* Rect);
    void ConnectDokument(TFMDokument* Document);
    // A key or input-method event for the open editor, delivered to it.
    bool ForwardToEditor(QEvent* Event);
    // After an editor closed the keys stay with the viewer (arrows scroll again).
    void KeepKeysAfterEditor();
};

} // namespace editor
