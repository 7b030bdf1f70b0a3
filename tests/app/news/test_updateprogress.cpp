// The forms-list refresh's progress receiver over a real user profile: the question
// (skipped when the profile says not to ask, cancel stops the refresh), the throttled
// texts with an injected clock, and the version check's notices against the loopback
// HTTPS server, with the https-only rule of the upgrade's address.
#include "tests/app/windowfixture.h"

#include "app/dialogs/updateprogress.h"
#include "core/ui/linkcommands.h"
#include "core/versions/versionlist.h"
#include "store/update/serveranswers.h"
#include "tests/support/loopbackserver.h"

#include <QCheckBox>
#include <QPushButton>

namespace {

using app::TUpdateProgress;

// Progress is the owning interface pointer; Receiver is a plain pointer to the same object, used
// to reach its own fields. It is valid only while Progress holds the object, so TearDown clears it
// first. The server packs Csv anew for each request, so a test can change Csv between two checks.
class UpdateProgressTest : public apptest::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Profile = apptest::TDatabaseFake::Manager->GetUserProfile(QString());
        store::SetFormServiceHost(u"127.0.0.1:"_qs + QString::number(Server.Port()));
        store::SetFormServiceCAFile(testsupport::CertFolder() + u"/ca.pem"_qs);
        Server.SetHandler([this](const testsupport::Request&) {
            testsupport::Reply reply;
            reply.body = qCompress(Csv).mid(4);
            return reply;
        });
        Progress = core::NewIntf<interfaces::IFormularzeZUV_UpdateProgress, TUpdateProgress>(nullptr);
        Receiver = static_cast<TUpdateProgress*>(Progress.Get());
        Receiver->Profile = Profile;
        Receiver->OnShowText = [this](const QString& Text) { Texts.append(Text); };
        Receiver->OnHideText = [this] { Texts.append(u"<hidden>"_qs); };
        // The receiver reads its milliseconds from Now, so a test moves time by assigning it and
        // does not wait.
        Receiver->Clock = [this] { return Now; };
    }
    void TearDown() override
    {
        Receiver = nullptr;
        Progress = nullptr;
        Profile = nullptr;
        store::SetFormServiceHost(QString());
        store::SetFormServiceCAFile(QString());
        WindowTest::TearDown();
    }

    QStringList AppErrorIDs()
    {
        QStringList ids;
        for (int i = 0; i < settings->ErrorCount(); ++i)
            ids.append(settings->Errors(i)->ID());
        return ids;
    }

    testsupport::LoopbackServer Server{testsupport::LoopbackServer::Mode::Https,
                                       testsupport::FixtureIdentity(u"server"_qs)};
    QByteArray Csv;
    platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile> Profile;
    platform::IntfPtr<interfaces::IFormularzeZUV_UpdateProgress> Progress;
    TUpdateProgress* Receiver = nullptr;
    QStringList Texts;
    qint64 Now = 1000;
};

TEST_F(UpdateProgressTest, WithoutAskingTheStoredChoicesApply)
{
    Profile->SetDownloadFormulListNotAsk(true);
    Profile->SetDownloadFormulList(true);
    Profile->SetDownloadAppNews(false);
    bool internet = true;
    bool breakAll = false;
    // The variables internet and breakAll are passed by reference and carry the answer back. Both
    // leading flags false stands for the download stage; true in the first means the folder scan,
    // true in the second the unpacking.
    Progress->Work(false, false, internet, 0, 0, breakAll);
    EXPECT_EQ(ui.CountOf(u"ExecModal"_qs), 0);
    EXPECT_TRUE(internet);
    EXPECT_FALSE(breakAll);
    EXPECT_EQ(Texts, QStringList{u"Proszę czekać - Trwa pobieranie danych z serwera."_qs});
    // The question runs once per refresh.
    Progress->Work(false, false, internet, 0, 0, breakAll);
    EXPECT_EQ(Texts.size(), 1);
}

TEST_F(UpdateProgressTest, TheQuestionsAnswersAreStoredAndCancelStops)
{
    Profile->SetDownloadFormulListNotAsk(false);
    Profile->SetDownloadFormulList(true);
    Profile->SetDownloadAppNews(true);
    // The queued function plays the user in the modal dialog. It unticks both boxes, which turns
    // the OK button into a refusal, and still accepts the dialog so that the answers are saved.
    ui.ModalAnswers.append([](QDialog* dialog) {
        auto* form = static_cast<app::TLoadFormsListQueryForm*>(dialog);
        EXPECT_EQ(form->bOK->text(), u"Pobierz"_qs);
        form->c_FormsList->setChecked(false);
        form->c_AppNews->setChecked(false);
        EXPECT_EQ(form->bOK->text(), u"Nie pobieraj"_qs);
        form->cSaveResult->setChecked(true);
        return int(QDialog::Accepted);
    });
    bool internet = true;
    bool breakAll = false;
    Progress->Work(false, false, internet, 0, 0, breakAll);
    EXPECT_FALSE(internet);
    EXPECT_TRUE(breakAll);
    EXPECT_TRUE(Profile->GetDownloadFormulListNotAsk());
    EXPECT_FALSE(Profile->GetDownloadFormulList());
    EXPECT_FALSE(Profile->GetDownloadAppNews());

    // A new refresh asks again when the profile says so; cancel stops it.
    Profile->SetDownloadFormulListNotAsk(false);
    // The first receiver has already asked its question, so another refresh needs a new object. No
    // answer is queued for its dialog; the test counts on that being a cancel.
    auto second = core::NewIntf<interfaces::IFormularzeZUV_UpdateProgress, TUpdateProgress>(nullptr);
    static_cast<TUpdateProgress*>(second.Get())->Profile = Profile;
    static_cast<TUpdateProgress*>(second.Get())->OnHideText = [this] { Texts.append(u"<hidden>"_qs); };
    internet = true;
    breakAll = false;
    second->Work(false, false, internet, 0, 0, breakAll);
    EXPECT_TRUE(breakAll);
    EXPECT_EQ(Texts.last(), u"<hidden>"_qs);
}

TEST_F(UpdateProgressTest, ProgressTextsAreThrottledButTheFinalCountShows)
{
    bool internet = false;
    bool breakAll = false;
    // Unpacking: the first call shows, then at most every 50 ms, and the end.
    for (const auto& [at, progress] : std::initializer_list<std::pair<qint64, int>>{
             {1000, 0}, {1010, 1}, {1049, 2}, {1050, 3}, {1060, 4}, {1070, 10}}) {
        // With 1000 shown, 1010 and 1049 come too early and 1050, exactly 50 ms on, is shown as 3
        // of 10. 1060 is dropped again; 1070 is just 20 ms after the last text but shows, because
        // 10 of 10 is the end.
        Now = at;
        Progress->Work(false, true, internet, 10, progress, breakAll);
    }
    EXPECT_EQ(Texts,
              (QStringList{u"Proszę czekać - Trwa Odpakowywanie formularzy (0 / 10)."_qs,
                           u"Proszę czekać - Trwa Odpakowywanie formularzy (3 / 10)."_qs,
                           u"Proszę czekać - Trwa Odpakowywanie formularzy (10 / 10)."_qs}));
    // The folder scan: nothing on the first call, then every 250 ms.
    Texts.clear();
    // The same receiver goes on, 930 ms after its last text, and still shows nothing at 2000: the
    // first call of the scan only starts the count. 2250 is exactly 250 ms on and shows 2 of 5;
    // 2300 and 2400 are too close to it.
    for (const auto& [at, progress] :
         std::initializer_list<std::pair<qint64, int>>{{2000, 0}, {2100, 1}, {2250, 2}, {2300, 3}, {2400, 4}}) {
        Now = at;
        Progress->Work(true, false, internet, 5, progress, breakAll);
    }
    EXPECT_EQ(Texts, (QStringList{u"Proszę czekać - Trwa aktualizacja listy formularzy (2 / 5)."_qs}));
}

TEST_F(UpdateProgressTest, TheVersionCheckPostsItsNotice)
{
    const struct
    {
        const char* Name;
        QByteArray Csv;
        QString Notice;
    } cases[] = {
        {"an empty list", "wersja,plik,opis,data\r\n", u"errGlobal!AppUpgradeNoExists"_qs},
        {"no address", "9.0.0.0,,opis,1568735232,VBS\r\n", u"errGlobal!AppUpgradeError"_qs},
        {"a newer version", "9.0.0.0,https://example.invalid/a.exe,opis,1568735232,VBS\r\n",
         u"errGlobal!AppUpgradeExists"_qs},
    };
    for (const auto& row : cases) {
        Csv = row.Csv;
        // The list of versions is shared and not part of this test, so it is freed to keep the
        // previous row's versions out of this check.
        core::FreeListVersions();
        // True says that the server answered, not that there is an upgrade: the row without an
        // address gives true too and differs by its notice.
        EXPECT_TRUE(app::CheckAppVersion(Profile.Get())) << row.Name;
        EXPECT_TRUE(AppErrorIDs().contains(row.Notice)) << row.Name << ": " << AppErrorIDs().join(u',').toStdString();
        // The prefix errGlobal! has ten characters, and RemoveAppError takes the name after it,
        // AppUpgradeExists in the last row.
        settings->RemoveAppError(row.Notice.mid(10));
    }
    EXPECT_TRUE(core::CmdHandlerExists(u"AppUpgradeExists"_qs));

    // Without the test authority the server's certificate is refused. That is a failed query, so
    // the result is false and the notice is about the connection.
    store::SetFormServiceCAFile(QString());
    EXPECT_FALSE(app::CheckAppVersion(Profile.Get()));
    EXPECT_TRUE(AppErrorIDs().contains(u"errGlobal!InternetError"_qs));
}

TEST_F(UpdateProgressTest, TheUpgradeOpensOnlyAnHttpsAddress)
{
    EXPECT_FALSE(app::OpenUpgradeAddress(u"http://example.invalid/setup.exe"_qs));
    EXPECT_EQ(ui.CountOf(u"OpenUrl"_qs), 0);
    EXPECT_TRUE(AppErrorIDs().contains(u"errGlobal!AppUpgradeError"_qs));
    EXPECT_FALSE(app::OpenUpgradeAddress(QString()));
    EXPECT_TRUE(app::OpenUpgradeAddress(u"https://example.invalid/setup.exe"_qs));
    // One call in total shows that the http address and the empty one before it opened nothing.
    ASSERT_EQ(ui.CountOf(u"OpenUrl"_qs), 1);
    EXPECT_EQ(ui.CallsNamed(u"OpenUrl"_qs)[0].Args[0], u"https://example.invalid/setup.exe"_qs);
}

} // namespace
