/*
 * Asks whether to download the forms list and version news, checks for a newer program version,
 * and shows progress text while an update runs. The update calls TUpdateProgress::Work repeatedly;
 * the first call with InternetUpdate set goes through WorkInternet, which takes its answers from
 * the user's profile or from the question dialog and stops the run by setting BreakAll.
 * CheckAppVersion fetches the version history into the shared list and posts the outcome as an
 * application notice. The command handlers registered here act on the links in those notices, and
 * the upgrade handler reads its address from the same list. Later calls of Work go to Stage, which
 * limits how often the text is redrawn.
 */
#include "app/dialogs/updateprogress.h"

#include "app/dialogs/upgradehistoryform.h"

#include "app/main/documentsform.h"
#include "app/main/fendozuvform.h"
#include "app/news/appupdate.h"
#include "core/files/applog.h"
#include "core/ui/linkcommands.h"
#include "core/ui/shellutils.h"
#include "core/versions/versioninfo.h"
#include "platform/os/uiservices.h"
#include "store/settings/parametryaplikacji.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

// These texts identify the stored notices, so posting and removing must use the same one. The
// first three also match the command names in the notices' links and in RegisterUpgradeHandlers,
// where they are written out as literals; a change here has to be made there too.
const QString kUpdAppUpgradeExists = QStringLiteral("AppUpgradeExists");
const QString kUpdAppUpgradeNoExists = QStringLiteral("AppUpgradeNoExists");
const QString kUpdAppUpgradeError = QStringLiteral("AppUpgradeError");
const QString kUpdInternetError = QStringLiteral("InternetError");

QString UpdBool(bool Value)
{
    return Value ? QStringLiteral("True") : QStringLiteral("False");
}

// Application notices are shared by the open document windows, so each window's error box is
// refilled after a change, not just the active one's.
void UpdRefreshErrorBoxes()
{
    TDocumentsFormsList& forms = DocumentsForms();
    for (int i = 0; i < forms.Count(); ++i)
        forms.GetItems(i)->WypelnijOknoBledow(true);
}

void UpdLog(const QString& Format, std::initializer_list<platform::Variant> Args)
{
    try {
        core::WriteToLogFileFmt(Format, Args);
    } catch (const std::exception&) {
        // A log that cannot be written never stops the refresh.
    }
}

// The notice is stored before the boxes are refilled, so the refill can pick it up. Without
// application settings nothing is stored, but the refresh and the handler registration still run.
void UpdPost(const QString& ID, interfaces::TFormularzeZUV_ErrorRange Range, const QString& Text,
             const QString& Extended, const QString& Link)
{
    if (store::TParametryAplikacji* settings = store::ApplicationSettings())
        settings->AddAppError(ID, Range, Text, Extended, Link);
    UpdRefreshErrorBoxes();
    RegisterUpgradeHandlers();
}

void UpdRemove(const QString& ID)
{
    if (store::TParametryAplikacji* settings = store::ApplicationSettings())
        settings->RemoveAppError(ID);
    UpdRefreshErrorBoxes();
}

// The link carries the program symbol as its parameter: for a symbol ABC it is
// "cmd:AppUpgradeError&ABC:" followed by a line break. The AppUpgradeError handler puts the
// parameters it receives into the body of the support mail.
void UpdPostUpgradeError()
{
    store::TParametryAplikacji* settings = store::ApplicationSettings();
    const QString symbol = settings ? settings->ApplicationSymbol() : QString();
    UpdPost(kUpdAppUpgradeError, interfaces::er_info,
            QStringLiteral("Wystąpił błąd w pobranych danych o nowszej wersji programu."),
            QStringLiteral("Program nie potrafi określić przyczyny błędu. Prosimy o zawiadomienie pomocy technicznej"),
            QStringLiteral("cmd:AppUpgradeError&") + symbol + QStringLiteral(":\n"));
}

} // namespace

// --- The question ------------------------------------------------------------------------------

TLoadFormsListQueryForm::TLoadFormsListQueryForm(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("Pobieranie danych z internetu"));
    auto* title = new QLabel(QStringLiteral("Czy pobrać?"), this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    c_FormsList = new QCheckBox(QStringLiteral("aktualną listę dostępnych formularzy?"), this);
    c_AppNews = new QCheckBox(QStringLiteral("Informacje o najnowszej wersji programu"), this);
    c_ServiceNews = new QCheckBox(QStringLiteral("Najnowsze wiadomości serwisowe"), this);
    // The box stays visible but the user cannot tick it. Code can still set it, which is why
    // UpdateButtons counts it only while it is enabled.
    c_ServiceNews->setEnabled(false);
    cSaveResult = new QCheckBox(QStringLiteral("Zapamiętaj wybór i nie pytaj więcej."), this);
    bOK = new QPushButton(QStringLiteral("Pobierz"), this);
    bCancel = new QPushButton(QStringLiteral("Anuluj"), this);
    bOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : std::initializer_list<QWidget*>{title, c_FormsList, c_AppNews, c_ServiceNews, cSaveResult})
        layout->addWidget(w);
    layout->addLayout(buttons);
    for (QCheckBox* box : {c_FormsList, c_AppNews, c_ServiceNews})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Signal toggled fires only on a change, so the starting caption for three clear boxes has to
    // be set here.
    UpdateButtons();
}

// Accepting with nothing ticked is a valid answer, different from cancelling, so the button stays
// enabled and only its caption changes. The "remember" box is not counted because it downloads
// nothing.
void TLoadFormsListQueryForm::UpdateButtons()
{
    const bool any = c_FormsList->isChecked() || c_AppNews->isChecked()
        || (c_ServiceNews->isEnabled() && c_ServiceNews->isChecked());
    bOK->setText(any ? QStringLiteral("Pobierz") : QStringLiteral("Nie pobieraj"));
}

// The four arguments supply the starting ticks and receive the answers. On cancel the function
// returns false and leaves them as they were.
bool LoadFormsListQuery(bool& SaveAnswer, bool& FormsList, bool& AppNews, bool& ServiceNews)
{
    TLoadFormsListQueryForm form;
    form.cSaveResult->setChecked(SaveAnswer);
    form.c_FormsList->setChecked(FormsList);
    form.c_AppNews->setChecked(AppNews);
    form.c_ServiceNews->setChecked(ServiceNews);
    if (platform::UIServices().ExecModal(&form) != QDialog::Accepted)
        return false;
    SaveAnswer = form.cSaveResult->isChecked();
    FormsList = form.c_FormsList->isChecked();
    AppNews = form.c_AppNews->isChecked();
    ServiceNews = form.c_ServiceNews->isChecked();
    return true;
}

// --- The version check and its notices ---------------------------------------------------------

void RegisterUpgradeHandlers()
{
    core::RegisterCmdHandler(
        [](const QString&, QObject*) {
            // Each early return leaves the notice in place, so the user can start again after
            // closing the history or refusing to close the main window. The notice is removed only
            // once the main window has agreed to close.
            if (!ShowUpgradeHistory())
                return true;
            TFendoZUVForm* main = FendoZUVForm();
            if (!main || !main->close())
                return true;
            UpdRemove(kUpdAppUpgradeExists);
            core::TListVersions& list = core::GetListVersions();
            // Without a history the maker's home page, when one is configured.
            const QString url = list.Count() > 0 ? list.GetItems(0).url
                                                 : MakerWebAddress(store::TParametryAplikacji::TMakerAddress::HomePage);
            // The program quits only when the address was really opened; an empty or refused
            // address leaves it running.
            if (!url.isEmpty() && OpenUpgradeAddress(url))
                QCoreApplication::quit();
            return true;
        },
        QStringLiteral("AppUpgradeExists"));
    core::RegisterCmdHandler(
        [](const QString&, QObject*) {
            UpdRemove(kUpdAppUpgradeNoExists);
            return true;
        },
        QStringLiteral("AppUpgradeNoExists"));
    core::RegisterCmdHandler(
        [](const QString& Params, QObject*) {
            // The maker's support address is a setting; none configured: nothing to send.
            const QString address = MakerWebAddress(store::TParametryAplikacji::TMakerAddress::SupportMail);
            store::TParametryAplikacji* settings = store::ApplicationSettings();
            if (address.isEmpty() || !settings)
                return true;
            // The notice goes away only when the mail call reports success, so a failed attempt
            // can be repeated from the same link.
            if (core::SendMailTo(address,
                                 QStringLiteral("Zgłoszenie błędu w programie: ") + settings->ApplicationSymbol(),
                                 QStringLiteral("Dane z serwera:\n\n") + Params))
                UpdRemove(kUpdAppUpgradeError);
            return true;
        },
        QStringLiteral("AppUpgradeError"));
}

// An address that IsHttpsAddress rejects never reaches the shell; the upgrade error notice is
// posted instead. False therefore means either a rejected address or a failed launch.
bool OpenUpgradeAddress(const QString& Url)
{
    if (!IsHttpsAddress(Url)) {
        UpdPostUpgradeError();
        return false;
    }
    return core::ShellOpen(Url.trimmed());
}

// False means only that the history could not be fetched, or that there are no settings to fetch
// it with. Faulty version data posts its own notice but still returns true, so WorkInternet goes
// on to the forms list.
bool CheckAppVersion(interfaces::IFormularzeZUV_UserProfile* Profile)
{
    store::TParametryAplikacji* settings = store::ApplicationSettings();
    core::TListVersions& list = core::GetListVersions();
    if (!settings
        || !GetAppVersionHistory(settings->ApplicationSymbol(), settings->UniqueID(), list,
                                 settings->InternetSettings(), core::ProgramVersionText())) {
        UpdPost(kUpdInternetError, interfaces::er_info, QStringLiteral("Wystąpił błąd połączenia z serwerem danych."),
                QStringLiteral("Program nie mógł pobrać informacji o dostępności aktualizacji. Należy sprawdzić "
                               "ustawienia połaczenia internetowego i zapory internetowej (\"firewall\")."),
                QStringLiteral("cmd:HideInfo&InternetError"));
        return false;
    }
    switch (UpgradeStateOf(list)) {
    case TUpgradeState::NoUpgrade:
        UpdPost(kUpdAppUpgradeNoExists, interfaces::er_none,
                QStringLiteral("Jest zainstalowana najnowsza wersja programu."), QString(),
                QStringLiteral("cmd:AppUpgradeNoExists"));
        break;
    case TUpgradeState::Error:
        UpdPostUpgradeError();
        break;
    case TUpgradeState::Upgrade:
        UpdPost(kUpdAppUpgradeExists, interfaces::er_info,
                QStringLiteral("Jest nowsza wersja programu. Możesz zobaczyć zmiany i pobrać"), QString(),
                QStringLiteral("cmd:AppUpgradeExists"));
        // The profile lists hidden notices under a prefixed key, here
        // "errGlobal!AppUpgradeExists". Dropping it keeps an earlier choice to hide the notice
        // from carrying over to the newly found version.
        if (Profile)
            if (platform::IntfPtr<interfaces::IFormularzeZUV_HiddenInfoIDs> hidden = Profile->HiddenInfoIDs())
                hidden->Remove(QStringLiteral("errGlobal!") + kUpdAppUpgradeExists);
        break;
    }
    return true;
}

// --- The progress receiver ---------------------------------------------------------------------

TUpdateProgress::TUpdateProgress(TDocumentsForm* AForm) : DocForm(AForm)
{
    if (DocForm)
        Profile = DocForm->UserProfile();
}

// Stage uses only differences between readings, so the starting point does not matter. Clock, when
// set, replaces the timer, which is static and so shared by all instances.
qint64 TUpdateProgress::Now() const
{
    if (Clock)
        return Clock();
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

// OnShowText takes the place of the window's info line, not an addition to it. Hide follows the
// same order, and for the window an empty text clears the line.
void TUpdateProgress::Show(const QString& Text)
{
    if (OnShowText)
        OnShowText(Text);
    else if (DocForm)
        DocForm->ShowInfo(Text);
}

void TUpdateProgress::Hide()
{
    if (OnHideText)
        OnHideText();
    else if (DocForm)
        DocForm->ShowInfo(QString());
}

// Without a profile both flags stay untouched. Otherwise BreakAll is set on cancel, on a failed
// version check, and also as the normal end when the user does not want the forms list.
void TUpdateProgress::WorkInternet(bool& InternetUpdate, bool& BreakAll)
{
    interfaces::IFormularzeZUV_UserProfile* p = Profile.Get();
    if (!p)
        return;
    UpdLog(QStringLiteral("TUpdateProgress.Work: DocForm.UserProfile.DownloadFormulListNotAsk=%s, "
                          "DocForm.UserProfile.DownloadFormulList=%s, DocForm.UserProfile.DownloadAppNews=%s"),
           {UpdBool(p->GetDownloadFormulListNotAsk()), UpdBool(p->GetDownloadFormulList()),
            UpdBool(p->GetDownloadAppNews())});
    if (!p->GetDownloadFormulListNotAsk()) {
        bool save = false;
        bool forms = p->GetDownloadFormulList();
        bool news = p->GetDownloadAppNews();
        bool service = false;
        if (!LoadFormsListQuery(save, forms, news, service)) {
            BreakAll = true;
            Hide();
            return;
        }
        UpdLog(QStringLiteral("TUpdateProgress.Work / LoadFormsListQuery(SaveAnswer,dfl,dan,dsn): SaveAnswer=%s, "
                              "dfl=%s, dan=%s, dsn=%s"),
               {UpdBool(save), UpdBool(forms), UpdBool(news), UpdBool(service)});
        // The answers are stored even when "remember" is not ticked: the steps below read them
        // back from the profile, and they become the starting ticks next time. Only the last flag
        // decides whether the question appears again.
        p->SetDownloadFormulList(forms);
        p->SetDownloadAppNews(news);
        p->SetDownloadFormulListNotAsk(save);
        InternetUpdate = forms;
    }
    if (p->GetDownloadFormulList() || p->GetDownloadAppNews())
        Show(QStringLiteral("Proszę czekać - Trwa pobieranie danych z serwera."));
    // The version check runs before the forms list, and its failure ends the whole run, since the
    // same connection would be needed for the list.
    if (p->GetDownloadAppNews() && !CheckAppVersion(p)) {
        BreakAll = true;
        Hide();
        return;
    }
    if (!p->GetDownloadFormulList()) {
        BreakAll = true;
        Hide();
    }
}

// The first call of a stage only starts the clock, showing the text if ShowFirst is set. After
// that the text is redrawn once DTime has passed since the last redraw. With DTime 250 and calls
// at 0, 100 and 260, the call at 100 is skipped, the one at 260 is shown, and the next is due at
// 510.
void TUpdateProgress::Stage(bool& Entered, qint64 DTime, bool ShowFirst, const QString& Format, int32_t MaxValue,
                            int32_t Progress, bool BreakAll)
{
    const QString text = Format.arg(Progress).arg(MaxValue);
    const qint64 now = Now();
    if (!Entered) {
        Entered = true;
        StartTime0 = now;
        StartTime = now;
        if (ShowFirst)
            Show(text);
        return;
    }
    // The final count is always shown, however quickly the stage ran.
    const bool finishing = BreakAll || Progress == MaxValue;
    if (now - StartTime >= DTime || finishing) {
        StartTime = now;
        Show(text);
    }
}

void TUpdateProgress::Work(bool OffLineUpdate, bool UnZIP, bool& InternetUpdate, int32_t MaxValue, int32_t Progress,
                           bool& BreakAll) noexcept
{
    try {
        if (InternetUpdate && !NextWorkInternet) {
            // The flag is set before the call, so the question and the version check run once per
            // object, even if WorkInternet throws.
            NextWorkInternet = true;
            WorkInternet(InternetUpdate, BreakAll);
            if (BreakAll)
                return;
        }
        // Unpacking takes precedence when both flags are set. It shows its text at once and
        // redraws after 50, while the offline list update waits 250, so a short one does not flash
        // a message at its start.
        if (UnZIP)
            Stage(NextWorkUnZip, 50, true, QStringLiteral("Proszę czekać - Trwa Odpakowywanie formularzy (%1 / %2)."),
                  MaxValue, Progress, BreakAll);
        else if (OffLineUpdate)
            Stage(NextWorkOffline, 250, false,
                  QStringLiteral("Proszę czekać - Trwa aktualizacja listy formularzy (%1 / %2)."), MaxValue, Progress,
                  BreakAll);
        if (BreakAll)
            Hide();
    } catch (const std::exception&) {
        // The method is noexcept, so an exception leaving it would end the program. A standard
        // exception is turned into a request to stop the update.
        BreakAll = true;
    }
}

} // namespace app
