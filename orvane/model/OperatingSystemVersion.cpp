/*
 * Parses a kernel release string into three numbers; current() reads it from
 * QSysInfo::kernelVersion.
 */
#include "OperatingSystemVersion.h"

#include <QRegularExpression>
#include <QSysInfo>

OperatingSystemVersion OperatingSystemVersion::fromKernelRelease(const QString &release)
{
    // Anchored at the start; minor and patch are optional, so "6.1.0-13-amd64" gives 6, 1, 0.
    static const QRegularExpression parts(QStringLiteral(R"(\A([0-9]+)(?:\.([0-9]+))?(?:\.([0-9]+))?)"));
    const QRegularExpressionMatch m = parts.match(release);
    if (!m.hasMatch())
        return {};
    // A part too long for qint64 clears fits, and then the whole version is 0.0.0.
    bool fits = true;
    const auto part = [&](int i) {
        if (!m.hasCaptured(i))
            return qint64(0);
        bool ok = false;
        const qint64 value = m.capturedView(i).toLongLong(&ok);
        fits = fits && ok;
        return value;
    };
    const OperatingSystemVersion version{part(1), part(2), part(3)};
    return fits ? version : OperatingSystemVersion{};
}

OperatingSystemVersion OperatingSystemVersion::current()
{
    return fromKernelRelease(QSysInfo::kernelVersion());
}

QString OperatingSystemVersion::text() const
{
    return QString::number(majorVersion) + u'.' + QString::number(minorVersion) + u'.' + QString::number(patchVersion);
}
