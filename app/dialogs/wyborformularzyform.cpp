/*
 * Builds and runs a dialog listing forms as tickable titles, beside a tree of sections that
 * narrows the list. Tree, search field and switches lead to one refill, usually through a short
 * timer, which matches the current section's forms with the shared forms list and keeps the ticks
 * there. List rows and tree items carry only an index or a raw pointer, so list, tree nodes and
 * widgets have to be replaced in step. Clicks, ticks and closing are reported through callbacks
 * that the owner sets. The same window can also be embedded in another dialog, where its buttons
 * change their roles.
 */
#include "app/dialogs/wyborformularzyform.h"

#include "app/main/applog.h"
#include "app/main/fendozuvform.h"
#include "interfaces/documentstore.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/diagnostics.h"
#include "store/forms/formcatalogueaccess.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace app {

namespace {

// Holds the entry's index in the forms list. The row number cannot serve for this, because the
// list box sorts by title and a row moves as others are inserted before it.
constexpr int kFormIndexRole = Qt::UserRole;
// Holds the address of a section node as a plain integer. The item does not own the node, so it
// must be gone before the tree of nodes is freed.
constexpr int kTreeNodeRole = Qt::UserRole + 1;

// The list's lines coloured by their entry: grey when the module is not in the forms
// folder, olive when it is there but out of date, the default otherwise.
class TFormsListDelegate final : public QStyledItemDelegate
{
public:
    // The chooser is passed as the QObject parent as well, so the delegate is deleted with it and
    // FOwner cannot dangle while rows are painted.
    TFormsListDelegate(TWyborFormularzyForm* Owner) : QStyledItemDelegate(Owner), FOwner(Owner) { }

protected:
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        const TFormsListPtr& list = FOwner->FormsList();
        const int at = Index.data(kFormIndexRole).toInt();
        // The index comes from item data and is checked against the list as it is now. A row that
        // no longer matches an entry keeps the default colours.
        if (!list || at < 0 || size_t(at) >= list->size() || !(*list)[size_t(at)].FParam)
            return;
        interfaces::IFormParam_ver1_0& form = *(*list)[size_t(at)].FParam;
        QColor normal;
        QColor selected;
        if (!form.OffLine()) {
            normal = QColor(128, 128, 128);
            selected = QColor(210, 210, 210);
        } else if (form.ModuleVersionActual() != interfaces::mva_aktualny
                   || form.GetModuleTime() < form.NewModuleTime()) {
            // An entry lands here for either of two reasons: its version state is not the current
            // one, or its module is older than the newer module time it knows of.
            normal = QColor(128, 128, 0);
            selected = QColor(210, 255, 210);
        } else {
            return;
        }
        Option->palette.setColor(QPalette::Text, normal);
        Option->palette.setColor(QPalette::HighlightedText, selected);
    }

private:
    TWyborFormularzyForm* FOwner;
};

int QuarterOf(platform::TDateTime Date)
{
    // Integer division groups the months by three: for November (11 - 1) / 3 + 1 = 4, for March (3
    // - 1) / 3 + 1 = 1.
    return (platform::MonthOf(Date) - 1) / 3 + 1;
}

QDate ToDate(platform::TDateTime Date)
{
    return platform::ToQDate(Date);
}

} // namespace

QString MakeSearchKey(const QString& Text)
{
    // Polish capitals are kept as letters of their own, so a search for "L" does not find "Ł".
    // Whatever is not a digit, A to Z or one of these is dropped: "vat-7 (22)" becomes "VAT722".
    // Text made only of punctuation gives an empty key, which PassesFilters takes as no search at
    // all.
    static const QString polish = QStringLiteral("ĄĆĘŁŃÓŚŹŻ");
    const QString upper = Text.toUpper();
    QString key;
    key.reserve(upper.size());
    for (const QChar c : upper)
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || polish.contains(c))
            key += c;
    return key;
}

bool& FormsChooserLastRecent()
{
    // The value lives as long as the process and is handed out by reference. The destructor writes
    // it and the next constructor reads it, which carries the switch from one chooser to the next.
    static bool value = false;
    return value;
}

bool& FormsChooserLastOffLine()
{
    static bool value = false;
    return value;
}

TWyborFormularzyForm::TWyborFormularzyForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("WyborFormularzyForm"));
    BuildForm();
    // FormCreate.
    c_Ostatnio->setChecked(FormsChooserLastRecent());
    // setChecked does not emit clicked, the signal the switches are connected to. No refill starts
    // here, and the bold style has to be applied by hand.
    c_offlineOnly->setChecked(FormsChooserLastOffLine());
    StyleSwitch(c_Ostatnio);
    StyleSwitch(c_offlineOnly);
    const platform::TDateTime today = platform::Today();
    // From the 26th day on, the document date starts as today; up to the 25th it starts in the
    // previous month. On 10 March the choice is the previous month, on 28 March it is today.
    cbDataDok->setCurrentIndex(platform::DayOf(today) > 25 ? dd_Dzisiaj : dd_PoprzedniMiesiac);
    e_DataOd->setDate(QDate(platform::YearOf(today), 1, 1));
    e_DataWypelnienia->setDate(ToDate(today));
    // Setting the combo's index from code does not emit activated, so the date is brought in line
    // explicitly. True forces it, as the editor still holds its initial date.
    UpdateEDataDok(true);
}

TWyborFormularzyForm::~TWyborFormularzyForm()
{
    // The child widgets are deleted only after this body has run, by the base class, so the
    // switches can still be read here.
    FormsChooserLastRecent() = c_Ostatnio->isChecked();
    FormsChooserLastOffLine() = c_offlineOnly->isChecked();
    EditFindTimer.stop();
}

void TWyborFormularzyForm::BuildForm()
{
    setWindowTitle(QStringLiteral("Wybór formularzy"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(769, 636);
    setMinimumSize(785, 150);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);

    // Row pMid: search, the buttons and the download switches.
    auto* pMid = new QWidget(this);
    pMid->setObjectName(QStringLiteral("pMid"));
    auto* mid = new QHBoxLayout(pMid);
    mid->setContentsMargins(0, 0, 0, 0);
    auto* findLabel = new QLabel(QStringLiteral("&Szukaj"), pMid);
    EditFind = new QLineEdit(pMid);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    findLabel->setBuddy(EditFind);
    b_EditFindClear = new QToolButton(pMid);
    b_EditFindClear->setObjectName(QStringLiteral("b_EditFindClear"));
    b_EditFindClear->setText(QStringLiteral("×"));
    b_EditFindClear->setToolTip(QStringLiteral("czyści pole szukania"));
    OKButton = new QPushButton(QStringLiteral("Twórz nowe"), pMid);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Anuluj"), pMid);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto* downloadLabel = new QLabel(QStringLiteral("Pobieraj\nz internetu:"), pMid);
    c_DownloadMissing = new QCheckBox(QStringLiteral("brakujące"), pMid);
    c_DownloadMissing->setObjectName(QStringLiteral("c_DownloadMissing"));
    c_DownloadCurrent = new QCheckBox(QStringLiteral("nowsze"), pMid);
    c_DownloadCurrent->setObjectName(QStringLiteral("c_DownloadCurrent"));
    auto* switches = new QVBoxLayout;
    switches->setSpacing(0);
    switches->addWidget(c_DownloadMissing);
    switches->addWidget(c_DownloadCurrent);
    b_Actual = new QPushButton(QStringLiteral("Aktualizuj spis"), pMid);
    b_Actual->setObjectName(QStringLiteral("b_Actual"));
    mid->addWidget(findLabel);
    mid->addWidget(EditFind, 1);
    mid->addWidget(b_EditFindClear);
    mid->addSpacing(8);
    mid->addWidget(OKButton);
    mid->addWidget(CancelButton);
    mid->addSpacing(8);
    mid->addWidget(downloadLabel);
    mid->addLayout(switches);
    mid->addWidget(b_Actual);

    // Row pTop0: the context and the fixed data with their dates (hidden here).
    pTop0 = new QWidget(this);
    pTop0->setObjectName(QStringLiteral("pTop0"));
    auto* top0 = new QHBoxLayout(pTop0);
    top0->setContentsMargins(0, 0, 0, 0);
    const QString fixedDataHint =
        QStringLiteral("Pobiera dane stałe z kartoteki (wybranej we właściwościach programu)");
    c_LoadDaneStale = new QCheckBox(QStringLiteral("&Pobierz dane"), pTop0);
    c_LoadDaneStale->setObjectName(QStringLiteral("c_LoadDaneStale"));
    c_LoadDaneStale->setChecked(true);
    c_DataDok = new QCheckBox(QStringLiteral("Pobierz da&tę"), pTop0);
    c_DataDok->setObjectName(QStringLiteral("c_DataDok"));
    c_DataDok->setChecked(true);
    cbDataDok = new QComboBox(pTop0);
    cbDataDok->setObjectName(QStringLiteral("cbDataDok"));
    cbDataDok->addItems({QStringLiteral("Poprzedni miesiąc"), QStringLiteral("Poprzedni kwartał"),
                         QStringLiteral("Bieżący miesiąc"), QStringLiteral("Dzisiaj"), QStringLiteral("Dowolna data")});
    e_DataDok = new QDateEdit(pTop0);
    e_DataDok->setObjectName(QStringLiteral("e_DataDok"));
    e_DataDok->setCalendarPopup(true);
    auto* fromLabel = new QLabel(QStringLiteral("od"), pTop0);
    e_DataOd = new QDateEdit(pTop0);
    e_DataOd->setObjectName(QStringLiteral("e_DataOd"));
    e_DataOd->setMinimumDate(QDate(1990, 1, 1));
    c_DataWypel = new QCheckBox(QStringLiteral("Data &wypełnienia:"), pTop0);
    c_DataWypel->setObjectName(QStringLiteral("c_DataWypel"));
    c_DataWypel->setChecked(true);
    e_DataWypelnienia = new QDateEdit(pTop0);
    e_DataWypelnienia->setObjectName(QStringLiteral("e_DataWypelnienia"));
    for (QCheckBox* box : {c_LoadDaneStale, c_DataDok, c_DataWypel})
        box->setToolTip(fixedDataHint);
    top0->addWidget(c_LoadDaneStale);
    top0->addWidget(c_DataDok);
    top0->addWidget(cbDataDok);
    top0->addWidget(e_DataDok);
    top0->addWidget(fromLabel);
    top0->addWidget(e_DataOd);
    top0->addWidget(c_DataWypel);
    top0->addWidget(e_DataWypelnienia);
    top0->addStretch(1);
    // The layout order decides the places on screen: pTop0 goes in before pMid although it was
    // created after it.
    layout->addWidget(pTop0);
    layout->addWidget(pMid);

    // The tree of sections on the left, the check list on the right.
    auto* splitter = new QSplitter(this);
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    c_Ostatnio = new QCheckBox(QStringLiteral("Ostatnio otwierane"), left);
    c_Ostatnio->setObjectName(QStringLiteral("c_Ostatnio"));
    // Stays hidden until SetUserProfile receives a profile, because the history of opened forms is
    // read from there.
    c_Ostatnio->hide();
    c_offlineOnly = new QCheckBox(QStringLiteral("Tylko \"off-line\""), left);
    c_offlineOnly->setObjectName(QStringLiteral("c_offlineOnly"));
    // UpdateFormsTreeView shows this switch when building the section tree has set the flag kept
    // in FNotOffLine.
    c_offlineOnly->hide();
    TreeView = new QTreeWidget(left);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView->setMouseTracking(true);
    // The chooser filters events of the tree, the list and the search field. eventFilter tells
    // them apart by the watched object.
    TreeView->installEventFilter(this);
    leftLayout->addWidget(c_Ostatnio);
    leftLayout->addWidget(c_offlineOnly);
    leftLayout->addWidget(TreeView, 1);

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    b_ClearFilter = new QToolButton(right);
    b_ClearFilter->setObjectName(QStringLiteral("b_ClearFilter"));
    b_ClearFilter->setText(QStringLiteral("⌫"));
    b_ClearFilter->setToolTip(QStringLiteral("Czyści filtr i zaznaczenia"));
    auto* filterLabel = new QLabel(QStringLiteral("Filtrowanie wg:"), right);
    l_Node = new QLabel(right);
    l_Node->setObjectName(QStringLiteral("l_Node"));
    QFont bold = l_Node->font();
    bold.setBold(true);
    l_Node->setFont(bold);
    QPalette navy = l_Node->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    l_Node->setPalette(navy);
    header->addWidget(b_ClearFilter);
    header->addWidget(filterLabel);
    header->addWidget(l_Node, 1);
    rightLayout->addLayout(header);
    FormsListBox = new QListWidget(right);
    FormsListBox->setObjectName(QStringLiteral("FormsListBox"));
    // Sorting is on while rows are added, so each one goes straight to its place by title. Code
    // that needs a certain form must look for its stored index, not for the row at which it was
    // added.
    FormsListBox->setSortingEnabled(true);
    FormsListBox->setUniformItemSizes(true);
    FormsListBox->setItemDelegate(new TFormsListDelegate(this));
    FormsListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FormsListBox->setContextMenuPolicy(Qt::CustomContextMenu);
    FormsListBox->installEventFilter(this);
    rightLayout->addWidget(FormsListBox, 1);
    // The button is a child of the list box and belongs to no layout, so it floats above the rows.
    // PlaceDownloadButton has to position it after each change of size.
    b_Actual1 = new QPushButton(QStringLiteral("Pobierz"), FormsListBox);
    b_Actual1->setObjectName(QStringLiteral("b_Actual1"));
    b_Actual1->setMinimumSize(160, 40);
    b_Actual1->hide();
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({250, 500});
    layout->addWidget(splitter, 1);

    // Single shot with a restart on each change gives one refill per burst: three letters typed
    // 100 ms apart cause a single refill, 250 ms after the third.
    EditFindTimer.setSingleShot(true);
    EditFindTimer.setInterval(250);
    connect(&EditFindTimer, &QTimer::timeout, this, [this] { EditFindTimerTimer(); });
    EditFind->installEventFilter(this);
    connect(EditFind, &QLineEdit::textChanged, this, [this](const QString& Text) { EditFindChange(Text); });
    connect(b_EditFindClear, &QToolButton::clicked, this, [this] { EditFind->clear(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelClick(); });
    connect(b_Actual, &QPushButton::clicked, this, [this] { ActualClick(); });
    connect(b_Actual1, &QPushButton::clicked, this, [this] { ActualClick(); });
    connect(b_ClearFilter, &QToolButton::clicked, this, [this] { ClearFilter(); });
    connect(FormsListBox, &QListWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Czyść filtr i zaznaczenia"), this, [this] { ClearFilter(); });
        menu.exec(FormsListBox->viewport()->mapToGlobal(At));
    });
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] { RestartRefill(); });
    // Connected to clicked and not to toggled, so setChecked calls from the constructor and
    // ClearFilter do not start a refill of their own.
    connect(c_offlineOnly, &QCheckBox::clicked, this, [this] {
        StyleSwitch(c_offlineOnly);
        RestartRefill();
    });
    connect(c_Ostatnio, &QCheckBox::clicked, this, [this] {
        StyleSwitch(c_Ostatnio);
        EditFind->setFocus();
        RestartRefill();
    });
    connect(FormsListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem* Item) { ListItemChanged(Item); });
    connect(FormsListBox, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* Item) { ListDoubleClicked(Item); });
    // The current row also changes when the list is cleared or refilled. The lock keeps such
    // changes from reaching the owner as a choice made by the user.
    connect(FormsListBox, &QListWidget::currentRowChanged, this, [this] {
        if (!FListBoxChangeCheckLock && OnSelect)
            OnSelect(this);
    });
    // The combo and the date editor drive each other. activated comes only from the user, so when
    // UpdateCBDataDok sets the index it does not run back into UpdateEDataDok.
    connect(cbDataDok, &QComboBox::activated, this, [this] { UpdateEDataDok(false); });
    connect(e_DataDok, &QDateEdit::dateChanged, this, [this] { UpdateCBDataDok(); });
    connect(c_DataDok, &QCheckBox::clicked, this, [this](bool Checked) {
        UpdateControls();
        if (Checked)
            cbDataDok->setFocus();
    });
    connect(c_DataWypel, &QCheckBox::clicked, this, [this](bool Checked) {
        UpdateControls();
        if (Checked)
            e_DataWypelnienia->setFocus();
    });
    connect(c_LoadDaneStale, &QCheckBox::clicked, this, [this](bool Checked) {
        // Fixed data needs a context; there is none to choose in this edition.
        if (Checked && DataArea().isEmpty())
            c_LoadDaneStale->setChecked(false);
    });
}

void TWyborFormularzyForm::StyleSwitch(QCheckBox* Box)
{
    QFont font = Box->font();
    font.setBold(Box->isChecked());
    Box->setFont(font);
}

// --- Properties -----------------------------------------------------------------------

void TWyborFormularzyForm::SetFormsList(const TFormsListPtr& Value)
{
    // Only the pointer is compared. Handing in the same list again after changing its contents
    // does nothing here.
    if (Value == FFormsList)
        return;
    // Clearing the rows changes the current row. The lock keeps OnSelect from being called while
    // FFormsList is still the old list.
    FListBoxChangeCheckLock = true;
    FormsListBox->clear();
    FListBoxChangeCheckLock = false;
    TreeView->clear();
    FFormsList = Value;
    // A hidden chooser is left empty. showEvent finds no rows and fills the tree and the list
    // then, which spares the work if it is not shown again.
    if (isVisible()) {
        UpdateFormsTreeView();
        UpdateFormsListBox();
    }
}

void TWyborFormularzyForm::SetUserProfile(const platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile>& Value)
{
    FUserProfile = Value;
    c_Ostatnio->setVisible(bool(FUserProfile));
}

bool TWyborFormularzyForm::DownloadMissignForm() const
{
    return c_DownloadMissing->isChecked();
}

void TWyborFormularzyForm::SetDownloadMissignForm(bool Value)
{
    c_DownloadMissing->setChecked(Value);
}

bool TWyborFormularzyForm::DownloadCurrentForm() const
{
    return c_DownloadCurrent->isChecked();
}

void TWyborFormularzyForm::SetDownloadCurrentForm(bool Value)
{
    c_DownloadCurrent->setChecked(Value);
}

bool TWyborFormularzyForm::LoadingDaneStale() const
{
    // The two dates count as well as the data itself: one ticked box out of the three is enough.
    return c_LoadDaneStale->isChecked() || c_DataWypel->isChecked() || c_DataDok->isChecked();
}

bool TWyborFormularzyForm::LoadingDaneStaleOnlyDates() const
{
    // Looks at one box only, so it is also true when no date is ticked. Read it together with
    // LoadingDaneStale.
    return !c_LoadDaneStale->isChecked();
}

void TWyborFormularzyForm::SetLoadingDaneStaleOnlyDates(bool Value)
{
    const QSignalBlocker blocker(c_LoadDaneStale);
    c_LoadDaneStale->setChecked(!Value);
}

platform::TDateTime TWyborFormularzyForm::DataDok() const
{
    return platform::FromQDate(e_DataDok->date());
}

platform::TDateTime TWyborFormularzyForm::DataOd() const
{
    return platform::FromQDate(e_DataOd->date());
}

platform::TDateTime TWyborFormularzyForm::DataWypelnienia() const
{
    return platform::FromQDate(e_DataWypelnienia->date());
}

bool TWyborFormularzyForm::DataDokChecked() const
{
    return c_DataDok->isChecked();
}

bool TWyborFormularzyForm::LoadDaneStaleChecked() const
{
    return c_LoadDaneStale->isChecked();
}

bool TWyborFormularzyForm::DataWypelChecked() const
{
    return c_DataWypel->isChecked();
}

int TWyborFormularzyForm::SelectedFormIndex() const
{
    const QListWidgetItem* item = FormsListBox->currentItem();
    // Clearing a selection can leave a current item behind, so current alone does not mean chosen.
    // The result is an index into FFormsList, not a row, and -1 when nothing is chosen.
    if (!item || !item->isSelected())
        return -1;
    return item->data(kFormIndexRole).toInt();
}

// --- Child mode -------------------------------------------------------------------------

void TWyborFormularzyForm::SetAsChild(QWidget* AParent, bool AVisible)
{
    if (AParent) {
        FIsChildMode = true;
        // Changing the parent hides the widget in Qt, so visibility is set again further down. The
        // Qt::Widget flag turns the dialog window into a plain part of the host, and without a
        // layout in the host no geometry is set for it here.
        setParent(AParent, Qt::Widget);
        if (AParent->layout())
            AParent->layout()->addWidget(this);
        OKButton->setDefault(false);
        OKButton->hide();
        CancelButton->setDefault(true);
        // In child mode this button no longer cancels: CancelClick passes the click to OnNext.
        CancelButton->setText(QStringLiteral("Dalej"));
        setVisible(AVisible);
    } else {
        FIsChildMode = false;
        OKButton->setDefault(true);
        // The window flags are given again because child mode replaced them. Without them the
        // chooser would not return as a dialog with a maximize button.
        setParent(nullptr, Qt::Dialog | Qt::WindowMaximizeButtonHint);
        setVisible(AVisible);
        CancelButton->setDefault(false);
        CancelButton->setText(QStringLiteral("Anuluj"));
        // Removes the yellow focus colour. The focus handlers act only in child mode, which has
        // just ended, so they would not reset it any more.
        EditFind->setPalette(QPalette());
        OKButton->show();
        CancelButton->show();
    }
    UpdateControls();
}

void TWyborFormularzyForm::UpdateControls()
{
    // Run after showing, after a change of parent and after clicks on the date boxes, so the row
    // stays hidden through all of them. The hidden boxes keep their ticks, and the getters still
    // report them.
    pTop0->hide();
    c_LoadDaneStale->hide();
}

// --- Showing and closing ----------------------------------------------------------------

void TWyborFormularzyForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    const QSignalBlocker blocker(TreeView);
    // A request for an update counts for one showing only. It is dropped here and not on closing,
    // so the owner can still read it after the window has gone.
    FUpdateFormListNow = false;
    EditFind->setFocus();
    EditFind->selectAll();
    // A search without hits leaves the list empty too, so showing again then rebuilds the tree and
    // goes back to its first section. The tree has to come first, because filling the list reads
    // the tree's current item.
    if (FormsListBox->count() == 0 || TreeView->topLevelItemCount() == 0) {
        UpdateFormsTreeView();
        UpdateFormsListBox();
    }
    UpdateControls();
    PlaceDownloadButton();
}

void TWyborFormularzyForm::closeEvent(QCloseEvent* Event)
{
    // Closing hides the window; reject() reports the cancel.
    QDialog::closeEvent(Event);
}

void TWyborFormularzyForm::reject()
{
    // The base class hides the window and sets the result first, so the handler of the cancel
    // action meets a dialog that is already closed.
    QDialog::reject();
    if (OnUserAction)
        OnUserAction(this, ua_CancelClick);
}

void TWyborFormularzyForm::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    PlaceDownloadButton();
}

void TWyborFormularzyForm::PlaceDownloadButton()
{
    const QSize area = FormsListBox->size();
    // The size hint is raised to the minimum of 160 by 40. In a list 500 wide and 400 high, a
    // button of that size is placed at (500 - 160) / 2 = 170 and (400 - 40) / 2 = 180.
    const QSize button = b_Actual1->sizeHint().expandedTo(b_Actual1->minimumSize());
    b_Actual1->setGeometry((area.width() - button.width()) / 2, (area.height() - button.height()) / 2, button.width(),
                           button.height());
}

void TWyborFormularzyForm::OKClick()
{
    // Only reports the click. The window stays open and the result unset until the owner acts.
    if (OnUserAction)
        OnUserAction(this, ua_OkClick);
}

void TWyborFormularzyForm::CancelClick()
{
    if (FIsChildMode) {
        // With no OnNext set, the click does nothing. Embedded, the button neither hides the
        // chooser nor reports a cancel.
        if (OnNext)
            OnNext(this);
        return;
    }
    reject();
}

void TWyborFormularzyForm::ActualClick()
{
    // Set before closing, because the code run by the close may already look at it. The owner
    // otherwise sees just a cancel, and this flag tells a request for an update from a real one.
    FUpdateFormListNow = true;
    if (FIsChildMode) {
        // Embedded, window() is the hosting dialog, and that is the one to close. Calling reject()
        // here would hide only the embedded part.
        if (auto* dialog = qobject_cast<QDialog*>(window()))
            dialog->done(QDialog::Rejected);
        return;
    }
    reject();
}

// --- The tree -----------------------------------------------------------------------------

void TWyborFormularzyForm::ResetFormsTree()
{
    // The items go first because they hold raw pointers to the nodes freed on the next line. The
    // next UpdateFormsTreeView then builds a new tree.
    TreeView->clear();
    FSectionFormsTree.reset();
}

std::unique_ptr<model::TSectionFormsTreeNode> TWyborFormularzyForm::CreateFormsTree(bool& ANotOffLine)
{
    const platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> manager = GetFormsManager();
    const platform::IntfPtr<interfaces::IFormCatalogueAccess> catalogue = store::FormCatalogueAccess(manager.Get());
    return model::CreateSectionFormsTree(catalogue.Get(), platform::Today(), ANotOffLine);
}

void TWyborFormularzyForm::UpdateFormsTreeView()
{
    // The nodes are built once and kept until ResetFormsTree. Later calls only create the widget
    // items again, so changes in the catalogue do not show before a reset.
    if (!FSectionFormsTree) {
        bool notOffLine = false;
        FSectionFormsTree = CreateFormsTree(notOffLine);
        FNotOffLine = notOffLine;
    }
    {
        // With signals blocked, selecting the first item below does not start the refill timer.
        const QSignalBlocker blocker(TreeView);
        TreeView->setUpdatesEnabled(false);
        TreeView->clear();
        c_offlineOnly->setVisible(FNotOffLine);
        if (FSectionFormsTree) {
            // The root node has no item of its own: its children become the top level of the
            // widget, and AddTreeNodes adds everything below them.
            for (int i = 0; i < FSectionFormsTree->NodeCount(); ++i) {
                const model::TSectionFormsTreeNode* node = FSectionFormsTree->GetNodes(i);
                auto* item = new QTreeWidgetItem(TreeView, {node->Value().Section});
                item->setData(0, kTreeNodeRole, QVariant::fromValue(quintptr(node)));
                AddTreeNodes(item, node);
            }
        }
        if (QTreeWidgetItem* first = TreeView->topLevelItem(0))
            first->setExpanded(true);
        TreeView->setUpdatesEnabled(true);
        // Clearing the tree earlier, as SetFormsList does, may have started the timer. That refill
        // is dropped, since both callers fill the list themselves right after this method.
        EditFindTimer.stop();
        TreeView->setCurrentItem(TreeView->topLevelItem(0));
    }
}

void TWyborFormularzyForm::AddTreeNodes(QTreeWidgetItem* Parent, const model::TSectionFormsTreeNode* Node)
{
    for (int i = 0; i < Node->NodeCount(); ++i) {
        const model::TSectionFormsTreeNode* child = Node->GetNodes(i);
        auto* item = new QTreeWidgetItem(Parent, {child->Value().Section});
        item->setData(0, kTreeNodeRole, QVariant::fromValue(quintptr(child)));
        AddTreeNodes(item, child);
    }
}

QString TWyborFormularzyForm::NodePath(QTreeWidgetItem* Item) const
{
    if (!Item)
        return QString();
    QTreeWidgetItem* parent = Item->parent();
    // The top-level name is left out of deeper paths. With C under B under the top item A, C gives
    // "B / C", B gives "B" and A gives "A".
    if (!parent || !parent->parent())
        return Item->text(0);
    return NodePath(parent) + QStringLiteral(" / ") + Item->text(0);
}

// --- The list -------------------------------------------------------------------------------

void TWyborFormularzyForm::RestartRefill()
{
    EditFindTimer.stop();
    EditFindTimer.start();
}

void TWyborFormularzyForm::EditFindChange(const QString& Text)
{
    // A text of blanks only is wiped. clear() emits textChanged again, so the nested call deals
    // with the empty text and this one has nothing left to do.
    if (!Text.isEmpty() && Text.trimmed().isEmpty()) {
        EditFind->clear();
        return;
    }
    const QString trimmed = Text.trimmed();
    // Blanks at either end do not change the search, so typing one after a word causes no refill.
    if (trimmed == LastEditFindText)
        return;
    LastEditFindText = trimmed;
    RestartRefill();
}

void TWyborFormularzyForm::EditFindTimerTimer()
{
    EditFindTimer.stop();
    // The chosen form is remembered by symbol before the rows are destroyed. With no row chosen
    // the older symbol stays, so a form that a search has hidden is selected again once the search
    // is cleared.
    const int at = SelectedFormIndex();
    if (at >= 0 && FFormsList && size_t(at) < FFormsList->size() && (*FFormsList)[size_t(at)].FParam)
        LastSelectSymbol = (*FFormsList)[size_t(at)].FParam->Symbol();
    UpdateFormsListBox();
}

bool TWyborFormularzyForm::PassesFilters(const TRFormsList& Entry, const QString& Key) const
{
    // This check comes first because the lines below and the callers, once the entry has passed,
    // use FParam without testing it.
    if (!Entry.FParam)
        return false;
    if (c_offlineOnly->isChecked() && !Entry.FParam->OffLine())
        return false;
    // Key must already come from MakeSearchKey. The title goes through the same reduction and may
    // match anywhere: "vat 7" becomes "VAT7" and is found in "VAT722".
    return Key.isEmpty() || MakeSearchKey(Entry.FParam->Title()).contains(Key);
}

void TWyborFormularzyForm::AddListItem(int Index, const TRFormsList& Entry)
{
    // The item gets its index and tick before it joins the list. No itemChanged is sent for them,
    // and the delegate finds the index at the first paint.
    auto* item = new QListWidgetItem(Entry.FParam->Title());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setData(kFormIndexRole, Index);
    item->setCheckState(Entry.Checked ? Qt::Checked : Qt::Unchecked);
    FormsListBox->addItem(item);
}

void TWyborFormularzyForm::UpdateFormsListBox()
{
    QTreeWidgetItem* node = TreeView->currentItem();
    QString caption = NodePath(node);
    const QString find = EditFind->text().trimmed();
    // The caption joins search, section path and switches. The search vat in section B / C with
    // the off-line switch on gives: "vat" B / C, tylko "off-line".
    if (!find.isEmpty())
        caption = u'"' + find + QStringLiteral("\" ") + caption;
    if (c_offlineOnly->isChecked()) {
        QString offLine = c_offlineOnly->text();
        if (!offLine.isEmpty())
            offLine[0] = offLine[0].toLower();
        caption += QStringLiteral(", ") + offLine;
    }
    if (c_Ostatnio->isChecked())
        caption += QStringLiteral(", ostatnio otwierane");
    l_Node->setText(caption);

    FListBoxChangeCheckLock = true;
    FormsListBox->setUpdatesEnabled(false);
    int selectIndex = -1;
    // A failure while filling is logged and goes no further. The rows added so far remain, and the
    // lines after the block still turn painting on again and release the lock.
    try {
        FormsListBox->clearSelection();
        FormsListBox->clear();
        const QString key = MakeSearchKey(find);
        const TFormsList empty;
        const TFormsList& list = FFormsList ? *FFormsList : empty;
        const auto* treeNode = node
            ? reinterpret_cast<const model::TSectionFormsTreeNode*>(node->data(0, kTreeNodeRole).value<quintptr>())
            : nullptr;
        if (treeNode) {
            // The section's forms are matched to list entries by symbol, and this map saves a
            // search through the list for each of them. When a symbol occurs twice the first entry
            // is used, and a form without an entry is not listed.
            QHash<QString, int> symbols;
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].FParam && !symbols.contains(list[i].FParam->Symbol()))
                    symbols.insert(list[i].FParam->Symbol(), int(i));
            const platform::IntfPtr<interfaces::IFormularzeZUV_HistoryList> recent =
                FUserProfile && c_Ostatnio->isChecked() ? FUserProfile->HistoryOpenedForms() : nullptr;
            for (const auto& form : treeNode->Value().FormsParam) {
                if (!form)
                    continue;
                const auto at = symbols.constFind(form->Get_Symbol());
                if (at == symbols.constEnd())
                    continue;
                const TRFormsList& entry = list[size_t(at.value())];
                // FParam needs no test here, since only entries that have one were put into the
                // map.
                if (entry.FParam->HiddenModule() || !PassesFilters(entry, key))
                    continue;
                // The filter by history needs both a profile and the ticked switch. When both are
                // there but the profile returns no history, no form passes.
                if (FUserProfile && c_Ostatnio->isChecked() && (!recent || !recent->Exists(entry.FParam->Symbol())))
                    continue;
                AddListItem(at.value(), entry);
                if (entry.FParam->Symbol() == LastSelectSymbol)
                    selectIndex = at.value();
            }
        } else {
            // Without a current section, for example with an empty tree, the entries are taken
            // straight from the list in its own order and the list box sorts them.
            for (size_t i = 0; i < list.size(); ++i) {
                if (!PassesFilters(list[i], key))
                    continue;
                AddListItem(int(i), list[i]);
                if (list[i].FParam->Symbol() == LastSelectSymbol)
                    selectIndex = int(i);
            }
        }
    } catch (...) {
        platform::LogCurrentException(lcApp(), "filling the forms chooser's list");
    }
    FormsListBox->setUpdatesEnabled(true);
    if (selectIndex >= 0) {
        // The row is looked up only now, because sorting may have moved it while later rows were
        // added. The lock is still held, so selecting it again is not reported to OnSelect.
        for (int row = 0; row < FormsListBox->count(); ++row) {
            if (FormsListBox->item(row)->data(kFormIndexRole).toInt() == selectIndex) {
                FormsListBox->setCurrentRow(row);
                break;
            }
        }
    }
    FListBoxChangeCheckLock = false;
    // The button depends on the forms list itself, not on the rows shown: a search without hits
    // does not bring it up.
    b_Actual1->setVisible((!FFormsList || FFormsList->empty()) && !c_offlineOnly->isChecked());
    PlaceDownloadButton();
}

void TWyborFormularzyForm::CopyChecksToList()
{
    if (!FFormsList)
        return;
    // Only the rows on show are copied. Entries hidden by a search or another section keep their
    // mark, so ticks survive a change of filter.
    for (int row = 0; row < FormsListBox->count(); ++row) {
        const QListWidgetItem* item = FormsListBox->item(row);
        const int at = item->data(kFormIndexRole).toInt();
        if (at >= 0 && size_t(at) < FFormsList->size())
            (*FFormsList)[size_t(at)].Checked = item->checkState() == Qt::Checked;
    }
}

void TWyborFormularzyForm::ListItemChanged(QListWidgetItem*)
{
    if (FListBoxChangeCheckLock)
        return;
    CopyChecksToList();
    if (OnSelect)
        OnSelect(this);
}

void TWyborFormularzyForm::ClearChecks()
{
    // The previous state of the lock is put back instead of false, so the method can also be
    // called while the lock is held. Under the lock only the shown ticks change, and the marks in
    // the forms list stay as they are.
    const bool locked = FListBoxChangeCheckLock;
    FListBoxChangeCheckLock = true;
    for (int row = 0; row < FormsListBox->count(); ++row)
        FormsListBox->item(row)->setCheckState(Qt::Unchecked);
    FListBoxChangeCheckLock = locked;
}

void TWyborFormularzyForm::CheckSelected(bool ACheck)
{
    QListWidgetItem* item = FormsListBox->currentItem();
    const int at = item && item->isSelected() ? item->data(kFormIndexRole).toInt() : -1;
    if (at < 0 || !FFormsList || size_t(at) >= FFormsList->size())
        return;
    // The entry and its row are changed together under the lock. ListItemChanged then stays quiet,
    // and the owner gets one OnSelect for the whole step.
    FListBoxChangeCheckLock = true;
    (*FFormsList)[size_t(at)].Checked = ACheck;
    item->setCheckState(ACheck ? Qt::Checked : Qt::Unchecked);
    FListBoxChangeCheckLock = false;
    if (OnSelect)
        OnSelect(this);
}

void TWyborFormularzyForm::ListDoubleClicked(QListWidgetItem* Item)
{
    if (!Item || !Item->isSelected() || !(Item->flags() & Qt::ItemIsEnabled))
        return;
    // A double click ticks and never unticks, so the form is surely marked when OK is reported. In
    // child mode OK is hidden, and ticking is all that happens.
    CheckSelected(true);
    if (!FIsChildMode)
        OKButton->click();
}

void TWyborFormularzyForm::ClearFilter()
{
    FormsListBox->clearSelection();
    FormsListBox->setCurrentItem(nullptr);
    // Without this the refill below would select the last chosen form again.
    LastSelectSymbol.clear();
    LastEditFindText.clear();
    {
        // The signal is blocked so that emptying the field does not start the timer.
        // EditFindChange does not run then, which is why LastEditFindText is emptied by hand
        // above: otherwise pasting the same search again would look unchanged and be ignored.
        const QSignalBlocker blocker(EditFind);
        EditFind->clear();
    }
    c_offlineOnly->setChecked(false);
    StyleSwitch(c_offlineOnly);
    {
        const QSignalBlocker blocker(TreeView);
        TreeView->setCurrentItem(TreeView->topLevelItem(0));
    }
    // The marks are cleared in the whole list, including entries not shown, and before the refill,
    // because new rows take their ticks from here.
    if (FFormsList)
        for (TRFormsList& entry : *FFormsList)
            entry.Checked = false;
    // The list is filled at once on the next line, so a refill still waiting would only repeat the
    // work.
    EditFindTimer.stop();
    UpdateFormsListBox();
    if (OnSelect)
        OnSelect(this);
}

bool TWyborFormularzyForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == EditFind && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        switch (key->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Up:
        case Qt::Key_Down:
            // The focus stays in the search field while these keys move through the list. With
            // Shift they keep their usual meaning in the field, such as selecting text.
            if (!shift) {
                // The list gets a copy of its own, handled before sendEvent returns, so it can
                // live on the stack. Returning true keeps the search field from acting on the same
                // key.
                QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
                QCoreApplication::sendEvent(FormsListBox, &copy);
                return true;
            }
            break;
        case Qt::Key_Space:
            // With a row chosen, Space flips its tick instead of typing. With none chosen it falls
            // through and types a blank as usual.
            if (!shift && SelectedFormIndex() >= 0) {
                const QListWidgetItem* item = FormsListBox->currentItem();
                CheckSelected(item->checkState() != Qt::Checked);
                return true;
            }
            // Shift with Space is the way to type a blank while a row is chosen.
            if (shift) {
                EditFind->insert(QStringLiteral(" "));
                return true;
            }
            break;
        default:
            break;
        }
    } else if (Watched == EditFind && FIsChildMode && Event->type() == QEvent::FocusIn) {
        QPalette yellow = EditFind->palette();
        yellow.setColor(QPalette::Base, Qt::yellow);
        EditFind->setPalette(yellow);
    } else if (Watched == EditFind && FIsChildMode && Event->type() == QEvent::FocusOut) {
        EditFind->setPalette(QPalette());
    } else if (Watched == FormsListBox && Event->type() == QEvent::KeyPress
               && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Space) {
        if (const QListWidgetItem* item = FormsListBox->currentItem(); item && item->isSelected())
            CheckSelected(item->checkState() != Qt::Checked);
        // The key is consumed even when no row is chosen. Passed on, the list's own handling of
        // Space would flip the tick a second time and undo the change.
        return true;
    } else if (Watched == TreeView && (Event->type() == QEvent::FocusIn || Event->type() == QEvent::FocusOut)) {
        QFont font = l_Node->font();
        // The caption is plain while the tree has the focus and bold otherwise.
        font.setBold(Event->type() == QEvent::FocusOut);
        l_Node->setFont(font);
    }
    return QDialog::eventFilter(Watched, Event);
}

// --- Dates ---------------------------------------------------------------------------------

void TWyborFormularzyForm::UpdateEDataDok(bool Allways)
{
    const platform::TDateTime today = platform::Today();
    const platform::TDateTime current = platform::FromQDate(e_DataDok->date());
    switch (cbDataDok->currentIndex()) {
    case dd_PoprzedniMiesiac: {
        const platform::TDateTime wanted = platform::IncMonth(today, -1);
        // Unless Allways is set, a date whose month number already fits is left alone, so the day
        // picked by the user stays. With today 15 May, the choice of the previous month keeps 3
        // April but turns 3 May into a day in April.
        if (Allways || platform::MonthOf(current) != platform::MonthOf(wanted))
            e_DataDok->setDate(ToDate(wanted));
        break;
    }
    case dd_PoprzedniKwartal: {
        const platform::TDateTime wanted = platform::IncMonth(today, -3);
        // The quarter is compared in the same way. With today 15 May the wanted date is 15
        // February, so 20 January stays, being in quarter 1 too.
        if (Allways || QuarterOf(current) != QuarterOf(wanted))
            e_DataDok->setDate(ToDate(wanted));
        break;
    }
    case dd_BiezacyMiesiac:
        if (Allways || platform::MonthOf(current) != platform::MonthOf(today))
            e_DataDok->setDate(ToDate(today));
        break;
    case dd_Dzisiaj:
        e_DataDok->setDate(ToDate(today));
        break;
    // A free date, or no choice at all, leaves the editor as it is.
    default:
        break;
    }
}

void TWyborFormularzyForm::UpdateCBDataDok()
{
    const platform::TDateTime today = platform::Today();
    const platform::TDateTime date = platform::FromQDate(e_DataDok->date());
    int choice = dd_DowolnaData;
    // The tests run from the narrowest period to the widest, since today also lies in the current
    // month. With today 15 May, 3 May gives the current month, 10 April the previous month, 20
    // January the previous quarter and 20 June a free date.
    if (platform::DateOf(date) == platform::DateOf(today))
        choice = dd_Dzisiaj;
    else if (platform::MonthOf(date) == platform::MonthOf(today))
        choice = dd_BiezacyMiesiac;
    else if (platform::MonthOf(date) == platform::MonthOf(platform::IncMonth(today, -1)))
        choice = dd_PoprzedniMiesiac;
    else if (QuarterOf(date) == QuarterOf(platform::IncMonth(today, -3)))
        choice = dd_PoprzedniKwartal;
    const QSignalBlocker blocker(cbDataDok);
    cbDataDok->setCurrentIndex(choice);
}

} // namespace app
