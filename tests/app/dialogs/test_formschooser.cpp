// The forms chooser: the search key, the list filtered by the section tree, the
// search text and the switches, the ticks kept in the shared forms list across
// refills, the keys and clicks of the list and the search field, and the date choices.
#include "tests/app/formsfixture.h"

#include "app/dialogs/wyborformularzyform.h"
#include "platform/runtime/clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using apptest::FormsWindowTest;

// Checks the forms chooser from its search key up to its stored switches. With four fake entries
// in the list, a test changes the search text, a switch or the selection, calls Refill where the
// rows have to follow, and compares what is left in the list box. The ticks live in the shared
// forms list and not just in the rows; its index follows the order of adding, while the rows are
// sorted by title. The date tests fix the clock before the chooser is built, because its first
// choice depends on the day.
TEST(ChooserSearchKey, KeepsDigitsLatinAndPolishCapitalsOnly)
{
    // Small letters come out as capitals: ą is kept as Ą, while ä is not a Polish letter and drops
    // out. Text with nothing to keep gives an empty key, not an error.
    const struct
    {
        QString Text;
        QString Key;
    } cases[] = {
        {u"pit-11"_qs, u"PIT11"_qs},
        {u"Zeznanie o wysokości dochodu"_qs, u"ZEZNANIEOWYSOKOŚCIDOCHODU"_qs},
        {u"ąćęłńóśźż"_qs, u"ĄĆĘŁŃÓŚŹŻ"_qs},
        {u"  ..-- ,; "_qs, QString()},
        {u"P.I.T 37"_qs, u"PIT37"_qs},
        {u"äöü"_qs, QString()},
        {QString(), QString()},
    };
    for (const auto& row : cases)
        EXPECT_EQ(app::MakeSearchKey(row.Text), row.Key) << row.Text.toStdString();
}

// A chooser over fake entries, listing without a tree node (every entry).
class ChooserOverFakes : public FormsWindowTest
{
protected:
    void SetUp() override
    {
        FormsWindowTest::SetUp();
        manager = &UseFakeManager();
        list = std::make_shared<app::TFormsList>();
        const auto add = [this](const char* Symbol, const QString& Title, bool OffLine, bool Hidden = false) {
            apptest::TFakeFormParam& entry = manager->Add(QString::fromLatin1(Symbol), Title);
            entry.FOffLine = OffLine;
            entry.FHidden = Hidden;
            // The entry just added is taken from the end of the manager's list, so both lists keep
            // the same order: PIT-11 is 0, PIT-37 is 1, ZAW-FA is 2 and VAT-7 is 3.
            list->push_back({platform::IntfPtr<interfaces::IFormParam_ver1_0>(manager->Entries.back().Get()), false});
        };
        add("PIT-11", u"PIT-11 Informacja o dochodach"_qs, true);
        add("PIT-37", u"PIT-37 Zeznanie o wysokości osiągniętego dochodu"_qs, true);
        add("ZAW-FA", u"ZAW-FA Zawiadomienie o rachunku"_qs, false);
        add("VAT-7", u"VAT-7 Deklaracja dla podatku od towarów"_qs, true);
        chooser = std::make_unique<app::TWyborFormularzyForm>();
        chooser->SetFormsList(list);
        chooser->show();
        // With no tree node chosen the section filter is off, so the refill that follows lists
        // every entry.
        chooser->TreeView->setCurrentItem(nullptr);
        Refill();
    }
    void TearDown() override
    {
        // The chooser goes before the base fixture takes down what it was built on.
        chooser.reset();
        FormsWindowTest::TearDown();
    }
    // Runs the search timer's handler directly, so the tests don't have to wait for the timer.
    void Refill() { chooser->EditFindTimerTimer(); }
    QStringList Listed() const
    {
        QStringList titles;
        // The first word of the title is the symbol, for example PIT-11 out of "PIT-11 Informacja
        // o dochodach".
        for (int row = 0; row < chooser->FormsListBox->count(); ++row)
            titles << chooser->FormsListBox->item(row)->text().section(u' ', 0, 0);
        return titles;
    }
    void Type(const QString& Text)
    {
        // An empty Text counts as ASCII and types nothing, so Type(QString()) just clears the
        // search.
        chooser->EditFind->clear();
        // QTest types ASCII only.
        if (std::all_of(Text.begin(), Text.end(), [](QChar C) { return C.unicode() < 128; }))
            QTest::keyClicks(chooser->EditFind, Text);
        else
            chooser->EditFind->setText(Text);
        Refill();
    }

    apptest::TFakeFormsManager* manager = nullptr;
    // Shared with the chooser: a tick made in the window shows here at once.
    app::TFormsListPtr list;
    std::unique_ptr<app::TWyborFormularzyForm> chooser;
};

// Titles and typed text are compared as keys: "p.i.t 3" becomes PIT3, which is found in the key of
// the PIT-37 title but not in that of PIT-11. "---" leaves an empty key, which filters nothing.
TEST_F(ChooserOverFakes, TheSearchFiltersByKeysOnBothSides)
{
    EXPECT_EQ(Listed(), (QStringList{u"PIT-11"_qs, u"PIT-37"_qs, u"VAT-7"_qs, u"ZAW-FA"_qs})) << "sorted by title";
    const struct
    {
        QString Typed;
        QStringList Listed;
    } cases[] = {
        {u"pit"_qs, {u"PIT-11"_qs, u"PIT-37"_qs}},
        {u"p.i.t 3"_qs, {u"PIT-37"_qs}},
        {u"osiągnię"_qs, {u"PIT-37"_qs}},
        {u"---"_qs, {u"PIT-11"_qs, u"PIT-37"_qs, u"VAT-7"_qs, u"ZAW-FA"_qs}},
        {u"xyz"_qs, {}},
    };
    for (const auto& row : cases) {
        Type(row.Typed);
        EXPECT_EQ(Listed(), row.Listed) << row.Typed.toStdString();
    }
    Type(u"vat"_qs);
    // The label quotes the text as typed, not its key VAT.
    EXPECT_EQ(chooser->l_Node->text(), QStringLiteral("\"vat\" "));
}

TEST_F(ChooserOverFakes, BlanksOnlyAreClearedFromTheSearchField)
{
    QTest::keyClicks(chooser->EditFind, QStringLiteral("   "));
    EXPECT_EQ(chooser->EditFind->text(), QString());
}

TEST_F(ChooserOverFakes, ARefilterKeepsTheSelectionAndTheTicksOfHiddenForms)
{
    chooser->FormsListBox->setCurrentRow(1); // PIT-37
    chooser->CheckSelected(true);
    chooser->FormsListBox->setCurrentRow(3); // ZAW-FA
    chooser->CheckSelected(true);
    chooser->FormsListBox->setCurrentRow(1);
    Type(u"pit"_qs);
    EXPECT_EQ(Listed(), (QStringList{u"PIT-11"_qs, u"PIT-37"_qs}));
    ASSERT_NE(chooser->FormsListBox->currentItem(), nullptr);
    EXPECT_TRUE(chooser->FormsListBox->currentItem()->text().startsWith(u"PIT-37"_qs)) << "still selected";
    EXPECT_EQ(chooser->FormsListBox->currentItem()->checkState(), Qt::Checked);
    // Index 2 is ZAW-FA's place in the shared list; in the sorted rows it was 3.
    EXPECT_TRUE((*list)[2].Checked) << "ZAW-FA's tick stays while it is filtered out";
    Type(QString());
    int ticked = 0;
    for (int row = 0; row < chooser->FormsListBox->count(); ++row)
        ticked += chooser->FormsListBox->item(row)->checkState() == Qt::Checked;
    EXPECT_EQ(ticked, 2);
}

TEST_F(ChooserOverFakes, TheOffLineSwitchAndTheDownloadButton)
{
    chooser->c_offlineOnly->setChecked(true);
    Refill();
    EXPECT_EQ(Listed(), (QStringList{u"PIT-11"_qs, u"PIT-37"_qs, u"VAT-7"_qs}));
    EXPECT_TRUE(chooser->l_Node->text().endsWith(QStringLiteral(", tylko \"off-line\"")));
    // isHidden looks at the button's own flag, so the answer doesn't depend on whether its parents
    // are shown.
    EXPECT_TRUE(chooser->b_Actual1->isHidden());

    chooser->c_offlineOnly->setChecked(false);
    chooser->SetFormsList(std::make_shared<app::TFormsList>());
    // A new list can bring back a current tree node, as the catalogue test shows, so it is cleared
    // again before the refill.
    chooser->TreeView->setCurrentItem(nullptr);
    Refill();
    EXPECT_FALSE(chooser->b_Actual1->isHidden()) << "an empty list offers \"Pobierz\"";
    int cancels = 0;
    chooser->OnUserAction = [&](QObject*, app::TUserAction Action) { cancels += Action == app::ua_CancelClick; };
    // The button closes the window as a cancel; UpdateFormListNow is what tells the caller that a
    // download was asked for.
    QTest::mouseClick(chooser->b_Actual1, Qt::LeftButton);
    EXPECT_TRUE(chooser->UpdateFormListNow());
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(cancels, 1);
}

TEST_F(ChooserOverFakes, SpaceTicksTheSelectedFormFromTheListAndTheSearchField)
{
    int selects = 0;
    chooser->OnSelect = [&](QObject*) { ++selects; };
    chooser->FormsListBox->setCurrentRow(0);
    QTest::keyClick(chooser->FormsListBox, Qt::Key_Space);
    EXPECT_TRUE((*list)[0].Checked);
    // The same key from the search field unticks the form again, and the blank must not land in
    // the text.
    QTest::keyClick(chooser->EditFind, Qt::Key_Space);
    EXPECT_FALSE((*list)[0].Checked);
    EXPECT_EQ(chooser->EditFind->text(), QString());
    chooser->EditFind->setText(QStringLiteral("pi"));
    QTest::keyClick(chooser->EditFind, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(chooser->EditFind->text(), QStringLiteral("pi ")) << "Shift+Space types a blank";
    EXPECT_GE(selects, 2);
    // Down in the search field moves in the list.
    chooser->EditFind->clear();
    QTest::keyClick(chooser->EditFind, Qt::Key_Down);
    EXPECT_EQ(chooser->FormsListBox->currentRow(), 1);
}

TEST_F(ChooserOverFakes, ClearingTheFilterDropsTicksAndSearch)
{
    chooser->FormsListBox->setCurrentRow(0);
    chooser->CheckSelected(true);
    Type(u"pit"_qs);
    QTest::mouseClick(chooser->b_ClearFilter, Qt::LeftButton);
    EXPECT_EQ(chooser->EditFind->text(), QString());
    EXPECT_FALSE((*list)[0].Checked);
}

TEST_F(ChooserOverFakes, ChildModeTurnsCancelIntoDalej)
{
    QWidget host;
    host.setLayout(new QVBoxLayout);
    int nexts = 0;
    chooser->OnNext = [&](QObject*) { ++nexts; };
    chooser->SetAsChild(&host, true);
    EXPECT_TRUE(chooser->IsChildMode());
    EXPECT_TRUE(chooser->OKButton->isHidden());
    EXPECT_EQ(chooser->CancelButton->text(), QStringLiteral("Dalej"));
    QTest::mouseClick(chooser->CancelButton, Qt::LeftButton);
    EXPECT_EQ(nexts, 1);
    // Undone before host leaves scope: a child left in a QWidget is deleted with it, while the
    // fixture's unique_ptr would still own the chooser.
    chooser->SetAsChild(nullptr, false);
    EXPECT_EQ(chooser->CancelButton->text(), QStringLiteral("Anuluj"));
    EXPECT_FALSE(chooser->OKButton->isHidden());
}

TEST_F(FormsWindowTest, TheChooserListsTheCatalogueUnderItsSections)
{
    auto list = std::make_shared<app::TFormsList>();
    list->push_back({pdr, false});
    app::TWyborFormularzyForm chooser;
    chooser.SetFormsList(list);
    chooser.show();
    ASSERT_GE(chooser.TreeView->topLevelItemCount(), 4);
    EXPECT_EQ(chooser.TreeView->topLevelItem(0)->text(0), QStringLiteral("Wszystkie"));
    EXPECT_TRUE(chooser.TreeView->topLevelItem(0)->isExpanded());
    EXPECT_EQ(chooser.TreeView->currentItem(), chooser.TreeView->topLevelItem(0));
    ASSERT_EQ(chooser.FormsListBox->count(), 1);
    EXPECT_EQ(chooser.FormsListBox->item(0)->text(), pdr->Title());
    EXPECT_EQ(chooser.l_Node->text(), QStringLiteral("Wszystkie"));
}

// --- Dates ------------------------------------------------------------------------------------

TEST(ChooserDates, TheChoiceFollowsTheDateByMonthAndQuarterNumbers)
{
    const platform::ScopedClock clock(platform::EncodeDate(2026, 2, 10));
    app::TWyborFormularzyForm chooser;
    // On day 10 the default is the previous month: the document date goes to the same day of
    // January and the start date to its first day.
    EXPECT_EQ(chooser.cbDataDok->currentIndex(), app::TWyborFormularzyForm::dd_PoprzedniMiesiac) << "day 10";
    EXPECT_EQ(chooser.e_DataDok->date(), QDate(2026, 1, 10));
    EXPECT_EQ(chooser.e_DataOd->date(), QDate(2026, 1, 1));
    // The exact day wins, then the month number, then the quarter number, without the year:
    // February 2025 counts as the current month, and November 2025, in quarter 4, as the one
    // before quarter 1. August is in quarter 3 and matches nothing.
    const struct
    {
        QDate Date;
        int Choice;
    } cases[] = {
        {QDate(2026, 2, 10), app::TWyborFormularzyForm::dd_Dzisiaj},
        {QDate(2025, 2, 3), app::TWyborFormularzyForm::dd_BiezacyMiesiac},
        {QDate(2026, 1, 31), app::TWyborFormularzyForm::dd_PoprzedniMiesiac},
        {QDate(2025, 11, 5), app::TWyborFormularzyForm::dd_PoprzedniKwartal},
        {QDate(2025, 8, 5), app::TWyborFormularzyForm::dd_DowolnaData},
    };
    for (const auto& row : cases) {
        chooser.e_DataDok->setDate(row.Date);
        EXPECT_EQ(chooser.cbDataDok->currentIndex(), row.Choice) << row.Date.toString().toStdString();
    }
    chooser.cbDataDok->setCurrentIndex(app::TWyborFormularzyForm::dd_PoprzedniKwartal);
    chooser.UpdateEDataDok(true);
    // The previous quarter moves today's date back three months, from 10 February 2026 to 10
    // November 2025.
    EXPECT_EQ(chooser.e_DataDok->date(), QDate(2025, 11, 10));
}

TEST(ChooserDates, LateInTheMonthTheChoiceIsToday)
{
    const platform::ScopedClock clock(platform::EncodeDate(2026, 1, 28));
    app::TWyborFormularzyForm chooser;
    EXPECT_EQ(chooser.cbDataDok->currentIndex(), app::TWyborFormularzyForm::dd_Dzisiaj);
    EXPECT_EQ(chooser.e_DataDok->date(), QDate(2026, 1, 28));
    // December is in the previous quarter as well, so this also shows that the month is matched
    // before the quarter.
    chooser.e_DataDok->setDate(QDate(2025, 12, 2));
    EXPECT_EQ(chooser.cbDataDok->currentIndex(), app::TWyborFormularzyForm::dd_PoprzedniMiesiac)
        << "in January a December date is the previous month";
}

TEST(ChooserSwitches, RecentAndOffLineCarryToTheNextChooser)
{
    // Both stored switches outlive a chooser, so they are reset first and a value left by an
    // earlier test can't decide the result.
    app::FormsChooserLastRecent() = false;
    app::FormsChooserLastOffLine() = false;
    {
        app::TWyborFormularzyForm chooser;
        chooser.c_offlineOnly->setChecked(true);
    }
    {
        app::TWyborFormularzyForm next;
        EXPECT_TRUE(next.c_offlineOnly->isChecked());
        EXPECT_TRUE(next.c_offlineOnly->font().bold());
        EXPECT_FALSE(next.c_Ostatnio->isChecked());
    }
    // Only now: the last chooser stores its switches as it goes.
    app::FormsChooserLastOffLine() = false;
}

} // namespace
