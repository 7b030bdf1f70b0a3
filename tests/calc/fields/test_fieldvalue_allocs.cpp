#include "tests/calc/fields/fieldfakes.h"
#include "tests/support/alloc_count.h"

#include <QString>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// A document is stored and read back as the field value texts of all its fields: a
// round trip of one amount field's text costs the written text and the read value.
TEST(FieldValueAllocations, RoundTripOfAnAmountFieldAllocatesTwice)
{
    if (!testsupport::AllocationsAreCounted())
        GTEST_SKIP() << "allocations are not counted in this build";
    testsupport::TFakeFields document;
    auto field = testsupport::NewField(&document, 12, interfaces::vt_Currency);
    field->SetAsString(u"V=1234\u00B756,IT"_qs);
    QString text = field->GetAsString(); // warm
    ASSERT_EQ(text, u"V=1234\u00B756,IT"_qs);
    constexpr int kCalls = 1000;
    testsupport::AllocationCount count;
    for (int i = 0; i < kCalls; ++i) {
        field->SetAsString(text);
        text = field->GetAsString();
    }
    const long allocations = count.Stop();
    EXPECT_EQ(text, u"V=1234\u00B756,IT"_qs);
    std::printf("ALLOCS fieldvalue %.2f\n", double(allocations) / kCalls);
    EXPECT_LE(allocations, 2 * kCalls);
}

} // namespace
