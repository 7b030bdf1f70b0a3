// Help of the document window: the menu of the forms that offer help, the forum's
// address, the forms-information window's "Kopiuj", and the deferred link commands.
#include "tests/app/windowfixture.h"

#include "app/dialogs/helpforms.h"
#include "app/html/htmlviewer.h"
#include "core/ui/linkcommands.h"
#include "editor/classes/htmlpages.h"
#include "editor/startup.h"
#include "model/newer/formdefinition.h"
#include "tests/support/waituntil.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Covers the help of the document window from the menu to the placed viewer window. Documents are
// handled by index: those with help become menu actions that carry the index back to the caller.
// The copy and the link commands are deferred, so a test either calls the deferred step itself or
// waits for it. The placement tests install the viewer, the help folders and a fake user profile
// in SetUp, open pages through the editor and compare the window bounds with those stored under
// HELPForms.
class HelpForms : public apptest::WindowTest
{ };

app::TViewerDocument HelpDocument(bool Help)
{
    const auto definition = core::NewIntf<model::TVKD5DefinicjaFormularza>();
    // A form without help gets neither an address nor the flag.
    definition->SetHelp(Help ? u"https://example.invalid/pomoc.html"_qs : QString(), Help);
    app::TViewerDocument document;
    document.DefFormul = platform::IntfPtr<interfaces::IVKD5DefinicjaFormularza>(definition.Get());
    return document;
}

TEST_F(HelpForms, OneOfTwoFormsWithHelpMakesAMenuOfOne)
{
    const app::TViewerDocuments documents{HelpDocument(false), HelpDocument(true)};
    // The result holds indexes into documents, so the only form with help gives 1, not 0.
    EXPECT_EQ(app::DocumentsWithHelp(documents), QList<int>{1});
    QMenu menu;
    menu.addAction(u"Instrukcja obsługi programu"_qs);
    menu.addAction(u"stare"_qs);
    int chosen = -1;
    // Everything after the first action is replaced: "stare" has to go, while the manual's entry
    // stays.
    app::FillFormHelpMenu(&menu, documents, [&](int Index) { chosen = Index; });
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_EQ(menu.actions()[0]->text(), u"Instrukcja obsługi programu"_qs);
    EXPECT_EQ(menu.actions()[1]->data().toInt(), 1);
    menu.actions()[1]->trigger();
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(app::DocumentsWithHelp({HelpDocument(false)}).isEmpty());
}

TEST(HelpForum, TheAddressCarriesTheApplicationSymbol)
{
    EXPECT_EQ(app::ForumAddress(u"https://forum.example.invalid/index.php?x=1"_qs, u"VBS"_qs),
              u"https://forum.example.invalid/index.php?x=1&art=VBS"_qs);
    // An address without a query gets "?" instead of "&", and the symbol is percent-encoded, or
    // the & in "A B&C" would start another parameter.
    EXPECT_EQ(app::ForumAddress(u"https://forum.example.invalid/"_qs, u"A B&C"_qs),
              u"https://forum.example.invalid/?art=A%20B%26C"_qs);
    EXPECT_TRUE(app::ForumAddress(QString(), u"VBS"_qs).isEmpty());
}

TEST_F(HelpForms, CopyWithoutASelectionCopiesTheWholeText)
{
    app::TFormsInfoForm form;
    form.SetText(u"moduł: PDR-1\r\nPierwszy wiersz\r\n\r\nDrugi"_qs);
    QTest::mouseClick(form.bCopy, Qt::LeftButton);
    EXPECT_TRUE(form.Timer1.isActive());
    // The click only starts Timer1; the copy is run by hand here, without waiting for the timer.
    form.CopyNow();
    EXPECT_EQ(QApplication::clipboard()->text(), u"moduł: PDR-1\nPierwszy wiersz\n\nDrugi"_qs);

    QTextCursor cursor = form.Memo1->textCursor();
    // "moduł: " is 7 characters long, so 7 to 12 selects PDR-1.
    cursor.setPosition(7);
    cursor.setPosition(12, QTextCursor::KeepAnchor);
    form.Memo1->setTextCursor(cursor);
    form.SetText(form.Memo1->toPlainText());
    cursor = form.Memo1->textCursor();
    cursor.setPosition(7);
    cursor.setPosition(12, QTextCursor::KeepAnchor);
    form.Memo1->setTextCursor(cursor);
    form.CopyNow();
    EXPECT_EQ(QApplication::clipboard()->text(), u"PDR-1"_qs);
}

TEST_F(HelpForms, ALinkCommandRunsLaterAndASecondReplacesIt)
{
    QStringList ran;
    core::RegisterCmdHandler(
        [&](const QString& Params, QObject*) {
            ran.append(Params);
            return true;
        },
        u"Testowa"_qs);
    app::TDeferredLinkCommand deferred;
    // An unknown command is refused at once and leaves nothing pending.
    EXPECT_FALSE(deferred.GotoRegisteredCMDProc_(u"Nieznana"_qs, u"x"_qs, nullptr));
    EXPECT_FALSE(deferred.Pending());
    EXPECT_TRUE(deferred.GotoRegisteredCMDProc_(u"Testowa"_qs, u"pierwsza"_qs, nullptr));
    EXPECT_TRUE(deferred.GotoRegisteredCMDProc_(u"Testowa"_qs, u"druga"_qs, nullptr));
    // Both calls were accepted but neither has run; the wait below lets the deferred one through,
    // and by then "druga" has replaced "pierwsza".
    EXPECT_TRUE(ran.isEmpty());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ran.size() == 1; }, 2000)) << "ran.size()";
    EXPECT_EQ(ran, QStringList{u"druga"_qs});
}

// Help windows in the program's own viewer, placed by the window-placement hooks on the
// editor's viewer events with the fixture's user profile.
class HelpWindowPlacement : public apptest::WindowTest
{
protected:
    void SetUp() override
    {
        apptest::WindowTest::SetUp();
        // Remembered so that TearDown shuts the editor down only if this fixture started it.
        startedEditor = editor::StartUpEditor();
        Profile = apptest::TDatabaseFake::Manager->GetUserProfile(QString());
        // The lambda reads the member at each call, so it needs the fixture alive; TearDown
        // replaces it before Profile is cleared.
        app::InstallFormHTML([this] { return Profile; });
        platform::InstallService<editor::HTMLViewerManagerService>(
            [] { return core::NewIntf<interfaces::IHTMLViewerManager, app::TOwnHTMLViewerManager>(); });
        pages = root.filePath(u"pomoc"_qs);
        ASSERT_TRUE(QDir().mkpath(pages));
        for (const char* name : {"a.html", "b.html", "c.html"}) {
            QFile file(pages + u'/' + QString::fromLatin1(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("<html><body>Pomoc</body></html>");
        }
        platform::InstallService<editor::HelpFoldersService>([this] { return QStringList{pages}; });
    }
    void TearDown() override
    {
        // Windows are dropped first, while the services, the hooks and the profile they may use
        // are still in place.
        editor::HTMLViewerWindows().clear();
        platform::ResetService<editor::HelpFoldersService>();
        platform::ResetService<editor::HTMLViewerManagerService>();
        app::InstallFormHTML();
        Profile = nullptr;
        if (startedEditor)
            editor::ShutDownEditor();
        apptest::WindowTest::TearDown();
    }
    QWidget* Open(const char* Name)
    {
        // EXPECT and not ASSERT, since ASSERT returns without a value and can't be used in a
        // function that returns one. The window just opened is the last in the list.
        EXPECT_TRUE(editor::ShowHTMLPage(nullptr, pages + u'/' + QString::fromLatin1(Name)));
        auto* own = dynamic_cast<app::TOwnHTMLViewerForm*>(editor::HTMLViewerWindows().back().Get());
        return own ? own->Window() : nullptr;
    }
    QRect Stored()
    {
        const auto param = Profile->GetWindowParam(u"HELPForms"_qs);
        // The size is stored as a point: x is the width, y the height.
        return {param->GetPosition(), QSize(param->GetSize().x(), param->GetSize().y())};
    }

    bool startedEditor = false;
    QString pages;
    platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile> Profile;
};

TEST_F(HelpWindowPlacement, ASecondWindowOpensAtTheFirstAndAClosedOnesBoundsAreKept)
{
    QWidget* first = Open("a.html");
    ASSERT_TRUE(first);
    first->setGeometry(120, 80, 420, 300);
    QWidget* second = Open("b.html");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->pos(), first->pos());
    EXPECT_EQ(second->size(), first->size());

    // The bounds are the window's frame position (where move places it) and its size.
    second->setGeometry(150, 110, 380, 260);
    const QRect secondBounds(second->pos(), second->size());
    second->close();
    EXPECT_EQ(editor::HTMLViewerWindows().size(), 1u) << "the closed window left the list";
    EXPECT_EQ(Stored(), secondBounds);
    // The first window's bounds differ from the second's, so the check below proves that the later
    // close overwrote the stored ones.
    const QRect firstBounds(first->pos(), first->size());
    first->close();
    EXPECT_EQ(Stored(), firstBounds);
    // With no other window open, the last closed one's bounds.
    QWidget* third = Open("c.html");
    ASSERT_TRUE(third);
    EXPECT_EQ(QRect(third->pos(), third->size()), firstBounds);
}

TEST_F(HelpWindowPlacement, StoredBoundsOffTheScreensOrTooSmallAreNotTaken)
{
    const auto param = Profile->GetWindowParam(u"HELPForms"_qs);
    // Both bad values are stored together, and the checks below test each on its own.
    param->SetPosition(QPoint(-5000, -5000));
    param->SetSize(QPoint(40, 30));
    QWidget* window = Open("a.html");
    ASSERT_TRUE(window);
    EXPECT_GE(window->width(), 100);
    EXPECT_GE(window->height(), 100);
    EXPECT_GT(window->x(), -5000);
}

} // namespace
