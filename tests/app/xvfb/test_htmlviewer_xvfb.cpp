// The program's own HTML viewer with a help page (Polish text, a table, a picture and a
// style sheet from the page's folder) and the download window during a download, on a
// real display; the update history window with the page inside it.

#include "app/dialogs/downloadformsform.h"
#include "app/dialogs/upgradehistoryform.h"
#include "app/html/htmlviewer.h"
#include "app/news/appupdate.h"
#include "core/versions/versionlist.h"
#include "editor/classes/htmlpages.h"
#include "platform/runtime/services.h"
#include "tests/support/screenshots.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(HtmlViewerOnScreen, AHelpPageWithItsPictureAndStyleSheet)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Drawn at 48 by 48 pixels while the page asks for 24 by 24, so the viewer also has to scale
    // it.
    QImage picture(48, 48, QImage::Format_RGB32);
    picture.fill(QColor(0xC4, 0x62, 0x00));
    ASSERT_TRUE(picture.save(root.filePath(QStringLiteral("znak.png"))));
    // The style sheet and the picture lie beside the page, because the page names them without a
    // folder and they are resolved against its own location.
    QFile css(root.filePath(QStringLiteral("pomoc.css")));
    ASSERT_TRUE(css.open(QIODevice::WriteOnly));
    css.write("body { font-family: Verdana; } h3 { color: #474A2F; } td { padding: 3px; }");
    css.close();
    QFile page(root.filePath(QStringLiteral("pomoc.html")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    // Written as UTF-8 to match the charset the page declares; otherwise the Polish letters would
    // come out wrong.
    page.write(
        QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Pomoc do formularza PIT-37</title>"
                       "<link rel=\"stylesheet\" type=\"text/css\" href=\"pomoc.css\"></head><body>"
                       "<h3><img src=\"znak.png\" width=\"24\" height=\"24\"> Zeznanie o wysokości osiągniętego "
                       "dochodu</h3><p>Część C. Dane dotyczące przychodów – źródła, koszty uzyskania, "
                       "zaliczki pobrane przez płatnika. Żółć, gęślą jaźń.</p>"
                       "<table border=\"1\" cellspacing=\"0\"><tr><td>Poz. 1</td><td>Identyfikator podatkowy</td></tr>"
                       "<tr><td>Poz. 2</td><td>Nr dokumentu</td></tr></table>"
                       "<p><a href=\"https://example.invalid/\">Strona producenta</a></p></body></html>")
            .toUtf8());
    // Closing flushes the page to disk before the viewer opens it by its path.
    page.close();

    const auto manager = core::NewIntf<interfaces::IHTMLViewerManager, app::TOwnHTMLViewerManager>();
    platform::IntfPtr<interfaces::IHTMLViewerForm> form;
    // The new form comes back through the out parameter, and the check that follows stops the test
    // if none was made.
    manager->NewViewerForm(nullptr, 0, form.Receive());
    ASSERT_TRUE(form);
    // Kept in a named variable so that the pointer from c_str() stays valid for the whole OpenURL
    // call.
    const std::u16string address = root.filePath(QStringLiteral("pomoc.html")).toStdU16String();
    ASSERT_TRUE(interfaces::FromWordBool(form->OpenURL(address.c_str(), nullptr)));
    // The interface has no access to the widget, so the pointer is cast to the concrete class. The
    // cast is unchecked and relies on the form coming from TOwnHTMLViewerManager.
    auto* window = static_cast<app::TOwnHTMLViewerForm*>(form.Get())->Window();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pomoc do formularza PIT-37"));
    EXPECT_FALSE(testsupport::SaveScreenshot(*window, QStringLiteral("app-htmlviewer")).isEmpty());
}

TEST(HtmlViewerOnScreen, TheDownloadWindowDuringADownload)
{
    // The download function returns true at once and fetches nothing. The lines of text and the
    // bar's value are put in by hand below to give the picture of a download under way.
    app::TDownloadForms_Form form(
        nullptr, [](const QString&, interfaces::IFormularzeZUV_DownloadProgress*) { return true; },
        QStringLiteral("PIT-37"));
    form.show();
    // Lets Qt handle the events of showing the window before its contents are changed.
    QApplication::processEvents();
    form.Memo->appendPlainText(QStringLiteral("PIT-37 (2025) (PIT-37)"));
    form.Memo->appendPlainText(QStringLiteral("Deklaracja VAT-7 (VAT-7)"));
    form.ProgressBar->setValue(40);
    EXPECT_FALSE(testsupport::SaveScreenshot(form, QStringLiteral("app-downloadforms")).isEmpty());
}

TEST(HtmlViewerOnScreen, TheUpdateHistoryWindow)
{
    // Installed before the window is built, so the slot is filled when a viewer is needed. Each
    // call of the lambda makes a new manager.
    platform::InstallService<editor::HTMLViewerManagerService>(
        [] { return core::NewIntf<interfaces::IHTMLViewerManager, app::TOwnHTMLViewerManager>(); });
    core::TListVersions list;
    // Each line ending starts a new version, and commas split its fields: version, address, HTML
    // list of changes, a number and the program symbol. The descriptions themselves therefore
    // contain no comma.
    list.SetAsString(
        QStringLiteral("2.4.0.0,https://example.invalid/setup.exe,<li>Nowe formularze PIT-37 i PIT-36 za rok 2026</li>"
                       "<li>Poprawiony wydruk załączników; źródła przychodów w części C</li>,1568735232,VBS\r\n"
                       "2.3.1.0,https://example.invalid/old.exe,<li>Korekta deklaracji VAT-7 <b>bez błędów</b></li>,"
                       "1566638080,VBS"));
    list.Filtruj();
    {
        app::TAppUpgradeHistory_Form form(app::UpgradeHistoryHTML(list));
        form.show();
        QApplication::processEvents();
        EXPECT_TRUE(form.ViewerWindow() && form.ViewerWindow()->isVisible());
        EXPECT_FALSE(testsupport::SaveScreenshot(form, QStringLiteral("app-upgradehistory")).isEmpty());
    }
    // Reset only after the inner block has destroyed the window, so the service outlives its user
    // and does not leak into another test.
    platform::ResetService<editor::HTMLViewerManagerService>();
}

} // namespace
