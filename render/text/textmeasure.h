#pragma once

// Text measurement of the canvas, behind an interface so that layouts can be tested
// with fixed metrics. Every answer is in the canvas's logical units, independent of
// the device, so a page measures the same for the screen, the printer and PDF.

#include "render/canvas/gditypes.h"

#include <QFont>
#include <QRawFont>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace render {

// A font as the canvas draws it, converted once from its Windows description.
struct TCanvasFont
{
    QFont Font; // pixel size in logical units (rounded), for laid-out text
    QRawFont Raw; // the same face at the exact size, for positioned glyphs
    double EmSize = 0; // the exact pixel size
    double Squeeze = 1; // horizontal factor that brings the average width to lfWidth
    int32_t Escapement = 0;
    TTextMetric Metrics;
    TOutlineTextMetric Outline;
    std::array<int32_t, 256> LowAdvances{}; // squeezed advances of the codes below 256

    // The squeezed advance of one character, rounded (remembered for codes from 256 up).
    int32_t Advance(char16_t ch) const;
    // The squeezed ABC widths of one character (remembered: the glyph's box costs a
    // glyph load).
    TABC ABC(char16_t ch) const;
    // ABC of first..last, appended, under one lock.
    void ABCs(char16_t first, char16_t last, std::vector<TABC>& abcs) const;

private:
    TABC ComputeABC(char16_t ch) const;
    TABC KnownABC(char16_t ch) const; // FABCMutex held

    // Advances of the codes from 256 on of Latin Extended-A (the Polish letters among
    // them), read without the lock once known: stored plus one, 0 while unknown.
    static constexpr char16_t kFirstExtended = 256;
    static constexpr size_t kExtended = 128;
    mutable std::array<std::atomic<int32_t>, kExtended> FExtendedAdvances{};
    mutable std::mutex FMutex;
    mutable std::unordered_map<char16_t, int32_t> FHighAdvances;
    mutable std::mutex FABCMutex; // apart: an ABC takes the advance under FMutex
    mutable std::unordered_map<char16_t, TABC> FABCs;
};

// The one conversion of a Windows font description into a drawing font. A positive
// lfHeight is the cell height (ascent + descent), a negative one the character (em)
// height, 0 a default cell of 12 points. A non-zero lfWidth narrows or widens every
// glyph by one horizontal factor so that the average character width becomes
// lfWidth; measurement and drawing both apply it. "Arial CE" and the like name
// the family without the " CE". Shared and cached; safe from any thread.
std::shared_ptr<const TCanvasFont> FontFromLogFont(const TLogFontW& font);

// Measurement of the selected font.
class ITextMeasure
{
public:
    virtual ~ITextMeasure() = default;
    // The font for the following questions.
    virtual void SelectFont(const TLogFontW& font) = 0;
    // The advance of one character.
    virtual int32_t CharWidth(char16_t ch) = 0;
    // The advances of first..last, appended: one question for a whole range, as a
    // device answers it. By default CharWidth of each code in turn.
    virtual void CharWidths(char16_t first, char16_t last, std::vector<int32_t>& widths);
    virtual TABC CharABC(char16_t ch) = 0;
    // The ABC widths of first..last, appended; by default CharABC of each in turn.
    virtual void CharABCs(char16_t first, char16_t last, std::vector<TABC>& abcs);
    virtual TTextMetric TextMetrics() = 0;
    // False when the font has no outline metrics.
    virtual bool OutlineTextMetrics(TOutlineTextMetric& metrics) = 0;
};

// Measures with the installed fonts (through FontFromLogFont).
class TQtTextMeasure final : public ITextMeasure
{
public:
    TQtTextMeasure();
    void SelectFont(const TLogFontW& font) override;
    // The font already resolved for the description (as the canvas has it).
    void SelectFont(const TLogFontW& font, std::shared_ptr<const TCanvasFont> resolved);
    int32_t CharWidth(char16_t ch) override;
    void CharWidths(char16_t first, char16_t last, std::vector<int32_t>& widths) override;
    TABC CharABC(char16_t ch) override;
    void CharABCs(char16_t first, char16_t last, std::vector<TABC>& abcs) override;
    TTextMetric TextMetrics() override;
    bool OutlineTextMetrics(TOutlineTextMetric& metrics) override;

private:
    TLogFontW FLogFont;
    std::shared_ptr<const TCanvasFont> FFont;
};

} // namespace render
