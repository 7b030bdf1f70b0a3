#pragma once

// The modal window in which the user reads and edits the notes of a field or of the
// whole document: one foldable panel per note (its caption over its text), a search
// box from three notes on, and a read-only mode in which notes are only read.

#include "editor/controls/timersource.h"
#include "platform/runtime/interface.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace model {
class IVKD5Note;
class IVKD5NotesList;
} // namespace model

namespace editor {

class THTMLMemo;

// Where the window goes on Screen: 3 below the control (screen rectangle), moved up
// to end at the screen's bottom; a window taller than the screen gets its top and
// height. The answer is the window's top-left and height.
QRect NotesWindowPlacement(const QRectF& ControlRect, const QRect& Screen, const QSize& WindowSize);

// One note: a header with the note's caption that folds the memo below it.
class TNoteControl : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 25;

    explicit TNoteControl(QWidget* Parent = nullptr);
    ~TNoteControl() override;

    THTMLMemo* Memo = nullptr;
    platform::IntfPtr<model::IVKD5Note> RNote;

    QString Text() const;
    void SetText(const QString& Value);
    // The body's height (the panel's less its header); kept while folded.
    float ClientHeight() const { return FClientHeight; }
    void SetClientHeight(float Value);
    bool IsExpanded() const { return FExpanded; }
    void SetIsExpanded(bool Value);
    bool EditingReadOnly() const;
    void SetEditingReadOnly(bool Value);
    // The height the memo's text takes in its font, wrapped to its width, with the
    // memo's frame and margins.
    float TextHeight() const;
    QToolButton* Header() const { return FHeader; }

private:
    void MemoEnter();
    void ApplyHeight();

    QToolButton* FHeader = nullptr;
    float FClientHeight = 60;
    bool FExpanded = true;
};

class TFMNotesForm : public QDialog
{
    Q_OBJECT
public:
    // The note area is never taller than this when the window is sized.
    static constexpr int kMaxNotesHeight = 400;

    explicit TFMNotesForm(QWidget* Parent = nullptr);
    ~TFMNotesForm() override;

    QWidget* Control() const { return FControl; }
    void SetControl(QWidget* Value) { FControl = Value; }
    model::IVKD5NotesList* NotesList() const { return FNotesList.Get(); }
    void SetNotesList(model::IVKD5NotesList* Value);
    bool EditingReadOnly() const { return FEditingReadOnly; }
    void SetEditingReadOnly(bool Value);

    // Rebuilds the panels; the notes under IDs open expanded and the last takes the
    // focus. Without KeepHeight the window takes the notes' height.
    void ReArrange(const QStringList& IDs, bool KeepHeight);
    // Shows the notes whose caption or stored text holds the search phrase.
    void Search();
    // Writes changed texts back into their notes, marking them modified.
    void Save();
    // The first note with exactly this ID; null when none.
    platform::IntfPtr<model::IVKD5Note> GetNote(const QString& AID) const;
    // Places the window under the control on Screen (once).
    void UpdatePosition(const QRect& Screen);

    const QList<TNoteControl*>& NoteControls() const { return FNoteControlList; }

    QWidget* pTop = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* FindEdit = nullptr;
    QScrollArea* VertScrollBox = nullptr;
    QWidget* pBottom = nullptr;
    QPushButton* bOK = nullptr;
    QPushButton* Button1 = nullptr;

public slots:
    void reject() override;

private:
    QPointer<QWidget> FControl;
    QList<TNoteControl*> FNoteControlList;
    platform::IntfPtr<model::IVKD5NotesList> FNotesList;
    bool FEditingReadOnly = false;
    bool FIsUpdatePosition = false;
    QWidget* FNotesArea = nullptr;
    QVBoxLayout* FNotesLayout = nullptr;
    std::unique_ptr<TEditorTimer> FindTimer;
};

} // namespace editor
