#pragma once

// The in-place editor of text fields and the base of the amount and date editors. The
// user types into a memo that is not seen (0 x 1): the page's own text shape of the
// field shows the text, fitted to the field's box, and the fitted text is written back
// into the memo. The caret and a faint hint are painted over the page by the editor.

#include "editor/classes/fieldeditor.h"
#include "editor/classes/undomanager.h"
#include "editor/controls/editcontrol.h"
#include "editor/controls/timersource.h"

#include <QPlainTextEdit>
#include <QPoint>
#include <functional>
#include <memory>

namespace editor {

class ITextShape;
class TTarn2LibDictionaryBox;

// One undo step of a memo: its text and (selection start, selection length).
class IMemoUndoRec : public platform::IInterface
{
    FZ_INTERFACE(IMemoUndoRec, platform::IInterface)
    virtual void SetCaretPos(QPoint Value) = 0;
    virtual void SetText(const QString& Value) = 0;
    virtual QPoint GetCaretPos() const = 0;
    virtual QString GetText() const = 0;
};

class TMemoUndoRec : public platform::Implements<core::TTarn2LibInterfacedObject, IMemoUndoRec>
{
public:
    TMemoUndoRec(const QString& AText, QPoint ACaretPos) : FCaretPos(ACaretPos), FText(AText) { }
    void SetCaretPos(QPoint Value) override { FCaretPos = Value; }
    void SetText(const QString& Value) override { FText = Value; }
    QPoint GetCaretPos() const override { return FCaretPos; }
    QString GetText() const override { return FText; }

private:
    QPoint FCaretPos;
    QString FText;
};

using TMemoUndoManager = TUndoManager<platform::IntfPtr<IMemoUndoRec>>;

// The memo of the text editor. Qt's own undo is off: steps are stored 500 ms after the
// last change in the undo manager. Texts and offsets of its public operations are in
// the edit-control contract's form (CR LF).
class TMainMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TMainMemo(QWidget* Parent);
    ~TMainMemo() override;

    QString Text() const;
    // Sets the text; outside an undo action and with no step pending it is stored as a
    // step (the loaded text becomes the first one).
    void SetText(const QString& Value);
    int SelStart() const;
    int SelLength() const;
    QString SelText() const;
    // Selection in design offsets (the caret at its end).
    void SetSelection(int Start, int Length);
    void SetSelStart(int Value) { SetSelection(Value, 0); }
    void SetSelLength(int Value) { SetSelection(SelStart(), Value); }
    int CaretLine() const;
    int CaretPos() const;
    // Inserts (with a selection: replaces it by) Value as one step.
    void ReplaceSelection(const QString& Value);

    bool NoEnterBreak() const { return FNoEnterBreak; }
    void SetNoEnterBreak(bool Value) { FNoEnterBreak = Value; }
    QRgb BackgroudColor() const { return FBackgroudColor; }
    void SetBackgroudColor(QRgb Value);
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    // Text changes raise no change event while this is set.
    bool ChangeLocked = false;

    // --- undo
    void StoreUndo();
    void CommitUndo();
    void DoUndo();
    void DoRedo();
    void ClearUndo() { FUndoManager.Clear(); }
    bool CanUndo() const { return FUndoManager.CanUndo(); }
    bool CanRedo() const { return FUndoManager.CanRedo(); }
    const TMemoUndoManager& UndoManager() const { return FUndoManager; }

    std::function<void()> OnChange, OnChangeTimer, OnEscape, OnEnter, OnExit;
    // Runs OnEnter once for a focus the memo holds without having entered: the editor's
    // layout takes the focus before the memo becomes its proxy, and Qt hands it over
    // without a focus-in event.
    void EnsureEntered();
    // A key before the memo's own handling; true swallows it.
    std::function<bool(QKeyEvent* Event)> OnKeyDown;
    std::function<void(QKeyEvent* Event)> OnKeyUp;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    // Only the clipboard's plain text is taken, never its rich text.
    void insertFromMimeData(const QMimeData* Source) override;
    bool canInsertFromMimeData(const QMimeData* Source) const override;

private:
    void Change();

    QRgb FBackgroudColor = 0;
    QString FLastText;
    bool FModified = false;
    bool FNoEnterBreak = false;
    TMemoUndoManager FUndoManager;
    bool FIsUndoAction = false;
    bool FEntered = false;
    std::unique_ptr<TEditorTimer> FChangeTimer;
};

// The process-wide auto-hint switch (the dictionary drop-down), initially on.
bool AutoHintEnabled();
void SetAutoHintEnabled(bool Value);

class TMainTextEditor : public TMainFieldEditor, public TFMXEditControlHooks
{
    Q_OBJECT
public:
    TMainTextEditor(QWidget* AParent, TFieldRectangle* AFieldRectangle, QChar ADecimalSeparator,
                    QChar AThousandSeparator, const QString& ADateFormat, QChar ADateSeparator);
    ~TMainTextEditor() override;

    TMainMemo* Edit() const { return FEdit; }
    ITextShape* TextShape() const;
    void Load(bool NoSetFocus) override;
    void Save(bool AllSave, bool Calculate) override;
    bool Modified() const override;
    bool IsEditFocused() const override;
    void SetReadOnly(bool Value) override;
    void SetHideMode(bool Value) override;
    const QString& OrgText() const { return FOrgText; }

    bool CanUndo() const override { return FEdit && FEdit->CanUndo(); }
    bool CanRedo() const override { return FEdit && FEdit->CanRedo(); }
    void Undo() override;
    void Redo() override;

    // The memo takes the focus; with NoSelect the caret goes to the end.
    void SetFocus(bool NoSelect);
    void Click();
    // New formats: the text goes through the engine's form into the new ones.
    void UpdateFormats(QChar ADecimalSeparator, QChar AThousandSeparator, const QString& ADateFormat,
                       QChar ADateSeparator);
    // The faint caption hint of the empty field (empty: none).
    const QString& CaptionHint() const { return FHint; }
    void UpdateHint(bool Empty);
    // Pushes the memo's text into the text shapes (the tick of the 1 ms text timer).
    void UpdateShapesText();
    void UpdateCaret();
    // Where the caret is drawn (drawer units), its colour (-1: not drawn) and whether shown.
    QRectF CaretRect() const { return FCaretRect; }
    qint64 CaretColor() const { return FCaretColor; }
    bool CaretShown() const { return FCaretShown; }
    void PaintOwn(QPainter& Painter) const override;

    // --- mouse selection over the text shape (drawer units)
    void MouseDown(Qt::MouseButton Button, QPointF P, bool DoubleClick);
    void MouseMove(QPointF P);
    void MouseUp(QPointF P);

    // --- dictionary
    void OpenDict() override;
    // The dictionary box follows the field.
    void UpdateControlsPosition() override;
    TTarn2LibDictionaryBox* Dictionary() const { return FDict.get(); }
    // The phrases of the field's dictionary (line breaks as CR LF) and whether it exists.
    const QStringList& DictionaryPhrases() const { return FDictPhrases; }
    bool DictionaryExists() const { return FDictExists; }
    // The key the field's phrases are stored under ("Form#Field", or the data-link key).
    QString DictionaryKey() const;
    void DictionaryDelete(const QStringList& Phrases);
    // Stores the field's text (4 characters or more) as a phrase of its dictionary when
    // run, unless the field then has a low, middle or high error: run it after the
    // calculation that checks the value. Empty when there is nothing to remember.
    std::function<void()> PhraseToRemember() const;

    // --- IFMXEditControl
    float GetEditHeight() override;
    bool GetEditModified() override;
    QObject* GetEditParent() override;
    QPointF GetEditPosition() override;
    int GetEditSelLength() override;
    int GetEditSelStart() override;
    QString GetEditSelText() override;
    QString GetEditText() override;
    float GetEditWidth() override;
    void SetEditHeight(float) override { }
    void SetEditModified(bool Value) override;
    void SetEditParent(QObject*) override { }
    void SetEditPosition(QPointF) override { }
    void SetEditSelLength(int Value) override;
    void SetEditSelStart(int Value) override;
    void SetEditSelText(const QString& Value) override;
    void SetEditText(const QString& Value) override;
    void SetEditWidth(float) override { }
    QRectF EditAbsoluteRect() override;
    QTransform EditAbsoluteMatrix() override;
    void EditKeyDown(int& Key, QChar& KeyChar, Qt::KeyboardModifiers Shift) override;
    bool GetParentedVisible() override;

protected:
    virtual void DoEditEnter();
    virtual void DoEditExit();
    virtual void CaretTimer();
    virtual void EditChange();
    virtual void EditChangeTimer();
    // A key reaching the memo; true swallows it.
    virtual bool MemoKeyDown(QKeyEvent* Event);
    void UpdateMenu() override;
    bool eventFilter(QObject* Object, QEvent* Event) override;
    // The text change handling itself (hint, shapes, events).
    void TextChanged();
    // Runs what the change timers still hold, so that a save right after a key sees
    // the whole typed text.
    virtual void FlushPendingText();
    // A change of the memo still waits to reach the shapes.
    virtual bool TextPending() const;
    void StartCaretTimer();

    QString FOrgText;

private:
    std::unique_ptr<TTarn2LibDictionaryBox> FDict;
    QStringList FDictPhrases;
    bool FDictExists = false;
    TMainMemo* FEdit = nullptr;
    int FMouseSelStart = -1;
    std::unique_ptr<TEditorTimer> FTimerUpdateCaret;
    std::unique_ptr<TEditorTimer> FTimerAktualizujTekst;
    bool FDestroying = false;
    QString FHint;
    QRectF FCaretRect;
    qint64 FCaretColor = -1;
    bool FCaretShown = false;
    bool FMenuWired = false;
};

// The editor of date fields: the text editor with the base's date conversions and the
// date-parts hint.
class TMainDateEditor : public TMainTextEditor
{
    Q_OBJECT
public:
    using TMainTextEditor::TMainTextEditor;
};

} // namespace editor
