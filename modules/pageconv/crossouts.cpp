// The cross-out marks of data fields: a cross, a slash, a backslash and a dash drawn
// over a field when its value asks for them (the field's visible filters). The mark
// shapes are figures shared by fields of a similar size.
#include "modules/pageconv/pageconversion_p.h"

namespace modules {

using namespace interfaces;

namespace {

enum TMark { mkCross, mkSlash, mkBackslash, mkDash };

core::TPoint Pt(int64_t X, int64_t Y)
{
    return core::TPoint{int32_t(X), int32_t(Y)};
}

// Module coordinates are 32-bit in the design; larger products wrap as they did there.
int32_t Wrap(int64_t v)
{
    return int32_t(uint32_t(uint64_t(v)));
}

} // namespace

TTecla3Figure* TPageConversion::NewFigure()
{
    auto* figure = NewElement<TTecla3Figure>();
    figure->SetID(NextID());
    figure->AddGraphElement(Layer(TLayerKind::FigureData));
    return figure;
}

void TPageConversion::WriteFigure(TTecla3Figure& Figure)
{
    // Figures precede the layers in the page text, in the order they were made.
    Figure.SaveToStrings(Output, SaveRes);
}

void TPageConversion::CrossOuts(TTecla3DataField& Field, const tRekTekstowWPolach& f, int32_t wys)
{
    const int64_t xl = f.xl, xp = f.xp, y1 = f.y1;
    const bool multiLine = f.maxLin >= 2;
    const int64_t width = xp - xl;

    // The size of the cross and the diagonals, coarse in 5 mm steps across.
    int64_t sx = (width / 50) * 500;
    int64_t sy = 0;
    if (!multiLine) {
        sy = 10 * (int64_t(wys) - wys / 5);
        if (sx == 0)
            sx = (xp / 50) * 500;
    } else {
        sy = 10 * (int64_t(wys) * f.maxLin - wys / 5);
    }
    const int32_t SX = Wrap(sx), SY = Wrap(sy);
    const int64_t sizeKey = int64_t(uint64_t(uint32_t(SX / 500)) << 32 | uint32_t(SY / 500));
    const int64_t dashSteps = width / 20;

    const int32_t left = Wrap(10 * xl), right = Wrap(10 * xp);
    const int32_t top = Wrap(10 * (y1 + wys / 10));
    const int32_t bottom =
        Wrap(multiLine ? 10 * (y1 + int64_t(wys) * f.maxLin - wys / 10) : 10 * (y1 + wys - wys / 10));

    struct TMarkDef
    {
        TMark mark;
        int64_t key;
        QString filter;
        int32_t top, bottom;
    };
    const TMarkDef marks[] = {
        {mkCross, sizeKey, QStringLiteral("!!X,!!x"), top, bottom},
        {mkSlash, sizeKey, QStringLiteral("!!/"), top, bottom},
        {mkBackslash, sizeKey, multiLine ? QStringLiteral("!!\\,!!-") : QStringLiteral("!!\\"), top, bottom},
        {mkDash, dashSteps, QStringLiteral("!!-"), Wrap(10 * (y1 + wys / 2 - 5)), Wrap(10 * (y1 + wys / 2 + 5))},
    };

    for (const TMarkDef& m : marks) {
        // 1. The shared figure, made and written the first time its key is needed.
        TTecla3Figure*& figure = FMarkFigures[size_t(m.mark)][m.key];
        if (!figure) {
            figure = NewFigure();
            auto* pen = NewElement<TTecla3Pen>({0, 20, 0});
            const auto line = [&](core::TPoint a, core::TPoint b) {
                auto* polyline = NewElement<TTecla3Polyline>();
                polyline->ReservePoints(2);
                polyline->AddPointLog(a);
                polyline->AddPointLog(b);
                polyline->AddGraphAttributes(pen);
                figure->AddGraphElement(polyline);
            };
            switch (m.mark) {
            case mkCross:
                line(Pt(0, 0), Pt(SX, SY));
                line(Pt(SX, 0), Pt(0, SY));
                break;
            case mkSlash:
                line(Pt(SX, 0), Pt(0, SY));
                break;
            case mkBackslash:
                line(Pt(0, 0), Pt(SX, SY));
                break;
            case mkDash:
                line(Pt(0, 0), Pt(Wrap(dashSteps * 200), 0));
                break;
            }
            WriteFigure(*figure);
        }
        // 2. A multi-line field shows its dash through the backslash's filter.
        if (m.mark == mkDash && multiLine)
            continue;
        auto* draw = NewElement<TTecla3Draw>({figure->ID(), left, m.top, right, m.bottom, m.filter, QString()});
        draw->SetID(NextID());
        Layer(TLayerKind::Data)->AddGraphElement(draw);
        Field.AddIdElement(draw->ID());
    }
}

} // namespace modules
