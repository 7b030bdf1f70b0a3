/*
 * Maps a logical font to a family and works out the em at which the face has the height asked for.
 * ResolveFont loads the face at a probe size, reads its metrics, derives the em from the ratio of
 * em to cell, and then sizes both the raw font and the QFont. Scaled later turns font units of
 * that face into the caller's units.
 */
#include "render/text/fontresolve.h"

#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace render {

namespace {

// The size the face is loaded at before its em is known.
constexpr int ProbePixelSize = 1000;

// A big-endian 16-bit value of a font table, 0 when the table is too short.
int32_t Read16(const QByteArray& table, int offset, bool isSigned)
{
    if (table.size() < offset + 2)
        return 0;
    const auto raw = qFromBigEndian<quint16>(table.constData() + offset);
    // The bytes FF CE give -50 as signed and 65486 as unsigned.
    return isSigned ? int32_t(qint16(raw)) : int32_t(raw);
}

TFaceMetrics ReadFaceMetrics(const QRawFont& raw)
{
    TFaceMetrics m;
    if (!raw.isValid())
        return m;
    m.UnitsPerEm = int32_t(raw.unitsPerEm());
    const QByteArray os2 = raw.fontTable("OS/2");
    m.AverageWidth = Read16(os2, 2, true);
    m.StrikeoutPosition = Read16(os2, 28, true);
    // The last of these fields ends at byte 78, so a shorter table leaves the whole group at 0 and
    // HasCell false.
    if (os2.size() >= 78) {
        m.TypoAscender = Read16(os2, 68, true);
        m.TypoDescender = Read16(os2, 70, true);
        m.TypoLineGap = Read16(os2, 72, true);
        m.WinAscent = Read16(os2, 74, false);
        m.WinDescent = Read16(os2, 76, false);
    }
    return m;
}

} // namespace

QString FontFamilyOf(QStringView faceName)
{
    QString face = faceName.trimmed().toString();
    // Cut before the comparisons, so "Arial CE" also becomes Liberation Sans. A bare " CE" is
    // already trimmed to "CE" and stays.
    if (face.endsWith(QLatin1String(" CE"), Qt::CaseInsensitive))
        face.chop(3);
    if (face.isEmpty() || face.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (face.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    if (face.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    return face;
}

int32_t TResolvedFont::Scaled(int32_t units) const
{
    if (Face.UnitsPerEm <= 0)
        return 0;
    // Multiplied before dividing, in Em's type: 500 units of a 1000-unit em at Em 13 are 6.5,
    // which rounds to 6.
    return int32_t(platform::Round(units * Em / Face.UnitsPerEm));
}

TResolvedFont ResolveFont(const TLogicalFont& font, platform::Extended defaultCellHeight)
{
    TResolvedFont result;
    result.Font = QFont(FontFamilyOf(font.FaceName));
    QFont& qfont = result.Font;
    qfont.setHintingPreference(QFont::PreferNoHinting);
    qfont.setKerning(false);
    qfont.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferQuality));
    qfont.setWeight(QFont::Weight(font.Weight <= 0 ? 400 : std::clamp(font.Weight, 1, 1000)));
    qfont.setItalic(font.Italic);
    qfont.setUnderline(font.Underline);
    qfont.setStrikeOut(font.StrikeOut);
    qfont.setPixelSize(ProbePixelSize);

    QRawFont raw = QRawFont::fromFont(qfont);
    result.Face = ReadFaceMetrics(raw);
    const TFaceMetrics& face = result.Face;

    // Windows' cell (ascent + descent of the OS/2 table) over the em, both in font units.
    platform::Extended cell = 1.15L;
    platform::Extended perEm = 1;
    // Only the ratio matters: a cell of 2400 over an em of 2000 turns a height of 24 into an em of
    // 20. The fallback measures at the probe size, so that size is its em.
    if (face.HasCell() && face.UnitsPerEm > 0) {
        cell = face.WinAscent + face.WinDescent;
        perEm = face.UnitsPerEm;
    } else if (raw.isValid() && raw.ascent() + raw.descent() > 0) {
        cell = raw.ascent() + raw.descent();
        perEm = ProbePixelSize;
    }

    platform::Extended em;
    // Converted before negating, so the lowest int32 does not overflow.
    if (font.Height < 0)
        em = -platform::Extended(font.Height);
    else if (font.Height > 0)
        em = font.Height * perEm / cell;
    else
        em = defaultCellHeight * perEm / cell;
    result.Em = std::max<platform::Extended>(em, 1);

    if (raw.isValid())
        raw.setPixelSize(double(result.Em));
    result.Raw = raw;
    // QFont takes whole pixels, so an em of 17.9 becomes 18 here while Raw keeps the fraction.
    qfont.setPixelSize(std::max(1, int(std::nearbyint(double(result.Em)))));
    return result;
}

} // namespace render
