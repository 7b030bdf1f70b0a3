#pragma once

// Help of the document window: the forms that offer help, the menu of them, the
// program manual, the forum, the forms-information window and the deferred link
// commands.

#include "app/main/pagesviewer.h"
#include "abi/htmlviewer.h"
#include "interfaces/userprofile.h"

#include <QDialog>
#include <QString>
#include <QTimer>

class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace app {

// The documents whose forms offer help, by their index in Documents.
QList<int> DocumentsWithHelp(const TViewerDocuments& Documents);
// The help menu's entries after the first: one per document with help, captioned with
// its short caption, the document's index as the action's data; each runs OnChosen.
void FillFormHelpMenu(QMenu* Menu, const TViewerDocuments& Documents, const std::function<void(int)>& OnChosen);

// The forum's page with the query key "art" set to the application symbol; empty
// without a forum address.
QString ForumAddress(const QString& Forum, const QString& ApplicationSymbol);

// The information texts of the documents' forms (catalogue entries answering the newer
// entry interface), separated by an empty line.
QString FormsInfoText(const TViewerDocuments& Documents);

// "O formularzu (-ach)": the text, "OK" and "Kopiuj" (the remembered selection, or all
// of it, to the clipboard).
class TFormsInfoForm : public QDialog
{
public:
    explicit TFormsInfoForm(QWidget* Parent = nullptr);
    void SetText(const QString& Text);
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* bOK = nullptr;
    QPushButton* bCopy = nullptr;
    QTimer Timer1;
    // Copies now (what the timer runs).
    void CopyNow();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    int FSelStart = -1;
    int FSelLength = 0;
    int FCaret = 0;
};

// Shows the window modally with the text.
void ShowFormsInfo(const QString& Text);

// A link command run after the current event: a registered command is stored with its
// parameter and runs 1 ms later (a second one before that replaces it); false for a
// command nobody registered.
class TDeferredLinkCommand
{
public:
    TDeferredLinkCommand();
    bool GotoRegisteredCMDProc_(const QString& Cmd, const QString& Param, QObject* Sender);
    // Runs the pending command at once (tests and the timer).
    void RunPending();
    bool Pending() const { return FTimerCMD.isActive(); }

private:
    QString FCMD;
    QString FCMDPArams;
    QObject* FSender = nullptr;
    QTimer FTimerCMD;
};

// Places the viewer windows of help pages: a window not shown yet opens where the
// previous one stands while that is open, else where the last closed one stood (the
// user profile's "HELPForms", kept on a screen); a closing window's bounds are written
// there.
class TFormHTML
{
public:
    using TProfileGetter = std::function<platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile>()>;
    // Profile: the current user's profile (none: the first document window's).
    explicit TFormHTML(TProfileGetter Profile = {});

    void BeforeOpenWindow(interfaces::IHTMLViewerForm* Viewer);
    void BeforeCloseWindow(intptr_t Handle);

private:
    platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile> Profile() const;
    TProfileGetter FProfile;
};

// Makes the one placement object and attaches its handlers to the editor's viewer
// events (nothing while the editor does not run); the uninstall detaches and frees it.
void InstallFormHTML(TFormHTML::TProfileGetter Profile = {});
void UninstallFormHTML();
TFormHTML* FormHTML();

} // namespace app
