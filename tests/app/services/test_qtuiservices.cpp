// The Qt user-interface services: message boxes answer with the Windows codes of the
// buttons pressed (or of closing), the dialogs' filters in the design's form, the
// program's modal windows and the installation into the process-wide slot.

#include "app/services/qtuiservices.h"
#include "platform/runtime/services.h"
#include "tests/support/env_guard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs Act on the modal window once it is open.
void WhenModalOpens(const std::function<void(QWidget*)>& Act)
{
    // The zero timer only queues the lambda, so this must be called before the blocking MessageBox
    // or ExecModal call, whose own event loop then runs it. Act is copied into the capture because
    // the reference passed in may be gone by that time.
    QTimer::singleShot(0, [Act] {
        // No modal window yet means the timer fired too early. The function then queues itself
        // again and looks once more on the next turn of the event loop.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal)
            Act(modal);
        else
            WhenModalOpens(Act);
    });
}

// Compares the whole button text exactly, so the rows have to give the Polish captions letter for
// letter. A caption that is not found is recorded as a test failure.
void ClickButtonNamed(QWidget* Box, const QString& Text)
{
    for (QAbstractButton* button : Box->findChildren<QAbstractButton*>())
        if (button->text() == Text) {
            // The click can end the dialog, so the search stops here and does not touch the
            // remaining buttons.
            button->click();
            return;
        }
    ADD_FAILURE() << "no button " << Text.toStdString();
}

TEST(QtUIServices, MessageBoxesAnswerTheButtonPressed)
{
    app::TQtUIServices ui;
    struct Row
    {
        uint32_t flags;
        QString press; // empty: the box is closed
        int answer;
    };
    // The last two rows close the box without pressing a button. With a Cancel button present
    // closing counts as IDCANCEL; a plain yes/no box has none, and there closing counts as IDNO.
    const Row rows[] = {
        {platform::MB_YESNO | platform::MB_ICONQUESTION, QStringLiteral("Tak"), platform::IDYES},
        {platform::MB_YESNO | platform::MB_ICONQUESTION, QStringLiteral("Nie"), platform::IDNO},
        {platform::MB_YESNOCANCEL, QStringLiteral("Anuluj"), platform::IDCANCEL},
        {platform::MB_ABORTRETRYIGNORE, QStringLiteral("Ponów"), platform::IDRETRY},
        {platform::MB_OK | platform::MB_ICONERROR, QStringLiteral("OK"), platform::IDOK},
        {platform::MB_YESNOCANCEL, QString(), platform::IDCANCEL},
        {platform::MB_YESNO, QString(), platform::IDNO},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        SCOPED_TRACE(row.press.toStdString());
        QString caption;
        // Capturing by reference works because the lambda runs inside the MessageBox call below,
        // while row and caption of this iteration still exist.
        WhenModalOpens([&](QWidget* box) {
            caption = box->windowTitle();
            if (row.press.isEmpty())
                box->close();
            else
                ClickButtonNamed(box, row.press);
        });
        EXPECT_EQ(ui.MessageBox(QStringLiteral("Czy zapisać zmiany?"), QStringLiteral("UWAGA!"), row.flags),
                  row.answer);
        // Read only after MessageBox has returned, since the lambda fills caption while the box is
        // open.
        EXPECT_EQ(caption, QStringLiteral("UWAGA!"));
    }
}

TEST(QtUIServices, TheDefaultButtonIsTheOneTheFlagsName)
{
    app::TQtUIServices ui;
    QString defaultText;
    WhenModalOpens([&](QWidget* box) {
        if (auto* messageBox = qobject_cast<QMessageBox*>(box)) {
            // The text is taken before the click, which ends the box. MB_DEFBUTTON2 picks the
            // second button of the yes/no pair, so the text is "Nie" and the answer IDNO.
            defaultText = messageBox->defaultButton() ? messageBox->defaultButton()->text() : QString();
            messageBox->defaultButton()->click();
        }
    });
    EXPECT_EQ(ui.MessageBox(QStringLiteral("Usunąć?"), QStringLiteral("UWAGA!"),
                            platform::MB_YESNO | platform::MB_DEFBUTTON2),
              platform::IDNO);
    EXPECT_EQ(defaultText, QStringLiteral("Nie"));
}

TEST(QtUIServices, ModalWindowsAnswerTheirResult)
{
    app::TQtUIServices ui;
    QDialog dialog;
    // 7 is neither Accepted (1) nor Rejected (0), so the check shows that the dialog's own result
    // code comes back unchanged.
    WhenModalOpens([](QWidget* modal) { static_cast<QDialog*>(modal)->done(7); });
    EXPECT_EQ(ui.ExecModal(&dialog), 7);
    // With no dialog to run there is nothing to wait for, and the answer is the same as for a
    // rejected one.
    EXPECT_EQ(ui.ExecModal(nullptr), QDialog::Rejected);
}

TEST(QtUIServices, DialogFiltersInTheDesignsForm)
{
    // The design form alternates description and pattern, split by bars; Qt wants "description
    // (patterns)" joined by two semicolons. Patterns split by a semicolon become split by a space,
    // as in "*.png;*.jpg" to "(*.png *.jpg)". A description that already ends in its pattern, such
    // as "Pliki XML (*.xml)", does not get it twice.
    const struct
    {
        QString design;
        QString qt;
    } rows[] = {
        {QStringLiteral("Pliki formularzy|*.FENDZUV"), QStringLiteral("Pliki formularzy (*.FENDZUV)")},
        {QStringLiteral("Pliki XML (*.xml)|*.xml|Wszystkie pliki|*.*"),
         QStringLiteral("Pliki XML (*.xml);;Wszystkie pliki (*.*)")},
        {QStringLiteral("Obrazy|*.png;*.jpg"), QStringLiteral("Obrazy (*.png *.jpg)")},
        {QString(), QString()},
    };
    for (const auto& row : rows)
        EXPECT_EQ(app::QtFileFilter(row.design), row.qt) << row.design.toStdString();
}

TEST(QtUIServices, InstallsItselfAndLeavesAReplacementAlone)
{
    platform::IUIServices* before = platform::Service<platform::IUIServices>();
    {
        app::TQtUIServices ui;
        ui.Install();
        EXPECT_EQ(platform::Service<platform::IUIServices>(), &ui);
        EXPECT_EQ(&platform::UIServices(), &ui);
        ui.Uninstall();
        EXPECT_EQ(platform::Service<platform::IUIServices>(), before);
    }
    // The destructor has run by now, and it must leave the slot as Uninstall left it.
    EXPECT_EQ(platform::Service<platform::IUIServices>(), before);
}

TEST(QtUIServices, OnlyAllowedAddressesAndExistingFilesAreOpened)
{
    app::TQtUIServices ui;
    EXPECT_FALSE(ui.OpenUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(ui.OpenUrl(QStringLiteral("javascript:alert(1)")));
    EXPECT_FALSE(ui.OpenDocument(QStringLiteral("relative/file.pdf")));
    EXPECT_FALSE(ui.OpenDocument(QStringLiteral("/no/such/file.pdf")));
}

TEST(QtUIServices, MailAnswersXdgEmailsStatusOrNoMailProgram)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    // Taken before PATH is changed, so that the guard holds the value to go back to. PATH then
    // names only the empty temporary folder, which keeps an xdg-email installed on the machine
    // from being found.
    const testsupport::EnvGuard path("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()));
    app::TQtUIServices ui;
    EXPECT_EQ(ui.SendMail(QStringLiteral("urzad@example.pl"), QStringLiteral("PIT"), QString(), QString()),
              platform::MailToolMissing)
        << "no xdg-email on the path";

    // A stand-in that answers as xdg-email does when a file is missing.
    const QString tool = bin.filePath(QStringLiteral("xdg-email"));
    QFile script(tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexit 2\n");
    // The script must be closed before it is run: this flushes its text, and Linux refuses to
    // execute a file still open for writing.
    script.close();
    // Without the execute permission the script could not be started as a program. Its interpreter
    // is named by absolute path, so the narrowed PATH does not matter to it.
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_EQ(ui.SendMail(QStringLiteral("urzad@example.pl"), QStringLiteral("PIT"), QString(),
                          bin.filePath(QStringLiteral("brak.pdf"))),
              2);
}

} // namespace
