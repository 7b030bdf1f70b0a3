/*
 * Turns a picture name into the canonical path of an existing file under one of the given folders.
 * The name is first checked as text, then walked part by part through the folders in list order,
 * and the first regular file whose canonical path stays under its canonical root wins. On failure
 * path is empty and reason is filled; on success reason is left as it was.
 */
#include "render/pictures/picturefiles.h"

#include "platform/os/fileio.h"
#include "render/canvas/drawingsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace render {

namespace {

// The entry of that name in the folder, exactly or else without regard to case.
QString FindEntry(const QDir& dir, const QString& name)
{
    // The exact spelling goes first, so where entries differ only in case the one asked for wins
    // and the folder is not listed.
    if (QFileInfo::exists(dir.filePath(name)))
        return name;
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return {};
}

bool Inside(const QString& path, const QString& folder)
{
    // The closing slash keeps out siblings that share a prefix: /a/pics2/x.svg is not inside
    // /a/pics.
    return path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

} // namespace

bool ResolvePictureFile(const QString& name, const QStringList& folders, QString& path, QString& reason)
{
    path.clear();
    QString relative = platform::NativePath(name.trimmed());
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (relative.isEmpty()) {
        reason = QStringLiteral("Brak nazwy pliku rysunku.");
        return false;
    }
    if (relative.startsWith(u'/') || scheme.match(relative).hasMatch()) {
        reason = QStringLiteral("Niedozwolona ścieżka rysunku: %1").arg(name);
        return false;
    }
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts)
        if (part == QLatin1String("..")) {
            reason = QStringLiteral("Niedozwolona ścieżka rysunku: %1").arg(name);
            return false;
        }

    for (const QString& folder : folders) {
        if (folder.isEmpty() || QDir::isRelativePath(folder))
            continue; // nothing is looked for in the current folder
        // Canonical like the file's path below, so that Inside compares like with like; it is
        // empty for a folder that does not exist.
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (root.isEmpty())
            continue;
        QDir dir(root);
        QString found = root;
        bool ok = true;
        // Each part is looked up in the folder reached so far. A name made only of "." parts
        // leaves found at the root, which isFile then rejects.
        for (const QString& part : parts) {
            if (part == QLatin1String("."))
                continue;
            const QString entry = FindEntry(dir, part);
            if (entry.isEmpty()) {
                ok = false;
                break;
            }
            found = dir.filePath(entry);
            dir.setPath(found);
        }
        if (!ok)
            continue;
        const QFileInfo info(found);
        const QString canonical = info.canonicalFilePath();
        if (canonical.isEmpty() || !info.isFile() || !Inside(canonical, root))
            continue;
        path = canonical;
        return true;
    }
    reason = QStringLiteral("Nie znaleziono pliku rysunku: %1").arg(name);
    return false;
}

bool ResolvePictureFile(const QString& name, QString& path, QString& reason)
{
    return ResolvePictureFile(name, PictureFolders(), path, reason);
}

} // namespace render
