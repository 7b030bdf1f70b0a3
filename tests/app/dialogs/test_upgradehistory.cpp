// "Historia aktualizacji" over the program's own HTML viewer: the page and its style
// sheet answered by the window's receiver, the viewer inside the window's panel, the
// buttons, Escape and the viewer's close request; without a viewer the panel's notice.
#include "tests/app/windowfixture.h"

#include "app/dialogs/upgradehistoryform.h"
#include "app/html/htmlviewer.h"
#include "app/news/appupdate.h"
#include "core/versions/versionlist.h"
#include "editor/classes/htmlpages.h"
#include "platform/runtime/widetext.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

namespace {

using interfaces::FromWordBool;
using interfaces::ToWordBool;
using interfaces::WordBool;

// Puts the program's own HTML viewer behind the viewer service and fills a list with two versions.
// A test builds the window from the page made of that list; on showing, the window gets its viewer
// from the service and then answers the viewer's requests through Events().
class UpgradeHistoryWindow : public apptest::WindowTest
{
protected:
    void SetUp() override
    {
        apptest::WindowTest::SetUp();
        // The service is shared by the whole process, so it is installed for each test and taken
        // out again in TearDown, before the base fixture is taken down.
        platform::InstallService<editor::HTMLViewerManagerService>(
            [] { return core::NewIntf<interfaces::IHTMLViewerManager, app::TOwnHTMLViewerManager>(); });
        // Records are separated by "\r\n" and fields by commas. Markup is put in two places on
        // purpose: a tag in the version must show as text, while the one in the description is
        // rendered.
        list.SetAsString(u"9.9.9.9<script>,https://x/y,<b>Nowe</b> formularze,1568735232,VBS\r\n"
                         u"1.0.0.1,https://x/z,Poprawki,1566638080,VBS"_qs);
        list.Filtruj();
    }
    void TearDown() override
    {
        platform::ResetService<editor::HTMLViewerManagerService>();
        apptest::WindowTest::TearDown();
    }
    // What the window's receiver answers for a requested address.
    static QByteArray UhAsk(app::TAppUpgradeHistory_Form& Form, const QString& Source, bool* Handled)
    {
        // The smart pointer keeps the stream alive until the function returns, so the raw pointer
        // may still be read for the collected bytes after the request.
        app::THTMLStreamBuffer* buffer = core::New<app::THTMLStreamBuffer>();
        const platform::IntfPtr<interfaces::IHTMLStream> stream(buffer);
        // Starting from false makes a later true proof that the receiver set the flag.
        WordBool handled = ToWordBool(false);
        // The UTF-16 copy has a name so that the pointer from c_str() stays valid during the call.
        const std::u16string source = Source.toStdU16String();
        Form.Events()->OnStreamRequest(0, source.c_str(), stream.Get(), &handled);
        *Handled = FromWordBool(handled);
        return buffer->Data();
    }

    core::TListVersions list;
};

TEST_F(UpgradeHistoryWindow, ThePageShowsInTheViewerInsideThePanel)
{
    app::TAppUpgradeHistory_Form form(app::UpgradeHistoryHTML(list));
    EXPECT_EQ(form.windowTitle(), u"Historia aktualizacji"_qs);
    EXPECT_FALSE(form.Viewer()) << "the viewer is asked for when the window shows";
    form.show();
    ASSERT_TRUE(form.Viewer());
    ASSERT_TRUE(form.ViewerWindow());
    EXPECT_TRUE(form.pHTML->isAncestorOf(form.ViewerWindow()));
    // The viewer has to be an embedded child, not a top-level window floating over the form.
    EXPECT_FALSE(form.ViewerWindow()->isWindow());
    EXPECT_TRUE(form.ViewerWindow()->isVisible());
    EXPECT_FALSE(form.lNoViewer->isVisible());
    // The cast holds because SetUp installed the manager that makes this kind of viewer.
    auto* own = static_cast<app::TOwnHTMLViewerForm*>(form.Viewer());
    const QString text = own->Window()->Browser()->toPlainText();
    EXPECT_TRUE(text.contains(u"Co nowego w programie?"_qs)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Najnowsza wersja "_qs)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"9.9.9.9<script>"_qs)) << "the version is text, not markup";
    EXPECT_TRUE(text.contains(u"wersja 1.0.0.1"_qs));
    EXPECT_TRUE(text.contains(u"Nowe formularze"_qs));
    // The style sheet comes through the receiver under its name.
    const QVariant css =
        own->Window()->Browser()->loadResource(QTextDocument::StyleSheetResource, QUrl(u"UpgradeHistory.css"_qs));
    EXPECT_TRUE(css.toString().contains(u"#C46200"_qs));
    // The viewer follows the panel's size.
    form.resize(700, 500);
    // Layout changes after a resize arrive as events; without processing them the sizes compared
    // below could be out of date.
    QApplication::processEvents();
    EXPECT_EQ(form.ViewerWindow()->size(), form.pHTML->size());
}

TEST_F(UpgradeHistoryWindow, TheReceiverAnswersEveryRequestAndTakesLinksAndSubmits)
{
    app::TAppUpgradeHistory_Form form(u"<html><body>strona</body></html>"_qs);
    struct Row
    {
        const char* source;
        QByteArray expected;
    };
    const Row rows[] = {
        {"/opt/program/UpgradeHistory.htm", QByteArray("\xEF\xBB\xBF<html><body>strona</body></html>")},
        {"C:\\Program\\upgradehistory.css", app::UpgradeHistoryStyleSheet()},
        // What the server's descriptions name is nothing: no file, no address is read.
        {"/opt/program/obraz.png", QByteArray()},
        {"/etc/passwd", QByteArray()},
        {"https://example.invalid/a.css", QByteArray()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        bool handled = false;
        EXPECT_EQ(UhAsk(form, QString::fromUtf8(row.source), &handled), row.expected);
        // Unknown names are reported as handled too, with no data; that is how the receiver
        // refuses them.
        EXPECT_TRUE(handled);
    }
    WordBool handled = ToWordBool(false);
    form.Events()->OnHotspotClick(0, u"", u"https://example.invalid/", &handled);
    EXPECT_TRUE(FromWordBool(handled));
    handled = ToWordBool(false);
    form.Events()->OnFormSubmit(0, u"https://example.invalid/", u"post", &handled);
    EXPECT_TRUE(FromWordBool(handled));
    // A link clicked in the viewer opens nothing.
    form.show();
    ASSERT_TRUE(form.Viewer());
    // Here the click starts in the viewer, so the whole way from the viewer to the receiver is
    // covered and not just the receiver's answer.
    static_cast<app::TOwnHTMLViewerForm*>(form.Viewer())->LinkClicked(QUrl(u"https://example.invalid/"_qs));
    EXPECT_EQ(ui.CountOf(u"OpenUrl"_qs), 0);
}

TEST_F(UpgradeHistoryWindow, ButtonsEscapeAndTheViewersCloseRequestEndTheWindow)
{
    struct Row
    {
        const char* name;
        std::function<void(app::TAppUpgradeHistory_Form&)> act;
        int result;
    };
    const std::vector<Row> rows{
        {"Aktualizuj", [](app::TAppUpgradeHistory_Form& f) { f.bAktualizuj->click(); }, QDialog::Accepted},
        {"Nie teraz", [](app::TAppUpgradeHistory_Form& f) { f.bNieTeraz->click(); }, QDialog::Rejected},
        {"Escape", [](app::TAppUpgradeHistory_Form& f) { QTest::keyClick(&f, Qt::Key_Escape); }, QDialog::Rejected},
        {"Enter does not update",
         [](app::TAppUpgradeHistory_Form& f) {
             // If Enter pressed a button, the window would finish with Accepted or Rejected. It
             // has to stay open, and only then does the row close it with 42, a result that
             // neither button gives.
             QTest::keyClick(&f, Qt::Key_Return);
             if (f.isVisible())
                 f.done(42);
         },
         42},
        {"the viewer closes", [](app::TAppUpgradeHistory_Form& f) { f.ViewerWindow()->close(); }, QDialog::Rejected},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        app::TAppUpgradeHistory_Form form(app::UpgradeHistoryHTML(list));
        // -1 is not expected by any row, so a window that never finishes fails the comparison.
        int result = -1;
        QObject::connect(&form, &QDialog::finished, [&](int r) { result = r; });
        form.show();
        ASSERT_TRUE(form.ViewerWindow());
        row.act(form);
        EXPECT_EQ(result, row.result);
    }
}

TEST_F(UpgradeHistoryWindow, WithoutAViewerThePanelSaysSoAndTheButtonsStillWork)
{
    // The service must be removed before show(), because that is when the window asks for a
    // viewer.
    platform::ResetService<editor::HTMLViewerManagerService>();
    app::TAppUpgradeHistory_Form form(app::UpgradeHistoryHTML(list));
    form.show();
    EXPECT_FALSE(form.Viewer());
    EXPECT_TRUE(form.lNoViewer->isVisible());
    EXPECT_EQ(form.lNoViewer->text(), u"Nie odnaleziono modułu HTML"_qs);
    form.bAktualizuj->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(UpgradeHistoryWindow, ShowUpgradeHistoryShowsTheProcessListAndAnswersAktualizuj)
{
    // ShowUpgradeHistory works on the list shared by the process, not on the fixture's. It is
    // freed before filling and again at the end, so no versions pass from one test to another.
    core::FreeListVersions();
    core::GetListVersions().SetAsString(u"2.0.0.0,https://x/y,opis,1568735232,VBS"_qs);
    core::GetListVersions().Filtruj();
    QString shown;
    // The first answer stands in for the user of the first call. It shows the form itself, since
    // the viewer and its text exist only after that. Any other dialog is rejected, which makes the
    // first EXPECT_TRUE fail.
    ui.ModalAnswers << [&](QDialog* d) {
        auto* form = dynamic_cast<app::TAppUpgradeHistory_Form*>(d);
        if (!form)
            return int(QDialog::Rejected);
        form->show();
        if (form->Viewer())
            shown = static_cast<app::TOwnHTMLViewerForm*>(form->Viewer())->Window()->Browser()->toPlainText();
        return int(QDialog::Accepted);
    };
    // The second call gets this refusal, so both results of ShowUpgradeHistory are covered with
    // the same list.
    ui.ModalAnswers << [](QDialog*) { return int(QDialog::Rejected); };
    EXPECT_TRUE(app::ShowUpgradeHistory());
    EXPECT_TRUE(shown.contains(u"Najnowsza wersja 2.0.0.0"_qs)) << shown.toStdString();
    EXPECT_FALSE(app::ShowUpgradeHistory());
    core::FreeListVersions();
}

} // namespace
