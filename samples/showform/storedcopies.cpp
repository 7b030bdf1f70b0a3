/*
 * Saves one filled document twice under a folder the caller gives, as a text database and as a
 * one-file store, and reads each copy back through a manager opened afresh. SaveAndReadBack drives
 * both rounds: Save looks the document up or makes it, fills it and posts it, and ReadBack fetches
 * it by the same symbol and identifier. Each round has its own try block, so a std::exception in
 * one is turned into that copy's Error and the other round still runs. The text database comes
 * first because the one-file store is given a manager on the same folder.
 */
#include "storedcopies.h"

#include "core/base/interfacedobject.h"
#include "core/files/fileutils.h"
#include "interfaces/documentstore.h"
#include "store/manager/dbmanager.h"
#include "store/onefile/onefile.h"

#include <QDir>
#include <exception>

namespace showform {

namespace {

using platform::IntfPtr;

QString Message(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// A text database with all three of its databases in one folder.
IntfPtr<store::TFormularzeZUV_DBManager> TextDatabase(const QString& Folder)
{
    const QString name = QStringLiteral("Dane");
    return IntfPtr<store::TFormularzeZUV_DBManager>(
        core::New<store::TFormularzeZUV_DBManager>(name, Folder, name, Folder, name, Folder, false, false, false));
}

bool Save(interfaces::IFormularzeZUV_DBManager& Db, const TStoredDocument& Document, QString& Error)
{
    const auto file = Db.GetDataFile(Document.Symbol, QString(), QString());
    if (!file) {
        Error = QStringLiteral("no data file for ") + Document.Symbol;
        return false;
    }
    // An existing document of this ID is overwritten in place; a new one is made only when the
    // lookup finds none.
    auto doc = file->DataDocByID(Document.ID);
    if (!doc)
        doc = file->NewDataDoc(Document.ID, Document.Symbol);
    doc->SetData(Document.Text);
    doc->SetNotes(Document.Notes);
    doc->SetUserCaption(Document.Caption);
    if (!file->Post(false)) {
        Error = file->GetErrors();
        if (Error.isEmpty())
            Error = QStringLiteral("the document was not saved");
        return false;
    }
    Db.Flush();
    return true;
}

bool ReadBack(interfaces::IFormularzeZUV_DBManager& Db, const TStoredDocument& Document, TStoredCopy& Copy)
{
    const auto file = Db.GetDataFile(Document.Symbol, QString(), QString());
    // A missing data file gives a null doc too, so both cases end in the same "not found again"
    // error.
    const auto doc = file ? file->DataDocByID(Document.ID) : nullptr;
    if (!doc) {
        Copy.Error = QStringLiteral("the document was not found again");
        return false;
    }
    if (doc->LastError() != interfaces::dderr_none) {
        Copy.Error = QStringLiteral("the stored document is damaged");
        return false;
    }
    Copy.Text = doc->GetData();
    Copy.Notes = doc->GetNotes();
    // Set last, so an exception from the reads above leaves Ok false.
    Copy.Ok = true;
    return true;
}

} // namespace

std::vector<TStoredCopy> SaveAndReadBack(const QString& Folder, const TStoredDocument& Document)
{
    std::vector<TStoredCopy> copies;

    TStoredCopy database{
        QStringLiteral("text database"), QDir(Folder).filePath(QStringLiteral("baza")), {}, {}, {}, false};
    try {
        if (!QDir().mkpath(database.Path)) {
            database.Error = QStringLiteral("cannot make the folder");
        } else {
            // Declared outside the inner block, whose end lets go of the writing manager before a
            // second one opens the same folder.
            bool saved = false;
            {
                auto db = TextDatabase(database.Path);
                saved = Save(*db, Document, database.Error);
            }
            if (saved) {
                // A manager of its own, so that the document comes from the disk.
                auto db = TextDatabase(database.Path);
                ReadBack(*db, Document, database);
            }
        }
    } catch (const std::exception& e) {
        database.Error = Message(e);
        database.Ok = false;
    }
    // Pushed whether or not it worked: the caller gets the text database at index 0 and the
    // one-file store at index 1, and tells success by Ok.
    copies.push_back(database);

    TStoredCopy oneFile{QStringLiteral("one-file store"),
                        QDir(Folder).filePath(Document.Symbol + QStringLiteral(".FENDZUV")),
                        {},
                        {},
                        {},
                        false};
    try {
        // The one-file store hands its other tables to a main database: the one above.
        auto main = TextDatabase(database.Path);
        // Both stores below get main as a plain pointer, so main stays in the outer scope and
        // outlives them.
        bool saved = false;
        {
            IntfPtr<store::TFormularzeZUVOneFile_DBManager> store(
                core::New<store::TFormularzeZUVOneFile_DBManager>(oneFile.Path, true, main.Get()));
            // Saved over an old store as a whole: written beside it and renamed over it.
            store->ClearForReplace();
            saved = Save(*store, Document, oneFile.Error);
        }
        if (saved) {
            IntfPtr<store::TFormularzeZUVOneFile_DBManager> store(
                core::New<store::TFormularzeZUVOneFile_DBManager>(oneFile.Path, false, main.Get()));
            // Checked before reading, so that a file not recognised as a store gets its own error
            // instead of "not found again".
            if (!store->IsDataFileValid())
                oneFile.Error = QStringLiteral("the saved file is no one-file store");
            else
                ReadBack(*store, Document, oneFile);
        }
    } catch (const std::exception& e) {
        oneFile.Error = Message(e);
        oneFile.Ok = false;
    }
    copies.push_back(oneFile);
    return copies;
}

} // namespace showform
