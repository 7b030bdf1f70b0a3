/*
 * Runs a download of forms behind a modal progress window. DownloadFormsWindow creates the window
 * and executes it; showing it starts a short timer, and TimerFired then calls the start function
 * with the progress object. Reports come back through TDownloadFormsProgress to the window's
 * DownloadWork, which updates the list and bar and answers with the break flags. FUserBreak
 * carries the user's wish to the next report, and FEnded marks the end, so that later reports are
 * ignored.
 */
#include "app/dialogs/downloadformsform.h"

#include "interfaces/formsmanager.h"
#include "platform/os/uiservices.h"
#include "store/forms/formsmanager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

QPointer<TDownloadForms_Form>& DownloadFormsCurrent()
{
    // A QPointer turns null by itself when the window is deleted, so nobody has to reset it.
    static QPointer<TDownloadForms_Form> current;
    return current;
}

} // namespace

void TDownloadFormsProgress::DownloadWork(interfaces::IFormularzeZUV_DownloadForms* DownloadForms, int32_t FormsIndex,
                                          bool& BreakForm, bool& BreakAll)
{
    // Without a window the report is dropped and both break flags keep the values they came with.
    if (FForm)
        FForm->DownloadWork(DownloadForms, FormsIndex, BreakForm, BreakAll);
}

QString DownloadFormLine(interfaces::IFormularzeZUV_DownloadForms& Forms, int32_t Index)
{
    const auto file = Forms.GetForms(Index);
    if (!file)
        return {};
    const auto form = file->GetForm();
    if (!form)
        return file->GetURL();
    // The short title wins over the full one. Title "A" with symbol "B" gives "A (B)", and with
    // both titles empty the symbol stands alone.
    const QString title = form->GetShortTitle().isEmpty() ? form->GetTitle() : form->GetShortTitle();
    return title.isEmpty() ? form->GetSymbol() : title + QStringLiteral(" (") + form->GetSymbol() + u')';
}

TDownloadForms_Form::TDownloadForms_Form(QWidget* Parent, TStartDownload Start, const QString& Symbols)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      FStart(std::move(Start)),
      FSymbols(Symbols),
      FProgress(core::NewIntf<TDownloadFormsProgress>(this))
{
    setObjectName(QStringLiteral("DownloadForms_Form"));
    setWindowTitle(QStringLiteral("Pobieranie formularzy z internetu"));
    Memo = new QPlainTextEdit(this);
    Memo->setReadOnly(true);
    LabelReceived = new QLabel(QStringLiteral("Pobrano"), this);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    BreakButton = new QPushButton(QStringLiteral("Przerwij"), this);
    // Push buttons in a QDialog are auto-default, so without this Enter could break the download.
    BreakButton->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo, 1);
    auto* bar = new QHBoxLayout;
    bar->addWidget(LabelReceived);
    bar->addWidget(ProgressBar, 1);
    layout->addLayout(bar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BreakButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    resize(480, 320);
    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    // The short delay lets the show event return to the event loop before the download starts.
    FTimer->setInterval(1);
    connect(FTimer, &QTimer::timeout, this, &TDownloadForms_Form::TimerFired);
    // The click only sets the flag; the window closes when a later report picks it up.
    connect(BreakButton, &QPushButton::clicked, this, [this] { FUserBreak = true; });
}

TDownloadForms_Form::~TDownloadForms_Form() = default;

TDownloadForms_Form* TDownloadForms_Form::Current()
{
    return DownloadFormsCurrent().data();
}

void TDownloadForms_Form::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // A repeated show event must not reset the window while the start is pending or after the end.
    if (FTimer->isActive() || FEnded)
        return;
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    Memo->setPlainText(QStringLiteral("Trwa łączenie ..."));
    FUserBreak = false;
    FListed.clear();
    FTimer->start();
}

void TDownloadForms_Form::reject()
{
    // Escape asks for the break like the button; the manager's answer closes the window.
    FUserBreak = true;
}

void TDownloadForms_Form::TimerFired()
{
    // The window may be deleted while FStart runs, so self is tested before any member is read. An
    // empty FStart counts as not running.
    const QPointer<TDownloadForms_Form> self(this);
    const bool running = FStart && FStart(FSymbols, FProgress.Get());
    // A download the manager ended before any report would leave the window waiting.
    if (self && !running && !FEnded) {
        FEnded = true;
        done(kDownloadAbort);
    }
}

void TDownloadForms_Form::DownloadWork(interfaces::IFormularzeZUV_DownloadForms* DownloadForms, int32_t FormsIndex,
                                       bool& BreakForm, bool& BreakAll)
{
    if (FEnded)
        return;
    if (DownloadForms && FormsIndex >= 0 && !FListed.contains(FormsIndex)) {
        // Recorded even if the line turns out empty, so repeated reports for one index add at most
        // one line.
        FListed.insert(FormsIndex);
        const QString line = DownloadFormLine(*DownloadForms, FormsIndex);
        if (!line.isEmpty())
            Memo->appendPlainText(line);
    }
    if (DownloadForms) {
        const auto error = DownloadForms->GetLastError();
        if (error && !error->GetErrorMessage().isEmpty()) {
            FErrors << error->GetErrorMessage();
            // An error breaks only the current form; BreakAll is left alone, so the rest may go
            // on.
            BreakForm = true;
        }
    }
    if (FUserBreak)
        BreakAll = true;
    if (DownloadForms) {
        const int64_t size = DownloadForms->GetSizeAll();
        const int64_t received = DownloadForms->GetProgressAll();
        // Received 50 of 200 gives 25. A size of zero or less shows 0, which also avoids the
        // division, and the clamp holds the bar within its range.
        ProgressBar->setValue(size > 0 ? int(std::clamp<int64_t>(received * 100 / size, 0, 100)) : 0);
    }
    // Finished is tested before the break, so a break asked for during the last report still ends
    // as accepted.
    if (DownloadForms && DownloadForms->GetFinished()) {
        FEnded = true;
        done(QDialog::Accepted);
    } else if (BreakAll) {
        FEnded = true;
        done(kDownloadAbort);
    }
}

bool DownloadFormsWindow(QWidget* Parent, const TDownloadForms_Form::TStartDownload& Start, const QString& Symbols)
{
    // One window at a time: a second call returns false without starting anything.
    if (DownloadFormsCurrent())
        return false;
    auto* form = new TDownloadForms_Form(Parent, Start, Symbols);
    // Registered before the modal loop, because code run from that loop may ask for Current.
    DownloadFormsCurrent() = form;
    const int result = platform::UIServices().ExecModal(form);
    delete form;
    return result == QDialog::Accepted;
}

bool DownloadFormsWindow(QWidget* Parent, interfaces::IMainVovuVOZOvi_ver1_0* Manager, const QString& Symbols,
                         const QString& UniqueID)
{
    if (!Manager)
        return false;
    // The lambda keeps its own copy of this pointer, since it runs later, from the window's timer.
    const platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> manager(Manager);
    return DownloadFormsWindow(
        Parent,
        [manager, UniqueID](const QString& List, interfaces::IFormularzeZUV_DownloadProgress* Progress) {
            // An empty list selects the Download overload that takes no symbols.
            if (List.isEmpty())
                manager->Download(Progress, false, UniqueID);
            else
                manager->Download(List, Progress, false, UniqueID);
            // The program's own manager says whether its set still runs; another one is
            // trusted to report its end.
            if (auto* own = dynamic_cast<store::TMainVovuVOZOvi_ver1_0*>(manager.Get()))
                return own->DownloadForms() != nullptr;
            return true;
        },
        Symbols);
}

} // namespace app
