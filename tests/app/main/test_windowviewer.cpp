// The page editor's viewer inside the document window: the window's documents shown as
// real pages in the main viewer and in each tab's viewer, captions, a switch turned by
// the mouse and by Space reaching the window as a calculation, the document pop-up
// menu closing the document under it, and closed documents leaving every viewer.
#include "tests/app/formsfixture.h"
#include "tests/support/named.h"

#include "app/dialogs/slownikform.h"
#include "app/html/htmlviewer.h"
#include "app/main/fendozuvform.h"
#include "app/main/mojdokument.h"
#include "app/main/pagesviewer.h"
#include "editor/classes/dokument.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/htmlpages.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/rysownik.h"
#include "model/newer/documentdata.h"
#include "model/newer/formdefinition.h"
#include "tests/support/waituntil.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

using apptest::FormsWindowTest;

// Counts calls the window makes on itself. The counters only rise and are never reset, so a test
// must take a copy before its action and compare afterwards; absolute values would include calls
// made while the window was set up.
class ViewerWindow : public app::TFendoZUVForm
{
public:
    ViewerWindow() : TFendoZUVForm(nullptr, true) { }
    int UndoSteps = 0;
    int ErrorFills = 0;
    int MenuUpdates = 0;
    void OpenDocumentsUndoChanged() override
    {
        // Counted first and then passed on, so the window still does its own undo work and the
        // tests watch a normally behaving window.
        ++UndoSteps;
        TFendoZUVForm::OpenDocumentsUndoChanged();
    }
    // Unlike the other two overrides this one does not call the base: a request to refill the
    // error window is counted whatever its flag, but the window's own filling is not run. Tests
    // here can check that a refill was asked for, not what it would list.
    void WypelnijOknoBledow(bool) override { ++ErrorFills; }
    void UpdateMenu(QObject* Sender = nullptr) override
    {
        ++MenuUpdates;
        TFendoZUVForm::UpdateMenu(Sender);
    }
};

// Each test gets a fresh, initialised but not yet shown window with no documents. Tests that send
// input or wait for painting must show it themselves. The helpers reach past the window's
// interfaces to the editor's own widgets, where pages and field rectangles can be inspected.
class WindowViewer : public FormsWindowTest
{
protected:
    void SetUp() override
    {
        FormsWindowTest::SetUp();
        form = new ViewerWindow;
        form->resize(900, 700);
        form->FormInitialize(false, false, false);
    }
    editor::TFMPagesViewer* MainViewer() const
    {
        // The cast gives null when the main viewer's widget is of another class. The first test
        // asserts this once; the others use the result directly.
        return qobject_cast<editor::TFMPagesViewer*>(form->PagesViewer().Widget());
    }
    editor::TFMPagesViewer* TabViewer(int Index) const
    {
        // Index is the zero-based tab. The viewer is dereferenced before the cast, so Index must
        // be below PagesViewerCount().
        return qobject_cast<editor::TFMPagesViewer*>(form->GetPagesViewers(Index)->Widget());
    }
    platform::IntfPtr<app::IMojDokument> Open()
    {
        // An empty result becomes a null pointer, which is why callers assert on it. The same
        // symbol is used each time, so calling Open() twice gives two documents of one form, told
        // apart by their data and not by their kind.
        const app::TMojeDokumenty opened = form->AddNewFormuls(QStringList{symbol}, QString(), false);
        return opened.empty() ? platform::IntfPtr<app::IMojDokument>() : opened.front();
    }
    // Searches the pages in order and returns the first rectangle bound to a data field with this
    // symbol; rectangles without a data field are skipped. A null Document simply finds nothing.
    static editor::TFieldRectangle* ViewerRectOf(editor::TFMDokument* Document, const QString& Symbol,
                                                 editor::TFMRysownik** Page = nullptr)
    {
        for (int p = 0; Document && p < Document->RysownikCount(); ++p)
            for (int i = 0; i < Document->Rysownik(p)->FieldRectangleCount(); ++i)
                if (editor::TFieldRectangle* r = Document->Rysownik(p)->GetFieldRectangle(i);
                    r->DataField() && r->DataField()->Symbol() == Symbol) {
                    // Written only on a hit, so a caller that starts with null still has null when
                    // the symbol is not found.
                    if (Page)
                        *Page = Document->Rysownik(p);
                    return r;
                }
        return nullptr;
    }

    ViewerWindow* form = nullptr;
};

TEST_F(WindowViewer, TheWindowsDocumentsAreShownAsPagesInTheMainAndTabViewers)
{
    ASSERT_TRUE(MainViewer()) << "the program's viewer is the page editor's";
    EXPECT_EQ(MainViewer()->DokumentyCount(), 0);
    const auto first = Open();
    ASSERT_TRUE(first);
    const auto second = Open();
    ASSERT_TRUE(second);
    ASSERT_EQ(form->PagesViewerCount(), 2);
    ASSERT_EQ(MainViewer()->DokumentyCount(), 2);
    // Pointers are compared, not contents: the viewer must show the very data object the window's
    // document holds. Two blank documents of one form could look equal by value.
    EXPECT_EQ(MainViewer()->Dokument(0)->DaneDokumentu(), first->GetDaneDokumentu().Get());
    EXPECT_EQ(MainViewer()->Dokument(1)->DaneDokumentu(), second->GetDaneDokumentu().Get());
    // Two documents of three pages each, 2 x 3 = 6.
    EXPECT_EQ(MainViewer()->RysownikCount(), 6) << "PDR-1 has three pages";
    EXPECT_TRUE(MainViewer()->Editing());
    EXPECT_FALSE(MainViewer()->EditingReadOnly());
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(TabViewer(i));
        ASSERT_EQ(TabViewer(i)->DokumentyCount(), 1);
        EXPECT_TRUE(TabViewer(i)->Dokument(0)->Editing()) << "a tab's viewer edits as the main one";
        // The ordinal counts from one while the tabs count from zero: tab 0 shows 1, tab 1 shows
        // 2.
        EXPECT_EQ(TabViewer(i)->Dokument(0)->LP(), i + 1) << "the tab's ordinal";
    }
    // The captions reach the pages once the caption timer ran.
    QTest::qWait(20);
    // The wait above runs the event loop, without which no timer could fire. The captions are read
    // only after this realignment.
    MainViewer()->Realign();
    const QStringList captions = MainViewer()->PageCaptions();
    ASSERT_EQ(captions.size(), 6);
    // The list runs through both documents in order: indexes 0 to 2 are the first one's pages, 3
    // to 5 the second's. Index 0 is therefore page 1 of 3 and index 5 page 3 of 3.
    EXPECT_TRUE(captions[0].endsWith(QStringLiteral(" #str.1/3"))) << captions[0].toStdString();
    EXPECT_TRUE(captions[5].endsWith(QStringLiteral(" #str.3/3"))) << captions[5].toStdString();
    EXPECT_FALSE(captions[0].startsWith(u' ')) << "a page caption names its document";
}

TEST_F(WindowViewer, AClosedDocumentLeavesEveryViewerAndItsTabsViewerGoes)
{
    const auto first = Open();
    const auto second = Open();
    ASSERT_TRUE(first && second);
    // Each document is shown twice: in the main viewer and in its tab's.
    const size_t before = editor::TFMDokument::Dokumenty().size();
    // Two documents in two viewers make four. The list is static, not the window's own, so the
    // test asks for at least four and later relies on the difference alone.
    EXPECT_GE(before, 4u);
    first->SetDeleted(true);
    // Closing is done in two steps, the deleted mark and then this update; the window's counts are
    // checked after both.
    form->UpdateAll(nullptr);
    ASSERT_EQ(form->MojeDokumentyCount(), 1);
    ASSERT_EQ(MainViewer()->DokumentyCount(), 1);
    // The remaining document moves down from index 1 to index 0, in the main viewer as well as
    // among the tabs.
    EXPECT_EQ(MainViewer()->Dokument(0)->DaneDokumentu(), second->GetDaneDokumentu().Get());
    ASSERT_EQ(form->PagesViewerCount(), 1);
    EXPECT_EQ(TabViewer(0)->Dokument(0)->DaneDokumentu(), second->GetDaneDokumentu().Get());
    // The closed tab's viewer went with its pages: nothing of the document stays behind.
    EXPECT_EQ(editor::TFMDokument::Dokumenty().size(), before - 2);
    // The count alone would also fit if the wrong two had gone. The test still holds the closed
    // document, so its data pointer can be compared with what is left.
    for (editor::TFMDokument* shown : editor::TFMDokument::Dokumenty())
        EXPECT_NE(shown->DaneDokumentu(), first->GetDaneDokumentu().Get());
}

TEST_F(WindowViewer, ASwitchClickedAndSpacedOnThePageIsCalculatedAndTheWindowHearsIt)
{
    const auto document = Open();
    ASSERT_TRUE(document);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    // The new document's tab is selected: its own viewer is the one shown.
    ASSERT_EQ(form->ActivePagesViewer(), 0);
    editor::TFMPagesViewer* viewer = TabViewer(0);
    ASSERT_TRUE(viewer->isVisible());
    // The same tab viewer seen from two sides: the widget takes the mouse and gives coordinates,
    // this interface tells whether a field is being edited.
    app::IWindowPagesViewer& shown = *form->GetPagesViewers(0);
    editor::TFMRysownik* page = nullptr;
    editor::TFieldRectangle* joint = ViewerRectOf(viewer->Dokument(0), QStringLiteral("19_2"), &page);
    ASSERT_TRUE(joint);
    // The value is read from the engine's field and the text from the page's rectangle, so the
    // test covers both ends of the click.
    const auto engine = app::EngineDocOf(document.Get());
    const auto field = engine->DataFieldBySymbol(QStringLiteral("19_2"), false, 0);
    ASSERT_TRUE(field);
    // Kept as found, so that the check after Space needs no assumption about how an unset switch
    // is written.
    const QString off = field->GetValueAsText();
    // DrawerRect is in the page's coordinates and ensureVisible wants the scene's. Scrolling must
    // come before the click, because the click position is worked out from the current scroll
    // position and could otherwise fall outside the viewport.
    viewer->ensureVisible(QRectF(page->mapToScene(joint->DrawerRect).boundingRect()));
    QApplication::processEvents();
    // Copied after showing, scrolling and pending events, so that the calls those cause are not
    // credited to the click.
    const int undo = form->UndoSteps, fills = form->ErrorFills, menus = form->MenuUpdates;

    // The centre goes from page to scene to viewport coordinates. The event is sent to the
    // viewport because that is the child widget which receives the mouse in a scrolling view.
    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, Qt::NoModifier,
                      viewer->mapFromScene(page->mapToScene(joint->DrawerRect.center())));
    QApplication::processEvents();
    ASSERT_TRUE(shown.IsEditingField());
    EXPECT_NE(field->GetValueAsText(), off) << "the click turned the switch on";
    EXPECT_EQ(joint->Text(), u"!!x");
    EXPECT_GT(form->UndoSteps, undo) << "a calculation stores an undo step";
    EXPECT_GT(form->ErrorFills, fills) << "and refills the error window";
    EXPECT_GT(form->MenuUpdates, menus) << "the editor's start refreshes the menu";
    EXPECT_TRUE(document->GetDaneDokumentu()->GetIsModified());
    QString dokID, fieldSymbol;
    // Both strings are filled by the call. After StopEditor() the same call returns false, so the
    // result must be checked before the strings are used.
    ASSERT_TRUE(shown.EditedField(dokID, fieldSymbol));
    EXPECT_EQ(dokID, document->GetDaneDokumentu()->GetID());
    EXPECT_EQ(fieldSymbol, QStringLiteral("19_2"));

    // The key goes to the open editor's own widget, not to the viewport, so it depends on the
    // click having started editing on this page.
    QTest::keyClick(page->FieldEditor()->Layout(), Qt::Key_Space);
    EXPECT_EQ(field->GetValueAsText(), off) << "Space turned it off again";
    EXPECT_TRUE(shown.StopEditor());
    EXPECT_FALSE(shown.IsEditingField());
    EXPECT_FALSE(shown.EditedField(dokID, fieldSymbol));
}

TEST_F(WindowViewer, ThePopupMenuOverAPageClosesThatDocumentAlone)
{
    const auto first = Open();
    const auto second = Open();
    ASSERT_TRUE(first && second);
    QMenu* menu = testsupport::Named<QMenu>(form, "pmDokument");
    ASSERT_TRUE(menu);
    auto* item = menu->findChild<QAction*>(QStringLiteral("pmCloseForm"));
    ASSERT_TRUE(item);
    // The menu is never popped up. This call stands in for the moment before it opens and takes
    // the ID of the document under the pointer; an empty ID means no page there.
    form->pmDokumentBeforePopup(QString());
    EXPECT_FALSE(item->isEnabled()) << "over no page";
    EXPECT_EQ(item->text(), QStringLiteral("Zamknij..."));
    // The second document is chosen so that closing merely the first in the list would be noticed.
    form->pmDokumentBeforePopup(second->GetDaneDokumentu()->GetID());
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->text(), QStringLiteral("Zamknij formularz"));
    item->trigger();
    // The test does not rely on the document being gone when trigger() returns; it allows up to
    // two seconds.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return form->MojeDokumentyCount() == 1; }, 2000))
        << "form->MojeDokumentyCount()";
    EXPECT_EQ(form->GetMojeDokumenty(0), first.Get()) << "the other document stays";
    EXPECT_EQ(MainViewer()->DokumentyCount(), 1);
}

} // namespace

namespace {

TEST_F(WindowViewer, TheMenuStateFollowsTheOpenDocuments)
{
    auto* save = form->findChild<QAction*>(QStringLiteral("mSave"));
    auto* copy = form->findChild<QAction*>(QStringLiteral("mClipBrdCopy"));
    ASSERT_TRUE(save && copy);
    // Called directly to have the state at once, without waiting for the menu timer.
    form->MenuStateRefresh();
    EXPECT_FALSE(save->isEnabled()) << "nothing to save";
    EXPECT_FALSE(copy->isEnabled());
    const auto document = Open();
    ASSERT_TRUE(document);
    form->MenuStateRefresh();
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(copy->isEnabled());
    // Closing the last document asks for a refresh, which the menu timer runs.
    document->SetDeleted(true);
    form->UpdateAll(nullptr);
    // MenuStateRefresh() is deliberately not called here: the item may only become disabled
    // through the window's own delayed refresh.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !save->isEnabled(); }, 1000));
}

// The engine's refresh request does nothing inside the engine's call: the pages follow
// the document's next notice, and with Allways that notice shows every text again.
TEST_F(WindowViewer, TheEnginesRefreshRequestIsMetByTheDocumentsNextNotice)
{
    const auto document = Open();
    ASSERT_TRUE(document);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    editor::TFMRysownik* page = nullptr;
    editor::TFieldRectangle* name = ViewerRectOf(MainViewer()->Dokument(0), QStringLiteral("6"), &page);
    ASSERT_TRUE(name && page);
    // The rectangle is scrolled into view and the window shown beforehand, because the next step
    // waits for the page to have been painted.
    MainViewer()->ensureVisible(QRectF(page->mapToScene(name->DrawerRect).boundingRect()));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return page->BuildPass() >= 2; })) << "the page is painted";
    const auto dane = document->GetDaneDokumentu();
    const auto field = dane->DataFieldBySymbol(QStringLiteral("6"), false);
    ASSERT_TRUE(field);
    const auto events = form->AppEvents();
    // Without the flag the request leaves nothing pending; with true, below, it leaves a mark that
    // stays set until the document's next notice.
    events->OnRefreshUserinterface(false);
    EXPECT_FALSE(form->DocumentTextsRefreshForced()) << "the notices show what changed";
    // Written without a run, as a module's call-back writes: no notice yet.
    field->SetInputText(QStringLiteral("Nowak"));
    events->OnRefreshUserinterface(true);
    EXPECT_TRUE(form->DocumentTextsRefreshForced());
    // Both comparisons are made in upper case, so a field that changes the case of its text does
    // not affect the result.
    EXPECT_NE(name->Text().toUpper(), u"NOWAK") << "nothing is refreshed inside the engine's call";
    const int fills = form->ErrorFills;
    const int menus = form->MenuUpdates;
    // The run sends the notice: the page takes the text written earlier and the pending mark is
    // cleared. The counters were copied after the refresh request, so their rise belongs to this
    // run.
    dane->Calculate(nullptr, true, false, false, false);
    EXPECT_EQ(name->Text().toUpper(), u"NOWAK") << "the run's notice shows the field";
    EXPECT_FALSE(form->DocumentTextsRefreshForced()) << "and refreshed every text";
    EXPECT_GT(form->ErrorFills, fills) << "the error window follows the notice";
    EXPECT_GT(form->MenuUpdates, menus) << "the document became modified: the menu follows";
}

TEST_F(WindowViewer, ThePageDrawersDictionariesAreTheWindowsTable)
{
    ASSERT_TRUE(Open());
    interfaces::IFormularzeZUV_DictionaryFile* table = form->DictFile();
    ASSERT_TRUE(table) << "the window's table comes from the database";
    EXPECT_EQ(form->DictFile(), table) << "fetched once and kept";
    table->AddStrings(u"MIASTO"_qs, u"Kraków\r\nWarszawa"_qs);
    // One phrase repeats a MIASTO entry in lower case, to show that duplicates are found across
    // dictionaries and without regard to case.
    table->AddStrings(u"ULICA"_qs, u"warszawa\r\nDługa"_qs);
    editor::TFMDokument* document = MainViewer()->Dokument(0);
    ASSERT_TRUE(document && document->RysownikCount() > 0);
    editor::TFMRysownik* page = document->Rysownik(0);

    // The opposite of the expected answer, so a true afterwards must have been written by the
    // call.
    bool separate = true, exists = false;
    const QString phrases = page->GetDictionaryStrings(QString(), QString(), u"MIASTO\r\nULICA"_qs, separate, exists);
    EXPECT_TRUE(exists);
    // The input gives Kraków, Warszawa, warszawa, Długa; the third is dropped as a repeat of the
    // second, leaving three in the order of the symbols asked for. The split accepts either line
    // ending.
    EXPECT_EQ(phrases.split(QRegularExpression(u"\r\n|\n"_qs), Qt::SkipEmptyParts),
              (QStringList{u"Kraków"_qs, u"Warszawa"_qs, u"Długa"_qs}))
        << "each phrase once, in its first form: " << phrases.toStdString();
    // Here the symbols go in separated by commas and come back one per line, whereas the call
    // above takes them one per line.
    EXPECT_EQ(page->GetDataLinkSymbols(QString(), QString(), u"MIASTO,ULICA"_qs).split(u"\r\n"_qs),
              (QStringList{u"MIASTO"_qs, u"ULICA"_qs}));

    page->SaveDictionaryStrings(u"MIASTO"_qs, u"Gdańsk"_qs);
    bool words = false;
    // Changes made through the page are looked up in the window's table, which shows that the page
    // writes to it and not to a copy.
    EXPECT_TRUE(table->GetStrings(u"MIASTO"_qs, words).contains(u"Gdańsk"_qs));
    page->DeleteDictionaryStrings(u"MIASTO"_qs, u"Kraków"_qs);
    EXPECT_FALSE(table->GetStrings(u"MIASTO"_qs, words).contains(u"Kraków"_qs));

    // A document added later asks the same table.
    ASSERT_TRUE(Open());
    ASSERT_EQ(MainViewer()->DokumentyCount(), 2);
    editor::TFMRysownik* second = MainViewer()->Dokument(1)->Rysownik(0);
    // Reset because the earlier call left it true.
    exists = false;
    EXPECT_TRUE(
        second->GetDictionaryStrings(QString(), QString(), u"ULICA"_qs, separate, exists).contains(u"Długa"_qs));
}

TEST_F(WindowViewer, TheFieldsDictionaryEditorOpensOnlyOverAnEditedField)
{
    ASSERT_TRUE(Open());
    QString shownField;
    // Queued before the first attempt, which must not use it up. The answer runs in place of the
    // modal dialog, notes the field and rejects; another kind of dialog would leave shownField
    // empty and fail the later check.
    ui.ModalAnswers << [&](QDialog* Dialog) {
        if (auto* editor = dynamic_cast<app::TEdycjaSlownikowForm*>(Dialog))
            shownField = editor->FieldSymbol();
        return int(QDialog::Rejected);
    };
    form->PagesViewerDictionaryEdit();
    EXPECT_EQ(ui.CountOf(u"ExecModal"_qs), 0) << "no field is edited";

    app::IWindowPagesViewer& active = form->ActiveViewer();
    ASSERT_TRUE(active.OpenFieldEditor(0, u"6"_qs));
    ASSERT_TRUE(active.IsEditingField());
    form->PagesViewerDictionaryEdit();
    // The count covers the whole test, so one means that only the second attempt opened a dialog.
    ASSERT_EQ(ui.CountOf(u"ExecModal"_qs), 1);
    EXPECT_EQ(shownField, u"6"_qs);
    EXPECT_TRUE(active.IsEditingField()) << "the field stays edited";
}

TEST_F(WindowViewer, F1GoesToTheEditedFieldsHelpFirst)
{
    QTemporaryDir pages;
    ASSERT_TRUE(pages.isValid());
    QFile page(pages.filePath(u"pole6.html"_qs));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>Pole 6</body></html>");
    // Closed before any viewer opens it, so that the buffered text is on disk.
    page.close();
    // The lambda refers to the local folder object, so the service must not outlive this test; it
    // is reset at the end, before the folder is destroyed.
    platform::InstallService<editor::HelpFoldersService>([&] { return QStringList{pages.path()}; });
    platform::InstallService<editor::HTMLViewerManagerService>(
        [] { return core::NewIntf<interfaces::IHTMLViewerManager, app::TOwnHTMLViewerManager>(); });
    ASSERT_TRUE(Open());
    auto* help = form->findChild<QAction*>(u"mHelpApp"_qs);
    ASSERT_TRUE(help);
    EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));
    app::IWindowPagesViewer& active = form->ActiveViewer();
    ASSERT_TRUE(active.OpenFieldEditor(0, u"6"_qs));
    QString dokID, edited;
    ASSERT_TRUE(active.EditedField(dokID, edited));
    auto* viewer = qobject_cast<editor::TFMPagesViewer*>(active.Widget());
    ASSERT_TRUE(viewer);
    // The help address is set on the data field behind the open editor, reached through the
    // focused page, because that is the field the help action asks about.
    editor::TFMRysownik* drawer = viewer->FocusedRysownik();
    ASSERT_TRUE(drawer && drawer->GetFieldEditor() && drawer->GetFieldEditor()->DataField());
    interfaces::IFormularzeZUV_DataField* field = drawer->GetFieldEditor()->DataField();

    // A field without help: the program's manual (none here).
    field->SetHelpURL(QString());
    help->trigger();
    EXPECT_TRUE(editor::HTMLViewerWindows().empty());
    ASSERT_EQ(ui.Boxes.size(), 1);
    EXPECT_EQ(ui.Boxes[0].Text, u"Nie znaleziono pliku pomocy."_qs);

    // A field with help: its page, and nothing else.
    field->SetHelpURL(pages.filePath(u"pole6.html"_qs));
    help->trigger();
    EXPECT_EQ(editor::HTMLViewerWindows().size(), 1u);
    // Still the one box from the previous step: finding the field's page must not also bring up
    // the message about the manual.
    EXPECT_EQ(ui.Boxes.size(), 1);

    // The list of help windows is shared between tests, and another test expects it to start
    // empty.
    editor::HTMLViewerWindows().clear();
    platform::ResetService<editor::HTMLViewerManagerService>();
    platform::ResetService<editor::HelpFoldersService>();
}

TEST_F(WindowViewer, TheFormsHelpItemShowsTheHelpOfTheOnlyFormWithHelp)
{
    QTemporaryDir pages;
    ASSERT_TRUE(pages.isValid());
    QFile page(pages.filePath(u"formularz.html"_qs));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>Formularz</body></html>");
    page.close();
    platform::InstallService<editor::HelpFoldersService>([&] { return QStringList{pages.path()}; });
    platform::InstallService<editor::HTMLViewerManagerService>(
        [] { return core::NewIntf<interfaces::IHTMLViewerManager, app::TOwnHTMLViewerManager>(); });
    auto* item = form->findChild<QAction*>(u"mHelpForForm"_qs);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), u"Pomoc merytoryczna do formularza"_qs);
    auto* menu = form->findChild<QMenu*>(u"mHelp"_qs);
    ASSERT_TRUE(menu);
    const auto document = Open();
    ASSERT_TRUE(document);
    // The concrete class is needed for SetHelp(), which lets the test give and take away the
    // form's help without another form.
    auto* definition = dynamic_cast<model::TVKD5DefinicjaFormularza*>(document->GetDefFormul().Get());
    ASSERT_TRUE(definition);

    // The document pop-up menu's twin does the same.
    auto* popupItem = form->findChild<QAction*>(u"pmHelpForForm"_qs);
    ASSERT_TRUE(popupItem);
    EXPECT_EQ(popupItem->text(), u"Pomoc do formularza"_qs);
    EXPECT_TRUE(testsupport::Named<QMenu>(form, "pmDokument")->actions().contains(popupItem));
    const QString id = document->GetDaneDokumentu()->GetID();

    definition->SetHelp(QString(), false);
    // Emitted by hand because the item's state is brought up to date when the menu is about to
    // open. The pop-up twin gets its state from pmDokumentBeforePopup() instead, so each needs its
    // own refresh after SetHelp().
    emit menu->aboutToShow();
    EXPECT_FALSE(item->isEnabled()) << "the form has no help";
    // Triggering a disabled action does nothing, so no help window may appear from either item.
    item->trigger();
    form->pmDokumentBeforePopup(id);
    EXPECT_FALSE(popupItem->isEnabled());
    popupItem->trigger();
    EXPECT_TRUE(editor::HTMLViewerWindows().empty());

    definition->SetHelp(pages.filePath(u"formularz.html"_qs), true);
    form->pmDokumentBeforePopup(id);
    EXPECT_TRUE(popupItem->isEnabled());
    popupItem->trigger();
    EXPECT_EQ(editor::HTMLViewerWindows().size(), 1u);
    emit menu->aboutToShow();
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(editor::HTMLViewerWindows().size(), 1u) << "the window showing the page is reused";
    ASSERT_TRUE(Open());
    form->SetActivePagesViewer(-1); // the main viewer, showing both
    form->pmDokumentBeforePopup(id);
    // The ID still names a document with help, so the item is disabled by what the active viewer
    // shows and not by that document.
    EXPECT_FALSE(popupItem->isEnabled()) << "two forms shown: the pop-up item has no list to choose from";

    editor::HTMLViewerWindows().clear();
    platform::ResetService<editor::HTMLViewerManagerService>();
    platform::ResetService<editor::HelpFoldersService>();
}

} // namespace
