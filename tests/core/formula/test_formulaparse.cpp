/*
 * Feeds formula texts to TTarn2LIBFormulaParse and compares the error code, the error position,
 * the Polish message and the typed results with expected values. Most tests are tables of
 * FormulaRow handed to Check, which sets the formula, makes the parser evaluate it by asking for
 * the error code, and then compares the rest. Names that are not built in are answered by
 * callbacks the tests set or by classes given to RegisterMathFunctions. Those classes stay
 * registered beyond the life of a parser, so the fixture and the tests without it end with
 * FreeMathFunctions. Error positions count from 1.
 */
#include "core/formula/formulaparse.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace core;
using platform::Variant;

namespace {

// The engine's internal separators.
#define FORMULA_DS "\u00B7"
// The separators are macros, not constants, because the rows join them to neighbouring string
// literals. An unprefixed literal takes the u prefix of the one it is joined to, which is why a
// row that begins with a separator starts with an empty u"".
#define FORMULA_TS "\u00A0"

// One parser serves a whole table, so an error or a result left over from one row would show up in
// the next.
class FormulaParse : public ::testing::Test
{
protected:
    FormulaParse()
    {
        // The parser's own default for the decimal separator is U+00AE, so it has to be replaced
        // before the first formula is set; otherwise the rows with the middle dot would read as
        // unknown names.
        parser.FS().DecimalSeparator = QChar(0x00B7);
        parser.FS().ThousandSeparator = QChar(0x00A0);
    }
    // The body runs while the parser member still exists. Emptying the registry here keeps a
    // function registered by one test from being found in the next.
    ~FormulaParse() override { FreeMathFunctions(); }

    TTarn2LIBFormulaParse parser;
};

Variant I(int64_t v)
{
    return Variant(v);
}
Variant D(long double v)
{
    return Variant(v);
}
Variant TextValue(const char16_t* v)
{
    return Variant(QString::fromUtf16(v));
}

// Expects the results to be exactly these values, each of the same kind.
void ExpectValues(const TValues& actual, const TValues& expected, const QString& formula)
{
    // A failed ASSERT leaves this function only, and the caller goes on with its next row. It has
    // to come before the loop, which indexes actual up to the size of expected.
    ASSERT_EQ(actual.size(), expected.size()) << formula.toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].Type(), expected[i].Type()) << formula.toStdString() << " value " << i;
        // Values are compared only when their kinds agree, since the line above has already
        // reported a difference in kind. Two empty values match by kind alone.
        if (actual[i].Type() == expected[i].Type() && expected[i].Type() != platform::varEmpty) {
            EXPECT_TRUE(actual[i] == expected[i])
                << formula.toStdString() << " gives " << platform::VarToStr(actual[i]).toStdString();
        }
    }
}

// The defaults describe success: a row with just a formula and its values also demands that there
// is no error and that the position is 0.
struct FormulaRow
{
    const char16_t* formula;
    TValues values; // the results; none when an error is expected
    TTarn2LIBFormulaParseError code = fpe_none;
    int32_t pos = 0;
    const char16_t* message = nullptr; // checked when given
};

void Check(TTarn2LIBFormulaParse& parser, const FormulaRow& row)
{
    const QString formula = QString::fromUtf16(row.formula);
    parser.SetFormula(formula);
    // The error code must be read first. SetFormula only stores the text and ErrorPos does not
    // evaluate it, so asking for the position before the code would give 0 for a failing formula
    // too.
    EXPECT_EQ(parser.ErrorCode(), row.code) << formula.toStdString() << ": " << parser.ErrorText().toStdString();
    EXPECT_EQ(parser.ErrorPos(), row.pos) << formula.toStdString();
    // Holds in both directions: a failure must come with a text, and a success must not keep the
    // text of the row before it.
    EXPECT_EQ(parser.ErrorText().isEmpty(), row.code == fpe_none) << formula.toStdString();
    if (row.message) {
        EXPECT_EQ(parser.ErrorText(), QString::fromUtf16(row.message)) << formula.toStdString();
    }
    ExpectValues(parser.Results(), row.values, formula);
}

} // namespace

TEST_F(FormulaParse, ReadsNumbersWithTheInternalSeparators)
{
    // A decimal separator makes the value decimal even without digits behind it, so "2" and the
    // separator give D(2), while 1000 written with a thousand separator stays an integer. A number
    // is judged when its end is reached: "1 2" has three characters and reports position 4, and
    // the 19 digits of 9223372036854775808, one more than an int64_t holds, report 20. An unknown
    // name reports its start: in "12a" the number ends before the letter, hence 3.
    const FormulaRow rows[] = {
        {u"1" FORMULA_TS "234" FORMULA_DS "5", {D(1234.5L)}},
        {u"1" FORMULA_TS "000", {I(1000)}},
        {u"12", {I(12)}},
        {u"007", {I(7)}},
        {u"" FORMULA_DS "5", {D(0.5L)}},
        {u"2" FORMULA_DS, {D(2)}},
        {u"3 + 4", {I(7)}},
        {u"  5  ", {I(5)}},
        {u"9223372036854775807", {I(INT64_MAX)}},
        {u"0" FORMULA_DS "1", {D(0.1L)}},
        {u"123456789012345678" FORMULA_DS "9", {D(123456789012345678.9L)}},
        // "." is no separator here: 1 and then the name ".5".
        {u"1.5", {}, fpe_unknownSymbol, 2, u"Wystąpił nieznany symbol \".5\"."},
        // A tab or a line break is no blank: it starts a name.
        {u"1\t2", {}, fpe_unknownSymbol, 2},
        {u"1\r\n2", {}, fpe_unknownSymbol, 2, u"Wystąpił nieznany symbol \"\r\n2\"."},
        {u"12a", {}, fpe_unknownSymbol, 3},
        // A decimal number that takes a letter becomes a name.
        {u"1" FORMULA_DS "5a", {}, fpe_unknownSymbol, 1},
        {u"" FORMULA_TS "12",
         {},
         fpe_ThousandSeparatorInWrongPlace,
         1,
         u"W tekście \u00A012 znak separatora tysięcy jest na niewłaściwym miejscu."},
        {u"1 2", {}, fpe_FloatError, 4, u"Zbyt duża liczba \"1 2\"."},
        {u"1\u201E", {}, fpe_FloatError, 3},
        {u"9223372036854775808", {}, fpe_FloatError, 20},
        {u"1" FORMULA_DS "2" FORMULA_DS "3+1",
         {},
         fpe_TooManyDecimalSeparators,
         6,
         u"W liczbie 1\u00B72\u00B73 wpisano zbyt dużo znaków dziesiętnych."},
        {u"1 " FORMULA_DS " 2", {}, fpe_FloatError, 6},
    };
    for (const FormulaRow& row : rows)
        Check(parser, row);
}

TEST_F(FormulaParse, FoldsSignsAndKeepsArithmeticOrder)
{
    // Division gives a decimal value even when it comes out whole, and products and quotients run
    // from left to right: 8/2/2 is 4/2 = 2, and 10:4*2 is 2.5*2 = 5. A semicolon outside brackets
    // ends the formula, so neither the 99 nor the stray bracket behind it has an effect. A zero
    // divisor is reported at the operator, position 2 in "1/0".
    const FormulaRow rows[] = {
        {u"-3", {I(-3)}},
        {u"--3", {I(3)}},
        {u"5--3", {I(8)}},
        {u"2*-3", {I(-6)}},
        {u"2*--3", {I(6)}},
        {u"2*+-3", {I(-6)}},
        {u"1 + -2", {I(-1)}},
        {u"1-+3", {I(-2)}},
        {u"5-sqrt(4)", {D(3)}},
        {u"-sqrt(4)", {D(-2)}},
        {u"2*(3+4)", {I(14)}},
        {u"1-(2-3)", {I(2)}},
        {u"-(3)", {I(-3)}},
        {u"8/2/2", {D(2)}},
        {u"7:2", {D(3.5L)}},
        {u"10:4*2", {D(5)}},
        {u"2*3*4", {I(24)}},
        {u"1" FORMULA_DS "5*2", {D(3)}},
        {u"{1}+[2]", {I(3)}},
        {u"1+2;99", {I(3)}},
        {u"1;)", {I(1)}},
        {u"1/0", {}, fpe_divideByZero, 2, u"Wystąpiło dzielenie przez zero."},
        {u"1:0" FORMULA_DS "0", {}, fpe_divideByZero, 2},
        {u"*2", {}, fpe_WrongPlaceMark, 1, u"Znak \"*\" jest na niewłaściwym miejscu"},
        {u"2*", {}, fpe_WrongPlaceMark, 2},
        {u"2*\"a\"", {}, fpe_WrongType, 5, u"Składnik \"\"a\"\" jest niewłaściwego typu - oczekiwano liczby."},
        // The "+" further left is folded away, which leaves "*" without a left side.
        {u"+*2", {}, fpe_WrongPlaceMark, 2},
        {u"2*-(3)", {}, fpe_WrongType, 3},
        {u"()*2", {Variant()}},
    };
    for (const FormulaRow& row : rows)
        Check(parser, row);
}

TEST_F(FormulaParse, MultipliesImplicitlyAfterBracketsAndNumbers)
{
    // A missing operator means multiplication when a number or a bracket stands on the left, so
    // (2)(3)(4) is 24. Of a bracket with several values the first one counts: 2(3;4) is 2*3 = 6.
    // The product 2sqrt(4) is decimal because sqrt gives a decimal.
    const FormulaRow rows[] = {
        {u"2sqrt(4)", {D(4)}},
        {u"(2)(3)", {I(6)}},
        {u"(2)3", {I(6)}},
        {u"2(3)", {I(6)}},
        {u"(2)(3)(4)", {I(24)}},
        {u"2(3;4)", {I(6)}},
        // No multiplication after a name: 2 plus 2.
        {u"sqrt(4)2", {D(4)}},
        // A text cannot be multiplied: an error, not an empty result.
        {u"(\"a\")2", {}, fpe_WrongType, 5},
        {u"2(\"a\")", {}, fpe_WrongType, 6},
        {u"(2)sqrt", {}, fpe_WrongType, 8},
    };
    for (const FormulaRow& row : rows)
        Check(parser, row);
}

TEST_F(FormulaParse, ReadsTextsAndJoinsThem)
{
    // Two quotes inside a text stand for one, so four quotes in a row are the text of a single
    // quote and two are the empty text. A sign before a lone text is dropped, but a minus between
    // two texts is an error. The unclosed text has four characters and reports position 5, one
    // past its end.
    const FormulaRow rows[] = {
        {u"\"abc\"", {TextValue(u"abc")}},
        {u"\"a\"\"b\"", {TextValue(u"a\"b")}},
        {u"\"\"\"\"", {TextValue(u"\"")}},
        {u"\"\"", {TextValue(u"")}},
        {u"\"x;(]\"", {TextValue(u"x;(]")}},
        {u"\"a\"+\"b\"", {TextValue(u"ab")}},
        {u"\"a\"\"b\"+\"c\"", {TextValue(u"a\"bc")}},
        {u"-\"a\"", {TextValue(u"a")}},
        {u"\"a\"-\"b\"", {}, fpe_SubtractText, 7, u"Tekstów nie można odejmować."},
        {u"\"a\"+1", {}, fpe_WrongTypes, 6, u"Wystąpiły różne typy składników."},
        {u"1+\"a\"", {}, fpe_WrongTypes, 5},
        {u"1" FORMULA_DS "5+\"a\"", {}, fpe_WrongTypes, 7},
        {u"\"abc", {}, fpe_bracketInExpectedEndOff, 5, u"Nie wystąpił oczekiwany znak \"\"\"."},
    };
    for (const FormulaRow& row : rows)
        Check(parser, row);
}

TEST_F(FormulaParse, ComparesTheTermsBesideTheOperator)
{
    // The operator compares the values right beside it before sums are formed: 1+2=3 compares 2
    // with 3, and false is the one result. Numbers of different kinds compare by value, so 3.0
    // equals 3. Letter case counts: "a" has the code 97 and "B" 66, so "a" is not less. In 1<2<3
    // the first comparison leaves a logical value, which cannot be compared with 3, and position 4
    // is the second sign.
    const FormulaRow rows[] = {
        {u"1=1", {Variant(true)}},
        {u"1+2=3", {Variant(false)}},
        {u"2<3" FORMULA_DS "5", {Variant(true)}},
        {u"3" FORMULA_DS "0=3", {Variant(true)}},
        {u"\"b\">\"a\"", {Variant(true)}},
        {u"\"a\"<\"B\"", {Variant(false)}},
        {u"1<2<3", {}, fpe_WrongTypes, 4},
        {u"\"a\"=1", {}, fpe_WrongTypes, 6},
        {u"=1", {}, fpe_WrongPlaceMark, 1},
        {u"1=", {}, fpe_WrongPlaceMark, 2},
        // The "+" in front of "=" is folded into the 2.
        {u"1+=2", {Variant(false)}},
        {u"sqrt=1", {}, fpe_WrongTypes, 5},
        {u"()=1", {}, fpe_WrongTypes, 3},
    };
    for (const FormulaRow& row : rows)
        Check(parser, row);
}

TEST_F(FormulaParse, ReadsBracketsWithParameters)
{
    // Values of inner brackets join the outer list, so (1;(2;3)) gives three results. An empty
    // place counts as an empty value: () gives one result and (1;) two. A bracket with several
    // values may stand on the left of a plus, where (1;2)+1 gives just 1, but on the right it is
    // an error.
    const FormulaRow rows[] = {
        {u"(1;2)", {I(1), I(2)}},
        {u"(1;(2;3))", {I(1), I(2), I(3)}},
        {u"(1;2)+1", {I(1)}},
        {u"()", {Variant()}},
        {u"(1;)", {I(1), Variant()}},
        {u"sqrt(4;9)", {D(2), D(3)}},
        {u"1+(1;2)", {}, fpe_WrongTypes, 7},
        {u"f(1", {}, fpe_bracketInExpectedEndOff, 4, u"Nie wystąpił oczekiwany znak \")\"."},
        {u"(1;", {}, fpe_bracketInExpectedEndOff, 4},
        {u"[1", {}, fpe_bracketInExpectedEndOff, 3, u"Nie wystąpił oczekiwany znak \"]\"."},
        {u"(1]", {}, fpe_UnexpectedChar, 3, u"Wystąpił nieoczekiwany znak \"]\"."},
        {u")", {}, fpe_UnexpectedChar, 1},
        // The inner level is evaluated when it is read, so its error comes first.
        {u"(1/0)+)", {}, fpe_divideByZero, 3},
    };
    for (const FormulaRow& row : rows)
        Check(parser, row);
}

TEST_F(FormulaParse, CallsTheRegisteredFunctions)
{
    // Names are found in any letter case, and sqrt with several parameters gives one root for
    // each. A function that rejects a parameter reports the position of its opening bracket, 5 in
    // sqrt("a"), and names the offending parameter in the text.
    const FormulaRow rows[] = {
        {u"sqrt(4)", {D(2)}},
        {u"SQRT(4)", {D(2)}},
        {u"sqr(3)", {D(9)}},
        {u"sqr(1" FORMULA_DS "5)", {D(2.25L)}},
        // No parameters: no values, and no error.
        {u"sqrt", {}},
        {u"sqrt(\"a\")", {}, fpe_WrongTypeOfParameters, 5, u"Parametr \"a\" funkcji \"sqrt\" jest niewłaściwego typu."},
        {u"sqr(1;\"x\")", {}, fpe_WrongTypeOfParameters, 4, u"Parametr \"x\" funkcji \"sqr\" jest niewłaściwego typu."},
        // The name is looked up as read, trailing blank included.
        {u"sqrt (4)", {}, fpe_unknownSymbol, 1, u"Wystąpił nieznany symbol \"sqrt \"."},
        {u"x", {}, fpe_unknownSymbol, 1},
        {u"2+abc(1)", {}, fpe_unknownSymbol, 3},
    };
    for (const FormulaRow& row : rows)
        Check(parser, row);
    // The shared instance keeps no error from an earlier failing call.
    parser.SetFormula(QStringLiteral("sqrt(9)"));
    EXPECT_EQ(parser.ErrorCode(), fpe_none);
}

TEST_F(FormulaParse, ReportsResultsThatAreNotFiniteOrOverflowAsErrors)
{
    // 1E4932, near the top of the Extended range.
    const QString huge = QStringLiteral("1") + QString(4932, u'0') + QChar(0x00B7);
    // Integer sums, products and sign changes that leave the int64_t range are errors instead of
    // wrapping round. 0-9223372036854775807-1 still fits as the smallest int64_t, but its negation
    // does not, so the error comes at the closing bracket, position 26. Adding the decimal 0.0
    // turns the sum into a decimal one, which has room for the value.
    const FormulaRow rows[] = {
        {u"sqrt(-4)", {}, fpe_MathFunctionErr, 5, u"Błąd obliczeń w \"sqrt(-4)\"."},
        {u"2*sqrt(0-1)", {}, fpe_MathFunctionErr, 7},
        {u"9223372036854775807+1", {}, fpe_MathFunctionErr, 22},
        {u"0-9223372036854775807-2", {}, fpe_MathFunctionErr, 24},
        {u"9223372036854775807*2", {}, fpe_MathFunctionErr, 20},
        {u"(9223372036854775807)(2)", {}, fpe_MathFunctionErr, 24},
        {u"-(0-9223372036854775807-1)", {}, fpe_MathFunctionErr, 26},
        {u"9223372036854775807+0" FORMULA_DS "0", {D(9223372036854775807.0L)}},
    };
    for (const FormulaRow& row : rows)
        Check(parser, row);

    // The product would be 1E9864 and the sum below 2E4932, both beyond the largest long double of
    // about 1.19E4932. The infinite result must become an error and leave no value.
    parser.SetFormula(huge + u'*' + huge);
    EXPECT_EQ(parser.ErrorCode(), fpe_MathFunctionErr);
    EXPECT_TRUE(parser.Results().isEmpty());
    parser.SetFormula(huge + u'+' + huge);
    EXPECT_EQ(parser.ErrorCode(), fpe_MathFunctionErr);
    // The divisor has 4000 zeros and a 1 after the separator, that is 1E-4001. It is not zero, so
    // this is no division by zero; the quotient of about 1E8933 is what does not fit.
    parser.SetFormula(huge + QStringLiteral(":0") + QChar(0x00B7) + QString(4000, u'0') + u'1');
    EXPECT_EQ(parser.ErrorCode(), fpe_MathFunctionErr);
    // A number too long for the exact path still reads, and one beyond Extended does not.
    parser.SetFormula(QStringLiteral("1") + QString(30, u'0') + QChar(0x00B7) + u'5');
    EXPECT_EQ(parser.ErrorCode(), fpe_none);
    // A long double keeps about 19 significant digits here, so the half behind 31 digits is
    // rounded away and exactly 1E30 remains.
    EXPECT_EQ(parser.ResultValue().AsExtended(), 1e30L);
    parser.SetFormula(QStringLiteral("1") + QString(5000, u'0') + QChar(0x00B7));
    EXPECT_EQ(parser.ErrorCode(), fpe_FloatError);
}

TEST_F(FormulaParse, ResultValueGivesTheFirstResultOrZero)
{
    // An empty formula is no error and has no results; ResultValue then answers with the integer 0
    // so that a caller gets a number in any case.
    parser.SetFormula(QString());
    EXPECT_EQ(parser.ErrorCode(), fpe_none);
    EXPECT_TRUE(parser.Results().isEmpty());
    Variant v = parser.ResultValue();
    EXPECT_EQ(v.Type(), platform::varInteger);
    EXPECT_EQ(v.AsInteger(), 0);

    // A logical result is refused by ResultValue but not by the evaluation. The error code appears
    // with the call, its position stays 0, and Results still holds true.
    parser.SetFormula(QStringLiteral("1=1"));
    v = parser.ResultValue();
    EXPECT_EQ(v.Type(), platform::varInteger);
    EXPECT_EQ(v.AsInteger(), 0);
    EXPECT_EQ(parser.ErrorCode(), fpe_ResultWrongType);
    EXPECT_EQ(parser.ErrorText(), QStringLiteral("Niewłaściwy typ wyniku."));
    EXPECT_EQ(parser.ErrorPos(), 0);
    ExpectValues(parser.Results(), {Variant(true)}, QStringLiteral("1=1"));

    parser.SetFormula(QStringLiteral("7:2"));
    EXPECT_EQ(parser.ResultValue().AsExtended(), 3.5L);
    parser.SetFormula(QStringLiteral("()"));
    // A single empty result is passed on as empty, unlike a formula without results, which gives
    // 0.
    EXPECT_EQ(parser.ResultValue().Type(), platform::varEmpty);
    parser.SetFormula(QStringLiteral("\"a\""));
    EXPECT_EQ(parser.ResultValue().AsString(), QStringLiteral("a"));
    parser.SetFormula(QStringLiteral("1/0"));
    EXPECT_EQ(parser.ResultValue().AsInteger(), 0);
    EXPECT_EQ(parser.ErrorCode(), fpe_divideByZero);
}

TEST_F(FormulaParse, EvaluatesLazilyAndOnce)
{
    int calls = 0;
    // Counting the calls shows when and how often the formula is evaluated, as every x asks this
    // callback once.
    parser.SetOnGetValue([&](TTarn2LIBFormulaParse*, QStringView, const TValues&, Variant& value, bool& handled) {
        ++calls;
        value = Variant(int32_t(2));
        handled = true;
    });
    parser.SetFormula(QStringLiteral("x*x"));
    EXPECT_EQ(parser.ErrorPos(), 0);
    // ErrorPos above must not start the evaluation; ResultValue below does. The two calls counted
    // later are the two x in x*x, and Results adds none to them.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(parser.ResultValue().AsInt64(), 4);
    EXPECT_EQ(parser.ErrorCode(), fpe_none);
    parser.Results();
    EXPECT_EQ(calls, 2);

    // A failed formula is not evaluated again until it is set anew.
    parser.SetFormula(QStringLiteral("x/0"));
    EXPECT_EQ(parser.ErrorCode(), fpe_divideByZero);
    parser.ResultValue();
    parser.ErrorText();
    // Two calls from x*x and one from x/0. ResultValue and ErrorText after the failure must not
    // ask the callback again.
    EXPECT_EQ(calls, 3);
    parser.SetFormula(QStringLiteral("x/0"));
    // Setting even the same text again clears the old error, so the position is back at 0 until
    // ErrorCode evaluates the formula a fourth time.
    EXPECT_EQ(parser.ErrorPos(), 0);
    EXPECT_EQ(parser.ErrorCode(), fpe_divideByZero);
    EXPECT_EQ(calls, 4);
}

TEST_F(FormulaParse, ResolvesNamesThroughTheCallbacks)
{
    TValues seenParams;
    QString seenName;
    parser.SetOnGetValue(
        [&](TTarn2LIBFormulaParse* sender, QStringView phrase, const TValues& params, Variant& value, bool& handled) {
            EXPECT_EQ(sender, &parser);
            // The callback starts with an empty value and handled false; a phrase it leaves
            // untouched, such as y, counts as an unknown symbol.
            EXPECT_EQ(value.Type(), platform::varEmpty);
            EXPECT_FALSE(handled);
            if (phrase == u"x") {
                value = Variant(int32_t(5));
                handled = true;
            } else if (phrase == u"t") {
                value = Variant(QStringLiteral("tekst"));
                handled = true;
            } else if (phrase == u"b") {
                value = Variant(true);
                handled = true;
            } else if (phrase == u"nan") {
                value = Variant(std::numeric_limits<double>::quiet_NaN());
                handled = true;
            } else if (phrase == u"boom") {
                throw std::runtime_error("boom");
            } else if (phrase == u"f") {
                // phrase is only a view of characters, so the name is copied to be compared after
                // the evaluation is over.
                seenName = phrase.toString();
                seenParams = params;
                value = Variant(1.5);
                handled = true;
            }
        });
    // The callback hands out 32-bit integers, but arithmetic gives 64-bit ones: 2x is I(10) and -x
    // is I(-5). An exception thrown in the callback and a value that is not a number both turn
    // into a calculation error that quotes the failing call, with its parameters if it has some.
    const FormulaRow rows[] = {
        {u"2x", {I(10)}},
        {u"-x", {I(-5)}},
        {u"x+sqrt(x-1)", {D(7)}},
        {u"t+\"!\"", {TextValue(u"tekst!")}},
        {u"x*b", {}, fpe_WrongType, 4},
        {u"nan", {}, fpe_MathFunctionErr, 4, u"Błąd obliczeń w \"nan\"."},
        {u"1+boom(2;3)", {}, fpe_MathFunctionErr, 7, u"Błąd obliczeń w \"boom(2;3)\"."},
        {u"y", {}, fpe_unknownSymbol, 1},
        // A text or a decimal cannot be added to each other: an error, not an empty result.
        {u"t+1" FORMULA_DS "5", {}, fpe_WrongTypes, 6},
    };
    for (const FormulaRow& row : rows)
        Check(parser, row);

    // A name alone passes the callback's value through with its own kind.
    parser.SetFormula(QStringLiteral("x"));
    EXPECT_EQ(parser.ResultValue().Type(), platform::varInteger);

    // The parameters reach the callback evaluated and in order, and its value goes on into the
    // formula: 1.5*2 = 3.
    parser.SetFormula(QStringLiteral("f(1;\"a\")*2"));
    EXPECT_EQ(parser.ResultValue().AsExtended(), 3.0L);
    EXPECT_EQ(seenName, QStringLiteral("f"));
    ExpectValues(seenParams, {I(1), TextValue(u"a")}, QStringLiteral("f params"));
}

TEST_F(FormulaParse, PrefersTheCallbackWithSeveralValues)
{
    bool singleCalled = false;
    parser.SetOnGetValue(
        [&](TTarn2LIBFormulaParse*, QStringView, const TValues&, Variant&, bool&) { singleCalled = true; });
    // With both callbacks set only this one is asked; singleCalled would betray a call to the
    // other. It leaves sqrt unhandled, which must still reach the built-in function.
    parser.SetOnGetValueExt(
        [](TTarn2LIBFormulaParse*, QStringView phrase, const TValues& params, TValues& value, bool& handled) {
            if (phrase == u"v") {
                value = {I(1), I(2), I(3)};
                handled = true;
            } else if (phrase == u"n") {
                value = params;
                handled = true;
            }
        });
    // Several values from the callback come out as several results, but cannot be added: 1+v
    // fails. One value, as from n(4), takes part in arithmetic like a number.
    const FormulaRow rows[] = {
        {u"v", {I(1), I(2), I(3)}},      {u"n(4)*2", {I(8)}}, {u"-n(4" FORMULA_DS "5)", {D(-4.5L)}}, {u"sqrt(9)", {D(3)}},
        {u"1+v", {}, fpe_WrongTypes, 4},
    };
    for (const FormulaRow& row : rows)
        Check(parser, row);
    EXPECT_FALSE(singleCalled);
}

namespace {

// Counts constructions of TTestSumator; it lives outside the class because the test resets it
// before registering.
int sumatorCreated = 0;

// A function of another subsystem: the first parameter, an error on demand.
class TTestSumator : public TTarn2LIBMathFunction
{
public:
    TTestSumator() { ++sumatorCreated; }
    static QString ClassName() { return QStringLiteral("@SUMATOR"); }
    QString Name() const override { return ClassName(); }
    platform::Extended ResultValue() override
    {
        // The code and text are set here while a number is still returned below; the parser must
        // go by the code and give no result.
        if (FParams.size() > 1 && FParams[1].Type() == platform::varUString && FParams[1].AsString() == u"err") {
            FErrorCode = fpe_MathFunctionErr;
            FErrorText = QStringLiteral("Błąd obliczeń w \"sumatorze\".");
        }
        if (FParams.size() > 1 && FParams[1].Type() == platform::varUString && FParams[1].AsString() == u"throw")
            throw std::runtime_error("fails");
        // Without parameters this function answers 0, so "@SUMATOR" alone gives one decimal value,
        // whereas "sqrt" alone gives none.
        return FParams.isEmpty() ? 0 : FParams[0].AsExtended();
    }
};

// The same name again: must not replace the first class.
class TOtherSumator : public TTarn2LIBMathFunction
{
public:
    static QString ClassName() { return QStringLiteral("@sumator"); }
    QString Name() const override { return ClassName(); }
    // The -1 would show in the results if this class took over the name, because the rows expect
    // the first parameter back.
    platform::Extended ResultValue() override { return -1; }
};

// Sets an error code without a text.
class TSilentFailure : public TTarn2LIBMathFunction
{
public:
    static QString ClassName() { return QStringLiteral("cicho"); }
    QString Name() const override { return ClassName(); }
    platform::Extended ResultValue() override
    {
        FErrorCode = fpe_WrongNamberOfParameters;
        return 0;
    }
};

} // namespace

TEST_F(FormulaParse, CallsFunctionsOfOtherSubsystemsThroughOneSharedInstance)
{
    // The registry test below also makes instances, so the count starts from zero here whatever
    // ran before.
    sumatorCreated = 0;
    RegisterMathFunctions({MathFunctionClass<TTestSumator>(), MathFunctionClass<TSilentFailure>()});
    RegisterMathFunctions({MathFunctionClass<TOtherSumator>()});
    // The rows follow one another on one shared instance: the text set by "err" must not appear
    // for "throw", which gets the parser's own message. The class that sets a code without a text
    // keeps its code and gets that message as well.
    const FormulaRow rows[] = {
        {u"@SUMATOR(2)+1", {D(3)}},
        {u"@sumator(2" FORMULA_DS "5;\"ok\")", {D(2.5L)}},
        {u"@SUMATOR", {D(0)}},
        {u"@SUMATOR(7;\"err\")", {}, fpe_MathFunctionErr, 9, u"Błąd obliczeń w \"sumatorze\"."},
        {u"@SUMATOR(7;\"throw\")", {}, fpe_MathFunctionErr, 9, u"Błąd obliczeń w \"@SUMATOR(7;\"throw\")\"."},
        {u"cicho(1)", {}, fpe_WrongNamberOfParameters, 6, u"Błąd obliczeń w \"cicho(1)\"."},
    };
    for (const FormulaRow& row : rows)
        Check(parser, row);

    TTarn2LIBFormulaParse second;
    second.SetFormula(QStringLiteral("@Sumator(4)"));
    EXPECT_EQ(second.ResultValue().AsExtended(), 4.0L);
    // Two parsers and all the calls above used a single object.
    EXPECT_EQ(sumatorCreated, 1);
}

TEST(FormulaParseRegistry, KeepsTheBuiltInFunctionsWhenAnotherSubsystemRegistersFirst)
{
    // Empties the registry so that TTestSumator really is the first class in it, before a parser
    // exists.
    FreeMathFunctions();
    RegisterMathFunctions({MathFunctionClass<TTestSumator>()});
    TTarn2LIBFormulaParse parser;
    parser.SetFormula(QStringLiteral("sqrt(16)+@SUMATOR(1)"));
    EXPECT_EQ(parser.ErrorCode(), fpe_none) << parser.ErrorText().toStdString();
    // sqrt(16) is 4 and @SUMATOR(1) is 1, so the sum needs both the built-in and the added
    // function.
    EXPECT_EQ(parser.ResultValue().AsExtended(), 5.0L);
    FreeMathFunctions();
}

TEST(FormulaParseSeparators, ReadsWithTheDefaultsAndTheChosenCharacters)
{
    TTarn2LIBFormulaParse parser;
    EXPECT_EQ(parser.InternalDecimalSeparator(), QChar(0x00AE));
    EXPECT_EQ(parser.InternalThousandSeparator(), QChar(0x00A0));
    EXPECT_EQ(parser.ParamsSeparateChar(), QChar(u';'));
    EXPECT_EQ(parser.QuoteChar(), QChar(u'"'));
    EXPECT_EQ(parser.UserDecimalSeparator(), platform::SystemFormatSettings().DecimalSeparator);

    parser.SetFormula(QStringLiteral("1\u00A0234\u00AE5"));
    EXPECT_EQ(parser.ResultValue().AsExtended(), 1234.5L);
    parser.SetFormula(QStringLiteral("1\u00B75"));
    EXPECT_EQ(parser.ErrorCode(), fpe_unknownSymbol);

    // Other characters may take the roles; those above U+00FF cannot be separators.
    parser.SetInternalDecimalSeparator(u',');
    parser.SetParamsSeparateChar(u'|');
    parser.SetQuoteChar(u'\'');
    // All three changed characters in one formula: the comma makes 1.5, the bar parts the values,
    // and the doubled apostrophe inside the text stands for one.
    parser.SetFormula(QStringLiteral("(1,5|'a''b')"));
    ExpectValues(parser.Results(), {Variant(1.5L), Variant(QStringLiteral("a'b"))}, parser.Formula());
    parser.SetInternalDecimalSeparator(QChar(0x2396));
    parser.SetFormula(QStringLiteral("1\u23965"));
    EXPECT_EQ(parser.ErrorCode(), fpe_unknownSymbol);
    FreeMathFunctions();
}

TEST_F(FormulaParse, RefusesBracketsNestedTooDeeply)
{
    // Up to 1,000 levels evaluate; the bracket that opens level 1,001 is an unexpected
    // character at its position, whichever kind it is; far deeper nesting is refused
    // the same way instead of exhausting the stack.
    struct Case
    {
        int depth;
        char16_t open, close;
    };
    for (const Case& c : {Case{1000, u'(', u')'}, Case{1001, u'(', u')'}, Case{1001, u'[', u']'},
                          Case{1001, u'{', u'}'}, Case{200000, u'(', u')'}}) {
        const QString formula = QString(c.depth, QChar(c.open)) + u'7' + QString(c.depth, QChar(c.close));
        SCOPED_TRACE(c.depth);
        parser.SetFormula(formula);
        if (c.depth <= 1000) {
            EXPECT_EQ(parser.ErrorCode(), fpe_none);
            ExpectValues(parser.Results(), {I(7)}, QStringLiteral("deep brackets"));
        } else {
            EXPECT_EQ(parser.ErrorCode(), fpe_UnexpectedChar);
            // The first bracket stands at position 1, so the one that opens level 1,001 stands at
            // 1001, also when 200,000 of them follow each other.
            EXPECT_EQ(parser.ErrorPos(), 1001);
            EXPECT_EQ(parser.ErrorText(), QStringLiteral("Wystąpił nieoczekiwany znak \"%1\".").arg(QChar(c.open)));
            EXPECT_TRUE(parser.Results().isEmpty());
        }
    }
    // Brackets side by side do not add up to depth.
    QString wide;
    for (int i = 0; i < 3000; ++i)
        wide += QStringLiteral("+(1)");
    parser.SetFormula(wide);
    ExpectValues(parser.Results(), {I(3000)}, QStringLiteral("3000 brackets side by side"));
}

TEST_F(FormulaParse, EvaluatesLongFormulasLevelByLevel)
{
    // Long chains through every step: products and quotients left to right among
    // sums, implicit products, comparisons and joined texts, with the values an
    // independent reckoning gives.
    QString products;
    int64_t sum = 0;
    for (int i = 0; i < 20000; ++i) {
        // The factors stay between 1 and 9 and between 1 and 5, and each term with i % 3 == 1 is
        // subtracted. The chain starts +1*1-2*3+3*5, which is 1-6+15 = 10 so far.
        const int a = 1 + i % 9, b = 1 + (i * 7) % 5;
        products += QStringLiteral("%1%2*%3").arg(QChar(i % 3 == 1 ? u'-' : u'+')).arg(a).arg(b);
        sum += (i % 3 == 1 ? -1 : 1) * int64_t(a) * b;
    }
    parser.SetFormula(products);
    ExpectValues(parser.Results(), {I(sum)}, QStringLiteral("products"));

    // Ten halvings of 1024 give 1 only when division and multiplication run strictly from left to
    // right; the result is decimal because of the divisions.
    QString quotients = QStringLiteral("1024");
    for (int i = 0; i < 10; ++i)
        quotients += QStringLiteral("/2*1");
    parser.SetFormula(quotients);
    ExpectValues(parser.Results(), {D(1)}, QStringLiteral("quotients"));

    // Forty twos and a 3 multiply to 3*2^40 = 3298534883328, far beyond 32 bits, so the products
    // must be 64-bit.
    QString implicit;
    for (int i = 0; i < 40; ++i)
        implicit += QStringLiteral("(2)");
    parser.SetFormula(implicit + QStringLiteral("3"));
    ExpectValues(parser.Results(), {I(int64_t(3) << 40)}, QStringLiteral("implicit products"));

    // Each comparison compares the logical value on its left with the bracket on its
    // right.
    QString comparisons = QStringLiteral("(1<2)");
    for (int i = 0; i < 1000; ++i)
        comparisons += QStringLiteral("=(1<2)");
    parser.SetFormula(comparisons);
    ExpectValues(parser.Results(), {Variant(true)}, QStringLiteral("comparisons"));

    QString texts;
    QString joined;
    for (int i = 0; i < 5000; ++i) {
        texts += QStringLiteral("+\"ab%1\"").arg(i % 10);
        joined += QStringLiteral("ab%1").arg(i % 10);
    }
    parser.SetFormula(texts);
    ExpectValues(parser.Results(), {Variant(joined)}, QStringLiteral("texts"));

    // An error deep in a long chain keeps its position.
    parser.SetFormula(products + QStringLiteral("+1/0"));
    EXPECT_EQ(parser.ErrorCode(), fpe_divideByZero);
    // The appended text is +1/0, so the slash is the third character after the products.
    EXPECT_EQ(parser.ErrorPos(), products.size() + 3);
}
