#pragma once

// The auto-completion drop-down of the text editors: it watches the word typed in an
// edit control (through the edit-control contract), lists the remembered phrases that
// begin with it, completes the word inline with the tail selected, lets the user pick a
// phrase with the keys or the mouse and delete one from the dictionary.

#include "editor/controls/timersource.h"
#include "platform/runtime/stringlist.h"

#include <QListWidget>
#include <QMenu> // whole, as PopupMenu() converts its QPointer
#include <QPointer>
#include <bitset>
#include <functional>
#include <memory>

namespace editor {

class IFMXEditControl;
class TTarn2LibDictionaryBox;

// Asked to remember a phrase, or told that the user deleted one.
using TTarn2LibDictionaryBoxSaveEvent = std::function<void(QObject* Sender, const QString& TextToSave)>;
// Word delimiters: 8-bit characters only (a character above 255 never is one).
using TWordsDelims = std::bitset<256>;

// The visible drop-down list. It never takes the focus and paints alternating rows.
class TListDictBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TListDictBox(TTarn2LibDictionaryBox* DictBox);
    ~TListDictBox() override;

    // The rows' font, made on first use.
    QFont Font();
    void SetFont(const QFont& Value);
    // Appends a row: lines x font size x 1.2 high with a font, else 19 a line (in the
    // units of the edit control, drawn at the list's scale).
    void AddItem(const QString& Text);
    // The rows' height at scale 1, each with its 1 of spacing.
    qreal RowsHeight() const;
    // The edit control's vertical scale on the screen: the rows' font and heights follow.
    qreal Scale() const { return FScale; }
    void SetScale(qreal Value);
    // The menu of the last right click while it is open.
    QMenu* PopupMenu() const { return FMenu; }

    TTarn2LibDictionaryBox* dictBox;

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private:
    // A row's height at scale 1.
    qreal RowHeight(const QString& Text) const;
    void ApplyScale(QListWidgetItem* Item) const;

    std::unique_ptr<QFont> FFont;
    QPointer<QMenu> FMenu;
    qreal FScale = 1;
};

class TTarn2LibDictionaryBox : public QObject
{
    Q_OBJECT
public:
    explicit TTarn2LibDictionaryBox(QObject* Owner = nullptr);
    ~TTarn2LibDictionaryBox() override;

    QObject* EditControl() const { return FEditControl; }
    // Attaches the control (one offering IFMXEditControl; any other leaves none) and
    // hooks its key, change and mouse events; the old control's hooks are cleared.
    void SetEditControl(QObject* Value);
    bool WordsSeparate() const { return FWordsSeparate; }
    void SetWordsSeparate(bool Value) { FWordsSeparate = Value; }
    bool Enable() const { return FEnable; }
    // Switching off empties the list at once.
    void SetEnable(bool Value);
    TTarn2LibDictionaryBoxSaveEvent OnSave() const { return FOnSave; }
    void SetOnSave(TTarn2LibDictionaryBoxSaveEvent Value) { FOnSave = std::move(Value); }
    TTarn2LibDictionaryBoxSaveEvent OnDelete() const { return FOnDelete; }
    void SetOnDelete(TTarn2LibDictionaryBoxSaveEvent Value) { FOnDelete = std::move(Value); }

    // All remembered phrases.
    platform::TStringList& Strings() { return FStrings; }
    // Copies the phrases; null clears them.
    void SetStrings(const platform::TStringList* Value);
    void SetStrings(const QStringList& Value);
    bool Visible() const;
    void SetVisible(bool Value);
    const TWordsDelims& WordsDelims() const { return FWordsDelims; }
    void SetWordsDelims(const TWordsDelims& Value) { FWordsDelims = Value; }
    TListDictBox* ListBox();
    bool Focused() const;
    // The list holds matches and is to be shown.
    bool IsOpen() const { return FIsOpen; }

    // Places and sizes the drop-down below the edit control, or above it when there is
    // more room there, shortened to fit inside the control's parent.
    void UpdatePosition();
    // Deletes the phrase of the list's selected row (Index is not used) and tells
    // OnDelete; the list is filtered again.
    void DeleteItem(int Index);
    // Asks OnSave to remember the current word.
    virtual void Save();

    // The caret's 0-based column in its line.
    int CaretColumn() const;
    // The caret's line (its index goes to CurrentLineIndex); while a selection exists,
    // of the text before the selection start.
    QString CurrentLine();
    int CurrentLineIndex() const { return iline; }
    // The word being typed (the whole line without WordsSeparate); empty when disabled
    // or detached.
    QString CurrentWord();
    // Writes the selected row into the control: Accept puts the caret after it,
    // otherwise the completed tail stays selected.
    void Complete(bool Accept);
    // The typed prefix as last seen.
    QString OrgText() const { return FOrgText; }

protected:
    // Fills the list with the phrases beginning with Prefix (ignoring case).
    virtual void FilterItems(const QString& Prefix);

private:
    bool IsDelim(QChar C) const;
    QString StripDelims(const QString& Text) const;
    void ShowList();
    void TextChangeStep();
    void EditKeyDown(QObject* Sender, int& Key, QChar& KeyChar, Qt::KeyboardModifiers Shift);
    void EditChangeTracking();
    void EditMouseDown(Qt::MouseButton Button);
    void HookEditControl(bool Hook);
    void EditControlDestroyed();
    QWidget* EditParentWidget() const;

    int FChangeLock = 0;
    QPointer<QObject> FEditControl;
    IFMXEditControl* FEditControlIntf = nullptr;
    TTarn2LibDictionaryBoxSaveEvent FOnSave;
    QString FOrgText;
    platform::TStringList FStrings;
    TWordsDelims FWordsDelims;
    bool FWordsSeparate = false;
    int iline = 0;
    QPointer<TListDictBox> FListBox;
    // The hidden list that builds the filtered rows: sorted ignoring case, duplicates kept.
    platform::TStringList ListBoxTemp;
    std::unique_ptr<TEditorTimer> TimerChange;
    std::unique_ptr<TEditorTimer> Timer1;
    bool FEnable = false;
    TTarn2LibDictionaryBoxSaveEvent FOnDelete;
    bool FIsOpen = false;
    QMetaObject::Connection FDestroyedConnection;
};

} // namespace editor
