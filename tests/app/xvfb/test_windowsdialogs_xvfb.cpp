// The settings dialog, the dictionary editor and the news panel on a real display, over
// a settings object in memory and a text database in a temporary folder. These cases
// start the store over their own settings, so they run after the main window's (this
// file sorts after it): the program keeps the folders of its first start.

#include "app/dialogs/applicationparamsform.h"
#include "app/dialogs/newspanelform.h"
#include "app/dialogs/slownikform.h"
#include "app/startup.h"
#include "core/ini/fastinifile.h"
#include "editor/controls/progressform.h"
#include "platform/runtime/services.h"
#include "store/manager/dbmanager.h"
#include "store/settings/parametryaplikacji.h"
#include "tests/support/env_guard.h"
#include "tests/support/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A text database that photographs the progress window it imports under.
class ScreenCopyTarget final : public store::TFormularzeZUV_DBManager
{
public:
    using TFormularzeZUV_DBManager::TFormularzeZUV_DBManager;
    // The copy calls this while its progress window is open, which is the one moment to photograph
    // it. The real import follows through the base class, so the copy's result is unchanged.
    // Another kind of progress object, or none, makes the cast null and skips the picture.
    bool ImportFrom(platform::IntfPtr<interfaces::IFormularzeZUV_DBManager>& Source,
                    interfaces::ITarn2LIBProgress* ImportProgress) override
    {
        if (auto* window = dynamic_cast<editor::TProgressbarFMXForm*>(ImportProgress)) {
            // One of four steps gives a bar a quarter full. Events are then processed so that the
            // window can paint itself before the picture.
            window->SetMaxA(4);
            window->SetValueA(1);
            QCoreApplication::processEvents();
            Shot = testsupport::SaveScreenshot(*window, QStringLiteral("app-settings-copyprogress"));
        }
        return TFormularzeZUV_DBManager::ImportFrom(Source, ImportProgress);
    }
    // Left empty when no progress window was handed over, and the case checks exactly that.
    QString Shot;
};

// Runs the store over settings held in memory and a text database below a temporary root. The
// fixture owns the settings while the service registry is given a plain pointer, so TearDown has
// to take that pointer back before the members are destroyed.
class DialogsOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        qputenv("FZ_REGISTRY_DIR", QFile::encodeName(root.filePath(QStringLiteral("registry"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
        store::TSettingsLocation location;
        location.ProgramFile = root.filePath(QStringLiteral("formularze"));
        // The settings start from an empty ini text instead of a file, so no case inherits values
        // from an earlier one.
        settings = std::make_unique<store::TParametryAplikacji>(
            false, core::TFastMemIniFile::CreateFromString(QString()), location);
        settings->SetApplicationSymbol(QStringLiteral("VBS"));
        // Has to come before StartUp, which would otherwise not find these settings.
        platform::InstallService<store::TParametryAplikacji>(settings.get());
        ASSERT_TRUE(app::StartUp());
        const QString data = root.filePath(QStringLiteral("dane"));
        ASSERT_TRUE(QDir().mkpath(data));
        const QString name = QStringLiteral("FendoZUV.DTA");
        // The three pairs of name and folder are the same, so all parts of the database go to one
        // place.
        manager = core::NewIntf<interfaces::IFormularzeZUV_DBManager, store::TFormularzeZUV_DBManager>(
            name, data, name, data, name, data, false, false, false);
    }
    void TearDown() override
    {
        // Taken down in the reverse of SetUp: the database first, then the application, and last
        // the settings service on which both were started.
        manager = nullptr;
        app::ResetForTests();
        platform::ResetService<store::TParametryAplikacji>();
    }

    testsupport::EnvGuard registryDir{"FZ_REGISTRY_DIR"};
    testsupport::EnvGuard configDir{"XDG_CONFIG_HOME"};
    QTemporaryDir root;
    std::unique_ptr<store::TParametryAplikacji> settings;
    platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> manager;
};

TEST_F(DialogsOnScreen, TheSettingsDialogsTabs)
{
    app::TApplicationParamsForm form;
    form.SetUserProfile(manager->GetUserProfile(QString()).Get());
    // Both pages are loaded before the window shows, so the tabs are photographed with their
    // values in place.
    form.LoadProfilePage();
    form.LoadDatabasePage();
    form.show();
    // Pairs a tab's index with the name of its picture. A new tab needs a line here to be
    // photographed.
    const struct
    {
        int Tab;
        const char* Name;
    } tabs[] = {{app::ptOgolne, "app-settings-general"},       {app::ptBazaDanych, "app-settings-database"},
                {app::ptEditing, "app-settings-editing"},      {app::ptDictionary, "app-settings-dictionary"},
                {app::ptWyswietlanie, "app-settings-display"}, {app::ptInternet, "app-settings-internet"}};
    for (const auto& tab : tabs) {
        form.Tabs->setCurrentIndex(tab.Tab);
        EXPECT_FALSE(testsupport::SaveScreenshot(form, QString::fromLatin1(tab.Name)).isEmpty());
    }
}

TEST_F(DialogsOnScreen, TheDictionaryEditor)
{
    auto dictionaries = manager->GetDictionaryFile(QString(), QString());
    // Entries are separated by line ends, so this adds four surnames. The address below uses
    // kPhraseLineBreak instead, which keeps its two lines together as one entry.
    dictionaries->AddStrings(QStringLiteral("NAZWISKA"),
                             QStringLiteral("Kowalski\r\nNowak\r\nWiśniewski\r\nŻółkiewski"));
    dictionaries->AddStrings(QStringLiteral("ADRESY"),
                             QStringLiteral("ul. Długa 5") + app::kPhraseLineBreak + QStringLiteral("00-001 Warszawa"));
    dictionaries->AddStrings(QStringLiteral("URZĘDY"), QStringLiteral("Urząd Skarbowy Kraków-Śródmieście"));
    app::TEdycjaSlownikowForm form(nullptr);
    // The file has to be set before FillDictionaries reads the list from it, and a row can be
    // selected only once the list is filled.
    form.SetDictFile(dictionaries.Get());
    form.FillDictionaries();
    form.ListaSlownikow->setCurrentRow(0);
    form.UpdateButtons();
    form.show();
    EXPECT_FALSE(testsupport::SaveScreenshot(form, QStringLiteral("app-dictionaries")).isEmpty());
    // Switches the same window to editing the selected dictionary, so the second picture differs
    // from the first in that state alone.
    form.EditClick();
    EXPECT_FALSE(testsupport::SaveScreenshot(form, QStringLiteral("app-dictionaries-editing")).isEmpty());
}

TEST_F(DialogsOnScreen, TheNewsPanel)
{
    QWidget host;
    host.resize(760, 520);
    // The page area's colour behind the panel (a palette: a style sheet would reach
    // the panel's labels too).
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, QColor(0xD8, 0xDE, 0xE6));
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    // The host is the parent and deletes the panel together with its inner part, so neither is
    // deleted here.
    auto* panel = new app::TTarn2RSSFMXViewer(&host);
    // 560 wide and 420 high, placed at (150, 50), which leaves the host's colour visible all
    // round.
    panel->setGeometry(150, 50, 760 - 200, 520 - 100);
    app::TTarn2RSSFMXViewerIn* inner = panel->Inner();
    // The channel's text is assigned directly, so the news does not come from the network.
    inner->RSSXML = QString::fromUtf8(R"(<?xml version="1.0" encoding="UTF-8"?><rss version="2.0"><channel>
<title>serwisowe</title>
<item><title>a</title><description>Nowa wersja formularza PIT-37 z objaśnieniami do zeznania za 2026 rok jest już dostępna do pobrania.</description><link>https://example.invalid/pit37</link><pubDate>Thu, 17 Dec 2026 09:00:00 +0100</pubDate></item>
<item><title>b</title><description>Zmiany w zasadach składania deklaracji przez pełnomocnika.</description><link>https://example.invalid/b</link><pubDate>Thu, 17 Dec 2026 08:00:00 +0100</pubDate></item>
<item><title>c</title><description>Moduł PDR-1 (zeznanie roczne) w wersji 3.</description><link>https://example.invalid/PDR.q3p</link><pubDate>Mon, 14 Dec 2026 08:00:00 +0100</pubDate></item>
<item><title>d</title><description>Przypomnienie: termin złożenia informacji mija z końcem miesiąca.</description><link>https://example.invalid/d</link><pubDate>Tue, 01 Dec 2026 08:00:00 +0100</pubDate></item>
</channel></rss>)");
    // Dates count in days, so this is 14 December 2026 at midnight. Both items of 17 December are
    // later than that and the one of 1 December is earlier, so the list holds news from both sides
    // of the limit.
    inner->LastReadDate = platform::EncodeDate(2026, 12, 17) - 3;
    host.show();
    // The text and the date are plain members, so the view has to be told to rebuild itself after
    // they are set.
    panel->UpdateView();
    EXPECT_FALSE(testsupport::SaveScreenshot(host, QStringLiteral("app-newspanel")).isEmpty());
    // The inactive panel is its folded form. The view is updated first and then given the small
    // 120 by 20 area by hand, since no main window is here to place it.
    inner->SetActive(false);
    panel->UpdateView();
    panel->setGeometry(20, 40, 120, 20);
    EXPECT_FALSE(testsupport::SaveScreenshot(host, QStringLiteral("app-newspanel-folded")).isEmpty());
}

TEST_F(DialogsOnScreen, TheDatabaseCopysProgressWindow)
{
    const QString folder = root.filePath(QStringLiteral("cel"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString name = QStringLiteral("FendoZUV.DTA");
    // Kept under its own type so that Shot can be read afterwards.
    platform::IntfPtr<ScreenCopyTarget> target(
        core::New<ScreenCopyTarget>(name, folder, name, folder, name, folder, false, false, false));
    // A second handle to the same object, because the copy takes a reference to a pointer of the
    // interface type.
    platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> into(target.Get());
    QWidget owner;
    owner.resize(640, 480);
    owner.show();
    // The fixture's database is the source and the photographing one the target, so the copy ends
    // up in the ImportFrom above.
    EXPECT_TRUE(app::CopyDatabaseWithProgress(&owner, manager, into, QStringLiteral("Wbudowana tekstowa baza danych"),
                                              QStringLiteral("Baza testowa B (zażółć gęślą jaźń)")));
    EXPECT_FALSE(target->Shot.isEmpty());
}

} // namespace
