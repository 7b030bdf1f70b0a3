// "RATIO textform": the text form of a 3,000-field document (about 150 KB) written
// with GetAsString and read back with SetAsString, against the same lines split and
// joined with QString::split / QStringList::join and each amount converted with
// QLocale::toDouble / toString (the values of both are checked to agree).
// "LATENCY textform_ms": the slower direction of ours, median milliseconds on the same
// document.
#include "bench/support.h"
#include "calc/document/tecla3document.h"
#include "calc/fields/datefield.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/numerfield.h"
#include "calc/fields/textfield.h"
#include "core/startup.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using platform::IntfPtr;

constexpr int kFields = 3000;

template <class T>
T* AddField(calc::document::TTecla3Fields& doc, uint16_t nr)
{
    IntfPtr<T> field(core::New<T>(&doc));
    field->SetnrPola(nr);
    field->SetRObject(&doc.Settings());
    doc.AddField(field.Get());
    return field.Get();
}

// Seven amounts in ten fields, then numbers, dates and texts; every fifth field has a
// note.
IntfPtr<calc::document::TTecla3Fields> NewDocument(bool filled)
{
    IntfPtr<calc::document::TTecla3Fields> doc(core::New<calc::document::TTecla3Fields>());
    doc->SetDecimalSeparator(u',');
    for (int i = 1; i <= kFields; ++i) {
        calc::TTecla3Field* field = nullptr;
        switch (i % 10) {
        case 7:
            field = AddField<calc::TNumerField>(*doc, uint16_t(i));
            if (filled)
                field->SetAsNumer(i * 37);
            break;
        case 8: {
            auto* date = AddField<calc::TDataField>(*doc, uint16_t(i));
            date->SetFormatDaty(QStringLiteral("dd.MM.yyyy"));
            date->SetSeparatorDaty(u'.');
            field = date;
            if (filled)
                field->SetAsData(44000 + i % 900);
            break;
        }
        case 9:
            field = AddField<calc::TTekstField>(*doc, uint16_t(i));
            if (filled)
                field->SetAsTekst(QStringLiteral("Drugi Urząd Skarbowy Warszawa-Śródmieście, ul. Lindleya 14, pokój ")
                                  + QString::number(i));
            break;
        default: {
            auto* amount = AddField<calc::TKwotaField>(*doc, uint16_t(i));
            amount->SetDec(2);
            field = amount;
            if (filled)
                field->SetAsKwota(i * 1234.5L + 0.25L);
            break;
        }
        }
        if (filled && i % 5 == 0)
            field->SetNotes(QStringLiteral("uwaga do pola ") + QString::number(i) + QStringLiteral(": sprawdzić"));
    }
    return doc;
}

struct TFixture
{
    IntfPtr<calc::document::TTecla3Fields> source = NewDocument(true);
    IntfPtr<calc::document::TTecla3Fields> target = NewDocument(false);
    QString text = source->GetAsString({}, {});
};

TFixture& Fixture()
{
    static TFixture fixture;
    return fixture;
}

// The amount of a value text "V=...," in the internal format, as a locale reads it.
const QLocale& CLocale()
{
    static const QLocale locale = [] {
        QLocale l(QLocale::C);
        l.setNumberOptions(QLocale::OmitGroupSeparator);
        return l;
    }();
    return locale;
}

// The reference: the lines split and joined by Qt, each amount read and written by
// QLocale; the amounts it read are returned for the check.
QString ReferenceRoundTrip(const QString& text, std::vector<double>* amounts)
{
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    QStringList out;
    out.reserve(lines.size());
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        QString value = line.mid(eq + 1);
        if (value.startsWith(QStringLiteral("V=")) && line.size() > 1) {
            qsizetype end = value.indexOf(u',');
            if (end < 0)
                end = value.size();
            QString number = value.mid(2, end - 2);
            // Amounts are the values with a decimal separator.
            bool ok = number.contains(QChar(0x00B7));
            number.replace(QChar(0x00B7), u'.');
            const double amount = ok ? CLocale().toDouble(number, &ok) : 0;
            if (ok) {
                if (amounts)
                    amounts->push_back(amount);
                QString written = CLocale().toString(amount, 'f', 2);
                written.replace(u'.', QChar(0x00B7));
                value = QStringLiteral("V=") + written + value.mid(end);
            }
        }
        out << line.left(eq + 1) + value;
    }
    return out.join(QStringLiteral("\r\n"));
}

void BM_TextFormOurs(benchmark::State& state)
{
    TFixture& f = Fixture();
    for (auto _ : state) {
        const QString text = f.source->GetAsString({}, {});
        f.target->SetAsString({}, {}, text);
        benchmark::DoNotOptimize(text.size());
    }
}

void BM_TextFormQt(benchmark::State& state)
{
    TFixture& f = Fixture();
    for (auto _ : state) {
        const QString text = ReferenceRoundTrip(f.text, nullptr);
        benchmark::DoNotOptimize(text.size());
    }
}

// Both read the same amounts: the reference's from the text, ours from the fields.
bool SameValues()
{
    TFixture& f = Fixture();
    f.target->SetAsString({}, {}, f.text);
    std::vector<double> reference;
    ReferenceRoundTrip(f.text, &reference);
    std::vector<double> ours;
    for (int32_t i = 0; i < f.target->FieldCount(); ++i) {
        calc::TTecla3Field* field = f.target->Field(i);
        if (field->ValueType() == interfaces::vt_Currency)
            ours.push_back(double(field->GetAsKwota()));
    }
    if (ours.size() != reference.size()) {
        std::fprintf(stderr, "%zu amounts against %zu\n%s\n", ours.size(), reference.size(),
                     qPrintable(f.text.left(400)));
        return false;
    }
    for (size_t i = 0; i < ours.size(); ++i)
        if (std::abs(ours[i] - reference[i]) > 0.001)
            return false;
    const QString again = f.target->GetAsString({}, {});
    if (again != f.text) {
        std::fprintf(stderr, "%s\n---\n%s\n", qPrintable(f.text.left(600)), qPrintable(again.left(600)));
        return false;
    }
    return true;
}

} // namespace

BENCHMARK(BM_TextFormOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextFormQt)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    core::StartUpCore();
    int rc = 0;
    {
        TFixture& f = Fixture();
        if (!SameValues()) {
            std::fprintf(stderr, "the text form and the reference disagree\n");
            rc = 1;
        } else {
            bench::AddRatio("textform", "BM_TextFormOurs", "BM_TextFormQt");
            rc = bench::RunAndReport(argc, argv);
            const double write =
                bench::MedianSeconds([&] { benchmark::DoNotOptimize(f.source->GetAsString({}, {}).size()); }, 21);
            const double read = bench::MedianSeconds([&] { f.target->SetAsString({}, {}, f.text); }, 21);
            std::printf("LATENCY textform_ms %.3f\n", std::max(write, read) * 1000);
            std::printf("(GetAsString %.3f ms, SetAsString %.3f ms; %d fields, %lld bytes as UTF-8)\n", write * 1000,
                        read * 1000, kFields, static_cast<long long>(f.text.toUtf8().size()));
        }
        f.source = nullptr;
        f.target = nullptr;
    }
    core::ShutDownCore();
    return rc;
}
