#pragma once

// A stand-in for the module layer in the catalogue's tests: a "module file" is a text
// of "key=value" lines that the fake adapter reads when it is activated (SY symbol,
// GS/GN family symbol and title, ST/TI titles, IV form version, OD/DO validity as
// yyyy-MM-dd, GR/SG groups and subgroups as comma text, DS default data streams with
// "|" for line breaks, MV interface version, HP help table and WM picture files with
// "|" for line breaks). A file holding "FAIL" does not load; with FC=code it never loads
// and reports that Windows error code, with F1=code only its first load fails so;
// with DX=1 its default data streams do not read.
// Install it for a test with platform::ScopedService<interfaces::IFormModuleLoader>.

#include "core/base/interfacedobject.h"
#include "interfaces/formmoduleloader.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/stringlist.h"
#include "tests/support/null_moduleadapter.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

namespace testsupport {

class FakeCatalogueModule final : public TNullModuleAdapter
{
public:
    explicit FakeCatalogueModule(int* loads, int* live = nullptr) : loads_(loads), live_(live)
    {
        if (live_)
            ++*live_;
    }
    ~FakeCatalogueModule() override
    {
        if (onDestroy)
            onDestroy(this);
        if (live_)
            --*live_;
    }

    std::function<void(interfaces::ITecla3DLL*)> onDestroy;
    uint32_t lastError = 0;

    bool GetActive() override { return active_; }
    void SetActive(bool Value) override
    {
        if (!Value) {
            active_ = false;
            return;
        }
        QFile file(file_);
        if (!file.open(QIODevice::ReadOnly))
            throw platform::Exception(QStringLiteral("cannot open ") + file_);
        const QString text = QString::fromUtf8(file.readAll());
        if (text.trimmed() == u"FAIL")
            throw platform::Exception(QStringLiteral("not a module"));
        values_.SetText(text);
        const QString always = values_.Values(u"FC");
        const QString once = failedOnce_ ? QString() : values_.Values(u"F1");
        if (!always.isEmpty() || !once.isEmpty()) {
            failedOnce_ = true;
            lastError = (always.isEmpty() ? once : always).toUInt();
            throw platform::Exception(QStringLiteral("LoadLibrary error"));
        }
        groups_.SetCommaText(values_.Values(u"GR"));
        subgroups_.SetCommaText(values_.Values(u"SG"));
        active_ = true;
        if (loads_)
            ++*loads_;
    }
    QString GetLibFileName() override { return file_; }
    void SetLibFileName(const QString& Value) override { file_ = Value; }
    int32_t ModuleVersion() override { return values_.Values(u"MV").isEmpty() ? 3 : values_.Values(u"MV").toInt(); }
    QString GetFormulSymbol() override { return values_.Values(u"SY"); }
    QString GetFormulFamilySymbol() override { return values_.Values(u"GS"); }
    QString GetFormulFamilyCaption() override { return values_.Values(u"GN"); }
    QString GetFormulShortCaption() override { return values_.Values(u"ST"); }
    QString GetFormulCaption() override { return values_.Values(u"TI"); }
    int32_t GetFormulVersion() override { return values_.Values(u"IV").toInt(); }
    platform::TDateTime GetFormulDataWaznosciOd() override { return Date(u"OD"); }
    platform::TDateTime GetFormulDataWaznosciDo() override { return Date(u"DO"); }
    QString GetDataStreamDefault() override
    {
        if (!values_.Values(u"DX").isEmpty())
            throw platform::Exception(QStringLiteral("no defaults"));
        QString text = values_.Values(u"DS");
        return text.replace(u'|', QStringLiteral("\r\n"));
    }
    platform::TStringList* GetFormulGroups() override { return &groups_; }
    platform::TStringList* GetFormulSubgroups() override { return &subgroups_; }

    QString GetTabPomocy() override { return Lines(u"HP"); }
    QString GetWMFFilesRequired() override { return Lines(u"WM"); }
    bool ModeW() override { return {}; }

private:
    QString Lines(QStringView key) const
    {
        QString text = values_.Values(key);
        return text.replace(u'|', QStringLiteral("\r\n"));
    }
    platform::TDateTime Date(QStringView key) const
    {
        platform::TDateTime date = 0;
        platform::TryStrToDate(values_.Values(key), date, platform::TFormatSettings::Invariant());
        return date;
    }

    int* loads_;
    int* live_;
    bool failedOnce_ = false;
    QString file_;
    bool active_ = false;
    platform::TStringList values_;
    platform::TStringList groups_;
    platform::TStringList subgroups_;
};

// The loader of the fake modules; counts loads and remembers the copy flag.
class FakeCatalogueLoader final : public interfaces::IFormModuleLoader
{
public:
    platform::IntfPtr<interfaces::ITecla3DLL> CreateTecla3DLL(const QString& LibFileName, interfaces::TMode) override
    {
        return CreateTecla3DLLForQueries(LibFileName);
    }
    platform::IntfPtr<interfaces::ITecla3DLL> CreateTecla3DLLForQueries(const QString& LibFileName) override
    {
        platform::IntfPtr<interfaces::ITecla3DLL> module(core::New<FakeCatalogueModule>(&loads, &live));
        module->SetLibFileName(LibFileName);
        return module;
    }
    bool TempModuleCopies() override { return copies; }
    void SetTempModuleCopies(bool Value) override
    {
        copies = Value;
        copiesSeen << Value;
    }

    uint32_t TakeLastError(interfaces::ITecla3DLL& Module) override
    {
        return std::exchange(static_cast<FakeCatalogueModule&>(Module).lastError, 0u);
    }
    QString MakeformulInfo(interfaces::ITecla3DLL& Module) override
    {
        return QStringLiteral("Symbol: ") + Module.GetFormulSymbol();
    }
    bool SetOnDestroy(interfaces::ITecla3DLL& Module, std::function<void(interfaces::ITecla3DLL*)> Handler) override
    {
        static_cast<FakeCatalogueModule&>(Module).onDestroy = std::move(Handler);
        return true;
    }

    int loads = 0;
    int live = 0; // module objects alive
    bool copies = false;
    QList<bool> copiesSeen;
};

} // namespace testsupport
