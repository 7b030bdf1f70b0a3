/*
 * Builds the typed reads and writes and the section queries of an INI document on four operations
 * the engine supplies: ReadString, WriteString, ReadSection and the one-argument ReadSections. A
 * typed read fetches text with an empty default, converts it and falls back to Default; a typed
 * write turns the value into text and hands it to WriteString. The object holds only the file
 * name, so the entries live in the engine. Dates, times and floats pass through the system format
 * settings, so text written under one set of settings may not convert back under another.
 */
#include "platform/runtime/custominifile.h"

#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

#include <QIODevice>

namespace platform {

namespace {

constexpr QChar kSectionNameSeparator = u'\\';

// The text converted by convert, or Default when it is empty or does not convert.
template <typename T, typename Convert>
T ReadConverted(TCustomIniFile& ini, const QString& Section, const QString& Name, T Default, Convert convert)
{
    // The empty default makes a missing entry look like an empty one, so both end in Default.
    const QString text = ini.ReadString(Section, Name, QString());
    T value = Default;
    if (!text.isEmpty() && convert(text, value))
        return value;
    // Returned instead of value, so the result does not depend on what a failed convert left
    // there.
    return Default;
}

} // namespace

TCustomIniFile::TCustomIniFile(const QString& FileName) : FFileName(FileName)
{ }

bool TCustomIniFile::SectionExists(const QString& Section)
{
    TStringList names;
    ReadSection(Section, names);
    return names.Count() > 0;
}

void TCustomIniFile::InternalReadSections(const QString& Section, TStringList& Strings, bool SubSectionNamesOnly,
                                          bool Recurse)
{
    TStringList all;
    ReadSections(all);
    // The trailing separator keeps siblings apart: for section A the prefix is A\, which AB\C does
    // not match.
    const QString prefix = Section.isEmpty() ? QString() : Section + kSectionNameSeparator;
    Strings.BeginUpdate();
    Strings.Clear();
    for (int i = 0; i < all.Count(); ++i) {
        const QString& name = all.Strings(i);
        // The size test leaves out names with nothing after the prefix, and keeps first() within
        // the name.
        if (name.size() <= prefix.size() || !AnsiSameText(QStringView(name).first(prefix.size()), prefix))
            continue;
        const QString sub = name.mid(prefix.size());
        // Below A, the section A\B gives B and stays, while A\B\C gives B\C and is dropped. A
        // parent that ReadSections does not list is not added on behalf of its children.
        if (!Recurse && sub.contains(kSectionNameSeparator))
            continue;
        Strings.Add(SubSectionNamesOnly ? sub : name);
    }
    Strings.EndUpdate();
}

int32_t TCustomIniFile::ReadInteger(const QString& Section, const QString& Ident, int32_t Default)
{
    return StrToIntDef(ReadString(Section, Ident, QString()), Default);
}

void TCustomIniFile::WriteInteger(const QString& Section, const QString& Ident, int32_t Value)
{
    WriteString(Section, Ident, IntToStr(Value));
}

bool TCustomIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default)
{
    // Any integer other than 0 counts as true, while text that is no integer, such as "true",
    // gives Default.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value)
{
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

int TCustomIniFile::ReadBinaryStream(const QString& Section, const QString& Name, QIODevice& Value)
{
    const QString text = ReadString(Section, Name, QString());
    // The runtime stops at the first character that is not a hexadecimal digit.
    qsizetype digits = 0;
    while (digits < text.size() && IsHexDigit(text[digits]))
        ++digits;
    // An odd last digit is dropped, so "ABC" gives the one byte AB. The digits are cut off
    // beforehand because fromHex skips foreign characters instead of stopping at them.
    const QByteArray bytes = QByteArray::fromHex(text.left(digits - digits % 2).toLatin1());
    if (bytes.isEmpty())
        return 0;
    return int(Value.write(bytes));
}

TDateTime TCustomIniFile::ReadDate(const QString& Section, const QString& Name, TDateTime Default)
{
    return ReadConverted(*this, Section, Name, Default,
                         [](const QString& t, TDateTime& v) { return TryStrToDate(t, v); });
}

TDateTime TCustomIniFile::ReadDateTime(const QString& Section, const QString& Name, TDateTime Default)
{
    return ReadConverted(*this, Section, Name, Default,
                         [](const QString& t, TDateTime& v) { return TryStrToDateTime(t, v); });
}

double TCustomIniFile::ReadFloat(const QString& Section, const QString& Name, double Default)
{
    return ReadConverted(*this, Section, Name, Default,
                         [](const QString& t, double& v) { return TryStrToFloat(t, v); });
}

TDateTime TCustomIniFile::ReadTime(const QString& Section, const QString& Name, TDateTime Default)
{
    return ReadConverted(*this, Section, Name, Default,
                         [](const QString& t, TDateTime& v) { return TryStrToTime(t, v); });
}

void TCustomIniFile::WriteBinaryStream(const QString& Section, const QString& Name, QIODevice& Value)
{
    // readAll leaves Value at its end, so a caller that wants to read it again must reposition it.
    WriteString(Section, Name, QString::fromLatin1(Value.readAll().toHex().toUpper()));
}

void TCustomIniFile::WriteDate(const QString& Section, const QString& Name, TDateTime Value)
{
    WriteString(Section, Name, DateToStr(Value));
}

void TCustomIniFile::WriteDateTime(const QString& Section, const QString& Name, TDateTime Value)
{
    // At midnight the text is the date alone, which TryStrToDateTime accepts when ReadDateTime
    // reads it back.
    WriteString(Section, Name, DateTimeToStr(Value));
}

void TCustomIniFile::WriteFloat(const QString& Section, const QString& Name, double Value)
{
    WriteString(Section, Name, FloatToStr(Value));
}

void TCustomIniFile::WriteTime(const QString& Section, const QString& Name, TDateTime Value)
{
    WriteString(Section, Name, TimeToStr(Value));
}

void TCustomIniFile::ReadSections(const QString& Section, TStringList& Strings)
{
    InternalReadSections(Section, Strings, false, true);
}

void TCustomIniFile::ReadSubSections(const QString& Section, TStringList& Strings, bool Recurse)
{
    InternalReadSections(Section, Strings, true, Recurse);
}

bool TCustomIniFile::ValueExists(const QString& Section, const QString& Ident)
{
    TStringList names;
    ReadSection(Section, names);
    return names.IndexOf(Ident) >= 0;
}

} // namespace platform
