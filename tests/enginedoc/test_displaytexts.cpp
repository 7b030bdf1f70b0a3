// Display texts of amounts, percents and numbers are written with the display signs at
// once; they must read exactly as the internal text with its signs replaced did, for
// every decimal count, sign pair, grouping and the dash ending.
#include "builtdocument.h"

#include "calc/fields/kwotafield.h"
#include "calc/fields/numerfield.h"
#include "calc/text/numbertext.h"
#include "core/text/numberutils.h"

namespace {

using namespace enginedoctest;

// The display text as the internal text with its signs replaced.
QString DisplayTextsReplaced(uint8_t decimals, long double value, bool grouped, bool dash, QChar decimal,
                             QChar thousands)
{
    // Formats with the internal signs first and swaps both in one call afterwards, so a pair such
    // as '.' and ',' cannot get mixed up halfway. Without grouping the formatter gets NUL as its
    // thousands sign and there is nothing to swap but the decimal sign.
    const QChar internalDecimal(interfaces::kInternalDecimalSeparator);
    const QChar internalThousands(interfaces::kInternalThousandSeparator);
    return core::ReplaceNumberSeparators(
        calc::FormatNumberText(0, decimals, internalDecimal, value, grouped ? internalThousands : QChar(0), dash),
        internalDecimal, internalThousands, decimal, thousands);
}

// Walks 5 sign pairs, 2 dash settings, 2 box settings, 5 decimal counts and 8 values, 800
// combinations in all, on one document whose settings are changed in place.
TEST_F(BuiltDocument, DisplayTextsReadAsTheInternalTextWithItsSignsReplaced)
{
    struct TSigns
    {
        QChar decimal;
        QChar thousands; // NUL: no thousands sign
    } signs[] = {{u',', u' '}, {u',', u'.'}, {u'.', u','}, {u',', QChar(0)}, {u'.', u'\''}};
    // Both signs, whole and fractional amounts, values too short to group and values with two
    // groups, and fractions such as 0.05 that have more decimals than the smaller counts can show.
    const long double values[] = {2.25L, -1234567.89L, 0.5L, 7.0L, -0.25L, 98765432.12L, 0.05L, 1000.0L};
    Build(QStringLiteral("@1/3 PrzegladajTypyPol | 12 1 0 2 0 0 | 13 2 0 2 0 0 | 14 3 0 0 0 0\n"
                         "@1/0 RysujTekstyWPolach wys=40 | 12 100 300 100 500 1 0 0 0 | 13 100 300 200 500 1 0 0 0"
                         " | 14 100 300 300 500 1 0 0 0\n"));
    // A field built as another type gives null here, and the assertion below stops the test before
    // the loops use it.
    auto* amount = dynamic_cast<calc::TKwotaField*>(Field(QStringLiteral("12")));
    auto* percent = dynamic_cast<calc::TKwotaField*>(Field(QStringLiteral("13")));
    auto* number = dynamic_cast<calc::TNumerField*>(Field(QStringLiteral("14")));
    ASSERT_TRUE(amount && percent && number);
    for (const TSigns& s : signs) {
        doc->SetDecimalSeparator(s.decimal);
        // The old sign stays in the document when a pair has none. The fourth pair follows one
        // with ',' for thousands, so ',' is then both the decimal sign and the leftover thousands
        // sign, and only this flag keeps grouping out of the text.
        doc->SetUseThousandsSeparator(!s.thousands.isNull());
        if (!s.thousands.isNull())
            doc->SetThousandSeparator(s.thousands);
        for (const bool dash : {false, true}) {
            doc->SetZakKwotBezDec(dash);
            for (const bool boxed : {false, true}) {
                // A field with a maximum length is expected to show its text ungrouped, one with
                // length 0 grouped; hence !boxed in the expected display texts below.
                for (calc::TTecla3Field* f :
                     {static_cast<calc::TTecla3Field*>(amount), static_cast<calc::TTecla3Field*>(percent),
                      static_cast<calc::TTecla3Field*>(number)})
                    f->SetMaxLength(boxed ? 12 : 0);
                for (uint8_t decimals = 0; decimals <= 4; ++decimals) {
                    amount->SetDec(decimals);
                    percent->SetDec(decimals);
                    for (const long double value : values) {
                        // Names the combination in a failure message, which would otherwise give
                        // only two differing texts.
                        SCOPED_TRACE(QStringLiteral("signs %1%2, dash %3, boxed %4, %5 decimals, value %6")
                                         .arg(s.decimal)
                                         .arg(s.thousands.isNull() ? QStringLiteral("(none)") : QString(s.thousands))
                                         .arg(dash)
                                         .arg(boxed)
                                         .arg(decimals)
                                         .arg(double(value))
                                         .toStdString());
                        for (calc::TKwotaField* f : {amount, percent}) {
                            f->SetAsKwota(value);
                            EXPECT_EQ(f->GetTekstWyswietlany(),
                                      DisplayTextsReplaced(decimals, value, !boxed, dash, s.decimal, s.thousands));
                            // The plain text of an amount takes the document's signs and the dash
                            // ending but is never grouped, boxed or not.
                            EXPECT_EQ(f->GetAsTekst(),
                                      DisplayTextsReplaced(decimals, value, false, dash, s.decimal, s.thousands));
                        }
                        // An empty number shows nothing; the others as the amounts.
                        const int64_t whole = int64_t(value * 1000);
                        if (whole == 0)
                            continue;
                        // Scaled by 1000 so that a whole number still has digits to group: 2.25 is
                        // stored as 2250. The expected texts below use no decimals and no dash,
                        // whatever the document's dash setting.
                        number->SetAsNumer(whole);
                        EXPECT_EQ(number->GetTekstWyswietlany(),
                                  DisplayTextsReplaced(0, whole, !boxed, false, s.decimal, s.thousands));
                        // Unlike an amount, a number is expected to keep its grouping in the plain
                        // text even when it is boxed.
                        EXPECT_EQ(number->GetAsTekst(),
                                  DisplayTextsReplaced(0, whole, true, false, s.decimal, s.thousands));
                    }
                }
            }
        }
    }
}

} // namespace
