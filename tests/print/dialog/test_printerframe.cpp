// The print dialog frame over an in-memory store that records every load, save and
// delete, with printers of the tests' own ("P" the default) and the recording UI:
// profiles, the stored form setups, the per-page handlers and the print actions.
#include "core/text/textutils.h"
#include "model/older/filleddata.h"
#include "model/older/formuls.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/datetime.h"
#include "print/dialog/dialogtexts.h"
#include "print/dialog/printerframe.h"
#include "tests/print/engine/print_fixture.h"
#include "tests/print/views/panel_fixture.h"
#include "tests/support/testdata.h"
#include "tests/support/waituntil.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

using print::TVKD2VCLPrinterFrame;

namespace {

// The host's store: blocks by kind and key, and a log of every request.
struct FrStore
{
    // Keyed by the text Key() builds. A key that was never written reads as an empty array, which
    // is how "nothing stored" reaches the frame.
    QHash<QString, QByteArray> Blocks;
    // One line per request made through Event(): the action, a space and the id, in the order the
    // requests came. The type is left out, so two blocks of different types with one id look the
    // same here. Tests clear the log before the step whose requests they check.
    QStringList Log;

    // The type's number and the id are joined by a bar, so the same id under two types names two
    // separate blocks. Get, Put, the event and the tests that look into Blocks must build their
    // keys here.
    static QString Key(interfaces::TDataTransferType type, const QString& id)
    {
        return QString::number(int(type)) + u'|' + id;
    }
    QByteArray Get(interfaces::TDataTransferType type, const QString& id) const { return Blocks.value(Key(type, id)); }
    // Writes straight to Blocks and leaves the log alone, so blocks a test prepares do not show up
    // as "save" requests of the frame.
    void Put(interfaces::TDataTransferType type, const QString& id, const QByteArray& data)
    {
        Blocks.insert(Key(type, id), data);
    }
    // Gives the ids of one action's requests, in order. The space belongs to the prefix, so it is
    // cut off with the action: "load P#TRZY-1" asked for as "load" loses 4 + 1 characters and
    // gives "P#TRZY-1".
    QStringList LogOf(const QString& action) const
    {
        QStringList lines;
        for (const QString& line : Log)
            if (line.startsWith(action + u' '))
                lines << line.mid(action.size() + 1);
        return lines;
    }
    // The returned function keeps a pointer to this store, so the store must outlive each frame
    // that was given the event.
    print::TDataTransferEvent Event()
    {
        // The sender is ignored. On a load, data is the answer handed back to the caller; on a
        // save it is the block to keep.
        return [this](QObject*, const QString& id, QByteArray& data, interfaces::TDataTransferType type,
                      print::TDataTransferAction action) {
            // Indexed by the action's value, so the order of the names must follow the
            // enumeration. The branches below test for load and save and take anything else as a
            // delete.
            static const char* const names[] = {"load", "save", "delete"};
            Log << QString::fromUtf8(names[action]) + u' ' + id;
            if (action == print::dta_Load)
                data = Get(type, id);
            else if (action == print::dta_Save)
                Put(type, id, data);
            else
                Blocks.remove(Key(type, id));
        };
    }
};

// The names are out of alphabetical order and the default is neither first nor last. A list read
// back as Alfa, P, Zeta therefore proves the sorting, and P being selected proves that the default
// was used and not simply the first entry.
print::TPrinterListing FrPrinters()
{
    return {{QStringLiteral("Zeta"), QStringLiteral("P"), QStringLiteral("Alfa")}, QStringLiteral("P")};
}

// The fixture gives each test a visible window holding a frame that has no forms yet. A test puts
// its blocks into the store first and then calls UpdatePrinters, or LoadSet and SetFormuls,
// because that is when the frame reads them; a block put later is seen only when something makes
// the frame load it.
class PrinterFrameTest : public printtest::PrintEngineTest
{
protected:
    void SetUp() override
    {
        printtest::PrintEngineTest::SetUp();
        host.resize(800, 700);
        frame = new TVKD2VCLPrinterFrame(&host);
        (new QVBoxLayout(&host))->addWidget(frame);
        // A fixed resolution keeps the preview's measures from depending on the screen the tests
        // run on.
        frame->Preview->SetScreenDpi(96);
        // Connected before the window is shown and before a test calls the frame, so the requests
        // those steps cause go to the store and its log.
        frame->SetOnDataTransfer(store.Event());
        host.show();
        // Typed keys and QApplication::focusWidget() depend on an active window; without this the
        // focus check in the wheel test has nothing to go by.
        QApplication::setActiveWindow(&host);
    }
    void TearDown() override
    {
        // The frame goes first because SetFormuls gave it a plain pointer into set. Deleting it
        // here also takes it out of host's children, so host does not delete it again.
        delete frame;
        set.reset();
        printtest::PrintEngineTest::TearDown();
    }
    // The three-page form with documents D1.., each titled.
    void LoadSet(int documents)
    {
        // The earlier set is destroyed by this assignment. A test that calls LoadSet twice must
        // delete the frame showing the old set before the second call.
        set = std::make_unique<print::TVKD2VCLFormuls>();
        auto* formuls = new model::TVKD2Formuls;
        set->SetFormuls(formuls);
        for (const char* name : {"three_pages_form.xml"}) {
            QFile file(testsupport::TestDataPath(QStringLiteral("print/dialog/") + QString::fromUtf8(name)));
            // A failing ASSERT_ returns from this helper only. The failure is recorded, but the
            // calling test goes on with whatever was loaded so far.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            platform::TStringList lines;
            lines.SetText(QString::fromUtf8(file.readAll()));
            ASSERT_TRUE(formuls->LoadFromStrings(lines));
        }
        QFile doc(testsupport::TestDataPath(QStringLiteral("print/dialog/three_pages_doc.xml")));
        ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(doc.readAll());
        for (int d = 1; d <= documents; ++d) {
            platform::TStringList lines;
            // The replacement works on a copy, because QString::replace changes the string it is
            // called on. With the text itself changed, the second pass would find no DOC-1 left
            // and both documents would be D1.
            lines.SetText(QString(text).replace(QStringLiteral("DOC-1"), QStringLiteral("D%1").arg(d)));
            ASSERT_TRUE(formuls->LoadFromStrings(lines));
        }
        // The titles matter beyond display: the PDF written into a folder for the first document
        // is named "Dokument 1.PDF".
        for (int d = 0; d < set->FormulDataCount(); ++d)
            set->GetFormulData(d)->SetTitle(QStringLiteral("Dokument %1").arg(d + 1));
    }
    // The names in the frame's own order. With the printers of these tests the first four are the
    // basic profiles, the PDF one and three printers, so mid(4) in the tests leaves the user's
    // profiles.
    QStringList ProfileNames() const
    {
        QStringList names;
        for (int i = 0; i < frame->ProfileCount(); ++i)
            names << frame->ProfileName(i);
        return names;
    }
    // A user profile made through the editor hook for the current printer.
    void AddUserProfile(const QString& name)
    {
        // Stands in for the editor dialog: it sets the name, leaves the proposed printer as it is
        // and returns true to accept. The name is captured by value because the hook stays
        // installed in the frame after this method has returned.
        frame->SetOnProfileEditor([name](print::TProfileEditorRequest& r) {
            r.Name = name;
            return true;
        });
        frame->NewProfile();
    }
    // Bare file names, without subfolders. QDir gives an empty list for a folder that does not
    // exist too, so an empty result does not tell a missing folder from an empty one.
    QStringList FilesIn(const QString& folder) const { return QDir(folder).entryList(QDir::Files); }

    // As a person does it: a click into the box, its text selected and typed over.
    static void TypeInto(QWidget* box, const QString& text)
    {
        // An editable combo box is clicked in its line edit, other boxes in themselves. The click
        // lands a third of the way across, on the text and away from the arrow or spin buttons at
        // the right end.
        auto* combo = qobject_cast<QComboBox*>(box);
        QWidget* target = combo && combo->lineEdit() ? combo->lineEdit() : box;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() / 3, target->height() / 2));
        // Selecting everything first makes the typed text replace the old one. No Return is sent
        // here: callers that need the text applied by Return press it themselves.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
    // A click on a check box or radio button itself, left of its text.
    static void ClickBox(QAbstractButton* box)
    {
        // Aimed at the indicator, because in a wide layout the middle of the widget may lie beyond
        // its text, where Qt does not count the click.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    // A list's item chosen with the mouse: the list opened, the item clicked.
    static void ChooseItem(QComboBox* box, const QString& text)
    {
        // The text must match exactly. For a missing item findText gives -1, which would make the
        // loop below step past the start of the list, so the helper stops here.
        const int item = box->findText(text);
        ASSERT_GE(item, 0) << text.toStdString();
        QTest::mouseClick(box, Qt::LeftButton);
        // The keys go to the open list, not to the box. From item 2 to item 0, for example, the
        // loop sends two Up keys before Return chooses the item.
        QAbstractItemView* view = box->view();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return view->isVisible(); }));
        // In the open list: the arrow keys to the item, Enter to choose it.
        for (int at = box->currentIndex(); at != item; at += at < item ? 1 : -1)
            QTest::keyClick(view, at < item ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(view, Qt::Key_Return);
        // The list must be gone before the test goes on, or it would take the next click meant for
        // the window.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !view->isVisible(); }));
    }
    // An item of the action menu, opened by its arrow button; a menu that opens again
    // for the next choice is closed with Esc.
    void ChooseAction(QAction* item)
    {
        QTest::mouseClick(frame->b_PrintMenu, Qt::LeftButton);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return frame->PrintMenu->isVisible(); }));
        // The item is clicked at its place in the open menu and not triggered in code, so closing
        // the menu, and opening it again for the PDF options, run as they do for a user.
        QTest::mouseClick(frame->PrintMenu, Qt::LeftButton, {}, frame->PrintMenu->actionGeometry(item).center());
        // Lets a menu that opens again come up before it is looked for. If it were missed here it
        // would stay open and swallow the next click of the test.
        QCoreApplication::processEvents();
        if (frame->PrintMenu->isVisible())
            QTest::keyClick(frame->PrintMenu, Qt::Key_Escape);
    }
    // The pages typed and applied with Return.
    void TypePages(const QString& text)
    {
        TypeInto(frame->e_Pages, text);
        QTest::keyClick(frame->e_Pages, Qt::Key_Return);
    }
    void TypeVisiblePage(const QString& text)
    {
        TypeInto(frame->e_VisiblePage, text);
        QTest::keyClick(frame->e_VisiblePage, Qt::Key_Return);
    }
    // With two documents tab 0 stands for all forms, so a form's tab is one above its index: tab 2
    // chooses form index 1.
    void ClickTab(int tab)
    {
        QTest::mouseClick(frame->tc_Document, Qt::LeftButton, {}, frame->tc_Document->tabRect(tab).center());
    }
    // A click on a layer's check box in the list.
    void ClickLayer(int row)
    {
        // visualItemRect is in the viewport's coordinates, so the click goes to the viewport. Nine
        // pixels from the row's left edge is on the check box; a click on the text would only
        // select the row.
        const QRect at = frame->cb_Layers->visualItemRect(frame->cb_Layers->item(row));
        QTest::mouseClick(frame->cb_Layers->viewport(), Qt::LeftButton, {}, QPoint(at.left() + 9, at.center().y()));
    }
    // Counts the runs of the three actions, whichever way they are started.
    int* CountActions()
    {
        // The count lives on the heap so that the lambda and the caller can share its address
        // after this method returns. It is handed to counters below, and the connections end with
        // the frame, which is their context object.
        auto* runs = new int(0);
        for (QAction* action : {frame->m_Print, frame->m_SaveToPDF, frame->m_SendMailPDF})
            QObject::connect(action, &QAction::triggered, frame, [runs] { ++*runs; });
        counters.emplace_back(runs);
        return runs;
    }

    // The first of these members, so it is destroyed last: the printer list stays in place while
    // host and the rest are taken down.
    platform::ScopedService<print::PrinterListService> ownPrinters{FrPrinters};
    FrStore store;
    // A dialog, as the print window is: its default button is the main button.
    QDialog host;
    // Owns the counts that the lambdas of CountActions point to. They are freed with the fixture,
    // after TearDown has deleted the frame and with it the connections.
    std::vector<std::unique_ptr<int>> counters;
    TVKD2VCLPrinterFrame* frame = nullptr;
    // Owned here; the frame only receives the plain pointer through SetFormuls.
    std::unique_ptr<print::TVKD2VCLFormuls> set;
};

} // namespace

// --- Profiles ------------------------------------------------------------------------------

TEST_F(PrinterFrameTest, NothingStoredGivesThePdfProfileTheSortedPrintersAndTheDefault)
{
    frame->UpdatePrinters();
    EXPECT_EQ(ProfileNames(),
              QStringList({QStringLiteral("=> Do pliku PDF"), QStringLiteral("Alfa"), QStringLiteral("P"),
                           QStringLiteral("Zeta")}));
    EXPECT_EQ(frame->ProfileID(), u"P");
    EXPECT_EQ(frame->Preview->Printer()->ID(), u"P");
    EXPECT_EQ(frame->c_Printers->currentText(), u"P");
    // The list is read first, then the block of the one profile that gets selected. The blocks of
    // the other profiles are not asked for until they are selected.
    EXPECT_EQ(store.LogOf(QStringLiteral("load")), QStringList({QStringLiteral("ProfileList"), QStringLiteral("P")}));
    // The empty block gave the defaults.
    EXPECT_TRUE(frame->FormulsSeparate());
    EXPECT_TRUE(frame->PDFOpenFolder());
    EXPECT_EQ(frame->CopiesNum(), 1);
    EXPECT_EQ(frame->Preview->VisibleLayersSymbols(), u"bg,im,dt,cf");

    // Selecting the same profile again loads nothing.
    store.Log.clear();
    frame->SetProfileID(QStringLiteral("P"));
    frame->SetProfileIndex(0);
    frame->SetProfileIndex(2);
    // Three selections but two loads: P was already current, so the first call asks for nothing;
    // index 0 is the PDF profile and index 2 is P again.
    EXPECT_EQ(store.LogOf(QStringLiteral("load")), QStringList({QStringLiteral("WPPDFPrinter"), QStringLiteral("P")}));
    store.Log.clear();
    frame->SetProfileIndex(2);
    // Asking outright for the data of the profile already loaded makes no request either.
    frame->LoadProfileData();
    EXPECT_TRUE(store.Log.isEmpty());
}

// Writes the profile list from one frame and reads it into a second over the same store, so what
// is compared has been through the stored text and not through shared memory.
TEST_F(PrinterFrameTest, TheProfileListRoundTripsWithAHiddenPrinterAndAUserProfile)
{
    frame->UpdatePrinters();
    // Set on the entry directly, which by itself stores nothing. It reaches the store when adding
    // the user profiles below writes the list.
    frame->ProfileInfo(1)->Hide = true; // Alfa
    AddUserProfile(QStringLiteral("Mój profil"));
    AddUserProfile(QStringLiteral("Adres"));
    // Added as "Mój profil", then "Adres", but listed the other way round: the user's profiles are
    // sorted among themselves and stand after the basic ones.
    EXPECT_EQ(ProfileNames().mid(4), QStringList({QStringLiteral("Adres"), QStringLiteral("Mój profil")}));
    EXPECT_EQ(frame->c_Printers->currentText(), u"Adres");
    // The id, not the name, ties the stored line, the SelectID line and the second frame together,
    // so it is kept for the comparisons below.
    const QString userID = frame->ProfileID();
    EXPECT_NE(userID, u"P");
    EXPECT_EQ(frame->ProfileInfo(frame->ProfileIndex())->PrinterID, u"P");

    // The stored list as the golden file's form: basic profiles bare, the user's items.
    const QString listText =
        core::UTF8HexToStr(store.Get(interfaces::dtt_PrinterProfile, QStringLiteral("ProfileList")));
    EXPECT_TRUE(listText.startsWith(QStringLiteral("WPPDFPrinter=\r\nAlfa=HD=1\r\nP=\r\nZeta=\r\n")))
        << listText.toStdString();
    EXPECT_TRUE(listText.contains(userID + QStringLiteral("=NAME=Adres,CN=TTARN2LIBPrinter,PID=P\r\n")));
    EXPECT_TRUE(listText.endsWith(QStringLiteral("SelectID=") + userID + QStringLiteral("\r\n")));

    // A frame without a window or forms is enough here, as UpdatePrinters alone reads the list and
    // selects the stored profile.
    TVKD2VCLPrinterFrame other;
    other.SetOnDataTransfer(store.Event());
    other.UpdatePrinters();
    // Four basic profiles and the two user profiles. Basic ones that are in the stored list must
    // not be added a second time.
    ASSERT_EQ(other.ProfileCount(), 6);
    EXPECT_TRUE(other.ProfileInfo(1)->Hide);
    EXPECT_FALSE(other.ProfileInfo(2)->Hide);
    EXPECT_EQ(other.ProfileName(4), u"Adres");
    EXPECT_FALSE(other.ProfileInfo(4)->Simple);
    EXPECT_EQ(other.ProfileInfo(4)->PrinterClass, u"TTARN2LIBPrinter");
    EXPECT_EQ(other.ProfileID(), userID);
}

TEST_F(PrinterFrameTest, AStoredLineNamingAnUnknownClassIsSkipped)
{
    print::TProfileListText list;
    list.Lines.push_back(
        {QStringLiteral("U1"), false, false, QStringLiteral("Obcy"), QStringLiteral("QProcess"), QStringLiteral("P")});
    // The class is written in small letters on purpose of the test: it must be found whatever the
    // case, and the entry then carries the registered spelling.
    list.Lines.push_back({QStringLiteral("U2"), false, false, QStringLiteral("Swój"),
                          QStringLiteral("ttarn2libpdfprinter"), QStringLiteral("WPPDFPrinter")});
    // An entry for a printer the system does not have. It is dropped as well, which is why a
    // single name follows the four basic ones below.
    list.Lines.push_back({QStringLiteral("Gone"), false, true, {}, {}, {}});
    list.SelectID = QStringLiteral("U1");
    store.Put(interfaces::dtt_PrinterProfile, QStringLiteral("ProfileList"), print::WriteProfileListText(list));
    frame->UpdatePrinters();
    EXPECT_EQ(ProfileNames().mid(4), QStringList({QStringLiteral("Swój")}));
    // The registered name is what is written back.
    EXPECT_EQ(frame->ProfileInfo(4)->PrinterClass, u"TTARN2LIBPDFPrinter");
    // SelectID named the dropped profile: none was selected by it, the first is.
    EXPECT_EQ(frame->ProfileID(), u"WPPDFPrinter");
    frame->SetProfileIndex(4);
    // The type of the printer object shows that the stored class decided which printer was made.
    EXPECT_NE(dynamic_cast<print::TTARN2LIBPDFPrinter*>(frame->Preview->Printer()), nullptr);
}

TEST_F(PrinterFrameTest, NewProfileNamesCountUpAndDeletingAnEarlierOneKeepsTheCurrent)
{
    frame->UpdatePrinters();
    QStringList proposed;
    // Accepts each proposal unchanged and notes it, so the names the frame thinks up become the
    // names of the profiles and are taken when the next one is proposed.
    frame->SetOnProfileEditor([&](print::TProfileEditorRequest& r) {
        proposed << r.Name;
        EXPECT_EQ(r.Caption, u"Tworzenie nowego profilu drukowania");
        EXPECT_EQ(r.PrinterNames.value(r.PrinterIndex), u"P");
        return true;
    });
    frame->NewProfile();
    // The new profile has become the current one, so P is selected again to start each round from
    // the same place. The number then goes up because the earlier names are in use: "Nowy P",
    // "Nowy(1) P", "Nowy(2) P".
    frame->SetProfileID(QStringLiteral("P"));
    frame->NewProfile();
    frame->SetProfileID(QStringLiteral("P"));
    frame->NewProfile();
    EXPECT_EQ(proposed,
              QStringList({QStringLiteral("Nowy P"), QStringLiteral("Nowy(1) P"), QStringLiteral("Nowy(2) P")}));

    // The current one is "Nowy(2) P"; give it settings of its own and store them.
    const QString current = frame->ProfileID();
    frame->SetCopiesNum(4);
    frame->SaveProfileData();
    const QByteArray stored = store.Get(interfaces::dtt_PrinterProfile, current);
    // Offers the three user profiles and none of the four basic ones, with the current profile
    // ticked.
    const auto items = frame->DeleteProfileItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[2].Checked);
    store.Log.clear();
    // Removes "Nowy P" at index 4, so the current profile moves from index 6 to 5. The frame must
    // follow it by its id: its settings, its stored block and the selection stay as they were, and
    // nothing is loaded again.
    frame->DeleteProfile(items[0].ProfileIndex);
    EXPECT_EQ(frame->ProfileID(), current);
    EXPECT_EQ(frame->CopiesNum(), 4);
    EXPECT_EQ(store.Get(interfaces::dtt_PrinterProfile, current), stored);
    EXPECT_TRUE(store.LogOf(QStringLiteral("load")).filter(current).isEmpty());
    EXPECT_EQ(ProfileNames().mid(4), QStringList({QStringLiteral("Nowy(1) P"), QStringLiteral("Nowy(2) P")}));
    // A basic profile is never deleted.
    frame->DeleteProfile(1);
    // Four basic and two remaining user profiles: the call for index 1 changed nothing.
    EXPECT_EQ(frame->ProfileCount(), 6);
}

TEST_F(PrinterFrameTest, AProfileOfAMissingPrinterKeepsThePrinterAndWarns)
{
    // This selects P, so Zeta's block is not read yet and can still be prepared below.
    frame->UpdatePrinters();
    // DPID is never written; an older text may carry it.
    store.Put(interfaces::dtt_PrinterProfile, QStringLiteral("Zeta"),
              core::StrToUTF8Hex(QStringLiteral("PID=Brak\r\nDPID=Stara\r\nCN=2\r\n")) + ",00");
    // The block names a printer in both PID and DPID that the system lacks. The profile keeps its
    // own printer Zeta and still takes the other settings, here two copies, while the one warning
    // gives the DPID name.
    frame->SetProfileID(QStringLiteral("Zeta"));
    EXPECT_EQ(frame->Preview->Printer()->ID(), u"Zeta");
    EXPECT_EQ(frame->CopiesNum(), 2);
    ASSERT_EQ(frame->Warnings().size(), 1) << frame->Warnings().join(u'|').toStdString();
    EXPECT_EQ(frame->Warnings()[0],
              QStringLiteral("Nie użyto zapisanych ustawień drukarki Stara ze względu na jej brak w systemie."))
        << frame->Warnings()[0].toStdString();
}

// --- Pages and per-page settings ------------------------------------------------------------

TEST_F(PrinterFrameTest, APagesTextThatDoesNotReadKeepsTheListAndTheTypedText)
{
    LoadSet(1);
    frame->SetFormuls(set.get());
    TypePages(QStringLiteral("3,1"));
    ASSERT_EQ(frame->PagesToPrint().size(), 2u);
    EXPECT_EQ(set->GetFormulData(0)->FormulDefinition()->GetPagesToPrint(false), u"3,1");
    // "1,+" cannot be read. The list from "3,1" stays in force with page 3 first, while the box
    // goes on showing what was typed.
    TypePages(QStringLiteral("1,+"));
    EXPECT_EQ(frame->PagesToPrint().size(), 2u);
    EXPECT_EQ(frame->PagesToPrint()[0].PageNo, 3);
    EXPECT_EQ(frame->e_Pages->text(), u"1,+");
    // A huge range is cut to the form's pages.
    TypePages(QStringLiteral("2..2000000000"));
    // The form has three pages, so 2..2000000000 ends at 3 and leaves two entries, written back as
    // "2,3".
    EXPECT_EQ(frame->PagesToPrint().size(), 2u);
    EXPECT_EQ(set->GetFormulData(0)->FormulDefinition()->GetPagesToPrint(false), u"2,3");
    // Numbers below 1 name no page: they are dropped and take no setup entry.
    TypePages(QStringLiteral("0,3,-1,2"));
    const print::TPagesToPrint pages = frame->PagesToPrint();
    // From "0,3,-1,2" the pages 3 and 2 remain. Their setup entries are numbered 0 and 1 without
    // gaps, so entry 1 belongs to page 2; a dropped number that kept an entry would shift the
    // settings onto the wrong page.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].PageNo, 3);
    EXPECT_EQ(pages[0].PageSetupIndex, 0);
    EXPECT_EQ(pages[1].PageSetupIndex, 1);
    EXPECT_EQ(frame->NewPagesSetup().GetPageDefID(1, 0), 2);
}

TEST_F(PrinterFrameTest, TheAngleChangesTheVisiblePagesEntryOnly)
{
    LoadSet(1);
    frame->SetFormuls(set.get());
    // An order that differs from the page numbers: page 3 stands first in the list, so code that
    // mixed up the page number and the setup index would turn the wrong entry.
    TypePages(QStringLiteral("3,1,2"));
    TypeVisiblePage(QStringLiteral("3")); // page 3, shown first
    const print::TRPagesToPrint visible = frame->PageVisible();
    EXPECT_EQ(visible.PageNo, 3);
    ChooseItem(frame->cb_PageAngle, QStringLiteral("90"));
    // Taken after the pages were typed, since a changed list makes the setup anew.
    print::TPagesSetup& setup = frame->NewPagesSetup();
    ASSERT_EQ(setup.Count(), 3);
    // Angles are kept in tenths of a degree: the item "90" is stored as 900.
    EXPECT_EQ(setup.GetLargePageAngle(visible.PageSetupIndex), 900);
    EXPECT_EQ(setup.GetPageDefID(visible.PageSetupIndex, 0), 3);
    // Counting the turned entries shows that the change went to exactly one page and not to its
    // neighbours.
    int turned = 0;
    for (int i = 0; i < setup.Count(); ++i)
        turned += setup.GetLargePageAngle(i) == 900;
    EXPECT_EQ(turned, 1);
}

TEST_F(PrinterFrameTest, PositionForAllKeepsVerticalCorrectionsAndTheFontScaleIsClamped)
{
    LoadSet(1);
    frame->SetFormuls(set.get());
    // Ticking the box applies the group's values (none yet) to every page.
    ClickBox(frame->cb_PositionPageForAll);
    print::TPagesSetup& setup = frame->NewPagesSetup();
    ASSERT_EQ(setup.Count(), 3);
    for (int i = 0; i < 3; ++i)
        setup.SetPagePosCorrect(i, 0, {10, 30 + i});
    // The box value is stored times 100, so -2 becomes -200. The pages were given the vertical
    // values 30, 31 and 32 above; they differ so that a horizontal change that copied one page's
    // whole point to the others would be noticed.
    TypeInto(frame->e_MoveHorz, QStringLiteral("-2"));
    QTest::keyClick(frame->e_MoveHorz, Qt::Key_Return);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(setup.GetPagePosCorrect(i, 0), (render::TPoint{-200, 30 + i})) << i;

    // Ticked at start: the font scale goes to every page, within 70..130.
    EXPECT_TRUE(frame->cb_FontScale->isChecked());
    // Page Up moves a spin box by ten steps. From 100 the five presses give 110, 120 and 130 and
    // then stay at 130; the ten Page Down presses reach 70 after six and stay there.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(frame->e_FontScale, Qt::Key_PageUp);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(setup.GetFontScale(i, 0), 130);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(frame->e_FontScale, Qt::Key_PageDown);
    EXPECT_EQ(setup.GetFontScale(0, 0), 70);
}

TEST_F(PrinterFrameTest, StoredFormSetupsLoadWithTheirPagesTextAndOnlyChangedFormsAreSaved)
{
    // Both documents use the same form, so they share one stored setup and one pages text.
    LoadSet(2);
    // Page 1 turned, page 2 the default text: page 2 takes page 1's settings.
    const QString page1 =
        QStringLiteral("PA=900,SM=0,SCX=100,SCY=100,FCID=,SPC=1,SPPX_0=0,SPPY_0=0,SPPCX_0=300,SPPCY_0=0");
    const QString def = QString::fromUtf16(print::DefaultPageSetupText);
    // The key is the profile's id, "#" and the form's symbol. Texts are given for pages 1 and 2
    // only, so page 3 has no settings of its own and keeps angle 0 below.
    store.Put(
        interfaces::dtt_FormulPrintSetup, QStringLiteral("P#TRZY-1"),
        print::WriteFormSetup(QStringLiteral("TRZY-1"), QStringLiteral("2"), {page1, def}, QStringLiteral("2..3")));
    frame->SetFormuls(set.get());
    EXPECT_EQ(frame->ProfileID(), u"P");
    print::TPagesSetup& basic = frame->BasicPagesSetup();
    EXPECT_EQ(basic.GetLargePageAngle(0), 900);
    EXPECT_EQ(basic.GetLargePageAngle(1), 900);
    EXPECT_EQ(basic.GetLargePageAngle(2), 0);
    // The position comes from the definition's margins, the total from the text.
    EXPECT_EQ(basic.GetPagePos(0, 0), (render::TPoint{500, 700}));
    // The correction is the stored total less the definition's position: 300 - 500 = -200 across
    // and 0 - 700 = -700 down.
    EXPECT_EQ(basic.GetPagePosCorrect(0, 0), (render::TPoint{-200, -700}));
    model::TVKD2FormulDefinition* definition = set->GetFormulData(0)->FormulDefinition();
    EXPECT_EQ(definition->GetPagesToPrint(false), u"2..3");
    // One load for two documents, because they share the form.
    EXPECT_EQ(store.LogOf(QStringLiteral("load")).filter(QStringLiteral("#")),
              QStringList({QStringLiteral("P#TRZY-1")}));

    // All forms shown and nothing changed: nothing is saved.
    store.Log.clear();
    frame->SaveFormulsPrintSetup();
    EXPECT_TRUE(store.LogOf(QStringLiteral("save")).isEmpty());
    // A change is saved once for the form, with PTP as the fourth line.
    basic.SetLargePageAngle(2, 1800);
    frame->SaveFormulsPrintSetup();
    EXPECT_EQ(store.LogOf(QStringLiteral("save")), QStringList({QStringLiteral("P#TRZY-1")}));
    const QStringList lines =
        core::UTF8HexToStr(store.Get(interfaces::dtt_FormulPrintSetup, QStringLiteral("P#TRZY-1")))
            .split(QStringLiteral("\r\n"));
    // The lines are FS, FV, page 1, PTP, page 2 and page 3, so the changed page 3 is at index 5
    // and not at 4.
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], u"FS=TRZY-1");
    EXPECT_EQ(lines[1], u"FV=2");
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("1=PA=900")));
    EXPECT_EQ(lines[3], u"PTP=2..3");
    EXPECT_TRUE(lines[5].startsWith(QStringLiteral("3=PA=1800")));
    // A chosen form is always saved.
    store.Log.clear();
    ClickTab(2);
    ASSERT_EQ(frame->FormulDataIndex(), 1);
    frame->SaveFormulsPrintSetup();
    EXPECT_EQ(store.LogOf(QStringLiteral("save")), QStringList({QStringLiteral("P#TRZY-1")}));

    // In dual-page mode the block has a key of its own.
    store.Log.clear();
    ClickBox(frame->c_DualModePage);
    frame->SaveFormulsPrintSetup();
    EXPECT_EQ(store.LogOf(QStringLiteral("save")), QStringList({QStringLiteral("P#DM#TRZY-1")}));
    // Switching the mode has already asked for the block under the dual-page key, so the two modes
    // do not read each other's settings.
    EXPECT_TRUE(store.LogOf(QStringLiteral("load")).contains(QStringLiteral("P#DM#TRZY-1")));
}

// --- Actions --------------------------------------------------------------------------------

TEST_F(PrinterFrameTest, TheMainButtonRunsTheDefaultAction)
{
    frame->SetDefaultPrintAction(interfaces::dpa_CreatePDF);
    EXPECT_EQ(frame->b_Print->text(), u"Twórz PDF");
    EXPECT_TRUE(frame->m_SaveToPDF->font().bold());
    EXPECT_FALSE(frame->m_Print->font().bold());
    int pdf = 0;
    int printed = 0;
    QObject::connect(frame->m_SaveToPDF, &QAction::triggered, [&] { ++pdf; });
    QObject::connect(frame->m_Print, &QAction::triggered, [&] { ++printed; });
    // The click has to go through the default action, since the counts are connected to the
    // actions and not to the button.
    QTest::mouseClick(frame->b_Print, Qt::LeftButton);
    EXPECT_EQ(pdf, 1);
    // A disabled default item is skipped.
    frame->m_SaveToPDF->setEnabled(false);
    QTest::mouseClick(frame->b_Print, Qt::LeftButton);
    EXPECT_EQ(pdf, 1);
    EXPECT_EQ(printed, 0);
    frame->SetDefaultPrintAction(interfaces::dpa_CreatePDFAndEmail);
    EXPECT_EQ(frame->b_Print->text(), u"Wyślij PDF");
    // A value outside the known actions is ignored: the button keeps the text of the action set
    // before.
    frame->SetDefaultPrintAction(static_cast<interfaces::TDefaultPrintAction>(7));
    EXPECT_EQ(frame->b_Print->text(), u"Wyślij PDF");

    // The two PDF options exclude each other; both may be off.
    ChooseAction(frame->m_LaunchPDF);
    // Open-folder is on by default, so turning launch on has to switch it off.
    EXPECT_TRUE(frame->PDFAutoLaunch());
    EXPECT_FALSE(frame->PDFOpenFolder());
    ChooseAction(frame->m_OpenFolderPDF);
    EXPECT_FALSE(frame->PDFAutoLaunch());
    EXPECT_TRUE(frame->PDFOpenFolder());
    // Choosing the option that is already on turns it off and does not bring the other one back,
    // which leaves both off.
    ChooseAction(frame->m_OpenFolderPDF);
    EXPECT_FALSE(frame->PDFAutoLaunch() || frame->PDFOpenFolder());
}

TEST_F(PrinterFrameTest, TheProposedFileNameUsesTheTitleOrTheClock)
{
    frame->SetPrintTitle(QStringLiteral("PIT: 2024/1"));
    // The colon and the slash cannot stand in the name and become underscores, the blank stays:
    // "PIT: 2024/1" gives "PIT_ 2024_1.PDF".
    EXPECT_EQ(frame->ProposedPDFFileName(QStringLiteral("/tmp/pdf")), u"/tmp/pdf/PIT_ 2024_1.PDF");
    frame->SetPrintTitle({});
    // The clock is held at 15 March 2024, 14:05, because without a title the name is made of the
    // date and time. The expected ending also shows that this name gets no extension here.
    const platform::ScopedClock clock(platform::EncodeDate(2024, 3, 15) + platform::EncodeTime(14, 5, 0, 0));
    EXPECT_TRUE(frame->ProposedPDFFileName(QStringLiteral("/tmp/pdf")).endsWith(u"/PDF_15-03-2024g14m05"));
}

TEST_F(PrinterFrameTest, WithAPdfFolderNoDialogIsShownAndNothingOpened)
{
    LoadSet(1);
    frame->SetFormuls(set.get());
    ChooseItem(frame->c_Printers, QStringLiteral("=> Do pliku PDF"));
    ASSERT_NE(dynamic_cast<print::TTARN2LIBPDFPrinter*>(frame->Preview->Printer()), nullptr);
    // A set folder takes the place of the file dialog, and the file is named after the document's
    // title. Nothing is opened afterwards even though the open-folder option is on by default.
    frame->SetPDFDir(Path(QStringLiteral("out/pdf")));
    ChooseAction(frame->m_SaveToPDF);
    EXPECT_EQ(ui.CountOf(QStringLiteral("SaveFileDialog")), 0);
    EXPECT_EQ(ui.CountOf(QStringLiteral("OpenDocument")), 0);
    EXPECT_EQ(ui.CountOf(QStringLiteral("ShowItemsInFolder")), 0);
    EXPECT_EQ(FilesIn(Path(QStringLiteral("out/pdf"))), QStringList({QStringLiteral("Dokument 1.PDF")}));
    EXPECT_FALSE(frame->IsCancel());
    // A run that was carried through closes the window; the next test shows the opposite for a
    // cancelled one.
    EXPECT_FALSE(host.isVisible());
}

TEST_F(PrinterFrameTest, ACancelledRunKeepsTheWindowOpenAndCountsAsCancelled)
{
    // Two documents are needed here, since with more than one the frame asks whether to write a
    // single file.
    LoadSet(2);
    frame->SetFormuls(set.get());
    ChooseItem(frame->c_Printers, QStringLiteral("=> Do pliku PDF"));
    // The file dialog cancelled.
    ui.DialogAnswers.append(std::nullopt);
    ChooseAction(frame->m_SaveToPDF);
    EXPECT_EQ(ui.CountOf(QStringLiteral("SaveFileDialog")), 1);
    EXPECT_TRUE(frame->IsCancel());
    EXPECT_TRUE(host.isVisible());
    // The one-file question cancelled (an empty queue rejects it).
    frame->SetPDFDir(Path(QStringLiteral("out")));
    // With a folder set there is no file dialog, so the run is stopped at the one-file question
    // instead, before anything is written to the folder.
    ChooseAction(frame->m_SaveToPDF);
    EXPECT_EQ(ui.CountOf(QStringLiteral("ExecModal")), 1);
    EXPECT_TRUE(frame->IsCancel());
    EXPECT_TRUE(host.isVisible());
    EXPECT_TRUE(FilesIn(Path(QStringLiteral("out"))).isEmpty());
    // A system printer's PDF (case B) the same.
    ChooseItem(frame->c_Printers, QStringLiteral("P"));
    // The folder is cleared so that the file dialog is asked again and can be cancelled for the
    // system printer too.
    frame->SetPDFDir({});
    ui.DialogAnswers.append(std::nullopt);
    ChooseAction(frame->m_SaveToPDF);
    EXPECT_TRUE(frame->IsCancel());
    EXPECT_TRUE(host.isVisible());
    // Closing the window afterwards keeps it cancelled.
    QTest::mouseClick(frame->b_Cancel, Qt::LeftButton);
    EXPECT_TRUE(frame->IsCancel());
    EXPECT_FALSE(host.isVisible());
}

TEST_F(PrinterFrameTest, ASystemPrintersPdfTakesItsLandscapeSheet)
{
    LoadSet(1);
    frame->SetFormuls(set.get());
    ASSERT_EQ(frame->ProfileID(), u"P");
    ClickBox(frame->r_Landscape);
    ASSERT_EQ(frame->Preview->Printer()->Orientation(), print::TPrinterOrientation::poLandscape);
    // The stored PDF settings are asked for under the PDF printer's key.
    const QString target = Path(QStringLiteral("b.pdf"));
    // The recording UI hands this path back as the user's choice in the file dialog.
    ui.DialogAnswers.append(QStringList{target});
    ChooseAction(frame->m_SaveToPDF);
    EXPECT_TRUE(store.LogOf(QStringLiteral("load")).contains(QStringLiteral("WPPDFPrinter_400")));
    EXPECT_FALSE(frame->IsCancel());
    const QStringList files = FilesIn(root.path());
    ASSERT_EQ(files.filter(QStringLiteral(".pdf"), Qt::CaseInsensitive).size(), 1) << files.join(u',').toStdString();
    const QString size = printtest::PdfInfoValue(
        root.filePath(files.filter(QStringLiteral(".pdf"), Qt::CaseInsensitive)[0]), QStringLiteral("Page size"));
    // The page size comes from the external pdfinfo tool. Without it the checks above still count
    // and only the comparison of the sides is skipped.
    if (size.isEmpty())
        GTEST_SKIP() << "pdfinfo not installed";
    // The value reads like "842 x 595 pts", so split at the blanks part 0 is the width, part 1 the
    // "x" and part 2 the height. Landscape means that the width is the larger one.
    const QStringList parts = size.split(u' ');
    ASSERT_GE(parts.size(), 3);
    EXPECT_GT(parts[0].toDouble(), parts[2].toDouble()) << size.toStdString();
}

TEST_F(PrinterFrameTest, TheStopHandlerShowsThePageToComeAndKeepsTheAnswer)
{
    LoadSet(1);
    frame->SetFormuls(set.get());
    EXPECT_EQ(frame->PageVisible().PageNo, 1);
    // The third entry of the default list, page 3, while page 1 is on view. It is a copy, so the
    // handler cannot alter the frame's own list through it.
    print::TRPagesToPrint next = frame->PagesToPrint()[2];
    bool canStop = true;
    frame->StopBeforePrintPage(nullptr, next, canStop);
    EXPECT_TRUE(canStop);
    EXPECT_EQ(frame->PageVisible().PageNo, 3);
    EXPECT_EQ(frame->e_VisiblePage->currentText(), u"3");
}

TEST_F(PrinterFrameTest, TheOrderOptionsRearrangeTheChosenFormsList)
{
    LoadSet(1);
    frame->SetFormuls(set.get());
    model::TVKD2FormulDefinition* definition = set->GetFormulData(0)->FormulDefinition();
    ClickBox(frame->c_OddFirst);
    EXPECT_TRUE(frame->OddFirstPrint());
    // Odd pages come first, then the "s" mark, then the even ones. The mark is not a page of its
    // own: it sets StopBeforePrint on the page after it, so the list has three entries and page 2
    // carries the stop.
    EXPECT_EQ(definition->GetPagesToPrint(false), u"1,3,s,2");
    const print::TPagesToPrint pages = frame->PagesToPrint();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(pages[2].StopBeforePrint);
    EXPECT_EQ(frame->OrderOptionsDisplay().OddFirst, print::TCheckState::Checked);
    // Stop after every page keeps the form's text and stops before each page.
    frame->m_StopPages->trigger();
    EXPECT_TRUE(frame->StopAllPages());
    // The form keeps its own text although each page now stops, so switching the option off again
    // has something to return to.
    EXPECT_EQ(definition->GetPagesToPrint(false), u"1,3,s,2");
    for (const auto& page : frame->PagesToPrint())
        EXPECT_TRUE(page.StopBeforePrint);
    // Even pages in reverse switch odd-first on as well.
    frame->m_StopPages->trigger();
    ClickBox(frame->c_OddFirst);
    EXPECT_FALSE(frame->OddFirstPrint());
    frame->m_EvenInReverseOrder->trigger();
    EXPECT_TRUE(frame->OddFirstPrint());
    // With three pages there is one even page, so reversing the even ones gives the same text as
    // odd-first alone.
    EXPECT_EQ(definition->GetPagesToPrint(false), u"1,3,s,2");
    // A typed text clears both options.
    TypePages(QStringLiteral("2,1"));
    EXPECT_FALSE(frame->OddFirstPrint() || frame->EvenInReverseOrderPrint());
    EXPECT_EQ(frame->OrderOptionsDisplay().OddFirst, print::TCheckState::Grayed);
}

TEST_F(PrinterFrameTest, TypingAPageThatIsNotListedShowsTheFirstOrTheLast)
{
    LoadSet(1);
    frame->SetFormuls(set.get());
    TypePages(QStringLiteral("1,3"));
    TypeVisiblePage(QStringLiteral("3"));
    EXPECT_EQ(frame->PageVisible().PageNo, 3);
    TypeVisiblePage(QStringLiteral("2"));
    // Page 2 exists in the form but not in the list "1,3", so the list's first page is shown. The
    // 7 typed next is beyond the form's three pages and gives the list's last page.
    EXPECT_EQ(frame->PageVisible().PageNo, 1);
    TypeVisiblePage(QStringLiteral("7"));
    EXPECT_EQ(frame->PageVisible().PageNo, 3);
    // The button moves along the list, not by page number: from 3 it goes to 1, because 2 is not
    // listed, and at the first entry it stays.
    QTest::mouseClick(frame->spin_VisiblePageUp, Qt::LeftButton);
    EXPECT_EQ(frame->PageVisible().PageNo, 1);
    QTest::mouseClick(frame->spin_VisiblePageUp, Qt::LeftButton);
    EXPECT_EQ(frame->PageVisible().PageNo, 1);
}

TEST_F(PrinterFrameTest, ResetDeletesTheFormSetupsOfBothModesAndStoresTheDefaults)
{
    LoadSet(1);
    store.Put(interfaces::dtt_PrinterProfile, QStringLiteral("P"),
              core::StrToUTF8Hex(QStringLiteral("PID=P\r\nCN=5\r\nOF=1\r\n")));
    store.Put(interfaces::dtt_FormulPrintSetup, QStringLiteral("P#TRZY-1"),
              print::WriteFormSetup(QStringLiteral("TRZY-1"), QStringLiteral("2"), {}, QStringLiteral("3")));
    frame->SetFormuls(set.get());
    EXPECT_EQ(frame->CopiesNum(), 5);
    store.Log.clear();
    frame->ResetProfile();
    // Both keys are deleted without looking whether a block exists: only the second one was ever
    // stored here.
    EXPECT_EQ(store.LogOf(QStringLiteral("delete")),
              QStringList({QStringLiteral("P#DM#TRZY-1"), QStringLiteral("P#TRZY-1")}));
    EXPECT_FALSE(store.Blocks.contains(FrStore::Key(interfaces::dtt_FormulPrintSetup, QStringLiteral("P#TRZY-1"))));
    EXPECT_EQ(frame->CopiesNum(), 1);
    EXPECT_FALSE(frame->OddFirstPrint());
    EXPECT_FALSE(frame->DualPageMode());
    // The reset writes the defaults to the profile's block instead of removing it, and the block
    // still names its printer. The stored pages text "3" is gone as well, so all three pages are
    // back.
    const print::TProfileData stored =
        print::ReadProfileData(store.Get(interfaces::dtt_PrinterProfile, QStringLiteral("P")));
    EXPECT_EQ(stored.Settings.CopiesNum, 1);
    EXPECT_EQ(stored.Settings.PID, u"P");
    EXPECT_EQ(frame->PagesToPrint().size(), 3u);
}

TEST_F(PrinterFrameTest, EditingAUserProfileMovesItToAnotherPrinter)
{
    frame->UpdatePrinters();
    AddUserProfile(QStringLiteral("Kopia"));
    const QString id = frame->ProfileID();
    frame->SetOnProfileEditor([](print::TProfileEditorRequest& r) {
        EXPECT_EQ(r.Caption, u"Edycja profilu drukowania");
        EXPECT_EQ(r.Name, u"Kopia");
        EXPECT_EQ(r.PrinterNames.value(r.PrinterIndex), u"P");
        // The hook answers as a user who changes both fields. The profile keeps its id, so
        // whatever is stored under that id stays with it, while its class and the preview's
        // printer change.
        r.PrinterIndex = 0; // the PDF profile
        r.Name = QStringLiteral("Do PDF");
        return true;
    });
    frame->EditProfile();
    EXPECT_EQ(frame->ProfileID(), id);
    EXPECT_EQ(frame->c_Printers->currentText(), u"Do PDF");
    EXPECT_EQ(frame->ProfileInfo(frame->ProfileIndex())->PrinterClass, u"TTARN2LIBPDFPrinter");
    EXPECT_NE(dynamic_cast<print::TTARN2LIBPDFPrinter*>(frame->Preview->Printer()), nullptr);
    // A basic profile is not edited.
    frame->SetProfileID(QStringLiteral("P"));
    int asked = 0;
    // Counts its calls. For a basic profile the editor must not be asked at all, so the count
    // stays 0.
    frame->SetOnProfileEditor([&](print::TProfileEditorRequest&) { return ++asked > 0; });
    frame->EditProfile();
    EXPECT_EQ(asked, 0);
}

TEST_F(PrinterFrameTest, SizeMethodsSetScaleAndMethodOfTheVisiblePage)
{
    LoadSet(1);
    frame->SetFormuls(set.get());
    print::TPagesSetup& setup = frame->NewPagesSetup();
    const int visible = frame->PageVisible().PageSetupIndex;
    ASSERT_EQ(visible, 0);
    // One step of a user and what the visible page must hold afterwards. The steps build on each
    // other, so the order of the rows matters: "fitted" works by unticking the proportions box
    // that was still ticked in the row before.
    struct Row
    {
        const char* name;
        std::function<void()> act;
        print::TPageScaleMethod method;
        double scale;
    };
    const Row rows[] = {
        {"scale in the system's format",
         [&] {
             // The comma is the decimal sign of the system's format, and 87,5 is taken as it is
             // typed, without Return. The unreadable text in the next row is replaced by 100 when
             // Return is pressed.
             ClickBox(frame->rb_InScale);
             TypeInto(frame->e_Scale, QStringLiteral("87,5"));
         },
         print::psm_scale, 87.5},
        {"an unreadable scale is 100",
         [&] {
             TypeInto(frame->e_Scale, QStringLiteral("abc"));
             QTest::keyClick(frame->e_Scale, Qt::Key_Return);
         },
         print::psm_scale, 100},
        // "Zachowaj proporcje" is ticked at start.
        {"fitted in proportion", [&] { ClickBox(frame->rb_fitToPages); }, print::psm_ProportionalJustify, -2},
        {"fitted", [&] { ClickBox(frame->c_proportional); }, print::psm_Justify, -1},
        {"original size", [&] { ClickBox(frame->rb_OrginalSize); }, print::psm_orginal, 100},
    };
    // The fitting methods store -2 and -1 in place of a scale, so a negative value marks the
    // method and is not a factor. Page 2's entry must stay on automatic throughout, as the "for
    // all" box is not ticked yet.
    for (const Row& row : rows) {
        row.act();
        EXPECT_EQ(setup.GetPageScaleMethod(visible), row.method) << row.name;
        EXPECT_EQ(setup.GetLargePageScale(visible).scaleX, row.scale) << row.name;
        EXPECT_EQ(setup.GetPageScaleMethod(1), print::psm_auto) << row.name;
    }
    // Ticking the group's "for all" box applies the current method to every page.
    ClickBox(frame->cb_SizePageForAll);
    for (int i = 0; i < setup.Count(); ++i)
        EXPECT_EQ(setup.GetPageScaleMethod(i), print::psm_orginal) << i;
}

// --- Controls and their refresh ----------------------------------------------------------

TEST_F(PrinterFrameTest, ThePdfProfileShowsOneSilverCopyAndNoCollate)
{
    LoadSet(1);
    // The profile's own settings: three copies, collated.
    store.Put(interfaces::dtt_PrinterProfile, QStringLiteral("WPPDFPrinter"),
              core::StrToUTF8Hex(QStringLiteral("CN=3\r\nCC=1\r\n")));
    frame->SetFormuls(set.get());
    ChooseItem(frame->c_Printers, QStringLiteral("=> Do pliku PDF"));
    EXPECT_FALSE(frame->e_CopiesCount->isEnabled());
    EXPECT_EQ(frame->e_CopiesCount->value(), 1);
    EXPECT_EQ(frame->e_CopiesCount->palette().color(QPalette::Base), QColor(192, 192, 192));
    // The "1" can be read on the silver: its grey is darker than the background.
    EXPECT_EQ(frame->e_CopiesCount->text(), u"1");
    // The background's grey value is 192, so a value under 128 keeps a clear distance. The
    // Disabled group is asked for because the box is disabled for this profile.
    EXPECT_LT(qGray(frame->e_CopiesCount->palette().color(QPalette::Disabled, QPalette::Text).rgb()), 128);
    EXPECT_FALSE(frame->c_Collate->isEnabled());
    // The profile keeps its own value: the disabled edit only shows 1.
    EXPECT_EQ(frame->CopiesNum(), 3);
}

TEST_F(PrinterFrameTest, HandlersDoNothingWhileTheControlsAreRefreshed)
{
    LoadSet(1);
    frame->SetFormuls(set.get());
    // Runs inside UpdateFrame, at the moment when the handlers have to be inactive.
    frame->SetOnUpdateFrame([this] {
        // A control set inside the refresh must not act on the state.
        frame->c_DocsSeparate->setChecked(!frame->c_DocsSeparate->isChecked());
        // setChecked does not send clicked, so the signal the handler listens to is sent by hand;
        // click() on the radio button sends it by itself.
        emit frame->c_DocsSeparate->clicked(frame->c_DocsSeparate->isChecked());
        frame->r_Landscape->click();
    });
    const bool separate = frame->FormulsSeparate();
    const auto orientation = frame->Preview->PrinterOrientation();
    frame->UpdateFrame();
    EXPECT_EQ(frame->FormulsSeparate(), separate);
    EXPECT_EQ(frame->Preview->PrinterOrientation(), orientation);
}

TEST_F(PrinterFrameTest, UntickingEveryLayerPrintsNoneAndStoresEachWithZero)
{
    LoadSet(1);
    frame->SetFormuls(set.get());
    ASSERT_GE(frame->cb_Layers->count(), 2);
    for (int i = 0; i < frame->cb_Layers->count(); ++i)
        EXPECT_EQ(frame->cb_Layers->item(i)->checkState(), Qt::Checked);
    ClickLayer(0);
    // With some layers still ticked the text lists those that are left. The "x" appears only when
    // none is, which keeps "print nothing" apart from an empty text.
    EXPECT_FALSE(frame->Preview->VisibleLayersSymbols().contains(u'x'));
    EXPECT_EQ(frame->cb_Layers->item(0)->checkState(), Qt::Unchecked);
    for (int i = 1; i < frame->cb_Layers->count(); ++i)
        ClickLayer(i);
    EXPECT_EQ(frame->Preview->VisibleLayersSymbols(), u"x");
    frame->SaveProfileData();
    const QByteArray block = store.Get(interfaces::dtt_PrinterProfile, frame->ProfileID());
    const print::TProfileSettings settings = print::ReadProfileData(block).Settings;
    // Each layer is stored with its own flag, as many entries as the list has rows, so that a
    // layer switched off is written down and not just left out.
    ASSERT_TRUE(settings.Layers.has_value());
    ASSERT_EQ(int(settings.Layers->size()), frame->cb_Layers->count());
    for (const auto& [symbol, printed] : *settings.Layers)
        EXPECT_FALSE(printed) << symbol.toStdString();
}

TEST_F(PrinterFrameTest, QuickChangesCauseOneFullRefreshSixHundredMsAfterTheLast)
{
    LoadSet(1);
    frame->SetFormuls(set.get());
    // Leaves a refresh pending before the keys are pressed, so the loop also shows that a change
    // of the font scale sets the pause to 600 ms whatever was asked for before.
    frame->UpdateAndRepaint(false);
    frame->RepaintViewer(true);
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(frame->e_FontScale, Qt::Key_Down);
        EXPECT_TRUE(frame->TimerRefresh->isActive());
        EXPECT_EQ(frame->TimerRefresh->interval(), 600);
    }
    // Ten single steps down from 100.
    EXPECT_EQ(frame->e_FontScale->value(), 90);
    EXPECT_TRUE(frame->RepaintFullPending());
    // One refresh, full, and nothing pending.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !frame->TimerRefresh->isActive(); }, 3000));
    EXPECT_FALSE(frame->RepaintFullPending());
    // A plain request for a refresh uses the shorter pause of 500 ms; the 600 ms belongs to the
    // change of the scale.
    frame->RepaintViewer(false);
    EXPECT_EQ(frame->TimerRefresh->interval(), 500);
}

// Opening the window: the preview's first paint of its pages draws them as set up, so
// the refreshes that setting the window up requested are not run half a second later
// (the page seen to jump); a change after that still waits for its pause and refreshes
// in full, even when the preview paints meanwhile.
TEST_F(PrinterFrameTest, TheFirstPaintOfThePagesTakesThePlaceOfTheSetUpRefreshes)
{
    host.hide(); // set up before it is shown, as the print window is
    LoadSet(1);
    // Counts how often the timer ran out. That the timer has stopped would not be enough, because
    // it stops after a refresh as well; a count of 0 proves that the paint cancelled it.
    QSignalSpy refreshes(frame->TimerRefresh, &QTimer::timeout);
    frame->SetFormuls(set.get());
    frame->RepaintViewer(true);
    ASSERT_TRUE(frame->TimerRefresh->isActive());
    host.show();
    frame->Preview->UpdateAndRepaint(false); // what the print window does when it is activated
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !frame->TimerRefresh->isActive(); }));
    EXPECT_EQ(refreshes.count(), 0);
    EXPECT_FALSE(frame->RepaintFullPending());

    QTest::keyClick(frame->e_FontScale, Qt::Key_Up);
    EXPECT_TRUE(frame->TimerRefresh->isActive());
    EXPECT_TRUE(frame->RepaintFullPending());
    frame->Preview->update(); // an expose of the preview
    // Exactly one run: the paint caused by update() must not cancel a change made after the window
    // was opened, nor may it add a refresh.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return refreshes.count() == 1; }));
    EXPECT_FALSE(frame->RepaintFullPending());
}

TEST_F(PrinterFrameTest, TwoFormsGiveAllTabsAndTheAllTabMarksAnyChange)
{
    LoadSet(2);
    frame->SetFormuls(set.get());
    // One tab for all forms and one for each of the two documents.
    ASSERT_EQ(frame->tc_Document->count(), 3);
    EXPECT_TRUE(frame->tc_Document->isVisibleTo(frame));
    EXPECT_EQ(frame->tc_Document->tabText(0), u"Wszystkie");
    EXPECT_EQ(frame->DocumentTabIcon(0), -1);
    print::TPagesSetup& basic = frame->BasicPagesSetup();
    ASSERT_GT(basic.Count(), 0);
    // The setup holds the pages of all forms in one list, so the second form's first entry is
    // searched for by the form's id.
    int second = -1;
    for (int e = 0; e < basic.Count() && second < 0; ++e)
        if (basic.GetFormulDataID(e) == set->GetFormulData(1)->ID())
            second = e;
    ASSERT_GE(second, 0);
    basic.GetLargePage(second)->PageAngle = 900;
    // No icon reads as -1. The change belongs to the second form, so its own tab 2 and the common
    // tab 0 are both marked.
    EXPECT_EQ(frame->DocumentTabIcon(0), 0);
    EXPECT_EQ(frame->DocumentTabIcon(2), 0);
    // Choosing a tab chooses its form.
    ClickTab(2);
    EXPECT_EQ(frame->FormulDataIndex(), 1);
}

TEST_F(PrinterFrameTest, EveryInfoPictureCarriesItsHint)
{
    // The pictures are found by their object names, so renaming one of them in the frame fails
    // here.
    for (const char* name : {"Image2", "Image5", "Image6", "Image7", "Image8", "Image9", "Image10", "Image11"}) {
        auto* picture = frame->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(picture, nullptr) << name;
        EXPECT_FALSE(picture->toolTip().isEmpty()) << name;
    }
    EXPECT_EQ(frame->findChild<QLabel*>(QStringLiteral("Image6"))->toolTip(),
              QStringLiteral("\"Drukowane warstwy\" - \nAby oszczędzić \"atrament\", można wyłączyć warstwę "
                             "\"Tło\".\nAby drukować dane na oryginalnych formularzach, należy zaznaczyć tylko "
                             "warstwę \"Dane\"."));
}

// --- As a person uses it: the mouse on the boxes, Return in every box ----------------------

TEST_F(PrinterFrameTest, ReturnInEveryBoxAppliesItsTextAndKeepsTheWindowOpen)
{
    LoadSet(1);
    frame->SetFormuls(set.get());
    // Stays at 0 as long as Return is used up by the box. If it went on to the dialog's default
    // button, the main action would run and be counted.
    const int* actions = CountActions();

    // The pages: applied at once, no page printed, no question to turn the sheets.
    TypeInto(frame->e_Pages, QStringLiteral("3,s,1"));
    QTest::keyClick(frame->e_Pages, Qt::Key_Return);
    ASSERT_EQ(frame->PagesToPrint().size(), 2u);
    EXPECT_EQ(frame->PagesToPrint()[0].PageNo, 3);
    EXPECT_TRUE(frame->PagesToPrint()[1].StopBeforePrint);
    EXPECT_EQ(*actions, 0);
    EXPECT_TRUE(ui.Boxes.isEmpty());
    EXPECT_TRUE(host.isVisible());
    // Page 1 stays the visible one: the per-page boxes change its entry.
    const int entry = frame->PageVisible().PageSetupIndex;
    ASSERT_EQ(frame->PageVisible().PageNo, 1);

    struct Row
    {
        QWidget* box;
        QString text;
        std::function<bool()> applied;
    };
    // The setup of the pages to print is made anew whenever the list changes.
    auto setupOf = [&]() -> print::TPagesSetup& { return frame->NewPagesSetup(); };
    // The row for the visible page has to stay last, because it moves the view to page 3 and the
    // rows before it expect their values in page 1's entry.
    const Row rows[] = {
        {frame->e_MoveHorz, QStringLiteral("-2"), [&] { return setupOf().GetPagePosCorrect(entry, 0).X == -200; }},
        {frame->e_MoveVert, QStringLiteral("3"), [&] { return setupOf().GetPagePosCorrect(entry, 0).Y == 300; }},
        {frame->e_FontScale, QStringLiteral("90"), [&] { return setupOf().GetFontScale(entry, 0) == 90; }},
        {frame->e_CopiesCount, QStringLiteral("2"), [&] { return frame->CopiesNum() == 2; }},
        {frame->e_Scale, QStringLiteral("150"),
         [&] {
             return setupOf().GetPageScaleMethod(entry) == print::psm_scale
                 && setupOf().GetLargePageScale(entry).scaleX == 150;
         }},
        // A page the list does not hold: the list's first page is shown.
        {frame->e_VisiblePage, QStringLiteral("2"), [&] { return frame->PageVisible().PageNo == 3; }},
    };
    for (const Row& row : rows) {
        const std::string name = row.box->metaObject()->className() + (u' ' + row.text).toStdString();
        // A printer that makes no copies has the copies box disabled: nothing to type.
        if (!row.box->isEnabled())
            continue;
        TypeInto(row.box, row.text);
        QTest::keyClick(row.box, Qt::Key_Return);
        EXPECT_TRUE(row.applied()) << name;
        EXPECT_EQ(*actions, 0) << name;
        EXPECT_TRUE(host.isVisible()) << name;
    }
    // The typed number never became an item of the list.
    EXPECT_EQ(frame->e_VisiblePage->count(), 2);
    EXPECT_EQ(frame->e_VisiblePage->currentText(), u"3");
    // Above the form's last page: the list's last page.
    TypeInto(frame->e_VisiblePage, QStringLiteral("7"));
    QTest::keyClick(frame->e_VisiblePage, Qt::Key_Return);
    // "Last" means last in the list's order, which for "3,s,1" is page 1 and not the highest
    // number.
    EXPECT_EQ(frame->PageVisible().PageNo, 1);
    EXPECT_EQ(*actions, 0);
}

TEST_F(PrinterFrameTest, TheOrderBoxesShowTheListAndAClickTicksOrUnticksThem)
{
    LoadSet(1);
    frame->SetFormuls(set.get());
    // The default list follows no order option.
    EXPECT_EQ(frame->c_OddFirst->checkState(), Qt::Unchecked);
    EXPECT_EQ(frame->c_EvenInReverseOrder->checkState(), Qt::Unchecked);
    EXPECT_EQ(frame->c_StopPages->checkState(), Qt::Unchecked);

    ClickBox(frame->c_OddFirst);
    EXPECT_EQ(frame->c_OddFirst->checkState(), Qt::Checked);
    EXPECT_TRUE(frame->OddFirstPrint());
    EXPECT_EQ(frame->e_Pages->text(), u"1,3,s,2");
    EXPECT_TRUE(frame->m_OddFirst->isChecked());

    ClickBox(frame->c_StopPages);
    EXPECT_EQ(frame->c_StopPages->checkState(), Qt::Checked);
    // The box shows the list as it will be printed, with a stop before each page after the first.
    // Unticking gives back "1,3,s,2", so the stop that belongs to the odd-first order is not lost.
    EXPECT_EQ(frame->e_Pages->text(), u"1,s,3,s,2");
    ClickBox(frame->c_StopPages);
    EXPECT_EQ(frame->c_StopPages->checkState(), Qt::Unchecked);
    EXPECT_EQ(frame->e_Pages->text(), u"1,3,s,2");

    ClickBox(frame->c_OddFirst);
    EXPECT_EQ(frame->c_OddFirst->checkState(), Qt::Unchecked);
    EXPECT_FALSE(frame->OddFirstPrint());
    // Without an option the form's own range text is back, not the list "1,2,3".
    EXPECT_EQ(frame->e_Pages->text(), u"1..3");

    // Even pages in reverse switch odd-first on as well.
    ClickBox(frame->c_EvenInReverseOrder);
    EXPECT_TRUE(frame->EvenInReverseOrderPrint());
    EXPECT_TRUE(frame->OddFirstPrint());
    EXPECT_EQ(frame->c_OddFirst->checkState(), Qt::Checked);
    EXPECT_EQ(frame->c_EvenInReverseOrder->checkState(), Qt::Checked);

    // A typed list that follows no option shows both boxes grey; a click on a grey box
    // ticks it and arranges the form's pages anew.
    TypeInto(frame->e_Pages, QStringLiteral("2,1"));
    QTest::keyClick(frame->e_Pages, Qt::Key_Return);
    EXPECT_EQ(frame->c_OddFirst->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(frame->c_EvenInReverseOrder->checkState(), Qt::PartiallyChecked);
    ClickBox(frame->c_OddFirst);
    EXPECT_EQ(frame->c_OddFirst->checkState(), Qt::Checked);
    EXPECT_EQ(frame->e_Pages->text(), u"1,3,s,2");
}

TEST_F(PrinterFrameTest, OneDocumentsTypedPagesAreStoredWithItsFormAndComeBack)
{
    LoadSet(1);
    frame->SetFormuls(set.get());
    EXPECT_EQ(frame->FormulDataIndex(), 0);
    TypeInto(frame->e_Pages, QStringLiteral("2..3"));
    QTest::keyClick(frame->e_Pages, Qt::Key_Return);
    // A typed range is written out as single pages, "2..3" as "2,3". This is the text that goes
    // into the PTP line and comes back in the reopened frame.
    EXPECT_EQ(set->GetFormulData(0)->FormulDefinition()->GetPagesToPrint(false), u"2,3");
    QTest::mouseClick(frame->b_Apply, Qt::LeftButton);
    const QStringList lines =
        core::UTF8HexToStr(store.Get(interfaces::dtt_FormulPrintSetup, QStringLiteral("P#TRZY-1")))
            .split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.contains(QStringLiteral("PTP=2,3"))) << lines.join(u'|').toStdString();

    // Closed and opened again over the same store.
    QTest::mouseClick(frame->b_Cancel, Qt::LeftButton);
    EXPECT_FALSE(host.isVisible());
    // The old frame must go before LoadSet replaces the set it points into. The new frame gets its
    // pages from the store alone, as the set is loaded afresh too.
    delete frame;
    LoadSet(1);
    frame = new TVKD2VCLPrinterFrame(&host);
    frame->SetOnDataTransfer(store.Event());
    frame->SetFormuls(set.get());
    EXPECT_EQ(frame->e_Pages->text(), u"2,3");
    ASSERT_EQ(frame->PagesToPrint().size(), 2u);
    EXPECT_EQ(frame->PagesToPrint()[0].PageNo, 2);
}

TEST_F(PrinterFrameTest, TheWheelAndTheSpinButtonTurnThePagesOfTheList)
{
    LoadSet(1);
    frame->SetFormuls(set.get());
    ASSERT_EQ(frame->PageVisible().PageNo, 1);
    QTest::mouseClick(frame->spin_VisiblePageDown, Qt::LeftButton);
    EXPECT_EQ(frame->PageVisible().PageNo, 2);
    EXPECT_EQ(frame->e_VisiblePage->currentText(), u"2");
    // After the button was used the focus is on the preview, not on the button or the page box.
    EXPECT_EQ(QApplication::focusWidget(), frame->Preview);
    QTest::mouseClick(frame->spin_VisiblePageUp, Qt::LeftButton);
    EXPECT_EQ(frame->PageVisible().PageNo, 1);

    // Turned towards the user: the next page; away: the previous one.
    auto wheel = [&](int delta) {
        const QPointF at = frame->Preview->rect().center();
        // A delta of 120 is one notch of a common mouse wheel. The event is built by hand and sent
        // to the preview directly, with its position in the middle of the preview.
        QWheelEvent event(at, frame->Preview->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(frame->Preview, &event);
    };
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(frame->PageVisible().PageNo, 3);
    // Page 3 is the last of the list: a further notch neither moves on nor starts again at page 1.
    wheel(-120);
    EXPECT_EQ(frame->PageVisible().PageNo, 3);
    wheel(120);
    EXPECT_EQ(frame->PageVisible().PageNo, 2);
}

TEST_F(PrinterFrameTest, APdfOptionOfThePopUpMenuOpensTheMenuAgain)
{
    LoadSet(1);
    frame->SetFormuls(set.get());
    QTest::mouseClick(frame->b_PrintMenu, Qt::LeftButton);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return frame->PrintMenu->isVisible(); }));
    // Under the buttons, left-aligned with the main one.
    EXPECT_EQ(frame->PrintMenu->pos().x(), frame->b_Print->mapToGlobal(QPoint(0, 0)).x());
    // Read before the click, so the check below holds whichever state the option starts in.
    const bool launch = frame->PDFAutoLaunch();
    QTest::mouseClick(frame->PrintMenu, Qt::LeftButton, {},
                      frame->PrintMenu->actionGeometry(frame->m_LaunchPDF).center());
    EXPECT_NE(frame->PDFAutoLaunch(), launch);
    // The click closes the menu and it comes back a moment later, so its return has to be waited
    // for before the tick can be read or the next item clicked.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return frame->PrintMenu->isVisible(); }));
    EXPECT_EQ(frame->m_LaunchPDF->isChecked(), frame->PDFAutoLaunch());
    QTest::mouseClick(frame->PrintMenu, Qt::LeftButton, {},
                      frame->PrintMenu->actionGeometry(frame->m_OpenFolderPDF).center());
    EXPECT_TRUE(frame->PDFOpenFolder());
    EXPECT_FALSE(frame->PDFAutoLaunch());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return frame->PrintMenu->isVisible(); }));
    QTest::keyClick(frame->PrintMenu, Qt::Key_Escape);
    EXPECT_FALSE(frame->PrintMenu->isVisible());
}

TEST_F(PrinterFrameTest, TheNameChosenForASystemPrintersPdfIsTheNameWritten)
{
    LoadSet(1);
    frame->SetFormuls(set.get());
    ASSERT_EQ(frame->ProfileID(), u"P");
    const QString target = Path(QStringLiteral("PDR-1-z-drukarki.pdf"));
    ui.DialogAnswers.append(QStringList{target});
    QTest::mouseClick(frame->b_PrintMenu, Qt::LeftButton);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return frame->PrintMenu->isVisible(); }));
    QTest::mouseClick(frame->PrintMenu, Qt::LeftButton, {},
                      frame->PrintMenu->actionGeometry(frame->m_SaveToPDF).center());
    // The folder is searched without regard to case, so a second file named after the title, such
    // as "Dokument 1.PDF", would be found here and fail the comparison.
    EXPECT_EQ(FilesIn(root.path()).filter(QStringLiteral(".pdf"), Qt::CaseInsensitive),
              QStringList({QStringLiteral("PDR-1-z-drukarki.pdf")}));
    EXPECT_FALSE(host.isVisible());
}

TEST_F(PrinterFrameTest, AHintShowsSoonAfterTheMouseComesToRest)
{
    auto* picture = frame->findChild<QLabel*>(QStringLiteral("Image9"));
    ASSERT_NE(picture, nullptr);
    QTest::mouseMove(picture, picture->rect().center());
    // Well before the toolkit's own pause of 700 ms.
    ASSERT_TRUE(testsupport::WaitUntil([] { return QToolTip::isVisible(); }, 400));
    EXPECT_EQ(QToolTip::text(), picture->toolTip());
    // With a hint already showing, moving to another control must replace its text just as
    // quickly.
    QTest::mouseMove(frame->b_Apply, frame->b_Apply->rect().center());
    ASSERT_TRUE(testsupport::WaitUntil([] { return QToolTip::text() == u"Zapisuje dokonane ustawienia"; }, 400));
}

TEST_F(PrinterFrameTest, TheLabelsReadAsDesignedAndNothingIsCutOff)
{
    LoadSet(1);
    frame->SetFormuls(set.get());
    QStringList labels;
    for (QLabel* label : frame->findChildren<QLabel*>())
        labels << label->text();
    for (const char16_t* text : {u"Strony\ndo\ndruku:", u"Orientacja\nwydruku:", u"Przesunięcie: (-) lewo, (+) prawo:",
                                 u"Przesunięcie: (-) góra, (+) dół:", u"Wypełnienia w polach:"})
        EXPECT_TRUE(labels.contains(QString::fromUtf16(text))) << QString::fromUtf16(text).toStdString();
    // Every info picture lies inside the frame, the profile box shows its longest names.
    const QRect inside = frame->rect();
    for (const char* name : {"Image2", "Image5", "Image6", "Image7", "Image8", "Image9", "Image10", "Image11"}) {
        auto* picture = frame->findChild<QLabel*>(QString::fromLatin1(name));
        // The picture's corner is converted to the frame's coordinates, since its own position
        // counts only within its direct parent.
        const QRect at(picture->mapTo(frame, QPoint(0, 0)), picture->size());
        EXPECT_TRUE(inside.contains(QPoint(at.right(), at.center().y()))) << name;
    }
    const QFontMetrics metrics(frame->c_Printers->font());
    // The text's width alone is not enough: 20 pixels more are asked for, to leave room for the
    // box's edge and arrow.
    for (const char16_t* name : {u"=> Do pliku PDF", u"Nadruk na oryginał"})
        EXPECT_GT(frame->c_Printers->width(), metrics.horizontalAdvance(QString::fromUtf16(name)) + 20);
    EXPECT_EQ(frame->e_FontScale->minimum(), 70);
    EXPECT_EQ(frame->e_FontScale->maximum(), 130);
}

TEST_F(PrinterFrameTest, AnotherProfileShowsAndPrintsItsOwnStoredPages)
{
    LoadSet(1);
    store.Put(interfaces::dtt_FormulPrintSetup, QStringLiteral("Zeta#TRZY-1"),
              print::WriteFormSetup(QStringLiteral("TRZY-1"), QStringLiteral("2"), {}, QStringLiteral("3,s,1")));
    frame->SetFormuls(set.get());
    // Nothing is stored for P, so the form's default range is shown although a block for Zeta is
    // already there.
    EXPECT_EQ(frame->e_Pages->text(), u"1..3");
    ChooseItem(frame->c_Printers, QStringLiteral("Zeta"));
    // The change of profile replaces the pages text and the list to print together. The list has
    // two pages, with the stop on page 1, which follows the "s".
    EXPECT_EQ(frame->e_Pages->text(), u"3,s,1");
    const print::TPagesToPrint pages = frame->PagesToPrint();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].PageNo, 3);
    EXPECT_TRUE(pages[1].StopBeforePrint);
    // And back: the first profile's default list.
    ChooseItem(frame->c_Printers, QStringLiteral("P"));
    EXPECT_EQ(frame->e_Pages->text(), u"1..3");
}
