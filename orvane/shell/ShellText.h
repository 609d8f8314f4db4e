#pragma once

#include <QString>

// The localized text of an interface key for the shell's C++ code.
namespace ShellText {
QString text(const QString &key);
} // namespace ShellText
