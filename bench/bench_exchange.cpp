// The data exchange: loading an exchange file of version 3 (200 forms of 300 fields)
// into the object model and reading every field's value, against libxml2 parsing the
// same bytes and walking every node, reading its attributes and text; and the look-up
// of a field by symbol inside its form, measured per look-up over forms of 300 and of
// 3,000 fields (a form's own size is what a look-up could grow with); and reading an
// exchange file of 100,000 small forms against one of 10,000, per form ("SCALING
// exchangeread": 1.0 means a form costs the same however many the file holds).

#include "bench/support.h"
#include "platform/runtime/datetime.h"
#include "store/exchange/dataformrw.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using platform::IntfPtr;
using store::TDataFieldRW;
using store::TDataFormReadWrite;
using store::TDataFormRW;
using VT = interfaces::TDataFormReadWrite_ValueType;

constexpr int kForms = 200;
constexpr int kFields = 300;
// The look-up's forms: their number stays, their fields grow.
constexpr int kLookupForms = 20;

QString Symbol(int field)
{
    return QStringLiteral("P_%1").arg(field + 1);
}

// A container of forms whose fields hold texts, amounts, numbers and dates.
IntfPtr<TDataFormReadWrite> MakeContainer(int forms, int fields, bool longTexts)
{
    IntfPtr<TDataFormReadWrite> c(core::New<TDataFormReadWrite>(false, 3));
    const QString phrase = QStringLiteral("Zażółć gęślą jaźń – dochód z pracy najemnej, umowy zlecenia i o dzieło, "
                                          "przychody z praw autorskich oraz z działalności wykonywanej osobiście, "
                                          "najem, dzierżawa i inne umowy o podobnym charakterze ");
    const platform::TDateTime created = platform::EncodeDate(2024, 3, 5);
    for (int f = 0; f < forms; ++f) {
        TDataFormRW* form = c->NewFormObject(QStringLiteral("FORM-%1").arg(f, 5, 10, QChar(u'0')), created, 3);
        form->SetFormSymbol(QStringLiteral("PIT-%1").arg(f % 7));
        form->SetUserCaption(QStringLiteral("Zeznanie %1").arg(f));
        for (int i = 0; i < fields; ++i) {
            QString value;
            VT type = VT::vt_Text;
            switch (i % 4) {
            case 0:
                value = longTexts ? phrase + QString::number(f * fields + i) : QString::number(i);
                break;
            case 1:
                type = VT::vt_Currency;
                value = QStringLiteral("%1·%2").arg(f * 1000 + i).arg(i % 100, 2, 10, QChar(u'0'));
                break;
            case 2:
                type = VT::vt_Int;
                value = QString::number(i * 37 + f);
                break;
            default:
                type = VT::vt_Date;
                value = QStringLiteral("2024-%1-%2")
                            .arg(1 + i % 12, 2, 10, QChar(u'0'))
                            .arg(1 + i % 28, 2, 10, QChar(u'0'));
            }
            auto field = form->AddField(Symbol(i), QStringLiteral("T%1").arg(i), value, type);
            field->SetValueExists(true);
            if (longTexts && i % 4 == 0) {
                field->SetInputText(value.left(40));
                field->SetInputTextExists(true);
                field->SetOutputText(value.left(80));
                field->SetOutputTextExists(true);
            }
        }
    }
    return c;
}

struct Input
{
    QTemporaryDir dir;
    QString path;
    QByteArray bytes;
};

const Input& TheInput()
{
    static Input* input = [] {
        auto* in = new Input;
        in->path = in->dir.filePath(QStringLiteral("wymiana.xml"));
        if (!MakeContainer(kForms, kFields, true)->SaveToFile(in->path))
            std::abort();
        QFile f(in->path);
        if (!f.open(QIODevice::ReadOnly))
            std::abort();
        in->bytes = f.readAll();
        return in;
    }();
    return *input;
}

// Ours: the file into the object model, then every field's value read.
QStringList LoadOurs(bool collect, qint64& total)
{
    QStringList values;
    IntfPtr<TDataFormReadWrite> c(core::New<TDataFormReadWrite>(false, 3));
    if (c->LoadFromFile(TheInput().path) != kForms)
        std::abort();
    for (int f = 0; f < c->FormCount(); ++f) {
        TDataFormRW* form = c->GetFormObject(f);
        for (int i = 0; i < form->DataFieldCount(); ++i) {
            const QString value = form->GetDataFieldObject(i)->GetAsText();
            total += value.size();
            if (collect)
                values.append(value);
        }
    }
    return values;
}

// The reference: the same bytes through xmlReadMemory, every node walked, its
// attributes and its text read; the values are the text of the "value" elements.
QStringList WalkLibxml2(bool collect, qint64& total)
{
    QStringList values;
    QFile file(TheInput().path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray bytes = file.readAll();
    xmlDocPtr doc =
        xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    if (!doc)
        std::abort();
    size_t attributes = 0;
    // Depth first, in document order.
    std::vector<xmlNodePtr> stack{xmlDocGetRootElement(doc)};
    while (!stack.empty()) {
        xmlNodePtr node = stack.back();
        stack.pop_back();
        if (node->next)
            stack.push_back(node->next);
        if (node->type != XML_ELEMENT_NODE)
            continue;
        for (xmlAttrPtr a = node->properties; a; a = a->next)
            if (a->children && a->children->content)
                attributes += std::strlen(reinterpret_cast<const char*>(a->children->content));
        xmlNodePtr text = node->children;
        if (text && !text->next && (text->type == XML_TEXT_NODE || text->type == XML_CDATA_SECTION_NODE)) {
            const char* content = reinterpret_cast<const char*>(text->content);
            if (std::strcmp(reinterpret_cast<const char*>(node->name), "value") == 0) {
                const QString value = QString::fromUtf8(content);
                total += value.size();
                if (collect)
                    values.append(value);
            } else {
                attributes += std::strlen(content);
            }
        } else if (node->children) {
            stack.push_back(node->children);
        }
    }
    benchmark::DoNotOptimize(attributes);
    xmlFreeDoc(doc);
    return values;
}

void BM_ExchangeLoad_Ours(benchmark::State& state)
{
    for (auto _ : state) {
        qint64 total = 0;
        LoadOurs(false, total);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * TheInput().bytes.size());
}

void BM_ExchangeLoad_Libxml2(benchmark::State& state)
{
    for (auto _ : state) {
        qint64 total = 0;
        WalkLibxml2(false, total);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * TheInput().bytes.size());
}

BENCHMARK(BM_ExchangeLoad_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExchangeLoad_Libxml2)->Unit(benchmark::kMillisecond);

// Both sides read the same values, in the same order.
void CheckSameValues()
{
    qint64 ours = 0, reference = 0;
    const QStringList a = LoadOurs(true, ours);
    const QStringList b = WalkLibxml2(true, reference);
    if (a.size() != kForms * kFields || a != b) {
        for (qsizetype i = 0; i < qMin(a.size(), b.size()); ++i)
            if (a[i] != b[i]) {
                std::fprintf(stderr, "value %lld: \"%s\" and \"%s\"\n", static_cast<long long>(i),
                             a[i].toUtf8().constData(), b[i].toUtf8().constData());
                break;
            }
        std::fprintf(stderr, "exchangeload: the values differ (%lld and %lld values)\n",
                     static_cast<long long>(a.size()), static_cast<long long>(b.size()));
        std::exit(1);
    }
}

// Seconds for every field of every form found by its symbol.
double LookupSeconds(int fields)
{
    IntfPtr<TDataFormReadWrite> c = MakeContainer(kLookupForms, fields, false);
    QStringList symbols;
    for (int i = 0; i < fields; ++i)
        symbols.append(Symbol(fields - 1 - i)); // not in list order
    const double seconds = bench::MedianSeconds(
        [&] {
            size_t found = 0;
            for (int f = 0; f < c->FormCount(); ++f) {
                TDataFormRW* form = c->GetFormObject(f);
                for (const QString& symbol : symbols)
                    found += form->FindDataField(symbol) ? 1 : 0;
            }
            if (found != size_t(kLookupForms) * fields)
                std::abort();
        },
        5);
    return seconds;
}

// A file of small forms (three fields each) for the reading scale.
QString WriteSmallForms(const QTemporaryDir& dir, int forms)
{
    IntfPtr<TDataFormReadWrite> c(core::New<TDataFormReadWrite>(false, 3));
    for (int f = 0; f < forms; ++f) {
        TDataFormRW* form = c->NewFormObject(QStringLiteral("DOC-%1").arg(f), platform::EncodeDate(2024, 3, 5), 3);
        form->SetFormSymbol(QStringLiteral("PIT-%1").arg(f % 7));
        for (int i = 0; i < 3; ++i)
            form->AddField(Symbol(i), QString(), QString::number(f * 3 + i), VT::vt_Int)->SetValueExists(true);
    }
    const QString path = dir.filePath(QStringLiteral("forms-%1.xml").arg(forms));
    if (!c->SaveToFile(path))
        std::abort();
    return path;
}

// Seconds to read the file into the object model; the forms read are checked: their
// count, their order, their fields and each found by its ID.
double ReadSeconds(int forms)
{
    QTemporaryDir dir;
    const QString path = WriteSmallForms(dir, forms);
    const double seconds = bench::MedianSeconds(
        [&] {
            IntfPtr<TDataFormReadWrite> c(core::New<TDataFormReadWrite>(false, 3));
            if (c->LoadFromFile(path) != forms)
                std::abort();
            for (int f = 0; f < forms; f += forms / 100) {
                const QString id = QStringLiteral("DOC-%1").arg(f);
                if (c->GetFormObject(f)->GetID() != id || c->FindForm(id) != c->GetFormObject(f)
                    || c->GetFormObject(f)->DataFieldCount() != 3)
                    std::abort();
            }
        },
        3);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    std::printf("exchangeload input: %lld bytes, %d forms of %d fields\n",
                static_cast<long long>(TheInput().bytes.size()), kForms, kFields);
    CheckSameValues();
    bench::AddRatio("exchangeload", "BM_ExchangeLoad_Ours", "BM_ExchangeLoad_Libxml2");
    const int result = bench::RunAndReport(argc, argv);
    // Ten times the fields is ten times the look-ups: the figure is the ratio of the
    // times per look-up.
    bench::PrintScaling("exchangelookup", LookupSeconds(kFields), LookupSeconds(kFields * 10));
    // Ten times the forms: the figure is the ratio of the times per form.
    bench::PrintScaling("exchangeread", ReadSeconds(10000), ReadSeconds(100000));
    return result;
}
