/*
 * Tests the program's log file: how it is switched on, where it lies, what an entry looks like and
 * what happens when it cannot be written. There is one current log for the process, so the fixture
 * resets it around each test and points the registry at a private folder. OpenLogFile or
 * InitAppLog sets the current log, the write functions add to it, and the tests read the file back
 * as raw bytes. A fixed clock makes the stamps predictable.
 */
#include "core/files/applog.h"

#include "core/files/fileutils.h"
#include "core/registry/registry.h"
#include "platform/os/library.h"
#include "platform/os/regstore.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/text.h"
#include "tests/support/testkit.h"
#include "tests/support/logcapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using namespace core;
using testsupport::MessageOf;

namespace {

// The marker text keeps a file that cannot be opened apart from an empty one when a comparison
// fails.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// Sets an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QByteArray& value) : name_(name)
    {
        // An unset variable and an empty one are different states, so the old value is stored only
        // if there was one.
        if (qEnvironmentVariableIsSet(name))
            old_ = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // Restoring an unset variable as an empty text would change what later tests see, hence
        // the two branches.
        if (old_)
            qputenv(name_, *old_);
        else
            qunsetenv(name_);
    }

private:
    // The pointer is kept without a copy, so the name has to outlive the object; string literals
    // do.
    const char* name_;
    std::optional<QByteArray> old_;
};

class AppLogTest : public ::testing::Test
{
protected:
    // The default file's folder comes from the registry and the environment: both
    // private to the test.
    void SetUp() override
    {
        // Drops a log left open by earlier code before the folders change.
        ResetAppLog();
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(registryDir_.isValid());
        // Cached answers may stem from the previous folders, so the resets come after the switch.
        platform::SetRegistryFolders(registryDir_.path(), registryDir_.path());
        ResetHiveRuleCache();
        ResetFileUtils();
    }
    void TearDown() override
    {
        ResetAppLog();
        ResetFileUtils();
        ResetHiveRuleCache();
        // Empty folder names undo the private setting; without this later tests would look into a
        // directory that is about to be removed.
        platform::SetRegistryFolders(QString(), QString());
    }

    QString Path(const QString& name) const { return dir_.path() + u'/' + name; }
    // The default file's name: the program's file name with ".LogFile.txt".
    static QString DefaultName()
    {
        const QString program = QFileInfo(platform::ProgramFileName()).fileName();
        // The cut is at the last dot, so "a.b.exe" gives "a.b" and a name without a dot stays
        // whole.
        const int dot = program.lastIndexOf(u'.');
        return (dot < 0 ? program : program.left(dot)) + QStringLiteral(".LogFile.txt");
    }
    static QString LogPath()
    {
        const auto log = CurrentLogFile();
        // While the log is off there is no object to ask, and the empty path stands for that
        // state.
        return log ? static_cast<TLogFile*>(log.Get())->FileName() : QString();
    }

    QTemporaryDir dir_;
    QTemporaryDir registryDir_;
    // Source of the "[05.03.2024 14:07:09]" stamp that the expected texts repeat.
    platform::ScopedClock clock_{platform::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0)};
};

TEST_F(AppLogTest, EntryIsTheStampLineThenTheTextInWindows1250)
{
    const QString path = Path(QStringLiteral("log.txt"));
    OpenLogFile(path);
    WriteToLogFile(QStringLiteral("Zażółć gęślą jaźń"));
    WriteToLogFile(QStringLiteral("dwie\r\nlinie"));

    // Bytes are compared, not decoded text, so a wrong encoding or a bare "\n" at the end of a
    // line would show. The line break inside the second entry passes through unchanged and gets no
    // stamp of its own.
    const QByteArray expected = QByteArray("[05.03.2024 14:07:09]\r\n") + platform::EncodeCp1250(u"Zażółć gęślą jaźń")
        + "\r\n[05.03.2024 14:07:09]\r\ndwie\r\nlinie\r\n";
    EXPECT_EQ(ReadFile(path), expected);
    // One byte, 0xBF, where UTF-8 would need two; this guards the helper that builds the expected
    // text above.
    EXPECT_EQ(platform::EncodeCp1250(u"ż").toHex(), "bf");
}

TEST_F(AppLogTest, MidnightKeepsTheTimeInTheStamp)
{
    // Overrides the fixture's clock for this test. The date has no time part, a case in which a
    // general date format may leave the time out.
    platform::ScopedClock midnight(platform::EncodeDate(2024, 1, 2));
    const QString path = Path(QStringLiteral("log.txt"));
    OpenLogFile(path)->Add(QStringLiteral("x"));
    EXPECT_EQ(ReadFile(path), "[02.01.2024 00:00:00]\r\nx\r\n");
}

TEST_F(AppLogTest, ExistingFileIsContinuedAndMissingFoldersAreMade)
{
    const QString existing = Path(QStringLiteral("old.txt"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier run\r\n");
    }
    OpenLogFile(existing)->Add(QStringLiteral("next"));
    EXPECT_EQ(ReadFile(existing), "earlier run\r\n[05.03.2024 14:07:09]\r\nnext\r\n");

    const QString nested = Path(QStringLiteral("a/b/c/log.txt"));
    auto log = OpenLogFile(nested);
    // The folders and the file appear with the first entry, so a wrong path is noticed on writing
    // and not on opening.
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("a")))) << "opening touches no file";
    log->Add(QStringLiteral("first"));
    EXPECT_EQ(ReadFile(nested), "[05.03.2024 14:07:09]\r\nfirst\r\n");
}

TEST_F(AppLogTest, FileThatCannotBeCreatedRaisesInOutError)
{
    // A plain file stands where a folder would be needed, so creating "sub" below it fails
    // whatever the user's rights are.
    const QString blocker = Path(QStringLiteral("file"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    OpenLogFile(blocker + QStringLiteral("/sub/log.txt"));
    // Caught by hand because both the code and the message are checked.
    try {
        WriteToLogFile(QStringLiteral("x"));
        FAIL() << "a file below a plain file cannot be created";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), platform::ERROR_PATH_NOT_FOUND);
        EXPECT_EQ(e.Message(), u"Invalid filename");
    }
    EXPECT_THROW(OpenLogFile(dir_.path())->Add(QStringLiteral("x")), EInOutError) << "a folder";
}

// Work that must go on (the forms catalogue's update) writes its entries without
// letting a broken log stop it: the failure is named once, in Polish, and the log goes off.
TEST_F(AppLogTest, ALogThatCannotBeWrittenIsNamedOnceAndSwitchedOffWithoutRaising)
{
    const QString blocker = Path(QStringLiteral("plik"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString name = blocker + QStringLiteral("/log.txt");
    OpenLogFile(name);
    // Started after the opening, so the warnings counted below come from the write attempts.
    testsupport::LogCapture capture;
    EXPECT_FALSE(TryWriteToLogFile(QStringLiteral("x")));
    EXPECT_FALSE(CurrentLogFile()) << "switched off";
    // True means that no failure occurred, not that something was written.
    EXPECT_TRUE(TryWriteToLogFile(QStringLiteral("y"))) << "nothing to write while off";
    const QStringList warnings = capture.Texts("fz.core");
    // The second attempt found the log off and did not try the file again, so it added no warning.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(name)) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Nie można zapisać dziennika programu"))) << warnings[0].toStdString();

    // A writable log takes the entry.
    const QString good = Path(QStringLiteral("dobry.txt"));
    // Opening another file switches the log on again after a failure.
    OpenLogFile(good);
    EXPECT_TRUE(TryWriteToLogFile(QStringLiteral("z")));
    EXPECT_EQ(ReadFile(good), "[05.03.2024 14:07:09]\r\nz\r\n");
}

TEST_F(AppLogTest, RelativeNameIsKeptAsAFullPath)
{
    const TLogFile* log = static_cast<TLogFile*>(OpenLogFile(QStringLiteral("sub/../rel.txt")).Get());
    // The name is resolved against the current folder on opening, with ".." worked out, so a later
    // change of folder does not move the log.
    EXPECT_EQ(log->FileName(), QDir::current().absoluteFilePath(QStringLiteral("rel.txt")));
}

TEST_F(AppLogTest, CommandLineSwitchesTheLogOn)
{
    ScopedEnv state("XDG_STATE_HOME", dir_.path().toUtf8());
    const QString given = Path(QStringLiteral("given.txt"));
    const QString other = Path(QStringLiteral("other.txt"));
    const QString defaultPath = Path(QStringLiteral("formularze/") + DefaultName());
    // One leading character of any kind is skipped, then APPLOG= or LOGAPP= must follow in any
    // letter case. So "xApPlOg=" works, while "APPLOG=" loses its A and fails, and "/APPLOG" lacks
    // the equals sign. The first match wins, and an empty value selects the default file.
    const struct
    {
        QStringList args;
        QString file; // empty: the log stays off
    } cases[] = {
        {{QStringLiteral("-logapp=") + given}, given},
        {{QStringLiteral("/APPLOG=")}, defaultPath},
        {{QStringLiteral("xApPlOg=") + given, QStringLiteral("/APPLOG=") + other}, given},
        {{QStringLiteral("/O=doc.xml"), QStringLiteral("/LOGAPP=") + other}, other},
        {{QStringLiteral("APPLOG=") + given}, QString()},
        {{QStringLiteral("/APPLOG")}, QString()},
        {{QStringLiteral("/APPLOG=") + given, QStringLiteral("/LOGAPP=") + other}, given},
        {{}, QString()},
    };
    for (const auto& c : cases) {
        // Without the reset a row that leaves the log off would still see the file of the row
        // before.
        ResetAppLog();
        InitAppLog(c.args);
        EXPECT_EQ(LogPath(), c.file) << c.args.join(u' ').toStdString();
    }
}

TEST_F(AppLogTest, DefaultFileLiesInTheUsersStateFolder)
{
    {
        // An empty variable has to count as unset, which sends the search on to HOME.
        ScopedEnv state("XDG_STATE_HOME", QByteArray());
        ScopedEnv home("HOME", dir_.path().toUtf8());
        InitAppLog({QStringLiteral("/APPLOG=")});
        WriteToLogFile(QStringLiteral("start"));
    }
    const QString expected = Path(QStringLiteral(".local/state/formularze/") + DefaultName());
    // Both variables are restored by now, so the path must have been settled while they were set.
    EXPECT_EQ(LogPath(), expected);
    EXPECT_EQ(ReadFile(expected), "[05.03.2024 14:07:09]\r\nstart\r\n");

    // $XDG_STATE_HOME wins; the application-data folder of the shell folders no longer
    // decides where the log goes.
    ResetAppLog();
    // Cached folders would hide the new settings from the second half of the test.
    ResetFileUtils();
    // Puts an AppData folder into the private registry as a rival, so the result shows which
    // source is followed.
    QFile hive(registryDir_.path() + QStringLiteral("/user.reg"));
    ASSERT_TRUE(hive.open(QIODevice::WriteOnly));
    hive.write("Windows Registry Editor Version 5.00\n\n"
               "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders]\n"
               "\"AppData\"=\""
               + Path(QStringLiteral("Dane aplikacji")).toUtf8() + "\"\n");
    hive.close();
    ScopedEnv state("XDG_STATE_HOME", Path(QStringLiteral("stan")).toUtf8());
    InitAppLog({QStringLiteral("-LOGAPP=")});
    EXPECT_EQ(LogPath(), Path(QStringLiteral("stan/formularze/") + DefaultName()));
}

TEST_F(AppLogTest, WritingWhileOffDoesNothing)
{
    EXPECT_FALSE(CurrentLogFile());
    WriteToLogFile(QStringLiteral("x"));
    WriteToLogFileFmt(QStringLiteral("%s"), {QStringLiteral("x")});
    // No file may appear, not even an empty one.
    EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}

TEST_F(AppLogTest, FormatFillsTheDirectives)
{
    const QString path = Path(QStringLiteral("log.txt"));
    OpenLogFile(path);
    WriteToLogFileFmt(QStringLiteral("TVovuVOZOviagerFeedBack.SaveData(Path:%s)"), {QStringLiteral("a/b")});
    // "%%" prints a percent sign and takes no argument, so 42, "x" and true go to the other three
    // directives. Directive letters may be capitals, and a boolean comes out as "True".
    WriteToLogFileFmt(QStringLiteral("%d%% %S=%s"), {42, QStringLiteral("x"), true});
    EXPECT_EQ(ReadFile(path),
              "[05.03.2024 14:07:09]\r\nTVovuVOZOviagerFeedBack.SaveData(Path:a/b)\r\n"
              "[05.03.2024 14:07:09]\r\n42% x=True\r\n");
}

// The log is off after SetUp, so the format has to be worked out before asking whether there is
// anything to write to. A bad format thus shows up even in runs without a log.
TEST_F(AppLogTest, BadFormatRaisesAlsoWhileOff)
{
    // With one text argument these fail in turn: a number directive given text, a second directive
    // with no argument left, a hexadecimal one given text, and a percent sign with nothing after
    // it.
    const char* formats[] = {"%d", "%s %s", "%x", "50%"};
    for (const char* format : formats) {
        FZ_ROW(format);
        EXPECT_EQ(MessageOf<platform::EConvertError>(
                      [&] { WriteToLogFileFmt(QString::fromUtf8(format), {QStringLiteral("text")}); }),
                  QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
    }
}

} // namespace
