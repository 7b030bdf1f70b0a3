#include "calc/fields/kwotafield.h"
#include "tests/calc/fields/typedfakes.h"
#include "tests/support/alloc_count.h"

#include <QString>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// A document is stored and read back as the field value texts of all its fields, in
// the system-value mode. A round trip of one amount field's text costs the written
// text and the two texts the field keeps when reading it: the value text (kept as
// the input, "IT") and the output text ("O=").
TEST(FieldValueAllocations, RoundTripOfAnAmountFieldAllocatesThrice)
{
    if (!testsupport::AllocationsAreCounted())
        GTEST_SKIP() << "allocations are not counted in this build";
    testsupport::TTypedFakeFields document;
    document.sysValues = true;
    testsupport::TTypedSettings settings;
    auto field = testsupport::NewTyped<calc::TKwotaField>(&document, 12, settings.get());
    field->SetDec(2);
    field->SetRound(0.01);
    field->SetAsString(u"V=1234\u00B756,IT"_qs);
    EXPECT_EQ(field->GetAsKwota(), 1234.56L);
    QString text = field->GetAsString(); // warm; the field adds its output text
    ASSERT_EQ(text, u"V=1234\u00B756,IT,\"O=1 234,56\""_qs);
    const QString first = text;
    constexpr int kCalls = 1000;
    testsupport::AllocationCount count;
    for (int i = 0; i < kCalls; ++i) {
        field->SetAsString(text);
        text = field->GetAsString();
    }
    const long allocations = count.Stop();
    EXPECT_EQ(text, first);
    EXPECT_EQ(field->GetAsKwota(), 1234.56L);
    EXPECT_EQ(field->GetInputText(), u"1234\u00B756"_qs);
    std::printf("ALLOCS fieldvalue %.2f\n", double(allocations) / kCalls);
    EXPECT_LE(allocations, 3 * kCalls);
}

} // namespace
