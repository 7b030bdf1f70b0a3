#pragma once

// The user's own options of the editors and windows, the stored print setups and
// printer profiles, and the stored placement of each window. The document database's
// manager hands out one live profile per user; neither interface has an identifier.

#include "interfaces/documentstore.h"
#include "platform/runtime/interface.h"

#include <QPoint>
#include <QString>
#include <Qt>
#include <cstdint>

namespace interfaces {

// Where the editor takes its separators and date format from.
enum TUserProfileSourceDefault : uint8_t {
    UPSD_Form, // the form
    UPSD_OS, // the operating system
    UPSD_User // the user
};

// A window's stored state; the ordinals are stored.
enum TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };

// The stored state as Qt's window state, and back (a full-screen window counts as
// maximised; minimised wins over maximised, as the window shows it).
inline Qt::WindowStates ToQtWindowState(TWindowState State)
{
    switch (State) {
    case wsMinimized:
        return Qt::WindowMinimized;
    case wsMaximized:
        return Qt::WindowMaximized;
    case wsNormal:
        break;
    }
    return Qt::WindowNoState;
}
inline TWindowState FromQtWindowState(Qt::WindowStates State)
{
    if (State.testFlag(Qt::WindowMinimized))
        return wsMinimized;
    if (State.testFlag(Qt::WindowMaximized) || State.testFlag(Qt::WindowFullScreen))
        return wsMaximized;
    return wsNormal;
}

// The stored placement of one window. Releasing a changed object writes it.
class IFormularzeZUV_WindowParam : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_WindowParam, IInterface)
public:
    virtual float GetControlsScale() = 0;
    virtual QPoint GetPosition() = 0;
    // Width and height.
    virtual QPoint GetSize() = 0;
    virtual TWindowState GetState() = 0;
    virtual void SetControlsScale(float Value) = 0;
    virtual void SetPosition(QPoint Value) = 0;
    virtual void SetSize(QPoint Value) = 0;
    virtual void SetState(TWindowState Value) = 0;
};

// The settings change in memory; Flush writes them. Print setups and printer profiles
// are written at once, their deletions with the next write.
class IFormularzeZUV_UserProfile : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_UserProfile, IInterface)
public:
    virtual void FormulPrintSetupDelete(const QString& FormulPrintSetupID) = 0;
    virtual bool GetAlwaysNullVisibleInCurrencyResult() = 0;
    virtual bool GetAlwaysNullVisibleInNumbersResult() = 0;
    virtual bool GetZakKwotBezDec() = 0;
    virtual TUserProfileSourceDefault GetCurrencySeparatorsForEditingSource() = 0;
    virtual TUserProfileSourceDefault GetDateSeparatorAndFormatForEditingSource() = 0;
    virtual bool GetDictionaryAutoHint() = 0;
    virtual bool GetDictionaryNoSaveWord() = 0;
    virtual int32_t GetDictionarySaveMinLengthWord() = 0;
    virtual bool GetDownloadCurrentVersionForm() = 0;
    virtual bool GetDownloadFormMissing() = 0;
    virtual bool GetDownloadFormulList() = 0;
    virtual bool GetDownloadFormulListNotAsk() = 0;
    virtual bool GetDownloadAppNews() = 0;
    virtual bool GetDownloadServiceNews() = 0;
    virtual bool GetDownloadNewsNotAsk() = 0;
    virtual uint32_t GetFontColor() = 0;
    virtual QString GetFontName() = 0;
    virtual TDataDocFontStyles GetFontStyles() = 0;
    virtual QString GetFormulPrintSetup(const QString& FormulPrintSetupID) = 0;
    virtual QString GetPrinterProfile(const QString& PrinterProfileID) = 0;
    virtual bool GetShowFieldInfoPanel() = 0;
    virtual bool GetUpdateFormsOffLine() = 0;
    virtual bool GetUpperCaseOutputText() = 0;
    virtual QString GetUserID() = 0;
    virtual bool GetUseThousandSeparatorInEditing() = 0;
    // A new object for every call, loaded from the table.
    virtual platform::IntfPtr<IFormularzeZUV_WindowParam> GetWindowParam(const QString& WindowsID) = 0;
    virtual bool GetSendEDeklaracje_OnlySign() = 0;
    virtual bool GetSendEDeklaracje_OpenWizard() = 0;
    virtual platform::IntfPtr<IFormularzeZUV_HiddenInfoIDs> HiddenInfoIDs() = 0;
    virtual void PrinterProfileDelete(const QString& PrinterProfileID) = 0;
    virtual void SetAlwaysNullVisibleInCurrencyResult(bool Value) = 0;
    virtual void SetAlwaysNullVisibleInNumbersResult(bool Value) = 0;
    virtual void SetZakKwotBezDec(bool Value) = 0;
    virtual void SetCurrencySeparatorsForEditingSource(TUserProfileSourceDefault Value) = 0;
    virtual void SetDateSeparatorAndFormatForEditingSource(TUserProfileSourceDefault Value) = 0;
    virtual void SetDictionaryAutoHint(bool Value) = 0;
    virtual void SetDictionaryNoSaveWord(bool Value) = 0;
    virtual void SetDictionarySaveMinLengthWord(int32_t Value) = 0;
    virtual void SetDownloadCurrentVersionForm(bool Value) = 0;
    virtual void SetDownloadFormMissing(bool Value) = 0;
    virtual void SetDownloadFormulList(bool Value) = 0;
    virtual void SetDownloadFormulListNotAsk(bool Value) = 0;
    virtual void SetDownloadAppNews(bool Value) = 0;
    virtual void SetDownloadServiceNews(bool Value) = 0;
    virtual void SetDownloadNewsNotAsk(bool Value) = 0;
    virtual void SetFontColor(uint32_t Value) = 0;
    virtual void SetFontName(const QString& Value) = 0;
    virtual void SetFontStyles(TDataDocFontStyles Value) = 0;
    virtual void SetFormulPrintSetup(const QString& FormulPrintSetupID, const QString& Value) = 0;
    virtual void SetPrinterProfile(const QString& PrinterProfileID, const QString& Value) = 0;
    virtual void SetShowFieldInfoPanel(bool Value) = 0;
    virtual void SetUpdateFormsOffLine(bool Value) = 0;
    virtual void SetUpperCaseOutputText(bool Value) = 0;
    virtual void SetUseThousandSeparatorInEditing(bool Value) = 0;
    virtual void SetSendEDeklaracje_OnlySign(bool Value) = 0;
    virtual void SetSendEDeklaracje_OpenWizard(bool Value) = 0;
    virtual platform::IntfPtr<IFormularzeZUV_HistoryList> HistoryOpenedForms() = 0;
    virtual platform::IntfPtr<IFormularzeZUV_HistoryList> HistoryOpenedData() = 0;
    // Made and stored on first need.
    virtual QString UniqueID() = 0;
    virtual void Flush() = 0;
};

} // namespace interfaces
