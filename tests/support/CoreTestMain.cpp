// Test entry point of the folders that must run without a screen (the job, text rules, drives, the
// player hosting, the CD source and the destination): a QCoreApplication, so a widget or a font
// that slips into their code fails the test run instead of being drawn offscreen.
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    PrepareTestEnvironment();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
