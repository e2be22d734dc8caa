#include <QApplication>

#include <gtest/gtest.h>

// Every test binary gets one application object, so widgets, timers and
// event loops work; the platform is offscreen (set by CTest or the caller).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
