/*
 * Tests the phrase dictionaries kept in one table file, where each dictionary is a section and
 * each phrase is a key with the value 1. The fixture supplies captions and aliases through two
 * stream tables, and the dictionary object combines them with the sections it finds in the
 * database. Tests write raw lines through the database, act through the dictionary, and then
 * compare both the listing and the stored lines. Much of this is about agreement: what the
 * dictionary remembers of a section must follow changes made by other objects and on the disk. The
 * dictionary uses the database, so it is flushed and released first.
 */
#include "store/data/dictionaryfile.h"
#include "store/data/hiddeninfoids.h"
#include "store/data/streamtables.h"

#include "core/text/packedstring.h"
#include "platform/os/fileio.h"
#include "tests/store/datafile_fixture.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace {

using platform::IntfPtr;
using store::TFormularzeZUV_DictionaryFile;

// The table file that holds the dictionary sections and the ~UserDict section with the on and off
// settings.
const QString kDict = QStringLiteral("Slownik.dta");

// Gives the packed form in which AddStrings stores a phrase as a key. Tests need it to compare
// stored lines and to write or delete such keys directly.
QString Hex(const QString& Phrase)
{
    return QString::fromLatin1(core::PackString(Phrase, true));
}

class DictionaryTest : public testsupport::StoreDbTest
{
protected:
    void SetUp() override
    {
        StoreDbTest::SetUp();
        defaults_ = core::New<store::TFormularzeZUV_DataStreamDefaultFile>(db_.Get(), QStringLiteral("A"));
        streams_ = core::New<store::TFormularzeZUV_DataStreamFile>(db_.Get(), QStringLiteral("A"));
        // Each line is a symbol and its caption. A trailing ;1 is a flag, not part of the caption:
        // it is what comes back as the words-separate answer.
        defaults_->SetAsString(QStringLiteral("DictCaptions"),
                               QStringLiteral("MIASTA=Miasta\r\nULICE=Ulice;1\r\nBANKI=Banki"));
        // An alias can stand for one dictionary or for several, and the tests rely on that
        // difference: MIEJSCOWOSC leads to MIASTA alone, ADRES to two dictionaries.
        defaults_->SetAsString(QStringLiteral("DictAliases"),
                               QStringLiteral("ADRES=MIASTA,ULICE;1\r\nMIEJSCOWOSC=MIASTA\r\nKONTO=B_1,B_2,X"));
        // The same symbol is captioned in both tables; the tests expect this caption to win over
        // the one above.
        streams_->SetAsString(QStringLiteral("DictCaptions"), QStringLiteral("BANKI=Banki krajowe"));
    }
    void TearDown() override
    {
        // The dictionary was built on db_, so it must be gone before the base class takes its
        // database down.
        dict_.Reset();
        StoreDbTest::TearDown();
    }
    // Creates the dictionary on first use. A test can thus write sections to the database first
    // and have the new object find them.
    TFormularzeZUV_DictionaryFile& Dict()
    {
        if (!dict_)
            dict_ = core::New<TFormularzeZUV_DictionaryFile>(defaults_.Get(), streams_.Get(), QStringLiteral("u"),
                                                             QStringLiteral("A"), db_.Get());
        return *dict_;
    }
    // Saves and drops the dictionary, so that the next Dict() builds one that knows only what was
    // stored. A failed flush ends this helper but not the test.
    void Renew()
    {
        ASSERT_TRUE(dict_->flush());
        dict_.Reset();
    }

    IntfPtr<store::TFormularzeZUV_DataStreamDefaultFile> defaults_;
    IntfPtr<store::TFormularzeZUV_DataStreamFile> streams_;
    // Empty until Dict() is called, and again after Renew().
    IntfPtr<TFormularzeZUV_DictionaryFile> dict_;
};

TEST_F(DictionaryTest, CaptionsAndAliasesComeFromBothStreamTables)
{
    db_->WriteString(kDict, QStringLiteral("WLASNY"), QStringLiteral("x"), QStringLiteral("1"));
    // A section for settings, written in other letter case than elsewhere. It must not be listed
    // as a dictionary, so the count below is three captions plus WLASNY.
    db_->WriteString(kDict, QStringLiteral("~userdict"), QStringLiteral("Q"), QStringLiteral("1"));
    auto& d = Dict();
    EXPECT_EQ(d.DictionaryCount(), 4);
    EXPECT_EQ(d.GetDictionarySymbol(3), QStringLiteral("WLASNY")) << "a section without a caption";
    EXPECT_EQ(d.DictionaryCaptionBySymbol(QStringLiteral("banki")), QStringLiteral("Banki krajowe"));
    EXPECT_EQ(d.DictionaryCaptionBySymbol(QStringLiteral("ULICE")), QStringLiteral("Ulice")) << "without ;1";
    EXPECT_EQ(d.DictionaryCaptionBySymbol(QStringLiteral("BRAK")), QString());

    struct Case
    {
        const char* alias;
        const char* symbols;
        bool wordsSeparate;
    };
    // The alias asked for, the symbols expected and the flag expected; an empty symbol list means
    // that the name is unknown.
    const Case cases[] = {
        {"ADRES", "MIASTA,ULICE", true}, // an alias of two dictionaries, with ;1
        {"miejscowosc", "MIASTA", false}, // names compare without letter case
        {"MIASTA", "MIASTA", false}, // the value of an alias line
        {"ULICE", "ULICE", true}, // a dictionary itself, with its flag
        {"NIC", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alias);
        // Starts as the opposite of what is expected, so the check fails if the call leaves the
        // flag alone. The unknown name must set it to false too.
        bool ws = !c.wordsSeparate;
        EXPECT_EQ(d.DictionarySymbolsByAlias(QString::fromLatin1(c.alias), ws), QString::fromLatin1(c.symbols));
        EXPECT_EQ(ws, c.wordsSeparate);
        EXPECT_EQ(d.Exists(QString::fromLatin1(c.alias)), *c.symbols != 0);
    }
}

TEST_F(DictionaryTest, AddedPhrasesArePackedAndCleanedDuplicatesReplaced)
{
    // Plain, unpacked keys, as a table may hold them. The double blank and small letters make this
    // the same phrase as the one added below.
    db_->WriteString(kDict, QStringLiteral("MIASTA"), QStringLiteral("stare  miasto"), QStringLiteral("1"));
    db_->WriteString(kDict, QStringLiteral("MIASTA"), QStringLiteral("Kraków"), QStringLiteral("1"));
    Dict().AddStrings(QStringLiteral("MIEJSCOWOSC"), QStringLiteral("Stare Miasto\r\nŁódź\r\nŁódź"));
    Renew();
    // The new spelling takes the place of the old line and is packed. Kraków was not added again,
    // so its key stays plain, and the repeated Łódź is stored once.
    EXPECT_EQ(Lines(kDict, QStringLiteral("MIASTA")),
              (QStringList{Hex(QStringLiteral("Stare Miasto")) + QStringLiteral("=1"), QStringLiteral("Kraków=1"),
                           Hex(QStringLiteral("Łódź")) + QStringLiteral("=1")}));
    bool ws = false;
    EXPECT_EQ(Dict().GetStrings(QStringLiteral("MIASTA"), ws), QStringLiteral("Stare Miasto\r\nKraków\r\nŁódź\r\n"));
}

TEST_F(DictionaryTest, AnAliasOfSeveralDictionariesWritesIntoItsOwnSection)
{
    // ADRES stands for two dictionaries, so there is no single section to write to. The phrase
    // goes into a section named after the alias, and MIASTA stays empty.
    Dict().AddStrings(QStringLiteral("ADRES"), QStringLiteral("Długa 1"));
    EXPECT_EQ(Lines(kDict, QStringLiteral("ADRES")),
              QStringList{Hex(QStringLiteral("Długa 1")) + QStringLiteral("=1")});
    EXPECT_TRUE(Lines(kDict, QStringLiteral("MIASTA")).isEmpty());
    EXPECT_EQ(Dict().GetDictionarySymbol(Dict().DictionaryCount() - 1), QStringLiteral("ADRES"))
        << "the new dictionary is listed";

    // With one dictionary behind the alias, the phrase goes to that dictionary's section.
    Dict().AddStrings(QStringLiteral("MIEJSCOWOSC"), QStringLiteral("Gdańsk"));
    EXPECT_EQ(Lines(kDict, QStringLiteral("MIASTA")),
              QStringList{Hex(QStringLiteral("Gdańsk")) + QStringLiteral("=1")});
}

TEST_F(DictionaryTest, GetStringsDropsEarlierKeysOfTheSameCleanedPhrase)
{
    // The first and third keys clean to the same phrase. The later one wins and keeps its own
    // position, so ING comes first in the listing.
    db_->WriteString(kDict, QStringLiteral("BANKI"), QStringLiteral("PKO  BP"), QStringLiteral("1"));
    db_->WriteString(kDict, QStringLiteral("BANKI"), Hex(QStringLiteral("ING")), QStringLiteral("1"));
    db_->WriteString(kDict, QStringLiteral("BANKI"), Hex(QStringLiteral("pko bp")), QStringLiteral("1"));
    bool ws = true;
    EXPECT_EQ(Dict().GetStrings(QStringLiteral("BANKI"), ws), QStringLiteral("ING\r\npko bp\r\n"));
    EXPECT_TRUE(ws) << "left as the caller set it";
    // An empty name gives an empty listing.
    EXPECT_EQ(Dict().GetStrings(QString(), ws), QString());
}

// Listing and adding reuse what they worked out of a section while it holds the same
// keys: after every step, made through the object or behind its back (another
// dictionary object, another database object over the same files, another program
// changing the file on the disk), the object answers as a fresh one over the same
// database does.
TEST_F(DictionaryTest, ListingFollowsEveryChangeOfTheSection)
{
    const QString miasta = QStringLiteral("MIASTA");
    // Builds a dictionary with nothing remembered and returns its listing as the yardstick.
    // Auto-save is off because the object is there only to read.
    auto fresh = [&] {
        IntfPtr<TFormularzeZUV_DictionaryFile> other = core::New<TFormularzeZUV_DictionaryFile>(
            defaults_.Get(), streams_.Get(), QStringLiteral("u"), QStringLiteral("A"), db_.Get());
        other->SetAutoSave(false);
        bool ws = false;
        return other->GetStrings(miasta, ws);
    };
    // Lives through all steps, so it keeps its own memory of the section and must notice changes
    // it did not make.
    IntfPtr<TFormularzeZUV_DictionaryFile> second = core::New<TFormularzeZUV_DictionaryFile>(
        defaults_.Get(), streams_.Get(), QStringLiteral("u"), QStringLiteral("A"), db_.Get());
    // Another program's change: the file replaced with one more phrase in the section.
    auto changeOnDisk = [&](const QString& Phrase) {
        QFile file(DataDir() + kDict);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        const qsizetype at = bytes.indexOf("[MIASTA]\r\n");
        ASSERT_GE(at, 0);
        // 10 is the length of the section header with its line end, so the phrase becomes the
        // first line of the section.
        bytes.insert(at + 10, Hex(Phrase).toLatin1() + "=1\r\n");
        ASSERT_EQ(platform::ReplaceFile(DataDir() + kDict, bytes, 0600), 0);
    };
    // The steps run in order and each builds on the section the earlier ones left; moving one
    // changes what the later ones test.
    struct Step
    {
        std::function<void()> change;
        // Null where the step removes phrases or leaves no particular spelling to look for; the
        // comparison with a fresh object still applies.
        const char16_t* listed; // a phrase the listing then holds, if any
    };
    const Step steps[] = {
        {[&] { Dict().AddStrings(miasta, QStringLiteral("Radom\r\nOpole")); }, u"Opole"},
        {[&] { Dict().AddStrings(miasta, QStringLiteral("Kielce")); }, u"Kielce"}, // appended to a listed section
        {[&] { db_->WriteString(kDict, miasta, Hex(QStringLiteral("Sopot")), QStringLiteral("1")); }, u"Sopot"},
        {[&] { db_->WriteString(kDict, miasta, Hex(QStringLiteral("radom ")), QStringLiteral("1")); }, u"radom "},
        {[&] { Dict().AddStrings(miasta, QStringLiteral("RADOM")); }, u"RADOM"}, // both earlier lines replaced
        {[&] { Dict().AddStrings(miasta, QStringLiteral("Nowy  Targ\r\nnowy targ")); }, nullptr}, // two of one form
        {[&] { db_->DeleteKey(kDict, miasta, Hex(QStringLiteral("Kielce"))); }, nullptr},
        {[&] { Dict().DeleteStrings(miasta, QStringLiteral("Opole")); }, nullptr},
        {[&] { second->AddStrings(miasta, QStringLiteral("Hel")); }, u"Hel"}, // another dictionary object
        {[&] {
             IntfPtr<core::TINIDataBase> other = NewDb(); // over the same files
             other->WriteString(kDict, miasta, Hex(QStringLiteral("Puck")), QStringLiteral("1"));
             // Without this flush the phrase would stay in the other database object. Nothing
             // refreshes db_ by hand in this step, yet the listing must hold Puck.
             other->Flush();
         },
         u"Puck"},
        {[&] {
             changeOnDisk(QStringLiteral("Ustka"));
             // After a change made directly on the disk, db_ is told to look at the file again
             // before the listing is compared.
             ASSERT_TRUE(db_->Refresh(true));
         },
         u"Ustka"},
        {[&] {
             changeOnDisk(QStringLiteral("Łeba"));
             Dict().AddStrings(QStringLiteral("BANKI"), QStringLiteral("Pekao")); // its save reloads the file
         },
         u"Łeba"},
        {[&] { db_->EraseSection(kDict, miasta); }, nullptr},
        {[&] { Dict().AddStrings(miasta, QStringLiteral("Kielce")); }, u"Kielce"},
    };
    int step = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(++step);
        s.change();
        bool ws = false;
        const QString listed = Dict().GetStrings(miasta, ws);
        // Three checks per step: the long-lived object agrees with a fresh one, a repeated listing
        // is the same, and the second object agrees as well.
        EXPECT_EQ(listed, fresh());
        EXPECT_EQ(Dict().GetStrings(miasta, ws), listed) << "listed again unchanged";
        EXPECT_EQ(second->GetStrings(miasta, ws), listed);
        if (s.listed) {
            EXPECT_TRUE(listed.split(QStringLiteral("\r\n")).contains(QString::fromUtf16(s.listed)))
                << listed.toStdString();
        }
    }
    // The section was erased in the last step but one, so only the phrase added afterwards may
    // remain; a leftover from earlier would show here.
    bool ws = false;
    EXPECT_EQ(Dict().GetStrings(miasta, ws), QStringLiteral("Kielce\r\n"));
}

// The text database's facade gives the dictionary the same numbers as the core
// database, so changes through it behind the dictionary's back are seen as well.
TEST_F(DictionaryTest, OverTheFacadeTheListingFollowsChangesToo)
{
    IntfPtr<store::TIniDataBase> facade = core::New<store::TIniDataBase>();
    facade->SetDir(DataDir());
    facade->SetDirTemp(TempDir());
    // Without stream tables there are no captions or aliases, and MIASTA is simply the name of a
    // section.
    IntfPtr<TFormularzeZUV_DictionaryFile> dict = core::New<TFormularzeZUV_DictionaryFile>(
        nullptr, nullptr, QStringLiteral("u"), QStringLiteral("A"), facade.Get());
    const QString miasta = QStringLiteral("MIASTA");
    bool ws = false;
    dict->AddStrings(miasta, QStringLiteral("Radom"));
    EXPECT_EQ(dict->GetStrings(miasta, ws), QStringLiteral("Radom\r\n"));
    // The listing above has just been worked out, so this write tests that the remembered result
    // is dropped. The delete below does the same for a removed key.
    facade->WriteString(kDict, miasta, Hex(QStringLiteral("Opole")), QStringLiteral("1"));
    EXPECT_EQ(dict->GetStrings(miasta, ws), QStringLiteral("Radom\r\nOpole\r\n"));
    facade->DeleteKey(kDict, miasta, Hex(QStringLiteral("Radom")));
    EXPECT_EQ(dict->GetStrings(miasta, ws), QStringLiteral("Opole\r\n"));
    dict->AddStrings(miasta, QStringLiteral("Kielce"));
    EXPECT_EQ(dict->GetStrings(miasta, ws), QStringLiteral("Opole\r\nKielce\r\n"));
    // The dictionary hands over its changes and is released before the facade it works on is
    // flushed.
    ASSERT_TRUE(dict->flush());
    dict.Reset();
    facade->Flush();
}

// A save that fails (the folder cannot be written) keeps the dictionary's changes its
// own: flush answers false while the folder stays unwritable and writes them once it
// can.
TEST_F(DictionaryTest, AFailedSaveIsReportedAndItsChangesWrittenByTheNextFlush)
{
    // A plain file takes the place of the folder. No folder can be made below it, so saving to the
    // path under it has to fail.
    const QString blocker = dir_.filePath(QStringLiteral("zablokowane"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto db = NewDb();
    db->SetDir(blocker + QStringLiteral("/dane/"));
    IntfPtr<TFormularzeZUV_DictionaryFile> dict(core::New<TFormularzeZUV_DictionaryFile>(
        defaults_.Get(), streams_.Get(), QStringLiteral("u"), QStringLiteral("A"), db.Get()));
    ui_.BoxAnswers = {2, 2, 2, 2, 2, 2};
    dict->AddStrings(QStringLiteral("MIEJSCOWOSC"), QStringLiteral("Kraków"));
    EXPECT_FALSE(dict->flush());
    // The second failure shows that the first flush did not count the change as saved.
    EXPECT_FALSE(dict->flush()) << "still unwritable";

    // With the file gone and a real folder of the same name in its place, the same path becomes
    // writable, and the phrase kept since the failed saves can go out.
    ASSERT_TRUE(QFile::remove(blocker));
    ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/dane")));
    EXPECT_TRUE(dict->flush());
    // Dictionary and database are both released before the file is opened, so the check reads the
    // disk and not something still held in memory.
    dict.Reset();
    db->Flush();
    db.Reset();
    // In the table file itself, not only in a recovery copy.
    core::TFastMemIniFile table(blocker + QStringLiteral("/dane/") + kDict);
    // The phrase was added under the alias, so it is looked up in MIASTA, under its packed key.
    EXPECT_EQ(table.ReadString(QStringLiteral("MIASTA"), Hex(QStringLiteral("Kraków")), QString()),
              QStringLiteral("1"));
}

TEST_F(DictionaryTest, DeleteStringsFindsPlainAndPackedKeys)
{
    // One phrase is stored as a plain key, the other two go in packed. The deletion then names the
    // dictionary by its alias and writes radom in small letters, and must still find both forms.
    db_->WriteString(kDict, QStringLiteral("MIASTA"), QStringLiteral("Radom"), QStringLiteral("1"));
    Dict().AddStrings(QStringLiteral("MIASTA"), QStringLiteral("Opole\r\nKielce"));
    Dict().DeleteStrings(QStringLiteral("MIEJSCOWOSC"), QStringLiteral("radom\r\nOpole"));
    bool ws = false;
    EXPECT_EQ(Dict().GetStrings(QStringLiteral("MIASTA"), ws), QStringLiteral("Kielce\r\n"));
}

TEST_F(DictionaryTest, ASwitchedOffDictionaryTakesNothingUntilSwitchedOnForAField)
{
    // The phrase gives BANKI a section of its own, so the test can show that switching off hides
    // the phrases without deleting them.
    Dict().AddStrings(QStringLiteral("BANKI"), QStringLiteral("mBank"));
    EXPECT_TRUE(Dict().DeleteDict(QStringLiteral("BANKI")));
    // One fewer than the three captioned dictionaries.
    EXPECT_EQ(Dict().DictionaryCount(), 2);
    bool ws = false;
    EXPECT_EQ(Dict().GetStrings(QStringLiteral("BANKI"), ws), QString());
    Dict().AddStrings(QStringLiteral("BANKI"), QStringLiteral("Alior"));
    // The one line is mBank, kept while the dictionary is off; Alior was ignored.
    EXPECT_EQ(Lines(kDict, QStringLiteral("BANKI")).size(), 1) << "nothing added";
    EXPECT_EQ(Read(kDict, QStringLiteral("~UserDict"), QStringLiteral("BANKI")), QStringLiteral("0"));
    // The off state must come from the stored 0 and not from the object, so the object is replaced
    // here.
    Renew();
    EXPECT_EQ(Dict().DictionaryCount(), 2) << "still off after a reload";
    EXPECT_EQ(Dict().GetUserDictKeys(QStringLiteral("PIT11"), QStringLiteral("P1")), QString());

    // Switching the dictionary on for one field does two things: it sets the global entry back to
    // 1 and adds an entry named form#field that lists the dictionary.
    Dict().AddUserDictKey(QStringLiteral("PIT11"), QStringLiteral("P1"), QStringLiteral("BANKI"), true);
    EXPECT_EQ(Read(kDict, QStringLiteral("~UserDict"), QStringLiteral("BANKI")), QStringLiteral("1"));
    EXPECT_EQ(Read(kDict, QStringLiteral("~UserDict"), QStringLiteral("PIT11#P1")), QStringLiteral("BANKI=1"));
    EXPECT_EQ(Dict().DictionaryCount(), 3);
    EXPECT_EQ(Dict().DictionaryCaptionBySymbol(QStringLiteral("BANKI")), QStringLiteral("Banki krajowe"));
    // The old phrase is back, and Alior, offered while the dictionary was off, is not.
    EXPECT_EQ(Dict().GetStrings(QStringLiteral("BANKI"), ws), QStringLiteral("mBank\r\n"));
}

TEST_F(DictionaryTest, UserDictKeysShowGloballySwitchedOffDictionariesAsOff)
{
    Dict().AddUserDictKey(QStringLiteral("F"), QStringLiteral("P"), QStringLiteral("MIASTA"), true);
    Dict().AddUserDictKey(QStringLiteral("F"), QStringLiteral("P"), QStringLiteral("ULICE"), true);
    // Switched off for this field only, unlike ULICE, which is switched off for all fields below.
    Dict().AddUserDictKey(QStringLiteral("F"), QStringLiteral("P"), QStringLiteral("BANKI"), false);
    EXPECT_TRUE(Dict().DeleteDict(QStringLiteral("ULICE")));
    // ULICE shows as 0 because of its global entry, while the stored field entry keeps its 1. The
    // answer is worked out from both on reading, so the field's own choice is not lost.
    EXPECT_EQ(Dict().GetUserDictKeys(QStringLiteral("F"), QStringLiteral("P")),
              QStringLiteral("MIASTA=1\r\nULICE=0\r\nBANKI=0"));
    EXPECT_EQ(Read(kDict, QStringLiteral("~UserDict"), QStringLiteral("F#P")),
              QStringLiteral("MIASTA=1,ULICE=1,BANKI=0"));
    // An empty symbol names no dictionary, and the call answers false.
    EXPECT_FALSE(Dict().DeleteDict(QString()));
}

} // namespace
