#pragma once

// "Historia aktualizacji": the program's version history as a page in the HTML viewer,
// with "Aktualizuj" and "Nie teraz".

#include "abi/htmlviewer.h"
#include "platform/runtime/interface.h"

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace app {

// The style sheet the history page asks for as "UpgradeHistory.css".
QByteArray UpgradeHistoryStyleSheet();

// The window over the viewer the HTML-viewer manager gives (none: the panel says so).
// Its receiver answers every stream request of the viewer itself: the page under
// kUpgradeHistoryPage, the style sheet under its name, and anything else the server's
// descriptions name as nothing, so that the page never reads a file.
class TAppUpgradeHistory_Form : public QDialog
{
public:
    static constexpr const char16_t* kUpgradeHistoryPage = u"UpgradeHistory.htm";

    TAppUpgradeHistory_Form(const QString& PageText, QWidget* Parent = nullptr);
    ~TAppUpgradeHistory_Form() override;

    QWidget* pHTML = nullptr;
    QLabel* lNoViewer = nullptr;
    QPushButton* bAktualizuj = nullptr;
    QPushButton* bNieTeraz = nullptr;

    // The viewer shown inside pHTML; null before the window shows or without a viewer.
    interfaces::IHTMLViewerForm* Viewer() const { return FViewer.Get(); }
    QWidget* ViewerWindow() const { return FViewerWindow; }
    // The receiver the viewer reports to.
    interfaces::IHTMLEvent* Events() const { return FEvents.Get(); }

protected:
    void showEvent(QShowEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;

private:
    void OpenViewer();

    QString FPageText;
    QStackedLayout* FStack = nullptr;
    platform::IntfPtr<interfaces::IHTMLEvent> FEvents;
    platform::IntfPtr<interfaces::IHTMLViewerForm> FViewer;
    QPointer<QWidget> FViewerWindow;
    bool FViewerAsked = false;
};

// Builds the history page of the process-wide version list and shows the window
// modally over the active window; true on "Aktualizuj".
bool ShowUpgradeHistory();

} // namespace app
