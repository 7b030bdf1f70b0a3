/*
 * Checks a data record and its hidden-info list in memory, with no database: the values a new
 * record starts with, which calls raise the modified flag, and how ID lists, extra data and
 * hidden-info lines are kept and read back. Each record test takes its own record from one helper,
 * so nothing passes from test to test. The usual course is to set a value, read it back, lower the
 * flag with SetIsModified(false) and call again. Lowering it matters, since a mark left by an
 * earlier step would hide what the next one does.
 */
#include "store/data/datadoc.h"
#include "store/data/hiddeninfoids.h"

#include "core/base/interfacedobject.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::IntfPtr;
using store::TFormularzeZUV_DataDoc;

// Gives a separate record on each call, held by the returned pointer. Only the ID and symbol are
// chosen here; everything else comes from the constructor, and the setter table below relies on
// those starting values.
IntfPtr<TFormularzeZUV_DataDoc> NewDoc()
{
    return IntfPtr<TFormularzeZUV_DataDoc>(
        core::New<TFormularzeZUV_DataDoc>(QStringLiteral("D1"), QStringLiteral("PIT11")));
}

TEST(DataDocRecord, NewRecordHasTheDefaultsAndIsNotModified)
{
    auto doc = NewDoc();
    EXPECT_EQ(doc->GetID(), QStringLiteral("D1"));
    EXPECT_EQ(doc->GetFormulSymbol(), QStringLiteral("PIT11"));
    EXPECT_TRUE(doc->GetUseThousandSeparator());
    EXPECT_EQ(doc->GetFontName(), QStringLiteral("Arial"));
    EXPECT_EQ(doc->GetFontColor(), 0xFF000080u);
    EXPECT_EQ(doc->GetFontStyles(), 0);
    // The null character stands for a separator that has not been set; the setter table uses the
    // same value as its no-change case.
    EXPECT_EQ(doc->GetDateSeparator(), QChar(0));
    EXPECT_EQ(doc->GetDecimalSeparator(), QChar(0));
    EXPECT_EQ(doc->GetThousandSeparator(), QChar(0));
    EXPECT_EQ(doc->LastError(), interfaces::dderr_none);
    EXPECT_EQ(doc->GetDateCreate(), 0);
    // An empty list must count as zero IDs. A plain QString split of empty text would give one
    // empty entry instead.
    EXPECT_EQ(doc->ParentDataDocIDCount(), 0);
    EXPECT_EQ(doc->GetParentDataDocsID(), QString());
    // Checked last, so it also shows that none of the getters above marks the record.
    EXPECT_FALSE(doc->IsModified());
}

// Every setter marks the record only when the value changes: setting the current
// value leaves it unmodified, a new value marks it.
TEST(DataDocRecord, EverySetterMarksOnlyAChange)
{
    // One row for each setter. The first call must write what a new record already holds, the
    // second something different; the second is run twice, so it must give the same result both
    // times.
    struct Case
    {
        const char* name;
        std::function<void(TFormularzeZUV_DataDoc&)> same;
        std::function<void(TFormularzeZUV_DataDoc&)> changed;
    };
    // The no-change values repeat the constructor's defaults, so a changed default needs its row
    // changed too. UseThousandSeparator starts as true, which turns its row round from the other
    // booleans. For DataEx, an empty value under an absent name is the no-change case.
    const Case cases[] = {
        {"AlwaysNullCurrency", [](auto& d) { d.SetAlwaysNullVisibleInCurrencyResult(false); },
         [](auto& d) { d.SetAlwaysNullVisibleInCurrencyResult(true); }},
        {"AlwaysNullNumbers", [](auto& d) { d.SetAlwaysNullVisibleInNumbersResult(false); },
         [](auto& d) { d.SetAlwaysNullVisibleInNumbersResult(true); }},
        {"ZakKwotBezDec", [](auto& d) { d.SetZakKwotBezDec(false); }, [](auto& d) { d.SetZakKwotBezDec(true); }},
        {"Data", [](auto& d) { d.SetData(QString()); }, [](auto& d) { d.SetData(QStringLiteral("x=1")); }},
        {"DateFormat", [](auto& d) { d.SetDateFormat(QString()); },
         [](auto& d) { d.SetDateFormat(QStringLiteral("dd.MM.yyyy")); }},
        {"DateSeparator", [](auto& d) { d.SetDateSeparator(QChar(0)); }, [](auto& d) { d.SetDateSeparator(u'.'); }},
        {"DecimalSeparator", [](auto& d) { d.SetDecimalSeparator(QChar(0)); },
         [](auto& d) { d.SetDecimalSeparator(u','); }},
        {"ThousandSeparator", [](auto& d) { d.SetThousandSeparator(QChar(0)); },
         [](auto& d) { d.SetThousandSeparator(u' '); }},
        {"FontColor", [](auto& d) { d.SetFontColor(0xFF000080u); }, [](auto& d) { d.SetFontColor(0xFF000000u); }},
        {"FontName", [](auto& d) { d.SetFontName(QStringLiteral("Arial")); },
         [](auto& d) { d.SetFontName(QStringLiteral("Arial CE")); }},
        {"FontStyles", [](auto& d) { d.SetFontStyles(0); }, [](auto& d) { d.SetFontStyles(1); }},
        {"Notes", [](auto& d) { d.SetNotes(QString()); }, [](auto& d) { d.SetNotes(QStringLiteral("n")); }},
        {"Parents", [](auto& d) { d.SetParentDataDocsID(QString()); },
         [](auto& d) { d.SetParentDataDocsID(QStringLiteral("P")); }},
        {"Children", [](auto& d) { d.SetChildDataDocsID(QString()); },
         [](auto& d) { d.SetChildDataDocsID(QStringLiteral("C")); }},
        {"Terminates", [](auto& d) { d.SetTerminatesAmountWithoutDecimal(false); },
         [](auto& d) { d.SetTerminatesAmountWithoutDecimal(true); }},
        {"UpperCase", [](auto& d) { d.SetUpperCaseOutputText(false); },
         [](auto& d) { d.SetUpperCaseOutputText(true); }},
        {"UseThousandSeparator", [](auto& d) { d.SetUseThousandSeparator(true); },
         [](auto& d) { d.SetUseThousandSeparator(false); }},
        {"UserCaption", [](auto& d) { d.SetUserCaption(QString()); },
         [](auto& d) { d.SetUserCaption(QStringLiteral("Mój")); }},
        {"DataAreaID", [](auto& d) { d.SetDataAreaID(QString()); },
         [](auto& d) { d.SetDataAreaID(QStringLiteral("A")); }},
        {"Alias", [](auto& d) { d.SetAlias(QString()); }, [](auto& d) { d.SetAlias(QStringLiteral("nowa nazwa")); }},
        {"DataEx", [](auto& d) { d.SetDataEx(QStringLiteral("A"), QString()); },
         [](auto& d) { d.SetDataEx(QStringLiteral("A"), QStringLiteral("v")); }},
        {"DateCreate", [](auto& d) { d.SetDateCreate(0); }, [](auto& d) { d.SetDateCreate(45000.5); }},
        {"DateModify", [](auto& d) { d.SetDateModify(0); }, [](auto& d) { d.SetDateModify(45000.5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each row, so the mark or value left by one setter cannot affect the
        // next.
        auto doc = NewDoc();
        c.same(*doc);
        EXPECT_FALSE(doc->IsModified());
        c.changed(*doc);
        EXPECT_TRUE(doc->IsModified());
        doc->SetIsModified(false);
        // The setter has to compare with the value held now, not with the default: "Arial CE" over
        // "Arial" marks the record, "Arial CE" over itself does not.
        c.changed(*doc);
        EXPECT_FALSE(doc->IsModified()) << "the same value again";
    }
}

TEST(DataDocRecord, DataAreaIsStoredSortedWithoutDuplicates)
{
    auto doc = NewDoc();
    // Split at the commas, sorted and with the second B dropped, this becomes "A,B".
    doc->SetDataAreaID(QStringLiteral("B,A,B"));
    EXPECT_EQ(doc->GetDataAreaID(), QStringLiteral("A,B"));
    doc->SetIsModified(false);
    doc->SetDataAreaID(QStringLiteral("A,B"));
    EXPECT_FALSE(doc->IsModified());
    // The comparison must use the sorted form: "B,A" becomes "A,B", which is already held.
    // Comparing the raw text would mark the record.
    doc->SetDataAreaID(QStringLiteral("B,A"));
    EXPECT_FALSE(doc->IsModified()) << "the same set in another order";
}

// Only a semicolon separates IDs: "a b;c" is "a b" and "c", where splitting at blanks as well
// would give three.
TEST(DataDocRecord, ParentsAndChildrenAreStrictSemicolonLists)
{
    auto doc = NewDoc();
    doc->SetParentDataDocsID(QStringLiteral("X;Y"));
    EXPECT_EQ(doc->ParentDataDocIDCount(), 2);
    EXPECT_EQ(doc->GetParentDataDocID(1), QStringLiteral("Y"));
    // With two IDs the valid indexes are 0 and 1. An index past either end answers an empty string
    // and does not fail.
    EXPECT_EQ(doc->GetParentDataDocID(2), QString());
    EXPECT_EQ(doc->GetParentDataDocID(-1), QString());
    EXPECT_EQ(doc->GetParentDataDocsID(), QStringLiteral("X;Y"));
    doc->SetChildDataDocsID(QStringLiteral("a b;c"));
    EXPECT_EQ(doc->ChildDataDocIDCount(), 2) << "blanks belong to the IDs";
    EXPECT_EQ(doc->GetChildDataDocID(0), QStringLiteral("a b"));

    doc->SetIsModified(false);
    doc->SetParentDataDocsID(QString());
    EXPECT_EQ(doc->ParentDataDocIDCount(), 0);
    EXPECT_TRUE(doc->IsModified());
}

TEST(DataDocRecord, RenamingByAliasAloneMarksTheRecord)
{
    auto doc = NewDoc();
    doc->SetAlias(QStringLiteral("Druga nazwa"));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetAlias(), QStringLiteral("Druga nazwa"));
}

// Z is added before A, so a sorted list would fail the name checks. The value holding "=" and a
// line break must come back whole.
TEST(DataDocRecord, ExtraDataKeepsInsertionOrderAndAnEmptyValueRemovesAName)
{
    auto doc = NewDoc();
    doc->SetDataEx(QStringLiteral("Z"), QStringLiteral("1"));
    doc->SetDataEx(QStringLiteral("A"), QStringLiteral("a=b\r\nc"));
    ASSERT_EQ(doc->DataExCount(), 2);
    EXPECT_EQ(doc->GetDataExName(0), QStringLiteral("Z"));
    EXPECT_EQ(doc->GetDataExName(1), QStringLiteral("A"));
    EXPECT_EQ(doc->GetDataEx(QStringLiteral("A")), QStringLiteral("a=b\r\nc"));
    EXPECT_EQ(doc->GetDataExName(2), QString());

    doc->SetIsModified(false);
    doc->SetDataEx(QStringLiteral("B"), QString());
    EXPECT_FALSE(doc->IsModified()) << "removing a missing name changes nothing";
    doc->SetDataEx(QStringLiteral("A"), QString());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->DataExCount(), 1);
    // A removed name reads as empty text, so the count above is what proves that the entry is
    // gone.
    EXPECT_EQ(doc->GetDataEx(QStringLiteral("A")), QString());
}

// The record hands out the same list each time, so a caller may keep the pointer and its later
// changes still reach the record's flag. Asking for the list is not a change.
TEST(DataDocRecord, HiddenInfoListIsOneObjectAndItsChangesMarkTheRecord)
{
    auto doc = NewDoc();
    auto hidden = doc->HiddenInfoIDs();
    EXPECT_EQ(hidden.Get(), doc->HiddenInfoIDs().Get());
    EXPECT_FALSE(doc->IsModified());
    hidden->Add(QStringLiteral("INFO1"));
    EXPECT_TRUE(doc->IsModified());
}

TEST(HiddenInfoIDs, IgnoresLetterCaseAndNotesOnlyRealChanges)
{
    store::THiddenInfoIDS ids;
    ids.Add(QStringLiteral("b"));
    ids.Add(QStringLiteral("A"));
    // The text is in sorted order, not the order of adding, and every line ends with a line break,
    // the last one too.
    EXPECT_EQ(ids.GetAsString(), QStringLiteral("A\r\nb\r\n"));
    ids.SetIsModified(false);
    ids.Add(QStringLiteral("a"));
    EXPECT_FALSE(ids.GetIsModified());
    EXPECT_EQ(ids.Count(), 2);
    EXPECT_TRUE(ids.IsID(QStringLiteral("B")));
    EXPECT_FALSE(ids.Remove(QStringLiteral("c")));
    EXPECT_FALSE(ids.GetIsModified());
    // Finds "b" in spite of the letter case. The result tells whether a line was removed, and only
    // then is the flag raised.
    EXPECT_TRUE(ids.Remove(QStringLiteral("B")));
    EXPECT_TRUE(ids.GetIsModified());

    ids.SetIsModified(false);
    // Only "A" is left after the removal, so this is exactly the text the list already gives.
    ids.SetAsString(QStringLiteral("A\r\n"));
    EXPECT_FALSE(ids.GetIsModified()) << "the same text";
    ids.SetAsString(QStringLiteral("x\r\ny"));
    EXPECT_TRUE(ids.GetIsModified());
    ids.SetIsModified(false);
    ids.Clear();
    EXPECT_TRUE(ids.GetIsModified());
    ids.SetIsModified(false);
    ids.Clear();
    EXPECT_FALSE(ids.GetIsModified()) << "clearing an empty list";
}

} // namespace
