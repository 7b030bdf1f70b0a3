// The composition root started and shut down as the program does it: every service
// put in place and taken away again, the start and the stop each effective once, and
// a document made from the forms catalogue on the real engine, end to end.

#include "app/startup.h"

#include "calc/document/tecla3document.h"
#include "core/files/resourceloader.h"
#include "core/ini/fastinifile.h"
#include "interfaces/appdatafolder.h"
#include "interfaces/documentdatabaseaccess.h"
#include "interfaces/enginedocument.h"
#include "interfaces/formcatalogueaccess.h"
#include "interfaces/formmoduleloader.h"
#include "interfaces/formsmanager.h"
#include "interfaces/hiddenerrors.h"
#include "interfaces/managerfeedback.h"
#include "interfaces/moduleresourcehooks.h"
#include "interfaces/registrylookup.h"
#include "platform/os/library.h"
#include "platform/runtime/services.h"
#include "render/pictures/svgimage.h"
#include "render/text/screencanvas.h"
#include "store/forms/formparam.h"
#include "store/services/serviceloaders.h"
#include "store/settings/parametryaplikacji.h"
#include "store/update/serveranswers.h"
#include "tests/support/env_guard.h"
#include "tests/support/registry_guard.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using platform::IntfPtr;

// What the start-up installs, each seen through the slot its users read.
struct InstalledService
{
    // The text that stands for the service in the lists the tests compare, so a missing service
    // shows up as a missing name.
    const char* name;
    std::function<bool()> installed;
};

// Interface slots are compared with null, while slots holding a callable are converted to bool.
// Neither kind of probe calls the service itself. A service newly added to the start-up needs a
// row here, or the tests will not notice when it is absent.
const InstalledService kServices[] = {
    {"module loader", [] { return platform::Service<interfaces::IFormModuleLoader>() != nullptr; }},
    {"engine document factory", [] { return platform::Service<interfaces::IEngineDocumentFactory>() != nullptr; }},
    {"registry connection", [] { return bool(platform::Service<interfaces::RegistryConnectionFactoryService>()); }},
    {"registry user key", [] { return bool(platform::Service<interfaces::RegistryUserKeyService>()); }},
    {"own forms manager", [] { return bool(platform::Service<interfaces::OwnFormsManagerFactoryService>()); }},
    {"forms catalogue", [] { return bool(platform::Service<interfaces::FormCatalogueService>()); }},
    {"document database", [] { return bool(platform::Service<interfaces::DocumentDatabaseService>()); }},
    {"hidden-error list", [] { return bool(platform::Service<interfaces::HiddenErrorListService>()); }},
    {"application data folder", [] { return bool(platform::Service<interfaces::ApplicationDataFolderService>()); }},
    {"form definition XML", [] { return bool(platform::Service<interfaces::FormDefinitionXmlService>()); }},
    {"module resources", [] { return platform::Service<core::IModuleResources>() != nullptr; }},
    {"module resource hooks", [] { return platform::Service<interfaces::IModuleResourceHooks>() != nullptr; }},
    {"screen canvas", [] { return bool(platform::Service<render::ScreenCanvasMakerService>()); }},
};

// Gives each case a temporary root folder with its own registry, configuration and forms folders,
// and a settings object installed before the case calls StartUp. The cases start the program
// themselves, because the moment of starting is part of what they check.
class CompositionRoot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here ends SetUp and GoogleTest skips the test body, but TearDown still
        // runs.
        ASSERT_TRUE(root.isValid());
        registryDir.Set(root.filePath(u"registry"_qs));
        // Overwrites the variable only after configDir has been constructed, so the guard has seen
        // the earlier value.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(u"config"_qs)));
        forms = root.filePath(u"forms"_qs);
        ASSERT_TRUE(QDir().mkpath(forms));
        // The program's settings, kept in memory: the forms folder and the data folders.
        store::TSettingsLocation location;
        location.ProgramFile = root.filePath(u"fendo"_qs);
        // The settings are built from an empty string, so every value the tests depend on has to
        // be set explicitly below.
        settings = std::make_unique<store::TParametryAplikacji>(
            false, core::TFastMemIniFile::CreateFromString(QString()), location);
        settings->SetKatalogModulowFormularzy(forms);
        settings->SetKatalogDanychAplikacji(root.filePath(u"dane"_qs));
        // The slot receives a plain pointer while the fixture keeps ownership. TearDown therefore
        // has to reset the slot before the settings member is destroyed.
        platform::InstallService<store::TParametryAplikacji>(settings.get());
        // Form modules are loaded as libraries, and this names the temporary forms folder as a
        // place they may come from. The catalogue test copies its module there.
        platform::SetAllowedLibraryFolders(QStringLiteral("forms"), {forms});
        // Nothing may reach a real server.
        store::SetFormServiceHost(QStringLiteral("127.0.0.1:1"));
    }
    void TearDown() override
    {
        // Comes first, while the settings are still installed, so that whatever a case left
        // running is taken down with them in place. It also clears the started and stopped state,
        // which would otherwise make StartUp fail in a later case of the same process.
        app::ResetForTests();
        store::SetFormServiceHost(QString());
        platform::ResetAllowedLibraryFolders();
        platform::ResetService<store::TParametryAplikacji>();
    }

    // Asks every probe at the moment of the call and keeps the table's order. The result equals
    // All() exactly when no slot is empty, and an empty list means that none is filled.
    static QStringList Installed()
    {
        QStringList names;
        for (const InstalledService& service : kServices)
            if (service.installed())
                names << QString::fromLatin1(service.name);
        return names;
    }
    static QStringList All()
    {
        QStringList names;
        for (const InstalledService& service : kServices)
            names << QString::fromLatin1(service.name);
        return names;
    }

    testsupport::RegistryDirGuard registryDir; // first: it reads the environment the others restore
    // Members are destroyed in reverse order: the settings go first, then root deletes its folder,
    // and the guards come last.
    testsupport::EnvGuard configDir{"XDG_CONFIG_HOME"};
    QTemporaryDir root;
    QString forms;
    std::unique_ptr<store::TParametryAplikacji> settings;
};

TEST_F(CompositionRoot, StartUpInstallsEveryServiceAndShutDownTakesThemAway)
{
    // Checked before the start, because a service left over from elsewhere would hide one that
    // StartUp fails to install.
    EXPECT_EQ(Installed(), QStringList());
    ASSERT_TRUE(app::StartUp());
    EXPECT_TRUE(app::IsStartedUp());
    EXPECT_EQ(Installed(), All());
    EXPECT_EQ(platform::Service<interfaces::ApplicationDataFolderService>()(), root.filePath(u"dane/"_qs))
        << "the data folder of the settings, with its slash";

    ASSERT_TRUE(app::ShutDown());
    EXPECT_FALSE(app::IsStartedUp());
    EXPECT_EQ(Installed(), QStringList());
}

TEST_F(CompositionRoot, StartAndStopTakeEffectOnceUntilAReset)
{
    // The sequence walks through the states: a stop before any start is refused, the first start
    // works, a second is refused, and the same holds for stopping. After the stop even a start is
    // refused, until ResetForTests.
    EXPECT_FALSE(app::ShutDown()) << "nothing started";
    ASSERT_TRUE(app::StartUp());
    EXPECT_FALSE(app::StartUp()) << "already started";
    EXPECT_EQ(Installed(), All());
    ASSERT_TRUE(app::ShutDown());
    EXPECT_FALSE(app::ShutDown()) << "already shut down";
    EXPECT_FALSE(app::StartUp()) << "the store's services are shut for the rest of the process";
    // The refused start must not leave some of the services installed behind it.
    EXPECT_EQ(Installed(), QStringList());

    app::ResetForTests();
    ASSERT_TRUE(app::StartUp());
    EXPECT_EQ(Installed(), All());
}

TEST_F(CompositionRoot, AReplacementATestInstalledOutlivesTheShutDown)
{
    ASSERT_TRUE(app::StartUp());
    // Only the address of this object matters to the test. The method exists because the interface
    // demands it, and it returns an empty pointer.
    class NoDocuments final : public interfaces::IEngineDocumentFactory
    {
    public:
        IntfPtr<interfaces::IFormularzeZUV_Doc> CreateDocument(interfaces::ITecla3DLL*) override { return {}; }
    } replacement;
    // Placed after StartUp so that it displaces the program's own factory. ShutDown may clear a
    // slot only while it still holds what StartUp put there. Declared after replacement, the scope
    // ends before the object it points to.
    const platform::ScopedService<interfaces::IEngineDocumentFactory> scoped(&replacement);
    ASSERT_TRUE(app::ShutDown());
    EXPECT_EQ(platform::Service<interfaces::IEngineDocumentFactory>(), &replacement);
}

TEST_F(CompositionRoot, ADocumentIsMadeFromTheCatalogueOnTheRealEngine)
{
    // The module is copied before the start, so it is in the folder when Reload reads it.
    // FZ_FORM_MODULE_DIR has to be a string literal for the joining with the file name to compile.
    ASSERT_TRUE(QFile::copy(QStringLiteral(FZ_FORM_MODULE_DIR "/PDR1.Q3M"), QDir(forms).filePath(u"PDR1.Q3M"_qs)));
    ASSERT_TRUE(app::StartUp());
    {
        // The program's forms manager over the settings' forms folder, read once.
        const auto manager = store::GetFormManagerModule().Query<interfaces::IMainVovuVOZOvi_ver1_0>();
        ASSERT_TRUE(manager);
        manager->Reload(interfaces::ut_planned, interfaces::ut_none, nullptr, QString(), QString());

        // The form model sees the form through the catalogue service.
        const interfaces::TGetFormManagerModule catalogueOf = platform::Service<interfaces::FormCatalogueService>();
        const IntfPtr<interfaces::IFormCatalogueAccess> catalogue = catalogueOf();
        ASSERT_TRUE(catalogue);
        // Exactly one module was copied into the forms folder, so the catalogue must hold exactly
        // one form.
        ASSERT_EQ(catalogue->Get_FormsCount(), 1);
        // The symbol is read from the catalogue and not written into the test. The lookups below
        // all use this value, which ties the entry, the document and the resources to the same
        // form.
        const QString symbol = catalogue->Get_Forms(0)->Get_Symbol();
        EXPECT_FALSE(symbol.isEmpty());

        auto* entry = dynamic_cast<store::TFormParam_ver1_0*>(manager->Get_FormBySymbol(symbol).Get());
        ASSERT_NE(entry, nullptr);
        const IntfPtr<interfaces::IFormularzeZUV_Doc> doc = entry->DataDoc();
        ASSERT_TRUE(doc) << "the entry makes its document with the engine's factory";
        // The cast succeeds only for the real engine's document class, so a document from some
        // substitute factory would stop the test here.
        auto* engineDoc = dynamic_cast<calc::document::TTecla3Fields*>(doc.Get());
        ASSERT_NE(engineDoc, nullptr);
        EXPECT_GT(engineDoc->DataFieldCount(), 0) << "bound to the module, whose fields it took";
        EXPECT_EQ(engineDoc->GetSymbol(), symbol);

        // The form's pictures stored in its module reach them through the module
        // layer's hooks.
        core::TModuleHandle module = 0;
        EXPECT_TRUE(render::GetResModuleInstance(symbol, module));
        QByteArray logo;
        EXPECT_EQ(render::GetResModuleResource(symbol, u"logo.svg"_qs, logo), 1);
        // Looking at the first bytes shows that the resource arrives as readable SVG text and not
        // merely as some non-empty block.
        EXPECT_TRUE(logo.startsWith("<svg"));
    }
    // The block above has ended, so the manager, catalogue and document pointers are released
    // before the services are taken down.
    EXPECT_TRUE(app::ShutDown());
}


// What a person reads on Qt's own file dialog: its buttons and the label of its folder box.
QStringList FileDialogTexts()
{
    QFileDialog dialog;
    // A native dialog would bring its own texts and have no Qt child widgets for findChild to
    // search.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.show();
    QStringList texts;
    // A missing box or label simply adds nothing to the list; the contains checks in the test then
    // report it.
    if (auto* box = dialog.findChild<QDialogButtonBox*>())
        for (QAbstractButton* button : box->buttons())
            texts << button->text().remove(u'&');
    if (auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel")))
        texts << lookIn->text().remove(u'&');
    dialog.close();
    return texts;
}

// FileDialogTexts builds a new dialog on every call, so each list shows the translations in force
// at that moment: before the start, while started and after the stop.
TEST_F(CompositionRoot, QtsOwnDialogsSpeakPolishOnceStarted)
{
    const QStringList before = FileDialogTexts();
    EXPECT_TRUE(before.contains(QStringLiteral("Cancel"))) << "Qt alone speaks English";
    ASSERT_TRUE(app::StartUp());
    const QStringList polish = FileDialogTexts();
    EXPECT_TRUE(polish.contains(QStringLiteral("Anuluj"))) << polish.join(u'|').toStdString();
    EXPECT_TRUE(polish.contains(QStringLiteral("Otwórz"))) << polish.join(u'|').toStdString();
    EXPECT_FALSE(polish.contains(QStringLiteral("Cancel")));
    ASSERT_TRUE(app::ShutDown());
    EXPECT_EQ(FileDialogTexts(), before) << "the shutdown takes the translations away again";
}

} // namespace
