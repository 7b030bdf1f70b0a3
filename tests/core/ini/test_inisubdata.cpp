/*
 * Checks INI documents that are stored as the text of one value in an outer INI file, and records
 * that stand for one section of either kind of document. An edit stays inside the nested document
 * until its last reference goes or the outer file runs UpdateFile or Flush; Flush also brings the
 * text to disk. Order therefore matters: inner documents are released before outer ones, and the
 * flush comes last. Results are compared as raw bytes, which fixes the layout, or read through a
 * newly opened file, which shows that the saved text can be parsed again.
 */
#include "core/ini/inisubdata.h"

#include "core/ini/fastinifile.h"
#include "platform/runtime/currency.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/stringlist.h"
#include "tests/support/testkit.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

using core::IIniRecord;
using core::IIniSubData;
using core::TFastMemIniFile;
using platform::Currency;
using platform::IntfPtr;
using platform::TStringList;
using testsupport::MessageOf;

// The expected byte strings below spell out this section and the key K again, so a renamed
// constant needs the same change there.
const QString kSubDataSection = QStringLiteral("Dane");
const QString K = QStringLiteral("Zagniezdzone");

// GoogleTest builds a new fixture object for each test, so a test starts with an empty directory
// and no INI file unless it writes one itself.
class IniSubDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works with a path
        // in a directory that was not created.
        ASSERT_TRUE(dir_.isValid());
        // The settings are shared by the whole process, and tests here compare written dates and
        // numbers, such as 15-03-2023 for 45000. Without the reset the result could depend on
        // which test ran before.
        core::ResetDefaultIniFormatSettings();
    }

    QString Path() const { return dir_.filePath(QStringLiteral("plik.ini")); }

    // Gives a new object over the same path on each call. A test that wants to prove something was
    // saved closes the first object and reads through a second one, which shares no memory with
    // it.
    std::unique_ptr<TFastMemIniFile> Open() const { return std::make_unique<TFastMemIniFile>(Path()); }

    // A file that cannot be opened, for example because nothing was saved yet, gives an empty
    // array, the same as an empty file does.
    QByteArray FileBytes() const
    {
        QFile f(Path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The bytes go out as given, with no text mode that could alter the line breaks. The ASSERT
    // leaves only this helper, so after a failed open the calling test still runs on, already
    // marked as failed. Closing happens when f goes out of scope, before the caller opens the INI
    // file.
    void WriteFileBytes(const QByteArray& bytes) const
    {
        QFile f(Path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    static QStringList Lines(const TStringList& list) { return list.ToStringArray(); }

    // Removes the directory with its contents when the fixture is destroyed, which is after the
    // locals of the test body, including the INI objects, are gone.
    QTemporaryDir dir_;
};

// --- Nested documents -------------------------------------------------------------

TEST_F(IniSubDataTest, SubDataOnMissingKeyStartsEmptyAndIsSavedWithTheParent)
{
    {
        auto ini = Open();
        IntfPtr<IIniSubData> sub = ini->GetSubdata(kSubDataSection, K);
        TStringList sections;
        sub->ReadSections(sections);
        EXPECT_EQ(sections.Count(), 0);
        EXPECT_FALSE(sub->SectionExists(QStringLiteral("W")));

        sub->WriteString(QStringLiteral("W"), QStringLiteral("a"), QStringLiteral("1"));
        // Until the next write-back the parent still holds the old (no) text.
        EXPECT_FALSE(ini->ValueExists(kSubDataSection, K));
        ini->UpdateFile();
        // Split at its line breaks, this text is "[W]", "a=1" and two empty pieces. On disk each
        // piece after the first gets a leading blank, which gives the two lines holding a single
        // blank, and then the empty line that closes the outer section.
        EXPECT_EQ(ini->ReadString(kSubDataSection, K), QStringLiteral("[W]\r\na=1\r\n\r\n"));
        ini->Flush();
    }
    // Each nested line after the first is a continuation line of the outer value.
    EXPECT_EQ(FileBytes(), QByteArray("[Dane]\r\nZagniezdzone=[W]\r\n a=1\r\n \r\n \r\n\r\n"));

    auto again = Open();
    IntfPtr<IIniSubData> sub = again->GetSubdata(kSubDataSection, K);
    // Section and key are asked for in the other case, "w" and "A", to show that nested lookups
    // ignore case too.
    EXPECT_EQ(sub->ReadString(QStringLiteral("w"), QStringLiteral("A"), QString()), QStringLiteral("1"));
}

TEST_F(IniSubDataTest, ReleasingTheLastReferenceWritesBackIntoPendingChanges)
{
    WriteFileBytes("[Dane]\r\nInny=x\r\n\r\n");
    auto ini = Open();
    {
        // The braces hold the only reference, so the end of this scope is what triggers the
        // write-back; no UpdateFile or Flush is called before the checks that follow.
        IntfPtr<IIniSubData> sub = ini->GetSubdata(kSubDataSection, K);
        sub->WriteInteger(QStringLiteral("W"), QStringLiteral("n"), 7);
        EXPECT_FALSE(ini->GetModified());
    }
    EXPECT_TRUE(ini->GetModified());
    EXPECT_EQ(ini->ReadString(kSubDataSection, K), QStringLiteral("[W]\r\nn=7\r\n\r\n"));
    ini->Flush();
    // The new key lands behind the existing Inny, whose line stays as it was.
    EXPECT_EQ(FileBytes(), QByteArray("[Dane]\r\nInny=x\r\nZagniezdzone=[W]\r\n n=7\r\n \r\n \r\n\r\n"));
}

TEST_F(IniSubDataTest, UnchangedNestedTextLeavesTheParentUnmodified)
{
    // The nested text is already in the layout a write-back produces, with an empty line after
    // each section. Any other layout could come back as different text and mark the parent as
    // modified even though no value changed.
    WriteFileBytes("[Dane]\r\nZagniezdzone=[W]\r\n a=1\r\n \r\n [X]\r\n b=2\r\n \r\n \r\n\r\n");
    auto ini = Open();
    {
        IntfPtr<IIniSubData> sub = ini->GetSubdata(kSubDataSection, K);
        EXPECT_EQ(sub->ReadString(QStringLiteral("X"), QStringLiteral("b"), QString()), QStringLiteral("2"));
        sub->WriteString(QStringLiteral("W"), QStringLiteral("a"), QStringLiteral("1")); // the same value
    }
    EXPECT_FALSE(ini->GetModified());
}

TEST_F(IniSubDataTest, AViewOnlyReadWritesNothingBack)
{
    // A value that is no INI text, read through nested views: it stays as it was, and
    // the file is not changed.
    struct Case
    {
        const char* name;
        QByteArray file;
    };
    const Case cases[] = {
        {"plain text", "[Dane]\r\nZagniezdzone=zwykły tekst\r\n\r\n"},
        {"missing value", "[Dane]\r\nInny=x\r\n\r\n"},
        {"nested text", "[Dane]\r\nZagniezdzone=[A]\r\n y=1\r\n \r\n \r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(c.file);
        {
            auto ini = Open();
            // The default makes a missing key visible: in the "missing value" case both reads must
            // give "(brak)", so the view may not leave a key behind.
            const QString before = ini->ReadString(kSubDataSection, K, QStringLiteral("(brak)"));
            {
                IntfPtr<IIniSubData> sub = ini->GetSubdata(kSubDataSection, K);
                // Opens a document inside the document, at key x of section A, which none of the
                // cases contains. The record is a temporary and is gone after this line, while
                // inner stays usable.
                IntfPtr<IIniSubData> inner = sub->GetRecord(QStringLiteral("A"))->GetSubData(QStringLiteral("x"));
                EXPECT_EQ(inner->ReadString(QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("d")),
                          QStringLiteral("d"));
                EXPECT_EQ(sub->ReadString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("d")),
                          QStringLiteral("d"));
            }
            // Locals die in reverse order, so inner was released before sub. A wrong write-back on
            // either level would have reached the parent by now.
            EXPECT_EQ(ini->ReadString(kSubDataSection, K, QStringLiteral("(brak)")), before);
            EXPECT_FALSE(ini->GetModified());
            ini->Flush();
        }
        EXPECT_EQ(FileBytes(), c.file);
    }

    // A view that changes something and changes it back still gives the parent its text.
    WriteFileBytes("[Dane]\r\nZagniezdzone=[A]\r\n y=1\r\n \r\n \r\n\r\n");
    auto ini = Open();
    IntfPtr<IIniSubData> sub = ini->GetSubdata(kSubDataSection, K);
    sub->WriteString(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("2"));
    ini->UpdateFile();
    EXPECT_EQ(ini->ReadString(kSubDataSection, K), QStringLiteral("[A]\r\ny=2\r\n\r\n"));
    // The value y=1 equals the text first loaded, but since UpdateFile the parent holds y=2. A
    // write-back that compared only with the loaded text would see no change and leave y=2 in
    // place.
    sub->WriteString(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("1"));
    sub.Reset();
    EXPECT_EQ(ini->ReadString(kSubDataSection, K), QStringLiteral("[A]\r\ny=1\r\n\r\n"));
    ini->Flush();
}

TEST_F(IniSubDataTest, AKeyStartingWithUPlusFEFFStaysAKeyOfItsSection)
{
    // "\uFEFF[B]" is a key line of section A, not a header: its keys must stay in A.
    WriteFileBytes("\xEF\xBB\xBF[Dane]\r\nZagniezdzone=[A]\r\n \xEF\xBB\xBF[B]\r\n x=1\r\n \r\n \r\n\r\n");
    {
        auto ini = Open();
        IntfPtr<IIniSubData> sub = ini->GetSubdata(kSubDataSection, K);
        EXPECT_EQ(sub->ReadString(QStringLiteral("A"), QStringLiteral("x"), QString()), QStringLiteral("1"));
        // Adding y forces the nested text to be written again, so the line starting with U+FEFF
        // has to survive both parsing and writing, not just a read.
        sub->WriteString(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("2"));
        sub.Reset();
        ini->Flush();
    }
    auto ini = Open();
    IntfPtr<IIniSubData> sub = ini->GetSubdata(kSubDataSection, K);
    TStringList sections;
    sub->ReadSections(sections);
    EXPECT_EQ(Lines(sections), QStringList({"A"}));
    TStringList keys;
    sub->ReadSection(QStringLiteral("A"), keys);
    // The line has no "=", so the whole of it is the key's name, and U+FEFF is part of that name.
    EXPECT_EQ(Lines(keys), QStringList({QStringLiteral("\uFEFF[B]"), "x", "y"}));
}

TEST_F(IniSubDataTest, MultiLineValuesGetOneMoreBlankPerLevel)
{
    const QString value = QStringLiteral("pierwsza\r\ndruga");
    {
        auto ini = Open();
        IntfPtr<IIniSubData> sub = ini->GetSubdata(kSubDataSection, K);
        sub->WriteString(QStringLiteral("W"), QStringLiteral("m"), value);
        sub.Reset();
        ini->Flush();
    }
    // The nested document stores the second line as " druga" with one blank, and the outer file
    // adds another as it does for each continuation line, which makes two. Reading takes them off
    // again level by level.
    EXPECT_TRUE(FileBytes().contains("Zagniezdzone=[W]\r\n m=pierwsza\r\n  druga\r\n"));
    auto ini = Open();
    IntfPtr<IIniSubData> sub = ini->GetSubdata(kSubDataSection, K);
    EXPECT_EQ(sub->ReadString(QStringLiteral("W"), QStringLiteral("m"), QString()), value);
}

TEST_F(IniSubDataTest, DocumentsNestTwoLevelsDeep)
{
    {
        auto ini = Open();
        IntfPtr<IIniSubData> outer = ini->GetSubdata(kSubDataSection, K);
        {
            IntfPtr<IIniRecord> record = outer->GetRecord(QStringLiteral("Poziom1"));
            IntfPtr<IIniSubData> inner = record->GetSubData(QStringLiteral("Dalej"));
            inner->WriteString(QStringLiteral("Poziom2"), QStringLiteral("k"), QStringLiteral("głęboko"));
        }
        // The inner document was released at the end of the block above and has put its text into
        // outer. Only now may outer hand its own text to the file object, and Flush must follow
        // both steps.
        outer.Reset();
        ini->Flush();
    }
    auto ini = Open();
    IntfPtr<IIniSubData> outer = ini->GetSubdata(kSubDataSection, K);
    IntfPtr<IIniSubData> inner = outer->GetRecord(QStringLiteral("Poziom1"))->GetSubData(QStringLiteral("Dalej"));
    EXPECT_EQ(inner->ReadString(QStringLiteral("Poziom2"), QStringLiteral("k"), QString()), QStringLiteral("głęboko"));
}

TEST_F(IniSubDataTest, RecordOfANestedDocumentKeepsTheDocumentAlive)
{
    auto ini = Open();
    // The nested document is held only by the record once the temporary is gone.
    IntfPtr<IIniRecord> record = ini->GetSubdata(kSubDataSection, K)->GetRecord(QStringLiteral("W"));
    record->WriteString(QStringLiteral("a"), QStringLiteral("1"));
    EXPECT_EQ(record->ReadString(QStringLiteral("a"), QString()), QStringLiteral("1"));
    // The write went into the nested document, which the record still holds, so the parent has not
    // received any text yet.
    EXPECT_FALSE(ini->ValueExists(kSubDataSection, K));
    // This drops the last hold on the nested document as well, so releasing a record can write
    // into the parent just as releasing the document does.
    record.Reset();
    EXPECT_EQ(ini->ReadString(kSubDataSection, K), QStringLiteral("[W]\r\na=1\r\n\r\n"));
    ini->ModifiedClear();
}

TEST_F(IniSubDataTest, ParentGoingAwayDetachesLiveSubData)
{
    // Declared outside the block so that it outlives the parent file object.
    IntfPtr<IIniSubData> sub;
    {
        auto ini = Open();
        sub = ini->GetSubdata(kSubDataSection, K);
        sub->WriteString(QStringLiteral("W"), QStringLiteral("a"), QStringLiteral("1"));
        // Flush collects the text of nested documents that are still in use; sub has not been
        // released here, yet the file holds its section afterwards.
        ini->Flush();
    }
    EXPECT_TRUE(FileBytes().contains("Zagniezdzone=[W]"));
    // The detached document still works, but its changes go nowhere.
    sub->WriteString(QStringLiteral("W"), QStringLiteral("a"), QStringLiteral("2"));
    EXPECT_EQ(sub->ReadString(QStringLiteral("W"), QStringLiteral("a"), QString()), QStringLiteral("2"));
    // Attached is not reached through the interface pointer, hence the cast to the implementing
    // class.
    EXPECT_FALSE(static_cast<core::TCustomIniSubData*>(sub.Get())->Attached());
    // The last release normally writes back. With the parent destroyed there is nothing to write
    // into, and the file must keep a=1.
    sub.Reset();
    EXPECT_FALSE(FileBytes().contains("a=2"));
}

TEST_F(IniSubDataTest, UpdateFileOfTheInnerDocumentDoesNotWriteIntoTheParent)
{
    auto ini = Open();
    IntfPtr<IIniSubData> sub = ini->GetSubdata(kSubDataSection, K);
    sub->WriteString(QStringLiteral("W"), QStringLiteral("a"), QStringLiteral("1"));
    // On a nested document this call does not pass the text on. The parent sees the change only at
    // the release below.
    sub->UpdateFile();
    EXPECT_FALSE(ini->GetModified());
    sub.Reset();
    EXPECT_TRUE(ini->GetModified());
    ini->ModifiedClear();
}

// --- Records ----------------------------------------------------------------------

TEST_F(IniSubDataTest, RecordForwardsToItsSection)
{
    auto ini = Open();
    IntfPtr<IIniRecord> record = ini->GetRecord(QStringLiteral("Rekord"));
    EXPECT_FALSE(record->Exists());
    record->WriteString(QStringLiteral("Tekst"), QStringLiteral("wartość"));
    record->WriteInteger(QStringLiteral("Liczba"), -12);
    record->WriteBool(QStringLiteral("Flaga"), true);
    // Day 45000, counted from 30 December 1899, is 15 March 2023, which is the text expected
    // below.
    record->WriteDate(QStringLiteral("Data"), 45000.0);
    record->WriteFloat(QStringLiteral("Ulamek"), 2.5);
    EXPECT_TRUE(record->Exists());
    EXPECT_EQ(ini->ReadString(QStringLiteral("Rekord"), QStringLiteral("Tekst")), QStringLiteral("wartość"));
    EXPECT_EQ(ini->ReadString(QStringLiteral("Rekord"), QStringLiteral("Data")), QStringLiteral("15-03-2023"));
    EXPECT_EQ(record->ReadInteger(QStringLiteral("Liczba"), 0), -12);
    EXPECT_TRUE(record->ReadBool(QStringLiteral("Flaga"), false));
    EXPECT_DOUBLE_EQ(record->ReadDate(QStringLiteral("Data"), 0), 45000.0);
    EXPECT_DOUBLE_EQ(record->ReadFloat(QStringLiteral("Ulamek"), 0), 2.5);

    TStringList lines;
    record->ReadSection(lines);
    EXPECT_EQ(Lines(lines), QStringList({"Tekst", "Liczba", "Flaga", "Data", "Ulamek"}));
    record->DeleteKey(QStringLiteral("Liczba"));
    EXPECT_FALSE(record->ValueExists(QStringLiteral("Liczba")));
    // The list still holds the five names from the call above. A count of 4 afterwards shows that
    // it is refilled and not appended to.
    record->ReadSectionValues(lines);
    EXPECT_EQ(lines.Count(), 4);
    EXPECT_EQ(lines.Strings(0), QStringLiteral("Tekst=wartość"));

    ini->WriteString(QStringLiteral("Rekord\\Pod"), QStringLiteral("x"), QStringLiteral("1"));
    // The subsection is the section named "Rekord\Pod", and it is listed without the record's own
    // name and the backslash.
    record->ReadSubSections(lines, false);
    EXPECT_EQ(Lines(lines), QStringList({"Pod"}));

    record->EraseSection();
    EXPECT_FALSE(record->Exists());
    ini->ModifiedClear();
}

TEST_F(IniSubDataTest, CurrencyIsKeptAsAFloatAndRoundedToFourDecimals)
{
    auto ini = Open();
    IntfPtr<IIniRecord> record = ini->GetRecord(QStringLiteral("R"));
    IntfPtr<IIniSubData> sub = ini->GetSubdata(QStringLiteral("R"), QStringLiteral("Sub"));
    // Raw values count ten-thousandths, so this is -0.0005. No valid row gives that amount, so a
    // result of -5 can only be the default.
    const Currency def = Currency::FromRaw(-5);
    const struct
    {
        const char* stored;
        int64_t raw;
    } cases[] = {
        {"1.23456", 12346},
        {"2.00004", 20000},
        {"-3.5", -35000},
        {"12", 120000},
        {"abc", -5},
        {"", -5},
        // outside the currency range
        {"3e44", -5},
        {"999999999999999", -5},
        {"-1e16", -5},
    };
    // Each text is read through a plain record and through a nested document, which must agree.
    // For example 1.23456 is 12345.6 ten-thousandths and rounds to 12346, while 2.00004 is 20000.4
    // and rounds to 20000. The text 999999999999999 would need about 1e19 raw units, more than 64
    // signed bits hold, so the default is returned.
    for (const auto& c : cases) {
        ini->WriteString(QStringLiteral("R"), QStringLiteral("K"), QString::fromLatin1(c.stored));
        EXPECT_EQ(record->ReadCurr(QStringLiteral("K"), def).Raw(), c.raw) << c.stored;
        sub->WriteString(QStringLiteral("W"), QStringLiteral("K"), QString::fromLatin1(c.stored));
        EXPECT_EQ(sub->ReadCurr(QStringLiteral("W"), QStringLiteral("K"), def).Raw(), c.raw) << c.stored;
    }
    EXPECT_EQ(record->ReadCurr(QStringLiteral("Brak"), def).Raw(), -5);

    record->WriteCurr(QStringLiteral("C"), 1234.5678);
    EXPECT_EQ(ini->ReadString(QStringLiteral("R"), QStringLiteral("C")), QStringLiteral("1234.5678"));
    EXPECT_EQ(record->ReadCurr(QStringLiteral("C"), def).Raw(), 12345678);
    sub->WriteCurr(QStringLiteral("W"), QStringLiteral("C"), -0.5);
    EXPECT_EQ(sub->ReadCurr(QStringLiteral("W"), QStringLiteral("C"), def).Raw(), -5000);
    // Must come before ModifiedClear, because the release writes the nested text into the parent
    // and would set the modified state again.
    sub.Reset();
    ini->ModifiedClear();
}

TEST_F(IniSubDataTest, RecordOverANestedDocumentRefusesFurtherNesting)
{
    auto ini = Open();
    IntfPtr<IIniSubData> sub = ini->GetSubdata(kSubDataSection, K);
    // GetRecord of the class and GetRecord of the interface return different kinds of record. Only
    // the class's own gives a TIniRecord2, which throws from GetSubData.
    auto* body = static_cast<core::TCustomIniSubData*>(sub.Get());
    IntfPtr<IIniRecord> record = body->GetRecord(QStringLiteral("W"));
    record->WriteString(QStringLiteral("a"), QStringLiteral("1"));
    EXPECT_EQ(sub->ReadString(QStringLiteral("W"), QStringLiteral("a"), QString()), QStringLiteral("1"));
    EXPECT_EQ(MessageOf<platform::Exception>([&] { record->GetSubData(QStringLiteral("a")); }),
              QStringLiteral("nie oprogramowane"));
    // Through the interface the record is an ordinary one, through which documents nest.
    EXPECT_NE(dynamic_cast<core::TIniRecord2*>(record.Get()), nullptr);
    EXPECT_EQ(dynamic_cast<core::TIniRecord2*>(sub->GetRecord(QStringLiteral("W")).Get()), nullptr);
    // The record keeps the nested document alive after the caller lets it go.
    sub.Reset();
    EXPECT_EQ(record->ReadString(QStringLiteral("a"), QString()), QStringLiteral("1"));
    record.Reset();
    EXPECT_EQ(ini->ReadString(kSubDataSection, K), QStringLiteral("[W]\r\na=1\r\n\r\n"));
    ini->ModifiedClear();
}

} // namespace
