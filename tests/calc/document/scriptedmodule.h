#pragma once

// A module adapter whose calculation is a function of the test: the engine document's
// runs call it as they would call a compiled module (start, field by field, format,
// stop) and it answers from its members. Everything else answers empty.

#include "core/base/interfacedobject.h"
#include "interfaces/formmoduleadapter.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace testsupport {

class TScriptedModule : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::ITecla3DLL>
{
public:
    // The calculation procedure: the field, the changed field and the call-back object
    // of the document; answers false with the number to calculate first in First.
    std::function<bool(uint16_t Nr, uint16_t Changed, interfaces::IPolaFormulEx* Fields, uint16_t& First)> calculate;
    std::function<void(uint16_t Nr, interfaces::IPolaFormulEx* Fields)> format;
    std::function<void()> onStart, onStop;
    std::vector<uint16_t> queue;
    bool subfieldsChanged = false;
    bool commandLock = false;
    // "start", "stop", "calc N", "test N", "format N" in call order (when logging).
    bool logging = true;
    QStringList log;
    // Whether the call-back object was in test mode at the last call.
    std::function<bool(interfaces::IPolaFormulEx*)> isTesting;

    bool ObliczPole(interfaces::IPolaFormulEx* Fields, uint16_t Nr, uint16_t Changed, uint16_t& First) override
    {
        First = 0;
        if (logging)
            log << QStringLiteral("%1 %2").arg(isTesting && isTesting(Fields) ? u"test" : u"calc").arg(Nr);
        return calculate ? calculate(Nr, Changed, Fields, First) : true;
    }
    void FormatujPole(interfaces::IPolaFormulEx* Fields, uint16_t Nr, uint16_t) override
    {
        if (logging)
            log << QStringLiteral("format %1").arg(Nr);
        if (format)
            format(Nr, Fields);
    }
    void StartObliczenia(interfaces::IPolaFormulEx*) override
    {
        if (logging)
            log << QStringLiteral("start");
        if (onStart)
            onStart();
    }
    void StopObliczenia(interfaces::IPolaFormulEx*) override
    {
        if (logging)
            log << QStringLiteral("stop");
        if (onStop)
            onStop();
    }
    QString GetFieldCalcQueue(interfaces::IPolaFormulEx*) override
    {
        QString text;
        for (const uint16_t nr : queue)
            text += QString::number(nr) + QStringLiteral("\r\n");
        return text;
    }
    bool CzyZmianaPodpol(interfaces::IPolaFormulEx*) override { return subfieldsChanged; }
    void SetTrwaBlokadaRozkazow(bool Value) override { commandLock = Value; }
    bool TrwaBlokadaRozkazow() override { return commandLock; }

    int32_t ModuleVersion() override { return 1; }
    bool CzyPustePolaPrzekreslone() override { return false; }
    interfaces::TFunkcjaPola DajFunkcjePola(interfaces::IPolaFormulEx*, uint16_t) override { return nullptr; }
    void DajZnakDziesietnyITysieczny(QChar&, QChar&, bool&, bool&) override { }
    platform::TObject* DataFieldByNrPola(int32_t) override { return nullptr; }
    bool GetActive() override { return true; }
    QString GetDataStream(interfaces::IPolaFormulEx*) override { return {}; }
    QString GetDataStreamDefault() override { return {}; }
    core::TPoint GetDefaultPrintMargins(int32_t, bool) override { return {}; }
    QString GetFormatDaty() override { return QStringLiteral("dd.MM.yyyy"); }
    QString GetFormulCaption() override { return {}; }
    QString GetFormulFamilyCaption() override { return {}; }
    QString GetFormulFamilySymbol() override { return {}; }
    platform::TStringList* GetFormulGroups() override { return nullptr; }
    QString GetFormulShortCaption() override { return {}; }
    platform::TStringList* GetFormulSubgroups() override { return nullptr; }
    QString GetFormulSymbol() override { return QStringLiteral("TEST-1"); }
    int32_t GetFormulVersion() override { return 1; }
    platform::TDateTime GetFormulDataWaznosciOd() override { return 0; }
    platform::TDateTime GetFormulDataWaznosciDo() override { return 0; }
    int32_t GetFormulStopienKontroli() override { return 0; }
    QString GetLibFileName() override { return QStringLiteral("/moduly/TEST1.Q3M"); }
    interfaces::TMode GetMode() override { return interfaces::f3m_VKD5; }
    interfaces::TRProjectArr GetProjectArrItems(int32_t, int32_t) override { return {}; }
    QChar GetSeparatorDaty() override { return u'.'; }
    QChar GetSeparatorDec() override { return u','; }
    QChar GetSeparatorTh() override { return u' '; }
    QString GetTabPomocy() override { return {}; }
    QString GetTabWyboru(interfaces::IPolaFormulEx*, uint16_t) override { return {}; }
    bool GetUseSeparatorTh() override { return false; }
    QString GetXML() override { return {}; }
    bool GetZakanczanieKwotBezDec() override { return false; }
    QString GetDigXName(interfaces::IPolaFormulEx*) override { return {}; }
    int32_t ProjectArrCount(int32_t) override { return 0; }
    QString ProponowanyOpis(interfaces::IPolaFormulEx*) override { return {}; }
    void SetActive(bool) override { }
    void SetFormatDaty(const QString&) override { }
    void SetLibFileName(const QString&) override { }
    void SetMode(interfaces::TMode) override { }
    void SetSeparatorDaty(QChar) override { }
    void SetSeparatorDec(QChar) override { }
    void SetSeparatorTh(QChar) override { }
    void SetUseSeparatorTh(bool) override { }
    void SetZakanczanieKwotBezDec(bool) override { }
    void UruchomFunkcjePola(interfaces::IPolaFormulEx*, uint16_t, intptr_t) override { }
    bool KontrolaUjemnychWartosci() override { return false; }
    QString GetWMFFilesRequired() override { return {}; }
    bool ModeW() override { return true; }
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
};

} // namespace testsupport
