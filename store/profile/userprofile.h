/*
 * Holds a user's preferences as plain members behind an interface, and gives each window's
 * placement an object with a life of its own. The inline setters of the profile touch memory only,
 * so a changed preference is lost unless UpdateFiles or Flush runs before the profile is released.
 * Print setups and printer profiles, addressed by ID, bypass the members and use the database
 * directly. The profile knows its placements by bare pointer: a callback removes each one as it is
 * destroyed, and the profile's destructor detaches those that outlive it.
 */
#pragma once

#include "core/base/interfacedobject.h"
#include "interfaces/inidatabase.h"
#include "interfaces/userprofile.h"
#include "store/data/datafileindex.h"
#include "store/db/livelists.h"

#include <QList>

namespace interfaces {
// A forward declaration is enough, since the profile only stores and returns a pointer to the
// manager.
class IFormularzeZUV_DBManager;
}

namespace store {

using interfaces::IFormularzeZUV_HiddenInfoIDs;
using interfaces::IFormularzeZUV_UserProfile;
using interfaces::IFormularzeZUV_WindowParam;
using interfaces::TUserProfileSourceDefault;
using interfaces::TWindowState;

// The placement of one window: section "Window_" + ID of "UserProfile.dta". Loaded
// when made; releasing a changed object writes it (and the database to disk).
class TFormularzeZUV_WindowParam : public platform::Implements<TFormularzeZUV_CustomParams, IFormularzeZUV_WindowParam>
{
public:
    // The three arguments go straight to the base. The profile passes a callback in AOnDestroy
    // that takes the object off its list.
    TFormularzeZUV_WindowParam(const QString& AID, IIniDataBase* AIniDB, TOnDestroy AOnDestroy);
    ~TFormularzeZUV_WindowParam() override;

    // With a database, replaces the current placement, unsaved changes included, by the stored
    // one. In either case the object counts as unmodified afterwards.
    void Load() override;
    // Does not look at the modified flag itself: a direct call writes the placement even when
    // nothing has changed.
    void Save() override;

    // A factor, not a percentage: 1.0 is full size. Only the stored form is in percent.
    float GetControlsScale() override { return FControlsScale; }
    QPoint GetPosition() override { return FPosition; }
    // The size travels in a QPoint: x is the width and y the height.
    QPoint GetSize() override { return FSize; }
    TWindowState GetState() override { return FState; }
    void SetControlsScale(float Value) override;
    void SetPosition(QPoint Value) override;
    void SetSize(QPoint Value) override;
    void SetState(TWindowState Value) override;

private:
    // An ID of "Main" gives the section "Window_Main". Two windows given the same ID would
    // therefore share one stored placement.
    QString Section() const { return QStringLiteral("Window_") + ID(); }

    // These initial values are what a placement without a database reports until a setter is
    // called.
    float FControlsScale = 1.0f;
    QPoint FPosition;
    QPoint FSize;
    TWindowState FState = interfaces::wsNormal;
};

// The user's profile: [Profile] and [HiddenInfo] of "UserProfile.dta", the print
// setups and printer profiles of "PrintProfiles.dta", and the window placements.
// Settings are read once when made and written by UpdateFiles; destroying the
// profile does not save it.
class TFormularzeZUV_UserProfile
    : public platform::Implements<core::TTarn2LibInterfacedObject, IFormularzeZUV_UserProfile>
{
public:
    // AOwner is not held: it only tells apart the profiles of two managers.
    TFormularzeZUV_UserProfile(interfaces::IFormularzeZUV_DBManager* AOwner, const QString& AUserID,
                               IIniDataBase* AIniDB);
    ~TFormularzeZUV_UserProfile() override;

    interfaces::IFormularzeZUV_DBManager* Owner() const { return FOwner; }
    // Writes the settings and the hidden-info list, then the database's changed
    // tables; false when the database could not be written.
    bool UpdateFiles(bool silent);

    void FormulPrintSetupDelete(const QString& FormulPrintSetupID) override;
    bool GetAlwaysNullVisibleInCurrencyResult() override { return FAlwaysNullVisibleInCurrencyResult; }
    bool GetAlwaysNullVisibleInNumbersResult() override { return FAlwaysNullVisibleInNumbersResult; }
    bool GetZakKwotBezDec() override { return FZakKwotBezDec; }
    TUserProfileSourceDefault GetCurrencySeparatorsForEditingSource() override
    {
        return FCurrencySeparatorsForEditingSource;
    }
    TUserProfileSourceDefault GetDateSeparatorAndFormatForEditingSource() override
    {
        return FDateSeparatorAndFormatForEditingSource;
    }
    bool GetDictionaryAutoHint() override { return FDictionaryAutoHint; }
    bool GetDictionaryNoSaveWord() override { return FDictionaryNoSaveWord; }
    int32_t GetDictionarySaveMinLengthWord() override { return FDictionarySaveMinLengthWord; }
    bool GetDownloadCurrentVersionForm() override { return FDownloadCurrentVersionForm; }
    bool GetDownloadFormMissing() override { return FDownloadFormMissing; }
    bool GetDownloadFormulList() override { return FDownloadFormulList; }
    bool GetDownloadFormulListNotAsk() override { return FDownloadFormulListNotAsk; }
    bool GetDownloadAppNews() override { return FDownloadAppNews; }
    bool GetDownloadServiceNews() override { return FDownloadServiceNews; }
    bool GetDownloadNewsNotAsk() override { return FDownloadNewsNotAsk; }
    uint32_t GetFontColor() override { return FFontColor; }
    QString GetFontName() override { return FFontName; }
    interfaces::TDataDocFontStyles GetFontStyles() override { return FFontStyles; }
    QString GetFormulPrintSetup(const QString& FormulPrintSetupID) override;
    QString GetPrinterProfile(const QString& PrinterProfileID) override;
    bool GetShowFieldInfoPanel() override { return FShowFieldInfoPanel; }
    bool GetUpdateFormsOffLine() override { return FUpdateFormsOffLine; }
    bool GetUpperCaseOutputText() override { return FUpperCaseOutputText; }
    QString GetUserID() override { return FUserID; }
    bool GetUseThousandSeparatorInEditing() override { return FUseThousandSeparatorInEditing; }
    // The caller owns the result and should keep it as long as the window needs it: dropping the
    // last reference is what saves a changed placement.
    platform::IntfPtr<IFormularzeZUV_WindowParam> GetWindowParam(const QString& WindowsID) override;
    bool GetSendEDeklaracje_OnlySign() override { return FSendEDeklaracje_OnlySign; }
    bool GetSendEDeklaracje_OpenWizard() override { return FSendEDeklaracje_OpenWizard; }
    // Hands out the profile's own list, not a copy, so changes made through it are what the next
    // UpdateFiles writes.
    platform::IntfPtr<IFormularzeZUV_HiddenInfoIDs> HiddenInfoIDs() override { return FHiddenInfoIDs; }
    void PrinterProfileDelete(const QString& PrinterProfileID) override;
    void SetAlwaysNullVisibleInCurrencyResult(bool Value) override { FAlwaysNullVisibleInCurrencyResult = Value; }
    void SetAlwaysNullVisibleInNumbersResult(bool Value) override { FAlwaysNullVisibleInNumbersResult = Value; }
    void SetZakKwotBezDec(bool Value) override { FZakKwotBezDec = Value; }
    // Taken as it is and saved as its ordinal; the range is checked only when the value is read
    // back, where an unknown number becomes UPSD_Form.
    void SetCurrencySeparatorsForEditingSource(TUserProfileSourceDefault Value) override
    {
        FCurrencySeparatorsForEditingSource = Value;
    }
    void SetDateSeparatorAndFormatForEditingSource(TUserProfileSourceDefault Value) override
    {
        FDateSeparatorAndFormatForEditingSource = Value;
    }
    void SetDictionaryAutoHint(bool Value) override { FDictionaryAutoHint = Value; }
    void SetDictionaryNoSaveWord(bool Value) override { FDictionaryNoSaveWord = Value; }
    // No range check is made here or on reading, so the number given is the number later returned.
    void SetDictionarySaveMinLengthWord(int32_t Value) override { FDictionarySaveMinLengthWord = Value; }
    void SetDownloadCurrentVersionForm(bool Value) override { FDownloadCurrentVersionForm = Value; }
    void SetDownloadFormMissing(bool Value) override { FDownloadFormMissing = Value; }
    void SetDownloadFormulList(bool Value) override { FDownloadFormulList = Value; }
    void SetDownloadFormulListNotAsk(bool Value) override { FDownloadFormulListNotAsk = Value; }
    void SetDownloadAppNews(bool Value) override { FDownloadAppNews = Value; }
    void SetDownloadServiceNews(bool Value) override { FDownloadServiceNews = Value; }
    void SetDownloadNewsNotAsk(bool Value) override { FDownloadNewsNotAsk = Value; }
    void SetFontColor(uint32_t Value) override { FFontColor = Value; }
    void SetFontName(const QString& Value) override { FFontName = Value; }
    // Reading keeps only the low byte, so style bits must lie within 0 to 0xFF to survive a save
    // and a load.
    void SetFontStyles(interfaces::TDataDocFontStyles Value) override { FFontStyles = Value; }
    void SetFormulPrintSetup(const QString& FormulPrintSetupID, const QString& Value) override;
    void SetPrinterProfile(const QString& PrinterProfileID, const QString& Value) override;
    void SetShowFieldInfoPanel(bool Value) override { FShowFieldInfoPanel = Value; }
    void SetUpdateFormsOffLine(bool Value) override { FUpdateFormsOffLine = Value; }
    void SetUpperCaseOutputText(bool Value) override { FUpperCaseOutputText = Value; }
    void SetUseThousandSeparatorInEditing(bool Value) override { FUseThousandSeparatorInEditing = Value; }
    void SetSendEDeklaracje_OnlySign(bool Value) override { FSendEDeklaracje_OnlySign = Value; }
    void SetSendEDeklaracje_OpenWizard(bool Value) override { FSendEDeklaracje_OpenWizard = Value; }
    // The live list, as with HiddenInfoIDs; entries added through it reach the file with the next
    // UpdateFiles.
    platform::IntfPtr<interfaces::IFormularzeZUV_HistoryList> HistoryOpenedForms() override
    {
        return FHistoryOpenedForms;
    }
    platform::IntfPtr<interfaces::IFormularzeZUV_HistoryList> HistoryOpenedData() override
    {
        return FHistoryOpenedData;
    }
    // Not a plain getter: the first call for a profile without an ID makes one and writes it to
    // disk.
    QString UniqueID() override;
    // Writes with silent off and drops the result; a caller that must know whether the write
    // succeeded uses UpdateFiles.
    void Flush() override { UpdateFiles(false); }

private:
    // A profile file that holds no profile is moved aside before anything is read or
    // written, and the user told.
    static void KeepUnreadableProfile(const QString& FileName);
    void ReadProfile();
    // Runs from the callback that GetWindowParam gives each placement, while that object is being
    // destroyed, so Params may be compared but not used as a whole placement.
    void ParamDestroyed(TFormularzeZUV_CustomParams* Params);

    // May be left dangling when the manager goes first, so compare it but do not call through it.
    interfaces::IFormularzeZUV_DBManager* FOwner;
    QString FUserID;
    // May be null: the settings then live in memory only, reads of print data give empty strings
    // and writes do nothing.
    platform::IntfPtr<IIniDataBase> FIniDB;
    // This and the two history lists are set in the constructor and not replaced afterwards, so
    // the methods use them without a null test.
    platform::IntfPtr<IFormularzeZUV_HiddenInfoIDs> FHiddenInfoIDs;
    platform::IntfPtr<interfaces::IFormularzeZUV_HistoryList> FHistoryOpenedForms;
    platform::IntfPtr<interfaces::IFormularzeZUV_HistoryList> FHistoryOpenedData;
    QList<TFormularzeZUV_WindowParam*> FParams; // not held: each leaves as it goes

    // The initial values below serve a profile without a database, and ReadProfile repeats them as
    // fallbacks for missing entries. Change both together: the minimum word length, for example,
    // is 4 here and 4 there.
    bool FDictionaryAutoHint = true;
    bool FDictionaryNoSaveWord = false;
    int32_t FDictionarySaveMinLengthWord = 4;
    bool FShowFieldInfoPanel = true;
    bool FUseThousandSeparatorInEditing = true;
    TUserProfileSourceDefault FCurrencySeparatorsForEditingSource = interfaces::UPSD_Form;
    TUserProfileSourceDefault FDateSeparatorAndFormatForEditingSource = interfaces::UPSD_Form;
    bool FUpperCaseOutputText = false;
    // Has no initial value here because the constructor sets "Arial", the same name ReadProfile
    // falls back to.
    QString FFontName;
    uint32_t FFontColor = 0xFF000080u;
    interfaces::TDataDocFontStyles FFontStyles = 0;
    bool FDownloadFormulList = true;
    bool FDownloadFormulListNotAsk = false;
    bool FDownloadAppNews = true;
    bool FDownloadServiceNews = true;
    bool FDownloadNewsNotAsk = false;
    bool FDownloadFormMissing = true;
    bool FDownloadCurrentVersionForm = true;
    bool FUpdateFormsOffLine = true;
    bool FAlwaysNullVisibleInCurrencyResult = false;
    bool FAlwaysNullVisibleInNumbersResult = false;
    bool FZakKwotBezDec = false;
    bool FSendEDeklaracje_OnlySign = false;
    bool FSendEDeklaracje_OpenWizard = false;
    // Empty until it is read from the file or made by UniqueID().
    QString FUniqueID;
    // As the last member it is built after the others and destroyed before them, so keep it last.
    // It receives this before the constructor's body has run, when the lists above are still null.
    TLiveListEntry<TFormularzeZUV_UserProfile> FLiveEntry{this};
};

// The table names of the user-profile database.
extern const QString kUserProfileFileName; // "UserProfile.dta"
// Both names are passed as the table argument of the database calls, next to the section and the
// key.
extern const QString kPrintProfilesFileName; // "PrintProfiles.dta"

} // namespace store
