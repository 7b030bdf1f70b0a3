#pragma once
// The pages to print as the user types them ("1..3,s,5", in dual-page mode optionally
// led by a pair list "[(1,2)(3,4)]"), the default list of a form and the page order
// options. Pure functions over the print list, so that the dialog, its tests and the
// fuzz target share them.
#include "print/engine/printdocument.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace print {

// One dual-page pair of the pages text; kept and written back, nothing else.
struct TParaStron
{
    std::vector<uint16_t> nr;
    bool operator==(const TParaStron&) const = default;
};
using TParyStron = std::vector<TParaStron>;

// What the reader needs of the form set.
struct TPagesTextContext
{
    bool DualMode = false;
    // The ends of a range are cut to -(MaxPageNum + 1)..MaxPageNum + 1 before it is
    // expanded (no page above MaxPageNum is kept anyway), so a huge range costs nothing.
    int MaxPageNum = 0;
    // The chosen form's page count, -1 when all forms are shown; its last page (pair)
    // is a filler when ChosenLastPageEmpty.
    int ChosenPageCount = -1;
    bool ChosenLastPageEmpty = false;
};

// Reads a pages text. False when a number does not read (a lone sign, a number
// outside 32 bits, too many numbers): Pages and Pairs are then left as they were.
bool TextToPagesToPrint(const QString& Text, const TPagesTextContext& Context, TPagesToPrint& Pages, TParyStron& Pairs);
// Writes a list: the pair list in dual-page mode, the page numbers with ranges and
// ",s" before each stop; fillers are left out and a stop before the first page is lost.
QString PagesToPrintToText(const TPagesToPrint& Pages, bool DualMode, const TParyStron& Pairs);

// Appends Count default pages of one form at PageNo Offset + 1..: a filler (Empty[i])
// gets PageIndex and PageSetupIndex -1.
void AppendDefaultPages(TPagesToPrint& Pages, int Offset, const std::vector<bool>& Empty, bool StopAll);

// Sorts by PageNo (stable) and orders: odd pages first (ascending), then even pages
// ascending or in reverse, with the stop before the first even page.
TPagesToPrint ArrangePages(const TPagesToPrint& Pages, bool OddFirst, bool EvenReverse, bool StopAll);

// The states of the order boxes worked out from a list.
enum class TCheckState { Unchecked, Checked, Grayed };
struct TOrderDisplay
{
    TCheckState OddFirst = TCheckState::Unchecked;
    TCheckState EvenReverse = TCheckState::Unchecked;
    TCheckState StopPages = TCheckState::Unchecked;
};
// Current: the list shown; Defaults: the default list of the chosen form (or all forms)
// without stored texts; the stored options shown where the list fits them all.
TOrderDisplay OrderDisplay(const TPagesToPrint& Current, const TPagesToPrint& Defaults, bool DualMode,
                           const TParyStron& Pairs, bool StoredOddFirst, bool StoredEvenReverse);

} // namespace print
