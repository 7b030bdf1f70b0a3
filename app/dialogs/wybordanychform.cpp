#include "app/dialogs/wybordanychform.h"

#include "core/lists/stringlistintf.h"
#include "interfaces/abi/widestring.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/clock.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace app {

namespace {

constexpr int kLineRole = Qt::UserRole;
constexpr int kIDRole = Qt::UserRole + 1;

// The lines of an index answer; the store's own list is read without copying text by text.
QStringList WdLines(const platform::IntfPtr<interfaces::IStringList>& List)
{
    if (!List)
        return {};
    if (auto* own = dynamic_cast<core::TStringList_*>(List.Get()))
        return own->StringList().ToStringArray();
    QStringList items;
    int32_t count = 0;
    if (List->Count(&count) != 0)
        return items;
    for (int32_t i = 0; i < count; ++i) {
        interfaces::WideStrHolder text;
        List->GetStrings(i, text.Receive());
        items.append(QString::fromUtf16(text.Get(), text.Length()));
    }
    return items;
}

QString WdIDOf(const QString& Line)
{
    const qsizetype eq = Line.indexOf(u'=');
    return eq < 0 ? Line : Line.left(eq);
}

QString WdNameOf(const QString& Line)
{
    const qsizetype eq = Line.indexOf(u'=');
    return eq < 0 ? QString() : Line.mid(eq + 1);
}

platform::TDateTime WdYearEnd()
{
    return platform::EncodeDate(2999, 1, 1);
}

} // namespace

TWyborDanychForm::TWyborDanychForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("WyborDanychForm"));
    BuildForm();
    EditFindTimer.setSingleShot(true);
    EditFindTimer.setInterval(250);
    connect(&EditFindTimer, &QTimer::timeout, this, [this] { EditFindTimerTimer(); });
    UpdateButtons();
}

TWyborDanychForm::~TWyborDanychForm()
{
    // The forms chooser belongs to the main window: it must not go down with this one.
    if (FWyborFormularzyForm && FWyborFormularzyForm->IsChildMode()) {
        FWyborFormularzyForm->OnSelect = FOldOnSelect;
        FWyborFormularzyForm->OnNext = nullptr;
        FWyborFormularzyForm->removeEventFilter(this);
        FWyborFormularzyForm->SetAsChild(nullptr, false);
    }
}

void TWyborDanychForm::BuildForm()
{
    resize(804, 622);
    setMinimumSize(820, 350);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    layout->addWidget(splitter);

    TopLayaut = new QWidget(splitter);
    TopLayaut->setObjectName(QStringLiteral("TopLayaut"));
    auto* topLayout = new QVBoxLayout(TopLayaut);
    topLayout->setContentsMargins(0, 0, 0, 0);
    TopLayaut->setMinimumHeight(177);

    auto* rest = new QWidget(splitter);
    auto* restLayout = new QVBoxLayout(rest);
    restLayout->setContentsMargins(0, 0, 0, 0);

    // Search row.
    auto* pTop = new QWidget(rest);
    auto* topRow = new QHBoxLayout(pTop);
    topRow->setContentsMargins(0, 0, 0, 0);
    auto* findLabel = new QLabel(QStringLiteral("S&zukaj"), pTop);
    EditFind = new QLineEdit(pTop);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    EditFind->setClearButtonEnabled(true);
    findLabel->setBuddy(EditFind);
    OKButton = new QPushButton(QStringLiteral("Otwórz"), pTop);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    SpeedButton3 = new QToolButton(pTop);
    SpeedButton3->setArrowType(Qt::DownArrow);
    CancelButton = new QPushButton(QStringLiteral("Anuluj"), pTop);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    c_DownloadMissing = new QCheckBox(QStringLiteral("brakujące"), pTop);
    c_DownloadCurrent = new QCheckBox(QStringLiteral("nowsze"), pTop);
    c_DownloadMissing->hide();
    c_DownloadCurrent->hide();
    topRow->addWidget(findLabel);
    topRow->addWidget(EditFind, 1);
    topRow->addWidget(OKButton);
    topRow->addWidget(SpeedButton3);
    topRow->addWidget(CancelButton);
    restLayout->addWidget(pTop);

    // Date filter row.
    p_Bottom = new QWidget(rest);
    p_Bottom->setObjectName(QStringLiteral("p_Bottom"));
    p_Bottom->setAutoFillBackground(true);
    QPalette white = p_Bottom->palette();
    white.setColor(QPalette::Window, Qt::white);
    p_Bottom->setPalette(white);
    auto* dateRow = new QHBoxLayout(p_Bottom);
    dateRow->setContentsMargins(4, 2, 4, 2);
    dateRow->addWidget(new QLabel(QStringLiteral("Pokaż z"), p_Bottom));
    c_dzisiaj = new QCheckBox(QStringLiteral("2 dni"), p_Bottom);
    c_tydzien = new QCheckBox(QStringLiteral("tygodnia"), p_Bottom);
    c_mies = new QCheckBox(QStringLiteral("miesiąca"), p_Bottom);
    c_rok = new QCheckBox(QStringLiteral("roku"), p_Bottom);
    c_Ostatnio = new QCheckBox(QStringLiteral("Ostatnio otwierane"), p_Bottom);
    c_Ostatnio->hide();
    cb_lata = new QComboBox(p_Bottom);
    cb_lata->addItem(QStringLiteral("ostatni rok"));
    cb_lata->addItem(QStringLiteral("wszystkie lata"));
    for (int year = platform::YearOf(platform::Now()); year >= 1994; --year)
        cb_lata->addItem(QString::number(year), year);
    cb_lata->setCurrentIndex(-1);
    for (QCheckBox* box : {c_dzisiaj, c_tydzien, c_mies, c_rok})
        dateRow->addWidget(box);
    dateRow->addWidget(cb_lata);
    dateRow->addWidget(c_Ostatnio);
    dateRow->addSpacing(12);
    dateRow->addWidget(new QLabel(QStringLiteral("wg daty:"), p_Bottom));
    rb_datautworzenia = new QRadioButton(QStringLiteral("utworzenia"), p_Bottom);
    rb_datamodyfikacji = new QRadioButton(QStringLiteral("modyfikacji"), p_Bottom);
    rb_datautworzenia->setChecked(true);
    dateRow->addWidget(rb_datautworzenia);
    dateRow->addWidget(rb_datamodyfikacji);
    dateRow->addStretch(1);
    ButtonNew = new QPushButton(QStringLiteral("Wybór &nowego"), p_Bottom);
    dateRow->addWidget(ButtonNew);
    restLayout->addWidget(p_Bottom);

    // The list and the bottom list of the whole selection.
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("filtrowanie wg:"), rest));
    l_Node = new QLabel(rest);
    l_Node->setObjectName(QStringLiteral("l_Node"));
    l_Node->setStyleSheet(QStringLiteral("font-weight: bold; color: navy;"));
    header->addWidget(l_Node, 1);
    restLayout->addLayout(header);

    auto* listSplitter = new QSplitter(Qt::Vertical, rest);
    DatasListBox = new QListWidget(listSplitter);
    DatasListBox->setObjectName(QStringLiteral("DatasListBox"));
    DatasListBox->setSortingEnabled(true);
    DatasListBox->setUniformItemSizes(true);
    pBottom = new QWidget(listSplitter);
    pBottom->setObjectName(QStringLiteral("pBottom"));
    auto* bottomLayout = new QHBoxLayout(pBottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    lbAllChecked = new QListWidget(pBottom);
    lbAllChecked->setObjectName(QStringLiteral("lbAllChecked"));
    auto* bottomButtons = new QVBoxLayout;
    OKButton2 = new QPushButton(QStringLiteral("Otwórz"), pBottom);
    OKButton2->setObjectName(QStringLiteral("OKButton2"));
    SpeedButton2 = new QToolButton(pBottom);
    SpeedButton2->setArrowType(Qt::DownArrow);
    auto* okRow = new QHBoxLayout;
    okRow->addWidget(OKButton2);
    okRow->addWidget(SpeedButton2);
    bottomButtons->addLayout(okRow);
    bottomButtons->addStretch(1);
    bottomLayout->addWidget(lbAllChecked, 1);
    bottomLayout->addLayout(bottomButtons);
    listSplitter->setStretchFactor(0, 3);
    listSplitter->setStretchFactor(1, 1);
    pBottom->hide();
    restLayout->addWidget(listSplitter, 1);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);

    // The open modes.
    PopupMenu1 = new QMenu(this);
    auto* group = new QActionGroup(PopupMenu1);
    const auto addMode = [&](const QString& Text, TOpenMode Mode) {
        QAction* action = PopupMenu1->addAction(Text);
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, Mode] { SetOpenMode(Mode); });
        return action;
    };
    pmOpen = addMode(QStringLiteral("Otwórz"), om_Open);
    pmOpenAs = addMode(QStringLiteral("Otwórz jako nowy - użyj dane"), om_OpenAs);
    pmOpenAsOnlyDataLinks =
        addMode(QStringLiteral("Otwórz jako nowy - użyj tylko \"dane stałe\""), om_OpenAsOnlyDataLinks);
    pmOpenNew = addMode(QStringLiteral("Otwórz jako nowy - pusty"), om_OpenNew);
    pmDelete = addMode(QStringLiteral("Usuń zaznaczone"), om_Delete);
    for (QToolButton* arrow : {SpeedButton3, SpeedButton2})
        connect(arrow, &QToolButton::clicked, this,
                [this, arrow] { PopupMenu1->popup(arrow->mapToGlobal(QPoint(0, arrow->height()))); });

    connect(OKButton, &QPushButton::clicked, this, [this] { OKClick(true); });
    connect(OKButton2, &QPushButton::clicked, this, [this] { OKClick(false); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(ButtonNew, &QPushButton::clicked, this, [this] {
        if (OnUserAction)
            OnUserAction(this, ua_OpenListForms);
    });
    for (QCheckBox* box : {c_dzisiaj, c_tydzien, c_mies, c_rok, c_Ostatnio})
        connect(box, &QCheckBox::toggled, this, [this, box](bool On) { DateBoxToggled(box, On); });
    connect(cb_lata, &QComboBox::activated, this, [this](int) {
        if (!c_rok->isChecked())
            c_rok->setChecked(true);
        else
            FilterChanged();
    });
    connect(rb_datautworzenia, &QRadioButton::toggled, this, [this](bool On) {
        if (On)
            FilterChanged();
    });
    connect(rb_datamodyfikacji, &QRadioButton::toggled, this, [this](bool On) {
        if (On)
            FilterChanged();
    });
    connect(EditFind, &QLineEdit::textChanged, this, [this](const QString& Text) { EditFindChange(Text); });
    connect(DatasListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem* Item) { ListItemChanged(Item); });
    connect(DatasListBox, &QListWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    connect(DatasListBox, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* Item) {
        if (!Item || !(Item->flags() & Qt::ItemIsEnabled))
            return;
        DatasListBox->setCurrentItem(Item);
        Item->setCheckState(Qt::Checked);
        Select(Item->data(kIDRole).toString(), true);
        OKClick(true);
        if (isVisible())
            UpdateAllChecked();
    });
    connect(lbAllChecked, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* Item) { AllCheckedItemChanged(Item); });
    EditFind->installEventFilter(this);
}

// --- Selection ------------------------------------------------------------------------------

bool TWyborDanychForm::IsSelected(const QString& ID) const
{
    return std::binary_search(FSelectedDataID.cbegin(), FSelectedDataID.cend(), ID);
}

void TWyborDanychForm::Select(const QString& ID, bool On)
{
    const auto at = std::lower_bound(FSelectedDataID.begin(), FSelectedDataID.end(), ID);
    const bool present = at != FSelectedDataID.end() && *at == ID;
    if (On && !present)
        FSelectedDataID.insert(at, ID);
    else if (!On && present)
        FSelectedDataID.erase(at);
}

void TWyborDanychForm::ClearSelection()
{
    FSelectedDataID.clear();
    FListBoxChangeCheckLock = true;
    for (int i = 0; i < DatasListBox->count(); ++i)
        DatasListBox->item(i)->setCheckState(Qt::Unchecked);
    FListBoxChangeCheckLock = false;
}

void TWyborDanychForm::SetDatasList(const TDatasList& Value)
{
    DatasListBox->clear();
    FSelectedDataID.clear();
    FExtDatasList = Value;
    FAllDataNamesValid = false;
    FAllDataNames.clear();
    FDataNames.clear();
    for (const TRDatasList& item : Value)
        Select(item.DocID, true);
    if (isVisible() && UpdateDatasListBox())
        UpdateAllChecked();
}

TDatasList TWyborDanychForm::DatasList() const
{
    TDatasList result = FExtDatasList;
    QStringList rest = FSelectedDataID;
    for (TRDatasList& item : result) {
        item.Checked = IsSelected(item.DocID);
        rest.removeAll(item.DocID);
    }
    for (auto id = rest.crbegin(); id != rest.crend(); ++id)
        result.push_back({*id, true});
    return result;
}

void TWyborDanychForm::ListItemChanged(QListWidgetItem* Item)
{
    if (FListBoxChangeCheckLock || !Item)
        return;
    Select(Item->data(kIDRole).toString(), Item->checkState() == Qt::Checked);
    UpdateAllChecked();
}

void TWyborDanychForm::AllCheckedItemChanged(QListWidgetItem* Item)
{
    if (FUpdateAllCheckedLock || !Item || Item->checkState() == Qt::Checked)
        return;
    const QString id = Item->data(kIDRole).toString();
    Select(id, false);
    FListBoxChangeCheckLock = true;
    for (int i = 0; i < DatasListBox->count(); ++i)
        if (DatasListBox->item(i)->data(kIDRole).toString() == id)
            DatasListBox->item(i)->setCheckState(Qt::Unchecked);
    FListBoxChangeCheckLock = false;
    // Rebuilding the list inside its own change signal would delete the sender's item.
    QMetaObject::invokeMethod(
        this, [this] { UpdateAllChecked(); }, Qt::QueuedConnection);
}

// --- Open modes and buttons -----------------------------------------------------------------

QString TWyborDanychForm::ButtonCaption(TOpenMode Mode)
{
    switch (Mode) {
    case om_OpenAs:
    case om_OpenAsOnlyDataLinks:
        return QStringLiteral("Otwórz jako nowe");
    case om_OpenNew:
        return QStringLiteral("Nowe - puste");
    case om_Delete:
        return QStringLiteral("Usuń");
    default:
        return QStringLiteral("Otwórz");
    }
}

QString TWyborDanychForm::WindowCaption(TOpenMode Mode)
{
    switch (Mode) {
    case om_OpenAs:
    case om_OpenAsOnlyDataLinks:
        return QStringLiteral("Wybór danych do otwarcia dla nowych formularzy");
    case om_OpenNew:
        return QStringLiteral("Wybór formularzy do otwarcia");
    case om_Delete:
        return QStringLiteral("Wybór danych do usunięcia");
    default:
        return QStringLiteral("Wybór danych do otwarcia");
    }
}

void TWyborDanychForm::SetOpenMode(TOpenMode Value)
{
    // Entering the delete mode starts from nothing chosen: the documents handed in for
    // opening (the window's open ones) must never be deleted unless ticked again.
    if (Value == om_Delete && FOpenMode != om_Delete) {
        ClearSelection();
        UpdateAllChecked();
    }
    FOpenMode = Value;
    UpdateButtons();
}

void TWyborDanychForm::SetMode(TWyborDanychMode Value)
{
    FMode = Value;
    pmDelete->setEnabled(Value == wdm_normal);
    c_Ostatnio->setEnabled(Value == wdm_normal);
    UpdateButtons();
}

bool TWyborDanychForm::DownloadMissignForm() const
{
    return c_DownloadMissing->isChecked();
}
void TWyborDanychForm::SetDownloadMissignForm(bool Value)
{
    c_DownloadMissing->setChecked(Value);
}
bool TWyborDanychForm::DownloadCurrentForm() const
{
    return c_DownloadCurrent->isChecked();
}
void TWyborDanychForm::SetDownloadCurrentForm(bool Value)
{
    c_DownloadCurrent->setChecked(Value);
}

void TWyborDanychForm::UpdateButtons()
{
    QAction* items[] = {pmOpen, pmOpenAs, pmOpenAsOnlyDataLinks, pmOpenNew, pmDelete};
    items[FOpenMode]->setChecked(true);
    OKButton->setText(ButtonCaption(FOpenMode));
    OKButton2->setText(ButtonCaption(FOpenMode));
    setWindowTitle(DataArea() + WindowCaption(FOpenMode));
    OKButton->setEnabled(!FSelectedDataID.isEmpty() || DatasListBox->currentItem());
    p_Bottom->setVisible(FMode == wdm_normal);
}

// --- Filters --------------------------------------------------------------------------------

void TWyborDanychForm::DateBounds(platform::TDateTime& From, platform::TDateTime& To, uint8_t& Kind) const
{
    Kind = rb_datautworzenia->isChecked() ? 1 : 2;
    From = 0;
    To = 0;
    if (FMode == wdm_fromFile) {
        To = WdYearEnd();
        return;
    }
    const platform::TDateTime now = Now();
    const platform::TDateTime today = platform::DateOf(now);
    if (c_rok->isChecked()) {
        const int choice = cb_lata->currentIndex();
        if (choice <= 0) {
            From = platform::IncMonth(today, -12);
            To = now;
        } else if (choice > 1) {
            const int year = cb_lata->itemData(choice).toInt();
            From = platform::EncodeDate(year, 1, 1);
            To = platform::EncodeDate(year + 1, 1, 1);
        }
    } else if (c_mies->isChecked()) {
        From = platform::IncMonth(today, -1);
        To = now;
    } else if (c_tydzien->isChecked()) {
        From = today - 7;
        To = now;
    } else if (c_dzisiaj->isChecked()) {
        From = today - 1;
        To = now;
    }
}

void TWyborDanychForm::DateBoxToggled(QCheckBox* Box, bool Checked)
{
    QFont font = Box->font();
    font.setBold(Checked);
    Box->setFont(font);
    if (Checked) {
        // The boxes act as a group that allows none.
        for (QCheckBox* other : {c_dzisiaj, c_tydzien, c_mies, c_rok, c_Ostatnio})
            if (other != Box && other->isChecked()) {
                const QSignalBlocker block(other);
                other->setChecked(false);
                QFont regular = other->font();
                regular.setBold(false);
                other->setFont(regular);
            }
        Last_Checkbox = Box;
        if (Box == c_rok && cb_lata->currentIndex() < 0)
            cb_lata->setCurrentIndex(0);
    }
    FilterChanged();
}

void TWyborDanychForm::FilterChanged()
{
    FAllDataNamesValid = false;
    if (isVisible())
        EditFind->setFocus();
    EditFindTimer.start();
}

void TWyborDanychForm::EditFindChange(const QString& Text)
{
    const QString trimmed = Text.trimmed();
    if (trimmed.isEmpty() && !Text.isEmpty()) {
        EditFind->setText(QString());
        return;
    }
    if (trimmed != LastEditFindText) {
        LastEditFindText = trimmed;
        EditFindTimer.start();
    }
}

void TWyborDanychForm::EditFindTimerTimer()
{
    EditFindTimer.stop();
    if (FEditFindTimerEnabled && UpdateDatasListBox())
        UpdateAllChecked();
}

// --- Refills --------------------------------------------------------------------------------

platform::IntfPtr<interfaces::IFormularzeZUV_DataFileIndex> TWyborDanychForm::Index() const
{
    const auto manager = GetDBManager ? GetDBManager() : nullptr;
    if (!manager)
        return {};
    try {
        return manager->GetDataFileIndex(QString(), FMode == wdm_fromFile ? QStringLiteral("*") : QString());
    } catch (const std::exception&) {
        return {};
    }
}

bool TWyborDanychForm::FetchAllDataNames(interfaces::IFormularzeZUV_DataFileIndex* AIndex)
{
    if (!FAllDataNamesValid) {
        platform::TDateTime from = 0, to = 0;
        uint8_t kind = 1;
        DateBounds(from, to, kind);
        FAllDataNames = WdLines(AIndex->GetDocsNames({}, from, to, kind, 0));
        FAllDataNamesValid = true;
    }
    return true;
}

bool TWyborDanychForm::UpdateDatasListBox()
{
    const QString find = EditFind->text().trimmed();
    QString caption = find.isEmpty() ? QString() : u'"' + find + QStringLiteral("\" ");
    FListBoxChangeCheckLock = true;
    if (const QListWidgetItem* current = DatasListBox->currentItem())
        LastSelectID = current->data(kIDRole).toString();
    DatasListBox->setUpdatesEnabled(false);
    DatasListBox->setSortingEnabled(false);
    DatasListBox->setCurrentItem(nullptr);
    DatasListBox->clear();
    const QString key = MakeSearchKey(find.toUpper());
    FEditFindTimerEnabled = false;
    EditFindTimer.stop();
    const auto index = Index();
    QListWidgetItem* remembered = nullptr;
    if (index) {
        FEditFindTimerEnabled = true;
        QStringList symbols, titles;
        if (FWyborFormularzyForm && FWyborFormularzyForm->FormsList())
            for (const TRFormsList& entry : *FWyborFormularzyForm->FormsList())
                if (entry.Checked && entry.FParam) {
                    symbols << entry.FParam->Symbol();
                    titles << entry.FParam->ShortTitle();
                }
        platform::TDateTime from = 0, to = 0;
        uint8_t kind = 1;
        DateBounds(from, to, kind);
        if (symbols.isEmpty()) {
            FetchAllDataNames(index.Get());
            FDataNames = FAllDataNames;
        } else {
            FDataNames = WdLines(index->GetDocsNames(symbols, from, to, kind, 0));
        }
        if (!titles.isEmpty())
            caption += (caption.isEmpty() ? QString() : QStringLiteral(", ")) + titles.join(QStringLiteral(", "));
        const platform::TDateTime yearEnd = WdYearEnd();
        if (from != 0 || to != 0) {
            if (!caption.isEmpty())
                caption += u',';
            if (from != 0 || to < yearEnd)
                caption += kind == 1 ? QStringLiteral(" daty utworzenia") : QStringLiteral(" daty modyfikacji");
            if (from != 0)
                caption += QStringLiteral(" od: ") + platform::DateToStr(from);
            if (to != 0 && to < yearEnd)
                caption += QStringLiteral(" do: ") + platform::DateToStr(to);
        }
        const auto history = FUserProfile && c_Ostatnio->isChecked() ? FUserProfile->HistoryOpenedData() : nullptr;
        for (int i = 0; i < FDataNames.size(); ++i) {
            const QString& line = FDataNames.at(i);
            const QString name = WdNameOf(line);
            if (!key.isEmpty() && !MakeSearchKey(name.toUpper()).contains(key))
                continue;
            const QString id = WdIDOf(line);
            if (history && !history->Exists(id))
                continue;
            auto* item = new QListWidgetItem(name);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(IsSelected(id) ? Qt::Checked : Qt::Unchecked);
            item->setData(kLineRole, i);
            item->setData(kIDRole, id);
            DatasListBox->addItem(item);
            if (!LastSelectID.isEmpty() && id == LastSelectID)
                remembered = item;
        }
    }
    l_Node->setText(caption);
    DatasListBox->setSortingEnabled(true);
    DatasListBox->setUpdatesEnabled(true);
    if (remembered)
        DatasListBox->setCurrentItem(remembered);
    FListBoxChangeCheckLock = false;
    UpdateButtons();
    EditFindTimer.stop();
    return bool(index);
}

bool TWyborDanychForm::UpdateAllChecked()
{
    if (FUpdateAllCheckedLock)
        return true;
    const bool hadFocus = lbAllChecked->hasFocus();
    const int row = lbAllChecked->currentRow();
    FUpdateAllCheckedLock = true;
    lbAllChecked->setUpdatesEnabled(false);
    lbAllChecked->clear();
    if (FSelectedDataID.isEmpty())
        pBottom->hide();
    const auto index = Index();
    if (index) {
        FetchAllDataNames(index.Get());
        if (!FSelectedDataID.isEmpty())
            for (const QString& line : std::as_const(FAllDataNames)) {
                const QString id = WdIDOf(line);
                if (!IsSelected(id))
                    continue;
                auto* item = new QListWidgetItem(WdNameOf(line), lbAllChecked);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Checked);
                item->setData(kIDRole, id);
            }
        if (lbAllChecked->count() > 0) {
            pBottom->show();
            if (hadFocus) {
                lbAllChecked->setCurrentRow(std::min(row, lbAllChecked->count() - 1));
                lbAllChecked->setFocus();
            }
        } else if (hadFocus) {
            EditFind->setFocus();
        }
    }
    lbAllChecked->setUpdatesEnabled(true);
    FUpdateAllCheckedLock = false;
    UpdateButtons();
    return bool(index);
}

// --- OK, showing, closing -------------------------------------------------------------------

void TWyborDanychForm::OKClick(bool Top)
{
    if (FWyborFormularzyForm) {
        SetDownloadMissignForm(FWyborFormularzyForm->DownloadMissignForm());
        SetDownloadCurrentForm(FWyborFormularzyForm->DownloadCurrentForm());
    }
    if (FOpenMode == om_Delete) {
        // Deleting keeps the window open and returns it to plain opening.
        if (OnUserAction) {
            OnUserAction(this, ua_OkClick);
            SetOpenMode(om_Open);
            ClearSelection();
            FAllDataNamesValid = false;
            if (UpdateDatasListBox()) {
                UpdateAllChecked();
                UpdateButtons();
            }
        }
        return;
    }
    if (Top && FSelectedDataID.isEmpty()) {
        platform::UIServices().MessageBox(QStringLiteral("Nie wybrano dokumentów."), QStringLiteral("UWAGA!"),
                                          platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    if (Top && FSelectedDataID.size() == qsizetype(FExtDatasList.size())) {
        const bool allHandedIn = std::all_of(FExtDatasList.cbegin(), FExtDatasList.cend(),
                                             [this](const TRDatasList& Item) { return IsSelected(Item.DocID); });
        const QListWidgetItem* current = DatasListBox->currentItem();
        if (allHandedIn && current) {
            const QString id = current->data(kIDRole).toString();
            const bool handedIn = std::any_of(FExtDatasList.cbegin(), FExtDatasList.cend(),
                                              [&](const TRDatasList& Item) { return Item.DocID == id; });
            if (!handedIn)
                Select(id, true);
        }
    }
    if (OnUserAction)
        OnUserAction(this, ua_OkClick);
    if (isVisible())
        done(QDialog::Accepted);
}

void TWyborDanychForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (Event->spontaneous())
        return;
    FClosing = false;
    OKButton->setDefault(true);
    OKButton2->setDefault(true);
    if (Last_Checkbox)
        Last_Checkbox->setChecked(true);
    else
        c_rok->setChecked(true);
    if (FMode == wdm_normal && OnGetWyborFormularzyForm && !FWyborFormularzyForm) {
        FWyborFormularzyForm = OnGetWyborFormularzyForm();
        if (FWyborFormularzyForm) {
            FOldOnSelect = FWyborFormularzyForm->OnSelect;
            FWyborFormularzyForm->OnSelect = [this](QObject*) { EditFindTimer.start(); };
            FWyborFormularzyForm->OnNext = [this](QObject*) {
                QWidget* focus = QApplication::focusWidget();
                if (focus && FWyborFormularzyForm && FWyborFormularzyForm->isAncestorOf(focus)) {
                    FWyborFormularzyForm->CheckSelected(true);
                    EditFind->setFocus();
                } else if (OKButton->isEnabled()) {
                    OKClick(true);
                }
            };
            FWyborFormularzyForm->installEventFilter(this);
            FWyborFormularzyForm->SetAsChild(TopLayaut, true);
        }
    }
    TopLayaut->setVisible(bool(FWyborFormularzyForm));
    FUpdateFormListNow = false;
    LastSelectID.clear();
    EditFind->setFocus();
    EditFind->selectAll();
    if (DatasListBox->count() > 0) {
        UpdateButtons();
        return;
    }
    if (UpdateDatasListBox()) {
        UpdateAllChecked();
        UpdateButtons();
    } else {
        // Without the database index there is nothing to choose: close once shown.
        QMetaObject::invokeMethod(
            this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
    }
}

bool TWyborDanychForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (Watched == FWyborFormularzyForm && key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (Watched == EditFind && !(key->modifiers() & Qt::ShiftModifier)) {
            switch (key->key()) {
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_End:
            case Qt::Key_Home:
            case Qt::Key_Up:
            case Qt::Key_Down:
                QCoreApplication::sendEvent(DatasListBox, Event);
                return true;
            case Qt::Key_Space:
                if (QListWidgetItem* current = DatasListBox->currentItem()) {
                    current->setCheckState(current->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
                    return true;
                }
                break;
            default:
                break;
            }
        }
    } else if (Watched == EditFind && (Event->type() == QEvent::FocusIn || Event->type() == QEvent::FocusOut)) {
        QPalette palette = EditFind->palette();
        palette.setColor(QPalette::Base,
                         Event->type() == QEvent::FocusIn ? QColor(Qt::yellow)
                                                          : QApplication::palette().color(QPalette::Base));
        EditFind->setPalette(palette);
    }
    return QDialog::eventFilter(Watched, Event);
}

void TWyborDanychForm::reject()
{
    // Escape first takes back what the embedded forms chooser has: its highlight, then
    // its search text; only then does the window close.
    if (FWyborFormularzyForm) {
        bool took = false;
        if (FWyborFormularzyForm->SelectedFormIndex() >= 0) {
            FWyborFormularzyForm->FormsListBox->setCurrentItem(nullptr);
            FWyborFormularzyForm->FormsListBox->clearSelection();
            took = true;
        }
        if (!FWyborFormularzyForm->EditFind->text().isEmpty()) {
            FWyborFormularzyForm->EditFind->clear();
            FWyborFormularzyForm->EditFindTimerTimer();
            took = true;
        }
        if (took) {
            if (UpdateDatasListBox())
                UpdateAllChecked();
            return;
        }
    }
    done(QDialog::Rejected);
}

void TWyborDanychForm::done(int Result)
{
    FinishClose();
    QDialog::done(Result);
}

void TWyborDanychForm::FinishClose()
{
    if (FClosing)
        return;
    FClosing = true;
    if (FWyborFormularzyForm) {
        if (FWyborFormularzyForm->UpdateFormListNow())
            FUpdateFormListNow = true;
        FWyborFormularzyForm->OnSelect = FOldOnSelect;
        FWyborFormularzyForm->OnNext = nullptr;
        FWyborFormularzyForm->removeEventFilter(this);
        FWyborFormularzyForm->SetAsChild(nullptr, false);
        FWyborFormularzyForm = nullptr;
    }
    OKButton->setDefault(false);
    OKButton2->setDefault(false);
    hide();
    if (OnUserAction)
        OnUserAction(this, ua_CancelClick);
}

} // namespace app
