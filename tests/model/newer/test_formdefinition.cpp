/*
 * Checks how a form definition, its composites, layers and field container behave as elements are
 * added, looked up, renamed and removed. Make creates an object and leaves a reference in the
 * holder list it is given, Add links a child to its parent, and Value hands over a named value and
 * gives back a result code. TFormFixture supplies a definition with its drawing and fields; the
 * fixture tests that look up by ID build the tree first and then call RegisterAll, because the
 * definition answers from its index. The composite tests look up by walking the tree and need no
 * registration.
 */
#include "builders.h"

#include <gtest/gtest.h>

#include <thread>

using namespace model;
using namespace builders;

namespace {

TEST(FormDefinition, ByIdIndexAnswersRightElementsAfterRemovals)
{
    TFormFixture f;
    auto* page = Make<TVKD5DefinicjaRysunkuStrony>(f.keep, 1);
    Add(f.drawing, page);
    std::vector<TVKD5Label*> labels;
    // Removing 20 and 40 below leaves 30 and 50 behind removed neighbours, so an index that kept
    // old positions would answer with the wrong label for them.
    for (int32_t id : {10, 20, 30, 40, 50}) {
        labels.push_back(Make<TVKD5Label>(f.keep, id));
        Add(page, labels.back());
    }
    f.RegisterAll();
    // Taken after registration because the count covers more than the labels, at least the page;
    // the checks below compare differences with it.
    const int32_t before = f.def->AllElementsCount();

    EXPECT_GE(f.def->RemoveElement(labels[1]->AsElement()), 0);
    EXPECT_GE(f.def->RemoveElement(labels[3]->AsElement()), 0);
    EXPECT_EQ(f.def->AllElementsCount(), before - 2);
    // Removal through the definition also takes the label out of the page that holds it: 5 - 2 =
    // 3.
    EXPECT_EQ(page->ElementyCount(), 3);

    // A removed ID must give an empty answer, which ObjectAs turns into nullptr, and not the
    // element that moved into its place.
    const std::pair<int32_t, TVKD5Label*> expected[] = {
        {10, labels[0]}, {20, nullptr}, {30, labels[2]}, {40, nullptr}, {50, labels[4]}};
    for (const auto& [id, label] : expected) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ObjectAs<TVKD5Label>(f.def->FindByID(id)), label);
    }
    EXPECT_EQ(ObjectAs<TVKD5DefinicjaRysunkuStrony>(f.def->FindByID(1)), page);

    // Registering an element again gives its position and changes nothing.
    const int32_t position = f.def->AddElement(labels[4]->AsElement());
    EXPECT_EQ(f.def->AddElement(labels[4]->AsElement()), position);
    EXPECT_EQ(f.def->AllElementsCount(), before - 2);

    std::vector<Holder> keep;
    auto* stranger = Make<TVKD5Label>(keep, 60);
    // -1 reports an element that was not found, whether it is unknown or null, so the successful
    // removals above are checked with >= 0.
    EXPECT_EQ(f.def->RemoveElement(stranger->AsElement()), -1);
    EXPECT_EQ(f.def->RemoveElement(nullptr), -1);
}

TEST(FormDefinition, ElementOfAnIdRegisteredLastAnswersUntilItIsRemoved)
{
    TFormFixture f;
    auto* page = Make<TVKD5DefinicjaRysunkuStrony>(f.keep, 1);
    Add(f.drawing, page);
    auto* first = Make<TVKD5Label>(f.keep, 7);
    auto* other = Make<TVKD5Label>(f.keep, 8);
    auto* second = Make<TVKD5Label>(f.keep, 7);
    for (TVKD5Label* label : {first, other, second})
        Add(page, label);
    // Two labels share the ID 7. Registration follows the order in the page, so second comes last
    // and hides first in the index without pushing it out.
    f.RegisterAll();

    EXPECT_EQ(ObjectAs<TVKD5Label>(f.def->FindByID(7)), second);
    // Taking out the visible holder of 7 has to bring the earlier one back, not leave the ID
    // without an answer.
    EXPECT_GE(f.def->RemoveElement(second->AsElement()), 0);
    EXPECT_EQ(ObjectAs<TVKD5Label>(f.def->FindByID(7)), first);
    EXPECT_EQ(ObjectAs<TVKD5Label>(f.def->FindByID(8)), other);
    // The index keeps the ID an element had when it was registered.
    other->SetID(9);
    // first was registered ahead of other, so its removal can shift other's position. The lookup
    // by 8 must survive that even though other's own ID now reads 9; an index that looked up the
    // current ID on removal would go wrong here.
    EXPECT_GE(f.def->RemoveElement(first->AsElement()), 0);
    EXPECT_FALSE(f.def->FindByID(7));
    EXPECT_EQ(ObjectAs<TVKD5Label>(f.def->FindByID(8)), other);
    EXPECT_FALSE(f.def->FindByID(9));
}

TEST(FormDefinition, IdZeroIsNeverIndexedButAPlainElementAnswersToIt)
{
    TFormFixture f;
    std::vector<Holder> keep;
    // Made without an ID, so its ID stays 0.
    auto* label = Make<TVKD5Label>(keep);
    Add(f.drawing, label);
    f.RegisterAll();
    // For the definition 0 means that there is no ID, so the registered label is not found. A
    // plain element just compares the number with its own ID, and there 0 matches.
    EXPECT_FALSE(f.def->FindByID(0));
    EXPECT_EQ(ObjectAs<TVKD5Label>(label->FindByID(0)), label);
    EXPECT_FALSE(label->FindByID(1));
}

TEST(FormDefinition, NewIdFollowsTheLargestLoadedId)
{
    TFormFixture f;
    f.def->SetMaxID(120);
    // The maximum is raised before it is returned, so 120 gives 121, and the second call gives 122
    // without any element having been registered under 121.
    EXPECT_EQ(f.def->NewID(), 121);
    EXPECT_EQ(f.def->NewID(), 122);
}

TEST(FormDefinition, DefaultPageNumbersReachPageDrawingsBeforeOrAfterTheDrawing)
{
    // Both orders must end alike: numbers that come first have to wait for the drawing, and
    // numbers that come later have to reach pages already in place.
    for (bool pagesFirst : {true, false}) {
        SCOPED_TRACE(pagesFirst ? "DP before GRAPHICS" : "DP after GRAPHICS");
        std::vector<Holder> keep;
        auto* def = Make<TVKD5DefinicjaFormularza>(keep);
        auto* drawing = Make<TVKD5DefinicjaRysunkuFormularza>(keep);
        auto* page3 = Make<TVKD5DefinicjaRysunkuStrony>(keep, 3);
        auto* page7 = Make<TVKD5DefinicjaRysunkuStrony>(keep, 7);
        auto* figure = Make<TVKD5Figure>(keep, 5);
        Add(drawing, page3);
        Add(drawing, page7);
        Add(drawing, figure);
        // Each quoted pair is an element ID and a page number, so "3,1" makes the page drawing
        // with ID 3 page 1. The pair "5,9" names a figure, which has no page number to set.
        const Holder dp = Text(QStringLiteral("\"3,1\",\"7,2\",\"5,9\""));
        if (pagesFirst) {
            EXPECT_EQ(Value(def, QStringLiteral("DP"), dp), 0);
        }
        Add(def, drawing, QStringLiteral("GRAPHICS"));
        if (!pagesFirst) {
            EXPECT_EQ(Value(def, QStringLiteral("DEFPAGESNUM"), dp), 0);
        }
        EXPECT_EQ(page3->GetPageNumber(), 1);
        EXPECT_EQ(page7->GetPageNumber(), 2);
        // The pairs are kept in the form ID=number and in their given order, including the one for
        // ID 5 that no page took.
        EXPECT_EQ(def->DefPagesNum(), (QStringList{"3=1", "7=2", "5=9"}));
        EXPECT_EQ(def->ElementyCount(), 1); // the drawing is also a child
    }
}

TEST(FormDefinition, ReadsHeaderValues)
{
    struct Case
    {
        const char* name;
        Holder value;
        int32_t result;
    };
    std::vector<Holder> keep;
    auto* def = Make<TVKD5DefinicjaFormularza>(keep);
    EXPECT_EQ(def->GetDefaultDecimalChar(), u',');
    EXPECT_EQ(def->GetDefaultThousadChar(), u'.');
    EXPECT_EQ(def->GetDefaultDateChar(), u'-');
    EXPECT_EQ(def->GetDefaultDateFormat(), "dd-MM-yyyy");

    // A result of 0 has two meanings here: a recognised value was stored, or an unknown one became
    // the child at position 0. The child count checked below tells them apart. DC with an integer
    // is not taken as the decimal character, since the holder kind must fit as well as the name,
    // so it lands at position 1. The order of the last two rows therefore matters.
    const Case cases[] = {
        {"DC", Text(""), 0},        {"THOUSANDCHAR", Text(" x"), 0}, {"DTC", Text("/"), 0},   {"DTF", Text(""), 0},
        {"C", Text("Zeznanie"), 0}, {"SC", Text("PIT-37 (28)"), 0},  {"FFS", Text("PIT"), 0}, {"FV", Int(7), 0},
        {"TV", Int(2), 0},          {"UNKNOWN", Int(1), 0},          {"DC", Int(1), 1}, // appended as children, at 0
                                                                                        // and 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Value(def, QString::fromLatin1(c.name), c.value), c.result);
    }
    EXPECT_EQ(def->GetDefaultDecimalChar(), u','); // an empty text keeps the default
    // Only the first character of " x" counts, and the blank is not trimmed away.
    EXPECT_EQ(def->GetDefaultThousadChar(), u' ');
    EXPECT_EQ(def->GetDefaultDateChar(), u'/');
    EXPECT_EQ(def->GetDefaultDateFormat(), "dd-MM-yyyy");
    EXPECT_EQ(def->GetCaption(), "Zeznanie");
    EXPECT_EQ(def->GetShortCaption(), "PIT-37 (28)");
    EXPECT_EQ(def->GetFamilySymbol(), "PIT");
    EXPECT_EQ(def->GetFormulInternalVersion(), 7);
    // TV was given as 2, which does not switch the flag on; the 1 given below does.
    EXPECT_FALSE(def->GetFormulTestVersion());
    // Unrecognised values become children, as in every composite.
    EXPECT_EQ(def->ElementyCount(), 2);

    // The long names reach the same properties as DC and TV. A text of several characters gives
    // its first one.
    Value(def, QStringLiteral("DECIMALCHAR"), Text("ab"));
    Value(def, QStringLiteral("TESTVERSION"), Int(1));
    EXPECT_EQ(def->GetDefaultDecimalChar(), u'a');
    EXPECT_TRUE(def->GetFormulTestVersion());

    EXPECT_TRUE(def->AddAttribute(QStringLiteral("S"), QStringLiteral("PIT-37")));
    EXPECT_TRUE(def->AddAttribute(QStringLiteral("VERSION"), QStringLiteral("28")));
    // The # marks a hexadecimal number: 1F is 1 * 16 + 15 = 31. The bare "1a" that follows is
    // refused and must leave this ID alone.
    EXPECT_TRUE(def->AddAttribute(QStringLiteral("ID"), QStringLiteral("#1F")));
    EXPECT_FALSE(def->AddAttribute(QStringLiteral("ID"), QStringLiteral("1a")));
    EXPECT_FALSE(def->AddAttribute(QStringLiteral("s"), QStringLiteral("exact names only")));
    EXPECT_EQ(def->GetSymbol(), "PIT-37");
    EXPECT_EQ(def->GetVersion(), "28");
    EXPECT_EQ(def->GetID(), 31);
}

TEST(FormDefinition, HeaderCaptionForErrors)
{
    struct Case
    {
        const char* family;
        const char* shortCaption;
        const char* expected;
    };
    // A family symbol wins over the short caption. Without one, the caption is cut before the
    // parenthesis, and the blank in front of it stays, as in "[PIT-37 ]". A parenthesis in first
    // or second place does not cut, so "(x)" and "A(1)" stay whole. With nothing given, the
    // brackets remain empty.
    const Case cases[] = {
        {"", "PIT-37 (28)", "[PIT-37 ]"}, {"", "A(1)", "[A(1)]"},          {"", "(x)", "[(x)]"},
        {"", "VAT-7", "[VAT-7]"},         {"PIT", "PIT-37 (28)", "[PIT]"}, {"", "", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortCaption);
        std::vector<Holder> keep;
        auto* def = Make<TVKD5DefinicjaFormularza>(keep);
        Value(def, QStringLiteral("FFSC"), Text(QString::fromUtf8(c.family)));
        Value(def, QStringLiteral("SC"), Text(QString::fromUtf8(c.shortCaption)));
        EXPECT_EQ(def->GetHeaderCaptionForErr(), QString::fromUtf8(c.expected));
    }
}

TEST(FormDefinition, LiveListFollowsCreationAndDestruction)
{
    // Other definitions may be alive already, so positions and sizes are counted from here and not
    // from 0.
    const size_t before = LiveDefinitions().size();
    IntfPtr<IVKD5DefinicjaFormularza> first(core::New<TVKD5DefinicjaFormularza>()->AsDefinition());
    IntfPtr<IVKD5DefinicjaFormularza> second(core::New<TVKD5DefinicjaFormularza>()->AsDefinition());
    ASSERT_EQ(LiveDefinitions().size(), before + 2);
    EXPECT_EQ(LiveDefinitions()[before], ObjectAs<TVKD5DefinicjaFormularza>(first));
    EXPECT_EQ(LiveDefinitions()[before + 1], ObjectAs<TVKD5DefinicjaFormularza>(second));
    // This drops the only reference and destroys the definition. The list closes the gap and keeps
    // the order of creation, so second moves from before + 1 to before.
    first = nullptr;
    ASSERT_EQ(LiveDefinitions().size(), before + 1);
    EXPECT_EQ(LiveDefinitions()[before], ObjectAs<TVKD5DefinicjaFormularza>(second));
}

TEST(FormDefinitionDeathTest, LiveListIsTouchedOnTheMainThreadOnly)
{
    // The statement starts a thread, so the child process should run the test binary afresh
    // instead of going on from a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern is matched against what the dying process writes to stderr, which ties the death
    // to the registration and not to some other abort.
    EXPECT_DEATH(
        {
            std::thread worker([] { IntfPtr<TVKD5DefinicjaFormularza> def(core::New<TVKD5DefinicjaFormularza>()); });
            worker.join();
        },
        "RegisterLiveDefinition.*called outside the main thread");
}

TEST(Composite, SurvivingChildrenLoseTheirParentWithTheComposite)
{
    std::vector<Holder> children;
    IntfPtr<IVKD5DefinicjaFormularza> def(core::New<TVKD5DefinicjaFormularza>()->AsDefinition());
    auto* drawing = Make<TVKD5DefinicjaRysunkuFormularza>(children);
    auto* label = Make<TVKD5Label>(children, 4);
    {
        // The figure is held in a list of its own, so that it can die at the end of this block
        // while drawing and label live on in children.
        std::vector<Holder> keepFigure;
        auto* figure = Make<TVKD5Figure>(keepFigure);
        Add(ObjectAs<TVKD5DefinicjaFormularza>(def), drawing);
        Add(drawing, figure);
        Add(figure, label);
        // The label sits three levels down, below figure and drawing, and still finds the
        // definition at the top.
        EXPECT_EQ(label->DefinicjaFormularza(), ObjectAs<TVKD5DefinicjaFormularza>(def));
        // With the figure out of the drawing, keepFigure holds it alone, and the closing brace
        // destroys it.
        drawing->RemoveElement(figure->AsElement());
    }
    // The label outlives its parent, so the dying figure must clear the link; a stale pointer
    // would lead into freed memory. The way up to the definition is cut with it.
    EXPECT_EQ(label->Parent(), nullptr);
    EXPECT_EQ(label->DefinicjaFormularza(), nullptr);
    def = nullptr;
    EXPECT_EQ(drawing->Parent(), nullptr);
}

TEST(Composite, RemovesFromNestedCompositesOfBothKinds)
{
    std::vector<Holder> keep;
    // A plain composite on the outside with graphic ones inside, so both lookup and removal have
    // to cross from one kind to the other.
    auto* sections = Make<TVKD5ElementZlozony>(keep);
    auto* page = Make<TVKD5DefinicjaRysunkuStrony>(keep, 1);
    auto* figure = Make<TVKD5Figure>(keep, 2);
    auto* a = Make<TVKD5Label>(keep, 3);
    auto* b = Make<TVKD5Label>(keep, 4);
    Add(sections, page);
    Add(page, a);
    Add(page, figure);
    Add(figure, b);
    EXPECT_EQ(ObjectAs<TVKD5Label>(sections->FindByID(4)), b);
    EXPECT_EQ(sections->RemoveElement(b->AsElement()), 0); // its position in the figure
    EXPECT_EQ(figure->ElementyCount(), 0);
    EXPECT_EQ(sections->RemoveElement(a->AsElement()), 0);
    // The label is gone from the page by now, so a second removal finds nothing in the whole tree.
    EXPECT_EQ(sections->RemoveElement(a->AsElement()), -1);
    EXPECT_FALSE(sections->FindByID(4));
    EXPECT_EQ(b->Parent(), figure); // the removed element keeps its parent link
}

TEST(Layer, ReadsCaptionAndLastSymbol)
{
    std::vector<Holder> keep;
    auto* layer = Make<TVKD5Layer>(keep);
    EXPECT_EQ(Value(layer, QStringLiteral("CP"), Text("Opisy")), 0);
    EXPECT_EQ(Value(layer, QStringLiteral("S"), Text("a")), 0);
    // S and SYMBOL set the same property, so the later value replaces the earlier one.
    EXPECT_EQ(Value(layer, QStringLiteral("SYMBOL"), Text("b")), 0);
    // A layer has no children to take an unknown value, so it refuses it with -1 where a
    // definition would append it.
    EXPECT_EQ(Value(layer, QStringLiteral("COLOR"), Int(1)), -1);
    EXPECT_EQ(layer->GetCaption(), "Opisy");
    EXPECT_EQ(layer->GetSymbol(), "b");
}

TEST(Drawing, HandsContainersToTheDefinitionAndFindsLayersExactly)
{
    std::vector<Holder> keep;
    auto* def = Make<TVKD5DefinicjaFormularza>(keep);
    auto* drawing = Make<TVKD5DefinicjaRysunkuFormularza>(keep);
    Add(def, drawing, QStringLiteral("GRAPHICS"));
    auto* fields = Make<TVKD5DefinicjaPolDanych>(keep);
    // The drawing passes the container up to the definition, so it must already belong to one, and
    // its own child count stays 0.
    EXPECT_EQ(Add(drawing, fields, QStringLiteral("FIELDSDEF")), 0);
    EXPECT_EQ(def->FieldDefinitions(), fields);
    EXPECT_EQ(drawing->ElementyCount(), 0);
    // Removal takes the same route: asked of the drawing, it clears the container held by the
    // definition.
    EXPECT_EQ(drawing->RemoveElement(fields->AsElement()), 0);
    EXPECT_EQ(def->FieldDefinitions(), nullptr);

    auto* cf = Make<TVKD5Layer>(keep);
    Value(cf, QStringLiteral("S"), Text("cf"));
    drawing->AssignLayers({IntfPtr<IVKD5Layer>(static_cast<IVKD5Layer*>(cf))});
    EXPECT_EQ(drawing->LayerCount(), 1);
    EXPECT_TRUE(drawing->LayerBySymbol(QStringLiteral("cf")));
    EXPECT_FALSE(drawing->LayerBySymbol(QStringLiteral("CF")));
}

TEST(FieldContainer, SymbolIndexStaysTrueOnAddRemoveAndRename)
{
    TFormFixture f;
    // Fields of different classes share one symbol index, and two of them claim "A".
    auto* a1 = f.Field<TVKD5StringField>(QStringLiteral("A"));
    auto* b = f.Field<TVKD5FloatField>(QStringLiteral("B"));
    auto* a2 = f.Field<TVKD5OrdinalField>(QStringLiteral("A"));
    auto find = [&](const char* symbol) { return f.fields->FieldBySymbol(QString::fromLatin1(symbol)); };
    EXPECT_EQ(find("A"), a1); // the first of a symbol answers
    EXPECT_EQ(find("B"), b);
    EXPECT_EQ(find("a"), nullptr);
    EXPECT_EQ(ObjectAs<TVKD5DefinicjaPolaDanych>(f.fields->FindBySymbol(QStringLiteral("B"))), b);

    // Only the first field with the symbol goes, so a2 takes over and 3 - 1 = 2 fields remain.
    f.fields->RemoveBySymbol(QStringLiteral("A"));
    EXPECT_EQ(find("A"), a2);
    EXPECT_EQ(f.fields->ElementyCount(), 2);

    // The symbol changes on the field and not through the container, yet the index has to follow:
    // the old name must stop answering and the new one must start.
    b->SetSymbol(QStringLiteral("C"));
    EXPECT_EQ(find("B"), nullptr);
    EXPECT_EQ(find("C"), b);

    EXPECT_GE(f.fields->RemoveElement(a2->AsElement()), 0);
    EXPECT_EQ(find("A"), nullptr);
    // A symbol whose last field was removed must be free for use again.
    auto* a3 = f.Field<TVKD5DateField>(QStringLiteral("A"));
    EXPECT_EQ(find("A"), a3);
    // An unknown symbol changes nothing: b and a3 are still there.
    f.fields->RemoveBySymbol(QStringLiteral("missing"));
    EXPECT_EQ(f.fields->ElementyCount(), 2);
}

} // namespace
