// The about box, the clipboard import dialog, the decision and the progress windows on
// a real display.

#include "app/dialogs/aboutform.h"
#include "app/dialogs/decisionform.h"
#include "app/dialogs/importclipboardform.h"
#include "app/dialogs/progressbarform.h"
#include "tests/support/screenshots.h"

#include <QComboBox>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

TEST(SmallDialogsOnScreen, TheAboutBox)
{
    // AboutAddress() returns a reference to a value shared by the whole process. It is set before
    // the box is built and cleared at the end, so other cases do not see this address.
    app::AboutAddress() = QStringLiteral("https://formularze.example.pl");
    app::TAbautForm box;
    EXPECT_FALSE(testsupport::SaveScreenshot(box, QStringLiteral("app-about")).isEmpty());
    app::AboutAddress().clear();
}

TEST(SmallDialogsOnScreen, TheClipboardImportDialog)
{
    app::TImportClipboardForm dialog;
    // The copied document has five field lines, P_1, P_2, P_3, P_10 and P_11. A part that contains
    // quotes is itself quoted with the inner quotes doubled, as the CAPT part shows.
    dialog.SetSimulateClipText(QStringLiteral(
        "[ID=KOPIA,SYM=PDR-1,SCAPT=PDR-1 zeznanie roczne,\"CAPT=\"\"Zeznanie Kowalskiego\"\"\",EXT=1]\r\n"
        "#DataVersion=1\r\n"
        "P_1=V=Kowalski,VT=0,\"CPT=1. Nazwisko\",US=1\r\n"
        "P_2=V=Jan,VT=0,\"CPT=2. Pierwsze imię\",US=2\r\n"
        "P_3=V=1990~05~17,VT=4,\"CPT=3. Data urodzenia\",US=3\r\n"
        "P_10=V=12345·67,VT=3,\"CPT=10. Przychód\",US=10\r\n"
        "P_11=\"V=Łódź ul. Źródlana 5\",VT=0,\"CPT=11. Adres\",US=11\r\n"));
    // Keeps the display's real clipboard out, so the listing depends on this text alone.
    dialog.SetOnlySimulateClipText(true);
    // The open document has the same form symbol, PDR-1, but its own ID and just two fields, both
    // empty. The next two calls point to it by that ID and to its field P_2.
    dialog.SetDataDok(
        QStringLiteral("[ID=OTWARTY,SYM=PDR-1,SCAPT=PDR-1 zeznanie roczne,\"CAPT=\"\"Zeznanie Nowaka\"\"\","
                       "EXT=1]\r\n#DataVersion=1\r\nP_1=V=,VT=0,\"CPT=1. Nazwisko\",US=1\r\n"
                       "P_2=V=,VT=0,\"CPT=2. Pierwsze imię\",US=2\r\n\r\n"));
    dialog.SetEditingDokID(QStringLiteral("OTWARTY"));
    dialog.SetEditingFieldSymbol(QStringLiteral("P_2"));
    // One row for each of the five copied fields; the header and the #DataVersion line add none.
    EXPECT_EQ(dialog.lb_dane->count(), 5);
    EXPECT_FALSE(testsupport::SaveScreenshot(dialog, QStringLiteral("app-importclipboard")).isEmpty());
}

TEST(SmallDialogsOnScreen, TheDecisionAndProgressWindows)
{
    app::TTarn2LIBDecisionForm decision(
        nullptr, {QStringLiteral("Zastąpić plik."), QStringLiteral("Dołączyć dokument/y do pliku.")});
    decision.setWindowTitle(QStringLiteral("Uwaga!"));
    decision.SetTopText(QStringLiteral("Plik \"/home/łucja/Dokumenty/zeznania 2025.FENDZUV\" już istnieje!"));
    EXPECT_FALSE(testsupport::SaveScreenshot(decision, QStringLiteral("app-decision")).isEmpty());

    app::TProgressbarForm progress;
    progress.SetTextTop(QStringLiteral("Trwa import formularzy..."));
    // Passed by reference, so the window could ask the caller to stop through it. Nothing here
    // acts on it.
    bool brk = false;
    // Three steps of three, ending well, with an error and still at work, so one picture shows all
    // three marks.
    progress.ProgressEvent(1, 3, brk, store::TProgressPositionStatus::pps_ok, QStringLiteral("PIT-37 Żaneta Ćwik"));
    progress.ProgressEvent(2, 3, brk, store::TProgressPositionStatus::pps_err,
                           QStringLiteral("PIT-36 Łukasz Źrebiec: brak formularza"));
    progress.ProgressEvent(3, 3, brk, store::TProgressPositionStatus::pps_work, QStringLiteral("VAT-7 Jan Nowak"));
    progress.RaportEvent(QStringLiteral("Nie odnaleziono formularza PIT-36"), true);
    // Called before the picture, which therefore shows the window after the run has ended, with
    // its report.
    progress.EndProgress();
    EXPECT_FALSE(testsupport::SaveScreenshot(progress, QStringLiteral("app-progress")).isEmpty());
}

} // namespace
