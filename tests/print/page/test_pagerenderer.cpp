// The one page renderer: a page of the test form recorded once and replayed onto images,
// PDF pages and moved or zoomed painters, always from the same recording.
#include "model/older/filleddata.h"
#include "model/older/formuls.h"
#include "platform/runtime/variant.h"
#include "print/page/filledform.h"
#include "print/page/pagerenderer.h"
#include "tests/support/testdata.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegion>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Data(const char* name)
{
    return testsupport::TestDataPath(QStringLiteral("older/") + QString::fromUtf8(name));
}

// Dark pixels (text) inside the rectangle.
int DarkPixels(const QImage& image, const QRect& r)
{
    int dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
    return dark;
}

// At 100 dpi: the rectangle filled with the brush, and the label the name field fills.
const QPoint kRectangle(100, 80);
const QRect kNameLabel(39, 433, 315, 24);
const QColor kCyan(0, 255, 255);

class PageRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(form.Load(Data("pagerender_form.xml"), Data("pagerender_doc.xml"))) << form.Error().toStdString();
    }

    // An A4 page at 100 dpi, 827 x 1169 pixels, on grey paper so that what the page
    // leaves alone shows.
    static QImage Paper(QSize size = {827, 1169})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(128, 128, 128));
        return image;
    }

    print::TFilledForm form;
};

TEST_F(PageRendererTest, RecordsAtTheFirstReplayAndReplaysTheSameRecordingEverywhere)
{
    print::TPageRenderer* page = form.Renderer(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page, form.Renderer(1)); // kept with its recording
    EXPECT_FALSE(page->Recorded());
    EXPECT_EQ(page->Size(), QSize(21000, 29700));

    const QImage first = print::RenderPageImage(*page, 100);
    ASSERT_EQ(first.size(), QSize(827, 1169));
    ASSERT_TRUE(page->Recorded());
    const int records = page->RecordCount();
    EXPECT_GT(records, 10);
    EXPECT_EQ(first.pixelColor(kRectangle), kCyan);

    // A PDF page and another image replay the recording: nothing is recorded again, and
    // the image comes out the same.
    QTemporaryDir dir;
    ASSERT_TRUE(form.WritePdf(1, dir.filePath(QStringLiteral("page.pdf")))) << form.Error().toStdString();
    EXPECT_EQ(page->RecordCount(), records);
    EXPECT_EQ(print::RenderPageImage(*page, 100), first);
    EXPECT_EQ(form.RenderImage(1, 100), first);
}

TEST_F(PageRendererTest, TheRecordingDoesNotDependOnTheDeviceThatDrewFirst)
{
    const QImage imageFirst = form.RenderImage(1, 100);
    const int records = form.Renderer(1)->RecordCount();

    // The same page whose first replay went into a PDF document.
    print::TFilledForm other;
    ASSERT_TRUE(other.Load(Data("pagerender_form.xml"), Data("pagerender_doc.xml")));
    QTemporaryDir dir;
    ASSERT_TRUE(other.WritePdf(1, dir.filePath(QStringLiteral("page.pdf")))) << other.Error().toStdString();
    ASSERT_TRUE(other.Renderer(1)->Recorded());
    EXPECT_EQ(other.Renderer(1)->RecordCount(), records);
    EXPECT_EQ(other.RenderImage(1, 100), imageFirst);
}

TEST_F(PageRendererTest, ThePagesTopLeftCornerGoesToThePaintersOrigin)
{
    print::TPageRenderer& page = *form.Renderer(1);
    QImage alone = Paper();
    {
        QPainter painter(&alone);
        page.Replay(painter, print::TPageDevice::Raster);
    }
    // A viewer scrolled so that the page starts at (30, 20): the same pixels, moved.
    QImage moved = Paper({827 + 60, 1169 + 40});
    {
        QPainter painter(&moved);
        painter.translate(30, 20);
        page.Replay(painter, print::TPageDevice::Raster);
    }
    EXPECT_EQ(moved.copy(30, 20, 827, 1169), alone);
    EXPECT_EQ(moved.pixelColor(10, 10), QColor(128, 128, 128));
    // And zoomed out to half the size.
    QImage half = Paper({414, 585});
    {
        QPainter painter(&half);
        painter.scale(0.5, 0.5);
        page.Replay(painter, print::TPageDevice::Raster);
    }
    EXPECT_EQ(half.pixelColor(kRectangle / 2), kCyan);
    EXPECT_EQ(half.pixelColor(700 / 2, 1000 / 2), QColor(128, 128, 128)); // the page leaves paper alone
}

TEST_F(PageRendererTest, ARegionOfTheDevicePicksTheRecordsToReplay)
{
    print::TPageRenderer& page = *form.Renderer(1);
    const QRect rectangle(kRectangle, QSize(4, 4)); // inside the rectangle, at 100 dpi
    const struct
    {
        QPoint offset; // where the painter puts the page
        qreal zoom;
        QRect region; // in the device's pixels
        bool drawn;
        const char* what;
    } cases[] = {
        {{0, 0}, 1, rectangle, true, "the rectangle's region"},
        {{0, 0}, 1, QRect(600, 900, 200, 200), false, "a region of empty paper"},
        {{30, 20}, 1, rectangle.translated(30, 20), true, "the rectangle's region, page moved"},
        {{500, 600}, 1, rectangle, false, "the page moved away from the region"},
        {{0, 0}, 0.5, QRect(kRectangle / 2, QSize(2, 2)), true, "the rectangle's region, zoomed out"},
        {{0, 0}, 0.5, rectangle, false, "the rectangle's region at actual size, zoomed out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image = Paper({1400, 1800});
        {
            QPainter painter(&image);
            painter.translate(c.offset);
            painter.scale(c.zoom, c.zoom);
            const QRegion region(c.region);
            page.Replay(painter, print::TPageDevice::Raster, &region);
        }
        const QPoint drawnAt = kRectangle * c.zoom + c.offset;
        EXPECT_EQ(image.pixelColor(drawnAt) == kCyan, c.drawn);
    }
}

TEST_F(PageRendererTest, TheRecordingKeepsTheValuesItWasMadeWithUntilTheDocumentChanges)
{
    ASSERT_GT(DarkPixels(form.RenderImage(1, 100), kNameLabel), 100);
    model::TVKD2DataList& fields = form.Document()->FieldDataList();
    model::TVKD2CustomFieldData* name = nullptr;
    for (int i = 0; i < fields.Count(); ++i)
        if (fields.Items(i)->Symbol() == QStringLiteral("NAZWISKO"))
            name = fields.Items(i);
    ASSERT_NE(name, nullptr);
    name->SetValue(0, platform::Variant(QString()));
    // The replays show the recording...
    EXPECT_GT(DarkPixels(form.RenderImage(1, 100), kNameLabel), 100);
    // ...until the document is said to have changed.
    form.DocumentChanged();
    EXPECT_FALSE(form.Renderer(1)->Recorded());
    EXPECT_EQ(DarkPixels(form.RenderImage(1, 100), kNameLabel), 0);
}

TEST_F(PageRendererTest, PagesOutsideTheFormAndBadResolutionsGiveNothing)
{
    EXPECT_EQ(form.PageCount(), 2);
    for (int number : {0, -1, 3}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(form.Renderer(number), nullptr);
        EXPECT_TRUE(form.RenderImage(number, 100).isNull());
        QTemporaryDir dir;
        EXPECT_FALSE(form.WritePdf(number, dir.filePath(QStringLiteral("x.pdf"))));
        EXPECT_EQ(form.Error(), QStringLiteral("Nie ma strony %1").arg(number));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.pdf"))));
    }
    EXPECT_TRUE(form.RenderImage(1, 0).isNull());
    EXPECT_TRUE(form.RenderImage(1, -100).isNull());
    QString error;
    EXPECT_FALSE(print::WritePagesPdf({}, QStringLiteral("x.pdf"), QString(), error));
    EXPECT_EQ(error, QStringLiteral("Formularz nie ma stron"));
}

TEST_F(PageRendererTest, EveryPageInOnePdfDocument)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("form.pdf"));
    ASSERT_TRUE(form.WritePdf(pdf)) << form.Error().toStdString();
    EXPECT_TRUE(form.Renderer(1)->Recorded());
    EXPECT_TRUE(form.Renderer(2)->Recorded());
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    ASSERT_FALSE(qpdf.isEmpty()) << "qpdf is installed by scripts/setup";
    QProcess process;
    process.start(qpdf, {QStringLiteral("--show-npages"), pdf});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.readAllStandardOutput().trimmed(), QByteArray("2"));
    // A folder that is not there: the reason, and no file.
    const QString nowhere = dir.filePath(QStringLiteral("brak/form.pdf"));
    EXPECT_FALSE(form.WritePdf(nowhere));
    EXPECT_TRUE(form.Error().startsWith(QStringLiteral("Nie można zapisać pliku ") + nowhere + u':'))
        << form.Error().toStdString();
}

} // namespace
