#pragma once

// Module archives (*.Q3P, 7-Zip and the other formats libarchive reads) unpacked into
// the forms folder. An archive is read whole into a private folder made for it (mode
// 0700): only regular-file entries, each by its base name; entries whose path is
// absolute or climbs with "..", links, devices and folders are left out. Only when
// every entry read without error are the files moved into the destination by rename,
// so a module that is loaded is replaced, never overwritten in place.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace store {

struct TArchiveHooks
{
    // Called for each file read into the private folder (base name); false stops the
    // extraction, which then fails.
    std::function<bool(const QString& Name)> FileExtracted;
    // Asked before each move; true stops the moves.
    std::function<bool()> BreakRequested;
    // Receives the error text of each failed move.
    std::function<void(const QString& Text)> AddErrorText;
};

// Appends the base names of the archive's regular-file entries to Names; false (and
// nothing appended) when the archive cannot be read.
bool ListArchive(const QString& Archive, QStringList& Names);

// Unpacks Archive into DestDir through a private folder under TempDir (the process's
// temporary folder when empty; made when missing), kept locked while it runs. A file
// beyond StoreLimits' entry bound, or files beyond its archive bound, fail the archive
// with an error text as soon as they pass it. Then it moves the files into DestDir,
// last listed first, replacing files of the same name in any letter case (a read-only
// one is made writable first). A failed move adds its error text and goes on. With
// DeleteArchive the archive is removed afterwards. True, with the moved names appended
// to Names, when the archive read whole; false, with nothing left behind, otherwise.
bool ExtractArchive(const QString& Archive, const QString& DestDir, const QString& TempDir, bool DeleteArchive,
                    QStringList& Names, const TArchiveHooks& Hooks);

// Removes the private folders under TempDir (as ExtractArchive chooses it) that an
// extraction killed on its way left behind: those whose lock nobody holds.
void RemoveStaleExtractionFolders(const QString& TempDir);

// The error text of a move that failed with that Windows error code; File is the full
// name of the extracted file.
QString MoveErrorText(const QString& File, uint32_t WindowsError);

} // namespace store
