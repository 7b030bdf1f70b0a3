// The main window as the host of the store's year import: new documents of forms made
// as the window makes them (silently, without downloads), and their copy into stored
// records.
#include "app/main/fendozuvform.h"

#include "app/main/applog.h"
#include "interfaces/documentstore.h"
#include "interfaces/enginedocument.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/diagnostics.h"

namespace app {

namespace {

// An open document seen through the year import's interface.
class TImportedDocument final
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IImportedDocument>
{
public:
    // Holds the data through an IntfPtr, so it stays alive as long as this wrapper. Dane() lends
    // the plain pointer to SaveToDataDoc, which casts back to this class to reach it.
    explicit TImportedDocument(model::IVKD5DaneDokumentu* Dane) : FDane(Dane) { }
    model::IVKD5DaneDokumentu* Dane() const { return FDane.Get(); }

    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> EngineDocument() override
    {
        return FDane->GetFormularzeZUV_Doc();
    }
    void ClearData() override { FDane->ClearData(); }
    void DataExClear() override { FDane->DataExClear(); }
    void SetDataEx(const QString& Name, const QString& Value) override { FDane->SetDataEx(Name, Value); }
    QString GetID() override { return FDane->GetID(); }
    void SetID(const QString& Value) override { FDane->SetID(Value); }
    platform::TDateTime GetDateModify() override { return FDane->GetDateModify(); }
    void SetDateCreate(platform::TDateTime Value) override { FDane->SetDateCreate(Value); }
    void SetDateModify(platform::TDateTime Value) override { FDane->SetDateModify(Value); }
    void SetUserCaption(const QString& Value) override { FDane->SetUserCaption(Value); }
    void SetNotes(const QString& Value) override { FDane->SetNotes(Value); }
    void SetAlias(const QString& Value) override { FDane->SetAlias(Value); }
    QString GetDataArea() override { return FDane->GetDataArea(); }
    void SetDataArea(const QString& Value) override { FDane->SetDataArea(Value); }
    QString GetParentDocsID() override { return FDane->GetParentDataDocsID(); }
    void SetParentDocsID(const QString& Value) override { FDane->SetParentDataDocsID(Value); }
    QString GetChildDocsID() override { return FDane->GetChildDataDocsID(); }
    void SetChildDocsID(const QString& Value) override { FDane->SetChildDataDocsID(Value); }
    void SetIsModified(bool Value) override { FDane->SetIsModified(Value); }

private:
    platform::IntfPtr<model::IVKD5DaneDokumentu> FDane;
};

} // namespace

// Makes a document with AddNewFormul_ and hands out its data in a wrapper. The result is declared
// outside the guarded block, so a failure before the last step gives an empty pointer, which the
// caller has to test for.
platform::IntfPtr<interfaces::IImportedDocument>
TFendoZUVForm::OpenImportDocument(const QString& FormSymbol, const QString& DataArea, const QString& AID)
{
    platform::IntfPtr<interfaces::IImportedDocument> result;
    platform::LogNeverThrow(lcApp(), "a document of the year import", [&] {
        TNewFormulOptions options;
        options.Silent = true;
        options.NoDownload = true;
        const platform::IntfPtr<IMojDokument> document = AddNewFormul_({FormSymbol, AID}, DataArea, options);
        // Leaves only the guarded block, so the last-error call below still runs.
        if (!document || !document->GetDaneDokumentu())
            return;
        // With an AID, the document just made is then filled by LoadDaneDokumentow; without one it
        // stays new.
        if (!AID.isEmpty()) {
            // Copied from the first options, so that the loading is silent and without downloads
            // too.
            TNewFormulOptions stored = options;
            stored.AsNew = false;
            stored.UseData = true;
            LoadDaneDokumentow({document}, stored);
            // Set after the loading, so the document carries the requested ID whatever the loading
            // left in it.
            document->GetDaneDokumentu()->SetID(AID);
        }
        result = core::NewIntf<interfaces::IImportedDocument, TImportedDocument>(document->GetDaneDokumentu().Get());
    });
    // Nothing was added to the window: the document lives as long as the import holds it.
    (void)GetLastNewFormulError();
    return result;
}

// Captions are not looked up: a document is made, read and released, so each call costs as much as
// making a form. The caption is empty when that fails.
QString TFendoZUVForm::FormShortCaption(const QString& FormSymbol)
{
    QString caption;
    platform::LogNeverThrow(lcApp(), "a form's short caption", [&] {
        TNewFormulOptions options;
        options.Silent = true;
        options.NoDownload = true;
        if (const auto document = AddNewFormul_({FormSymbol, QString()}, QString(), options))
            caption = document->GetShortCaption();
    });
    (void)GetLastNewFormulError();
    return caption;
}

// Copies the document's text, captions, links and dates into the record. The ID is not among them,
// so the record's own identity is not set here.
void TFendoZUVForm::SaveToDataDoc(interfaces::IImportedDocument* Document, interfaces::IFormularzeZUV_DataDoc* Record,
                                  bool SaveAllways)
{
    // Only documents from OpenImportDocument can be copied. A null or foreign document, or a null
    // record, ends the call with nothing written and no sign to the caller.
    auto* imported = dynamic_cast<TImportedDocument*>(Document);
    if (!imported || !Record)
        return;
    model::IVKD5DaneDokumentu* dane = imported->Dane();
    Record->SetData(dane->GetAsString({}, {}));
    Record->SetUserCaption(dane->UserCaptionReal());
    Record->SetNotes(dane->GetNotes());
    Record->SetAlias(dane->GetAlias());
    Record->SetParentDataDocsID(dane->GetParentDataDocsID());
    Record->SetChildDataDocsID(dane->GetChildDataDocsID());
    Record->SetDataAreaID(dane->GetDataArea());
    Record->SetDateCreate(dane->GetDateCreate());
    // SaveAllways decides only the modification date: true stamps the record with the present
    // time, false keeps the document's date.
    Record->SetDateModify(SaveAllways ? platform::Now() : dane->GetDateModify());
}

} // namespace app
