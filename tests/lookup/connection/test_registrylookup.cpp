/*
 * Checks that a registry connection can be obtained and used purely through the service table and
 * its interface. Installing publishes a factory, the factory turns a key into a connection, and
 * that connection then logs in, searches and fetches a report against a fake service.
 */
#include "interfaces/registrylookup.h"
#include "lookup/connection/registrylookup.h"
#include "platform/runtime/services.h"
#include "tests/lookup/support/lookupfixture.h"

#include <gtest/gtest.h>

using namespace lookuptest;

namespace {

class RegistryLookup : public LookupTest
{
protected:
    void TearDown() override
    {
        // Runs even when a test fails halfway, so the factory never leaks into the next test,
        // which expects to find none.
        lookup::UninstallRegistryLookup();
        LookupTest::TearDown();
    }
};

} // namespace

TEST_F(RegistryLookup, OthersReachTheConnectionThroughTheInterface)
{
    EXPECT_EQ(platform::Service<interfaces::RegistryConnectionFactoryService>(), nullptr);
    lookup::InstallRegistryLookup();
    ASSERT_NE(platform::Service<interfaces::RegistryConnectionFactoryService>(), nullptr);

    FakeService service;
    service.Answer(ReadFixture(QStringLiteral("replies/zaloguj.txt")));
    service.Answer(ReadFixture(QStringLiteral("replies/szukaj_three.txt")));
    service.Answer(ReadFixture(QStringLiteral("replies/raport_ceidg.txt")));
    UseFake(service);
    const auto connection =
        platform::Service<interfaces::RegistryConnectionFactoryService>()(QStringLiteral("0a1b2c3d4e5f60718293"));
    EXPECT_EQ(connection->Zaloguj(), QStringLiteral("q1w2e3r4t5y6u7i8o9p0"));
    EXPECT_EQ(connection->SzukajPojedynczy(QStringLiteral("012345678"), {}, {}).Ulica,
              QStringLiteral("ul. Testowa 5 12"));
    // No further reply is queued, so the last one is served again. The test therefore checks the
    // name sent and not the content.
    EXPECT_TRUE(connection->Raport_Prawna(QStringLiteral("012345678")).startsWith(QStringLiteral("<root>")));
    EXPECT_EQ(service.Requests().last().Header("sid"), QList<QByteArray>{"q1w2e3r4t5y6u7i8o9p0"});
    EXPECT_TRUE(service.Requests().last().Body().contains(QStringLiteral(">PublDaneRaportPrawna<")));
}
