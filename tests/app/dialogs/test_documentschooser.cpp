// The documents chooser over a real document database holding saved PDR-1 returns:
// the date bounds under a fixed clock, the listing, the selection across refills, the
// open modes, deleting, Escape and the closing without an index; and the main window's
// opening through it.
#include "tests/app/formsfixture.h"
#include "tests/support/waituntil.h"

#include "app/dialogs/wybordanychform.h"
#include "app/dialogs/wyborformularzyform.h"
#include "app/main/errorpanel.h"
#include "app/main/mojdokument.h"
#include "core/lists/stringlistintf.h"
#include "core/text/packedstring.h"
#include "editor/windows/errorbox.h"
#include "interfaces/documentstore.h"
#include "platform/runtime/stringlist.h"
#include "store/onefile/onefile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

using apptest::FormsWindowTest;
using platform::EncodeDate;
using platform::EncodeDateTime;

// The real main window, which also keeps the messages of its information line, so a case can look
// for one after the window has gone on to show others.
class DcWindow : public app::TFendoZUVForm
{
public:
    DcWindow() : TFendoZUVForm(nullptr, true) { }
    QStringList FastInfos; // what the window's information line showed
    void ShowFastInfo(const QString& Text, bool Ok, int ATimeLen) override
    {
        FastInfos << Text;
        TFendoZUVForm::ShowFastInfo(Text, Ok, ATimeLen);
    }
};

// Sorted, so the cases compare which documents are listed and not in what order. The case about
// the order reads the rows itself.
QStringList DcTexts(const QListWidget* List)
{
    QStringList texts;
    for (int i = 0; i < List->count(); ++i)
        texts << List->item(i)->text();
    texts.sort();
    return texts;
}

QStringList DcTexts(const app::TDatasListView* List)
{
    QStringList texts;
    for (int i = 0; i < List->count(); ++i)
        texts << List->text(i);
    texts.sort();
    return texts;
}

// As DcTexts, but only the ticked rows. Rows hidden by a search or by the date bounds are not in
// the list, so this can be less than the whole selection.
QStringList DcChecked(const app::TDatasListView* List)
{
    QStringList texts;
    for (int i = 0; i < List->count(); ++i)
        if (List->IsChecked(i))
            texts << List->text(i);
    texts.sort();
    return texts;
}

// Ticks the row showing Text as a click on its mark does; false when none shows it.
bool DcTick(app::TDatasListView* List, const QString& Text)
{
    const int row = List->FindRow(Text);
    if (row < 0)
        return false;
    List->SetChecked(row, true);
    return true;
}

// Gives the first item with this text, or null when there is none. A caller that uses the result
// at once must be sure that the caption is listed.
QListWidgetItem* DcItem(const QListWidget* List, const QString& Text)
{
    for (int i = 0; i < List->count(); ++i)
        if (List->item(i)->text() == Text)
            return List->item(i);
    return nullptr;
}

// The clock of every case: 15 June 2026, 14:30.
platform::TDateTime DcNow()
{
    return EncodeDateTime(2026, 6, 15, 14, 30, 0, 0);
}

// A case saves returns through a real main window with SavePdr, which also gives them fixed dates,
// and then looks at them either through a chooser it makes itself with Chooser or through the one
// that the window opens. The latter is driven by a lambda queued in ui.ModalAnswers.
class DocumentsChooser : public FormsWindowTest
{
protected:
    // The window is kept in a QPointer, so TearDown can delete it even when something else has
    // done so before: the pointer is then null and deleting null does nothing.
    DcWindow* Window()
    {
        auto* form = new DcWindow;
        form->FormInitialize(false, false, false);
        windows.emplace_back(form);
        return form;
    }
    // A PDR-1 saved through the window, then dated in its record.
    QString SavePdr(DcWindow* Form, const QString& Caption, platform::TDateTime Created, platform::TDateTime Modified,
                    bool KeepOpen = false)
    {
        const auto document = Form->AddNewFormul({symbol, QString()}, QString(), {});
        EXPECT_TRUE(document);
        if (!document)
            return {};
        const auto dane = document->GetDaneDokumentu();
        dane->SetUserCaption(Caption);
        // The caption is set on the data directly and not typed in the window, so the modified
        // mark has to be set by hand before saving.
        dane->SetIsModified(true);
        Form->UpdateAll(nullptr);
        EXPECT_TRUE(Form->SaveDaneDokumentow({document}, false, false));
        const QString id = dane->GetID();
        // The dates go into the stored record after the save, because the chooser filters by them
        // and the cases need days relative to the fixed clock. Post(true) writes the record with
        // the dates it was given.
        const auto file = apptest::TDatabaseFake::Manager->GetDataFile(symbol, QString(), QString());
        const auto record = file ? file->DataDocByID(id) : nullptr;
        EXPECT_TRUE(record) << Caption.toStdString();
        if (record) {
            record->SetDateCreate(Created);
            record->SetDateModify(Modified);
            EXPECT_TRUE(file->Post(true));
        }
        // An open document would be handed to the chooser already ticked, so it is closed again
        // unless the case wants just that.
        if (!KeepOpen)
            Form->DeleteMojeDokumenty({document}, false);
        return id;
    }
    // Asks the database and not the window, so it tells whether the document is still stored even
    // when it is open.
    bool IsStored(const QString& ID)
    {
        const auto file = apptest::TDatabaseFake::Manager->GetDataFile(symbol, QString(), QString());
        return file && file->DataDocByID(ID);
    }
    // A chooser over the test's database with the fixed clock.
    std::unique_ptr<app::TWyborDanychForm> Chooser()
    {
        auto chooser = std::make_unique<app::TWyborDanychForm>();
        // The manager is read at each call, so a chooser follows the database that the fixture
        // holds at that moment.
        chooser->GetDBManager = [] { return apptest::TDatabaseFake::Manager; };
        // Without the fixed clock the bounds such as "2 dni" would move with the day on which the
        // tests run.
        chooser->Now = &DcNow;
        return chooser;
    }
    void ChooseYear(app::TWyborDanychForm& Chooser, const QString& Text)
    {
        Chooser.cb_lata->setCurrentIndex(Chooser.cb_lata->findText(Text));
        // Qt emits activated() only for a choice made by the user, so after setCurrentIndex() it
        // is emitted by hand. The timer's handler is then called directly, so the list is filled
        // at once without waiting for the delay.
        emit Chooser.cb_lata->activated(Chooser.cb_lata->currentIndex());
        Chooser.EditFindTimerTimer();
    }
    void TearDown() override
    {
        // The windows go before the base is torn down, because they work on its database and
        // settings.
        for (auto& window : windows)
            delete window.data();
        windows.clear();
        FormsWindowTest::TearDown();
    }
    std::vector<QPointer<DcWindow>> windows;
};

TEST_F(DocumentsChooser, DateBoundsUnderAFixedClock)
{
    auto chooser = Chooser();
    const platform::TDateTime now = DcNow();
    struct Row
    {
        const char* choice;
        platform::TDateTime from, to;
    };
    // Under the clock of 15 June 2026, 14:30, the lower bounds are midnights: "2 dni" begins on 14
    // June, so it takes in yesterday and today, and "tygodnia" begins seven days back, on 8 June.
    // The upper bound is the present moment, except for a calendar year, which ends at the first
    // midnight of the next one. Two zeros mean no bounds.
    const Row rows[] = {
        {"2 dni", EncodeDate(2026, 6, 14), now},
        {"tygodnia", EncodeDate(2026, 6, 8), now},
        {"miesiąca", EncodeDate(2026, 5, 15), now},
        {"ostatni rok", EncodeDate(2025, 6, 15), now},
        {"wszystkie lata", 0, 0},
        {"2024", EncodeDate(2024, 1, 1), EncodeDate(2025, 1, 1)},
        {"none", 0, 0},
    };
    for (const Row& row : rows) {
        const QString choice = QString::fromUtf8(row.choice);
        // Clears what the row before has chosen. The last row chooses nothing and follows "2024",
        // so unchecking these boxes must be enough to drop the bounds of the year.
        for (QCheckBox* box : {chooser->c_dzisiaj, chooser->c_tydzien, chooser->c_mies, chooser->c_rok})
            box->setChecked(false);
        if (choice == QStringLiteral("2 dni"))
            chooser->c_dzisiaj->setChecked(true);
        else if (choice == QStringLiteral("tygodnia"))
            chooser->c_tydzien->setChecked(true);
        else if (choice == QStringLiteral("miesiąca"))
            chooser->c_mies->setChecked(true);
        else if (choice != QStringLiteral("none"))
            ChooseYear(*chooser, choice);
        // Starting from -1 shows that a zero in the result was written by DateBounds.
        platform::TDateTime from = -1, to = -1;
        uint8_t kind = 0;
        chooser->DateBounds(from, to, kind);
        EXPECT_DOUBLE_EQ(from, row.from) << row.choice;
        EXPECT_DOUBLE_EQ(to, row.to) << row.choice;
        // Kind 1 filters by the date of creation. Further down, rb_datamodyfikacji gives 2.
        EXPECT_EQ(kind, 1) << row.choice;
    }
    // The boxes are a group allowing none: one checked unchecks the others.
    chooser->c_mies->setChecked(true);
    chooser->c_tydzien->setChecked(true);
    EXPECT_FALSE(chooser->c_mies->isChecked());
    EXPECT_TRUE(chooser->c_tydzien->font().bold());
    EXPECT_FALSE(chooser->c_mies->font().bold());
    chooser->rb_datamodyfikacji->setChecked(true);
    platform::TDateTime from = 0, to = 0;
    uint8_t kind = 0;
    chooser->DateBounds(from, to, kind);
    EXPECT_EQ(kind, 2);
    // The week is still checked here, but the mode for a file puts it aside: the range runs from 0
    // to the year 2999, so a document of any usual date is listed, and deleting is turned off.
    chooser->SetMode(app::wdm_fromFile);
    chooser->DateBounds(from, to, kind);
    EXPECT_DOUBLE_EQ(from, 0);
    EXPECT_DOUBLE_EQ(to, EncodeDate(2999, 1, 1));
    EXPECT_FALSE(chooser->pmDelete->isEnabled());
}

// The three returns are dated so that each filter gives a different list. "Stary" matters most:
// created in 2020 but modified today at 8:00, it shows which of the two dates is being used.
TEST_F(DocumentsChooser, ListsSavedReturnsUnderTheDateBoundsAndKinds)
{
    DcWindow* form = Window();
    SavePdr(form, QStringLiteral("Wczoraj"), EncodeDateTime(2026, 6, 14, 9, 0, 0, 0), EncodeDate(2026, 6, 14));
    SavePdr(form, QStringLiteral("Maj"), EncodeDate(2026, 5, 25), EncodeDate(2026, 5, 25));
    SavePdr(form, QStringLiteral("Stary"), EncodeDate(2020, 3, 1), EncodeDateTime(2026, 6, 15, 8, 0, 0, 0));
    auto chooser = Chooser();
    chooser->show();
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Wybór danych do otwarcia"));
    EXPECT_EQ(DcTexts(chooser->DatasListBox), QStringList({QStringLiteral("Maj"), QStringLiteral("Wczoraj")}))
        << "shown first with the last year";
    chooser->c_dzisiaj->setChecked(true);
    // Calls the handler of the delayed refill directly, so the list is up to date without waiting
    // for the timer.
    chooser->EditFindTimerTimer();
    EXPECT_EQ(DcTexts(chooser->DatasListBox), QStringList({QStringLiteral("Wczoraj")}));
    EXPECT_EQ(chooser->l_Node->text(),
              QStringLiteral(" daty utworzenia od: ") + platform::DateToStr(EncodeDate(2026, 6, 14))
                  + QStringLiteral(" do: ") + platform::DateToStr(DcNow()));
    // The range still begins on 14 June at midnight. "Wczoraj" was modified exactly then and is
    // listed, so the lower bound is inclusive. "Stary", modified at 8:00 today, is before the
    // upper bound of 14:30, and "Maj" falls out.
    chooser->rb_datamodyfikacji->setChecked(true);
    chooser->EditFindTimerTimer();
    EXPECT_EQ(DcTexts(chooser->DatasListBox), QStringList({QStringLiteral("Stary"), QStringLiteral("Wczoraj")}))
        << "by modification date";
    chooser->rb_datautworzenia->setChecked(true);
    ChooseYear(*chooser, QStringLiteral("2020"));
    EXPECT_EQ(DcTexts(chooser->DatasListBox), QStringList({QStringLiteral("Stary")}));
    ChooseYear(*chooser, QStringLiteral("wszystkie lata"));
    EXPECT_EQ(DcTexts(chooser->DatasListBox),
              QStringList({QStringLiteral("Maj"), QStringLiteral("Stary"), QStringLiteral("Wczoraj")}));
    EXPECT_TRUE(chooser->l_Node->text().isEmpty()) << "no bounds, no forms, no search";
    // The search text is trimmed and letter case is put aside, so "  sta " finds "Stary", and the
    // label shows the trimmed text in quotes.
    chooser->EditFind->setText(QStringLiteral("  sta "));
    chooser->EditFindTimerTimer();
    EXPECT_EQ(DcTexts(chooser->DatasListBox), QStringList({QStringLiteral("Stary")}));
    EXPECT_EQ(chooser->l_Node->text(), QStringLiteral("\"sta\" "));
}

TEST_F(DocumentsChooser, HandedInSelectionSurvivesRefillsAndOkAddsTheHighlightedFourth)
{
    DcWindow* form = Window();
    const QString a = SavePdr(form, QStringLiteral("Adam"), EncodeDate(2026, 6, 1), EncodeDate(2026, 6, 1));
    const QString b = SavePdr(form, QStringLiteral("Barbara"), EncodeDate(2026, 6, 2), EncodeDate(2026, 6, 2));
    const QString c = SavePdr(form, QStringLiteral("Cezary"), EncodeDate(2026, 6, 3), EncodeDate(2026, 6, 3));
    const QString d = SavePdr(form, QStringLiteral("Dorota"), EncodeDate(2026, 6, 4), EncodeDate(2026, 6, 4));
    auto chooser = Chooser();
    // The selection is handed in by document ID before the window is shown, and the first fill of
    // the list ticks the rows that match it.
    chooser->SetDatasList({{a, true}, {b, true}, {c, true}});
    chooser->show();
    EXPECT_EQ(DcChecked(chooser->DatasListBox),
              QStringList({QStringLiteral("Adam"), QStringLiteral("Barbara"), QStringLiteral("Cezary")}));
    EXPECT_TRUE(chooser->pBottom->isVisibleTo(chooser.get()));
    EXPECT_EQ(DcTexts(chooser->lbAllChecked),
              QStringList({QStringLiteral("Adam"), QStringLiteral("Barbara"), QStringLiteral("Cezary")}));

    // A search hides some; the selection stays and comes back checked.
    chooser->EditFind->setText(QStringLiteral("dor"));
    chooser->EditFindTimerTimer();
    EXPECT_EQ(DcTexts(chooser->DatasListBox), QStringList({QStringLiteral("Dorota")}));
    EXPECT_EQ(chooser->lbAllChecked->count(), 3) << "the bottom list shows the whole selection";
    chooser->EditFind->clear();
    chooser->EditFindTimerTimer();
    EXPECT_EQ(DcChecked(chooser->DatasListBox).size(), 3);

    // Unticking in the bottom list takes it out of the selection and the main list.
    DcItem(chooser->lbAllChecked, QStringLiteral("Barbara"))->setCheckState(Qt::Unchecked);
    // Lets pending events run first, so the checks also hold if the change in the bottom list is
    // taken up from the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(DcChecked(chooser->DatasListBox), QStringList({QStringLiteral("Adam"), QStringLiteral("Cezary")}));
    EXPECT_EQ(chooser->lbAllChecked->count(), 2);
    // Ticking the row again in the main list puts the document back in the selection, and the
    // bottom list follows from two entries to three.
    EXPECT_TRUE(DcTick(chooser->DatasListBox, QStringLiteral("Barbara")));
    EXPECT_EQ(chooser->lbAllChecked->count(), 3);

    // Only highlighting the fourth: OK takes it too.
    chooser->DatasListBox->setCurrentRow(chooser->DatasListBox->FindRow(QStringLiteral("Dorota")));
    QList<app::TUserAction> actions;
    app::TDatasList reported;
    // The list is copied while OK is being reported, because the closing of the window then
    // reports ua_CancelClick as well, as the expected pair of actions shows.
    chooser->OnUserAction = [&](QObject*, app::TUserAction Action) {
        actions << Action;
        if (Action == app::ua_OkClick)
            reported = chooser->DatasList();
    };
    QTest::mouseClick(chooser->OKButton, Qt::LeftButton);
    EXPECT_EQ(actions, QList<app::TUserAction>({app::ua_OkClick, app::ua_CancelClick}));
    ASSERT_EQ(reported.size(), 4u);
    EXPECT_EQ(reported[0].DocID, a);
    EXPECT_TRUE(reported[0].Checked && reported[1].Checked && reported[2].Checked);
    // The document that was only highlighted comes after the ones handed in, and it is reported as
    // checked like them.
    EXPECT_EQ(reported[3].DocID, d);
    EXPECT_TRUE(reported[3].Checked);
    EXPECT_FALSE(chooser->isVisible());
}

TEST_F(DocumentsChooser, OpenModesCaptionsAndTheEmptyChoice)
{
    auto chooser = Chooser();
    struct Row
    {
        app::TOpenMode mode;
        const char* button;
        const char* caption;
    };
    // Both ways of opening as new share the same button and title, so a user cannot tell them
    // apart by these texts. The two OK buttons have to change together.
    const Row rows[] = {
        {app::om_Open, "Otwórz", "Wybór danych do otwarcia"},
        {app::om_OpenAs, "Otwórz jako nowe", "Wybór danych do otwarcia dla nowych formularzy"},
        {app::om_OpenAsOnlyDataLinks, "Otwórz jako nowe", "Wybór danych do otwarcia dla nowych formularzy"},
        {app::om_OpenNew, "Nowe - puste", "Wybór formularzy do otwarcia"},
        {app::om_Delete, "Usuń", "Wybór danych do usunięcia"},
    };
    for (const Row& row : rows) {
        chooser->SetOpenMode(row.mode);
        EXPECT_EQ(chooser->OKButton->text(), QString::fromUtf8(row.button));
        EXPECT_EQ(chooser->OKButton2->text(), QString::fromUtf8(row.button));
        EXPECT_EQ(chooser->windowTitle(), QString::fromUtf8(row.caption));
    }
    // Choosing the mode from the menu has to do both: switch the mode and mark its entry.
    chooser->pmOpenAs->trigger();
    EXPECT_EQ(chooser->OpenMode(), app::om_OpenAs);
    EXPECT_TRUE(chooser->pmOpenAs->isChecked());

    chooser->show();
    bool fired = false;
    chooser->OnUserAction = [&](QObject*, app::TUserAction Action) { fired |= Action == app::ua_OkClick; };
    // With nothing chosen the button may be disabled, and a click on a disabled button does
    // nothing. Enabling it makes sure that the click reaches the check that shows the message.
    chooser->OKButton->setEnabled(true);
    QTest::mouseClick(chooser->OKButton, Qt::LeftButton);
    ASSERT_EQ(ui.Boxes.size(), 1);
    EXPECT_EQ(ui.Boxes[0].Text, QStringLiteral("Nie wybrano dokumentów."));
    EXPECT_EQ(ui.Boxes[0].Caption, QStringLiteral("UWAGA!"));
    EXPECT_FALSE(fired);
    EXPECT_TRUE(chooser->isVisible()) << "the window stays open";

    // "Aktualizuj" asks for a catalogue update and closes as cancelled.
    chooser->b_Actual->click();
    // The chooser does not update the catalogue itself. It sets this flag for its caller and
    // closes as rejected, so the caller has to look at the flag even when the result is a cancel.
    EXPECT_TRUE(chooser->UpdateFormListNow());
    EXPECT_EQ(chooser->result(), QDialog::Rejected);
    EXPECT_FALSE(chooser->isVisible());
}

TEST_F(DocumentsChooser, WithoutAnIndexTheWindowClosesOnceShown)
{
    auto chooser = Chooser();
    // An empty manager means there is no index to list from.
    chooser->GetDBManager = [] { return platform::IntfPtr<interfaces::IFormularzeZUV_DBManager>(); };
    QList<app::TUserAction> actions;
    chooser->OnUserAction = [&](QObject*, app::TUserAction Action) { actions << Action; };
    QTimer guard;
    guard.setSingleShot(true);
    // If the window did not close itself, exec() would block the whole run. After five seconds the
    // guard ends it with 99, so the check for Rejected fails and the run goes on.
    QObject::connect(&guard, &QTimer::timeout, chooser.get(), [&] { chooser->done(99); });
    guard.start(5000);
    EXPECT_EQ(chooser->exec(), QDialog::Rejected);
    EXPECT_EQ(actions, QList<app::TUserAction>({app::ua_CancelClick}));
}

TEST_F(DocumentsChooser, TheEmbeddedFormsChooserShowsTheDownloadBoxesAsTheProfileHasThem)
{
    DcWindow* form = Window();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // Both values are tried, so boxes that ignored the profile and kept a fixed state would fail
    // in one of the two passes.
    for (const bool set : {true, false}) {
        SCOPED_TRACE(set);
        form->UserProfile()->SetDownloadFormMissing(set);
        form->UserProfile()->SetDownloadCurrentVersionForm(set);
        // Set to the opposite of what is expected, so the checks pass only when the lambda has run
        // and has read the boxes.
        bool missing = !set, current = !set, embedded = false;
        ui.ModalAnswers << [&](QDialog* Dialog) {
            // The dialog is handed over before it is shown, and the forms chooser is looked at
            // after this call, when it has to be embedded and visible.
            Dialog->show();
            app::TWyborFormularzyForm* chooser = app::FormsChooser(false);
            embedded = chooser && chooser->IsChildMode() && chooser->isVisible();
            if (chooser) {
                missing = chooser->c_DownloadMissing->isChecked();
                current = chooser->c_DownloadCurrent->isChecked();
            }
            Dialog->reject();
            return int(QDialog::Rejected);
        };
        QTest::keyClick(form, Qt::Key_O, Qt::ControlModifier);
        // The queue becomes empty when the shortcut has opened the dialog and its answer has been
        // taken. Without this wait, a shortcut that opened nothing would leave the answer for the
        // next pass.
        ASSERT_TRUE(testsupport::WaitUntil([this] { return ui.ModalAnswers.isEmpty(); }, 5000));
        EXPECT_TRUE(embedded);
        EXPECT_EQ(missing, set) << "\"pobierz brakujące\"";
        EXPECT_EQ(current, set) << "\"pobierz aktualne\"";
    }
    form->hide();
}

TEST_F(DocumentsChooser, CtrlOOpensTheTickedSavedReturn)
{
    DcWindow* form = Window();
    const QString id = SavePdr(form, QStringLiteral("Zeznanie Kowalskiego"), DcNow() - 1, DcNow() - 1);
    // SavePdr has closed the document again, so the one found in the window at the end can only
    // have come through the chooser.
    ASSERT_TRUE(form->MojeDokumenty().empty());
    // The key is checked here on the action itself, and the action is then triggered directly, so
    // this case needs no active window.
    EXPECT_EQ(form->findChild<QAction*>(QStringLiteral("mOpen"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    QStringList listed;
    bool embedded = false;
    ui.ModalAnswers << [&](QDialog* Dialog) {
        auto* chooser = qobject_cast<app::TWyborDanychForm*>(Dialog);
        EXPECT_TRUE(chooser);
        if (!chooser)
            return int(QDialog::Rejected);
        chooser->show();
        // Two things are checked: that the forms chooser is in its child mode, and that it really
        // sits inside the top panel of this dialog.
        embedded = app::FormsChooser(false) && app::FormsChooser(false)->IsChildMode()
            && chooser->TopLayaut->isAncestorOf(app::FormsChooser(false));
        listed = DcTexts(chooser->DatasListBox);
        DcTick(chooser->DatasListBox, QStringLiteral("Zeznanie Kowalskiego"));
        QTest::mouseClick(chooser->OKButton, Qt::LeftButton);
        return chooser->result();
    };
    form->findChild<QAction*>(QStringLiteral("mOpen"))->trigger();
    EXPECT_TRUE(embedded) << "the forms chooser sits in the top panel while shown";
    // The forms chooser is shared between the dialogs, so it has to leave its child mode when this
    // one closes, or the next use would find it still embedded.
    EXPECT_FALSE(app::FormsChooser(false)->IsChildMode()) << "and goes back afterwards";
    EXPECT_EQ(listed, QStringList({QStringLiteral("Zeznanie Kowalskiego")}));
    ASSERT_EQ(form->MojeDokumenty().size(), 1u);
    EXPECT_EQ(form->MojeDokumenty().front()->GetDaneDokumentu()->GetID(), id);
    EXPECT_EQ(form->MojeDokumenty().front()->GetDaneDokumentu()->GetUserCaption(),
              QStringLiteral("Zeznanie Kowalskiego"));
    EXPECT_TRUE(form->menuBar()->isEnabled());
}

// A form's data file damaged between two runs of the program (another program, a broken
// copy): the next run reads it first when the user opens its document from the chooser;
// the file is kept aside as it was, the window's error list names both files, and the
// index and the other files stay as they were.
TEST_F(DocumentsChooser, OpeningFromADamagedDataFileKeepsItAsideAndNamesItInTheErrorList)
{
    DcWindow* form = Window();
    ASSERT_FALSE(SavePdr(form, QStringLiteral("Zeznanie Kowalskiego"), DcNow() - 1, DcNow() - 1).isEmpty());
    ASSERT_TRUE(form->MojeDokumenty().empty());
    const QDir folder(apptest::TDatabaseFake::Manager->GetDataPath());
    const QString damaged = folder.filePath(QStringLiteral("D_") + symbol + QStringLiteral(".dta"));
    ASSERT_TRUE(QFileInfo::exists(damaged));
    // The marker for an unreadable file differs from an empty array, so a missing file cannot pass
    // for an empty one.
    const auto bytesOf = [](const QString& Name) {
        QFile file(Name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    };
    // The other files are noted before the damage, to check at the end that each of them is still
    // there. The damaged one is left out because its own name is dealt with separately.
    QStringList others = folder.entryList(QDir::Files);
    others.removeAll(QFileInfo(damaged).fileName());
    ASSERT_TRUE(others.contains(QStringLiteral("DIndex.dta"))) << "the index lists the saved return";
    // The length of 25 is given because the bytes contain zeros: without it the array would stop
    // at the first zero, after eight bytes.
    const QByteArray garbage("\x89PNG\r\n\x1a\n\0\0\0\rIHDR nie dane", 25);
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(garbage);
    }
    // The next run of the program: nothing of the table is held any more.
    UseDatabase(apptest::TDatabaseMode::Real);

    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    QStringList listed;
    ui.ModalAnswers << [&](QDialog* Dialog) {
        auto* chooser = qobject_cast<app::TWyborDanychForm*>(Dialog);
        EXPECT_TRUE(chooser);
        if (!chooser)
            return int(QDialog::Rejected);
        chooser->show();
        // The clicks below go to a position on the screen, so the window has to be exposed and the
        // list laid out before the row's rectangle is asked for.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(chooser));
        testsupport::WaitUntil([&] { return chooser->DatasListBox->count() > 0; }, 2000);
        listed = DcTexts(chooser->DatasListBox);
        const int row = chooser->DatasListBox->FindRow(QStringLiteral("Zeznanie Kowalskiego"));
        EXPECT_GE(row, 0);
        if (row < 0)
            return int(QDialog::Rejected);
        // visualRect gives viewport coordinates, so the mouse events are sent to the viewport and
        // not to the list itself.
        const QRect shown = chooser->DatasListBox->visualRect(chooser->DatasListBox->model()->index(row, 0));
        QTest::mouseClick(chooser->DatasListBox->viewport(), Qt::LeftButton, Qt::NoModifier, shown.center());
        QTest::mouseDClick(chooser->DatasListBox->viewport(), Qt::LeftButton, Qt::NoModifier, shown.center());
        return chooser->result();
    };
    QTest::keyClick(form, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ui.ModalAnswers.isEmpty(); }, 5000));
    EXPECT_EQ(listed, QStringList({QStringLiteral("Zeznanie Kowalskiego")})) << "the index still lists it";

    QStringList kept;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        // The copy keeps the full old name, followed by a part that is left open here and ".bad".
        // There must be exactly one, so opening the document once may not put the file aside
        // twice.
        kept = folder.entryList({QFileInfo(damaged).fileName() + QStringLiteral(".*.bad")}, QDir::Files);
        return !kept.isEmpty();
    })) << "the damaged file is kept aside";
    ASSERT_EQ(kept.size(), 1);
    const QString keptFile = folder.filePath(kept[0]);
    EXPECT_EQ(bytesOf(keptFile), garbage) << "kept as it was";

    editor::TFMErrorBox* box = form->ErrorPanel().ErrorBox;
    QString notice;
    // The whole error list is searched on each try, because the notice need not be the first entry
    // nor be there at once.
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        for (int i = 0; i < box->ErrorCount(); ++i)
            if (box->GetErrRec(i).Text.startsWith(QStringLiteral("Plik danych \"")))
                notice = box->GetErrRec(i).Text;
        return !notice.isEmpty();
    })) << "the window's error list tells the user";
    EXPECT_TRUE(notice.contains(u'"' + damaged + u'"')) << notice.toStdString();
    EXPECT_TRUE(notice.contains(u'"' + keptFile + u'"')) << notice.toStdString();

    // Nothing else is lost: the program's other files stay where they were, and the index
    // still holds the document and its form's table.
    for (const QString& name : others)
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(name))) << name.toStdString();
    // The index is read from disk: it must still have the document's caption and the line that
    // ties the data file's name to the form's symbol.
    const QByteArray index = bytesOf(folder.filePath(QStringLiteral("DIndex.dta")));
    EXPECT_TRUE(index.contains("=Zeznanie Kowalskiego\r\n")) << index.constData();
    EXPECT_TRUE(index.contains("\r\nD_" + symbol.toUtf8() + ".dta=" + symbol.toUtf8() + "\r\n")) << index.constData();
    form->hide();
}

// The open documents are handed in ticked; entering the delete mode must not leave
// them chosen, or deleting one other document would delete theirs too.
TEST_F(DocumentsChooser, DeletingRemovesOnlyTheTickedAndKeepsTheWindowOpen)
{
    DcWindow* form = Window();
    const QString other = SavePdr(form, QStringLiteral("Do usunięcia"), DcNow() - 2, DcNow() - 2);
    // The last argument leaves these two open in the window, so they are the ones handed to the
    // chooser.
    const QString open1 = SavePdr(form, QStringLiteral("Otwarty 1"), DcNow() - 3, DcNow() - 3, true);
    const QString open2 = SavePdr(form, QStringLiteral("Otwarty 2"), DcNow() - 4, DcNow() - 4, true);
    ASSERT_EQ(form->MojeDokumenty().size(), 2u);
    QStringList checkedAtStart, listedAfter;
    bool visibleAfter = false;
    QString captionAfter;
    // Starts as om_Delete, and the counter below as -1, so the checks pass only if the lambda got
    // as far as reading them.
    app::TOpenMode modeAfter = app::om_Delete;
    int bottomAfter = -1;
    ui.ModalAnswers << [&](QDialog* Dialog) {
        auto* chooser = qobject_cast<app::TWyborDanychForm*>(Dialog);
        if (!chooser)
            return int(QDialog::Rejected);
        chooser->show();
        checkedAtStart = DcChecked(chooser->DatasListBox);
        EXPECT_TRUE(DcTick(chooser->DatasListBox, QStringLiteral("Do usunięcia")));
        QTest::mouseClick(chooser->OKButton, Qt::LeftButton);
        // Everything is read while the dialog is still up, right after the deletion. Since
        // deleting does not close the window, the lambda ends it itself with done().
        visibleAfter = chooser->isVisible();
        modeAfter = chooser->OpenMode();
        captionAfter = chooser->windowTitle();
        listedAfter = DcTexts(chooser->DatasListBox);
        bottomAfter = chooser->lbAllChecked->count();
        chooser->done(QDialog::Rejected);
        return chooser->result();
    };
    // Set before the chooser opens, so the handed-in ticks have to be dropped on the way in. The
    // second half of the case reaches the same mode through the menu when the ticks are already on
    // the screen.
    form->SetWyborDanychOpenMode(app::om_Delete);
    form->OpenForms();
    EXPECT_TRUE(checkedAtStart.isEmpty()) << "the delete mode starts from nothing chosen";
    EXPECT_FALSE(IsStored(other));
    EXPECT_TRUE(IsStored(open1));
    EXPECT_TRUE(IsStored(open2));
    EXPECT_TRUE(visibleAfter) << "deleting keeps the window open";
    // Deleting is for one time: the chooser goes back to plain opening, so the next OK does not
    // delete again.
    EXPECT_EQ(modeAfter, app::om_Open);
    EXPECT_EQ(captionAfter, QStringLiteral("Wybór danych do otwarcia"));
    EXPECT_EQ(listedAfter, QStringList({QStringLiteral("Otwarty 1"), QStringLiteral("Otwarty 2")}));
    EXPECT_EQ(bottomAfter, 0);
    EXPECT_EQ(form->MojeDokumenty().size(), 2u);

    // Switching to the delete mode inside the window drops the handed-in ticks too.
    auto chooser = Chooser();
    chooser->SetDatasList({{open1, true}, {open2, true}});
    chooser->show();
    EXPECT_EQ(DcChecked(chooser->DatasListBox).size(), 2);
    chooser->pmDelete->trigger();
    EXPECT_TRUE(DcChecked(chooser->DatasListBox).isEmpty());
    EXPECT_TRUE(chooser->SelectedDataIDs().isEmpty());
    // The handed-in entries may stay in the list, but none may be checked, because the checked
    // ones are what OK works on.
    for (const app::TRDatasList& item : chooser->DatasList())
        EXPECT_FALSE(item.Checked) << item.DocID.toStdString();
}

TEST_F(DocumentsChooser, EscapeFirstTakesTheFormsHighlightThenCloses)
{
    DcWindow* form = Window();
    SavePdr(form, QStringLiteral("Jeden"), DcNow() - 1, DcNow() - 1);
    bool openAfterFirst = false, highlightGone = false, closedAfterSecond = false;
    ui.ModalAnswers << [&](QDialog* Dialog) {
        auto* chooser = qobject_cast<app::TWyborDanychForm*>(Dialog);
        app::TWyborFormularzyForm* formsChooser = app::FormsChooser(false);
        if (!chooser || !formsChooser)
            return int(QDialog::Rejected);
        chooser->show();
        formsChooser->UpdateFormsListBox();
        EXPECT_GT(formsChooser->FormsListBox->count(), 0);
        // Makes a form both current and selected, so there is a highlight for the first Escape to
        // take away.
        formsChooser->FormsListBox->setCurrentRow(0);
        formsChooser->FormsListBox->item(0)->setSelected(true);
        EXPECT_GE(formsChooser->SelectedFormIndex(), 0);
        QTest::keyClick(formsChooser->FormsListBox, Qt::Key_Escape);
        openAfterFirst = chooser->isVisible();
        highlightGone = formsChooser->SelectedFormIndex() < 0;
        // By now no form is highlighted, so the same key, sent to the search box this time, closes
        // the window.
        QTest::keyClick(chooser->EditFind, Qt::Key_Escape);
        closedAfterSecond = !chooser->isVisible();
        return chooser->result();
    };
    form->OpenForms();
    EXPECT_TRUE(openAfterFirst);
    EXPECT_TRUE(highlightGone);
    EXPECT_TRUE(closedAfterSecond);
    EXPECT_FALSE(app::FormsChooser(false)->IsChildMode());
}

} // namespace

namespace {

// A store of its own holding one document of the form, as a multi-file database
// keeps them.
void DcWriteStore(const QString& File, const QString& Symbol, const QString& ID, const QString& Caption)
{
    // Writes through a store object of its own, which is gone when the function returns, so the
    // chooser later has to read the document from the file.
    const auto store = core::NewIntf<interfaces::IFormularzeZUV_DBManager, store::TFormularzeZUVOneFile_DBManager>(
        File, true, apptest::TDatabaseFake::Manager.Get());
    const auto file = store->GetDataFile(Symbol, QString(), QString());
    ASSERT_TRUE(file);
    const auto doc = file->NewDataDoc(ID, Symbol);
    doc->SetUserCaption(Caption);
    doc->SetDateCreate(DcNow() - 1);
    doc->SetDateModify(DcNow() - 1);
    ASSERT_TRUE(file->Post(true)); // with the document's own dates
    // Without this the document might still be only in memory when another manager opens the file.
    store->Flush();
}

} // namespace

// A document stored without a name shows under its form's short title in both lists
// and is found by it; the name of another document stays its own.
TEST_F(DocumentsChooser, ADocumentStoredWithoutANameIsListedUnderItsFormsShortTitle)
{
    DcWindow* form = Window();
    const QString named = SavePdr(form, QStringLiteral("Kowalski"), DcNow() - 1, DcNow() - 1);
    const QString nameless = SavePdr(form, QString(), DcNow() - 1, DcNow() - 1);
    ASSERT_FALSE(nameless.isEmpty());
    QString title;
    const auto index = apptest::TDatabaseFake::Manager->GetDataFileIndex(QString(), QString());
    platform::TStringList titles;
    // The titles come as a list of symbol=title lines behind an interface. The cast reaches the
    // list underneath, so the title can be looked up by the form's symbol and need not be written
    // into the test.
    titles.SetText(dynamic_cast<core::TStringList_*>(index->GetAllFormShortTitles().Get())->StringList().Text());
    title = titles.Values(symbol);
    ASSERT_FALSE(title.isEmpty());

    auto chooser = Chooser();
    // Handed in as chosen, so the document also appears in the bottom list and its title can be
    // checked there.
    chooser->SetDatasList({{nameless, true}});
    chooser->show();
    const int row = chooser->DatasListBox->FindRow(title);
    ASSERT_GE(row, 0) << title.toStdString();
    EXPECT_EQ(chooser->DatasListBox->DocID(row), nameless);
    EXPECT_EQ(chooser->DatasListBox->DocID(chooser->DatasListBox->FindRow(QStringLiteral("Kowalski"))), named);
    EXPECT_EQ(DcTexts(chooser->lbAllChecked), QStringList{title});
    // The record has no name of its own, so finding it by the first three letters of the title
    // shows that the search uses the text on display. "Kowalski" must fall out.
    chooser->EditFind->setText(title.left(3));
    chooser->EditFindTimerTimer();
    EXPECT_EQ(DcTexts(chooser->DatasListBox), QStringList{title}) << "found by the title it shows";
}

// The list keeps the order of sorted lists (letter case aside, Polish letters after
// "z"); Space in the list ticks the highlighted document and a double click opens it.
TEST_F(DocumentsChooser, TheListIsInTheOrderOfSortedListsAndSpaceOrADoubleClickChoose)
{
    DcWindow* form = Window();
    QHash<QString, QString> ids;
    for (const char* name : {"żaba", "Zenon", "adam", "Bartek", "ćma", "Ala"})
        ids.insert(QString::fromUtf8(name), SavePdr(form, QString::fromUtf8(name), DcNow() - 1, DcNow() - 1));
    auto chooser = Chooser();
    chooser->show();
    // Read row by row and not with DcTexts, which sorts and would hide a wrong order.
    QStringList shown;
    for (int row = 0; row < chooser->DatasListBox->count(); ++row)
        shown << chooser->DatasListBox->text(row);
    // With letter case aside "adam" comes before "Ala", because d is before l. "ćma" and "żaba"
    // come after "Zenon", where a Polish dictionary would put ć right after c.
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("adam"), QStringLiteral("Ala"), QStringLiteral("Bartek"),
                           QStringLiteral("Zenon"), QStringLiteral("ćma"), QStringLiteral("żaba")}));

    chooser->DatasListBox->setFocus();
    chooser->DatasListBox->setCurrentRow(chooser->DatasListBox->FindRow(QStringLiteral("Bartek")));
    QTest::keyClick(chooser->DatasListBox, Qt::Key_Space);
    EXPECT_EQ(chooser->SelectedDataIDs(), QStringList{ids.value(QStringLiteral("Bartek"))});
    EXPECT_EQ(DcTexts(chooser->lbAllChecked), QStringList{QStringLiteral("Bartek")});
    // Space works both ways. The second press empties the selection again, so the double click
    // below starts from nothing chosen and has to report exactly one document.
    QTest::keyClick(chooser->DatasListBox, Qt::Key_Space);
    EXPECT_TRUE(chooser->SelectedDataIDs().isEmpty());

    app::TDatasList reported;
    chooser->OnUserAction = [&](QObject*, app::TUserAction Action) {
        if (Action == app::ua_OkClick)
            reported = chooser->DatasList();
    };
    const int row = chooser->DatasListBox->FindRow(QStringLiteral("ćma"));
    const QRect rect = chooser->DatasListBox->visualRect(chooser->DatasListBox->model()->index(row, 0));
    // A single click comes before the double click, as it does from a real mouse.
    QTest::mouseClick(chooser->DatasListBox->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(chooser->DatasListBox->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].DocID, ids.value(QStringLiteral("ćma")));
    EXPECT_TRUE(reported[0].Checked);
    EXPECT_FALSE(chooser->isVisible());
}

// A saved return whose stored record the store refuses (a value packed a thousand
// times over, as a damaged or hostile file holds it), beside a sound return of the same
// form, both opened through Ctrl+O and the chooser: the refused one is reported with
// the store's message in the window, the sound one opens and saves, the program goes
// on, and the refused record's stored text stays as it was.
TEST_F(DocumentsChooser, ARefusedRecordIsReportedAndTheTableOtherDocumentsOpen)
{
    DcWindow* form = Window();
    const QString refusedID = SavePdr(form, QStringLiteral("Zeznanie Kowalskiego"), DcNow() - 1, DcNow() - 1);
    const QString soundID = SavePdr(form, QStringLiteral("Zeznanie Nowaka"), DcNow() - 2, DcNow() - 2);
    const QString table = QStringLiteral("D_") + symbol + QStringLiteral(".dta");
    const QString path = QDir(apptest::TDatabaseFake::Manager->GetDataPath()).filePath(table);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    // The record is found by its section name and the search for its data goes on from there, so
    // the value changed is that of the refused document and not of the other one in the same
    // table.
    const qsizetype section = text.indexOf("[Doc_" + refusedID.toLatin1() + "]");
    ASSERT_GE(section, 0);
    const qsizetype at = text.indexOf("\nData=", section);
    ASSERT_GE(at, 0);
    // "\nData=" has six characters, so the value starts at + 6 and runs to the next CR. With at =
    // 100 and the CR at 126 the value is 126 - 100 - 6 = 20 bytes long. It is replaced by the
    // packed form of 1,048,576 equal letters, which is short in the file and large when unpacked.
    text.replace(at + 6, text.indexOf('\r', at + 1) - at - 6, core::PackString(QString(1024 * 1024, u'a'), false));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    // The refused record's section as stored.
    const qsizetype sectionEnd = text.indexOf("\r\n[", section);
    // The section runs to the next section's heading, or to the end of the file when it is the
    // last one: a length of -1 makes mid() take the rest.
    const QByteArray refusedSection = text.mid(section, sectionEnd < 0 ? -1 : sectionEnd - section);
    UseDatabase(apptest::TDatabaseMode::Real); // nothing of the table is held any more

    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    // Both ticked in the chooser (a click on each, Space) and opened with "OK".
    ui.ModalAnswers << [&](QDialog* Dialog) {
        auto* chooser = qobject_cast<app::TWyborDanychForm*>(Dialog);
        EXPECT_TRUE(chooser);
        if (!chooser)
            return int(QDialog::Rejected);
        chooser->show();
        for (const QString& caption : {QStringLiteral("Zeznanie Kowalskiego"), QStringLiteral("Zeznanie Nowaka")}) {
            const int row = chooser->DatasListBox->FindRow(caption);
            EXPECT_GE(row, 0) << caption.toStdString();
            const QRect rect = chooser->DatasListBox->visualRect(chooser->DatasListBox->model()->index(row, 0));
            // The click highlights the row and Space ticks it. The second click moves the
            // highlight but must leave the first tick in place, so two documents are chosen.
            QTest::mouseClick(chooser->DatasListBox->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::keyClick(chooser->DatasListBox, Qt::Key_Space);
        }
        EXPECT_EQ(chooser->SelectedDataIDs().size(), 2);
        QTest::mouseClick(chooser->OKButton, Qt::LeftButton);
        return chooser->result();
    };
    QTest::keyClick(form, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::WaitUntil([this] { return ui.ModalAnswers.isEmpty(); }, 5000));

    // The messages are joined, because the one looked for may come before or after others in the
    // information line.
    const QString infos = form->FastInfos.join(u'|');
    EXPECT_TRUE(
        infos.contains(QStringLiteral("Dokument \"Zeznanie Kowalskiego\" z pliku %1 nie został wczytany.").arg(table)))
        << infos.toStdString();
    // A refused document must not leave the window as it is during opening, with its menu
    // disabled.
    EXPECT_TRUE(form->menuBar()->isEnabled());
    platform::IntfPtr<app::IMojDokument> opened;
    // Looked up by ID, so it does not matter in which place of the window's list the document was
    // opened.
    for (const auto& document : form->MojeDokumenty())
        if (document->GetDaneDokumentu()->GetID() == soundID)
            opened = document;
    ASSERT_TRUE(opened);
    const auto sound = opened->GetDaneDokumentu();
    EXPECT_EQ(sound->GetUserCaption(), QStringLiteral("Zeznanie Nowaka"));
    // Changed and saved as the window saves: the table is written, the refused record
    // left as stored.
    sound->SetUserCaption(QStringLiteral("Zeznanie Nowaka, poprawione"));
    sound->SetIsModified(true);
    EXPECT_TRUE(form->SaveDaneDokumentow({opened}, false, false));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();
    // Saving writes the table anew, yet the section of the refused record has to be in it byte for
    // byte, and the new caption of the other one as well.
    EXPECT_TRUE(saved.contains(refusedSection));
    EXPECT_TRUE(saved.contains(QStringLiteral("Zeznanie Nowaka, poprawione").toUtf8()));
    form->hide();
}

// A database keeping documents in files of their own asks for its file before the
// list fills; the chosen file becomes the database's current one. Without a file
// there is no index and the window closes itself.
TEST_F(DocumentsChooser, AMultiFileDatabaseAsksForItsFileFirst)
{
    const QString one = root.filePath(QStringLiteral("jeden.FENDZUV"));
    const QString two = root.filePath(QStringLiteral("dwa.FENDZUV"));
    // The two stores hold differently named documents, so the list itself tells which file was
    // opened.
    DcWriteStore(one, symbol, QStringLiteral("J1"), QStringLiteral("Z pliku jeden"));
    DcWriteStore(two, symbol, QStringLiteral("D1"), QStringLiteral("Z pliku dwa"));
    QString params;
    const auto files = core::NewIntf<interfaces::IFormularzeZUV_DBManager, store::TFormularzeZUVDBFiles>(
        QStringLiteral("PLIKI"), apptest::TDatabaseFake::Manager.Get(), params);

    auto chooser = Chooser();
    chooser->GetDBManager = [files] { return files; };
    // The answer leaves out the extension, and the chooser has to add .FENDZUV to reach the
    // existing file.
    ui.DialogAnswers << QStringList{root.filePath(QStringLiteral("dwa"))};
    chooser->show();
    ASSERT_EQ(ui.CountOf(QStringLiteral("OpenFileDialog")), 1);
    const QStringList asked = ui.CallsNamed(QStringLiteral("OpenFileDialog")).first().Args;
    EXPECT_TRUE(asked.contains(QStringLiteral("Wybierz plik z danymi druków.")));
    EXPECT_TRUE(asked.contains(QStringLiteral("Plik programu FENDO ZUV|*.FENDZUV")));
    EXPECT_EQ(chooser->DBFileName(), two) << "a name without its extension means the store";
    EXPECT_EQ(chooser->b_Kontekst->text(), two);
    EXPECT_EQ(DcTexts(chooser->DatasListBox), QStringList{QStringLiteral("Z pliku dwa")});
    chooser->done(QDialog::Rejected);

    // Shown again with its list it asks no more; a new chooser over a database
    // without a current file, the choice cancelled, closes itself.
    chooser->show();
    // The count is still 1: the second show did not ask, because the database now has a current
    // file.
    EXPECT_EQ(ui.CountOf(QStringLiteral("OpenFileDialog")), 1);
    chooser->done(QDialog::Rejected);
    QString params2;
    // A fresh manager is needed, since the first one keeps the file chosen above and would not ask
    // again.
    const auto empty = core::NewIntf<interfaces::IFormularzeZUV_DBManager, store::TFormularzeZUVDBFiles>(
        QStringLiteral("PLIKI"), apptest::TDatabaseFake::Manager.Get(), params2);
    auto second = Chooser();
    second->GetDBManager = [empty] { return empty; };
    // An answer without a value stands for a cancelled file dialog.
    ui.DialogAnswers << std::nullopt;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, second.get(), [&] { second->done(99); });
    // As in the case without an index: if the window stayed open, the guard would end exec() with
    // 99 and the check would fail without hanging the run.
    guard.start(5000);
    EXPECT_EQ(second->exec(), QDialog::Rejected);
    EXPECT_TRUE(second->DBFileName().isEmpty());
}
