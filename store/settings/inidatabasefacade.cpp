/*
 * Puts a facade over the core INI database, which is created only when a call needs it. Until then
 * the database name, folders, temporary mode and format settings wait in fields; EnsureIniDatabase
 * hands them over at creation, and from then on the getters ask the database. Texts and integers
 * are passed straight on, while booleans, characters, numbers, dates and binary data are converted
 * here. Floats and dates are written and read with the current format settings, which have to
 * agree for a value to survive the round trip.
 */
#include "store/settings/inidatabasefacade.h"

#include "core/ini/fastinifile.h"
#include "core/ini/inidatabase.h"
#include "platform/runtime/currency.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"
#include "store/diagnostics.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>

namespace store {

using platform::TDateTime;

namespace {

// Default for an empty text or one the conversion refuses.
template <typename T, typename Convert>
T ReadConverted(const QString& text, T Default, Convert convert)
{
    // The conversion may change its output even when it fails, so a refusal returns Default and
    // not value.
    T value = Default;
    if (text.isEmpty() || !convert(text, value))
        return Default;
    return value;
}

} // namespace

TIniDataBase::TIniDataBase() : FFormatSettings(core::DefaultIniFormatSettings())
{ }

TIniDataBase::~TIniDataBase()
{
    // The core database saves what is left itself and only logs a failure.
    if (FIniDatabase)
        FIniDatabase->_Release();
}

// Calls that cannot do without the database go through here, so the first of them creates it, even
// if it only reads. Values set on the facade earlier reach it through the setters below; memory
// mode is not among them, as SetMemoryMode creates the database itself.
core::TINIDataBase& TIniDataBase::EnsureIniDatabase()
{
    if (!FIniDatabase) {
        core::TINIDataBase* db = core::New<core::TINIDataBase>();
        // The facade's own reference, given back in the destructor.
        db->_AddRef();
        FIniDatabase = db;
        db->SetFormatSettings(FFormatSettings);
        db->SetDataBaseName(FDataBaseName);
        db->SetTemporaryMode(FTemporaryMode);
        db->SetDir(FDir);
        db->SetDirTemp(FDirTemp);
    }
    return *FIniDatabase;
}

// Without a database nothing has been written through the facade, so none is created just to be
// flushed.
void TIniDataBase::Flush()
{
    if (FIniDatabase)
        FIniDatabase->Flush();
}

// --- Passed straight on ----------------------------------------------------------

bool TIniDataBase::Lock(const QString& Name)
{
    // Nothing is checked or cached in this group; arguments and results pass unchanged.
    return EnsureIniDatabase().Lock(Name);
}

bool TIniDataBase::Unlock(const QString& Name)
{
    return EnsureIniDatabase().Unlock(Name);
}

bool TIniDataBase::SectionExists(const QString& Name, const QString& Section)
{
    return EnsureIniDatabase().SectionExists(Name, Section);
}

bool TIniDataBase::ValueExists(const QString& Name, const QString& Section, const QString& Ident)
{
    return EnsureIniDatabase().ValueExists(Name, Section, Ident);
}

QString TIniDataBase::ReadString(const QString& Name, const QString& Section, const QString& Ident,
                                 const QString& Default)
{
    return EnsureIniDatabase().ReadString(Name, Section, Ident, Default);
}

void TIniDataBase::WriteString(const QString& Name, const QString& Section, const QString& Ident, const QString& Value)
{
    EnsureIniDatabase().WriteString(Name, Section, Ident, Value);
}

int32_t TIniDataBase::ReadInteger(const QString& Name, const QString& Section, const QString& Ident, int32_t Default)
{
    return EnsureIniDatabase().ReadInteger(Name, Section, Ident, Default);
}

void TIniDataBase::WriteInteger(const QString& Name, const QString& Section, const QString& Ident, int32_t Value)
{
    EnsureIniDatabase().WriteInteger(Name, Section, Ident, Value);
}

void TIniDataBase::ReadSection(const QString& Name, const QString& Section, platform::TStringList& Strings)
{
    EnsureIniDatabase().ReadSection(Name, Section, Strings);
}

void TIniDataBase::ReadSections(const QString& Name, platform::TStringList& Strings)
{
    EnsureIniDatabase().ReadSections(Name, Strings);
}

void TIniDataBase::ReadSectionValues(const QString& Name, const QString& Section, platform::TStringList& Strings)
{
    EnsureIniDatabase().ReadSectionValues(Name, Section, Strings);
}

void TIniDataBase::WriteSectionValues(const QString& Name, const QString& Section, const platform::TStringList& Strings)
{
    EnsureIniDatabase().WriteSectionValues(Name, Section, Strings);
}

void TIniDataBase::DeleteKey(const QString& Name, const QString& Section, const QString& Ident)
{
    EnsureIniDatabase().DeleteKey(Name, Section, Ident);
}

void TIniDataBase::EraseSection(const QString& Name, const QString& Section)
{
    EnsureIniDatabase().EraseSection(Name, Section);
}

void TIniDataBase::RenameSection(const QString& Name, const QString& OldSection, const QString& NewSection)
{
    EnsureIniDatabase().RenameSection(Name, OldSection, NewSection);
}

bool TIniDataBase::UpdateFiles(bool silent)
{
    return EnsureIniDatabase().UpdateFiles(silent);
}

// The registry options have no field to wait in, so they go to the database at once, creating it
// if need be.
void TIniDataBase::AddUseRegistry(const QString& DBName, const QString& KeyName)
{
    EnsureIniDatabase().AddUseRegistry(DBName, KeyName);
}

void TIniDataBase::SetAllUseRegistry(bool Value)
{
    EnsureIniDatabase().SetAllUseRegistry(Value);
}

void TIniDataBase::SetAllUseRegistryKeyName(const QString& Value)
{
    EnsureIniDatabase().SetAllUseRegistryKeyName(Value);
}

bool TIniDataBase::GetAllUseRegistry()
{
    return EnsureIniDatabase().GetAllUseRegistry();
}

QString TIniDataBase::GetAllUseRegistryKeyName()
{
    return EnsureIniDatabase().GetAllUseRegistryKeyName();
}

// Rereads nothing and ignores its argument; the answer is fixed.
bool TIniDataBase::Refresh(bool /*Allways*/)
{
    return false;
}

// --- Typed values done here ------------------------------------------------------

bool TIniDataBase::ReadBool(const QString& Name, const QString& Section, const QString& Ident, bool Default)
{
    // Stored as a number: 0 is false and any other value, such as 2 or -1, is true. The default
    // travels as 1 or 0 and comes back unchanged.
    return ReadInteger(Name, Section, Ident, Default ? 1 : 0) != 0;
}

void TIniDataBase::WriteBool(const QString& Name, const QString& Section, const QString& Ident, bool Value)
{
    EnsureIniDatabase().WriteInteger(Name, Section, Ident, Value ? 1 : 0);
}

QChar TIniDataBase::ReadChar(const QString& Name, const QString& Section, const QString& Ident, QChar Default)
{
    const QString text = ReadString(Name, Section, Ident, QString(Default));
    if (text.isEmpty())
        return Default;
    // A text of three characters is taken as a quoted one: 'x' with its quotes gives the middle x.
    // The quotes are not checked, so abc gives b, while ab gives a.
    return text.size() == 3 ? text[1] : text[0];
}

void TIniDataBase::WriteChar(const QString& Name, const QString& Section, const QString& Ident, QChar Value)
{
    // A null character is stored as empty text, for which ReadChar answers its default.
    WriteString(Name, Section, Ident, Value.isNull() ? QString() : QString(Value));
}

double TIniDataBase::ReadFloat(const QString& Name, const QString& Section, const QString& Ident, double Default)
{
    // The text is read with an empty default, so a missing key and an empty value look alike and
    // both give Default, which never has to pass through text. The date and time readers below
    // work the same way.
    const platform::TFormatSettings fs = GetFormatSettings();
    return ReadConverted(ReadString(Name, Section, Ident, QString()), Default,
                         [&](const QString& text, double& value) { return platform::TryStrToFloat(text, value, fs); });
}

void TIniDataBase::WriteFloat(const QString& Name, const QString& Section, const QString& Ident, double Value)
{
    WriteString(Name, Section, Ident, platform::FloatToStr(Value, GetFormatSettings()));
}

platform::Currency TIniDataBase::ReadCurr(const QString& Name, const QString& Section, const QString& Ident,
                                          platform::Currency Default)
{
    // A missing, empty or unreadable value brings back Default as a double; a number that does not
    // fit Currency is refused by TryFromExtended and gives Default itself.
    const double value = ReadFloat(Name, Section, Ident, Default.ToDouble());
    platform::Currency result;
    return platform::Currency::TryFromExtended(value, result) ? result : Default;
}

void TIniDataBase::WriteCurr(const QString& Name, const QString& Section, const QString& Ident,
                             platform::Currency Value)
{
    WriteFloat(Name, Section, Ident, Value.ToDouble());
}

TDateTime TIniDataBase::ReadDate(const QString& Name, const QString& Section, const QString& Ident, TDateTime Default)
{
    const platform::TFormatSettings fs = GetFormatSettings();
    return ReadConverted(
        ReadString(Name, Section, Ident, QString()), Default,
        [&](const QString& text, TDateTime& value) { return platform::TryStrToDate(text, value, fs); });
}

TDateTime TIniDataBase::ReadDateTime(const QString& Name, const QString& Section, const QString& Ident,
                                     TDateTime Default)
{
    const platform::TFormatSettings fs = GetFormatSettings();
    return ReadConverted(
        ReadString(Name, Section, Ident, QString()), Default,
        [&](const QString& text, TDateTime& value) { return platform::TryStrToDateTime(text, value, fs); });
}

TDateTime TIniDataBase::ReadTime(const QString& Name, const QString& Section, const QString& Ident, TDateTime Default)
{
    const platform::TFormatSettings fs = GetFormatSettings();
    return ReadConverted(
        ReadString(Name, Section, Ident, QString()), Default,
        [&](const QString& text, TDateTime& value) { return platform::TryStrToTime(text, value, fs); });
}

void TIniDataBase::WriteDate(const QString& Name, const QString& Section, const QString& Ident, TDateTime Value)
{
    // ReadDate needs the same date format in force to understand this text; the other date and
    // time pairs depend on the settings likewise.
    WriteString(Name, Section, Ident, platform::DateToStr(Value, GetFormatSettings()));
}

void TIniDataBase::WriteDateTime(const QString& Name, const QString& Section, const QString& Ident, TDateTime Value)
{
    WriteString(Name, Section, Ident, platform::DateTimeToStr(Value, GetFormatSettings()));
}

void TIniDataBase::WriteTime(const QString& Name, const QString& Section, const QString& Ident, TDateTime Value)
{
    WriteString(Name, Section, Ident, platform::TimeToStr(Value, GetFormatSettings()));
}

void TIniDataBase::WriteBinaryStream(const QString& Name, const QString& Section, const QString& Ident,
                                     QIODevice& Value)
{
    // Takes the bytes from the stream's position to its end, two capital hexadecimal digits each:
    // "ABCD" at position 2 is stored as "4344". Other devices than a memory stream are left at
    // their end.
    QByteArray bytes;
    if (auto* buffer = qobject_cast<QBuffer*>(&Value)) {
        // A memory stream is read in place; its position stays.
        bytes = buffer->data().mid(buffer->pos());
    } else {
        bytes = Value.readAll();
    }
    WriteString(Name, Section, Ident, QString::fromLatin1(bytes.toHex().toUpper()));
}

int TIniDataBase::ReadBinaryStream(const QString& Name, const QString& Section, const QString& Ident, QIODevice& Value)
{
    const QString text = ReadString(Name, Section, Ident, QString());
    if (text.isEmpty())
        return 0;
    // Pairs of hexadecimal digits up to the first that is not one; the stream still
    // grows by half the text's length, as the size is set before decoding.
    const qsizetype count = text.size() / 2;
    // Starts as zeros, so bytes from the first bad pair on have a known value: "0A1BZZ" gives
    // count 3 and the bytes 0A, 1B and 00. An odd last digit is dropped, so "0A1" gives count 1.
    QByteArray bytes(count, '\0');
    for (qsizetype i = 0; i < count; ++i) {
        const int hi = platform::HexDigitValue(text[2 * i].unicode());
        const int lo = platform::HexDigitValue(text[2 * i + 1].unicode());
        if (hi < 0 || lo < 0)
            break;
        bytes[i] = char(hi * 16 + lo);
    }
    const qint64 start = Value.pos();
    if (auto* buffer = qobject_cast<QBuffer*>(&Value)) {
        // The bytes are changed directly. The tail is added first so that the replaced range,
        // count bytes from start, lies inside the data even when the stream stood at its end.
        QByteArray& data = buffer->buffer();
        data.append(QByteArray(count, '\0')); // the new tail reads as zeros, not as old heap
        data.replace(start, count, bytes);
        // Leaves the position before the new data, while the write below leaves another device
        // after it.
        buffer->seek(start);
        return int(data.size() - start);
    }
    Value.write(bytes);
    return int(Value.size() - start);
}

// --- Properties before and after the core database exists -----------------------

bool TIniDataBase::GetMemoryMode()
{
    return FIniDatabase ? FIniDatabase->GetMemoryMode() : false;
}

void TIniDataBase::SetMemoryMode(bool Value)
{
    // Turning the mode on needs the database at once, as no field keeps it. Turning it off without
    // a database changes nothing, since GetMemoryMode already answers false then.
    if (Value)
        EnsureIniDatabase().SetMemoryMode(true);
    else if (FIniDatabase)
        FIniDatabase->SetMemoryMode(false);
}

void TIniDataBase::SetDataBaseName(const QString& Value)
{
    // The setters of this group write the field and also the database, if there is one. Without
    // the field, EnsureIniDatabase would later create the database with the old value.
    FDataBaseName = Value;
    if (FIniDatabase)
        FIniDatabase->SetDataBaseName(Value);
}

void TIniDataBase::SetFormatSettings(const platform::TFormatSettings& Value)
{
    FFormatSettings = Value;
    if (FIniDatabase)
        FIniDatabase->SetFormatSettings(Value);
}

// Once a database exists its settings count and not the field; the float and date methods above
// get theirs through here.
platform::TFormatSettings TIniDataBase::GetFormatSettings()
{
    return FIniDatabase ? FIniDatabase->GetFormatSettings() : FFormatSettings;
}

bool TIniDataBase::GetTemporaryMode()
{
    return FIniDatabase ? FIniDatabase->GetTemporaryMode() : FTemporaryMode;
}

void TIniDataBase::SetDir(const QString& Value)
{
    FDir = Value;
    if (FIniDatabase)
        FIniDatabase->SetDir(Value);
}

void TIniDataBase::SetDirTemp(const QString& Value)
{
    FDirTemp = Value;
    if (FIniDatabase)
        FIniDatabase->SetDirTemp(Value);
}

void TIniDataBase::SetTemporaryMode(bool Value)
{
    FTemporaryMode = Value;
    if (FIniDatabase)
        FIniDatabase->SetTemporaryMode(Value);
}

QString TIniDataBase::GetDir()
{
    return FIniDatabase ? FIniDatabase->GetDir() : FDir;
}

QString TIniDataBase::GetTempDir()
{
    return FIniDatabase ? FIniDatabase->GetTempDir() : FDirTemp;
}

QString TIniDataBase::GetDataBaseName()
{
    return FIniDatabase ? FIniDatabase->GetDataBaseName() : FDataBaseName;
}

QString TIniDataBase::GetLastErrors()
{
    // Without a database there is no error to report, and asking does not create one.
    return FIniDatabase ? FIniDatabase->GetLastErrors() : QString();
}

uint64_t TIniDataBase::SectionGeneration(const QString& Name, const QString& Section)
{
    // Unlike the getters above, this query creates the database when there is none.
    return EnsureIniDatabase().SectionGeneration(Name, Section);
}

} // namespace store
