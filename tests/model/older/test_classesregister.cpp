/*
 * Checks the registers that tie element names to classes and, within each class, value names to
 * IDs and types. The first tests fill small registers by hand to pin down lookup, the choice of
 * the shortest name and the refusal of repeats. The later ones look at the three registers that
 * the vocabulary fills at start-up, then shut them down, start them again and fill separate ones.
 * Lookups ignore case, and a class is known to a register by the address of its TVKD2ClassInfo.
 */
#include "model/older/classesregister.h"
#include "model/older/paramtext.h"
#include "model/older/vocabulary.h"

#include "platform/runtime/exception.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

#include <set>

using model::TVKD2Basic;
using model::TVKD2BasicClass;
using model::TVKD2ClassesRegister;
using model::TVKD2ClassInfo;

namespace {

// The object passes to whoever calls CreateByKeyName, which is why the tests put the result in a
// unique_ptr.
TVKD2Basic* MakeBasic()
{
    return new TVKD2Basic;
}

// These live for the whole run, because a register stores and compares their addresses. The class
// name inside plays no part in the lookups of a hand-filled register.
const TVKD2ClassInfo kDefinition{"Definition", &MakeBasic};
const TVKD2ClassInfo kPolyLine{"PolyLine", &MakeBasic};
// A null constructor still allows registration and lookup; only CreateByKeyName then gives null.
const TVKD2ClassInfo kPen{"Pen", nullptr};
const TVKD2ClassInfo kOther{"Other", nullptr};

QString RaisedBy(const std::function<void()>& action)
{
    try {
        action();
    } catch (const platform::Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<none>");
}

} // namespace

TEST(VKD2ClassesRegister, AnswersByNameAndClassWithShortestNames)
{
    TVKD2ClassesRegister reg;
    // The flag belongs to the class, not to one name: DuplicateByKeyName gives the same answer for
    // each of its names.
    reg.RegisterClass(&kDefinition, {"FORMDEFINITION", "FDEF"}, true);
    reg.RegisterClass(&kPolyLine, {"PolyLine", "PL"}, false);
    reg.RegisterClass(&kPen, {"PEN", "PN"}, false);
    // The arguments are the class, the entry's ID, its value type and its names.
    reg.RegisterValuesKey(&kPen, 3, 3, {"STYLE", "S"});
    reg.RegisterValuesKey(&kPen, 10, 0, {"Solid"});
    // IDs may repeat within a class, but names may not. By name, "SM" reaches its own type 256,
    // while a search for ID 3 stops at the first entry and gives "S".
    reg.RegisterValuesKey(&kPen, 3, 256, {"SAME", "SM"}); // a second entry with ID 3
    reg.RegisterValuesKey(&kOther, 1, 3, {"X"}); // class not registered: nothing

    EXPECT_EQ(reg.ClassByKeyName(QStringLiteral("fdef")), &kDefinition);
    EXPECT_EQ(reg.ClassByKeyName(QStringLiteral("polyline")), &kPolyLine);
    EXPECT_EQ(reg.ClassByKeyName(QStringLiteral("nothing")), nullptr);
    EXPECT_TRUE(reg.DuplicateByKeyName(QStringLiteral("FormDefinition")));
    EXPECT_FALSE(reg.DuplicateByKeyName(QStringLiteral("PL")));
    EXPECT_FALSE(reg.DuplicateByKeyName(QStringLiteral("nothing")));
    EXPECT_EQ(reg.KeyNameByClass(&kDefinition), QStringLiteral("FDEF"));
    EXPECT_EQ(reg.KeyNameByClass(&kPolyLine), QStringLiteral("PL"));
    EXPECT_EQ(reg.KeyNameByClass(&kOther), QString());

    EXPECT_EQ(reg.ValueIDByName(&kPen, QStringLiteral("s")), 3);
    EXPECT_EQ(reg.ValueIDByName(&kPen, QStringLiteral("SOLID")), 10);
    // An ID of 0 means that no such entry exists.
    EXPECT_EQ(reg.ValueIDByName(&kPen, QStringLiteral("none")), 0);
    EXPECT_EQ(reg.ValueNameByID(&kPen, 3), QStringLiteral("S")); // the first entry with 3
    // Names are kept in upper case: "Solid" was registered and "SOLID" comes back.
    EXPECT_EQ(reg.ValueNameByID(&kPen, 10), QStringLiteral("SOLID"));
    EXPECT_EQ(reg.ValueNameByID(&kPen, 99), QString());
    EXPECT_EQ(reg.ValueTypeByName(&kPen, QStringLiteral("Style")), 3);
    EXPECT_EQ(reg.ValueTypeByName(&kPen, QStringLiteral("SM")), 256);
    // Type 0 does not prove that an entry is missing, since "Solid" was registered with type 0 as
    // well. ValueIDByName tells the two apart.
    EXPECT_EQ(reg.ValueTypeByName(&kPen, QStringLiteral("none")), 0);
    // A class that is not registered has no entries.
    EXPECT_EQ(reg.ValueIDByName(&kOther, QStringLiteral("X")), 0);
    EXPECT_EQ(reg.ValueNameByID(&kOther, 1), QString());
    EXPECT_EQ(reg.ValueTypeByName(&kOther, QStringLiteral("X")), 0);

    // Objects come from the class's constructor; a class without one makes none.
    std::unique_ptr<TVKD2Basic> made(reg.CreateByKeyName(QStringLiteral("pl")));
    EXPECT_NE(made, nullptr);
    // Null has two causes here: "PN" is known but its class has no constructor, while "nothing" is
    // not known at all.
    EXPECT_EQ(reg.CreateByKeyName(QStringLiteral("PN")), nullptr);
    EXPECT_EQ(reg.CreateByKeyName(QStringLiteral("nothing")), nullptr);
}

TEST(VKD2ClassesRegister, ShortestNameTakesTheFirstOfEqualLengths)
{
    struct Case
    {
        QStringList names;
        QString shortest;
    };
    // A name replaces the best one so far only if it is strictly shorter, so "AB" stays ahead of
    // "CD". The search takes names of up to 99 characters; one of 100 is passed over, and if
    // nothing else is left the answer is empty, as for an empty list.
    const Case cases[] = {
        {{"FORMDEFINITION", "FDEF"}, "FDEF"},
        {{"AB", "CD"}, "AB"},
        {{"ABC", "X", "Y"}, "X"},
        {{}, ""},
        {{QString(100, u'A')}, ""},
        {{QString(100, u'A'), QString(99, u'B')}, QString(99, u'B')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.join(u',').toStdString());
        EXPECT_EQ(model::ShortestName(c.names), c.shortest);
    }
}

TEST(VKD2ClassesRegister, RefusesRepeatedClassesAndNames)
{
    const QString registered = QStringLiteral("Classes Register: Ta klasa jest już zarejestrowana!");
    TVKD2ClassesRegister reg;
    reg.RegisterClass(&kPen, {"PEN", "PN"}, false);
    reg.RegisterClass(&kPolyLine, {"PolyLine", "PL"}, false);
    reg.RegisterValuesKey(&kPen, 11, 0, {"Clear"});

    // The names clash although their case differs, and the message quotes the upper-case form.
    EXPECT_EQ(RaisedBy([&] { reg.RegisterValuesKey(&kPen, 12, 0, {"CLEAR"}); }),
              QStringLiteral("Classes Register: Wartość klucza 'CLEAR' powtarza się!"));
    EXPECT_EQ(RaisedBy([&] {
                  // Each name of the new entry is compared, not just the first: "X" is free and
                  // the second one causes the refusal.
                  reg.RegisterValuesKey(&kPen, 12, 0, {"X", "clear"});
              }),
              QStringLiteral("Classes Register: Wartość klucza 'CLEAR' powtarza się!"));
    // Entries are compared within their class only: "S" may be an entry of two
    // classes, and an entry may share its name with an element.
    reg.RegisterValuesKey(&kPen, 3, 3, {"STYLE", "S"});
    reg.RegisterValuesKey(&kPolyLine, 3, 3, {"S", "PN"});
    EXPECT_EQ(reg.ValueIDByName(&kPolyLine, QStringLiteral("PN")), 3);

    // A free name does not help; the class itself may be registered only once.
    EXPECT_EQ(RaisedBy([&] { reg.RegisterClass(&kPen, {"OTHERNAME"}, false); }), registered);
    EXPECT_EQ(RaisedBy([&] {
                  reg.RegisterClass(&kDefinition, {"NEW", "pn"}, false);
              }),
              QStringLiteral("Classes Register: Wartość klucza 'PN' powtarza się!"));
    // The walk meets the earlier class first: its name conflict is reported before
    // the later class is found registered.
    EXPECT_EQ(RaisedBy([&] { reg.RegisterClass(&kPolyLine, {"PN"}, false); }),
              QStringLiteral("Classes Register: Wartość klucza 'PN' powtarza się!"));
    // The reverse of the case before: kPen comes first in the walk and is found registered before
    // the "PL" of the later class is reached.
    EXPECT_EQ(RaisedBy([&] { reg.RegisterClass(&kPen, {"PL"}, false); }), registered);
    // Of several conflicts the first class's first name decides.
    EXPECT_EQ(RaisedBy([&] {
                  // The outer loop runs over the registered classes and the inner one over the new
                  // names. So "PEN", which belongs to the first class, is reported although "PL"
                  // stands first in the new list.
                  reg.RegisterClass(&kDefinition, {"PL", "PEN"}, false);
              }),
              QStringLiteral("Classes Register: Wartość klucza 'PEN' powtarza się!"));
    // Nothing was added by the refused registrations.
    EXPECT_EQ(reg.RegisteredClassesList().size(), 2u);
    // "NEW" was free but came together with the taken "pn"; a refusal must drop the whole
    // registration, not just the clashing name.
    EXPECT_EQ(reg.ClassByKeyName(QStringLiteral("NEW")), nullptr);
    // "S" as the element name of two classes in one register is refused.
    reg.RegisterClass(&kDefinition, {"S"}, false);
    // The line above was accepted although both earlier classes have an entry "S", because element
    // names are compared only with element names.
    EXPECT_EQ(RaisedBy([&] { reg.RegisterClass(&kOther, {"S"}, false); }),
              QStringLiteral("Classes Register: Wartość klucza 'S' powtarza się!"));
}

TEST(Vocabulary, FillsTheThreeRegistersAtStartUp)
{
    // Nothing is filled here: the registers must already stand when the tests run, and the
    // accessors only hand them out.
    TVKD2ClassesRegister* formul = model::FormulClassesRegister();
    TVKD2ClassesRegister* graph = model::GraphClassesRegister();
    TVKD2ClassesRegister* data = model::DataClassesRegister();
    ASSERT_NE(formul, nullptr);
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(data, nullptr);

    // Gives the number of classes and the number of entries summed over them. An entry added to or
    // dropped from the vocabulary changes the totals below.
    const auto count = [](const TVKD2ClassesRegister* reg) {
        size_t entries = 0;
        for (const auto& cls : reg->RegisteredClassesList())
            entries += cls.RegisteredValues.size();
        return std::pair(reg->RegisteredClassesList().size(), entries);
    };
    EXPECT_EQ(count(formul), std::pair(size_t(3), size_t(20)));
    EXPECT_EQ(count(graph), std::pair(size_t(31), size_t(178)));
    EXPECT_EQ(count(data), std::pair(size_t(6), size_t(25)));

    // Writers' names: the shortest, the first of equal lengths.
    QStringList written;
    // The walk follows the order of registration, so the list below fixes both the names and their
    // order.
    for (const auto& cls : graph->RegisteredClassesList())
        written << graph->KeyNameByClass(cls.BasicClass);
    EXPECT_EQ(written, QStringList({"FIELDSDEF", "SF", "CF", "FF",  "OF", "DF", "BF", "BIF", "LY", "PN", "BR",
                                    "FN",        "FD", "PD", "RT",  "DW", "PL", "PG", "PPG", "EL", "RC", "FRC",
                                    "RR",        "PB", "BM", "SVG", "LL", "CL", "ML", "FSC", "FC"}));
    // The class found by its long name serves as the key for the lookups that follow.
    const TVKD2BasicClass definition = formul->ClassByKeyName(QStringLiteral("FORMDEFINITION"));
    EXPECT_EQ(formul->KeyNameByClass(definition), QStringLiteral("FDEF"));
    EXPECT_TRUE(formul->DuplicateByKeyName(QStringLiteral("DOCDATA")));
    EXPECT_FALSE(formul->DuplicateByKeyName(QStringLiteral("GRAPH")));
    EXPECT_EQ(formul->ValueTypeByName(definition, QStringLiteral("fv")), model::kParamInteger);
    EXPECT_EQ(formul->ValueNameByID(definition, 12), QStringLiteral("DTF"));
    EXPECT_EQ(std::string(definition->ClassName), "TVKD2FormulDefinition");
}

TEST(Vocabulary, KeepsTheStoredSpellingsAndPlaces)
{
    TVKD2ClassesRegister* graph = model::GraphClassesRegister();
    TVKD2ClassesRegister* data = model::DataClassesRegister();
    const TVKD2BasicClass brush = graph->ClassByKeyName(QStringLiteral("BR"));
    const TVKD2BasicClass font = graph->ClassByKeyName(QStringLiteral("FONT"));
    const TVKD2BasicClass pen = graph->ClassByKeyName(QStringLiteral("PEN"));
    const TVKD2BasicClass memo = graph->ClassByKeyName(QStringLiteral("MemoLabel"));
    const TVKD2BasicClass draw = graph->ClassByKeyName(QStringLiteral("DW"));
    struct Case
    {
        TVKD2ClassesRegister* reg;
        TVKD2BasicClass cls;
        const char* name;
        int id;
        uint16_t type;
    };
    // Spelling counts letter by letter: "Vartical" is entry 13, while "Vertical" is no entry and
    // gives ID 0 and type 0. Type 0 beside a real ID marks an entry without a value type, such as
    // "Undeline" with ID 12.
    const Case cases[] = {
        {graph, brush, "Vartical", 13, 0},
        {graph, brush, "Vertical", 0, 0},
        {graph, font, "Undeline", 12, 0},
        {graph, font, "u", 12, 0},
        {graph, pen, "JoinMitter", 17, 0},
        {graph, memo, "MARGINRIGTHTYPE", 12, model::kParamInteger},
        {graph, memo, "mgrt", 12, model::kParamInteger},
        {graph, memo, "MFX", 32, 0},
        {graph, draw, "FN", 5, model::kParamText},
        {graph, graph->ClassByKeyName(QStringLiteral("CF")), "V", 14, model::kParamCurrency},
        {graph, graph->ClassByKeyName(QStringLiteral("FF")), "R", 18, model::kParamDouble},
        {graph, graph->ClassByKeyName(QStringLiteral("DF")), "N", 15, model::kParamDate},
        {graph, graph->ClassByKeyName(QStringLiteral("BIF")), "NE", 6, model::kParamBoolean},
        {data, data->ClassByKeyName(QStringLiteral("P_Date")), "DC", 12, model::kParamText},
        {data, data->ClassByKeyName(QStringLiteral("S")), "VV", 2, model::kParamText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The classes were looked up by name while the table was built; a name that is gone gives
        // null, and the row stops here before using it.
        ASSERT_NE(c.cls, nullptr);
        EXPECT_EQ(c.reg->ValueIDByName(c.cls, QString::fromLatin1(c.name)), c.id);
        EXPECT_EQ(c.reg->ValueTypeByName(c.cls, QString::fromLatin1(c.name)), c.type);
    }
    // "FN" is a font element of the graph register and a key of "DRAW"; "S" names
    // a field value in the data register and is a key of many graph classes.
    EXPECT_EQ(graph->ClassByKeyName(QStringLiteral("fn")), font);
    EXPECT_EQ(std::string(data->ClassByKeyName(QStringLiteral("S"))->ClassName), "TVKD2StringData");
    EXPECT_EQ(graph->ClassByKeyName(QStringLiteral("S")), nullptr);
    // Stand-ins make no objects until their classes exist.
    for (TVKD2ClassesRegister* reg : {graph, data})
        for (const model::TRegisteredClasses& cls : reg->RegisteredClassesList())
            if (!cls.BasicClass->Create) {
                // Only classes without a constructor are asked, so one that gains a constructor
                // drops out of this check by itself.
                EXPECT_EQ(reg->CreateByKeyName(cls.KeyNames.front()), nullptr) << qPrintable(cls.KeyNames.front());
            }
}

TEST(Vocabulary, RestartsAndRefusesUnknownClasses)
{
    const TVKD2BasicClass before = model::GraphClassesRegister()->ClassByKeyName(QStringLiteral("PN"));
    model::ShutDownOlderModel();
    EXPECT_EQ(model::GraphClassesRegister(), nullptr);
    // Besides being tested, the restart puts the shared registers back for tests that run later in
    // the same process. The registers have to be asked for again, since the accessor gave null in
    // between.
    model::StartUpOlderModel();
    ASSERT_NE(model::GraphClassesRegister(), nullptr);
    EXPECT_NE(model::GraphClassesRegister()->ClassByKeyName(QStringLiteral("PN")), nullptr);
    (void)before;

    // A class given for the vocabulary takes its element's place.
    const TVKD2ClassInfo pen{"TVKD2Pen", &MakeBasic};
    TVKD2ClassesRegister formul, graph, data;
    model::FillVocabulary(formul, graph, data, {&pen});
    EXPECT_EQ(graph.ClassByKeyName(QStringLiteral("PEN")), &pen);
    // The element's entries are filed under the class that was given, not under the one it
    // replaces.
    EXPECT_EQ(graph.ValueIDByName(&pen, QStringLiteral("EndcapFlat")), 21);
    std::unique_ptr<TVKD2Basic> made(graph.CreateByKeyName(QStringLiteral("PN")));
    EXPECT_NE(made, nullptr);
    // One that is not in the vocabulary is a programming error.
    const TVKD2ClassInfo stray{"TVKD2Stray", &MakeBasic};
    // New registers are needed: the three above are filled, and a second filling would raise the
    // same exception type for repeated classes or names, hiding whether the stray class was
    // refused.
    TVKD2ClassesRegister f2, g2, d2;
    EXPECT_THROW(model::FillVocabulary(f2, g2, d2, {&stray}), platform::Exception);
}
