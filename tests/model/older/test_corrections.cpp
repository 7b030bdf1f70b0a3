/*
 * Checks how stored corrections of a form's fields turn into moves of the graphic elements linked
 * to those fields, and how the set that holds the corrections behaves. The path under test runs
 * from a field's symbol to its correction, from the field's element IDs to their rectangles on the
 * design, and from both to a list of entries, each with an element ID, two scales, an old corner
 * and a new corner. The remaining tests cover the set by itself: adding, removing, renaming,
 * copying, reading from XML and looking up by symbol. They end with the lists of sets, including
 * the one shared by the process.
 */
#include "fielddesign.h"

#include "model/older/corrections.h"
#include "model/older/fieldrectangle.h"
#include "model/older/formuldesign.h"
#include "model/older/idbasiclist.h"
#include "model/older/shapes.h"
#include "model/older/xmlparser.h"

#include <gtest/gtest.h>

using namespace model;
using testsupport::FieldDesign;
using testsupport::TestField;

namespace {

// The correction starts without an owner. A set that accepts it in Add takes it over, while one
// that Add refuses stays with the caller, which is why the tests delete refused corrections
// themselves.
TVKD2FieldCorrect* NewCorrect(const QString& symbol, TRect rect)
{
    auto* correct = new TVKD2FieldCorrect(nullptr);
    correct->SetFieldSymbol(symbol);
    correct->SetRectNew(rect);
    return correct;
}

// A design whose page holds rectangles, and fields linked to them.
struct CorrectedPage : FieldDesign
{
    TVKD2PageDefinition* page = nullptr;

    CorrectedPage()
    {
        page = new TVKD2PageDefinition(this);
        pages.Add(page);
    }
    void AddRect(int id, TRect r)
    {
        auto* e = new TVKD2Rectangle(this);
        e->SetID(id);
        // The outline is given as two opposite corners. Both count as part of the rectangle, so
        // 1000 to 1999 is 1000 wide.
        e->SetXY({TPoint{r.Left, r.Top}, TPoint{r.Right, r.Bottom}});
        page->AddElement(e);
    }
    TestField* AddField(int id, const QString& fieldSymbol, std::initializer_list<int> elements)
    {
        auto* field = new TestField(this);
        field->SetID(id);
        field->SetSymbol(fieldSymbol);
        // The links go in as lasting ones (false), in the order given, and the order of the
        // expected entries depends on it.
        for (int e : elements)
            field->AddGraphicElementID(e, false);
        fields->AddFieldDefinition(field);
        return field;
    }
};

struct Move
{
    int id;
    double scaleWidth, scaleHeight;
    TPoint org, moved;
};

// Copies the entries to plain values, so the tests can compare them by index. The order of the
// list is kept and repeated IDs are not merged.
std::vector<Move> Moves(TVKD2IDBasicList& entries)
{
    std::vector<Move> result;
    for (int i = 0; i < entries.Count(); ++i) {
        // The cast is unchecked, so this helper may be given just a list filled with
        // TCorrectPositionElement objects.
        auto* e = static_cast<TCorrectPositionElement*>(entries.GetItems(i));
        result.push_back({e->ID(), e->ScaleWidth, e->ScaleHeight, e->OrgPosition, e->NewPosition});
    }
    return result;
}

} // namespace

TEST(FieldsCorrect, ComputesTheMoveOfEveryElementOfACorrectedField)
{
    struct Case
    {
        const char* name;
        TRect correction;
        double scaleWidth, scaleHeight;
    };
    // The two elements together span 1000,2000 to 2999,2499, which is 2000 by 500 with both edges
    // counted. The corrected size is right minus left and bottom minus top, without the extra one:
    // "widened" gives (4000 - 1000) / 2000 = 1.5, and "halved" gives 1000 / 2000 and 250 / 500.
    const Case cases[] = {
        {"moved only", {1100, 2050, 3100, 2550}, 1.0, 1.0},
        {"widened", {1000, 2000, 4000, 2500}, 1.5, 1.0},
        {"halved", {1000, 2000, 2000, 2250}, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CorrectedPage design;
        design.AddRect(10, {1000, 2000, 1999, 2499});
        design.AddRect(11, {2000, 2100, 2999, 2300});
        design.AddField(1, QStringLiteral("K_1"), {10, 11});
        TVKD2FieldsCorrect set(&design);
        set.Add(NewCorrect(QStringLiteral("K_1"), c.correction));
        TVKD2IDBasicList entries;
        AddFieldCorrectPositions(design, *design.fields, set, entries);
        const std::vector<Move> moves = Moves(entries);
        ASSERT_EQ(moves.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(moves[i].id, 10 + int(i));
            EXPECT_DOUBLE_EQ(moves[i].scaleWidth, c.scaleWidth);
            EXPECT_DOUBLE_EQ(moves[i].scaleHeight, c.scaleHeight);
            // Both entries carry the corner of the whole field and not of their own element:
            // element 11 begins at 2000,2100 but still reports 1000,2000. Scaling about one common
            // corner keeps the elements of a field in place relative to each other.
            EXPECT_EQ(moves[i].org, (TPoint{1000, 2000}));
            EXPECT_EQ(moves[i].moved, (TPoint{c.correction.Left, c.correction.Top}));
        }
    }
}

// Three things must pass without an entry or a failure: a field without a correction, a correction
// whose symbol no field has, and a linked ID that no element has.
TEST(FieldsCorrect, UncorrectedFieldsAndMissingElementsChangeNothing)
{
    CorrectedPage design;
    design.AddRect(10, {1000, 2000, 1999, 2499});
    design.AddRect(20, {0, 0, 99, 99});
    design.AddField(1, QStringLiteral("K_1"), {10});
    design.AddField(2, QStringLiteral("K_2"), {20}); // no correction
    design.AddField(3, QStringLiteral("K_3"), {77, 10}); // first ID names no element
    TVKD2FieldsCorrect set(&design);
    set.Add(NewCorrect(QStringLiteral("K_1"), {500, 600, 1499, 1099}));
    set.Add(NewCorrect(QStringLiteral("NOFIELD"), {1, 1, 2, 2}));
    set.Add(NewCorrect(QStringLiteral("K_3"), {0, 0, 4000, 4000}));
    TVKD2IDBasicList entries;
    AddFieldCorrectPositions(design, *design.fields, set, entries);
    const std::vector<Move> moves = Moves(entries);
    // Element 10 is linked to both K_1 and K_3, so it gets two entries, in the order of the
    // fields.
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].id, 10);
    EXPECT_EQ(moves[0].org, (TPoint{1000, 2000}));
    EXPECT_EQ(moves[0].moved, (TPoint{500, 600}));
    // The old width is 1999 - 1000 + 1 = 1000 and the new one 1499 - 500 = 999, so a correction
    // with the same corner distances as the element still scales slightly.
    EXPECT_DOUBLE_EQ(moves[0].scaleWidth, 999.0 / 1000.0);
    // The union starts from the correction's own rectangle.
    EXPECT_EQ(moves[1].id, 10);
    // Joining 0,0,4000,4000 with element 10 leaves it unchanged, because the element lies inside
    // it. That gives the corner 0,0 and the old width 4001, against a new width of 4000.
    EXPECT_EQ(moves[1].org, (TPoint{0, 0}));
    EXPECT_DOUBLE_EQ(moves[1].scaleWidth, 4000.0 / 4001.0);
}

// On a form read from its definition: an element is found where the design's own
// look-up finds it (a figure before the pages, the first page before the second), on
// any page, and a field whose element is nowhere is left as it is.
TEST(FieldsCorrect, FindsTheElementsOfAReadFormWhereTheDesignDoes)
{
    TVKD2FormulDesign design;
    TVKD2XMLParser parser;
    // IDs 30 and 11 occur twice with different corners, so the corner in an entry tells which of
    // the two was found. ID 12 is on the second page only, and 77 belongs to field E but to no
    // element.
    parser.SetXML(QStringLiteral(
        "<GRAPH><FD ID=\"1\"><RC ID=\"30\"><R>100,100,199,199</R></RC></FD>"
        "<PD ID=\"2\"><R>0,0,21000,29700</R><RC ID=\"10\"><R>1000,2000,1999,2499</R></RC>"
        "<RC ID=\"30\"><R>5000,5000,5999,5999</R></RC><RC ID=\"11\"><R>7000,7000,7999,7999</R></RC></PD>"
        "<PD ID=\"3\"><R>0,0,21000,29700</R><RC ID=\"11\"><R>9000,9000,9999,9999</R></RC>"
        "<RC ID=\"12\"><R>3000,3000,3999,3499</R></RC></PD>"
        "<FIELDSDEF><SF ID=\"100\"><S>A</S><GID>10</GID></SF><SF ID=\"101\"><S>B</S><GID>30</GID></SF>"
        "<SF ID=\"102\"><S>C</S><GID>11</GID></SF><SF ID=\"103\"><S>D</S><GID>12</GID></SF>"
        "<SF ID=\"104\"><S>E</S><GID>77</GID></SF></FIELDSDEF></GRAPH>"));
    ASSERT_TRUE(design.LoadFromNode(parser, parser.DocumentElement()));
    ASSERT_NE(design.DataFieldsDefinitions(), nullptr);
    ASSERT_EQ(design.DataFieldsDefinitions()->Count(), 5);
    TVKD2FieldsCorrect set(&design);
    // E gets a correction as well, so its absence from the result can come only from its missing
    // element.
    for (const char* symbol : {"A", "B", "C", "D", "E"})
        set.Add(NewCorrect(QString::fromUtf8(symbol), {0, 0, 100, 100}));
    TVKD2IDBasicList entries;
    AddFieldCorrectPositions(design, *design.DataFieldsDefinitions(), set, entries);
    const std::vector<Move> moves = Moves(entries);
    // This has to be an ASSERT: the loop below indexes the four expected rows with the size of
    // moves.
    ASSERT_EQ(moves.size(), 4u);
    const struct
    {
        int id;
        TPoint org;
    } expected[] = {{10, {1000, 2000}}, {30, {100, 100}}, {11, {7000, 7000}}, {12, {3000, 3000}}};
    for (size_t i = 0; i < moves.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(moves[i].id, expected[i].id);
        EXPECT_EQ(moves[i].org, expected[i].org);
        TPaintParams params;
        // Ties the table to the design itself: if the look-up order of GetElementByID changes, the
        // entries have to change with it.
        EXPECT_EQ(moves[i].org, (TPoint{design.GetElementByID(expected[i].id)->GetRect(&params, false).Left,
                                        design.GetElementByID(expected[i].id)->GetRect(&params, false).Top}));
    }
}

// Add answers with the index of the new correction, or -1 when it refuses. The set has no design
// here, and none of these operations needs one.
TEST(FieldsCorrect, AddRefusesNilEmptyAndRepeatedSymbols)
{
    TVKD2FieldsCorrect set(nullptr);
    EXPECT_EQ(set.Add(nullptr), -1);
    TVKD2FieldCorrect* empty = NewCorrect(QString(), {});
    EXPECT_EQ(set.Add(empty), -1);
    delete empty;
    EXPECT_EQ(set.Add(NewCorrect(QStringLiteral("A"), {1, 2, 3, 4})), 0);
    TVKD2FieldCorrect* again = NewCorrect(QStringLiteral("A"), {});
    EXPECT_EQ(set.Add(again), -1);
    delete again;
    // Symbols are compared with regard to case, so "a" may stand beside "A".
    EXPECT_EQ(set.Add(NewCorrect(QStringLiteral("a"), {})), 1);
    // The refused second "A" had an empty rectangle. Finding 1,2,3,4 shows that the refusal left
    // the first one untouched.
    EXPECT_EQ(set.FieldCorrectByFieldSymbol(QStringLiteral("A"))->RectNew(), (TRect{1, 2, 3, 4}));
    EXPECT_TRUE(set.RemoveFieldCorect(set.FieldCorrect(0)));
    EXPECT_EQ(set.Count(), 1);
    EXPECT_EQ(set.FieldCorrectByFieldSymbol(QStringLiteral("A")), nullptr);
}

// The set finds corrections through an index of symbols: every way the set or a
// correction in it changes must show in the next look-up.
TEST(FieldsCorrect, LookUpFollowsEveryChangeOfTheSetAndItsSymbols)
{
    FieldDesign design;
    TVKD2XMLParser parser;
    // Reading lets the symbol A in twice, which Add would refuse. That is the way to get two
    // corrections of one symbol into a set.
    parser.SetXML(QStringLiteral("<FSC ID=\"S1\"><FC S=\"A\"><XY>1,1,1,1</XY></FC>"
                                 "<FC S=\"A\"><XY>2,2,2,2</XY></FC><FC S=\"B\"><XY>3,3,3,3</XY></FC></FSC>"));
    TVKD2FieldsCorrect set(&design);
    ASSERT_TRUE(set.LoadFromNode(parser, parser.DocumentElement()));
    // Gives the left edge of the correction found, or 0 when there is none. The corrections looked
    // up this way therefore need a left edge other than 0.
    const auto rectOf = [&set](const char* symbol) {
        TVKD2CustomFieldCorrect* c = set.FieldCorrectByFieldSymbol(QString::fromUtf8(symbol));
        return c ? c->RectNew().Left : 0;
    };
    ASSERT_EQ(rectOf("A"), 1);

    // Removing the first of two corrections of a symbol shows the second.
    set.RemoveFieldCorect(set.FieldCorrect(0));
    EXPECT_EQ(rectOf("A"), 2);

    // A correction renamed while in the set is found by its new symbol only, and
    // the old symbol may be added again.
    set.FieldCorrect(0)->SetFieldSymbol(QStringLiteral("C"));
    EXPECT_EQ(rectOf("A"), 0);
    EXPECT_EQ(rectOf("C"), 2);
    TVKD2FieldCorrect* repeated = NewCorrect(QStringLiteral("C"), {});
    EXPECT_EQ(set.Add(repeated), -1);
    delete repeated;
    TVKD2FieldCorrect* fresh = NewCorrect(QStringLiteral("A"), {4, 4, 4, 4});
    // The set now holds C, B and the new A, so the index is 2. Accepting it also shows that the
    // rename released the symbol A.
    EXPECT_EQ(set.Add(fresh), 2);
    EXPECT_EQ(rectOf("A"), 4);

    // Assign into a held correction renames it too.
    TVKD2FieldCorrect source(nullptr);
    source.SetFieldSymbol(QStringLiteral("D"));
    source.SetRectNew({5, 5, 5, 5});
    // Index 1 is still B. Assign brings both the symbol and the rectangle of the source, so the
    // look-up must drop B and learn D.
    set.FieldCorrect(1)->Assign(source);
    EXPECT_EQ(rectOf("B"), 0);
    EXPECT_EQ(rectOf("D"), 5);

    // Renaming a correction of another set leaves this one's answers as they were.
    TVKD2FieldsCorrect other(&design);
    other.Add(NewCorrect(QStringLiteral("E"), {}));
    other.FieldCorrect(0)->SetFieldSymbol(QStringLiteral("F"));
    EXPECT_EQ(rectOf("C"), 2);
    EXPECT_EQ(rectOf("E"), 0);

    // Assign from another set, and Clear, replace everything.
    set.Assign(other);
    EXPECT_EQ(rectOf("C"), 0);
    // The copied F has an empty rectangle, for which rectOf would give 0 just as for a missing
    // one, so the pointer is tested instead.
    EXPECT_NE(set.FieldCorrectByFieldSymbol(QStringLiteral("F")), nullptr);
    set.Clear();
    EXPECT_EQ(set.FieldCorrectByFieldSymbol(QStringLiteral("F")), nullptr);
    EXPECT_EQ(set.Add(NewCorrect(QStringLiteral("F"), {6, 6, 6, 6})), 0);
    EXPECT_EQ(rectOf("F"), 6);
}

TEST(FieldsCorrect, IDFallsBackToTheTitle)
{
    TVKD2FieldsCorrect set(nullptr);
    set.SetTitle(QStringLiteral("Druk na formularzu  A4"));
    // Each space becomes one underscore. The two spaces in the title give two underscores and are
    // not joined.
    EXPECT_EQ(set.ID(), QStringLiteral("Druk_na_formularzu__A4"));
    set.SetID(QStringLiteral("X1"));
    EXPECT_EQ(set.ID(), QStringLiteral("X1"));
}

// Symbols may come under the key SYMBOL or S. A misplaced or unknown child is reported to the
// design in order of appearance, but the reading goes on and still returns true.
TEST(FieldsCorrect, ReadingKeepsRepeatedSymbolsAndFindsTheFirst)
{
    FieldDesign design;
    TVKD2XMLParser parser;
    parser.SetXML(QStringLiteral("<FSC ID=\"S1\" TITLE=\"Set\"><FC SYMBOL=\"A\"><XY>1,2,3,4</XY></FC>"
                                 "<FC S=\"A\"><XY>5,6,7,8</XY></FC><FC S=\"B\"><XY>9,10</XY></FC>"
                                 "<PEN/><WHAT/></FSC>"));
    TVKD2FieldsCorrect set(&design);
    EXPECT_TRUE(set.LoadFromNode(parser, parser.DocumentElement()));
    EXPECT_EQ(set.ID(), QStringLiteral("S1"));
    EXPECT_EQ(set.Title(), QStringLiteral("Set"));
    ASSERT_EQ(set.Count(), 3);
    // With two corrections of A in the set, the look-up answers with the one read first.
    EXPECT_EQ(set.FieldCorrectByFieldSymbol(QStringLiteral("A"))->RectNew(), (TRect{1, 2, 3, 4}));
    // Two values leave right and bottom at 0.
    EXPECT_EQ(set.FieldCorrectByFieldSymbol(QStringLiteral("B"))->RectNew(), (TRect{9, 10, 0, 0}));
    EXPECT_EQ(
        design.errors,
        QStringList({QStringLiteral("Niewłaściwe miejsce elementu PEN."), QStringLiteral("Nieznany element WHAT.")}));
}

TEST(FieldsCorrect, AssignCopiesIDTitleAndCorrections)
{
    TVKD2FieldsCorrect source(nullptr);
    source.SetID(QStringLiteral("S"));
    source.SetTitle(QStringLiteral("T"));
    source.Add(NewCorrect(QStringLiteral("A"), {1, 2, 3, 4}));
    TVKD2FieldsCorrect dest(nullptr);
    dest.Add(NewCorrect(QStringLiteral("OLD"), {}));
    dest.Assign(source);
    EXPECT_EQ(dest.ID(), QStringLiteral("S"));
    EXPECT_EQ(dest.Title(), QStringLiteral("T"));
    ASSERT_EQ(dest.Count(), 1);
    // Assign makes new corrections, so the two sets share no objects and each can free its own.
    EXPECT_NE(dest.FieldCorrect(0), source.FieldCorrect(0));
    EXPECT_EQ(dest.FieldCorrect(0)->RectNew(), (TRect{1, 2, 3, 4}));
    // FieldCorrect returns a base class pointer, so the cast checks that the copy kept its
    // concrete class.
    EXPECT_NE(dynamic_cast<TVKD2FieldCorrect*>(dest.FieldCorrect(0)), nullptr);
}

TEST(FieldsCorrect, ListCountsByFormAndFindsByID)
{
    FieldDesign design;
    FieldDesign other;
    // With another version this design counts as a different form, so each set is counted under
    // its own version.
    other.version = QStringLiteral("22");
    TVKD2FieldsCorrectList list;
    auto* a = new TVKD2FieldsCorrect(&design);
    a->SetTitle(QStringLiteral("a b"));
    auto* b = new TVKD2FieldsCorrect(&other);
    b->SetID(QStringLiteral("a_b"));
    EXPECT_EQ(list.Add(a), 0);
    EXPECT_EQ(list.Add(b), 1);
    EXPECT_EQ(list.Count(QStringLiteral("PIT-37"), QStringLiteral("21")), 1);
    EXPECT_EQ(list.Count(QStringLiteral("PIT-37"), QStringLiteral("22")), 1);
    // Both sets answer to the ID "a_b": the first through its title "a b", the second because it
    // was set. The first in the list wins.
    EXPECT_EQ(list.FieldsCorrectByID(QStringLiteral("a_b")), a);
    // The look-up compares IDs, so the title as written finds nothing.
    EXPECT_EQ(list.FieldsCorrectByID(QStringLiteral("a b")), nullptr);
    EXPECT_EQ(list.IndexOf(b), 1);
    // Remove returns the index the set had, and -1 once it is no longer in the list.
    EXPECT_EQ(list.Remove(a), 0);
    EXPECT_EQ(list.Remove(a), -1);
    EXPECT_EQ(list.Count(), 1);
    list.Clear();
}

TEST(FieldsCorrect, UserListIsOneForTheProcess)
{
    TVKD2FieldsCorrectList& list = UserFieldsCorrectList();
    EXPECT_EQ(&list, &UserFieldsCorrectList());
    list.Add(new TVKD2FieldsCorrect(nullptr));
    EXPECT_EQ(UserFieldsCorrectList().Count(), 1);
    // The list is fetched again after this call, not read through the earlier reference, which
    // need not be valid any more. Freeing also leaves an empty list for tests that run later in
    // the same process.
    FreeUserFieldsCorrectList();
    EXPECT_EQ(UserFieldsCorrectList().Count(), 0);
}
