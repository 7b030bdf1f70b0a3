// The clipboard import fed with a data file's lines, as "Z pliku" feeds it: the text
// converted, the list filled and every line chosen ("Zaznacz wszystkie" run by the
// dialog itself). Per line the work should stay the same: prints the time for 5,000
// and 50,000 lines and SCALING selectall <t(50000)/(10 t(5000))>. Every line must be
// chosen and handed to the import, or the benchmark fails.
#include "app/dialogs/importclipboardform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

QString DataFile(int Lines)
{
    QString text = QStringLiteral("Symbol=F\r\n");
    for (int i = 1; i <= Lines; ++i)
        text += QStringLiteral("p%1=wartość %1\r\n").arg(i);
    return text;
}

// The best of three runs, in seconds; false when a line was not chosen.
bool TimeImport(int Lines, double& Seconds)
{
    const QString text = DataFile(Lines);
    Seconds = 1e9;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto dialog = std::make_unique<app::TImportClipboardForm>();
        QString converted, error;
        if (!app::TImportClipboardForm::ConvertSimpleTXTToCliboardFormat(text, QStringLiteral("dane.txt"), converted,
                                                                         error))
            return false;
        dialog->SetSimulateClipText(converted);
        dialog->SetOnlySimulateClipText(true);
        dialog->SetDataDok(QString());
        const QString taken = dialog->SelectedData();
        const double built = double(timer.nsecsElapsed()) / 1e9;
        const bool whole = dialog->lb_dane->count() == Lines && dialog->lb_dane->selectedItems().size() == Lines
            && taken.contains(QStringLiteral("\r\n%1=").arg(Lines));
        // The list's checks above are no part of what the user waits for; closing is.
        timer.restart();
        dialog.reset();
        Seconds = std::min(Seconds, built + double(timer.nsecsElapsed()) / 1e9);
        if (!whole)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    double small = 0, large = 0;
    const bool correct = TimeImport(5000, small) && TimeImport(50000, large);
    std::printf("clipboard import of a data file, all lines chosen: 5,000 lines %.3f s, 50,000 lines %.3f s%s\n", small,
                large, correct ? "" : " (NOT EVERY LINE CHOSEN)");
    std::printf("SCALING selectall %.3f\n", large / (10 * small));
    return correct ? 0 : 1;
}
