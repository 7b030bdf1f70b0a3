/*
 * Shows and saves the program's settings in a tabbed dialog whose widgets are built in code. The
 * entry points at the end share one lazily created instance, so they reload its fields and flags
 * before each showing. Values come from two places, the user's profile and the application
 * settings, and are written back by the entry point after the modal loop reports acceptance;
 * accept() itself just validates. Most database-page changes go to separate DoZastosowania
 * settings, kept beside the current ones, because they take effect after a restart. FDBModify
 * records that such a change exists and drives both the restart notice and the button that
 * discards changes.
 */
#include "app/dialogs/applicationparamsform.h"

#include "app/dialogs/slownikform.h"
#include "app/main/fendozuvform.h"
#include "app/news/appupdate.h"
#include "core/ui/messages.h"
#include "core/ui/shellutils.h"
#include "editor/controls/internetsettingsform.h"
#include "editor/controls/progressform.h"
#include "interfaces/dbmanagerservice.h"
#include "platform/os/uiservices.h"
#include "platform/os/windowhandles.h"
#include "platform/runtime/services.h"
#include "store/settings/parametryaplikacji.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace app {

namespace {

// Title shared by the warning, error and restart messages below.
const QString kParamsCaution = QStringLiteral("UWAGA!");

// Builds the italic explanatory text put under an option. Word wrap lets a long note break into
// lines instead of forcing the page to its full width.
QLabel* ParamsNote(const QString& Text, QWidget* Parent)
{
    auto* label = new QLabel(Text, Parent);
    label->setWordWrap(true);
    // QLabel gives out its font read-only, so a copy is changed and set back.
    QFont f = label->font();
    f.setItalic(true);
    label->setFont(f);
    return label;
}

// ";"-delimited name=value pairs.
QString ParamsValue(const QString& Text, const QString& Name)
{
    // The first pair with the name wins. A value cannot contain ";", because the split happens
    // before names and values are separated.
    for (const QString& pair : Text.split(QLatin1Char(';'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        // The first "=" separates name and value, so "KatalogDanych = /a=b" yields "/a=b".
        // Requiring eq > 0 skips pieces with no "=" and pieces with an empty name.
        if (eq > 0 && pair.left(eq).trimmed().compare(Name, Qt::CaseInsensitive) == 0)
            return pair.mid(eq + 1).trimmed();
    }
    // A missing name and an empty value both come back as empty text, so a caller cannot tell them
    // apart.
    return QString();
}

// Looks up the parameter text of one database in a list of "ID=text" lines. Found separates a line
// with an empty text from no line at all, a difference DBParametryClick and CopyFrom depend on.
QString ParamsLineValue(const QStringList& Lines, const QString& ID, bool* Found = nullptr)
{
    // The "=" is part of the compared prefix, so the ID "base" does not match a line that starts
    // with "base2=".
    for (const QString& line : Lines)
        if (line.startsWith(ID + QLatin1Char('='), Qt::CaseInsensitive)) {
            if (Found)
                *Found = true;
            // Skips the ID and its "=", and returns the rest untrimmed. The rest may hold further
            // "=" signs, as the parameter texts are themselves name=value pairs.
            return line.mid(ID.size() + 1);
        }
    if (Found)
        *Found = false;
    return QString();
}

// Replaces the line of the ID, or appends one, so an ID stored through here does not gain a second
// line. Value must not contain CR LF: SaveDatabasePage joins the lines with it and
// LoadDatabasePage splits on it, which would cut such a value in two.
void ParamsSetLine(QStringList& Lines, const QString& ID, const QString& Value)
{
    for (QString& line : Lines)
        if (line.startsWith(ID + QLatin1Char('='), Qt::CaseInsensitive)) {
            // The line is rewritten with the caller's spelling of the ID, as the match ignores
            // case.
            line = ID + QLatin1Char('=') + Value;
            return;
        }
    Lines.append(ID + QLatin1Char('=') + Value);
}

// Brings a path to one comparable form: "/data/forms/" and "/data/x/../forms" both become
// "/data/forms". A relative path is resolved against the process's current folder. The folder need
// not exist.
QString ParamsFullPath(const QString& Path)
{
    return QDir::cleanPath(QFileInfo(Path).absoluteFilePath());
}

// Gives the window's own database manager, or null when no such service is registered. Callers
// must check the result.
platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> ParamsDBManager()
{
    if (const interfaces::TDBManagerServiceProc get = platform::Service<interfaces::DBManagerService>())
        return get(false);
    return nullptr;
}

// Holds the shared dialog. A QPointer turns null by itself when the dialog is destroyed, so
// ApplicationParamsForm() can build a new one and no stale pointer remains.
QPointer<TApplicationParamsForm>& ParamsFormInstance()
{
    static QPointer<TApplicationParamsForm> form;
    return form;
}

} // namespace

// Compares dotted versions part by part as numbers and returns -1, 0 or 1. "1.10" is above "1.9"
// because 10 > 9, which a plain text comparison would get wrong.
int CompareVersionTexts(const QString& A, const QString& B)
{
    const QStringList a = A.split(QLatin1Char('.'));
    const QStringList b = B.split(QLatin1Char('.'));
    // Runs to the length of the longer text and counts missing parts as 0, so "2" equals "2.0". A
    // part that is not a number also counts as 0.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const int x = i < a.size() ? a[i].trimmed().toInt() : 0;
        const int y = i < b.size() ? b[i].trimmed().toInt() : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Builds the pages and connects their signals; no settings are read here. The order of the addTab
// calls matters, since tab indexes are used as constants elsewhere and as bit positions in the
// TabsMask of ShowApplicationParamsForm.
TApplicationParamsForm::TApplicationParamsForm(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Parametry programu"));
    setWindowFlag(Qt::Tool);
    // Wide enough for the seven tab captions in the desktop font.
    resize(600, 458);
    Tabs = new QTabWidget(this);

    // Ogólne
    auto* general = new QWidget;
    c_UpdateFormsOffline = new QCheckBox(QStringLiteral("Przeglądaj folder w poszukiwaniu aktualizacji"), general);
    c_UpdateFormsOfflineNow = new QPushButton(QStringLiteral("Przeglądaj teraz"), general);
    auto* gl = new QVBoxLayout(general);
    gl->addWidget(c_UpdateFormsOffline);
    gl->addWidget(ParamsNote(QStringLiteral("Program podczas uruchamiania przeszuka folder formularzy w celu  "
                                            "aktualizacji listy formularzy dostępnych \"off-line\"."),
                             general));
    gl->addWidget(c_UpdateFormsOfflineNow, 0, Qt::AlignLeft);
    gl->addStretch();
    Tabs->addTab(general, QStringLiteral("Ogólne"));

    // Baza danych
    auto* database = new QWidget;
    auto* folders = new QGroupBox(QStringLiteral("Foldery aplikacji"), database);
    auto* fl = new QGridLayout(folders);
    // Adds one folder row: caption, field, browse button and, if Registry is given, a check box.
    // Edit and Registry are out-parameters that fill the dialog's member pointers. The lambda
    // captures by reference, which is fine as it is called only inside this constructor.
    auto folderRow = [&](int Row, const QString& Label, QLineEdit*& Edit, QCheckBox** Registry) {
        fl->addWidget(new QLabel(Label, folders), Row, 0);
        Edit = new QLineEdit(folders);
        fl->addWidget(Edit, Row, 1);
        auto* button = new QPushButton(QStringLiteral("..."), folders);
        button->setFixedWidth(30);
        button->setObjectName(QStringLiteral("b_") + QString::number(Row));
        fl->addWidget(button, Row, 2);
        // The slots connected below run long after folderRow has returned, so they capture this
        // pointer copy and the title by value.
        QLineEdit* edit = Edit;
        const QString title = Row == 0 ? QStringLiteral("Wybór foldera do przechowywania danych aplikacji")
            : Row == 1                 ? QStringLiteral("Wybór foldera do przechowywania spisu formularzy")
                                       : QStringLiteral("Wybór foldera do przechowywania danych profilu użytkownika");
        connect(button, &QPushButton::clicked, this, [this, edit, title] {
            QString folder = edit->text();
            // The folder text goes in as the starting point and comes back as the choice. A
            // cancelled selection leaves the field and the flag untouched.
            if (!platform::UIServices().SelectFolder(title, folder))
                return;
            // If the selection is a file, the folder that holds it is used.
            if (QFileInfo(folder).isFile())
                folder = QFileInfo(folder).absolutePath();
            edit->setText(folder);
            // setText does not emit editingFinished, so FolderEditExit will not run for a browsed
            // folder and the change has to be marked here.
            FDBModify = true;
            UpdateControls();
        });
        connect(Edit, &QLineEdit::editingFinished, this, [this, edit] { FolderEditExit(edit); });
        // The row of form modules passes null, and its fourth column is then taken by the TEMP
        // check box.
        if (Registry) {
            *Registry = new QCheckBox(QStringLiteral("w rejestrze"), folders);
            fl->addWidget(*Registry, Row, 3);
            connect(*Registry, &QCheckBox::toggled, this, [this] {
                // toggled also fires when LoadDatabasePage sets the box. Without this test, merely
                // loading the page would count as a change by the user.
                if (FLoading)
                    return;
                FDBModify = true;
                UpdateControls();
            });
        }
    };
    folderRow(0, QStringLiteral("Danych aplikacji:"), e_AppDataPath, &c_AppDataInRegistry);
    folderRow(1, QStringLiteral("Modułów formularzy:"), e_FormsModulesPath, nullptr);
    c_CreateTempQ3MFiles = new QCheckBox(QStringLiteral("Uruchamiaj w TEMP"), folders);
    fl->addWidget(c_CreateTempQ3MFiles, 1, 3);
    folderRow(2, QStringLiteral("Profilu użytkownika:"), e_UserProfilePath, &c_UserProfileInRegistry);
    auto* dbGroup = new QGroupBox(QStringLiteral("Baza danych"), database);
    cb_DBLista = new QComboBox(dbGroup);
    b_DBParametry = new QPushButton(QStringLiteral("Parametry"), dbGroup);
    b_Kopiuj = new QPushButton(QStringLiteral("Kopiuj z"), dbGroup);
    b_SkasujZmiany = new QPushButton(QStringLiteral("Usuń zmiany"), dbGroup);
    b_SkasujZmiany->setEnabled(false);
    pmKopiuj = new QMenu(this);
    auto* dl = new QGridLayout(dbGroup);
    dl->addWidget(cb_DBLista, 0, 0, 1, 3);
    dl->addWidget(b_DBParametry, 1, 0);
    dl->addWidget(b_Kopiuj, 1, 1);
    dl->addWidget(b_SkasujZmiany, 1, 2);
    auto* dbl = new QVBoxLayout(database);
    dbl->addWidget(folders);
    dbl->addWidget(ParamsNote(QStringLiteral("(w zależności od ustawienia bazy danych)"), database));
    dbl->addWidget(dbGroup);
    dbl->addStretch();
    Tabs->addTab(database, QStringLiteral("Baza danych"));
    // activated is emitted only for a choice by the user. Refilling the list in LoadDatabasePage
    // therefore does not bring up the old-module warning or mark a change.
    connect(cb_DBLista, &QComboBox::activated, this, [this] { DBListaChange(); });
    connect(b_DBParametry, &QPushButton::clicked, this, [this] { DBParametryClick(); });
    connect(b_SkasujZmiany, &QPushButton::clicked, this, [this] { SkasujZmianyClick(); });
    // The menu is rebuilt at each click, because its entries depend on the database chosen at that
    // moment. PrepareCopyMenu tells the user itself when there is nothing to offer, so a false
    // result needs no further action.
    connect(b_Kopiuj, &QPushButton::clicked, this, [this] {
        if (PrepareCopyMenu())
            pmKopiuj->popup(b_Kopiuj->mapToGlobal(QPoint(0, b_Kopiuj->height())));
    });
    // Does not set FDBModify: this option is saved straight into its own setting and is not part
    // of the changes that wait for a restart.
    connect(c_CreateTempQ3MFiles, &QCheckBox::toggled, this, [this] { UpdateControls(); });

    // Kartoteka: hidden and disabled in this edition.
    auto* cards = new QWidget;
    auto* cl = new QFormLayout(cards);
    cl->addRow(QStringLiteral("Lista kartotek"), new QComboBox(cards));
    auto* cardParams = new QPushButton(QStringLiteral("Parametry"), cards);
    cardParams->setEnabled(false);
    cl->addRow(cardParams);
    // The page is added although it stays hidden. Leaving it out would move the tabs after it down
    // by one and break the index constants and mask bits.
    Tabs->addTab(cards, QStringLiteral("Kartoteka"));

    // Edytowanie
    auto* editing = new QWidget;
    cbFormatForCurrency = new QComboBox(editing);
    // The position of an item is the stored value: SaveProfilePage casts the index to the
    // profile's enumeration and LoadProfilePage uses the stored number as the index. Reordering
    // the items would change the meaning of saved profiles. The date list below follows the same
    // rule.
    cbFormatForCurrency->addItems({QStringLiteral("takich jak w formularzu"), QStringLiteral("takich jak w systemie")});
    cUseThousandSeparatorInEditing = new QCheckBox(QStringLiteral("Grupuj tysiące"), editing);
    cbFormatForDate = new QComboBox(editing);
    cbFormatForDate->addItems({QStringLiteral("takiego jak w formularzu"), QStringLiteral("takiego jak w systemie")});
    cShowFieldInfoPanel = new QCheckBox(QStringLiteral("Wyświetlaj przy polach okienko informacyjne"), editing);
    auto* el = new QVBoxLayout(editing);
    el->addWidget(new QLabel(QStringLiteral("Do edycji kwot używaj znaków tysięcznych i dziesiętnych:"), editing));
    el->addWidget(cbFormatForCurrency);
    el->addWidget(cUseThousandSeparatorInEditing);
    el->addWidget(new QLabel(QStringLiteral("Do edycji dat używaj formatu:"), editing));
    el->addWidget(cbFormatForDate);
    el->addWidget(cShowFieldInfoPanel);
    el->addWidget(ParamsNote(
        QStringLiteral(
            "Okienka informacyjne zawierają m.in. komunikaty o błędach, treści notatek, zawartość sumatora."),
        editing));
    el->addStretch();
    Tabs->addTab(editing, QStringLiteral("Edytowanie"));

    // Słownik
    auto* dictionary = new QWidget;
    bDictEdit = new QPushButton(QStringLiteral("Edytuj słownik"), dictionary);
    cAutoHintEnable = new QCheckBox(QStringLiteral("Używaj \"autopodpowiedzi\""), dictionary);
    cAutohintSave = new QCheckBox(QStringLiteral("Zapamiętuj słowa dłuższe niż"), dictionary);
    eAutohintWordMinLen = new QSpinBox(dictionary);
    // The spin box clamps what it is given, so a stored length of 0 is shown as 1 and 25 as 20,
    // and the clamped number is what a save writes back.
    eAutohintWordMinLen->setRange(1, 20);
    cDictionaryInDefault = new QCheckBox(QStringLiteral("Domyślnie"), dictionary);
    cDictionaryInUserProfile = new QCheckBox(QStringLiteral("W profilu użytkownika"), dictionary);
    cDictionaryInRegistry = new QCheckBox(QStringLiteral("W rejestrach"), dictionary);
    auto* minLen = new QHBoxLayout;
    minLen->addWidget(cAutohintSave);
    minLen->addWidget(eAutohintWordMinLen);
    minLen->addWidget(new QLabel(QStringLiteral("znaków"), dictionary));
    minLen->addStretch();
    auto* sl = new QVBoxLayout(dictionary);
    sl->addWidget(bDictEdit, 0, Qt::AlignLeft);
    sl->addWidget(cAutoHintEnable);
    sl->addLayout(minLen);
    sl->addWidget(new QLabel(QStringLiteral("Słownik \"autopodpowiedzi\" w:"), dictionary));
    sl->addWidget(cDictionaryInDefault);
    sl->addWidget(cDictionaryInUserProfile);
    sl->addWidget(cDictionaryInRegistry);
    sl->addStretch();
    Tabs->addTab(dictionary, QStringLiteral("Słownik"));
    // FDictFile is read when the button is clicked, not when it is connected, because each full
    // showing of the shared dialog may set another dictionary file.
    connect(bDictEdit, &QPushButton::clicked, this,
            [this] { ShowDictionaryEditor(this, FDictFile.Get(), nullptr, QString(), nullptr); });
    connect(cAutoHintEnable, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    // Uses clicked rather than toggled: setChecked does not emit clicked, so neither loading the
    // page nor clearing the other two boxes calls the handler again.
    for (QCheckBox* box : {cDictionaryInDefault, cDictionaryInUserProfile, cDictionaryInRegistry})
        connect(box, &QCheckBox::clicked, this, [this, box] { DictionaryPlacementClick(box); });

    // Wyświetlanie
    auto* display = new QWidget;
    cUpperCase = new QCheckBox(QStringLiteral("Wypełnienia DUŻYMI LITERAMI"), display);
    cAllwaysNullVisibleFormCurrency =
        new QCheckBox(QStringLiteral("Pokazuj obliczone kwoty zerowe (w niektórych polach wynikowych)"), display);
    cAllwaysNullVisibleFormNumbers =
        new QCheckBox(QStringLiteral("Pokazuj obliczone numery zerowe  (w niektórych polach wynikowych)"), display);
    cZakKwotBezDec = new QCheckBox(QStringLiteral("Uzupełnianie kwot bez groszy znakami \",-\""), display);
    cApplyInOpenForms = new QCheckBox(QStringLiteral("Zastosuj w otwartych formularzach"), display);
    auto* wl = new QVBoxLayout(display);
    auto* heading = new QLabel(QStringLiteral("Domyślne ustawienia w nowo otwieranych formularzach"), display);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    wl->addWidget(heading);
    wl->addWidget(cUpperCase);
    wl->addWidget(ParamsNote(QStringLiteral("Wszystkie wpisane teksty będą wyświetlane wielkimi literami."), display));
    wl->addWidget(cAllwaysNullVisibleFormCurrency);
    wl->addWidget(ParamsNote(
        QStringLiteral("W przeciwnym wypadku wszystkie pola z obliczonymi kwotami zerowymi będą puste."), display));
    wl->addWidget(cAllwaysNullVisibleFormNumbers);
    wl->addWidget(ParamsNote(
        QStringLiteral("W przeciwnym wypadku wszystkie pola z obliczonymi numerami zerowymi będą puste."), display));
    wl->addWidget(cZakKwotBezDec);
    wl->addStretch();
    wl->addWidget(cApplyInOpenForms);
    Tabs->addTab(display, QStringLiteral("Wyświetlanie"));

    // Internet
    auto* internet = new QWidget;
    CornerButton1 = new QPushButton(QStringLiteral("Ustawienia Proxy"), internet);
    c_DownloadFormulList = new QCheckBox(QStringLiteral("Aktualną listę dostępnych formularzy"), internet);
    c_DownloadAppNews = new QCheckBox(QStringLiteral("Informacje o zmianach w programie"), internet);
    c_DownloadServiceNews = new QCheckBox(QStringLiteral("Inne informacje serwisowe"), internet);
    // The user cannot change this box, but its value is still loaded and saved, so the profile
    // keeps what it had.
    c_DownloadServiceNews->setEnabled(false);
    c_DownloadAsk = new QCheckBox(QStringLiteral("Przed pobraniem zapytaj"), internet);
    b_DownloadFormulListNow = new QPushButton(QStringLiteral("Pobierz teraz"), internet);
    c_DownloadMissingForms = new QCheckBox(QStringLiteral("Pobieraj brakujące"), internet);
    c_DownloadCurrentVersionForms = new QCheckBox(QStringLiteral("Pobieraj nowsze"), internet);
    auto* il = new QVBoxLayout(internet);
    il->addWidget(CornerButton1, 0, Qt::AlignLeft);
    il->addWidget(
        new QLabel(QStringLiteral("Podczas uruchamiania programu pobieraj z serwera internetowego:"), internet));
    il->addWidget(c_DownloadFormulList);
    il->addWidget(c_DownloadAppNews);
    il->addWidget(c_DownloadServiceNews);
    il->addWidget(c_DownloadAsk);
    il->addWidget(b_DownloadFormulListNow, 0, Qt::AlignLeft);
    il->addWidget(new QLabel(QStringLiteral("Dovavivazu:"), internet));
    il->addWidget(c_DownloadMissingForms);
    il->addWidget(c_DownloadCurrentVersionForms);
    il->addStretch();
    Tabs->addTab(internet, QStringLiteral("Internet"));
    connect(CornerButton1, &QPushButton::clicked, this, [this] { CornerButton1Click(); });

    Button1 = new QPushButton(QStringLiteral("Zapamiętaj"), this);
    Button2 = new QPushButton(QStringLiteral("Anuluj"), this);
    Button1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Tabs, 1);
    layout->addLayout(buttons);
    // accept and reject are virtual, so these connections reach the overrides of this class, with
    // their validation and clean-up.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Closes the dialog as accepted and leaves the scan to the caller, which learns of it from the
    // flag. The settings are still saved, but the folder check and the restart notice are skipped.
    connect(c_UpdateFormsOfflineNow, &QPushButton::clicked, this, [this] {
        FUpdateFormsOfflineNow = true;
        FSkipValidation = true;
        accept();
    });
    // Works like the button above, with a flag of its own for the form list download.
    connect(b_DownloadFormulListNow, &QPushButton::clicked, this, [this] {
        FUpdateFormListNow = true;
        FSkipValidation = true;
        accept();
    });

    // Hiding the tab is not enough by itself: SetTabItemVisible shows or hides pages by their
    // enabled state, so the page is also disabled to stay hidden when the tabs are reset.
    Tabs->setTabVisible(ptKartoteki, false);
    Tabs->widget(ptKartoteki)->setEnabled(false);
    Tabs->setCurrentIndex(0);
}

bool TApplicationParamsForm::TabVisible(int Tab) const
{
    return Tabs->isTabVisible(Tab);
}

// Has three modes. An empty, non-exclusive list resets the tabs by the enabled state of their
// pages; an exclusive list with Value true shows exactly the listed tabs; in the remaining cases
// just the listed tabs change and the others stay as they are.
void TApplicationParamsForm::SetTabItemVisible(const QList<int>& List, bool Exclusive, bool Value)
{
    if (List.isEmpty() && !Exclusive) {
        // Disabled pages get the opposite of Value. With Value true the six enabled tabs appear
        // and Kartoteka is hidden.
        for (int t = 0; t < Tabs->count(); ++t)
            Tabs->setTabVisible(t, Tabs->widget(t)->isEnabled() ? Value : !Value);
        return;
    }
    // Unlisted tabs are hidden as well: the list {1} leaves Baza danych alone on view.
    if (Exclusive && Value) {
        for (int t = 0; t < Tabs->count(); ++t)
            Tabs->setTabVisible(t, List.contains(t));
        return;
    }
    for (int t : List)
        Tabs->setTabVisible(t, Value);
}

// Clears what the previous showing left behind, since the dialog object is reused. Without this, a
// "now" button pressed last time would be reported again after an ordinary save.
void TApplicationParamsForm::PrepareShowing(bool ApplyInOpenFormsEnabled)
{
    FUpdateFormListNow = false;
    FUpdateFormsOfflineNow = false;
    FSkipValidation = false;
    cApplyInOpenForms->setEnabled(ApplyInOpenFormsEnabled);
    cApplyInOpenForms->setChecked(false);
}

// --- The profile page --------------------------------------------------------------------------

void TApplicationParamsForm::LoadProfilePage()
{
    // Without a profile the controls keep their previous state, and SaveProfilePage likewise
    // writes nothing.
    if (!FUserProfile)
        return;
    interfaces::IFormularzeZUV_UserProfile* p = FUserProfile.Get();
    c_UpdateFormsOffline->setChecked(p->GetUpdateFormsOffLine());
    // Only 0 and 1 have an item in the list. Any other stored number leaves the current selection
    // alone instead of clearing it.
    const int currency = p->GetCurrencySeparatorsForEditingSource();
    if (currency == 0 || currency == 1)
        cbFormatForCurrency->setCurrentIndex(currency);
    cUseThousandSeparatorInEditing->setChecked(p->GetUseThousandSeparatorInEditing());
    const int date = p->GetDateSeparatorAndFormatForEditingSource();
    if (date == 0 || date == 1)
        cbFormatForDate->setCurrentIndex(date);
    cShowFieldInfoPanel->setChecked(p->GetShowFieldInfoPanel());
    cAutoHintEnable->setChecked(p->GetDictionaryAutoHint());
    // The profile stores the opposite of the box: "do not save words" there, "remember words"
    // here. SaveProfilePage inverts it back.
    cAutohintSave->setChecked(!p->GetDictionaryNoSaveWord());
    eAutohintWordMinLen->setValue(p->GetDictionarySaveMinLengthWord());
    cUpperCase->setChecked(p->GetUpperCaseOutputText());
    cAllwaysNullVisibleFormCurrency->setChecked(p->GetAlwaysNullVisibleInCurrencyResult());
    cAllwaysNullVisibleFormNumbers->setChecked(p->GetAlwaysNullVisibleInNumbersResult());
    cZakKwotBezDec->setChecked(p->GetZakKwotBezDec());
    c_DownloadFormulList->setChecked(p->GetDownloadFormulList());
    c_DownloadAppNews->setChecked(p->GetDownloadAppNews());
    c_DownloadServiceNews->setChecked(p->GetDownloadServiceNews());
    // Inverted as well: the profile stores "do not ask". One box stands for two profile values on
    // saving, and the one for the form list is read back.
    c_DownloadAsk->setChecked(!p->GetDownloadFormulListNotAsk());
    c_DownloadMissingForms->setChecked(p->GetDownloadFormMissing());
    c_DownloadCurrentVersionForms->setChecked(p->GetDownloadCurrentVersionForm());
    // setChecked emits toggled only when the state changes, so the dependent controls are
    // refreshed explicitly after loading.
    UpdateControls();
}

// Writes the page back in the reverse of LoadProfilePage; an inversion made there must be matched
// here.
void TApplicationParamsForm::SaveProfilePage()
{
    if (!FUserProfile)
        return;
    interfaces::IFormularzeZUV_UserProfile* p = FUserProfile.Get();
    p->SetUpdateFormsOffLine(c_UpdateFormsOffline->isChecked());
    // An index of -1 means nothing is selected. The stored value is then kept, as -1 has no
    // counterpart in the enumeration.
    if (cbFormatForCurrency->currentIndex() >= 0)
        p->SetCurrencySeparatorsForEditingSource(
            static_cast<interfaces::TUserProfileSourceDefault>(cbFormatForCurrency->currentIndex()));
    p->SetUseThousandSeparatorInEditing(cUseThousandSeparatorInEditing->isChecked());
    if (cbFormatForDate->currentIndex() >= 0)
        p->SetDateSeparatorAndFormatForEditingSource(
            static_cast<interfaces::TUserProfileSourceDefault>(cbFormatForDate->currentIndex()));
    p->SetShowFieldInfoPanel(cShowFieldInfoPanel->isChecked());
    p->SetDictionaryAutoHint(cAutoHintEnable->isChecked());
    p->SetDictionaryNoSaveWord(!cAutohintSave->isChecked());
    p->SetDictionarySaveMinLengthWord(eAutohintWordMinLen->value());
    p->SetUpperCaseOutputText(cUpperCase->isChecked());
    p->SetAlwaysNullVisibleInCurrencyResult(cAllwaysNullVisibleFormCurrency->isChecked());
    p->SetAlwaysNullVisibleInNumbersResult(cAllwaysNullVisibleFormNumbers->isChecked());
    p->SetZakKwotBezDec(cZakKwotBezDec->isChecked());
    p->SetDownloadFormulList(c_DownloadFormulList->isChecked());
    p->SetDownloadAppNews(c_DownloadAppNews->isChecked());
    p->SetDownloadServiceNews(c_DownloadServiceNews->isChecked());
    // The single "ask first" box sets the question for both the form list and the news, so after a
    // save the two agree.
    p->SetDownloadFormulListNotAsk(!c_DownloadAsk->isChecked());
    p->SetDownloadNewsNotAsk(!c_DownloadAsk->isChecked());
    p->SetDownloadFormMissing(c_DownloadMissingForms->isChecked());
    p->SetDownloadCurrentVersionForm(c_DownloadCurrentVersionForms->isChecked());
    // Flushed once, after the last setter, so that the flush covers the whole page.
    p->Flush();
}

// --- The database page -------------------------------------------------------------------------

void TApplicationParamsForm::LoadDatabasePage()
{
    // Fills the database page and works out whether changes are already waiting for a restart.
    // SkasujZmianyClick calls it again after discarding them, so it must be able to replace
    // whatever the controls hold.
    store::TParametryAplikacji* s = store::ApplicationSettings();
    if (!s)
        return;
    // Keeps the handlers of the two registry boxes from marking a change while the code below sets
    // them.
    FLoading = true;
    FDBList.clear();
    try {
        store::GetDBManagerModulesList(FDBList);
    } catch (const platform::Exception&) {
        // A failure while listing the modules drops a partly filled list and leaves the box empty;
        // the rest of the page still loads.
        FDBList.clear();
    }
    cb_DBLista->clear();
    const QString module = s->DBManagerModuleName();
    const QString symbol = s->DBManagerModuleDataBaseSymbol();
    int chosen = -1;
    for (int i = 0; i < FDBList.size(); ++i) {
        const store::TRDLLsList& entry = FDBList[i];
        // The item carries its index in FDBList, which ChosenEntry reads back. The version is
        // appended to the caption when there is one.
        cb_DBLista->addItem(
            entry.Version.isEmpty() ? entry.Caption : entry.Caption + QStringLiteral(" v.") + entry.Version, i);
        // Modules are compared by file name without regard to case, so "/opt/x/Base.so" matches
        // "base.so". If either side has no module name, the database symbol alone decides.
        const bool sameModule = entry.DLLName.isEmpty() || module.isEmpty()
            || QFileInfo(entry.DLLName).fileName().compare(QFileInfo(module).fileName(), Qt::CaseInsensitive) == 0;
        if (sameModule && entry.ProcParams.compare(symbol, Qt::CaseInsensitive) == 0)
            chosen = i;
    }
    // Stays -1 when no entry matches, which clears the selection; ChosenEntry then returns -1 and
    // the database actions have no target.
    cb_DBLista->setCurrentIndex(chosen);

    // From here on the fields show the DoZastosowania values, so changes saved earlier but not yet
    // applied reappear for editing. The TEMP option has no such counterpart and is read directly.
    FKatalogDanych = s->KatalogDanychDoZastosowania();
    e_AppDataPath->setText(s->KatalogDanychAplikacjiDoZastosowania());
    c_AppDataInRegistry->setChecked(s->KatalogDanychAplikacjiInRegistryDoZastosowania() == 1);
    e_FormsModulesPath->setText(s->KatalogModulowFormularzyDoZastosowania());
    c_CreateTempQ3MFiles->setChecked(s->CreateTempQ3MFiles());
    e_UserProfilePath->setText(s->KatalogUserProfileDoZastosowania());
    // The registry values are numbers, not booleans: 0 and 1 are answers, and -1 is what
    // SkasujZmianyClick writes to withdraw one. Anything but 1 leaves the box unticked.
    c_UserProfileInRegistry->setChecked(s->KatalogUserProfileInRegistryDoZastosowania() == 1);
    cDictionaryInUserProfile->setChecked(s->DictionaryInUserProfileDoZastosowania() == 1);
    cDictionaryInRegistry->setChecked(s->DictionaryInRegistryDoZastosowania() == 1);
    // The three placement boxes represent one choice. If both stored values are 1, the registry
    // wins; if neither is, the default box is ticked.
    if (cDictionaryInRegistry->isChecked())
        cDictionaryInUserProfile->setChecked(false);
    cDictionaryInDefault->setChecked(!cDictionaryInUserProfile->isChecked() && !cDictionaryInRegistry->isChecked());
    // Undoes the CR LF join of SaveDatabasePage and gives the working copy of "ID=text" lines that
    // DBParametryClick edits.
    FParametryBazDanych = s->ParametryBazDanychDoZastosowania().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);

    // A change is waiting if any DoZastosowania value differs from its current counterpart. The
    // booleans are converted to int to be compared with the numeric values. A new setting on this
    // page must be added here too, or a saved change to it would go unnoticed on the next load.
    FDBModify = s->KatalogDanychDoZastosowania() != s->KatalogDanych()
        || s->KatalogDanychAplikacjiInRegistryDoZastosowania() != int(s->KatalogDanychAplikacjiInRegistry())
        || s->KatalogDanychAplikacjiDoZastosowania() != s->KatalogDanychAplikacji()
        || s->KatalogModulowFormularzyDoZastosowania() != s->KatalogModulowFormularzy()
        || s->KatalogUserProfileInRegistryDoZastosowania() != int(s->KatalogUserProfileInRegistry())
        || s->KatalogUserProfileDoZastosowania() != s->KatalogUserProfile()
        || s->DictionaryInRegistryDoZastosowania() != int(s->DictionaryInRegistry())
        || s->DictionaryInUserProfileDoZastosowania() != int(s->DictionaryInUserProfile())
        || s->DBManagerModuleNameDoZastosowania() != s->DBManagerModuleName()
        || s->DBManagerModuleDataBaseSymbolDoZastosowania() != s->DBManagerModuleDataBaseSymbol()
        || s->ParametryBazDanychDoZastosowania() != s->ParametryBazDanych();
    b_SkasujZmiany->setEnabled(FDBModify);
    // Remembers whether changes were waiting before the user touched anything, which reject()
    // needs to know.
    FDBModifyOrg = FDBModify;
    FLoading = false;
    UpdateControls();
}

// Gives the index into FDBList of the selected database, or -1 when none is selected. Callers must
// test for -1 before indexing.
int TApplicationParamsForm::ChosenEntry() const
{
    return cb_DBLista->currentIndex() < 0 ? -1 : cb_DBLista->currentData().toInt();
}

// Derives the enabled states from the current check boxes and flags and changes no values, so it
// can be called after any change, in any order.
void TApplicationParamsForm::UpdateControls()
{
    // Copying needs a second database, since the selected one is the target. Without a selection
    // the button keeps its state, and PrepareCopyMenu explains the missing target.
    if (ChosenEntry() >= 0)
        b_Kopiuj->setEnabled(FDBList.size() >= 2);
    e_AppDataPath->setEnabled(!c_AppDataInRegistry->isChecked());
    // The profile folder stays editable when the dictionary is kept in the user's profile, even if
    // the profile itself is in the registry. It is locked only when the registry box is ticked and
    // the dictionary is not placed there.
    e_UserProfilePath->setEnabled(!c_UserProfileInRegistry->isChecked() || cDictionaryInUserProfile->isChecked());
    cAutohintSave->setEnabled(cAutoHintEnable->isChecked());
    eAutohintWordMinLen->setEnabled(cAutoHintEnable->isChecked());
    b_SkasujZmiany->setEnabled(FDBModify);
}

// Makes the three boxes behave almost like radio buttons: ticking one clears the others. Unticking
// the ticked one leaves none, which saves the same values as the default placement.
void TApplicationParamsForm::DictionaryPlacementClick(QCheckBox* Box)
{
    if (Box->isChecked())
        for (QCheckBox* other : {cDictionaryInDefault, cDictionaryInUserProfile, cDictionaryInRegistry})
            if (other != Box)
                other->setChecked(false);
    FDBModify = true;
    UpdateControls();
}

// Maps a folder field to its current setting, not the waiting one. A field that is neither of the
// two tested is taken to be the user profile's, so a fourth folder row would need its own branch
// here and in DefaultFolderOf.
QString TApplicationParamsForm::CurrentFolderOf(QLineEdit* Edit) const
{
    store::TParametryAplikacji* s = store::ApplicationSettings();
    if (!s)
        return QString();
    if (Edit == e_AppDataPath)
        return s->KatalogDanychAplikacji();
    if (Edit == e_FormsModulesPath)
        return s->KatalogModulowFormularzy();
    return s->KatalogUserProfile();
}

QString TApplicationParamsForm::DefaultFolderOf(QLineEdit* Edit) const
{
    store::TParametryAplikacji* s = store::ApplicationSettings();
    if (!s)
        return QString();
    if (Edit == e_AppDataPath)
        return s->KatalogDanychAplikacjiDefault();
    if (Edit == e_FormsModulesPath)
        return s->KatalogModulowFormularzyDefault();
    return s->KatalogUserProfileDefault();
}

// Runs when editing of a folder field ends. It replaces an emptied field with the default folder
// and rewrites other input as a full path, so that the user sees the folder that will be saved.
void TApplicationParamsForm::FolderEditExit(QLineEdit* Edit)
{
    if (Edit->text().trimmed().isEmpty()) {
        Edit->setText(DefaultFolderOf(Edit));
        return;
    }
    const QString full = ParamsFullPath(Edit->text().trimmed());
    Edit->setText(full);
    // Both sides are normalised first, so typing "/data/" over a current "/data" marks nothing.
    // The flag is only ever set here: typing the current folder again does not clear it.
    if (full != ParamsFullPath(CurrentFolderOf(Edit))) {
        FDBModify = true;
        UpdateControls();
    }
}

// Unlike the rest of the dialog, this takes effect at once: the settings are stored as soon as the
// inner window is confirmed, and Anuluj does not undo them.
void TApplicationParamsForm::CornerButton1Click()
{
    store::TParametryAplikacji* s = store::ApplicationSettings();
    if (!s)
        return;
    // The dialog hands back the text without the password: that stays in the secret store.
    QString packed = s->InternetSettings();
    if (!editor::EditInternetSettings(this, packed))
        return;
    s->SetInternetSettings(packed);
    // The forms manager gets the text read back from the settings rather than the one edited here.
    // It may be absent, in which case storing is enough.
    if (const platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> manager = GetFormsManager())
        manager->SetInternetSettings(s->InternetSettings());
}

void TApplicationParamsForm::DBListaChange()
{
    // An old module brings a warning but is not refused; the choice stands and is marked as a
    // change.
    const int entry = ChosenEntry();
    if (entry >= 0)
        WarnOfOldDBModule(FDBList[entry].Version);
    FDBModify = true;
    UpdateControls();
}

// Opens the parameter window of the selected database's module and keeps the edited text in
// FParametryBazDanych until the dialog is saved.
void TApplicationParamsForm::DBParametryClick()
{
    const int entry = ChosenEntry();
    store::TParametryAplikacji* s = store::ApplicationSettings();
    if (entry < 0 || !s)
        return;
    const store::TRDLLsList& item = FDBList[entry];
    platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> manager;
    {
        // The inner block ends the wait cursor before the module's own window opens.
        const core::TWaitCursor wait;
        try {
            // A module that cannot be loaded ends up as a null manager, and the click then does
            // nothing.
            manager = store::GetDBManagerForModule(item.DLLName, item.ProcParams);
        } catch (const platform::Exception&) {
            manager = nullptr;
        }
    }
    if (!manager)
        return;
    const QString id = store::TParametryAplikacji::MakeIdParametryBazyDanych(item.DLLName, item.ProcParams);
    bool found = false;
    // The text is sought in three steps: the lines edited in this dialog, then the settings if no
    // line exists, then a minimal text with just the data folder. For the folder "/data" that is
    // "KatalogDanych=/data".
    QString text = ParamsLineValue(FParametryBazDanych, id, &found);
    if (text.isEmpty() && !found)
        text = s->ParametryBazyDanych(id);
    if (text.isEmpty())
        text = QStringLiteral("KatalogDanych=") + FKatalogDanych;
    // text is both input and output. A false result leaves the working copy as it was.
    if (!manager->OpenParamsWindow(platform::RegisterNativeWindow(this), text, true))
        return;
    // The data folder is also kept on its own, so that another database without parameters is
    // offered the same folder as its starting point.
    const QString folder = ParamsValue(text, QStringLiteral("KatalogDanych"));
    if (!folder.isEmpty() && folder != FKatalogDanych) {
        FKatalogDanych = folder;
        FDBModify = true;
    }
    // Parameters are kept only for entries with a module name, and only if the text really
    // changed, so confirming the window unchanged does not call for a restart.
    if (!item.DLLName.isEmpty() && text != ParamsLineValue(FParametryBazDanych, id)) {
        FDBModify = true;
        ParamsSetLine(FParametryBazDanych, id, text);
    }
    UpdateControls();
}

// Fills the menu with the databases that can serve as a source for the selected one, and returns
// false after telling the user when there is no target or no source.
bool TApplicationParamsForm::PrepareCopyMenu()
{
    pmKopiuj->clear();
    const QString title = QStringLiteral("Kopiowanie z innej bazy danych.");
    const int chosen = ChosenEntry();
    if (chosen < 0) {
        platform::UIServices().MessageBox(QStringLiteral("Nie wybrano bazy docelowej"), title,
                                          platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    store::TParametryAplikacji* s = store::ApplicationSettings();
    for (int i = 0; i < FDBList.size(); ++i) {
        if (i == chosen)
            continue;
        const store::TRDLLsList& entry = FDBList[i];
        // An entry is marked as the one in use only when both its database symbol and its module
        // file name match the settings, since one module may offer several databases.
        const bool current = s && entry.ProcParams.compare(s->DBManagerModuleDataBaseSymbol(), Qt::CaseInsensitive) == 0
            && QFileInfo(entry.DLLName)
                    .fileName()
                    .compare(QFileInfo(s->DBManagerModuleName()).fileName(), Qt::CaseInsensitive)
                == 0;
        QAction* action = pmKopiuj->addAction(current ? QStringLiteral("<bieżący> ") + entry.Caption : entry.Caption);
        // The action keeps the entry's index, not a copy of the entry. The index fits the present
        // FDBList, and CopyFrom checks its range again.
        connect(action, &QAction::triggered, this, [this, i] { CopyFrom(i); });
    }
    if (pmKopiuj->isEmpty()) {
        platform::UIServices().MessageBox(QStringLiteral("Brak baz danych innego rodzaju"), title,
                                          platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    return true;
}

// Copies the entry at EntryIndex into the database now selected in the list. The user confirms
// nothing further here: choosing the menu item starts the copy.
void TApplicationParamsForm::CopyFrom(int EntryIndex)
{
    store::TParametryAplikacji* s = store::ApplicationSettings();
    const int target = ChosenEntry();
    if (!s || target < 0 || EntryIndex < 0 || EntryIndex >= FDBList.size())
        return;
    auto open = [&](const store::TRDLLsList& entry) -> platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> {
        const QString id = store::TParametryAplikacji::MakeIdParametryBazyDanych(entry.DLLName, entry.ProcParams);
        bool found = false;
        const QString text = ParamsLineValue(FParametryBazDanych, id, &found);
        // Parameters edited in this dialog are put into the settings before the manager is
        // requested. An entry without a line keeps the parameters that the settings already have.
        if (found)
            s->SetParametryBazyDanych(id, text);
        try {
            return store::GetDBManagerForModule(entry.DLLName, entry.ProcParams);
        } catch (const platform::Exception&) {
            return nullptr;
        }
    };
    platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> source = open(FDBList[EntryIndex]);
    platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> destination = open(FDBList[target]);
    // Both managers are needed. If either cannot be opened, nothing is copied and no message is
    // shown here.
    if (!source || !destination)
        return;
    CopyDatabaseWithProgress(this, source, destination, FDBList[EntryIndex].Caption, FDBList[target].Caption);
}

// Returns true if a warning was shown, whatever the user answered. A module without a version is
// not checked, and one of exactly the minimum version passes.
bool WarnOfOldDBModule(const QString& Version)
{
    if (Version.isEmpty() || CompareVersionTexts(Version, kMinDBModuleVersion) >= 0)
        return false;
    const QString text =
        QStringLiteral("Program wymaga modułu bazy danych w wersji nie mniejszej od %1!").arg(kMinDBModuleVersion);
    // The download question only when the maker's installer page is configured.
    const QString installer = MakerWebAddress(store::TParametryAplikacji::TMakerAddress::ModuleInstaller);
    // Without an installer page there is nothing to offer, so the message has just an OK button.
    if (installer.isEmpty()) {
        platform::UIServices().MessageBox(text, kParamsCaution, platform::MB_OK | platform::MB_ICONWARNING);
        return true;
    }
    if (platform::UIServices().MessageBox(
            text + QStringLiteral("\n\nCzy pobrać instalator najnowszej wersji modułów baz danych?"), kParamsCaution,
            platform::MB_YESNO | platform::MB_ICONWARNING)
        == platform::IDYES)
        core::ShellOpen(installer);
    return true;
}

bool CopyDatabaseWithProgress(QWidget* Owner, platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> Source,
                              platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> Target,
                              const QString& SourceCaption, const QString& TargetCaption)
{
    // Returns false without opening a window when either side is missing.
    if (!Source || !Target)
        return false;
    // The window is the import's progress receiver; its break button stops the copy.
    editor::TProgressbarFMXForm progress(Owner);
    // The copy lets events run in its progress calls: the dialog under it must not start
    // a second copy or close meanwhile; only the window's break button answers.
    progress.setWindowModality(Qt::WindowModal);
    progress.SetText(QStringLiteral("Kopiowanie danych z:\n\n%1\n\ndo:\n\n%2").arg(SourceCaption, TargetCaption));
    // Shown only after the modality is set, because Qt does not apply a change of modality to a
    // window that is already visible.
    progress.Show();
    // The target pulls the data from the source. The call blocks until the import ends, and the
    // progress window, being a local object, closes on return.
    return Target->ImportFrom(Source, &progress);
}

// Withdraws the waiting changes in the settings at once, without waiting for Zapamiętaj, so
// cancelling the dialog afterwards does not bring them back.
void TApplicationParamsForm::SkasujZmianyClick()
{
    store::TParametryAplikacji* s = store::ApplicationSettings();
    if (!s)
        return;
    s->SetKatalogDanychDoZastosowania(QString());
    s->SetKatalogDanychAplikacjiDoZastosowania(QString());
    s->SetKatalogModulowFormularzyDoZastosowania(QString());
    s->SetKatalogUserProfileDoZastosowania(QString());
    // -1 stands for "no change waiting", because 0 already means a deliberate "not in the
    // registry".
    s->SetKatalogDanychAplikacjiInRegistryDoZastosowania(-1);
    s->SetKatalogUserProfileInRegistryDoZastosowania(-1);
    s->SetDictionaryInRegistryDoZastosowania(-1);
    s->SetDictionaryInUserProfileDoZastosowania(-1);
    // Empty text cannot serve as the reset value here, since SaveDatabasePage may store an entry's
    // empty module name as a real choice.
    s->SetDBManagerModuleNameDoZastosowania(QStringLiteral("/"));
    s->SetDBManagerModuleDataBaseSymbolDoZastosowania(QString());
    s->SetParametryBazDanychDoZastosowania(QString());
    // Reloading also drops unsaved edits in the fields and works out FDBModify and FDBModifyOrg
    // afresh.
    LoadDatabasePage();
}

// Writes the page by comparing each value with the current setting and storing just the
// differences as changes to apply later. It must run after the dialog is accepted, since it reads
// the controls directly.
void TApplicationParamsForm::SaveDatabasePage()
{
    store::TParametryAplikacji* s = store::ApplicationSettings();
    if (!s)
        return;
    if (!FKatalogDanych.isEmpty() && FKatalogDanych != s->KatalogDanych()) {
        s->SetKatalogDanychDoZastosowania(FKatalogDanych);
        FDBModify = true;
    }
    if (c_AppDataInRegistry->isChecked() != s->KatalogDanychAplikacjiInRegistry()) {
        s->SetKatalogDanychAplikacjiInRegistryDoZastosowania(c_AppDataInRegistry->isChecked() ? 1 : 0);
        FDBModify = true;
    }
    if (c_UserProfileInRegistry->isChecked() != s->KatalogUserProfileInRegistry()) {
        s->SetKatalogUserProfileInRegistryDoZastosowania(c_UserProfileInRegistry->isChecked() ? 1 : 0);
        FDBModify = true;
    }
    // Saves one folder field. The setter is passed as a member pointer, so the three folders share
    // the same comparison; an empty field is skipped and its setting left alone.
    auto folder = [&](QLineEdit* Edit, const QString& Current, auto Setter) {
        const QString text = Edit->text().trimmed();
        if (text.isEmpty())
            return;
        // Compared as full paths: a trailing "/" is no change.
        const QString full = ParamsFullPath(text);
        if (full != ParamsFullPath(Current)) {
            (s->*Setter)(full);
            FDBModify = true;
        }
    };
    folder(e_AppDataPath, s->KatalogDanychAplikacji(),
           &store::TParametryAplikacji::SetKatalogDanychAplikacjiDoZastosowania);
    folder(e_FormsModulesPath, s->KatalogModulowFormularzy(),
           &store::TParametryAplikacji::SetKatalogModulowFormularzyDoZastosowania);
    folder(e_UserProfilePath, s->KatalogUserProfile(),
           &store::TParametryAplikacji::SetKatalogUserProfileDoZastosowania);
    // The two values describe one placement and are written together. Going from registry to
    // profile turns the pair from 1, 0 into 0, 1; writing one alone could leave both set.
    if (cDictionaryInRegistry->isChecked() != s->DictionaryInRegistry()
        || cDictionaryInUserProfile->isChecked() != s->DictionaryInUserProfile()) {
        s->SetDictionaryInRegistryDoZastosowania(cDictionaryInRegistry->isChecked() ? 1 : 0);
        s->SetDictionaryInUserProfileDoZastosowania(cDictionaryInUserProfile->isChecked() ? 1 : 0);
        FDBModify = true;
    }
    // The lines are joined with CR LF, the separator LoadDatabasePage splits on. An empty list
    // writes nothing.
    const QString parameters = FParametryBazDanych.join(QStringLiteral("\r\n"));
    if (!parameters.isEmpty() && parameters != s->ParametryBazDanych()) {
        s->SetParametryBazDanychDoZastosowania(parameters);
        FDBModify = true;
    }
    // Stored directly into the current setting, so it neither waits for a restart nor sets
    // FDBModify.
    if (c_CreateTempQ3MFiles->isChecked() != s->CreateTempQ3MFiles())
        s->SetCreateTempQ3MFiles(c_CreateTempQ3MFiles->isChecked());
    // With no database selected, the stored module and symbol stay as they are.
    if (const int entry = ChosenEntry(); entry >= 0) {
        const store::TRDLLsList& item = FDBList[entry];
        // Only file names are compared, so the same module listed under another folder is not a
        // new choice.
        if (QFileInfo(item.DLLName)
                .fileName()
                .compare(QFileInfo(s->DBManagerModuleName()).fileName(), Qt::CaseInsensitive)
            != 0) {
            s->SetDBManagerModuleNameDoZastosowania(item.DLLName);
            FDBModify = true;
        }
        if (item.ProcParams != s->DBManagerModuleDataBaseSymbol()) {
            s->SetDBManagerModuleDataBaseSymbolDoZastosowania(item.ProcParams);
            FDBModify = true;
        }
    }
    s->Flush();
}

// Checks the three folders in order and stops at the first bad one. It has a side effect: a folder
// that does not exist is created, together with its missing parents.
bool TApplicationParamsForm::ValidateFolders()
{
    const struct
    {
        QLineEdit* Edit;
        QString Name;
    } folders[] = {
        {e_AppDataPath, QStringLiteral("danych aplikacji")},
        {e_FormsModulesPath, QStringLiteral("spisu dostępnych formularzy")},
        {e_UserProfilePath, QStringLiteral("danych profilu użytkownika")},
    };
    for (const auto& folder : folders) {
        const QString path = folder.Edit->text().trimmed();
        QString message;
        // mkpath is tried only when the path is not yet a folder. It fails, for example, when a
        // file of that name is in the way, and the message then names the path.
        if (path.isEmpty())
            message = QStringLiteral("Ścieżka folderu %1 nie może być pusta").arg(folder.Name);
        else if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
            message = QStringLiteral("Nie można utworzyć folderu %1:\"\n\n%2\"\n\nProszę wybrać właściwy folder.")
                          .arg(folder.Name, path);
        if (!message.isEmpty()) {
            platform::UIServices().MessageBox(message, kParamsCaution, platform::MB_OK | platform::MB_ICONERROR);
            // The page is brought forward before its field gets the focus, so the user sees which
            // folder to correct.
            Tabs->setCurrentIndex(ptBazaDanych);
            folder.Edit->setFocus();
            return false;
        }
    }
    return true;
}

// Validates and closes; saving is left to the entry point that opened the dialog. The checks are
// skipped when the database page is hidden or a "now" button closed the dialog.
void TApplicationParamsForm::accept()
{
    if (!FSkipValidation && TabVisible(ptBazaDanych)) {
        // Returning without calling the base class keeps the dialog open for a correction.
        if (!ValidateFolders())
            return;
        // Tells the user that a restart is needed. A caller can silence this through ShowMessages,
        // as ShowDatabaseParamsForm lets it do.
        if (FDBModify && ShowMessages)
            platform::UIServices().MessageBox(
                QStringLiteral(
                    "Aby zmiany w \"Bazie danych\" były aktywne należy zamknąć i ponownie uruchomić program"),
                kParamsCaution, platform::MB_OK | platform::MB_ICONINFORMATION);
    }
    // Cleared because the same object is shown again later; a leftover flag would let the next
    // showing skip the folder check.
    FSkipValidation = false;
    QDialog::accept();
}

// Cancels the dialog. The waiting parameter text is cleared only if no changes were waiting when
// the page was loaded; otherwise it belongs to an earlier save and is kept.
void TApplicationParamsForm::reject()
{
    if (!FDBModifyOrg)
        if (store::TParametryAplikacji* s = store::ApplicationSettings())
            s->SetParametryBazDanychDoZastosowania(QString());
    QDialog::reject();
}

void TApplicationParamsForm::keyPressEvent(QKeyEvent* Event)
{
    // Ctrl+Tab and Ctrl+Shift+Tab step through the shown tabs, wrapping.
    const bool next = Event->key() == Qt::Key_Tab && (Event->modifiers() & Qt::ControlModifier);
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, so the backward step is not tested
    // through the Shift modifier.
    const bool previous = Event->key() == Qt::Key_Backtab && (Event->modifiers() & Qt::ControlModifier);
    if (next || previous) {
        const int n = Tabs->count();
        int t = Tabs->currentIndex();
        // At most n steps are taken, so the loop ends even if no other tab is shown; it then comes
        // back to the tab it started from.
        for (int k = 0; k < n; ++k) {
            // Stepping back is done by adding n - 1, which keeps the number from going negative:
            // with 7 tabs, index 0 gives (0 + 6) % 7 = 6, the last tab.
            t = (t + (next ? 1 : n - 1)) % n;
            if (Tabs->isTabVisible(t))
                break;
        }
        Tabs->setCurrentIndex(t);
        return;
    }
    QDialog::keyPressEvent(Event);
}

// --- Entry points ------------------------------------------------------------------------------

TApplicationParamsForm* ApplicationParamsForm()
{
    // The dialog is created at first use and has no parent, so no owner destroys it; it lives
    // until DeleteApplicationParamsForm is called.
    QPointer<TApplicationParamsForm>& form = ParamsFormInstance();
    if (!form)
        form = new TApplicationParamsForm;
    return form;
}

void DeleteApplicationParamsForm()
{
    // Deleting null does nothing, so this may be called when the dialog was never opened. The
    // QPointer then reads null, and a later request builds a new dialog.
    delete ParamsFormInstance().data();
}

// Shows the full dialog for one user and returns true if it was accepted. On cancel the two "now"
// outputs are left untouched, so the caller should set them beforehand or read them only after
// true.
bool ShowApplicationParamsForm(const QString& UserID, bool& UpdateFormListNow, bool& UpdateFormsOfflineNow,
                               bool& ApplyInOpenForms, uint8_t TabsMask)
{
    TApplicationParamsForm* form = ApplicationParamsForm();
    // Brings back the standard tabs, as an earlier call may have narrowed the shared dialog to a
    // few of them.
    form->SetTabItemVisible({}, false, true);
    platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> manager = ParamsDBManager();
    form->SetUserProfile(manager ? manager->GetUserProfile(UserID).Get() : nullptr);
    platform::IntfPtr<interfaces::IFormularzeZUV_DictionaryFile> dictionaries;
    try {
        dictionaries = store::GetAppDictionaryFile(UserID, QString());
    } catch (const platform::Exception&) {
        // No driver of the settings: the window's own database keeps the dictionaries.
        dictionaries = manager ? manager->GetDictionaryFile(UserID, QString()) : nullptr;
    }
    // The profile and the dictionary file must be handed over before loading: LoadProfilePage
    // reads the profile set above.
    form->SetDictFile(dictionaries.Get());
    form->LoadProfilePage();
    form->LoadDatabasePage();
    // On entry ApplyInOpenForms says whether the box may be used; on return it says whether the
    // user ticked it.
    form->PrepareShowing(ApplyInOpenForms);
    // Bits 0 to 6 stand for the seven tabs. A mask of 0x12 has bits 1 and 4 set and shows just
    // Baza danych and Słownik; with none of the seven bits set, the standard tabs remain.
    if (TabsMask & 0x7F) {
        QList<int> tabs;
        for (int t = 0; t < 7; ++t)
            if (TabsMask & (1u << t))
                tabs.append(t);
        form->SetTabItemVisible(tabs, true, true);
    }
    // Cleared before the dialog opens, so a cancelled dialog reports false instead of the caller's
    // own input.
    ApplyInOpenForms = false;
    if (platform::UIServices().ExecModal(form) != QDialog::Accepted)
        return false;
    form->SaveDatabasePage();
    form->SaveProfilePage();
    // The "now" requests are handed over after both saves, so the caller acts on them with the new
    // settings stored.
    UpdateFormListNow = form->UpdateFormListNow();
    UpdateFormsOfflineNow = form->UpdateFormsOfflineNow();
    ApplyInOpenForms = form->cApplyInOpenForms->isChecked();
    return true;
}

// Shows the dialog with just the database page. The profile page is neither loaded nor saved here,
// so the user's profile is not affected.
bool ShowDatabaseParamsForm(bool ShowMessages)
{
    TApplicationParamsForm* form = ApplicationParamsForm();
    form->SetTabItemVisible({ptBazaDanych}, true, true);
    form->LoadDatabasePage();
    // Clears the flags of an earlier showing; a leftover FSkipValidation would bypass the folder
    // check.
    form->PrepareShowing(false);
    form->ShowMessages = ShowMessages;
    if (platform::UIServices().ExecModal(form) != QDialog::Accepted)
        return false;
    // Reached only on acceptance. After a cancel the controls may still hold edits, which the next
    // load overwrites.
    form->SaveDatabasePage();
    return true;
}

} // namespace app
