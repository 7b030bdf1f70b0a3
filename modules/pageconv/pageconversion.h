#pragma once

// The page conversion: one page of a loaded form module turned into the graphic lines
// of the form definition (layers of elements, figures first) and into the data-field
// definitions that the adapter keeps.

#include <QString>
#include <cstdint>

namespace interfaces {
class IFontMeasureCanvas;
}

namespace modules {

class TProjectArr;
class TTecla3DLL;

// Widths of texts as the conversion measures them for comma-aligned fields.
class IPageTextMeasure
{
public:
    virtual ~IPageTextMeasure() = default;
    // The advance width of Text in the face FaceName of normal weight whose cell is
    // Height units high, in the same units.
    virtual int32_t TextWidth(const QString& FaceName, int32_t Height, const QString& Text) = 0;
};

// What a conversion measures on: its fonts with their outline metrics, and text widths.
struct TPageCanvas
{
    interfaces::IFontMeasureCanvas* Fonts = nullptr;
    IPageTextMeasure* Texts = nullptr;
};

// Converts page PageNum (from 1) of the adapter's loaded module: the module's page
// procedure runs in its five passes (the field lists the page reports go to the
// adapter), then the page's text comes from the adapter's page cache or is made from
// the page's records and added to it. Page 0 gives an empty text and calls nothing.
// Problems of the module's records are messages in the adapter's errors; the
// inactive-module error is raised when no module is loaded. SaveRes embeds resources.
// The first form measures on the module layer's screen canvas (render::CreateScreenCanvas),
// whose text widths it takes when the canvas measures texts (IPageTextMeasure).
QString PageToXML(TTecla3DLL& Adapter, int32_t PageNum, bool SaveRes);
QString PageToXML(TTecla3DLL& Adapter, int32_t PageNum, bool SaveRes, const TPageCanvas& Canvas);

// The text of recorded page records, without the page procedure and the cache.
QString ConvertPageRecords(TTecla3DLL& Adapter, TProjectArr& Page, bool SaveRes, const TPageCanvas& Canvas);

} // namespace modules
