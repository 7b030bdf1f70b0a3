#pragma once

// A filled document saved the two ways the program keeps documents, and read back:
// into a text database (a folder of tables) and into a one-file store (*.FENDZUV).
// Only folders the caller names are written; the user's own data folder is never
// touched.

#include <QString>
#include <vector>

namespace showform {

struct TStoredDocument
{
    QString Symbol; // the form symbol
    QString ID; // the document's identifier
    QString Caption; // the caption shown in lists
    QString Text; // the document's text form
    QString Notes; // the note of the whole document
};

struct TStoredCopy
{
    QString Kind; // "text database" or "one-file store"
    QString Path; // the database folder or the store file
    QString Text; // the text form read back (empty on failure)
    QString Notes; // the document note read back
    QString Error; // why saving or reading failed (may be empty on failure)
    bool Ok = false; // saved and read back: the answer to check, never Error
};

// Saves the document into Folder/baza (a text database) and Folder/<Symbol>.FENDZUV
// (a one-file store, replaced whole when it exists), then opens each again and reads
// the document back.
std::vector<TStoredCopy> SaveAndReadBack(const QString& Folder, const TStoredDocument& Document);

} // namespace showform
