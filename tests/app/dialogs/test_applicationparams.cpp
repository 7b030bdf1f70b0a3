// "Parametry programu" over the settings object and a text database's user profile:
// OK without changes leaves the pending values as they were, folder edits and their
// checks, the dictionary placement boxes, the tab mask, "Pobierz teraz" without folder
// checks, and the profile options written back.
#include "tests/app/windowfixture.h"

#include "app/dialogs/applicationparamsform.h"
#include "core/net/internetsettings.h"
#include "core/text/packedstring.h"
#include "editor/controls/internetsettingsform.h"
#include "editor/controls/progressform.h"
#include "store/manager/dbmanager.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

namespace {

using app::TApplicationParamsForm;

// Each case hands Show a lambda that plays the user in the dialog and then checks what is left
// outside it: the settings object, the message boxes noted in ui.Boxes, or the user profile in the
// fake database. The lambda runs while ShowApplicationParamsForm is still on the stack, so what it
// captures by reference is still alive.
class ParamsDialog : public apptest::WindowTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the next step already uses the settings object
        // that comes from it.
        WindowTest::SetUp();
        // The built-in database, as the window's own manager is.
        settings->SetDBManagerModuleName(QString());
    }
    void TearDown() override
    {
        // Show does not delete the form, so it is done here, before the base tears down the
        // settings and the database that the form works on.
        app::DeleteApplicationParamsForm();
        WindowTest::TearDown();
    }

    // Queues Drive as the answer to the next modal dialog and then opens the form, so the dialog's
    // own result decides what Show returns: a Drive that clicks OK successfully gives true, a
    // refused OK gives false. Bit n of Mask stands for the tab with index n, and 0 is passed where
    // a case does not pick tabs.
    bool Show(const std::function<void(TApplicationParamsForm*)>& Drive, uint8_t Mask = 0)
    {
        // The static_cast is right only while the next modal dialog is the parameters form. A
        // dialog opened from inside Drive needs an answer of its own, appended before the click
        // that opens it.
        ui.ModalAnswers.append([Drive](QDialog* dialog) {
            auto* form = static_cast<TApplicationParamsForm*>(dialog);
            Drive(form);
            return dialog->result();
        });
        bool listNow = false, offlineNow = false, apply = true;
        const bool ok = app::ShowApplicationParamsForm(QString(), listNow, offlineNow, apply, Mask);
        ListNow = listNow;
        return ok;
    }

    // The download request reported by the latest Show, which overwrites it on each call. The
    // other two output flags are dropped.
    bool ListNow = false;
};

TEST_F(ParamsDialog, OKWithoutChangesWritesNoPendingValueAndKeepsThoseThereWere)
{
    // Only the forms folder gets a pending value. The other four settings show that OK without
    // changes leaves pending equal to current, and this one shows that a value already pending
    // survives the same OK.
    const QString pendingForms = root.filePath(u"nowe-formularze"_qs);
    settings->SetKatalogModulowFormularzyDoZastosowania(pendingForms);
    // Read before the dialog opens, so the later comparison is with the value from before OK.
    const QString appData = settings->KatalogDanychAplikacji();
    ASSERT_TRUE(Show([](TApplicationParamsForm* form) { QTest::mouseClick(form->Button1, Qt::LeftButton); }));
    EXPECT_EQ(settings->KatalogDanychAplikacjiDoZastosowania(), appData);
    EXPECT_EQ(settings->KatalogUserProfileDoZastosowania(), settings->KatalogUserProfile());
    EXPECT_EQ(settings->KatalogModulowFormularzyDoZastosowania(), pendingForms);
    EXPECT_EQ(settings->DBManagerModuleNameDoZastosowania(), settings->DBManagerModuleName());
    EXPECT_EQ(settings->DictionaryInRegistryDoZastosowania(), int(settings->DictionaryInRegistry()));
    // A pending value was there: the restart notice.
    ASSERT_EQ(ui.Boxes.size(), 1);
    EXPECT_EQ(ui.Boxes[0].Text,
              u"Aby zmiany w \"Bazie danych\" były aktywne należy zamknąć i ponownie uruchomić program"_qs);
}

// Two edits are emptied and meet different ends: the first is left through FolderEditExit and gets
// its default back, the second is not and is still empty when OK checks it.
TEST_F(ParamsDialog, AnEmptiedFolderEditTakesItsDefaultAndAnEmptyPathIsRefusedAtOK)
{
    bool stayedOpen = false;
    const bool ok = Show([&](TApplicationParamsForm* form) {
        form->e_AppDataPath->clear();
        // The exit handler is called directly, since clearing the text from code does not count as
        // leaving the edit.
        form->FolderEditExit(form->e_AppDataPath);
        EXPECT_EQ(form->e_AppDataPath->text(), settings->KatalogDanychAplikacjiDefault());
        form->e_FormsModulesPath->clear();
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        // Read right after the click, while the dialog still runs. A refusal must not have set
        // Accepted, and this is why Show returns false as well.
        stayedOpen = form->result() != QDialog::Accepted;
        EXPECT_EQ(form->Tabs->currentIndex(), int(app::ptBazaDanych));
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(stayedOpen);
    ASSERT_FALSE(ui.Boxes.isEmpty());
    EXPECT_EQ(ui.Boxes[0].Text, u"Ścieżka folderu spisu dostępnych formularzy nie może być pusta"_qs);
}

TEST_F(ParamsDialog, AFolderThatCannotBeMadeIsRefused)
{
    // A plain file takes the name "plik", so "plik/profil" cannot become a folder whatever rights
    // the user running the tests has. An empty file is enough, it only has to exist.
    QFile blocker(root.filePath(u"plik"_qs));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Show([&](TApplicationParamsForm* form) {
        form->e_UserProfilePath->setText(root.filePath(u"plik/profil"_qs));
        QTest::mouseClick(form->Button1, Qt::LeftButton);
    });
    ASSERT_FALSE(ui.Boxes.isEmpty());
    // Only the start and the end of the message are fixed here. The part after the colon is left
    // free and printed on failure.
    EXPECT_TRUE(ui.Boxes[0].Text.startsWith(u"Nie można utworzyć folderu danych profilu użytkownika:"_qs))
        << ui.Boxes[0].Text.toStdString();
    EXPECT_TRUE(ui.Boxes[0].Text.endsWith(u"\n\nProszę wybrać właściwy folder."_qs));
}

// The emptied folder edit is left as it is on purpose: this button closes the dialog as accepted
// with no message box, and the request comes back through the listNow flag.
TEST_F(ParamsDialog, DownloadNowClosesAsOKWithoutFolderChecks)
{
    const bool ok = Show([](TApplicationParamsForm* form) {
        form->e_AppDataPath->clear();
        QTest::mouseClick(form->b_DownloadFormulListNow, Qt::LeftButton);
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ListNow);
    EXPECT_TRUE(ui.Boxes.isEmpty());
}

// Several boxes are stored with the opposite sense. Unchecking c_DownloadAsk sets both "not ask"
// options of the profile, and unchecking cAutohintSave sets GetDictionaryNoSaveWord, while
// cUpperCase and the minimum word length 7 go in as they are.
TEST_F(ParamsDialog, TheProfilesOptionsAreWrittenBack)
{
    ASSERT_TRUE(Show([](TApplicationParamsForm* form) {
        EXPECT_TRUE(form->c_DownloadAsk->isChecked());
        form->c_DownloadAsk->setChecked(false);
        form->cUpperCase->setChecked(true);
        form->eAutohintWordMinLen->setValue(7);
        form->cAutohintSave->setChecked(false);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
    }));
    // The profile is fetched from the manager after the dialog has closed, so the checks see what
    // was written and not the state of the controls.
    auto profile = apptest::TDatabaseFake::Manager->GetUserProfile(QString());
    EXPECT_TRUE(profile->GetDownloadFormulListNotAsk());
    EXPECT_TRUE(profile->GetDownloadNewsNotAsk());
    EXPECT_TRUE(profile->GetUpperCaseOutputText());
    EXPECT_EQ(profile->GetDictionarySaveMinLengthWord(), 7);
    EXPECT_TRUE(profile->GetDictionaryNoSaveWord());
}

TEST_F(ParamsDialog, PlacementBoxesActAsRadioButtonsAndTheMaskChoosesTabs)
{
    Show(
        [](TApplicationParamsForm* form) {
            EXPECT_FALSE(form->TabVisible(app::ptBazaDanych));
            EXPECT_TRUE(form->TabVisible(app::ptDictionary));
            EXPECT_TRUE(form->TabVisible(app::ptInternet));
            EXPECT_FALSE(form->TabVisible(app::ptKartoteki));
            form->Tabs->setCurrentIndex(app::ptDictionary);
            // click() is used and not setChecked(), because Qt emits clicked() only for the
            // former, as for a real press.
            form->cDictionaryInRegistry->click();
            EXPECT_TRUE(form->cDictionaryInRegistry->isChecked());
            EXPECT_FALSE(form->cDictionaryInDefault->isChecked());
            EXPECT_FALSE(form->cDictionaryInUserProfile->isChecked());
            EXPECT_TRUE(form->DBModify());
            form->cAutoHintEnable->click();
            // Compared with the box's own state, so the check holds whichever way the click
            // switched it.
            EXPECT_EQ(form->eAutohintWordMinLen->isEnabled(), form->cAutoHintEnable->isChecked());
            // Ctrl+Tab moves on through the shown tabs and wraps.
            form->Tabs->setCurrentIndex(app::ptInternet);
            QTest::keyClick(form, Qt::Key_Tab, Qt::ControlModifier);
            // Two tabs are shown, so one step on from ptInternet has to come round to ptDictionary
            // and may not stop on a hidden tab.
            EXPECT_EQ(form->Tabs->currentIndex(), int(app::ptDictionary));
        },
        (1u << app::ptDictionary) | (1u << app::ptInternet));
}

// Parts are compared as numbers, so 1.10 is above 1.3 although it sorts below it as text, and a
// missing part counts as zero: 1.3.3 equals 1.3.3.0. Only the sign of the result is checked.
TEST(ParamsVersions, ComparePartByPart)
{
    EXPECT_LT(app::CompareVersionTexts(u"1.3.2.9"_qs, u"1.3.3.0"_qs), 0);
    EXPECT_EQ(app::CompareVersionTexts(u"1.3.3"_qs, u"1.3.3.0"_qs), 0);
    EXPECT_GT(app::CompareVersionTexts(u"1.10.0.0"_qs, u"1.3.3.0"_qs), 0);
}

} // namespace

namespace {

TEST_F(ParamsDialog, ProxySettingsAreStoredWithoutThePasswordAndCancelKeepsThem)
{
    const QString before = settings->InternetSettings();
    // Cancelled: nothing changes.
    Show([&](TApplicationParamsForm* form) {
        // A failed ASSERT inside this lambda leaves the lambda alone and not the whole test, so
        // the form then closes with whatever result it has.
        ASSERT_TRUE(form->CornerButton1->isEnabled());
        ui.ModalAnswers.append([](QDialog*) { return int(QDialog::Rejected); });
        QTest::mouseClick(form->CornerButton1, Qt::LeftButton);
        // Both runs close the parameters form with Button2. What makes the second run store the
        // proxy is the inner dialog's own OK, not the outcome of the outer form.
        QTest::mouseClick(form->Button2, Qt::LeftButton);
    });
    EXPECT_EQ(settings->InternetSettings(), before);

    Show([&](TApplicationParamsForm* form) {
        ui.ModalAnswers.append([](QDialog* dialog) {
            auto* proxy = static_cast<editor::TTarn2LIBInternetSettingsForm*>(dialog);
            proxy->RBSetProxyAPP->click();
            proxy->LEAdresHTTP->setText(u"proxy.example.invalid"_qs);
            proxy->LEPortHTTP->setText(u"3128"_qs);
            proxy->LEUser->setText(u"jan"_qs);
            proxy->LEPass->setText(u"tajne-hasło"_qs);
            QTest::mouseClick(proxy->BOk, Qt::LeftButton);
            return dialog->result();
        });
        QTest::mouseClick(form->CornerButton1, Qt::LeftButton);
        QTest::mouseClick(form->Button2, Qt::LeftButton);
    });
    core::TTarn2LIBInternetSettings stored;
    stored.SetAsString(settings->InternetSettings());
    EXPECT_TRUE(stored.UseUserProxy());
    EXPECT_EQ(stored.Proxy().FAddressHTTP, u"proxy.example.invalid"_qs);
    EXPECT_EQ(stored.Proxy().FPortHTTP, u"3128"_qs);
    EXPECT_EQ(stored.UserName(), u"jan"_qs);
    EXPECT_EQ(stored.Password(), u"tajne-hasło"_qs) << "read back from the secret store";
    QString text;
    // The settings text is packed, so it is unpacked before the search. Looking for the password
    // in the packed text would find nothing even if the password were in it.
    ASSERT_TRUE(core::TryUnpackString(settings->InternetSettings(), text, false));
    EXPECT_FALSE(text.contains(u"tajne"_qs)) << "the settings text holds only the reference";
    EXPECT_TRUE(text.contains(u"Password={secret}"_qs)) << text.toStdString();
}

} // namespace

// --- "Kopiuj z": the copy of one database into another under the progress window ----------------

namespace {

// A real text database that notes, while it imports, the progress window it was given.
class ParamsCopyTarget final : public store::TFormularzeZUV_DBManager
{
public:
    using TFormularzeZUV_DBManager::TFormularzeZUV_DBManager;
    // Notes the state of the progress window at the moment the import starts, then hands over to
    // the real import. This is the one point where a case can look at the window, since it is gone
    // when CopyDatabaseWithProgress returns.
    bool ImportFrom(platform::IntfPtr<interfaces::IFormularzeZUV_DBManager>& Source,
                    interfaces::ITarn2LIBProgress* ImportProgress) override
    {
        // Gives null when the progress object is not this window. The fields then keep their
        // defaults, and the checks on Text and Visible fail.
        auto* window = dynamic_cast<editor::TProgressbarFMXForm*>(ImportProgress);
        if (window) {
            Text = window->Text();
            Visible = window->isVisible();
            Blocking = QApplication::activeModalWidget() == window;
            Window = window;
            if (PressBreak)
                QTest::mouseClick(window->Button1, Qt::LeftButton);
        }
        return TFormularzeZUV_DBManager::ImportFrom(Source, ImportProgress);
    }

    bool PressBreak = false;
    QString Text;
    bool Visible = false;
    bool Blocking = false;
    // A QPointer turns null when the window is destroyed, so the cases can check after the copy
    // that it was freed without touching a dead object.
    QPointer<editor::TProgressbarFMXForm> Window;
};

// Builds two small text databases with the same file name in separate folders, so that neither can
// write over the other. The source holds the single document D1 of PIT11 and the target starts
// empty.
class ParamsCopy : public ParamsDialog
{
protected:
    platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> Source()
    {
        const QString folder = root.filePath(u"zrodlo"_qs);
        // EXPECT is used in these helpers because a fatal ASSERT can stand only in a function
        // returning void.
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString name = u"FendoZUV.DTA"_qs;
        auto source = core::NewIntf<interfaces::IFormularzeZUV_DBManager, store::TFormularzeZUV_DBManager>(
            name, folder, name, folder, name, folder, false, false, false);
        const auto file = source->GetDataFile(u"PIT11"_qs, QString(), QString());
        const auto doc = file->NewDataDoc(u"D1"_qs, u"PIT11"_qs);
        doc->SetData(u"P_1=Kowalski"_qs);
        doc->SetUserCaption(u"Zeznanie"_qs);
        EXPECT_TRUE(file->Post(true));
        return source;
    }
    platform::IntfPtr<ParamsCopyTarget> Target()
    {
        const QString folder = root.filePath(u"cel"_qs);
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString name = u"FendoZUV.DTA"_qs;
        return platform::IntfPtr<ParamsCopyTarget>(
            core::New<ParamsCopyTarget>(name, folder, name, folder, name, folder, false, false, false));
    }
    static QString CopiedData(ParamsCopyTarget& Target)
    {
        const auto doc = Target.GetDataFile(u"PIT11"_qs, QString(), QString())->DataDocByID(u"D1"_qs);
        // The marker tells a document that is missing from one that was copied with empty data.
        return doc ? doc->GetData() : u"<brak>"_qs;
    }
};

TEST_F(ParamsCopy, TheDocumentsAreCopiedUnderAProgressWindowNamingBothDatabases)
{
    const auto target = Target();
    // A second pointer to the same object: the copy takes the interface, while target keeps the
    // concrete type whose noted fields are read afterwards.
    platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> into(target.Get());
    QWidget owner;
    EXPECT_TRUE(app::CopyDatabaseWithProgress(&owner, Source(), into, u"Baza A"_qs, u"Baza B"_qs));
    EXPECT_EQ(target->Text, u"Kopiowanie danych z:\n\nBaza A\n\ndo:\n\nBaza B"_qs);
    EXPECT_TRUE(target->Visible) << "shown while the data are copied";
    EXPECT_TRUE(target->Blocking) << "the dialog under it takes no input meanwhile";
    EXPECT_TRUE(target->Window.isNull()) << "the window is freed after the copy";
    EXPECT_EQ(CopiedData(*target), u"P_1=Kowalski"_qs);
}

TEST_F(ParamsCopy, TheWindowsBreakButtonStopsTheCopy)
{
    const auto target = Target();
    target->PressBreak = true;
    platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> into(target.Get());
    // Runs without an owner widget, unlike the case above, so the progress window has to work with
    // and without a parent.
    EXPECT_FALSE(app::CopyDatabaseWithProgress(nullptr, Source(), into, u"Baza A"_qs, u"Baza B"_qs));
    EXPECT_EQ(CopiedData(*target), u"<brak>"_qs);
    EXPECT_TRUE(target->Window.isNull());
}

TEST_F(ParamsCopy, TheMenuOffersEveryOtherDatabaseAndNothingWithoutAChoiceOrASecondOne)
{
    // Only the built-in database here: a chosen one leaves no other to copy from.
    Show(
        [&](TApplicationParamsForm* form) {
            ASSERT_GE(form->cb_DBLista->count(), 1);
            form->cb_DBLista->setCurrentIndex(0);
            // Called directly because the button is disabled with a single module, and a click on
            // a disabled button would do nothing. Each of the two calls leaves one box: first no
            // other database to copy from, then, with index -1, no target chosen.
            EXPECT_FALSE(form->PrepareCopyMenu());
            EXPECT_FALSE(form->b_Kopiuj->isEnabled()) << "a single module";
            form->cb_DBLista->setCurrentIndex(-1);
            EXPECT_FALSE(form->PrepareCopyMenu());
            QTest::mouseClick(form->Button2, Qt::LeftButton);
        },
        1u << app::ptBazaDanych);
    ASSERT_EQ(ui.Boxes.size(), 2);
    EXPECT_EQ(ui.Boxes[0].Text, u"Brak baz danych innego rodzaju"_qs);
    EXPECT_EQ(ui.Boxes[1].Text, u"Nie wybrano bazy docelowej"_qs);
    EXPECT_EQ(ui.Boxes[1].Caption, u"Kopiowanie z innej bazy danych."_qs);
}

} // namespace
