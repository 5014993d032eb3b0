/*
 * Runs the tests under a QCoreApplication, for code without a GUI.
 */
#include "TestSupport.h"

#include <QCoreApplication>

int main(int argc, char **argv) {
    TestSupport::prepareTestEnvironment();
    ::testing::InitGoogleMock(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
