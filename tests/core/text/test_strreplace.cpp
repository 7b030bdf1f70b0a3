#include "core/text/strreplace.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

TEST(StrReplaceTest, MultiPatternTable)
{
    struct Case
    {
        QString text;
        QStringList old;
        QStringList replacement;
        int flags;
        QString expected;
    };
    const Case cases[] = {
        // All occurrences; the shortest match wins, or the longest with flag 4.
        {u"abcabc"_qs, {u"a"_qs, u"ab"_qs}, {u"1"_qs, u"2"_qs}, 1, u"1bc1bc"_qs},
        {u"abcabc"_qs, {u"a"_qs, u"ab"_qs}, {u"1"_qs, u"2"_qs}, 5, u"2c2c"_qs},
        // Without flags 1 and 2 the first match in list order is replaced once.
        {u"abcabc"_qs, {u"ab"_qs, u"a"_qs}, {u"2"_qs, u"1"_qs}, 0, u"2cabc"_qs},
        {u"abcabc"_qs, {u"a"_qs, u"ab"_qs}, {u"1"_qs, u"2"_qs}, 4, u"1bcabc"_qs},
        // Case: exact unless flag 2; the output keeps the text's own characters.
        {u"aXa"_qs, {u"x"_qs}, {u"y"_qs}, 0, u"aXa"_qs},
        {u"aXa"_qs, {u"x"_qs}, {u"y"_qs}, 2, u"aya"_qs},
        {u"aXa"_qs, {u"x"_qs}, {u"y"_qs}, 3, u"aya"_qs},
        {u"xAx ax"_qs, {u"a"_qs}, {u"-"_qs}, 3, u"x-x -x"_qs},
        {u"Zażółć ŻÓŁĆ"_qs, {u"żółć"_qs}, {u"_"_qs}, 3, u"Za_ _"_qs},
        // Flag 2 alone weighs the matches but replaces once.
        {u"abab"_qs, {u"ab"_qs, u"a"_qs}, {u"2"_qs, u"1"_qs}, 2, u"1bab"_qs},
        // Equal lengths: the earlier pattern wins.
        {u"ab"_qs, {u"ab"_qs, u"ab"_qs}, {u"1"_qs, u"2"_qs}, 5, u"1"_qs},
        // One replacement serves every pattern.
        {u"a-b-c"_qs, {u"a"_qs, u"c"_qs}, {u"*"_qs}, 1, u"*-b-*"_qs},
        // The scan continues after the replaced text.
        {u"aaa"_qs, {u"aa"_qs}, {u"b"_qs}, 1, u"ba"_qs},
        {u"aaa"_qs, {u"a"_qs}, {u"aa"_qs}, 1, u"aaaaaa"_qs},
        // An empty pattern never matches (it would not move the scan on).
        {u"aa"_qs, {QString(), u"a"_qs}, {u"0"_qs, u"1"_qs}, 1, u"11"_qs},
        {u""_qs, {u"a"_qs}, {u"1"_qs}, 1, u""_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrReplaceMulti(c.text, c.old, c.replacement, c.flags), c.expected)
            << c.text.toStdString() << " flags " << c.flags;
}

TEST(StrReplaceTest, SinglePatternEntryPoints)
{
    EXPECT_EQ(StrReplace(u"abc"_qs, QString(), u"x"_qs, 1), u"abc"_qs);
    EXPECT_EQ(StrReplace(u"a.b.c"_qs, u"."_qs, u","_qs, 1), u"a,b,c"_qs);
    EXPECT_EQ(StrReplace(u"a.b.c"_qs, u"."_qs, u","_qs, 0), u"a,b.c"_qs);
    EXPECT_EQ(StrReplace(u"a.b.c"_qs, u"."_qs, u","_qs, 1, 123), u"a,b,c"_qs);
    EXPECT_EQ(StrReplace(u"a.b.c"_qs, u"."_qs, u","_qs, 1, true), u"a,b,c"_qs);
}

} // namespace
