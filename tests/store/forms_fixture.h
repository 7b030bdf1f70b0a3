#pragma once

// The forms-module manager's tests: a forms folder of fake modules (the catalogue's
// fake loader), a host that keeps the catalogue text per path, engine documents that
// hold their module as the engine's do, and a progress receiver of updates.

#include "core/base/automation.h"
#include "core/base/interfacedobject.h"
#include "interfaces/formsmanager.h"
#include "interfaces/managerfeedback.h"
#include "store/forms/formparam.h"
#include "store/forms/formsmanager.h"
#include "store/forms/modulebuffer.h"
#include "store/update/serveranswers.h"
#include "tests/store/catalogue_fixture.h"
#include "tests/support/null_enginedoc.h"

#include <QHash>
#include <QStringList>

namespace testsupport {

// The host's events: the catalogue text kept per path, the calls recorded.
class FakeFormsHost final
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IMainVovuVOZOvi_Events_ver1_0>
{
public:
    interfaces::WordBool LoadData(const interfaces::TAutoVariant& Path, interfaces::TAutoVariant* Data) noexcept override
    {
        AutoVariantClear(Data);
        const QString path = Text(Path);
        calls << QStringLiteral("LoadData ") + path;
        if (!texts.contains(path))
            return interfaces::WordFalse;
        core::VariantToAuto(platform::Variant(texts.value(path)), *Data);
        return interfaces::WordTrue;
    }
    interfaces::WordBool SaveData(const interfaces::TAutoVariant& Path,
                                  const interfaces::TAutoVariant& Data) noexcept override
    {
        calls << QStringLiteral("SaveData ") + Text(Path);
        texts.insert(Text(Path), Text(Data));
        return interfaces::WordTrue;
    }
    void SaveDataStream(interfaces::IFormularzeZUV_DataStream*, const interfaces::TAutoVariant&) noexcept override { }

    static QString Text(const interfaces::TAutoVariant& Value) { return platform::VarToStr(core::AutoToVariant(Value)); }

    QHash<QString, QString> texts;
    QStringList calls;
};

// A document that holds its module while it lives.
class ModuleDoc final : public TNullDoc
{
public:
    explicit ModuleDoc(interfaces::ITecla3DLL* Module) : module(Module) { }
    platform::IntfPtr<interfaces::ITecla3DLL> module;
};

class ModuleDocFactory final : public interfaces::IEngineDocumentFactory
{
public:
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> CreateDocument(interfaces::ITecla3DLL* AModule) override
    {
        ++made;
        return core::NewIntf<interfaces::IFormularzeZUV_Doc, ModuleDoc>(AModule);
    }
    int made = 0;
};

class FormsFixture : public CatalogueFixture
{
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        // Installed as the engine's start-up installs its own.
        platform::InstallService<interfaces::IEngineDocumentFactory>(&factory);
        // Nothing may reach a real server.
        store::SetFormServiceHost(QStringLiteral("127.0.0.1:1"));
    }
    void TearDown() override
    {
        platform::ResetServiceIf<interfaces::IEngineDocumentFactory>(&factory);
        store::SetFormServiceHost(QString());
        store::ShutDownFormsManager();
        CatalogueFixture::TearDown();
    }

    // The manager of the forms folder through the program's export.
    platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_1> Manager(const QString& path = QString())
    {
        interfaces::IInterface* raw = nullptr;
        const std::u16string folder = (path.isEmpty() ? forms : path).toStdU16String();
        const std::u16string tempDir = temp.toStdU16String();
        interfaces::IMainVovuVOZOvi_Events_ver1_0* events = host.Get();
        FormsZUVManagerMainIntfEx(&raw, folder.c_str(), tempDir.c_str(), events, interfaces::ut_none, 0,
                                  interfaces::ut_none, "", u"");
        auto manager = platform::AdoptIntf(raw);
        return manager.Query<interfaces::IMainVovuVOZOvi_ver1_1>();
    }

    store::TFormParam_ver1_0* Entry(interfaces::IMainVovuVOZOvi_ver1_0& manager, const QString& symbol)
    {
        return dynamic_cast<store::TFormParam_ver1_0*>(manager.Get_FormBySymbol(symbol).Get());
    }

    QStringList Errors(interfaces::IMainVovuVOZOvi_ver1_0& manager)
    {
        QStringList out;
        const int32_t count = manager.LastErrorCount();
        for (int32_t i = 0; i < count; ++i)
            out << manager.GetLastErrors(i)->Text();
        return out;
    }

    platform::IntfPtr<FakeFormsHost> host = core::NewIntf<FakeFormsHost>();
    ModuleDocFactory factory;
};

} // namespace testsupport
