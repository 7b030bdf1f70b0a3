/*
 * Lets the user pick stored documents to open, to reuse as new ones or to delete. The database
 * index supplies lines of the form "ID=name" for a date range and the ticked forms;
 * UpdateDatasListBox filters them by search text and hands them to a sorted, checkable list. The
 * ticks live in FSelectedDataID, which the main list reads directly and from which
 * UpdateAllChecked rebuilds the bottom list. Filter changes only restart EditFindTimer, whose
 * timeout runs both refills. Results leave through OnUserAction and DatasList, and the forms
 * chooser borrowed in showEvent is given back on closing.
 */
#include "app/dialogs/wybordanychform.h"

#include "core/lists/stringlistintf.h"
#include "abi/widestring.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/text.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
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
#include <cstring>

namespace app {

namespace {

// Items of the bottom list carry their document's ID under this role, because their visible text
// is only a name and cannot lead back to the document.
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
    // A non-zero result is a failure and gives an empty list, the same as a null list; callers
    // cannot tell either from an index without documents.
    if (List->Count(&count) != 0)
        return items;
    for (int32_t i = 0; i < count; ++i) {
        interfaces::WideStrHolder text;
        List->GetStrings(i, text.Receive());
        items.append(QString::fromUtf16(text.Get(), text.Length()));
    }
    return items;
}

// The ID ends at the first "=", so "17=A=B" has the ID "17" and the name "A=B". A line without "="
// is all ID and has no name. Both this and WdNameOf return views into Line, which must outlive
// them.
QStringView WdIDOf(const QString& Line)
{
    const qsizetype eq = Line.indexOf(u'=');
    return eq < 0 ? QStringView(Line) : QStringView(Line).left(eq);
}

QStringView WdNameOf(const QString& Line)
{
    const qsizetype eq = Line.indexOf(u'=');
    return eq < 0 ? QStringView() : QStringView(Line).mid(eq + 1);
}

// Plain comparison by code units, the same order as QString's own "<" used in Select. IsSelected
// searches by it, so the two must stay in step or the binary search misses IDs that are present.
bool WdLess(QStringView A, QStringView B)
{
    return A.compare(B) < 0;
}

// The order of sorted lists (platform::AnsiCompareText): code points compared by
// their simple case folding. An equal start folds equally and ASCII folds as A-Z to
// a-z, so only what follows the first other character goes through the full folding:
// names of one office share long starts, and folding them whole made sorting tens of
// thousands of them the slowest part of a refill.
int WdCompareShown(QStringView A, QStringView B)
{
    const qsizetype n = std::min(A.size(), B.size());
    qsizetype i = 0;
    // Four units at a time over the equal start.
    for (uint64_t a = 0, b = 0; i + 4 <= n; i += 4) {
        // Copying into integers compares eight bytes at once without needing aligned text. With a
        // common length of 10 the blocks start at 0 and 4, and the last two units are left to the
        // next loop. A difference stops the loop with i at the start of its block, so that loop
        // finds the exact place.
        std::memcpy(&a, A.utf16() + i, sizeof a);
        std::memcpy(&b, B.utf16() + i, sizeof b);
        if (a != b)
            break;
    }
    for (; i < n; ++i) {
        char16_t a = A[i].unicode();
        char16_t b = B[i].unicode();
        if (a == b)
            continue;
        // Outside ASCII the simple A-Z rule no longer holds; the rest goes through the full
        // folding below.
        if (a >= 0x80 || b >= 0x80)
            break;
        // Both units are brought to lower case before they decide: "PIT-37" and "pit-36" pass as
        // equal up to the last digit, where "7" against "6" gives 1.
        if (a >= u'A' && a <= u'Z')
            a += u'a' - u'A';
        if (b >= u'A' && b <= u'Z')
            b += u'a' - u'A';
        if (a != b)
            return a < b ? -1 : 1;
    }
    // One text is the start of the other, apart from ASCII case, so the shorter one comes first
    // and equal lengths mean equal texts.
    if (i == n)
        return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
    // If the texts part inside a surrogate pair, the step back hands the whole pair to the folding
    // instead of a lone second half.
    if (i > 0 && A[i - 1].isHighSurrogate())
        --i;
    return platform::AnsiCompareText(A.mid(i), B.mid(i));
}

// Stands for "no upper limit": DateBounds sets it in the from-file mode, and the caption leaves
// out an end date that is not earlier than this.
platform::TDateTime WdYearEnd()
{
    return platform::EncodeDate(2999, 1, 1);
}

} // namespace

// --- The list of documents ------------------------------------------------------------------

// The rows of the list: index lines of the chooser's listed names, sorted by the text
// shown. A row keeps its own text only when it is not the line's name (a document
// stored without one).
class TDatasListModel : public QAbstractListModel
{
public:
    struct TRow
    {
        // Position in the model's FLines, not in the shown order. It stays valid through sorting,
        // and the document's ID is found through it.
        int line = 0;
        QString title;
        QStringView name; // the line's name, kept by the model's copy of the lines
    };

    explicit TDatasListModel(TWyborDanychForm* Form, QObject* Parent) : QAbstractListModel(Parent), FForm(Form) { }

    int rowCount(const QModelIndex& Parent = QModelIndex()) const override
    {
        return Parent.isValid() ? 0 : int(FRows.size());
    }
    // The tick is not stored in the row: it is looked up in the form's selection at each request,
    // so the model cannot disagree with FSelectedDataID.
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (!Index.isValid() || Index.row() >= int(FRows.size()))
            return {};
        switch (Role) {
        case Qt::DisplayRole:
            return Text(Index.row());
        case Qt::CheckStateRole:
            return FForm->IsSelected(DocID(Index.row())) ? Qt::Checked : Qt::Unchecked;
        default:
            return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex& Index) const override
    {
        return QAbstractListModel::flags(Index) | Qt::ItemIsUserCheckable;
    }
    // The change goes to the form, which updates its selection and then calls SelectionChanged to
    // repaint the marks; nothing is written here. True is returned even while the form ignores
    // changes during a refill.
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override
    {
        if (Role != Qt::CheckStateRole || !Index.isValid() || Index.row() >= int(FRows.size()))
            return false;
        FForm->MarkChanged(Index.row(), Value.toInt() == Qt::Checked);
        return true;
    }

    // The rows in the order the list shows them: by text in the order of sorted
    // lists, equal texts in the index's order.
    void Reset(const QStringList& Lines, std::vector<TRow> Rows)
    {
        // The order matters: row names are views into the strings of FLines, so FLines must be in
        // place before they are set and must not be modified afterwards. Rows arrive in index
        // order, and the stable sort keeps that order among equal texts.
        beginResetModel();
        FLines = Lines;
        FRows = std::move(Rows);
        for (TRow& row : FRows)
            row.name = WdNameOf(FLines.at(row.line));
        std::stable_sort(FRows.begin(), FRows.end(),
                         [this](const TRow& A, const TRow& B) { return WdCompareShown(Shown(A), Shown(B)) < 0; });
        endResetModel();
    }
    // The marks follow the selection.
    void SelectionChanged()
    {
        // An empty model has no first or last index to report, so nothing is emitted for it.
        if (!FRows.empty())
            emit dataChanged(index(0), index(int(FRows.size()) - 1), {Qt::CheckStateRole});
    }
    // Gives -1 when the line was filtered out and has no row.
    int RowOfLine(int Line) const
    {
        for (size_t row = 0; row < FRows.size(); ++row)
            if (FRows[row].line == Line)
                return int(row);
        return -1;
    }
    QString Text(int Row) const { return Shown(FRows[size_t(Row)]).toString(); }
    QStringView DocID(int Row) const { return WdIDOf(FLines.at(FRows[size_t(Row)].line)); }

private:
    QStringView Shown(const TRow& Row) const { return Row.title.isEmpty() ? Row.name : QStringView(Row.title); }

    TWyborDanychForm* FForm;
    QStringList FLines;
    std::vector<TRow> FRows;
};

TDatasListView::TDatasListView(TWyborDanychForm* Form, QWidget* Parent)
    : QListView(Parent), FModel(new TDatasListModel(Form, this))
{
    setModel(FModel);
    // Lets the view measure one item and use its size for the others, which matters with tens of
    // thousands of rows.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

int TDatasListView::count() const
{
    return FModel->rowCount();
}

QString TDatasListView::text(int Row) const
{
    // The view's row methods accept any number and answer an invalid one with an empty or neutral
    // value. The model's Text and DocID index their rows unchecked, so this test has to come
    // first.
    return Row >= 0 && Row < count() ? FModel->Text(Row) : QString();
}

QString TDatasListView::DocID(int Row) const
{
    return Row >= 0 && Row < count() ? FModel->DocID(Row).toString() : QString();
}

bool TDatasListView::IsChecked(int Row) const
{
    return Row >= 0 && Row < count() && FModel->data(FModel->index(Row), Qt::CheckStateRole).toInt() == Qt::Checked;
}

void TDatasListView::SetChecked(int Row, bool On)
{
    // Goes through the model's setData, so a tick set by the keyboard takes the same way through
    // MarkChanged as a mouse click.
    if (Row >= 0 && Row < count())
        FModel->setData(FModel->index(Row), On ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

int TDatasListView::currentRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void TDatasListView::setCurrentRow(int Row)
{
    // Any row outside the list, such as the -1 that RowOfLine may return, clears the current row.
    setCurrentIndex(Row >= 0 && Row < count() ? FModel->index(Row) : QModelIndex());
}

int TDatasListView::FindRow(const QString& Text) const
{
    // Compares the whole shown text, case included, and returns the first match in display order.
    for (int row = 0; row < count(); ++row)
        if (FModel->Text(row) == Text)
            return row;
    return -1;
}

// --- The window -----------------------------------------------------------------------------

TWyborDanychForm::TWyborDanychForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("WyborDanychForm"));
    // The widgets must exist before UpdateButtons, which uses them without null checks.
    BuildForm();
    // Each start begins the 250 ms anew, so a run of keystrokes or filter clicks causes one
    // refill, a quarter of a second after the last of them.
    EditFindTimer.setSingleShot(true);
    EditFindTimer.setInterval(250);
    connect(&EditFindTimer, &QTimer::timeout, this, [this] { EditFindTimerTimer(); });
    UpdateButtons();
}

TWyborDanychForm::~TWyborDanychForm()
{
    // The forms chooser belongs to the main window: it must not go down with this one.
    if (FWyborFormularzyForm && FWyborFormularzyForm->IsChildMode()) {
        // FinishClose normally hands the chooser back and clears the pointer. This covers a window
        // destroyed without having been closed: the handlers set in showEvent capture this window
        // and must not stay behind.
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

    // Host for the borrowed forms chooser; showEvent hides it when there is none.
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
    // These two boxes stay hidden and only hold the download flags, which OKClick copies from the
    // forms chooser and the getters below read.
    c_DownloadMissing->hide();
    c_DownloadCurrent->hide();
    b_Actual = new QPushButton(QStringLiteral("Aktualizuj"), pTop);
    b_Actual->setObjectName(QStringLiteral("b_Actual"));
    b_Actual->hide();
    p_Mid = new QWidget(pTop);
    p_Mid->setObjectName(QStringLiteral("p_Mid"));
    b_Kontekst = new QPushButton(QStringLiteral("&Kontekst:"), p_Mid);
    b_Kontekst->setObjectName(QStringLiteral("b_Kontekst"));
    p_Mid->hide();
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
    // Each year is stored as item data. DateBounds goes by position: 0 is the last twelve months,
    // 1 is all years, and from 2 on the data is read, so a new entry in front would shift these
    // meanings.
    for (int year = platform::YearOf(platform::Now()); year >= 1994; --year)
        cb_lata->addItem(QString::number(year), year);
    // Adding the first entry selected it; the box starts empty instead, and DateBoxToggled picks
    // entry 0 once the year box is ticked.
    cb_lata->setCurrentIndex(-1);
    for (QCheckBox* box : {c_dzisiaj, c_tydzien, c_mies, c_rok})
        dateRow->addWidget(box);
    dateRow->addWidget(cb_lata);
    dateRow->addWidget(c_Ostatnio);
    dateRow->addSpacing(12);
    dateRow->addWidget(new QLabel(QStringLiteral("wg daty:"), p_Bottom));
    rb_datautworzenia = new QRadioButton(QStringLiteral("utworzenia"), p_Bottom);
    rb_datamodyfikacji = new QRadioButton(QStringLiteral("modyfikacji"), p_Bottom);
    // Set before the signals are connected further down, so building the window starts no refill.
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
    DatasListBox = new TDatasListView(this, listSplitter);
    DatasListBox->setObjectName(QStringLiteral("DatasListBox"));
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
        // Connected to triggered, which setChecked does not emit. UpdateButtons can therefore tick
        // the action of the current mode without calling SetOpenMode again.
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

    // The argument tells the two buttons apart: only the upper one refuses an empty selection and
    // may add the highlighted row.
    connect(OKButton, &QPushButton::clicked, this, [this] { OKClick(true); });
    connect(OKButton2, &QPushButton::clicked, this, [this] { OKClick(false); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // The flag tells the caller why the window closed; showEvent resets it, so it holds for this
    // showing only.
    connect(b_Actual, &QPushButton::clicked, this, [this] {
        FUpdateFormListNow = true;
        done(QDialog::Rejected);
    });
    connect(ButtonNew, &QPushButton::clicked, this, [this] {
        if (OnUserAction)
            OnUserAction(this, ua_OpenListForms);
    });
    for (QCheckBox* box : {c_dzisiaj, c_tydzien, c_mies, c_rok, c_Ostatnio})
        connect(box, &QCheckBox::toggled, this, [this, box](bool On) { DateBoxToggled(box, On); });
    // activated comes only from the user, not from setCurrentIndex in code. Ticking the year box
    // already leads to FilterChanged through DateBoxToggled, hence the two branches.
    connect(cb_lata, &QComboBox::activated, this, [this](int) {
        if (!c_rok->isChecked())
            c_rok->setChecked(true);
        else
            FilterChanged();
    });
    // When one radio button goes on, the other goes off and both emit toggled; reacting only to
    // the one switched on gives a single refresh.
    connect(rb_datautworzenia, &QRadioButton::toggled, this, [this](bool On) {
        if (On)
            FilterChanged();
    });
    connect(rb_datamodyfikacji, &QRadioButton::toggled, this, [this](bool On) {
        if (On)
            FilterChanged();
    });
    connect(EditFind, &QLineEdit::textChanged, this, [this](const QString& Text) { EditFindChange(Text); });
    // The selection model belongs to the model set in the view's constructor. Setting another
    // model on the view would leave this connection on the old one.
    connect(DatasListBox->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateButtons(); });
    connect(DatasListBox, &QListView::doubleClicked, this,
            [this](const QModelIndex& Index) { ListDoubleClicked(Index); });
    connect(lbAllChecked, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* Item) { AllCheckedItemChanged(Item); });
    EditFind->installEventFilter(this);
}

// --- Selection ------------------------------------------------------------------------------

bool TWyborDanychForm::IsSelected(QStringView ID) const
{
    // Relies on the list being sorted, which Select maintains. It is called for each painted row,
    // so a linear search would be felt with a large selection.
    return std::binary_search(FSelectedDataID.cbegin(), FSelectedDataID.cend(), ID, WdLess);
}

void TWyborDanychForm::Select(const QString& ID, bool On)
{
    // Keeps the IDs sorted and free of duplicates: selecting a present ID or removing an absent
    // one does nothing. The order is that of text, not of numbers: "15" goes between "12" and "7".
    const auto at = std::lower_bound(FSelectedDataID.begin(), FSelectedDataID.end(), ID);
    const bool present = at != FSelectedDataID.end() && *at == ID;
    if (On && !present)
        FSelectedDataID.insert(at, ID);
    else if (!On && present)
        FSelectedDataID.erase(at);
}

void TWyborDanychForm::ClearSelection()
{
    // Repaints the ticks of the main list only; callers that need the bottom list emptied as well
    // call UpdateAllChecked afterwards.
    FSelectedDataID.clear();
    DatasListBox->Model()->SelectionChanged();
}

void TWyborDanychForm::SetDatasList(const TDatasList& Value)
{
    // Emptying the rows also makes the next showEvent do a full refill, since it keeps a list that
    // still has rows. A visible window is refilled at once below.
    DatasListBox->Model()->Reset({}, {});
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
    // Documents handed in keep their place and report whether they are still ticked; other ticked
    // ones are appended. With A and B handed in and A and C ticked, the result is A ticked, B not
    // ticked, C ticked.
    TDatasList result = FExtDatasList;
    QStringList rest = FSelectedDataID;
    for (TRDatasList& item : result) {
        item.Checked = IsSelected(item.DocID);
        rest.removeAll(item.DocID);
    }
    // What is left was not handed in. It is walked backwards, so the added documents come in
    // descending order of ID.
    for (auto id = rest.crbegin(); id != rest.crend(); ++id)
        result.push_back({*id, true});
    return result;
}

void TWyborDanychForm::MarkChanged(int Row, bool On)
{
    // UpdateDatasListBox holds this lock while it replaces the rows, so that nothing happening
    // during the refill alters the selection.
    if (FListBoxChangeCheckLock)
        return;
    Select(DatasListBox->DocID(Row), On);
    DatasListBox->Model()->SelectionChanged();
    UpdateAllChecked();
}

void TWyborDanychForm::ListDoubleClicked(const QModelIndex& Index)
{
    if (!Index.isValid() || !(Index.flags() & Qt::ItemIsEnabled))
        return;
    DatasListBox->setCurrentRow(Index.row());
    // A double click adds the document and does not take an existing tick away, then confirms as
    // the upper button does.
    Select(DatasListBox->DocID(Index.row()), true);
    DatasListBox->Model()->SelectionChanged();
    OKClick(true);
    // After a normal confirmation the window is closed and needs no refresh; in the delete mode it
    // stays open.
    if (isVisible())
        UpdateAllChecked();
}

void TWyborDanychForm::AllCheckedItemChanged(QListWidgetItem* Item)
{
    // Entries of this list are ticked from the start, so only unticking matters. The lock filters
    // out the change signals that UpdateAllChecked itself causes while filling the list.
    if (FUpdateAllCheckedLock || !Item || Item->checkState() == Qt::Checked)
        return;
    Select(Item->data(kIDRole).toString(), false);
    DatasListBox->Model()->SelectionChanged();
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
        // Choosing the delete mode again while already in it does not come here and keeps the
        // ticks made so far.
        ClearSelection();
        UpdateAllChecked();
    }
    FOpenMode = Value;
    UpdateButtons();
}

void TWyborDanychForm::SetMode(TWyborDanychMode Value)
{
    // Outside the normal mode deleting and the recently opened filter are switched off, and
    // UpdateButtons hides the whole date row.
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
    // Indexed by FOpenMode, so the order must match the values of TOpenMode counted from 0; a new
    // mode needs its action at the matching place.
    QAction* items[] = {pmOpen, pmOpenAs, pmOpenAsOnlyDataLinks, pmOpenNew, pmDelete};
    items[FOpenMode]->setChecked(true);
    OKButton->setText(ButtonCaption(FOpenMode));
    OKButton2->setText(ButtonCaption(FOpenMode));
    setWindowTitle(DataArea() + WindowCaption(FOpenMode));
    // A highlighted row is enough to enable the button; OKClick checks what is really selected.
    OKButton->setEnabled(!FSelectedDataID.isEmpty() || DatasListBox->currentRow() >= 0);
    p_Bottom->setVisible(FMode == wdm_normal);
}

// --- Filters --------------------------------------------------------------------------------

void TWyborDanychForm::DateBounds(platform::TDateTime& From, platform::TDateTime& To, uint8_t& Kind) const
{
    // Kind is 1 for the creation date and 2 for the modification date. A bound left at 0 means
    // that none was set.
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
        // Entry 0 and an empty box both give the last twelve months. Entry 1, all years, matches
        // neither branch and leaves both bounds 0.
        if (choice <= 0) {
            From = platform::IncMonth(today, -12);
            To = now;
        } else if (choice > 1) {
            const int year = cb_lata->itemData(choice).toInt();
            // The range runs to the first day of the following year: 2020 gives 1 January 2020 to
            // 1 January 2021.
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
        // Dates count in days, so this is midnight of yesterday: two calendar days, today
        // included.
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
                // Without the blocker each unticked box would come back into this method and start
                // a refresh of its own. Because the handler does not run for it, its bold font is
                // taken back by hand.
                const QSignalBlocker block(other);
                other->setChecked(false);
                QFont regular = other->font();
                regular.setBold(false);
                other->setFont(regular);
            }
        // Remembered so that showEvent can tick the same box again; unticking a box does not clear
        // it.
        Last_Checkbox = Box;
        if (Box == c_rok && cb_lata->currentIndex() < 0)
            cb_lata->setCurrentIndex(0);
    }
    FilterChanged();
}

void TWyborDanychForm::FilterChanged()
{
    // The cached names were fetched for the old date bounds. A change of the search text alone
    // does not come here, since it filters the same names and needs no new fetch.
    FAllDataNamesValid = false;
    if (isVisible())
        EditFind->setFocus();
    EditFindTimer.start();
}

void TWyborDanychForm::EditFindChange(const QString& Text)
{
    const QString trimmed = Text.trimmed();
    if (trimmed.isEmpty() && !Text.isEmpty()) {
        // Text of nothing but spaces is replaced by an empty one. setText emits textChanged again,
        // and that second call does the rest.
        EditFind->setText(QString());
        return;
    }
    // Comparing trimmed texts means that a space typed at the end does not start a refill.
    if (trimmed != LastEditFindText) {
        LastEditFindText = trimmed;
        EditFindTimer.start();
    }
}

void TWyborDanychForm::EditFindTimerTimer()
{
    EditFindTimer.stop();
    // The flag is off after a refill that found no index, so the timer does not keep asking.
    // UpdateDatasListBox called directly still tries and raises the flag again on success.
    if (FEditFindTimerEnabled && UpdateDatasListBox())
        UpdateAllChecked();
}

// --- Refills --------------------------------------------------------------------------------

platform::IntfPtr<interfaces::IFormularzeZUV_DataFileIndex> TWyborDanychForm::Index() const
{
    // A missing callback, a missing manager and a standard exception all end as a null index,
    // which the refill methods report as false.
    const auto manager = GetDBManager ? GetDBManager() : nullptr;
    if (!manager)
        return {};
    try {
        return manager->GetDataFileIndex(QString(), FMode == wdm_fromFile ? QStringLiteral("*") : QString());
    } catch (const std::exception&) {
        return {};
    }
}

platform::IntfPtr<interfaces::IFormularzeZUV_DBManagerAdv> TWyborDanychForm::MultiFileDatabase() const
{
    // Null when the manager does not offer the interface for several files. The file methods below
    // then do nothing, and DBFileName is empty.
    const auto manager = GetDBManager ? GetDBManager() : nullptr;
    return manager ? manager.Query<interfaces::IFormularzeZUV_DBManagerAdv>() : nullptr;
}

QString TWyborDanychForm::DBFileName() const
{
    const auto files = MultiFileDatabase();
    return files ? files->GetCurrentFileName() : QString();
}

void TWyborDanychForm::SetDBFileName(const QString& Value)
{
    const auto files = MultiFileDatabase();
    if (!files)
        return;
    files->SetCurrentFileName(Value);
    b_Kontekst->setText(Value);
    // Only marks the cached names as belonging to another file; the caller has to start the
    // refill, as showEvent does.
    FAllDataNamesValid = false;
}

void TWyborDanychForm::ChooseDBFile()
{
    if (!MultiFileDatabase())
        return;
    const QString current = DBFileName();
    QStringList files;
    if (!platform::UIServices().OpenFileDialog(
            QStringLiteral("Wybierz plik z danymi druków."), QStringLiteral("Plik programu FENDO ZUV|*.FENDZUV"),
            current.isEmpty() ? QString() : QFileInfo(current).absolutePath(), false, files)
        || files.isEmpty())
        return;
    QString chosen = files.first();
    // A name typed without its extension means the store of that name.
    const QString store = chosen + QStringLiteral(".FENDZUV");
    // Typing "dane" picks "dane.FENDZUV" if that file exists and none is called just "dane"; in
    // other cases the name goes on as typed.
    if (QFileInfo(chosen).suffix().isEmpty() && !QFileInfo::exists(chosen) && QFileInfo::exists(store))
        chosen = store;
    SetDBFileName(chosen);
}

bool TWyborDanychForm::FetchAllDataNames(interfaces::IFormularzeZUV_DataFileIndex* AIndex)
{
    // Caches the names of all forms within the current date bounds for both lists. Whatever
    // changes the bounds, the file or the stored documents must clear FAllDataNamesValid, or old
    // names are shown. AIndex must not be null.
    if (!FAllDataNamesValid) {
        platform::TDateTime from = 0, to = 0;
        uint8_t kind = 1;
        DateBounds(from, to, kind);
        FAllDataNames = WdLines(AIndex->GetDocsNames({}, from, to, kind, 0));
        FAllDataNamesValid = true;
    }
    return true;
}

QString TWyborDanychForm::ShownName(interfaces::IFormularzeZUV_DataFileIndex* AIndex, const QString& Line)
{
    // An empty result means that the line's own name is to be shown. Only a document without a
    // name gets the short title of its form, found through the form's symbol.
    const QStringView name = WdNameOf(Line);
    if (!name.isEmpty() || !AIndex)
        return QString();
    // The titles are fetched at the first nameless document and kept until FinishClose clears
    // them, so a long list does not ask for them row by row.
    if (!FShortTitlesValid) {
        shortTitles.clear();
        for (const QString& title : WdLines(AIndex->GetAllFormShortTitles()))
            shortTitles.insert(WdIDOf(title).toString(), WdNameOf(title).toString());
        FShortTitlesValid = true;
    }
    return shortTitles.value(AIndex->GetFormSymbol(WdIDOf(Line).toString()));
}

bool TWyborDanychForm::UpdateDatasListBox()
{
    // Refills the main list: it collects the ticked forms and date bounds, fetches the lines,
    // drops those failing the search or history filter and builds the caption along the way.
    // Without an index the list ends up empty and the result is false.
    const QString find = EditFind->text().trimmed();
    QString caption = find.isEmpty() ? QString() : u'"' + find + QStringLiteral("\" ");
    FListBoxChangeCheckLock = true;
    // Line numbers change with each fetch, so the current document is remembered by its ID.
    // LastSelectID outlives a refill that hides the document, which becomes current again once the
    // filter lets it through.
    if (DatasListBox->currentRow() >= 0)
        LastSelectID = DatasListBox->DocID(DatasListBox->currentRow());
    // Names are upper-cased and passed through MakeSearchKey below in the same way; both sides
    // have to be prepared alike for the substring test to work.
    const QString key = MakeSearchKey(find.toUpper());
    FEditFindTimerEnabled = false;
    EditFindTimer.stop();
    const auto index = Index();
    std::vector<TDatasListModel::TRow> rows;
    int rememberedLine = -1;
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
        // Without a ticked form the shared cache serves. With some ticked, the index is asked each
        // time and FAllDataNames is left alone, because the bottom list needs names from all
        // forms.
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
        // Stays null without a user profile or when the box is not ticked, and then no document is
        // dropped for lack of history.
        const auto history = FUserProfile && c_Ostatnio->isChecked() ? FUserProfile->HistoryOpenedData() : nullptr;
        rows.reserve(size_t(FDataNames.size()));
        for (int i = 0; i < FDataNames.size(); ++i) {
            const QString& line = FDataNames.at(i);
            QString title = ShownName(index.Get(), line);
            if (!key.isEmpty()
                && !MakeSearchKey((title.isEmpty() ? WdNameOf(line).toString() : title).toUpper()).contains(key))
                continue;
            const QStringView id = WdIDOf(line);
            if (history && !history->Exists(id.toString()))
                continue;
            // The name view is left empty on purpose: Reset fills it from the model's own copy of
            // the lines.
            rows.push_back({i, std::move(title), {}});
            if (!LastSelectID.isEmpty() && id == LastSelectID)
                rememberedLine = i;
        }
    }
    l_Node->setText(caption);
    DatasListBox->Model()->Reset(FDataNames, std::move(rows));
    // The row can be looked up only now, after Reset has sorted the rows. If the document was
    // filtered out, no row becomes current.
    if (rememberedLine >= 0)
        DatasListBox->setCurrentRow(DatasListBox->Model()->RowOfLine(rememberedLine));
    FListBoxChangeCheckLock = false;
    UpdateButtons();
    EditFindTimer.stop();
    return bool(index);
}

bool TWyborDanychForm::UpdateAllChecked()
{
    // Rebuilds the bottom list from the selection and all names in the date bounds, so documents
    // hidden by the search text or the form filter still appear there. A nested call returns true
    // without doing anything.
    if (FUpdateAllCheckedLock)
        return true;
    // Read before clear(), which loses the current row; hiding the panel can take the focus away.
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
                const QStringView id = WdIDOf(line);
                // Driven by the fetched names, not by the selection: a ticked document outside the
                // date bounds gets no entry here but stays selected.
                if (!IsSelected(id))
                    continue;
                const QString title = ShownName(index.Get(), line);
                auto* item = new QListWidgetItem(title.isEmpty() ? WdNameOf(line).toString() : title, lbAllChecked);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Checked);
                item->setData(kIDRole, id.toString());
            }
        if (lbAllChecked->count() > 0) {
            pBottom->show();
            if (hadFocus) {
                // After the last entry is unticked the old row no longer exists: row 3 of four
                // entries becomes row 2 of three.
                lbAllChecked->setCurrentRow(std::min(row, lbAllChecked->count() - 1));
                lbAllChecked->setFocus();
            }
        } else if (hadFocus) {
            // Nothing is left to hold the focus, so the keyboard goes to the search field.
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
            // Called while the delete mode and the ticks still stand, so the handler can read
            // both; the next two lines drop them.
            OnUserAction(this, ua_OkClick);
            SetOpenMode(om_Open);
            ClearSelection();
            // The cached names may still contain the documents just deleted and have to be fetched
            // again.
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
    // Covers a user who only highlighted a row: if the ticks are exactly the documents handed in,
    // the highlighted one is added. With A and B handed in and still ticked and C highlighted, the
    // result is A, B and C. Once the ticks differ from what was handed in, they alone decide.
    if (Top && FSelectedDataID.size() == qsizetype(FExtDatasList.size())) {
        const bool allHandedIn = std::all_of(FExtDatasList.cbegin(), FExtDatasList.cend(),
                                             [this](const TRDatasList& Item) { return IsSelected(Item.DocID); });
        const int current = DatasListBox->currentRow();
        if (allHandedIn && current >= 0) {
            const QString id = DatasListBox->DocID(current);
            const bool handedIn = std::any_of(FExtDatasList.cbegin(), FExtDatasList.cend(),
                                              [&](const TRDatasList& Item) { return Item.DocID == id; });
            if (!handedIn)
                Select(id, true);
        }
    }
    if (OnUserAction)
        OnUserAction(this, ua_OkClick);
    // The handler may already have closed the window, in which case it is not closed a second
    // time.
    if (isVisible())
        done(QDialog::Accepted);
}

void TWyborDanychForm::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // A spontaneous show comes from the window system, for example on restoring a minimized
    // window, and must not reset the filters or the focus.
    if (Event->spontaneous())
        return;
    FClosing = false;
    OKButton->setDefault(true);
    OKButton2->setDefault(true);
    // The first showing starts with the year box. Ticking a box that was off runs DateBoxToggled
    // and so also starts the timer.
    if (Last_Checkbox)
        Last_Checkbox->setChecked(true);
    else
        c_rok->setChecked(true);
    if (FMode == wdm_normal && OnGetWyborFormularzyForm && !FWyborFormularzyForm) {
        FWyborFormularzyForm = OnGetWyborFormularzyForm();
        if (FWyborFormularzyForm) {
            // The chooser's own handler is kept, to be put back by FinishClose or the destructor.
            // Meanwhile a change of forms only restarts the timer of this window.
            FOldOnSelect = FWyborFormularzyForm->OnSelect;
            FWyborFormularzyForm->OnSelect = [this](QObject*) { EditFindTimer.start(); };
            FWyborFormularzyForm->OnNext = [this](QObject*) {
                // With the focus inside the chooser, the step ticks the highlighted forms and
                // moves on to the search field; from elsewhere it confirms, if the button allows
                // it.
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
    // Rows left from an earlier showing are kept and no file is asked for; SetDatasList empties
    // them when a fresh start is needed.
    if (DatasListBox->count() > 0) {
        UpdateButtons();
        return;
    }
    ChooseDBFile();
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
        // With Shift held, the keys stay with the search field, so selecting text there works as
        // usual.
        if (Watched == EditFind && !(key->modifiers() & Qt::ShiftModifier)) {
            switch (key->key()) {
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_End:
            case Qt::Key_Home:
            case Qt::Key_Up:
            case Qt::Key_Down:
                // The list gets the movement keys while the focus stays in the search field, so
                // the user can type and move through the rows without switching.
                QCoreApplication::sendEvent(DatasListBox, Event);
                return true;
            case Qt::Key_Space:
                // Space ticks or unticks the current row; only when no row is current does it
                // reach the field as a typed character.
                if (const int current = DatasListBox->currentRow(); current >= 0) {
                    DatasListBox->SetChecked(current, !DatasListBox->IsChecked(current));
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
        // One press takes back both the highlight and the search text if both are there; the
        // window closes on a press that finds neither.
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
    // OK, Cancel, Escape and the closing without an index all pass through here, so the chooser is
    // given back before the dialog ends.
    FinishClose();
    QDialog::done(Result);
}

void TWyborDanychForm::FinishClose()
{
    // Handlers called below, or a second call of done, may lead back here; the cleanup runs once
    // for each showing, and showEvent clears the flag.
    if (FClosing)
        return;
    FClosing = true;
    if (FWyborFormularzyForm) {
        // Has to be read before the chooser is let go. It only raises the flag and does not undo
        // one set by the update button.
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
    // Sent at each close, after a confirmed one too, where it follows ua_OkClick; a handler must
    // not take it as proof that the user cancelled.
    if (OnUserAction)
        OnUserAction(this, ua_CancelClick);
    shortTitles.clear();
    FShortTitlesValid = false;
}

} // namespace app
