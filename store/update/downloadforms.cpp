/*
 * Ties each downloaded file to the catalogue entry it serves and words the errors of a download.
 * Add wraps an entry and its address in a file object and hands it to the base set, GetForms gives
 * it back under the form interface, and DoProgress relays the base's notifications to FOnProgress.
 * DownloadErrorReport works through the interfaces alone, walking the files by index.
 */
#include "store/update/downloadforms.h"

#include <QStringList>

namespace store {

TFormularzeZUV_DownloadForm::TFormularzeZUV_DownloadForm(platform::IntfPtr<interfaces::IDownloadFormEntry> AForm,
                                                         const QString& AURL, int64_t AFileSize,
                                                         const QString& ADestFileName)
    : Implements(AURL, AFileSize, ADestFileName), FForm(std::move(AForm))
{ }

int32_t TFormularzeZUV_DownloadForms::Add(const platform::IntfPtr<interfaces::IDownloadFormEntry>& Form,
                                          const QString& URL, int32_t FileSize, const QString& DestFileName)
{
    platform::IntfPtr<core::ITarn2LIBDownloadFile> file(static_cast<core::TTarn2LIBDownloadFile*>(
        core::New<TFormularzeZUV_DownloadForm>(Form, URL, FileSize, DestFileName)));
    return AppendFile(file);
}

platform::IntfPtr<interfaces::IFormularzeZUV_DownloadForm> TFormularzeZUV_DownloadForms::GetForms(int32_t Index)
{
    const auto file = GetFiles(Index);
    // The base set hands out core interfaces, so the form side is reached by a cross-cast; a file
    // of another class gives null, which DownloadErrorReport checks for.
    return platform::IntfPtr<interfaces::IFormularzeZUV_DownloadForm>(
        dynamic_cast<TFormularzeZUV_DownloadForm*>(file.Get()));
}

void TFormularzeZUV_DownloadForms::DoProgress(int32_t FileIndex, bool& BreakFile, bool& BreakAll)
{
    // The base handles the notification first; the receiver then gets the two break flags as the
    // base left them.
    TTarn2LIBDownloadFiles::DoProgress(FileIndex, BreakFile, BreakAll);
    if (FOnProgress)
        FOnProgress->DownloadWork(this, FileIndex, BreakFile, BreakAll);
}

QString DownloadErrorReport(interfaces::IFormularzeZUV_DownloadForms& Forms)
{
    QStringList lines;
    for (int32_t i = 0; i < Forms.GetFileCount(); ++i) {
        const auto file = Forms.GetForms(i);
        const auto error = file ? file->GetLastError() : nullptr;
        // A code alone adds no line: without message text the file is skipped, even when its code
        // is not 0.
        if (!error || error->GetErrorMessage().isEmpty())
            continue;
        QString line;
        if (error->GetErrorCode() != 0)
            line = u'(' + QString::number(error->GetErrorCode()) + QStringLiteral(") ");
        const QString message = error->GetErrorMessage();
        const auto form = file->GetForm();
        // Without a catalogue entry there is no title to name, so the original message is kept.
        // Code 404, message "Not Found", title A and symbol B give "(404) Nie odnaleziono pliku z
        // formularzem: A (B) .".
        if (message.contains(QStringLiteral("NOT FOUND"), Qt::CaseInsensitive) && form) {
            const QString title = form->GetShortTitle().isEmpty() ? form->GetTitle() : form->GetShortTitle();
            line += QStringLiteral("Nie odnaleziono pliku z formularzem: ") + title + QStringLiteral(" (")
                + form->GetSymbol() + QStringLiteral(") .");
        } else {
            line += message;
        }
        lines << line;
    }
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace store
