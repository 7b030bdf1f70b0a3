/*
 * Checks how a user profile reads its defaults, stores its settings and keeps window placements,
 * print setups and a unique ID in two tables. The tests compare three views of the data: the
 * profile's getters, the table values read through the store, and the raw bytes on disk. The
 * difference matters because some changes reach the disk at once and others wait for an update of
 * the files. Window placements are separate objects that write when released, so several tests use
 * an inner scope to force that moment.
 */
#include "store/profile/userprofile.h"

#include "tests/store/datafile_fixture.h"

#include <QFile>

namespace {

using platform::IntfPtr;
using store::TFormularzeZUV_UserProfile;

// These names serve both as table names for the store and as file names below the data folder,
// which FileBytes relies on.
const QString kProfileTable = QStringLiteral("UserProfile.dta");
const QString kPrintTable = QStringLiteral("PrintProfiles.dta");

class UserProfileTest : public testsupport::StoreDbTest
{
protected:
    // Each call builds a new profile over the same database, so a second call reads what the
    // tables hold now and not the fields of an earlier profile.
    IntfPtr<TFormularzeZUV_UserProfile> Profile()
    {
        return IntfPtr<TFormularzeZUV_UserProfile>(
            core::New<TFormularzeZUV_UserProfile>(nullptr, QStringLiteral("u"), Db()));
    }
    // Opens the file directly, past the database, and so sees only what has been written out. A
    // file that cannot be opened gives an empty array, so a negative contains check also passes
    // when no file exists.
    QByteArray FileBytes(const QString& Table) const
    {
        QFile file(DataDir() + Table);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(UserProfileTest, NewTableReadsDefaultsAndWritesColourAndStylesAsHex)
{
    auto profile = Profile();
    EXPECT_EQ(profile->GetFontName(), QStringLiteral("Arial"));
    EXPECT_EQ(profile->GetFontColor(), 0xFF000080u);
    EXPECT_EQ(profile->GetFontStyles(), 0);
    EXPECT_TRUE(profile->GetDictionaryAutoHint());
    EXPECT_EQ(profile->GetDictionarySaveMinLengthWord(), 4);
    EXPECT_TRUE(profile->GetUseThousandSeparatorInEditing());
    EXPECT_TRUE(profile->GetUpdateFormsOffLine());
    EXPECT_FALSE(profile->GetZakKwotBezDec());
    EXPECT_EQ(profile->GetCurrencySeparatorsForEditingSource(), interfaces::UPSD_Form);
    EXPECT_EQ(profile->HistoryOpenedForms()->GetMaxCount(), 30);
    EXPECT_EQ(profile->HistoryOpenedData()->GetMaxCount(), 30);

    // The defaults are in the table once the files are updated. The colour takes eight hex digits
    // and the styles two, so zero styles are stored as "00".
    ASSERT_TRUE(profile->UpdateFiles(false));
    EXPECT_EQ(Read(kProfileTable, QStringLiteral("Profile"), QStringLiteral("DefaultFontColor")),
              QStringLiteral("FF000080"));
    EXPECT_EQ(Read(kProfileTable, QStringLiteral("Profile"), QStringLiteral("DefaultFontStyles")),
              QStringLiteral("00"));
    // The unique ID is written only when made.
    EXPECT_EQ(Read(kProfileTable, QStringLiteral("Profile"), QStringLiteral("UniqueID")), QStringLiteral("<missing>"));
}

TEST_F(UserProfileTest, SettingsRoundTripThroughTheTable)
{
    {
        auto profile = Profile();
        profile->SetFontColor(0x00ABCDEF);
        profile->SetFontStyles(0x05);
        profile->SetFontName(QStringLiteral("Łódź Sans"));
        profile->SetDictionarySaveMinLengthWord(7);
        profile->SetDateSeparatorAndFormatForEditingSource(interfaces::UPSD_User);
        profile->SetDownloadAppNews(false);
        profile->SetSendEDeklaracje_OpenWizard(true);
        profile->HistoryOpenedForms()->Add(QStringLiteral("PIT11"));
        profile->HistoryOpenedForms()->Add(QStringLiteral("VAT7"));
        profile->HiddenInfoIDs()->Add(QStringLiteral("INFO1"));
        profile->Flush();
    }
    EXPECT_EQ(Read(kProfileTable, QStringLiteral("Profile"), QStringLiteral("DefaultFontColor")),
              QStringLiteral("00ABCDEF"));
    EXPECT_EQ(Read(kProfileTable, QStringLiteral("Profile"), QStringLiteral("DefaultFontStyles")),
              QStringLiteral("05"));
    EXPECT_EQ(Lines(kProfileTable, QStringLiteral("HiddenInfo")), QStringList{QStringLiteral("INFO1")});
    // The first profile has gone out of scope and the database is opened again, so the values
    // below can only come from storage. The non-ASCII font name also checks that its text survives
    // the file's encoding.
    Reopen();
    auto profile = Profile();
    EXPECT_EQ(profile->GetFontColor(), 0x00ABCDEFu);
    EXPECT_EQ(profile->GetFontStyles(), 0x05);
    EXPECT_EQ(profile->GetFontName(), QStringLiteral("Łódź Sans"));
    EXPECT_EQ(profile->GetDictionarySaveMinLengthWord(), 7);
    EXPECT_EQ(profile->GetDateSeparatorAndFormatForEditingSource(), interfaces::UPSD_User);
    EXPECT_FALSE(profile->GetDownloadAppNews());
    EXPECT_TRUE(profile->GetSendEDeklaracje_OpenWizard());
    EXPECT_TRUE(profile->HistoryOpenedForms()->Exists(QStringLiteral("VAT7")));
    EXPECT_TRUE(profile->HiddenInfoIDs()->IsID(QStringLiteral("INFO1")));
}

TEST_F(UserProfileTest, ColourAndStyleTextsThatAreNotHex)
{
    struct Case
    {
        const char* color;
        const char* styles;
        uint32_t wantColor;
        uint8_t wantStyles;
    };
    // An empty colour counts as 0 while an unreadable one falls back to the default 0xFF000080.
    // "1F3" is 0x1F3, of which the low byte 0xF3 remains. "80" and "0f" show that short and
    // lower-case digits are accepted.
    const Case cases[] = {
        {"", "", 0u, 0},
        {"zz", "1F3", 0xFF000080u, 0xF3}, // only the styles' low byte counts
        {"80", "0f", 0x80u, 0x0F},
    };
    for (const Case& c : cases) {
        Db()->WriteString(kProfileTable, QStringLiteral("Profile"), QStringLiteral("DefaultFontColor"),
                          QString::fromLatin1(c.color));
        Db()->WriteString(kProfileTable, QStringLiteral("Profile"), QStringLiteral("DefaultFontStyles"),
                          QString::fromLatin1(c.styles));
        // A new profile for each row makes sure that the texts just written are the ones read.
        auto profile = Profile();
        EXPECT_EQ(profile->GetFontColor(), c.wantColor) << c.color;
        EXPECT_EQ(profile->GetFontStyles(), c.wantStyles) << c.styles;
    }
}

TEST_F(UserProfileTest, UniqueIDIsMadeOnceStoredAndThenKept)
{
    auto profile = Profile();
    const QString id = profile->UniqueID();
    ASSERT_FALSE(id.isEmpty());
    // Written to disk at once.
    EXPECT_TRUE(FileBytes(kProfileTable).contains(id.toUtf8()));
    // The next call answers the field, even when the table changed behind it.
    Db()->WriteString(kProfileTable, QStringLiteral("Profile"), QStringLiteral("UniqueID"), QStringLiteral("other"));
    EXPECT_EQ(profile->UniqueID(), id);
    // A new profile has no ID in its field yet, so it takes the one in the table and does not make
    // another.
    EXPECT_EQ(Profile()->UniqueID(), QStringLiteral("other"));
}

TEST_F(UserProfileTest, PrintSetupsAreWrittenAtOnceAndDeletedLazily)
{
    auto profile = Profile();
    profile->SetFormulPrintSetup(QStringLiteral("S1"), QStringLiteral("setup text"));
    profile->SetPrinterProfile(QStringLiteral("P1"), QStringLiteral("printer text"));
    // No update of the files is requested before this check, so the setters themselves must have
    // written to disk.
    EXPECT_TRUE(FileBytes(kPrintTable).contains("S1=setup text"));
    EXPECT_TRUE(FileBytes(kPrintTable).contains("P1=printer text"));
    EXPECT_EQ(profile->GetFormulPrintSetup(QStringLiteral("S1")), QStringLiteral("setup text"));
    EXPECT_EQ(profile->GetPrinterProfile(QStringLiteral("P1")), QStringLiteral("printer text"));
    // An unknown name answers an empty text, the same answer a deleted entry gives below.
    EXPECT_EQ(profile->GetFormulPrintSetup(QStringLiteral("none")), QString());

    profile->FormulPrintSetupDelete(QStringLiteral("S1"));
    profile->PrinterProfileDelete(QStringLiteral("P1"));
    EXPECT_EQ(profile->GetFormulPrintSetup(QStringLiteral("S1")), QString());
    EXPECT_TRUE(FileBytes(kPrintTable).contains("S1=setup text")) << "deleted only in memory";
    // Deletions stay in memory until this call writes the table; until then a reader of the file
    // still finds both entries.
    ASSERT_TRUE(Db()->UpdateFiles(false));
    EXPECT_FALSE(FileBytes(kPrintTable).contains("S1="));
    EXPECT_FALSE(FileBytes(kPrintTable).contains("P1="));
}

TEST_F(UserProfileTest, WindowPlacementRoundTripAndScale)
{
    auto profile = Profile();
    {
        auto param = profile->GetWindowParam(QStringLiteral("Main"));
        EXPECT_EQ(param->GetControlsScale(), 1.0f);
        param->SetPosition(QPoint(10, 20));
        param->SetSize(QPoint(800, 600));
        param->SetState(interfaces::wsMaximized);
        param->SetControlsScale(1.25f);
    }
    // The scale is stored as a whole percentage: 1.25 becomes "125" and is divided back on
    // reading.
    EXPECT_EQ(Read(kProfileTable, QStringLiteral("Window_Main"), QStringLiteral("CtrlsScale")), QStringLiteral("125"));
    EXPECT_EQ(Read(kProfileTable, QStringLiteral("Window_Main"), QStringLiteral("State")), QStringLiteral("2"));
    EXPECT_TRUE(FileBytes(kProfileTable).contains("[Window_Main]")) << "released placements reach the disk";
    auto param = profile->GetWindowParam(QStringLiteral("Main"));
    EXPECT_EQ(param->GetPosition(), QPoint(10, 20));
    EXPECT_EQ(param->GetSize(), QPoint(800, 600));
    EXPECT_EQ(param->GetState(), interfaces::wsMaximized);
    EXPECT_EQ(param->GetControlsScale(), 1.25f);

    // A stored scale below 50 percent is replaced by 1.0 and not raised to the limit: "49" reads
    // as 1.0, while "50" is still accepted and reads as 0.5.
    for (const char* stored : {"30", "0", "49"}) {
        Db()->WriteString(kProfileTable, QStringLiteral("Window_Small"), QStringLiteral("CtrlsScale"),
                          QString::fromLatin1(stored));
        EXPECT_EQ(profile->GetWindowParam(QStringLiteral("Small"))->GetControlsScale(), 1.0f) << stored;
    }
    Db()->WriteString(kProfileTable, QStringLiteral("Window_Small"), QStringLiteral("CtrlsScale"),
                      QStringLiteral("50"));
    EXPECT_EQ(profile->GetWindowParam(QStringLiteral("Small"))->GetControlsScale(), 0.5f);
}

TEST_F(UserProfileTest, AnUnchangedPlacementWritesNothing)
{
    // The position is seeded in the table without updating the files, so the later check that no
    // file exists shows that releasing the placement wrote nothing. The state set below equals
    // what a missing entry stands for, so it is no change either.
    Db()->WriteString(kProfileTable, QStringLiteral("Window_W"), QStringLiteral("Left"), QStringLiteral("5"));
    Db()->WriteString(kProfileTable, QStringLiteral("Window_W"), QStringLiteral("Top"), QStringLiteral("6"));
    auto profile = Profile();
    {
        auto param = profile->GetWindowParam(QStringLiteral("W"));
        param->SetPosition(QPoint(5, 6));
        param->SetState(interfaces::wsNormal);
    }
    // Nothing was written, so neither CtrlsScale nor the file appeared.
    EXPECT_EQ(Read(kProfileTable, QStringLiteral("Window_W"), QStringLiteral("CtrlsScale")),
              QStringLiteral("<missing>"));
    EXPECT_FALSE(QFile::exists(DataDir() + kProfileTable));
}

TEST_F(UserProfileTest, PlacementsOutlivingTheProfileDoNotCallBack)
{
    // Declared outside the scope so that the placement outlives the profile that handed it out.
    IntfPtr<interfaces::IFormularzeZUV_WindowParam> param;
    {
        auto profile = Profile();
        param = profile->GetWindowParam(QStringLiteral("Late"));
    }
    param->SetPosition(QPoint(1, 2));
    param.Reset(); // would touch the freed profile's list if the notice were left
    // The position still arrives in the table, so a late placement saves itself through the
    // database without needing its profile.
    EXPECT_EQ(Read(kProfileTable, QStringLiteral("Window_Late"), QStringLiteral("Left")), QStringLiteral("1"));
}

TEST(WindowStateTest, MapsOntoQtWindowStates)
{
    using interfaces::FromQtWindowState;
    using interfaces::ToQtWindowState;
    // The three states survive the trip to Qt and back. Qt's window states are flags that can be
    // combined, so the other direction needs rules: full screen counts as maximized, and minimized
    // wins when both flags are set.
    for (auto s : {interfaces::wsNormal, interfaces::wsMinimized, interfaces::wsMaximized})
        EXPECT_EQ(FromQtWindowState(ToQtWindowState(s)), s);
    EXPECT_EQ(FromQtWindowState(Qt::WindowFullScreen), interfaces::wsMaximized);
    EXPECT_EQ(FromQtWindowState(Qt::WindowMinimized | Qt::WindowMaximized), interfaces::wsMinimized);
}

} // namespace
