#include "store/db/unreadablefile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The bytes of Text in UTF-16, little-endian, after its byte-order mark.
QByteArray UnreadableUtf16Le(const QString& Text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : Text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

// Which files count as something other than INI text, small ones and ones larger than
// the part searched for a section header (read by their first megabyte and a look for
// a NUL byte through the rest).
TEST(UnreadableIniFile, TellsTextWithSectionsFromWhatElseAFileHolds)
{
    const QByteArray big(3 << 20, 'x');
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool unreadable;
    };
    const Case cases[] = {
        {"empty", QByteArray(), false},
        {"a section", "\xEF\xBB\xBF[DocList]\r\nA=B\r\n", false},
        {"text without a section", "just text\r\n", true},
        {"only blanks", " \r\n\r\n", false},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), true},
        {"large, a section first", "[S]\r\nk=" + big + "\r\n", false},
        {"large, a NUL at the end", "[S]\r\nk=" + big + QByteArray(1, '\0'), true},
        {"large, its first section past the first megabyte", "k=" + big + "\r\n[S]\r\nk=v\r\n", false},
        {"large, no section at all", "k=" + big + "\r\n", true},
        {"large, a header cut at the first megabyte", QByteArray((1 << 20) - 4, 'y') + "\n[S]" + big, true},
        {"large, UTF-16", UnreadableUtf16Le(QStringLiteral("[S]\r\nk=") + QString::fromLatin1(big) + QStringLiteral("\r\n")), false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("D_X.dta"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        file.close();
        EXPECT_EQ(store::IniTextFileUnreadable(path), c.unreadable);
    }
}

// What counts as a damaged INI text file: only what the INI reader cannot take as the
// program's text, never a file written in one of the encodings it reads.
TEST(UnreadableIniFile, TellsDamagedTextFromEveryEncodingTheReaderTakes)
{
    struct Row
    {
        const char* name;
        QByteArray bytes;
        bool unreadable;
    };
    const QString sections = QStringLiteral("[DocList]\r\nN1=1\r\n");
    QByteArray utf16be("\xFE\xFF", 2);
    for (const QChar c : sections)
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    const Row rows[] = {
        {"empty", QByteArray(), false},
        {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + sections.toUtf8(), false},
        {"Windows-1250", QByteArray("[DocList]\r\nN1=\xB9\r\n"), false},
        {"UTF-16 LE with a mark", UnreadableUtf16Le(sections), false},
        {"UTF-16 BE with a mark", utf16be, false},
        {"a picture", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), true},
        {"a NUL in 8-bit text", QByteArray("[DocList]\r\nN1=\0\r\n", 16), true},
        {"text without a section", QByteArray("to nie jest plik danych"), true},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = dir.filePath(QStringLiteral("D_PIT.dta"));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(row.bytes);
        file.close();
        EXPECT_EQ(store::IniTextFileUnreadable(name), row.unreadable);
    }
    EXPECT_FALSE(store::IniTextFileUnreadable(dir.filePath(QStringLiteral("brak.dta")))) << "a missing file";
}

} // namespace
