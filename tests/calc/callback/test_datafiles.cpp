/*
 * Drives the numbered text files that a module opens, writes and reads through the call-back
 * object, and which live as data streams of the document. A name is assigned a number, Rewrite or
 * Reset opens it, and closing a written file turns its lines into comma text stored under the
 * upper-case name. Outcomes are read from IoResult, which later calls overwrite, so it is checked
 * right after the call concerned. Further tests cover copying streams through 8-bit buffers and
 * the comma text conversion by itself.
 */
#include "calc/callback/datafiles.h"

#include "calc/callback/polaformul.h"
#include "calc/document/tecla3document.h"
#include "abi/widestring.h"
#include "platform/runtime/text.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using calc::document::TTecla3Fields;
using platform::IntfPtr;

// Builds the length-prefixed 8-bit string the A calls take. The encoded text must fit the single
// length byte, so 255 bytes at most.
interfaces::TShortString Short(const QString& text)
{
    interfaces::TShortString s{};
    const QByteArray bytes = platform::EncodeCp1250(text);
    s.Length = uint8_t(bytes.size());
    std::memcpy(s.Text, bytes.constData(), size_t(bytes.size()));
    return s;
}

// The pointer leads into the text's own buffer, so it must be used while that text lives. A
// temporary passed in the argument of a call lasts until the call has returned.
const char16_t* W(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

// A document with its call-back object as a module sees it.
class ModuleFiles : public ::testing::Test
{
protected:
    calc::TPolaFormul_implement& pf() { return *doc->PolaFormul(); }
    QString Stream(const QString& symbol)
    {
        const auto s = doc->DataStreamBySymbol(symbol);
        // The marker tells a stream that does not exist from one that is empty.
        return s ? calc::document::DataStreamText(s.Get()) : QStringLiteral("<none>");
    }
    int32_t Assign(const QString& name)
    {
        // No valid number is negative, so -1 shows a call that assigned nothing.
        int32_t pl = -1;
        pf().AssignFile(&pl, W(name));
        return pl;
    }
    QString Read(int32_t pl)
    {
        // The string starts with content, so ReadLn has to replace it, even when it yields an
        // empty line. The result is copied before the string is freed.
        interfaces::TWideStr tx = FzWideStrAlloc(u"old", 3);
        pf().ReadLn(pl, &tx);
        const QString line = QString::fromUtf16(tx);
        FzWideStrFree(tx);
        return line;
    }

    IntfPtr<TTecla3Fields> doc{core::New<TTecla3Fields>()};
};

TEST_F(ModuleFiles, NamesAreOneFileWithoutRegardToCaseAndNumbersAreNotReused)
{
    const int32_t dane = Assign(QStringLiteral("dane"));
    EXPECT_EQ(dane, 1);
    EXPECT_EQ(Assign(QStringLiteral("DANE")), dane);
    EXPECT_EQ(Assign(QStringLiteral("inne")), 2);
    const interfaces::TShortString third = Short(QStringLiteral("Trzeci"));
    int32_t pl = 0;
    // The 8-bit call draws from the same numbering as the wide one.
    pf().AssignFileA(&pl, &third);
    EXPECT_EQ(pl, 3);
    EXPECT_EQ(pf().IoResult(), 0);

    // Closing file 2 after writing it frees its entry; the next number follows the
    // highest in use.
    pf().Rewrite(2);
    pf().CloseFile(2);
    EXPECT_EQ(pf().IoResult(), 0);
    // Numbers 1 and 3 are left, so the next is 4 and the gap at 2 is not filled.
    EXPECT_EQ(Assign(QStringLiteral("czwarty")), 4);
    pf().Rewrite(4);
    pf().CloseFile(4);
    pf().Rewrite(3);
    pf().CloseFile(3);
    // With 4 and 3 closed just 1 remains, so 2 is given out a second time. A module must not keep
    // a number after closing its file.
    EXPECT_EQ(Assign(QStringLiteral("piaty")), 2) << "one more than the largest left";
}

TEST_F(ModuleFiles, WrittenLinesComeBackWholeThroughTheStream)
{
    const int32_t pl = Assign(QStringLiteral("wyniki"));
    pf().Rewrite(pl);
    pf().Writeln(pl, W(QStringLiteral("Kowalski, Jan")));
    const interfaces::TShortString second = Short(QStringLiteral("cudzysłów \"x\""));
    pf().WritelnA(pl, &second);
    pf().Writeln(pl, W(QStringLiteral("prosta")));
    pf().CloseFile(pl);
    EXPECT_EQ(pf().IoResult(), 0);
    // Lines with a comma, a blank or a quote are put in quotes and inner quotes are doubled; a
    // plain word stays bare. This is what lets a line with a comma come back as one line.
    EXPECT_EQ(Stream(QStringLiteral("WYNIKI")), QStringLiteral("\"Kowalski, Jan\",\"cudzysłów \"\"x\"\"\",prosta"));
    EXPECT_EQ(pf().ModuleFiles().Count(), 0);

    const int32_t again = Assign(QStringLiteral("Wyniki"));
    pf().Reset(again);
    EXPECT_FALSE(pf().Eof(again));
    EXPECT_EQ(Read(again), QStringLiteral("Kowalski, Jan"));
    EXPECT_EQ(Read(again), QStringLiteral("cudzysłów \"x\""));
    uint8_t buf[8] = {};
    // The first byte of the buffer receives the length and the text follows from the second, so a
    // capacity of 3 needs 4 bytes. The rest of "prosta" is dropped with its line, which is why Eof
    // is true next.
    pf().ReadLnA(again, buf, 3);
    EXPECT_EQ(buf[0], 3);
    EXPECT_EQ(std::memcmp(buf + 1, "pro", 3), 0) << "cut to the caller's capacity";
    EXPECT_TRUE(pf().Eof(again));
    EXPECT_EQ(Read(again), QString());
    EXPECT_EQ(pf().IoResult(), 100);
    EXPECT_EQ(pf().IoResult(), 100) << "reading the result keeps it";

    pf().CloseFile(again);
    EXPECT_EQ(pf().IoResult(), 102) << "a file only read is not closed";
    EXPECT_EQ(Assign(QStringLiteral("WYNIKI")), again) << "and stays assigned";
}

TEST_F(ModuleFiles, AFileWithoutAStreamIsNotOpen)
{
    const int32_t pl = Assign(QStringLiteral("brak"));
    // Opening a name that has no stream reports no error; the 103 comes with the first read or
    // write. Eof answers true, so a loop that reads until Eof still ends.
    pf().Reset(pl);
    EXPECT_EQ(pf().IoResult(), 0);
    EXPECT_EQ(Read(pl), QString());
    EXPECT_EQ(pf().IoResult(), 103);
    EXPECT_TRUE(pf().Eof(pl));
    pf().Writeln(pl, u"x");
    EXPECT_EQ(pf().IoResult(), 103);
    // Writing marked the file, so closing forgets it, but there were no lines to keep.
    pf().CloseFile(pl);
    EXPECT_EQ(pf().IoResult(), 0);
    EXPECT_EQ(Stream(QStringLiteral("BRAK")), QStringLiteral("<none>"));
}

TEST_F(ModuleFiles, ANumberNeverAssignedGives102Everywhere)
{
    // One file is assigned, so the errors below concern the number 7 and not an empty table.
    Assign(QStringLiteral("jest"));
    const int32_t pl = 7;
    struct Step
    {
        const char* name;
        std::function<void()> run;
    };
    bool eof = false;
    for (const Step& step :
         {Step{"Reset", [&] { pf().Reset(pl); }}, Step{"Rewrite", [&] { pf().Rewrite(pl); }},
          Step{"ReadLn", [&] { EXPECT_EQ(Read(pl), QString()); }}, Step{"Writeln", [&] { pf().Writeln(pl, u"x"); }},
          Step{"Eof", [&] { eof = pf().Eof(pl); }}, Step{"CloseFile", [&] { pf().CloseFile(pl); }}}) {
        // The name is assigned already and no number is asked for, so the call adds nothing.
        // Without the reset, a 102 from the step before could pass for the result of this one.
        pf().AssignFile(nullptr, u"jest"); // IoResult 0 first
        step.run();
        EXPECT_EQ(pf().IoResult(), 102) << step.name;
    }
    EXPECT_TRUE(eof);
}

TEST_F(ModuleFiles, ClosingWhileTheModuleGoesSavesTheStreamAtOnce)
{
    // Records what is sent for saving as symbol=text and declines the other two requests.
    class TFeedBack
        : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IMainVovuVOZOvi_Events_ver1_0>
    {
    public:
        QStringList saved;
        interfaces::WordBool LoadData(const interfaces::TAutoVariant&, interfaces::TAutoVariant*) noexcept override
        {
            return interfaces::WordFalse;
        }
        interfaces::WordBool SaveData(const interfaces::TAutoVariant&, const interfaces::TAutoVariant&) noexcept override
        {
            return interfaces::WordFalse;
        }
        void SaveDataStream(interfaces::IFormularzeZUV_DataStream* s, const interfaces::TAutoVariant&) noexcept override
        {
            saved << calc::document::DataStreamSymbolText(s) + u'=' + calc::document::DataStreamText(s);
        }
    };
    IntfPtr<TFeedBack> feedBack(core::New<TFeedBack>());
    doc->SetFeedBack(feedBack.Get());
    const int32_t a = Assign(QStringLiteral("a"));
    pf().Rewrite(a);
    pf().Writeln(a, u"1");
    pf().CloseFile(a);
    EXPECT_TRUE(feedBack->saved.isEmpty()) << "kept with the document";
    // From here on CloseFile hands the stream to the feedback object itself. Stream A, closed
    // earlier, is not sent along: the list below holds B alone.
    pf().SetModuleDestroyed(true);
    const int32_t b = Assign(QStringLiteral("b"));
    pf().Rewrite(b);
    pf().Writeln(b, u"2 3");
    pf().CloseFile(b);
    EXPECT_EQ(feedBack->saved, QStringList{QStringLiteral("B=\"2 3\"")});
}

TEST_F(ModuleFiles, BuffersCopyStreamsInTheEightBitCodePage)
{
    doc->AddDataStream(QStringLiteral("SKALA"), QStringLiteral("0123456żźx"));
    const interfaces::TShortString symbol = Short(QStringLiteral("SKALA"));
    char buf[16];
    // The filling makes the terminator visible: if GetDataStream wrote none, the text read back
    // would run on into the Q characters.
    std::memset(buf, 'Q', sizeof buf);
    EXPECT_EQ(pf().GetDataStream(&symbol, buf, 5), 5);
    EXPECT_EQ(QByteArray(buf), QByteArray("01234"));
    // The size given, 15, leaves one byte of the 16 for the terminator. The result counts bytes,
    // and the ten characters take one byte apiece in this code page.
    EXPECT_EQ(pf().GetDataStream(&symbol, buf, 15), 10);
    EXPECT_EQ(platform::DecodeCp1250(QByteArray(buf)), QStringLiteral("0123456żźx"));

    const interfaces::TShortString missing = Short(QStringLiteral("NIC"));
    std::memset(buf, 'Q', sizeof buf);
    EXPECT_EQ(pf().GetDataStream(&missing, buf, 15), 0);
    EXPECT_EQ(buf[0], '\0');

    const QByteArray text = platform::EncodeCp1250(QStringLiteral("nowa łódź"));
    const interfaces::TShortString own = Short(QStringLiteral("Moj"));
    EXPECT_EQ(pf().SetDataStream(&own, text.constData()), 9);
    EXPECT_EQ(Stream(QStringLiteral("Moj")), QStringLiteral("nowa łódź"));
    EXPECT_EQ(pf().SetDataStream(&own, "druga"), 5);
    EXPECT_EQ(Stream(QStringLiteral("Moj")), QStringLiteral("druga")) << "replaced, not added";
    EXPECT_EQ(doc->DataStreamCount(), 2);
}

TEST(ModuleFileText, LinesAsCommaText)
{
    struct Case
    {
        QStringList lines;
        const char16_t* text;
    };
    for (const Case& c : {Case{{}, u""}, Case{{"a", "b"}, u"a,b"}, Case{{"a b"}, u"\"a b\""},
                          Case{{"x,y", "\"q\""}, u"\"x,y\",\"\"\"q\"\"\""}}) {
        // The conversion is checked both ways with the same pair, so an empty list and an empty
        // text must stand for each other.
        EXPECT_EQ(calc::FileLinesToStreamText(c.lines), QString::fromUtf16(c.text));
        EXPECT_EQ(calc::StreamTextToFileLines(QString::fromUtf16(c.text)), c.lines);
    }
}

} // namespace
