// The form service's answers: the catalogue body (zlib, then lines of comma text), the
// form information and the server's addresses and file names. Nothing may crash or
// hang; a name that passes the check, and a module name of the catalogue, is a bare
// name that stays inside a folder.
#include "fuzz_support.h"

#include "platform/runtime/exception.h"
#include "store/update/serveranswers.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        (void)store::ReadCatalogueAnswer(store::InflateCatalogueAnswer(bytes));
    } catch (const platform::Exception&) {
        // A body that does not inflate is refused.
    }
    const QString text = fuzz::Text(data, size);
    // A module name kept from the answer is a bare file name: it stays in the forms
    // folder and reads back from the catalogue text as itself.
    for (const auto& line : store::ReadCatalogueAnswer(text)) {
        FUZZ_CHECK(line.FileName.endsWith(QStringLiteral(".q3m")));
        FUZZ_CHECK(store::IsAcceptedServerFileName(line.FileName) && !line.ModuleName.contains(QStringLiteral("..")));
        FUZZ_CHECK(!line.FileName.contains(u'=') && !line.FileName.contains(u'/') && !line.FileName.contains(u'\\'));
    }
    const auto info = store::ReadFormInfoAnswer(text);
    FUZZ_CHECK(info.Size >= 0);
    if (info.Kind == store::TFormInfoAnswer::Ok) {
        const QString name = store::ServerFileName(store::RewriteDownloadAddress(info.URL));
        if (store::IsAcceptedServerFileName(name)) {
            FUZZ_CHECK(!name.contains(u'/') && !name.contains(u'\\') && name != u"." && name != u"..");
            FUZZ_CHECK(QDir::cleanPath(QStringLiteral("/forms/") + name).startsWith(QStringLiteral("/forms/")));
        }
    }
    (void)store::IsAddressOnHost(text, QStringLiteral("formy.example.pl"));
    return 0;
}
