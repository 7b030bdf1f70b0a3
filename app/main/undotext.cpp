#include "app/main/undotext.h"

#include <QStringView>
#include <algorithm>
#include <cstring>
#include <vector>

namespace app {

namespace {

// A text is cut after every line feed: the lines, each with its own ending, joined in
// order are the text again, whatever its line endings.
std::vector<QStringView> SplitLines(QStringView Text)
{
    std::vector<QStringView> lines;
    const char16_t* const units = Text.utf16();
    const qsizetype size = Text.size();
    qsizetype from = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (units[i] == u'\n') {
            lines.push_back(Text.mid(from, i + 1 - from));
            from = i + 1;
        }
    }
    if (from < size)
        lines.push_back(Text.mid(from));
    return lines;
}

bool SameLine(QStringView A, QStringView B)
{
    return A.size() == B.size() && std::memcmp(A.utf16(), B.utf16(), size_t(A.size()) * sizeof(char16_t)) == 0;
}

// Where two texts first differ (the shorter one's length when one begins the other):
// compared a block at a time, the unchanged start of a large text costs little.
qsizetype FirstDifference(QStringView A, QStringView B)
{
    const qsizetype size = std::min(A.size(), B.size());
    constexpr qsizetype kBlock = 512;
    qsizetype at = 0;
    while (at + kBlock <= size
           && std::memcmp(A.utf16() + at, B.utf16() + at, size_t(kBlock) * sizeof(char16_t)) == 0)
        at += kBlock;
    while (at < size && A[at] == B[at])
        ++at;
    return at;
}

// One change to the lines of the base text, at a base line index.
struct TLineEdit
{
    qsizetype From = 0; // the first base line replaced
    qsizetype Count = 0; // how many base lines are replaced
    // A single line changed in place: its first KeepHead and last KeepTail characters
    // stay, Middle comes between them.
    bool InPlace = false;
    qsizetype KeepHead = 0;
    qsizetype KeepTail = 0;
    QString Middle;
    std::vector<QString> Lines; // otherwise: the lines that replace them
};

qsizetype EditBytes(const TLineEdit& Edit)
{
    qsizetype bytes = qsizetype(sizeof(TLineEdit)) + Edit.Middle.size() * qsizetype(sizeof(QChar));
    for (const QString& line : Edit.Lines)
        bytes += qsizetype(sizeof(QString)) + line.size() * qsizetype(sizeof(QChar));
    return bytes;
}

TLineEdit InPlaceEdit(qsizetype Index, QStringView Old, QStringView New)
{
    qsizetype head = 0;
    const qsizetype shorter = std::min(Old.size(), New.size());
    while (head < shorter && Old[head] == New[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && Old[Old.size() - 1 - tail] == New[New.size() - 1 - tail])
        ++tail;
    TLineEdit edit;
    edit.From = Index;
    edit.Count = 1;
    edit.InPlace = true;
    edit.KeepHead = head;
    edit.KeepTail = tail;
    edit.Middle = New.mid(head, New.size() - head - tail).toString();
    return edit;
}

// The edits for a run of base lines [AFrom, ATo) replaced by new lines [BFrom, BTo):
// line by line when the counts agree, else one splice.
void AddRun(std::vector<TLineEdit>& Edits, const std::vector<QStringView>& A, qsizetype AFrom, qsizetype ATo,
            const std::vector<QStringView>& B, qsizetype BFrom, qsizetype BTo)
{
    if (ATo - AFrom == BTo - BFrom) {
        for (qsizetype i = 0; i < ATo - AFrom; ++i)
            if (!SameLine(A[size_t(AFrom + i)], B[size_t(BFrom + i)]))
                Edits.push_back(InPlaceEdit(AFrom + i, A[size_t(AFrom + i)], B[size_t(BFrom + i)]));
        return;
    }
    TLineEdit edit;
    edit.From = AFrom;
    edit.Count = ATo - AFrom;
    for (qsizetype j = BFrom; j < BTo; ++j)
        edit.Lines.push_back(B[size_t(j)].toString());
    Edits.push_back(std::move(edit));
}

// The shortest line difference (Myers) between A[From, AEnd) and B[From, BEnd), when it
// takes at most MaxD inserted and deleted lines; false otherwise.
bool ShortestEdits(const std::vector<QStringView>& A, const std::vector<QStringView>& B, qsizetype From,
                   qsizetype AEnd, qsizetype BEnd, qsizetype MaxD, std::vector<TLineEdit>& Edits)
{
    const qsizetype n = AEnd - From, m = BEnd - From;
    const qsizetype offset = MaxD + 1;
    std::vector<qsizetype> v(size_t(2 * MaxD + 3), 0);
    std::vector<std::vector<qsizetype>> trace;
    qsizetype found = -1;
    for (qsizetype d = 0; d <= MaxD && found < 0; ++d) {
        trace.push_back(v);
        for (qsizetype k = -d; k <= d; k += 2) {
            qsizetype x = (k == -d || (k != d && v[size_t(offset + k - 1)] < v[size_t(offset + k + 1)]))
                ? v[size_t(offset + k + 1)]
                : v[size_t(offset + k - 1)] + 1;
            qsizetype y = x - k;
            while (x < n && y < m && SameLine(A[size_t(From + x)], B[size_t(From + y)]))
                ++x, ++y;
            v[size_t(offset + k)] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    if (found < 0)
        return false;
    // Back from the end: the runs between matched lines become edits, last first.
    std::vector<TLineEdit> reversed;
    qsizetype x = n, y = m;
    qsizetype runAEnd = n, runBEnd = m;
    const auto closeRun = [&](qsizetype ax, qsizetype by) {
        if (ax < runAEnd || by < runBEnd) {
            std::vector<TLineEdit> run;
            AddRun(run, A, From + ax, From + runAEnd, B, From + by, From + runBEnd);
            for (auto it = run.rbegin(); it != run.rend(); ++it)
                reversed.push_back(std::move(*it));
        }
    };
    for (qsizetype d = found; d > 0; --d) {
        const std::vector<qsizetype>& before = trace[size_t(d)];
        const qsizetype k = x - y;
        const qsizetype prevK =
            (k == -d || (k != d && before[size_t(offset + k - 1)] < before[size_t(offset + k + 1)])) ? k + 1 : k - 1;
        const qsizetype prevX = before[size_t(offset + prevK)];
        const qsizetype prevY = prevX - prevK;
        // The matched lines after the step end the run of changes behind them.
        if (x > prevX && y > prevY) {
            closeRun(x, y);
            while (x > prevX && y > prevY)
                --x, --y;
            runAEnd = x;
            runBEnd = y;
        }
        x = prevX;
        y = prevY;
    }
    closeRun(x, y);
    Edits.insert(Edits.end(), std::make_move_iterator(reversed.rbegin()), std::make_move_iterator(reversed.rend()));
    return true;
}

qsizetype LineFeeds(QStringView Text)
{
    return qsizetype(std::count(Text.utf16(), Text.utf16() + Text.size(), u'\n'));
}

// The number of lines SplitLines cuts the text into.
qsizetype LineCount(QStringView Text)
{
    return LineFeeds(Text) + (Text.isEmpty() || Text.back() == u'\n' ? 0 : 1);
}

// The start of the line that holds the character at At.
qsizetype LineStart(QStringView Text, qsizetype At)
{
    while (At > 0 && Text[At - 1] != u'\n')
        --At;
    return At;
}

// The end of the line that starts at From (after its line feed).
qsizetype LineEnd(QStringView Text, qsizetype From)
{
    const qsizetype feed = Text.indexOf(u'\n', From);
    return feed < 0 ? Text.size() : feed + 1;
}

// The edits between texts of as many lines, changed in place: from one differing
// line to the next, the unchanged lines between are passed over a block at a time.
std::vector<TLineEdit> InPlaceEdits(QStringView Old, QStringView New, qsizetype From, qsizetype Line)
{
    std::vector<TLineEdit> edits;
    qsizetype a = From, b = From;
    for (;;) {
        const qsizetype aEnd = LineEnd(Old, a), bEnd = LineEnd(New, b);
        edits.push_back(InPlaceEdit(Line, Old.mid(a, aEnd - a), New.mid(b, bEnd - b)));
        a = aEnd;
        b = bEnd;
        ++Line;
        const qsizetype same = FirstDifference(Old.mid(a), New.mid(b));
        if (a + same == Old.size() && b + same == New.size())
            return edits;
        const qsizetype skip = LineStart(Old.mid(a), same);
        Line += LineFeeds(Old.mid(a, skip));
        a += skip;
        b += skip;
    }
}

// The edits that turn the lines of Old into those of New, in base line order. The
// lines before the first difference are only counted.
std::vector<TLineEdit> LineEdits(QStringView Old, QStringView New)
{
    const qsizetype first = FirstDifference(Old, New);
    if (first == Old.size() && first == New.size())
        return {};
    const qsizetype start = LineStart(Old, first);
    const qsizetype skipped = LineFeeds(Old.left(start));
    // Changed values keep the number of lines.
    if (LineCount(Old.mid(start)) == LineCount(New.mid(start)))
        return InPlaceEdits(Old, New, start, skipped);
    // A field that gains or loses its line shifts the rest: the shortest difference,
    // within reason.
    const std::vector<QStringView> a = SplitLines(Old.mid(start));
    const std::vector<QStringView> b = SplitLines(New.mid(start));
    qsizetype aEnd = qsizetype(a.size()), bEnd = qsizetype(b.size());
    while (aEnd > 0 && bEnd > 0 && SameLine(a[size_t(aEnd - 1)], b[size_t(bEnd - 1)]))
        --aEnd, --bEnd;
    std::vector<TLineEdit> edits;
    constexpr qsizetype kMaxShortest = 256;
    if (!ShortestEdits(a, b, 0, aEnd, bEnd, kMaxShortest, edits))
        AddRun(edits, a, 0, aEnd, b, 0, bEnd);
    for (TLineEdit& edit : edits)
        edit.From += skipped;
    return edits;
}

// The differences may add up to this many whole texts before a whole one is kept.
constexpr qsizetype kChainWholes = 4;

} // namespace

struct TUndoText::TNode
{
    QString Whole; // a whole text, or
    // The text this one differs from (mutable only to be let go of below) and
    mutable std::shared_ptr<const TNode> Base;
    std::vector<TLineEdit> Edits; // the differences, in base line order
    qsizetype ChainBytes = 0; // the bytes of the differences down to a whole text
    mutable QString Cache;
    mutable bool Cached = false;

    TNode() = default;
    TNode(const TNode&) = delete;
    TNode& operator=(const TNode&) = delete;
    // A chain of thousands of differences is let go of one node at a time, not by
    // recursion that could run out of stack.
    ~TNode()
    {
        std::shared_ptr<const TNode> next = std::move(Base);
        while (next && next.use_count() == 1)
            next = std::move(next->Base);
    }

    bool IsWhole() const { return !Base; }
    qsizetype OwnBytes() const
    {
        qsizetype bytes = qsizetype(sizeof(TNode)) + Whole.size() * qsizetype(sizeof(QChar));
        for (const TLineEdit& edit : Edits)
            bytes += EditBytes(edit);
        return bytes;
    }
    // The text: the nearest whole or cached text below, and the differences above it
    // applied in order.
    QString Build() const
    {
        if (IsWhole())
            return Whole;
        if (Cached)
            return Cache;
        std::vector<const TNode*> chain;
        const TNode* start = this;
        while (!start->IsWhole() && !start->Cached) {
            chain.push_back(start);
            start = start->Base.get();
        }
        const QString startText = start->IsWhole() ? start->Whole : start->Cache;
        std::vector<QStringView> lines = SplitLines(startText);
        std::vector<QString> changed; // the lines built here (moving them keeps their characters)
        for (auto node = chain.rbegin(); node != chain.rend(); ++node) {
            const std::vector<TLineEdit>& edits = (*node)->Edits;
            // Last first: the base indexes of the earlier edits stay right.
            for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
                const auto at = lines.begin() + edit->From;
                if (edit->InPlace) {
                    const QStringView old = *at;
                    QString line;
                    line.reserve(edit->KeepHead + edit->Middle.size() + edit->KeepTail);
                    line.append(old.left(edit->KeepHead)).append(edit->Middle).append(old.right(edit->KeepTail));
                    changed.push_back(std::move(line));
                    *at = changed.back();
                    continue;
                }
                const auto next = lines.erase(at, at + edit->Count);
                lines.insert(next, edit->Lines.begin(), edit->Lines.end());
            }
        }
        qsizetype size = 0;
        for (QStringView line : lines)
            size += line.size();
        QString text;
        text.reserve(size);
        for (QStringView line : lines)
            text += line;
        return text;
    }
};

TUndoText::TUndoText(const QString& Text)
{
    auto node = std::make_shared<TNode>();
    node->Whole = Text;
    FNode = std::move(node);
}

TUndoText TUndoText::Against(const TUndoText& Base, const QString& Text)
{
    if (!Base.FNode)
        return TUndoText(Text);
    const QString baseText = Base.Text();
    auto node = std::make_shared<TNode>();
    node->Edits = LineEdits(baseText, Text);
    const qsizetype own = node->OwnBytes();
    const qsizetype whole = qsizetype(sizeof(TNode)) + Text.size() * qsizetype(sizeof(QChar));
    const qsizetype chain = Base.FNode->ChainBytes + own;
    if (2 * own > whole || chain > kChainWholes * whole)
        return TUndoText(Text);
    node->Base = Base.FNode;
    node->ChainBytes = chain;
    node->Cache = Text;
    node->Cached = true;
    return TUndoText(std::shared_ptr<const TNode>(std::move(node)));
}

QString TUndoText::Text() const
{
    return FNode ? FNode->Build() : QString();
}

bool TUndoText::IsDifference() const
{
    return FNode && !FNode->IsWhole();
}

void TUndoText::Warm() const
{
    if (!FNode || FNode->IsWhole() || FNode->Cached)
        return;
    FNode->Cache = FNode->Build();
    FNode->Cached = true;
}

void TUndoText::Cool() const
{
    if (!FNode || FNode->IsWhole())
        return;
    FNode->Cache = QString();
    FNode->Cached = false;
}

qsizetype TUndoText::OwnBytes() const
{
    return FNode ? FNode->OwnBytes() : 0;
}

TUndoText TUndoText::Base() const
{
    return FNode && FNode->Base ? TUndoText(FNode->Base) : TUndoText();
}

} // namespace app
