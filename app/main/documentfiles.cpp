// The main window's document files: the export into one-file stores, the opening of
// stores and simple text files, the import window of the older programs' data and
// the program's export that hands that window's interface to modules.

#include "app/dialogs/decisionform.h"
#include "app/dialogs/importclipboardform.h"
#include "app/dialogs/savequeryform.h"
#include "app/dialogs/wybordanychform.h"
#include "app/exchange/exchangetext.h"
#include "app/main/applog.h"
#include "app/main/fendozuvform.h"
#include "app/main/placement.h"
#include "core/base/interfacedobject.h"
#include "abi/plugins.h"
#include "interfaces/dbmanagerservice.h"
#include "model/newer/documentdata.h"
#include "platform/os/fileio.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"
#include "store/dialogs/importwizard.h"
#include "store/onefile/onefile.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <utility>

namespace app {

namespace {

using DBManagerPtr = platform::IntfPtr<interfaces::IFormularzeZUV_DBManager>;

// Title of the warning boxes of the export. The boxes shown while files are being opened use their
// own title instead.
const QString kUwaga = QStringLiteral("UWAGA!");
// Caption and pattern separated by a bar, the form both save dialogs of the export receive.
const QString kStoreFilter = QStringLiteral("Plik danych programu FENDO ZUV|*.FENDZUV");

// The manager the process-wide slot answers while a store is read or written.
DBManagerPtr& SwappedManager()
{
    // Created on first use and shared by SwappedManagerProc and every TDBManagerSwap. The
    // installed procedure takes nothing but a bool, so the manager it answers has to live outside
    // it.
    static DBManagerPtr manager;
    return manager;
}

// The argument is ignored: while this procedure is installed, each request gets the manager last
// put in the slot, whatever the caller passes.
DBManagerPtr SwappedManagerProc(bool)
{
    return SwappedManager();
}

// Swaps the process-wide document database manager for a one-file manager; the
// previous one comes back on every way out.
class TDBManagerSwap
{
public:
    // Records both the installed procedure and the slot's manager, but changes nothing yet.
    // Recording the manager as well lets swaps nest: an inner swap finds SwappedManagerProc
    // already installed and on its way out must put back the outer swap's manager, not just the
    // procedure.
    TDBManagerSwap() : FPrevious(platform::Service<interfaces::DBManagerService>()), FPreviousManager(SwappedManager())
    { }
    // Covers early returns and exceptions. Restore writes back the same recorded values each time,
    // so running it here after an explicit call, or without any Install, changes nothing more.
    ~TDBManagerSwap() { Restore(); }
    TDBManagerSwap(const TDBManagerSwap&) = delete;
    TDBManagerSwap& operator=(const TDBManagerSwap&) = delete;

    // The manager before the swap.
    DBManagerPtr Main() const { return FPrevious ? FPrevious(false) : nullptr; }
    // The slot is filled before the procedure is installed, so a request arriving through the
    // service finds the new manager. Call Main before this: in a nested swap the recorded
    // procedure reads the same slot and would afterwards answer the new manager.
    void Install(const DBManagerPtr& Manager)
    {
        SwappedManager() = Manager;
        platform::InstallService<interfaces::DBManagerService>(&SwappedManagerProc);
    }
    // Writing the slot also drops the reference it held to the one-file manager, so after this
    // call that manager is kept alive just by its other owners.
    void Restore()
    {
        SwappedManager() = FPreviousManager;
        if (FPrevious)
            platform::InstallService<interfaces::DBManagerService>(FPrevious);
        else
            platform::ResetService<interfaces::DBManagerService>();
    }

private:
    // Empty when no service was installed at construction. Main then answers null, and Restore
    // resets the service instead of installing an empty procedure.
    interfaces::TDBManagerServiceProc FPrevious;
    DBManagerPtr FPreviousManager;
};

// Proves the file can be written: opened for reading and writing and locked
// exclusively once; raises the runtime's open error otherwise.
void CheckWritable(const QString& FileName)
{
    // A negative descriptor means failure, and errno is turned into text at once, before another
    // call can change it.
    const int fd = platform::OpenFile(FileName, platform::TOpenMode::ReadWrite);
    if (fd < 0)
        throw platform::Exception(
            QStringLiteral("Nie można otworzyć pliku \"%1\" do zapisu. %2").arg(FileName, platform::ErrnoText(errno)));
    const bool locked = platform::TryLockFile(fd, platform::TLockKind::Exclusive);
    // Kept in a local because closing the file may overwrite errno before the message is built.
    // The value is used just when the lock failed.
    const int lockError = errno;
    // Closed before the result is judged, so the descriptor does not leak when the exception is
    // thrown, and the lock is not held while the store is read or written later.
    platform::CloseFile(fd);
    if (!locked)
        throw platform::Exception(
            QStringLiteral("Plik \"%1\" jest używany przez inny program. %2").arg(FileName, platform::ErrnoText(lockError)));
}

// Compares the part after the last dot without regard to case: "a.b.fendzuv" is a store,
// "a.fendzuv.txt" is not and goes the way of text files.
bool IsStoreName(const QString& FileName)
{
    return QFileInfo(FileName).suffix().compare(u"FENDZUV", Qt::CaseInsensitive) == 0;
}

// The main window's import manager, as modules receive it.
class TMainWindowImportManager final
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IImportManager_Intf>
{
public:
    // The window is not owned. QPointer turns null when the window is destroyed, so a module may
    // keep this manager longer than the window lives and then gets 0 from OpenImport.
    explicit TMainWindowImportManager(TFendoZUVForm* Window) : FWindow(Window) { }
    // The arguments are not used. The method is noexcept, so an exception leaving it would end the
    // program; the work therefore runs inside LogNeverThrow, and shown stays false if it fails,
    // which gives 0.
    int32_t OpenImport(intptr_t, intptr_t, const char16_t*, platform::IInterface*) noexcept override
    {
        bool shown = false;
        platform::LogNeverThrow(lcApp(), "the import window",
                                [&] { shown = FWindow && FWindow->ShowImportFromNLZUV(); });
        return shown ? 1 : 0;
    }

private:
    QPointer<TFendoZUVForm> FWindow;
};

} // namespace

// --- The export ----------------------------------------------------------------------

void TFendoZUVForm::SaveFormsToFile()
{
    // 1.
    const TMojeDokumenty documents = GetMojeDokumentyToSave(true);
    // With nothing to save, StopEditors is not called at all. When it answers false the export
    // ends before any window is shown.
    if (documents.empty() || !StopEditors())
        return;
    // 2.
    TSaveQueryToFileForm window(this);
    window.SetMojeDokumentyDoZapisu(documents);
    // Made here but installed much later, so the dialogs and the check of an existing file still
    // run with the usual manager. The one in main is fetched once and serves each round of the
    // loop below.
    TDBManagerSwap swap;
    const DBManagerPtr main = swap.Main();
    QString fileName;
    if (!platform::UIServices().SaveFileDialog(QStringLiteral("Wpisz nazwę pliku"), kStoreFilter,
                                               QStringLiteral("FENDZUV"), fileName))
        return;
    window.SetFileName(fileName);
    // 3.
    for (;;) {
        // Every round comes back to this window, so a failed attempt keeps the user's file name
        // and choices. The loop is left by cancelling, by an empty choice or by a finished save.
        if (platform::UIServices().ExecModal(&window) != QDialog::Accepted)
            return;
        fileName = window.FileName();
        // Declared inside the loop so that a decision to replace one file does not carry over to
        // another name chosen in the next round.
        bool replace = false;
        // 4. An existing file: writable, and a store or not.
        if (QFileInfo::exists(fileName)) {
            bool valid = false;
            bool again = false;
            // Repeats the check for one name. Answering No to the error tries the same file again,
            // for instance after the other program has released it; Yes leaves for another name,
            // and Cancel ends the export.
            for (;;) {
                try {
                    CheckWritable(fileName);
                    // Opened with false where the writing manager below gets true. The reader
                    // lives just inside this try block, so it is gone before the file is copied or
                    // replaced.
                    store::TFormularzeZUVOneFile_DBManager reader(fileName, false, main.Get());
                    valid = reader.IsDataFileValid();
                    break;
                } catch (const platform::Exception& e) {
                    const int answer = platform::UIServices().MessageBox(
                        u'"' + e.Message() + QStringLiteral("\" !\n\nCzy wybierzesz inną nazwę pliku?"), kUwaga,
                        platform::MB_YESNOCANCEL | platform::MB_ICONERROR);
                    if (answer == platform::IDCANCEL)
                        return;
                    if (answer == platform::IDYES) {
                        QString other = fileName;
                        if (platform::UIServices().SaveFileDialog(QStringLiteral("Wpisz nazwę pliku"), kStoreFilter,
                                                                  QStringLiteral("FENDZUV"), other))
                            window.SetFileName(other);
                        // Set even when the file dialog was cancelled: the save window then comes
                        // back with the old name, and the user can edit or cancel there.
                        again = true;
                        break;
                    }
                }
            }
            if (again)
                continue;
            // 5.
            if (valid) {
                // The order of the two texts matters: index 0 replaces the file and index 1
                // appends to it, which is how ItemIndex is read below.
                TTarn2LIBDecisionForm decision(
                    this, {QStringLiteral("Zastąpić plik."), QStringLiteral("Dołączyć dokument/y do pliku.")});
                decision.setWindowTitle(QStringLiteral("Uwaga!"));
                decision.SetTopText(QStringLiteral("Plik \"%1\" już istnieje!").arg(fileName));
                if (platform::UIServices().ExecModal(&decision) != QDialog::Accepted)
                    return;
                replace = decision.ItemIndex() == 0;
            } else {
                if (platform::UIServices().MessageBox(
                        QStringLiteral("Plik \"%1\" już istnieje!\n\nCzy zastąpić go?").arg(fileName), kUwaga,
                        platform::MB_YESNO | platform::MB_ICONQUESTION)
                    != platform::IDYES)
                    return;
                // A file that is not a valid store cannot be appended to, so agreeing here can
                // mean nothing but replacing it.
                replace = true;
            }
        }
        // 6.
        TMojeDokumenty chosen = documents;
        // The window's own selection counts just when there was something to choose from. A single
        // document is saved without consulting it.
        if (documents.size() > 1) {
            chosen = window.MojeDokumentyDoZapisu();
            if (chosen.empty())
                return;
        }
        // 7.-8. The store is written as a copy in a private folder (empty for a
        // replace, the old store for an append) and put over the file in one step
        // only when it is whole: a failure leaves the old file as it was.
        bool written = false;
        {
            // Declared before the try block so the folder outlives the manager working in it.
            // QTemporaryDir deletes the folder and the work file at the end of this block, whether
            // the save succeeded or not.
            QTemporaryDir work;
            const QString workFile = work.filePath(QFileInfo(fileName).fileName());
            try {
                if (!work.isValid())
                    throw platform::Exception(QStringLiteral("Nie można utworzyć pliku \"%1\".").arg(workFile));
                // For an append the old store is copied first, so new documents join its contents:
                // a store with documents A and B saved with C is built as A, B, C in the copy. For
                // a name that does not exist yet nothing is copied and the manager starts without
                // a file.
                if (!replace && QFileInfo::exists(fileName) && !QFile::copy(fileName, workFile))
                    throw platform::Exception(QStringLiteral("Nie można odczytać pliku \"%1\".").arg(fileName));
                auto manager = core::NewIntf<store::TFormularzeZUVOneFile_DBManager>(workFile, true, main.Get());
                if (replace)
                    manager->ClearForReplace();
                // SaveDaneDokumentow is given no manager, so the one-file manager has to be the
                // process-wide one while it runs. Until Restore, other code asking for the service
                // gets it too.
                swap.Install(DBManagerPtr(manager.Get()));
                std::vector<std::pair<platform::IntfPtr<model::IVKD5DaneDokumentu>, QString>> areas;
                // When the data area is not to be saved, it is blanked in the open documents
                // themselves for the length of the write. These are the live objects of the
                // window, so the old values must be put back afterwards.
                if (!window.c_SaveDateArea->isChecked())
                    for (const auto& document : chosen)
                        if (const auto dane = document->GetDaneDokumentu()) {
                            // The old value is stored before it is blanked; the other order would
                            // record an empty string and lose the area.
                            areas.emplace_back(dane, dane->GetDataArea());
                            dane->SetDataArea(QString());
                        }
                bool saved = false;
                try {
                    saved = SaveDaneDokumentow(chosen, true, true);
                } catch (...) {
                    // The areas go back before the exception travels on, since the handler below
                    // merely notes the failure and lets the user try again with the same
                    // documents.
                    for (auto& [dane, area] : areas)
                        dane->SetDataArea(area);
                    throw;
                }
                for (auto& [dane, area] : areas)
                    dane->SetDataArea(area);
                // Must come before the manager is released and the work file read back, so that
                // the file holds what was saved. A save that answered false is not flushed and
                // leaves written false.
                if (saved)
                    manager->Flush();
                // Two references are dropped, the slot's here and the local one on the next line,
                // so this method no longer holds the manager when the work file is opened for
                // reading.
                swap.Restore();
                manager = nullptr;
                if (saved) {
                    QFile file(workFile);
                    if (!file.open(QIODevice::ReadOnly))
                        throw platform::Exception(QStringLiteral("Nie można odczytać pliku \"%1\".").arg(workFile));
                    // A result of 0 counts as success. Any other leaves written false and leads to
                    // the question at the end of the loop.
                    written =
                        platform::ReplaceFile(fileName, file.readAll(), platform::ModeForReplacing(fileName)) == 0;
                }
            } catch (const std::exception&) {
                // The text of the exception is not shown; every failure ends in the same question
                // about another name.
                written = false;
            }
            // Needed for the path through the handler, which skipped the Restore above. The
            // message boxes that follow must not run with the one-file manager installed.
            swap.Restore();
        }
        if (written) {
            if (QFileInfo::exists(fileName))
                ShowFastInfo(QStringLiteral("Zapisano do pliku: \"%1\"").arg(fileName), true, 0);
            else
                platform::UIServices().MessageBox(QStringLiteral("Plik nie został zapisany!"), kUwaga,
                                                  platform::MB_OK | platform::MB_ICONERROR);
            return;
        }
        // 9.
        if (platform::UIServices().MessageBox(
                QStringLiteral("Pliku \"%1\" nie można zapisać!\n\nCzy wybierzesz inną nazwę pliku?").arg(fileName),
                kUwaga, platform::MB_YESNOCANCEL | platform::MB_ICONERROR)
            == platform::IDCANCEL)
            return;
    }
}

// --- Opening -------------------------------------------------------------------------

bool TFendoZUVForm::OpenFormsFromFile(QString& IDs)
{
    // Emptied first, so a cancelled dialog leaves no ids of an earlier call in the caller's
    // string.
    IDs.clear();
    QStringList files;
    if (!platform::UIServices().OpenFileDialog(
            QStringLiteral("Wybierz plik z danymi do importu"),
            QStringLiteral("FENDO ZUV, TXT, DTA|*.FENDZUV;*.TXT;*.DTA|Plik programu FENDO ZUV|*.FENDZUV|"
                           "Tekstowe *.TXT|*.TXT|Tekstowe *.DTA|*.DTA"),
            QString(), false, files)
        || files.isEmpty())
        return false;
    OpenFormsFromFiles(files, IDs);
    // True means that a file was picked, not that anything was imported; IDs tells what was
    // loaded.
    return true;
}

// The argument is not read: the user is asked for a file in any case, and the loaded ids are
// dropped.
bool TFendoZUVForm::OpenFormsFromFile(const QString&)
{
    QString ids;
    return OpenFormsFromFile(ids);
}

// An empty list means asking the user for a file, unlike the overload with IDs, which does nothing
// for an empty list.
void TFendoZUVForm::OpenFormsFromFiles(const QStringList& FileNameList)
{
    QString ids;
    if (FileNameList.isEmpty())
        OpenFormsFromFile(ids);
    else
        OpenFormsFromFiles(FileNameList, ids);
}

// Text files are imported at once, in list order, while stores are gathered and offered together
// in one chooser at the end. For a.txt, b.FENDZUV, c.txt the order is a, c, then b. Leaving early
// skips the gathered stores, but IDs keeps the ids of texts already imported.
void TFendoZUVForm::OpenFormsFromFiles(const QStringList& FileNameList, QString& IDs)
{
    IDs.clear();
    QStringList stores;
    for (const QString& name : FileNameList) {
        if (name.isEmpty())
            continue;
        if (IsStoreName(name)) {
            // A file that is no store, or a damaged one, is named with what is wrong
            // with it rather than shown as an empty list.
            const interfaces::TDBManagerServiceProc get = platform::Service<interfaces::DBManagerService>();
            const DBManagerPtr main = get ? get(false) : nullptr;
            QStringList damaged;
            // Two results with different outcomes: a non-empty fault drops the file from the list,
            // while damaged documents alone bring a warning and the store is still offered. Cancel
            // in either message ends the whole opening, OK goes on.
            const QString fault = store::OneFileStoreFault(name, main.Get(), damaged);
            QString message;
            if (!fault.isEmpty())
                message = QStringLiteral("Plik \"%1\" %2.\nPlik pominięto.").arg(name, fault);
            else if (!damaged.isEmpty())
                message = QStringLiteral("Plik \"%1\" jest uszkodzony: dane dokumentów %2 są niepełne lub "
                                         "zmienione.\nPozostałe dokumenty pliku można wybrać z listy.")
                              .arg(name, damaged.join(QStringLiteral(", ")));
            if (!message.isEmpty()
                && platform::UIServices().MessageBox(message, QStringLiteral("Import danych:"),
                                                     platform::MB_OKCANCEL | platform::MB_ICONWARNING)
                    == platform::IDCANCEL)
                return;
            if (fault.isEmpty())
                stores << name;
            continue;
        }
        // An open error and a conversion error share one variable and so one message box. When the
        // conversion fails without giving an error, the file is passed over silently.
        QString text, converted, error;
        QFile file(name);
        if (file.open(QIODevice::ReadOnly))
            text = DecodeImportFile(file.readAll());
        else
            error = QStringLiteral("Nie można otworzyć pliku %1.").arg(name);
        if (error.isEmpty()
            && TImportClipboardForm::ConvertSimpleTXTToCliboardFormat(text, QFileInfo(name).fileName(), converted,
                                                                      error)) {
            // A separate string, because IDs already holds the ids from earlier files and must be
            // extended rather than overwritten.
            QString ids;
            if (!ImportFromClip(converted, false, false, ids))
                return;
            IDs += ids;
        } else if (!error.isEmpty()) {
            if (platform::UIServices().MessageBox(error, QStringLiteral("Import danych:"),
                                                  platform::MB_OKCANCEL | platform::MB_ICONWARNING)
                == platform::IDCANCEL)
                return;
        }
    }
    if (!stores.isEmpty()) {
        platform::TStringList list;
        list.AddStrings(stores);
        list.SetStrictDelimiter(true);
        QString loaded;
        LoadFormsFromFiles(u'"' + list.DelimitedText() + u'"', loaded);
        IDs += loaded;
    }
}

void TFendoZUVForm::LoadFormsFromFiles(const QString& AFileNames)
{
    QString ids;
    LoadFormsFromFiles(AFileNames, ids);
}

void TFendoZUVForm::LoadFormsFromFiles(const QString& AFileNames, QString& IDsLoaded)
{
    IDsLoaded.clear();
    QString names = AFileNames;
    // Removes one outer pair of quotes when the text opens with two: ""a,b",c" with its outer
    // marks becomes "a,b",c. A text of just two quotes becomes empty and ends the method before
    // the manager is swapped.
    if (names.startsWith(QStringLiteral("\"\"")))
        names = names.mid(1, names.size() - 2);
    if (names.isEmpty())
        return;
    const QStringList files = platform::SplitDelimitedText(names, u',', u'"', true);
    TDBManagerSwap swap;
    // The argument is evaluated before Install runs, so Main still answers the earlier manager,
    // which the reader of the files receives.
    swap.Install(DBManagerPtr(
        core::NewIntf<store::TFormularzeZUVOneFile_DBManagerForReadMultipleFiles>(files, swap.Main().Get()).Get()));
    // Rebuilt for each run from the documents now in the window; entries without document data are
    // left out.
    FDatasList.clear();
    for (const auto& entry : MojeDokumenty())
        if (const auto dane = entry->GetDaneDokumentu())
            FDatasList.push_back(TRDatasList{dane->GetID(), true});
    // Has to run while swap is in scope, because the chooser reads the stores through the
    // process-wide manager. The usual manager returns when this method ends.
    IDsLoaded = RunFilesChooser();
    platform::UIServices().BringToFront(platform::RegisterNativeWindow(this));
}

QString TFendoZUVForm::RunFilesChooser()
{
    // A chooser of its own for one run: the database's chooser keeps its selection and
    // filters for the database. It reads through the process-wide manager, which now
    // reads the stores.
    FLoadedIDs.clear();
    TWyborDanychForm chooser(this);
    // A widget with a parent is drawn inside that parent unless it carries a window flag;
    // Qt::Dialog makes the chooser a window of its own.
    chooser.setWindowFlags(chooser.windowFlags() | Qt::Dialog);
    // Asks for the service at each call instead of keeping a manager, so the chooser follows
    // whatever is installed at that moment.
    chooser.GetDBManager = [] {
        const interfaces::TDBManagerServiceProc get = platform::Service<interfaces::DBManagerService>();
        return get ? get(false) : nullptr;
    };
    chooser.SetUserProfile(FUserProfile);
    chooser.SetMode(wdm_fromFile);
    // Capturing the local chooser by reference works because the handler is stored in that same
    // chooser and goes away with it.
    chooser.OnUserAction = [this, &chooser](QObject* Sender, TUserAction Action) {
        WyborDanychUserAction(Sender, Action, chooser.DatasList(), chooser.OpenMode(), chooser.FromFile(),
                              chooser.DataArea());
    };
    // Without a user profile both download options are off.
    chooser.SetDownloadMissignForm(FUserProfile && FUserProfile->GetDownloadFormMissing());
    chooser.SetDownloadCurrentForm(FUserProfile && FUserProfile->GetDownloadCurrentVersionForm());
    chooser.SetFromFile(true);
    chooser.SetDataArea(QString());
    // Centred over the window, and wholly on the screen even over a small window.
    CentreWindowOver(&chooser, frameGeometry());
    platform::UIServices().ExecModal(&chooser);
    // The ids present when the modal run has ended. They were emptied at the start, so closing the
    // chooser without loading does not return those of an earlier run.
    return FLoadedIDs;
}

void TFendoZUVForm::OpenFilesOfAnotherStart(const QStringList& Files)
{
    // Files are queued, not opened here. If the timer is already running, its next tick takes
    // these along too, so several calls in quick succession end in one opening.
    FFilesOfAnotherStart += Files;
    if (!TimerFilesOfAnotherStart.isActive())
        TimerFilesOfAnotherStart.start(1);
}

void TFendoZUVForm::TimerFilesOfAnotherStartTimer()
{
    // A chooser or a question the user is answering goes first: the files wait for it.
    if (!FormInitialized() || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        // Tries again in 250 ms and leaves the queue untouched, so files arriving meanwhile are
        // added to those waiting.
        TimerFilesOfAnotherStart.start(250);
        return;
    }
    TimerFilesOfAnotherStart.stop();
    // The queue is emptied before the files are opened, because opening them can show dialogs
    // during which more files arrive. Those go into the fresh queue and start the timer again,
    // instead of being lost or opened twice.
    const QStringList files = std::exchange(FFilesOfAnotherStart, {});
    if (!files.isEmpty())
        RunFileFlow([this, &files] { OpenFormsFromFiles(files); });
}

// --- The import window ---------------------------------------------------------------

bool TFendoZUVForm::ShowImportFromNLZUV()
{
    // At most one import window at a time: a further call brings the existing one forward, with
    // whatever the user has done in it.
    if (FImportWindow) {
        FImportWindow->show();
        FImportWindow->raise();
        FImportWindow->activateWindow();
        return true;
    }
    auto* window = new store::TImportFormulFromNLZUV_Form({}, this);
    // Gives it a frame of its own although it has a parent; the parent still owns it and deletes
    // it along with itself.
    window->setWindowFlags(Qt::Window);
    // Closing destroys the window instead of hiding it. The test at the top of this method relies
    // on FImportWindow reading null after that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    FImportWindow = window;
    window->show();
    return true;
}

void ImportNLZUVProc(platform::IntfPtr<interfaces::IImportManager_Intf>& Intf, const QString&)
{
    // Cleared first, so the caller gets null when there is no active form or it is of another
    // class; qobject_cast answers null in both cases.
    Intf = nullptr;
    if (auto* window = qobject_cast<TFendoZUVForm*>(ActiveDocumentsForm()))
        Intf = core::NewIntf<interfaces::IImportManager_Intf, TMainWindowImportManager>(window);
}

} // namespace app

// The program's export: the main window's import manager for modules (none when the
// active window is not a main window).
extern "C" __attribute__((visibility("default"))) void ImportNLZUVProc(interfaces::IImportManager_Intf** Intf,
                                                                       const char16_t* Text) noexcept
{
    // Without a place for the result there is nothing to do. Otherwise the result is set to null
    // before any work, so a failure inside leaves the caller with null and not an undefined
    // pointer.
    if (!Intf)
        return;
    *Intf = nullptr;
    // No exception may leave this noexcept function, as that would end the program. Detach hands
    // the reference over to the caller, who has to release it; without it the local pointer would
    // release the object on leaving the block. A null Text is passed on as an empty string.
    platform::LogNeverThrow(app::lcApp(), "ImportNLZUVProc", [&] {
        platform::IntfPtr<interfaces::IImportManager_Intf> result;
        app::ImportNLZUVProc(result, Text ? QString::fromUtf16(Text) : QString());
        *Intf = result.Detach();
    });
}
