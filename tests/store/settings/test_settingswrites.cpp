/*
 * Compares the writes, key deletions and section erases that TParametryAplikacji sends to its
 * store with an expected list. Make gives the settings a RecordingIni over some ini text, while
 * the log stays in the fixture, where a test can read it after the settings have taken the store.
 * Constructing the settings already writes, so the tests of setters and of flush clear the log
 * first. The lists are compared in order, so a changed order of writes fails too.
 */
#include "core/ini/fastinifile.h"
#include "platform/runtime/stringlist.h"
#include "store/settings/parametryaplikacji.h"
#include "tests/support/testkit.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

// Which keys the settings write, seen on a store that records every write.

namespace {

using store::TParametryAplikacji;

// Logs an operation and then forwards it to a real in-memory ini, so later reads see what was
// written. Reads are forwarded without a log entry.
class RecordingIni : public platform::TCustomIniFile
{
public:
    // The log is kept by reference and must outlive this object.
    RecordingIni(const QString& text, QStringList& log)
        : TCustomIniFile(QString()), ini_(core::TFastMemIniFile::CreateFromString(text)), log_(log)
    { }

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) override
    {
        return ini_->ReadString(Section, Ident, Default);
    }
    void WriteString(const QString& Section, const QString& Ident, const QString& Value) override
    {
        // Three forms share one list: "Section/Ident=Value" for a write, "delete Section/Ident"
        // for a key and "erase Section" for a whole section.
        log_ << Section + u'/' + Ident + u'=' + Value;
        ini_->WriteString(Section, Ident, Value);
    }
    void ReadSection(const QString& Section, platform::TStringList& Strings) override
    {
        ini_->ReadSection(Section, Strings);
    }
    // Overriding one overload hides the base's others of the same name, so the using line below
    // brings them back.
    void ReadSections(platform::TStringList& Strings) override { ini_->ReadSections(Strings); }
    using TCustomIniFile::ReadSections;
    void ReadSectionValues(const QString& Section, platform::TStringList& Strings) override
    {
        ini_->ReadSectionValues(Section, Strings);
    }
    void EraseSection(const QString& Section) override
    {
        log_ << QStringLiteral("erase ") + Section;
        ini_->EraseSection(Section);
    }
    void DeleteKey(const QString& Section, const QString& Ident) override
    {
        log_ << QStringLiteral("delete ") + Section + u'/' + Ident;
        ini_->DeleteKey(Section, Ident);
    }
    // The store lives in memory, so there is nothing to save. Calls leave no log entry, so the
    // expected lists say nothing about when the settings ask for a save.
    void UpdateFile() override { }

private:
    std::unique_ptr<core::TFastMemIniFile> ini_;
    QStringList& log_;
};

class SettingsWrites : public ::testing::Test
{
protected:
    std::unique_ptr<TParametryAplikacji> Make(const QString& text, bool createDefault = false)
    {
        store::TSettingsLocation location;
        // Relative folders resolve against the folder of this path, so .\Dane becomes
        // /opt/fendo/Dane.
        location.ProgramFile = QStringLiteral("/opt/fendo/fendo");
        return std::make_unique<TParametryAplikacji>(createDefault, std::make_unique<RecordingIni>(text, log_),
                                                     location);
    }
    // As a fixture member it starts empty for each test and is destroyed after the settings held
    // in the test body, so the reference in RecordingIni stays valid.
    QStringList log_;
};

// Every start re-applies the driver, its database symbol, the four switches and every
// database parameter line: their cells are empty then, so each counts as a change.
TEST_F(SettingsWrites, EveryStartWritesTheSwitchesTheDriverAndTheParameterLines)
{
    auto settings = Make(QStringLiteral("[Params]\r\nDictionaryInRegistry=1\r\n[Modules]\r\nDBManagerDLL=x.so\r\n"
                                        "DBManagerDBSymbol=S\r\n[DBParams]\r\nx.so_S=p\r\n_TXT=t\r\n"));
    // None of the keys ending in New is in the text above, yet their deletes are logged, so a
    // delete is sent whether or not the key exists. Where a value is written, its delete follows
    // the write. A switch absent from the text is written as 0.
    EXPECT_EQ(log_,
              QStringList({
                  QStringLiteral("delete Paths/DataNew"),
                  QStringLiteral("Params/AppDataInRegistry=0"),
                  QStringLiteral("delete Params/AppDataInRegistryNew"),
                  QStringLiteral("delete Paths/AppDataNew"),
                  QStringLiteral("delete Paths/FormsModulesNew"),
                  QStringLiteral("Params/UserProfileInRegistry=0"),
                  QStringLiteral("delete Params/UserProfileInRegistryNew"),
                  QStringLiteral("delete Paths/UserProfileNew"),
                  QStringLiteral("Params/DictionaryInUserProfile=0"),
                  QStringLiteral("delete Params/DictionaryInUserProfileNew"),
                  QStringLiteral("Params/DictionaryInRegistry=1"),
                  QStringLiteral("delete Params/DictionaryInRegistryNew"),
                  QStringLiteral("Modules/DBManagerDLL=x.so"),
                  QStringLiteral("delete Modules/DBManagerDLLNew"),
                  QStringLiteral("Modules/DBManagerDBSymbol=S"),
                  QStringLiteral("delete Modules/DBManagerDBSymbolNew"),
                  QStringLiteral("delete Modules/DBManagerItemIndexNew"),
                  QStringLiteral("DBParams/x.so_S=p"),
                  QStringLiteral("DBParams/_TXT=t"),
                  QStringLiteral("erase DBParamsNew"),
              }));
}

TEST_F(SettingsWrites, SettersWriteOnlyChanges)
{
    auto settings = Make(QStringLiteral("[Modules]\r\nFormManager=fm.so\r\n[DBParams]\r\n_TXT=t\r\n"
                                        "[KartParams]\r\nk_1=v\r\n"));
    // Drops the writes made by construction, so the list below holds only what the setters cause.
    log_.clear();
    settings->SetRSSNewsActive(true);
    settings->SetRSSNewsActive(true); // the same value again: once
    // Already in the store, but not read or set in this run: written.
    settings->SetFormManager(QStringLiteral("fm.so"));
    settings->SetFormManager(QStringLiteral("fm.so"));
    settings->SetFormManager(QStringLiteral("FM.so")); // letter case counts
    // A per-ID parameter is written on its first set even with the stored text; after
    // a read (or the start's own set of every database parameter) it is not.
    settings->SetParametryKartoteki(QStringLiteral("k_1"), QStringLiteral("v"));
    settings->SetParametryKartoteki(QStringLiteral("k_1"), QStringLiteral("v"));
    settings->SetParametryBazyDanych(QStringLiteral("_TXT"), QStringLiteral("t"));
    // Reading the missing key gives an empty string and remembers it, so setting an empty string
    // next is no change. Without this read the set would count as a first one and be written.
    EXPECT_EQ(settings->ParametryBazyDanych(QStringLiteral("y_Q")), QString());
    settings->SetParametryBazyDanych(QStringLiteral("y_Q"), QString());
    settings->SetParametryBazDanych(QStringLiteral("_TXT=t\r\n")); // the text the start applied
    settings->SetParametryBazDanych(QStringLiteral("_TXT=u\r\n"));
    // Eleven sets leave five writes.
    EXPECT_EQ(log_,
              QStringList({
                  QStringLiteral("Params/RSSNewsActive=1"),
                  QStringLiteral("Modules/FormManager=fm.so"),
                  QStringLiteral("Modules/FormManager=FM.so"),
                  QStringLiteral("KartParams/k_1=v"),
                  QStringLiteral("DBParams/_TXT=u"),
              }));
}

TEST_F(SettingsWrites, AFolderIsWrittenOnlyWhenNeitherItsTextNorItsAbsoluteFormMatches)
{
    auto settings = Make(QStringLiteral("[Paths]\r\nData=.\\Dane\r\nAppData=/app/\r\n"));
    log_.clear();
    // The stored text is .\Dane, but the getter returns the absolute form. Both forms are then set
    // below, and neither is written.
    EXPECT_EQ(settings->KatalogDanych(), QStringLiteral("/opt/fendo/Dane"));
    settings->SetKatalogDanych(QStringLiteral("/opt/fendo/Dane"));
    settings->SetKatalogDanych(QStringLiteral(".\\Dane"));
    // This folder was not read by the test beforehand, and setting its stored text still writes
    // nothing.
    settings->SetKatalogDanychAplikacji(QStringLiteral("/app/"));
    settings->SetKatalogDanych(QStringLiteral("/inne/"));
    EXPECT_EQ(settings->KatalogDanych(), QStringLiteral("/inne/"));
    EXPECT_EQ(log_, QStringList({QStringLiteral("Paths/Data=/inne/")}));
}

TEST_F(SettingsWrites, SavingWithDefaultFileWritesWhatThisRunHasNotReadOrWritten)
{
    // The second argument turns on the saving of defaults, which makes flush write keys on its
    // own.
    auto settings = Make(QStringLiteral("[Modules]\r\nPrintManager=pm.so\r\n"), true);
    // This write happens before the log is cleared. FormManager is missing from the list below
    // because flush skips a key already written in this run.
    settings->SetFormManager(QStringLiteral("fm.so"));
    log_.clear();
    // A key present in the store is written back with its stored text, as PrintManager=pm.so
    // shows. An absent one gets its default, which is empty for HTMLViewer.
    settings->flush();
    EXPECT_EQ(log_,
              QStringList({
                  QStringLiteral("DBNames/Data=FormularzeZUV.DTA"),
                  QStringLiteral("DBNames/AppData=FormularzeZUV.DTA"),
                  QStringLiteral("DBNames/UserProfile=FormularzeZUV.DTA"),
                  QStringLiteral("Modules/HTMLViewer="),
                  QStringLiteral("Modules/KartManagerDLL="),
                  QStringLiteral("Modules/PrintManager=pm.so"),
              }));
    log_.clear();
    // The first flush counts as having written those keys, so a second one finds nothing left to
    // write.
    settings->flush();
    EXPECT_EQ(log_, QStringList());
}

} // namespace
