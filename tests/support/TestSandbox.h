#pragma once

#include <QString>

// Every test process runs in a throwaway home: HOME and the XDG folders point into a temporary
// folder. The harness sets them up; a test program started by hand does it itself.
namespace TestSandbox {
// Makes sure HOME/XDG_* point into a temporary folder; call before the QApplication exists.
void ensure();
QString home();
// The folder that keeps screenshots and other artifacts ($ORVANE_ARTIFACTS, else /tmp).
QString artifactsDir();
// Absolute path of a file under the source tree.
QString sourcePath(const QString &relative);
} // namespace TestSandbox
