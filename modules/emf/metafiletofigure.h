#pragma once

#include "core/base/types.h"
#include "interfaces/formmoduleadapter.h"

#include <QByteArray>
#include <QString>

namespace platform {
class TStringList;
}

namespace modules {

class TTecla3Figure;

// Turns a picture drawn as an enhanced metafile into the elements of a figure: its
// polygons and poly-polygons become elements, its pens, brushes and fonts the
// figure's attributes as they are selected, every point scaled into Rect (halves to
// even). Everything created gets Mode and is entered, as an owned object, into
// Elements, which the caller frees. Records the conversion does not use are skipped;
// the end-of-file record stops it. A truncated or inconsistent record raises
// EMetafileError (what was created until then stays in Elements). True when the
// records were played to their end.
bool MetafileToFigure(const QByteArray& Metafile, const core::TRect& Rect, TTecla3Figure& Figure,
                      platform::TStringList& Elements, interfaces::TMode Mode);

// The records of a picture file as an enhanced metafile: an enhanced metafile as it
// is, a Windows metafile with a placeable header translated into the records Windows
// makes of it. False (and nothing read) for an empty name, a file that cannot be read
// or one that is neither; a damaged Windows metafile raises EMetafileError.
bool LoadMetafile(const QString& FileName, QByteArray& Enhanced);

// The figure lines of a picture file (an enhanced metafile, or a Windows metafile
// with a placeable header) scaled into 50000 x 50000, without the figure's own
// opening and closing lines; the figure starts with Brush(0, 0) and Pen(0, 0, 5).
// Empty when the name is empty or the file is no metafile that can be read; a
// damaged metafile raises EMetafileError.
QString WMFToXML(const QString& ImageFileName, interfaces::TMode Mode);

} // namespace modules
