#pragma once

// The window that imports the filled forms kept by the older form programs: the user
// points it at the old data folder, picks a taxpayer and a range of years, and the
// window runs the year import year by year, with a running report, three progress
// bars, the completion of sets from other years or taxpayers and a report that can be
// saved as a text file.

#include "interfaces/dbmanager.h"
#include "platform/runtime/interface.h"

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace interfaces {
class IYearImportHost;
}

namespace store {

class TImportYearFromOldZUV;
class TDoImportu;
class TImportowane;

enum class TImportMode { im_None, im_ToAnyPodmiot, im_ToImportedPodmiotow };

// Lines "data area=caption", each with a checked flag, found by data area.
class TListaKontekstow
{
public:
    void SetStrings(const QStringList& Strings);
    int Count() const { return int(FList.size()); }
    void Clear();
    // The first entry in list order with that data area.
    bool FindByDataArea(const QString& ADataArea, int& Index) const;
    QString DataArea(int Index) const;
    QString Caption(int Index) const;
    bool Checked(int Index) const;
    void SetChecked(int Index, bool Value);
    // The four characters after "DANE" in the upper-cased data area as a number; -1
    // without "DANE" or a number.
    int PodatnikIndex(int Index) const;

private:
    struct TItem
    {
        QString DataArea;
        QString Caption;
        bool Checked = false;
    };
    QList<TItem> FList;
};

class TListaPodatnikwNL : public TListaKontekstow
{ };

// What the window takes from the program; every member may stay empty.
struct TImportWizardServices
{
    QString UserID;
    // The program's contexts as lines "data area=caption", the first the empty data
    // area; by default the empty one and the database's data areas.
    std::function<QStringList()> Contexts;
    // The process-wide flag that suppresses the document window's short pop-ups.
    bool* PopupSuppress = nullptr;
    // The database and the document window the imports use (the program's when none).
    platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> DBManager;
    interfaces::IYearImportHost* Host = nullptr;
};

class TImportFormulFromNLZUV_Form : public QWidget
{
    Q_OBJECT
public:
    // The window message that loads the contexts again.
    static constexpr int kReloadContextsEvent = 65441;

    explicit TImportFormulFromNLZUV_Form(TImportWizardServices Services = {}, QWidget* Owner = nullptr);
    ~TImportFormulFromNLZUV_Form() override;

    TImportMode Mode() const;
    void SetMode(TImportMode Value);
    uint16_t YearFrom() const;
    uint16_t YearTo() const;
    bool ReplaceData() const;
    QString Dir() const { return FDir; }
    bool Importing() const { return FImport != nullptr; }
    bool TylkoFendoEx() const { return FTylkoFendoEx; }
    const TListaPodatnikwNL& ListaPodatnikowNL() const { return FListaPodatnikowNL; }
    const TListaKontekstow& ListaKontekstow() const { return FListaKontekstow; }

    QLabel* lLabel;
    QPushButton* bFolderSelect;
    QLabel* lDir;
    QRadioButton* rb_ToAnyPodmiot;
    QRadioButton* rb_ToImportedPodmiotow;
    QPushButton* bImportPodatnikow;
    QPushButton* bRaportHide;
    QTreeWidget* tv_NL;
    QSplitter* Splitter1;
    QTreeWidget* tv_KP;
    QPlainTextEdit* Memo1;
    QPushButton* bOK;
    QCheckBox* c_ReplaceData;
    QComboBox* cb_FromYear;
    QComboBox* cb_ToYear;
    QPushButton* bRaportSave;
    QPushButton* bClose;
    QProgressBar* ProgressBars[3];

    void bFolderSelectClick();
    void bOKClick();
    void bRaportHideClick();
    void bRaportSaveClick();
    // Loads the taxpayers of the folder and the program's contexts, and builds the trees.
    void LoadPodatnicy();
    void LoadKonteksty();
    void UpdateControls();

protected:
    void closeEvent(QCloseEvent* Event) override;
    bool event(QEvent* Event) override;

private:
    void BuildTrees();
    void Import();
    void ImportYears(int Podatnik, int Kontekst);
    void CompleteSets();
    void ConfigureImporter(int Podatnik, const QString& DataArea);
    void RunImportData(const QString& SetPath, const QStringList& IDs, uint16_t SetYear);
    void OnImportProgress(int MaxOne, int PositionOne, int MaxAll, int PositionAll, bool& Break);
    void RefreshBars();
    QString PodatnikFolder(int Podatnik) const;
    int PodatnikByIndex(int PodatnikIndex) const;
    void FromYearChanged();
    // Associated mode: check marks and selection kept alike in both trees.
    void TreeItemChanged(QTreeWidget* Tree, QTreeWidgetItem* Item);
    void TreeCurrentChanged(QTreeWidget* Tree, QTreeWidgetItem* Item);
    void ToYearChanged();

    TImportWizardServices FServices;
    QString FDir;
    bool FIsBreak = false;
    std::unique_ptr<TImportYearFromOldZUV> FImport;
    std::unique_ptr<TDoImportu> FDoImportu;
    std::unique_ptr<TImportowane> FImportowane;
    TListaPodatnikwNL FListaPodatnikowNL;
    TListaKontekstow FListaKontekstow;
    int FMax2 = 0;
    int FPosition2 = 0;
    bool FTylkoFendoEx = false;
    bool FUpdating = false;
    bool FTreeSync = false;
    int FLastBars[6] = {-1, -1, -1, -1, -1, -1};
};

// The window, opened modeless and centred on Owner; while one is open, it is brought to
// the front instead and Services are not used. The window frees itself when closed.
TImportFormulFromNLZUV_Form* OpenImportWizard(TImportWizardServices Services, QWidget* Owner = nullptr);

} // namespace store
