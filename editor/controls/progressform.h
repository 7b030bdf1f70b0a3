#pragma once

// The progress window of long operations on two levels (an outer bar A above an inner
// bar B) with a caption text, a break button and a question when errors arrive. It is
// the core library's progress receiver, so any routine that reports progress drives
// it. It runs on the main thread with the work: value writes let pending events run
// (at most every 100 ms, and always at a bar's maximum), so its events, the break
// button included, run inside the caller's progress calls.

#include "editor/controls/timersource.h"
#include "abi/progress.h"
#include "platform/runtime/datetime.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace editor {

class TProgressbarFMXForm : public QDialog, public interfaces::ITarn2LIBProgress
{
    Q_OBJECT
public:
    // Told when the user presses the break button; may clear or set Break.
    using TOnBreakEvent = std::function<void(QObject* Sender, bool& Break)>;

    explicit TProgressbarFMXForm(QWidget* Owner = nullptr);
    ~TProgressbarFMXForm() override;

    // Not counted: the window belongs to whoever made it.
    interfaces::HRESULT QueryInterface(const interfaces::TGUID& Iid, void** Obj) noexcept override;
    int32_t _AddRef() noexcept override { return -1; }
    int32_t _Release() noexcept override { return -1; }
    void OnProgress(int32_t AMinA, int32_t AMaxA, int32_t AValueA, int32_t AMinB, int32_t AMaxB, int32_t AValueB,
                    bool& Break, const char16_t* Errors) noexcept override;

    QString Text() const;
    void SetText(const QString& Value);
    // The handler runs only while Receiver lives (a null Receiver: always).
    void SetOnBreak(TOnBreakEvent Value, QObject* Receiver = nullptr);
    int MinA() const;
    void SetMinA(int Value);
    int MaxA() const;
    void SetMaxA(int Value);
    int ValueA() const;
    void SetValueA(int Value);
    int MinB() const;
    void SetMinB(int Value);
    int MaxB() const;
    void SetMaxB(int Value);
    int ValueB() const;
    void SetValueB(int Value);
    bool NoBreak() const { return FNoBreak; }
    void SetNoBreak(bool Value);
    bool IsBreak() const { return FIsBreak; }
    // All error texts received, lines joined by CR LF.
    const QString& Errors() const { return FErrors; }
    // Shows the window, not modal, centred over its owner.
    void Show();

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBarB = nullptr;
    QProgressBar* ProgressBarA = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    // The user cannot close the window while the work runs (it closes with its work).
    void closeEvent(QCloseEvent* Event) override;
    void reject() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void SetMin(QProgressBar* Bar, int Value);
    void SetMax(QProgressBar* Bar, int Value);
    // False when the window was destroyed while pending events ran.
    bool SetValue(QProgressBar* Bar, int Value);
    void LayoutStep();
    void Timer1Timer();
    void Button1Click();
    void AskAboutErrors(const QString& Text, bool& Break);

    TOnBreakEvent FOnBreak;
    QPointer<QObject> FOnBreakReceiver;
    bool FOnBreakGuarded = false;
    platform::TDateTime FLastTime = 0;
    qint64 FCheckBreakInterval = 100;
    bool FIsBreak = false;
    bool FNoBreak = false;
    QString FErrors;
    std::unique_ptr<TEditorTimer> Timer1;
};

// The question asked when errors arrive: its lead by the number of lines of the new
// error text, and the text (cut to 50 characters and "..." past ten lines).
QString ProgressErrorQuestion(const QString& ErrorText);

} // namespace editor
