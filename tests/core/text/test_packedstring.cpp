#include "core/text/packedstring.h"
#include "platform/runtime/text.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace core;

namespace {

// A zlib stream of raw bytes, for inputs PackString would never produce.
QByteArray Compress(const QByteArray& raw, int level = 9)
{
    QByteArray out(qsizetype(compressBound(uLong(raw.size()))), Qt::Uninitialized);
    uLongf size = uLongf(out.size());
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
                        uLong(raw.size()), level),
              Z_OK);
    out.truncate(qsizetype(size));
    return out;
}

QString UnpackMessage(const QByteArray& packed, bool hex)
{
    try {
        UnpackString(packed, hex);
    } catch (const EZDecompressionError& e) {
        return u"zlib: "_qs + e.Message();
    } catch (const platform::Exception& e) {
        return e.Message();
    }
    return u"no error"_qs;
}

TEST(PackedStringTest, PacksAbcToTheStoredBytes)
{
    EXPECT_EQ(PackString(u"abc"_qs, true), QByteArray("78DA4B64486248660000049A0127"));
    EXPECT_EQ(PackString(u"abc"_qs, false), QByteArray("eNpLZEhiSGYAAASaASc="));
    EXPECT_TRUE(PackString(QString(), true).isEmpty());
    EXPECT_TRUE(PackString(QString(), false).isEmpty());
}

TEST(PackedStringTest, UnpacksStoredTexts)
{
    struct Case
    {
        QByteArray packed;
        bool hex;
        QString text;
    };
    const Case cases[] = {
        {"78DA4B64486248660000049A0127", true, u"abc"_qs},
        {"78da4b64486248660000049a0127", true, u"abc"_qs}, // lower-case digits
        {"78DA4B64486248660000049A0127F", true, u"abc"_qs}, // an odd last digit is ignored
        {"eNpLZEhiSGYAAASaASc=", false, u"abc"_qs},
        {"78DA8B624864A861FCCCE0C4C8CEA8C090CE20C918CD98C3C00A64670165AA185D18016AD20591", true,
         u"Zażółć gęślą jaźń"_qs},
        {"eNqLYkhkqGH8zODEyM6owJDOIMkYzZjDwApkZwFlqhhdGAFq0gWR", false, u"Zażółć gęślą jaźń"_qs},
        {"eNrzYchkyAPiRAYFBkMGXgYuBh8kESOwCABkRASs", false, u"Linia 1\r\nLinia 2\r\n"_qs},
        {"", true, QString()},
        {"", false, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnpackString(c.packed, c.hex), c.text) << c.packed.constData();
}

TEST(PackedStringTest, RoundTripsInBothForms)
{
    QString longText;
    for (int i = 0; i < 3000; ++i)
        longText += u"Wiersz %1: zażółć gęślą jaźń, kwota 1 234,50 zł.\r\n"_qs.arg(i);
    const QString texts[] = {
        u"a"_qs, u" "_qs, u"\r\n"_qs, u"ĄĘŁŃÓŚŹŻ ąęłńóśźż"_qs, QString(QChar(0)) + u"x"_qs, u"😀 emoji"_qs, longText,
    };
    for (const QString& text : texts) {
        FZ_ROW(text);
        for (bool hex : {true, false}) {
            const QByteArray packed = PackString(text, hex);
            EXPECT_FALSE(packed.contains('\n'));
            EXPECT_FALSE(packed.contains('\r'));
            EXPECT_EQ(UnpackString(packed, hex), text) << text.left(20).toStdString();
        }
    }
    // Hexadecimal output is upper case.
    const QByteArray hex = PackString(longText, true);
    EXPECT_EQ(hex, hex.toUpper());
}

TEST(PackedStringTest, ReportsBadInput)
{
    const QByteArray abc = Compress(QByteArray("a\0b\0c\0", 6));
    QByteArray damaged = abc;
    damaged[4] = char(damaged[4] ^ 0x55);
    struct Case
    {
        QByteArray packed;
        bool hex;
        QString message;
    };
    const Case cases[] = {
        {"78DA4G64486248660000049A0127", true, u"HexToBin Error"_qs},
        {"7", true, u"zlib: buffer error"_qs}, // no whole pair: no bytes to inflate
        {"not packed", false, u"zlib: data error"_qs},
        {damaged.toBase64(), false, u"zlib: data error"_qs},
        {abc.left(abc.size() - 3).toBase64(), false, u"zlib: buffer error"_qs}, // truncated
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnpackMessage(c.packed, c.hex).toStdString(), c.message.toStdString()) << c.packed.constData();
}

// Base64 is read as the library reads it: every character outside the alphabet, "="
// included, is skipped wherever it stands.
TEST(PackedStringTest, SkipsWhatIsNotBase64)
{
    const QString text = u"Zażółć gęślą jaźń"_qs;
    const QByteArray packed = PackString(text, false);
    const QByteArray cases[] = {
        packed,
        " " + packed.left(5) + "\r\n" + packed.mid(5, 7) + "=\x80\xff" + packed.mid(12) + "==\t",
        packed.left(9) + "-_.*" + packed.mid(9),
    };
    for (const QByteArray& input : cases) {
        SCOPED_TRACE(input.toStdString());
        EXPECT_EQ(UnpackString(input, false), text);
    }
    // Bits left over at the end are dropped, as the library drops them.
    const QByteArray abc = Compress(QByteArray("a\0b\0c\0", 6)).toBase64();
    EXPECT_EQ(UnpackString(abc + "Q", false), UnpackString(abc, false));
}

// A text read from a table is unpacked without converting it first: the same result
// as over its Windows-1250 bytes, errors included.
TEST(PackedStringTest, UnpacksTextAsItsWindows1250Bytes)
{
    const QString text = u"Zażółć gęślą jaźń"_qs;
    const QString packed = QString::fromLatin1(PackString(text, false));
    const QString hex = QString::fromLatin1(PackString(text, true));
    const QString inputs[] = {
        packed,
        u"ż"_qs + packed.left(7) + u"\u20AC😀\r\n"_qs + packed.mid(7) + u"ą"_qs, // none of these is Base64
        packed.left(packed.size() - 6),
        u"not packed"_qs,
        u"łódź"_qs,
        QString(),
    };
    for (const QString& input : inputs) {
        SCOPED_TRACE(input.toStdString());
        const QString viaBytes = UnpackMessage(platform::EncodeCp1250(input), false);
        QString direct;
        try {
            direct = UnpackString(QStringView(input), false);
            EXPECT_EQ(direct, UnpackString(platform::EncodeCp1250(input), false));
        } catch (const platform::Exception&) {
            EXPECT_NE(viaBytes, u"no error"_qs);
            continue;
        }
        EXPECT_EQ(viaBytes, u"no error"_qs);
    }
    EXPECT_EQ(UnpackString(QStringView(inputs[1]), false), text);
    EXPECT_EQ(UnpackString(QStringView(hex), true), text);
    EXPECT_THROW(UnpackString(QStringView(hex + u"ż0"_qs), true), platform::Exception);
}

// The inflater is kept between texts: a text that failed half-way, or one that
// outgrew its first room, leaves nothing behind for the next.
TEST(PackedStringTest, EachTextStartsAfresh)
{
    QString big;
    for (int i = 0; i < 20000; ++i)
        big += u"aaaaaaaa"_qs; // compresses far beyond the first guess of room
    const QByteArray bigPacked = PackString(big, false);
    const QByteArray abc = Compress(QByteArray("a\0b\0c\0", 6));
    const QByteArray truncated = abc.left(abc.size() - 3).toBase64();
    for (int round = 0; round < 3; ++round) {
        EXPECT_THROW(UnpackString(truncated, false), EZDecompressionError);
        EXPECT_EQ(UnpackString(abc.toBase64(), false), u"abc"_qs);
        EXPECT_EQ(UnpackString(bigPacked, false), big);
        EXPECT_EQ(UnpackString(abc.toBase64(), false), u"abc"_qs);
        // A stream cut off after its room had to grow.
        EXPECT_THROW(UnpackString(bigPacked.left(bigPacked.size() / 2), false), EZDecompressionError);
    }
}

TEST(PackedStringTest, DropsAnOddLastByte)
{
    EXPECT_EQ(UnpackString(Compress(QByteArray("a\0b\0c\0d", 7)).toBase64(), false), u"abc"_qs);
}

TEST(PackedStringTest, RefusesTextsThatInflateBeyondTheLimit)
{
    // Zeros compress a thousandfold: a small packed text would claim huge memory.
    const QByteArray atLimit(MaxUnpackedStringBytes, '\0');
    EXPECT_EQ(UnpackString(Compress(atLimit, 1).toBase64(), false).size(), MaxUnpackedStringBytes / 2);
    const QByteArray beyond(MaxUnpackedStringBytes + 2, '\0');
    const QByteArray packed = Compress(beyond, 1).toBase64();
    EXPECT_LT(packed.size(), 1024 * 1024);
    EXPECT_THROW(UnpackString(packed, false), EZDecompressionError);
    QString result = u"old"_qs;
    EXPECT_FALSE(TryUnpackString(QString::fromLatin1(packed), result, false));
    EXPECT_TRUE(result.isEmpty());
}

TEST(PackedStringTest, TryUnpackGivesFalseInsteadOfRaising)
{
    struct Case
    {
        QString text;
        bool hex;
        bool ok;
        QString result;
    };
    const Case cases[] = {
        {u"78DA4B64486248660000049A0127"_qs, true, true, u"abc"_qs},
        {u"eNpLZEhiSGYAAASaASc="_qs, false, true, u"abc"_qs},
        {QString(), true, true, QString()},
        {u"78DA4G"_qs, true, false, QString()},
        {u"eNpLZEhiSGYAAASaASc="_qs, true, false, QString()}, // Base64 read as hexadecimal
        {u"78DA4B64486248660000049A0127"_qs, false, false, QString()},
        // Characters outside Windows-1250 become "?", which is no hexadecimal digit.
        {u"78DA4B6448624866000004😀"_qs, true, false, QString()},
    };
    for (const Case& c : cases) {
        QString result = u"previous"_qs;
        EXPECT_EQ(TryUnpackString(c.text, result, c.hex), c.ok) << c.text.toStdString();
        EXPECT_EQ(result, c.result) << c.text.toStdString();
    }
}

TEST(PackedStringTest, ABudgetBoundsTheValuesOfOneFile)
{
    // Text packs some ten times at most; zeros a thousandfold.
    QString plain;
    for (int i = 0; plain.size() < 300 * 1024; ++i)
        plain += QString::number(i * 7919 % 100003) + u';';
    const QString packedPlain = QString::fromLatin1(PackString(plain, false));
    const QString zeros(1024 * 1024, QChar(0)); // 2 MiB unpacked
    const QString packedZeros = QString::fromLatin1(PackString(zeros, true));
    const QString small(200 * 1024, QChar(0)); // below the ratio's floor
    const QString packedSmall = QString::fromLatin1(PackString(small, false));

    TUnpackBudget budget(2 * 1024 * 1024);
    EXPECT_EQ(testsupport::MessageOf<EUnpackLimitError>([&] { UnpackString(QStringView(packedZeros), true, budget); }),
              u"Spakowana wartość rozpakowuje się do ponad 200-krotności swojego rozmiaru."_qs);
    EXPECT_EQ(budget.Left(), 2 * 1024 * 1024) << "a refused value takes nothing";
    EXPECT_EQ(UnpackString(QStringView(packedPlain), false, budget), plain);
    EXPECT_EQ(budget.Left(), 2 * 1024 * 1024 - plain.size() * 2);
    EXPECT_EQ(UnpackString(QStringView(packedSmall), false, budget), small) << "small values pack as they like";
    EXPECT_EQ(UnpackString(QStringView(packedPlain), false, budget), plain);
    // What is left holds no third copy of the plain text.
    EXPECT_EQ(testsupport::MessageOf<EUnpackLimitError>([&] { UnpackString(QStringView(packedPlain), false, budget); }),
              u"Spakowane dane pliku rozpakowują się do ponad 2 MB."_qs);
    // A damaged value is no limit: it raises as without a budget.
    EXPECT_THROW(UnpackString(QStringView(packedPlain.left(100)), false, budget), EZDecompressionError);
    EXPECT_EQ(UnpackString(QStringView(), false, budget), QString());
}

} // namespace
