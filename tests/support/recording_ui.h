#pragma once

#include "platform/os/uiservices.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace testsupport {

// One call the fake received: the operation's name and its arguments as texts, in
// the order of the operation's parameters (flags and numbers in decimal).
struct UICall
{
    QString Name;
    QStringList Args;
};

// One message box the fake was asked to show.
struct UIBox
{
    QString Text;
    QString Caption;
    uint32_t Flags = 0;
};

// UI services for tests: installs itself for its lifetime (the previous services come
// back at its end), records every call, and answers from queues filled by the test.
// An empty queue answers as the headless stand-in does (the default button, cancel),
// except that opening calls succeed.
class RecordingUI : public platform::IUIServices
{
public:
    RecordingUI();
    ~RecordingUI() override;
    RecordingUI(const RecordingUI&) = delete;
    RecordingUI& operator=(const RecordingUI&) = delete;

    // --- What was asked -------------------------------------------------------------
    QList<UICall> Calls; // every call, in order
    QList<UIBox> Boxes; // the message boxes, in order (also in Calls)
    QList<UICall> CallsNamed(const QString& name) const;
    int CountOf(const QString& name) const;
    QStringList Names() const; // the names of all calls, in order

    // --- Answers, first in first out ------------------------------------------------
    QList<int> BoxAnswers;
    // Dialogs: nullopt cancels; a list confirms with these values: InputQuery,
    // SelectFolder and SaveFileDialog take the first, OpenFileDialog all of them,
    // LoginPassword the login and the password.
    QList<std::optional<QStringList>> DialogAnswers;
    // OpenUrl, OpenDocument and ShowItemsInFolder.
    QList<bool> OpenResults;
    // SendMail: the exit status of the mail hand-off (an empty queue answers 0).
    QList<int> MailResults;
    // Progress: the value it sets Break to (an empty queue leaves Break alone).
    QList<bool> BreakAnswers;
    // ExecModal: each function gets the dialog, may drive it (QTest events, accept(),
    // done()) and answers the result; an empty queue rejects the dialog unseen.
    QList<std::function<int(QDialog*)>> ModalAnswers;

    // --- Window state the fake reports ----------------------------------------------
    QString Title = QStringLiteral("Formularze");
    platform::TWindowHandle Main = 0;
    platform::TWindowHandle Foreground = 0;
    QPoint Cursor;
    QHash<platform::TWindowHandle, platform::TWindowHandle> Owners;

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
    // Recorded with the dialog's object name and window title.
    int ExecModal(QDialog* Dialog) override;
    void Beep() override;
    void Progress(int32_t MinA, int32_t MaxA, int32_t ValueA, int32_t MinB, int32_t MaxB, int32_t ValueB,
                  const QString& Errors, bool& Break) override;

private:
    void Record(const QString& name, const QStringList& args);
    std::optional<QStringList> NextDialogAnswer();
    bool NextOpenResult();

    platform::IUIServices* previous_ = nullptr;
};

// A window handle's text in the recorded arguments ("0x..." or "0").
QString HandleText(platform::TWindowHandle window);

} // namespace testsupport
