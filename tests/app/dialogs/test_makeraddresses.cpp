// The maker's addresses are settings with empty defaults: an empty (or unusable) one
// hides its command; a configured one is what the forum, the feed, the support mail
// and the upgrade's fallback use.
#include "tests/app/windowfixture.h"

#include "app/dialogs/applicationparamsform.h"
#include "app/dialogs/updateprogress.h"
#include "app/news/appupdate.h"
#include "core/ui/linkcommands.h"
#include "core/ui/shellutils.h"

#include <QMenu>
#include <QPushButton>

namespace {

using TMakerAddress = store::TParametryAplikacji::TMakerAddress;

// The fixture adds only the way to build the documents window. Each test stores an address through
// settings, then looks at what the program offers or opens. Calls that would leave the program are
// read back from ui, where an opened address is recorded as OpenUrl.
class MakerAddresses : public apptest::WindowTest
{
protected:
    app::TDocumentsForm* NewWindow() { return app::TDocumentsForm::NewWindow(app::DocumentsFormClass(), false); }
};

TEST_F(MakerAddresses, AreEmptyByDefaultAndOnlyUsableOnesCount)
{
    // Both views of an address are checked before anything is stored: the raw setting, and the one
    // that passes on only usable values.
    for (TMakerAddress which : {TMakerAddress::NewsFeed, TMakerAddress::Forum, TMakerAddress::HomePage,
                                TMakerAddress::SupportMail, TMakerAddress::ModuleInstaller}) {
        EXPECT_TRUE(settings->MakerAddress(which).isEmpty());
        EXPECT_TRUE(app::MakerWebAddress(which).isEmpty());
    }
    // Two spaces stand on each side of the stored value and none come back, so trimming happens
    // somewhere between writing and reading.
    settings->SetMakerAddress(TMakerAddress::Forum, u"  https://forum.example.invalid/watek  "_qs);
    EXPECT_EQ(settings->MakerAddress(TMakerAddress::Forum), u"https://forum.example.invalid/watek"_qs);
    EXPECT_EQ(settings->MakerAddress(TMakerAddress::HomePage), QString()) << "each address has its own key";

    struct Row
    {
        TMakerAddress Which;
        const char16_t* Value;
        bool Usable;
    };
    const Row rows[] = {
        {TMakerAddress::HomePage, u"http://example.invalid/", true},
        {TMakerAddress::HomePage, u"file:///etc/passwd", false},
        {TMakerAddress::HomePage, u"javascript:alert(1)", false},
        {TMakerAddress::HomePage, u"https://", false},
        {TMakerAddress::NewsFeed, u"https://example.invalid/rss.xml", true},
        {TMakerAddress::SupportMail, u"pomoc@example.invalid", true},
        {TMakerAddress::SupportMail, u"pomoc@example.invalid?cc=inny@example.invalid", false},
        {TMakerAddress::SupportMail, u"po moc@example.invalid", false},
        {TMakerAddress::SupportMail, u"https://example.invalid/", false},
    };
    for (const Row& row : rows) {
        settings->SetMakerAddress(row.Which, QString::fromUtf16(row.Value));
        EXPECT_EQ(!app::MakerWebAddress(row.Which).isEmpty(), row.Usable)
            << QString::fromUtf16(row.Value).toStdString();
    }
}

TEST_F(MakerAddresses, TheForumCommandsExistOnlyWithAnAddress)
{
    app::TDocumentsForm* without = NewWindow();
    ASSERT_NE(without, nullptr);
    auto* forumButton = without->findChild<QPushButton*>(u"bForum"_qs);
    ASSERT_NE(forumButton, nullptr);
    // isHidden() tells whether the button itself was hidden, so the check doesn't depend on the
    // window being on screen, as isVisible() would.
    EXPECT_TRUE(forumButton->isHidden());
    QAction* forumItem = without->findChild<QAction*>(u"mForum"_qs);
    ASSERT_NE(forumItem, nullptr);
    // No menu is really opened here, so its signal is emitted by hand before the item's visibility
    // is read.
    emit without->findChild<QMenu*>(u"mHelp"_qs)->aboutToShow();
    EXPECT_FALSE(forumItem->isVisible());
    // Hiding isn't enough by itself: triggering the item from code must not open an address
    // either.
    forumItem->trigger();
    EXPECT_EQ(ui.CountOf(u"OpenUrl"_qs), 0);

    settings->SetMakerAddress(TMakerAddress::Forum, u"https://forum.example.invalid/index.php?art=stare"_qs);
    // The button is looked at in a second window, built after the address was stored. The first
    // one was built without an address.
    app::TDocumentsForm* with = NewWindow();
    ASSERT_NE(with, nullptr);
    EXPECT_FALSE(with->findChild<QPushButton*>(u"bForum"_qs)->isHidden());
    emit with->findChild<QMenu*>(u"mHelp"_qs)->aboutToShow();
    EXPECT_TRUE(with->findChild<QAction*>(u"mForum"_qs)->isVisible());
    with->findChild<QPushButton*>(u"bForum"_qs)->click();
    ASSERT_EQ(ui.CountOf(u"OpenUrl"_qs), 1);
    // The configured address isn't opened word for word: the value of its "art" parameter is
    // replaced, so "art=stare" becomes "art=VBS" while the host and path stay.
    EXPECT_EQ(ui.CallsNamed(u"OpenUrl"_qs)[0].Args.value(0), u"https://forum.example.invalid/index.php?art=VBS"_qs);
}

TEST_F(MakerAddresses, TheFeedIsTheConfiguredAddress)
{
    EXPECT_EQ(app::TDocumentsForm::NewsFeedAddress(), QString());
    settings->SetMakerAddress(TMakerAddress::NewsFeed, u"https://example.invalid/rss/news.xml"_qs);
    EXPECT_EQ(app::TDocumentsForm::NewsFeedAddress(), u"https://example.invalid/rss/news.xml"_qs);
}

TEST_F(MakerAddresses, AnUpgradeErrorIsMailedOnlyToAConfiguredSupportAddress)
{
    app::OpenUpgradeAddress(u"http://example.invalid/"_qs); // posts the notice, registers the handlers
    // The identifiers are collected anew on each call, because the notice is expected to disappear
    // during the test.
    const auto notices = [this] {
        QStringList ids;
        for (int i = 0; i < settings->ErrorCount(); ++i)
            ids.append(settings->Errors(i)->ID());
        return ids;
    };
    // Without this notice at the start, the check at the end that it is gone would prove nothing.
    ASSERT_TRUE(notices().contains(u"errGlobal!AppUpgradeError"_qs));
    // With no support address the handler still answers true, but nothing is opened and the notice
    // stays for a later try.
    EXPECT_TRUE(core::ExecuteCmdHandler(u"AppUpgradeError"_qs, u"VBS:\n"_qs, nullptr));
    EXPECT_EQ(ui.CountOf(u"OpenUrl"_qs), 0);
    EXPECT_TRUE(notices().contains(u"errGlobal!AppUpgradeError"_qs));

    settings->SetMakerAddress(TMakerAddress::SupportMail, u"pomoc@example.invalid"_qs);
    EXPECT_TRUE(core::ExecuteCmdHandler(u"AppUpgradeError"_qs, u"VBS:\n"_qs, nullptr));
    ASSERT_EQ(ui.CountOf(u"OpenUrl"_qs), 1);
    // The handler's second argument, "VBS:\n", ends up in the mail's body under the heading. The
    // expected address is built with MailToUrl, so this test fixes the texts and leaves the
    // encoding to that function.
    EXPECT_EQ(ui.CallsNamed(u"OpenUrl"_qs)[0].Args.value(0),
              core::MailToUrl(u"pomoc@example.invalid"_qs, u"Zgłoszenie błędu w programie: VBS"_qs,
                              u"Dane z serwera:\n\nVBS:\n"_qs));
    EXPECT_FALSE(notices().contains(u"errGlobal!AppUpgradeError"_qs)) << "removed once the mail program opened";
}

TEST_F(MakerAddresses, AnOldDatabaseModuleOffersTheInstallerOnlyWhenItsAddressIsSet)
{
    const QString warning = u"Program wymaga modułu bazy danych w wersji nie mniejszej od 1.3.3.0!"_qs;
    const QString question = u"\n\nCzy pobrać instalator najnowszej wersji modułów baz danych?"_qs;
    const QString installer = u"https://example.invalid/modules/setup.exe"_qs;
    const struct
    {
        const char* Name;
        QString Version;
        QString Installer;
        int Answer; // of the question, when one is asked
        QString Box; // empty: no box
        int Opened;
    } cases[] = {
        {"current version", u"1.3.3.0"_qs, installer, 0, QString(), 0},
        {"newer in a later part", u"1.10.0.0"_qs, installer, 0, QString(), 0},
        {"no version given", QString(), installer, 0, QString(), 0},
        {"old, no installer address", u"1.3.2.9"_qs, QString(), 0, warning, 0},
        {"old, installer refused", u"1.3.2.9"_qs, installer, platform::IDNO, warning + question, 0},
        {"old, installer wanted", u"1.3.2.9"_qs, installer, platform::IDYES, warning + question, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        // The records are emptied for each row, so the counts below belong to that row alone.
        ui.Boxes.clear();
        ui.Calls.clear();
        settings->SetMakerAddress(TMakerAddress::ModuleInstaller, row.Installer);
        // An answer is queued only where a question is expected; a spare one could otherwise be
        // taken by a later row.
        if (row.Answer)
            ui.BoxAnswers.append(row.Answer);
        // The result says whether the user was warned, not whether the installer was opened: the
        // refused row expects true as well.
        EXPECT_EQ(app::WarnOfOldDBModule(row.Version), !row.Box.isEmpty());
        if (row.Box.isEmpty()) {
            EXPECT_TRUE(ui.Boxes.isEmpty());
        } else {
            ASSERT_EQ(ui.Boxes.size(), 1);
            EXPECT_EQ(ui.Boxes[0].Text, row.Box);
            EXPECT_EQ(ui.Boxes[0].Caption, u"UWAGA!"_qs);
            // The mask keeps the low four bits, which hold the set of buttons, so an icon flag
            // doesn't disturb the comparison.
            EXPECT_EQ(ui.Boxes[0].Flags & 0xF, row.Installer.isEmpty() ? platform::MB_OK : platform::MB_YESNO);
        }
        ASSERT_EQ(ui.CountOf(u"OpenUrl"_qs), row.Opened);
        if (row.Opened) {
            EXPECT_EQ(ui.CallsNamed(u"OpenUrl"_qs)[0].Args.value(0), installer);
        }
    }
}

} // namespace
