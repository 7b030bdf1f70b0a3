/*
 * Drives the font cache through UpdateHandle of a font element and through direct lookups, and
 * checks which requests reach the canvas. A lookup goes by face, character set and raw weight
 * word; a miss makes the canvas create and select a font, a hit selects it only if another one was
 * found last. The fake canvas logs each request and gives out predictable handles, so a test can
 * name the font it expects. ListaFonts() and SelectedFont() are shared by the tests, hence the
 * clearing before and after each. The last two tests use the real conversion canvas instead.
 */
#include "modules/fonts/listafonts.h"
#include "modules/graph/tecla3graph.h"
#include "modules/pageconv/qtpagecanvas.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace modules;
using interfaces::TFontHandle;

namespace {

// Records what the cache asks of the canvas; metrics can be made unreadable.
class FakeCanvas : public interfaces::IFontMeasureCanvas
{
public:
    // The cache holds pointers to the canvases that made its fonts, so a canvas has to report its
    // end while it still exists. Without this call a later Clear would ask a destroyed object to
    // delete fonts.
    ~FakeCanvas() override { ListaFonts().CanvasDestroyed(this); }
    TFontHandle CreateFont(const interfaces::TLogFont& Font) override
    {
        // Logged before the failure check, so Created counts attempts and not successes.
        Created.push_back(Font);
        if (FailCreate)
            return 0;
        // The size is read after the push, so the first font of each canvas is 101, the second
        // 102. Zero is kept for failure.
        return TFontHandle(100 + Created.size());
    }
    void DeleteFont(TFontHandle Font) override { Deleted.push_back(Font); }
    void SelectFont(TFontHandle Font) override { Selected.push_back(Font); }
    bool GetOutlineTextMetrics(interfaces::TOutlineTextMetrics& Metrics) override
    {
        // Failed reads count too, which lets a test see that unreadable metrics were asked for
        // again.
        ++MetricReads;
        if (!MetricsReadable)
            return false;
        Metrics.tmAscent = 13;
        // The value carries the number of the read: 11 after the first, 13 after the third. A test
        // can tell from it whether metrics are fresh or cached.
        Metrics.otmAscent = int32_t(10 + MetricReads);
        return true;
    }

    std::vector<interfaces::TLogFont> Created;
    std::vector<TFontHandle> Deleted;
    std::vector<TFontHandle> Selected;
    int MetricReads = 0;
    bool FailCreate = false;
    bool MetricsReadable = true;
};

// Each test starts and ends with an empty cache.
class FontCache : public ::testing::Test
{
protected:
    void SetUp() override { ListaFonts().Clear(); }
    void TearDown() override { ListaFonts().Clear(); }
};

// The second parameter, the height, stays 0 in these tests. The colour is passed to the element
// but is no part of the cache key.
TTecla3Font Font(const QString& face, int32_t charset, int32_t word, int32_t colour = 0)
{
    return TTecla3Font(interfaces::f3m_VKD2, {face, 0, colour, charset, word});
}

} // namespace

TEST_F(FontCache, KeysAreFaceCharsetAndRawWeightWord)
{
    // 0x82BC is 33468 in decimal; the key takes the word as it is, without splitting off the
    // weight 700 it contains.
    EXPECT_EQ(TListaFonts::Key(QStringLiteral("Arial"), 238, 0x82BC), u"Arial_238_33468");
    FakeCanvas canvas;
    auto f = Font(QStringLiteral("Arial"), 238, 0x82BC);
    f.UpdateHandle(canvas);
    ASSERT_EQ(ListaFonts().Count(), 1);
    // The character set travels as the weight argument, the word as the charset one.
    EXPECT_EQ(ListaFonts().FindFont(QStringLiteral("Arial"), 238, 0x82BC), 101);
    // Swapping the two numbers must miss, and a miss is answered with handle 0.
    EXPECT_EQ(ListaFonts().FindFont(QStringLiteral("Arial"), 0x82BC, 238), 0);
    // The case of the face name does not matter to a lookup, although the key text keeps it.
    EXPECT_EQ(ListaFonts().FindFont(QStringLiteral("ARIAL"), 238, 0x82BC), 101);
}

// Weights outside 1 to 900 become 100. A negative word gives a usable weight only with the 0x8000
// part in it: -(0x8000 + 700) gives 700, plain -700 gives 100. This differs from the element's XML
// line, which does unpack the positive word 0x82BC to 700.
TEST_F(FontCache, WeightRuleOfNewFonts)
{
    struct Case
    {
        int32_t word;
        int32_t weight;
    };
    // A positive word above 7FFF is not unpacked: it is out of range and becomes 100.
    const Case cases[] = {{400, 400},
                          {700, 700},
                          {0, 100},
                          {900, 900},
                          {901, 100},
                          {0x82BC, 100},
                          {-(0x8000 + 700), 700},
                          {-700, 100},
                          {-(0x8000 + 900), 900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        ListaFonts().Clear();
        FakeCanvas canvas;
        Font(QStringLiteral("Arial"), 238, c.word).UpdateHandle(canvas);
        // Must stop the test on failure, since the checks below index the first entry.
        ASSERT_EQ(canvas.Created.size(), 1u);
        EXPECT_EQ(canvas.Created[0].Weight, c.weight);
        EXPECT_EQ(canvas.Created[0].CharSet, 238);
        EXPECT_EQ(canvas.Created[0].Height, 0);
        // Holds for every row, also for the words that the XML line marks as italic.
        EXPECT_FALSE(canvas.Created[0].Italic);
    }
}

// A Windows LOGFONT has 32 places for the face name including the closing null, which leaves 31
// characters.
TEST_F(FontCache, FaceNameIsCutTo31Characters)
{
    FakeCanvas canvas;
    const QString longFace = QString(40, u'F');
    Font(longFace, 0, 400).UpdateHandle(canvas);
    // An empty name is no error: the font is still created, under a key of its own.
    Font(QString(), 0, 400).UpdateHandle(canvas);
    ASSERT_EQ(canvas.Created.size(), 2u);
    EXPECT_EQ(canvas.Created[0].FaceName, QString(31, u'F'));
    EXPECT_TRUE(canvas.Created[1].FaceName.isEmpty());
    // The key keeps the whole name.
    EXPECT_NE(ListaFonts().FindFont(longFace, 0, 400), 0);
}

// Four elements fall on two keys: blue, red and caps share one, since colour and letter case do
// not count, and bold has the other. Hence two creations and, in the end, the selections 101, 101,
// 102.
TEST_F(FontCache, SelectsOnlyWhatChangesAndSharesFontsAcrossColours)
{
    FakeCanvas canvas;
    auto blue = Font(QStringLiteral("Arial"), 238, 400, 0xFF0000);
    auto red = Font(QStringLiteral("Arial"), 238, 400, 0x0000FF);
    auto caps = Font(QStringLiteral("ARIAL"), 238, 400);
    auto bold = Font(QStringLiteral("Arial"), 238, 700);

    blue.UpdateHandle(canvas); // created and selected; SelectedFont stays 0
    EXPECT_EQ(SelectedFont(), 0);
    red.UpdateHandle(canvas); // found, not the one selected last: selected
    EXPECT_EQ(SelectedFont(), 101);
    caps.UpdateHandle(canvas); // found and selected last: nothing
    bold.UpdateHandle(canvas); // created
    blue.UpdateHandle(canvas); // still the last selected through the cache
    EXPECT_EQ(canvas.Created.size(), 2u);
    EXPECT_EQ(canvas.Selected, (std::vector<TFontHandle>{101, 101, 102}));
}

TEST_F(FontCache, FailedCreationIsNotCachedAndSelectsNothing)
{
    FakeCanvas canvas;
    canvas.FailCreate = true;
    // A non-null dummy that is never dereferenced. It shows that UpdateHandle itself sets the
    // pointer to null when creation fails.
    const interfaces::TOutlineTextMetrics* otm = reinterpret_cast<const interfaces::TOutlineTextMetrics*>(1);
    Font(QStringLiteral("Brak"), 0, 400).UpdateHandle(canvas, otm);
    EXPECT_EQ(otm, nullptr);
    EXPECT_EQ(ListaFonts().Count(), 0);
    // SelectFont is still called once, with the failed handle 0.
    EXPECT_EQ(canvas.Selected, (std::vector<TFontHandle>{0}));
    Font(QStringLiteral("Brak"), 0, 400).UpdateHandle(canvas);
    // The failure left no entry behind, so the same key goes to the canvas a second time.
    EXPECT_EQ(canvas.Created.size(), 2u);
}

TEST_F(FontCache, MetricsAreReadOnceAndAskedAgainWhileUnreadable)
{
    FakeCanvas canvas;
    auto f = Font(QStringLiteral("Arial"), 238, 400);
    const interfaces::TOutlineTextMetrics* otm = nullptr;

    canvas.MetricsReadable = false;
    // Creates the font and makes the first, failing read.
    f.UpdateHandle(canvas, otm);
    EXPECT_EQ(otm, nullptr);
    // The result tells whether the font is in the cache, not whether metrics were had: it is true
    // here with a null pointer, after a second failing read.
    EXPECT_TRUE(ListaFonts().FindOTM(QStringLiteral("Arial"), 238, 400, otm, canvas));
    EXPECT_EQ(otm, nullptr);
    EXPECT_EQ(canvas.MetricReads, 2);

    canvas.MetricsReadable = true;
    f.UpdateHandle(canvas, otm); // found and not selected last: selected, metrics read
    ASSERT_NE(otm, nullptr);
    // 10 plus read number 3; the two failed reads are counted.
    EXPECT_EQ(otm->otmAscent, 13);
    f.UpdateHandle(canvas, otm); // selected last: metrics from the cache
    EXPECT_EQ(canvas.MetricReads, 3);
    EXPECT_EQ(otm->otmAscent, 13);

    // For an unknown key the result is false and the pointer, valid until now, is reset to null.
    EXPECT_FALSE(ListaFonts().FindOTM(QStringLiteral("Tahoma"), 238, 400, otm, canvas));
    EXPECT_EQ(otm, nullptr);
}

TEST_F(FontCache, ClearDeletesFontsAndForgetsTheSelection)
{
    FakeCanvas canvas;
    auto a = Font(QStringLiteral("Arial"), 238, 400);
    auto b = Font(QStringLiteral("Arial"), 0, 400);
    a.UpdateHandle(canvas);
    b.UpdateHandle(canvas);
    // Finds a's font again, which is what sets SelectedFont to 101. After creations alone it would
    // be 0, and the check after Clear would prove nothing.
    a.UpdateHandle(canvas);
    EXPECT_EQ(SelectedFont(), 101);
    ListaFonts().Clear();
    EXPECT_EQ(SelectedFont(), 0);
    EXPECT_EQ(ListaFonts().Count(), 0);
    EXPECT_EQ(canvas.Deleted, (std::vector<TFontHandle>{101, 102}));
    a.UpdateHandle(canvas); // made again and selected
    EXPECT_EQ(canvas.Created.size(), 3u);
    EXPECT_EQ(canvas.Selected.back(), 103);
}

// The end of a canvas that has fonts in the cache empties all of it, so the fonts of the other
// canvas go too.
TEST_F(FontCache, AnEndingCanvasTakesItsFontsOutOfTheCache)
{
    FakeCanvas kept;
    Font(QStringLiteral("Arial"), 0, 400).UpdateHandle(kept);
    {
        FakeCanvas gone;
        Font(QStringLiteral("Arial"), 0, 700).UpdateHandle(gone);
        EXPECT_EQ(ListaFonts().Count(), 2);
    }
    EXPECT_EQ(ListaFonts().Count(), 0);
    // The surviving canvas is asked to delete its font, as it would otherwise hold one that the
    // cache no longer knows.
    EXPECT_EQ(kept.Deleted, (std::vector<TFontHandle>{101}));
    // Puts one entry back, so that the end of the idle canvas has something to leave alone.
    Font(QStringLiteral("Arial"), 0, 400).UpdateHandle(kept);
    {
        FakeCanvas idle; // a canvas that made nothing changes nothing
    }
    EXPECT_EQ(ListaFonts().Count(), 1);
}

// The same key is asked for again and again; an answer must not outlive a change of
// the lists.
TEST_F(FontCache, RepeatedLookupsFollowEveryChangeOfTheCache)
{
    // A cache of its own, filled by hand through Add with the handles 7, 8 and 9, so the index and
    // handle of each entry are known.
    TListaFonts cache;
    FakeCanvas canvas;
    FakeCanvas other;
    const QString arial = QStringLiteral("Arial");
    int32_t i = -1;
    // Asks before anything is added, so that a remembered "not found" would be caught once the key
    // exists.
    EXPECT_FALSE(cache.Find(arial, 238, 400, i));
    EXPECT_EQ(cache.Add(QStringLiteral("Tahoma"), 238, 400, 7, &canvas), 0);
    EXPECT_FALSE(cache.Find(arial, 238, 400, i));
    EXPECT_EQ(cache.Add(arial, 238, 400, 8, &canvas), 1);
    ASSERT_TRUE(cache.Find(arial, 238, 400, i)); // absent a moment ago
    EXPECT_EQ(i, 1);
    EXPECT_EQ(cache.FindFont(arial, 238, 400), 8);
    EXPECT_EQ(cache.FindFont(QStringLiteral("ARIAL"), 238, 400), 8);
    // Hits and misses alternate on keys differing in one part, so an answer kept from the previous
    // lookup would show up here.
    EXPECT_EQ(cache.FindFont(arial, 238, 700), 0);
    EXPECT_EQ(cache.FindFont(arial, 0, 400), 0);
    EXPECT_EQ(cache.FindFont(QStringLiteral("Tahoma"), 238, 400), 7);
    EXPECT_EQ(cache.FindFont(arial, 238, 400), 8);

    cache.CanvasDestroyed(&other); // holds nothing of other: nothing changes
    EXPECT_EQ(cache.FindFont(arial, 238, 400), 8);
    cache.CanvasDestroyed(&canvas);
    EXPECT_EQ(cache.FindFont(arial, 238, 400), 0);

    // Index 0 again: both earlier entries are gone, not just hidden from lookups.
    EXPECT_EQ(cache.Add(arial, 238, 400, 9, &canvas), 0);
    EXPECT_EQ(cache.FindFont(arial, 238, 400), 9);
    cache.Clear();
    EXPECT_EQ(cache.FindFont(arial, 238, 400), 0);
    const interfaces::TOutlineTextMetrics* otm = nullptr;
    EXPECT_FALSE(cache.FindOTM(arial, 238, 400, otm, canvas));
    // Fonts 7 and 8 are missing here because an ending canvas is not asked to delete its own
    // fonts; Clear does ask, for 9.
    EXPECT_EQ(canvas.Deleted, (std::vector<TFontHandle>{9}));
}

TEST_F(FontCache, ConversionCanvasReadsTheMetricTwinsOfWindowsFaces)
{
    TQtPageCanvas canvas;
    const interfaces::TOutlineTextMetrics* otm = nullptr;
    Font(QStringLiteral("Arial CE"), 238, 400).UpdateHandle(canvas, otm);
    ASSERT_NE(otm, nullptr);
    // Liberation Sans: 2048 units, Windows ascent 1854 and descent 434, typographic
    // ascent 1491; the default cell is 16 pixels.
    EXPECT_EQ(otm->otmEMSquare, 2048u);
    // The cell height of 16 covers ascent plus descent, 1854 + 434 = 2288 units, so the scale is
    // 16 / 2288. That gives 1854 -> 12.97, rounded to 13, then 434 -> 3.03 and 1491 -> 10.43,
    // rounded to 3 and 10.
    EXPECT_EQ(otm->tmHeight, 16);
    EXPECT_EQ(otm->tmAscent, 13);
    EXPECT_EQ(otm->tmDescent, 3);
    EXPECT_EQ(otm->otmAscent, 10);
}

// The real canvas has to keep the same rule as the destructor of FakeCanvas.
TEST_F(FontCache, ConversionCanvasGoingAwayTakesItsFontsOutOfTheCache)
{
    {
        TQtPageCanvas canvas;
        Font(QStringLiteral("Arial"), 238, 400).UpdateHandle(canvas);
        ASSERT_EQ(ListaFonts().Count(), 1);
    }
    EXPECT_EQ(ListaFonts().Count(), 0);
}
