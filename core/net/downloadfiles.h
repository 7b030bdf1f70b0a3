#pragma once

#include "core/base/interfacedobject.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/interface.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace core {

class TTarn2LIBInternetSettings;
class TTarn2LIBDownloadThread;

// The outcome of a file's transfer: code 0 fine, 1 failed, with its message.
class ITarn2LIBDownloadFilesError : public platform::IInterface
{
    FZ_INTERFACE(ITarn2LIBDownloadFilesError, platform::IInterface)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{ACDAF214-E66A-4C57-8DF8-FB12A6F4B68C}");
    virtual int32_t GetErrorCode() = 0;
    virtual QString GetErrorMessage() = 0;
    virtual void SetErrorCode(int32_t Value) = 0;
    virtual void SetErrorMessage(const QString& Value) = 0;
};

// One file of a download set: from URL to DestFileName.
class ITarn2LIBDownloadFile : public platform::IInterface
{
    FZ_INTERFACE(ITarn2LIBDownloadFile, platform::IInterface)
public:
    virtual QString GetDestFileName() = 0;
    virtual bool GetDownloadIsEnd() = 0;
    // Empty until the first report on the file.
    virtual platform::IntfPtr<ITarn2LIBDownloadFilesError> GetLastError() = 0;
    virtual int64_t GetProgressPosition() = 0;
    // The expected size; an unknown one (0) is asked of the server.
    virtual int64_t GetSize() = 0;
    virtual QString GetURL() = 0;
};

// (Sender, file index or -1 at the end of the set, cancel this file, cancel all).
using ITarn2LIBDownloadFilesProgressEvent =
    std::function<void(platform::TObject* Sender, int32_t FileIndex, bool& BreakFile, bool& BreakAll)>;

// A set of files fetched by worker threads that each take a contiguous range of it;
// progress and errors are handed to the main thread, where OnProgress runs.
class ITarn2LIBDownloadFiles : public platform::IInterface
{
    FZ_INTERFACE(ITarn2LIBDownloadFiles, platform::IInterface)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{0B48A4C5-B8B1-44F1-B57F-66B39AEF6215}");
    // AFileSize 0 = unknown; the new file's index.
    virtual int32_t AddFile(const QString& URL, int64_t AFileSize, const QString& DestFileName) = 0;
    // Starts the transfer (Modal: in the calling thread, returning when done); false
    // when starting failed.
    virtual bool Download(bool Modal) = 0;
    virtual int32_t GetFileCount() = 0;
    // Nothing outside 0..count-1.
    virtual platform::IntfPtr<ITarn2LIBDownloadFile> GetFiles(int32_t Index) = 0;
    // Every worker still listed has finished (true when none is).
    virtual bool GetFinished() = 0;
    virtual QString GetInternetSettings() = 0;
    virtual platform::IntfPtr<ITarn2LIBDownloadFilesError> GetLastError() = 0;
    virtual int32_t GetMaxThreadCount() = 0;
    virtual ITarn2LIBDownloadFilesProgressEvent GetOnProgress() = 0;
    virtual int64_t GetProgressAll() = 0;
    virtual int64_t GetSizeAll() = 0;
    virtual void ResumeAll() = 0;
    virtual void SetInternetSettings(const QString& Value) = 0;
    // Asks the running workers to stop, then keeps the new count.
    virtual void SetMaxThreadCount(int32_t Value) = 0;
    virtual void SetOnProgress(const ITarn2LIBDownloadFilesProgressEvent& Value) = 0;
    virtual void SuspendAll() = 0;
};

class TTarn2LIBDownloadFilesError : public platform::Implements<TTarn2LibInterfacedObject, ITarn2LIBDownloadFilesError>
{
public:
    TTarn2LIBDownloadFilesError(int32_t ErrorCode, const QString& ErrorMessage)
        : FErrorCode(ErrorCode), FErrorMessage(ErrorMessage)
    { }
    int32_t GetErrorCode() override { return FErrorCode; }
    QString GetErrorMessage() override { return FErrorMessage; }
    void SetErrorCode(int32_t Value) override { FErrorCode = Value; }
    void SetErrorMessage(const QString& Value) override { FErrorMessage = Value; }

private:
    int32_t FErrorCode;
    QString FErrorMessage;
};

class TTarn2LIBDownloadFile : public platform::Implements<TTarn2LibInterfacedObject, ITarn2LIBDownloadFile>
{
public:
    TTarn2LIBDownloadFile(const QString& URL, int64_t Size, const QString& DestFileName);
    ~TTarn2LIBDownloadFile() override;

    QString GetDestFileName() override { return FDestFileName; }
    bool GetDownloadIsEnd() override { return FEndDownload; }
    platform::IntfPtr<ITarn2LIBDownloadFilesError> GetLastError() override { return FLastError; }
    int64_t GetProgressPosition() override { return FProgressPosition; }
    int64_t GetSize() override;
    QString GetURL() override { return FURL; }

    // The connection settings the size probe uses (a packed settings text).
    void SetInternetSettings(const QString& Packed);
    // The expected size as known, without asking the server.
    int64_t KnownSize() const { return FSize; }
    // Further trusted authorities for the size probe (a private CA's PEM file).
    QString CAFile;

private:
    friend class TTarn2LIBDownloadFiles;

    QString FDestFileName;
    QString FURL;
    int64_t FProgressPosition = 0;
    bool FEndDownload = false;
    platform::IntfPtr<ITarn2LIBDownloadFilesError> FLastError;
    int64_t FSize = 0;
    std::unique_ptr<TTarn2LIBInternetSettings> FISettings;
};

// The download set. Derived sets (the forms-module manager's) override AppendFile,
// DoProgress and AddFile.
//
// Every transfer is checked before its destination is touched: a reply whose status
// is not 2xx fails its file. A body is written as it arrives to a temporary file beside
// its destination (platform::TFileReplacement) and renamed into place only when the
// transfer succeeded, so a failed or cancelled transfer leaves the destination as it
// was. Cancelling is cooperative (the transfer stops at its next progress step);
// SuspendAll pauses the workers at their next progress step.
class TTarn2LIBDownloadFiles : public platform::Implements<TTarn2LibInterfacedObject, ITarn2LIBDownloadFiles>
{
public:
    TTarn2LIBDownloadFiles();
    ~TTarn2LIBDownloadFiles() override;

    int32_t AddFile(const QString& URL, int64_t AFileSize, const QString& DestFileName) override;
    bool Download(bool Modal) override;
    int32_t GetFileCount() override { return int32_t(FDownloadFileList.size()); }
    platform::IntfPtr<ITarn2LIBDownloadFile> GetFiles(int32_t Index) override;
    bool GetFinished() override;
    QString GetInternetSettings() override;
    platform::IntfPtr<ITarn2LIBDownloadFilesError> GetLastError() override { return FLastError; }
    int32_t GetMaxThreadCount() override { return FMaxThreadCount; }
    ITarn2LIBDownloadFilesProgressEvent GetOnProgress() override { return FOnProgress; }
    int64_t GetProgressAll() override;
    int64_t GetSizeAll() override;
    void ResumeAll() override;
    void SetInternetSettings(const QString& Value) override;
    void SetMaxThreadCount(int32_t Value) override;
    void SetOnProgress(const ITarn2LIBDownloadFilesProgressEvent& Value) override { FOnProgress = Value; }
    void SuspendAll() override;

    bool AutoFree = false;
    std::function<void()> OnDestroy;

    // Further trusted authorities for the workers' clients (a private CA's PEM file).
    QString CAFile;

    // The worker index ranges Download would start for count files and n threads.
    static std::vector<std::pair<int32_t, int32_t>> WorkerRanges(int32_t Count, int32_t ThreadCount);

protected:
    virtual int32_t AppendFile(const platform::IntfPtr<ITarn2LIBDownloadFile>& AFile);
    virtual void DoProgress(int32_t FileIndex, bool& BreakFile, bool& BreakAll);

private:
    friend class TTarn2LIBDownloadThread;
    void Report(TTarn2LIBDownloadThread& Worker);
    void WorkerEnded(TTarn2LIBDownloadThread* Worker);

    std::vector<platform::IntfPtr<ITarn2LIBDownloadFile>> FDownloadFileList;
    ITarn2LIBDownloadFilesProgressEvent FOnProgress;
    int32_t FMaxThreadCount = 1;
    platform::IntfPtr<ITarn2LIBDownloadFilesError> FLastError;
    std::vector<std::unique_ptr<TTarn2LIBDownloadThread>> FDownloadThreadList;
    std::unique_ptr<TTarn2LIBInternetSettings> FISettings;
    std::atomic<bool> FPaused{false};
};

} // namespace core
