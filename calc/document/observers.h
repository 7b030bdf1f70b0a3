#pragma once

// The observers of one engine document (interfaces/documentobserver.h) and what they
// were last told. The document makes this only when the first observer comes, so a
// document nobody watches pays one pointer test where it would tell them.
//
// What changed is found by comparison, not by recording: after each notice a print
// (a 64-bit hash of value, texts, errors, note and state) of every field of the list
// is kept, and the next notice compares the prints. The fields' writes, which a
// module makes thousands of times in one run, are left as they are. A value is
// printed as the field keeps it, not as text; the displayed text where a field keeps
// one, else the document's formats, which the displayed texts follow (a change of
// them names every field).

#include "interfaces/documentobserver.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace calc {
class TTecla3Field;
}

namespace calc::document {

class TTecla3Fields;

class TDocumentObservers
{
public:
    // Takes the prints of what the document holds now.
    explicit TDocumentObservers(TTecla3Fields& Document);
    TDocumentObservers(const TDocumentObservers&) = delete;
    TDocumentObservers& operator=(const TDocumentObservers&) = delete;

    void Add(interfaces::IDocumentObserver* Observer);
    // While a notice is being given the observer's place is emptied, so that the
    // notice goes on over the others; the places are tidied once it ends.
    void Remove(interfaces::IDocumentObserver* Observer);
    // No observer is attached and no notice is being given: the document may drop this.
    bool Idle() const { return FAttached == 0 && FNotifying == 0; }
    // Compares the prints, keeps the new ones and tells every observer attached when
    // the notice began. What an observer throws is logged.
    void Notify(interfaces::TDocumentEventKind Kind) noexcept;

    // The print of one field as the comparison uses it.
    static uint64_t Print(TTecla3Field& Field, bool WithNotes);

private:
    struct TMark
    {
        QString Symbol;
        uint64_t Print = 0;
    };
    void TakePrints(std::vector<TMark>& Marks, uint64_t& Errors, uint64_t& Formats);
    uint64_t ErrorsPrint();
    // The document's formats, which every field's displayed text follows.
    uint64_t FormatsPrint();
    interfaces::TDocumentChange Compare(std::vector<TMark>& Marks, uint64_t Errors, uint64_t Formats);

    TTecla3Fields& FDocument;
    std::vector<interfaces::IDocumentObserver*> FObservers;
    int32_t FAttached = 0;
    int32_t FNotifying = 0;
    std::vector<TMark> FMarks;
    uint64_t FErrors = 0;
    uint64_t FFormats = 0;
    bool FModified = false;
};

} // namespace calc::document
