// The program body on folders of its own: what it puts in place at the start, the
// main window it makes and initialises on the document database, and everything
// taken away again at the shutdown, with the window's placement saved.

#include "app/main/editoroptions.h"
#include "app/main/fendozuvform.h"
#include "app/main/program.h"
#include "app/main/windowsstartup.h"
#include "app/services/qtuiservices.h"
#include "app/startup.h"
#include "core/files/applog.h"
#include "core/versions/versioninfo.h"
#include "interfaces/dbmanagerservice.h"
#include "platform/runtime/services.h"
#include "print/module/mainobject.h"
#include "store/services/serviceloaders.h"
#include "store/settings/parametryaplikacji.h"
#include "tests/app/windowslots.h"
#include "tests/support/env_guard.h"
#include "tests/support/registry_guard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <functional>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ProgramBody : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
        registryDir.Set(root.filePath(QStringLiteral("config/formularze")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root.filePath(QStringLiteral("shared"))));
        qputenv("HOME", QFile::encodeName(root.filePath(QStringLiteral("home"))));
        QDir().mkpath(root.filePath(QStringLiteral("home")));
    }
    // The body's shutdown is the program's last: the composition root stays shut for
    // the rest of the process and the window units keep what they made once. The next
    // test in this process starts them afresh.
    void TearDown() override
    {
        app::ResetWindowsForTests();
        app::ResetForTests();
    }

    testsupport::RegistryDirGuard registryDir; // first: it reads the environment the others restore
    testsupport::EnvGuard runtimeDir{"XDG_RUNTIME_DIR"};
    testsupport::EnvGuard configDir{"XDG_CONFIG_HOME"};
    testsupport::EnvGuard dataDir{"XDG_DATA_HOME"};
    testsupport::EnvGuard dataDirs{"XDG_DATA_DIRS"};
    testsupport::EnvGuard homeDir{"HOME"};
    QTemporaryDir root;
};

TEST_F(ProgramBody, StartsInOrderAndShutsEverythingDownAgain)
{
    platform::IUIServices* before = platform::Service<platform::IUIServices>();
    app::TProgramBody body;
    ASSERT_EQ(body.Start({}), app::TProgramBody::TStart::Started);
    EXPECT_NE(dynamic_cast<app::TQtUIServices*>(platform::Service<platform::IUIServices>()), nullptr);
    EXPECT_EQ(platform::Service<interfaces::EditingSettingsService>().Get(),
              static_cast<interfaces::IEditingSettings*>(&app::EditorOptions()));
    EXPECT_TRUE(platform::Service<interfaces::DBManagerService>());
    EXPECT_TRUE(platform::Service<app::FormsManagerGetterService>());
    EXPECT_TRUE(app::WindowsStartedUp());
    EXPECT_EQ(apptest::InstalledWindowSlots(), apptest::AllWindowSlots());
    store::TParametryAplikacji* settings = store::ApplicationSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->ApplicationTitle(), QStringLiteral("Fendo ZUV standard"));
    EXPECT_EQ(settings->ApplicationSymbol(), QStringLiteral("VBS"));
    EXPECT_EQ(settings->NazwaBazyDanych(), QStringLiteral("FendoZUV.DTA"));

    app::TFendoZUVForm* form = body.MainWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(app::DocumentsForms().Count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->FormInitialized(); }, 10000)) << "by the start-up timer";
    EXPECT_TRUE(form->isVisible());
    form->resize(700, 500);

    // Closing the main window frees it; the shutdown takes down the rest.
    QPointer<app::TFendoZUVForm> guard(form);
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(QTest::qWaitFor([&guard] { return guard.isNull(); }, 5000));
    body.ShutDown();
    EXPECT_EQ(platform::Service<platform::IUIServices>(), before);
    EXPECT_FALSE(platform::Service<interfaces::EditingSettingsService>());
    EXPECT_FALSE(platform::Service<interfaces::DBManagerService>());
    EXPECT_FALSE(platform::Service<app::FormsManagerGetterService>());
    EXPECT_EQ(app::FendoZUVForm(), nullptr);
    EXPECT_FALSE(app::WindowsStartedUp());
    EXPECT_EQ(apptest::InstalledWindowSlots(), QStringList());

    // The window's size went into the user profile of the database the settings name.
    QString found;
    for (const QString& folder : {root.filePath(QStringLiteral("home")), root.filePath(QStringLiteral("data"))}) {
        QDirIterator it(folder, {QStringLiteral("UserProfile.dta")}, QDir::Files, QDirIterator::Subdirectories);
        if (it.hasNext())
            found = it.next();
    }
    ASSERT_FALSE(found.isEmpty()) << "no user profile written";
    QFile profile(found);
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(profile.readAll().contains("700")) << "the window's width stored";
}

// The main window's first frame comes first: the forms chooser and its catalogue, which
// it does not show, are prepared on the turn after it, and only then does the window
// count as initialised.
TEST_F(ProgramBody, TheFirstFrameComesBeforeTheFormsChooserIsPrepared)
{
    struct TFirstFrame : QObject
    {
        bool Painted = false;
        bool ChooserMade = true;
        bool Initialised = true;
        bool eventFilter(QObject* Watched, QEvent* Event) override
        {
            auto* form = qobject_cast<app::TFendoZUVForm*>(Watched);
            if (Event->type() == QEvent::Paint && form && !Painted) {
                Painted = true;
                ChooserMade = app::FormsChooser(false) != nullptr;
                Initialised = form->FormInitialized();
            }
            return false;
        }
    } firstFrame;
    qApp->installEventFilter(&firstFrame);
    app::TProgramBody body;
    ASSERT_EQ(body.Start({}), app::TProgramBody::TStart::Started);
    app::TFendoZUVForm* form = body.MainWindow();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->FormInitialized(); }, 10000));
    qApp->removeEventFilter(&firstFrame);
    ASSERT_TRUE(firstFrame.Painted);
    EXPECT_FALSE(firstFrame.ChooserMade);
    EXPECT_FALSE(firstFrame.Initialised);
    EXPECT_NE(app::FormsChooser(false), nullptr) << "prepared once the frame is on the screen";
    EXPECT_TRUE(app::FormListInitialized());
    body.ShutDown();
}

TEST_F(ProgramBody, TheLogSwitchAsTheFirstParameterSwitchesTheLogOn)
{
    const QString log = root.filePath(QStringLiteral("logi/formularze.txt"));
    app::TProgramBody body;
    ASSERT_EQ(body.Start({QStringLiteral("/APPLOG=") + log}), app::TProgramBody::TStart::Started);
    const auto current = core::CurrentLogFile();
    ASSERT_TRUE(current) << "the log is on";
    EXPECT_EQ(static_cast<core::TLogFile*>(current.Get())->FileName(), log);

    QPointer<app::TFendoZUVForm> guard(body.MainWindow());
    ASSERT_TRUE(guard);
    ASSERT_TRUE(QTest::qWaitFor([&guard] { return guard->FormInitialized(); }, 10000));
    EXPECT_TRUE(guard->close());
    EXPECT_TRUE(QTest::qWaitFor([&guard] { return guard.isNull(); }, 5000));
    body.ShutDown();
    core::ResetAppLog();
}

// The started program is its own print manager: the store's loader, with no
// PrintManager module set, gets the 1.2 export's process object, and the program's
// call-back is the one it keeps; the shutdown withdraws the factory.
TEST_F(ProgramBody, TheStoresLoaderGetsTheProgramsOwnPrintManager)
{
    app::TProgramBody body;
    ASSERT_EQ(body.Start({}), app::TProgramBody::TStart::Started);
    ASSERT_EQ(platform::Service<interfaces::OwnPrintManagerFactoryService>(), &FormZUVMainInterface_ver1_2);
    ASSERT_TRUE(store::ApplicationSettings()->PrintManager().isEmpty());

    const auto manager = store::GetPrintManagerModule();
    ASSERT_TRUE(manager);
    auto* main = static_cast<print::TMain_ver1_2*>(print::ProcessMainObject(12));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(manager.Get(), static_cast<interfaces::IMain_ver1_2*>(main));
    EXPECT_EQ(static_cast<interfaces::IMain_ver1_2*>(manager.Get())->FormDefinitionCount(), 0);
    EXPECT_EQ(main->FeedBackIntf(), static_cast<interfaces::IFeedBack*>(store::GetPrintManagerFeedBack().Get()));
    EXPECT_EQ(print::ProcessMainObject(10), nullptr) << "only the 1.2 object is made";

    body.ShutDown();
    EXPECT_EQ(platform::Service<interfaces::OwnPrintManagerFactoryService>(), nullptr);
}

// The desktop opens a file with the program while it runs: the second start hands the
// file over and ends, and the running window opens it as "Z pliku" does; a text file
// that cannot be read is reported under "Import danych:" with the path it was given.
TEST_F(ProgramBody, AFileGivenToASecondStartOpensInTheRunningWindow)
{
    app::TProgramBody body;
    ASSERT_EQ(body.Start({}), app::TProgramBody::TStart::Started);
    app::TFendoZUVForm* form = body.MainWindow();
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->FormInitialized(); }, 10000));

    const QString folder = root.filePath(QStringLiteral("home"));
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.setWorkingDirectory(folder);
    // The box is modal: what the user reads is taken, and OK pressed, while it is up.
    QString title, text;
    bool answered = false;
    QObject watching; // the checks stop with the test
    std::function<void()> whenBoxOpens = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, &watching, whenBoxOpens);
            return;
        }
        title = box->windowTitle();
        text = box->text();
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::AcceptRole)
                QTest::mouseClick(button, Qt::LeftButton);
        answered = true;
    };
    QTimer::singleShot(0, &watching, whenBoxOpens);
    second.start(QStringLiteral(FZ_FORMULARZE), {QStringLiteral("/O=brak.txt")});
    ASSERT_TRUE(second.waitForStarted(10000));
    EXPECT_TRUE(QTest::qWaitFor([&answered] { return answered; }, 20000)) << "the running window took the file";
    if (!second.waitForFinished(20000))
        second.kill();
    EXPECT_EQ(second.exitCode(), 0) << "the second start ends";
    EXPECT_EQ(title, QStringLiteral("Import danych:"));
    EXPECT_TRUE(text.contains(QDir(folder).filePath(QStringLiteral("brak.txt")))) << text.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000));
    EXPECT_EQ(app::DocumentsForms().Count(), 1) << "no second window";
    body.ShutDown();
}

// "--help" and "--version" answer on the terminal and end, also where no display is:
// with none, starting the window would fail.
TEST(ProgramCommandLine, HelpAndVersionAnswerWithoutADisplay)
{
    const struct
    {
        QStringList Arguments;
        QString Starts;
        QString Holds;
    } cases[] = {
        {{QStringLiteral("--help")}, QStringLiteral("Użycie: formularze"), QStringLiteral("/SPECOUT=PLIK")},
        {{QStringLiteral("-h")}, QStringLiteral("Użycie: formularze"), QStringLiteral("--version")},
        {{QStringLiteral("--version")}, QStringLiteral("formularze ") + core::ProgramVersionText(), QString()},
        {{QStringLiteral("/O=zeznanie.FENDZUV"), QStringLiteral("--version")}, QStringLiteral("formularze "), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments.join(u' ').toStdString());
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(FZ_FORMULARZE), c.Arguments);
        ASSERT_TRUE(program.waitForStarted(10000));
        if (!program.waitForFinished(20000))
            program.kill();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        EXPECT_TRUE(out.startsWith(c.Starts)) << out.toStdString();
        EXPECT_TRUE(out.contains(c.Holds)) << out.toStdString();
        EXPECT_TRUE(out.endsWith(u'\n'));
    }
    EXPECT_TRUE(app::CommandLineAnswer({QStringLiteral("zeznanie.FENDZUV")}).isEmpty()) << "a file starts the program";
    EXPECT_TRUE(app::CommandLineAnswer({}).isEmpty());
}

} // namespace
