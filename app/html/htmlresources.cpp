#include "app/html/htmlresources.h"

#include <QFileInfo>
#include <QUrl>

namespace app {

QString HtmlViewerInsideFile(const QString& PageFolder, const QUrl& Resolved)
{
    if (!Resolved.isLocalFile() || PageFolder.isEmpty())
        return {};
    const QString path = Resolved.toLocalFile();
    // Qt answers a path holding a NUL unresolved, as if it were its own real path.
    if (path.contains(QChar(0)))
        return {};
    for (const QString& segment : path.split(u'/'))
        if (segment == u"..")
            return {};
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(PageFolder).canonicalFilePath();
    if (real.isEmpty() || root.isEmpty() || !real.startsWith(root + u'/'))
        return {};
    return real;
}

THTMLViewerDocument::THTMLViewerDocument(TLoader Loader, QObject* Parent)
    : QTextDocument(Parent), FLoader(std::move(Loader))
{ }

QVariant THTMLViewerDocument::loadResource(int Type, const QUrl& Name)
{
    // The document's own loading would read any local file the name points at, the
    // ones the loader refused included; it decodes "data:" addresses, nothing more.
    if (Name.scheme().compare(QStringLiteral("data"), Qt::CaseInsensitive) == 0)
        return QTextDocument::loadResource(Type, Name);
    return FLoader ? FLoader(Type, Name) : QVariant();
}

} // namespace app
