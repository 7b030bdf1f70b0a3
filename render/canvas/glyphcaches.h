#pragma once

// Per-canvas caches of glyph metrics that make fitting text to a width cheap: the
// codes below 256 of the text last analysed are fetched as one range, any other
// code once per font in a sorted list. Emptied on every font selection, they keep
// their storage: a layout selects a font for every step of fitting a text.

#include "render/canvas/gditypes.h"

#include <QString>
#include <QStringView>
#include <algorithm>
#include <utility>
#include <vector>

namespace render {

class TVKD2CustomCanvas;

template <class T>
class TGlyphCache
{
public:
    explicit TGlyphCache(TVKD2CustomCanvas* canvas) : FCanvas(canvas) { }
    void SetCanvas(TVKD2CustomCanvas* canvas) { FCanvas = canvas; }
    TVKD2CustomCanvas* Canvas() const { return FCanvas; }

    // Fetches the range of the text's codes below 256 unless it was the text last analysed.
    void Analyze(const QString& text)
    {
        // The same string again (callers pass one text per character) is found without
        // comparing it: a string that shares the remembered one's characters equals it.
        if (text.isEmpty() || (text.constData() == FLastText.constData() && text.size() == FLastText.size()))
            return;
        AnalyzeAnother(text);
    }
    void Clear();
    // The metric of one character: from the range, from the list, or fetched alone.
    T Get(char16_t ch)
    {
        if (ch >= FirstChar && ch <= LastChar && size_t(ch - FirstChar) < FArr.size())
            return FArr[size_t(ch - FirstChar)];
        return GetOutsideRange(ch);
    }

    // Calls f(i, metric) for every character i of the text last analysed (or a part of
    // it), as Get answers them, keeping the range at hand.
    template <class F>
    void Each(QStringView text, F&& f)
    {
        const T* arr = FArr.data();
        const size_t n = FArr.size();
        const char16_t first = FirstChar;
        const char16_t last = LastChar;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t ch = text[i].unicode();
            f(i, ch >= first && ch <= last && size_t(ch - first) < n ? arr[ch - first] : GetOutsideRange(ch));
        }
    }

protected:
    // The metrics of first..last into `into` (emptied first; its storage is reused).
    virtual void Fetch(char16_t first, char16_t last, std::vector<T>& into) = 0;
    ~TGlyphCache() = default;

private:
    void AnalyzeAnother(const QString& text);
    T GetOutsideRange(char16_t ch);

    std::vector<T> FArr;
    TVKD2CustomCanvas* FCanvas;
    char16_t FirstChar = 0;
    QString FLastText;
    char16_t LastChar = 0;
    std::vector<std::pair<char16_t, T>> List; // sorted by code
    std::vector<T> FOne; // a single code's fetch
};

class TABCs final : public TGlyphCache<TABC>
{
public:
    using TGlyphCache::TGlyphCache;
    TABC GetABC(char16_t ch) { return Get(ch); }

private:
    void Fetch(char16_t first, char16_t last, std::vector<TABC>& into) override;
};

class TFontsWidths final : public TGlyphCache<int32_t>
{
public:
    using TGlyphCache::TGlyphCache;
    int32_t GetFontWidth(char16_t ch) { return Get(ch); }
    int32_t FontWidth(char16_t ch) { return Get(ch); }

private:
    void Fetch(char16_t first, char16_t last, std::vector<int32_t>& into) override;
};

template <class T>
void TGlyphCache<T>::AnalyzeAnother(const QString& text)
{
    if (text == FLastText)
        return;
    FLastText = text;
    char16_t first = 0xFFFF;
    char16_t last = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 256) {
            first = std::min(first, u);
            last = std::max(last, u);
        }
    }
    if (first > last)
        first = last = 0; // no code below 256
    FirstChar = first;
    LastChar = last;
    Fetch(first, last, FArr);
}

template <class T>
void TGlyphCache<T>::Clear()
{
    FirstChar = 0;
    LastChar = 0;
    FArr.clear();
    FLastText.clear();
    List.clear();
}

template <class T>
T TGlyphCache<T>::GetOutsideRange(char16_t ch)
{
    const auto it = std::lower_bound(List.begin(), List.end(), ch,
                                     [](const std::pair<char16_t, T>& e, char16_t c) { return e.first < c; });
    if (it != List.end() && it->first == ch)
        return it->second;
    Fetch(ch, ch, FOne);
    const T value = FOne.empty() ? T{} : FOne.front();
    List.emplace(it, ch, value);
    return value;
}

} // namespace render
