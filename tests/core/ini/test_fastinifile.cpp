/*
 * Tests TFastMemIniFile on real files in a temporary folder: bytes are written directly, loaded by
 * the object, changed, saved and compared again. Objects for one file share what was loaded, while
 * changes stay pending in the object that made them until Flush or UpdateFile merges them key by
 * key into what the file then holds. The fixture supplies the folder and the raw file access,
 * ChildProcess forks a second process for the tests of locks and concurrent saves, and the
 * generation helpers judge a file after killed or failed saves.
 */
#include "core/ini/fastinifile.h"
#include "core/ini/fastinifile_p.h"
#include "platform/os/fileio.h"
#include "platform/runtime/currency.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"
#include "tests/core/ini/generations.h"
#include "tests/support/alloc_count.h"
#include "tests/support/crashsafety.h"
#include "tests/support/logcapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

using core::TFastMemIniFile;
using platform::TStringList;
using platform::TTextEncoding;
using testsupport::AllocationCount;
using testsupport::AllocationsAreCounted;

// The UTF-8 form of U+FEFF. In front of a file it marks the encoding; inside a name or value the
// same three bytes are ordinary text that must be kept.
const QByteArray kBom("\xEF\xBB\xBF");

class FastMemIniFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a folder no path below makes sense, so the test stops here.
        ASSERT_TRUE(dir_.isValid());
        // The default formats are shared by the process; resetting them keeps the typed values
        // independent of what an earlier test or the system settings left.
        core::ResetDefaultIniFormatSettings();
    }
    // Several tests change the lock time-out, which is also shared by the process, so it is set
    // back after each of them.
    void TearDown() override { platform::SetLockTimeout(std::chrono::milliseconds(0)); }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    void WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The bytes are surely on the file when the method returns, because the QFile is closed at
        // the end of its scope; an object made afterwards sees them.
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Writes the file as another program would a moment later: its time moves on by a
    // second, so that a change of the same size shows however coarse the clock is.
    void RewriteLater(const QString& name, const QByteArray& bytes) const
    {
        // The stamp is read before writing and moved on from there: 1000000000 ns are one second.
        // Taking the time after the write could give the same stamp on a clock with coarse steps.
        const int64_t before = platform::FileStamp(Path(name)).mtimeNs;
        WriteFile(name, bytes);
        ASSERT_TRUE(platform::SetFileModificationTime(Path(name), before + 1000000000));
    }

    // A file that cannot be opened gives an empty array, the same as an empty file, so a
    // comparison with a non-empty text fails in both cases.
    QByteArray ReadFile(const QString& name) const
    {
        QFile file(Path(name));
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return file.readAll();
    }

    static QStringList Sections(TFastMemIniFile& ini)
    {
        TStringList names;
        ini.ReadSections(names);
        return names.ToStringArray();
    }

    QTemporaryDir dir_;
};

// --- Two processes ---------------------------------------------------------------------

void Signal(int fd)
{
    // One byte is the whole signal. The result is taken and dropped on purpose; a lost signal
    // shows up as a failed or hanging wait on the other side.
    const char byte = 1;
    (void)!::write(fd, &byte, 1);
}

void WaitFor(int fd)
{
    // Blocks until a byte arrives or the writing end is closed everywhere, so a child that dies
    // before signalling does not leave the parent waiting.
    char byte;
    (void)!::read(fd, &byte, 1);
}

// A second process running body; body gets a descriptor to signal the parent on and
// one to wait for the parent on, and returns whether it succeeded.
class ChildProcess
{
public:
    explicit ChildProcess(const std::function<bool(int toParent, int fromParent)>& body)
    {
        // Two pipes, one for each direction: up carries signals from the child, down those to it.
        // Index 0 is the reading end and 1 the writing end.
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0)
            std::abort();
        // Both processes go on from here with their own copy of memory. Each closes the two pipe
        // ends it does not use; an open spare writing end would hide the end of the other process
        // from a reader.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            bool ok = false;
            // An exception must not leave the constructor in the child, or a second copy of the
            // test run would go on. The child then ends through _exit, which runs no destructors,
            // so it neither removes the shared temporary folder nor saves objects it inherited
            // from the parent.
            try {
                ok = body(up[1], down[0]);
            } catch (...) {
                ok = false;
            }
            ::_exit(ok ? 0 : 1);
        }
        ::close(up[1]);
        ::close(down[0]);
        fromChild_ = up[0];
        toChild_ = down[1];
    }
    // Waits for the child unless Join was called already, so a child that waits for a signal must
    // have been given it before this object goes.
    ~ChildProcess()
    {
        if (pid_ > 0)
            Join();
        ::close(fromChild_);
        ::close(toChild_);
    }

    void WaitForSignal() { WaitFor(fromChild_); }
    void SignalChild() { Signal(toChild_); }
    // True when the child succeeded.
    bool Join()
    {
        // Success needs a normal end with code 0: a child killed by a signal, an exception in body
        // and a false result all count as failure.
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Marks the child as collected, so that the destructor does not wait for it a second time.
        pid_ = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t pid_ = -1;
    int fromChild_ = -1;
    int toChild_ = -1;
};

// ---------------------------------------------------------------------------------------
// The line grammar

struct GrammarCase
{
    const char* name;
    QByteArray file;
    QString text; // the object's Text after loading
};

TEST_F(FastMemIniFileTest, ReadsTheLineGrammar)
{
    // file is what lies on the disk and text what the object makes of it: Text shows continuations
    // without their leading blank and puts no empty line between sections. In the second case "
    // two" and "  three" each lose one blank and become "two" and " three". One literal is split
    // before "A]" because a hexadecimal escape runs on over every following hexadecimal digit, and
    // A is one.
    const GrammarCase cases[] = {
        {"lines before the first header are ignored", "junk=1\r\n[A]\r\nk=v\r\n", "[A]\r\nk=v\r\n"},
        {"continuations lose one blank", "[A]\r\nk=one\r\n two\r\n  three\r\nx=1\r\n",
         "[A]\r\nk=one\r\ntwo\r\n three\r\nx=1\r\n"},
        {"a line of one blank before a continuation is an empty part", "[A]\r\nk=a\r\n \r\n \r\n b\r\n",
         "[A]\r\nk=a\r\n\r\n\r\nb\r\n"},
        {"a blank-only line before a continuation is a part", "[A]\r\nk=a\r\n  \r\n b\r\n", "[A]\r\nk=a\r\n \r\nb\r\n"},
        {"blank-only lines between keys are ignored", "[A]\r\nk=5\r\n   \r\n \r\nx=1\r\n \r\n",
         "[A]\r\nk=5\r\nx=1\r\n"},
        {"an empty line ends the empty parts", "[A]\r\nk=a\r\n \r\n\r\n b\r\n", "[A]\r\nk=a\r\nb\r\n"},
        {"U+FEFF is kept in names and values",
         "[\xEF\xBB\xBF"
         "A]\r\n\xEF\xBB\xBFk=\xEF\xBB\xBFv\r\n",
         QStringLiteral("[\uFEFFA]\r\n\uFEFFk=\uFEFFv\r\n")},
        {"U+FEFF before a header makes a key", "[A]\r\n\xEF\xBB\xBF[B]\r\n", QStringLiteral("[A]\r\n\uFEFF[B]\r\n")},
        {"lone CR and lone LF end lines", "[A]\nk=1\r x=2\ny=3", "[A]\r\nk=1\r\nx=2\r\ny=3\r\n"},
        {"a header followed by a blank is a key line", "[A]\r\n[B] \r\nk=v\r\n", "[A]\r\n[B] \r\nk=v\r\n"},
        {"comments and blank lines are ignored", "[A]\r\n;c=1\r\n\t\r\n\r\nk=v\r\n", "[A]\r\nk=v\r\n"},
        {"a blank first line of a section is a key", "[A]\r\n k=v\r\n", "[A]\r\n k=v\r\n"},
        {"blank lines at the start of a section are ignored", "[A]\r\n \r\n   \r\nk=v\r\n", "[A]\r\nk=v\r\n"},
        {"header names are trimmed", "[  A b  ]\r\nk=v", "[A b]\r\nk=v\r\n"},
        {"keys and values are kept verbatim", "[A]\r\n k = v \r\n", "[A]\r\n k = v \r\n"},
        {"a line without = is kept", "[A]\r\nflag\r\n", "[A]\r\nflag\r\n"},
        {"an empty section name", "[]\r\nk=v\r\n", "[]\r\nk=v\r\n"},
        {"a lone [ is no header", "[\r\n[A]\r\n", "[A]\r\n"},
    };
    for (const GrammarCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The mark in front makes the file UTF-8, so that the U+FEFF and other characters of the
        // cases are decoded as such. The same name is used again in each round, after the object
        // of the round before is gone.
        WriteFile("g.ini", kBom + c.file);
        TFastMemIniFile ini(Path("g.ini"));
        EXPECT_EQ(ini.Text(), c.text);
    }
}

TEST_F(FastMemIniFileTest, DuplicateSectionsAreReadFromTheLaterAndBothWrittenBack)
{
    // [A] and [a] count as one name for look-ups, where the later section answers, yet as two
    // entries in the list of sections.
    WriteFile("d.ini", kBom + "[A]\r\nk=1\r\n\r\n[B]\r\nz=0\r\n\r\n[a]\r\nk=2\r\n\r\n");
    TFastMemIniFile ini(Path("d.ini"));
    EXPECT_EQ(ini.ReadString("A", "k", "-"), QStringLiteral("2"));
    EXPECT_EQ(Sections(ini), QStringList({"A", "B", "a"}));
    // Changing a section between the two makes the save write the file anew, and both spellings
    // must come out with their own key.
    ini.WriteString("B", "z", "1");
    ini.UpdateFile();
    EXPECT_EQ(ReadFile("d.ini"), kBom + "[A]\r\nk=1\r\n\r\n[B]\r\nz=1\r\n\r\n[a]\r\nk=2\r\n\r\n");
}

TEST_F(FastMemIniFileTest, DuplicateKeysReadInLineOrderGiveTheLaterLine)
{
    // In [S] the first and the third line have the same name apart from the case. Asking in line
    // order would tempt a search that simply takes the next line: "a" must still give 3 from the
    // third line, not 1. [T] then checks that nothing of [S] is carried over to a section with the
    // same key names.
    WriteFile("k.ini", kBom + "[S]\r\na=1\r\nb=2\r\nA=3\r\nc=4\r\n\r\n[T]\r\na=5\r\nb=6\r\n\r\n");
    TFastMemIniFile ini(Path("k.ini"));
    const struct
    {
        const char* key;
        const char* value;
    } reads[] = {{"a", "3"}, {"b", "2"}, {"A", "3"}, {"c", "4"}};
    for (const auto& r : reads)
        EXPECT_EQ(ini.ReadString("S", r.key, "-"), QString::fromUtf8(r.value)) << r.key;
    EXPECT_EQ(ini.ReadString("T", "a", "-"), QStringLiteral("5"));
    EXPECT_EQ(ini.ReadString("T", "b", "-"), QStringLiteral("6"));
}

TEST_F(FastMemIniFileTest, KeysOfLoadedSectionsAreFoundInAnyOrder)
{
    // Sections of few and of many keys: names sharing their first eight bytes or
    // differing in them, in other letter cases (the later line answers), with Polish
    // letters early and late; every key read in a shuffled order, and names that are
    // missing or only a prefix of a key found missing.
    const QStringList stems = {QStringLiteral("Pole"),      QStringLiteral("POLE"),   QStringLiteral("PoleDlugieX"),
                               QStringLiteral("Zażółć"),    QStringLiteral("ZAŻÓŁĆ"), QStringLiteral("abcdefgh"),
                               QStringLiteral("abcdefghą"), QStringLiteral("ą")};
    // A fixed seed gives the same keys in every run, so a failure can be repeated.
    std::mt19937 rng(5);
    for (const int count : {12, 40, 200}) {
        QByteArray text = kBom + "[S]\r\n";
        std::map<QString, QString> expected; // by the folded name: the later line's value
        for (int i = 0; i < count; ++i) {
            // The number is below count / 4, so 12 lines use 0 to 2 and 200 lines use 0 to 49.
            // Together with stems that differ only in case this gives many equal names.
            const QString key = stems[int(rng() % stems.size())] + QString::number(rng() % (count / 4));
            const QString value = QString::number(i);
            text += key.toUtf8() + '=' + value.toUtf8() + "\r\n";
            // Assigning again under the folded name keeps the value of the later line, which is
            // the one the object has to answer with.
            expected[key.toLower()] = value;
        }
        WriteFile("many.ini", text + "\r\n");
        TFastMemIniFile ini(Path("many.ini"));
        std::vector<std::pair<QString, QString>> reads(expected.begin(), expected.end());
        std::shuffle(reads.begin(), reads.end(), rng);
        // Asked in capitals, so a hit also depends on folding the case of the Polish letters.
        for (const auto& [key, value] : reads)
            EXPECT_EQ(ini.ReadString(QStringLiteral("S"), key.toUpper(), QStringLiteral("-")), value)
                << count << ' ' << key.toStdString();
        // The keys in the file all end in a number, so a bare stem must not match by its
        // beginning, and 999 is above every number used.
        for (const QString& missing : {QStringLiteral("Pol"), QStringLiteral("Pole"), QStringLiteral("abcdefghi"),
                                       QStringLiteral("Zażółć999"), QString()})
            EXPECT_FALSE(ini.ValueExists(QStringLiteral("S"), missing)) << count << ' ' << missing.toStdString();
    }
}

TEST_F(FastMemIniFileTest, WritesSectionsWithContinuationsAndAnEmptyLineAfterEach)
{
    {
        TFastMemIniFile ini(Path("w.ini"), false, TTextEncoding::UTF8);
        ini.WriteString("S", "k", "a\r\n\r\nb");
        ini.WriteString("S", "x", "1");
        ini.WriteString("T", "y", "2");
        ini.Flush();
    }
    // The inner empty line of the value becomes a line of one blank. A truly empty line would end
    // the value's empty parts when the file is read, and "b" would follow "a" directly.
    EXPECT_EQ(ReadFile("w.ini"), kBom + "[S]\r\nk=a\r\n \r\n b\r\nx=1\r\n\r\n[T]\r\ny=2\r\n\r\n");
}

TEST_F(FastMemIniFileTest, ValuesSurviveASaveAndAReload)
{
    // value is what is written and reread what a fresh object gives. They differ where the file
    // cannot tell: single CR and LF come back as CR LF, and a break at the very end is lost. In
    // "a\r\r\nb" the first CR ends a line by itself, so an empty part stands between a and b.
    struct Case
    {
        QString value;
        QString reread;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a\r\nb", "a\r\nb"},
        {"a\r\n\r\nb", "a\r\n\r\nb"},
        {"a\r\n", "a"}, // a trailing empty part is an ignored blank line
        {"a\r\n\r\n\r\nb", "a\r\n\r\n\r\nb"},
        {"\r\na", "\r\na"},
        {"\uFEFFx", "\uFEFFx"},
        {"a\r\n\uFEFF[B]\r\nc", "a\r\n\uFEFF[B]\r\nc"},
        {" lead", " lead"},
        {"a\r\n  two blanks", "a\r\n  two blanks"},
        {"a\r\n \r\nb", "a\r\n \r\nb"},
        {"[x]\r\n;y\r\n[z]", "[x]\r\n;y\r\n[z]"},
        {"a\nb", "a\r\nb"},
        {"a\rb", "a\r\nb"},
        {"a\r\r\nb", "a\r\n\r\nb"},
        {"zażółć gęślą jaźń", "zażółć gęślą jaźń"},
    };
    {
        TFastMemIniFile ini(Path("v.ini"), false, TTextEncoding::UTF8);
        for (size_t i = 0; i < std::size(cases); ++i) {
            ini.WriteString("S", QString::number(i), cases[i].value);
            // Before saving, the value comes back exactly as given, with its original line breaks;
            // only the way through the file makes them uniform.
            EXPECT_EQ(ini.ReadString("S", QString::number(i)), cases[i].value);
        }
        // A last key behind all the others shows whether a value with many lines ran on into what
        // follows it.
        ini.WriteString("S", "after", "end");
        ini.Flush();
    }
    TFastMemIniFile ini(Path("v.ini"));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ini.ReadString("S", QString::number(i), "missing"), cases[i].reread) << i;
    EXPECT_EQ(ini.ReadString("S", "after"), QStringLiteral("end"));
}

// A save rewrites only what follows the first changed section; whatever the changes,
// the file must hold exactly the writer's text of all sections.
TEST_F(FastMemIniFileTest, SavesAfterAnyChangesHoldExactlyTheWritersText)
{
    // A comment, a continuation and a doubled empty line make the loaded text differ from what the
    // writer would produce, so a section copied from the file and one written anew do not look
    // alike by accident.
    WriteFile("z.ini",
              kBom
                  + "[S0]\r\nk=0\r\n\r\n[S1]\r\n;note\r\nk=1\r\n\r\n[S2]\r\nk=2\r\n more\r\n\r\n"
                    "[S3]\r\nk=3\r\n\r\n\r\n[S4]\r\nk=4\r\n\r\n");
    TFastMemIniFile ini(Path("z.ini"), false, TTextEncoding::UTF8);
    uint32_t state = 12345;
    auto next = [&state](uint32_t n) {
        // A small linear congruential generator with a fixed start gives the same changes in every
        // run. The result is taken from the upper bits because the low bits of such a generator
        // repeat after a few steps.
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        // Eight names for a file of five sections, so some rounds create new sections and others
        // erase or change what does not exist.
        const QString section = QStringLiteral("S%1").arg(next(8));
        switch (next(5)) {
        case 0:
            ini.EraseSection(section);
            break;
        case 1:
            ini.DeleteKey(section, "k");
            break;
        default:
            // Two of five choices erase a section or a key and the rest write. The values have 0
            // to 39 letters, and about a quarter of them get an empty part and an x behind it,
            // which needs continuation lines.
            ini.WriteString(section, QStringLiteral("k%1").arg(next(3)),
                            QString(int(next(40)), QChar(u'a' + next(26))) + (next(4) == 0 ? "\r\n\r\nx" : ""));
        }
        ini.Flush();
        TStringList lines;
        ini.GetStrings(lines);
        // GetStrings gives the text as the writer would put it for the whole file. Checked after
        // every round, as a save that kept too much or too little would spoil the rounds after it.
        ASSERT_EQ(ReadFile("z.ini"), kBom + lines.Text().toUtf8());
    }
}

// Another program may rewrite the file within one tick of the clock and leave the
// size and the time this object knows; the save cannot tell, but must still write
// whole sections (here the unchanged first section would end inside the other's).
TEST_F(FastMemIniFileTest, AFileRewrittenUnderTheSameStampIsNeverCutInsideASection)
{
    // Both texts have the same size, but [B] starts at byte 15 in the first (3 for the mark, 12
    // for [A]) and at 14 in the second. Keeping 15 bytes of the second file and writing from [B]
    // on would leave a stray "[" in front of the new header.
    const QByteArray mine = kBom + "[A]\r\nk=1\r\n\r\n[B]\r\nk=22\r\n\r\n[C]\r\nk=3\r\n\r\n";
    const QByteArray theirs = kBom + "[A]\r\nk=\r\n\r\n[B]\r\nk=223\r\n\r\n[C]\r\nk=3\r\n\r\n";
    ASSERT_EQ(mine.size(), theirs.size());
    WriteFile("st.ini", mine);
    TFastMemIniFile ini(Path("st.ini"), false, TTextEncoding::UTF8);
    const int64_t mtime = platform::FileStamp(Path("st.ini")).mtimeNs;
    WriteFile("st.ini", theirs);
    // Puts back the time the object remembers, so that size and time both look unchanged to it.
    ASSERT_TRUE(platform::SetFileModificationTime(Path("st.ini"), mtime));

    ini.WriteString("B", "k", "mine");
    ini.Flush();
    TStringList lines;
    ini.GetStrings(lines);
    EXPECT_EQ(ReadFile("st.ini"), kBom + lines.Text().toUtf8());
}

TEST_F(FastMemIniFileTest, TextBeforeTheFirstSectionIsDroppedBySaving)
{
    // Without a mark and with a line before the first header. The object is told UTF-8, so the
    // save adds the mark as well as dropping that line, even though [B] is the only section
    // changed.
    WriteFile("j.ini", "x\r\n[A]\r\nk=1\r\n\r\n[B]\r\nk=1\r\n\r\n");
    TFastMemIniFile ini(Path("j.ini"), false, TTextEncoding::UTF8);
    ini.WriteString("B", "k", "2");
    ini.Flush();
    EXPECT_EQ(ReadFile("j.ini"), kBom + "[A]\r\nk=1\r\n\r\n[B]\r\nk=2\r\n\r\n");
}

// --- Encodings ---------------------------------------------------------------------------

TEST_F(FastMemIniFileTest, ReadsAndWritesBackInTheEncodingFound)
{
    // The Polish letters have different bytes in each of the four encodings, so a wrong guess
    // would show at once in the value.
    const QString text = QStringLiteral("[Sekcja]\r\nKlucz=zażółć\r\n\r\n");
    struct Case
    {
        const char* name;
        QByteArray bytes;
        TTextEncoding encoding;
    } cases[] = {
        {"UTF-8", kBom + text.toUtf8(), TTextEncoding::UTF8},
        {"UTF-16LE",
         platform::TextEncodingPreamble(TTextEncoding::Unicode) + platform::EncodeText(text, TTextEncoding::Unicode),
         TTextEncoding::Unicode},
        {"UTF-16BE",
         platform::TextEncodingPreamble(TTextEncoding::BigEndianUnicode)
             + platform::EncodeText(text, TTextEncoding::BigEndianUnicode),
         TTextEncoding::BigEndianUnicode},
        {"Windows-1250", platform::EncodeCp1250(text), TTextEncoding::Ansi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("e.ini", c.bytes);
        {
            TFastMemIniFile ini(Path("e.ini"));
            // Asked in other letter cases than the file has, which must work in each encoding.
            EXPECT_EQ(ini.ReadString("sekcja", "KLUCZ"), QStringLiteral("zażółć"));
            ASSERT_TRUE(ini.Encoding().has_value());
            EXPECT_EQ(*ini.Encoding(), c.encoding);
            // The new key has Polish letters too, so the save has to encode new text as well as
            // what it had read.
            ini.WriteString("Sekcja", "Nowy", "ęą");
            ini.Flush();
        }
        const QString expected = QStringLiteral("[Sekcja]\r\nKlucz=zażółć\r\nNowy=ęą\r\n\r\n");
        EXPECT_EQ(ReadFile("e.ini"),
                  platform::TextEncodingPreamble(c.encoding) + platform::EncodeText(expected, c.encoding));
    }
}

TEST_F(FastMemIniFileTest, InvalidUtf8IsReadAsReplacementCharacters)
{
    // The byte FF cannot occur in UTF-8, so it becomes one replacement character and the letters
    // around it stay. The literal is split because b is a hexadecimal digit and would otherwise
    // belong to the escape.
    WriteFile("bad.ini",
              kBom
                  + "[A]\r\nk=a\xFF"
                    "b\r\n");
    TFastMemIniFile ini(Path("bad.ini"));
    EXPECT_EQ(ini.ReadString("A", "k"), QStringLiteral("a\uFFFDb"));
}

TEST_F(FastMemIniFileTest, NoWriteBOMWritesUtf8WithoutMark)
{
    {
        // The second argument asks for UTF-8 without a mark. The encoding is known at once,
        // although there is no file yet to find it in.
        TFastMemIniFile ini(Path("n.ini"), true);
        ASSERT_TRUE(ini.Encoding().has_value());
        EXPECT_EQ(*ini.Encoding(), TTextEncoding::UTF8);
        ini.WriteString("A", "k", "ł");
        ini.Flush();
    }
    EXPECT_EQ(ReadFile("n.ini"), QByteArray("[A]\r\nk=\xC5\x82\r\n\r\n"));
}

TEST_F(FastMemIniFileTest, AFileWithoutEncodingIsWrittenInWindows1250)
{
    {
        TFastMemIniFile ini(Path("a.ini"));
        ini.WriteString("A", "k", "ł");
        ini.Flush();
    }
    // With neither a file nor a given encoding the ł is written as the single byte B3 and no mark
    // is put in front.
    EXPECT_EQ(ReadFile("a.ini"), QByteArray("[A]\r\nk=\xB3\r\n\r\n"));
}

TEST_F(FastMemIniFileTest, ASecondObjectWritesBackInTheEncodingTheFirstFound)
{
    WriteFile("s.ini", kBom + QStringLiteral("[A]\r\nk=ż\r\n\r\n").toUtf8());
    auto first = std::make_unique<TFastMemIniFile>(Path("s.ini"));
    TFastMemIniFile second(Path("s.ini"));
    // The first object, which loaded the file, is gone before the second saves. The second never
    // got an encoding of its own, so what was found has to outlast the object that found it.
    first.reset();
    second.WriteString("A", "x", "ś");
    second.Flush();
    EXPECT_EQ(ReadFile("s.ini"), kBom + QStringLiteral("[A]\r\nk=ż\r\nx=ś\r\n\r\n").toUtf8());
}

// --- Typed values ------------------------------------------------------------------------

TEST_F(FastMemIniFileTest, TypedValuesUseTheDefaultIniFormats)
{
    TFastMemIniFile ini(Path("t.ini"));
    const platform::TDateTime date = platform::EncodeDate(2024, 3, 5);
    const platform::TDateTime time = platform::EncodeTime(13, 4, 5, 0);
    ini.WriteFloat("T", "f", 1234.5);
    ini.WriteDate("T", "d", date);
    ini.WriteTime("T", "t", time);
    // Date and time add up, since a TDateTime counts days with the time as the fraction of a day.
    ini.WriteDateTime("T", "dt", date + time);
    ini.WriteDateTime("T", "midnight", date);
    ini.WriteInteger("T", "i", -7);
    ini.WriteBool("T", "b", true);
    EXPECT_EQ(ini.ReadString("T", "f"), QStringLiteral("1234.5"));
    EXPECT_EQ(ini.ReadString("T", "d"), QStringLiteral("05-03-2024"));
    EXPECT_EQ(ini.ReadString("T", "t"), QStringLiteral("13:04:05"));
    EXPECT_EQ(ini.ReadString("T", "dt"), QStringLiteral("05-03-2024 13:04:05"));
    // A time of exactly midnight is left out, so the date stands alone.
    EXPECT_EQ(ini.ReadString("T", "midnight"), QStringLiteral("05-03-2024"));
    EXPECT_EQ(ini.ReadFloat("T", "f", 0), 1234.5);
    EXPECT_EQ(ini.ReadDate("T", "d", 0), date);
    // Times are compared with a tolerance of 1e-9 days, less than a tenth of a millisecond, as the
    // fraction of a day is not exact in binary.
    EXPECT_NEAR(ini.ReadTime("T", "t", 0), time, 1e-9);
    EXPECT_NEAR(ini.ReadDateTime("T", "dt", 0), date + time, 1e-9);
    EXPECT_EQ(ini.ReadInteger("T", "i", 0), -7);
    EXPECT_TRUE(ini.ReadBool("T", "b", false));

    ini.WriteString("T", "hex", "0x1F");
    // The default format has a point as decimal separator, so "1,5" is no number; it is no date
    // either. Each reader then gives its own default, -1 and 42, and raises no error.
    ini.WriteString("T", "bad", "1,5");
    EXPECT_EQ(ini.ReadInteger("T", "hex", 0), 31);
    EXPECT_EQ(ini.ReadFloat("T", "bad", -1), -1);
    EXPECT_EQ(ini.ReadDate("T", "bad", 42), 42);
    EXPECT_EQ(ini.ReadInteger("T", "missing", 9), 9);

    platform::TFormatSettings polish = platform::TFormatSettings::Polish();
    ini.SetFormatSettings(polish);
    ini.WriteFloat("T", "pl", 2.25);
    // The new settings apply to this object from now on and change how the number is written, with
    // a comma.
    EXPECT_EQ(ini.ReadString("T", "pl"), QStringLiteral("2,25"));
}

TEST_F(FastMemIniFileTest, CurrencyWrittenIsReadBack)
{
    TFastMemIniFile ini(Path("c.ini"));
    // The raw value counts ten-thousandths, so 12345678 is 1234.5678. The largest one has 19
    // digits, more than a double can hold, so writing it through a floating-point number would
    // lose the final 1.
    const platform::Currency values[] = {platform::Currency::FromRaw(12345678), platform::Currency::FromRaw(-1),
                                         platform::Currency::FromRaw(0),
                                         platform::Currency::FromRaw(9000000000000000001LL)};
    for (const platform::Currency value : values) {
        ini.WriteCurr("C", "v", value);
        // The default is none of the values written, so a read that failed could not pass for a
        // success.
        EXPECT_EQ(ini.ReadCurr("C", "v", platform::Currency::FromRaw(7)), value) << value.Raw();
    }
    ini.WriteString("C", "v", "1.23456");
    // The fifth decimal is rounded: 1.23456 becomes 1.2346, raw 12346.
    EXPECT_EQ(ini.ReadCurr("C", "v", platform::Currency()), platform::Currency::FromRaw(12346));
    ini.WriteString("C", "v", "abc");
    EXPECT_EQ(ini.ReadCurr("C", "v", platform::Currency::FromRaw(5)), platform::Currency::FromRaw(5));
}

// --- Pending changes, merge and sharing ----------------------------------------------------

TEST_F(FastMemIniFileTest, ChangesStayPrivateUntilSavedAndTheSaveKeepsOtherSections)
{
    WriteFile("m.ini", kBom + "[A]\r\nk=1\r\n\r\n[B]\r\nk=1\r\n\r\n");
    TFastMemIniFile a(Path("m.ini"));
    TFastMemIniFile b(Path("m.ini"));
    a.WriteString("A", "k", "2");
    // Both objects share the loaded text, but a change waits in the object that made it, so b
    // still sees the old value. After the save b sees the new one without being told.
    EXPECT_EQ(b.ReadString("A", "k"), QStringLiteral("1"));
    a.Flush();
    EXPECT_FALSE(a.GetModified());
    EXPECT_EQ(b.ReadString("A", "k"), QStringLiteral("2"));
    // b saves [B] only and must write the value of [A] that a saved, not the one from when b was
    // made.
    b.WriteString("B", "k", "3");
    b.Flush();
    EXPECT_EQ(ReadFile("m.ini"), kBom + "[A]\r\nk=2\r\n\r\n[B]\r\nk=3\r\n\r\n");
}

TEST_F(FastMemIniFileTest, OneFileNamedDifferentlyIsParsedOnceAndShared)
{
    WriteFile("c.ini", kBom + "[A]\r\nk=1\r\n\r\n");
    // The folder sub has to exist, or the path through it and back would lead nowhere.
    ASSERT_TRUE(QDir(dir_.path()).mkpath("sub"));
    ASSERT_TRUE(QFile::link(Path("c.ini"), Path("link.ini")));
    TFastMemIniFile a(Path("c.ini"));
    TFastMemIniFile b(Path("sub/../c.ini"));
    TFastMemIniFile c(Path("link.ini"));
    a.WriteString("A", "k", "2");
    a.Flush();
    // Neither object was asked to look at the disk again, so seeing the new value depends on all
    // three names leading to one shared copy.
    EXPECT_EQ(b.ReadString("A", "k"), QStringLiteral("2"));
    EXPECT_EQ(c.ReadString("A", "k"), QStringLiteral("2"));
}

TEST_F(FastMemIniFileTest, RenamedObjectWritesTheNewFile)
{
    WriteFile("old.ini", kBom + "[A]\r\nk=1\r\n\r\n");
    {
        TFastMemIniFile ini(Path("old.ini"), false, TTextEncoding::UTF8);
        ini.Rename(Path("new.ini"));
        EXPECT_EQ(ini.CurrentFileName(), Path("new.ini"));
        // After Rename the loaded sections belong to the object but not yet to the new file.
        // Marking everything as changed makes the save write [A] along with the new [B], while the
        // old file stays as it was.
        ini.SetModified(true); // every section goes to the new file
        ini.WriteString("B", "j", "2");
        ini.Flush();
    }
    EXPECT_EQ(ReadFile("new.ini"), kBom + "[A]\r\nk=1\r\n\r\n[B]\r\nj=2\r\n\r\n");
    EXPECT_EQ(ReadFile("old.ini"), kBom + "[A]\r\nk=1\r\n\r\n");
}

TEST_F(FastMemIniFileTest, DeletedKeysAndErasedSections)
{
    WriteFile("x.ini", kBom + "[A]\r\nk=1\r\nj=2\r\n\r\n[Empty]\r\n\r\n[B]\r\nk=1\r\n\r\n");
    TFastMemIniFile ini(Path("x.ini"));
    ini.DeleteKey("A", "k");
    EXPECT_EQ(ini.ReadString("A", "k", "def"), QStringLiteral("def"));
    // Deleting a key that is not there is allowed and does nothing.
    ini.DeleteKey("A", "nothing");

    ini.EraseSection("Empty"); // a header without keys does not count
    EXPECT_EQ(Sections(ini), QStringList({"A", "Empty", "B"}));
    ini.EraseSection("B");
    EXPECT_FALSE(ini.SectionExists("B"));
    EXPECT_EQ(ini.ReadString("B", "k", "def"), QStringLiteral("def"));
    EXPECT_EQ(Sections(ini), QStringList({"A", "Empty"}));
    ini.Flush();
    // After the save the deletion has to hold in the loaded copy too, not just in the pending one
    // that is now gone.
    EXPECT_EQ(ini.ReadString("A", "k", "def"), QStringLiteral("def"));
    EXPECT_EQ(ReadFile("x.ini"), kBom + "[A]\r\nj=2\r\n\r\n[Empty]\r\n\r\n");

    ini.EraseSection("A");
    ini.WriteString("A", "new", "1"); // the erasure is applied first
    // Writing to an erased section starts it empty: the loaded j must not come back through the
    // new pending copy.
    EXPECT_EQ(ini.ReadString("A", "j", "gone"), QStringLiteral("gone"));
    EXPECT_EQ(ini.ReadString("A", "new"), QStringLiteral("1"));
}

TEST_F(FastMemIniFileTest, ExistenceChecksAnswerAsListingTheSectionWould)
{
    // The engine answers from its indexes; the runtime's definition lists the
    // section's names. Both must agree in every state a section can be in.
    WriteFile("e.ini",
              kBom
                  + "[Loaded]\r\nKlucz=1\r\nŻółw=2\r\nbare\r\n\r\n[Header]\r\n\r\n"
                    "[Pending]\r\nk=1\r\n\r\n[Erased]\r\nk=1\r\n\r\n[Emptied]\r\nk=1\r\n\r\n");
    // Five sections of the file and a new one stand for the states a section can be in: as loaded,
    // a header alone, changed, erased, emptied key by key, and not yet in the file.
    TFastMemIniFile ini(Path("e.ini"));
    ini.WriteString("Pending", "new", "v");
    ini.DeleteKey("Pending", "k");
    ini.EraseSection("Erased");
    ini.DeleteKey("Emptied", "k");
    ini.WriteString("Fresh", "x", "1");
    struct Case
    {
        const char* section;
        const char* key;
    };
    // "Klucz=1" is a whole line and no name, so it must not be found, while "bare" is a line
    // without "=" and counts as a key.
    const Case cases[] = {
        {"Loaded", "klucz"}, {"LOADED", "żÓŁW"}, {"Loaded", "bare"}, {"Loaded", "missing"}, {"Loaded", "Klucz=1"},
        {"Header", "x"},     {"Pending", "new"}, {"Pending", "k"},   {"Erased", "k"},       {"Emptied", "k"},
        {"Fresh", "X"},      {"Nowhere", "k"},   {"", ""},
    };
    for (const Case& c : cases) {
        const QString section = QString::fromUtf8(c.section);
        const QString key = QString::fromUtf8(c.key);
        SCOPED_TRACE(std::string(c.section) + " / " + c.key);
        // The qualified call goes past the override to the base class, so the two answers come
        // from different code.
        EXPECT_EQ(ini.ValueExists(section, key), ini.platform::TCustomIniFile::ValueExists(section, key));
        EXPECT_EQ(ini.SectionExists(section), ini.platform::TCustomIniFile::SectionExists(section));
    }
    EXPECT_TRUE(ini.ValueExists("loaded", "KLUCZ"));
    EXPECT_FALSE(ini.SectionExists("Header"));
    EXPECT_FALSE(ini.SectionExists("Emptied"));
    EXPECT_TRUE(ini.SectionExists("Fresh"));
    // Through the runtime's interface as well.
    platform::TCustomIniFile& custom = ini;
    EXPECT_TRUE(custom.SectionExists("Pending"));
    EXPECT_FALSE(custom.SectionExists("Erased"));
}

TEST_F(FastMemIniFileTest, ManyRewritesOfOneSectionKeepEveryValue)
{
    // Every key of a large section rewritten, one of them many times with values of
    // changing length, then saved and read back by a fresh object.
    QByteArray file = kBom + "[Big]\r\n";
    for (int k = 0; k < 3000; ++k)
        file += "K" + QByteArray::number(k) + "=" + QByteArray::number(k) + "\r\n";
    file += "\r\n[Other]\r\nz=\xC5\xBC\r\n\r\n";
    WriteFile("big.ini", file);
    {
        TFastMemIniFile ini(Path("big.ini"));
        for (int k = 0; k < 3000; ++k)
            ini.WriteString("Big", QStringLiteral("k%1").arg(k), QStringLiteral("w%1").arg(k));
        // The length runs from 0 to 96*50 = 4800 letters and starts again, so the value keeps
        // growing and shrinking in its place among 3000 others.
        for (int round = 0; round < 2000; ++round)
            ini.WriteString("Big", "K7", QString(round % 97 * 50, QChar(u'ż')) + QString::number(round));
        ini.WriteString("Big", "Added", "a\r\nb");
        // The last round is 1999, and 1999 % 97 is 59: the value has 59*50 = 2950 letters ż and
        // then "1999".
        EXPECT_EQ(ini.ReadString("Big", "K7"), QString(1999 % 97 * 50, QChar(u'ż')) + QStringLiteral("1999"));
        EXPECT_EQ(ini.ReadString("Big", "K2999"), QStringLiteral("w2999"));
        ini.Flush();
    }
    TFastMemIniFile reread(Path("big.ini"));
    platform::TStringList keys;
    reread.ReadSection("Big", keys);
    // The 3000 rewritten keys and "Added"; a rewrite that added a line instead of replacing one
    // would raise the number.
    ASSERT_EQ(keys.Count(), 3001);
    EXPECT_EQ(keys.Strings(0), QStringLiteral("k0")); // a rewritten line takes the writer's spelling
    for (int k = 0; k < 3000; ++k) {
        if (k != 7) {
            ASSERT_EQ(reread.ReadString("Big", QStringLiteral("K%1").arg(k)), QStringLiteral("w%1").arg(k));
        }
    }
    EXPECT_EQ(reread.ReadString("Big", "K7"), QString(1999 % 97 * 50, QChar(u'ż')) + QStringLiteral("1999"));
    EXPECT_EQ(reread.ReadString("Big", "added"), QStringLiteral("a\r\nb"));
    EXPECT_EQ(reread.ReadString("Other", "z"), QStringLiteral("ż"));
}

TEST_F(FastMemIniFileTest, LongValuesReadAgainFollowEveryChange)
{
    // Long values are kept decoded between reads; each change must still show.
    const QByteArray a(3000, 'a'), b(3000, 'b');
    WriteFile("long.ini", kBom + "[A]\r\nv=" + a + "\r\n\r\n[B]\r\nv=" + b + "\r\n\r\n");
    TFastMemIniFile ini(Path("long.ini"));
    EXPECT_EQ(ini.ReadString("A", "v"), QString::fromLatin1(a));
    // Both values stand at the same line of their sections, so a kept value must be told apart by
    // its section as well.
    EXPECT_EQ(ini.ReadString("B", "v"), QString::fromLatin1(b)); // same line index, other section
    EXPECT_EQ(ini.ReadString("A", "v"), QString::fromLatin1(a));
    // Again 3000 characters, like the old value, so the length alone would not show the change.
    const QString changed = QString(2999, QChar(u'ż')) + u'!';
    ini.WriteString("A", "v", changed);
    EXPECT_EQ(ini.ReadString("A", "v"), changed);
    ini.Flush();
    EXPECT_EQ(ini.ReadString("A", "v"), changed);
    ini.DeleteKey("A", "v");
    EXPECT_EQ(ini.ReadString("A", "v", "none"), QStringLiteral("none"));
    ini.EraseSection("B");
    EXPECT_EQ(ini.ReadString("B", "v", "none"), QStringLiteral("none"));
    ini.ModifiedClear();
    // Dropping the pending changes takes back the erasure, and the value has to come from the
    // loaded text again.
    EXPECT_EQ(ini.ReadString("B", "v"), QString::fromLatin1(b));
}

TEST_F(FastMemIniFileTest, LongValuesReadOneAfterAnotherKeepTheirText)
{
    // Long values read one after another, some held by the reader and some let go at
    // once: each keeps its text, whatever is read next (shorter or longer, with line
    // breaks, with a leading U+FEFF, with Polish letters).
    const QString values[] = {
        QString(3000, u'a'),
        QString(1500, u'ż') + u'.',
        QChar(0xFEFF) + QString(2000, u'b'),
        QString(1200, u'c') + QStringLiteral("\r\n\r\nd\r\ne") + QString(1200, u'f'),
        QString(5000, u'g'),
        QString(1100, u'h'),
    };
    const int count = int(std::size(values));
    const auto key = [](int i) { return QStringLiteral("k%1").arg(i); };
    {
        TFastMemIniFile ini(Path("seq.ini"), false, TTextEncoding::UTF8);
        for (int i = 0; i < count; ++i)
            ini.WriteString(QStringLiteral("S"), key(i), values[i]);
        ini.Flush();
    }
    TFastMemIniFile ini(Path("seq.ini"));
    std::vector<QString> held;
    for (int i = 0; i < count; ++i) {
        // Values with an even index stay in held and the others die at once. A buffer may be
        // filled anew in the second case but not in the first, where the caller still has the
        // text.
        if (i % 2 == 0)
            held.push_back(ini.ReadString(QStringLiteral("S"), key(i)));
        else
            EXPECT_EQ(ini.ReadString(QStringLiteral("S"), key(i)), values[i]) << i;
    }
    for (size_t k = 0; k < held.size(); ++k)
        EXPECT_EQ(held[k], values[2 * k]) << k;
    // Read once more in the opposite order, so that the value read just before is a different one
    // from the first pass.
    for (int i = count - 1; i >= 0; --i)
        EXPECT_EQ(ini.ReadString(QStringLiteral("S"), key(i)), values[i]) << i;
}

TEST_F(FastMemIniFileTest, SectionValuesRenameAndListing)
{
    WriteFile("r.ini", kBom + "[A]\r\nk=1\r\nj=2\r\n\r\n");
    TFastMemIniFile ini(Path("r.ini"));
    TStringList lines;
    lines.SetText(u"x=1\r\ny=2\r\nX=3\r\nflag\r\n");
    ini.WriteSectionValues("New", lines);
    ini.ReadSectionValues("New", lines);
    // The later X replaces the earlier x but stays at its place, so it comes first with the new
    // spelling and the new value. The list is the one used for writing, so it must be emptied
    // before it is filled.
    EXPECT_EQ(lines.Text(), QStringLiteral("X=3\r\ny=2\r\nflag\r\n"));
    ini.ReadSection("New", lines);
    EXPECT_EQ(lines.Text(), QStringLiteral("X\r\ny\r\nflag\r\n"));
    EXPECT_EQ(Sections(ini), QStringList({"A", "New"}));

    // A new name that differs just in case is the same section for look-ups, so it must not be
    // lost by being written and then erased.
    ini.RenameSection("A", "a");
    EXPECT_EQ(ini.ReadString("A", "j"), QStringLiteral("2"));
    ini.RenameSection("A", "Moved");
    // A renamed section goes to the end of the list, behind [New], which was written earlier.
    EXPECT_EQ(Sections(ini), QStringList({"New", "Moved"}));
    EXPECT_EQ(ini.ReadString("Moved", "j"), QStringLiteral("2"));
    ini.Flush();
    EXPECT_EQ(ReadFile("r.ini"), kBom + "[New]\r\nX=3\r\ny=2\r\nflag\r\n\r\n[Moved]\r\nk=1\r\nj=2\r\n\r\n");
}

TEST_F(FastMemIniFileTest, ASectionNameWithEqualsSignIsFoundAgain)
{
    {
        TFastMemIniFile ini(Path("q.ini"));
        // The "=" ends a key but is an ordinary character in a section name; the second write must
        // find the section made by the first.
        ini.WriteString("a=b", "k", "1");
        ini.WriteString("a=b", "j", "2");
        EXPECT_EQ(ini.ReadString("a=b", "k"), QStringLiteral("1"));
        ini.Flush();
    }
    EXPECT_EQ(ReadFile("q.ini"), QByteArray("[a=b]\r\nk=1\r\nj=2\r\n\r\n"));
    TFastMemIniFile ini(Path("q.ini"));
    EXPECT_EQ(ini.ReadString("A=B", "j"), QStringLiteral("2"));
}

TEST_F(FastMemIniFileTest, WritingTheSameValueChangesAndAllocatesNothing)
{
    if (!AllocationsAreCounted())
        GTEST_SKIP() << "the counting allocator is not in use";
    WriteFile("u.ini", kBom + "[Sekcja]\r\nKlucz=wartość\r\n multi\r\n\r\n");
    TFastMemIniFile ini(Path("u.ini"));
    // The strings are made before counting starts, so only what WriteString itself allocates is
    // counted. Section and key are given in another case, which must not cost a folded copy
    // either.
    const QString section = QStringLiteral("SEKCJA");
    const QString key = QStringLiteral("klucz");
    const QString value = QStringLiteral("wartość\r\nmulti");
    {
        AllocationCount count;
        ini.WriteString(section, key, value);
        EXPECT_EQ(count.Stop(), 0);
    }
    EXPECT_FALSE(ini.GetModified());

    ini.WriteString("Sekcja", "Klucz", "Wartość\r\nmulti"); // case counts in values
    EXPECT_TRUE(ini.GetModified());
    // Going back to the loaded value does not take the change back: the section stays pending
    // until it is saved or ModifiedClear drops it.
    ini.WriteString("Sekcja", "Klucz", value); // the pending copy keeps it
    EXPECT_TRUE(ini.GetModified());
    ini.ModifiedClear();
    EXPECT_FALSE(ini.GetModified());
}

TEST_F(FastMemIniFileTest, RefusesKeysTheFileCouldNotGiveBack)
{
    WriteFile("k.ini", kBom + "[A]\r\nk=1\r\n\r\n");
    TFastMemIniFile ini(Path("k.ini"));
    // key and value; a line that starts with "[" is refused only when it reads as a header
    const std::pair<QString, QString> bad[] = {
        {"a\r\nb", "v"}, {"a\nb", "v"}, {"x\r", "v"}, {";k", "v"},       {" k", "v"},
        {"a=b", "v"},    {"[k", "v]"},  {"[", "]"},   {"[k", "x]\r\ny"}, {"[k", "x]\ny"},
    };
    for (const auto& [key, value] : bad)
        EXPECT_THROW(ini.WriteString("A", key, value), core::EIniFileError) << key.toStdString();
    for (const char* line : {"a\r\nb=v", "x\r=v", ";k=v", " k=v", "[k]", "[k=v]"}) {
        TStringList lines;
        lines.Add(QString::fromUtf8(line));
        EXPECT_THROW(ini.WriteSectionValues("A", lines), core::EIniFileError) << line;
    }
    // a header name is read trimmed of blanks and control characters
    for (const char* section : {"A\r\n[B]", " A", "A ", "\tA", "A\x01", "\x1f"}) {
        // Both ways of writing have to refuse the name, even with an empty list of lines.
        EXPECT_THROW(ini.WriteString(section, "k", "v"), core::EIniFileError) << section;
        EXPECT_THROW(ini.WriteSectionValues(section, TStringList()), core::EIniFileError) << section;
    }
    // A refused write must leave nothing pending, not even an empty section.
    EXPECT_FALSE(ini.GetModified());

    // What reads back as the same key is written, and survives a save.
    const std::pair<QString, QString> good[] = {
        {"k]", "[v"}, {"[open", "v"}, {"[open2", ""}, {"[k", "x\r\ny]"}, {"[k]", "v"}, {"", "empty key"},
    };
    for (const auto& [key, value] : good)
        ini.WriteString("A", key, value);
    ini.WriteString("A b", "k", "inner blank");
    ini.UpdateFile();
    TFastMemIniFile again(Path("k.ini"));
    // Read by a second object after the save, so each pair has gone through the file text or its
    // reading rules.
    for (const auto& [key, value] : good)
        EXPECT_EQ(again.ReadString("A", key, "missing"), value) << key.toStdString();
    EXPECT_EQ(again.ReadString("A b", "k"), QStringLiteral("inner blank"));
}

TEST_F(FastMemIniFileTest, KeepsUPlusFEFFInNamesAndValues)
{
    const QString bom = QStringLiteral("\uFEFF");
    {
        TFastMemIniFile ini(Path("bom.ini"), false, TTextEncoding::UTF8);
        ini.WriteString(bom + "S", bom + "k", bom + "x");
        ini.WriteString("T", "k", bom);
        ini.Flush();
    }
    // The first mark belongs to the file and the second to the section name. Taking all marks at
    // the start for one would change the name.
    EXPECT_EQ(ReadFile("bom.ini"),
              kBom + "[" + kBom + "S]\r\n" + kBom + "k=" + kBom + "x\r\n\r\n[T]\r\nk=" + kBom + "\r\n\r\n");
    // Read once with the encoding found from the mark and once with UTF-8 given, as the file's own
    // mark must be skipped in both cases and the others kept.
    for (std::optional<TTextEncoding> encoding : {std::optional<TTextEncoding>(), std::optional(TTextEncoding::UTF8)}) {
        TFastMemIniFile ini(Path("bom.ini"), false, encoding);
        EXPECT_EQ(Sections(ini), QStringList({bom + "S", "T"}));
        TStringList keys;
        ini.ReadSection(bom + "S", keys);
        EXPECT_EQ(keys.ToStringArray(), QStringList({bom + "k"}));
        EXPECT_EQ(ini.ReadString(bom + "S", bom + "k", "missing"), bom + "x");
        // The names without U+FEFF are different names and must not be found.
        EXPECT_EQ(ini.ReadString("S", "k", "missing"), QStringLiteral("missing"));
        EXPECT_EQ(ini.ReadString("T", "k"), bom);
        TStringList lines;
        ini.GetStrings(lines);
        EXPECT_EQ(lines.Strings(0), u'[' + bom + "S]");
        EXPECT_EQ(lines.Strings(1), bom + "k=" + bom + "x");
    }
    // A file in another encoding is converted through text as well.
    {
        // UTF-16 instead of UTF-8, where the mark is written as other bytes but the U+FEFF in key
        // and value is still text.
        TFastMemIniFile ini(Path("bom16.ini"), false, TTextEncoding::Unicode);
        ini.WriteString("S", bom + "k", bom + "x");
        ini.Flush();
    }
    TFastMemIniFile ini(Path("bom16.ini"));
    EXPECT_EQ(ini.ReadString("S", bom + "k", "missing"), bom + "x");
}

TEST_F(FastMemIniFileTest, SetModifiedRewritesTheWholeFile)
{
    WriteFile("sm.ini", kBom + "[A]\r\nk=1\r\n\r\n[B]\r\nj=2\r\n\r\n");
    TFastMemIniFile ini(Path("sm.ini"));
    // Clearing a mark that was not set must not mark anything.
    ini.SetModified(false);
    EXPECT_FALSE(ini.GetModified());
    ini.SetModified(true);
    EXPECT_TRUE(ini.GetModified());
    TStringList lines;
    ini.GetStringsNew(lines);
    // GetStringsNew lists the pending sections, so both appearing shows that SetModified(true)
    // made every section pending, although none was changed.
    EXPECT_EQ(lines.Text(), QStringLiteral("[A]\r\nk=1\r\n\r\n[B]\r\nj=2\r\n\r\n"));
}

TEST_F(FastMemIniFileTest, OutputLinesKeepLineBreaksFollowedByABlank)
{
    WriteFile("o.ini", kBom + "[A]\r\nk=a\r\n b\r\n\r\n");
    TFastMemIniFile ini(Path("o.ini"));
    ini.WriteString("N", "x", "1\r\n2");
    TStringList lines;
    ini.GetStrings(lines);
    // The header, the key with its continuation as one string, and the empty line after the
    // section. The pending [N] is not among them.
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines.Strings(1), QStringLiteral("k=a\r\n b"));
    ini.GetStringsNew(lines);
    // Only the pending section, in the form it would have in the file, with a blank before the
    // second line of the value.
    EXPECT_EQ(lines.Text(), QStringLiteral("[N]\r\nx=1\r\n 2\r\n\r\n"));
    // Text joins the loaded and the pending sections and shows the values themselves, without
    // continuation blanks and empty lines.
    EXPECT_EQ(ini.Text(), QStringLiteral("[A]\r\nk=a\r\nb\r\n[N]\r\nx=1\r\n2\r\n"));
}

TEST_F(FastMemIniFileTest, MemoryObjectsNeverWriteAFile)
{
    TFastMemIniFile temp;
    EXPECT_TRUE(temp.MemoryMode());
    temp.WriteString("A", "k", "v");
    temp.UpdateFile();
    // UpdateFile raises no error in memory mode but keeps the change pending, since nothing was
    // saved.
    EXPECT_TRUE(temp.GetModified());
    EXPECT_FALSE(QFileInfo::exists(temp.FileName()));

    auto fromText = TFastMemIniFile::CreateFromString(QStringLiteral("[A]\r\nk=1\r\n continued\r\n[B]\r\nj=2"));
    EXPECT_EQ(fromText->ReadString("A", "k"), QStringLiteral("1\r\ncontinued"));
    EXPECT_EQ(Sections(*fromText), QStringList({"A", "B"}));
    // An object made from a string starts out as changed, because no file holds its text. The last
    // line of the string has no break and is read nevertheless.
    EXPECT_TRUE(fromText->GetModified());
    fromText->UpdateFile();
    EXPECT_TRUE(fromText->GetModified());

    WriteFile("mm.ini", kBom + "[A]\r\nk=1\r\n");
    TFastMemIniFile memory(Path("mm.ini"));
    // Memory mode can also be switched on for an object that has a file; from then on the file
    // stays as it is.
    memory.SetMemoryMode(true);
    memory.WriteString("A", "k", "2");
    memory.Flush();
    EXPECT_EQ(ReadFile("mm.ini"), kBom + "[A]\r\nk=1\r\n");
}

// --- Locks ----------------------------------------------------------------------------------

TEST_F(FastMemIniFileTest, LockingAMissingFileCreatesItAndTheLastUnlockDeletesIt)
{
    TFastMemIniFile ini(Path("sub/dir/l.ini"));
    EXPECT_TRUE(ini.Lock());
    // Locks are counted, so the second one needs an Unlock of its own; after the first Unlock the
    // file still stands.
    EXPECT_TRUE(ini.Lock());
    EXPECT_TRUE(ini.Locked());
    EXPECT_TRUE(QFileInfo::exists(Path("sub/dir/l.ini")));
    ini.Unlock();
    EXPECT_TRUE(QFileInfo::exists(Path("sub/dir/l.ini")));
    ini.Unlock();
    EXPECT_FALSE(ini.Locked());
    // Nothing was written while the lock was held, so the empty file made for it goes with the
    // last Unlock.
    EXPECT_FALSE(QFileInfo::exists(Path("sub/dir/l.ini")));
    // Making and removing that file is the object's own doing and must not be reported as a change
    // from outside.
    EXPECT_FALSE(ini.Refresh());
}

TEST_F(FastMemIniFileTest, AFolderThatCannotBeMadeRefusesTheLockAndTheSave)
{
    // A plain file stands where the folder should be, so creating the folder fails whatever rights
    // the user has.
    WriteFile("plain", "not a folder");
    TFastMemIniFile ini(Path("plain/x.ini"));
    EXPECT_FALSE(ini.Lock());
    EXPECT_EQ(ini.ErrNum(), TFastMemIniFile::ErrCreateDir);
    EXPECT_TRUE(ini.ErrTx().startsWith(QStringLiteral("Odmowa utworzenia katalogu:\r\n\r\n \"")));
    ini.WriteString("A", "k", "v");
    try {
        ini.UpdateFile();
        FAIL() << "no error";
    } catch (const core::EIniFileError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Nie można zapisać pliku \"%1\" ponieważ jest zablokowany!").arg(Path("plain/x.ini")));
    }
    // The failed save must not lose the change, so that it can be tried again.
    EXPECT_TRUE(ini.GetModified());

    // The caller's Unlock after the failed Lock leaves later locks counted right.
    ini.Unlock();
    EXPECT_FALSE(ini.Locked());
    // With the plain file gone the folder can be made, and the next Lock must work in spite of the
    // earlier failure.
    QFile::remove(Path("plain"));
    ASSERT_TRUE(ini.Lock());
    EXPECT_TRUE(ini.Locked());
    ini.Unlock();
    EXPECT_FALSE(ini.Locked());
    // The destructor saves pending changes, so they are dropped here to keep it from writing the
    // file.
    ini.ModifiedClear();
}

TEST_F(FastMemIniFileTest, TheDestructorLogsAFailedSaveInsteadOfThrowing)
{
    testsupport::LogCapture log;
    WriteFile("plain", "not a folder");
    // The same save fails twice: Flush throws to its caller, while the attempt in the destructor
    // has to end in the log, as an exception leaving a destructor would end the program.
    EXPECT_NO_THROW({
        TFastMemIniFile ini(Path("plain/x.ini"));
        ini.WriteString("A", "k", "v");
        EXPECT_THROW(ini.Flush(), core::EIniFileError);
    });
    const QStringList logged = log.Texts("fz.core");
    // One entry only, from the destructor; the error thrown by Flush is the caller's to report.
    ASSERT_EQ(logged.size(), 1) << logged.join(u'\n').toStdString();
    EXPECT_TRUE(logged.front().startsWith(QStringLiteral("Błąd zapisu pliku \"%1\"").arg(Path("plain/x.ini"))));
    EXPECT_TRUE(logged.front().contains(QStringLiteral("ponieważ jest zablokowany"))) << logged.front().toStdString();
}

// --- Sub-data hooks -----------------------------------------------------------------------

class FakeSubData : public core::TIniSubDataLink
{
public:
    // Registers itself with the parent, which from then on calls WriteBackToParent before a save
    // and DetachFromParent when it ends. The parent holds just a pointer, so a link that goes
    // first must be removed from it.
    explicit FakeSubData(TFastMemIniFile* parent) : parent_(parent) { parent_->AddSubData(this); }
    virtual ~FakeSubData() = default;
    void WriteBackToParent() override
    {
        ++writeBacks;
        // After DetachFromParent the pointer is null and there is nowhere left to write to.
        if (parent_)
            parent_->WriteString("Sub", "text", text);
    }
    void DetachFromParent() override { parent_ = nullptr; }
    bool Attached() const { return parent_ != nullptr; }

    QString text = QStringLiteral("[Inner]\r\nk=v\r\n\r\n");
    int writeBacks = 0;

private:
    TFastMemIniFile* parent_;
};

TEST_F(FastMemIniFileTest, SubDataIsWrittenBackBeforeEverySaveAndDetachedAtTheEnd)
{
    std::unique_ptr<FakeSubData> sub;
    {
        TFastMemIniFile ini(Path("sd.ini"), false, TTextEncoding::UTF8);
        FakeSubData attached(&ini);
        // The test itself changed nothing; the write-back makes the one change, so it has to come
        // before the object decides whether there is something to save.
        ini.UpdateFile();
        EXPECT_EQ(attached.writeBacks, 1);
        // The text of the link ends with two breaks, which makes two empty parts: two lines of one
        // blank, and then the empty line that closes the section.
        EXPECT_EQ(ReadFile("sd.ini"), kBom + "[Sub]\r\ntext=[Inner]\r\n k=v\r\n \r\n \r\n\r\n");
        // attached is destroyed before ini, so without this call the destructor of ini would use a
        // link that no longer exists.
        ini.RemoveSubData(&attached);

        sub = std::make_unique<FakeSubData>(&ini);
        sub->text = QStringLiteral("changed");
    }
    // Here the link outlives the object, whose destructor wrote it back once, saved, and then
    // detached it.
    EXPECT_EQ(sub->writeBacks, 1);
    EXPECT_FALSE(sub->Attached());
    TFastMemIniFile ini(Path("sd.ini"));
    EXPECT_EQ(ini.ReadString("Sub", "text"), QStringLiteral("changed"));
}

// --- Recovery copies ----------------------------------------------------------------------

TEST_F(FastMemIniFileTest, RecoveryCopyHoldsThePendingSectionsExactly)
{
    WriteFile("db.dta", kBom + "[Kept]\r\nk=1\r\n\r\n[Changed]\r\nk=1\r\n\r\n");
    const QString copy = Path("temp/db.dta.TEMP");
    // Leading blanks, an empty part and a break at the end. An ordinary save would lose that last
    // break on reading, so the copy needs a form that keeps the value exactly.
    const QString value = QStringLiteral("  lead\r\n\r\n  inner  \r\n");
    {
        TFastMemIniFile ini(Path("db.dta"), false, TTextEncoding::UTF8);
        ini.WriteString("Changed", "k", value);
        ini.WriteString("New", "x", "ż");
        ASSERT_TRUE(ini.UpdateFileNew(copy));
        // The copy holds the user's data outside the usual place, so neither the group nor others
        // may read it.
        EXPECT_EQ(QFileInfo(copy).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
        // Dropped so that the destructor does not save: the changes exist only in the copy from
        // here on.
        ini.ModifiedClear();
    }
    TFastMemIniFile ini(Path("db.dta"), false, TTextEncoding::UTF8);
    // Brings the sections of the copy in as pending changes on top of the file, so the untouched
    // [Kept] still comes from the file.
    ini.LoadValuesNew(copy);
    EXPECT_EQ(ini.ReadString("Changed", "k"), value);
    EXPECT_EQ(ini.ReadString("New", "x"), QStringLiteral("ż"));
    EXPECT_EQ(ini.ReadString("Kept", "k"), QStringLiteral("1"));
    ini.Flush();
    // In the ordinary file each further line gets one blank in front, so "  inner  " stands there
    // with three, and the break at the end becomes a line of one blank.
    EXPECT_EQ(ReadFile("db.dta"),
              kBom + "[Kept]\r\nk=1\r\n\r\n[Changed]\r\nk=  lead\r\n \r\n   inner  \r\n \r\n\r\n[New]\r\nx="
                  + QStringLiteral("ż").toUtf8() + "\r\n\r\n");
}

TEST_F(FastMemIniFileTest, ARecoveryCopyThatCannotBeWrittenReportsMinusThree)
{
    ASSERT_TRUE(QDir(dir_.path()).mkpath("target-is-a-folder"));
    TFastMemIniFile ini(Path("r.dta"));
    ini.WriteString("A", "k", "v");
    // A folder with the name of the copy cannot be opened for writing. The failure is reported
    // through the result, ErrNum and ErrTx, without an exception.
    EXPECT_FALSE(ini.UpdateFileNew(Path("target-is-a-folder")));
    EXPECT_EQ(ini.ErrNum(), TFastMemIniFile::ErrCreateFile);
    EXPECT_EQ(ini.ErrTx(), QStringLiteral("Błąd utworzenia pliku: \r\n\r\n \"%1\" !").arg(Path("target-is-a-folder")));
    WriteFile("plain", "x");
    EXPECT_FALSE(ini.UpdateFileNew(Path("plain/copy.TEMP")));
    EXPECT_EQ(ini.ErrNum(), TFastMemIniFile::ErrCreateDir);
    EXPECT_TRUE(ini.GetModified());
    // Neither attempt may have touched the object's own file.
    EXPECT_FALSE(QFileInfo::exists(Path("r.dta")));
}

TEST_F(FastMemIniFileTest, ChangesMergedButNotSavedSurviveAReload)
{
    // The database's recovery path merges changes into memory after a failed save;
    // a later save must still write them, also when the file changed meanwhile.
    WriteFile("un.ini", kBom + "[A]\r\nk=1\r\n\r\n");
    TFastMemIniFile ini(Path("un.ini"), false, TTextEncoding::UTF8);
    ini.WriteString("Merged", "k", "m");
    ini.EraseSection("A");
    // UpdateSections puts the changes into the loaded copy without writing; after ModifiedClear
    // nothing is pending, and only the loaded copy knows about them.
    ini.UpdateSections();
    ini.ModifiedClear();
    RewriteLater("un.ini", kBom + "[A]\r\nk=1\r\n\r\n[Other]\r\nk=o\r\n\r\n");
    ini.WriteString("Later", "k", "l");
    ini.Flush();
    // The file was read again for this save. [Other] comes from the disk, the erasure of [A] still
    // holds although the file had it again, and the merged section and the later one follow.
    EXPECT_EQ(ReadFile("un.ini"), kBom + "[Other]\r\nk=o\r\n\r\n[Merged]\r\nk=m\r\n\r\n[Later]\r\nk=l\r\n\r\n");
}

TEST_F(FastMemIniFileTest, ChangesMergedButNotSavedSurviveAReloadKeyByKey)
{
    // Merged into memory only (as after a failed save), then another program adds a key
    // to the same section and drops one this object never touched: the save keeps both
    // writers' keys.
    WriteFile("uk.ini", kBom + "[S]\r\na=1\r\nb=1\r\nc=1\r\n\r\n");
    TFastMemIniFile ini(Path("uk.ini"), false, TTextEncoding::UTF8);
    ini.WriteString("S", "a", "ours");
    // One key changed and one deleted; c is left alone, so its fate is up to the other program.
    ini.DeleteKey("S", "b");
    ini.UpdateSections();
    ini.ModifiedClear();
    RewriteLater("uk.ini", kBom + "[S]\r\na=1\r\nb=1\r\nd=theirs\r\n\r\n");
    ini.WriteString("Later", "k", "l");
    ini.Flush();
    // a and b follow this object, c is gone and d is there because the other program wanted it so.
    // Keeping the whole section of either side would lose something of the other.
    EXPECT_EQ(ReadFile("uk.ini"), kBom + "[S]\r\na=ours\r\nd=theirs\r\n\r\n[Later]\r\nk=l\r\n\r\n");
}

TEST_F(FastMemIniFileTest, RefreshReportsAChangeOnDiskUntilThisObjectSaves)
{
    WriteFile("rf.ini", kBom + "[A]\r\nk=1\r\n\r\n");
    TFastMemIniFile ini(Path("rf.ini"));
    EXPECT_FALSE(ini.Refresh());
    RewriteLater("rf.ini", kBom + "[A]\r\nk=2\r\n\r\n");
    EXPECT_TRUE(ini.Refresh());
    EXPECT_EQ(ini.ReadString("A", "k"), QStringLiteral("2"));
    // Asking again gives the same answer although the new text has been loaded: the report stands
    // until this object's own save.
    EXPECT_TRUE(ini.Refresh());
    ini.WriteString("B", "j", "1");
    ini.Flush();
    // The save brings the object and the disk together, so there is nothing left to report.
    EXPECT_FALSE(ini.Refresh());
}

// A section's number changes with every change of the lines this object reads for it,
// wherever the change comes from, and a number once given always stands for the same
// lines: callers keep what they worked out of a section while its number stays.
TEST_F(FastMemIniFileTest, ASectionsNumberChangesExactlyWhenItsLinesChange)
{
    WriteFile("gen.ini", kBom + "[A]\r\nk=1\r\n\r\n[B]\r\nk=2\r\n\r\n");
    TFastMemIniFile ini(Path("gen.ini"), false, TTextEncoding::UTF8);
    TFastMemIniFile other(Path("gen.ini"), false, TTextEncoding::UTF8); // shares the loaded copy
    struct Step
    {
        const char* what;
        std::function<void()> change;
        bool changesA;
    };
    // Steps run one after another on the same two objects, and changesA tells whether the number
    // of [A] must differ from the one before the step. The object's own save must keep it, since
    // the pending lines merely become loaded ones.
    const Step steps[] = {
        {"reading",
         [&] {
             (void)ini.ReadString("A", "k");
             (void)Sections(ini);
         },
         false},
        {"a new key", [&] { ini.WriteString("A", "n", "x"); }, true},
        {"the same value again", [&] { ini.WriteString("A", "n", "x"); }, false},
        {"another value", [&] { ini.WriteString("A", "n", "y"); }, true},
        {"the object's own save", [&] { ini.Flush(); }, false},
        {"another section",
         [&] {
             ini.WriteString("B", "k", "3");
             ini.Flush();
         },
         false},
        {"another object's save of another section",
         [&] {
             other.WriteString("B", "o", "1");
             other.Flush();
         },
         false},
        {"another object's save",
         [&] {
             other.WriteString("A", "o", "1");
             other.Flush();
         },
         true},
        {"a change on the disk, reloaded",
         [&] {
             // The new text has neither n nor o, so the lines read for [A] really differ after the
             // reload.
             RewriteLater("gen.ini", kBom + "[A]\r\nk=disk\r\n\r\n[B]\r\nk=2\r\n\r\n");
             ASSERT_TRUE(ini.Refresh());
         },
         true},
        {"a deleted key", [&] { ini.DeleteKey("A", "k"); }, true},
        {"a missing key deleted", [&] { ini.DeleteKey("A", "k"); }, false},
        {"the section written whole",
         [&] {
             TStringList lines;
             lines.Add("k=w");
             ini.WriteSectionValues("A", lines);
         },
         true},
        {"the section erased", [&] { ini.EraseSection("A"); }, true},
        {"written again", [&] { ini.WriteString("A", "k", "1"); }, true},
    };
    std::map<uint64_t, QStringList> linesOf; // every number seen, with its lines
    auto lines = [&] {
        TStringList list;
        ini.ReadSectionValues("A", list);
        return list.ToStringArray();
    };
    uint64_t number = ini.SectionGeneration("A");
    // 0 stands for a section that does not exist, so an existing one must have another number.
    ASSERT_NE(number, 0u);
    linesOf[number] = lines();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const uint64_t now = ini.SectionGeneration("A");
        EXPECT_EQ(now != number, step.changesA);
        if (now == 0) {
            EXPECT_FALSE(ini.SectionExists("A"));
        } else if (linesOf.count(now)) {
            // A number may come back, but only with the lines it stood for before; otherwise a
            // caller would go on using results worked out from other lines.
            EXPECT_EQ(linesOf[now], lines()) << "a number stands for one content";
        } else {
            linesOf[now] = lines();
        }
        number = now;
    }
    EXPECT_EQ(ini.SectionGeneration("None"), 0u);
}

// A save writes a section that only got lines at its end by adding them to the text
// it wrote or read for it; the header is always spelled as the loaded section has it,
// also when the file was reloaded between the change and the save.
TEST_F(FastMemIniFileTest, LinesAddedToASectionAreWrittenWithItsHeaderAsLoaded)
{
    const QByteArray head = kBom + "[A]\r\nk=1\r\n\r\n";
    const QByteArray tail = "[C]\r\nk=3\r\n\r\n";
    // Grows along with the file and holds the lines of the section without its header, so that the
    // header can be checked in either spelling.
    QByteArray big = "x=1\r\ny=2\r\n";
    WriteFile("ap.ini", head + "[Big]\r\n" + big + "\r\n" + tail);
    TFastMemIniFile ini(Path("ap.ini"), false, TTextEncoding::UTF8);
    TFastMemIniFile other(Path("ap.ini"), false, TTextEncoding::UTF8);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The name is given as "big", but the file has [Big], and the header must keep that. The
        // value has two lines, so the added text needs its continuation blank.
        ini.WriteString("big", QStringLiteral("n%1").arg(i), QStringLiteral("v\r\n%1").arg(i));
        big += "n" + QByteArray::number(i) + "=v\r\n " + QByteArray::number(i) + "\r\n";
        ini.Flush();
        ASSERT_EQ(ReadFile("ap.ini"), head + "[Big]\r\n" + big + "\r\n" + tail);
    }
    ini.WriteString("Big", "late", "1"); // its pending copy takes the section's text
    other.WriteString("C", "k", "4");
    other.Flush(); // writes the section as loaded, without the pending line
    const QByteArray changedTail = "[C]\r\nk=4\r\n\r\n";
    ASSERT_EQ(ReadFile("ap.ini"), head + "[Big]\r\n" + big + "\r\n" + changedTail);
    other.WriteString("Big", "their", "2"); // its copy of the section, saved later, adds its own key
    // Between the change and the save another program changes only the case of the header. The
    // save has to follow the file, which now says [big], and still add its line.
    RewriteLater("ap.ini", head + "[big]\r\n" + big + "\r\n" + changedTail);
    ini.Flush();
    EXPECT_EQ(ReadFile("ap.ini"), head + "[big]\r\n" + big + "late=1\r\n\r\n" + changedTail);
    other.Flush();
    // other made its copy before "late" was saved. Adding just its own key to what the file holds
    // now keeps both lines.
    EXPECT_EQ(ReadFile("ap.ini"), head + "[big]\r\n" + big + "late=1\r\ntheir=2\r\n\r\n" + changedTail);
}

// --- Two processes ----------------------------------------------------------------------

TEST_F(FastMemIniFileTest, ASaveWaitsForAnotherProcessLockAndKeepsItsSections)
{
    WriteFile("p.ini", kBom + "[Own]\r\nk=1\r\n\r\n");
    const QString path = Path("p.ini");
    TFastMemIniFile ini(path);
    // The save must wait however long the lock is held; the time-out is far beyond it.
    platform::SetLockTimeout(std::chrono::minutes(5));
    // The child holds its lock for a pause that gives the save its chance to go wrong,
    // and succeeds when the file stayed as it wrote it until it let go. On a slow
    // machine the check is only weaker, never false.
    ChildProcess child([&](int toParent, int) {
        // The child makes its own object after the fork; the one inherited from the parent is not
        // used there.
        TFastMemIniFile other(path);
        if (!other.Lock())
            return false;
        other.WriteString("Other", "k", "from child");
        // Saved while the lock is held, so a process that holds the lock must not be stopped by
        // it.
        other.UpdateFile();
        const QByteArray written = ReadFile("p.ini");
        // Sent after the file has been written and while it is locked, so the parent's Flush
        // surely meets a held lock.
        Signal(toParent);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const bool untouched = ReadFile("p.ini") == written;
        other.Unlock();
        // False when the file changed during the pause, that is, when the parent wrote without
        // waiting.
        return untouched;
    });
    child.WaitForSignal();
    ini.WriteString("Own", "k", "2");
    ini.Flush(); // waits for the child's lock, then merges with what it wrote
    EXPECT_TRUE(child.Join());
    EXPECT_EQ(ini.ReadString("Other", "k"), QStringLiteral("from child"));
    // [Own] was still 1 in the child's file. The parent put its own change into that text instead
    // of writing back what it had loaded before.
    EXPECT_EQ(ReadFile("p.ini"), kBom + "[Own]\r\nk=2\r\n\r\n[Other]\r\nk=from child\r\n\r\n");
}

TEST_F(FastMemIniFileTest, ALockHeldElsewhereTooLongFailsTheSaveAndKeepsTheChanges)
{
    platform::SetLockTimeout(std::chrono::milliseconds(300));
    WriteFile("to.ini", kBom + "[A]\r\nk=1\r\n\r\n");
    const QString path = Path("to.ini");
    TFastMemIniFile ini(path);
    ini.WriteString("A", "k", "2");
    ChildProcess child([&](int toParent, int fromParent) {
        // Another program holds the lock file beside the data (which a save replaces).
        const int fd = ::open(QFile::encodeName(path + ".lock").constData(), O_RDWR | O_CREAT, 0600);
        // Everything not set below is zero, which makes the range start at 0 and run to the end of
        // the file; locks of this kind also require the process number to be 0.
        struct flock fl
        { };
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &fl) != 0)
            return false;
        Signal(toParent);
        // Keeps the descriptor, and with it the lock, open until the parent has seen its save
        // fail.
        WaitFor(fromParent);
        return true;
    });
    child.WaitForSignal();
    const auto start = std::chrono::steady_clock::now();
    try {
        ini.UpdateFile();
        ADD_FAILURE() << "no error";
    } catch (const platform::EFOpenError& e) {
        // The user is told, in Polish, which file and which lock stood in the way.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Nie można zapisać pliku \"%1\": używa go inny program (blokada \"%1.lock\" nie "
                                 "została zwolniona w wyznaczonym czasie).")
                      .arg(path));
    }
    // The save has to use up the whole time-out before it gives up, since the lock could be
    // released at the last moment.
    EXPECT_GE(std::chrono::steady_clock::now() - start, platform::LockTimeout());
    EXPECT_EQ(ini.ErrNum(), TFastMemIniFile::ErrTimeout);
    EXPECT_EQ(ini.ErrTx(), QStringLiteral("Zbyt długi czas oczekiwania na dostęp dopliku:\r\n\r\n \"%1\" !").arg(path));
    EXPECT_TRUE(ini.GetModified());
    child.SignalChild();
    EXPECT_TRUE(child.Join());
    // With the lock gone the same pending change is saved by a second call, without being written
    // into the object again.
    ini.UpdateFile();
    EXPECT_EQ(ReadFile("to.ini"), QByteArray("[A]\r\nk=2\r\n\r\n").prepend(kBom));
}

TEST_F(FastMemIniFileTest, AFileThatCannotBeMadeFailsTheSaveAtOnceWithItsCause)
{
    // No lock is held anywhere: nothing is worth waiting for (the default time-out stands).
    const QString path = Path(QString(140, u'ł') + QStringLiteral(".ini"));
    // The name has 140 letters of two bytes in UTF-8, 284 bytes with the ending. The usual limit
    // for a file name is 255, so the system refuses it with ENAMETOOLONG.
    TFastMemIniFile ini(path);
    ini.WriteString("A", "k", "v");
    const auto start = std::chrono::steady_clock::now();
    try {
        ini.UpdateFile();
        FAIL() << "no error";
    } catch (const platform::Exception& e) {
        EXPECT_TRUE(e.Message().contains(platform::ErrnoText(ENAMETOOLONG))) << e.Message().toStdString();
    }
    // An error that waiting cannot cure must be reported at once and not be tried until the lock
    // time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(ini.ErrNum(), TFastMemIniFile::ErrCreateFile);
    EXPECT_EQ(ini.ErrTx(), QStringLiteral("Błąd utworzenia pliku: \r\n\r\n \"%1\" !").arg(path));
    EXPECT_TRUE(ini.GetModified()) << "the changes stay for another try";
    // Keeps the destructor from trying the save, and logging its failure, once more.
    ini.ModifiedClear();
}

TEST_F(FastMemIniFileTest, SharedObjectsReloadWhatAnotherProcessWroteBeforeSaving)
{
    WriteFile("sh.ini", kBom + "[A]\r\nk=1\r\n\r\n");
    const QString path = Path("sh.ini");
    TFastMemIniFile first(path);
    TFastMemIniFile second(path);
    ChildProcess child([&](int, int) {
        TFastMemIniFile other(path);
        other.WriteString("Other", "k", "o");
        other.Flush();
        return true;
    });
    // The child has finished and saved before the parent changes anything, so both objects here
    // hold an older text than the file.
    ASSERT_TRUE(child.Join());
    second.WriteString("B", "k", "b");
    second.Flush();
    // [Other] is there because the save looked at the file again before merging. Writing from the
    // shared copy as first loaded would have removed it.
    EXPECT_EQ(ReadFile("sh.ini"), kBom + "[A]\r\nk=1\r\n\r\n[Other]\r\nk=o\r\n\r\n[B]\r\nk=b\r\n\r\n");
    // first did nothing itself; it sees the new section through the copy it shares with second.
    EXPECT_EQ(first.ReadString("Other", "k"), QStringLiteral("o"));
}

// A save merges key by key: only what this object changed since it read the file is
// put into the file as another process left it.
TEST_F(FastMemIniFileTest, ASaveAppliesOnlyTheKeysThisObjectChangedToWhatTheFileHoldsThen)
{
    WriteFile("mk.ini", kBom + "[S]\r\na=1\r\nb=1\r\nc=1\r\n\r\n[E]\r\nx=1\r\n\r\n[W]\r\np=1\r\nq=1\r\n\r\n");
    const QString path = Path("mk.ini");
    TFastMemIniFile ini(path);
    // These changes are made from the text as first loaded and are saved only after the child has
    // written its own, so the merge meets a file that differs from what they were based on.
    ini.WriteString("S", "a", "ours");
    ini.DeleteKey("S", "b");
    ini.EraseSection("E");
    TStringList lines;
    lines.Add(QStringLiteral("p=1"));
    lines.Add(QStringLiteral("r=new"));
    ini.WriteSectionValues("W", lines); // q goes, r comes, p is as it was read
    ChildProcess child([&](int, int) {
        TFastMemIniFile other(path);
        other.WriteString("S", "a", "theirs");
        other.WriteString("S", "d", "theirs");
        other.WriteString("E", "y", "theirs");
        other.WriteString("W", "p", "theirs");
        other.WriteString("New", "k", "theirs");
        other.Flush();
        return true;
    });
    ASSERT_TRUE(child.Join());
    // Comes after the child has ended: the file now holds its version, with which this object's
    // changes are merged.
    ini.Flush();
    struct Case
    {
        const char* section;
        const char* key;
        const char* expected; // nullptr: missing
    };
    const Case cases[] = {
        {"S", "a", "ours"}, // the same key: the last save wins
        {"S", "b", nullptr}, // deleted here
        {"S", "c", "1"}, // nobody changed it
        {"S", "d", "theirs"}, // added there
        {"E", "x", nullptr}, // erased here: the keys this object saw go
        {"E", "y", "theirs"}, // added there after this object read the section
        {"W", "p", "theirs"}, // written here as it was read: theirs stays
        {"W", "q", nullptr},  {"W", "r", "new"}, {"New", "k", "theirs"},
    };
    TFastMemIniFile check(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        // Existence is checked on its own, since a deleted key and a key with an empty value would
        // read alike.
        EXPECT_EQ(check.ValueExists(c.section, c.key), c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(check.ReadString(c.section, c.key), QString::fromUtf8(c.expected));
        }
    }
}

TEST_F(FastMemIniFileTest, AnErasedSectionThatNobodyElseChangedGoesWhole)
{
    WriteFile("eg.ini", kBom + "[A]\r\nk=1\r\n\r\n[B]\r\nk=2\r\n\r\n");
    TFastMemIniFile ini(Path("eg.ini"));
    ini.EraseSection("A");
    ini.Flush();
    // The header goes too. In the test above the erased section stayed because another process had
    // added a key to it.
    EXPECT_EQ(ReadFile("eg.ini"), kBom + "[B]\r\nk=2\r\n\r\n");
}

// Two program instances adding entries to one list section at the same time: every
// entry of both is in the file afterwards.
TEST_F(FastMemIniFileTest, TwoProcessesAddingToOneSectionKeepEveryEntry)
{
    const QString path = Path("two.ini");
    // Long enough for a process to wait through many saves of the other; a shorter time-out could
    // fail on a slow machine without anything being wrong.
    platform::SetLockTimeout(std::chrono::seconds(30));
    constexpr int kEach = 60;
    auto writer = [&](const char* prefix) {
        // prefix is captured by value because it is a parameter of the outer function, which has
        // returned by the time the child runs the inner one.
        return [&, prefix](int toParent, int fromParent) {
            Signal(toParent);
            WaitFor(fromParent); // both start together
            // The object is made after the start signal, so both processes may find no file and
            // create it at the same moment.
            TFastMemIniFile ini(path);
            for (int i = 0; i < kEach; ++i) {
                const QString id = QString::fromLatin1(prefix) + QString::number(i);
                // The entry goes into the list both processes add to, the data into a section of
                // its own. Saving after each pair gives 60 saves for each process.
                ini.WriteString("DocList", id, "F");
                ini.WriteString("Doc_" + id, "Data", id);
                ini.Flush();
            }
            return true;
        };
    };
    ChildProcess first(writer("A"));
    ChildProcess second(writer("B"));
    // Both must have reported before either is released, otherwise the first could be done before
    // the second starts.
    first.WaitForSignal();
    second.WaitForSignal();
    first.SignalChild();
    second.SignalChild();
    ASSERT_TRUE(first.Join());
    ASSERT_TRUE(second.Join());
    TFastMemIniFile check(path);
    TStringList list;
    check.ReadSection("DocList", list);
    // 60 entries from each side make 120; fewer would mean that a save wrote the list as it had
    // read it earlier.
    EXPECT_EQ(list.Count(), 2 * kEach);
    for (const char* prefix : {"A", "B"})
        for (int i = 0; i < kEach; ++i) {
            const QString id = QString::fromLatin1(prefix) + QString::number(i);
            EXPECT_EQ(check.ReadString("Doc_" + id, "Data"), id);
        }
}

TEST_F(FastMemIniFileTest, ALoadThatTimedOutIsRepeatedBeforeTheSave)
{
    platform::SetLockTimeout(std::chrono::milliseconds(300));
    WriteFile("lf.ini", kBom + "[Keep]\r\nk=1\r\n\r\n");
    const QString path = Path("lf.ini");
    ChildProcess child([&](int toParent, int fromParent) {
        TFastMemIniFile holder(path);
        if (!holder.Lock())
            return false;
        Signal(toParent);
        WaitFor(fromParent);
        holder.Unlock();
        return true;
    });
    child.WaitForSignal();
    TFastMemIniFile ini(path); // gives up after the lock time-out and starts empty
    // The failed load gives no exception, and the object looks like one for an empty file.
    EXPECT_EQ(ini.ReadString("Keep", "k", "none"), QStringLiteral("none"));
    child.SignalChild();
    ASSERT_TRUE(child.Join());
    ini.WriteString("Mine", "k", "2");
    ini.Flush();
    // The second try of the load happens before the merge. Saving the empty start with [Mine]
    // added would have wiped out [Keep].
    EXPECT_EQ(ReadFile("lf.ini"), kBom + "[Keep]\r\nk=1\r\n\r\n[Mine]\r\nk=2\r\n\r\n");
}

TEST_F(FastMemIniFileTest, ASaveThroughALinkReplacesTheFileItLeadsTo)
{
    WriteFile("real.ini", kBom + "[A]\r\nk=1\r\n\r\n");
    ASSERT_TRUE(QFile::link(Path("real.ini"), Path("link.ini")));
    TFastMemIniFile ini(Path("link.ini"));
    ini.WriteString("A", "k", "2");
    ASSERT_TRUE(ini.Lock());
    // The lock is the real file's, not the link's.
    EXPECT_TRUE(QFileInfo::exists(Path("real.ini.lock")));
    EXPECT_FALSE(QFileInfo::exists(Path("link.ini.lock")));
    ini.Flush();
    ini.Unlock();
    // A save puts a new file in the place of the old one; done under the name of the link, it
    // would turn the link into a plain file and leave real.ini as it was.
    EXPECT_TRUE(QFileInfo(Path("link.ini")).isSymLink());
    EXPECT_EQ(ReadFile("real.ini"), kBom + "[A]\r\nk=2\r\n\r\n");
    EXPECT_FALSE(QFileInfo::exists(Path("real.ini.lock"))) << "released, the lock file goes";
}

// The lock file goes when its lock is released, and two processes taking turns still
// exclude each other: one that waited on a removed lock file looks again.
TEST_F(FastMemIniFileTest, NoLockFileIsLeftAndTwoProcessesStillExcludeEachOther)
{
    WriteFile("turns.ini", kBom + "[A]\r\nk=0\r\n\r\n");
    const QString path = Path("turns.ini");
    const QByteArray inside = QFile::encodeName(Path("inside"));
    // Each round: the lock, then a mark only one may hold at a time, a save, the release.
    auto rounds = [&](const char* Key) {
        // Each process has its own object, and with it its own lock, for all 60 rounds.
        TFastMemIniFile ini(path);
        for (int i = 0; i < 60; ++i) {
            if (!ini.Lock())
                return false;
            // O_EXCL makes the call fail when the file exists, so two processes inside at the same
            // time cannot both get the mark.
            const int mark = ::open(inside.constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
            if (mark < 0)
                return false; // the other process is inside too
            ::close(mark);
            ini.WriteString("A", QString::fromLatin1(Key), QString::number(i));
            ini.Flush();
            // Staying inside a little longer gives the other process time to break in, should the
            // lock let it. The mark is then removed before the lock is released; the other way
            // round, the next holder could still find it and report a false clash.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            ::unlink(inside.constData());
            ini.Unlock();
        }
        return true;
    };
    // Forked before the parent begins, so the rounds of both run side by side.
    ChildProcess child([&](int, int) { return rounds("child"); });
    EXPECT_TRUE(rounds("parent")) << "the parent was never inside with the child";
    EXPECT_TRUE(child.Join()) << "the child was never inside with the parent";
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".lock"))) << "no lock file left beside the data";
    TFastMemIniFile after(path);
    // 59 is the last of 60 rounds. Both keys at 59 also show that no save took back the other
    // process's value.
    EXPECT_EQ(after.ReadString("A", "parent"), QStringLiteral("59"));
    EXPECT_EQ(after.ReadString("A", "child"), QStringLiteral("59"));
}

// The lock file can go and come back between opening it and locking it: its holder
// releases (removing it) and locks again (making a new one). Whoever then gets the lock of
// the removed file holds nothing: it must see that and wait for the lock that stands.
TEST_F(FastMemIniFileTest, ALockFileReplacedBetweenOpeningAndLockingIsNotTaken)
{
    WriteFile("swap.ini", kBom + "[A]\r\nk=0\r\n\r\n");
    const QString path = Path("swap.ini");
    platform::SetLockTimeout(std::chrono::milliseconds(300));
    TFastMemIniFile other(path);
    bool swapped = false;
    // The hook runs between opening and locking a lock file, which is the very moment the test
    // needs; waiting for it to happen by chance would make the test unreliable.
    core::ini_detail::SetLockFileOpenedHook([&](const QString&) {
        // The locks taken below open the lock file as well and would call the hook again. The flag
        // is set on the first call, so the calls inside return at once.
        if (std::exchange(swapped, true))
            return;
        ASSERT_TRUE(other.Lock());
        other.Unlock();
        ASSERT_TRUE(other.Lock()); // a new lock file, held
    });
    // Takes the hook away however the test ends, also when an ASSERT leaves early. The hook refers
    // to local variables, and this object is destroyed before those declared above it.
    struct TUnhook
    {
        ~TUnhook() { core::ini_detail::SetLockFileOpenedHook({}); }
    } unhook;

    TFastMemIniFile ini(path);
    bool locked = false;
    // Giving up may show as false or as the time-out error; both are right as long as the lock is
    // not taken.
    try {
        locked = ini.Lock();
    } catch (const platform::EFOpenError& e) {
        EXPECT_TRUE(e.Message().contains(u"używa go inny program")) << e.Message().toStdString();
    }
    // Without this check the test would pass even if the hook had never run.
    ASSERT_TRUE(swapped);
    EXPECT_FALSE(locked) << "the lock of a removed lock file was taken while another process holds the file";
    if (locked)
        ini.Unlock();

    other.Unlock();
    ASSERT_TRUE(ini.Lock()) << "released, the file is free";
    ini.Unlock();
}

// --- Crashes and full disks ---------------------------------------------------------------

void PutInto(TFastMemIniFile& ini, const testsupport::TIniGenerations& generations, int generation)
{
    // Writes the sections of one generation as pending changes; the caller decides when to save.
    generations.Put(generation, [&](const QString& section, const QString& key, const QString& value) {
        ini.WriteString(section, key, value);
    });
}

TEST_F(FastMemIniFileTest, ASaveKilledAtAnyMomentLeavesOneWholeGeneration)
{
    const testsupport::TIniGenerations generations;
    const QString path = Path("gen.ini");
    {
        TFastMemIniFile ini(path, false, TTextEncoding::UTF8);
        PutInto(ini, generations, 0);
        ini.Flush();
    }
    // The starting file must be whole, or a fault found after a kill would prove nothing.
    ASSERT_EQ(generations.Check(path), "");

    std::unique_ptr<TFastMemIniFile> saver; // made in each child, saving again and again
    int kills = 0;
    testsupport::TKillLoopOptions options;
    options.kills = 40;
    options.seed = 34;
    const std::vector<std::string> problems = testsupport::KillWhileSaving(
        options,
        [&](int generation) {
            // The object is made inside the child's own memory, so the parent's pointer stays null
            // and a newly forked child makes a new one from the file as the last kill left it.
            if (!saver)
                saver = std::make_unique<TFastMemIniFile>(path, false, TTextEncoding::UTF8);
            PutInto(*saver, generations, generation);
            // A save that fails is of no interest here; the state of the file alone is judged,
            // after the kill.
            try {
                saver->Flush();
            } catch (...) { }
        },
        [&] {
            // Each killed save leaves at most its own temporary file.
            return generations.CheckAfterKill(path, ++kills);
        });
    // If no child was killed, an empty list of problems would say nothing.
    EXPECT_GT(kills, 0);
    for (const std::string& problem : problems)
        ADD_FAILURE() << problem;

    // The next save goes on from whatever generation the file holds.
    TFastMemIniFile after(path, false, TTextEncoding::UTF8);
    PutInto(after, generations, 7);
    after.Flush();
    // The file must hold exactly generation 7, whatever the killed saves had left there or beside
    // it.
    EXPECT_EQ(ReadFile("gen.ini"), generations.Text(7));
}

TEST_F(FastMemIniFileTest, ASaveOnAFullDiskFailsAndLeavesTheOldFileWhole)
{
    const testsupport::TIniGenerations generations;
    const QString path = Path("full.ini");
    {
        TFastMemIniFile ini(path, false, TTextEncoding::UTF8);
        PutInto(ini, generations, 1);
        ini.Flush();
    }
    const QByteArray old = ReadFile("full.ini");
    // The limit has to lie between the two sizes. Generation 1 has 38 bytes for each of 200
    // sections and 3 for the mark, 7603 in all; generation 12 has 226 for each, 45203 in all, so
    // its save must run into the limit of 16384 bytes.
    ASSERT_LT(old.size(), 16 * 1024);
    ASSERT_GT(generations.Text(12).size(), 16 * 1024);

    // The limit holds in a process of its own and stands in for a full disk: a write beyond it
    // fails with EFBIG. The result comes back as a text, since an expectation failing in there
    // would not reach this test.
    const testsupport::TChildResult result = testsupport::RunWithFileSizeLimit(16 * 1024, [&] {
        TFastMemIniFile ini(path, false, TTextEncoding::UTF8);
        PutInto(ini, generations, 12);
        try {
            ini.Flush();
            return std::string("saved");
        } catch (const platform::EWriteError& e) {
            return e.Message().toStdString() + (ini.GetModified() ? ", changes kept" : ", changes lost");
        }
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.report, (QStringLiteral("Nie można zapisać pliku \"") + path + "\": " + platform::ErrnoText(EFBIG)
                              + ", changes kept")
                                 .toStdString());
    // The old file is still whole, so the failed write went to another file, and that one has been
    // removed, as the next line checks.
    EXPECT_EQ(ReadFile("full.ini"), old);
    EXPECT_EQ(testsupport::TIniGenerations::Temporaries(path), 0);
}

} // namespace

namespace {

// A section of Keys keys "k0".. with "dup" first and last.
QByteArray FastIniDuplicatesSection(const char* Name, int Keys)
{
    // The first and the last line have one name in two spellings, with all the other keys between
    // them, so a search from the top that stops at the first hit gives "first".
    QByteArray text = QByteArray("[") + Name + "]\r\ndup=first\r\n";
    for (int i = 0; i < Keys; ++i)
        text += "k" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
    return text + "DUP=last\r\n\r\n";
}

} // namespace

// The names of a loaded file are indexed when first looked up (a short section is
// scanned for its first few look-ups): either way the last of equal names is found,
// before and after the section changes, and for section names too.
TEST_F(FastMemIniFileTest, EqualNamesOfALoadedFileFindTheLastOneHoweverTheyAreLookedUp)
{
    // 2 keys make a short section and 40 a long one, which may be searched in different ways.
    for (const int keys : {2, 40}) {
        SCOPED_TRACE(keys);
        const QString name = QStringLiteral("d%1.ini").arg(keys);
        // The sections come twice as well, [S] and [s], [T] and [t]. A value from the earlier [T]
        // would be "old".
        WriteFile(name,
                  kBom + FastIniDuplicatesSection("S", keys) + "[T]\r\nt=old\r\n\r\n"
                      + FastIniDuplicatesSection("s", keys) + "[t]\r\nt=new\r\n\r\n");
        TFastMemIniFile ini(Path(name));
        for (int round = 0; round < 6; ++round) { // past the scanned look-ups
            EXPECT_EQ(ini.ReadString("S", "dup"), QStringLiteral("last"));
            EXPECT_EQ(ini.ReadString("S", "k1"), QStringLiteral("1"));
            EXPECT_EQ(ini.ReadString("S", "none", "-"), QStringLiteral("-"));
            EXPECT_EQ(ini.ReadString("T", "t"), QStringLiteral("new"));
        }
        // The first write turns the section into a pending copy; the name given twice must still
        // lead to its last line there.
        ini.WriteString("S", "k0", "changed");
        EXPECT_EQ(ini.ReadString("S", "dup"), QStringLiteral("last"));
        // Has to change the line that answers for the name. Changing the first one would leave
        // "last" as the answer, both here and after the save.
        ini.WriteString("S", "Dup", "written");
        EXPECT_EQ(ini.ReadString("S", "dup"), QStringLiteral("written"));
        EXPECT_EQ(ini.ReadString("S", "k0"), QStringLiteral("changed"));
        ini.Flush();
        TFastMemIniFile again(Path(name));
        EXPECT_EQ(again.ReadString("S", "dup"), QStringLiteral("written"));
        EXPECT_EQ(again.ReadString("T", "t"), QStringLiteral("new"));
    }
}

// A file of many megabytes is read where the system keeps it (mapped): it reads as any
// other, a file put over it on the disk leaves what was read whole until the object
// looks again, and a save writes the sections it did not change as they were.
TEST_F(FastMemIniFileTest, ALargeFileReadInPlaceKeepsItsTextWhenAnotherReplacesIt)
{
    const auto text = [](char AValue) {
        QByteArray bytes = kBom;
        // 900 letters in each of 20000 sections make about 18 million bytes, above the 16 MiB
        // asked for below.
        const QByteArray filler(900, AValue);
        for (int i = 0; i < 20000; ++i)
            bytes += "[Doc_" + QByteArray::number(i) + "]\r\nID=" + QByteArray::number(i) + "\r\nData=" + filler
                + "\r\n\r\n";
        return bytes;
    };
    const QByteArray before = text('a');
    ASSERT_GT(before.size(), 16 << 20);
    WriteFile("big.dta", before);
    TFastMemIniFile ini(Path("big.dta"));
    EXPECT_EQ(ini.ReadString("Doc_19999", "ID"), QStringLiteral("19999"));
    // Another program's save: a new file renamed over the old one.
    WriteFile("big.new", text('b'));
    // A rename leaves the old file's content alive for whoever still has it open or mapped.
    // Writing into the file in place would change it under the object, so the new text is prepared
    // under another name.
    ASSERT_EQ(::rename(QFile::encodeName(Path("big.new")).constData(), QFile::encodeName(Path("big.dta")).constData()),
              0);
    // This section was not read before the replacement, so its text is fetched only now and must
    // still come from the old file.
    EXPECT_EQ(ini.ReadString("Doc_7", "Data"), QString(900, u'a'));
    // Refresh notices the new file, and from here on its text answers.
    EXPECT_TRUE(ini.Refresh());
    EXPECT_EQ(ini.ReadString("Doc_7", "Data"), QString(900, u'b'));
    ini.WriteString("Doc_3", "ID", "three");
    ini.Flush();
    QByteArray expected = text('b');
    // The header is part of the searched text, so that the change hits [Doc_3] alone and not
    // another section with the same digit.
    expected.replace("[Doc_3]\r\nID=3\r\n", "[Doc_3]\r\nID=three\r\n");
    EXPECT_EQ(ReadFile("big.dta"), expected);
}

// A large file is listed by its section headers: a read parses the section it reads,
// and a save writes the sections nobody changed as the file held them, whatever they
// look like (a section cut short at the end of the file, a name given twice), so that
// the file reads back as it did.
TEST_F(FastMemIniFileTest, ALargeFileIsReadSectionBySectionAndSavedWithTheOthersAsTheyWere)
{
    QByteArray before = kBom;
    const QByteArray filler(900, 'x');
    for (int i = 0; i < 20000; ++i)
        before += "[Doc_" + QByteArray::number(i) + "]\r\nID=" + QByteArray::number(i) + "\r\nData=" + filler
            + "\r\n\r\n";
    // Four sections with something unusual: a name given twice, a lone LF with a comment and a
    // byte that is not UTF-8, and an end without a line break. The last of them can only be read
    // rightly if the end of the file closes the line.
    before += "[Twice]\r\nk=first\r\n\r\n[Odd]\n; a comment\r\nk=\xC5\x81\xFF\r\n[twice]\r\nk=second\r\n\r\n"
              "[Cut]\r\nk=v";
    ASSERT_GT(before.size(), 16 << 20);
    WriteFile("large.dta", before);
    {
        TFastMemIniFile ini(Path("large.dta"));
        // Loading a large file finds the headers but parses no section yet.
        EXPECT_EQ(ini.ParsedSectionCount(), 0);
        EXPECT_EQ(ini.ReadString("Doc_12345", "ID"), QStringLiteral("12345"));
        EXPECT_EQ(ini.ParsedSectionCount(), 1) << "only the section read";
        EXPECT_EQ(ini.ReadString("Twice", "k"), QStringLiteral("second"));
        EXPECT_EQ(ini.ReadString("Odd", "k"), QString::fromUtf16(u"Ł\uFFFD"));
        EXPECT_EQ(ini.ReadString("Cut", "k"), QStringLiteral("v"));
        platform::TStringList names;
        ini.ReadSections(names);
        // The 20000 documents and Twice, Odd, twice and Cut. Listing names needs the headers only.
        EXPECT_EQ(names.Count(), 20004);
        // Many more sections read than a document needs: the earlier ones are let go.
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(ini.ReadString("Doc_" + QString::number(i), "ID"), QString::number(i));
        // More than 2000 sections have been read by now, so a number below 1000 shows that parsed
        // ones were dropped again.
        EXPECT_LT(ini.ParsedSectionCount(), 1000);
        EXPECT_EQ(ini.ReadString("Doc_12345", "Data"), QString::fromLatin1(filler)) << "read again";
        ini.WriteString("Doc_7", "ID", "seven");
        ini.WriteString("New", "k", "n");
        ini.Flush();
    }
    QByteArray expected = before;
    expected.replace("[Doc_7]\r\nID=7\r\n", "[Doc_7]\r\nID=seven\r\n");
    // The section that was not UTF-8 is written as it was read: converted.
    expected.replace("[Odd]\n; a comment\r\nk=\xC5\x81\xFF\r\n", "[Odd]\r\nk=\xC5\x81\xEF\xBF\xBD\r\n\r\n");
    // The cut section stays as it was and gets just the break its last line lacked, so that the
    // new header starts on a line of its own.
    expected += "\r\n[New]\r\nk=n\r\n\r\n";
    // Compared inside EXPECT_TRUE, so a failure does not print two texts of many megabytes.
    EXPECT_TRUE(ReadFile("large.dta") == expected);
    TFastMemIniFile again(Path("large.dta"));
    EXPECT_EQ(again.ReadString("Cut", "k"), QStringLiteral("v"));
    EXPECT_EQ(again.ReadString("New", "k"), QStringLiteral("n"));
    EXPECT_EQ(again.ReadString("Doc_7", "ID"), QStringLiteral("seven"));
    EXPECT_EQ(again.ReadString("Twice", "k"), QStringLiteral("second"));
}

// Keys of one database share long beginnings (one GUID, a record number after it): the
// name index sorts them apart whatever their case and length, and a key given twice
// reads as its later line.
TEST_F(FastMemIniFileTest, KeysWithALongCommonBeginningAreFoundEachByItsName)
{
    const QByteArray guid = "{C0A80000-1111-2222-3333-444455556666}";
    QByteArray text = kBom + "[S]\r\n";
    std::vector<int> order;
    // 7919 has no common factor with 400, so each number from 0 to 399 comes up exactly once in a
    // mixed order: 0, 319, 238 and so on. The names are therefore not sorted in the file.
    for (int i = 0; i < 400; ++i)
        order.push_back((i * 7919) % 400);
    for (int n : order)
        text += guid + '.' + QByteArray::number(n) + '=' + QByteArray::number(n) + "\r\n";
    // Later lines of equal names in another case, and a name that is only a beginning.
    text += guid.toLower() + ".7=later\r\n" + guid + ".1X=x\r\n" + guid + "=bare\r\n" + guid + ".10=again\r\n";
    WriteFile("keys.ini", text);
    TFastMemIniFile ini(Path("keys.ini"));
    for (int n = 0; n < 400; ++n) {
        SCOPED_TRACE(n);
        // The numbers 7 and 10 were given again further down, one of them in small letters, so the
        // later value is expected there.
        const QString expected = n == 7 ? QStringLiteral("later") : n == 10 ? QStringLiteral("again") : QString::number(n);
        ASSERT_EQ(ini.ReadString("S", QString::fromLatin1(guid) + u'.' + QString::number(n)), expected);
    }
    EXPECT_EQ(ini.ReadString("S", QString::fromLatin1(guid.toLower()) + QStringLiteral(".1x")), QStringLiteral("x"));
    // The common beginning is a key of its own and must not be confused with the longer names that
    // start with it.
    EXPECT_EQ(ini.ReadString("S", QString::fromLatin1(guid)), QStringLiteral("bare"));
    // 400 is one above the largest number, and the name that ends with the dot is a beginning of
    // many keys but no key itself.
    EXPECT_EQ(ini.ReadString("S", QString::fromLatin1(guid) + QStringLiteral(".400"), "-"), QStringLiteral("-"));
    EXPECT_EQ(ini.ReadString("S", QString::fromLatin1(guid) + QStringLiteral("."), "-"), QStringLiteral("-"));
}
