/*
 * Exercises field values, the list that holds them and the document-side objects around them,
 * mostly through reference counts and change flags. Objects made with new start at a count of
 * zero, and a value, list or document that takes one adds a reference. A test that wants to look
 * at an object after its holder is gone first adds a reference of its own and gives it back at the
 * end with BasicRelease. Each test builds its own objects, so the order of the tests does not
 * matter.
 */
#include "fakedesign.h"

#include "model/older/filleddata.h"
#include "model/older/shapes.h"

#include <gtest/gtest.h>

using namespace model;
using platform::Variant;

namespace {

class FilledDocument : public TVKD2CustomFormulData
{
public:
    void GetDefaultParams(TRDefaultParams& RDefaultParams) override { RDefaultParams = {}; }
};

// The value comes back with no references: the caller either owns it through a unique_ptr or
// passes it to a list, whose reference then keeps it alive.
TVKD2CustomFieldData* MakeValue(const QString& symbol)
{
    auto* value = new TVKD2CustomFieldData;
    value->SetSymbol(symbol);
    return value;
}

TEST(FieldData, ReferencesItsDefinitionAndReleasesItOnChange)
{
    auto* first = new TVKD2Polygon;
    auto* second = new TVKD2Polygon;
    BasicAddRef(second); // another holder
    FilledDocument doc;
    auto* value = new TVKD2CustomFieldData(first, &doc);
    EXPECT_EQ(first->RefCount(), 1);
    EXPECT_EQ(value->FormulData(), &doc);
    value->SetFieldDef(second); // frees the first: nobody else held it
    EXPECT_EQ(value->FieldDefGraph(), second);
    EXPECT_EQ(second->RefCount(), 2);
    // Deleting the value gives back its reference; the extra one keeps second readable on the next
    // line.
    delete value;
    EXPECT_EQ(second->RefCount(), 1);
    BasicRelease(second, true);
}

TEST(FieldData, SettingAValueMarksAChangeAndShowsTheValueAgain)
{
    std::unique_ptr<TVKD2CustomFieldData> value(MakeValue(QStringLiteral("P_1")));
    value->SetValueVisible(0, QStringLiteral("widoczny"));
    EXPECT_TRUE(value->Has(ds_SetValueVisible));
    EXPECT_TRUE(value->Has(ds_ModifiedVisible));
    EXPECT_FALSE(value->Has(ds_Modified));
    EXPECT_EQ(value->GetValueVisible(0), QStringLiteral("widoczny"));

    value->ClearModified();
    value->SetValue(0, Variant()); // the same (empty) value
    // An equal value raises no change flag, yet the call still drops the text set above, so the
    // visible text comes from the empty value again.
    EXPECT_FALSE(value->Modified());
    EXPECT_FALSE(value->Has(ds_SetValueVisible));
    EXPECT_EQ(value->GetValueVisible(0), QString());

    value->SetValue(0, Variant(QStringLiteral("abc")));
    EXPECT_TRUE(value->Has(ds_Modified));
    EXPECT_EQ(value->GetValue(0).AsString(), QStringLiteral("abc"));
    EXPECT_EQ(value->GetValueVisible(0), QStringLiteral("abc"));

    // A text that is no number against a number is a change, not an error.
    value->ClearModified();
    value->SetValue(0, Variant(int32_t(5)));
    EXPECT_TRUE(value->Modified());
    // This value has no field definition, and the text shows the stored 5, not the 7 passed in.
    EXPECT_EQ(value->FormatValueVisible(Variant(int32_t(7))), QStringLiteral("5"));
}

TEST(FieldData, VisibleTextNamingTheOwnSymbolAfterAnAtGetsOkInFront)
{
    struct Row
    {
        const char* name;
        const char16_t* visible;
        const char16_t* shown;
    };
    // The prefix needs both a leading @ and the exact text @P_1 somewhere in it: =@P_1 fails the
    // first condition, @P_2+1 and @p_1 fail the second.
    const Row rows[] = {
        {"starts with @ and names the symbol", u"@SUMA(@P_1)", u"OK!@SUMA(@P_1)"},
        {"symbol right after the first @", u"@P_1", u"OK!@P_1"},
        {"names it but does not start with @", u"=@P_1", u"=@P_1"},
        {"starts with @ and names another field", u"@P_2+1", u"@P_2+1"},
        {"symbol in another letter case", u"@p_1", u"@p_1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<TVKD2CustomFieldData> value(MakeValue(QStringLiteral("P_1")));
        value->SetValueVisible(0, QString::fromUtf16(row.visible));
        EXPECT_EQ(value->GetValueVisible(0), QString::fromUtf16(row.shown));
    }
}

TEST(FieldData, FormulaFallsBackToTheVisibleText)
{
    std::unique_ptr<TVKD2CustomFieldData> value(MakeValue(QStringLiteral("P_1")));
    value->SetValue(0, Variant(QStringLiteral("12")));
    // Nothing but the value is set, so the text goes two steps back: no formula gives the visible
    // text, and no visible text gives the value 12.
    EXPECT_EQ(value->Formula(0), QStringLiteral("12"));
    value->SetFormula(0, QStringLiteral("=P_2*2"));
    EXPECT_TRUE(value->Has(ds_SetFormula));
    EXPECT_EQ(value->Formula(0), QStringLiteral("=P_2*2"));
    value->AddErr(QStringLiteral("błąd"));
    EXPECT_EQ(value->ErrTx(), QStringLiteral("błąd"));
}

TEST(DataList, FindsBySymbolIgnoringCaseAndHoldsOneReference)
{
    auto* a = MakeValue(QStringLiteral("P_10"));
    auto* b = MakeValue(QStringLiteral("P_2"));
    auto* c = MakeValue(QStringLiteral("ABC"));
    BasicAddRef(b); // another holder
    {
        TVKD2DataList list;
        list.Add(a);
        list.Add(b);
        list.Insert(0, c);
        ASSERT_EQ(list.Count(), 3);
        EXPECT_EQ(list.Items(0), c);
        EXPECT_EQ(list.Items(2), b);
        EXPECT_EQ(list.ItemBySymbol(QStringLiteral("abc")), c);
        EXPECT_EQ(list.ItemBySymbol(QStringLiteral("p_2")), b);
        EXPECT_EQ(list.ItemBySymbol(QStringLiteral("P_3")), nullptr);
        EXPECT_EQ(b->RefCount(), 2);

        // Remove answers the index the value had, or -1 when it is not held.
        EXPECT_EQ(list.Remove(b), 2);
        EXPECT_EQ(list.Remove(b), -1);
        EXPECT_EQ(b->RefCount(), 1);
        EXPECT_EQ(list.ItemBySymbol(QStringLiteral("P_2")), nullptr);
        // Index 0 is c, whose only reference is the list's, so c must not be used after this line.
        list.Delete(0);
        EXPECT_EQ(list.ItemBySymbol(QStringLiteral("ABC")), nullptr);
        EXPECT_EQ(list.IndexOf(a), 0);
    }
    EXPECT_EQ(b->RefCount(), 1);
    BasicRelease(b, true);
}

TEST(DataList, AmongValuesOfOneSymbolFindsTheOneAddedLast)
{
    // Symbols compare case-folded, Polish letters included.
    auto* first = MakeValue(QStringLiteral("KWOTA_Ą"));
    auto* second = MakeValue(QStringLiteral("kwota_ą"));
    auto* inserted = MakeValue(QStringLiteral("Kwota_Ą"));
    TVKD2DataList list;
    list.Add(first);
    EXPECT_EQ(list.ItemBySymbol(QStringLiteral("kwota_ą")), first);
    list.Add(second);
    EXPECT_EQ(list.ItemBySymbol(QStringLiteral("KWOTA_Ą")), second);
    // Inserted at the front, but added last.
    list.Insert(0, inserted);
    EXPECT_EQ(list.ItemBySymbol(QStringLiteral("KWOTA_ą")), inserted);
    // The list held the only reference, so inserted is gone after this, and the look-up has to
    // fall back to the value added before it.
    EXPECT_EQ(list.Remove(inserted), 0);
    EXPECT_EQ(list.ItemBySymbol(QStringLiteral("KWOTA_Ą")), second);
    EXPECT_EQ(list.Remove(second), 1);
    EXPECT_EQ(list.ItemBySymbol(QStringLiteral("KWOTA_Ą")), first);

    // One value held twice: deleting one entry keeps it found through the other.
    list.Add(first);
    ASSERT_EQ(list.Count(), 2);
    list.Delete(1);
    EXPECT_EQ(list.ItemBySymbol(QStringLiteral("kwota_ą")), first);
    list.Delete(0);
    EXPECT_EQ(list.ItemBySymbol(QStringLiteral("kwota_ą")), nullptr);

    // A value renamed after it was added stays under the symbol it was added with,
    // and is still removed from the look-up.
    auto* renamed = MakeValue(QStringLiteral("A"));
    list.Add(renamed);
    renamed->SetSymbol(QStringLiteral("B"));
    EXPECT_EQ(list.ItemBySymbol(QStringLiteral("a")), renamed);
    EXPECT_EQ(list.ItemBySymbol(QStringLiteral("b")), nullptr);
    list.Delete(0);
    EXPECT_EQ(list.ItemBySymbol(QStringLiteral("a")), nullptr);
}

TEST(DataList, ClearReleasesTheValuesLastFirstAndKeepsSharedOnesAlive)
{
    // Logs its destruction by symbol.
    class Logged : public TVKD2CustomFieldData
    {
    public:
        Logged(const QString& symbol, QStringList* log) : log_(log) { SetSymbol(symbol); }
        ~Logged() override { *log_ << Symbol(); }

    private:
        QStringList* log_;
    };
    // Declared before the list, so that it outlives any value the list destroys at the end of the
    // scope.
    QStringList log;
    auto* shared = new Logged(QStringLiteral("S"), &log);
    BasicAddRef(shared); // another holder
    TVKD2DataList list;
    QStringList expected;
    for (int i = 0; i < 5000; ++i) {
        // Many values share a symbol, as the sorted list must cope with.
        const QString symbol = QStringLiteral("P_%1").arg(i % 7);
        list.Add(new Logged(symbol, &log));
        // Prepending gives the reverse of the adding order: after P_0, P_1, P_2 the expected log
        // is P_2, P_1, P_0.
        expected.prepend(symbol);
        // Sits in the middle of the list and is missing from expected, because the outer reference
        // keeps Clear from destroying it.
        if (i == 2500)
            list.Add(shared);
    }
    list.Clear();
    EXPECT_EQ(log, expected);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ItemBySymbol(QStringLiteral("P_1")), nullptr);
    EXPECT_EQ(shared->RefCount(), 1);

    // The list is usable again.
    list.Add(shared);
    EXPECT_EQ(list.ItemBySymbol(QStringLiteral("s")), shared);
    list.Clear();
    EXPECT_EQ(shared->RefCount(), 1);
    BasicRelease(shared, true);
    // The 5000 values Clear destroyed plus the shared one, which went with its last reference.
    EXPECT_EQ(log.size(), 5001);
}

TEST(ExternalData, ReplacesTheObjectOfAKnownNameIgnoringCase)
{
    TVKD2CustomExternalData data;
    // Destroyed before data, being declared after it; data gets bare pointers to them and must not
    // follow them in its destructor.
    platform::TObject first, second;
    EXPECT_EQ(data.Objects(QStringLiteral("Drukarka")), nullptr);
    data.SetObjects(QStringLiteral("Drukarka"), &first);
    data.SetObjects(QStringLiteral("DRUKARKA"), &second);
    EXPECT_EQ(data.Objects(QStringLiteral("drukarka")), &second);
}

TEST(FormulData, MakesAnIdentifierOnceWhenReadEmpty)
{
    FilledDocument doc;
    const QString id = doc.ID();
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(doc.ID(), id);
    FilledDocument other;
    EXPECT_NE(other.ID(), id);
    doc.SetID(QStringLiteral("D1"));
    EXPECT_EQ(doc.ID(), QStringLiteral("D1"));
}

TEST(FormulData, HoldsItsOutsideDataByReference)
{
    auto* kept = new TVKD2CustomExternalData;
    BasicAddRef(kept);
    {
        FilledDocument doc;
        ASSERT_NE(doc.ExternalData(), nullptr);
        // The document comes with outside data of its own and holds the only reference to it.
        EXPECT_EQ(doc.ExternalData()->RefCount(), 1);
        // Swaps that for kept and adds a reference, which the document returns when the block
        // ends.
        doc.SetExternalData(kept);
        EXPECT_EQ(kept->RefCount(), 2);
    }
    EXPECT_EQ(kept->RefCount(), 1);
    BasicRelease(kept, true);
}

TEST(FormulDefinition, FreesItsCalculation)
{
    class Definition : public TVKD2CustomFormulDefinition
    {
    public:
        // Definition has no destructor of its own, so the flag can only turn true if the inherited
        // one deletes FFormulCalculate.
        explicit Definition(bool* freed) { FFormulCalculate = new Calculate(freed); }
        class Calculate : public TVKD2CustomFormulCalculate
        {
        public:
            explicit Calculate(bool* freed) : FFreed(freed) { }
            ~Calculate() override { *FFreed = true; }
            bool* FFreed;
        };
    };
    bool freed = false;
    delete new Definition(&freed);
    EXPECT_TRUE(freed);
}

} // namespace
