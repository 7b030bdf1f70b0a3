/*
 * Checks a tree of named sections in both of its text forms: paths split at backslashes, and
 * nested SE tags that are written out and read back. Most cases build a tree, fold it into one
 * string with Shape and compare that string, while Depth measures trees too deep for a recursive
 * walk. Other cases follow the reference counts: the tree owns its sections, a counted pointer can
 * keep a branch alive, and a branch that outlives its parent must lose its pointer to it. The
 * largest inputs test the depth limit and the reading time.
 */
#include "core/lists/stringlistintf.h"
#include "store/sections/formsection.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

using store::TFormSection_ver1_0;

namespace {

using SectionRoot = platform::IntfPtr<TFormSection_ver1_0>;

SectionRoot NewRoot()
{
    return SectionRoot(core::New<TFormSection_ver1_0>());
}

// The tree as "name[sym,sym](children)" for one comparison per case.
QString Shape(const TFormSection_ver1_0* s)
{
    // A root has an empty name, so the shape of a whole tree starts straight with the parenthesis.
    QString text = s->GetName();
    if (!s->Symbols().isEmpty())
        text += u'[' + s->Symbols().join(u',') + u']';
    QStringList children;
    // GetSubSectionObject answers null past the last child, and that ends the loop without asking
    // for the count. Shape calls itself once per level, so give it shallow trees only; Depth is
    // there for the deep ones.
    for (int32_t i = 0; TFormSection_ver1_0* child = s->GetSubSectionObject(i); ++i)
        children << Shape(child);
    if (!children.isEmpty())
        text += u'(' + children.join(u' ') + u')';
    return text;
}

// How many levels lie below s at the deepest (walked without recursion).
int Depth(const TFormSection_ver1_0* s)
{
    int deepest = 0;
    // The vector serves as a stack of sections still to visit, each with its level. The start
    // counts as level 0, so a root holding A, which holds B, gives 2.
    std::vector<std::pair<const TFormSection_ver1_0*, int>> pending{{s, 0}};
    while (!pending.empty()) {
        // The pair is copied, not bound by reference, because pop_back destroys the element on the
        // next line.
        const auto [section, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (int32_t i = 0; const TFormSection_ver1_0* child = section->GetSubSectionObject(i); ++i)
            pending.emplace_back(child, depth + 1);
    }
    return deepest;
}

// For strings returned by the interface, which the caller owns. The text is taken out before the
// free, and the pointer must not be used again afterwards.
QString Taken(interfaces::TWideStr s)
{
    const QString text = platform::FromWide(s);
    FzWideStrFree(s);
    return text;
}

TEST(FormSection, AddSectionPathNestsAtBackslashesAndAttachesSymbols)
{
    struct Row
    {
        const char16_t* path;
        const char16_t* shape;
    };
    // The path is cut at backslashes first, then each piece at "#". So "A#x\\B#y,z" gives A with
    // symbol x and, inside it, B with symbols y and z. Symbols run up to a second "#", which drops
    // "ignored", and quotes let one symbol hold a space.
    const Row rows[] = {
        {u"PIT", u"(PIT)"},
        {u"PIT\\Roczne\\2024", u"(PIT(Roczne(2024)))"},
        {u"VAT#VAT-7,VAT-7K", u"(VAT[VAT-7,VAT-7K])"},
        {u"VAT#VAT-7#ignored", u"(VAT[VAT-7])"},
        {u"VAT#", u"(VAT)"},
        {u"A#x\\B#y,z", u"(A[x](B[y,z]))"},
        {u"#\"a b\",c", u"([a b,c])"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QString::fromUtf16(row.path).toStdString());
        SectionRoot root = NewRoot();
        // For "PIT\\Roczne\\2024" the call answers PIT, not 2024; a caller who wants the deepest
        // section has to walk down from there.
        TFormSection_ver1_0* added = root->AddSectionPath(QString::fromUtf16(row.path));
        EXPECT_EQ(root->GetSubSectionObject(0), added) << "the uppermost new section is returned";
        EXPECT_EQ(added->Parent(), root.Get());
        EXPECT_EQ(Shape(root.Get()), QString::fromUtf16(row.shape));
    }
}

TEST(FormSection, WritesNestedTagsWithoutSymbolsOrSeparators)
{
    SectionRoot root = NewRoot();
    // The symbols s1 and s2 are part of the tree but do not reach the written text, so a round
    // trip through AsString loses them.
    root->AddSectionPath(u"A#s1,s2\\A1"_qs);
    root->AddSectionPath(u"B"_qs);
    EXPECT_EQ(root->AsString(), u"<SE>A<SE>A1</SE></SE><SE>B</SE>"_qs);
    // The root writes no tag for itself, so an empty tree gives an empty text.
    EXPECT_EQ(NewRoot()->AsString(), QString());
}

TEST(FormSection, ReadsWhatItWritesAndAppends)
{
    const QString text = u"<SE>A<SE>A1</SE><SE>A2<SE>A21</SE></SE></SE><SE>B</SE>"_qs;
    SectionRoot root = NewRoot();
    root->SetAsString(text);
    EXPECT_EQ(Shape(root.Get()), u"(A(A1 A2(A21)) B)"_qs);
    EXPECT_EQ(root->AsString(), text);

    root->SetAsString(u"<SE>C</SE>"_qs);
    EXPECT_EQ(Shape(root.Get()), u"(A(A1 A2(A21)) B C)"_qs) << "reading does not clear";
    // An empty text is no request to clear: the three sections A, B and C stay.
    root->SetAsString(QString());
    EXPECT_EQ(root->SubSectionCount(), 3);
}

TEST(FormSection, ReadingFollowsTheTagsBackslashesAndSymbols)
{
    struct Row
    {
        const char16_t* text;
        const char16_t* shape;
    };
    // Traced for the second row: A is opened, the backslash opens B inside it, and the first
    // closing tag climbs from B to A. C therefore opens inside A and closes back to A, the next
    // closing tag climbs to the root, and D lands beside A.
    const Row rows[] = {
        // Two nested tags leave the root current: C lands beside A.
        {u"<SE>A<SE>B</SE></SE><SE>C</SE>", u"(A(B) C)"},
        // A backslash makes the rest a child and the current section; "</SE>" climbs one level.
        {u"<SE>A\\B</SE><SE>C</SE></SE><SE>D</SE>", u"(A(B C) D)"},
        {u"<SE>V#x,y</SE>", u"(V[x,y])"},
        // Text that is neither a tag nor a backslash ends the reading.
        {u"<SE>A</SE>junk<SE>B</SE>", u"(A)"},
        // A name without any delimiter after it gives an unnamed section (shown empty), then stop.
        {u"<SE>A</SE><SE>dangling", u"(A )"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QString::fromUtf16(row.text).toStdString());
        SectionRoot root = NewRoot();
        root->SetAsString(QString::fromUtf16(row.text));
        EXPECT_EQ(Shape(root.Get()), QString::fromUtf16(row.shape));
    }
}

TEST(FormSection, EveryNameSurvivesTheRoundTrip)
{
    // Module group names arrive through AddSectionPath, where "\\" and "#" are structure;
    // everything else in them is a name and must come back from the written text.
    const QString names[] = {u"a<SE>b"_qs, u"x</SE>y"_qs, u"two\r\nlines"_qs, u"&amp; stays"_qs,
                             u"Zażółć, \"gęślą\" <b>"_qs};
    SectionRoot root = NewRoot();
    // AddSectionPath returns the uppermost new section, so the second call puts "child" below the
    // section with the odd name, not beside it.
    for (const QString& name : names)
        root->AddSectionPath(name)->AddSectionPath(u"child"_qs);
    const QString written = root->AsString();
    EXPECT_FALSE(written.contains(u'\r') || written.contains(u'\n')) << "one line";
    SectionRoot again = NewRoot();
    again->SetAsString(written);
    // This must stop the test on failure, because the loop below indexes names by the number of
    // sections read back.
    ASSERT_EQ(again->SubSectionCount(), int32_t(std::size(names)));
    for (int32_t i = 0; i < again->SubSectionCount(); ++i) {
        EXPECT_EQ(again->GetSubSectionObject(i)->GetName(), names[i]);
        EXPECT_EQ(Shape(again->GetSubSectionObject(i)), Shape(root->GetSubSectionObject(i)));
    }
    EXPECT_EQ(again->AsString(), written);

    // A name that holds "\\" or "#" (one read back from the text) is written escaped too.
    SectionRoot odd = NewRoot();
    // The section is made from tagged text because AddSectionPath would split this name at the
    // backslash and take "num" for a symbol.
    odd->SetAsString(u"<SE>"_qs + store::EscapeSectionName(u"back\\slash#num"_qs) + u"</SE>"_qs);
    EXPECT_EQ(Shape(odd.Get()), u"(back\\slash#num)"_qs);
    SectionRoot oddAgain = NewRoot();
    oddAgain->SetAsString(odd->AsString());
    EXPECT_EQ(Shape(oddAgain.Get()), u"(back\\slash#num)"_qs);

    // Three texts that must pass unchanged: an ampersand inside a word, an entity that is not
    // known, and a known one without its closing semicolon.
    EXPECT_EQ(store::UnescapeSectionName(u"R&D &x; &amp"), u"R&D &x; &amp"_qs) << "an unknown & stays";
}

TEST(FormSection, BinaryOperationsAnswerOutOfRangeWithNothing)
{
    SectionRoot root = NewRoot();
    TFormSection_ver1_0* v = root->AddSectionPath(u"V#a,b"_qs);
    EXPECT_EQ(v->SymbolCount(), 2);
    EXPECT_EQ(Taken(v->Get_Symbol(1)), u"b"_qs);
    EXPECT_EQ(v->Get_Symbol(5), nullptr);
    EXPECT_EQ(v->Get_Symbol(-1), nullptr);
    EXPECT_EQ(root->Get_Subsections(-1), nullptr);
    EXPECT_EQ(root->Get_Subsections(1), nullptr);
    EXPECT_EQ(root->GetSubSectionObject(1), nullptr);
    // The answer is a null pointer, not an empty string, so callers across the interface have to
    // check for it.
    EXPECT_EQ(root->Name(), nullptr) << "a root has no name";

    // Get_Subsections hands out a counted reference that must be released, unlike
    // GetSubSectionObject and AddSectionPath, whose plain pointers are not counted.
    interfaces::IFormSection_ver1_0* child = root->Get_Subsections(0);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(Taken(child->Name()), u"V"_qs);
    // One reference belongs to the tree and one to child; v itself adds none.
    EXPECT_EQ(v->RefCount(), 2) << "the caller receives a reference";
    child->_Release();

    void* queried = nullptr;
    // A successful query adds a reference too, so the result is released at once to keep the count
    // balanced.
    EXPECT_EQ(v->QueryInterface(interfaces::IFormSection_ver1_0::IID, &queried), platform::S_OK);
    static_cast<interfaces::IFormSection_ver1_0*>(queried)->_Release();
}

TEST(FormSection, ClearKeepsNameAndSymbolsAndOrphansHeldChildren)
{
    SectionRoot root = NewRoot();
    TFormSection_ver1_0* a = root->AddSectionPath(u"A#s\\B"_qs);
    // Without this counted pointer Clear would free B, and the check of its parent below would
    // read freed memory.
    platform::IntfPtr<TFormSection_ver1_0> held(a->GetSubSectionObject(0));
    a->Clear();
    EXPECT_EQ(a->SubSectionCount(), 0);
    EXPECT_EQ(a->GetName(), u"A"_qs);
    EXPECT_EQ(a->Symbols(), QStringList{u"s"_qs});
    EXPECT_EQ(held->Parent(), nullptr) << "a held child never points at a parent that let it go";

    // X has no holder but the root and goes away with it, while Y survives through this pointer. Y
    // must then forget X, although nobody called Clear on X.
    platform::IntfPtr<TFormSection_ver1_0> grandchild(root->AddSectionPath(u"X\\Y"_qs)->GetSubSectionObject(0));
    root.Reset();
    EXPECT_EQ(grandchild->Parent(), nullptr);
}

TEST(FormSection, NestingFromOutsideStopsAtTheDepthLimit)
{
    // Each "<SE>a\\a</SE>" goes one level deeper: the tree is read down to the limit and
    // no further, and it is written, read back and freed as any other.
    QString text = u"<SE>r"_qs;
    // The opening tag and the backslash each go down one level and the closing tag climbs one, a
    // net gain of one per piece. With the unclosed r in front, the text asks for more than 150000
    // levels.
    for (int i = 0; i < 150000; ++i)
        text += u"<SE>a\\a</SE>"_qs;
    SectionRoot root = NewRoot();
    root->SetAsString(text);
    // Depth is used instead of Shape, which would need one nested call per level here.
    EXPECT_EQ(Depth(root.Get()), store::kMaxSectionDepth);
    const QString written = root->AsString();
    SectionRoot again = NewRoot();
    again->SetAsString(written);
    // Comparing the written texts shows that a tree cut at the limit is stable: reading it again
    // cuts nothing more.
    EXPECT_EQ(again->AsString(), written);

    QString path;
    for (int i = 0; i < 100000; ++i)
        path += u"p\\"_qs;
    SectionRoot paths = NewRoot();
    paths->AddSectionPath(path);
    EXPECT_EQ(Depth(paths.Get()), store::kMaxSectionDepth);
    // Read below a section that is already deep, the limit counts from where reading starts.
    TFormSection_ver1_0* deep = paths->GetSubSectionObject(0)->GetSubSectionObject(0);
    deep->SetAsString(u"<SE>x<SE>y</SE></SE>"_qs);
    // Index 0 is the "p" section already there from the path, so the newly read x comes second.
    EXPECT_EQ(Shape(deep->GetSubSectionObject(1)), u"x(y)"_qs);
}

TEST(FormSection, ManySectionsReadInLinearTime)
{
    QString text;
    // The sections are siblings, so this text stresses width where the previous case stressed
    // depth.
    for (int i = 0; i < 200000; ++i)
        text += u"<SE>a</SE>"_qs;
    QElapsedTimer clock;
    clock.start();
    SectionRoot root = NewRoot();
    root->SetAsString(text);
    EXPECT_EQ(root->SubSectionCount(), 200000);
    EXPECT_EQ(root->AsString(), text);
    // Freeing happens before the clock is read, so the time limit covers releasing 200000 children
    // as well as reading and writing them.
    root.Reset();
    EXPECT_LT(clock.elapsed(), 3000) << "each section is found without searching the whole rest";
}

TEST(FormSection, FreeingATreeKeepsTheBranchesSomeoneHolds)
{
    SectionRoot root = NewRoot();
    root->SetAsString(u"<SE>a<SE>b<SE>c<SE>d</SE></SE></SE></SE>"_qs);
    // Holding b keeps c and d alive as well, because each section owns its children.
    platform::IntfPtr<TFormSection_ver1_0> b(root->GetSubSectionObject(0)->GetSubSectionObject(0));
    root.Reset();
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(Shape(b.Get()), u"b(c(d))"_qs) << "a held branch keeps its children";
    // Just the link from b up to the freed parent is cut; the links inside the held branch stay
    // whole.
    EXPECT_EQ(b->GetSubSectionObject(0)->Parent(), b.Get());
}

} // namespace
