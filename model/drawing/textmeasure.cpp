/*
 * Measures characters of a logical font through Qt's raw fonts and reports them in the form of the
 * Windows text metrics, in the units of lfHeight. BuildFont turns a TLogFontW into a TCanvasFont,
 * FontFromLogFont shares the results through a process-wide cache behind a mutex, and
 * TQtTextMeasure answers from the one selected. Advances below code 256 are worked out when the
 * font is built, higher ones on first use.
 */
#include "model/drawing/textmeasure.h"

#include "platform/runtime/numbers.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace model {

namespace {

constexpr double DefaultCellHeight = 423; // 12 points in 0.01 mm

int32_t RoundInt(double v)
{
    return static_cast<int32_t>(std::nearbyint(v));
}

QString FamilyOf(const TLogFontW& font)
{
    int n = 0;
    // A name that fills the whole array has no closing zero, so the array's size bounds the scan
    // too.
    while (n < int(font.lfFaceName.size()) && font.lfFaceName[size_t(n)] != 0)
        ++n;
    QString family = QString::fromUtf16(font.lfFaceName.data(), n).trimmed();
    // "Arial CE" becomes "Arial". Trimming came first, so a bare "CE" has no leading space left
    // and is kept.
    if (family.endsWith(QLatin1String(" CE"), Qt::CaseInsensitive))
        family.chop(3);
    if (family.isEmpty())
        family = QStringLiteral("Arial");
    return family;
}

quint32 GlyphOf(const QRawFont& raw, char16_t ch)
{
    const QChar c(ch);
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString(&c, 1));
    // No glyph at all counts as glyph 0, the one fonts use for a missing character.
    return glyphs.isEmpty() ? 0 : glyphs.front();
}

double RawAdvance(const QRawFont& raw, char16_t ch)
{
    const QList<QPointF> adv =
        raw.advancesForGlyphIndexes(QList<quint32>{GlyphOf(raw, ch)}, QRawFont::UseDesignMetrics);
    return adv.isEmpty() ? 0.0 : adv.front().x();
}

// A big-endian 16-bit value of a font table, 0 when the table is too short.
int ReadTable16(const QByteArray& table, int offset, bool isSigned)
{
    if (table.size() < offset + 2)
        return 0;
    // The bytes FF F6 read as 65526 unsigned and as -10 signed.
    const auto raw = qFromBigEndian<quint16>(table.constData() + offset);
    return isSigned ? int(qint16(raw)) : int(raw);
}

std::shared_ptr<const TCanvasFont> BuildFont(const TLogFontW& lf)
{
    auto result = std::make_shared<TCanvasFont>();
    QFont font(FamilyOf(lf));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferQuality));
    const int weight = lf.lfWeight <= 0 ? 400 : std::clamp(lf.lfWeight, 1, 1000);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // At 1000 pixels per em the metrics read as thousandths of the em, which gives cellPerEm
    // before the real size is known.
    font.setPixelSize(1000);

    QRawFont raw = QRawFont::fromFont(font);
    const double upm = raw.isValid() ? raw.unitsPerEm() : 2048;
    const double cellPerEm = raw.isValid() ? (raw.ascent() + raw.descent()) / 1000.0 : 1.15;

    double em;
    // A negative height is the em size itself, a positive one the cell height (ascent plus
    // descent). With 1.15 cells per em, -400 and 460 both give an em of 400; 0 takes the default
    // cell and gives about 367.8.
    if (lf.lfHeight < 0)
        em = -double(lf.lfHeight);
    else if (lf.lfHeight > 0)
        em = lf.lfHeight / cellPerEm;
    else
        em = DefaultCellHeight / cellPerEm;
    em = std::max(em, 1.0);
    result->EmSize = em;
    // From here on the raw font's metrics are in the units of lfHeight. Values read from font
    // tables stay in design units and need the factor em / upm.
    if (raw.isValid())
        raw.setPixelSize(em);

    // The average width as the font declares it (OS/2 xAvgCharWidth), like Windows.
    const QByteArray os2 = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
    // A declared 1024 with an em of 400 and 2048 units per em gives 200.
    double avg = ReadTable16(os2, 2, true) * em / upm;
    // A missing table or a value not above zero falls back to Qt's average and then to half the
    // em, so avg is positive when it divides below.
    if (avg <= 0 && raw.isValid())
        avg = raw.averageCharWidth();
    if (avg <= 0)
        avg = em / 2;
    const int32_t width = std::abs(lf.lfWidth);
    // The horizontal scale that brings the average width to the one asked for: 150 over an average
    // of 200 gives 0.75. Width 0 keeps the natural proportions.
    result->Squeeze = width > 0 ? width / avg : 1.0;

    TTextMetric& tm = result->Metrics;
    const double ascent = raw.isValid() ? raw.ascent() : em * 0.9;
    const double descent = raw.isValid() ? raw.descent() : em * 0.25;
    tm.tmAscent = RoundInt(ascent);
    tm.tmDescent = RoundInt(descent);
    // Summed from the rounded parts so that they always add up: 362.4 and 84.4 give 362 + 84 =
    // 446, where rounding their sum would give 447.
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - RoundInt(em));
    tm.tmExternalLeading = raw.isValid() ? RoundInt(raw.leading()) : 0;
    tm.tmAveCharWidth = width > 0 ? width : RoundInt(avg);
    tm.tmMaxCharWidth = RoundInt((raw.isValid() ? raw.maxCharWidth() : em) * result->Squeeze);
    tm.tmWeight = weight;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;

    TOutlineTextMetric& otm = result->Outline;
    otm.otmTextMetrics = tm;
    otm.otmEMSquare = uint32_t(upm);
    otm.otmAscent = tm.tmAscent;
    // Outline positions count upwards from the baseline, so what lies below it is negative here,
    // while tmDescent is positive.
    otm.otmDescent = -tm.tmDescent;
    otm.otmLineGap = uint32_t(std::max(0, tm.tmExternalLeading));
    otm.otmsCapEmHeight = uint32_t(std::max(0, RoundInt(raw.isValid() ? raw.capHeight() : em * 0.7)));
    otm.otmsXHeight = uint32_t(std::max(0, RoundInt(raw.isValid() ? raw.xHeight() : em * 0.5)));
    const double underline = raw.isValid() ? raw.underlinePosition() : em * 0.1;
    const double lineWidth = raw.isValid() ? raw.lineThickness() : em * 0.05;
    otm.otmsUnderscorePosition = -RoundInt(underline);
    otm.otmsUnderscoreSize = RoundInt(lineWidth);
    otm.otmsStrikeoutSize = RoundInt(lineWidth);
    // Read from the table alone, so it is 0 for a font without one.
    otm.otmsStrikeoutPosition = RoundInt(ReadTable16(os2, 28, true) * em / upm);
    otm.otmrcFontBox = {0, tm.tmAscent, tm.tmMaxCharWidth, -tm.tmDescent};

    if (raw.isValid()) {
        QString low(256, QChar(u' '));
        for (int c = 0; c < 256; ++c)
            low[c] = QChar(char16_t(c));
        const QList<quint32> glyphs = raw.glyphIndexesForString(low);
        // Glyphs can be matched to characters by index just when there is one for each; otherwise
        // every character is measured alone.
        if (glyphs.size() == 256) {
            const QList<QPointF> adv = raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
            for (int c = 0; c < 256 && c < adv.size(); ++c)
                result->LowAdvances[size_t(c)] = RoundInt(adv[c].x() * result->Squeeze);
        } else {
            for (int c = 0; c < 256; ++c)
                result->LowAdvances[size_t(c)] = RoundInt(RawAdvance(raw, char16_t(c)) * result->Squeeze);
        }
    }

    // QFont takes whole pixels, so Font has the rounded size while Raw keeps the exact one.
    font.setPixelSize(std::max(1, RoundInt(em)));
    result->Font = font;
    result->Raw = raw;
    result->Escapement = lf.lfEscapement;
    return result;
}

} // namespace

void SetFaceName(TLogFontW& font, const char16_t* name, int length)
{
    // Clearing the tail matters beyond ending the name: FontFromLogFont uses the struct's bytes as
    // its key, so leftovers of a longer name would make the same font a separate entry.
    font.lfFaceName.fill(0);
    // Leaves the last element zero; a longer name is cut.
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

QHash<QByteArray, std::shared_ptr<const TCanvasFont>>& FontCache()
{
    static QHash<QByteArray, std::shared_ptr<const TCanvasFont>> cache;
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
    const QByteArray key(reinterpret_cast<const char*>(&font), sizeof font);
    {
        QMutexLocker lock(&FontCacheMutex());
        if (auto it = FontCache().constFind(key); it != FontCache().constEnd())
            return it.value();
    }
    // Built without the lock, so a slow font does not hold up other threads. Two threads may build
    // the same one; the later insert replaces the earlier, and both results stay valid through
    // their shared pointers.
    auto built = BuildFont(font);
    QMutexLocker lock(&FontCacheMutex());
    // Runs once, on the first miss, so the clearing is registered a single time however many fonts
    // are built.
    static const bool routine = [] {
        qAddPostRoutine(ClearFontCache);
        return true;
    }();
    Q_UNUSED(routine);
    // Checked before the insert, so the cache holds at most 1025 fonts. Fonts still selected
    // somewhere outlive the clearing.
    if (FontCache().size() > 1024)
        FontCache().clear(); // a bound for pathological pages; fonts rebuild on demand
    FontCache().insert(key, built);
    return built;
}

// Selecting a font at once keeps FFont from being null, so the other methods use it unchecked.
TQtTextMeasure::TQtTextMeasure() : FFont(FontFromLogFont(TLogFontW{}))
{ }

void TQtTextMeasure::SelectFont(const TLogFontW& font)
{
    FFont = FontFromLogFont(font);
}

int32_t TCanvasFont::Advance(char16_t ch) const
{
    if (ch < 256)
        return LowAdvances[ch];
    if (!Raw.isValid())
        return 0;
    // Cached fonts are shared between threads, and this map still grows after building, so it
    // needs the lock. LowAdvances is filled before the font is shared and is read without one.
    std::lock_guard lock(FMutex);
    if (auto it = FHighAdvances.find(ch); it != FHighAdvances.end())
        return it->second;
    const int32_t advance = RoundInt(RawAdvance(Raw, ch) * Squeeze);
    FHighAdvances.emplace(ch, advance);
    return advance;
}

int32_t TQtTextMeasure::CharWidth(char16_t ch)
{
    return FFont->Advance(ch);
}

TABC TQtTextMeasure::CharABC(char16_t ch)
{
    TABC abc;
    if (!FFont->Raw.isValid())
        return abc;
    const quint32 glyph = GlyphOf(FFont->Raw, ch);
    const QRectF box = FFont->Raw.boundingRect(glyph);
    const int32_t advance = CharWidth(ch);
    abc.abcA = RoundInt(box.left() * FFont->Squeeze);
    abc.abcB = uint32_t(std::max(0, RoundInt(box.width() * FFont->Squeeze)));
    // Takes what is left, so that the three parts add up to the advance despite rounding: an
    // advance of 200 with A 10 and B 170 leaves 20. It turns negative when the glyph reaches past
    // its advance.
    abc.abcC = advance - abc.abcA - int32_t(abc.abcB);
    return abc;
}

TTextMetric TQtTextMeasure::TextMetrics()
{
    return FFont->Metrics;
}

bool TQtTextMeasure::OutlineTextMetrics(TOutlineTextMetric& metrics)
{
    // On false the caller's metrics are left as they were.
    if (!FFont->Raw.isValid())
        return false;
    metrics = FFont->Outline;
    return true;
}

} // namespace model
