/*
 * Checks the formula parser that callers share: its separators, how errors are left in it, and its
 * renewal after being freed. As the parser keeps its formula between calls, what one test sets
 * stays for the next until the parser is freed.
 */
#include "calc/text/sharedparser.h"

#include "core/formula/formulaparse.h"
#include "interfaces/enginedocument.h"
#include "platform/runtime/text.h"
#include "platform/runtime/variant.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

namespace {

TEST(SharedFormulaParser, IsOneParserReadingTheInternalSeparators)
{
    core::TTarn2LIBFormulaParse& parser = calc::GetSharedFormulaParser();
    // Compares addresses, since two parsers with equal settings would not be enough.
    EXPECT_EQ(&calc::GetSharedFormulaParser(), &parser);
    EXPECT_EQ(parser.FS().DecimalSeparator, QChar(0x00B7));
    EXPECT_EQ(parser.FS().ThousandSeparator, QChar(0x00A0));

    // The internal signs make this 1000.5 + 2, hence 1002.5.
    parser.SetFormula(u"1\u00A0000\u00B75+2"_qs);
    EXPECT_EQ(parser.ErrorCode(), core::fpe_none);
    EXPECT_EQ(parser.ResultValue().AsExtended(), 1002.5L);

    // A failed evaluation leaves a code and a message for the caller.
    parser.SetFormula(u"1,5+"_qs);
    EXPECT_NE(parser.ErrorCode(), core::fpe_none);
    EXPECT_FALSE(parser.ErrorText().isEmpty());
}

TEST(SharedFormulaParser, IsMadeAfreshAfterBeingFreed)
{
    calc::GetSharedFormulaParser().SetFormula(u"2"_qs);
    calc::FreeSharedFormulaParser();
    // The parser is fetched again after the free, because a reference taken earlier would belong
    // to the old one.
    EXPECT_TRUE(calc::GetSharedFormulaParser().Formula().isEmpty());
    EXPECT_EQ(calc::GetSharedFormulaParser().FS().DecimalSeparator, QChar(0x00B7));
}

TEST(InternalFormat, TheEightBitLineBreakIsByte255OfTheCodePage)
{
    EXPECT_EQ(platform::Cp1250ToUnicode(255), interfaces::kLineBreakSubstituteAnsi);
    EXPECT_EQ(QString::fromUtf16(interfaces::kInternalShortDateFormat), u"yyyy-MM-dd"_qs);
}

} // namespace
