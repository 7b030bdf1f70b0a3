// Recording a generated page of text elements (300 labels, 150 cell labels of 12
// cells, 50 memos of three lines) on the installed fonts, each element laid out anew,
// against the same layout done plainly from the same elements with tables of
// unscaled advances (see TReference). Before timing, both sides must have recorded
// the same lines and cells at the same points with the same advances, and the same
// font changes (the fitted widths of memos and cells among them).
#include "bench/support.h"
#include "model/older/attributes.h"
#include "model/older/textelements.h"
#include "render/canvas/canvas.h"
#include "render/display/metagraphic.h"
#include "render/geometry/geometry.h"
#include "render/text/fontresolve.h"

#include <QGuiApplication>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace model;

constexpr int kLabels = 300;
constexpr int kCellLabels = 150;
constexpr int kCells = 12;
constexpr int kMemos = 50;

// Letters such as the ż of "należny" (U+017C) and the ł of "składki" (U+0142) lie above code 255,
// so the page also uses the reference's map of higher characters and not just its table of the
// first 256.
const char16_t* const kWords[] = {u"Przychód", u"zwolniony", u"podatek", u"należny",   u"koszty", u"uzyskania",
                                  u"dochód",   u"strata",    u"składki", u"zdrowotne", u"ulga",   u"odliczenia"};

// The same seed gives the same words, which matters because both sides build a page of their own
// and the two must match. The seed steps through a linear congruential generator that wraps at 32
// bits, and the word is picked from the upper half, as the low bits of such a generator repeat in
// short cycles.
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
        // The page takes ownership here, so the caller's pointer stays usable only as long as the
        // page lives.
        page->elements.emplace_back(e);
    };
    for (int i = 0; i < kLabels; ++i) {
        const int h = kHeights[i % 3];
        const int x = 1000 + (i % 4) * 4500;
        const int y = 1000 + (i / 4) * 400;
        auto* label = new TVKD2LabelElement(nullptr);
        // The corners are inclusive: top y and bottom y + h - 1 give a height of exactly h, while
        // the first label, from x 1000 to 5000, is 4001 wide.
        label->SetXY({TPoint{x, y}, TPoint{x + 4000 + (i % 5) * 100, y + h - 1}});
        const QString text = Words(uint32_t(i), 2 + i % 4);
        add(label, text);
        page->characters += int(text.size());
    }
    for (int i = 0; i < kCellLabels; ++i) {
        auto* cells = new TVKD2CellLabelElement(nullptr);
        // The first point is no position but the size of one cell, 450 wide and as high as the
        // chosen height; the corners of the twelve cells follow it. Cells reads the points in this
        // order.
        TPoints xy{TPoint{450, kHeights[i % 3]}};
        for (int c = 0; c < kCells; ++c)
            xy.push_back(TPoint{1000 + c * 450, 1000 + i * 500});
        cells->SetXY(xy);
        cells->SetTruncate(true);
        cells->SetAlign(1);
        // The largest number is 1000000 + 149 * 7919 = 2179931, so each text has seven digits.
        // They fit the twelve cells, truncation drops none, and the full text length can be
        // counted as drawn.
        const QString text = QString::number(1000000 + i * 7919);
        add(cells, text);
        page->characters += int(text.size());
    }
    for (int i = 0; i < kMemos; ++i) {
        auto* memo = new TVKD2MemoElement(nullptr);
        const int y = 1000 + i * 1500;
        // The rectangle is 1200 high, so its three lines get 400 each, which is above the limit
        // under which SmallFontsGrown enlarges a font.
        memo->SetXY({TPoint{1000, y}, TPoint{9000, y + 1199}});
        memo->SetDefLineCount(3);
        memo->SetAlign(i % 4);
        memo->SetMargin(0, 100);
        memo->SetMargin(1, 100);
        QStringList lines;
        for (int l = 0; l < 3; ++l)
            lines << Words(uint32_t(i * 3 + l), 4 + (i + l) % 3);
        add(memo, lines.join(QLatin1String("\r\n")));
        // The lines are counted without the line breaks that join them, since those are not drawn.
        for (const QString& line : lines)
            page->characters += int(line.size());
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
        // The graphic and the paint parameters hold addresses of members of this object, so it
        // must stay where it was built.
        g.SetCanvas(&canvas);
        params.MetaGraphic = &g;
    }
    ~TOurs() { g.SetCanvas(nullptr); }

    void Record()
    {
        g.Clear();
        for (const auto& e : page->elements) {
            // The state is taken off before each Paint so that a pass does the layout again and
            // does not reuse what the pass before left in the element.
            e->Exclude(bgs_transform);
            e->Paint(&params);
        }
    }

    // Sums the text of the recorded text outputs alone. Compared with the page's own count, it
    // shows an element that was left out, which comparing the two recordings could miss if both
    // left it out.
    int DrawnCharacters() const
    {
        int n = 0;
        for (int i = 0; i < g.Count(); ++i)
            if (auto* t = dynamic_cast<TMetaTextOut*>(g.Records(i)))
                n += int(t->FText.size());
        return n;
    }
};

// The reference: the same layout done plainly from the same elements. Each face and
// cell height has one table of unscaled advances (and black-box widths, filled as
// characters are met); a width setting scales them by the one factor that brings the
// average width to it, rounded per character. The steps are the layout's own: a label
// is measured at the average width, at the width derived from that measurement and
// at each further shrink step, and its advances are spread over the rectangle; a
// cell label centres each character's black box in its cell; a memo measures its
// widest line while it fits the rectangle, gives way with its margins and places
// (or justifies) each line. Every line, cell and font change is recorded, the text
// copied as our records copy it.
struct TReference
{
    enum class TKind { Label, Cells, Memo };
    struct TElement // read once from the page's elements: the layout's input
    {
        TKind kind;
        TPoints xy;
        QString text;
        QStringList lines;
        int align = 0;
        int defLines = 1;
        std::array<int, 2> margin{};
        std::array<int, 2> marginType{};
        bool truncate = false;
    };
    struct TFace
    {
        int32_t height = 0; // the cell height it is resolved for
        QRawFont raw;
        double average = 0; // the declared average width at the em
        int32_t naturalAverage = 0;
        std::array<double, 256> low{}; // unscaled advances of the codes below 256
        std::unordered_map<char16_t, double> high; // others, as they are met
        std::unordered_map<char16_t, double> boxes; // black-box widths, as they are met

        // A width of 0 stands for the natural width and gives 1. Otherwise, with an average of
        // 160, a setting of 120 gives 0.75.
        double Squeeze(int32_t width) const { return width > 0 ? width / average : 1.0; }
        double Design(char16_t c)
        {
            if (c < 256)
                return low[c];
            auto it = high.find(c);
            // A character without a glyph yields an empty list, for which value(0) is a zero
            // point, so its advance is kept as 0.
            if (it == high.end())
                it = high.emplace(c, raw.advancesForGlyphIndexes(Glyph(c), QRawFont::UseDesignMetrics).value(0).x())
                         .first;
            return it->second;
        }
        // Each advance is rounded by itself, so a line's width is a sum of whole numbers and can
        // differ from the rounded width of the whole line. Summing first would give other settings
        // and positions.
        int32_t Advance(char16_t c, double squeeze) { return int32_t(std::nearbyint(Design(c) * squeeze)); }
        int32_t Black(char16_t c, double squeeze)
        {
            auto it = boxes.find(c);
            if (it == boxes.end())
                it = boxes.emplace(c, raw.boundingRect(Glyph(c).value(0)).width()).first;
            return std::max(0, int32_t(std::nearbyint(it->second * squeeze)));
        }
        QList<quint32> Glyph(char16_t c) const
        {
            const QChar ch(c);
            return raw.glyphIndexesForString(QString(&ch, 1));
        }
        int32_t Width(QStringView text, double squeeze)
        {
            int32_t sum = 0;
            for (const QChar c : text)
                sum += Advance(c.unicode(), squeeze);
            return sum;
        }
    };
    struct TRecord
    {
        int32_t x = 0;
        int32_t y = 0;
        QString text; // empty for a font change
        std::vector<int32_t> pitch;
        int32_t fontHeight = 0;
        int32_t fontWidth = 0;
    };

    std::unique_ptr<TPage> page = MakePage();
    std::vector<TElement> elements;
    std::vector<TFace> faces;
    std::vector<TRecord> records;
    // No font has a height of -1, so the first RecordFont of a pass is sure to add a record.
    int32_t lastHeight = -1;
    int32_t lastWidth = -1;

    TReference()
    {
        // The elements are read first because the font heights come from them. The page needs five
        // faces: 300, 350 and 420 for labels, 360 for cells of 300 (those of 350 grow to 420 and
        // share that face), and 400 for memos.
        for (const auto& e : page->elements)
            elements.push_back(Read(*e));
        // The faces of every height the page uses, resolved as the canvas resolves them.
        for (const TElement& e : elements) {
            const int32_t h = FontHeight(e);
            if (std::none_of(faces.begin(), faces.end(), [h](const TFace& f) { return f.height == h; }))
                faces.push_back(Resolve(h));
        }
    }

    static int32_t RectHeight(const TElement& e)
    {
        const TRect r = PointsBoundsRect(e.xy);
        return r.Bottom - r.Top + 1;
    }
    // The cell height each kind lays its text out at.
    static int32_t FontHeight(const TElement& e)
    {
        // Each case must give the same height as Label, Cells or Memo computes for itself, because
        // Face aborts on a height that was not resolved in the constructor.
        switch (e.kind) {
        case TKind::Label:
            return RectHeight(e);
        case TKind::Cells:
            return SmallFontsGrown(e.xy[0].Y);
        default:
            return SmallFontsGrown(int32_t(double(RectHeight(e)) / e.defLines));
        }
    }

    static TElement Read(const TVKD2TextElement& e)
    {
        TElement r;
        r.xy = e.XY();
        r.text = e.GetText();
        r.align = e.Align();
        // An element that is neither a memo nor a cell label is taken as a label, and fields its
        // kind does not use keep their defaults.
        if (auto* memo = dynamic_cast<const TVKD2MemoElement*>(&e)) {
            r.kind = TKind::Memo;
            r.lines = memo->Lines();
            r.defLines = memo->DefLineCount();
            r.margin = {memo->Margin(0), memo->Margin(1)};
            r.marginType = {memo->MarginType(0), memo->MarginType(1)};
        } else if (auto* cells = dynamic_cast<const TVKD2CellLabelElement*>(&e)) {
            r.kind = TKind::Cells;
            r.truncate = cells->Truncate();
        } else {
            r.kind = TKind::Label;
        }
        return r;
    }

    static TFace Resolve(int32_t height)
    {
        TFace f;
        f.height = height;
        const render::TResolvedFont resolved = render::ResolveFont({QStringLiteral("Arial"), height, 400}, 423);
        f.raw = resolved.Raw;
        const double em = double(resolved.Em);
        const double upm = resolved.Face.UnitsPerEm > 0 ? resolved.Face.UnitsPerEm : 2048;
        // The declared average is in font units and is brought to the em: 1024 units of 2048 at an
        // em of 300 give 150. The fallbacks cover a face that declares no units or no average,
        // since Squeeze divides by this value.
        f.average = resolved.Face.AverageWidth * em / upm;
        if (f.average <= 0)
            f.average = f.raw.averageCharWidth();
        // Fit starts from this rounded average while Squeeze divides by the exact one, so the
        // first measurement is close to the natural width but seldom equal to it: 132 against
        // 132.4 gives a factor of about 0.997.
        f.naturalAverage = int32_t(std::nearbyint(f.average));
        QString low(256, QChar(u' '));
        for (int c = 0; c < 256; ++c)
            low[c] = QChar(char16_t(c));
        const QList<QPointF> advances =
            f.raw.advancesForGlyphIndexes(f.raw.glyphIndexesForString(low), QRawFont::UseDesignMetrics);
        // Codes for which no advance came back keep the 0 that the array starts with.
        for (int c = 0; c < 256 && c < advances.size(); ++c)
            f.low[size_t(c)] = advances[c].x();
        return f;
    }

    // Fonts below 370 units grow by a fifth, in the single precision of the layout.
    static int32_t SmallFontsGrown(int32_t height)
    {
        // The limit makes a jump: 369 grows to 443, while 370 stays 370.
        const long double factor = height < 370 ? static_cast<long double>(1.2f) * 1.0f : 1.0L;
        return int32_t(std::rint(height * factor));
    }

    TFace& Face(int32_t height)
    {
        // The reference returned stays valid because the faces are filled in the constructor and
        // the vector does not grow afterwards.
        for (TFace& f : faces)
            if (f.height == height)
                return f;
        std::abort();
    }

    void RecordFont(int32_t height, int32_t width)
    {
        // A font equal to the last one adds no record. Cell labels of 350 and 420 both end at
        // height 420 with the same setting, so when they follow each other they share one font
        // change.
        if (height == lastHeight && width == lastWidth)
            return;
        lastHeight = height;
        lastWidth = width;
        records.push_back({0, 0, QString(), {}, height, width});
    }
    void RecordText(int32_t x, int32_t y, const QString& text, std::vector<int32_t>&& pitch)
    {
        // A text in which some character has no advance is not recorded at all. The last slot is
        // left out of the test because it is the extra one past the text and stays 0; single cells
        // pass an empty vector and skip the loop.
        for (size_t i = 0; i + 1 < pitch.size(); ++i)
            if (pitch[i] == 0)
                return;
        records.push_back({x, y, text, std::move(pitch), 0, 0});
    }

    // Widens (or narrows) advances measured to `measured` so that they sum to `wanted`:
    // at separators when justifying, else over the gaps between characters.
    static void Spread(const QString& text, std::vector<int32_t>& pitch, int32_t measured, int32_t wanted, bool justify)
    {
        const int32_t len = int32_t(text.size());
        // Positive when the text must grow, negative when it must shrink. Integer division cuts
        // towards zero, so shares and remainders below keep this sign.
        int32_t d = wanted - measured;
        if (d == 0 || len <= 1)
            return;
        if (justify) {
            const auto separator = [](QChar c) {
                // Only the low byte is compared, so a character such as U+0120 counts as a space
                // here.
                const auto low = char(c.unicode() & 0xFF);
                return low == ' ' || low == ',' || low == '.' || low == ':' || low == ';';
            };
            int32_t separators = 0;
            for (const QChar c : text)
                separators += separator(c) ? 1 : 0;
            if (separators == 0)
                return;
            // Whole shares first, then single units from the left: 11 over three separators inside
            // the line gives 3 each and leaves 2, so they end with 4, 4 and 3.
            if (std::abs(d) >= separators) {
                const int32_t q = d / separators;
                for (int32_t i = 0; i < len - 1; ++i)
                    if (separator(text[i])) {
                        pitch[size_t(i)] += q;
                        d -= q;
                    }
            }
            for (int32_t i = 0; i < len && d != 0; ++i)
                if (separator(text[i])) {
                    pitch[size_t(i)] += d > 0 ? 1 : -1;
                    d += d > 0 ? -1 : 1;
                }
            return;
        }
        // Beyond one unit per gap, every gap first takes an equal share. That leaves at most len -
        // 1 units, which the loop below relies on: with more, r / (k + 1) would be 0 at the start
        // and the index -1.
        if (std::abs(d) > len - 1) {
            const int32_t q = d / (len - 1);
            for (int32_t i = 0; i < len - 1; ++i)
                pitch[size_t(i)] += q;
            d -= (len - 1) * q;
        }
        if (d != 0) {
            const int32_t s = d > 0 ? 1 : -1;
            int32_t k = std::abs(d);
            int32_t r = len;
            // Sets the k units left at even distances. For five characters and 10 units, each gap
            // has taken 2 and 2 units remain: the first goes to index 0 + 0, as -1 + 5 / 3 is 0,
            // the second to index 2, as 0 + 4 / 2 is 2. The gaps thus gain 3, 2, 3 and 2, and the
            // last character keeps its advance.
            do {
                const int32_t at = (len - 1 - r) + r / (k + 1);
                pitch[size_t(at)] += s;
                r = len - 1 - at;
                --k;
            } while (k != 0);
        }
    }

    // Shrinks the width setting until `measure` (the width at a setting) fits `room`:
    // first the setting derived from the measurement at the average width, then
    // proportional steps of at least one. Answers the last measurement.
    template <class F>
    static int32_t Fit(int32_t room, int32_t average, int32_t& setting, bool deriveWhenWider, F&& measure)
    {
        setting = average;
        int32_t width = measure(setting);
        // Labels derive a new setting whenever the width misses the room, so short text is widened
        // too; memos do so only when the text is too wide. A room of 4001 and a width of 5000 at
        // an average of 132 give 105. The measure must answer at least 1, as it is the divisor.
        if (deriveWhenWider ? room < width : room != width) {
            const int32_t fitted = int32_t(double(room) / width * average);
            if (fitted != setting) {
                setting = fitted;
                width = measure(setting);
            }
        }
        // Rounding per character can leave the derived setting still too wide, hence the further
        // steps. The decrement keeps the loop moving if the product comes back unchanged, and at a
        // setting of 1 it ends even if the text does not fit.
        while (room < width && setting > 1) {
            const int32_t old = setting;
            setting = int32_t(double(room) / width * setting);
            if (setting == old)
                --setting;
            width = measure(setting);
        }
        return width;
    }

    void Label(const TElement& e)
    {
        const TRect r = PointsBoundsRect(e.xy);
        const int32_t w = r.Right - r.Left + 1;
        const int32_t height = r.Bottom - r.Top + 1;
        TFace& f = Face(height);
        std::vector<int32_t> pitch(size_t(e.text.size()) + 1, 0);
        int32_t setting = 0;
        // Each measurement overwrites the advances, so after Fit they belong to the setting and
        // the width it ended with. Spread depends on that: it adds only the difference between cx
        // and the rectangle's width.
        const int32_t cx = Fit(w, f.naturalAverage, setting, false, [&](int32_t width) {
            const double squeeze = f.Squeeze(width);
            int32_t sum = 0;
            for (qsizetype i = 0; i < e.text.size(); ++i)
                sum += pitch[size_t(i)] = f.Advance(e.text[i].unicode(), squeeze);
            return std::max(sum, 1);
        });
        Spread(e.text, pitch, cx, w, false);
        RecordFont(height, 0); // drawn at its natural width: the advances fit it
        RecordText(e.xy[0].X, e.xy[0].Y, e.text, std::move(pitch));
    }

    void Cells(const TElement& e)
    {
        const int cells = int(e.xy.size()) - 1;
        const int length = int(e.text.size());
        // Without truncation a text longer than the cells narrows them: 15 characters in 12 cells
        // give 0.8, and a width of 450 becomes 360. The generated page truncates, so there the
        // ratio is 1.
        const double ratio = !e.truncate && length > cells ? double(cells) / length : 1;
        const int32_t w = int32_t(std::rint(e.xy[0].X * static_cast<long double>(ratio)));
        const int32_t height = SmallFontsGrown(e.xy[0].Y);
        // Zero or negative: a cell of 300 gets a font of 360, and its text starts 60 higher so
        // that the growth goes upwards.
        const int32_t dy = e.xy[0].Y - height;
        TFace& f = Face(height);
        int32_t setting = 0;
        const int32_t widthOfW = f.Advance(u'W', 1.0);
        // The setting stays 0, the natural width, unless a W is wider than the cell. A W of 500 in
        // a cell of 450 with an average of 200 gives 180.
        if (widthOfW > w)
            setting = int32_t(double(w) / widthOfW * f.naturalAverage * ratio);
        const double squeeze = f.Squeeze(setting);
        RecordFont(height, setting);
        const int n = e.truncate ? cells : std::max(cells, length);
        // The one-based index of the character in the first cell; cells where it falls outside the
        // text stay empty. Seven digits aligned right in twelve cells start at -4, so the first
        // digit lands in cell 5 and the last in cell 11, counted from 0. Under truncation a longer
        // text aligned right loses its leading characters.
        int d = e.align == 1 ? length - n + 1 : e.align == 2 ? (length - n) / 2 + 1 : 1;
        for (int i = 0; i < n; ++i, ++d) {
            if (d < 1 || d > length)
                continue;
            // Truncated text uses the corner given for each cell; otherwise the cells are stepped
            // from the first corner by the possibly narrowed width, as there may be more
            // characters than corners.
            const TPoint corner = e.truncate ? e.xy[size_t(i) + 1] : TPoint{e.xy[1].X + i * w, e.xy[1].Y};
            const char16_t c = e.text[d - 1].unicode();
            RecordText(corner.X + (w - f.Black(c, squeeze)) / 2, corner.Y + dy, QString(QChar(c)), {});
        }
    }

    void Memo(const TElement& e)
    {
        const TRect r = PointsBoundsRect(e.xy);
        const int32_t w = r.Right - r.Left + 1;
        const int32_t h = r.Bottom - r.Top + 1;
        const int lines = int(e.lines.size());
        const double step = double(h) / e.defLines;
        const int32_t planned = int32_t(step);
        const int32_t height = SmallFontsGrown(planned);
        const int32_t dy = planned - height;
        TFace& f = Face(height);
        int32_t left = e.margin[0];
        int32_t right = e.margin[1];
        // Only margins of type 1 are taken from the room beforehand. Those of type 0 are left out
        // here, since they may give way once the widest line is known.
        const int32_t room = w - (e.marginType[0] == 1 ? left : 0) - (e.marginType[1] == 1 ? right : 0);
        int32_t setting = 0;
        const int32_t x = Fit(room, f.naturalAverage, setting, true, [&](int32_t width) {
            const double squeeze = f.Squeeze(width);
            int32_t widest = 0;
            for (const QString& line : e.lines)
                widest = std::max(widest, f.Width(line, squeeze));
            return std::max(widest, 1);
        });
        // Takes from one margin what the widest line lacks, down to 0. With a width of 8001,
        // margins of 100 and a line of 7900, 99 are missing and the margin falls to 1. The second
        // call sees the first one's result, so it takes only what is still missing, and the order
        // of the calls decides which side yields first.
        const auto giveWay = [&](int k) {
            int32_t& margin = k == 0 ? left : right;
            if (e.margin[size_t(k)] > 0 && e.marginType[size_t(k)] == 0 && w - (left + right) < x)
                margin = std::max(margin - (x - (w - (left + right))), 0);
        };
        if (e.align == 1) {
            giveWay(0), giveWay(1);
        } else if (e.align == 2) {
            // Centred text takes the shortfall from both sides, the odd unit from the right: 99
            // leaves margins of 51 and 50. The calls after it cover what remains when one margin
            // has reached 0.
            if (e.marginType[0] == 0 && e.marginType[1] == 0 && w - (left + right) < x && left + right > 0) {
                const int32_t c = x - (w - (left + right));
                left = std::max(left - c / 2, 0);
                right = std::max(right - (c - c / 2), 0);
            }
            giveWay(0), giveWay(1);
        } else {
            giveWay(1), giveWay(0);
        }
        const double squeeze = f.Squeeze(setting);
        RecordFont(height, setting);
        for (int i = 0; i < lines; ++i) {
            const QString& line = e.lines[i];
            std::vector<int32_t> pitch(size_t(line.size()) + 1, 0);
            int32_t width = 0;
            for (qsizetype c = 0; c < line.size(); ++c)
                width += pitch[size_t(c)] = f.Advance(line[c].unicode(), squeeze);
            // The last line is not justified. The width is not updated after spreading, which does
            // no harm because only right-aligned and centred lines use it below.
            if (e.align == 3 && i < lines - 1)
                Spread(line, pitch, width, w - left - right, true);
            int32_t sx = e.xy[0].X + left;
            if (e.align == 1)
                sx = e.xy[0].X + w - right - width;
            else if (e.align == 2)
                sx = e.xy[0].X + (w - left - right - width) / 2 + left;
            // Each line is placed from the unrounded step, so errors do not add up: a height of
            // 1000 in three lines gives offsets 0, 333 and 667, where adding a cut step of 333
            // would give 666.
            const int32_t sy = e.xy[0].Y + dy + (i > 0 ? int32_t(std::rint(static_cast<long double>(i) * step)) : 0);
            RecordText(sx, sy, line, std::move(pitch));
        }
    }

    int Layout()
    {
        records.clear();
        // Without this reset a pass could leave out its first font change because the previous
        // pass ended on the same font. The advance tables are kept between passes on purpose of
        // the layout only reading them once filled.
        lastHeight = lastWidth = -1;
        for (const TElement& e : elements) {
            switch (e.kind) {
            case TKind::Label:
                Label(e);
                break;
            case TKind::Cells:
                Cells(e);
                break;
            case TKind::Memo:
                Memo(e);
                break;
            }
        }
        int characters = 0;
        for (const TRecord& r : records)
            characters += int(r.text.size());
        return characters;
    }
};

void BM_TextElementsRecording(benchmark::State& state)
{
    TOurs ours;
    bool warm = false;
    // Building the page and this first pass come before the timing loop, so their cost is not
    // measured.
    bench::WarmUpOnce(warm, [&] { ours.Record(); });
    for (auto _ : state) {
        ours.Record();
        benchmark::DoNotOptimize(ours.g.Count());
    }
}

void BM_PlainLayout(benchmark::State& state)
{
    TReference reference;
    bool warm = false;
    // This pass fills the maps of higher characters and black-box widths, so the timed passes only
    // look them up.
    bench::WarmUpOnce(warm, [&] { reference.Layout(); });
    for (auto _ : state)
        benchmark::DoNotOptimize(reference.Layout());
}

BENCHMARK(BM_TextElementsRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLayout)->Unit(benchmark::kMillisecond);

// The first place where the two recordings differ, empty when they agree.
std::string Difference(const TVKD2MetaGraphic& g, const TReference& reference)
{
    size_t at = 0;
    for (int i = 0; i < g.Count(); ++i) {
        const TMetaRecord* record = g.Records(i);
        const auto* text = dynamic_cast<const TMetaTextOut*>(record);
        const auto* font = dynamic_cast<const TMetaUseFont*>(record);
        // Other kinds of record have no counterpart in the reference and are passed over without
        // moving its position.
        if (!text && !font)
            continue;
        if (at == reference.records.size())
            return "ours recorded more";
        const TReference::TRecord& r = reference.records[at++];
        const std::string where = "record " + std::to_string(at - 1) + ": ";
        // A record with text where ours changes the font is a difference in itself. The opposite
        // case shows in the text comparison below, as the reference's font records have an empty
        // text.
        if (font && (!r.text.isEmpty() || font->RFont.lfHeight != r.fontHeight || font->RFont.lfWidth != r.fontWidth))
            return where + "font " + std::to_string(font->RFont.lfHeight) + "/" + std::to_string(font->RFont.lfWidth)
                + " against " + std::to_string(r.fontHeight) + "/" + std::to_string(r.fontWidth);
        if (text && (text->FText != r.text || text->FX != r.x || text->FY != r.y || text->FTabPitch != r.pitch))
            return where + "text \"" + text->FText.toStdString() + "\" at " + std::to_string(text->FX) + ","
                + std::to_string(text->FY) + " against \"" + r.text.toStdString() + "\" at " + std::to_string(r.x) + ","
                + std::to_string(r.y);
    }
    return at == reference.records.size() ? std::string() : "the reference recorded more";
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the application object is built, because that is when Qt chooses its
    // platform plugin; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    {
        // The block ends the lives of both recordings before the benchmarks build their own, and
        // while the application object their fonts rely on still exists.
        TOurs ours;
        ours.Record();
        TReference reference;
        const int laidOut = reference.Layout();
        // Both counts are held against the page as well, because two recordings that lost the same
        // text would still agree with each other.
        if (ours.DrawnCharacters() != ours.page->characters || laidOut != reference.page->characters) {
            std::fprintf(stderr, "textlayout: drawn %d and laid out %d characters of %d\n", ours.DrawnCharacters(),
                         laidOut, ours.page->characters);
            return 1;
        }
        if (const std::string difference = Difference(ours.g, reference); !difference.empty()) {
            std::fprintf(stderr, "textlayout: the recordings differ at %s\n", difference.c_str());
            return 1;
        }
    }
    // The names must match the functions registered with BENCHMARK above, as the ratio is found by
    // them.
    bench::AddRatio("textlayout", "BM_TextElementsRecording", "BM_PlainLayout");
    return bench::RunAndReport(argc, argv);
}
