#pragma once

#include "app/dialogs/wyborformularzyform.h"
#include "interfaces/dbmanager.h"
#include "interfaces/documentstore.h"
#include "interfaces/userprofile.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/datetime.h"

#include <QDialog>
#include <QHash>
#include <QListView>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QModelIndex;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace app {

// The open modes of the documents chooser.
enum TOpenMode { om_Open, om_OpenAs, om_OpenAsOnlyDataLinks, om_OpenNew, om_Delete };
// A saved document of the documents chooser and whether the user ticked it.
struct TRDatasList
{
    QString DocID;
    bool Checked = false;
};
using TDatasList = std::vector<TRDatasList>;

enum TWyborDanychMode { wdm_normal, wdm_fromFile };

class TDatasListModel;
class TWyborDanychForm;

// The chooser's list of documents: a view over the listed index lines, sorted by the
// shown text, each row's mark telling whether its document is in the chooser's
// selection. Tens of thousands of documents cost no widget item each.
class TDatasListView : public QListView
{
    Q_OBJECT

public:
    TDatasListView(TWyborDanychForm* Form, QWidget* Parent);

    int count() const;
    // The shown text of a row: the document's name, or its form's short title.
    QString text(int Row) const;
    QString DocID(int Row) const;
    bool IsChecked(int Row) const;
    // As the user's click on the row's mark.
    void SetChecked(int Row, bool On);
    int currentRow() const;
    void setCurrentRow(int Row);
    // The first row showing Text; -1 when none.
    int FindRow(const QString& Text) const;
    TDatasListModel* Model() const { return FModel; }

private:
    TDatasListModel* FModel;
};

// The documents chooser "Wybór danych": the stored documents the database index lists,
// filtered by the forms ticked in the embedded forms chooser, a search text and a
// creation or modification date range. The selection is a set of document IDs kept
// across refills and shown whole in the bottom list; OK reports the user's action and
// the caller opens or deletes by OpenMode.
class TWyborDanychForm : public QDialog
{
    Q_OBJECT

public:
    explicit TWyborDanychForm(QWidget* Parent = nullptr);
    ~TWyborDanychForm() override;

    // Every closing ends here: the embedded forms chooser goes back to its owner and
    // the cancel action is reported.
    void done(int Result) override;

    void SetDatasList(const TDatasList& Value);
    // The handed-in list with Checked telling whether each ID is selected, then the
    // other selected IDs (checked) in descending order.
    TDatasList DatasList() const;
    // Clears the selection (the handed-in list stays).
    void ClearSelection();
    const QStringList& SelectedDataIDs() const { return FSelectedDataID; }

    TOpenMode OpenMode() const { return FOpenMode; }
    void SetOpenMode(TOpenMode Value);
    TWyborDanychMode Mode() const { return FMode; }
    void SetMode(TWyborDanychMode Value);
    bool FromFile() const { return FFromFile; }
    void SetFromFile(bool Value) { FFromFile = Value; }
    QString DataArea() const { return QString(); }
    void SetDataArea(const QString&) { }
    bool DownloadMissignForm() const;
    void SetDownloadMissignForm(bool Value);
    bool DownloadCurrentForm() const;
    void SetDownloadCurrentForm(bool Value);
    bool UpdateFormListNow() const { return FUpdateFormListNow; }
    void SetUpdateFormListNow(bool Value) { FUpdateFormListNow = Value; }
    void SetUserProfile(const platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile>& Value)
    {
        FUserProfile = Value;
    }

    // The current file of a multi-file database; empty for any other database.
    QString DBFileName() const;
    // Makes the file current in a multi-file database and shows its name.
    void SetDBFileName(const QString& Value);

    // The date bounds and kind of the filter as of Now().
    void DateBounds(platform::TDateTime& From, platform::TDateTime& To, uint8_t& Kind) const;
    // Refills the document list; false when the database index cannot be had.
    bool UpdateDatasListBox();
    // Refills the bottom list of the whole selection; false without an index.
    bool UpdateAllChecked();
    void UpdateButtons();
    // The refill EditFindTimer runs when it fires.
    void EditFindTimerTimer();
    // Forgets the cached names of all forms (a filter changed).
    void DropAllDataNames() { FAllDataNamesValid = false; }

    // The document database; tests may hand in their own.
    std::function<platform::IntfPtr<interfaces::IFormularzeZUV_DBManager>()> GetDBManager;
    // The clock the date bounds are measured from.
    std::function<platform::TDateTime()> Now = [] { return platform::Now(); };
    TUserActionEvent OnUserAction;
    std::function<TWyborFormularzyForm*()> OnGetWyborFormularzyForm;

    // The controls, named as the form names them (tests drive them).
    QWidget* TopLayaut = nullptr;
    QLineEdit* EditFind = nullptr;
    QPushButton* OKButton = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QPushButton* CancelButton = nullptr;
    QCheckBox* c_DownloadMissing = nullptr;
    QCheckBox* c_DownloadCurrent = nullptr;
    QPushButton* b_Actual = nullptr; // "Aktualizuj", hidden in this edition
    QWidget* p_Mid = nullptr; // the context row, never shown in this edition
    QPushButton* b_Kontekst = nullptr;
    QWidget* p_Bottom = nullptr;
    QCheckBox* c_dzisiaj = nullptr;
    QCheckBox* c_tydzien = nullptr;
    QCheckBox* c_mies = nullptr;
    QCheckBox* c_rok = nullptr;
    QCheckBox* c_Ostatnio = nullptr;
    QComboBox* cb_lata = nullptr;
    QRadioButton* rb_datautworzenia = nullptr;
    QRadioButton* rb_datamodyfikacji = nullptr;
    QPushButton* ButtonNew = nullptr;
    QLabel* l_Node = nullptr;
    TDatasListView* DatasListBox = nullptr;
    QWidget* pBottom = nullptr;
    QListWidget* lbAllChecked = nullptr;
    QPushButton* OKButton2 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* pmOpen = nullptr;
    QAction* pmOpenAs = nullptr;
    QAction* pmOpenAsOnlyDataLinks = nullptr;
    QAction* pmOpenNew = nullptr;
    QAction* pmDelete = nullptr;
    QTimer EditFindTimer;

    // The caption of the open mode's buttons and of the window.
    static QString ButtonCaption(TOpenMode Mode);
    static QString WindowCaption(TOpenMode Mode);

protected:
    void showEvent(QShowEvent* Event) override;
    void reject() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    friend class TDatasListModel;

    void BuildForm();
    void OKClick(bool Top);
    void DateBoxToggled(QCheckBox* Box, bool Checked);
    void FilterChanged();
    void EditFindChange(const QString& Text);
    // A row's mark set or cleared by the user.
    void MarkChanged(int Row, bool On);
    void ListDoubleClicked(const QModelIndex& Index);
    void AllCheckedItemChanged(QListWidgetItem* Item);
    void Select(const QString& ID, bool On);
    bool IsSelected(QStringView ID) const;
    // The text a document is listed under: its name, or for a document stored
    // without one, its form's short title.
    QString ShownName(interfaces::IFormularzeZUV_DataFileIndex* Index, const QString& Line);
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFileIndex> Index() const;
    platform::IntfPtr<interfaces::IFormularzeZUV_DBManagerAdv> MultiFileDatabase() const;
    // A multi-file database lets the user choose its file before the first refill.
    void ChooseDBFile();
    bool FetchAllDataNames(interfaces::IFormularzeZUV_DataFileIndex* Index);
    void FinishClose();

    TDatasList FExtDatasList;
    QStringList FSelectedDataID; // sorted, no duplicates
    QString LastEditFindText;
    QString LastSelectID;
    TOpenMode FOpenMode = om_Open;
    TWyborDanychMode FMode = wdm_normal;
    bool FFromFile = false;
    bool FUpdateFormListNow = false;
    QPointer<TWyborFormularzyForm> FWyborFormularzyForm;
    std::function<void(QObject*)> FOldOnSelect;
    platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile> FUserProfile;
    QCheckBox* Last_Checkbox = nullptr;
    bool FListBoxChangeCheckLock = false;
    bool FUpdateAllCheckedLock = false;
    bool FEditFindTimerEnabled = false;
    bool FClosing = false;
    QStringList FDataNames;
    QStringList FAllDataNames;
    bool FAllDataNamesValid = false;
    // The forms' short titles by symbol, read once a showing when a document without
    // a name is listed.
    QHash<QString, QString> shortTitles;
    bool FShortTitlesValid = false;
};

} // namespace app
