/*
 * Keeps the process-wide shutdown flag and contexts list, hands out the database manager, and
 * offers helpers for approval marks, window placing and the sending program. Flag and list share
 * one state object made on first use. Once the flag is up, CurrentDBManager gives none, and the
 * hidden-error list, which takes its profile through it, is not made again. The sending-program
 * helpers use none of that state: they search a few folders afresh on every call.
 */
#include "store/services/appservices.h"

#include "core/files/applog.h"
#include "core/registry/registry.h"
#include "core/ui/shellutils.h"
#include "interfaces/dbmanagerservice.h"
#include "interfaces/documentstore.h"
#include "platform/os/library.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"
#include "store/services/hiddenerrorlist.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace store {

namespace {

const QString kSendingProgram = QStringLiteral("eSendoPost.exe");
const QString kSendingProgramKey = QStringLiteral("\\Software\\ZUVKO\\eSendoPost");

struct TAppServicesState
{
    bool ShuttingDown = false;
    std::unique_ptr<platform::TStringList> Contexts;
};

TAppServicesState& State()
{
    static TAppServicesState state;
    return state;
}

// The value "Path" of the sending program's key in one hive, as a folder with "/".
QString SendingProgramFolderIn(platform::HKEY Root)
{
    core::TRegistry reg(platform::KEY_READ);
    reg.SetRootKey(Root);
    // A missing key gives an empty folder, which SendingProgramIn turns down, so the search simply
    // goes on.
    if (!reg.OpenKeyReadOnly(kSendingProgramKey))
        return QString();
    QString folder = reg.ReadString(QStringLiteral("Path"));
    folder.replace(u'\\', u'/');
    return folder;
}

// Folder + the program's name when that is an existing file.
QString SendingProgramIn(const QString& Folder)
{
    // A relative folder would depend on the current directory, so only absolute ones count.
    if (Folder.isEmpty() || !QDir::isAbsolutePath(Folder))
        return QString();
    const QString file = QDir(Folder).filePath(kSendingProgram);
    return QFileInfo(file).isFile() ? file : QString();
}

// One line of name=value text.
QString ExtraValue(interfaces::IFormularzeZUV_DataDoc& Doc, const QString& Section, const QString& Name)
{
    // Section picks one text of the document and Name one line in it: with "Approved=1" in the
    // section "Print", the name "Approved" gives "1".
    platform::TStringList lines;
    lines.SetText(Doc.GetDataEx(Section));
    return lines.Values(Name);
}

} // namespace

bool AppServicesShuttingDown()
{
    return State().ShuttingDown;
}

void ShutdownAppServices()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    TAppServicesState& state = State();
    if (state.ShuttingDown)
        return;
    // Raised before anything is freed, so a request made during the teardown cannot bring the
    // hidden-error list or the manager back.
    state.ShuttingDown = true;
    // The hidden-error list holds the profile of the manager, so it goes first.
    FreeGlobalnaListaUkrytychBledow();
    if (state.Contexts)
        state.Contexts->Clear();
    // Ends the life of the list that LoadListaKontekstow and ListaKontekstow hand out; pointers
    // kept from them are invalid from here on.
    state.Contexts.reset();
    platform::ResetService<interfaces::DBManagerService>();
}

void ResetAppServicesForTests()
{
    FreeGlobalnaListaUkrytychBledow();
    // The fresh state frees the contexts list and lowers the flag, so the shutdown can run again.
    State() = TAppServicesState();
}

platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> CurrentDBManager()
{
    if (AppServicesShuttingDown())
        return {};
    const interfaces::TDBManagerServiceProc get = platform::Service<interfaces::DBManagerService>();
    if (!get)
        return {};
    try {
        return get(false);
    } catch (const std::exception& e) {
        // A failing loader looks to callers like a missing service, so they only have to test the
        // result for null.
        core::WriteToLogFile(QStringLiteral("CurrentDBManager: ") + QString::fromUtf8(e.what()));
        return {};
    }
}

uint32_t DataDocApprovalFlags(interfaces::IFormularzeZUV_DataDoc* Doc)
{
    if (!Doc)
        return 0;
    uint32_t flags = 0;
    platform::TStringList states;
    states.SetCommaText(ExtraValue(*Doc, QStringLiteral("EDeklaracje"), QStringLiteral("States")));
    // Compares whole entries: "100,200" sets the bit, "1200" does not. The bits are independent,
    // so a document both accepted and marked by the user gives 1 + 4 = 5.
    if (states.IndexOf(u"200") >= 0)
        flags |= ddaSentAccepted;
    if (ExtraValue(*Doc, QStringLiteral("Print"), QStringLiteral("Approved")) == u"1")
        flags |= ddaPrintApproved;
    if (ExtraValue(*Doc, QStringLiteral("UserSets"), QStringLiteral("DocApproved")) == u"1")
        flags |= ddaUserApproved;
    return flags;
}

platform::TStringList& LoadListaKontekstow()
{
    platform::CheckMainThread(Q_FUNC_INFO);
    auto& list = State().Contexts;
    if (!list)
        list = std::make_unique<platform::TStringList>();
    // The same object is refilled on every call, so an earlier reference stays valid but loses
    // whatever was added to the list since.
    list->Clear();
    list->Add(QStringLiteral("=     - bez kontekstu -"));
    return *list;
}

platform::TStringList* ListaKontekstow()
{
    return State().Contexts.get();
}

QString GetCurrentUserID()
{
    return QString();
}

QString GetCurrentDataAreaID()
{
    return QString();
}

QString GetDataAreaCaption(const QString&)
{
    return QString();
}

// A window 301 wide over an Active 100 wide at left 0 gets (100 - 301) / 2 = -100, where rounding
// down would give -101.
QPoint CenteredOver(const QRect& Active, const QSize& Size)
{
    // C++ division truncates toward zero, as the windows' own centring does.
    return QPoint(Active.left() + (Active.width() - Size.width()) / 2,
                  Active.top() + (Active.height() - Size.height()) / 2);
}

void CenterFormOnActiveForm(platform::TWindowHandle Form)
{
    if (!Form)
        return;
    platform::UIServices().CenterOnActiveWindow(Form);
}

// The first place that really holds the file wins. A registry folder without the program counts as
// no answer, so an outdated entry in the user's hive does not hide a good one in the machine's.
QString FindSendingProgram()
{
    QString found = SendingProgramIn(platform::ProgramFolder());
    if (found.isEmpty())
        found = SendingProgramIn(SendingProgramFolderIn(platform::HKEY_CURRENT_USER));
    if (found.isEmpty())
        found = SendingProgramIn(SendingProgramFolderIn(platform::HKEY_LOCAL_MACHINE));
    return found;
}

QString SendingProgramDownloadUrl()
{
    return core::ShopHost() + QStringLiteral("/link/esendopost.php");
}

void RunSendingProgram()
{
    const QString program = FindSendingProgram();
    if (!program.isEmpty()) {
        core::RunProgram(program, QString(), true);
        return;
    }
    // The second button, No, is the default, so pressing Enter does not open the page.
    const int answer = platform::UIServices().MessageBox(
        QStringLiteral("Nie zainstalowano programu e-Sendo Kwira.\n\nCzy zainstalować e-Sendę Kwirę?"),
        QStringLiteral("Brak e-Sendy Kwiry!"),
        platform::MB_YESNO | platform::MB_DEFBUTTON2 | platform::MB_ICONQUESTION);
    if (answer == platform::IDYES)
        core::ShellOpen(SendingProgramDownloadUrl());
}

} // namespace store
