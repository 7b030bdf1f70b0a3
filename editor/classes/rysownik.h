#pragma once

// The page drawer: one page of an open document (or one figure of a page) built from
// its definition into shapes, nested figure drawers and field rectangles, and painted
// from its own list. A drawer is a graphics item whose design size is OriginalWidth x
// OriginalHeight; whoever shows it scales it with the item's transform.

#include "editor/classes/editorcontroller.h"
#include "editor/classes/shapes.h"
#include "editor/controls/timersource.h"

#include <QGraphicsObject>
#include <QMarginsF>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace interfaces {
class IFormularzeZUV_DataField;
}
namespace model {
class IVKD5DaneDokumentu;
class IVKD5NotesList;
} // namespace model

namespace editor {

class TFieldRectangle;
class TFMDokument;
class TMainFieldEditor;
class TElementFactory;
class TPodrysownik;
class TRamkaPodpol;

// The user's font for field values.
struct IUserFontForEditor
{
    QString Name = QStringLiteral("Arial");
    uint8_t Styles = 0;
    TAlphaColor Color = 0xFF000080;
};

// A stand-in for the notes window (ShowNotesWindow when none is installed): whether the
// notes were accepted. Called with the caption, the rectangle (or none), the notes and
// read-only.
struct NotesWindowService
{
    using ServiceType =
        std::function<bool(const QString& Caption, TFieldRectangle* Rect, model::IVKD5NotesList* Notes, bool ReadOnly)>;
};

// An entry of a drawer's element list: a shape, or an item (figure drawer, field
// rectangle) that reports its end through QObject::destroyed.
struct TElementEntry
{
    TMainShapePtr Shape;
    QPointer<QObject> Object;
    IElementGraficzny* Intf() const;
};

class TFMRysownik : public QGraphicsObject, public IFMEditorController, public IElementGraficzny, public IShapeScene
{
    Q_OBJECT
public:
    explicit TFMRysownik(QGraphicsItem* AParent = nullptr);
    ~TFMRysownik() override;

    // --- the drawn definition
    interfaces::IVKD5ElementGraficznyZlozony* DefinicjaRysunku() const { return FDefinicjaRysunku.Get(); }
    void SetDefinicjaRysunku(interfaces::IVKD5ElementGraficznyZlozony* Value);
    TFMDokument* Dokument() const;
    void SetDokument(TFMDokument* Value);
    model::IVKD5DaneDokumentu* GetDaneDokumentu() const;
    int32_t GetPageNumber() const;

    // Builds what is still to build (two passes; one for a page with SVG images).
    void TworzRysunek();
    void ClearDrawing();
    int BuildPass() const { return FTworzRysunek_Przebieg; }
    bool BuiltStatically() const { return FTworzRysunek_statycznie; }

    double OriginalWidth() const { return FOriginalWidth; }
    double OriginalHeight() const { return FOriginalHeight; }
    QMarginsF Margins() const { return FMargins; }
    void SetMargins(const QMarginsF& Value) { FMargins = Value; }
    // The item's transform maps the design size to this size (none given: the design
    // size); it stays when a build changes the design size.
    void SetDisplaySize(QSizeF Size);
    QSizeF DisplaySize() const { return FDisplaySize; }

    // --- flags
    bool Editing() const { return FEditing; }
    void SetEditing(bool Value);
    bool EditingReadOnly() const { return FEditingReadOnly; }
    void SetEditingReadOnly(bool Value);
    bool FieldRectCreating() const { return FFieldRectCreating; }
    void SetFieldRectCreating(bool Value);
    bool FieldRectVisible() const { return FFieldRectVisible; }
    virtual void SetFieldRectVisible(bool Value);
    bool PreciseFitText() const { return FPreciseFitText; }
    void SetPreciseFitText(bool Value) override;
    const IUserFontForEditor& FontForEditor() const { return FFontForEditor; }
    void SetFontForEditor(const IUserFontForEditor& Value) { FFontForEditor = Value; }
    bool CanMouseMove = false;
    QString TabCaption;
    int32_t ID = 0;

    // --- lists
    const std::vector<TElementEntry>& ElementyGraficzne() const { return FElementyGraficzne; }
    const std::vector<TElementEntry>& MainShapeList() const { return FMainShapeList; }
    // A shape painted at Index of the paint list without being an element of the page
    // (the open editor's background); taken out again by RemovePaintShape.
    void InsertPaintShape(int Index, TMainShape* Shape);
    void RemovePaintShape(TMainShape* Shape);
    int FieldRectangleCount() const { return int(FListaFieldRectangle.size()); }
    TFieldRectangle* GetFieldRectangle(int Index) const;
    TFieldRectangle* FieldRectangleByDataField(interfaces::IFormularzeZUV_DataField* ADataField) const;
    // Moves the editor to the next input stop of this page in the engine's field order
    // (from ACurrent, else the open editor's rectangle, else the page's first or last
    // field). False when the stop is not on this page; AFound then names it (none at the
    // form's end) for the viewer to look for elsewhere. With ALoop a failed search
    // closes the editor and starts once more from the page's start.
    bool GoToNextEdit(TFieldRectangle* ACurrent, bool APrevious, bool ALoop,
                      platform::IntfPtr<interfaces::IFormularzeZUV_DataField>& AFound) override;
    // The next (previous) rectangle of the field after ACurrent (none: from the start),
    // depth first through nested drawers; occurrences whose symbols differ only after a
    // "~" match. Forward, a field's sub-drawer is searched right after the field.
    TFieldRectangle* GetNextFieldRectangleByDataField(TFieldRectangle* ACurrent,
                                                      interfaces::IFormularzeZUV_DataField* ADataField,
                                                      bool APrevious) const;
    bool DataFieldExists(interfaces::IFormularzeZUV_DataField* ADataField) const override;
    // The drawer of the open sub-field frame (none without one), and the visible
    // sub-drawer containers' drawers in order: the frame's owner answers them.
    std::function<TFMRysownik*()> OnGetSubFieldFrameDrawer;
    std::function<std::vector<TFMRysownik*>()> OnGetSubDrawers;

    // --- layers and filters
    void SetActiveLayersList(const QStringList& Layers);
    const QStringList& ActiveLayers() const { return FActiveLayers; }
    void ApplyActiveLayers();

    // --- data
    void AttachDataFields();
    void AktualizujTekstyElementow(bool Allways);
    // Refreshes the rectangles of the fields named (by symbol); a page not shown or not
    // built yet refreshes all of them when it is.
    void AktualizujTekstyPol(const QSet<QString>& Symbols);
    void UpdateFillRect();
    bool PendingTextRefresh() const
    {
        return FAktualizujTekstyElementowGdyVisible || FWymaganeAktualizujTekstyElementow;
    }
    bool PendingFillRefresh() const { return FUpdateFillRectGdyVisible; }
    bool UpdateSizeWithPodrysownicy(bool Grow) override;
    // The sub-drawer containers placed on this drawer (each registers itself).
    const std::vector<TPodrysownik*>& Podrysownicy() const { return FPodrysownicy; }
    void AddPodrysownik(TPodrysownik* Value) { FPodrysownicy.push_back(Value); }
    void RemovePodrysownik(TPodrysownik* Value);
    // The field of the rectangle has sub-fields its definition builds a frame for.
    bool HasRamkaPodpol(TFieldRectangle* Rect) const;
    // The sub-field frame of this drawer (none until an editor needs one).
    TRamkaPodpol* RamkaPodpol() const;
    // Shows the open editor's sub-fields in the frame (by mouse at once, else after 250 ms).
    void RamkaPodpolTimer();
    // The frame's 250 ms wait is running.
    bool RamkaPodpolPending() const;

    // --- editing
    TMainFieldEditor* FieldEditor() const { return FFieldEditor; }
    bool IsEditing() const override { return FFieldEditor != nullptr; }
    bool StartEditor(TFieldRectangle* AFieldRectangle, bool StartByMouse, bool OpenContextMenu) override;
    bool StopEditor(bool Always) override;

    // --- IFMEditorController
    IMainFieldEditor* GetFieldEditor() const override;
    // This drawer followed up the controllers above it (the viewer showing the page).
    IFMEditorController* GetTopEditorControler() override;
    QObject* GetControllerObject() override { return this; }
    // The drawer above this one, else the viewer showing the page.
    IFMEditorController* GetParentEditorControler() const override;
    bool GetPreciseFitText() const override { return FPreciseFitText; }
    // Reloads the open editor.
    void LoadEditor() override;
    // Saves a changed editor, otherwise refreshes its rectangle's text.
    void SaveEditor() override;
    // The open editor takes its field's editing format anew (the user's editing
    // settings changed), keeping the text typed in it.
    void UpdateEditorFormats();
    // Passed to the open editor.
    void SetHideMode(bool Value) override;
    // A click on one of the drawer's field rectangles starts its editor.
    virtual void FieldRectangleClick(TFieldRectangle* Rect) { StartEditor(Rect, true, false); }
    // A click on the page beside its fields closes the open editor.
    void PageClick() { StopEditor(false); }
    // Every rectangle's panels, the open editor's controls and the sub-drawer containers'
    // drawers placed again after the page moved or was scaled.
    void UpdateAllControlsPosition();
    void EditNote(TFieldRectangle* AFieldRectangle);
    // Tab (Shift: backward) from the open editor to the next field, through the pages'
    // viewer when the page is shown in one; true when the move succeeded.
    bool DialogKey(int Key, Qt::KeyboardModifiers Shift);

    // --- dictionaries
    QString GetDictionaryStrings(const QString& FormSymbol, const QString& FieldSymbol, const QString& DataLinkSymbols,
                                 bool& WordsSeparate, bool& Exists);
    QString GetDataLinkSymbols(const QString& FormSymbol, const QString& FieldSymbol,
                               const QString& DataLinkSymbolsDef);
    void SaveDictionaryStrings(const QString& DataLinkSymbols, const QString& Strings);
    void DeleteDictionaryStrings(const QString& DataLinkSymbols, const QString& Strings);

    // --- events (stored; the document and the viewer set them)
    std::function<void(TFMRysownik*)> OnAfterPaint, OnAfterStartEditor, OnAfterStopEditor, OnChangeEditorValue,
        OnEscapeEditor, OnEditorMenuUpdate;
    std::function<void(TFMRysownik*, bool& CanStop)> OnCanStopEditor;
    std::function<void(TFMRysownik*, QPointF ScreenPosition, bool& Popup)> OnPopupMenuEditor;
    std::function<void(TFMRysownik*, const QString&DataLinkSymbol, const QString&Strings)> OnSaveNewDictionaryStrings,
        OnDeleteDictionaryStrings;
    std::function<void(TFMRysownik*, const QString& FormSymbol, bool& Exists, bool& WordsSeparate, QString& Result,
                       const QString& DataLinkSymbols, const QString& FieldSymbol)>
        OnGetDictionaryStrings;
    std::function<void(TFMRysownik*, const QString& FormSymbol, const QString& FieldSymbol,
                       const QString& DataLinkSymbolsDef, QString& Result)>
        OnGetDataLinkSymbols;

    // --- painting: the paint list over the areas given (drawer coordinates)
    void PaintContent(QPainter& Painter, const std::vector<QRectF>& Areas);
    QRectF boundingRect() const override;
    void paint(QPainter* Painter, const QStyleOptionGraphicsItem* Option, QWidget* Widget) override;

    // --- IElementGraficzny
    int32_t GetID() const override;
    QString GetText() const override { return FText; }
    bool GetVisible() const override { return isVisible(); }
    void SetColor(TAlphaColor) override { }
    void SetFontFamily(const QString&) override { }
    void SetFontStyle(uint8_t) override { }
    interfaces::IVKD5ElementGraficzny* GraphicSource() const override { return FGraphicSource.Get(); }
    void SetGraphicSource(interfaces::IVKD5ElementGraficzny* Value) { FGraphicSource = Value; }
    QString LayerSymbol() const override;
    void RecalcAbsolute() override;
    void RecalcUpdateRect() override;
    void SetActiveLayers(const QStringList* Layers) override;
    void SetNewScene(IShapeScene*) override { }
    void SetText(const QString& Value) override;
    void SetVisible(bool Value) override { setVisible(Value); }
    void UpdateVisibility();

    // --- IShapeScene
    const std::vector<QRectF>& UpdateRects() const override { return FUpdateRects; }
    void InvalidateRect(const QRectF& R) override { update(R); }

    // The number of SVG images the factory put on this page (the document's count).
    int SVGCount() const { return FSVGCount; }
    // The nearest drawer above this one; none for a page.
    TFMRysownik* GetParentRysownik() const;
    // The top of the chain of drawers (the one that hosts the editors).
    TFMRysownik* GetTopRysownik();
    // The page drawer this figure drawer belongs to (itself for a page).
    TFMRysownik* TopDrawer() { return FTopDrawer ? FTopDrawer.data() : this; }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* Event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* Event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* Event) override;
    virtual bool CreateFieldEditor(TFieldRectangle* Rect, bool StartByMouse, bool OpenContextMenu);

private:
    friend class TElementFactory;
    void AddElement(TMainShape* Shape);
    void AddElement(QObject* Item, IElementGraficzny* Intf, bool ToPaintList);
    void InsertElement(int Index, TMainShape* Shape);
    void Normalise(double ExtentW, double ExtentH);
    void OnItemDestroyed(QObject* Item);
    void AppendToIndex(int32_t AID, int Position);

    QStringList FActiveLayers{QStringLiteral("All")};
    platform::IntfPtr<interfaces::IVKD5ElementGraficznyZlozony> FDefinicjaRysunku;
    QPointer<TFMDokument> FDokument;
    bool FEditing = false;
    bool FEditingReadOnly = false;
    std::vector<TElementEntry> FElementyGraficzne;
    TMainFieldEditor* FFieldEditor = nullptr;
    bool FFieldRectCreating = true;
    bool FFieldRectVisible = true;
    IUserFontForEditor FFontForEditor;
    platform::IntfPtr<interfaces::IVKD5ElementGraficzny> FGraphicSource;
    // Owned through the element list; each leaves on QObject::destroyed.
    std::vector<TFieldRectangle*> FListaFieldRectangle;
    bool SearchNextEdit(TFieldRectangle* ACurrent, bool APrevious,
                        platform::IntfPtr<interfaces::IFormularzeZUV_DataField>& AFound);
    TFieldRectangle* WalkForFieldRectangle(TFieldRectangle* ACurrent, const QString& AHead, bool APrevious,
                                           bool& AMatching, int ADepth) const;
    std::vector<TElementEntry> FMainShapeList;
    QPointF FMouseDownPoint;
    bool FMouseMoveMode = false;
    bool FNoLayers = false;
    double FOriginalWidth = 0, FOriginalHeight = 0;
    double FOriginalWidthOrg = 0, FOriginalHeightOrg = 0;
    QMarginsF FMargins{10, 10, 10, 10};
    bool FPreciseFitText = false;
    QString FText;
    bool FAktualizujTekstyElementowGdyVisible = false;
    bool FUpdateFillRectGdyVisible = false;
    int FTworzRysunek_Przebieg = 0;
    bool FTworzRysunek_statycznie = false;
    bool FWymaganeAktualizujTekstyElementow = false;
    bool FDestroying = false;
    std::vector<QRectF> FUpdateRects;
    std::multimap<int32_t, int> FIDIndex; // element ID -> position in FElementyGraficzne
    std::unique_ptr<TElementFactory> FFactory;
    int FSVGCount = 0;
    QPointer<TFMRysownik> FTopDrawer;
    std::vector<TPodrysownik*> FPodrysownicy;
    QPointer<QGraphicsObject> FRamkaPodpol;
    std::unique_ptr<TEditorTimer> timer1;
    std::unique_ptr<QWidget> FEditorHost;
    QSizeF FDisplaySize;

    void ApplyDisplaySize();
};

// The drawer of a figure placed on a page; it paints as a page drawer does, called by
// its parent drawer in the parent's paint order.
class TFMFigura : public TFMRysownik
{
    Q_OBJECT
public:
    explicit TFMFigura(QGraphicsItem* AParent = nullptr);
};

} // namespace editor
