#include "store/db/unreadablefile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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

} // namespace
