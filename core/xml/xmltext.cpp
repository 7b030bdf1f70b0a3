/*
 * Re-indents XML text by its angle brackets and escapes characters for XML output. The formatter
 * cuts its input into pieces in one scan, has Classify give each tag a kind, and then writes the
 * pieces out, taking line breaks, indentation and level from a piece's kind and the kinds of its
 * neighbours. The pieces are views into one local string, which must stay unchanged from the scan
 * until the output is finished. EscapeXML works apart from this, through a small table of
 * characters and references. Nothing is kept between calls.
 */
#include "core/xml/xmltext.h"

#include "platform/runtime/text.h"

#include <algorithm>
#include <vector>

namespace core {

namespace {

enum class PieceKind { Text, EmptyElement, Closing, ProcessingInstruction, Comment, Opening };

struct Piece
{
    QStringView text;
    PieceKind kind;
};

const QString kLineBreak = QStringLiteral("\r\n");

// 3.
PieceKind Classify(QStringView piece)
{
    // The scan hands tags over with both brackets included, and the tests below count positions
    // from them: in <a/> the slash is at n - 2, in </a> it is at 1.
    if (!piece.startsWith(u'<') || !piece.endsWith(u'>'))
        return PieceKind::Text;
    const qsizetype n = piece.size();
    if (n >= 2 && piece[n - 2] == u'/')
        return PieceKind::EmptyElement;
    if (n >= 2 && piece[1] == u'/')
        return PieceKind::Closing;
    if (n >= 2 && piece[1] == u'?' && piece[n - 2] == u'?')
        return PieceKind::ProcessingInstruction;
    if (piece.startsWith(u"<!--") && piece.endsWith(u"-->"))
        return PieceKind::Comment;
    return PieceKind::Opening;
}

// <name attributes/> as <name attributes></name>.
QString ExpandEmptyElement(QStringView tag)
{
    qsizetype nameEnd = 1;
    while (nameEnd < tag.size() && !platform::IsBlankOrControl(tag[nameEnd]) && tag[nameEnd] != u'/'
           && tag[nameEnd] != u'>')
        ++nameEnd;
    // Cutting two characters removes the "/>" that an EmptyElement piece ends with. For <a b="1"
    // /> nameEnd is 2, the head is trimmed to <a b="1" and the result is <a b="1"></a>.
    QStringView head = tag.first(tag.size() - 2);
    while (head.size() > nameEnd && platform::IsBlankOrControl(head.back()))
        head.chop(1);
    return head.toString() + QStringLiteral("></") + tag.mid(1, nameEnd - 1).toString() + QLatin1Char('>');
}

bool OpensBlock(PieceKind kind)
{
    return kind == PieceKind::Opening || kind == PieceKind::EmptyElement || kind == PieceKind::Comment;
}

} // namespace

QString FormatXMLText(const QString& Text, bool ExpandEmpty, bool JoinLines)
{
    // 1.
    QString text = Text;
    // This must come before the scan, because the pieces point into this string. Only the CR LF
    // pair is replaced; a lone LF stays.
    if (JoinLines)
        text = platform::Trim(text.replace(kLineBreak, QStringLiteral(" ")));

    // 2.
    std::vector<Piece> pieces;
    bool anyTag = false;
    auto addText = [&](QStringView piece) {
        // The blank test uses a trimmed copy, but the piece is stored untrimmed, so blanks around
        // real text survive.
        if (!platform::Trim(piece.toString()).isEmpty())
            pieces.push_back({piece, PieceKind::Text});
    };
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'<', pos);
        // The search starts at the opening bracket, so in a>b<c> the first ">" stays part of the
        // text. An opening bracket that is never closed turns the rest of the input into one text
        // piece.
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'>', open);
        if (close < 0) {
            addText(QStringView(text).mid(pos));
            break;
        }
        addText(QStringView(text).mid(pos, open - pos));
        const QStringView tag = QStringView(text).mid(open, close - open + 1);
        pieces.push_back({tag, Classify(tag)});
        anyTag = true;
        pos = close + 1;
    }
    // Empty input leaves here too, so at least one piece exists below.
    if (!anyTag)
        return platform::Trim(text);

    // 4.
    QString out;
    out.reserve(text.size() + text.size() / 2);
    int level = 0;
    // Surplus closing tags can take the level below zero; the width is then held at 0.
    auto indent = [&] { out += QString(2 * std::max(level, 0), u' '); };
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        const bool first = i == 0;
        const PieceKind previous = first ? PieceKind::Text : pieces[i - 1].kind;
        const bool hasNext = i + 1 < pieces.size();
        const PieceKind next = hasNext ? pieces[i + 1].kind : PieceKind::Text;
        switch (piece.kind) {
        case PieceKind::Text:
            out += piece.text;
            if (hasNext && OpensBlock(next)) {
                out += kLineBreak;
                ++level;
            }
            break;
        case PieceKind::Opening:
            indent();
            out += piece.text;
            // The level rises only when a child starts on its own line. In <a><b>x</b><c/></a> it
            // becomes 1 after <a>, stays 1 through b, and returns to 0 after <c/>, because </a>
            // comes next.
            if (hasNext && OpensBlock(next)) {
                out += kLineBreak;
                ++level;
            }
            break;
        case PieceKind::EmptyElement:
            if (!first && previous != PieceKind::Text)
                indent();
            out += ExpandEmpty ? ExpandEmptyElement(piece.text) : piece.text.toString();
            out += kLineBreak;
            if (hasNext && next == PieceKind::Closing)
                --level;
            break;
        case PieceKind::Closing:
            if (!first && previous != PieceKind::Text && previous != PieceKind::Opening)
                indent();
            out += piece.text;
            out += kLineBreak;
            if (hasNext && next == PieceKind::Closing)
                --level;
            break;
        case PieceKind::ProcessingInstruction:
        case PieceKind::Comment:
            if (!first && previous != PieceKind::Text)
                indent();
            out += piece.text;
            out += kLineBreak;
            break;
        }
    }
    // A text after the last tag still ends its line.
    if (!out.endsWith(kLineBreak))
        out += kLineBreak;
    return out;
}

QString FormatXMLText(const QString& Text, bool JoinLines)
{
    // The second argument means JoinLines here but ExpandEmpty in the three-argument form, so
    // dropping an argument from a call changes its meaning.
    return FormatXMLText(Text, false, JoinLines);
}

namespace {

struct TXmlEntity
{
    char16_t character;
    const char16_t* named;
    const char16_t* numeric;
};

constexpr TXmlEntity kXmlEntities[] = {
    {u'&', u"&amp;", u"&#38;"},
    {u'<', u"&lt;", u"&#60;"},
    {u'>', u"&gt;", u"&#62;"},
    {u'"', u"&quot;", u"&#34;"},
};

} // namespace

QString EscapeXML(QStringView Text, TXmlReferences Kind)
{
    QString result;
    result.reserve(Text.size());
    for (const QChar c : Text) {
        // Each input character is looked up once and written references are not read again, so the
        // order of the table does not matter. An ampersand that already begins a reference is
        // escaped as well, so callers must pass unescaped text.
        const auto entity = std::find_if(std::begin(kXmlEntities), std::end(kXmlEntities),
                                         [c](const TXmlEntity& e) { return e.character == c.unicode(); });
        if (entity == std::end(kXmlEntities))
            result += c;
        else
            result += QStringView(Kind == TXmlReferences::Named ? entity->named : entity->numeric);
    }
    return result;
}

} // namespace core
