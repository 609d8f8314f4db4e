#pragma once

#include <QString>

#include <optional>

// Which release a program is: its version ("1.2.0") and build number ("120"), as
// `orvane --version` prints them on one line: "orvane 1.2.0 (build 120)". The updater reads that
// line from an update file itself to learn what the file is, so the line is written and read here
// only.
struct BuildIdentity
{
    QString version;
    QString build;

    // The running program's.
    static BuildIdentity running();

    // The line `--version` prints, with its newline.
    QString versionLine() const;
    // The identity a `--version` line names; none when the text is not such a line or its build
    // is not a build number. Surrounding white space is ignored.
    static std::optional<BuildIdentity> fromVersionLine(const QString &line);

    bool operator==(const BuildIdentity &) const = default;
};
