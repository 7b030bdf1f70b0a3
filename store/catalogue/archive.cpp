#include "store/catalogue/archive.h"

#include "core/files/fileutils.h"
#include "platform/os/fileio.h"
#include "platform/os/folderfiles.h"
#include "platform/os/library.h"
#include "platform/runtime/winerror.h"
#include "store/diagnostics.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <vector>

namespace store {

namespace {

using TArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;

TArchivePtr OpenArchive(const QString& fileName)
{
    TArchivePtr a(archive_read_new(), archive_read_free);
    if (!a)
        return TArchivePtr(nullptr, archive_read_free);
    archive_read_support_filter_all(a.get());
    archive_read_support_format_all(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(fileName).constData(), 64 * 1024) != ARCHIVE_OK) {
        qCInfo(lcStore) << "archive cannot be opened:" << fileName << archive_error_string(a.get());
        return TArchivePtr(nullptr, archive_read_free);
    }
    return a;
}

// The entry's base name when it is a regular file that may be unpacked; empty for
// links, devices, folders and names that are absolute or climb with "..".
QString SafeBaseName(archive_entry* entry)
{
    if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) || archive_entry_symlink(entry))
        return QString();
    const char* utf8 = archive_entry_pathname_utf8(entry);
    const QString path = utf8 ? QString::fromUtf8(utf8) : QFile::decodeName(archive_entry_pathname(entry));
    if (path.isEmpty() || path.startsWith(u'/') || path.startsWith(u'\\') || (path.size() > 1 && path[1] == u':'))
        return QString();
    QString slashed = path;
    slashed.replace(u'\\', u'/');
    const QStringList parts = slashed.split(u'/');
    for (const QString& part : parts)
        if (part == u"..")
            return QString();
    const QString base = parts.last();
    if (base.isEmpty() || base == u"." || base.contains(QChar(0)))
        return QString();
    return base;
}

// Copies the entry's data into a new file of the private folder.
bool WriteEntry(archive* a, const QString& fileName)
{
    QFile::remove(fileName); // an earlier entry of the same base name: the later one wins
    QFile out(fileName);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        const la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(buffer.data(), n) != n)
            return false;
    }
    return out.flush();
}

} // namespace

QString MoveErrorText(const QString& File, uint32_t WindowsError)
{
    switch (WindowsError) {
    case platform::ERROR_FILE_NOT_FOUND:
        return QStringLiteral("Plik %1 jest niedostępny. Prawdopodobnie jest to wynikiem działania używanego programu "
                              "antywirusowego.")
            .arg(File);
    case platform::ERROR_ACCESS_DENIED:
        return QStringLiteral("Pobranie pliku %1 nie powiodło się. Plik jest w użyciu i nie może być nadpisany.")
            .arg(File);
    default:
        return QStringLiteral("Wystąpił nieznany program z użyciem pliku %1. Kod błędu %2.")
            .arg(File, QString::number(WindowsError));
    }
}

bool ListArchive(const QString& Archive, QStringList& Names)
{
    TArchivePtr a = OpenArchive(Archive);
    if (!a)
        return false;
    QStringList names;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
        if (const QString base = SafeBaseName(entry); !base.isEmpty())
            names << base;
        archive_read_data_skip(a.get());
    }
    if (status != ARCHIVE_EOF) {
        qCInfo(lcStore) << "archive cannot be listed:" << Archive << archive_error_string(a.get());
        return false;
    }
    Names << names;
    return true;
}

bool ExtractArchive(const QString& Archive, const QString& DestDir, const QString& TempDir, bool DeleteArchive,
                    QStringList& Names, const TArchiveHooks& Hooks)
{
    QString base = TempDir.isEmpty() ? core::GetTempFolder() : TempDir;
    if (base.isEmpty() || !QDir().mkpath(base))
        return false;
    const QString folder = platform::MakeUniquePrivateFolder(QDir(base).filePath(QStringLiteral("q3p-XXXXXX")));
    if (folder.isEmpty())
        return false;
    // Whatever happens, nothing of the archive stays in the private folder.
    const std::unique_ptr<const QString, void (*)(const QString*)> cleanup(&folder, [](const QString* f) {
        if (!QDir(*f).removeRecursively())
            qCWarning(lcStore) << "private folder not removed:" << *f;
    });

    // Read every entry; a damaged archive (or a stop asked by the hook) leaves nothing.
    QStringList extracted;
    {
        TArchivePtr a = OpenArchive(Archive);
        if (!a)
            return false;
        archive_entry* entry = nullptr;
        int status = ARCHIVE_OK;
        while ((status = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
            const QString name = SafeBaseName(entry);
            if (name.isEmpty()) {
                qCInfo(lcStore) << "archive entry left out:" << Archive << archive_entry_pathname(entry);
                if (archive_read_data_skip(a.get()) != ARCHIVE_OK)
                    return false;
                continue;
            }
            if (!WriteEntry(a.get(), QDir(folder).filePath(name))) {
                qCInfo(lcStore) << "archive entry cannot be read:" << Archive << name << archive_error_string(a.get());
                return false;
            }
            extracted.removeAll(name);
            extracted << name;
            if (Hooks.FileExtracted && !Hooks.FileExtracted(name))
                return false;
        }
        if (status != ARCHIVE_EOF) {
            qCInfo(lcStore) << "archive cannot be read:" << Archive << archive_error_string(a.get());
            return false;
        }
    }

    // The names already in the destination, so that a module replaces its file in
    // whatever letter case that one has.
    QHash<QString, QString> present;
    platform::ForEachFolderName(DestDir,
                                [&present](const QString& name) { present.insert(name.toCaseFolded(), name); });
    QStringList moved;
    for (qsizetype i = extracted.size() - 1; i >= 0; --i) {
        if (Hooks.BreakRequested && Hooks.BreakRequested())
            break;
        const QString from = QDir(folder).filePath(extracted[i]);
        const QString to = QDir(DestDir).filePath(present.value(extracted[i].toCaseFolded(), extracted[i]));
        if (!platform::ClearReadOnly(to))
            qCInfo(lcStore) << "read-only attribute not cleared:" << to;
        if (const int failed = platform::MoveFileReplacing(from, to); failed != 0) {
            if (Hooks.AddErrorText)
                Hooks.AddErrorText(MoveErrorText(from, platform::WindowsErrorFromErrno(failed)));
            continue;
        }
        moved.prepend(extracted[i]);
    }
    if (DeleteArchive && !platform::RemoveFile(Archive))
        qCInfo(lcStore) << "archive not deleted:" << Archive;
    Names << moved;
    return true;
}

} // namespace store
