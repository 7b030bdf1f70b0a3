#include "modules/graph/definitionlines.h"

#include "modules/moduleunit.h"

#include <algorithm>

namespace modules {

TDefinitionLines& TDefinitionLines::AppendNum(int64_t V)
{
    // Digits are made from the end straight in UTF-16; numbers are most of a page.
    char16_t digits[20];
    char16_t* p = digits + 20;
    uint64_t u = V < 0 ? 0 - uint64_t(V) : uint64_t(V);
    do {
        *--p = char16_t(u'0' + u % 10);
        u /= 10;
    } while (u != 0);
    const size_t n = size_t(digits + 20 - p);
    char16_t* out = Room(n + 1);
    if (V < 0) {
        *out++ = u'-';
        ++FUsed;
    }
    std::memcpy(out, p, n * sizeof(char16_t));
    FUsed += n;
    return *this;
}

TDefinitionLines& TDefinitionLines::AppendXML(QStringView Text)
{
    // Most texts hold nothing to escape and are copied as they are.
    for (const QChar c : Text) {
        const char16_t u = c.unicode();
        if (u == u'&' || u == u'<' || u == u'>' || u == u'"')
            return Append(TextToXML(Text.toString()));
    }
    return Append(Text);
}

QString TDefinitionLines::TakeText()
{
    FText.resize(qsizetype(FUsed)); // shortening keeps the characters where they are
    QString text = std::move(FText);
    FText = QString();
    FBuffer = nullptr;
    FUsed = FCapacity = 0;
    FCount = 0;
    return text;
}

QStringList SplitDefinitionLines(QStringView Text)
{
    QStringList lines;
    QStringView rest = Text;
    while (!rest.isEmpty()) {
        const qsizetype end = rest.indexOf(u"\r\n");
        if (end < 0) {
            lines.append(rest.toString());
            break;
        }
        lines.append(rest.left(end).toString());
        rest = rest.mid(end + 2);
    }
    return lines;
}

void TDefinitionLines::Grow(size_t N)
{
    // Doubling keeps a page's many small appends to a few copies; the characters
    // beyond those written are never read.
    const size_t capacity = std::max({FCapacity * 2, FUsed + N, size_t(4096)});
    FText.resize(qsizetype(capacity));
    FBuffer = reinterpret_cast<char16_t*>(FText.data());
    FCapacity = capacity;
}

} // namespace modules
