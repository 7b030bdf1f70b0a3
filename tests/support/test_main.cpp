#include <QCoreApplication>
#include <gtest/gtest.h>

// Qt objects (timers, event loops) need an application object; the offscreen
// platform is set by the test runner, so no display is touched.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
