// Frames: the tick boxes of a form. The frames of one field number become the bits of
// a bit-set field; each frame gets a Draw that shows its tick when the bit is set, a
// Draw that clears it, the rectangle the user clicks and, for plain boxes, an outline.
// Tick shapes are figures shared by frames of the same size and kind.
#include "modules/pageconv/pageconversion_p.h"
#include "modules/tecla3dll.h"

#include <algorithm>

namespace modules {

using namespace interfaces;

namespace {

constexpr int32_t kPenSolid = 0;
constexpr int32_t kBrushHollow = 1;
// A solid geometric pen; written as SOLID, its number kept in the signature.
constexpr int32_t kOutlineStyle = 8197;

core::TPoint Pt(int64_t X, int64_t Y)
{
    return core::TPoint{int32_t(X), int32_t(Y)};
}

int32_t Wrap(int64_t v)
{
    return int32_t(uint32_t(uint64_t(v)));
}

} // namespace

void TPageConversion::Ramki(const TRProjectArr& Record)
{
    const auto* hdr = static_cast<const TRInfoHdrRamki*>(Record.InfoHdr);
    const auto* frames = static_cast<const tRekProstokatow*>(hdr->tab);
    if (!frames)
        return;
    const int64_t szer = hdr->szer, wys = hdr->wys;
    const int32_t boxW = Wrap(10 * szer), boxH = Wrap(10 * wys);

    for (int32_t i = 0; i < hdr->ile; ++i) {
        const tRekProstokatow& frame = frames[i];
        const int32_t left = Wrap(10 * int64_t(frame.x1)), top = Wrap(10 * int64_t(frame.y1));
        const int32_t right = Wrap(10 * (frame.x1 + szer)), bottom = Wrap(10 * (frame.y1 + wys));

        // 1.
        const int32_t colour = Colour(Record.nrKoloru, Adapter.Color_KreskiDef,
                                      QStringLiteral("W pat_Kreski nrKoloru spoza zakresu tablicy kolorów."));

        // 2. The first bit-set field of the number that has no bit of this frame yet.
        // A field holds a frame number when one of its bits has it, however few bits it
        // has: a repeated number must never give one field two bits of one symbol.
        // The key is copied out of the packed record: the hash takes it by reference.
        std::vector<TTecla3BitsDataField*>& sets = FBitsFields[uint16_t(frame.nrp)];
        TTecla3BitsDataField* bits = nullptr;
        for (TTecla3BitsDataField* candidate : sets) {
            if (!candidate->RamkaExists(frame.nrRamki)) {
                bits = candidate;
                break;
            }
        }
        if (!bits) {
            bits = NewDataField<TTecla3BitsDataField>();
            bits->Symbol = QString::number(frame.nrp);
            bits->FieldType = ft_bits;
            bits->SetID(NextID());
            bits->DisplaySymbol = Adapter.DajTekstowyNumerPola(frame.nrp, 0);
            sets.push_back(bits);
        }

        // 3. The bit.
        auto* bit = NewDataField<TTecla3BitDataField>();
        bit->SetID(NextID());
        bit->nrRamki = frame.nrRamki;
        bit->Symbol = QString::number(frame.nrp) + u'_' + QString::number(frame.nrRamki);
        bit->DisplaySymbol = Adapter.DajTekstowyNumerPola(frame.nrp, frame.nrRamki);
        if (bit->DisplaySymbol.isEmpty())
            bit->DisplaySymbol = bits->DisplaySymbol;
        bit->FieldType = ft_boolean;
        bit->BitsID = bits->ID();
        if (const int line = SymbolLine(bit->Symbol); line >= 0) {
            bit->DataLinkSymbols = Adapter.FListaSymboliPol.ValueFromIndex(line);
            const auto section = reinterpret_cast<intptr_t>(Adapter.FListaSymboliPol.Objects(line));
            bit->DataSectionSymbol = u'S' + QString::number(section + 1);
        }
        bits->AddDataField(bit);
        bit->ReservePoints(2);
        bit->AddPointLog(Pt(left, top));
        bit->AddPointLog(Pt(right, bottom));
        if ((frame.typ & 1) == 0)
            bit->Group = 1;

        // 4. The tick figure of the frame's size and kind.
        const QString key =
            QString::number(boxW / 100) + u'_' + QString::number(boxH / 100) + u'_' + QString::number(frame.typ);
        TTecla3Figure*& figure = FTickFigures[key];
        if (!figure) {
            figure = NewFigure();
            auto* pen = NewElement<TTecla3Pen>({0, 20, kPenSolid});
            TTecla3Graph* shape = nullptr;
            switch (frame.typ) {
            case 2:
            case 3:
                shape = NewElement<TTecla3Ellipse>();
                shape->AddPointLog(Pt(0, 0));
                shape->AddPointLog(Pt(boxW, boxH));
                break;
            case 8: {
                auto* rounded = NewElement<TTecla3RoundRect>();
                rounded->AddPointLog(Pt(0, 0));
                rounded->AddPointLog(Pt(boxW, boxH));
                rounded->RadiusX = rounded->RadiusY = std::min(boxW, boxH);
                shape = rounded;
                break;
            }
            case 9:
                shape = NewElement<TTecla3Polyline>();
                shape->ReservePoints(5);
                shape->AddPointLog(Pt(0, 0));
                shape->AddPointLog(Pt(boxW, 0));
                shape->AddPointLog(Pt(boxW, boxH));
                shape->AddPointLog(Pt(0, boxH));
                shape->AddPointLog(Pt(0, 0));
                break;
            default: {
                auto* first = NewElement<TTecla3Polyline>();
                first->AddPointLog(Pt(0, 0));
                first->AddPointLog(Pt(boxW, boxH));
                first->AddGraphAttributes(pen);
                figure->AddGraphElement(first);
                shape = NewElement<TTecla3Polyline>();
                shape->AddPointLog(Pt(int64_t(boxW) + 10, 10));
                shape->AddPointLog(Pt(10, int64_t(boxH) + 10));
                break;
            }
            }
            shape->AddGraphAttributes(pen);
            if (frame.typ == 2 || frame.typ == 3 || frame.typ == 8)
                shape->AddGraphAttributes(NewElement<TTecla3Brush>({0, kBrushHollow}));
            figure->AddGraphElement(shape);
            WriteFigure(*figure);
        }

        // 5. and 6. Ticked when the bit is set, cleared otherwise.
        TTecla3Layer* data = Layer(TLayerKind::Data);
        auto* tick = NewElement<TTecla3Draw>(
            {figure->ID(), left, top, right, bottom, QStringLiteral("1"), QStringLiteral("Zaznacz")});
        tick->SetID(NextID());
        data->AddGraphElement(tick);
        bit->AddIdElement(tick->ID());
        auto* clear = NewElement<TTecla3Draw>({0, left, top, right, bottom, QString(), QStringLiteral("Wyzeruj")});
        clear->SetID(NextID());
        data->AddGraphElement(clear);
        bit->AddIdElement(clear->ID());

        // 7. Where the user clicks.
        TTecla3Layer* drawing = Layer(TLayerKind::Drawing);
        auto* rect = NewElement<TTecla3FieldRect>({left, top, right, bottom, bit->Symbol});
        rect->SetID(NextID());
        drawing->AddGraphElement(rect);
        bit->AddIdElement(rect->ID());

        // 8. Plain boxes are drawn by the form itself.
        if ((frame.typ & 0x0E) == 0) {
            auto* outline = NewElement<TTecla3Polygon>();
            outline->ReservePoints(4);
            outline->AddPointLog(Pt(left, top));
            outline->AddPointLog(Pt(right, top));
            outline->AddPointLog(Pt(right, bottom));
            outline->AddPointLog(Pt(left, bottom));
            outline->AddGraphAttributes(NewElement<TTecla3Pen>({colour, 10 * int32_t(frame.gr), kOutlineStyle, 0}));
            outline->AddGraphAttributes(NewElement<TTecla3Brush>({0xFFFFFF, kBrushHollow}));
            drawing->AddGraphElement(outline);
        }
    }
}

} // namespace modules
