#pragma once

#include "app/main/documentsform.h"
#include "app/main/mojdokument.h"
#include "platform/os/windowhandles.h"
#include "platform/runtime/datetime.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace app {

// A creation date the user may change, and the row it belongs to.
struct TDocDatesListRec
{
    platform::TDateTime Date = 0;
    int Index = -1;
};

// "Czy zapisać?": which of the listed open documents go into the document database.
// Rows carry the entries, are checked, renamed in place, and the creation date of the
// documents may be changed. Nothing is saved here: the window hands back the checked
// entries and the caller saves them.
class TSaveQueryForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSaveQueryForm(QWidget* Parent = nullptr);
    ~TSaveQueryForm() override;

    // Write: one checked row per entry (unchecked in the rename mode), its user caption
    // as text; read: the checked rows' entries, each renamed to its row's text first.
    void SetMojeDokumentyDoZapisu(const TMojeDokumenty& Value);
    TMojeDokumenty MojeDokumentyDoZapisu();
    void SetMode(TSaveQueryFormMode Value);
    TSaveQueryFormMode Mode() const { return FMode; }
    // Kept for the callers: writing does nothing, reading gives an empty text.
    void SetDataArea(const QString&) { }
    QString DataArea() const { return QString(); }
    QWidget* ParentForm() const { return FParent; }
    void SetParentForm(QWidget* Value) { FParent = Value; }
    platform::TWindowHandle ParentWindowHandle() const { return FParentWindowHandle; }
    void SetParentWindowHandle(platform::TWindowHandle Value) { FParentWindowHandle = Value; }
    bool UseKartoteki() const { return FUseKartoteki; }
    void SetUseKartoteki(bool Value) { FUseKartoteki = Value; }

    // The dates records, one per row.
    const std::vector<TDocDatesListRec>& DocDatesList() const { return FDocDatesList; }

    // The window's controls, as its form names them.
    QLabel* TitleLabel = nullptr;
    QListWidget* ListBox = nullptr;
    QPushButton* bSave = nullptr;
    QCheckBox* cCreationDate = nullptr;
    QLineEdit* ce_CreationDate = nullptr;
    QPushButton* bNoSave = nullptr;
    QPushButton* bAnuluj = nullptr;
    QTimer Timer1;

    // The steps, public for the tools that drive the window.
    void ModeStep();
    void CheckCountStep();
    void DateBoxStep();
    // The check of a typed creation date; false (with the message, the box refocused
    // by the timer) when it does not convert.
    bool CheckCreationDate();
    void bSaveClick();
    void bNoSaveClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // Each showing starts on the list, so that Enter answers with the default button.
    void showEvent(QShowEvent* Event) override;

private:
    void Timer1Timer();
    void cCreationDateChange();
    void ce_CreationDateTyping();
    void ce_CreationDateChange();
    void ListBoxItemChanged(QListWidgetItem* Item);
    platform::IntfPtr<IMojDokument> EntryOf(int Row) const;
    platform::TDateTime BoxDate(bool* Ok) const;
    void SetBoxDate(platform::TDateTime Value);

    TMojeDokumenty FMojeDokumentyDoZapisu;
    TSaveQueryFormMode FMode = sqfm_save;
    QPointer<QWidget> FParent;
    platform::TWindowHandle FParentWindowHandle = 0;
    bool FUseKartoteki = false;
    bool ce_CreationDate_IsModified = false;
    std::vector<TDocDatesListRec> FDocDatesList;
    QString FCreationDateLastText;
    int FLastItemIndex = -1;
    bool FFilling = false;
    bool FSuppressEdit = false;
};

// The process's save query window, made (owner: the application) when none exists;
// a destroyed window is made again on the next request.
TSaveQueryForm* GetSaveQueryForm(QWidget* ParentForm, bool UseKartoteki);
TSaveQueryForm* GetSaveQueryFormForHandle(platform::TWindowHandle ParentWindowHandle, bool UseKartoteki);
// Deletes the process's save query window, if any (with the main window).
void DeleteSaveQueryForm();

// "Czy zapisać do pliku?": which documents go into a one-file document store, and the
// file.
class TSaveQueryToFileForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSaveQueryToFileForm(QWidget* Parent = nullptr);

    void SetMojeDokumentyDoZapisu(const TMojeDokumenty& Value);
    TMojeDokumenty MojeDokumentyDoZapisu() const;
    QString FileName() const;
    void SetFileName(const QString& Value);

    QListWidget* ListBox = nullptr;
    QLineEdit* eFileName = nullptr;
    QPushButton* bFile = nullptr;
    QPushButton* bSave = nullptr;
    // "Zapisz z kontekstem" (hidden): the documents keep their data area in the
    // store only when it is checked.
    QCheckBox* c_SaveDateArea = nullptr;
    QPushButton* bNoSave = nullptr;
    QPushButton* bAnuluj = nullptr;

    void CheckCountStep();
    // "Zapisz zaznaczone": without a file name the file dialog runs first; a cancelled
    // dialog keeps the window open.
    void bSaveClick();
    // "...": the file dialog from the current name.
    void bFileClick();

private:
    bool ChooseFile();
    TMojeDokumenty FMojeDokumentyDoZapisu;
};

// The nouns of the title: locative and genitive of a set / a single form, and of
// several rows (sets only, forms only, or both).
QString SaveQueryTitle(TSaveQueryFormMode Mode, int Rows, int Sets);

} // namespace app
