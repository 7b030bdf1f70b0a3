// Picture names of form definitions: a name resolves only to an existing file inside
// the picture folder, whatever it holds ("..", absolute paths, schemes, "\").
#include "fuzz_support.h"

#include "render/pictures/picturefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    static QTemporaryDir dir;
    static const QString folder = [] {
        QDir(dir.path()).mkpath(u"obrazki/Tla"_qs);
        QDir(dir.path()).mkpath(u"obok"_qs);
        for (const char* name : {"obrazki/logo.svg", "obrazki/Tla/Strona1.EMF", "obok/tajne.svg"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            (void)file.open(QIODevice::WriteOnly);
        }
        return QFileInfo(dir.filePath(u"obrazki"_qs)).canonicalFilePath();
    }();
    QString path, reason;
    if (render::ResolvePictureFile(fuzz::Text(data, size), {folder}, path, reason)) {
        FUZZ_CHECK(path.startsWith(folder + u'/'));
        FUZZ_CHECK(QFileInfo(path).isFile());
    } else {
        FUZZ_CHECK(!reason.isEmpty());
    }
    return 0;
}
