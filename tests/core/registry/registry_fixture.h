#pragma once

// A private pair of hive files for each test, the hive-rule cache emptied, and the
// message boxes recorded by the UI services fake instead of shown.

#include "core/registry/registry.h"
#include "platform/os/regstore.h"
#include "tests/support/recording_ui.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace testsupport {

class RegistryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        platform::SetRegistryFolders(dir_.path(), dir_.path());
        core::ResetHiveRuleCache();
        core::FreeRaportList();
    }
    void TearDown() override
    {
        core::FreeRaportList(); // a waiting box goes to the fake, still installed
        core::ResetHiveRuleCache();
        platform::SetRegistryFolders(QString(), QString());
    }

    QString UserFile() const { return dir_.path() + QStringLiteral("/user.reg"); }
    QString MachineFile() const { return dir_.path() + QStringLiteral("/machine.reg"); }

    // Writes a hive file from its sections (the header is added); a new file each time,
    // as an editor saving it would.
    static void WriteHive(const QString& fileName, const QString& sections)
    {
        const QString temp = fileName + QStringLiteral(".new");
        QFile f(temp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Windows Registry Editor Version 5.00\n\n" + sections.toUtf8());
        f.close();
        ASSERT_TRUE(QFile::remove(fileName) || !QFile::exists(fileName));
        ASSERT_TRUE(QFile::rename(temp, fileName));
    }
    void WriteMachine(const QString& sections) { WriteHive(MachineFile(), sections); }
    void WriteUser(const QString& sections) { WriteHive(UserFile(), sections); }
    // What an ordinary user meets: a machine hive that cannot be written.
    void MakeMachineReadOnly()
    {
        if (!QFile::exists(MachineFile()))
            WriteMachine(QString());
        ASSERT_EQ(::chmod(QFile::encodeName(MachineFile()).constData(), 0444), 0);
    }
    static QByteArray ReadFile(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Lets the report timer fire.
    static void RunEventLoop(int ms = 3 * core::TRaportList::kDelayMs)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    QTemporaryDir dir_;
    RecordingUI ui_; // installed for the fixture's lifetime
};

} // namespace testsupport
