// The page setup: neutral reads and extending writes, shared sheets, snapshots, and the
// page-setup text as it is stored in print profiles.
#include "print/engine/pagesetup.h"
#include "tests/support/testkit.h"

#include <gtest/gtest.h>

using print::TPagesSetup;
using render::TPoint;
using render::TScaleXY;

namespace {

// One sheet with one small page holding every field.
void PsFillOneSmallPage(TPagesSetup& setup, int index)
{
    // The sheet must already exist, because setters ignore an index outside the list. The values
    // differ from the neutral reads, so a field lost on the way shows up in the comparisons.
    setup.SetLargePageAngle(index, 900);
    setup.SetPageScaleMethod(index, print::psm_scale);
    setup.SetLargePageScale(index, {87.5, 100});
    // The first write to small page 0 creates it, which is where the SPC=1 of the stored text
    // comes from.
    setup.SetPageDefID(index, 0, 7);
    setup.SetPageAngle(index, 0, 2700);
    setup.SetPagePos(index, 0, {150, -20});
    setup.SetPagePosCorrect(index, 0, {3, 4});
    setup.SetFontScale(index, 0, 90);
    setup.SetPageBlackFonts(index, 0, true);
}

} // namespace

TEST(PageSetupText, KeysComeInTheStoredOrderAndReadBackUnmodified)
{
    TPagesSetup setup;
    const int i = setup.New();
    PsFillOneSmallPage(setup, i);
    const QString text = setup.GetPagesSetupData(i);
    EXPECT_EQ(text,
              QStringLiteral("PA=900,SM=2,SCX=87.5,SCY=100,FCID=,SPC=1,SPA_0=2700,SPPX_0=150,SPPY_0=-20,"
                             "SPPCX_0=3,SPPCY_0=4,FSP_0=90,BF_0=1"));

    TPagesSetup other;
    const int j = other.New();
    // The other sheet has no small page yet; SPC=1 in the text creates it before the keys ending
    // in _0 are applied.
    other.SetPagesSetupData(j, text);
    EXPECT_EQ(other.GetPagesSetupData(j), text);
    EXPECT_EQ(other.GetLargePageScale(j), (TScaleXY{87.5, 100}));
    EXPECT_EQ(other.GetPageScaleMethod(j), print::psm_scale);
    EXPECT_EQ(other.GetPagePos(j, 0), (TPoint{150, -20}));
    EXPECT_TRUE(other.GetPageBlackFonts(j, 0));
    // The page definition is not part of the text.
    EXPECT_EQ(other.GetPageDefID(j, 0), 0);
    EXPECT_TRUE(other.GetLargePage(j)->IsDataLoaded);
    // Loading a text also resets the point that changes are measured from, so a freshly read sheet
    // counts as unmodified until a setter changes a value.
    EXPECT_FALSE(other.Modified());
    other.SetLargePageAngle(j, 0);
    EXPECT_TRUE(other.Modified());
}

TEST(PageSetupText, DefaultsAndStoredTexts)
{
    struct Row
    {
        const char* name;
        QString text;
        int smallPages;
        double scaleX;
        QString fcid;
        int fontScale0;
        // What the setup writes back after reading the text: the full set of keys in fixed order,
        // with defaults in place of bad values.
        QString written;
    };
    const QString fcid = QStringLiteral("kor, 2024");
    // Each key is judged on its own. In the row of bad numbers SM=9, SCX=1;5 and FSP_0=x fall back
    // to 0, 0 and 100, while BF_0=1 beside them is still taken. A bad or absent SPC means a count
    // of 0, so small pages already there are removed.
    const Row rows[] = {
        {"empty sheet", QStringLiteral("PA=0,SM=0,SCX=0,SCY=0,FCID=,SPC=0"), 0, 0, QString(), 100,
         QStringLiteral("PA=0,SM=0,SCX=0,SCY=0,FCID=,SPC=0")},
        {"correction ID with a comma", QStringLiteral("PA=0,SM=0,SCX=100,SCY=100,\"FCID=kor, 2024\",SPC=0"), 0, 100,
         fcid, 100, QStringLiteral("PA=0,SM=0,SCX=100,SCY=100,\"FCID=kor, 2024\",SPC=0")},
        {"font scale 0 reads as 100", QStringLiteral("SCX=50,SPC=1,FSP_0=0"), 1, 50, QString(), 100,
         // the small page there keeps its angle
         QStringLiteral("PA=0,SM=0,SCX=50,SCY=0,FCID=,SPC=1,SPA_0=900,SPPX_0=0,SPPY_0=0,SPPCX_0=0,SPPCY_0=0,FSP_0=100,"
                        "BF_0=0")},
        {"bad numbers read as the defaults", QStringLiteral("PA=x,SM=9,SCX=1;5,SCY=abc,SPC=1,SPA_0=?,FSP_0=x,BF_0=1"),
         1, 0, QString(), 100,
         QStringLiteral("PA=0,SM=0,SCX=0,SCY=0,FCID=,SPC=1,SPA_0=0,SPPX_0=0,SPPY_0=0,SPPCX_0=0,SPPCY_0=0,FSP_0=100,"
                        "BF_0=1")},
        {"no SPC: no small pages", QStringLiteral("PA=0,SM=0,SCX=100,SCY=100"), 0, 100, QString(), 100,
         QStringLiteral("PA=0,SM=0,SCX=100,SCY=100,FCID=,SPC=0")},
        {"SPC 1000000 is a bad value", QStringLiteral("SCX=100,SPC=1000000"), 0, 100, QString(), 100,
         QStringLiteral("PA=0,SM=0,SCX=100,SCY=0,FCID=,SPC=0")},
        {"a scale beyond a double's range is a bad value", QStringLiteral("SCX=1E800,SCY=-1E800"), 0, 0, QString(), 100,
         QStringLiteral("PA=0,SM=0,SCX=0,SCY=0,FCID=,SPC=0")},
        {"negative SPC is a bad value", QStringLiteral("SPC=-3"), 0, 0, QString(), 100,
         QStringLiteral("PA=0,SM=0,SCX=0,SCY=0,FCID=,SPC=0")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TPagesSetup setup;
        const int i = setup.New();
        // A small page that a text without SPC must remove.
        setup.SetPageAngle(i, 0, 900);
        setup.SetPagesSetupData(i, row.text);
        EXPECT_EQ(setup.PageCount(i), row.smallPages);
        EXPECT_EQ(setup.GetLargePageScale(i).scaleX, row.scaleX);
        EXPECT_EQ(setup.GetLargePage(i)->FieldCorrectID, row.fcid);
        // In the rows without small pages this is the neutral read of a page that does not exist,
        // which is also 100.
        EXPECT_EQ(setup.GetFontScale(i, 0), row.fontScale0);
        EXPECT_EQ(setup.GetPagesSetupData(i), row.written);
    }
}

TEST(PageSetupText, MissingKeysKeepTheSheetAndSmallPagesUpToTheCountStay)
{
    TPagesSetup setup;
    const int i = setup.New();
    PsFillOneSmallPage(setup, i);
    setup.SetPageAngle(i, 1, 900);
    // The sheet holds two small pages; SPC=1 drops the second and keeps the first. Only the x
    // position is named, so {150, -20} becomes {5, -20} and the angle stays 2700.
    setup.SetPagesSetupData(i, QStringLiteral("SPC=1,SPPX_0=5"));
    EXPECT_EQ(setup.GetLargePageAngle(i), 900);
    EXPECT_EQ(setup.GetLargePageScale(i).scaleX, 87.5);
    ASSERT_EQ(setup.PageCount(i), 1);
    EXPECT_EQ(setup.GetPageAngle(i, 0), 2700);
    EXPECT_EQ(setup.GetPagePos(i, 0), (TPoint{5, -20}));
    // Outside the list nothing is read or written.
    setup.SetPagesSetupData(5, QStringLiteral("PA=1"));
    EXPECT_EQ(setup.GetPagesSetupData(5), QString());
}

TEST(PagesSetup, NeutralReadsAndExtendingWrites)
{
    TPagesSetup setup;
    EXPECT_EQ(setup.GetPageAngle(0, 0), 0);
    // The neutral font scale is 100 while the other numbers read as 0. A negative index is treated
    // like one past the end.
    EXPECT_EQ(setup.GetFontScale(-1, 0), 100);
    EXPECT_EQ(setup.GetLargePage(0), nullptr);
    EXPECT_EQ(setup.GetLargePageScale(3), (TScaleXY{0, 0}));
    EXPECT_EQ(setup.GetPageScaleMethod(3), print::psm_auto);
    setup.SetPageAngle(0, 0, 900); // no sheet: nothing
    const int i = setup.New();
    EXPECT_EQ(setup.GetPageAngle(i, 3), 0);
    // Writing to small page 2 also creates pages 0 and 1 with neutral values. The count of 3 shows
    // too that the earlier read of page 3 added nothing.
    setup.SetPageAngle(i, 2, 900);
    ASSERT_EQ(setup.PageCount(i), 3);
    EXPECT_EQ(setup.GetPageAngle(i, 2), 900);
    EXPECT_EQ(setup.GetPageAngle(i, 0), 0);
    EXPECT_EQ(setup.GetFontScale(i, 0), 100);
    EXPECT_EQ(setup.Add(nullptr), -1);
}

TEST(PagesSetup, SheetsAreSharedAndCounted)
{
    TPagesSetup basic;
    const int a = basic.New();
    basic.SetFormulDataID(a, QStringLiteral("D1"));
    // Adding an existing sheet stores another reference to the same object, not a copy. The
    // document ID belongs to the list entry, so D1 and D2 stay apart although the angle is common
    // to both.
    const int b = basic.Add(basic.GetLargePage(a));
    basic.SetFormulDataID(b, QStringLiteral("D2"));
    EXPECT_EQ(basic.GetLargePage(a)->RefCount, 2);
    // Sheet 2 of one document turned: the other document's sheet turns too.
    basic.SetLargePageAngle(b, 900);
    EXPECT_EQ(basic.GetLargePageAngle(a), 900);

    {
        TPagesSetup printed;
        // Assigning shares the sheets as well: two entries here and two there make a RefCount of
        // 4, and it falls back to 2 when the inner setup is destroyed.
        basic.AssignTo(printed);
        EXPECT_EQ(printed.Count(), 2);
        EXPECT_EQ(printed.GetFormulDataID(1), QStringLiteral("D2"));
        EXPECT_EQ(basic.GetLargePage(a)->RefCount, 4);
        printed.SetLargePageAngle(0, 1800);
        EXPECT_EQ(basic.GetLargePageAngle(b), 1800);
    }
    EXPECT_EQ(basic.GetLargePage(a)->RefCount, 2);
    basic.SetFieldCorrectID(QStringLiteral("D2"), QStringLiteral("K"));
    EXPECT_EQ(basic.GetFieldCorrectID(QStringLiteral("D1")), QStringLiteral("K")); // shared sheet
    // Document IDs are compared with regard to case.
    EXPECT_EQ(basic.GetFieldCorrectID(QStringLiteral("d1")), QString());
    // Deleting closes the gap: D2 moves from index 1 to 0, so the indexes kept in a and b no
    // longer apply.
    basic.Delete(0);
    EXPECT_EQ(basic.Count(), 1);
    EXPECT_EQ(basic.GetFormulDataID(0), QStringLiteral("D2"));
    EXPECT_EQ(basic.GetLargePage(0)->RefCount, 1);
    basic.Delete(7);
    EXPECT_EQ(basic.Count(), 1);
}

TEST(PagesSetup, SnapshotsTellChangesApart)
{
    TPagesSetup setup;
    const int i = setup.New();
    PsFillOneSmallPage(setup, i);
    // Both snapshots now match the sheet, the last one and the original one, so the steps below
    // can move them apart.
    setup.ClearModified();
    print::TRLargePages& sheet = *setup.GetLargePage(i);
    EXPECT_FALSE(sheet.LastModified());
    EXPECT_FALSE(sheet.OrgModified());
    setup.SetPagePosCorrect(i, 0, {3, 5});
    EXPECT_TRUE(sheet.LastModified());
    // Only the last snapshot moves up to {3, 5}; the original one still holds {3, 4}. The setup's
    // Modified follows the last snapshot, hence false there and true for OrgModified.
    sheet.ClearLastModified();
    EXPECT_FALSE(setup.Modified());
    EXPECT_TRUE(sheet.OrgModified());
    // A difference of 0.0000001 counts as a change: the scales are compared without a tolerance.
    setup.SetLargePageScale(i, {87.5, 100.0000001});
    EXPECT_TRUE(setup.Modified());

    print::TRLargePages copy;
    // The contents are copied but the count is not: the copy is in no list, so its RefCount stays
    // 0.
    sheet.AssignTo(copy);
    EXPECT_EQ(copy.SmallPages, sheet.SmallPages);
    EXPECT_EQ(copy.PageAngle, 900);
    EXPECT_EQ(copy.RefCount, 0);
}
