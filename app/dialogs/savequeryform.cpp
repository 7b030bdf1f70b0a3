/*
 * Asks which documents to save, under what names and with what creation date; a second, simpler
 * dialog asks the same for saving into one file. Each list row carries the index of its document
 * in FMojeDokumentyDoZapisu, and FDocDatesList holds a date under the same index. Set the mode
 * before the documents, because the first check marks depend on it. User input runs through
 * ModeStep, which rebuilds buttons, titles and the date box, while FFilling keeps changes made by
 * the code from starting it again. Saving writes the dates to the documents; the new names are
 * written when the caller fetches the checked ones.
 */
#include "app/dialogs/savequeryform.h"

#include "interfaces/enginedocument.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/formatsettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace app {

namespace {

// One form serves the whole process. QPointer turns null when the form is destroyed by whatever
// means, so the next request builds a new one instead of using a dangling pointer.
QPointer<TSaveQueryForm>& SaveQueryFormInstance()
{
    static QPointer<TSaveQueryForm> instance;
    return instance;
}

// A document counts as a set as soon as it has one parent or one child document. Without an engine
// document the answer is false.
bool IsSet(IMojDokument* Document)
{
    const auto doc = EngineDocOf(Document);
    return doc && (doc->ParentDocCount() > 0 || doc->ChildDocCount() > 0);
}

// What a document without a name of its own is called: the caption its form proposes,
// else the form's short name.
QString UnnamedCaption(IMojDokument* Document)
{
    // A caption of blanks alone counts as none and falls through to the short caption. With
    // neither source the result is empty.
    const auto doc = EngineDocOf(Document);
    QString caption = doc ? doc->DefaultCaption(false) : QString();
    if (caption.trimmed().isEmpty() && Document)
        caption = Document->GetShortCaption();
    return caption;
}

// Rows of unnamed documents carry the stand-in name they show, so that it is not stored
// as the user's own unless the user changed it.
constexpr int kStandInRole = Qt::UserRole + 1;

// The whole part of a date value is the day and the fraction the time of day, so 45000.25 and
// 45000.75 both give 45000 and compare as the same day.
double WholeDays(platform::TDateTime Value)
{
    return std::trunc(Value);
}

} // namespace

// Builds the heading from the mode and the grammatical form the counts call for. Rows is the
// number of documents, Sets how many of them are sets.
QString SaveQueryTitle(TSaveQueryFormMode Mode, int Rows, int Sets)
{
    // An empty list also takes the singular wording.
    if (Rows <= 1) {
        const QString locative = Sets > 0 ? QStringLiteral("zestawie formularzy") : QStringLiteral("formularzu");
        const QString genitive = Sets > 0 ? QStringLiteral("zestawu formularzy") : QStringLiteral("formularza");
        switch (Mode) {
        case sqfm_saveModified:
            return QStringLiteral("Dane w ") + locative + QStringLiteral(" uległy modyfikacji.");
        case sqfm_save:
            return QStringLiteral("Zweryfikuj nazwę zapisywanego ") + genitive + u'.';
        case sqfm_saveAs:
            return QStringLiteral("Nadaj nową nazwę dla kopii ") + genitive + u'.';
        case sqfm_rename:
            return QStringLiteral("Zmień nazwę ") + genitive + u'.';
        case sqfm_saveBeforeSend:
            return QStringLiteral("Zapisz dane przed wysłaniem.");
        case sqfm_SaveToFile:
            // This mode has no heading; ModeStep does not ask for one and leaves the label alone.
            break;
        }
        return QString();
    }
    QString locative, genitive;
    // Of 3 rows, 1 set gives the mixed wording, 0 sets the plain forms and 3 sets the wording for
    // sets alone.
    if (Sets > 0 && Sets < Rows) {
        locative = QStringLiteral("zestawach i formularzach");
        genitive = QStringLiteral("zestawów i formularzy");
    } else if (Sets == 0) {
        locative = QStringLiteral("formularzach");
        genitive = QStringLiteral("formularzy");
    } else {
        locative = QStringLiteral("zestawach formularzy");
        genitive = QStringLiteral("zestawów formularzy");
    }
    switch (Mode) {
    case sqfm_saveModified:
        return QStringLiteral("W następujących ") + locative
            + QStringLiteral(" dane uległy modyfikacji - zaznaczone zostaną zapisane.");
    case sqfm_save:
        return QStringLiteral("Zweryfikuj nazwy zapisywanych ") + genitive + u'.';
    case sqfm_saveAs:
        return QStringLiteral("Nadaj nowe nazwy dla kopiowanych ") + genitive + u'.';
    case sqfm_rename:
        return QStringLiteral("Zmień nazwy ") + genitive + u'.';
    case sqfm_saveBeforeSend:
        return QStringLiteral("Zapisz dane przed wysłaniem.");
    case sqfm_SaveToFile:
        break;
    }
    return QString();
}

// --- The save query --------------------------------------------------------------------------

TSaveQueryForm::TSaveQueryForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SaveQueryForm"));
    setWindowTitle(QStringLiteral("Czy zapisać?"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(538, 246);
    auto* layout = new QVBoxLayout(this);
    TitleLabel = new QLabel(QStringLiteral("-"), this);
    QFont big = TitleLabel->font();
    big.setPointSize(12);
    TitleLabel->setFont(big);
    TitleLabel->setWordWrap(true);
    layout->addWidget(TitleLabel);
    ListBox = new QListWidget(this);
    ListBox->setFont(big);
    // Names are edited in place, and the commit arrives as itemChanged in ListBoxItemChanged.
    ListBox->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    ListBox->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sees the space key before the list does; the one on ce_CreationDate below sees
    // mouse presses. Both end in eventFilter.
    ListBox->installEventFilter(this);
    layout->addWidget(ListBox, 1);
    auto* bottom = new QHBoxLayout;
    bSave = new QPushButton(QStringLiteral("Zapisz zaznaczone"), this);
    bSave->setDefault(true);
    bSave->setMinimumWidth(137);
    cCreationDate = new QCheckBox(QStringLiteral("data utworzenia:"), this);
    ce_CreationDate = new QLineEdit(this);
    ce_CreationDate->setFixedWidth(100);
    ce_CreationDate->setInputMethodHints(Qt::ImhDigitsOnly);
    ce_CreationDate->hide();
    ce_CreationDate->installEventFilter(this);
    bNoSave = new QPushButton(QStringLiteral("Nie zapisuj"), this);
    bAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    bottom->addWidget(bSave);
    bottom->addWidget(cCreationDate);
    bottom->addWidget(ce_CreationDate);
    bottom->addStretch(1);
    bottom->addWidget(bNoSave);
    bottom->addWidget(bAnuluj);
    layout->addLayout(bottom);

    auto* popup = new QMenu(this);
    QAction* rename = popup->addAction(QStringLiteral("Zmień nazwę"));
    // Has no handler: choosing it just closes the menu.
    popup->addAction(QStringLiteral("Nie rób nic"));
    connect(rename, &QAction::triggered, this, [this] {
        if (QListWidgetItem* item = ListBox->currentItem())
            ListBox->editItem(item);
    });
    connect(ListBox, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& At) { popup->popup(ListBox->viewport()->mapToGlobal(At)); });
    connect(ListBox, &QListWidget::itemChanged, this, &TSaveQueryForm::ListBoxItemChanged);
    // Clearing and refilling the list can move the current row; FFilling holds ModeStep back until
    // the rows and dates are complete.
    connect(ListBox, &QListWidget::currentRowChanged, this, [this] {
        if (!FFilling)
            ModeStep();
    });
    connect(bSave, &QPushButton::clicked, this, &TSaveQueryForm::bSaveClick);
    connect(bNoSave, &QPushButton::clicked, this, &TSaveQueryForm::bNoSaveClick);
    connect(bAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(cCreationDate, &QCheckBox::toggled, this, &TSaveQueryForm::cCreationDateChange);
    connect(ce_CreationDate, &QLineEdit::textEdited, this, &TSaveQueryForm::ce_CreationDateTyping);
    // Fires on Enter or when the box loses focus. The modified flag stays set after a date that
    // could not be read, so bSaveClick checks it again.
    connect(ce_CreationDate, &QLineEdit::editingFinished, this, [this] {
        if (CheckCreationDate())
            ce_CreationDate_IsModified = false;
    });
    // A short single shot: Timer1Timer runs only after the event that started it has been dealt
    // with.
    Timer1.setSingleShot(true);
    Timer1.setInterval(10);
    connect(&Timer1, &QTimer::timeout, this, &TSaveQueryForm::Timer1Timer);
    Timer1.start();
}

TSaveQueryForm::~TSaveQueryForm() = default;

// Returns the shared form, not a new one, so its earlier documents and mode stay until the caller
// sets them. The form remains owned here; DeleteSaveQueryForm frees it.
TSaveQueryForm* GetSaveQueryForm(QWidget* ParentForm, bool UseKartoteki)
{
    QPointer<TSaveQueryForm>& instance = SaveQueryFormInstance();
    if (!instance)
        instance = new TSaveQueryForm(nullptr);
    instance->SetParentForm(ParentForm);
    instance->SetUseKartoteki(UseKartoteki);
    return instance.data();
}

// Same shared form as GetSaveQueryForm, for a caller that knows its window only by handle.
TSaveQueryForm* GetSaveQueryFormForHandle(platform::TWindowHandle ParentWindowHandle, bool UseKartoteki)
{
    QPointer<TSaveQueryForm>& instance = SaveQueryFormInstance();
    if (!instance)
        instance = new TSaveQueryForm(nullptr);
    instance->SetParentWindowHandle(ParentWindowHandle);
    instance->SetUseKartoteki(UseKartoteki);
    return instance.data();
}

void DeleteSaveQueryForm()
{
    // Deleting null does nothing, so this may run when no form was made or twice in a row.
    delete SaveQueryFormInstance().data();
}

// Finds the document through the index stored in the row. A missing row or an index out of range
// gives an empty pointer, which callers have to test.
platform::IntfPtr<IMojDokument> TSaveQueryForm::EntryOf(int Row) const
{
    const QListWidgetItem* item = ListBox->item(Row);
    if (!item)
        return {};
    const int index = item->data(Qt::UserRole).toInt();
    return index >= 0 && index < int(FMojeDokumentyDoZapisu.size()) ? FMojeDokumentyDoZapisu[size_t(index)]
                                                                    : platform::IntfPtr<IMojDokument>();
}

// Refills the list and the dates from Value. It reads FMode for the check marks, and a later
// SetMode does not tick or untick the rows for the new mode.
void TSaveQueryForm::SetMojeDokumentyDoZapisu(const TMojeDokumenty& Value)
{
    FMojeDokumentyDoZapisu = Value;
    FDocDatesList.clear();
    FFilling = true;
    ListBox->clear();
    for (size_t i = 0; i < Value.size(); ++i) {
        // A null entry still gets a row, so that rows and document indices stay aligned.
        const auto dane = Value[i] ? Value[i]->GetDaneDokumentu() : nullptr;
        QString caption = dane ? dane->GetUserCaption() : QString();
        const bool unnamed = caption.trimmed().isEmpty();
        if (unnamed)
            caption = UnnamedCaption(Value[i].Get());
        auto* item = new QListWidgetItem(caption);
        item->setData(Qt::UserRole, int(i));
        if (unnamed)
            item->setData(kStandInRole, caption);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        // Renaming starts with nothing checked, since a row is checked there only once its name
        // differs.
        item->setCheckState(FMode == sqfm_rename ? Qt::Unchecked : Qt::Checked);
        ListBox->addItem(item);
        platform::TDateTime created = dane ? dane->GetDateCreate() : 0;
        // A document without a creation date is treated as created now.
        if (created == 0)
            created = platform::Now();
        FDocDatesList.push_back({created, int(i)});
    }
    FFilling = false;
    // Signals were ignored during the fill, so the button and the mode are brought up to date once
    // here.
    CheckCountStep();
    ModeStep();
}

// Returns the documents of the checked rows and, on the way, stores the shown names in them. It
// does not look at how the dialog ended, so call it only after an accepted one.
TMojeDokumenty TSaveQueryForm::MojeDokumentyDoZapisu()
{
    TMojeDokumenty checked;
    for (int row = 0; row < ListBox->count(); ++row) {
        QListWidgetItem* item = ListBox->item(row);
        const auto entry = EntryOf(row);
        if (!entry || item->checkState() != Qt::Checked)
            continue;
        // An unnamed document shown as "Formularz" stays unnamed if the text is still "Formularz";
        // edited to "Moje dane", it gets that name.
        const QVariant standIn = item->data(kStandInRole);
        if (!standIn.isValid() || standIn.toString() != item->text())
            entry->SetUserCaption(item->text());
        checked.push_back(entry);
    }
    return checked;
}

void TSaveQueryForm::SetMode(TSaveQueryFormMode Value)
{
    FMode = Value;
    ModeStep();
}

// Keeps the save button usable only while at least one row is checked; an empty list disables it.
void TSaveQueryForm::CheckCountStep()
{
    bool any = false;
    for (int row = 0; row < ListBox->count() && !any; ++row)
        any = ListBox->item(row)->checkState() == Qt::Checked;
    bSave->setEnabled(any);
}

// Brings the whole window into line with the mode, the rows and the current row. It starts from
// common defaults and lets each mode change what differs, so it can be run again at any time.
void TSaveQueryForm::ModeStep()
{
    const bool checks = FMode != sqfm_saveBeforeSend;
    // Enter means "Zapisz" at every showing: a dialog keeps the last pressed button as
    // its default, and this one window serves every query of the process.
    bNoSave->setDefault(false);
    bAnuluj->setDefault(false);
    bSave->setDefault(true);
    bSave->setText(QStringLiteral("Zapisz"));
    bNoSave->setText(QStringLiteral("Nie zapisuj"));
    bNoSave->hide();
    bAnuluj->setText(QStringLiteral("Anuluj"));
    int sets = 0;
    // Counts sets for the heading's wording.
    for (int row = 0; row < ListBox->count(); ++row)
        if (IsSet(EntryOf(row).Get()))
            ++sets;
    const int rows = ListBox->count();
    switch (FMode) {
    case sqfm_saveModified:
        setWindowTitle(QStringLiteral("Czy zapisać?"));
        bNoSave->show();
        break;
    case sqfm_save:
        setWindowTitle(QStringLiteral("Czy zapisać?"));
        break;
    case sqfm_saveAs:
        setWindowTitle(QStringLiteral("Czy zapisać jako?"));
        break;
    case sqfm_rename:
        setWindowTitle(QStringLiteral("Czy zmienić nazwy?"));
        bSave->setText(QStringLiteral("Zmień"));
        bNoSave->setText(QStringLiteral("Nie zmieniaj"));
        break;
    case sqfm_saveBeforeSend:
        setWindowTitle(QStringLiteral("Zapisywanie danych"));
        bAnuluj->setText(QStringLiteral("Przerwij"));
        break;
    case sqfm_SaveToFile:
        break;
    }
    if (FMode != sqfm_SaveToFile)
        TitleLabel->setText(SaveQueryTitle(FMode, rows, sets));
    // Without check boxes the rows keep their marks: all of them are saved.
    FFilling = true;
    // Changing flags or data of a listed item raises itemChanged, whose handler calls ModeStep
    // again; FFilling breaks that loop.
    for (int row = 0; row < rows; ++row) {
        QListWidgetItem* item = ListBox->item(row);
        item->setFlags(checks ? item->flags() | Qt::ItemIsUserCheckable : item->flags() & ~Qt::ItemIsUserCheckable);
        if (!checks)
            item->setData(Qt::CheckStateRole, QVariant());
    }
    FFilling = false;
    // A single document can always have its date changed. With several, the check box needs a
    // current row or a valid date in the box to act on.
    if (rows <= 1) {
        cCreationDate->setEnabled(true);
        ce_CreationDate->setVisible(cCreationDate->isChecked());
    } else {
        // Runs before BoxDate because it may replace the text that BoxDate reads.
        DateBoxStep();
        bool ok = false;
        const platform::TDateTime inBox = BoxDate(&ok);
        cCreationDate->setEnabled(ListBox->currentRow() >= 0 || (ok && inBox != 0));
        ce_CreationDate->setVisible(cCreationDate->isEnabled() && cCreationDate->isChecked());
    }
    if (rows <= 1)
        DateBoxStep();
}

// Reads the box in the system's date format. Unreadable text gives 0; Ok, which may be null, tells
// whether the text was read as a date.
platform::TDateTime TSaveQueryForm::BoxDate(bool* Ok) const
{
    platform::TDateTime value = 0;
    const bool ok = platform::TryStrToDate(ce_CreationDate->text().trimmed(), value, platform::SystemFormatSettings());
    if (Ok)
        *Ok = ok;
    return ok ? value : 0;
}

void TSaveQueryForm::SetBoxDate(platform::TDateTime Value)
{
    const QSignalBlocker block(ce_CreationDate);
    // A value of 0 stands for no date and empties the box.
    ce_CreationDate->setText(Value == 0 ? QString() : platform::DateToStr(Value, platform::SystemFormatSettings()));
}

// Fills the date box from the stored dates. It acts for a single row, or for several while none is
// current; otherwise the text stays as it is.
void TSaveQueryForm::DateBoxStep()
{
    const int selected = ListBox->currentRow();
    if (!(ListBox->count() == 1 || selected < 0) || !cCreationDate->isChecked())
        return;
    // Times of day are left out of the comparison: 45000.25 and 45000.75 agree, 45000 and 45001 do
    // not.
    double reference = FDocDatesList.empty() ? 0 : WholeDays(FDocDatesList.front().Date);
    for (const TDocDatesListRec& record : FDocDatesList)
        if (WholeDays(record.Date) != reference) {
            const QSignalBlocker block(ce_CreationDate);
            // The dates differ, so no single one can be shown; the box shows the format pattern
            // instead.
            ce_CreationDate->setText(platform::SystemFormatSettings().ShortDateFormat);
            reference = 0;
            return;
        }
    double value = reference;
    if (value == 0) {
        for (const TDocDatesListRec& record : FDocDatesList)
            if (record.Index == selected)
                value = WholeDays(record.Date);
    }
    SetBoxDate(value);
}

void TSaveQueryForm::cCreationDateChange()
{
    ce_CreationDate->setVisible(cCreationDate->isChecked());
    if (cCreationDate->isChecked())
        DateBoxStep();
}

// Runs for the user's typing only, since setText does not raise textEdited; filling the box from
// code therefore never marks it as modified.
void TSaveQueryForm::ce_CreationDateTyping()
{
    ce_CreationDate_IsModified = true;
    const QChar separator = platform::SystemFormatSettings().DateSeparator;
    QString text = ce_CreationDate->text();
    const int cursor = ce_CreationDate->cursorPosition();
    bool changed = false;
    // Lets the user type a dot or a slash for the separator: with "-", the text 01.02/2024 becomes
    // 01-02-2024. Each character is replaced by one, so the old cursor position still fits.
    for (QChar& c : text)
        if ((c == u'.' || c == u'/') && c != separator) {
            c = separator;
            changed = true;
        }
    if (changed) {
        const QSignalBlocker block(ce_CreationDate);
        ce_CreationDate->setText(text);
        ce_CreationDate->setCursorPosition(cursor);
    }
    ce_CreationDateChange();
}

// Stores the date as soon as the text can be read; half-typed text leaves the records alone.
void TSaveQueryForm::ce_CreationDateChange()
{
    if (!cCreationDate->isChecked())
        return;
    bool ok = false;
    const platform::TDateTime value = BoxDate(&ok);
    if (!ok)
        return;
    const int selected = ListBox->currentRow();
    // With a current row only its record changes; with none, every document gets the date.
    for (TDocDatesListRec& record : FDocDatesList)
        if (selected < 0 || record.Index == selected)
            record.Date = value;
}

// Final check of a typed date. True means the dialog may go on, which includes a date not edited
// or a date box switched off. False means the user was warned and the box gets the focus back.
bool TSaveQueryForm::CheckCreationDate()
{
    if (!ce_CreationDate_IsModified || !cCreationDate->isChecked())
        return true;
    const QString text = ce_CreationDate->text().trimmed();
    platform::TDateTime value = 0;
    if (platform::TryStrToDate(text, value, platform::SystemFormatSettings())) {
        // A single row counts even when it is not current. With several rows and none current the
        // target is -1, which matches no record; typing has already set them all.
        const int target = ListBox->count() == 1 ? 0 : ListBox->currentRow();
        for (TDocDatesListRec& record : FDocDatesList)
            if (record.Index == target && record.Date != value)
                record.Date = value;
        return true;
    }
    platform::UIServices().MessageBox(QStringLiteral("Data %1 jest niezrozumiała").arg(text),
                                      QStringLiteral("Zmiana daty"), platform::MB_ICONWARNING);
    ce_CreationDate->setFocus();
    // The text and row are remembered because the click that ended the edit may still move the
    // current row; Timer1Timer then restores both.
    FCreationDateLastText = ce_CreationDate->text();
    FLastItemIndex = ListBox->currentRow();
    Timer1.start();
    return false;
}

void TSaveQueryForm::Timer1Timer()
{
    Timer1.stop();
    // A negative index means no row was current, so the selection is left alone.
    if (FLastItemIndex >= 0) {
        FSuppressEdit = true;
        ListBox->setCurrentRow(FLastItemIndex);
        FSuppressEdit = false;
    }
    const QSignalBlocker block(ce_CreationDate);
    ce_CreationDate->setText(FCreationDateLastText);
    if (ce_CreationDate->isVisible())
        ce_CreationDate->setFocus();
}

void TSaveQueryForm::ListBoxItemChanged(QListWidgetItem* Item)
{
    // Also stops the nested calls caused by setText and setCheckState below.
    if (FFilling || !Item)
        return;
    // Renaming: an emptied name falls back to the default caption; the row is checked
    // exactly when the name differs from the document's.
    if (FMode == sqfm_rename && ListBox->currentItem() == Item) {
        const auto entry = EntryOf(ListBox->row(Item));
        if (entry) {
            FFilling = true;
            if (Item->text().trimmed().isEmpty())
                Item->setText(UnnamedCaption(entry.Get()));
            const QVariant standIn = Item->data(kStandInRole);
            const QString current =
                entry->GetUserCaption().trimmed().isEmpty() && standIn.isValid() ? standIn.toString() : entry->GetUserCaption();
            Item->setCheckState(Item->text() != current ? Qt::Checked : Qt::Unchecked);
            FFilling = false;
        }
    }
    CheckCountStep();
    ModeStep();
}

// Writes changed creation dates into the documents, commits an open name edit and accepts. An
// unreadable date keeps the dialog open.
void TSaveQueryForm::bSaveClick()
{
    if (!CheckCreationDate())
        return;
    if (cCreationDate->isChecked()) {
        for (const TDocDatesListRec& record : FDocDatesList) {
            // Uses the index as a row number, which holds because rows are added in document
            // order; sorting the list would break it.
            const auto entry = EntryOf(record.Index);
            const auto dane = entry ? entry->GetDaneDokumentu() : nullptr;
            if (!dane)
                continue;
            // Only a different day is written, so an unchanged date keeps its time and does not
            // mark the document as modified.
            if (WholeDays(dane->GetDateCreate()) != WholeDays(record.Date)) {
                // The record supplies the day and the clock the time: day 45000 saved at noon
                // becomes 45000.5.
                dane->SetDateCreate(WholeDays(record.Date) + platform::TimeOf(platform::Now()));
                dane->SetIsModified(true);
                if (const auto doc = dane->GetFormularzeZUV_Doc())
                    doc->SetModifiedFlag(true);
                if (FMode == sqfm_saveAs)
                    dane->SetDateModify(platform::Now());
            }
        }
    }
    // An open in-place edit commits when it loses the focus.
    if (QWidget* focused = QApplication::focusWidget(); focused && ListBox->isAncestorOf(focused))
        bSave->setFocus();
    ce_CreationDate_IsModified = false;
    accept();
}

// Accepts with every row unchecked, so the caller gets an empty list. That sets it apart from
// cancelling, which rejects the dialog.
void TSaveQueryForm::bNoSaveClick()
{
    FFilling = true;
    for (int row = 0; row < ListBox->count(); ++row)
        ListBox->item(row)->setCheckState(Qt::Unchecked);
    FFilling = false;
    CheckCountStep();
    accept();
}

void TSaveQueryForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    bSave->setDefault(true);
    ListBox->setFocus(Qt::OtherFocusReason);
}

bool TSaveQueryForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Toggles the current row and consumes the key, as the list would otherwise toggle it a second
    // time. When renaming, ListBoxItemChanged then sets the mark by the name again.
    if (Watched == ListBox && Event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Space && FMode != sqfm_saveBeforeSend) {
        if (QListWidgetItem* item = ListBox->currentItem()) {
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            return true;
        }
    }
    // A press on a box without a readable date offers today's; the event still goes on, so the
    // cursor is placed as usual.
    if (Watched == ce_CreationDate && Event->type() == QEvent::MouseButtonPress) {
        bool ok = false;
        if (BoxDate(&ok) == 0)
            SetBoxDate(platform::Today());
    }
    return QDialog::eventFilter(Watched, Event);
}

// --- The save query of a one-file store --------------------------------------------------------

TSaveQueryToFileForm::TSaveQueryToFileForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SaveQueryToFileForm"));
    setWindowTitle(QStringLiteral("Czy zapisać do pliku?"));
    resize(546, 210);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Do pliku:"), this));
    eFileName = new QLineEdit(this);
    // The path cannot be typed: it comes from SetFileName or from the file dialog behind the "..."
    // button.
    eFileName->setReadOnly(true);
    eFileName->setFocusPolicy(Qt::NoFocus);
    bFile = new QPushButton(QStringLiteral("..."), this);
    top->addWidget(eFileName, 1);
    top->addWidget(bFile);
    layout->addLayout(top);
    ListBox = new QListWidget(this);
    QFont big = ListBox->font();
    big.setPointSize(12);
    ListBox->setFont(big);
    layout->addWidget(ListBox, 1);
    auto* bottom = new QHBoxLayout;
    bSave = new QPushButton(QStringLiteral("Zapisz zaznaczone"), this);
    bSave->setDefault(true);
    c_SaveDateArea = new QCheckBox(QStringLiteral("Zapisz z kontekstem"), this);
    c_SaveDateArea->setObjectName(QStringLiteral("c_SaveDateArea"));
    c_SaveDateArea->hide();
    bNoSave = new QPushButton(QStringLiteral("Nie zapisuj"), this);
    bNoSave->hide();
    bAnuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    bottom->addWidget(bSave);
    bottom->addWidget(c_SaveDateArea);
    bottom->addStretch(1);
    bottom->addWidget(bNoSave);
    bottom->addWidget(bAnuluj);
    layout->addLayout(bottom);
    connect(ListBox, &QListWidget::itemChanged, this, &TSaveQueryToFileForm::CheckCountStep);
    connect(bSave, &QPushButton::clicked, this, &TSaveQueryToFileForm::bSaveClick);
    connect(bFile, &QPushButton::clicked, this, &TSaveQueryToFileForm::bFileClick);
    // Ends with a code of its own, so the caller can tell it from cancelling, which gives
    // Rejected.
    connect(bNoSave, &QPushButton::clicked, this, [this] { done(platform::IDIGNORE); });
    connect(bAnuluj, &QPushButton::clicked, this, &QDialog::reject);
}

void TSaveQueryToFileForm::SetMojeDokumentyDoZapisu(const TMojeDokumenty& Value)
{
    FMojeDokumentyDoZapisu = Value;
    // Blocks itemChanged during the fill, so CheckCountStep is called once by hand at the end.
    const QSignalBlocker block(ListBox);
    ListBox->clear();
    for (size_t i = 0; i < Value.size(); ++i) {
        auto* item = new QListWidgetItem(Value[i] ? Value[i]->GetShortCaption() : QString());
        item->setData(Qt::UserRole, int(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        ListBox->addItem(item);
    }
    CheckCountStep();
}

// Only collects the checked documents; unlike the method of the same name in TSaveQueryForm it
// writes no names.
TMojeDokumenty TSaveQueryToFileForm::MojeDokumentyDoZapisu() const
{
    TMojeDokumenty checked;
    for (int row = 0; row < ListBox->count(); ++row) {
        const QListWidgetItem* item = ListBox->item(row);
        const int index = item->data(Qt::UserRole).toInt();
        if (item->checkState() == Qt::Checked && index >= 0 && index < int(FMojeDokumentyDoZapisu.size()))
            checked.push_back(FMojeDokumentyDoZapisu[size_t(index)]);
    }
    return checked;
}

QString TSaveQueryToFileForm::FileName() const
{
    return eFileName->text();
}

void TSaveQueryToFileForm::SetFileName(const QString& Value)
{
    eFileName->setText(Value);
}

void TSaveQueryToFileForm::CheckCountStep()
{
    bool any = false;
    for (int row = 0; row < ListBox->count() && !any; ++row)
        any = ListBox->item(row)->checkState() == Qt::Checked;
    bSave->setEnabled(any);
}

bool TSaveQueryToFileForm::ChooseFile()
{
    // Starts from the current name. A cancelled dialog or an empty result returns false and leaves
    // that name as it was.
    QString name = FileName();
    if (!platform::UIServices().SaveFileDialog(QStringLiteral("Wpisz nazwę pliku"),
                                               QStringLiteral("Plik danych programu FENDO ZUV|*.FENDZUV"),
                                               QStringLiteral("FENDZUV"), name)
        || name.isEmpty())
        return false;
    SetFileName(name);
    return true;
}

void TSaveQueryToFileForm::bSaveClick()
{
    // Asks for a file only when none is set yet; cancelling that keeps this dialog open with its
    // check marks.
    if (FileName().isEmpty() && !ChooseFile())
        return;
    accept();
}

void TSaveQueryToFileForm::bFileClick()
{
    ChooseFile();
}

} // namespace app
