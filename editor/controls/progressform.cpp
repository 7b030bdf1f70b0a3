/*
 * Shows how far a two-level operation has got and passes the user's wish to stop back to the
 * worker. Each OnProgress call writes ranges and values, lets pending events run from SetValue,
 * returns FIsBreak through Break, and asks about errors if a text came. Range changes start
 * Timer1, whose handler shows or hides the bars and calls LayoutStep, which fits the window's
 * height to what is shown. Running events may destroy the window, so OnProgress checks a QPointer
 * before touching members again.
 */
#include "editor/controls/progressform.h"

#include "editor/controls/timersource.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/widetext.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace editor {

namespace {

Q_LOGGING_CATEGORY(lcEditorProgress, "fz.editor.progress")

constexpr int kClientWidth = 429;
constexpr int kGap = 5;

QProgressBar* ProgressFormBar(QWidget* Parent, const char* Name)
{
    auto* bar = new QProgressBar(Parent);
    bar->setObjectName(QLatin1String(Name));
    bar->setOrientation(Qt::Horizontal);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setFixedSize(419, 20);
    bar->hide();
    return bar;
}

} // namespace

// The lead follows the line count: one line reads as one error, 2 to 10 as several, both with the
// full text. From 11 lines on, a text of 200 characters is cut to 50 plus the dots.
QString ProgressErrorQuestion(const QString& ErrorText)
{
    platform::TStringList lines;
    lines.SetText(ErrorText);
    const int count = lines.Count();
    if (count <= 1)
        return QStringLiteral("Czy kontynuować? Wystapił błąd:\n\n") + ErrorText;
    if (count <= 10)
        return QStringLiteral("Czy kontynuować? Wystąpiły błędy:\n\n") + ErrorText;
    QString cut = ErrorText.left(50);
    if (ErrorText.size() > 50)
        cut += QStringLiteral("...");
    return QStringLiteral("Czy kontynuować? Wystąpiło wiele błędów:\n\n") + cut;
}

TProgressbarFMXForm::TProgressbarFMXForm(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("ProgressbarFMXForm"));
    setWindowTitle(QStringLiteral("Wykonano ..."));
    // A single border without icons: nothing to close it with.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(kClientWidth, 111);

    Label1 = new QLabel(QStringLiteral("-"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(false);
    Label1->installEventFilter(this);
    ProgressBarB = ProgressFormBar(this, "ProgressBarB");
    ProgressBarA = ProgressFormBar(this, "ProgressBarA");
    Button1 = new QPushButton(QStringLiteral("Przerwij"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedSize(129, 22);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    // The bars' visibility follows their ranges a moment after they change.
    Timer1 = NewEditorTimer(true, [this] { Timer1Timer(); });
    LayoutStep();
}

TProgressbarFMXForm::~TProgressbarFMXForm() = default;

interfaces::HRESULT TProgressbarFMXForm::QueryInterface(const interfaces::TGUID& Iid, void** Obj) noexcept
{
    if (!Obj)
        return interfaces::E_POINTER;
    // The base interface is the one request answered. The cast picks the interface part of the
    // object, whose address differs from that of the QDialog part.
    if (Iid == interfaces::IInterface::IID) {
        *Obj = static_cast<interfaces::ITarn2LIBProgress*>(this);
        return interfaces::S_OK;
    }
    *Obj = nullptr;
    return interfaces::E_NOINTERFACE;
}

void TProgressbarFMXForm::OnProgress(int32_t AMinA, int32_t AMaxA, int32_t AValueA, int32_t AMinB, int32_t AMaxB,
                                     int32_t AValueB, bool& Break, const char16_t* Errors) noexcept
{
    // The window may go while pending events run: only the guard is read afterwards.
    const QPointer<TProgressbarFMXForm> self(this);
    platform::LogNeverThrow(lcEditorProgress(), "progress window", [&] {
        // Ranges go in before values, since QProgressBar ignores a value outside its range.
        SetMinA(AMinA);
        SetMaxA(AMaxA);
        if (!SetValue(ProgressBarA, AValueA) || !self)
            return;
        SetMinB(AMinB);
        SetMaxB(AMaxB);
        if (!SetValue(ProgressBarB, AValueB) || !self)
            return;
        // A press of Button1 handled while SetValue ran events is in FIsBreak by now, so it
        // reaches the worker in this same call. Storing Break back below keeps a No to the error
        // question in force for later calls.
        Break = FIsBreak;
        const QString errors = platform::FromWide(Errors);
        if (!errors.isEmpty())
            AskAboutErrors(errors, Break);
        if (self)
            FIsBreak = Break;
    });
}

void TProgressbarFMXForm::AskAboutErrors(const QString& Text, bool& Break)
{
    // FErrors collects everything, while the box shows just the new text. It is extended before
    // the box opens, because the window may be gone once the box returns; after that only the
    // caller's Break is touched.
    if (!FErrors.isEmpty())
        FErrors += QStringLiteral("\r\n");
    FErrors += Text;
    const int answer = platform::UIServices().MessageBox(ProgressErrorQuestion(Text), QStringLiteral("UWAGA!"),
                                                         platform::MB_YESNO | platform::MB_ICONERROR);
    if (answer == platform::IDNO)
        Break = true;
}

QString TProgressbarFMXForm::Text() const
{
    return Label1->text();
}

void TProgressbarFMXForm::SetText(const QString& Value)
{
    Label1->setText(Value);
    Label1->adjustSize();
    LayoutStep();
}

void TProgressbarFMXForm::SetOnBreak(TOnBreakEvent Value, QObject* Receiver)
{
    FOnBreak = std::move(Value);
    FOnBreakReceiver = Receiver;
    // A QPointer is null both when no receiver was given and when one has died; this flag tells
    // the two apart for Button1Click.
    FOnBreakGuarded = Receiver != nullptr;
    LayoutStep();
}

int TProgressbarFMXForm::MinA() const
{
    return ProgressBarA->minimum();
}
void TProgressbarFMXForm::SetMinA(int Value)
{
    SetMin(ProgressBarA, Value);
}
int TProgressbarFMXForm::MaxA() const
{
    return ProgressBarA->maximum();
}
void TProgressbarFMXForm::SetMaxA(int Value)
{
    SetMax(ProgressBarA, Value);
}
int TProgressbarFMXForm::ValueA() const
{
    return ProgressBarA->value();
}
void TProgressbarFMXForm::SetValueA(int Value)
{
    SetValue(ProgressBarA, Value);
}
int TProgressbarFMXForm::MinB() const
{
    return ProgressBarB->minimum();
}
void TProgressbarFMXForm::SetMinB(int Value)
{
    SetMin(ProgressBarB, Value);
}
int TProgressbarFMXForm::MaxB() const
{
    return ProgressBarB->maximum();
}
void TProgressbarFMXForm::SetMaxB(int Value)
{
    SetMax(ProgressBarB, Value);
}
int TProgressbarFMXForm::ValueB() const
{
    return ProgressBarB->value();
}
void TProgressbarFMXForm::SetValueB(int Value)
{
    SetValue(ProgressBarB, Value);
}

void TProgressbarFMXForm::SetMin(QProgressBar* Bar, int Value)
{
    // The far end moves first so that minimum never passes maximum: with 0 to 100, a new minimum
    // of 150 gives 150 to 150, an empty range that Timer1Timer hides.
    if (Value > Bar->maximum())
        Bar->setMaximum(Value);
    Bar->setMinimum(Value);
    Timer1->Start(1);
}

void TProgressbarFMXForm::SetMax(QProgressBar* Bar, int Value)
{
    if (Value < Bar->minimum())
        Bar->setMinimum(Value);
    Bar->setMaximum(Value);
    Timer1->Start(1);
}

bool TProgressbarFMXForm::SetValue(QProgressBar* Bar, int Value)
{
    Bar->setValue(Value);
    const platform::TDateTime now = platform::Now();
    // TDateTime counts days, so the factor turns the difference into milliseconds. A gap of
    // 0.000001 days is 86 ms, under 100, so events wait; the first write, where FLastTime is 0,
    // and a write at the maximum go through.
    const double sinceMs = (now - FLastTime) * 86400000.0;
    if (FLastTime != 0 && std::llround(sinceMs) < FCheckBreakInterval && Value != Bar->maximum())
        return true;
    // Set before the events run, as the window may not outlive them, and so that values written
    // from inside them are held back too. Both bars share this time.
    FLastTime = now;
    const QPointer<TProgressbarFMXForm> self(this);
    QCoreApplication::processEvents();
    return !self.isNull();
}

void TProgressbarFMXForm::SetNoBreak(bool Value)
{
    FNoBreak = Value;
    Button1->setVisible(!Value);
    LayoutStep();
}

void TProgressbarFMXForm::Button1Click()
{
    // The handler gets FIsBreak by reference and can clear it to refuse the break.
    FIsBreak = true;
    if (FOnBreak && (!FOnBreakGuarded || FOnBreakReceiver))
        FOnBreak(this, FIsBreak);
}

void TProgressbarFMXForm::Timer1Timer()
{
    bool changed = false;
    for (QProgressBar* bar : {ProgressBarA, ProgressBarB}) {
        const bool shown = bar->minimum() != bar->maximum();
        // isHidden looks at the bar's own flag; isVisible would also be false while the window
        // itself is not shown.
        if (shown != !bar->isHidden()) {
            bar->setVisible(shown);
            changed = true;
        }
    }
    if (changed)
        LayoutStep();
}

// With a label 16 high and everything shown, the height is 21 + 25 + 25 + 27 + 5 = 103; bar A lies
// at 21, bar B at 46 and the button at 103 - 5 - 22 = 76. Without the bars the height is 53.
void TProgressbarFMXForm::LayoutStep()
{
    const bool label = !Label1->isHidden();
    const bool a = !ProgressBarA->isHidden();
    const bool b = !ProgressBarB->isHidden();
    const bool button = !Button1->isHidden();
    const int labelHeight = Label1->sizeHint().height();
    double total = 0;
    if (label)
        total += labelHeight + kGap;
    if (a)
        total += ProgressBarA->height() + kGap;
    if (b)
        total += ProgressBarB->height() + kGap;
    if (button)
        total += Button1->height() + kGap;
    const int clientHeight = int(std::nearbyint(total)) + kGap;
    setFixedSize(kClientWidth, clientHeight);
    // Top-down: the label, bar A, bar B; the button at the bottom.
    int y = 0;
    Label1->setGeometry(kGap, 0, kClientWidth - 2 * kGap, labelHeight);
    if (label)
        y = labelHeight + kGap;
    const int barX = (kClientWidth - ProgressBarA->width()) / 2;
    if (a) {
        ProgressBarA->move(barX, y);
        y += ProgressBarA->height() + kGap;
    }
    if (b)
        ProgressBarB->move(barX, y);
    Button1->move((kClientWidth - Button1->width()) / 2, clientHeight - kGap - Button1->height());
}

void TProgressbarFMXForm::Show()
{
    if (QWidget* owner = parentWidget()) {
        const QRect area(owner->mapToGlobal(QPoint(0, 0)), owner->size());
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
}

void TProgressbarFMXForm::closeEvent(QCloseEvent* Event)
{
    // A close from the window system is the user's; the caller's close() goes past the
    // dialog's own handling, which would ask reject().
    if (Event->spontaneous())
        Event->ignore();
    else
        QWidget::closeEvent(Event);
}

void TProgressbarFMXForm::reject()
{
    // Escape does not close it either; the break button stops the work.
}

bool TProgressbarFMXForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // LayoutStep itself resizes the label, which brings one more pass; that pass sets the same
    // geometry, so no further Resize follows.
    if (Watched == Label1 && Event->type() == QEvent::Resize)
        LayoutStep();
    return QDialog::eventFilter(Watched, Event);
}

} // namespace editor
