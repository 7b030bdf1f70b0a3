/*
 * Turns the recorded contents of one page into definition text, or takes that text from the
 * adapter's cache. PageToXML records the page first, then looks in the cache, and on a miss has a
 * TPageConversion built for the page's records. Its Run goes over the records three times and
 * hands each kind to its stage, which puts elements into layers made on demand; the layers are
 * written last. Colours, IDs, error messages and data fields go through the adapter, so they
 * outlive the conversion, while graphic elements are released with it.
 */
#include "modules/pageconv/pageconversion.h"

#include "interfaces/fontmetrics.h"
#include "modules/diagnostics.h"
#include "modules/drawing/pagerecorder.h"
#include "modules/fonts/listafonts.h"
#include "modules/pageconv/pageconversion_p.h"
#include "modules/records/projectarr.h"
#include "modules/tecla3dll.h"
#include "platform/runtime/diagnostics.h"
#include "render/text/screencanvas.h"

#include <memory>

namespace modules {

using namespace interfaces;

namespace {

struct TLayerName
{
    const char16_t* caption;
    const char16_t* symbol;
};

// Indexed by TLayerKind, so the rows must keep the order of that enum. The last two layers share
// caption and symbol.
constexpr TLayerName kLayerNames[] = {
    {u"Tło", u"bg"}, {u"Rysunek", u"im"}, {u"Opisy pól", u"cf"}, {u"Dane", u"dt"}, {u"Dane", u"dt"},
};

// The page cache of the adapter's dialect and module version, kept by the adapter.
platform::IntfPtr<IXMLMem> PageCache(TTecla3DLL& Adapter)
{
    return Adapter.XMLStron();
}

} // namespace

void DeleteTextNoCase(QString& Text, const QString& Part)
{
    const qsizetype at = Text.indexOf(Part, 0, Qt::CaseInsensitive);
    if (at >= 0)
        Text.remove(at, Part.size());
}

// --- TPageConversion ------------------------------------------------------------------

TPageConversion::TPageConversion(TTecla3DLL& AAdapter, const TPageCanvas& ACanvas, bool ASaveRes)
    : Adapter(AAdapter), Canvas(ACanvas), SaveRes(ASaveRes), Mode(AAdapter.GetMode()), ModeW(AAdapter.ModeW())
{ }

TPageConversion::~TPageConversion()
{
    // The fonts made on the canvas go with the page; the canvas keeps none selected.
    platform::LogNeverThrow(lcModules(), "releasing the fonts of a page conversion", [this] {
        // The selection is dropped before the font list is cleared, so that the canvas doesn't
        // keep a font that is about to go.
        if (Canvas.Fonts)
            Canvas.Fonts->SelectFont(0);
        ListaFonts().Clear();
    });
}

QString TPageConversion::Run(TProjectArr& Page)
{
    // Pass 1 converts lines, areas, shapes, texts and pictures, pass 2 the field types, frames and
    // fields, and pass 3 the fields once more. Everything of pass 1 is thus finished before the
    // first field is handled, whatever the order of the records.
    for (int pass = 1; pass <= 3; ++pass) {
        for (int i = 0; i < Page.Count(); ++i) {
            const TRProjectArr& record = *Page.Items(i);
            // Records without a header stop here, which is why the stages read InfoHdr without a
            // test of their own.
            if (record.IdType > pat_Rysunki || !record.InfoHdr)
                continue;
            switch (record.IdType) {
            case pat_Kreski:
                if (pass == 1)
                    Kreski(record);
                break;
            case pat_Obszary:
                if (pass == 1)
                    Obszary(record);
                break;
            case pat_Rectangle:
                if (pass == 1)
                    Rectangles(record);
                break;
            case pat_Teksty:
            case pat_OpisyPol:
                if (pass == 1)
                    Teksty(record);
                break;
            case pat_TypyPol:
                if (pass == 2)
                    TypyPol(record);
                break;
            case pat_Pola:
                if (pass >= 2)
                    Pola(record, pass);
                break;
            case pat_Ramki:
                if (pass == 2)
                    Ramki(record);
                break;
            case pat_Rysunki:
                if (pass == 1)
                    Rysunki(record);
                break;
            }
        }
    }
    // Layers are written in enum order, background first. Those no stage asked for are still null
    // and leave no trace in the text. Picture figures went into Output during the passes and so
    // stand before the layers that place them.
    for (TTecla3Layer* layer : FLayers) {
        if (layer)
            layer->SaveToStrings(Output, SaveRes);
    }
    return Output.TakeText();
}

TTecla3Layer* TPageConversion::Layer(TLayerKind Kind)
{
    // A reference into the array, so that the new layer is remembered for the next call. The array
    // doesn't own it; ElementOwner does.
    TTecla3Layer*& layer = FLayers[size_t(Kind)];
    if (!layer) {
        layer = NewElement<TTecla3Layer>();
        layer->Caption = QString::fromUtf16(kLayerNames[size_t(Kind)].caption);
        layer->Symbol = QString::fromUtf16(kLayerNames[size_t(Kind)].symbol);
    }
    return layer;
}

int32_t TPageConversion::ColourEntry(int32_t n, const QString& Message)
{
    // Negative numbers are caught before the cast to size_t. With a table of 16 entries, 16 reads
    // index 15, while 0 and 17 give black and a message.
    if (n < 1 || size_t(n) > Adapter.ColorArr.size()) {
        AddError(Message);
        return 0;
    }
    return Adapter.ColorArr[size_t(n) - 1];
}

int32_t TPageConversion::Colour(int32_t n, int32_t Default, const QString& Message)
{
    // The default is itself an entry number and is checked like one, so a default beyond the table
    // also gives black and the message.
    if (n == 0)
        return ColourEntry(Default, Message);
    // Tested before the table, so 255 means white even if the table has that many entries.
    if (n == 255)
        return 0xFFFFFF;
    return ColourEntry(n, Message);
}

int32_t TPageConversion::NextID()
{
    return Adapter.NextID();
}

void TPageConversion::AddError(const QString& Text)
{
    Adapter.AddError(Text);
}

void TPageConversion::AddDataField(TTecla3DataField* Field)
{
    // Fields are appended, and PageToXML relies on this: it tells a page's fields by the length of
    // the list before the conversion.
    Adapter.listaDataField.AddObject(QString(), Field);
}

int TPageConversion::SymbolLine(const QString& Symbol)
{
    // The adapter's symbols do not change while a page converts: one index for all
    // its fields, the first line of a name winning.
    if (!FSymbolLinesBuilt) {
        FSymbolLinesBuilt = true;
        const platform::TStringList& symbols = Adapter.FListaSymboliPol;
        FSymbolLines.reserve(symbols.Count());
        for (int i = 0; i < symbols.Count(); ++i) {
            // Names are stored in upper case and looked up the same way, so "Abc" and "ABC" are
            // one symbol and the earlier line is kept.
            const QString name = symbols.Names(i).toUpper();
            if (!FSymbolLines.contains(name))
                FSymbolLines.insert(name, i);
        }
    }
    return FSymbolLines.value(Symbol.toUpper(), -1);
}

// --- Entry points -------------------------------------------------------------------------

QString ConvertPageRecords(TTecla3DLL& Adapter, TProjectArr& Page, bool SaveRes, const TPageCanvas& Canvas)
{
    // The conversion lives only for this call: its elements and fonts are released on return,
    // after the text has been taken out.
    TPageConversion conversion(Adapter, Canvas, SaveRes);
    return conversion.Run(Page);
}

QString PageToXML(TTecla3DLL& Adapter, int32_t PageNum, bool SaveRes, const TPageCanvas& Canvas)
{
    platform::CheckMainThread(Q_FUNC_INFO);
    if (!Adapter.GetActive())
        Adapter.RaiseInactive();
    if (PageNum == 0)
        return QString();
    // Done before the cache is asked, so the page is recorded even when its text is already there.
    RecordPage(Adapter, PageNum);

    const platform::IntfPtr<IXMLMem> cache = PageCache(Adapter);
    // The cache counts pages from 0, PageNum from 1. An empty cached text counts as a miss and the
    // page is converted again.
    if (cache && cache->PagesCount() >= PageNum) {
        const QString cached = cache->GetPage(PageNum - 1);
        if (!cached.isEmpty()) {
            // The page's data fields and IDs come with its text.
            Adapter.TakePageFields(PageNum, cache->GetPageFields(PageNum - 1));
            return cached;
        }
    }
    TProjectArr* page = Adapter.GetProjectArrList()->GetProjectArr(PageNum - 1);
    // Must be read before the conversion, which appends to this list. If it holds 12 fields now,
    // those of this page start at index 12.
    const int firstField = Adapter.listaDataField.Count();
    const QString text = ConvertPageRecords(Adapter, *page, SaveRes, Canvas);
    auto fields = Adapter.KeepPageFields(PageNum, firstField);
    // Pages are found by position: a page converted again (its text was empty) or out
    // of order is not appended in another page's place.
    if (cache && cache->PagesCount() == PageNum - 1)
        cache->AddPage(text, std::move(fields));
    return text;
}

QString PageToXML(TTecla3DLL& Adapter, int32_t PageNum, bool SaveRes)
{
    // Without a screen canvas fonts have no metrics and texts no width.
    const std::unique_ptr<IFontMeasureCanvas> screen = render::CreateScreenCanvas();
    // The canvas struct holds plain pointers, so the screen canvas has to live until this call
    // returns. The text measure is null when the screen canvas doesn't offer one.
    return PageToXML(Adapter, PageNum, SaveRes,
                     TPageCanvas{screen.get(), dynamic_cast<IPageTextMeasure*>(screen.get())});
}

} // namespace modules
