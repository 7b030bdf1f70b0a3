#pragma once

#include "core/base/interfacedobject.h"
#include "interfaces/appevents.h"
#include "interfaces/vkd5intf.h"
#include "model/newer/documentdata.h"
#include "platform/runtime/interface.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

namespace app {

class TDocumentsForm;

// One open document of a window: its document-data object (through which the engine
// document is reached), its form definition and the window's marks.
class IMojDokument : public platform::IInterface
{
    FZ_INTERFACE(IMojDokument, platform::IInterface)
public:
    virtual platform::IntfPtr<model::IVKD5DaneDokumentu> GetDaneDokumentu() = 0;
    virtual platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza> GetDefFormul() = 0;
    virtual bool GetDeleted() = 0;
    // The definition's short caption; empty without a definition.
    virtual QString GetShortCaption() = 0;
    // The document-data object's user caption; empty without one.
    virtual QString GetUserCaption() = 0;
    virtual void SetUserCaption(const QString& Value) = 0;
    virtual void SetDaneDokumentu(model::IVKD5DaneDokumentu* Value) = 0;
    virtual void SetDefFormul(interfaces::IVKD5DefinicjaFormularza* Value) = 0;
    virtual void SetDeleted(bool Value) = 0;
    virtual void SetTestOnly(bool Value) = 0;
    virtual bool GetTestOnly() = 0;
    virtual void SetFormatOnly(bool Value) = 0;
    virtual bool GetFormatOnly() = 0;
};
using TMojeDokumenty = std::vector<platform::IntfPtr<IMojDokument>>;

class TMojDokument : public platform::Implements<core::TTarn2LibInterfacedObject, IMojDokument>
{
public:
    explicit TMojDokument(TDocumentsForm* AMainForm = nullptr);
    // Writes the document's SPECOUT text when the command line asks for it.
    ~TMojDokument() override;

    platform::IntfPtr<model::IVKD5DaneDokumentu> GetDaneDokumentu() override { return FDaneDokumentu; }
    platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza> GetDefFormul() override { return FDefFormul; }
    bool GetDeleted() override { return FDeleted; }
    QString GetShortCaption() override;
    QString GetUserCaption() override;
    void SetUserCaption(const QString& Value) override;
    void SetDaneDokumentu(model::IVKD5DaneDokumentu* Value) override { FDaneDokumentu = Value; }
    void SetDefFormul(interfaces::IVKD5DefinicjaFormularza* Value) override { FDefFormul = Value; }
    void SetDeleted(bool Value) override { FDeleted = Value; }
    void SetTestOnly(bool Value) override { FTestOnly = Value; }
    bool GetTestOnly() override { return FTestOnly; }
    void SetFormatOnly(bool Value) override { FFormatOnly = Value; }
    bool GetFormatOnly() override { return FFormatOnly; }

    // Copies the two references and the three marks.
    void Assign(IMojDokument* Source);
    TDocumentsForm* MainForm() const;

    // The engine document, through the document-data object; none without one.
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> EngineDoc();
    // Only the window's own entries write the SPECOUT text when they go: a copy that
    // a close query drops must not write it early (and so never after later edits).
    void SetSpecOutOwner(bool Value) { FSpecOutOwner = Value; }

private:
    platform::IntfPtr<model::IVKD5DaneDokumentu> FDaneDokumentu;
    platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza> FDefFormul;
    QPointer<TDocumentsForm> FMainForm;
    bool FDeleted = false;
    bool FTestOnly = false;
    bool FFormatOnly = false;
    bool FSpecOutOwner = true;
};

// The engine document of an open document; none without one.
platform::IntfPtr<interfaces::IFormularzeZUV_Doc> EngineDocOf(IMojDokument* Document);

// --- The SPECOUT output ("/SPECOUT=") -------------------------------------------------

// The command line the SPECOUT output reads (the program's parameters unless a
// test sets it).
QStringList& SpecOutCommandLine();
// The engine-document identifiers whose SPECOUT text was written in this process.
QStringList& SpecOutWrittenIDs();
// Appends the document's SPECOUT text to the "/SPECOUT=" file when the command line
// names one, the document has no parent and its identifier was not written yet. A file
// that cannot be read is left as it is (nothing is written) and reported like a write
// error.
void WriteSpecOut(model::IVKD5DaneDokumentu* Document);

// --- The engine's application events ---------------------------------------------------

// What an engine document asks of the window it was created in; nothing once the
// window is gone.
class TAppEvents : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IAppEvents>
{
public:
    explicit TAppEvents(TDocumentsForm* Form);
    QPointer<TDocumentsForm> FDocumentsForm;

    void OnRefreshUserinterface(bool Allways) noexcept override;
    void OnCloseUserinterface(const QString& DaneDokumentuID) noexcept override;
    interfaces::TOnSaveFormulsResult OnSaveFormuls(bool SaveAs, uintptr_t ParentWindowHandle) noexcept override;
    int32_t OnMessageBox(const QString& Text, const QString& Caption, uint32_t uType) noexcept override;
    void OnOpenWWW(const QString& url, const QString& params) noexcept override;
    intptr_t OnGetWindowHandle() noexcept override;
    intptr_t OnGetAppHandle() noexcept override;
};

} // namespace app
