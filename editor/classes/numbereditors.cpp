/*
 * Edits an amount in a field: the memo holds the raw text, and each change leads through a short
 * timer to one pass that regroups the digits and reports the text. EditChange starts the change
 * timer, FormatTimer does the work, and a second timer of one second regroups after deletions.
 * Load sets the baseline text that FormatTimer compares lengths with, so it has to run before
 * changes can be judged. Focus gives the rectangle's memo labels the editor's separators, and
 * leaving or destroying the editor puts the remembered ones back.
 */
#include "editor/classes/numbereditors.h"

#include "core/text/numberutils.h"
#include "editor/classes/rysownik.h"
#include "editor/controls/timersource.h"
#include "model/newer/fieldformat.h"

#include <QKeyEvent>

namespace editor {

namespace {
// The memo labels among the rectangle's shapes.
std::vector<TMemoLabel*> NumEdMemoLabels(TFieldRectangle* Rectangle)
{
    std::vector<TMemoLabel*> labels;
    if (Rectangle)
        for (const TMainShapePtr& shape : Rectangle->GraphicElements())
            if (auto* memo = dynamic_cast<TMemoLabel*>(shape.Get()))
                labels.push_back(memo);
    return labels;
}
} // namespace

TMainCurrencyEditor::TMainCurrencyEditor(QWidget* AParent, TFieldRectangle* AFieldRectangle, QChar ADecimalSeparator,
                                         QChar AThousandSeparator, const QString& ADateFormat, QChar ADateSeparator)
    : TMainTextEditor(AParent, AFieldRectangle, ADecimalSeparator, AThousandSeparator, ADateFormat, ADateSeparator)
{
    const std::vector<TMemoLabel*> labels = NumEdMemoLabels(AFieldRectangle);
    if (!labels.empty()) {
        // The first label's separators stand for all of them: RestoreMemoLabels later writes this
        // one pair to each memo label of the rectangle.
        FMemoLabelOrgDecimalChar = labels.front()->DecimalChar();
        FMemoLabelOrgThousandChar = labels.front()->ThousandChar();
    }
}

TMainCurrencyEditor::~TMainCurrencyEditor()
{
    RestoreMemoLabels();
}

void TMainCurrencyEditor::RestoreMemoLabels()
{
    // The saved character stays null when the constructor found no memo label; then there is
    // nothing to put back.
    if (FMemoLabelOrgDecimalChar.isNull())
        return;
    for (TMemoLabel* memo : NumEdMemoLabels(FieldRectangle())) {
        memo->SetDecimalChar(FMemoLabelOrgDecimalChar);
        memo->SetThousandChar(FMemoLabelOrgThousandChar);
    }
}

bool TMainCurrencyEditor::IsCellLabel() const
{
    if (TFieldRectangle* rectangle = FieldRectangle())
        for (const TMainShapePtr& shape : rectangle->GraphicElements())
            if (dynamic_cast<TCellLabel*>(shape.Get()))
                return true;
    return false;
}

// A minus sign, digits and separators keep number mode, so "-1 250,50" returns false, while "2+3"
// returns true at the plus and "12x3" returns false.
bool TMainCurrencyEditor::OpensInTextMode(const QString& Text)
{
    for (const QChar c : Text) {
        const char16_t u = c.unicode();
        if (u == u'*' || u == u'+' || u == u'/' || u == u':')
            return true;
        if (((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) && u != u'x' && u != u'X')
            return true;
    }
    return false;
}

bool TMainCurrencyEditor::SwitchesToTextMode(QChar C, QChar DecimalSeparator, QChar ThousandSeparator)
{
    const char16_t u = C.unicode();
    if (u <= 33 || u == u',' || u == u'-' || u == u'.' || (u >= u'0' && u <= u'9') || u == u'=' || u == u'\\'
        || u == u'x')
        return false;
    return C != DecimalSeparator && C != ThousandSeparator;
}

void TMainCurrencyEditor::Load(bool NoSetFocus)
{
    // Number mode comes first, so a reload does not keep the text mode of the previous text; the
    // loaded text then decides anew.
    SetTextMode(false);
    TMainTextEditor::Load(NoSetFocus);
    if (Edit() && OpensInTextMode(Edit()->Text()))
        SetTextMode(true);
    // The baseline for FormatTimer: only a text longer than this one counts as typed and is
    // regrouped at once.
    FLastText = Edit() ? Edit()->Text() : QString();
}

void TMainCurrencyEditor::DoEditEnter()
{
    for (TMemoLabel* memo : NumEdMemoLabels(FieldRectangle())) {
        memo->SetThousandChar(ThousandSeparator);
        memo->SetDecimalChar(DecimalSeparator);
    }
    // The first focus shows the stored amount with the editor's separators. The focus
    // also comes back after a pop-up menu or another window: what was typed since (and
    // its undo steps) stays until it is accepted or undone.
    if (!Typed())
        Load(true);
    TMainTextEditor::DoEditEnter();
}

bool TMainCurrencyEditor::Typed() const
{
    const TMainMemo* memo = Edit();
    return memo && (memo->Text() != FOrgText || memo->CanUndo() || memo->CanRedo());
}

void TMainCurrencyEditor::DoEditExit()
{
    FormatTimer(nullptr);
    TMainTextEditor::DoEditExit();
    RestoreMemoLabels();
}

void TMainCurrencyEditor::CaretTimer()
{
    if (NewSelStart >= 0 && Edit())
        Edit()->SetSelStart(NewSelStart);
    TMainTextEditor::CaretTimer();
    NewSelStart = -1;
}

void TMainCurrencyEditor::EditChange()
{
    // A running timer is not restarted, so several changes before its tick share one formatting
    // pass.
    if (!ChangeTimer) {
        ChangeTimer = NewEditorTimer(true, nullptr);
        TEditorTimer* timer = ChangeTimer.get();
        ChangeTimer->OnTimer = [this, timer] { FormatTimer(timer); };
        ChangeTimer->Start(1);
    }
}

void TMainCurrencyEditor::FlushPendingText()
{
    // Does the waiting tick's work now; FormatTimer itself drops the change timer, so it cannot
    // tick a second time.
    if (ChangeTimer)
        FormatTimer(ChangeTimer.get());
    TMainTextEditor::FlushPendingText();
}

bool TMainCurrencyEditor::TextPending() const
{
    return ChangeTimer || TMainTextEditor::TextPending();
}

bool TMainCurrencyEditor::RepeatPending() const
{
    return RepeatTimer && RepeatTimer->IsActive();
}

void TMainCurrencyEditor::FormatTimer(const TEditorTimer* Sender)
{
    TMainMemo* memo = Edit();
    // A timer may be freed inside its own tick.
    ChangeTimer.reset();
    // Sender serves only as an address to compare, because the reset above may already have freed
    // the timer it points to.
    const bool fromRepeat = Sender && RepeatTimer && Sender == RepeatTimer.get();
    if (!memo)
        return;
    // Going from "123" to "1234" is longer and formats at once. Going back to "123" is not, so it
    // waits for the repeat timer. A cell label in number mode is not regrouped on either path.
    const bool formatNow = (fromRepeat || memo->Text().size() > FLastText.size()) && (FTextMode || !IsCellLabel());
    // A deletion regroups a second after the first one: a waiting repeat timer is
    // kept by later deletions, not restarted.
    if (fromRepeat || formatNow)
        RepeatTimer.reset();
    if (formatNow) {
        // The earlier state is put back rather than false, so a lock that was already held
        // outlasts this pass.
        const bool wasLocked = memo->ChangeLocked;
        memo->ChangeLocked = true;
        int selStart = memo->SelStart();
        if (IsEditFocused() && !model::IsSumatorField(DataField())) {
            // The formatter counts the caret from 1 and moves it with the separators it inserts:
            // position 4 goes in as 5, and if 6 comes back the memo's caret is set to 5.
            int caret = selStart + 1;
            const QString grouped =
                core::FormatNumbersInTextEx(memo->Text(), DecimalSeparator, ThousandSeparator, true, caret);
            if (grouped != memo->Text()) {
                memo->SetText(grouped);
                selStart = caret - 1;
            }
        }
        memo->SetSelection(selStart, 0);
        memo->ChangeLocked = wasLocked;
    } else {
        NewSelStart = -1;
        if (!RepeatTimer) {
            RepeatTimer = NewEditorTimer(true, nullptr);
            TEditorTimer* timer = RepeatTimer.get();
            RepeatTimer->OnTimer = [this, timer] { FormatTimer(timer); };
            RepeatTimer->Start(1000);
        }
    }
    TextChanged();
    FLastText = memo->Text();
    UpdateCaret();
}

void TMainCurrencyEditor::SetTextMode(bool On)
{
    if (FTextMode == On)
        return;
    FTextMode = On;
    TMainMemo* memo = Edit();
    TFieldRectangle* rectangle = FieldRectangle();
    if (!memo)
        return;
    if (On) {
        // The selection is read before the memo is resized and focused, and set again afterwards,
        // so the switch does not lose the user's place.
        const int start = memo->SelStart(), length = memo->SelLength();
        UpdateFillRect();
        if (rectangle && rectangle->FillRect() && rectangle->FillRect()->FillIfAny())
            memo->SetBackgroudColor(QRgb(rectangle->FillRect()->FillIfAny()->Color));
        const QRect area = rectangle ? rectangle->geometry() : Layout()->rect();
        // Two pixels are left free on each side: an area of 100 by 20 gives a memo of 96 by 16 at
        // (2, 2).
        memo->setGeometry(QRect(QPoint(0, 0), area.size()).adjusted(2, 2, -2, -2));
        if (auto* shape = dynamic_cast<TMainShape*>(TextShape())) {
            QFont font = memo->font();
            // A shape 20 high gives a 15 point font; the lower bound of 1 keeps the size valid for
            // a flat shape.
            font.setPointSizeF(std::max(1.0, 0.75 * shape->Height()));
            memo->setFont(font);
            if (shape->FillIfAny()) {
                QPalette palette = memo->palette();
                palette.setColor(QPalette::Text, QColor::fromRgba(QRgb(shape->FillIfAny()->Color)));
                memo->setPalette(palette);
            }
        }
        memo->setFocus();
        memo->SetSelection(start, length);
        memo->ensureCursorVisible();
    } else {
        // With zero width the memo shows nothing in number mode, yet it still exists to hold the
        // text and the selection.
        memo->setGeometry(0, 0, 0, 1);
    }
    UpdateCaret();
    StartCaretTimer();
}

bool TMainCurrencyEditor::MemoKeyDown(QKeyEvent* Event)
{
    const QString text = Event->text();
    const QChar c = text.size() == 1 ? text.front() : QChar();
    if (!FTextMode && !c.isNull() && SwitchesToTextMode(c, DecimalSeparator, ThousandSeparator))
        SetTextMode(true);
    // With a decimal comma, "12.5" is typed as "12,5". When the dot is the thousand separator it
    // keeps that meaning and goes the ordinary way. The base class sees the key first, and a
    // read-only memo uses the key up without inserting anything.
    if (c == u'.' && !DecimalSeparator.isNull() && DecimalSeparator != u'.' && ThousandSeparator != u'.') {
        if (TMainTextEditor::MemoKeyDown(Event))
            return true;
        if (Edit() && !Edit()->isReadOnly())
            Edit()->textCursor().insertText(QString(DecimalSeparator));
        return true;
    }
    return TMainTextEditor::MemoKeyDown(Event);
}

} // namespace editor
