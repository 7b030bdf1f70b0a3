#pragma once

// Downloads of form modules: a file of the download set remembers the catalogue entry
// it serves, and the set reports its progress to the caller's receiver.

#include "core/net/downloadfiles.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <cstdint>

namespace interfaces {

// What a download needs of a catalogue entry: its names for the reports.
class IDownloadFormEntry : public IInterface
{
    FZ_INTERFACE(IDownloadFormEntry, IInterface)
public:
    virtual QString GetSymbol() = 0;
    virtual QString GetShortTitle() = 0;
    virtual QString GetTitle() = 0;
};

class IFormularzeZUV_DownloadForm : public core::ITarn2LIBDownloadFile
{
    FZ_INTERFACE(IFormularzeZUV_DownloadForm, core::ITarn2LIBDownloadFile)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{B76C8F86-F091-45B4-9AB6-10D0A0E6611E}");
    virtual platform::IntfPtr<IDownloadFormEntry> GetForm() = 0;
};

class IFormularzeZUV_DownloadForms : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_DownloadForms, IInterface)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{DBDD0EEE-ECCA-4586-AF9F-883003F50840}");
    // The index of the new file.
    virtual int32_t Add(const platform::IntfPtr<IDownloadFormEntry>& Form, const QString& URL, int32_t FileSize,
                        const QString& DestFileName) = 0;
    virtual bool Download(bool Modal) = 0;
    virtual bool GetFinished() = 0;
    virtual int32_t GetFileCount() = 0;
    // Null outside the range.
    virtual platform::IntfPtr<IFormularzeZUV_DownloadForm> GetForms(int32_t Index) = 0;
    virtual platform::IntfPtr<core::ITarn2LIBDownloadFilesError> GetLastError() = 0;
    virtual int32_t GetMaxThreadCount() = 0;
    virtual void SetMaxThreadCount(int32_t Value) = 0;
    virtual int64_t GetProgressAll() = 0;
    virtual int64_t GetSizeAll() = 0;
};

// Called on the main thread after each file (BreakForm true, the file's index) and
// once when every worker has finished (index -1, BreakAll true). Setting BreakAll asks
// the set to stop.
class IFormularzeZUV_DownloadProgress : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_DownloadProgress, IInterface)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{6BA9EC70-D526-4009-A0D1-35CD270AF6AE}");
    virtual void DownloadWork(IFormularzeZUV_DownloadForms* DownloadForms, int32_t FormsIndex, bool& BreakForm,
                              bool& BreakAll) = 0;
};

} // namespace interfaces
