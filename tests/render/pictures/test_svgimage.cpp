/*
 * Follows an SVG picture from its source, which is hex text, a file in the picture folders or a
 * module resource, through the shared image cache to a bitmap or a painter. Most tests draw a few
 * flat colours and read single pixels back, so a wrong picture, a missing layer or a refused
 * reference shows up as a wrong colour. The cache, the picture folders and the installed services
 * are shared by the whole process. Drawing errors are routed into the fixture's own list, where
 * the tests for bad input look for them.
 */
#include "interfaces/moduleresourcehooks.h"
#include "platform/runtime/services.h"
#include "render/canvas/drawingsettings.h"
#include "render/pictures/picturefiles.h"
#include "render/pictures/svgimage.h"
#include "tests/support/fake_modules.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <map>
#include <thread>

using namespace render;
using testsupport::FakeModules;

namespace {

// The extra markup lands after the rectangle and is therefore painted over it: if an image in it
// loads, it hides the square's colour. The xlink namespace is declared on the root so that the
// extra markup may use xlink:href.
QByteArray Square(const char* colour, const QByteArray& extra = {})
{
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                      "width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
                      "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"")
        + colour + "\"/>" + extra + "</svg>";
}

class SvgImages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GoogleTest builds a new fixture object for each test, so the sink has to be installed
        // again here to write into the current object's list, which starts empty.
        platform::InstallService<DrawingErrorSinkService>([this](const QString& m) { reports << m; });
    }
    // GoogleTest calls this after a fatal assertion too, so a test that stops halfway still resets
    // the drawing settings before the next one begins.
    void TearDown() override { ResetDrawingSettings(); }
    QStringList reports;
};

TEST_F(SvgImages, CacheKeysOnTheContentAndTheName)
{
    // The same icon in two colours: equal length and name, different pictures.
    const QByteArray red = Square("#ff0000").toHex();
    const QByteArray blue = Square("#0000ff").toHex();
    // If the two lengths differed, a key made of length and name alone would also tell red from
    // blue, and the comparison of a and c below would prove nothing about the content.
    ASSERT_EQ(red.size(), blue.size());

    const auto a = GetSVGImageByHex(red, QStringLiteral("icon.svg"));
    const auto b = GetSVGImageByHex(red, QStringLiteral("ICON.SVG")); // letter case ignored
    const auto c = GetSVGImageByHex(blue, QStringLiteral("icon.svg"));
    const auto d = GetSVGImageByHex(red, QStringLiteral("other.svg"));
    // All four handles are still held here, so no image can have been freed and its address
    // reused; equal pointers mean one shared image and different pointers mean separate ones.
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_NE(a.Get(), c.Get());
    EXPECT_NE(a.Get(), d.Get());
    EXPECT_EQ(a->GetSVGBitmap(4, 4, true, 0).pixelColor(2, 2), QColor(255, 0, 0));
    EXPECT_EQ(c->GetSVGBitmap(4, 4, true, 0).pixelColor(2, 2), QColor(0, 0, 255));
    EXPECT_NE(TSVGImageList::HexKey(red, QStringLiteral("icon.svg")),
              TSVGImageList::HexKey(blue, QStringLiteral("icon.svg")));
    // IDs grow in the order of creation: the red icon was made before the blue one. The second
    // request for red came from the cache and made no new image.
    EXPECT_GT(c->GetID(), a->GetID());
}

TEST_F(SvgImages, LastReleaseLeavesTheCache)
{
    // Both counts are compared with their starting values and not with zero, so images held
    // elsewhere in the process do not disturb the test.
    const int before = TSVGImageList::Count();
    const int live = TSVGImage::LiveCount();
    {
        auto image = GetSVGImageByHex(Square("green").toHex(), QStringLiteral("x.svg"));
        EXPECT_EQ(TSVGImageList::Count(), before + 1);
        EXPECT_EQ(TSVGImage::LiveCount(), live + 1);
    }
    // The inner block held the only handle. Its end must both destroy the image and remove the
    // cache entry; an entry left behind would refer to a dead image.
    EXPECT_EQ(TSVGImageList::Count(), before);
    EXPECT_EQ(TSVGImage::LiveCount(), live);
}

TEST_F(SvgImages, OptionsFromTheName)
{
    // Options are marks inside the name, found in either letter case and also before an extension:
    // "logo_ncp.svg" gives so_NoClipPath. Marks add up, so "ab_NCP_NFI" gives both flags, while
    // _CPH adds none and leaves "ab_NCP_CPH" with so_NoClipPath alone.
    struct Case
    {
        const char* name;
        TSVGComponentParams params;
    } const cases[] = {
        {"logo.svg", 0},
        {"logo_ncp.svg", so_NoClipPath},
        {"_NCPlogo.svg", 0}, // at the first character it does not count
        {"ab_NCP_NFI", so_NoClipPath | so_NoFilters},
        {"ab_NFI", so_NoFilters},
        {"ab_CPH", 0},
        {"ab_NCP_CPH", so_NoClipPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParamsFromName(QString::fromLatin1(c.name)), c.params);
    }
}

TEST_F(SvgImages, RendersBitmapsOverWhiteInTheAskedDepth)
{
    // The picture is 20 by 10 and only its left half is painted. At natural size x = 2 is
    // therefore black, and x = 17 shows the background that the renderer supplies.
    const QByteArray half = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\">"
                            "<rect width=\"10\" height=\"10\" fill=\"black\"/></svg>";
    auto image = GetSVGImageByHex(half.toHex(), QStringLiteral("half.svg"));
    const QImage plain = image->GetSVGBitmap(19.5f, 10, true, 0); // 19.5 rounds to 20
    ASSERT_EQ(plain.size(), QSize(20, 10));
    EXPECT_EQ(plain.pixelColor(2, 5), QColor(Qt::black));
    EXPECT_EQ(plain.pixelColor(17, 5), QColor(Qt::white));
    EXPECT_EQ(plain.format(), QImage::Format_RGB32);
    EXPECT_EQ(image->GetSVGBitmap(20, 10, true, so_24bit).format(), QImage::Format_RGB888);
    EXPECT_EQ(image->GetSVGBitmap(20, 10, true, so_16bit).format(), QImage::Format_RGB16);
    EXPECT_EQ(image->GetSVGBitmap(20, 10, true, so_8bit).format(), QImage::Format_Indexed8);
    // With two depth flags set the deeper one wins: 8 and 32 bits together give the 32-bit format.
    EXPECT_EQ(image->GetSVGBitmap(20, 10, true, so_8bit | so_32bit).format(), QImage::Format_ARGB32_Premultiplied);
    // A zero width is answered with a null image, so callers have to check for that before they
    // use the result.
    EXPECT_TRUE(image->GetSVGBitmap(0, 10, true, 0).isNull());

    // CreateBitmap returns a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<TMainBitmap> bitmap(image->CreateBitmap(40, 20, true, 0));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->size(), QSize(40, 20));
    EXPECT_EQ(bitmap->Scale(), 1.0f);

    // Kept aspect ratio: the 2:1 picture in a square box leaves white above and below.
    const QImage kept = image->GetSVGBitmap(20, 20, false, 0);
    // At 20 pixels wide the picture is 10 high, which leaves 5 white rows above and 5 below. Row 1
    // is in the upper margin and row 10 is inside the picture, which covers rows 5 to 14.
    EXPECT_EQ(kept.pixelColor(2, 1), QColor(Qt::white));
    EXPECT_EQ(kept.pixelColor(2, 10), QColor(Qt::black));
}

TEST_F(SvgImages, AnUnreadablePictureRendersNothing)
{
    auto broken = GetSVGImageByHex(QByteArray("3c73766720"), QStringLiteral("broken.svg")); // "<svg "
    // A handle is returned even for text that cannot be parsed; the failure appears only on
    // drawing, as a null image, a null pointer or false, depending on the method. At least one
    // report must reach the sink.
    EXPECT_TRUE(broken->GetSVGBitmap(10, 10, true, 0).isNull());
    EXPECT_EQ(broken->CreateBitmap(10, 10, true, 0), nullptr);
    EXPECT_FALSE(broken->GetSVGMetafile(nullptr, 10, 10, true, 0));
    EXPECT_FALSE(reports.isEmpty());
}

TEST_F(SvgImages, ExternalReferencesAreRefused)
{
    QTemporaryDir dir;
    QImage dot(4, 4, QImage::Format_RGB32);
    // The dot is black and the square below it white, so the pixel at (5, 5) tells whether the
    // reference was followed.
    dot.fill(Qt::black);
    ASSERT_TRUE(dot.save(dir.filePath(QStringLiteral("dot.png"))));
    const QString url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("dot.png"))).toString();
    const QByteArray extra = "<image x=\"0\" y=\"0\" width=\"10\" height=\"10\" xlink:href=\"" + url.toUtf8() + "\"/>";
    auto image = GetSVGImageByHex(Square("white", extra).toHex(), QStringLiteral("ext.svg"));
    const QImage drawn = image->GetSVGBitmap(10, 10, true, 0);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn.pixelColor(5, 5), QColor(Qt::white)); // the outside picture was not loaded
    // Only the reference is refused: the rest of the picture is still drawn, and the refusal is
    // reported once.
    EXPECT_EQ(reports.size(), 1);

    // An embedded picture is not an outside reference.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    dot.save(&buffer, "PNG");
    const QByteArray inline_ = "<image x=\"0\" y=\"0\" width=\"10\" height=\"10\" xlink:href=\"data:image/png;base64,"
        + png.toBase64() + "\"/>";
    // The name is the same as that of the refused picture, whose handle is still alive. The
    // different content gives this one its own cache entry.
    auto embedded = GetSVGImageByHex(Square("white", inline_).toHex(), QStringLiteral("ext.svg"));
    EXPECT_EQ(embedded->GetSVGBitmap(10, 10, true, 0).pixelColor(5, 5), QColor(Qt::black));

    // A document type declaration (entities) refuses the whole picture.
    const QByteArray dtd = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY e \"x\">]>" + Square("red");
    auto refused = GetSVGImageByHex(dtd.toHex(), QStringLiteral("dtd.svg"));
    // The red square after the declaration is valid by itself, so a null image shows that nothing
    // of the picture was drawn, unlike the external reference above, which costs only the one
    // element.
    EXPECT_TRUE(refused->GetSVGBitmap(10, 10, true, 0).isNull());
}

TEST_F(SvgImages, PictureFilesResolveOnlyInsideTheFolders)
{
    QTemporaryDir forms;
    QTemporaryDir outside;
    QDir(forms.path()).mkpath(QStringLiteral("Obrazki"));
    // ASSERT_TRUE returns from the function it stands in, which must return void. Here that is the
    // lambda, so a failed write ends only the lambda and the test body goes on.
    auto write = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Square("red"));
    };
    write(forms.filePath(QStringLiteral("Obrazki/Logo.svg")));
    write(outside.filePath(QStringLiteral("secret.svg")));
    QFile::link(outside.filePath(QStringLiteral("secret.svg")), forms.filePath(QStringLiteral("link.svg")));
    const QStringList folders{forms.path()};
    // The resolver gives back a canonical path. The expected one has to be canonical as well,
    // since the temporary folder may itself be reached through a link.
    const QString inside = QFileInfo(forms.filePath(QStringLiteral("Obrazki/Logo.svg"))).canonicalFilePath();

    // A name containing ".." is refused even when it would end inside the folder, as
    // "Obrazki/../Obrazki/Logo.svg" does, whereas a leading "./" is accepted.
    struct Case
    {
        QString name;
        bool ok;
    } const cases[] = {
        {QStringLiteral("Obrazki/Logo.svg"), true},
        {QStringLiteral("obrazki\\LOGO.SVG"), true}, // design separators, any letter case
        {QStringLiteral("./Obrazki/Logo.svg"), true},
        {QStringLiteral("Obrazki/../Obrazki/Logo.svg"), false},
        {QStringLiteral("../secret.svg"), false},
        {outside.filePath(QStringLiteral("secret.svg")), false}, // absolute
        {QStringLiteral("C:\\Formularze\\Logo.svg"), false},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("http://example.com/a.svg"), false},
        {QStringLiteral("link.svg"), false}, // a link that leads out of the folder
        {QStringLiteral("missing.svg"), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QString path;
        QString reason;
        EXPECT_EQ(ResolvePictureFile(c.name, folders, path, reason), c.ok);
        if (c.ok)
            EXPECT_EQ(path, inside);
        else
            EXPECT_FALSE(reason.isEmpty());
    }
    QString path, reason;
    // The search folder itself must be absolute: the name is a good one, yet a relative folder
    // resolves nothing.
    EXPECT_FALSE(
        ResolvePictureFile(QStringLiteral("Obrazki/Logo.svg"), QStringList{QStringLiteral("relative")}, path, reason));

    SetPictureFolders(folders);
    auto good = TSVGImageList::GetSVGImageFromfile(QStringLiteral("Obrazki/Logo.svg"));
    EXPECT_EQ(good->GetSVGBitmap(4, 4, true, 0).pixelColor(1, 1), QColor(255, 0, 0));
    // A refused file still yields a handle, so callers need no null check here; the refusal
    // appears as a null bitmap.
    auto bad = TSVGImageList::GetSVGImageFromfile(QStringLiteral("../secret.svg"));
    EXPECT_TRUE(bad->GetSVGBitmap(4, 4, true, 0).isNull());
    // A definition with an empty hex text and a name reads the file the same way.
    auto byName = GetSVGImageByHex(QByteArray(), QStringLiteral("link.svg"));
    EXPECT_TRUE(byName->GetSVGBitmap(4, 4, true, 0).isNull());
}

TEST_F(SvgImages, ModuleResourcesThroughTheHooks)
{
    FakeModules modules;
    // The tests below ask for herb.svg and get this entry, so the lookup uses the name in upper
    // case with the dot turned into an underscore.
    modules.resources[QStringLiteral("HERB_SVG")] = Square("#00ff00");
    core::TModuleHandle instance = 0;
    // Old content is put in on purpose: a failed lookup must return 0 and also empty the array, so
    // that a caller cannot take earlier bytes for the resource.
    QByteArray bytes("stale");
    EXPECT_FALSE(GetResModuleInstance(QStringLiteral("PIT-11"), instance)); // no hooks yet
    EXPECT_EQ(GetResModuleResource(QStringLiteral("PIT-11"), QStringLiteral("herb.svg"), bytes), 0);
    EXPECT_TRUE(bytes.isEmpty());

    platform::InstallService<interfaces::IModuleResourceHooks>(&modules);
    platform::InstallService<core::IModuleResources>(&modules);
    ASSERT_TRUE(GetResModuleInstance(QStringLiteral("pit-11"), instance));
    EXPECT_EQ(instance, 7);
    EXPECT_EQ(GetResModuleResource(QStringLiteral("PIT-11"), QStringLiteral("herb.svg"), bytes), 1);
    EXPECT_EQ(bytes, Square("#00ff00"));

    auto image = GetSVGImageByResName(QStringLiteral("herb.svg"), instance);
    EXPECT_EQ(image.Get(), GetSVGImageByResName(QStringLiteral("HERB.SVG"), 7).Get());
    // The module instance is part of the cache key: the same name under instance 8 is another
    // image, while letter case makes no difference.
    EXPECT_NE(image.Get(), GetSVGImageByResName(QStringLiteral("herb.svg"), 8).Get());
    EXPECT_EQ(image->GetSVGBitmap(4, 4, true, 0).pixelColor(1, 1), QColor(0, 255, 0));
    platform::ResetService<core::IModuleResources>();
}

TEST_F(SvgImages, LayersSelectWhatIsDrawn)
{
    // The first layer carries its name in inkscape:label, the second only in id. Each paints its
    // own half, so one pixel per half shows which layers were drawn.
    const QByteArray layered =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" "
        "width=\"20\" height=\"10\">"
        "<g inkscape:groupmode=\"layer\" inkscape:label=\"Left\"><rect width=\"10\" height=\"10\" fill=\"red\"/></g>"
        "<g inkscape:groupmode=\"layer\" id=\"Right\"><rect x=\"10\" width=\"10\" height=\"10\" fill=\"blue\"/></g>"
        "</svg>";
    auto image = GetSVGImageByHex(layered.toHex(), QStringLiteral("layers.svg"));
    EXPECT_EQ(image->GetSVGBitmap(20, 10, true, 0).pixelColor(15, 5), QColor(0, 0, 255));
    // Layer names are separated by line feeds. "Other" matches no layer here and does not stop
    // Left from being drawn.
    image->SetLayers(QStringLiteral("Left\nOther"));
    EXPECT_EQ(image->GetLayers(), QStringLiteral("Left\nOther"));
    const QImage left = image->GetSVGBitmap(20, 10, true, 0);
    EXPECT_EQ(left.pixelColor(5, 5), QColor(255, 0, 0));
    EXPECT_EQ(left.pixelColor(15, 5), QColor(Qt::white));
    // A new list replaces the former one: Left is no longer named, so its half turns white.
    image->SetLayers(QStringLiteral("right"));
    EXPECT_EQ(image->GetSVGBitmap(20, 10, true, 0).pixelColor(5, 5), QColor(Qt::white));
}

TEST_F(SvgImages, MetafileDrawsVectorsIntoThePainter)
{
    auto image = GetSVGImageByHex(Square("red").toHex(), QStringLiteral("vec.svg"));
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        // The painter is declared after the writer and so is destroyed before it. Both must be
        // gone before the buffer is read, because the document is completed only when painting
        // ends.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        EXPECT_TRUE(image->GetSVGMetafile(&painter, 1000, 1000, true, 0));
    }
    // A rasterised picture would be embedded as an image object. The page check after it keeps an
    // empty document from passing.
    EXPECT_FALSE(pdf.contains("/Subtype /Image"));
    EXPECT_TRUE(pdf.contains("/Type /Page"));
}

TEST_F(SvgImages, RenderingFromAnotherThreadWhileTheMainThreadUsesTheCache)
{
    const QByteArray hex = Square("#123456").toHex();
    auto image = GetSVGImageByHex(hex, QStringLiteral("shared.svg"));
    std::atomic<bool> ok{true};
    // The thread captures its own copy of the handle, and the lambda is mutable so that it can
    // drop that copy itself.
    std::thread rasteriser([image, &ok]() mutable {
        for (int i = 0; i < 50; ++i) {
            // Widths run from 8 to 12, so the picture is rendered at changing sizes instead of one
            // size over and over.
            std::unique_ptr<TMainBitmap> b(image->CreateBitmap(float(8 + i % 5), 8, true, 0));
            if (!b || b->pixelColor(2, 2) != QColor(0x12, 0x34, 0x56))
                ok = false;
        }
        image = nullptr; // the last reference may go on this thread
    });
    for (int i = 0; i < 50; ++i) {
        auto again = GetSVGImageByHex(hex, QStringLiteral("shared.svg"));
        // No handle to this picture outlives the pass, so entries are added to and removed from
        // the cache while the other thread renders.
        auto other = GetSVGImageByHex(Square("#654321").toHex(), QStringLiteral("other.svg"));
        if (!again)
            ok = false;
    }
    // Released before the join, so that either thread may turn out to hold the last reference.
    image = nullptr;
    rasteriser.join();
    EXPECT_TRUE(ok);
}

} // namespace
