/*
 * Checks the turning of a date format into Polish words for a prompt.
 */
#include "core/text/dateformatwords.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

TEST(DateFormatToWordsTest, RewritesFormatsForPrompts)
{
    struct Case
    {
        QString format;
        QString separator;
        QString expected;
    };
    // Letter case and the number of repeated letters do not matter. An empty separator keeps the
    // format's own, and of a longer one only the first character is used, as "/x" shows.
    const Case cases[] = {
        {u"dd-mm-yyyy"_qs, u"."_qs, u"dzień.miesiąc.rok"_qs},
        {u"dd-mm-yyyy"_qs, QString(), u"dzień-miesiąc-rok"_qs},
        {u"yyyy/mm/dd"_qs, u"-"_qs, u"rok-miesiąc-dzień"_qs},
        {u"d.m.yy"_qs, u"/x"_qs, u"dzień/miesiąc/rok"_qs},
        {u"DD-MM-YYYY"_qs, QString(), u"dzień-miesiąc-rok"_qs},
        {u"mm.yyyy"_qs, QString(), u"miesiąc.rok"_qs},
        {u"y"_qs, QString(), u"rok"_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateFormatToWords(c.format, c.separator), c.expected) << c.format.toStdString();
}

} // namespace
