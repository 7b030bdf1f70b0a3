#pragma once

// What the form model's pictures need of the loaded form modules: a module's
// instance by its form symbol and a named data resource of it. The module layer
// implements it and the program installs it into the model at start-up; until
// then the model behaves as if no module were loaded.

#include "core/files/resourceloader.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace interfaces {

class IModuleResourceHooks
{
public:
    virtual ~IModuleResourceHooks() = default;
    // The instance of the loaded module of that symbol (letter case ignored); false
    // when none is loaded.
    virtual bool GetModuleInstanceBySymbol(const QString& Symbol, core::TModuleHandle& Instance) = 0;
    // The resource's bytes: nonzero when the module is loaded and the resource read,
    // otherwise 0 (read errors are not reported).
    virtual int32_t GetModuleResourceBytes(const QString& Symbol, const QString& ResName, QByteArray& Bytes) = 0;
};

} // namespace interfaces
