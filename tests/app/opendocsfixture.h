#pragma once

// The open documents without a window: documents of the sample module PDR-1 made as a
// window makes them, over the program's catalogue and the test database, and a host
// that records what the documents ask of their owner.

#include "tests/app/formsfixture.h"

#include "app/main/mojdokument.h"
#include "app/main/opendocuments.h"
#include "model/newer/documentdata.h"
#include "model/newer/registry.h"
#include "store/forms/formcatalogueaccess.h"
#include "store/forms/formparam.h"

namespace apptest {

// A new document of a form of the program's catalogue, not in any list; null when the
// catalogue has no such form.
inline platform::IntfPtr<app::IMojDokument> NewCatalogueDocument(const QString& Symbol,
                                                                 const QString& DataArea = QString())
{
    const auto manager = store::GetFormManagerModule().Query<interfaces::IMainVovuVOZOvi_ver1_0>();
    const auto entry = manager ? manager->Get_FormBySymbol(Symbol) : nullptr;
    const auto doc = entry ? entry->DataDoc() : nullptr;
    if (!doc)
        return nullptr;
    doc->SetDataArea(DataArea);
    platform::IntfPtr<interfaces::IFormEntryAccess> access;
    if (auto* own = dynamic_cast<store::TFormParam_ver1_0*>(entry.Get()))
        access = store::FormEntryAccess(own);
    const auto definition = model::GetFormDefinition(access.Get(), doc.Get());
    if (!definition)
        return nullptr;
    const auto dane =
        core::NewIntf<model::IVKD5DaneDokumentu, model::TVKD5DaneDokumentu>(doc.Get(), definition.Get(), DataArea);
    dane->SetID(QString());
    auto document = core::NewIntf<app::IMojDokument, app::TMojDokument>();
    document->SetDefFormul(definition.Get());
    document->SetDaneDokumentu(dane.Get());
    return document;
}

// A host that opens documents of the catalogue and counts what it is asked.
class TRecordingOpenDocumentsHost : public app::TOpenDocumentsHost
{
public:
    app::TOpenDocuments* Documents = nullptr;
    QStringList Opened; // the forms asked for
    int Changed = 0;
    int TextsChanged = 0;
    int UndoSteps = 0; // the history moved while snapshots were not suspended
    int BeforeCalculate = 0;
    int NothingToClose = 0;
    int Saved = 0;
    int ErrorsChanged = 0;
    bool Detailed = false;
    bool RefuseClose = false;
    std::vector<app::TMojeDokumenty> CloseQueries;
    QStringList Infos;
    QString CurrentDataArea;
    std::function<void()> OnBeforeCalculate;

    platform::IntfPtr<app::IMojDokument> OpenDocumentsNewDocument(const QString& FormSymbol, const QString& DataArea,
                                                                  bool) override
    {
        Opened << FormSymbol;
        return NewCatalogueDocument(FormSymbol, DataArea);
    }
    void OpenDocumentsChanged(app::IMojDokument*) override
    {
        ++Changed;
        // As a window does: the documents marked deleted leave the list.
        if (Documents)
            Documents->RemoveDeleted();
    }
    void OpenDocumentsTextsChanged() override { ++TextsChanged; }
    void OpenDocumentsUndoChanged() override
    {
        if (!Documents || !Documents->NoStoreUndo())
            ++UndoSteps;
    }
    void OpenDocumentsBeforeCalculate() override
    {
        ++BeforeCalculate;
        if (OnBeforeCalculate)
            OnBeforeCalculate();
    }
    bool OpenDocumentsDetailedErrors() override { return Detailed; }
    bool OpenDocumentsCloseQuery(const app::TMojeDokumenty& ToDelete) override
    {
        CloseQueries.push_back(ToDelete);
        return !RefuseClose;
    }
    void OpenDocumentsNothingToClose() override { ++NothingToClose; }
    void OpenDocumentsSaved() override { ++Saved; }
    void OpenDocumentsErrorsChanged() override { ++ErrorsChanged; }
    void OpenDocumentsInfo(const QString& Text) override { Infos << Text; }
    QString OpenDocumentsCurrentDataArea() override { return CurrentDataArea; }
};

// The open documents of no window over the sample module's catalogue and the test
// database.
class OpenDocumentsTest : public FormsWindowTest
{
protected:
    void SetUp() override
    {
        FormsWindowTest::SetUp();
        documents = std::make_unique<app::TOpenDocuments>(&host);
        host.Documents = documents.get();
        documents->SetDBManager([] { return TDatabaseFake::Manager; });
        documents->SetUserProfile(TDatabaseFake::Manager->GetUserProfile(QString()).Get());
    }
    void TearDown() override
    {
        documents.reset();
        FormsWindowTest::TearDown();
    }
    // A new document of the sample form in the list.
    platform::IntfPtr<app::IMojDokument> Open()
    {
        const auto document = NewCatalogueDocument(symbol);
        documents->Add(document);
        return document;
    }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataDoc> Stored(const QString& ID)
    {
        const auto file = TDatabaseFake::Manager->GetDataFile(symbol, QString(), QString());
        return file ? file->DataDocByID(ID) : nullptr;
    }

    TRecordingOpenDocumentsHost host;
    std::unique_ptr<app::TOpenDocuments> documents;
};

} // namespace apptest
