/*
 * Edits one form field in place: a memo of zero width takes the keyboard, the clipboard and the
 * selection, while the field's text shape on the page shows the text, with the caret and a faint
 * hint painted by the editor. A change in the memo arrives through its hooks and starts a short
 * timer; UpdateShapesText then fits the text into the rectangle, takes moved line breaks back into
 * the memo and places the caret. Until that timer fires the memo is ahead of the shapes, so Save
 * flushes it first. The hooks are set in Load, which has to run before typing reaches the editor.
 */
#include "editor/classes/texteditor.h"

#include "core/text/dateutils.h"
#include "core/text/numberutils.h"
#include "core/text/textutils.h"
#include "editor/classes/dokument.h"
#include "editor/classes/editorroutines.h"
#include "editor/classes/rysownik.h"
#include "editor/controls/dictionarybox.h"
#include "editor/controls/memotext.h"
#include "editor/controls/resourceform.h"
#include "editor/controls/timersource.h"
#include "interfaces/enginevalues.h"
#include "interfaces/vkd5intf.h"
#include "model/newer/fieldformat.h"
#include "platform/runtime/services.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>

namespace editor {

using namespace interfaces;
using platform::IntfPtr;

// --- the memo ---------------------------------------------------------------------

namespace {
// The line of Pos and its place in it (raw document positions).
void TextEdLineAndColumn(const QString& Raw, int Pos, int& Line, int& Column)
{
    Pos = std::clamp(Pos, 0, int(Raw.size()));
    Line = 0;
    int start = 0;
    for (int i = 0; i < Pos; ++i)
        if (IsMemoLineBreak(Raw[i])) {
            ++Line;
            start = i + 1;
        }
    Column = Pos - start;
}
} // namespace

TMainMemo::TMainMemo(QWidget* Parent) : QPlainTextEdit(Parent)
{
    // The history is kept in FUndoManager as whole texts with their selection. Qt's own history
    // could not serve here, since setPlainText, which SetText uses, clears it.
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::NoContextMenu);
    // The width of 0 matters: UpdateCaret places the editor's own caret only while the memo has no
    // width, and paintEvent then skips the background.
    setGeometry(0, 0, 0, 1);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { Change(); });
}

TMainMemo::~TMainMemo() = default;

// Reads the raw document text, because toPlainText would turn no-break spaces into ordinary ones,
// and those can be thousand separators here. Offsets handed out by the memo refer to this
// converted text, not to the document's positions.
QString TMainMemo::Text() const
{
    return MemoTextToDesign(document()->toRawText());
}

void TMainMemo::SetText(const QString& Value)
{
    if (Value != Text())
        setPlainText(DesignTextToMemo(Value));
    // When setPlainText has changed the text, Change has already started the timer, and StoreUndo
    // records the step later. The step is added here when that did not happen: the text was the
    // same but the history is empty, or the signals were blocked. During undo and redo nothing is
    // recorded.
    if (!FIsUndoAction && !(FChangeTimer && FChangeTimer->IsActive())) {
        const IntfPtr<IMemoUndoRec> current = FUndoManager.Item();
        if (!current || current->GetText() != Text())
            FUndoManager.Add(QString(),
                             IntfPtr<IMemoUndoRec>(core::New<TMemoUndoRec>(Text(), QPoint(SelStart(), SelLength()))));
    }
}

int TMainMemo::SelStart() const
{
    const QTextCursor c = textCursor();
    return MemoToDesignOffset(document()->toRawText(), c.selectionStart());
}

int TMainMemo::SelLength() const
{
    const QTextCursor c = textCursor();
    const QString raw = document()->toRawText();
    // Both ends are converted before subtracting, because a break is one position in the document
    // but "\r\n" in the design text. A selection of "a", a break and "b" covers 3 positions and
    // has the length 4.
    return MemoToDesignOffset(raw, c.selectionEnd()) - MemoToDesignOffset(raw, c.selectionStart());
}

QString TMainMemo::SelText() const
{
    return Text().mid(SelStart(), SelLength());
}

// Offsets are those of Text(), and values out of range are cut off rather than refused. In a text
// of 5 characters, Start 3 with Length 10 selects from 3 to 5; a negative Length selects nothing.
// The anchor goes to the start and the caret to the end, so the caret stands after the selection
// even when it was dragged leftwards.
void TMainMemo::SetSelection(int Start, int Length)
{
    const QString raw = document()->toRawText();
    const int size = MemoToDesignOffset(raw, int(raw.size()));
    Start = std::clamp(Start, 0, size);
    const int end = std::clamp(Start + std::max(0, Length), 0, size);
    QTextCursor c = textCursor();
    c.setPosition(DesignToMemoOffset(raw, Start));
    c.setPosition(DesignToMemoOffset(raw, end), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

int TMainMemo::CaretLine() const
{
    int line = 0, column = 0;
    // The cursor's position is its moving end, which can be either end of a selection. Line and
    // column are counted on the raw text, so no conversion of offsets is needed.
    TextEdLineAndColumn(document()->toRawText(), textCursor().position(), line, column);
    return line;
}

int TMainMemo::CaretPos() const
{
    int line = 0, column = 0;
    TextEdLineAndColumn(document()->toRawText(), textCursor().position(), line, column);
    return column;
}

void TMainMemo::ReplaceSelection(const QString& Value)
{
    // Whatever was pending is a step of its own, the replacement another.
    CommitUndo();
    QTextCursor c = textCursor();
    c.insertText(DesignTextToMemo(Value));
    setTextCursor(c);
    // The insertion has started the change timer through Change. Storing now stops it, so typing
    // that follows begins a step of its own instead of joining this one.
    StoreUndo();
}

void TMainMemo::SetBackgroudColor(QRgb Value)
{
    if (FBackgroudColor == Value)
        return;
    FBackgroudColor = Value;
    viewport()->update();
}

void TMainMemo::Change()
{
    const QString text = Text();
    // textChanged can also come when the characters are the same, for instance after a change of
    // formatting. Without this test such a signal would set the modified flag and start the undo
    // timer.
    if (text == FLastText)
        return;
    FModified = true;
    FLastText = text;
    // A text put back by undo or redo is already a step, so a timer still waiting from earlier
    // typing is stopped. Otherwise the timer starts anew with each change, and a burst of typing
    // becomes one step once it pauses.
    if (FIsUndoAction) {
        if (FChangeTimer)
            FChangeTimer->Stop();
    } else {
        if (!FChangeTimer)
            FChangeTimer = NewEditorTimer(true, [this] { StoreUndo(); });
        FChangeTimer->Start(500);
    }
    // ChangeLocked silences just this callback. The modified flag and the undo timer above work
    // under the lock too, which is why Load resets the flag afterwards.
    if (!ChangeLocked && OnChange)
        OnChange();
}

// Records the present text as a step unless the current step already holds it, so calling this
// twice adds nothing. The selection is packed into a QPoint, start in x and length in y.
// OnChangeTimer is told in both cases, because the menu's state may have changed without a new
// step.
void TMainMemo::StoreUndo()
{
    if (FChangeTimer)
        FChangeTimer->Stop();
    const QString text = Text();
    const IntfPtr<IMemoUndoRec> current = FUndoManager.Item();
    if (!current || current->GetText() != text)
        FUndoManager.Add(QString(),
                         IntfPtr<IMemoUndoRec>(core::New<TMemoUndoRec>(text, QPoint(SelStart(), SelLength()))));
    if (OnChangeTimer)
        OnChangeTimer();
}

// Brings the history up to date without waiting for the timer. Callers need it before they move in
// the history or ask whether an undo is possible.
void TMainMemo::CommitUndo()
{
    const IntfPtr<IMemoUndoRec> current = FUndoManager.Item();
    if (!current || current->GetText() != Text())
        StoreUndo();
}

void TMainMemo::DoUndo()
{
    // The flag must be up before the text is replaced: it keeps SetText from adding a step and
    // makes Change stop the timer instead of starting it. Without it the restored text could be
    // recorded as a new edit.
    FIsUndoAction = true;
    // Typing not yet stored becomes a step first, so the undo starts from it. With the step "a"
    // and an unsaved "ab" in the memo, "ab" is stored and the undo goes back to "a".
    CommitUndo();
    if (FUndoManager.Undo()) {
        const IntfPtr<IMemoUndoRec> step = FUndoManager.Item();
        SetText(step->GetText());
        SetSelection(step->GetCaretPos().x(), step->GetCaretPos().y());
        if (OnChangeTimer)
            OnChangeTimer();
    }
    FIsUndoAction = false;
}

void TMainMemo::DoRedo()
{
    FIsUndoAction = true;
    if (FUndoManager.Redo()) {
        const IntfPtr<IMemoUndoRec> step = FUndoManager.Item();
        SetText(step->GetText());
        // The text has to be in place before the selection, since SetSelection cuts its offsets to
        // the text's present length. x is the start and y the length, as StoreUndo packed them.
        SetSelection(step->GetCaretPos().x(), step->GetCaretPos().y());
        if (OnChangeTimer)
            OnChangeTimer();
    }
    FIsUndoAction = false;
}

// The order decides who gets a key. The editor's hook comes first and can take anything; Escape
// goes no further, with or without a handler; Enter is swallowed when breaks are not allowed,
// which catches Enter keys the hook let through. Undo and redo are served from the memo's own
// history because Qt's is off.
void TMainMemo::keyPressEvent(QKeyEvent* Event)
{
    if (OnKeyDown && OnKeyDown(Event))
        return;
    if (Event->key() == Qt::Key_Escape) {
        if (OnEscape)
            OnEscape();
        Event->accept();
        return;
    }
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && FNoEnterBreak) {
        Event->accept();
        return;
    }
    if (Event->matches(QKeySequence::Undo) || Event->matches(QKeySequence::Redo)) {
        if (Event->matches(QKeySequence::Undo))
            DoUndo();
        else
            DoRedo();
        Event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(Event);
}

void TMainMemo::keyReleaseEvent(QKeyEvent* Event)
{
    QPlainTextEdit::keyReleaseEvent(Event);
    if (OnKeyUp)
        OnKeyUp(Event);
}

void TMainMemo::focusInEvent(QFocusEvent* Event)
{
    QPlainTextEdit::focusInEvent(Event);
    // Clearing the flag first makes a new focus report its entry even if the previous one was
    // never closed by a focus-out.
    FEntered = false;
    EnsureEntered();
}

void TMainMemo::focusOutEvent(QFocusEvent* Event)
{
    QPlainTextEdit::focusOutEvent(Event);
    FEntered = false;
    if (OnExit)
        OnExit();
}

// Reports an entry once per focus. When the focus arrives before OnEnter is set, FEntered stays
// false, so the call at the end of Load can still report it; if it was already reported, that
// later call does nothing.
void TMainMemo::EnsureEntered()
{
    if (FEntered || !OnEnter || !hasFocus())
        return;
    FEntered = true;
    OnEnter();
}

void TMainMemo::paintEvent(QPaintEvent* Event)
{
    if (qAlpha(FBackgroudColor) > 0 && width() > 0) {
        QPainter p(viewport());
        p.fillRect(viewport()->rect(), QColor::fromRgba(FBackgroudColor));
    }
    QPlainTextEdit::paintEvent(Event);
}

// Takes the plain text of the clipboard or a drop and leaves any formatted version aside.
// canInsertFromMimeData applies the same test, so the two must be changed together.
void TMainMemo::insertFromMimeData(const QMimeData* Source)
{
    if (Source && Source->hasText())
        textCursor().insertText(Source->text());
}

bool TMainMemo::canInsertFromMimeData(const QMimeData* Source) const
{
    return Source && Source->hasText();
}

// --- the auto-hint switch -----------------------------------------------------------------

namespace {
// One switch for the whole process, shared by the editors. OpenDict reads it when it builds the
// dictionary box.
bool g_autoHint = true;
constexpr QChar kInternalDecimal(0x00B7);
constexpr QChar kInternalThousand(0x00A0);
constexpr QChar kNbsp(0x00A0);

// A missing field, or a field without a value, counts as text. Callers thus take their text path:
// no number or date conversion, and the dictionary stays possible.
TFormularzeZUV_ValueType TextEdValueType(IFormularzeZUV_DataField* Field)
{
    const IntfPtr<IFormularzeZUV_Value> value = Field ? Field->GetFieldValue() : nullptr;
    return value ? value->ValueType() : vt_Text;
}

// Dates in the editor's text to the engine's form: separators between digits to "~",
// the editor's order to "yyyy-MM-dd".
QString TextEdDateToEngine(const QString& Text, const QString& Format, QChar Separator)
{
    core::TCharSet separators(u" ,-./");
    separators.Include(Separator);
    // With "05.03.2024" the first step gives "05~03~2024". The conversion then has one separator
    // to look for, whichever of the accepted ones was typed.
    const QString marked = core::ReplaceSeparatorsBetweenDigits(Text, separators, u'~');
    return core::ConvertDateText(marked, Format, QString::fromUtf16(kInternalShortDateFormat), false, true, true, true,
                                 u'~');
}
} // namespace

bool AutoHintEnabled()
{
    return g_autoHint;
}

void SetAutoHintEnabled(bool Value)
{
    g_autoHint = Value;
}

// --- the editor ---------------------------------------------------------------------

TMainTextEditor::TMainTextEditor(QWidget* AParent, TFieldRectangle* AFieldRectangle, QChar ADecimalSeparator,
                                 QChar AThousandSeparator, const QString& ADateFormat, QChar ADateSeparator)
    : TMainFieldEditor(AParent, AFieldRectangle, ADecimalSeparator, AThousandSeparator, ADateFormat, ADateSeparator)
{
    // The memo is a child of the layout, so Qt would delete it together with the layout. The
    // destroyed handler below sets FEdit to null in that case, and the checks of FEdit throughout
    // the editor rely on it.
    FEdit = new TMainMemo(Layout());
    FEdit->setObjectName(QStringLiteral("EditorMemo"));
    FEdit->setGeometry(0, 0, 0, 1);
    FEdit->installEventFilter(this);
    FEdit->show();
    FTimerUpdateCaret = NewEditorTimer(true, [this] { CaretTimer(); });
    Layout()->setFocusPolicy(Qt::NoFocus);
    // The layout takes no focus of its own and passes a focus request on to the memo, so the
    // keyboard ends up there although the mouse events arrive at the layout.
    Layout()->setFocusProxy(FEdit);
    Layout()->setCursor(Qt::IBeamCursor);
    Layout()->installEventFilter(this);
    connect(FEdit, &QObject::destroyed, this, [this] { FEdit = nullptr; });
    // The rectangle's text shape and the memo's first text.
    if (TFieldRectangle* rectangle = FieldRectangle())
        FEdit->SetText(StripCheckBoxMark(rectangle->Text()));
    OpenDict();
}

TMainTextEditor::~TMainTextEditor()
{
    // Set before anything is taken down: UpdateShapesText returns at once when it sees it, so a
    // timer or a callback during the destruction writes nothing into the shapes.
    FDestroying = true;
    FDict.reset();
    // The shape belongs to the rectangle and stays on the page after the editor has gone, so the
    // selection shown on it has to be taken away here.
    if (ITextShape* shape = TextShape())
        shape->Select(0, 0);
    if (FEdit) {
        // The hooks capture this editor. Deleting a memo that has the focus can still send it
        // events, and without its hooks these reach nobody.
        FEdit->OnChange = nullptr;
        FEdit->OnChangeTimer = nullptr;
        FEdit->OnEnter = nullptr;
        FEdit->OnExit = nullptr;
        FEdit->OnEscape = nullptr;
        FEdit->OnKeyDown = nullptr;
        FEdit->OnKeyUp = nullptr;
        FEdit->removeEventFilter(this);
        // Gone before the base's layout takes it along, while this editor is whole.
        delete FEdit;
        FEdit = nullptr;
    }
    if (TFieldRectangle* rectangle = FieldRectangle())
        if (TFMRysownik* drawer = Rysownik())
            drawer->update(FCaretRect.united(rectangle->DrawerRect));
}

// Finds the first graphic element of the rectangle that is a text shape, null when there is none.
// It searches afresh on each call, so callers hold no pointer across a change of the rectangle's
// elements; they have to test the result.
ITextShape* TMainTextEditor::TextShape() const
{
    if (TFieldRectangle* rectangle = FieldRectangle())
        for (const TMainShapePtr& shape : rectangle->GraphicElements())
            if (auto* text = dynamic_cast<ITextShape*>(shape.Get()))
                return text;
    return nullptr;
}

// Fills the memo from the rectangle and connects the two. It may run again on the same editor, for
// example when SetHideMode shows it, so it starts the history, FOrgText and the modified flag
// over. The dictionary box is disabled meanwhile, so that it does not answer the loading as if it
// were typing.
void TMainTextEditor::Load(bool NoSetFocus)
{
    TMainFieldEditor::Load(NoSetFocus);
    if (FDict)
        FDict->SetEnable(false);
    if (!FEdit)
        return;
    const bool wasLocked = FEdit->ChangeLocked;
    // On a repeated load the hooks of the previous one are still set. The lock keeps the loaded
    // text from being reported as an edit, and the earlier state is put back afterwards.
    FEdit->ChangeLocked = true;
    TFieldRectangle* rectangle = FieldRectangle();
    QString text = rectangle ? StripCheckBoxMark(rectangle->Text()) : QString();
    if (ITextShape* shape = TextShape()) {
        FEdit->SetNoEnterBreak(!shape->Multiline());
        if (!shape->Multiline()) {
            // A field of one line shows breaks as spaces. The two characters are replaced
            // separately, so "a\r\nb" becomes "a", two spaces and "b", and the length does not
            // change.
            text.replace(u'\r', u' ');
            text.replace(u'\n', u' ');
        }
    }
    // Cleared before the text is set, so the history does not lead back to the text of an earlier
    // load.
    FEdit->ClearUndo();
    FEdit->SetText(text);
    // Read back from the memo instead of using the local text, so the comparison in Modified uses
    // the form the memo returns after its conversions.
    FOrgText = FEdit->Text();
    FEdit->SetSelection(FEdit->Text().size(), 0);
    FEdit->SetModified(false);
    FEdit->OnChange = [this] { EditChange(); };
    FEdit->OnChangeTimer = [this] { EditChangeTimer(); };
    FEdit->OnExit = [this] { DoEditExit(); };
    FEdit->OnEnter = [this] { DoEditEnter(); };
    FEdit->OnEscape = [this] {
        if (OnEscape)
            OnEscape(this);
    };
    FEdit->OnKeyDown = [this](QKeyEvent* Event) { return MemoKeyDown(Event); };
    FEdit->setReadOnly(ReadOnly() || (rectangle && rectangle->EditingReadOnly));
    FEdit->ChangeLocked = wasLocked;
    if (!NoSetFocus) {
        FEdit->setFocus();
        SetFocus(true);
    }
    // A focus taken before the hooks were set (through the layout) is entered now.
    FEdit->EnsureEntered();
    FMouseSelStart = -1;
    StartCaretTimer();
    UpdateMenu();
    if (FDict)
        FDict->SetEnable(true);
}

void TMainTextEditor::Save(bool AllSave, bool Calculate)
{
    if (HideMode())
        return;
    // The phrase and FOrgText are both taken from the rectangle, so typing that still waits for
    // the timer has to be written there first. Without this the last keys would be missing from
    // both.
    FlushPendingText();
    // The phrase is the text as typed (the calculation may reload the editor) and is
    // checked after the calculation. Without one the value is unchecked: whoever
    // calculates remembers the phrase afterwards (PhraseToRemember).
    const std::function<void()> remember = Calculate ? PhraseToRemember() : nullptr;
    TMainFieldEditor::Save(AllSave, Calculate);
    // The rectangle is asked for again because the base's Save may have changed or reloaded
    // things. Its text is the new reference, so the editor no longer counts as modified.
    if (TFieldRectangle* rectangle = FieldRectangle())
        FOrgText = rectangle->Text();
    if (remember)
        remember();
}

// Builds the key from the form's symbol, "#" and the field's symbol, with the symbol shown to the
// user preferred. The form "F1" and the field "P_7" give "F1#P_7"; without a form symbol it is
// "#P_7". The result is empty when the field has no definition or no symbol, and OpenDict then
// goes to the data links.
QString TMainTextEditor::DictionaryKey() const
{
    TFieldRectangle* rectangle = FieldRectangle();
    IVKD5DefinicjaPolaDanych* definition = rectangle ? rectangle->GetFieldDefinition() : nullptr;
    if (!definition)
        return {};
    QString key = definition->GetSymbolForUser();
    if (key.isEmpty())
        key = definition->GetSymbol();
    QString formSymbol;
    if (TFMRysownik* drawer = Rysownik())
        if (TFMDokument* document = drawer->Dokument())
            if (IVKD5DefinicjaFormularza* form = document->DefFormularza())
                formSymbol = form->GetSymbol();
    if (!key.isEmpty())
        key = formSymbol + u'#' + key;
    return key;
}

namespace {
// The data-link key the drawer gives for the field when no dictionary exists for Key.
QString TextEdDataLinkKey(TFMRysownik* Drawer, TFieldRectangle* Rectangle, const QString& Key)
{
    bool separate = false, exists = false;
    // The strings returned are dropped, as the call is made for the exists flag it fills. Callers
    // have checked that the drawer and the rectangle are not null.
    Drawer->GetDictionaryStrings(QString(), QString(), Key, separate, exists);
    if (exists)
        return Key;
    IVKD5DefinicjaPolaDanych* definition = Rectangle->GetFieldDefinition();
    QString formSymbol;
    if (TFMDokument* document = Drawer->Dokument())
        if (IVKD5DefinicjaFormularza* form = document->DefFormularza())
            formSymbol = form->GetSymbol();
    return Drawer->GetDataLinkSymbols(formSymbol, Rectangle->FieldSymbol(),
                                      definition ? definition->GetDataLinkSymbols() : QString());
}

// Each line is one phrase, and a two-character mark inside it stands for a break of the phrase
// itself. The mark is turned into "\r\n" after the split; done earlier, it would cut the phrase in
// two. Empty lines give no phrase, and a "\r" left by the split is removed.
QStringList TextEdPhrases(const QString& Strings)
{
    QStringList phrases;
    for (QString line : Strings.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        line.replace(QStringLiteral("\u02D9\u0163"), QStringLiteral("\r\n"));
        if (!line.isEmpty())
            phrases << line;
    }
    return phrases;
}
} // namespace

std::function<void()> TMainTextEditor::PhraseToRemember() const
{
    TFieldRectangle* rectangle = FieldRectangle();
    IFormularzeZUV_DataField* field = DataField();
    TFMRysownik* drawer = Rysownik();
    if (!rectangle || !field || !drawer || !rectangle->GetFieldDefinition())
        return {};
    const QString text = StripCheckBoxMark(rectangle->Text());
    // Texts under four characters are not remembered: "abc" is left out and "abcd" is kept. The
    // empty function returned here tells Save that there is nothing to do.
    if (text.size() < 4)
        return {};
    const QString key = TextEdDataLinkKey(drawer, rectangle, DictionaryKey());
    // The field's errors are read when the phrase is stored: after the calculation
    // that checked the value.
    return [drawer = QPointer<TFMRysownik>(drawer), checked = IntfPtr<IFormularzeZUV_DataField>(field), key, text] {
        // The calculation in between may have destroyed the drawer; the QPointer is null then and
        // the phrase is dropped. The key and the text are copies taken before the calculation.
        if (!drawer || !checked)
            return;
        if (checked->ErrorRange() != er_none && checked->ErrorRange() != er_info)
            return;
        drawer->SaveDictionaryStrings(key, text);
    };
}

void TMainTextEditor::DictionaryDelete(const QStringList& Phrases)
{
    TFieldRectangle* rectangle = FieldRectangle();
    TFMRysownik* drawer = Rysownik();
    if (!rectangle || !drawer)
        return;
    // The key is found in the same way as in PhraseToRemember, so a phrase is deleted under the
    // key it would be stored under.
    drawer->DeleteDictionaryStrings(TextEdDataLinkKey(drawer, rectangle, DictionaryKey()), Phrases.join(u"\r\n"));
}

void TMainTextEditor::UpdateControlsPosition()
{
    TMainFieldEditor::UpdateControlsPosition();
    if (FDict)
        FDict->UpdatePosition();
}

// Chooses the phrases offered while typing. The field's own dictionary is tried first; when it
// does not exist, a text field may use the one reached through its data links, and without links
// there is no box. Nothing is built while the auto-hint is off.
void TMainTextEditor::OpenDict()
{
    TFieldRectangle* rectangle = FieldRectangle();
    if (!AutoHintEnabled() || !rectangle)
        return;
    TFMRysownik* drawer = Rysownik();
    const QString key = DictionaryKey();
    // Reads the strings into the box, which is made on first use and then reused, and returns
    // whether the dictionary exists. It uses the drawer unchecked, so it may be called only where
    // the drawer is known not to be null.
    const auto fill = [&](const QString& FormSymbol, const QString& FieldSymbol, const QString& LinkKey) {
        bool separate = false, exists = false;
        const QString strings = drawer->GetDictionaryStrings(FormSymbol, FieldSymbol, LinkKey, separate, exists);
        FDictPhrases = TextEdPhrases(strings);
        FDictExists = exists;
        if (!FDict) {
            FDict = std::make_unique<TTarn2LibDictionaryBox>();
            // The size the field's text is drawn at (a memo label's follows its lines).
            double size = 10;
            if (auto* memo = dynamic_cast<TMemoLabel*>(TextShape()))
                size = memo->FontSize();
            else if (auto* shape = dynamic_cast<TMainShape*>(TextShape()); shape && shape->FontIfAny())
                size = shape->FontIfAny()->Size;
            QFont font = FDict->ListBox()->Font();
            // The list is a little smaller than the field's text: a size of 10 gives 9 points. The
            // lower limit of 1 keeps the size valid for Qt, which refuses sizes of zero or less.
            font.setPointSizeF(std::max(1.0, 0.9 * size));
            FDict->ListBox()->SetFont(font);
            FDict->SetEditControl(this);
        }
        FDict->SetStrings(FDictPhrases);
        FDict->SetWordsSeparate(separate);
        FDict->SetOnDelete([this](QObject*, const QString& Phrase) { DictionaryDelete({Phrase}); });
        FDict->SetEnable(true);
        return exists;
    };
    if (!key.isEmpty() && drawer) {
        if (fill(QString(), QString(), key))
            return;
        FDict.reset();
        FDictExists = false;
    } else if (key.isEmpty()) {
        FDict.reset();
    }
    if (TextEdValueType(DataField()) != vt_Text)
        return;
    QString link;
    QString formSymbol;
    if (drawer) {
        if (TFMDokument* document = drawer->Dokument())
            if (IVKD5DefinicjaFormularza* form = document->DefFormularza())
                formSymbol = form->GetSymbol();
        IVKD5DefinicjaPolaDanych* definition = rectangle->GetFieldDefinition();
        link = drawer->GetDataLinkSymbols(formSymbol, rectangle->FieldSymbol(),
                                          definition ? definition->GetDataLinkSymbols() : QString());
    }
    if (link.isEmpty()) {
        FDict.reset();
        return;
    }
    // The link is filled only when there is a drawer, so a link that is not empty proves the
    // drawer for fill. The result is ignored here: the box stays even if no phrases exist yet.
    fill(formSymbol, rectangle->FieldSymbol(), link);
}

bool TMainTextEditor::Modified() const
{
    TFieldRectangle* rectangle = FieldRectangle();
    if (!rectangle)
        return false;
    // Keys typed a moment ago may not have reached the shapes yet (Esc or a click
    // right after them): the memo tells.
    return rectangle->Text() != FOrgText || (TextPending() && FEdit && FEdit->Text() != FOrgText);
}

bool TMainTextEditor::TextPending() const
{
    return FTimerAktualizujTekst && FTimerAktualizujTekst->IsActive();
}

bool TMainTextEditor::IsEditFocused() const
{
    return FEdit && FEdit->hasFocus();
}

void TMainTextEditor::SetReadOnly(bool Value)
{
    TMainFieldEditor::SetReadOnly(Value);
    TFieldRectangle* rectangle = FieldRectangle();
    // Three things make the memo read-only: the request itself, a rectangle that forbids editing,
    // and the lack of a rectangle. Passing false therefore does not by itself allow typing.
    if (FEdit)
        FEdit->setReadOnly(Value || !rectangle || rectangle->EditingReadOnly);
}

// Hiding leaves the field to the rectangle's own display of its text. Showing loads the text again
// and takes the focus, which also starts a new undo history. The test for an unchanged value
// prevents such a reload when the mode is set twice.
void TMainTextEditor::SetHideMode(bool Value)
{
    if (Value == HideMode())
        return;
    TMainFieldEditor::SetHideMode(Value);
    Layout()->setVisible(!Value);
    if (FEdit)
        FEdit->setVisible(!Value);
    if (TFieldRectangle* rectangle = FieldRectangle()) {
        if (Value)
            rectangle->UpdateText(false, false);
        else
            Load(false);
    }
}

void TMainTextEditor::Undo()
{
    if (FEdit)
        FEdit->DoUndo();
}

void TMainTextEditor::Redo()
{
    if (FEdit)
        FEdit->DoRedo();
}

void TMainTextEditor::SetFocus(bool NoSelect)
{
    if (!FEdit || !FEdit->isEnabled())
        return;
    FEdit->setFocus();
    // NoSelect puts the caret at the end with nothing selected. Otherwise the memo keeps the
    // selection it had.
    if (NoSelect)
        FEdit->SetSelection(FEdit->Text().size(), 0);
    StartCaretTimer();
    UpdateFillRect();
    if (TFieldRectangle* rectangle = FieldRectangle())
        rectangle->UpdatePanels(false);
}

// Runs after the release of the mouse button. A hidden editor is not focused directly but started
// through the drawer; without a drawer it falls through to the plain focus. A field that already
// has the focus keeps the selection the mouse has just made.
void TMainTextEditor::Click()
{
    TFieldRectangle* rectangle = FieldRectangle();
    if (!rectangle || rectangle->EditingReadOnly || !FEdit)
        return;
    if (HideMode() && !FEdit->hasFocus())
        if (TFMRysownik* drawer = Rysownik()) {
            drawer->StartEditor(rectangle, true, false);
            return;
        }
    if (!FEdit->hasFocus())
        SetFocus(true);
}

void TMainTextEditor::StartCaretTimer()
{
    // The caret is updated after the present event. MemoKeyDown runs before the memo has applied
    // the key, so a position read at that moment would still be the old one.
    if (FTimerUpdateCaret)
        FTimerUpdateCaret->Start(1);
}

void TMainTextEditor::CaretTimer()
{
    UpdateCaret();
}

void TMainTextEditor::EditChange()
{
    TextChanged();
}

void TMainTextEditor::TextChanged()
{
    if (!FieldRectangle() || !FEdit)
        return;
    UpdateHint(FEdit->Text().isEmpty());
    if (!FTimerAktualizujTekst)
        FTimerAktualizujTekst = NewEditorTimer(true, [this] { UpdateShapesText(); });
    // Fitting the text into the shapes waits for the timer, while the hint and the callbacks below
    // run at once. Code that reads the rectangle's text in a callback can therefore see the text
    // before the change; FlushPendingText closes that gap.
    FTimerAktualizujTekst->Start(1);
    if (FOnEditChange)
        FOnEditChange(this);
    if (FOnEditChangeTracking)
        FOnEditChangeTracking(this);
}

void TMainTextEditor::FlushPendingText()
{
    if (FTimerAktualizujTekst && FTimerAktualizujTekst->IsActive())
        UpdateShapesText();
}

void TMainTextEditor::EditChangeTimer()
{
    if (OnMenuUpdate)
        OnMenuUpdate(this);
}

// Carries the memo's text to the rectangle. PutText may change the text it is given while fitting
// it, and the result then goes back into the memo with the selection carried over. It runs from
// the timer or directly from FlushPendingText.
void TMainTextEditor::UpdateShapesText()
{
    if (FDestroying || !FEdit)
        return;
    if (FTimerAktualizujTekst)
        FTimerAktualizujTekst->Stop();
    TFieldRectangle* rectangle = FieldRectangle();
    if (!rectangle) {
        UpdateCaret();
        return;
    }
    QString m = FEdit->Text();
    const QString r = rectangle->Text();
    // Tells typing at the end from other edits. With "abc" in the rectangle, "abcd" is an append,
    // while "xabc" and "ab" are edits, as neither starts with "abc". The same text again is no
    // edit and, not being longer either, goes to the last branch.
    const bool edited = !m.startsWith(r);
    if (edited || m.size() > r.size()) {
        const int selStart = FEdit->SelStart(), selLength = FEdit->SelLength();
        int caretLine = FEdit->CaretLine(), caretPos = FEdit->CaretPos();
        QString fitted = m;
        // For 10 old characters, a new text of 41 takes this path and one of 40 does not. The loop
        // over the old length stays inside the text, since a text that is not edited starts with
        // the old one. The placeholder spaces become ordinary ones afterwards, and SetText writes
        // that final form to the rectangle.
        if (!edited && m.size() - r.size() > 30) {
            // A long append: the old part keeps its line breaks while fitting.
            for (int i = 0; i < r.size(); ++i)
                if (fitted[i] == u' ')
                    fitted[i] = kNbsp;
            caretLine = 0;
            caretPos = 0;
            rectangle->PutText(fitted, true, 0, 0, true);
            fitted.replace(kNbsp, u' ');
            rectangle->SetText(fitted);
        } else {
            rectangle->PutText(fitted, true, caretLine, caretPos, edited);
        }
        if (fitted != m) {
            // Line breaks counted as spaces, both texts the same: only the breaks moved.
            QString flat = fitted, flatM = m;
            flat.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            flatM.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            const bool onlyBreaks = flat == flatM;
            const bool wasLocked = FEdit->ChangeLocked;
            FEdit->ChangeLocked = true;
            // The fitted text is not the user's change. With the signals blocked Change does not
            // run, so neither the undo timer nor the text timer starts; otherwise the fitting
            // could set off another round of itself.
            const QSignalBlocker block(FEdit);
            FEdit->setPlainText(DesignTextToMemo(fitted));
            FEdit->ChangeLocked = wasLocked;
            if (onlyBreaks) {
                // The selection keeps its characters: every break put in before them
                // moves them by one.
                auto mapped = [&](int Flat) {
                    // Turns a count in which a break is one character into an offset in the fitted
                    // text, where it is two. If "ab cd" was fitted to "ab\r\ncd", Flat 4, the
                    // place after "c", gives 5: "a", "b", two for the break and "c".
                    int pos = 0;
                    for (int i = 0, seen = 0; i < fitted.size() && seen < Flat; ++i, ++pos)
                        if (fitted[i] == u'\r' && i + 1 < fitted.size() && fitted[i + 1] == u'\n') {
                            ++i;
                            ++pos;
                            ++seen;
                        } else {
                            ++seen;
                        }
                    return pos;
                };
                auto toFlat = [&](int Offset) {
                    // The opposite direction, on the memo's text before the fitting: in "ab\r\ncd"
                    // the offset 5 gives 4. Counting this way makes a space and a break equal, so
                    // one that replaced the other does not shift the selection.
                    int flatPos = 0;
                    for (int i = 0; i < Offset && i < m.size(); ++i, ++flatPos)
                        if (m[i] == u'\r' && i + 1 < m.size() && m[i + 1] == u'\n')
                            ++i;
                    return flatPos;
                };
                const int start = mapped(toFlat(selStart));
                FEdit->SetSelection(start, mapped(toFlat(selStart + selLength)) - start);
            } else {
                // Characters other than breaks have changed, so the old offsets no longer point to
                // the same text and the caret goes to the end.
                FEdit->SetSelection(int(fitted.size()), 0);
            }
        }
    } else {
        // Reached only when the two texts are equal: the memo's text starts with the rectangle's
        // and is not longer.
        rectangle->PutText(m, false);
    }
    if (TFMRysownik* drawer = Rysownik())
        drawer->update(rectangle->DrawerRect);
    UpdateCaret();
}

// Works out the caret's rectangle and colour from the text shape and passes the memo's selection
// on to the shape. The painting itself is left to PaintOwn, which reads the results kept here.
void TMainTextEditor::UpdateCaret()
{
    if (FEdit)
        FEdit->setVisible(!HideMode());
    TFieldRectangle* rectangle = FieldRectangle();
    ITextShape* shape = TextShape();
    const QRectF old = FCaretRect;
    FCaretShown = false;
    if (rectangle && FEdit && FEdit->width() == 0 && shape) {
        const QRectF r = shape->GetCharRect(FEdit->CaretLine(), FEdit->CaretPos());
        // After the first column the caret stands at the right edge of the rectangle the shape
        // gives, in the first column at the left edge, with a negative edge taken as 0. A null
        // rectangle in the first column means no character to go by, so the shape's corner is
        // used.
        QPointF at(FEdit->CaretPos() > 0 ? r.right() : (r.left() >= 0 ? r.left() : 0), r.top());
        if (auto* mainShape = dynamic_cast<TMainShape*>(shape); mainShape && FEdit->CaretPos() == 0 && r.isNull())
            at = mainShape->AbsoluteRect().topLeft();
        const int selStart = FEdit->SelStart(), selLength = FEdit->SelLength();
        const TMainShape* mainShape = dynamic_cast<TMainShape*>(shape);
        // The caret takes the colour of the shape's fill, opaque black without one. The value -1
        // is the mark for no caret and is tested below.
        FCaretColor = mainShape && mainShape->FillIfAny() ? qint64(mainShape->FillIfAny()->Color) : 0xFF000000;
        if (selLength > 0) {
            const int caret = MemoToDesignOffset(FEdit->document()->toRawText(), FEdit->textCursor().position());
            // A selection starting at 2 with length 3 and the caret at 5 compares 6 with 3 and 7,
            // so the caret is hidden. The memo's caret stands at one end of its selection, and the
            // selection is then shown without it.
            if (caret + 1 >= selStart + 1 && caret + 1 <= selStart + selLength + 2)
                FCaretColor = -1;
        }
        // This program's text shapes count their selection from 0.
        shape->Select(selStart, selLength);
        // A missing character rectangle has no height; the field's own height keeps the caret
        // visible in an empty field.
        const double h = r.height() > 0 ? r.height() : rectangle->DrawerRect.height();
        FCaretRect = QRectF(at, QSizeF(2, h));
        FCaretShown = IsEditFocused() && FCaretColor != -1;
    }
    // The old place is repainted with the new one, or the previous caret would stay on the page.
    // The margin of 1 covers the edges.
    if (TFMRysownik* drawer = Rysownik())
        drawer->update(old.united(FCaretRect).adjusted(-1, -1, 1, 1));
}

void TMainTextEditor::PaintOwn(QPainter& Painter) const
{
    if (FCaretShown && !FCaretRect.isEmpty()) {
        Painter.fillRect(FCaretRect, QColor::fromRgba(QRgb(FCaretColor)));
    }
    if (!FHint.isEmpty() && IsEditFocused())
        if (TFieldRectangle* rectangle = FieldRectangle()) {
            // Faint, inside the field.
            Painter.save();
            Painter.setPen(QColor(0x80, 0x80, 0x80, 0x90));
            QFont font = Painter.font();
            // The size follows the field: a height of 20 gives 10 points, and very low fields stop
            // at 1.
            font.setPointSizeF(std::max(1.0, rectangle->DrawerRect.height() * 0.5));
            Painter.setFont(font);
            Painter.drawText(rectangle->DrawerRect.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, FHint);
            Painter.restore();
        }
}

void TMainTextEditor::DoEditEnter()
{
    UpdateHint(FEdit && FEdit->Text().isEmpty());
    if (TFMRysownik* drawer = Rysownik(); drawer && FieldRectangle())
        drawer->update(FieldRectangle()->DrawerRect);
    StartCaretTimer();
    if (FOnEditEnter)
        FOnEditEnter(this);
}

void TMainTextEditor::DoEditExit()
{
    // This follows the loss of the focus, and UpdateCaret shows the caret only with the focus, so
    // the call takes it off the page.
    UpdateCaret();
    UpdateHint(false);
    if (TFMRysownik* drawer = Rysownik(); drawer && FieldRectangle())
        drawer->update(FieldRectangle()->DrawerRect);
    if (FOnEditExit)
        FOnEditExit(this);
}

// Builds the hint shown in an empty field: the parts of the date for a date field, otherwise the
// caption, with the field's symbol in front where it adds something. The old hint is cleared
// first, so the early returns leave none. A null date separator switches hints off for the other
// types too.
void TMainTextEditor::UpdateHint(bool Empty)
{
    FHint.clear();
    TFieldRectangle* rectangle = FieldRectangle();
    IFormularzeZUV_DataField* field = DataField();
    if (!Empty || DateSeparator.isNull() || !rectangle || !field)
        return;
    QString hint;
    if (TextEdValueType(field) == vt_Date) {
        auto* shape = dynamic_cast<TMainShape*>(TextShape());
        if (!shape || !shape->HasFont())
            return;
        QChar previous;
        for (const QChar c : DateFormat) {
            // Runs of the same letter count once and characters other than day, month and year
            // letters give no word. "dd.MM.yyyy" with the separator "." thus becomes
            // "dzień.miesiąc.rok".
            if (c == previous)
                continue;
            previous = c;
            QString word;
            if (c == u'D' || c == u'd')
                word = QStringLiteral("dzień");
            else if (c == u'M' || c == u'm')
                word = QStringLiteral("miesiąc");
            else if (c == u'Y' || c == u'y')
                word = QStringLiteral("rok");
            if (word.isEmpty())
                continue;
            if (!hint.isEmpty())
                hint += DateSeparator;
            hint += word;
        }
        const QString symbol = field->UserSymbol();
        if (!symbol.isEmpty()) {
            QString stripped;
            model::StripLeadingDash(symbol, stripped);
            hint = stripped + QStringLiteral(". ") + hint;
        }
    } else {
        const QString caption = field->Caption();
        const QString symbol = field->UserSymbol();
        if ((caption + symbol).isEmpty())
            return;
        hint = caption;
        hint.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        // The printed instruction has no use on the screen. Removing it from "(niepotrzebne
        // skreślić)" leaves "()", which the next line takes away, so the order matters.
        hint.remove(QStringLiteral("niepotrzebne skreślić"), Qt::CaseInsensitive);
        hint.remove(QStringLiteral("()"));
        if (!symbol.isEmpty()) {
            QString bareCaption = caption, bareSymbol = symbol;
            bareCaption.remove(u' ');
            bareSymbol.remove(u' ');
            // The symbol is left out when the caption already contains it, compared without spaces
            // and letter case: "P_ 7" is found in "p_7 Kwota". Otherwise it goes in front, and a
            // symbol already ending in a full stop does not get a second one.
            if (!bareCaption.toUpper().contains(bareSymbol.toUpper())) {
                QString stripped;
                model::StripLeadingDash(symbol, stripped);
                hint = stripped + (stripped.endsWith(u'.') ? QStringLiteral(" ") : QStringLiteral(". ")) + hint;
            }
        }
    }
    FHint = hint;
}

// Rewrites the field's text from the old formats to the new ones through a neutral form. The old
// separators must be read before the members are overwritten, which is why the assignments stand
// between the two conversions.
void TMainTextEditor::UpdateFormats(QChar ADecimalSeparator, QChar AThousandSeparator, const QString& ADateFormat,
                                    QChar ADateSeparator)
{
    TFieldRectangle* rectangle = FieldRectangle();
    IFormularzeZUV_DataField* field = DataField();
    if (rectangle && field) {
        const TFormularzeZUV_ValueType type = TextEdValueType(field);
        QString text = StripCheckBoxMark(rectangle->Text());
        const bool number = type == vt_Int || type == vt_Float || type == vt_Currency;
        if (number)
            text = core::ReplaceNumberSeparators(text, DecimalSeparator, ThousandSeparator, kInternalDecimal,
                                                 kInternalThousand);
        else if (type == vt_Date)
            text = TextEdDateToEngine(text, DateFormat, DateSeparator);
        DecimalSeparator = ADecimalSeparator;
        ThousandSeparator = AThousandSeparator;
        DateFormat = ADateFormat;
        DateSeparator = ADateSeparator;
        if (number || type == vt_Date) {
            if (number) {
                // Going through the internal separators prevents a clash when the two change
                // places. "1.234,5" first gets the neutral marks and then becomes "1,234.5";
                // replaced directly, a new comma could not be told from an old one.
                text = core::ReplaceNumberSeparators(text, kInternalDecimal, kInternalThousand, DecimalSeparator,
                                                     ThousandSeparator);
            } else {
                text = core::ConvertDateText(text, QString::fromUtf16(kInternalShortDateFormat), DateFormat, false,
                                             true, true, true, u'~');
                // The conversion writes "~" between the parts whatever the format, and the new
                // separator is put in last.
                text = core::ReplaceDateSeparator(text, u'~', DateSeparator);
            }
            if (FEdit) {
                // A change of format is not an edit, so Change must not run. SetText can still add
                // the new text as an undo step by itself, and since no text timer starts, the
                // rectangle is written directly below.
                const QSignalBlocker block(FEdit);
                FEdit->SetText(text);
            }
            rectangle->PutText(text, true);
            if (TFMRysownik* drawer = Rysownik())
                drawer->update(rectangle->DrawerRect);
        }
    } else {
        DecimalSeparator = ADecimalSeparator;
        ThousandSeparator = AThousandSeparator;
        DateFormat = ADateFormat;
        DateSeparator = ADateSeparator;
    }
    UpdateHint(FEdit && FEdit->Text().isEmpty());
}

// --- mouse --------------------------------------------------------------------------

void TMainTextEditor::MouseDown(Qt::MouseButton Button, QPointF P, bool DoubleClick)
{
    ITextShape* shape = TextShape();
    if (Button == Qt::LeftButton && shape && FEdit) {
        // The shape finds the character under the point, which has to be in drawer units, and the
        // result is used as an offset in the memo's text.
        const int at = shape->GetCharByPoint(P);
        FEdit->SetSelection(at, 0);
        if (DoubleClick) {
            QTextCursor c = FEdit->textCursor();
            c.select(QTextCursor::WordUnderCursor);
            FEdit->setTextCursor(c);
            // The value -1 means that no drag is under way, so moves after a double click leave
            // the selected word as it is.
            FMouseSelStart = -1;
        } else {
            // The page hands the following moves to the editor until the button is up.
            FMouseSelStart = at;
        }
        UpdateCaret();
    } else {
        FMouseSelStart = -1;
    }
    if (FOnEditMouseDown)
        FOnEditMouseDown(this, Button, Qt::NoModifier, float(P.x()), float(P.y()));
}

void TMainTextEditor::MouseMove(QPointF P)
{
    ITextShape* shape = TextShape();
    if (FMouseSelStart >= 0 && shape && FEdit) {
        const int at = shape->GetCharByPoint(P);
        if (at != FMouseSelStart) {
            // The drag may go either way from its start: from 8 back to 3 selects from 3 with the
            // length 5. The test below skips moves that stay over the same character, so they
            // cause no repaint.
            const int start = std::min(at, FMouseSelStart), end = std::max(at, FMouseSelStart);
            if (FEdit->SelStart() != start || FEdit->SelLength() != end - start) {
                FEdit->SetSelection(start, end - start);
                UpdateCaret();
            }
        }
    }
    if (FOnEditMouseMove)
        FOnEditMouseMove(this, Qt::NoModifier, float(P.x()), float(P.y()));
}

void TMainTextEditor::MouseUp(QPointF P)
{
    FMouseSelStart = -1;
    if (FOnEditMouseUp)
        FOnEditMouseUp(this, Qt::LeftButton, Qt::NoModifier, float(P.x()), float(P.y()));
}

// --- keys ---------------------------------------------------------------------------

bool TMainTextEditor::MemoKeyDown(QKeyEvent* Event)
{
    int key = Event->key();
    QChar keyChar = Event->text().isEmpty() ? QChar() : Event->text().front();
    if (FOnEditKeyDown) {
        FOnEditKeyDown(this, key, keyChar, Event->modifiers());
        // The listener takes a key by clearing both the key and the character. Clearing just one
        // of them lets the handling go on with what is left.
        if (key == 0 && keyChar.isNull())
            return true;
    }
    bool consumed = false;
    // In a field of one line Enter accepts the value. With Ctrl it does so only for types other
    // than text; in a text field it goes on to the base, and the memo swallows it if nobody takes
    // it.
    if (FEdit && FEdit->NoEnterBreak() && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        if (Event->modifiers() & Qt::ControlModifier) {
            if (TextEdValueType(DataField()) != vt_Text) {
                AcceptValue(false);
                consumed = true;
            }
        } else {
            AcceptValue(false);
            consumed = true;
        }
    }
    if (!consumed)
        consumed = TMainFieldEditor::KeyDown(key, Event->text(), Event->modifiers());
    StartCaretTimer();
    return consumed;
}

bool TMainTextEditor::eventFilter(QObject* Object, QEvent* Event)
{
    if (Object == Layout()) {
        switch (Event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(Event);
            // Mouse positions are relative to the layout. Adding the rectangle's corner gives
            // drawer units: (5, 3) in a field at (100, 40) is (105, 43).
            const QPointF at =
                mouse->position() + (FieldRectangle() ? FieldRectangle()->DrawerRect.topLeft() : QPointF());
            MouseDown(mouse->button(), at, Event->type() == QEvent::MouseButtonDblClick);
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(Event);
            MouseMove(mouse->position() + (FieldRectangle() ? FieldRectangle()->DrawerRect.topLeft() : QPointF()));
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(Event);
            MouseUp(mouse->position() + (FieldRectangle() ? FieldRectangle()->DrawerRect.topLeft() : QPointF()));
            // Comes after MouseUp, so the drag is closed before Click may move the focus or start
            // the editor through the drawer.
            Click();
            return true;
        }
        default:
            break;
        }
    }
    if (Object == FEdit && Event->type() == QEvent::ContextMenu) {
        UpdateMenu();
        if (PopupMenu()) {
            PopupMenu()->popup(static_cast<QContextMenuEvent*>(Event)->globalPos());
            return true;
        }
    }
    return TMainFieldEditor::eventFilter(Object, Event);
}

// --- the context menu ---------------------------------------------------------------

void TMainTextEditor::UpdateMenu()
{
    if (!PopupMenu() && Layout()) {
        QMenu* menu = ResourceForm()->NewPopupMenu(QStringLiteral("pm_TextEditor"), Layout());
        SetPopupMenu(menu);
        FMenuWired = false;
    }
    QMenu* menu = PopupMenu();
    if (menu && !FMenuWired && FEdit) {
        // The method runs many times on the same menu. Without the flag each run would connect the
        // actions again, and one click on undo would go back several steps.
        FMenuWired = true;
        for (QAction* action : menu->actions()) {
            const QString style = StyleNameOf(action);
            if (style == u"undo")
                connect(action, &QAction::triggered, this, [this] { Undo(); });
            else if (style == u"redo")
                connect(action, &QAction::triggered, this, [this] { Redo(); });
            else if (style == u"cut")
                connect(action, &QAction::triggered, this, [this] { FEdit->cut(); });
            else if (style == u"copy")
                connect(action, &QAction::triggered, this, [this] { FEdit->copy(); });
            else if (style == u"paste")
                connect(action, &QAction::triggered, this, [this] { FEdit->paste(); });
            else if (style == u"delete")
                connect(action, &QAction::triggered, this, [this] { FEdit->textCursor().removeSelectedText(); });
            else if (style == u"selectall")
                connect(action, &QAction::triggered, this, [this] {
                    FEdit->selectAll();
                    UpdateCaret();
                });
            else if (style == u"UseAutohint")
                connect(action, &QAction::triggered, this, [this] {
                    SetAutoHintEnabled(!AutoHintEnabled());
                    if (!AutoHintEnabled())
                        FDict.reset();
                    UpdateMenu();
                });
            else if (style == u"DictionaryEdit")
                connect(action, &QAction::triggered, this, [this] {
                    // The dictionary editor is handed to RunDeferred rather than opened inside the
                    // action's signal. The drawer and the document are looked up when it runs, as
                    // they may have changed by then.
                    RunDeferred([this] {
                        if (TFMRysownik* drawer = Rysownik())
                            if (TFMDokument* document = drawer->Dokument(); document && document->OnDictionaryEdit)
                                document->OnDictionaryEdit(document);
                    });
                });
        }
    }
    if (menu && FEdit) {
        // Typing still waiting for the undo timer becomes a step now; otherwise undo could appear
        // disabled right after the first keys.
        FEdit->CommitUndo();
        IFormularzeZUV_DataField* field = DataField();
        const TFormularzeZUV_ValueType type = TextEdValueType(field);
        const bool selection = FEdit->SelLength() > 0;
        const bool readOnly = FEdit->isReadOnly();
        TFieldRectangle* rectangle = FieldRectangle();
        IVKD5DefinicjaPolaDanych* definition = rectangle ? rectangle->GetFieldDefinition() : nullptr;
        const QMimeData* clip = QApplication::clipboard()->mimeData();
        const bool number = type == vt_Int || type == vt_Float || type == vt_Currency;
        for (QAction* action : menu->actions()) {
            const QString style = StyleNameOf(action);
            if (style == u"undo")
                action->setEnabled(FEdit->CanUndo());
            else if (style == u"redo")
                action->setEnabled(FEdit->CanRedo());
            else if (style == u"cut" || style == u"delete")
                action->setEnabled(selection && !readOnly);
            else if (style == u"copy")
                action->setEnabled(selection);
            else if (style == u"paste")
                action->setEnabled(clip && clip->hasText() && !readOnly);
            else if (style == u"selectall")
                action->setEnabled(FEdit->SelText() != FEdit->Text());
            else if (style == u"UseAutohint") {
                // Offered where the switch can have an effect: in a text field whose definition
                // names data links.
                action->setEnabled(definition && !definition->GetDataLinkSymbols().isEmpty() && type == vt_Text);
                action->setCheckable(true);
                action->setChecked(AutoHintEnabled());
            } else if (style == u"DictionaryEdit")
                action->setEnabled(type == vt_Text);
            else if (style == u"SelectText") {
                action->setEnabled(field && field->ListOfTextsToChooseExists(QString()));
                WireMenuAction(action, &TFieldRectangle::ListClick, true);
            } else if (style == u"EditAdder") {
                // The adder is for numbers. In a read-only field it remains available if the field
                // is itself a sum.
                action->setEnabled(number && (!ReadOnly() || model::IsSumatorField(field)));
                WireMenuAction(action, &TFieldRectangle::AdderClick, true);
            }
        }
    }
    TMainFieldEditor::UpdateMenu();
}

// --- the edit-control contract ----------------------------------------------------------

// Sizes in the units of the edit parent (the view's pixels; drawer units without a view).
float TMainTextEditor::GetEditHeight()
{
    return FieldRectangle() ? float(EditAbsoluteRect().height()) : 0;
}

bool TMainTextEditor::GetEditModified()
{
    // This is the memo's own flag, set by Change and cleared in Load or through SetEditModified.
    // Modified() answers by comparing texts, so the two can differ, for instance after a change
    // that was typed and taken back.
    return FEdit && FEdit->Modified();
}

namespace {
// The view that shows the drawer (its first one), where drop-downs are placed.
QGraphicsView* TextEdView(TFMRysownik* Drawer)
{
    // Null without a scene or a view, as when the page is drawn without a window. Callers then
    // have no edit parent and stay in scene units.
    if (!Drawer || !Drawer->scene() || Drawer->scene()->views().isEmpty())
        return nullptr;
    return Drawer->scene()->views().first();
}
} // namespace

QObject* TMainTextEditor::GetEditParent()
{
    QGraphicsView* view = FieldRectangle() ? TextEdView(Rysownik()) : nullptr;
    return view ? view->viewport() : nullptr;
}

QPointF TMainTextEditor::GetEditPosition()
{
    return FieldRectangle() ? FieldRectangle()->DrawerRect.topLeft() : QPointF();
}

int TMainTextEditor::GetEditSelLength()
{
    return FEdit ? FEdit->SelLength() : 0;
}

int TMainTextEditor::GetEditSelStart()
{
    return FEdit ? FEdit->SelStart() : 0;
}

QString TMainTextEditor::GetEditSelText()
{
    return FEdit ? FEdit->SelText() : QString();
}

QString TMainTextEditor::GetEditText()
{
    return FEdit ? FEdit->Text() : QString();
}

float TMainTextEditor::GetEditWidth()
{
    return FieldRectangle() ? float(EditAbsoluteRect().width()) : 0;
}

void TMainTextEditor::SetEditModified(bool Value)
{
    if (FEdit)
        FEdit->SetModified(Value);
}

void TMainTextEditor::SetEditSelLength(int Value)
{
    if (FEdit)
        FEdit->SetSelLength(Value);
}

void TMainTextEditor::SetEditSelStart(int Value)
{
    if (FEdit)
        FEdit->SetSelStart(Value);
}

void TMainTextEditor::SetEditSelText(const QString& Value)
{
    // The replacement has its own undo step, with earlier typing stored before it, so one undo
    // takes back exactly what was inserted.
    if (FEdit)
        FEdit->ReplaceSelection(Value);
}

void TMainTextEditor::SetEditText(const QString& Value)
{
    if (FEdit)
        FEdit->SetText(Value);
}

QRectF TMainTextEditor::EditAbsoluteRect()
{
    TFieldRectangle* rectangle = FieldRectangle();
    if (!rectangle)
        return {};
    // Drawer units through the page's and the view's transforms into the window.
    return Rysownik() ? EditAbsoluteMatrix().mapRect(rectangle->DrawerRect) : rectangle->DrawerRect;
}

QTransform TMainTextEditor::EditAbsoluteMatrix()
{
    TFMRysownik* drawer = Rysownik();
    if (!FieldRectangle() || !drawer)
        return {};
    // The transforms are applied in the order they are multiplied: page to scene, scene to
    // viewport, viewport to window. With an untransformed view, the point (10, 20) of a page at
    // (100, 0) and a viewport at (5, 30) in the window give (115, 50).
    QTransform matrix = drawer->sceneTransform();
    if (QGraphicsView* view = TextEdView(drawer)) {
        matrix *= view->viewportTransform();
        const QPoint offset = view->viewport()->mapTo(view->viewport()->window(), QPoint(0, 0));
        matrix *= QTransform::fromTranslate(offset.x(), offset.y());
    }
    return matrix;
}

void TMainTextEditor::EditKeyDown(int& Key, QChar& KeyChar, Qt::KeyboardModifiers Shift)
{
    if (!FEdit)
        return;
    QKeyEvent event(QEvent::KeyPress, Key, Shift, KeyChar.isNull() ? QString() : QString(KeyChar));
    // The event goes through the memo's keyPressEvent with its hooks, as a typed key does. It is
    // sent synchronously, which its place on the stack requires, and Key and KeyChar come back
    // unchanged.
    QApplication::sendEvent(FEdit, &event);
}

bool TMainTextEditor::GetParentedVisible()
{
    TFMRysownik* drawer = Rysownik();
    return FieldRectangle() && !HideMode() && (!drawer || drawer->isVisible());
}

} // namespace editor
