#pragma once

#include <QString>

// Tells the user, before the program ends, that its database could not be opened: which file,
// why, that the file was left as it is, and what to do about it. Modal; returns once dismissed.
namespace DatabaseFailureDialog {

// The advice under the reason, in the current language.
QString advice();
void show(const QString &message);

} // namespace DatabaseFailureDialog
