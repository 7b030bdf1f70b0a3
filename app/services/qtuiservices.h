#pragma once

#include "platform/os/uiservices.h"

#include <QPointer>
#include <memory>

class QDialog;

namespace app {

class TProgressWindow;

// The program's user-interface services on Qt Widgets: message boxes with the
// Windows flags and answers, the wait cursor, file, folder, input and log-in dialogs,
// the desktop (QDesktopServices, the file manager's ShowItems call over D-Bus falling
// back to the folder, xdg-email with an attachment) and the program's own modal
// windows. Installed by the program body for its run (Install / Uninstall).
class TQtUIServices final : public platform::IUIServices
{
public:
    TQtUIServices();
    ~TQtUIServices() override;

    // Puts these services in the process-wide slot / takes them out again (a
    // replacement installed since stays).
    void Install();
    void Uninstall();

    int MessageBox(const QString& Text, const QString& Caption, uint32_t Flags) override;
    QString ApplicationTitle() override;
    void ShowWaitCursor() override;
    void RestoreCursor() override;
    bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) override;
    bool SelectFolder(const QString& Caption, QString& Folder) override;
    bool OpenFileDialog(const QString& Caption, const QString& Filter, const QString& InitialDir, bool MultiSelect,
                        QStringList& FileNames) override;
    bool SaveFileDialog(const QString& Caption, const QString& Filter, const QString& DefaultExt,
                        QString& FileName) override;
    bool LoginPassword(const QString& Caption, QString& Login, QString& Password) override;
    bool OpenUrl(const QString& Url) override;
    bool OpenDocument(const QString& FileName) override;
    bool ShowItemsInFolder(const QString& Folder, const QStringList& Files) override;
    int SendMail(const QString& Address, const QString& Subject, const QString& Body,
                 const QString& Attachment) override;
    platform::TWindowHandle MainWindow() override;
    platform::TWindowHandle ForegroundWindow() override;
    void BringToFront(platform::TWindowHandle Window) override;
    platform::TWindowHandle WindowOwner(platform::TWindowHandle Window) override;
    void SetWindowOwner(platform::TWindowHandle Window, platform::TWindowHandle Owner) override;
    void CenterOnActiveWindow(platform::TWindowHandle Window) override;
    QPoint CursorPosition() override;
    int ExecModal(QDialog* Dialog) override;
    void Beep() override;
    void Progress(int32_t MinA, int32_t MaxA, int32_t ValueA, int32_t MinB, int32_t MaxB, int32_t ValueB,
                  const QString& Errors, bool& Break) override;

private:
    platform::IUIServices* FPrevious = nullptr;
    bool FInstalled = false;
    QPointer<TProgressWindow> FProgress;
};

// The design's dialog filter ("Description|*.a;*.b|...") as Qt's
// ("Description (*.a *.b);;..."); a description that already names its patterns in
// brackets keeps them once.
QString QtFileFilter(const QString& DesignFilter);

// The button texts of a message box in the order MessageBoxButtons gives the answers.
QString MessageBoxButtonText(int Answer);

} // namespace app
