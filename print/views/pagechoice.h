#pragma once
// The document viewer's choice of pages: a comma text of entries, each a document
// identifier, alone (all default pages of its definition) or with "=" and a comma text of
// pairs "page definition ID=page number", where the number part may list several numbers
// separated by ";" (the second and further show clones of the page).
#include <QString>
#include <vector>

namespace print {

struct TRPagesSpecPair
{
    int PageDefID = 0;
    std::vector<int> PageNums;
    friend bool operator==(const TRPagesSpecPair&, const TRPagesSpecPair&) = default;
};

struct TRPagesSpecEntry
{
    QString FormulDataID;
    // False: the entry names the document only and is expanded by its definition.
    bool HasValue = false;
    std::vector<TRPagesSpecPair> Pairs;
    friend bool operator==(const TRPagesSpecEntry&, const TRPagesSpecEntry&) = default;
};

// Entries without a document identifier are skipped; a page ID or number that is no
// integer reads as 0 (no such page, not shown).
std::vector<TRPagesSpecEntry> ParsePagesSpecification(const QString& ASpecification);

} // namespace print
