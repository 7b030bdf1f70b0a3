#pragma once

// Recalculation of an engine document: what the document's Calculate runs between the
// module's start and stop calls (the calculation, formatting and test passes over the
// module's calculation queue) and the commands a module posts meanwhile. The steps are
// operations of calc::document::TTecla3Fields (recalc.cpp); this header holds what
// they share.

#include <QString>
#include <cstdint>
#include <vector>

namespace calc::document {

// The outside error a failure of a run becomes: Wystąpił błąd: "<message>" !
QString CalculationErrorText(const QString& Message);

// The module error recorded when a module's answer "calculate R first" would never
// end: R is itself waiting for a field, or the field asks for R again after R was
// calculated for it.
QString CalculationCycleText(uint16_t NrPola, uint16_t NrPolaPierwsze);

// The fields of one run that wait for another field to be calculated (or tested)
// first, innermost last, each with the numbers it has asked for so far. A module that
// answers in a cycle is stopped on it instead of recursing until the stack overflows.
class TFieldsInProgress
{
public:
    // The deepest chain of waiting fields a run follows.
    static constexpr int kMaxDepth = 512;

    // Whether the field may wait for NrPierwsze: false for a cycle or a repeat (then
    // nothing changes). When true the request is recorded; Done releases a field
    // entered by this request (Entered is set then).
    bool Ask(uint16_t NrPola, uint16_t NrPierwsze, bool& Entered);
    void Done() { FWaiting.pop_back(); }
    bool Empty() const { return FWaiting.empty(); }
    void Clear() { FWaiting.clear(); }

private:
    struct TWaiting
    {
        uint16_t nrPola;
        std::vector<uint16_t> asked;
    };
    std::vector<TWaiting> FWaiting;
};

} // namespace calc::document
