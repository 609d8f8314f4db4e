/*
 * Formats and parses the one-line `--version` text; fromVersionLine accepts only the exact form
 * versionLine writes, trimmed.
 */
#include "BuildIdentity.h"

#include "Appcast.h"

#include <QRegularExpression>

BuildIdentity BuildIdentity::running()
{
    return {QStringLiteral(ORVANE_VERSION), QStringLiteral(ORVANE_BUILD_NUMBER)};
}

QString BuildIdentity::versionLine() const
{
    return QStringLiteral("orvane %1 (build %2)\n").arg(version, build);
}

std::optional<BuildIdentity> BuildIdentity::fromVersionLine(const QString &line)
{
    // Version: 1 to 64 characters with no white space or parentheses. Build: 1 to 64 digits and
    // dots, which Appcast::isBuildNumber checks again.
    static const QRegularExpression form(QStringLiteral("^orvane ([^\\s()]{1,64}) \\(build ([0-9.]{1,64})\\)$"));
    const auto match = form.match(line.trimmed());
    if (!match.hasMatch() || !Appcast::isBuildNumber(match.captured(2)))
        return std::nullopt;
    return BuildIdentity{match.captured(1), match.captured(2)};
}
