#include "modules/pageconv/qtpagecanvas.h"

#include "platform/runtime/numbers.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <utility>

namespace modules {

struct TQtPageCanvas::Private
{
    // The face last measured, at a reference size: its cell height per pixel of em.
    QString face;
    QRawFont raw;
    qreal cellPerEm = 0;
    // Widths measured in that face by height and text: a page asks for the same few
    // decimal samples for field after field.
    QHash<std::pair<int32_t, QString>, int32_t> widths;
};

TQtPageCanvas::TQtPageCanvas() : d(std::make_unique<Private>())
{ }

TQtPageCanvas::~TQtPageCanvas() = default;

int32_t TQtPageCanvas::TextWidth(const QString& FaceName, int32_t Height, const QString& Text)
{
    if (Text.isEmpty() || Height == 0)
        return 0;
    if (d->face != FaceName || !d->raw.isValid()) {
        QFont font(FamilyOf(FaceName));
        font.setPixelSize(64);
        d->raw = QRawFont::fromFont(font);
        d->face = FaceName;
        d->widths.clear();
        d->cellPerEm = d->raw.isValid() ? (d->raw.ascent() + d->raw.descent()) / 64.0 : 0;
    }
    if (!d->raw.isValid() || d->cellPerEm <= 0)
        return 0;
    const std::pair<int32_t, QString> key(Height, Text);
    if (const auto known = d->widths.constFind(key); known != d->widths.cend())
        return known.value();
    // A positive height is the cell, a negative one the em, as fonts are asked for.
    const qreal em = Height > 0 ? Height / d->cellPerEm : -qreal(Height);
    QRawFont sized = d->raw;
    sized.setPixelSize(em);
    const QList<quint32> glyphs = sized.glyphIndexesForString(Text);
    const QList<QPointF> advances = sized.advancesForGlyphIndexes(glyphs);
    qreal width = 0;
    for (const QPointF& a : advances)
        width += a.x();
    const auto result = int32_t(platform::Round(static_cast<long double>(width)));
    d->widths.insert(key, result);
    return result;
}

} // namespace modules
