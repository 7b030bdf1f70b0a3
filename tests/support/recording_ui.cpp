/*
 * Puts a scripted fake in place of the UI services, so code under test runs without showing real
 * windows. Operations other than ApplicationTitle first append their name and incoming arguments
 * to Calls, and only then take an answer from a queue or report the window fields, so the record
 * shows the values as they were before any answer overwrote them. A test fills the queues before
 * running the code and reads the records afterwards. Nothing here is locked, so calls are expected
 * from one thread.
 */
#include "tests/support/recording_ui.h"

#include "platform/runtime/services.h"

#include <QDialog>

namespace testsupport {

using platform::TWindowHandle;

// Lower-case hexadecimal without padding: handle 255 gives "0xff", while a null handle gives a
// plain "0" with no prefix.
QString HandleText(TWindowHandle window)
{
    return window ? QStringLiteral("0x") + QString::number(quintptr(window), 16) : QStringLiteral("0");
}

// previous_ is the last member declared, so the queues and records are already built when this
// object becomes reachable as the installed service.
RecordingUI::RecordingUI() : previous_(platform::InstallService<platform::IUIServices>(this))
{ }

// Nested fakes must end in reverse order of creation: if the outer one went first, the inner one
// would later reinstall a pointer to a destroyed object.
RecordingUI::~RecordingUI()
{
    platform::InstallService<platform::IUIServices>(previous_);
}

// Matches the whole name, case included, and returns copies; no match gives an empty list.
QList<UICall> RecordingUI::CallsNamed(const QString& name) const
{
    QList<UICall> result;
    for (const UICall& call : Calls)
        if (call.Name == name)
            result << call;
    return result;
}

int RecordingUI::CountOf(const QString& name) const
{
    return int(CallsNamed(name).size());
}

QStringList RecordingUI::Names() const
{
    QStringList names;
    for (const UICall& call : Calls)
        names << call.Name;
    return names;
}

void RecordingUI::Record(const QString& name, const QStringList& args)
{
    Calls.push_back({name, args});
}

// A queued nullopt and an empty queue come out the same, so callers have a single cancel path. The
// emptiness test is needed because takeFirst requires a non-empty list.
std::optional<QStringList> RecordingUI::NextDialogAnswer()
{
    return DialogAnswers.isEmpty() ? std::nullopt : DialogAnswers.takeFirst();
}

bool RecordingUI::NextOpenResult()
{
    return OpenResults.isEmpty() ? true : OpenResults.takeFirst();
}

// Flags are recorded in decimal, so 0x24 appears as "36" in Calls, while Boxes keeps the number
// itself.
int RecordingUI::MessageBox(const QString& Text, const QString& Caption, uint32_t Flags)
{
    Record(QStringLiteral("MessageBox"), {Text, Caption, QString::number(Flags)});
    Boxes.push_back({Text, Caption, Flags});
    return BoxAnswers.isEmpty() ? platform::DefaultMessageBoxAnswer(Flags) : BoxAnswers.takeFirst();
}

// Not recorded, so a test cannot count these calls.
QString RecordingUI::ApplicationTitle()
{
    return Title;
}

void RecordingUI::ShowWaitCursor()
{
    Record(QStringLiteral("ShowWaitCursor"), {});
}

void RecordingUI::RestoreCursor()
{
    Record(QStringLiteral("RestoreCursor"), {});
}

bool RecordingUI::InputQuery(const QString& Caption, const QString& Prompt, QString& Value)
{
    Record(QStringLiteral("InputQuery"), {Caption, Prompt, Value});
    const auto answer = NextDialogAnswer();
    if (!answer)
        return false;
    // value(0) gives an empty string when the confirming list is empty, so that still counts as
    // confirmed. On cancel, Value keeps what the caller passed.
    Value = answer->value(0);
    return true;
}

bool RecordingUI::SelectFolder(const QString& Caption, QString& Folder)
{
    Record(QStringLiteral("SelectFolder"), {Caption, Folder});
    const auto answer = NextDialogAnswer();
    if (!answer)
        return false;
    Folder = answer->value(0);
    return true;
}

bool RecordingUI::OpenFileDialog(const QString& Caption, const QString& Filter, const QString& InitialDir,
                                 bool MultiSelect, QStringList& FileNames)
{
    Record(QStringLiteral("OpenFileDialog"),
           {Caption, Filter, InitialDir, MultiSelect ? QStringLiteral("1") : QStringLiteral("0")});
    const auto answer = NextDialogAnswer();
    if (!answer)
        return false;
    // Replaces the caller's list whole, even with several names when MultiSelect is false; the
    // test must queue a fitting answer.
    FileNames = *answer;
    return true;
}

bool RecordingUI::SaveFileDialog(const QString& Caption, const QString& Filter, const QString& DefaultExt,
                                 QString& FileName)
{
    Record(QStringLiteral("SaveFileDialog"), {Caption, Filter, DefaultExt, FileName});
    const auto answer = NextDialogAnswer();
    if (!answer)
        return false;
    FileName = answer->value(0);
    return true;
}

bool RecordingUI::LoginPassword(const QString& Caption, QString& Login, QString& Password)
{
    Record(QStringLiteral("LoginPassword"), {Caption, Login, Password});
    const auto answer = NextDialogAnswer();
    if (!answer)
        return false;
    Login = answer->value(0);
    // A one-element answer fills the login and leaves the password empty.
    Password = answer->value(1);
    return true;
}

bool RecordingUI::OpenUrl(const QString& Url)
{
    Record(QStringLiteral("OpenUrl"), {Url});
    return NextOpenResult();
}

bool RecordingUI::OpenDocument(const QString& FileName)
{
    Record(QStringLiteral("OpenDocument"), {FileName});
    return NextOpenResult();
}

bool RecordingUI::ShowItemsInFolder(const QString& Folder, const QStringList& Files)
{
    // The folder and files are flattened into one list: two files give three arguments, with the
    // folder at index 0.
    Record(QStringLiteral("ShowItemsInFolder"), QStringList{Folder} + Files);
    return NextOpenResult();
}

int RecordingUI::SendMail(const QString& Address, const QString& Subject, const QString& Body,
                          const QString& Attachment)
{
    Record(QStringLiteral("SendMail"), {Address, Subject, Body, Attachment});
    return MailResults.isEmpty() ? 0 : MailResults.takeFirst();
}

TWindowHandle RecordingUI::MainWindow()
{
    Record(QStringLiteral("MainWindow"), {});
    return Main;
}

TWindowHandle RecordingUI::ForegroundWindow()
{
    Record(QStringLiteral("ForegroundWindow"), {});
    return Foreground;
}

void RecordingUI::BringToFront(TWindowHandle Window)
{
    Record(QStringLiteral("BringToFront"), {HandleText(Window)});
    // Later ForegroundWindow calls report this window, as if the switch had succeeded.
    Foreground = Window;
}

TWindowHandle RecordingUI::WindowOwner(TWindowHandle Window)
{
    Record(QStringLiteral("WindowOwner"), {HandleText(Window)});
    // A window without an entry answers 0, the same as one whose owner was set to 0.
    return Owners.value(Window, 0);
}

void RecordingUI::SetWindowOwner(TWindowHandle Window, TWindowHandle Owner)
{
    Record(QStringLiteral("SetWindowOwner"), {HandleText(Window), HandleText(Owner)});
    Owners.insert(Window, Owner);
}

void RecordingUI::CenterOnActiveWindow(TWindowHandle Window)
{
    Record(QStringLiteral("CenterOnActiveWindow"), {HandleText(Window)});
}

QPoint RecordingUI::CursorPosition()
{
    Record(QStringLiteral("CursorPosition"), {});
    return Cursor;
}

// Dialog must not be null, since its name and title are read before any answer is chosen.
int RecordingUI::ExecModal(QDialog* Dialog)
{
    // The title through the property system: no call into Qt Widgets, so a test binary
    // with no window of its own does not load the widgets library at start.
    Record(QStringLiteral("ExecModal"), {Dialog->objectName(), Dialog->property("windowTitle").toString()});
    if (ModalAnswers.isEmpty())
        return QDialog::Rejected;
    // The function leaves the queue before it runs, so a nested ExecModal inside it takes the next
    // one. Its return value is the result, whatever the dialog's own result code says.
    return ModalAnswers.takeFirst()(Dialog);
}

void RecordingUI::Beep()
{
    Record(QStringLiteral("Beep"), {});
}

void RecordingUI::Progress(int32_t MinA, int32_t MaxA, int32_t ValueA, int32_t MinB, int32_t MaxB, int32_t ValueB,
                           const QString& Errors, bool& Break)
{
    Record(QStringLiteral("Progress"),
           {QString::number(MinA), QString::number(MaxA), QString::number(ValueA), QString::number(MinB),
            QString::number(MaxB), QString::number(ValueB), Errors});
    // The incoming Break is not among the recorded arguments; with no queued answer the caller's
    // value stands.
    if (!BreakAnswers.isEmpty())
        Break = BreakAnswers.takeFirst();
}

} // namespace testsupport
