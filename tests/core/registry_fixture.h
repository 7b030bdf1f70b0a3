#pragma once

// A private pair of hive files for each test, the hive-rule cache emptied, and the
// message boxes recorded by a fake of the UI services instead of shown.

#include "core/registry.h"
#include "platform/regstore.h"
#include "platform/uiservices.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <vector>

namespace testsupport {

struct RecordedBox
{
    QString text;
    QString caption;
    uint32_t flags = 0;
};

// Records the message boxes and answers OK; everything else is refused.
class RecordingUIServices final : public platform::IUIServices
{
public:
    std::vector<RecordedBox> boxes;

    int MessageBox(const QString& Text, const QString& Caption, uint32_t Flags) override
    {
        boxes.push_back({Text, Caption, Flags});
        return platform::IDOK;
    }
    QString ApplicationTitle() override { return QStringLiteral("Test"); }
    void ShowWaitCursor() override {}
    void RestoreCursor() override {}
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    bool SelectFolder(const QString&, QString&) override { return false; }
    bool OpenFileDialog(const QString&, const QString&, const QString&, bool, QStringList&) override
    {
        return false;
    }
    bool SaveFileDialog(const QString&, const QString&, const QString&, QString&) override { return false; }
    bool LoginPassword(const QString&, QString&, QString&) override { return false; }
    bool OpenUrl(const QString&) override { return false; }
    bool OpenDocument(const QString&) override { return false; }
    bool ShowItemsInFolder(const QString&, const QStringList&) override { return false; }
    bool SendMail(const QString&, const QString&, const QString&, const QString&) override { return false; }
    platform::TWindowHandle MainWindow() override { return nullptr; }
    platform::TWindowHandle ForegroundWindow() override { return nullptr; }
    void BringToFront(platform::TWindowHandle) override {}
    platform::TWindowHandle WindowOwner(platform::TWindowHandle) override { return nullptr; }
    void SetWindowOwner(platform::TWindowHandle, platform::TWindowHandle) override {}
    void CenterOnActiveWindow(platform::TWindowHandle) override {}
    QPoint CursorPosition() override { return {}; }
    void Progress(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const QString&, bool&) override {}
};

class RegistryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        platform::SetRegistryFolders(dir_.path(), dir_.path());
        core::ResetHiveRuleCache();
        core::FreeRaportList();
        previousUI_ = platform::SetUIServices(&ui_);
    }
    void TearDown() override
    {
        core::FreeRaportList();
        platform::SetUIServices(previousUI_);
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
    RecordingUIServices ui_;
    std::vector<RecordedBox>& boxes_ = ui_.boxes;
    platform::IUIServices* previousUI_ = nullptr;
};

} // namespace testsupport
