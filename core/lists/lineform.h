#pragma once

// The written form of INI lines, owned by the line list (TFastStringList) and read by
// the INI engine over the same bytes. Lines are kept as UTF-8 in the written form:
// every line break inside a line (CR LF, lone CR or lone LF) is followed by one blank.
// These helpers convert between that form and text and compare it with text without
// allocating.

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

#include "platform/runtime/text.h"
#include <algorithm>

namespace core::lineform {

// The UTF-16 code units of the text a written-form UTF-8 line stands for (the blank
// after each line break skipped), optionally case-folded code point by code point as
// platform::AnsiCompareText does; one unit per call, -1 at the end. The UTF-8 must be
// valid (the engine normalises what it reads).
class Utf8Units
{
public:
    Utf8Units(QByteArrayView s, bool fold) : s_(s), fold_(fold) { }

    int Next()
    {
        if (pending_ != 0) {
            const int p = pending_;
            pending_ = 0;
            if (skipAfterPending_) {
                skipAfterPending_ = false;
                SkipBlank();
            }
            return p;
        }
        if (i_ >= s_.size())
            return -1;
        const unsigned char c = static_cast<unsigned char>(s_[i_++]);
        if (c < 0x80) {
            if (c == '\r') {
                if (i_ < s_.size() && s_[i_] == '\n') {
                    ++i_;
                    pending_ = '\n';
                    skipAfterPending_ = true;
                } else {
                    SkipBlank();
                }
                return '\r';
            }
            if (c == '\n') {
                SkipBlank();
                return '\n';
            }
            if (fold_ && c >= 'A' && c <= 'Z')
                return c + 0x20;
            return c;
        }
        char32_t cp;
        int extra;
        if (c >= 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else {
            cp = c & 0x1F;
            extra = 1;
        }
        for (; extra > 0 && i_ < s_.size(); --extra)
            cp = (cp << 6) | (static_cast<unsigned char>(s_[i_++]) & 0x3F);
        if (fold_)
            cp = QChar::toCaseFolded(cp);
        if (cp < 0x10000)
            return int(cp);
        pending_ = QChar::lowSurrogate(cp);
        return QChar::highSurrogate(cp);
    }

private:
    void SkipBlank()
    {
        if (i_ < s_.size() && s_[i_] == ' ')
            ++i_;
    }

    QByteArrayView s_;
    qsizetype i_ = 0;
    int pending_ = 0;
    bool skipAfterPending_ = false;
    bool fold_;
};

// The UTF-16 units of a text, optionally case-folded as platform::AnsiCompareText does.
using Utf16Units = platform::FoldedUnits;

template <typename A, typename B>
inline int CompareUnits(A& a, B& b)
{
    for (;;) {
        const int x = a.Next();
        const int y = b.Next();
        if (x != y)
            return x < y ? -1 : 1; // the end (-1) sorts first
        if (x < 0)
            return 0;
    }
}

inline bool IsPlainAscii(unsigned char c)
{
    return c < 0x80 && c != '\r' && c != '\n';
}

inline unsigned FoldAscii(unsigned c)
{
    return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
}

// platform::AnsiCompareText of the texts two written-form lines stand for.
inline int CompareFolded(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    for (; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (!IsPlainAscii(x) || !IsPlainAscii(y))
            break;
        const unsigned fx = FoldAscii(x), fy = FoldAscii(y);
        if (fx != fy)
            return fx < fy ? -1 : 1;
    }
    if (i == n && (i == a.size() || IsPlainAscii(static_cast<unsigned char>(a[i])))
        && (i == b.size() || IsPlainAscii(static_cast<unsigned char>(b[i]))))
        return int(a.size() > b.size()) - int(a.size() < b.size());
    Utf8Units ua(a.sliced(i), true);
    Utf8Units ub(b.sliced(i), true);
    return CompareUnits(ua, ub);
}

// platform::AnsiCompareText of the text a written-form line stands for and a text.
inline int CompareFolded(QByteArrayView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    for (; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const char16_t y = b[i].unicode();
        if (!IsPlainAscii(x) || y >= 0x80)
            break;
        const unsigned fx = FoldAscii(x), fy = FoldAscii(y);
        if (fx != fy)
            return fx < fy ? -1 : 1;
    }
    Utf8Units ua(a.sliced(i), true);
    Utf16Units ub(b.sliced(i), true);
    return CompareUnits(ua, ub);
}

// platform::AnsiCompareText of the name of a written-form key line (the text before
// its first "=", or all of it) and a text, without looking for the "=" first.
inline int CompareNameFolded(QByteArrayView line, QStringView b)
{
    const qsizetype n = std::min(line.size(), b.size());
    qsizetype i = 0;
    for (; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(line[i]);
        if (x == '=')
            return -1; // the name ends here, before b does
        const char16_t y = b[i].unicode();
        if (!IsPlainAscii(x) || y >= 0x80)
            break;
        const unsigned fx = FoldAscii(x), fy = FoldAscii(y);
        if (fx != fy)
            return fx < fy ? -1 : 1;
    }
    if (i == b.size()) {
        // b ended: equal when the name ends here too.
        return (i == line.size() || line[i] == '=') ? 0 : 1;
    }
    const qsizetype eq = line.sliced(i).indexOf('=');
    const QByteArrayView name = eq < 0 ? line.sliced(i) : line.sliced(i, eq);
    return CompareFolded(name, b.sliced(i));
}

// The text a written-form line stands for equals b exactly (code units).
inline bool EqualsExact(QByteArrayView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    for (; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        if (!IsPlainAscii(x) || x != b[i].unicode())
            break;
    }
    if (i == a.size() && i == b.size())
        return true;
    Utf8Units ua(a.sliced(i), false);
    Utf16Units ub(b.sliced(i), false);
    return CompareUnits(ua, ub) == 0;
}

// The text a written-form line stands for.
// mayHaveBreaks false: the caller knows raw holds no line break (nothing to look for).
QString DecodeLine(QByteArrayView raw, bool mayHaveBreaks = true);
// The same into text, whose buffer is reused when nothing else shares it.
void DecodeLineInto(QByteArrayView raw, bool mayHaveBreaks, QString& text);
// Appends text in the written form (UTF-8, a blank after every line break).
void AppendEncoded(QByteArray& out, QStringView text);
QByteArray EncodeLine(QStringView text);

} // namespace core::lineform
