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

bool PagesInside(const QString& Path, const QStringList& Folders)
{
    if (Path.isEmpty() || !QDir::isAbsolutePath(Path))
        return false;
    for (const QString& segment : Path.split(u'/'))
        if (segment == u"..")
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

QStringList PagesHelpFolders()
{
    if (const HelpFoldersService::ServiceType folders = platform::Service<HelpFoldersService>())
        return folders();
    return {core::GetAppDir()};
}

} // namespace

bool IsAllowedHelpAddress(const QString& Address, const QStringList& Folders)
{
    const QString scheme = QUrl(Address).scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        return QUrl(Address).isValid() && !QUrl(Address).host().isEmpty();
    return PagesInside(PagesLocalPath(Address), Folders);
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
    QString checked = Address;
    if (const qsizetype hta = Address.toUpper().indexOf(QStringLiteral(".HTA")); hta >= 0) {
        const QString part = Address.left(hta + 4);
        checked = part;
        const QString path = PagesLocalPath(part);
        const qsizetype slash = path.lastIndexOf(u'/');
        base = slash >= 0 ? path.left(slash) : QString();
        const qsizetype rawSlash = qMax(part.lastIndexOf(u'/'), part.lastIndexOf(u'\\'));
        page = Address.mid(rawSlash + 1);
    }
    if (!IsAllowedHelpAddress(checked, PagesHelpFolders())) {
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
