/*
 * Checks the login and password dialog that CreateLoginPasswordForm makes through a replaceable
 * factory. RecordingUI plays the user: it hands out the answers queued in DialogAnswers and
 * records each dialog in Calls.
 */
#include "core/ui/loginform.h"

#include "tests/support/recording_ui.h"

#include <gtest/gtest.h>

using namespace core;
using testsupport::RecordingUI;

namespace {

class LoginFormTest : public ::testing::Test
{
protected:
    // The factory is shared by the tests, so it is cleared to keep one test's choice from reaching
    // the next.
    void TearDown() override { LoginPasswordFormFactory() = nullptr; }
    RecordingUI ui;
};

} // namespace

TEST_F(LoginFormTest, NoDialogUntilAFactoryIsInstalled)
{
    LoginPasswordFormFactory() = nullptr;
    EXPECT_FALSE(CreateLoginPasswordForm());
    EXPECT_TRUE(ui.Calls.isEmpty());
}

TEST_F(LoginFormTest, EachCallMakesANewDialog)
{
    LoginPasswordFormFactory() = NewUIServicesLoginPasswordForm;
    const auto first = CreateLoginPasswordForm();
    const auto second = CreateLoginPasswordForm();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // Both forms are still held here, so different addresses mean two separate objects.
    EXPECT_NE(first.Get(), second.Get());
}

TEST_F(LoginFormTest, ConfirmedDialogWritesBothValuesBack)
{
    LoginPasswordFormFactory() = NewUIServicesLoginPasswordForm;
    const auto form = CreateLoginPasswordForm();
    ASSERT_TRUE(form);
    form->SetCaption(u"Wpisz dane dostępu do serwera proxy: proxy.local:3128"_qs);
    EXPECT_EQ(form->GetCaption(), u"Wpisz dane dostępu do serwera proxy: proxy.local:3128"_qs);

    ui.DialogAnswers = {QStringList{u"nowak"_qs, u"n0we hasło"_qs}};
    QString login = u"kowalski"_qs;
    QString pass = u"stare"_qs;
    EXPECT_TRUE(form->OpenForm(login, pass));
    EXPECT_EQ(login, u"nowak"_qs);
    EXPECT_EQ(pass, u"n0we hasło"_qs);
    // Stops the test here when no dialog was recorded, because Calls[0] below needs an entry.
    ASSERT_EQ(ui.CountOf(u"LoginPassword"_qs), 1);
    // The dialog was opened with the caption and the remembered values.
    EXPECT_EQ(ui.Calls[0].Args,
              (QStringList{u"Wpisz dane dostępu do serwera proxy: proxy.local:3128"_qs, u"kowalski"_qs, u"stare"_qs}));
}

TEST_F(LoginFormTest, CancelledDialogLeavesTheValuesAlone)
{
    // Calling the maker directly needs no installed factory.
    const auto form = NewUIServicesLoginPasswordForm();
    // An empty optional stands for a cancelled dialog, while a list holds the login and then the
    // password.
    ui.DialogAnswers = {std::nullopt};
    QString login = u"kowalski"_qs;
    QString pass = u"stare"_qs;
    EXPECT_FALSE(form->OpenForm(login, pass));
    EXPECT_EQ(login, u"kowalski"_qs);
    EXPECT_EQ(pass, u"stare"_qs);
}
