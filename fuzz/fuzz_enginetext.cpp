// The engine's readers of typed field texts: the first line of the input gives the
// decimal separator, the thousands separator, the date separator and the date
// format (its first three characters, then the rest of the line); the rest is the
// text. Nothing raises; a text that cannot be read is 0 with Error 1, and what was
// read is written again and read back.
#include "fuzz_support.h"

#include "calc/checks/peselnip.h"
#include "calc/text/amountwords.h"
#include "calc/text/datetext.h"
#include "calc/text/numbertext.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::StartCore();
    const QString input = fuzz::Text(data, size);
    const qsizetype newline = input.indexOf(u'\n');
    const QString head = newline < 0 ? input : input.left(newline);
    const QString text = newline < 0 ? QString() : input.mid(newline + 1);
    const QChar decimal = head.size() > 0 ? head.at(0) : QChar(u',');
    const QChar thousand = head.size() > 1 ? head.at(1) : QChar(0);
    const QChar dateSeparator = head.size() > 2 ? head.at(2) : QChar(u'-');
    const QString format = head.size() > 3 ? head.mid(3) : QStringLiteral("dd-mm-yyyy");

    int error = -1;
    bool dash = false;
    const calc::Extended number = calc::ParseNumberText(text, error, decimal, thousand, dash);
    FUZZ_CHECK(error == 0 || error == 1);
    FUZZ_CHECK(error == 0 || number == 0);
    if (error == 0 && std::isfinite(number) && std::fabs(number) < 1e15L && decimal != thousand
        && !platform::IsAsciiDigit(decimal) && !platform::IsAsciiDigit(thousand) && decimal != u'-' && thousand != u'-'
        && decimal != u'+' && thousand != u'+' && decimal.unicode() > u' ' && thousand.unicode() > u' '
        && decimal.toLower() != u'e' && thousand.toLower() != u'e') {
        const QString written = calc::FormatNumberText(0, 2, decimal, number, thousand, dash);
        int again = -1;
        bool dashAgain = false;
        const calc::Extended back = calc::ParseNumberText(written, again, decimal, thousand, dashAgain);
        FUZZ_CHECK(again == 0);
        FUZZ_CHECK(std::fabs(back - number) <= 0.005L + std::fabs(number) * 1e-17L);
        FUZZ_CHECK(!calc::KwotaSlownie(number, 2, QString(), QString()).isEmpty());
    }
    (void)calc::RoundToStep(dash, number, 0.05L);

    const int64_t whole = calc::ParseInt64Text(text, error, thousand);
    FUZZ_CHECK(error == 0 || error == 1);
    (void)whole;

    const auto parts = interfaces::tSkladnikiDaty(size % 64);
    const platform::TDateTime date = calc::ParseDateText(text, format, dateSeparator, error, parts);
    FUZZ_CHECK(error == 0 || error == 1);
    FUZZ_CHECK(std::isfinite(date));
    FUZZ_CHECK(error == 0 || date == 0);
    (void)calc::DateFormatForParts(format, dateSeparator, parts);

    (void)calc::IsValidNip(text);
    (void)calc::IdentifierKind(text);
    const platform::TDateTime birth = calc::PeselBirthDate(text);
    FUZZ_CHECK(birth == 0 || calc::ContainsNonDigit(calc::TrimSpaces(text)) == false);
    return 0;
}
