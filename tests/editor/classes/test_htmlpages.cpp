/*
 * Checks which help addresses ShowHTMLPage opens, in which window, and how it splits them into an
 * address and a base folder. The fixture builds a temporary tree with an allowed "forms" folder
 * and an "outside" folder next to it, then installs services that hand out the folder list and a
 * fake viewer manager and count new windows. The tests call ShowHTMLPage and read back what the
 * fake forms recorded; a refused address shows as a manager that made no form. The list of viewer
 * windows outlives a test, so it has to be emptied after each one.
 */
#include "core/base/interfacedobject.h"
#include "editor/classes/htmlpages.h"
#include "platform/runtime/services.h"
#include "platform/runtime/widetext.h"
#include "tests/support/logcapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace editor;
using namespace interfaces;
using platform::IntfPtr;

namespace {

class TPagesFakeForm : public platform::Implements<core::TTarn2LibInterfacedObject, IHTMLViewerForm>
{
public:
    // What GetCurrentURL reports. OpenURL updates it, and that is how a later call can find the
    // window that already shows an address.
    QString current;
    QStringList opened; // "address|base"
    TWideStr GetCurrentURL() noexcept override
    {
        return FzWideStrAlloc(reinterpret_cast<const char16_t*>(current.utf16()), int32_t(current.size()));
    }
    WordBool OpenURL(const char16_t* Address, const char16_t* Base) noexcept override
    {
        const QString address = platform::FromWide(Address);
        opened << address + u'|' + platform::FromWide(Base);
        // With a base the two are joined, so "pomoc.hta#strona2" against ".../forms/help" reads
        // back as ".../forms/help/pomoc.hta#strona2"; without one the address stands alone.
        current = Base ? platform::FromWide(Base) + u'/' + address : address;
        return WordTrue;
    }
    intptr_t GetHandle() noexcept override { return 1; }
    intptr_t GetWindowHandle() noexcept override { return 0; }
};

class TPagesFakeManager : public platform::Implements<core::TTarn2LibInterfacedObject, IHTMLViewerManager>
{
public:
    // Keeps a reference to each form, so a test can read its record whatever happens to the list
    // of windows.
    std::vector<IntfPtr<TPagesFakeForm>> made;
    IHTMLEvent* lastEvents = nullptr;
    void NewViewerForm(IHTMLEvent* Events, intptr_t, IHTMLViewerForm** Form) noexcept override
    {
        lastEvents = Events;
        // The vector holds one reference and the out parameter gets its own through _AddRef;
        // without that, the caller's release would use up the reference held here.
        made.emplace_back(core::New<TPagesFakeForm>());
        *Form = made.back().Get();
        (*Form)->_AddRef();
    }
};

class HelpPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("forms/help"));
        QDir(root.path()).mkpath(QStringLiteral("outside"));
        // The files stay empty: the tests need them to exist, not to have content.
        for (const char* name : {"forms/help/pit.htm", "forms/help/pomoc.hta", "outside/obcy.htm"}) {
            QFile file(root.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // Only "forms" is allowed. "outside" holds a real file, so its refusal comes from the
        // folder rule and not from a missing page.
        folders = {root.filePath(QStringLiteral("forms"))};
        // The service lambdas capture this fixture, so TearDown must remove them before it is
        // destroyed.
        platform::InstallService<HelpFoldersService>([this] { return folders; });
        platform::InstallService<HTMLViewerManagerService>([this] { return IntfPtr<IHTMLViewerManager>(manager); });
        platform::InstallService<HTMLViewerNewWindowService>([this](IHTMLViewerForm*) { ++newWindows; });
    }
    void TearDown() override
    {
        platform::ResetService<HelpFoldersService>();
        platform::ResetService<HTMLViewerManagerService>();
        platform::ResetService<HTMLViewerNewWindowService>();
        // A window left here would be counted, or reused, by the next test.
        HTMLViewerWindows().clear();
    }
    QTemporaryDir root;
    QStringList folders;
    IntfPtr<TPagesFakeManager> manager{core::New<TPagesFakeManager>()};
    int newWindows = 0;
};

TEST_F(HelpPages, AWindowIsReusedWhileItShowsTheAddress)
{
    const QString page = root.filePath(QStringLiteral("forms/help/pit.htm"));
    EXPECT_TRUE(ShowHTMLPage(nullptr, page));
    EXPECT_TRUE(ShowHTMLPage(nullptr, page));
    ASSERT_EQ(manager->made.size(), 1u);
    EXPECT_EQ(newWindows, 1);
    // Two entries in one form: the reused window is told to open the page again, while the
    // new-window service ran once. Nothing after the bar means no base.
    EXPECT_EQ(manager->made[0]->opened, (QStringList{page + u'|', page + u'|'}));
    EXPECT_TRUE(ShowHTMLPage(nullptr, QStringLiteral("https://example.org/pomoc")));
    EXPECT_EQ(manager->made.size(), 2u) << "another address: another window";
    EXPECT_EQ(HTMLViewerWindows().size(), 2u);
    EXPECT_FALSE(ShowHTMLPage(nullptr, QString())) << "an empty address opens nothing";
}

TEST_F(HelpPages, AnHtaAddressOpensItsRestAgainstItsFolderWithoutChangingTheCurrentFolder)
{
    const QString before = QDir::currentPath();
    const QString folder = root.filePath(QStringLiteral("forms/help"));
    EXPECT_TRUE(ShowHTMLPage(nullptr, folder + QStringLiteral("/pomoc.hta#strona2")));
    ASSERT_EQ(manager->made.size(), 1u);
    // The address is cut before the name of the ".hta" file: the folder becomes the base, and the
    // name goes on with its "#strona2".
    EXPECT_EQ(manager->made[0]->opened, QStringList{QStringLiteral("pomoc.hta#strona2|") + folder});
    EXPECT_EQ(QDir::currentPath(), before);
}

// The viewer opens the rest of an ".HTA" address against that part's folder: the rest
// may not climb out, in any spelling, while pages below the part still open.
TEST_F(HelpPages, AnHtaAddressIsCheckedWholeNotOnlyUpToItsHtaPart)
{
    const QString folder = root.filePath(QStringLiteral("forms/help"));
    const QString fileFolder = QUrl::fromLocalFile(folder).toString();
    // A folder named like an ".HTA" file, with a link out of the forms folder in it.
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("folder.hta")));
    // As text, a path through this link stays below "forms"; only following the link shows that it
    // ends in "outside".
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("outside")), folder + QStringLiteral("/folder.hta/wyjscie")));
    // Three steps up from pomoc.hta pass "help" and "forms" and reach the root, where
    // outside/obcy.htm really exists. The same climb is tried with backslashes, percent codes and
    // a file address. "/pomoc.hta/../pit.htm" is refused although it ends at an existing page
    // inside the allowed folder: leaving the ".hta" part is enough. The last row names an ".hta"
    // file that does not exist.
    const QStringList refused = {
        folder + QStringLiteral("/folder.hta/wyjscie/obcy.htm"),
        folder + QStringLiteral("/pomoc.hta/../../../outside/obcy.htm"),
        folder + QStringLiteral("/pomoc.hta/../pit.htm"),
        folder + QStringLiteral("\\pomoc.hta\\..\\..\\..\\outside\\obcy.htm"),
        folder + QStringLiteral("/pomoc.hta/%2e%2e/%2e%2e/%2E%2E/outside/obcy.htm"),
        fileFolder + QStringLiteral("/pomoc.hta/../../../outside/obcy.htm"),
        fileFolder + QStringLiteral("/pomoc.hta\\..\\..\\..\\outside\\obcy.htm"),
        folder + QStringLiteral("/brak.hta/strona.htm"),
    };
    for (const QString& address : refused) {
        EXPECT_FALSE(IsAllowedHelpAddress(address, folders)) << address.toStdString();
        EXPECT_FALSE(ShowHTMLPage(nullptr, address)) << address.toStdString();
    }
    EXPECT_TRUE(manager->made.empty());

    // The pages below pomoc.hta were not created on disk: past the ".hta" part a page need not
    // exist, and a "." step is accepted.
    for (const QString& page : {QStringLiteral("/pomoc.hta"), QStringLiteral("/pomoc.hta/strona2.htm"),
                                QStringLiteral("/pomoc.hta#strona2"), QStringLiteral("/pomoc.hta/./rozdzial/a.htm")})
        EXPECT_TRUE(IsAllowedHelpAddress(folder + page, {root.filePath(QStringLiteral("forms"))}))
            << page.toStdString();
    EXPECT_TRUE(ShowHTMLPage(nullptr, folder + QStringLiteral("/pomoc.hta/strona2.htm")));
    ASSERT_EQ(manager->made.size(), 1u);
    EXPECT_EQ(manager->made[0]->opened, QStringList{QStringLiteral("pomoc.hta/strona2.htm|") + folder});
    // A web address is opened whole: no part of it is read as a local ".HTA" file.
    EXPECT_TRUE(ShowHTMLPage(nullptr, QStringLiteral("https://example.org/a/:pomoc.hta/x.htm")));
    ASSERT_EQ(manager->made.size(), 2u);
    EXPECT_EQ(manager->made[1]->opened, QStringList{QStringLiteral("https://example.org/a/:pomoc.hta/x.htm|")});
}

TEST_F(HelpPages, AddressesOutsideTheAllowedFoldersAreRefusedAndLogged)
{
    testsupport::LogCapture log;
    // The second row climbs from "help" to the root and down into "outside". The relative
    // "help/pit.htm" is refused even though that page exists under "forms", so relative names are
    // not looked up in the allowed folders. The last row is in an allowed folder but missing.
    const QStringList refused = {
        root.filePath(QStringLiteral("outside/obcy.htm")),
        root.filePath(QStringLiteral("forms/help/../../outside/obcy.htm")),
        QStringLiteral("file://") + root.filePath(QStringLiteral("outside/obcy.htm")),
        QStringLiteral("ftp://example.org/x"),
        QStringLiteral("javascript:alert(1)"),
        QStringLiteral("help/pit.htm"),
        root.filePath(QStringLiteral("forms/help/brak.htm")),
    };
    for (const QString& address : refused)
        EXPECT_FALSE(ShowHTMLPage(nullptr, address)) << address.toStdString();
    EXPECT_TRUE(manager->made.empty());
    EXPECT_TRUE(log.Text().contains(QStringLiteral("refused")));
    // A link inside the forms folder that leads out.
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("outside/obcy.htm")),
                            root.filePath(QStringLiteral("forms/help/link.htm"))));
    EXPECT_FALSE(ShowHTMLPage(nullptr, root.filePath(QStringLiteral("forms/help/link.htm"))));
    // The system reads a name up to a NUL: the link would be opened unchecked.
    EXPECT_FALSE(ShowHTMLPage(nullptr, root.filePath(QStringLiteral("forms/help/link.htm")) + QChar(0) + u'x'));
    // The file form of an address is not refused as such: an existing page in the allowed folder
    // opens.
    EXPECT_TRUE(ShowHTMLPage(nullptr, QStringLiteral("file://") + root.filePath(QStringLiteral("forms/help/pit.htm"))));
}

TEST_F(HelpPages, NothingWithoutAViewer)
{
    // Removes the manager that SetUp installed. The web address would otherwise open, so the false
    // result comes from the lack of a viewer, and no empty entry may stay in the list.
    platform::ResetService<HTMLViewerManagerService>();
    EXPECT_FALSE(ShowHTMLPage(nullptr, QStringLiteral("https://example.org")));
    EXPECT_TRUE(HTMLViewerWindows().empty());
}

} // namespace
