/*
 * Checks programs, addresses, documents and window handles, then hands them to QProcess or the UI
 * services. ShellOpen is the common gate for opening: an allowed address goes out as given, and
 * other text must name an existing local file or folder. The mail and shop helpers first build a
 * percent-encoded address; OpenShop sends it through that gate, while SendMailTo calls the UI
 * services directly.
 */
#include "core/ui/shellutils.h"

#include "core/ui/messages.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <atomic>
#include <cstring>
#include <malloc.h>

namespace core {

using namespace platform;

namespace {

const QString kDefaultShopHost = QStringLiteral("https://www.example.com");

QString& ShopHostSetting()
{
    static QString host;
    return host;
}

// Plain range tests, because isalnum depends on the locale and must not be given a negative char.
// Bytes of a multi-byte UTF-8 character fail every test here, whether char is signed or not.
bool IsUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

// UTF-8 with every byte outside the unreserved set (and outside keep) as %XX.
QString PercentEncode(const QString& text, const char* keep = "")
{
    static const char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QString result;
    result.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // strchr also finds the terminating zero of keep, so without the '\0' test a zero byte
        // would pass unencoded.
        if (IsUnreserved(c) || (c != '\0' && std::strchr(keep, c))) {
            result += QLatin1Char(c);
        } else {
            // A plain char may be signed, and a byte above 0x7F would then give a negative index.
            // The byte 0xC5 becomes %C5: its high half is 12, written C, and its low half is 5.
            const auto b = static_cast<unsigned char>(c);
            result += u'%';
            result += QLatin1Char(kHex[b >> 4]);
            result += QLatin1Char(kHex[b & 0xF]);
        }
    }
    return result;
}

QString WithoutCarriageReturns(QString text)
{
    text.remove(u'\r');
    return text;
}

// The absolute path of an existing local file or folder named by a path or a file:
// URL; empty for anything else.
QString ExistingLocalPath(const QString& name)
{
    QString path = name;
    if (name.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) {
        const QUrl url(name, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            return QString();
        path = url.toLocalFile();
    }
    // A relative name would depend on the current folder, so it is refused, not resolved.
    if (!QDir::isAbsolutePath(path))
        return QString();
    const QFileInfo info(path);
    return info.exists() ? info.absoluteFilePath() : QString();
}

} // namespace

QStringList SplitProgramParams(const QString& Params)
{
    QStringList args;
    QString current;
    // Tells whether an argument has begun, which the length of current cannot: that is how ""
    // survives as an empty argument. The text a "b c"d "" gives three arguments: a, then b cd,
    // then an empty one.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < Params.size(); ++i) {
        const QChar c = Params[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < Params.size() && Params[i + 1] == u'"') {
                    current += u'"';
                    ++i;
                } else {
                    // Ends the quoted run but not the argument; text that follows directly still
                    // joins it.
                    quoted = false;
                }
            } else {
                current += c;
            }
        } else if (c == u' ' || c == u'\t') {
            if (inArgument) {
                args << current;
                current.clear();
                inArgument = false;
            }
        } else {
            inArgument = true;
            if (c == u'"')
                quoted = true;
            else
                current += c;
        }
    }
    // The last argument has no blank after it to store it. An unclosed quote ends here too,
    // keeping what was collected.
    if (inArgument)
        args << current;
    return args;
}

int64_t RunProgram(const QString& Program, const QString& Params, bool Show)
{
    Q_UNUSED(Show);
    if (!QDir::isAbsolutePath(Program))
        return 0;
    const QFileInfo info(Program);
    // A folder can carry the executable bit as well, hence the isFile test.
    if (!info.isFile() || !info.isExecutable())
        return 0;
    qint64 pid = 0;
    // With the empty working directory the new process inherits the caller's.
    if (!QProcess::startDetached(info.absoluteFilePath(), SplitProgramParams(Params), QString(), &pid))
        return 0;
    return pid;
}

bool ShellOpen(const QString& FileOrURL, const QString& Params)
{
    Q_UNUSED(Params);
    if (FileOrURL.isEmpty())
        return false;
    // Addresses are tried first, so a text accepted here is not looked up on disk.
    if (IsAllowedExternalUrl(FileOrURL)) {
        TWaitCursor wait;
        return UIServices().OpenUrl(FileOrURL);
    }
    const QString path = ExistingLocalPath(FileOrURL);
    if (path.isEmpty())
        return false;
    TWaitCursor wait;
    return UIServices().OpenDocument(path);
}

bool ShellOpenDocument(const QString& Name)
{
    return ShellOpen(Name);
}

QString MailToUrl(const QString& Address, const QString& Subject, const QString& Body)
{
    QString url = QStringLiteral("mailto:") + PercentEncode(WithoutCarriageReturns(Address), "@,");
    // A body alone still writes an empty subject, because the subject brings the "?" that opens
    // the query and the body joins with "&". An empty subject with the body "x y" gives
    // ?subject=&body=x%20y.
    if (!Subject.isEmpty() || !Body.isEmpty())
        url += QStringLiteral("?subject=") + PercentEncode(WithoutCarriageReturns(Subject));
    if (!Body.isEmpty())
        url += QStringLiteral("&body=") + PercentEncode(WithoutCarriageReturns(Body));
    return url;
}

bool SendMailTo(const QString& Address, const QString& Subject, const QString& Body)
{
    TWaitCursor wait;
    return UIServices().OpenUrl(MailToUrl(Address, Subject, Body));
}

QString ShopHost()
{
    const QString& host = ShopHostSetting();
    return host.isEmpty() ? kDefaultShopHost : host;
}

void SetShopHost(const QString& Host)
{
    QString host = Host;
    // ShopUrl appends a path that begins with "/", so all trailing ones go. A text of slashes
    // alone ends up empty, and ShopHost then answers with the default.
    while (host.endsWith(u'/'))
        host.chop(1);
    ShopHostSetting() = host;
}

QString ShopUrl(const QString& Symbol)
{
    QString url = ShopHost() + QStringLiteral("/link/sklep.php");
    if (!Symbol.isEmpty())
        url += QStringLiteral("?app=") + PercentEncode(Symbol);
    return url;
}

bool OpenShop(const QString& Symbol)
{
    return ShellOpen(ShopUrl(Symbol));
}

bool OpenFolderAndSelectFile(const QString& Path)
{
    if (!QDir::isAbsolutePath(Path))
        return false;
    const QFileInfo info(Path);
    if (!info.exists())
        return false;
    // absolutePath() drops the last part of the path, so a folder named without a trailing slash
    // is shown selected in its parent.
    return UIServices().ShowItemsInFolder(info.absolutePath(), {info.absoluteFilePath()});
}

bool OpenFolderAndSelectFiles(const QString& Folder, const QStringList& Files)
{
    if (!QDir::isAbsolutePath(Folder) || !QFileInfo(Folder).isDir())
        return false;
    const QDir folder(Folder);
    QStringList existing;
    for (const QString& file : Files) {
        const QFileInfo info(folder, file);
        // An empty name would stand for the folder itself and pass the exists test.
        if (!file.isEmpty() && info.exists())
            existing << info.absoluteFilePath();
    }
    // The folder is shown even when none of the files was found.
    return UIServices().ShowItemsInFolder(folder.absolutePath(), existing);
}

void SetWindowOwner(TWindowHandle Wnd, TWindowHandle Owner)
{
    if (Wnd)
        UIServices().SetWindowOwner(Wnd, Owner);
}

TWindowHandle GetWindowOwner(TWindowHandle Wnd)
{
    return Wnd ? UIServices().WindowOwner(Wnd) : 0;
}

void ForceForegroundWindow(TWindowHandle Wnd)
{
    if (!Wnd)
        return;
    IUIServices& ui = UIServices();
    if (ui.ForegroundWindow() == Wnd)
        return;
    ui.BringToFront(Wnd);
}

QPoint GetCursorPosition()
{
    return UIServices().CursorPosition();
}

TWindowHandle GetMainForm()
{
    return UIServices().MainWindow();
}

void CenterFormOnActiveForm(TWindowHandle Form)
{
    if (Form)
        UIServices().CenterOnActiveWindow(Form);
}

void TrimWorkingSet()
{
    static std::atomic<bool> running{false};
    // exchange reads and sets the flag in one step, so of two simultaneous calls just one sees
    // false and goes on.
    if (running.exchange(true))
        return;
    ::malloc_trim(0);
    running = false;
}

} // namespace core
