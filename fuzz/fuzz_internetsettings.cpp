// The connection settings text: any text read (packed as the program keeps it, or the
// input taken as the packed form itself) writes a text that reads back to itself.
#include "fuzz_support.h"

#include "core/net/internetsettings.h"
#include "core/text/packedstring.h"
#include "platform/os/regstore.h"

#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    static QTemporaryDir dir; // the secret store lies beside the user hive
    static const bool folders = [] {
        platform::SetRegistryFolders(dir.path(), dir.path());
        return true;
    }();
    (void)folders;
    if (size == 0)
        return 0;
    const QString text = fuzz::Text(data + 1, size - 1);
    const QString packed = data[0] & 1 ? text : QString::fromLatin1(core::PackString(text, false));
    core::TTarn2LIBInternetSettings settings;
    settings.SetAsString(packed);
    const QString written = settings.asString();
    core::TTarn2LIBInternetSettings again;
    again.SetAsString(written);
    FUZZ_CHECK(again.asString() == written);
    FUZZ_CHECK(again.Password() == settings.Password());
    return 0;
}
