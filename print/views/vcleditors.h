#pragma once
// In-place field editors: the documents editor lays one of these exactly over a field.
// The precision editor keeps the real text, caret, selection and undo in a hidden plain
// text control (the memo) and mirrors it both ways (UpdateMemo / UpdateFromMemo); its own
// positions count a line break as 2 characters, as the field data's CR LF text does.
// The float editor switches to a plain edit box for formulas; the check-box editor
// cycles a switch field through the states its drawing elements show.
#include "model/older/basic.h"
#include "print/views/pagepanel.h"
#include "print/views/timersource.h"

#include <QColor>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPolygon>
#include <QRect>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QAction;

namespace model {
class TVKD2BasicGraph;
class TVKD2Draw;
class TVKD2FormulDesign;
class TVKD2TextElement;
} // namespace model

namespace print {

enum class TVKD2TextAlign { ata_Left, ata_Right, ata_Center, ata_Justify, ata_Decimal };

using TSpecialKeyDownEvent = std::function<void(QObject* Sender, int Key, bool& Used)>;
using TEditNotifyEvent = std::function<void(QObject* Sender)>;

class TVKD2VCLCustomEdit : public TVKD2VCLCustomPagePanel
{
    Q_OBJECT
public:
    explicit TVKD2VCLCustomEdit(QWidget* AOwner = nullptr);

    QColor ColorEdit() const { return FColorEdit; }
    void SetColorEdit(const QColor& Value) { FColorEdit = Value; }
    // A lowered inner bevel of that width (pixels) inside the editor's edge; the page
    // lies within it. 0: none.
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int Value);
    TEditNotifyEvent OnChange;
    TSpecialKeyDownEvent OnSpecialKeyDown;
    // The beep for refused input (Enter beyond the element's lines); tests count it.
    std::function<void()> OnBeep;

protected:
    virtual void Change();
    void Beep();
    // Tab, Page Up/Down always and Up/Down for a one-line element belong to the viewer:
    // OnSpecialKeyDown first, then the page panel's parent. True when the key was routed.
    bool RouteSpecialKey(QKeyEvent* event, bool UpDownToViewer);
    // Keys reach keyPressEvent, never the focus chain's Tab handling.
    bool focusNextPrevChild(bool) override { return false; }
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void SetBackColor(const QColor& Value);
    void paintEvent(QPaintEvent* event) override;
    void PaintBevel(QPainter& APainter) const;

    QColor FColorEdit = Qt::yellow;
    int FBevelWidth = 0;
    QColor FColorOrg;
    bool FDbClick = false;
    bool FMouseFocused = false;
};

// The hidden memo: wheel turns go to the viewer (the parent of the editor's page panel)
// so the page scrolls.
class THideMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit THideMemo(QWidget* AEditor);
    // The editor's keys, handled here directly: sent as events they would come back to
    // the editor (a parent gets what a child leaves).
    void KeyDown(QKeyEvent* event) { QPlainTextEdit::keyPressEvent(event); }
    void KeyUp(QKeyEvent* event) { QPlainTextEdit::keyReleaseEvent(event); }
    // Whether Enter typed into the memo itself (the float editor's plain box) breaks the
    // line; off, Enter is dropped.
    bool WantReturns = true;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* FEditor;
};

class TEditPopupMenuEdit : public QMenu
{
    Q_OBJECT
public:
    explicit TEditPopupMenuEdit(QWidget* AParent = nullptr);
    QAction* FUndo;
    QAction* FUsun;
    QAction* FKopiuj;
    QAction* FWklej;
    QAction* FWytnij;
    QAction* FZaznaczWszystko;
};

class TVKD2VCLPrecisionEdit : public TVKD2VCLCustomEdit
{
    Q_OBJECT
public:
    explicit TVKD2VCLPrecisionEdit(QWidget* AOwner = nullptr);
    ~TVKD2VCLPrecisionEdit() override;

    // The lines joined with CR LF, no final line break.
    QString Text() const;
    virtual void SetText(const QString& Value);
    const QStringList& Lines() const { return FText; }
    int SelStart() const { return FSelStart; }
    void SetSelStart(int Value);
    int SelLength() const { return FSelLength; }
    void SetSelLength(int Value);
    QString SelText() const;
    // Replaces the selection and selects the inserted text.
    void SetSelText(const QString& Value);
    // The field's text element (not owned); its line and character limits bound typing.
    model::TVKD2TextElement* TextElement() const { return FTextElement; }
    void SetTextElement(model::TVKD2TextElement* Value);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value) { FHideSelection = Value; }
    int DefLineCount() const { return FDefLineCount; }
    void SetDefLineCount(int Value);
    THideMemo* Memo() const { return hideMemo; }
    // Without a field element: the element of this class (a text element class of the
    // graphics register) is built on the private page, sized to the client area (or to
    // TextRect when set), with the editor's font, DefLineCount, TextAlign and TextMargin
    // (on the left for left and justified text, on the right for right and decimal).
    model::TVKD2BasicClass VKD2TextElementClass() const { return FVKD2TextElementClass; }
    void SetVKD2TextElementClass(model::TVKD2BasicClass Value);
    QRect TextRect() const { return FTextRect; }
    void SetTextRect(const QRect& Value);
    TVKD2TextAlign TextAlign() const { return FTextAlign; }
    void SetTextAlign(TVKD2TextAlign Value);
    int TextMargin() const { return FTextMargin; }
    void SetTextMargin(int Value);
    // The private one-page design: page 1 holding the field element's copy as element 3,
    // moved to 0,0 and showing the editor's text. Nil before a text element is set.
    model::TVKD2FormulDesign* GetGraphicsDefs() override;
    // The element's copy on the private page; nil without one.
    model::TVKD2TextElement* PrivateElement() const;
    // Rebuilds the private page (the copy takes the text) and repaints.
    void Update();
    // Text positions (a line break counts 2) and points in logical units of the private
    // page, through the laid-out copy: its line positions, character positions or
    // pitches, its angle and the panel's rotation.
    int CalcTextLineFromTextPosition(int ATextPos) const;
    render::TPoint CalcPointFromTextPosition(int ATextPos) const;
    int CalcTextLineFromPoint(render::TPoint APoint) const;
    int CalcTextPositionFromPoint(render::TPoint APoint) const;
    // The caret's height: the copy's font height, shrunk when more lines are shown than
    // its default count; the line height likewise from the rectangle (logical units).
    int CalcFontHeight() const;
    int CalcLineHeight() const;
    // The blink: the caret shows and hides on each turn (a timer drives it while focused).
    void OnCaretTimer();
    bool CaretShown() const { return FCaretShown; }
    // The selection as polygons in pixels: one per line part, as high as the font.
    std::vector<QPolygon> SelectionPolygons() const;
    TEditPopupMenuEdit* PopupMenu() const { return FPopupMenu; }

    virtual void UpdateFromMemo();
    virtual void UpdateMemo();
    void ClearSelection();
    void CopyToClipboard();
    void CutToClipboard();
    // Plain text only, cut to the element's character limit.
    void PasteFromClipboard();
    void SelectAll();
    void Undo();
    // The word around the caret: back to just after a delimiter, on up to the next one.
    void SelectWordAtCaret();
    // Enables the menu's items by the memo's state and the clipboard.
    void UpdatePopupMenu();

    // Text positions (line break = 2) against memo positions (line break = 1).
    static int MemoPosFromTextPos(const QString& AText, int ATextPos);
    static int TextPosFromMemoPos(const QString& AMemoText, int AMemoPos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // A built element follows the client size; the caret is placed again.
    void resizeEvent(QResizeEvent* event) override;
    // The memo's change: mirrored back, then Change.
    virtual void MemoChanged();
    // The element whose limits bind typing: the field's, else the built one.
    model::TVKD2TextElement* LimitElement() const { return FTextElement ? FTextElement : PrivateElement(); }
    int MaxLines() const;
    int MaxChars() const;
    // The element shows one line only (a line limit of 1, or no limit and one line).
    bool OneLine() const;
    // Characters that still fit when the selection is replaced; -1: no limit.
    int RoomForChars() const;

    QStringList FText;
    int FSelStart = 0;
    int FSelLength = 0;
    int FDefLineCount = 1;
    bool FHideSelection = true;
    model::TVKD2TextElement* FTextElement = nullptr;
    THideMemo* hideMemo = nullptr;
    TEditPopupMenuEdit* FPopupMenu = nullptr;
    int FMemoLock = 0;
    std::unique_ptr<TPrintTimer> FCaretTimer; // the blink while focused
    bool FCaretShown = false;
    bool FZaznaczanie = false; // a mouse selection in progress
    int FZazStart = 0; // its anchor
    std::unique_ptr<model::TVKD2FormulDesign> FPrivateDesign;
    model::TVKD2BasicGraph* FElementCopy = nullptr; // held by the private page
    model::TVKD2BasicClass FVKD2TextElementClass = nullptr;
    QRect FTextRect;
    TVKD2TextAlign FTextAlign = TVKD2TextAlign::ata_Left;
    int FTextMargin = 0;

private:
    // The built element takes the editor's size, font, lines, alignment and margin.
    void UpdateBuiltElement();
    void DropPrivateDesign();
};

class TVKD2VCLFloatEdit : public TVKD2VCLPrecisionEdit
{
    Q_OBJECT
public:
    explicit TVKD2VCLFloatEdit(QWidget* AOwner = nullptr);

    void SetText(const QString& Value) override;
    bool StdEdit() const { return FStdEdit; }
    void SetStdEdit(bool Value);
    // Blanks (also non-breaking), ",", "." and digits, a sign first: the on-page mode.
    static bool IsPlainNumberText(const QString& Value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void MemoChanged() override;

private:
    bool FStdEdit = false;
};

class TVKD2VCLCheckBoxEdit : public TVKD2VCLCustomEdit
{
    Q_OBJECT
public:
    explicit TVKD2VCLCheckBoxEdit(QWidget* AOwner = nullptr);

    // Appends the drawing element (not owned) and records its state once; its position.
    int AddDrawElement(model::TVKD2Draw* ADrawElement);
    model::TVKD2Draw* DrawElements(int Index) const { return FDrawElements.at(Index); }
    const QStringList& States() const { return FStates; }
    // The next state after the current one (the first when the text is none of them).
    void ClickState();
    QString Text() const { return FText; }
    void SetText(const QString& Value);
    // The private one-page design: duplicates of the drawing elements moved so that
    // their united bounds start at 0,0, each showing the current text (so the copy
    // whose filter matches is drawn). Nil before a drawing element is added.
    model::TVKD2FormulDesign* GetGraphicsDefs() override;
    // Rebuilds the private page (made on first use) and repaints.
    void Update();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent*) override { }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::vector<model::TVKD2Draw*> FDrawElements;
    QStringList FStates;
    QString FText;
    std::unique_ptr<model::TVKD2FormulDesign> FPrivateDesign;
    std::vector<model::TVKD2Draw*> FCopies; // held by the private page
};

} // namespace print
