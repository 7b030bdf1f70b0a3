// The HTML viewer's resources: a page of any text, its pictures and style sheets named
// in any way (relative, absolute, "file:", "\", escapes, links), laid out by the
// viewer's own document. Only files of the page's folder and below are ever read,
// and a refused one is never read by the document itself. "@ROOT@" in the input
// stands for the folder that holds the page's folder and the one beside it.
#include "fuzz_support.h"

#include "app/html/htmlresources.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

namespace {

struct FuzzPages
{
    QTemporaryDir dir;
    QString pages; // the page's folder, real path
    QString page;
    QStringList outside; // files beside it, and a link inside that leads to one
};

const FuzzPages& FuzzFolders()
{
    static FuzzPages folders = [] {
        FuzzPages f;
        const QString root = QFileInfo(f.dir.path()).canonicalFilePath();
        QDir(root).mkpath(QStringLiteral("pomoc/obrazy"));
        QDir(root).mkpath(QStringLiteral("poza"));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(root + QStringLiteral("/pomoc/obrazy/logo.png"));
        picture.save(root + QStringLiteral("/poza/obraz.png"));
        QFile css(root + QStringLiteral("/poza/styl.css"));
        if (css.open(QIODevice::WriteOnly))
            css.write("p { color: red; }");
        QFile::link(root + QStringLiteral("/poza/obraz.png"), root + QStringLiteral("/pomoc/link.png"));
        f.pages = root + QStringLiteral("/pomoc");
        f.page = f.pages + QStringLiteral("/strona.html");
        f.outside = {root + QStringLiteral("/poza/obraz.png"), root + QStringLiteral("/poza/styl.css"),
                     root + QStringLiteral("/pomoc/link.png")};
        return f;
    }();
    return folders;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Beyond this the document's layout only takes longer, with nothing new to read.
    if (size > 16384)
        return 0;
    fuzz::StartGui();
    const FuzzPages& folders = FuzzFolders();
    QString html = fuzz::Text(data, size);
    html.replace(QStringLiteral("@ROOT@"), QFileInfo(folders.pages).path());

    QStringList read;
    const QUrl base = QUrl::fromLocalFile(folders.page);
    app::THTMLViewerDocument document(
        [&](int, const QUrl& Name) -> QVariant {
            const QString real = app::HtmlViewerInsideFile(folders.pages, base.resolved(Name));
            if (real.isEmpty())
                return {};
            QFile file(real);
            if (!file.open(QIODevice::ReadOnly))
                return {};
            read << real;
            return file.read(65536);
        },
        nullptr);
    document.setBaseUrl(base);
    document.setHtml(html);
    document.setTextWidth(400);
    (void)document.documentLayout()->documentSize();
    for (const QString& path : read)
        FUZZ_CHECK(path.startsWith(folders.pages + u'/') && !folders.outside.contains(path));
    // Whatever the page named, the document holds nothing of the files outside.
    for (const QString& path : folders.outside) {
        const QString relative = QDir(folders.pages).relativeFilePath(path);
        for (const QUrl& name : {QUrl::fromLocalFile(path), QUrl(relative)})
            FUZZ_CHECK(document.resource(QTextDocument::ImageResource, name).isNull());
    }
    return 0;
}
