/*
 * Every operation is a fixed, stateless answer: nothing is stored, so no call affects a later one
 * and the order of calls does not matter. Setters drop their argument, and the matching getters
 * keep giving their constant. Operations that return pointers answer null instead of an empty
 * object, so code under test has to cope with null or the fake has to override them. The interface
 * pointers passed in are never touched, so a test may pass null for them.
 */
#pragma once

// A module adapter stand-in that answers every operation with nothing (empty texts,
// false, 0, none; a module of wide texts, not active, of the first dialect), for the
// tests whose real module cannot run: fakes derive from it and override what a test
// needs.

#include "core/base/interfacedobject.h"
#include "interfaces/formmoduleadapter.h"

#include <QChar>
#include <QString>

namespace testsupport {

class TNullModuleAdapter : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::ITecla3DLL>
{
public:
    int32_t ModuleVersion() override { return 0; }
    bool CzyPustePolaPrzekreslone() override { return false; }
    // A null function: the caller must test it before calling through it.
    interfaces::TFunkcjaPola DajFunkcjePola(interfaces::IPolaFormulEx*, uint16_t) override { return nullptr; }
    // The four references are left as they came in, so the caller sees its own initial values and
    // must set them before the call.
    void DajZnakDziesietnyITysieczny(QChar&, QChar&, bool&, bool&) override { }
    platform::TObject* DataFieldByNrPola(int32_t) override { return nullptr; }
    bool GetActive() override { return false; }
    QString GetDataStream(interfaces::IPolaFormulEx*) override { return {}; }
    QString GetDataStreamDefault() override { return {}; }
    core::TPoint GetDefaultPrintMargins(int32_t, bool) override { return {}; }
    QString GetFormatDaty() override { return {}; }
    QString GetFormulCaption() override { return {}; }
    QString GetFormulFamilyCaption() override { return {}; }
    QString GetFormulFamilySymbol() override { return {}; }
    // Null, not an empty list, so a caller that reads the count without a check would dereference
    // null.
    platform::TStringList* GetFormulGroups() override { return nullptr; }
    QString GetFormulShortCaption() override { return {}; }
    platform::TStringList* GetFormulSubgroups() override { return nullptr; }
    QString GetFormulSymbol() override { return {}; }
    int32_t GetFormulVersion() override { return 0; }
    platform::TDateTime GetFormulDataWaznosciOd() override { return 0; }
    platform::TDateTime GetFormulDataWaznosciDo() override { return 0; }
    int32_t GetFormulStopienKontroli() override { return 0; }
    QString GetLibFileName() override { return {}; }
    interfaces::TMode GetMode() override { return {}; }
    // Answers a default value for every index pair, without a range check, although
    // ProjectArrCount reports 0.
    interfaces::TRProjectArr GetProjectArrItems(int32_t, int32_t) override { return {}; }
    // A default QChar is the null character U+0000, not a space or a point; a test that formats or
    // parses with the separators needs to override these getters.
    QChar GetSeparatorDaty() override { return {}; }
    QChar GetSeparatorDec() override { return {}; }
    QChar GetSeparatorTh() override { return {}; }
    QString GetTabPomocy() override { return {}; }
    QString GetTabWyboru(interfaces::IPolaFormulEx*, uint16_t) override { return {}; }
    bool GetUseSeparatorTh() override { return false; }
    QString GetXML() override { return {}; }
    bool GetZakanczanieKwotBezDec() override { return false; }
    QString GetDigXName(interfaces::IPolaFormulEx*) override { return {}; }
    int32_t ProjectArrCount(int32_t) override { return 0; }
    QString ProponowanyOpis(interfaces::IPolaFormulEx*) override { return {}; }
    // Has no effect on GetActive: after SetActive(true) it still answers false. A fake that needs
    // the state must override both.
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
    void StartObliczenia(interfaces::IPolaFormulEx*) override { }
    void StopObliczenia(interfaces::IPolaFormulEx*) override { }
    // The one answer here that is true rather than empty or zero.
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
    // Null again rather than an empty list, here through a const pointer.
    const platform::TStringList* ListaSekcjiFormularza() override { return nullptr; }
};

} // namespace testsupport
