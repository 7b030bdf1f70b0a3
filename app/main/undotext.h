#pragma once

// A text of the undo history, kept as its difference to the text of the step before
// it. Consecutive snapshots of a large document differ in a few lines, so a step costs
// what changed, not the document. Values are immutable and share their storage;
// copying one is cheap.

#include <QString>
#include <memory>

namespace app {

class TUndoText
{
public:
    TUndoText() = default;
    // The whole text, kept as it is.
    explicit TUndoText(const QString& Text);

    // Text kept as its difference to Base; kept whole instead when the difference is
    // not much smaller than the text, or when the differences Base builds on add up to
    // more than a few whole texts (so that reading any step stays linear).
    static TUndoText Against(const TUndoText& Base, const QString& Text);

    QString Text() const;
    bool IsNull() const { return !FNode; }
    // Kept as a difference (not whole).
    bool IsDifference() const;
    // The text kept at hand while its step is the current one (Warm), or let go (Cool).
    void Warm() const;
    void Cool() const;

    // The bytes this value's own storage takes, without the text it builds on and
    // without the text kept at hand.
    qsizetype OwnBytes() const;
    // Identifies the shared storage (equal for copies of one value).
    const void* Storage() const { return FNode.get(); }
    // The value this one is a difference to; null for a whole text.
    TUndoText Base() const;

    struct TNode;

private:
    explicit TUndoText(std::shared_ptr<const TNode> Node) : FNode(std::move(Node)) { }
    std::shared_ptr<const TNode> FNode;
};

} // namespace app
