#include "platform/os/codepage.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

TEST(CodePage, DecodesTheCodePagesOfFontCharsets)
{
    const struct
    {
        const char* bytes;
        int32_t codePage;
        const char16_t* text;
    } cases[] = {
        {"\xB3\xF3\x64\x9F", 1250, u"łódź"},
        {"\xB3\xF3\x64\x9F", 0, u"łódź"}, // the ANSI code page
        {"\xCF\xF0\xE8", 1251, u"При"},
        {"\xE9\xE8", 1252, u"éè"},
        {"\xC1\xE8", 1253, u"Αθ"},
        {"\x82\xA0", 932, u"あ"},
        {"\xC5\xBC\x61", 65001, u"ża"},
        {"\xB3", 12345, u"ł"}, // unknown to the converter: Windows-1250
        {"", 1251, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(platform::DecodeCodePage(QByteArrayView(c.bytes), c.codePage), QString::fromUtf16(c.text));
    }
}

TEST(CodePage, ComposesAccentedLetters)
{
    // Windows-1258 writes "ệ" as "ê" followed by a combining dot below.
    EXPECT_EQ(platform::DecodeCodePage(QByteArrayView("\xEA\xF2"), 1258), QStringLiteral("ệ"));
}

} // namespace
