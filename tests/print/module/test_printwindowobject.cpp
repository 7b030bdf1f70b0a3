// The print-window object through the interface: show modes, the stored placement,
// the client's store and close query, the selected form and a PDF written in mode 4.
#include "core/text/textutils.h"
#include "platform/runtime/services.h"
#include "print/dialog/printwindow.h"
#include "print/engine/formsetcomponents.h"
#include "print/module/printwindowobject.h"
#include "print/views/pagepanel.h"
#include "tests/print/engine/print_fixture.h"
#include "tests/print/module/printmodule_fixture.h"
#include "tests/support/waituntil.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace {

using interfaces::S_OK;

// The client's store and its answers to the window's close query.
class PwFeedBack : public pmtest::TRecordingFeedBack
{
public:
    interfaces::WordBool LoadData(const interfaces::TAutoVariant& DataID, int32_t DataType,
                                  interfaces::TAutoVariant* Data) noexcept override
    {
        // Both halves of the contract build the key alike, as data type, bar and ID text: type 3
        // with ID PrintWindow gives "3|PrintWindow". Tests seed and read Store under that same
        // spelling.
        const QString key = QString::number(DataType) + u'|' + pmtest::VariantText(DataID);
        Log << QStringLiteral("load ") + key;
        // The contract: a variant handed out arrives initialised, empty.
        if (Data->vt != interfaces::avEmpty || Data->vBits != 0)
            ++UninitialisedOut;
        // An unknown key is answered with a default QString and still reported as a success, so a
        // window that finds nothing stored gets no error from this client.
        core::VariantToAuto(platform::Variant(Store.value(key)), *Data);
        return interfaces::WordTrue;
    }
    interfaces::WordBool SaveData(const interfaces::TAutoVariant& DataID, int32_t DataType,
                                  const interfaces::TAutoVariant& Data) noexcept override
    {
        const QString key = QString::number(DataType) + u'|' + pmtest::VariantText(DataID);
        Log << QStringLiteral("save ") + key;
        // Replaces what was stored under the key, including text a test seeded, so a later load
        // gets the value as last saved.
        Store.insert(key, pmtest::VariantText(Data));
        return interfaces::WordTrue;
    }
    interfaces::HRESULT PrintWindowCloseQuery(interfaces::IPrintWindow_ver1_0*,
                                              interfaces::WordBool* CanClose) noexcept override
    {
        // Counted before the answer is given, so a refused close is counted too; Closed goes up
        // only through PrintWindowClose.
        ++CloseQueries;
        *CanClose = AllowClose ? interfaces::WordTrue : interfaces::WordFalse;
        return S_OK;
    }
    interfaces::HRESULT PrintWindowClose(interfaces::IPrintWindow_ver1_0*) noexcept override
    {
        ++Closed;
        return S_OK;
    }

    // Keyed by "type|ID". Values are kept as text in whatever encoding the window used, which is
    // why placement checks decode them first.
    QHash<QString, QString> Store;
    QStringList Log;
    // Tests switch this between two close() calls to play a user who first refuses and then
    // agrees.
    bool AllowClose = true;
    int CloseQueries = 0;
    int Closed = 0;
    int UninitialisedOut = 0;
};

// Gives each test a fresh client, main object and form set. Windows are local to the test bodies,
// so they are released before TearDown drops the objects they were made from.
class PrintWindowObjectTest : public printtest::PrintEngineTest
{
protected:
    void SetUp() override
    {
        printtest::PrintEngineTest::SetUp();
        feedBack = core::NewIntf<PwFeedBack>();
        // Every symbol asked for gets a definition under its upper-case name, so tests can make
        // forms such as "A" and "B" without registering them first.
        feedBack->Definitions = [](const QString& symbol) {
            return pmtest::Definition(symbol.toUpper(), QStringLiteral("1"), {QStringLiteral("NAZWISKO")});
        };
        main = core::NewIntf<print::TMain_ver1_2>();
        // The client is attached before the set is made and before any form or window exists, so
        // that definitions and stored data are there when first asked for.
        main->SetFeedBack(pmtest::AsCallBack(feedBack.Get()));
        set = platform::IntfPtr<interfaces::ISetForms_ver1_2>::Adopt(main->NewSetForms_ver1_2());
    }
    void TearDown() override
    {
        // Checked here so that each test on this fixture covers the rule for out variants,
        // whatever else it looks at.
        EXPECT_EQ(feedBack->UninitialisedOut, 0);
        // Released from the set up to the main object and last the client, the reverse of SetUp,
        // so the client outlives the fixture's hold on what may call it.
        set = nullptr;
        main = nullptr;
        feedBack = nullptr;
        // These settings are shared beyond a single window: bounds or a parent left by one test
        // would otherwise be found by the next.
        print::PrintFormSettings() = print::TPrintFormSettings{};
        printtest::PrintEngineTest::TearDown();
    }
    // Makes a form in the shared set and titles it. The result can be null, so tests that depend
    // on the form assert it before going on.
    platform::IntfPtr<interfaces::IForm_ver1_1> NewForm(const QString& symbol, const QString& title)
    {
        const core::TAutoVariantHolder value{platform::Variant(symbol)};
        auto form = platform::IntfPtr<interfaces::IForm_ver1_1>::Adopt(set->NewForm(value.Get()));
        const core::TAutoVariantHolder t{platform::Variant(title)};
        if (form)
            form->Set_Title(t.Get());
        return form;
    }
    platform::IntfPtr<interfaces::IPrintWindow_ver1_3> NewWindow()
    {
        return platform::IntfPtr<interfaces::IPrintWindow_ver1_3>::Adopt(set->NewPrintWindow_ver1_3());
    }
    // Reaches the implementation behind the interface to read PrintForm() and RefCount(). The cast
    // is unchecked, so pass only a non-null window from NewWindow(). The result is a plain
    // reference, valid while the caller still holds the window.
    static print::TPrintWindowObject& Object(interfaces::IPrintWindow_ver1_3* w)
    {
        return *static_cast<print::TFormPrintWindow_ver1_1*>(w);
    }
    // Puts a placement where LoadData will look for type 3 and ID PrintWindow, hex-encoded as the
    // window itself writes it. Call it before Show, which applies the placement.
    void SeedPlacement(const QString& text)
    {
        feedBack->Store.insert(QStringLiteral("3|PrintWindow"), QString::fromLatin1(core::StrToUTF8Hex(text)));
    }

    platform::IntfPtr<PwFeedBack> feedBack;
    platform::IntfPtr<print::TMain_ver1_2> main;
    platform::IntfPtr<interfaces::ISetForms_ver1_2> set;
};

} // namespace

TEST_F(PrintWindowObjectTest, ModeFourWithoutAParentIsAnOrdinaryWindowThatPrintsNothing)
{
    auto form = NewForm(QStringLiteral("A"), QStringLiteral("Dokument A"));
    ASSERT_NE(form, nullptr);
    auto window = NewWindow();
    ASSERT_EQ(window->Set_ShowMode(4), S_OK);
    // Starts at a value that is no mode, so a getter that succeeds without writing would fail the
    // next check.
    int32_t mode = -1;
    EXPECT_EQ(window->Get_ShowMode(&mode), S_OK);
    // Without a parent handle the mode reads back as 0 at once, before Show. Mode 2 differs: it
    // still reads 2 with a handle that names no window.
    EXPECT_EQ(mode, 0);
    ASSERT_EQ(window->Show(), S_OK);
    print::TPrintForm* shown = Object(window.Get()).PrintForm();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(shown->IsCancel());
    EXPECT_EQ(ui.CountOf(QStringLiteral("SaveFileDialog")), 0);
}

// Paints of the preview and of its page panels: whether a page panel stood shown when
// the preview painted its first frame, and how often each was drawn.
class PwPaints : public QObject
{
public:
    int PreviewPaints = 0;
    int PanelPaints = 0;
    bool FirstFrameHadPage = false;

protected:
    // Installed on the application, so it sees the events of all its widgets before they handle
    // them. It returns false on every path, since true would swallow the paint it is meant to
    // count.
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() != QEvent::Paint)
            return false;
        if (auto* preview = dynamic_cast<print::TVKD2VCLCustomPrintDocumentViewer*>(Watched)) {
            // The post-increment lets only the first paint look at the panels. With no panel, or
            // none visible, at that moment FirstFrameHadPage stays false for good, even if a page
            // appears in the second frame.
            if (PreviewPaints++ == 0)
                for (int i = 0; i < preview->PagePanels().Count(); ++i)
                    FirstFrameHadPage = FirstFrameHadPage || preview->PagePanels().GetItems(i)->isVisible();
        } else if (dynamic_cast<print::TVKD2VCLCustomPagePanel*>(Watched)) {
            ++PanelPaints;
        }
        return false;
    }
};

TEST_F(PrintWindowObjectTest, TheFirstFrameShowsTheFormDrawnOnceAndActivationDrawsItNoMore)
{
    ASSERT_NE(NewForm(QStringLiteral("A"), QStringLiteral("Dokument A")), nullptr);
    PwPaints paints;
    // Must come before Show, or the first frame could be painted uncounted.
    qApp->installEventFilter(&paints);
    auto window = NewWindow();
    ASSERT_EQ(window->Show(), S_OK);
    print::TPrintForm* shown = Object(window.Get()).PrintForm();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return paints.PanelPaints > 0; }));
    EXPECT_TRUE(paints.FirstFrameHadPage) << "the page is laid out before the first frame, not 50 ms after it";
    // The user comes to the window: it is the active one, and all it had to show is shown.
    shown->activateWindow();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return shown->isActiveWindow(); }));
    // Delivers any repaint that activation has queued. Without this the exact counts below could
    // pass merely because a second paint was still waiting.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.PanelPaints, 1);
    EXPECT_EQ(paints.PreviewPaints, 1);
    // Coming back from another window refreshes the preview as every activation did.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return other.isActiveWindow(); }));
    shown->activateWindow();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return shown->isActiveWindow(); }));
    // Asks for more than one paint, not an exact number, because only the refresh itself matters
    // here.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return paints.PreviewPaints > 1; }));
    qApp->removeEventFilter(&paints);
}

TEST_F(PrintWindowObjectTest, TheStoredPlacementGivesBoundsOrTheMaximisedState)
{
    SeedPlacement(QStringLiteral("left=10,top=20,width=800,height=700,state=0"));
    auto window = NewWindow();
    ASSERT_EQ(window->Show(), S_OK);
    print::TPrintForm* form = Object(window.Get()).PrintForm();
    ASSERT_NE(form, nullptr);
    // The size is compared through geometry(), which leaves out the window frame, so 800 by 700 is
    // the area inside it.
    EXPECT_EQ(form->geometry().size(), QSize(800, 700));
    EXPECT_EQ(print::PrintFormSettings().Left, 10);
    EXPECT_EQ(print::PrintFormSettings().Top, 20);
    // Saving in mode 0 writes the golden text: the window's own values, in this order.
    // (the user moves the window by its frame and sizes it)
    form->move(30, 40);
    // move() places the frame while resize() sets the area inside it. The saved text mixes the two
    // in the same way: left=30 and top=40 from the frame, 700 by 650 from the inner size.
    form->resize(700, 650);
    // Writes through the client's SaveData under the seeded key, so the text read next is the
    // window's own and no longer the seed.
    form->PrinterFrame->SaveAllSettings();
    EXPECT_EQ(core::UTF8HexToStr(feedBack->Store.value(QStringLiteral("3|PrintWindow")).toLatin1()),
              u"left=30,top=40,width=700,height=650,state=0");
    // Ends the first window before new text is seeded, so the next case starts from its own load.
    // The form pointer must not be used after this.
    window = nullptr;

    SeedPlacement(QStringLiteral("left=10,top=20,width=800,height=600,state=2"));
    auto maximised = NewWindow();
    ASSERT_EQ(maximised->Show(), S_OK);
    EXPECT_TRUE(Object(maximised.Get()).PrintForm()->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(print::PrintFormSettings().Width, 0); // the stored bounds are not taken
    maximised = nullptr;

    // Values that do not read are 0; a state outside 0..2 is 0.
    SeedPlacement(QStringLiteral("left=x,top=20,width=800,height=600,state=7"));
    auto odd = NewWindow();
    ASSERT_EQ(odd->Show(), S_OK);
    EXPECT_EQ(print::PrintFormSettings().WindowState, 0);
    EXPECT_EQ(print::PrintFormSettings().Left, 0);
}

// The stored text read, applied on screens the test lays out and written back as the
// window stands: bounds of state 0 kept where a screen shows them, otherwise brought
// onto the nearest screen; state 2 maximised over the designed size centred on the
// primary screen (the first area).
TEST_F(PrintWindowObjectTest, TheStoredPlacementOnInjectedScreensIsWrittenBackAsTheWindowStands)
{
    const QList<QRect> one{QRect(0, 0, 1280, 1024)};
    // The two areas touch at x = 1280 and end at x = 3200, the limit used for windows that lie too
    // far right.
    const QList<QRect> two{QRect(0, 0, 1280, 1024), QRect(1280, 0, 1920, 1080)};
    const QList<QRect> primaryOnTheRight{QRect(1920, 0, 1280, 1024), QRect(0, 0, 1920, 1080)};
    // "Partly off" shows 200 by 180 pixels at 3000,900 on the second screen, so it stays. With
    // that screen gone, left=1500 becomes 1280 - 760 = 520 and top=100 stands. A window at
    // 3600,2000 touches neither screen and goes to 3200 - 760 = 2440 and 1080 - 640 = 440. The
    // maximised rows drop their stored bounds and centre 695 by 620: (1280 - 695) / 2 gives 292,
    // (1024 - 620) / 2 gives 202, and a primary screen starting at 1920 makes left 2212.
    const struct
    {
        const char* Name;
        // Order matters: the first rectangle is taken as the primary screen even when it lies to
        // the right of the other.
        QList<QRect> Screens;
        const char* Stored;
        const char* Written;
        bool Maximised;
    } cases[] = {
        {"bounds on the only screen", one, "left=100,top=50,width=760,height=640,state=0",
         "left=100,top=50,width=760,height=640,state=0", false},
        {"bounds on the second screen", two, "left=1500,top=100,width=760,height=640,state=0",
         "left=1500,top=100,width=760,height=640,state=0", false},
        {"partly off the screens stays", two, "left=3000,top=900,width=760,height=640,state=0",
         "left=3000,top=900,width=760,height=640,state=0", false},
        {"second screen gone", one, "left=1500,top=100,width=760,height=640,state=0",
         "left=520,top=100,width=760,height=640,state=0", false},
        {"past the right of both", two, "left=3600,top=2000,width=760,height=640,state=0",
         "left=2440,top=440,width=760,height=640,state=0", false},
        {"above and left of both", two, "left=-2000,top=-900,width=760,height=640,state=0",
         "left=0,top=0,width=760,height=640,state=0", false},
        {"nothing stored: centred", one, "", "left=292,top=202,width=695,height=620,state=0", false},
        {"maximised on one screen", one, "left=10,top=20,width=800,height=600,state=2",
         "left=292,top=202,width=695,height=620,state=2", true},
        {"maximised, primary on the right", primaryOnTheRight, "left=10,top=20,width=800,height=600,state=2",
         "left=2212,top=202,width=695,height=620,state=2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Replaces the real screens for one turn of the loop. It is declared before the window, so
        // it is still in place while the window is shown, saved and finally released.
        const platform::ScopedService<print::PrintFormScreensService> screens([areas = c.Screens] { return areas; });
        SeedPlacement(QString::fromLatin1(c.Stored));
        auto window = NewWindow();
        ASSERT_EQ(window->Show(), S_OK);
        print::TPrintForm* form = Object(window.Get()).PrintForm();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(bool(form->windowState() & Qt::WindowMaximized), c.Maximised);
        form->PrinterFrame->SaveAllSettings();
        EXPECT_EQ(core::UTF8HexToStr(feedBack->Store.value(QStringLiteral("3|PrintWindow")).toLatin1()).toStdString(),
                  c.Written);
    }
}

TEST_F(PrintWindowObjectTest, UnknownDefaultActionIsKeptButNotApplied)
{
    auto window = NewWindow();
    // Set before Show, so the value has to be kept by the object and handed to the frame once that
    // exists.
    ASSERT_EQ(window->Set_DefaultAction(1), S_OK);
    ASSERT_EQ(window->Show(), S_OK);
    print::TVKD2VCLCustomPrinterFrame* frame = Object(window.Get()).PrintForm()->PrinterFrame;
    EXPECT_EQ(frame->DefaultPrintAction(), interfaces::dpa_CreatePDF);
    ASSERT_EQ(window->Set_DefaultAction(5), S_OK);
    int32_t action = 0;
    EXPECT_EQ(window->Get_DefaultAction(&action), S_OK);
    EXPECT_EQ(action, 5);
    // The getter returns 5 while the frame keeps the action from value 1: an unknown number is
    // remembered for the client but never replaces a working choice.
    EXPECT_EQ(frame->DefaultPrintAction(), interfaces::dpa_CreatePDF);
    // With the window already open, the folder reaches the frame at once and needs no second Show.
    window->Set_PDFDir(u"/tmp/pdfy");
    EXPECT_EQ(frame->PDFDir(), QStringLiteral("/tmp/pdfy"));
}

TEST_F(PrintWindowObjectTest, ARefusedCloseKeepsTheWindowAndTheCount)
{
    auto window = NewWindow();
    ASSERT_EQ(window->Show(), S_OK);
    // QPointer turns null when the form is destroyed, which lets the test tell a hidden window
    // from a deleted one.
    QPointer<print::TPrintForm> form = Object(window.Get()).PrintForm();
    const int32_t count = Object(window.Get()).RefCount();
    feedBack->AllowClose = false;
    form->close();
    // Carries out pending deferred deletes at once. If the refused close had still scheduled one,
    // the form would be gone at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(feedBack->CloseQueries, 1);
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(form->isVisible());
    // A refusal must not leave behind the reference that an accepted close takes, or the object
    // would outlive its client's last release.
    EXPECT_EQ(Object(window.Get()).RefCount(), count);

    feedBack->AllowClose = true;
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(feedBack->Closed, 1);
    EXPECT_EQ(Object(window.Get()).PrintForm(), nullptr);
    // The reference taken by the accepted close is given back once the form is destroyed, so the
    // count returns to what it was with the window open.
    EXPECT_EQ(Object(window.Get()).RefCount(), count);
}

TEST_F(PrintWindowObjectTest, TheSelectedFormWaitsForTheWindow)
{
    auto a = NewForm(QStringLiteral("A"), QStringLiteral("Dokument A"));
    auto b = NewForm(QStringLiteral("B"), QStringLiteral("Dokument B"));
    ASSERT_NE(b, nullptr);
    auto window = NewWindow();
    // Starts at a real form so that the null expected below must have been written by the getter.
    // No reference is taken here, so none is released.
    interfaces::IForm_ver1_1* selected = a.Get();
    EXPECT_EQ(window->Get_Selectedform(&selected), S_OK);
    EXPECT_EQ(selected, nullptr);
    // No window exists yet; the object holds the choice and applies it when Show creates one.
    ASSERT_EQ(window->Set_Selectedform(b.Get()), S_OK);
    ASSERT_EQ(window->Show(), S_OK);
    EXPECT_EQ(window->Get_Selectedform(&selected), S_OK);
    EXPECT_EQ(selected, b.Get());
    // The getter hands out a reference of its own, which the caller has to release, or form B
    // would never be freed.
    if (selected)
        selected->_Release();
    ASSERT_EQ(window->Set_Selectedform(nullptr), S_OK);
    EXPECT_EQ(window->Get_Selectedform(&selected), S_OK);
    EXPECT_EQ(selected, nullptr);
}

TEST_F(PrintWindowObjectTest, ModeFourWritesThePdfAndSavesNoPlacement)
{
    auto form = NewForm(QStringLiteral("A"), QStringLiteral("Dokument A"));
    ASSERT_NE(form, nullptr);
    // Has to be in the store before Show, since the whole mode 4 run takes place inside that call.
    feedBack->Store.insert(QStringLiteral("0|ProfileList"),
                           QString::fromLatin1(core::StrToUTF8Hex(QStringLiteral("SelectID=WPPDFPrinter\r\n"))));
    const QString folder = Path(QStringLiteral("pdf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    auto window = NewWindow();
    const core::TAutoVariantHolder title{platform::Variant(QStringLiteral("Dokument A"))};
    window->Set_PrintTitle(title.Get());
    window->Set_DefaultAction(1);
    // utf16() points into folder's own buffer, so folder must stay alive and unchanged during the
    // call.
    window->Set_PDFDir(reinterpret_cast<const char16_t*>(folder.utf16()));
    QWidget parent;
    // Forces a native window into being. With its handle as parent, mode 4 takes effect and does
    // not fall back to mode 0.
    parent.winId();
    window->Set_ParentWindowHandle(intptr_t(parent.winId()));
    window->Set_ShowMode(4);
    // Taken before Show, because the form is created, closed and destroyed within it and the count
    // must come out even.
    const int32_t count = Object(window.Get()).RefCount();
    ASSERT_EQ(window->Show(), S_OK);
    // The window Show destroyed is told to the client, and the reference its accepted
    // close took goes with it (else the object, its set and the main object stay).
    EXPECT_EQ(feedBack->CloseQueries, 1);
    EXPECT_EQ(feedBack->Closed, 1);
    EXPECT_EQ(Object(window.Get()).RefCount(), count);
    // Starts at the opposite of the expected answer, so a getter that leaves it alone is noticed.
    interfaces::WordBool cancel = interfaces::WordTrue;
    EXPECT_EQ(window->Get_IsCancel(&cancel), S_OK);
    EXPECT_EQ(cancel, interfaces::WordFalse);
    EXPECT_EQ(Object(window.Get()).PrintForm(), nullptr); // destroyed after the run
    const QStringList files = QDir(folder).entryList(QDir::Files);
    // The folder was made for this test, so exactly one file means one run wrote one document.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.front().endsWith(QStringLiteral(".PDF"), Qt::CaseInsensitive));
    EXPECT_FALSE(feedBack->Log.contains(QStringLiteral("save 3|PrintWindow")));
}

// A modal window closed with "Zamknij" frees itself as its loop ends (as QDialog::exec
// does with a window that deletes itself on close): the client still learns that it was
// cancelled, not that it printed.
TEST_F(PrintWindowObjectTest, AModalWindowClosedWithoutPrintingIsCancelled)
{
    auto form = NewForm(QStringLiteral("A"), QStringLiteral("Dokument A"));
    ASSERT_NE(form, nullptr);
    auto window = NewWindow();
    QWidget parent;
    window->Set_ParentWindowHandle(intptr_t(parent.winId()));
    window->Set_ShowMode(1);
    bool closed = false;
    // Stands in for the modal loop: it runs while Show is still on the stack, closes the form and
    // destroys it there. Show must therefore not touch the form when this returns, and neither may
    // the code after the delete below.
    ui.ModalAnswers << [&closed](QDialog* Dialog) {
        auto* shown = qobject_cast<print::TPrintForm*>(Dialog);
        if (shown)
            closed = shown->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return int(QDialog::Rejected);
    };
    ASSERT_EQ(window->Show(), S_OK);
    EXPECT_TRUE(closed);
    EXPECT_EQ(Object(window.Get()).PrintForm(), nullptr) << "the window freed itself";
    interfaces::WordBool cancel = interfaces::WordFalse;
    EXPECT_EQ(window->Get_IsCancel(&cancel), S_OK);
    EXPECT_EQ(cancel, interfaces::WordTrue);
}

// Works without the fixture, on the version 1.0 interfaces and with no client attached, so the
// definition of "A" is registered by hand.
TEST(PrintWindowObjectV10Test, AVersionOneClientClosingThenReleasingTouchesNoFreedWindow)
{
    auto main = core::NewIntf<print::TMain_ver1_0>();
    pmtest::Register(*static_cast<interfaces::IMain_ver1_0*>(main.Get()),
                     pmtest::Definition(QStringLiteral("A"), QStringLiteral("1"), {QStringLiteral("NAZWISKO")}));
    auto set = platform::IntfPtr<interfaces::ISetForms_ver1_0>::Adopt(main->NewSetForms());
    auto window = platform::IntfPtr<interfaces::IPrintWindow_ver1_0>::Adopt(set->NewPrintWindow());
    ASSERT_EQ(window->Show(interfaces::WordFalse), S_OK);
    // A plain reference that holds nothing: it can be used only until window is released at the
    // end of the test.
    auto& object = *static_cast<print::TFormPrintWindow_ver1_0*>(window.Get());
    QPointer<print::TPrintForm> form = object.PrintForm();
    ASSERT_FALSE(form.isNull());
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(object.PrintForm(), nullptr);
    // A later call makes a new window; the release frees it with the object.
    const core::TAutoVariantHolder title{platform::Variant(QStringLiteral("T"))};
    EXPECT_EQ(window->Set_PrintTitle(title.Get()), S_OK);
    // Released while the set and the main object are still alive, so the new form goes first,
    // together with its owner.
    window = nullptr;
}

TEST_F(PrintWindowObjectTest, ModeTwoEmbedsTheWindowInTheClientsPanelAndClosesOnlyItself)
{
    auto form = NewForm(QStringLiteral("A"), QStringLiteral("Dokument A"));
    // The client's window with a panel of its own native window, which it hands over.
    QWidget client;
    client.resize(900, 700);
    auto* panel = new QWidget(&client);
    // The panel sits at 20,30 in the client, so a form placed in the client's coordinates would
    // not pass the check for 0,0.
    panel->setGeometry(20, 30, 820, 640);
    // Asking for winId() gives the panel a native window, which the look-up by handle depends on.
    const intptr_t handle = intptr_t(panel->winId());
    client.show();
    auto window = NewWindow();
    window->Set_ParentWindowHandle(handle);
    window->Set_ShowMode(2);
    ASSERT_EQ(window->Show(), S_OK);
    QPointer<print::TPrintForm> shown = Object(window.Get()).PrintForm();
    ASSERT_FALSE(shown.isNull());
    // A borderless child at 0,0 of the panel: no window of its own, no frame.
    EXPECT_EQ(shown->parentWidget(), panel);
    EXPECT_FALSE(shown->isWindow());
    EXPECT_FALSE(shown->windowFlags() & Qt::Window);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->pos(), QPoint(0, 0));
    EXPECT_EQ(shown->size(), panel->size());
    // Applying the settings stores no placement in mode 2.
    shown->PrinterFrame->SaveAllSettings();
    EXPECT_FALSE(feedBack->Log.contains(QStringLiteral("save 3|PrintWindow")));
    // "Zamknij" closes the print window, never the client's window around it.
    shown->PrinterFrame->b_Cancel->click();
    // The click only schedules the form's deletion; this completes it so that the pointer and the
    // client's Closed count can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(client.isVisible());
    EXPECT_EQ(feedBack->Closed, 1);
    EXPECT_EQ(Object(window.Get()).PrintForm(), nullptr);
}

TEST_F(PrintWindowObjectTest, ModeTwoOverAHandleThatIsNotOursIsAnOrdinaryWindow)
{
    // A number that names no window of this program (another program's window).
    QWidget plain; // a widget without a native window of its own is no target either
    // The second value is the address of a widget, not a window handle, so it must find nothing
    // although the widget exists.
    for (const intptr_t handle : {intptr_t(0x7ff00123), intptr_t(&plain)}) {
        SCOPED_TRACE(handle);
        auto window = NewWindow();
        window->Set_ParentWindowHandle(handle);
        window->Set_ShowMode(2);
        int32_t mode = -1;
        EXPECT_EQ(window->Get_ShowMode(&mode), S_OK);
        // The requested mode is kept; only the way the window is shown falls back to an ordinary
        // one.
        EXPECT_EQ(mode, 2);
        ASSERT_EQ(window->Show(), S_OK);
        print::TPrintForm* shown = Object(window.Get()).PrintForm();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isWindow());
        EXPECT_EQ(shown->parentWidget(), nullptr);
        EXPECT_TRUE(shown->isVisible());
    }
    // internalWinId() reports the handle without creating one, whereas winId() would create it and
    // spoil the check.
    EXPECT_EQ(plain.internalWinId(), WId(0)); // the look-up made no native window
}

TEST_F(PrintWindowObjectTest, ClosingTheClientsWindowTakesTheEmbeddedWindowAlong)
{
    auto form = NewForm(QStringLiteral("A"), QStringLiteral("Dokument A"));
    // Owned by pointer so the test can destroy the client at a chosen point, in the middle of the
    // window's life.
    auto client = std::make_unique<QWidget>();
    client->resize(800, 650);
    client->show();
    auto window = NewWindow();
    window->Set_ParentWindowHandle(intptr_t(client->winId()));
    window->Set_ShowMode(2);
    ASSERT_EQ(window->Show(), S_OK);
    QPointer<print::TPrintForm> shown = Object(window.Get()).PrintForm();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown->parentWidget(), client.get());
    const int32_t count = Object(window.Get()).RefCount();
    // Deleting the client deletes its child widgets directly, so the embedded form goes without
    // close() and no deferred delete has to be sent. The object must still notice, clear its
    // pointer, tell the client and balance its count.
    client.reset();
    // The creation settings forget the window that went (a print window made next
    // must not take a freed owner).
    EXPECT_EQ(print::PrintFormSettings().ParentWindow, nullptr);
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(Object(window.Get()).PrintForm(), nullptr);
    EXPECT_EQ(feedBack->Closed, 1);
    EXPECT_EQ(Object(window.Get()).RefCount(), count);
    // A later Show makes a new window; the handle no longer names one: ordinary.
    ASSERT_EQ(window->Show(), S_OK);
    ASSERT_NE(Object(window.Get()).PrintForm(), nullptr);
    EXPECT_TRUE(Object(window.Get()).PrintForm()->isWindow());
}

TEST_F(PrintWindowObjectTest, ThePlacementIsSavedOnlyInModesZeroAndOne)
{
    auto form = NewForm(QStringLiteral("A"), QStringLiteral("Dokument A"));
    QWidget client;
    client.resize(900, 700);
    client.show();
    const struct
    {
        // The parent handle is set for all four modes, so a difference in saving comes from the
        // mode and not from a missing parent.
        int Mode;
        bool Saved;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mode);
        // The log is shared by all cases; without this a save from mode 0 would count for modes 2
        // and 3.
        feedBack->Log.clear();
        auto window = NewWindow();
        window->Set_ParentWindowHandle(intptr_t(client.winId()));
        window->Set_ShowMode(c.Mode);
        // "Akceptuj" applies the settings: in the modal run from inside it.
        ui.ModalAnswers.append([](QDialog* dialog) {
            // Pressed while the modal run is in progress, since by the time Show returns the form
            // may already be gone.
            qobject_cast<print::TPrintForm*>(dialog)->PrinterFrame->b_Apply->click();
            return int(QDialog::Rejected);
        });
        ASSERT_EQ(window->Show(), S_OK);
        // If Show leaves a window standing, the button is pressed here. The queue is cleared
        // first, so that an answer no modal run used cannot serve a later case.
        if (print::TPrintForm* shown = Object(window.Get()).PrintForm()) {
            ui.ModalAnswers.clear();
            shown->PrinterFrame->b_Apply->click();
        }
        EXPECT_EQ(feedBack->Log.contains(QStringLiteral("save 3|PrintWindow")), c.Saved)
            << feedBack->Log.join(u',').toStdString();
        // Shows that the button did apply the settings in modes 2 and 3, so a missing placement
        // there is a choice and not a click without effect.
        EXPECT_TRUE(feedBack->Log.contains(QStringLiteral("save 0|ProfileList"))); // the rest is applied
    }
}
