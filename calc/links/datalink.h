#pragma once

// Data links between forms: a field's default link (its link symbols and data
// section), the data sections a document gathers from its fields' links, and the
// list of those sections.

#include "core/base/interfacedobject.h"
#include "interfaces/datalinks.h"
#include "interfaces/enginedocument.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace calc {

// The default data link of one field; the engine document fills it while it builds
// the fields from the module's pages.
class TDataLink : public platform::Implements<core::TTarn2LibIDispatchObject, interfaces::IFormularzeZUV_DataLink>
{
public:
    TDataLink() = default;
    ~TDataLink() override;

    QByteArray GetLinkSymbols(int32_t Index) override;
    QString GetSectionID() override { return FSectionId; }
    QString GetSectionName() override { return FSectionName; }
    int32_t LinkSymbolCount() override { return int32_t(FListaSymboli.size()); }
    void ClearLinkSymbol() override { FListaSymboli.clear(); }
    int32_t DefaultDataSourceVariant() override { return FNrWar; }
    int32_t DefaultDataSourceType() override { return FTypWar; }
    QString DefaultDataSourceDataArea() override { return FDataArea; }

    void AddLinkSymbol(const QString& ALinkSymbol);
    // Each symbol goes through the 8-bit code page (characters it lacks become "?").
    void AddLinkSymbols(const QStringList& ALinkSymbols);
    // Raises "Zapisanie LinkSymbol poza zakresem" outside the list.
    void SetLinkSymbols(int32_t Index, const QByteArray& Value);
    void SetSectionID(const QString& Value) { FSectionId = Value; }
    void SetSectionName(const QString& Value) { FSectionName = Value; }
    void SetDefaultDataSource(int32_t Variant, int32_t Type)
    {
        FNrWar = Variant;
        FTypWar = Type;
    }
    int32_t DefaultAdresVariant() const { return FNrAdr; }
    int32_t DefaultAdresType() const { return FTypAdr; }

private:
    std::vector<QString> FListaSymboli;
    QString FSectionId;
    QString FSectionName;
    int32_t FNrWar = 0;
    int32_t FTypWar = 0;
    int32_t FNrAdr = 0;
    int32_t FTypAdr = 0;
    QString FDataArea;
};

class TDataLinkSectionList;

// One data section of a document: its fields' symbols in the order added (the
// position is the field's index in the section) and every link symbol of those
// fields, each leading to the first field that carried it. Look-ups ignore letter case.
class TFormularzeZUV_DataLinkSection
    : public platform::Implements<core::TTarn2LibIDispatchObject, interfaces::IFormularzeZUV_DataLinkSection>
{
public:
    TFormularzeZUV_DataLinkSection(const QString& ASectionName, const QString& ASectionID,
                                   int32_t ADefaultDataSourceVariant, int32_t ADefaultDataSourceType);
    ~TFormularzeZUV_DataLinkSection() override;

    int32_t DataFieldCount() override { return FDataFieldsSymbol.Count(); }
    QString GetDataFieldSymbol(int32_t Index) override { return FDataFieldsSymbol.Strings(Index); }
    bool DataFieldExists(const QString& Symbol) override;
    QString GetSectionID() override { return FSectionID; }
    QString GetSectionName() override { return FSectionName; }
    int32_t DefaultDataSourceVariant() override { return FNrWar; }
    int32_t DefaultDataSourceType() override { return FTypWar; }
    int32_t DefaultDataSourceMaxCount() override { return FDefaultDataMaxCount > 0 ? FDefaultDataMaxCount : 1; }
    int32_t DefaultDataSourceNum() override { return FDefaultDataNum > 0 ? FDefaultDataNum : 1; }
    bool CopyValues(interfaces::IFormularzeZUV_Doc* SourceDoc, interfaces::IFormularzeZUV_Doc* DestDoc) override;

    // By the field's symbol; false for none.
    bool DataFieldExists(interfaces::IFormularzeZUV_DataField* ADataField);
    // The document's field of that symbol when the symbol belongs to the section
    // (never created); none for a missing document or an empty symbol.
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> DataFieldBySymbol(interfaces::IFormularzeZUV_Doc* Doc,
                                                                              const QString& ASymbol);
    // The document's field whose symbol stands at Index; none outside the list.
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetDataField(interfaces::IFormularzeZUV_Doc* Doc,
                                                                         int32_t Index);
    bool FindDataFieldsymbolByDataLink(const QString& DartaLinkSymbol, QString& DataFieldSymbol);
    // The field's index in the section; -1 for none, a field without a link or a link
    // without symbols.
    int32_t AddFieldToSection(interfaces::IFormularzeZUV_DataField* ADataField);

private:
    friend class TDataLinkSectionList;

    platform::TStringList FDataFieldsSymbol;
    platform::TStringList FDataFieldsSymbolSort;
    // Each link symbol with the index of its field in FDataFieldsSymbol as the object.
    platform::TStringList FDataLinkSymbols;
    QString FSectionName;
    QString FSectionID;
    int32_t FNrWar = 0;
    int32_t FTypWar = 0;
    int32_t FDefaultDataMaxCount = 0;
    int32_t FDefaultDataNum = 0;
};

// Makes the sections of a list, so that a descendant class can take the section's
// place.
using TDataLinkSectionClass = platform::IntfPtr<TFormularzeZUV_DataLinkSection> (*)(const QString& ASectionName,
                                                                                    const QString& ASectionID,
                                                                                    int32_t ADefaultDataSourceVariant,
                                                                                    int32_t ADefaultDataSourceType);
// The maker a descendant installs (InstallService<DataLinkSectionClassService>); while
// the slot is empty the lists make plain sections.
struct DataLinkSectionClassService
{
    using ServiceType = TDataLinkSectionClass;
};

// The data sections of one document, in the order created, found by identifier too.
class TDataLinkSectionList
    : public platform::Implements<core::TTarn2LibIDispatchObject, interfaces::IFormularzeZUV_DataLinkSectionList>
{
public:
    TDataLinkSectionList();
    ~TDataLinkSectionList() override;

    int32_t Count() override { return int32_t(FSectionList.size()); }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataLinkSection>
    GetFormularzeZUV_DataLinkSection(int32_t Index) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataLinkSection> NewSection(const QString& ASectionName,
                                                                             const QString& ASectionID,
                                                                             int32_t ADefaultDataSourceVariant,
                                                                             int32_t ADefaultDataSourceType) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataLinkSection>
    FindDataLinkSectionById(const QString& ASectionID) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataLinkSection>
    FindDataLinkSectionByName(const QString& ASectionName) override;
    bool AddDataField(interfaces::IFormularzeZUV_DataField* ADataField) override;
    QStringList MakeSectionsIDArray(bool WithoutFormDates) override;
    QString MakeSectionsIDListString(bool WithoutFormDates) override;
    QStringList MakeSectionsIDArray(const QStringList& SectionNames) override;
    QString MakeSectionsIDListString(const QStringList& SectionNames) override;

    // Numbers the sections that repeat one data source: a section named "...#n"
    // (n > 0) learns the largest n of its data source's group and its own n.
    void UpdateSectionMaxNums();

private:
    std::vector<platform::IntfPtr<TFormularzeZUV_DataLinkSection>> FSectionList;
    // Section identifier with the index in FSectionList as the object.
    platform::TStringList FSectionListSortByID;
};

} // namespace calc
