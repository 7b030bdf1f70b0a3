#pragma once

// The data-link sections of an engine document: the fields of a form grouped by the
// data section their default links name, so that a section's values can be copied
// between documents and sections can be named when a document's text form is read or
// written in part. The engine implements these.

#include "interfaces/enginedocument.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace interfaces {

// One data section: the symbols of its fields, in the order added, and its default
// data source.
class IFormularzeZUV_DataLinkSection : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_DataLinkSection, IInterface)
public:
    virtual int32_t DataFieldCount() = 0;
    // Raises the string list's index error outside the list.
    virtual QString GetDataFieldSymbol(int32_t Index) = 0;
    virtual bool DataFieldExists(const QString& Symbol) = 0;
    virtual QString GetSectionID() = 0;
    virtual QString GetSectionName() = 0;
    virtual int32_t DefaultDataSourceVariant() = 0;
    virtual int32_t DefaultDataSourceType() = 0;
    // How many sections share this section's data source, and which of them this one
    // is; 1 when not numbered.
    virtual int32_t DefaultDataSourceMaxCount() = 0;
    virtual int32_t DefaultDataSourceNum() = 0;
    // Gives each field of the section in DestDoc the value and displayed texts of the
    // field of the same symbol in SourceDoc; false when either document is missing.
    virtual bool CopyValues(IFormularzeZUV_Doc* SourceDoc, IFormularzeZUV_Doc* DestDoc) = 0;
};

// The sections of a document, in the order created.
class IFormularzeZUV_DataLinkSectionList : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_DataLinkSectionList, IInterface)
public:
    virtual int32_t Count() = 0;
    // None outside the list.
    virtual platform::IntfPtr<IFormularzeZUV_DataLinkSection> GetFormularzeZUV_DataLinkSection(int32_t Index) = 0;
    virtual platform::IntfPtr<IFormularzeZUV_DataLinkSection> NewSection(const QString& ASectionName,
                                                                         const QString& ASectionID,
                                                                         int32_t ADefaultDataSourceVariant,
                                                                         int32_t ADefaultDataSourceType) = 0;
    virtual platform::IntfPtr<IFormularzeZUV_DataLinkSection> FindDataLinkSectionById(const QString& ASectionID) = 0;
    // The first section of exactly that name.
    virtual platform::IntfPtr<IFormularzeZUV_DataLinkSection>
    FindDataLinkSectionByName(const QString& ASectionName) = 0;
    // Enters the field in the section its default link names (made when missing).
    virtual bool AddDataField(IFormularzeZUV_DataField* ADataField) = 0;
    // The identifiers of all sections; WithoutFormDates leaves out the sections of the
    // form's dates (DATADEKLAR, DATAWYPEL, EDEKLARACJE).
    virtual QStringList MakeSectionsIDArray(bool WithoutFormDates) = 0;
    // The same joined with CR LF.
    virtual QString MakeSectionsIDListString(bool WithoutFormDates) = 0;
    // For each name, the identifier of the first section of that name; unknown names
    // are skipped.
    virtual QStringList MakeSectionsIDArray(const QStringList& SectionNames) = 0;
    virtual QString MakeSectionsIDListString(const QStringList& SectionNames) = 0;
};

} // namespace interfaces
