#pragma once

// The editors of amounts and numbers: text editors that accept the characters of a
// number, group the digits while the user types, map "." to the decimal separator and
// switch to a visible text mode for expressions and words.

#include "editor/classes/texteditor.h"

namespace editor {

class TMainCurrencyEditor : public TMainTextEditor
{
    Q_OBJECT
public:
    TMainCurrencyEditor(QWidget* AParent, TFieldRectangle* AFieldRectangle, QChar ADecimalSeparator,
                        QChar AThousandSeparator, const QString& ADateFormat, QChar ADateSeparator);
    ~TMainCurrencyEditor() override;

    void Load(bool NoSetFocus) override;
    bool TextMode() const { return FTextMode; }
    void SetTextMode(bool On);
    // Regroups the text (the tick of the change and repeat timers; on exit without one).
    void FormatTimer(const TEditorTimer* Sender);
    bool RepeatPending() const;
    // True for a character typed in number mode that leaves it for the text mode.
    static bool SwitchesToTextMode(QChar C, QChar DecimalSeparator, QChar ThousandSeparator);
    // Whether a loaded text opens in text mode (operators and letters other than x).
    static bool OpensInTextMode(const QString& Text);

protected:
    void DoEditEnter() override;
    void DoEditExit() override;
    void CaretTimer() override;
    void EditChange() override;
    bool MemoKeyDown(QKeyEvent* Event) override;
    void FlushPendingText() override;
    bool TextPending() const override;

private:
    void RestoreMemoLabels();
    // The user changed the text since it was loaded (also when undone to it since).
    bool Typed() const;
    bool IsCellLabel() const;

    std::unique_ptr<TEditorTimer> ChangeTimer;
    std::unique_ptr<TEditorTimer> RepeatTimer;
    QString FLastText;
    bool FTextMode = false;
    int NewSelStart = -1;
    QChar FMemoLabelOrgDecimalChar;
    QChar FMemoLabelOrgThousandChar;
};

class TMainFloatEditor : public TMainCurrencyEditor
{
    Q_OBJECT
public:
    using TMainCurrencyEditor::TMainCurrencyEditor;
};

class TMainIntEditor : public TMainCurrencyEditor
{
    Q_OBJECT
public:
    using TMainCurrencyEditor::TMainCurrencyEditor;
};

} // namespace editor
