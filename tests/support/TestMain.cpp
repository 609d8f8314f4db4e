/*
 * Starts the test executable by handing its arguments to runTestProgram.
 */
#include "QmlPlugins.h"
#include "TestProgram.h"

int main(int argc, char **argv)
{
    return runTestProgram(argc, argv);
}
