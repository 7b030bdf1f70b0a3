// The data file of a form and the document index (.dta: sections, SK check values,
// packed values): any table text is read, the index rebuilt from it, and every record
// saved again; nothing raises, a record that was saved reads back the same from the
// same table, and nothing is written outside the data folder.
#include "fuzz_support.h"

#include "core/ini/fastinifile.h"
#include "core/ini/inidatabase.h"
#include "core/lists/stringlistintf.h"
#include "store/data/datadoc.h"
#include "store/data/datafile.h"
#include "store/data/datafileindex.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

namespace {

platform::IntfPtr<core::TINIDataBase> FuzzDataFileDb(const QString& Root)
{
    platform::IntfPtr<core::TINIDataBase> db(core::New<core::TINIDataBase>());
    db->SetDir(Root + QStringLiteral("/dane/"));
    db->SetDirTemp(Root + QStringLiteral("/tmp/"));
    return db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    core::ResetDefaultIniFormatSettings();
    QTemporaryDir root;
    FUZZ_CHECK(root.isValid());
    FUZZ_CHECK(QDir().mkpath(root.path() + QStringLiteral("/dane")));
    {
        QFile table(root.path() + QStringLiteral("/dane/D_X.dta"));
        FUZZ_CHECK(table.open(QIODevice::WriteOnly));
        table.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    QHash<QString, QString> saved; // ID -> data of the records written back
    {
        auto db = FuzzDataFileDb(root.path());
        // An index below version 6 is rebuilt from every table.
        platform::IntfPtr<store::TFormularzeZUV_DataFileIndex> index(
            core::New<store::TFormularzeZUV_DataFileIndex>(QStringLiteral("u"), db.Get(), QStringLiteral("*")));
        (void)index->GetAllFormSymbols();
        platform::IntfPtr<store::TFormularzeZUV_DataFile> file(
            core::New<store::TFormularzeZUV_DataFile>(QStringLiteral("X"), QStringLiteral("u"), db.Get()));
        QHash<QString, int> seen;
        for (int i = 0; i < file->DataDocCount(); ++i)
            ++seen[file->GetDataDocs(i)->GetID().toCaseFolded()]; // the table's keys ignore case
        for (int i = 0; i < file->DataDocCount(); ++i) {
            auto* doc = dynamic_cast<store::TFormularzeZUV_DataDoc*>(file->GetDataDocs(i).Get());
            FUZZ_CHECK(doc);
            doc->SetIsModified(true);
            if (seen.value(doc->GetID().toCaseFolded()) == 1 && doc->LastError() != interfaces::dderr_DataError)
                saved.insert(doc->GetID(), doc->GetData());
        }
        const bool posted = file->Post(false);
        const QString errors = file->GetErrors();
        FUZZ_CHECK(posted || !errors.isEmpty());
        if (!posted)
            saved.clear(); // the records refused are named; the others are not checked
        file->SetIsModified(false);
        file.Reset();
        index.Reset();
        db->Flush();
    }

    if (!saved.isEmpty()) {
        auto db = FuzzDataFileDb(root.path());
        platform::IntfPtr<store::TFormularzeZUV_DataFile> file(
            core::New<store::TFormularzeZUV_DataFile>(QStringLiteral("X"), QStringLiteral("u"), db.Get()));
        FUZZ_CHECK(file->GetID() == QStringLiteral("X"));
        for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
            auto doc = file->DataDocByID(it.key());
            FUZZ_CHECK(doc);
            FUZZ_CHECK(doc->GetData() == it.value());
        }
        file->SetIsModified(false);
    }

    // Only the data folder and the recovery folder are written.
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir(root.path()).relativeFilePath(it.next());
        FUZZ_CHECK(path.startsWith(QStringLiteral("dane/")) || path.startsWith(QStringLiteral("tmp/")));
    }
    return 0;
}
