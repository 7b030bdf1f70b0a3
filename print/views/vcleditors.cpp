/*
 * Implements the in-place editors: page panels that show a copy of a form's element on a private
 * one-page design. The precision editor keeps its text as lines plus a selection, draws caret and
 * highlight from the element's layout, and leaves editing and undo to a hidden memo. Its commands
 * push the state into the memo (UpdateMemo), let the memo act, and pull the result back
 * (UpdateFromMemo); that order matters, since the memo may lag behind. The number editor can show
 * that memo as an ordinary input box, and the check-box editor steps through a list of states
 * instead of taking text.
 */
#include "print/views/vcleditors.h"

#include "model/older/attributes.h"
#include "model/older/classesregister.h"
#include "model/older/formuldesign.h"
#include "model/older/graph.h"
#include "model/older/pagepainter.h"
#include "model/older/repeatelements.h"
#include "model/older/shapes.h"
#include "model/older/textelements.h"
#include "platform/runtime/stringlist.h"
#include "print/page/pagerenderer.h"
#include "render/geometry/geometry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>

namespace print {

namespace {

// Tries "\r\n" before the single characters, so the pair counts as one break. Empty text gives one
// empty line, so the result is never an empty list.
QStringList SplitEditorText(const QString& Value)
{
    // A value ending with a line break keeps an empty last line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return Value.split(breaks);
}

// Tested on the character before the word while scanning back, so "\n", the second half of a line
// break, is the one that must be listed.
bool IsWordStartDelimiter(QChar C)
{
    return QStringView(u" !%)-?]}\n").contains(C);
}

// Tested while scanning forward, where "\r" is the first half of a line break to be met.
bool IsWordEndDelimiter(QChar C)
{
    return QStringView(u" $(-[\\{\r\n").contains(C);
}

} // namespace

// ---------------------------------------------------------------- custom edit

TVKD2VCLCustomEdit::TVKD2VCLCustomEdit(QWidget* AOwner) : TVKD2VCLCustomPagePanel(AOwner)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    FColorOrg = palette().color(QPalette::Window);
}

void TVKD2VCLCustomEdit::Change()
{
    if (OnChange)
        OnChange(this);
}

void TVKD2VCLCustomEdit::Beep()
{
    if (OnBeep)
        OnBeep();
    else
        QApplication::beep();
}

// True means the key is dealt with and the caller must not handle it, even when nobody made use of
// it. Up and Down are routed only when the caller has no use for them itself.
bool TVKD2VCLCustomEdit::RouteSpecialKey(QKeyEvent* event, bool UpDownToViewer)
{
    const int key = event->key();
    const bool always =
        key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
    const bool upDown = UpDownToViewer && (key == Qt::Key_Up || key == Qt::Key_Down);
    if (!always && !upDown)
        return false;
    bool used = false;
    if (OnSpecialKeyDown)
        OnSpecialKeyDown(this, key, used);
    // The parent gets a copy sent directly, and only if the handler left the key unused.
    if (!used && parentWidget()) {
        QKeyEvent copy(event->type(), key, event->modifiers(), event->text());
        QCoreApplication::sendEvent(parentWidget(), &copy);
    }
    return true;
}

void TVKD2VCLCustomEdit::SetBackColor(const QColor& Value)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, Value);
    setPalette(p);
}

void TVKD2VCLCustomEdit::SetBevelWidth(int Value)
{
    // The bevel is made the contents margins, which the panel treats as its border, so the page is
    // laid out inside it.
    FBevelWidth = std::max(0, Value);
    setContentsMargins(FBevelWidth, FBevelWidth, FBevelWidth, FBevelWidth);
    update();
}

void TVKD2VCLCustomEdit::paintEvent(QPaintEvent* event)
{
    TVKD2VCLCustomPagePanel::paintEvent(event);
    if (FBevelWidth > 0) {
        // Drawn after the page, so the bevel lies on top of it.
        QPainter painter(this);
        PaintBevel(painter);
    }
}

void TVKD2VCLCustomEdit::PaintBevel(QPainter& APainter) const
{
    // Lowered: shadow on the top and left edges, light on the bottom and right.
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    const int w = width(), h = height();
    APainter.save();
    APainter.setRenderHint(QPainter::Antialiasing, false);
    // Each pass draws one ring, a pixel further in. The light lines come last and so take the
    // bottom left and top right corners.
    for (int i = 0; i < FBevelWidth; ++i) {
        APainter.setPen(shadow);
        APainter.drawLine(i, i, w - 1 - i, i);
        APainter.drawLine(i, i, i, h - 1 - i);
        APainter.setPen(light);
        APainter.drawLine(i, h - 1 - i, w - 1 - i, h - 1 - i);
        APainter.drawLine(w - 1 - i, i, w - 1 - i, h - 1 - i);
    }
    APainter.restore();
}

void TVKD2VCLCustomEdit::focusInEvent(QFocusEvent* event)
{
    // Read again at each focus gain, so a colour set while the editor was unfocused is the one
    // that focusOutEvent restores.
    FColorOrg = palette().color(QPalette::Window);
    SetBackColor(FColorEdit);
    TVKD2VCLCustomPagePanel::focusInEvent(event);
}

void TVKD2VCLCustomEdit::focusOutEvent(QFocusEvent* event)
{
    SetBackColor(FColorOrg);
    FMouseFocused = false;
    TVKD2VCLCustomPagePanel::focusOutEvent(event);
}

// ---------------------------------------------------------------- hidden memo and menu

THideMemo::THideMemo(QWidget* AEditor) : QPlainTextEdit(AEditor), FEditor(AEditor)
{
    // The memo starts as a text engine only: hidden, of no size and without focus. Its keys are
    // passed on by the editor.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setFocusPolicy(Qt::NoFocus);
    setTabChangesFocus(false);
    setGeometry(0, 0, 0, 0);
    hide();
}

// With WantReturns off, Return is accepted but does nothing, so it neither breaks the line nor
// climbs to the parent.
void THideMemo::keyPressEvent(QKeyEvent* event)
{
    if (!WantReturns && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void THideMemo::wheelEvent(QWheelEvent* event)
{
    // To the parent of the editor's page panel (the viewer's client area): a wheel event
    // sent by hand does not climb to the parents by itself.
    QWidget* panel = FEditor ? FEditor->parentWidget() : nullptr;
    QWidget* viewer = panel && panel->parentWidget() ? panel->parentWidget() : panel;
    if (viewer)
        QCoreApplication::sendEvent(viewer, event);
    else
        event->ignore();
}

// Creates the entries only; the precision editor connects them and UpdatePopupMenu enables them
// before the menu is shown.
TEditPopupMenuEdit::TEditPopupMenuEdit(QWidget* AParent) : QMenu(AParent)
{
    FUndo = addAction(QStringLiteral("Cofnij"));
    FUsun = addAction(QStringLiteral("Usun"));
    FKopiuj = addAction(QStringLiteral("Kopiuj"));
    FWklej = addAction(QStringLiteral("Wklej"));
    FWytnij = addAction(QStringLiteral("Wytnij"));
    addSeparator();
    FZaznaczWszystko = addAction(QStringLiteral("Zaznacz wszystko"));
}

// ---------------------------------------------------------------- precision edit

TVKD2VCLPrecisionEdit::TVKD2VCLPrecisionEdit(QWidget* AOwner) : TVKD2VCLCustomEdit(AOwner)
{
    // One empty line from the start: the position methods index FText by line and rely on at least
    // one entry.
    FText.append(QString());
    hideMemo = new THideMemo(this);
    // FMemoLock is above 0 while the editor itself writes to the memo; only changes made by
    // editing are then reported back through MemoChanged.
    connect(hideMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (FMemoLock == 0)
            MemoChanged();
    });
    setCursor(Qt::IBeamCursor);
    // The flash time covers on and off together, so the timer takes half: 1000 ms gives a tick
    // each 500 ms. The floor of 100 covers a flash time of 0, which means no blinking. Focus
    // starts the timer.
    FCaretTimer = NewPrintTimer(std::max(100, QApplication::cursorFlashTime() / 2), false, [this] { OnCaretTimer(); });
    FPopupMenu = new TEditPopupMenuEdit(this);
    connect(FPopupMenu->FUndo, &QAction::triggered, this, &TVKD2VCLPrecisionEdit::Undo);
    connect(FPopupMenu->FUsun, &QAction::triggered, this, &TVKD2VCLPrecisionEdit::ClearSelection);
    connect(FPopupMenu->FKopiuj, &QAction::triggered, this, &TVKD2VCLPrecisionEdit::CopyToClipboard);
    connect(FPopupMenu->FWklej, &QAction::triggered, this, &TVKD2VCLPrecisionEdit::PasteFromClipboard);
    connect(FPopupMenu->FWytnij, &QAction::triggered, this, &TVKD2VCLPrecisionEdit::CutToClipboard);
    connect(FPopupMenu->FZaznaczWszystko, &QAction::triggered, this, &TVKD2VCLPrecisionEdit::SelectAll);
}

TVKD2VCLPrecisionEdit::~TVKD2VCLPrecisionEdit()
{
    // Keeps a late textChanged from the memo from running MemoChanged on an editor being
    // destroyed.
    FMemoLock++;
}

model::TVKD2FormulDesign* TVKD2VCLPrecisionEdit::GetGraphicsDefs()
{
    return FPrivateDesign.get();
}

// Null before the private page is built or when the copy is not a text element; the layout methods
// then answer zero or nothing.
model::TVKD2TextElement* TVKD2VCLPrecisionEdit::PrivateElement() const
{
    return dynamic_cast<model::TVKD2TextElement*>(FElementCopy);
}

// Builds the private page on first use and afterwards only refreshes text and picture. With
// FTextElement set, the page holds a duplicate of it; otherwise it holds a new element of
// FVKD2TextElementClass, shaped by the editor's own properties. With neither, only the widget is
// repainted.
void TVKD2VCLPrecisionEdit::Update()
{
    if (!FTextElement && !FVKD2TextElementClass) {
        update();
        return;
    }
    if (!FPrivateDesign) {
        SetPageDefID(1);
        FPrivateDesign = std::make_unique<model::TVKD2FormulDesign>();
        platform::TStringList lines;
        if (FTextElement) {
            lines.SetText(
                QStringLiteral(R"(<root><GRAPHICS><PAGEDEF ID="1"><FONT ID="2"></FONT></PAGEDEF></GRAPHICS></root>)"));
        } else {
            // An element of the class, built to the editor's own size and font.
            const model::TVKD2ClassesRegister* classes = model::GraphClassesRegister();
            const QString key = classes ? classes->KeyNameByClass(FVKD2TextElementClass) : QString();
            lines.SetText(QStringLiteral(R"(<root><GRAPHICS><PAGEDEF ID="1"><FONT ID="2"></FONT>)"
                                         R"(<%1 ID="3"></%1></PAGEDEF></GRAPHICS></root>)")
                              .arg(key));
        }
        FPrivateDesign->LoadFromStrings(lines); // errors are left to the empty page
        model::TVKD2PageDefinition* page = FPrivateDesign->PageDefByID(1);
        if (page && FTextElement) {
            FElementCopy = FTextElement->GetDuplicate(true);
            // ID 3 follows page 1 and font 2, and is the ID that RepaintIDs names below.
            FElementCopy->SetID(3);
            FElementCopy->SetFormulDesign(FPrivateDesign.get());
            // The copy keeps the form's layer attribute, which the private design does
            // not list: the form's layers are the ones shown.
            SetVisibleLayersSymbols(AllLayers(dynamic_cast<model::TVKD2FormulDesign*>(FTextElement->FormulDesign())));
            const TRect r = FElementCopy->GetRect(nullptr, false);
            // Brings the copy's top left corner to 0,0: an element at 1500,4000 moves by
            // -1500,-4000.
            FElementCopy->MovePosition({-r.Left, -r.Top});
            page->AddElement(FElementCopy);
        } else if (page) {
            FElementCopy = dynamic_cast<model::TVKD2TextElement*>(page->ElementByID(3));
        }
        UpdatePagePainter();
    }
    // A duplicated element keeps the geometry and font of the form; only a built one follows the
    // editor.
    if (!FTextElement)
        UpdateBuiltElement();
    // The text goes to the copy, so the form's own element is not changed by typing.
    if (FElementCopy)
        FElementCopy->SetText(Text());
    RepaintIDs({3}, true);
    update();
}

// Carries the editor's font, size, alignment and margin over to the built element. It must run
// again whenever one of these changes, which is why the setters and resizeEvent call Update.
void TVKD2VCLPrecisionEdit::UpdateBuiltElement()
{
    model::TVKD2TextElement* e = PrivateElement();
    if (!e || !FPrivateDesign)
        return;
    // Font attribute 2 of the private page, which the built element uses.
    model::TVKD2Font* font = nullptr;
    for (int a = 0; a < e->AttributeCount() && !font; ++a)
        font = dynamic_cast<model::TVKD2Font*>(e->Attributes(a));
    if (font) {
        font->SetFontName(this->font().family());
        model::TFontStyles style = 0;
        if (this->font().bold())
            style |= model::fsBold;
        if (this->font().italic())
            style |= model::fsItalic;
        if (this->font().underline())
            style |= model::fsUnderline;
        if (this->font().strikeOut())
            style |= model::fsStrikeOut;
        font->SetStyle(style);
    }
    // Pixels to logical units: the difference of two converted points drops the offset.
    auto logical = [this](int w, int h) {
        const render::TPoint a = DPToLP(render::TPoint{0, 0});
        const render::TPoint b = DPToLP(render::TPoint{w, h});
        return render::TPoint{b.X - a.X, b.Y - a.Y};
    };
    // An empty FTextRect means the whole area inside the bevel.
    const QSize size = FTextRect.isEmpty() ? contentsRect().size() : FTextRect.size();
    const render::TPoint corner = logical(size.width(), size.height());
    e->SetXY({{0, 0}, corner});
    e->SetDefLineCount(std::max(1, FDefLineCount));
    e->SetFontHeight(logical(0, QFontMetrics(this->font()).height()).Y);
    e->SetAlign(int(FTextAlign));
    // Right and decimal alignment put the margin at index 1, other alignments at index 0; the
    // opposite one is cleared so that nothing stays from an earlier alignment.
    const bool rightSide = FTextAlign == TVKD2TextAlign::ata_Right || FTextAlign == TVKD2TextAlign::ata_Decimal;
    e->SetMargin(0, rightSide ? 0 : FTextMargin);
    e->SetMargin(1, rightSide ? FTextMargin : 0);
    e->Exclude(model::bgs_transform);
}

// The copy lives on the private page, so its pointer is cleared together with the design. The next
// Update builds both anew.
void TVKD2VCLPrecisionEdit::DropPrivateDesign()
{
    FElementCopy = nullptr;
    FPrivateDesign.reset();
}

void TVKD2VCLPrecisionEdit::SetVKD2TextElementClass(model::TVKD2BasicClass Value)
{
    if (Value == FVKD2TextElementClass)
        return;
    FVKD2TextElementClass = Value;
    // The class is written into the private page when it is built, so a change needs a new page.
    // While an element is set the class is only remembered.
    if (!FTextElement) {
        DropPrivateDesign();
        Update();
    }
}

void TVKD2VCLPrecisionEdit::resizeEvent(QResizeEvent* event)
{
    TVKD2VCLCustomEdit::resizeEvent(event);
    // A built element takes its size from the widget and has to be measured again; a duplicate
    // needs only a repaint.
    if (!FTextElement && FPrivateDesign)
        Update();
    else
        update();
}

void TVKD2VCLPrecisionEdit::SetDefLineCount(int Value)
{
    if (Value == FDefLineCount)
        return;
    FDefLineCount = Value;
    if (!FTextElement && FPrivateDesign)
        Update();
}

void TVKD2VCLPrecisionEdit::SetTextRect(const QRect& Value)
{
    if (Value == FTextRect)
        return;
    FTextRect = Value;
    Update();
}

void TVKD2VCLPrecisionEdit::SetTextAlign(TVKD2TextAlign Value)
{
    if (Value == FTextAlign)
        return;
    FTextAlign = Value;
    Update();
}

void TVKD2VCLPrecisionEdit::SetTextMargin(int Value)
{
    if (Value == FTextMargin)
        return;
    FTextMargin = Value;
    Update();
}

// The form in which positions are counted: a line break takes two places, so in "ab\r\ncd" the "c"
// is at 4. FSelStart and FSelLength use this count, while the memo counts a break as one.
QString TVKD2VCLPrecisionEdit::Text() const
{
    return FText.join(QStringLiteral("\r\n"));
}

// Does not touch the memo; the next UpdateMemo carries the text over.
void TVKD2VCLPrecisionEdit::SetText(const QString& Value)
{
    if (Value == Text())
        return;
    FText = SplitEditorText(Value);
    // Setting the start to itself clamps caret and selection to the new, perhaps shorter, text.
    SetSelStart(FSelStart);
    Update();
    Change();
}

int TVKD2VCLPrecisionEdit::CalcTextLineFromTextPosition(int ATextPos) const
{
    int start = 0;
    for (int line = 0; line < FText.size(); ++line) {
        const int end = start + static_cast<int>(FText[line].size());
        if (ATextPos <= end)
            return line;
        start = end + 2;
    }
    return std::max(0, static_cast<int>(FText.size()) - 1);
}

namespace {

// The x of a column on a laid-out line: the character's position, or the pitches summed.
int EdtColumnX(const model::TVKD2TextElement& E, int ALine, int ACol, int ALineX, int ARightEdge)
{
    const render::TPoints chars = E.CharPosition(ALine);
    const std::vector<int32_t> pitches = E.ArrayPitch(ALine);
    if (!chars.empty()) {
        if (ACol < static_cast<int>(chars.size()))
            return chars[ACol].X;
        const int last = static_cast<int>(chars.size()) - 1;
        if (last < static_cast<int>(pitches.size()))
            return chars[last].X + pitches[last];
        return ARightEdge;
    }
    int x = ALineX;
    for (int i = 0; i < ACol && i < static_cast<int>(pitches.size()); ++i)
        x += pitches[i];
    return x;
}

// Past the last pitch the width is 0, so a hit test there compares with the bare column x.
int EdtPitch(const model::TVKD2TextElement& E, int ALine, int ACol)
{
    const std::vector<int32_t> pitches = E.ArrayPitch(ALine);
    return ACol < static_cast<int>(pitches.size()) ? pitches[ACol] : 0;
}

} // namespace

// Gives the logical point at the top of the caret. The line's start is turned back to horizontal
// about the element's corner, moved along to the column, then turned by the element's angle and
// finally by the page's.
render::TPoint TVKD2VCLPrecisionEdit::CalcPointFromTextPosition(int ATextPos) const
{
    const model::TVKD2TextElement* e = PrivateElement();
    if (!e)
        return {};
    const int line = CalcTextLineFromTextPosition(ATextPos);
    int start = 0;
    for (int i = 0; i < line; ++i)
        start += static_cast<int>(FText[i].size()) + 2;
    // A position inside a line break comes out as column -1 of the next line and is clamped to 0.
    const int col = std::clamp(ATextPos - start, 0, static_cast<int>(FText[line].size()));
    const TRect r = const_cast<model::TVKD2TextElement*>(e)->GetRect(nullptr, false);
    const render::TPoint first{r.Left, r.Top};
    render::TPoint p = e->LinePosition(line);
    const bool rotated = e->Angle() + RotateAngle() != 0;
    if (rotated)
        render::RotatePoint(p, first, -e->Angle());
    p.X = EdtColumnX(*e, line, col, p.X, r.Right);
    if (rotated) {
        render::RotatePoint(p, first, e->Angle());
        render::RotatePoint(p, {0, 0}, RotateAngle());
    }
    return p;
}

int TVKD2VCLPrecisionEdit::CalcTextLineFromPoint(render::TPoint APoint) const
{
    const model::TVKD2TextElement* e = PrivateElement();
    if (!e)
        return 0;
    const TRect r = const_cast<model::TVKD2TextElement*>(e)->GetRect(nullptr, false);
    const render::TPoint first{r.Left, r.Top};
    if (e->Angle() + RotateAngle() != 0) {
        // The reverse of CalcPointFromTextPosition: the page's rotation is undone first, then the
        // element's.
        render::RotatePoint(APoint, {0, 0}, -RotateAngle());
        render::RotatePoint(APoint, first, -e->Angle());
    }
    int line = 0;
    for (int i = 0; i < FText.size(); ++i) {
        render::TPoint lp = e->LinePosition(i);
        if (e->Angle() + RotateAngle() != 0)
            render::RotatePoint(lp, first, -e->Angle());
        // Rotating truncates: a point rotated there and back may end up to 2 units short.
        if (lp.Y <= APoint.Y + 2)
            line = i;
    }
    return line;
}

// The reverse of CalcPointFromTextPosition, rounding to the nearer side of a character: on a line
// at x 0 with a first pitch of 200, a point at 90 gives column 0 and one at 110 column 1.
int TVKD2VCLPrecisionEdit::CalcTextPositionFromPoint(render::TPoint APoint) const
{
    const model::TVKD2TextElement* e = PrivateElement();
    if (!e)
        return 0;
    const int line = CalcTextLineFromPoint(APoint);
    const TRect r = const_cast<model::TVKD2TextElement*>(e)->GetRect(nullptr, false);
    const render::TPoint first{r.Left, r.Top};
    render::TPoint lp = e->LinePosition(line);
    if (e->Angle() + RotateAngle() != 0) {
        render::RotatePoint(APoint, {0, 0}, -RotateAngle());
        render::RotatePoint(APoint, first, -e->Angle());
        render::RotatePoint(lp, first, -e->Angle());
    }
    // The column advances while the point lies beyond half of the next character.
    int col = 0;
    const int len = static_cast<int>(FText[line].size());
    while (col < len && APoint.X > EdtColumnX(*e, line, col, lp.X, r.Right) + EdtPitch(*e, line, col) / 2)
        ++col;
    int pos = col;
    // Each earlier line adds its length and two places for its break, as in Text.
    for (int i = 0; i < line; ++i)
        pos += static_cast<int>(FText[i].size()) + 2;
    return pos;
}

// The height of caret and highlight in logical units. More lines than the element is designed for
// share the same space, so the height shrinks: 2 designed lines of 400 showing 4 lines give 200.
int TVKD2VCLPrecisionEdit::CalcFontHeight() const
{
    const model::TVKD2TextElement* e = PrivateElement();
    if (!e)
        return 0;
    const int def = std::max(1, e->DefLineCount());
    int h = e->FontHeight();
    if (h <= 0) {
        const TRect r = const_cast<model::TVKD2TextElement*>(e)->GetRect(nullptr, false);
        // Without a font height of its own, the element's height is split among its designed
        // lines.
        h = (r.Bottom - r.Top) / def;
    }
    const int shown = std::max(e->LineCount(), static_cast<int>(FText.size()));
    if (shown > def)
        h = static_cast<int>(std::lround(double(def) * h / shown));
    return h;
}

int TVKD2VCLPrecisionEdit::CalcLineHeight() const
{
    const model::TVKD2TextElement* e = PrivateElement();
    if (!e)
        return 0;
    const TRect r = const_cast<model::TVKD2TextElement*>(e)->GetRect(nullptr, false);
    // The 1 in the list keeps the divisor above 0.
    const int shown = std::max({e->LineCount(), static_cast<int>(FText.size()), e->DefLineCount(), 1});
    return (r.Bottom - r.Top + 1) / shown;
}

void TVKD2VCLPrecisionEdit::OnCaretTimer()
{
    // Without focus the result is false, so a late tick cannot leave a caret behind.
    FCaretShown = hasFocus() && !FCaretShown;
    update();
}

// One polygon per line that has selected characters; a line break adds none. With "ab\r\ncd",
// start 1 and length 4, the parts are 1 to 2 and 4 to 5.
std::vector<QPolygon> TVKD2VCLPrecisionEdit::SelectionPolygons() const
{
    std::vector<QPolygon> result;
    if (FSelLength <= 0 || !PrivateElement())
        return result;
    const int h = CalcFontHeight();
    const int angle = PrivateElement()->Angle() + RotateAngle();
    // The height runs down the line, turned with it.
    render::TPoint down{0, h};
    if (angle != 0)
        render::RotatePoint(down, {0, 0}, angle);
    auto part = [&](int from, int to) {
        const render::TPoint a = CalcPointFromTextPosition(from);
        const render::TPoint b = CalcPointFromTextPosition(to);
        // Runs along the top from a to b and back along the bottom, so the outline stays right
        // when the text is turned.
        const render::TPoints lp = {a, b, {b.X + down.X, b.Y + down.Y}, {a.X + down.X, a.Y + down.Y}};
        const render::TPoints dp = LPToDP(lp);
        QPolygon poly;
        for (const render::TPoint& p : dp)
            poly << QPoint(p.X, p.Y);
        result.push_back(poly);
    };
    const int end = FSelStart + FSelLength;
    int lineStart = 0;
    for (int line = 0; line < FText.size(); ++line) {
        const int lineEnd = lineStart + static_cast<int>(FText[line].size());
        const int from = std::max(FSelStart, lineStart);
        const int to = std::min(end, lineEnd);
        if (from < to)
            part(from, to);
        lineStart = lineEnd + 2;
        if (lineStart >= end)
            break;
    }
    return result;
}

void TVKD2VCLPrecisionEdit::paintEvent(QPaintEvent* event)
{
    // Calls the page panel directly and skips the custom edit's handler, hence the bevel is
    // painted again here. Highlight and caret follow, since they must lie over the page.
    TVKD2VCLCustomPagePanel::paintEvent(event);
    QPainter painter(this);
    if (FBevelWidth > 0)
        PaintBevel(painter);
    if (!PrivateElement())
        return;
    if (FSelLength > 0 && (!FHideSelection || hasFocus())) {
        // The highlight merged with the inverse of what lies beneath (source or not
        // destination): the text turns light on the highlight. A raster surface only,
        // which the backing store is.
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Highlight));
        painter.setCompositionMode(QPainter::RasterOp_SourceOrNotDestination);
        for (const QPolygon& poly : SelectionPolygons())
            painter.drawPolygon(poly);
        // Back to normal painting, or the caret would be merged with the picture as well.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (hasFocus() && FCaretShown) {
        render::TPoint top = CalcPointFromTextPosition(FSelStart);
        render::TPoint bottom{top.X, top.Y + CalcFontHeight()};
        const int angle = PrivateElement()->Angle() + RotateAngle();
        if (angle != 0) {
            bottom = {0, CalcFontHeight()};
            render::RotatePoint(bottom, {0, 0}, angle);
            bottom = {top.X + bottom.X, top.Y + bottom.Y};
        }
        render::TPoint a = LPToDP(top);
        render::TPoint b = LPToDP(bottom);
        // On the right edge the caret moves one pixel in, so it shows.
        if (a.X >= width() - 1) {
            a.X = width() - 2;
            b.X = width() - 2;
        }
        painter.setPen(QPen(palette().color(QPalette::Text), 1));
        painter.drawLine(a.X, a.Y, b.X, b.Y);
    }
}

void TVKD2VCLPrecisionEdit::focusOutEvent(QFocusEvent* event)
{
    FCaretTimer->Stop();
    FCaretShown = false;
    TVKD2VCLCustomEdit::focusOutEvent(event);
    update();
}

// Translates a position in Text to the memo's count, where a break is one character. In "ab\r\ncd"
// position 4 becomes 3, and 3, inside the pair, becomes 2.
int TVKD2VCLPrecisionEdit::MemoPosFromTextPos(const QString& AText, int ATextPos)
{
    int memo = 0;
    for (int i = 0; i < ATextPos && i < AText.size(); ++i) {
        if (AText[i] == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n') {
            // The pair is one memo character; a position between them stays before it.
            if (i + 1 < ATextPos)
                ++memo;
            ++i;
            continue;
        }
        ++memo;
    }
    return memo;
}

// The way back: in "ab\ncd" memo position 3 becomes 4, as the break before it counts twice.
int TVKD2VCLPrecisionEdit::TextPosFromMemoPos(const QString& AMemoText, int AMemoPos)
{
    int pos = 0;
    for (int i = 0; i < AMemoPos && i < AMemoText.size(); ++i)
        pos += AMemoText[i] == u'\n' ? 2 : 1;
    return pos;
}

// Keeps the selection within the text: with 10 characters and 4 selected, a start of 8 leaves 2
// selected. A caller who wants a bare caret has to clear the length as well.
void TVKD2VCLPrecisionEdit::SetSelStart(int Value)
{
    const int len = Text().size();
    FSelStart = std::clamp(Value, 0, len);
    FSelLength = std::clamp(FSelLength, 0, len - FSelStart);
    update();
}

void TVKD2VCLPrecisionEdit::SetSelLength(int Value)
{
    FSelLength = std::clamp(Value, 0, static_cast<int>(Text().size()) - FSelStart);
    update();
}

QString TVKD2VCLPrecisionEdit::SelText() const
{
    return Text().mid(FSelStart, FSelLength);
}

// Replaces the selection and leaves the inserted text selected, with the start where it was.
void TVKD2VCLPrecisionEdit::SetSelText(const QString& Value)
{
    const QString text = Text();
    const int start = FSelStart;
    const QString next = text.left(start) + Value + text.mid(start + FSelLength);
    FText = SplitEditorText(next);
    FSelStart = start;
    FSelLength = static_cast<int>(Value.size());
    Update();
    Change();
}

void TVKD2VCLPrecisionEdit::SetTextElement(model::TVKD2TextElement* Value)
{
    if (Value == FTextElement)
        return;
    FTextElement = Value;
    // A new element: a new private page.
    DropPrivateDesign();
    if (FTextElement) {
        SetText(FTextElement->GetText());
        // Needed although SetText updates too, because that returns early when the new element has
        // the same text.
        Update();
    }
}

int TVKD2VCLPrecisionEdit::MaxLines() const
{
    return LimitElement() ? LimitElement()->MaxLines() : 0;
}

// True for a limit of one line, or for no limit (0) and at most one designed line. No limit with 3
// designed lines is multi-line. Without an element the answer is true.
bool TVKD2VCLPrecisionEdit::OneLine() const
{
    const int lines = std::max({MaxLines(), LimitElement() ? LimitElement()->DefLineCount() : 1, 1});
    return MaxLines() == 1 || (MaxLines() == 0 && lines <= 1);
}

int TVKD2VCLPrecisionEdit::MaxChars() const
{
    return LimitElement() ? LimitElement()->MaxChars() : 0;
}

// -1 means no limit, which callers must tell apart from 0, no room. Selected characters count as
// free, since typing replaces them: a full limit of 10 with 3 selected leaves 3.
int TVKD2VCLPrecisionEdit::RoomForChars() const
{
    if (MaxChars() <= 0)
        return -1;
    return std::max(0, MaxChars() - (static_cast<int>(Text().size()) - FSelLength));
}

// Makes the memo's text and cursor match the editor. Each command runs it first, because the
// setters and the mouse change only the editor's state.
void TVKD2VCLPrecisionEdit::UpdateMemo()
{
    const QString memoText = FText.join(u'\n');
    const QString editorText = Text();
    bool changed = false;
    // Written only when it differs, as setPlainText also clears the memo's undo history.
    if (hideMemo->toPlainText() != memoText) {
        // Without the lock, textChanged would pull the memo's reset cursor into the editor before
        // the selection below is put back.
        FMemoLock++;
        hideMemo->setPlainText(memoText);
        FMemoLock--;
        changed = true;
    }
    const int anchor = MemoPosFromTextPos(editorText, FSelStart);
    const int pos = MemoPosFromTextPos(editorText, FSelStart + FSelLength);
    QTextCursor cursor = hideMemo->textCursor();
    if (cursor.anchor() != anchor || cursor.position() != pos) {
        cursor.setPosition(anchor);
        cursor.setPosition(pos, QTextCursor::KeepAnchor);
        FMemoLock++;
        hideMemo->setTextCursor(cursor);
        FMemoLock--;
    }
    // Reported once, when text and cursor both agree with the editor again.
    if (changed)
        MemoChanged();
}

// Takes text and selection over from the memo and redraws. It does not call Change: an edit
// reports itself through the memo's textChanged, while a mere caret move is no change.
void TVKD2VCLPrecisionEdit::UpdateFromMemo()
{
    const QString memoText = hideMemo->toPlainText();
    const QStringList lines = memoText.split(u'\n');
    if (lines != FText)
        FText = lines;
    const QTextCursor cursor = hideMemo->textCursor();
    // Start and end come in ascending order whichever way the selection was made, so the length is
    // not negative.
    const int a = TextPosFromMemoPos(memoText, cursor.selectionStart());
    const int b = TextPosFromMemoPos(memoText, cursor.selectionEnd());
    FSelStart = a;
    FSelLength = b - a;
    Update();
}

void TVKD2VCLPrecisionEdit::MemoChanged()
{
    UpdateFromMemo();
    Change();
}

void TVKD2VCLPrecisionEdit::ClearSelection()
{
    UpdateMemo();
    // textCursor returns a copy, yet it edits the memo's own document, and the step can be undone.
    hideMemo->textCursor().removeSelectedText();
    UpdateFromMemo();
}

void TVKD2VCLPrecisionEdit::CopyToClipboard()
{
    UpdateMemo();
    // Without a selection the clipboard keeps what it holds.
    if (FSelLength > 0)
        QApplication::clipboard()->setText(SelText());
}

void TVKD2VCLPrecisionEdit::CutToClipboard()
{
    // Copying has to come first, as clearing takes the selection away.
    CopyToClipboard();
    ClearSelection();
}

void TVKD2VCLPrecisionEdit::PasteFromClipboard()
{
    UpdateMemo();
    // Plain text only; what does not fit the element's limit is left out.
    QString pasted = QApplication::clipboard()->text();
    // The memo's form of a break, which also lets the loops below look for one character only.
    pasted.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    int room = RoomForChars();
    if (room >= 0) {
        QString fitted;
        for (QChar c : pasted) {
            // A break takes two places in Text and costs as much: with room for 3, "a\nbc" is cut
            // to "a\n". A break that finds only one place left ends the text.
            const int cost = c == u'\n' ? 2 : 1;
            if (cost > room)
                break;
            room -= cost;
            fitted.append(c);
        }
        pasted = fitted;
    }
    if (MaxLines() > 0) {
        // Line breaks beyond the element's lines are dropped with the rest of the text.
        const int breaksLeft =
            MaxLines() - static_cast<int>(FText.size()) + static_cast<int>(SelText().count(QStringLiteral("\r\n")));
        int seen = 0;
        for (int i = 0; i < pasted.size(); ++i)
            if (pasted[i] == u'\n' && ++seen > breaksLeft) {
                pasted.truncate(i);
                break;
            }
    }
    hideMemo->textCursor().insertText(pasted);
    UpdateFromMemo();
}

void TVKD2VCLPrecisionEdit::SelectAll()
{
    UpdateMemo();
    hideMemo->selectAll();
    UpdateFromMemo();
}

void TVKD2VCLPrecisionEdit::Undo()
{
    // While the texts agree the history stays intact. After a SetText the memo is refilled here,
    // and nothing is left to undo.
    UpdateMemo();
    hideMemo->undo();
    UpdateFromMemo();
}

// Widens from the caret to the nearest delimiter on both sides, using a different set for each. In
// "cena 12" with the caret at 6 it selects 5 to 7, the "12".
void TVKD2VCLPrecisionEdit::SelectWordAtCaret()
{
    const QString text = Text();
    int start = std::clamp(FSelStart, 0, static_cast<int>(text.size()));
    int end = start;
    while (start > 0 && !IsWordStartDelimiter(text[start - 1]))
        --start;
    while (end < text.size() && !IsWordEndDelimiter(text[end]))
        ++end;
    FSelStart = start;
    FSelLength = end - start;
    UpdateMemo();
    update();
}

void TVKD2VCLPrecisionEdit::UpdatePopupMenu()
{
    // Undo is offered from the memo's history, so the memo must hold the current text first.
    UpdateMemo();
    const bool selected = FSelLength > 0;
    FPopupMenu->FUndo->setEnabled(hideMemo->document()->isUndoAvailable());
    FPopupMenu->FUsun->setEnabled(selected);
    FPopupMenu->FKopiuj->setEnabled(selected);
    FPopupMenu->FWytnij->setEnabled(selected);
    FPopupMenu->FZaznaczWszystko->setEnabled(!Text().isEmpty());
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    FPopupMenu->FWklej->setEnabled(clip && clip->hasText() && !clip->text().isEmpty());
}

// Order counts here: routed keys leave first, then the limits are checked, and only what passes
// reaches the memo. Up and Down are routed in one-line fields and move the caret in others.
void TVKD2VCLPrecisionEdit::keyPressEvent(QKeyEvent* event)
{
    UpdateMemo();
    if (RouteSpecialKey(event, OneLine()))
        return;
    if (!hasFocus() && isEnabled())
        setFocus(Qt::OtherFocusReason);
    const QString typed = event->text();
    const bool isEnter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Backspace, Delete and the arrows have no printable text, so the limits below do not stop
    // them in a full field.
    const bool isChar = !typed.isEmpty() && typed[0].isPrint();
    // Without a limiting element nothing can be typed, but the caret still moves.
    if ((isEnter || isChar) && !LimitElement())
        return;
    if (isEnter) {
        if (MaxLines() > 0 && FText.size() >= MaxLines()) {
            Beep();
            return;
        }
        // A break needs two free places; a negative room means no limit and passes.
        if (RoomForChars() >= 0 && RoomForChars() < 2)
            return;
    } else if (isChar && RoomForChars() == 0) {
        return;
    }
    // Keep Ctrl+V to the plain-text, limited paste.
    if (event->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
        return;
    }
    hideMemo->KeyDown(event);
    // Needed even when textChanged has already brought the text over, because a caret move sends
    // no such signal.
    UpdateFromMemo();
}

void TVKD2VCLPrecisionEdit::keyReleaseEvent(QKeyEvent* event)
{
    hideMemo->KeyUp(event);
}

void TVKD2VCLPrecisionEdit::mousePressEvent(QMouseEvent* event)
{
    if (FDbClick)
        return;
    if (!hasFocus()) {
        // Set before setFocus, whose focusInEvent then leaves the memo alone; the caret is placed
        // below and the memo matched after that.
        FMouseFocused = true;
        setFocus(Qt::MouseFocusReason);
    }
    if (event->button() == Qt::LeftButton && PrivateElement()) {
        const int pos = CalcTextPositionFromPoint(
            DPToLP(render::TPoint{event->position().toPoint().x(), event->position().toPoint().y()}));
        // Cleared first, or SetSelStart would carry the former selection to the new place.
        FSelLength = 0;
        SetSelStart(pos);
        // The fixed end of a selection made by dragging; mouseMoveEvent measures from here.
        FZazStart = FSelStart;
        FZaznaczanie = true;
        UpdateMemo();
    }
    // The right button leaves caret and selection in place, so the menu acts on what was selected.
    if (event->button() == Qt::RightButton) {
        UpdatePopupMenu();
        FPopupMenu->popup(event->globalPosition().toPoint());
    }
}

void TVKD2VCLPrecisionEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (!FZaznaczanie || !(event->buttons() & Qt::LeftButton))
        return;
    const int pos = CalcTextPositionFromPoint(
        DPToLP(render::TPoint{event->position().toPoint().x(), event->position().toPoint().y()}));
    // Dragging may go either way: from 5 back to 2 gives start 2 and length 3.
    FSelStart = std::min(FZazStart, pos);
    FSelLength = std::abs(pos - FZazStart);
    UpdateMemo();
    update();
}

void TVKD2VCLPrecisionEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        FDbClick = false;
        FZaznaczanie = false;
    }
}

void TVKD2VCLPrecisionEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Makes further presses be ignored until the left button is released. The word is looked up at
    // the caret, which the first press has placed.
    FDbClick = true;
    SelectWordAtCaret();
}

void TVKD2VCLPrecisionEdit::focusInEvent(QFocusEvent* event)
{
    TVKD2VCLCustomEdit::focusInEvent(event);
    // The caret shows at once instead of waiting for the first tick.
    FCaretShown = true;
    FCaretTimer->Start();
    if (!FMouseFocused)
        UpdateMemo();
}

// ---------------------------------------------------------------- float edit

TVKD2VCLFloatEdit::TVKD2VCLFloatEdit(QWidget* AOwner) : TVKD2VCLPrecisionEdit(AOwner)
{ }

// Checks characters, not the number's form: digits, spaces, the no-break space, commas and points
// may stand anywhere, a sign only in front. "-1 234,50" and empty text pass, "5-" does not.
bool TVKD2VCLFloatEdit::IsPlainNumberText(const QString& Value)
{
    for (int i = 0; i < Value.size(); ++i) {
        const QChar c = Value[i];
        if (c == u' ' || c == u',' || c == u'.' || c == QChar(0xA0) || (c >= u'0' && c <= u'9'))
            continue;
        if (i == 0 && (c == u'+' || c == u'-'))
            continue;
        return false;
    }
    return true;
}

void TVKD2VCLFloatEdit::SetText(const QString& Value)
{
    if (Value == Text())
        return;
    // With the memo on display the text goes straight into it, under the lock so that Change is
    // called once.
    if (FStdEdit) {
        FText = SplitEditorText(Value);
        FMemoLock++;
        hideMemo->setPlainText(FText.join(u'\n'));
        FMemoLock--;
        Change();
        return;
    }
    TVKD2VCLPrecisionEdit::SetText(Value);
    // Queued, so the switch happens after the current call has finished. Tied to this object, it
    // is dropped if the editor is destroyed first.
    if (!IsPlainNumberText(Value))
        QMetaObject::invokeMethod(
            this, [this] { SetStdEdit(true); }, Qt::QueuedConnection);
}

// Switches between drawing on the private page and typing into the visible memo, which then covers
// the whole editor.
void TVKD2VCLFloatEdit::SetStdEdit(bool Value)
{
    if (Value == FStdEdit)
        return;
    // Done before the flag changes, since MemoChanged acts differently in the two modes.
    UpdateMemo();
    FStdEdit = Value;
    if (Value) {
        hideMemo->setFrameShape(QFrame::StyledPanel);
        QPalette p = hideMemo->palette();
        p.setColor(QPalette::Base, FColorEdit);
        hideMemo->setPalette(p);
        hideMemo->setGeometry(rect());
        hideMemo->WantReturns = !OneLine();
        // The element's font, as high as the box: what is typed looks like the field.
        model::TVKD2Font* attr = nullptr;
        model::TVKD2TextElement* element = LimitElement();
        for (int a = 0; element && a < element->AttributeCount() && !attr; ++a)
            attr = dynamic_cast<model::TVKD2Font*>(element->Attributes(a));
        if (attr) {
            QFont font(attr->FontName());
            font.setBold(attr->Style() & model::fsBold);
            font.setItalic(attr->Style() & model::fsItalic);
            font.setUnderline(attr->Style() & model::fsUnderline);
            font.setStrikeOut(attr->Style() & model::fsStrikeOut);
            const int client = std::max(1, hideMemo->contentsRect().height());
            // A first size only to measure by; the next step scales it so that the line fits: a
            // client height of 20 with a line spacing of 25 gives 20 * 20 / 25 = 16.
            font.setPixelSize(client);
            // The line (ascent, descent and leading) fills the client height.
            const int line = std::max(1, QFontMetrics(font).lineSpacing());
            font.setPixelSize(std::max(1, client * client / line));
            hideMemo->setFont(font);
            const model::TColor c = attr->Color();
            // The lowest byte is red, then green, then blue, so 0x0000FF is red.
            p.setColor(QPalette::Text, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
            hideMemo->setPalette(p);
        }
        hideMemo->setFocusPolicy(Qt::StrongFocus);
        hideMemo->show();
        // Focus is passed on only if the editor has it, so a switch in the background takes it
        // from nobody.
        if (hasFocus())
            hideMemo->setFocus(Qt::OtherFocusReason);
    } else {
        hideMemo->hide();
        // Back to the state set in THideMemo's constructor, so that keys passed on by the editor
        // work as before.
        hideMemo->WantReturns = true;
        hideMemo->setFocusPolicy(Qt::NoFocus);
        hideMemo->setFrameShape(QFrame::NoFrame);
        hideMemo->setGeometry(0, 0, 0, 0);
    }
}

void TVKD2VCLFloatEdit::keyPressEvent(QKeyEvent* event)
{
    // The key only opens the memo; the sign itself is not entered.
    if (!FStdEdit && event->text() == QStringLiteral("=")) {
        SetStdEdit(true);
        return;
    }
    TVKD2VCLPrecisionEdit::keyPressEvent(event);
}

void TVKD2VCLFloatEdit::resizeEvent(QResizeEvent* event)
{
    TVKD2VCLPrecisionEdit::resizeEvent(event);
    if (FStdEdit)
        hideMemo->setGeometry(rect());
}

void TVKD2VCLFloatEdit::MemoChanged()
{
    if (!FStdEdit) {
        TVKD2VCLPrecisionEdit::MemoChanged();
        return;
    }
    // The visible memo shows the text itself, so only FText follows, without redrawing the private
    // page.
    FText = hideMemo->toPlainText().split(u'\n');
    Change();
}

// ---------------------------------------------------------------- check-box edit

TVKD2VCLCheckBoxEdit::TVKD2VCLCheckBoxEdit(QWidget* AOwner) : TVKD2VCLCustomEdit(AOwner)
{ }

// Keeps a pointer to the form's element and answers its index. Equal states are listed once, and
// the order in which they were first added is the order of clicking.
int TVKD2VCLCheckBoxEdit::AddDrawElement(model::TVKD2Draw* ADrawElement)
{
    FDrawElements.push_back(ADrawElement);
    const QString state = ADrawElement->VisibleFilter() + u'=' + ADrawElement->FilterName();
    if (!FStates.contains(state))
        FStates.append(state);
    return static_cast<int>(FDrawElements.size()) - 1;
}

// Goes to the state after the current one and from the last back to the first: with two states the
// second gives index (1 + 1) % 2 = 0. A text that matches none starts at the first.
void TVKD2VCLCheckBoxEdit::ClickState()
{
    if (!isEnabled() || FStates.isEmpty())
        return;
    // A state is "value=name"; the part before the sign is what becomes the text.
    auto nameOf = [](const QString& state) { return state.left(state.indexOf(u'=')); };
    int next = 0;
    for (int i = 0; i < FStates.size(); ++i)
        if (nameOf(FStates[i]) == FText) {
            next = (i + 1) % FStates.size();
            break;
        }
    SetText(nameOf(FStates[next]));
}

void TVKD2VCLCheckBoxEdit::SetText(const QString& Value)
{
    if (Value == FText)
        return;
    FText = Value;
    Update();
    Change();
}

model::TVKD2FormulDesign* TVKD2VCLCheckBoxEdit::GetGraphicsDefs()
{
    return FPrivateDesign.get();
}

// Copies the draw elements to a private page and hands each copy the current text. The copies are
// made again when their number differs from that of the elements, for example after
// AddDrawElement.
void TVKD2VCLCheckBoxEdit::Update()
{
    if (!FPrivateDesign && !FDrawElements.empty()) {
        SetPageDefID(1);
        FPrivateDesign = std::make_unique<model::TVKD2FormulDesign>();
        platform::TStringList lines;
        lines.SetText(
            QStringLiteral(R"(<root><GRAPHICS><PAGEDEF ID="1"><FONT ID="2"></FONT></PAGEDEF></GRAPHICS></root>)"));
        FPrivateDesign->LoadFromStrings(lines); // errors are left to the empty page
    }
    model::TVKD2PageDefinition* page = FPrivateDesign ? FPrivateDesign->PageDefByID(1) : nullptr;
    if (page && FCopies.size() != FDrawElements.size()) {
        for (model::TVKD2Draw* copy : FCopies)
            page->ElementRemove(copy);
        FCopies.clear();
        render::TPoints corners;
        for (model::TVKD2Draw* draw : FDrawElements) {
            const TRect r = draw->GetRect(nullptr, false);
            corners.push_back({r.Left, r.Top});
            corners.push_back({r.Right, r.Bottom});
        }
        // All copies move by the corner of the common bounds, which keeps their places relative to
        // each other: with bounds from 1000,2000, an element at 1200,2000 lands at 200,0.
        const TRect united = render::PointsBoundsRect(corners);
        // IDs 1 and 2 are taken by the page and its font.
        int id = 3;
        for (model::TVKD2Draw* draw : FDrawElements) {
            auto* copy = dynamic_cast<model::TVKD2Draw*>(draw->GetDuplicate(true));
            if (!copy)
                continue;
            copy->SetID(id++);
            // The copy keeps the form's design: the figure it draws is found there. Its
            // text is the editor's, never the document's.
            copy->SetFormulDesign(draw->FormulDesign());
            copy->Include(model::bgs_NoTextChange);
            copy->MovePosition({-united.Left, -united.Top});
            page->AddElement(copy);
            FCopies.push_back(copy);
        }
        // The copies keep the form's layer attributes: the form's layers are the ones shown.
        SetVisibleLayersSymbols(
            AllLayers(dynamic_cast<model::TVKD2FormulDesign*>(FDrawElements.front()->FormulDesign())));
        UpdatePagePainter();
    }
    for (model::TVKD2Draw* copy : FCopies)
        copy->SetText(FText);
    // Records the page anew; without it the former state would still be replayed.
    if (model::TVKD2PagePainter* painter = PagePainter())
        painter->Update();
    update();
}

void TVKD2VCLCheckBoxEdit::keyPressEvent(QKeyEvent* event)
{
    // There is no caret to move, so Up and Down are routed as well; a key that is not routed steps
    // the state.
    if (RouteSpecialKey(event, true))
        return;
    ClickState();
}

// Only takes the focus; the state changes on release.
void TVKD2VCLCheckBoxEdit::mousePressEvent(QMouseEvent*)
{
    if (FDbClick)
        return;
    if (!hasFocus()) {
        FMouseFocused = true;
        setFocus(Qt::MouseFocusReason);
    }
}

void TVKD2VCLCheckBoxEdit::mouseReleaseEvent(QMouseEvent* event)
{
    FDbClick = false;
    // Releasing outside the editor cancels the click.
    if (rect().contains(event->position().toPoint()))
        ClickState();
}

void TVKD2VCLCheckBoxEdit::mouseDoubleClickEvent(QMouseEvent*)
{
    // The second press of a double click arrives here; its release still steps the state, so a
    // double click counts as two clicks.
    FDbClick = true;
}

} // namespace print
