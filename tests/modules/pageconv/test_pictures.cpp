// Pictures of a page: which form of a picture is taken (SVG resource, SVG file, figure
// resource, metafile), where its Draw goes, the markers in picture names, and that
// picture files are looked for only inside the module's folder.
#include "../modulefixture.h"
#include "modules/pageconv/pageconversion.h"
#include "modules/tecla3dll.h"
#include "tests/support/testdata.h"
#include "tests/support/testkit.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

using namespace modules;
using namespace testsupport;

namespace {

// One colour, eight pages, the form symbol KONW.
const char* const kPictureAnswers = "4 = 1\n51 = T:KONW\n88 = 3\n2/0 = 8\n42 = 0\n43/1 = 255\n";

// The expected layer headers. A header line opens a layer, and the DRAW lines after it belong to
// that layer until the next header, so the position of a DRAW in an expected list says where the
// picture went.
const QString kDrawingLayer = u"<LY><CP>\"Rysunek\"</CP><S>\"im\"</S></LY>"_qs;
const QString kBackgroundLayer = u"<LY><CP>\"Tło\"</CP><S>\"bg\"</S></LY>"_qs;
const QString kDescriptionsLayer = u"<LY><CP>\"Opisy pól\"</CP><S>\"cf\"</S></LY>"_qs;
// A DRAW of element 0 with an empty rectangle. It is the marker that _BG or _CF in a picture's
// name leaves in a layer that does not hold the picture itself.
const QString kEmptyDraw = u"<DRAW><E>0</E><RC>0,0,0,0</RC></DRAW>"_qs;

// The picture rectangle of every case: (10, 20) to (60, 70) in tenths of a millimetre.
const QString kRecord = u"10 20 60 70"_qs;
// The record's numbers come out multiplied by ten: 10 20 60 70 becomes 100,200,600,700. Element 1
// is the figure with FD ID 1, so this constant fits just those cases where the picture under test
// gets the first identifier.
const QString kDraw1 = u"<DRAW><E>1</E><RC>100,200,600,700</RC></DRAW>"_qs;

// The metafile fixtures: a placeable Windows metafile (10 mm square, a red triangle)
// and an enhanced metafile (10 mm square, a blue square), both scaled into 500 x 500.
const QString kWmf = u"logo.wmf"_qs;
const QString kEmf = u"tlo.emf"_qs;
// A metafile is expanded into polygons whose points are already page positions: the fixture is
// stretched over the picture's rectangle, so x runs from 100 to 600 and y from 200 to 700. SVG
// figures differ, as theirs start at 0,0. The colour numbers hold red in the lowest byte: 255 is
// red and 16711680 (0xFF0000) is blue.
const QStringList kWmfFigure = {
    u"<FD ID=\"1\">"_qs,
    u"<BRUSH><C>255</C><S>SOLID</S></BRUSH>"_qs,
    u"<PEN><C>0</C><W>0</W><S>CLEAR</S></PEN>"_qs,
    u"<PG><XY>100,200,600,200,350,700</XY></PG>"_qs,
    u"</FD>"_qs,
};
const QStringList kEmfFigure = {
    u"<FD ID=\"1\">"_qs,
    u"<BRUSH><C>16711680</C><S>SOLID</S></BRUSH>"_qs,
    u"<PEN><C>0</C><W>0</W><S>CLEAR</S></PEN>"_qs,
    u"<PG><XY>100,200,600,200,600,700,100,700</XY></PG>"_qs,
    u"</FD>"_qs,
};

QString Fixture(const QString& name)
{
    return testsupport::TestDataPath(u"modules/pictures/"_qs + name);
}

// The module (SCRIPTP: the scripted module with the resources LOGO_svg, ZNAK_VKD3FA
// and an empty PUSTY_VKD3FA) lives in the folder "modul" of the scratch folder, so
// that files can lie just outside its folder.
class Pictures : public ModuleFixture
{
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        // A fatal failure in SetUp makes googletest skip the test body, so no case runs without
        // its folder.
        ASSERT_TRUE(QDir(scratch.path()).mkpath(u"modul"_qs));
        folder = scratch.filePath(u"modul"_qs);
    }

    // Puts a fresh copy of the sample module into the folder, writes its answers into a file of
    // the same name with .tab appended, and activates an adapter on the copy. The answers are
    // written and closed before the adapter is made, so they are complete whenever the module
    // reads them.
    platform::IntfPtr<TTecla3DLL> Load(const QString& drawing, const char* sample = "SCRIPTP.Q3M")
    {
        // A name of its own for each load, so that each loads as a library of its own.
        const QString file = CopyOfSample(QString::fromLatin1(sample), QStringLiteral("modul/KONW%1.Q3M").arg(++loads));
        QFile script(file + u".tab"_qs);
        // EXPECT and not ASSERT, here and in the other helpers that return a value: the ASSERT
        // macros return without a value and compile only in void functions.
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QByteArray(kPictureAnswers) + drawing.toUtf8());
        script.close();
        auto adapter = NewAdapter(file);
        adapter->SetActive(true);
        return adapter;
    }

    // The page's lines for pictures drawn with the record fields of each picture.
    QStringList Convert(const QString& pictures, bool saveRes = false, const char* sample = "SCRIPTP.Q3M")
    {
        // Builds the last line of the answers: the drawing call of page 1, followed by one "|"
        // group per picture with its rectangle and name. Options such as tlo=1 stand in front of
        // the first "|".
        auto adapter = Load(u"@1/0 RysujRysunki "_qs + pictures + u'\n', sample);
        const QString text = PageToXML(*adapter, 1, saveRes, TPageCanvas{});
        EXPECT_EQ(adapter->GetErrors(), nullptr) << "pictures record no messages";
        // The whole page is returned, not just the picture lines, so an unexpected extra line
        // fails a comparison too. Empty parts are dropped because a closing line break would
        // otherwise leave an empty last entry.
        return text.split(u"\r\n"_qs, Qt::SkipEmptyParts);
    }

    // A text field of the script.
    static QString Quoted(QString name)
    {
        // Backslashes must be doubled before quotes are escaped; in the other order the backslash
        // put before a quote would itself be doubled. For example, ..\OUT.SVG is written as
        // ..\\OUT.SVG.
        name.replace(u'\\', u"\\\\"_qs).replace(u'"', u"\\\""_qs);
        return u'"' + name + u'"';
    }

    // A file in the module's folder, or at a path relative to it.
    QString Put(const QString& name, const QByteArray& bytes)
    {
        // A sub-folder in the name must exist already, since opening a file for writing creates no
        // folders. The bytes are flushed when f is destroyed on return, before the caller can use
        // the path.
        QFile f(QDir(folder).filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write(bytes);
        return QFileInfo(f.fileName()).absoluteFilePath();
    }
    // Copies a fixture under a name chosen by the case, which lets one metafile stand for names in
    // different spellings.
    QString PutFixture(const QString& fixture, const QString& name)
    {
        QFile f(Fixture(fixture));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << fixture.toStdString();
        return Put(name, f.readAll());
    }

    // Absolute path of "modul", the folder that holds both the module copies and the pictures.
    // Some tests delete and recreate it between cases.
    QString folder;
    // Raised before use, so the first copy is KONW1.Q3M. It keeps counting through all conversions
    // of one test, even when the folder is emptied in between.
    int loads = 0;
};

// The drawing's own size of 4 by 2 is deliberately unlike the square test rectangle: the expected
// XY of 0,0,500,500 follows from the record (60 - 10 = 50, times ten) and not from the file.
const QByteArray kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"2\"/>";

// Joined into one string on each side so that a failure prints the two texts line by line, with a
// diff, instead of two escaped lists.
void ExpectPictureLines(const QStringList& actual, const QStringList& expected)
{
    EXPECT_EQ(actual.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

// The expected line of an SVG taken from a file, without embedded bytes. It has no RMS element,
// which is what tells it from a resource of the module. The name must be given as it is spelt on
// disk.
QString SvgFile(const QString& name)
{
    return u"<SVG><XY>0,0,500,500</XY><RES>"_qs + name + u"</RES></SVG>"_qs;
}
// The resource as the picture names it; the module finds it without regard to case.
QString SvgResource(const QString& name)
{
    return u"<SVG><XY>0,0,500,500</XY><RES>"_qs + name + u"</RES><RMS>KONW</RMS></SVG>"_qs;
}
// The resource name is the picture's name with its ending turned into _svg, letter case kept:
// LOGO.WMF gives LOGO_svg, while logo.wmf gives logo_svg for the same resource.
const QString kSvgResource = SvgResource(u"LOGO_svg"_qs);

} // namespace

// --- The form of a picture -----------------------------------------------------------------

TEST_F(Pictures, EachPictureTakesItsBestAvailableForm)
{
    struct Case
    {
        const char* what;
        QString name;
        QStringList files; // each "file=fixture", or "file" for an SVG file
        QStringList expected;
    };
    // Shared by the cases that ask for rys.svg and rys.wmf: the output names the file as it is
    // spelt on disk, RYS.SVG, and not as the picture asked for it.
    const QStringList svgFigure = {u"<FD ID=\"1\">"_qs, SvgFile(u"RYS.SVG"_qs), u"</FD>"_qs};
    // The order of preference shown here is SVG resource, SVG file, figure resource, metafile. A
    // .WMF or .svg name asks for an SVG form first, and that opens the drawing layer even if
    // nothing is found. So HERB.WMF, taken as a metafile, draws in the background and still leaves
    // an empty drawing layer behind it, while PUSTY.EMF ends after its DRAW.
    const Case cases[] = {
        {"a metafile name with the SVG resource: the resource, whatever files exist",
         u"LOGO.WMF"_qs,
         {u"LOGO.SVG"_qs, u"LOGO.WMF="_qs + kWmf},
         {u"<FD ID=\"1\">"_qs, kSvgResource, u"</FD>"_qs, kDrawingLayer, kDraw1}},
        {"the resource name ignores letter case",
         u"logo.wmf"_qs,
         {},
         {u"<FD ID=\"1\">"_qs, SvgResource(u"logo_svg"_qs), u"</FD>"_qs, kDrawingLayer, kDraw1}},
        {"an SVG name with the resource",
         u"Logo.svg"_qs,
         {},
         {u"<FD ID=\"1\">"_qs, SvgResource(u"Logo_svg"_qs), u"</FD>"_qs, kDrawingLayer, kDraw1}},
        {"an SVG file in another letter case",
         u"rys.svg"_qs,
         {u"RYS.SVG"_qs},
         svgFigure + QStringList{kDrawingLayer, kDraw1}},
        {"a metafile name finds its SVG file first",
         u"rys.wmf"_qs,
         {u"RYS.SVG"_qs, u"rys.wmf="_qs + kWmf},
         svgFigure + QStringList{kDrawingLayer, kDraw1}},
        {"the figure resource, into the background; the SVG form was asked for",
         u"ZNAK.WMF"_qs,
         {u"ZNAK.WMF="_qs + kWmf},
         {u"<FD ID=\"1\">"_qs, u"<BRUSH><C>255</C><S>SOLID</S></BRUSH>"_qs, u"<PG><XY>0,0,100,0,50,100</XY></PG>"_qs,
          u"<!-- znak ż -->"_qs, u"</FD>"_qs, kBackgroundLayer, kDraw1, kDrawingLayer}},
        {"the figure resource of a name of another kind",
         u"znak.bmp"_qs,
         {},
         {u"<FD ID=\"1\">"_qs, u"<BRUSH><C>255</C><S>SOLID</S></BRUSH>"_qs, u"<PG><XY>0,0,100,0,50,100</XY></PG>"_qs,
          u"<!-- znak ż -->"_qs, u"</FD>"_qs, kBackgroundLayer, kDraw1}},
        {"a metafile that exists only as a metafile",
         u"HERB.WMF"_qs,
         {u"HERB.WMF="_qs + kWmf},
         kWmfFigure + QStringList{kBackgroundLayer, kDraw1, kDrawingLayer}},
        {"the metafile in another letter case",
         u"HERB.WMF"_qs,
         {u"herb.wmf="_qs + kWmf},
         kWmfFigure + QStringList{kBackgroundLayer, kDraw1, kDrawingLayer}},
        {"a metafile name without any form: only the layer of its SVG form", u"HERB.WMF"_qs, {}, {kDrawingLayer}},
        {"an empty figure resource counts as none",
         u"PUSTY.EMF"_qs,
         {u"pusty.emf="_qs + kEmf},
         kEmfFigure + QStringList{kBackgroundLayer, kDraw1}},
        {"a background-named metafile with tlo 0 goes to the background, without a marker",
         u"tlo_BG.emf"_qs,
         {u"tlo_BG.emf="_qs + kEmf},
         kEmfFigure + QStringList{kBackgroundLayer, kDraw1}},
        {"a missing SVG file", u"brak.svg"_qs, {}, {kDrawingLayer}},
        {"a missing file of another kind", u"brak.emf"_qs, {}, {}},
        {"an empty name", u""_qs, {}, {}},
        {"an SVG file that is a folder", u"kat.svg"_qs, {u"kat.svg/x"_qs}, {kDrawingLayer}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that a picture left by an earlier one, perhaps in another
        // letter case, cannot be found. This removes the folder itself, so it has to be made again
        // before files are put in.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (const QString& file : c.files) {
            // "HERB.WMF=logo.wmf" splits into the name to create, left of the sign, and the
            // fixture to copy, right of it. Without the sign the entry is the name of a file that
            // gets the small SVG.
            const qsizetype eq = file.indexOf(u'=');
            if (eq >= 0) {
                PutFixture(file.mid(eq + 1), file.left(eq));
            } else {
                // Needed for "kat.svg/x": it creates a folder called kat.svg with a file in it, so
                // the picture's name exists but cannot be read as a file.
                QDir().mkpath(QFileInfo(QDir(folder).filePath(file)).absolutePath());
                Put(file, kSvg);
            }
        }
        ExpectPictureLines(Convert(u"| "_qs + kRecord + u' ' + Quoted(c.name)), c.expected);
    }
}

// Feeds three unreadable metafiles and then a good one. Convert itself checks that no message was
// recorded. The closing drawing layer in the expected lines comes from zly.wmf, whose .wmf name
// asks for an SVG form first; the .emf names do not open that layer.
TEST_F(Pictures, MetafilesThatCannotBeReadAreSkippedSilently)
{
    QFile emf(Fixture(kEmf));
    ASSERT_TRUE(emf.open(QIODevice::ReadOnly));
    const QByteArray good = emf.readAll();
    QFile wmf(Fixture(kWmf));
    ASSERT_TRUE(wmf.open(QIODevice::ReadOnly));
    const QByteArray goodWmf = wmf.readAll();
    Put(u"tekst.emf"_qs, "nie metaplik");
    // The two shortened files lose bytes at the end only, so their names and opening bytes still
    // look right.
    Put(u"obciety.emf"_qs, good.left(good.size() - 30)); // the polygon cut short
    Put(u"zly.wmf"_qs, goodWmf.left(goodWmf.size() - 10));
    Put(u"dobry.emf"_qs, good);
    // The damaged pictures take no identifier: the good one after them gets 1.
    ExpectPictureLines(Convert(u"| 1 1 2 2 \"tekst.emf\" | 1 1 2 2 \"obciety.emf\" | 1 1 2 2 \"zly.wmf\" | "_qs + kRecord
                        + u" \"dobry.emf\""_qs),
                kEmfFigure + QStringList{kBackgroundLayer, kDraw1, kDrawingLayer});
}

// --- Layers and markers ----------------------------------------------------------------------

TEST_F(Pictures, SvgPicturesHonourTloAndTheMarkersInTheirNames)
{
    struct Case
    {
        const char* what;
        int tlo;
        QString name;
        QStringList layers; // after the figure
    };
    // The marker goes where the picture is not. With tlo 0, _BG adds an empty DRAW to the
    // background and the picture stays in the drawing layer; with tlo 1 the picture is in the
    // background already and no marker is added. _CF adds its empty DRAW to the descriptions layer
    // under either value. The markers are case-sensitive and need not end the name, as a_CF_BG
    // shows.
    const Case cases[] = {
        {"plain", 0, u"rys.svg"_qs, {kDrawingLayer, kDraw1}},
        {"tlo 1", 1, u"rys.svg"_qs, {kBackgroundLayer, kDraw1, kDrawingLayer}},
        {"_BG with tlo 0", 0, u"rys_BG.svg"_qs, {kBackgroundLayer, kEmptyDraw, kDrawingLayer, kDraw1}},
        {"_BG with tlo 1: no marker", 1, u"rys_BG.svg"_qs, {kBackgroundLayer, kDraw1, kDrawingLayer}},
        {"_bg is no marker", 0, u"rys_bg.svg"_qs, {kDrawingLayer, kDraw1}},
        {"_CF", 0, u"rys_CF.svg"_qs, {kDrawingLayer, kDraw1, kDescriptionsLayer, kEmptyDraw}},
        {"_CF with tlo 1",
         1,
         u"rys_CF.svg"_qs,
         {kBackgroundLayer, kDraw1, kDrawingLayer, kDescriptionsLayer, kEmptyDraw}},
        {"both",
         0,
         u"a_CF_BG.svg"_qs,
         {kBackgroundLayer, kEmptyDraw, kDrawingLayer, kDraw1, kDescriptionsLayer, kEmptyDraw}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        // The file carries the full name, marker included, because the marker is not cut off when
        // the file is looked up or when its name is written to the RES element.
        Put(c.name, kSvg);
        ExpectPictureLines(Convert(QStringLiteral("tlo=%1 | ").arg(c.tlo) + kRecord + u' ' + Quoted(c.name)),
                    QStringList{u"<FD ID=\"1\">"_qs, SvgFile(c.name), u"</FD>"_qs} + c.layers);
    }
}

// All figures precede the first layer, numbered 1 to 4 as the pictures are listed, and their DRAW
// lines keep that order. The single tlo=1 in front sends all four to the background. The drawing
// layer follows once and empty, although two of the pictures are SVGs. Neither logo.svg nor znak
// has a file here; both come from the module's resources.
TEST_F(Pictures, FiguresComeFirstInTheOrderOfTheirPictures)
{
    Put(u"a.svg"_qs, kSvg);
    PutFixture(kEmf, u"b.emf"_qs);
    // The rectangles show the three ways of placing a figure. For 1 2 3 4 the SVG gets its size
    // from zero, 0,0,20,20. For 5 6 7 8 the metafile's points are page positions from 50,60 to
    // 70,80. The figure resource keeps its own points up to 100 although its rectangle is 10 by
    // 10.
    ExpectPictureLines(
        Convert(u"tlo=1 | 1 2 3 4 \"a.svg\" | 5 6 7 8 \"b.emf\" | 9 9 19 19 \"logo.svg\" | 0 0 1 1 \"znak\""_qs),
        {
            u"<FD ID=\"1\">"_qs,
            u"<SVG><XY>0,0,20,20</XY><RES>a.svg</RES></SVG>"_qs,
            u"</FD>"_qs,
            u"<FD ID=\"2\">"_qs,
            u"<BRUSH><C>16711680</C><S>SOLID</S></BRUSH>"_qs,
            u"<PEN><C>0</C><W>0</W><S>CLEAR</S></PEN>"_qs,
            u"<PG><XY>50,60,70,60,70,80,50,80</XY></PG>"_qs,
            u"</FD>"_qs,
            u"<FD ID=\"3\">"_qs,
            u"<SVG><XY>0,0,100,100</XY><RES>logo_svg</RES><RMS>KONW</RMS></SVG>"_qs,
            u"</FD>"_qs,
            u"<FD ID=\"4\">"_qs,
            u"<BRUSH><C>255</C><S>SOLID</S></BRUSH>"_qs,
            u"<PG><XY>0,0,100,0,50,100</XY></PG>"_qs,
            u"<!-- znak ż -->"_qs,
            u"</FD>"_qs,
            kBackgroundLayer,
            u"<DRAW><E>1</E><RC>10,20,30,40</RC></DRAW>"_qs,
            u"<DRAW><E>2</E><RC>50,60,70,80</RC></DRAW>"_qs,
            u"<DRAW><E>3</E><RC>90,90,190,190</RC></DRAW>"_qs,
            u"<DRAW><E>4</E><RC>0,0,10,10</RC></DRAW>"_qs,
            kDrawingLayer,
        });
}

// With saveRes on, the picture's bytes are written as hexadecimal digits in an SH element ahead of
// RES, for a resource as well as for a file.
TEST_F(Pictures, EmbeddedPicturesCarryTheirBytes)
{
    Put(u"rys.svg"_qs, kSvg);
    const QStringList svg =
        Convert(u"| "_qs + kRecord + u" \"LOGO.WMF\" | "_qs + kRecord + u" \"rys.svg\""_qs, true).filter(u"<SVG>"_qs);
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(svg.size(), 2);
    // The resource's bytes: the module's logo (samples/scripted/logo.svg).
    const qsizetype from = svg[0].indexOf(u"<SH>"_qs) + 4;
    // The start was moved 4 characters on, past "<SH>", so this takes just the digits up to the
    // closing tag and turns them back into bytes.
    const QByteArray resource = QByteArray::fromHex(svg[0].mid(from, svg[0].indexOf(u"</SH>"_qs) - from).toLatin1());
    EXPECT_TRUE(resource.startsWith("<svg ") && resource.contains("fill=\"#c00\"")) << resource.toStdString();
    EXPECT_TRUE(svg[0].startsWith(u"<SVG><XY>0,0,500,500</XY><SH>"_qs));
    EXPECT_TRUE(svg[0].endsWith(u"</SH><RES>LOGO_svg</RES><RMS>KONW</RMS></SVG>"_qs));
    // The file's bytes are known exactly, so the whole line is compared, including the upper-case
    // digits and the missing RMS element.
    EXPECT_EQ(svg[1],
              u"<SVG><XY>0,0,500,500</XY><SH>"_qs + QString::fromLatin1(kSvg.toHex().toUpper())
                  + u"</SH><RES>rys.svg</RES></SVG>"_qs);
}

// --- Files only inside the module's folder ----------------------------------------------------

TEST_F(Pictures, FilesAreOpenedOnlyInsideTheModulesFolder)
{
    // Pictures that lie just outside the module's folder, and one in a sub-folder.
    const auto outside = [&](const QString& name, const QByteArray& bytes) {
        QFile f(scratch.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return QFileInfo(f.fileName()).absoluteFilePath();
    };
    QFile wmf(Fixture(kWmf));
    ASSERT_TRUE(wmf.open(QIODevice::ReadOnly));
    // Both outside files have names that do not exist in the module's folder, so finding either of
    // them would mean that the search had left it.
    const QString outSvg = outside(u"OUT.SVG"_qs, kSvg);
    const QString outWmf = outside(u"OUT.WMF"_qs, wmf.readAll());
    ASSERT_TRUE(QDir(folder).mkpath(u"pod"_qs));
    Put(u"pod/sub.svg"_qs, kSvg);
    // The links lie inside the folder and only their targets lie outside. The names alone would
    // match, also without regard to case, so these cases show that the target of a link counts.
    ASSERT_TRUE(QFile::link(outSvg, QDir(folder).filePath(u"LINK.SVG"_qs)));
    ASSERT_TRUE(QFile::link(outWmf, QDir(folder).filePath(u"LINK.WMF"_qs)));

    struct Case
    {
        const char* what;
        QString name;
        QStringList expected;
    };
    // Each case expects the drawing layer alone: an SVG form was asked for, but no figure and no
    // DRAW came of it. The sub-folder case fails to find its file because the search covers the
    // folder itself and not what lies below it.
    const Case cases[] = {
        {"an SVG up the tree", u"../OUT.SVG"_qs, {kDrawingLayer}},
        {"an SVG up the tree, Windows style", u"..\\OUT.SVG"_qs, {kDrawingLayer}},
        {"an SVG by its absolute path", outSvg, {kDrawingLayer}},
        {"a metafile up the tree", u"../OUT.WMF"_qs, {kDrawingLayer}},
        {"a metafile by its absolute path", outWmf, {kDrawingLayer}},
        {"a link to an SVG outside", u"link.svg"_qs, {kDrawingLayer}},
        {"a link to a metafile outside", u"LINK.WMF"_qs, {kDrawingLayer}},
        {"a picture in a sub-folder", u"pod/sub.svg"_qs, {kDrawingLayer}},
    };
    // The folder is not emptied between these cases, as the links and the sub-folder must stay.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectPictureLines(Convert(u"| "_qs + kRecord + u' ' + Quoted(c.name)), c.expected);
    }

    // Only the file name counts: the module's own file of that name is taken.
    Put(u"out.svg"_qs, kSvg);
    // The path in front of the name is dropped for slashes and backslashes alike, with or without
    // a drive letter, and the rest is matched without regard to case. So OUT.SVG finds out.svg,
    // and the output carries the spelling on disk.
    for (const QString& name : {u"../OUT.SVG"_qs, u"C:\\Obrazki\\OUT.SVG"_qs, outSvg}) {
        SCOPED_TRACE(name.toStdString());
        ExpectPictureLines(Convert(u"| "_qs + kRecord + u' ' + Quoted(name)),
                    {u"<FD ID=\"1\">"_qs, SvgFile(u"out.svg"_qs), u"</FD>"_qs, kDrawingLayer, kDraw1});
    }
}

TEST_F(Pictures, TheCurrentFolderIsNeverSearched)
{
    // The current folder belongs to the whole process, so it has to be put back for the tests that
    // follow.
    const QString current = QDir::currentPath();
    QFile f(scratch.filePath(u"tu.svg"_qs));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kSvg);
    f.close();
    ASSERT_TRUE(QDir::setCurrent(scratch.path()));
    const QStringList lines = Convert(u"| "_qs + kRecord + u" \"tu.svg\""_qs);
    // Restored before the result is checked. Convert has no fatal assertions, so a failed
    // expectation in it does not skip this line.
    QDir::setCurrent(current);
    ExpectPictureLines(lines, {kDrawingLayer});
}

TEST_F(Pictures, NamesAreReadInTheModulesTextMode)
{
    Put(u"Łąka.svg"_qs, kSvg);
    // One expectation serves both modules: whatever the text mode, the file is found by its
    // Unicode name and written to the output with it.
    const QStringList expected = {u"<FD ID=\"1\">"_qs, SvgFile(u"Łąka.svg"_qs), u"</FD>"_qs, kDrawingLayer, kDraw1};
    ExpectPictureLines(Convert(u"| "_qs + kRecord + u" \"Łąka.svg\""_qs), expected);
    // Windows-1250 bytes of "Łąka.svg" from an ANSI module.
    ExpectPictureLines(Convert(u"| "_qs + kRecord + u" b:a3b96b612e737667"_qs, false, "SCRIPTA.Q3M"), expected);
}

// Uses the sample form PDR1 as it is, without a script. The page holds more than the logo, so the
// test searches for lines instead of comparing the whole output, and follows the figure's
// identifier from its FD line to its DRAW.
TEST_F(ModuleFixture, TheSampleFormShowsItsLogoFromItsResource)
{
    auto adapter = NewAdapter(SampleModule(u"PDR1.Q3M"_qs));
    adapter->SetActive(true);
    const QStringList lines = PageToXML(*adapter, 1, false).split(u"\r\n"_qs, Qt::SkipEmptyParts);
    const qsizetype svg = lines.indexOf(u"<SVG><XY>0,0,3000,1500</XY><RES>logo_svg</RES><RMS>PDR-1</RMS></SVG>"_qs);
    // Zero is refused as well as -1, because the line before this one is read next.
    ASSERT_GT(svg, 0) << lines.join(u'\n').toStdString();
    const QString figure = lines[svg - 1];
    ASSERT_TRUE(figure.startsWith(u"<FD ID=\""_qs));
    // Cuts the number out of <FD ID="12">: 8 characters stand before it and 2 after, so the 12
    // characters of this example leave a length of 2.
    const QString id = figure.mid(8, figure.size() - 10);
    const qsizetype drawing = lines.indexOf(kDrawingLayer);
    ASSERT_GT(drawing, svg);
    // The rectangle agrees with the SVG's size: 4000 - 1000 = 3000 wide and 2500 - 1000 = 1500
    // high.
    const qsizetype draw = lines.indexOf(u"<DRAW><E>"_qs + id + u"</E><RC>1000,1000,4000,2500</RC></DRAW>"_qs);
    ASSERT_GT(draw, drawing);
    // The slice runs from the line after the layer header up to and including the DRAW. No other
    // header in it means that the DRAW still belongs to the drawing layer.
    EXPECT_TRUE(lines.mid(drawing + 1, draw - drawing).filter(u"<LY>"_qs).isEmpty()) << "in the drawing layer";
}
