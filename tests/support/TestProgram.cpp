#include "TestProgram.h"

#include "AppPaths.h"
#include "HeifDecoderHost.h"
#include "TestSandbox.h"

#include <QApplication>
#include <gtest/gtest.h>

int runTestProgram(int argc, char **argv)
{
    TestSandbox::ensure();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    AppPaths::configureApplication();
    // Test programs run from tests/, not beside the program.
    HeifDecoderHost::setExecutable(QStringLiteral(ORVANE_HEIF_DECODER_PATH));
    return RUN_ALL_TESTS();
}
