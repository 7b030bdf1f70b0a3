// Where a window opens from its stored placement, and which file the command line
// names: the rules as tables.

#include "app/main/placement.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

namespace {

// These lists must stay above kPlacementRows: objects of one source file are initialised in the
// order of their definition, and the rows copy the lists while they are built.
const QList<QRect> kOneScreen{QRect(0, 0, 1600, 1200)};
// The second screen adjoins the first on the right and covers x from 1600 to 2879, so a window at
// x 2000 is seen only while that screen is attached.
const QList<QRect> kTwoScreens{QRect(0, 0, 1600, 1200), QRect(1600, 0, 1280, 1024)};
const QSize kDesigned(759, 565);

struct PlacementRow
{
    const char* name;
    QPoint position;
    // Width and height as x and y; the test turns them into a QSize.
    QPoint size;
    QList<QRect> screens;
    // Position and size are judged apart: a refused position still lets the size through, and the
    // other way round.
    bool positionTaken;
    bool sizeTaken;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PlacementRow; without it a failure would show the row as raw bytes.
void PrintTo(const PlacementRow& row, std::ostream* os)
{
    *os << row.name;
}

// The left edge may lie at most at the screen's width minus 50: 1600 - 50 = 1550 is taken, 1551 is
// not. A negative position is judged by what remains visible: at x -100 a window 800 wide still
// shows 700 pixels, while at y -580 a window 600 high shows only 20 and is refused. A side of 99
// refuses the whole size, even if the other side is fine.
const PlacementRow kPlacementRows[] = {
    {"OnTheScreen", {100, 80}, {800, 600}, kOneScreen, true, true},
    {"LeftBeyondWidthMinus50", {1600 - 49, 80}, {800, 600}, kOneScreen, false, true},
    {"LeftAtWidthMinus50", {1600 - 50, 80}, {800, 600}, kOneScreen, true, true},
    {"TopBeyondHeightMinus50", {100, 1200 - 40}, {800, 600}, kOneScreen, false, true},
    {"FarNegative", {-5000, -5000}, {800, 600}, kOneScreen, false, true},
    {"NegativeButMostlyShown", {-100, 20}, {800, 600}, kOneScreen, true, true},
    {"AboveTheScreen", {100, -580}, {800, 600}, kOneScreen, false, true},
    {"OnASecondScreen", {2000, 100}, {800, 600}, kTwoScreens, true, true},
    {"OnADetachedScreen", {2000, 100}, {800, 600}, kOneScreen, false, true},
    {"Width99", {100, 80}, {99, 600}, kOneScreen, true, false},
    {"Height99", {100, 80}, {600, 99}, kOneScreen, true, false},
    {"NoSizeStored", {100, 80}, {0, 0}, kOneScreen, true, false},
    {"NoScreenAtAll", {100, 80}, {800, 600}, {}, false, true},
};

class WindowPlacement : public ::testing::TestWithParam<PlacementRow>
{ };

TEST_P(WindowPlacement, TakesThePositionOnlyWhereTheWindowIsSeen)
{
    const PlacementRow& row = GetParam();
    app::TStoredPlacement stored;
    stored.Position = row.position;
    stored.Size = row.size;
    const app::TPlacement placement = app::PlacementOf(stored, kDesigned, row.screens);
    EXPECT_EQ(placement.Position.has_value(), row.positionTaken);
    if (row.positionTaken) {
        EXPECT_EQ(*placement.Position, row.position);
    }
    // A refused size comes back as an empty optional, not as kDesigned, so the caller can tell the
    // two apart.
    EXPECT_EQ(placement.Size.has_value(), row.sizeTaken);
    if (row.sizeTaken) {
        EXPECT_EQ(*placement.Size, QSize(row.size.x(), row.size.y()));
    }
}

// The row names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Rows, WindowPlacement, ::testing::ValuesIn(kPlacementRows),
                         [](const ::testing::TestParamInfo<PlacementRow>& row) { return std::string(row.param.name); });

TEST(WindowPlacementState, AMinimisedWindowOpensNormalAndTheScaleIsTaken)
{
    app::TStoredPlacement stored;
    stored.Position = {10, 10};
    stored.State = interfaces::wsMinimized;
    stored.Scale = 1.3F;
    app::TPlacement placement = app::PlacementOf(stored, kDesigned, kOneScreen);
    EXPECT_EQ(placement.State, interfaces::wsNormal);
    // 1.3F widened to double is about 1.29999995, so an exact comparison with 1.3 would fail.
    EXPECT_NEAR(placement.Scale, 1.3, 1e-6);
    stored.State = interfaces::wsMaximized;
    stored.Scale = 0;
    placement = app::PlacementOf(stored, kDesigned, kOneScreen);
    EXPECT_EQ(placement.State, interfaces::wsMaximized);
    EXPECT_EQ(placement.Scale, 1.0) << "no stored scale: the designed one";
}

// Only a scale the zoom commands could have set is taken: a damaged or hand-made
// profile value (CtrlsScale=100000 reads as 1000) leaves the designed scale.
TEST(WindowPlacementState, AStoredScaleOutsideTheZoomRangeIsIgnored)
{
    struct Row
    {
        float stored;
        double taken;
    };
    // 1.5000001F is the next float above 1.5 and must pass, so rounding at the upper limit does no
    // harm. NaN needs its own row because every ordered comparison with it is false: a test for
    // "too small or too large" alone would let it through.
    const Row rows[] = {{1.0F, 1.0},
                        {1.25F, 1.25},
                        {1.5F, 1.5},
                        {1.5000001F, 1.5},
                        {1000.0F, 1.0},
                        {1.6F, 1.0},
                        {0.7F, 1.0},
                        {-2.0F, 1.0},
                        {std::numeric_limits<float>::infinity(), 1.0},
                        {std::numeric_limits<float>::quiet_NaN(), 1.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        app::TStoredPlacement stored;
        stored.Scale = row.stored;
        EXPECT_NEAR(app::PlacementOf(stored, kDesigned, kOneScreen).Scale, row.taken, 1e-6);
    }
}

TEST(FitOnScreen, AWindowEndsWhollyOnTheScreenShowingMostOfIt)
{
    const struct
    {
        const char* Name;
        QRect Window;
        QList<QRect> Screens;
        // The size is kept where it fits and only the corner moves: past the right and bottom, x
        // becomes 1600 - 800 = 800 and y 1200 - 600 = 600. On the second screen x becomes 1600 +
        // 1280 - 800 = 2080. Only a window larger than the screen is cut to it.
        QRect Fitted;
    } cases[] = {
        {"inside stays", {100, 80, 800, 600}, kOneScreen, {100, 80, 800, 600}},
        {"centred on a small window, up and left", {-30, -28, 900, 700}, kOneScreen, {0, 0, 900, 700}},
        {"past the right and bottom", {1000, 900, 800, 600}, kOneScreen, {800, 600, 800, 600}},
        {"larger than the screen (stored at scale 1, shown at 2)", {100, 80, 1800, 1400}, {QRect(0, 0, 800, 600)},
         {0, 0, 800, 600}},
        {"mostly on the second screen", {2800, 100, 800, 600}, kTwoScreens, {2080, 100, 800, 600}},
        {"on no screen: the nearest", {5000, 100, 800, 600}, kTwoScreens, {2080, 100, 800, 600}},
        {"a work area below a panel", {100, 0, 800, 600}, {QRect(0, 32, 1600, 1168)}, {100, 32, 800, 600}},
        {"no screen: unchanged", {-30, -28, 900, 700}, {}, {-30, -28, 900, 700}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(app::FitOnScreen(c.Window, c.Screens), c.Fitted);
    }
}

TEST(CommandLineFile, TableOfArgumentVectors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("zeznanie.FENDZUV"));
    // Opening for writing creates the empty file; the temporary QFile closes it at the end of the
    // statement.
    ASSERT_TRUE(QFile(existing).open(QIODevice::WriteOnly));
    const QString missing = dir.filePath(QStringLiteral("brak.FENDZUV"));
    struct Row
    {
        const char* name;
        QStringList params;
        // The files opened last, as comma-separated text in which a path may stand in quotes.
        QString last;
        QString file;
    };
    // A path given by the switch is returned without asking whether it exists, but a bare argument
    // counts only in first place and only if it is an existing file. Either way, a file already
    // among those opened last gives an empty result.
    const Row rows[] = {
        {"none", {}, {}, {}},
        {"lower-case switch with =", {QStringLiteral("/o=") + missing}, {}, missing},
        {"switch joined to the path", {QStringLiteral("/O") + missing}, {}, missing},
        {"path taken as written",
         {QStringLiteral("/O=dane/z spacją.FENDZUV")},
         {},
         QStringLiteral("dane/z spacją.FENDZUV")},
        {"the later switch wins", {QStringLiteral("/O=") + existing, QStringLiteral("/o") + missing}, {}, missing},
        {"a switch beats a bare first file", {existing, QStringLiteral("/O=") + missing}, {}, missing},
        {"bare first argument, existing", {existing}, {}, existing},
        {"bare first argument, missing", {missing}, {}, {}},
        {"bare second argument", {QStringLiteral("APPLOG=log.txt"), existing}, {}, {}},
        {"a folder is no file", {dir.path()}, {}, {}},
        {"opened last already",
         {QStringLiteral("/O=") + existing},
         QStringLiteral("\"") + existing + QStringLiteral("\""),
         {}},
        {"opened last among others", {existing}, QStringLiteral("inny.FENDZUV,") + existing, {}},
        {"another file opened last", {existing}, QStringLiteral("inny.FENDZUV"), existing},
        {"other switches ignored", {QStringLiteral("/SPECOUT=spec.xml"), QStringLiteral("LOGAPP=x")}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // QString compares null and empty as equal, so a row with {} accepts either as "no file".
        EXPECT_EQ(app::FileFromCommandLine(row.params, row.last), row.file);
    }
}

} // namespace
