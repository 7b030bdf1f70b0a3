/*
 * Packs a list of entries into an archive file on disk, so that tests can feed real archives to
 * the store, including ones with links, folders or paths leading outside. WriteArchive() writes
 * the entries in the order given, a header and then any content, and returns false at the first
 * step that fails, which can leave an incomplete file behind.
 */
#pragma once

// Module archives written by the tests through libarchive's writer.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <vector>

namespace testsupport {

struct ArchiveEntry
{
    enum Kind { File, Symlink, Folder }; // ZIP and 7-Zip carry no hard links
    QString path;
    QByteArray data; // a file's content
    // The default lets a plain file be written as just {path, data}.
    Kind kind = File;
    QString target; // of a link
};

// Writes the entries as a 7-Zip archive, or a ZIP archive (deflated) with zip true.
inline bool WriteArchive(const QString& fileName, const std::vector<ArchiveEntry>& entries, bool zip = false)
{
    // Frees the writer on each early return too.
    std::unique_ptr<archive, int (*)(archive*)> a(archive_write_new(), archive_write_free);
    if (zip) {
        archive_write_set_format_zip(a.get());
        archive_write_set_options(a.get(), "zip:compression=deflate");
    } else {
        archive_write_set_format_7zip(a.get());
    }
    if (archive_write_open_filename(a.get(), QFile::encodeName(fileName).constData()) != ARCHIVE_OK)
        return false;
    for (const ArchiveEntry& e : entries) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), e.path.toUtf8().constData());
        // A fixed time, equal to the default of the fixture's WriteModule().
        archive_entry_set_mtime(entry.get(), 1700000000, 0);
        switch (e.kind) {
        case ArchiveEntry::File:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_perm(entry.get(), 0644);
            // The size belongs to the header, so it is set before the header is written.
            archive_entry_set_size(entry.get(), e.data.size());
            break;
        case ArchiveEntry::Symlink:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_perm(entry.get(), 0777);
            archive_entry_set_symlink_utf8(entry.get(), e.target.toUtf8().constData());
            break;
        case ArchiveEntry::Folder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
            break;
        }
        if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK)
            return false;
        // Links, folders and empty files are complete with their header. The call returns the
        // bytes taken, so a short write counts as a failure.
        if (e.kind == ArchiveEntry::File && !e.data.isEmpty()
            && archive_write_data(a.get(), e.data.constData(), size_t(e.data.size())) != e.data.size())
            return false;
    }
    // Closing writes the archive's closing directory and can still fail; the deleter would drop
    // that result.
    return archive_write_close(a.get()) == ARCHIVE_OK;
}

} // namespace testsupport
