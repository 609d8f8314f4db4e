#pragma once

#include "Result.h"

#include <QString>

// What a Debian package file says it is, from its own control data. The control data is read by
// the system's dpkg-deb (run contained: ended with all it starts after a while), never by the
// package's own programs; a system without dpkg-deb cannot install the package anyway.
namespace DebianPackage {

struct Control
{
    QString package; // "Package"
    QString version; // "Version"
};

// Whether the file at `path` is a Debian package: an ar archive whose first member is
// "debian-binary".
bool isPackage(const QString &path);

// The package's name and version, or why they cannot be read.
Result<Control> control(const QString &path);

} // namespace DebianPackage
