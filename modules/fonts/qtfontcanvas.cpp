/*
 * Measures fonts from the vertical metrics in their OS/2 table. CreateFont resolves the face,
 * works out the em in pixels that the asked height means and files both under a new handle;
 * SelectFont picks one of those handles, and GetOutlineTextMetrics scales the table's values for
 * it. A font must therefore be created and selected before it can be measured.
 */
#include "modules/fonts/qtfontcanvas.h"

#include "modules/fonts/listafonts.h"
#include "platform/runtime/numbers.h"

#include <QFont>
#include <QRawFont>
#include <QtEndian>
#include <map>

namespace modules {

namespace {

constexpr int32_t DefaultCellHeight = 16;

struct OS2Metrics
{
    int32_t typoAscender = 0;
    int32_t typoDescender = 0;
    int32_t typoLineGap = 0;
    int32_t winAscent = 0;
    int32_t winDescent = 0;
};

// The vertical metrics of the OS/2 table (present from its first version on).
bool ReadOS2(const QRawFont& font, OS2Metrics& m)
{
    const QByteArray os2 = font.fontTable("OS/2");
    // The last field read starts at byte 76 and takes two bytes, so 78 bytes are needed.
    if (os2.size() < 78)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(os2.constData());
    m.typoAscender = qFromBigEndian<qint16>(p + 68);
    m.typoDescender = qFromBigEndian<qint16>(p + 70);
    m.typoLineGap = qFromBigEndian<qint16>(p + 72);
    m.winAscent = qFromBigEndian<quint16>(p + 74);
    m.winDescent = qFromBigEndian<quint16>(p + 76);
    // CreateFont divides by this sum, so a font where it is zero is refused.
    return m.winAscent + m.winDescent > 0;
}

// Font units to whole pixels: 1854 units at an em of 16 pixels and 2048 units per em are 14.48,
// giving 14.
int32_t Scaled(int32_t units, long double em, long double upm)
{
    return int32_t(platform::Round(units * em / upm));
}

} // namespace

struct TQtFontMeasureCanvas::Private
{
    struct Entry
    {
        QRawFont raw;
        interfaces::TLogFont logFont;
        long double em = 0; // the em in pixels the metrics are scaled to
    };
    std::map<interfaces::TFontHandle, Entry> fonts;
    interfaces::TFontHandle next = 1;
    interfaces::TFontHandle selected = 0;
};

TQtFontMeasureCanvas::TQtFontMeasureCanvas() : d(std::make_unique<Private>())
{ }

TQtFontMeasureCanvas::~TQtFontMeasureCanvas()
{
    // The cache must forget this canvas's fonts now, or it would later call DeleteFont through a
    // dead pointer.
    ListaFonts().CanvasDestroyed(this);
}

QString TQtFontMeasureCanvas::FamilyOf(const QString& FaceName)
{
    QString face = FaceName.trimmed();
    if (face.endsWith(QStringLiteral(" CE"), Qt::CaseInsensitive))
        face.chop(3);
    if (face.compare(QStringLiteral("Arial"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Sans");
    if (face.compare(QStringLiteral("Times New Roman"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Serif");
    if (face.compare(QStringLiteral("Courier New"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Liberation Mono");
    return face;
}

interfaces::TFontHandle TQtFontMeasureCanvas::CreateFont(const interfaces::TLogFont& Font)
{
    QFont font(FamilyOf(Font.FaceName));
    font.setWeight(QFont::Weight(qBound(1, Font.Weight == 0 ? 400 : Font.Weight, 1000)));
    font.setItalic(Font.Italic);
    // The size does not matter here: the table and the units per em are in font units, and the
    // wanted size is kept in em.
    font.setPixelSize(64);
    QRawFont raw = QRawFont::fromFont(font);
    OS2Metrics m;
    if (!raw.isValid() || raw.unitsPerEm() <= 0 || !ReadOS2(raw, m))
        return 0;
    Private::Entry entry{raw, Font, 0};
    const long double upm = raw.unitsPerEm();
    // A positive height is the whole cell, ascent plus descent. Height 20 with 2048 units per em,
    // ascent 1854 and descent 434 gives an em of 17.9, which scales back to 16 + 4 = 20. A
    // negative height is the em itself.
    if (Font.Height > 0)
        entry.em = Font.Height * upm / (m.winAscent + m.winDescent);
    else if (Font.Height < 0)
        entry.em = -static_cast<long double>(Font.Height);
    else
        entry.em = DefaultCellHeight * upm / (m.winAscent + m.winDescent);
    const interfaces::TFontHandle handle = d->next++;
    d->fonts.emplace(handle, std::move(entry));
    return handle;
}

void TQtFontMeasureCanvas::DeleteFont(interfaces::TFontHandle Font)
{
    d->fonts.erase(Font);
    if (d->selected == Font)
        d->selected = 0;
}

void TQtFontMeasureCanvas::SelectFont(interfaces::TFontHandle Font)
{
    // An unknown handle or 0 keeps the earlier selection.
    if (Font != 0 && d->fonts.count(Font))
        d->selected = Font;
}

bool TQtFontMeasureCanvas::GetOutlineTextMetrics(interfaces::TOutlineTextMetrics& Metrics)
{
    const auto it = d->fonts.find(d->selected);
    if (it == d->fonts.end())
        return false;
    OS2Metrics m;
    if (!ReadOS2(it->second.raw, m))
        return false;
    const long double upm = it->second.raw.unitsPerEm();
    const long double em = it->second.em;
    Metrics.tmAscent = Scaled(m.winAscent, em, upm);
    Metrics.tmDescent = Scaled(m.winDescent, em, upm);
    // Summed from the rounded parts, so that ascent and descent add up to the height exactly.
    Metrics.tmHeight = Metrics.tmAscent + Metrics.tmDescent;
    Metrics.otmAscent = Scaled(m.typoAscender, em, upm);
    Metrics.otmDescent = Scaled(m.typoDescender, em, upm);
    Metrics.otmLineGap = Scaled(m.typoLineGap, em, upm);
    Metrics.otmEMSquare = uint32_t(upm);
    return true;
}

} // namespace modules
