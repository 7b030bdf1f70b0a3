#include "editor/classes/htmlpages.h"

#include "core/base/diagnostics.h"
#include "core/files/fileutils.h"
#include "platform/runtime/services.h"
#include "platform/runtime/widetext.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>

Q_LOGGING_CATEGORY(lcEditorHelp, "fz.editor.help")

namespace editor {

using namespace interfaces;
using platform::IntfPtr;

std::vector<IntfPtr<IHTMLViewerForm>>& HTMLViewerWindows()
{
    static std::vector<IntfPtr<IHTMLViewerForm>> windows;
    return windows;
}

namespace {

QString PagesWindowAddress(IHTMLViewerForm* Form)
{
    const TWideStr url = Form->GetCurrentURL();
    QString text = platform::FromWideStr(url);
    FzWideStrFree(url);
    return text;
}

// The local path of a file address: "file:" addresses as their path, plain paths as
// they stand ("\" as "/"); empty for anything else.
QString PagesLocalPath(const QString& Address)
{
    if (Address.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive))
        return QUrl(Address).toLocalFile();
    if (Address.contains(QStringLiteral("://")))
        return {};
    QString path = Address;
    path.replace(u'\\', u'/');
    // A page's anchor or query is no part of the file.
    const qsizetype cut = path.indexOf(QRegularExpression(QStringLiteral("[#?]")));
    return cut >= 0 ? path.left(cut) : path;
}

// Whether a path climbs out of where it starts: a ".." segment, read with "\" as "/",
// as it stands and with its percent escapes decoded (as a viewer may read it).
bool PagesClimbs(const QString& Path)
{
    for (QString path : {Path, QUrl::fromPercentEncoding(Path.toUtf8())}) {
        path.replace(u'\\', u'/');
        for (const QString& segment : path.split(u'/'))
            if (segment == u"..")
                return true;
    }
    return false;
}

bool PagesInside(const QString& Path, const QStringList& Folders)
{
    // A NUL ends the name where the system reads it, while Qt answers such a path
    // unresolved: the part before it would go unchecked.
    if (Path.isEmpty() || !QDir::isAbsolutePath(Path) || Path.contains(QChar(0)) || PagesClimbs(Path))
        return false;
    const QString real = QFileInfo(Path).canonicalFilePath();
    if (real.isEmpty())
        return false;
    for (const QString& folder : Folders) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (!root.isEmpty() && real.startsWith(root + u'/'))
            return true;
    }
    return false;
}

// The end of the ".HTA" part of an address (any letter case); -1 when it has none.
qsizetype PagesHtaEnd(const QString& Address)
{
    const qsizetype hta = Address.indexOf(QStringLiteral(".HTA"), 0, Qt::CaseInsensitive);
    return hta < 0 ? -1 : hta + 4;
}

QStringList PagesHelpFolders()
{
    if (const HelpFoldersService::ServiceType folders = platform::Service<HelpFoldersService>())
        return folders();
    return {core::GetAppDir()};
}

// A web address is opened whole, whatever it holds.
bool PagesWebAddress(const QString& Address)
{
    const QString scheme = QUrl(Address).scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

} // namespace

bool IsAllowedHelpAddress(const QString& Address, const QStringList& Folders)
{
    if (PagesWebAddress(Address))
        return QUrl(Address).isValid() && !QUrl(Address).host().isEmpty();
    const qsizetype hta = PagesHtaEnd(Address);
    if (hta < 0)
        return PagesInside(PagesLocalPath(Address), Folders);
    // The viewer opens the rest of the address behind the ".HTA" part's folder, so the
    // whole path counts: the part must be a file inside the folders, and the whole,
    // normalised, must stay at or below that part.
    const QString part = PagesLocalPath(Address.left(hta));
    if (!PagesInside(part, Folders) || !QFileInfo(part).isFile() || PagesClimbs(Address.mid(hta)))
        return false;
    QString whole = PagesLocalPath(Address);
    whole.replace(u'\\', u'/');
    const QString partPath = QDir::cleanPath(part);
    const QString wholePath = QDir::cleanPath(whole);
    if (wholePath == partPath)
        return true;
    // A path below a file names no file; should one be there after all, it must be inside.
    return wholePath.startsWith(partPath + u'/') && (!QFileInfo::exists(wholePath) || PagesInside(wholePath, Folders));
}

bool ShowHTMLPage(QObject*, const QString& Address)
{
    const HTMLViewerManagerService::ServiceType getter = platform::Service<HTMLViewerManagerService>();
    const IntfPtr<IHTMLViewerManager> manager = getter ? getter() : nullptr;
    if (!manager || Address.isEmpty())
        return false;
    // The page of an ".HTA" address is its rest, read against the folder of that part.
    QString page = Address;
    QString base;
    if (const qsizetype hta = PagesHtaEnd(Address); hta >= 0 && !PagesWebAddress(Address)) {
        const QString part = Address.left(hta);
        const QString path = PagesLocalPath(part);
        const qsizetype slash = path.lastIndexOf(u'/');
        base = slash >= 0 ? path.left(slash) : QString();
        const qsizetype rawSlash = qMax(part.lastIndexOf(u'/'), part.lastIndexOf(u'\\'));
        page = Address.mid(rawSlash + 1);
    }
    if (!IsAllowedHelpAddress(Address, PagesHelpFolders())) {
        core::LogFailure(lcEditorHelp(), QStringLiteral("The help address %1 was refused").arg(Address));
        return false;
    }
    // 1. A window showing the address already, 2. else a new one.
    IntfPtr<IHTMLViewerForm> window;
    for (const IntfPtr<IHTMLViewerForm>& w : HTMLViewerWindows())
        if (w && PagesWindowAddress(w.Get()) == Address) {
            window = w;
            break;
        }
    if (!window) {
        IHTMLViewerForm* made = nullptr;
        manager->NewViewerForm(platform::Service<HTMLViewerEventsService>().Get(), 0, &made);
        if (!made)
            return false;
        window = IntfPtr<IHTMLViewerForm>::Adopt(made);
        HTMLViewerWindows().push_back(window);
        if (const HTMLViewerNewWindowService::ServiceType event = platform::Service<HTMLViewerNewWindowService>())
            event(window.Get());
    }
    // 3. Open it.
    const std::u16string pageText = page.toStdU16String();
    const std::u16string baseText = base.toStdU16String();
    return FromWordBool(window->OpenURL(pageText.c_str(), base.isEmpty() ? nullptr : baseText.c_str()));
}

} // namespace editor
