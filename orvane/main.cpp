#include "AppPaths.h"
#include "QmlPlugins.h"
#include "RealmManager.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    AppPaths::configureApplication();
    RealmManager::shared(); // a database that cannot be opened stops here, with a message on stderr
    QTextStream(stdout) << "Orvane " << ORVANE_VERSION << " (" << ORVANE_BUILD_NUMBER << ")\n";
    return 0;
}
