#include "store/db/unreadablefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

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
    QByteArray utf16le("\xFF\xFE", 2);
    for (const QChar c : sections)
        utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    QByteArray utf16be("\xFE\xFF", 2);
    for (const QChar c : sections)
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    const Row rows[] = {
        {"empty", QByteArray(), false},
        {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + sections.toUtf8(), false},
        {"Windows-1250", QByteArray("[DocList]\r\nN1=\xB9\r\n"), false},
        {"UTF-16 LE with a mark", utf16le, false},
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
