#pragma once

#include "interfaces/fontmetrics.h"
#include "platform/runtime/stringlist.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace modules {

// The fonts a page conversion made, with their outline metrics read once, kept until
// the converter clears the cache after the page. A key is the face name, "_", the
// weight argument and "_", the charset argument (decimal); the face name's letter
// case does not count. Main thread only.
class TListaFonts
{
public:
    TListaFonts();
    ~TListaFonts(); // frees the metrics; fonts are the canvases' own (see Clear)
    TListaFonts(const TListaFonts&) = delete;
    TListaFonts& operator=(const TListaFonts&) = delete;

    // Enters a font made by Canvas under its key (callers add only keys they did not
    // find); returns its index.
    int32_t Add(const QString& name, int32_t weight, int32_t charset, interfaces::TFontHandle AFont,
                interfaces::IFontMeasureCanvas* Canvas);
    bool Find(const QString& name, int32_t weight, int32_t charset, int32_t& i) const;
    // The font of the key, or 0.
    interfaces::TFontHandle FindFont(const QString& name, int32_t weight, int32_t charset) const;
    // False (AOTM null) when the key is absent. Otherwise true, AOTM the entry's
    // metrics, read from DC (which has the font selected) when the entry has none yet;
    // null when they cannot be read, and then asked again on the next call.
    bool FindOTM(const QString& name, int32_t weight, int32_t charset, const interfaces::TOutlineTextMetrics*& AOTM,
                 interfaces::IFontMeasureCanvas& DC);
    // Frees the metrics, deletes every font through the canvas that made it, empties
    // the cache and sets SelectedFont to 0.
    void Clear();
    // A canvas going away takes its fonts with it: the cache forgets them (it is
    // cleared, without deleting that canvas's fonts). Canvases call it as they end.
    void CanvasDestroyed(interfaces::IFontMeasureCanvas* Canvas);
    int32_t Count() const { return int32_t(FList.size()); }

    static QString Key(const QString& name, int32_t weight, int32_t charset);

private:
    struct TR
    {
        interfaces::TFontHandle Font = 0;
        interfaces::IFontMeasureCanvas* Canvas = nullptr;
        std::unique_ptr<interfaces::TOutlineTextMetrics> OTM;
    };
    platform::TStringList FSort; // key -> index in FList (as the object pointer)
    std::vector<TR> FList;
    // The last key looked up and what FSort answered (-1: absent). Most fields of a
    // page use one font, asked for twice each (handle, then metrics); the answer holds
    // until the lists change.
    mutable QString FLastName;
    mutable int32_t FLastWeight = 0;
    mutable int32_t FLastCharset = 0;
    mutable int32_t FLastIndex = -1;
    mutable bool FLastValid = false;
};

// The process-wide cache, and the font last selected through it (0 at the start and
// after Clear).
TListaFonts& ListaFonts();
interfaces::TFontHandle SelectedFont();
void SetSelectedFont(interfaces::TFontHandle Value);

} // namespace modules
