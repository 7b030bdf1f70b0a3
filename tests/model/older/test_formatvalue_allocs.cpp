/*
 * Counts heap allocations while three field definitions, read from XML, format a number again and
 * again. Every definition goes into the design before it makes its value, and the value then does
 * the formatting. A build without the counter skips the test.
 */
#include "fielddesign.h"

#include "model/older/fieldvalues.h"
#include "model/older/xmlparser.h"
#include "tests/support/alloc_count.h"

#include <cstdio>

#include <gtest/gtest.h>

using namespace model;
using platform::Variant;

namespace {

// Formatting a field's visible text is done for every field of every page drawn:
// one allocation (the text itself) per call.
TEST(FormatValueVisible, AllocatesOnlyTheText)
{
    if (!testsupport::AllocationsAreCounted())
        GTEST_SKIP() << "allocations are not counted in this build";
    testsupport::FieldDesign d;
    struct Row
    {
        const char* xml;
        Variant value;
    };
    const Row rows[] = {
        {"<CF S=\"A\"><D>2</D><DC>\",\"</DC><TC>\" \"</TC></CF>", Variant(1234567.25)},
        {"<CF S=\"B\"><D>10</D></CF>", Variant(-12.5)},
        {"<OF S=\"C\"/>", Variant(int64_t(98765432))},
    };
    long total = 0;
    int calls = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.xml);
        TVKD2XMLParser parser;
        parser.SetXML(QString::fromUtf8(row.xml));
        auto* def =
            static_cast<TVKD2FieldDefinition*>(d.GraphRegister()->CreateByKeyName(parser.DocumentElement().NodeName()));
        def->SetFormulDesign(&d);
        def->LoadFromNode(parser, parser.DocumentElement());
        d.fields->AddFieldDefinition(def);
        std::unique_ptr<TVKD2CustomFieldData> value(def->CreateDataField(nullptr));
        QString text = value->FormatValueVisible(row.value); // warm
        constexpr int kCalls = 100;
        // Counting starts after the first call, so anything set up once and reused is left out.
        testsupport::AllocationCount count;
        for (int i = 0; i < kCalls; ++i)
            text = value->FormatValueVisible(row.value);
        const long allocations = count.Stop();
        // At most one allocation a call: 100 calls may cost up to 100, and a single extra one
        // fails the row.
        EXPECT_LE(allocations, kCalls) << text.toStdString();
        total += allocations;
        calls += kCalls;
    }
    std::printf("ALLOCS formatvalue %.2f\n", double(total) / calls);
}

} // namespace
