#pragma once

#include "interfaces/formsmanager.h"
#include "interfaces/userprofile.h"
#include "model/newer/formstree.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/interface.h"

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace app {

// One catalogue entry of the chooser and whether the user ticked it.
struct TRFormsList
{
    platform::IntfPtr<interfaces::IFormParam_ver1_0> FParam;
    bool Checked = false;
};
// Shared between the main window, which builds it, and the chooser, which mirrors its
// check marks into it: both see the same ticks.
using TFormsList = std::vector<TRFormsList>;
using TFormsListPtr = std::shared_ptr<TFormsList>;

// The chooser's user actions.
enum TUserAction { ua_OkClick, ua_CancelClick, ua_OpenListForms };
using TUserActionEvent = std::function<void(QObject* Sender, TUserAction Action)>;

// The search key of a text: only 0-9, A-Z and the Polish capitals of its upper-cased
// form, in order; everything else dropped.
QString MakeSearchKey(const QString& Text);

// The two switches carried from one chooser to the next within the process.
bool& FormsChooserLastRecent();
bool& FormsChooserLastOffLine();

// The forms chooser "Wybór formularzy": the catalogue's section tree, a check list of
// the forms filtered by the tree node, a search text and the off-line and recent
// switches. It opens nothing: the ticks live in the shared forms list, and the user's
// actions are reported through the events.
class TWyborFormularzyForm : public QDialog
{
    Q_OBJECT

public:
    explicit TWyborFormularzyForm(QWidget* Parent = nullptr);
    ~TWyborFormularzyForm() override;

    void SetFormsList(const TFormsListPtr& Value);
    const TFormsListPtr& FormsList() const { return FFormsList; }
    void SetUserProfile(const platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile>& Value);
    // Embeds the chooser in AParent ("Dalej" in place of OK and cancel) or takes it out.
    void SetAsChild(QWidget* AParent, bool AVisible);
    bool IsChildMode() const { return FIsChildMode; }
    // Unticks every line (the list's own ticks are cleared by the caller).
    void ClearChecks();
    // Ticks or unticks the selected form.
    void CheckSelected(bool ACheck);

    void UpdateFormsTreeView();
    void UpdateFormsListBox();
    void UpdateEDataDok(bool Allways);
    void UpdateCBDataDok();
    virtual void UpdateControls();
    // Forgets the forms tree, so that the next rebuild reads the catalogue anew.
    virtual void ResetFormsTree();
    // The forms tree of the forms-module manager's catalogue as of today; ANotOffLine
    // tells whether some form is not in the forms folder.
    virtual std::unique_ptr<model::TSectionFormsTreeNode> CreateFormsTree(bool& ANotOffLine);

    bool DownloadMissignForm() const;
    void SetDownloadMissignForm(bool Value);
    bool DownloadCurrentForm() const;
    void SetDownloadCurrentForm(bool Value);
    bool UpdateFormListNow() const { return FUpdateFormListNow; }
    void SetUpdateFormListNow(bool Value) { FUpdateFormListNow = Value; }
    QString DataArea() const { return FDataArea == QStringLiteral("*") ? QString() : FDataArea; }
    virtual void SetDataArea(const QString&) { }
    bool LoadingDaneStale() const;
    bool LoadingDaneStaleOnlyDates() const;
    void SetLoadingDaneStaleOnlyDates(bool Value);
    // Sets FListBoxChangeCheckLock while the main window clears the ticks.
    void SetChangeCheckLock(bool Value) { FListBoxChangeCheckLock = Value; }

    // The chosen dates and switches the main window copies.
    platform::TDateTime DataDok() const;
    platform::TDateTime DataOd() const;
    platform::TDateTime DataWypelnienia() const;
    bool DataDokChecked() const;
    bool LoadDaneStaleChecked() const;
    bool DataWypelChecked() const;

    // The refill EditFindTimer runs when it fires (250 ms after the last change).
    void EditFindTimerTimer();

    // The index into the forms list of the selected line; -1 without one.
    int SelectedFormIndex() const;

    TUserActionEvent OnUserAction;
    std::function<void(QObject*)> OnSelect;
    std::function<void(QObject*)> OnNext;

    // The controls, named as the form names them (tests drive them).
    QLineEdit* EditFind = nullptr;
    QToolButton* b_EditFindClear = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QCheckBox* c_DownloadMissing = nullptr;
    QCheckBox* c_DownloadCurrent = nullptr;
    QPushButton* b_Actual = nullptr;
    QWidget* pTop0 = nullptr;
    QCheckBox* c_LoadDaneStale = nullptr;
    QCheckBox* c_DataDok = nullptr;
    QComboBox* cbDataDok = nullptr;
    QDateEdit* e_DataDok = nullptr;
    QDateEdit* e_DataOd = nullptr;
    QCheckBox* c_DataWypel = nullptr;
    QDateEdit* e_DataWypelnienia = nullptr;
    QCheckBox* c_Ostatnio = nullptr;
    QCheckBox* c_offlineOnly = nullptr;
    QTreeWidget* TreeView = nullptr;
    QToolButton* b_ClearFilter = nullptr;
    QLabel* l_Node = nullptr;
    QListWidget* FormsListBox = nullptr;
    QPushButton* b_Actual1 = nullptr;
    QTimer EditFindTimer;

    // The date-range choices of cbDataDok, in order.
    enum TDataDokChoice { dd_PoprzedniMiesiac, dd_PoprzedniKwartal, dd_BiezacyMiesiac, dd_Dzisiaj, dd_DowolnaData };

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    // Every way of closing (Escape, "Anuluj", the window's close, "Aktualizuj spis")
    // reports the cancel.
    void reject() override;
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void BuildForm();
    void AddTreeNodes(QTreeWidgetItem* Parent, const model::TSectionFormsTreeNode* Node);
    QString NodePath(QTreeWidgetItem* Item) const;
    void RestartRefill();
    void EditFindChange(const QString& Text);
    void ClearFilter();
    void CopyChecksToList();
    void ListItemChanged(QListWidgetItem* Item);
    void ListDoubleClicked(QListWidgetItem* Item);
    void OKClick();
    void CancelClick();
    void ActualClick();
    void StyleSwitch(QCheckBox* Box);
    void PlaceDownloadButton();
    bool PassesFilters(const TRFormsList& Entry, const QString& Key) const;
    void AddListItem(int Index, const TRFormsList& Entry);

    TFormsListPtr FFormsList;
    QString LastSelectSymbol;
    QString LastEditFindText;
    bool FUpdateFormListNow = false;
    platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile> FUserProfile;
    QString FDataArea;
    bool FIsChildMode = false;
    bool FListBoxChangeCheckLock = false;
    std::unique_ptr<model::TSectionFormsTreeNode> FSectionFormsTree;
    bool FNotOffLine = false;
};

} // namespace app
