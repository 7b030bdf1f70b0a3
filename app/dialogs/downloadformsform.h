#pragma once

// The download window of form modules ("Pobieranie formularzy z internetu"): the forms
// manager fetches the modules in the background and reports each file to the window,
// which lists the modules, shows the share received, stores the errors and closes when
// the set has finished (OK) or was broken off (Abort).

#include "core/base/interfacedobject.h"
#include "interfaces/formdownload.h"
#include "platform/runtime/interface.h"

#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace interfaces {
class IMainVovuVOZOvi_ver1_0;
}

namespace app {

// The dialog result of a broken-off download.
inline constexpr int kDownloadAbort = 3;

class TDownloadForms_Form;

// The window's progress receiver for the manager (the window itself is no counted
// object; the receiver outlives it when the manager still holds it).
class TDownloadFormsProgress
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_DownloadProgress>
{
public:
    explicit TDownloadFormsProgress(TDownloadForms_Form* Form) : FForm(Form) { }
    void DownloadWork(interfaces::IFormularzeZUV_DownloadForms* DownloadForms, int32_t FormsIndex, bool& BreakForm,
                      bool& BreakAll) override;

private:
    QPointer<TDownloadForms_Form> FForm;
};

class TDownloadForms_Form : public QDialog
{
    Q_OBJECT
public:
    // Starts the download of Symbols (one per line; empty: every form marked for
    // download) with Progress as the receiver; answers whether a download runs now
    // (false: the manager ended it before reporting anything).
    using TStartDownload = std::function<bool(const QString& Symbols, interfaces::IFormularzeZUV_DownloadProgress*)>;

    TDownloadForms_Form(QWidget* Parent, TStartDownload Start, const QString& Symbols);
    ~TDownloadForms_Form() override;

    // The window's one progress call.
    void DownloadWork(interfaces::IFormularzeZUV_DownloadForms* DownloadForms, int32_t FormsIndex, bool& BreakForm,
                      bool& BreakAll);
    int ErrorCount() const { return int(FErrors.size()); }
    QString GetErrors(int Index) const { return FErrors.value(Index); }
    // The window shown now, if any.
    static TDownloadForms_Form* Current();

    QPlainTextEdit* Memo = nullptr;
    QLabel* LabelReceived = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* BreakButton = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;
    void reject() override;

private:
    void TimerFired();

    TStartDownload FStart;
    QString FSymbols;
    QTimer* FTimer = nullptr;
    platform::IntfPtr<TDownloadFormsProgress> FProgress;
    QSet<int32_t> FListed;
    QStringList FErrors;
    bool FUserBreak = false;
    bool FEnded = false;
};

// The line of a module in the window's list: its short title (or title) and symbol.
QString DownloadFormLine(interfaces::IFormularzeZUV_DownloadForms& Forms, int32_t Index);

// Fetches the modules of Symbols (one per line; empty: the marked ones) through the
// window; true when it ended with OK. False without a manager and while another
// download window is open.
bool DownloadFormsWindow(QWidget* Parent, interfaces::IMainVovuVOZOvi_ver1_0* Manager, const QString& Symbols,
                         const QString& UniqueID);
// The same over any starter (tests, other managers).
bool DownloadFormsWindow(QWidget* Parent, const TDownloadForms_Form::TStartDownload& Start, const QString& Symbols);

} // namespace app
