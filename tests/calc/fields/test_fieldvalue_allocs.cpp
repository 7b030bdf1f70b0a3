#include "calc/fields/kwotafield.h"
#include "tests/calc/fields/typedfakes.h"
#include "tests/support/alloc_count.h"

#include <QString>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// A document is stored and read back as the field value texts of all its fields, in
// the system-value mode. A round trip of one amount field's text costs the two texts
// the field keeps when reading it: the value text (kept as the input, "IT") and the
// output text ("O="). The text written is the one read, handed out again.
TEST(FieldValueAllocations, RoundTripOfAnAmountFieldAllocatesTwice)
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
    EXPECT_LE(allocations, 2 * kCalls);
}

// The text handed out again is only ever the one the field writes now: after any
// change, and after reading a text that writes differently, the new text.
TEST(FieldValueAllocations, TheKeptTextIsNeverStale)
{
    testsupport::TTypedFakeFields document;
    document.sysValues = true;
    testsupport::TTypedSettings settings;
    auto field = testsupport::NewTyped<calc::TKwotaField>(&document, 12, settings.get());
    field->SetDec(2);
    field->SetRound(0.01);
    const QString read = u"V=1234\u00B756,IT,\"O=1 234,56\""_qs;
    field->SetAsString(read);
    EXPECT_EQ(field->GetAsString(), read);
    EXPECT_EQ(field->GetAsString().constData(), read.constData()) << "the read text is handed out again";

    field->SetAsKwota(7);
    EXPECT_EQ(field->GetAsString(), u"V=7\u00B700,\"O=7,00\""_qs);
    field->SetAsString(read);
    field->SetTekstWyswietlany(u"inny"_qs);
    EXPECT_EQ(field->GetAsString(), u"V=1234\u00B756,IT,O=inny"_qs);
    field->SetAsString(read);
    field->SetNotes(u"uwaga"_qs);
    EXPECT_EQ(field->GetAsString(), u"V=1234\u00B756,IT,\"O=1 234,56\",N=uwaga"_qs);

    // Items in another order, a superfluous quote: read the same, written the field's way.
    field->SetAsString(u"\"O=1 234,56\",\"V=1234\u00B756\",IT"_qs);
    EXPECT_EQ(field->GetAsString(), read);
    field->SetAsString(QString());
    EXPECT_EQ(field->GetAsString(), QString());
}

} // namespace
