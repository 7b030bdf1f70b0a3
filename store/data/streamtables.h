#pragma once

#include "core/base/interfacedobject.h"
#include "interfaces/documentstore.h"
#include "interfaces/inidatabase.h"
#include "store/db/livelists.h"

namespace store {

using interfaces::IFormularzeZUV_DataStreamFile;
using interfaces::IFormularzeZUV_FormsListData;
using interfaces::IFormularzeZUV_FormsParams;
using interfaces::IIniDataBase;

// Data streams of a data area: one section per stream. A text is stored as the
// section's lines; a text that the INI file could not give back line for line (an
// empty line, a line starting with ";", "[" or a blank, two lines of one name, a line
// named Data) is stored in the older form, the key Data with U+02D9 for each line
// break, which every reader understands. The data area names neither the table nor
// the section.
class TFormularzeZUV_DataStreamTable
    : public platform::Implements<core::TTarn2LibInterfacedObject, IFormularzeZUV_DataStreamFile>
{
public:
    const QString& TableName() const { return FTableName; }

    // Line breaks come back as CR LF from section lines and as LF from the key Data.
    QString GetAsString(const QString& ASymbol) override;
    QString GetDataAreaID() override { return FDataAreaID; }
    // Writes the database to disk afterwards.
    void SetAsString(const QString& ASymbol, const QString& Value) override;

protected:
    TFormularzeZUV_DataStreamTable(IIniDataBase* AIniDB, const QString& ADataArea, const QString& ATableName);

private:
    platform::IntfPtr<IIniDataBase> FIniDB;
    QString FDataAreaID;
    QString FTableName;
};

// The data streams of a data area: "DataStream.dta" of the document-data database.
class TFormularzeZUV_DataStreamFile final : public TFormularzeZUV_DataStreamTable
{
public:
    TFormularzeZUV_DataStreamFile(IIniDataBase* AIniDB, const QString& ADataArea);

private:
    TLiveListEntry<TFormularzeZUV_DataStreamFile> FLiveEntry{this};
};

// Their defaults: "DataStreamDef.dta" of the application-data database.
class TFormularzeZUV_DataStreamDefaultFile final : public TFormularzeZUV_DataStreamTable
{
public:
    TFormularzeZUV_DataStreamDefaultFile(IIniDataBase* AIniDB, const QString& ADataArea);

private:
    TLiveListEntry<TFormularzeZUV_DataStreamDefaultFile> FLiveEntry{this};
};

// Field-position corrections of forms: [correct] of "FParams.dta".
class TFormularzeZUV_FormsParams
    : public platform::Implements<core::TTarn2LibInterfacedObject, IFormularzeZUV_FormsParams>
{
public:
    explicit TFormularzeZUV_FormsParams(IIniDataBase* AIniDB);

    // Deletes the key without writing the database.
    void CorrectFieldsDelete(const QString& CorrectID) override;
    QString GetCorrectsFields(const QString& CorrectID) override;
    // Writes the database to disk afterwards.
    void SetCorrectsFields(const QString& CorrectID, const QString& Value) override;

private:
    platform::IntfPtr<IIniDataBase> FIniDB;
    TLiveListEntry<TFormularzeZUV_FormsParams> FLiveEntry{this};
};

// The catalogue text of each forms folder ("FormsList.dta"): a section per folder,
// named by its path with "/" for "\"; [Params] Ver 2 marks the current layout, and a
// table without it is ignored.
class TFormularzeZUV_FormsListData
    : public platform::Implements<core::TTarn2LibInterfacedObject, IFormularzeZUV_FormsListData>
{
public:
    explicit TFormularzeZUV_FormsListData(IIniDataBase* AIniDB);

    QString GetAsString(const QString& APath) override;
    // Writes the section (and Ver) only when the text changed; writes the database to
    // disk in every case.
    void SetAsString(const QString& APath, const QString& Value) override;

private:
    platform::IntfPtr<IIniDataBase> FIniDB;
    TLiveListEntry<TFormularzeZUV_FormsListData> FLiveEntry{this};
};

} // namespace store
