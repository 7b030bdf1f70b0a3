// The program's main window on a real display, as the program body starts it over a
// settings folder of its own with a text database: the start page as the user first
// sees it, and the log-in dialog of the user-interface services.

#include "app/main/fendozuvform.h"
#include "app/main/program.h"
#include "app/services/qtuiservices.h"
#include "store/settings/parametryaplikacji.h"
#include "tests/support/env_guard.h"
#include "tests/support/screenshots.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class MainWindowOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
        qputenv("FZ_REGISTRY_DIR", QFile::encodeName(root.filePath(QStringLiteral("config/formularze"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.filePath(QStringLiteral("data"))));
        // The program's default folders (personal and shared documents) lie inside.
        qputenv("HOME", QFile::encodeName(root.filePath(QStringLiteral("home"))));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root.filePath(QStringLiteral("shared"))));
        QDir().mkpath(root.filePath(QStringLiteral("home")));
    }

    testsupport::EnvGuard runtimeDir{"XDG_RUNTIME_DIR"};
    testsupport::EnvGuard configDir{"XDG_CONFIG_HOME"};
    testsupport::EnvGuard registryDir{"FZ_REGISTRY_DIR"};
    testsupport::EnvGuard dataDir{"XDG_DATA_HOME"};
    testsupport::EnvGuard homeDir{"HOME"};
    testsupport::EnvGuard dataDirs{"XDG_DATA_DIRS"};
    QTemporaryDir root;
};

TEST_F(MainWindowOnScreen, TheStartPageAfterTheFirstInitialisation)
{
    app::TProgramBody body;
    ASSERT_EQ(body.Start({}), app::TProgramBody::TStart::Started);
    app::TFendoZUVForm* form = body.MainWindow();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->FormInitialized(); }, 10000));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(testsupport::SaveScreenshot(*form, QStringLiteral("app-mainwindow")).isEmpty());
    body.ShutDown();
}

TEST_F(MainWindowOnScreen, TheLogInDialog)
{
    app::TQtUIServices ui;
    QString shot;
    QTimer::singleShot(200, [&shot] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->findChild<QLineEdit*>(QStringLiteral("Login"))->setText(QStringLiteral("Łucja Żółć"));
        dialog->findChild<QLineEdit*>(QStringLiteral("Password"))->setText(QStringLiteral("tajne"));
        shot = testsupport::SaveScreenshot(*dialog, QStringLiteral("app-login"));
        dialog->accept();
    });
    QString login;
    QString password;
    EXPECT_TRUE(ui.LoginPassword(QStringLiteral("Serwer pośredniczący proxy.example.pl"), login, password));
    EXPECT_EQ(login, QStringLiteral("Łucja Żółć"));
    EXPECT_EQ(password, QStringLiteral("tajne"));
    EXPECT_FALSE(shot.isEmpty());
}

TEST_F(MainWindowOnScreen, TheDatabaseProblemBox)
{
    app::TQtUIServices ui;
    QString shot;
    QString pressed;
    QTimer::singleShot(200, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        shot = testsupport::SaveScreenshot(*box, QStringLiteral("app-database-problem"));
        for (QPushButton* button : box->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("OK")) {
                pressed = button->text();
                button->click();
            }
    });
    const int answer = ui.MessageBox(
        QStringLiteral("Wystąpił problem z otwarciem bazy danych: \n\n\"Brak dostępu do folderu danych\"\n\n"
                       "Zostanie otwarte okno parametrów bazy danych.\nProszę ustawić właściwe parametry"),
        QStringLiteral("UWAGA!"), platform::MB_OK | platform::MB_ICONERROR);
    EXPECT_EQ(answer, platform::IDOK);
    EXPECT_EQ(pressed, QStringLiteral("OK"));
    EXPECT_FALSE(shot.isEmpty());
}

} // namespace
