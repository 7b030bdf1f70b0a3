// The document items of the window's menus: the closing caption by sets and single
// forms, Alt+F3, clearing, the notes of the right document, the enabling rules of the
// menu refresh, the window zoom buttons, the error area's draggable edge, the
// navigation tree's paging, a click on the pages closing the tool bars, and the
// test-version panel's buttons.
#include "tests/app/formsfixture.h"
#include "tests/support/named.h"

#include "app/main/errorpanel.h"
#include "app/main/fendozuvform.h"
#include "app/main/mojdokument.h"
#include "app/main/pagesviewer.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/rysownik.h"
#include "editor/windows/errorbox.h"
#include "model/newer/documentdata.h"
#include "model/newer/notes.h"
#include "store/settings/parametryaplikacji.h"
#include "tests/support/null_enginedoc.h"
#include "tests/support/waituntil.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

namespace {

// An engine document with parents and children.
class TDocMenusFamilyDoc final : public testsupport::TNullDoc
{
public:
    // The name given here doubles as the identifier that GetID returns, so documents that a test
    // has to tell apart need different names.
    explicit TDocMenusFamilyDoc(const QString& Name) : FName(Name) { }
    QString FName;
    std::vector<TDocMenusFamilyDoc*> Parents;
    // Children holds counted references while Parents holds plain pointers, so a linked pair forms
    // no reference cycle. A parent therefore keeps its children alive but not the reverse: whoever
    // reads GetParentDoc must still hold the parent.
    std::vector<platform::IntfPtr<interfaces::IFormularzeZUV_Doc>> Children;

    QString Notes;

    QString GetID() override { return FName; }
    QString GetNotes() override { return Notes; }
    void SetNotes(const QString& Value) override { Notes = Value; }
    int32_t ParentDocCount() override { return int32_t(Parents.size()); }
    int32_t ChildDocCount() override { return int32_t(Children.size()); }
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> GetParentDoc(int32_t Index) override
    {
        // at() throws std::out_of_range on a bad index; a negative Index turns into a huge size_t
        // and is caught the same way. The stored plain pointer is wrapped in a new counted handle
        // for the caller.
        return platform::IntfPtr<interfaces::IFormularzeZUV_Doc>(Parents.at(size_t(Index)));
    }
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> GetChildDoc(int32_t Index) override
    {
        return Children.at(size_t(Index));
    }
};

platform::IntfPtr<TDocMenusFamilyDoc> DocMenusDoc(const char* Name)
{
    return core::NewIntf<TDocMenusFamilyDoc>(QString::fromLatin1(Name));
}

// Links both directions, because ChildDocCount and ParentDocCount read separate lists. After
// DocMenusAttach(*p1, c1), p1 reports one child and c1 one parent; with only one push the pair
// would look like a set from one side alone.
void DocMenusAttach(TDocMenusFamilyDoc& Parent, const platform::IntfPtr<TDocMenusFamilyDoc>& Child)
{
    Parent.Children.push_back(platform::IntfPtr<interfaces::IFormularzeZUV_Doc>(Child.Get()));
    Child->Parents.push_back(&Parent);
}

// Each call builds a new wrapper over the given engine document. Relations live in the engine
// document, so two wrappers of the same document still see the same parents and children.
platform::IntfPtr<model::IVKD5DaneDokumentu> DocMenusDane(const platform::IntfPtr<TDocMenusFamilyDoc>& Doc)
{
    return core::NewIntf<model::IVKD5DaneDokumentu, model::TVKD5DaneDokumentu>(Doc.Get(), nullptr, QString());
}

// Opens up members that the tests need but that the window does not offer publicly: the using
// declaration makes the menu's before-popup handler callable, so a test can run it without popping
// a menu up on the screen.
class DocMenusWindow : public app::TFendoZUVForm
{
public:
    DocMenusWindow() : TFendoZUVForm(nullptr, true) { }
    using TDocumentsForm::MenuItemOnBeforePopup;
    QMenu* FormMenu() const { return mFormularz; }
    QMenu* HelpMenu() const { return mHelp; }
    QWidget* PageArea() const { return FMLayout; }
    QWidget* TopArea() const { return TopLayout; }
};

// Searches the whole object tree below the form by object name and gives null when no action has
// that name. Named items are thus part of what these tests pin down: renaming an action in the
// window breaks the lookup.
QAction* DocMenusItem(QWidget* Form, const char* Name)
{
    return Form->findChild<QAction*>(QString::fromLatin1(Name));
}

// The notes window of the editor: records whom it was opened for and writes a note.
struct TDocMenusNotes
{
    int Windows = 0;
    // Read through the captured object at the moment a window is asked for, so a test can change
    // it between two triggers and see which trigger wrote which note.
    QString Text = QStringLiteral("Do sprawdzenia");
    // Declared last so that the counter and the text exist before the callback can use them and
    // are destroyed after it. The lambda captures this, so an instance has to stay where it was
    // created and must not be copied or moved.
    platform::ScopedService<editor::NotesWindowService> Service{
        [this](const QString&, editor::TFieldRectangle*, model::IVKD5NotesList* Notes, bool) {
            ++Windows;
            // A request with no list or with an empty one still counts as a window, but there is
            // no note to write into.
            if (Notes && Notes->Count() > 0) {
                Notes->First()->SetText(Text);
                Notes->First()->SetModified(true);
            }
            return true;
        }};
};

// Runs the caption rule over a table of shown documents. A parent shown with its child counts as
// one set, a document without relations as a single form, and a child without its parent as
// nothing that can be closed. The wording depends on which kinds are present and on whether there
// is one unit or several; the item is enabled when at least one unit exists.
TEST(CloseFormCaption, NamesSetsAndSingleFormsByTheirClosingUnits)
{
    const auto p1 = DocMenusDoc("P1");
    const auto c1 = DocMenusDoc("C1");
    const auto p2 = DocMenusDoc("P2");
    const auto c2 = DocMenusDoc("C2");
    const auto s1 = DocMenusDoc("S1");
    const auto s2 = DocMenusDoc("S2");
    DocMenusAttach(*p1, c1);
    DocMenusAttach(*p2, c2);
    struct Case
    {
        const char* Name;
        std::vector<platform::IntfPtr<TDocMenusFamilyDoc>> Shown;
        const char16_t* Text;
        bool Enabled;
    };
    // The last row is the odd one: s1 is the single unit that can be closed, which enables the
    // item, while the presence of c1 turns the wording to a set. So {c1, s1} gives the singular
    // set caption, although {c1} alone gives a disabled form caption and {s1} alone an enabled
    // one.
    const Case cases[] = {
        {"nothing shown", {}, u"Zamknij formularz", false},
        {"one form", {s1}, u"Zamknij formularz", true},
        {"two forms", {s1, s2}, u"Zamknij formularze", true},
        {"a set", {p1, c1}, u"Zamknij zestaw formularzy", true},
        {"a child alone is no unit", {c1}, u"Zamknij formularz", false},
        {"two sets", {p1, c1, p2, c2}, u"Zamknij zestawy formularzy", true},
        {"a set and a form", {p1, c1, s1}, u"Zamknij zestaw/y i formularz/e", true},
        {"a child and a form: one unit with a set", {c1, s1}, u"Zamknij zestaw formularzy", true},
    };
    for (const Case& c : cases) {
        // The list is rebuilt for each row, but the engine documents are shared by all rows. That
        // works because the rows only read the relations that were attached before the table.
        app::TViewerDocuments documents;
        for (const auto& doc : c.Shown) {
            app::TViewerDocument shown;
            shown.DaneDokumentu = DocMenusDane(doc);
            documents.push_back(shown);
        }
        const app::TCloseFormCaption caption = app::CloseFormCaption(documents);
        EXPECT_EQ(caption.Text, QString::fromUtf16(c.Text)) << c.Name;
        EXPECT_EQ(caption.Enabled, c.Enabled) << c.Name;
    }
}

// --- Over recording engine documents ------------------------------------------------------

class DocumentMenus : public apptest::WindowTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first: the window made next may use the settings and the recorded
        // user interface that the base prepares.
        WindowTest::SetUp();
        form = new DocMenusWindow;
        form->resize(800, 600);
        form->FormInitialize(false, false, false);
    }
    // Puts an engine document into the window's list directly, without going through the form
    // database. It only adds the entry; the caller has to run UpdateAll afterwards, as the refresh
    // test does, before it works with the tabs.
    platform::IntfPtr<app::IMojDokument> Open(const platform::IntfPtr<TDocMenusFamilyDoc>& Doc)
    {
        auto entry = core::NewIntf<app::IMojDokument, app::TMojDokument>(form);
        entry->SetDaneDokumentu(DocMenusDane(Doc).Get());
        form->OpenDocuments().Add(entry);
        return entry;
    }

    DocMenusWindow* form = nullptr;
};

// Takes one window through four states: empty, a set with a single form, read-only without and
// with a note, and a child's tab alone. The close action is looked up once and read after each
// refresh, so the refresh has to update the existing action instead of replacing it.
TEST_F(DocumentMenus, TheMenuRefreshFollowsTheShownDocumentsEditingAndNotes)
{
    form->MenuStateRefresh();
    QAction* close = testsupport::Named<QAction>(form, "mCloseForm");
    EXPECT_EQ(close->text(), QStringLiteral("Zamknij formularz"));
    EXPECT_FALSE(close->isEnabled());
    EXPECT_FALSE(testsupport::Named<QMenu>(form, "mClearForm")->menuAction()->isEnabled());
    EXPECT_FALSE(testsupport::Named<QAction>(form, "mNoteForForm")->isEnabled());
    EXPECT_EQ(close->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F3));

    const auto parent = DocMenusDoc("P");
    const auto child = DocMenusDoc("C");
    DocMenusAttach(*parent, child);
    Open(parent);
    Open(child);
    const auto single = Open(DocMenusDoc("S"));
    // Open has only added entries so far. UpdateAll brings the viewers in line with them, and
    // index -1 then selects the view showing all the documents, so the refresh sees P with its
    // child C (a set) and S (a single form) together.
    form->UpdateAll(nullptr);
    form->SetActivePagesViewer(-1);
    form->MenuStateRefresh();
    EXPECT_EQ(close->text(), QStringLiteral("Zamknij zestaw/y i formularz/e"));
    EXPECT_TRUE(close->isEnabled());
    EXPECT_EQ(testsupport::Named<QMenu>(form, "mClearForm")->title(), QStringLiteral("Wyczyść formularze"));
    EXPECT_TRUE(testsupport::Named<QMenu>(form, "mClearForm")->menuAction()->isEnabled());
    EXPECT_TRUE(testsupport::Named<QAction>(form, "mNoteForForm")->isEnabled()) << "editing allows a new note";

    // Read-only: no clearing; a note can still be read when there is one.
    form->PagesViewer().SetReadOnly(true);
    // The enabled states are read only after an explicit refresh; this test does not rely on
    // SetReadOnly updating the menu by itself.
    form->MenuStateRefresh();
    EXPECT_FALSE(testsupport::Named<QMenu>(form, "mClearForm")->menuAction()->isEnabled());
    EXPECT_FALSE(testsupport::Named<QAction>(form, "mNoteForForm")->isEnabled());
    // Only one of the three shown documents gets a note, and that is enough to enable the note
    // item although nothing may be edited.
    single->GetDaneDokumentu()->SetNotes(QStringLiteral("Uwaga"));
    form->MenuStateRefresh();
    EXPECT_TRUE(testsupport::Named<QAction>(form, "mNoteForForm")->isEnabled());
    EXPECT_TRUE(DocMenusItem(form, "pmNote")->isEnabled());
    EXPECT_FALSE(form->findChild<QMenu*>(QStringLiteral("pmClearForm"))->menuAction()->isEnabled());

    // The child's own tab: no unit of its own.
    form->SetActivePagesViewer(1);
    // Tabs are counted from zero in the order of opening: P is 0, C is 1 and S is 2, so index 1
    // shows only the child. Its parent is open but not shown, and the caption rule looks at shown
    // documents alone.
    ASSERT_EQ(form->ActiveViewerDocuments().size(), 1u);
    form->MenuStateRefresh();
    EXPECT_EQ(close->text(), QStringLiteral("Zamknij formularz"));
    EXPECT_FALSE(close->isEnabled());
    EXPECT_EQ(testsupport::Named<QMenu>(form, "mClearForm")->title(), QStringLiteral("Wyczyść formularz"));
}

TEST_F(DocumentMenus, TheZoomButtonsStepTheWindowsScaleWithinItsBounds)
{
    QToolButton* inc = testsupport::Named<QToolButton>(form, "sbSizeInc");
    QToolButton* dec = testsupport::Named<QToolButton>(form, "sbSizeDec");
    ASSERT_TRUE(inc && dec);
    form->MenuStateRefresh();
    EXPECT_TRUE(inc->isEnabled());
    EXPECT_FALSE(dec->isEnabled()) << "1.0 is the least";
    // One click adds 0.1 to the scale, so five clicks lead from 1.0 to 1.5. A disabled button
    // ignores click(), which means the button must stay enabled for all five. The comparison below
    // allows for the rounding that adding 0.1 repeatedly leaves.
    for (int i = 0; i < 5; ++i)
        inc->click();
    EXPECT_DOUBLE_EQ(form->Scale().x(), 1.5);
    // The buttons' enabled states belong to the menu refresh, so it has to run again before the
    // upper bound shows in them.
    form->MenuStateRefresh();
    EXPECT_FALSE(inc->isEnabled()) << "1.5 is the most";
    EXPECT_TRUE(dec->isEnabled());
    dec->click();
    EXPECT_DOUBLE_EQ(form->Scale().x(), 1.4);
    EXPECT_DOUBLE_EQ(form->Scale().y(), 1.4);
}

TEST_F(DocumentMenus, TheErrorAreasEdgeDragsItsHeightWithinTheWindow)
{
    // The window must really be on screen: isVisible() is false for any child of a hidden window,
    // and the heights compared below come from a finished layout.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    app::TErrorPanel& panel = form->ErrorPanel();
    QWidget* splitter = panel.ErrorScrollBoxSplitter;
    EXPECT_FALSE(splitter->isVisible()) << "closed with the error window";
    form->OpenErrorBox(true);
    QTest::qWait(20);
    ASSERT_TRUE(splitter->isVisible());
    QWidget* area = testsupport::Named<QWidget>(form, "ErrorScrollBox");
    // Plays a whole mouse drag by hand: press, one move with the left button held, release. A move
    // event names no button as its cause but lists the left one as held, and the release lists
    // none as held. Local and global positions shift by the same Dy, so the result does not depend
    // on which of them the splitter reads.
    const auto drag = [&](int Dy) {
        const QPointF at(5, 2);
        // Worked out anew for each drag, because the splitter moves together with the edge of the
        // area and an earlier global position would be out of date.
        const QPointF global = splitter->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(splitter, &press);
        QMouseEvent move(QEvent::MouseMove, at + QPointF(0, Dy), global + QPointF(0, Dy), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(splitter, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, at + QPointF(0, Dy), global + QPointF(0, Dy), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(splitter, &release);
        // Lets the layout settle, so that the caller can read the new height straight after the
        // drag.
        QApplication::processEvents();
    };
    const int before = area->height();
    drag(30);
    EXPECT_EQ(area->height(), before + 30);
    // Moves far beyond the lower bound on purpose: the height has to stop at the minimum instead
    // of going to zero or below.
    drag(-5000);
    EXPECT_EQ(area->height(), app::TErrorPanel::kMinErrorAreaHeight);
    const int pageArea = form->PageArea()->height() - form->TopArea()->height();
    // The error area may take all the page space except the strip reserved for the pages. As an
    // illustration with made-up numbers: an area of 60, pages of 500 and a strip of 100 would give
    // a limit of 460. It is computed before the drag, since the drag changes both heights.
    const int highest = area->height() + pageArea - app::TErrorPanel::kMinPageAreaHeight;
    drag(5000);
    EXPECT_EQ(area->height(), highest) << "the pages keep their strip";

    // A changed item leaves the dragged height alone; a forced fill sizes it again.
    drag(-5000);
    // Starting from the minimum, 40 more gives a height that only the drag can explain, so the
    // next check can tell a kept height from a recalculated one.
    drag(40);
    const int dragged = area->height();
    // Calls the error box's change callback directly with the box itself as the sender, standing
    // in for a change of one item.
    panel.ErrorBox->OnChangeError(panel.ErrorBox);
    EXPECT_EQ(area->height(), dragged);

    form->OpenErrorBox(false);
    EXPECT_FALSE(splitter->isVisible());
}

TEST_F(DocumentMenus, EveryWindowOpensAndRefillsItsErrorWindow)
{
    auto* other = new DocMenusWindow;
    other->FormInitialize(false, false, false);
    // Gives fills still pending from the start of the windows time to finish. Otherwise they would
    // fall after the counters are read and be mistaken for answers to the requests below.
    QTest::qWait(10);
    const int fills = form->ErrorPanel().FillCount;
    const int otherFills = other->ErrorPanel().FillCount;
    // Two requests follow each other without returning to the event loop, so each window has both
    // waiting at once. The counters below must rise by exactly one.
    app::UpdateErrorWindowsOfAllForms(true);
    app::UpdateErrorWindowsOfAllForms(false);
    // The wait ends as soon as both counters have grown at all. It cannot prove there was just one
    // fill, which is why a short pause and exact comparisons follow.
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] { return form->ErrorPanel().FillCount > fills && other->ErrorPanel().FillCount > otherFills; }, 2000));
    QTest::qWait(20); // a second fill of the burst would come by now
    EXPECT_EQ(form->ErrorPanel().FillCount, fills + 1) << "requests collapse per window";
    EXPECT_EQ(other->ErrorPanel().FillCount, otherFills + 1);
    app::OpenErrorBoxOfAllForms(true);
    EXPECT_TRUE(form->ErrorPanel().bOpenErrorBox->isChecked());
    EXPECT_TRUE(other->ErrorPanel().bOpenErrorBox->isChecked());
    app::OpenErrorBoxOfAllForms(false);
    EXPECT_FALSE(form->ErrorPanel().bOpenErrorBox->isChecked());
    EXPECT_FALSE(other->ErrorPanel().bOpenErrorBox->isChecked());
    // This window was made by the test and not by the fixture's SetUp, so the test removes it;
    // otherwise calls that go to all windows would still reach it.
    delete other;
}

TEST_F(DocumentMenus, TheTestVersionPanelsButtons)
{
    // The address is set before the second window is created. The fixture's own window was already
    // initialised in SetUp without it, and so serves at the end of the test as the case where the
    // mail button stays hidden.
    settings->SetMakerAddress(store::TParametryAplikacji::TMakerAddress::SupportMail,
                              QStringLiteral("pomoc@example.com"));
    auto* withMail = new DocMenusWindow;
    // The last button closes the window, which may also delete it. QPointer turns null on
    // deletion, so the final check never touches a destroyed window.
    QPointer<DocMenusWindow> guard(withMail);
    withMail->FormInitialize(false, false, false);
    QFrame* panel = testsupport::Named<QFrame>(withMail, "TestInfoPanel");
    ASSERT_TRUE(panel);
    // isHidden() is used here because the window has not been shown yet: isVisible() would be
    // false in any case and would prove nothing about the panel.
    EXPECT_TRUE(panel->isHidden()) << "shown by no command";
    withMail->show();
    panel->show();

    panel->findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->click();
    const QList<testsupport::UICall> urls = ui.CallsNamed(QStringLiteral("OpenUrl"));
    ASSERT_EQ(urls.size(), 1);
    const QUrl mail(urls[0].Args.value(0));
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), QStringLiteral("pomoc@example.com"));
    // The query is decoded in full first, because blanks and Polish letters are percent-encoded in
    // a mailto link. Only the beginning is compared; the rest of the subject is left open.
    EXPECT_TRUE(mail.query(QUrl::FullyDecoded).startsWith(QStringLiteral("subject=Informacje dotyczące programu: ")))
        << mail.toString().toStdString();

    panel->findChild<QPushButton*>(QStringLiteral("bTestAgree"))->click();
    EXPECT_TRUE(panel->isHidden());

    // The agree button has just hidden the panel, so it is shown again before the other answer is
    // tried.
    panel->show();
    panel->findChild<QPushButton*>(QStringLiteral("bTestDisagree"))->click();
    ASSERT_FALSE(ui.Boxes.isEmpty());
    EXPECT_EQ(ui.Boxes.last().Text, QStringLiteral("Wobec tego zapraszam ponownie, gdy będzie gotowa wersja finalna."));
    // Deletions requested with deleteLater() wait for the event loop to handle them. Sending those
    // events now, with null meaning every receiver, carries out such a deletion before the check;
    // the check accepts either a deleted or a hidden window.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!guard || !guard->isVisible()) << "the window closed";

    // Without an address the mail button is not offered.
    EXPECT_TRUE(testsupport::Named<QFrame>(form, "TestInfoPanel")->findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->isHidden());
}

// --- Over the sample form in the page editor's viewer --------------------------------------

class DocumentMenusPdr : public apptest::FormsWindowTest
{
protected:
    void SetUp() override
    {
        FormsWindowTest::SetUp();
        form = new DocMenusWindow;
        form->resize(900, 700);
        form->FormInitialize(false, false, false);
    }
    // Creates a document from the fixture's form symbol through the window's own command. It
    // returns null when nothing was created, so callers assert the result before using it.
    platform::IntfPtr<app::IMojDokument> OpenPdr()
    {
        const app::TMojeDokumenty made = form->AddNewFormuls(QStringList{symbol}, QString(), false);
        return made.empty() ? nullptr : made.front();
    }
    // The first field a user types into.
    static interfaces::IFormularzeZUV_DataField* InputField(model::IVKD5DaneDokumentu* Dane)
    {
        // Resulting fields are skipped because they are calculated rather than typed. The caller
        // gets a plain pointer and must keep the document alive while using it; a form with no
        // input field gives null.
        for (int32_t i = 0; i < Dane->DataFieldCount(); ++i)
            if (!Dane->GetDataField(i)->IsResultingField())
                return Dane->GetDataField(i).Get();
        return nullptr;
    }

    DocMenusWindow* form = nullptr;
};

TEST_F(DocumentMenusPdr, AltF3ClosesTheShownDocuments)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // The return value tells whether the window took the key, not whether anything was closed.
    EXPECT_TRUE(form->KeyDown(Qt::Key_F3, Qt::AltModifier)) << "taken without documents, closing nothing";
    const auto first = OpenPdr();
    const auto second = OpenPdr();
    ASSERT_TRUE(first && second);
    form->SetActivePagesViewer(-1);
    form->MenuStateRefresh();
    EXPECT_EQ(testsupport::Named<QAction>(form, "mCloseForm")->text(), QStringLiteral("Zamknij formularze"));

    // The second document's tab: Alt+F3 from its pages closes it alone.
    form->SetActivePagesViewerByMojDokument(second.Get());
    QWidget* pages = form->ActiveViewer().Widget();
    ASSERT_TRUE(pages->isVisible());
    // The key goes to the pages widget and not to the window, so the check also covers the way the
    // key takes from the focused pages up to the window's handler.
    QTest::keyClick(pages, Qt::Key_F3, Qt::AltModifier);
    // Waits for the count instead of reading it at once, which leaves room for a close that
    // finishes only after the key event has returned.
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->MojeDokumentyCount() == 1; }, 2000));
    EXPECT_EQ(form->GetMojeDokumenty(0), first.Get());
    // Alt with Ctrl is another key.
    EXPECT_FALSE(form->KeyDown(Qt::Key_F3, Qt::AltModifier | Qt::ControlModifier));
}

TEST_F(DocumentMenusPdr, TheNoteItemsOpenTheNoteOfTheirDocument)
{
    TDocMenusNotes notes;
    const auto first = OpenPdr();
    const auto second = OpenPdr();
    ASSERT_TRUE(first && second);
    const auto firstDane = first->GetDaneDokumentu();
    const auto secondDane = second->GetDaneDokumentu();

    // Two documents shown: one item per document.
    form->SetActivePagesViewer(-1);
    // Runs the handler that rebuilds the form menu before it opens. The sublist of documents
    // exists only after this call.
    form->MenuItemOnBeforePopup(form->FormMenu());
    QMenu* list = testsupport::Named<QAction>(form, "mNoteForForm")->menu();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->actions().size(), 2);
    EXPECT_EQ(list->actions()[1]->text(), form->ActiveViewerDocuments()[1].ShortCaption());
    // Each list item carries the index of its document in ActiveViewerDocuments(), so item 1 leads
    // to the second document, and the note has to land there and leave the first one empty.
    EXPECT_EQ(list->actions()[1]->data().toInt(), 1);
    list->actions()[1]->trigger();
    EXPECT_EQ(notes.Windows, 1);
    EXPECT_TRUE(firstDane->GetNotes().isEmpty());
    EXPECT_EQ(secondDane->GetNotes(), notes.Text);

    // The document pop-up menu: the document under it.
    notes.Text = QStringLiteral("Pierwsza");
    // The identifier passed here decides which document the pop-up's items act on. Both documents
    // are still shown, yet only the first one's note changes.
    form->pmDokumentBeforePopup(firstDane->GetID());
    DocMenusItem(form, "pmNote")->trigger();
    EXPECT_EQ(firstDane->GetNotes(), QStringLiteral("Pierwsza"));
    EXPECT_EQ(secondDane->GetNotes(), QStringLiteral("Do sprawdzenia"));

    // One document: the item itself, rebuilt without its list.
    notes.Text = QStringLiteral("Druga");
    form->SetActivePagesViewerByMojDokument(second.Get());
    form->MenuItemOnBeforePopup(form->FormMenu());
    EXPECT_FALSE(testsupport::Named<QAction>(form, "mNoteForForm")->menu());
    testsupport::Named<QAction>(form, "mNoteForForm")->trigger();
    // Three windows in all: one from the list, one from the pop-up and one from the item itself.
    // The last one replaces the text of the note the second document already had.
    EXPECT_EQ(notes.Windows, 3);
    EXPECT_EQ(secondDane->GetNotes(), QStringLiteral("Druga"));
}

TEST_F(DocumentMenusPdr, ClearingEmptiesTheShownDocumentsOnlyWhenTheyMayBeEdited)
{
    const auto first = OpenPdr();
    const auto second = OpenPdr();
    ASSERT_TRUE(first && second);
    interfaces::IFormularzeZUV_DataField* a = InputField(first->GetDaneDokumentu().Get());
    interfaces::IFormularzeZUV_DataField* b = InputField(second->GetDaneDokumentu().Get());
    ASSERT_TRUE(a && b);
    // The two fields get different texts, so that each check shows which document was cleared. It
    // runs again before the second part because the first part has emptied b.
    const auto fill = [&] {
        a->SetInputText(QStringLiteral("123"));
        b->SetInputText(QStringLiteral("456"));
    };

    // The pop-up's item: the document under it.
    fill();
    form->SetActivePagesViewer(-1);
    // All documents are shown, but the pop-up was opened for the second, so clearing must not
    // spread to the first.
    form->pmDokumentBeforePopup(second->GetDaneDokumentu()->GetID());
    DocMenusItem(form, "pmClearDataAndSettings")->trigger();
    EXPECT_EQ(a->GetInputText(), QStringLiteral("123"));
    EXPECT_TRUE(b->GetInputText().isEmpty());

    // The menu's item: every shown document; "Pozostaw bez zmian" nothing.
    fill();
    DocMenusItem(form, "mLeaveForm")->trigger();
    EXPECT_EQ(a->GetInputText(), QStringLiteral("123"));
    form->PagesViewer().SetReadOnly(true);
    DocMenusItem(form, "mClearDataAndParams")->trigger();
    EXPECT_EQ(a->GetInputText(), QStringLiteral("123")) << "a read-only window clears nothing";
    // The same action is triggered again after the lock is lifted. This shows that the earlier
    // trigger did nothing because of the read-only state and not because the item has no effect.
    form->PagesViewer().SetReadOnly(false);
    DocMenusItem(form, "mClearDataAndParams")->trigger();
    EXPECT_TRUE(a->GetInputText().isEmpty());
    EXPECT_TRUE(b->GetInputText().isEmpty());
    EXPECT_EQ(form->MojeDokumentyCount(), 2);
}

TEST_F(DocumentMenusPdr, TheHelpMenuFollowsTheShownDocuments)
{
    QAction* info = DocMenusItem(form, "mFormsInfo");
    QAction* formHelp = DocMenusItem(form, "mHelpForForm");
    ASSERT_TRUE(info && formHelp);
    // Called before any document is open, for the disabled state, and again after one is opened,
    // since the handler sets the items each time the menu is about to open.
    form->MenuItemOnBeforePopup(form->HelpMenu());
    EXPECT_FALSE(info->isEnabled());
    EXPECT_FALSE(formHelp->isEnabled()) << "no form to help with";
    ASSERT_TRUE(OpenPdr());
    form->MenuItemOnBeforePopup(form->HelpMenu());
    EXPECT_TRUE(info->isEnabled());
    EXPECT_EQ(formHelp->text(), QStringLiteral("Pomoc merytoryczna do formularza"));
}

TEST_F(DocumentMenusPdr, TheNavigationTreePagesByTheRowsThatFit)
{
    ASSERT_TRUE(OpenPdr());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    form->bGotoClick();
    QTreeWidget* tree = testsupport::Named<QTreeWidget>(form, "TreeView");
    ASSERT_TRUE(tree->isVisible());
    tree->expandAll();
    // A page is the number of whole rows that fit: 100 / 20 = 5. Each PageDown below therefore
    // moves the current row by five.
    tree->setFixedHeight(100); // five rows of 20
    QApplication::processEvents();
    QTreeWidgetItem* top = tree->topLevelItem(0);
    ASSERT_TRUE(top);
    std::vector<QTreeWidgetItem*> rows;
    // itemBelow() walks the rows as displayed and skips the children of folded items, so the tree
    // has to be expanded first for this list to hold every item.
    for (QTreeWidgetItem* item = top; item; item = tree->itemBelow(item))
        rows.push_back(item);
    ASSERT_GT(rows.size(), 12u);

    tree->setCurrentItem(top);
    QTest::keyClick(tree, Qt::Key_PageDown);
    EXPECT_EQ(tree->currentItem(), rows[5]);
    // From the search edit the key goes to the tree.
    QTest::keyClick(testsupport::Named<QLineEdit>(form, "eTreeViewSearch"), Qt::Key_PageDown);
    EXPECT_EQ(tree->currentItem(), rows[10]);
    // From row 10 the first two presses lead to rows 5 and 0, and the third must stay at row 0.
    QTest::keyClick(tree, Qt::Key_PageUp);
    QTest::keyClick(tree, Qt::Key_PageUp);
    QTest::keyClick(tree, Qt::Key_PageUp);
    EXPECT_EQ(tree->currentItem(), rows[0]) << "stops at the first row";
    // One press per row is far more than needed at five rows a press, so the end is reached for
    // any number of rows and the extra presses test that the key stops there.
    for (size_t i = 0; i < rows.size(); ++i)
        QTest::keyClick(tree, Qt::Key_PageDown);
    EXPECT_EQ(tree->currentItem(), rows.back()) << "stops at the last row";
}

TEST_F(DocumentMenusPdr, AClickOnThePagesClosesThePopUpToolBars)
{
    ASSERT_TRUE(OpenPdr());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // The cast is needed to reach viewport(): in a scrolling Qt widget the viewport receives the
    // mouse events, so a click sent to the outer widget would not act like a user's click.
    auto* viewer = qobject_cast<editor::TFMPagesViewer*>(form->ActiveViewer().Widget());
    ASSERT_TRUE(viewer);
    form->bRealignMenuClick();
    ASSERT_TRUE(testsupport::Named<QFrame>(form, "RealignToolBar")->isVisible());
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(testsupport::Named<QFrame>(form, "RealignToolBar")->isVisible());
    // The timer belonging to the pop-up tool bars has to stop with the bar, not go on running
    // after it is closed.
    EXPECT_FALSE(form->ToolBarTimer().isActive());

    form->bGotoClick();
    ASSERT_TRUE(testsupport::Named<QFrame>(form, "TreeViewToolBar")->isVisible());
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(testsupport::Named<QFrame>(form, "TreeViewToolBar")->isVisible());
}

} // namespace

namespace {

// Counts the rows that unfolding leaves visible, not all items: a folded item counts as one row
// whatever lies under it. An empty tree has no first item and gives 0.
int DocMenusTreeRows(QTreeWidget* Tree)
{
    int rows = 0;
    for (QTreeWidgetItem* item = Tree->topLevelItem(0); item; item = Tree->itemBelow(item))
        ++rows;
    return rows;
}

TEST_F(DocumentMenusPdr, CtrlZeroKeepsTheSearchAndEscapeClosesTheNavigationToolBar)
{
    ASSERT_TRUE(OpenPdr());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    QTreeWidget* tree = testsupport::Named<QTreeWidget>(form, "TreeView");
    QLineEdit* search = testsupport::Named<QLineEdit>(form, "eTreeViewSearch");
    form->bGotoClick();
    ASSERT_TRUE(testsupport::Named<QFrame>(form, "TreeViewToolBar")->isVisible());
    tree->expandAll();
    // The baseline is taken from a fully expanded tree without a filter; later counts are
    // comparable with it only after expandAll() has run again.
    const int unfiltered = DocMenusTreeRows(tree);
    ASSERT_GT(unfiltered, 0);

    // Escape from the search edit is the "X" button.
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_FALSE(testsupport::Named<QFrame>(form, "TreeViewToolBar")->isVisible());

    // Ctrl+0 opens a fresh tree filtered by the text typed before; the menu's command
    // starts with an empty search.
    search->setText(QStringLiteral("brak-takiego-pola"));
    QTest::keyClick(form->ActiveViewer().Widget(), Qt::Key_0, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::Named<QFrame>(form, "TreeViewToolBar")->isVisible());
    EXPECT_EQ(search->text(), QStringLiteral("brak-takiego-pola"));
    tree->expandAll();
    // The text matches no field, so the filter must remove rows. The check asks only for fewer
    // rows and does not demand an empty tree.
    EXPECT_LT(DocMenusTreeRows(tree), unfiltered);
    // The bar is closed before the menu's command is called, so that the command opens it afresh
    // and the cleared search comes from opening.
    form->CloseTreeViewToolBar();
    form->bGotoClick();
    EXPECT_TRUE(search->text().isEmpty());

    // The tree's own menu folds and unfolds the whole tree.
    const QList<QAction*> menu = tree->actions();
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(menu[0]->text(), QStringLiteral("Zwiń listę"));
    EXPECT_EQ(menu[1]->text(), QStringLiteral("Rozwiń listę"));
    menu[1]->trigger();
    // Reaching the baseline again proves two things: the whole tree is unfolded, and the earlier
    // filter no longer hides any rows.
    EXPECT_EQ(DocMenusTreeRows(tree), unfiltered);
    menu[0]->trigger();
    EXPECT_EQ(DocMenusTreeRows(tree), tree->topLevelItemCount());
}

} // namespace
