/*
 * Starts the application; OrvaneApp::run's result becomes the exit status.
 */
#include "OrvaneApp.h"
#include "QmlPlugins.h"

int main(int argc, char *argv[])
{
    return OrvaneApp::run(argc, argv);
}
