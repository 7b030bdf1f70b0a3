// The program's own HTML viewer: pages and resources through the receiver's stream
// requests first, then only files of the page's own folder; links through the
// receiver; the window's close reported; offered to the store's loader and to the help
// pages.
#include "tests/app/windowfixture.h"

#include "app/html/htmlviewer.h"
#include "editor/classes/htmlpages.h"
#include "interfaces/servicemodules.h"
#include "platform/runtime/widetext.h"
#include "store/services/serviceloaders.h"

#include <QImage>
#include <QTextDocument>

namespace {

using interfaces::FromWordBool;
using interfaces::ToWordBool;
using interfaces::WordBool;

// The receiver of a viewer window, as the program's events object stands to it: it
// answers the stream requests it has a text for and records everything.
class HtmlViewerReceiver : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IHTMLEvent>
{
public:
    // Keys are matched as endings, so "styl.css" answers any folder's file of that name. QMap
    // walks its keys in sorted order and the first match wins.
    QMap<QString, QByteArray> Streams; // by the end of the address
    // Holds declined requests too, in the order they came, which lets a test prove that the
    // receiver was asked before the disk was read.
    QStringList Requests;
    QStringList Clicks;
    bool TakeClicks = false;
    QList<intptr_t> Closed;
    std::function<void(intptr_t)> OnClosed;

    void OnCloseWindow(intptr_t Handle) noexcept override
    {
        // The handle is recorded before OnClosed runs, because that function may release the form.
        Closed << Handle;
        if (OnClosed)
            OnClosed(Handle);
    }
    void OnHotspotClick(intptr_t, const char16_t*, const char16_t* URL, WordBool* Handled) noexcept override
    {
        // Recorded whether or not the click is then taken, so the list counts every link the
        // viewer passed on.
        Clicks << platform::FromWide(URL);
        *Handled = ToWordBool(TakeClicks);
    }
    void OnStreamRequest(intptr_t, const char16_t* SRC, interfaces::IInterface* Stream,
                         WordBool* Handled) noexcept override
    {
        const QString source = platform::FromWide(SRC);
        Requests << source;
        for (auto it = Streams.cbegin(); it != Streams.cend(); ++it)
            if (source.endsWith(it.key())) {
                // The stream comes as a plain interface and has to be asked for IHTMLStream. If it
                // does not offer that, Handled stays as the caller set it.
                const auto stream = platform::IntfPtr<interfaces::IInterface>(Stream).Query<interfaces::IHTMLStream>();
                if (!stream)
                    return;
                stream->Write(it.value().constData(), int32_t(it.value().size()));
                *Handled = ToWordBool(true);
                // Leaving the loop without a match also keeps Handled untouched, which is how this
                // receiver declines.
                return;
            }
    }
    void OnFormSubmit(intptr_t, const char16_t*, const char16_t*, WordBool*) noexcept override { }
};

// Each test gets a help folder "pomoc" with one page and one picture, a text file lying just
// outside that folder, and a receiver. The viewer is created only by Make, so a test can first add
// streams and pages.
class HtmlViewer : public apptest::WindowTest
{
protected:
    void SetUp() override
    {
        apptest::WindowTest::SetUp();
        pages = root.filePath(QStringLiteral("pomoc"));
        ASSERT_TRUE(QDir().mkpath(pages + QStringLiteral("/obrazy")));
        // The page refers to a style sheet that is not on disk, a picture that is, and an anchor
        // within itself. It names no character set, so finding its Polish text later also shows
        // that the bytes were read as UTF-8.
        Write(pages + QStringLiteral("/strona.html"),
              "<html><head><title>Pomoc – zeznanie</title><link rel=\"stylesheet\" type=\"text/css\" "
              "href=\"styl.css\"></head>"
              "<body><p>Treść <img src=\"obrazy/logo.png\"> <a href=\"#dol\">dół</a></p>"
              "<a name=\"dol\">koniec</a></body></html>");
        // Not a real picture: the tests that use it compare raw bytes and need no decoding.
        Write(pages + QStringLiteral("/obrazy/logo.png"), "PNGDATA");
        // One level above the page, so "../poza.txt" would reach it if the viewer let it.
        Write(root.filePath(QStringLiteral("poza.txt")), "sekret");
        receiver = core::NewIntf<HtmlViewerReceiver>();
    }
    void TearDown() override
    {
        // The fixture's reference to the form goes before the base teardown; the receiver lives on
        // until the fixture itself is destroyed.
        form = nullptr;
        apptest::WindowTest::TearDown();
    }
    static void Write(const QString& Path, const QByteArray& Data)
    {
        QFile file(Path);
        // A failed assertion leaves only this function and the calling test carries on. The file
        // is flushed and closed when the QFile goes out of scope, so it is complete on return.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Data);
    }
    void Make()
    {
        // The manager is released at the end of this function, so the form has to live on without
        // it.
        const auto manager = core::NewIntf<interfaces::IHTMLViewerManager, app::TOwnHTMLViewerManager>();
        manager->NewViewerForm(receiver.Get(), 0, form.Receive());
        ASSERT_TRUE(form);
    }
    QByteArray Resource(const QString& Name)
    {
        // The static cast holds because Make gets its forms from TOwnHTMLViewerManager.
        auto* own = static_cast<app::TOwnHTMLViewerForm*>(form.Get());
        // Calls the browser's loader directly, asking for an image whatever the name is. A refused
        // resource converts to an empty byte array, which the tests take as "not loaded". Relative
        // names resolve against the open page, so a page must be opened first.
        const QVariant value = own->Window()->Browser()->loadResource(QTextDocument::ImageResource, QUrl(Name));
        return value.toByteArray();
    }

    QString pages;
    platform::IntfPtr<HtmlViewerReceiver> receiver;
    platform::IntfPtr<interfaces::IHTMLViewerForm> form;
};

// Checks the order of sources for a page and its resources: the receiver first, then the disk
// within the page's folder, and nothing else.
TEST_F(HtmlViewer, APageOpensWithItsResourcesAskedOfTheReceiverFirst)
{
    // There is no such file in the folder, so the style sheet can come only from this stream.
    receiver->Streams.insert(QStringLiteral("styl.css"), "p { color: #204060; }");
    receiver->Streams.insert(QStringLiteral("zdalny.png"), "REMOTE");
    Make();
    const std::u16string page = u"strona.html";
    const std::u16string base = pages.toStdU16String();
    // The relative page name is joined to the absolute base, and GetCurrentURL then reports the
    // full path.
    ASSERT_TRUE(FromWordBool(form->OpenURL(page.c_str(), base.c_str())));
    interfaces::WideStrHolder current(form->GetCurrentURL());
    EXPECT_EQ(platform::FromWideStr(current.Get()), pages + QStringLiteral("/strona.html"));
    auto* own = static_cast<app::TOwnHTMLViewerForm*>(form.Get());
    EXPECT_TRUE(own->Window()->isVisible());
    EXPECT_EQ(own->Window()->windowTitle(), QStringLiteral("Pomoc – zeznanie"));
    EXPECT_TRUE(own->Window()->Browser()->toPlainText().contains(QStringLiteral("Treść")));
    // The page itself and its style sheet were asked of the receiver.
    EXPECT_EQ(receiver->Requests.value(0), pages + QStringLiteral("/strona.html"));
    EXPECT_TRUE(receiver->Requests.contains(pages + QStringLiteral("/styl.css")))
        << receiver->Requests.join(u';').toStdString();

    // A file of the page's folder is read by the viewer, after the receiver declined.
    EXPECT_EQ(Resource(QStringLiteral("obrazy/logo.png")), QByteArray("PNGDATA"));
    // The bytes came from the disk, yet the receiver had been asked for this very path as well.
    EXPECT_TRUE(receiver->Requests.contains(pages + QStringLiteral("/obrazy/logo.png")));
    // A web resource only through the receiver: no network of the viewer's own.
    EXPECT_EQ(Resource(QStringLiteral("https://example.invalid/zdalny.png")), QByteArray("REMOTE"));
    // Same host as above, but no key fits "inny.png", so the result is empty.
    EXPECT_TRUE(Resource(QStringLiteral("https://example.invalid/inny.png")).isEmpty());
    // Nothing outside the page's folder.
    EXPECT_TRUE(Resource(QStringLiteral("../poza.txt")).isEmpty());
    // The same outside file by absolute address, so that refusing ".." alone would not be enough
    // to pass.
    EXPECT_TRUE(Resource(QUrl::fromLocalFile(root.filePath(QStringLiteral("poza.txt"))).toString()).isEmpty());
}

// A picture outside the page's folder is refused by the viewer, and the text document
// does not read it on its own either: the window never shows it. One of the page's own
// folder shows.
TEST_F(HtmlViewer, APictureOutsideThePagesFolderIsNeverShown)
{
    // A solid red block of 40 by 30 pixels is easy to count in a screenshot, and pure red appears
    // nowhere else in the two pages.
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("poza"))));
    ASSERT_TRUE(red.save(root.filePath(QStringLiteral("poza/obraz.png"))));
    ASSERT_TRUE(red.save(pages + QStringLiteral("/obrazy/czerwony.png")));
    const QString outside = QUrl::fromLocalFile(root.filePath(QStringLiteral("poza/obraz.png"))).toString();
    // Names the outside picture both ways, by a relative path and by an absolute file address.
    Write(pages + QStringLiteral("/poza.html"),
          "<p>Obrazy: <img src=\"../poza/obraz.png\"> <img src=\"" + outside.toUtf8() + "\"></p>");
    Write(pages + QStringLiteral("/wewnatrz.html"), "<p>Obraz: <img src=\"obrazy/czerwony.png\"></p>");
    Make();
    auto* own = static_cast<app::TOwnHTMLViewerForm*>(form.Get());
    auto redShown = [own] {
        // Converted to a fixed format so that each pixel compares directly with qRgb, whose alpha
        // is full.
        const QImage shot =
            own->Window()->Browser()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                count += shot.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
        return count;
    };

    const std::u16string outsidePage = (pages + QStringLiteral("/poza.html")).toStdU16String();
    ASSERT_TRUE(FromWordBool(form->OpenURL(outsidePage.c_str(), nullptr)));
    EXPECT_EQ(redShown(), 0);
    QTextDocument* document = own->Window()->Browser()->document();
    // Asks the text document itself, which has its own way of fetching resources, so the picture
    // is shown to be absent and not merely unpainted.
    EXPECT_TRUE(document->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("../poza/obraz.png"))).isNull());
    EXPECT_TRUE(document->resource(QTextDocument::ImageResource, QUrl(outside)).isNull());

    const std::u16string insidePage = (pages + QStringLiteral("/wewnatrz.html")).toStdU16String();
    ASSERT_TRUE(FromWordBool(form->OpenURL(insidePage.c_str(), nullptr)));
    // 40 * 30 = 1200 red pixels, the whole picture at its own size. This also proves that the zero
    // above was not a fault of the counting.
    EXPECT_EQ(redShown(), 40 * 30);
}

// Opening fails for a web address the receiver does not serve, a missing file and a null address,
// and the call reports that by its result.
TEST_F(HtmlViewer, WebPagesAndMissingFilesDoNotOpen)
{
    Make();
    EXPECT_FALSE(FromWordBool(form->OpenURL(u"https://example.invalid/strona.html", nullptr)));
    const std::u16string missing = (pages + QStringLiteral("/brak.html")).toStdU16String();
    EXPECT_FALSE(FromWordBool(form->OpenURL(missing.c_str(), nullptr)));
    EXPECT_FALSE(FromWordBool(form->OpenURL(nullptr, nullptr)));
    // A relative address without a base is never read from the current folder.
    const QString startFolder = QDir::currentPath();
    // From here "strona.html" does exist relative to the current folder, so a viewer that fell
    // back on that folder would open it and fail the test.
    ASSERT_TRUE(QDir::setCurrent(pages));
    EXPECT_FALSE(FromWordBool(form->OpenURL(u"strona.html", nullptr)));
    EXPECT_FALSE(FromWordBool(form->OpenURL(u"strona.html", u"pomoc")));
    // The current folder belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(startFolder);
    // A page the receiver serves opens whatever its address.
    receiver->Streams.insert(QStringLiteral("zdalna.html"), "<p>Z serwera</p>");
    // The same kind of address as the first one in this test; the only difference is that a stream
    // now answers it.
    EXPECT_TRUE(FromWordBool(form->OpenURL(u"https://example.invalid/zdalna.html", nullptr)));
    interfaces::WideStrHolder current(form->GetCurrentURL());
    EXPECT_EQ(platform::FromWideStr(current.Get()), QStringLiteral("https://example.invalid/zdalna.html"));
}

// Follows a clicked link: the receiver may take it; otherwise a web address goes to the system's
// browser, a page of the same folder opens here and other schemes are dropped.
TEST_F(HtmlViewer, LinksGoToTheReceiverThenWebLinksToTheBrowser)
{
    Write(pages + QStringLiteral("/druga.html"), "<p>Druga strona</p>");
    Make();
    const std::u16string page = (pages + QStringLiteral("/strona.html")).toStdU16String();
    ASSERT_TRUE(FromWordBool(form->OpenURL(page.c_str(), nullptr)));
    auto* own = static_cast<app::TOwnHTMLViewerForm*>(form.Get());

    receiver->TakeClicks = true;
    own->LinkClicked(QUrl(QStringLiteral("https://example.invalid/a")));
    // A click the receiver takes ends there.
    EXPECT_EQ(ui.CountOf(QStringLiteral("OpenUrl")), 0);
    receiver->TakeClicks = false;
    own->LinkClicked(QUrl(QStringLiteral("https://example.invalid/a")));
    ASSERT_EQ(ui.CountOf(QStringLiteral("OpenUrl")), 1);
    EXPECT_EQ(ui.CallsNamed(QStringLiteral("OpenUrl"))[0].Args.value(0), QStringLiteral("https://example.invalid/a"));
    // Other schemes are never handed on.
    own->LinkClicked(QUrl(QStringLiteral("javascript:alert(1)")));
    own->LinkClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_EQ(ui.CountOf(QStringLiteral("OpenUrl")), 1);
    // The old text is still shown, so neither refused link replaced the page.
    EXPECT_TRUE(own->Window()->Browser()->toPlainText().contains(QStringLiteral("Treść")));
    // A page of the same folder opens in the window.
    own->LinkClicked(QUrl(QStringLiteral("druga.html")));
    EXPECT_TRUE(own->Window()->Browser()->toPlainText().contains(QStringLiteral("Druga strona")));
    // Two web links, the script, the file and the local page make five: the receiver hears even of
    // the links that are then refused.
    EXPECT_EQ(receiver->Clicks.size(), 5);
}

// The form may lose its last reference in the middle of its own window's close, so the window must
// outlive that call and be deleted later.
TEST_F(HtmlViewer, ClosingTheWindowTellsTheReceiverWhichMayDropTheForm)
{
    Make();
    const std::u16string page = (pages + QStringLiteral("/strona.html")).toStdU16String();
    ASSERT_TRUE(FromWordBool(form->OpenURL(page.c_str(), nullptr)));
    // Read beforehand, since the form is gone once the window has closed.
    const intptr_t handle = form->GetHandle();
    // A QPointer turns null when its object is destroyed, which the last check relies on.
    QPointer<app::THTMLViewerWindow> window = static_cast<app::TOwnHTMLViewerForm*>(form.Get())->Window();
    // The receiver holds the last reference and drops it while the window closes.
    receiver->OnClosed = [this](intptr_t) { form = nullptr; };
    ASSERT_TRUE(window->close());
    EXPECT_EQ(receiver->Closed, QList<intptr_t>{handle});
    EXPECT_FALSE(form);
    // Deferred deletions normally wait for the event loop; this delivers them at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// With a limit of 5, "abc" takes 3 and leaves room for 2, so "defg" is cut to "de" and returns 2,
// and "h" returns 0. The return value is the number of bytes taken, and a full stream is not an
// error.
TEST_F(HtmlViewer, AStreamTakesNoMoreThanItsLimit)
{
    const auto stream = core::NewIntf<app::THTMLStreamBuffer>(qsizetype(5));
    EXPECT_EQ(stream->Write("abc", 3), 3);
    EXPECT_EQ(stream->Write("defg", 4), 2);
    EXPECT_EQ(stream->Write("h", 1), 0);
    EXPECT_EQ(stream->Write(nullptr, 4), 0);
    EXPECT_EQ(stream->Data(), QByteArray("abcde"));
}

TEST_F(HtmlViewer, TheLoaderOffersTheOwnViewerWithoutALibraryAndHelpPagesOpenInIt)
{
    // No library lies in this folder, so the loader has to turn to the viewer installed on the
    // next line.
    store::SetServicesProgramFolder(root.filePath(QStringLiteral("program")));
    app::InstallOwnHTMLViewer();
    // The function captures the fixture, so it must be reset before the test ends.
    platform::InstallService<editor::HelpFoldersService>([this] { return QStringList{pages}; });
    // The settings keep the default library's name; no such library is there.
    ASSERT_EQ(settings->HTMLViewer(), QStringLiteral(".\\ZUVHTMLViewer.dll"));
    const auto manager = store::GetHTMLViewerManager().Query<interfaces::IHTMLViewerManager>();
    ASSERT_TRUE(manager);
    // The absent library is passed over without a message box.
    EXPECT_TRUE(ui.Boxes.isEmpty());

    EXPECT_TRUE(editor::ShowHTMLPage(nullptr, pages + QStringLiteral("/strona.html")));
    ASSERT_EQ(editor::HTMLViewerWindows().size(), 1u);
    // The dynamic cast proves that the help page went to the program's own viewer and not to some
    // other implementation of the interface.
    auto* own = dynamic_cast<app::TOwnHTMLViewerForm*>(editor::HTMLViewerWindows()[0].Get());
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->Window()->Browser()->toPlainText().contains(QStringLiteral("Treść")));
    // A page outside the help folders is refused before any viewer sees it.
    EXPECT_FALSE(editor::ShowHTMLPage(nullptr, root.filePath(QStringLiteral("poza.txt"))));

    // The windows go first, while the services are still installed. The loaders are reset at the
    // end so that a later test does not get the manager found here.
    editor::HTMLViewerWindows().clear();
    platform::ResetService<editor::HelpFoldersService>();
    app::UninstallOwnHTMLViewer();
    EXPECT_FALSE(platform::Service<interfaces::OwnHTMLViewerService>());
    EXPECT_FALSE(platform::Service<editor::HTMLViewerManagerService>());
    store::ResetServiceLoadersForTests();
    store::SetServicesProgramFolder(QString());
}

} // namespace
