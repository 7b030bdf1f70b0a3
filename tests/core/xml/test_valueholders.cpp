/*
 * Checks how value holders turn the text of an XML element into a typed value through AddValue,
 * and how the base holder refuses what it is offered. Most tests walk a table with a fresh holder
 * for each row, often loaded with a marker value first, so that a refused text can be told from
 * one that changed something. The returned flag and the stored value are checked apart, because
 * some holders return false and still keep part of what they read. The last tests cover the
 * arrays' ranges, editing and copying.
 */
#include "core/xml/valueholders.h"

#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/text.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace core;
using platform::IntfPtr;

namespace {

// Holders are created as the loader creates them and held by counted references.
template <class T>
IntfPtr<T> Make()
{
    // The factory is made for the same T, so this unchecked downcast from the structure interface
    // holds.
    return IntfPtr<T>(static_cast<T*>(CreateStructureXML<T>()));
}

TEST(StructureXMLTest, BaseRejectsEverythingAndLinksParentWithoutCounting)
{
    auto parent = Make<TTarn2LIBInterfacedObjectForStructureXML>();
    auto child = Make<TTarn2LIBInterfacedObjectForStructureXML>();
    EXPECT_FALSE(parent->AddAttribute(QStringLiteral("A"), QStringLiteral("1")));
    EXPECT_EQ(parent->AddElement(child->AsStructureXML(), QStringLiteral("X")), -1);
    EXPECT_EQ(parent->InsertElement(child->AsStructureXML(), 0), -1);
    EXPECT_FALSE(parent->AddValue(QStringLiteral("text")));
    EXPECT_EQ(parent->MainObject(), static_cast<platform::TObject*>(parent.Get()));

    EXPECT_EQ(child->Parent(), nullptr);
    child->SetParent(parent.Get());
    EXPECT_EQ(child->Parent(), parent.Get());
    // The local pointer is the one reference. If the child counted its parent as well, a parent
    // that keeps its children would form a cycle with them and neither would be freed.
    EXPECT_EQ(parent->RefCount(), 1) << "the parent link is not counted";
}

// A descendant's override changes what the interface answers.
class TAcceptsAttributes : public TTarn2LIBInterfacedObjectForStructureXML
{
public:
    bool AddAttribute(const QString& AName, const QString&) override { return AName == u"OK"; }
};

TEST(StructureXMLTest, InterfaceDispatchesToTheOverrides)
{
    IntfPtr<ITarn2LIBInterfacedObjectForStructureXML> intf(CreateStructureXML<TAcceptsAttributes>());
    EXPECT_TRUE(intf->AddAttribute(QStringLiteral("OK"), QString()));
    EXPECT_FALSE(intf->AddAttribute(QStringLiteral("NO"), QString()));

    // A holder seen through its structure interface parses through its own AddValue.
    auto number = Make<TTarn2LIBInteger>();
    IntfPtr<ITarn2LIBInterfacedObjectForStructureXML> generic(number->AsStructureXML());
    EXPECT_TRUE(generic->AddValue(QStringLiteral("12")));
    EXPECT_EQ(number->GetValue(), 12);
    EXPECT_NE(dynamic_cast<TTarn2LIBInteger*>(generic->MainObject()), nullptr);
}

TEST(ValueHoldersTest, StringAndAnsiStringKeepTheText)
{
    auto s = Make<TTarn2LIBString>();
    EXPECT_TRUE(s->AddValue(QStringLiteral(" zażółć ")));
    EXPECT_EQ(s->GetValue(), QStringLiteral(" zażółć "));

    auto a = Make<TTarn2LIBAnsiString>();
    EXPECT_TRUE(a->AddValue(QStringLiteral("Łódź")));
    // Each of the four letters becomes one byte, with ź at 9F as in Windows-1250. The d is written
    // \x64 because a plain d after \xF3 would be read as a further digit of that escape.
    EXPECT_EQ(a->GetValue(), QByteArray("\xA3\xF3\x64\x9F"));
}

TEST(ValueHoldersTest, IntegerReadsDecimalAndHexForms)
{
    struct Case
    {
        const char* text;
        bool ok;
        int32_t value;
    };
    // The # form is read digit by digit and stored even when it fails: #1F gives 1 * 16 + 15 = 31,
    // while #1G drops the G and leaves 1. #FFFFFFFF fills all 32 bits and so reads as -1. 4x is
    // not in that form and fails as a whole, so the 99 stays.
    const Case cases[] = {
        {"#1F", true, 31},       {"#1G", false, 1}, // the bad digit is skipped, the result fails
        {"42", true, 42},        {"-7", true, -7},  {"$FF", true, 255}, {"0x10", true, 16},
        {"#FFFFFFFF", true, -1}, {"#", true, 0},    {"4x", false, 99}, // failure keeps the previous value
    };
    for (const Case& c : cases) {
        auto h = Make<TTarn2LIBInteger>();
        h->SetValue(99);
        EXPECT_EQ(h->AddValue(QString::fromLatin1(c.text)), c.ok) << c.text;
        EXPECT_EQ(h->GetValue(), c.value) << c.text;
    }
}

TEST(ValueHoldersTest, DoubleSkipsOnlyAMarkerCharacter)
{
    // The first character is skipped only when it cannot belong to the number.
    struct Case
    {
        const char* text;
        std::optional<double> value;
    };
    // In x2,5 the x is skipped, but the comma is no decimal separator, so the rest fails. A lone 1
    // must not be taken for a marker, or nothing would be left to read.
    const Case cases[] = {
        {"2.5", 2.5},
        {"x2.5", 2.5},
        {"1", 1.0},
        {"-1.25", -1.25},
        {"+3", 3.0},
        {".5", 0.5},
        {"v0.125", 0.125},
        {"x2,5", std::nullopt},
        {"1 000.5", std::nullopt},
        {"", std::nullopt},
        {"x", std::nullopt},
    };
    for (const Case& c : cases) {
        auto h = Make<TTarn2LIBDouble>();
        h->SetValue(7);
        EXPECT_EQ(h->AddValue(QString::fromLatin1(c.text)), c.value.has_value()) << c.text;
        EXPECT_EQ(h->GetValue(), c.value.value_or(7)) << c.text;
    }
}

TEST(ValueHoldersTest, DateTimeReadsIsoDateAndTime)
{
    const platform::TDateTime day = platform::EncodeDate(2024, 3, 5);
    // A date counts whole days and a time is a fraction of one, so the two add up: 14:30 is 870 of
    // 1440 minutes, about 0.604.
    const platform::TDateTime at1430 = day + platform::EncodeTime(14, 30, 0, 0);
    struct Case
    {
        const char* text;
        std::optional<platform::TDateTime> value;
    };
    // The leading x is optional. 2024-02-30 fails as a date, since that February has 29 days, and
    // day-first text with dots is not accepted.
    const Case cases[] = {
        {"x2024-03-05 14:30", at1430}, {"2024-03-05 14:30", at1430}, {"2024-03-05", day},
        {"x2024-02-30", std::nullopt}, {"05.03.2024", std::nullopt},
    };
    for (const Case& c : cases) {
        auto h = Make<TTarn2LIBTDateTime>();
        EXPECT_EQ(h->AddValue(QString::fromLatin1(c.text)), c.value.has_value()) << c.text;
        if (c.value) {
            // The tolerance is in days, and 1e-9 of a day is less than a tenth of a millisecond.
            EXPECT_NEAR(h->GetValue(), *c.value, 1e-9) << c.text;
        }
    }
}

TEST(ValueHoldersTest, BooleanIsTrueOnlyForItsThreeSpellings)
{
    const char* yes[] = {"true", "TRUE", "T", "t", "1"};
    const char* no[] = {"yes", "", "0", "TRUE ", "false"};
    for (const char* text : yes) {
        FZ_ROW(text);
        auto h = Make<TTarn2LIBBoolean>();
        EXPECT_TRUE(h->AddValue(QString::fromLatin1(text)));
        EXPECT_TRUE(h->GetValue()) << text;
    }
    for (const char* text : no) {
        auto h = Make<TTarn2LIBBoolean>();
        // Starting from true proves that AddValue itself writes the false.
        h->SetValue(true);
        EXPECT_TRUE(h->AddValue(QString::fromLatin1(text))) << "the result is always true";
        EXPECT_FALSE(h->GetValue()) << text;
    }
}

TEST(ValueHoldersTest, PointReadsTwoCoordinates)
{
    struct Case
    {
        const char* text;
        bool ok;
        TPoint value;
    };
    const Case cases[] = {
        {"1,2", true, {1, 2}},    {"1 2", true, {1, 2}},
        {"#A, 5", true, {10, 5}}, {"5", true, {5, 0}}, // Y is reset first
        {"1,2,3", false, {1, 2}}, // a third item is read but not stored
        {"1,2,x", false, {1, 2}}, {"1,x", false, {1, 0}}, // earlier coordinates stay set
        {"x", false, {9, 0}},     {"1,,2", false, {1, 0}}, // an empty item does not parse
    };
    for (const Case& c : cases) {
        auto h = Make<TTarn2LIBPoint>();
        // Starting from 9,9 shows what a failure touched. For x, Y is cleared before reading and X
        // keeps 9, as its item never parsed; for 1,x the 1 is already stored when the second item
        // fails.
        h->SetValue({9, 9});
        EXPECT_EQ(h->AddValue(QString::fromLatin1(c.text)), c.ok) << c.text;
        EXPECT_EQ(h->GetValue(), c.value) << c.text;
    }
}

std::vector<int32_t> ItemsOf(ITarn2LIBIntegerDynArray& a)
{
    std::vector<int32_t> items;
    for (int32_t i = 0; i < a.Count(); ++i)
        items.push_back(a.GetItem(i));
    return items;
}

TPoints ItemsOf(ITarn2LIBPointDynArray& a)
{
    TPoints items;
    for (int32_t i = 0; i < a.Count(); ++i)
        items.push_back(a.GetItem(i));
    return items;
}

TEST(ValueHoldersTest, IntegerArrayReadsCommaTextAndStopsAtABadItem)
{
    struct Case
    {
        const char* text;
        bool ok;
        std::vector<int32_t> items;
    };
    // A failed text still sets the length: 1,x,3 makes three zeroed items, stores the 1, stops at
    // x and never reaches the 3. 4294967297 is 2^32 + 1, so its low 32 bits are 1.
    const Case cases[] = {
        {"1, 2 ,#10", true, {1, 2, 16}},
        {"-1 $10 4294967297", true, {-1, 16, 1}}, // 64-bit reading keeps the low 32 bits
        {"1,x,3", false, {1, 0, 0}},
        {"#G,1", false, {0, 0}},
        {"1,,3", false, {1, 0, 0}},
        {"", true, {}},
    };
    for (const Case& c : cases) {
        auto h = Make<TTarn2LIBIntegerDynArray>();
        // The 77 must be gone afterwards, even for empty text, which shows that AddValue replaces
        // the contents and does not append.
        h->Add(77);
        EXPECT_EQ(h->AddValue(QString::fromLatin1(c.text)), c.ok) << c.text;
        EXPECT_EQ(ItemsOf(*h), c.items) << c.text;
    }
}

TEST(ValueHoldersTest, PointArrayPairsTheItems)
{
    struct Case
    {
        const char* text;
        bool ok;
        TPoints items;
    };
    // Items are taken two by two, and an odd last one gets a Y of 0, so 1,2,3 makes two points. In
    // the last row reading stops at x, which leaves the second point at 0,0 although a 4 follows.
    const Case cases[] = {
        {"1,2,3", true, {{1, 2}, {3, 0}}},
        {"#A, 5", true, {{10, 5}}},
        {"1 2 3 4", true, {{1, 2}, {3, 4}}},
        {"1,2,x,4", false, {{1, 2}, {0, 0}}},
    };
    for (const Case& c : cases) {
        auto h = Make<TTarn2LIBPointDynArray>();
        EXPECT_EQ(h->AddValue(QString::fromLatin1(c.text)), c.ok) << c.text;
        EXPECT_EQ(ItemsOf(*h), c.items) << c.text;
    }
}

TEST(ValueHoldersTest, StringArrayKeepsQuotedItems)
{
    auto h = Make<TTarn2LIBStringDynArray>();
    // Blanks and commas both separate items, quotes keep a blank inside one, and two commas in a
    // row enclose an empty item.
    EXPECT_TRUE(h->AddValue(QStringLiteral("a,\"b c\",,d e")));
    ASSERT_EQ(h->Count(), 5);
    const char* expected[] = {"a", "b c", "", "d", "e"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(h->GetItem(i), QString::fromLatin1(expected[i])) << i;
}

TEST(ValueHoldersTest, ArraysRaiseOutsideTheirRange)
{
    auto ints = Make<TTarn2LIBIntegerDynArray>();
    ints->Add(1);
    auto points = Make<TTarn2LIBPointDynArray>();
    points->Add({1, 1});
    auto strings = Make<TTarn2LIBStringDynArray>();
    strings->AddValue(QStringLiteral("a"));

    const QString intMsg = QStringLiteral("Przekroczenie zakresu w IntegerDynArray");
    const QString pointMsg = QStringLiteral("Przekroczenie zakresu w PointDynArray");
    // Each array holds one item, so -1 and 1 are the nearest invalid indexes on either side of 0.
    for (int32_t bad : {-1, 1}) {
        EXPECT_EQ(testsupport::MessageOf<platform::ERangeError>([&] { ints->GetItem(bad); }), intMsg) << bad;
        EXPECT_EQ(testsupport::MessageOf<platform::ERangeError>([&] { ints->SetItem(bad, 0); }), intMsg) << bad;
        EXPECT_EQ(testsupport::MessageOf<platform::ERangeError>([&] { points->GetItem(bad); }), pointMsg) << bad;
        EXPECT_EQ(testsupport::MessageOf<platform::ERangeError>([&] { points->SetItem(bad, {}); }), pointMsg) << bad;
        EXPECT_THROW(strings->GetItem(bad), platform::ERangeError) << bad;
        EXPECT_THROW(strings->SetItem(bad, QString()), platform::ERangeError) << bad;
    }
}

TEST(ValueHoldersTest, ArrayEditing)
{
    auto ints = Make<TTarn2LIBIntegerDynArray>();
    EXPECT_EQ(ints->Add(5), 0);
    EXPECT_EQ(ints->Add(6), 1);
    ints->SetItem(0, 4);
    auto copy = Make<TTarn2LIBIntegerDynArray>();
    copy->Add(9);
    // Assign replaces the 9 and does not append to it; a null source, below, leaves the contents
    // alone.
    copy->Assign(ints.Get());
    EXPECT_EQ(ItemsOf(*copy), (std::vector<int32_t>{4, 6}));
    copy->Assign(nullptr);
    EXPECT_EQ(ItemsOf(*copy), (std::vector<int32_t>{4, 6}));

    IntfPtr<TTarn2LIBPointDynArray> points(New<TTarn2LIBPointDynArray>(TPoints{{1, 1}, {2, 2}, {3, 3}}));
    points->Delete(points->Count()); // outside: nothing
    points->Delete(-1);
    EXPECT_EQ(points->Count(), 3);
    points->Delete(1);
    EXPECT_EQ(ItemsOf(*points), (TPoints{{1, 1}, {3, 3}}));
    auto other = Make<TTarn2LIBPointDynArray>();
    other->Assign(points.Get());
    // Clearing the source after the copy shows that the two arrays share no storage.
    points->Clear();
    EXPECT_EQ(points->Count(), 0);
    EXPECT_EQ(ItemsOf(*other), (TPoints{{1, 1}, {3, 3}}));
}

} // namespace
