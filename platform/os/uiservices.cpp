/*
 * Works out which answers a message box can give, stands in for the user interface while none is
 * installed, and prepares addresses, program paths and argument lists for the desktop.
 * UIServices() looks for an installed service on each call and otherwise hands out the headless
 * object, whose message boxes get their answer from the same button lists as the flag helpers. The
 * functions after it keep no state and start no program: they check or build values for an
 * implementation to use.
 */
#include "platform/os/uiservices.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace platform {

QList<int> MessageBoxButtons(uint32_t flags)
{
    // Masking leaves only the button set, so icon and default-button flags do not disturb the
    // choice: MB_YESNO with MB_ICONQUESTION is 0x24, which masks to 4.
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    // Takes unknown button sets too, so the list is never empty and the callers below may read
    // buttons[0] unchecked.
    default:
        return {IDOK};
    }
}

int DefaultMessageBoxAnswer(uint32_t flags)
{
    const QList<int> buttons = MessageBoxButtons(flags);
    // MB_DEFBUTTON2 is 0x100 and shifts down to index 1. The index can pass the end of the list:
    // MB_DEFBUTTON3 on a Yes/No box gives 2 with only two buttons, so the answer is Yes.
    const int index = int((flags & MB_DEFMASK) >> 8);
    return index < buttons.size() ? buttons[index] : buttons[0];
}

int DismissMessageBoxAnswer(uint32_t flags)
{
    const QList<int> buttons = MessageBoxButtons(flags);
    // Cancel must be tested before No: a Yes/No/Cancel box has both, and No there is a real choice
    // rather than a withdrawal.
    if (buttons.contains(IDCANCEL))
        return IDCANCEL;
    if (buttons.contains(IDNO))
        return IDNO;
    if (buttons.contains(IDABORT))
        return IDABORT;
    // Only the box with a single OK button gets this far.
    return buttons[0];
}

namespace {

// Stands in while no user interface is installed: a user who closes every box.
class HeadlessUIServices final : public IUIServices
{
public:
    int MessageBox(const QString& Text, const QString& Caption, uint32_t Flags) override
    {
        const int answer = DismissMessageBoxAnswer(Flags);
        qCInfo(lcPlatform).noquote() << "box without a user interface:" << Caption << "|" << Text << "| answer"
                                     << answer;
        return answer;
    }
    QString ApplicationTitle() override { return QCoreApplication::applicationName(); }
    void ShowWaitCursor() override { }
    void RestoreCursor() override { }
    // As in the other dialogs here, the in/out argument is not touched, so the caller still holds
    // its proposal after the refusal.
    bool InputQuery(const QString& Caption, const QString&, QString&) override { return Refuse("input", Caption); }
    bool SelectFolder(const QString& Caption, QString&) override { return Refuse("folder dialog", Caption); }
    bool OpenFileDialog(const QString& Caption, const QString&, const QString&, bool, QStringList&) override
    {
        return Refuse("file dialog", Caption);
    }
    bool SaveFileDialog(const QString& Caption, const QString&, const QString&, QString&) override
    {
        return Refuse("file dialog", Caption);
    }
    bool LoginPassword(const QString& Caption, QString&, QString&) override { return Refuse("log-in dialog", Caption); }
    bool OpenUrl(const QString&) override { return Refuse("address", QString()); }
    bool OpenDocument(const QString&) override { return Refuse("document", QString()); }
    bool ShowItemsInFolder(const QString&, const QStringList&) override { return Refuse("folder", QString()); }
    int SendMail(const QString&, const QString&, const QString&, const QString&) override
    {
        // The false from Refuse() is dropped on purpose: turned into an int it would be 0, which
        // SendMail's callers read as done.
        Refuse("mail", QString());
        return MailToolMissing;
    }
    TWindowHandle MainWindow() override { return 0; }
    TWindowHandle ForegroundWindow() override { return 0; }
    void BringToFront(TWindowHandle) override { }
    TWindowHandle WindowOwner(TWindowHandle) override { return 0; }
    void SetWindowOwner(TWindowHandle, TWindowHandle) override { }
    void CenterOnActiveWindow(TWindowHandle) override { }
    QPoint CursorPosition() override { return {}; }
    int ExecModal(QDialog*) override
    {
        // The dialog is neither shown nor deleted, so it stays the caller's to free.
        Refuse("modal window", QString());
        return 0; // QDialog::Rejected
    }
    void Beep() override { }
    void Progress(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const QString&, bool&) override { }

private:
    // What was asked is logged by its kind and caption only: answers, addresses and
    // file names may be private.
    static bool Refuse(const char* what, const QString& caption)
    {
        qCInfo(lcPlatform).noquote() << what << "without a user interface, cancelled:" << caption;
        return false;
    }
};

HeadlessUIServices& Headless()
{
    // Built on first use, so it does not depend on the start-up order of other statics, and the
    // reference stays good after the call.
    static HeadlessUIServices headless;
    return headless;
}

} // namespace

IUIServices& UIServices()
{
    // Asked anew on every call, so a service installed later takes over at once; a caller that
    // kept the reference would go on using the old one.
    IUIServices* services = Service<IUIServices>();
    return services ? *services : Headless();
}

bool IsAllowedExternalUrl(const QString& Url)
{
    // Strict mode rejects malformed text that the tolerant default would try to repair.
    const QUrl url(Url, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A mailto address has no host, so it has to be accepted before the host test below. Other
    // schemes, such as file, fall through to false.
    if (scheme == u"mailto")
        return true;
    return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QString FindProgramInPath(const QString& Name)
{
    // A name with a slash is a path and could lead outside the folder it is joined to.
    if (Name.isEmpty() || Name.contains(u'/'))
        return QString();
    const QString path = qEnvironmentVariable("PATH");
    for (const QString& folder : path.split(u':', Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(folder))
            continue;
        const QFileInfo candidate(QDir(folder), Name);
        // Folders usually carry the execute bit as well, so isFile() is needed too. The first
        // match in PATH order wins.
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.absoluteFilePath();
    }
    return QString();
}

QStringList XdgEmailArguments(const QString& Address, const QString& Subject, const QString& Body,
                              const QString& Attachment)
{
    QStringList args{QStringLiteral("--utf8")};
    // An empty part is left out together with its option, so no option takes the next one for its
    // value.
    if (!Subject.isEmpty())
        args << QStringLiteral("--subject") << Subject;
    if (!Body.isEmpty())
        args << QStringLiteral("--body") << Body;
    if (!Attachment.isEmpty())
        args << QStringLiteral("--attach") << Attachment;
    // An address that starts like an option goes as a mailto: address instead.
    if (!Address.isEmpty())
        args << (Address.startsWith(u'-') ? QStringLiteral("mailto:") + Address : Address);
    return args;
}

QStringList ShowItemsDBusArguments(const QStringList& Files)
{
    QStringList uris;
    for (const QString& file : Files) {
        QString uri = QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded());
        uri.replace(u',', QStringLiteral("%2C"));
        uris << uri;
    }
    return {QStringLiteral("--session"),
            QStringLiteral("--print-reply"),
            QStringLiteral("--type=method_call"),
            QStringLiteral("--dest=org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
            QStringLiteral("array:string:") + uris.join(u','),
            QStringLiteral("string:")};
}

} // namespace platform
