// fz-mainroad: walks the program's main road through its real windows and leaves a
// screenshot of every step in OUT. The program starts as the program body starts it,
// on the folders the environment names (scripts/run sets the demonstration folder);
// a step whose windows are not built yet prints a line and is skipped.
//   fz-mainroad OUT
#include "app/main/fendozuvform.h"
#include "app/main/program.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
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
    Skipped("nowy dokument z wyboru formularzy");
    Skipped("otwarcie zapisanego zeznania");
    Skipped("wypełnienie pól i obliczenie");
    Skipped("zapis");
    Skipped("wydruk do PDF w oknie wydruku (PDF z dzisiejszego narzędzia stron)");
    body.ShutDown();
    return result;
}
