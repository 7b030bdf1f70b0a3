/*
 * Checks the text form of parameters in both directions: splitting a text into items, converting
 * items to typed values, and writing values so that they split back the same way. A recording
 * manager stands in for a real class, so the tests can see which values an XML element yields once
 * the class register has supplied the key's type. Bad input is not fatal along this path: a failed
 * item becomes the integer 1, a message goes to the error list, and reading goes on. The last test
 * covers whole documents, where a parse failure gives a false result.
 */
#include "model/older/basic.h"
#include "model/older/classesregister.h"
#include "model/older/paramtext.h"
#include "model/older/xmlparser.h"

#include "platform/runtime/currency.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/stringlist.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

using model::TVariants;
using model::TVKD2Basic;
using model::TVKD2BasicClass;
using model::TVKD2BasicManager;
using platform::Variant;

namespace {

// Takes the place of a vocabulary class: reads parameters as that class does and
// keeps what it was given, with the messages.
class Recorder : public TVKD2BasicManager
{
public:
    // The class decides which keys and types the register finds for this object, so each test
    // picks the class whose vocabulary it needs.
    explicit Recorder(TVKD2BasicClass cls) : cls_(cls) { }
    TVKD2BasicClass ClassType() const override { return cls_; }
    // It accepts whatever arrives, so when LoadParamsFromNode answers false in these tests, the
    // element was not taken as a parameter at all.
    bool AddParamValues(const QString& name, const TVariants& values) override
    {
        names << name;
        params.push_back(values);
        return true;
    }

    QStringList names;
    std::vector<TVariants> params;

private:
    TVKD2BasicClass cls_;
};

// The parser belongs to the caller, so the document behind the returned node still exists when the
// node is read. Each call loads a new text into that parser, so a node should be used before the
// next call.
model::TXMLNode ParamElement(model::TVKD2XMLParser& parser, const QString& xml)
{
    parser.SetXML(xml);
    return parser.DocumentElement();
}

} // namespace

TEST(ParamText, SplitsByTheCommaTextRule)
{
    struct Case
    {
        const char* text;
        QStringList items;
    };
    // Blanks and control characters around items are skipped, and a blank separates items just as
    // a comma does. Two commas in a row enclose an empty item, and a comma at the very end adds
    // one: "a," gives two items, but "a, " gives one. Inside quotes everything is kept and a
    // doubled quote stands for one. A closing quote ends the item, so "x"y splits into x and y,
    // and an unclosed quote runs to the end of the text.
    const Case cases[] = {
        {"100,200,300,400", {"100", "200", "300", "400"}},
        {"Deklaracja roczna", {"Deklaracja", "roczna"}},
        {"\"Deklaracja roczna\"", {"Deklaracja roczna"}},
        {"\"a \"\"b\"\", c\",d", {"a \"b\", c", "d"}},
        {"  a ,  b  ", {"a", "b"}},
        {"\t\r\na\t,b", {"a", "b"}},
        {"10,20,,40", {"10", "20", "", "40"}},
        {",,", {"", "", ""}},
        {"a,", {"a", ""}},
        {"a, ", {"a"}},
        {",a", {"", "a"}},
        {"\"\"", {""}},
        {"\"open", {"open"}},
        {"\"x\"y", {"x", "y"}},
        {"Solid,JoinRound", {"Solid", "JoinRound"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(model::SplitParamText(QString::fromUtf8(c.text)), c.items);
    }
}

TEST(ParamText, ConvertsEachValueType)
{
    const QString integerError = QStringLiteral("Nie udało się zamienić parametru o KeyName=K na typ Integer");
    const QString floatError = QStringLiteral("Nie udało się zamienić parametru o KeyName=Kna typ Float");
    const QString currencyError = QStringLiteral("Nie udało się zamienić parametru o KeyName=K na typ Currency");
    const QString dateError = QStringLiteral("Nie udało się zamienić parametru o KeyName=K na typ Date");
    const QString typeError = QStringLiteral("Nie zdefiniowany typ parametru o KeyName=K");
    platform::TDateTime date = 0;
    // The value is used in the table below, so the test must stop here if the date cannot be
    // encoded. 2024 is a leap year, so 29 February exists.
    ASSERT_TRUE(platform::TryEncodeDate(2024, 2, 29, date));
    struct Case
    {
        const char* text;
        uint16_t type;
        Variant value;
        QString error;
    };
    // A leading # marks hexadecimal: #1A is 16 + 10 = 26, and #FFFFFFFF fills all 32 bits, which
    // reads as -1 in a signed integer. 2147483648 is one above the largest int32_t and is refused.
    // Floats need a point, while currency needs a comma; its raw form counts ten-thousandths, so
    // 12,5 is 125000. For flags, the empty text, "0" and "False" in any letter case are false, and
    // another word such as "no" is true.
    const Case cases[] = {
        {"26", 3, Variant(int32_t(26)), {}},
        {"-7", 3, Variant(int32_t(-7)), {}},
        {"#1A", 3, Variant(int32_t(26)), {}},
        {"#FFFFFFFF", 3, Variant(int32_t(-1)), {}},
        {"1A", 3, Variant(int32_t(1)), integerError},
        {"", 3, Variant(int32_t(1)), integerError},
        {"1.5", 3, Variant(int32_t(1)), integerError},
        {"2147483648", 3, Variant(int32_t(1)), integerError},
        {"1.5", 4, Variant(1.5f), {}},
        {"1.5", 5, Variant(1.5), {}},
        {"-2.5E3", 5, Variant(-2500.0), {}},
        {"1,5", 5, Variant(int32_t(1)), floatError},
        {"x", 4, Variant(int32_t(1)), floatError},
        {"12,5", 6, Variant(platform::Currency::FromRaw(125000)), {}},
        {"12.5", 6, Variant(int32_t(1)), currencyError},
        {"29.02.2024", 7, Variant::FromDateTime(date), {}},
        {"31.02.2024", 7, Variant(int32_t(1)), dateError},
        {"False", 11, Variant(false), {}},
        {"0", 11, Variant(false), {}},
        {"", 11, Variant(false), {}},
        {"FALSE", 11, Variant(false), {}},
        {"no", 11, Variant(true), {}},
        {"1", 11, Variant(true), {}},
        {"Times New Roman", 256, Variant(QStringLiteral("Times New Roman")), {}},
        {"", 256, Variant(QString()), {}},
        {"1", 0, Variant(int32_t(1)), typeError},
        {"1", 8, Variant(int32_t(1)), typeError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " as " + std::to_string(c.type));
        // Both outputs start with old content, so a conversion that forgot to set the value, or to
        // clear the message on success, would be caught.
        Variant value = Variant(QStringLiteral("stale"));
        QString error = QStringLiteral("stale");
        model::ParamTextToVariant(QString::fromUtf8(c.text), c.type, QStringLiteral("K"), value, error);
        // The type is compared by itself, so the check does not depend on how == treats values of
        // unlike types, such as the integer 1 and True.
        EXPECT_EQ(value.Type(), c.value.Type());
        EXPECT_TRUE(value == c.value);
        EXPECT_EQ(error, c.error);
    }
}

TEST(ParamText, ReadsParametersOfAnElementThroughItsClass)
{
    model::TVKD2ClassesRegister* graph = model::GraphClassesRegister();
    model::TVKD2ClassesRegister* formul = model::FormulClassesRegister();
    model::TVKD2XMLParser parser;

    Recorder pen(graph->ClassByKeyName(QStringLiteral("PEN")));
    // Value names pass as text in any case; numbers convert by the key's type.
    EXPECT_TRUE(pen.LoadParamsFromNode(ParamElement(parser, QStringLiteral("<S>solid,JoinRound</S>")), graph));
    EXPECT_TRUE(pen.LoadParamsFromNode(ParamElement(parser, QStringLiteral("<s>1,4096</s>")), graph));
    // No text, or children only: not a parameter.
    EXPECT_FALSE(pen.LoadParamsFromNode(ParamElement(parser, QStringLiteral("<C/>")), graph));
    EXPECT_FALSE(pen.LoadParamsFromNode(ParamElement(parser, QStringLiteral("<C><X>1</X></C>")), graph));
    // Four elements were offered but only two recorded: the empty one and the one with a child
    // never reached AddParamValues. The assertion also guards the indexing that follows.
    ASSERT_EQ(pen.params.size(), 2u);
    // The key is handed on in the letter case of the document, although the lookup of its type
    // ignores case.
    EXPECT_EQ(pen.names, QStringList({"S", "s"}));
    EXPECT_TRUE(pen.params[0] == TVariants({Variant(QStringLiteral("solid")), Variant(QStringLiteral("JoinRound"))}));
    EXPECT_TRUE(pen.params[1] == TVariants({Variant(int32_t(1)), Variant(int32_t(4096))}));
    EXPECT_EQ(pen.ErrorsList().Count(), 0);

    // A key the class does not have is still given (and ignored by the class), with
    // a message per item that is not a name.
    EXPECT_TRUE(pen.LoadParamsFromNode(ParamElement(parser, QStringLiteral("<WHAT>1,Dot</WHAT>")), graph));
    // The list was empty before this call, so the single line comes from the item 1, and Dot adds
    // none. Each message in Text() ends with a line break.
    EXPECT_EQ(pen.ErrorsList().Text(), QStringLiteral("Nie zdefiniowany typ parametru o KeyName=WHAT\r\n"));
    EXPECT_TRUE(pen.params.back() == TVariants({Variant(int32_t(1)), Variant(QStringLiteral("Dot"))}));

    Recorder definition(formul->ClassByKeyName(QStringLiteral("FDEF")));
    // The order of these texts matters, since params[0] to params[4] below refer to them by
    // position.
    for (const char* xml :
         {"<FV>#1A</FV>", "<FV>1A</FV>", "<fv>3</fv>", "<C>Deklaracja roczna</C>", "<C>\"Deklaracja roczna\"</C>"})
        EXPECT_TRUE(definition.LoadParamsFromNode(ParamElement(parser, QString::fromUtf8(xml)), formul));
    EXPECT_TRUE(definition.params[0] == TVariants({Variant(int32_t(26))}));
    EXPECT_TRUE(definition.params[1] == TVariants({Variant(int32_t(1))}));
    EXPECT_TRUE(definition.params[2] == TVariants({Variant(int32_t(3))}));
    // A caption with a blank falls into two items unless it is quoted, as the fifth text is.
    EXPECT_TRUE(definition.params[3]
                == TVariants({Variant(QStringLiteral("Deklaracja")), Variant(QStringLiteral("roczna"))}));
    EXPECT_TRUE(definition.params[4] == TVariants({Variant(QStringLiteral("Deklaracja roczna"))}));
    EXPECT_EQ(definition.ErrorsList().Text(),
              QStringLiteral("Nie udało się zamienić parametru o KeyName=FV na typ Integer\r\n"));

    // An empty item of an integer list is converted too: value 1 and a message.
    Recorder line(graph->ClassByKeyName(QStringLiteral("PL")));
    EXPECT_TRUE(line.LoadParamsFromNode(ParamElement(parser, QStringLiteral("<XY>10,20,,40</XY>")), graph));
    EXPECT_TRUE(line.params[0]
                == TVariants({Variant(int32_t(10)), Variant(int32_t(20)), Variant(int32_t(1)), Variant(int32_t(40))}));
    // One message for the blank third item; 10, 20 and 40 convert without any.
    EXPECT_EQ(line.ErrorsList().Count(), 1);

    // Flags: "False" and "0" are false; an empty element is no parameter at all.
    Recorder field(graph->ClassByKeyName(QStringLiteral("SF")));
    EXPECT_TRUE(field.LoadParamsFromNode(ParamElement(parser, QStringLiteral("<NE>False</NE>")), graph));
    EXPECT_TRUE(field.LoadParamsFromNode(ParamElement(parser, QStringLiteral("<NE>0</NE>")), graph));
    EXPECT_FALSE(field.LoadParamsFromNode(ParamElement(parser, QStringLiteral("<NE/>")), graph));
    EXPECT_TRUE(field.params[0] == TVariants({Variant(false)}));
    EXPECT_TRUE(field.params[1] == TVariants({Variant(false)}));

    // Without a register every item is of unknown type.
    Recorder bare(graph->ClassByKeyName(QStringLiteral("PEN")));
    EXPECT_TRUE(bare.LoadParamsFromNode(ParamElement(parser, QStringLiteral("<S>Solid</S>")), nullptr));
    // Here even the word Solid is reported, while with a register the word Dot passed without a
    // message under the unknown key WHAT.
    EXPECT_EQ(bare.ErrorsList().Count(), 1);
}

TEST(ParamText, WritesValuesSoThatTheyReadBack)
{
    struct Case
    {
        Variant value;
        const char* text;
    };
    platform::TDateTime date = 0;
    ASSERT_TRUE(platform::TryEncodeDate(2025, 1, 5, date));
    // Quotes are added where the splitter would otherwise cut or change the text: around blanks,
    // tabs and commas, and where the text starts with a quote. A quote in the middle, as in a"b,
    // needs none. Currency 12,5 is quoted because of its decimal comma, while 120000 raw is a
    // whole 12 and stays bare. Floats are written with a point, dates as day, month and year.
    const Case cases[] = {
        {Variant(QStringLiteral("Arial")), "Arial"},
        {Variant(QStringLiteral("Times New Roman")), "\"Times New Roman\""},
        {Variant(QStringLiteral("Warstwa 1, druk")), "\"Warstwa 1, druk\""},
        {Variant(QStringLiteral("\"cytat\" w tekście")), "\"\"\"cytat\"\" w tekście\""},
        {Variant(QStringLiteral("a\"b")), "a\"b"},
        {Variant(QStringLiteral("tab\there")), "\"tab\there\""},
        {Variant(QStringLiteral("Zażółć")), "Zażółć"},
        {Variant(QString()), ""},
        {Variant(int32_t(-12)), "-12"},
        {Variant(1.5), "1.5"},
        {Variant(0.25f), "0.25"},
        {Variant(platform::Currency::FromRaw(125000)), "\"12,5\""},
        {Variant(platform::Currency::FromRaw(120000)), "12"},
        {Variant::FromDateTime(date), "05.01.2025"},
        {Variant(true), "True"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(model::ParamValueToText(c.value), QString::fromUtf8(c.text));
    }

    // Joined with ","; a value replaces a blank start.
    EXPECT_EQ(model::ParamValuesToText({Variant(int32_t(1)), Variant(QStringLiteral("Times New Roman")), Variant(2.5)}),
              QStringLiteral("1,\"Times New Roman\",2.5"));
    // The result is x and not ",x": as long as the joined text is still empty, the next value is
    // put in without a comma.
    EXPECT_EQ(model::ParamValuesToText({Variant(QString()), Variant(QStringLiteral("x"))}), QStringLiteral("x"));
    EXPECT_EQ(model::ParamValuesToText({}), QString());

    // Read back through the comma-text rule, every text is one item again.
    for (const char* text : {"Times New Roman", "a, b", " lead", "\"q\"", "x\"\"y", "PIT-37,PIT-36"}) {
        SCOPED_TRACE(text);
        // Writing and splitting must undo each other. " lead" shows why blanks call for quotes:
        // the splitter skips a leading blank outside them, so the bare text would come back as
        // "lead".
        const QStringList items = model::SplitParamText(model::ParamValueToText(Variant(QString::fromUtf8(text))));
        EXPECT_EQ(items, QStringList({QString::fromUtf8(text)}));
    }
}

TEST(ParamText, UnsplitTextsSurviveTheirOwnReading)
{
    // These texts come from keys whose value is one whole text, so commas and blanks are content
    // here. The risky ones have blanks at the ends, which a reader could trim, or quotes at the
    // start, which could be taken for quoting.
    for (const char* text : {"Ala, ma \"kota\"", " z odstępem ", "\"w cudzysłowie\"", "", "zwykły tekst"}) {
        SCOPED_TRACE(text);
        const QString original = QString::fromUtf8(text);
        EXPECT_EQ(model::ReadUnsplitParamText(model::UnsplitParamText(original)), original);
    }
    // Ordinary texts are written as they stand.
    EXPECT_EQ(model::UnsplitParamText(QStringLiteral("Ala, ma kota")), QStringLiteral("Ala, ma kota"));
    // The key is matched without regard to letter case. C is not such a key, which agrees with the
    // caption above that split into two items.
    EXPECT_TRUE(model::IsUnsplitKey(QStringLiteral("tx")));
    EXPECT_FALSE(model::IsUnsplitKey(QStringLiteral("C")));
}

TEST(LoadFromStrings, ReportsBadTextsInTheErrorListAndGoesOn)
{
    const QString prefix = QStringLiteral("XML Parser: Błąd w pliku XML: \r\n\r\n");
    struct Case
    {
        const char* text;
        bool result;
        const char* error; // the message after the prefix; nullptr: no error
    };
    // A false result does not always bring a message: <ROOT/> is well formed and has nothing
    // inside, so it fails silently, while an empty element of another name is reported. A root
    // called x is accepted once it has a child. The character \x01 is not allowed in XML 1.0, so
    // the parser itself refuses it.
    const Case cases[] = {
        {"<root><a/></root>", true, nullptr},  {"<ROOT/>", false, nullptr},     {"<x><a/></x>", true, nullptr},
        {"<x/>", false, "Brak elementu ROOT"}, {"<root><a></root>", false, ""}, {"", false, ""},
        {"<root>\x01</root>", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new reader for each case keeps the error count of one text from adding to the next.
        TVKD2BasicManager reader;
        platform::TStringList lines;
        lines.SetText(QString::fromUtf8(c.text));
        EXPECT_EQ(reader.LoadFromStrings(lines), c.result);
        if (!c.error) {
            EXPECT_EQ(reader.ErrorsList().Count(), 0);
            continue;
        }
        // The first message is read right after this, so the test must stop if there is none.
        ASSERT_EQ(reader.ErrorsList().Count(), 1);
        const QString error = reader.ErrorsList().Strings(0);
        EXPECT_TRUE(error.startsWith(prefix)) << error.toStdString();
        // An empty expected text means that the parser's own wording is not fixed here; it is
        // enough that something follows the prefix.
        if (*c.error)
            EXPECT_EQ(error.mid(prefix.size()), QString::fromUtf8(c.error));
        else
            EXPECT_GT(error.size(), prefix.size());
    }

    // Nesting far beyond any form is refused by the parser, not by the stack.
    {
        TVKD2BasicManager reader;
        platform::TStringList deep;
        // The tags are balanced, so depth is the one thing wrong with this text. 100000 levels
        // would exhaust the stack of a reader that calls itself for each level.
        deep.SetText(QStringLiteral("<root>") + QStringLiteral("<a>").repeated(100000)
                     + QStringLiteral("</a>").repeated(100000) + QStringLiteral("</root>"));
        EXPECT_FALSE(reader.LoadFromStrings(deep));
        ASSERT_EQ(reader.ErrorsList().Count(), 1);
        EXPECT_TRUE(reader.ErrorsList().Strings(0).startsWith(prefix));
    }

    // A plain object drops the message and still answers false.
    TVKD2Basic plain;
    platform::TStringList bad;
    bad.SetText(QStringLiteral("<root><unclosed></root>"));
    EXPECT_FALSE(plain.LoadFromStrings(bad));
}
