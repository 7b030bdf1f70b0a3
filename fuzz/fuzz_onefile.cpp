// The one-file document store (.FENDZUV): any file is opened as a store, its index
// listed and every record saved again into it; nothing raises, a record that was
// saved reads back the same from the store, and nothing is written outside its folder.
#include "fuzz_support.h"

#include "core/ini/fastinifile.h"
#include "core/lists/stringlistintf.h"
#include "store/data/datadoc.h"
#include "store/onefile/onefile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

namespace {

platform::IntfPtr<store::TFormularzeZUVOneFile_DBManager> FuzzOpenStore(const QString& Root, bool ToSave)
{
    platform::IntfPtr<store::TFormularzeZUVOneFile_DBManager> store(
        core::New<store::TFormularzeZUVOneFile_DBManager>(Root + QStringLiteral("/store/a.FENDZUV"), ToSave, nullptr));
    store->Database()->SetDirTemp(Root + QStringLiteral("/tmp/"));
    return store;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    core::ResetDefaultIniFormatSettings();
    QTemporaryDir root;
    FUZZ_CHECK(root.isValid());
    FUZZ_CHECK(QDir().mkpath(root.path() + QStringLiteral("/store")));
    {
        QFile file(root.path() + QStringLiteral("/store/a.FENDZUV"));
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }

    QHash<QString, QString> saved; // ID -> data of the records written back
    {
        auto store = FuzzOpenStore(root.path(), true);
        (void)store->IsDataFileValid();
        if (auto index = store->GetDataFileIndex(QString(), QString()))
            (void)index->GetAllFormSymbols();
        auto file = store->GetDataFile(QString(), QString(), QString());
        FUZZ_CHECK(file);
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
        FUZZ_CHECK(posted || !file->GetErrors().isEmpty());
        if (!posted)
            saved.clear(); // the records refused are named; the others are not checked
        for (int i = 0; i < file->DataDocCount(); ++i)
            dynamic_cast<store::TFormularzeZUV_DataDoc*>(file->GetDataDocs(i).Get())->SetIsModified(false);
        file.Reset();
        store->Flush();
    }

    if (!saved.isEmpty()) {
        auto store = FuzzOpenStore(root.path(), false);
        auto file = store->GetDataFile(QString(), QString(), QString());
        for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
            auto doc = file->DataDocByID(it.key());
            FUZZ_CHECK(doc);
            FUZZ_CHECK(doc->GetData() == it.value());
        }
    }

    // Only the store's folder and the recovery folder are written.
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir(root.path()).relativeFilePath(it.next());
        FUZZ_CHECK(path.startsWith(QStringLiteral("store/")) || path.startsWith(QStringLiteral("tmp/")));
    }
    return 0;
}
