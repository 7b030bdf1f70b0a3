#pragma once

// The in-place editor of a field, as far as the switch editor needs it: the field
// rectangle it edits, loading and saving the field, the accept event, the deferred
// action after the current event, keys and the context menu. The text, amount and
// date editors complete it; the switch editor toggles a switch field.

#include "editor/classes/shapes.h"
#include "editor/controls/timersource.h"
#include "editor/windows/placement.h"
#include "interfaces/enginedocument.h"
#include "platform/runtime/interface.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <memory>

#include <QMenu>

namespace model {
class IVKD5DaneDokumentu;
}

namespace editor {

class TButtonsPanel;
class TFieldPanels;
class TFMDokument;
class IFMEditorController;
class TFMRysownik;
class TInfoPanel;
class TMainFieldEditor;
class TMainLayout;

// What decides the colour behind a field.
struct TFieldFillState
{
    bool Visible = true;
    bool Editing = false;
    bool Hover = false;
    bool Selected = false;
    bool Focused = false;
    int32_t ErrorCount = 0;
    bool Resulting = false;
    bool HasSubFields = false;
    interfaces::TFormularzeZUV_ErrorRange HighestRange = interfaces::er_none;
    bool ToFill = false;
    bool HasNotes = false;
};

struct TFieldFill
{
    TAlphaColor Color = 0;
    bool Solid = false;
};

// The fill behind a field: idle (to fill, notes, errors) or while pointed at or edited.
TFieldFill FieldFillFor(const TFieldFillState& State);

// The rectangle over a data field, as its editor sees it. It is drawn by its page, not
// shown as a widget: the field's windows learn from it where it is on the screen.
class TFieldRectangle : public QWidget, public IScreenPlaced
{
    Q_OBJECT
public:
    TFieldRectangle(QWidget* Parent, interfaces::IFormularzeZUV_DataField* Field, model::IVKD5DaneDokumentu* Document);
    ~TFieldRectangle() override;

    interfaces::IFormularzeZUV_DataField* DataField() const { return FDataField.Get(); }
    model::IVKD5DaneDokumentu* DaneDokumentu() const { return FDocument.Get(); }
    // Refreshes the buttons and information panels beside the field: at once when a
    // panel is open or Force, else 350 ms after the pointer came to rest on it.
    virtual void UpdatePanels(bool Force);

    // --- the panels and the actions of the field's buttons (fieldpanels.cpp)
    // The page that holds the rectangle (set by its factory), its document.
    TFMRysownik* Rysownik() const;
    void SetRysownik(TFMRysownik* Value);
    TFMDokument* Dokument() const;
    // The rectangle's drawer as the controller of its editors (none without a drawer).
    IFMEditorController* EditorControler() const;
    // The editor open on this rectangle, none when another or none is open.
    TMainFieldEditor* OwnEditor() const;
    // The field has notes, an adder, errors or notices not hidden in its document.
    bool HasInfo() const;
    bool CanShowButtons() const;
    // The page's open editor is on this field and has the keyboard.
    bool IsFocused() const;
    void ShowButtonsPanel();
    void ShowInfoPanel();
    void UpdatePanelsPosition();
    TButtonsPanel* ButtonsPanel() const;
    TInfoPanel* InfoPanel() const;
    // The panels' scale for the rectangle's vertical scale on screen.
    static qreal ButtonsPanelScale(qreal ScaleY, qreal ScaleX);
    static qreal InfoPanelScale(qreal ScaleY, qreal ScaleX);
    // The rectangle in a widget's coordinates through its page and the pages' view (its
    // drawer rectangle without them); the widget the panels live in.
    QRectF RectIn(QWidget* Widget) const;
    QWidget* PanelParent() const;
    // Where the field is on the screen as its page shows it, and the window showing it.
    QRect PlacedScreenRect() const override;
    QWidget* PlacedWindow() const override;
    void HelpClick();
    void ListClick();
    void NotesClick();
    void SpecFunctionClick();
    void AdderClick();
    void LockClick();
    void CalendarClick();
    void InfoPanelHideError(const QString& ErrID, bool Hide);
    void InfoPanelErrorChanged();
    // The adder's text accepted into the field (the field's note kept).
    void ApplyAdder();

    // --- what the page drawer and its factory set (the rectangle's own behaviour
    // comes with the field rectangle itself)
    // The definition element the rectangle was made from.
    platform::IntfPtr<interfaces::IVKD5ElementGraficzny> SourceElement;
    // Where the rectangle lies in its drawer (drawer units).
    QRectF DrawerRect;
    bool NoEdit = false;
    bool Editing = false;
    bool EditingReadOnly = false;
    // The field's symbol in its definition element; empty for none.
    QString FieldSymbol() const;
    // The data-field definition of the source element; none without one.
    interfaces::IVKD5DefinicjaPolaDanych* GetFieldDefinition() const;
    void SetDataField(interfaces::IFormularzeZUV_DataField* Field, model::IVKD5DaneDokumentu* Document);
    // The fill shape under the rectangle, and the shapes that show the field's value.
    TMainShape* FillRect() const { return FFillRect.Get(); }
    void SetFillRect(TMainShape* Shape) { FFillRect = Shape; }
    void AddGraphicElement(TMainShape* Shape);
    const std::vector<TMainShapePtr>& GraphicElements() const { return FGraphicElements; }
    void ApplyEditorFont(const QString& Name, uint8_t Styles, TAlphaColor Color);
    // The value shapes show the field's display text (Force: also when unchanged); with
    // UseInputText, the typed text as the editor open on the rectangle shows it.
    virtual void UpdateText(bool Force, bool UseInputText);
    virtual void UpdateFrame();
    // The text the value shapes show.
    QString DisplayText() const;
    // Text typed or chosen into the value shapes; Text comes back as they fitted it.
    void PutText(QString& Text, bool Fit, int32_t CaretLine = 0, int32_t CaretColumn = 0, bool Typing = true);
    const QString& Text() const { return FShownText; }
    // Sets the shown text without touching the shapes (the next PutText compares with it).
    void SetText(const QString& Value) { FShownText = Value; }
    // The first memo label among the field's shapes has more than one line by design.
    bool IsMultiLine() const;
    bool Selected() const { return FSelected; }
    void SetSelected(bool Value);
    bool Hover() const { return FHover; }
    void SetHover(bool Value);
    // The dashed frame is shown (pointed at, not selected, editable).
    bool FrameShown() const { return FFrameShown; }
    // The pointer on the rectangle, in screen coordinates (whoever shows the page passes
    // them on). A left press is held by the rectangle until it is released (a click: the
    // drawer starts the editor) or the pointer moves more than 3 units away: then the
    // press goes to the top editor controller's widget, so that a drag on a field pans
    // the pages. The right button opens the field's editor with its menu.
    void MouseDown(Qt::MouseButton Button, QPointF ScreenPoint);
    void MouseMove(QPointF ScreenPoint);
    void MouseUp(Qt::MouseButton Button);
    // A press is held (neither released nor handed over).
    bool Pressed() const { return FPressed; }
    // What the rectangle draws itself on its page, in drawer units: the dashed frame,
    // and the cross of a set switch that has no text shape to show its mark.
    void PaintOwn(QPainter& Painter) const;

private:
    // The editor open on this rectangle, its own page's or the top page's.
    TMainFieldEditor* EditorOnIt() const;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> FDataField;
    platform::IntfPtr<model::IVKD5DaneDokumentu> FDocument;
    TMainShapePtr FFillRect;
    std::vector<TMainShapePtr> FGraphicElements;
    QString FShownText;
    bool FTextShown = false;
    bool FSelected = false;
    bool FHover = false;
    bool FFrameShown = false;
    QPointF FMouseDownPoint;
    bool FPressed = false;
    QPointer<QObject> FRysownik;
    // Panels, their timer and the target they point at, made on first need.
    TFieldPanels* Panels() const;
    mutable QPointer<TFieldPanels> FPanels;
};

// What the pages viewer and the document window ask of an open field editor.
class IMainFieldEditor
{
public:
    virtual ~IMainFieldEditor() = default;

    virtual TFieldRectangle* Fieldrectangle() const = 0;
    // The rectangle's field; none without a rectangle.
    virtual interfaces::IFormularzeZUV_DataField* DataField() const = 0;
    virtual QMenu* GetContextMenu() = 0;
    virtual QString GetMainDateformat() const = 0;
    virtual QChar GetMainDateSeparator() const = 0;
    virtual QChar GetMainDecimalSeparator() const = 0;
    virtual QChar GetMainThousandSeparator() const = 0;
    // The editor object itself.
    virtual QObject* GetObject() = 0;
    virtual void SetMainDateformat(const QString& Value) = 0;
    virtual void SetMainDateSeparator(QChar Value) = 0;
    virtual void SetMainDecimalSeparator(QChar Value) = 0;
    virtual void SetMainThousandSeparator(QChar Value) = 0;
    virtual bool CanUndo() const = 0;
    virtual bool CanRedo() const = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // The field has a help text; false without a field.
    virtual bool IsHelp() const = 0;
    virtual void AcceptValue(bool AllSave) = 0;
    virtual void OpenDict() = 0;
    virtual void UpdateControlsPosition() = 0;
};

class TMainFieldEditor : public QObject, public IMainFieldEditor
{
    Q_OBJECT
public:
    // The editor's layout is made over the rectangle, inside AParent.
    TMainFieldEditor(QWidget* AParent, TFieldRectangle* AFieldRectangle, QChar ADecimalSeparator,
                     QChar AThousandSeparator, const QString& ADateFormat, QChar ADateSeparator);
    ~TMainFieldEditor() override;

    TFieldRectangle* FieldRectangle() const { return FFieldRectangle; }
    TFieldRectangle* Fieldrectangle() const override { return FFieldRectangle; }
    // Another rectangle (the old one is no longer selected); where it lay when attached.
    virtual void SetFieldRect(TFieldRectangle* Value);
    QRectF OrgRect() const { return FOrgRect; }
    // Shown, focused and the rectangle selected while the editor has a host, a rectangle
    // and a field; otherwise hidden and the rectangle not selected.
    virtual void UpdateVisible();
    // The rectangle's frame and fill brought up to date under the open editor (the
    // drawer's own refresh reloads the editor: never call that from a load).
    void UpdateFillRect();
    TMainShape* Background() const { return FBackground.Get(); }
    interfaces::IFormularzeZUV_DataField* DataField() const override;
    // The control that takes the keys, the clicks and the context menu.
    QWidget* Layout() const { return FLayout; }
    QMenu* PopupMenu() const { return FPopupMenu; }
    // The context menu brought up to date.
    QMenu* GetContextMenu() override;
    // Opens the context menu 100 ms later (the editor started for its menu).
    void ContextMenu();
    // Asked before the menu shows (the page passes it on); Popup false keeps it closed.
    std::function<void(TMainFieldEditor* Sender, QPointF ScreenPosition, bool& Popup)> OnPopupMenu;
    TMainLayout* MainLayout() const;

    // Shows the field's stored text in the editor's formats (an adder as "suma=…",
    // read-only).
    virtual void Load(bool NoSetFocus);
    // The field's stored text as the editor shows it (what Load puts into the rectangle):
    // the typed text in the editor's signs, else the field's text.
    QString ShownText() const;
    // The engine's input text of Text (empty: the rectangle's text): internal number
    // separators, dates as "yyyy-MM-dd" with "~", a switch's own value text.
    QString MakeInputText(const QString& Text) const;
    // Stores the text when AllSave or Modified; with Calculate the document
    // recalculates from the field. Nothing in hide mode.
    virtual void Save(bool AllSave, bool Calculate);
    // Save with the recalculation, OnAcceptValue, Load.
    void AcceptValue(bool AllSave) override;
    // The user changed the text (the base editor never does).
    virtual bool Modified() const { return false; }
    // The editor may close (asked before an unforced stop; the base always may).
    virtual bool CanStop() const { return true; }
    // The layout has the focus (the text editors answer for their memo).
    virtual bool IsEditFocused() const;
    // The page that opened the editor: its document recalculates and refreshes the
    // pages after a save.
    TFMRysownik* Rysownik() const;
    void SetRysownik(TFMRysownik* Value);
    bool ReadOnly() const { return FReadOnly; }
    virtual void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool HideMode() const { return FHideMode; }
    virtual void SetHideMode(bool Value) { FHideMode = Value; }
    // Raised after an accepted value.
    std::function<void(TMainFieldEditor* Sender)> OnAcceptValue;
    // Runs Action after the current event (one pending action; a second replaces it).
    void RunDeferred(std::function<void()> Action);
    // Escape: asks the host to close the field (which stores a changed text).
    virtual void EscapeAction();
    std::function<void(TMainFieldEditor* Sender)> OnEscape;
    // Raised after the context menu was brought up to date.
    std::function<void(TMainFieldEditor* Sender)> OnMenuUpdate;
    // What the editor draws over its page (drawer units): the text editors' caret and hint.
    virtual void PaintOwn(QPainter&) const { }
    // The sub-field frame the editor's field is shown in (none when it has none).
    QObject* RamkaPodpol() const { return FRamkaPodpol; }
    void SetRamkaPodpol(QObject* Value) { FRamkaPodpol = Value; }

    QChar DecimalSeparator, ThousandSeparator, DateSeparator;
    QString DateFormat;
    QString GetMainDateformat() const override { return DateFormat; }
    QChar GetMainDateSeparator() const override { return DateSeparator; }
    QChar GetMainDecimalSeparator() const override { return DecimalSeparator; }
    QChar GetMainThousandSeparator() const override { return ThousandSeparator; }
    QObject* GetObject() override { return this; }
    void SetMainDateformat(const QString& Value) override { DateFormat = Value; }
    void SetMainDateSeparator(QChar Value) override { DateSeparator = Value; }
    void SetMainDecimalSeparator(QChar Value) override { DecimalSeparator = Value; }
    void SetMainThousandSeparator(QChar Value) override { ThousandSeparator = Value; }
    // No undo, dictionary or controls of its own: the text editors have them.
    bool CanUndo() const override { return false; }
    bool CanRedo() const override { return false; }
    void Undo() override { }
    void Redo() override { }
    void OpenDict() override { }
    void UpdateControlsPosition() override { }
    bool IsHelp() const override;
    void UpdateFormats(QChar ADecimalSeparator, QChar AThousandSeparator, const QString& ADateFormat,
                       QChar ADateSeparator)
    {
        DecimalSeparator = ADecimalSeparator;
        ThousandSeparator = AThousandSeparator;
        DateFormat = ADateFormat;
        DateSeparator = ADateSeparator;
    }

protected:
    // A key on the layout; true when handled.
    virtual bool KeyDown(int Key, const QString& Text, Qt::KeyboardModifiers Shift);
    virtual void LayoutClicked();
    // Brings the context menu up to date before it opens: the shared items found by
    // their style names are enabled for the field, "CloseField" closes the editor.
    virtual void UpdateMenu();
    void SetPopupMenu(QMenu* Menu);
    // F1-F5 and Ctrl+D to the rectangle's buttons panel (made at once when missing).
    bool KeysToButtonsPanel(int Key, Qt::KeyboardModifiers Shift);
    // A shared menu item runs the rectangle's action after the menu's event (once wired);
    // DropMenu: the editor lets go of its menu first (the action may open a window).
    void WireMenuAction(QAction* Action, void (TFieldRectangle::*Click)(), bool DropMenu);
    bool eventFilter(QObject* Object, QEvent* Event) override;

private:
    QPointer<TFieldRectangle> FFieldRectangle;
    QWidget* FLayout;
    QPointer<QMenu> FPopupMenu;
    std::unique_ptr<TEditorTimer> FDeferredTimer;
    std::function<void()> FDeferredAction;
    QPointer<QObject> FRysownik;
    QPointer<QObject> FRamkaPodpol;
    bool FReadOnly = false;
    bool FHideMode = false;
    bool FDestroying = false;
    QRectF FOrgRect;
    // The shape under the field's shapes hiding the page beneath while it is edited.
    TMainShapePtr FBackground;
    QPointer<TFMRysownik> FBackgroundDrawer;
    void CreateBackground();
    // A tick after the editor is made the pointer over its field takes the layout's shape
    // (it would wait for the pointer's next move).
    std::unique_ptr<TEditorTimer> FCursorTimer;
    void ApplyPointerCursor();
};

// The editor of a switch field: a click, Space, Enter or the menu's "Zaznacz" item
// turns the switch over, stores it and recalculates.
class TMainCheckBoxEditor : public TMainFieldEditor
{
    Q_OBJECT
public:
    TMainCheckBoxEditor(QWidget* AParent, TFieldRectangle* AFieldRectangle, QChar ADecimalSeparator,
                        QChar AThousandSeparator, const QString& ADateFormat, QChar ADateSeparator);

    virtual void Click();
    bool Modified() const override { return FModified; }

protected:
    bool KeyDown(int Key, const QString& Text, Qt::KeyboardModifiers Shift) override;
    void LayoutClicked() override;
    void UpdateMenu() override;

private:
    bool FModified = false;
};

} // namespace editor
