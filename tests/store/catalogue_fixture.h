#pragma once

// The catalogue's update tests: a forms folder and a temporary folder of their own,
// the fake module loader installed, module files written with a chosen time, and a
// progress receiver that records its calls and can ask to stop.

#include "core/base/interfacedobject.h"
#include "abi/updateprogress.h"
#include "platform/os/fileio.h"
#include "platform/runtime/services.h"
#include "store/catalogue/offlinefile.h"
#include "store/catalogue/offlinefiles.h"
#include "tests/store/catalogue_fakemodule.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

class RecordingUpdateProgress final
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_UpdateProgress>
{
public:
    void Work(bool OffLineUpdate, bool UnZIP, bool& InternetUpdate, int32_t MaxValue, int32_t Progress,
              bool& BreakAll) noexcept override
    {
        calls << QStringLiteral("%1%2 %3/%4%5")
                     .arg(QChar(OffLineUpdate ? u'S' : u'-'))
                     .arg(QChar(UnZIP ? u'Z' : u'-'))
                     .arg(Progress)
                     .arg(MaxValue)
                     .arg(BreakAll ? QStringLiteral(" break") : QString());
        InternetUpdate = false;
        if (breakAfter >= 0 && calls.size() > breakAfter)
            BreakAll = true;
    }
    QStringList calls;
    int breakAfter = -1; // the number of calls answered without a break
};

class CatalogueFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        forms = root.filePath(QStringLiteral("Formularze"));
        temp = root.filePath(QStringLiteral("tmp"));
        ASSERT_TRUE(QDir().mkpath(forms));
    }

    // A module file of the fake loader, last written at the given second since 1970.
    QString WriteModule(const QString& name, const QString& content, int64_t second = 1700000000)
    {
        const QString path = QDir(forms).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content.toUtf8());
        file.close();
        EXPECT_TRUE(platform::SetFileModificationTime(path, second * 1000000000));
        return path;
    }

    void FullUpdate(interfaces::IFormularzeZUV_UpdateProgress* progress = nullptr)
    {
        files.Update(forms, temp, QString(), true, false, progress);
    }

    // The present items by symbol with their flags: "symbol:version[ nc][ last]".
    QStringList Items()
    {
        QStringList out;
        for (int32_t i = 0; i < files.Count(); ++i) {
            const store::TROffLineFile* item = files.GetItems(i);
            out << QStringLiteral("%1:%2%3%4%5")
                       .arg(item->FSymbol)
                       .arg(item->FIntVersion)
                       .arg(item->FFileExists ? QString() : QStringLiteral(" absent"))
                       .arg(item->FIsNotCurrent ? QStringLiteral(" nc") : QString())
                       .arg(item->FIsLastCurrent ? QStringLiteral(" last") : QString());
        }
        return out;
    }

    QTemporaryDir root;
    QString forms;
    QString temp;
    FakeCatalogueLoader loader;
    platform::ScopedService<interfaces::IFormModuleLoader> installed{&loader};
    store::TOffLineFiles files;
};

} // namespace testsupport
