#include "AppPaths.h"
#include "QmlPlugins.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    AppPaths::configureApplication();
    QTextStream(stdout) << "Orvane " << ORVANE_VERSION << " (" << ORVANE_BUILD_NUMBER << ")\n";
    return 0;
}
