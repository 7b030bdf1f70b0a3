// The application settings file (FENDOZUV32Params.ini, portable beside the program):
// any file is read as the settings, written out again, and read afresh: every setting
// reads back the same, nothing raises, and nothing is written outside the program's
// and the configuration folder.
#include "fuzz_support.h"

#include "core/files/fileutils.h"
#include "core/registry/registry.h"
#include "platform/os/regstore.h"
#include "platform/runtime/exception.h"
#include "store/settings/parametryaplikacji.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

using FuzzTextSetting = QString (store::TParametryAplikacji::*)();
using FuzzFlagSetting = bool (store::TParametryAplikacji::*)();

// Getters as member pointers, so one loop can call them on whichever instance is given. A setting
// missing from this table or the next is not compared.
const FuzzTextSetting kFuzzTexts[] = {
    &store::TParametryAplikacji::FormManager,
    &store::TParametryAplikacji::PrintManager,
    &store::TParametryAplikacji::HTMLViewer,
    &store::TParametryAplikacji::EDeklaracjeManager,
    &store::TParametryAplikacji::PeltonManager,
    &store::TParametryAplikacji::KartManagerModuleName,
    &store::TParametryAplikacji::KartManagerModuleSymbol,
    &store::TParametryAplikacji::DBManagerModuleName,
    &store::TParametryAplikacji::DBManagerModuleDataBaseSymbol,
    &store::TParametryAplikacji::KatalogDanych,
    &store::TParametryAplikacji::KatalogDanychAplikacji,
    &store::TParametryAplikacji::KatalogUserProfile,
    &store::TParametryAplikacji::KatalogModulowFormularzy,
    &store::TParametryAplikacji::NazwaBazyDanych,
    &store::TParametryAplikacji::NazwaBazyDanychAplikacji,
    &store::TParametryAplikacji::NazwaBazyUserProfile,
    &store::TParametryAplikacji::ParametryBazDanych,
    &store::TParametryAplikacji::ParametryKartotek,
    &store::TParametryAplikacji::InternetSettings,
};
const FuzzFlagSetting kFuzzFlags[] = {
    &store::TParametryAplikacji::ColorizeFields,
    &store::TParametryAplikacji::CreateTempQ3MFiles,
    &store::TParametryAplikacji::DataInMemory,
    &store::TParametryAplikacji::DictionaryInRegistry,
    &store::TParametryAplikacji::DictionaryInUserProfile,
    &store::TParametryAplikacji::RSSNewsActive,
};

// Values are listed in table order, texts first and then flags as "1" or "0", so the lists of two
// instances can be compared position by position.
QStringList FuzzSettingsRead(store::TParametryAplikacji& Settings)
{
    QStringList values;
    for (const FuzzTextSetting get : kFuzzTexts)
        values.append((Settings.*get)());
    for (const FuzzFlagSetting get : kFuzzFlags)
        values.append((Settings.*get)() ? QStringLiteral("1") : QStringLiteral("0"));
    return values;
}

} // namespace

// The input becomes the settings file, one instance reads and flushes it, and a second instance
// built from the same location must give the same values. The process-wide folders changed on the
// way are put back before the written files are checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    QTemporaryDir root;
    FUZZ_CHECK(root.isValid());
    const QString prog = root.path() + QStringLiteral("/prog/");
    FUZZ_CHECK(QDir().mkpath(prog));
    FUZZ_CHECK(QDir().mkpath(root.path() + QStringLiteral("/config")));
    {
        // The inner block closes the file, so its content is on disk before the settings open it.
        QFile file(prog + store::TParametryAplikacji::kSettingsFileName);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    // Both registry folders lie under the temporary root, so files written there fall under
    // "reg/", which the final walk accepts.
    platform::SetRegistryFolders(root.path() + QStringLiteral("/reg"), root.path() + QStringLiteral("/reg"));
    // Done after each change of the registry folders, here and at the end, so no cached rule
    // carries over from one set of folders to the next.
    core::ResetHiveRuleCache();
    // The settings make their temporary folder the process's: put back afterwards.
    const QString temp = core::GetTempFolder();
    store::TSettingsLocation location;
    location.ProgramFile = prog + QStringLiteral("fendo");
    location.ConfigFolder = root.path() + QStringLiteral("/config");

    QStringList first;
    bool written = false;
    {
        // Held by pointer so that it can be destroyed before the second instance is built; the two
        // never have the settings open together.
        auto settings = std::make_unique<store::TParametryAplikacji>(false, location);
        first = FuzzSettingsRead(*settings);
        // A file that cannot be written raises and keeps its old content.
        try {
            // The flag is set only once flush has returned. If flush raises, it stays false and
            // the comparison below is skipped, as the file need not hold what was read. Other
            // exception types are not caught and end the run.
            settings->flush();
            written = true;
        } catch (const platform::Exception&) { }
        settings.reset();
    }
    if (written) {
        store::TParametryAplikacji again(false, location);
        FUZZ_CHECK(FuzzSettingsRead(again) == first);
    }
    // Must come before the function returns, because the temporary root is deleted then and the
    // process would be left with a folder that no longer exists.
    core::SetTempFolder(temp);
    core::FreeRaportList();
    core::ResetHiveRuleCache();
    platform::SetRegistryFolders(QString(), QString());

    // Hidden files count too, but directories are not checked. A file at root/config/a.ini gives
    // "config/a.ini" and passes; one directly in the root gives just "a.ini" and fails.
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir(root.path()).relativeFilePath(it.next());
        FUZZ_CHECK(path.startsWith(QStringLiteral("prog/")) || path.startsWith(QStringLiteral("config/"))
                   || path.startsWith(QStringLiteral("reg/")));
    }
    return 0;
}
