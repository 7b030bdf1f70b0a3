/*
 * Builds and drives the window that imports documents from the folder of an older program. The
 * folder yields the taxpayer list and the services yield the context list; BuildTrees() shows
 * both, each node carrying its index into its list. bOKClick() starts Import(), which runs the
 * chosen years through one importer object and then lets CompleteSets() fetch documents still
 * asked for. The progress calls process pending events during the run, which is how a second click
 * on the same button can set FIsBreak, and why closing is refused meanwhile.
 */
#include "store/dialogs/importwizard.h"

#include "core/ini/fastinifile.h"
#include "core/registry/reginifile.h"
#include "core/ui/messages.h"
#include "interfaces/dbmanagerservice.h"
#include "platform/os/fileio.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"
#include "store/import/yearimport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstring>

namespace store {

namespace {

const QString kCaptionImport = QStringLiteral("Import formularzy ze \"starych\" programów ZUV");
const QString kRegistryKey = QStringLiteral("Software\\ZUVKO\\");
const QString kRegistrySection = QStringLiteral("FENDOZUV32Params");
const QString kRegistryValue = QStringLiteral("NLZUVDataPath");
// The year boxes start here, so a box index is the year minus 1996: index 7 is 2003.
constexpr int kFirstYear = 1996;
// Stands for both ends of the range while FTylkoFendoEx is set, when the year boxes are disabled
// and show nothing.
constexpr uint16_t kFendoExYear = 2000;

QString WithSlash(const QString& path)
{
    // An empty path stays empty; a slash added to it would turn "no folder" into the root folder.
    return path.isEmpty() || path.endsWith(u'/') ? path : path + u'/';
}

bool IsDir(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// The folder of the only data set of the older single-user program.
bool HasFendoExData(const QString& dir)
{
    // Goes two steps down: DANE0001.OBS in the folder, then ROK2000 in whatever the first lookup
    // returned.
    return IsDir(FindOldZUVEntry(FindOldZUVEntry(dir, QStringLiteral("DANE0001.OBS")), QStringLiteral("ROK2000")));
}

bool IsDataFolder(const QString& dir)
{
    // Accepts a folder with either of the two sources LoadPodatnicy() reads: the taxpayer file or
    // the single data set.
    return QFileInfo(FindOldZUVEntry(dir, QStringLiteral("sPodat.ini"))).isFile() || HasFendoExData(dir);
}

// Wait cursor and the tree's update bracket for one rebuild.
class TTreeUpdate
{
public:
    // The destructor undoes both steps, so leaving the block in whatever way cannot leave the tree
    // frozen or the wait cursor on.
    explicit TTreeUpdate(QTreeWidget* tree) : FTree(tree)
    {
        core::BeginWaitCursor();
        FTree->setUpdatesEnabled(false);
    }
    ~TTreeUpdate()
    {
        FTree->setUpdatesEnabled(true);
        core::EndWaitCursor();
    }

private:
    QTreeWidget* FTree;
};

} // namespace

// --- Lists --------------------------------------------------------------------------------------

void TListaKontekstow::SetStrings(const QStringList& Strings)
{
    FList.clear();
    for (const QString& line : Strings) {
        // Only the first "=" separates: "A=B=C" gives the data area "A" and the caption "B=C". A
        // line without one becomes a data area with an empty caption. Checked starts as false, so
        // reloading a list drops earlier ticks.
        const qsizetype eq = line.indexOf(u'=');
        FList.append({eq < 0 ? line : line.left(eq), eq < 0 ? QString() : line.mid(eq + 1), false});
    }
}

void TListaKontekstow::Clear()
{
    FList.clear();
}

bool TListaKontekstow::FindByDataArea(const QString& ADataArea, int& Index) const
{
    // The first match wins when two lines share a data area. On failure Index becomes -1, which
    // the accessors below accept and answer with empty text or false.
    for (int i = 0; i < FList.size(); ++i)
        if (FList[i].DataArea.compare(ADataArea, Qt::CaseInsensitive) == 0) {
            Index = i;
            return true;
        }
    Index = -1;
    return false;
}

QString TListaKontekstow::DataArea(int Index) const
{
    return Index >= 0 && Index < FList.size() ? FList[Index].DataArea : QString();
}

QString TListaKontekstow::Caption(int Index) const
{
    return Index >= 0 && Index < FList.size() ? FList[Index].Caption : QString();
}

bool TListaKontekstow::Checked(int Index) const
{
    return Index >= 0 && Index < FList.size() && FList[Index].Checked;
}

void TListaKontekstow::SetChecked(int Index, bool Value)
{
    if (Index >= 0 && Index < FList.size())
        FList[Index].Checked = Value;
}

int TListaKontekstow::PodatnikIndex(int Index) const
{
    // For "DANE0001.OBS" the four characters after "DANE" are "0001", which gives 1. "DANE12.OBS"
    // yields "12.O", which is no number, hence -1. An Index out of range arrives here as empty
    // text and gives -1 too.
    const QString area = DataArea(Index).toUpper();
    const qsizetype at = area.indexOf(QStringLiteral("DANE"));
    if (at < 0)
        return -1;
    const QString digits = area.mid(at + 4, 4);
    bool ok = false;
    const int number = digits.toInt(&ok, 10);
    // toInt() accepts a leading sign, so "+001" would pass as 1 without these checks.
    return ok && !digits.startsWith(u'+') && !digits.startsWith(u'-') ? number : -1;
}

// --- The window ---------------------------------------------------------------------------------

TImportFormulFromNLZUV_Form::TImportFormulFromNLZUV_Form(TImportWizardServices Services, QWidget* Owner)
    : QWidget(Owner, Qt::Window), FServices(std::move(Services))
{
    // Closing deletes the window; the QPointer in OpenImportWizard() then turns null and the next
    // call makes a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Import danych ze \"starych\" programów ZUV"));
    resize(720, 520);

    auto* top = new QWidget(this);
    auto* topLayout = new QGridLayout(top);
    lLabel = new QLabel(QStringLiteral("Folder z danymi programu FENDO ZUV Ex, Dovavivazu ZUV, Norda Lemka ZUV"), top);
    bFolderSelect = new QPushButton(QStringLiteral("Wybierz folder"), top);
    lDir = new QLabel(top);
    lDir->setFrameShape(QFrame::StyledPanel);
    rb_ToAnyPodmiot = new QRadioButton(QStringLiteral("Do &dowolnego kontekstu"), top);
    rb_ToImportedPodmiotow = new QRadioButton(QStringLiteral("Do &skojarzonych kontekstów"), top);
    bImportPodatnikow = new QPushButton(QStringLiteral("Importuj podatników (konteksty)"), top);
    bRaportHide = new QPushButton(QStringLiteral("Raport"), top);
    topLayout->addWidget(lLabel, 0, 0, 1, 2);
    topLayout->addWidget(bFolderSelect, 1, 0);
    topLayout->addWidget(lDir, 1, 1);
    topLayout->addWidget(rb_ToAnyPodmiot, 2, 0);
    topLayout->addWidget(rb_ToImportedPodmiotow, 2, 1);
    topLayout->addWidget(bImportPodatnikow, 3, 0);
    topLayout->addWidget(bRaportHide, 3, 1, Qt::AlignRight);

    // The report lies over both trees.
    auto* middle = new QWidget(this);
    auto* middleLayout = new QGridLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, middle);
    tv_NL = new QTreeWidget(Splitter1);
    tv_KP = new QTreeWidget(Splitter1);
    // The selected node on sky blue.
    for (QTreeWidget* tree : {tv_NL, tv_KP}) {
        tree->setHeaderHidden(true);
        tree->setStyleSheet(QStringLiteral("QTreeWidget::item:selected { background: rgb(166, 202, 240); }"));
    }
    Memo1 = new QPlainTextEdit(middle);
    Memo1->setReadOnly(true);
    Memo1->hide();
    // Both widgets share one grid cell, which is why the methods below follow Memo1->show() with
    // raise().
    middleLayout->addWidget(Splitter1, 0, 0);
    middleLayout->addWidget(Memo1, 0, 0);

    auto* bottom = new QWidget(this);
    auto* bottomLayout = new QGridLayout(bottom);
    bOK = new QPushButton(QStringLiteral("Importuj formularze"), bottom);
    c_ReplaceData = new QCheckBox(QStringLiteral("Zastępuj istniejące"), bottom);
    auto* lFrom = new QLabel(QStringLiteral("z lat od:"), bottom);
    cb_FromYear = new QComboBox(bottom);
    auto* lTo = new QLabel(QStringLiteral("do:"), bottom);
    cb_ToYear = new QComboBox(bottom);
    cb_FromYear->setMaxVisibleItems(20);
    cb_ToYear->setMaxVisibleItems(20);
    bRaportSave = new QPushButton(QStringLiteral("Zapisz raport"), bottom);
    bRaportSave->setEnabled(false);
    bClose = new QPushButton(QStringLiteral("Zamknij"), bottom);
    bottomLayout->addWidget(bOK, 0, 0);
    bottomLayout->addWidget(c_ReplaceData, 0, 1);
    bottomLayout->addWidget(lFrom, 0, 2);
    bottomLayout->addWidget(cb_FromYear, 0, 3);
    bottomLayout->addWidget(lTo, 0, 4);
    bottomLayout->addWidget(cb_ToYear, 0, 5);
    bottomLayout->addWidget(bRaportSave, 0, 6);
    bottomLayout->addWidget(bClose, 0, 7);
    for (int i = 0; i < 3; ++i) {
        ProgressBars[i] = new QProgressBar(bottom);
        ProgressBars[i]->setTextVisible(false);
        bottomLayout->addWidget(ProgressBars[i], 1 + i, 0, 1, 8);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(middle, 1);
    layout->addWidget(bottom);

    connect(bFolderSelect, &QPushButton::clicked, this, [this] { bFolderSelectClick(); });
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bRaportHide, &QPushButton::clicked, this, [this] { bRaportHideClick(); });
    connect(bRaportSave, &QPushButton::clicked, this, [this] { bRaportSaveClick(); });
    connect(bClose, &QPushButton::clicked, this, [this] { close(); });
    // These signals also fire for changes made by code, so both handlers return while FTreeSync is
    // set.
    for (QTreeWidget* tree : {tv_NL, tv_KP}) {
        connect(tree, &QTreeWidget::itemChanged, this,
                [this, tree](QTreeWidgetItem* item, int) { TreeItemChanged(tree, item); });
        connect(tree, &QTreeWidget::currentItemChanged, this,
                [this, tree](QTreeWidgetItem* item, QTreeWidgetItem*) { TreeCurrentChanged(tree, item); });
    }
    connect(cb_FromYear, &QComboBox::currentIndexChanged, this, [this] { FromYearChanged(); });
    connect(cb_ToYear, &QComboBox::currentIndexChanged, this, [this] { ToYearChanged(); });

    // 1. The folder: the registry value. (The older programs' own search of win.ini
    // has no counterpart here.)
    {
        core::TRegistryIniFile registry(kRegistryKey);
        FDir = platform::NativePath(registry.ReadString(kRegistrySection, kRegistryValue, QString()));
    }
    // A stored path that is not a folder counts as no folder at all; LoadPodatnicy() then yields
    // an empty list.
    if (!IsDir(FDir))
        FDir.clear();
    FDir = WithSlash(FDir);

    // 2.
    LoadPodatnicy();
    // Comes after LoadPodatnicy(), because it ends in BuildTrees(), which reads both lists.
    LoadKonteksty();

    // 3.
    const int current = platform::YearOf(platform::Now());
    // The first entry added to a box becomes its current one and raises the change signal;
    // FromYearChanged() ignores it, because cb_ToYear is still at -1.
    for (int year = kFirstYear; year <= current; ++year) {
        cb_FromYear->addItem(QString::number(year));
        cb_ToYear->addItem(QString::number(year));
    }
    if (!FTylkoFendoEx) {
        cb_FromYear->setCurrentIndex(cb_FromYear->count() - 1);
        cb_ToYear->setCurrentIndex(cb_ToYear->count() - 1);
    }

    // The window opens in im_ToAnyPodmiot with the choice of mode and the context tree hidden, so
    // of the two trees only tv_NL is on view.
    rb_ToAnyPodmiot->hide();
    rb_ToImportedPodmiotow->hide();
    bImportPodatnikow->hide();
    tv_KP->hide();
    SetMode(TImportMode::im_ToAnyPodmiot);
    UpdateControls();
}

TImportFormulFromNLZUV_Form::~TImportFormulFromNLZUV_Form() = default;

TImportMode TImportFormulFromNLZUV_Form::Mode() const
{
    // The radio buttons are where the mode is kept. SetMode() sets them and rebuilds the trees,
    // whose nodes and check boxes depend on it.
    if (rb_ToAnyPodmiot->isChecked())
        return TImportMode::im_ToAnyPodmiot;
    if (rb_ToImportedPodmiotow->isChecked())
        return TImportMode::im_ToImportedPodmiotow;
    return TImportMode::im_None;
}

void TImportFormulFromNLZUV_Form::SetMode(TImportMode Value)
{
    rb_ToAnyPodmiot->setChecked(Value == TImportMode::im_ToAnyPodmiot);
    rb_ToImportedPodmiotow->setChecked(Value == TImportMode::im_ToImportedPodmiotow);
    BuildTrees();
}

uint16_t TImportFormulFromNLZUV_Form::YearFrom() const
{
    return FTylkoFendoEx ? kFendoExYear : uint16_t(cb_FromYear->currentText().toUInt());
}

uint16_t TImportFormulFromNLZUV_Form::YearTo() const
{
    return FTylkoFendoEx ? kFendoExYear : uint16_t(cb_ToYear->currentText().toUInt());
}

bool TImportFormulFromNLZUV_Form::ReplaceData() const
{
    return c_ReplaceData->isChecked();
}

void TImportFormulFromNLZUV_Form::LoadPodatnicy()
{
    QStringList lines;
    if (!FDir.isEmpty()) {
        core::TFastMemIniFile ini(FindOldZUVEntry(FDir, QStringLiteral("sPodat.ini")));
        platform::TStringList section;
        ini.ReadSectionValues(QStringLiteral("nazwy"), section);
        for (int i = 0; i < section.Count(); ++i)
            lines.append(section.Strings(i));
    }
    // The single data set is looked for only when sPodat.ini gives no names. The line made up for
    // it lets the rest of the code work with an ordinary list of one taxpayer, whose
    // PodatnikIndex() is 1.
    FTylkoFendoEx = lines.isEmpty() && !FDir.isEmpty() && HasFendoExData(FDir);
    if (FTylkoFendoEx)
        lines.append(QStringLiteral("DANE0001.OBS=dane - Fendo ZUV Ex"));
    FListaPodatnikowNL.SetStrings(lines);
}

void TImportFormulFromNLZUV_Form::LoadKonteksty()
{
    QStringList lines;
    // Contexts, when given, takes the place of the database's list. Otherwise the list opens with
    // "=", an entry with an empty data area and caption; being at index 0, it is the one Import()
    // uses.
    if (FServices.Contexts) {
        lines = FServices.Contexts();
    } else {
        lines.append(QStringLiteral("="));
        if (FServices.DBManager)
            for (int i = 0; i < FServices.DBManager->DataAreaIDCount(FServices.UserID); ++i) {
                const QString area = FServices.DBManager->GetDataAreaID(FServices.UserID, i);
                lines.append(area + u'=' + area);
            }
    }
    FListaKontekstow.SetStrings(lines);
    BuildTrees();
}

void TImportFormulFromNLZUV_Form::BuildTrees()
{
    if (!tv_NL || !tv_KP)
        return;
    const bool associated = Mode() == TImportMode::im_ToImportedPodmiotow;
    // Clearing and filling the trees raises their change signals, so the handlers are muted. The
    // earlier value is put back instead of false, so that a caller that had muted them stays
    // muted.
    const bool sync = FTreeSync;
    FTreeSync = true;
    {
        TTreeUpdate update(tv_NL);
        tv_NL->clear();
        auto* root = new QTreeWidgetItem(tv_NL, {QStringLiteral("Podatnicy Nordy Lemki ZUV")});
        root->setData(0, Qt::UserRole, -1);
        for (int i = 0; i < FListaPodatnikowNL.Count(); ++i) {
            int context = -1;
            // In the associated mode a taxpayer without a context of the same data area is left
            // out. Node positions can therefore differ from list indexes, which is why each node
            // keeps its index in Qt::UserRole.
            if (associated && !FListaKontekstow.FindByDataArea(FListaPodatnikowNL.DataArea(i), context))
                continue;
            auto* node = new QTreeWidgetItem(root, {FListaPodatnikowNL.Caption(i)});
            node->setData(0, Qt::UserRole, i);
            // Qt draws a check box only for an item that has a check state, so in the other mode
            // the nodes show none.
            if (associated)
                node->setCheckState(0, FListaPodatnikowNL.Checked(i) ? Qt::Checked : Qt::Unchecked);
        }
        // Only the taxpayer tree drops an empty root, so code that takes its topLevelItem(0) must
        // expect null.
        if (root->childCount() == 0)
            delete root;
        else
            root->setExpanded(true);
    }
    {
        TTreeUpdate update(tv_KP);
        tv_KP->clear();
        auto* root = new QTreeWidgetItem(tv_KP,
                                         {associated ? QStringLiteral("Konteksty skojarzone (importowane)")
                                                     : QStringLiteral("Konteksty wszystkie")});
        root->setData(0, Qt::UserRole, -1);
        for (int i = 0; i < FListaKontekstow.Count(); ++i) {
            int podatnik = -1;
            if (associated && !FListaPodatnikowNL.FindByDataArea(FListaKontekstow.DataArea(i), podatnik))
                continue;
            auto* node = new QTreeWidgetItem(root, {FListaKontekstow.Caption(i)});
            node->setData(0, Qt::UserRole, i);
            if (associated)
                node->setCheckState(0, FListaKontekstow.Checked(i) ? Qt::Checked : Qt::Unchecked);
        }
        if (associated)
            root->setCheckState(0, Qt::Unchecked);
        root->setExpanded(true);
        tv_KP->setCurrentItem(root);
    }
    if (associated)
        if (QTreeWidgetItem* root = tv_NL->topLevelItem(0))
            root->setCheckState(0, Qt::Unchecked);
    FTreeSync = sync;
}

void TImportFormulFromNLZUV_Form::TreeItemChanged(QTreeWidget* Tree, QTreeWidgetItem* Item)
{
    // Each setCheckState() below that changes a node raises itemChanged again. FTreeSync makes
    // those nested calls return here; otherwise the two trees would answer each other's changes.
    if (FTreeSync || Mode() != TImportMode::im_ToImportedPodmiotow || !Item)
        return;
    FTreeSync = true;
    QTreeWidget* other = Tree == tv_NL ? tv_KP : tv_NL;
    // list belongs to the tree that changed and otherList to the opposite one, so one body serves
    // both directions.
    TListaKontekstow& list = Tree == tv_NL ? static_cast<TListaKontekstow&>(FListaPodatnikowNL) : FListaKontekstow;
    TListaKontekstow& otherList = Tree == tv_NL ? FListaKontekstow : static_cast<TListaKontekstow&>(FListaPodatnikowNL);
    // The twin of a node: the node of the other tree with the same data area.
    auto setTwin = [&](QTreeWidgetItem* node, Qt::CheckState state) {
        const int index = node->data(0, Qt::UserRole).toInt();
        // The tick is kept in the lists as well as in the nodes, so that BuildTrees() can show it
        // again. The node's own entry is recorded even when it has no twin.
        list.SetChecked(index, state == Qt::Checked);
        int twin = -1;
        if (!otherList.FindByDataArea(list.DataArea(index), twin))
            return;
        otherList.SetChecked(twin, state == Qt::Checked);
        QTreeWidgetItem* otherRoot = other->topLevelItem(0);
        for (int i = 0; otherRoot && i < otherRoot->childCount(); ++i)
            if (otherRoot->child(i)->data(0, Qt::UserRole).toInt() == twin)
                otherRoot->child(i)->setCheckState(0, state);
    };
    auto updateRoot = [](QTreeWidgetItem* root) {
        if (!root)
            return;
        // A root is ticked only when it has children and all of them are ticked: two out of three
        // gives Unchecked, and so does an empty root.
        bool all = root->childCount() > 0;
        for (int i = 0; i < root->childCount(); ++i)
            all = all && root->child(i)->checkState(0) == Qt::Checked;
        root->setCheckState(0, all ? Qt::Checked : Qt::Unchecked);
    };
    // An item without a parent is the root: its state goes to its children and their twins. For a
    // child, its twin and its own root follow. The other tree's root is worked out anew in both
    // cases.
    if (!Item->parent()) {
        for (int i = 0; i < Item->childCount(); ++i) {
            Item->child(i)->setCheckState(0, Item->checkState(0));
            setTwin(Item->child(i), Item->checkState(0));
        }
    } else {
        setTwin(Item, Item->checkState(0));
        updateRoot(Item->parent());
    }
    updateRoot(other->topLevelItem(0));
    FTreeSync = false;
}

void TImportFormulFromNLZUV_Form::TreeCurrentChanged(QTreeWidget* Tree, QTreeWidgetItem* Item)
{
    if (FTreeSync || Mode() != TImportMode::im_ToImportedPodmiotow || !Item)
        return;
    QTreeWidget* other = Tree == tv_NL ? tv_KP : tv_NL;
    QTreeWidgetItem* otherRoot = other->topLevelItem(0);
    if (!otherRoot)
        return;
    // setCurrentItem() on the other tree raises that tree's signal in turn; the flag stops it from
    // coming back here.
    FTreeSync = true;
    QTreeWidgetItem* parent = Item->parent();
    if (!parent)
        other->setCurrentItem(otherRoot);
    else if (QTreeWidgetItem* twin = otherRoot->child(parent->indexOfChild(Item)))
        other->setCurrentItem(twin);
    FTreeSync = false;
}

void TImportFormulFromNLZUV_Form::UpdateControls()
{
    // setCurrentIndex() below raises the change signals, whose handlers return while FUpdating is
    // set; without it the two boxes could adjust each other halfway through.
    if (FUpdating)
        return;
    FUpdating = true;
    lDir->setText(QDir::toNativeSeparators(FDir));
    const bool idle = !Importing();
    bClose->setEnabled(idle);
    bFolderSelect->setEnabled(idle);
    // The same button starts and stops the import, so unlike the others it is not disabled during
    // a run.
    bOK->setText(idle ? QStringLiteral("Importuj") : QStringLiteral("Przerwij"));
    for (QComboBox* box : {cb_FromYear, cb_ToYear}) {
        box->setEnabled(!FTylkoFendoEx && idle);
        // Index -1 blanks a box while only the single data set is there. When an ordinary folder
        // follows, a blank box goes to the latest year, while a year already chosen is kept.
        if (FTylkoFendoEx)
            box->setCurrentIndex(-1);
        else if (box->currentIndex() < 0)
            box->setCurrentIndex(box->count() - 1);
    }
    FUpdating = false;
}

void TImportFormulFromNLZUV_Form::FromYearChanged()
{
    if (FUpdating || cb_FromYear->currentIndex() < 0 || cb_ToYear->currentIndex() < 0)
        return;
    // Pulls the other end along so that the range does not run backwards: choosing 2005 as the
    // first year while the last is 2003 moves the last to 2005. That change calls ToYearChanged(),
    // which finds equal indexes and stops. Import() relies on this order when it counts the years.
    if (cb_FromYear->currentIndex() > cb_ToYear->currentIndex())
        cb_ToYear->setCurrentIndex(cb_FromYear->currentIndex());
}

void TImportFormulFromNLZUV_Form::ToYearChanged()
{
    if (FUpdating || cb_FromYear->currentIndex() < 0 || cb_ToYear->currentIndex() < 0)
        return;
    // The mirror case: a last year of 2001 under a first year of 2004 moves the first to 2001.
    if (cb_ToYear->currentIndex() < cb_FromYear->currentIndex())
        cb_FromYear->setCurrentIndex(cb_ToYear->currentIndex());
}

void TImportFormulFromNLZUV_Form::bFolderSelectClick()
{
    const QString previous = FDir;
    QString folder = FDir;
    bool accepted = false;
    // Asks until a folder passes IsDataFolder() or the user gives up in either dialog. FDir is not
    // touched before a folder is accepted, so the lists and the folder shown keep matching.
    for (;;) {
        if (!platform::UIServices().SelectFolder(
                QStringLiteral("Wybór katalogu danych programów FENDO ZUV, Dovavivazu ZUV, Norda Lemka ZUV"), folder))
            break;
        if (IsDataFolder(folder)) {
            accepted = true;
            break;
        }
        const int answer = platform::UIServices().MessageBox(
            QStringLiteral("Wybrany folder nie jest poprawnym katalogiem danych programów FENDO ZUV lub Dovavivazu czy "
                           "Norda Lemka ZUV\n\nProszę wybrać prawidłowy folder."),
            kCaptionImport, platform::MB_OKCANCEL | platform::MB_ICONWARNING);
        if (answer != platform::IDOK)
            break;
    }
    if (accepted) {
        FDir = WithSlash(folder);
        core::TRegistryIniFile registry(kRegistryKey);
        registry.WriteString(kRegistrySection, kRegistryValue, QString());
        // A new folder can change both the taxpayers and FTylkoFendoEx, so the trees are rebuilt
        // here and UpdateControls() below adjusts the year boxes.
        LoadPodatnicy();
        BuildTrees();
    } else {
        FDir = previous;
    }
    UpdateControls();
}

void TImportFormulFromNLZUV_Form::bRaportHideClick()
{
    if (Memo1->isVisible()) {
        Memo1->hide();
    } else {
        Memo1->show();
        Memo1->raise();
    }
}

void TImportFormulFromNLZUV_Form::bRaportSaveClick()
{
    QString fileName;
    if (!platform::UIServices().SaveFileDialog(
            QStringLiteral("Zapis raportu z importowania danych ze \"starych\" programów ZUV"),
            QStringLiteral("Pliki tekstowe|*.txt"), QStringLiteral("TXT"), fileName))
        return;
    const QString folder = QFileInfo(fileName).absolutePath();
    QString message;
    if (!QFileInfo(folder).isDir()) {
        message = QStringLiteral("Nie istnieje folder: %1").arg(QDir::toNativeSeparators(folder));
    } else {
        // toPlainText() separates lines with LF, while the file gets CR LF, also after the last
        // line: "a" and "b" are written as "a\r\nb\r\n".
        QStringList lines = Memo1->toPlainText().split(u'\n');
        QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        // A result other than 0 is an error number, which strerror() puts into words for the
        // message.
        if (const int error = platform::ReplaceFile(fileName, platform::EncodeCp1250(text), 0644); error != 0)
            message = QStringLiteral("Błąd zapisu pliku %1: %2")
                          .arg(QDir::toNativeSeparators(fileName), QString::fromLocal8Bit(strerror(error)));
    }
    if (!message.isEmpty())
        platform::UIServices().MessageBox(message, QStringLiteral("Zapis raportu"),
                                          platform::MB_OK | platform::MB_ICONERROR);
}

void TImportFormulFromNLZUV_Form::closeEvent(QCloseEvent* Event)
{
    // Import() is still on the call stack while its progress calls process events. Letting the
    // window close then would schedule its deletion (WA_DeleteOnClose) while the import still uses
    // it.
    if (Importing())
        Event->ignore();
    else
        QWidget::closeEvent(Event);
}

bool TImportFormulFromNLZUV_Form::event(QEvent* Event)
{
    // Lets other code ask for a fresh context list by sending an event instead of calling the
    // window; both trees are rebuilt with it.
    if (int(Event->type()) == kReloadContextsEvent) {
        LoadKonteksty();
        return true;
    }
    return QWidget::event(Event);
}

// --- Import -------------------------------------------------------------------------------------

void TImportFormulFromNLZUV_Form::bOKClick()
{
    // During a run this click comes in through processEvents(), nested inside Import(). It only
    // raises the flag; the year and set loops test it, and OnImportProgress() hands it to the
    // importer.
    if (Importing()) {
        FIsBreak = true;
        return;
    }
    bool* suppress = FServices.PopupSuppress;
    // The flag is held at true for the length of the import. The earlier value is put back instead
    // of false, so a suppression already in force stays in force.
    const bool previous = suppress ? *suppress : false;
    if (suppress)
        *suppress = true;
    Import();
    if (suppress)
        *suppress = previous;
}

QString TImportFormulFromNLZUV_Form::PodatnikFolder(int Podatnik) const
{
    return WithSlash(FindOldZUVEntry(FDir, FListaPodatnikowNL.DataArea(Podatnik)));
}

int TImportFormulFromNLZUV_Form::PodatnikByIndex(int PodatnikIndex) const
{
    // Turns the number in a data area's name into a position in the list: with "DANE0003.OBS" as
    // the first entry, 3 gives 0.
    for (int i = 0; i < FListaPodatnikowNL.Count(); ++i)
        if (FListaPodatnikowNL.PodatnikIndex(i) == PodatnikIndex)
            return i;
    return -1;
}

void TImportFormulFromNLZUV_Form::ConfigureImporter(int Podatnik, const QString& DataArea)
{
    // One importer serves several taxpayers in turn, so everything that depends on the taxpayer is
    // set together here. The year is left to the caller's SetOldYear().
    FImport->SetPodatnikOpis(FListaPodatnikowNL.Caption(Podatnik));
    FImport->SetPodatnikIndex(FListaPodatnikowNL.PodatnikIndex(Podatnik));
    FImport->SetOldZUVDataBasePath(PodatnikFolder(Podatnik));
    FImport->SetDataArea(DataArea);
}

void TImportFormulFromNLZUV_Form::RunImportData(const QString& SetPath, const QStringList& IDs, uint16_t SetYear)
{
    FImport->ImportData(ReplaceData(), SetPath, IDs, SetYear);
    // Both results are gathered over all runs: the documents still asked for and those imported.
    // CompleteSets() takes the second away from the first.
    FDoImportu->Append(FImport->DoImportu());
    FImportowane->Append(FImport->Importowane());
}

void TImportFormulFromNLZUV_Form::Import()
{
    // 1.
    // The root stands for the first taxpayer.
    int podatnik = -1;
    // Without a current node the index stays -1, which is reported below in one message together
    // with a missing context.
    if (QTreeWidgetItem* node = tv_NL->currentItem()) {
        if (node->parent())
            podatnik = node->data(0, Qt::UserRole).toInt();
        else if (node->childCount() > 0)
            podatnik = node->child(0)->data(0, Qt::UserRole).toInt();
    }
    // The context is not picked by the user here: the first entry is used, and -1 means the list
    // is empty.
    const int kontekst = FListaKontekstow.Count() > 0 ? 0 : -1;
    QStringList problems;
    if (podatnik < 0)
        problems << QStringLiteral("Nie wybrano podatnika.");
    if (kontekst < 0)
        problems << QStringLiteral("Nie wybrano kontekstu.");
    if (!problems.isEmpty()) {
        platform::UIServices().MessageBox(problems.join(QStringLiteral("\r\n")), kCaptionImport,
                                          platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }

    // 2.
    for (QWidget* w :
         std::initializer_list<QWidget*>{bImportPodatnikow, bFolderSelect, c_ReplaceData, cb_FromYear, cb_ToYear,
                                         bRaportHide, bRaportSave, rb_ToAnyPodmiot, rb_ToImportedPodmiotow})
        w->setEnabled(false);
    Memo1->show();
    Memo1->raise();
    bRaportHide->show();
    // A stopped run leaves the flag set, so it must be cleared before the next one or that would
    // stop after its first year.
    FIsBreak = false;
    FImport = std::make_unique<TImportYearFromOldZUV>();
    FImport->SetUserID(FServices.UserID);
    if (FServices.DBManager)
        FImport->SetDBManager(FServices.DBManager);
    if (FServices.Host)
        FImport->SetHost(FServices.Host);
    FImport->SetOnAddMessage(
        [this](TImportYearFromOldZUV*, const QString& Text, bool) { Memo1->appendPlainText(Text); });
    FImport->SetOnImportProgress(
        [this](TImportYearFromOldZUV*, int MaxOne, int PositionOne, int MaxAll, int PositionAll, bool& Break) {
            OnImportProgress(MaxOne, PositionOne, MaxAll, PositionAll, Break);
        });
    FDoImportu = std::make_unique<TDoImportu>();
    FImportowane = std::make_unique<TImportowane>();
    // Both ends count: 2001 to 2003 makes three steps of the third bar. For the single data set it
    // is 2000 to 2000, one step.
    FMax2 = YearTo() - YearFrom() + 1;
    FPosition2 = 0;
    UpdateControls();
    FImport->RaportLevelClear();
    if (!Memo1->toPlainText().isEmpty())
        Memo1->appendPlainText(QString());

    // 3.-5.
    ImportYears(podatnik, kontekst);
    // 6.
    CompleteSets();

    // 7.
    const QString stars(108, u'*');
    FImport->RaportLevelClear();
    FImport->AddMessage(stars);
    if (FImport->ErrorCount() == 0) {
        FImport->AddMessage(FIsBreak ? QStringLiteral("Import został przerwany przez użytkownika:")
                                     : QStringLiteral("Import zakończony."));
    } else {
        FImport->AddMessage(FIsBreak ? QStringLiteral("Import został przerwany przez użytkownika. Do tej pory "
                                                      "wystąpiły błędy:")
                                     : QStringLiteral("Import zakończony. Wystąpiły błędy:"));
        // The errors gathered during the run are repeated together at the end, so that they need
        // not be searched for in a long report.
        for (int i = 0; i < FImport->ErrorCount(); ++i)
            FImport->AddMessage(QStringLiteral("* ") + FImport->Error(i));
    }
    FImport->AddMessage(stars);
    for (QWidget* w : std::initializer_list<QWidget*>{bRaportSave, bRaportHide, c_ReplaceData, cb_FromYear, cb_ToYear,
                                                      rb_ToAnyPodmiot, rb_ToImportedPodmiotow})
        w->setEnabled(true);
    FDoImportu.reset();
    FImportowane.reset();
    // Released only now, because the summary above still takes its errors from the importer and
    // writes through it.
    FImport.reset();
    // Must follow the enabling above: it disables the year boxes again for the single data set,
    // and it enables bFolderSelect, which that list leaves out.
    UpdateControls();
}

void TImportFormulFromNLZUV_Form::ImportYears(int Podatnik, int Kontekst)
{
    // 3.
    ConfigureImporter(Podatnik, FListaKontekstow.DataArea(Kontekst));
    const QString caption = FListaPodatnikowNL.Caption(Podatnik);
    const QString folder = PodatnikFolder(Podatnik);
    // 4.
    if (!IsDir(folder)) {
        FImport->AddErr(
            QStringLiteral("Brak katalogu \"%1\" podatnika \"%2\"").arg(QDir::toNativeSeparators(folder), caption));
        // Without the folder no year can be read, so one error stands for all of them and the bar
        // moves over the whole range at once.
        FPosition2 += FMax2;
        RefreshBars();
        return;
    }
    // 5.
    FImport->RaportLevelInc();
    FImport->AddMessage(QStringLiteral("Import z podatnika \"%1\" do kontekstu \"%2\".")
                            .arg(caption, FListaKontekstow.Caption(Kontekst)));
    for (int year = YearFrom(); year <= YearTo(); ++year) {
        // Set before the check below, which asks the importer for the folder of this year.
        FImport->SetOldYear(uint16_t(year));
        if (IsDir(FImport->OldFullPodatnikDataPathWithYear())) {
            FImport->AddMessage(FTylkoFendoEx ? QStringLiteral("Import danych Fendo ZUV Ex")
                                              : QStringLiteral("Import roku %1.").arg(year));
            FImport->RaportLevelInc();
            FImport->RaportLevelInc();
            // CompleteSets() fills in these three arguments when it fetches documents for sets;
            // for a whole year they stay empty.
            RunImportData(QString(), QStringList(), 0);
            FImport->RaportLevelDec();
            FImport->RaportLevelDec();
        } else {
            FImport->AddErr(QStringLiteral("W katalogu %1 brak danych z roku \"%2\" podatnika \"%3\"")
                                .arg(QDir::toNativeSeparators(folder))
                                .arg(year)
                                .arg(caption));
        }
        // A year without data counts as a step too, so that the bar reaches its end. The flag is
        // tested after the step, so the year in which the user stopped is counted and later ones
        // are not begun.
        ++FPosition2;
        RefreshBars();
        if (FIsBreak)
            break;
    }
    FImport->RaportLevelDec();
}

void TImportFormulFromNLZUV_Form::CompleteSets()
{
    // What remains was asked for but not imported in the chosen years. The user is asked about it
    // only when something remains and the run was not stopped.
    FDoImportu->Remove(FImportowane->AsStrings());
    if (FIsBreak || FDoImportu->Count() == 0)
        return;
    const int answer = platform::UIServices().MessageBox(
        QStringLiteral("Aby import formularzy w zestawach był pełen należy zaimportować niektóre dane formularzy "
                       "zapisane w niewybranych latach lub podatnikach.\n\nCzy pobrać te dane?"),
        kCaptionImport, platform::MB_YESNO | platform::MB_ICONQUESTION);
    if (answer != platform::IDYES)
        return;
    // From here the third bar counts documents instead of years. The runs below can add new
    // requests, so the position may pass this number; RefreshBars() clamps it.
    FMax2 = FDoImportu->Count();
    FPosition2 = 0;
    RefreshBars();
    FImport->AddMessage(QStringLiteral("Import dodatkowych formularzy brakujących w zestawach."));
    TRDoImportu first;
    while (!FIsBreak && FDoImportu->First(first)) {
        FImport->RaportLevelInc();
        // 6.1.
        QStringList ids;
        TRDoImportu r = first;
        // Collects the requests that agree with the first in source and target, so that one
        // importer run serves them together. Of A (2001), B (2002) and C (2001), alike otherwise,
        // the first round takes A and C and the next takes B. r starts as a copy of first, so ids
        // holds at least that one.
        for (bool ok = true; ok; ok = FDoImportu->Next(r))
            if (r.Year == first.Year && r.PodatnikIndex == first.PodatnikIndex && r.ToDataArea == first.ToDataArea
                && r.ToYear == first.ToYear && r.ToPodatnikIndex == first.ToPodatnikIndex)
                ids.append(r.ID);
        // Taken off before anything can fail, so a group whose data is not found is reported once
        // and the loop moves on.
        FDoImportu->Remove(ids);
        // 6.2.
        const int podatnik = PodatnikByIndex(first.PodatnikIndex);
        if (podatnik < 0) {
            // The number is padded to four digits, so 7 reads "DANE0007", in the pattern of the
            // folder names.
            FImport->AddErr(
                QStringLiteral("Nie znaleziono danych %1 z roku %2 z obszaru %3.")
                    .arg(first.ID)
                    .arg(first.Year)
                    .arg(QStringLiteral("DANE") + QStringLiteral("%1").arg(first.PodatnikIndex, 4, 10, QChar(u'0'))));
        } else {
            // 6.3.
            ConfigureImporter(podatnik, first.ToDataArea);
            FImport->SetOldYear(first.Year);
            int context = -1;
            // Needed for the message only: when the area is not listed, context is -1 and the
            // caption empty. The import itself goes by first.ToDataArea.
            FListaKontekstow.FindByDataArea(first.ToDataArea, context);
            FImport->AddMessage(QStringLiteral("Import z podatnika \"%1\" z roku %2 do kontekstu \"%3\".")
                                    .arg(FListaPodatnikowNL.Caption(podatnik))
                                    .arg(first.Year)
                                    .arg(FListaKontekstow.Caption(context)));
            if (IsDir(FImport->OldFullPodatnikDataPathWithYear())) {
                // The taxpayer numbered ToPodatnikIndex may not be in the list; the importer then
                // gets an empty path.
                const int setPodatnik = PodatnikByIndex(first.ToPodatnikIndex);
                const QString setPath = setPodatnik >= 0 ? PodatnikFolder(setPodatnik) : QString();
                FImport->RaportLevelInc();
                RunImportData(setPath, ids, first.ToYear);
                FImport->RaportLevelDec();
                // What this run imported, the queue no longer needs (it could ask back
                // for the documents that asked for it).
                FDoImportu->Remove(FImportowane->AsStrings());
            } else {
                FImport->AddErr(QStringLiteral("W katalogu %1 brak danych z roku \"%2\" podatnika \"%3\"")
                                    .arg(QDir::toNativeSeparators(PodatnikFolder(podatnik)))
                                    .arg(first.Year)
                                    .arg(FListaPodatnikowNL.Caption(podatnik)));
            }
        }
        // 6.4.
        FPosition2 += int(ids.size());
        // Groups that failed are counted as well, so the bar moves on after every round.
        RefreshBars();
        FImport->RaportLevelDec();
    }
    // After a break this drops the requests that were not reached.
    FDoImportu->Clear();
}

void TImportFormulFromNLZUV_Form::OnImportProgress(int MaxOne, int PositionOne, int MaxAll, int PositionAll,
                                                   bool& Break)
{
    Break = FIsBreak;
    const int values[6] = {MaxOne, PositionOne, MaxAll, PositionAll, FMax2, FPosition2};
    // The bars are touched only when one of the six numbers changed. Events are processed in every
    // case, so the stop button keeps working.
    if (!std::equal(std::begin(values), std::end(values), std::begin(FLastBars))) {
        std::copy(std::begin(values), std::end(values), std::begin(FLastBars));
        ProgressBars[0]->setRange(0, qMax(MaxOne, 0));
        // QProgressBar ignores a value outside its range and would stay where it was, so the
        // position is clamped: 12 of 10 shows 10.
        ProgressBars[0]->setValue(qBound(0, PositionOne, qMax(MaxOne, 0)));
        ProgressBars[1]->setRange(0, qMax(MaxAll, 0));
        ProgressBars[1]->setValue(qBound(0, PositionAll, qMax(MaxAll, 0)));
        ProgressBars[2]->setRange(0, qMax(FMax2, 0));
        ProgressBars[2]->setValue(qBound(0, FPosition2, qMax(FMax2, 0)));
    }
    QCoreApplication::processEvents();
    // Read again, because the events just processed may include the click that stops the import;
    // otherwise it would take effect one call later.
    Break = FIsBreak;
}

void TImportFormulFromNLZUV_Form::RefreshBars()
{
    ProgressBars[2]->setRange(0, qMax(FMax2, 0));
    ProgressBars[2]->setValue(qBound(0, FPosition2, qMax(FMax2, 0)));
    // Entries 4 and 5 belong to the third bar. Noting them here keeps OnImportProgress() from
    // redrawing when nothing else changed.
    FLastBars[4] = FMax2;
    FLastBars[5] = FPosition2;
    QCoreApplication::processEvents();
}

TImportFormulFromNLZUV_Form* OpenImportWizard(TImportWizardServices Services, QWidget* Owner)
{
    static QPointer<TImportFormulFromNLZUV_Form> open;
    // One window at a time: while it is open, a further call only brings it to the front, and the
    // Services and Owner passed are not used.
    if (!open) {
        // With an owner of 1000 x 600 at (100, 100), whose centre is (599, 399), a window of 720 x
        // 520 with centre (359, 259) is moved to (240, 140).
        open = new TImportFormulFromNLZUV_Form(std::move(Services), Owner);
        if (Owner)
            open->move(Owner->geometry().center() - open->rect().center());
    }
    open->show();
    open->raise();
    open->activateWindow();
    return open.data();
}

} // namespace store
