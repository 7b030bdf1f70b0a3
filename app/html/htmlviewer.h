#pragma once

// The program's own HTML viewer: the viewer contract (abi/htmlviewer.h)
// over QTextBrowser. It runs no scripts and opens no network connection. Every page and
// resource is first asked of the window's receiver as a stream request; what the
// receiver does not answer is read only from a local file inside the shown page's own
// folder (the page itself from the local path OpenURL names). Web links go to the
// desktop's browser.

#include "core/base/interfacedobject.h"
#include "abi/htmlviewer.h"
#include "platform/runtime/interface.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

namespace app {

// The most bytes one page or resource may have; the rest is not read.
inline constexpr qsizetype kHTMLViewerResourceLimit = 8 * 1024 * 1024;

// The stream of one request: collects the bytes a receiver writes, up to the limit.
class THTMLStreamBuffer : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IHTMLStream>
{
public:
    explicit THTMLStreamBuffer(qsizetype Limit = kHTMLViewerResourceLimit) : FLimit(Limit) { }
    int32_t Write(const void* Data, int32_t Count) noexcept override;
    const QByteArray& Data() const { return FData; }

private:
    QByteArray FData;
    qsizetype FLimit;
};

class TOwnHTMLViewerForm;

// The text browser of one viewer window: resources through the form.
class THTMLViewerBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    THTMLViewerBrowser(TOwnHTMLViewerForm* Form, QWidget* Parent);
    QVariant loadResource(int Type, const QUrl& Name) override;
    void DetachForm() { FForm = nullptr; }

private:
    TOwnHTMLViewerForm* FForm;
};

// The window of one viewer form; closing it tells the receiver.
class THTMLViewerWindow : public QWidget
{
    Q_OBJECT
public:
    THTMLViewerWindow(TOwnHTMLViewerForm* Form, QWidget* Parent);
    THTMLViewerBrowser* Browser() const { return FBrowser; }
    void DetachForm();

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    TOwnHTMLViewerForm* FForm;
    THTMLViewerBrowser* FBrowser;
};

// One viewer window as the contract's form.
class TOwnHTMLViewerForm : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IHTMLViewerForm>
{
public:
    TOwnHTMLViewerForm(interfaces::IHTMLEvent* Events, QWidget* Parent);
    ~TOwnHTMLViewerForm() override;

    interfaces::TWideStr GetCurrentURL() noexcept override;
    interfaces::WordBool OpenURL(const char16_t* Address, const char16_t* Base) noexcept override;
    intptr_t GetHandle() noexcept override { return FHandle; }
    intptr_t GetWindowHandle() noexcept override;

    // Qt's side (the window and the browser call these).
    bool Open(const QString& Address, const QString& Base);
    // The bytes of Address resolved against the shown page: the receiver's stream, else
    // a file inside the page's folder; empty when neither has it.
    QByteArray Resource(const QUrl& Address, bool* Found);
    void LinkClicked(const QUrl& Link);
    void WindowClosing();
    THTMLViewerWindow* Window() const { return FWindow; }
    const QUrl& Page() const { return FPage; }

private:
    bool AskReceiver(const QString& Source, QByteArray* Data);

    platform::IntfPtr<interfaces::IHTMLEvent> FEvents;
    QPointer<THTMLViewerWindow> FWindow;
    QUrl FPage;
    QString FPageFolder;
    intptr_t FHandle;
};

// The manager the store's loader takes as the program's own viewer.
class TOwnHTMLViewerManager
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IHTMLViewerManager>
{
public:
    void NewViewerForm(interfaces::IHTMLEvent* Events, intptr_t ParentWindow,
                       interfaces::IHTMLViewerForm** Form) noexcept override;
};

// The program's GetMainInterface: a new manager with one reference in *Manager.
void OwnHTMLViewerMainInterface(interfaces::IInterface** Manager) noexcept;

// Offers the viewer to the store's loader and the loader's manager to the help pages;
// the uninstall takes both away again (program start and shutdown, tests).
void InstallOwnHTMLViewer();
void UninstallOwnHTMLViewer();

} // namespace app
