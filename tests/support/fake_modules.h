#pragma once

// One loaded form module "PIT-11" (instance 7) in place of the module layer, for the
// drawing tests that read a module's resources (a design whose instance is 7 came
// from it): install it as both services,
// platform::InstallService<interfaces::IModuleResourceHooks>(&modules) and
// platform::InstallService<core::IModuleResources>(&modules).

#include "core/files/resourceloader.h"
#include "interfaces/moduleresourcehooks.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>

namespace testsupport {

class FakeModules final : public core::IModuleResources, public interfaces::IModuleResourceHooks
{
public:
    std::map<QString, QByteArray> resources; // by stored name
    bool ResourceExists(core::TModuleHandle module, const QString& name) override
    {
        return module == 7 && resources.count(name.toUpper());
    }
    bool ReadResource(core::TModuleHandle module, const QString& name, QByteArray& data) override
    {
        if (module != 7 || !resources.count(name.toUpper()))
            return false;
        data = resources[name.toUpper()];
        return true;
    }
    bool GetModuleInstanceBySymbol(const QString& symbol, core::TModuleHandle& instance) override
    {
        if (symbol.compare(QLatin1String("PIT-11"), Qt::CaseInsensitive) != 0)
            return false;
        instance = 7;
        return true;
    }
    int32_t GetModuleResourceBytes(const QString& symbol, const QString& name, QByteArray& bytes) override
    {
        core::TModuleHandle h = 0;
        return GetModuleInstanceBySymbol(symbol, h) && ReadResource(h, core::ResourceName(name), bytes) ? 1 : 0;
    }
};

} // namespace testsupport
