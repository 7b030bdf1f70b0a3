#pragma once

#include "platform/runtime/datetime.h"
#include "platform/runtime/object.h"

#include <QString>
#include <cstdint>

class QIODevice;

namespace platform {

class TStringList;

// The runtime's abstract INI document: sections holding Ident=value entries. The INI
// file engine and the registry view implement it, so that settings code works on
// either. Sub-sections are named by their parent's name, "\" and their own name.
// The virtual operations are declared in the runtime's slot order.
class TCustomIniFile : public TObject
{
public:
    explicit TCustomIniFile(const QString& FileName);

    const QString& FileName() const { return FFileName; }
    // True when the section has at least one entry (virtual here, so that an engine
    // with its own index answers without listing the section).
    virtual bool SectionExists(const QString& Section);

protected:
    // The names of the sections below Section (all sections for an empty one), from
    // ReadSections: with SubSectionNamesOnly relative to Section, else whole; with
    // Recurse at every depth, else only the direct children.
    virtual void InternalReadSections(const QString& Section, TStringList& Strings, bool SubSectionNamesOnly,
                                      bool Recurse);

public:
    virtual QString ReadString(const QString& Section, const QString& Ident, const QString& Default) = 0;
    virtual void WriteString(const QString& Section, const QString& Ident, const QString& Value) = 0;
    // The text as an integer ("0x" read as hexadecimal); Default when it is not one.
    virtual int32_t ReadInteger(const QString& Section, const QString& Ident, int32_t Default);
    virtual void WriteInteger(const QString& Section, const QString& Ident, int32_t Value);
    // ReadInteger with Default 0 or 1, true when not 0.
    virtual bool ReadBool(const QString& Section, const QString& Ident, bool Default);
    // "1" or "0".
    virtual void WriteBool(const QString& Section, const QString& Ident, bool Value);
    // The text as hexadecimal bytes (two digits each), written into Value at its
    // position; the number of bytes written.
    virtual int ReadBinaryStream(const QString& Section, const QString& Name, QIODevice& Value);
    // The text read with the system format settings; Default when it is empty or does
    // not convert.
    virtual TDateTime ReadDate(const QString& Section, const QString& Name, TDateTime Default);
    virtual TDateTime ReadDateTime(const QString& Section, const QString& Name, TDateTime Default);
    virtual double ReadFloat(const QString& Section, const QString& Name, double Default);
    virtual TDateTime ReadTime(const QString& Section, const QString& Name, TDateTime Default);
    // Value's bytes from its position to its end as upper-case hexadecimal text.
    virtual void WriteBinaryStream(const QString& Section, const QString& Name, QIODevice& Value);
    // Written with the system format settings.
    virtual void WriteDate(const QString& Section, const QString& Name, TDateTime Value);
    virtual void WriteDateTime(const QString& Section, const QString& Name, TDateTime Value);
    virtual void WriteFloat(const QString& Section, const QString& Name, double Value);
    virtual void WriteTime(const QString& Section, const QString& Name, TDateTime Value);
    // The entry names of a section.
    virtual void ReadSection(const QString& Section, TStringList& Strings) = 0;
    virtual void ReadSections(TStringList& Strings) = 0;
    // The whole names of the sections below Section, at every depth.
    virtual void ReadSections(const QString& Section, TStringList& Strings);
    // The names of the sections below Section relative to it; with Recurse at every
    // depth, else only the direct children.
    virtual void ReadSubSections(const QString& Section, TStringList& Strings, bool Recurse = false);
    // The Ident=value lines of a section.
    virtual void ReadSectionValues(const QString& Section, TStringList& Strings) = 0;
    virtual void EraseSection(const QString& Section) = 0;
    virtual void DeleteKey(const QString& Section, const QString& Ident) = 0;
    virtual void UpdateFile() = 0;
    // Ident is among ReadSection's names.
    virtual bool ValueExists(const QString& Section, const QString& Ident);

private:
    QString FFileName;
};

} // namespace platform
