#include "platform/os/fileio.h"
#include "platform/os/regstore.h"
#include "platform/os/secretstore.h"
#include "tests/support/testkit.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// The store is a file beside the user hive: each test gets a hive folder of its own.
class SecretStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        SetRegistryFolders(dir_.path(), dir_.path());
    }
    void TearDown() override { SetRegistryFolders(QString(), QString()); }

    QString StoreFile() const { return dir_.path() + QStringLiteral("/secrets"); }

    QTemporaryDir dir_;
};

TEST_F(SecretStoreTest, DeletingRemovesOnlyThatSecret)
{
    const QString proxy = QStringLiteral("proxy/host:8080/jan");
    const QString other = QStringLiteral("proxy/inny:3128/ala\nz nową linią");
    ASSERT_TRUE(StoreSecret(proxy, QStringLiteral("hasło")));
    ASSERT_TRUE(StoreSecret(other, QStringLiteral("drugie")));

    EXPECT_TRUE(DeleteSecret(proxy));
    EXPECT_EQ(ReadSecret(proxy), std::nullopt);
    EXPECT_EQ(ReadSecret(other), QStringLiteral("drugie"));
    // What is left is still a store only the user may read.
    EXPECT_EQ(QFile::permissions(StoreFile()),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    EXPECT_TRUE(DeleteSecret(other));
    EXPECT_EQ(ReadSecret(other), std::nullopt);
}

TEST_F(SecretStoreTest, DeletingWhatIsNotStoredSucceedsAndWritesNothing)
{
    // No store yet: nothing to remove, and no file is made for it.
    EXPECT_TRUE(DeleteSecret(QStringLiteral("proxy/none")));
    EXPECT_FALSE(QFile::exists(StoreFile()));

    ASSERT_TRUE(StoreSecret(QStringLiteral("kept"), QStringLiteral("x")));
    const TFileStamp before = FileStamp(StoreFile());
    EXPECT_TRUE(DeleteSecret(QStringLiteral("proxy/none")));
    EXPECT_EQ(FileStamp(StoreFile()), before);
    EXPECT_EQ(ReadSecret(QStringLiteral("kept")), QStringLiteral("x"));
}

} // namespace
