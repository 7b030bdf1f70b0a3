#pragma once

// "Parametry programu": the user profile's options (at once after OK) and the settings
// object's folders, database and dictionary placement (pending for the next start).

#include "interfaces/documentstore.h"
#include "interfaces/userprofile.h"
#include "store/plugins/pluginregistry.h"

#include <QDialog>
#include <QStringList>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace app {

// The tabs and their bits in the tab mask.
enum TParamsTab : uint8_t {
    ptOgolne = 0,
    ptBazaDanych = 1,
    ptKartoteki = 2,
    ptEditing = 3,
    ptDictionary = 4,
    ptWyswietlanie = 5,
    ptInternet = 6,
};

class TApplicationParamsForm : public QDialog
{
public:
    explicit TApplicationParamsForm(QWidget* Parent = nullptr);

    void SetUserProfile(interfaces::IFormularzeZUV_UserProfile* Value) { FUserProfile = Value; }
    void SetDictFile(interfaces::IFormularzeZUV_DictionaryFile* Value) { FDictFile = Value; }
    bool UpdateFormListNow() const { return FUpdateFormListNow; }
    bool UpdateFormsOfflineNow() const { return FUpdateFormsOfflineNow; }
    bool ShowMessages = true;
    bool DBModify() const { return FDBModify; }

    void LoadProfilePage();
    void SaveProfilePage();
    void LoadDatabasePage();
    void SaveDatabasePage();
    void UpdateControls();
    // Without Exclusive every listed tab gets Value; with an empty list every enabled tab
    // gets Value and every disabled one the opposite; with Exclusive and Value exactly
    // the listed tabs are shown.
    void SetTabItemVisible(const QList<int>& Tabs, bool Exclusive, bool Value);
    bool TabVisible(int Tab) const;
    void PrepareShowing(bool ApplyInOpenFormsEnabled);

    // The controls, for the tests.
    QTabWidget* Tabs = nullptr;
    QCheckBox* c_UpdateFormsOffline = nullptr;
    QPushButton* c_UpdateFormsOfflineNow = nullptr;
    QLineEdit* e_AppDataPath = nullptr;
    QCheckBox* c_AppDataInRegistry = nullptr;
    QLineEdit* e_FormsModulesPath = nullptr;
    QCheckBox* c_CreateTempQ3MFiles = nullptr;
    QLineEdit* e_UserProfilePath = nullptr;
    QCheckBox* c_UserProfileInRegistry = nullptr;
    QComboBox* cb_DBLista = nullptr;
    QPushButton* b_DBParametry = nullptr;
    QPushButton* b_Kopiuj = nullptr;
    QPushButton* b_SkasujZmiany = nullptr;
    QComboBox* cbFormatForCurrency = nullptr;
    QCheckBox* cUseThousandSeparatorInEditing = nullptr;
    QComboBox* cbFormatForDate = nullptr;
    QCheckBox* cShowFieldInfoPanel = nullptr;
    QPushButton* bDictEdit = nullptr;
    QCheckBox* cAutoHintEnable = nullptr;
    QCheckBox* cAutohintSave = nullptr;
    QSpinBox* eAutohintWordMinLen = nullptr;
    QCheckBox* cDictionaryInDefault = nullptr;
    QCheckBox* cDictionaryInUserProfile = nullptr;
    QCheckBox* cDictionaryInRegistry = nullptr;
    QCheckBox* cUpperCase = nullptr;
    QCheckBox* cAllwaysNullVisibleFormCurrency = nullptr;
    QCheckBox* cAllwaysNullVisibleFormNumbers = nullptr;
    QCheckBox* cZakKwotBezDec = nullptr;
    QCheckBox* cApplyInOpenForms = nullptr;
    QPushButton* CornerButton1 = nullptr;
    QCheckBox* c_DownloadFormulList = nullptr;
    QCheckBox* c_DownloadAppNews = nullptr;
    QCheckBox* c_DownloadServiceNews = nullptr;
    QCheckBox* c_DownloadAsk = nullptr;
    QPushButton* b_DownloadFormulListNow = nullptr;
    QCheckBox* c_DownloadMissingForms = nullptr;
    QCheckBox* c_DownloadCurrentVersionForms = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QMenu* pmKopiuj = nullptr;

    void DBParametryClick();
    void SkasujZmianyClick();
    void DBListaChange();
    // "Ustawienia Proxy": the internet-settings dialog over the settings' connection text.
    void CornerButton1Click();
    // Rebuilds the copy menu; false (after its message) when there is nothing to offer.
    bool PrepareCopyMenu();
    void CopyFrom(int EntryIndex);
    void FolderEditExit(QLineEdit* Edit);

protected:
    void accept() override;
    void reject() override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    bool ValidateFolders();
    void DictionaryPlacementClick(QCheckBox* Box);
    int ChosenEntry() const;
    QString CurrentFolderOf(QLineEdit* Edit) const;
    QString DefaultFolderOf(QLineEdit* Edit) const;

    platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile> FUserProfile;
    platform::IntfPtr<interfaces::IFormularzeZUV_DictionaryFile> FDictFile;
    bool FUpdateFormListNow = false;
    bool FUpdateFormsOfflineNow = false;
    store::TDLLsList FDBList;
    bool FDBModify = false;
    bool FDBModifyOrg = false;
    QString FKatalogDanych;
    // ID=text lines of the database parameters edited while the dialog is open.
    QStringList FParametryBazDanych;
    bool FLoading = false;
    bool FSkipValidation = false;
};

// The minimum version of a database module.
inline const QString kMinDBModuleVersion = QStringLiteral("1.3.3.0");
// Compares version texts part by part (missing parts are 0): <0, 0, >0.
int CompareVersionTexts(const QString& A, const QString& B);

// The warning when a chosen database module (of Version) is older than the program
// needs, with the offer of the maker's installer when its address is set; false when
// the version needs no warning.
bool WarnOfOldDBModule(const QString& Version);

// "Kopiuj z": copies every document of Source into Target while the progress window
// (over Owner) shows both captions and offers the break; the window is gone on return.
bool CopyDatabaseWithProgress(QWidget* Owner, platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> Source,
                              platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> Target,
                              const QString& SourceCaption, const QString& TargetCaption);

// The process's one dialog, made on first use; deleted with the main window.
TApplicationParamsForm* ApplicationParamsForm();
void DeleteApplicationParamsForm();

bool ShowApplicationParamsForm(const QString& UserID, bool& UpdateFormListNow, bool& UpdateFormsOfflineNow,
                               bool& ApplyInOpenForms, uint8_t TabsMask);
bool ShowDatabaseParamsForm(bool ShowMessages);

} // namespace app
