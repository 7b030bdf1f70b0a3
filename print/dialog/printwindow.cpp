/*
 * Creates the dialogs that surround a print frame and decides where the print window appears. One
 * process-wide settings record steers this: the print window's constructor reads it for owner and
 * window flags, and the first show event reads it again for position, size and state, so the
 * values must stay in place until the window has been shown. Stored positions are checked against
 * the screens present now. The two windows that delete themselves on close must be created with
 * new, while the profile editor lives on the stack for one modal run and copies its answer back
 * only when accepted.
 */
#include "print/dialog/printwindow.h"

#include "core/ui/messages.h"
#include "platform/runtime/services.h"
#include "print/engine/correctioneditor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <utility>

namespace print {

// The record is created at the first call and then shared by all callers, so a change made through
// the returned reference is seen by the next window that reads it.
TPrintFormSettings& PrintFormSettings()
{
    static TPrintFormSettings settings;
    return settings;
}

QList<QRect> PrintFormScreenAreas()
{
    // An installed service replaces the real screens entirely: even an empty list from it is
    // returned as it is.
    if (const auto areas = platform::Service<PrintFormScreensService>())
        return areas();
    QList<QRect> result;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        result << primary->availableGeometry();
    // The primary screen is already in the list and must stay first, because ApplyPlacement
    // centres a window without a stored placement on the first area.
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            result << screen->availableGeometry();
    return result;
}

namespace {

// Squared distance from a point to the nearest point of an area.
qint64 PfDistanceToArea(const QPoint& Point, const QRect& Area)
{
    // QRect::right() and bottom() are the last pixels inside, so for an area from 0 to 1919 a
    // point at 1919 gives 0 and one at 2000 gives 81. The sum stays squared, as only the order of
    // distances matters, and it is multiplied in 64 bits because a gap of 50000 pixels squares to
    // 2.5 billion.
    const qint64 dx =
        Point.x() < Area.left() ? Area.left() - Point.x() : (Point.x() > Area.right() ? Point.x() - Area.right() : 0);
    const qint64 dy =
        Point.y() < Area.top() ? Area.top() - Point.y() : (Point.y() > Area.bottom() ? Point.y() - Area.bottom() : 0);
    return dx * dx + dy * dy;
}

} // namespace

// Example: with one area of 1920 x 1080 at 0,0 and a 695 x 620 window stored at 2500,100 nothing
// overlaps. The left edge becomes max(0, min(2500, 1920 - 695)) = 1225 and the top max(0, min(100,
// 1080 - 620)) = 100, so the window moves in from the right and keeps its height on the screen.
QPoint PrintFormPositionOnScreens(const QRect& Bounds, const QList<QRect>& Areas)
{
    const QRect* nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    for (const QRect& area : Areas) {
        if (area.isEmpty())
            continue;
        // Any overlap, even of one pixel, leaves the stored position alone, so distances count
        // only when no area is touched.
        if (area.intersects(Bounds))
            return Bounds.topLeft();
        const qint64 distance = PfDistanceToArea(Bounds.center(), area);
        // The strict comparison gives a tie to the earlier area in the list.
        if (distance < best) {
            best = distance;
            nearest = &area;
        }
    }
    if (!nearest)
        return Bounds.topLeft();
    // As much of the window as fits, its title bar always.
    const int left = std::max(nearest->left(), std::min(Bounds.left(), nearest->right() + 1 - Bounds.width()));
    // The lower limit is applied last, so a window larger than the area starts at its top or left
    // edge and runs over the far side.
    const int top = std::max(nearest->top(), std::min(Bounds.top(), nearest->bottom() + 1 - Bounds.height()));
    return {left, top};
}

// Widgets that have no native window yet are skipped before winId() is asked, because that call
// would create one just for the comparison.
QWidget* PrintFormWindowOfHandle(intptr_t Handle)
{
    if (Handle == 0)
        return nullptr;
    // Only a window of this process may own the print window; any other number names none.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->testAttribute(Qt::WA_WState_Created) && intptr_t(w->winId()) == Handle)
            return w;
    return nullptr;
}

// --- The print window ------------------------------------------------------------------

TPrintForm::TPrintForm(QWidget* AOwner) : QDialog(AOwner ? AOwner : PrintFormSettings().ParentWindow.data())
{
    const TPrintFormSettings& s = PrintFormSettings();
    setWindowTitle(QStringLiteral("Drukowanie, tworzenie PDF, wysyłanie e-mail"));
    // Kept so that SetPrintTitle builds each caption from the bare text; a second title replaces
    // the first instead of being added to it.
    FCaptionOrg = windowTitle();
    setAttribute(Qt::WA_DeleteOnClose);
    // A child is embedded only when there is a parent to hold it. Without one it becomes an
    // ordinary top-level window, although ApplyPlacement still treats it as a child and moves it
    // to 0,0.
    if (s.Child && parentWidget())
        setWindowFlags(Qt::Widget);
    else
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                       | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    PrinterFrame = new TVKD2VCLPrinterFrame(this);
    layout->addWidget(PrinterFrame);
    // Nothing is stored until the owner hooks its own store.
    PrinterFrame->SetOnDataTransfer(
        [](QObject*, const QString&, QByteArray&, TDataTransferType, TDataTransferAction) {});
    PrinterFrame->SetOnProfileEditor([this](TProfileEditorRequest& r) { return RunProfileEditor(r, this); });
    PrinterFrame->SetOnGetFieldsCorrectEditorFrame(
        [this](QObject* sender, QDialog*& window, TVKD2VCLCustomFieldsCorrectFrame*& frame) {
            GetFieldsCorrectEditorFrame(sender, window, frame);
        });
    resize(695, 620);
    // This adds one flag to the set chosen above and so has to come after it, since setWindowFlags
    // replaces the whole set.
    if (s.BorderStyle == TPrintFormBorderStyle::bsNone && !s.Child)
        setWindowFlag(Qt::FramelessWindowHint);
}

TPrintForm::~TPrintForm()
{
    // Emitted while the object is still a TPrintForm and its child widgets still exist; QObject's
    // own destroyed signal comes later, when neither holds.
    emit Destroyed(this);
}

void TPrintForm::SetPrintTitle(const QString& Value)
{
    PrinterFrame->SetPrintTitle(Value);
    setWindowTitle(FCaptionOrg + QStringLiteral(": ") + Value);
}

void TPrintForm::ApplyPlacement()
{
    const TPrintFormSettings& s = PrintFormSettings();
    if (s.Child) {
        move(0, 0);
        if (parentWidget())
            resize(parentWidget()->size());
        return;
    }
    const QList<QRect> areas = PrintFormScreenAreas();
    if (s.Width > 0) {
        // A placement stored on a screen that is no longer there would open the window
        // where nobody can reach it: it comes back onto the nearest screen.
        if (s.WindowState == 0)
            resize(s.Width, s.Height);
        // size() is read after the resize above, so the restored size is the one fitted to the
        // screens. For a minimised or maximised placement the stored size is not applied and the
        // window's present size is used.
        move(PrintFormPositionOnScreens(QRect(QPoint(s.Left, s.Top), size()), areas));
    } else if (!areas.isEmpty()) {
        // On an area of 1920 x 1080 at 0,0 a window of 695 x 620 goes to 959 - 347 = 612 and 539 -
        // 309 = 230.
        move(areas.first().center() - rect().center());
    }
    if (s.WindowState == 2)
        setWindowState(windowState() | Qt::WindowMaximized);
    else if (s.WindowState == 1)
        setWindowState(windowState() | Qt::WindowMinimized);
}

void TPrintForm::showEvent(QShowEvent* Event)
{
    // Placement happens at the first show only, so a window hidden and shown again stays where the
    // user left it.
    if (!FPlaced) {
        FPlaced = true;
        ApplyPlacement();
    }
    QDialog::showEvent(Event);
    // The controls are refreshed and the pages laid out for the placed size now, not
    // when the resize's timer runs out, so that the window's first frame shows the form
    // drawn, once: the refresh the activation that follows would make is this one.
    auto* preview = PrinterFrame->Preview;
    PrinterFrame->UpdateFrame();
    preview->UpdateTimer().stop();
    preview->UpdateAndRepaint(false);
    FRefreshedAtShow = true;
}

bool TPrintForm::event(QEvent* Event)
{
    if (Event->type() == QEvent::WindowActivate) {
        // Reads and clears the flag in one step: the activation right after a show finds true and
        // skips the refresh, and the next one finds false and refreshes.
        if (!std::exchange(FRefreshedAtShow, false)) {
            PrinterFrame->UpdateFrame();
            PrinterFrame->Preview->UpdateAndRepaint(false);
        }
    } else if (Event->type() == QEvent::WindowDeactivate || Event->type() == QEvent::Hide) {
        // A window shown but left or hidden before it was activated must not skip the refresh at
        // its next activation.
        FRefreshedAtShow = false;
    }
    return QDialog::event(Event);
}

void TPrintForm::closeEvent(QCloseEvent* Event)
{
    // The handler gets true as the answer so far. A refusal ignores the event, which also keeps
    // the window alive, since WA_DeleteOnClose acts only on an accepted close.
    if (FOnCloseQuery && !FOnCloseQuery(true)) {
        Event->ignore();
        return;
    }
    QDialog::closeEvent(Event);
}

// --- The profile editor ------------------------------------------------------------------

TVKD2VCLProfileEditorForm::TVKD2VCLProfileEditorForm(QWidget* AOwner) : QDialog(AOwner)
{
    setWindowTitle(QStringLiteral("Edycja profilu drukowania"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    c_Printers = new QComboBox(this);
    c_Printers->setMaxVisibleItems(15);
    e_ProfileName = new QLineEdit(this);
    b_OK = new QPushButton(QStringLiteral("Akceptuj"), this);
    b_OK->setDefault(true);
    b_Cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    auto* l_Printers = new QLabel(QStringLiteral("Na dru&karce:"), this);
    l_Printers->setBuddy(c_Printers);
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Nazwa profilu drukowania:"), this), 0, 0);
    g->addWidget(e_ProfileName, 0, 1);
    g->addWidget(l_Printers, 1, 0);
    g->addWidget(c_Printers, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(b_OK);
    buttons->addWidget(b_Cancel);
    // Row 2 holds nothing and takes the spare height, which keeps the buttons at the bottom edge.
    g->setRowStretch(2, 1);
    g->addLayout(buttons, 3, 0, 1, 2);
    setTabOrder(e_ProfileName, c_Printers);
    setTabOrder(c_Printers, b_OK);
    setTabOrder(b_OK, b_Cancel);
    resize(561, 195);
    connect(b_OK, &QPushButton::clicked, this, [this] { b_OKClick(); });
    connect(b_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// This button reaches accept() only when both checks pass, so a request accepted through it
// carries a name and a printer index of 0 or more.
void TVKD2VCLProfileEditorForm::b_OKClick()
{
    // A name of blanks counts as a name.
    if (e_ProfileName->text().isEmpty()) {
        core::AppMessageBox(QStringLiteral("Profil musi mieć nazwę!"), QStringLiteral("UWAGA!"),
                            platform::MB_ICONWARNING);
        e_ProfileName->setFocus();
        return;
    }
    if (c_Printers->currentIndex() < 0) {
        core::AppMessageBox(QStringLiteral("Profil musi mieć wybraną drukarkę!"), QStringLiteral("UWAGA!"),
                            platform::MB_ICONWARNING);
        c_Printers->setFocus();
        c_Printers->showPopup();
        return;
    }
    accept();
}

// On cancel the request is left exactly as it came in; name and printer are written back together
// only after acceptance.
bool RunProfileEditor(TProfileEditorRequest& Request, QWidget* Owner)
{
    TVKD2VCLProfileEditorForm form(Owner);
    if (!Request.Caption.isEmpty())
        form.setWindowTitle(Request.Caption);
    form.c_Printers->addItems(Request.PrinterNames);
    // Must follow addItems, since an empty list has no entry to select. Adding the first item
    // selects it, so a PrinterIndex of -1 clears that choice here and makes the user pick a
    // printer.
    form.c_Printers->setCurrentIndex(Request.PrinterIndex);
    form.e_ProfileName->setText(Request.Name);
    if (platform::UIServices().ExecModal(&form) != QDialog::Accepted)
        return false;
    Request.PrinterIndex = form.c_Printers->currentIndex();
    Request.Name = form.e_ProfileName->text();
    return true;
}

// --- The correction-position window ------------------------------------------------------

TFieldsCorrectPositionForm::TFieldsCorrectPositionForm(QWidget* AOwner) : QDialog(AOwner)
{
    setWindowTitle(QStringLiteral("Korekcja pozycji pól formularza"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    resize(702, 478);
}

// The window owns the hosted frame: the former one is deleted before the new one is taken over, so
// Frame must not be the one already held. Null just empties the window.
void TFieldsCorrectPositionForm::SetFieldsCorrectFrame(QWidget* Frame)
{
    delete FFieldsCorrectFrame;
    FFieldsCorrectFrame = Frame;
    if (Frame) {
        Frame->setParent(this);
        Frame->setMinimumSize(600, 478);
        layout()->addWidget(Frame);
    }
}

// Both results belong to one new window, which is handed back without being shown and has this
// print window as its parent.
void TPrintForm::GetFieldsCorrectEditorFrame(QObject*, QDialog*& Window, TVKD2VCLCustomFieldsCorrectFrame*& Frame)
{
    TFieldsCorrectPositionForm* form = TFieldsCorrectPositionForm::CreateWithEditor(this);
    Window = form;
    Frame = form->EditorFrame();
}

TFieldsCorrectPositionForm* TFieldsCorrectPositionForm::CreateWithEditor(QWidget* AOwner)
{
    auto* form = new TFieldsCorrectPositionForm(AOwner);
    form->SetFieldsCorrectFrame(new TVKD2VCLCustomFieldsCorrectFrame);
    return form;
}

TVKD2VCLCustomFieldsCorrectFrame* TFieldsCorrectPositionForm::EditorFrame() const
{
    // Gives null both for an empty window and for a hosted widget of another class.
    return qobject_cast<TVKD2VCLCustomFieldsCorrectFrame*>(FFieldsCorrectFrame);
}

} // namespace print
