/*
 * Turns a Windows font description into a shared, cached drawing font and answers measurement
 * questions from it. FontFromLogFont looks the description up by its bytes; on a miss BuildFont
 * resolves the face and works out the metrics, the squeeze factor and the advances below 256.
 * TQtTextMeasure holds the selected font and passes questions on to it. Higher advances and ABC
 * widths are worked out on first request and remembered inside the font. ABC work takes FABCMutex
 * and then, through Advance, FMutex, so nothing may take the two in the opposite order.
 */
#include "render/text/textmeasure.h"

#include "render/text/fontresolve.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

namespace render {

namespace {

constexpr double DefaultCellHeight = 423; // 12 points in 0.01 mm

int32_t RoundInt(double v)
{
    return static_cast<int32_t>(std::nearbyint(v));
}

TLogicalFont LogicalFontOf(const TLogFontW& font)
{
    int n = 0;
    while (n < int(font.lfFaceName.size()) && font.lfFaceName[size_t(n)] != 0)
        ++n;
    TLogicalFont result;
    result.FaceName = QString::fromUtf16(font.lfFaceName.data(), n);
    result.Height = font.lfHeight;
    result.Weight = font.lfWeight;
    result.Italic = font.lfItalic != 0;
    result.Underline = font.lfUnderline != 0;
    result.StrikeOut = font.lfStrikeOut != 0;
    return result;
}

quint32 GlyphOf(const QRawFont& raw, char16_t ch)
{
    const QChar c(ch);
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString(&c, 1));
    return glyphs.isEmpty() ? 0 : glyphs.front();
}

// Design metrics leave out hinting for the paint device's resolution, which would make widths
// depend on the device.
double RawAdvance(const QRawFont& raw, char16_t ch)
{
    const QList<QPointF> adv =
        raw.advancesForGlyphIndexes(QList<quint32>{GlyphOf(raw, ch)}, QRawFont::UseDesignMetrics);
    return adv.isEmpty() ? 0.0 : adv.front().x();
}

std::shared_ptr<const TCanvasFont> BuildFont(const TLogFontW& lf)
{
    auto result = std::make_shared<TCanvasFont>();
    const TResolvedFont resolved = ResolveFont(LogicalFontOf(lf), DefaultCellHeight);
    const QRawFont& raw = resolved.Raw;
    const TFaceMetrics& face = resolved.Face;
    const double em = double(resolved.Em);
    const double upm = face.UnitsPerEm > 0 ? face.UnitsPerEm : 2048;
    result->EmSize = em;

    // The average width as the font declares it (OS/2 xAvgCharWidth), like Windows.
    double avg = face.AverageWidth * em / upm;
    // The fallbacks, Qt's own average and then half the em, keep avg positive for a positive em,
    // as it divides lfWidth below.
    if (avg <= 0 && raw.isValid())
        avg = raw.averageCharWidth();
    if (avg <= 0)
        avg = em / 2;
    // The sign of lfWidth is dropped, and 0 keeps the natural widths. Example: lfWidth 150 against
    // an average of 200 gives a squeeze of 0.75, so a glyph 240 wide advances by 180.
    const int32_t width = std::abs(lf.lfWidth);
    result->Squeeze = width > 0 ? width / avg : 1.0;

    // The cell as Windows reads it (OS/2 ascent and descent), the face's own without it.
    TTextMetric& tm = result->Metrics;
    if (face.HasCell()) {
        tm.tmAscent = resolved.Scaled(face.WinAscent);
        tm.tmDescent = resolved.Scaled(face.WinDescent);
    } else {
        tm.tmAscent = RoundInt(raw.isValid() ? raw.ascent() : em * 0.9);
        tm.tmDescent = RoundInt(raw.isValid() ? raw.descent() : em * 0.25);
    }
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - RoundInt(em));
    tm.tmExternalLeading = raw.isValid() ? RoundInt(raw.leading()) : 0;
    tm.tmAveCharWidth = width > 0 ? width : RoundInt(avg);
    tm.tmMaxCharWidth = RoundInt((raw.isValid() ? raw.maxCharWidth() : em) * result->Squeeze);
    tm.tmWeight = resolved.Font.weight();
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;

    // Outline values are the typographic ones, as Windows gives them.
    TOutlineTextMetric& otm = result->Outline;
    otm.otmTextMetrics = tm;
    otm.otmEMSquare = uint32_t(upm);
    if (face.HasCell()) {
        otm.otmAscent = resolved.Scaled(face.TypoAscender);
        otm.otmDescent = resolved.Scaled(face.TypoDescender);
        otm.otmLineGap = uint32_t(std::max(0, resolved.Scaled(face.TypoLineGap)));
    } else {
        otm.otmAscent = tm.tmAscent;
        otm.otmDescent = -tm.tmDescent;
        otm.otmLineGap = uint32_t(std::max(0, tm.tmExternalLeading));
    }
    otm.otmsCapEmHeight = uint32_t(std::max(0, RoundInt(raw.isValid() ? raw.capHeight() : em * 0.7)));
    otm.otmsXHeight = uint32_t(std::max(0, RoundInt(raw.isValid() ? raw.xHeight() : em * 0.5)));
    const double underline = raw.isValid() ? raw.underlinePosition() : em * 0.1;
    const double lineWidth = raw.isValid() ? raw.lineThickness() : em * 0.05;
    otm.otmsUnderscorePosition = -RoundInt(underline);
    otm.otmsUnderscoreSize = RoundInt(lineWidth);
    otm.otmsStrikeoutSize = RoundInt(lineWidth);
    otm.otmsStrikeoutPosition = RoundInt(face.StrikeoutPosition * em / upm);
    otm.otmrcFontBox = {0, tm.tmAscent, tm.tmMaxCharWidth, -tm.tmDescent};

    if (raw.isValid()) {
        QString low(256, QChar(u' '));
        for (int c = 0; c < 256; ++c)
            low[c] = QChar(char16_t(c));
        const QList<quint32> glyphs = raw.glyphIndexesForString(low);
        // The position in the list is taken as the character code, so the batch serves only when
        // it holds exactly one glyph per code; otherwise each code is looked up on its own.
        if (glyphs.size() == 256) {
            const QList<QPointF> adv = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
            for (int c = 0; c < 256 && c < adv.size(); ++c)
                result->LowAdvances[size_t(c)] = RoundInt(adv[c].x() * result->Squeeze);
        } else {
            for (int c = 0; c < 256; ++c)
                result->LowAdvances[size_t(c)] = RoundInt(RawAdvance(raw, char16_t(c)) * result->Squeeze);
        }
    }

    result->Font = resolved.Font;
    result->Raw = raw;
    result->Escapement = lf.lfEscapement;
    return result;
}

} // namespace

void SetFaceName(TLogFontW& font, const char16_t* name, int length)
{
    // Clearing the whole array makes equal names equal byte for byte, which the cache key's
    // comparison relies on. One unit is kept back for the closing zero, so a longer name is cut.
    font.lfFaceName.fill(0);
    const int n = std::min<int>(length, int(font.lfFaceName.size()) - 1);
    for (int i = 0; i < n; ++i)
        font.lfFaceName[size_t(i)] = name[i];
}

namespace {

QMutex& FontCacheMutex()
{
    static QMutex mutex;
    return mutex;
}

// The description's bytes as the key (the structure has no padding), compared and
// hashed in place: a lookup allocates nothing, and every element that draws text
// looks its font up several times.
struct TFontKey
{
    TLogFontW Font;
    bool operator==(const TFontKey& other) const { return std::memcmp(&Font, &other.Font, sizeof Font) == 0; }
};

struct TFontKeyHash
{
    size_t operator()(const TFontKey& key) const
    {
        return std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(&key.Font), sizeof key.Font));
    }
};

std::unordered_map<TFontKey, std::shared_ptr<const TCanvasFont>, TFontKeyHash>& FontCache()
{
    static std::unordered_map<TFontKey, std::shared_ptr<const TCanvasFont>, TFontKeyHash> cache;
    return cache;
}

// Font engines must go before the application object does.
void ClearFontCache()
{
    QMutexLocker lock(&FontCacheMutex());
    FontCache().clear();
}

} // namespace

std::shared_ptr<const TCanvasFont> FontFromLogFont(const TLogFontW& font)
{
    const TFontKey key{font};
    {
        QMutexLocker lock(&FontCacheMutex());
        if (auto it = FontCache().find(key); it != FontCache().end())
            return it->second;
    }
    // Built outside the lock, so a slow resolve does not hold up other lookups. Two threads
    // missing the same description may both build it; the later insert replaces the earlier, and
    // each caller keeps a valid font.
    auto built = BuildFont(font);
    QMutexLocker lock(&FontCacheMutex());
    static const bool routine = [] {
        qAddPostRoutine(ClearFontCache);
        return true;
    }();
    Q_UNUSED(routine);
    // Clearing drops only the cache's references; fonts in use live on through their holders'
    // shared pointers. The test comes before the insert, so the cache reaches 1025 entries at
    // most.
    if (FontCache().size() > 1024)
        FontCache().clear(); // a bound for pathological pages; fonts rebuild on demand
    FontCache().insert_or_assign(key, built);
    return built;
}

void ITextMeasure::CharWidths(char16_t first, char16_t last, std::vector<int32_t>& widths)
{
    // The counter is wider than char16_t, so a range ending at 65535 terminates instead of
    // wrapping to 0.
    for (uint32_t c = first; c <= last; ++c)
        widths.push_back(CharWidth(char16_t(c)));
}

TQtTextMeasure::TQtTextMeasure() : FFont(FontFromLogFont(FLogFont))
{ }

void TQtTextMeasure::SelectFont(const TLogFontW& font)
{
    if (std::memcmp(&font, &FLogFont, sizeof font) == 0)
        return;
    FLogFont = font;
    FFont = FontFromLogFont(font);
}

// The font passed in must belong to the description and must not be null: nothing is checked here,
// and the measuring methods dereference it.
void TQtTextMeasure::SelectFont(const TLogFontW& font, std::shared_ptr<const TCanvasFont> resolved)
{
    FLogFont = font;
    FFont = std::move(resolved);
}

// Tries the cheapest source first: the table below 256, the atomics for 256 to 383, then the map
// under FMutex, where a missing advance is computed and stored.
int32_t TCanvasFont::Advance(char16_t ch) const
{
    if (ch < 256)
        return LowAdvances[ch];
    if (!Raw.isValid())
        return 0;
    std::atomic<int32_t>* extended =
        size_t(ch - kFirstExtended) < kExtended ? &FExtendedAdvances[size_t(ch - kFirstExtended)] : nullptr;
    // Relaxed order is enough because no other data is published with the number. A stored 1 is a
    // known advance of 0.
    if (extended)
        if (const int32_t known = extended->load(std::memory_order_relaxed); known != 0)
            return known - 1;
    std::lock_guard lock(FMutex);
    int32_t advance;
    if (auto it = FHighAdvances.find(ch); it != FHighAdvances.end()) {
        advance = it->second;
    } else {
        advance = RoundInt(RawAdvance(Raw, ch) * Squeeze);
        FHighAdvances.emplace(ch, advance);
    }
    // A negative advance stays in the map alone: -1 plus one would store 0, the mark of an unknown
    // value.
    if (extended && advance >= 0)
        extended->store(advance + 1, std::memory_order_relaxed);
    return advance;
}

int32_t TQtTextMeasure::CharWidth(char16_t ch)
{
    return FFont->Advance(ch);
}

void TQtTextMeasure::CharWidths(char16_t first, char16_t last, std::vector<int32_t>& widths)
{
    if (first > last)
        return;
    widths.reserve(widths.size() + size_t(last - first) + 1);
    // Codes below 256 straight from the font's table.
    if (first < 256) {
        // For 250 to 260 this copies 250 to 255 from the table and leaves 256 to 260 to the loop.
        const char16_t end = std::min<char16_t>(last, 255);
        widths.insert(widths.end(), FFont->LowAdvances.begin() + first, FFont->LowAdvances.begin() + end + 1);
        if (last < 256)
            return;
        first = 256;
    }
    for (uint32_t c = first; c <= last; ++c)
        widths.push_back(FFont->Advance(char16_t(c)));
}

TABC TCanvasFont::ComputeABC(char16_t ch) const
{
    TABC abc;
    if (!Raw.isValid())
        return abc;
    const quint32 glyph = GlyphOf(Raw, ch);
    const QRectF box = Raw.boundingRect(glyph);
    const int32_t advance = Advance(ch);
    abc.abcA = RoundInt(box.left() * Squeeze);
    abc.abcB = uint32_t(std::max(0, RoundInt(box.width() * Squeeze)));
    // C is what remains of the advance, so A, B and C add up to it: left 10, width 180 and advance
    // 200 give C 10. A glyph reaching past its advance gets a negative C.
    abc.abcC = advance - abc.abcA - int32_t(abc.abcB);
    return abc;
}

TABC TCanvasFont::KnownABC(char16_t ch) const
{
    if (auto it = FABCs.find(ch); it != FABCs.end())
        return it->second;
    const TABC abc = ComputeABC(ch);
    FABCs.emplace(ch, abc);
    return abc;
}

TABC TCanvasFont::ABC(char16_t ch) const
{
    std::lock_guard lock(FABCMutex);
    return KnownABC(ch);
}

void TCanvasFont::ABCs(char16_t first, char16_t last, std::vector<TABC>& abcs) const
{
    std::lock_guard lock(FABCMutex);
    // The mutex is not recursive, so the loop calls KnownABC and not ABC, which would lock it
    // again.
    for (uint32_t c = first; c <= last; ++c)
        abcs.push_back(KnownABC(char16_t(c)));
}

void ITextMeasure::CharABCs(char16_t first, char16_t last, std::vector<TABC>& abcs)
{
    for (uint32_t c = first; c <= last; ++c)
        abcs.push_back(CharABC(char16_t(c)));
}

TABC TQtTextMeasure::CharABC(char16_t ch)
{
    return FFont->ABC(ch);
}

void TQtTextMeasure::CharABCs(char16_t first, char16_t last, std::vector<TABC>& abcs)
{
    FFont->ABCs(first, last, abcs);
}

TTextMetric TQtTextMeasure::TextMetrics()
{
    return FFont->Metrics;
}

bool TQtTextMeasure::OutlineTextMetrics(TOutlineTextMetric& metrics)
{
    // Without a valid raw face, values such as cap height are mere fractions of the em, so they
    // are withheld and the caller's structure stays untouched.
    if (!FFont->Raw.isValid())
        return false;
    metrics = FFont->Outline;
    return true;
}

} // namespace render
