#pragma once

#include "render/text/textmeasure.h"

#include <map>

namespace drawingtest {

// Fixed metrics: every character is Width wide unless listed, cells are 20 high; the
// calls are counted so that tests see what the caches fetch.
class TFixedMeasure final : public render::ITextMeasure
{
public:
    int32_t Width = 10;
    std::map<char16_t, int32_t> Widths;
    int WidthCalls = 0;
    int ABCCalls = 0;
    int FontSelections = 0;

    void SelectFont(const render::TLogFontW&) override { ++FontSelections; }
    int32_t CharWidth(char16_t ch) override
    {
        ++WidthCalls;
        const auto it = Widths.find(ch);
        return it == Widths.end() ? Width : it->second;
    }
    render::TABC CharABC(char16_t ch) override
    {
        ++ABCCalls;
        const int32_t w = Widths.count(ch) ? Widths[ch] : Width;
        return {1, uint32_t(w - 2), 1};
    }
    render::TTextMetric TextMetrics() override
    {
        render::TTextMetric tm;
        tm.tmHeight = 20;
        tm.tmAscent = 16;
        tm.tmDescent = 4;
        tm.tmAveCharWidth = Width;
        return tm;
    }
    bool OutlineTextMetrics(render::TOutlineTextMetric& m) override
    {
        m.otmTextMetrics = TextMetrics();
        m.otmEMSquare = 2048;
        return true;
    }
};

} // namespace drawingtest
