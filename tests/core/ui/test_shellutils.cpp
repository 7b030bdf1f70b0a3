/*
 * Exercises the helpers that start programs, open addresses, documents and folders, compose mail
 * links and manage windows. Desktop requests end in a RecordingUI, so the tests read the calls and
 * their arguments from it, while RunProgram starts a real process and is judged by the files it
 * creates. Most refusals are checked twice, by the result and by the absence of a recorded call.
 * The wait cursor depth and the shop host outlive a test, so the fixture restores them.
 */
#include "core/ui/shellutils.h"

#include "core/ui/messages.h"
#include "tests/support/recording_ui.h"
#include "tests/support/testkit.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace core;
using namespace platform;
using testsupport::RecordingUI;

namespace {

// Leaves an empty file behind, closed when f goes out of scope. A failed assertion leaves this
// helper alone; the calling test records the failure and runs on.
void TouchFile(const QString& file)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
}

// Polls every 10 ms for up to ten seconds, because the file comes from another process that may
// still be working when RunProgram has returned. Sleeping is enough here, as no Qt event is
// awaited.
bool WaitForFile(const QString& file)
{
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(file)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetWaitCursor();
        // A fatal failure in SetUp keeps the test body from running, so no test works with an
        // empty folder path.
        ASSERT_TRUE(dir_.isValid());
    }
    void TearDown() override
    {
        ResetWaitCursor();
        // An empty host brings back the built-in https address, so a host set by one test does not
        // reach the next.
        SetShopHost(QString());
    }
    QString Path(const QString& name) const { return dir_.path() + u'/' + name; }

    RecordingUI ui;
    QTemporaryDir dir_;
};

} // namespace

// --- Programs ---------------------------------------------------------------------------

TEST(ShellParams, ParameterTextSplitsIntoArguments)
{
    // Blanks and tabs split outside quotes, and a quote may open in the middle of a word: a"b c"d
    // gives ab cd. Inside quotes a doubled quote stands for one, so "say ""hi""" becomes say "hi".
    // An empty pair yields an empty argument, while blanks alone yield none. Shell characters such
    // as $, ; and | have no meaning and stay in the text.
    const std::pair<QString, QStringList> cases[] = {
        {QString(), {}},
        {u"   "_qs, {}},
        {u"/a /b"_qs, {u"/a"_qs, u"/b"_qs}},
        {u"  one\ttwo  "_qs, {u"one"_qs, u"two"_qs}},
        {u"\"C:\\Program Files\\x\" -y"_qs, {u"C:\\Program Files\\x"_qs, u"-y"_qs}},
        {u"a\"b c\"d e"_qs, {u"ab cd"_qs, u"e"_qs}},
        {u"\"\" x"_qs, {QString(), u"x"_qs}},
        {u"\"say \"\"hi\"\"\""_qs, {u"say \"hi\""_qs}},
        {u"\"unterminated rest"_qs, {u"unterminated rest"_qs}},
        {u"$(id) ;rm `x` |cat"_qs, {u"$(id)"_qs, u";rm"_qs, u"`x`"_qs, u"|cat"_qs}},
    };
    for (const auto& [params, args] : cases)
        EXPECT_EQ(SplitProgramParams(params), args) << params.toStdString();
}

TEST_F(ShellTest, RunProgramPassesAnArgumentVectorWithoutAShell)
{
    const QString spaced = Path(u"a b"_qs);
    const QString dollar = Path(u"c$(id);d"_qs);
    // The quotes keep the blank of the first path inside one argument. A shell would run $(id) and
    // cut the second path at the semicolon; here both must arrive as file names, letter for
    // letter.
    const int64_t pid = RunProgram(u"/usr/bin/touch"_qs, u"\"%1\" \"%2\""_qs.arg(spaced, dollar), true);
    EXPECT_GT(pid, 0);
    EXPECT_TRUE(WaitForFile(spaced));
    EXPECT_TRUE(WaitForFile(dollar));
    // Exactly two files: a path split at its blank would have left a stray one in this folder.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(ShellTest, RunProgramRefusesWhatIsNotAnAbsoluteExecutable)
{
    TouchFile(Path(u"plain.txt"_qs));
    const QString previous = QDir::currentPath();
    // From /usr/bin the bare name touch does lead to a program, so the refusal must come from the
    // name not being absolute.
    ASSERT_TRUE(QDir::setCurrent(u"/usr/bin"_qs));
    EXPECT_EQ(RunProgram(u"touch"_qs, Path(u"x"_qs), false), 0); // no search
    QDir::setCurrent(previous);
    EXPECT_EQ(RunProgram(Path(u"missing"_qs), QString(), true), 0);
    // The file exists but was created without execute permission.
    EXPECT_EQ(RunProgram(Path(u"plain.txt"_qs), QString(), true), 0);
    // A folder normally carries the execute bit, so a check of permissions alone would let it
    // through.
    EXPECT_EQ(RunProgram(dir_.path(), QString(), true), 0);
    EXPECT_EQ(RunProgram(QString(), QString(), true), 0);
    EXPECT_FALSE(QFileInfo::exists(Path(u"x"_qs)));
}

// --- Opening addresses and documents -----------------------------------------------------

TEST_F(ShellTest, ShellOpenHandsAllowedAddressesToTheDesktopUnderTheWaitCursor)
{
    EXPECT_TRUE(ShellOpen(u"https://example.com/a?b=c"_qs, u"ignored"_qs));
    // The order matters: the hourglass appears before the desktop is asked and goes away
    // afterwards. The second parameter of ShellOpen does not show up in the recorded arguments.
    EXPECT_EQ(ui.Names(), (QStringList{u"ShowWaitCursor"_qs, u"OpenUrl"_qs, u"RestoreCursor"_qs}));
    EXPECT_EQ(ui.Calls[1].Args, QStringList{u"https://example.com/a?b=c"_qs});
    EXPECT_EQ(WaitCursorDepth(), 0);

    // The scheme is matched without regard to case.
    EXPECT_TRUE(ShellOpen(u"HTTP://example.com"_qs));
    EXPECT_TRUE(ShellOpen(u"mailto:jan@example.com"_qs));
    ui.OpenResults = {false};
    EXPECT_FALSE(ShellOpen(u"http://example.com/busy"_qs));
    // The fourth call is the one answered with false: it was handed over, and the desktop's
    // refusal became the result.
    EXPECT_EQ(ui.CountOf(u"OpenUrl"_qs), 4);
}

TEST_F(ShellTest, ShellOpenRefusesOtherSchemesAndMissingOrRelativeFiles)
{
    TouchFile(Path(u"doc.pdf"_qs));
    const QString previous = QDir::currentPath();
    // Makes doc.pdf and ./doc.pdf point to a real file, so they are refused for being relative and
    // not for being missing.
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    for (const QString& name :
         {QString(), u"ftp://example.com/x"_qs, u"javascript:alert(1)"_qs, u"smb://srv/share"_qs, u"doc.pdf"_qs,
          u"./doc.pdf"_qs, Path(u"missing.pdf"_qs), u"file:///no/such/file"_qs, u"www.example.com"_qs}) {
        EXPECT_FALSE(ShellOpen(name)) << name.toStdString();
    }
    QDir::setCurrent(previous);
    // Not even the wait cursor was touched, so the name is judged before anything is shown.
    EXPECT_TRUE(ui.Calls.isEmpty()) << ui.Names().join(u',').toStdString();
}

TEST_F(ShellTest, ShellOpenOpensExistingLocalDocuments)
{
    const QString doc = Path(u"zeznanie 2024.pdf"_qs);
    TouchFile(doc);
    EXPECT_TRUE(ShellOpenDocument(doc));
    // The encoded URL writes the blank as %20 and is plain ASCII, so Latin-1 loses nothing.
    // ShellOpen must decode it again, as the recorded argument is the plain path.
    EXPECT_TRUE(ShellOpen(QString::fromLatin1(QUrl::fromLocalFile(doc).toEncoded())));
    EXPECT_TRUE(ShellOpen(dir_.path())); // a folder opens in the file manager
    const QList<testsupport::UICall> opened = ui.CallsNamed(u"OpenDocument"_qs);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0].Args, QStringList{doc});
    EXPECT_EQ(opened[1].Args, QStringList{doc});
    EXPECT_EQ(opened[2].Args, QStringList{dir_.path()});
    EXPECT_EQ(ui.CountOf(u"ShowWaitCursor"_qs), 3);
    EXPECT_EQ(ui.CountOf(u"RestoreCursor"_qs), 3);
}

// --- Mail ----------------------------------------------------------------------------------

TEST(ShellMail, MailToUrlEncodesEveryPart)
{
    struct Case
    {
        QString address, subject, body, url;
    };
    // A body without a subject still gets an empty subject field in front. Line ends become a
    // single %0A, whether the text had CR LF or LF. In the address @ and the comma between
    // recipients stay, but ?, = and & are encoded, so the address cannot add fields of its own, as
    // the last row shows.
    const Case cases[] = {
        {u"jan@example.com"_qs, QString(), QString(), u"mailto:jan@example.com"_qs},
        {u"jan@example.com"_qs, u"Faktura & rachunek"_qs, QString(),
         u"mailto:jan@example.com?subject=Faktura%20%26%20rachunek"_qs},
        {u"jan@example.com"_qs, QString(), u"Treść"_qs, u"mailto:jan@example.com?subject=&body=Tre%C5%9B%C4%87"_qs},
        {u"a@x.pl,b@y.pl"_qs, u"a=b?c#d%e+f"_qs, u"Linia 1\r\nLinia 2\n"_qs,
         u"mailto:a@x.pl,b@y.pl?subject=a%3Db%3Fc%23d%25e%2Bf&body=Linia%201%0ALinia%202%0A"_qs},
        {u"x?subject=evil@example.com&bcc=all"_qs, u"s"_qs, QString(),
         u"mailto:x%3Fsubject%3Devil@example.com%26bcc%3Dall?subject=s"_qs},
    };
    for (const Case& c : cases) {
        FZ_ROW(c.address);
        EXPECT_EQ(MailToUrl(c.address, c.subject, c.body), c.url);
    }
}

TEST(ShellMail, SubjectAndBodyArriveWhole)
{
    const QString subject = u"Zeznanie PIT-37 & załączniki; 50% = \"ok\"?"_qs;
    const QString body = u"Dzień dobry,\r\nw załączeniu #1 & #2.\r\n\r\nPozdrawiam"_qs;
    // Strict mode reports a badly encoded address instead of repairing it, which would hide a
    // mistake of MailToUrl.
    const QUrl url(MailToUrl(u"biuro@example.com"_qs, subject, body), QUrl::StrictMode);
    ASSERT_TRUE(url.isValid()) << url.errorString().toStdString();
    const QUrlQuery query(url);
    // An & left unencoded in the subject or body would cut the query into more than two items.
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
    EXPECT_EQ(query.queryItemValue(u"subject"_qs, QUrl::FullyDecoded), subject);
    // MailToUrl sends line feeds alone, so the carriage returns are missing on arrival.
    QString expectedBody = body;
    expectedBody.remove(u'\r');
    EXPECT_EQ(query.queryItemValue(u"body"_qs, QUrl::FullyDecoded), expectedBody);
    EXPECT_EQ(url.path(), u"biuro@example.com"_qs);
}

TEST_F(ShellTest, SendMailToOpensTheMailAddressUnderTheWaitCursor)
{
    EXPECT_TRUE(SendMailTo(u"jan@example.com"_qs, u"A & B"_qs, u"x"_qs));
    EXPECT_EQ(ui.Names(), (QStringList{u"ShowWaitCursor"_qs, u"OpenUrl"_qs, u"RestoreCursor"_qs}));
    EXPECT_EQ(ui.Calls[1].Args, QStringList{u"mailto:jan@example.com?subject=A%20%26%20B&body=x"_qs});
    ui.OpenResults = {false};
    EXPECT_FALSE(SendMailTo(u"jan@example.com"_qs, QString(), QString()));
}

// --- Shop ------------------------------------------------------------------------------------

TEST_F(ShellTest, OpenShopOpensTheShopPageOfTheConfiguredHost)
{
    // Without a program name the address ends at the page, with no app parameter.
    EXPECT_EQ(ShopUrl(QString()), ShopHost() + u"/link/sklep.php"_qs);
    SetShopHost(u"https://sklep.example.org/"_qs);
    // The closing slash is dropped, since ShopUrl adds a path that begins with one.
    EXPECT_EQ(ShopHost(), u"https://sklep.example.org"_qs);
    EXPECT_TRUE(OpenShop(u"PIT 37&x"_qs));
    EXPECT_TRUE(OpenShop(QString()));
    const QList<testsupport::UICall> opened = ui.CallsNamed(u"OpenUrl"_qs);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].Args, QStringList{u"https://sklep.example.org/link/sklep.php?app=PIT%2037%26x"_qs});
    EXPECT_EQ(opened[1].Args, QStringList{u"https://sklep.example.org/link/sklep.php"_qs});

    SetShopHost(u"ftp://sklep.example.org"_qs); // not an address the desktop may open
    EXPECT_FALSE(OpenShop(u"X"_qs));
    SetShopHost(QString());
    EXPECT_TRUE(ShopHost().startsWith(u"https://"_qs));
}

// --- Folders and windows -----------------------------------------------------------------------

TEST_F(ShellTest, OpenFolderAndSelectFileShowsTheFileInItsFolder)
{
    const QString file = Path(u"a b.xml"_qs);
    TouchFile(file);
    EXPECT_TRUE(OpenFolderAndSelectFile(file));
    ASSERT_EQ(ui.CountOf(u"ShowItemsInFolder"_qs), 1);
    EXPECT_EQ(ui.Calls.last().Args, (QStringList{dir_.path(), file}));

    // These three names are refused before the service is called. The final count of 2 comes from
    // the first call and from the one the desktop answers with false.
    EXPECT_FALSE(OpenFolderAndSelectFile(Path(u"missing.xml"_qs)));
    EXPECT_FALSE(OpenFolderAndSelectFile(u"a b.xml"_qs));
    EXPECT_FALSE(OpenFolderAndSelectFile(QString()));
    ui.OpenResults = {false};
    EXPECT_FALSE(OpenFolderAndSelectFile(file));
    EXPECT_EQ(ui.CountOf(u"ShowItemsInFolder"_qs), 2);
}

TEST_F(ShellTest, OpenFolderAndSelectFilesLeavesOutMissingFiles)
{
    TouchFile(Path(u"1.pdf"_qs));
    TouchFile(Path(u"2.pdf"_qs));
    // Relative names are joined to the folder and absolute ones kept. One missing file does not
    // make the call fail.
    EXPECT_TRUE(OpenFolderAndSelectFiles(dir_.path(), {u"1.pdf"_qs, u"gone.pdf"_qs, Path(u"2.pdf"_qs)}));
    EXPECT_EQ(ui.Calls.last().Args, (QStringList{dir_.path(), Path(u"1.pdf"_qs), Path(u"2.pdf"_qs)}));
    EXPECT_FALSE(OpenFolderAndSelectFiles(Path(u"nowhere"_qs), {u"1.pdf"_qs}));
    EXPECT_FALSE(OpenFolderAndSelectFiles(u"relative"_qs, {}));
    // A missing or relative folder makes no call, so the count stays at the one above.
    EXPECT_EQ(ui.CountOf(u"ShowItemsInFolder"_qs), 1);
}

TEST_F(ShellTest, WindowHelpersGoThroughTheUIServices)
{
    const platform::TWindowHandle main = 0x1001, dialog = 0x2002, other = 0x3003;
    ui.Main = main;
    ui.Cursor = QPoint(12, 34);
    EXPECT_EQ(GetMainForm(), main);
    EXPECT_EQ(GetCursorPosition(), QPoint(12, 34));

    SetWindowOwner(dialog, main);
    // The owned window comes first, its owner second.
    EXPECT_EQ(ui.CallsNamed(u"SetWindowOwner"_qs).value(0).Args, (QStringList{u"0x2002"_qs, u"0x1001"_qs}));
    EXPECT_EQ(GetWindowOwner(dialog), main);
    EXPECT_EQ(GetWindowOwner(0), 0);

    ui.Calls.clear();
    ui.Foreground = other;
    ForceForegroundWindow(dialog);
    // The helper asks what is in front before it acts. The second call below finds dialog there
    // and stops after the question.
    EXPECT_EQ(ui.Names(), (QStringList{u"ForegroundWindow"_qs, u"BringToFront"_qs}));
    ui.Calls.clear();
    ForceForegroundWindow(dialog); // in front already
    EXPECT_EQ(ui.Names(), QStringList{u"ForegroundWindow"_qs});
    ui.Calls.clear();
    // A zero handle ends both helpers before they ask the UI anything.
    ForceForegroundWindow(0);
    CenterFormOnActiveForm(0);
    EXPECT_TRUE(ui.Calls.isEmpty());
    CenterFormOnActiveForm(dialog);
    EXPECT_EQ(ui.Names(), QStringList{u"CenterOnActiveWindow"_qs});
}
