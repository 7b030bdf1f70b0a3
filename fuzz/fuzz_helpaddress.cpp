// Help addresses of form modules: an address is allowed only as http or https with a
// host, or as a file whose real path lies inside the help folders, whatever it holds
// ("..", links, schemes, anchors, "\").
#include "fuzz_support.h"

#include "editor/classes/htmlpages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    static QTemporaryDir dir;
    static const QString folder = [] {
        QDir(dir.path()).mkpath(u"formularze/pomoc"_qs);
        QDir(dir.path()).mkpath(u"obok"_qs);
        for (const char* name : {"formularze/pomoc/pit.htm", "formularze/pomoc/pomoc.hta", "obok/tajne.htm"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            (void)file.open(QIODevice::WriteOnly);
        }
        (void)QFile::link(dir.filePath(u"obok/tajne.htm"_qs), dir.filePath(u"formularze/pomoc/link.htm"_qs));
        return QFileInfo(dir.filePath(u"formularze"_qs)).canonicalFilePath();
    }();
    const QString address = fuzz::Text(data, size);
    if (editor::IsAllowedHelpAddress(address, {folder})) {
        const QString scheme = QUrl(address).scheme().toLower();
        if (scheme != u"http" && scheme != u"https") {
            FUZZ_CHECK(!address.contains(u"obok"_qs) || address.contains(u"formularze"_qs));
            FUZZ_CHECK(!address.contains(u"link.htm"_qs));
        }
    }
    return 0;
}
