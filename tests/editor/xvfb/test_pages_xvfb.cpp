// The sample form PDR-1 in the editor on a real display: its definition read from the
// module, its data an engine document with the example return typed in, each page
// built by its drawer and painted in a graphics view, one screenshot per page.

#ifdef FZ_FORM_MODULE_DIR

#include "calc/document/tecla3document.h"
#include "core/files/fileutils.h"
#include "core/xml/simplexml.h"
#include "editor/classes/dokument.h"
#include "editor/classes/fieldeditor.h"
#include "editor/classes/navtree.h"
#include "editor/classes/pagesviewer.h"
#include "editor/classes/panels.h"
#include "editor/startup.h"
#include "editor/windows/calendarform.h"
#include "editor/windows/fieldwindows.h"
#include "model/newer/documentdata.h"
#include "model/newer/xmlloader.h"
#include "model/startup.h"
#include "modules/moduleunit.h"
#include "modules/tecla3dll.h"
#include "platform/os/library.h"
#include "platform/runtime/stringlist.h"
#include "samples/showform/exampledocument.h"
#include "tests/support/engine_environment.h"
#include "tests/support/recording_ui.h"
#include "tests/support/screenshots.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace editor;
using platform::IntfPtr;

namespace {

// Joins a real form module, an engine document filled from it and the editor's drawers, and checks
// the outcome through object state, sampled pixels and saved pictures. The environment brings
// engine and model up once for the run. For each test the fixture then loads the module, parses
// its definition, types the example in and wraps the engine in the data object that the pages
// read. A test gives definition and data to a document, shows it, and maps field rectangles
// through page and scene to the viewport, where it samples pixels or sends mouse events.
class PagesModelEnvironment : public testsupport::EngineEnvironment
{
public:
    void SetUp() override
    {
        EngineEnvironment::SetUp();
        // The model starts on top of the engine environment, so TearDown stops it first.
        model::StartUpModel();
    }
    void TearDown() override
    {
        model::ShutDownModel();
        EngineEnvironment::TearDown();
    }
};

// GoogleTest takes ownership of the environment and must know it before RUN_ALL_TESTS; the
// initialiser of a namespace-scope variable runs early enough. The pointer itself is needed only
// to hold the call.
const auto* const g_pagesEnvironment = ::testing::AddGlobalTestEnvironment(new PagesModelEnvironment);

// Each test has its own adapter and engine document, so the tests that toggle a switch or type a
// wrong PESEL leave nothing behind in the next one's data.
class Pdr1OnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp skips the test body but not TearDown, which therefore has to
        // cope with pointers that were never set.
        ASSERT_TRUE(copies.isValid());
        // The folder is allowed before the adapter is activated, because activation is the step
        // that needs the library in it.
        platform::SetAllowedLibraryFolders(QStringLiteral("forms"), {QStringLiteral(FZ_FORM_MODULE_DIR)});
        core::SetTempFolder(copies.path());
        modules::StartUpModules();
        StartUpEditor();
        adapter = core::New<modules::TTecla3DLL>();
        adapter->SetLibFileName(QStringLiteral(FZ_FORM_MODULE_DIR "/PDR1.Q3M"));
        // The definition with its pictures inside, as the module writes it.
        adapter->SetMode(interfaces::f3m_VKD5);
        // File name and mode are set before activation, and the XML is asked for after it.
        adapter->SetActive(true);
        const QString text = adapter->GetXML();
        IntfPtr<core::ITarn2LIBSimpleXMLParser> parser =
            core::NewIntf<core::ITarn2LIBSimpleXMLParser, core::TTarn2LIBSimpleXMLParser>(QString(), true, true);
        model::TVKD5XMLLoader loader(parser);
        platform::TStringList lines;
        lines.SetText(text);
        loader.LoadFromXML(lines, core::GlobalXMLStructure());
        // The loader is a local of SetUp; the smart pointer in the fixture keeps the definition
        // for the whole test.
        definition = loader.DefinicjaFormularza();
        ASSERT_TRUE(definition);
        QString error;
        engine = showform::TypeIntoEngine(*adapter, showform::ExampleInput(), error);
        // A null result means the example could not be typed in, and the text in error then goes
        // into the failure message.
        ASSERT_TRUE(engine) << error.toStdString();
        // The data object works on this same engine document and not on a separate one: tests
        // change a value through a page and then read the result from engine.
        data = core::New<model::TVKD5DaneDokumentu>(static_cast<interfaces::IFormularzeZUV_Doc*>(engine.Get()),
                                                    definition.Get(), QString());
    }
    void TearDown() override
    {
        // Users are released before what they use: data was built on engine and definition, and
        // engine was filled through the adapter. All four go before the module layer shuts down,
        // since they stem from a library it loaded.
        data = nullptr;
        engine = nullptr;
        definition = nullptr;
        adapter = nullptr;
        ShutDownEditor();
        modules::ShutDownModules();
        // The temporary directory is deleted together with the fixture, after TearDown, so the
        // temp folder setting must stop pointing into it here.
        core::SetTempFolder(QString());
        platform::ResetAllowedLibraryFolders();
    }

    QTemporaryDir copies;
    IntfPtr<modules::TTecla3DLL> adapter;
    IntfPtr<interfaces::IVKD5DefinicjaFormularza> definition;
    IntfPtr<calc::document::TTecla3Fields> engine;
    IntfPtr<model::IVKD5DaneDokumentu> data;
};

// Whether any pixel of the area (view coordinates) is far from white.
bool PagesInked(const QImage& Image, QRect Area)
{
    // Clipping keeps pixel() inside the picture. An area wholly outside it becomes empty, the
    // loops do not run, and the answer is false.
    Area = Area.intersected(Image.rect());
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
    // inclusive comparisons. The limit of 160 means that the views' grey background, 0x80 or 128,
    // counts as ink as well, so a caller has to pass an area that stays on the page.
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if (qGray(Image.pixel(x, y)) < 160)
                return true;
    return false;
}

} // namespace

TEST_F(Pdr1OnScreen, EveryPageIsBuiltAndPaintedWithItsDataLogoAndHeadings)
{
    QGraphicsScene scene;
    // The scene owns root and is declared before the document, so it is destroyed after it; the
    // document's parent item exists as long as the document does.
    auto* root = new QGraphicsRectItem();
    scene.addItem(root);
    TFMDokument document;
    document.ParentControl = root;
    document.SetDefFormularza(definition.Get());
    document.SetDaneDokumentu(data.Get());
    ASSERT_EQ(document.RysownikCount(), 3);

    QGraphicsView view(&scene);
    view.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    view.setBackgroundBrush(QColor(0x80, 0x80, 0x80));
    view.resize(800, 1160);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    double top = 0;
    for (int i = 0; i < document.RysownikCount(); ++i) {
        TFMRysownik* page = document.Rysownik(i);
        page->SetPreciseFitText(true);
        page->setPos(0, top);
        // The width is fixed at 760 and the height follows the page's own proportions: a page
        // twice as high as wide would become 760 by 1520. The next page starts 20 units below.
        page->SetDisplaySize({760, 760 * page->OriginalHeight() / page->OriginalWidth()});
        top += page->sceneBoundingRect().height() + 20;
    }
    for (int i = 0; i < document.RysownikCount(); ++i) {
        SCOPED_TRACE(i + 1);
        TFMRysownik* page = document.Rysownik(i);
        // The margin of 10 on each side takes half of the 20-unit gap, so the scene rectangle ends
        // before the neighbouring page begins.
        view.setSceneRect(page->sceneBoundingRect().adjusted(-10, -10, 10, 10));
        view.centerOn(page);
        QApplication::processEvents();
        // The logo is rasterised off the main thread 50 ms after its first paint.
        QTest::qWait(120);
        // The jobs run on other threads, so their end alone changes nothing on screen. The short
        // wait after it runs the event loop, which a plain sleep would not, and gives the page the
        // chance to take the picture over and repaint.
        WaitForSVGRasterJobs(5000);
        QTest::qWait(50);
        // The second pass runs on the first paint.
        EXPECT_GE(page->BuildPass(), 2);
        EXPECT_GT(page->FieldRectangleCount(), 10);
        const QString file = testsupport::SaveScreenshot(view, QStringLiteral("editor_pdr1_page%1").arg(i + 1));
        ASSERT_FALSE(file.isEmpty());
        // The saved picture is sampled with viewport coordinates below, which holds only while one
        // picture pixel stands for one view pixel.
        const QImage shot(file);

        // The headings and field values are drawn.
        int headings = 0, values = 0;
        for (const TElementEntry& e : page->MainShapeList()) {
            auto* text = dynamic_cast<TMainText*>(e.Shape.Get());
            auto* memo = dynamic_cast<TMemoLabel*>(e.Shape.Get());
            if (!text && !memo)
                continue;
            const QString shown = text ? text->Text() : memo->Text();
            if (shown.isEmpty())
                continue;
            // The shape's rectangle goes from page to scene to viewport. It is then drawn in by
            // one pixel on each side, so that a line running along the edge is not taken for text.
            const QRect where =
                view.mapFromScene(page->mapToScene(e.Shape->AbsoluteRect())).boundingRect().adjusted(1, 1, -1, -1);
            // The form's name must be visible wherever it occurs as a heading. The other texts are
            // only counted, so a single faint or clipped one does not fail the test.
            if (text && shown == QStringLiteral("PDR-1")) {
                EXPECT_TRUE(PagesInked(shot, where)) << "heading";
            }
            if (text && PagesInked(shot, where))
                ++headings;
            if (memo && PagesInked(shot, where))
                ++values;
        }
        // Headings are required on each page, while values, logo and switches are checked on the
        // first page only.
        EXPECT_GT(headings, 10);
        if (i == 0) {
            EXPECT_GT(values, 3);
            // The logo on the first page.
            bool logo = false;
            for (const TElementEntry& e : page->MainShapeList())
                if (dynamic_cast<TMainSVG*>(e.Shape.Get())) {
                    // The flag catches a page without any logo shape, where the loop would
                    // otherwise check nothing and pass.
                    logo = true;
                    const QRect where = view.mapFromScene(page->mapToScene(e.Shape->AbsoluteRect())).boundingRect();
                    EXPECT_TRUE(PagesInked(shot, where.adjusted(2, 2, -2, -2))) << "logo";
                }
            EXPECT_TRUE(logo);
            // Set switches show their cross (drawn by the rectangle: their only shape is
            // the box), cleared ones an empty box.
            int crosses = 0, empty = 0;
            for (int r = 0; r < page->FieldRectangleCount(); ++r) {
                TFieldRectangle* rect = page->GetFieldRectangle(r);
                const auto value = rect->DataField() ? rect->DataField()->GetFieldValue() : nullptr;
                if (!value || value->ValueType() != interfaces::vt_Bool)
                    continue;
                // The sample is an 8 by 8 square in page units around the middle of the box: in a
                // box from 0 to 20 it covers 6 to 14. The outline, which a cleared box has too,
                // stays out of it.
                const QRectF box = rect->DrawerRect;
                const QRect centre =
                    view.mapFromScene(page->mapToScene(QRectF(box.center() - QPointF(4, 4), QSizeF(8, 8))))
                        .boundingRect();
                // The expected state comes from the rectangle's text, the drawn state from the
                // pixels, and the two must agree for each switch.
                const bool set = IsMarkCode(rect->Text());
                EXPECT_EQ(PagesInked(shot, centre), set) << rect->FieldSymbol().toStdString();
                // The conditional yields one of the two counters itself, so the increment acts on
                // that variable. The totals checked after the loop make sure that both kinds were
                // really met.
                ++(set ? crosses : empty);
            }
            EXPECT_EQ(crosses, 2);
            EXPECT_EQ(empty, 2);
        }
    }
}

// The date picker opened over PDR-1's date field in both modes: the viewer and the
// window together as the screen shows them.
TEST_F(Pdr1OnScreen, TheDatePickerOpensUnderTheDateFieldInBothModes)
{
    TFMPagesViewer viewer;
    viewer.setBackgroundBrush(QColor(0x80, 0x80, 0x80));
    viewer.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    viewer.setGeometry(0, 0, 820, 1000);
    TFMDokument* document = viewer.DodajNowyDokument();
    document->SetEditing(true);
    document->SetDefFormularza(definition.Get());
    document->SetDaneDokumentu(data.Get());
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    // The viewport has its final size only once the window is exposed, and the pages are fitted to
    // that size; positions mapped before this call would be stale.
    viewer.Realign();
    QApplication::processEvents();

    TFMRysownik* page = nullptr;
    TFieldRectangle* dateField = nullptr;
    // Both loops test dateField, so the search stops at the first date field and page stays the
    // one that holds it.
    for (int p = 0; p < document->RysownikCount() && !dateField; ++p)
        for (int i = 0; i < document->Rysownik(p)->FieldRectangleCount() && !dateField; ++i) {
            TFieldRectangle* r = document->Rysownik(p)->GetFieldRectangle(i);
            const auto value = r->DataField() ? r->DataField()->GetFieldValue() : nullptr;
            if (value && value->ValueType() == interfaces::vt_Date) {
                dateField = r;
                page = document->Rysownik(p);
            }
        }
    ASSERT_TRUE(dateField) << "PDR-1 has a date field";
    // The vertical margin of 300 leaves room in the view under the field, where the picker is
    // going to open.
    viewer.ensureVisible(QRectF(page->mapToScene(dateField->DrawerRect).boundingRect()), 50, 300);
    QApplication::processEvents();
    // The rectangles are no children of the view yet: a stand-in child marks the field.
    QWidget control(viewer.viewport());
    control.setGeometry(viewer.mapFromScene(page->mapToScene(dateField->DrawerRect)).boundingRect());
    control.show();

    testsupport::RecordingUI ui;
    for (const bool onlyYear : {false, true}) {
        SCOPED_TRACE(onlyYear);
        // One answer is queued per turn, for the ShowCalendarWindow call at the end of the same
        // turn. It captures by reference, and onlyYear lives only for that turn, so an answer must
        // not be left over for a later call.
        ui.ModalAnswers << [&](QDialog* Dialog) {
            Dialog->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(Dialog));
            // Handling events can post new ones, such as layout and paint requests; three rounds
            // let them settle before the position is read.
            for (int i = 0; i < 3; ++i)
                QApplication::processEvents();
            const QRect field(control.mapToGlobal(QPoint(0, 0)), control.size());
            // bottom() is the last pixel row of the field, hence the extra 1. For a field at 100
            // that is 20 high, bottom() is 119 and the picker starts at 123, leaving rows 120 to
            // 122 free.
            EXPECT_EQ(Dialog->pos(), QPoint(field.left(), field.bottom() + 1 + 3)) << "3 pixels under the field";
            // The area begins 60 pixels left of and 120 above the field, measures 400 by 400, and
            // is cut to the viewer so that nothing of the desktop beside it gets in.
            const QRect shown = QRect(viewer.mapToGlobal(QPoint(0, 0)), viewer.size())
                                    .intersected(QRect(field.topLeft() - QPoint(60, 120), QSize(400, 400)));
            // Viewer and picker are separate windows, so the picture is taken from the screen;
            // grabbing either widget would show only that one.
            const QPixmap shot =
                QGuiApplication::primaryScreen()->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height());
            const QString name =
                onlyYear ? QStringLiteral("editor_datepicker_years") : QStringLiteral("editor_datepicker_calendar");
            EXPECT_TRUE(shot.save(QDir(testsupport::ScreenshotFolder()).filePath(name + QStringLiteral(".png"))));
            // Rejecting the dialog stands for a cancelled choice, which the caller sees as false.
            return int(QDialog::Rejected);
        };
        platform::TDateTime date = platform::EncodeDate(2025, 4, 30);
        EXPECT_FALSE(ShowCalendarWindow(&control, date, onlyYear));
    }
}

TEST_F(Pdr1OnScreen, TheViewerShowsThePagesAtTwoScalesAndFramesTheFieldUnderThePointer)
{
    TFMPagesViewer viewer;
    viewer.setBackgroundBrush(QColor(0x80, 0x80, 0x80));
    viewer.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    viewer.resize(820, 1000);
    TFMDokument* document = viewer.DodajNowyDokument();
    document->SetEditing(true);
    document->SetDefFormularza(definition.Get());
    document->SetDaneDokumentu(data.Get());
    ASSERT_EQ(viewer.RysownikCount(), 3);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    viewer.Realign();
    QApplication::processEvents();
    TFMRysownik* first = document->Rysownik(0);
    // At the starting scale a page fills the viewport's width; the 2 pixels allow for rounding.
    EXPECT_NEAR(first->sceneBoundingRect().width(), viewer.viewport()->width(), 2);
    EXPECT_FALSE(testsupport::SaveScreenshot(viewer, QStringLiteral("editor_viewer_scale1")).isEmpty());

    // The pointer over the surname: its rectangle is framed and takes the pointed colour.
    TFieldRectangle* surname = nullptr;
    for (int i = 0; i < first->FieldRectangleCount(); ++i)
        if (first->GetFieldRectangle(i)->FieldSymbol() == QStringLiteral("6"))
            surname = first->GetFieldRectangle(i);
    ASSERT_TRUE(surname);
    const QPoint over = viewer.mapFromScene(first->mapToScene(surname->DrawerRect.center()));
    // The event is sent straight to the viewport with no button held, so hovering is tested
    // without depending on where the real pointer is.
    QMouseEvent move(QEvent::MouseMove, QPointF(over), viewer.viewport()->mapToGlobal(QPointF(over)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewer.viewport(), &move);
    QApplication::processEvents();
    EXPECT_EQ(viewer.HoveredFieldRectangle(), surname);
    EXPECT_TRUE(surname->FrameShown());
    ASSERT_TRUE(surname->FillRect());
    EXPECT_EQ(surname->FillRect()->Fill().Color, 0x3FFFFF00u);
    const QString hovered = testsupport::SaveScreenshot(viewer, QStringLiteral("editor_viewer_hover"));
    ASSERT_FALSE(hovered.isEmpty());
    // The frame's dashes lie on the rectangle's edge, inside the page.
    const QRect edge = viewer.mapFromScene(first->mapToScene(surname->DrawerRect)).boundingRect();
    const QImage shot(hovered);
    int grey = 0;
    // The scan covers the top three rows of the edge and leaves out two pixels at either end,
    // where the side lines of the frame would add to the count.
    for (int y = edge.top(); y <= edge.top() + 2; ++y)
        for (int x = edge.left() + 2; x < edge.right() - 2; ++x) {
            const QRgb p = shot.pixel(x, y);
            // A pixel counts when its channels lie within 24 of blue and its brightness is between
            // 90 and 210. So 150, 150, 140 counts, with a brightness of 148; white is too bright,
            // and 255, 255, 191 is too strongly tinted. Dashes leave gaps, so only a modest number
            // is asked for.
            if (qAbs(qRed(p) - qBlue(p)) < 24 && qAbs(qGreen(p) - qBlue(p)) < 24 && qGray(p) > 90 && qGray(p) < 210)
                ++grey;
        }
    EXPECT_GT(grey, 10);

    // Half the scale: pages half as wide, centred.
    viewer.SetPageScale(0.5);
    // The new scale is laid out before anything is measured.
    viewer.Realign();
    QApplication::processEvents();
    EXPECT_NEAR(first->sceneBoundingRect().width(), viewer.viewport()->width() / 2.0, 2);
    // With a viewport 800 wide the page is 400 wide and starts at 200 when centred. The limit is
    // 160, which a page left at the edge would miss.
    EXPECT_GT(first->sceneBoundingRect().left(), viewer.viewport()->width() / 5.0);
    EXPECT_FALSE(testsupport::SaveScreenshot(viewer, QStringLiteral("editor_viewer_scale05")).isEmpty());
}

// The main road: a click on "wspólnie z małżonkiem" of "Sposób opodatkowania" and then
// Space on it; the scale tax follows the module's rule (joint: twice the tax of half the
// base) through the engine document each time, and its field on the page shows it.
TEST_F(Pdr1OnScreen, ASwitchToggledByMouseAndSpaceIsSavedRecalculatedAndShown)
{
    TFMPagesViewer viewer;
    viewer.resize(820, 1000);
    TFMDokument* document = viewer.DodajNowyDokument();
    document->SetEditing(true);
    document->SetDefFormularza(definition.Get());
    document->SetDaneDokumentu(data.Get());
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    viewer.Realign();
    QApplication::processEvents();

    // Reads the field from the engine, not from the page, by turning its formatted text back into
    // a number: spaces and no-break spaces go, a comma or middle dot becomes a point, so "10
    // 837,20" gives 10837.20. A missing field fails the test and yields 0.
    auto fieldNumber = [&](const QString& Symbol) -> platform::Extended {
        IntfPtr<interfaces::IFormularzeZUV_DataField> field = engine->DataFieldBySymbol(Symbol, false, 0);
        EXPECT_TRUE(field) << Symbol.toStdString();
        QString text = field ? field->GetValueAsText() : QString();
        text.remove(QChar(0x00A0)).remove(u' ').replace(QChar(0x00B7), u'.').replace(u',', u'.');
        return text.toDouble();
    };
    auto scaleTaxOf = [](platform::Extended baseZloty, bool joint) {
        // Amounts are compared as whole grosze. Adding one half before the cut rounds to the
        // nearest, so a value held as 12.3399999 still becomes 1234; this works for amounts that
        // are not negative.
        const int64_t base = int64_t(baseZloty * 100 + 0.5);
        // The sample form's scale, in grosze: 12 % less 3 600 zł up to 120 000 zł, then
        // 10 800 zł and 32 % of the excess.
        auto scale = [](int64_t b) -> int64_t {
            // 120 / 1000 is the 12 %, and the 500 rounds to the nearest grosz. Up to 30 000 zł the
            // reduction eats the whole tax and max keeps it at 0. At 120 000 zł the result is 1
            // 440 000 - 360 000 = 1 080 000, the constant the upper branch starts from, so the
            // scale has no jump.
            if (b <= 12'000'000)
                return std::max<int64_t>((b * 120 + 500) / 1000 - 360'000, 0);
            return 1'080'000 + ((b - 12'000'000) * 320 + 500) / 1000;
        };
        // For a base of 150 310 zł the single tax is 10 800 + 32 % of 30 310 = 20 499,20. Jointly,
        // half the base is 75 155, its tax 9 018,60 - 3 600 = 5 418,60, and twice that is 10
        // 837,20. These are the texts expected on the page below.
        return joint ? 2 * scale(base / 2) : scale(base);
    };
    // The second switch of field 19 and the rectangle of the scale tax.
    TFieldRectangle* joint = nullptr;
    TFieldRectangle* tax = nullptr;
    TFMRysownik* page = nullptr;
    for (int p = 0; p < document->RysownikCount(); ++p) {
        TFMRysownik* drawer = document->Rysownik(p);
        for (int i = 0; i < drawer->FieldRectangleCount(); ++i) {
            TFieldRectangle* r = drawer->GetFieldRectangle(i);
            interfaces::IFormularzeZUV_DataField* f = r->DataField();
            // A rectangle may have no data field, and asking it for a symbol would then
            // dereference null.
            if (!f)
                continue;
            if (f->Symbol() == u"19_2") {
                joint = r;
                page = drawer;
            }
            if (f->Symbol() == u"63")
                tax = r;
        }
    }
    ASSERT_TRUE(joint);
    ASSERT_TRUE(tax);
    TFMRysownik* taxPage = nullptr;
    for (int p = 0; p < document->RysownikCount(); ++p)
        for (int i = 0; i < document->Rysownik(p)->FieldRectangleCount(); ++i)
            if (document->Rysownik(p)->GetFieldRectangle(i) == tax)
                taxPage = document->Rysownik(p);
    ASSERT_TRUE(taxPage);
    // A page refreshes its texts once it has been painted: bring the tax into view.
    auto showTax = [&] {
        viewer.ensureVisible(QRectF(taxPage->mapToScene(tax->DrawerRect).boundingRect()));
        QApplication::processEvents();
        // If the field was already in view, scrolling changes nothing and no paint follows by
        // itself. The explicit repaint makes sure the page is painted, and the events after it let
        // the refreshed texts arrive.
        viewer.viewport()->repaint();
        QApplication::processEvents();
    };
    const platform::Extended base = fieldNumber(QStringLiteral("62"));
    ASSERT_GT(base, 0);
    const platform::Extended individual = fieldNumber(QStringLiteral("63"));
    EXPECT_EQ(int64_t(individual * 100 + 0.5), scaleTaxOf(base, false));
    // With a base of 30 000 zł or less both taxes would be 0, and the toggling below could not be
    // told from doing nothing.
    ASSERT_NE(scaleTaxOf(base, false), scaleTaxOf(base, true)) << "the example must tell the two apart";

    // The mouse: the viewer hands the click to the page, whose switch editor turns it on.
    const QPoint at = viewer.mapFromScene(page->mapToScene(joint->DrawerRect.center()));
    viewer.ensureVisible(QRectF(page->mapToScene(joint->DrawerRect).boundingRect()));
    QApplication::processEvents();
    // The click point is mapped after the scrolling, because ensureVisible can move the page under
    // the viewport.
    const QPoint on = viewer.mapFromScene(page->mapToScene(joint->DrawerRect.center()));
    Q_UNUSED(at);
    QTest::mouseClick(viewer.viewport(), Qt::LeftButton, Qt::NoModifier, on);
    QApplication::processEvents();
    ASSERT_TRUE(page->FieldEditor());
    EXPECT_EQ(page->FieldEditor()->FieldRectangle(), joint);
    // The engine is checked first and the page after it, so a failure shows whether the
    // calculation or the display went wrong.
    EXPECT_EQ(int64_t(fieldNumber(QStringLiteral("63")) * 100 + 0.5), scaleTaxOf(base, true));
    EXPECT_EQ(joint->Text(), u"!!x");
    showTax();
    EXPECT_EQ(tax->Text(), u"10 837,20") << "the page shows the new tax";
    EXPECT_FALSE(testsupport::SaveScreenshot(viewer, QStringLiteral("editor_viewer_toggled")).isEmpty());

    // Space on the open editor turns it off again: the individual tax is back.
    QTest::keyClick(page->FieldEditor()->Layout(), Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(int64_t(fieldNumber(QStringLiteral("63")) * 100 + 0.5), scaleTaxOf(base, false));
    EXPECT_EQ(joint->Text(), QString());
    showTax();
    EXPECT_EQ(tax->Text(), u"20 499,20");

    // An editor open on another page closes when a field is clicked: one editor.
    TFMRysownik* last = document->Rysownik(document->RysownikCount() - 1);
    // The two fields must lie on different pages, or the check would not show one page's editor
    // closing for another's.
    ASSERT_NE(last, page);
    TFieldRectangle* other = nullptr;
    for (int i = 0; i < last->FieldRectangleCount() && !other; ++i)
        if (last->GetFieldRectangle(i)->FieldSymbol() == u"82_1")
            other = last->GetFieldRectangle(i);
    ASSERT_TRUE(other);
    // The switch's editor is closed first, so that the last page holds the only open one when the
    // click comes.
    page->StopEditor(true);
    ASSERT_TRUE(last->StartEditor(other, false, false));
    viewer.ensureVisible(QRectF(page->mapToScene(joint->DrawerRect).boundingRect()));
    QApplication::processEvents();
    QTest::mouseClick(viewer.viewport(), Qt::LeftButton, Qt::NoModifier,
                      viewer.mapFromScene(page->mapToScene(joint->DrawerRect.center())));
    EXPECT_FALSE(last->IsEditing());
    EXPECT_TRUE(page->IsEditing());
}

// Tab's move over three PDR-1 documents in one viewer: within a page (a switch group),
// to a field the page has though no editor opens there yet, past a document's last
// field into the next document, and at the end with and without wrapping.
TEST_F(Pdr1OnScreen, GoToNextEditCrossesPagesAndDocuments)
{
    TFMPagesViewer viewer;
    viewer.resize(820, 1000);
    std::vector<TFMDokument*> documents;
    // The three documents share one definition and one data object, yet each has its own pages and
    // rectangles. The same symbol therefore names three rectangles, and the checks compare
    // rectangles and pages, not symbols alone.
    for (int d = 0; d < 3; ++d) {
        TFMDokument* document = viewer.DodajNowyDokument();
        document->SetEditing(true);
        document->SetDefFormularza(definition.Get());
        document->SetDaneDokumentu(data.Get());
        documents.push_back(document);
    }
    ASSERT_EQ(viewer.RysownikCount(), 9);
    // Returns the first rectangle of the document bound to the symbol, or null if there is none,
    // which the callers assert on or pass to a call that must succeed.
    auto rectOf = [](TFMDokument* Document, const QString& Symbol) -> TFieldRectangle* {
        for (int p = 0; p < Document->RysownikCount(); ++p)
            for (int i = 0; i < Document->Rysownik(p)->FieldRectangleCount(); ++i)
                if (TFieldRectangle* r = Document->Rysownik(p)->GetFieldRectangle(i);
                    r->DataField() && r->DataField()->Symbol() == Symbol)
                    return r;
        return nullptr;
    };
    IntfPtr<interfaces::IFormularzeZUV_DataField> found;
    TFMRysownik* target = nullptr;

    // A switch group: from the first switch to the second on the same page.
    ASSERT_TRUE(viewer.StartEditor(rectOf(documents[0], QStringLiteral("19_1")), false, false));
    // With a null starting rectangle the move begins at the field whose editor is open. The first
    // flag reverses the direction and the second allows wrapping; the field and page reached come
    // back through the last two arguments.
    ASSERT_TRUE(viewer.GoToNextEdit(nullptr, false, false, found, &target));
    EXPECT_EQ(target, documents[0]->Rysownik(0));
    ASSERT_TRUE(viewer.FocusedRysownik());
    EXPECT_EQ(viewer.FocusedRysownik()->FieldEditor()->FieldRectangle(), rectOf(documents[0], QStringLiteral("19_2")));
    // Backward from the second switch: the first again.
    ASSERT_TRUE(viewer.GoToNextEdit(nullptr, true, false, found, &target));
    EXPECT_EQ(viewer.FocusedRysownik()->FieldEditor()->FieldRectangle(), rectOf(documents[0], QStringLiteral("19_1")));

    // From the last field of the second document the move goes to the third's first page.
    TFieldRectangle* last = rectOf(documents[1], QStringLiteral("90"));
    ASSERT_TRUE(last);
    ASSERT_TRUE(viewer.StartEditor(rectOf(documents[1], QStringLiteral("82_2")), false, false));
    EXPECT_FALSE(documents[0]->Rysownik(0)->IsEditing()) << "one editor in the viewer";
    // The starting rectangle is given here, so the move begins at field 90 although the open
    // editor stands on 82_2 of the same page.
    ASSERT_TRUE(viewer.GoToNextEdit(last, false, false, found, &target));
    EXPECT_EQ(target, documents[2]->Rysownik(0));
    EXPECT_EQ(found ? found->Symbol() : QString(), u"1") << "the third document's first field";
    EXPECT_FALSE(documents[1]->Rysownik(2)->IsEditing()) << "the editor left behind is closed";

    // From the last field of the last document: nothing without wrapping, the first
    // document's first page with it.
    ASSERT_TRUE(viewer.StartEditor(rectOf(documents[2], QStringLiteral("82_2")), false, false));
    last = rectOf(documents[2], QStringLiteral("90"));
    // A failed move reports false, clears target and leaves the open editor alone. The same call
    // with wrapping then succeeds from that unchanged position.
    EXPECT_FALSE(viewer.GoToNextEdit(last, false, false, found, &target));
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(viewer.FocusedRysownik(), documents[2]->Rysownik(2)) << "the editor stays";
    ASSERT_TRUE(viewer.GoToNextEdit(last, false, true, found, &target));
    EXPECT_EQ(target, documents[0]->Rysownik(0));
}

// The panels beside PDR-1's PESEL with an invalid number: resting the pointer on the
// field opens its buttons (notes, calculation lock menu) and its error in the info panel.
TEST_F(Pdr1OnScreen, ThePanelsBesideAFieldWithAnInvalidPesel)
{
    IntfPtr<interfaces::IFormularzeZUV_DataField> pesel = engine->DataFieldBySymbol(QStringLiteral("1"), false, 0);
    ASSERT_TRUE(pesel);
    // The weights 1, 3, 7, 9 repeated over the first ten digits give 106, so the check digit would
    // have to be 4, while the number ends in 5.
    pesel->SetInputText(QStringLiteral("85031512345"));
    // A note gives the field its notes button (a text field has no other).
    pesel->SetNotes(QStringLiteral("Sprawdzić z dowodem osobistym"));
    data->Calculate(pesel.Get(), false, false, false, true);
    // The error has to exist in the data before any window is built; otherwise a missing panel
    // later on would say nothing about the panels.
    ASSERT_GT(pesel->ErrorCount(), 0) << "the module checks the PESEL's check digit";
    QWidget window;
    window.resize(820, 700);
    // The viewer is declared after its parent and so destroyed first; it has left the window's
    // children by the time the window deletes what remains.
    TFMPagesViewer viewer(&window);
    viewer.setGeometry(window.rect());
    viewer.setBackgroundBrush(QColor(0x80, 0x80, 0x80));
    viewer.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    TFMDokument* document = viewer.DodajNowyDokument();
    document->SetEditing(true);
    document->SetDefFormularza(definition.Get());
    document->SetDaneDokumentu(data.Get());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    viewer.Realign();
    QApplication::processEvents();
    TFMRysownik* first = document->Rysownik(0);
    TFieldRectangle* rect = nullptr;
    for (int i = 0; i < first->FieldRectangleCount(); ++i)
        if (first->GetFieldRectangle(i)->DataField() && first->GetFieldRectangle(i)->DataField()->Symbol() == u"1")
            rect = first->GetFieldRectangle(i);
    ASSERT_TRUE(rect);
    // The margin of 200 keeps space below the field for the info panel.
    viewer.ensureVisible(QRectF(first->mapToScene(rect->DrawerRect).boundingRect()), 50, 200);
    QApplication::processEvents();
    const QPoint over = viewer.mapFromScene(first->mapToScene(rect->DrawerRect.center()));
    QMouseEvent move(QEvent::MouseMove, QPointF(over), viewer.viewport()->mapToGlobal(QPointF(over)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewer.viewport(), &move);
    QApplication::processEvents();
    ASSERT_EQ(viewer.HoveredFieldRectangle(), rect);
    EXPECT_TRUE(rect->HasInfo());
    EXPECT_EQ(rect->InfoPanel(), nullptr) << "not before the pointer rested 350 ms";
    // Half a second is longer than the 350 ms the pointer has to rest, and the wait runs the event
    // loop, so the delay can expire in it.
    QTest::qWait(500);
    ASSERT_NE(rect->InfoPanel(), nullptr);
    ASSERT_NE(rect->ButtonsPanel(), nullptr);
    EXPECT_TRUE(rect->InfoPanel()->isVisible());
    EXPECT_TRUE(rect->ButtonsPanel()->isVisible());
    EXPECT_TRUE(rect->InfoPanel()->ErrorsAsText().contains(QStringLiteral("PESEL")))
        << rect->InfoPanel()->ErrorsAsText().toStdString();
    // Both lie beside the field, inside the window: the info panel below it, the
    // buttons to its left or above it.
    const QRectF field = rect->RectIn(&window);
    EXPECT_GE(rect->InfoPanel()->y(), field.bottom());
    EXPECT_TRUE(rect->ButtonsPanel()->geometry().right() <= field.left() + 1
                || rect->ButtonsPanel()->geometry().bottom() <= field.top() + 1);
    EXPECT_TRUE(window.rect().contains(rect->InfoPanel()->geometry()));
    QTest::qWait(1000); // the fades end
    EXPECT_FALSE(testsupport::SaveScreenshot(window, QStringLiteral("editor_panels_pesel")).isEmpty());
    // Scrolled, the panels follow the field.
    const QPoint before = rect->InfoPanel()->pos();
    // Scrolling down by 40 moves the page up by 40. The scroll bar stops at its maximum, so the
    // exact comparison needs at least 40 of travel left below the field.
    viewer.verticalScrollBar()->setValue(viewer.verticalScrollBar()->value() + 40);
    QApplication::processEvents();
    EXPECT_EQ(rect->InfoPanel()->pos().y(), before.y() - 40);
}

#endif

TEST_F(Pdr1OnScreen, TheNavigationTreeBesideTheViewerFollowsASearch)
{
    QWidget window;
    window.resize(1100, 760);
    // The layout belongs to the window, and the widgets added to it and to the nested layout
    // become the window's children, so the plain new calls need no matching delete.
    auto* layout = new QHBoxLayout(&window);
    auto* side = new QVBoxLayout;
    auto* search = new QLineEdit;
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    side->addWidget(search);
    side->addWidget(tree);
    auto* viewer = new TFMPagesViewer;
    layout->addLayout(side, 1);
    layout->addWidget(viewer, 2);
    TFMDokument* document = viewer->DodajNowyDokument();
    document->SetEditing(true);
    document->SetShortCaption(QStringLiteral("PDR-1 (1)"));
    document->SetDefFormularza(definition.Get());
    document->SetDaneDokumentu(data.Get());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    viewer->Realign();
    QApplication::processEvents();
    // The logo arrives from its rasteriser 50 ms after the first paint.
    QTest::qWait(120);
    WaitForSVGRasterJobs(5000);
    QTest::qWait(50);

    // The items of the tree widget refer to nodes through TreeNode, so root has to stay alive
    // while they are read. Both fills start from this one tree; the search filters what is shown
    // and needs no rebuild.
    const auto root = BuildViewerNavigationTree(viewer, true, true, false);
    ASSERT_EQ(root->ChildNodeCount(), 1);
    FillNavigationTreeView(tree, root.get(), QString(), true, true);
    // Selecting follows the viewer: nothing has been scrolled yet, so the first page is the one
    // that becomes current.
    SelectNavigationTreeItem(viewer, tree, root.get(), true, true);
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("str.1")) << "the page in view";
    EXPECT_FALSE(testsupport::SaveScreenshot(window, QStringLiteral("editor_navtree_all")).isEmpty());

    // Typing a search keeps the matching fields with their page and form.
    QTest::keyClicks(search, QStringLiteral("nazw"));
    // No signal connects the search box to the tree here, so the test fills it again with the
    // typed text.
    FillNavigationTreeView(tree, root.get(), search->text(), true, true);
    int fields = 0;
    // The iterator also visits nested items. Only field nodes must contain the searched text; the
    // page and form above them stay for context, and the count rules out a pass on an empty
    // result.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (auto* item = dynamic_cast<TMainTreeViewItem*>(*it))
            if (item->TreeNode->Symbol() == QLatin1String(NavFieldSymbol)) {
                ++fields;
                EXPECT_TRUE(item->text(0).contains(QStringLiteral("nazw"), Qt::CaseInsensitive));
            }
    EXPECT_GT(fields, 0);
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_FALSE(testsupport::SaveScreenshot(window, QStringLiteral("editor_navtree_search")).isEmpty());
}

// A right press on the surname opens the field's editor with its menu at the pointer,
// beside the field; the picture shows the menu over the page.
TEST_F(Pdr1OnScreen, ARightPressOnAFieldOpensItsMenuAtThePointer)
{
    TFMPagesViewer viewer;
    viewer.resize(820, 1000);
    TFMDokument* document = viewer.DodajNowyDokument();
    document->SetEditing(true);
    document->SetDefFormularza(definition.Get());
    document->SetDaneDokumentu(data.Get());
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    viewer.Realign();
    QApplication::processEvents();
    TFMRysownik* first = document->Rysownik(0);
    TFieldRectangle* surname = nullptr;
    for (int i = 0; i < first->FieldRectangleCount(); ++i)
        if (first->GetFieldRectangle(i)->FieldSymbol() == QStringLiteral("6"))
            surname = first->GetFieldRectangle(i);
    ASSERT_TRUE(surname);
    const QPoint over = viewer.mapFromScene(first->mapToScene(surname->DrawerRect.center()));
    const QPoint global = viewer.viewport()->mapToGlobal(over);
    // The real pointer is moved as well, because a menu may take its place from the cursor and not
    // from the event sent below.
    QCursor::setPos(global);
    QApplication::processEvents();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The right button is the cause of both events, but the set of held buttons contains it
        // only on the press and is empty on the release.
        QMouseEvent event(type, QPointF(over), QPointF(global), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewer.viewport(), &event);
    }
    ASSERT_TRUE(first->IsEditing());
    ASSERT_EQ(first->FieldEditor()->FieldRectangle(), surname);
    QMenu* menu = first->FieldEditor()->PopupMenu();
    ASSERT_TRUE(menu);
    // The menu may open from a later event, so the test polls every 10 ms for up to a second and
    // goes on as soon as it shows.
    for (int waited = 0; !menu->isVisible() && waited < 1000; waited += 10)
        QTest::qWait(10);
    ASSERT_TRUE(menu->isVisible());
    QStringList items;
    for (QAction* action : menu->actions())
        if (action->isVisible() && !action->isSeparator())
            items << action->text();
    EXPECT_FALSE(items.isEmpty());
    // Some displays do not let a program move the pointer. The position is compared only where the
    // move took effect, and one pixel off in both directions still passes.
    if (QCursor::pos() == global) {
        EXPECT_LE((menu->pos() - global).manhattanLength(), 2) << "at the pointer";
    }
    // The menu is a window of its own and is missing from the viewer's picture, so it is grabbed
    // separately and painted in.
    QImage shot = viewer.grab().toImage();
    {
        QPainter painter(&shot);
        // The menu's position is in screen coordinates. With the menu at 500, 400 and the viewer
        // at 100, 50 it is drawn at 400, 350. The inner block ends the painter before the picture
        // is saved.
        painter.drawPixmap(menu->pos() - viewer.mapToGlobal(QPoint(0, 0)), menu->grab());
    }
    EXPECT_TRUE(
        shot.save(QDir(testsupport::ScreenshotFolder()).filePath(QStringLiteral("editor_viewer_field_menu.png"))));
    // The menu comes from the field's editor, so it is closed before the editor is.
    menu->hide();
    viewer.StopEditor(true);
}
