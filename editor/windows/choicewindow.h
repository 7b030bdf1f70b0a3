#pragma once
#include "editor/controls/timersource.h"

// The small modal window from which the user picks one of a field's predefined
// values: a flat list, or a tree when the values are indented, narrowed by a search
// phrase typed above it. It opens under the field and stays inside the field's form.

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;

namespace core {
class TTarn2LibTreeNode;
}

namespace editor {

class TTarn2LibFMXListBox;
class TTarn2LIBFMXTreeView;

// Where the window goes: 3 below the control (screen rectangle), moved up to end at
// the form's bottom edge and left to end at its right edge, never above or left of
// the form.
QPoint ChoiceWindowPosition(const QRectF& ControlRect, const QRect& FormRect, const QSize& WindowSize);

// The shown texts of a value list, prepared once for every search.
struct TChoiceLines
{
    // Deeper indentation counts as this deep: a list from a form module cannot make
    // the tree, and the code that walks it, arbitrarily deep.
    static constexpr int kMaxDepth = 64;
    QStringList Shown; // the name part with captions shown, the value part otherwise
    QStringList Upper; // upper-cased, for the search
    QStringList Trimmed; // as the tree shows them
    std::vector<int> Depth; // the leading spaces, at most kMaxDepth
    bool Indented = false; // a shown text begins with a space: tree mode
};
TChoiceLines ChoiceLinesOf(const QStringList& Items, bool Caption_Value);

// The lines as nodes under Root (level 0), each tagged with its index; a line deeper
// than the one before by more than a level hangs under empty nodes (tag -1). Nodes
// whose upper-cased text holds Phrase (all for an empty one) are marked not empty with
// their ancestors; building stops after more than MaxHits marks. Answers the marks.
int BuildChoiceTree(const TChoiceLines& Lines, const QString& Phrase, int MaxHits, core::TTarn2LibTreeNode& Root);

class TFMOknoWyboru : public QDialog
{
    Q_OBJECT
public:
    // More matches than this are not shown.
    static constexpr int kMaxHits = 1000;

    explicit TFMOknoWyboru(QWidget* Parent = nullptr);
    ~TFMOknoWyboru() override;

    // The control the window belongs to (normally the field rectangle).
    QWidget* Control() const { return FControl; }
    void SetControl(QWidget* Value) { FControl = Value; }
    // Lines "name=value"; with Caption_Value the names are shown and the values are
    // what the caller uses, otherwise the values are shown. Leading spaces of a shown
    // text give its depth in a tree. Setting them decides the mode, fills the view
    // and places the window.
    const QStringList& Items() const { return FItems; }
    void SetItems(const QStringList& Value);
    bool UseTreeView() const { return FUseTreeView; }
    void SetUseTreeView(bool Value) { FUseTreeView = Value; }
    bool Caption_Value() const { return FCaption_Value; }
    void SetCaption_Value(bool Value) { FCaption_Value = Value; }

    // The index in Items of the selected entry; -1 when none.
    int SelectIndex() const;
    // Selects the entry shown (or written) as AText, after the next refill.
    void SelectText(const QString& AText);
    // True when the selected entry can be chosen (a group heading cannot).
    bool CanChoose() const;
    // Applies bounds, keeping the minimum size.
    void SetBounds(int X, int Y, int Width, int Height);

    // Fills the list or the tree for the search box's phrase.
    void Refill();

    QLineEdit* eSzukaj = nullptr;
    QLabel* lSzukaj = nullptr;
    TTarn2LibFMXListBox* ListBox = nullptr;
    TTarn2LIBFMXTreeView* TreeView = nullptr;
    QLabel* lInfo = nullptr;
    QWidget* pTop = nullptr;
    QWidget* pBottom = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

public slots:
    void done(int Result) override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void FillList(const QString& Phrase);
    void FillTree(const QString& Phrase);
    void ShowNotice(bool Shown);
    void UpdatePosition();
    void Timer1Timer();
    bool SearchKey(int Key, Qt::KeyboardModifiers Shift);
    void PassKey(QWidget* Target, int Key, Qt::KeyboardModifiers Shift);
    bool ItemChoosable(const QTreeWidgetItem* Item) const;
    void DoubleClicked(bool Choosable, QTreeWidgetItem* Item);

    QPointer<QWidget> FControl;
    QStringList FItems;
    // The shown texts, and upper-cased for the search, computed once per Items.
    TChoiceLines FLines;
    bool FIsUpdatePosition = false;
    bool FUseTreeView = false;
    int IntervalOrg = 250;
    QString FTextToSel;
    bool FCaption_Value = false;
    std::unique_ptr<TEditorTimer> Timer1;
    std::unique_ptr<TEditorTimer> Timer2;
};

} // namespace editor
