/*
 * Puts the platform layer's user-interface service on top of Qt: message boxes, input, file and
 * login dialogs, external programs and links, window handles and a progress window. Install makes
 * the object the current service and keeps the previous one, which Uninstall puts back. Dialogs
 * take their parent from ActiveParent and run through ExecModal, and the query methods write to
 * the caller's variables only after the user accepts. Windows cross the interface as handles, so
 * HandleOf and WidgetOf translate at the edge. External tools run through RunProgram, which blocks
 * the caller until they end or time out.
 */
#include "app/services/qtuiservices.h"
#include "app/main/placement.h"

#include "app/dialogs/loginpasswordform.h"

#include "platform/os/windowhandles.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/services.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace app {

// The two bars of a long operation with its error lines and a break button; shown
// while the operation reports, hidden when the outer bar reaches its end.
class TProgressWindow final : public QDialog
{
public:
    explicit TProgressWindow(QWidget* Parent) : QDialog(Parent)
    {
        setObjectName(QStringLiteral("ProgressWindow"));
        setWindowTitle(QStringLiteral("Proszę czekać"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(FBarA = new QProgressBar(this));
        layout->addWidget(FBarB = new QProgressBar(this));
        layout->addWidget(FErrors = new QLabel(this));
        FErrors->setWordWrap(true);
        FErrors->hide();
        auto* breakButton = new QPushButton(QStringLiteral("Przerwij"), this);
        layout->addWidget(breakButton, 0, Qt::AlignRight);
        // The click only sets a flag. Report passes it on, so a running operation learns of the
        // break at its next report.
        connect(breakButton, &QPushButton::clicked, this, [this] { FBreak = true; });
        setMinimumWidth(360);
    }
    void Report(int32_t MinA, int32_t MaxA, int32_t ValueA, int32_t MinB, int32_t MaxB, int32_t ValueB,
                const QString& Errors, bool& Break)
    {
        // A maximum below the minimum is raised to it, so the range is never reversed; a range of
        // 0 to 0 shows Qt's busy bar.
        FBarA->setRange(MinA, std::max(MinA, MaxA));
        FBarA->setValue(ValueA);
        FBarB->setRange(MinB, std::max(MinB, MaxB));
        FBarB->setValue(ValueB);
        FErrors->setText(Errors);
        FErrors->setVisible(!Errors.isEmpty());
        // The outer bar alone decides the end: at 10 of 10 without error text the window hides and
        // a pending break is dropped, so the next operation starts clean. With error text it stays
        // open so that the lines can be read.
        if (ValueA >= MaxA && Errors.isEmpty()) {
            hide();
            FBreak = false;
            return;
        }
        if (!isVisible())
            show();
        // Paint and timers only: a click elsewhere must not start other work meanwhile,
        // but the break button is this window's own.
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        // Break is only ever raised here, never cleared, so the caller must start it as false.
        if (FBreak)
            Break = true;
    }

private:
    QProgressBar* FBarA = nullptr;
    QProgressBar* FBarB = nullptr;
    QLabel* FErrors = nullptr;
    bool FBreak = false;
};

namespace {

// The modal widget comes first, so a dialog opened from another dialog belongs to the one that
// blocks the rest. The result is null when the program has no active window, and the dialog then
// has no parent.
QWidget* ActiveParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// Gives null when the handle's object is not a widget; callers check for that or pass the null on
// as "no owner".
QWidget* WidgetOf(platform::TWindowHandle Window)
{
    return qobject_cast<QWidget*>(platform::WindowFromHandle(Window));
}

// A widget that already has a handle keeps it; one seen for the first time is registered here. No
// widget gives 0.
platform::TWindowHandle HandleOf(QWidget* Widget)
{
    if (!Widget)
        return 0;
    const platform::TWindowHandle known = platform::HandleOfWindow(Widget);
    return known ? known : platform::RegisterNativeWindow(Widget);
}

QMessageBox::Icon IconOf(uint32_t Flags)
{
    // The icon is one value inside the masked bits, so the whole field is compared rather than
    // single flags.
    switch (Flags & platform::MB_ICONMASK) {
    case platform::MB_ICONERROR:
        return QMessageBox::Critical;
    case platform::MB_ICONQUESTION:
        return QMessageBox::Question;
    case platform::MB_ICONWARNING:
        return QMessageBox::Warning;
    case platform::MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Runs a program from an argument vector (never a shell) and answers its exit status,
// or -1 when it could not be started or did not end in time.
int RunProgram(const QString& Program, const QStringList& Arguments, int TimeoutMs)
{
    if (Program.isEmpty())
        return -1;
    QProcess process;
    process.setProgram(Program);
    process.setArguments(Arguments);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    // The limit counts separately for the start and for the run: with 5000 the call can block for
    // about 5 s, 5 s more, and then up to 1 s after the kill.
    if (!process.waitForStarted(TimeoutMs))
        return -1;
    if (!process.waitForFinished(TimeoutMs)) {
        process.kill();
        // Gives the killed process a moment to end before its QProcess object is destroyed.
        process.waitForFinished(1000);
        return -1;
    }
    // A crashed program has no meaningful exit code, so it also counts as -1.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

// The captions are fixed Polish texts; an answer outside the list gives an empty caption.
QString MessageBoxButtonText(int Answer)
{
    switch (Answer) {
    case platform::IDOK:
        return QStringLiteral("OK");
    case platform::IDCANCEL:
        return QStringLiteral("Anuluj");
    case platform::IDABORT:
        return QStringLiteral("Przerwij");
    case platform::IDRETRY:
        return QStringLiteral("Ponów");
    case platform::IDIGNORE:
        return QStringLiteral("Ignoruj");
    case platform::IDYES:
        return QStringLiteral("Tak");
    case platform::IDNO:
        return QStringLiteral("Nie");
    default:
        return QString();
    }
}

// Turns "description|patterns" pairs into Qt's filter list: "Pliki XML
// (*.xml)|*.xml;*.xsd|Wszystkie|*.*" becomes "Pliki XML (*.xml *.xsd);;Wszystkie (*.*)". A last
// part without a partner is ignored.
QString QtFileFilter(const QString& DesignFilter)
{
    const QStringList parts = DesignFilter.split(u'|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
        // "Pliki XML (*.xml)" names its patterns already: Qt reads the last brackets.
        const int open = description.lastIndexOf(u'(');
        if (open >= 0 && description.endsWith(u')'))
            description = description.left(open).trimmed();
        // Both values go in with one arg call, so a "%1" or "%2" inside a description is not
        // replaced in turn.
        filters << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

TQtUIServices::TQtUIServices() = default;

TQtUIServices::~TQtUIServices()
{
    // Uninstalling comes first, so the service registry does not keep a pointer to an object being
    // destroyed.
    Uninstall();
    delete FProgress.data();
}

void TQtUIServices::Install()
{
    // A second Install would store this object as its own predecessor, so it does nothing.
    if (FInstalled)
        return;
    FPrevious = platform::InstallService<platform::IUIServices>(this);
    FInstalled = true;
}

void TQtUIServices::Uninstall()
{
    if (!FInstalled)
        return;
    FInstalled = false;
    // The previous service returns only while this one is still current; a service installed later
    // stays in place.
    if (platform::Service<platform::IUIServices>() == this)
        platform::InstallService<platform::IUIServices>(FPrevious);
}

int TQtUIServices::MessageBox(const QString& Text, const QString& Caption, uint32_t Flags)
{
    QMessageBox box(IconOf(Flags), Caption, Text, QMessageBox::NoButton, ActiveParent());
    box.setObjectName(QStringLiteral("MessageBox"));
    const QList<int> answers = platform::MessageBoxButtons(Flags);
    const int defaultAnswer = platform::DefaultMessageBoxAnswer(Flags);
    const int dismissAnswer = platform::DismissMessageBoxAnswer(Flags);
    // Maps each button back to its platform answer, because Qt reports the clicked button and not
    // an IDOK or IDCANCEL.
    QHash<QAbstractButton*, int> answerOf;
    for (const int answer : answers) {
        const QMessageBox::ButtonRole role =
            answer == dismissAnswer ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        QPushButton* button = box.addButton(MessageBoxButtonText(answer), role);
        answerOf.insert(button, answer);
        if (answer == defaultAnswer)
            box.setDefaultButton(button);
        if (answer == dismissAnswer)
            box.setEscapeButton(button);
    }
    // Done before the box is shown, since changing window flags hides a visible widget.
    if (Flags & (platform::MB_SYSTEMMODAL | platform::MB_TOPMOST))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    ExecModal(&box);
    // When no known button was clicked, the dismiss answer stands in, so the caller gets a usable
    // answer even then.
    return answerOf.value(box.clickedButton(), dismissAnswer);
}

QString TQtUIServices::ApplicationTitle()
{
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

// Override cursors form a stack in Qt: two calls here need two calls of RestoreCursor before the
// normal cursor returns.
void TQtUIServices::ShowWaitCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void TQtUIServices::RestoreCursor()
{
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

bool TQtUIServices::InputQuery(const QString& Caption, const QString& Prompt, QString& Value)
{
    QInputDialog dialog(ActiveParent());
    dialog.setWindowTitle(Caption);
    dialog.setLabelText(Prompt);
    dialog.setTextValue(Value);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Anuluj"));
    if (ExecModal(&dialog) != QDialog::Accepted)
        return false;
    Value = dialog.textValue();
    return true;
}

bool TQtUIServices::SelectFolder(const QString& Caption, QString& Folder)
{
    QFileDialog dialog(ActiveParent(), Caption, Folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (ExecModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    Folder = dialog.selectedFiles().constFirst();
    return true;
}

bool TQtUIServices::OpenFileDialog(const QString& Caption, const QString& Filter, const QString& InitialDir,
                                   bool MultiSelect, QStringList& FileNames)
{
    QFileDialog dialog(ActiveParent(), Caption, InitialDir, QtFileFilter(Filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(MultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (ExecModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileNames = dialog.selectedFiles();
    return true;
}

bool TQtUIServices::SaveFileDialog(const QString& Caption, const QString& Filter, const QString& DefaultExt,
                                   QString& FileName)
{
    QFileDialog dialog(ActiveParent(), Caption, QFileInfo(FileName).absolutePath(), QtFileFilter(Filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added when the typed name has no extension: "raport" with "xml" gives "raport.xml".
    dialog.setDefaultSuffix(DefaultExt);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (ExecModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = dialog.selectedFiles().constFirst();
    return true;
}

bool TQtUIServices::LoginPassword(const QString& Caption, QString& Login, QString& Password)
{
    TTarn2LIBLoginPasswordForm dialog(ActiveParent());
    dialog.l_Header->setText(Caption);
    dialog.e_Login->setText(Login);
    dialog.e_Password->setText(Password);
    if (ExecModal(&dialog) != QDialog::Accepted)
        return false;
    // Both values are taken over together; after a cancel the caller keeps its old login and
    // password.
    Login = dialog.e_Login->text();
    Password = dialog.e_Password->text();
    return true;
}

bool TQtUIServices::OpenUrl(const QString& Url)
{
    if (!platform::IsAllowedExternalUrl(Url))
        return false;
    // True means that the desktop accepted the address, not that a page was loaded.
    return QDesktopServices::openUrl(QUrl(Url, QUrl::StrictMode));
}

// Needs an absolute path, so the result does not depend on the working directory. Folders pass the
// check too, which ShowItemsInFolder relies on.
bool TQtUIServices::OpenDocument(const QString& FileName)
{
    const QFileInfo info(FileName);
    if (!info.isAbsolute() || !info.exists())
        return false;
    // fromLocalFile keeps characters such as "#" as part of the file name; parsed as plain URL
    // text, "a#1.pdf" would lose everything after "a".
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool TQtUIServices::ShowItemsInFolder(const QString& Folder, const QStringList& Files)
{
    if (!Files.isEmpty()) {
        const QString dbusSend = platform::FindProgramInPath(QStringLiteral("dbus-send"));
        // Exit status 0 means the request was sent with the files named. With any other result, or
        // without files, the folder itself is opened.
        if (RunProgram(dbusSend, platform::ShowItemsDBusArguments(Files), 5000) == 0)
            return true;
    }
    return OpenDocument(Folder);
}

int TQtUIServices::SendMail(const QString& Address, const QString& Subject, const QString& Body,
                            const QString& Attachment)
{
    const QString xdgEmail = platform::FindProgramInPath(QStringLiteral("xdg-email"));
    const int status = RunProgram(xdgEmail, platform::XdgEmailArguments(Address, Subject, Body, Attachment), 60000);
    // Every negative status becomes MailToolMissing, which covers a failed start, a timeout and a
    // crash; other exit codes of the tool are passed on unchanged.
    return status < 0 ? platform::MailToolMissing : status;
}

// The main window is recognised by its "fzMainWindow" property; the first top-level widget that
// has it set wins, and 0 means there is none.
platform::TWindowHandle TQtUIServices::MainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->property("fzMainWindow").toBool())
            return HandleOf(widget);
    return 0;
}

platform::TWindowHandle TQtUIServices::ForegroundWindow()
{
    return HandleOf(QApplication::activeWindow());
}

void TQtUIServices::BringToFront(platform::TWindowHandle Window)
{
    QWidget* widget = WidgetOf(Window);
    if (!widget)
        return;
    // Only the minimized bit is cleared, so a window that was maximized before comes back
    // maximized.
    if (widget->isMinimized())
        widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
    widget->show();
    widget->raise();
    widget->activateWindow();
}

platform::TWindowHandle TQtUIServices::WindowOwner(platform::TWindowHandle Window)
{
    QWidget* widget = WidgetOf(Window);
    return widget ? HandleOf(widget->parentWidget()) : 0;
}

void TQtUIServices::SetWindowOwner(platform::TWindowHandle Window, platform::TWindowHandle Owner)
{
    QWidget* widget = WidgetOf(Window);
    if (!widget)
        return;
    const Qt::WindowFlags flags = widget->windowFlags();
    // The old flags are passed along with Qt::Window because setParent without flags would embed
    // the widget in its owner. An Owner of 0 leaves it without one. Qt hides a widget whose parent
    // changes, so it must be shown again.
    widget->setParent(WidgetOf(Owner), flags | Qt::Window);
}

void TQtUIServices::CenterOnActiveWindow(platform::TWindowHandle Window)
{
    QWidget* widget = WidgetOf(Window);
    QWidget* active = QApplication::activeWindow();
    if (!widget || !active || active == widget)
        return;
    // The frame geometry includes the title bar and borders, so the window is centred over what
    // the user sees.
    CentreWindowOver(widget, active->frameGeometry());
}

QPoint TQtUIServices::CursorPosition()
{
    return QCursor::pos();
}

// Blocks in a nested event loop until the dialog closes, so timers and other events still run
// meanwhile. A null dialog counts as rejected.
int TQtUIServices::ExecModal(QDialog* Dialog)
{
    if (!Dialog)
        return QDialog::Rejected;
    return Dialog->exec();
}

void TQtUIServices::Beep()
{
    QApplication::beep();
}

void TQtUIServices::Progress(int32_t MinA, int32_t MaxA, int32_t ValueA, int32_t MinB, int32_t MaxB, int32_t ValueB,
                             const QString& Errors, bool& Break)
{
    // Created at the first report, with the window active at that moment as its parent, and then
    // reused by later operations.
    if (!FProgress)
        FProgress = new TProgressWindow(ActiveParent());
    FProgress->Report(MinA, MaxA, ValueA, MinB, MaxB, ValueB, Errors, Break);
}

} // namespace app
