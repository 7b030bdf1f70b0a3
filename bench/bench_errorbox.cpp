// The error box arranging a full list: 300 messages of mixed ranges and lengths (some
// hidden, some longer than 200 characters, some with an extended text and a link) in
// a box 600 units wide, from Arrange to the end of its layout (every label made,
// measured and wrapped to the box). "LATENCY errorbox_arrange_ms": the median wall time
// of one Arrange over 25 runs, its layout only: the box's painting is outside the figure.
// The target is 16 ms (one frame).
#include "editor/controls/timersource.h"
#include "editor/windows/errorbox.h"
#include "platform/runtime/services.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Hand-driven timers: only the measured Arrange builds labels.
    editor::TManualTimerSource timers;
    platform::InstallService<editor::ITimerSource>(&timers);

    editor::TFMErrorBox box;
    box.resize(600, 10);
    box.SetAutoHeight(true);
    box.show();
    const interfaces::TFormularzeZUV_ErrorRange ranges[] = {
        interfaces::er_High, interfaces::er_info, interfaces::er_Low, interfaces::er_Mid, interfaces::er_none};
    QStringList hidden;
    for (int i = 0; i < 300; ++i) {
        QString text = QStringLiteral("(poz.%1) Wartość w polu nie zgadza się z sumą pozycji powyżej").arg(i + 1);
        if (i % 7 == 0)
            text += QStringLiteral(" – szczegółowe wyjaśnienie: ").repeated(6);
        if (i % 5 == 0)
            text += QStringLiteral(" oraz z kwotą wykazaną w załączniku do zeznania");
        const QString id = QStringLiteral("D1#%1#err").arg(i);
        if (i % 11 == 0)
            hidden << id;
        box.AddError(id, text, ranges[i % 5],
                     i % 3 == 0 ? QStringLiteral("Opis rozszerzony błędu %1").arg(i) : QString(),
                     i % 2 == 0 ? QStringLiteral("D1#%1").arg(i + 1) : QString(), 0);
    }
    box.SetHideErrors(hidden.join(QStringLiteral("\r\n")));
    box.Arrange(); // warm-up: fonts and glyphs loaded once
    QApplication::processEvents();

    std::vector<double> times;
    size_t labels = 0;
    int height = 0;
    for (int run = 0; run < 25; ++run) {
        const auto start = std::chrono::steady_clock::now();
        box.Arrange();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        labels = box.Labels().size();
        height = box.height();
        // The labels of the run before go outside the measurement.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const bool complete = labels == size_t(300 - hidden.size()) && height > 0;
    std::printf("error box, 300 messages (%zu shown), 600 wide: median %.2f ms, fastest %.2f ms, slowest %.2f ms%s\n",
                labels, median, times.front(), times.back(), complete ? "" : " (LABELS MISSING)");
    std::printf("LATENCY errorbox_arrange_ms %.3f\n", median);
    platform::ResetServiceIf<editor::ITimerSource>(&timers);
    return complete ? 0 : 1;
}
