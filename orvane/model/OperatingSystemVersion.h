#pragma once

#include <QString>
#include <QtGlobal>

// The running system's version as three numbers. On Linux it is the kernel's release: the leading
// "major.minor.patch" of what uname reports ("6.1.0-13-amd64" is 6.1.0).
struct OperatingSystemVersion
{
    qint64 majorVersion = 0;
    qint64 minorVersion = 0;
    qint64 patchVersion = 0;

    // The leading numbers of a kernel release; missing parts count as 0 ("5.15" is 5.15.0), and
    // a release that does not start with a number that fits, or is empty, gives 0.0.0.
    static OperatingSystemVersion fromKernelRelease(const QString &release);
    // The running kernel's.
    static OperatingSystemVersion current();

    // "major.minor.patch" in decimal without leading zeros.
    QString text() const;

    friend bool operator==(const OperatingSystemVersion &, const OperatingSystemVersion &) = default;
};
