#include "AppPaths.h"
#include "HeifDecoderHost.h"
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
    HeifDecoderHost::setExecutable(QStringLiteral(ORVANE_HEIF_DECODER_PATH));
    return RUN_ALL_TESTS();
}
