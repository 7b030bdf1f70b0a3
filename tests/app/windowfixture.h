#pragma once

// The document windows' tests: the program's services started by the program body's
// own wiring (app::StartUp, app::StartUpWindows), over a settings object in memory and
// a text database in a temporary folder in place of the database service, with the
// user interface recorded. Each case runs in a process of its own.

#include "app/main/documentsform.h"
#include "app/main/fendozuvform.h"
#include "app/main/windowsstartup.h"
#include "app/startup.h"
#include "core/base/interfacedobject.h"
#include "core/ini/fastinifile.h"
#include "interfaces/dbmanagerservice.h"
#include "platform/runtime/services.h"
#include "store/manager/dbmanager.h"
#include "store/plugins/pluginregistry.h"
#include "store/settings/parametryaplikacji.h"
#include "tests/support/env_guard.h"
#include "tests/support/recording_ui.h"
#include "tests/support/registry_guard.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace apptest {

// The database the fake service hands out, and what it does instead.
enum class TDatabaseMode { Real, Invalid, Raises, TooOld };

struct TDatabaseFake
{
    static inline TDatabaseMode Mode = TDatabaseMode::Real;
    static inline platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> Manager;
    static inline int Calls = 0;
};

// A manager whose database is not usable.
class TInvalidManager final : public store::TFormularzeZUV_DBManager
{
public:
    using TFormularzeZUV_DBManager::TFormularzeZUV_DBManager;
    int16_t IsValid() override { return 0; }
};

inline platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> FakeDBManager(bool)
{
    ++TDatabaseFake::Calls;
    switch (TDatabaseFake::Mode) {
    case TDatabaseMode::Raises:
        throw platform::Exception(QStringLiteral("Brak dostępu do folderu danych"));
    case TDatabaseMode::TooOld:
        throw store::VersionException(QStringLiteral("Za stara wersja sterownika bazy danych"));
    default:
        return TDatabaseFake::Manager;
    }
}

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        registryDir.Set(root.filePath(QStringLiteral("registry")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
        store::TSettingsLocation location;
        location.ProgramFile = root.filePath(QStringLiteral("formularze"));
        settings = std::make_unique<store::TParametryAplikacji>(
            false, core::TFastMemIniFile::CreateFromString(QString()), location);
        settings->SetApplicationSymbol(QStringLiteral("VBS"));
        settings->SetDBManagerModuleName(QStringLiteral("FendoDB.so"));
        platform::InstallService<store::TParametryAplikacji>(settings.get());
        ASSERT_TRUE(app::StartUp());
        ASSERT_TRUE(app::StartUpWindows());
        data = root.filePath(QStringLiteral("dane"));
        ASSERT_TRUE(QDir().mkpath(data));
        UseDatabase(TDatabaseMode::Real);
        platform::InstallService<interfaces::DBManagerService>(&FakeDBManager);
    }
    void TearDown() override
    {
        // The windows close (saving through the fake database) before it goes.
        app::ResetWindowsForTests();
        TDatabaseFake::Manager = nullptr;
        platform::ResetService<interfaces::DBManagerService>();
        app::ResetForTests();
        platform::ResetService<store::TParametryAplikacji>();
    }

    void UseDatabase(TDatabaseMode Mode)
    {
        TDatabaseFake::Mode = Mode;
        TDatabaseFake::Calls = 0;
        const QString name = QStringLiteral("FendoZUV.DTA");
        if (Mode == TDatabaseMode::Invalid)
            TDatabaseFake::Manager = core::NewIntf<interfaces::IFormularzeZUV_DBManager, TInvalidManager>(
                name, data, name, data, name, data, false, false, false);
        else
            TDatabaseFake::Manager =
                core::NewIntf<interfaces::IFormularzeZUV_DBManager, store::TFormularzeZUV_DBManager>(
                    name, data, name, data, name, data, false, false, false);
    }

    // Lets the deferred deletions of closed windows happen.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    testsupport::RegistryDirGuard registryDir; // first: it reads the environment the others restore
    testsupport::EnvGuard configDir{"XDG_CONFIG_HOME"};
    QTemporaryDir root;
    QString data;
    std::unique_ptr<store::TParametryAplikacji> settings;
    testsupport::RecordingUI ui;
};

} // namespace apptest
