#pragma once
#include "editor/controls/timersource.h"

// The in-house list box whose selected row can be edited in place (the save-query
// windows rename documents in it), with rows sized by their widest text so that a
// list of long names scrolls sideways.

#include <QLineEdit>
#include <QListWidget>
#include <QPersistentModelIndex>
#include <functional>
#include <memory>

namespace editor {

class TTarn2LibFMXListBox;

enum TTarn2LIBListBoxEditingMode { lbem_noEdition, lbem_Edition, lbem_AllwaysEdition };

// The in-place edit of a row: Esc, Enter, Tab and the arrows close it and move
// through the list; Space toggles the row's check mark when the whole text is
// selected.
class TMainEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TMainEdit(TTarn2LibFMXListBox* Owner);

protected:
    bool event(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    // True when the key was consumed.
    bool DialogKey(int Key);
    TTarn2LibFMXListBox* FOwner;
};

class TTarn2LibFMXListBox : public QListWidget
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;

    // ItemWidth is the rows' width given at creation (0: as wide as the list, wider
    // when a text needs it).
    explicit TTarn2LibFMXListBox(QWidget* Parent = nullptr, float ItemWidth = 0);
    ~TTarn2LibFMXListBox() override;

    // Frees the in-place edit, then the rows.
    void Clear();

    QFont Font() const { return font(); }
    // Copies the font to the list and every row; the rows then take the widest text.
    void SetFont(const QFont& Value);

    TTarn2LIBListBoxEditingMode EditingMode() const { return FEditingMode; }
    void SetEditingMode(TTarn2LIBListBoxEditingMode Value);

    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int Value);

    // The rows' width and height (0: the style's own).
    float ItemWidth() const { return FItemWidth; }
    void SetItemWidth(float Value);
    float ItemHeight() const { return FItemHeight; }
    void SetItemHeight(float Value);
    // The widest row text seen while painting, with its margins.
    float ItemWidthMax() const { return FItemWidthMax; }

    // Rows with a check mark each.
    bool ShowCheckboxes() const { return FShowCheckboxes; }
    void SetShowCheckboxes(bool Value);

    bool CanOpenEdit = true;
    // Fired on every change of the in-place edit's text.
    TNotifyEvent OnChangeEdit;

    // Opens the in-place edit over the selected row one timer tick later.
    void OpenEdit();
    // Closes the in-place edit, the row taking its text when Save; true when it hid
    // the edit.
    bool CloseEdit(bool Save);
    // The in-place edit, null before its first use.
    TMainEdit* EditControl() const { return FEdit; }

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override;

private:
    friend class TMainEdit;
    class TRowDelegate;
    void FontChanged();
    void ApplyItemSize();
    void UpdateItemWidth();
    float CheckMargin();
    void RestoreCanFocus();
    QListWidgetItem* EditRow() const { return FEditRow.isValid() ? itemFromIndex(FEditRow) : nullptr; }

    float FItemWidthMax = 0;
    float FItemWidthOrg = 0;
    float FItemWidth = 0;
    float FItemHeight = 0;
    TMainEdit* FEdit = nullptr;
    QPersistentModelIndex FEditRow; // the row the edit was opened on
    qint64 FStartMouseDownTime = 0;
    TTarn2LIBListBoxEditingMode FEditingMode = lbem_noEdition;
    float FLMarg = 0;
    std::unique_ptr<TEditorTimer> FTimer;
    bool FTimerPending = false;
    std::unique_ptr<TEditorTimer> FTimerStart;
    Qt::FocusPolicy FCanFocusOrg;
    bool FShowCheckboxes = false;
    bool FClosing = false;
};

} // namespace editor
