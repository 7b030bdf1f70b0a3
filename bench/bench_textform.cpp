// "RATIO textform": the text form of a 3,000-field document (about 150 KB) written
// with GetAsString and read back with SetAsString, against a reference doing the same
// conversions with the fastest standard means: the lines and their comma-separated,
// quoted items split by hand, every value converted by its field's kind (amounts and
// whole numbers by std::from_chars / std::to_chars, dates by QDate, texts, display
// texts and notes unquoted and quoted again) and the text written back. Both must
// read the same values and write the same text.
// "LATENCY textform_ms": the slower direction of ours, median milliseconds on the same
// document.
#include "bench/support.h"
#include "calc/document/tecla3document.h"
#include "calc/fields/datefield.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/numerfield.h"
#include "calc/fields/textfield.h"
#include "core/startup.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <charconv>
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

// What the reference read: every field's value, display text and note.
struct TReadValues
{
    std::vector<double> amounts;
    std::vector<int64_t> numbers;
    std::vector<int64_t> dates; // Julian days
    QStringList texts;
    QStringList notes;
    QHash<int, QString> shown; // by field number, where a display text is written
};

// The kind of field i, as NewDocument makes them.
enum class TKind { Amount, Number, Date, Text };
TKind KindOf(int nr)
{
    switch (nr % 10) {
    case 7:
        return TKind::Number;
    case 8:
        return TKind::Date;
    case 9:
        return TKind::Text;
    default:
        return TKind::Amount;
    }
}

const QString kDateFormat = QStringLiteral("yyyy~MM~dd");
constexpr char16_t kInternalDecimal = 0x00B7;

// The items of a value text: quoted ones with doubled quotes, separated by commas.
void SplitItems(QStringView text, QList<QString>& items)
{
    items.clear();
    qsizetype p = 0;
    const qsizetype n = text.size();
    while (p < n) {
        QString item;
        if (text[p] == u'"') {
            ++p;
            while (p < n) {
                if (text[p] == u'"') {
                    if (p + 1 < n && text[p + 1] == u'"') {
                        item += u'"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < n && text[p] != u',')
                ++p;
            item = text.mid(start, p - start).toString();
        }
        items.append(item);
        if (p < n && text[p] == u',')
            ++p;
    }
}

void AppendQuotedItem(QString& out, const QString& item)
{
    bool quote = false;
    for (const QChar c : item)
        if (c.unicode() <= u' ' || c == u',' || c == u'"') {
            quote = true;
            break;
        }
    if (!quote) {
        out += item;
        return;
    }
    out += u'"';
    for (const QChar c : item) {
        if (c == u'"')
            out += u'"';
        out += c;
    }
    out += u'"';
}

constexpr char16_t kInternalThousand = 0x00A0;

// An ASCII text of at most 63 characters as 8-bit, for the standard conversions; the
// internal thousands separator is left out.
int ToAscii(QStringView text, char* out)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size() && n < 63; ++i) {
        const char16_t c = text[i].unicode();
        if (c != kInternalThousand)
            out[n++] = c == kInternalDecimal ? '.' : char(c < 0x80 ? c : '?');
    }
    return n;
}

QString FromAscii(const char* begin, const char* end)
{
    QString out(qsizetype(end - begin), Qt::Uninitialized);
    for (qsizetype i = 0; begin + i < end; ++i)
        out[i] = begin[i] == '.' ? QChar(kInternalDecimal) : QChar(QLatin1Char(begin[i]));
    return out;
}

// The value item converted by the field's kind, read into values and written again.
QString ConvertValue(TKind kind, QStringView value, TReadValues* values)
{
    char ascii[64];
    char written[64];
    switch (kind) {
    case TKind::Amount: {
        const int n = ToAscii(value, ascii);
        double amount = 0;
        std::from_chars(ascii, ascii + n, amount);
        if (values)
            values->amounts.push_back(amount);
        const auto end = std::to_chars(written, written + sizeof written, amount, std::chars_format::fixed, 2);
        return FromAscii(written, end.ptr);
    }
    case TKind::Number: {
        const int n = ToAscii(value, ascii);
        int64_t number = 0;
        std::from_chars(ascii, ascii + n, number);
        if (values)
            values->numbers.push_back(number);
        // Whole numbers are written grouped by threes.
        const auto end = std::to_chars(written, written + sizeof written, number);
        const char* digits = written[0] == '-' ? written + 1 : written;
        QString out;
        if (digits != written)
            out += u'-';
        const qsizetype count = end.ptr - digits;
        for (qsizetype i = 0; i < count; ++i) {
            if (i > 0 && (count - i) % 3 == 0)
                out += QChar(kInternalThousand);
            out += QLatin1Char(digits[i]);
        }
        return out;
    }
    case TKind::Date: {
        const QDate date = QDate::fromString(value, kDateFormat);
        if (values)
            values->dates.push_back(date.toJulianDay());
        return date.toString(kDateFormat);
    }
    case TKind::Text:
        if (values)
            values->texts << value.toString();
        return value.toString();
    }
    return {};
}

// The reference: the text form read line by line and item by item, each value
// converted by its kind and each item written back; what it read goes to values.
QString ReferenceRoundTrip(const QString& text, TReadValues* values)
{
    QString out;
    out.reserve(text.size());
    QList<QString> items;
    qsizetype start = 0;
    bool first = true;
    while (start <= text.size()) {
        qsizetype stop = text.indexOf(QStringLiteral("\r\n"), start);
        if (stop < 0)
            stop = text.size();
        const QStringView line = QStringView(text).mid(start, stop - start);
        start = stop + 2;
        if (!first)
            out += QStringLiteral("\r\n");
        first = false;
        const qsizetype eq = line.indexOf(u'=');
        const QStringView name = line.left(eq);
        bool ok = false;
        const int nr = name.toInt(&ok);
        if (!ok) {
            out += line;
            continue;
        }
        out += line.left(eq + 1);
        SplitItems(line.mid(eq + 1), items);
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0)
                out += u',';
            const QString& item = items[i];
            QString converted;
            if (item.startsWith(QStringLiteral("V="))) {
                converted = QStringLiteral("V=") + ConvertValue(KindOf(nr), QStringView(item).mid(2), values);
            } else {
                converted = item;
                if (values && item.startsWith(QStringLiteral("N=")))
                    values->notes << item.mid(2);
                else if (values && item.startsWith(QStringLiteral("O=")))
                    values->shown.insert(nr, item.mid(2));
            }
            AppendQuotedItem(out, converted);
        }
    }
    return out;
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

void BM_TextFormReference(benchmark::State& state)
{
    TFixture& f = Fixture();
    for (auto _ : state) {
        const QString text = ReferenceRoundTrip(f.text, nullptr);
        benchmark::DoNotOptimize(text.size());
    }
}

// Both read the same values, display texts and notes (the reference's from the text,
// ours from the fields) and write the same text.
bool SameValues()
{
    TFixture& f = Fixture();
    f.target->SetAsString({}, {}, f.text);
    TReadValues reference;
    const QString theirs = ReferenceRoundTrip(f.text, &reference);
    TReadValues ours;
    for (int32_t i = 0; i < f.target->FieldCount(); ++i) {
        calc::TTecla3Field* field = f.target->Field(i);
        switch (KindOf(field->GetnrPola())) {
        case TKind::Amount:
            ours.amounts.push_back(double(field->GetAsKwota()));
            break;
        case TKind::Number:
            ours.numbers.push_back(field->GetAsNumer());
            break;
        case TKind::Date:
            ours.dates.push_back(QDate(1899, 12, 30).addDays(int64_t(field->GetAsData())).toJulianDay());
            break;
        case TKind::Text:
            ours.texts << field->GetAsTekst();
            break;
        }
        if (!field->GetNotes().isEmpty())
            ours.notes << field->GetNotes();
        // Where no display text is written, the field shows its value's text.
        const QString shown = reference.shown.value(field->GetnrPola(), field->GetAsTekst());
        if (field->GetTekstWyswietlany() != shown)
            ours.shown.insert(field->GetnrPola(), field->GetTekstWyswietlany());
    }
    const bool same = ours.amounts == reference.amounts && ours.numbers == reference.numbers
        && ours.dates == reference.dates && ours.texts == reference.texts && ours.notes == reference.notes
        && ours.shown.isEmpty();
    if (!same) {
        std::fprintf(stderr, "values differ: %zu/%zu amounts, %zu/%zu numbers, %zu/%zu dates, %lld/%lld texts, "
                             "%lld/%lld notes, %lld display texts\n",
                     ours.amounts.size(), reference.amounts.size(), ours.numbers.size(), reference.numbers.size(),
                     ours.dates.size(), reference.dates.size(), static_cast<long long>(ours.texts.size()),
                     static_cast<long long>(reference.texts.size()), static_cast<long long>(ours.notes.size()),
                     static_cast<long long>(reference.notes.size()), static_cast<long long>(ours.shown.size()));
        return false;
    }
    const QString again = f.target->GetAsString({}, {});
    if (again != f.text || theirs != f.text) {
        std::fprintf(stderr, "%s\n---\n%s\n---\n%s\n", qPrintable(f.text.left(600)), qPrintable(again.left(600)),
                     qPrintable(theirs.left(600)));
        return false;
    }
    return true;
}

} // namespace

BENCHMARK(BM_TextFormOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextFormReference)->Unit(benchmark::kMillisecond);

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
            bench::AddRatio("textform", "BM_TextFormOurs", "BM_TextFormReference");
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
