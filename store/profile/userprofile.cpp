/*
 * Keeps a user's settings, print setups and window placements in step with an IIniDataBase, and
 * runs on defaults in memory when no database is given. The profile's constructor first sets an
 * unreadable file aside, then loads the hidden-info list and the settings; later changes stay in
 * members until UpdateFiles writes them all back. Print setups, printer profiles and the unique ID
 * take a shorter way and go to the database as soon as they are set or made. Window placements are
 * separate objects that save themselves when destroyed and then tell the profile, so that its list
 * of bare pointers stays valid.
 */
#include "store/profile/userprofile.h"

#include "core/base/diagnostics.h"
#include "core/files/fileutils.h"
#include "core/text/textutils.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"
#include "store/data/hiddeninfoids.h"
#include "store/db/unreadablefile.h"
#include "store/diagnostics.h"
#include "store/settings/parametryaplikacji.h"

#include <cmath>

namespace store {

// These get external linkage from the extern declarations in the header; a const at namespace
// scope would otherwise be private to this file.
const QString kUserProfileFileName = QStringLiteral("UserProfile.dta");
const QString kPrintProfilesFileName = QStringLiteral("PrintProfiles.dta");

namespace {

// The first two are sections of kUserProfileFileName, the last two of kPrintProfilesFileName.
// Changing a text here would leave entries already stored under the old name unread.
const QString kProfile = QStringLiteral("Profile");
const QString kHiddenInfo = QStringLiteral("HiddenInfo");
const QString kFormulSetup = QStringLiteral("FormulSetup");
const QString kPrinterProfile = QStringLiteral("PrinterProfile");
// The constructor gives this limit to both history lists before ReadProfile fills them, so it is
// already in force when the stored text is taken in.
constexpr int kHistoryMax = 30;

// Guards the cast: a stored number outside UPSD_Form to UPSD_User, for example from a file edited
// by hand, becomes UPSD_Form instead of an enumerator that does not exist.
TUserProfileSourceDefault SourceFromOrdinal(int32_t Value)
{
    return Value >= interfaces::UPSD_Form && Value <= interfaces::UPSD_User ? TUserProfileSourceDefault(Value)
                                                                            : interfaces::UPSD_Form;
}

// The same guard for window states: a number outside wsNormal to wsMaximized opens the window as
// normal.
TWindowState StateFromOrdinal(int32_t Value)
{
    return Value >= interfaces::wsNormal && Value <= interfaces::wsMaximized ? TWindowState(Value)
                                                                             : interfaces::wsNormal;
}

} // namespace

// --- Window parameters ------------------------------------------------------------------

TFormularzeZUV_WindowParam::TFormularzeZUV_WindowParam(const QString& AID, IIniDataBase* AIniDB, TOnDestroy AOnDestroy)
    : Implements(AID, AIniDB, std::move(AOnDestroy))
{ }

// Destructors are noexcept by default, so an exception escaping from the save would end the
// program; that is why the flush runs inside LogNeverThrow.
TFormularzeZUV_WindowParam::~TFormularzeZUV_WindowParam()
{
    // The window only releases the object: a changed placement is written here,
    // while the derived part still exists.
    platform::LogNeverThrow(lcStore(), "saving a window's placement", [this] { flush(); });
}

// Missing entries read as 0, so a window that was never saved comes back with position 0,0 and
// size 0 by 0. Without a database the members keep the values they have.
void TFormularzeZUV_WindowParam::Load()
{
    IIniDataBase* db = IniDB();
    if (db) {
        const QString s = Section();
        auto read = [&](const char* ident, int32_t def) {
            return db->ReadInteger(kUserProfileFileName, s, QString::fromLatin1(ident), def);
        };
        FPosition = QPoint(read("Left", 0), read("Top", 0));
        FSize = QPoint(read("Width", 0), read("Height", 0));
        FState = StateFromOrdinal(read("State", 0));
        // The scale is stored as a whole percentage: 125 becomes 1.25, and a missing entry reads
        // as 100 and becomes 1.0.
        FControlsScale = float(read("CtrlsScale", 100)) / 100.0f;
        // A scale that is too small is replaced by 1.0, not raised to the limit: a stored 40 gives
        // 0.4 and then 1.0, while 50 stays 0.5. This also catches zero and negative numbers.
        if (FControlsScale < 0.5f)
            FControlsScale = 1.0f;
    }
    // The fields were assigned directly, not through the setters, and values just read are no
    // change; with the flag cleared, releasing an untouched placement has nothing to write.
    SetModified(false);
}

void TFormularzeZUV_WindowParam::Save()
{
    IIniDataBase* db = IniDB();
    if (db) {
        const QString s = Section();
        auto write = [&](const char* ident, int32_t value) {
            db->WriteInteger(kUserProfileFileName, s, QString::fromLatin1(ident), value);
        };
        write("Left", FPosition.x());
        write("Top", FPosition.y());
        write("Width", FSize.x());
        write("Height", FSize.y());
        write("State", int32_t(FState));
        // Rounding matters because the float may lie just below the percentage meant: 1.15f times
        // 100 is about 114.999998, which a plain cast would store as 114 and lround stores as 115.
        write("CtrlsScale", int32_t(std::lround(double(FControlsScale) * 100.0)));
        // Asks for the silent kind of write, since a save usually comes from the destructor, when
        // the window is already letting go of its placement.
        db->UpdateFiles(true);
    }
    SetModified(false);
}

// Like the three setters below, this marks the object modified only when the value really differs,
// so setting the same placement again causes no write on release. The exact float comparison is
// enough for that.
void TFormularzeZUV_WindowParam::SetControlsScale(float Value)
{
    if (Value == FControlsScale)
        return;
    FControlsScale = Value;
    SetModified(true);
}

void TFormularzeZUV_WindowParam::SetPosition(QPoint Value)
{
    if (Value == FPosition)
        return;
    FPosition = Value;
    SetModified(true);
}

void TFormularzeZUV_WindowParam::SetSize(QPoint Value)
{
    if (Value == FSize)
        return;
    FSize = Value;
    SetModified(true);
}

void TFormularzeZUV_WindowParam::SetState(TWindowState Value)
{
    if (Value == FState)
        return;
    FState = Value;
    SetModified(true);
}

// --- User profile -----------------------------------------------------------------------

void TFormularzeZUV_UserProfile::KeepUnreadableProfile(const QString& FileName)
{
    if (!IniTextFileUnreadable(FileName))
        return;
    // The defaults written next would destroy it: it is kept aside, as the settings
    // file is, and the user is told in the window.
    const QString kept = KeepUnreadableIniFile(FileName);
    // An empty name in kept means the file could not be set aside; the notice then says so, and
    // otherwise it names both the file and its copy.
    const QString notice =
        kept.isEmpty()
            ? QStringLiteral("Profil użytkownika \"%1\" jest nieczytelny i nie dało się go zachować; "
                             "program używa ustawień domyślnych.")
                  .arg(FileName)
            : QStringLiteral("Profil użytkownika \"%1\" był nieczytelny: zachowano go jako \"%2\", "
                             "program używa ustawień domyślnych.")
                  .arg(FileName, kept);
    // Logged before the settings object is asked for, so the notice leaves a trace even when
    // ApplicationSettings() gives null and no error can be added for the window.
    qCWarning(lcStore).noquote() << notice;
    if (TParametryAplikacji* settings = ApplicationSettings())
        settings->AddAppError(QStringLiteral("UnreadableProfile"), interfaces::er_High, notice, QString(),
                              QStringLiteral("cmd:HideInfo&UnreadableProfile"));
}

TFormularzeZUV_UserProfile::TFormularzeZUV_UserProfile(interfaces::IFormularzeZUV_DBManager* AOwner,
                                                       const QString& AUserID, IIniDataBase* AIniDB)
    : FOwner(AOwner), FUserID(AUserID), FIniDB(AIniDB), FFontName(QStringLiteral("Arial"))
{
    // The three lists are made before the database is tested, so the accessors that hand them out
    // return real objects for a profile without a database too.
    FHiddenInfoIDs = core::New<THiddenInfoIDS>();
    auto forms = core::New<TFormularzeZUV_HistoryList>();
    forms->SetMaxCount(kHistoryMax);
    FHistoryOpenedForms = forms;
    auto data = core::New<TFormularzeZUV_HistoryList>();
    data->SetMaxCount(kHistoryMax);
    FHistoryOpenedData = data;
    if (FIniDB) {
        KeepUnreadableProfile(core::AddPathDelimiter(FIniDB->GetDir()) + kUserProfileFileName);
        platform::TStringList lines;
        FIniDB->ReadSectionValues(kUserProfileFileName, kHiddenInfo, lines);
        FHiddenInfoIDs->SetAsString(lines.Count() > 0 ? lines.Text() : QString());
        // Filling the list from the file is not a change by the user, so the modified mark is
        // reset after loading.
        FHiddenInfoIDs->SetIsModified(false);
        ReadProfile();
    }
}

TFormularzeZUV_UserProfile::~TFormularzeZUV_UserProfile()
{
    // Placements that outlive the profile must not call back into it.
    for (TFormularzeZUV_WindowParam* param : FParams)
        param->SetOnDestroy(nullptr);
    FParams.clear();
}

// Dereferences FIniDB and fills the history lists without testing them, so it may run only after
// the constructor has made the lists and found a database.
void TFormularzeZUV_UserProfile::ReadProfile()
{
    IIniDataBase& db = *FIniDB;
    const QString& t = kUserProfileFileName;
    auto b = [&](const char* ident, bool def) { return db.ReadBool(t, kProfile, QString::fromLatin1(ident), def); };
    auto i = [&](const char* ident, int32_t def) {
        return db.ReadInteger(t, kProfile, QString::fromLatin1(ident), def);
    };
    auto s = [&](const char* ident, const QString& def) {
        return db.ReadString(t, kProfile, QString::fromLatin1(ident), def);
    };
    FDictionaryAutoHint = b("DictionaryAutoHint", true);
    FDictionaryNoSaveWord = b("DictionaryNoSave", false);
    FDictionarySaveMinLengthWord = i("DictionaryMinLen", 4);
    FShowFieldInfoPanel = b("ShowFieldInfoPanel", true);
    FUseThousandSeparatorInEditing = b("UseThSepInEditing", true);
    FCurrencySeparatorsForEditingSource = SourceFromOrdinal(i("CurrencySeparatorsForEditingSource", 0));
    FDateSeparatorAndFormatForEditingSource = SourceFromOrdinal(i("DateSeparatorsAndFormatForEditingSource", 0));
    FUpperCaseOutputText = b("UpperCaseOutputText", false);
    FFontName = s("DefaultFontName", QStringLiteral("Arial"));
    // The colour is kept as hexadecimal text and parsed through 64 bits, because FF000080 is
    // 4278190208 and does not fit a signed 32-bit integer. Text that cannot be parsed gives the
    // same default as a missing entry.
    FFontColor = uint32_t(core::HexToInt64Def(s("DefaultFontColor", QStringLiteral("FF000080")), 0xFF000080));
    // Only the low byte is kept: "03" gives 3, and an oversized "1FF" gives 0xFF.
    FFontStyles =
        interfaces::TDataDocFontStyles(core::HexToInt64Def(s("DefaultFontStyles", QStringLiteral("00")), 0) & 0xFF);
    FDownloadFormulList = b("DownloadFormulList", true);
    FDownloadFormulListNotAsk = b("DownloadFormulListNotAsk", false);
    FDownloadAppNews = b("DownloadAppNews", true);
    FDownloadServiceNews = b("DownloadServiceNews", true);
    FDownloadNewsNotAsk = b("DownloadNewsNotAsk", false);
    FDownloadFormMissing = b("DownloadFormMissing", true);
    FDownloadCurrentVersionForm = b("DownloadCurrentVersionForm", true);
    FUpdateFormsOffLine = b("UpdateFormsOffLine", true);
    FAlwaysNullVisibleInCurrencyResult = b("Al0VisibleInCurrRes", false);
    FAlwaysNullVisibleInNumbersResult = b("Al0VisibleInNumRes", false);
    FZakKwotBezDec = b("ZakKwotBezDec", false);
    FHistoryOpenedForms->SetAsString(s("HistoryOpenedForms", QString()));
    FHistoryOpenedData->SetAsString(s("HistoryOpenedData", QString()));
    FSendEDeklaracje_OnlySign = b("EDeklaracjeSignOnly", false);
    FSendEDeklaracje_OpenWizard = b("EDeklaracjeOpenWizard", false);
    // Read here but left out of UpdateFiles, because UniqueID() stores a new value itself.
    FUniqueID = s("UniqueID", QString());
}

// The counterpart of ReadProfile: each key must be spelled the same in both and keep its type, or
// the setting falls back to its default at the next start. Without a database nothing is written
// and the result is false.
bool TFormularzeZUV_UserProfile::UpdateFiles(bool silent)
{
    if (!FIniDB)
        return false;
    IIniDataBase& db = *FIniDB;
    const QString& t = kUserProfileFileName;
    auto b = [&](const char* ident, bool value) { db.WriteBool(t, kProfile, QString::fromLatin1(ident), value); };
    auto i = [&](const char* ident, int32_t value) { db.WriteInteger(t, kProfile, QString::fromLatin1(ident), value); };
    auto s = [&](const char* ident, const QString& value) {
        db.WriteString(t, kProfile, QString::fromLatin1(ident), value);
    };
    b("DictionaryAutoHint", FDictionaryAutoHint);
    b("DictionaryNoSave", FDictionaryNoSaveWord);
    i("DictionaryMinLen", FDictionarySaveMinLengthWord);
    b("ShowFieldInfoPanel", FShowFieldInfoPanel);
    b("UseThSepInEditing", FUseThousandSeparatorInEditing);
    i("CurrencySeparatorsForEditingSource", int32_t(FCurrencySeparatorsForEditingSource));
    i("DateSeparatorsAndFormatForEditingSource", int32_t(FDateSeparatorAndFormatForEditingSource));
    b("UpperCaseOutputText", FUpperCaseOutputText);
    s("DefaultFontName", FFontName);
    // Padded to eight digits, so a colour of 0x80 is stored as "00000080"; the styles below are
    // padded to two, so 3 becomes "03".
    s("DefaultFontColor", platform::IntToHex(FFontColor, 8).toUpper());
    s("DefaultFontStyles", platform::IntToHex(uint32_t(FFontStyles), 2).toUpper());
    b("DownloadFormulList", FDownloadFormulList);
    b("DownloadFormulListNotAsk", FDownloadFormulListNotAsk);
    b("DownloadAppNews", FDownloadAppNews);
    b("DownloadServiceNews", FDownloadServiceNews);
    b("DownloadNewsNotAsk", FDownloadNewsNotAsk);
    b("DownloadFormMissing", FDownloadFormMissing);
    b("DownloadCurrentVersionForm", FDownloadCurrentVersionForm);
    b("UpdateFormsOffLine", FUpdateFormsOffLine);
    b("Al0VisibleInCurrRes", FAlwaysNullVisibleInCurrencyResult);
    b("Al0VisibleInNumRes", FAlwaysNullVisibleInNumbersResult);
    b("ZakKwotBezDec", FZakKwotBezDec);
    s("HistoryOpenedForms", FHistoryOpenedForms->GetAsString());
    s("HistoryOpenedData", FHistoryOpenedData->GetAsString());
    b("EDeklaracjeSignOnly", FSendEDeklaracje_OnlySign);
    b("EDeklaracjeOpenWizard", FSendEDeklaracje_OpenWizard);
    // The list's text is split into lines, one entry of the section for each, which reverses the
    // reading done in the constructor.
    platform::TStringList hidden;
    hidden.SetText(FHiddenInfoIDs->GetAsString());
    db.WriteSectionValues(t, kHiddenInfo, hidden);
    return db.UpdateFiles(silent);
}

// Looks in the member, then in the database, which may have gained an ID since the constructor
// read it, and only then makes a new one. A new ID is written to disk at once, or the next run
// would make a different one; without a database it lasts only as long as this object.
QString TFormularzeZUV_UserProfile::UniqueID()
{
    if (FUniqueID.isEmpty() && FIniDB)
        FUniqueID = FIniDB->ReadString(kUserProfileFileName, kProfile, QStringLiteral("UniqueID"), QString());
    if (FUniqueID.isEmpty()) {
        FUniqueID = core::NewUniqueID(true);
        if (FIniDB) {
            FIniDB->WriteString(kUserProfileFileName, kProfile, QStringLiteral("UniqueID"), FUniqueID);
            FIniDB->UpdateFiles(false);
        }
    }
    return FUniqueID;
}

// Print setups are not cached: each call reads the database. A missing setup, a setup stored as
// empty text and a profile without a database all give an empty string.
QString TFormularzeZUV_UserProfile::GetFormulPrintSetup(const QString& FormulPrintSetupID)
{
    return FIniDB ? FIniDB->ReadString(kPrintProfilesFileName, kFormulSetup, FormulPrintSetupID, QString()) : QString();
}

void TFormularzeZUV_UserProfile::SetFormulPrintSetup(const QString& FormulPrintSetupID, const QString& Value)
{
    if (!FIniDB)
        return;
    FIniDB->WriteString(kPrintProfilesFileName, kFormulSetup, FormulPrintSetupID, Value);
    FIniDB->UpdateFiles(false);
}

// Unlike SetFormulPrintSetup, this does not follow the change with UpdateFiles.
void TFormularzeZUV_UserProfile::FormulPrintSetupDelete(const QString& FormulPrintSetupID)
{
    if (FIniDB)
        FIniDB->DeleteKey(kPrintProfilesFileName, kFormulSetup, FormulPrintSetupID);
}

// Printer profiles share a table with the print setups but have their own section, so the same ID
// can be used in both without a clash.
QString TFormularzeZUV_UserProfile::GetPrinterProfile(const QString& PrinterProfileID)
{
    return FIniDB ? FIniDB->ReadString(kPrintProfilesFileName, kPrinterProfile, PrinterProfileID, QString())
                  : QString();
}

void TFormularzeZUV_UserProfile::SetPrinterProfile(const QString& PrinterProfileID, const QString& Value)
{
    if (!FIniDB)
        return;
    FIniDB->WriteString(kPrintProfilesFileName, kPrinterProfile, PrinterProfileID, Value);
    FIniDB->UpdateFiles(false);
}

void TFormularzeZUV_UserProfile::PrinterProfileDelete(const QString& PrinterProfileID)
{
    if (FIniDB)
        FIniDB->DeleteKey(kPrintProfilesFileName, kPrinterProfile, PrinterProfileID);
}

// Each call makes a new object, even for an ID that already has a live one. The callback captures
// this, which is why the profile's destructor must clear it on the placements still alive.
platform::IntfPtr<IFormularzeZUV_WindowParam> TFormularzeZUV_UserProfile::GetWindowParam(const QString& WindowsID)
{
    auto* param = TFormularzeZUV_CustomParams::Create<TFormularzeZUV_WindowParam>(
        WindowsID, FIniDB.Get(), [this](TFormularzeZUV_CustomParams* p) { ParamDestroyed(p); });
    // The counted pointer takes the object before the list is touched, so a failing append would
    // still release it. FParams gets only the bare address and does not keep the placement alive.
    platform::IntfPtr<IFormularzeZUV_WindowParam> result(param);
    FParams.append(param);
    return result;
}

// At most one entry matches, because GetWindowParam appends each new object once.
void TFormularzeZUV_UserProfile::ParamDestroyed(TFormularzeZUV_CustomParams* Params)
{
    // Called from the base's destructor: compare as the base, the derived part is gone.
    FParams.removeIf(
        [Params](TFormularzeZUV_WindowParam* p) { return static_cast<TFormularzeZUV_CustomParams*>(p) == Params; });
}

} // namespace store
