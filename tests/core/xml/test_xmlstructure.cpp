/*
 * Drives the XML loader with a small schema and records the calls it makes on the objects it
 * creates. The fixture registers definitions whose factories build recorders or value holders;
 * Load hands text to the loader, which looks names up level by level and offers attributes, values
 * and finished children to the objects. The recorders write to one global event list, so tests can
 * compare ids and order, and a global live count is checked after each fixture test. The last
 * tests use the schema without a loader.
 */
#include "core/xml/xmlstructure.h"

#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

using core::ITarn2LIBInterfacedObjectForStructureXML;
using core::ITarn2LIBSimpleXMLParser;
using core::TTarn2LIBInterfacedObjectForStructureXML;
using core::TTarn2LibXMLLoader;
using core::TTarn2LibXMLStructure;
using core::TTarn2LibXMLStructureNode;
using platform::IntfPtr;

namespace {

// Records every hook call, in order, as "<id> <event>".
QStringList gEvents;
// Counts the recorders alive now. SetUp does not reset it, so a leak in one test makes the later
// ones fail too.
int gLive = 0;
// Restarts at 0 for each fixture test and is raised before use, so the first recorder is 1 and the
// value doubles as the number of recorders made.
int gNextId = 0;

// A container element: takes the attributes S, SYMBOL and ID, refuses children named
// NOPE (-1) and BAD (-2), keeps all others.
class TRecorder : public TTarn2LIBInterfacedObjectForStructureXML
{
public:
    TRecorder() : id(++gNextId)
    {
        ++gLive;
        Log("new");
    }
    ~TRecorder() override { --gLive; }

    bool AddAttribute(const QString& AName, const QString& AValue) override
    {
        Log("attr " + AName + "=" + AValue);
        if (AName != "S" && AName != "SYMBOL" && AName != "ID")
            return false;
        attributes << AName + "=" + AValue;
        return true;
    }
    int32_t AddElement(ITarn2LIBInterfacedObjectForStructureXML* AElement, const QString& AXMLName) override
    {
        auto* child = dynamic_cast<TRecorder*>(AElement->MainObject());
        Log("add " + (child ? QString::number(child->id) : QStringLiteral("value")) + " " + AXMLName);
        // The name arrives as the document spells it, hence the upper-casing. The loader words a
        // result of -1 and one below it as different errors.
        if (AXMLName.toUpper() == "NOPE")
            return -1;
        if (AXMLName.toUpper() == "BAD")
            return -2;
        // This counted reference keeps the child alive once the loader lets go of it; releasing
        // the top element then frees the children too, since parent links are not counted.
        children.push_back(IntfPtr<ITarn2LIBInterfacedObjectForStructureXML>(AElement));
        childNames << AXMLName;
        return int32_t(children.size()) - 1;
    }
    bool AddValue(const QString& Value) override
    {
        Log("value " + Value);
        values << Value;
        return true;
    }

    void Log(const QString& event) { gEvents << QString::number(id) + " " + event; }

    int id;
    QStringList attributes;
    QStringList values;
    QStringList childNames;
    std::vector<IntfPtr<ITarn2LIBInterfacedObjectForStructureXML>> children;
};

// A loader whose parent/child attachments can be observed.
class TTestLoader : public TTarn2LibXMLLoader
{
public:
    using TTarn2LibXMLLoader::TTarn2LibXMLLoader;
    void AfterLoad() override { ++afterLoads; }
    int afterLoads = 0;
};

TRecorder* AsRecorder(const IntfPtr<ITarn2LIBInterfacedObjectForStructureXML>& element)
{
    return element ? dynamic_cast<TRecorder*>(element->MainObject()) : nullptr;
}

class XMLStructureLoader : public testing::Test
{
protected:
    void SetUp() override
    {
        gEvents.clear();
        gNextId = 0;
        auto* fdef = schema.RegisterNode(core::CreateStructureXML<TRecorder>, {"FORMULDEFINITION", "FDEF"}, 1, 1);
        // The minimum of 1 is part of the definition and not checked by a load: a FDEF without S
        // loads with no error.
        fdef->AddXMLAttribute({"S", "SYMBOL"}, {256}, 1, 1);
        fdef->AddXMLAttribute({"V", "VERSION"}, {256}, 0, 1); // refused by the class
        fdef->AddXMLStructureNode(core::CreateStructureXML<core::TTarn2LIBString>, {"DECIMALCHAR", "DC"}, 1, 1);
        auto* a = fdef->AddXMLStructureNode(core::CreateStructureXML<TRecorder>, {"A"}, 0, 0);
        a->AddXMLStructureNode(core::CreateStructureXML<TRecorder>, {"B"}, 0, 0);
        fdef->AddXMLStructureNode(core::CreateStructureXML<TRecorder>, {"C"}, 0, 0);
        fdef->AddXMLStructureNode(core::CreateStructureXML<TRecorder>, {"NOPE"}, 0, 0);
        fdef->AddXMLStructureNode(core::CreateStructureXML<TRecorder>, {"BAD"}, 0, 0);
        // A value holder never accepts children: its registered child is refused (-1).
        auto* dw = fdef->AddXMLStructureNode(core::CreateStructureXML<core::TTarn2LIBInteger>, {"W"}, 0, 0);
        // Registering X lets the lookup succeed, so that the holder's refusal is the one error
        // reported.
        dw->AddXMLStructureNode(core::CreateStructureXML<TRecorder>, {"X"}, 0, 0);
    }

    // The test body's local pointers are gone by now, so a recorder still counted here was not
    // released.
    void TearDown() override { EXPECT_EQ(gLive, 0) << "element objects leaked"; }

    IntfPtr<ITarn2LIBInterfacedObjectForStructureXML> Load(const QString& text)
    {
        platform::TStringList lines;
        lines.SetText(text);
        return loader.LoadFromXML(lines, &schema);
    }

    QStringList Errors() const
    {
        QStringList errors;
        for (int i = 0; i < loader.ErrorCount(); ++i)
            errors << loader.GetErrors(i);
        return errors;
    }

    TTarn2LibXMLStructure schema;
    IntfPtr<ITarn2LIBSimpleXMLParser> parser =
        core::NewIntf<ITarn2LIBSimpleXMLParser, core::TTarn2LIBSimpleXMLParser>(QString(), true, true);
    // Members are built in the order they are declared, so parser has to stand before the loader
    // that receives it.
    TTestLoader loader{parser};
};

} // namespace

TEST_F(XMLStructureLoader, LoadsASingleTopElementWithoutRoot)
{
    // The text has no root element and the parser supplies one, which is why error paths begin
    // with /root for such texts too.
    auto result = Load("<FDEF S=\"PIT\">\n  <DC>,</DC>\n</FDEF>");
    TRecorder* fdef = AsRecorder(result);
    ASSERT_TRUE(fdef);
    EXPECT_EQ(fdef->attributes, QStringList{"S=PIT"});
    ASSERT_EQ(fdef->childNames, QStringList{"DC"});
    auto* dc = dynamic_cast<core::TTarn2LIBString*>(fdef->children[0]->MainObject());
    ASSERT_TRUE(dc);
    EXPECT_EQ(dc->GetValue(), ",");
    EXPECT_EQ(dc->Parent(), fdef);
    EXPECT_EQ(fdef->Parent(), nullptr);
    EXPECT_EQ(Errors(), QStringList{});
    EXPECT_EQ(loader.afterLoads, 1);
    // The loader sets the parser's flags for itself.
    EXPECT_FALSE(parser->GetAllTreeVisible());
    EXPECT_TRUE(parser->GetRootAutoAppend());
}

TEST_F(XMLStructureLoader, LoadsOnlyTheFirstElementOfRoot)
{
    auto result = Load("<root><FDEF S=\"1\"/><FDEF S=\"2\"/><UNKNOWN/></root>");
    ASSERT_TRUE(AsRecorder(result));
    EXPECT_EQ(AsRecorder(result)->attributes, QStringList{"S=1"});
    EXPECT_EQ(gNextId, 1);
    EXPECT_EQ(Errors(), QStringList{});

    EXPECT_FALSE(Load("<root></root>"));
    EXPECT_FALSE(Load("<root><!-- nothing --></root>"));
    EXPECT_EQ(Errors(), QStringList{});
    // One call for each of the three loads, the two that returned null included.
    EXPECT_EQ(loader.afterLoads, 3);
}

TEST_F(XMLStructureLoader, FindsElementNamesWithoutRegardToCase)
{
    auto result = Load("<fdef><dc>x</dc><Decimalchar>y</Decimalchar></fdef>");
    ASSERT_TRUE(AsRecorder(result));
    // Element names reach AddElement as written.
    EXPECT_EQ(AsRecorder(result)->childNames, (QStringList{"dc", "Decimalchar"}));
    EXPECT_EQ(Errors(), QStringList{});
}

TEST_F(XMLStructureLoader, ReportsContentErrorsInPolish)
{
    // The Polish messages report an unknown attribute in a branch, an unknown name, a branch not
    // defined in an element, and a problem loading a branch into an element. An unregistered child
    // gives two of them, first from its own failed lookup with the full path, then from the parent
    // that got no object. A registered child that the parent refuses gives one, and so does an
    // unregistered top element, which has no parent object.
    struct Case
    {
        QString xml;
        QStringList errors;
    } cases[] = {
        // an attribute the object refuses: its name as written, the element's full path
        {"<FDEF q=\"1\"/>", {"Nieznany atrybut \"q\" w gałęzi \"/root/FDEF\"."}},
        // an element not in the schema: the nested call, then the nil child
        {"<FDEF><ZZZ/></FDEF>",
         {"Nieznana nazwa \"/root/FDEF/ZZZ\".", "Niezdefiniowana gałąź \"ZZZ\" w elemencie \"FDEF\"."}},
        // a top element not in the schema
        {"<root><fdefx/></root>", {"Nieznana nazwa \"/root/fdefx\"."}},
        // recognised, refused by the parent with -1
        {"<FDEF><nope/></FDEF>", {"Niezdefiniowana gałąź \"nope\" w elemencie \"FDEF\"."}},
        // recognised, refused by the parent below -1
        {"<FDEF><BAD/></FDEF>", {"Wystąpił problem z załadowaniem do elementu: \"FDEF\" gałęzi \"BAD\"."}},
        // a value holder takes no children, not even registered ones
        {"<FDEF><W>1<X/></W></FDEF>", {"Niezdefiniowana gałąź \"X\" w elemencie \"W\"."}},
        // an element without a nested schema
        {"<FDEF><DC><X/></DC></FDEF>",
         {"Nieznana nazwa \"/root/FDEF/DC/X\".", "Niezdefiniowana gałąź \"X\" w elemencie \"DC\"."}},
    };
    for (const Case& c : cases) {
        // Errors pile up in a loader from load to load, so each row needs its own; the parser can
        // be shared.
        TTestLoader fresh(parser);
        platform::TStringList lines;
        lines.SetText(c.xml);
        fresh.LoadFromXML(lines, &schema);
        QStringList errors;
        for (int i = 0; i < fresh.ErrorCount(); ++i)
            errors << fresh.GetErrors(i);
        EXPECT_EQ(errors, c.errors) << c.xml.toStdString();
    }
}

TEST_F(XMLStructureLoader, HandsOverAttributesValueAndCompletedChildrenInOrder)
{
    // Children are completed before they are handed over: B (3) goes into A (2) before A goes into
    // FDEF (1), and only then is C made. Attributes come before any child. ID is not registered in
    // the schema and still reaches AddAttribute, so written attributes are offered whether the
    // schema knows them or not.
    auto result = Load("<FDEF ID=\"7\" S=\"x\">\"v\"<A><B/></A><C/></FDEF>");
    // FDEF has mixed content, so no value; its text goes nowhere.
    EXPECT_EQ(gEvents,
              (QStringList{"1 new", "1 attr ID=7", "1 attr S=x", "2 new", "3 new", "2 add 3 B", "1 add 2 A", "4 new",
                           "1 add 4 C"}));
    TRecorder* a = AsRecorder(AsRecorder(result)->children[0]);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Parent(), AsRecorder(result));
    EXPECT_EQ(AsRecorder(a->children[0])->Parent(), a);

    gEvents.clear();
    Load("<C>\"quoted\"</C>"); // not a top element: nothing is created
    // Of the three A elements only the first has text, and its quotes are removed before AddValue
    // sees it.
    Load("<FDEF><A>\"quoted\"</A><A></A><A/></FDEF>");
    EXPECT_EQ(gEvents.filter(" value quoted").size(), 1);
    EXPECT_EQ(gEvents.filter(" value").size(), 1); // empty text never reaches AddValue
}

TEST_F(XMLStructureLoader, OffersAttributeNamedChildrenAsAttributes)
{
    // A child's name is tried as an attribute before it is looked up as an element, so the first
    // child arrives as attribute S with the value PIT-37, quotes removed.
    auto result = Load("<FDEF><s>\"PIT-37\"</s><Symbol>two</Symbol><V>1</V></FDEF>");
    TRecorder* fdef = AsRecorder(result);
    ASSERT_TRUE(fdef);
    // Taken as attributes, upper-cased, with the child's value: no object, no AddElement.
    EXPECT_EQ(fdef->attributes, (QStringList{"S=PIT-37", "SYMBOL=two"}));
    EXPECT_EQ(gNextId, 1);
    EXPECT_FALSE(gEvents.filter(" add ").size());
    // V is an attribute name, but the object refuses it: it is then loaded as an element.
    EXPECT_TRUE(gEvents.contains("1 attr V=1"));
    // V is registered as an attribute only, so the element lookup fails and both errors of an
    // unknown child follow.
    EXPECT_EQ(Errors(),
              (QStringList{"Nieznana nazwa \"/root/FDEF/V\".", "Niezdefiniowana gałąź \"V\" w elemencie \"FDEF\"."}));
}

TEST_F(XMLStructureLoader, ListsEachErrorOnceAndKeepsThemAcrossLoads)
{
    // The second Z and the z repeat the same two messages, at most in another case, and are
    // dropped.
    Load("<FDEF><Z/><Z/><z/></FDEF>");
    EXPECT_EQ(Errors(),
              (QStringList{"Nieznana nazwa \"/root/FDEF/Z\".", "Niezdefiniowana gałąź \"Z\" w elemencie \"FDEF\"."}));
    Load("<FDEF><Y/></FDEF>");
    EXPECT_EQ(loader.ErrorCount(), 4);
    loader.AddError(QStringLiteral("NIEZNANA NAZWA \"/ROOT/FDEF/Y\".")); // the same without regard to case
    // These two differ in case alone, the Polish letter included, so together they add one entry:
    // 4 + 1 = 5.
    loader.AddError(QStringLiteral("Ąb"));
    loader.AddError(QStringLiteral("ąB"));
    EXPECT_EQ(loader.ErrorCount(), 5);
    EXPECT_THROW(loader.GetErrors(5), platform::EListError);
}

TEST_F(XMLStructureLoader, LoadsTheSameLinesAgainOnTheSameParser)
{
    // The lines' text equals what the parser stores, so the document is kept; the
    // second load must still walk it from the start.
    platform::TStringList lines;
    lines.SetText(u"<root><FDEF S=\"1\"><C/></FDEF></root>");
    // The test depends on this: if the texts differed, the parser would read the document anew and
    // a walk left at its end would go unnoticed.
    ASSERT_EQ(lines.Text(), "<root><FDEF S=\"1\"><C/></FDEF></root>\r\n");
    auto first = loader.LoadFromXML(lines, &schema);
    ASSERT_EQ(parser->GetXML(), lines.Text());
    auto second = loader.LoadFromXML(lines, &schema);
    ASSERT_TRUE(AsRecorder(second));
    // The first result is still held, so a new object cannot have taken over its address, and
    // different pointers prove a second build.
    EXPECT_NE(AsRecorder(second), AsRecorder(first));
    EXPECT_EQ(AsRecorder(second)->childNames, QStringList{"C"});
    EXPECT_EQ(AsRecorder(second)->attributes, QStringList{"S=1"});
}

TEST_F(XMLStructureLoader, NullParserOrSchemaGivesNothing)
{
    platform::TStringList lines;
    lines.SetText(u"<FDEF/>");
    EXPECT_FALSE(loader.LoadFromXML(lines, nullptr));
    TTestLoader noParser(nullptr);
    EXPECT_FALSE(noParser.LoadFromXML(lines, &schema));
    // Nothing is reported for a missing parser or schema; the caller learns of it from the null
    // result alone.
    EXPECT_EQ(loader.ErrorCount() + noParser.ErrorCount(), 0);
    EXPECT_EQ(gNextId, 0);
}

TEST_F(XMLStructureLoader, ParserAndHookErrorsPassToTheCaller)
{
    EXPECT_THROW(Load("<FDEF><DC></FDEF>"), core::EXMLParseError);

    class TThrowing : public TTarn2LIBInterfacedObjectForStructureXML
    {
    public:
        bool AddValue(const QString&) override { throw platform::EConvertError("zła wartość"); }
    };
    schema.RegisterNode(core::CreateStructureXML<TThrowing>, {"T"}, 0, 0);
    EXPECT_THROW(Load("<T>1</T>"), platform::EConvertError);
}

// ---------------------------------------------------------------------------
// Schema

TEST(XMLStructureSchema, RegistersNamesPerLevel)
{
    TTarn2LibXMLStructure schema;
    auto* fdef =
        schema.RegisterNode(core::CreateStructureXML<core::TTarn2LIBString>, {"FORMULDEFINITION", "FDEF"}, 1, 1);
    EXPECT_EQ(fdef->MainObject(), fdef);
    EXPECT_EQ(schema.FindXMLName("fdef"), fdef);
    EXPECT_EQ(schema.FindXMLName("FormulDefinition"), fdef);
    EXPECT_EQ(schema.FindXMLName("FDEFX"), nullptr);
    EXPECT_EQ(fdef->XMLStructure(), nullptr);

    // The same name under another parent is fine; twice at one level raises, keeping
    // the definition and the names before the duplicate.
    auto* nested = fdef->AddXMLStructureNode(core::CreateStructureXML<core::TTarn2LIBString>, {"FDEF"}, 0, 0);
    EXPECT_EQ(fdef->XMLStructure()->FindXMLName("FDEF"), nested);
    EXPECT_EQ(schema.FindXMLName("NEW"), nullptr); // looked up before it is registered
    EXPECT_THROW(schema.RegisterNode(core::CreateStructureXML<core::TTarn2LIBString>, {"NEW", "fdef", "LATER"}, 0, 0),
                 platform::EListError);
    // NEW is entered, then fdef collides with FDEF and raises before LATER is tried. The second
    // node stays in the schema, reachable by name under NEW alone.
    EXPECT_EQ(schema.Count(), 2);
    EXPECT_EQ(schema.FindXMLName("NEW"), schema.Nodes(1));
    EXPECT_EQ(schema.FindXMLName("LATER"), nullptr);
    EXPECT_EQ(schema.FindXMLName("FDEF"), fdef);
}

TEST(XMLStructureSchema, AttributeNamesCompareUpperCased)
{
    TTarn2LibXMLStructureNode node(core::CreateStructureXML<core::TTarn2LIBString>, {"N"}, 0, 0);
    EXPECT_FALSE(node.XMLAttributeExists("S"));
    EXPECT_TRUE(node.AddXMLAttribute({"S", "Symbol"}, {256}, 1, 1));
    // With just a to z raised, this name compares as ŹRóDłO, the spelling that the checks below
    // turn on.
    EXPECT_TRUE(node.AddXMLAttribute({"Źródło"}, {256}, 0, 1));
    EXPECT_TRUE(node.XMLAttributeExists("s"));
    EXPECT_TRUE(node.XMLAttributeExists("SYMBOL"));
    EXPECT_TRUE(node.XMLAttributeExists("ŹRóDłO")); // only a to z change case
    EXPECT_FALSE(node.XMLAttributeExists("ŹRÓDŁO")); // ó and Ó are different letters here
    EXPECT_FALSE(node.XMLAttributeExists("SYM"));
    ASSERT_EQ(node.AttributeCount(), 2);
    EXPECT_EQ(node.Attributes(0)->VTypes(), std::vector<int32_t>{256});
    EXPECT_EQ(node.Attributes(0)->Min(), 1);
}

TEST(XMLStructureSchema, GlobalSchemaIsMadeOnFirstRegistration)
{
    // The global schema outlives a test, so whatever was registered earlier in the process is
    // cleared first.
    core::DoneGlobalXMLStructure();
    EXPECT_EQ(core::GlobalXMLStructure(), nullptr);
    auto* node = core::RegisterXMLStructureNode(core::CreateStructureXML<core::TTarn2LIBString>, {"FDEF"}, 1, 1);
    ASSERT_NE(core::GlobalXMLStructure(), nullptr);
    EXPECT_EQ(core::GlobalXMLStructure()->FindXMLName("fdef"), node);
    EXPECT_THROW(core::RegisterXMLStructureNode(core::CreateStructureXML<core::TTarn2LIBString>, {"FDEF"}, 1, 1),
                 platform::EListError);
    core::DoneGlobalXMLStructure();
    EXPECT_EQ(core::GlobalXMLStructure(), nullptr);
}
