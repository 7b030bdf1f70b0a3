/*
 * Exercises the message-box flag helpers, the headless UI that answers when no service is
 * installed, the swapping of services, and the helpers that vet addresses, search PATH and build
 * command arguments. Calls go through UIServices(), which hands out the installed service or, when
 * Service<IUIServices>() is null, a fallback. A RecordingUI installs itself for its own lifetime
 * and gives the slot back when it ends. That slot is shared by the whole process, so a fake that
 * outlived its test would change what the headless tests see.
 */
#include "platform/os/uiservices.h"
#include "platform/runtime/services.h"
#include "tests/support/env_guard.h"
#include "tests/support/logcapture.h"

#include "tests/support/recording_ui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace platform;
using testsupport::RecordingUI;

using testsupport::EnvGuard;
using testsupport::LogCapture;

TEST(UIServicesFlags, DefaultAnswerFollowsTheDefaultButtonOfTheButtonSet)
{
    struct Case
    {
        uint32_t flags;
        int answer;
    };
    // The default-button bits pick a position in the box's button list: MB_DEFBUTTON3 on
    // Yes/No/Cancel gives the third, IDCANCEL. A position past the end falls back to the first, so
    // MB_DEFBUTTON4 on Abort/Retry/Ignore gives IDABORT. Icon and topmost bits must not disturb
    // the choice.
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_DEFBUTTON2, IDOK}, // a button the box lacks: the first
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON4, IDABORT},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_TOPMOST, IDNO},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {0xE, IDOK}, // unknown button set: an OK box
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultMessageBoxAnswer(c.flags), c.answer) << "flags 0x" << std::hex << c.flags;
    // The order counts, not just the content, because the default button is chosen by position.
    EXPECT_EQ(MessageBoxButtons(MB_YESNOCANCEL), (QList<int>{IDYES, IDNO, IDCANCEL}));
}

TEST(UIServicesFlags, ClosingABoxAnswersItsCancellingButton)
{
    struct Case
    {
        uint32_t flags;
        int answer;
    };
    // A box without a Cancel button still needs an answer when closed: Yes/No gives IDNO,
    // Abort/Retry/Ignore gives IDABORT and a plain OK box gives IDOK.
    const Case cases[] = {
        {MB_OK, IDOK},    {MB_OKCANCEL, IDCANCEL},        {MB_YESNOCANCEL, IDCANCEL},
        {MB_YESNO, IDNO}, {MB_ABORTRETRYIGNORE, IDABORT}, {MB_RETRYCANCEL, IDCANCEL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DismissMessageBoxAnswer(c.flags), c.answer) << "flags 0x" << std::hex << c.flags;
}

TEST(UIServicesHeadless, ClosesEveryBoxAndOpensNothing)
{
    // The fallback is reached only while the slot is empty, so a leftover service stops the test
    // here instead of producing misleading failures below.
    ASSERT_EQ(Service<IUIServices>(), nullptr) << "a test left services installed";
    IUIServices& ui = UIServices();
    // The second button is the default here, which would be IDNO. Getting IDCANCEL shows that the
    // headless UI dismisses the box and does not take its default answer.
    EXPECT_EQ(ui.MessageBox(u"Zapisać?"_qs, u"Uwaga !"_qs, MB_YESNOCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(ui.MessageBox(u"Ponowić zapis?"_qs, u"Błąd !"_qs, MB_RETRYCANCEL), IDCANCEL);

    // The by-reference arguments start with recognisable values, because a refused dialog must
    // return false and also leave the caller's value as it was.
    QString value = u"proposal"_qs;
    EXPECT_FALSE(ui.InputQuery(u"c"_qs, u"p"_qs, value));
    EXPECT_EQ(value, u"proposal"_qs);
    QString folder = u"/tmp"_qs;
    EXPECT_FALSE(ui.SelectFolder(u"c"_qs, folder));
    EXPECT_EQ(folder, u"/tmp"_qs);
    QStringList files{u"x"_qs};
    EXPECT_FALSE(ui.OpenFileDialog(u"c"_qs, u"*.txt"_qs, u"/tmp"_qs, true, files));
    EXPECT_EQ(files, QStringList{u"x"_qs});
    EXPECT_FALSE(ui.OpenUrl(u"https://example.com"_qs));
    EXPECT_FALSE(ui.OpenDocument(u"/etc/hostname"_qs));
    EXPECT_EQ(ui.SendMail(u"a@b"_qs, u"s"_qs, u"b"_qs, u"/tmp/f"_qs), platform::MailToolMissing);
    EXPECT_EQ(ui.MainWindow(), 0);
    // Progress can request a stop through this reference; with no user to cancel, it has to stay
    // false.
    bool stop = false;
    ui.Progress(0, 10, 5, 0, 1, 0, QString(), stop);
    EXPECT_FALSE(stop);
}

TEST(UIServicesHeadless, LogsBoxesButNeverWhatTheUserWouldType)
{
    LogCapture log;
    IUIServices& ui = UIServices();
    ui.MessageBox(u"Brak pliku."_qs, u"Błąd !"_qs, MB_OK | MB_ICONERROR);
    QString login = u"jan.kowalski"_qs;
    // The log is later searched for the prefix "Tajne" alone, so even a partly logged password
    // fails the test.
    QString password = u"Tajne#Hasło1"_qs;
    EXPECT_FALSE(ui.LoginPassword(u"Wpisz dane dostępu do serwera proxy: p:8080"_qs, login, password));
    EXPECT_EQ(login, u"jan.kowalski"_qs);
    EXPECT_EQ(password, u"Tajne#Hasło1"_qs);
    QString text = u"typed secret"_qs;
    ui.InputQuery(u"Klucz"_qs, u"Podaj klucz"_qs, text);
    // Only the token is looked for afterwards, so logging the rest of the address would still
    // pass.
    ui.OpenUrl(u"https://example.com/?token=abc123"_qs);

    // These two positive checks also prove that the capture works; with an empty log the negative
    // checks below would pass for nothing.
    EXPECT_TRUE(log.Text().contains(u"Brak pliku."_qs)) << log.Text().toStdString();
    EXPECT_TRUE(log.Text().contains(u"Błąd !"_qs));
    EXPECT_FALSE(log.Text().contains(u"jan.kowalski"_qs)) << log.Text().toStdString();
    EXPECT_FALSE(log.Text().contains(u"Tajne"_qs));
    EXPECT_FALSE(log.Text().contains(u"typed secret"_qs));
    EXPECT_FALSE(log.Text().contains(u"abc123"_qs));
}

TEST(UIServicesHolder, InstallsAndRestoresServices)
{
    RecordingUI outer;
    EXPECT_EQ(&UIServices(), &outer);
    {
        RecordingUI inner;
        EXPECT_EQ(&UIServices(), &inner);
        {
            // Installing null hides both fakes instead of falling through to the outer one, so
            // UIServices() returns its fallback here.
            ScopedService<IUIServices> none(nullptr);
            EXPECT_NE(&UIServices(), &inner);
            EXPECT_NE(&UIServices(), &outer);
        }
        EXPECT_EQ(&UIServices(), &inner);
    }
    EXPECT_EQ(&UIServices(), &outer);
    // Checks the slot itself as well as the accessor, since UIServices() could also return a
    // fallback.
    EXPECT_EQ(Service<IUIServices>(), &outer);
}

TEST(RecordingUIFake, RecordsCallsAndAnswersFromItsQueues)
{
    RecordingUI ui;
    // One queued answer serves the first box only. IDCANCEL differs from that box's default IDOK,
    // which proves the queue was used; the second box finds the queue empty and answers its
    // default button, IDNO.
    ui.BoxAnswers = {IDCANCEL};
    EXPECT_EQ(UIServices().MessageBox(u"t"_qs, u"c"_qs, MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(UIServices().MessageBox(u"t2"_qs, u"c2"_qs, MB_YESNO | MB_DEFBUTTON2), IDNO); // queue empty
    ASSERT_EQ(ui.Boxes.size(), 2);
    EXPECT_EQ(ui.Boxes[1].Caption, u"c2"_qs);

    // Both dialogs draw from this one queue in call order: the list fills login and password, then
    // nullopt acts as a cancelled dialog that returns false and leaves the value alone.
    ui.DialogAnswers = {QStringList{u"jan"_qs, u"pw"_qs}, std::nullopt};
    QString login = u"old"_qs, password = u"oldpw"_qs;
    EXPECT_TRUE(UIServices().LoginPassword(u"cap"_qs, login, password));
    EXPECT_EQ(login, u"jan"_qs);
    EXPECT_EQ(password, u"pw"_qs);
    QString value = u"v"_qs;
    EXPECT_FALSE(UIServices().InputQuery(u"c"_qs, u"p"_qs, value));
    EXPECT_EQ(value, u"v"_qs);

    // The single queued failure is used up by the first address; with the queue empty, opening
    // succeeds.
    ui.OpenResults = {false};
    EXPECT_FALSE(UIServices().OpenUrl(u"https://a.example"_qs));
    EXPECT_TRUE(UIServices().OpenUrl(u"https://b.example"_qs));

    EXPECT_EQ(ui.Names(),
              (QStringList{u"MessageBox"_qs, u"MessageBox"_qs, u"LoginPassword"_qs, u"InputQuery"_qs, u"OpenUrl"_qs,
                           u"OpenUrl"_qs}));
    // Arguments are recorded as they were passed in, before the queued answer overwrote login and
    // password.
    EXPECT_EQ(ui.CallsNamed(u"LoginPassword"_qs)[0].Args, (QStringList{u"cap"_qs, u"old"_qs, u"oldpw"_qs}));
}

TEST(UIServicesHelpers, AllowsOnlyWebAndMailAddresses)
{
    struct Case
    {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"http://example.com", true},
        {"HTTPS://Example.com/a?b=c&d=%20e", true},
        {"mailto:jan@example.com?subject=a%26b", true},
        {"MAILTO:jan@example.com", true},
        {"http://", false},
        {"https:///path-only", false},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"smb://server/share", false},
        {"/home/user/doc.pdf", false},
        {"www.example.com", false},
        {"http://exa mple.com", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAllowedExternalUrl(QString::fromUtf8(c.url)), c.allowed) << c.url;
}

TEST(UIServicesHelpers, FindsProgramsOnlyInAbsoluteFoldersOfPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bin = dir.filePath(u"bin"_qs);
    const QString cwd = dir.filePath(u"cwd"_qs);
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(cwd));
    // ASSERT_TRUE inside the lambda returns from the lambda only, which must therefore return
    // void; the test itself carries on.
    auto makeExecutable = [](const QString& file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/false\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // Each program exists in one folder only, so a hit tells which folder was searched.
    makeExecutable(cwd + u"/fz-tool"_qs);
    makeExecutable(bin + u"/fz-other"_qs);

    EnvGuard pathGuard("PATH");
    // The current folder belongs to the whole process and is put back by hand at the end. The
    // checks after the switch are EXPECT, not ASSERT, so that a failure still reaches that line.
    const QString previousCwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd));
    // This splits into ".", an empty entry, "cwd" and the absolute bin folder. The first two both
    // mean the current folder, where fz-tool lies, and the third is relative; only bin may be
    // searched.
    qputenv("PATH", (u".::cwd:"_qs + bin).toLocal8Bit());
    EXPECT_EQ(FindProgramInPath(u"fz-tool"_qs), QString()) << "the current folder was searched";
    EXPECT_EQ(FindProgramInPath(u"fz-other"_qs), bin + u"/fz-other"_qs);
    // A name with a path in it is not resolved, although this file exists in the current folder.
    EXPECT_EQ(FindProgramInPath(u"./fz-tool"_qs), QString());
    EXPECT_EQ(FindProgramInPath(QString()), QString());
    QDir::setCurrent(previousCwd);
}

TEST(UIServicesHelpers, XdgEmailGetsEachPartAsOneArgument)
{
    // The ampersand, the newline and the space stay unquoted because each list entry is already
    // one whole argument. The address comes last, after the options.
    EXPECT_EQ(
        XdgEmailArguments(u"jan@example.com"_qs, u"Faktura & rachunek"_qs, u"Linia 1\nLinia 2"_qs, u"/tmp/a b.pdf"_qs),
        (QStringList{u"--utf8"_qs, u"--subject"_qs, u"Faktura & rachunek"_qs, u"--body"_qs, u"Linia 1\nLinia 2"_qs,
                     u"--attach"_qs, u"/tmp/a b.pdf"_qs, u"jan@example.com"_qs}));
    // Empty parts drop their option altogether. An address that looks like an option gets a
    // mailto: prefix, so the tool can't read it as a switch.
    EXPECT_EQ(XdgEmailArguments(u"--help"_qs, QString(), QString(), QString()),
              (QStringList{u"--utf8"_qs, u"mailto:--help"_qs}));
}

TEST(UIServicesHelpers, ShowItemsCallEncodesFilesAsUrls)
{
    // Commas separate the elements of the array argument, so a comma inside a file name has to
    // become %2C or one file would turn into two. Other letters are escaped as UTF-8 bytes, for
    // example ż as %C5%BC.
    const QStringList args = ShowItemsDBusArguments({u"/tmp/a,b c.txt"_qs, u"/tmp/zażółć.pdf"_qs});
    ASSERT_FALSE(args.isEmpty());
    EXPECT_TRUE(args.contains(u"--dest=org.freedesktop.FileManager1"_qs));
    EXPECT_TRUE(args.contains(u"org.freedesktop.FileManager1.ShowItems"_qs));
    EXPECT_TRUE(args.contains(u"array:string:file:///tmp/a%2Cb%20c.txt,file:///tmp/za%C5%BC%C3%B3%C5%82%C4%87.pdf"_qs))
        << args.join(u' ').toStdString();
    // ShowItems takes a startup id after the list of files; it is sent empty.
    EXPECT_EQ(args.last(), u"string:"_qs);
}
