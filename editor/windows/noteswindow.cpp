/*
 * Builds the notes dialog: note objects are copied into editable panels, and the edits are written
 * back when the user accepts. ReArrange creates a panel per usable note, sizes it from its
 * measured text and then sizes the window, so placing the window has to come after it. Typed text
 * lives in the memos until Save compares it with the stored text, which is why cancelling leaves
 * the notes as they were. ShowNotesWindow runs these steps in order and hands the window to the
 * modal call.
 */
#include "editor/windows/noteswindow.h"

#include "core/ui/shellutils.h"
#include "editor/controls/htmlmemo.h"
#include "editor/controls/resourceform.h"
#include "editor/controls/timersource.h"
#include "editor/windows/fieldwindows.h"
#include "editor/windows/placement.h"
#include "model/newer/notes.h"
#include "platform/os/uiservices.h"
#include "platform/os/windowhandles.h"
#include "platform/runtime/text.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace editor {

namespace {

// In pixels; ReArrange also derives the spare room below a measured text from it.
constexpr int kNotesFontSize = 12;

QFont NotesFont(const QFont& Base)
{
    QFont font = Base;
    font.setPixelSize(kNotesFontSize);
    return font;
}

// Gives null for an item that is null or of another implementation; ReArrange and GetNote skip
// such items.
model::TVKD5Note* NotesAsNote(const platform::IntfPtr<model::IVKD5Note>& Item)
{
    return dynamic_cast<model::TVKD5Note*>(Item.Get());
}

} // namespace

// On a screen from 0 to 1080, a control ending at 1000 and a window 176 high give top 1003; the
// end at 1179 is too low, so top becomes 904 and the window may cover the control. The left edge
// follows the control and is not limited to the screen.
QRect NotesWindowPlacement(const QRectF& ControlRect, const QRect& Screen, const QSize& WindowSize)
{
    const int left = qRound(ControlRect.left());
    int top = qRound(ControlRect.bottom()) + 3;
    int height = WindowSize.height();
    const int screenBottom = Screen.y() + Screen.height();
    if (top + height > screenBottom)
        top = screenBottom - height;
    // Tested after the move up, because that move is what pushes a tall window above the screen:
    // 1200 high on 1080 gives top -120, corrected here to 0 with height 1080.
    if (top < Screen.y()) {
        top = Screen.y();
        height = Screen.height();
    }
    return QRect(left, top, WindowSize.width(), height);
}

// --- TNoteControl ---------------------------------------------------------------------

TNoteControl::TNoteControl(QWidget* Parent) : QWidget(Parent)
{
    FHeader = new QToolButton(this);
    FHeader->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FHeader->setArrowType(Qt::DownArrow);
    FHeader->setAutoRaise(true);
    FHeader->setCheckable(true);
    FHeader->setChecked(true);
    FHeader->setFocusPolicy(Qt::NoFocus);
    FHeader->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FHeader->setFixedHeight(kHeaderHeight);
    // The clicked signal comes from the user's click and not from setChecked, so SetIsExpanded can
    // set the button's state without calling itself again.
    connect(FHeader, &QToolButton::clicked, this, [this](bool Checked) { SetIsExpanded(Checked); });
    Memo = new THTMLMemo(this);
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo->SetOnEditEnter([this](QObject*) { MemoEnter(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FHeader);
    layout->addWidget(Memo, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ApplyHeight();
}

TNoteControl::~TNoteControl() = default;

QString TNoteControl::Text() const
{
    return FHeader->text();
}

void TNoteControl::SetText(const QString& Value)
{
    FHeader->setText(Value);
}

void TNoteControl::SetClientHeight(float Value)
{
    FClientHeight = Value;
    ApplyHeight();
}

void TNoteControl::SetIsExpanded(bool Value)
{
    FExpanded = Value;
    FHeader->setChecked(Value);
    FHeader->setArrowType(Value ? Qt::DownArrow : Qt::RightArrow);
    Memo->setVisible(Value);
    ApplyHeight();
}

// The panel's height is fixed, so the layout cannot stretch it. With the initial body height of 60
// it is 85 unfolded and 25 folded; rounding up keeps a fractional text height from being cut.
void TNoteControl::ApplyHeight()
{
    setFixedHeight(kHeaderHeight + (FExpanded ? qCeil(FClientHeight) : 0));
}

bool TNoteControl::EditingReadOnly() const
{
    return Memo->isReadOnly();
}

void TNoteControl::SetEditingReadOnly(bool Value)
{
    Memo->setReadOnly(Value);
}

float TNoteControl::TextHeight() const
{
    // The memo's text area: the panel's width less the memo's frame and margins.
    const qreal margins = 2 * (Memo->frameWidth() + Memo->document()->documentMargin());
    // The parent's width is used because a new panel has not been laid out yet and its own width
    // means nothing; ReArrange sizes the parent beforehand for this reason.
    const qreal panelWidth = parentWidget() ? parentWidget()->width() : this->width();
    const qreal width = std::max<qreal>(1, panelWidth - margins);
    const QRectF bounds = QFontMetricsF(Memo->font())
                              .boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                                            Memo->GetEditText());
    // The memo's frame and margins above and below the text belong to the height.
    return float(bounds.height() + margins);
}

// Makes room for typing when the memo is entered. The body grows but does not shrink, so a larger
// height already set stays.
void TNoteControl::MemoEnter()
{
    // pixelSize is -1 for a font set in points, hence the fallback to the point size.
    const float fontSize = float(Memo->font().pixelSize() > 0 ? Memo->font().pixelSize() : Memo->font().pointSizeF());
    if (!Memo->GetEditText().isEmpty()) {
        // With a 12 pixel font and a measured height of 40 this asks for 40 + 8.4 + 60 = 108.4,
        // leaving about five font sizes free below the text.
        const float needed = TextHeight() + 0.7f * fontSize + 5 * fontSize;
        if (FClientHeight < needed)
            SetClientHeight(needed);
    } else if (FClientHeight < 80) {
        SetClientHeight(80);
    }
}

// --- TFMNotesForm ---------------------------------------------------------------------

TFMNotesForm::TFMNotesForm(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("FMNotesForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pTop = new QWidget(this);
    pTop->setFixedHeight(33);
    Label1 = new QLabel(QStringLiteral("Szukaj:"), pTop);
    Label1->setFont(NotesFont(font()));
    Label1->move(8, 8);
    FindEdit = new QLineEdit(pTop);
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    FindEdit->setGeometry(56, 6, 121, 22);
    layout->addWidget(pTop);

    VertScrollBox = new QScrollArea(this);
    VertScrollBox->setObjectName(QStringLiteral("VertScrollBox"));
    SetStyleName(VertScrollBox, QStringLiteral("scrollboxstyle"));
    VertScrollBox->setWidgetResizable(true);
    VertScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    VertScrollBox->setFrameShape(QFrame::NoFrame);
    FNotesArea = new QWidget;
    FNotesLayout = new QVBoxLayout(FNotesArea);
    FNotesLayout->setContentsMargins(0, 0, 0, 0);
    FNotesLayout->setSpacing(0);
    // The stretch stays the last layout item and takes the spare height, keeping the panels
    // together at the top.
    FNotesLayout->addStretch(1);
    VertScrollBox->setWidget(FNotesArea);
    layout->addWidget(VertScrollBox, 1);

    pBottom = new QWidget(this);
    pBottom->setFixedHeight(36);
    bOK = new QPushButton(QStringLiteral("Akceptuj"), pBottom);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setGeometry(8, 8, 80, 22);
    SetStyleName(bOK, QStringLiteral("AcceptButton"));
    Button1 = new QPushButton(QStringLiteral("Anuluj"), pBottom);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(96, 8, 80, 22);
    SetStyleName(Button1, QStringLiteral("CancelButton"));
    // An auto-default button would be pressed by Enter in the search field, closing the dialog in
    // the middle of a search.
    bOK->setAutoDefault(false);
    Button1->setAutoDefault(false);
    // Save comes before accept, so the notes already hold the new texts when the modal call
    // returns.
    connect(bOK, &QPushButton::clicked, this, [this] {
        Save();
        accept();
    });
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(pBottom);
    resize(364, 176);

    // The timer stops itself before searching, so one change of the phrase does not lead to
    // repeated searches.
    FindTimer = NewEditorTimer(true, [this] {
        FindTimer->Stop();
        Search();
    });
    connect(FindEdit, &QLineEdit::textChanged, this, [this] { FindTimer->Start(100); });
}

TFMNotesForm::~TFMNotesForm() = default;

// Existing panels keep showing the previous list until ReArrange is called.
void TFMNotesForm::SetNotesList(model::IVKD5NotesList* Value)
{
    if (FNotesList.Get() != Value)
        FNotesList = Value;
}

// The memos are refilled from the stored notes, so typed text that has not gone through Save is
// lost here.
void TFMNotesForm::ReArrange(const QStringList& IDs, bool KeepHeight)
{
    setUpdatesEnabled(false);
    // 1. The old panels go.
    for (TNoteControl* panel : FNoteControlList)
        delete panel;
    FNoteControlList.clear();
    float total = 0;
    TNoteControl* target = nullptr;
    const int count = FNotesList ? FNotesList->Count() : 0;
    // The memo's width is the scroll box's, known before the panels are laid out.
    const int areaWidth = width() - VertScrollBox->verticalScrollBar()->sizeHint().width();
    FNotesArea->resize(std::max(1, areaWidth), FNotesArea->height());
    // 2. One panel per note.
    for (int i = 0; i < count; ++i) {
        const platform::IntfPtr<model::IVKD5Note> item = FNotesList->Items(i);
        if (!NotesAsNote(item))
            continue;
        auto* panel = new TNoteControl(FNotesArea);
        FNoteControlList.append(panel);
        panel->SetEditingReadOnly(FEditingReadOnly);
        panel->setFont(NotesFont(panel->font()));
        panel->Memo->setFont(NotesFont(panel->Memo->font()));
        panel->RNote = item;
        panel->Memo->SetEditText(item->GetText());
        panel->Memo->moveCursor(QTextCursor::Start);
        // Inserted just before the closing stretch, which keeps the panels in list order.
        FNotesLayout->insertWidget(FNotesLayout->count() - 1, panel);
        panel->SetText(item->GetCaption());
        const bool wanted = IDs.contains(item->GetID());
        // A wanted note opens even when empty, ready for typing, while other empty notes start
        // folded. A wanted panel keeps the default body height here; MemoEnter can enlarge it.
        panel->SetIsExpanded(wanted || !item->GetText().isEmpty());
        if (wanted) {
            target = panel;
        } else if (panel->IsExpanded()) {
            panel->SetClientHeight(panel->TextHeight() + 0.7f * kNotesFontSize);
        }
        // The fixed height takes effect at once, so it can be summed before any layout pass.
        total += float(panel->height());
    }
    // 3. The wanted note takes the focus, the caret at its start.
    if (target && target->Memo->focusPolicy() != Qt::NoFocus) {
        target->Memo->setFocus();
        target->Memo->SetEditSelStart(0);
    }
    // 4. The window takes the notes' height, up to the cap.
    if (!KeepHeight) {
        pTop->setVisible(FNoteControlList.size() > 2);
        total = std::min<float>(total, kMaxNotesHeight);
        // isHidden reports an explicit hide, whereas isVisible would also be false for a window
        // not shown yet. Three folded notes give 33 + 36 + 75 + 1 = 145.
        const int top = pTop->isHidden() ? 0 : pTop->height();
        resize(width(), qRound(top + pBottom->height() + total) + 1);
    }
    setUpdatesEnabled(true);
    // The wanted note is brought into view once the layout has settled.
    if (target) {
        // Both layouts are applied now, since scrolling to the target needs its final position.
        FNotesLayout->activate();
        layout()->activate();
        VertScrollBox->ensureWidgetVisible(target, 0, 0);
    }
}

// Matching ignores case and outer spaces in the phrase. Caption and text are joined by a space, so
// a phrase can also match across the two; unsaved typing is not searched.
void TFMNotesForm::Search()
{
    const QString phrase = platform::AnsiUpperCase(platform::Trim(FindEdit->text()));
    for (TNoteControl* panel : FNoteControlList) {
        const QString text =
            platform::AnsiUpperCase(panel->RNote->GetCaption() + QLatin1Char(' ') + panel->RNote->GetText());
        panel->setVisible(phrase.isEmpty() || text.contains(phrase));
    }
}

// Panels hidden by the search or folded are saved too. A note whose text is unchanged is not
// marked as modified.
void TFMNotesForm::Save()
{
    for (TNoteControl* panel : FNoteControlList) {
        const QString text = panel->Memo->GetEditText();
        if (text != panel->RNote->GetText()) {
            panel->RNote->SetText(text);
            panel->RNote->SetModified(true);
        }
    }
}

platform::IntfPtr<model::IVKD5Note> TFMNotesForm::GetNote(const QString& AID) const
{
    const int count = FNotesList ? FNotesList->Count() : 0;
    for (int i = 0; i < count; ++i) {
        platform::IntfPtr<model::IVKD5Note> item = FNotesList->Items(i);
        if (NotesAsNote(item) && item->GetID() == AID)
            return item;
    }
    return nullptr;
}

// Updates the panels that exist now; ReArrange passes the stored flag to later ones, so the two
// may be called in either order. With OK disabled, its click cannot reach Save.
void TFMNotesForm::SetEditingReadOnly(bool Value)
{
    FEditingReadOnly = Value;
    bOK->setEnabled(!Value);
    for (TNoteControl* panel : FNoteControlList)
        panel->SetEditingReadOnly(Value);
}

void TFMNotesForm::UpdatePosition(const QRect& Screen)
{
    // The flag is set after a real placement, so a call made without a control does not use up the
    // single chance.
    if (FIsUpdatePosition || !FControl)
        return;
    const QRectF control(ControlScreenRect(FControl));
    const QRect placed = NotesWindowPlacement(control, Screen, size());
    setGeometry(placed);
    FIsUpdatePosition = true;
}

void TFMNotesForm::reject()
{
    // The cancel key while typing a note first leaves the note.
    QWidget* focused = focusWidget();
    for (TNoteControl* panel : FNoteControlList)
        if (focused == panel->Memo && panel->Memo->hasFocus()) {
            bOK->setFocus();
            // A disabled OK button, as in read-only mode, cannot take the focus; clearing the
            // memo's focus instead lets the next cancel close the window.
            if (!bOK->hasFocus())
                panel->Memo->clearFocus();
            return;
        }
    QDialog::reject();
}

bool ShowNotesWindow(const QString& Caption, QWidget* Control, model::IVKD5NotesList* Notes, bool ReadOnly,
                     const QStringList& IDs)
{
    auto window = std::make_unique<TFMNotesForm>();
    window->setWindowTitle(Caption);
    window->SetControl(Control);
    window->SetNotesList(Notes);
    window->ReArrange(IDs, false);
    QScreen* screen = Control ? ControlWindow(Control)->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Comes after ReArrange because the placement uses the window's final size. Without a control
    // it does nothing, and the window is centred further down.
    window->UpdatePosition(screen ? screen->geometry() : QRect());
    window->SetEditingReadOnly(ReadOnly);
    if (!Control)
        core::CenterFormOnActiveForm(platform::HandleOfWindow(window.get()));
    return platform::UIServices().ExecModal(window.get()) == QDialog::Accepted;
}

} // namespace editor
