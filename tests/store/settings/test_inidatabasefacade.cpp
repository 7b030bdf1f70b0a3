/*
 * Checks what a TIniDataBase gives back and what text it leaves behind, with one fixture that
 * gives each test its own temporary folder and a new object. The typed methods are tested from
 * both sides: a typed write is followed by a look at the raw text, and raw text is read typed with
 * a default that shows when nothing can be converted. The object makes its core database late, so
 * folder, name and modes are set before the first table operation. Tables reach the disk through
 * UpdateFiles, which the last test confirms by the bytes and through a second object.
 */
#include "store/settings/inidatabasefacade.h"

#include "core/base/interfacedobject.h"
#include "core/ini/fastinifile.h"
#include "platform/runtime/currency.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/stringlist.h"
#include "tests/support/testkit.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::Currency;
using platform::EncodeDate;
using platform::EncodeTime;
using platform::IntfPtr;
using store::TIniDataBase;

// The table name is also the file name: UpdateFiles puts the table into the folder under exactly
// this name.
const QString T = QStringLiteral("Tabela.dta");
const QString S = QStringLiteral("Sekcja");
const QString kFacadeKey = QStringLiteral("K");

class IniDataBaseFacade : public ::testing::Test
{
protected:
    // Sets just the folder and the name, which does not yet make the core database; the first test
    // relies on that.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        db_->SetDir(dir_.path());
        db_->SetDataBaseName(QStringLiteral("Baza"));
    }
    // An absent key answers "<missing>", so it cannot be taken for a key stored with an empty
    // text.
    QString Stored() { return db_->ReadString(T, S, kFacadeKey, QStringLiteral("<missing>")); }
    void Store(const QString& text) { db_->WriteString(T, S, kFacadeKey, text); }

    // Declared before db_ and therefore destroyed after it, so the folder outlives the database
    // that uses it.
    QTemporaryDir dir_;
    IntfPtr<TIniDataBase> db_{core::New<TIniDataBase>()};
};

TEST_F(IniDataBaseFacade, PropertiesAnswerFromTheFacadeUntilTheCoreDatabaseIsMade)
{
    EXPECT_EQ(db_->GetDataBaseName(), QStringLiteral("Baza"));
    EXPECT_EQ(db_->GetDir(), dir_.path());
    EXPECT_FALSE(db_->GetMemoryMode());
    EXPECT_EQ(db_->GetLastErrors(), QString());
    // Turning memory mode off leaves the core database unmade, while turning it on makes it, as
    // the next test shows.
    db_->SetMemoryMode(false);
    db_->SetTemporaryMode(true);
    EXPECT_TRUE(db_->GetTemporaryMode());
    EXPECT_EQ(db_->GetFormatSettings().DecimalSeparator, core::DefaultIniFormatSettings().DecimalSeparator);
    EXPECT_FALSE(db_->Refresh(true));
    EXPECT_FALSE(db_->HasIniDatabase());

    // The first table operation makes it with what was set; the core keeps its folder
    // with a trailing delimiter.
    EXPECT_FALSE(db_->SectionExists(T, S));
    ASSERT_TRUE(db_->HasIniDatabase());
    EXPECT_EQ(db_->GetDir(), dir_.path() + u'/');
    EXPECT_EQ(db_->GetDataBaseName(), QStringLiteral("Baza"));
    EXPECT_TRUE(db_->GetTemporaryMode());
    db_->SetDataBaseName(QStringLiteral("Inna"));
    EXPECT_EQ(db_->GetDataBaseName(), QStringLiteral("Inna"));
}

TEST_F(IniDataBaseFacade, MemoryModeOnMakesTheCoreDatabaseAndKeepsTablesOffDisk)
{
    db_->SetMemoryMode(true);
    ASSERT_TRUE(db_->HasIniDatabase());
    EXPECT_TRUE(db_->GetMemoryMode());
    Store(QStringLiteral("x"));
    // In memory mode UpdateFiles reports success although no file appears, so its result alone
    // does not prove a write.
    EXPECT_TRUE(db_->UpdateFiles(true));
    EXPECT_FALSE(QFile::exists(dir_.path() + u'/' + T));
}

TEST_F(IniDataBaseFacade, TypedWritesStoreTheseTexts)
{
    platform::TFormatSettings polish = platform::TFormatSettings::Polish();
    struct Case
    {
        const char* what;
        std::function<void(TIniDataBase&)> write;
        const char16_t* stored;
    };
    // Currency counts ten-thousandths, so raw 12345678 is 1234.5678. As a double, 0.1 + 0.2 is
    // 0.30000000000000004 and becomes 0.3 at 15 digits. A date-time whose time part is zero is
    // written as the date alone. Character 0 is stored as an empty text, not as a NUL.
    const Case cases[] = {
        {"char", [](TIniDataBase& d) { d.WriteChar(T, S, kFacadeKey, u'x'); }, u"x"},
        {"char 0", [](TIniDataBase& d) { d.WriteChar(T, S, kFacadeKey, QChar(0)); }, u""},
        {"bool true", [](TIniDataBase& d) { d.WriteBool(T, S, kFacadeKey, true); }, u"1"},
        {"bool false", [](TIniDataBase& d) { d.WriteBool(T, S, kFacadeKey, false); }, u"0"},
        {"float", [](TIniDataBase& d) { d.WriteFloat(T, S, kFacadeKey, 1.5); }, u"1.5"},
        {"float 15 digits", [](TIniDataBase& d) { d.WriteFloat(T, S, kFacadeKey, 0.1 + 0.2); }, u"0.3"},
        {"currency", [](TIniDataBase& d) { d.WriteCurr(T, S, kFacadeKey, Currency::FromRaw(12345678)); }, u"1234.5678"},
        {"date", [](TIniDataBase& d) { d.WriteDate(T, S, kFacadeKey, EncodeDate(2024, 3, 5)); }, u"05-03-2024"},
        {"time", [](TIniDataBase& d) { d.WriteTime(T, S, kFacadeKey, EncodeTime(13, 4, 5, 0)); }, u"13:04:05"},
        {"date-time at midnight", [](TIniDataBase& d) { d.WriteDateTime(T, S, kFacadeKey, EncodeDate(2024, 3, 5)); },
         u"05-03-2024"},
        {"date-time",
         [](TIniDataBase& d) { d.WriteDateTime(T, S, kFacadeKey, EncodeDate(2024, 3, 5) + EncodeTime(13, 4, 5, 0)); },
         u"05-03-2024 13:04:05"},
        {"float, Polish settings",
         [polish](TIniDataBase& d) {
             d.SetFormatSettings(polish);
             d.WriteFloat(T, S, kFacadeKey, -2.25);
         },
         u"-2,25"},
        {"date, Polish settings",
         [polish](TIniDataBase& d) {
             d.SetFormatSettings(polish);
             d.WriteDate(T, S, kFacadeKey, EncodeDate(2024, 12, 31));
         },
         u"31.12.2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each case, because the Polish format settings would stay in force for
        // the rows after them; memory mode does without a folder.
        IntfPtr<TIniDataBase> db(core::New<TIniDataBase>());
        db->SetMemoryMode(true);
        c.write(*db);
        EXPECT_EQ(db->ReadString(T, S, kFacadeKey, QStringLiteral("<missing>")), QString::fromUtf16(c.stored));
    }
}

TEST_F(IniDataBaseFacade, TypedReadsConvertOrGiveTheDefault)
{
    struct Case
    {
        const char16_t* stored; // nullptr: the key is missing
        QChar readChar; // default '?'
        bool readBool; // default true
        double readFloat; // default -1
        int64_t readCurrRaw; // default -1 (raw -10000)
        platform::TDateTime readDate; // default -1
    };
    const platform::TDateTime d = EncodeDate(2024, 3, 5);
    // A three-character text gives its middle character and the longer and shorter ones their
    // first, so "abc" reads as b but "ab" as a. Currency is rounded to four decimals: 1.23456
    // times 10000 is 12345.6, which gives raw 12346. The last row has the form of a date, but 31
    // February does not exist, so the default comes back.
    const Case cases[] = {
        {nullptr, u'?', true, -1, -10000, -1},
        {u"", u'?', true, -1, -10000, -1},
        {u"\"q\"", u'q', true, -1, -10000, -1},
        {u"abc", u'b', true, -1, -10000, -1},
        {u"ab", u'a', true, -1, -10000, -1},
        {u"0", u'0', false, 0, 0, -1},
        {u"2", u'2', true, 2, 20000, -1},
        {u"1.23456", u'1', true, 1.23456, 12346, -1},
        {u"1.23455", u'1', true, 1.23455, 12346, -1}, // the nearest double lies above the half
        {u"1e300", u'1', true, 1e300, -10000, -1}, // out of the currency's range
        {u"05-03-2024", u'0', true, -1, -10000, d},
        {u"31-02-2024", u'3', true, -1, -10000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? QString::fromUtf16(c.stored).toStdString() : std::string("missing"));
        // Removes what the previous row stored, so a nullptr row has no key wherever it stands in
        // the table.
        db_->EraseSection(T, S);
        if (c.stored)
            Store(QString::fromUtf16(c.stored));
        EXPECT_EQ(db_->ReadChar(T, S, kFacadeKey, u'?'), c.readChar);
        // The default is true, so a false can come only from the stored text.
        EXPECT_EQ(db_->ReadBool(T, S, kFacadeKey, true), c.readBool);
        EXPECT_EQ(db_->ReadFloat(T, S, kFacadeKey, -1), c.readFloat);
        EXPECT_EQ(db_->ReadCurr(T, S, kFacadeKey, Currency::FromRaw(-10000)).Raw(), c.readCurrRaw);
        EXPECT_EQ(db_->ReadDate(T, S, kFacadeKey, -1), c.readDate);
    }
}

TEST_F(IniDataBaseFacade, TimesAndDateTimesReadBackWhatWasWritten)
{
    const platform::TDateTime t = EncodeTime(7, 8, 9, 0);
    const platform::TDateTime dt = EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 58, 0);
    db_->WriteTime(T, S, kFacadeKey, t);
    EXPECT_DOUBLE_EQ(db_->ReadTime(T, S, kFacadeKey, -1), t);
    db_->WriteDateTime(T, S, kFacadeKey, dt);
    EXPECT_DOUBLE_EQ(db_->ReadDateTime(T, S, kFacadeKey, -1), dt);
    Store(QStringLiteral("25:00:00"));
    EXPECT_EQ(db_->ReadTime(T, S, kFacadeKey, -1), -1);
    Store(QStringLiteral("nonsense"));
    EXPECT_EQ(db_->ReadDateTime(T, S, kFacadeKey, -1), -1);
}

TEST_F(IniDataBaseFacade, BinaryStreamsAreUpperCaseHexFromThePosition)
{
    QByteArray bytes("\x01\xab\xff\x10", 4);
    QBuffer in(&bytes);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    in.seek(1);
    db_->WriteBinaryStream(T, S, kFacadeKey, in);
    EXPECT_EQ(Stored(), QStringLiteral("ABFF10"));
    EXPECT_EQ(in.pos(), 1); // read in place

    in.seek(4); // at its end: the empty text, which reads as nothing
    db_->WriteBinaryStream(T, S, kFacadeKey, in);
    EXPECT_EQ(Stored(), QString());
    QByteArray target("xy");
    QBuffer out(&target);
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    EXPECT_EQ(db_->ReadBinaryStream(T, S, kFacadeKey, out), 0);
    EXPECT_EQ(target, QByteArray("xy"));

    // Decoded at the position, the size grown by the decoded count, the position kept.
    Store(QStringLiteral("01aBFF"));
    // Two bytes plus three decoded ones make a size of five, but the data goes to offsets 1 to 3,
    // so the y is overwritten and the last byte is zero. The result 4 is the distance from
    // position 1 to the new end, not the decoded count.
    out.seek(1);
    EXPECT_EQ(db_->ReadBinaryStream(T, S, kFacadeKey, out), 4);
    EXPECT_EQ(target, QByteArray("x\x01\xab\xff\0", 5));
    EXPECT_EQ(out.pos(), 1);

    // A stream that is not in memory: read from its position to its end, written to at
    // its position.
    QFile file(dir_.path() + QStringLiteral("/strumien"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write("ab\x7f");
    file.seek(1);
    db_->WriteBinaryStream(T, S, kFacadeKey, file);
    EXPECT_EQ(Stored(), QStringLiteral("627F"));
    // Position 3 is the end of the file, so the two decoded bytes are appended.
    file.seek(3);
    EXPECT_EQ(db_->ReadBinaryStream(T, S, kFacadeKey, file), 2);
    file.seek(0);
    // The literal is split because \x7f followed directly by b would be read as one longer hex
    // escape.
    EXPECT_EQ(file.readAll(),
              QByteArray("ab\x7f"
                         "b\x7f"));
}

TEST_F(IniDataBaseFacade, TableOperationsReachTheFilesOnUpdate)
{
    EXPECT_TRUE(db_->Lock(T));
    EXPECT_TRUE(db_->Unlock(T));
    platform::TStringList lines;
    lines.Add(QStringLiteral("A=1"));
    lines.Add(QStringLiteral("B=zażółć"));
    db_->WriteSectionValues(T, S, lines);
    db_->RenameSection(T, S, QStringLiteral("Nowa"));
    db_->WriteInteger(T, QStringLiteral("Nowa"), QStringLiteral("C"), 0x7fffffff);
    db_->DeleteKey(T, QStringLiteral("Nowa"), QStringLiteral("A"));
    EXPECT_TRUE(db_->ValueExists(T, QStringLiteral("Nowa"), QStringLiteral("B")));
    ASSERT_TRUE(db_->UpdateFiles(true));

    QFile f(dir_.path() + u'/' + T);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared byte for byte: UTF-8 with a byte order mark, CRLF line ends and an empty line
    // closing the section. Neither the old section name nor the deleted A may be left.
    EXPECT_EQ(f.readAll(),
              QByteArray("\xEF\xBB\xBF[Nowa]\r\nB=za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\r\nC=2147483647\r\n\r\n"));

    // A second object has nothing in memory, so its answers must come from the file.
    IntfPtr<TIniDataBase> other(core::New<TIniDataBase>());
    other->SetDir(dir_.path());
    // The list still holds the A and B lines; the exact comparison shows that reading replaces
    // them.
    other->ReadSections(T, lines);
    EXPECT_EQ(lines.Text(), QStringLiteral("Nowa\r\n"));
    other->ReadSectionValues(T, QStringLiteral("Nowa"), lines);
    EXPECT_EQ(lines.Text(), QStringLiteral("B=zażółć\r\nC=2147483647\r\n"));
    EXPECT_EQ(other->ReadInteger(T, QStringLiteral("Nowa"), QStringLiteral("C"), 0), 0x7fffffff);
}

} // namespace
