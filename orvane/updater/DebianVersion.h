#pragma once

#include <QString>

// Debian package versions ("[epoch:]upstream[-revision]", e.g. "1:2.0~rc1-3"), ordered as dpkg and
// apt order them: a package manager installs a package over another only when it is higher.
namespace DebianVersion {

// Whether `version` is a well-formed version: an optional numeric epoch, then an upstream part
// that starts with a digit and holds only letters, digits and ".+~-", with a revision after its
// last hyphen.
bool isValid(const QString &version);

// Negative, zero or positive as `a` is lower than, equal to or higher than `b`.
int compare(const QString &a, const QString &b);

} // namespace DebianVersion
