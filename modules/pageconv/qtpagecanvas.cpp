#include "modules/pageconv/qtpagecanvas.h"

#include "modules/fonts/listafonts.h"
#include "platform/runtime/numbers.h"
#include "render/text/fontresolve.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <utility>

namespace modules {

struct TQtPageCanvas::Private
{
    // The face last measured, resolved at the heights asked for.
    QString face;
    QHash<int32_t, QRawFont> sized;
    // Widths measured in that face by height and text: a page asks for the same few
    // decimal samples for field after field.
    QHash<std::pair<int32_t, QString>, int32_t> widths;
};

TQtPageCanvas::TQtPageCanvas() : d(std::make_unique<Private>())
{ }

TQtPageCanvas::~TQtPageCanvas()
{
    ListaFonts().CanvasDestroyed(this);
}

int32_t TQtPageCanvas::TextWidth(const QString& FaceName, int32_t Height, const QString& Text)
{
    if (Text.isEmpty() || Height == 0)
        return 0;
    if (d->face != FaceName) {
        d->face = FaceName;
        d->sized.clear();
        d->widths.clear();
    }
    const std::pair<int32_t, QString> key(Height, Text);
    if (const auto known = d->widths.constFind(key); known != d->widths.cend())
        return known.value();
    auto sized = d->sized.find(Height);
    if (sized == d->sized.end()) {
        // A positive height is the cell, a negative one the em, as fonts are asked for.
        render::TLogicalFont font;
        font.FaceName = FaceName;
        font.Height = Height;
        sized = d->sized.insert(Height, render::ResolveFont(font, 0).Raw);
    }
    if (!sized->isValid())
        return 0;
    const QList<quint32> glyphs = sized->glyphIndexesForString(Text);
    const QList<QPointF> advances = sized->advancesForGlyphIndexes(glyphs);
    qreal width = 0;
    for (const QPointF& a : advances)
        width += a.x();
    const auto result = int32_t(platform::Round(static_cast<long double>(width)));
    d->widths.insert(key, result);
    return result;
}

} // namespace modules
