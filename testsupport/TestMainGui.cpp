/*
 * Prepares the environment and web engine before QApplication is constructed, then runs the tests.
 */
#include "TestSupport.h"

#include "web/WebEngineSetup.h"

#include <QApplication>

int main(int argc, char **argv) {
    TestSupport::prepareTestEnvironment();
    ::testing::InitGoogleMock(&argc, argv);
    Platform::prepareWebEngine();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
