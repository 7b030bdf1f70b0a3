/*
 * Lists and unpacks archives through libarchive, taking only regular files and dropping their
 * folders. ExtractArchive works in two stages: all entries go into a new private folder under size
 * limits, and only when the archive has been read to its end are the files moved one by one into
 * the destination. Each private folder holds a lock file that its extraction keeps locked, and
 * RemoveStaleExtractionFolders uses that lock to tell abandoned folders from those in use. Both
 * find the base folder through ExtractionBase, so they have to be given the same TempDir for the
 * clean-up to see what extraction left.
 */
#include "store/catalogue/archive.h"

#include "core/files/fileutils.h"
#include "platform/os/fileio.h"
#include "platform/os/folderfiles.h"
#include "platform/os/library.h"
#include "platform/runtime/winerror.h"
#include "store/diagnostics.h"
#include "store/storelimits.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <vector>

namespace store {

namespace {

using TArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;

// The private folders of extractions, and the file in each that its extraction keeps
// locked while it runs: a folder whose lock nobody holds was left by a killed one.
const QString kExtractionPattern = QStringLiteral("q3p-XXXXXX");
// SafeBaseName refuses this name, so that no archive entry can replace the lock file of the folder
// it is unpacked into.
const QString kExtractionLock = QStringLiteral(".q3p-lock");

QString ExtractionBase(const QString& TempDir)
{
    return TempDir.isEmpty() ? core::GetTempFolder() : TempDir;
}

QString MegabytesText(qint64 Bytes)
{
    // At most six significant digits and no trailing zeros: 1572864 bytes give "1.5".
    return QString::number(double(Bytes) / (1024 * 1024), 'g', 6);
}

TArchivePtr OpenArchive(const QString& fileName)
{
    // The deleter travels with the pointer, so every way out frees the reader, and the error text
    // is read before that happens.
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
    // When the name has no UTF-8 form, the raw bytes are decoded by the system's file name
    // encoding instead.
    const QString path = utf8 ? QString::fromUtf8(utf8) : QFile::decodeName(archive_entry_pathname(entry));
    if (path.isEmpty() || path.startsWith(u'/') || path.startsWith(u'\\') || (path.size() > 1 && path[1] == u':'))
        return QString();
    QString slashed = path;
    // Backslashes count as separators too, so "a\b/c.dll" gives "c.dll", while "a\..\c.dll" is
    // refused for its ".." part. A name that ends in a separator has an empty last part and is
    // refused as well.
    slashed.replace(u'\\', u'/');
    const QStringList parts = slashed.split(u'/');
    for (const QString& part : parts)
        if (part == u"..")
            return QString();
    const QString base = parts.last();
    if (base.isEmpty() || base == u"." || base.contains(QChar(0)) || base == kExtractionLock)
        return QString();
    return base;
}

// What an extraction may still write: the entry's and the archive's own bounds.
struct TExtractionBudget
{
    // The limit for a single entry; it stays the same for the whole archive.
    qint64 EntryBytes;
    // Shared by all entries and lowered by each one written in full: with 100 MB left, an entry of
    // 30 MB leaves 70 MB for the rest.
    qint64 ArchiveLeft;
    QString Refusal; // set when a bound was passed
};

// Copies the entry's data into a new file of the private folder, no more than the
// budget allows.
bool WriteEntry(archive* a, const QString& fileName, TExtractionBudget& Budget)
{
    QFile::remove(fileName); // an earlier entry of the same base name: the later one wins
    QFile out(fileName);
    // NewOnly fails if something still stands under that name, so nothing that was already there
    // is opened and written into.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    std::vector<char> buffer(256 * 1024);
    qint64 written = 0;
    for (;;) {
        const la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        // Counted before the write, on the bytes actually unpacked rather than on a size the
        // archive states, so the block that passes a bound never reaches the disk.
        written += n;
        if (written > Budget.EntryBytes) {
            Budget.Refusal = QStringLiteral("plik %1 po rozpakowaniu przekracza %2 MB")
                                 .arg(QFileInfo(fileName).fileName(), MegabytesText(Budget.EntryBytes));
            return false;
        }
        if (written > Budget.ArchiveLeft) {
            Budget.Refusal = QStringLiteral("jego pliki po rozpakowaniu przekraczają %1 MB")
                                 .arg(MegabytesText(StoreLimits().ArchiveBytes));
            // The message names the full limit for the archive, not the part that was left for
            // this entry.
            return false;
        }
        if (out.write(buffer.data(), n) != n)
            return false;
    }
    Budget.ArchiveLeft -= written;
    // Buffered data may fail to reach the file only at this point, for instance on a full disk, so
    // the result of the flush decides.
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
        // Both values go in with one arg call, so a "%2" inside the file name is not taken for a
        // placeholder.
        return QStringLiteral("Wystąpił nieznany program z użyciem pliku %1. Kod błędu %2.")
            .arg(File, QString::number(WindowsError));
    }
}

bool ListArchive(const QString& Archive, QStringList& Names)
{
    TArchivePtr a = OpenArchive(Archive);
    if (!a)
        return false;
    // Collected apart, so that Names stays unchanged when the archive turns out to be damaged
    // halfway.
    QStringList names;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    // ARCHIVE_WARN still delivers a usable entry. Any other status ends the loop, and only
    // ARCHIVE_EOF then means the whole archive was read.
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

void RemoveStaleExtractionFolders(const QString& TempDir)
{
    const QString base = ExtractionBase(TempDir);
    if (base.isEmpty())
        return;
    // The prefix is "q3p-" and the full length is 10, so "q3p-a1B2c3" matches while "q3p-old" does
    // not.
    const QString prefix = kExtractionPattern.left(kExtractionPattern.indexOf(u'X'));
    // Names are gathered first and folders removed afterwards, so the base folder does not change
    // while it is being listed.
    QStringList names;
    platform::ForEachFolderName(base, [&](const QString& name) {
        if (name.startsWith(prefix) && name.size() == kExtractionPattern.size())
            names << name;
    });
    for (const QString& name : names) {
        const QString folder = QDir(base).filePath(name);
        // Only this user's own folders, never a link.
        if (!platform::IsPrivateFolder(folder))
            continue;
        const int lock = platform::OpenFile(QDir(folder).filePath(kExtractionLock), platform::TOpenMode::ReadWrite);
        bool stale = false;
        if (lock >= 0) {
            // Getting the lock shows that no running extraction holds it. When it is refused, the
            // folder is in use and stays.
            stale = platform::TryLockFile(lock, platform::TLockKind::Exclusive);
        } else {
            // Made before its lock file was, or by an older version: stale once it
            // is older than any extraction takes.
            const QDateTime made = QFileInfo(folder).lastModified();
            // The limit is 3600 seconds, one hour, since the folder was last changed. A folder
            // whose time cannot be read is kept.
            stale = made.isValid() && made.secsTo(QDateTime::currentDateTimeUtc()) > 3600;
        }
        if (stale) {
            qCInfo(lcStore) << "removing the folder of an interrupted extraction:" << folder;
            if (!QDir(folder).removeRecursively())
                qCWarning(lcStore) << "private folder not removed:" << folder;
        }
        // Closed only after the removal, so that the lock is held while the folder's contents go.
        if (lock >= 0)
            platform::CloseFile(lock);
    }
}

bool ExtractArchive(const QString& Archive, const QString& DestDir, const QString& TempDir, bool DeleteArchive,
                    QStringList& Names, const TArchiveHooks& Hooks)
{
    QString base = ExtractionBase(TempDir);
    if (base.isEmpty() || !QDir().mkpath(base))
        return false;
    const QString folder = platform::MakeUniquePrivateFolder(QDir(base).filePath(kExtractionPattern));
    if (folder.isEmpty())
        return false;
    // Held while the extraction runs, so that no other update takes the folder for a
    // killed one's.
    const int lock = platform::OpenFile(QDir(folder).filePath(kExtractionLock), platform::TOpenMode::ReadWriteCreate);
    // A lock that cannot be had is only logged and the extraction goes on, though the folder is
    // then not protected by it.
    if (lock >= 0 && !platform::TryLockFile(lock, platform::TLockKind::Exclusive))
        qCInfo(lcStore) << "extraction folder not locked:" << folder;
    // Whatever happens, nothing of the archive stays in the private folder.
    const auto removeFolder = [lock](const QString* f) {
        if (!QDir(*f).removeRecursively())
            qCWarning(lcStore) << "private folder not removed:" << *f;
        if (lock >= 0)
            platform::CloseFile(lock);
    };
    // The pointer serves only to run removeFolder on every return below; the string itself is a
    // local and is not deleted. It is declared before the archive reader, so the reader is closed
    // by the time the folder goes.
    const std::unique_ptr<const QString, decltype(removeFolder)> cleanup(&folder, removeFolder);
    TExtractionBudget budget{StoreLimits().ArchiveEntryBytes, StoreLimits().ArchiveBytes, QString()};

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
            if (!WriteEntry(a.get(), QDir(folder).filePath(name), budget)) {
                // A refusal means that a size bound was passed, and the user is told; other read
                // or write failures go only to the log.
                if (!budget.Refusal.isEmpty()) {
                    const QString text = QStringLiteral("Archiwum %1 nie zostało rozpakowane: %2.")
                                             .arg(QDir::toNativeSeparators(Archive), budget.Refusal);
                    qCWarning(lcStore).noquote() << text;
                    if (Hooks.AddErrorText)
                        Hooks.AddErrorText(text);
                    return false;
                }
                qCInfo(lcStore) << "archive entry cannot be read:" << Archive << name << archive_error_string(a.get());
                return false;
            }
            // A repeated name moves to the end of the list, matching the file that WriteEntry
            // replaced: a, b, a gives b, a, and each file is moved once.
            extracted.removeAll(name);
            extracted << name;
            // A false answer from the hook stops here, before anything has been moved, so the
            // destination is untouched.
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
    // Files are moved from last to first, and prepend puts the moved names back in archive order.
    // With a, b, c and a break after two moves, moved holds b, c.
    for (qsizetype i = extracted.size() - 1; i >= 0; --i) {
        // A break between two files keeps those already moved, and the function still returns
        // true; Names tells how far it got.
        if (Hooks.BreakRequested && Hooks.BreakRequested())
            break;
        const QString from = QDir(folder).filePath(extracted[i]);
        // With "Module.DLL" in the destination and "module.dll" unpacked, the target is
        // "Module.DLL", so no second file appears beside it on a case-sensitive file system.
        const QString to = QDir(DestDir).filePath(present.value(extracted[i].toCaseFolded(), extracted[i]));
        if (!platform::ClearReadOnly(to))
            qCInfo(lcStore) << "read-only attribute not cleared:" << to;
        if (const int failed = platform::MoveFileReplacing(from, to); failed != 0) {
            if (Hooks.AddErrorText)
                Hooks.AddErrorText(MoveErrorText(from, platform::WindowsErrorFromErrno(failed)));
            // One failed move does not stop the others. The file stays in the private folder, is
            // removed with it, and its name is missing from Names.
            continue;
        }
        moved.prepend(extracted[i]);
    }
    if (DeleteArchive && !platform::RemoveFile(Archive))
        qCInfo(lcStore) << "archive not deleted:" << Archive;
    // Appended to whatever the caller's list already holds, and only names that reached the
    // destination are added.
    Names << moved;
    return true;
}

} // namespace store
