// The resource loader over a module's resource: plain and packed ("ziP", 1, zlib)
// payloads into a stream and into a string list, never raising.
#include "fuzz_support.h"
#include "platform/runtime/services.h"

#include "core/files/resourceloader.h"
#include "platform/runtime/stringlist.h"

#include <QBuffer>

namespace {

class TOneResource : public core::IModuleResources
{
public:
    QByteArray payload;
    bool ResourceExists(core::TModuleHandle, const QString&) override { return true; }
    bool ReadResource(core::TModuleHandle, const QString&, QByteArray& data) override
    {
        data = payload;
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    static TOneResource resources;
    platform::InstallService<core::IModuleResources>(&resources);
    resources.payload = fuzz::Bytes(data, size).toByteArray();
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    const bool loaded = core::LoadResourceToStream(QStringLiteral("DANE.BIN"), stream, 1);
    FUZZ_CHECK(!loaded || stream.size() <= core::MaxInflatedResourceSize);
    // A plain payload arrives unchanged.
    if (loaded && !resources.payload.startsWith(QByteArray("ziP\x01", 4)))
        FUZZ_CHECK(stream.data() == resources.payload);
    platform::TStringList lines;
    (void)core::LoadResourceToStrings(QStringLiteral("DANE.TXT"), lines, 1);
    platform::ResetService<core::IModuleResources>();
    return 0;
}
