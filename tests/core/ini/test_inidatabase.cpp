/*
 * Drives an INI-backed table store through its public calls and checks the exact bytes, message
 * boxes, locks and recovery copies that result. A fixture gives each test its own temporary folder
 * for data, recovery copies and registry hives, and replaces the user interface with a recording
 * one. Tests write through one database object, save with UpdateFiles or Flush, and often open a
 * second object to see what really reached the disk. Saves are made to fail by a plain file in the
 * way of the data folder, a file size limit or a lock held elsewhere. Answers to questions have to
 * be queued before the save that asks them, and the process-wide settings a test changes are put
 * back in TearDown.
 */
#include "core/ini/inidatabase.h"

#include "core/files/fileutils.h"
#include "core/ini/fastinifile.h"
#include "core/ini/inisubdata.h"
#include "core/registry/reginifile.h"
#include "core/registry/registry.h"
#include "platform/os/fileio.h"
#include "platform/os/regstore.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/currency.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"
#include "tests/core/ini/generations.h"
#include "tests/support/crashsafety.h"
#include "tests/support/recording_ui.h"
#include "tests/support/testkit.h"

#include <cerrno>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using core::IIniRecord;
using core::IIniSubData;
using core::TFastMemIniFile;
using core::TINIDataBase;
using platform::Currency;
using platform::IntfPtr;
using platform::TStringList;
using testsupport::MessageOf;

// These three bytes are prepended to the expected file contents, so a comparison of a whole file
// also fails when the mark is lost or written twice.
const QByteArray kDbBom("\xEF\xBB\xBF");
const QString kTable = QStringLiteral("tabela.dta");
const QString kSection = QStringLiteral("Sekcja");

// The recording fake, with a hook that runs when the next message box opens (what
// the user might do before answering).
class HookedUI : public testsupport::RecordingUI
{
public:
    // Empty means no hook. It has to be set before the call that opens the box, since nothing else
    // triggers it.
    std::function<void()> BeforeNextBox;

    int MessageBox(const QString& Text, const QString& Caption, uint32_t Flags) override
    {
        // The member is emptied before the hook is called, so it runs for one box only, and a hook
        // that installs a successor does not have it wiped on return. It runs before the answer is
        // handed back, so whatever it changes is already in place when the caller acts on that
        // answer.
        if (BeforeNextBox)
            std::exchange(BeforeNextBox, nullptr)();
        return RecordingUI::MessageBox(Text, Caption, Flags);
    }
};

// An exclusive lock on a table file, held as another program holds it: on the lock
// file beside it, which saves never replace.
class ForeignLock
{
public:
    // The lock file is created when it does not exist, so a table that was never saved can be
    // locked too, but its folder has to be there. Failure is not raised: callers check Locked().
    explicit ForeignLock(const QString& FileName)
        : fd_(platform::OpenFile(FileName + QStringLiteral(".lock"), platform::TOpenMode::ReadWriteCreate))
    {
        locked_ = fd_ >= 0 && platform::TryLockFile(fd_, platform::TLockKind::Exclusive);
    }
    ~ForeignLock()
    {
        // Closing the descriptor also gives the lock back, so the lifetime of the object is the
        // lifetime of the lock.
        if (fd_ >= 0)
            platform::CloseFile(fd_);
    }
    bool Locked() const { return locked_; }

private:
    int fd_;
    bool locked_ = false;
};

// Probes by taking the lock and dropping it again: the temporary object dies at the end of the
// return statement, so the probe leaves no lock behind, though it may leave a lock file. It runs
// in the same process as the database, so it can see a conflict only because the locks belong to
// an open file and not to the process. It also answers false when the lock file cannot be opened.
bool CanLockExclusively(const QString& FileName)
{
    return ForeignLock(FileName).Locked();
}

// While it lives, a write that would take a file past Limit bytes fails (EFBIG), as
// on a full disk; the signal such a write raises is ignored meanwhile.
class FileSizeLimit
{
public:
    // The limit applies to the whole process, so an object of this type should live just around
    // the save under test. Callers check Active() first, as a limit that was not set would let the
    // write succeed.
    explicit FileSizeLimit(rlim_t Limit)
    {
        active_ = ::getrlimit(RLIMIT_FSIZE, &old_) == 0;
        // The default action of SIGXFSZ ends the process, so it is ignored before the limit is
        // lowered; the write then returns an error instead.
        handler_ = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = old_;
        // Only the soft limit is lowered. The hard one stays, which lets the destructor raise the
        // soft limit again without special rights.
        limit.rlim_cur = Limit;
        // If the old limit could not be read, the new one is not set, so the destructor never
        // restores a value that was not fetched.
        active_ = active_ && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit goes back first and the signal handler second, so there is no moment when the
        // low limit is in force with the signal's old action.
        if (active_)
            ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, handler_);
    }
    bool Active() const { return active_; }

private:
    struct rlimit old_
    { };
    sighandler_t handler_ = SIG_DFL;
    bool active_ = false;
};

// Uses lstat, so a link is reported with its own mode and not that of its target. The mask drops
// the file type bits: a folder with mode 040700 gives 0700. A path that cannot be examined gives
// -1, which equals no real mode.
int FileModeOf(const QString& Path)
{
    struct stat st
    { };
    return ::lstat(QFile::encodeName(Path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// SetUp makes the data and registry folders but not the one for recovery copies. A test can
// therefore prove that no copy was written just by checking that TempDir() does not exist.
class IniDataBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so tests can take the
        // folders for granted.
        ASSERT_TRUE(dir_.isValid());
        core::ResetDefaultIniFormatSettings();
        ASSERT_TRUE(QDir().mkpath(dir_.filePath(QStringLiteral("reg"))));
        // Both registry folders point into the temporary directory, so registry tables are kept
        // apart from the user's own settings and from other tests.
        platform::SetRegistryFolders(dir_.filePath(QStringLiteral("reg")), dir_.filePath(QStringLiteral("reg")));
        core::ResetHiveRuleCache();
        ASSERT_TRUE(QDir().mkpath(DataDir()));
    }
    // Runs after a failed test body as well. The registry folders and the lock time-out are
    // process-wide, so without this a test that sets a time-out would slow down or change the ones
    // after it.
    void TearDown() override
    {
        core::FreeRaportList();
        platform::SetRegistryFolders(QString(), QString());
        core::ResetHiveRuleCache();
        platform::SetLockTimeout(std::chrono::milliseconds(0));
    }

    // The folder names end in a slash because the tests join table names to them directly and
    // compare them with the text the database returns.
    QString DataDir() const { return dir_.filePath(QStringLiteral("dane")) + u'/'; }
    QString TempDir() const { return dir_.filePath(QStringLiteral("tmp")) + u'/'; }
    // A data folder that cannot be created while the blocker, a plain file, stands
    // where its parent folder should be.
    QString Blocker(const QString& name = QStringLiteral("zablokowane")) const { return dir_.filePath(name); }
    // With the blocker in place the parent of this path is a file, so creating the folder fails;
    // once Unblock has removed it, the same path can be created by the next save.
    QString BlockedDir(const QString& name = QStringLiteral("zablokowane")) const
    {
        return Blocker(name) + QStringLiteral("/dane/");
    }
    // An empty file is enough. A fatal assertion in a helper like this returns from the helper
    // only, and the calling test goes on.
    void Block(const QString& name = QStringLiteral("zablokowane")) const
    {
        QFile f(Blocker(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void Unblock(const QString& name = QStringLiteral("zablokowane")) const
    {
        ASSERT_TRUE(QFile::remove(Blocker(name)));
    }

    // Both folders are set before any table is opened, because a table that is already open keeps
    // its file when the folder changes.
    IntfPtr<TINIDataBase> NewDb(const QString& Dir) const
    {
        IntfPtr<TINIDataBase> db(core::New<TINIDataBase>());
        db->SetDir(Dir);
        db->SetDirTemp(TempDir());
        return db;
    }
    // Flush comes first because it raises a failed save, which then fails the test, whereas
    // releasing the object raises nothing. Tests whose changes cannot be saved call Reset directly
    // instead. The pointer is empty afterwards and can take a new database.
    static void Close(IntfPtr<TINIDataBase>& db)
    {
        db->Flush();
        db.Reset();
    }

    // A file that cannot be opened gives an empty array, the same as an empty file. A check that
    // some text is absent therefore also passes when there is no file at all.
    static QByteArray FileBytes(const QString& FileName)
    {
        QFile f(FileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Replaces the contents in place, without the table's lock, as a program that knows nothing of
    // the locking would. The file is closed, and so flushed, when the helper returns.
    static void WriteFileBytes(const QString& FileName, const QByteArray& Bytes)
    {
        QFile f(FileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Bytes);
    }
    // Opens the table if it is not open yet. The result is null for a table kept in the registry,
    // so callers that use it without a check must name a file table.
    static TFastMemIniFile* File(TINIDataBase& db, const QString& Name)
    {
        return dynamic_cast<TFastMemIniFile*>(db.IniFile(Name));
    }
    static QString FolderOf(const QString& FileName) { return QFileInfo(FileName).path() + u'/'; }

    // Databases are locals of the test bodies, so they are gone before this folder is removed
    // along with its contents.
    QTemporaryDir dir_;
    HookedUI ui_;
};

// --- Tables -----------------------------------------------------------------------

TEST_F(IniDataBaseTest, FileTablesAreUtf8WithByteOrderMark)
{
    auto db = NewDb(DataDir());
    db->WriteString(kTable, kSection, QStringLiteral("Klucz"), QStringLiteral("zażółć"));
    EXPECT_TRUE(db->UpdateFiles(false));
    // The whole file is compared: the mark, CRLF line ends and the empty line closing the section.
    // Encoding shows in the length: the six letters of the value take ten bytes, as four of them
    // need two each.
    EXPECT_EQ(FileBytes(DataDir() + kTable), kDbBom + QStringLiteral("[Sekcja]\r\nKlucz=zażółć\r\n\r\n").toUtf8());
    EXPECT_TRUE(ui_.Boxes.isEmpty());
    EXPECT_FALSE(db->GetTemporaryMode());
    Close(db);
}

TEST_F(IniDataBaseTest, TablesOpenOnFirstUseAndStayOpen)
{
    auto db = NewDb(QString());
    // An empty folder stays empty; no slash is added, which would turn it into the root folder.
    EXPECT_EQ(db->GetDir(), QString());
    // The slash is cut off here to show that SetDir puts it back.
    db->SetDir(DataDir().chopped(1));
    EXPECT_EQ(db->GetDir(), DataDir());

    EXPECT_EQ(db->ReadString(kTable, kSection, QStringLiteral("K"), QStringLiteral("d")), QStringLiteral("d"));
    // Reading a table that does not exist gives the default and must not create the file.
    EXPECT_FALSE(QFile::exists(DataDir() + kTable));
    platform::TCustomIniFile* table = db->IniFile(kTable);
    // Comparing pointers proves that the other spelling finds the object already open. A second
    // object for one file would hold its own copy of the data, and the two would overwrite each
    // other.
    EXPECT_EQ(db->IniFile(QStringLiteral("TABELA.dta")), table);

    // An open table keeps its file when the folder changes.
    db->SetDir(dir_.filePath(QStringLiteral("inne")));
    db->WriteString(kTable, kSection, QStringLiteral("K"), QStringLiteral("v"));
    EXPECT_TRUE(db->UpdateFiles(false));
    EXPECT_TRUE(QFile::exists(DataDir() + kTable));
    EXPECT_EQ(db->IniFile(kTable), table);
    Close(db);
}

// Table names do not tell case apart: a table stored under one spelling of its name is
// found and written under any other, on a file system that tells them apart.
TEST_F(IniDataBaseTest, ATableStoredUnderAnotherCaseIsThatFile)
{
    auto db = NewDb(DataDir());
    db->WriteString(QStringLiteral("D_PiT-37.dta"), kSection, QStringLiteral("K"), QStringLiteral("v"));
    // Closing the database forgets its open tables, so the next one has to find the file by its
    // name on disk and not in memory.
    Close(db);
    ASSERT_TRUE(QFile::exists(DataDir() + QStringLiteral("D_PiT-37.dta")));

    db = NewDb(DataDir());
    EXPECT_EQ(db->ReadString(QStringLiteral("D_PIT-37.dta"), kSection, QStringLiteral("K"), QString()),
              QStringLiteral("v"));
    db->WriteString(QStringLiteral("D_PIT-37.dta"), kSection, QStringLiteral("L"), QStringLiteral("w"));
    Close(db);
    // Without the match on disk, a case-sensitive file system would now hold two tables, each with
    // one of the two keys.
    EXPECT_FALSE(QFile::exists(DataDir() + QStringLiteral("D_PIT-37.dta"))) << "no second file";
    db = NewDb(DataDir());
    EXPECT_EQ(db->ReadString(QStringLiteral("d_pit-37.DTA"), kSection, QStringLiteral("L"), QString()),
              QStringLiteral("w"));
    Close(db);
}

TEST_F(IniDataBaseTest, SectionOperationsOfFileTables)
{
    auto db = NewDb(DataDir());
    TStringList lines;
    lines.Add(QStringLiteral("a=1"));
    lines.Add(QStringLiteral("b=2"));
    db->WriteString(kTable, kSection, QStringLiteral("stary"), QStringLiteral("x"));
    db->WriteSectionValues(kTable, kSection, lines); // the section becomes exactly these lines
    // The list still holds the two lines written above, so expecting exactly two shows that
    // reading replaces its contents instead of adding to them.
    db->ReadSectionValues(kTable, kSection, lines);
    EXPECT_EQ(lines.ToStringArray(), QStringList({"a=1", "b=2"}));

    db->RenameSection(kTable, kSection, QStringLiteral("Nowa"));
    EXPECT_FALSE(db->SectionExists(kTable, kSection));
    db->ReadSection(kTable, QStringLiteral("Nowa"), lines);
    EXPECT_EQ(lines.ToStringArray(), QStringList({"a", "b"}));
    db->DeleteKey(kTable, QStringLiteral("Nowa"), QStringLiteral("a"));
    EXPECT_FALSE(db->ValueExists(kTable, QStringLiteral("Nowa"), QStringLiteral("a")));
    db->WriteBool(kTable, QStringLiteral("Druga"), QStringLiteral("f"), true);
    db->ReadSections(kTable, lines);
    // The renamed section keeps its place, and a section written for the first time goes to the
    // end.
    EXPECT_EQ(lines.ToStringArray(), QStringList({"Nowa", "Druga"}));
    db->EraseSection(kTable, QStringLiteral("Druga"));
    EXPECT_TRUE(db->UpdateFiles(false));
    // The erased section leaves no header or empty lines behind, and the deleted key no line.
    EXPECT_EQ(FileBytes(DataDir() + kTable), kDbBom + QByteArray("[Nowa]\r\nb=2\r\n\r\n"));
    Close(db);
}

TEST_F(IniDataBaseTest, ReadCharAndWriteCharQuoteOneCharacter)
{
    auto db = NewDb(DataDir());
    const QString K = QStringLiteral("Znak");
    // The character is stored between double quotes, so a quote itself becomes three quotes in a
    // row. The null character is stored as empty text and not as a quoted pair.
    const struct
    {
        QChar written;
        const char16_t* stored;
    } writes[] = {{u'x', u"\"x\""}, {u'"', u"\"\"\""}, {u'ł', u"\"ł\""}, {QChar(0), u""}};
    for (const auto& w : writes) {
        db->WriteChar(kTable, kSection, K, w.written);
        // The default differs from every stored text, so an empty value that was stored can be
        // told from a key that was not written.
        EXPECT_EQ(db->ReadString(kTable, kSection, K, QStringLiteral("?")), QString::fromUtf16(w.stored));
        EXPECT_EQ(db->ReadChar(kTable, kSection, K, u'd'), w.written);
    }
    // The length alone decides. Three characters are taken as a quoted one and give the middle, so
    // "abc" reads as b although it has no quotes. Lengths one, two and four give the first
    // character, and an empty value gives the null character, not the default.
    const struct
    {
        const char16_t* stored;
        QChar read;
    } reads[] = {{u"", QChar(0)}, {u"a", u'a'}, {u"ab", u'a'}, {u"abc", u'b'}, {u"abcd", u'a'}};
    for (const auto& r : reads) {
        db->WriteString(kTable, kSection, K, QString::fromUtf16(r.stored));
        EXPECT_EQ(db->ReadChar(kTable, kSection, K, u'd'), r.read) << QString::fromUtf16(r.stored).toStdString();
    }
    EXPECT_EQ(db->ReadChar(kTable, kSection, QStringLiteral("Brak"), u'd'), QChar(u'd'));
    EXPECT_EQ(db->ReadChar(kTable, kSection, QStringLiteral("Brak"), QChar(0)), QChar(0));
    Close(db);
}

TEST_F(IniDataBaseTest, CurrencyWrittenIsReadBackExactly)
{
    auto db = NewDb(DataDir());
    db->AddUseRegistry(QStringLiteral("r.dta"), QStringLiteral("Software\\Test\\Waluty"));
    // The default is the smallest negative step, -0.0001, and none of the values written below
    // equals it, so a failed read cannot pass for a good one.
    const Currency def = Currency::FromRaw(-1);
    // Raw values count ten-thousandths. The set covers a fraction, a negative amount, one too big
    // for 32 bits and zero, each through a file table and a registry table.
    for (const int64_t raw : {int64_t(12345678), int64_t(-5), int64_t(123456789012), int64_t(0)}) {
        for (const QString& table : {kTable, QStringLiteral("r.dta")}) {
            db->WriteCurr(table, kSection, QStringLiteral("Kwota"), Currency::FromRaw(raw));
            EXPECT_EQ(db->ReadCurr(table, kSection, QStringLiteral("Kwota"), def).Raw(), raw) << table.toStdString();
        }
    }
    // A file table keeps every digit, beyond what a double holds.
    db->WriteCurr(kTable, kSection, QStringLiteral("Kwota"), Currency::FromRaw(9000000000000001));
    // Doubles near this size lie about 0.000122 apart, so a trip through one could not hold the
    // final 0.0001 exactly. The expected text is the raw integer with a point before its last four
    // digits.
    EXPECT_EQ(db->ReadString(kTable, kSection, QStringLiteral("Kwota"), QString()), QStringLiteral("900000000000.0001"));
    EXPECT_EQ(db->ReadCurr(kTable, kSection, QStringLiteral("Kwota"), def).Raw(), 9000000000000001);
    db->WriteCurr(kTable, kSection, QStringLiteral("Kwota"), Currency::FromRaw(12345678));
    EXPECT_EQ(db->ReadString(kTable, kSection, QStringLiteral("Kwota"), QString()), QStringLiteral("1234.5678"));
    db->WriteString(kTable, kSection, QStringLiteral("Tekst"), QStringLiteral("1.23456"));
    // The fifth decimal is rounded and not cut off: 1.23456 becomes 1.2346, raw 12346, where
    // cutting would give 12345.
    EXPECT_EQ(db->ReadCurr(kTable, kSection, QStringLiteral("Tekst"), def).Raw(), 12346);
    EXPECT_EQ(db->ReadCurr(kTable, kSection, QStringLiteral("Brak"), def).Raw(), -1);

    IntfPtr<IIniRecord> record = db->GetRecord(kTable, kSection);
    record->WriteCurr(QStringLiteral("ZRekordu"), 2.5);
    // Trailing zeros are not stored: raw 25000 is written as 2.5, and reading scales it back to
    // 25000.
    EXPECT_EQ(db->ReadString(kTable, kSection, QStringLiteral("ZRekordu"), QString()), QStringLiteral("2.5"));
    EXPECT_EQ(record->ReadCurr(QStringLiteral("ZRekordu"), def).Raw(), 25000);
    record.Reset();
    Close(db);
}

TEST_F(IniDataBaseTest, FormatSettingsReachOpenAndLaterTables)
{
    auto db = NewDb(DataDir());
    db->WriteFloat(kTable, kSection, QStringLiteral("F"), 1.5);
    EXPECT_EQ(db->ReadString(kTable, kSection, QStringLiteral("F"), QString()), QStringLiteral("1.5"));
    platform::TFormatSettings fs = db->GetFormatSettings();
    fs.DecimalSeparator = u',';
    db->SetFormatSettings(fs);
    // The value is written again because the separator takes effect as a number is turned into
    // text. This table was open before the change and the other is opened after it, so both paths
    // are covered.
    db->WriteFloat(kTable, kSection, QStringLiteral("F"), 2.5);
    db->WriteFloat(QStringLiteral("druga.dta"), kSection, QStringLiteral("F"), 3.5);
    EXPECT_EQ(db->ReadString(kTable, kSection, QStringLiteral("F"), QString()), QStringLiteral("2,5"));
    EXPECT_EQ(db->ReadString(QStringLiteral("druga.dta"), kSection, QStringLiteral("F"), QString()), QStringLiteral("3,5"));
    // The setting belongs to this database alone. Had it reached the shared defaults, other
    // databases would start writing commas too.
    EXPECT_EQ(core::DefaultIniFormatSettings().DecimalSeparator, QChar(u'.'));
    Close(db);
}

TEST_F(IniDataBaseTest, MemoryModeWritesNothing)
{
    auto db = NewDb(DataDir());
    // Set before the first table is used, so no table is opened in the normal mode. Lock and
    // Unlock then succeed without a file behind them.
    db->SetMemoryMode(true);
    EXPECT_TRUE(db->GetMemoryMode());
    db->WriteString(kTable, kSection, QStringLiteral("K"), QStringLiteral("v"));
    EXPECT_TRUE(db->Lock(kTable));
    EXPECT_TRUE(db->Unlock(kTable));
    EXPECT_TRUE(db->UpdateFiles(false));
    EXPECT_EQ(db->ReadString(kTable, kSection, QStringLiteral("K"), QString()), QStringLiteral("v"));
    Close(db);
    EXPECT_FALSE(QFile::exists(DataDir() + kTable));
    // Closing must not fall back to recovery copies either, so the folder for them does not exist.
    EXPECT_FALSE(QFile::exists(TempDir()));
    EXPECT_TRUE(ui_.Boxes.isEmpty());
}

TEST_F(IniDataBaseTest, RegistryTablesLiveUnderTheirKey)
{
    const QString key = QStringLiteral("Software\\Test\\Tabela");
    auto db = NewDb(DataDir());
    db->AddUseRegistry(QStringLiteral("R.dta"), key);
    db->AddUseRegistry(QStringLiteral("usuniety.dta"), key);
    // An empty key takes the name off the registry list; the type check further down shows that
    // the table is then an ordinary file table.
    db->AddUseRegistry(QStringLiteral("usuniety.dta"), QString()); // removed again

    EXPECT_TRUE(db->Lock(QStringLiteral("r.dta"))); // nothing to lock
    db->WriteString(QStringLiteral("r.dta"), kSection, QStringLiteral("Nazwa"), QStringLiteral("wartość"));
    db->WriteInteger(QStringLiteral("r.dta"), kSection, QStringLiteral("Liczba"), 5);
    EXPECT_TRUE(db->Unlock(QStringLiteral("r.dta")));
    {
        // A separate reader on the same key sees the values although UpdateFiles has not been
        // called yet, so registry tables do not hold writes back until a save.
        core::TRegistryIniFile reg(key);
        EXPECT_EQ(reg.ReadString(kSection, QStringLiteral("Nazwa"), QString()), QStringLiteral("wartość"));
    }
    EXPECT_EQ(db->ReadInteger(QStringLiteral("R.DTA"), kSection, QStringLiteral("Liczba"), 0), 5);

    // A registry section takes the given lines as values and keeps its other values.
    TStringList lines;
    lines.Add(QStringLiteral("Nazwa=nowa"));
    // A line without an equals sign still makes a value, and the whole line is its name.
    lines.Add(QStringLiteral("BezWartosci"));
    db->WriteSectionValues(QStringLiteral("r.dta"), kSection, lines);
    db->ReadSection(QStringLiteral("r.dta"), kSection, lines);
    // Sorted so that the check does not depend on the order in which the registry lists its
    // values.
    lines.Sort();
    EXPECT_EQ(lines.ToStringArray(), QStringList({"BezWartosci", "Liczba", "Nazwa"}));

    db->RenameSection(QStringLiteral("r.dta"), kSection, QStringLiteral("Nowa"));
    EXPECT_FALSE(db->SectionExists(QStringLiteral("r.dta"), kSection));
    EXPECT_EQ(db->ReadString(QStringLiteral("r.dta"), QStringLiteral("Nowa"), QStringLiteral("Nazwa"), QString()),
              QStringLiteral("nowa"));

    EXPECT_TRUE(db->UpdateFiles(false));
    // Locking and saving registry tables leaves nothing in the data folder, not even a lock file.
    EXPECT_TRUE(QDir(DataDir()).isEmpty());
    EXPECT_TRUE(dynamic_cast<core::TDBRegistryIniFile*>(db->IniFile(QStringLiteral("r.dta"))));
    EXPECT_TRUE(dynamic_cast<TFastMemIniFile*>(db->IniFile(QStringLiteral("usuniety.dta"))));

    // AllUseRegistry sends every table opened afterwards to one key.
    db->SetAllUseRegistryKeyName(key);
    db->SetAllUseRegistry(true);
    EXPECT_TRUE(db->GetAllUseRegistry());
    EXPECT_EQ(db->GetAllUseRegistryKeyName(), key);
    // This name was never assigned to a key, yet it finds the value stored through the other
    // table, because both now read the same key.
    EXPECT_EQ(db->ReadString(QStringLiteral("inna.dta"), QStringLiteral("Nowa"), QStringLiteral("Nazwa"), QString()),
              QStringLiteral("nowa"));
    EXPECT_TRUE(dynamic_cast<TFastMemIniFile*>(db->IniFile(kTable)) == nullptr);
    Close(db);
    EXPECT_TRUE(QDir(DataDir()).isEmpty());
}

TEST_F(IniDataBaseTest, LockHoldsTheTableFileUntilUnlock)
{
    // The table is saved once before it is locked, so the second save below replaces a file that
    // exists while the caller's lock is held.
    auto db = NewDb(DataDir());
    db->WriteString(kTable, kSection, QStringLiteral("K"), QStringLiteral("1"));
    ASSERT_TRUE(db->UpdateFiles(false));
    ASSERT_TRUE(db->Lock(kTable));
    EXPECT_FALSE(CanLockExclusively(DataDir() + kTable));
    // A save keeps the caller's lock.
    db->WriteString(kTable, kSection, QStringLiteral("K"), QStringLiteral("2"));
    EXPECT_TRUE(db->UpdateFiles(false));
    EXPECT_FALSE(CanLockExclusively(DataDir() + kTable));
    EXPECT_TRUE(db->Unlock(kTable));
    EXPECT_TRUE(CanLockExclusively(DataDir() + kTable));
    EXPECT_TRUE(FileBytes(DataDir() + kTable).contains("K=2"));
    Close(db);
}

TEST_F(IniDataBaseTest, LockThatCannotCreateTheFolderReportsFailure)
{
    Block();
    auto db = NewDb(BlockedDir());
    // The failure comes back as a result and not as a message box; the reason stays on the table
    // object, where ErrNum gives it.
    EXPECT_FALSE(db->Lock(kTable));
    EXPECT_EQ(File(*db, kTable)->ErrNum(), TFastMemIniFile::ErrCreateDir);
    db.Reset();
}

TEST_F(IniDataBaseTest, RefreshComparesFilesAtMostOnceASecond)
{
    WriteFileBytes(DataDir() + kTable, kDbBom + "[Sekcja]\r\nK=1\r\n\r\n");
    platform::TDateTime now = 45000.5;
    // Date values count days, so a second is 1/86400 of one.
    const platform::TDateTime second = 1.0 / 86400.0;
    // The lambda holds a reference to the local variable, so changing that variable moves the
    // clock without any real waiting.
    platform::ScopedClock clock([&now] { return now; });
    auto db = NewDb(DataDir());
    db->AddUseRegistry(QStringLiteral("r.dta"), QStringLiteral("Software\\Test\\R"));
    db->ReadString(QStringLiteral("r.dta"), kSection, QStringLiteral("K"), QString()); // not refreshed
    EXPECT_EQ(db->ReadString(kTable, kSection, QStringLiteral("K"), QString()), QStringLiteral("1"));
    // No time has passed since the table was opened, so no comparison is due.
    EXPECT_FALSE(db->Refresh(false));

    // The new text is one byte longer than the old, so the files differ in size even if their time
    // stamps are too coarse to tell them apart.
    WriteFileBytes(DataDir() + kTable, kDbBom + "[Sekcja]\r\nK=22\r\n\r\n");
    now += 0.5 * second;
    EXPECT_FALSE(db->Refresh(false)); // within the second: not compared
    EXPECT_EQ(db->ReadString(kTable, kSection, QStringLiteral("K"), QString()), QStringLiteral("1"));
    // The two steps add up to 1.1 seconds since the table was opened. The refused call at 0.5
    // seconds must not start the second anew, or this one, 0.6 seconds later, would be refused as
    // well.
    now += 0.6 * second;
    EXPECT_TRUE(db->Refresh(false));
    EXPECT_EQ(db->ReadString(kTable, kSection, QStringLiteral("K"), QString()), QStringLiteral("22"));
    // The clock stands still after the successful call, so the next second has only begun. Passing
    // true skips this wait.
    EXPECT_FALSE(db->Refresh(false));
    EXPECT_TRUE(db->Refresh(true));
    now -= 1.0; // a clock put back counts as time passed
    // The file has not changed since it was reloaded, yet true is expected: the result here
    // follows whether a comparison was due, not whether it found new text. The clock went back a
    // whole day, so a plain test for elapsed time would block comparing for that long.
    EXPECT_TRUE(db->Refresh(false));
    Close(db);
}

// --- Nested documents and records -----------------------------------------------

TEST_F(IniDataBaseTest, NestedDocumentsAreWrittenBackIntoTheirTable)
{
    auto db = NewDb(DataDir());
    {
        IntfPtr<IIniSubData> sub = db->GetSubData(kTable, kSection, QStringLiteral("K"));
        sub->WriteString(QStringLiteral("W"), QStringLiteral("a"), QStringLiteral("1"));
        // The nested document is still held here, so the save has to collect its changes first. In
        // the file its lines are indented by one space, which marks them as a continuation of the
        // value; the value read back below has no indent.
        EXPECT_TRUE(db->UpdateFiles(false));
        EXPECT_TRUE(FileBytes(DataDir() + kTable).contains("K=[W]\r\n a=1\r\n"));
        // This change is not saved explicitly. Leaving the scope releases the document, and that
        // alone puts the new text into the table's value.
        sub->WriteString(QStringLiteral("W"), QStringLiteral("a"), QStringLiteral("2"));
    }
    EXPECT_EQ(db->ReadString(kTable, kSection, QStringLiteral("K"), QString()), QStringLiteral("[W]\r\na=2\r\n\r\n"));

    IntfPtr<IIniRecord> record = db->GetRecord(kTable, kSection);
    EXPECT_TRUE(record->Exists());
    IntfPtr<IIniSubData> viaRecord = record->GetSubData(QStringLiteral("K"));
    EXPECT_EQ(viaRecord->ReadString(QStringLiteral("W"), QStringLiteral("a"), QString()), QStringLiteral("2"));
    TStringList list;
    // Records do not offer this call; the exception and its text are pinned so that it does not
    // turn into a silent empty list.
    EXPECT_EQ(MessageOf<platform::Exception>([&] { record->ReadSubSections(list, false); }),
              QStringLiteral("Nie oprogramowane"));
    record.Reset();

    // The database going away writes the live document back and detaches it.
    viaRecord->WriteString(QStringLiteral("W"), QStringLiteral("b"), QStringLiteral("3"));
    // The database goes away with no Flush before it while the document is still held, so the
    // destructor has to collect the change and save the table by itself.
    db.Reset();
    EXPECT_TRUE(FileBytes(DataDir() + kTable).contains(" b=3\r\n"));
    // The document outlives its database. Writing to it must still work in memory, and releasing
    // it must not reach back into the table that is gone.
    viaRecord->WriteString(QStringLiteral("W"), QStringLiteral("c"), QStringLiteral("4"));
    viaRecord.Reset();
    EXPECT_FALSE(FileBytes(DataDir() + kTable).contains("c=4"));
}

TEST_F(IniDataBaseTest, FlushRaisesWhatTheDestructorOnlyLogs)
{
    auto good = NewDb(DataDir());
    good->WriteString(kTable, kSection, QStringLiteral("K"), QStringLiteral("v"));
    good->Flush();
    EXPECT_TRUE(FileBytes(DataDir() + kTable).contains("K=v"));
    good.Reset();

    Block();
    auto bad = NewDb(BlockedDir());
    bad->WriteString(kTable, kSection, QStringLiteral("K"), QStringLiteral("v"));
    // Unlike UpdateFiles, Flush neither asks nor makes the caller read a result: the failure is an
    // exception. The change is still unsaved when the object is released, so the destructor meets
    // the same obstacle and has to keep it to itself.
    EXPECT_THROW(bad->Flush(), core::EIniFileError);
    EXPECT_NO_THROW(bad.Reset());
    EXPECT_TRUE(ui_.Boxes.isEmpty());
}

// --- Saving: the retry question and recovery copies ------------------------------

TEST_F(IniDataBaseTest, FailedSaveAsksAndRetries)
{
    Block();
    auto db = NewDb(BlockedDir());
    db->WriteString(kTable, kSection, QStringLiteral("K"), QStringLiteral("v"));
    // The hook clears the way while the question is open, so the retry that the answer below asks
    // for can succeed.
    ui_.BeforeNextBox = [this] { Unblock(); };
    ui_.BoxAnswers = {platform::IDOK};
    EXPECT_TRUE(db->UpdateFiles(false));
    ASSERT_EQ(ui_.Boxes.size(), 1);
    // The question names what failed and where, in Polish.
    EXPECT_EQ(ui_.Boxes[0].Text, QStringLiteral("Wystąpił błąd zapisu: Odmowa utworzenia katalogu:\r\n\r\n \"%1\" !"
                                                "\n\nCzy powtórzyć próbę zapisu?")
                                     .arg(QDir::toNativeSeparators(QDir::cleanPath(BlockedDir()))));
    EXPECT_EQ(ui_.Boxes[0].Caption, QStringLiteral("UWAGA!"));
    EXPECT_EQ(ui_.Boxes[0].Flags, platform::MB_OKCANCEL | platform::MB_ICONERROR | platform::MB_TASKMODAL);
    EXPECT_TRUE(FileBytes(BlockedDir() + kTable).contains("K=v"));
    EXPECT_FALSE(db->GetTemporaryMode());
    EXPECT_EQ(db->GetLastErrors(), QString());
    // The copies are a last resort: a save that succeeds when repeated must not have written any
    // on the way.
    EXPECT_FALSE(QFile::exists(TempDir()));
    Close(db);
}

TEST_F(IniDataBaseTest, CancelledSaveGoesToPrivateCopiesAppliedAtNextOpen)
{
    const QString A = QStringLiteral("a.dta"), B = QStringLiteral("b.dta");
    Block();
    auto db = NewDb(BlockedDir());
    db->WriteString(A, kSection, QStringLiteral("K"), QStringLiteral("z a"));
    db->WriteString(B, kSection, QStringLiteral("K"), QStringLiteral("z b"));
    // One answer is enough for two tables, since the question is asked once for the whole save;
    // the second box only informs.
    ui_.BoxAnswers = {platform::IDCANCEL};
    EXPECT_FALSE(db->UpdateFiles(false));

    const QString copyA = db->RecoveryCopyFileName(A);
    const QString folder = FolderOf(copyA);
    // The folder name starts with the last part of the data folder's path. What follows the dash
    // keeps data folders of the same name apart.
    EXPECT_TRUE(folder.startsWith(TempDir() + QStringLiteral("FendoZUV.TEMP/dane-")));
    EXPECT_EQ(QFileInfo(copyA).fileName(), QStringLiteral("a.dta.TEMP"));
    ASSERT_EQ(ui_.Boxes.size(), 2);
    EXPECT_EQ(ui_.Boxes[1].Text,
              QStringLiteral("Pliki: a.dta,b.dta zostały zapisane do katalogu tymczasowego: ") + folder);
    EXPECT_EQ(ui_.Boxes[1].Caption, QStringLiteral("UWAGA!"));
    EXPECT_EQ(ui_.Boxes[1].Flags, platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_TASKMODAL);
    EXPECT_EQ(db->GetLastErrors(), QStringLiteral("Dane zostały zapisane do katalogu tymczasowego: ") + folder);
    // Reading the errors also clears them, so a second read is empty.
    EXPECT_EQ(db->GetLastErrors(), QString());
    EXPECT_TRUE(db->GetTemporaryMode());

    // Private folders, one for this data folder; the copies hold the changed sections.
    EXPECT_EQ(FileModeOf(TempDir() + QStringLiteral("FendoZUV.TEMP")), 0700);
    // The final slash has to go: with it, lstat would follow a link and report the mode of the
    // target.
    EXPECT_EQ(FileModeOf(folder.chopped(1)), 0700);
    EXPECT_EQ(FileBytes(copyA), kDbBom + QByteArray("[Sekcja]\r\nK=z a\r\n\r\n"));
    EXPECT_TRUE(QFile::exists(db->RecoveryCopyFileName(B)));

    // The program goes on with the changes in memory; they are no longer pending.
    EXPECT_EQ(db->ReadString(A, kSection, QStringLiteral("K"), QString()), QStringLiteral("z a"));
    // If the changes still counted as pending, Close below would raise, because the data folder is
    // still blocked.
    EXPECT_FALSE(File(*db, A)->GetModified());
    Close(db);

    Unblock();
    auto next = NewDb(BlockedDir());
    // The table itself was never written, so this value can come only from the copy, which is
    // applied as the table opens.
    EXPECT_EQ(next->ReadString(A, kSection, QStringLiteral("K"), QString()), QStringLiteral("z a"));
    EXPECT_TRUE(next->GetTemporaryMode());
    EXPECT_EQ(next->ReadString(B, kSection, QStringLiteral("K"), QString()), QStringLiteral("z b"));
    EXPECT_TRUE(next->UpdateFiles(false));
    EXPECT_TRUE(FileBytes(BlockedDir() + A).contains("K=z a"));
    EXPECT_TRUE(FileBytes(BlockedDir() + B).contains("K=z b"));
    // A copy goes once its table is saved. Left behind, it would be applied again at a later start
    // and overwrite newer values.
    EXPECT_FALSE(QFile::exists(copyA));
    EXPECT_FALSE(QFile::exists(next->RecoveryCopyFileName(B)));
    next->SetTemporaryMode(false);
    EXPECT_FALSE(next->GetTemporaryMode());
    Close(next);
    // Still the two boxes of the first session: applying the copies and saving them raise no
    // questions.
    EXPECT_EQ(ui_.Boxes.size(), 2);
}

TEST_F(IniDataBaseTest, AWriteThatFailsSendsTheChangesToACopy)
{
    // A table longer than the file-size limit below: its lock is taken, but writing
    // it fails.
    QByteArray table = kDbBom + "[Sekcja]\r\nK=stara\r\n\r\n";
    // The hundred sections carry 300 characters of value each, over 30000 bytes in all, against a
    // limit of 16384.
    for (int i = 0; i < 100; ++i)
        table += "[Inna" + QByteArray::number(i) + "]\r\nW=" + QByteArray(300, 'x') + "\r\n\r\n";
    WriteFileBytes(DataDir() + kTable, table);
    auto db = NewDb(DataDir());
    db->WriteString(kTable, kSection, QStringLiteral("K"), QStringLiteral("nowa wartość"));
    ui_.BoxAnswers = {platform::IDCANCEL};
    // Declared outside the block so that the result is checked after the limit is lifted, as the
    // limit would also hit files written by the test framework.
    bool saved = true;
    {
        FileSizeLimit limit(16 * 1024);
        ASSERT_TRUE(limit.Active());
        // The recovery copy is written under the same limit. It fits because it holds only the
        // changed section and not the whole table.
        saved = db->UpdateFiles(false);
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(ui_.Boxes.size(), 2);
    EXPECT_EQ(ui_.Boxes[0].Text,
              QStringLiteral("Wystąpił błąd zapisu: Nie można zapisać pliku \"") + DataDir() + kTable + "\": " + platform::ErrnoText(EFBIG)
                  + "\n\nCzy powtórzyć próbę zapisu?");
    EXPECT_TRUE(ui_.Boxes[1].Text.startsWith(QStringLiteral("Pliki: tabela.dta zostały zapisane")));
    EXPECT_TRUE(db->GetTemporaryMode());
    // The new text never reached the name: the table is as it was, and the failed
    // replacement left nothing beside it.
    EXPECT_EQ(FileBytes(DataDir() + kTable), table);
    EXPECT_EQ(testsupport::TIniGenerations::Temporaries(DataDir() + kTable), 0);
    // A save that fails while writing has to give its lock back, or other programs would be shut
    // out until this one ends.
    EXPECT_TRUE(CanLockExclusively(DataDir() + kTable));
    EXPECT_EQ(db->ReadString(kTable, kSection, QStringLiteral("K"), QString()), QStringLiteral("nowa wartość"));
    EXPECT_FALSE(File(*db, kTable)->GetModified());
    Close(db);
    // Closing writes nothing, as the change now lives in the copy and is no longer pending.
    EXPECT_EQ(FileBytes(DataDir() + kTable), table);

    auto next = NewDb(DataDir());
    EXPECT_EQ(next->ReadString(kTable, kSection, QStringLiteral("K"), QString()), QStringLiteral("nowa wartość"));
    // The copy has no such section, so this value shows that the copy is laid over the table
    // section by section and does not replace it.
    EXPECT_EQ(next->ReadString(kTable, QStringLiteral("Inna99"), QStringLiteral("W"), QString()), QString(300, u'x'));
    EXPECT_TRUE(next->UpdateFiles(false));
    EXPECT_FALSE(QFile::exists(next->RecoveryCopyFileName(kTable)));
    EXPECT_TRUE(FileBytes(DataDir() + kTable)
                    .startsWith(kDbBom + QStringLiteral("[Sekcja]\r\nK=nowa wartość\r\n\r\n[Inna0]").toUtf8()));
    Close(next);
    EXPECT_EQ(ui_.Boxes.size(), 2);
}

TEST_F(IniDataBaseTest, SilentSaveAsksNothingButStillReportsTheCopies)
{
    Block();
    auto db = NewDb(BlockedDir());
    db->WriteString(kTable, kSection, QStringLiteral("K"), QStringLiteral("v"));
    // Passing true leaves out the question and goes straight to the copies, so no answer is
    // queued; the one box expected is the notice about them.
    EXPECT_FALSE(db->UpdateFiles(true));
    ASSERT_EQ(ui_.Boxes.size(), 1);
    EXPECT_TRUE(ui_.Boxes[0].Text.startsWith(QStringLiteral("Pliki: tabela.dta zostały zapisane")));
    EXPECT_FALSE(db->GetLastErrors().isEmpty());
    db.Reset();
}

TEST_F(IniDataBaseTest, RecoveryCopiesKeepValuesExactly)
{
    // Each value strains the file format: blanks at both ends, line breaks with indents and an
    // empty line, nothing but white space, and equals signs at both ends.
    const QStringList values = {QStringLiteral("  odstępy  "), QStringLiteral("a\r\n  b\r\n\r\nc "),
                                QStringLiteral(" \r\n"), QStringLiteral("=równa się=")};
    Block();
    auto db = NewDb(BlockedDir());
    for (int i = 0; i < values.size(); ++i)
        db->WriteString(kTable, kSection, QStringLiteral("K%1").arg(i), values[i]);
    EXPECT_FALSE(db->UpdateFiles(true));
    db.Reset();

    // The folder is still blocked and the table never existed, so everything read here comes from
    // the copy.
    auto next = NewDb(BlockedDir());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(next->ReadString(kTable, kSection, QStringLiteral("K%1").arg(i), QStringLiteral("brak")), values[i]) << i;
    // Reset and not Close: the applied copy is an unsaved change, and Flush would raise while the
    // folder is blocked.
    next.Reset();
}

TEST_F(IniDataBaseTest, EqualTableNamesInTwoFoldersKeepTheirOwnCopies)
{
    Block(QStringLiteral("pierwsze"));
    Block(QStringLiteral("drugie"));
    auto first = NewDb(BlockedDir(QStringLiteral("pierwsze")));
    auto second = NewDb(BlockedDir(QStringLiteral("drugie")));
    first->WriteString(kTable, kSection, QStringLiteral("K"), QStringLiteral("pierwsza"));
    second->WriteString(kTable, kSection, QStringLiteral("K"), QStringLiteral("druga"));
    EXPECT_FALSE(first->UpdateFiles(true));
    EXPECT_FALSE(second->UpdateFiles(true));
    // Both data folders end in the same name and hold a table of the same name, so only the rest
    // of the path can keep the copies apart.
    EXPECT_NE(first->RecoveryCopyFileName(kTable), second->RecoveryCopyFileName(kTable));
    first.Reset();
    second.Reset();

    auto again = NewDb(BlockedDir(QStringLiteral("pierwsze")));
    // The other database saved its copy later, so with a shared name this read would give its
    // value instead.
    EXPECT_EQ(again->ReadString(kTable, kSection, QStringLiteral("K"), QString()), QStringLiteral("pierwsza"));
    again.Reset();
}

TEST_F(IniDataBaseTest, LaterFailedSaveKeepsTheSectionsOfTheEarlierCopy)
{
    Block();
    auto db = NewDb(BlockedDir());
    db->WriteString(kTable, QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("1"));
    EXPECT_FALSE(db->UpdateFiles(true));
    // Section A is no longer pending after the first copy, so this save knows only B as changed. A
    // copy holding just the pending changes would lose A.
    db->WriteString(kTable, QStringLiteral("B"), QStringLiteral("K"), QStringLiteral("2"));
    EXPECT_FALSE(db->UpdateFiles(true));
    const QByteArray copy = FileBytes(db->RecoveryCopyFileName(kTable));
    EXPECT_TRUE(copy.contains("[A]\r\nK=1\r\n")) << copy.constData();
    EXPECT_TRUE(copy.contains("[B]\r\nK=2\r\n")) << copy.constData();
    db.Reset();

    // A table saved at Flush drops the copy it applied.
    Unblock();
    auto next = NewDb(BlockedDir());
    EXPECT_EQ(next->ReadString(kTable, QStringLiteral("A"), QStringLiteral("K"), QString()), QStringLiteral("1"));
    EXPECT_EQ(next->ReadString(kTable, QStringLiteral("B"), QStringLiteral("K"), QString()), QStringLiteral("2"));
    // Flush has to drop the copy just as UpdateFiles does, since a program may end without another
    // explicit save.
    next->Flush();
    EXPECT_FALSE(QFile::exists(next->RecoveryCopyFileName(kTable)));
    const QByteArray saved = FileBytes(BlockedDir() + kTable);
    EXPECT_TRUE(saved.contains("[A]\r\nK=1\r\n\r\n")) << saved.constData();
    EXPECT_TRUE(saved.contains("[B]\r\nK=2\r\n\r\n")) << saved.constData();
    next.Reset();
}

TEST_F(IniDataBaseTest, RecoveryFolderThatIsALinkIsNeverUsed)
{
    const QString elsewhere = dir_.filePath(QStringLiteral("gdzie-indziej"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QDir().mkpath(TempDir()));
    // The target is an ordinary folder this user can write to, so the link itself is the reason
    // for refusing it.
    ASSERT_TRUE(QFile::link(elsewhere, TempDir() + QStringLiteral("FendoZUV.TEMP")));
    Block();
    auto db = NewDb(BlockedDir());
    db->WriteString(kTable, kSection, QStringLiteral("K"), QStringLiteral("v"));
    EXPECT_FALSE(db->UpdateFiles(true));
    // No copy was made, so there is nothing to announce, and the result of UpdateFiles is the only
    // sign of failure.
    EXPECT_TRUE(ui_.Boxes.isEmpty());
    EXPECT_EQ(db->GetLastErrors(), QString());
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    EXPECT_TRUE(File(*db, kTable)->GetModified()); // the changes stay pending
    // Drops the pending change so that the destructor does not try the failing save again.
    File(*db, kTable)->ModifiedClear();
    db.Reset();
}

TEST_F(IniDataBaseTest, CopiesAreOnlyTakenFromPrivateFoldersAndRealFiles)
{
    WriteFileBytes(DataDir() + kTable, kDbBom + "[Sekcja]\r\nK=plik\r\n\r\n");
    auto db = NewDb(DataDir());
    // This database serves only to learn where the copy would be; it opens no table and writes
    // nothing.
    const QString copy = db->RecoveryCopyFileName(kTable);
    db.Reset();
    const QString folder = FolderOf(copy);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString planted = dir_.filePath(QStringLiteral("podrzucona"));
    WriteFileBytes(planted, kDbBom + "[Sekcja]\r\nK=obca\r\n\r\n");

    // A link in place of the copy is not followed.
    ASSERT_TRUE(QFile::link(planted, copy));
    db = NewDb(DataDir());
    EXPECT_EQ(db->ReadString(kTable, kSection, QStringLiteral("K"), QString()), QStringLiteral("plik"));
    // Refusing the copy also leaves the temporary mode off, so the table behaves as if no copy
    // existed.
    EXPECT_FALSE(db->GetTemporaryMode());
    db.Reset();

    // A folder others may write to is not trusted.
    ASSERT_TRUE(QFile::remove(copy));
    ASSERT_TRUE(QFile::copy(planted, copy));
    // The copy is now a real file with the same bytes, so only the mode of its folder can make the
    // database pass it over.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    db = NewDb(DataDir());
    EXPECT_EQ(db->ReadString(kTable, kSection, QStringLiteral("K"), QString()), QStringLiteral("plik"));
    db.Reset();

    // The same copy in a folder of this user's alone is applied.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
    // The outer folder needs the mode as well: mkpath created it with default rights.
    ASSERT_EQ(::chmod(QFile::encodeName(TempDir() + QStringLiteral("FendoZUV.TEMP")).constData(), 0700), 0);
    db = NewDb(DataDir());
    EXPECT_EQ(db->ReadString(kTable, kSection, QStringLiteral("K"), QString()), QStringLiteral("obca"));
    EXPECT_TRUE(db->GetTemporaryMode());
    // The applied copy counts as a change, so without this the destructor would save the foreign
    // value into the table.
    File(*db, kTable)->ModifiedClear();
    db.Reset();
}

TEST_F(IniDataBaseTest, OtherProgramLockingTheSecondTableSendsBothToCopies)
{
    const QString A = QStringLiteral("a.dta"), B = QStringLiteral("b.dta");
    auto db = NewDb(DataDir());
    db->WriteString(A, kSection, QStringLiteral("K"), QStringLiteral("stara"));
    db->WriteString(B, kSection, QStringLiteral("K"), QStringLiteral("stara"));
    ASSERT_TRUE(db->UpdateFiles(false));
    db->WriteString(A, kSection, QStringLiteral("K"), QStringLiteral("nowa"));
    db->WriteString(B, kSection, QStringLiteral("K"), QStringLiteral("nowa"));

    // The time-out makes the save wait for the lock, and its length gives the lower bound checked
    // below.
    platform::SetLockTimeout(std::chrono::milliseconds(300));
    // The lock is on the second table, so the first can be locked and the save fails part way
    // through.
    ForeignLock other(DataDir() + B);
    ASSERT_TRUE(other.Locked());
    ui_.BoxAnswers = {platform::IDCANCEL};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(db->UpdateFiles(false));
    EXPECT_GE(std::chrono::steady_clock::now() - start, platform::LockTimeout());

    ASSERT_EQ(ui_.Boxes.size(), 2);
    EXPECT_TRUE(ui_.Boxes[0].Text.startsWith(QStringLiteral("Wystąpił błąd zapisu: ")));
    EXPECT_TRUE(ui_.Boxes[0].Text.contains(B));
    EXPECT_TRUE(ui_.Boxes[1].Text.startsWith(QStringLiteral("Pliki: a.dta,b.dta zostały zapisane")));
    // Every table is locked before any is written: the first stays as it was, and its
    // lock is given back.
    EXPECT_TRUE(FileBytes(DataDir() + A).contains("K=stara"));
    // The other program still holds its lock here, so this one was given back because the save
    // gave up, not because everything was released.
    EXPECT_TRUE(CanLockExclusively(DataDir() + A));
    EXPECT_TRUE(FileBytes(db->RecoveryCopyFileName(A)).contains("K=nowa"));
    EXPECT_TRUE(FileBytes(db->RecoveryCopyFileName(B)).contains("K=nowa"));
    EXPECT_FALSE(db->GetLastErrors().isEmpty());
    EXPECT_EQ(db->GetLastErrors(), QString());
    db.Reset();
}

TEST_F(IniDataBaseTest, TemporaryFolderDefaultsToTheUsersPrivateOne)
{
    // Built directly because NewDb would set the folder whose default is checked here.
    IntfPtr<TINIDataBase> db(core::New<TINIDataBase>());
    EXPECT_EQ(db->GetTempDir(), core::GetTempFolder());
    db->SetDirTemp(TempDir().chopped(1));
    EXPECT_EQ(db->DirTemp(), TempDir());
    EXPECT_EQ(db->GetTempDir(), TempDir());
    db->SetDataBaseName(QStringLiteral("Baza"));
    EXPECT_EQ(db->GetDataBaseName(), QStringLiteral("Baza"));
    db.Reset();
}

TEST_F(IniDataBaseTest, LockedTablesWaitOneTimeOutInAll)
{
    const QString A = QStringLiteral("a.dta"), B = QStringLiteral("b.dta");
    auto db = NewDb(DataDir());
    db->WriteString(A, kSection, QStringLiteral("K"), QStringLiteral("nowa"));
    db->WriteString(B, kSection, QStringLiteral("K"), QStringLiteral("nowa"));
    platform::SetLockTimeout(std::chrono::milliseconds(1000));
    // The first table is given back late in the time-out, the second never.
    auto lockA = std::make_unique<ForeignLock>(DataDir() + A);
    ForeignLock lockB(DataDir() + B);
    ASSERT_TRUE(lockA->Locked() && lockB.Locked());
    // The thread alone touches this lock until it is joined, so no further guard is needed.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        lockA.reset();
    });
    ui_.BoxAnswers = {platform::IDCANCEL};
    const auto start = std::chrono::steady_clock::now();
    // The first lock comes free after about 800 ms, which leaves some 200 ms for the second, so
    // the save gives up after about one second.
    EXPECT_FALSE(db->UpdateFiles(false));
    const auto waited = std::chrono::steady_clock::now() - start;
    // Joined before any check, as a thread object destroyed while still joinable ends the program.
    release.join();
    EXPECT_GE(waited, platform::LockTimeout());
    // The second table had only what was left of the one time-out, not one of its own
    // (that would be 1.8 s; the wide margin is for a loaded machine).
    EXPECT_LT(waited, platform::LockTimeout() + std::chrono::milliseconds(600));
    db.Reset();
}

// --- Crashes ------------------------------------------------------------------------

TEST_F(IniDataBaseTest, ASaveKilledAtAnyMomentLeavesOneWholeGeneration)
{
    const testsupport::TIniGenerations generations;
    const QString path = DataDir() + kTable;
    auto putInto = [&](TINIDataBase& db, int generation) {
        generations.Put(generation, [&](const QString& section, const QString& key, const QString& value) {
            db.WriteString(kTable, section, key, value);
        });
    };
    {
        // The first generation is saved in full before any kill, so even a child stopped during
        // its first save leaves a whole table behind.
        auto db = NewDb(DataDir());
        putInto(*db, 0);
        Close(db);
    }
    ASSERT_EQ(generations.Check(path), "");

    IntfPtr<TINIDataBase> saver; // made in each child, saving again and again
    int kills = 0;
    testsupport::TKillLoopOptions options;
    options.kills = 40;
    options.seed = 35;
    // The first function saves the generation it is given, and the second checks the file after a
    // kill. The kill count is passed on as the number of temporary files that may lie beside the
    // table by then: up to three after the third kill.
    const std::vector<std::string> problems = testsupport::KillWhileSaving(
        options,
        [&](int generation) {
            if (!saver)
                saver = NewDb(DataDir());
            putInto(*saver, generation);
            // Silent, because nobody could answer a question in the child.
            saver->UpdateFiles(true);
        },
        [&] {
            // Each killed save leaves at most its own temporary file.
            return generations.CheckAfterKill(path, ++kills);
        });
    // Without this the test would also pass if no save had ever been interrupted.
    EXPECT_GT(kills, 0);
    for (const std::string& problem : problems)
        ADD_FAILURE() << problem;
    // No save failed into a recovery copy.
    EXPECT_FALSE(QFile::exists(TempDir()));

    // What the killed saves left behind must not stop a new database from taking the lock and
    // saving. The whole file is compared, so a remnant of an older generation would show.
    auto after = NewDb(DataDir());
    putInto(*after, 7);
    Close(after);
    EXPECT_EQ(FileBytes(path), generations.Text(7));
}

} // namespace
