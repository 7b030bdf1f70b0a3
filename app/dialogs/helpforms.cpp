/*
 * Serves the help commands of the document window: it fills the help menu, builds the forum
 * address, collects and shows the forms' information texts, defers link commands and places the
 * help viewer windows. These parts are independent of each other. The placement part keeps one
 * TFormHTML in a static holder; InstallFormHTML creates it and hooks the editor's viewer events,
 * which then call BeforeOpenWindow and BeforeCloseWindow. The bounds written when a viewer closes
 * are the ones read when a later one opens with no other viewer visible.
 */
#include "app/dialogs/helpforms.h"

#include "app/main/fendozuvform.h"
#include "app/main/placement.h"
#include "core/ui/linkcommands.h"
#include "editor/classes/htmlpages.h"
#include "editor/classes/unitservices.h"
#include "interfaces/formsmanager.h"
#include "platform/os/uiservices.h"
#include "platform/os/windowhandles.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace app {

// The result holds positions, not pointers, so it is valid only while Documents keeps its order.
QList<int> DocumentsWithHelp(const TViewerDocuments& Documents)
{
    QList<int> result;
    for (int i = 0; i < int(Documents.size()); ++i)
        if (Documents[size_t(i)].DefFormul && Documents[size_t(i)].DefFormul->HelpExists())
            result.append(i);
    return result;
}

void FillFormHelpMenu(QMenu* Menu, const TViewerDocuments& Documents, const std::function<void(int)>& OnChosen)
{
    // actions() returns a copy of the list, so entries can be removed while it is walked. Starting
    // at 1 keeps the menu's fixed first entry.
    const QList<QAction*> actions = Menu->actions();
    for (int i = 1; i < actions.size(); ++i) {
        Menu->removeAction(actions[i]);
        // removeAction only takes the action out of the menu; the delete frees it together with
        // its connection.
        delete actions[i];
    }
    for (int index : DocumentsWithHelp(Documents)) {
        QAction* action = Menu->addAction(Documents[size_t(index)].ShortCaption());
        action->setData(index);
        // The index is captured by value, so it goes stale if the documents change before the menu
        // is filled again.
        QObject::connect(action, &QAction::triggered, Menu, [OnChosen, index] { OnChosen(index); });
    }
}

QString ForumAddress(const QString& Forum, const QString& ApplicationSymbol)
{
    if (Forum.trimmed().isEmpty())
        return QString();
    QUrl url(Forum.trimmed());
    QUrlQuery query(url);
    // An "art" already in the address is replaced, not doubled: the query "art=1&x=2" with the
    // symbol "A&B" becomes "x=2&art=A%26B".
    query.removeAllQueryItems(QStringLiteral("art"));
    // QUrlQuery expects values that are already percent-encoded, so characters such as "&", "%" or
    // "+" in the symbol have to be encoded first.
    query.addQueryItem(QStringLiteral("art"), QString::fromLatin1(QUrl::toPercentEncoding(ApplicationSymbol)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QString FormsInfoText(const TViewerDocuments& Documents)
{
    QStringList texts;
    try {
        const platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> manager = GetFormsManager();
        if (!manager)
            return QString();
        for (const TViewerDocument& document : Documents) {
            if (!document.DefFormul)
                continue;
            platform::IntfPtr<interfaces::IFormParam_ver1_0> entry =
                manager->Get_FormBySymbol(document.DefFormul->GetSymbol());
            platform::IntfPtr<interfaces::IFormParam_ver1_1> newer;
            // A form missing from the catalogue, or one whose entry has only the older interface,
            // adds no text and does not stop the loop.
            if (entry && platform::Supports(entry, newer) && newer) {
                const QString info = newer->GetFormInfo();
                if (!info.isEmpty())
                    texts.append(info);
            }
        }
    } catch (const std::exception&) {
        // A standard exception from the manager gives an empty result, even when texts of earlier
        // documents were already collected.
        return QString();
    }
    return texts.join(QStringLiteral("\r\n\r\n"));
}

TFormsInfoForm::TFormsInfoForm(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("O formularzu (-ach)"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(600, 400);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->installEventFilter(this);
    bOK = new QPushButton(QStringLiteral("OK"), this);
    bCopy = new QPushButton(QStringLiteral("Kopiuj"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bCopy);
    buttons->addStretch();
    buttons->addWidget(bOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    Timer1.setSingleShot(true);
    Timer1.setInterval(10);
    connect(&Timer1, &QTimer::timeout, this, [this] { CopyNow(); });
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    // The click only starts the timer; the copy runs 10 ms later, after the button's click has
    // been handled.
    connect(bCopy, &QPushButton::clicked, this, [this] { Timer1.start(); });
}

void TFormsInfoForm::SetText(const QString& Text)
{
    // The remembered offsets belong to the previous text and must not be applied to the new one.
    FSelStart = -1;
    FSelLength = 0;
    FCaret = 0;
    Memo1->setPlainText(Text);
}

bool TFormsInfoForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // The selection is remembered when the memo loses the focus to "Kopiuj".
    if (Watched == Memo1 && Event->type() == QEvent::FocusOut) {
        const QTextCursor cursor = Memo1->textCursor();
        // Start -1 stands for no selection. Characters 5 up to 12 are kept as start 5 and length
        // 7, which CopyNow turns back into a cursor range.
        FSelStart = cursor.hasSelection() ? cursor.selectionStart() : -1;
        FSelLength = cursor.hasSelection() ? cursor.selectionEnd() - cursor.selectionStart() : 0;
        FCaret = cursor.position();
    }
    return QDialog::eventFilter(Watched, Event);
}

void TFormsInfoForm::CopyNow()
{
    Timer1.stop();
    QTextCursor cursor = Memo1->textCursor();
    // With nothing remembered the memo's present selection counts, for instance when CopyNow is
    // called while the memo still has the focus.
    if (FSelStart < 0) {
        const QTextCursor now = Memo1->textCursor();
        if (now.hasSelection()) {
            FSelStart = now.selectionStart();
            FSelLength = now.selectionEnd() - now.selectionStart();
        }
    }
    if (FSelStart >= 0 && FSelLength > 0) {
        // The first call sets the anchor as well as the position; the second moves only the
        // position, which makes the selection.
        cursor.setPosition(FSelStart);
        cursor.setPosition(FSelStart + FSelLength, QTextCursor::KeepAnchor);
    } else {
        cursor.select(QTextCursor::Document);
    }
    Memo1->setTextCursor(cursor);
    Memo1->setFocus();
    // Qt separates the paragraphs of a selected text with U+2029, which other programs may not
    // show as a line break.
    QApplication::clipboard()->setText(cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

void ShowFormsInfo(const QString& Text)
{
    TFormsInfoForm form(QApplication::activeWindow());
    form.SetText(Text);
    platform::UIServices().ExecModal(&form);
}

TDeferredLinkCommand::TDeferredLinkCommand()
{
    FTimerCMD.setSingleShot(true);
    FTimerCMD.setInterval(1);
    // The lambda holds this. The timer is a member, so the connection ends with the object, and a
    // QTimer member also keeps the object from being copied.
    QObject::connect(&FTimerCMD, &QTimer::timeout, [this] { RunPending(); });
}

bool TDeferredLinkCommand::GotoRegisteredCMDProc_(const QString& Cmd, const QString& Param, QObject* Sender)
{
    if (!core::CmdHandlerExists(Cmd))
        return false;
    FCMD = Cmd;
    FCMDPArams = Param;
    FSender = Sender;
    // A second command replaces the stored one without restarting the timer, so it runs at the
    // time set by the first. An unregistered command has returned earlier and leaves the waiting
    // one as it was.
    if (!FTimerCMD.isActive())
        FTimerCMD.start();
    return true;
}

void TDeferredLinkCommand::RunPending()
{
    FTimerCMD.stop();
    // The stored command is taken out before it runs, so a handler that registers a new command
    // does not have it cleared afterwards.
    const QString cmd = FCMD;
    const QString params = FCMDPArams;
    FCMD.clear();
    FCMDPArams.clear();
    if (!cmd.isEmpty())
        core::ExecuteCmdHandler(cmd, params, FSender);
}

// --- Help window placement ----------------------------------------------------------------------

namespace {

const QString kHelpFormsWindow = QStringLiteral("HELPForms");

std::unique_ptr<TFormHTML>& FormHTMLHolder()
{
    // Empty until InstallFormHTML fills it, so FormHTML answers null before the install and after
    // the uninstall.
    static std::unique_ptr<TFormHTML> holder;
    return holder;
}

QWidget* HelpViewerWindow(interfaces::IHTMLViewerForm* Viewer)
{
    return Viewer ? qobject_cast<QWidget*>(platform::WindowFromHandle(Viewer->GetWindowHandle())) : nullptr;
}

} // namespace

TFormHTML::TFormHTML(TProfileGetter Profile) : FProfile(std::move(Profile))
{ }

platform::IntfPtr<interfaces::IFormularzeZUV_UserProfile> TFormHTML::Profile() const
{
    // A getter that was given has the last word: when it answers null, the open document windows
    // are not searched.
    if (FProfile)
        return FProfile();
    TDocumentsFormsList& forms = DocumentsForms();
    for (int i = 0; i < forms.Count(); ++i)
        if (const auto profile = forms.GetItems(i)->UserProfile())
            return profile;
    return nullptr;
}

void TFormHTML::BeforeOpenWindow(interfaces::IHTMLViewerForm* Viewer)
{
    QWidget* window = HelpViewerWindow(Viewer);
    // A window shown before keeps where it stands.
    if (!window || window->isVisible() || window->testAttribute(Qt::WA_Moved))
        return;
    const auto& windows = editor::HTMLViewerWindows();
    if (windows.size() >= 2) {
        // Searches from the end of the list for another visible viewer and takes over its place
        // and size exactly.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            QWidget* previous = (*it && it->Get() != Viewer) ? HelpViewerWindow(it->Get()) : nullptr;
            if (previous && previous->isVisible()) {
                window->resize(previous->size());
                window->move(previous->pos());
                return;
            }
        }
    }
    const auto profile = Profile();
    const auto param = profile ? profile->GetWindowParam(kHelpFormsWindow) : nullptr;
    if (!param)
        return;
    TStoredPlacement stored;
    stored.Position = param->GetPosition();
    stored.Size = param->GetSize();
    QList<QRect> screens;
    // availableGeometry leaves out task bars and docks, so the stored place is fitted to the
    // usable part of each screen.
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    const TPlacement placement = PlacementOf(stored, window->size(), screens);
    // Size and position are optional separately; a missing one leaves that property of the window
    // alone.
    if (placement.Size)
        window->resize(*placement.Size);
    if (placement.Position)
        window->move(*placement.Position);
}

void TFormHTML::BeforeCloseWindow(intptr_t Handle)
{
    for (const auto& viewer : editor::HTMLViewerWindows()) {
        if (!viewer || viewer->GetHandle() != Handle)
            continue;
        QWidget* window = HelpViewerWindow(viewer.Get());
        const auto profile = window ? Profile() : nullptr;
        const auto param = profile ? profile->GetWindowParam(kHelpFormsWindow) : nullptr;
        if (param) {
            // pos() includes the window frame while width and height do not, which matches the
            // move() and resize() used at opening. The bounds therefore come back without drifting
            // by the frame's thickness.
            param->SetPosition(window->pos());
            param->SetSize(QPoint(window->width(), window->height()));
        }
        return;
    }
}

void InstallFormHTML(TFormHTML::TProfileGetter Profile)
{
    FormHTMLHolder() = std::make_unique<TFormHTML>(std::move(Profile));
    if (editor::THTMLViewerEvents* events = editor::EditorHTMLViewerEvents()) {
        // The handlers look the object up at each call and do not capture it, so a second install
        // cannot leave them with a freed pointer.
        events->OnBeforeOpenWindow = [](editor::THTMLViewerEvents*, interfaces::IHTMLViewerForm* Viewer) {
            if (TFormHTML* form = FormHTML())
                form->BeforeOpenWindow(Viewer);
        };
        events->OnBeforeCloseWindow = [](editor::THTMLViewerEvents*, intptr_t Handle) {
            if (TFormHTML* form = FormHTML())
                form->BeforeCloseWindow(Handle);
        };
    }
}

void UninstallFormHTML()
{
    if (editor::THTMLViewerEvents* events = editor::EditorHTMLViewerEvents()) {
        // The handlers are detached before the object they serve is freed.
        events->OnBeforeOpenWindow = nullptr;
        events->OnBeforeCloseWindow = nullptr;
    }
    FormHTMLHolder().reset();
}

TFormHTML* FormHTML()
{
    return FormHTMLHolder().get();
}

} // namespace app
