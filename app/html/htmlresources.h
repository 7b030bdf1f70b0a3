#pragma once

// What the program's HTML viewer reads by itself, and the document that reads nothing
// else: a page's pictures and style sheets come from files of the page's own folder
// (and below) or from whoever the viewer asks first, never from anywhere the text
// document would look on its own.

#include <QString>
#include <QTextDocument>
#include <QVariant>
#include <functional>

class QUrl;

namespace app {

// The real path of the local file Resolved names when it lies in PageFolder or below;
// empty for anything else (no local file, a ".." segment, a link leading out, a file
// that is not there, no page folder).
QString HtmlViewerInsideFile(const QString& PageFolder, const QUrl& Resolved);

// A text document whose resources come only from its loader: what the loader does not
// answer stays missing (inline "data:" addresses excepted, which name no file).
class THTMLViewerDocument : public QTextDocument
{
public:
    using TLoader = std::function<QVariant(int Type, const QUrl& Name)>;
    THTMLViewerDocument(TLoader Loader, QObject* Parent);

protected:
    QVariant loadResource(int Type, const QUrl& Name) override;

private:
    TLoader FLoader;
};

} // namespace app
