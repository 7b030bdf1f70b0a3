/*
 * Checks that model elements survive the trip from XML to objects and back, and that containers
 * sort their children by register. The first test reads each sample into an Element, writes it
 * with WriteObjectElement and reads the result again, comparing class, ID, key IDs and values.
 * Names become key IDs on reading and names again on writing, so a long and a short spelling
 * compare equal. The later tests use small local classes to pin down skipped parameters,
 * unregistered classes, symbol escaping and ReadContainer's callbacks and error texts.
 */
#include "model/older/basic.h"
#include "model/older/classesregister.h"
#include "model/older/paramtext.h"
#include "model/older/vocabulary.h"
#include "model/older/xmlparser.h"

#include "core/xml/simplexml.h"
#include "platform/runtime/stringlist.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using model::TVariants;
using model::TVKD2Basic;
using model::TVKD2BasicClass;
using model::TVKD2BasicManager;
using model::TVKD2ClassesRegister;
using model::TVKD2XMLParser;
using model::TXMLNode;
using platform::Variant;

namespace {

// Stands in for the class of one vocabulary element: reads every child as a
// parameter (a label's TEXT unsplit, as text elements read it), keeps the values by
// key ID in reading order and gives them back for writing under the shortest names.
class Element : public TVKD2BasicManager
{
public:
    Element(TVKD2BasicClass cls, TVKD2ClassesRegister* reg) : cls_(cls), reg_(reg) { }
    TVKD2BasicClass ClassType() const override { return cls_; }

    // Child elements become parameters in document order. That order matters, because the test
    // compares the two readings position by position.
    bool LoadFromNode(TVKD2XMLParser& parser, const TXMLNode& node) override
    {
        // Nothing in this class reads the ID attribute, so the ID that the test compares depends
        // on this base call.
        TVKD2BasicManager::LoadFromNode(parser, node);
        for (TXMLNode child = node.FirstElement(); child; child = child.NextElement()) {
            // An unsplit text must stay one value although it contains commas: "Ala, ma kota" in a
            // label's TX is stored whole, while "3,4,5" in a BoolID goes through
            // LoadParamsFromNode. A child that is not a pure text element takes that other path
            // too, whatever its name.
            if (model::IsUnsplitKey(child.NodeName()) && child.IsTextElement())
                AddParamValues(child.NodeName(), {Variant(model::ReadUnsplitParamText(child.Text()))});
            else
                LoadParamsFromNode(child, reg_);
        }
        return true;
    }
    // The only place that fills params. It stores the register's ID for the name instead of the
    // name itself, so "Caption" and "CP" of a string field end up under the same key.
    bool AddParamValues(const QString& name, const TVariants& values) override
    {
        const int code = reg_->ValueIDByName(cls_, name);
        // Zero means that the register has no such key for this class; nothing is stored then and
        // the caller gets false.
        if (code == 0)
            return false;
        params.emplace_back(code, values);
        return true;
    }
    // Answers the writer's request for one parameter. Indexes start at 1, so index 1 reads
    // params[0], and the first index past the end returns false without touching the output
    // arguments.
    bool GetParamValues(int index, QString& symbol, TVariants& values, bool& isNull) override
    {
        if (index < 1 || index > int(params.size()))
            return false;
        // The name comes from the register and not from the document that was read, which is how a
        // CAPTION read from a form definition is written as C.
        symbol = reg_->ValueNameByID(cls_, params[size_t(index - 1)].first);
        values = params[size_t(index - 1)].second;
        // Only parameters found in the XML are in the list, so none of them is reported as empty.
        isNull = false;
        return true;
    }

    // Pairs of key ID and values, in reading order. A key that occurs twice gets two entries,
    // since nothing is merged. Public so that the test can compare two elements directly.
    std::vector<std::pair<int, TVariants>> params;

private:
    TVKD2BasicClass cls_;
    // Borrowed from the caller and used in each later name lookup, so the register must outlive
    // the element.
    TVKD2ClassesRegister* reg_;
};

struct Kind
{
    // A function instead of a register pointer: the table is static, and the register is only
    // asked for once the test runs.
    TVKD2ClassesRegister* (*reg)();
    const char* xml;
    // Shows the normalised form, not a copy of the input: #1A becomes 26, 1E6 becomes 1000000, and
    // NoEdit 0 becomes False. Attributes other than ID, such as SYMBOL, S or T, do not appear in
    // it. Rows with nullptr still go through the whole read, write and read comparison.
    const char* written; // the element's expected text; nullptr: not checked
};

// One small hand-written definition per element kind.
const Kind kKinds[] = {
    {model::FormulClassesRegister,
     "<FORMDEFINITION SYMBOL=\"PIT-37\"><CAPTION>\"Zeznanie roczne, PIT-37\"</CAPTION><FV>#1A</FV>"
     "<DP>\"1,1\",\"2,2\"</DP><DTF>dd.MM.yyyy</DTF></FORMDEFINITION>",
     "<FDEF><C>\"Zeznanie roczne, PIT-37\"</C><FV>26</FV><DP>\"1,1\",\"2,2\"</DP><DTF>dd.MM.yyyy</DTF></FDEF>"},
    {model::FormulClassesRegister,
     "<DOCDATA ID=\"12\"><FDS>PIT-37</FDS><FDV>1</FDV><A>\"Jan Kowalski\"</A><MDID>7</MDID></DOCDATA>", nullptr},
    {model::FormulClassesRegister, "<GRAPHICS/>", "<GRAPH/>"},
    {model::GraphClassesRegister, "<FIELDSDEF/>", "<FIELDSDEF/>"},
    {model::GraphClassesRegister,
     "<StringField ID=\"4\"><Symbol>P_1</Symbol><Caption>\"Imię i nazwisko\"</Caption><NoEdit>0</NoEdit>"
     "<MaxLength>30</MaxLength><Mask>99-999</Mask><TV>tekst</TV><SV>1</SV><GID>5</GID></StringField>",
     "<SF ID=\"4\"><S>P_1</S><CP>\"Imię i nazwisko\"</CP><NE>False</NE><ML>30</ML><M>99-999</M><TV>tekst</TV>"
     "<SV>1</SV><GID>5</GID></SF>"},
    {model::GraphClassesRegister,
     "<CF ID=\"5\"><S>K_10</S><V>\"1234,56\"</V><N>0</N><X>999999</X><D>2</D><R>0.01</R><RT>1</RT><TC>\" \"</TC>"
     "<DC>\",\"</DC></CF>",
     "<CF ID=\"5\"><S>K_10</S><V>\"1234,56\"</V><N>0</N><X>999999</X><D>2</D><R>0.01</R><RT>1</RT><TC>\" \"</TC>"
     "<DC>\",\"</DC></CF>"},
    {model::GraphClassesRegister, "<FF ID=\"6\"><S>F1</S><V>12.75</V><X>1E6</X><N>-0.5</N></FF>",
     "<FF ID=\"6\"><S>F1</S><V>12.75</V><X>1000000</X><N>-0.5</N></FF>"},
    {model::GraphClassesRegister, "<OrdinalField><S>O1</S><V>-3</V><N>-10</N><X>#FF</X></OrdinalField>",
     "<OF><S>O1</S><V>-3</V><N>-10</N><X>255</X></OF>"},
    {model::GraphClassesRegister, "<DF><S>D1</S><V>05.01.2025</V><F>dd.MM.yyyy</F><DC>.</DC></DF>", nullptr},
    {model::GraphClassesRegister, "<BF><S>B1</S><G>2</G><BI>7</BI><NE>True</NE></BF>", nullptr},
    {model::GraphClassesRegister, "<BitsField><S>X1</S><BoolID>3,4,5</BoolID></BitsField>",
     "<BIF><S>X1</S><BI>3,4,5</BI></BIF>"},
    {model::GraphClassesRegister, "<LAYER ID=\"2\"><S>L1</S><CP>\"Warstwa druku, strona 1\"</CP></LAYER>",
     "<LY ID=\"2\"><S>L1</S><CP>\"Warstwa druku, strona 1\"</CP></LY>"},
    {model::GraphClassesRegister, "<PEN ID=\"3\"><C>#FF0000</C><W>2</W><S>Solid,JoinMitter</S></PEN>",
     "<PN ID=\"3\"><C>16711680</C><W>2</W><S>Solid,JoinMitter</S></PN>"},
    {model::GraphClassesRegister, "<BRUSH><COLOR>0</COLOR><STYLE>Vartical</STYLE></BRUSH>",
     "<BR><C>0</C><S>Vartical</S></BR>"},
    {model::GraphClassesRegister,
     "<FONT ID=\"9\"><N>\"Times New Roman\"</N><S>Bold,Undeline</S><W>700</W><CS>238</CS></FONT>",
     "<FN ID=\"9\"><N>\"Times New Roman\"</N><S>Bold,Undeline</S><W>700</W><CS>238</CS></FN>"},
    {model::GraphClassesRegister, "<FIGUREDEF ID=\"10\"/>", "<FD ID=\"10\"/>"},
    {model::GraphClassesRegister,
     "<PAGEDEF ID=\"11\"><MARGINS>100,100,100,100</MARGINS><CLX>2</CLX><RA>900</RA><R>0,0,21000,29700</R>"
     "<MDM>1,2,3,4</MDM><RADM>0</RADM></PAGEDEF>",
     nullptr},
    {model::GraphClassesRegister, "<RT ID=\"12\"><E>1,2,3</E><XY>0,500</XY><VF>\"PIT-37A,PIT-37B\"</VF><FN>F</FN></RT>",
     "<RT ID=\"12\"><E>1,2,3</E><XY>0,500</XY><VF>\"PIT-37A,PIT-37B\"</VF><FN>F</FN></RT>"},
    {model::GraphClassesRegister, "<DRAW><E>10</E><RC>0,0,100,100</RC><AE>900</AE><FN>filtr</FN><VF>A</VF></DRAW>",
     nullptr},
    {model::GraphClassesRegister, "<PolyLine><XY>0,0,100,100</XY></PolyLine>", "<PL><XY>0,0,100,100</XY></PL>"},
    {model::GraphClassesRegister, "<Polygon><XY>0,0,10,0,10,10</XY></Polygon>", nullptr},
    {model::GraphClassesRegister, "<PPG><XY>0,0,1,1,2,2,3,3</XY><PC>2,2</PC></PPG>", nullptr},
    {model::GraphClassesRegister, "<Ellipse><XY>0,0,50,50</XY></Ellipse>", nullptr},
    {model::GraphClassesRegister, "<Rectangle><R>0,0,200,100</R></Rectangle>", "<RC><R>0,0,200,100</R></RC>"},
    {model::GraphClassesRegister, "<FRC><XY>0,0</XY><R>1,2,3,4</R><FS>P_1</FS></FRC>", nullptr},
    {model::GraphClassesRegister, "<RoundRect><R>0,0,10,10</R><RA>5</RA></RoundRect>", nullptr},
    {model::GraphClassesRegister, "<PB><XY>0,0,1,1,2,2,3,3</XY><S>FILL</S></PB>", nullptr},
    {model::GraphClassesRegister, "<BitMap><XY>0,0,100,100</XY><B>424D00</B><IB>1</IB></BitMap>", nullptr},
    {model::GraphClassesRegister, "<SVG><XY>0,0,10,10</XY><RES>LOGO</RES><RMS>PIT37</RMS><SH>3C73</SH></SVG>", nullptr},
    {model::GraphClassesRegister, "<Label><R>0,0,100,20</R><TX>Ala, ma kota</TX><HF>\"A,B\"</HF><AE>0</AE></Label>",
     "<LL><R>0,0,100,20</R><TX>Ala, ma kota</TX><HF>\"A,B\"</HF><AE>0</AE></LL>"},
    {model::GraphClassesRegister, "<CL><XY>0,0,10,10</XY><TX>1</TX><AL>Center</AL><HF>X</HF></CL>", nullptr},
    {model::GraphClassesRegister,
     "<MemoLabel><R>0,0,100,100</R><TEXT>Treść, z przecinkiem</TEXT><AL>Justify</AL><MGLT>MarginFixed</MGLT>"
     "<MARGINRIGTHTYPE>MFL</MARGINRIGTHTYPE><DC>\",\"</DC><FH>300</FH><MXL>3</MXL><MXC>80</MXC><LC>2</LC>"
     "<MGL>10</MGL><MGR>10</MGR></MemoLabel>",
     "<ML><R>0,0,100,100</R><TX>Treść, z przecinkiem</TX><AL>Justify</AL><MGLT>MarginFixed</MGLT>"
     "<MGRT>MFL</MGRT><DC>\",\"</DC><FH>300</FH><MXL>3</MXL><MXC>80</MXC><LC>2</LC><MGL>10</MGL><MGR>10</MGR></ML>"},
    {model::GraphClassesRegister, "<FIELDSCORRECT ID=\"1\" T=\"Korekta\"/>", "<FSC ID=\"1\"/>"},
    {model::GraphClassesRegister, "<FieldCorrect S=\"P_1\"><XY>10,-5</XY></FieldCorrect>", "<FC><XY>10,-5</XY></FC>"},
    {model::DataClassesRegister, "<P_STRING S=\"P_1\"><V>\"Jan Kowalski\"</V><VV>\"Jan Kowalski\"</VV></P_STRING>",
     "<S><V>\"Jan Kowalski\"</V><VV>\"Jan Kowalski\"</VV></S>"},
    {model::DataClassesRegister, "<P_BITS S=\"P_2\"><V>101</V><F>\"P_1+1\"</F></P_BITS>", nullptr},
    {model::DataClassesRegister, "<O S=\"P_3\"><V>12</V><TC>.</TC></O>", nullptr},
    {model::DataClassesRegister, "<P_FLOAT S=\"P_4\"><V>1.5</V><DC>.</DC><TC>\" \"</TC></P_FLOAT>", nullptr},
    {model::DataClassesRegister, "<C S=\"P_5\"><V>\"12,50\"</V><VV>\"12,50 zł\"</VV></C>", nullptr},
    {model::DataClassesRegister, "<P_Date S=\"P_6\"><V>05.01.2025</V><DF>dd.MM.yyyy</DF><DC>.</DC></P_Date>", nullptr},
};

// Parses the text and lets the register choose the class from the document element's name. Returns
// null when the register does not know that name, so callers must check before using the result.
std::unique_ptr<Element> ReadElement(TVKD2ClassesRegister* reg, const QString& xml)
{
    TVKD2XMLParser parser;
    parser.SetXML(xml);
    const TXMLNode node = parser.DocumentElement();
    const TVKD2BasicClass cls = reg->ClassByKeyName(node.NodeName());
    if (!cls)
        return nullptr;
    auto element = std::make_unique<Element>(cls, reg);
    element->LoadFromNode(parser, node);
    return element;
}

} // namespace

TEST(Vocabulary, EveryElementKindReadsBackAfterWriting)
{
    // Collects the classes met, so that the count at the end can show that no two rows resolve to
    // the same one.
    std::set<TVKD2BasicClass> seen;
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.xml);
        TVKD2ClassesRegister* reg = kind.reg();
        const auto first = ReadElement(reg, QString::fromUtf8(kind.xml));
        ASSERT_NE(first, nullptr);
        seen.insert(first->ClassType());
        EXPECT_EQ(first->ErrorsList().Text(), QString());

        TVKD2XMLParser writer;
        // The writer adds its element below an existing node, and a document can hold only one
        // element at its top, so a root is needed first.
        writer.SetXML(QStringLiteral("<root/>"));
        const TXMLNode written = model::WriteObjectElement(writer.DocumentElement(), *first, *reg);
        ASSERT_FALSE(written.IsNull());
        if (kind.written) {
            EXPECT_EQ(written.XML(), QString::fromUtf8(kind.written));
        }

        // The second reading starts from the written names, so it also proves that each short name
        // leads back to the same class and key.
        const auto second = ReadElement(reg, written.XML());
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->ClassType(), first->ClassType());
        EXPECT_EQ(second->ErrorsList().Text(), QString());
        EXPECT_EQ(second->ID(), first->ID());
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // size of the first.
        ASSERT_EQ(second->params.size(), first->params.size());
        for (size_t i = 0; i < first->params.size(); ++i) {
            EXPECT_EQ(second->params[i].first, first->params[i].first);
            // EXPECT_TRUE does not print the two value lists, so the message gives the position
            // that differs.
            EXPECT_TRUE(second->params[i].second == first->params[i].second) << "parameter " << i;
        }
    }
    // The table has 40 rows, so this holds only if each row yields a class of its own. A new row
    // for a further class needs this number raised; a second row for a class already covered does
    // not.
    EXPECT_EQ(seen.size(), size_t(40));
}

TEST(Vocabulary, ParametersMarkedEmptyAndUnknownClassesAreNotWritten)
{
    // Offers three parameters, of which the second is marked empty. Its names are made up and
    // belong to no register.
    class Partly : public TVKD2Basic
    {
    public:
        TVKD2BasicClass cls = nullptr;
        TVKD2BasicClass ClassType() const override { return cls; }
        bool GetParamValues(int index, QString& symbol, TVariants& values, bool& isNull) override
        {
            symbol = QStringLiteral("k%1").arg(index);
            values = {Variant(int32_t(index))};
            // Index 2 is flagged as empty but still returns true, which separates "skip this one"
            // from "no more parameters", signalled by false at index 4.
            isNull = index == 2;
            return index <= 3;
        }
    };
    Partly object;
    object.cls = model::GraphClassesRegister()->ClassByKeyName(QStringLiteral("PN"));
    TVKD2XMLParser writer;
    writer.SetXML(QStringLiteral("<root/>"));
    const TXMLNode written =
        model::WriteObjectElement(writer.DocumentElement(), object, *model::GraphClassesRegister());
    // K3 after the missing K2 shows that an empty parameter is passed over without ending the
    // list. The names were given as k1 and k3 and are written in upper case.
    EXPECT_EQ(written.XML(), QStringLiteral("<PN><K1>1</K1><K3>3</K3></PN>"));

    // The base class has no entry in the graph register, so there is no element name to write
    // under and the result is a null node.
    object.cls = TVKD2Basic::StaticClass();
    EXPECT_TRUE(model::WriteObjectElement(writer.DocumentElement(), object, *model::GraphClassesRegister()).IsNull());
}

// Each symbol is checked twice: against the exact text, and by parsing that text and reading the
// attribute back. An empty symbol leaves the attribute out, and reading the absent attribute gives
// an empty string again.
TEST(Vocabulary, FormDefinitionTextEscapesItsSymbol)
{
    struct Case
    {
        const char* symbol;
        const char* text;
    };
    const Case cases[] = {
        {"PIT-37", "<FDEF SYMBOL=\"PIT-37\">\r\n<GRAPH/>\r\n</FDEF>"},
        {"", "<FDEF>\r\n<GRAPH/>\r\n</FDEF>"},
        {"A&B \"<x>\"", "<FDEF SYMBOL=\"A&amp;B &quot;&lt;x&gt;&quot;\">\r\n<GRAPH/>\r\n</FDEF>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        const QString text = model::FormulDefinitionText(QString::fromUtf8(c.symbol), QStringLiteral("<GRAPH/>"));
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        // The text is well-formed and gives the symbol back.
        platform::TStringList lines;
        model::AppendParsedXML(model::FormulsText(text), lines);
        TVKD2XMLParser parser;
        parser.CheckXML(lines);
        EXPECT_EQ(parser.FindNode(QStringLiteral("FDEF")).Attribute(QStringLiteral("SYMBOL")),
                  QString::fromUtf8(c.symbol));
    }
    // A text that is not well-formed raises where the writer parses it.
    platform::TStringList lines;
    EXPECT_THROW(model::AppendParsedXML(QStringLiteral("<FDEF><x></FDEF>"), lines), core::EXMLParseError);
    // The failed call must leave the list untouched, with no partial lines from before the
    // exception.
    EXPECT_EQ(lines.Count(), 0);
}

namespace {

// Each class info used as the argument makes a distinct class that reports that info, so one
// template supplies both the accepted and the refused child.
template <const model::TVKD2ClassInfo* Info>
class Child : public model::TVKD2IDBasic
{
public:
    TVKD2BasicClass ClassType() const override { return Info; }
};

template <const model::TVKD2ClassInfo* Info>
TVKD2Basic* MakeChild()
{
    return new Child<Info>;
}

// Each info holds a factory that is itself instantiated on the info's address. These declarations
// introduce the names before that circle is closed in the definitions.
extern const model::TVKD2ClassInfo kChild;
extern const model::TVKD2ClassInfo kStray;
const model::TVKD2ClassInfo kChild{"Child", &MakeChild<&kChild>};
const model::TVKD2ClassInfo kStray{"Stray", &MakeChild<&kStray>};
const model::TVKD2ClassInfo kContainer{"Container", nullptr};

class Container : public TVKD2BasicManager
{
public:
    TVKD2BasicClass ClassType() const override { return &kContainer; }
    // Records the name exactly as it is passed in, so the test can see which spelling arrives.
    // Only the first value is kept, and the list must not be empty because front() is called on it
    // unchecked.
    bool AddParamValues(const QString& name, const TVariants& values) override
    {
        params << name + u'=' + values.front().AsString();
        return true;
    }
    QStringList params;
};

} // namespace

TEST(Vocabulary, ContainersReadChildrenByTheirRegisters)
{
    // Two separate registers: this one decides which child elements become objects, the other
    // which become parameters of the container. An element found in neither is reported as
    // unknown.
    TVKD2ClassesRegister classes;
    classes.RegisterClass(&kChild, {"CHILD", "CH"}, false);
    classes.RegisterClass(&kStray, {"STRAY"}, false);
    TVKD2ClassesRegister params;
    params.RegisterClass(&kContainer, {"CONTAINER"}, false);
    // The key needs an ID other than zero, since Element above shows that zero stands for an
    // unknown name.
    params.RegisterValuesKey(&kContainer, 1, model::kParamText, {"CAPTION", "C"});

    Container container;
    std::vector<model::TVKD2IDBasic*> kept;
    int prepared = 0;
    model::TContainerRules rules;
    rules.ClassRegister = &classes;
    rules.ParamRegister = &params;
    rules.Prepare = [&](TVKD2Basic*) { ++prepared; };
    // Decides whether a created child belongs here. Returning false produces the misplaced
    // message, as happens for STRAY, which is registered but has the wrong class.
    rules.Accept = [&](TVKD2Basic* child, const TXMLNode&) {
        auto* withID = dynamic_cast<model::TVKD2IDBasic*>(child);
        if (!withID || child->ClassType() != &kChild)
            return false;
        // Takes a reference for the kept list, so the pointers can still be used after
        // ReadContainer returns; the loop at the end of the test gives each one back.
        model::BasicAddRef(withID);
        kept.push_back(withID);
        return true;
    };
    rules.MisplacedMessage = QStringLiteral("Nieprawidłowe miejsce elementu %s.");
    rules.UnknownMessage = QStringLiteral("Nieznany element o nazwie %s.");

    TVKD2XMLParser parser;
    parser.SetXML(
        QStringLiteral("<FDEF><ch ID=\"4\"/><c>Tytuł</c><STRAY/><odd><x/></odd><CHILD ID=\"5\"/><!-- n --></FDEF>"));
    // The document element is FDEF although the container is registered as CONTAINER: its
    // parameters are looked up by the object's class, not by the name of the node being read.
    model::ReadContainer(parser, parser.DocumentElement(), container, rules);

    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]->ID(), 4);
    EXPECT_EQ(kept[1]->ID(), 5);
    // Prepare runs for ch, STRAY and CHILD, so it also sees the child that is refused. The
    // parameter c, the unknown odd and the XML comment create no object and are not counted.
    EXPECT_EQ(prepared, 3);
    // The name arrives as written, in lower case, although the register lists it as C: matching
    // ignores case but does not rewrite the name.
    EXPECT_EQ(container.params, QStringList({"c=Tytuł"}));
    // Messages follow document order and name the element as it was written. The x inside odd gets
    // no message, so the content of an unknown element is not examined.
    EXPECT_EQ(container.ErrorsList().Text(),
              QStringLiteral("Nieprawidłowe miejsce elementu STRAY.\r\nNieznany element o nazwie odd.\r\n"));
    for (auto* child : kept)
        model::BasicRelease(child, true);
}
