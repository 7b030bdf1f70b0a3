#include "modules/moduleresources.h"

#include "abi/formmodule.h"
#include "modules/tecla3dll.h"
#include "platform/os/library.h"

#include <QByteArray>

#include <vector>

namespace modules {

namespace {

// The export of a loaded adapter's library, or null (also for a handle no adapter holds,
// so a stale or foreign handle never reaches the loader).
void* LoadedModuleExport(core::TModuleHandle Module, const char* Name)
{
    if (Module == 0)
        return nullptr;
    TTecla3DLL* adapter = FindAdapterByLibrary(reinterpret_cast<platform::HMODULE>(Module));
    if (!adapter)
        return nullptr;
    return platform::GetProcAddress(adapter->LibHandle(), Name);
}

// The resource's bytes as the module holds them; false when it has none of that name.
bool FindResource(core::TModuleHandle Module, const QString& Name, const uint8_t*& Data, int64_t& Size)
{
    auto read = reinterpret_cast<interfaces::TFzModuleResourceData>(
        LoadedModuleExport(Module, interfaces::kExportResourceData));
    if (!read)
        return false;
    Data = nullptr;
    Size = 0;
    return read(reinterpret_cast<const char16_t*>(Name.utf16()), &Data, &Size) && Size >= 0 && (Data || Size == 0);
}

class TModuleResourceProvider : public core::IModuleResources
{
public:
    bool ResourceExists(core::TModuleHandle module, const QString& name) override
    {
        const uint8_t* data = nullptr;
        int64_t size = 0;
        return FindResource(module, name, data, size);
    }

    bool ReadResource(core::TModuleHandle module, const QString& name, QByteArray& data) override
    {
        const uint8_t* bytes = nullptr;
        int64_t size = 0;
        if (!FindResource(module, name, bytes, size))
            return false;
        data = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
        return true;
    }
};

} // namespace

core::IModuleResources& ModuleResourceProvider()
{
    static TModuleResourceProvider provider;
    return provider;
}

bool LoadModuleString(core::TModuleHandle Module, uint32_t Id, QString& Text)
{
    auto read = reinterpret_cast<interfaces::TFzModuleResourceString>(
        LoadedModuleExport(Module, interfaces::kExportResourceString));
    if (!read)
        return false;
    const int32_t length = read(Id, nullptr, 0);
    if (length < 0)
        return false;
    std::vector<char16_t> buffer(size_t(length) + 1);
    if (read(Id, buffer.data(), length + 1) != length)
        return false;
    Text = QString::fromUtf16(buffer.data(), length);
    return true;
}

} // namespace modules
