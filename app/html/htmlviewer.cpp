/*
 * Shows HTML pages in a QTextBrowser window behind the viewer contract's interfaces. OpenURL turns
 * an address into a URL, obtains its bytes, records the page and its folder, and gives the decoded
 * text to the browser, which calls back through loadResource into Resource for pictures and style
 * sheets. Page, resource and link requests go to the event receiver first; the form's own rules
 * apply only when it does not handle them. FPage and FPageFolder are the shared state that later
 * requests are resolved against and confined by. Form and window can end in either order, so the
 * window's pointers to the form are cleared by hand and the form's pointer to the window clears
 * itself.
 */
#include "app/html/htmlviewer.h"

#include "app/html/htmlresources.h"

#include "core/lists/stringlistintf.h"
#include "core/ui/shellutils.h"
#include "editor/classes/htmlpages.h"
#include "interfaces/servicemodules.h"
#include "platform/os/windowhandles.h"
#include "platform/runtime/diagnostics.h"
#include "platform/runtime/services.h"
#include "platform/runtime/widetext.h"
#include "store/services/serviceloaders.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringDecoder>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

Q_LOGGING_CATEGORY(lcHtmlViewer, "fz.app.htmlviewer")

namespace app {

using interfaces::FromWordBool;
using interfaces::ToWordBool;
using interfaces::WordBool;

namespace {

// Window handles of the contract: one per form, never reused in the process.
intptr_t HtmlViewerNextHandle()
{
    // The first call returns 1, the next 2, so 0 is never handed out as a form's handle.
    static intptr_t next = 0;
    return ++next;
}

// A local file's bytes, at most the limit; false when it cannot be read.
bool HtmlViewerReadFile(const QString& Path, QByteArray* Data)
{
    QFile file(Path);
    // isFile turns folders away before the open. A file over the limit is not an error: its first
    // 8 * 1024 * 1024 = 8388608 bytes are kept and the result is still true.
    if (!QFileInfo(Path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    *Data = file.read(kHTMLViewerResourceLimit);
    return true;
}

// The page's text: the encoding its bytes or its meta tag declare, else UTF-8.
QString HtmlViewerDecode(const QByteArray& Data)
{
    QStringDecoder decoder = QStringDecoder::decoderForHtml(Data);
    // A page may declare a charset the decoder does not know, which gives an invalid decoder;
    // UTF-8 takes over then.
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(Data);
}

// An address with a real scheme passes through unchanged; the rest is treated as a file path and
// joined to Base when relative. "help\a.htm#top" with Base "/docs" becomes the file
// /docs/help/a.htm with the fragment "top". An empty URL means a relative address without an
// absolute base.
QUrl HtmlViewerAddressUrl(const QString& Address, const QString& Base)
{
    const QUrl given(Address);
    const QString scheme = given.scheme().toLower();
    // A drive letter parses as a one-letter scheme ("C:\a.htm" gives "c"), so only longer schemes
    // count as URLs.
    if (scheme.size() > 1)
        return given;
    QString path = QString(Address).replace(u'\\', u'/');
    QString fragment;
    // The fragment is cut off before the path is made a URL, because fromLocalFile would take "#"
    // as part of the file name.
    if (const qsizetype hash = path.indexOf(u'#'); hash >= 0) {
        fragment = path.mid(hash + 1);
        path.truncate(hash);
    }
    if (QDir::isRelativePath(path)) {
        // Relative to the base only: the process's current folder is never searched.
        if (Base.isEmpty() || QDir::isRelativePath(QString(Base).replace(u'\\', u'/')))
            return {};
        path = QDir(QString(Base).replace(u'\\', u'/')).filePath(path);
    }
    // Dot segments are folded here: /docs/sub/../a.htm becomes /docs/a.htm, and the page's folder
    // is later taken from that path.
    QUrl url = QUrl::fromLocalFile(QDir::cleanPath(path));
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    return url;
}

} // namespace

// Takes what still fits and returns that number: with a limit of 10 and 8 bytes held, a write of 5
// stores 2 and returns 2. Null data, a count of zero or less and a full buffer return 0.
int32_t THTMLStreamBuffer::Write(const void* Data, int32_t Count) noexcept
{
    if (!Data || Count <= 0)
        return 0;
    const qsizetype taken = std::min<qsizetype>(Count, FLimit - FData.size());
    if (taken <= 0)
        return 0;
    // The append can throw when memory runs out; an exception leaving a noexcept method would end
    // the process, so it is reported as nothing taken.
    try {
        FData.append(static_cast<const char*>(Data), taken);
    } catch (...) {
        return 0;
    }
    return int32_t(taken);
}

THTMLViewerBrowser::THTMLViewerBrowser(TOwnHTMLViewerForm* Form, QWidget* Parent) : QTextBrowser(Parent), FForm(Form)
{
    // Resources only through loadResource: what it refuses no one else reads.
    setDocument(new THTMLViewerDocument([this](int Type, const QUrl& Name) { return loadResource(Type, Name); }, this));
    // Links are the form's: the receiver first, then the viewer's own rules.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // The signal comes even with openLinks off, but the browser then does not change its page
    // itself.
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& Link) {
        if (FForm)
            FForm->LinkClicked(Link);
    });
}

// Answers from the form's Resource. An invalid QVariant means missing: the form is detached, or
// neither the receiver nor the page's folder had the name.
QVariant THTMLViewerBrowser::loadResource(int Type, const QUrl& Name)
{
    if (!FForm)
        return {};
    bool found = false;
    const QByteArray bytes = FForm->Resource(Name, &found);
    if (!found)
        return {};
    // Pages and style sheets are handed over as text, decoded by what their own bytes declare;
    // other types stay raw bytes.
    if (Type == QTextDocument::HtmlResource || Type == QTextDocument::StyleSheetResource)
        return HtmlViewerDecode(bytes);
    return bytes;
}

THTMLViewerWindow::THTMLViewerWindow(TOwnHTMLViewerForm* Form, QWidget* Parent)
    : QWidget(Parent, Qt::Window), FForm(Form), FBrowser(new THTMLViewerBrowser(Form, this))
{
    setObjectName(QStringLiteral("HTMLViewerWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FBrowser);
    resize(760, 560);
    connect(FBrowser, &QTextBrowser::sourceChanged, this, [this] { setWindowTitle(FBrowser->documentTitle()); });
}

// Called from the form's destructor. Both raw pointers must be cleared, since the window lives on
// until the event loop deletes it.
void THTMLViewerWindow::DetachForm()
{
    FForm = nullptr;
    FBrowser->DetachForm();
}

void THTMLViewerWindow::closeEvent(QCloseEvent* Event)
{
    Event->accept();
    // WindowClosing may end in the form's destruction, which clears FForm, so nothing of the form
    // may be used after this call. Closing only hides the window; a later Open shows it again.
    if (TOwnHTMLViewerForm* form = FForm)
        form->WindowClosing();
}

// The window is a child of Parent and dies with it, even while the form is still referenced; the
// QPointer turns null then, which is why FWindow is tested before use. Window and browser only
// store the form's pointer here, as the form is still being built.
TOwnHTMLViewerForm::TOwnHTMLViewerForm(interfaces::IHTMLEvent* Events, QWidget* Parent)
    : FEvents(Events), FWindow(new THTMLViewerWindow(this, Parent)), FHandle(HtmlViewerNextHandle())
{ }

TOwnHTMLViewerForm::~TOwnHTMLViewerForm()
{
    if (FWindow) {
        // Detached before anything else, so that no event arriving before the deferred deletion
        // reaches a destroyed form.
        FWindow->DetachForm();
        FWindow->hide();
        // The last reference may go while the window handles its own close event.
        FWindow->deleteLater();
    }
}

interfaces::TWideStr TOwnHTMLViewerForm::GetCurrentURL() noexcept
{
    try {
        // A local page is returned as a native path without its fragment, any other page as the
        // full URL text.
        return core::ToWideStr(FPage.isLocalFile() ? QDir::toNativeSeparators(FPage.toLocalFile()) : FPage.toString());
    } catch (...) {
        return nullptr;
    }
}

WordBool TOwnHTMLViewerForm::OpenURL(const char16_t* Address, const char16_t* Base) noexcept
{
    try {
        return ToWordBool(Open(platform::FromWide(Address), platform::FromWide(Base)));
    } catch (...) {
        platform::LogCurrentException(lcHtmlViewer(), "OpenURL");
        return ToWordBool(false);
    }
}

intptr_t TOwnHTMLViewerForm::GetWindowHandle() noexcept
{
    // Not the value of GetHandle: that one is the counter sent to the receiver with events, this
    // one identifies the Qt window and is 0 once the window is gone.
    return FWindow ? platform::RegisterNativeWindow(FWindow.data()) : 0;
}

// Only the handled flag decides. A handled request with nothing written counts as found and empty;
// bytes written without the flag are dropped.
bool TOwnHTMLViewerForm::AskReceiver(const QString& Source, QByteArray* Data)
{
    if (!FEvents)
        return false;
    THTMLStreamBuffer* buffer = core::New<THTMLStreamBuffer>();
    // The smart pointer keeps the buffer alive during the request; the raw pointer serves only to
    // read the collected bytes afterwards.
    const platform::IntfPtr<interfaces::IHTMLStream> stream(buffer);
    WordBool handled = ToWordBool(false);
    const std::u16string source = Source.toStdU16String();
    FEvents->OnStreamRequest(FHandle, source.c_str(), stream.Get(), &handled);
    if (!FromWordBool(handled))
        return false;
    *Data = buffer->Data();
    return true;
}

// Nothing of the shown page changes until the new bytes are there, so a failed open leaves page,
// folder and window as they were.
bool TOwnHTMLViewerForm::Open(const QString& Address, const QString& Base)
{
    if (!FWindow || Address.isEmpty())
        return false;
    const QUrl page = HtmlViewerAddressUrl(Address, Base);
    if (page.isEmpty())
        return false;
    QByteArray data;
    bool read = AskReceiver(page.isLocalFile() ? QDir::toNativeSeparators(page.toLocalFile()) : page.toString(), &data);
    // No network: only a local page is read by the viewer itself.
    if (!read && page.isLocalFile())
        read = HtmlViewerReadFile(page.toLocalFile(), &data);
    if (!read) {
        qCInfo(lcHtmlViewer) << "The page" << Address << "could not be read";
        return false;
    }
    // Page and folder must be set before setHtml, because loading the text asks Resource for
    // pictures and style sheets, which resolves them against these two.
    FPage = page;
    FPageFolder = page.isLocalFile() ? QFileInfo(page.toLocalFile()).absolutePath() : QString();
    THTMLViewerBrowser* browser = FWindow->Browser();
    QUrl base = page;
    base.setFragment(QString());
    browser->document()->setBaseUrl(base);
    browser->clearHistory();
    browser->setHtml(HtmlViewerDecode(data));
    if (page.hasFragment())
        browser->scrollToAnchor(page.fragment());
    // Set directly, since the text comes in through setHtml and not through a change of the
    // browser's source.
    FWindow->setWindowTitle(browser->documentTitle());
    if (!FWindow->isVisible())
        FWindow->show();
    FWindow->raise();
    FWindow->activateWindow();
    return true;
}

QByteArray TOwnHTMLViewerForm::Resource(const QUrl& Address, bool* Found)
{
    *Found = false;
    QUrl base = FPage;
    base.setFragment(QString());
    // With the page /docs/a.htm, "img/p.png" becomes /docs/img/p.png. Before a page is open there
    // is no base and the address stands as given.
    const QUrl resolved = base.isEmpty() ? Address : base.resolved(Address);
    QByteArray data;
    const QString source =
        resolved.isLocalFile() ? QDir::toNativeSeparators(resolved.toLocalFile()) : resolved.toString();
    if (AskReceiver(source, &data)) {
        *Found = true;
        return data;
    }
    // The viewer's own reading: files of the page's folder and below, nothing else.
    const QString real = HtmlViewerInsideFile(FPageFolder, resolved);
    // Also empty when the shown page is not a local file, as FPageFolder is empty then; *Found
    // stays false.
    if (real.isEmpty())
        return {};
    *Found = HtmlViewerReadFile(real, &data);
    return data;
}

void TOwnHTMLViewerForm::LinkClicked(const QUrl& Link)
{
    QUrl base = FPage;
    base.setFragment(QString());
    const QUrl resolved = base.isEmpty() ? Link : base.resolved(Link);
    if (FEvents) {
        WordBool handled = ToWordBool(false);
        const std::u16string url = resolved.toString().toStdU16String();
        FEvents->OnHotspotClick(FHandle, u"", url.c_str(), &handled);
        if (FromWordBool(handled))
            return;
    }
    // Compared without fragments to recognise a jump inside the page: on /docs/a.htm the link
    // "#top" resolves to /docs/a.htm#top, which only scrolls and keeps the page loaded.
    QUrl withoutFragment = resolved;
    withoutFragment.setFragment(QString());
    if (withoutFragment == base && resolved.hasFragment()) {
        FWindow->Browser()->scrollToAnchor(resolved.fragment());
        return;
    }
    const QString scheme = resolved.scheme().toLower();
    if ((scheme == u"http" || scheme == u"https") && !resolved.host().isEmpty()) {
        core::ShellOpen(resolved.toString());
        return;
    }
    // Another page of the same folder opens in this window; anything else is refused.
    if (resolved.isLocalFile() && !FPageFolder.isEmpty()) {
        bool found = false;
        // Used as a probe under the same rules as a picture: the bytes are discarded and Open
        // fetches them again, so the receiver can get two stream requests for one click.
        Resource(withoutFragment, &found);
        if (found)
            Open(resolved.toString(), QString());
        return;
    }
    qCInfo(lcHtmlViewer) << "The link" << resolved.toString() << "was not opened";
}

void TOwnHTMLViewerForm::WindowClosing()
{
    // The receiver may drop the last reference to this form here.
    const platform::IntfPtr<interfaces::IHTMLViewerForm> keep(this);
    if (FEvents)
        FEvents->OnCloseWindow(FHandle);
}

void TOwnHTMLViewerManager::NewViewerForm(interfaces::IHTMLEvent* Events, intptr_t ParentWindow,
                                          interfaces::IHTMLViewerForm** Form) noexcept
{
    // The result is null until the form exists, so a caller sees null after any failure.
    if (!Form)
        return;
    *Form = nullptr;
    try {
        auto* parent = qobject_cast<QWidget*>(platform::WindowFromHandle(ParentWindow));
        // Detach passes the reference on to the caller; released here instead, the form would be
        // destroyed together with its window.
        auto form = core::NewIntf<interfaces::IHTMLViewerForm, TOwnHTMLViewerForm>(Events, parent);
        *Form = form.Detach();
    } catch (...) {
        platform::LogCurrentException(lcHtmlViewer(), "NewViewerForm");
    }
}

void OwnHTMLViewerMainInterface(interfaces::IInterface** Manager) noexcept
{
    if (!Manager)
        return;
    *Manager = nullptr;
    try {
        *Manager = core::NewIntf<interfaces::IHTMLViewerManager, TOwnHTMLViewerManager>().Detach();
    } catch (...) {
        platform::LogCurrentException(lcHtmlViewer(), "GetMainInterface");
    }
}

namespace {

platform::IntfPtr<interfaces::IHTMLViewerManager> HtmlViewerLoadersManager()
{
    // Asks the store's loader instead of creating a manager here, so the help pages use whichever
    // manager the loader returns.
    return store::GetHTMLViewerManager().Query<interfaces::IHTMLViewerManager>();
}

} // namespace

void InstallOwnHTMLViewer()
{
    // Each slot is filled only while empty: a service installed earlier stays, and a second call
    // changes nothing.
    if (!platform::Service<interfaces::OwnHTMLViewerService>())
        platform::InstallService<interfaces::OwnHTMLViewerService>(&OwnHTMLViewerMainInterface);
    if (!platform::Service<editor::HTMLViewerManagerService>())
        platform::InstallService<editor::HTMLViewerManagerService>(&HtmlViewerLoadersManager);
}

void UninstallOwnHTMLViewer()
{
    platform::ResetServiceIf<interfaces::OwnHTMLViewerService>(&OwnHTMLViewerMainInterface);
    // The help pages' slot holds a function object: taken away only while it is ours.
    if (const auto getter = platform::Service<editor::HTMLViewerManagerService>(); getter
        && getter.target<platform::IntfPtr<interfaces::IHTMLViewerManager> (*)()>()
        && *getter.target<platform::IntfPtr<interfaces::IHTMLViewerManager> (*)()>() == &HtmlViewerLoadersManager)
        platform::ResetService<editor::HTMLViewerManagerService>();
}

} // namespace app
