#pragma once

// Files of form modules fetched by the core downloader: each file remembers the
// catalogue entry it serves, and the set passes every notification on to the caller's
// progress receiver.

#include "core/net/downloadfiles.h"
#include "interfaces/formdownload.h"

#include <QString>

namespace store {

class TFormularzeZUV_DownloadForm
    : public platform::Implements<core::TTarn2LIBDownloadFile, interfaces::IFormularzeZUV_DownloadForm>
{
public:
    // Size 0: the downloader asks the server.
    TFormularzeZUV_DownloadForm(platform::IntfPtr<interfaces::IDownloadFormEntry> AForm, const QString& AURL,
                                int64_t AFileSize, const QString& ADestFileName);

    QString GetDestFileName() override { return TTarn2LIBDownloadFile::GetDestFileName(); }
    bool GetDownloadIsEnd() override { return TTarn2LIBDownloadFile::GetDownloadIsEnd(); }
    platform::IntfPtr<core::ITarn2LIBDownloadFilesError> GetLastError() override
    {
        return TTarn2LIBDownloadFile::GetLastError();
    }
    int64_t GetProgressPosition() override { return TTarn2LIBDownloadFile::GetProgressPosition(); }
    int64_t GetSize() override { return TTarn2LIBDownloadFile::GetSize(); }
    QString GetURL() override { return TTarn2LIBDownloadFile::GetURL(); }
    platform::IntfPtr<interfaces::IDownloadFormEntry> GetForm() override { return FForm; }

private:
    platform::IntfPtr<interfaces::IDownloadFormEntry> FForm;
};

class TFormularzeZUV_DownloadForms
    : public platform::Implements<core::TTarn2LIBDownloadFiles, interfaces::IFormularzeZUV_DownloadForms>
{
public:
    int32_t Add(const platform::IntfPtr<interfaces::IDownloadFormEntry>& Form, const QString& URL, int32_t FileSize,
                const QString& DestFileName) override;
    bool Download(bool Modal) override { return TTarn2LIBDownloadFiles::Download(Modal); }
    bool GetFinished() override { return TTarn2LIBDownloadFiles::GetFinished(); }
    int32_t GetFileCount() override { return TTarn2LIBDownloadFiles::GetFileCount(); }
    platform::IntfPtr<interfaces::IFormularzeZUV_DownloadForm> GetForms(int32_t Index) override;
    platform::IntfPtr<core::ITarn2LIBDownloadFilesError> GetLastError() override
    {
        return TTarn2LIBDownloadFiles::GetLastError();
    }
    int32_t GetMaxThreadCount() override { return TTarn2LIBDownloadFiles::GetMaxThreadCount(); }
    void SetMaxThreadCount(int32_t Value) override { TTarn2LIBDownloadFiles::SetMaxThreadCount(Value); }
    int64_t GetProgressAll() override { return TTarn2LIBDownloadFiles::GetProgressAll(); }
    int64_t GetSizeAll() override { return TTarn2LIBDownloadFiles::GetSizeAll(); }

    // The receiver of every notification (not owned beyond the reference).
    platform::IntfPtr<interfaces::IFormularzeZUV_DownloadProgress> FOnProgress;

protected:
    void DoProgress(int32_t FileIndex, bool& BreakFile, bool& BreakAll) override;
};

// The report of a finished download: one line per file whose last error has a message,
// "(code) " first when the code is not 0; a message holding "NOT FOUND" (any case)
// becomes "Nie odnaleziono pliku z formularzem: " + short title (else title) + " (" +
// symbol + ") .". Lines joined by CR LF.
QString DownloadErrorReport(interfaces::IFormularzeZUV_DownloadForms& Forms);

} // namespace store
