#pragma once

// What a test program's main() does: a QApplication on the platform the harness chose, in a
// sandboxed home, with the HEIF decoder as built; then every test. For programs that bring their
// own main() to do something first.
int runTestProgram(int argc, char **argv);
