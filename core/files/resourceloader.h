#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class QIODevice;

namespace platform {
class TStringList;
}

namespace core {

// A module handle as the design passes it: 0 is the program itself, anything else
// a loaded form module.
using TModuleHandle = intptr_t;

// The data resources of loaded form modules, supplied by the module layer as a
// process-wide service (platform::InstallService<IModuleResources>, not owned). Asked
// with the transformed name (first "." as "_"); names match without regard to case.
class IModuleResources
{
public:
    virtual ~IModuleResources() = default;
    virtual bool ResourceExists(TModuleHandle module, const QString& name) = 0;
    // False when the module or the resource is missing or cannot be read.
    virtual bool ReadResource(TModuleHandle module, const QString& name, QByteArray& data) = 0;
};

// Largest payload a packed resource may inflate to; a larger one counts as damaged.
inline constexpr qint64 MaxInflatedResourceSize = 64 * 1024 * 1024;

// The name under which a resource is stored: its first "." becomes "_".
QString ResourceName(const QString& Name);

// The program's own resources are the files under ":/rcdata/" of the Qt resource
// system, matched without regard to case.
bool ResourceExists(const QString& Name, TModuleHandle Module = 0);

// Writes the payload (inflated when packed: "ziP", 1, then a zlib stream) at the
// device's current position. False when the resource is missing, empty or damaged;
// the device may then hold part of the payload. Never raises.
bool LoadResourceToStream(const QString& Name, QIODevice& Stream, TModuleHandle Module = 0);

// Replaces the list's content with the payload read as text (a byte-order mark picks
// the encoding, otherwise Windows-1250). False when missing, empty or damaged.
bool LoadResourceToStrings(const QString& Name, platform::TStringList& Strings, TModuleHandle Module = 0);

} // namespace core
