// Module archives as they arrive from outside: listed and unpacked into a forms folder
// through a private folder. Whatever the bytes, only regular files named by a listed
// base name reach the folder, nothing lands beside it, and the private folder goes.
#include "fuzz_support.h"

#include "store/catalogue/archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    static QTemporaryDir scratch;
    FUZZ_CHECK(scratch.isValid());
    const QString top = scratch.filePath(QStringLiteral("run"));
    QDir(top).removeRecursively();
    const QString forms = top + QStringLiteral("/forms");
    const QString temp = top + QStringLiteral("/tmp");
    FUZZ_CHECK(QDir().mkpath(forms));
    const QString archive = top + QStringLiteral("/in.q3p");
    {
        QFile file(archive); // no sync: the run writes thousands of inputs
        FUZZ_CHECK(file.open(QIODevice::WriteOnly)
                   && file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }

    QStringList listed;
    const bool readable = store::ListArchive(archive, listed);
    QStringList names;
    const bool extracted = store::ExtractArchive(archive, forms, temp, false, names, {});
    FUZZ_CHECK(readable || !extracted);
    for (const QString& name : listed)
        FUZZ_CHECK(!name.isEmpty() && !name.contains(u'/') && name != QStringLiteral(".."));

    const QFileInfoList present =
        QDir(forms).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& info : present) {
        FUZZ_CHECK(info.isFile() && !info.isSymLink());
        FUZZ_CHECK(listed.contains(info.fileName()));
    }
    FUZZ_CHECK(extracted || present.isEmpty());
    FUZZ_CHECK(QDir(top).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size()
               == 2 + (QDir(temp).exists() ? 1 : 0));
    FUZZ_CHECK(!QDir(temp).exists()
               || QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    return 0;
}
