// The value list of a municipality field: 20,000 lines ("name=code"), refilled for a
// typed phrase as the search delay ends, in list mode (flat lines) and in tree mode
// (16 voivodeships, their counties, the municipalities indented under them). Each
// refill is checked against a plain filter of the same lines. "LATENCY
// choicefilter_ms": the larger of the two modes' median wall times of one refill over
// 25 runs per phrase. The target is 16 ms (one frame).
#include "editor/controls/listbox.h"
#include "editor/controls/timersource.h"
#include "editor/controls/treeview.h"
#include "editor/windows/choicewindow.h"
#include "platform/runtime/services.h"

#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

const char16_t* const kStems[] = {u"Nowa",    u"Stara",   u"Wola",      u"Góra",  u"Łęka",      u"Brzeg",   u"Żabno",
                                  u"Sośnica", u"Dąbrowa", u"Kościelna", u"Rzeka", u"Zawada",    u"Przyłęk", u"Młyn",
                                  u"Ślęza",   u"Piaski",  u"Lipnik",    u"Borek", u"Wierzbica", u"Grodzisk"};
const char16_t* const kEnds[] = {u"Wielka",    u"Mała", u"Górna", u"Dolna", u"Szlachecka",
                                 u"Kościelna", u"Nowa", u"Stara", u"Leśna", u"Polna"};

QString MunicipalityName(int i)
{
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromUtf16(kStems[i % 20]), QString::fromUtf16(kEnds[(i / 20) % 10]))
        .arg(i / 200 + 1);
}

// The municipalities matching the phrase, counted the plain way.
int ReferenceHits(const QStringList& Names, const QString& Phrase)
{
    const QString upper = Phrase.toUpper();
    int hits = 0;
    for (const QString& name : Names)
        if (name.toUpper().contains(upper))
            ++hits;
    return hits;
}

int CountTreeLeaves(const QTreeWidgetItem* Item)
{
    if (Item->childCount() == 0)
        return 1;
    int leaves = 0;
    for (int i = 0; i < Item->childCount(); ++i)
        leaves += CountTreeLeaves(Item->child(i));
    return leaves;
}

double Median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    editor::TManualTimerSource timers;
    platform::InstallService<editor::ITimerSource>(&timers);

    QStringList names;
    QStringList flat;
    QStringList tree;
    for (int i = 0; i < 20000; ++i) {
        names << MunicipalityName(i);
        flat << QStringLiteral("%1=%2").arg(names.last()).arg(100000 + i);
    }
    // Voivodeships and counties are headings: their lines have no code.
    for (int i = 0; i < 20000; ++i) {
        if (i % 1250 == 0)
            tree << QStringLiteral("Województwo %1=").arg(i / 1250 + 1);
        if (i % 50 == 0)
            tree << QStringLiteral(" powiat %1=").arg(i / 50 + 1);
        tree << QStringLiteral("  %1").arg(flat.at(i));
    }
    const QStringList phrases{QStringLiteral("łęka"), QStringLiteral("nowa wielka"), QStringLiteral("góra dolna 1"),
                              QStringLiteral("sośnica")};

    bool equal = true;
    double medians[2] = {0, 0};
    for (int mode = 0; mode < 2; ++mode) {
        editor::TFMOknoWyboru window;
        window.SetCaption_Value(true);
        window.SetItems(mode == 0 ? flat : tree);
        std::vector<double> times;
        for (int run = 0; run < 25; ++run)
            for (const QString& phrase : phrases) {
                window.eSzukaj->blockSignals(true);
                window.eSzukaj->setText(phrase);
                window.eSzukaj->blockSignals(false);
                const auto start = std::chrono::steady_clock::now();
                window.Refill();
                const auto end = std::chrono::steady_clock::now();
                times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
                const int expected = ReferenceHits(names, phrase);
                int shown = 0;
                if (mode == 0) {
                    shown = window.ListBox->count();
                } else {
                    for (int i = 0; i < window.TreeView->topLevelItemCount(); ++i)
                        shown += CountTreeLeaves(window.TreeView->topLevelItem(i));
                }
                if (shown != expected) {
                    std::printf("%s mode, \"%s\": %d shown, %d expected\n", mode == 0 ? "list" : "tree",
                                qPrintable(phrase), shown, expected);
                    equal = false;
                }
            }
        medians[mode] = Median(times);
    }
    std::printf("choice window, 20000 lines, refill for a phrase: list %.2f ms, tree %.2f ms (median)%s\n", medians[0],
                medians[1], equal ? "" : " (RESULTS DIFFER)");
    std::printf("LATENCY choicefilter_ms %.3f\n", std::max(medians[0], medians[1]));
    platform::ResetServiceIf<editor::ITimerSource>(&timers);
    return equal ? 0 : 1;
}
