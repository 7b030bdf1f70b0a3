#include "core/net/downloadfiles.h"

#include "core/base/diagnostics.h"
#include "core/net/httpsclient.h"
#include "core/net/internetsettings.h"
#include "platform/os/fileio.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/exception.h"

#include <QIODevice>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace core {

namespace {

// Where one transfer's body goes as it arrives: a temporary file beside the
// destination, through the platform's replacement of whole files. Only Commit puts it
// under the destination's name; dropped uncommitted, it leaves the destination as it
// was. The temporary file is made at the first byte (at Commit for an empty body).
class TDownloadTarget final : public QIODevice
{
public:
    explicit TDownloadTarget(const QString& Dest) : FDest(Dest) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    int64_t Received() const { return FReplacement ? FReplacement->Size() : 0; }
    // Writing the temporary file failed (the transfer was stopped there).
    bool Failed() const { return FReplacement && FReplacement->Error() != 0; }
    // The message of a failed write or commit.
    QString FailureMessage(int Error) const
    {
        return QStringLiteral("Nie można zapisać pliku %1: %2").arg(FDest, platform::ErrnoText(Error));
    }
    QString FailureMessage() const { return FailureMessage(FReplacement ? FReplacement->Error() : 0); }

    void Commit()
    {
        if (!Begin())
            throw platform::Exception(FailureMessage());
        if (const int error = FReplacement->Commit(); error != 0)
            throw platform::Exception(FailureMessage(error));
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* Data, qint64 Len) override
    {
        return Begin() && FReplacement->Write(QByteArrayView(Data, Len)) ? Len : -1;
    }

private:
    bool Begin()
    {
        if (!FReplacement)
            FReplacement.emplace(FDest, platform::ModeForReplacing(FDest));
        return FReplacement->Error() == 0;
    }

    QString FDest;
    std::optional<platform::TFileReplacement> FReplacement;
};

QString ShortFileMessage(const QString& URL, int64_t Received, int64_t Expected)
{
    return QStringLiteral("Pliku %1 nie udało się pobrać w całości. Pobrano %2 B zamiast %3 B")
        .arg(URL, QString::number(Received), QString::number(Expected));
}

} // namespace

// One worker: fetches the files of its index range in order, with one client. It holds
// the set through its interface for its whole life, so the set is never freed while a
// worker runs, and its last reference goes on the main thread. What it needs of the
// set's state (settings, trusted authorities) is taken on the main thread when it is
// made. (A modal worker runs inside the caller's call and needs no reference.)
class TTarn2LIBDownloadThread
{
public:
    TTarn2LIBDownloadThread(TTarn2LIBDownloadFiles* Set, int32_t LIndex, int32_t HIndex, bool Modal)
        : FModal(Modal),
          FSet(Set),
          FSetRef(Modal ? nullptr : Set),
          FSettingsText(Set->GetInternetSettings()),
          FCAFile(Set->CAFile),
          FLIndex(LIndex),
          FHIndex(HIndex)
    { }

    void Start()
    {
        FThread = std::thread([this] { Run(); });
    }
    void Join()
    {
        if (FThread.joinable())
            FThread.join();
    }
    // The whole body in the calling thread (a modal download).
    void RunHere() { Body(); }

    // Asks the worker to stop: its transfer is aborted and no further file begins.
    void Cancel()
    {
        FTerminated.store(true);
        FBreakAll.store(true);
        std::lock_guard lock(FClientLock);
        if (FClient)
            FClient->Cancel();
    }

    int64_t FReaded = 0;
    int32_t FFileIndex = 0;
    bool FModal = false;
    std::atomic<bool> FBreakFile{false};
    std::atomic<bool> FBreakAll{false};
    std::atomic<bool> FEndDownload{false};
    int32_t FErrorCode = 0;
    QString FErrorMessage;
    int64_t FWorkCountMax = 0;
    int32_t FWorkActive = 0;
    bool FBeginDownload = false;
    std::atomic<bool> FFinished{false};
    // Kept apart from FBreakAll, which every file starts afresh.
    std::atomic<bool> FTerminated{false};

private:
    void Run()
    {
        Body();
        FFinished.store(true);
        // The set learns of the end on the main thread. The worker's reference travels
        // with the message, so the set's last reference, if it is this one, is dropped
        // there and never on this thread, and never while this thread is joined.
        auto keep = std::make_shared<platform::IntfPtr<ITarn2LIBDownloadFiles>>(std::move(FSetRef));
        TTarn2LIBDownloadFiles* set = FSet;
        TTarn2LIBDownloadThread* self = this;
        PostToMainThread([keep, set, self] {
            set->WorkerEnded(self);
            keep->Reset();
        });
    }

    void ReportNow()
    {
        RunOnMainThread([this] { FSet->Report(*this); });
    }

    bool Throttled() const
    {
        using namespace std::chrono;
        return !FBeginDownload && steady_clock::now() - FStartTime < seconds(4);
    }

    void Body();

    friend class TTarn2LIBDownloadFiles;
    TTarn2LIBDownloadFiles* FSet;
    platform::IntfPtr<ITarn2LIBDownloadFiles> FSetRef;
    const QString FSettingsText;
    const QString FCAFile;
    int32_t FLIndex;
    int32_t FHIndex;
    std::thread FThread;
    std::chrono::steady_clock::time_point FStartTime;
    std::chrono::steady_clock::time_point FLastReport;
    // The client is made and dropped on the worker's thread; Cancel reaches it from
    // the main thread.
    std::mutex FClientLock;
    std::unique_ptr<TMainElHTTPSClient> FClient;
};

void TTarn2LIBDownloadThread::Body()
{
    FStartTime = std::chrono::steady_clock::now();
    TTarn2LIBInternetSettings settings;
    settings.SetAsString(FSettingsText);
    {
        auto client = settings.CreateHTTPClient(false);
        client->CAFile = FCAFile;
        std::lock_guard lock(FClientLock);
        FClient = std::move(client);
    }
    FClient->OnDocumentBegin = [this] {
        FWorkActive = FWorkActive >= 2 ? 1 : FWorkActive + 1;
        if (FWorkActive > 1)
            FBeginDownload = true;
    };
    FClient->OnProgress = [this](int64_t total, int64_t current, bool& cancel) {
        while (FSet->FPaused.load() && !FBreakAll.load() && !FBreakFile.load() && !FTerminated.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (Throttled())
            return;
        // A file already received whole is not cancelled by its own end mark.
        const bool ended = FEndDownload.load();
        FWorkCountMax = total;
        FReaded = current;
        cancel = !ended && (FBreakFile.load() || FBreakAll.load());
        const bool end = total > 0 && current == total;
        if (end)
            FEndDownload.store(true);
        // A report on every step of a fast transfer would keep the main thread busy;
        // one every 100 ms and the last one say the same.
        const auto now = std::chrono::steady_clock::now();
        if (end || cancel || now - FLastReport >= std::chrono::milliseconds(100)) {
            FLastReport = now;
            ReportNow();
        }
    };
    FClient->OnGetEnd = [this] {
        if (FWorkActive >= 2) {
            FReaded = FWorkCountMax;
            FEndDownload.store(true);
            ReportNow();
            FWorkActive = 0;
        }
    };

    for (int32_t index = FLIndex; index <= FHIndex && !FTerminated.load(); ++index) {
        FEndDownload.store(false);
        FBreakFile.store(false);
        FBreakAll.store(FTerminated.load());
        FFileIndex = index;
        FErrorCode = 0;
        FErrorMessage.clear();
        FReaded = 0;
        FWorkCountMax = 0;

        QString url, dest;
        int64_t expected = 0;
        RunOnMainThread([&] {
            const auto file = FSet->GetFiles(index);
            url = file->GetURL();
            dest = file->GetDestFileName();
            const auto* own = dynamic_cast<TTarn2LIBDownloadFile*>(file.Get());
            expected = own ? own->KnownSize() : file->GetSize();
        });
        // The body goes to disk as it arrives, never whole into memory.
        TDownloadTarget target(dest);
        try {
            // An unknown size is asked of the server first, so a delivery cut short is
            // told by its byte counts.
            if (expected <= 0 && !FBreakAll.load())
                expected = FClient->ProbeContentLength(url);
            const int32_t status = FClient->Get(url, target);
            FEndDownload.store(true);
            if (!FBreakAll.load()) {
                const int64_t size = target.Received();
                // An error page is no file, whatever its length.
                if (status < 200 || status > 299)
                    throw platform::Exception(QStringLiteral("Pliku %1 nie udało się pobrać").arg(url));
                if (size == expected || (size > 0 && expected == 0))
                    target.Commit();
                else if (size > 0)
                    throw platform::Exception(ShortFileMessage(url, size, expected));
                else
                    throw platform::Exception(QStringLiteral("Pliku %1 nie udało się pobrać").arg(url));
            }
        } catch (const platform::Exception& e) {
            FErrorCode = 1;
            // A write that failed stopped the transfer: its reason is the file's error.
            if (target.Failed())
                FErrorMessage = target.FailureMessage();
            else if (FClient->ShortBody() && expected > 0)
                FErrorMessage = ShortFileMessage(url, target.Received(), expected);
            else
                FErrorMessage = e.Message();
            FBreakFile.store(true);
            FEndDownload.store(true);
        }
        ReportNow();
        if (FBreakAll.load())
            break;
    }
    std::lock_guard lock(FClientLock);
    FClient.reset();
}

// --- Files --------------------------------------------------------------------------

TTarn2LIBDownloadFile::TTarn2LIBDownloadFile(const QString& URL, int64_t Size, const QString& DestFileName)
    : FDestFileName(DestFileName), FURL(URL), FSize(Size), FISettings(std::make_unique<TTarn2LIBInternetSettings>())
{ }

TTarn2LIBDownloadFile::~TTarn2LIBDownloadFile() = default;

void TTarn2LIBDownloadFile::SetInternetSettings(const QString& Packed)
{
    FISettings->SetAsString(Packed);
}

int64_t TTarn2LIBDownloadFile::GetSize()
{
    if (FSize > 0)
        return FSize;
    const auto client = FISettings->CreateHTTPClient(false);
    client->CAFile = CAFile;
    FSize = client->ProbeContentLength(FURL);
    return FSize;
}

// --- The set ----------------------------------------------------------------------

TTarn2LIBDownloadFiles::TTarn2LIBDownloadFiles() : FISettings(std::make_unique<TTarn2LIBInternetSettings>())
{ }

TTarn2LIBDownloadFiles::~TTarn2LIBDownloadFiles()
{
    // Every worker holds a reference until its end is handled on the main thread, so
    // none runs any more: joining only collects a thread whose end message was never
    // handled (the process ending while it waits).
    for (auto& w : FDownloadThreadList)
        w->Join();
    if (OnDestroy)
        platform::LogNeverThrow(lcCore(), "download set: the destroy notification", [this] { OnDestroy(); });
}

int32_t TTarn2LIBDownloadFiles::AppendFile(const platform::IntfPtr<ITarn2LIBDownloadFile>& AFile)
{
    FDownloadFileList.push_back(AFile);
    return int32_t(FDownloadFileList.size()) - 1;
}

void TTarn2LIBDownloadFiles::DoProgress(int32_t FileIndex, bool& BreakFile, bool& BreakAll)
{
    if (FOnProgress)
        FOnProgress(this, FileIndex, BreakFile, BreakAll);
}

int32_t TTarn2LIBDownloadFiles::AddFile(const QString& URL, int64_t AFileSize, const QString& DestFileName)
{
    platform::IntfPtr<TTarn2LIBDownloadFile> file(New<TTarn2LIBDownloadFile>(URL, AFileSize, DestFileName));
    file->SetInternetSettings(GetInternetSettings());
    file->CAFile = CAFile;
    return AppendFile(platform::IntfPtr<ITarn2LIBDownloadFile>(file.Get()));
}

platform::IntfPtr<ITarn2LIBDownloadFile> TTarn2LIBDownloadFiles::GetFiles(int32_t Index)
{
    if (Index < 0 || Index >= GetFileCount())
        return {};
    return FDownloadFileList[size_t(Index)];
}

bool TTarn2LIBDownloadFiles::GetFinished()
{
    for (const auto& w : FDownloadThreadList)
        if (!w->FFinished.load())
            return false;
    return true;
}

QString TTarn2LIBDownloadFiles::GetInternetSettings()
{
    return FISettings->asString();
}

void TTarn2LIBDownloadFiles::SetInternetSettings(const QString& Value)
{
    FISettings->SetAsString(Value);
}

int64_t TTarn2LIBDownloadFiles::GetProgressAll()
{
    int64_t sum = 0;
    for (const auto& f : FDownloadFileList)
        sum += f->GetProgressPosition();
    return sum;
}

int64_t TTarn2LIBDownloadFiles::GetSizeAll()
{
    int64_t sum = 0;
    for (const auto& f : FDownloadFileList) {
        const int64_t s = f->GetSize();
        if (s > 0)
            sum += s;
    }
    return sum;
}

void TTarn2LIBDownloadFiles::SuspendAll()
{
    FPaused.store(true);
}

void TTarn2LIBDownloadFiles::ResumeAll()
{
    FPaused.store(false);
}

void TTarn2LIBDownloadFiles::SetMaxThreadCount(int32_t Value)
{
    for (auto& w : FDownloadThreadList)
        w->Cancel();
    FMaxThreadCount = Value;
}

std::vector<std::pair<int32_t, int32_t>> TTarn2LIBDownloadFiles::WorkerRanges(int32_t Count, int32_t ThreadCount)
{
    std::vector<std::pair<int32_t, int32_t>> ranges;
    if (Count <= 0 || ThreadCount <= 0)
        return ranges;
    const int32_t step = Count / ThreadCount;
    for (int32_t i = 0; i < ThreadCount; ++i)
        ranges.emplace_back(i * step, i == ThreadCount - 1 ? Count - 1 : (i + 1) * step - 1);
    return ranges;
}

bool TTarn2LIBDownloadFiles::Download(bool Modal)
{
    try {
        const int32_t count = GetFileCount();
        if (Modal) {
            TTarn2LIBDownloadThread worker(this, 0, count - 1, true);
            worker.RunHere();
            return true;
        }
        if (FMaxThreadCount <= 0)
            FMaxThreadCount = 1;
        if (count < FMaxThreadCount)
            FMaxThreadCount = count;
        for (const auto& [low, high] : WorkerRanges(count, FMaxThreadCount)) {
            FDownloadThreadList.push_back(std::make_unique<TTarn2LIBDownloadThread>(this, low, high, false));
            FDownloadThreadList.back()->Start();
        }
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcCore, "download set: starting failed: %s", e.what());
        return false;
    }
}

void TTarn2LIBDownloadFiles::Report(TTarn2LIBDownloadThread& Worker)
{
    const auto file = GetFiles(Worker.FFileIndex);
    auto* own = dynamic_cast<TTarn2LIBDownloadFile*>(file.Get());
    if (own) {
        if (!own->FLastError)
            own->FLastError = platform::IntfPtr<ITarn2LIBDownloadFilesError>(
                New<TTarn2LIBDownloadFilesError>(Worker.FErrorCode, Worker.FErrorMessage));
        else {
            own->FLastError->SetErrorCode(Worker.FErrorCode);
            own->FLastError->SetErrorMessage(Worker.FErrorMessage);
        }
        FLastError = own->FLastError;
        if (Worker.FWorkCountMax > 0)
            own->FSize = Worker.FWorkCountMax;
        own->FProgressPosition = Worker.FReaded;
        own->FEndDownload = Worker.FEndDownload.load();
    }
    if (Worker.FEndDownload.load())
        Worker.FBreakFile.store(true);

    bool breakFile = Worker.FBreakFile.load();
    bool breakAll = Worker.FBreakAll.load();
    if (breakAll) {
        for (const auto& w : FDownloadThreadList)
            if (!w->FEndDownload.load())
                return;
        DoProgress(Worker.FFileIndex, breakFile, breakAll);
    } else {
        DoProgress(Worker.FFileIndex, breakFile, breakAll);
        if (breakAll) {
            std::lock_guard lock(Worker.FClientLock);
            if (Worker.FClient)
                Worker.FClient->Cancel();
        }
    }
    Worker.FBreakFile.store(breakFile);
    Worker.FBreakAll.store(breakAll);
}

void TTarn2LIBDownloadFiles::WorkerEnded(TTarn2LIBDownloadThread* Worker)
{
    for (auto it = FDownloadThreadList.begin(); it != FDownloadThreadList.end(); ++it) {
        if (it->get() == Worker) {
            (*it)->Join();
            FDownloadThreadList.erase(it);
            break;
        }
    }
    if (FDownloadThreadList.empty()) {
        bool breakFile = false;
        bool breakAll = true;
        DoProgress(-1, breakFile, breakAll);
    }
}

} // namespace core
