/*
 * Shows the program's version history as an HTML page in a modal window and tells the caller
 * whether the user chose to update. ShowUpgradeHistory builds the page text and runs the dialog;
 * the constructor lays out the widgets and hands the text to an event receiver. The viewer is
 * asked for at the first show event and given a bare page name. It fetches the bytes back through
 * the receiver's OnStreamRequest, so page and style sheet come from memory. Where no viewer can be
 * had, a label stays in its place.
 */
#include "app/dialogs/upgradehistoryform.h"

#include "app/news/appupdate.h"
#include "core/base/interfacedobject.h"
#include "core/files/fileutils.h"
#include "core/versions/versionlist.h"
#include "editor/classes/htmlpages.h"
#include "platform/os/uiservices.h"
#include "platform/os/windowhandles.h"
#include "platform/runtime/services.h"
#include "platform/runtime/widetext.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace app {

using interfaces::ToWordBool;
using interfaces::WordBool;

QByteArray UpgradeHistoryStyleSheet()
{
    return QByteArrayLiteral("table.all { font-family: Verdana; font-size: 70%; }\n"
                             "table, table.ekran, table.pliki { font-family: Verdana; font-size: 100%; }\n"
                             "A { color: #C46200; text-decoration: none; }\n"
                             "A:hover { color: #474A2F; text-decoration: underline; }\n"
                             "A.menu:link, A.menu:visited { color: #474A2F; text-decoration: none; }\n"
                             "A.menu:hover { color: #C46200; text-decoration: underline; }\n"
                             "A.maly:link, A.maly:visited { color: #C46200; font-size: 80%; }\n"
                             "A.maly:hover { color: #474A2F; font-size: 80%; text-decoration: underline; }\n"
                             "A.wp:link, A.wp:visited { color: #474A2F; font-weight: bold; }\n"
                             "A.wp:hover { color: #C46200; font-weight: bold; text-decoration: underline; }\n"
                             "H5 { font-family: Verdana; font-size: 90%; color: #474A2F; }\n"
                             "H6 { font-family: Verdana; font-size: 80%; color: #474A2F; }\n"
                             "BODY { font-family: Verdana; scrollbar-face-color: #E8E4D8; "
                             "scrollbar-arrow-color: #474A2F; }\n"
                             "TEXTAREA, INPUT { font-family: Verdana; font-size: 90%; }\n"
                             "li { margin-top: 1mm; margin-bottom: 1mm; }\n"
                             "td.center { text-align: center; }\n"
                             "td.spis { width: 15em; }\n");
}

namespace {

// The file name at the end of a requested address ("\" or "/" separated).
QString UpgradeRequestName(const QString& Source)
{
    // The later of the two separators counts. Both searches give -1 when nothing is found, so a
    // bare name is taken from 0 and comes back whole. In "C:\app\UpgradeHistory.css" the last
    // separator is at 6, and the text from 7 on is "UpgradeHistory.css".
    const qsizetype slash = std::max(Source.lastIndexOf(u'/'), Source.lastIndexOf(u'\\'));
    return Source.mid(slash + 1);
}

// What the history window's viewer reports: a close request closes the window, link
// clicks and form submits are taken and ignored, every stream request is answered.
class TUpgradeHistoryEvents : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IHTMLEvent>
{
public:
    // The page is encoded once, with the three bytes of the UTF-8 byte order mark in front, and
    // then served from FPage at each request.
    TUpgradeHistoryEvents(TAppUpgradeHistory_Form* Form, const QString& PageText)
        : FForm(Form), FPage(QByteArrayLiteral("\xEF\xBB\xBF") + PageText.toUtf8())
    { }

    void OnCloseWindow(intptr_t) noexcept override
    {
        // FForm is a QPointer and turns null when the form is destroyed, so a viewer that still
        // holds this receiver afterwards does not reach a dead window.
        if (FForm)
            FForm->reject();
    }
    void OnHotspotClick(intptr_t, const char16_t*, const char16_t*, WordBool* Handled) noexcept override
    {
        if (Handled)
            *Handled = ToWordBool(true);
    }
    void OnStreamRequest(intptr_t, const char16_t* SRC, interfaces::IInterface* Stream,
                         WordBool* Handled) noexcept override
    {
        // The method is noexcept: an exception leaving it would end the program, so everything
        // that can throw stays inside this block.
        try {
            // Only the last part of the address is compared, and without regard to case, so it
            // does not matter which directory the viewer puts in front of the name.
            const QString name = UpgradeRequestName(platform::FromWide(SRC));
            QByteArray data;
            if (name.compare(QStringView(TAppUpgradeHistory_Form::kUpgradeHistoryPage), Qt::CaseInsensitive) == 0)
                data = FPage;
            else if (name.compare(u"UpgradeHistory.css", Qt::CaseInsensitive) == 0)
                data = UpgradeHistoryStyleSheet();
            // Anything else the descriptions name is answered as empty: the viewer
            // reads no file and no address for this page.
            if (const auto stream = platform::IntfPtr<interfaces::IInterface>(Stream).Query<interfaces::IHTMLStream>();
                stream && !data.isEmpty())
                stream->Write(data.constData(), int32_t(data.size()));
            // Set even when nothing was written, which is how an unknown name gets its empty
            // answer. After an exception the flag keeps the value the viewer gave it.
            if (Handled)
                *Handled = ToWordBool(true);
        } catch (...) {
            // Nothing answered: the viewer shows nothing for the request.
        }
    }
    void OnFormSubmit(intptr_t, const char16_t*, const char16_t*, WordBool* Handled) noexcept override
    {
        if (Handled)
            *Handled = ToWordBool(true);
    }

private:
    QPointer<TAppUpgradeHistory_Form> FForm;
    QByteArray FPage;
};

} // namespace

TAppUpgradeHistory_Form::TAppUpgradeHistory_Form(const QString& PageText, QWidget* Parent)
    : QDialog(Parent), FPageText(PageText)
{
    setObjectName(QStringLiteral("AppUpgradeHistory_Form"));
    setWindowTitle(QStringLiteral("Historia aktualizacji"));
    setMinimumSize(300, 200);
    resize(560, 440);
    pHTML = new QWidget(this);
    pHTML->setObjectName(QStringLiteral("pHTML"));
    FStack = new QStackedLayout(pHTML);
    FStack->setContentsMargins(0, 0, 0, 0);
    lNoViewer = new QLabel(QStringLiteral("Nie odnaleziono modułu HTML"), pHTML);
    lNoViewer->setAlignment(Qt::AlignCenter);
    // The first widget added to a QStackedLayout becomes its current one, so the label is what the
    // user sees until OpenViewer puts a viewer on top.
    FStack->addWidget(lNoViewer);
    bAktualizuj = new QPushButton(QStringLiteral("Aktualizuj"), this);
    bNieTeraz = new QPushButton(QStringLiteral("Nie teraz"), this);
    // Enter belongs to the viewer, not to a default button.
    for (QPushButton* button : {bAktualizuj, bNieTeraz}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bAktualizuj);
    buttons->addWidget(bNieTeraz);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pHTML, 1);
    layout->addLayout(buttons);
    connect(bAktualizuj, &QPushButton::clicked, this, &QDialog::accept);
    connect(bNieTeraz, &QPushButton::clicked, this, &QDialog::reject);
    // The receiver must exist before the first show, since OpenViewer passes it to the manager. It
    // takes its own encoded copy of the page.
    FEvents = platform::IntfPtr<interfaces::IHTMLEvent>(core::New<TUpgradeHistoryEvents>(this, PageText));
}

TAppUpgradeHistory_Form::~TAppUpgradeHistory_Form()
{
    // The viewer's window is a child of pHTML: the form lets it go first.
    FViewer = nullptr;
}

void TAppUpgradeHistory_Form::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // A window can be shown more than once. The flag is raised before the call, so neither a
    // nested show event nor a later one asks for a second viewer, and a failed attempt is not
    // repeated.
    if (!FViewerAsked) {
        FViewerAsked = true;
        OpenViewer();
    }
}

void TAppUpgradeHistory_Form::OpenViewer()
{
    // Each early return below leaves FViewer null and the label showing; the two buttons work
    // without a viewer.
    const editor::HTMLViewerManagerService::ServiceType getter = platform::Service<editor::HTMLViewerManagerService>();
    const platform::IntfPtr<interfaces::IHTMLViewerManager> manager = getter ? getter() : nullptr;
    if (!manager)
        return;
    // A handle of 0 means the window has none yet, so it is registered here; the manager needs a
    // parent handle to create the viewer form.
    platform::TWindowHandle parent = platform::HandleOfWindow(this);
    if (parent == 0)
        parent = platform::RegisterNativeWindow(this);
    interfaces::IHTMLViewerForm* made = nullptr;
    manager->NewViewerForm(FEvents.Get(), parent, &made);
    if (!made)
        return;
    FViewer = platform::IntfPtr<interfaces::IHTMLViewerForm>::Adopt(made);
    // The viewer's window goes into pHTML and follows its size.
    if (auto* window = qobject_cast<QWidget*>(platform::WindowFromHandle(FViewer->GetWindowHandle()))) {
        // Reparenting with Qt::Widget turns the viewer's window into a plain child, which the
        // stacked layout can then size. If the handle leads to no QWidget, this block is skipped
        // and FViewerWindow stays null.
        window->setParent(pHTML, Qt::Widget);
        FStack->addWidget(window);
        FStack->setCurrentWidget(window);
        FViewerWindow = window;
    }
    const std::u16string base = core::GetAppDir().toStdU16String();
    // The bare page name travels with the application directory as its base; the content itself is
    // served by the receiver. When opening fails, the label comes back to the front while FViewer
    // is kept.
    if (!interfaces::FromWordBool(FViewer->OpenURL(kUpgradeHistoryPage, base.c_str())) && FViewerWindow)
        FStack->setCurrentWidget(lNoViewer);
}

void TAppUpgradeHistory_Form::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // The other dialog keys are the viewer's (scrolling, links); none presses a button.
    if (FViewerWindow && (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)) {
        // With a viewer window present, Enter is left unaccepted here and does not reach QDialog's
        // own handling; without one it falls through to the base class.
        Event->ignore();
        return;
    }
    QDialog::keyPressEvent(Event);
}

bool ShowUpgradeHistory()
{
    // The page is built from the version list as it stands at this call; later changes to the list
    // do not reach an open window.
    TAppUpgradeHistory_Form form(UpgradeHistoryHTML(core::GetListVersions()), QApplication::activeWindow());
    return platform::UIServices().ExecModal(&form) == QDialog::Accepted;
}

} // namespace app
