#include "AppPaths.h"
#include "QmlPlugins.h"
#include "TestSandbox.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    TestSandbox::ensure();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    AppPaths::configureApplication();
    return RUN_ALL_TESTS();
}
