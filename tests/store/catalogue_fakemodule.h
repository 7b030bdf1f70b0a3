#pragma once

// A stand-in for the module layer in the catalogue's tests: a "module file" is a text
// of "key=value" lines that the fake adapter reads when it is activated (SY symbol,
// GS/GN family symbol and title, ST/TI titles, IV form version, OD/DO validity as
// yyyy-MM-dd, GR/SG groups and subgroups as comma text, DS default data streams with
// "|" for line breaks, MV interface version). A file holding "FAIL" does not load.
// Install it for a test with platform::ScopedService<interfaces::IFormModuleLoader>.

#include "core/base/interfacedobject.h"
#include "interfaces/formmoduleloader.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/stringlist.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

namespace testsupport {

class FakeCatalogueModule final : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::ITecla3DLL>
{
public:
    explicit FakeCatalogueModule(int* loads) : loads_(loads) { }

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
        QString text = values_.Values(u"DS");
        return text.replace(u'|', QStringLiteral("\r\n"));
    }
    platform::TStringList* GetFormulGroups() override { return &groups_; }
    platform::TStringList* GetFormulSubgroups() override { return &subgroups_; }

    bool CzyPustePolaPrzekreslone() override { return {}; }
    interfaces::TFunkcjaPola DajFunkcjePola(interfaces::IPolaFormulEx*, uint16_t) override { return {}; }
    void DajZnakDziesietnyITysieczny(QChar&, QChar&, bool&, bool&) override { }
    platform::TObject* DataFieldByNrPola(int32_t) override { return {}; }
    QString GetDataStream(interfaces::IPolaFormulEx*) override { return {}; }
    core::TPoint GetDefaultPrintMargins(int32_t, bool) override { return {}; }
    QString GetFormatDaty() override { return {}; }
    int32_t GetFormulStopienKontroli() override { return {}; }
    interfaces::TMode GetMode() override { return {}; }
    interfaces::TRProjectArr GetProjectArrItems(int32_t, int32_t) override { return {}; }
    QChar GetSeparatorDaty() override { return {}; }
    QChar GetSeparatorDec() override { return {}; }
    QChar GetSeparatorTh() override { return {}; }
    QString GetTabPomocy() override { return {}; }
    QString GetTabWyboru(interfaces::IPolaFormulEx*, uint16_t) override { return {}; }
    bool GetUseSeparatorTh() override { return {}; }
    QString GetXML() override { return {}; }
    bool GetZakanczanieKwotBezDec() override { return {}; }
    QString GetDigXName(interfaces::IPolaFormulEx*) override { return {}; }
    int32_t ProjectArrCount(int32_t) override { return {}; }
    QString ProponowanyOpis(interfaces::IPolaFormulEx*) override { return {}; }
    void SetFormatDaty(const QString&) override { }
    void SetMode(interfaces::TMode) override { }
    void SetSeparatorDaty(QChar) override { }
    void SetSeparatorDec(QChar) override { }
    void SetSeparatorTh(QChar) override { }
    void SetUseSeparatorTh(bool) override { }
    void SetZakanczanieKwotBezDec(bool) override { }
    void UruchomFunkcjePola(interfaces::IPolaFormulEx*, uint16_t, intptr_t) override { }
    bool KontrolaUjemnychWartosci() override { return {}; }
    QString GetWMFFilesRequired() override { return {}; }
    void StartObliczenia(interfaces::IPolaFormulEx*) override { }
    void StopObliczenia(interfaces::IPolaFormulEx*) override { }
    bool ModeW() override { return {}; }
    void UpdateBeforeClose(interfaces::IPolaFormulEx*) override { }
    void UpdateBeforeSave(interfaces::IPolaFormulEx*) override { }
    int32_t PageCount(bool) override { return 0; }
    QString GetScripts() override { return {}; }
    QString GetDigXPackID(interfaces::IPolaFormulEx*) override { return {}; }
    uint8_t TrybObliczen(interfaces::IPolaFormulEx*) override { return 0; }
    void InitValues(interfaces::IPolaFormulEx*) override { }
    QString GetXMLUseRes() override { return {}; }
    intptr_t ResourceHandle() override { return 0; }
    const platform::TStringList* ListaSekcjiFormularza() override { return nullptr; }

private:
    platform::TDateTime Date(QStringView key) const
    {
        platform::TDateTime date = 0;
        platform::TryStrToDate(values_.Values(key), date, platform::TFormatSettings::Invariant());
        return date;
    }

    int* loads_;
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
        platform::IntfPtr<interfaces::ITecla3DLL> module(core::New<FakeCatalogueModule>(&loads));
        module->SetLibFileName(LibFileName);
        return module;
    }
    bool TempModuleCopies() override { return copies; }
    void SetTempModuleCopies(bool Value) override
    {
        copies = Value;
        copiesSeen << Value;
    }

    int loads = 0;
    bool copies = false;
    QList<bool> copiesSeen;
};

} // namespace testsupport
