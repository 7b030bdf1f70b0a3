/*
 * Turns a typed pages text into a print list and back, builds and reorders such lists, and works
 * out which order boxes fit a list. Reading splits the text at the stop marks, cuts the ranges of
 * each chunk, has the number reader expand them and numbers the pages on across chunks. Nothing is
 * kept between calls. The box states come from writing lists as text and comparing the texts, so
 * writer and arranger must stay in step with each other.
 */
#include "print/dialog/pagestext.h"

#include "core/text/numberutils.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/numbers.h"

#include <algorithm>

namespace print {

namespace {

bool PtIsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The chunk with the ends of every range cut to -(MaxPage + 1)..MaxPage + 1, in the item
// reader's own syntax, so that the reader expands at most twice the pages there are;
// every number from -MaxPage to MaxPage reads as before.
QString PtClipRanges(const QString& Chunk, int MaxPage)
{
    QString text = Chunk;
    // One character for the range sign lets the loop below split on single characters; a typed x
    // therefore works as a range sign too.
    text.replace(QStringLiteral(".."), QStringLiteral("x"));
    struct Token
    {
        QString Number;
        QChar Before;
    };
    std::vector<Token> tokens;
    QString number;
    QChar before = u',';
    auto endNumber = [&](QChar separator) {
        if (!number.isEmpty()) {
            tokens.push_back({number, before});
            number.clear();
        }
        // An empty piece adds no token but still replaces the separator, so in "1,,3" the 3 simply
        // follows a comma.
        before = separator;
    };
    for (QChar c : text) {
        if (c == u',' || c == u'x')
            endNumber(c);
        else if (PtIsDigit(c) || (number.isEmpty() && (c == u'+' || c == u'-')))
            number += c;
    }
    endNumber(u',');

    QString clipped;
    for (size_t i = 0; i < tokens.size(); ++i) {
        QString value = tokens[i].Number;
        const bool endOfRange = tokens[i].Before == u'x';
        // In "1..5..9" the 5 ends one range and starts the next. Numbers outside ranges are not
        // cut, as each costs a single entry.
        const bool startOfRange = i + 1 < tokens.size() && tokens[i + 1].Before == u'x';
        int32_t n = 0;
        if ((endOfRange || startOfRange) && platform::TryStrToInt(value, n)) {
            // The sum is made in 64 bits because MaxPage + 1 could overflow an int. With MaxPage
            // 10, "1..5000" becomes ",1x11".
            const int64_t bound = int64_t(std::max(MaxPage, 0)) + 1;
            value = platform::IntToStr(std::clamp<int64_t>(n, -bound, bound));
        }
        clipped += tokens[i].Before;
        clipped += value;
    }
    return clipped;
}

// Stops at the first unclosed bracket and keeps the pairs read so far. An item that is no number
// becomes 0.
void PtReadPairs(const QString& Inside, TParyStron& Pairs)
{
    qsizetype pos = 0;
    while (pos < Inside.size()) {
        const qsizetype open = Inside.indexOf(u'(', pos);
        if (open < 0)
            break;
        const qsizetype close = Inside.indexOf(u')', open + 1);
        if (close < 0)
            break;
        TParaStron pair;
        const QString group = Inside.mid(open + 1, close - open - 1);
        // Splitting an empty string yields one empty item, so without this check "()" would come
        // back as "(0)".
        if (!group.isEmpty())
            for (const QString& item : group.split(u','))
                pair.nr.push_back(uint16_t(platform::StrToIntDef(item, 0)));
        Pairs.push_back(std::move(pair));
        pos = close + 1;
    }
}

// Makes texts comparable regardless of stops: "1,s,3" becomes "1,3".
QString PtLowerWithoutStops(const QString& Text)
{
    QString t = Text.toLower();
    t.remove(QStringLiteral("s,"));
    return t;
}

bool PtHasStop(const TPagesToPrint& Pages)
{
    return std::any_of(Pages.begin(), Pages.end(), [](const TRPagesToPrint& p) { return p.StopBeforePrint; });
}

} // namespace

bool TextToPagesToPrint(const QString& Text, const TPagesTextContext& Context, TPagesToPrint& Pages, TParyStron& Pairs)
{
    // Both results are built in locals and moved out at the end, which keeps the caller's lists
    // untouched when a number fails to convert.
    TPagesToPrint result;
    TParyStron pairs;
    QString text = Text;
    text.remove(u' ');
    // No pages is expressed as one filler, not as an empty list.
    if (text.isEmpty() || text == u"0") {
        TRPagesToPrint empty;
        empty.PageNo = 0;
        empty.PageIndex = -1;
        empty.PageSetupIndex = 0;
        empty.EmptyPage = true;
        Pages = {empty};
        Pairs.clear();
        return true;
    }
    if (Context.DualMode && text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']', 1);
        if (close >= 1) {
            PtReadPairs(text.mid(1, close - 1), pairs);
            text.remove(0, close + 1);
        }
    }

    // Counts the numbers of the earlier chunks, so that PageSetupIndex runs on over a stop. In
    // "1..3,s,5" the pages 1 to 3 get 0 to 2 and page 5 gets 3.
    int counter = 0;
    auto addChunk = [&](const QString& chunk) {
        const std::vector<int32_t> numbers = core::ParseNumberRanges(PtClipRanges(chunk, Context.MaxPageNum));
        // Taken before the loop adds pages: the first page of a chunk carries the stop, but just
        // when an earlier chunk gave pages, so "s,5" has none.
        const bool hadPages = !result.empty();
        for (size_t k = 0; k < numbers.size(); ++k) {
            TRPagesToPrint page;
            page.PageNo = numbers[k];
            page.PageIndex = numbers[k] - 1;
            page.PageSetupIndex = counter + int(k);
            page.StopBeforePrint = k == 0 && hadPages;
            // The test for >= 0 keeps a typed -1 from matching the count that stands for all
            // forms.
            if (Context.ChosenPageCount >= 0 && numbers[k] == Context.ChosenPageCount && Context.ChosenLastPageEmpty) {
                page.EmptyPage = true;
                page.PageIndex = -1;
                page.PageSetupIndex = -1;
            }
            result.push_back(page);
        }
        counter += int(numbers.size());
    };
    try {
        qsizetype stop;
        while ((stop = text.indexOf(u's')) >= 0) {
            QString chunk = text.left(stop);
            if (chunk.endsWith(u','))
                chunk.chop(1);
            text.remove(0, stop + 1);
            if (text.startsWith(u','))
                text.remove(0, 1);
            // Doubled marks as in "1,s,s,3" leave an empty chunk, which is skipped, so they act as
            // one stop.
            if (!chunk.isEmpty())
                addChunk(chunk);
        }
        if (!text.isEmpty())
            addChunk(text);
    } catch (const platform::EConvertError&) {
        return false;
    }
    Pages = std::move(result);
    Pairs = std::move(pairs);
    return true;
}

// Collects page numbers up to the next stop and writes them as one group. A list of fillers alone
// gives an empty text outside dual-page mode, which reads back as a single filler.
QString PagesToPrintToText(const TPagesToPrint& Pages, bool DualMode, const TParyStron& Pairs)
{
    QString text;
    if (DualMode && !Pairs.empty()) {
        text += u'[';
        for (const TParaStron& pair : Pairs) {
            text += u'(';
            for (size_t i = 0; i < pair.nr.size(); ++i) {
                if (i > 0)
                    text += u',';
                text += platform::IntToStr(pair.nr[i]);
            }
            text += u')';
        }
        text += u']';
    }
    std::vector<int32_t> collected;
    for (const TRPagesToPrint& page : Pages) {
        // Skipping comes before the stop test, so a stop set on a filler is lost with it.
        if (page.EmptyPage)
            continue;
        // A stop before the first page is lost, also after a pair list (where it would
        // be written as ",,s", which reads back without it).
        if (page.StopBeforePrint && !collected.empty()) {
            if (!text.isEmpty())
                text += u',';
            text += core::NumbersToRanges(collected);
            if (!text.isEmpty())
                text += QStringLiteral(",s");
            collected.clear();
        }
        collected.push_back(page.PageNo);
    }
    if (!collected.empty()) {
        if (!text.isEmpty())
            text += u',';
        text += core::NumbersToRanges(collected);
    }
    return text;
}

void AppendDefaultPages(TPagesToPrint& Pages, int Offset, const std::vector<bool>& Empty, bool StopAll)
{
    // Taken before appending, since the list grows in the loop. With four pages present and Offset
    // 4, the first new page is number 5 with both indexes 4; a filler still uses up its position.
    const int length = int(Pages.size());
    for (int i = 0; i < int(Empty.size()); ++i) {
        TRPagesToPrint page;
        page.PageNo = Offset + i + 1;
        page.EmptyPage = Empty[size_t(i)];
        page.StopBeforePrint = StopAll;
        page.PageIndex = page.EmptyPage ? -1 : Offset + i;
        page.PageSetupIndex = page.EmptyPage ? -1 : length + i;
        Pages.push_back(page);
    }
}

TPagesToPrint ArrangePages(const TPagesToPrint& Pages, bool OddFirst, bool EvenReverse, bool StopAll)
{
    TPagesToPrint sorted = Pages;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TRPagesToPrint& a, const TRPagesToPrint& b) { return a.PageNo < b.PageNo; });
    // Without odd pages first, EvenReverse has no effect and the setup indexes stay as they came.
    if (!OddFirst) {
        for (TRPagesToPrint& page : sorted)
            page.StopBeforePrint = StopAll;
        return sorted;
    }
    TPagesToPrint result;
    for (const TRPagesToPrint& page : sorted)
        if (page.PageNo > 0 && page.PageNo % 2 != 0) {
            result.push_back(page);
            result.back().StopBeforePrint = StopAll;
            result.back().PageSetupIndex = int(result.size()) - 1;
        }
    const int count = int(sorted.size());
    auto placeEven = [&](int i) {
        if (sorted[size_t(i)].PageNo % 2 != 0)
            return;
        TRPagesToPrint page = sorted[size_t(i)];
        // In a run of consecutive numbers one of the first two, and one of the last two, is even,
        // and that page starts the even pass. Pages 1 to 4 give 1, 3, stop, 2, 4, or in reverse 1,
        // 3, stop, 4, 2.
        const bool turnHere = EvenReverse ? (i == count - 1 || i == count - 2) : (i == 0 || i == 1);
        page.StopBeforePrint = StopAll || turnHere;
        page.PageSetupIndex = int(result.size());
        result.push_back(page);
    };
    if (EvenReverse)
        for (int i = count - 1; i >= 0; --i)
            placeEven(i);
    else
        for (int i = 0; i < count; ++i)
            placeEven(i);
    return result;
}

// Compares the current text with the defaults in three arrangements, ignoring stops for the order
// boxes and counting them for the stop box.
TOrderDisplay OrderDisplay(const TPagesToPrint& Current, const TPagesToPrint& Defaults, bool DualMode,
                           const TParyStron& Pairs, bool StoredOddFirst, bool StoredEvenReverse)
{
    TOrderDisplay d;
    const QString current = PagesToPrintToText(Current, DualMode, Pairs);
    const QString t = PtLowerWithoutStops(current);
    auto defaultsAs = [&](bool odd, bool reverse) {
        return PtLowerWithoutStops(PagesToPrintToText(ArrangePages(Defaults, odd, reverse, false), DualMode, Pairs));
    };
    const QString d10 = defaultsAs(true, false);
    const QString d11 = defaultsAs(true, true);
    const QString d00 = defaultsAs(false, false);
    bool known = false;
    if (t == d10) {
        known = true;
        d.OddFirst = TCheckState::Checked;
        // With a single even page both directions write the same text, as 1, 3, 2 does for three
        // pages, so the stored option decides.
        d.EvenReverse =
            t == d11 ? (StoredEvenReverse ? TCheckState::Checked : TCheckState::Unchecked) : TCheckState::Unchecked;
    } else if (t == d11) {
        known = true;
        d.OddFirst = d.EvenReverse = TCheckState::Checked;
    }
    const bool plain = t == d00;
    if (plain)
        d.OddFirst = d.EvenReverse = TCheckState::Unchecked;
    // A one-page list fits the plain and the odd-first order alike, so the list says nothing and
    // the stored options are shown.
    if (known && plain && !DualMode) {
        d.OddFirst = StoredOddFirst ? TCheckState::Checked : TCheckState::Unchecked;
        d.EvenReverse = StoredEvenReverse ? TCheckState::Checked : TCheckState::Unchecked;
    } else if (DualMode || (!known && !plain)) {
        // Dual-page mode always ends here, overriding whatever matched above.
        d.OddFirst = d.EvenReverse = TCheckState::Grayed;
    }

    if (!PtHasStop(Current)) {
        d.StopPages = TCheckState::Unchecked;
    } else if (std::all_of(Current.begin(), Current.end(), [](const TRPagesToPrint& p) { return p.StopBeforePrint; })) {
        d.StopPages = TCheckState::Checked;
    } else {
        d.StopPages = TCheckState::Grayed;
        // Reverse without odd first is left out, as ArrangePages would give the plain order again.
        const bool combos[3][2] = {{false, false}, {true, false}, {true, true}};
        bool found = false;
        // Needed because a list read from text has no stop on its first page, even when the others
        // all have one. True goes first since both values can write the same text: "1,s,2" shows
        // Checked, while "1,3,s,2" fits just the turn before the even pages and shows Unchecked.
        for (bool stopAll : {true, false}) {
            for (const auto& combo : combos) {
                // Rearranges Current, not the defaults, so a user's own selection of pages can
                // match too.
                if (PagesToPrintToText(ArrangePages(Current, combo[0], combo[1], stopAll), DualMode, Pairs)
                    == current) {
                    d.StopPages = stopAll ? TCheckState::Checked : TCheckState::Unchecked;
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
    }
    return d;
}

} // namespace print
