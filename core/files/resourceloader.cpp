#include "core/files/resourceloader.h"

#include "core/base/diagnostics.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QIODevice>
#include <zlib.h>

#include <array>
#include <exception>

namespace core {

namespace {

const char kPackMark[4] = {0x7A, 0x69, 0x50, 0x01}; // "ziP", 1

// The program's resources live under this folder of the Qt resource system.
const QString& ProgramResourceFolder()
{
    static const QString folder = QStringLiteral(":/rcdata");
    return folder;
}

// Path of the program's resource named name, matched without regard to case; empty
// when there is none.
QString FindProgramResource(const QString& name)
{
    QDirIterator it(ProgramResourceFolder(), QDir::Files);
    while (it.hasNext()) {
        it.next();
        if (it.fileName().compare(name, Qt::CaseInsensitive) == 0)
            return it.filePath();
    }
    return QString();
}

bool ResourceExistsByStoredName(const QString& name, TModuleHandle module)
{
    if (module == 0)
        return !FindProgramResource(name).isEmpty();
    IModuleResources* modules = platform::ServiceFromAnyThread<IModuleResources>();
    return modules && modules->ResourceExists(module, name);
}

// 1. The resource's bytes by its stored name; false when missing.
bool ReadResourceBytes(const QString& name, TModuleHandle module, QByteArray& data)
{
    if (module != 0) {
        IModuleResources* modules = platform::ServiceFromAnyThread<IModuleResources>();
        return modules && modules->ReadResource(module, name, data);
    }
    const QString path = FindProgramResource(name);
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    data = file.readAll();
    return true;
}

// Inflates a zlib stream in 32 KiB blocks, handing each block to sink. False for a
// damaged or truncated stream, one larger than MaxInflatedResourceSize, or when the
// sink fails.
template <class Sink>
bool Inflate(QByteArrayView packed, Sink&& sink)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    zs.avail_in = uInt(packed.size());
    std::array<char, 32 * 1024> block;
    qint64 total = 0;
    int rc = Z_OK;
    bool ok = true;
    while (rc != Z_STREAM_END) {
        zs.next_out = reinterpret_cast<Bytef*>(block.data());
        zs.avail_out = uInt(block.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            ok = false; // damaged data, or input ended before the stream did
            break;
        }
        const qint64 produced = qint64(block.size() - zs.avail_out);
        total += produced;
        if (total > MaxInflatedResourceSize || (produced > 0 && !sink(block.data(), produced))) {
            ok = false;
            break;
        }
    }
    inflateEnd(&zs);
    return ok;
}

bool WriteAll(QIODevice& stream, const char* data, qint64 size)
{
    return stream.write(data, size) == size;
}

// 2.-4. The payload of the resource, through sink; false when missing, empty or damaged.
template <class Sink>
bool LoadPayload(const QString& Name, TModuleHandle Module, Sink&& sink)
{
    QByteArray data;
    if (!ReadResourceBytes(ResourceName(Name), Module, data) || data.isEmpty())
        return false;
    if (data.size() >= 4 && QByteArrayView(data).first(4) == QByteArrayView(kPackMark, 4))
        return Inflate(QByteArrayView(data).sliced(4), sink);
    return sink(data.constData(), qint64(data.size()));
}

// The design answers false for a resource that fails; the reason goes to the log.
void LogResourceFailure(const char* doing, const QString& name) noexcept
{
    platform::LogCurrentException(
        lcCore(), QStringLiteral("%1 the resource \"%2\"").arg(QLatin1String(doing), name).toUtf8().constData());
}

} // namespace

QString ResourceName(const QString& Name)
{
    QString name = Name;
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name[dot] = u'_';
    return name;
}

bool ResourceExists(const QString& Name, TModuleHandle Module)
{
    try {
        return ResourceExistsByStoredName(ResourceName(Name), Module);
    } catch (const std::exception&) {
        LogResourceFailure("looking up", Name);
        return false;
    }
}

bool LoadResourceToStream(const QString& Name, QIODevice& Stream, TModuleHandle Module)
{
    try {
        return LoadPayload(Name, Module, [&](const char* data, qint64 size) { return WriteAll(Stream, data, size); });
    } catch (const std::exception&) {
        LogResourceFailure("reading", Name);
        return false;
    }
}

bool LoadResourceToStrings(const QString& Name, platform::TStringList& Strings, TModuleHandle Module)
{
    try {
        QByteArray payload;
        const bool ok = LoadPayload(Name, Module, [&](const char* data, qint64 size) {
            payload.append(data, qsizetype(size));
            return true;
        });
        if (!ok)
            return false;
        // A byte-order mark picks the encoding, otherwise Windows-1250.
        Strings.LoadFromBytes(payload);
        return true;
    } catch (const std::exception&) {
        LogResourceFailure("reading", Name);
        return false;
    }
}

} // namespace core
