#include "modules/fonts/listafonts.h"

#include "modules/graph/tecla3graph.h"
#include "platform/runtime/numbers.h"

#include <cstdlib>

namespace modules {

namespace {

interfaces::TFontHandle gSelectedFont = 0;

} // namespace

TListaFonts::TListaFonts()
{
    FSort.SetSorted(true); // case-insensitive by default
}

TListaFonts::~TListaFonts() = default;

QString TListaFonts::Key(const QString& name, int32_t weight, int32_t charset)
{
    return name + u'_' + platform::IntToStr(weight) + u'_' + platform::IntToStr(charset);
}

int32_t TListaFonts::Add(const QString& name, int32_t weight, int32_t charset, interfaces::TFontHandle AFont,
                         interfaces::IFontMeasureCanvas* Canvas)
{
    const auto index = int32_t(FList.size());
    FLastValid = false;
    FList.push_back(TR{AFont, Canvas, nullptr});
    // The index travels as the list item's object, as the sorted list keeps no integers.
    FSort.AddObject(Key(name, weight, charset), reinterpret_cast<platform::TObject*>(intptr_t(index)));
    return index;
}

bool TListaFonts::Find(const QString& name, int32_t weight, int32_t charset, int32_t& i) const
{
    if (!FLastValid || weight != FLastWeight || charset != FLastCharset || name != FLastName) {
        int at = 0;
        FLastIndex =
            FSort.Find(Key(name, weight, charset), at) ? int32_t(reinterpret_cast<intptr_t>(FSort.Objects(at))) : -1;
        FLastName = name;
        FLastWeight = weight;
        FLastCharset = charset;
        FLastValid = true;
    }
    if (FLastIndex < 0)
        return false;
    i = FLastIndex;
    return true;
}

interfaces::TFontHandle TListaFonts::FindFont(const QString& name, int32_t weight, int32_t charset) const
{
    int32_t i = 0;
    return Find(name, weight, charset, i) ? FList[size_t(i)].Font : 0;
}

bool TListaFonts::FindOTM(const QString& name, int32_t weight, int32_t charset,
                          const interfaces::TOutlineTextMetrics*& AOTM, interfaces::IFontMeasureCanvas& DC)
{
    AOTM = nullptr;
    int32_t i = 0;
    if (!Find(name, weight, charset, i))
        return false;
    TR& entry = FList[size_t(i)];
    if (!entry.OTM) {
        auto metrics = std::make_unique<interfaces::TOutlineTextMetrics>();
        if (DC.GetOutlineTextMetrics(*metrics))
            entry.OTM = std::move(metrics);
    }
    AOTM = entry.OTM.get();
    return true;
}

void TListaFonts::Clear()
{
    CanvasDestroyed(nullptr);
}

void TListaFonts::CanvasDestroyed(interfaces::IFontMeasureCanvas* Canvas)
{
    bool held = Canvas == nullptr;
    for (const TR& entry : FList)
        held = held || entry.Canvas == Canvas;
    if (!held)
        return;
    for (TR& entry : FList) {
        if (entry.Font != 0 && entry.Canvas && entry.Canvas != Canvas)
            entry.Canvas->DeleteFont(entry.Font);
    }
    FList.clear();
    FSort.Clear();
    FLastValid = false;
    gSelectedFont = 0;
}

TListaFonts& ListaFonts()
{
    // Never destroyed: nothing is left to free at exit, as fonts end with their canvas.
    static TListaFonts* cache = new TListaFonts;
    return *cache;
}

interfaces::TFontHandle SelectedFont()
{
    return gSelectedFont;
}

void SetSelectedFont(interfaces::TFontHandle Value)
{
    gSelectedFont = Value;
}

// ---------------------------------------------------------------------------
// Fonts of graphic elements

namespace {

// UpdateHandle with the element's key parameters read once.
void UpdateFontHandle(interfaces::IFontMeasureCanvas& ACanvas, const QString& face, int32_t charset, int32_t word)
{
    // The cache is keyed by the face, the character set and the raw weight word: the
    // character set travels as the weight argument and the word as the charset one.
    TListaFonts& cache = ListaFonts();
    const interfaces::TFontHandle found = cache.FindFont(face, charset, word);
    if (found != 0) {
        if (found == gSelectedFont)
            return;
        gSelectedFont = found;
        ACanvas.SelectFont(found);
        return;
    }
    interfaces::TLogFont lf;
    if (!face.isEmpty())
        lf.FaceName = face.left(31);
    // Unlike the element's line, a positive word above 7FFF is not unpacked here.
    int64_t w = word;
    if (w < 0)
        w = std::llabs(w) - 0x8000;
    if (w < 1 || w > 900)
        w = 100;
    lf.Weight = int32_t(w);
    lf.CharSet = uint8_t(charset);
    const interfaces::TFontHandle font = ACanvas.CreateFont(lf);
    if (font != 0)
        cache.Add(face, charset, word, font, &ACanvas);
    ACanvas.SelectFont(font);
}

} // namespace

void TTecla3Font::UpdateHandle(interfaces::IFontMeasureCanvas& ACanvas)
{
    UpdateFontHandle(ACanvas, TextParam(0), int32_t(IntParam(3)), int32_t(IntParam(4)));
}

void TTecla3Font::UpdateHandle(interfaces::IFontMeasureCanvas& ACanvas, const interfaces::TOutlineTextMetrics*& OTM)
{
    const QString face = TextParam(0);
    const auto charset = int32_t(IntParam(3));
    const auto word = int32_t(IntParam(4));
    UpdateFontHandle(ACanvas, face, charset, word);
    ListaFonts().FindOTM(face, charset, word, OTM, ACanvas);
}

} // namespace modules
