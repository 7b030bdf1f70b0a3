/*
 * Checks the Variant type: which kind each C++ value takes, how values copy, convert and compare,
 * and how variant arrays behave. Conversions to and from text read system-wide format settings, so
 * the fixture resets these around each test and a test may change them freely. Most tests walk a
 * table of variants and check several functions on the same row. Failures are checked by exception
 * type or, where the wording counts, by the message text, which names the source and target kinds.
 */
#include "platform/runtime/variant.h"

#include "platform/runtime/currency.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/formatsettings.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace platform;
using testsupport::MessageOf;

namespace {

// Every test runs on the Polish system settings (decimal ",", date "dd.MM.yyyy").
class VariantTest : public ::testing::Test
{
protected:
    // The settings live outside the fixture object, so a new fixture alone would not bring them
    // back to their defaults.
    void SetUp() override { ResetSystemFormatSettings(); }
    // Undoes changes such as the decimal separator set in TextToNumbersUsesTheSystemSettings, so
    // they do not reach code that runs after this test.
    void TearDown() override { ResetSystemFormatSettings(); }
};

// Builds a currency from its raw count of ten-thousandths, with no rounding on the way: 15000 is
// 1.5 and 1 is 0.0001.
Variant Cur(int64_t raw)
{
    return Variant(Currency::FromRaw(raw));
}

} // namespace

// ---------------------------------------------------------------------------
// Kinds

TEST_F(VariantTest, EachCppTypeGivesTheRuntimeKind)
{
    struct Case
    {
        Variant v;
        TVarType type;
    };
    // Both int64_t and long long appear because they can be different C++ types, yet both must
    // give varInt64. An array's kind is the array flag combined with the kind of its elements.
    const Case cases[] = {
        {Variant(), varEmpty},
        {Null(), varNull},
        {Variant(true), varBoolean},
        {Variant(int8_t(-1)), varShortInt},
        {Variant(uint8_t(1)), varByte},
        {Variant(int16_t(-1)), varSmallint},
        {Variant(uint16_t(1)), varWord},
        {Variant(-1), varInteger},
        {Variant(1u), varLongWord},
        {Variant(int64_t(-1)), varInt64},
        {Variant(-1LL), varInt64},
        {Variant(uint64_t(1)), varUInt64},
        {Variant(1.5f), varSingle},
        {Variant(1.5), varDouble},
        {Variant(1.5L), varExtended},
        {Cur(15000), varCurrency},
        {VarFromDateTime(45000.5), varDate},
        {Variant(QStringLiteral("x")), varUString},
        {Variant(u"x"), varUString},
        {Variant("x"), varUString},
        {Variant(QChar(u'x')), varUString},
        {Variant(u'x'), varUString},
        {Variant::FromString(QStringLiteral("x"), varOleStr), varOleStr},
        {Variant::FromString(QStringLiteral("x"), varString), varString},
        {VarArrayOf({1, 2}), TVarType(varArray | varVariant)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VarType(c.v), c.type) << VarTypeAsText(c.type).toStdString();
    // A new member that pushes a Variant past 32 bytes fails here.
    EXPECT_LE(sizeof(Variant), 32u);
}

TEST_F(VariantTest, PredicatesFollowTheRuntimesGroups)
{
    // empty, null, ordinal, float, numeric, string, array
    struct Case
    {
        Variant v;
        bool empty, null, ordinal, isFloat, numeric, str, array;
    };
    // A date belongs to none of the groups, although its value is a floating-point day count. A
    // boolean counts as ordinal and numeric, and a currency as float and numeric.
    const Case cases[] = {
        {Variant(), true, false, false, false, false, false, false},
        {Null(), false, true, false, false, false, false, false},
        {Variant(true), false, false, true, false, true, false, false},
        {Variant(7), false, false, true, false, true, false, false},
        {Variant(uint64_t(7)), false, false, true, false, true, false, false},
        {Variant(1.5), false, false, false, true, true, false, false},
        {Variant(1.5f), false, false, false, true, true, false, false},
        {Variant(1.5L), false, false, false, true, true, false, false},
        {Cur(1), false, false, false, true, true, false, false},
        {VarFromDateTime(1), false, false, false, false, false, false, false},
        {Variant("1"), false, false, false, false, false, true, false},
        {Variant::FromString("1", varOleStr), false, false, false, false, false, true, false},
        {VarArrayOf({1}), false, false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(VarTypeAsText(VarType(c.v)).toStdString());
        EXPECT_EQ(VarIsEmpty(c.v), c.empty);
        // VarIsClear must agree with VarIsEmpty on every row, so it is false for Null as well.
        EXPECT_EQ(VarIsClear(c.v), c.empty);
        EXPECT_EQ(VarIsNull(c.v), c.null);
        EXPECT_EQ(VarIsOrdinal(c.v), c.ordinal);
        EXPECT_EQ(VarIsFloat(c.v), c.isFloat);
        EXPECT_EQ(VarIsNumeric(c.v), c.numeric);
        EXPECT_EQ(VarIsStr(c.v), c.str);
        EXPECT_EQ(VarIsArray(c.v), c.array);
        // A value that is no array reports 0 dimensions instead of raising.
        EXPECT_EQ(VarArrayDimCount(c.v), c.array ? 1 : 0);
    }
}

TEST_F(VariantTest, TypeNamesAreTheRuntimes)
{
    EXPECT_EQ(VarTypeAsText(varUString), "UnicodeString");
    EXPECT_EQ(VarTypeAsText(varOleStr), "OleStr");
    EXPECT_EQ(VarTypeAsText(varSmallint), "Smallint");
    // An array's name is "Array " followed by the name of its element kind.
    EXPECT_EQ(VarTypeAsText(varArray | varVariant), "Array Variant");
    // A code without a name is shown as "$" and four hexadecimal digits.
    EXPECT_EQ(VarTypeAsText(0x99), "$0099");
}

// ---------------------------------------------------------------------------
// Copies and moves

TEST_F(VariantTest, CopiesAreIndependentAndMovesLeaveEmpty)
{
    Variant a(QStringLiteral("tekst"));
    Variant b = a;
    EXPECT_EQ(b.AsString(), "tekst");
    // Replacing the copy must leave the original text alone, whether or not the two shared storage
    // until then.
    b = Variant(5);
    EXPECT_EQ(a.AsString(), "tekst");

    Variant c = std::move(a);
    EXPECT_EQ(c.AsString(), "tekst");
    // The source of a move becomes Empty. This is a firm promise of the type, stronger than the
    // unspecified state the standard library usually leaves.
    EXPECT_TRUE(VarIsEmpty(a));

    // Reassignment across kinds, and to itself.
    c = VarArrayOf({1, "x"});
    // Self-assignment must keep the array; releasing the old value before copying the new one
    // would destroy it.
    c = c;
    // Two elements counted from 0 give the high bound 1.
    EXPECT_EQ(VarArrayHighBound(c, 1), 1);
    c = 2.5;
    EXPECT_EQ(c.AsDouble(), 2.5);
    // At this point b still holds the 5 it was given above.
    c = std::move(b);
    EXPECT_EQ(c.AsInteger(), 5);
    c.Clear();
    EXPECT_TRUE(VarIsEmpty(c));
}

TEST_F(VariantTest, ExtendedKeepsItsPrecision)
{
    const long double third = 1.0L / 3.0L;
    const Variant v(third);
    EXPECT_EQ(v.AsExtended(), third);
    // Narrowing must round once, exactly as a direct cast does.
    EXPECT_EQ(v.AsDouble(), static_cast<double>(third));
    const Variant copy = v;
    EXPECT_EQ(copy.AsExtended(), third);
    // The text stops at 15 significant digits even though the stored value has more.
    EXPECT_EQ(VarToStr(v), "0,333333333333333");
    // The value is far above the largest double, about 1.8e308, so the conversion raises instead
    // of returning infinity.
    EXPECT_THROW(Variant(1e400L).AsDouble(), EVariantOverflowError);
}

// ---------------------------------------------------------------------------
// Conversions

TEST_F(VariantTest, ToTextUsesTheSystemSettings)
{
    struct Case
    {
        Variant v;
        const char* text;
    };
    // The 64-bit limits must print exactly, which a detour through double would spoil. Cur(-1) is
    // -0.0001 and must keep its sign although its whole part is 0. A date without a time part
    // prints no clock time.
    const Case cases[] = {
        {Variant(), ""},
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant(-5), "-5"},
        {Variant(std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
        {Variant(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {Variant(1.5), "1,5"},
        {Variant(0.1), "0,1"},
        {Variant(1e15), "1E15"},
        // A single is widened first, as the runtime's FloatToStr does.
        {Variant(0.1f), "0,100000001490116"},
        {Cur(12345000), "1234,5"},
        {Cur(-1), "-0,0001"},
        {VarFromDateTime(EncodeDate(2024, 3, 15)), "15.03.2024"},
        {VarFromDateTime(EncodeDate(2024, 3, 15) + EncodeTime(12, 30, 0, 0)), "15.03.2024 12:30:00"},
        {Variant("as is"), "as is"},
    };
    for (const Case& c : cases) {
        // The expected texts are UTF-8 literals, so they are decoded explicitly before comparing.
        EXPECT_EQ(c.v.AsString(), QString::fromUtf8(c.text)) << c.text;
        EXPECT_EQ(VarToStr(c.v), QString::fromUtf8(c.text)) << c.text;
    }
}

TEST_F(VariantTest, NullAndEmptyToText)
{
    // VarToStr accepts Null where AsString raises, as the message check below shows.
    EXPECT_EQ(VarToStr(Null()), "");
    EXPECT_EQ(VarToWideStr(Null()), "");
    EXPECT_EQ(VarToStrDef(Null(), "brak"), "brak");
    // The default stands in for Null only. An Empty variant takes the ordinary conversion to text
    // and ignores it.
    EXPECT_EQ(VarToStrDef(Variant(), "brak"), "");
    EXPECT_EQ(VarToStrDef(Variant(3), "brak"), "3");
    EXPECT_EQ(MessageOf<EVariantError>([] { (void)Null().AsString(); }),
              "Could not convert variant of type (Null) into type (UnicodeString)");
    EXPECT_EQ(MessageOf<EVariantError>([] { (void)VarToStr(VarArrayOf({1})); }),
              "Could not convert variant of type (Array Variant) into type (UnicodeString)");
}

TEST_F(VariantTest, TextToNumbersUsesTheSystemSettings)
{
    EXPECT_EQ(Variant("1,5").AsDouble(), 1.5);
    // Blanks around a number are ignored.
    EXPECT_EQ(Variant(" -1,5 ").AsExtended(), -1.5L);
    EXPECT_EQ(Variant("12").AsInteger(), 12);
    // The "$" prefix marks hexadecimal digits: $FF is 255.
    EXPECT_EQ(Variant("$FF").AsInteger(), 255);
    // Text with a fraction is accepted for an integer and rounded half to even: 2,5 gives 2 and
    // 3,5 gives 4.
    EXPECT_EQ(Variant("2,5").AsInteger(), 2);
    EXPECT_EQ(Variant("3,5").AsInt64(), 4);
    // In ten-thousandths 0,12345 is 1234.5 and goes to the even 1234, while 0,12355 is 1235.5 and
    // goes to 1236.
    EXPECT_EQ(Variant("0,12345").AsCurrency().Raw(), 1234);
    EXPECT_EQ(Variant("0,12355").AsCurrency().Raw(), 1236);
    EXPECT_EQ(Variant("15.03.2024").AsDateTime(), EncodeDate(2024, 3, 15));

    // The point is no decimal separator in Polish settings.
    EXPECT_THROW(Variant("1.5").AsDouble(), EVariantTypeCastError);
    // Takes effect at the next conversion, so the settings are read each time and not cached.
    // TearDown puts the comma back.
    SystemFormatSettings().DecimalSeparator = u'.';
    EXPECT_EQ(Variant("1.5").AsDouble(), 1.5);
}

TEST_F(VariantTest, TextThatIsNoNumberRaisesTheRuntimesMessage)
{
    EXPECT_EQ(MessageOf<EVariantError>([] { (void)Variant("abc").AsInteger(); }),
              "Could not convert variant of type (UnicodeString) into type (Integer)");
    EXPECT_EQ(MessageOf<EVariantError>([] { (void)Variant("abc").AsDouble(); }),
              "Could not convert variant of type (UnicodeString) into type (Double)");
    // The source kind in the message is the variant's own, so a text stored as varOleStr is not
    // reported as UnicodeString.
    EXPECT_EQ(MessageOf<EVariantError>([] { (void)Variant::FromString("", varOleStr).AsInt64(); }),
              "Could not convert variant of type (OleStr) into type (Int64)");
    EXPECT_EQ(MessageOf<EVariantError>([] { (void)Variant("abc").AsCurrency(); }),
              "Could not convert variant of type (UnicodeString) into type (Currency)");
    // Text shaped like a date but with an impossible day and month fails as a variant conversion,
    // with Date named as the target.
    EXPECT_EQ(MessageOf<EVariantError>([] { (void)Variant("32.13.2024").AsDateTime(); }),
              "Could not convert variant of type (UnicodeString) into type (Date)");
    EXPECT_EQ(MessageOf<EVariantError>([] { (void)Variant("tak").AsBoolean(); }),
              "Could not convert variant of type (UnicodeString) into type (Boolean)");
}

TEST_F(VariantTest, FloatsToIntegersRoundHalfToEven)
{
    struct Case
    {
        Variant v;
        int64_t expected;
    };
    // Exact halves go to the even neighbour whatever the kind. Cur(-25000) is -2.5 and gives -2,
    // while Cur(-25001) is -2.5001, past the half, and gives -3.
    const Case cases[] = {
        {Variant(2.5), 2},
        {Variant(3.5), 4},
        {Variant(-2.5), -2},
        {Variant(-3.5), -4},
        {Variant(2.4999), 2},
        {Variant(0.5f), 0},
        {Variant(1.5L), 2},
        {Cur(25000), 2},
        {Cur(35000), 4},
        {Cur(-25000), -2},
        {Cur(-25001), -3},
        {Cur(15001), 2},
        {VarFromDateTime(45000.75), 45001},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.AsInt64(), c.expected) << VarToStr(c.v).toStdString();
        // AsInteger must round like AsInt64, so one expected value serves both.
        EXPECT_EQ(c.v.AsInteger(), c.expected) << VarToStr(c.v).toStdString();
    }
}

TEST_F(VariantTest, OutOfRangeRaisesOverflow)
{
    // Three billion is above the 32-bit maximum of 2147483647.
    EXPECT_EQ(MessageOf<EVariantError>([] { (void)Variant(int64_t(3000000000)).AsInteger(); }),
              "Overflow while converting variant of type (Int64) into type (Integer)");
    EXPECT_EQ(MessageOf<EVariantError>([] { (void)Variant(1e10).AsInteger(); }),
              "Overflow while converting variant of type (Double) into type (Integer)");
    // The 64-bit maximum is about 9.22e18, so 1e19 has to be caught before the cast, which C++
    // leaves undefined for values out of range.
    EXPECT_THROW(Variant(1e19).AsInt64(), EVariantOverflowError);
    // NaN fits no integer and compares false with any limit, so a range check has to be written to
    // reject it.
    EXPECT_THROW(Variant(std::nan("")).AsInt64(), EVariantOverflowError);
    EXPECT_THROW(Variant(std::numeric_limits<uint64_t>::max()).AsInt64(), EVariantOverflowError);
    EXPECT_THROW(Variant(1e20).AsCurrency(), EVariantOverflowError);
    // This value fits an Int64, but a currency holds ten-thousandths, and multiplying by 10000
    // leaves the 64-bit range.
    EXPECT_THROW(Variant(int64_t(1) << 62).AsCurrency(), EVariantOverflowError);
    EXPECT_THROW(Variant("1e20").AsCurrency(), EVariantOverflowError);
    // The text is a valid number that is merely too large, so it raises an overflow and not the
    // type cast error that "abc" gets.
    EXPECT_THROW(Variant("99999999999").AsInteger(), EVariantOverflowError);
}

TEST_F(VariantTest, EmptyConvertsToZeroAndNullRaises)
{
    // Empty converts to the zero value of each kind, in contrast to Null below, which has no value
    // to give and raises for each of these targets.
    const Variant empty;
    EXPECT_EQ(empty.AsInteger(), 0);
    EXPECT_EQ(empty.AsInt64(), 0);
    EXPECT_EQ(empty.AsDouble(), 0.0);
    EXPECT_EQ(empty.AsExtended(), 0.0L);
    EXPECT_EQ(empty.AsCurrency(), Currency());
    EXPECT_EQ(empty.AsDateTime(), 0.0);
    EXPECT_FALSE(empty.AsBoolean());
    EXPECT_EQ(empty.AsString(), "");

    // The lambdas below capture this variable by reference, so the conversions run on this one
    // constant Null.
    const Variant null = Null();
    EXPECT_EQ(MessageOf<EVariantError>([&] { (void)null.AsInteger(); }),
              "Could not convert variant of type (Null) into type (Integer)");
    EXPECT_EQ(MessageOf<EVariantError>([&] { (void)null.AsDouble(); }),
              "Could not convert variant of type (Null) into type (Double)");
    EXPECT_THROW((void)null.AsInt64(), EVariantTypeCastError);
    EXPECT_THROW((void)null.AsExtended(), EVariantTypeCastError);
    EXPECT_THROW((void)null.AsCurrency(), EVariantTypeCastError);
    EXPECT_THROW((void)null.AsDateTime(), EVariantTypeCastError);
    EXPECT_THROW((void)null.AsBoolean(), EVariantTypeCastError);
}

TEST_F(VariantTest, BooleansAreMinusOneAndZeroAsNumbers)
{
    // True is -1 as a number, not 1 as in C++, so passing the bool straight to an integer would
    // give the wrong sign.
    EXPECT_EQ(Variant(true).AsInteger(), -1);
    EXPECT_EQ(Variant(true).AsDouble(), -1.0);
    EXPECT_EQ(Variant(true).AsCurrency(), Currency::FromInt(-1));
    EXPECT_EQ(Variant(false).AsInt64(), 0);
}

TEST_F(VariantTest, ToBooleanAcceptsWordsAndNumbers)
{
    struct Case
    {
        Variant v;
        bool expected;
    };
    // The words match in any case; other text is read as a number and is true unless it is zero.
    // Fractions must not be rounded to an integer first: 0.25 and Cur(1), which is 0.0001, would
    // turn into 0 and so into false.
    const Case cases[] = {
        {Variant("True"), true},       {Variant("tRUE"), true}, {Variant("FALSE"), false},
        {Variant("0"), false},         {Variant("2,5"), true},  {Variant("-1"), true},
        {Variant(0), false},           {Variant(7), true},      {Variant(0.0), false},
        {Variant(0.25), true},         {Cur(1), true},          {Cur(0), false},
        {Variant(uint64_t(0)), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.v.AsBoolean(), c.expected) << VarToStr(c.v).toStdString();
}

TEST_F(VariantTest, FloatsToCurrencyRoundTheFourthDecimalHalfToEven)
{
    EXPECT_EQ(Variant(1.5).AsCurrency().Raw(), 15000);
    // In ten-thousandths this is 12345.6, which rounds up to 12346; the next line's -12345.4
    // rounds to -12345.
    EXPECT_EQ(Variant(1.23456).AsCurrency().Raw(), 12346);
    EXPECT_EQ(Variant(-1.23454f).AsCurrency().Raw(), -12345);
    // A whole number is scaled by 10000 to reach the raw value.
    EXPECT_EQ(Variant(12).AsCurrency().Raw(), 120000);
    EXPECT_EQ(VarFromDateTime(2.5).AsCurrency().Raw(), 25000);
}

TEST_F(VariantTest, VarAsTypeConvertsToEachKind)
{
    struct Case
    {
        Variant v;
        TVarType to;
        const char* text; // the result as text
    };
    // The largest UInt64 has to be parsed as an integer, because a double would round it to 2^64,
    // which is out of range. Day number 45366 is 15.03.2024.
    const Case cases[] = {
        {Variant("12"), varSmallint, "12"},
        {Variant(2.5), varByte, "2"},
        {Variant(-1), varInt64, "-1"},
        {Variant("18446744073709551615"), varUInt64, "18446744073709551615"},
        {Variant(7), varSingle, "7"},
        {Variant("1,25"), varDouble, "1,25"},
        {Variant(1), varExtended, "1"},
        {Variant(2.5), varCurrency, "2,5"},
        {Variant(45366), varDate, "15.03.2024"},
        {Variant("False"), varBoolean, "False"},
        {Variant(5), varOleStr, "5"},
        {Variant(true), varString, "True"},
        {Variant(5), varEmpty, ""},
    };
    for (const Case& c : cases) {
        const Variant r = VarAsType(c.v, c.to);
        // The kind is checked apart from the text, since a Byte 2 and an Integer 2 print alike.
        EXPECT_EQ(VarType(r), c.to) << c.text;
        EXPECT_EQ(VarToStr(r), QString::fromUtf8(c.text));
    }
    // Null is a permitted target for any value here, but as a source it raises for varInteger
    // below.
    EXPECT_TRUE(VarIsNull(VarAsType(Variant(1), varNull)));
    // Narrow targets are range-checked and do not wrap: 300 in a byte would otherwise become 44.
    EXPECT_THROW(VarAsType(Variant(300), varByte), EVariantOverflowError);
    EXPECT_THROW(VarAsType(Variant(-1), varLongWord), EVariantOverflowError);
    EXPECT_THROW(VarAsType(Variant(-1), varUInt64), EVariantOverflowError);
    // The largest single is about 3.4e38, so this raises instead of storing infinity.
    EXPECT_THROW(VarAsType(Variant(1e39), varSingle), EVariantOverflowError);
    EXPECT_THROW(VarAsType(Null(), varInteger), EVariantTypeCastError);
    // A target kind that is not supported raises an error of its own, different from a value that
    // does not convert.
    EXPECT_THROW(VarAsType(Variant(1), varDispatch), EVariantBadVarTypeError);
    // FromString takes only string kinds as its second argument.
    EXPECT_THROW(Variant::FromString("x", varInteger), EVariantBadVarTypeError);
}

// ---------------------------------------------------------------------------
// Comparisons

TEST_F(VariantTest, ComparisonTable)
{
    struct Case
    {
        Variant a, b;
        int expected; // sign of a compared with b
    };
    // Its day number is 45366, which is why it can equal an integer in the table below.
    const Variant date = VarFromDateTime(EncodeDate(2024, 3, 15));
    // Integers must compare as integers: 9007199254740993 is 2^53 + 1 and would equal its
    // neighbour as a double. UInt64 maximum against -1 must not convert -1 to unsigned, which
    // would make them equal. The single 0.1 is really 0.100000001490116, hence above the double.
    // "10" is above 9 as a number, though as text it would sort below it.
    const Case cases[] = {
        // Null equals only Null and is below everything.
        {Null(), Null(), 0},
        {Null(), Variant(0), -1},
        {Variant(-5), Null(), 1},
        {Null(), Variant(), -1},
        {Null(), Variant(""), -1},
        {Null(), VarArrayOf({1}), -1},
        // Empty is the other side's zero.
        {Variant(), Variant(), 0},
        {Variant(), Variant(0), 0},
        {Variant(), Variant(0.0), 0},
        {Variant(), Variant(""), 0},
        {Variant(), Variant(false), 0},
        {Variant(), Variant(5), -1},
        {Variant(-5), Variant(), -1},
        {Variant(), Variant("a"), -1},
        {Variant(), Cur(0), 0},
        // Texts: exact code units.
        {Variant("abc"), Variant("abc"), 0},
        {Variant("abc"), Variant::FromString("abc", varOleStr), 0},
        {Variant("abc"), Variant("ABC"), 1},
        {Variant("a"), Variant("ab"), -1},
        {Variant("Ą"), Variant("Z"), 1},
        // Numbers by value across kinds.
        {Variant(1), Variant(1.0), 0},
        {Variant(3), Variant(2.5), 1},
        {Variant(int16_t(7)), Variant(uint64_t(7)), 0},
        {Variant(std::numeric_limits<int64_t>::max()), Variant(std::numeric_limits<uint64_t>::max()), -1},
        {Variant(std::numeric_limits<uint64_t>::max()), Variant(-1), 1},
        {Variant(int64_t(9007199254740993)), Variant(int64_t(9007199254740992)), 1},
        {Cur(15000), Variant(1.5), 0},
        {Cur(20000), Variant(2), 0},
        {Cur(20001), Variant(2), 1},
        {Variant(0.1f), Variant(0.1), 1},
        {Variant(1.0L / 3), Variant(1.0 / 3), 1},
        {date, Variant(45366), 0},
        // Booleans: false < true; as numbers -1 and 0.
        {Variant(true), Variant(false), 1},
        {Variant(true), Variant(-1), 0},
        {Variant(true), Variant(1), -1},
        // Text against other kinds takes their kind.
        {Variant("1,5"), Variant(1.5), 0},
        {Variant("10"), Variant(9), 1},
        {Variant(2), Variant("10"), -1},
        {Variant("true"), Variant(true), 0},
        {Variant("15.03.2024"), date, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(VarTypeAsText(VarType(c.a)).toStdString() + " / " + VarTypeAsText(VarType(c.b)).toStdString());
        // The six operators are each checked against the one expected sign, so none can disagree
        // with the others.
        EXPECT_EQ(c.a == c.b, c.expected == 0);
        EXPECT_EQ(c.a != c.b, c.expected != 0);
        EXPECT_EQ(c.a < c.b, c.expected < 0);
        EXPECT_EQ(c.a <= c.b, c.expected <= 0);
        EXPECT_EQ(c.a > c.b, c.expected > 0);
        EXPECT_EQ(c.a >= c.b, c.expected >= 0);
        // Swapped sides give the mirrored answer.
        EXPECT_EQ(c.b<c.a, c.expected> 0);
    }
}

TEST_F(VariantTest, IncomparablePairsRaise)
{
    // The message names Double although the other side is an Integer: text compared with a number
    // is converted to a Double first.
    EXPECT_EQ(MessageOf<EVariantError>([] { (void)(Variant("abc") == Variant(1)); }),
              "Could not convert variant of type (UnicodeString) into type (Double)");
    EXPECT_THROW((void)(Variant("x") < VarFromDateTime(1)), EVariantTypeCastError);
    EXPECT_THROW((void)(Variant("x") == Variant(true)), EVariantTypeCastError);
    EXPECT_EQ(MessageOf<EVariantError>([] { (void)(VarArrayOf({1}) == Variant(1)); }), "Invalid variant operation");
    // Empty does not act as a zero against an array; the pair raises. Null against an array is
    // different and gets an answer in the table above, so Null has to be handled before arrays are
    // refused.
    EXPECT_THROW((void)(Variant() == VarArrayOf({1})), EVariantInvalidOpError);
    // Two arrays raise even when their elements are the same, as contents are not compared.
    EXPECT_THROW((void)(VarArrayOf({1}) == VarArrayOf({1})), EVariantInvalidOpError);
}

TEST_F(VariantTest, CompareValueTreatsEmptyAndNullAsUnequal)
{
    struct Case
    {
        Variant a, b;
        TVariantRelationship expected;
    };
    // Empty and Null are settled by kind before any value is compared. Variant() == Variant(0)
    // holds with the operator, yet the result here is vrNotEqual, and no order is reported for
    // such pairs.
    const Case cases[] = {
        {Variant(), Variant(), vrEqual},       {Null(), Null(), vrEqual},
        {Variant(), Variant(0), vrNotEqual},   {Variant(0), Variant(), vrNotEqual},
        {Null(), Variant(0), vrNotEqual},      {Variant(), Null(), vrNotEqual},
        {Variant(1), Variant(2), vrLessThan},  {Variant(2), Variant(1.5), vrGreaterThan},
        {Variant("a"), Variant("a"), vrEqual},
    };
    for (const Case& c : cases) {
        // The address difference is the row's index in the table.
        FZ_ROW(&c - cases);
        EXPECT_EQ(VarCompareValue(c.a, c.b), c.expected);
        EXPECT_EQ(VarSameValue(c.a, c.b), c.expected == vrEqual);
    }
}

// ---------------------------------------------------------------------------
// Arrays

TEST_F(VariantTest, ArrayHasItsBoundsAndEmptyElements)
{
    // Both bounds are inclusive, so this array has three elements with the indexes 1, 2 and 3.
    Variant a = VarArrayCreate(1, 3);
    EXPECT_EQ(VarType(a), varArray | varVariant);
    // The second argument is the dimension, itself counted from 1, and not an element index.
    EXPECT_EQ(VarArrayLowBound(a, 1), 1);
    EXPECT_EQ(VarArrayHighBound(a, 1), 3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(VarIsEmpty(a[i]));

    // The value comes before the index, the opposite of the usual order of an indexed assignment.
    VarArrayPut(a, Variant("x"), 1);
    VarArrayPut(a, Variant(2.5), 3);
    EXPECT_EQ(VarArrayGet(a, 1).AsString(), "x");
    // In an array of variants each element keeps the kind it was given.
    EXPECT_EQ(VarType(a[3]), varDouble);

    // A high bound one below the low one makes a valid array with no elements, so even its low
    // bound is no valid index.
    const Variant empty = VarArrayCreate(5, 4);
    EXPECT_EQ(VarArrayLowBound(empty, 1), 5);
    EXPECT_EQ(VarArrayHighBound(empty, 1), 4);
    EXPECT_THROW((void)empty[5], EVariantBadIndexError);

    const Variant negative = VarArrayCreate(-2, 0);
    EXPECT_EQ(VarArrayLowBound(negative, 1), -2);
    // The low bound is subtracted to find the element, so index -2 is the first one.
    EXPECT_TRUE(VarIsEmpty(negative[-2]));
}

TEST_F(VariantTest, ArrayErrors)
{
    Variant a = VarArrayCreate(1, 3);
    // Index 0 is checked against the array's own low bound of 1, not against zero.
    EXPECT_EQ(MessageOf<EVariantError>([&] { (void)a[0]; }), "Variant or safe array index out of bounds");
    EXPECT_THROW((void)a[4], EVariantBadIndexError);
    EXPECT_THROW(VarArrayPut(a, Variant(1), 4), EVariantBadIndexError);
    // The array has one dimension, so both 2 and 0 are out of range. They raise the same exception
    // type as a bad element index.
    EXPECT_THROW(VarArrayLowBound(a, 2), EVariantBadIndexError);
    EXPECT_THROW(VarArrayHighBound(a, 0), EVariantBadIndexError);

    Variant notArray(5);
    EXPECT_EQ(MessageOf<EVariantError>([&] { (void)VarArrayLowBound(notArray, 1); }), "Variant is not an array");
    EXPECT_THROW((void)notArray[0], EVariantNotAnArrayError);
    // Writing to a plain value raises and does not turn it into an array.
    EXPECT_THROW(VarArrayPut(notArray, Variant(1), 0), EVariantNotAnArrayError);
    EXPECT_THROW(VarArrayGet(notArray, 0), EVariantNotAnArrayError);

    // A high bound two below the low one would mean a negative length, while one below is still
    // allowed, as in the 5 to 4 array above.
    EXPECT_EQ(MessageOf<EVariantError>([] { (void)VarArrayCreate(5, 3); }), "Error creating variant or safe array");
    // Not every kind can be an element type; varNull and varDispatch are refused when the array is
    // created.
    EXPECT_THROW(VarArrayCreate(0, 1, varNull), EVariantArrayCreateError);
    EXPECT_THROW(VarArrayCreate(0, 1, varDispatch), EVariantArrayCreateError);
    // An array does not convert to a number, even when it has a single numeric element.
    EXPECT_THROW((void)VarArrayOf({1}).AsInteger(), EVariantTypeCastError);
}

TEST_F(VariantTest, TypedArrayConvertsWhatIsPut)
{
    Variant a = VarArrayCreate(0, 1, varInteger);
    EXPECT_EQ(VarType(a), varArray | varInteger);
    // Elements of a typed array start as the zero of their kind, where those of a variant array
    // start Empty.
    EXPECT_EQ(VarType(a[0]), varInteger);
    EXPECT_EQ(a[0].AsInteger(), 0);

    // The text is converted to the element kind when it is stored, so reading it back gives an
    // Integer.
    VarArrayPut(a, Variant("7"), 1);
    EXPECT_EQ(VarType(a[1]), varInteger);
    EXPECT_EQ(a[1].AsInteger(), 7);
    EXPECT_THROW(VarArrayPut(a, Variant("x"), 0), EVariantTypeCastError);
    // The conversion has to succeed before the element is replaced; the failed write above left
    // the old value in place.
    EXPECT_EQ(a[0].AsInteger(), 0);

    const Variant texts = VarArrayCreate(0, 0, varUString);
    EXPECT_TRUE(VarIsStr(texts[0]));
}

TEST_F(VariantTest, ArrayCopiesDoNotShareWrites)
{
    Variant a = VarArrayOf({1, "a", Null()});
    // VarArrayOf numbers its elements from 0, so three values give the bounds 0 and 2.
    EXPECT_EQ(VarArrayLowBound(a, 1), 0);
    EXPECT_EQ(VarArrayHighBound(a, 1), 2);
    EXPECT_TRUE(VarIsNull(a[2]));

    Variant b = a;
    // Writing through the copy must not reach the original, so any storage the two share has to be
    // separated before the write.
    VarArrayPut(b, Variant(99), 0);
    EXPECT_EQ(a[0].AsInteger(), 1);
    EXPECT_EQ(b[0].AsInteger(), 99);

    // Arrays nest as elements of variant arrays.
    VarArrayPut(a, b, 1);
    // The first index picks the nested array and the second picks an element inside it.
    EXPECT_EQ(a[1][0].AsInteger(), 99);
    // The nested array was stored as a value of its own: b now starts with 5, but the element in a
    // still reads 99.
    VarArrayPut(b, Variant(5), 0);
    EXPECT_EQ(a[1][0].AsInteger(), 99);

    const QList<Variant> list{Variant(1.5), Variant("z")};
    // A QList is accepted as well as a braced list, with the same numbering from 0.
    const Variant c = VarArrayOf(list);
    EXPECT_EQ(VarArrayHighBound(c, 1), 1);
    EXPECT_EQ(c[1].AsString(), "z");
}
