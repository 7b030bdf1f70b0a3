#pragma once

// The forms-list refresh's progress receiver: the question what to fetch, the program's
// version check with its notices, and the throttled progress texts.

#include "core/base/interfacedobject.h"
#include "abi/updateprogress.h"
#include "interfaces/userprofile.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;

namespace app {

class TDocumentsForm;

// "Pobieranie danych z internetu": what to fetch, and whether to ask again.
class TLoadFormsListQueryForm : public QDialog
{
public:
    explicit TLoadFormsListQueryForm(QWidget* Parent = nullptr);
    QCheckBox* c_FormsList = nullptr;
    QCheckBox* c_AppNews = nullptr;
    QCheckBox* c_ServiceNews = nullptr;
    QCheckBox* cSaveResult = nullptr;
    QPushButton* bOK = nullptr;
    QPushButton* bCancel = nullptr;
    void UpdateButtons();
};

// Shows the question with the given ticks; true on OK, the four boxes passed back.
bool LoadFormsListQuery(bool& SaveAnswer, bool& FormsList, bool& AppNews, bool& ServiceNews);

// The version check and its notices (application messages with their cmd: links and
// handlers), posted into the settings' application messages; the error boxes of every
// document window are refreshed. False when the history could not be fetched.
bool CheckAppVersion(interfaces::IFormularzeZUV_UserProfile* Profile);
// The link handlers of the notices.
void RegisterUpgradeHandlers();
// "cmd:AppUpgradeExists" after the user agreed to update: the newest address opens
// only when it is https; otherwise the error notice is posted. True when it opened.
bool OpenUpgradeAddress(const QString& Url);

// Milliseconds of a steady clock; tests put their own.
using TUpdateClock = std::function<qint64()>;

class TUpdateProgress
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_UpdateProgress>
{
public:
    explicit TUpdateProgress(TDocumentsForm* DocForm);

    void Work(bool OffLineUpdate, bool UnZIP, bool& InternetUpdate, int32_t MaxValue, int32_t Progress,
              bool& BreakAll) noexcept override;

    // Where the texts go: the window's quick information unless set.
    std::function<void(const QString&)> OnShowText;
    std::function<void()> OnHideText;
    TUpdateClock Clock;
    // The profile asked (the window's unless set).
    platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile> Profile;

private:
    void WorkInternet(bool& InternetUpdate, bool& BreakAll);
    void Stage(bool& Entered, qint64 DTime, bool ShowFirst, const QString& Format, int32_t MaxValue, int32_t Progress,
               bool BreakAll);
    void Show(const QString& Text);
    void Hide();
    qint64 Now() const;

    TDocumentsForm* DocForm;
    bool NextWorkInternet = false;
    bool NextWorkOffline = false;
    bool NextWorkUnZip = false;
    qint64 StartTime = 0;
    qint64 StartTime0 = 0;
};

} // namespace app
