/*
 * Works the proxy dialog through its own widgets in its three modes, system proxy, no proxy and
 * application proxy, and checks what reaches the settings behind it. Stored values are mostly read
 * back from the packed text into a fresh settings object, so they have to survive the packing. The
 * fixture changes process-wide state, the registry folders and the proxy variables, which the
 * dialog and the settings then rely on. The last test calls EditInternetSettings with prepared
 * answers that take the place of the user.
 */
#include "core/net/internetsettings.h"
#include "core/text/packedstring.h"
#include "editor/controls/internetsettingsform.h"
#include "platform/os/regstore.h"
#include "tests/editor/editor_environment.h"
#include "tests/support/env_guard.h"
#include "tests/support/logcapture.h"
#include "tests/support/recording_ui.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace editor;

namespace {

// The dialog with the secret store in a folder of its own and the system proxy set by
// the environment.
class InternetSettingsForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::SetRegistryFolders(dir.path(), dir.path());
        // The form member is already built when SetUp runs, so the proxy expected in the first
        // test has to be looked up later than the constructor. With http_proxy removed, this
        // variable is the one left to supply it.
        qputenv("https_proxy", "http://sys.proxy:3128/");
        qunsetenv("http_proxy");
    }
    // Runs before the members are destroyed, so the registry is moved off the temporary folder
    // while that folder still exists.
    void TearDown() override { platform::SetRegistryFolders(QString(), QString()); }

    // The settings a packed text gives.
    static std::unique_ptr<core::TTarn2LIBInternetSettings> Read(const QString& Packed)
    {
        // A new object for each text, so no value can come from the form's own settings by
        // accident.
        auto settings = std::make_unique<core::TTarn2LIBInternetSettings>();
        settings->SetAsString(Packed);
        return settings;
    }
    // An edit counts as enabled only together with its label; one of them being off is enough for
    // false.
    bool Enabled(QLineEdit* Edit) const { return Edit->isEnabled() && form.LabelOf(Edit)->isEnabled(); }

    QTemporaryDir dir;
    testsupport::EnvGuard https{"https_proxy"};
    testsupport::EnvGuard http{"http_proxy"};
    // Declared last and so destroyed first, while the folder and both environment guards are still
    // in place.
    TTarn2LIBInternetSettingsForm form;
};

TEST_F(InternetSettingsForm, TheSystemProxyShowsInDisabledEditsAndIsNotStored)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Ustawienia połączenia internetowego"));
    EXPECT_EQ(form.Tabs->tabText(0), QStringLiteral("Proxy"));
    EXPECT_FALSE(form.Tabs->isTabVisible(1)) << "the web-service page stays hidden";
    EXPECT_EQ(form.BOk->text(), QStringLiteral("Zapamiętaj"));
    EXPECT_TRUE(form.BOk->isDefault());
    // Null settings are accepted and put the dialog into the system proxy mode.
    form.SetInternetSettings(nullptr);
    EXPECT_TRUE(form.RBProxySystem->isChecked());
    // The variable holds a whole address; scheme and closing slash are dropped, and host and port
    // go into separate edits.
    EXPECT_EQ(form.LEAdresHTTP->text(), QStringLiteral("sys.proxy"));
    EXPECT_EQ(form.LEPortHTTP->text(), QStringLiteral("3128"));
    EXPECT_TRUE(form.cb_SameSettings->isChecked());
    for (QLineEdit* edit :
         {form.LEAdresHTTP, form.LEPortHTTP, form.LEAdresHTTPs, form.LEPortHTTPs, form.LEUser, form.LEPass})
        EXPECT_FALSE(Enabled(edit)) << edit->objectName().toStdString();
    EXPECT_FALSE(form.cb_SameSettings->isEnabled());
    EXPECT_FALSE(form.GBDodatkowe->isEnabled());

    form.BOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const auto stored = Read(form.InternetSettings()->asString());
    EXPECT_FALSE(stored->UseUserProxy());
    EXPECT_FALSE(stored->IgnoreProxy());
    // The address shown in the edits is the system's. Stored, it would freeze a value that has to
    // follow the system.
    EXPECT_TRUE(stored->Proxy().FAddressHTTP.isEmpty()) << "no proxy address stored";
    EXPECT_TRUE(stored->IsSysProxy());
}

TEST_F(InternetSettingsForm, NoProxyStoresBothFlagsAndReportsNoApplicationProxy)
{
    form.RBNoProxy->click();
    // The radio button changes the settings at once, before the OK button is clicked.
    EXPECT_TRUE(form.InternetSettings()->IgnoreProxy());
    EXPECT_TRUE(form.LEAdresHTTP->text().isEmpty()) << "emptied";
    EXPECT_TRUE(form.cb_SameSettings->isChecked());
    EXPECT_FALSE(Enabled(form.LEAdresHTTP));
    form.BOk->click();
    const auto stored = Read(form.InternetSettings()->asString());
    EXPECT_TRUE(stored->IgnoreProxy());
    EXPECT_FALSE(stored->UseUserProxy()) << "set, but overridden by no proxy";
    // No proxy rules out both other answers: the settings report neither an application proxy nor
    // the system one.
    EXPECT_FALSE(stored->IsSysProxy());

    // Read back, the dialog shows "Bez proxy".
    TTarn2LIBInternetSettingsForm again;
    // The form gets a plain pointer. The settings are declared before the form, so they outlive
    // it.
    again.SetInternetSettings(stored.get());
    EXPECT_TRUE(again.RBNoProxy->isChecked());
}

TEST_F(InternetSettingsForm, TheApplicationProxyAndItsPasswordGoOnlyIntoTheSettings)
{
    // The ł lies outside Latin-1, so the comparisons further down also show that such a password
    // comes back unchanged.
    const QString secret = QStringLiteral("tajne-Hasło-77");
    // Capturing starts before the first click, so the whole way of the password through the dialog
    // is covered.
    testsupport::LogCapture log;
    form.RBSetProxyAPP->click();
    EXPECT_TRUE(form.InternetSettings()->UseUserProxy());
    for (QLineEdit* edit :
         {form.LEAdresHTTP, form.LEPortHTTP, form.LEAdresHTTPs, form.LEPortHTTPs, form.LEUser, form.LEPass})
        EXPECT_TRUE(Enabled(edit)) << edit->objectName().toStdString();
    EXPECT_TRUE(form.LEAdresHTTP->text().isEmpty()) << "the application's own record, not the system's";
    form.cb_SameSettings->click();
    EXPECT_FALSE(Enabled(form.LEAdresHTTPs)) << "one proxy for both";
    EXPECT_FALSE(Enabled(form.LEPortHTTPs));
    EXPECT_TRUE(Enabled(form.LEAdresHTTP));
    EXPECT_EQ(form.LEPass->echoMode(), QLineEdit::Password);
    QTest::keyClicks(form.LEAdresHTTP, QStringLiteral("proxy.biuro"));
    QTest::keyClicks(form.LEPortHTTP, QStringLiteral("8080"));
    QTest::keyClicks(form.LEUser, QStringLiteral("jan"));
    // Unlike typed keys, setText sends textChanged but no textEdited, so the password has to
    // arrive without that signal.
    form.LEPass->setText(secret);
    form.BOk->click();

    const QString packed = form.InternetSettings()->asString();
    EXPECT_FALSE(packed.contains(secret));
    // Packing alone would also hide the password from a plain search, so the unpacked text is
    // searched as well.
    EXPECT_FALSE(core::UnpackString(packed.toLatin1(), false).contains(secret)) << "nor in the unpacked text";
    EXPECT_FALSE(log.Text().contains(secret)) << "never in the log";
    const auto stored = Read(packed);
    EXPECT_TRUE(stored->UseUserProxy());
    EXPECT_EQ(stored->Proxy().FAddressHTTP, QStringLiteral("proxy.biuro"));
    EXPECT_EQ(stored->Proxy().FPortHTTP, QStringLiteral("8080"));
    EXPECT_TRUE(stored->Proxy().FSameSettings);
    EXPECT_EQ(stored->UserName(), QStringLiteral("jan"));
    // The packed text doesn't carry the password, so reading it back depends on the registry
    // folders from SetUp still being set.
    EXPECT_EQ(stored->Password(), secret) << "kept in the secret store";

    // Opened again: the settings show, the HTTPS edits off while one proxy serves both.
    TTarn2LIBInternetSettingsForm again;
    again.SetInternetSettings(stored.get());
    EXPECT_TRUE(again.RBSetProxyAPP->isChecked());
    EXPECT_EQ(again.LEAdresHTTP->text(), QStringLiteral("proxy.biuro"));
    EXPECT_EQ(again.LEUser->text(), QStringLiteral("jan"));
    EXPECT_EQ(again.LEPass->text(), secret);
    EXPECT_FALSE(Enabled(again.LEAdresHTTPs));
    again.cb_SameSettings->click();
    EXPECT_TRUE(Enabled(again.LEAdresHTTPs));
    // Clicking the box off reaches the settings without the OK button, just as the radio buttons
    // do.
    EXPECT_FALSE(again.InternetSettings()->Proxy().FSameSettings);
    EXPECT_FALSE(log.Text().contains(secret));
}

TEST_F(InternetSettingsForm, TheCornerButtonFillsNameAndPasswordWithStars)
{
    // Name and password can be edited for the application proxy, so that mode is chosen first.
    form.RBSetProxyAPP->click();
    form.b1->click();
    EXPECT_EQ(form.b1->text(), QStringLiteral("bez nazwy i hasła"));
    EXPECT_EQ(form.LEUser->text(), QStringLiteral("*"));
    EXPECT_EQ(form.LEPass->text(), QStringLiteral("*"));
}

TEST_F(InternetSettingsForm, SameForHttpsCountsOnlyForTheApplicationProxy)
{
    form.SetInternetSettings(nullptr);
    const bool before = form.InternetSettings()->Proxy().FSameSettings;
    // The box is disabled for the system proxy, and click() does nothing on a disabled button. It
    // is enabled by hand so that the click arrives and the settings themselves have to ignore it.
    form.cb_SameSettings->setEnabled(true);
    form.cb_SameSettings->click();
    EXPECT_EQ(form.InternetSettings()->Proxy().FSameSettings, before);
}

TEST_F(InternetSettingsForm, EditingTakesAndGivesTheSettingsText)
{
    testsupport::RecordingUI ui;
    core::TTarn2LIBInternetSettings original;
    original.SetUseUserProxy(true);
    core::THTTPAddress proxy = core::THTTPAddress::Create(true);
    proxy.SetAddressHTTP(QStringLiteral("stary.proxy"));
    proxy.SetPortHTTP(QStringLiteral("3128"));
    original.SetProxy(proxy);
    QString packed = original.asString();
    // EditInternetSettings takes the text by reference and may replace it, so a copy is kept for
    // comparison.
    const QString given = packed;

    // The answer has to be queued before the call. It receives the dialog already filled from the
    // packed text, clicks as a user would and returns the dialog's result.
    ui.ModalAnswers << [](QDialog* Dialog) {
        auto* dialog = qobject_cast<TTarn2LIBInternetSettingsForm*>(Dialog);
        EXPECT_EQ(dialog->LEAdresHTTP->text(), QStringLiteral("stary.proxy"));
        dialog->BClose->click();
        return dialog->result();
    };
    EXPECT_FALSE(EditInternetSettings(nullptr, packed));
    EXPECT_EQ(packed, given) << "cancelled: the text stays";

    ui.ModalAnswers << [](QDialog* Dialog) {
        auto* dialog = qobject_cast<TTarn2LIBInternetSettingsForm*>(Dialog);
        dialog->RBNoProxy->click();
        dialog->BOk->click();
        return dialog->result();
    };
    EXPECT_TRUE(EditInternetSettings(nullptr, packed));
    // After OK the same variable holds the new text: the application proxy it began with has given
    // way to no proxy.
    EXPECT_TRUE(Read(packed)->IgnoreProxy());
}

} // namespace
