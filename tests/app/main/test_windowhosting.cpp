// What the document window hosts for the parts that fill it: the news panel's place
// and switch, the forms list for the chooser from the real catalogue, the
// synchronisation of documents on activation, and the settings-dialog flow.

#include "tests/app/windowfixture.h"

#include "app/main/editoroptions.h"
#include "app/main/newspanel.h"
#include "platform/os/library.h"
#include "platform/runtime/clock.h"
#include "store/services/serviceloaders.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace {

// A news panel that keeps what it is given.
class FakeNewsPanel final : public app::IWindowNewsPanel
{
public:
    // The widget is a child of the parent it is given, so Qt deletes it together with that parent.
    // The panel keeps a plain pointer and deletes nothing itself.
    explicit FakeNewsPanel(QWidget* Parent) : FWidget(new QWidget(Parent)) { }
    QWidget* Widget() override { return FWidget; }
    bool Active() override { return FActive; }
    void SetActive(bool Value) override { FActive = Value; }
    void SetInternetSettings(const QString&) override { }
    void SetFeedAddress(const QString& Address) override { FeedAddress = Address; }
    QString FeedText() override { return FFeed; }
    // The added '+' marks text that has been through the panel: "<rss>1</rss>" comes back from
    // FeedText as "<rss>1</rss>+". Empty text becomes "<rss/>" without the mark.
    void SetFeedText(const QString& Text) override { FFeed = Text.isEmpty() ? QStringLiteral("<rss/>") : Text + u'+'; }
    void SetLastReadDate(platform::TDateTime Date) override { LastRead = Date; }
    void UpdateView() override { ++Views; }

    QString FeedAddress;
    platform::TDateTime LastRead = 0;
    int Views = 0;

private:
    QWidget* FWidget;
    bool FActive = false;
    QString FFeed;
};

// Its overrides note a call and return what the test has set, without calling the base class. No
// dialog opens and no update check runs, so the tests see when the window asks for a step and with
// which values.
class HostingForm final : public app::TFendoZUVForm
{
public:
    HostingForm() : TFendoZUVForm(nullptr, true) { }
    int Synchronized = 0;
    QStringList Infos;
    QList<std::pair<int, int>> FormListUpdates;
    bool ConfirmSettings = false;
    bool AskFormListNow = false;
    void SynchronizeDokumenty() override { ++Synchronized; }
    int MenuRefreshes = 0;
    QStringList MenusOpened;
    void MenuStateRefresh() override { ++MenuRefreshes; }
    void MenuItemOnBeforePopup(QMenu* Menu) override { MenusOpened << Menu->objectName(); }
    void ShowInfo(const QString& Text) override { Infos << Text; }
    // Only a list update asked for now from the Internet answers with a message. For other
    // requests the text is empty, so a planned refresh at start-up has nothing to show.
    QString UpdateFormList(interfaces::TUpdateType OffLine, interfaces::TUpdateType Internet) override
    {
        FormListUpdates << std::pair<int, int>(OffLine, Internet);
        return Internet == interfaces::ut_now ? QStringLiteral("Lista formularzy jest aktualna.") : QString();
    }
    // Stands in for the settings dialog: ConfirmSettings is the user's answer and AskFormListNow
    // the wish for a list update. Apply is cleared each time, and the other output parameters keep
    // the caller's values.
    bool OpenApplicationParams(const QString&, bool& UpdateFormListNow, uint8_t, bool&, bool&, bool& Apply) override
    {
        Apply = false;
        UpdateFormListNow = AskFormListNow;
        return ConfirmSettings;
    }
    QPushButton* Forum() const { return bForum; }
    QWidget* Layout() const { return FMLayout; }
    // The order matters: the placing test takes index 2, the "from file" button, as the lowest one
    // when "Forum" is hidden.
    QList<QPushButton*> StartButtons() const { return {bNew, bOpen, bFromFile, bForum}; }
};

class WindowHosting : public apptest::WindowTest
{ };

TEST_F(WindowHosting, TheNewsPanelSitsBelowForumUntilSwitchedOnThenFillsTheLayout)
{
    // Registered before the window is made and only for this scope, so the window gets the fake
    // panel and later tests do not.
    const platform::ScopedService<app::NewsPanelFactoryService> panels(
        [](QWidget* Parent) -> std::unique_ptr<app::IWindowNewsPanel> {
            return std::make_unique<FakeNewsPanel>(Parent);
        });
    // The half is noon. Three days back from noon on 10 March is noon on 7 March, so the expected
    // date without a fraction shows that the time of day is cut off.
    const platform::ScopedClock clock(platform::EncodeDate(2026, 3, 10) + 0.5);
    app::NewsFeedCache() = QStringLiteral("<rss>1</rss>");
    auto* form = new HostingForm;
    form->resize(900, 700);
    form->show();
    form->FormInitialize(true, false, false);
    auto* panel = dynamic_cast<FakeNewsPanel*>(form->NewsPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->LastRead, platform::EncodeDate(2026, 3, 7)) << "midnight three days back";
    EXPECT_EQ(panel->Views, 1);
    EXPECT_EQ(app::NewsFeedCache(), QStringLiteral("<rss>1</rss>+")) << "the panel's text goes to the next window";
    EXPECT_FALSE(settings->RSSNewsActive());

    // Under "Forum", or with "Forum" hidden (no forum address) under "Otwórz z pliku":
    // never over a start button.
    QPushButton* above = form->Forum()->isHidden() ? form->StartButtons().at(2) : form->Forum();
    const QRect forum(above->mapTo(form->Layout(), QPoint(0, 0)), above->size());
    // QRect::bottom() is the last row inside the rectangle, hence the 1 before the gap of 5. A
    // button with top 100 and height 30 has bottom 129, and the panel starts at 135.
    EXPECT_EQ(panel->Widget()->geometry(), QRect(forum.left(), forum.bottom() + 1 + 5, forum.width(), 20));
    for (QPushButton* button : form->StartButtons()) {
        if (!button->isHidden()) {
            EXPECT_FALSE(panel->Widget()->geometry().intersects(
                QRect(button->mapTo(form->Layout(), QPoint(0, 0)), button->size())))
                << button->text().toStdString();
        }
    }

    // The fake only stores the flag. The test reports the change itself through OnActiveChange,
    // which makes the window save the setting and place the panel anew.
    panel->SetActive(true);
    panel->OnActiveChange();
    EXPECT_TRUE(settings->RSSNewsActive());
    const QSize layout = form->Layout()->size();
    // The margins are 150 on the left and 50 on the other three sides: a layout of 900 by 600
    // gives a panel of 700 by 500 that starts at (150, 50).
    EXPECT_EQ(panel->Widget()->geometry(), QRect(150, 50, layout.width() - 200, layout.height() - 100));
    form->resize(1000, 760);
    QCoreApplication::processEvents();
    const QSize bigger = form->Layout()->size();
    EXPECT_EQ(panel->Widget()->geometry(), QRect(150, 50, bigger.width() - 200, bigger.height() - 100))
        << "a resize places it again";
}

TEST_F(WindowHosting, NoNewsPanelWithoutItsFactory)
{
    // An empty factory is registered on purpose: for this scope it takes the place of whatever
    // factory was there before.
    const platform::ScopedService<app::NewsPanelFactoryService> none{app::TNewsPanelFactory()};
    auto* form = new HostingForm;
    form->FormInitialize(false, false, false);
    EXPECT_EQ(form->NewsPanel(), nullptr);
}

TEST_F(WindowHosting, TheFormsListFollowsTheCatalogue)
{
    const QString forms = root.filePath(QStringLiteral("formularze"));
    ASSERT_TRUE(QDir().mkpath(forms));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(FZ_FORM_MODULE_DIR "/PDR1.Q3M"), QDir(forms).filePath(QStringLiteral("PDR1.Q3M"))));
    settings->SetKatalogModulowFormularzy(forms);
    // The allowed folders are state of the platform layer, not of the window, so the test sets
    // them before it makes the window and resets them at its end.
    platform::SetAllowedLibraryFolders(QStringLiteral("forms"), {forms});
    auto* form = new HostingForm;
    form->FormInitialize(false, false, false);
    EXPECT_EQ(form->FormListUpdates.size(), 1) << "the catalogue's refresh runs once at start-up";
    // Besides collecting the symbols, each call checks that no form in the list is ticked.
    const auto symbols = [form] {
        QStringList list;
        for (const auto& item : form->FormsList()) {
            list << item.FParam->Symbol();
            EXPECT_FALSE(item.Checked);
        }
        return list;
    };
    // The refresh itself belongs to the update check; here the catalogue is read again.
    const auto manager = store::GetFormManagerModule().Query<interfaces::IMainVovuVOZOvi_ver1_0>();
    ASSERT_TRUE(manager);
    manager->Reload(interfaces::ut_planned, interfaces::ut_none, nullptr, QString(), QString());
    // Must follow the reload, since the list is filled from the catalogue as it is then. It asks
    // for no second update, so the count stays at the one from FormInitialize.
    form->PrepareFormsChooser();
    EXPECT_EQ(symbols(), QStringList{QStringLiteral("PDR-1")});
    EXPECT_EQ(form->FormListUpdates.size(), 1) << "once per process";
    platform::ResetAllowedLibraryFolders();
}

TEST_F(WindowHosting, ActivationSynchronisesThisWindowAndTheOthers)
{
    auto* first = new HostingForm;
    auto* second = new HostingForm;
    first->FormInitialize(true, false, false);
    second->FormInitialize(true, false, false);
    // The counts start again here, so that synchronising done while the windows were set up is not
    // taken for the effect of the activation.
    first->Synchronized = second->Synchronized = 0;
    QApplication::setActiveWindow(second);
    ASSERT_TRUE(QTest::qWaitFor([second] { return app::ActiveDocumentsForm() == second; }, 2000));
    EXPECT_GE(second->Synchronized, 1);
    EXPECT_GE(first->Synchronized, 1);
    delete second;
    EXPECT_EQ(app::ActiveDocumentsForm(), nullptr) << "cleared when the active window goes";
}

TEST_F(WindowHosting, TheSettingsFlowReloadsTheOptionsAndRefreshesTheListWhenAsked)
{
    auto* form = new HostingForm;
    form->FormInitialize(false, false, false);
    // The start-up has already noted one update; without clearing it the check after the cancelled
    // dialog would fail.
    form->FormListUpdates.clear();
    const auto profile = form->UserProfile();
    ASSERT_TRUE(profile);

    // Cancelled: the options were saved first, nothing else happens.
    app::EditorOptions().DictionarySaveMinLengthWord = 9;
    // ConfirmSettings is still false, so this is the cancelled case. The 9 set in the live options
    // must reach the profile although the dialog was not confirmed.
    form->OpenAppParams(0);
    EXPECT_EQ(profile->GetDictionarySaveMinLengthWord(), 9);
    EXPECT_TRUE(form->FormListUpdates.isEmpty());

    // Confirmed with a list update now: the profile's options come back, the list is
    // refreshed and its message shown.
    profile->SetDictionarySaveMinLengthWord(5);
    form->ConfirmSettings = true;
    form->AskFormListNow = true;
    // The live options hold 9 and the profile 5. The flow first writes 9 over the 5 and then reads
    // the profile back, so 9 stays; without the first step 5 would come back.
    form->OpenAppParams(0);
    EXPECT_EQ(app::EditorOptions().DictionarySaveMinLengthWord, 9) << "saved before the dialog, then read back";
    EXPECT_EQ(form->FormListUpdates, (QList<std::pair<int, int>>{{interfaces::ut_none, interfaces::ut_now}}));
    EXPECT_EQ(form->Infos, QStringList{QStringLiteral("Lista formularzy jest aktualna.")});
}

TEST_F(WindowHosting, MenuRefreshesCollapseAndMenusAreRebuiltBeforeTheyOpen)
{
    auto* form = new HostingForm;
    form->FormInitialize(true, false, false);
    form->MenuRefreshes = 0;
    for (int i = 0; i < 5; ++i)
        form->UpdateMenu();
    EXPECT_TRUE(QTest::qWaitFor([form] { return form->MenuRefreshes > 0; }, 2000));
    // The first wait ends with the first refresh. This one leaves time for a second refresh to
    // show up, which the count of 1 then rules out.
    QTest::qWait(250);
    EXPECT_EQ(form->MenuRefreshes, 1) << "five requests, one refresh";

    auto* view = form->findChild<QMenu*>(QStringLiteral("mView"));
    ASSERT_NE(view, nullptr);
    // popup() returns at once, unlike exec(), so the menu can be closed on the next line. The hook
    // has noted the menu's name by then.
    view->popup(form->mapToGlobal(QPoint(10, 10)));
    view->close();
    auto* edit = form->findChild<QMenu*>(QStringLiteral("mEdit"));
    edit->popup(form->mapToGlobal(QPoint(10, 10)));
    edit->close();
    EXPECT_EQ(form->MenusOpened, (QStringList{QStringLiteral("mView"), QStringLiteral("mEdit")}));
}

} // namespace
