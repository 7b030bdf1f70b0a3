#pragma once

#include "core/base/interfacedobject.h"
#include "core/ini/fastinifile.h"
#include "platform/runtime/currency.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <cstdint>
#include <memory>

class QIODevice;

namespace platform {
class TStringList;
}

namespace core {

class IIniSubData;

// One section of INI data seen as a record whose fields are the section's keys.
// Handed out only by GetRecord (no identifier, never queried).
class IIniRecord : public platform::IInterface
{
    FZ_INTERFACE(IIniRecord, platform::IInterface)
public:
    // The section has at least one key.
    virtual bool Exists() = 0;
    virtual QString ReadString(const QString& Ident, const QString& Default) = 0;
    virtual void WriteString(const QString& Ident, const QString& Value) = 0;
    virtual int32_t ReadInteger(const QString& Ident, int32_t Default) = 0;
    virtual void WriteInteger(const QString& Ident, int32_t Value) = 0;
    virtual bool ReadBool(const QString& Ident, bool Default) = 0;
    virtual void WriteBool(const QString& Ident, bool Value) = 0;
    // The bytes read into Value at its position; their number.
    virtual int ReadBinaryStream(const QString& Ident, QIODevice& Value) = 0;
    virtual platform::TDateTime ReadDate(const QString& Ident, platform::TDateTime Default) = 0;
    virtual platform::TDateTime ReadDateTime(const QString& Ident, platform::TDateTime Default) = 0;
    virtual double ReadFloat(const QString& Ident, double Default) = 0;
    virtual platform::Currency ReadCurr(const QString& Ident, platform::Currency Default) = 0;
    virtual platform::TDateTime ReadTime(const QString& Ident, platform::TDateTime Default) = 0;
    virtual void WriteBinaryStream(const QString& Ident, QIODevice& Value) = 0;
    virtual void WriteDate(const QString& Ident, platform::TDateTime Value) = 0;
    virtual void WriteDateTime(const QString& Ident, platform::TDateTime Value) = 0;
    virtual void WriteFloat(const QString& Ident, double Value) = 0;
    virtual void WriteCurr(const QString& Ident, double Value) = 0;
    virtual void WriteTime(const QString& Ident, platform::TDateTime Value) = 0;
    // Key names.
    virtual void ReadSection(platform::TStringList& Strings) = 0;
    virtual void ReadSubSections(platform::TStringList& Strings, bool Recurse) = 0;
    // Key lines ("name=value").
    virtual void ReadSectionValues(platform::TStringList& Strings) = 0;
    virtual void EraseSection() = 0;
    virtual void DeleteKey(const QString& Ident) = 0;
    virtual bool ValueExists(const QString& Ident) = 0;
    // A nested INI document over the value Ident of this section.
    virtual platform::IntfPtr<IIniSubData> GetSubData(const QString& Ident) = 0;
};

// A whole INI document kept inside one value of another INI document. The caller
// works on the inner document; its text is put back into the outer value. Handed out
// only by GetSubdata / GetSubData (no identifier, never queried).
class IIniSubData : public platform::IInterface
{
    FZ_INTERFACE(IIniSubData, platform::IInterface)
public:
    virtual bool SectionExists(const QString& Section) = 0;
    virtual QString ReadString(const QString& Section, const QString& Ident, const QString& Default) = 0;
    virtual void WriteString(const QString& Section, const QString& Ident, const QString& Value) = 0;
    virtual int32_t ReadInteger(const QString& Section, const QString& Ident, int32_t Default) = 0;
    virtual void WriteInteger(const QString& Section, const QString& Ident, int32_t Value) = 0;
    virtual bool ReadBool(const QString& Section, const QString& Ident, bool Default) = 0;
    virtual void WriteBool(const QString& Section, const QString& Ident, bool Value) = 0;
    virtual int ReadBinaryStream(const QString& Section, const QString& Name, QIODevice& Value) = 0;
    virtual platform::TDateTime ReadDate(const QString& Section, const QString& Name, platform::TDateTime Default) = 0;
    virtual platform::TDateTime ReadDateTime(const QString& Section, const QString& Name,
                                             platform::TDateTime Default) = 0;
    virtual double ReadFloat(const QString& Section, const QString& Name, double Default) = 0;
    virtual platform::Currency ReadCurr(const QString& Section, const QString& Name, platform::Currency Default) = 0;
    virtual platform::TDateTime ReadTime(const QString& Section, const QString& Name, platform::TDateTime Default) = 0;
    virtual void WriteBinaryStream(const QString& Section, const QString& Name, QIODevice& Value) = 0;
    virtual void WriteDate(const QString& Section, const QString& Name, platform::TDateTime Value) = 0;
    virtual void WriteDateTime(const QString& Section, const QString& Name, platform::TDateTime Value) = 0;
    virtual void WriteFloat(const QString& Section, const QString& Name, double Value) = 0;
    virtual void WriteCurr(const QString& Section, const QString& Name, double Value) = 0;
    virtual void WriteTime(const QString& Section, const QString& Name, platform::TDateTime Value) = 0;
    virtual void ReadSection(const QString& Section, platform::TStringList& Strings) = 0;
    virtual void ReadSections(platform::TStringList& Strings) = 0;
    virtual void ReadSections(const QString& Section, platform::TStringList& Strings) = 0;
    virtual void ReadSubSections(const QString& Section, platform::TStringList& Strings, bool Recurse) = 0;
    virtual void ReadSectionValues(const QString& Section, platform::TStringList& Strings) = 0;
    virtual void EraseSection(const QString& Section) = 0;
    virtual void DeleteKey(const QString& Section, const QString& Ident) = 0;
    // Acts on the inner document only: writes back what is nested inside it, never
    // into the outer value.
    virtual void UpdateFile() = 0;
    virtual bool ValueExists(const QString& Section, const QString& Ident) = 0;
    // A record over one section of the inner document; it keeps this document alive.
    virtual platform::IntfPtr<IIniRecord> GetRecord(const QString& Section) = 0;
};

// A record over one section of a TFastMemIniFile (not owned: the file must outlive
// the record). A record over a missing section creates it with its first write.
// Currency is stored as a float: ReadCurr rounds the float read to four decimals.
class TIniRecord : public platform::Implements<TTarn2LibInterfacedObject, IIniRecord>
{
public:
    TIniRecord(TFastMemIniFile* Ini, const QString& Section);

    bool Exists() override;
    QString ReadString(const QString& Ident, const QString& Default) override;
    void WriteString(const QString& Ident, const QString& Value) override;
    int32_t ReadInteger(const QString& Ident, int32_t Default) override;
    void WriteInteger(const QString& Ident, int32_t Value) override;
    bool ReadBool(const QString& Ident, bool Default) override;
    void WriteBool(const QString& Ident, bool Value) override;
    int ReadBinaryStream(const QString& Ident, QIODevice& Value) override;
    platform::TDateTime ReadDate(const QString& Ident, platform::TDateTime Default) override;
    platform::TDateTime ReadDateTime(const QString& Ident, platform::TDateTime Default) override;
    double ReadFloat(const QString& Ident, double Default) override;
    platform::Currency ReadCurr(const QString& Ident, platform::Currency Default) override;
    platform::TDateTime ReadTime(const QString& Ident, platform::TDateTime Default) override;
    void WriteBinaryStream(const QString& Ident, QIODevice& Value) override;
    void WriteDate(const QString& Ident, platform::TDateTime Value) override;
    void WriteDateTime(const QString& Ident, platform::TDateTime Value) override;
    void WriteFloat(const QString& Ident, double Value) override;
    void WriteCurr(const QString& Ident, double Value) override;
    void WriteTime(const QString& Ident, platform::TDateTime Value) override;
    void ReadSection(platform::TStringList& Strings) override;
    void ReadSubSections(platform::TStringList& Strings, bool Recurse) override;
    void ReadSectionValues(platform::TStringList& Strings) override;
    void EraseSection() override;
    void DeleteKey(const QString& Ident) override;
    bool ValueExists(const QString& Ident) override;
    // GetSubdata of the file on this section.
    platform::IntfPtr<IIniSubData> GetSubData(const QString& Ident) override;

    const QString& Section() const { return FSection; }

private:
    TFastMemIniFile* FIni;
    QString FSection;
};

// IIniSubData's GetRecord, reached through the interface only: the nested-document
// class's own GetRecord gives another record.
class TIniSubDataInterface : public platform::Implements<TTarn2LibInterfacedObject, IIniSubData>
{
public:
    // A TIniRecord over the inner document.
    // TCustomIniSubData hides this one with its own GetRecord on purpose (the compiler
    // reports the hiding here).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
    platform::IntfPtr<IIniRecord> GetRecord(const QString& Section) final
    {
        return GetInnerRecord(Section);
    }
#pragma GCC diagnostic pop

protected:
    virtual platform::IntfPtr<IIniRecord> GetInnerRecord(const QString& Section) = 0;
};

// The body shared by the nested-document classes: the inner, file-less document and
// the text it gives back. A concrete class says where the text goes (PutText) and
// leaves its parent's list (Unregister); its destructor calls ReleaseFromParent.
class TCustomIniSubData : public TIniSubDataInterface, public TIniSubDataLink
{
public:
    ~TCustomIniSubData() override;

    // Empties the inner document (loaded and pending parts) and parses the lines
    // into it.
    void WriteSectionValues(const platform::TStringList& Strings);
    // WriteSectionValues of the value's lines when the view is made: until the document
    // changes, nothing is written back.
    void LoadFromParent(const platform::TStringList& Strings);
    // The inner document's loaded sections, then its pending ones, in the file's
    // written form, every line ended by CR LF.
    QString NestedText() const;
    TFastMemIniFile& Ini() { return *FIni; }
    // Still written back into a parent.
    bool Attached() const { return FAttached; }

    // Puts the nested text into the parent's value (nothing once detached, nothing while
    // the text is the one the view read or last put); the parent gets no pending change
    // when the text is the one it holds.
    void WriteBackToParent() override;
    // From now on the inner document's changes go nowhere.
    void DetachFromParent() override { FAttached = false; }

    // Through the class (not the interface): a record over one section of the inner
    // document through which no further nesting is possible (its GetSubData raises
    // "nie oprogramowane"). Hides the interface's GetRecord on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
    platform::IntfPtr<IIniRecord> GetRecord(QStringView Section);
#pragma GCC diagnostic pop

    // IIniSubData: the inner document's operations.
    bool SectionExists(const QString& Section) override;
    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) override;
    void WriteString(const QString& Section, const QString& Ident, const QString& Value) override;
    int32_t ReadInteger(const QString& Section, const QString& Ident, int32_t Default) override;
    void WriteInteger(const QString& Section, const QString& Ident, int32_t Value) override;
    bool ReadBool(const QString& Section, const QString& Ident, bool Default) override;
    void WriteBool(const QString& Section, const QString& Ident, bool Value) override;
    int ReadBinaryStream(const QString& Section, const QString& Name, QIODevice& Value) override;
    platform::TDateTime ReadDate(const QString& Section, const QString& Name, platform::TDateTime Default) override;
    platform::TDateTime ReadDateTime(const QString& Section, const QString& Name, platform::TDateTime Default) override;
    double ReadFloat(const QString& Section, const QString& Name, double Default) override;
    // The float read, rounded to four decimals (halves to even); Default when the
    // value is missing or not a number.
    platform::Currency ReadCurr(const QString& Section, const QString& Name, platform::Currency Default) override;
    platform::TDateTime ReadTime(const QString& Section, const QString& Name, platform::TDateTime Default) override;
    void WriteBinaryStream(const QString& Section, const QString& Name, QIODevice& Value) override;
    void WriteDate(const QString& Section, const QString& Name, platform::TDateTime Value) override;
    void WriteDateTime(const QString& Section, const QString& Name, platform::TDateTime Value) override;
    void WriteFloat(const QString& Section, const QString& Name, double Value) override;
    // Written as a float.
    void WriteCurr(const QString& Section, const QString& Name, double Value) override;
    void WriteTime(const QString& Section, const QString& Name, platform::TDateTime Value) override;
    void ReadSection(const QString& Section, platform::TStringList& Strings) override;
    void ReadSections(platform::TStringList& Strings) override;
    void ReadSections(const QString& Section, platform::TStringList& Strings) override;
    void ReadSubSections(const QString& Section, platform::TStringList& Strings, bool Recurse) override;
    void ReadSectionValues(const QString& Section, platform::TStringList& Strings) override;
    void EraseSection(const QString& Section) override;
    void DeleteKey(const QString& Section, const QString& Ident) override;
    void UpdateFile() override;
    bool ValueExists(const QString& Section, const QString& Ident) override;

protected:
    TCustomIniSubData();
    platform::IntfPtr<IIniRecord> GetInnerRecord(const QString& Section) override;
    // Writes Text into the value the document lives in.
    virtual void PutText(const QString& Text) = 0;
    // Leaves the parent's list of sub-data objects (called only while attached).
    virtual void Unregister() = 0;
    // For the concrete class's destructor: a last write-back while attached (a
    // failure is logged, never thrown), then Unregister.
    void ReleaseFromParent() noexcept;

private:
    void PutChangedText();

    std::unique_ptr<TFastMemIniFile> FIni;
    bool FAttached = true;
    QString FParentText; // the nested text as the parent last had it from this view
};

// A nested document over the value Ident of section Section of a TFastMemIniFile.
// The file writes it back before every save and when it goes away (then detaching
// it); the object writes back and leaves the file's list when its last reference
// goes. Made by TFastMemIniFile::GetSubdata.
class TIniSubData final : public TCustomIniSubData
{
public:
    TIniSubData(TFastMemIniFile* IniParent, const QString& Section, const QString& Ident);
    ~TIniSubData() override;

protected:
    void PutText(const QString& Text) override;
    void Unregister() override;

private:
    TFastMemIniFile* FIniParent;
    QString FSection;
    QString FIdent;
};

// A record over one section of a nested document; nesting further through it is not
// supported. Keeps the nested document alive while it lives.
class TIniRecord2 final : public TIniRecord
{
public:
    TIniRecord2(TCustomIniSubData* IniSubData, const QString& Section);

    // Raises platform::Exception "nie oprogramowane".
    platform::IntfPtr<IIniSubData> GetSubData(const QString& Ident) override;

private:
    platform::IntfPtr<IIniSubData> FIniSubData;
};

} // namespace core
