/*
 * Tests the file layer on real files: replacing a file whole, reading and writing through
 * descriptors, stamps, kinds, folder listings, private folders and locks. The FileIOTest cases
 * work in a temporary folder of their own; they prepare files mostly through Qt, call the platform
 * function, and then look at the outcome again through Qt, so a mistake isn't hidden by reading
 * back with the same code. After replacements the whole list of names is compared, which catches a
 * temporary file left behind. The lock time-out is shared by the process, so tests that shorten it
 * set it back with zero.
 */
#include "platform/os/fileio.h"
#include "tests/support/testkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// The mode bits of a file as the system shows them (0755 ...).
int Mode(const QString& path)
{
    const QFileDevice::Permissions p = QFileInfo(path).permissions();
    // The order is that of the octal digits, owner first and read, write, execute in each, because
    // the loop pushes the first entry to the highest bit. With ReadOwner, WriteOwner and ReadGroup
    // set, the nine steps build 110 100 000, which is 0640.
    const QFileDevice::Permission bits[] = {QFile::ReadOwner, QFile::WriteOwner, QFile::ExeOwner,
                                            QFile::ReadGroup, QFile::WriteGroup, QFile::ExeGroup,
                                            QFile::ReadOther, QFile::WriteOther, QFile::ExeOther};
    int mode = 0;
    for (const QFileDevice::Permission bit : bits)
        mode = (mode << 1) | (p.testFlag(bit) ? 1 : 0);
    return mode;
}

// Googletest builds a new fixture object for each test, so dir_ starts empty and is deleted with
// its content when the test ends.
class FileIOTest : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return dir_.path() + u'/' + name; }

    // A file that can't be opened reads as "<missing>", so a comparison tells it from a file that
    // is there but empty.
    QByteArray Read(const QString& name) const
    {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Truncates and writes in place, so an existing file keeps its inode, unlike with ReplaceFile.
    // The QFile closes on return, which puts the bytes in the file before the next call looks at
    // it. A failed ASSERT here leaves only this helper; the test itself goes on.
    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // Hidden entries are listed too, so that a leftover whose name starts with a dot would still
    // show.
    QStringList Names() const
    {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir dir_;
};

// Works on the text alone, so no such files need to exist. The drive letter stays, and two
// backslashes become two slashes rather than being merged into one.
TEST(NativePath, TurnsEveryBackslashIntoASlash)
{
    EXPECT_EQ(NativePath(QStringLiteral("C:\\Formularze\\a b\\x.ini")), QStringLiteral("C:/Formularze/a b/x.ini"));
    EXPECT_EQ(NativePath(QStringLiteral("/already/fine")), QStringLiteral("/already/fine"));
    EXPECT_EQ(NativePath(QStringLiteral("\\\\")), QStringLiteral("//"));
}

TEST_F(FileIOTest, ReplaceFileWritesTheModeAndTimeAndLeavesNoTemporaryFile)
{
    // The uneven nanoseconds show a loss of precision: a time cut to microseconds would come back
    // ending in 123456000, one cut to seconds in nine zeros.
    const int64_t mtime = int64_t(1700000000) * 1000000000 + 123456789;
    const QByteArray bytes(100000, 'x');
    ASSERT_EQ(ReplaceFile(Path("a.txt"), bytes, 0640, mtime), 0);
    EXPECT_EQ(Read("a.txt"), bytes);
    EXPECT_EQ(Mode(Path("a.txt")), 0640);
    EXPECT_EQ(FileStamp(Path("a.txt")).mtimeNs, mtime);
    EXPECT_EQ(Names(), QStringList{"a.txt"});
}

TEST_F(FileIOTest, ReplaceFileSwapsTheFileSoThatAnOpenReaderKeepsTheOldText)
{
    Write("a.txt", "old");
    // Opened before the replacement, so this descriptor stays with the old inode after the name
    // has moved to the new one.
    const int reader = OpenFile(Path("a.txt"), TOpenMode::Read);
    ASSERT_GE(reader, 0);
    const TFileStamp before = FileStampOf(reader);
    ASSERT_EQ(ReplaceFile(Path("a.txt"), "new text", 0600), 0);

    QByteArray seen;
    ASSERT_TRUE(ReadAllAt0(reader, seen));
    EXPECT_EQ(seen, "old");
    EXPECT_FALSE(IsSameFile(reader, Path("a.txt")));
    // The inodes must be compared while the reader is still open: once the last descriptor is
    // closed, the system may give the old number to a new file.
    EXPECT_NE(FileStamp(Path("a.txt")).inode, before.inode);
    EXPECT_TRUE(CloseFile(reader));
    EXPECT_EQ(Read("a.txt"), "new text");
}

TEST_F(FileIOTest, ReplaceFileReportsTheFailureAndLeavesTheFolderAsItWas)
{
    // The temporary file is made beside the target, so a missing folder already fails the first
    // step.
    EXPECT_EQ(ReplaceFile(Path("missing/a.txt"), "x", 0600), ENOENT);
    // A folder in the way of the name: the rename fails after the text was written.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("taken"));
    QFile(Path("taken/inner")).open(QIODevice::WriteOnly);
    // Only a non-zero result is asked for, not a certain code. The list of names after it shows
    // that the temporary file was removed when the rename failed.
    EXPECT_NE(ReplaceFile(Path("taken"), "x", 0600), 0);
    EXPECT_EQ(Names(), QStringList{"taken"});
}

TEST_F(FileIOTest, AWriteBeyondTheFileSizeLimitFailsTheReplaceInsteadOfTheProcess)
{
    Write("a.txt", "old");
    // The child must leave through _exit on every path. A plain return would run the fixture's
    // destructor there and delete the temporary folder while the parent still needs it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The limit only in the child: the test's own process writes on.
        const rlimit limit{1024, 1024};
        // The exit codes keep the cases apart: 2 when the limit couldn't be set, 1 when the
        // replace gave another result than EFBIG, 0 when all went as expected.
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(2);
        // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends a process by default. With the
        // signal ignored, the write fails with EFBIG instead, and the 4096 bytes against a limit
        // of 1024 become an ordinary error.
        IgnoreFileSizeSignal();
        _exit(ReplaceFile(Path("a.txt"), QByteArray(4096, 'x'), 0600) == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Checked before the exit code, since WEXITSTATUS means something only for a child that exited
    // by itself.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read("a.txt"), QByteArray("old"));
    EXPECT_EQ(Names(), QStringList{"a.txt"}) << "no temporary file is left";
}

TEST_F(FileIOTest, ReplaceFileNeverWritesThroughALink)
{
    Write("target.txt", "kept");
    ASSERT_TRUE(QFile::link(Path("target.txt"), Path("link.txt")));
    // The rename puts the new file at the link's own name, so the link is gone afterwards and its
    // target is untouched.
    ASSERT_EQ(ReplaceFile(Path("link.txt"), "new", 0600), 0);
    EXPECT_EQ(Read("target.txt"), "kept");
    // With false the link isn't followed. Following it would give File for a link to target.txt as
    // well, and the check would prove nothing.
    EXPECT_EQ(FileKind(Path("link.txt"), false), TFileKind::File);
}

TEST_F(FileIOTest, AReplacementWrittenInPiecesShowsOnlyOnceCommitted)
{
    Write("a.txt", "old");
    {
        // The inner block ends this object's life without a Commit, so its destructor has to
        // remove the temporary file and leave a.txt alone.
        TFileReplacement dropped(Path("a.txt"), 0600);
        ASSERT_TRUE(dropped.Write("never shown"));
        EXPECT_EQ(Names().size(), 2); // the temporary file beside the name
    }
    EXPECT_EQ(Read("a.txt"), "old");
    EXPECT_EQ(Names(), QStringList{"a.txt"});

    const int64_t mtime = int64_t(1600000000) * 1000000000 + 5;
    TFileReplacement replacement(Path("a.txt"), 0640);
    ASSERT_TRUE(replacement.Write("head,"));
    ASSERT_TRUE(replacement.Write(QByteArray(200000, 'x')));
    // Counts the bytes of both writes: 5 for "head," and 200000 after it. The name still shows the
    // old text at this point.
    EXPECT_EQ(replacement.Size(), 200005);
    EXPECT_EQ(Read("a.txt"), "old");
    ASSERT_EQ(replacement.Commit(mtime), 0);
    EXPECT_EQ(Read("a.txt"), "head," + QByteArray(200000, 'x'));
    EXPECT_EQ(Mode(Path("a.txt")), 0640);
    EXPECT_EQ(FileStamp(Path("a.txt")).mtimeNs, mtime);
    EXPECT_EQ(Names(), QStringList{"a.txt"});
    // Over: nothing more is written.
    EXPECT_FALSE(replacement.Write("late"));
    EXPECT_NE(replacement.Commit(), 0);
    EXPECT_EQ(Read("a.txt"), "head," + QByteArray(200000, 'x'));
}

TEST_F(FileIOTest, AReplacementThatCannotStartFailsEveryStepWithTheFirstError)
{
    // A constructor can't return an error, so the object keeps it. Write then answers false, and
    // Commit gives the same ENOENT instead of an error of its own.
    TFileReplacement replacement(Path("missing/a.txt"), 0600);
    EXPECT_EQ(replacement.Error(), ENOENT);
    EXPECT_FALSE(replacement.Write("x"));
    EXPECT_EQ(replacement.Commit(), ENOENT);
    EXPECT_TRUE(Names().isEmpty());
}

TEST_F(FileIOTest, AReplaceRemovesTheStaleTemporaryFilesOfItsFileOnly)
{
    Write("a.txt", "old");
    // Left by writers killed while replacing: nobody holds them.
    Write("a.txt.tmp-Ab12Cd", "stale");
    Write("a.txt.tmp-zzzzzz", "stale");
    // Not temporary files of a.txt: another file's, a look-alike, the user's own.
    Write("b.txt.tmp-Ab12Cd", "b's");
    // Five and seven characters after the dash, where the stale names above have six: the length
    // has to match exactly for a file to be removed.
    Write("a.txt.tmp-Ab12C", "short");
    Write("a.txt.tmp-Ab12Cd7", "long");
    Write("a.txt.backup", "user's");
    // A writer that is alive holds its temporary file locked.
    TFileReplacement live(Path("a.txt"), 0600);
    ASSERT_EQ(live.Error(), 0);
    ASSERT_TRUE(live.Write("live"));

    // The live writer's temporary file has the same kind of name as the stale ones, so only its
    // lock saves it from this clean-up.
    ASSERT_EQ(ReplaceFile(Path("a.txt"), "new", 0600), 0);
    EXPECT_EQ(Read("a.txt"), "new");
    QStringList left = Names();
    left.removeAll(QStringLiteral("a.txt"));
    EXPECT_EQ(left.size(), 5) << left.join(u' ').toStdString(); // the four others and the live one
    EXPECT_FALSE(left.contains(QStringLiteral("a.txt.tmp-Ab12Cd")));
    EXPECT_FALSE(left.contains(QStringLiteral("a.txt.tmp-zzzzzz")));
    EXPECT_TRUE(left.contains(QStringLiteral("b.txt.tmp-Ab12Cd")));
    EXPECT_TRUE(left.contains(QStringLiteral("a.txt.backup")));

    // The live writer was not disturbed: its commit still lands.
    ASSERT_EQ(live.Commit(), 0);
    // The last commit wins: "live" takes the place of the "new" that was put there in between.
    EXPECT_EQ(Read("a.txt"), "live");
}

TEST_F(FileIOTest, ModeForReplacingKeepsTheFilesModeOrGivesTheModeOfANewFile)
{
    Write("a.txt", "x");
    ASSERT_TRUE(QFile::setPermissions(Path("a.txt"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    EXPECT_EQ(ModeForReplacing(Path("a.txt")), 0640u);
    // A file that does not exist yet gets what creating it gives (the umask applies).
    const int fd = OpenFile(Path("made.txt"), TOpenMode::ReadWriteCreate);
    ASSERT_GE(fd, 0);
    CloseFile(fd);
    // The expected mode is read from a file just created rather than written as a number, so the
    // test holds under whatever umask it runs with.
    EXPECT_EQ(ModeForReplacing(Path("new.txt")), uint32_t(Mode(Path("made.txt"))));
}

TEST_F(FileIOTest, WriteAllWritesEveryPartAtThePositionOrAtAnOffset)
{
    const int fd = OpenFile(Path("w.bin"), TOpenMode::ReadWriteCreate);
    ASSERT_GE(fd, 0);
    // More parts than one system call takes.
    std::vector<QByteArrayView> parts;
    // The views don't own their bytes, so this array has to outlive the calls to WriteAll. Linux
    // takes at most 1024 parts in one vectored write, so 3000 parts would need three.
    const QByteArray piece("abc");
    for (int i = 0; i < 3000; ++i)
        parts.push_back(piece);
    // An empty part at the end must be passed over, not taken for a write that makes no progress.
    parts.push_back(QByteArrayView());
    ASSERT_TRUE(WriteAll(fd, parts));
    // Overwrites bytes 1 and 2 while the descriptor's position stays at 9000, the end of the
    // parts. The "!" then lands there, and the file has 9001 bytes starting with "aXYabc".
    ASSERT_TRUE(WriteAll(fd, QByteArrayView("XY"), 1));
    ASSERT_TRUE(WriteAll(fd, QByteArrayView("!"))); // the position is unchanged by the offset write
    EXPECT_TRUE(CloseFile(fd));

    QByteArray expected = piece.repeated(3000) + '!';
    expected.replace(1, 2, "XY");
    EXPECT_EQ(Read("w.bin"), expected);
}

TEST_F(FileIOTest, WriteAllReportsABadDescriptor)
{
    // Cleared first, so that EBADF can only come from the call below.
    errno = 0;
    EXPECT_FALSE(WriteAll(-1, QByteArrayView("x")));
    EXPECT_EQ(errno, EBADF);
    EXPECT_TRUE(WriteAll(-1, QByteArrayView())); // nothing to write
}

TEST_F(FileIOTest, ReadAtAndTruncateWorkOnTheOpenFile)
{
    Write("r.txt", "0123456789");
    const int fd = OpenFile(Path("r.txt"), TOpenMode::ReadWrite);
    ASSERT_GE(fd, 0);
    char buffer[4] = {};
    // Four bytes from offset 6 of ten are the last four. Offset 20 lies past the end, which gives
    // 0 bytes and not an error.
    EXPECT_EQ(ReadAt(fd, buffer, 4, 6), 4);
    EXPECT_EQ(QByteArray(buffer, 4), "6789");
    EXPECT_EQ(ReadAt(fd, buffer, 4, 20), 0);
    // Whether reserving changes the visible size doesn't matter here, as the file is cut to three
    // bytes right after it.
    EXPECT_TRUE(ReserveFileSpace(fd, 4096));
    EXPECT_TRUE(TruncateFile(fd, 3));
    QByteArray all;
    EXPECT_TRUE(ReadAllAt0(fd, all));
    EXPECT_EQ(all, "012");
    EXPECT_TRUE(CloseFile(fd));
}

TEST_F(FileIOTest, OpenFileCreatesOnlyWhenAsked)
{
    EXPECT_LT(OpenFile(Path("none.txt"), TOpenMode::ReadWrite), 0);
    EXPECT_EQ(errno, ENOENT);
    // Both passes use the same file, and their order matters. The first creates it with "ab" and
    // the second appends, giving "abab". The other way round, the read-write pass would write over
    // the first two bytes and leave "ab".
    for (const TOpenMode mode : {TOpenMode::ReadWriteCreate, TOpenMode::AppendCreate}) {
        const int fd = OpenFile(Path("made.txt"), mode);
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(WriteAll(fd, QByteArrayView("ab")));
        EXPECT_TRUE(CloseFile(fd));
    }
    // Append adds to the end; read-write starts at the beginning.
    EXPECT_EQ(Read("made.txt"), "abab");
    EXPECT_TRUE(RemoveFile(Path("made.txt")));
    EXPECT_FALSE(RemoveFile(Path("made.txt")));
}

TEST_F(FileIOTest, TheStampFollowsTheContentAndTheFile)
{
    EXPECT_FALSE(FileStamp(Path("s.txt")).exists);
    Write("s.txt", "one");
    const TFileStamp first = FileStamp(Path("s.txt"));
    EXPECT_TRUE(first.exists);
    EXPECT_EQ(first.size, 3);
    const int fd = OpenFile(Path("s.txt"), TOpenMode::Read);
    // Taken through the descriptor and through the path, the stamps must be equal, or a caller
    // couldn't compare one kind with the other.
    EXPECT_EQ(FileStampOf(fd), first);
    EXPECT_TRUE(IsSameFile(fd, Path("s.txt")));
    CloseFile(fd);
    // The file is rewritten in place and keeps its inode. The size goes from 3 to 5, so the stamps
    // differ even if both writes fall within one tick of the file system's clock.
    Write("s.txt", "three");
    EXPECT_NE(FileStamp(Path("s.txt")), first);
    EXPECT_FALSE(FileStampOf(-1).exists);
}

TEST_F(FileIOTest, ModificationTimeIsSetWithoutTouchingTheContent)
{
    Write("t.txt", "same");
    const TFileStamp before = FileStamp(Path("t.txt"));
    // The last value is 1.5 seconds before 1970. The system wants nanoseconds from 0 to 999999999,
    // so it has to be split as -2 seconds and 500000000; plain C++ division would give -1 and
    // -500000000.
    for (const int64_t mtime :
         {int64_t(1700000000) * 1000000000 + 987654321, before.mtimeNs + 1000000000, int64_t(-1500000000)}) {
        ASSERT_TRUE(SetFileModificationTime(Path("t.txt"), mtime)) << mtime;
        const TFileStamp after = FileStamp(Path("t.txt"));
        EXPECT_EQ(after.mtimeNs, mtime);
        // The same inode shows that the time was set on the file itself and not by putting a new
        // file in its place.
        EXPECT_EQ(after.inode, before.inode);
        EXPECT_EQ(after.size, before.size);
    }
    EXPECT_EQ(Read("t.txt"), "same");
    // Through a link the file itself changes.
    ASSERT_TRUE(QFile::link(Path("t.txt"), Path("link")));
    // Zero is a time like another here, the start of 1970, and not a sign for "leave it as it is".
    ASSERT_TRUE(SetFileModificationTime(Path("link"), 0));
    EXPECT_EQ(FileStamp(Path("t.txt")).mtimeNs, 0);
    EXPECT_FALSE(SetFileModificationTime(Path("none.txt"), 0));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(FileIOTest, FileKindTellsFilesFoldersAndLinks)
{
    Write("f", "x");
    QDir(dir_.path()).mkdir("d");
    QFile::link(Path("d"), Path("l"));
    const struct
    {
        const char* name;
        bool follow;
        TFileKind kind;
    } rows[] = {
        {"f", true, TFileKind::File},  {"d", true, TFileKind::Folder},  {"l", true, TFileKind::Folder},
        {"l", false, TFileKind::Link}, {"none", true, TFileKind::None}, {"", true, TFileKind::None},
    };
    for (const auto& row : rows) {
        FZ_ROW(row.name);
        // The empty name is passed as an empty path. Path("") would name the temporary folder
        // itself and give Folder instead of None.
        EXPECT_EQ(FileKind(*row.name ? Path(row.name) : QString(), row.follow), row.kind);
    }
    EXPECT_TRUE(IsOwnRegularFile(Path("f")));
    EXPECT_FALSE(IsOwnRegularFile(Path("d")));
}

TEST_F(FileIOTest, FolderNamesAreWhatQtListsWithoutLookingAtTheEntries)
{
    Write("plik.KOR", "x");
    Write(".ukryty", "x");
    Write("Zażółć.txt", "x");
    QDir(dir_.path()).mkdir("folder");
    QFile::link(Path("brak"), Path("zerwany")); // a link leading nowhere is still a name
    // A name that is not UTF-8 is left out, as Qt leaves it out.
    const QByteArray invalid = QFile::encodeName(dir_.path()) + "/z\xff.kor";
    // Made with the system call, because a QString can't carry the lone byte 0xff through to a
    // file name.
    const int fd = ::open(invalid.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);

    QStringList names;
    // The system gives the names in no fixed order, so they are sorted before the comparison with
    // Qt's sorted list.
    ASSERT_TRUE(ForEachFolderName(dir_.path(), [&](const QString& name) { names.append(name); }));
    names.sort();
    // QDir::System is needed for the link that leads nowhere; without it Qt leaves such links out
    // and the lists would differ.
    const QStringList qt =
        QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(names, qt);
    EXPECT_EQ(names.size(), 5);

    errno = 0;
    // The callback fails the test if it is called at all: a folder that can't be read must give no
    // names.
    EXPECT_FALSE(ForEachFolderName(Path("brak"), [](const QString&) { ADD_FAILURE(); }));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(ForEachFolderName(Path("plik.KOR"), [](const QString&) { ADD_FAILURE(); }));
}

TEST_F(FileIOTest, PrivateFolderIsMadeClosedAndAnOpenOneIsNarrowed)
{
    ASSERT_TRUE(MakePrivateFolder(Path("p")));
    EXPECT_EQ(Mode(Path("p")), 0700);
    EXPECT_TRUE(IsPrivateFolder(Path("p")));

    QDir(dir_.path()).mkdir("open");
    // Set explicitly, because the mode mkdir gives depends on the umask. Owner and group get 7 and
    // others 4, which makes 0774.
    QFile::setPermissions(Path("open"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
                              | QFile::ExeGroup | QFile::ReadOther);
    EXPECT_FALSE(IsPrivateFolder(Path("open")));
    EXPECT_EQ(Mode(Path("open")), 0774); // the check changes nothing
    EXPECT_TRUE(MakePrivateFolder(Path("open")));
    EXPECT_TRUE(IsPrivateFolder(Path("open")));
    EXPECT_EQ(Mode(Path("open")), 0700);
}

TEST_F(FileIOTest, PrivateFolderRefusesLinksFilesAndMissingParents)
{
    ASSERT_TRUE(MakePrivateFolder(Path("real")));
    // The link leads to a folder that is private, so it can be refused only by looking at the link
    // itself and not at what it leads to.
    ASSERT_TRUE(QFile::link(Path("real"), Path("link")));
    Write("file", "x");
    // For "missing/p" the parent doesn't exist. It must not be created on the way, so the call
    // fails.
    for (const char* name : {"link", "file", "missing/p"}) {
        FZ_ROW(name);
        EXPECT_FALSE(MakePrivateFolder(Path(name)));
        EXPECT_FALSE(IsPrivateFolder(Path(name)));
    }
    EXPECT_FALSE(MakePrivateFolder(QString()));
}

TEST_F(FileIOTest, UniquePrivateFoldersAreFreshEachTime)
{
    // The six X are the part that is filled in, so one template gives two different folders. A
    // failure comes back as an empty name.
    const QString a = MakeUniquePrivateFolder(Path("u-XXXXXX"));
    const QString b = MakeUniquePrivateFolder(Path("u-XXXXXX"));
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(IsPrivateFolder(a));
    EXPECT_TRUE(MakeUniquePrivateFolder(Path("missing/u-XXXXXX")).isEmpty());
}

// The locks must belong to the opening of the file and not to the process. With classic fcntl
// record locks, which a process never holds against itself, b would get its exclusive lock while a
// is still open.
TEST_F(FileIOTest, TwoOpeningsInOneProcessExcludeEachOther)
{
    Write("l.txt", "x");
    const int a = OpenFile(Path("l.txt"), TOpenMode::ReadWrite);
    const int b = OpenFile(Path("l.txt"), TOpenMode::ReadWrite);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_TRUE(TryLockFile(a, TLockKind::Shared));
    EXPECT_TRUE(TryLockFile(b, TLockKind::Shared));
    // b asks to turn its own shared lock into an exclusive one; the shared lock of a stands in the
    // way until a is closed.
    EXPECT_FALSE(TryLockFile(b, TLockKind::Exclusive));
    CloseFile(a); // closing gives the lock up
    EXPECT_TRUE(TryLockFile(b, TLockKind::Exclusive));
    const int c = OpenFile(Path("l.txt"), TOpenMode::Read);
    EXPECT_FALSE(TryLockFile(c, TLockKind::Shared));
    CloseFile(b);
    // This call waits, so b must be closed before it: the lock could only be given up by this same
    // thread, which would be stuck here.
    EXPECT_TRUE(WaitLockFile(c, TLockKind::Shared));
    CloseFile(c);
}

TEST_F(FileIOTest, ATimedLockGivesUpAfterTheTimeOut)
{
    Write("l.txt", "x");
    const int holder = OpenFile(Path("l.txt"), TOpenMode::ReadWrite);
    const int waiter = OpenFile(Path("l.txt"), TOpenMode::ReadWrite);
    ASSERT_TRUE(TryLockFile(holder, TLockKind::Exclusive));
    SetLockTimeout(200ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(LockFileWithinTimeout(waiter, TLockKind::Shared));
    EXPECT_EQ(errno, EAGAIN);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 200ms);
    // Wide enough for a slow machine, yet well below the default of five seconds, so it also shows
    // that the shortened time was used.
    EXPECT_LT(waited, 2s);
    CloseFile(holder);
    EXPECT_TRUE(LockFileWithinTimeout(waiter, TLockKind::Exclusive));
    CloseFile(waiter);
    // The setting outlives this test, and the LockTimeout test expects the default when it starts.
    SetLockTimeout(0ms);
}

TEST(LockTimeout, IsFiveSecondsUntilATestShortensIt)
{
    // The retry step follows the time-out: 100 ms for 5000 ms, and 20 ms for 200 ms, so a short
    // wait still gets several tries. Zero brings the default back.
    EXPECT_EQ(LockTimeout(), 5000ms);
    EXPECT_EQ(LockRetryStep(), 100ms);
    SetLockTimeout(200ms);
    EXPECT_EQ(LockTimeout(), 200ms);
    EXPECT_EQ(LockRetryStep(), 20ms);
    SetLockTimeout(0ms);
    EXPECT_EQ(LockTimeout(), 5000ms);
}

} // namespace
