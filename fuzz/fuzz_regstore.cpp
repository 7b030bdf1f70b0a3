// The registry hive files: any text reads (lines that do not parse are skipped), and
// a hive written out reads back to the same text.
#include "fuzz_support.h"

#include "platform/os/regstore_p.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    const QString root = QStringLiteral("HKEY_CURRENT_USER");
    platform::regfile::Key hive;
    QString error;
    (void)platform::regfile::Parse(fuzz::Text(data, size), root, hive, &error);
    const QString written = platform::regfile::Format(hive, root);
    platform::regfile::Key again;
    FUZZ_CHECK(platform::regfile::Parse(written, root, again, &error));
    FUZZ_CHECK(platform::regfile::Format(again, root) == written);
    return 0;
}
