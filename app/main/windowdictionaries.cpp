// The document window's dictionaries table and the dictionary editor for the field
// being edited.
#include "app/dialogs/slownikform.h"
#include "app/main/applog.h"
#include "app/main/documentsform.h"
#include "app/main/mojdokument.h"
#include "interfaces/dbmanagerservice.h"
#include "platform/runtime/services.h"
#include "store/plugins/pluginregistry.h"
#include "store/settings/parametryaplikacji.h"

namespace app {

interfaces::IFormularzeZUV_DictionaryFile* TDocumentsForm::DictFile()
{
    if (FDictFile)
        return FDictFile.Get();
    try {
        // Kept in the user profile or the registry: the store's own table; else the
        // table of the database the window works with.
        store::TParametryAplikacji* settings = store::ApplicationSettings();
        if (settings && (settings->DictionaryInUserProfile() || settings->DictionaryInRegistry())) {
            FDictFile = store::GetAppDictionaryFile(QString(), QString());
        } else if (const interfaces::TDBManagerServiceProc get = platform::Service<interfaces::DBManagerService>()) {
            if (const auto manager = get(false))
                FDictFile = manager->GetDictionaryFile(QString(), QString());
        }
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << "the dictionaries table:" << QString::fromUtf8(e.what());
    }
    return FDictFile.Get();
}

void TDocumentsForm::PagesViewerDictionaryEdit()
{
    IWindowPagesViewer& viewer = ActiveViewer();
    QString dokID, symbol;
    if (!viewer.IsEditingField() || !viewer.EditedField(dokID, symbol))
        return;
    for (const platform::IntfPtr<IMojDokument>& document : MojeDokumenty()) {
        const auto dane = document->GetDaneDokumentu();
        if (!dane || dane->GetID() != dokID)
            continue;
        const auto doc = EngineDocOf(document.Get());
        ShowDictionaryEditor(this, DictFile(), document->GetDefFormul().Get(), symbol, doc.Get());
        viewer.ReloadEditorDictionary();
        return;
    }
}

} // namespace app
