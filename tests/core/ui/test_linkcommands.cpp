/*
 * Checks the registry that ties command names to handlers: registering, looking up, running, and
 * passing the handler's answer back. Names match as a whole and without regard to case. The
 * registry outlives a single test, so the fixture empties it before and after each one.
 */
#include "core/ui/linkcommands.h"

#include <QObject>
#include <gtest/gtest.h>

using namespace core;

namespace {

class LinkCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetCmdHandlers(); }
    // Several handlers capture locals of a test by reference, so none may stay registered once
    // that test has ended.
    void TearDown() override { ResetCmdHandlers(); }
};

TEST_F(LinkCommandsTest, NothingRegisteredFindsNothing)
{
    EXPECT_FALSE(CmdHandlerExists(QStringLiteral("cmd:HideInfo")));
    EXPECT_FALSE(ExecuteCmdHandler(QStringLiteral("cmd:HideInfo"), QString(), nullptr));
}

TEST_F(LinkCommandsTest, HandlerGetsParametersAndSenderAndAnswers)
{
    QString params;
    QObject* sender = nullptr;
    RegisterCmdHandler(
        [&](const QString& p, QObject* s) {
            params = p;
            sender = s;
            return true;
        },
        QStringLiteral("cmd:HideInfo"));
    // A handler that answers false looks the same to the caller as a missing one; CmdHandlerExists
    // tells them apart.
    RegisterCmdHandler([](const QString&, QObject*) { return false; }, QStringLiteral("InternetError"));

    QObject window;
    EXPECT_TRUE(ExecuteCmdHandler(QStringLiteral("CMD:hideinfo"), QStringLiteral("Błąd12"), &window));
    EXPECT_EQ(params, u"Błąd12");
    EXPECT_EQ(sender, &window);

    EXPECT_FALSE(ExecuteCmdHandler(QStringLiteral("InternetError"), QString(), nullptr)) << "the handler's answer";
    EXPECT_FALSE(ExecuteCmdHandler(QStringLiteral("AppUpgradeExists"), QString(), nullptr));
    EXPECT_TRUE(CmdHandlerExists(QStringLiteral("internetERROR")));
    EXPECT_FALSE(CmdHandlerExists(QStringLiteral("Internet")));
}

TEST_F(LinkCommandsTest, FirstRegistrationOfANameStays)
{
    int which = 0;
    RegisterCmdHandler([&](const QString&, QObject*) { return (which = 1) != 0; }, QStringLiteral("AppUpgradeExists"));
    // Both handlers would answer true, as 1 and 2 are nonzero, so only the value of which shows
    // the one that ran.
    RegisterCmdHandler([&](const QString&, QObject*) { return (which = 2) != 0; }, QStringLiteral("APPUPGRADEEXISTS"));
    EXPECT_TRUE(ExecuteCmdHandler(QStringLiteral("AppUpgradeExists"), QString(), nullptr));
    EXPECT_EQ(which, 1);
}

TEST_F(LinkCommandsTest, HandlerMayResetTheRegistryWhileItRuns)
{
    bool ran = false;
    RegisterCmdHandler(
        [&](const QString&, QObject*) {
            // This drops the registry's entry for the running handler. The write to ran still uses
            // its captures, so ExecuteCmdHandler has to keep the handler alive until it returns.
            ResetCmdHandlers();
            ran = true;
            return true;
        },
        QStringLiteral("cmd:Reset"));
    EXPECT_TRUE(ExecuteCmdHandler(QStringLiteral("cmd:Reset"), QString(), nullptr));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(CmdHandlerExists(QStringLiteral("cmd:Reset")));
}

} // namespace
