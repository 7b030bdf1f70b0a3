#pragma once

// What the import of a year of an older program's data needs of the document window:
// a new document of a form, opened and filled as the window would, and its copy into
// a stored record. The store holds only these interfaces; the windows implement them
// and install the host as a process-wide service (platform/runtime/services.h).

#include "interfaces/enginedocument.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/interface.h"

#include <QString>

namespace interfaces {

class IFormularzeZUV_DataDoc;

// An open document as the year import fills it: its engine document and what the
// document-data object keeps beside it. Parent and child IDs are lists joined by ";".
class IImportedDocument : public IInterface
{
    FZ_INTERFACE(IImportedDocument, IInterface)
public:
    virtual platform::IntfPtr<IFormularzeZUV_Doc> EngineDocument() = 0;
    virtual void ClearData() = 0;
    virtual void DataExClear() = 0;
    virtual void SetDataEx(const QString& Name, const QString& Value) = 0;
    virtual QString GetID() = 0;
    virtual void SetID(const QString& Value) = 0;
    virtual platform::TDateTime GetDateModify() = 0;
    virtual void SetDateCreate(platform::TDateTime Value) = 0;
    virtual void SetDateModify(platform::TDateTime Value) = 0;
    virtual void SetUserCaption(const QString& Value) = 0;
    virtual void SetNotes(const QString& Value) = 0;
    virtual void SetAlias(const QString& Value) = 0;
    virtual QString GetDataArea() = 0;
    virtual void SetDataArea(const QString& Value) = 0;
    virtual QString GetParentDocsID() = 0;
    virtual void SetParentDocsID(const QString& Value) = 0;
    virtual QString GetChildDocsID() = 0;
    virtual void SetChildDocsID(const QString& Value) = 0;
    virtual void SetIsModified(bool Value) = 0;
};

// The document window as the year import uses it.
class IYearImportHost
{
public:
    virtual ~IYearImportHost() = default;
    // A new document of the form in the data area (new, without data) given the ID AID,
    // holding the stored data of that ID when there is any; whatever the call opened in
    // the window is closed again without saving. None when the form's module is missing
    // or anything fails.
    virtual platform::IntfPtr<IImportedDocument> OpenImportDocument(const QString& FormSymbol, const QString& DataArea,
                                                                    const QString& AID) = 0;
    // The short caption of the form's definition.
    virtual QString FormShortCaption(const QString& FormSymbol) = 0;
    // Copies the document into the stored record; SaveAllways makes the record count
    // as modified.
    virtual void SaveToDataDoc(IImportedDocument* Document, IFormularzeZUV_DataDoc* Record, bool SaveAllways) = 0;
};

} // namespace interfaces
