// Importing exchanged forms into the document store: "SCALING xmlimport" compares
// importing 1,000 forms with importing 100, per form, each into a database of its own
// (1.0 is linear; writing a whole table again for every form gives about 10).

#include "bench/support.h"
#include "core/base/interfacedobject.h"
#include "platform/runtime/datetime.h"
#include "store/exchange/dataformrw.h"
#include "store/import/xmlimport.h"
#include "store/manager/dbmanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

using VT = interfaces::TDataFormReadWrite_ValueType;

QTemporaryDir& Dir()
{
    static QTemporaryDir* dir = new QTemporaryDir;
    return *dir;
}

// Forms of two symbols with a few filled fields each, as an exchange file brings them.
platform::IntfPtr<store::TDataFormReadWrite> Container(int Forms)
{
    platform::IntfPtr<store::TDataFormReadWrite> c(core::New<store::TDataFormReadWrite>(true, 3));
    for (int i = 0; i < Forms; ++i) {
        store::TDataFormRW* form =
            c->NewFormObject(QStringLiteral("DOC-%1").arg(i), platform::EncodeDate(2024, 1, 1 + i % 28), 3);
        form->SetFormSymbol(i % 2 ? QStringLiteral("PIT-37") : QStringLiteral("VAT-7"));
        form->SetUserCaption(QStringLiteral("Dokument %1").arg(i));
        for (int f = 1; f <= 20; ++f)
            form->AddField(QStringLiteral("P%1").arg(f), QString(), QStringLiteral("wartość %1 pola %2").arg(i).arg(f),
                           VT::vt_Text);
    }
    return c;
}

double SecondsPerForm(int Forms)
{
    const platform::IntfPtr<store::TDataFormReadWrite> c = Container(Forms);
    static int run = 0;
    const double seconds = bench::MedianSeconds(
        [&] {
            const QString root = Dir().filePath(QStringLiteral("baza%1").arg(++run));
            QDir().mkpath(root);
            platform::IntfPtr<store::TFormularzeZUV_DBManager> db(core::New<store::TFormularzeZUV_DBManager>(
                QStringLiteral("Dane"), root, QStringLiteral("Dane"), root, QStringLiteral("Dane"), root, false,
                false, false));
            bool success = false;
            QStringList ids;
            store::ImportDataFormsToDB({c.Get()}, db.Get(), QString(), false, {}, {}, success, ids);
            if (!success || ids.size() != Forms)
                std::abort();
        },
        5);
    return seconds / Forms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double small = SecondsPerForm(100);
    const double large = SecondsPerForm(1000);
    bench::PrintScaling("xmlimport", small * 100, large * 1000);
    std::printf("(%.3f ms per form of 100, %.3f ms per form of 1,000)\n", small * 1e3, large * 1e3);
    Dir().remove();
    return 0;
}
