#include "platform/runtime/widetext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using platform::FromWide;
using platform::FromWideStr;

// A handed-over string laid out as the allocator lays it out: the length in the
// int32_t before the first code unit, a zero after the last.
class HandedOver
{
public:
    explicit HandedOver(std::u16string_view text) : block_(2 + text.size() + 1, 0)
    {
        const int32_t length = int32_t(text.size());
        std::memcpy(block_.data(), &length, sizeof length);
        if (!text.empty()) // an empty view may have no data at all
            std::memcpy(block_.data() + 2, text.data(), text.size() * sizeof(char16_t));
    }
    const char16_t* Text() const { return block_.data() + 2; }

private:
    std::vector<char16_t> block_; // two code units hold the int32_t
};

TEST(WideText, NullIsEmptyForBothKinds)
{
    EXPECT_TRUE(FromWide(nullptr).isNull());
    EXPECT_TRUE(FromWideStr(nullptr).isNull());
    EXPECT_EQ(FromWide(u""), QString());
}

TEST(WideText, EachKindReadsItsOwnEnd)
{
    struct Case
    {
        std::u16string_view text;
        QString passedIn; // read up to the first zero
        QString handedOver; // read to the length
    };
    const Case cases[] = {
        {u"Zażółć gęślą", u"Zażółć gęślą"_qs, u"Zażółć gęślą"_qs},
        {std::u16string_view(u"a\0b", 3), u"a"_qs, QString::fromUtf16(u"a\0b", 3)},
        {u"\U0001F600!", u"\U0001F600!"_qs, u"\U0001F600!"_qs}, // a surrogate pair stays whole
        {std::u16string_view(), QString(), QString()}, // a zero length: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text.data(), qsizetype(c.text.size())).toStdString());
        const HandedOver handed(c.text);
        EXPECT_EQ(FromWide(handed.Text()), c.passedIn);
        EXPECT_EQ(FromWideStr(handed.Text()), c.handedOver);
    }
}

TEST(WideText, AHandedOverStringShorterThanItsBufferEndsAtItsLength)
{
    // A length prefix below the zero: the prefix rules, not the terminator.
    std::vector<char16_t> block(2 + 7, 0);
    const int32_t three = 3;
    std::memcpy(block.data(), &three, sizeof three);
    std::memcpy(block.data() + 2, u"abcdef", 6 * sizeof(char16_t));
    EXPECT_EQ(FromWideStr(block.data() + 2), u"abc"_qs);
    EXPECT_EQ(FromWide(block.data() + 2), u"abcdef"_qs);
}

} // namespace
