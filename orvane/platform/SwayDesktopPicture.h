#pragma once

#include "DesktopPicture.h"
#include "Result.h"

#include <QHash>

// sway: the IPC command `output NAME bg "FILE" fill`. sway reads FILE twice, first as a quoted
// argument of its command language, then through wordexp(3) (which would expand "$(...)",
// variables and globs); the path is quoted for both, so it always stays a plain file name.
// sway's own parser still splits a few quoted names, so sway is handed a link with a plain name
// in the cache folder ("sway-OUTPUT.EXT"), which points at the file. Every set starts a new swaybg,
// so a rewritten file is loaded again. sway cannot tell which picture an output shows: read-back
// answers from the sets made through this object.
class SwayDesktopPicture final : public DesktopPicture
{
public:
    // The socket of $SWAYSOCK, or the given one (tests).
    explicit SwayDesktopPicture(const QString &socketPath = QString());

    QString name() const override { return QStringLiteral("sway"); }
    Capabilities capabilities() const override { return Capability::PerScreen; }
    Loader loader() const override { return Loader::GdkPixbuf; }

    // The path as one argument of a sway command, safe from both of sway's readings.
    static QString quotedPath(const QString &path);

protected:
    Result<void> apply(const ScreenInfo &screen, const QString &file) override;
    std::optional<QString> readBack(const ScreenInfo &screen) override;

private:
    // The output's link in the cache folder and what it pointed at before.
    struct OutputLink
    {
        QString path;
        std::optional<QString> previousTarget;
    };

    Result<QString> outputName(const ScreenInfo &screen) const;
    Result<void> runBackgroundCommand(const QString &output, const QString &path) const;
    // Points the output's link at `file`.
    static Result<OutputLink> linkFor(const QString &output, const QString &file);
    // After sway took the link: the output's other links go.
    static void keep(const QString &output, const OutputLink &link);
    // After sway refused it: the link points where it did before.
    static void undo(const OutputLink &link);

    QString m_socketPath;
    QHash<QString, QString> m_current;
};
