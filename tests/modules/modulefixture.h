#pragma once

#include "core/base/interfacedobject.h"
#include "core/files/fileutils.h"
#include "modules/moduleunit.h"
#include "modules/tecla3dll.h"
#include "platform/os/library.h"
#include "samples/support/nullpolaformul.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace testsupport {

using samples::TNullPolaFormul;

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

// Answers of a query procedure written by a test (wide mode): numbers by code, by
// code and parameter, and texts handed over as memory handles.
struct TTestAnswers
{
    std::map<int, intptr_t> numbers;
    std::map<std::pair<int, intptr_t>, intptr_t> exact;
    std::map<int, std::u16string> handles;

    // The answers a wide module needs to load: text mode, symbol and one colour.
    static TTestAnswers Loadable()
    {
        TTestAnswers answers;
        answers.numbers[interfaces::dpf::TextMode] = 1;
        answers.numbers[interfaces::dpf::FormulSymbol] = reinterpret_cast<intptr_t>(u"TEST");
        answers.numbers[interfaces::dpf::ColorCountMinusOne] = 0;
        return answers;
    }
};

// The answers TestDajParamF gives; set by the test before the adapter asks.
inline TTestAnswers g_testAnswers;

inline intptr_t TestDajParamF(interfaces::TPolaFormulArg, uint8_t code, intptr_t param) noexcept
{
    if (const auto exact = g_testAnswers.exact.find({code, param}); exact != g_testAnswers.exact.end())
        return exact->second;
    if (const auto handle = g_testAnswers.handles.find(code); handle != g_testAnswers.handles.end()) {
        void* block = std::calloc(handle->second.size() + 1, sizeof(char16_t));
        std::memcpy(block, handle->second.data(), handle->second.size() * sizeof(char16_t));
        return reinterpret_cast<intptr_t>(block);
    }
    if (const auto number = g_testAnswers.numbers.find(code); number != g_testAnswers.numbers.end())
        return number->second;
    return 0;
}

// A fake call-back object whose query procedure is TestDajParamF.
inline platform::IntfPtr<TFakePolaFormul> NewScriptedPolaFormul()
{
    platform::IntfPtr<TFakePolaFormul> fake(core::New<TFakePolaFormul>());
    fake->ProcDajParamF = reinterpret_cast<void*>(&TestDajParamF);
    return fake;
}

} // namespace testsupport
