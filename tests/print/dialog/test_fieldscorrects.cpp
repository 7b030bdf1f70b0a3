// The print dialog's field-position corrections over the sample form's definition (its
// own set "Korekta drukarki" moves NAZWISKO): the user sets loaded from the host's
// store and released, the choice list and applying the chosen set, new, duplicate and
// edit through the real correction-position window, the stored block, delete.
#include "core/text/textutils.h"
#include "model/older/fieldrectangle.h"
#include "model/older/filleddata.h"
#include "model/older/formuldesign.h"
#include "model/older/formuls.h"
#include "platform/runtime/stringlist.h"
#include "print/dialog/printerframe.h"
#include "print/dialog/printwindow.h"
#include "print/engine/correctioneditor.h"
#include "print/views/pagepanel.h"
#include "tests/print/engine/print_fixture.h"
#include "tests/print/views/panel_fixture.h"
#include "tests/support/testdata.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using print::TVKD2VCLCustomFieldsCorrectFrame;
using print::TVKD2VCLPrinterFrame;

namespace {

// The key under which the host keeps the sample form's user sets, all in one block. It contains
// the form's symbol, TEST-1, so another form has a block of its own.
const QString FcsDataID = QStringLiteral("FieldsCorrects_TEST-1_3");

// The host's store of correction blocks, with a log of every request.
struct FcsStore
{
    // Held in the stored form, the UTF-8 bytes of the text as upper-case hexadecimal. PutText and
    // Text convert, so the tests deal in plain text.
    QHash<QString, QByteArray> Blocks;
    QStringList Log;

    // The handler keeps a pointer to this store, so the store must outlive the frame that calls
    // it. The fixture sees to that by deleting the frame in TearDown, while its members still
    // exist.
    print::TDataTransferEvent Event()
    {
        return [this](QObject*, const QString& id, QByteArray& data, interfaces::TDataTransferType type,
                      print::TDataTransferAction action) {
            // Requests for other kinds of data are passed over without a log entry, so the log can
            // be compared as a whole.
            if (type != interfaces::dtt_FormulFieldsCorrect)
                return;
            // Indexed by the action's value, so the names have to stand in the order of the
            // enumerators.
            static const char* const names[] = {"load", "save", "delete"};
            Log << QString::fromUtf8(names[action]) + u' ' + id;
            // An unknown ID loads as an empty array. A delete request is logged but leaves Blocks
            // as it is.
            if (action == print::dta_Load)
                data = Blocks.value(id);
            else if (action == print::dta_Save)
                Blocks.insert(id, data);
        };
    }
    // Fills the store without going through the handler, so preparing a test adds nothing to the
    // log.
    void PutText(const QString& id, const QString& text) { Blocks.insert(id, core::StrToUTF8Hex(text)); }
    QString Text(const QString& id) const { return core::UTF8HexToWideStr(Blocks.value(id)); }
};

// Two stored user sets of the sample form: U1 moves NAZWISKO, U2 moves KWOTA.
QString FcsTwoSets()
{
    // The numbers in XY are left, top, right and bottom in units of 0.01 mm, the same order and
    // unit that RectOf prints.
    return QStringLiteral("<FSC ID=\"U1\" T=\"Pierwsza\">\r\n<FC S=\"NAZWISKO\"><XY>1000,2000,3000,2400</XY></FC>\r\n"
                          "</FSC>\r\n<FSC ID=\"U2\" T=\"Druga\">\r\n<FC S=\"KWOTA\"><XY>10,20,30,40</XY></FC>\r\n"
                          "</FSC>\r\n");
}

// Runs the real printer frame against a store in memory and real editor windows that are answered
// by queued functions. A test fills the store, calls LoadSet, queues an answer with AnswerEditor
// where a window will open, and then calls the frame.
class FieldsCorrectsTest : public printtest::PrintEngineTest
{
protected:
    void SetUp() override
    {
        printtest::PrintEngineTest::SetUp();
        host.resize(900, 700);
        frame = new TVKD2VCLPrinterFrame(&host);
        frame->Preview->SetScreenDpi(96);
        // Has to be in place before LoadSet, because giving the frame its documents already loads
        // the stored sets.
        frame->SetOnDataTransfer(store.Event());
        // Each request gets a new window, and the frame receives both the window and the editor
        // inside it. The count in editors shows how often it asked.
        frame->SetOnGetFieldsCorrectEditorFrame(
            [this](QObject*, QDialog*& window, TVKD2VCLCustomFieldsCorrectFrame*& editor) {
                auto* form = print::TFieldsCorrectPositionForm::CreateWithEditor(nullptr);
                window = form;
                editor = form->EditorFrame();
                ++editors;
            });
        host.show();
    }
    // The order counts. The frame works on the documents in set and releases its user sets as it
    // goes, so it is deleted first. The process-wide list is emptied afterwards, or sets of this
    // test would turn up in the next one. A test that deleted its frame leaves a null pointer,
    // which delete accepts.
    void TearDown() override
    {
        delete frame;
        set.reset();
        model::FreeUserFieldsCorrectList();
        printtest::PrintEngineTest::TearDown();
    }
    // The sample form with documents D1..Dn; with Other also a document of another form.
    void LoadSet(int documents, bool other = false)
    {
        // A failed ASSERT_ in here leaves only this helper; the calling test runs on with whatever
        // was loaded by then.
        set = std::make_unique<print::TVKD2VCLFormuls>();
        auto* formuls = new model::TVKD2Formuls;
        set->SetFormuls(formuls);
        ASSERT_TRUE(printtest::LoadTestFormInto(*formuls, {QStringLiteral("pagerender_form.xml")}));
        QFile doc(testsupport::TestDataPath(QStringLiteral("older/pagerender_doc.xml")));
        ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(doc.readAll());
        for (int d = 1; d <= documents; ++d) {
            platform::TStringList lines;
            // replace changes the string it is called on, so each round starts from a copy that
            // still holds DOC-1. Two rounds give the documents D1 and D2.
            lines.SetText(QString(text).replace(QStringLiteral("DOC-1"), QStringLiteral("D%1").arg(d)));
            ASSERT_TRUE(formuls->LoadFromStrings(lines));
        }
        if (other)
            for (const char* name : {"three_pages_form.xml", "three_pages_doc.xml"}) {
                QFile file(testsupport::TestDataPath(QStringLiteral("print/dialog/") + QString::fromUtf8(name)));
                ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                platform::TStringList lines;
                lines.SetText(QString::fromUtf8(file.readAll()));
                ASSERT_TRUE(formuls->LoadFromStrings(lines));
            }
        // This call makes the frame load the user sets, so the store must be filled before
        // LoadSet, not after it.
        frame->SetFormuls(set.get());
    }
    // Document 0 can stand for D1 to Dn, as they share one form definition.
    model::TVKD2FormulDesign* Design() const { return set->GetFormulData(0)->FormulDefinition()->FormulDesign(); }
    QString DocID(int d) const { return set->GetFormulData(d)->ID(); }
    // The choice is kept for each document ID rather than for the form definition; an empty string
    // means no correction.
    QString ChosenID(int d) { return frame->BasicPagesSetup().GetFieldCorrectID(DocID(d)); }
    QStringList ListItems() const
    {
        QStringList items;
        for (int i = 0; i < frame->cb_CorrectFieldList->count(); ++i)
            items << frame->cb_CorrectFieldList->itemText(i);
        return items;
    }
    void Choose(const QString& item)
    {
        // findText gives -1 for an entry that is not there. setCurrentIndex does not emit
        // activated, the signal of a user's pick, so the frame's handler is called by hand
        // afterwards.
        const int index = frame->cb_CorrectFieldList->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        frame->cb_CorrectFieldList->setCurrentIndex(index);
        frame->CorrectFieldListChange(index);
    }
    model::TVKD2CustomFieldsCorrect* UserSet(const QString& id) const
    {
        return model::UserFieldsCorrectList().FieldsCorrectByID(id);
    }
    static QString RectOf(model::TVKD2CustomFieldsCorrect* s, const QString& field)
    {
        // "none" covers both a missing set and a set without a correction for this field, so a
        // check fails with a readable text instead of a null access.
        model::TVKD2CustomFieldCorrect* c = s ? s->FieldCorrectByFieldSymbol(field) : nullptr;
        if (!c)
            return QStringLiteral("none");
        const auto r = c->RectNew();
        return QStringLiteral("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
    }
    // The next editor window: shown, NAZWISKO moved to X 20 mm, Y 30 mm (boxes in 0.1 mm),
    // then Save ("Zapamiętaj") or Cancel (confirmed with Yes).
    void AnswerEditor(bool save, std::function<void(TVKD2VCLCustomFieldsCorrectFrame*)> more = {})
    {
        // Only queued here and run when the frame executes the window, so this must be called
        // before the action that opens the editor. The arguments are captured by value because
        // AnswerEditor has returned by then.
        ui.ModalAnswers << [this, save, more](QDialog* dialog) {
            dialog->show();
            QApplication::processEvents();
            auto* editor = dialog->findChild<TVKD2VCLCustomFieldsCorrectFrame*>();
            EXPECT_NE(editor, nullptr);
            // A function that returns a value cannot use ASSERT_, so a missing editor is reported
            // and the window answered as rejected.
            if (!editor)
                return int(QDialog::Rejected);
            // Noted while the window is open, for checks after it has closed. The set the editor
            // worked on may be gone by then, so the tests only compare its address.
            seenTitle = editor->e_CorrectName->text();
            seenSet = editor->FieldsCorrect();
            seenDocs = editor->Formuls()->FormulDataCount();
            const int field = editor->cb_FieldCaption->findText(QStringLiteral("NAZWISKO"));
            EXPECT_GE(field, 0);
            editor->cb_FieldCaption->setCurrentIndex(field);
            // 200 steps of 0.1 mm are 20 mm, which the set holds as 2000; the 300 below becomes
            // 3000.
            editor->e_LeftPosition->setValue(200);
            editor->e_TopPosition->setValue(300);
            // Runs after the move and before the button, so it finds an editor that already has
            // changes.
            if (more)
                more(editor);
            if (save) {
                QTest::mouseClick(editor->b_ok, Qt::LeftButton);
            } else {
                // The answer has to be waiting before the click, since the click itself opens the
                // question and returns only when it is answered.
                ui.BoxAnswers << platform::IDYES;
                QTest::mouseClick(editor->b_Cancel, Qt::LeftButton);
            }
            return dialog->result();
        };
    }

    FcsStore store;
    QWidget host;
    TVKD2VCLPrinterFrame* frame = nullptr;
    std::unique_ptr<print::TVKD2VCLFormuls> set;
    int editors = 0;
    QString seenTitle;
    model::TVKD2CustomFieldsCorrect* seenSet = nullptr;
    // -1 means that no editor has been open yet; 0 would be a real count.
    int seenDocs = -1;
};

} // namespace

// --- Loading and releasing ------------------------------------------------------------

TEST_F(FieldsCorrectsTest, StoredSetsLoadPerFormAndReuseASetOfTheSameID)
{
    // U1 lives already in the process-wide list (another window loaded it) and is held
    // there by someone else.
    auto* earlier = new model::TVKD2FieldsCorrect;
    earlier->SetID(QStringLiteral("U1"));
    earlier->SetTitle(QStringLiteral("Stara"));
    model::UserFieldsCorrectList().Add(earlier);
    // This extra reference plays the other holder. It keeps U1 alive when the frame lets go of it,
    // and the BasicRelease at the end of the test pairs with it.
    model::BasicAddRef(earlier);
    store.PutText(FcsDataID, FcsTwoSets());
    // A damaged block of the other form costs only that form's sets.
    store.PutText(QStringLiteral("FieldsCorrects_TRZY-1_2"), QStringLiteral("<FSC ID=\"X\"><FC"));
    LoadSet(1, true);

    EXPECT_EQ(
        store.Log,
        QStringList({QStringLiteral("load FieldsCorrects_TEST-1_3"), QStringLiteral("load FieldsCorrects_TRZY-1_2")}));
    ASSERT_EQ(frame->LoadedUserFieldsCorrectList().Count(), 2);
    EXPECT_EQ(UserSet(QStringLiteral("U1")), earlier) << "reused, not doubled";
    // The stored title and rectangle replace what the existing object held, "Stara" becoming
    // "Pierwsza", so whoever else holds the set sees the loaded values too.
    EXPECT_EQ(earlier->Title(), u"Pierwsza");
    EXPECT_EQ(RectOf(earlier, QStringLiteral("NAZWISKO")), u"1000,2000,3000,2400");
    EXPECT_EQ(earlier->FormulSymbol(), u"TEST-1");
    EXPECT_EQ(model::UserFieldsCorrectList().Count(), 2);
    // K1, U1 and U2: loading attaches the user sets to the form's design as well as to the frame's
    // own list.
    EXPECT_EQ(Design()->FieldsCorrectCount(), 3) << "own set first, then the two user sets";

    // The sample form's list: its own set, then the user sets.
    frame->SetFormulDataIndex(0);
    EXPECT_EQ(ListItems(),
              QStringList({QStringLiteral("Korekta drukarki"), QStringLiteral("Pierwsza"), QStringLiteral("Druga"),
                           QStringLiteral(" - Bez korekty rozmieszczenia pól formularza - ")}));
    EXPECT_TRUE(frame->cb_CorrectFieldList->toolTip().isEmpty());
    EXPECT_EQ(frame->cb_CorrectFieldList->currentIndex(), -1) << "nothing chosen yet";

    // Giving the set again releases the sets only the two lists held, then loads anew.
    model::TVKD2CustomFieldsCorrect* second = UserSet(QStringLiteral("U2"));
    frame->LoadUserFieldsCorrect();
    // U1 has to be the very same object because the extra reference kept it. For U2 it is enough
    // that a set with this ID is there again.
    EXPECT_EQ(UserSet(QStringLiteral("U1")), earlier);
    EXPECT_NE(UserSet(QStringLiteral("U2")), nullptr);
    (void)second;

    // Gone with the frame: U2 leaves the process-wide list, the held U1 stays.
    delete frame;
    // TearDown deletes the frame as well, so the pointer is cleared to prevent a second delete.
    frame = nullptr;
    EXPECT_EQ(model::UserFieldsCorrectList().Count(), 1);
    EXPECT_EQ(UserSet(QStringLiteral("U1")), earlier);
    model::BasicRelease(earlier, false);
}

TEST_F(FieldsCorrectsTest, WithoutAHostNothingIsLoadedOrStored)
{
    // Filled on purpose: the empty list below then comes from the missing handler and not from an
    // empty store.
    store.PutText(FcsDataID, FcsTwoSets());
    frame->SetOnDataTransfer({});
    LoadSet(1);
    EXPECT_EQ(frame->LoadedUserFieldsCorrectList().Count(), 0);
    EXPECT_TRUE(store.Log.isEmpty());
    // The menu still edits in memory: a new set joins the list, nothing is stored.
    AnswerEditor(true);
    frame->NewFieldsCorrect(false);
    EXPECT_EQ(model::UserFieldsCorrectList().Count(), 1);
    EXPECT_TRUE(store.Log.isEmpty());
}

// --- The choice list and applying ----------------------------------------------------------

TEST_F(FieldsCorrectsTest, TwoFormsOfOneDesignShareTheChoiceAndNoCorrectionClearsBoth)
{
    store.PutText(FcsDataID, FcsTwoSets());
    LoadSet(2);
    ASSERT_EQ(frame->FormulDataIndex(), -1) << "all forms shown";
    EXPECT_EQ(frame->CorrectFormIndex(), 0);
    // The design's own set, the two user sets and the entry for no correction.
    EXPECT_EQ(ListItems().size(), 4);
    // With one design behind both documents there is no form to pick first, so the form sub-menu
    // stays hidden even though all forms are shown.
    EXPECT_FALSE(frame->m_FieldCorrectInfo1->menuAction()->isVisible());
    EXPECT_TRUE(frame->m_FieldCorrectSelect->isEnabled());

    Choose(QStringLiteral("Druga"));
    EXPECT_EQ(ChosenID(0), u"U2");
    EXPECT_EQ(ChosenID(1), u"U2");
    EXPECT_EQ(frame->cb_CorrectFieldList->currentText(), u"Druga");
    EXPECT_TRUE(frame->RepaintFullPending());

    // Choosing for one form sets every form of the same definition.
    frame->SetFormulDataIndex(1);
    Choose(QStringLiteral("Korekta drukarki"));
    EXPECT_EQ(ChosenID(0), u"K1");
    EXPECT_EQ(ChosenID(1), u"K1");
    Choose(QStringLiteral(" - Bez korekty rozmieszczenia pól formularza - "));
    EXPECT_EQ(ChosenID(0), u"");
    EXPECT_EQ(ChosenID(1), u"");
}

TEST_F(FieldsCorrectsTest, TwoDesignsShownTogetherAskForAFormFirst)
{
    LoadSet(1, true);
    ASSERT_EQ(frame->FormulDataIndex(), -1);
    EXPECT_EQ(ListItems(), QStringList({QStringLiteral("Zaznaczono \"Wszystkie\" - wskaż formularz do korekty.")}));
    EXPECT_EQ(frame->cb_CorrectFieldList->toolTip(),
              QStringLiteral("Wybór korekty nie jest możliwy w zakładce \"wszystkie\""));
    EXPECT_TRUE(frame->m_FieldCorrectInfo1->menuAction()->isVisible());
    EXPECT_FALSE(frame->m_FieldCorrectSelect->isEnabled());
    EXPECT_FALSE(frame->m_FieldCorrectNew->isEnabled());
    EXPECT_FALSE(frame->m2_FieldCorrectNew->isEnabled());

    // The only entry is a notice, not a set. Picking it chooses nothing: the index goes back to -1
    // and the frame remembers the wish in MialBycWyborKorekty until a form is chosen.
    frame->CorrectFieldListChange(0);
    EXPECT_TRUE(frame->MialBycWyborKorekty());
    EXPECT_EQ(frame->cb_CorrectFieldList->currentIndex(), -1);
    EXPECT_FALSE(frame->CorrectFieldListMenu->isVisible());
    QApplication::processEvents(); // the frame's own message opens the menu
    EXPECT_TRUE(frame->CorrectFieldListMenu->isVisible());
    EXPECT_TRUE(frame->MialBycWyborKorekty()) << "opened by the message, the wish stays";

    // The form sub-menu lists the form tabs, not "Wszystkie"; choosing the second form
    // then focuses the choice list.
    emit frame->m_FieldCorrectInfo1->aboutToShow();
    const QList<QAction*> forms = frame->m_FieldCorrectInfo1->actions();
    // Tab 0 is "Wszystkie", so entry i belongs to tab i + 1 and to document i: entry 1 leads to
    // FormulDataIndex 1.
    ASSERT_EQ(forms.size(), 2);
    EXPECT_EQ(forms.at(0)->text(), frame->tc_Document->tabText(1));
    forms.at(1)->trigger();
    EXPECT_EQ(frame->FormulDataIndex(), 1);
    EXPECT_FALSE(frame->MialBycWyborKorekty());
    EXPECT_EQ(host.focusWidget(), frame->cb_CorrectFieldList);
    EXPECT_EQ(frame->cb_CorrectFieldList->palette().color(QPalette::Base), QColor(Qt::yellow));
    EXPECT_EQ(ListItems(), QStringList({QStringLiteral("Dla wybranego formularza brak dostępnych korekt pól.")}));
    // Closed here so that the later check that this menu is not visible proves something about the
    // second path.
    frame->CorrectFieldListMenu->hide();

    // From the main menu's "Korekta pól" the chosen form is followed by the action menu.
    frame->tc_Document->setCurrentIndex(0);
    ASSERT_EQ(frame->FormulDataIndex(), -1);
    // Emitted by hand so that the frame prepares the sub-menu's entries without a popup being
    // opened.
    emit frame->m2_FieldCorrectInfo1->aboutToShow();
    ASSERT_EQ(frame->m2_FieldCorrectInfo1->actions().size(), 2);
    frame->m2_FieldCorrectInfo1->actions().at(0)->trigger();
    EXPECT_EQ(frame->FormulDataIndex(), 0);
    QApplication::processEvents();
    EXPECT_TRUE(frame->PrintMenu->isVisible());
    EXPECT_FALSE(frame->CorrectFieldListMenu->isVisible());
    frame->PrintMenu->hide();
}

TEST_F(FieldsCorrectsTest, PanelsGetTheChosenSetOnlyWhenJustTheDataLayerIsPrinted)
{
    LoadSet(1);
    Choose(QStringLiteral("Korekta drukarki"));
    frame->UpdateAndRepaint(true);
    const print::TPagePanelList& panels = frame->Preview->PagePanels();
    // Without a panel the loop below would check nothing and still pass.
    ASSERT_GT(panels.Count(), 0);
    // The set reaches the panels when dt is the sole layer, quoted or not. A second layer beside
    // it, or a different one alone, gives an empty ID although K1 is still the choice.
    const struct
    {
        const char* layers;
        const char* expected;
    } cases[] = {
        {"\"dt\"", "K1"}, {"dt", "K1"}, {"\"bg\",\"dt\"", ""}, {"x", ""}, {"\"dt\",\"cf\"", ""},
    };
    for (const auto& c : cases) {
        frame->Preview->SetVisibleLayersSymbols(QString::fromUtf8(c.layers));
        // Called after the layers are changed, since its result depends on the layers visible at
        // that moment.
        frame->UpdateFieldCorrect();
        for (int i = 0; i < panels.Count(); ++i)
            EXPECT_EQ(panels.GetItems(i)->FieldsCorrectID(), QString::fromUtf8(c.expected)) << c.layers;
    }
}

// --- New, duplicate, edit, the stored block ----------------------------------------------

TEST_F(FieldsCorrectsTest, ANewSetIsTitledAfterTheFormAndStoredAsTheGoldenBlock)
{
    LoadSet(1);
    // Nothing is chosen and no user set exists, so there is nothing to copy, edit or delete. Edit
    // and Duplicate open further down, once the new set has become the choice.
    EXPECT_TRUE(frame->m_FieldCorrectNew->isEnabled());
    EXPECT_FALSE(frame->m_FieldCorrectDuplicate->isEnabled());
    EXPECT_FALSE(frame->m_FieldCorrectEdit->isEnabled());
    EXPECT_FALSE(frame->m_FieldCorrectDelete->menuAction()->isEnabled());

    AnswerEditor(true);
    frame->NewFieldsCorrect(false);
    EXPECT_EQ(editors, 1);
    EXPECT_EQ(seenTitle, u"TEST-1 - korekta użytkownika.");
    EXPECT_EQ(seenDocs, 1) << "an empty document of the chosen form";
    ASSERT_EQ(model::UserFieldsCorrectList().Count(), 1);
    model::TVKD2CustomFieldsCorrect* made = model::UserFieldsCorrectList().FieldsCorrect(0);
    EXPECT_NE(made, seenSet) << "the editor worked on a copy";
    EXPECT_EQ(ChosenID(0), made->ID());
    EXPECT_EQ(frame->Preview->FieldCorrectID(), made->ID());
    EXPECT_EQ(frame->cb_CorrectFieldList->currentText(), u"TEST-1 - korekta użytkownika.");
    // The field's own rectangle keeps its size; its corner moved to 20 mm, 30 mm.
    const QString rect = RectOf(made, QStringLiteral("NAZWISKO"));
    // Only the corner is known in advance. Right and bottom follow from the field's size in the
    // form, so the golden text below takes them from rect, just as it takes the generated ID from
    // the set.
    ASSERT_TRUE(rect.startsWith(QStringLiteral("2000,3000,"))) << rect.toStdString();
    const QString golden = QStringLiteral("<FSC ID=\"") + made->ID()
        + QStringLiteral("\" T=\"TEST-1 - korekta użytkownika.\">\r\n<FC S=\"NAZWISKO\"><XY>") + rect
        + QStringLiteral("</XY></FC>\r\n</FSC>\r\n");
    EXPECT_EQ(store.Text(FcsDataID), golden);
    EXPECT_EQ(store.Blocks.value(FcsDataID), core::StrToUTF8Hex(golden)) << "upper-case hex of UTF-8";
    EXPECT_TRUE(frame->m_FieldCorrectEdit->isEnabled());
    EXPECT_TRUE(frame->m_FieldCorrectDuplicate->isEnabled());

    // The next titles count on: " (2)", then " (3)"; the duplicate copies the chosen set.
    AnswerEditor(true);
    // true copies the chosen set and false starts a new one; both pass through the editor and both
    // number the title.
    frame->NewFieldsCorrect(true);
    EXPECT_EQ(seenTitle, u"TEST-1 - korekta użytkownika (2).");
    model::TVKD2CustomFieldsCorrect* copy = UserSet(ChosenID(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, made);
    EXPECT_EQ(RectOf(copy, QStringLiteral("NAZWISKO")), rect);
    // Only the case of the first title changes. A comparison that minds case would take the plain
    // title as free and offer it again without a number.
    made->SetTitle(QStringLiteral("test-1 - KOREKTA UŻYTKOWNIKA."));
    AnswerEditor(false);
    frame->NewFieldsCorrect(false);
    EXPECT_EQ(seenTitle, u"TEST-1 - korekta użytkownika (3).") << "titles compare without case";
    EXPECT_EQ(model::UserFieldsCorrectList().Count(), 2) << "a cancelled new set is not kept";
}

TEST_F(FieldsCorrectsTest, ACancelledEditLeavesTheSetAsItWasAndASavedOneStoresIt)
{
    store.PutText(FcsDataID, FcsTwoSets());
    LoadSet(1);
    Choose(QStringLiteral("Pierwsza"));
    model::TVKD2CustomFieldsCorrect* live = UserSet(QStringLiteral("U1"));
    ASSERT_NE(live, nullptr);
    // Drops the load request made by LoadSet, so whatever is logged from here on comes from the
    // edits.
    store.Log.clear();

    // Moved, renamed, then cancelled with Yes: the live set, the preview and the store
    // are as before.
    AnswerEditor(false, [](TVKD2VCLCustomFieldsCorrectFrame* editor) {
        QTest::keyClicks(editor->e_CorrectName, QStringLiteral(" zmieniona"));
    });
    frame->EditFieldsCorrect();
    // The editor worked on a copy, which is why a cancel can leave the live set untouched.
    EXPECT_NE(seenSet, live);
    EXPECT_EQ(live->Title(), u"Pierwsza");
    EXPECT_EQ(RectOf(live, QStringLiteral("NAZWISKO")), u"1000,2000,3000,2400");
    EXPECT_TRUE(store.Log.isEmpty());
    EXPECT_EQ(ui.Boxes.size(), 1);
    EXPECT_EQ(ui.Boxes.value(0).Text, u"Czy anulować naniesione zmiany?");

    // A restore alone is a change too: closing asks.
    ui.Boxes.clear();
    AnswerEditor(false, [](TVKD2VCLCustomFieldsCorrectFrame* editor) {
        // Saved first, so that the restore is the only open change and the question on closing can
        // come from nothing else.
        editor->SaveCorrect();
        QTest::mouseClick(editor->b_Restore, Qt::LeftButton);
        EXPECT_TRUE(editor->Modified());
    });
    frame->EditFieldsCorrect();
    EXPECT_EQ(ui.Boxes.size(), 1);
    // The Save inside stored the moved set, the restore after it was dropped.
    EXPECT_EQ(RectOf(live, QStringLiteral("NAZWISKO")).left(10), u"2000,3000,");

    // Saved: the live set itself changes (no new set) and the block is stored again.
    store.Log.clear();
    AnswerEditor(true, [](TVKD2VCLCustomFieldsCorrectFrame* editor) {
        // setText does not emit textEdited, the signal of a user's typing, so a period is typed
        // after it. That is why the title checked below ends in a period.
        editor->e_CorrectName->setText(QStringLiteral("Pierwsza nowa"));
        QTest::keyClick(editor->e_CorrectName, Qt::Key_Period);
    });
    frame->EditFieldsCorrect();
    EXPECT_EQ(UserSet(QStringLiteral("U1")), live);
    EXPECT_EQ(live->Title(), u"Pierwsza nowa.");
    EXPECT_EQ(model::UserFieldsCorrectList().Count(), 2);
    // One save for the one form, and it writes the whole block: the untouched U2 is in it as well.
    EXPECT_EQ(store.Log, QStringList({QStringLiteral("save FieldsCorrects_TEST-1_3")}));
    EXPECT_TRUE(store.Text(FcsDataID).startsWith(QStringLiteral("<FSC ID=\"U1\" T=\"Pierwsza nowa.\">\r\n")));
    EXPECT_TRUE(store.Text(FcsDataID).contains(QStringLiteral("<FSC ID=\"U2\" T=\"Druga\">")));
}

TEST_F(FieldsCorrectsTest, EditingTheDesignsOwnSetMakesAUserCopy)
{
    LoadSet(1);
    Choose(QStringLiteral("Korekta drukarki"));
    EXPECT_FALSE(frame->m_FieldCorrectEdit->isEnabled()) << "the menu offers only user sets";
    auto* own = dynamic_cast<model::TVKD2CustomFieldsCorrect*>(Design()->FieldsCorrectByID(QStringLiteral("K1")));
    ASSERT_NE(own, nullptr);
    // Read before the edit, because the design's own set belongs to the form and has to come out
    // of it unchanged.
    const QString before = RectOf(own, QStringLiteral("NAZWISKO"));

    AnswerEditor(true);
    // Called directly although the menu entry is disabled: for a set of the design the method
    // leaves the original alone and puts a user set with a new ID in its place as the choice.
    frame->EditFieldsCorrect();
    EXPECT_EQ(seenTitle, u"TEST-1 - korekta użytkownika.");
    EXPECT_EQ(RectOf(own, QStringLiteral("NAZWISKO")), before);
    EXPECT_EQ(own->Title(), u"Korekta drukarki");
    ASSERT_EQ(model::UserFieldsCorrectList().Count(), 1);
    model::TVKD2CustomFieldsCorrect* copy = model::UserFieldsCorrectList().FieldsCorrect(0);
    EXPECT_NE(copy->ID(), u"K1");
    EXPECT_EQ(ChosenID(0), copy->ID());
    EXPECT_TRUE(RectOf(copy, QStringLiteral("NAZWISKO")).startsWith(QStringLiteral("2000,3000,")));
}

TEST_F(FieldsCorrectsTest, WithoutAnEditorWindowNothingHappens)
{
    LoadSet(1);
    frame->SetOnGetFieldsCorrectEditorFrame({});
    frame->NewFieldsCorrect(false);
    // Shows that the second handler was really reached; without the count, a frame that never
    // asked would pass too.
    int asked = 0;
    frame->SetOnGetFieldsCorrectEditorFrame([&](QObject*, QDialog*& window, TVKD2VCLCustomFieldsCorrectFrame*&) {
        ++asked;
        window = new QDialog; // a window without an editor is freed unused
    });
    frame->NewFieldsCorrect(false);
    EXPECT_EQ(asked, 1);
    // No modal run may be recorded: with the editor pointer still null, the window must not be
    // shown.
    EXPECT_EQ(ui.CountOf(QStringLiteral("ExecModal")), 0);
    EXPECT_EQ(model::UserFieldsCorrectList().Count(), 0);
}

// --- Delete --------------------------------------------------------------------------------

TEST_F(FieldsCorrectsTest, DeletingTheChosenSetClearsTheChoiceAndTheLastLeavesAnEmptyBlock)
{
    store.PutText(FcsDataID, FcsTwoSets());
    LoadSet(1);
    Choose(QStringLiteral("Druga"));
    const auto items = frame->DeleteFieldsCorrectItems();
    // K1 belongs to the design and is not offered for deletion, so the two user sets make two
    // entries. Checked marks the chosen one.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Caption, u"Pierwsza");
    EXPECT_FALSE(items[0].Checked);
    EXPECT_EQ(items[1].Caption, u"Druga");
    EXPECT_TRUE(items[1].Checked);

    // Through the menu as the user sees it.
    emit frame->m_FieldCorrectDelete->aboutToShow();
    ASSERT_EQ(frame->m_FieldCorrectDelete->actions().size(), 2);
    // The menu keeps the order of DeleteFieldsCorrectItems, so entry 1 is "Druga", the set in use.
    frame->m_FieldCorrectDelete->actions().at(1)->trigger();
    EXPECT_EQ(ChosenID(0), u"");
    EXPECT_EQ(UserSet(QStringLiteral("U2")), nullptr);
    EXPECT_EQ(frame->LoadedUserFieldsCorrectList().Count(), 1);
    // The block is written again from the sets that remain, here U1 alone.
    EXPECT_EQ(
        store.Text(FcsDataID),
        QStringLiteral("<FSC ID=\"U1\" T=\"Pierwsza\">\r\n<FC S=\"NAZWISKO\"><XY>1000,2000,3000,2400</XY></FC>\r\n"
                       "</FSC>\r\n"));
    EXPECT_EQ(ListItems().size(), 3);

    frame->DeleteFieldsCorrect(UserSet(QStringLiteral("U1")));
    EXPECT_TRUE(store.Blocks.contains(FcsDataID));
    // The key stays and its value is empty. As this store ignores delete requests, the emptied
    // value shows that an empty block was saved.
    EXPECT_TRUE(store.Blocks.value(FcsDataID).isEmpty());
    const auto none = frame->DeleteFieldsCorrectItems();
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].Caption, u"- Brak korekt do usunięcia -");
    // The placeholder entry has no set behind it, so code that acts on an entry has to test Set
    // for null first.
    EXPECT_EQ(none[0].Set, nullptr);
    EXPECT_FALSE(frame->m_FieldCorrectDelete->menuAction()->isEnabled());
}
