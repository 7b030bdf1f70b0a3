// fz-mainroad: walks the program's main road through its real windows and leaves a
// screenshot of every step in OUT. The program starts as the program body starts it,
// on the folders the environment names (scripts/run sets the demonstration folder);
// a step whose windows are not built yet prints a line and is skipped.
//   fz-mainroad OUT
#include "app/dialogs/wyborformularzyform.h"
#include "app/main/fendozuvform.h"
#include "app/main/program.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

// Lets the windows lay out and paint for a moment.
void Settle(int Ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < Ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool Screenshot(QWidget& AWindow, const QDir& AOut, const QString& AName)
{
    Settle(300);
    const QString file = AOut.filePath(AName + QStringLiteral(".png"));
    const bool saved = AWindow.grab().save(file, "PNG");
    std::printf("  %s %s\n", saved ? "zrzut" : "NIE ZAPISANO", qPrintable(QDir::toNativeSeparators(file)));
    return saved;
}

// Ctrl+N, the sample form typed into the search, ticked with Space and made with
// "Twórz nowe": the new document in its tab. True when the document opened.
bool NewDocumentFromTheChooser(app::TFendoZUVForm& AForm, const QDir& AOut, bool& AShots)
{
    std::printf("krok \"nowy dokument z wyboru formularzy\": Ctrl+N, szukanie, spacja, \"Twórz nowe\"\n");
    bool seen = false;
    const auto drive = [&] {
        auto* chooser = qobject_cast<app::TWyborFormularzyForm*>(QApplication::activeModalWidget());
        if (!chooser)
            return;
        seen = true;
        AShots = Screenshot(*chooser, AOut, QStringLiteral("02-wybor-formularzy")) && AShots;
        QTest::keyClicks(chooser->EditFind, QStringLiteral("pdr"));
        chooser->EditFindTimerTimer();
        AShots = Screenshot(*chooser, AOut, QStringLiteral("03-szukanie")) && AShots;
        if (chooser->FormsListBox->count() > 0)
            chooser->FormsListBox->setCurrentRow(0);
        QTest::keyClick(chooser->EditFind, Qt::Key_Space);
        AShots = Screenshot(*chooser, AOut, QStringLiteral("04-zaznaczony")) && AShots;
        QTest::mouseClick(chooser->OKButton, Qt::LeftButton);
    };
    QTimer::singleShot(300, drive);
    QTest::keySequence(&AForm, QKeySequence(Qt::CTRL | Qt::Key_N));
    Settle(500);
    if (!seen) {
        std::printf("  Ctrl+N nie otworzył okna, polecenie \"Nowy\" z menu\n");
        QTimer::singleShot(300, drive);
        if (QAction* item = AForm.findChild<QAction*>(QStringLiteral("mNewForms")))
            item->trigger();
        Settle(500);
    }
    const bool opened = AForm.MojeDokumentyCount() > 0;
    if (opened && AForm.TabBar()->count() > 1)
        AForm.TabBar()->setCurrentIndex(1);
    std::printf("  otwartych dokumentów: %d, zakładki: %d\n", AForm.MojeDokumentyCount(), AForm.TabBar()->count());
    AShots = Screenshot(AForm, AOut, QStringLiteral("05-nowy-dokument")) && AShots;
    return opened && seen;
}

// Ctrl+S on the new document's tab: its record goes into the database and the
// status bar says so. True when the document is no longer modified.
bool SaveTheNewDocument(app::TFendoZUVForm& AForm, const QDir& AOut, bool& AShots)
{
    std::printf("krok \"zapis\": Ctrl+S\n");
    if (AForm.MojeDokumentyCount() == 0)
        return false;
    const auto dane = AForm.GetMojeDokumenty(0)->GetDaneDokumentu();
    QTest::keySequence(&AForm, QKeySequence(Qt::CTRL | Qt::Key_S));
    Settle(300);
    if (dane->GetIsModified()) {
        std::printf("  Ctrl+S nie zapisał, polecenie \"Zapisz\" z menu\n");
        if (QAction* item = AForm.findChild<QAction*>(QStringLiteral("mSave")))
            item->trigger();
        Settle(300);
    }
    const bool saved = !dane->GetIsModified();
    std::printf("  %s: %s\n", saved ? "zapisany" : "NIE ZAPISANY", qPrintable(dane->GetUserCaption()));
    AShots = Screenshot(AForm, AOut, QStringLiteral("06-zapisany")) && AShots;
    return saved;
}

void Skipped(const char* AStep)
{
    std::printf("krok \"%s\": okna jeszcze nie zbudowane, pominięty\n", AStep);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("formularze"));
    const QStringList args = QApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "użycie: fz-mainroad FOLDER\n");
        return 2;
    }
    const QDir out(args[1]);
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "fz-mainroad: nie można utworzyć folderu %s\n", qPrintable(args[1]));
        return 1;
    }
    app::TProgramBody body;
    if (body.Start({}) != app::TProgramBody::TStart::Started) {
        std::fprintf(stderr, "fz-mainroad: program nie wystartował (czy działa już inny na tych folderach?)\n");
        return 1;
    }
    int result = 0;
    app::TFendoZUVForm* form = body.MainWindow();
    QElapsedTimer started;
    started.start();
    while (form && !form->FormInitialized() && started.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    std::printf("krok \"start programu\": okno główne na folderze demonstracyjnym\n");
    if (!form || !form->FormInitialized() || !Screenshot(*form, out, QStringLiteral("01-start")))
        result = 1;
    if (form && form->FormInitialized()) {
        form->activateWindow();
        bool shots = true;
        if (!NewDocumentFromTheChooser(*form, out, shots) || !shots)
            result = 1;
        else if (!SaveTheNewDocument(*form, out, shots) || !shots)
            result = 1;
    }
    Skipped("otwarcie zapisanego zeznania");
    Skipped("wypełnienie pól i obliczenie");
    Skipped("wydruk do PDF w oknie wydruku (PDF z dzisiejszego narzędzia stron)");
    body.ShutDown();
    return result;
}
