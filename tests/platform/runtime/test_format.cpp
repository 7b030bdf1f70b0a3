/*
 * Runs Format over tables of patterns and Variant arguments, comparing the filled text for good
 * rows and the EConvertError message for bad ones. FormatRow turns the vector of a row into the
 * braced argument list that Format takes, while the refusal test passes its single argument
 * directly.
 */
#include "platform/runtime/exception.h"
#include "platform/runtime/format.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

#include <vector>

using platform::EConvertError;
using platform::Format;
using testsupport::MessageOf;

namespace {

// Format with up to two arguments taken from a table row.
QString FormatRow(const QString& format, const std::vector<platform::Variant>& args)
{
    switch (args.size()) {
    case 0:
        return Format(format, {});
    case 1:
        return Format(format, {args[0]});
    // Two or more arguments land here and those past the second are dropped, so a table row must
    // not hold more than two.
    default:
        return Format(format, {args[0], args[1]});
    }
}

TEST(Format, FillsTextsAndNumbers)
{
    // Surplus arguments are ignored, and "%%" consumes none: "%s=%d%%" with 7 and 8 gives "7=8%".
    const struct
    {
        const char* name;
        QString format;
        std::vector<platform::Variant> args;
        QString expected;
    } rows[] = {
        {"text",
         u"<FDEF SYMBOL=\"%s\" VERSION=\"TECLA3\">"_qs,
         {u"PIT-37"_qs},
         u"<FDEF SYMBOL=\"PIT-37\" VERSION=\"TECLA3\">"_qs},
        {"integers", u"<M>%d,%d</M>"_qs, {1000, -20}, u"<M>1000,-20</M>"_qs},
        {"integer as text, percent", u"%s=%d%%"_qs, {7, 8}, u"7=8%"_qs},
        {"upper-case directives", u"%D %S"_qs, {int64_t(-9000000000), u"x"_qs}, u"-9000000000 x"_qs},
        {"any value as text", u"%s|%s"_qs, {true, uint32_t(4000000000u)}, u"True|4000000000"_qs},
        {"no directive", u"plain"_qs, {}, u"plain"_qs},
        {"unused arguments", u"%s"_qs, {u"a"_qs, u"b"_qs}, u"a"_qs},
    };
    for (const auto& row : rows) {
        FZ_ROW(row.name);
        EXPECT_EQ(FormatRow(row.format, row.args), row.expected);
    }
}

TEST(Format, RefusesWhatItCannotFill)
{
    const struct
    {
        const char* format;
        platform::Variant arg;
    } rows[] = {
        {"%d", u"x"_qs}, // a text for %d
        {"%d", true}, // a boolean for %d
        {"%d", 1.5}, // a fraction for %d
        {"%s %s", 1}, // a missing argument
        {"%x", 1}, // an unknown directive
        {"50%", 1}, // a lone % at the end
    };
    for (const auto& row : rows) {
        FZ_ROW(row.format);
        const QString format = QString::fromUtf8(row.format);
        // The message quotes the whole format and not the failing directive, so "%s %s" with one
        // argument reports "Format '%s %s' invalid or incompatible with argument".
        EXPECT_EQ(MessageOf<EConvertError>([&] { Format(format, {row.arg}); }),
                  u"Format '"_qs + format + u"' invalid or incompatible with argument"_qs);
    }
}

} // namespace
