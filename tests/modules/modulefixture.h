#pragma once

#include "core/base/interfacedobject.h"
#include "core/files/fileutils.h"
#include "modules/moduleunit.h"
#include "modules/tecla3dll.h"
#include "platform/os/library.h"
#include "tests/support/null_polaformul.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testsupport {

using testsupport::TNullPolaFormul;

// The folder of the sample form modules built with the tests.
inline const QString kFormModuleDir = QStringLiteral(FZ_FORM_MODULE_DIR);

inline QString SampleModule(const QString& name)
{
    return kFormModuleDir + u'/' + name;
}

// The module layer started for each test: the sample modules' folder and a scratch
// folder are allowed library folders, temporary module copies go to a private folder
// of the test, and everything is shut down afterwards.
class ModuleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        ASSERT_TRUE(copies.isValid());
        platform::SetAllowedLibraryFolders(QStringLiteral("forms"), {kFormModuleDir, scratch.path()});
        core::SetTempFolder(copies.path());
        modules::StartUpModules();
    }

    void TearDown() override
    {
        modules::ShutDownModules();
        core::SetTempFolder(QString());
        platform::ResetAllowedLibraryFolders();
    }

    static platform::IntfPtr<modules::TTecla3DLL> NewAdapter(const QString& fileName)
    {
        platform::IntfPtr<modules::TTecla3DLL> adapter(core::New<modules::TTecla3DLL>());
        adapter->SetLibFileName(fileName);
        return adapter;
    }

    // A copy of a sample module in the scratch folder under another name, so that its
    // file can be changed and it loads as a library of its own.
    QString CopyOfSample(const QString& sample, const QString& name)
    {
        const QString target = scratch.filePath(name);
        EXPECT_TRUE(QFile::copy(SampleModule(sample), target));
        return target;
    }

    // The scripted module's log of calls, one line per call.
    static QStringList CallLog(modules::TTecla3DLL& adapter)
    {
        using TCallLog = int32_t (*)(char*, int32_t) noexcept;
        auto log = reinterpret_cast<TCallLog>(platform::GetProcAddress(adapter.LibHandle(), "ScriptedCallLog"));
        if (!log)
            return {QStringLiteral("<no log>")};
        QByteArray text(log(nullptr, 0) + 1, '\0');
        log(text.data(), int32_t(text.size()));
        text.chop(1);
        return QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
    }

    static void ClearLog(modules::TTecla3DLL& adapter)
    {
        using TClearLog = void (*)() noexcept;
        if (auto clear = reinterpret_cast<TClearLog>(platform::GetProcAddress(adapter.LibHandle(), "ScriptedClearLog")))
            clear();
    }

    QTemporaryDir scratch;
    QTemporaryDir copies;
};

// The program's own call-back object as far as the adapter can tell: it answers
// IPolaFormulInt, and its query procedure is whatever the test sets.
class TFakePolaFormul : public TNullPolaFormul
{ };

// A call-back object of some other origin: it does not answer IPolaFormulInt.
class TForeignPolaFormul : public TNullPolaFormul
{
public:
    platform::HRESULT QueryInterface(const platform::TGUID& iid, void** obj) noexcept override
    {
        if (iid == interfaces::IPolaFormulInt::IID) {
            *obj = nullptr;
            return platform::E_NOINTERFACE;
        }
        return TNullPolaFormul::QueryInterface(iid, obj);
    }
};

} // namespace testsupport
