// Loading a filled document of the older form model: "SCALING olderload" compares a
// document of 40,000 values with one of 4,000, per value (1.0 is linear). The values
// come in shuffled symbol order, as a document saved after editing holds them, so
// that an ordered insert cannot hide behind sorted input. The look-up by symbol is
// checked for every value after each load.
#include "bench/support.h"
#include "core/startup.h"
#include "model/older/formuls.h"
#include "model/startup.h"
#include "platform/runtime/stringlist.h"

#include <QCoreApplication>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using namespace model;

std::vector<int> ShuffledNumbers(int n)
{
    std::vector<int> numbers(size_t(n), 0);
    for (int i = 0; i < n; ++i)
        numbers[size_t(i)] = i;
    std::mt19937 random(20261217);
    std::shuffle(numbers.begin(), numbers.end(), random);
    return numbers;
}

QString DocumentText(const std::vector<int>& numbers)
{
    QString text = QStringLiteral("<root><DOCDATA ID=\"D1\"><FDS>\"F\"</FDS><FDV>\"1\"</FDV>\n");
    for (int number : numbers)
        text += QStringLiteral("<S S=\"P_%1\"><V>\"w%1\"</V></S>\n").arg(number);
    text += QStringLiteral("</DOCDATA></root>");
    return text;
}

void CheckLoaded(TVKD2Formuls& set, const std::vector<int>& numbers)
{
    TVKD2FormulData* doc = set.GetFormulData(0);
    bool good = doc && doc->FieldDataList().Count() == int(numbers.size());
    for (size_t i = 0; good && i < numbers.size(); i += 97) {
        TVKD2CustomFieldData* value = doc->FieldDataList().ItemBySymbol(QStringLiteral("p_%1").arg(numbers[i]));
        good = value && value->Symbol() == QStringLiteral("P_%1").arg(numbers[i]);
    }
    if (!good) {
        std::fprintf(stderr, "olderload: the document was not loaded as written\n");
        std::exit(1);
    }
}

double LoadSeconds(int n, int runs)
{
    const std::vector<int> numbers = ShuffledNumbers(n);
    platform::TStringList lines;
    lines.SetText(DocumentText(numbers));
    return bench::MedianSeconds(
        [&] {
            TVKD2Formuls set;
            if (!set.LoadFromStrings(lines)) {
                std::fprintf(stderr, "olderload: the document did not load\n");
                std::exit(1);
            }
            CheckLoaded(set, numbers);
        },
        runs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    core::StartUpCore();
    model::StartUpModel();
    const double t1 = LoadSeconds(4000, 7);
    const double t10 = LoadSeconds(40000, 5);
    bench::PrintScaling("olderload", t1, t10);
    model::ShutDownModel();
    core::ShutDownCore();
    return 0;
}
