// The small dialogs: the decision window, the log-in window behind the core's hook,
// the import's progress window and the about box's listing.
#include "tests/app/windowfixture.h"

#include "app/dialogs/aboutform.h"
#include "app/dialogs/decisionform.h"
#include "app/dialogs/loginpasswordform.h"
#include "app/dialogs/progressbarform.h"
#include "core/ui/loginform.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using apptest::WindowTest;
using store::TProgressPositionStatus;

// Nothing is added to WindowTest. Its ui supplies prepared answers to modal windows and records
// message boxes, so the dialogs run without a user.
class SmallDialogs : public WindowTest
{ };

// Returns the row texts from top to bottom, so a whole list can be compared at once, order
// included.
QStringList SmallRows(QListWidget* List)
{
    QStringList rows;
    for (int i = 0; i < List->count(); ++i)
        rows << List->item(i)->text();
    return rows;
}

TEST_F(SmallDialogs, TheDecisionWindowRefusesOkWithoutAChoice)
{
    app::TTarn2LIBDecisionForm form(nullptr, {QStringLiteral("Zastąpić plik."), QStringLiteral("Dołączyć")});
    form.SetTopText(QStringLiteral("Plik \"a\" już istnieje!"));
    // Indexes start at 0: the constructor's two choices take 0 and 1, so the added one gets 2.
    EXPECT_EQ(form.AddItem(QStringLiteral("Trzecia")), 2);
    EXPECT_EQ(form.ItemIndex(), -1);
    form.bOK->click();
    // value(0) gives an empty record when no box appeared, so a missing warning fails the
    // comparison instead of reading outside the list.
    EXPECT_EQ(ui.Boxes.value(0).Text, QStringLiteral("Nie dokonano wyboru.          "));
    EXPECT_EQ(form.result(), QDialog::Rejected) << "still open";
    form.SetItemIndex(1);
    EXPECT_EQ(form.ItemIndex(), 1);
    // Choice 1 is checked at this point and the valid range is 0 to 2, so 5 has something to
    // uncheck.
    form.SetItemIndex(5);
    EXPECT_EQ(form.ItemIndex(), -1) << "an index outside the list unchecks all";
    form.SetItemIndex(0);
    form.bOK->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // A fresh window is needed for the cancel path, since the first has already finished as
    // accepted.
    app::TTarn2LIBDecisionForm cancelled(nullptr, {QStringLiteral("a")});
    cancelled.bCancel->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    EXPECT_EQ(cancelled.ItemIndex(), -1);
}

TEST_F(SmallDialogs, TheLogInHookAsksThroughTheWindowAndACancelChangesNothing)
{
    const auto form = core::CreateLoginPasswordForm();
    ASSERT_TRUE(form) << "installed with the window unit";
    form->SetCaption(QStringLiteral("Serwer pośredniczący"));
    QString login = QStringLiteral("jan"), pass = QStringLiteral("tajne");
    // The answers are used in order: the empty one cancels the first opening, the pair fills in
    // login and password for the second.
    ui.DialogAnswers << std::nullopt << QStringList{QStringLiteral("ewa"), QStringLiteral("nowe")};
    // OpenForm takes both strings by reference and overwrites them only when the window is
    // accepted; the same variables go through both calls to show the difference.
    EXPECT_FALSE(form->OpenForm(login, pass));
    EXPECT_EQ(login, QStringLiteral("jan"));
    EXPECT_EQ(pass, QStringLiteral("tajne"));
    EXPECT_TRUE(form->OpenForm(login, pass));
    EXPECT_EQ(login, QStringLiteral("ewa"));
    EXPECT_EQ(pass, QStringLiteral("nowe"));

    // The window is also built directly, because its fields can't be reached through the form that
    // the hook returns.
    app::TTarn2LIBLoginPasswordForm window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Wpisz login i hasło"));
    EXPECT_EQ(window.e_Password->echoMode(), QLineEdit::Password);
    window.c_PassVisible->setChecked(true);
    EXPECT_EQ(window.e_Password->echoMode(), QLineEdit::Normal);
}

TEST_F(SmallDialogs, ProgressRowsErrorsBreakAndTheReport)
{
    app::TProgressbarForm form;
    bool brk = false;
    // Position 1 gets two events but only one row: the later "ok" has an empty text and leaves
    // "Dokument 1" in place. Position 2 begins with an error, which still adds its row.
    form.ProgressEvent(1, 3, brk, TProgressPositionStatus::pps_work, QStringLiteral("Dokument 1"));
    form.ProgressEvent(1, 3, brk, TProgressPositionStatus::pps_ok, QString());
    form.ProgressEvent(2, 3, brk, TProgressPositionStatus::pps_err, QStringLiteral("Dokument 2: błąd"));
    EXPECT_EQ(SmallRows(form.ListBox1),
              (QStringList{QStringLiteral("Dokument 1"), QStringLiteral("Dokument 2: błąd")}));
    EXPECT_EQ(form.ErrorCount(), 1);
    EXPECT_FALSE(form.l_Err->isHidden());
    EXPECT_FALSE(form.b_copy->isHidden());
    EXPECT_EQ(form.ListBox1->item(1)->foreground().color(), QColor(Qt::red));
    // The user breaks off: "Zamknij", and the next call reports it.
    form.b_Break->click();
    EXPECT_EQ(form.b_Break->text(), QStringLiteral("Zamknij"));
    // The click by itself doesn't reach the caller: brk is set during the next ProgressEvent, so
    // an import has to look at it after each call. The row for that event is added all the same.
    form.ProgressEvent(3, 4, brk, TProgressPositionStatus::pps_work, QStringLiteral("Dokument 3"));
    EXPECT_TRUE(brk);
    // The same error twice is reported once; an error and a plain line both.
    form.RaportEvent(QStringLiteral("Brak formularza"), true);
    form.RaportEvent(QStringLiteral("Brak formularza"), true);
    form.RaportEvent(QStringLiteral("Brak formularza"), false);
    // This text must be given before EndProgress; it becomes the last line inside the report.
    form.SetTextBreakRaport(QStringLiteral("Import został przerwany przez użytkownika"));
    form.EndProgress();
    // mid(3) skips the three document rows. "Brak formularza" stands twice because one is the
    // error, with its repetition dropped, and the other is the plain line.
    EXPECT_EQ(
        SmallRows(form.ListBox1).mid(3),
        (QStringList{QStringLiteral("****************** RAPORT *******************"), QStringLiteral("Brak formularza"),
                     QStringLiteral("Brak formularza"), QStringLiteral("Import został przerwany przez użytkownika"),
                     QStringLiteral("************** KONIEC RAPORTU ***************")}));
    form.pm_CopyClick();
    // The copied rows are joined with "\r\n", whatever the platform.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Dokument 1\r\n")));
}

TEST_F(SmallDialogs, WorkOnAFinishedRowStartsANewRunWithIt)
{
    app::TProgressbarForm form;
    bool brk = false;
    form.ProgressEvent(1, 2, brk, TProgressPositionStatus::pps_err, QStringLiteral("Pierwszy"));
    form.ProgressEvent(2, 2, brk, TProgressPositionStatus::pps_ok, QStringLiteral("Drugi"));
    // Position 1 already ended with an error, so "work" on it can't be its continuation: the old
    // rows, the error count and the error label are all cleared. In the test above, work on the
    // new position 3 only added a row.
    form.ProgressEvent(1, 2, brk, TProgressPositionStatus::pps_work, QStringLiteral("Nowy przebieg"));
    EXPECT_EQ(SmallRows(form.ListBox1), QStringList{QStringLiteral("Nowy przebieg")});
    EXPECT_EQ(form.ErrorCount(), 0);
    EXPECT_TRUE(form.l_Err->isHidden());
}

TEST_F(SmallDialogs, TheAboutBoxListsModulesThatExistAndTheLibraries)
{
    // The test never creates this file, so the path stands for a module that isn't installed.
    const QString missing = root.filePath(QStringLiteral("brak.so"));
    const QStringList lines = app::AboutVersionLines({missing}, {{QStringLiteral("Qt"), QStringLiteral("6.4.2")}});
    const int start = int(lines.indexOf(QStringLiteral("Dołączone moduły:")));
    // indexOf gives -1 when the heading is missing, and mid(start + 1) would then compare the
    // whole list from its beginning.
    ASSERT_GE(start, 0);
    EXPECT_EQ(lines.mid(start + 1),
              (QStringList{QString(), QStringLiteral("  nazwa: Qt"), QStringLiteral("  wersja: 6.4.2"), QString()}))
        << "a missing module adds no block and no empty line";
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("  nazwa: "))
                || lines.front().startsWith(QStringLiteral("  plik: ")))
        << "the program's own block first";
    const auto libraries = app::AboutLibraries();
    ASSERT_GE(libraries.size(), 5u);
    EXPECT_EQ(libraries.front().Name, QStringLiteral("Qt"));
    for (const auto& library : libraries)
        EXPECT_FALSE(library.Version.isEmpty()) << qPrintable(library.Name);

    app::TAbautForm box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("O programie"));
    EXPECT_TRUE(box.Memo1->toPlainText().contains(QStringLiteral("Dołączone moduły:")));
    EXPECT_TRUE(box.Label2->isHidden()) << "no address set";
    // The click opens a modal window, which ui records as ExecModal with this text as its second
    // argument.
    box.Label1Click();
    EXPECT_EQ(ui.CallsNamed(QStringLiteral("ExecModal")).value(0).Args.value(1), QStringLiteral("motto ..."));
}

} // namespace
