/*
 * Checks that version notes are read from ELF files as name and value pairs, and that foreign or
 * damaged input is refused. The helpers build a file in memory: Note lays out one note,
 * ElfWithNotes puts the notes behind a header and one program header, and Put writes single
 * numbers, first while building and later to damage a good file. The last test reads libraries
 * from disk.
 */
#include "core/versions/versionnote.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstring>

namespace {

using Fields = std::vector<std::pair<QString, QString>>;

// Stores v with its lowest byte first; b must already reach to at + size. Put(b, 0x36, 56, 2)
// writes 38 00.
void Put(QByteArray& b, qsizetype at, uint64_t v, int size)
{
    for (int i = 0; i < size; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

QByteArray Utf16Le(const QString& s)
{
    QByteArray out;
    for (QChar c : s)
        out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return out;
}

// A minimal 64-bit ELF file whose one NOTE segment holds the notes given.
QByteArray ElfWithNotes(const QByteArray& notes)
{
    QByteArray b(64 + 56, '\0');
    // The literal is split because \x takes in all hex digits that follow it and would swallow the
    // E of ELF.
    b.replace(0, 4,
              "\x7F"
              "ELF");
    b[4] = 2;
    b[5] = 1;
    Put(b, 0x20, 64, 8); // program headers
    Put(b, 0x36, 56, 2);
    Put(b, 0x38, 1, 2);
    Put(b, 64, 4, 4); // PT_NOTE
    // Taken before the notes are appended, so the segment offset is 64 + 56 = 120, where the first
    // note starts.
    Put(b, 64 + 8, uint64_t(b.size()), 8);
    Put(b, 64 + 0x20, uint64_t(notes.size()), 8);
    return b + notes;
}

QByteArray Note(const QByteArray& name, uint32_t type, const QByteArray& desc)
{
    QByteArray n(12, '\0');
    Put(n, 0, uint64_t(name.size()), 4);
    Put(n, 4, uint64_t(desc.size()), 4);
    Put(n, 8, type, 4);
    // The sizes stored above leave the padding out: a name of 10 bytes gets 2 zeros, a size
    // divisible by 4 gets none.
    auto padded = [](QByteArray x) { return x.append(QByteArray((4 - x.size() % 4) % 4, '\0')); };
    return n + padded(name) + padded(desc);
}

const QByteArray kDesc = Utf16Le(QStringLiteral("\\FileVersion")) + QByteArray(2, '\0')
    + Utf16Le(QStringLiteral("1.2.3.4")) + QByteArray(2, '\0') + Utf16Le(QStringLiteral("Opis")) + QByteArray(2, '\0')
    + Utf16Le(QStringLiteral("Moduł")) + QByteArray(2, '\0');
// The length 10 takes in the closing zero. Without it the padded bytes are the same, and only the
// stored size, 9 instead of 10, differs.
const QByteArray kName("FzVersion", 10);

TEST(VersionNote, ReadsTheFieldsOfTheNoteAmongOthers)
{
    const QByteArray file = ElfWithNotes(Note("GNU", 3, QByteArray(20, 'x')) + Note(kName, 1, kDesc));
    Fields fields;
    ASSERT_TRUE(core::ReadVersionNote(file, fields));
    EXPECT_EQ(fields, (Fields{{"\\FileVersion", "1.2.3.4"}, {"Opis", QStringLiteral("Moduł")}}));
}

TEST(VersionNote, RefusesWhatIsNoVersionNote)
{
    const struct
    {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray(200, 'a')},
        {"another note only", ElfWithNotes(Note("GNU", 1, kDesc))},
        {"another type", ElfWithNotes(Note(kName, 2, kDesc))},
        {"name without its zero", ElfWithNotes(Note("FzVersion", 1, kDesc))},
        {"32-bit",
         [] {
             QByteArray f = ElfWithNotes(Note(kName, 1, kDesc));
             f[4] = 1;
             return f;
         }()},
        {"big-endian",
         [] {
             QByteArray f = ElfWithNotes(Note(kName, 1, kDesc));
             f[5] = 2;
             return f;
         }()},
        {"note size past the end",
         [] {
             QByteArray f = ElfWithNotes(Note(kName, 1, kDesc));
             Put(f, 64 + 0x20, 1u << 30, 8);
             return f;
         }()},
        {"segment past the end",
         [] {
             QByteArray f = ElfWithNotes(Note(kName, 1, kDesc));
             // The offset becomes 2^64 - 5, so adding the segment size to it wraps round to a
             // small number.
             Put(f, 64 + 8, ~uint64_t(0) - 4, 8);
             return f;
         }()},
        {"huge description",
         [] {
             QByteArray f = ElfWithNotes(Note(kName, 1, kDesc));
             // The first note starts at 120 and its description size 4 bytes later. In 32 bits,
             // adding the 24 bytes of header and name wraps to 8.
             Put(f, 120 + 4, 0xFFFFFFF0u, 4);
             return f;
         }()},
        {"many headers",
         [] {
             QByteArray f = ElfWithNotes(Note(kName, 1, kDesc));
             Put(f, 0x38, 0xFFFF, 2);
             return f;
         }()},
    };
    for (const auto& c : cases) {
        // The old entry shows whether a refusal also empties the list.
        Fields fields{{"old", "value"}};
        EXPECT_FALSE(core::ReadVersionNote(c.file, fields)) << c.name;
        EXPECT_TRUE(fields.empty()) << c.name;
    }
    // Cut anywhere, a file is read no further than its end.
    const QByteArray whole = ElfWithNotes(Note(kName, 1, kDesc));
    // The description ends without padding, so even the longest cut loses a byte of the note.
    for (qsizetype n = 0; n < whole.size(); ++n) {
        Fields fields;
        EXPECT_FALSE(core::ReadVersionNote(QByteArray(whole.constData(), n), fields)) << n;
    }
}

TEST(VersionNote, ReadsTheNoteTheBuildWritesIntoALibrary)
{
    Fields fields;
    ASSERT_TRUE(core::ReadVersionNoteOfFile(QStringLiteral(FZ_TEST_LIB_DIR "/libfz_testversionlib.so"), fields));
    ASSERT_GE(fields.size(), 3u);
    EXPECT_EQ(fields[0], (std::pair<QString, QString>{"\\FileVersion", "2.5.1.300"}));
    EXPECT_EQ(fields[2], (std::pair<QString, QString>{"\\Translation", "041504E2"}));
    EXPECT_FALSE(core::ReadVersionNoteOfFile(QStringLiteral(FZ_TEST_LIB_DIR "/libfz_testunresolvedlib.so"), fields));
    EXPECT_FALSE(core::ReadVersionNoteOfFile(QStringLiteral(FZ_TEST_LIB_DIR), fields));
    EXPECT_FALSE(core::ReadVersionNoteOfFile(QStringLiteral(FZ_TEST_LIB_DIR "/missing.so"), fields));
}

} // namespace
