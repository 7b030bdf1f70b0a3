/*
 * Drives the dialog that picks the data folder of the text-file database through its own widgets:
 * a test fills the field, clicks a button and then reads the field, the dialog result and the
 * message boxes the recording UI caught. Real files and folders are made under a temporary folder,
 * so what the dialog creates is checked on disk. The last test comes in from the other side: it
 * installs the dialog as a service and lets the database manager open it, with a timer acting as
 * the user.
 */
#include "platform/os/uiservices.h"
#include "store/dialogs/paramform.h"
#include "store/manager/dbmanager.h"
#include "store/manager/dbsettings.h"
#include "tests/support/env_guard.h"
#include "tests/support/recording_ui.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using store::TFormularzeZUV_DBIniFile_ParamForm;

// The members are built before SetUp runs, so form_ exists before the default folder is set; the
// reset test therefore needs the setting to be read at the click. They are destroyed in reverse
// order: the form goes first, while the recorder and the folder still stand.
class ParamFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        store::DBManagerSettings().KatalogDanychDefault = dir_.filePath(QStringLiteral("domyslny"));
    }
    QString Path(const QString& Name) const { return dir_.filePath(Name); }

    QTemporaryDir dir_;
    testsupport::RecordingUI ui_;
    TFormularzeZUV_DBIniFile_ParamForm form_;
};

TEST_F(ParamFormTest, TheFormAsTheUserSeesIt)
{
    EXPECT_EQ(form_.windowTitle(), QStringLiteral("Parametry tekstowej bazy danych"));
    EXPECT_EQ(form_.size(), QSize(513, 97));
    EXPECT_EQ(form_.b_OK->text(), QStringLiteral("Akceptuj"));
    EXPECT_TRUE(form_.b_OK->isDefault());
    EXPECT_EQ(form_.b_Cancel->text(), QStringLiteral("Anuluj"));
    EXPECT_EQ(form_.sb_DataPath->text(), QStringLiteral("X"));
    EXPECT_EQ(form_.b_DataPath->text(), QStringLiteral("..."));
    EXPECT_EQ(form_.e_DataPath->width(), 441);
}

TEST_F(ParamFormTest, AnEmptyFolderIsRefusedAndTheDialogStaysOpen)
{
    // isVisible() can tell an open dialog from a closed one only after show().
    form_.show();
    form_.e_DataPath->clear();
    form_.b_OK->click();
    ASSERT_EQ(ui_.Boxes.size(), 1);
    EXPECT_EQ(ui_.Boxes[0].Text, QStringLiteral("Ścieżka folderu danych nie może być pusta"));
    EXPECT_EQ(ui_.Boxes[0].Caption, QStringLiteral("UWAGA!"));
    EXPECT_EQ(ui_.Boxes[0].Flags & platform::MB_ICONMASK, platform::MB_ICONERROR);
    // 0 is also what QDialog::reject() leaves, so the visibility check below is what tells a
    // refusal from a cancel.
    EXPECT_EQ(form_.result(), 0);
    EXPECT_TRUE(form_.isVisible());
}

TEST_F(ParamFormTest, TheResetButtonPutsTheDefaultFolder)
{
    form_.e_DataPath->setText(QStringLiteral("/gdzies/indziej"));
    form_.sb_DataPath->click();
    EXPECT_EQ(form_.e_DataPath->text(), store::DBManagerSettings().KatalogDanychDefault);
}

TEST_F(ParamFormTest, LeavingTheFieldMakesThePathAbsolute)
{
    const QString old = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back before the check. With
    // /tmp/t as the current folder, dane/./rok must become /tmp/t/dane/rok.
    QDir::setCurrent(dir_.path());
    form_.e_DataPath->setText(QStringLiteral("dane/./rok"));
    form_.e_DataPathExit();
    QDir::setCurrent(old);
    EXPECT_EQ(form_.e_DataPath->text(), QDir::cleanPath(dir_.path() + QStringLiteral("/dane/rok")));
}

TEST_F(ParamFormTest, AMissingFolderIsMadeWithItsParents)
{
    const QString target = Path(QStringLiteral("a/b/c"));
    form_.show();
    form_.e_DataPath->setText(target);
    form_.b_OK->click();
    EXPECT_TRUE(ui_.Boxes.isEmpty());
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(form_.result(), QDialog::Accepted);
}

TEST_F(ParamFormTest, AFolderThatCannotBeMadeIsReportedAndNothingChanges)
{
    // A file where a folder of the path should be.
    QFile blocker(Path(QStringLiteral("plik")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("dane");
    blocker.close();
    // plik is a regular file, so no folder can be made below it, whatever the user's rights.
    const QString target = Path(QStringLiteral("plik/dane"));
    form_.show();
    form_.e_DataPath->setText(target);
    form_.b_OK->click();
    ASSERT_EQ(ui_.Boxes.size(), 1);
    EXPECT_EQ(ui_.Boxes[0].Text,
              QStringLiteral("Nie można utworzyć folderu danych:\"\n\n") + target
                  + QStringLiteral("\"\n\nProszę wybrać właściwy folder."));
    EXPECT_EQ(ui_.Boxes[0].Caption, QStringLiteral("UWAGA!"));
    EXPECT_EQ(form_.result(), 0);
    EXPECT_TRUE(form_.isVisible());
    QFile check(Path(QStringLiteral("plik")));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("dane"));
}

TEST_F(ParamFormTest, TheFolderChooserStartsAtTheFieldAndTakesAFilesFolder)
{
    QFile file(Path(QStringLiteral("x.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    form_.e_DataPath->setText(Path(QStringLiteral("start")));
    // The two answers serve the two clicks in order: a path to a file, then nullopt for a cancel.
    ui_.DialogAnswers = {QStringList{Path(QStringLiteral("x.txt"))}, std::nullopt};
    form_.b_DataPath->click();
    const auto calls = ui_.CallsNamed(QStringLiteral("SelectFolder"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].Args.value(0), QStringLiteral("Wybór foldera do przechowywania danych"));
    EXPECT_EQ(calls[0].Args.value(1), Path(QStringLiteral("start")));
    EXPECT_EQ(form_.e_DataPath->text(), dir_.path());
    form_.b_DataPath->click(); // cancelled: the field stays
    EXPECT_EQ(form_.e_DataPath->text(), dir_.path());
}

TEST_F(ParamFormTest, TheManagerShowsTheInstalledDialog)
{
    store::InstallDBParamsDialog();
    const QString chosen = Path(QStringLiteral("wybrany"));
    // The zero timer fires once an event loop runs, which here happens inside OpenParamsWindow, so
    // it must be set before that call.
    QTimer::singleShot(0, [&] {
        // The fixture's form_ is a top-level widget of the same class, but hidden; the visibility
        // test picks the dialog the manager opened.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TFormularzeZUV_DBIniFile_ParamForm*>(w); form && form->isVisible()) {
                EXPECT_EQ(form->e_DataPath->text(), QStringLiteral("/stary"));
                form->e_DataPath->setText(chosen);
                form->b_OK->click();
            }
    });
    platform::IntfPtr<store::TFormularzeZUV_DBManager> m(core::New<store::TFormularzeZUV_DBManager>(
        QStringLiteral("D"), Path(QStringLiteral("r")), QStringLiteral("D"), Path(QStringLiteral("r")),
        QStringLiteral("D"), Path(QStringLiteral("r")), false, false, false));
    QString params = QStringLiteral("KatalogDanych=/stary;X=1");
    EXPECT_TRUE(m->OpenParamsWindow(0, params, false));
    EXPECT_EQ(params, QStringLiteral("KatalogDanych=") + chosen + QStringLiteral(";X=1"));
    // Takes the service out again, so that later tests of the binary do not find the dialog
    // installed.
    platform::ResetService<store::DBParamsDialogService>();
}

} // namespace
