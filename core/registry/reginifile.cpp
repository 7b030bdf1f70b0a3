#include "core/registry/reginifile.h"

#include "platform/runtime/numbers.h"

#include <QIODevice>

namespace core {

using namespace platform;

// ---------------------------------------------------------------------------
// TRegIniFile

TRegIniFile::TRegIniFile(const QString& FileName) : TRegIniFile(FileName, KEY_ALL_ACCESS)
{ }

TRegIniFile::TRegIniFile(const QString& FileName, uint32_t AAccess) : TRegistry(AAccess), FFileName(FileName)
{
    if (OpenKey(FileName, false))
        return;
    // Nothing is created until something is written.
    FKeyToOpenAndCreate = FileName;
    FKeyToOpenAndCreateCurrentKeyPath = FCurrentKey.FPath;
    const QString path = ResolvePath(FileName);
    CloseKey();
    FCurrentKey.Opened = true;
    FCurrentKey.FPath = path;
    FCurrentKey.Access = Access();
}

template <typename Work>
bool TRegIniFile::InSection(const QString& Section, const QString& Ident, bool ForWrite, Work work)
{
    if (ForWrite)
        CreatePendingKey();
    const TKeyState saved = SaveKeyState();
    struct Restore
    {
        TRegIniFile& registry;
        const TKeyState& state;
        ~Restore() { registry.RestoreKeyState(state); }
    } restore{*this, saved};
    if (!(ForWrite ? OpenKey(Section, true, Ident) : OpenKeyReadOnly(Section, Ident)))
        return false;
    work();
    return true;
}

QString TRegIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default)
{
    QString result = Default;
    InSection(Section, Ident, false, [&] {
        if (ValueExists(Ident))
            result = TRegistry::ReadString(Ident);
    });
    return result;
}

void TRegIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    InSection(Section, Ident, true, [&] { TRegistry::WriteString(Ident, Value); });
}

int32_t TRegIniFile::ReadInteger(const QString& Section, const QString& Ident, int32_t Default)
{
    int32_t result = Default;
    InSection(Section, Ident, false, [&] {
        if (ValueExists(Ident))
            result = StrToIntDef(TRegistry::ReadString(Ident), Default);
    });
    return result;
}

void TRegIniFile::WriteInteger(const QString& Section, const QString& Ident, int32_t Value)
{
    WriteString(Section, Ident, IntToStr(Value));
}

bool TRegIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default)
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TRegIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TRegIniFile::ReadSection(const QString& Section, TStringList& Strings)
{
    Strings.Clear();
    InSection(Section, QString(), false, [&] { GetValueNames(Strings); });
}

void TRegIniFile::ReadSections(TStringList& Strings)
{
    Strings.Clear();
    InSection(QString(), QString(), false, [&] { GetKeyNames(Strings); });
}

void TRegIniFile::ReadSectionValues(const QString& Section, TStringList& Strings)
{
    Strings.Clear();
    InSection(Section, QString(), false, [&] { GetValueNamesAndValues(Strings, false); });
}

void TRegIniFile::EraseSection(const QString& Section)
{
    TRegistry::DeleteKey(Section);
}

void TRegIniFile::DeleteKey(const QString& Section, const QString& Ident)
{
    const TKeyState saved = SaveKeyState();
    if (OpenKey(Section, false, Ident))
        DeleteValue(Ident);
    RestoreKeyState(saved);
}

// ---------------------------------------------------------------------------
// TRegistryIniFile

TRegistryIniFile::TRegistryIniFile(const QString& FileName) : TRegistryIniFile(FileName, KEY_ALL_ACCESS)
{ }

TRegistryIniFile::TRegistryIniFile(const QString& FileName, uint32_t AAccess)
    : TCustomIniFile(FileName), FRegIniFile(std::make_unique<TRegIniFile>(FileName, AAccess))
{ }

TRegistryIniFile::~TRegistryIniFile() = default;

QString TRegistryIniFile::ReadString(const QString& Section, const QString& Ident, const QString& Default)
{
    return FRegIniFile->ReadString(Section, Ident, Default);
}

void TRegistryIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value)
{
    FRegIniFile->WriteString(Section, Ident, Value);
}

int32_t TRegistryIniFile::ReadInteger(const QString& Section, const QString& Ident, int32_t Default)
{
    TRegIniFile& reg = *FRegIniFile;
    int32_t result = Default;
    reg.InSection(Section, Ident, false, [&] {
        if (!reg.ValueExists(Ident))
            return;
        if (reg.GetDataType(Ident) == rdString)
            result = StrToIntDef(reg.TRegistry::ReadString(Ident), Default);
        else
            result = reg.TRegistry::ReadInteger(Ident);
    });
    return result;
}

void TRegistryIniFile::WriteInteger(const QString& Section, const QString& Ident, int32_t Value)
{
    TRegIniFile& reg = *FRegIniFile;
    reg.InSection(Section, Ident, true, [&] {
        if (reg.GetDataType(Ident) == rdString)
            reg.TRegistry::WriteString(Ident, IntToStr(Value));
        else
            reg.TRegistry::WriteInteger(Ident, Value);
    });
}

int TRegistryIniFile::ReadBinaryStream(const QString& Section, const QString& Name, QIODevice& Value)
{
    TRegIniFile& reg = *FRegIniFile;
    int result = 0;
    reg.InSection(Section, Name, false, [&] {
        TRegDataInfo info;
        if (!reg.GetDataInfo(Name, info) || (info.RegData != rdBinary && info.RegData != rdUnknown))
            return;
        QByteArray bytes(info.DataSize, '\0');
        const int size = reg.ReadBinaryData(Name, bytes.data(), int(bytes.size()));
        result = int(Value.write(bytes.constData(), size));
    });
    return result;
}

double TRegistryIniFile::ReadEightBytes(const QString& Section, const QString& Name, double Default)
{
    TRegIniFile& reg = *FRegIniFile;
    double result = Default;
    reg.InSection(Section, Name, false, [&] {
        if (reg.ValueExists(Name))
            result = reg.ReadFloat(Name);
    });
    return result;
}

void TRegistryIniFile::WriteEightBytes(const QString& Section, const QString& Name, double Value)
{
    TRegIniFile& reg = *FRegIniFile;
    reg.InSection(Section, Name, true, [&] { reg.WriteFloat(Name, Value); });
}

TDateTime TRegistryIniFile::ReadDate(const QString& Section, const QString& Name, TDateTime Default)
{
    return ReadEightBytes(Section, Name, Default);
}

TDateTime TRegistryIniFile::ReadDateTime(const QString& Section, const QString& Name, TDateTime Default)
{
    return ReadEightBytes(Section, Name, Default);
}

double TRegistryIniFile::ReadFloat(const QString& Section, const QString& Name, double Default)
{
    return ReadEightBytes(Section, Name, Default);
}

TDateTime TRegistryIniFile::ReadTime(const QString& Section, const QString& Name, TDateTime Default)
{
    return ReadEightBytes(Section, Name, Default);
}

void TRegistryIniFile::WriteBinaryStream(const QString& Section, const QString& Name, QIODevice& Value)
{
    const QByteArray bytes = Value.readAll();
    TRegIniFile& reg = *FRegIniFile;
    reg.InSection(Section, Name, true, [&] { reg.WriteBinaryData(Name, bytes.constData(), int(bytes.size())); });
}

void TRegistryIniFile::WriteDate(const QString& Section, const QString& Name, TDateTime Value)
{
    WriteEightBytes(Section, Name, Value);
}

void TRegistryIniFile::WriteDateTime(const QString& Section, const QString& Name, TDateTime Value)
{
    WriteEightBytes(Section, Name, Value);
}

void TRegistryIniFile::WriteFloat(const QString& Section, const QString& Name, double Value)
{
    WriteEightBytes(Section, Name, Value);
}

void TRegistryIniFile::WriteTime(const QString& Section, const QString& Name, TDateTime Value)
{
    WriteEightBytes(Section, Name, Value);
}

void TRegistryIniFile::ReadSection(const QString& Section, TStringList& Strings)
{
    FRegIniFile->ReadSection(Section, Strings);
}

void TRegistryIniFile::ReadSections(TStringList& Strings)
{
    FRegIniFile->ReadSections(Strings);
}

void TRegistryIniFile::ReadSections(const QString& Section, TStringList& Strings)
{
    TRegIniFile& reg = *FRegIniFile;
    Strings.Clear();
    reg.InSection(Section, QString(), false, [&] { reg.GetKeyNames(Strings); });
}

void TRegistryIniFile::ReadSubSections(const QString& Section, TStringList& Strings, bool Recurse)
{
    if (!Recurse) {
        ReadSections(Section, Strings);
        return;
    }
    Strings.Clear();
    // Depth first: every key followed at once by its own sub-keys.
    auto collect = [&](auto& self, const QString& section, const QString& prefix) -> void {
        TStringList names;
        ReadSections(section, names);
        for (int i = 0; i < names.Count(); ++i) {
            const QString& name = names.Strings(i);
            Strings.Add(prefix + name);
            self(self, section.isEmpty() ? name : section + u'\\' + name, prefix + name + u'\\');
        }
    };
    collect(collect, Section, QString());
}

void TRegistryIniFile::ReadSectionValues(const QString& Section, TStringList& Strings)
{
    FRegIniFile->ReadSectionValues(Section, Strings);
}

void TRegistryIniFile::EraseSection(const QString& Section)
{
    FRegIniFile->EraseSection(Section);
}

void TRegistryIniFile::DeleteKey(const QString& Section, const QString& Ident)
{
    FRegIniFile->DeleteKey(Section, Ident);
}

} // namespace core
