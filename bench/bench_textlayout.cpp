// Recording a generated page of text elements (300 labels, 150 cell labels of 12
// cells, 50 memos of three lines) on the installed fonts, each element laid out anew,
// against the same work done plainly: each string measured from a table of character
// advances kept per face and height (as our layout measures, without shaping), and a
// drawing record holding a copy of the text appended to a list.
#include "bench/support.h"
#include "model/older/attributes.h"
#include "model/older/textelements.h"
#include "render/canvas/canvas.h"
#include "render/display/metagraphic.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace model;

constexpr int kLabels = 300;
constexpr int kCellLabels = 150;
constexpr int kCells = 12;
constexpr int kMemos = 50;

const char16_t* const kWords[] = {u"Przychód", u"zwolniony", u"podatek", u"należny",   u"koszty", u"uzyskania",
                                  u"dochód",   u"strata",    u"składki", u"zdrowotne", u"ulga",   u"odliczenia"};

QString Words(uint32_t seed, int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        if (i > 0)
            text += u' ';
        text += QString::fromUtf16(kWords[(seed >> 16) % std::size(kWords)]);
    }
    return text;
}

struct TPage
{
    std::vector<std::unique_ptr<TVKD2TextElement>> elements;
    QStringList strings; // what each element draws, for the reference
    int characters = 0; // characters drawn
};

// Three logical fonts: the heights of the rectangles repeat.
constexpr int kHeights[] = {300, 350, 420};

std::unique_ptr<TPage> MakePage()
{
    auto page = std::make_unique<TPage>();
    auto add = [&page](TVKD2TextElement* e, const QString& text) {
        e->AddAttribute(new TVKD2Font(nullptr));
        e->SetText(text);
        page->elements.emplace_back(e);
    };
    for (int i = 0; i < kLabels; ++i) {
        const int h = kHeights[i % 3];
        const int x = 1000 + (i % 4) * 4500;
        const int y = 1000 + (i / 4) * 400;
        auto* label = new TVKD2LabelElement(nullptr);
        label->SetXY({TPoint{x, y}, TPoint{x + 4000 + (i % 5) * 100, y + h - 1}});
        const QString text = Words(uint32_t(i), 2 + i % 4);
        add(label, text);
        page->strings << text;
        page->characters += int(text.size());
    }
    for (int i = 0; i < kCellLabels; ++i) {
        auto* cells = new TVKD2CellLabelElement(nullptr);
        TPoints xy{TPoint{450, kHeights[i % 3]}};
        for (int c = 0; c < kCells; ++c)
            xy.push_back(TPoint{1000 + c * 450, 1000 + i * 500});
        cells->SetXY(xy);
        cells->SetTruncate(true);
        cells->SetAlign(1);
        const QString text = QString::number(1000000 + i * 7919);
        add(cells, text);
        page->strings << text;
        page->characters += int(text.size());
    }
    for (int i = 0; i < kMemos; ++i) {
        auto* memo = new TVKD2MemoElement(nullptr);
        const int y = 1000 + i * 1500;
        memo->SetXY({TPoint{1000, y}, TPoint{9000, y + 1199}});
        memo->SetDefLineCount(3);
        memo->SetAlign(i % 4);
        memo->SetMargin(0, 100);
        memo->SetMargin(1, 100);
        QStringList lines;
        for (int l = 0; l < 3; ++l)
            lines << Words(uint32_t(i * 3 + l), 4 + (i + l) % 3);
        add(memo, lines.join(QLatin1String("\r\n")));
        for (const QString& line : lines) {
            page->strings << line;
            page->characters += int(line.size());
        }
    }
    return page;
}

// Our recording: every element laid out and recorded anew.
struct TOurs
{
    std::unique_ptr<TPage> page = MakePage();
    TVKD2CustomCanvas canvas;
    TVKD2MetaGraphic g;
    TPaintParams params;

    TOurs()
    {
        g.SetCanvas(&canvas);
        params.MetaGraphic = &g;
    }
    ~TOurs() { g.SetCanvas(nullptr); }

    void Record()
    {
        g.Clear();
        for (const auto& e : page->elements) {
            e->Exclude(bgs_transform);
            e->Paint(&params);
        }
    }

    int DrawnCharacters() const
    {
        int n = 0;
        for (int i = 0; i < g.Count(); ++i)
            if (auto* t = dynamic_cast<TMetaTextOut*>(g.Records(i)))
                n += int(t->FText.size());
        return n;
    }
};

// The reference: each string measured with the advances of the face and height its
// element uses, and recorded.
struct TReference
{
    std::unique_ptr<TPage> page = MakePage();
    std::vector<QFont> fonts;

    TReference()
    {
        std::vector<int> sizes; // one table of advances per face and height
        for (const TVKD2TextElement* e : Elements()) {
            fonts.push_back(FontOf(*e));
            metrics.emplace_back(fonts.back());
            const auto at = std::find(sizes.begin(), sizes.end(), fonts.back().pixelSize());
            table.push_back(int(at - sizes.begin()));
            if (at == sizes.end())
                sizes.push_back(fonts.back().pixelSize());
        }
        advances.resize(sizes.size());
    }
    std::vector<const TVKD2TextElement*> Elements() const
    {
        std::vector<const TVKD2TextElement*> all;
        for (const auto& e : page->elements)
            all.push_back(e.get());
        return all;
    }
    static QFont FontOf(const TVKD2TextElement& e)
    {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(std::max(1, e.FontHeight() / (e.LineCount() > 0 ? e.LineCount() : 1)));
        return font;
    }

    struct TRecord
    {
        QString text;
        int font;
        qreal width;
    };

    int Layout()
    {
        records.clear();
        int characters = 0;
        int s = 0;
        for (size_t i = 0; i < page->elements.size(); ++i) {
            const int lines = dynamic_cast<const TVKD2MemoElement*>(page->elements[i].get()) ? 3 : 1;
            QHash<char16_t, qreal>& widths = advances[size_t(table[i])];
            for (int l = 0; l < lines; ++l, ++s) {
                const QString& text = page->strings[s];
                qreal width = 0;
                for (const QChar c : text) {
                    auto it = widths.find(c.unicode());
                    if (it == widths.end())
                        it = widths.insert(c.unicode(), metrics[i].horizontalAdvance(c));
                    width += it.value();
                }
                records.push_back({text, int(i), width});
                characters += int(records.back().text.size());
            }
        }
        return characters;
    }

    std::vector<QFontMetricsF> metrics;
    std::vector<int> table; // element → its table of advances
    std::vector<QHash<char16_t, qreal>> advances; // kept between layouts, as our caches are
    std::vector<TRecord> records;
};

void BM_TextElementsRecording(benchmark::State& state)
{
    TOurs ours;
    bool warm = false;
    bench::WarmUpOnce(warm, [&] { ours.Record(); });
    for (auto _ : state) {
        ours.Record();
        benchmark::DoNotOptimize(ours.g.Count());
    }
}

void BM_CachedAdvances(benchmark::State& state)
{
    TReference reference;
    bool warm = false;
    bench::WarmUpOnce(warm, [&] { reference.Layout(); });
    for (auto _ : state)
        benchmark::DoNotOptimize(reference.Layout());
}

BENCHMARK(BM_TextElementsRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CachedAdvances)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    {
        TOurs ours;
        ours.Record();
        TReference reference;
        const int laidOut = reference.Layout();
        if (ours.DrawnCharacters() != ours.page->characters || laidOut != reference.page->characters) {
            std::fprintf(stderr, "textlayout: drawn %d and laid out %d characters of %d\n", ours.DrawnCharacters(),
                         laidOut, ours.page->characters);
            return 1;
        }
    }
    bench::AddRatio("textlayout", "BM_TextElementsRecording", "BM_CachedAdvances");
    return bench::RunAndReport(argc, argv);
}
