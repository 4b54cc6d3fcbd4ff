// GoogleTest entry point with a Qt application object, so suites may use the event loop,
// QML and the offscreen platform (QT_QPA_PLATFORM=offscreen is set by CTest).
#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
