// Texts and field descriptions of a page: one label per text, placed from the text's
// baseline and height with fixed proportions per direction.
#include "modules/moduleresources.h"
#include "modules/moduleunit.h"
#include "modules/pageconv/pageconversion_p.h"
#include "modules/tecla3dll.h"
#include "platform/os/codepage.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

#include <cstring>
#include <optional>

namespace modules {

using namespace interfaces;

namespace {

// The label's proportions, in extended precision.
constexpr long double k = 0.93L;

// All four values are in tenths of the page's units, which is why LabelBox multiplies by ten
// throughout.
struct TLabelBox
{
    // A Variant because direction 270 stores an unrounded value here, while the other three store
    // whole numbers.
    platform::Variant x;
    int32_t y, width, height;
};

// The label's rectangle for the direction; none for a direction other than the four.
std::optional<TLabelBox> LabelBox(int32_t kat, int32_t wys, int32_t x1, int32_t y1, int32_t x2)
{
    const auto round = [](long double v) { return int32_t(platform::Round(v)); };
    // Comes to 10.23 times wys: a text 20 high gets a label 204.6 tall, rounded to 205.
    const long double tall = 10 * (k / 10 + k) * wys;
    switch (kat) {
    case 0:
        // The top lies below y1 by the 7% of the height that k leaves over: wys 20 and y1 100 give
        // 1014.
        return TLabelBox{10 * x1, round(10 * (wys - k * wys) + 10 * y1), 10 * (x2 - x1), round(tall)};
    case 90:
        // For the upright directions x2 is the far end along y, so the width is taken against y1.
        // The shift is rounded before the scaling and moves x in steps of ten: wys 20 gives 10,
        // not 14. The height leaves out the extra tenth, 186 for wys 20.
        return TLabelBox{10 * (wys - round(k * wys)) + 10 * x1, 10 * y1, 10 * (y1 - x2), round(10 * k * wys)};
    case 180:
        return TLabelBox{10 * x1, round(10 * (wys - k * wys) + 10 * y1), 10 * (x1 - x2), round(tall)};
    case 270:
        // x stays fractional: wys 21 and x1 5 give 64.7.
        return TLabelBox{platform::Variant(10 * (wys - k * wys) + 10 * x1), 10 * y1, 10 * (x2 - y1), round(tall)};
    default:
        return std::nullopt;
    }
}

QString DecodeAnsi(QByteArrayView Bytes, int32_t CharSet)
{
    // Form C joins a letter and a combining mark into one character where one exists.
    return platform::DecodeCodePage(Bytes, CharsetToCodePage(CharSet)).normalized(QString::NormalizationForm_C);
}

// One shape for the wide and the ANSI table row, so Teksty needs a single loop. tx stays untyped
// because the mode decides its character width.
struct TTextElement
{
    int16_t x1, y1, x2;
    const void* tx;
    int16_t nrRes;
};

TTextElement Element(const void* tab, int32_t i, bool wide)
{
    if (wide) {
        const tRekTekstow& t = static_cast<const tRekTekstow*>(tab)[i];
        return TTextElement{t.x1, t.y1, t.x2, t.tx, t.nrRes};
    }
    const tRekTekstowA& t = static_cast<const tRekTekstowA*>(tab)[i];
    return TTextElement{t.x1, t.y1, t.x2, t.tx, t.nrRes};
}

} // namespace

// Colour and font name are settled before the test for an empty table, so a missing font name is
// reported even for a record without texts. Each entry is then handled in its own try block: a
// failing one is reported and the rest still get their labels.
void TPageConversion::Teksty(const TRProjectArr& Record)
{
    const auto* hdr = static_cast<const TRInfoHdrTeksty*>(Record.InfoHdr);
    // 1.
    const int32_t colour =
        Colour(Record.nrKoloru, Adapter.Color_TekstyDef,
               QStringLiteral("W pat_Teksty lub pat_OpisyPol nrKoloru spoza zakresu tablicy kolorów."));
    // 2.
    QString fontName;
    if (!Record.FontName) {
        AddError(QStringLiteral("W pat_Teksty lub pat_OpisyPol brak FontName"));
        fontName = QStringLiteral("Arial");
    } else {
        fontName = QString::fromUtf16(Record.FontName);
    }
    if (fontName.isEmpty())
        fontName = Adapter.NazwaFontowDef;

    // 3.
    if (!hdr->tab || hdr->wys == 0)
        return;
    // Runs on through the loop: a resource that names its own charset sets it for the entries
    // after it as well.
    int32_t charSet = Record.CharSet;
    const int32_t wys = hdr->wys;
    TTecla3Font* font = nullptr; // the last font made, reused while the charset stays
    int32_t fontCharSet = 0;
    for (int32_t i = 0; i < hdr->ile; ++i) {
        const TTextElement e = Element(hdr->tab, i, ModeW);
        if (e.x1 == e.x2)
            continue;
        // Declared outside the try block so that the error message can quote whatever was read
        // before the failure.
        QString text;
        try {
            // 3.1
            if (ModeW) {
                // A direct text wins over a resource number; an entry with neither still gets a
                // label, with an empty text.
                if (e.tx)
                    text = QString::fromUtf16(static_cast<const char16_t*>(e.tx));
                else if (e.nrRes != 0)
                    LoadModuleString(reinterpret_cast<core::TModuleHandle>(Adapter.LibHandle()), uint16_t(e.nrRes),
                                     text);
            } else if (e.tx) {
                const char* tx = static_cast<const char*>(e.tx);
                text = DecodeAnsi(QByteArrayView(tx, qsizetype(std::strlen(tx))), charSet);
            } else if (e.nrRes != 0) {
                // "text", a zero and the charset of the text.
                QString resource;
                LoadModuleString(reinterpret_cast<core::TModuleHandle>(Adapter.LibHandle()), uint16_t(e.nrRes),
                                 resource);
                // The resource arrives as wide text; going back to bytes lets it be decoded again
                // under the charset it names.
                QByteArray bytes = platform::EncodeCp1250(resource);
                const qsizetype zero = bytes.indexOf('\0');
                if (zero >= 0) {
                    // "Abc", a zero and "238" give the text "Abc" in charset 238; a tail that is
                    // no number gives charset 0.
                    charSet = platform::StrToIntDef(QString::fromLatin1(bytes.mid(zero + 1)), 0);
                    bytes.truncate(zero);
                }
                text = DecodeAnsi(bytes, charSet);
            }
            // 3.2
            if (!font || fontCharSet != charSet) {
                font = NewElement<TTecla3Font>({fontName, 0, colour, charSet, int32_t(hdr->gr)});
                fontCharSet = charSet;
            }
            // 3.3, 3.4
            const std::optional<TLabelBox> box = LabelBox(hdr->kat, wys, e.x1, e.y1, e.x2);
            if (!box)
                continue;
            // The label takes its angle in tenths of a degree, so 90 becomes 900.
            auto* label =
                NewElement<TTecla3StdLabel>({box->x, box->y, box->width, box->height, text, uint32_t(hdr->kat) * 10u});
            label->AddGraphAttributes(font);
            // The layer is made by its first label: a record without one writes none.
            Layer(Record.IdType == pat_Teksty ? TLayerKind::Drawing : TLayerKind::Descriptions)->AddGraphElement(label);
        } catch (const std::exception&) {
            // 3.5
            AddError(QStringLiteral("W pat_Teksty lub pat_OpisyPol wystąpił błąd w tworzeniu StdLabel \"") + text
                     + QStringLiteral("\"."));
        }
    }
}

} // namespace modules
