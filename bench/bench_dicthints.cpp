// The phrases a text field is offered while the user types: one field whose data link
// stands for three dictionaries of 5,000 phrases each (a third of them shared with the
// dictionary before), merged in order with each phrase once. "LATENCY dicthints_ms":
// the median wall time of one field's phrases over 25 calls on the real dictionaries
// table of a text database, after one warm-up call. The target is 5 ms. The result is
// checked against a direct merge of the same phrases.
#include "app/dialogs/slownikform.h"
#include "app/startup.h"
#include "core/base/interfacedobject.h"
#include "core/ini/fastinifile.h"
#include "platform/runtime/services.h"
#include "store/manager/dbmanager.h"
#include "store/settings/parametryaplikacji.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir root;
    qputenv("FZ_REGISTRY_DIR", QFile::encodeName(root.filePath(QStringLiteral("registry"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    store::TSettingsLocation location;
    location.ProgramFile = root.filePath(QStringLiteral("formularze"));
    store::TParametryAplikacji settings(false, core::TFastMemIniFile::CreateFromString(QString()), location);
    platform::InstallService<store::TParametryAplikacji>(&settings);
    app::StartUp();
    const QString data = root.filePath(QStringLiteral("dane"));
    QDir().mkpath(data);
    const QString name = QStringLiteral("FendoZUV.DTA");
    auto manager = core::NewIntf<interfaces::IFormularzeZUV_DBManager, store::TFormularzeZUV_DBManager>(
        name, data, name, data, name, data, false, false, false);
    auto dictionaries = manager->GetDictionaryFile(QString(), QString());

    const QStringList symbols{QStringLiteral("NAZWISKA"), QStringLiteral("FIRMY"), QStringLiteral("ADRESY")};
    QList<QStringList> phrases;
    for (int d = 0; d < symbols.size(); ++d) {
        QStringList list;
        for (int i = 0; i < 5000; ++i) {
            // A third of each dictionary repeats the one before in other letter case.
            const int n = (i % 3 == 0 && d > 0) ? i : d * 100000 + i;
            const QString phrase = QStringLiteral("Fraza %1 ulica Długa %2").arg(n).arg(n % 97);
            list.append(i % 3 == 0 && d > 0 ? phrase.toUpper() : phrase);
        }
        phrases.append(list);
        dictionaries->AddStrings(symbols[d], list.join(QStringLiteral("\r\n")));
    }
    manager->Flush();

    // The reference: the stored phrases merged directly.
    QStringList expected;
    QSet<QString> taken;
    for (const QString& symbol : symbols) {
        bool ws = false;
        for (const QString& phrase :
             dictionaries->GetStrings(symbol, ws).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            if (!taken.contains(phrase.toCaseFolded())) {
                taken.insert(phrase.toCaseFolded());
                expected.append(phrase);
            }
    }

    const QString link = symbols.join(QLatin1Char(','));
    QString strings;
    bool exists = false;
    bool separate = true;
    app::PagesViewerGetDictionaryStrings(dictionaries.Get(), QStringLiteral("PDR-1"), exists, separate, strings, link,
                                         QStringLiteral("P7"));
    std::vector<double> times;
    bool equal = true;
    for (int run = 0; run < 25; ++run) {
        QElapsedTimer timer;
        timer.start();
        app::PagesViewerGetDictionaryStrings(dictionaries.Get(), QStringLiteral("PDR-1"), exists, separate, strings,
                                             link, QStringLiteral("P7"));
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        equal = equal && exists && strings.split(QStringLiteral("\r\n")) == expected;
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("one field's phrases, 3 dictionaries of 5,000 (%lld phrases offered): median %.3f ms, fastest %.3f ms, "
                "slowest %.3f ms%s\n",
                static_cast<long long>(expected.size()), median, times.front(), times.back(),
                equal ? "" : " (RESULTS DIFFER)");
    std::printf("LATENCY dicthints_ms %.3f\n", median);

    dictionaries = nullptr;
    manager = nullptr;
    app::ShutDown();
    platform::ResetService<store::TParametryAplikacji>();
    return equal ? 0 : 1;
}
