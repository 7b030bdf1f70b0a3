// The import of a year of an older program's data: the input holds the year's files
// (DANEFORM.FRI, the form file FORM.DAT, ZESTFORM.DTA, eTecla3.dta, in that order,
// parted by NUL bytes), read in Windows-1250. The import never raises, every document
// it reports imported is stored in the data file of its form, and nothing is written
// outside the data folder.
#include "fuzz_support.h"

#include "core/ini/fastinifile.h"
#include "platform/os/regstore.h"
#include "store/import/yearimport.h"
#include "store/manager/dbmanager.h"
#include "store/manager/dbsettings.h"
#include "tests/store/import/yearimport_fakes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace {

// A document window with a module for every form: two fields of every kind of value.
class FuzzYearImportHost : public testsupport::TFakeYearImportHost
{
public:
    QSet<QString> symbols; // the forms asked for

    platform::IntfPtr<interfaces::IImportedDocument>
    OpenImportDocument(const QString& FormSymbol, const QString& DataArea, const QString& AID) override
    {
        symbols.insert(FormSymbol);
        if (!forms.contains(FormSymbol))
            forms[FormSymbol] = {
                {QStringLiteral("1"), interfaces::vt_Text}, {QStringLiteral("2"), interfaces::vt_Currency},
                {QStringLiteral("3"), interfaces::vt_Date}, {QStringLiteral("4"), interfaces::vt_Float},
                {QStringLiteral("5"), interfaces::vt_Int},  {QStringLiteral("6"), interfaces::vt_Bits}};
        return TFakeYearImportHost::OpenImportDocument(FormSymbol, DataArea, AID);
    }
};

platform::IntfPtr<store::TFormularzeZUV_DBManager> FuzzYearManager(const QString& Root)
{
    const QString name = QStringLiteral("Dane");
    return platform::IntfPtr<store::TFormularzeZUV_DBManager>(
        core::New<store::TFormularzeZUV_DBManager>(name, Root, name, Root, name, Root, false, false, false));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    if (size == 0)
        return 0;
    core::ResetDefaultIniFormatSettings();
    store::DBManagerSettings() = store::TDBManagerSettings();
    QTemporaryDir root;
    FUZZ_CHECK(root.isValid());
    platform::SetRegistryFolders(root.path() + QStringLiteral("/reg"), root.path() + QStringLiteral("/reg"));
    const QString year = root.path() + QStringLiteral("/old/ROK2024/");
    FUZZ_CHECK(QDir().mkpath(year));
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    const char* names[] = {"DANEFORM.FRI", "FORM.DAT", "ZESTFORM.DTA", "eTecla3.dta"};
    for (qsizetype i = 0; i < parts.size() && i < 4; ++i) {
        QFile file(year + QString::fromLatin1(names[i]));
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        file.write(parts[i]);
    }
    const QString store = root.path() + QStringLiteral("/store");

    FuzzYearImportHost host;
    QStringList imported;
    {
        auto db = FuzzYearManager(store);
        store::TImportYearFromOldZUV imp;
        imp.SetOldZUVDataBasePath(root.path() + QStringLiteral("/old/"));
        imp.SetOldYear(2024);
        imp.SetPodatnikIndex(1);
        imp.SetDataArea(QStringLiteral("OBSZAR"));
        imp.SetDBManager(db.Get());
        imp.SetHost(&host);
        imp.ImportData(data[0] & 1);
        imported = imp.Importowane().AsStrings();
        db->Flush();
    }
    if (!imported.isEmpty()) {
        auto db = FuzzYearManager(store);
        for (const QString& id : imported) {
            bool found = false;
            for (const QString& symbol : host.symbols)
                found = found || db->GetDataFile(symbol, QString(), QStringLiteral("OBSZAR"))->DataDocByID(id);
            FUZZ_CHECK(found);
        }
    }
    platform::SetRegistryFolders(QString(), QString());

    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir(root.path()).relativeFilePath(it.next());
        FUZZ_CHECK(path.startsWith(QStringLiteral("store/")) || path.startsWith(QStringLiteral("old/"))
                   || path.startsWith(QStringLiteral("reg/")));
    }
    return 0;
}
