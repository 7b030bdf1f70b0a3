/*
 * Pins down the behaviour of TStringList: items and their attached objects, sorted order,
 * name=value lines, text forms, change notification, and files and streams. Most tests fill a
 * list, act on it and compare a whole snapshot taken by Items, so a stray or lost line shows as
 * well as a wrong one. Failures are checked by exact message through MessageOf, followed in many
 * places by a check that the list kept its content. The bulk-load tests use adding line by line,
 * or a stable sort, as the reference result.
 */
#include "platform/runtime/stringlist.h"

#include "platform/runtime/exception.h"
#include "tests/support/testkit.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace platform;

namespace {

using testsupport::MessageOf;
using testsupport::Tracked;

QStringList Items(const TStringList& list)
{
    return list.ToStringArray();
}

// A list filled with items, as a value.
struct Filled : TStringList
{
    // The items go in while the list is unsorted, so their order and duplicates are kept. A test
    // that calls SetSorted afterwards therefore exercises the sorting of existing content.
    explicit Filled(const QStringList& items) { AddStrings(items); }
};

// Counts its own destruction, to see which objects a list frees.
} // namespace

// ---------------------------------------------------------------------------
// Items, indexes and errors

TEST(StringListItems, AddInsertDeleteExchangeMove)
{
    TStringList list;
    EXPECT_EQ(list.Add("a"), 0);
    EXPECT_EQ(list.Add("c"), 1);
    list.Insert(1, "b");
    // An index equal to Count() is valid for Insert and appends: here 3 with three items.
    list.Insert(3, "d");
    EXPECT_EQ(Items(list), QStringList({"a", "b", "c", "d"}));
    list.Exchange(0, 3);
    EXPECT_EQ(Items(list), QStringList({"d", "b", "c", "a"}));
    // The target is the index after removal: taking "d" out leaves b, c, a, and putting it at 2
    // gives b, c, d, a.
    list.Move(0, 2);
    EXPECT_EQ(Items(list), QStringList({"b", "c", "d", "a"}));
    list.Move(3, 0);
    EXPECT_EQ(Items(list), QStringList({"a", "b", "c", "d"}));
    list.Delete(1);
    EXPECT_EQ(Items(list), QStringList({"a", "c", "d"}));
    list.Put(0, "x");
    EXPECT_EQ(list.Strings(0), "x");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(StringListItems, IndexErrorsCarryTheRuntimeText)
{
    Filled list({"a", "b"});
    const struct
    {
        // The calls share one list by reference, so each row counts on the earlier ones having
        // changed nothing; the check after the loop confirms it. With two items, 2 is already out
        // of range for access but still valid for Insert, whose first bad index is 3. The message
        // names the offending index, so Exchange(0, 7) reports 7.
        std::function<void()> call;
        QString message;
    } cases[] = {
        {[&] { list.Strings(2); }, "List index out of bounds (2)"},
        {[&] { list.Strings(-1); }, "List index out of bounds (-1)"},
        {[&] { list.Objects(5); }, "List index out of bounds (5)"},
        {[&] { list.Put(2, "x"); }, "List index out of bounds (2)"},
        {[&] { list.PutObject(2, nullptr); }, "List index out of bounds (2)"},
        {[&] { list.Delete(2); }, "List index out of bounds (2)"},
        {[&] { list.Insert(3, "x"); }, "List index out of bounds (3)"},
        {[&] { list.Insert(-1, "x"); }, "List index out of bounds (-1)"},
        {[&] { list.Exchange(0, 7); }, "List index out of bounds (7)"},
        {[&] { list.Names(9); }, "List index out of bounds (9)"},
        {[&] { list.ValueFromIndex(9); }, "List index out of bounds (9)"},
    };
    for (const auto& c : cases) {
        FZ_ROW(&c - cases); // the row's position in the table
        EXPECT_EQ(MessageOf<EListError>(c.call), c.message);
    }
    EXPECT_EQ(Items(list), QStringList({"a", "b"}));
    EXPECT_EQ(list.ValueFromIndex(-1), ""); // a negative index reads as no line
}

TEST(StringListItems, MoveThatCannotCompleteKeepsTheItem)
{
    Filled list({"a", "b", "c"});
    // Index 3 equals Count(), which Insert would take, but a move leaves the count as it was and
    // its last valid target is 2. The refusal has to come without losing the item, as the check
    // below shows.
    EXPECT_EQ(MessageOf<EListError>([&] { list.Move(0, 3); }), "List index out of bounds (3)");
    EXPECT_EQ(MessageOf<EListError>([&] { list.Move(3, 0); }), "List index out of bounds (3)");
    EXPECT_EQ(Items(list), QStringList({"a", "b", "c"}));
    // Both indexes of the next move are valid, so the error comes from the sorted state alone.
    list.SetSorted(true);
    EXPECT_EQ(MessageOf<EListError>([&] { list.Move(0, 2); }), "Operation not allowed on sorted list");
    EXPECT_EQ(Items(list), QStringList({"a", "b", "c"}));
}

TEST(StringListItems, OwnedObjectsAreFreedOnDeleteClearAndDestruction)
{
    int destroyed = 0;
    {
        // Passing true makes the list the owner of the attached objects: it deletes them when
        // their lines go.
        TStringList list(true);
        list.AddObject("a", new Tracked(&destroyed));
        list.AddObject("b", new Tracked(&destroyed));
        list.AddObject("c", new Tracked(&destroyed));
        list.AddObject("d", new Tracked(&destroyed));
        list.Delete(0);
        EXPECT_EQ(destroyed, 1);
        // The lines go from b, c, d to c, d, b, and the exchange then gives d, c, b.
        list.Move(0, 2); // moving keeps the object alive
        list.Exchange(0, 1);
        EXPECT_EQ(destroyed, 1);
        // This local never enters the list. It adds one to the counter when the block ends.
        Tracked replaced(&destroyed);
        // Once the slot is set to null the list no longer knows the object, so this pointer is the
        // only way left to free it.
        TObject* old = list.Objects(0);
        list.PutObject(0, nullptr); // replacing does not free the old object
        EXPECT_EQ(destroyed, 1);
        delete old;
        EXPECT_EQ(destroyed, 2);
        // Frees the two objects still attached, taking the count from 2 to 4; the line with the
        // null object adds nothing.
        list.Clear();
        EXPECT_EQ(destroyed, 4);
        list.AddObject("e", new Tracked(&destroyed));
    }
    EXPECT_EQ(destroyed, 6); // "e" with the list, then the local

    destroyed = 0;
    // A stack object, which a list must not delete. The line is removed once by Delete and once by
    // the list's destructor, so both paths are covered before the counter is read.
    Tracked kept(&destroyed);
    {
        TStringList list; // not owning
        list.AddObject("a", &kept);
        list.Delete(0);
        list.AddObject("a", &kept);
    }
    EXPECT_EQ(destroyed, 0);
}

TEST(StringListItems, AddStringsAssignEquals)
{
    Tracked* none = nullptr;
    int destroyed = 0;
    Tracked obj(&destroyed);
    TStringList source;
    source.AddObject("x", &obj);
    source.AddObject("y", none);
    Filled target({"a"});
    target.AddStrings(source);
    EXPECT_EQ(Items(target), QStringList({"a", "x", "y"}));
    EXPECT_EQ(target.Objects(1), &obj);

    // The number of lines to copy has to be fixed before the first is appended, or the end would
    // move away with each addition: 3 lines become 6.
    target.AddStrings(target); // adding a list to itself doubles it once
    EXPECT_EQ(target.Count(), 6);

    // Every setting here is changed so that Assign can be seen to carry it over to a list that had
    // its own content and settings.
    TStringList sorted;
    sorted.SetSorted(true);
    sorted.SetCaseSensitive(true);
    sorted.SetDuplicates(TDuplicates::dupAccept);
    sorted.SetDelimiter(u';');
    sorted.AddStrings(QStringList({"b", "a", "a"}));
    Filled copy({"old"});
    copy.Assign(sorted);
    EXPECT_EQ(Items(copy), QStringList({"a", "a", "b"}));
    EXPECT_TRUE(copy.Sorted());
    EXPECT_TRUE(copy.CaseSensitive());
    EXPECT_EQ(copy.Duplicates(), TDuplicates::dupAccept);
    EXPECT_EQ(copy.Delimiter(), QChar(u';'));
    EXPECT_TRUE(copy.Equals(sorted));
    copy.Add("B");
    EXPECT_FALSE(copy.Equals(sorted));
    EXPECT_FALSE(Filled({"a"}).Equals(Filled({"A"}))); // exact comparison
    EXPECT_EQ(source.IndexOfObject(&obj), 0);
    // Null is searched for like any other object and finds the first line without one, here "y".
    EXPECT_EQ(source.IndexOfObject(nullptr), 1);
    EXPECT_EQ(source.ToObjectArray(), (std::vector<TObject*>{&obj, nullptr}));
    EXPECT_EQ(target.ToStringDynArray(), QStringList({"a", "x", "y", "a", "x", "y"})); // list order
}

// ---------------------------------------------------------------------------
// Sorted lists

TEST(StringListSorted, DuplicatesModes)
{
    int destroyed = 0;
    Tracked first(&destroyed);
    Tracked second(&destroyed);
    // Builds a, b, c with first attached to "b". Comparison ignores case at this point, so a later
    // "B" counts as a duplicate of "b" unless the caller changes that.
    const auto make = [&](TDuplicates mode) {
        auto list = std::make_unique<TStringList>();
        list->SetDuplicates(mode);
        list->SetSorted(true);
        list->AddObject("b", &first);
        list->Add("a");
        list->Add("c");
        return list;
    };

    auto ignore = make(TDuplicates::dupIgnore);
    EXPECT_EQ(ignore->AddObject("B", &second), 1); // the existing index
    EXPECT_EQ(Items(*ignore), QStringList({"a", "b", "c"}));
    // The ignored line's object is dropped together with its text; the existing line keeps its
    // own.
    EXPECT_EQ(ignore->Objects(1), &first);

    auto accept = make(TDuplicates::dupAccept);
    // An accepted duplicate goes in at the index of the first equal line, so the newest of several
    // equal strings stands first.
    EXPECT_EQ(accept->AddObject("B", &second), 1); // before the equal key
    EXPECT_EQ(Items(*accept), QStringList({"a", "B", "b", "c"}));
    EXPECT_EQ(accept->Objects(1), &second);
    EXPECT_EQ(accept->Objects(2), &first);
    int index = -1;
    EXPECT_TRUE(accept->Find(u"b", index));
    EXPECT_EQ(index, 1); // the first match

    auto error = make(TDuplicates::dupError);
    EXPECT_EQ(MessageOf<EListError>([&] { error->Add("B"); }), "String list does not allow duplicates");
    EXPECT_EQ(Items(*error), QStringList({"a", "b", "c"}));

    auto sensitive = make(TDuplicates::dupError);
    // From here "B" and "b" are different strings, so even dupError lets the line in.
    sensitive->SetCaseSensitive(true);
    EXPECT_EQ(sensitive->Add("B"), 0); // "B" < "a" in code units
    EXPECT_EQ(Items(*sensitive), QStringList({"B", "a", "b", "c"}));
}

TEST(StringListSorted, FindGivesTheInsertionPoint)
{
    TStringList list;
    list.SetSorted(true);
    list.AddStrings(QStringList({"d", "b", "f"}));
    const struct
    {
        QString s;
        bool found;
        // For a missing string this is where it would have to go: with b, d, f, "c" belongs at 1
        // and "g" at 3, which equals Count().
        int index;
    } cases[] = {{"a", false, 0}, {"b", true, 0},  {"B", true, 0}, {"c", false, 1},
                 {"f", true, 2},  {"g", false, 3}, {"", false, 0}};
    for (const auto& c : cases) {
        // Starting from -1 in each row shows that Find writes the index for misses too.
        int index = -1;
        EXPECT_EQ(list.Find(c.s, index), c.found) << c.s.toStdString();
        EXPECT_EQ(index, c.index) << c.s.toStdString();
    }
    EXPECT_EQ(list.IndexOf(u"D"), 1);
    // Unlike Find, IndexOf gives -1 for a missing string and not the insertion point.
    EXPECT_EQ(list.IndexOf(u"e"), -1);
    TStringList empty;
    int index = -1;
    EXPECT_FALSE(empty.Find(u"x", index));
    EXPECT_EQ(index, 0);
}

TEST(StringListSorted, ChangesThatBreakTheOrderAreRefused)
{
    Filled list({"b", "a"});
    list.SetSorted(true);
    EXPECT_EQ(Items(list), QStringList({"a", "b"}));
    EXPECT_EQ(MessageOf<EListError>([&] { list.Insert(0, "c"); }), "Operation not allowed on sorted list");
    EXPECT_EQ(MessageOf<EListError>([&] { list.Put(0, "c"); }), "Operation not allowed on sorted list");
    // No line has the name "c", so this call would have to append one; it must be refused before
    // anything is added.
    EXPECT_EQ(MessageOf<EListError>([&] { list.SetValue("c", "1"); }), "Operation not allowed on sorted list");
    EXPECT_EQ(MessageOf<EListError>([&] { list.SetValueFromIndex(0, "1"); }), "Operation not allowed on sorted list");
    EXPECT_EQ(Items(list), QStringList({"a", "b"})); // no stray empty line either
    // Exchange works by position and does not compare the strings, so it can leave a sorted list
    // out of order. Lookups that rely on the order cannot be trusted after that.
    list.Exchange(0, 1); // the runtime allows this one
    EXPECT_EQ(Items(list), QStringList({"b", "a"}));
}

TEST(StringListSorted, SortFollowsTheRuntimeQuicksort)
{
    // Equal strings land where the runtime's quicksort puts them, which is not
    // their previous order.
    Filled two({"A", "a"});
    two.Sort();
    EXPECT_EQ(Items(two), QStringList({"a", "A"}));

    Filled four({"b", "B", "a", "A"});
    four.SetSorted(true);
    EXPECT_EQ(Items(four), QStringList({"a", "A", "b", "B"}));
    four.Sort(); // already sorted: nothing happens
    EXPECT_EQ(Items(four), QStringList({"a", "A", "b", "B"}));

    // Under the new comparison the old order is wrong, so the setting must sort again. By code
    // unit both capitals (0x41, 0x42) come before the small letters (0x61, 0x62).
    four.SetCaseSensitive(true); // re-sorts
    EXPECT_EQ(Items(four), QStringList({"A", "B", "a", "b"}));

    Filled custom({"ccc", "a", "bb"});
    // The callback gets two indexes into the list and not the strings. A positive result puts line
    // i after line j: for "a" and "bb" it is 2 - 1 = 1, so "bb" goes first.
    custom.CustomSort([](TStringList& l, int i, int j) {
        return int(l.Strings(j).size() - l.Strings(i).size()); // longest first
    });
    EXPECT_EQ(Items(custom), QStringList({"ccc", "bb", "a"}));
}

TEST(StringListSorted, ManyItemsStayOrderedAndFindable)
{
    // The fixed seed gives the same strings on each run, so a failure can be repeated.
    std::mt19937 rng(7);
    // Letters in both cases, Polish ones, punctuation and digits make short strings that are often
    // equal when case is ignored.
    const QString letters = QStringLiteral("aAbBzZąĄłŁżŻ-_09");
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(TDuplicates::dupAccept);
    QStringList all;
    for (int i = 0; i < 20000; ++i) {
        QString s;
        // Lengths run from 1 to 6, so no string is empty.
        const int len = 1 + int(rng() % 6);
        for (int k = 0; k < len; ++k)
            s += letters[int(rng() % letters.size())];
        list.Add(s);
        all.append(s);
    }
    ASSERT_EQ(list.Count(), 20000);
    // Comparing neighbours is enough, since the order is transitive. Equality is allowed because
    // duplicates were accepted.
    for (int i = 1; i < list.Count(); ++i)
        ASSERT_LE(AnsiCompareText(list.Strings(i - 1), list.Strings(i)), 0) << i;
    for (int i = 0; i < 200; ++i) {
        int index = -1;
        ASSERT_TRUE(list.Find(all[i], index));
        ASSERT_TRUE(AnsiSameText(list.Strings(index), all[i]));
        // Find must give the first of several equal lines, so the line before it has to differ.
        ASSERT_TRUE(index == 0 || !AnsiSameText(list.Strings(index - 1), all[i]));
    }

    // The same strings take the other route: appended unsorted, then sorted in one go. Only the
    // order is checked, as the places of equal strings may differ from the first list.
    TStringList unsorted;
    unsorted.AddStrings(all);
    unsorted.SetSorted(true);
    for (int i = 1; i < unsorted.Count(); ++i)
        ASSERT_LE(AnsiCompareText(unsorted.Strings(i - 1), unsorted.Strings(i)), 0) << i;
}

TEST(StringListSorted, LoadingManyLinesLeavesWhatAddingEachWouldLeave)
{
    // Lines with many duplicates in other letter cases, loaded at once (SetText,
    // CommaText, AddStrings with objects) into a sorted list, empty or not: the same
    // strings, objects and order as AddObject line by line, and with dupError the
    // same lines added before the same error.
    // The later rounds make longer strings that share their first eight, sixteen or
    // thirty-two characters or differ around them, with a letter outside the basic
    // plane that has a lower case of its own.
    std::mt19937 rng(11);
    // The last two entries are one letter in upper and lower case, and each takes two QChars. The
    // short rounds pick from the first six only.
    const QStringList letters = {QStringLiteral("a"),          QStringLiteral("A"),         QStringLiteral("b"),
                                 QStringLiteral("B"),          QStringLiteral("ą"),         QStringLiteral("Ą"),
                                 QStringLiteral("\U00010400"), QStringLiteral("\U00010428")};
    // The lengths sit at and around 8, 16 and 32 characters, so strings can differ just before, at
    // or just after those points, or only in letter case.
    const QStringList prefixes = {QString(),
                                  QStringLiteral("abcdefg"),
                                  QStringLiteral("ABCDEFGH"),
                                  QStringLiteral("abcĄ"),
                                  QStringLiteral("abcdefghijklmno"),
                                  QStringLiteral("ABCDEFGHIJKLMNOP"),
                                  QStringLiteral("abcdefghijklmnopqrstuvwxyząćęłńó"),
                                  QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZĄĆĘŁŃ")};
    // Owns the objects for the whole test, since the lists are built as non-owning. A separate
    // object for each line also tells equal strings apart when the results are compared.
    std::vector<std::unique_ptr<TObject>> objects;
    for (int round = 0; round < 120; ++round) {
        // The remainders by 3, 4 and 5 repeat together only after 60 rounds, so rounds 0 to 59 go
        // through each combination of mode, case and prefilling with short strings, and rounds 60
        // to 119 do the same with longer ones.
        const TDuplicates mode = TDuplicates(round % 3);
        const bool caseSensitive = round % 4 == 3;
        const bool prefilled = round % 5 >= 2;
        const bool longer = round >= 60;
        TStringList source;
        // Between 1 and 40 lines, each with at least one letter. No line is empty or holds a line
        // break, which the text forms further down rely on.
        for (int i = 0, n = 1 + int(rng() % 40); i < n; ++i) {
            QString s = longer ? prefixes[int(rng() % prefixes.size())] : QString();
            for (int k = 0, len = 1 + int(rng() % (longer ? 4 : 2)); k < len; ++k)
                s += letters[int(rng() % (longer ? letters.size() : 6))];
            objects.push_back(std::make_unique<TObject>());
            source.AddObject(s, objects.back().get());
        }
        // Makes a list with this round's settings. They are in place before the three lines go in,
        // and those lines differ even when case is ignored, so dupError does not raise here.
        auto fresh = [&] {
            auto list = std::make_unique<TStringList>();
            list->SetCaseSensitive(caseSensitive);
            list->SetSorted(true);
            list->SetDuplicates(mode);
            if (prefilled) {
                for (const char* s : {"a", "B", "ą"})
                    list->AddObject(QString::fromUtf8(s), nullptr);
            }
            return list;
        };
        SCOPED_TRACE(testing::Message() << "round " << round << " mode " << int(mode) << " lines "
                                        << source.CommaText().toStdString());
        auto byOne = fresh();
        // Stands for a round without an error. It must be the text MessageOf gives when nothing is
        // thrown, because the two are compared directly.
        QString errorByOne = QStringLiteral("<no exception>");
        // The try encloses the whole loop, so the first refused line ends it and the lines before
        // it stay. The bulk load has to stop at the same point.
        try {
            for (int i = 0; i < source.Count(); ++i)
                byOne->AddObject(source.Strings(i), source.Objects(i));
        } catch (const EListError& e) {
            errorByOne = e.Message();
        }
        auto atOnce = fresh();
        EXPECT_EQ(MessageOf<EListError>([&] { atOnce->AddStrings(source); }), errorByOne);
        EXPECT_EQ(Items(*atOnce), Items(*byOne));
        // With equal strings the text alone cannot show which line came first; the object pointers
        // can.
        EXPECT_EQ(atOnce->ToObjectArray(), byOne->ToObjectArray());

        // The recorded error was found with the three extra lines present, so it would not fit a
        // load that starts empty.
        if (prefilled)
            continue; // SetText and CommaText clear the list first
        // The reference is built again without objects, since text cannot carry them. Clear leaves
        // the list's settings alone, so the same line is refused and errorByOne still applies.
        byOne->Clear();
        try {
            for (int i = 0; i < source.Count(); ++i)
                byOne->Add(source.Strings(i));
        } catch (const EListError&) { }
        auto fromText = fresh();
        EXPECT_EQ(MessageOf<EListError>([&] { fromText->SetText(source.Text()); }), errorByOne);
        EXPECT_EQ(Items(*fromText), Items(*byOne));
        auto fromComma = fresh();
        EXPECT_EQ(MessageOf<EListError>([&] { fromComma->SetCommaText(source.CommaText()); }), errorByOne);
        EXPECT_EQ(Items(*fromComma), Items(*byOne));
    }
}

TEST(StringListSorted, ALargeLoadKeepsTheOrderOfAddingEachInTurn)
{
    // Enough lines that a load first distributes them by their first character:
    // first characters in both letter cases, Polish and outside the basic plane,
    // many repeated lines. The order is that of adding each in turn: by the list's
    // comparison, equal strings with the one added last first.
    const QStringList firsts = {QStringLiteral("a"), QStringLiteral("A"),          QStringLiteral("ż"),
                                QStringLiteral("Ż"), QStringLiteral("\U00010400"), QStringLiteral("\U00010428"),
                                QStringLiteral("0"), QStringLiteral(" ")};
    std::mt19937 rng(3);
    for (const bool caseSensitive : {false, true}) {
        // With case ignored there are at most 5 first characters times 5000 numbers, or 25000
        // different lines, among 40000, so repeats are certain. The two endings differ only in
        // case: they are equal in the first pass and distinct in the second.
        QStringList lines;
        for (int i = 0; i < 40000; ++i)
            lines.append(firsts[int(rng() % firsts.size())] + QString::number(rng() % 5000)
                         + (i % 3 == 0 ? QStringLiteral("Ąb") : QStringLiteral("ąB")));
        TStringList list;
        list.SetCaseSensitive(caseSensitive);
        list.SetSorted(true);
        list.SetDuplicates(TDuplicates::dupAccept);
        list.SetText(lines.join(u'\n'));
        QStringList expected = lines;
        // A stable sort keeps equal strings in their incoming order, so reversing first puts the
        // one added last in front. With case ignored, b, a, B becomes B, a, b and then a, B, b.
        std::reverse(expected.begin(), expected.end());
        std::stable_sort(expected.begin(), expected.end(),
                         [&](const QString& x, const QString& y) { return list.CompareStrings(x, y) < 0; });
        // Comparing inside EXPECT_TRUE keeps a failure from printing both 40000-line lists.
        EXPECT_TRUE(list.ToStringArray() == expected) << caseSensitive;
    }
}

// ---------------------------------------------------------------------------
// Name=value lines

TEST(StringListValues, NamesAndValuesSplitAtTheFirstSeparator)
{
    // Covers a plain pair, an empty value, no separator, an empty name, a second separator inside
    // the value, and a name with Polish letters.
    Filled list({"a=1", "b=", "c", "=d", "x=y=z", "Łódź=miasto"});
    const struct
    {
        QString name, valueFromIndex;
    } lines[] = {{"a", "1"}, {"b", ""}, {"", ""}, {"", "d"}, {"x", "y=z"}, {"Łódź", "miasto"}};
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.Names(i), lines[i].name) << i;
        EXPECT_EQ(list.ValueFromIndex(i), lines[i].valueFromIndex) << i;
    }
    EXPECT_EQ(list.Values(u"A"), "1"); // case-insensitive by default
    EXPECT_EQ(list.Values(u"x"), "y=z");
    EXPECT_EQ(list.Values(u"ŁÓDŹ"), "miasto");
    EXPECT_EQ(list.Values(u"c"), "");
    // A line without a separator has no name to find, although Names gives an empty string for it.
    EXPECT_EQ(list.IndexOfName(u"c"), -1);
    // For the same reason the empty name skips "c" at 2 and matches "=d" at 3.
    EXPECT_EQ(list.IndexOfName(u""), 3);
    EXPECT_EQ(list.IndexOf(u"C"), 2);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOfName(u"A"), -1);
    EXPECT_EQ(list.IndexOf(u"C"), -1);
}

TEST(StringListValues, SetValueReplacesAppendsAndDeletes)
{
    Filled list({"a=1", "b=2", "A=3"});
    list.SetValue("A", "9"); // the first line with that name, keeping the caller's spelling
    EXPECT_EQ(Items(list), QStringList({"A=9", "b=2", "A=3"}));
    list.SetValue("new", "v");
    EXPECT_EQ(Items(list), QStringList({"A=9", "b=2", "A=3", "new=v"}));
    list.SetValue("b", ""); // empty value deletes the line
    EXPECT_EQ(Items(list), QStringList({"A=9", "A=3", "new=v"}));
    // With no such line there is nothing to delete, and an empty value does not add one.
    list.SetValue("missing", "");
    EXPECT_EQ(list.Count(), 3);
    list.SetValueFromIndex(1, "4");
    list.SetValueFromIndex(-1, "5"); // appends a line with an empty name
    EXPECT_EQ(Items(list), QStringList({"A=9", "A=4", "new=v", "=5"}));
    list.SetValueFromIndex(0, "");
    EXPECT_EQ(Items(list), QStringList({"A=4", "new=v", "=5"}));

    // The separator only affects how lines are read and built; existing lines are not rewritten.
    // The value may now hold '=' without being split.
    list.SetNameValueSeparator(u':');
    list.SetValue("k", "v=w");
    EXPECT_EQ(list.Strings(3), "k:v=w");
    EXPECT_EQ(list.Values(u"k"), "v=w");
    EXPECT_EQ(list.Names(0), ""); // "A=4" has no ':'
}

// ---------------------------------------------------------------------------
// Text

TEST(StringListText, TextEndsEveryLineWithCrLf)
{
    EXPECT_EQ(Filled({"a", "b"}).Text(), "a\r\nb\r\n");
    // One empty line and no lines at all give different text, so the two can be told apart when it
    // is read back.
    EXPECT_EQ(Filled({""}).Text(), "\r\n");
    EXPECT_EQ(TStringList().Text(), "");
}

// "\r\n" counts as one line end, but "\n\r" as two, which is why "a\n\rb" has an empty line in the
// middle. A line end closes the line before it and does not open another, so "a\r\n" is one item
// and "a\r\n\r\n" two.
TEST(StringListText, SetTextSplitsAtAnyLineEnd)
{
    // Built from a QChar because converting a C string stops at its first NUL.
    const QString nul(QChar(0));
    const struct
    {
        QString text;
        QStringList items;
    } cases[] = {
        {"a\r\nb", {"a", "b"}},     {"a\nb\rc\r\n", {"a", "b", "c"}},
        {"a\r\n", {"a"}},           {"a\r\n\r\n", {"a", ""}},
        {"a\n\rb", {"a", "", "b"}}, {"\n", {""}},
        {"\r\n\n", {"", ""}},       {"", {}},
        {" a \t", {" a \t"}},       {"a" + nul + "b", {"a" + nul + "b"}}, // NUL is an ordinary character
    };
    for (const auto& c : cases) {
        // The old line shows that setting the text replaces the content and does not append to it.
        Filled list({"old"});
        list.SetText(c.text);
        EXPECT_EQ(Items(list), c.items) << c.text.toStdString();
    }
    TStringList sorted;
    sorted.SetSorted(true);
    sorted.SetText(u"b\na\nB\n");
    EXPECT_EQ(Items(sorted), QStringList({"a", "b"})); // through Add: sorted, duplicate ignored
}

TEST(StringListText, CommaTextReading)
{
    // The row with the control character splits its literal in two because a hex escape would
    // otherwise take the following "c" as another digit.
    const struct
    {
        QString text;
        QStringList items;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {"\"a \"\"q\"\" b\"", {"a \"q\" b"}},
        {"a b", {"a", "b"}}, // blanks separate too
        {" a , b ", {"a", "b"}},
        {"a\tb\x01"
         "c",
         {"a", "b", "c"}}, // so does every character up to U+0020
        {"a,", {"a", ""}},
        {",a", {"", "a"}},
        {"a, ", {"a"}}, // a delimiter followed by blanks adds nothing
        {",", {"", ""}},
        {"\"\"", {""}},
        {"", {}},
        {"   ", {}},
        {"\"a,b\",c", {"a,b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"\"x\"y", {"x", "y"}}, // text after the closing quote is the next item
        {"\"abc", {"abc"}}, // unclosed quote takes the rest
        {"'a b'", {"'a", "b'"}}, // only the double quote groups
        {"zażółć,Łódź", {"zażółć", "Łódź"}},
    };
    for (const auto& c : cases) {
        Filled list({"old"});
        list.SetCommaText(c.text);
        EXPECT_EQ(Items(list), c.items) << c.text.toStdString();
    }
}

TEST(StringListText, CommaTextWriting)
{
    // An item is quoted when it holds a blank or control character, a comma or a double quote, and
    // inner quotes are doubled. A lone empty item needs "\"\"" because empty text reads as no
    // items, while two empty items are already told by the comma.
    const struct
    {
        QStringList items;
        QString text;
    } cases[] = {
        {{"a", "b"}, "a,b"},
        {{"a", "", "b"}, "a,,b"},
        {{"a b"}, "\"a b\""},
        {{"a\"b"}, "\"a\"\"b\""},
        {{"a,b"}, "\"a,b\""},
        {{"a\tb"}, "\"a\tb\""},
        {{""}, "\"\""},
        {{"", ""}, ","},
        {{}, ""},
        {{"zażółć", "x=y"}, "zażółć,x=y"},
        {{"a'b"}, "a'b"},
    };
    for (const auto& c : cases) {
        Filled list(c.items);
        EXPECT_EQ(list.CommaText(), c.text) << c.text.toStdString();
        // Reading the written text back must give the same items, so a change to the quoting rules
        // has to be made on both sides.
        TStringList back;
        back.SetCommaText(list.CommaText());
        EXPECT_EQ(Items(back), c.items) << c.text.toStdString();
    }
}

TEST(StringListText, CommaTextIgnoresTheListsDelimiterSettings)
{
    Filled list({"a b", "c"});
    list.SetDelimiter(u';');
    list.SetQuoteChar(u'\'');
    list.SetStrictDelimiter(true);
    // The blank still causes quoting although strict mode is on, and the comma and double quote
    // are used in place of ';' and the single quote.
    EXPECT_EQ(list.CommaText(), "\"a b\",c");
    list.SetCommaText(u"x y,z");
    EXPECT_EQ(Items(list), QStringList({"x", "y", "z"}));
    // The list's own delimiter is still in force after both the writing and the reading.
    EXPECT_EQ(list.Delimiter(), QChar(u';'));
}

TEST(StringListText, DelimitedTextStrictAndNot)
{
    // In strict mode only the delimiter separates, so blanks belong to the items: "a; " ends with
    // an item of one blank, where the looser reading of comma text drops it.
    const struct
    {
        bool strict;
        QString text;
        QStringList items;
    } reads[] = {
        {false, "a b;c", {"a", "b", "c"}},
        {true, "a b;c", {"a b", "c"}},
        {true, " a ; b ", {" a ", " b "}},
        {true, "a;;b", {"a", "", "b"}},
        {true, "a;", {"a", ""}},
        {true, "a; ", {"a", " "}},
        {true, ";", {"", ""}},
        {true, "\"x;y\";z", {"x;y", "z"}}, // quotes still group in strict mode
        {true, "a,b", {"a,b"}},
        {false, "a,b", {"a,b"}},
        {true, "", {}},
    };
    for (const auto& c : reads) {
        TStringList list;
        // The settings must come before the text, which is split by the rules in force at the time
        // of the call.
        list.SetDelimiter(u';');
        list.SetStrictDelimiter(c.strict);
        list.SetDelimitedText(c.text);
        EXPECT_EQ(Items(list), c.items) << c.strict << " " << c.text.toStdString();
    }

    const struct
    {
        bool strict;
        QStringList items;
        QString text;
    } writes[] = {
        {false, {"a b", "c"}, "\"a b\";c"}, {true, {"a b", "c"}, "a b;c"}, // blanks need no quotes in strict mode
        {true, {"a;b"}, "\"a;b\""}, // the delimiter and the quote still do
        {true, {"a\"b"}, "\"a\"\"b\""},     {true, {""}, "\"\""},          {true, {"a,b"}, "a,b"},
    };
    for (const auto& c : writes) {
        Filled list(c.items);
        list.SetDelimiter(u';');
        list.SetStrictDelimiter(c.strict);
        EXPECT_EQ(list.DelimitedText(), c.text) << c.strict << " " << c.text.toStdString();
        // The reader needs the writer's settings: "a b;c" from the strict row would come back as
        // three items without strict mode.
        TStringList back;
        back.SetDelimiter(u';');
        back.SetStrictDelimiter(c.strict);
        back.SetDelimitedText(list.DelimitedText());
        EXPECT_EQ(Items(back), c.items);
    }
}

TEST(StringListText, DelimitedTextWithOtherQuoteChar)
{
    TStringList list;
    list.SetQuoteChar(u'\'');
    // Inside quotes a doubled quote stands for one, which gives a 'b'. The double quotes are now
    // ordinary characters, so the blank between c and d separates two items.
    list.SetDelimitedText(u"'a ''b''',\"c d\"");
    EXPECT_EQ(Items(list), QStringList({"a 'b'", "\"c", "d\""}));
    // Only the first item holds a blank or the current quote character; the other two are written
    // as they stand.
    EXPECT_EQ(list.DelimitedText(), "'a ''b''',\"c,d\"");

    list.SetQuoteChar(QChar()); // no quoting at all
    list.SetDelimitedText(u"\"a\",b");
    EXPECT_EQ(Items(list), QStringList({"\"a\"", "b"}));
}

// ---------------------------------------------------------------------------
// Notification

TEST(StringListNotify, ChangeEventsAndUpdates)
{
    TStringList list;
    int changing = 0;
    int changed = 0;
    TObject* sender = nullptr;
    list.SetOnChanging([&](TObject*) { ++changing; });
    list.SetOnChange([&](TObject* s) {
        ++changed;
        sender = s;
    });
    list.Add("a");
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(sender, &list);

    // Updates nest. OnChanging fires once when the outermost update opens and OnChange once when
    // it closes, so the add and the delete between them raise each counter by one, and the inner
    // EndUpdate tells nothing.
    list.BeginUpdate();
    list.BeginUpdate();
    list.Add("b");
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(changed, 1);
    list.EndUpdate();
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 2);

    list.SetText(u"x\ny\nz"); // one notification for the whole text
    EXPECT_EQ(changed, 3);
    list.Clear();
    EXPECT_EQ(changed, 4);
    list.Clear(); // nothing to clear, nothing to tell
    EXPECT_EQ(changed, 4);

    // The extra call must not take the count below zero; the Add after it still notifies exactly
    // once.
    list.EndUpdate(); // unbalanced: ignored
    list.Add("q");
    EXPECT_EQ(changed, 5);

    // A failing change inside an update still closes it.
    list.SetSorted(true);
    list.SetDuplicates(TDuplicates::dupError);
    EXPECT_THROW(list.SetText(u"a\na"), EListError);
    // A count left above zero would hold back later change notifications.
    EXPECT_EQ(list.UpdateCount(), 0);
}

// ---------------------------------------------------------------------------
// Files, streams and bytes

class StringListFiles : public ::testing::Test
{
protected:
    // The file is closed when f goes out of scope, so the bytes are on disk before the caller uses
    // the path. A fatal ASSERT cannot be used here because the function returns a value.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QByteArray Read(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // GoogleTest makes a new fixture object for each test, so each gets its own directory, removed
    // again with the object.
    QTemporaryDir dir_;
};

TEST_F(StringListFiles, LoadsEachByteOrderMarkAndAnsiWithout)
{
    // All these characters exist in Windows-1250, so the row without a mark loses nothing. The
    // text ends in CR LF because saving ends every line that way, and the files are compared byte
    // for byte.
    const QString text = QStringLiteral("Zażółć=gęślą\r\njaźń €\r\n");
    const QStringList lines = {QStringLiteral("Zażółć=gęślą"), QStringLiteral("jaźń €")};
    const struct
    {
        const char* name;
        QByteArray bytes;
        TTextEncoding encoding;
    } cases[] = {
        {"utf8.txt", "\xEF\xBB\xBF" + text.toUtf8(), TTextEncoding::UTF8},
        {"utf16le.txt", TextEncodingPreamble(TTextEncoding::Unicode) + EncodeText(text, TTextEncoding::Unicode),
         TTextEncoding::Unicode},
        {"utf16be.txt",
         TextEncodingPreamble(TTextEncoding::BigEndianUnicode) + EncodeText(text, TTextEncoding::BigEndianUnicode),
         TTextEncoding::BigEndianUnicode},
        {"ansi.txt", EncodeCp1250(text), TTextEncoding::Ansi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Write(c.name, c.bytes);
        TStringList list;
        // No encoding is passed: the mark decides, and its absence means Ansi. The list remembers
        // the result, which the save below then uses.
        list.LoadFromFile(path);
        EXPECT_EQ(Items(list), lines);
        EXPECT_EQ(list.Encoding(), c.encoding);
        // Written back in the encoding it was read in, byte for byte.
        list.SaveToFile(path);
        EXPECT_EQ(Read(path), c.bytes);
    }
}

TEST_F(StringListFiles, UTF8WithoutMarkReadsAsAnsiUnlessAsked)
{
    const QByteArray utf8 = QStringLiteral("ż\r\n").toUtf8();
    TStringList list;
    list.LoadFromBytes(utf8);
    // The two UTF-8 bytes of the letter are read as two separate Windows-1250 characters.
    EXPECT_EQ(list.Strings(0), DecodeCp1250(QByteArray("\xC5\xBC")));
    EXPECT_EQ(list.Encoding(), TTextEncoding::Ansi);
    // An encoding that is asked for takes effect without a mark and is remembered just like a
    // detected one.
    list.LoadFromBytes(utf8, TTextEncoding::UTF8);
    EXPECT_EQ(list.Strings(0), QStringLiteral("ż"));
    EXPECT_EQ(list.Encoding(), TTextEncoding::UTF8);
    list.LoadFromBytes("\xEF\xBB\xBF" + utf8, TTextEncoding::UTF8); // its own mark is skipped
    EXPECT_EQ(list.Strings(0), QStringLiteral("ż"));
}

TEST_F(StringListFiles, SavesInTheRequestedEncoding)
{
    Filled list({QStringLiteral("ąę"), QStringLiteral("中")});
    EXPECT_EQ(list.Encoding(), TTextEncoding::Ansi);
    const QString path = dir_.filePath("out.txt");
    list.SaveToFile(path); // a list never read writes Windows-1250 without a mark
    // 0xB9 and 0xEA are the two Polish letters in Windows-1250. The Chinese character has no code
    // there and becomes '?'.
    EXPECT_EQ(Read(path), QByteArray("\xB9\xEA\r\n?\r\n"));
    list.SaveToFile(path, TTextEncoding::UTF8);
    EXPECT_EQ(Read(path), "\xEF\xBB\xBF" + QStringLiteral("ąę\r\n中\r\n").toUtf8());
    list.SaveToFile(path, TTextEncoding::Unicode);
    // The length is given because the data holds zero bytes, at which a plain C string would end:
    // a 2-byte mark and seven 2-byte units make 16.
    EXPECT_EQ(Read(path), QByteArray("\xFF\xFE\x05\x01\x19\x01\r\0\n\0\x2D\x4E\r\0\n\0", 16));
    list.SetWriteBOM(false);
    list.SaveToFile(path, TTextEncoding::UTF8);
    EXPECT_EQ(Read(path), QStringLiteral("ąę\r\n中\r\n").toUtf8());
    // The replacement is final: reading the file back gives '?' while the list in memory still
    // holds the character.
    list.SaveToFile(path, TTextEncoding::Ansi);
    TStringList back;
    back.LoadFromFile(path);
    EXPECT_EQ(Items(back), QStringList({QStringLiteral("ąę"), QStringLiteral("?")}));
}

TEST_F(StringListFiles, StreamsReadFromTheCurrentPosition)
{
    QByteArray data = "skip" + QByteArray("\xEF\xBB\xBF") + QByteArray("a\nb");
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    // Skips the four leading bytes. The mark is looked for at the current position, not at the
    // start of the device.
    buffer.seek(4);
    TStringList list;
    list.LoadFromStream(buffer);
    EXPECT_EQ(Items(list), QStringList({"a", "b"}));
    EXPECT_EQ(list.Encoding(), TTextEncoding::UTF8);

    QBuffer out;
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("x");
    // Writes after the "x" already there, mark included, in the encoding remembered from the load
    // above.
    list.SaveToStream(out);
    EXPECT_EQ(out.data(),
              QByteArray("x\xEF\xBB\xBF"
                         "a\r\nb\r\n"));

    // Never opened, so neither direction can work; reading and writing raise different exception
    // types.
    QBuffer closed;
    EXPECT_THROW(list.LoadFromStream(closed), EStreamError);
    EXPECT_THROW(list.SaveToStream(closed), EWriteError);
}

TEST_F(StringListFiles, FileErrorsRaiseWithTheFileName)
{
    Filled list({"keep"});
    const QString missing = dir_.filePath("missing.txt");
    try {
        list.LoadFromFile(missing);
        // Reached only if the load did not throw. FAIL also leaves the test at once.
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        // Only the beginning is compared; the reason after the colon is left open.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Nie można otworzyć pliku \"") + missing + "\": ")) << e.what();
    }
    // A failed open must leave the old lines in place, so the list may not be cleared before the
    // file is open.
    EXPECT_EQ(Items(list), QStringList({"keep"})); // nothing lost
    // The parent directories do not exist and saving does not create them, so the file cannot be
    // made.
    const QString badDir = dir_.filePath("no/such/dir/out.txt");
    try {
        list.SaveToFile(badDir);
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Nie można utworzyć pliku \"") + badDir + "\": ")) << e.what();
    }
}
